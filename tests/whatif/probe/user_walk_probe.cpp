// A new user's session with the planner, from its start to Quit, in this
// one process: the sample's MERG file read, the base model built and run,
// the system and I/O views opened, Device Statistics, a saturation run
// halted at its second step, 32 MERG files read and the load cancelled at
// the tenth, a refused value in each editor, and Quit. Every button is
// pressed with the pointer; the planner's own message output is in force.
//
// Every message box that shows (error, warning, information, question) is
// noted with its title and text and answered with the pointer: OK, or No to
// the save question. Each step prints
//   step <name>: boxes=<count>
// with a line "box <title>: <text>" for each box it raised, and checks what
// it must leave; a check that fails prints "FAIL <step>: <why>". The walk
// ends in the planner's Quit (status 0); a step whose window never shows
// ends it with status 5. What the planner says is printed as
// "said <KEY>: <text>".
#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xbae/MatrixP.h>
#include <Xm/DialogS.h>
#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "pl_balance.h"
#include "pl_class_tables.h"
#include "pl_dialogs.h"
#include "pl_reports.h"
#include "pl_tables.h"
#include "pl_view.h"
#include "pl_whatif.h"
#include "planner_fixture.h"
#include "workload_fixture.h"
#include "xrt_table.h"
#include "xrt_tools.h"

// After the planner's headers: XInput.h defines AddToList.
#include <X11/extensions/XTest.h>

namespace {

// ------------------------------------------------------------ message boxes

struct WalkBox {
    std::string title, text;
};

std::string walk_step = "start";
std::vector<WalkBox> walk_boxes;     // raised in the step under way
std::set<Window> walk_seen;          // every box window noted so far
std::set<Window> walk_windows;       // every window shown so far
int walk_failures = 0;

void Fail(const std::string &why) {
    ++walk_failures;
    std::printf("FAIL %s: %s\n", walk_step.c_str(), why.c_str());
    std::fflush(stdout);
}

// A shown shell's message box, or null.
Widget BoxOf(Widget shell) {
    if (!shell || !XtIsComposite(shell)) return nullptr;
    const CompositeWidget c = reinterpret_cast<CompositeWidget>(shell);
    for (Cardinal i = 0; i < c->composite.num_children; ++i)
        if (XmIsMessageBox(c->composite.children[i]) && XtIsManaged(c->composite.children[i]))
            return c->composite.children[i];
    return nullptr;
}

void RaiseAndClick(Widget button) {
    Widget shell = button;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    if (shell && XtWindow(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    mxtest::Click(button);
}

// Notes each message box that shows and answers it: No to the save
// question, OK to the rest.
void WatchBoxes(XtPointer, XtIntervalId *) {
    Display *d = XtDisplay(component[0].shell);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            Widget shell = XtWindowToWidget(d, children[i]);
            if (shell && XtIsShell(shell) && mxtest::IsShown(shell) && !walk_windows.count(children[i])) {
                walk_windows.insert(children[i]);
                std::printf("window %s\n", mxtest::ShellTitle(shell).c_str());
                if (Widget list = XtNameToWidget(shell, "*DeviceList"))
                    for (int r = 0; r < 20 && !XrtTblCellText(list, r, 0).empty(); ++r)
                        std::printf("  unknown %s %s\n", XrtTblCellText(list, r, 0).c_str(),
                                    XrtTblCellText(list, r, 1).c_str());
                std::fflush(stdout);
            }
            // The device-type form a MERG read offers: "Do not append".
            Widget form = shell && mxtest::IsShown(shell) ? XtNameToWidget(shell, "UnknownDevices") : nullptr;
            Widget decline = form ? XtNameToWidget(form, "*Decline") : nullptr;
            if (decline && !walk_seen.count(children[i])) {
                walk_seen.insert(children[i]);
                walk_boxes.push_back({mxtest::ShellTitle(shell), "Device type selection"});
                std::printf("box %s\n", mxtest::ShellTitle(shell).c_str());
                std::fflush(stdout);
                RaiseAndClick(decline);
                continue;
            }
            Widget box = shell ? BoxOf(shell) : nullptr;
            if (!box || !mxtest::IsShown(box) || walk_seen.count(children[i])) continue;
            walk_seen.insert(children[i]);
            WalkBox noted{mxtest::ShellTitle(box),
                          mxtest::LabelOf(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL))};
            std::printf("box %s: %s\n", noted.title.c_str(), noted.text.c_str());
            std::fflush(stdout);
            walk_boxes.push_back(noted);
            const bool question = noted.title == "Save configuration";
            RaiseAndClick(XmMessageBoxGetChild(box, question ? XmDIALOG_CANCEL_BUTTON : XmDIALOG_OK_BUTTON));
        }
        XFree(children);
    }
    XtAppAddTimeOut(app_context, 20, WatchBoxes, nullptr);
}

// What the planner says, printed, then shown as the planner shows it; a
// hook may act on it first.
std::function<void(const std::string &)> walk_on_message;

int WalkSay(void *parent, char *text, const char *key, LibMessageSeverity severity) {
    const std::string k = key ? key : "";
    std::printf("said %s: %s\n", k.c_str(), text ? text : "");
    std::fflush(stdout);
    if (walk_on_message) walk_on_message(k);
    return CpMessageRouter(parent, text, key, severity);
}

// Starts a step: no box raised in it yet.
std::size_t walk_counted = 0;   // boxes of the step before that its end counted

void Step(const char *name) {
    // A box still on its way from the step before was one too many there.
    mxtest::PumpPending();
    for (std::size_t i = walk_counted; i < walk_boxes.size(); ++i)
        Fail("a box after the step's end: " + walk_boxes[i].text);
    walk_step = name;
    walk_boxes.clear();
    walk_counted = 0;
}

// Ends a step: it raised exactly the boxes whose texts are expected (the
// start of each text), each answered with one click.
void EndStep(const std::vector<std::string> &expected = {}) {
    // A box raised by the last event of the step shows within the pump.
    mxtest::PumpUntil([&] { return walk_boxes.size() >= expected.size(); }, 5000);
    for (int i = 0; i < 10; ++i) mxtest::PumpPending();
    walk_counted = walk_boxes.size();
    std::printf("step %s: boxes=%zu\n", walk_step.c_str(), walk_boxes.size());
    std::fflush(stdout);
    if (walk_boxes.size() != expected.size()) {
        Fail("raised " + std::to_string(walk_boxes.size()) + " boxes, wanted " + std::to_string(expected.size()));
        return;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (walk_boxes[i].text.rfind(expected[i], 0) != 0)
            Fail("box \"" + walk_boxes[i].text + "\", wanted \"" + expected[i] + "\"");
}

// Waits for what the step must bring; ends the walk when it never comes.
void Await(const std::function<bool()> &condition, const char *what, int timeout_ms = 60000) {
    if (mxtest::PumpUntil(condition, timeout_ms)) return;
    Fail(std::string("never ") + what);
    std::exit(5);
}

void Check(bool holds, const std::string &what) {
    if (!holds) Fail(what);
}

// ------------------------------------------------------------ the windows

Widget Named(const char *name) { return pltest::Find(name); }

// A button of the main window's panes, pressed with the pointer.
void PressPane(const char *name) {
    Widget button = Named(name);
    Await([button] { return button && mxtest::IsShown(button); }, name);
    XRaiseWindow(XtDisplay(button), XtWindow(component[0].shell));
    mxtest::Click(button);
}

void PressShown(Widget button, const char *what) {
    Await([button] { return button && mxtest::IsShown(button); }, what);
    RaiseAndClick(button);
}

// --------------------------------------------------------- the table editors

bool Editing(Widget table, int row, int column) {
    int r = -1, c = -1;
    Widget field = XrtTblGetTextField(table);
    return XrtTblGetCurrentCell(table, &r, &c) && r == row && c == column && field && XtIsManaged(field);
}

// Types the text into cell (row, column) of an editor's table and presses
// Return; the refusal's box is answered by the watch.
void EnterBadValue(Widget table, int row, int column, const std::string &text) {
    // Xbae keeps the rendition it gives the cell editor each time it edits.
    const mxtest::LeaksIgnored xbae;
    {
        XbaeMatrixMakeCellVisible(table, row, column);
        mxtest::PumpPending();
        int x = 0, y = 0;
        XbaeMatrixRowColToXY(table, row, column, &x, &y);
        mxtest::PointerAt(reinterpret_cast<XbaeMatrixWidget>(table)->matrix.center_clip, x + 6, y + 6);
        XTestFakeButtonEvent(XtDisplay(table), 1, True, CurrentTime);
        XTestFakeButtonEvent(XtDisplay(table), 1, False, CurrentTime);
        XFlush(XtDisplay(table));
        Await([&] { return Editing(table, row, column); }, "the cell's editor");
    }
    mxtest::PumpPending();
    XtVaSetValues(XrtTblGetTextField(table), XmNvalue, "", nullptr);
    mxtest::TypeText(text);
    mxtest::PressKey("Return");
    Await([] { return !walk_boxes.empty(); }, "the refusal");
    mxtest::PressKey("Escape");
    mxtest::PumpPending();
}

Widget Anywhere(const char *pattern) { return XtNameToWidget(component[0].shell, pattern); }

// Closes an editor's window as the window manager does.
void CloseByWindowManager(const char *table_name) {
    Widget table = Anywhere(table_name);
    if (!table) return;
    mxtest::SendWmDelete(XtDisplay(table), XtWindow(XrtGetShell(table)));
    Await([table_name] { return Anywhere(table_name) == nullptr; }, "the editor closed");
}

}  // namespace

int main() {
    const char *bound = std::getenv("WALK_ALARM");
    ::alarm(bound ? static_cast<unsigned>(std::atoi(bound)) : 600U);  // a hang ends the walk
    VwRegisterUidProcs();
    std::string error;
    if (!pltest::OpenPlanner(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    LibResourceDefaults();
    LibSetMessageRouter(WalkSay);
    XtAppAddTimeOut(app_context, 20, WatchBoxes, nullptr);
    const std::string folder = std::filesystem::current_path().string();

    // The sample's MERG file, read through Workload Data Import; the class
    // definitions are the sample's four.
    Step("read the sample");
    wctest::AddSampleClasses();
    wctest::CopySample(folder, "saturn");
    PressPane("workload_button");
    PressPane("workload_read_button");
    Await([] { return ReadWindow() && mxtest::IsShown(ReadWindow()); }, "Workload Data Import");
    Widget box = ReadSelectionBox();
    XmFileSelectionDoSearch(box, nullptr);
    Check(wctest::SelectEnding(XmFileSelectionBoxGetChild(box, XmDIALOG_LIST), {"/saturn.merg"}) == 1,
          "saturn.merg listed");
    PressShown(XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON), "Apply");
    Await([] { return cur_list && CsFind(cur_list->nodes, "saturn"); }, "saturn read");
    // The sample's devices are of no known type: the form asks for them.
    EndStep({"Device type selection"});

    Step("build the base model");
    PressPane("workload_build_button");
    Await([] { return model_built == 1; }, "the base model");
    EndStep();

    Step("run the model");
    PressPane("workload_main_button");
    PressPane("model_button");
    report_model_ok = 0;
    PressPane("model_run_button");
    Await([] { return report_model_ok == 1; }, "the model solved");
    EndStep();

    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    Check(saturn && saturn->cpu_util > 0, "saturn's processor busy");

    Step("open the views");
    for (int mode : {23, 24}) {
        data.mode = mode;
        DrawLib[VW_NETWORK_VIEW].zoom_mode = mode;
        ZoomIntoObject(saturn->view_object, VW_NETWORK_VIEW);
    }
    Await([] { return mxtest::IsShown(view_widgets[8 * (VW_SYSTEM_VIEW - 1) + 4]); }, "the system view");
    Await([] { return mxtest::IsShown(view_widgets[8 * (VW_IO_VIEW - 1) + 4]); }, "the I/O view");
    EndStep();

    Step("device statistics");
    VwObject *disk = FindRecord("saturn_sd0", DrawLib[VW_IO_VIEW].rows.get());
    Await([disk] { return disk != nullptr; }, "saturn_sd0 in the I/O view");
    // A double click on the disk's icon; the two clicks count as one double
    // click however slowly the walk runs.
    LibPutResource("Main", "ClickInterval", 600000);
    {
        Widget shell = disk->icon;
        while (shell && !XtIsShell(shell)) shell = XtParent(shell);
        if (shell) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    }
    for (int click = 0; click < 2; ++click) {
        mxtest::PointerAt(disk->icon, disk->width / 2, disk->height / 2);
        for (const bool down : {true, false}) {
            XTestFakeButtonEvent(XtDisplay(disk->icon), 1, down, CurrentTime);
            XSync(XtDisplay(disk->icon), False);
            mxtest::PumpPending();
        }
    }
    Await([] { return sys_stats_widgets[12] && mxtest::IsShown(sys_stats_widgets[12]); }, "Device Statistics");
    EndStep();

    Step("device statistics: a bad value");
    CsDisk *disk_record = CsFind(cur_list->disks, "saturn_sd0");
    const double service = CsGetDiskServ(disk_record, cur_list->disks);
    // A good service time beside a transfer size that is no number: neither
    // is applied.
    const std::string doubled = std::to_string(2 * service);
    for (VwStatsItem &item : stats_obj.items) {
        if (!item.widget || item.item_type != VW_ITEM_TEXT) continue;
        if (item.attribute == 45) XmTextFieldSetString(item.widget, const_cast<char *>(doubled.c_str()));
        if (item.attribute == 42) XmTextFieldSetString(item.widget, const_cast<char *>("lots"));
    }
    PressShown(sys_stats_widgets[14], "Apply");
    Await([] { return !walk_boxes.empty(); }, "the refusal");
    EndStep({"saturn_sd0"});
    Check(CsGetDiskServ(disk_record, cur_list->disks) == service, "the disk's service time kept");
    PressShown(sys_stats_widgets[16], "Close");
    Await([] { return !mxtest::IsShown(sys_stats_widgets[12]); }, "Device Statistics closed");

    Step("saturation run halted at step 2");
    for (const char *key : {"CpuThreshold", "DiskThreshold", "HscThreshold", "SserverThreshold"})
        LibPutResource("Model", key, 100);
    PressPane("model_saturation_button");
    Await([] { return saturation_widgets[SAT_DIALOG] && mxtest::IsShown(saturation_widgets[SAT_DIALOG]); },
          "Saturation Analysis");
    XmTextSetString(saturation_widgets[SAT_NAME], const_cast<char *>("walk.sat"));
    XmTextSetString(saturation_widgets[SAT_STEP], const_cast<char *>("5"));
    XmTextSetString(saturation_widgets[SAT_MAX], const_cast<char *>("100"));
    static int growth_steps = 0;
    walk_on_message = [](const std::string &key) {
        if (key == "RUN_ADD_LOAD" && ++growth_steps == 2) mxtest::Click(saturation_widgets[SAT_HALT_BUTTON]);
    };
    PressShown(saturation_widgets[SAT_RUN_BUTTON], "Run");
    Await([] { return mxtest::LabelOf(saturation_widgets[SAT_STATUS]) == "Completed"; }, "the run completed",
          600000);
    walk_on_message = nullptr;
    EndStep();
    Check(growth_steps == 2, "halted after the second step, took " + std::to_string(growth_steps));

    Step("32 files read, cancelled at the tenth");
    std::vector<std::string> names;
    for (int i = 0; i < 32; ++i) {
        char host[16];
        std::snprintf(host, sizeof host, "h%02d", i);
        wctest::CopySample(folder, host);
        names.push_back(std::string("/") + host + ".merg");
    }
    PressPane("model_main_button");
    PressPane("workload_button");
    PressPane("workload_read_button");
    Await([] { return ReadWindow() && mxtest::IsShown(ReadWindow()); }, "Workload Data Import");
    XmFileSelectionDoSearch(box, nullptr);
    Check(wctest::SelectEnding(XmFileSelectionBoxGetChild(box, XmDIALOG_LIST), names) == 32, "32 files listed");
    const int hosts_before = nhosts;
    PressShown(XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON), "Apply");
    Await([] { return WcLoadState().running; }, "the load");
    // The files are read by the loop's idle work, as in the program's loop.
    if (!wctest::LoopUntil([&] { return nhosts >= hosts_before + 10; })) {
        Fail("never ten files read");
        return 5;
    }
    PressShown(XtNameToWidget(WcLoadState().progress_shell, "*Cancel"), "Cancel");
    if (!wctest::LoopUntil([] { return !WcLoadState().running; })) {
        Fail("the load never ended");
        return 5;
    }
    EndStep();
    Check(nhosts >= hosts_before + 10 && nhosts <= hosts_before + 11,
          "read " + std::to_string(nhosts - hosts_before) + " files");

    // The model's what-if editors, each given a value it must refuse.
    vtest::AddSserverEverywhere("saturn$DB");
    Step("what-if editing");
    PressPane("workload_main_button");
    PressPane("model_button");
    PressPane("model_whatif_button");
    Await([] { return mdlmodify_widgets && mxtest::IsShown(mdlmodify_widgets[MDL_CLASS_PROFILE]); },
          "What-If Editing");
    EndStep();

    Step("class profile: a bad value");
    {
        const mxtest::LeaksIgnored xbae;
        PressShown(mdlmodify_widgets[MDL_CLASS_PROFILE], "Class Profile");
        Await([] { return Anywhere("*wqhTable") && mxtest::IsShown(Anywhere("*wqhTable")); }, "Edit Class Profile");
    }
    Widget table = Anywhere("*wqhTable");
    int growth = 0;
    for (int c = 1; c <= wqh_table.column_count; ++c)
        if (wqh_table.column_types[c] == WQH_GROWTH) growth = c;
    Check(growth > 0, "a growth column");
    const double growth_before = wqh_table.value_columns[growth][1];
    EnterBadValue(table, 0, growth - 1, "2x");
    EndStep({"Growth of "});
    Check(wqh_table.value_columns[growth][1] == growth_before, "the class's growth kept");
    CloseByWindowManager("*wqhTable");

    Step("server load: a bad value");
    {
        const mxtest::LeaksIgnored xbae;
        PressShown(mdlmodify_widgets[MDL_SERVER_LOAD], "Server Load");
        Await([] { return Anywhere("*eslTable") && mxtest::IsShown(Anywhere("*eslTable")); }, "Edit Server Load");
    }
    table = Anywhere("*eslTable");
    const std::string visits_before = XrtTblCellText(table, 0, 0);
    EnterBadValue(table, 0, 0, "x1");
    EndStep({"saturn$DB of "});
    Check(XrtTblCellText(table, 0, 0) == visits_before, "the visits kept");
    CloseByWindowManager("*eslTable");

    Step("user growth: a bad value");
    PressPane("model_params_button");
    Await([] { return model_components[MDL_COMPONENT_PARAMS] &&
                      XtNameToWidget(model_components[MDL_COMPONENT_PARAMS], "*User Growth"); },
          "What-If Parameters");
    {
        const mxtest::LeaksIgnored xbae;
        PressShown(XtNameToWidget(model_components[MDL_COMPONENT_PARAMS], "*User Growth"), "User Growth");
        Await([] { return Anywhere("*eugTable") && mxtest::IsShown(Anywhere("*eugTable")); }, "User Growth Window");
    }
    table = Anywhere("*eugTable");
    const double class_growth = cur_list->class_defs ? cur_list->class_defs->growth : 0;
    EnterBadValue(table, 0, 1, "12abc");
    EndStep({"Growth Value of "});
    Check(cur_list->class_defs && cur_list->class_defs->growth == class_growth, "the class's growth kept");
    CloseByWindowManager("*eugTable");

    Step("saturation parameters: a bad value");
    PressShown(XtNameToWidget(model_components[MDL_COMPONENT_PARAMS], "*Saturation"), "Saturation");
    Await([] { return ParamsWindow().dialog && mxtest::IsShown(XtParent(ParamsWindow().dialog)); },
          "the saturation parameters");
    const int disk_threshold = CpVdiskThreshold;
    Widget threshold = nullptr;
    {
        ParamWindowList *list = ParamsWindowList();
        for (auto at = list->items.begin(); at != list->items.end(); ++at)
            if (at->kind == PARAM_LABEL && mxtest::LabelOf(at->first) == "DiskThreshold" &&
                std::next(at) != list->items.end())
                threshold = std::next(at)->first;
    }
    Await([threshold] { return threshold != nullptr; }, "the disk threshold's field");
    XmTextSetString(threshold, const_cast<char *>("-5"));
    PressShown(XtNameToWidget(ParamsWindow().buttons, "OK"), "OK");
    EndStep({"Invalid value for DiskThreshold"});
    Check(CpVdiskThreshold == disk_threshold, "the disk threshold kept");
    Check(ParamsWindow().dialog != nullptr, "the parameters window stays");
    if (ParamsWindow().dialog) {
        Widget shell = XtParent(ParamsWindow().dialog);
        mxtest::SendWmDelete(XtDisplay(shell), XtWindow(shell));
        Await([] { return ParamsWindow().dialog == nullptr; }, "the parameters window closed");
    }

    Step("disk load table: a bad value");
    {
        const mxtest::LeaksIgnored xbae;
        PressShown(mdlmodify_widgets[MDL_DISK_LOAD], "Disk Load");
        Await([] { return Anywhere("*BDiskDialog_shell") && mxtest::IsShown(Anywhere("*BDiskDialog_shell")); },
              "Disk Load Balancing");
        // The window's menu entry "Table".
        XtCallCallbacks(XtNameToWidget(Anywhere("*BDiskDialog_shell"), "*ViewTable_button"), XmNactivateCallback,
                        nullptr);
        Await([] { return Anywhere("*bDiskTable") && mxtest::IsShown(Anywhere("*bDiskTable")); }, "its table");
    }
    table = Anywhere("*bDiskTable");
    const std::string load_before = XrtTblCellText(table, 0, 0);
    EnterBadValue(table, 0, 0, "abc");
    EndStep({""});
    Check(XrtTblCellText(table, 0, 0) == load_before, "the disk's load kept");
    {
        Widget shell = Anywhere("*BDiskDialog_shell");
        mxtest::SendWmDelete(XtDisplay(shell), XtWindow(shell));
        Await([] { return Anywhere("*BDiskDialog_shell") == nullptr || !mxtest::IsShown(Anywhere("*BDiskDialog_shell")); },
              "Disk Load Balancing closed");
    }

    Step("user load table: a bad value");
    BalUserView users{};
    {
        const mxtest::LeaksIgnored xbae;
        PressShown(mdlmodify_widgets[MDL_USER_LOAD], "User Load");
        Await([&] { return buserDescribe(&users) && users.view_table && mxtest::IsShown(users.view_table); },
              "User Load Balancing");
        PressShown(users.view_table, "View Table");
        Await([&] { return buserDescribe(&users) && users.table && mxtest::IsShown(users.table); }, "its table");
    }
    table = users.table;
    const std::string users_before = XrtTblCellText(table, 0, 0);
    EnterBadValue(table, 0, 0, "abc");
    EndStep({"Enter a float value."});
    Check(XrtTblCellText(table, 0, 0) == users_before, "the class's users kept");
    Check(buserDescribe(&users) && users.actions == 0, "no change pending");
    mxtest::SendWmDelete(XtDisplay(users.shell), XtWindow(users.shell));
    Await([&] { return !buserDescribe(&users); }, "User Load Balancing closed");

    // Quit: the question about the unsaved scenario, answered No, and the
    // program ends with status 0.
    Step("quit");
    PressPane("main_file_cascade");
    Widget quit = Named("main_quit");
    Await([quit] { return quit && mxtest::IsShown(quit); }, "the File menu");
    std::printf("failures=%d\n", walk_failures);
    std::fflush(stdout);
    mxtest::Click(quit);
    XtAppMainLoop(app_context);
    return 4;
}
