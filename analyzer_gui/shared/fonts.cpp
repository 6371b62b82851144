// The label and report fonts of the analyzer's and the planner's windows.
#include <cstdlib>

#include "di_shared.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "mx_lib.h"

XFontStruct *label_fontstruct;
XFontStruct *report_fontstruct;
XmFontList report_fontlist;
int label_font_width;

namespace {

struct FontsChoice {
    const char *variable;       // the environment variable naming the user's font
    const char *fallback;       // the font tried next
    const char *unusable;       // said when the variable's font does not load
    const char *missing;        // said when no font loads
};

constexpr FontsChoice fonts_label{"VANTREL_LABEL_FONT", "-*-helvetica-medium-r-Normal-*-10-100-*-*-*-*-iso8859-1",
                                  "Unable to get VANTREL_LABEL_FONT", "Could not get font for icon labels"};
constexpr FontsChoice fonts_report{"VANTREL_REPORT_FONT", "-Adobe-Courier-Medium-R-Normal--12-120-*-*-M-*-ISO8859-1",
                                   "Unable to get VANTREL_REPORT_FONT", "Could not get font for reports"};

// The first candidate the server accepts, as a font list; the program ends
// when none does (a window without fonts cannot show anything).
XmFontList fonts_load(const FontsChoice &choice, XFontStruct **loaded, XmFontList *list) {
    // Loaded again: the fonts of before go.
    if (*list) XmFontListFree(*list);
    if (*loaded) XFreeFont(display, *loaded);
    *list = nullptr;
    *loaded = nullptr;
    XFontStruct *font = nullptr;
    if (const char *name = std::getenv(choice.variable); name && *name) {
        font = XLoadQueryFont(display, name);
        if (!font) LibMessage("UNDEFINED", choice.unusable);
    }
    if (!font) font = XLoadQueryFont(display, choice.fallback);
    if (!font) font = XLoadQueryFont(display, "Fixed");
    if (!font) {
        LibMessage("FATBUG", choice.missing);
        LibFatalExit(1);
    }
    *loaded = font;
    return XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
}

}  // namespace

int diInitFonts() {
    label_fontlist = fonts_load(fonts_label, &label_fontstruct, &label_fontlist);
    label_font_width = XTextWidth(label_fontstruct, "M", 1);
    font_dpi = MxGetFontDpi(display);
    report_fontlist = fonts_load(fonts_report, &report_fontstruct, &report_fontlist);
    return 1;
}
