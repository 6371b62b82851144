// The session console "Session Messages": plain messages of the session,
// which the user can save, clear, extend from a file and close.
#include <Xm/Form.h>
#include <Xm/MainW.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "mx_internal.h"
#include "mx_lib.h"

namespace {

constexpr int kConsoleWidth = 430;
constexpr int kConsoleHeight = 250;
constexpr int kConsoleIcon = 50;

// The two requests are globals because the file dialog works with them after the menu callback has
// returned. Save and Read each keep their own file name.
MxFileSelectData console_save_request;
MxFileSelectData console_read_request;

// A null sw_prefix is replaced by a fixed prefix, while an empty one gives plain "session.log".
std::string console_default_name() { return std::string(sw_prefix ? sw_prefix : "vantrel_") + "session.log"; }

char *console_copy(const std::string &text) {
    // The extra byte holds the terminating zero. The block comes from LibValloc, not new or
    // malloc, and passes to whoever receives the pointer.
    char *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string console_file_of(const MxFileSelectData &request) {
    // A null or empty selection falls back to the default name, so Save and Read always have a
    // file name.
    return request.selection && *request.selection ? request.selection : console_default_name();
}

void console_save_handler(Widget dialog, MxFileSelectData *request, XtPointer) {
    // A nonzero status does nothing and leaves the dialog to others. A null request counts as
    // consent, since the file name is read from the global request and not from this parameter.
    if (request && request->status != 0) return;
    MxConsoleSave();
    if (dialog) MxSelectFileClose(dialog);
}

void console_read_handler(Widget dialog, MxFileSelectData *request, XtPointer) {
    if (request && request->status != 0) return;
    MxConsoleRead();
    if (dialog) MxSelectFileClose(dialog);
}

// Save asks nothing: it writes to the name in the save request, which starts out as the default
// name.
void console_save_cb(Widget, XtPointer, XtPointer) { MxConsoleSave(); }
void console_save_as_cb(Widget w, XtPointer, XtPointer) { MxSelectFile(w, &console_save_request); }
void console_read_cb(Widget w, XtPointer, XtPointer) { MxSelectFile(w, &console_read_request); }
void console_clear_cb(Widget, XtPointer, XtPointer) {
    MxClearTextBuffer(mx_console_text);
    // The text must accept typing after a clear, whatever state it was in before.
    XmTextSetEditable(mx_console_text, True);
}
void console_close_cb(Widget, XtPointer, XtPointer) { MxCloseShell(nullptr, mx_console_shell, nullptr); }

// A 50 by 50 icon: a page of lines.
Pixmap console_icon(Widget shell) {
    // Bitmap rows are padded to whole bytes: 50 pixels take 7 bytes, so the icon takes 350.
    const int row = (kConsoleIcon + 7) / 8;
    std::vector<unsigned char> bits(static_cast<std::size_t>(row * kConsoleIcon), 0);
    // In X bitmap data the lowest bit of a byte is the leftmost pixel: x 8 is bit 0 of byte 1, and
    // x 41 is bit 1 of byte 5.
    auto set = [&](int x, int y) { bits[y * row + x / 8] |= static_cast<unsigned char>(1u << (x % 8)); };
    for (int i = 5; i < 45; ++i) {
        set(8, i);
        set(41, i);
    }
    for (int x = 8; x <= 41; ++x) {
        set(x, 5);
        set(x, 44);
    }
    // Six lines, at y 12, 17, 22, 27, 32 and 37, stay clear of the frame drawn above.
    for (int y = 12; y < 40; y += 5)
        for (int x = 13; x < 36; ++x) set(x, y);
    // The server gets its own copy of the bits, so the vector may go when the function returns.
    // The pixmap belongs to the caller.
    return XCreateBitmapFromData(XtDisplay(shell), RootWindowOfScreen(XtScreen(shell)),
                                 reinterpret_cast<const char *>(bits.data()), kConsoleIcon, kConsoleIcon);
}

}  // namespace

Widget MxConsoleText() { return mx_console_text; }

void MxConsoleSave() {
    if (!mx_console_text) return;
    const std::string name = console_file_of(console_save_request);
    // The message is given only after a successful write.
    if (MxWriteFromBuffer(name.c_str(), mx_console_text)) LibMessage("SESSION_WRITTEN", name.c_str());
}

void MxConsoleRead() {
    if (!mx_console_text) return;
    const std::string name = console_file_of(console_read_request);
    XmTextSetEditable(mx_console_text, True);
    MxReadIntoBuffer(name.c_str(), mx_console_text);
}

Widget MxCreateSessionConsole(Widget w) {
    // There is one console: later calls get the same text widget, and their w is ignored.
    if (mx_console_text) return mx_console_text;
    // Without a widget the program's global display is used; with neither there is no console, and
    // the callers must expect null.
    Display *dpy = w ? XtDisplay(w) : display;
    if (!dpy) return nullptr;
    Screen *screen = DefaultScreenOfDisplay(dpy);
    // The window starts near the lower right corner: on a 1280 by 1024 screen at 850, 724, which
    // leaves 50 pixels below it. On a screen too small for that the position falls back to 10.
    int x = WidthOfScreen(screen) - kConsoleWidth;
    int y = HeightOfScreen(screen) - 300;
    if (x < 0) x = 10;
    if (y < 0) y = 10;

    // The window manager's close hides it as Close does (Motif's default for
    // an application shell would end the program).
    mx_console_shell = XtVaAppCreateShell("Session Messages", nullptr, applicationShellWidgetClass, dpy, XmNx, x, XmNy,
                                          y, XmNwidth, kConsoleWidth, XmNheight, kConsoleHeight, XmNallowShellResize,
                                          True, XmNtitle, "Session Messages", XmNdeleteResponse, XmUNMAP, nullptr);
    XtVaSetValues(mx_console_shell, XmNiconPixmap, console_icon(mx_console_shell), nullptr);
    mx_console_main = XtVaCreateWidget("session log", xmMainWindowWidgetClass, mx_console_shell, XmNx, x, XmNy, y,
                                       XmNwidth, kConsoleWidth, XmNheight, kConsoleHeight, nullptr);
    Arg bar_args[2];
    XtSetArg(bar_args[0], XmNorientation, XmHORIZONTAL);
    XtSetArg(bar_args[1], XmNspacing, 15);
    Widget bar = XmCreateMenuBar(mx_console_main, const_cast<char *>("MainMenuBar"), bar_args, 2);
    Widget form = XtVaCreateWidget("MainForm", xmFormWidgetClass, mx_console_main, XmNmarginWidth, 0, nullptr);
    Arg args[8];
    Cardinal n = 0;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT); ++n;
    XtSetArg(args[n], XmNeditable, True); ++n;
    XtSetArg(args[n], XmNmarginWidth, 1); ++n;
    XtSetArg(args[n], XmNhighlightThickness, 0); ++n;
    XtSetArg(args[n], XmNscrollBarDisplayPolicy, XmAS_NEEDED); ++n;
    mx_console_text = XmCreateScrolledText(form, const_cast<char *>("session_log"), args, n);
    // XmCreateScrolledText returns the text but puts it inside a scrolled window, and that parent
    // is the form's child, so the attachments must be set on it.
    XtVaSetValues(XtParent(mx_console_text), XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);

    // The arrays are static, so they outlast this call. The bar entries refer to the two submenus
    // by address and length; a new item needs a larger array and a larger count in its bar entry.
    static MxMenuItem file_items[5];
    static MxMenuItem help_items[6];
    static MxMenuItem bar_items[2];
    MxSetMenu(&file_items[0], "Save", console_save_cb, nullptr, 'S', nullptr, 0, nullptr);
    MxSetMenu(&file_items[1], "Save As", console_save_as_cb, nullptr, 'A', nullptr, 0, nullptr);
    MxSetMenu(&file_items[2], "Clear", console_clear_cb, nullptr, 'l', nullptr, 0, nullptr);
    MxSetMenu(&file_items[3], "Read", console_read_cb, nullptr, 'R', nullptr, 0, nullptr);
    MxSetMenu(&file_items[4], "Close", console_close_cb, nullptr, 'C', nullptr, 0, nullptr);
    MxSetMenu(&help_items[0], "On Context", MxHelpContextCb, const_cast<char *>("Context"), 'C', nullptr, 0, nullptr);
    MxSetMenu(&help_items[1], "On Window", MxHelpWindowCb, const_cast<char *>("Window"), 'W', nullptr, 0, nullptr);
    MxSetMenu(&help_items[2], "On Help", MxHelpHelpCb, const_cast<char *>("Help"), 'H', nullptr, 0, nullptr);
    MxSetMenu(&help_items[3], "On Version", MxHelpVersionCb, const_cast<char *>("Version"), 'V', nullptr, 0, nullptr);
    MxSetMenu(&help_items[4], "On Overview", MxHelpOverviewCb, const_cast<char *>("Overview"), 'O', nullptr, 0,
              nullptr);
    MxSetMenu(&help_items[5], "Glossary", MxHelpGlossaryCb, const_cast<char *>("Glossary"), 'O', nullptr, 0, nullptr);
    MxSetMenu(&bar_items[0], "File", nullptr, nullptr, 'F', file_items, 5, nullptr);
    MxSetMenu(&bar_items[1], "Help", nullptr, nullptr, 'H', help_items, 6, nullptr);
    Widget help_cascade = MxCreateMenu(nullptr, bar, bar_items, 2);
    // Motif places the menu help widget at the far end of the bar, apart from the other entries.
    XtVaSetValues(bar, XmNmenuHelpWidget, help_cascade, nullptr);
    // The three nulls are the command window and the two scroll bars; the form is the work area,
    // and the text inside it does its own scrolling.
    XmMainWindowSetAreas(mx_console_main, bar, nullptr, nullptr, nullptr, form);

    // Each request owns its own strings.
    MxFileSelectDataInit(&console_save_request);
    MxFileSelectDataInit(&console_read_request);
    console_save_request.selection = console_copy(console_default_name());
    console_save_request.pattern = console_copy("*.log");
    console_save_request.function = console_save_handler;
    console_read_request.selection = console_copy(console_default_name());
    console_read_request.pattern = console_copy("*.log");
    console_read_request.function = console_read_handler;

    // The main window is left unmanaged and the shell unrealized, so the console can collect
    // messages before MxActivateConsole shows it.
    XtManageChild(mx_console_text);
    XtManageChild(bar);
    XtManageChild(form);
    return mx_console_text;
}

Widget MxActivateConsole(Widget w) {
    if (!MxCreateSessionConsole(w)) return nullptr;
    // The main window is managed before the shell is realized, so that the shell has its content
    // when its window is created. The realize step is skipped once the window exists, and the map
    // brings back a console that was closed.
    MxManageChild(mx_console_main);
    if (!XtWindow(mx_console_shell)) XtRealizeWidget(mx_console_shell);
    XtMapWidget(mx_console_shell);
    MxRaiseWin(mx_console_main);
    return mx_console_text;
}

const char *MxConsoleMessage(const char *text, int severity, const char *key) {
    // The text is returned on all paths, so a call can stand where the text itself is wanted.
    // Without a console the message is not shown here.
    if (!mx_console_text || !text) return text;
    if (severity != LIB_SEV_PLAIN) {
        // A message of another severity goes to an error dialog and is not added to the log.
        MxPopMsgDialog(nullptr, text, XmDIALOG_ERROR, key);
        return text;
    }
    XmTextSetEditable(mx_console_text, True);
    // The line and its end in one insertion: Motif's text widget reads past
    // its line table when a line's end is inserted apart from the line once
    // the text holds more lines than the table had room for.
    std::string line(text);
    line += '\n';
    // Inserting at the last position appends the line wherever the user has left the cursor.
    XmTextInsert(mx_console_text, XmTextGetLastPosition(mx_console_text), line.data());
    Widget scroll = nullptr;
    XtVaGetValues(XtParent(mx_console_text), XmNverticalScrollBar, &scroll, nullptr);
    if (scroll) {
        // A scroll bar's highest value is its maximum less the slider size: with 120 and 20 it is
        // 100, which shows the newest line.
        int maximum = 0, slider = 0;
        XtVaGetValues(scroll, XmNmaximum, &maximum, XmNsliderSize, &slider, nullptr);
        // The zeros leave the increments as they are, and True runs the value-changed callbacks,
        // without which the slider would move but not the text.
        XmScrollBarSetValues(scroll, maximum - slider, slider, 0, 0, True);
    }
    // The flush sends the drawing requests at once, so the line can appear while the program is
    // busy and not back in its event loop.
    XFlush(XtDisplay(mx_console_text));
    return text;
}
