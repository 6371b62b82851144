// The Table's scroll bars and their index windows: the slider settings the
// editors make, the bars' actions reported as Table reasons, and the row or
// column number shown beside a bar while its slider is dragged.
#include <Xm/ScrollBar.h>

#include <algorithm>
#include <cstring>

#include "table_private.h"

namespace {

// Null covers both an unknown bar code and a bar the Table doesn't have, so callers need only one
// test.
Widget scroll_bar_of(const TablePart &t, int bar) {
    if (bar == TABLE_VERTICAL_BAR) return t.vertical_bar;
    if (bar == TABLE_HORIZONTAL_BAR) return t.horizontal_bar;
    return nullptr;
}

// An index window counts only while its own bar exists; without the bar the result is null even if
// the window is there.
Widget scroll_index_of(const TablePart &t, int bar) {
    if (bar == TABLE_VERTICAL_BAR && t.vertical_bar) return t.vertical_index;
    if (bar == TABLE_HORIZONTAL_BAR && t.horizontal_bar) return t.horizontal_index;
    return nullptr;
}

// The Table reason of a scroll bar's reason.
int scroll_reason(bool vertical, int reason) {
    switch (reason) {
        case XmCR_INCREMENT: return vertical ? TABLE_V_INCREMENT : TABLE_H_INCREMENT;
        case XmCR_DECREMENT: return vertical ? TABLE_V_DECREMENT : TABLE_H_DECREMENT;
        case XmCR_PAGE_INCREMENT: return vertical ? TABLE_V_PAGE_INCREMENT : TABLE_H_PAGE_INCREMENT;
        case XmCR_PAGE_DECREMENT: return vertical ? TABLE_V_PAGE_DECREMENT : TABLE_H_PAGE_DECREMENT;
        case XmCR_TO_TOP: return vertical ? TABLE_V_TO_TOP : TABLE_H_TO_TOP;
        case XmCR_TO_BOTTOM: return vertical ? TABLE_V_TO_BOTTOM : TABLE_H_TO_BOTTOM;
        case XmCR_DRAG: return vertical ? TABLE_V_DRAG : TABLE_H_DRAG;
        // XmCR_VALUE_CHANGED lands here, along with any reason not listed above.
        default: return vertical ? TABLE_V_VALUE_CHANGED : TABLE_H_VALUE_CHANGED;
    }
}

}  // namespace

Boolean TableScrollBarSetSlider(Widget w, int bar, int value, int minimum, int maximum, int slider_size, int increment,
                                int page_increment) {
    Widget b = scroll_bar_of(table_part(w), bar);
    if (!b) return False;
    // The whole range goes in one call because the ScrollBar checks value, slider size and limits
    // against each other; set one at a time, a valid final state could pass through a rejected
    // one. Both increments are raised to at least 1, since Motif requires them to be positive.
    XtVaSetValues(b, XmNminimum, minimum, XmNmaximum, maximum, XmNsliderSize, slider_size, XmNvalue, value,
                  XmNincrement, std::max(1, increment), XmNpageIncrement, std::max(1, page_increment), nullptr);
    return True;
}

// Any output pointer may be null. When the bar is absent the result is False and no output is
// written.
Boolean TableScrollBarGetSlider(Widget w, int bar, int *value, int *minimum, int *maximum, int *slider_size,
                                int *increment, int *page_increment) {
    Widget b = scroll_bar_of(table_part(w), bar);
    if (!b) return False;
    int v = 0, lo = 0, hi = 0, size = 0, inc = 0, page = 0;
    XtVaGetValues(b, XmNvalue, &v, XmNminimum, &lo, XmNmaximum, &hi, XmNsliderSize, &size, XmNincrement, &inc,
                  XmNpageIncrement, &page, nullptr);
    if (value) *value = v;
    if (minimum) *minimum = lo;
    if (maximum) *maximum = hi;
    if (slider_size) *slider_size = size;
    if (increment) *increment = inc;
    if (page_increment) *page_increment = page;
    return True;
}

// TableUpdateScrollIndex draws only while this flag is set; TableScrollBarCb also sets it on a
// drag and clears it on a value change.
void TableSetSliderDrag(Widget w, Boolean on) { table_part(w).state.slider_drag = on ? 1 : 0; }

void TablePlaceIndexWindows(Widget w, Widget index_window, unsigned short width, unsigned short height) {
    const TablePart &t = table_part(w);
    if (!index_window) return;
    Position x = index_window->core.x, y = index_window->core.y;
    const Dimension border = index_window->core.border_width;
    if (index_window == t.vertical_index) {
        // The 6 is the two 3-pixel borders set below, so the outer right edge meets the work
        // area's edge: work_width 400 and width 50 give x = 344, and 344 + 50 + 6 = 400. The y
        // position is kept.
        x = static_cast<Position>(t.work_width - width - 6);
    } else if (index_window == t.horizontal_index) {
        y = static_cast<Position>(t.work_height - height - 2 * border);
    }
    // Skips the request when the geometry already matches, as during a drag with labels of equal
    // size. X rejects zero-sized windows, hence the minimum of 1.
    if (x != index_window->core.x || y != index_window->core.y || width != index_window->core.width ||
        height != index_window->core.height || border != 3)
        XtConfigureWidget(index_window, x, y, std::max<Dimension>(1, width), std::max<Dimension>(1, height), 3);
}

Boolean TableUpdateScrollIndex(Widget w, int bar, const char *text, XFontStruct *font, Boolean fit, short width) {
    TablePart &t = table_part(w);
    Widget index = scroll_index_of(t, bar);
    if (!index || (!fit && width <= 0)) return False;
    // Outside a drag this still reports success, but nothing is shown or drawn.
    if (!t.state.slider_drag) return True;
    if (!font) font = t.bold_font;
    if (!text) text = "";
    const int ascent = font->max_bounds.ascent, descent = font->max_bounds.descent;
    // With ascent 12 and descent 3 the height is 20 and the baseline below falls at 20 - 3 - 2 =
    // 15, leaving 3 pixels above the text and 2 under its descent.
    const int height = ascent + 2 * descent + 2;
    const int length = static_cast<int>(std::strlen(text));
    int count = 0, x = 5, window_width = 0;
    if (fit) {
        int sum = 0;
        for (const char *p = text; *p; ++p) sum += GetTextWidth(font, p);
        // Five pixels on each side, matching the starting x of 5.
        window_width = sum + 10;
        count = length;
    } else {
        window_width = width;
        int sum = 0;
        for (const char *p = text; *p; ++p) {
            sum += GetTextWidth(font, p);
            ++count;
            if (sum >= width) {
                // A character that overshoots the width is not drawn, though its width stays in
                // sum. With width 30 and steps of 8, the fourth makes 32, so three are drawn and x
                // comes to 0.
                if (sum > width) --count;
                break;
            }
        }
        x = static_cast<int>(((width - sum) + 0.5) / 2);
    }
    TablePlaceIndexWindows(w, index, static_cast<unsigned short>(std::max(1, window_width)),
                           static_cast<unsigned short>(std::max(1, height)));
    if (!XtIsManaged(index)) XtManageChild(index);
    t.state.index_shown = 1;
    // A managed child has no window until it is realized, so drawing waits for one.
    if (t.state.displayed && XtWindow(index)) {
        Window win = XtWindow(index);
        XRaiseWindow(t.display, win);
        // Wipes the previous text, which may have been longer than the new one.
        XFillRectangle(t.display, win, t.background_gc, 0, 0, static_cast<unsigned>(std::max(1, window_width)),
                       static_cast<unsigned>(std::max(1, height)));
        XSetFont(t.display, t.text_gc, font->fid);
        XDrawString(t.display, win, t.text_gc, x, height - descent - 2, text, count);
    }
    return True;
}

void TableHideScrollIndex(Widget w, int bar) {
    TablePart &t = table_part(w);
    if (!t.state.index_shown) return;
    if (Widget index = scroll_index_of(t, bar)) XtUnmanageChild(index);
    t.state.index_shown = 0;
}

void TableProcessScrollBarHelp(Widget bar, XEvent *event, String *, Cardinal *) {
    Widget w = bar ? XtParent(bar) : nullptr;
    if (!w || !XtIsSubclass(w, tablewidgetclass)) return;
    const TablePart &t = table_part(w);
    if (!t.state.displayed || !t.columns) return;
    // Any child other than the vertical bar is reported as the horizontal one.
    const int context = bar == t.vertical_bar ? TABLE_HELP_VERTICAL_BAR : TABLE_HELP_HORIZONTAL_BAR;
    TableCallbackStruct cb{TABLE_HELP, event, context, 0, 0, 0, 0, 0};
    XtCallCallbacks(w, XmNhelpCallback, &cb);
}

void TableScrollBarCb(Widget bar, XtPointer, XtPointer call) {
    Widget w = XtParent(bar);
    TablePart &t = table_part(w);
    const auto *cbs = static_cast<XmScrollBarCallbackStruct *>(call);
    const bool vertical = bar == t.vertical_bar;
    const int reason = scroll_reason(vertical, cbs->reason);
    // Set before the callbacks run, so one that calls TableUpdateScrollIndex on the first drag
    // event already gets its text drawn.
    if (cbs->reason == XmCR_DRAG) t.state.slider_drag = 1;
    // Motif reports a value change when the slider is released, which ends the drag; the index
    // window is gone before the activate callbacks run.
    if (cbs->reason == XmCR_VALUE_CHANGED) {
        t.state.slider_drag = 0;
        TableHideScrollIndex(w, vertical ? TABLE_VERTICAL_BAR : TABLE_HORIZONTAL_BAR);
    }
    TableCallbackStruct cb{reason, cbs->event, cbs->value, cbs->pixel, 0, 0, 0, 0};
    TableCallActivate(w, &cb);
}
