// The Model Data import/export dialog: a file selection box under a menu
// bar, which imports base model files while no measured hosts are loaded
// and exports the base model otherwise. Its Apply hands the chosen file to
// the request's callback (the model panel's); the dialog goes once that
// callback has closed the box, which it does when its read or write
// succeeded.
#include <Xm/CascadeB.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>

#include <cstdint>
#include <cstring>

#include "cs_model_counts.h"
#include "lib_memory.h"
#include "pl_dialogs.h"
#include "pl_shell.h"

// The live dialog's widgets by slot. A null IMPEXP_DIALOG slot means that no dialog exists:
// CreateImpexpWindow then builds one and ImpexpActivateCb does nothing.
Widget impexp_widgets[IMPEXP_SLOTS];
// The request of the latest CreateImpexpWindow call. It belongs to the caller and must live as
// long as the dialog, since Apply writes its choice into it.
MxFileSelectData *impexp_data;
// The present mode, kImpexpImportCode or kImpexpExportCode. Requests keep its address in selector,
// so it needs static storage.
int impexp_code;

namespace {

constexpr int kImpexpImportCode = 107;
constexpr int kImpexpExportCode = 108;
constexpr const char *kImpexpImportTitle = "File Selection: Model Data Import";
constexpr const char *kImpexpExportTitle = "Model Data Export";

// Called after a completed import. Null means that nobody wants to be told.
PlWorkloadMenuRefresh impexp_workload_refresh = nullptr;

// Carries an integer in a callback's client data; ImpexpActivateCb converts it back by the same
// route. intptr_t has the width of a pointer, which keeps both casts well defined.
XtPointer impexp_value(int value) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(value)); }

// The caller owns the result and frees it with XmStringFree.
XmString impexp_string(const char *text) { return XmStringCreateLocalized(const_cast<char *>(text)); }

void impexp_set_title(const char *title) {
    XmString s = impexp_string(title);
    XtVaSetValues(impexp_widgets[IMPEXP_DIALOG], XmNdialogTitle, s, nullptr);
    // Motif widgets keep their own copy of a string resource, so it can be freed as soon as it is
    // set. The other functions here rely on this too.
    XmStringFree(s);
}

// One entry of a pull-down menu. A null callback means "close the dialog".
struct ImpexpEntry {
    const char *label;
    // Used directly as a KeySym, which works because the Latin letters have the same codes there:
    // 'A' is 65 in both.
    char mnemonic;
    // Goes to XmNacceleratorText, the text displayed beside the label.
    const char *accelerator;
    XtCallbackProc callback;
    XtPointer client_data;   // for ImpexpActivateCb: its code; otherwise the dialog
};

// Builds one pull-down menu and returns its cascade button for further settings. When made is
// given, it needs room for count widgets and receives them in the order of entries.
Widget impexp_menu(Widget bar, const char *label, char mnemonic, const ImpexpEntry *entries, int count,
                   Widget *made = nullptr) {
    // The menu comes before its cascade button, which must name it as its submenu.
    Widget pulldown = XmCreatePulldownMenu(bar, const_cast<char *>("pmenu"), nullptr, 0);
    XmString cascade_label = impexp_string(label);
    Widget cascade = XtVaCreateManagedWidget(label, xmCascadeButtonWidgetClass, bar, XmNsubMenuId, pulldown,
                                             XmNlabelString, cascade_label, XmNmnemonic,
                                             static_cast<KeySym>(mnemonic), nullptr);
    XmStringFree(cascade_label);
    for (int i = 0; i < count; ++i) {
        const ImpexpEntry &e = entries[i];
        XmString text = impexp_string(e.label);
        XmString accelerator = impexp_string(e.accelerator);
        Widget item = XtVaCreateManagedWidget(e.label, xmPushButtonGadgetClass, pulldown, XmNlabelString, text,
                                              XmNmnemonic, static_cast<KeySym>(e.mnemonic), XmNacceleratorText,
                                              accelerator, nullptr);
        XmStringFree(text);
        XmStringFree(accelerator);
        // A close entry gets the dialog from its slot, so IMPEXP_DIALOG must be filled before a
        // menu is built.
        XtAddCallback(item, XmNactivateCallback, e.callback ? e.callback : MxCloseWindow,
                      e.callback ? e.client_data : impexp_widgets[IMPEXP_DIALOG]);
        if (made) made[i] = item;
    }
    return cascade;
}

// The texts of the request are the library's (freed with LibVfree).
void impexp_take(char **field, Widget box, const char *resource) {
    // Replaces one text of the request with the box's present value. The field does not end up
    // null here: a missing value is stored as an empty string, one byte long.
    XmString value = nullptr;
    XtVaGetValues(box, resource, &value, nullptr);
    char *text = value ? MxCvtXmStringToChar(value) : nullptr;
    // Getting a string resource from the box hands over a copy, which is released here once it has
    // been converted.
    if (value) XmStringFree(value);
    LibVfree(field);
    const std::size_t n = text ? std::strlen(text) : 0;
    *field = static_cast<char *>(LibValloc(n + 1));
    // With n at 0 text may be null, so the copy is skipped and only the terminator is written.
    if (n) std::memcpy(*field, text, n);
    (*field)[n] = '\0';
    // XtFree accepts null, so no test is needed.
    XtFree(text);
}

// Has the form of a callback because it runs when the dialog is destroyed; impexp_apply also calls
// it directly. Afterwards the next CreateImpexpWindow builds a fresh dialog.
void impexp_forget(Widget, XtPointer, XtPointer) {
    for (Widget &w : impexp_widgets) w = nullptr;
}

// The client data is the address of a local flag in impexp_apply, so this callback must not stay
// on the box after that function returns.
void impexp_note_gone(Widget, XtPointer gone, XtPointer) { *static_cast<bool *>(gone) = true; }

// Needs impexp_data to be set, as the box takes its first directory, selection and pattern from
// it. The dialog is left unmanaged for CreateImpexpWindow to show.
void impexp_build(Widget parent) {
    XmString title = impexp_string(kImpexpImportTitle);
    Widget dialog = XmCreateFormDialog(parent, const_cast<char *>("ImpExpData"), nullptr, 0);
    // Wide enough for the folder and file names of a usual path.
    XtVaSetValues(dialog, XmNdialogTitle, title, XmNautoUnmanage, False, XmNwidth, 440, nullptr);
    XmStringFree(title);
    // Filled before the menus are made, because their Close entry reads this slot.
    impexp_widgets[IMPEXP_DIALOG] = dialog;
    // However the dialog is destroyed, for instance along with its parent, the slots do not keep
    // dead widgets.
    XtAddCallback(dialog, XmNdestroyCallback, impexp_forget, nullptr);

    Widget bar = XmCreateMenuBar(dialog, const_cast<char *>("impexp_menu"), nullptr, 0);
    XtVaSetValues(bar, XmNborderWidth, 0, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, nullptr);
    impexp_widgets[IMPEXP_MENU_BAR] = bar;
    const ImpexpEntry file[] = {
        {"Apply", 'A', "Ctrl<Key>a:", ImpexpActivateCb, impexp_value(IMPEXP_APPLY)},
        {"Filter", 'F', "Ctrl<Key>f:", ImpexpActivateCb, impexp_value(IMPEXP_FILTER)},
        {"Close", 'C', "Ctrl<Key>z:", nullptr, nullptr},
    };
    const ImpexpEntry mode[] = {
        {"Read File", 'R', "Ctrl<key>r:", ImpexpActivateCb, impexp_value(IMPEXP_READ)},
        {"Write File", 'W', "Ctrl<key>w:", ImpexpActivateCb, impexp_value(IMPEXP_WRITE)},
    };
    const ImpexpEntry help[] = {
        {"On Context", 'C', "Ctrl<key>c:", MxHelpContextCb, dialog},
        {"On Window", 'W', "Ctrl<key>c:", MxHelpWindowCb, dialog},
        {"On Help", 'H', "Ctrl<key>c:", MxHelpHelpCb, dialog},
        {"On Version", 'V', "Ctrl<key>v:", MxHelpVersionCb, dialog},
        {"On Overview", 'O', "Ctrl<key>o:", MxHelpOverviewCb, dialog},
        {"Glossary", 'G', "Ctrl<key>g:", MxHelpGlossaryCb, dialog},
    };
    Widget file_cascade = impexp_menu(bar, "File", 'F', file, 3);
    XmString file_accelerator = impexp_string("Ctrl<Key>F:");
    XtVaSetValues(file_cascade, XmNacceleratorText, file_accelerator, nullptr);
    XmStringFree(file_accelerator);
    // The Read File / Write File menu hangs from a cascade of its own, so
    // the pointer reaches it too.
    Widget mode_items[2] = {};
    impexp_menu(bar, "Mode", 'M', mode, 2, mode_items);
    impexp_widgets[IMPEXP_READ_FILE] = mode_items[0];
    impexp_widgets[IMPEXP_WRITE_FILE] = mode_items[1];
    // The dialog starts with Read File greyed and Write File open. From then on impexp_set_mode
    // greys whichever was chosen last.
    XtSetSensitive(mode_items[0], False);
    Widget help_cascade = impexp_menu(bar, "Help", 'H', help, 6);
    // Motif puts the cascade named here at the far end of the menu bar.
    XtVaSetValues(bar, XmNmenuHelpWidget, help_cascade, nullptr);
    XtManageChild(bar);

    // Created unmanaged and managed only after the box inside it is ready, so the layout is worked
    // out once.
    Widget form = XtVaCreateWidget("form", xmFormWidgetClass, dialog, XmNtopAttachment, XmATTACH_WIDGET,
                                   XmNtopWidget, bar, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                   XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    // At most five are used: two labels, and up to three texts from the request. Raise the size
    // before adding more than three.
    Arg args[8];
    Cardinal n = 0;
    XmString apply = impexp_string("Apply");
    XmString close = impexp_string("Close");
    XmString strings[3] = {};
    XtSetArg(args[n], XmNokLabelString, apply); ++n;
    XtSetArg(args[n], XmNcancelLabelString, close); ++n;
    // Empty texts are left out, here and below, so that the box falls back on its own defaults.
    if (impexp_data->directory && *impexp_data->directory) {
        strings[0] = impexp_string(impexp_data->directory);
        XtSetArg(args[n], XmNdirectory, strings[0]); ++n;
    }
    if (impexp_data->selection && *impexp_data->selection) {
        strings[1] = impexp_string(impexp_data->selection);
        XtSetArg(args[n], XmNdirSpec, strings[1]); ++n;
    }
    if (impexp_data->pattern && *impexp_data->pattern) {
        strings[2] = impexp_string(impexp_data->pattern);
        XtSetArg(args[n], XmNpattern, strings[2]); ++n;
    }
    Widget box = XmCreateFileSelectionBox(form, const_cast<char *>("selectionbox"), args, n);
    XmStringFree(apply);
    XmStringFree(close);
    for (XmString s : strings)
        if (s) XmStringFree(s);
    XtVaSetValues(box, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    impexp_widgets[IMPEXP_BOX] = box;
    // The OK button, labelled Apply, takes the same path as the Apply menu entry.
    XtAddCallback(box, XmNokCallback, ImpexpActivateCb, impexp_value(IMPEXP_APPLY));
    XtAddCallback(box, XmNcancelCallback, MxCloseWindow, dialog);
    XtAddCallback(box, XmNhelpCallback, MxHelpWindowCb, dialog);
    // The button is hidden because the Help menu already offers the same window help.
    MxUnmanageWidget(XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtManageChild(box);
    XtManageChild(form);
}

// Switches the mode from the menu. The title and the two entries change together, and the dialog
// must exist. CreateImpexpWindow sets code and title itself, as it leaves the sensitivity alone.
void impexp_set_mode(int code, bool read_sensitive) {
    impexp_code = code;
    XtSetSensitive(impexp_widgets[IMPEXP_READ_FILE], read_sensitive ? True : False);
    XtSetSensitive(impexp_widgets[IMPEXP_WRITE_FILE], read_sensitive ? False : True);
    impexp_set_title(code == kImpexpImportCode ? kImpexpImportTitle : kImpexpExportTitle);
}

// Apply: the request takes the box's choice and its callback reads or
// writes; a callback that succeeded has closed the box.
void impexp_apply() {
    // Held in locals because the request's callback may destroy widgets or change the globals
    // while it runs.
    MxFileSelectData *request = impexp_data;
    Widget box = impexp_widgets[IMPEXP_BOX];
    if (!request || !box) return;
    // Lets the callback see whether to read or to write.
    request->selector = &impexp_code;
    impexp_take(&request->directory, box, XmNdirectory);
    impexp_take(&request->selection, box, XmNdirSpec);
    impexp_take(&request->pattern, box, XmNpattern);
    // Cleared before the call, so the callback does not meet a status from an earlier attempt.
    request->status = 0;
    // The mode is remembered from before the call, since the decision to refresh is made after it.
    const int code = impexp_code;
    bool box_gone = false;
    // Tells whether the callback destroyed the box. Without it, the tests below could touch a
    // widget that no longer exists.
    XtAddCallback(box, XmNdestroyCallback, impexp_note_gone, &box_gone);
    if (request->function) request->function(box, request, nullptr);
    if (!box_gone) {
        // Must be undone before returning, as box_gone is a local variable.
        XtRemoveCallback(box, XmNdestroyCallback, impexp_note_gone, &box_gone);
        // The box is still showing, so the read or write did not succeed, or the request has no
        // callback. The dialog stays open for another try.
        if (XtIsManaged(box)) return;
    }
    // Read again after the callback: if the dialog was destroyed with the box, impexp_forget has
    // cleared the slot and nothing is left to do.
    Widget dialog = impexp_widgets[IMPEXP_DIALOG];
    if (!dialog) return;
    MxUnmanageWidget(dialog);
    // Only an import brings in new model data, so an export skips the refresh.
    if (code == kImpexpImportCode && impexp_workload_refresh) impexp_workload_refresh();
    // XmCreateFormDialog puts its form in a dialog shell of its own. Destroying that shell removes
    // both, and the form alone is destroyed only when its parent is not a shell.
    Widget shell = XtParent(dialog);
    XtDestroyWidget(shell && XtIsShell(shell) ? shell : dialog);
    // Xt may put off the destruction until the current event has been handled, and the destroy
    // callback with it. Clearing the slots now stops later calls from using the dying widgets.
    impexp_forget(nullptr, nullptr, nullptr);
}

}  // namespace

// Returns the previous hook, so that a caller can put it back later. Passing null turns the
// refresh off.
PlWorkloadMenuRefresh PlSetWorkloadMenuRefresh(PlWorkloadMenuRefresh refresh) {
    const PlWorkloadMenuRefresh old = impexp_workload_refresh;
    impexp_workload_refresh = refresh;
    return old;
}

// Shows the dialog for a request, reusing the one that exists. The result is the parent that was
// passed in, not the dialog, and a null request or parent does nothing else.
Widget CreateImpexpWindow(Widget parent, MxFileSelectData *request) {
    if (!request || !parent) return parent;
    // Set first because impexp_build reads it. A reused dialog also takes the new request, so the
    // next Apply fills that one.
    impexp_data = request;
    if (impexp_widgets[IMPEXP_DIALOG]) {
        MxManageChild(impexp_widgets[IMPEXP_DIALOG]);
        MxRaiseWin(impexp_widgets[IMPEXP_DIALOG]);
    } else {
        impexp_build(parent);
        XtManageChild(impexp_widgets[IMPEXP_DIALOG]);
    }
    // Every time: the list from its top with nothing selected, and the mode
    // the loaded hosts call for; the entries keep their sensitivity.
    const bool import = nhosts == 0;
    if (Widget list = XmFileSelectionBoxGetChild(impexp_widgets[IMPEXP_BOX], XmDIALOG_LIST)) {
        // An import allows a selection of several rows, an export only one.
        XtVaSetValues(list, XmNselectionPolicy, import ? XmEXTENDED_SELECT : XmBROWSE_SELECT, nullptr);
        XmListSetPos(list, 1);
        XmListDeselectAllItems(list);
    }
    impexp_code = import ? kImpexpImportCode : kImpexpExportCode;
    impexp_set_title(import ? kImpexpImportTitle : kImpexpExportTitle);
    return parent;
}

// Shared by the menu entries and the box's Apply button; the client data, packed by impexp_value,
// tells them apart.
void ImpexpActivateCb(Widget, XtPointer code, XtPointer) {
    // impexp_set_mode and the filter step use the slots untested, so a call without a dialog must
    // stop here.
    if (!impexp_widgets[IMPEXP_DIALOG]) return;
    switch (static_cast<int>(reinterpret_cast<std::intptr_t>(code))) {
    case IMPEXP_READ:
        impexp_set_mode(kImpexpImportCode, false);
        break;
    case IMPEXP_WRITE:
        impexp_set_mode(kImpexpExportCode, true);
        break;
    case IMPEXP_FILTER: {
        Widget box = impexp_widgets[IMPEXP_BOX];
        // The request's pattern, if it has one, is put back into the box before searching.
        // Otherwise the filter standing in the box is used.
        if (impexp_data && impexp_data->pattern && *impexp_data->pattern) {
            XmString pattern = impexp_string(impexp_data->pattern);
            XtVaSetValues(box, XmNpattern, pattern, nullptr);
            XmStringFree(pattern);
        }
        // With a null mask, the box searches with the filter text it currently shows.
        XmFileSelectionDoSearch(box, nullptr);
        break;
    }
    case IMPEXP_APPLY:
        impexp_apply();
        break;
    default:
        break;
    }
}
