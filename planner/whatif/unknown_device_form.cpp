// The "Device type selection" form that the reading of a MERG file opens
// for the devices of the node it could not type: the device list, the type
// selection form opened for the selected rows, and the append to the file.
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_definitions.h"
#include "pl_devices.h"
#include "pl_view.h"
#include "xrt_table.h"

namespace {

// The columns are name, device class, vendor and type in that order. The column numbers 0 to 3
// used to fill, update and read back cells rest on it.
constexpr int kUnkdevColumns = 4;
constexpr int kUnkdevWidth = 650;

// State of the single form, shared by the callbacks, which are registered with null client data.
// The dialog, table and button pointers are null while no form is open, and the callbacks test
// them for that. rows is in table order, so a table row number indexes it directly.
struct UnkdevForm {
    std::string path;
    bool done = true;
    Widget dialog = nullptr;
    Widget table = nullptr;
    Widget specify = nullptr;
    std::vector<UnkdevRow> rows;
    // The type selection form of the last "Specify Type...".
    Widget type_form = nullptr, type_list = nullptr, vendor_menu = nullptr;
};
UnkdevForm unkdev_form;

// The configuration view's type selection form: built under the parent for
// the kind code, filled from the databases and managed.
Widget unkdev_view_type_form(Widget parent, int code, const char *title, XtCallbackList ok, XtCallbackList cancel,
                             Widget *list, Widget *vendor_menu) {
    // Both calls below get the address of form, so it is tested only after the second. The menu
    // and the list have to be created before the databases are loaded into them.
    Widget form = nullptr;
    VwCreateVTypeForm(parent, &form, vendor_menu, list, ok, cancel, title, 0);
    VwLoadDeviceVendorInfo(*vendor_menu, *list, &form, code);
    if (form) XtManageChild(form);
    return form;
}
// Called through a pointer so that MxSetUnknownDeviceTypeForm can put another builder in place of
// the configuration view's.
UnkdevTypeFormCall unkdev_type_form_call = unkdev_view_type_form;

// The context says which cell the value setting that follows applies to, so it has to be set
// first.
void unkdev_set_cell(Widget table, int row, int column, const std::string &text) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(text.c_str()));
    XrtTblSetContext(table, row, column);
    XtVaSetValues(table, xrtTblCellValueContext, s, nullptr);
    XmStringFree(s);
}

// The rows of the selected ranges, each once, in order.
std::vector<int> unkdev_selected_rows(Widget table) {
    // The set drops rows covered by two ranges and sorts the rest.
    std::set<int> rows;
    const int count = static_cast<int>(unkdev_form.rows.size());
    for (const XrtTblRange &r : XrtTblGetSelectedRanges(table)) {
        // A range may run upwards or have negative ends. With 5 rows, a range from 3 to 1 gives
        // rows 1 to 3, a negative start gives all five, and a start of 3 with a negative end gives
        // rows 3 and 4.
        const int first = r.start_row < 0 ? 0 : std::min(r.start_row, r.end_row < 0 ? count - 1 : r.end_row);
        const int last = r.start_row < 0 || r.end_row < 0 ? count - 1 : std::max(r.start_row, r.end_row);
        for (int row = std::max(first, 0); row <= last && row < count; ++row) rows.insert(row);
    }
    return {rows.begin(), rows.end()};
}

// Codes are those of unkdevClassCode. Every code other than 1, 2 and 3 shares the adapter title,
// whatever its bus.
const char *unkdev_title(int code) {
    switch (code) {
    case 1: return "CPU";
    case 2: return "Hsc";
    case 3: return "Disk";
    default: return "Adapter";
    }
}

void unkdev_close() {
    // This ends the wait loop in MxCreateUnknownDeviceForm, so every way of closing the form has
    // to come through here.
    unkdev_form.done = true;
    Widget dialog = unkdev_form.dialog;
    // The pointers are cleared before the widgets are destroyed, so that a callback running late
    // finds null and not a dying widget.
    unkdev_form.dialog = unkdev_form.table = unkdev_form.specify = nullptr;
    unkdev_form.type_form = unkdev_form.type_list = unkdev_form.vendor_menu = nullptr;
    // The parent of a Motif form dialog is its own shell. Destroying the shell takes the form and
    // everything below it along.
    if (dialog) XtDestroyWidget(XtParent(dialog));
}

// Closing the window from its frame counts as declining: nothing is appended.
void unkdev_wm_close(Widget w, XtPointer, XtPointer) { unkdevDeclineCb(w, nullptr, nullptr); }

}  // namespace

// Null puts the built-in form back. The previous builder is returned so that a caller can restore
// it later.
UnkdevTypeFormCall MxSetUnknownDeviceTypeForm(UnkdevTypeFormCall call) {
    const UnkdevTypeFormCall old = unkdev_type_form_call;
    unkdev_type_form_call = call ? call : unkdev_view_type_form;
    return old;
}

// Null when no form is open.
Widget MxUnknownDeviceForm() { return unkdev_form.dialog; }

// Dividing by one more than the column count leaves a share over. For the initial 650 this gives
// 130 a column, 520 for the four.
int unkdevColumnWidths(int total) { return total / (kUnkdevColumns + 1); }

void unkdevResizeCb(Widget table, XtPointer, XtPointer call_data) {
    const auto *cbs = static_cast<const XrtTblCallbackStruct *>(call_data);
    if (!cbs || cbs->reason != XRTTBL_REASON_RESIZE) return;
    XrtTblSetContext(table, XRTTBL_ALL, XRTTBL_ALL);
    // A resized table gets 20 pixels more per column than at creation: a width of 800 gives 160 +
    // 20 = 180 for each.
    XtVaSetValues(table, xrtTblPixelWidthContext, unkdevColumnWidths(cbs->width) + 20, nullptr);
}

// Runs on the table's select callback and keeps the "Specify Type..." button in step with the
// selection: sensitive only when the selected rows share one known device class, with that class's
// code stored on the button.
void MxEnableTypeButtonCb(Widget table, XtPointer, XtPointer call_data) {
    auto *cbs = static_cast<XrtTblCallbackStruct *>(call_data);
    if (!cbs) return;
    // Setting doit to False refuses a selection that starts on a label, so column titles cannot be
    // picked.
    if (cbs->row == XRTTBL_LABEL) {
        cbs->doit = False;
        return;
    }
    if (cbs->reason != XRTTBL_REASON_SELECT_END) return;
    // Whole rows are selected, whatever cells the pointer covered.
    const std::vector<int> rows = unkdev_selected_rows(table);
    // The rows were read above because clearing loses them. Each is then selected again from the
    // first to the last column.
    XrtTblClearSelection(table);
    for (const int row : rows) XrtTblSelectRange(table, {row, 0, row, kUnkdevColumns - 1}, true);
    const int code = unkdevSelectionCode(unkdev_form.rows, rows);
    Widget button = unkdev_form.specify;
    // Nothing selected, mixed classes or a class without a code. unkdevSelectionCode has already
    // given the message for mixed classes.
    if (code < 0) {
        if (button) XtSetSensitive(button, False);
        return;
    }
    // A CPU row carries the node's name, so the operating system type is taken from the node of
    // that name in the current list, or from node_ptr when none is found. rows.front() is valid
    // here because code 1 needs at least one selected row.
    if (code == 1 && node_ptr) {
        const std::string &name = unkdev_form.rows[static_cast<std::size_t>(rows.front())].name;
        const CsNode *node = cur_list ? CsFind(cur_list->nodes, name.c_str()) : nullptr;
        VwSetVendorCpuInfo((node ? node : node_ptr)->os_type);
    }
    if (button) {
        // The code travels in the button's user data. unkdevSpecifyTypeCb and unkdevApplyTypeCb
        // both read it from there.
        XtVaSetValues(button, XmNuserData, static_cast<XtPointer>(reinterpret_cast<void *>(static_cast<long>(code))),
                      nullptr);
        XtSetSensitive(button, True);
    }
}

void unkdevSpecifyTypeCb(Widget w, XtPointer, XtPointer) {
    XtPointer data = nullptr;
    XtVaGetValues(w, XmNuserData, &data, nullptr);
    const int code = static_cast<int>(reinterpret_cast<long>(data));
    // Codes start at 1, and user data that was never set reads as 0, so a button without a class
    // does nothing.
    if (code < 1 || !unkdev_form.dialog) return;
    MxStartWatchCursor(unkdev_form.dialog);
    // Each list ends with a record whose callback is null, as Xt expects. OK applies the choice,
    // Cancel only hides the type form.
    static XtCallbackRec ok[] = {{unkdevApplyTypeCb, nullptr}, {nullptr, nullptr}};
    static XtCallbackRec cancel[] = {{unkdevCloseParentCb, nullptr}, {nullptr, nullptr}};
    // Cleared first, so that a builder that sets neither leaves null and unkdevApplyTypeCb returns
    // at once instead of using widgets of an earlier form.
    unkdev_form.type_list = unkdev_form.vendor_menu = nullptr;
    unkdev_form.type_form = unkdev_type_form_call(unkdev_form.dialog, code, unkdev_title(code), ok, cancel,
                                                  &unkdev_form.type_list, &unkdev_form.vendor_menu);
    XtVaSetValues(unkdev_form.specify, XmNuserData, data, nullptr);
    MxStopWatchCursor(unkdev_form.dialog);
}

// OK of the type selection form: reads the chosen type and vendor and applies them to every row
// selected in the device list. Only the model and the table change here; the file is written by
// unkdevAppendCb.
void unkdevApplyTypeCb(Widget, XtPointer, XtPointer) {
    UnkdevForm &f = unkdev_form;
    if (!f.table || !f.type_list) return;
    XmStringTable items = nullptr;
    int count = 0;
    XtVaGetValues(f.type_list, XmNselectedItems, &items, XmNselectedItemCount, &count, nullptr);
    // The list keeps ownership of the items array, so it is not freed. The converted text is the
    // caller's and goes back through XtFree, which accepts null.
    char *chosen = count > 0 && items ? XmCvtXmStringToCT(items[0]) : nullptr;
    const std::string type = chosen ? chosen : "";
    XtFree(chosen);
    // Without a choice the type form stays up and is raised, so the user can pick one and press OK
    // again.
    if (type.empty()) {
        LibMessage("NO_SELECT");
        if (f.type_form) MxRaiseWin(f.type_form);
        return;
    }
    std::string vendor;
    Widget current = nullptr;
    // XmNmenuHistory is the last button chosen in the vendor menu, and its label is the vendor's
    // name. The label string read from it is a copy that has to be freed. Without a current button
    // the vendor stays empty.
    if (f.vendor_menu) XtVaGetValues(f.vendor_menu, XmNmenuHistory, &current, nullptr);
    if (current) {
        XmString label = nullptr;
        XtVaGetValues(current, XmNlabelString, &label, nullptr);
        if (char *text = label ? XmCvtXmStringToCT(label) : nullptr) {
            vendor = text;
            XtFree(text);
        }
        if (label) XmStringFree(label);
    }
    if (f.type_form) XtUnmanageChild(f.type_form);
    XtPointer data = nullptr;
    XtVaGetValues(f.specify, XmNuserData, &data, nullptr);
    const int code = static_cast<int>(reinterpret_cast<long>(data));
    for (const int row : unkdev_selected_rows(f.table)) {
        UnkdevRow &r = f.rows[static_cast<std::size_t>(row)];
        // A row that cannot be applied keeps its old cells, and the loop goes on with the others.
        // On success unkdevApplyType has updated the row, so the cells are taken from it and not
        // from the raw choice.
        if (!unkdevApplyType(node_ptr, r, code, vendor, type)) continue;
        unkdev_set_cell(f.table, row, 2, r.vendor);
        unkdev_set_cell(f.table, row, 3, r.type);
    }
    XtVaSetValues(f.table, xrtTblRepaint, 1, nullptr);
}

void unkdevCloseParentCb(Widget, XtPointer, XtPointer) {
    // The type form is only hidden, and the device list with its selection stays as it was.
    if (unkdev_form.type_form) XtUnmanageChild(unkdev_form.type_form);
}

void unkdevAppendCb(Widget, XtPointer, XtPointer) {
    // The cells are what is written: what the list shows.
    std::vector<UnkdevRow> shown = unkdev_form.rows;
    // Row and column numbers match the order in which MxCreateUnknownDeviceForm filled the table.
    for (std::size_t row = 0; row < shown.size() && unkdev_form.table; ++row) {
        shown[row].name = XrtTblCellText(unkdev_form.table, static_cast<int>(row), 0);
        shown[row].device_class = XrtTblCellText(unkdev_form.table, static_cast<int>(row), 1);
        shown[row].vendor = XrtTblCellText(unkdev_form.table, static_cast<int>(row), 2);
        shown[row].type = XrtTblCellText(unkdev_form.table, static_cast<int>(row), 3);
    }
    // The descriptor is asked for only when config_desc_exists is 0. If writing fails the form
    // stays open with its rows, so the user can try again or decline.
    if (!unkdevAppendRecords(unkdev_form.path, shown, config_desc_exists == 0)) return;
    unkdev_close();
}

void unkdevDeclineCb(Widget, XtPointer, XtPointer) { unkdev_close(); }

// Builds the form and does not return until it is closed. Gives 0 when no form was opened: one is
// already up, there is no main window, or the node has no untyped devices. A null node_ptr yields
// an empty list and so also 0.
int MxCreateUnknownDeviceForm(const char *merg_path) {
    UnkdevForm &f = unkdev_form;
    if (f.dialog) return 0;   // one at a time: the form is modal
    std::vector<UnkdevRow> rows = unkdevListDevices(node_ptr);
    Widget main_window = component[0].widget;
    if (rows.empty() || !main_window) return 0;
    f.path = merg_path ? merg_path : "";
    // Has to be false before the wait loop at the end, or the call would return with the form
    // still on the screen.
    f.done = false;
    f.rows = std::move(rows);

    char title[512];
    if (node_ptr && node_ptr->name)
        std::snprintf(title, sizeof title, "Device type selection for node: %s", node_ptr->name);
    else
        std::snprintf(title, sizeof title, "Device type selection for %s", f.path.c_str());
    Arg args[3];
    // Auto-unmanage is off so that a button press does not take the dialog down by itself; the
    // callbacks decide when it closes.
    XtSetArg(args[0], XmNautoUnmanage, False);
    XtSetArg(args[1], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL);
    XtSetArg(args[2], XmNdeleteResponse, XmDO_NOTHING);
    f.dialog = XmCreateFormDialog(main_window, const_cast<char *>("UnknownDevices"), args, 3);
    Widget shell = XtParent(f.dialog);
    XtVaSetValues(shell, XmNtitle, title, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    // With the delete response set to do nothing, the window manager's close has an effect only
    // through this callback.
    MxMapMainCloseCb(shell, unkdev_wm_close);

    Widget form = XtVaCreateManagedWidget("form1", xmFormWidgetClass, f.dialog, XmNtopAttachment, XmATTACH_FORM,
                                          XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                          XmNbottomAttachment, XmATTACH_FORM, nullptr);
    const int count = static_cast<int>(f.rows.size());
    f.table = XtVaCreateManagedWidget(
        "DeviceList", xtXrtTableWidgetClass, form, xrtTblNumRows, count, xrtTblNumColumns, kUnkdevColumns,
        xrtTblVisibleColumns, kUnkdevColumns, xrtTblVisibleRows, std::min(count, 10), xrtTblShowCellBorders, 0,
        xrtTblSelectionPolicy, XRTTBL_SELECT_MULTIRANGE, xrtTblAllowCellResize, 0, XmNtopAttachment, XmATTACH_FORM,
        XmNtopOffset, 5, XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM,
        XmNrightOffset, 5, nullptr);
    // The texts go in row by row, four to a row, so the cell at row r and column c is text r * 4 +
    // c: the vendor of row 2 is number 10.
    XrtTblCellValueBlock block;
    block.rows = count;
    block.columns = kUnkdevColumns;
    for (const UnkdevRow &row : f.rows)
        for (const std::string *cell : {&row.name, &row.device_class, &row.vendor, &row.type})
            block.texts.push_back(*cell);
    XrtTblSetCellValues(f.table, block);
    static const char *labels[] = {"Name", "Device Class", "Vendor", "Type", nullptr};
    XtVaSetValues(f.table, xrtTblColumnLabels, labels, nullptr);
    XrtTblSetContext(f.table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    // Cells can be neither entered nor edited, so their text changes only through unkdev_set_cell.
    XtVaSetValues(f.table, xrtTblTraversableContext, 0, xrtTblEditableContext, 0, nullptr);
    XrtTblSetContext(f.table, XRTTBL_ALL, XRTTBL_ALL);
    XtVaSetValues(f.table, xrtTblPixelWidthContext, unkdevColumnWidths(kUnkdevWidth), nullptr);
    XtAddCallback(f.table, xrtTblSelectCallback, MxEnableTypeButtonCb, nullptr);
    XtAddCallback(f.table, xrtTblResizeCallback, unkdevResizeCb, nullptr);

    Widget frame = XtVaCreateManagedWidget("Frame", xmFrameWidgetClass, form, XmNtopAttachment, XmATTACH_WIDGET,
                                           XmNtopWidget, f.table, XmNtopOffset, 5, XmNleftAttachment, XmATTACH_FORM,
                                           XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5,
                                           nullptr);
    XmString message = XmStringCreateLtoR(const_cast<char *>("The above devices are not defined. Set device types by \n"
                                                             " selecting devices of the same Device Class and pressing \n"
                                                             " Specify Type. When finished press Append"),
                                          const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaCreateManagedWidget("message_area", xmLabelWidgetClass, frame, XmNlabelString, message, XmNwidth, 460,
                            XmNrecomputeSize, False, nullptr);
    XmStringFree(message);
    Widget separator = XtVaCreateManagedWidget("Seperator", xmSeparatorWidgetClass, form, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, frame, XmNtopOffset, 5,
                                               XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                               nullptr);
    Widget buttons = XtVaCreateManagedWidget(
        "cmdrc", xmRowColumnWidgetClass, form, XmNorientation, XmHORIZONTAL, XmNpacking, XmPACK_COLUMN,
        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator, XmNtopOffset, 5, XmNleftAttachment,
        XmATTACH_FORM, XmNleftOffset, 5, XmNbottomAttachment, XmATTACH_FORM, XmNbottomOffset, 5, nullptr);
    // One entry for each button, created from left to right in array order.
    struct ButtonRow {
        const char *name, *label;
        XtCallbackProc callback;
    };
    const ButtonRow button_rows[] = {
        {"SpecifyType", "Specify Type...", unkdevSpecifyTypeCb},
        {"Append", "Append to .MERG", unkdevAppendCb},
        {"Decline", "Do not append", unkdevDeclineCb},
        {"Help", "Help", MxHelpWindowCb},
    };
    for (const ButtonRow &b : button_rows) {
        XmString label = XmStringCreateLocalized(const_cast<char *>(b.label));
        Widget button =
            XtVaCreateManagedWidget(b.name, xmPushButtonWidgetClass, buttons, XmNlabelString, label, nullptr);
        XmStringFree(label);
        XtAddCallback(button, XmNactivateCallback, b.callback, nullptr);
        // The button is recognised by its callback, not by its label. It starts insensitive
        // because nothing is selected yet; MxEnableTypeButtonCb turns it on.
        if (b.callback == unkdevSpecifyTypeCb) {
            f.specify = button;
            XtSetSensitive(button, False);
        }
    }
    XtManageChild(f.dialog);

    // The caller waits until the form is closed.
    XtAppContext context = XtWidgetToApplicationContext(main_window);
    while (!f.done) XtAppProcessEvent(context, XtIMAll);
    // Tells that the form was shown, whether the user appended or declined. The loop above handles
    // events itself, so the callbacks run inside this call.
    return 1;
}
