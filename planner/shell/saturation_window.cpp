// The Saturation Analysis window: a scenario name, the step size and the
// maximum number of steps, whether the model keeps the grown load; Run with
// a progress line and a Halt button between steps, then the devices at or
// over their thresholds and the saturation report the report window shows.
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Separator.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cs_model.h"
#include "cs_saturation.h"
#include "cs_session.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "pl_dialogs.h"
#include "pl_reports.h"

// Builds the saturation analysis dialog and drives one run from it. createSaturationWindow fills
// saturation_widgets, and the other functions reach the window through that table, so a null slot
// means a widget that is not there. Buttons arrive in saturationCb by tag; Run puts the fields
// into the Model settings, registers hooks and calls CsSaturationRun, which returns when the run
// has ended. Meanwhile the hooks write the progress line, dispatch events so that Halt can be
// pressed, and fill the device list.
Widget saturation_widgets[SAT_WIDGETS];

namespace {

// Set after a run that ended normally; the next Run empties the list first.
int sat_hot_list = 0;
// A run of the window is in progress (its tables, flags and base load are
// single globals): a second Run is refused until it has ended.
bool sat_running = false;
// The name of the run in progress, for the saturation report's page header.
std::string sat_run_name;

// The tag travels in the pointer value itself, so no storage has to outlive the callback;
// saturationCb turns it back through the same intptr_t cast.
XtPointer sat_tag_data(int tag) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(tag)); }

// Rows stack downwards by hanging each on the one before; a null `above` hangs the row on the
// form's own top edge, where XmNtopWidget plays no part.
Widget sat_row(const char *name, Widget parent, Widget above, unsigned char orientation) {
    return XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, parent, XmNorientation, orientation,
                                   XmNtopAttachment, above ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above,
                                   XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
}

Widget sat_separator(const char *name, Widget parent, Widget above) {
    return XtVaCreateManagedWidget(name, xmSeparatorWidgetClass, parent, XmNtopAttachment, XmATTACH_WIDGET,
                                   XmNtopWidget, above, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                   XmATTACH_FORM, nullptr);
}

Widget sat_label_gadget(const char *name, Widget parent) {
    return XtVaCreateManagedWidget(name, xmLabelGadgetClass, parent, nullptr);
}

// A one-line scrolled text `width` pixels wide holding `value`.
Widget sat_text(const char *name, Widget parent, int width, const char *value) {
    Arg args[6];
    Cardinal n = 0;
    XtSetArg(args[n], XmNwidth, width); ++n;
    XtSetArg(args[n], XmNscrollHorizontal, False); ++n;
    XtSetArg(args[n], XmNeditMode, XmSINGLE_LINE_EDIT); ++n;
    XtSetArg(args[n], XmNrows, 1); ++n;
    XtSetArg(args[n], XmNscrollVertical, False); ++n;
    XtSetArg(args[n], XmNvalue, value); ++n;
    Widget text = XmCreateScrolledText(parent, const_cast<char *>(name), args, n);
    XtManageChild(text);
    return text;
}

Widget sat_button(const char *name, Widget parent, int tag) {
    Widget b = XtVaCreateManagedWidget(name, xmPushButtonGadgetClass, parent, nullptr);
    // The buttons made here share one callback and differ by their tags, so a new button also
    // needs a case in saturationCb.
    XtAddCallback(b, XmNactivateCallback, saturationCb, sat_tag_data(tag));
    return b;
}

int sat_setting(const char *key) {
    int value = 0;
    LibGetResource("Model", key, &value);
    return value;
}

std::string sat_setting_text(const char *key) { return std::to_string(sat_setting(key)); }

std::string sat_text_of(Widget w) {
    // XmTextGetString hands over an allocated copy, which is released once the string holds it;
    // XtFree accepts the null of a missing widget.
    char *text = w ? XmTextGetString(w) : nullptr;
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

// The three columns of the device list.
void sat_make_columns() {
    // Runs while the window is built and again from clearHotDeviceWindow, so SAT_SCRLFORM must
    // exist first. The row is managed after its three columns are in it, which avoids a new layout
    // for each column.
    Widget form = saturation_widgets[SAT_SCRLFORM];
    saturation_widgets[SAT_RCZ] = XtVaCreateWidget("rcz", xmRowColumnWidgetClass, form, XmNorientation, XmHORIZONTAL,
                                                   XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                                   nullptr);
    for (int slot : {SAT_RC1, SAT_RC2, SAT_RC3}) {
        const char *name = slot == SAT_RC1 ? "rc1" : slot == SAT_RC2 ? "rc2" : "rc3";
        saturation_widgets[slot] =
            XtVaCreateManagedWidget(name, xmRowColumnWidgetClass, saturation_widgets[SAT_RCZ], XmNorientation,
                                    XmVERTICAL, nullptr);
    }
    XtManageChild(saturation_widgets[SAT_RCZ]);
}

void sat_device_label(int column, const char *text, int width) {
    // Nothing but equal counts keeps a device's three labels on one line: sat_device adds to the
    // columns in step, and leaving one out for an empty value would shift the later rows.
    Widget w = saturation_widgets[column];
    if (!w) return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(text));
    XtVaCreateManagedWidget("device", xmLabelGadgetClass, w, XmNlabelString, s, XmNwidth, width, XmNrecomputeSize,
                            False, XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    XmStringFree(s);
}

void sat_device(const char *name, double utilisation, const char *type) {
    char value[32];
    // Two decimals in at least six places: 87.456 becomes " 87.46" and 100 becomes "100.00".
    std::snprintf(value, sizeof value, "%6.2f", utilisation);
    sat_device_label(SAT_RC1, name ? name : "", 250);
    sat_device_label(SAT_RC2, value, 100);
    sat_device_label(SAT_RC3, type && *type ? type : "UNKNOWN", 250);
}

void sat_set_sensitive(Widget w, bool sensitive) {
    if (w) XtSetSensitive(w, sensitive ? True : False);
}

// While this is null, Advanced... is answered with a message; SaturationSetAdvancedCall installs
// the function.
SaturationAdvancedCall sat_advanced_call = nullptr;

}  // namespace

SaturationAdvancedCall SaturationSetAdvancedCall(SaturationAdvancedCall call) {
    const SaturationAdvancedCall old = sat_advanced_call;
    sat_advanced_call = call;
    return old;
}

int SaturationRunning() { return sat_running ? 1 : 0; }

const char *SaturationNetTypeName(int type) {
    switch (type) {
    case 4: return "ETHERNET";
    case 3: return "FDDI";
    case 7: return "TOKENRING";
    case 1: return "CI";
    case 2: return "DSSI";
    case 8: return "POINT";
    case 6: return "SCSI";
    case 9: return "MC";
    case 11: return "FC";
    case 10: return "GSMI";
    default: return "UNKNOWN";
    }
}

int createSaturationWindow(Widget parent) {
    Widget *w = saturation_widgets;
    // The slots are emptied before anything is created, so a pointer left from an earlier window
    // cannot be taken for a widget of this one. The new device list is empty too, hence the reset
    // of sat_hot_list.
    for (int i = 0; i < SAT_WIDGETS; ++i) w[i] = nullptr;
    sat_hot_list = 0;
    XmString title = XmStringCreateLocalized(const_cast<char *>("Saturation Analysis"));
    Arg args[3];
    Cardinal n = 0;
    XtSetArg(args[n], XmNdialogTitle, title); ++n;
    XtSetArg(args[n], XmNautoUnmanage, False); ++n;
    w[SAT_DIALOG] = XmCreateFormDialog(parent, const_cast<char *>("Saturation Analysis"), args, n);
    XmStringFree(title);
    w[SAT_FORM] = XtVaCreateWidget("form", xmFormWidgetClass, w[SAT_DIALOG], XmNtopAttachment, XmATTACH_FORM,
                                   XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                   XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget form = w[SAT_FORM];

    w[SAT_NAME_RC] = sat_row("namerc", form, nullptr, XmHORIZONTAL);
    w[SAT_NAME_LABEL] = sat_label_gadget("Scenario name", w[SAT_NAME_RC]);
    w[SAT_NAME] = sat_text("SatName", w[SAT_NAME_RC], 350, "");

    w[SAT_OPT_RC] = sat_row("optrc", form, w[SAT_NAME_RC], XmHORIZONTAL);
    w[SAT_RADIO] = XmCreateRadioBox(w[SAT_OPT_RC], const_cast<char *>("Radio"), nullptr, 0);
    XtVaSetValues(w[SAT_RADIO], XmNorientation, XmVERTICAL, XmNborderWidth, 1, nullptr);
    w[SAT_KEEP] = XtVaCreateManagedWidget("Keep Results", xmToggleButtonWidgetClass, w[SAT_RADIO], nullptr);
    // Starts set, so a run gives the load back unless the user picks Keep Results; the radio box
    // keeps the two exclusive.
    w[SAT_RETURN] = XtVaCreateManagedWidget("Return Results", xmToggleButtonWidgetClass, w[SAT_RADIO], XmNset,
                                            True, nullptr);
    XtManageChild(w[SAT_RADIO]);
    w[SAT_STEP_LABEL] = sat_label_gadget("Step Size", w[SAT_OPT_RC]);
    w[SAT_STEP] = sat_text("TSS", w[SAT_OPT_RC], 50, sat_setting_text("StepSize").c_str());
    w[SAT_MAX_LABEL] = sat_label_gadget("Maximum Steps", w[SAT_OPT_RC]);
    w[SAT_MAX] = sat_text("TMaxStep", w[SAT_OPT_RC], 50, sat_setting_text("MaximumSteps").c_str());
    w[SAT_RCXX] = XtVaCreateManagedWidget("rcxx", xmRowColumnWidgetClass, w[SAT_OPT_RC], XmNorientation, XmVERTICAL,
                                          nullptr);
    w[SAT_THRESHOLDS] = sat_button("Thresholds...", w[SAT_RCXX], SAT_THRESHOLDS_TAG);
    w[SAT_ADVANCED] = sat_button("Advanced...", w[SAT_RCXX], SAT_ADVANCED_TAG);

    w[SAT_SEP1] = sat_separator("Sep1", form, w[SAT_OPT_RC]);
    w[SAT_HOT_RC] = sat_row("hotrc", form, w[SAT_SEP1], XmVERTICAL);
    w[SAT_HOT_LABEL] = sat_label_gadget("Saturated Devices", w[SAT_HOT_RC]);
    w[SAT_HOTLIST] = XtVaCreateManagedWidget("hotlist", xmScrolledWindowWidgetClass, w[SAT_HOT_RC],
                                             XmNscrollingPolicy, XmAUTOMATIC, XmNheight, 200, XmNwidth, 350,
                                             XmNborderWidth, 1, nullptr);
    w[SAT_SCRLFORM] = XtVaCreateWidget("scrlform", xmFormWidgetClass, w[SAT_HOTLIST], nullptr);
    sat_make_columns();
    XtManageChild(w[SAT_SCRLFORM]);

    w[SAT_STATUS_RC] = sat_row("cmdrc", form, w[SAT_HOT_RC], XmHORIZONTAL);
    w[SAT_STATUS] = XtVaCreateManagedWidget("LabelStringForStatusOfModel", xmLabelWidgetClass, w[SAT_STATUS_RC],
                                            XmNborderWidth, 1, nullptr);
    w[SAT_PROGRESS] = XtVaCreateManagedWidget("LabelStringForAddtionalLoad", xmLabelWidgetClass, w[SAT_STATUS_RC],
                                              XmNborderWidth, 1, nullptr);
    w[SAT_SEP] = sat_separator("Sep", form, w[SAT_STATUS_RC]);
    w[SAT_CMD_RC] = sat_row("cmdrc", form, w[SAT_SEP], XmHORIZONTAL);
    XtVaSetValues(w[SAT_CMD_RC], XmNbottomAttachment, XmATTACH_FORM, nullptr);
    w[SAT_RUN_BUTTON] = sat_button("Run", w[SAT_CMD_RC], SAT_RUN);
    w[SAT_HALT_BUTTON] = sat_button("Halt", w[SAT_CMD_RC], SAT_HALT);
    XtSetSensitive(w[SAT_HALT_BUTTON], False);
    w[SAT_CLOSE_BUTTON] = sat_button("Close", w[SAT_CMD_RC], SAT_CLOSE);
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonGadgetClass, w[SAT_CMD_RC], nullptr);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, nullptr);

    XtManageChild(form);
    CsSetSaturationStatus("Model not run", "blue");
    CsSetSaturationProgress(" ");
    XtManageChild(w[SAT_DIALOG]);
    return 1;
}

void CsSetSaturationStatus(const char *text, const char *colour) {
    Widget label = saturation_widgets[SAT_STATUS];
    // A missing label or a null text is ignored, and a null colour leaves the foreground as it is.
    if (!label || !text) return;
    MxSetLabelText(label, text);
    if (colour) XtVaSetValues(label, XmNforeground, MxCreatePixel(XtDisplay(label), colour, 1), nullptr);
    // Repaints at once: during a run control is inside CsSaturationRun, so the exposure cannot
    // wait for the main event loop.
    XmUpdateDisplay(label);
}

void CsSetSaturationProgress(const char *text) {
    Widget label = saturation_widgets[SAT_PROGRESS];
    if (!label || !text) return;
    MxSetLabelText(label, text);
    XmUpdateDisplay(label);
}

void clearHotDeviceWindow() {
    Widget *w = saturation_widgets;
    if (!w[SAT_SCRLFORM]) return;
    XtUnmanageChild(w[SAT_SCRLFORM]);
    for (int slot : {SAT_RCZ, SAT_RC1, SAT_RC2, SAT_RC3})
        if (w[slot]) XtUnmanageChild(w[slot]);
    // Destroying the row takes its columns and their labels with it, so the four slots are nulled
    // together before sat_make_columns fills them again. Inside a callback Xt puts off the real
    // destruction until the dispatch ends; the row, unmanaged above, takes no room meanwhile.
    if (w[SAT_RCZ]) XtDestroyWidget(w[SAT_RCZ]);
    w[SAT_RCZ] = w[SAT_RC1] = w[SAT_RC2] = w[SAT_RC3] = nullptr;
    sat_make_columns();
    XtManageChild(w[SAT_SCRLFORM]);
}

void loadHotDeviceWindow() {
    // Adds to whatever the columns already hold; emptying them is clearHotDeviceWindow's work.
    // Processors come first, then nets, servers, disks and sservers, each in the order of its
    // chain.
    CsScenarioList *list = cur_list;
    if (!list || !saturation_widgets[SAT_RC1]) return;
    // Thresholds are whole numbers and equality counts: at 70 a utilisation of 70.0 is listed. The
    // unrounded value is compared, so 69.996 is left out although it would print as 70.00.
    const double cpu = sat_setting("CpuThreshold"), bus = sat_setting("BusThreshold"),
                 hsc = sat_setting("HscThreshold"), disk = sat_setting("DiskThreshold"),
                 sserver = sat_setting("SserverThreshold");
    for (const CsNode *node = list->nodes; node; node = node->Next()) {
        if (node->cpu_util < cpu) continue;
        const char *model = nullptr;
        LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
        sat_device(node->name, node->cpu_util, model);
    }
    for (const CsDeviceRecord *r = list->nets; r; r = r->Next())
        if (r->stats[0] >= bus) sat_device(r->name, r->stats[0], SaturationNetTypeName(r->Net() ? r->Net()->net_type : 0));
    for (const CsDeviceRecord *r = list->servers; r; r = r->Next())
        if (r->stats[0] >= hsc) sat_device(r->name, r->stats[0], r->Server() ? r->Server()->server_model : nullptr);
    for (const CsDeviceRecord *r = list->disks; r; r = r->Next())
        if (r->stats[0] >= disk) sat_device(r->name, r->stats[0], r->Disk() ? LibGetDiskType(r->Disk()->disk_type) : nullptr);
    for (const CsDeviceRecord *r = list->sservers; r; r = r->Next()) {
        const CsCallBlock *call = r->Call();
        if (call && (call->sserver_type == 2 || call->sserver_type == 3) && r->stats[0] >= sserver)
            sat_device(r->name, r->stats[0], "sserver");
    }
}

namespace {

// The window's members of the run's hooks beside the session's.
void sat_register_hooks() {
    // Starts from the session's hooks and replaces four members, so the others keep working during
    // a run from the window.
    CsSaturationHooks hooks = CsSessionSaturationHooks();
    hooks.progress = [](const char *text) { CsSetSaturationProgress(text); };
    // Called from inside the run, this lets a press of Halt reach sat_halt before the run has
    // ended.
    hooks.dispatch_events = [] { CheckEventsMsgDialogBox(saturation_widgets[SAT_DIALOG]); };
    hooks.hot_devices = [](CsScenarioList *) { loadHotDeviceWindow(); };
    hooks.page_title = [](FILE *file, const char *report, const char *title) {
        if (pr_report_name != report) {
            // The first page of the saturation report.
            page_no = line_no = 0;
            // sat_run stored this name before the run began. Setting pr_report_name next makes the
            // following pages pass this block, so their numbers go on counting.
            rpt_save_fname = sat_run_name;
            pr_report_name = report;
        }
        LibPageTitle(file, title, 100, nullptr);
    };
    CsRegisterSaturationHooks(std::move(hooks));
}

// Reads a number field: the text's value when `valid` accepts it, else
// UNDEFINED with `complaint` and the setting's value.
int sat_number(Widget text, int (*valid)(char *), const char *complaint, int current) {
    std::string value = sat_text_of(text);
    if (!valid(value.data())) {
        LibMessage("UNDEFINED", complaint);
        // A refused text does not stop the run: the setting's value is used, and the field keeps
        // what was typed.
        return current;
    }
    return std::atoi(value.c_str());
}

void sat_run() {
    // The run dispatches events, so this callback can be entered again while an earlier sat_run is
    // still on the stack; sat_halt even turns Run back on before that one has returned.
    if (sat_running) {
        LibMessage("SATURATION_RUNNING");
        return;
    }
    // The window of this run, should another be built while it runs.
    const std::array<Widget, SAT_WIDGETS> w = [] {
        std::array<Widget, SAT_WIDGETS> copy{};
        // Copied by value because createSaturationWindow overwrites the global table; the end of
        // this run then switches its own buttons and not those of a newer window.
        for (int i = 0; i < SAT_WIDGETS; ++i) copy[static_cast<std::size_t>(i)] = saturation_widgets[i];
        return copy;
    }();
    const int old_step = sat_setting("StepSize"), old_max = sat_setting("MaximumSteps");
    std::string name = sat_text_of(w[SAT_NAME]);
    const auto first = name.find_first_not_of(" \t");
    // Trims blanks and tabs at both ends: for "  peak day " first is 2 and the last other
    // character is at 9, so 8 characters are kept. A text of blanks alone becomes empty and is
    // refused.
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    if (name.empty()) {
        LibMessage("NAME_REQUIRED");
        return;
    }
    // The steps' messages go to the session console: no box waits for OK
    // while Halt is to be pressed.
    const PlConsoleMessages steps_to_console;
    sat_set_sensitive(w[SAT_CLOSE_BUTTON], false);
    sat_set_sensitive(w[SAT_RUN_BUTTON], false);
    sat_set_sensitive(w[SAT_HALT_BUTTON], true);
    // CsSaturationRun takes no step size or maximum as arguments, so both go into the settings
    // before the call. The old values are put back at the end, so an edited field lasts for one
    // run.
    LibPutResource("Model", "StepSize", sat_number(w[SAT_STEP], LibValidNumberGen, "Invalid Step Size", old_step));
    LibPutResource("Model", "MaximumSteps",
                   sat_number(w[SAT_MAX], LibValidNumber, "Invalid Maximum Steps", old_max));
    const int return_flag = w[SAT_RETURN] && XmToggleButtonGetState(w[SAT_RETURN]) ? 1 : 0;
    if (sat_hot_list) clearHotDeviceWindow();
    CsSetSaturationStatus("Running...", "green");
    sat_register_hooks();
    sat_running = true;
    sat_run_name = name;
    const int result = CsSaturationRun(name.c_str(), return_flag);
    sat_running = false;
    // The window's hooks come off as soon as the run has ended, which leaves the session's own set
    // in place.
    CsRegisterSaturationHooks(CsSessionSaturationHooks());
    // Tests the flag before the next line sets it; the other way round basemodel_modified would
    // stay untouched here.
    if (!report_model_ok) basemodel_modified = 1;
    report_model_ok = 1;
    if (result == 1) {
        sat_hot_list = 1;
        LibMessage("SATURATION_COMPLETE");
        RptSetReportTypes(0);
    }
    sat_set_sensitive(w[SAT_RUN_BUTTON], true);
    sat_set_sensitive(w[SAT_CLOSE_BUTTON], true);
    sat_set_sensitive(w[SAT_HALT_BUTTON], false);
    LibPutResource("Model", "MaximumSteps", old_max);
    LibPutResource("Model", "StepSize", old_step);
    CsSetSaturationStatus("Completed", "blue");
}

// Can run nested inside sat_run, from the events the run dispatches. It raises sat_stop_flag and
// returns; the run itself ends later, once control is back in CsSaturationRun.
void sat_halt() {
    Widget *w = saturation_widgets;
    sat_set_sensitive(w[SAT_HALT_BUTTON], false);
    sat_stop_flag = 1;
    if (w[SAT_RETURN] && XmToggleButtonGetState(w[SAT_RETURN])) {
        LibMessage("RETURN_WORKLOAD");
        // Before the run has recorded its base load there is nothing to put back.
        CsReturnBaseLoad();
    } else {
        LibMessage("RETAIN_WORKLOAD");
    }
    // Run can be pressed again although the halted run may not have returned yet; until it has,
    // sat_running makes sat_run refuse the press.
    sat_set_sensitive(w[SAT_RUN_BUTTON], true);
    sat_set_sensitive(w[SAT_CLOSE_BUTTON], true);
}

}  // namespace

void saturationCb(Widget, XtPointer tag, XtPointer) {
    switch (static_cast<int>(reinterpret_cast<std::intptr_t>(tag))) {
    case SAT_CLOSE:
        // Close hides the dialog and destroys nothing, so the slots of saturation_widgets stay
        // valid and the fields keep their text.
        if (saturation_widgets[SAT_DIALOG]) XtUnmanageChild(saturation_widgets[SAT_DIALOG]);
        break;
    case SAT_ADVANCED_TAG:
        if (sat_advanced_call)
            sat_advanced_call(saturation_widgets[SAT_DIALOG]);
        else
            LibMessage("UNDEFINED", "createEugTable");
        break;
    case SAT_THRESHOLDS_TAG: BringUpParamsWindow(saturation_widgets[SAT_DIALOG], 10); break;
    case SAT_HALT: sat_halt(); break;
    case SAT_RUN: sat_run(); break;
    default: break;
    }
}
