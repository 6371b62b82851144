// The model pane's buttons: base model files imported and exported, the
// customise dialogs, the what-if windows, the saturation and report
// windows, and Run Model.
#include <X11/IntrinsicP.h>
#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/ToggleB.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "di_export.h"
#include "di_shared.h"
#include "lib_labels.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "pl_balance.h"
#include "pl_reports.h"
#include "pl_shell.h"
#include "pl_view.h"
#include "pl_whatif.h"

Widget model_main_widgets[MDL_MAIN_SLOTS];
Widget mdl_widgets[MDL_WIDGET_SLOTS];
Widget model_custom_widgets[MDL_CUSTOM_SLOTS];
Widget model_satur_widgets[MDL_SATUR_SLOTS];
MxFileSelectData mdl_import_request, mdl_export_request;
int mdl_file_code;
int mdl_selected_count;

namespace {

// The panel's code for Run Model, pointed to when the disk balancing
// dialog calls the run again after its question.
int mdl_run_tag = MDL_RUN_MODEL;
// The main-window widgets a base model makes usable.
constexpr int kMdlPanelEntries[] = {7, 11, 12, 14, 15};
// The workload pane's buttons that an imported model makes pointless.
constexpr const char *kMdlWorkloadButtons[] = {"Read Data", "BuildModel", "Modify"};

int mdl_tag_of(XtPointer tag) { return tag ? *static_cast<const int *>(tag) : 0; }

bool mdl_has_nodes() { return cur_list && cur_list->nodes; }

char *mdl_copy(std::string_view text) {
    char *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

// A request made afresh: its old texts freed, the code cell, the pattern,
// the title and the panel's callback.
void mdl_prepare_request(MxFileSelectData &request, const char *title) {
    MxFileSelectDataFree(&request);
    request.selector = &mdl_file_code;
    request.pattern = mdl_copy("*.base");
    if (title) request.title = mdl_copy(title);
    request.function = mdlWriteFile;
}

// A customise dialog: managed and raised, fetched on first use under the
// panel's parent.
void mdl_customize(Widget &dialog, const char *name) {
    if (!dialog) {
        Widget parent = model_main_widgets[0] ? model_main_widgets[0] : component[0].widget;
        if (!MxFetchWidgetWithParent(name, &dialog, parent)) return;
    }
    MxManageChild(dialog);
    MxRaiseWin(dialog);
}

void mdl_what_if_editing() {
    if (!mdl_has_nodes()) {
        LibMessage("NO_DATA");
        return;
    }
    Widget &window = model_components[MDL_COMPONENT_EDITING];
    if (!window) {
        window = mdlCreateWhatIfWindow(component[0].widget);
        mdl_selection_win = MxDualPairedListboxCreate(component[0].widget, "Edit Class Profile Customization",
                                                      &mdl_top_select, &mdl_bottom_select);
        MxPairedListBoxSetLabels(&mdl_top_select, "Selected", "Unselected", nullptr, nullptr);
        MxPairedListBoxSetLabels(&mdl_bottom_select, "Selected", "Unselected", nullptr, nullptr);
    }
    MxManageChild(window);
    MxRaiseWin(window);
}

void mdl_what_if_params() {
    Widget &window = model_components[MDL_COMPONENT_PARAMS];
    if (!window) window = mdlCreateWhatIfParamsWindow(component[0].widget);
    MxManageChild(window);
    MxRaiseWin(window);
}

// The disk balancing dialog's shell, when it is open.
Widget mdl_disk_dialog() {
    Widget root = component[0].shell;
    return root ? XtNameToWidget(root, "*BDiskDialog_shell") : nullptr;
}

void mdl_run_model(Widget w) {
    // Only the views that are open have places to save.
    VwSaveAllCoordinates(nullptr);
    Widget disk_dialog = mdl_disk_dialog();
    if (disk_dialog) {
        unsigned char asked = 0;
        sendtoDiskLoadWindow(disk_dialog, 0, &asked, MdlPushbActivateCb, w, &mdl_run_tag);
        if (asked == 1) return;   // the run goes on once the question is answered
    }
    if (!mdl_has_nodes()) {
        LibMessage("NO_DATA");
        return;
    }
    int result = 0;
    {
        // The run's progress and its end are said in the session console.
        const PlConsoleMessages to_console;
        result = CsRunAnalyticalModel();
    }
    VwDisplayStatsWindow(w);
    VwDisplayConfiguration(cur_list);
    if (disk_dialog && result == 1 && (disk_dialog = mdl_disk_dialog()))
        sendtoDiskLoadWindow(disk_dialog, 1, nullptr, nullptr, nullptr, nullptr);
}

void mdl_file_request(Widget w, int code) {
    if (code == MDL_IMPORT) {
        mdl_prepare_request(mdl_import_request, "File Selection: Model File Import");
        mdl_file_code = MDL_IMPORT;
        MxSelectFile(MxFindTopLevelWidget(w), &mdl_import_request);
        return;
    }
    if (!mdl_has_nodes()) {
        LibMessage("NO_DATA");
        return;
    }
    char title[LIB_LINE_SIZE] = "";
    const bool labelled = LibGetLabelString("GEN_FS_TITLE", title, sizeof title) && *title;
    mdl_prepare_request(mdl_export_request, labelled ? title : "File Selection Window");
    mdl_file_code = MDL_EXPORT;
    MxSelectFile(MxFindTopLevelWidget(w), &mdl_export_request);
}

void mdl_impexp(Widget w) {
    if (!mdl_has_nodes()) {
        LibMessage("NO_DATA");
        return;
    }
    mdl_selected_count = 0;
    mdl_prepare_request(mdl_import_request, nullptr);
    mdl_import_request.selector = nullptr;   // the dialog points it at its own code
    CreateImpexpWindow(MxFindTopLevelWidget(w), &mdl_import_request);
}

// The names selected in the box's file list (none: an empty list).
std::vector<std::string> mdl_selected_files(Widget box) {
    std::vector<std::string> names;
    Widget list = XmFileSelectionBoxGetChild(box, XmDIALOG_LIST);
    if (!list) return names;
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(list, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
    for (int i = 0; i < count; ++i) {
        char *text = MxCvtXmStringToChar(items[i]);
        if (text && *text) names.emplace_back(text);
        XtFree(text);
    }
    return names;
}

// Import (107): reads exactly the files selected now; the scenario, the
// list of base model files and the panel stay as they were when the read
// fails.
bool mdl_import(Widget box, MxFileSelectData *request) {
    const std::vector<std::string> names = mdl_selected_files(box);
    mdl_selected_count = static_cast<int>(names.size());
    if (names.empty()) {
        // Only the typed name is taken; nothing is read.
        char *typed = MxTextGetString(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT));
        LibVfree(&request->selection);
        request->selection = mdl_copy(typed ? typed : "");
        XtFree(typed);
        return false;
    }
    LibVfree(&request->selection);
    request->selection = mdl_copy(names.back());
    std::vector<std::string> before = base_list;
    base_list = names;
    if (!CsGetBase(base_list)) {
        base_list = std::move(before);
        return false;
    }
    mdlSetPanelSensitive(1);
    if (Widget pane = component[MAIN_PANE_WORKLOAD].widget)
        for (const char *label : kMdlWorkloadButtons)
            if (Widget button = GetWidget(pane, label, "XmDrawnButton")) XtSetSensitive(button, False);
    return true;
}

// Export (108): the base model under the request's name; the box lists
// the new file.
bool mdl_export(Widget box, MxFileSelectData *request) {
    VwSaveAllCoordinates(nullptr);
    if (!CsPutBase(request->selection)) return false;
    mdlSetPanelSensitive(1);
    // The box's own folder searched again with the request's pattern.
    XmString pattern = XmStringCreateLocalized(const_cast<char *>(request->pattern ? request->pattern : "*.base"));
    XtVaSetValues(box, XmNpattern, pattern, nullptr);
    XmStringFree(pattern);
    XmFileSelectionDoSearch(box, nullptr);
    return true;
}

void mdl_set_toggle(int which, int value) {
    if (!mdlmodify_widgets || which < MDL_CLASS_PROFILE || which > MDL_SERVER_LOAD) return;
    if (!MxIsManaged(mdlmodify_widgets[MDL_WHATIF_WINDOW])) return;
    if (Widget toggle = mdlmodify_widgets[which]) XmToggleButtonSetState(toggle, value ? True : False, False);
}

}  // namespace

void MdlRegisterProcedures() {
    static const PlProcedure procedures[] = {
        {"MdlPushbActivateCb", MdlPushbActivateCb},
        {"MdlCreateWidgetCb", MdlCreateWidgetCb},
        {"MDLCreateCb", MDLCreateCb},
    };
    PlFillProcedures(procedures);
    PlSetMdlToggleHook(mdl_set_toggle);
    PlSetMdlSensitiveHook([](int which, int sensitive) {
        if (mdlmodify_widgets && which >= MDL_CLASS_PROFILE && which <= MDL_SERVER_LOAD && mdlmodify_widgets[which])
            PlSetEditorRowSensitive(mdlmodify_widgets[which], sensitive != 0);
    });
}

void MdlCreateWidgetCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = mdl_tag_of(tag);
    if (slot >= 0 && slot < MDL_MAIN_SLOTS) model_main_widgets[slot] = w;
}

void MDLCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int slot = mdl_tag_of(tag);
    if (slot >= 0 && slot < MDL_WIDGET_SLOTS) mdl_widgets[slot] = w;
}

void MdlPushbActivateCb(Widget w, XtPointer tag, XtPointer) {
    if (w && XtParent(w)) LibSetWindow(XtParent(w));
    const DiWatchCursor watch(component[0].widget);
    switch (mdl_tag_of(tag)) {
    case MDL_CUSTOMIZE: mdl_customize(model_custom_widgets[0], "MODEL_CUSTOMIZE_DIALOG"); break;
    case MDL_CUSTOMIZE_SATURATE: mdl_customize(model_satur_widgets[0], "CUSTOMIZE_SATURATE_DIALOG"); break;
    case MDL_IMPEXP: mdl_impexp(w); break;
    case MDL_WHATIF_EDITING: mdl_what_if_editing(); break;
    case MDL_WHATIF_PARAMS: mdl_what_if_params(); break;
    case MDL_SATURATION:
        if (mdl_has_nodes()) createSaturationWindow(component[0].widget);
        else LibMessage("NO_DATA");
        break;
    case MDL_RUN_MODEL: mdl_run_model(w); break;
    case MDL_REPORTS: MainOpenReportWindow(); break;
    case MDL_IMPORT:
    case MDL_EXPORT: mdl_file_request(w, mdl_tag_of(tag)); break;
    default: break;
    }
}

void mdlWriteFile(Widget box, MxFileSelectData *request, XtPointer) {
    if (!box || !request || request->status != 0 || !request->selection || !request->selector) return;
    bool done = false;
    {
        // The cursor comes back before the box (and maybe its shell) goes.
        const DiWatchCursor watch(XtParent(box) ? XtParent(box) : box);
        switch (*request->selector) {
        case MDL_IMPORT: done = mdl_import(box, request); break;
        case MDL_EXPORT: done = mdl_export(box, request); break;
        default: break;
        }
    }
    if (done) MxSelectFileClose(box);
}

void mdlSetPanelSensitive(int flag) {
    for (int entry : kMdlPanelEntries)
        if (Widget w = component[entry].widget) XtSetSensitive(w, flag ? True : False);
}

Widget GetWidget(Widget parent, const char *label, const char *class_name) {
    if (!parent || !label || !class_name || !XtIsComposite(parent)) return nullptr;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(parent, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) {
        if (std::strcmp(XtClass(children[i])->core_class.class_name, class_name) != 0) continue;
        char *text = MxGetLabelText(children[i]);
        const bool same = text && std::strcmp(text, label) == 0;
        XtFree(text);
        if (same) return children[i];
    }
    return nullptr;
}

void MDLShrinkWindowCb(Widget w, XtPointer, XtPointer) {
    if (!MxIsManaged(mdl_widgets[2])) {
        CloseCb(w, nullptr, nullptr);
        return;
    }
    XtUnmanageChild(mdl_widgets[2]);
    if (mdl_widgets[3] && mdl_widgets[1])
        XtVaSetValues(mdl_widgets[3], XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, mdl_widgets[1], nullptr);
    if (Widget top = MxFindTopLevelWidget(w); top && XtIsShell(top))
        XtVaSetValues(top, XmNtitle, MxIsManaged(mdl_widgets[1]) ? "System Configuration" : "Disk Configuration",
                      nullptr);
}
