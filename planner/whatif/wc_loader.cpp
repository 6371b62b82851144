// The loader of measured-data files behind the workload panel and the
// import window: the items selected in a file-selection box read one after
// another by the record's selector, in the calling callback for a few files
// and one per idle call (with a progress chart) for many.
#include <Xm/DialogS.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model.h"
#include "cs_model_files.h"
#include "cs_model_run.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_definitions.h"
#include "pl_shell.h"
#include "pl_whatif.h"
#include "xrt_graph.h"

namespace {

// The one load state of the process: a background load owns it from its
// start to its last file or its Cancel.
struct WcLoad {
    Widget box = nullptr;
    int selector = 0;                     // what the files are read as
    std::vector<std::string> names;       // the selected items, copied at the start
    int next = 0;
    double total = 0.0;                   // bytes of all the selected files
    float progress = 0.0f;
    XtWorkProcId work = 0;
    bool running = false;
    // The progress window, built once under the first box that needed it.
    Widget shell = nullptr, form = nullptr, frame = nullptr, path_label = nullptr, cancel = nullptr;
    Widget graphw = nullptr;
    std::unique_ptr<XrtData, void (*)(XrtData *)> xrt_data{nullptr, [](XrtData *d) { XrtDestroyData(d, true); }};
};

WcLoad wc_load;

Widget wc_file_list(Widget box) {
    return box && XmIsFileSelectionBox(box) ? XmFileSelectionBoxGetChild(box, XmDIALOG_LIST) : nullptr;
}

Widget wc_box_parent(Widget box) { return box && XtParent(box) ? XtParent(box) : box; }

// The texts of the list's selected items, in list order.
std::vector<std::string> wc_selected_items(Widget list) {
    std::vector<std::string> names;
    if (!list) return names;
    int count = 0;
    XmStringTable items = nullptr;
    XtVaGetValues(list, XmNselectedItemCount, &count, XmNselectedItems, &items, nullptr);
    for (int i = 0; i < count && items; ++i) {
        char *text = MxCvtXmStringToChar(items[i]);
        if (text && *text) names.emplace_back(text);
        XtFree(text);
    }
    return names;
}

void wc_set_selection(MxFileSelectData *record, const std::string &path) {
    if (!record) return;
    LibVfree(&record->selection);
    record->selection = static_cast<char *>(LibValloc(path.size() + 1));
    path.copy(record->selection, path.size());
    record->selection[path.size()] = '\0';
}

// Reads one file as the selector says; 1 when it was read.
int wc_read(int selector, const std::string &path) {
    std::string name = path;
    switch (selector) {
    case WC_READ_MERG: return CsClassLoad(name, 0) == 1 ? 1 : 0;
    case WC_READ_CLASS_FILE: return CsClassLoad(name, 1) == 1 ? 1 : 0;
    case WC_READ_NET: return CmdReadNet(path.c_str()) == 1 ? 1 : 0;
    case WC_READ_CONFIG:
        if (CsReadCfg(path.c_str()) != 1) return 0;
        VwDisplayConfiguration(cur_list);
        return 1;
    default: return 0;
    }
}

// The MERG file of the node a MERG or class file just brought in.
std::string wc_merg_of_read(int selector, const std::string &path) {
    if (selector == WC_READ_MERG) return path;
    return CsNodeEntry(merg_list, cur_node);
}

void wc_build_progress(Widget box) {
    Widget shell = XtVaCreatePopupShell("Read Multiple .merg Files", xmDialogShellWidgetClass, box, XmNtitle,
                                        "Read Multiple .merg Files", XmNdeleteResponse, XmUNMAP, nullptr);
    Widget form = XtVaCreateWidget("Form", xmFormWidgetClass, shell, XmNwidth, 650, XmNheight, 185,
                                   XmNautoUnmanage, False, XmNnoResize, True, nullptr);
    XtVaCreateManagedWidget("Reading ", xmLabelWidgetClass, form, XmNx, 5, XmNy, 5, nullptr);
    const std::string blanks(511, ' ');
    XmString text = XmStringCreateLocalized(const_cast<char *>(blanks.c_str()));
    Widget path = XtVaCreateManagedWidget("path", xmLabelWidgetClass, form, XmNx, 77, XmNy, 5, XmNwidth, 700,
                                          XmNrecomputeSize, False, XmNalignment, XmALIGNMENT_BEGINNING,
                                          XmNlabelString, text, nullptr);
    XmStringFree(text);
    Widget frame = XtVaCreateManagedWidget("frame", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                           XmNleftOffset, 10, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 10,
                                           XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 35, XmNheight, 165,
                                           nullptr);
    Widget cancel = XtVaCreateManagedWidget("Cancel", xmPushButtonWidgetClass, form, XmNleftAttachment,
                                            XmATTACH_FORM, XmNleftOffset, 40, XmNtopAttachment, XmATTACH_WIDGET,
                                            XmNtopWidget, frame, XmNtopOffset, 10, nullptr);
    XtAddCallback(cancel, XmNactivateCallback, MsgCb, nullptr);
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, form, XmNrightAttachment,
                                          XmATTACH_FORM, XmNrightOffset, 40, XmNtopAttachment, XmATTACH_WIDGET,
                                          XmNtopWidget, frame, XmNtopOffset, 10, nullptr);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, nullptr);
    wc_load.shell = shell;
    wc_load.form = form;
    wc_load.frame = frame;
    wc_load.path_label = path;
    wc_load.cancel = cancel;
    wc_load.graphw = nullptr;
}

// A fresh chart for this load: one set, a point per selected file (three at
// least), all 0.
void wc_new_chart() {
    const int points = std::max(3, static_cast<int>(wc_load.names.size()));
    wc_load.xrt_data.reset(XrtMakeData(1, 1, points, true));
    float *values = wc_load.xrt_data->Set(0);
    for (int p = 0; p < points; ++p) values[p] = 0.0f;
    if (wc_load.graphw) XtDestroyWidget(wc_load.graphw);
    wc_load.graphw = XtVaCreateManagedWidget(
        "graph", xtXrtGraphWidgetClass, wc_load.frame, xrtData, wc_load.xrt_data.get(), xrtType,
        XRT_TYPE_STACKING_BAR, xrtInvertOrientation, 1, XmNwidth, 400, XmNheight, 100, xrtXAxisShow, 0,
        xrtYAxisMax, XrtFloatToArgVal(100.0f), xrtYAxisMaxUseDefault, 0, xrtYAxisMin, XrtFloatToArgVal(0.0f),
        xrtYAxisMinUseDefault, 0, nullptr);
}

void wc_show_progress(Widget box) {
    if (!wc_load.shell) wc_build_progress(box);
    wc_new_chart();
    MxSetLabelText(wc_load.cancel, "Cancel");
    XtManageChild(wc_load.form);
    XtRealizeWidget(wc_load.shell);
    if (XtWindow(wc_load.shell)) XRaiseWindow(XtDisplay(wc_load.shell), XtWindow(wc_load.shell));
}

void wc_show_fraction() {
    if (!wc_load.xrt_data || !wc_load.graphw) return;
    float *values = wc_load.xrt_data->Set(0);
    values[0] = values[1] = 0.0f;
    values[2] = wc_load.progress * 100.0f;
    XtVaSetValues(wc_load.graphw, xrtData, wc_load.xrt_data.get(), nullptr);
}

// The end of a background load, by its last file or by Cancel.
void wc_end_load() {
    if (wc_load.work) XtRemoveWorkProc(wc_load.work);
    wc_load.work = 0;
    wc_load.next = static_cast<int>(wc_load.names.size());
    wc_load.running = false;
    MxUnmanageWidget(wc_load.form);
    MxStopWatchCursor(wc_box_parent(wc_load.box));
    if (Widget list = wc_file_list(wc_load.box)) XmListDeselectAllItems(list);
}

void wc_forget_box(Widget, XtPointer, XtPointer) {
    // The box a load reads for goes: the load ends, and the progress window
    // (its child) goes with it.
    if (wc_load.work) XtRemoveWorkProc(wc_load.work);
    wc_load = WcLoad{};
}

WcDeviceFormCall wc_device_form = MxCreateUnknownDeviceForm;

// The file the selection text names when it is not among the selected
// items ("" when it names a folder, nothing, or a selected item): only
// selected items are read, so such a name is said and nothing is read.
std::string wc_unselected_name(const MxFileSelectData *record, const std::vector<std::string> &names) {
    namespace fs = std::filesystem;
    std::string typed = record && record->selection ? record->selection : "";
    const auto first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    typed = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
    fs::path path(typed);
    if (path.is_relative() && record->directory && *record->directory) path = fs::path(record->directory) / path;
    std::error_code error;
    if (typed.back() == '/' || fs::is_directory(path, error)) return {};
    const fs::path wanted = path.lexically_normal();
    for (const std::string &name : names)
        if (fs::path(name).lexically_normal() == wanted) return {};
    return path.string();
}

}  // namespace

WcDeviceFormCall WcSetDeviceFormCall(WcDeviceFormCall call) { return std::exchange(wc_device_form, call); }

void wcWriteFile(Widget box, MxFileSelectData *record, XtPointer) {
    if (wc_load.running) {
        LibMessage("LOAD_IN_PROGRESS");
        return;
    }
    Widget busy = wc_box_parent(box);
    MxStartWatchCursor(busy);
    const int selector = record && record->selector ? *record->selector : 0;
    std::vector<std::string> names = wc_selected_items(wc_file_list(box));
    if (const std::string typed = wc_unselected_name(record, names); !typed.empty()) {
        std::error_code error;
        if (!std::filesystem::exists(typed, error))
            LibMessage("FILE_NOT_FOUND", typed.c_str());
        else
            LibMessage("FILE_NOT_SELECTED", typed.c_str());
        MxStopWatchCursor(busy);
        return;
    }
    if (names.empty() || !record) {
        MxStopWatchCursor(busy);
        return;
    }
    if (static_cast<int>(names.size()) < WC_BACKGROUND_FILES) {
        // What each read says goes to the session console: no box waits
        // for OK after every step of a read. Errors still stop in a box.
        const PlConsoleMessages to_console;
        for (const std::string &path : names) {
            config_desc_exists = 0;
            wc_set_selection(record, path);
            if (!wc_read(selector, path)) continue;
            WCupdateFileList(path.c_str());
            if (selector == WC_READ_MERG || selector == WC_READ_CLASS_FILE)
                wc_device_form(wc_merg_of_read(selector, path).c_str());
        }
        LibVfree(&record->selection);
        if (Widget list = wc_file_list(box)) XmListDeselectAllItems(list);
        MxStopWatchCursor(busy);
        return;
    }
    if (wc_load.box != box) {
        if (wc_load.box) XtRemoveCallback(wc_load.box, XmNdestroyCallback, wc_forget_box, nullptr);
        if (wc_load.shell) XtDestroyWidget(wc_load.shell);
        wc_load = WcLoad{};
        wc_load.box = box;
        XtAddCallback(box, XmNdestroyCallback, wc_forget_box, nullptr);
    }
    wc_load.selector = selector;
    wc_load.names = std::move(names);
    wc_load.next = 0;
    wc_load.progress = 0.0f;
    wc_load.total = 0.0;
    for (const std::string &path : wc_load.names) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) wc_load.total += static_cast<double>(info.st_size);
    }
    wc_show_progress(box);
    wc_load.running = true;
    wc_load.work = XtAppAddWorkProc(XtWidgetToApplicationContext(box), wcWriteFileWorkProc, record);
    // The watch cursor stays on the box's parent while the files are read.
}

Boolean wcWriteFileWorkProc(XtPointer client_data) {
    auto *record = static_cast<MxFileSelectData *>(client_data);
    const int count = static_cast<int>(wc_load.names.size());
    if (!wc_load.running || !record || wc_load.next >= count) {
        // Nothing (left) to read: the procedure goes.
        wc_load.work = 0;
        if (wc_load.running) wc_end_load();
        return True;
    }
    const std::string path = wc_load.names[static_cast<std::size_t>(wc_load.next)];
    const bool last = wc_load.next >= count - 1;
    ++wc_load.next;
    wc_set_selection(record, path);
    struct stat info {};
    if (wc_load.total > 0.0 && stat(path.c_str(), &info) == 0)
        wc_load.progress += static_cast<float>(static_cast<double>(info.st_size) / wc_load.total);
    if (wc_load.progress > 1.0f) wc_load.progress = 1.0f;
    wc_show_fraction();
    MxSetLabelText(wc_load.path_label, path.c_str());
    {
        // No box waits for OK between two files: Cancel can be pressed.
        const PlConsoleMessages to_console;
        if (wc_read(wc_load.selector, path)) WCupdateFileList(path.c_str());
    }
    if (!last) return False;
    MxSetLabelText(wc_load.cancel, "Close");
    wc_load.work = 0;
    wc_end_load();
    LibVfree(&record->selection);
    return True;
}

void MsgCb(Widget, XtPointer client_data, XtPointer) {
    if (client_data) return;
    if (!wc_load.running) {
        MxUnmanageWidget(wc_load.form);
        return;
    }
    wc_end_load();
}

void MsgExposeCb(Widget, XtPointer, XtPointer) {}

WcLoadStatus WcLoadState() {
    return {wc_load.running, wc_load.next, static_cast<int>(wc_load.names.size()), wc_load.progress, wc_load.shell};
}
