// The "Hot Devices" window (the devices at or over their saturation
// thresholds) and the "Find Disk" dialog.
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/SelectioB.h>
#include <Xm/SeparatoG.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_shell.h"
#include "view_private.h"

namespace {

// Pads to six characters with two decimals, so 7.5 becomes two blanks and 7.50.
std::string hot_percent(double utilisation) {
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f", utilisation);
    return text;
}

// A comparison with a utilisation that is no number fails.
bool hot(double utilisation, int threshold) { return utilisation >= threshold; }

// The form's parent is the dialog shell made along with it. Destroying the shell takes the form
// with it, whereas destroying the form alone would leave the shell behind.
void hot_close_cb(Widget, XtPointer dialog, XtPointer) {
    if (dialog) XtDestroyWidget(XtParent(static_cast<Widget>(dialog)));
}

}  // namespace

// Collects nodes, nets, servers and disks in that order, each list against its own threshold; a
// utilisation equal to the threshold already counts. Names that are null become empty strings.
// Without a current list the result is empty, which the window treats like having no hot device.
std::vector<VwHotDevice> VwHotDevices() {
    std::vector<VwHotDevice> rows;
    if (!cur_list) return rows;
    for (CsNode *node = cur_list->nodes; node; node = node->Next())
        if (hot(node->cpu_util, CpVcpuThreshold)) {
            // Starts as null so that a lookup which sets nothing ends in an empty type text.
            const char *model = nullptr;
            LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
            rows.push_back({node->name ? node->name : "", hot_percent(node->cpu_util), model ? model : ""});
        }
    for (CsNet *net = cur_list->nets; net; net = net->Next())
        if (hot(net->stats[0], CpVbusThreshold)) {
            // Starts as an empty string, so the row has a valid type even if no text is written
            // into it.
            char type[64] = "";
            LibDecodeNetTypeCode(net->Net() ? net->Net()->net_type : 0, type);
            rows.push_back({net->name ? net->name : "", hot_percent(net->stats[0]), type});
        }
    for (CsServer *server = cur_list->servers; server; server = server->Next())
        if (hot(server->stats[0], CpVhscThreshold))
            rows.push_back({server->name ? server->name : "", hot_percent(server->stats[0]),
                            server->Server() ? server->Server()->server_model : ""});
    for (CsDisk *disk = cur_list->disks; disk; disk = disk->Next())
        if (hot(disk->stats[0], CpVdiskThreshold)) {
            // The disk model's name, as the Device Statistics window shows it.
            const char *type = disk->Disk() ? LibGetDiskType(disk->Disk()->disk_type) : nullptr;
            rows.push_back({disk->name ? disk->name : "", hot_percent(disk->stats[0]), type ? type : ""});
        }
    return rows;
}

// Builds the window anew on each call from the utilisations of that moment; it does not follow
// later changes. Returns null when there is no parent to hang it on or when nothing is hot.
Widget BringUpHotDevicesWindow(Widget w) {
    Widget top = w ? MxTraceParent(w) : nullptr;
    if (!top) return nullptr;
    LibSetWindow(top);
    // The earlier window is found by its widget name and goes first, even if no device is hot any
    // more, so old figures do not stay on the screen.
    if (Widget earlier = XtNameToWidget(top, "*HotDevice")) XtDestroyWidget(XtParent(earlier));
    const std::vector<VwHotDevice> rows = VwHotDevices();
    if (rows.empty()) {
        LibMessage("NO_HOT_DEVICE");
        return nullptr;
    }
    Widget dialog = XmCreateFormDialog(top, const_cast<char *>("HotDevice"), nullptr, 0);
    XtVaSetValues(XtParent(dialog), XmNtitle, "Hot Devices", nullptr);
    Widget work = XtVaCreateManagedWidget("workrc", xmRowColumnWidgetClass, dialog, XmNleftAttachment, XmATTACH_FORM,
                                          XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_FORM, nullptr);
    Widget titles = XtVaCreateManagedWidget("titlerc", xmRowColumnWidgetClass, work, XmNorientation, XmHORIZONTAL,
                                            nullptr);
    // A label gadget without a label string shows its widget name, so the heading serves as both.
    // The fixed width keeps the headings over the columns, whatever the length of their texts.
    for (const char *heading : {"Device Name", "Utilization", "Device Type"})
        XtVaCreateManagedWidget(heading, xmLabelGadgetClass, titles, XmNwidth, 150, XmNrecomputeSize, False, nullptr);
    Widget scrolled = XtVaCreateManagedWidget("sc_win", xmScrolledWindowWidgetClass, work, XmNwidth, 450, XmNheight, 400,
                                              XmNscrollingPolicy, XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED,
                                              nullptr);
    Widget form = XtVaCreateManagedWidget("scrl_form", xmFormWidgetClass, scrolled, nullptr);
    Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, form, XmNorientation, XmHORIZONTAL, nullptr);
    // Three vertical columns side by side instead of one container per device. Rows line up only
    // because each device adds exactly one label to each column.
    Widget columns[3] = {XtVaCreateManagedWidget("rc1", xmRowColumnWidgetClass, rc, nullptr),
                         XtVaCreateManagedWidget("rc2", xmRowColumnWidgetClass, rc, nullptr),
                         XtVaCreateManagedWidget("rc3", xmRowColumnWidgetClass, rc, nullptr)};
    for (const VwHotDevice &row : rows) {
        const std::string *texts[3] = {&row.name, &row.utilisation, &row.type};
        for (int c = 0; c < 3; ++c) {
            Widget label = XtVaCreateManagedWidget("hot", xmLabelGadgetClass, columns[c], XmNwidth, 145,
                                                   XmNrecomputeSize, False, nullptr);
            // All the labels share the widget name "hot", so the text must be set separately. An
            // empty text still gets its label, which keeps the columns in step.
            MxSetLabelText(label, texts[c]->c_str());
        }
    }
    Widget separator = XtVaCreateManagedWidget("Seperator", xmSeparatorGadgetClass, dialog, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, work, XmNleftAttachment, XmATTACH_FORM,
                                               XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget cmd = XtVaCreateManagedWidget("cmdrc", xmRowColumnWidgetClass, dialog, XmNorientation, XmHORIZONTAL,
                                         XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator,
                                         XmNleftAttachment, XmATTACH_FORM, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, cmd, XmNwidth, 70, nullptr);
    // The form is passed as client data so that the callback can reach its shell.
    XtAddCallback(close, XmNactivateCallback, hot_close_cb, dialog);
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonWidgetClass, cmd, XmNwidth, 70, nullptr);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, nullptr);
    // Managing the form pops up its shell, so this comes after all the children exist.
    XtManageChild(dialog);
    return dialog;
}

// ---------------------------------------------------------------- Find Disk

namespace {

// Made on the first call of BringUpFindDiskWindow and then kept, since Cancel only unmanages it.
// The typed-name callback finds the text and list widgets through it.
Widget find_dialog = nullptr;

// The view object through which the disk is served.
VwObject *find_serving_object(const char *disk_name) {
    // The disk's owner gives the name of the server, which is then looked up among nodes, servers
    // and nets, in that order.
    CsDisk *disk = cur_list && disk_name ? CsFind(cur_list->disks, disk_name) : nullptr;
    const char *server = disk && disk->owner ? disk->owner->name : nullptr;
    if (!server) return nullptr;
    if (CsNode *node = CsFind(cur_list->nodes, server)) return node->view_object;
    CsDeviceRecord *record = CsFind(cur_list->servers, server);
    if (!record) record = CsFind(cur_list->nets, server);
    if (!record) return nullptr;
    if (record->view_object) return record->view_object;
    // A server or net without an object in the view is represented by the node that owns it.
    if (record->owner && record->owner->name)
        if (CsNode *node = CsFind(cur_list->nodes, record->owner->name)) return node->view_object;
    return nullptr;
}

// The old selection is removed first, so a disk with no serving object in the view leaves nothing
// highlighted.
void find_highlight(const char *disk) {
    VwSelectionRemoveCb(nullptr);
    if (VwObject *o = find_serving_object(disk)) VwHighlightSelection(o->icon, o);
}

void find_select_cb(Widget, XtPointer, XtPointer call_data) {
    auto *cb = static_cast<XmListCallbackStruct *>(call_data);
    char *text = cb && cb->item ? MxCvtXmStringToChar(cb->item) : nullptr;
    if (text) find_highlight(text);
    // The converted text belongs to this callback. XtFree accepts null, so the case without an
    // item needs no branch.
    XtFree(text);
}

// Enter, Apply and OK: the typed disk found in the list; Apply and OK also
// zoom to it.
void find_typed_cb(Widget, XtPointer zoom, XtPointer) {
    if (!find_dialog) return;
    Widget text = XmSelectionBoxGetChild(find_dialog, XmDIALOG_TEXT);
    Widget list = XmSelectionBoxGetChild(find_dialog, XmDIALOG_LIST);
    char *typed = MxTextGetString(text);
    // The text is copied so that the widget's string can be released at once, before any of the
    // early returns below.
    std::string name = typed ? typed : "";
    XtFree(typed);
    for (char &ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    VwSelectionRemoveCb(nullptr);
    // Disk names keep their case; the list's entry is the one whose name
    // matches the typed text in upper case.
    std::string found;
    for (CsDisk *d = cur_list ? cur_list->disks : nullptr; d; d = d->Next()) {
        std::string upper = d->name ? d->name : "";
        for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (upper == name) found = d->name;
    }
    if (found.empty()) return;
    XmString item = XmStringCreateLocalized(const_cast<char *>(found.c_str()));
    // True makes the list call its selection callback, so find_select_cb highlights the serving
    // object here. The zoom below depends on it, as it asks VwSelectedObject for the result.
    XmListSelectItem(list, item, True);
    // Scrolls the list so that the disk found is its first visible entry.
    XmListSetItem(list, item);
    XmStringFree(item);
    // The client data is null for Enter in the text field, which therefore stops at the highlight,
    // and non-null for Apply and OK.
    if (!zoom) return;
    VwObject *o = VwSelectedObject(0);
    if (!o || !cur_list) return;
    // A server is zoomed to directly. For a net, the first node attached to it takes its place; an
    // object in neither list ends the call here with its highlight left on.
    if (!CsFind(cur_list->servers, o->Name())) {
        CsNet *net = CsFind(cur_list->nets, o->Name());
        if (!net) return;
        CsNode *attached = nullptr;
        // The test of attached in the loop condition stops the search at the first node that has
        // the net.
        for (CsNode *n = cur_list->nodes; n && !attached; n = n->Next())
            if (CsFind(n->nets, net->name)) attached = n;
        if (!attached || !attached->view_object) return;
        VwSelectionRemoveCb(nullptr);
        VwHighlightSelection(attached->view_object->icon, attached->view_object);
        o = attached->view_object;
    }
    VwSelectionRemoveCb(nullptr);
    vwZoomIn(o);
    // The disk is looked up again by name and its view object read only after the zoom, so the
    // highlight goes to the object present then.
    CsDisk *disk = CsFind(cur_list->disks, found.c_str());
    if (disk && disk->view_object) VwHighlightSelection(disk->view_object->icon, disk->view_object);
}

}  // namespace

// The first call builds the dialog and needs a parent; later calls reuse it and ignore the
// argument. The disk list is refilled each time the current list has disks, so a reopened dialog
// shows the present ones.
Widget BringUpFindDiskWindow(Widget parent) {
    if (!find_dialog) {
        if (!parent) return nullptr;
        Arg args[2];
        XtSetArg(args[0], XmNwidth, 400);
        XtSetArg(args[1], XmNheight, 200);
        find_dialog = XmCreateSelectionDialog(parent, const_cast<char *>("Disk List"), args, 2);
        XtVaSetValues(XtParent(find_dialog), XmNtitle, "Find Disk", nullptr);
        // A typed argument carries the length of its string including the final null: 16
        // characters and 1 make 17, 5 and 1 make 6. With XmNautoUnmanage off, the dialog stays up
        // after OK, and the cancel callback has to unmanage it itself.
        XtVaSetValues(find_dialog, XtVaTypedArg, XmNselectionLabelString, XmRString, "Locate this disk", 17,
                      XtVaTypedArg, XmNlistLabelString, XmRString, "Disks", 6, XmNautoUnmanage, False, nullptr);
        Widget list = XmSelectionBoxGetChild(find_dialog, XmDIALOG_LIST);
        XtVaSetValues(list, XmNselectionPolicy, XmSINGLE_SELECT, nullptr);
        XtAddCallback(list, XmNsingleSelectionCallback, find_select_cb, nullptr);
        XtAddCallback(XmSelectionBoxGetChild(find_dialog, XmDIALOG_TEXT), XmNactivateCallback, find_typed_cb, nullptr);
        XtManageChild(XmSelectionBoxGetChild(find_dialog, XmDIALOG_APPLY_BUTTON));
        // The value 1 serves only as a non-null mark that tells find_typed_cb to zoom.
        XtAddCallback(find_dialog, XmNapplyCallback, find_typed_cb, reinterpret_cast<XtPointer>(1L));
        XtAddCallback(find_dialog, XmNokCallback, find_typed_cb, reinterpret_cast<XtPointer>(1L));
        XtAddCallback(find_dialog, XmNcancelCallback, [](Widget w, XtPointer, XtPointer) { XtUnmanageChild(w); },
                      nullptr);
        XtAddCallback(find_dialog, XmNhelpCallback, MxHelpWindowCb, nullptr);
        XtVaSetValues(find_dialog, XmNdefaultButton, XmSelectionBoxGetChild(find_dialog, XmDIALOG_APPLY_BUTTON),
                      nullptr);
    }
    if (cur_list && cur_list->disks)
        LoadWidgetList(XmSelectionBoxGetChild(find_dialog, XmDIALOG_LIST), cur_list->disks);
    XtManageChild(find_dialog);
    return find_dialog;
}
