// The model pane's two what-if windows: What-If Editing (one toggle per
// editor, on while that editor is open) and What-If Parameters.
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "di_export.h"
#include "lib_labels.h"
#include "lib_message.h"
#include "lib_root.h"
#include "pl_balance.h"
#include "pl_class_tables.h"
#include "pl_graph.h"
#include "pl_load_tables.h"
#include "pl_shell.h"
#include "pl_view.h"
#include "pl_definitions.h"
#include "pl_tables.h"
#include "pl_whatif.h"

// Stays null until mdlCreateWhatIfWindow points it at mdl_modify_slots. The MDL_ constants index
// it: each toggle sits under its editor's number, and the window, Close and Help have slots of
// their own.
Widget *mdlmodify_widgets;
MxPairedListBox mdl_top_select, mdl_bottom_select;
Widget mdl_selection_win;

namespace {

// The storage behind mdlmodify_widgets. It has static lifetime, so the pointer stays valid after
// the function that sets it returns.
std::array<Widget, MDL_MODIFY_SLOTS> mdl_modify_slots;
// The UID windows the editors open under (fetched once, never shown).
Widget mdl_wqh_window, mdl_user_window, mdl_disk_window;

// The editors' File-menu entry that closes them without applying.
constexpr int kMdlEditorClose = 6;

// Ties an editor's number, which is both its slot and its toggle's client data, to the shell name
// that shows whether it is open and to the callback that closes it.
struct MdlEditor {
    int number;
    const char *label;
    const char *shell;               // the editor window's shell name
    XtCallbackProc file_menu;
};
// In the order the window's Close closes them.
const MdlEditor kMdlEditors[] = {
    {MDL_CLASS_PROFILE, "Class Profile", "wqhDialog_shell", wqhFileMenuCb},
    {MDL_SERVER_LOAD, "Server Load", "eslDialog_shell", eslFileMenuCb},
    {MDL_WORKLOAD_MIX, "Workload Mix", "wmDialog_shell", wmFileMenuCb},
    {MDL_USER_LOAD, "User Load", "BalUserDialog_shell", buserFileMenuCb},
    {MDL_DISK_LOAD, "Disk Load", "BDiskDialog_shell", bdiskFileMenuCb},
};
// The toggles top to bottom.
constexpr int kMdlToggleOrder[] = {MDL_CLASS_PROFILE, MDL_USER_LOAD, MDL_DISK_LOAD, MDL_WORKLOAD_MIX,
                                   MDL_SERVER_LOAD};

// Callback client data is a pointer, so small codes travel inside it through intptr_t, and mdl_int
// turns them back.
XtPointer mdl_value(int value) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(value)); }
int mdl_int(XtPointer p) { return static_cast<int>(reinterpret_cast<std::intptr_t>(p)); }

// Gives null for a number that is no editor, such as MDL_WHATIF_CLOSE. mdl_toggle_rows uses the
// result unchecked, so every number in kMdlToggleOrder needs an entry in kMdlEditors.
const MdlEditor *mdl_editor(int number) {
    for (const MdlEditor &e : kMdlEditors)
        if (e.number == number) return &e;
    return nullptr;
}

// An editor's window anywhere under the application shell; null while
// it is closed.
Widget mdl_editor_shell(int number) {
    const MdlEditor *e = mdl_editor(number);
    // Without an application shell there is nothing to search, so every editor counts as closed.
    Widget root = component[0].shell;
    return e && root ? XtNameToWidget(root, (std::string("*") + e->shell).c_str()) : nullptr;
}

// A form dialog of the what-if windows: the row-column "optrc" above a
// separator and the row-column "cmdrc" with Close and Help.
struct MdlDialogParts {
    // `dialog` is the form itself, not its shell. `close` is handed back because each window
    // attaches its own closing callback to it.
    Widget dialog, options, close;
};
// Builds the frame both windows share, left unmanaged for the caller to show. Help is wired here
// because it acts the same in both; Close is left to the caller.
MdlDialogParts mdl_dialog(Widget parent, const char *name, const char *title) {
    Arg args[3];
    // With automatic unmanaging on, Motif would take the dialog down whenever one of its push
    // buttons is activated.
    XtSetArg(args[0], XmNautoUnmanage, False);
    XtSetArg(args[1], XmNnoResize, False);
    XtSetArg(args[2], XmNhorizontalSpacing, 8);
    MdlDialogParts parts{};
    parts.dialog = XmCreateFormDialog(parent, const_cast<char *>(name), args, 3);
    // XmCreateFormDialog returns the form, whose parent is the dialog shell; the title belongs to
    // that shell.
    XtVaSetValues(XtParent(parts.dialog), XmNtitle, title, nullptr);
    // The options one below the other, each as tall as the tallest.
    parts.options = XtVaCreateManagedWidget(
        "optrc", xmRowColumnWidgetClass, parts.dialog, XmNorientation, XmVERTICAL, XmNpacking, XmPACK_COLUMN,
        XmNnumColumns, 1, XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 8, XmNleftAttachment, XmATTACH_FORM,
        XmNleftOffset, 8, nullptr);
    Widget separator = XtVaCreateManagedWidget(
        "Seperator", xmSeparatorWidgetClass, parts.dialog, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
        parts.options, XmNtopOffset, 8, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    // Attached to the separator above and the form below, the command row ends the chain of
    // attachments, so the form's height takes in all three parts.
    Widget commands = XtVaCreateManagedWidget(
        "cmdrc", xmRowColumnWidgetClass, parts.dialog, XmNorientation, XmHORIZONTAL, XmNpacking, XmPACK_COLUMN,
        XmNentryAlignment, XmALIGNMENT_CENTER, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNbottomOffset, 6, nullptr);
    // Buttons wide enough for the window to show its title.
    parts.close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, commands, XmNwidth, 96,
                                          XmNrecomputeSize, False, nullptr);
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, commands, XmNwidth, 96,
                                          XmNrecomputeSize, False, nullptr);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, nullptr);
    return parts;
}

// The What-If Editing window's Close: every open editor closed through its
// File menu, every toggle off, the window hidden.
void mdl_close_editors() {
    // The callbacks are called directly, as if the menu entry had been chosen, with the editor's
    // own shell as the widget. An editor without a shell is skipped.
    for (const MdlEditor &e : kMdlEditors)
        if (Widget shell = mdl_editor_shell(e.number)) e.file_menu(shell, mdl_value(kMdlEditorClose), nullptr);
    // Done for all the toggles, whether or not their editor was found open, so that the window
    // shows none on when it next appears.
    for (int number : kMdlToggleOrder) mdlSetToggleValue(number, 0);
    LoadTablesHide();
    // The window is only hidden, so its slot stays filled and mdlCreateWhatIfWindow returns the
    // same window next time.
    MxUnmanageWidget(mdlmodify_widgets ? mdlmodify_widgets[MDL_WHATIF_WINDOW] : nullptr);
}

// A UID window the editors open under, fetched on first use.
Widget mdl_fetch(Widget &window, const char *name, Widget top) {
    // `window` refers to one of the file's static handles, so a successful fetch is remembered for
    // later calls. Callers give up with 0 when this returns null.
    if (!window && !MxFetchWidgetWithParent(name, &window, top)) return nullptr;
    // Checked on each call, also when the window itself came from an earlier one.
    if (top && !XtIsRealized(top)) XtRealizeWidget(top);
    return window;
}

// Accepts null, since a list box may lack one of its lists.
void mdl_clear(Widget list) {
    if (list) XmListDeleteAllItems(list);
}

// Null while the box has no widgets yet; callers then skip loading its lists.
MxPairedListBoxWidgets *mdl_lists(MxPairedListBox &box) { return box.widgets ? box.Widgets() : nullptr; }

// The node the editors open for: the one selected in the views, else the
// scenario's first.
void mdl_pick_node() {
    // Looked up among the nodes only, so a selected object of another kind falls back to the first
    // node. With no node at all, node_ptr keeps its earlier value.
    CsNode *first = cur_list ? cur_list->nodes : nullptr;
    const char *selected = VwGetSelObject();
    CsNode *node = selected && *selected ? CsFind(first, selected) : nullptr;
    if (node || first) node_ptr = node ? node : first;
}

int mdl_open_class_profile(Widget top) {
    // The class profile dialog is destroyed when its Table window closes.
    if (!wqh_widgets[0]) mdl_wqh_window = nullptr;
    // Fetched again after the reset above, because the old handle would name a destroyed dialog.
    Widget window = mdl_fetch(mdl_wqh_window, "WqhWindow", top);
    if (!window) return 0;
    LibSetWindow(window);
    MxPairedListBoxWidgets *upper = mdl_lists(mdl_top_select), *lower = mdl_lists(mdl_bottom_select);
    // Reloaded on every opening so that the choices match the current scenario. Each box is filled
    // on its own, and the right lists are left alone.
    if (upper) LoadWidgetList(upper->left_list, cur_list ? cur_list->nodes : nullptr);
    if (lower) LoadWidgetList(lower->left_list, cur_list ? cur_list->class_defs : nullptr);
    return createWqhTable(window, &mdl_top_select, &mdl_bottom_select);
}

int mdl_open_user_load(Widget top) {
    // User Load and Disk Load fill the same two list boxes, one with nodes and the other with
    // disks, so they can't be open together. The 0 makes the toggle callback switch the toggle off
    // again.
    if (mdl_editor_shell(MDL_DISK_LOAD)) {
        LibMessage("CLOSE_TABLE", "Disk Load");
        return 0;
    }
    Widget window = mdl_fetch(mdl_user_window, "BalanceUserWindow", top);
    if (!window) return 0;
    // The parent takes the title only if it is a shell; a window nested in another widget has none
    // to set.
    if (XtParent(window) && XtIsShell(XtParent(window)))
        XtVaSetValues(XtParent(window), XmNtitle, "Balance User Load", nullptr);
    MxPairedListBoxWidgets *upper = mdl_lists(mdl_top_select), *lower = mdl_lists(mdl_bottom_select);
    // Earlier choices on the right are dropped before the left lists are reloaded, since they may
    // stem from another editor or scenario.
    if (upper && lower) {
        mdl_clear(upper->right_list);
        mdl_clear(lower->right_list);
        LoadWidgetList(upper->left_list, cur_list ? cur_list->nodes : nullptr);
        LoadWidgetList(lower->left_list, cur_list ? cur_list->class_defs : nullptr);
    }
    return createBalanceUsersDialog(window, &mdl_top_select, &mdl_bottom_select);
}

int mdl_open_disk_load(Widget top) {
    // The counterpart of the check in mdl_open_user_load: whichever of the two is open keeps the
    // shared list boxes.
    if (mdl_editor_shell(MDL_USER_LOAD)) {
        LibMessage("CLOSE_TABLE", "User Load");
        return 0;
    }
    Widget window = mdl_fetch(mdl_disk_window, "BalanceDiskWindow", top);
    if (!window) return 0;
    MxPairedListBoxWidgets *upper = mdl_lists(mdl_top_select), *lower = mdl_lists(mdl_bottom_select);
    if (upper && lower) {
        mdl_clear(upper->left_list);
        mdl_clear(lower->left_list);
        // The disk loader is given both lists of the upper box, unlike the node and class loaders,
        // which are given just the left one.
        LoadDiskList(upper->left_list, upper->right_list, cur_list ? cur_list->disks : nullptr);
        LoadWidgetList(lower->left_list, cur_list ? cur_list->class_defs : nullptr);
    }
    return createBalanceDisksDialog(window);
}

// "Table...": the editor of that number on the planner's Table widget,
// for the node the toggle would pick; the class profile for the classes
// chosen for it (every class when none is).
void mdl_table_cb(Widget w, XtPointer number, XtPointer) {
    Widget top = MxFindTopLevelWidgetorForm(w);
    const DiWatchCursor watch(top);
    LibSetWindow(top);
    // Must come before the switch, because the workload mix table is opened for node_ptr.
    mdl_pick_node();
    switch (mdl_int(number)) {
    case MDL_CLASS_PROFILE: {
        MxPairedListBoxWidgets *lower = mdl_lists(mdl_bottom_select);
        int count = 0;
        // The count stays 0 when the list doesn't exist, which is treated like an empty choice:
        // null is passed instead of the box.
        if (lower && lower->right_list) XtVaGetValues(lower->right_list, XmNitemCount, &count, nullptr);
        PlOpenTableWindow(WQH_TABLE_WINDOW, nullptr, count > 0 ? &mdl_bottom_select : nullptr);
        break;
    }
    case MDL_WORKLOAD_MIX: BringUpWorkloadMixWindow(w, node_ptr); break;
    case MDL_SERVER_LOAD: BringUpEditServerLoadWindow(w); break;
    default: break;
    }
}

// The editors that also open on the planner's Table widget.
constexpr int kMdlTableEditors[] = {MDL_CLASS_PROFILE, MDL_WORKLOAD_MIX, MDL_SERVER_LOAD};

// One row "row<number>" per toggle, so that an editor's "Table..." button
// stands beside its own toggle; the toggles get one width, so that the
// buttons line up.
void mdl_toggle_rows(Widget options) {
    // Two passes are needed: the widest toggle is known only once all of them have been created.
    Dimension widest = 0;
    for (int number : kMdlToggleOrder) {
        const bool table = std::find(std::begin(kMdlTableEditors), std::end(kMdlTableEditors), number) !=
                           std::end(kMdlTableEditors);
        Widget toggle = PlEditorRow(options, number, mdl_editor(number)->label, mdlWhatIfToggleCb,
                                    table ? mdl_table_cb : nullptr, mdl_value(number));
        // The slot has to be filled here, because the second pass and the editors' closing code
        // find the toggle through it.
        mdlmodify_widgets[number] = toggle;
        Dimension width = 0;
        XtVaGetValues(toggle, XmNwidth, &width, nullptr);
        widest = std::max(widest, width);
    }
    // Toggles 90, 120 and 75 wide all become 120. Size recomputing is turned off so that a toggle
    // keeps that width.
    for (int number : kMdlToggleOrder)
        XtVaSetValues(mdlmodify_widgets[number], XmNalignment, XmALIGNMENT_BEGINNING, XmNrecomputeSize, False,
                      XmNwidth, widest, nullptr);
}

// "Saturation": the saturation section of the Parameters window.
void mdl_saturation_params(Widget w, XtPointer, XtPointer) { BringUpParamsWindow(w, 10); }

}  // namespace

Widget mdlCreateWhatIfWindow(Widget parent) {
    // A window already created is reused, so calling this again is harmless and adds no second set
    // of callbacks.
    if (mdlmodify_widgets && mdlmodify_widgets[MDL_WHATIF_WINDOW]) return mdlmodify_widgets[MDL_WHATIF_WINDOW];
    mdl_modify_slots.fill(nullptr);
    // Set before mdl_toggle_rows runs, which writes the toggles through this pointer.
    mdlmodify_widgets = mdl_modify_slots.data();
    char title[LIB_LINE_SIZE] = "";
    // A label that is found but empty counts as missing, and the built-in title is used.
    const bool labelled = LibGetLabelString("WC_MOD_WHATIF", title, sizeof title) && *title;
    const MdlDialogParts parts = mdl_dialog(parent, "What-If Editing", labelled ? title : "What-If Editing");
    mdlmodify_widgets[MDL_WHATIF_WINDOW] = parts.dialog;
    mdl_toggle_rows(parts.options);
    // Editors that have nothing to edit in this scenario.
    if (nworkload <= 0) PlSetEditorRowSensitive(mdlmodify_widgets[MDL_WORKLOAD_MIX], false);
    if (!cur_list || !cur_list->sservers) PlSetEditorRowSensitive(mdlmodify_widgets[MDL_SERVER_LOAD], false);
    // Close shares the toggles' callback and is told apart by its number alone.
    XtAddCallback(parts.close, XmNactivateCallback, mdlWhatIfToggleCb, mdl_value(MDL_WHATIF_CLOSE));
    mdlmodify_widgets[MDL_WHATIF_CLOSE] = parts.close;
    // mdl_dialog doesn't return the Help button, so it is looked up by its widget name.
    mdlmodify_widgets[MDL_WHATIF_HELP] = XtNameToWidget(parts.dialog, "*Help");
    return parts.dialog;
}

// Motif has already flipped the toggle when this runs, so an on state means the user has just
// asked for the editor.
void mdlWhatIfToggleCb(Widget w, XtPointer number, XtPointer) {
    const int n = mdl_int(number);
    // Tested before the toggle check, which would reject Close because it is a push button.
    if (n == MDL_WHATIF_CLOSE) {
        mdl_close_editors();
        return;
    }
    if (!w || !XmIsToggleButton(w)) return;
    if (!XmToggleButtonGetState(w)) {
        // Only the editor's own close turns its toggle off.
        XmToggleButtonSetState(w, True, False);
        return;
    }
    // An editor that refused to open returns 0. The last False keeps the reset from calling this
    // callback again.
    if (!mdlOpenWhatIfEditor(w, n)) XmToggleButtonSetState(w, False, False);
}

// Nonzero means that the toggle may stay on. A number that is no editor also gives 1.
int mdlOpenWhatIfEditor(Widget w, int number) {
    Widget top = MxFindTopLevelWidgetorForm(w);
    // The watch cursor object lasts until the function returns, so it covers the opening of the
    // editor too.
    const DiWatchCursor watch(top);
    LibSetWindow(top);
    mdl_pick_node();
    switch (number) {
    case MDL_CLASS_PROFILE: return mdl_open_class_profile(top);
    case MDL_USER_LOAD: return mdl_open_user_load(top);
    case MDL_DISK_LOAD: return mdl_open_disk_load(top);
    case MDL_WORKLOAD_MIX: return createWmGraph(w);
    case MDL_SERVER_LOAD: return createEslTable(w);
    default: return 1;
    }
}

Widget mdlCreateWhatIfParamsWindow(Widget parent) {
    const MdlDialogParts parts = mdl_dialog(parent, "What-If Parameters", "What-If Parameters Editing");
    Widget growth = XtVaCreateManagedWidget("User Growth", xmPushButtonWidgetClass, parts.options, XmNwidth, 180,
                                            XmNrecomputeSize, False, nullptr);
    // The codes 1 and 3 are the cases of mdlWhatIfParamsCb; Saturation has a callback of its own
    // and needs no code.
    XtAddCallback(growth, XmNactivateCallback, mdlWhatIfParamsCb, mdl_value(1));
    Widget saturation = XtVaCreateManagedWidget("Saturation", xmPushButtonWidgetClass, parts.options, XmNwidth, 180,
                                                XmNrecomputeSize, False, nullptr);
    XtAddCallback(saturation, XmNactivateCallback, mdl_saturation_params, nullptr);
    XtAddCallback(parts.close, XmNactivateCallback, mdlWhatIfParamsCb, mdl_value(3));
    return parts.dialog;
}

void mdlWhatIfParamsCb(Widget w, XtPointer code, XtPointer) {
    switch (mdl_int(code)) {
    case 1: {
        const DiWatchCursor watch(MxFindTopLevelWidgetorForm(w));
        createEugTable(w);
        break;
    }
    case 3: {
        // A reference to the slot, so that clearing it below clears the shared table. A second
        // Close then finds null and does nothing.
        Widget &window = model_components[MDL_COMPONENT_PARAMS];
        if (!window) break;
        MxUnmanageWidget(window);
        Widget shell = XtParent(window);
        // Destroying the dialog shell takes the form with it. Unlike What-If Editing, this window
        // is not kept for reuse.
        XtDestroyWidget(shell && XtIsShell(shell) ? shell : window);
        window = nullptr;
        break;
    }
    default: LibMessage("INVALID_OPTION"); break;
    }
}

// Both widgets of the row get the same client data, so one number serves both callbacks. Without a
// table callback the row holds only the toggle.
Widget PlEditorRow(Widget options, int number, const char *label, XtCallbackProc toggled, XtCallbackProc table,
                   XtPointer client) {
    const std::string name = "row" + std::to_string(number);
    Widget row = XtVaCreateManagedWidget(name.c_str(), xmRowColumnWidgetClass, options, XmNorientation, XmHORIZONTAL,
                                         XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
    // No label string is given, so Motif shows the widget's name, which is therefore the label.
    Widget toggle = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, row, nullptr);
    XtAddCallback(toggle, XmNvalueChangedCallback, toggled, client);
    if (table) {
        XmString text = XmStringCreateLocalized(const_cast<char *>("Table..."));
        Widget button = XtVaCreateManagedWidget("table_button", xmPushButtonWidgetClass, row, XmNlabelString, text,
                                                nullptr);
        // The button keeps its own copy of the compound string, so this one is freed at once.
        XmStringFree(text);
        XtAddCallback(button, XmNactivateCallback, table, client);
    }
    return toggle;
}

// Takes the toggle, not the row, and reaches the button through their common parent; it relies on
// the layout and the name "table_button" from PlEditorRow. A null toggle is ignored.
void PlSetEditorRowSensitive(Widget toggle, bool sensitive) {
    if (!toggle) return;
    XtSetSensitive(toggle, sensitive ? True : False);
    if (Widget table = XtParent(toggle) ? XtNameToWidget(XtParent(toggle), "table_button") : nullptr)
        XtSetSensitive(table, sensitive ? True : False);
}
