// The kit's dialog shell, menus and message dialog, on Motif.
#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/MessageB.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>
#include <X11/Shell.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "xrt_tools.h"
#include "xrt_xm.h"

namespace {

// What a menu item's Xt callback hands on to the entry's callback.
struct ShellMenuHook {
    DiMenuCallback callback;
    // The entry's descriptor or its client code, as shell_build_item chose.
    void *client;
};

// Xt's client data is the hook, not the entry's own value. The entry's callback gets the stored
// client in its place, with the widget and call data unchanged.
void shell_menu_trampoline(Widget w, XtPointer client, XtPointer call) {
    auto *hook = static_cast<ShellMenuHook *>(client);
    hook->callback(w, hook->client, call);
}

// Builds one entry as a cascade with its submenu, a toggle or a push button. `first_radio` is
// shared by the entries of one MtBuildMenu call, so that only the first radio toggle starts set.
Widget shell_build_item(Widget parent, GraphMenu &entry, bool &first_radio) {
    std::string name = entry.code + "_button";
    XrtXmString label(entry.label);
    if (entry.submenu) {
        // The pulldown comes before its cascade because XmNsubMenuId needs it. It stays unmanaged:
        // Motif manages it when the menu is posted.
        Widget pulldown = XmCreatePulldownMenu(parent, const_cast<char *>((entry.code + "_pulldown").c_str()), nullptr, 0);
        // The nested call has its own `first_radio`, so a submenu's radio group starts afresh.
        MtBuildMenu(pulldown, entry.submenu);
        Arg args[] = {{XmNsubMenuId, reinterpret_cast<XtArgVal>(pulldown)}, {XmNlabelString, label.arg()}};
        Widget cascade = XmCreateCascadeButton(parent, const_cast<char *>(name.c_str()), args, XtNumber(args));
        XtManageChild(cascade);
        if ((entry.code == "Help" || entry.code == "HELP") && XmIsRowColumn(parent)) {
            unsigned char type = 0;
            // Pulldowns are RowColumns as well, so the type is asked for: only a menu bar sets its
            // help entry apart.
            XtVaGetValues(parent, XmNrowColumnType, &type, nullptr);
            if (type == XmMENU_BAR) XtVaSetValues(parent, XmNmenuHelpWidget, cascade, nullptr);
        }
        // An entry with a submenu ends here; its callback and descriptor are not used.
        return cascade;
    }
    bool toggle = entry.widget_class == DiItemKind::Toggle;
    Widget item;
    if (toggle) {
        // Kind 3 is a radio toggle; every other kind is an independent check box.
        bool radio = entry.toggle_kind == 3;
        Arg args[] = {{XmNlabelString, label.arg()},
                      {XmNindicatorType, radio ? XmONE_OF_MANY : XmN_OF_MANY},
                      {XmNset, radio && first_radio ? XmSET : XmUNSET},
                      {XmNvisibleWhenOff, True}};
        item = XmCreateToggleButton(parent, const_cast<char *>(name.c_str()), args, XtNumber(args));
        if (radio) {
            first_radio = false;
            // Radio behaviour belongs to the menu, not to the toggle, so it covers all toggles in
            // this parent. XmNradioAlwaysOne keeps a choice from being switched off, which is why
            // the first one starts set.
            XtVaSetValues(parent, XmNradioBehavior, True, XmNradioAlwaysOne, True, nullptr);
        }
    } else {
        Arg args[] = {{XmNlabelString, label.arg()}};
        item = XmCreatePushButton(parent, const_cast<char *>(name.c_str()), args, XtNumber(args));
    }
    // Set even without a callback, so the descriptor can be read back from the widget.
    XtVaSetValues(item, XmNuserData, entry.descriptor, nullptr);
    if (entry.callback) {
        // A descriptor wins over the client code. Without one the code travels as a pointer value,
        // 5 as the pointer 5, so the callback must cast it back and not follow it.
        void *client = entry.descriptor ? static_cast<void *>(entry.descriptor)
                                        : reinterpret_cast<void *>(static_cast<std::intptr_t>(entry.client_code));
        // Xt keeps only the raw pointer, so the hook must live as long as the item can call it.
        // get() is taken before the move hands ownership to XrtFreeWithWidget.
        auto hook = std::make_unique<ShellMenuHook>(ShellMenuHook{entry.callback, client});
        XtAddCallback(item, toggle ? XmNvalueChangedCallback : XmNactivateCallback, shell_menu_trampoline, hook.get());
        XrtFreeWithWidget(item, std::move(hook));
    }
    XtManageChild(item);
    return item;
}

void shell_delete_protocol(Widget shell, XtCallbackProc proc, bool add) {
    Atom del = XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    if (add) XmAddWMProtocolCallback(shell, del, proc, nullptr);
    else XmRemoveWMProtocolCallback(shell, del, proc, nullptr);
}

}  // namespace

// The array must end with an entry whose code is empty, as nothing else stops the loop. A null
// menu adds nothing and answers the parent.
Widget MtBuildMenu(Widget parent, GraphMenu *menu) {
    if (!parent || !menu) return parent;
    bool first_radio = true;
    for (GraphMenu *e = menu; !e->code.empty(); ++e) shell_build_item(parent, *e, first_radio);
    return parent;
}

// The search starts with `w` itself, so a shell answers itself; null comes back for null.
Widget XrtGetShell(Widget w) {
    while (w && !XtIsShell(w)) w = XtParent(w);
    return w;
}

void XrtPlaceOver(Widget shell, Widget over) {
    // Looks for a window manager shell, so the override shells of menus are passed over, which
    // XrtGetShell would stop at.
    Widget owner = over;
    while (owner && !XtIsWMShell(owner)) owner = XtParent(owner);
    if (!shell || !owner || !XtIsRealized(owner) || !XtIsRealized(shell)) return;
    Display *d = XtDisplay(owner);
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's origin gives its place on the root window, even when the window
    // manager has put the shell inside a frame.
    XTranslateCoordinates(d, XtWindow(owner), DefaultRootWindow(d), 0, 0, &x, &y, &child);
    Dimension ow = 0, oh = 0, sw = 0, sh = 0;
    XtVaGetValues(owner, XmNwidth, &ow, XmNheight, &oh, nullptr);
    XtVaGetValues(shell, XmNwidth, &sw, XmNheight, &sh, nullptr);
    Screen *screen = XtScreen(owner);
    // An owner at 100, 800 wide, with a shell of 400 gives 100 + 200 = 300. A wider shell can go
    // negative, as with 20 + (300 - 500) / 2 = -80, and is held at 0. The inner max keeps the
    // upper bound from falling below 0, which std::clamp requires.
    const int px = std::clamp(x + (static_cast<int>(ow) - static_cast<int>(sw)) / 2, 0,
                              std::max(0, WidthOfScreen(screen) - static_cast<int>(sw)));
    const int py = std::clamp(y + (static_cast<int>(oh) - static_cast<int>(sh)) / 2, 0,
                              std::max(0, HeightOfScreen(screen) - static_cast<int>(sh)));
    XtVaSetValues(shell, XmNx, static_cast<Position>(px), XmNy, static_cast<Position>(py), nullptr);
    // A realized shell moves with its window.
    XMoveWindow(d, XtWindow(shell), px, py);
}

namespace {
// Null until XrtSetDialogHelp is called; one value serves the whole program.
XtCallbackProc shell_dialog_help = nullptr;
}  // namespace

// Answers the previous callback, so a caller can put it back later.
XtCallbackProc XrtSetDialogHelp(XtCallbackProc help) {
    const XtCallbackProc old = shell_dialog_help;
    shell_dialog_help = help;
    return old;
}

XtCallbackProc XrtDialogHelp() { return shell_dialog_help; }

// Works from any widget inside the dialog and from the shell itself. Xt puts off the actual
// destruction until the event is dispatched, so a dialog may close itself from its own callback.
void XrtCloseDialogCB(Widget w, XtPointer, XtPointer) {
    if (Widget shell = XrtGetShell(w)) XtDestroyWidget(shell);
}

// Builds the shell and its contents but does not pop it up; that is left to the caller. Menu,
// buttons, work area and message line are each optional.
Widget XrtCreateShell(Widget parent, const char *name, const char *title, XrtWorkAreaProc work_area, GraphMenu *menu,
                      const XrtButton *buttons, int message_line) {
    if (!parent || !name) return nullptr;
    std::string shell_name = std::string(name) + "_shell";
    Widget owner = XrtGetShell(parent);
    // XmDO_NOTHING keeps Motif from acting on the window manager's close request, so
    // XrtCloseDialogCB, added below, alone handles it by destroying the shell.
    Arg shell_args[] = {{XmNtitle, reinterpret_cast<XtArgVal>(title ? title : name)},
                        {XmNdeleteResponse, XmDO_NOTHING},
                        {XmNtransientFor, reinterpret_cast<XtArgVal>(owner)},
                        {XmNallowShellResize, True}};
    Widget shell =
        XtCreatePopupShell(shell_name.c_str(), transientShellWidgetClass, parent, shell_args, XtNumber(shell_args));
    shell_delete_protocol(shell, XrtCloseDialogCB, true);

    Widget main = XmCreateMainWindow(shell, const_cast<char *>("mainWindow"), nullptr, 0);
    Widget bar = nullptr;
    if (menu) {
        bar = XmCreateMenuBar(main, const_cast<char *>("menuBar"), nullptr, 0);
        MtBuildMenu(bar, menu);
        XtManageChild(bar);
    }
    Widget form = XmCreateForm(main, const_cast<char *>("workForm"), nullptr, 0);
    Widget actions = nullptr;
    // The list ends at a null name; an empty one makes neither row nor separator.
    if (buttons && buttons[0].name) {
        Arg row_args[] = {{XmNorientation, XmHORIZONTAL},
                          {XmNpacking, XmPACK_COLUMN},
                          {XmNentryAlignment, XmALIGNMENT_CENTER},
                          {XmNbottomAttachment, XmATTACH_FORM},
                          {XmNleftAttachment, XmATTACH_FORM},
                          {XmNrightAttachment, XmATTACH_FORM}};
        actions = XmCreateRowColumn(form, const_cast<char *>("actionArea"), row_args, XtNumber(row_args));
        for (const XrtButton *b = buttons; b->name; ++b) {
            XrtXmString label(b->label ? b->label : b->name);
            Arg args[] = {{XmNlabelString, label.arg()}};
            Widget button = XmCreatePushButton(actions, const_cast<char *>((std::string(b->name) + "_button").c_str()),
                                               args, XtNumber(args));
            if (b->callback) XtAddCallback(button, XmNactivateCallback, b->callback, b->client_data);
            XtManageChild(button);
        }
        XtManageChild(actions);
        Arg sep_args[] = {{XmNbottomAttachment, XmATTACH_WIDGET},
                          {XmNbottomWidget, reinterpret_cast<XtArgVal>(actions)},
                          {XmNleftAttachment, XmATTACH_FORM},
                          {XmNrightAttachment, XmATTACH_FORM}};
        // From here `actions` is the separator and no longer the button row, so the work area
        // below is attached to the line above the buttons.
        actions = XmCreateSeparator(form, const_cast<char *>("actionSeparator"), sep_args, XtNumber(sep_args));
        XtManageChild(actions);
    }
    // Called after the buttons exist, because the work area's bottom attachment names the
    // separator. A null answer leaves the form without a work area.
    if (Widget work = work_area ? work_area(form) : nullptr) {
        // The work area fills the form above the buttons, if it lies in it.
        if (XtParent(work) == form) {
            // Attachments are constraints of the form and apply only to its direct children, hence
            // the parent test.
            XtVaSetValues(work, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                          XmNrightAttachment, XmATTACH_FORM, nullptr);
            if (actions)
                XtVaSetValues(work, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget, actions, nullptr);
            else XtVaSetValues(work, XmNbottomAttachment, XmATTACH_FORM, nullptr);
        }
        if (!XtIsManaged(work)) XtManageChild(work);
    }
    XtManageChild(form);
    Widget message = nullptr;
    if (message_line) {
        Arg args[] = {{XmNalignment, XmALIGNMENT_BEGINNING}};
        message = XmCreateLabel(main, const_cast<char *>("message_label"), args, XtNumber(args));
        XtManageChild(message);
        // Set as a resource because XmMainWindowSetAreas has no argument for the message window.
        XtVaSetValues(main, XmNmessageWindow, message, nullptr);
    }
    XmMainWindowSetAreas(main, bar, nullptr, nullptr, nullptr, form);
    XtManageChild(main);
    return shell;
}

// Shows a warning and returns at once, without waiting for an answer.
Widget MtDisplayMessageDialog(Widget parent, const char *title, const char *text) {
    if (!parent) return nullptr;
    XrtXmString message(text), dialog_title(title ? title : "");
    Arg args[] = {{XmNmessageString, message.arg()}, {XmNdialogTitle, dialog_title.arg()}};
    // Answers the message box, not the dialog shell that Motif creates around it.
    Widget dialog = XmCreateWarningDialog(parent, const_cast<char *>("MtMessageDialog"), args, XtNumber(args));
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON));
    // OK destroys the shell and everything in it; by default Motif would only hide the box, and
    // each message would leave one behind.
    XtAddCallback(dialog, XmNokCallback, XrtCloseDialogCB, nullptr);
    // Managing the box is what pops up its dialog shell, so it comes after the spare buttons are
    // gone.
    XtManageChild(dialog);
    return dialog;
}
