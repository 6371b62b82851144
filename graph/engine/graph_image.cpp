// The graph as a picture: PostScript and GIF straight from libplot, JPEG
// through a raw PPM page compressed with libjpeg.
#include <cstdio>   // jpeglib.h needs FILE declared first

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib_message.h"
#include "jpeg_error_trap.h"
#include "plot_engine.h"
#include "tezo_graph.h"

namespace {

// Lets create_jpeg_image close its input on all of its return paths, including the one taken after
// a jump from libjpeg.
struct FileCloser {
    void operator()(FILE *f) const {
        if (f) std::fclose(f);
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// The header of a raw PPM file (P6, 8-bit samples); false when it is not one.
bool ppm_header(FILE *f, int *width, int *height) {
    // Reads one decimal number after any white space and comments. At the end of the data `ch` is
    // EOF, which is no digit, so a header cut short gives false.
    auto token = [f](long *value) {
        int ch = std::fgetc(f);
        // Goes round again after a comment, since more white space or another comment may follow
        // it.
        for (;;) {
            while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') ch = std::fgetc(f);
            if (ch != '#') break;
            while (ch != '\n' && ch != EOF) ch = std::fgetc(f);
        }
        if (ch < '0' || ch > '9') return false;
        long v = 0;
        while (ch >= '0' && ch <= '9') {
            v = v * 10 + (ch - '0');
            // Checked at each digit, so a long run of digits is refused before `v` can overflow;
            // 1000000 itself still passes.
            if (v > 1000000) return false;
            ch = std::fgetc(f);
        }
        *value = v;
        return true;   // the one white-space character after the number is consumed
    };
    if (std::fgetc(f) != 'P' || std::fgetc(f) != '6') return false;
    long w = 0, h = 0, maxval = 0;
    if (!token(&w) || !token(&h) || !token(&maxval)) return false;
    // A maximum of 255 means one byte per sample, which the row size of width * 3 in
    // create_jpeg_image depends on.
    if (w <= 0 || h <= 0 || maxval != 255) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

// Converts a size to whole pixels: 8.5 inches at 96 dpi give 816, and 20 cm at 72 dpi give 567.36,
// cut to 567. Sizes in pixels ignore the dpi.
int ClgfPixels(double size, int unit, int dpi) {
    double pixels = size;
    if (unit == DI_GRAPH_INCH) pixels = dpi * size;
    else if (unit == DI_GRAPH_CM) pixels = dpi * 0.394 * size;
    // Going through float first rounds away a tiny error of the double product, so a value a hair
    // below a whole number does not lose a pixel to the truncation.
    return static_cast<int>(static_cast<float>(pixels));
}

// Compresses a raw PPM page row by row into `out`, which stays open and belongs to the caller.
// After false, `out` may already hold part of a picture and must not be used.
bool create_jpeg_image(const std::string &ppm, FILE *out) {
    FileHandle in(ppm.empty() ? nullptr : fmemopen(const_cast<char *>(ppm.data()), ppm.size(), "rb"));
    if (!in) {
        std::fprintf(stderr, "%s: the page to compress is empty\n", "cjpeg");
        return false;
    }
    int width = 0, height = 0;
    if (!ppm_header(in.get(), &width, &height)) {
        std::fprintf(stderr, "%s: the page is not a raw PPM image\n", "cjpeg");
        return false;
    }
    if (!out) {
        std::fprintf(stderr, "%s: no output file\n", "cjpeg");
        return false;
    }
    // Everything with a destructor exists before the jump point, so a jump
    // back from libjpeg skips none.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // Zeroed, so that jpeg_destroy_compress after a jump finds no memory manager to release if
    // jpeg_create_compress did not get that far.
    jpeg_compress_struct cinfo{};
    JpegErrorTrap trap{};
    // The error handler has to be in place before jpeg_create_compress, which can itself report an
    // error, and the jump point must be set before any call that may jump.
    JpegTrapErrors(&cinfo, &trap);
    if (setjmp(trap.back)) {
        jpeg_destroy_compress(&cinfo);
        std::fprintf(stderr, "%s: the image could not be made\n", "cjpeg");
        return false;
    }
    jpeg_create_compress(&cinfo);
    // The colour space must be set before jpeg_set_defaults, which chooses its parameters by it.
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    jpeg_set_defaults(&cinfo);
    jpeg_default_colorspace(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    jpeg_start_compress(&cinfo, TRUE);
    bool complete = true;
    // jpeg_write_scanlines advances next_scanline. A page of 640 by 480 takes 480 reads of 1920
    // bytes.
    while (cinfo.next_scanline < cinfo.image_height) {
        if (std::fread(row.data(), 1, row.size(), in.get()) != row.size()) {
            // A short page is filled up with white rows, because jpeg_finish_compress treats
            // missing rows as an error. The result is still reported as a failure.
            complete = false;
            std::fill(row.begin(), row.end(), 255);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (!complete) std::fprintf(stderr, "%s: the page ends early\n", "cjpeg");
    // The flush brings out write errors still held back by the buffer before success is reported.
    return complete && std::fflush(out) == 0;
}

// Takes the page by value because it edits it. Only the first orientation line is changed, and a
// page without one is written as it is.
bool ClgfWriteLandscape(std::string page, FILE *out) {
    const std::string portrait = "%%Orientation: Portrait";
    if (const auto at = page.find(portrait); at != std::string::npos)
        page.replace(at, portrait.size(), "%%Orientation: Landscape");
    return out && std::fwrite(page.data(), 1, page.size(), out) == page.size() && std::fflush(out) == 0;
}

// Works out the settings, bounds and legend first, then plans the page and draws the traces, the
// legend and last the overlay. The colours go through `colorstyle`, which is shared with the plot
// engine and outlives the call.
void ClgfDrawGraph(const GraphStructure &g, PlotPage &page) {
    // The traces' own colours, every trace's (the legend shows them).
    if (colorstyle.size() < static_cast<std::size_t>(g.main.count)) colorstyle.resize(g.main.count);
    for (int k = 0; k < g.main.count; ++k)
        if (!g.main.colors[k].empty()) colorstyle[k] = g.main.colors[k];
    PlotSettings s;
    s.title = g.main.title;
    s.x_min = static_cast<double>(g.period_start);
    s.x_max = static_cast<double>(g.period_end);
    s.x_step = GraphXStep(s.x_max - s.x_min);
    s.y_label = g.main.y_title;
    s.period_start = g.period_start;
    // The requested end counts only if it lies after the start; otherwise the end of the data's
    // period stands in. The axis range above keeps to the data's period either way.
    s.period_end = g.request_end > g.period_start ? g.request_end : g.period_end;

    std::vector<PlotPoint> points;
    PlotReader reader;
    reader.x0 = s.x_min;
    for (int k = 0; k < g.main.count; ++k)
        read_array(reader, std::vector<float>(g.main.values[k], g.main.values[k] + g.points), g.points, points);
    PlotBounds b;
    b.y_max = g.main.y_max;
    b.y_max_given = true;
    array_bounds(points, b);
    // The axis includes zero: a smallest value of 3 gives 0, while -2 gives -2.
    s.y_min = std::min(b.y_min, 0.0);
    s.y_max = g.main.y_max;

    std::vector<LegendEntry> legend;
    for (int k = 0; k < g.main.count; ++k) {
        // Colour styles are numbered from 1 here, traces from 0.
        const std::string colour = g.main.colors[k].empty() ? PlotStyleOf(k + 1).color : g.main.colors[k];
        legend.push_back({g.main.names[k], colour, false});
    }
    // Declared outside the overlay block because Plan and the last Graph call still need them.
    PlotSettings os;
    std::vector<PlotPoint> over;
    if (g.has_overlay) {
        legend.push_back({g.overlay.names[0], "orange", true});
        PlotReader r;
        r.x0 = s.x_min;
        r.fill_fraction = -1;
        read_array(r, g.overlay_values, g.points, over);
        PlotBounds ob;
        ob.y_max = g.overlay.y_max;
        ob.y_max_given = true;
        array_bounds(over, ob);
        // Copies the time axis so that both graphs line up; only the title, which would be drawn
        // twice, and the y axis differ.
        os = s;
        os.title.clear();
        os.y_label = g.overlay.y_title;
        os.y_axis_right = true;
        os.y_min = std::min(ob.y_min, 0.0);
        os.y_max = g.overlay.y_max;
    }
    page.Plan(s, g.has_overlay ? &os : nullptr, legend);
    page.Graph(s, points);
    page.Legend(legend);
    if (g.has_overlay) {
        // The overlay is drawn as a graph of its own and takes the first colour. Setting it any
        // earlier would turn the first main trace orange too.
        colorstyle[0] = "orange";
        page.Graph(os, over);
    }
}

int ClgfCreateGraphImage(const GraphStructure &g) {
    const bool jpeg = g.output_type == DI_GRAPH_JPEG;
    const bool ps = g.output_type == DI_GRAPH_PS;
    const char *type = ps ? "ps" : g.output_type == DI_GRAPH_GIF ? "gif" : "pnm";
    // The resolution decides the page size: 10 by 7.5 inches become 720x540 for PostScript and
    // 960x720 for the others.
    const int dpi = ps ? 72 : 96;
    char bitmap[64];
    std::snprintf(bitmap, sizeof bitmap, "%dx%d", ClgfPixels(g.width, g.size_unit, dpi),
                  ClgfPixels(g.height, g.size_unit, dpi));

    // The page is drawn in memory (a JPEG's as a raw PPM picture, then
    // compressed): only a whole graph reaches the file.
    ClgfMemoryFile drawn;
    // Declared after `drawn`, so the page is destroyed before the memory file it draws into.
    PlotPage page;
    bool ok = drawn.file() && page.Open(type, drawn.file(), bitmap);
    if (ok) {
        ClgfDrawGraph(g, page);
        // The page is closed before Take collects the bytes, so that what closing writes is
        // included.
        ok = page.Close();
    }
    std::string bytes = ok ? drawn.Take() : std::string();
    ok = ok && !bytes.empty();
    // A PostScript page's header says that it is to be viewed in landscape,
    // as it is drawn.
    if (ok && ps) {
        ClgfMemoryFile turned;
        ok = turned.file() && ClgfWriteLandscape(bytes, turned.file());
        bytes = ok ? turned.Take() : std::string();
    }
    if (ok && jpeg) {
        ClgfMemoryFile compressed;
        ok = compressed.file() && create_jpeg_image(bytes, compressed.file());
        bytes = ok ? compressed.Take() : std::string();
    }
    // A failed step leaves `bytes` empty, and so does a step that produced nothing; both end here
    // before the output file is touched.
    if (!ok || bytes.empty()) {
        LibMessage("GRAPH_NOT_DRAWN", g.output_file.c_str());
        return CLGF_FAILED;
    }
    return ClgfWriteGraphFile(g.output_file, bytes);
}
