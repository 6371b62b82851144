// Help in every window and dialog of the analyzer: each one's Help (On
// Window where it has a menu) shows its topic, and context help on each
// labelled part shows a topic of the window's own section, with nothing
// said on the way.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "di_export.h"
#include "di_graph_window.h"
#include "graph_fixture.h"
#include "help_walk.h"
#include "mx_lib.h"
#include "xrt_tools.h"
#include "test_support.h"
#include "window_fixture.h"

namespace {

using digraphtest::GraphWindow;

// Every window name of the analyzer and the shared dialogs.
const std::set<std::string> kWindows = {
    "Tezo Rivovav and Tezo Reduce", "Reduce Options", "Report Options", "Tezo Rivovav Report",
    "Work In Progress", "Vantrel Rivovav Graph", "Save Data to a CSV ASCII File", "Save Data to a JPEG File",
    "Save Data to a SYLK File", "Save Data to a XWD File", "Export graph settings...", "Print Graph",
    "Data Style", "Graph Properties", "Session Messages", "Help Widget", "File Selection", "Version",
};

using helpwalk::Step;

// The steps run in list order and share one set of windows, so a step may build on what an earlier
// one left open. Every check but the first two is non-fatal: a wrong topic is reported and the
// walk goes on.
void Walk(const std::vector<Step> &steps) {
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before opening, so that the NO_LABEL_NO check below sees just the messages this
        // step caused.
        ditest::ClearSaid();
        Widget window = step.open();
        // A fatal failure returns from Walk and skips the remaining steps, several of which need
        // the windows opened so far.
        ASSERT_NE(window, nullptr) << "nothing opened";
        ASSERT_TRUE(mxtest::PumpUntil([window] { return mxtest::IsShown(window); }));
        EXPECT_FALSE(ditest::SaidKey("NO_LABEL_NO"));
        // Check answers its findings as text, empty when there are none.
        const std::string problems =
            helpwalk::Check({step.what, window, nullptr, step.heading, step.data}, kWindows);
        if (!problems.empty()) ADD_FAILURE() << problems;
    }
}


// The order matters: the graph window step fills di_graph_win, which the save, data style and
// print steps then use.
TEST_F(GraphWindow, EveryWindowsHelpShowsItsTopic) {
    Walk({
        {"main window", [] { return component[0].main_window; }, "The analyzer's main window",
         {"OptionButton", "WeekDayLabel", "TipLabel"}},
        {"reduce options",
         [] {
             ditest::Activate(139);
             return di_win_widgets[133];
         },
         "Reduce Options"},
        {"report options",
         [] {
             ditest::Activate(120);
             ditest::Activate(138);
             return di_win_widgets[134];
         },
         "Report Options"},
        {"graph window",
         [] {
             ditest::Activate(137);
             // A graph that fails to open becomes a null widget, which Walk reports as "nothing
             // opened".
             return Open() ? di_graph_win.shell : nullptr;
         },
         "The graph window", {"MessageLabel"}},
        {"save dialog",
         [] {
             // The selector this raises stays up through the data style step; the print step
             // cancels it.
             XtCallCallbacks(digraphtest::MenuItem(di_graph_win.shell, {"File", "Save", "ASCII..."}),
                             XmNactivateCallback, nullptr);
             return diCurrentFileSelector();
         },
         "Saving a graph"},
        {"data style",
         [] {
             Widget graph = di_graph_win.graph;
             MtShowStylesDialog(XtParent(graph), graph, 1, 0);
             // Looked up under the same parent that was handed to MtShowStylesDialog.
             return XtNameToWidget(XtParent(graph), "XrtStylesDialog_shell");
         },
         "Data Style", {"setLabel", "OptionButton"}},
        {"print dialog",
         [] {
             // Takes down the selector left by the save step before the print dialog is asked for.
             XtCallCallbacks(diCurrentFileSelector(), XmNcancelCallback, nullptr);
             XtCallCallbacks(digraphtest::MenuItem(di_graph_win.shell, {"File", "Print..."}), XmNactivateCallback,
                             nullptr);
             return XtNameToWidget(di_graph_win.shell, "*XrtPrintDialog_shell");
         },
         "Print Graph"},
        {"report viewer",
         [] {
             // Static, so that the folder object outlives this lambda: Walk examines the viewer
             // after it has returned.
             static vtest::TempDir dir;
             const std::string report = dir.file("r.rpt");
             vtest::WriteFile(report, "a report\n");
             diDisplayTabRpt(nullptr, report.c_str(), &di_opt.start_time, &di_opt.end_time);
             return di_win_widgets[90];
         },
         "The report viewer", {"tab_period", "TipLabel"}},
    });
}

}  // namespace
