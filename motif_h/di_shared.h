// What the analyzer's windows and the planner's windows share: the label
// and report fonts, the close callback of top-level windows and the wait
// for a dialog's answer. Needs the Motif support library only.
#pragma once

#include <Xm/Xm.h>

#include <string>
#include <vector>

// The fonts diInitFonts loads (label_fontlist and font_dpi live in the
// Motif support library, mx_lib.h).
extern XFontStruct *label_fontstruct;
extern XFontStruct *report_fontstruct;
extern XmFontList report_fontlist;
// The label font's width in pixels of "M", 0 before the fonts are loaded.
extern int label_font_width;

// Loads the label font (VANTREL_LABEL_FONT, a helvetica, "Fixed") and the
// report font (VANTREL_REPORT_FONT, a courier, "Fixed") and builds their
// font lists: 1. Without any usable label or report font the program ends
// with status 1 after its message.
int diInitFonts();

// Registered callback: hides (unmaps) the top-level window that holds the
// widget; the window and its widgets stay.
void CloseCb(Widget w, XtPointer client_data, XtPointer call_data);

// Dispatches events until *answer is non-zero (at once when it already is).
void diWaitForAnswer(int *answer);

// The text typed into the open prompt dialog (MxCreatePromptDialog), blanks
// trimmed at both ends, whatever its length; empty when no prompt is open
// or nothing was typed.
std::string diPromptAnswer();

// A square icon drawn point by point (points outside are left out), made a
// bitmap of a widget's screen; the caller frees the pixmap.
class DiIconBits {
  public:
    explicit DiIconBits(int size);
    void Set(int x, int y);
    // The one-pixel frame along the edges.
    void Frame();
    Pixmap Create(Widget w) const;

  private:
    int size_;
    int row_bytes_;
    std::vector<unsigned char> bits_;
};
