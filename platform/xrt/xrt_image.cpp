// The chart as a file: JPEG (from a PNM page through libjpeg), XWD (the
// widget's pixmap as a window dump), GIF, and a PostScript page.
#include <X11/IntrinsicP.h>
#include <X11/XWDFile.h>
#include <X11/Xutil.h>
#include <cstdio>  // before jpeglib.h and plot.h, which use FILE
#include <jpeglib.h>
#include <plot.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "jpeg_error_trap.h"
#include "xrt_graph.h"
#include "xrt_graph_draw.h"
#include "xrt_image.h"
#include "xrt_table.h"

namespace {

// Saves charts and tables as image files or PostScript. The public functions check their
// arguments, and image_to_file picks a writer by image type and widget class. GIF, PostScript and
// the chart's JPEG are drawn afresh through image_plot, while the window dump and the table's JPEG
// copy pixels from the X server and so need a realized widget. Both JPEG paths meet in
// image_jpeg_compress, which takes tightly packed RGB rows. Functions given a path own their
// stream and end with image_finish, so a write error that shows only at closing still counts; a
// caller's stream is flushed but left open.
struct FileCloser {
    void operator()(std::FILE *f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Draws the chart on a libplot plotter of the given type writing to `out`.
bool image_plot(Widget graph, const char *type, std::FILE *out, bool page) {
    // The parameters must be set before pl_newpl_r, which reads them when it makes the plotter.
    // PNM_PORTABLE "no" asks for the binary form, which image_jpeg relies on when it parses the
    // page.
    plPlotterParams *params = pl_newplparams();
    std::string size = std::to_string(graph->core.width) + "x" + std::to_string(graph->core.height);
    pl_setplparam(params, "BITMAPSIZE", const_cast<char *>(size.c_str()));
    pl_setplparam(params, "PNM_PORTABLE", const_cast<char *>("no"));
    pl_setplparam(params, "PAGESIZE", const_cast<char *>("letter"));
    plPlotter *pl = pl_newpl_r(type, nullptr, out, stderr, params);
    bool ok = false;
    if (pl && pl_openpl_r(pl) >= 0) {
        // For the page, a 400 by 300 chart gets x from 0 to 399 and y from -100 to 299: a square
        // of 400 units with the spare band below the chart, so its proportions hold.
        double side = std::max(graph->core.width, graph->core.height);
        // One unit a pixel, as on the screen (the page: a square around it).
        if (page) pl_fspace_r(pl, 0, -(side - graph->core.height), side - 1, graph->core.height - 1);
        else pl_fspace_r(pl, 0, 0, graph->core.width - 1, graph->core.height - 1);
        // An unrealized widget is drawn too, with a null display, so the drawing code has to cope
        // without one. The kind follows from the type string: "ps" is PostScript, anything else a
        // bitmap.
        XrtGraphDrawChart(graph, {pl, XtIsRealized(graph) ? XtDisplay(graph) : nullptr, graph->core.colormap,
                                  std::strcmp(type, "ps") == 0 ? XrtPlotterKind::PostScript : XrtPlotterKind::Bitmap});
        ok = pl_closepl_r(pl) >= 0;
    }
    // The plotter goes before the function returns because it still refers to `out`, which the
    // callers flush or close next.
    if (pl) pl_deletepl_r(pl);
    pl_deleteplparams(params);
    return ok;
}

// Closes the file on every path: fclose stands before `&& ok`, so an earlier flush error cannot
// skip it. release() empties `f` first, which keeps FileCloser from closing the stream a second
// time.
bool image_finish(File &f) {
    bool ok = std::fflush(f.get()) == 0 && !std::ferror(f.get());
    return std::fclose(f.release()) == 0 && ok;
}

// RGB rows compressed into a buffer libjpeg allocates (the caller frees
// *jpeg); false when libjpeg reports an error, *jpeg then null (the buffer
// may have moved while growing, so it is not freed). Only plain records
// live here, so the jump back leaves nothing undone.
bool image_jpeg_compress(const unsigned char *rgb, int w, int h, unsigned char **jpeg, unsigned long *size) {
    // Zeroed so that jpeg_destroy_compress finds no memory manager and does nothing if creation
    // itself fails.
    jpeg_compress_struct cinfo{};
    JpegErrorTrap trap{};
    // Must precede jpeg_create_compress, which can already report an error.
    JpegTrapErrors(&cinfo, &trap);
    if (setjmp(trap.back)) {
        jpeg_destroy_compress(&cinfo);
        *jpeg = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With *jpeg null and *size 0, as both callers pass them, libjpeg allocates the buffer itself.
    // The final pointer and length are stored by jpeg_finish_compress, so neither may be used
    // before that.
    jpeg_mem_dest(&cinfo, jpeg, size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // jpeg_set_quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which ends the loop. At a width of 400, row
        // 2 starts at byte 2 * 400 * 3 = 2400; the cast to size_t comes first so the product is
        // not computed in int.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo.next_scanline) * w * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool image_jpeg(Widget graph, std::FILE *out) {
    // The page as binary PNM in memory, then compressed.
    char *buf = nullptr;
    std::size_t len = 0;
    std::FILE *mem = open_memstream(&buf, &len);
    if (!mem) return false;
    bool drawn = image_plot(graph, "pnm", mem, false);
    // `buf` and `len` are settled only once the memory stream is flushed or closed, so this comes
    // before the buffer is taken over. Ownership is taken before `drawn` is tested, so a failed
    // drawing frees it too.
    std::fclose(mem);
    std::unique_ptr<char, void (*)(void *)> owned(buf, std::free);
    if (!drawn) return false;
    // The header: "P6", width, height, maximum, each after blanks and
    // "#" comments, then one blank before the pixels.
    std::size_t pos = 2;
    // Reads one decimal number at `pos` and leaves `pos` just after it; false when no digit is
    // found. A digit is added only while the value is below 1000000, so the result stays at or
    // below 9999999 and cannot overflow an int.
    auto next_number = [&](int *v) {
        while (pos < len) {
            if (buf[pos] == '#') {
                while (pos < len && buf[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(buf[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        *v = 0;
        std::size_t start = pos;
        while (pos < len && std::isdigit(static_cast<unsigned char>(buf[pos])) && *v < 1000000)
            *v = *v * 10 + (buf[pos++] - '0');
        return pos > start;
    };
    int w = 0, h = 0, maxval = 0;
    if (len < 2 || std::memcmp(buf, "P6", 2) != 0 || !next_number(&w) || !next_number(&h) || !next_number(&maxval) ||
        maxval != 255 || w <= 0 || h <= 0)
        return false;
    // For "P6", newline, "400 300", newline, "255", newline, `pos` ends at 14, the blank after
    // 255, and the pixels start at 15. Exactly one byte is skipped, since a pixel byte may itself
    // look like a blank.
    std::size_t offset = pos + 1;
    // A 400 by 300 page needs 15 + 360000 bytes; a shorter one is refused before the compressor
    // can read past its end.
    if (len < offset + static_cast<std::size_t>(w) * h * 3) return false;
    // Compressed in memory, then written: a failed write is the caller's
    // stream error, never libjpeg's (whose default on errors ends the program).
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    const bool compressed =
        image_jpeg_compress(reinterpret_cast<const unsigned char *>(buf + offset), w, h, &jpeg, &size);
    std::unique_ptr<unsigned char, void (*)(void *)> owned_jpeg(jpeg, std::free);
    if (!compressed || std::fwrite(jpeg, 1, size, out) != size) return false;
    return std::fflush(out) == 0 && !std::ferror(out);
}

// Appends the low 32 bits of `v`, most significant byte first, as an XWD header needs on any host:
// 7 becomes 00 00 00 07.
void image_put32(std::vector<unsigned char> &out, unsigned long v) {
    std::uint32_t be = htonl(static_cast<std::uint32_t>(v));
    const auto *p = reinterpret_cast<const unsigned char *>(&be);
    out.insert(out.end(), p, p + 4);
}

// The widget's pixmap as an X window dump of a TrueColor image.
bool image_xwd(Widget graph, std::FILE *out) {
    // A dump copies the pixmap on the server, so unlike the drawn formats it fails for an
    // unrealized widget.
    if (!XtIsRealized(graph)) return false;
    Display *dpy = XtDisplay(graph);
    Drawable src = XrtGraphPixmap(graph);
    if (!src) return false;
    XImage *img = XGetImage(dpy, src, 0, 0, graph->core.width, graph->core.height, AllPlanes, ZPixmap);
    if (!img) return false;
    struct ImageFree {
        // XDestroyImage is a macro, hence the wrapper; it frees the pixel data along with the
        // structure.
        void operator()(XImage *i) const { XDestroyImage(i); }
    };
    std::unique_ptr<XImage, ImageFree> owned(img);
    Visual *vis = DefaultVisual(dpy, DefaultScreen(dpy));
    static const char name[] = "xrt";
    std::vector<unsigned char> head;
    // The header size counts the window name with its closing null: 25 fields of 4 bytes plus 4
    // for "xrt" make 104. A reader uses it to find what follows the name.
    unsigned long header_size = sizeof(XWDFileHeader) + sizeof name;
    // The order is that of XWDFileHeader and must not change. The 0 after map_entries says that no
    // colour table precedes the pixels.
    const unsigned long fields[] = {
        header_size, XWD_FILE_VERSION, ZPixmap, static_cast<unsigned long>(img->depth),
        static_cast<unsigned long>(img->width), static_cast<unsigned long>(img->height), 0,
        static_cast<unsigned long>(img->byte_order), static_cast<unsigned long>(img->bitmap_unit),
        static_cast<unsigned long>(img->bitmap_bit_order), static_cast<unsigned long>(img->bitmap_pad),
        static_cast<unsigned long>(img->bits_per_pixel), static_cast<unsigned long>(img->bytes_per_line),
        static_cast<unsigned long>(vis->c_class), img->red_mask, img->green_mask, img->blue_mask,
        static_cast<unsigned long>(vis->bits_per_rgb), static_cast<unsigned long>(vis->map_entries), 0,
        static_cast<unsigned long>(img->width), static_cast<unsigned long>(img->height), 0, 0, 0};
    for (unsigned long v : fields) image_put32(head, v);
    // bytes_per_line includes the padding at the end of each row, so width times pixel size could
    // fall short. The data goes out as received, in the byte order given in the header.
    const std::size_t bytes = static_cast<std::size_t>(img->bytes_per_line) * img->height;
    return std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
           std::fwrite(name, 1, sizeof name, out) == sizeof name && std::fwrite(img->data, 1, bytes, out) == bytes &&
           std::fflush(out) == 0 && !std::ferror(out);
}

bool image_plotter_file(Widget graph, const char *type, const char *path, bool page) {
    File f(std::fopen(path, "wb"));
    if (!f) return false;
    if (!image_plot(graph, type, f.get(), page)) return false;
    return image_finish(f);
}

// A table as JPEG: what its window shows on the screen (a table draws
// nowhere else), read back pixel by pixel through the visual's masks.
bool image_table_jpeg(Widget table, std::FILE *out) {
    if (!XtIsRealized(table) || table->core.width == 0 || table->core.height == 0) return false;
    Display *dpy = XtDisplay(table);
    XWindowAttributes seen{};
    // XGetImage on a window that is not viewable raises an X error rather than returning null, so
    // the state is checked first.
    if (!XGetWindowAttributes(dpy, XtWindow(table), &seen) || seen.map_state != IsViewable) return false;
    XImage *img = XGetImage(dpy, XtWindow(table), 0, 0, table->core.width, table->core.height, AllPlanes, ZPixmap);
    if (!img) return false;
    struct ImageFree {
        void operator()(XImage *i) const { XDestroyImage(i); }
    };
    std::unique_ptr<XImage, ImageFree> owned(img);
    // A zero mask has no lowest bit, and the search in `channel` would never end.
    if (!img->red_mask || !img->green_mask || !img->blue_mask) return false;
    // Scales a channel of any width to 0..255. With mask 0xF800 the shift is 11 and the top 31, so
    // a value of 31 gives 255 and 16 gives 131.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long top = mask >> shift;
        return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / (top ? top : 1));
    };
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(img->width) * img->height * 3);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            const unsigned long pixel = XGetPixel(img, x, y);
            rgb.push_back(channel(pixel, img->red_mask));
            rgb.push_back(channel(pixel, img->green_mask));
            rgb.push_back(channel(pixel, img->blue_mask));
        }
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    const bool compressed = image_jpeg_compress(rgb.data(), img->width, img->height, &jpeg, &size);
    std::unique_ptr<unsigned char, void (*)(void *)> owned_jpeg(jpeg, std::free);
    if (!compressed || std::fwrite(jpeg, 1, size, out) != size) return false;
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool image_to_file(Widget graph, std::FILE *out, int type) {
    // Only JPEG is taken from a table; for any other type it has to pass the chart test below.
    if (type == XRT_IMAGE_JPEG && XtIsSubclass(graph, xtXrtTableWidgetClass)) return image_table_jpeg(graph, out);
    // Otherwise only a chart draws itself.
    if (!XtIsSubclass(graph, xtXrtGraphWidgetClass)) return false;
    switch (type) {
    case XRT_IMAGE_XWD: return image_xwd(graph, out);
    // image_plot leaves the stream unflushed, so buffered output is forced out here and a failed
    // write is seen.
    case XRT_IMAGE_GIF: return image_plot(graph, "gif", out, false) && std::fflush(out) == 0 && !std::ferror(out);
    case XRT_IMAGE_JPEG: return image_jpeg(graph, out);
    default: return false;
    }
}

unsigned xrt_enabled_types = 0;

}  // namespace

void XrtEnableImageType(int type) {
    if (type > 0 && type < 32) xrt_enabled_types |= 1u << type;
}

int XrtSaveImageGeneric(Widget graph, const char *path, int type) {
    // A bad type is refused before fopen, so it neither creates nor truncates a file.
    if (!graph || !path || !*path || type < XRT_IMAGE_XWD || type > XRT_IMAGE_JPEG) return 0;
    File f(std::fopen(path, "wb"));
    if (!f || !image_to_file(graph, f.get(), type)) return 0;
    return image_finish(f) ? 1 : 0;
}

int XrtSaveImageToFile(Widget graph, std::FILE *file, int type) {
    // The type is not checked here; an unknown one falls to the default case of image_to_file.
    if (!graph || !file) return 0;
    return image_to_file(graph, file, type) ? 1 : 0;
}

int XrtPDSJpegImageUtils(Widget graph, const char *path) { return XrtSaveImageGeneric(graph, path, XRT_IMAGE_JPEG); }

int XrtGraphWritePostScript(Widget graph, const char *path) {
    if (!graph || !path || !*path) return 0;
    return image_plotter_file(graph, "ps", path, true) ? 1 : 0;
}
