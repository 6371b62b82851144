// Compound strings, label texts and the text areas: load, save, clear,
// search and scroll.
#include <Xm/Label.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib_memory.h"
#include "lib_strings.h"
#include "lib_textfile.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "mx_lib.h"

namespace {

// Converts between C strings and Motif compound strings, and loads, saves, clears, searches and
// scrolls text widgets. MxCvtXmStringToChar does the work of reading labels, and
// MxTextAppendReport is the path by which appended files enter a text area. Strings from
// MxCvtXmStringToChar, MxGetLabelText and MxTextGetString are released with XtFree, while
// MxWindowTitle allocates with LibValloc. Several functions test the widget class first and leave
// a widget of another kind alone.
constexpr std::size_t kTextPiece = 1023;
constexpr int kTextMaxPieces = 1000;

bool text_is_text(Widget w) { return w && XmIsText(w); }
bool text_is_field(Widget w) { return w && XmIsTextField(w); }

char *text_xt_copy(std::string_view s) {
    char *copy = XtMalloc(static_cast<Cardinal>(s.size() + 1));
    std::memcpy(copy, s.data(), s.size());
    copy[s.size()] = '\0';
    return copy;
}

// Inserts pieces of at most kTextPiece characters of each line at the end.
int text_append_file(const char *path, Widget w, bool break_first) {
    if (!path || !w) return 0;
    FILE *f = std::fopen(path, "r");
    if (!f) {
        LibMessage("NOREAD", path);
        return 0;
    }
    if (break_first) {
        XmTextInsert(w, XmTextGetLastPosition(w), const_cast<char *>("\n"));
    }
    char piece[kTextPiece + 1];
    // A line of 1500 characters plus its newline arrives as pieces of 1023 and 478. The first
    // piece ends without a newline, so the two join up again in the widget.
    while (std::fgets(piece, sizeof piece, f)) {
        MxTextAppendReport(w, piece);
        if (break_first) XmTextSetInsertionPosition(w, XmTextGetLastPosition(w));
    }
    std::fclose(f);
    return 1;
}

}  // namespace

XmStringCharSet MxGetCharSet() { return const_cast<XmStringCharSet>(XmFONTLIST_DEFAULT_TAG); }

// Returns a new string for the caller to free and leaves both arguments alone. If one side is null
// or empty, the result is a copy of the other, or null when there is nothing to copy.
XmString MxStringConcat(XmString a, XmString b) {
    const bool a_empty = !a || XmStringEmpty(a);
    const bool b_empty = !b || XmStringEmpty(b);
    if (b_empty) return a ? XmStringCopy(a) : nullptr;
    if (a_empty) return XmStringCopy(b);
    return XmStringConcat(a, b);
}

// Joins the pieces into one compound string in which each piece but the last carries a separator,
// so three pieces show as three lines. Returns null if there are no pieces.
XmString MxStringSegmentsCreate(const char *text, const char *delimiters, XmStringCharSet charset) {
    if (!text || !delimiters) return nullptr;
    LibStrList list = LibExtractSubstrs(text, delimiters, kTextMaxPieces - 1);
    std::vector<std::string> pieces;
    for (int i = 0; list && list[i]; ++i) pieces.emplace_back(list[i]);
    LibStrListMemFree(&list);
    if (pieces.empty()) return nullptr;
    XmString all = nullptr;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        XmString seg = XmStringSegmentCreate(const_cast<char *>(pieces[i].c_str()), charset,
                                             XmSTRING_DIRECTION_L_TO_R, i + 1 < pieces.size());
        XmString joined = MxStringConcat(all, seg);
        // MxStringConcat returned a new string, so the previous total and the segment are both
        // freed on each pass.
        if (all) XmStringFree(all);
        XmStringFree(seg);
        all = joined;
    }
    return all;
}

char *MxCvtXmStringToChar(XmString s) {
    if (!s) return nullptr;
    XmStringContext context;
    if (!XmStringInitContext(&context, s)) return nullptr;
    std::string out;
    // Tells a string with no segments, which returns null, from one whose segments are empty. It
    // also places the spaces: "Node" and "List" give "Node List".
    bool any = false;
    char *text = nullptr;
    XmStringCharSet tag = nullptr;
    XmStringDirection direction;
    Boolean separator = False;
    while (XmStringGetNextSegment(context, &text, &tag, &direction, &separator)) {
        if (any) out += ' ';
        out += text ? text : "";
        any = true;
        XtFree(text);
        XtFree(tag);
    }
    XmStringFreeContext(context);
    if (!any) return nullptr;
    return text_xt_copy(out);
}

int MxSetLabelText(Widget w, const char *text) {
    if (!w || !text) return 0;
    XmString s = XmStringCreateLtoR(const_cast<char *>(text), MxGetCharSet());
    XtVaSetValues(w, XmNlabelString, s, nullptr);
    XmStringFree(s);
    return 1;
}

char *MxGetLabelText(Widget w) {
    if (!w) return nullptr;
    XmString s = nullptr;
    XtVaGetValues(w, XmNlabelString, &s, nullptr);
    if (!s) return nullptr;
    char *text = MxCvtXmStringToChar(s);
    XmStringFree(s);
    return text;
}

char *MxWindowTitle(Widget w, const char *text, int text_first) {
    if (!w || !text) return nullptr;
    char *label = MxGetLabelText(w);
    if (!label) return nullptr;
    std::string part(label);
    XtFree(label);
    // Cuts at the first dot: label "run.a.txt" with text "Report" gives "Report run" if text_first
    // is set, otherwise "run Report".
    if (const auto dot = part.find('.'); dot != std::string::npos) part.resize(dot);
    const std::string title = text_first ? std::string(text) + " " + part : part + " " + text;
    char *out = static_cast<char *>(LibValloc(title.size() + 1));
    std::memcpy(out, title.c_str(), title.size() + 1);
    return out;
}

char *MxTextGetString(Widget w) {
    if (text_is_text(w)) return XmTextGetString(w);
    if (text_is_field(w)) return XmTextFieldGetString(w);
    return nullptr;
}

int MxTextSetString(Widget w, const char *text) {
    if (!w || !text) return 0;
    if (text_is_text(w)) {
        XmTextSetString(w, const_cast<char *>(text));
        XmTextSetInsertionPosition(w, XmTextGetLastPosition(w));
        return 1;
    }
    if (text_is_field(w)) {
        XmTextFieldSetString(w, const_cast<char *>(text));
        XmTextFieldSetInsertionPosition(w, XmTextFieldGetLastPosition(w));
        return 1;
    }
    return 0;
}

Widget MxClearText(Widget w) {
    if (!text_is_text(w)) return w;
    // Motif counts these calls, so disable and enable must stay paired for the widget to repaint.
    XmTextDisableRedisplay(w);
    XmTextSetString(w, const_cast<char *>(""));
    XmTextSetInsertionPosition(w, 0);
    XmTextEnableRedisplay(w);
    return w;
}

// Makes the widget editable for the removal and leaves it read-only afterwards, whatever it was
// before. A text that is already empty returns at once with its editable state unchanged.
Widget MxClearTextBuffer(Widget w) {
    if (!text_is_text(w) || XmTextGetLastPosition(w) == 0) return w;
    const bool managed = XtIsManaged(w);
    if (managed) XtUnmanageChild(w);
    XmTextSetEditable(w, True);
    XmTextSetSelection(w, 0, XmTextGetLastPosition(w), CurrentTime);
    XmTextRemove(w);
    // Whatever the selection owner said, nothing may be left.
    if (XmTextGetLastPosition(w) != 0) XmTextSetString(w, const_cast<char *>(""));
    XmTextSetEditable(w, False);
    if (managed) XtManageChild(w);
    return w;
}

int MxFileToWidget(const char *path, Widget w) {
    if (!path || !w) return 0;
    char *whole = LibStrFileToBuffer(path);
    // A file that cannot be loaded leaves the text area empty instead of still showing the
    // previous contents.
    if (!whole) {
        MxClearText(w);
        return 0;
    }
    const bool managed = XtIsManaged(w);
    if (managed) XtUnmanageChild(w);
    XmTextSetString(w, whole);
    if (managed) XtManageChild(w);
    LibVfree(&whole);
    return 1;
}

// Form feeds become newlines, and one that would open an empty widget is dropped: form feed, "A",
// form feed, "B" shows as "A" and "B" on two lines.
void MxTextAppendReport(Widget w, const char *text) {
    if (!w || !text || !*text) return;
    const XmTextPosition end = XmTextGetLastPosition(w);
    // The first page needs no break before it.
    std::string shown = end == 0 && *text == '\f' ? text + 1 : text;
    for (char &c : shown)
        if (c == '\f') c = '\n';
    if (!shown.empty()) XmTextInsert(w, end, shown.data());
}

int MxReadToBuffer(const char *path, Widget w) { return text_append_file(path, w, false); }

int MxReadIntoBuffer(const char *path, Widget w) { return text_append_file(path, w, true); }

int MxWriteFromBuffer(const char *path, Widget w) {
    if (!path || !w) return 0;
    LibWholeFile out;
    if (!out.Open(path)) {
        LibMessage("NOWRITE", path);
        return 0;
    }
    if (char *text = MxTextGetString(w)) {
        out.Write(text);
        XtFree(text);
    }
    // The result rests on Commit, so a failure that shows up at the end is reported like a failed
    // open.
    if (!out.Commit()) {
        LibMessage("NOWRITE", path);
        return 0;
    }
    return 1;
}

Widget MxTextScroll(Widget w, XmTextPosition position, XmTextPosition end, int highlight) {
    if (!text_is_text(w)) return w;
    XmTextSetTopCharacter(w, position);
    XmTextSetInsertionPosition(w, end);
    if (highlight) XmTextSetHighlight(w, position, end, XmHIGHLIGHT_SELECTED);
    return w;
}

int MxTextFindString(Widget w, XmTextPosition start, const char *text, int backward, XmTextPosition *found) {
    if (!text_is_text(w) || !text || !*text) return 0;
    XmTextPosition at = 0;
    if (!XmTextFindString(w, start, const_cast<char *>(text), backward ? XmTEXT_BACKWARD : XmTEXT_FORWARD, &at))
        return 0;
    if (found) *found = at;
    return 1;
}

// Searches forward from *position and, if nothing is found, backward from the end, which lands on
// the last match in the text. After a hit *position is one past the match's start: "node" found at
// 40 spans 40 to 44, and the next search starts at 41. The end position goes to last when the
// forward search fails; otherwise last is untouched.
int MxTextSearch(Widget w, const char *text, XmTextPosition *position, XmTextPosition *last, int highlight) {
    if (!text_is_text(w) || !text || !*text || !position) return 0;
    XmTextPosition at = 0;
    if (!MxTextFindString(w, *position, text, 0, &at)) {
        const XmTextPosition end = XmTextGetLastPosition(w);
        if (last) *last = end;
        if (!MxTextFindString(w, end, text, 1, &at)) return 0;
    }
    const XmTextPosition match_end = at + static_cast<XmTextPosition>(std::strlen(text));
    MxTextScroll(w, at, match_end, highlight);
    // MxTextScroll left the cursor at the end of the match, and this brings it back to the start.
    XmTextSetInsertionPosition(w, at);
    *position = at + 1;
    return 1;
}

Widget MxTextSetHighlight(Widget w, XmTextPosition from, XmTextPosition to, XmHighlightMode mode) {
    if (text_is_text(w)) XmTextSetHighlight(w, from, to, mode);
    return w;
}
