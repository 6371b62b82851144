// The workload analysis pane's actions (define, read, restore, coefficients,
// base model) and the WC Editing panel that opens the measured workload's
// editors.
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "lib_labels.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_balance.h"
#include "pl_class_tables.h"
#include "pl_dialogs.h"
#include "pl_load_tables.h"
#include "pl_graph.h"
#include "pl_reports.h"
#include "pl_shell.h"
#include "pl_view.h"
#include "pl_tables.h"
#include "pl_whatif.h"
#include "wc_windows.h"

namespace {

// The panel's file-selection records and their one selector.
MxFileSelectData wc_merg_data{}, wc_class_data{}, wc_base_data{};
// The three records point here, and wcWriteFile reads the value through the record when files are
// chosen. An action must therefore set it before its selection window opens.
int wc_selector = 0;

// The WC Editing panel: 0 the form dialog, 1 to 4 the toggles, 6 Close,
// 7 Help.
std::array<Widget, 11> wc_modify_widgets{};
MxPairedListBox wc_top_select{}, wc_bottom_select{};
Widget wc_selection_win = nullptr;
int wc_last_index = 0;

// Toggle i takes label i - 1, because slot 0 of the widget array is the dialog.
constexpr const char *wc_toggle_labels[] = {"Assigned Class", "Class Profile", "Workload Mix", "Server Load"};

// Client data comes in two forms here. WCActivateCb gets the address of an int, read by this
// function, while the panel's callbacks get the number itself packed into the pointer, as
// wc_client makes it. Mixing them up would dereference a small number such as 6 as an address.
int wc_tag_of(XtPointer client_data) { return client_data ? *static_cast<const int *>(client_data) : 0; }
int wc_value_of(XtPointer client_data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(client_data)); }
XtPointer wc_client(int value) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(value)); }

// The copy comes from LibValloc because the record's strings are released with LibVfree. The text
// must not be null; the extra byte carries the terminating zero.
char *wc_copy(const char *text) {
    const std::size_t n = std::strlen(text);
    auto *copy = static_cast<char *>(LibValloc(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

// Fills an empty record anew (one holding a selected path is kept).
void wc_fill(MxFileSelectData &record, const char *pattern, bool with_title) {
    // Set before the early return, so that a record kept for its selected path also points at the
    // shared selector.
    record.selector = &wc_selector;
    if (record.selection && *record.selection) return;
    // The old pattern is released first, since a record without a selection may have been filled
    // before and would otherwise lose that block.
    LibVfree(&record.pattern);
    record.pattern = wc_copy(pattern);
    if (with_title) {
        char title[LIB_LINE_SIZE] = {};
        LibVfree(&record.title);
        record.title = wc_copy(LibGetLabelString("GEN_FS_TITLE", title, sizeof title) ? title : "File Selection Window");
    }
    record.function = wcWriteFile;
}

// Called once a base model is there. Buttons that have not been created are skipped.
void wc_enable_main_buttons() {
    for (int tag : {7, 11, 12, 14, 15})
        if (component[tag].widget) XtSetSensitive(component[tag].widget, True);
}

void wc_build_model(Widget w) {
    {
        // The build's steps are said in the session console: no box waits
        // for OK once the model is there. An error still stops in its box.
        const PlConsoleMessages to_console;
        // A failed build leaves here before the model is marked as built, so the flags, the
        // statistics window and the buttons stay as they were.
        if (CsBaseModel() != 1) return;
    }
    model_built = 1;
    SetConfigModified(1);
    VwDisplayStatsWindow(w);
    wc_enable_main_buttons();
    RptSetReportTypes(0);
    // The leading asterisk finds the disk window at any depth below the application shell. When it
    // has not been created there is nothing to update and the step is skipped.
    if (component[0].shell)
        if (Widget disks = XtNameToWidget(component[0].shell, "*BDiskDialog_shell"))
            sendtoDiskLoadWindow(disks, 1, nullptr, nullptr, nullptr, nullptr);
}

void wc_restore_files(Widget w) {
    Widget top = w ? MxFindTopLevelWidget(w) : component[0].widget;
    MxStartWatchCursor(top);
    // Only a successful read is announced and resets the report types. The watch cursor is taken
    // down on either result.
    if (CsReadCluster() == 1) {
        LibMessage("MEM_DATA_RESTORED");
        RptSetReportTypes(0);
    }
    MxStopWatchCursor(top);
}

// The toggles' sensitivity follows the definitions and servers there are.
void wc_update_sensitivity() {
    // Workload Mix needs at least one workload, and Server Load needs servers in the current
    // scenario. The other two toggles are left alone here, as wc_open_assigned_class makes its own
    // checks when opened.
    PlSetEditorRowSensitive(wc_modify_widgets[3], nworkload > 0);
    PlSetEditorRowSensitive(wc_modify_widgets[4], cur_list && cur_list->sservers);
}

// Does nothing without a workload. The panel and the customization window are each built on first
// use and then kept; the latter is only created here, and wc_open_class_profile fills its lists
// later.
void wc_show_modify_panel(Widget w) {
    if (!MainHasWorkload()) return;
    Widget parent = component[0].widget ? component[0].widget : w;
    if (!wc_modify_widgets[0]) wcCreateModifyPanel(parent);
    if (!wc_selection_win) {
        wc_selection_win = MxDualPairedListboxCreate(parent, "Edit Class Profile Customization", &wc_top_select,
                                                     &wc_bottom_select);
        MxPairedListBoxSetLabels(&wc_top_select, "Selected", "Unselected", nullptr, nullptr);
        MxPairedListBoxSetLabels(&wc_bottom_select, "Selected", "Unselected", nullptr, nullptr);
    }
    // Repeated at each showing, because workloads or servers may have come or gone since the panel
    // was built.
    wc_update_sensitivity();
    XtManageChild(wc_modify_widgets[0]);
    MxRaiseWin(wc_modify_widgets[0]);
}

void wc_toggle_hook(int which, int value) {
    if (which < 1 || which > 4 || !wc_modify_widgets[0] || !XtIsManaged(wc_modify_widgets[0])) return;
    // The final False sets the toggle without calling its callbacks. With True, a change reported
    // from outside would run wcModifyCb and try to open the editor again.
    XmToggleButtonSetState(wc_modify_widgets[static_cast<std::size_t>(which)], value ? True : False, False);
}

// The panel's Close: the open editors close unapplied through their own
// File menus, then the panel goes.
void wc_close_editors(Widget w, XtPointer, XtPointer) {
    const auto open = [](int index) {
        return wc_modify_widgets[static_cast<std::size_t>(index)] &&
               XmToggleButtonGetState(wc_modify_widgets[static_cast<std::size_t>(index)]);
    };
    // A set toggle is what marks an editor as open, so this must run while the toggles still hold
    // their states. The code 4 closes these three editors unapplied.
    if (open(2)) wqhFileMenuCb(w, wc_client(4), nullptr);
    if (open(1)) eacFileMenuCb(w, wc_client(4), nullptr);
    if (open(4)) eslFileMenuCb(w, wc_client(4), nullptr);
    // The workload mix window finds its state from the widget it is given,
    // so it is handed its own shell; its code for closing unapplied is 6.
    if (open(3) && component[0].shell)
        if (Widget wm = XtNameToWidget(component[0].shell, "*wmDialog_shell")) wmFileMenuCb(wm, wc_client(6), nullptr);
    LoadTablesHide();
}

// The node an editor opens on: the one selected in the configuration view,
// else the scenario's last node.
CsNode *wc_editor_node() {
    // Returns null when there is no scenario or it has no nodes, so callers must allow for that. A
    // selected object that is not a node of this scenario, and so is not found by name, falls
    // through to the last node.
    if (!cur_list) return nullptr;
    if (const char *selected = VwGetSelObject())
        if (CsNode *node = CsFind(cur_list->nodes, selected)) return node;
    CsNode *last = cur_list->nodes;
    while (last && last->Next()) last = last->Next();
    return last;
}

// `table`: the editor on the planner's Table widget instead (its "Table..."
// button).
int wc_open_assigned_class(CsNode *node, bool table = false) {
    // Returns 0 when the editor is refused, which makes wcModifyCb switch the toggle off again.
    // Each refusal has told the user why by then.
    if (cur_list && cur_list->name && std::strcmp(cur_list->name, "MEASURED") != 0) {
        // The users were measured; another scenario has none of its own.
        LibMessage("ASSIGN_MEASURED_ONLY", cur_list->name);
        return 0;
    }
    if (!cur_list || !cur_list->name || !node) {
        LibMessage("NO_USER_PROFILE");
        return 0;
    }
    // The higher limit has to be tested first, since a state of 6 also passes the test for 3.
    // State 7 reports NO_USER_PROFILE, state 4 reports REREAD_MERG, and state 2 goes on to the
    // editor.
    if (node->node_state >= 6) {
        LibMessage("NO_USER_PROFILE");
        return 0;
    }
    if (node->node_state >= 3) {
        LibMessage("REREAD_MERG");
        return 0;
    }
    // The editor works on the node data held in memory. If that belongs to another node, or there
    // is none, the node is made current and its files are processed again, each looked up by node
    // number in its own list.
    bool reread = false;
    const char *in_memory = GetNodeNameInMemory();
    if (!in_memory || !node->name || std::strcmp(in_memory, node->name) != 0) {
        node_ptr = node;
        cur_node = static_cast<std::int16_t>(node->number);
        processMergFile(CsNodeEntry(merg_list, node->number), CsNodeEntry(clas_list, node->number),
                        CsNodeEntry(node_list, node->number), 1);
        reread = true;
    }
    const int result = table ? PlOpenTableWindow(EAC_TABLE_WINDOW, nullptr, nullptr) : createEacTable(wc_modify_widgets[0]);
    // The icon changes only after a reread; a node whose data was already in memory keeps its
    // background.
    if (reread && node->view_object && node->view_object->icon) MxToggleBackground(node->view_object->icon);
    return result;
}

int wc_open_class_profile(CsNode *node, bool table = false) {
    node_ptr = node;
    // Rebuilds only the left list of a pair, so a repeated opening does not double the entries.
    // The right list is not touched here. Position 0 appends, which keeps the storage order, and
    // the list copies each string, so it can be freed at once.
    auto fill = [](MxPairedListBox &box, const LibStorageRecord *first) {
        MxPairedListBoxWidgets *parts = box.Widgets();
        if (!parts || !parts->left_list) return;
        XmListDeleteAllItems(parts->left_list);
        for (const LibStorageRecord *r = first; r; r = r->next) {
            if (!r->name) continue;
            XmString item = XmStringCreateLocalized(r->name);
            XmListAddItemUnselected(parts->left_list, item, 0);
            XmStringFree(item);
        }
    };
    // Nodes go to the upper pair and class definitions to the lower one. Without a scenario both
    // left lists end up empty.
    fill(wc_top_select, cur_list ? cur_list->nodes : nullptr);
    fill(wc_bottom_select, cur_list ? cur_list->class_defs : nullptr);
    if (table) {
        // Without classes chosen in the customization window, every class.
        MxPairedListBoxWidgets *chosen = wc_bottom_select.widgets ? wc_bottom_select.Widgets() : nullptr;
        // The count stays 0 when the customization window has no lists yet, and that counts as no
        // choice: a null selection is passed. With two classes in the right list the pair itself
        // is passed.
        int count = 0;
        if (chosen && chosen->right_list) XtVaGetValues(chosen->right_list, XmNitemCount, &count, nullptr);
        return PlOpenTableWindow(WQH_TABLE_WINDOW, nullptr, count > 0 ? &wc_bottom_select : nullptr);
    }
    return createWqhTable(wc_modify_widgets[0], &wc_top_select, &wc_bottom_select);
}

// "Table...": the assigned-class or class-profile editor on the planner's
// Table widget, for the node the toggle would pick.
void wc_table_cb(Widget w, XtPointer client_data, XtPointer) {
    const int index = wc_value_of(client_data);
    Widget top = w ? MxFindTopLevelWidget(w) : component[0].widget;
    LibSetWindow(top);
    MxStartWatchCursor(top);
    // Results are ignored on this path: the table windows open beside the toggles, so a refusal
    // has no toggle to put back. Mix and server load are skipped without a node.
    CsNode *node = wc_editor_node();
    if (index == 1)
        wc_open_assigned_class(node, true);
    else if (index == 2)
        wc_open_class_profile(node, true);
    else if (index == 3 && node)
        BringUpWorkloadMixWindow(w ? w : top, node);
    else if (index == 4 && node) {
        // Set before the call because the server load window is given only a widget and no node.
        node_ptr = node;
        BringUpEditServerLoadWindow(w ? w : top);
    }
    MxStopWatchCursor(top);
}

}  // namespace

void WcRegisterProcedures() {
    static const PlProcedure procedures[] = {{"WCActivateCb", WCActivateCb}};
    PlFillProcedures(procedures);
    WcRegisterFilesReadList();
    PlSetWcToggleHook(wc_toggle_hook);
    // The toggle is looked up at each call, not captured, because the panel may be built long
    // after this registration.
    PlSetWcSensitiveHook([](int which, int sensitive) {
        PlSetEditorRowSensitive(WcModifyToggle(which), sensitive != 0);
    });
}

// These three hand out the panel's own static records, so the addresses stay the same for the life
// of the process and the caller must not free the structures themselves.
MxFileSelectData *WcMergRecord() { return &wc_merg_data; }
MxFileSelectData *WcClassFileRecord() { return &wc_class_data; }
MxFileSelectData *WcBaseRecord() { return &wc_base_data; }

// The tag is read through the client data; null gives 0, which matches no case and does nothing
// beyond setting the message window.
void WCActivateCb(Widget w, XtPointer client_data, XtPointer) {
    Widget parent = w && XtParent(w) ? XtParent(w) : component[0].widget;
    LibSetWindow(parent);
    const int tag = wc_tag_of(client_data);
    switch (tag) {
    case 47:
    case 48:
    case 50: {
        // The scale holds whole numbers in tenths: a reading of 25 stores 2.5. Tag 47 sets
        // coefficient 0, tag 48 sets 1 and tag 50 sets 3. A widget that is not a scale leaves the
        // value at 0.
        int value = 0;
        if (w && XmIsScale(w)) XmScaleGetValue(w, &value);
        coef[tag == 47 ? 0 : tag == 48 ? 1 : 3] = value / 10.0;
        break;
    }
    case 100:
        MxStartWatchCursor(parent);
        CreateClassificationWindow(w);
        MxStopWatchCursor(parent);
        // The records are released once the classification window is up, and wc_fill sets them up
        // again at the next read.
        for (MxFileSelectData *record : {&wc_merg_data, &wc_class_data, &wc_base_data}) MxFileSelectDataFree(record);
        break;
    case 101:
        MxStartWatchCursor(parent);
        wc_build_model(w);
        MxStopWatchCursor(parent);
        break;
    case 102:
        // Reading measured data needs class definitions to sort it into, unless automatic classes
        // are switched on.
        if (!(cur_list && cur_list->class_defs) && !CpVautoClass) {
            LibMessage("NO_CLASSES");
            break;
        }
        wc_fill(wc_merg_data, "*.merg", false);
        wc_selector = WC_READ_MERG;
        MxStartWatchCursor(parent);
        readDataWindow(component[0].shell ? component[0].shell : parent, &wc_merg_data);
        MxStopWatchCursor(parent);
        break;
    case 103: wc_show_modify_panel(w); break;
    case 110: wc_restore_files(w); break;
    case 111:
        wc_fill(wc_merg_data, "*.merg", true);
        wc_selector = WC_READ_MERG;
        break;
    case 112:
        wc_fill(wc_base_data, "*.base", true);
        wc_selector = WC_READ_NET;
        MxSelectFile(w ? w : parent, &wc_base_data);
        break;
    case 114:
        wc_fill(wc_class_data, "*.clas", true);
        wc_selector = WC_READ_CLASS_FILE;
        break;
    default: break;
    }
}

Widget wcCreateModifyPanel(Widget parent) {
    // Slot 0 doubles as the mark that the panel exists, so a second call returns the same dialog
    // and ignores the parent.
    if (wc_modify_widgets[0]) return wc_modify_widgets[0];
    char title[LIB_LINE_SIZE] = {};
    // A title of its own: the model pane's What-If Editing window has its
    // label, and two windows of one title cannot be told apart.
    if (!LibGetLabelString("WC_MOD_EDITING", title, sizeof title) || !*title) std::strcpy(title, "WC Editing");
    XmString text = XmStringCreateLocalized(title);
    Widget dialog = XmCreateFormDialog(parent, const_cast<char *>("WC Editing"), nullptr, 0);
    // Motif would otherwise take the dialog down by itself when a button in it is activated. Here
    // it goes only when wcModifyCb receives 6.
    XtVaSetValues(dialog, XmNautoUnmanage, False, XmNdialogTitle, text, nullptr);
    XmStringFree(text);
    wc_modify_widgets[0] = dialog;
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, dialog, XmNtopAttachment, XmATTACH_FORM,
                                          XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                          XmNbottomAttachment, XmATTACH_FORM, XmNmarginWidth, 10, XmNmarginHeight,
                                          10, nullptr);
    Widget optrc = XtVaCreateManagedWidget("optrc", xmRowColumnWidgetClass, form, XmNorientation, XmVERTICAL,
                                           XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                           XmNrightAttachment, XmATTACH_FORM, nullptr);
    // The packed number i reaches the callbacks as client data and is also the slot of the
    // returned toggle, so both must stay in step with the cases in wcOpenEditor and wc_table_cb.
    for (int i = 1; i <= 4; ++i)
        wc_modify_widgets[static_cast<std::size_t>(i)] =
            PlEditorRow(optrc, i, wc_toggle_labels[i - 1], wcModifyCb, wc_table_cb, wc_client(i));
    // Has to follow the loop, since it works on the toggles in slots 3 and 4.
    wc_update_sensitivity();
    Widget separator = XtVaCreateManagedWidget("Seperator", xmSeparatorWidgetClass, form, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, optrc, XmNtopOffset, 8,
                                               XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                               nullptr);
    Widget cmdrc = XtVaCreateManagedWidget("cmdrc", xmRowColumnWidgetClass, form, XmNorientation, XmHORIZONTAL,
                                           XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator,
                                           XmNtopOffset, 8, XmNleftAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                           XmATTACH_FORM, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, cmdrc, nullptr);
    // This callback must run before the next one: it reads the toggles to find the open editors,
    // and wcModifyCb with 6 clears all four.
    XtAddCallback(close, XmNactivateCallback, wc_close_editors, nullptr);
    XtAddCallback(close, XmNactivateCallback, wcModifyCb, wc_client(6));
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, cmdrc, nullptr);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, dialog);
    wc_modify_widgets[6] = close;
    wc_modify_widgets[7] = help;
    WcSetIcon(dialog);
    return dialog;
}

void wcModifyCb(Widget w, XtPointer client_data, XtPointer) {
    const int index = wc_value_of(client_data);
    if (index == 6) {
        // Cleared without notification, so this callback is not entered again for each toggle.
        for (int i = 1; i <= 4; ++i)
            if (Widget t = wc_modify_widgets[static_cast<std::size_t>(i)]) XmToggleButtonSetState(t, False, False);
        MxUnmanageWidget(wc_modify_widgets[0]);
        return;
    }
    if (index < 1 || index > 4 || !w) return;
    // Motif has already changed the toggle when this runs. An unset state therefore means the user
    // clicked a set toggle, and it is put back.
    if (!XmToggleButtonGetState(w)) {
        // An editor closes through its own window or the panel's Close.
        XmToggleButtonSetState(w, True, False);
        return;
    }
    wc_last_index = index;
    // The toggle was set by the click itself, so a refused opening has to take it back; otherwise
    // the panel would show an editor that is not there.
    if (wcOpenEditor(w, &index) == 0) XmToggleButtonSetState(w, False, False);
}

// Returns 0 when the editor did not open. A null index or a number outside 1 to 4 opens nothing
// and still returns 1.
int wcOpenEditor(Widget w, const int *index) {
    Widget top = w ? MxFindTopLevelWidget(w) : component[0].widget;
    LibSetWindow(top);
    MxStartWatchCursor(top);
    CsNode *node = wc_editor_node();
    int result = 1;
    switch (index ? *index : 0) {
    case 1: result = wc_open_assigned_class(node); break;
    case 2: result = wc_open_class_profile(node); break;
    case 3:
        // The mix and server load editors are given only the widget, so the node is left in
        // node_ptr before they are created.
        node_ptr = node;
        result = createWmGraph(w);
        break;
    case 4:
        node_ptr = node;
        recompute_wand_sstrans = 1;
        result = createEslTable(w);
        break;
    default: break;
    }
    // The cases leave by break and not by return, so that each path gets here and the watch cursor
    // ends.
    MxStopWatchCursor(top);
    return result;
}

Widget WcModifyPanel() { return wc_modify_widgets[0]; }
// Gives null for a number outside 1 to 4, which keeps the dialog and the Close and Help buttons
// out of reach, and also before the panel is built.
Widget WcModifyToggle(int index) {
    return index >= 1 && index <= 4 ? wc_modify_widgets[static_cast<std::size_t>(index)] : nullptr;
}
