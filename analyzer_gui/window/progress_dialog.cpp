// The work-in-progress dialog: a horizontal bar of the share of the period
// read, the file being read, and a Stop button. Its updates pump the input
// events, which keeps the windows alive during a long read and lets the
// user stop it.
#include <Xm/Protocols.h>

#include <memory>
#include <string>

#include "di_window.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "xrt_graph.h"
#include "xrt_tools.h"

namespace {

// One record serves the whole program, since a new dialog closes the one before it.
// DiCreateWIPDialog fills in the state, the shell and the stop button; graph and data stay null
// until the first DiUpdateWIPDialog, and wip_close sets the pointers back to null. The state
// belongs to the caller and must outlive the dialog.
struct WipDialog {
    DiWipState *state = nullptr;   // the work the dialog shows; null once closed
    Widget shell = nullptr;
    Widget graph = nullptr;
    Widget stop = nullptr;
    std::unique_ptr<XrtData, void (*)(XrtData *)> data{nullptr, [](XrtData *d) { XrtDestroyData(d, true); }};
    std::string header[3];
    // Pointers into the header strings, closed by a null. Assigning to a header string can move
    // its text, so wip_set_header has to run after each change.
    char *header_lines[4] = {};
    Time opened = CurrentTime;     // presses from before the dialog do not cancel
    bool closing = false;
};

WipDialog wip_dialog;

const XrtDataStyle wip_bar_style{"green", 2, 2, 1, 4, "tan", 7};
const XrtDataStyle *wip_bar_styles[] = {&wip_bar_style, nullptr};

void wip_set_header() {
    for (int i = 0; i < 3; ++i) wip_dialog.header_lines[i] = wip_dialog.header[i].data();
    wip_dialog.header_lines[3] = nullptr;
    XtVaSetValues(wip_dialog.graph, xrtHeaderStrings, wip_dialog.header_lines, nullptr);
}

// Answers 0 until the first update has made the data and again after closing, so the cancel
// message must read it before the dialog goes.
double wip_value() {
    if (!wip_dialog.data) return 0.0;
    const float *v = wip_dialog.data->Set(0);
    return v ? v[0] : 0.0;
}

// A state that is not the one shown is ignored. The event pump below can dispatch something that
// leads back here, and `closing` turns that inner call away, so the shell is destroyed once.
void wip_close(DiWipState *state) {
    if (wip_dialog.state != state || wip_dialog.closing) return;
    wip_dialog.closing = true;
    if (wip_dialog.shell) {
        diWipProcessEvents(state, wip_dialog.shell);
        XtPopdown(wip_dialog.shell);
        XtDestroyWidget(wip_dialog.shell);
    }
    wip_dialog.shell = wip_dialog.graph = wip_dialog.stop = nullptr;
    wip_dialog.data.reset();
    wip_dialog.state = nullptr;
    wip_dialog.closing = false;
}

bool wip_is_press(const XEvent &event) { return event.type == KeyPress || event.type == ButtonPress; }

// Meant for key and button events, the kinds the pump's mask lets through; another event type has
// no time at this place.
Time wip_event_time(const XEvent &event) {
    return event.type == KeyPress || event.type == KeyRelease ? event.xkey.time : event.xbutton.time;
}

}  // namespace

Widget DiWipShell() { return wip_dialog.shell; }

Widget diWipCreateGraph(Widget parent) {
    // The value axis is fixed at 0 to 100, so the bar's length reads directly as a percentage. The
    // limits go through XrtFloatToArgVal because a plain float in a variable argument list is
    // promoted to double, which Xt would misread.
    Widget g = XtVaCreateManagedWidget("graph", xtXrtGraphWidgetClass, parent, xrtType, XRT_TYPE_BAR,
                                       xrtInvertOrientation, 1, xrtDataStyles, wip_bar_styles,
                                       xrtDataStylesUseDefault, 0, xrtXAxisShow, 0, xrtYAxisMin,
                                       XrtFloatToArgVal(0.0f), xrtYAxisMinUseDefault, 0, xrtYAxisMax,
                                       XrtFloatToArgVal(100.0f), xrtYAxisMaxUseDefault, 0, XmNheight, 175,
                                       XmNwidth, 500, nullptr);
    return g;
}

void DiCreateWIPDialog(DiWipState *state) {
    if (!state) return;
    if (wip_dialog.state) {
        // Marked finished before closing, so a press still in the queue is not reported as a
        // cancel while wip_close pumps events.
        wip_dialog.state->finished = 1;
        wip_close(wip_dialog.state);
    }
    Widget main = component[0].main_window;
    if (!main) return;
    wip_dialog.state = state;
    // The callback gets the address of the shared record, not the state, and so finds whichever
    // work is on show when it is pressed. The empty entry ends the list.
    static const XrtButton buttons[] = {{"stop", "Stop", diWipCancelCb, &wip_dialog}, {}};
    wip_dialog.shell = XrtCreateShell(main, "DiWIPDialog", "Work In Progress", diWipCreateGraph, nullptr, buttons, 0);
    if (!wip_dialog.shell) {
        wip_dialog.state = nullptr;
        return;
    }
    wip_dialog.stop = XtNameToWidget(wip_dialog.shell, "*stop_button");
    // The window manager's close stops the work, as Stop does.
    Atom wm_delete = XmInternAtom(XtDisplay(wip_dialog.shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    // Removal matches both the callback and its client data, so the null must stay the same as
    // when it was added.
    XmRemoveWMProtocolCallback(wip_dialog.shell, wm_delete, XrtCloseDialogCB, nullptr);
    XmAddWMProtocolCallback(wip_dialog.shell, wm_delete, diWipCancelCb, &wip_dialog);
    state->finished = 0;
    state->chart = nullptr;
    XtRealizeWidget(wip_dialog.shell);
    XmProcessTraversal(wip_dialog.stop, XmTRAVERSE_HOME);
    XtPopup(wip_dialog.shell, XtGrabNone);
    MxPlaceWidgetCenter(MxFindTopLevelWidget(main), wip_dialog.shell);
    // The time of the last event Xt handled. With 5000 here, a queued press stamped 5000 is passed
    // over and one stamped 5001 cancels.
    wip_dialog.opened = XtLastTimestampProcessed(XtDisplay(wip_dialog.shell));
    // wip_close leaves the cursor alone; the run functions in runs.cpp restore it when they end.
    MxStartWatchCursor(main);
}

void DiUpdateWIPDialog(DiWipState *state) {
    if (!state) return;
    if (state->finished) {
        wip_close(state);
        return;
    }
    if (wip_dialog.state != state || !wip_dialog.shell) return;
    // The first update after creation finds the graph, gives it a zero bar and sets all three
    // header lines. Percentages appear from the second update on.
    if (!wip_dialog.graph) {
        wip_dialog.graph = XtNameToWidget(wip_dialog.shell, "*graph");
        if (!wip_dialog.graph) return;
        wip_dialog.data.reset(XrtMakeData(1, 1, 1, true));
        wip_dialog.data->Set(0)[0] = 0.0f;
        wip_dialog.header[0] = "Reading data from: ";
        wip_dialog.header[1] = state->label;
        wip_dialog.header[2] = "Percent time period complete:";
        XtVaSetValues(wip_dialog.graph, xrtData, wip_dialog.data.get(), nullptr);
        wip_set_header();
        XtVaSetValues(wip_dialog.graph, xrtHeaderBorderWidth, 3, xrtHeaderBorder, 5, nullptr);
        // Only tells the reading code that the dialog was updated.
        state->chart = &wip_dialog;
    } else {
        // At or past the end the bar keeps its last value.
        if (state->current < state->end) {
            wip_dialog.data->Set(0)[0] = static_cast<float>(DiWipPercent(state));
            XtVaSetValues(wip_dialog.graph, xrtData, wip_dialog.data.get(), nullptr);
        }
        // The header is set and the window raised when the file changes, not on each update; an
        // empty label keeps the last name.
        if (state->label[0] && wip_dialog.header[1] != state->label) {
            wip_dialog.header[1] = state->label;
            wip_set_header();
            if (XtWindow(wip_dialog.shell)) XRaiseWindow(XtDisplay(wip_dialog.shell), XtWindow(wip_dialog.shell));
        }
    }
    // Kept last: a cancel in here closes the dialog, after which its widgets are null.
    diWipProcessEvents(state, wip_dialog.shell);
}

void diWipProcessEvents(DiWipState *state, Widget shell) {
    if (!shell) return;
    Display *dpy = XtDisplay(shell);
    XFlush(dpy);
    XmUpdateDisplay(shell);
    XEvent event;
    // The check covers all windows of this display connection, so a press in the main window stops
    // the work too. Other event types stay queued for the main loop.
    while (XCheckMaskEvent(dpy, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask, &event)) {
        // A press made while the dialog is up stops the work; a release
        // (of the key that started it, say) does not.
        if (wip_is_press(event) && state && !state->finished && wip_dialog.state == state &&
            (wip_dialog.opened == CurrentTime || wip_event_time(event) > wip_dialog.opened))
            diWipCancelCb(nullptr, &wip_dialog, nullptr);
        // The event is dispatched even after it cancelled. If it also activates Stop,
        // diWipCancelCb finds no unfinished state and returns.
        XtDispatchEvent(&event);
    }
}

void diWipCancelMessage(DiWipState *state) {
    if (!state) {
        LibMessage("CANCELLED", "Work In Progress");
        return;
    }
    // The fraction is cut, not rounded: 42.9 is reported as 42. The percent sign goes in as an
    // argument, so snprintf does not take it for a format.
    const int percent = static_cast<int>(wip_value());
    char text[1200];
    if (state->label[0])
        std::snprintf(text, sizeof text, "(%d%s of %s'%s'", percent, "%) Processing", "^", state->label);
    else
        std::snprintf(text, sizeof text, "(%d%s", percent, "%) Processing");
    LibMessage("CANCELLED", text);
}

void diWipCancelCb(Widget, XtPointer dialog, XtPointer) {
    auto *d = static_cast<WipDialog *>(dialog);
    DiWipState *state = d ? d->state : nullptr;
    // Each cancel is reported once; a dialog already closed has nothing to stop.
    if (!state || state->finished) return;
    // Set first, since it silences further presses and makes the DiUpdateWIPDialog call below
    // close the dialog. The message comes between the two because closing frees the value it
    // reports.
    state->finished = 1;
    diWipCancelMessage(state);
    DiUpdateWIPDialog(state);
}

void DiRegisterWip() { DiSetWipHooks(DiCreateWIPDialog, DiUpdateWIPDialog); }
