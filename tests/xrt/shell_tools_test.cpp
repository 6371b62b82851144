// The kit's dialog shell on a private X server: menus and buttons built from
// entry tables, the message line, and the window manager's close through
// XrtCloseDialogCB or the handler that replaced it.
#include <gtest/gtest.h>

#include <Xm/CascadeB.h>
#include <Xm/Label.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include <cstdint>
#include <string>
#include <vector>

#include "xrt_tools.h"
#include "xrt_window.h"

namespace {

using xrttest::XrtWindow;

// Filled by the two menu callbacks below and read back by the tests. It is global because Xt
// callbacks are plain functions with no fixture to reach. Records pile up until a test assigns an
// empty value, so reset it just before the action being checked.
struct MenuSeen {
    std::vector<std::intptr_t> codes;
    std::vector<void *> descriptors;
} menu_seen;

// The client pointer is itself the number and must not be dereferenced: Print's entry holds 3, so
// 3 is what gets recorded.
void menu_code_cb(void *, void *client, void *) { menu_seen.codes.push_back(reinterpret_cast<std::intptr_t>(client)); }
void menu_graph_cb(void *, void *client, void *) { menu_seen.descriptors.push_back(client); }

// A sum of the client data of the buttons pressed. View adds 1 and Close adds 10, so one press of
// each gives 11, while two presses of View would give 2.
int buttons_pressed = 0;
void button_cb(Widget, XtPointer client, XtPointer) { buttons_pressed += static_cast<int>(reinterpret_cast<std::intptr_t>(client)); }

// Builds the work area; XrtCreateShell gets this function as an argument and the label is returned
// unmanaged. With XmNrecomputeSize False the label keeps its 300 by 120 size instead of shrinking
// to its text.
Widget work_label(Widget parent) {
    Widget l = XmCreateLabel(parent, const_cast<char *>("workLabel"), nullptr, 0);
    XtVaSetValues(l, XmNwidth, 300, XmNheight, 120, XmNrecomputeSize, False, nullptr);
    return l;
}

class XrtShellTools : public XrtWindow {
  protected:
    // Their contents are not read here. The graph entries carry their addresses, and the test
    // compares those with the user data and callback data.
    GraphDescriptor cpu, mem;
    // Both entries carry a descriptor and a 3 in the next to last field, where Log, also a toggle,
    // has neither. The test expects a radio menu for these and a plain toggle for Log. The empty
    // entry ends the table.
    GraphMenu graphs[3] = {{"CPU", "CPU Utilization", DiItemKind::Toggle, menu_graph_cb, &cpu, 0, 3, nullptr},
                           {"MEM", "Memory", DiItemKind::Toggle, menu_graph_cb, &mem, 0, 3, nullptr},
                           {}};
    // The numbers 3, 9 and 4 are the codes that menu_code_cb should receive as client data.
    GraphMenu file[4] = {{"Print", "Print...", DiItemKind::Push, menu_code_cb, nullptr, 3, 0, nullptr},
                         {"Log", "Log Messages", DiItemKind::Toggle, menu_code_cb, nullptr, 9, 0, nullptr},
                         {"Close", "Close", DiItemKind::Push, menu_code_cb, nullptr, 4, 0, nullptr},
                         {}};
    GraphMenu help[2] = {{"OnWindow", "On Window", DiItemKind::Push, nullptr, nullptr, 0, 0, nullptr}, {}};
    // Each entry points to the table of its pulldown. Though they are marked Push, the test
    // expects them to come out as cascade buttons.
    GraphMenu bar[4] = {{"File", "File", DiItemKind::Push, nullptr, nullptr, 0, 0, file},
                        {"Graph", "Main Graph", DiItemKind::Push, nullptr, nullptr, 0, 0, graphs},
                        {"Help", "Help", DiItemKind::Push, nullptr, nullptr, 0, 0, help},
                        {}};
    // The table is passed without a length, so the entry of nulls marks its end.
    XrtButton buttons[3] = {{"View", "View", button_cb, reinterpret_cast<XtPointer>(1)},
                            {"Close", "Close", button_cb, reinterpret_cast<XtPointer>(10)},
                            {nullptr, nullptr, nullptr, nullptr}};

    // Waits for the window to be viewable, because XtPopup merely asks the server to map it. The
    // dialog is returned so that a creation call can be wrapped in Popup.
    Widget Popup(Widget dialog) {
        XtPopup(dialog, XtGrabNone);
        EXPECT_TRUE(Pump([&] { return Viewable(dialog); }));
        return dialog;
    }

    // Sends the WM_DELETE_WINDOW message that a window manager would send. The dialog must be
    // realized already, since its window is both the target and a field of the event.
    void SendDelete(Widget dialog) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = XtWindow(dialog);
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, which is this process.
        XSendEvent(dpy, XtWindow(dialog), False, NoEventMask, &ev);
        XFlush(dpy);
    }
};

// Calls a button's activate callbacks as a press would.
void activate(Widget button) {
    // The event is null, so this suits callbacks that do not read it. XtCallCallbacks also skips
    // the pointer handling and the sensitivity check of a real press.
    XmPushButtonCallbackStruct cb{XmCR_ACTIVATE, nullptr, 1};
    XtCallCallbacks(button, XmNactivateCallback, &cb);
}

bool is_set(Widget toggle) { return XmToggleButtonGetState(toggle); }

TEST_F(XrtShellTools, ShellFromMenuEntriesShowsMenusButtonsAndMessageLine) {
    XtRealizeWidget(shell);
    // The last argument asks for the message line; the bare dialog further down passes 0 and must
    // have none.
    Widget dialog = XrtCreateShell(shell, "DemoDialog", "Demo Window", work_label, bar, buttons, 1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(std::string(XtName(dialog)), "DemoDialog_shell");
    EXPECT_EQ(XtNameToWidget(shell, "*DemoDialog_shell"), dialog);
    Popup(dialog);

    // The menu bar: cascades with their pulldowns, Help on the right.
    Widget menubar = XtNameToWidget(dialog, "*menuBar");
    ASSERT_NE(menubar, nullptr);
    // Widget names are the entry's name plus "_button", and the leading asterisk finds them at any
    // depth.
    for (const char *name : {"*File_button", "*Graph_button", "*Help_button"}) {
        Widget c = XtNameToWidget(dialog, name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(XmIsCascadeButton(c)) << name;
    }
    Widget help_widget = nullptr;
    XtVaGetValues(menubar, XmNmenuHelpWidget, &help_widget, nullptr);
    EXPECT_EQ(help_widget, XtNameToWidget(dialog, "*Help_button"));

    // Graph items: one-of-many toggles in a radio menu, the first set, the
    // descriptor as user data and callback data.
    Widget cpu_item = XtNameToWidget(dialog, "*Graph_pulldown.CPU_button");
    Widget mem_item = XtNameToWidget(dialog, "*Graph_pulldown.MEM_button");
    ASSERT_NE(cpu_item, nullptr);
    ASSERT_NE(mem_item, nullptr);
    EXPECT_TRUE(XmIsToggleButton(cpu_item));
    EXPECT_TRUE(is_set(cpu_item));
    EXPECT_FALSE(is_set(mem_item));
    unsigned char indicator = 0;
    XtVaGetValues(mem_item, XmNindicatorType, &indicator, nullptr);
    EXPECT_EQ(indicator, XmONE_OF_MANY);
    XtPointer user = nullptr;
    XtVaGetValues(mem_item, XmNuserData, &user, nullptr);
    EXPECT_EQ(user, &mem);
    Boolean radio = False;
    XtVaGetValues(XtParent(mem_item), XmNradioBehavior, &radio, nullptr);
    EXPECT_TRUE(radio);
    // Drops whatever was recorded while the dialog was built, so the checks below see the calls
    // made from here on.
    menu_seen = {};
    // The last True makes Motif run the value-changed callbacks, as a user's click would.
    XmToggleButtonSetState(mem_item, True, True);
    EXPECT_FALSE(is_set(cpu_item));   // radio behaviour
    ASSERT_FALSE(menu_seen.descriptors.empty());
    // Looks at the last record and not at the count, so it does not matter if switching CPU off is
    // reported too.
    EXPECT_EQ(menu_seen.descriptors.back(), &mem);

    // Code items: push buttons and a plain toggle, the code as client data.
    Widget print = XtNameToWidget(dialog, "*File_pulldown.Print_button");
    Widget log = XtNameToWidget(dialog, "*File_pulldown.Log_button");
    ASSERT_NE(print, nullptr);
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(XmIsPushButton(print));
    XtVaGetValues(log, XmNindicatorType, &indicator, nullptr);
    EXPECT_EQ(indicator, XmN_OF_MANY);
    EXPECT_FALSE(is_set(log));
    activate(print);
    XmToggleButtonSetState(log, True, True);
    EXPECT_EQ(menu_seen.codes, (std::vector<std::intptr_t>{3, 9}));

    // Action buttons and the message line, shown.
    Widget view = XtNameToWidget(dialog, "*View_button");
    Widget close = XtNameToWidget(dialog, "*Close_button");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(close, nullptr);
    XWindowAttributes a;
    // Asks the server and not the toolkit: IsViewable means the button and all its ancestors are
    // mapped.
    ASSERT_TRUE(XGetWindowAttributes(dpy, XtWindow(view), &a));
    EXPECT_EQ(a.map_state, IsViewable);
    buttons_pressed = 0;
    activate(view);
    activate(close);
    EXPECT_EQ(buttons_pressed, 11);
    Widget message = XtNameToWidget(dialog, "*mainWindow.message_label");
    ASSERT_NE(message, nullptr);
    XmString text = XmStringCreateLtoR(const_cast<char *>("Select a graph\nfrom the menu."),
                                       const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(message, XmNlabelString, text, nullptr);
    XmStringFree(text);
    // A widget deep in the dialog leads to its shell, a shell leads to itself, and null gives
    // null.
    EXPECT_EQ(XrtGetShell(XtNameToWidget(dialog, "*workLabel")), dialog);
    EXPECT_EQ(XrtGetShell(dialog), dialog);
    EXPECT_EQ(XrtGetShell(nullptr), nullptr);
    // The condition is never true, so this runs for its full limit and lets the new message text
    // be drawn before the screenshot.
    Pump([] { return false; }, 100);
    vtest::SharedDisplay().Screenshot("xrt_shell_menus", XtWindow(dialog));

    // Without a menu, buttons or message line none is made.
    Widget bare = XrtCreateShell(shell, "BareDialog", "Bare", work_label, nullptr, nullptr, 0);
    EXPECT_EQ(XtNameToWidget(bare, "*menuBar"), nullptr);
    EXPECT_EQ(XtNameToWidget(bare, "*actionArea"), nullptr);
    EXPECT_EQ(XtNameToWidget(bare, "*message_label"), nullptr);
    XtDestroyWidget(bare);
    XtDestroyWidget(dialog);
}

TEST_F(XrtShellTools, WindowManagerCloseGoesThroughXrtCloseDialogCBUnlessReplaced) {
    XtRealizeWidget(shell);
    bool destroyed = false;
    // Captures nothing, so it converts to a plain Xt callback. The flag travels as client data and
    // must outlive the dialog.
    auto note_destroy = [](Widget, XtPointer flag, XtPointer) { *static_cast<bool *>(flag) = true; };

    Widget dialog = Popup(XrtCreateShell(shell, "CloseDialog", "Close", work_label, bar, buttons, 0));
    XtAddCallback(dialog, XmNdestroyCallback, note_destroy, &destroyed);
    SendDelete(dialog);
    // Xt puts off the real destruction until event dispatch has finished, so the flag has to be
    // waited for.
    EXPECT_TRUE(Pump([&] { return destroyed; }));

    // The caller's handler in place of the kit's: the shell stays.
    destroyed = false;
    int replaced = 0;
    dialog = Popup(XrtCreateShell(shell, "CloseDialog", "Close", work_label, nullptr, nullptr, 0));
    XtAddCallback(dialog, XmNdestroyCallback, note_destroy, &destroyed);
    Atom del = XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False);
    // Motif matches both the function and its client data when removing, so the null here is part
    // of the match.
    XmRemoveWMProtocolCallback(dialog, del, XrtCloseDialogCB, nullptr);
    XmAddWMProtocolCallback(
        dialog, del, [](Widget, XtPointer n, XtPointer) { ++*static_cast<int *>(n); }, &replaced);
    SendDelete(dialog);
    // First waits until the message has been handled, then pumps a little longer, so a late
    // destroy would still be caught by the check that follows.
    EXPECT_TRUE(Pump([&] { return replaced > 0; }));
    Pump([] { return false; }, 100);
    EXPECT_FALSE(destroyed);
    XtDestroyWidget(dialog);
    EXPECT_TRUE(Pump([&] { return destroyed; }));
}

TEST_F(XrtShellTools, MessageDialogShowsTheTextAndOkDestroysIt) {
    XtRealizeWidget(shell);
    Widget dialog = MtDisplayMessageDialog(shell, "Selection Time Period WARNING",
                                           "Error Setting Time Period from Filename\n     filename format: yyyymmmdd\n");
    ASSERT_NE(dialog, nullptr);
    bool destroyed = false;
    // The returned widget is the message box; the callback goes on its parent, the dialog shell,
    // to see the whole dialog go.
    XtAddCallback(
        XtParent(dialog), XmNdestroyCallback, [](Widget, XtPointer f, XtPointer) { *static_cast<bool *>(f) = true; },
        &destroyed);
    ASSERT_TRUE(Pump([&] { return Viewable(dialog); }));
    XmString s = nullptr;
    XtVaGetValues(dialog, XmNmessageString, &s, nullptr);
    // Its text and its line ends.
    char *text = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    ASSERT_NE(text, nullptr);
    // With no parse table the line separators are not written as newlines, so the text runs
    // together here and the lines are counted separately below.
    EXPECT_EQ(std::string(text), "Error Setting Time Period from Filename     filename format: yyyymmmdd");
    XtFree(text);
    // Two newlines make three lines, the last one empty.
    EXPECT_EQ(XmStringLineCount(s), 3);
    XmStringFree(s);
    EXPECT_FALSE(XtIsManaged(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON)));
    vtest::SharedDisplay().Screenshot("xrt_message_dialog", XtWindow(XtParent(dialog)));
    Widget ok = XmMessageBoxGetChild(dialog, XmDIALOG_OK_BUTTON);
    // The click needs the button on the screen, so its window must be viewable first.
    ASSERT_TRUE(Pump([&] { return Viewable(ok); }));
    Click(ok);
    EXPECT_TRUE(Pump([&] { return destroyed; }));
    EXPECT_EQ(MtDisplayMessageDialog(nullptr, "t", "x"), nullptr);
}

}  // namespace
