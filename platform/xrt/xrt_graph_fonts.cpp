// The X fonts of the chart's texts: taken from the font lists of the font
// resources, loaded by name (an unknown name falls back to "fixed"), measured
// for the layout and chosen on each kind of plotter.
#include <X11/Xatom.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "xrt_graph_draw.h"

namespace {

// Texts without a font resource.
constexpr std::string_view kFontsDefault = "-*-helvetica-medium-r-normal--12-*-*-*-p-*-iso8859-1";
constexpr std::string_view kFontsHeader = "-*-helvetica-bold-r-normal--14-*-*-*-p-*-iso8859-1";
constexpr std::string_view kFontsFallback = "fixed";

// Field n (from 1) of an XLFD name, lower case; "" when it has fewer.
std::string fonts_field(std::string_view xlfd, int n) {
    std::size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        pos = xlfd.find('-', pos);
        if (pos == std::string_view::npos) return "";
        ++pos;
    }
    std::size_t end = xlfd.find('-', pos);
    std::string out(xlfd.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

unsigned long fonts_property(Display *dpy, XFontStruct *fs, const char *name) {
    unsigned long value = 0;
    Atom atom = XInternAtom(dpy, name, True);
    if (atom == None || !XGetFontProperty(fs, atom, &value)) return 0;
    return value;
}

// The full name of a loaded font ("" when it carries none).
std::string fonts_full_name(Display *dpy, XFontStruct *fs) {
    unsigned long atom = 0;
    if (!XGetFontProperty(fs, XA_FONT, &atom) || atom == 0) return "";
    char *name = XGetAtomName(dpy, atom);
    std::string out = name ? name : "";
    if (name) XFree(name);
    return out;
}

// The first font of a font list: its name, or the name of its loaded font.
// (The font-list calls work on lists made without a display, as
// XmFontListCreate makes them; the render-table calls do not.)
std::string fonts_list_name(Display *dpy, XtPointer resource) {
    auto list = static_cast<XmFontList>(resource);
    XmFontContext context = nullptr;
    if (!list || !XmFontListInitFontContext(&context, list)) return "";
    std::string out;
    if (XmFontListEntry entry = XmFontListNextEntry(context)) {
        // The small resources are read into whole zeroed words, whatever
        // size Motif keeps them in; their values are below 256.
        char *name = nullptr;
        XtArgVal load_model = 0;
        Arg args[] = {{const_cast<char *>(XmNfontName), reinterpret_cast<XtArgVal>(&name)},
                      {const_cast<char *>(XmNloadModel), reinterpret_cast<XtArgVal>(&load_model)}};
        XmRenditionRetrieve(entry, args, XtNumber(args));
        if (name && name != reinterpret_cast<char *>(XmAS_IS)) out = name;
        if (out.empty() && static_cast<unsigned char>(load_model) != XmLOAD_DEFERRED) {
            XmFontType type = XmFONT_IS_FONT;
            XtPointer font = XmFontListEntryGetFont(entry, &type);
            if (font && type == XmFONT_IS_FONT) out = fonts_full_name(dpy, static_cast<XFontStruct *>(font));
        }
    }
    XmFontListFreeFontContext(context);
    return out;
}

}  // namespace

int XrtTextFace::Width(std::string_view text) const {
    if (font) return XTextWidth(font, text.data(), static_cast<int>(text.size()));
    return static_cast<int>(text.size()) * (pixel_size * 7 / 12);
}

XrtTextFace::~XrtTextFace() { Unload(); }

void XrtTextFace::Unload() {
    if (font && display) XFreeFont(display, font);
    font = nullptr;
}

void XrtTextFace::Load(Display *dpy, std::string_view requested, std::string_view fallback) {
    Unload();
    display = dpy;
    asked = std::string(requested);
    XFontStruct *fs = nullptr;
    if (dpy && !requested.empty()) fs = XLoadQueryFont(dpy, std::string(requested).c_str());
    if (!fs && dpy && !fallback.empty()) fs = XLoadQueryFont(dpy, std::string(fallback).c_str());
    if (!fs && dpy) fs = XLoadQueryFont(dpy, std::string(kFontsFallback).c_str());
    font = fs;
    xlfd.clear();
    if (!fs) {
        // No X font at all: libplot's own sans font at a common size.
        pixel_size = 12, ascent = 10, descent = 3;
        family = "helvetica";
        bold = italic = mono = false;
        return;
    }
    xlfd = fonts_full_name(dpy, fs);
    ascent = fs->ascent;
    descent = fs->descent;
    int px = static_cast<int>(fonts_property(dpy, fs, "PIXEL_SIZE"));
    if (px <= 0) px = std::atoi(fonts_field(xlfd, 7).c_str());
    pixel_size = px > 0 ? px : ascent + descent;
    family = fonts_field(xlfd, 2);
    std::string weight = fonts_field(xlfd, 3), slant = fonts_field(xlfd, 4), spacing = fonts_field(xlfd, 11);
    bold = weight.find("bold") != std::string::npos || weight == "demibold" || weight == "black";
    italic = slant == "i" || slant == "o";
    mono = spacing == "m" || spacing == "c";
}

const char *XrtTextFace::PostScriptName() const {
    // The printer's own fonts by the X font's family, weight and slant;
    // other families by their spacing.
    static constexpr std::array<std::array<const char *, 4>, 3> kNames = {{
        {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
        {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
        {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
    }};
    std::size_t row = 0;
    if (family.find("courier") != std::string::npos || (mono && family.find("helvetica") == std::string::npos))
        row = 1;
    else if (family.find("times") != std::string::npos)
        row = 2;
    return kNames[row][(bold ? 1 : 0) + (italic ? 2 : 0)];
}

void XrtTextFace::Select(plPlotter *pl, XrtPlotterKind kind) const {
    pl_fontname_r(pl, kind == XrtPlotterKind::PostScript ? PostScriptName() : bold ? "HersheySans-Bold" : "HersheySans");
    // At the X font's pixel size, so that the texts fill the room measured.
    pl_ffontsize_r(pl, pixel_size);
}

void XrtTextFace::DrawX(Display *dpy, Drawable drawable, GC gc, double x, double y, int h, int v,
                        std::string_view text, double angle, unsigned long pixel) const {
    if (!font || !dpy || text.empty()) return;
    const int len = static_cast<int>(text.size());
    const int w = std::max(1, Width(text)), height = std::max(1, font->ascent + font->descent);
    // The text's top-left corner from (x, y), in the text's own frame.
    const int u0 = h == 'c' ? -w / 2 : h == 'r' ? -w : 0;
    const int v0 = v == 'c' ? -height / 2 : v == 'b' ? -height : 0;
    const int ax = static_cast<int>(std::lround(x)), ay = static_cast<int>(std::lround(y));
    XSetForeground(dpy, gc, pixel);
    XSetFont(dpy, gc, font->fid);
    const int quarter = ((static_cast<int>(std::lround(angle / 90)) % 4) + 4) % 4;
    if (quarter == 0) {
        XDrawString(dpy, drawable, gc, ax + u0, ay + v0 + font->ascent, text.data(), len);
        return;
    }
    // X fonts do not turn: the text is drawn on a bitmap and its pixels put
    // turned about (x, y).
    Pixmap bitmap = XCreatePixmap(dpy, drawable, static_cast<unsigned>(w), static_cast<unsigned>(height), 1);
    GC bgc = XCreateGC(dpy, bitmap, 0, nullptr);
    XSetForeground(dpy, bgc, 0);
    XFillRectangle(dpy, bitmap, bgc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(height));
    XSetForeground(dpy, bgc, 1);
    XSetFont(dpy, bgc, font->fid);
    XDrawString(dpy, bitmap, bgc, 0, font->ascent, text.data(), len);
    XImage *image = XGetImage(dpy, bitmap, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(height), 1, XYPixmap);
    std::vector<XPoint> points;
    for (int j = 0; image && j < height; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!XGetPixel(image, i, j)) continue;
            const int u = u0 + i, t = v0 + j;
            // Counter-clockwise on a screen whose y runs down.
            const int dx = quarter == 1 ? t : quarter == 2 ? -u : -t;
            const int dy = quarter == 1 ? -u : quarter == 2 ? -t : u;
            points.push_back({static_cast<short>(ax + dx), static_cast<short>(ay + dy)});
        }
    }
    if (!points.empty()) XDrawPoints(dpy, drawable, gc, points.data(), static_cast<int>(points.size()), CoordModeOrigin);
    if (image) XDestroyImage(image);
    XFreeGC(dpy, bgc);
    XFreePixmap(dpy, bitmap);
}

void XrtGraphFonts::Resolve(Display *dpy, int role, XtPointer resource) {
    XrtTextFace &face = faces[static_cast<std::size_t>(role)];
    if (face.display == dpy && resolved[static_cast<std::size_t>(role)] && resource == seen[static_cast<std::size_t>(role)])
        return;
    seen[static_cast<std::size_t>(role)] = resource;
    resolved[static_cast<std::size_t>(role)] = true;
    if (role == XRT_FACE_HEADER) {
        face.Load(dpy, kFontsHeader, kFontsDefault);
        return;
    }
    if (!resource) {
        face.Load(dpy, kFontsDefault, kFontsFallback);
        return;
    }
    // A named font that does not load falls back to "fixed".
    face.Load(dpy, fonts_list_name(dpy, resource), kFontsFallback);
}
