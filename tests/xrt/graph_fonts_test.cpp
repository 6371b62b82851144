// The chart's texts in the X fonts of its font resources, on a private X
// server: the font a resource names is the one measured and drawn, and a
// name that does not load falls back to "fixed".
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <Xm/Xm.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "xrt_graph.h"
#include "xrt_graph_draw.h"
#include "xrt_image.h"
#include "xrt_window.h"

namespace {

using xrttest::A;
using xrttest::XrtWindow;

constexpr const char kFontsHelvetica[] = "-adobe-helvetica-bold-r-normal--14-*-75-75-p-*-iso8859-1";
constexpr const char kFontsCourier[] = "-adobe-courier-medium-r-normal--12-*-75-75-m-*-iso8859-1";

class XrtFontsWindow : public XrtWindow {
  protected:
    void TearDown() override {
        XrtWindow::TearDown();   // the graph goes before the font lists it was given
        for (XmFontList list : lists) XmFontListFree(list);
        for (XFontStruct *font : fonts) XFreeFont(dpy, font);
    }

    // A font list of a loaded font, as the programs make them.
    XmFontList Loaded(const char *name) {
        XFontStruct *font = XLoadQueryFont(dpy, name);
        EXPECT_NE(font, nullptr) << name;
        if (!font) return nullptr;
        fonts.push_back(font);
        lists.push_back(XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG)));
        return lists.back();
    }
    // A font list that names a font to be loaded when first used.
    XmFontList Named(const char *name) {
        Arg args[] = {{const_cast<char *>(XmNfontName), reinterpret_cast<XtArgVal>(name)},
                      {const_cast<char *>(XmNfontType), XmFONT_IS_FONT},
                      {const_cast<char *>(XmNloadModel), XmLOAD_DEFERRED}};
        XmGetXmDisplay(dpy);   // Motif's record of the display, which renditions need
        XmRendition rendition = XmRenditionCreate(shell, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), args, 3);
        XmRenderTable table = XmRenderTableAddRenditions(nullptr, &rendition, 1, XmMERGE_REPLACE);
        XmRenditionFree(rendition);
        lists.push_back(table);
        return table;
    }
    // The full name of the font X gives for a name.
    std::string FullName(const char *name) {
        XFontStruct *font = XLoadQueryFont(dpy, name);
        if (!font) return "";
        unsigned long atom = 0;
        std::string out;
        if (XGetFontProperty(font, XA_FONT, &atom)) {
            char *text = XGetAtomName(dpy, atom);
            out = text;
            XFree(text);
        }
        XFreeFont(dpy, font);
        return out;
    }
    int TextWidth(const char *font_name, const std::string &text) {
        XFontStruct *font = XLoadQueryFont(dpy, font_name);
        if (!font) return -1;
        int w = XTextWidth(font, text.data(), static_cast<int>(text.size()));
        XFreeFont(dpy, font);
        return w;
    }
    // The columns of a rectangle holding a pixel other than the background.
    // The columns (or with `rows` the rows) of a rectangle that hold a pixel
    // other than the background, first to last.
    int InkExtent(Widget g, const XrtRect &rc, unsigned long background, bool rows = false) {
        XImage *img = XGetImage(dpy, XtWindow(g), rc.x, rc.y, rc.width, rc.height, AllPlanes, ZPixmap);
        if (!img) return -1;
        int first = -1, last = -1;
        const int outer = rows ? rc.height : rc.width, inner = rows ? rc.width : rc.height;
        for (int a = 0; a < outer; ++a)
            for (int b = 0; b < inner; ++b)
                if (XGetPixel(img, rows ? b : a, rows ? a : b) != background) {
                    if (first < 0) first = a;
                    last = a;
                    break;
                }
        XDestroyImage(img);
        return first < 0 ? 0 : last - first + 1;
    }
    unsigned long Background() { return WhitePixelOfScreen(DefaultScreenOfDisplay(dpy)); }

    std::vector<XmFontList> lists;
    std::vector<XFontStruct *> fonts;
};

TEST_F(XrtFontsWindow, ResourcesNameTheFontsTextsAreDrawnIn) {
    std::unique_ptr<XrtData, void (*)(XrtData *)> data(XrtMakeData(1, 1, 5, true),
                                                       [](XrtData *d) { XrtDestroyData(d, true); });
    for (int p = 0; p < 5; ++p) data->y[0][p] = 10.0f * p;
    const std::string text = "WWWW MMMM iiii";
    char footer_line[] = "WWWW MMMM iiii";
    char *footer[] = {footer_line, nullptr};
    char set_label[] = "Requests";
    char *labels[] = {set_label, nullptr};
    Widget g = Show({A(xrtData, reinterpret_cast<XtArgVal>(data.get())), A(xrtType, XRT_TYPE_PLOT),
                     A(xrtSetLabels, reinterpret_cast<XtArgVal>(labels)),
                     A(xrtFooterStrings, reinterpret_cast<XtArgVal>(footer)),
                     A(xrtBackgroundColor, reinterpret_cast<XtArgVal>("White")),
                     A(xrtAxisFont, reinterpret_cast<XtArgVal>(Loaded(kFontsCourier))),
                     A(xrtLegendFont, reinterpret_cast<XtArgVal>(Named(kFontsCourier))),
                     A(xrtFooterFont, reinterpret_cast<XtArgVal>(Loaded(kFontsHelvetica)))});
    vtest::SharedDisplay().Screenshot("xrt_fonts", XtWindow(shell));

    // Each text face is the font its resource names, loaded or by name.
    const XrtGraphFonts &faces = XrtGraphFontsOf(g);
    const std::string courier = FullName(kFontsCourier), helvetica = FullName(kFontsHelvetica);
    ASSERT_NE(courier, "");
    ASSERT_NE(helvetica, "");
    EXPECT_EQ(faces.faces[XRT_FACE_AXIS].xlfd, courier);
    EXPECT_EQ(faces.faces[XRT_FACE_LEGEND].xlfd, courier);
    EXPECT_EQ(faces.faces[XRT_FACE_FOOTER].xlfd, helvetica);

    // The footer is drawn in Helvetica: its ink is as wide as that font
    // makes the text, and far from what "fixed" makes of it.
    const int helvetica_width = TextWidth(kFontsHelvetica, text), fixed_width = TextWidth("fixed", text);
    ASSERT_GT(std::abs(helvetica_width - fixed_width), 20);
    const XrtRect footer_box = XrtGraphLayout(g).footer;
    EXPECT_EQ(footer_box.height, faces.faces[XRT_FACE_FOOTER].LineHeight() + 8);
    EXPECT_NEAR(InkExtent(g, footer_box, Background()), helvetica_width, 4);

    // On a PostScript page the texts take the printer's fonts of the same
    // families and weights.
    vtest::TempDir dir;
    const std::string page = dir.file("chart.ps");
    ASSERT_EQ(XrtGraphWritePostScript(g, page.c_str()), 1);
    std::ifstream in(page);
    const std::string ps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ps.find("Courier"), std::string::npos);
    EXPECT_NE(ps.find("Helvetica-Bold"), std::string::npos);
    xrttest::ExpectRenderablePostScript(page);

    // A font that does not load falls back to "fixed", and the chart is
    // still drawn.
    Arg bad[] = {{xrtFooterFont, reinterpret_cast<XtArgVal>(Named("-nofoundry-nosuchfont-medium-r-normal--12-*"))}};
    XtSetValues(g, bad, 1);
    XSync(dpy, False);
    EXPECT_EQ(faces.faces[XRT_FACE_FOOTER].xlfd, FullName("fixed"));
    EXPECT_EQ(faces.faces[XRT_FACE_FOOTER].asked, "-nofoundry-nosuchfont-medium-r-normal--12-*");
    EXPECT_NEAR(InkExtent(g, XrtGraphLayout(g).footer, Background()), fixed_width, 4);

    // The y title reads upward in a line of the margin, or lies level
    // across it: the margin grows by the title's width in the axis font.
    const XrtTextFace &axis = faces.faces[XRT_FACE_AXIS];
    Arg upright[] = {{xrtYTitle, reinterpret_cast<XtArgVal>("Requests per second")}, {xrtYTitleRotation, 2}};
    XtSetValues(g, upright, 2);
    const int upright_x = XrtGraphLayout(g).plot.x;
    // Turned upright, it runs as far up the margin as it is wide.
    const XrtLayout &turned = XrtGraphLayout(g);
    const XrtRect title_column{turned.graph.x + 2, turned.plot.y, axis.LineHeight() + 4, turned.plot.height};
    EXPECT_NEAR(InkExtent(g, title_column, Background(), true), axis.Width("Requests per second"), 4);
    Arg level[] = {{xrtYTitleRotation, 1}};
    XtSetValues(g, level, 1);
    EXPECT_EQ(XrtGraphLayout(g).plot.x - upright_x,
              axis.Width("Requests per second") + 8 - (axis.LineHeight() + 6));

    // Without a font list the texts take the chart's own default face.
    Arg none[] = {{xrtFooterFont, 0}};
    XtSetValues(g, none, 1);
    EXPECT_NE(faces.faces[XRT_FACE_FOOTER].font, nullptr);
    EXPECT_NE(faces.faces[XRT_FACE_FOOTER].xlfd, "");
}

}  // namespace
