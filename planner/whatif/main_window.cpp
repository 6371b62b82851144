// The main window's callbacks: its buttons by action number, the three
// panes of its work area, the report and graph windows opened from it,
// and the small closing callbacks of the planner's dialogs.
#include <Xm/Protocols.h>

#include <cstring>
#include <utility>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "lib_message.h"
#include "pl_balance.h"
#include "pl_class_tables.h"
#include "pl_definitions.h"
#include "pl_graph.h"
#include "pl_reports.h"
#include "pl_shell.h"
#include "pl_tables.h"
#include "pl_view.h"
#include "pl_whatif.h"
#include "wc_windows.h"

namespace {

// Only the pointer is kept, so the table it names must outlive its use here. While it is null,
// action 7 answers with the "UNDEFINED" message.
const MainReportWindowCalls *main_report_calls = nullptr;
MainGraphWindowCall main_graph_call = nullptr;

// The client data points to an int and is not the number itself. Null counts as 0, which
// MainCreateCb takes as component entry 0.
int main_action_of(XtPointer client_data) { return client_data ? *static_cast<const int *>(client_data) : 0; }

// Action 7: the report window, fetched on first use, raised after (its
// node menu and report types then take in the data loaded since).
void main_report_window() {
    if (nhosts <= 0) {
        LibMessage("NO_DATA");
        return;
    }
    MxComponent &report = component[7];
    // The short path needs a window that is both realized and managed. One that exists but was
    // unmanaged goes through the set-up below again.
    if (report.widget && report.shell && XtIsRealized(report.shell) && MxIsManaged(report.widget)) {
        XRaiseWindow(XtDisplay(report.shell), XtWindow(report.shell));
        if (main_report_calls && main_report_calls->refresh_node_menu) main_report_calls->refresh_node_menu();
        return;
    }
    // These two calls are required, while refresh_node_menu may be null and is tested at each use.
    if (!main_report_calls || !main_report_calls->alloc_widgets || !main_report_calls->activate_reporting) {
        LibMessage("UNDEFINED", "ReportWindow");
        return;
    }
    // Widgets are allocated only while there is no shell, so reopening the window reuses the ones
    // it has.
    if (!report.shell) main_report_calls->alloc_widgets(component[0].widget);
    MxSetupFunction(&report, "ReportWindow", "Tezo Capacity Planner - Tabular Report");
    if (!report.shell || !report.widget) return;
    main_report_calls->activate_reporting(&report.widget);
    // Motif must not act on the close request itself: destroying the shell would leave
    // component[7] pointing at dead widgets.
    XtVaSetValues(report.shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    const Atom delete_window = XmInternAtom(XtDisplay(report.shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
    // This path can run again for the same shell, so the callback is removed before it is added,
    // or it would be registered twice.
    XmRemoveWMProtocolCallback(report.shell, delete_window, ReportWindowCloseCb, nullptr);
    XmAddWMProtocolCallback(report.shell, delete_window, ReportWindowCloseCb, nullptr);
    MxRaiseWin(report.widget);
    if (main_report_calls->refresh_node_menu) main_report_calls->refresh_node_menu();
}

// Action 13: the graph window, when there is something to show.
void main_graph_window(Widget w) {
    // Besides giving the message, this test guarantees that cur_list is not null for the name
    // comparison that follows.
    if (!MainHasWorkload()) return;
    // Only the scenario named "MODELED" depends on report_model_ok; other scenarios go straight on
    // to the graph.
    if (cur_list->name && std::strcmp(cur_list->name, "MODELED") == 0 && report_model_ok == 0) {
        LibMessage("RUN_MODEL");
        return;
    }
    if (!main_graph_call) {
        LibMessage("UNDEFINED", "CreateGraphWindow");
        return;
    }
    main_graph_call(w, 0);
}

}  // namespace

void MainOpenReportWindow() { main_report_window(); }
// Shows the message for whatever is lacking, nodes before classes, so a caller only has to return
// on false.
bool MainHasWorkload() {
    if (!cur_list || !cur_list->nodes) {
        LibMessage("NO_DATA");
        return false;
    }
    if (!cur_list->class_defs) {
        LibMessage("NO_CLASSES");
        return false;
    }
    return true;
}

// Has to run before actions 7 and 13 are used, because it installs the calls that open their
// windows.
void WhatIfRegisterProcedures() {
    static const PlProcedure procedures[] = {
        {"MainActivateCb", MainActivateCb}, {"MainCreateCb", MainCreateCb}, {"MainExposeCb", MainExposeCb},
        {"CloseOneUpCb", CloseOneUpCb},     {"UnmanageCb", UnmanageCb},
    };
    PlFillProcedures(procedures);
    // Action 7: the report window of the shell library.
    static const MainReportWindowCalls report_calls = {
        [](Widget) { RptAllocWidgets(); },
        RptActivateReporting,
        RptRefreshNodeMenu,
    };
    // The table is static because main_report_calls goes on pointing at it after this function
    // returns.
    MainSetReportWindowCalls(&report_calls);
    RptRegisterProcedures();
    MainSetGraphWindowCall(CreateGraphWindow);
    BalanceRegisterProcedures();
    ClassTablesRegisterProcedures();
    MdlRegisterProcedures();
    // The workload analysis pane and its windows.
    WcRegisterProcedures();
    // "Advanced..." of the saturation analysis opens the user growth window.
    SaturationSetAdvancedCall(createEugTable);
    // The views' Customize entry "Benchmarks..." opens the benchmark dialog.
    VwSetBenchmarkDialogHook(MtfDefBenchmark);
}

// Answers the previous table, so a caller can put it back later; null takes the calls away.
const MainReportWindowCalls *MainSetReportWindowCalls(const MainReportWindowCalls *calls) {
    const MainReportWindowCalls *old = main_report_calls;
    main_report_calls = calls;
    return old;
}

MainGraphWindowCall MainSetGraphWindowCall(MainGraphWindowCall call) {
    MainGraphWindowCall old = main_graph_call;
    main_graph_call = call;
    return old;
}

// The area is the pane's grandparent, reached through XtParent twice, and not the pane's direct
// parent. An entry out of range, or a pane not yet created or without that ancestor, leaves the
// display unchanged.
void MainShowPane(int entry) {
    if (entry < 0 || entry >= MX_COMPONENTS) return;
    Widget pane = component[entry].widget;
    Widget area = pane && XtParent(pane) ? XtParent(XtParent(pane)) : nullptr;
    if (!area) return;
    // The area is unmanaged during the exchange and managed again last, so it does not lay itself
    // out on screen with the panes half swapped.
    XtUnmanageChild(area);
    XtVaSetValues(area, XmNworkWindow, pane, nullptr);
    XtManageChild(pane);
    XtManageChild(area);
}

void MainActivateCb(Widget w, XtPointer action, XtPointer) {
    // Held in a local so that the watch cursor is stopped on the same widget it was started on.
    // Each case ends in a break, not a return, so the stop at the end is reached.
    Widget busy = component[0].widget;
    MxStartWatchCursor(busy);
    switch (main_action_of(action)) {
    // Accepted without doing anything; without these cases both numbers would bring up
    // "INVALID_OPTION".
    case 1:
    case 2: break;
    case 3:
    case 4: MainStartAnalyzer(); break;
    case MAIN_WORKLOAD_PANE:
        // The panes take turns in the work area, so the other two are unmanaged before this one is
        // shown.
        MxUnmanageWidget(component[MAIN_PANE_MAIN].widget);
        MxUnmanageWidget(component[MAIN_PANE_MODEL].widget);
        MainShowPane(MAIN_PANE_WORKLOAD);
        break;
    case MAIN_MODEL_PANE:
        MxUnmanageWidget(component[MAIN_PANE_MAIN].widget);
        MxUnmanageWidget(component[MAIN_PANE_WORKLOAD].widget);
        MainShowPane(MAIN_PANE_MODEL);
        break;
    case MAIN_REPORT_WINDOW: main_report_window(); break;
    case MAIN_CONSOLE: MxActivateConsole(component[0].widget); break;
    case MAIN_GRAPH_WINDOW: main_graph_window(w); break;
    case MAIN_MAIN_PANE:
        // Unmanages the container of the pressed button instead of naming a pane, so the same
        // action serves a button in either of the other panes.
        if (w) MxUnmanageWidget(XtParent(w));
        MainShowPane(MAIN_PANE_MAIN);
        break;
    default: LibMessage("INVALID_OPTION"); break;
    }
    MxStopWatchCursor(busy);
}

// Records the widget under its entry as it is created. MainShowPane and the pane actions find
// their widgets through this table, so an entry is of no use to them before this has run.
void MainCreateCb(Widget w, XtPointer tag, XtPointer) {
    const int entry = main_action_of(tag);
    if (entry >= 0 && entry < MX_COMPONENTS) component[entry].widget = w;
}

// Unmaps the parent's window directly through Xlib. Xt still counts the parent as managed, so
// XtIsManaged does not tell that it is hidden.
void CloseOneUpCb(Widget w, XtPointer, XtPointer) {
    Widget parent = w ? XtParent(w) : nullptr;
    if (parent && XtWindow(parent)) XUnmapWindow(XtDisplay(parent), XtWindow(parent));
}

void UnmanageCb(Widget w, XtPointer, XtPointer) {
    Widget ancestor = w;
    // Climbs four levels from the button, so the depth of the dialog's widget tree matters: a
    // container added or removed in between changes which widget is unmanaged. The climb ends
    // early at the top of the tree.
    for (int up = 0; up < 4 && ancestor; ++up) ancestor = XtParent(ancestor);
    MxUnmanageWidget(ancestor);
}

void ReportWindowCloseCb(Widget, XtPointer, XtPointer) {}

namespace {
PlToggleHook main_wc_toggle = nullptr;
PlToggleHook main_mdl_toggle = nullptr;
}  // namespace

// Stores the new hook and answers the old one; null switches the forwarding off.
PlToggleHook PlSetWcToggleHook(PlToggleHook hook) { return std::exchange(main_wc_toggle, hook); }

PlToggleHook PlSetMdlToggleHook(PlToggleHook hook) { return std::exchange(main_mdl_toggle, hook); }

// Without a hook the value is dropped, not kept for a hook set later.
void wcSetToggleValue(int which, int value) {
    if (main_wc_toggle) main_wc_toggle(which, value);
}

void mdlSetToggleValue(int which, int value) {
    if (main_mdl_toggle) main_mdl_toggle(which, value);
}
