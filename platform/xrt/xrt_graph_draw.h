// Inside the chart widget: its resource values as one record, the layout
// made from them and the drawing on any libplot plotter.
#pragma once

#include <X11/Intrinsic.h>
#include <cstdio>  // before plot.h, which uses FILE
#include <plot.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "xrt_graph.h"

// The plotter a chart is drawn on: its texts are drawn in the X fonts on the
// screen, in the printer's fonts on a PostScript page and in libplot's own
// sans font on the bitmap images.
enum class XrtPlotterKind { XDrawable, PostScript, Bitmap };

// One text face of the chart: the X font its texts are measured and shown
// in, loaded by the widget on its display.
struct XrtTextFace {
    Display *display = nullptr;
    XFontStruct *font = nullptr;   // owned; null when no X font could be loaded
    std::string asked;             // the name the resource gave
    std::string xlfd;              // full name of the font loaded
    std::string family;            // lower case, from the full name
    int pixel_size = 12, ascent = 10, descent = 3;
    bool bold = false, italic = false, mono = false;

    XrtTextFace() = default;
    XrtTextFace(const XrtTextFace &) = delete;
    XrtTextFace &operator=(const XrtTextFace &) = delete;
    ~XrtTextFace();

    // Loads the requested font, else the fallback, else "fixed".
    void Load(Display *dpy, std::string_view requested, std::string_view fallback);
    void Unload();
    int LineHeight() const { return ascent + descent; }
    // Width in pixels of a text in this face.
    int Width(std::string_view text) const;
    // The printer font that stands for this face on a PostScript page.
    const char *PostScriptName() const;
    // Makes the face's stand-in the plotter's current font: the printer's
    // font on a PostScript page, libplot's sans font elsewhere.
    void Select(plPlotter *pl, XrtPlotterKind kind) const;
    // Draws a text in the X font itself: aligned to (x, y) by h ('l', 'c',
    // 'r') and v ('t', 'c', 'b'), turned by a multiple of 90 degrees
    // (counter-clockwise), in the pixel given.
    void DrawX(Display *dpy, Drawable drawable, GC gc, double x, double y, int h, int v, std::string_view text,
               double angle, unsigned long pixel) const;
};

// The faces of the chart's texts: axis (also the text areas), footer and
// legend from their resources, the header in a font of its own.
enum { XRT_FACE_AXIS = 0, XRT_FACE_FOOTER = 1, XRT_FACE_LEGEND = 2, XRT_FACE_HEADER = 3 };
struct XrtGraphFonts {
    std::array<XrtTextFace, 4> faces;
    std::array<XtPointer, 4> seen{};
    std::array<bool, 4> resolved{};
    // Loads the face of a role from its font resource (a Motif font list,
    // null for the default) unless that resource is the one loaded already.
    void Resolve(Display *dpy, int role, XtPointer resource);
};

// The faces of a graph's texts, loaded from its current font resources.
const XrtGraphFonts &XrtGraphFontsOf(Widget graph);

struct XrtGraphView {
#define XRT_VIEW_FIELD(name, cls, rep, type, def) type name;
    XRT_GRAPH_RESOURCES(XRT_VIEW_FIELD)
#undef XRT_VIEW_FIELD
};

XrtGraphView XrtGraphViewOf(Widget graph);
// Writes computed values back, so reading a resource whose use-default flag
// is set gives what the widget chose.
void XrtGraphStoreComputed(Widget graph, const XrtGraphView &view);

// Lays the chart out for the widget's size.
void XrtGraphComputeLayout(Widget graph, XrtLayout *layout);
// Draws the chart on a drawable of the widget's size through an X drawable
// plotter.
void XrtGraphDrawOnDrawable(Widget graph, Drawable drawable);
// Where a chart is drawn: an open plotter whose space is the widget's
// pixels; with a display, colour names are looked up there (an unknown name
// draws black); on the screen also the drawable and a GC of its own, on
// which the texts are drawn in their X fonts.
struct XrtDrawnItem;
struct XrtDrawTarget {
    plPlotter *pl = nullptr;
    Display *dpy = nullptr;
    Colormap cmap = 0;
    XrtPlotterKind kind = XrtPlotterKind::Bitmap;
    Drawable drawable = 0;
    GC gc = nullptr;
    std::vector<XrtDrawnItem> *drawn = nullptr;   // when given, what the drawing puts where
};
// A text or a legend swatch as the chart draws it: the text (empty for a
// swatch) and its box in the widget's pixels, measured in the face it is
// drawn in.
struct XrtDrawnItem {
    std::string text;
    XrtRect box;
};
// Every text and swatch of the chart as it is drawn now, for checking that
// none lies over another or outside the widget.
std::vector<XrtDrawnItem> XrtGraphDrawnItems(Widget graph);
// Draws the chart.
void XrtGraphDrawChart(Widget graph, const XrtDrawTarget &target);
// Where a text area lies: its place (pixels) and its box; false when its
// point does not exist or is a hole.
bool XrtGraphTextAreaBox(Widget graph, const XrtTextDesc &desc, const std::vector<std::string> &lines, int *px,
                         int *py, XrtRect *box);
// Draws the text areas of the graph.
void XrtGraphDrawTextAreas(Widget graph, const XrtDrawTarget &target);
// The style set n of group g (0 main, 1 y2) is drawn with.
const XrtDataStyle *XrtGraphStyleOf(const XrtGraphView &view, int g, int n);

// The text areas of a graph: descriptor and lines.
struct XrtGraphText {
    const XrtTextDesc *desc;
    const std::vector<std::string> *lines;
};
std::vector<XrtGraphText> XrtGraphTexts(Widget graph);
