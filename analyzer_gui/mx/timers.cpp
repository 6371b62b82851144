// The watch cursor, waiting for dialogs to show, dispatching input during
// long computations, repeating timers and the Return-key test.
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <Xm/Xm.h>

#include <ctime>

#include "lib_message.h"
#include "mx_internal.h"
#include "mx_lib.h"

// Shows and clears the busy cursor, keeps the screen current while the program is not in its main
// loop, and runs repeating timers. The cursor goes on the caller's window, the main window and the
// console, and a hook is told 1 at the start and 0 at the end. A timer lives in one heap record
// shared by the timeout and the widget's destroy callback: MxTimerSet makes it, MxTimerExec arms
// it again at each expiry, and MxTimerRemove takes both registrations back before it frees the
// record.
Widget mx_console_shell;
Widget mx_console_main;
Widget mx_console_text;

namespace {

// A gadget (a menu entry of a gadget menu) has no window of its own: the
// cursor goes on the window it lies in.
void timers_define(Widget w, Cursor cursor) {
    if (w && XtWindowOfObject(w)) XDefineCursor(XtDisplayOfObject(w), XtWindowOfObject(w), cursor);
}

void timers_undefine(Widget w) {
    if (w && XtWindowOfObject(w)) XUndefineCursor(XtDisplayOfObject(w), XtWindowOfObject(w));
}

bool timers_console_showing() {
    return mx_console_main && XtIsRealized(mx_console_main) && XtIsManaged(mx_console_main) &&
           XtWindow(mx_console_main);
}

MxWatchCursorHook timers_watch_hook = nullptr;

// The search starts with w itself, so a shell answers itself; the result is null when no shell
// lies above.
Widget timers_shell_of(Widget w) {
    while (w && !XtIsShell(w)) w = XtParent(w);
    return w;
}

}  // namespace

MxWatchCursorHook MxSetWatchCursorHook(MxWatchCursorHook hook) {
    MxWatchCursorHook old = timers_watch_hook;
    timers_watch_hook = hook;
    return old;
}

void MxStartWatchCursor(Widget w) {
    if (!w) return;
    timers_define(w, watch_cursor);
    timers_define(component[0].main_window, watch_cursor);
    ConsoleStartWatchCursor(watch_cursor);
    if (timers_watch_hook) timers_watch_hook(1);
    // The caller may start computing without returning to the event loop, so the cursor requests
    // are sent to the server now.
    XFlush(XtDisplayOfObject(w));
}

void MxStopWatchCursor(Widget w) {
    if (!w) return;
    timers_undefine(w);
    timers_undefine(component[0].main_window);
    ConsoleStopWatchCursor();
    if (timers_watch_hook) timers_watch_hook(0);
}

Cursor ConsoleStartWatchCursor(Cursor cursor) {
    if (timers_console_showing()) timers_define(mx_console_main, cursor);
    return cursor;
}

void ConsoleStopWatchCursor() {
    if (timers_console_showing()) timers_undefine(mx_console_main);
}

Widget GetSessionShellWidget() { return mx_console_shell; }

// Waits until the dialog around w is on the screen, then has its pending exposures drawn. Events
// are dispatched meanwhile, so callbacks can run before this returns.
int MxForceUpdate(Widget w) {
    if (!w) return 0;
    Widget dialog_shell = timers_shell_of(w);
    // The climb goes from shell to shell up to the outermost one, which for a dialog is normally
    // the program's main shell.
    Widget top = dialog_shell;
    while (top && XtParent(top)) top = timers_shell_of(XtParent(top));
    if (!top) top = dialog_shell;
    if (dialog_shell && top && XtWindow(dialog_shell) && XtWindow(top)) {
        Display *dpy = XtDisplay(w);
        Window dialog_window = XtWindow(dialog_shell);
        Window top_window = XtWindow(top);
        XWindowAttributes attrs;
        while (XGetWindowAttributes(dpy, dialog_window, &attrs) && attrs.map_state != IsViewable) {
            XWindowAttributes top_attrs;
            // A dialog may stay unmapped while its main shell is iconified or withdrawn, and
            // waiting for it could then block for good.
            if (XGetWindowAttributes(dpy, top_window, &top_attrs) && top_attrs.map_state != IsViewable) break;
            XEvent event;
            XtAppNextEvent(XtWidgetToApplicationContext(w), &event);
            XtDispatchEvent(&event);
        }
    }
    XmUpdateDisplay(top ? top : w);
    return 1;
}

void CheckEventsMsgDialogBox(Widget w) {
    if (!w) return;
    Display *dpy = XtDisplay(w);
    XFlush(dpy);
    XmUpdateDisplay(w);
    XEvent event;
    // Only key and button events are taken from the queue; everything else stays for the main
    // loop.
    while (XCheckMaskEvent(dpy, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask, &event))
        XtDispatchEvent(&event);
}

namespace {

// The timer's widget went away: the next expiry ends the timer.
void timers_forget_widget(Widget, XtPointer timer_data, XtPointer) {
    // The record itself stays, because the pending timeout still points to it.
    static_cast<MxTimerData *>(timer_data)->widget = nullptr;
}

}  // namespace

Widget MxTimerSet(Widget w, unsigned long interval, void (*function)()) {
    if (!w || !function) return w;
    XtAppContext context = component[0].main_window ? XtWidgetToApplicationContext(component[0].main_window)
                                                     : XtWidgetToApplicationContext(w);
    auto *data = reinterpret_cast<MxTimerData *>(XtMalloc(sizeof(MxTimerData)));
    *data = MxTimerData{0, context, w, interval, function};
    data->id = XtAppAddTimeOut(context, interval, MxTimerExec, data);
    // Without this callback the record would keep a pointer to a destroyed widget, and the next
    // expiry would read freed memory.
    XtAddCallback(w, XmNdestroyCallback, timers_forget_widget, data);
    return w;
}

namespace {

bool timers_widget_alive(Widget w) {
    return w && XtIsManaged(w);
}

}  // namespace

void MxTimerExec(XtPointer timer_data, XtIntervalId *) {
    auto *data = static_cast<MxTimerData *>(timer_data);
    if (!data) return;
    // An unmanaged widget ends the timer for good; managing it again does not restart it.
    if (timers_widget_alive(data->widget)) {
        // The next expiry is armed before the function runs, so the interval counts from here and
        // not from the function's end.
        data->id = XtAppAddTimeOut(data->context, data->interval, MxTimerExec, data);
        data->function();
        return;
    }
    data->id = 0;  // this expiry is over: nothing to cancel
    MxTimerRemove(&data);
}

MxTimerData **MxTimerRemove(MxTimerData **timer_data) {
    if (!timer_data || !*timer_data) return timer_data;
    // An id of 0 means that no timeout is pending, as when MxTimerExec ends the timer from within
    // its own expiry.
    if ((*timer_data)->id) XtRemoveTimeOut((*timer_data)->id);
    if ((*timer_data)->widget)
        XtRemoveCallback((*timer_data)->widget, XmNdestroyCallback, timers_forget_widget, *timer_data);
    XtFree(reinterpret_cast<char *>(*timer_data));
    *timer_data = nullptr;
    return timer_data;
}

KeySym MxGetKeyEvent(Widget, XKeyEvent *event) {
    if (!event) return NoSymbol;
    // Group 0 and level 0 give the unshifted symbol, so Shift+Return also counts as Return.
    return XkbKeycodeToKeysym(event->display, static_cast<KeyCode>(event->keycode), 0, 0);
}

int MxProcessKeyEvent(Widget w, XEvent *event, void (*action)()) {
    if (!w || !event || event->type != KeyPress) return 0;
    if (MxGetKeyEvent(w, &event->xkey) == XK_Return && action) action();
    return 0;
}

// A stopwatch in two calls: with *start at 0 the first notes the time, the second reports the
// whole seconds since then and sets *start back to 0.
const char *timer(const char *label, time_t *start) {
    if (!start) return label;
    if (*start == 0) {
        *start = std::time(nullptr);
        return label;
    }
    const int seconds = static_cast<int>(std::time(nullptr) - *start);
    LibMessage("TIMER_ELAPSE", label ? label : "", seconds);
    *start = 0;
    return label;
}
