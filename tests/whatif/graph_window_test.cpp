// The planner's graph window under Xvfb: opened by the main window's
// action 13 on the measured sample, the modelled charts after a solution,
// the saturation curves of a window saturation run, the Model Data files
// saved and opened, the properties dialog, printing and the JPEG save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <X11/IntrinsicP.h>
// after IntrinsicP.h
#include <X11/CompositeP.h>
#include <X11/extensions/XTest.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_saturation.h"
#include "cs_session.h"
#include "di_export.h"
#include "di_graph_tools.h"
#include "lib_settings.h"
#include "model_builders.h"
#include "pl_graph.h"
#include "planner_fixture.h"
#include "test_support.h"
#include "xrt_graph.h"
#include "xrt_graph_draw.h"

namespace {

using pltest::Messages;
using pltest::Reported;

// Widgets of the open windows by name, from the application's root.
Widget Root() {
    // Climbs from the main window to the ancestor without a parent; a null main window gives null.
    Widget w = pltest::MainWindow();
    while (w && XtParent(w)) w = XtParent(w);
    return w;
}
// The "*" binds loosely, so the widget is found at whatever depth it sits. Only one match comes
// back, even when several windows share the name; ShellsNamed collects them all.
Widget Any(const std::string &name) { return XtNameToWidget(Root(), ("*" + name).c_str()); }
// Every shell of the name in the widget tree, popups included.
void ShellsNamed(Widget w, const std::string &name, std::vector<Widget> *out) {
    if (!w || !XtIsWidget(w)) return;   // gadgets have no popups or children
    // A shell is recorded before its own popups and children are walked, so an outer shell comes
    // before the shells nested in it.
    if (XtIsShell(w) && name == XtName(w)) out->push_back(w);
    for (Cardinal i = 0; i < w->core.num_popups; ++i) ShellsNamed(w->core.popup_list[i], name, out);
    if (XtIsComposite(w)) {
        const CompositeWidget c = reinterpret_cast<CompositeWidget>(w);
        // The child list is read straight from the widget record, which is why the private headers
        // are included. The cast holds only because XtIsComposite has just said yes.
        for (Cardinal i = 0; i < c->composite.num_children; ++i) ShellsNamed(c->composite.children[i], name, out);
    }
}
// The order is that of the tree walk, not of opening, so a test with two windows has to compare
// handles to tell them apart.
std::vector<Widget> GraphWindows() {
    std::vector<Widget> out;
    ShellsNamed(Root(), "GraphDialog_shell", &out);
    return out;
}
// A null shell gives null instead of a crash in Xt, so a failed lookup shows up in the caller's
// own check. A pattern such as "*valuesDrawn*yes" picks one "yes" among several by its ancestor.
Widget In(Widget shell, const char *name) { return shell ? XtNameToWidget(shell, name) : nullptr; }

// Copies a null-terminated string array resource of the graph, so the result stays comparable
// after the chart is drawn again. An unset resource gives an empty vector.
std::vector<std::string> Labels(Widget graph, char *resource) {
    char **labels = nullptr;
    XtVaGetValues(graph, resource, &labels, nullptr);
    std::vector<std::string> out;
    for (int i = 0; labels && labels[i]; ++i) out.emplace_back(labels[i]);
    return out;
}

// Only the presence of the handle array counts, not its contents. XtFree accepts null, so the
// array is released without a test first.
bool HasTexts(Widget graph) {
    XrtTextHandle *handles = XrtGetTextHandles(graph);
    XtFree(reinterpret_cast<char *>(handles));
    return handles != nullptr;
}

std::vector<std::string> Items(Widget list) { return MxListItemTexts(list); }

// Drives the graph window through its widgets' callbacks and reads back what the graph and the
// menus hold. The static helpers take the window's shell, so that a test with two windows can
// address either one.
class GraphWindowTest : public pltest::PlannerWindowTest {
  protected:
    void TearDown() override {
        // Any yields one widget per call, so the search is repeated to destroy up to ten windows
        // of each name. The dialogs go before the graph windows they act on.
        for (const char *name : {"PropDialog_shell", "XrtPrintDialog_shell", "GraphDialog_shell"})
            for (int n = 0; n < 10; ++n)
                if (Widget w = Any(name)) XtDestroyWidget(w);
        mxtest::PumpPending();
        std::FILE *dtr = nullptr;
        // A saturation run leaves its stream open in this resource. It is closed here and the
        // resource set to null, or the next test would find a pointer to a closed stream.
        LibGetResource("Model", "DTRFilePtr", &dtr);
        if (dtr) std::fclose(dtr);
        LibPutResource("Model", "DTRFilePtr", static_cast<std::FILE *>(nullptr));
        LibPutResource("Model", "DTRFile", "");
        // These globals outlive the test. Left set, they would make the next window open as if a
        // solution or a saturation run already existed.
        satur_fname.clear();
        saturation_done = 0;
        report_model_ok = 0;
        pltest::PlannerWindowTest::TearDown();
    }

    // Action 13 as the main window's Graphs button gives it.
    Widget Open() {
        // The callback gets the action number by address, as client data; the local variable lives
        // until the call returns.
        int action = MAIN_GRAPH_WINDOW;
        MainActivateCb(pltest::Find("graphs_button"), &action, nullptr);
        Widget shell = Any("GraphDialog_shell");
        EXPECT_NE(shell, nullptr);
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // widget. A missing shell is recorded as a failure and null is returned, which the tests
        // check themselves.
        if (shell) {
            EXPECT_TRUE(mxtest::PumpUntil([shell] { return mxtest::IsShown(shell); }));
        }
        return shell;
    }
    static Widget Graph(Widget shell) { return In(shell, "*GraphWidget"); }
    // The window's data is looked up by its graph widget, not by the shell.
    static GraphWindowData *Data(Widget shell) { return graphWindowDataOf(Graph(shell)); }

    // An option menu's item chosen as the user would: shown, then activated.
    static void Choose(Widget shell, const char *option, const char *item) {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        Widget button = In(shell, item);
        ASSERT_NE(button, nullptr) << item;
        // Setting XmNmenuHistory changes the item displayed but runs no callback, so the item's
        // callbacks are called next. XtCallCallbacks does not look at sensitivity, which lets the
        // tests choose items that are greyed out.
        XtVaSetValues(In(shell, option), XmNmenuHistory, button, nullptr);
        XtCallCallbacks(button, XmNactivateCallback, nullptr);
        mxtest::PumpPending();
    }
    // Gives the bare widget name of the chosen item, without the "*" that Choose takes, or an
    // empty string when the menu has no history.
    static std::string Shown(Widget shell, const char *option) {
        Widget chosen = nullptr;
        XtVaGetValues(In(shell, option), XmNmenuHistory, &chosen, nullptr);
        return chosen ? XtName(chosen) : "";
    }
    static void Activate(Widget w) {
        // As in Choose, a null widget fails the test but returns only from this helper.
        ASSERT_NE(w, nullptr);
        XtCallCallbacks(w, XmNactivateCallback, nullptr);
        mxtest::PumpPending();
    }
    static void Draw(Widget shell) { Activate(In(shell, "*Draw Graph")); }
    // Reading the notice also removes it: the text is copied out first, then the box's parent is
    // destroyed. A second call therefore gives an empty string unless a new notice has come up.
    static std::string Notice(Widget shell) {
        Widget box = In(shell, "*infobox");
        if (!box) return "";
        const std::string text = mxtest::LabelOf(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL));
        XtDestroyWidget(XtParent(box));
        mxtest::PumpPending();
        return text;
    }
    // The data belongs to the graph and is null while the chart is cleared. Ask for it again after
    // each Draw rather than keep the old pointer.
    static XrtData *ShownData(Widget shell) {
        XrtData *data = nullptr;
        XtVaGetValues(Graph(shell), xrtData, &data, nullptr);
        return data;
    }
};

TEST_F(GraphWindowTest, OpensOnTheMeasuredSampleWithTheCpuChartOfItsClasses) {
    ASSERT_TRUE(pltest::LoadSample());
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(shell), "Tezo Capacity Planner: Graph Window");
    Widget graph = Graph(shell);
    int type = 0;
    XtVaGetValues(graph, xrtType, &type, nullptr);
    EXPECT_EQ(type, XRT_TYPE_PIE);
    EXPECT_EQ(Labels(graph, xrtHeaderStrings), (std::vector<std::string>{"Cpu Utilization Graph", "Measured Data"}));
    std::vector<std::string> expected_sets;
    const CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    double used = 0;
    // The chart has one set per class, in the order of the node's class list, so the expected
    // labels and the sum are gathered in the same walk.
    for (const CsClass *c = saturn->classes; c; c = c->Next()) {
        expected_sets.emplace_back(c->name);
        used += c->cpu_util;
    }
    // The idle share is the last set, after the classes.
    expected_sets.emplace_back("idle");
    EXPECT_EQ(Labels(graph, xrtSetLabels), expected_sets);
    EXPECT_EQ(Labels(graph, xrtPointLabels), std::vector<std::string>{"saturn"});
    const XrtData *data = ShownData(shell);
    ASSERT_NE(data, nullptr);
    // y is indexed by set, then by point; saturn is the only point, 0. Classes using 30 and 25
    // percent leave 45 idle, and a sum of 110 gives 0 rather than -10. The tolerance allows for
    // the sum being made in double while the chart holds floats.
    EXPECT_NEAR(data->y[data->nsets - 1][0], std::max(0.0, 100.0 - used), 1e-3);
    EXPECT_FLOAT_EQ(data->y[0][0], static_cast<float>(saturn->classes->cpu_util));
    // Measured data before a solution.
    EXPECT_EQ(Shown(shell, "*graphoptions"), "option_measured");
    EXPECT_FALSE(XtIsSensitive(In(shell, "*option_model")));
    EXPECT_FALSE(XtIsSensitive(In(shell, "*option_RT_BRKDWN")));
    EXPECT_FALSE(XtIsSensitive(In(shell, "*option_saturation")));
    EXPECT_FALSE(XtIsSensitive(In(shell, "*Workloadlist")));
    // The list itself is greyed out for this metric, but its scroll bar still works, so all its
    // entries can be looked through.
    EXPECT_TRUE(XtIsSensitive(In(shell, "*WorkloadlistSW.VertScrollBar")));
    // The workload list names classes only, so the closing "idle" label is left off.
    EXPECT_EQ(Items(In(shell, "*Workloadlist")), std::vector<std::string>(expected_sets.begin(), expected_sets.end() - 1));
    EXPECT_TRUE(Reported("GRAPH_READING_MODEL"));
    mxtest::Snap(shell, "planner_graph_cpu");

    // Response times before a solution are seconds, as after one.
    Choose(shell, "*metricoptions", "*option_RT");
    EXPECT_TRUE(XtIsSensitive(In(shell, "*Workloadlist")));
    Draw(shell);
    ASSERT_NE(ShownData(shell), nullptr);
    // The class record holds milliseconds: a response_time of 250 is drawn as 0.25.
    EXPECT_NEAR(ShownData(shell)->y[0][0], saturn->classes->response_time / 1000.0, 1e-6);
    EXPECT_EQ(Labels(graph, xrtHeaderStrings)[0], "Response Time Graph");

    // No node selected: the notice, and the chart stays cleared.
    XmListDeselectAllItems(In(shell, "*Nodelist"));
    // The node list allows an empty selection, so Draw has to cope with it. The old chart must be
    // gone afterwards, or it would pass for the answer to the new request.
    Draw(shell);
    EXPECT_EQ(Notice(shell), "Need to select Node(s) to Graph");
    EXPECT_EQ(ShownData(shell), nullptr);

    // The breakdown needs a solution; the metric goes back to CPU.
    Choose(shell, "*metricoptions", "*option_RT_BRKDWN");
    EXPECT_TRUE(Reported("RUN_MODEL"));
    // The fallback is CPU, not the response time metric that was chosen before.
    EXPECT_EQ(Shown(shell, "*metricoptions"), "option_CPU");

    // Action 13 again raises the open window; File "New..." makes another.
    Open();
    // Counted over the whole tree, because Any would find a window whether there was one or two.
    EXPECT_EQ(GraphWindows().size(), 1u);
    Activate(In(shell, "*New_button"));
    EXPECT_EQ(GraphWindows().size(), 2u);
}

TEST_F(GraphWindowTest, AScenarioWithoutClassRecordsOpensWithTheNotice) {
    vtest::AddNode("venus", 11);
    vtest::AddClassDef("Oracle");
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(Notice(shell), "Need to select Node(s) to Graph");
    EXPECT_EQ(Shown(shell, "*graphoptions"), "option_measured");
    // "Modeled" finds nothing either: the menu shows "Measured" again.
    Messages().clear();
    // The messages were cleared just before, so the report checked below can only come from this
    // choice.
    Choose(shell, "*graphoptions", "*option_model");
    EXPECT_TRUE(Reported("GRAPH_RUN_SAT"));
    EXPECT_EQ(Shown(shell, "*graphoptions"), "option_measured");
}

TEST_F(GraphWindowTest, AfterASolutionTheModelledChartsShowTheSolvedFigures) {
    ASSERT_TRUE(pltest::LoadSample(true));
    // The flag has to be set before Open, since the window picks its data source while opening.
    // TearDown clears it again.
    report_model_ok = 1;
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(Shown(shell, "*graphoptions"), "option_model");
    // With a solution present the measured source is greyed out, the reverse of the state before
    // one.
    EXPECT_FALSE(XtIsSensitive(In(shell, "*option_measured")));
    EXPECT_TRUE(XtIsSensitive(In(shell, "*option_RT_BRKDWN")));
    Widget graph = Graph(shell);
    EXPECT_EQ(Labels(graph, xrtHeaderStrings)[1], "Modeled Data");
    const CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    const XrtData *data = ShownData(shell);
    ASSERT_NE(data, nullptr);
    // k counts along with the class list, because set k of the chart is the k-th class of the
    // node.
    int k = 0;
    for (const CsClass *c = saturn->classes; c; c = c->Next(), ++k)
        EXPECT_FLOAT_EQ(data->y[k][0], static_cast<float>(c->cpu_util)) << c->name;

    Choose(shell, "*metricoptions", "*option_RT_BRKDWN");
    Draw(shell);
    // The breakdown's sets are the parts of the response time, not classes, so their number does
    // not depend on the sample's classes.
    EXPECT_EQ(Labels(graph, xrtSetLabels).size(), 7u);
    EXPECT_EQ(Labels(graph, xrtHeaderStrings)[0], "Response Time Breakdown Graph");
    ASSERT_NE(ShownData(shell), nullptr);
    const double cpu = saturn->classes->breakdown[CS_RT_CPU] / 1000.0;
    // The tolerance is one millionth of the figure itself: 2.5 seconds may differ by 0.0000025. An
    // absolute limit could hide an error in a very short time.
    EXPECT_NEAR(ShownData(shell)->y[0][0], cpu, cpu * 1e-6);
    mxtest::Snap(shell, "planner_graph_breakdown");
}

TEST_F(GraphWindowTest, SaturationAnalysisDrawsOneCurvePerScenarioAndClass) {
    ASSERT_TRUE(pltest::LoadSample(true));
    report_model_ok = 1;
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    // Before a saturation run the choice finds nothing and the source stays.
    Messages().clear();
    Choose(shell, "*graphoptions", "*option_saturation");
    EXPECT_TRUE(Reported("GRAPH_RUN_SAT"));
    EXPECT_EQ(Shown(shell, "*graphoptions"), "option_model");

    // A window saturation run writes the DTR file and leaves it open.
    vtest::TempDir dir;
    // The run is made with the temporary directory as the working directory, so files it names
    // relatively land there.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // This is a base name without an extension; the results are later found in sat.csv.
    satur_fname = dir.file("sat");
    LibPutResource("Model", "MaximumSteps", 4);
    const int solved = CsSaturationRun("run1", 1);
    // Restored before the first ASSERT. A failure there leaves the test at once, and the tests
    // after it would otherwise run in the temporary directory.
    std::filesystem::current_path(here);
    ASSERT_EQ(solved, 1);
    ASSERT_EQ(saturation_done, 1);
    std::FILE *dtr = nullptr;
    LibGetResource("Model", "DTRFilePtr", &dtr);
    ASSERT_NE(dtr, nullptr);

    // Memory is chosen first so that the saturation choice has something to change: it must bring
    // the metric back to CPU and grey memory out.
    Choose(shell, "*metricoptions", "*option_MEM");
    Messages().clear();
    Choose(shell, "*graphoptions", "*option_saturation");
    EXPECT_TRUE(Reported("GRAPH_OPEN_SAT", dir.file("sat.csv")));
    EXPECT_EQ(Shown(shell, "*metricoptions"), "option_CPU");
    EXPECT_FALSE(XtIsSensitive(In(shell, "*option_MEM")));
    // The list appears only once X events have been handled, so the test waits for it instead of
    // looking once.
    EXPECT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(In(shell, "*Scenariolist")); }));
    EXPECT_EQ(Items(In(shell, "*Scenariolist")), std::vector<std::string>{"run1"});
    // Each class of saturn has the run's scenario, its points in x order.
    const GraphDataList &list = Data(shell)->list;
    const auto node = std::find_if(list.begin(), list.end(), [](const GraphNodeRec &n) { return n.name == "saturn"; });
    ASSERT_NE(node, list.end());
    for (const CsClass *c = CsFind(cur_list->nodes, "saturn")->classes; c; c = c->Next()) {
        SCOPED_TRACE(c->name);
        const auto cls = std::find_if(node->classes.begin(), node->classes.end(),
                                      [&](const GraphClassRec &r) { return r.name == c->name; });
        ASSERT_NE(cls, node->classes.end());
        ASSERT_EQ(cls->scenarios.size(), 1u);
        EXPECT_EQ(cls->scenarios[0].name, "run1");
        const std::vector<GraphPointRec> &points = cls->scenarios[0].points;
        // A curve needs at least two points; the sort check below would pass on an empty or
        // single-point list.
        EXPECT_GT(points.size(), 1u);
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                   [](const GraphPointRec &a, const GraphPointRec &b) { return a.x < b.x; }));
    }
    EXPECT_EQ(Data(shell)->x_title, "Percent Growth");
    // The run's next rows go after what was read.
    struct stat info {};
    // The window reads through the same stream the run writes to, so reading moves the shared
    // position. It must end at the end of the file, or the next rows would overwrite earlier ones.
    // fstat sees only flushed bytes while ftell also counts buffered ones, so equality shows that
    // nothing is pending either.
    ASSERT_EQ(fstat(fileno(dtr), &info), 0);
    EXPECT_EQ(std::ftell(dtr), info.st_size);

    Draw(shell);
    Widget graph = Graph(shell);
    const std::vector<std::string> sets = Labels(graph, xrtSetLabels);
    ASSERT_FALSE(sets.empty());
    // rfind with position 0 tests for a prefix: the scenario's name and an underscore start each
    // label.
    for (const std::string &label : sets) EXPECT_EQ(label.rfind("run1_", 0), 0u) << label;
    EXPECT_EQ(Labels(graph, xrtHeaderStrings), (std::vector<std::string>{"Saturation Analysis Graph of", "saturn"}));
    int type = 0;
    XtVaGetValues(graph, xrtType, &type, nullptr);
    EXPECT_EQ(type, XRT_TYPE_PLOT);
    mxtest::Snap(shell, "planner_graph_saturation");

    // Saved, the saturation data is the listing.
    Messages().clear();
    ASSERT_TRUE(graphSaveToPath(shell, dir.file("sat.data")));
    EXPECT_TRUE(Reported("GRAPH_SAVING_SAT", dir.file("sat.data")));
    // Only the start of the listing is compared, the mark line and the column titles; the figures
    // are left out.
    EXPECT_EQ(vtest::ReadFile(dir.file("sat.data")).rfind("!CapacityPlanner\n!Scenario            Node       Class"
                                                          "                 Percent Growth ", 0),
              0u);

    // Back to the model: the scenario list goes.
    Choose(shell, "*graphoptions", "*option_model");
    EXPECT_TRUE(mxtest::PumpUntil([&] { return !mxtest::IsShown(In(shell, "*Scenariolist")); }));
    EXPECT_TRUE(XtIsSensitive(In(shell, "*option_MEM")));

    // The results file opened from the File menu: saturation data from a file.
    Activate(In(shell, "*Open_button"));
    Widget dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    Messages().clear();
    mxtest::ConfirmFileSelection(dialog, dir.file("sat.csv"));
    mxtest::PumpPending();
    EXPECT_TRUE(Reported("GRAPH_OPEN_SAT", dir.file("sat.csv")));
    EXPECT_EQ(Shown(shell, "*graphoptions"), "option_saturation");
    // A window showing a file's data cannot switch its source any more, so the whole menu is
    // greyed out.
    EXPECT_FALSE(XtIsSensitive(In(shell, "*graphoptions")));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(In(shell, "*Scenariolist")); }));
    // The curves are there without Draw being pressed.
    EXPECT_FALSE(Labels(graph, xrtSetLabels).empty());
}

TEST_F(GraphWindowTest, ModelDataSavedWithABackupAndOpenedAgain) {
    ASSERT_TRUE(pltest::LoadSample(true));
    report_model_ok = 1;
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    vtest::TempDir dir;
    const std::string path = dir.file("model.data");
    // Saves through the menu and the file dialog, and returns the dialog still open afterwards:
    // null after a successful save, the dialog itself when the save was refused.
    auto save = [&](const std::string &to) {
        Activate(In(shell, "*Save_model_button"));
        Widget dialog = diCurrentFileSelector();
        EXPECT_NE(dialog, nullptr);
        // Written as Widget{} because all returns of a lambda must have one type, which a bare
        // nullptr would not.
        if (!dialog) return Widget{};
        EXPECT_EQ(mxtest::ShellTitle(dialog), "Save Model Data to ASCII File");
        mxtest::ConfirmFileSelection(dialog, to);
        mxtest::PumpPending();
        return diCurrentFileSelector();
    };
    EXPECT_EQ(save(path), nullptr);
    EXPECT_TRUE(Reported("GRAPH_SAVING_MODEL", path));
    const std::string first = vtest::ReadFile(path);
    EXPECT_EQ(first.rfind("! Model Results\n! MODELED Data\n! Model Run: Yes\n", 0), 0u) << first;
    // Saved again: the earlier file is the backup.
    vtest::WriteFile(path, "earlier\n");
    // The text "earlier" was put into the file by hand, so finding it in the backup proves that
    // the file on disk was kept, not the data of the first save.
    EXPECT_EQ(save(path), nullptr);
    EXPECT_TRUE(Reported("BACKUP_KEPT", path + ".bak"));
    EXPECT_EQ(vtest::ReadFile(path + ".bak"), "earlier\n");
    // Unchanged data must save to the same bytes.
    EXPECT_EQ(vtest::ReadFile(path), first);
    // A path that cannot be written: NOWRITE, the dialog stays, nothing else moves.
    Messages().clear();
    // The directory "missing" does not exist, so the file cannot be created there.
    Widget stays = save(dir.file("missing/model.data"));
    EXPECT_NE(stays, nullptr);
    EXPECT_TRUE(Reported("NOWRITE"));
    // A failed save must leave the earlier backup as it was.
    EXPECT_EQ(vtest::ReadFile(path + ".bak"), "earlier\n");
    // The selector's parent is destroyed, not the selector alone, so that the next save or open
    // starts with a fresh dialog.
    if (stays) XtDestroyWidget(XtParent(stays));

    // Opened again, the window shows the file's data from now on.
    Activate(In(shell, "*Open_button"));
    Widget dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(dialog), "Open Model Data ASCII File");
    Messages().clear();
    mxtest::ConfirmFileSelection(dialog, path);
    mxtest::PumpPending();
    EXPECT_EQ(diCurrentFileSelector(), nullptr);
    EXPECT_TRUE(Reported("GRAPH_OPEN_MODEL", path));
    EXPECT_FALSE(XtIsSensitive(In(shell, "*graphoptions")));
    EXPECT_EQ(Shown(shell, "*graphoptions"), "option_model");
    const GraphDataList &list = Data(shell)->list;
    ASSERT_FALSE(list.empty());
    // The scenario name and the model run mark come back from the header lines written by the
    // save.
    EXPECT_EQ(list[0].scenario, "MODELED");
    EXPECT_TRUE(list[0].classes.at(0).model_run);
    EXPECT_NE(ShownData(shell), nullptr);
    // A file that is not there: NOOPEN and the dialog stays.
    Activate(In(shell, "*Open_button"));
    dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    mxtest::ConfirmFileSelection(dialog, dir.file("none.data"));
    mxtest::PumpPending();
    EXPECT_TRUE(Reported("NOOPEN", dir.file("none.data")));
    EXPECT_NE(diCurrentFileSelector(), nullptr);
    XtDestroyWidget(XtParent(diCurrentFileSelector()));
    // A file whose figure is no finite number is refused: the window keeps
    // what it shows.
    std::string text = first;
    // The search starts on the line after the "!---" rule, so digits in the header are not
    // touched. It takes the first digit found there, which must belong to a figure: a digit in a
    // name on that row would be hit instead.
    const std::size_t figure = text.find_first_of("0123456789", text.find('\n', text.find("!---")) + 1);
    // The length runs from the first digit to the next blank: for "12.5 " it is 4, and "nan" takes
    // the place of those four characters.
    text.replace(figure, text.find(' ', figure) - figure, "nan");
    vtest::WriteFile(dir.file("nan.data"), text);
    // Copied out before the damaged file is opened, because list refers to data the window could
    // replace.
    const double cpu = list.at(0).classes.at(0).cpu_util;
    Activate(In(shell, "*Open_button"));
    dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    Messages().clear();
    mxtest::ConfirmFileSelection(dialog, dir.file("nan.data"));
    mxtest::PumpPending();
    // The report gives the file, the line and the offending text. On failure the last message
    // received is printed.
    EXPECT_TRUE(Reported("GRAPH_FILE_DAMAGED", dir.file("nan.data") + " is damaged at line 8: the figure \"nan\""))
        << (Messages().empty() ? "" : Messages().back().text);
    EXPECT_FALSE(Reported("GRAPH_OPEN_MODEL"));
    ASSERT_FALSE(Data(shell)->list.empty());
    EXPECT_EQ(Data(shell)->list.at(0).classes.at(0).cpu_util, cpu);
    // Whether the dialog stays after a damaged file is not laid down here; it is removed if it
    // did.
    if (diCurrentFileSelector()) XtDestroyWidget(XtParent(diCurrentFileSelector()));
}

TEST_F(GraphWindowTest, OnePropertiesDialogActsOnTheChartItWasOpenedFor) {
    ASSERT_TRUE(pltest::LoadSample());
    Widget first = Open();
    ASSERT_NE(first, nullptr);
    Activate(In(first, "*Properties_button"));
    Widget props = Any("PropDialog_shell");
    ASSERT_NE(props, nullptr);
    EXPECT_TRUE(mxtest::PumpUntil([props] { return mxtest::IsShown(props); }));
    // The dialog offers the chart types that fit the current chart: for the CPU pie there is a pie
    // button but no area button.
    EXPECT_NE(In(props, "*gt_pie"), nullptr);
    EXPECT_EQ(In(props, "*gt_area"), nullptr);
    mxtest::Snap(props, "planner_graph_properties");

    // From a second window the same dialog is raised, still on the first chart.
    Activate(In(first, "*New_button"));
    const std::vector<Widget> windows = GraphWindows();
    ASSERT_EQ(windows.size(), 2u);
    // GraphWindows promises no order, so the second window is whichever one is not the first.
    Widget second = windows[0] == first ? windows[1] : windows[0];
    Activate(In(second, "*Properties_button"));
    EXPECT_EQ(Any("PropDialog_shell"), props);
    // The last True makes Motif run the value-changed callbacks. With False the button would only
    // look pressed and the chart would not change.
    XmToggleButtonSetState(In(props, "*valuesDrawn*yes"), True, True);
    EXPECT_TRUE(Data(first)->values_drawn);
    EXPECT_FALSE(Data(second)->values_drawn);
    EXPECT_TRUE(HasTexts(Graph(first)));

    // A chart type chosen on a plot changes nothing; on a pie it does.
    Widget graph = Graph(first);
    // The type is set on the graph directly, behind the dialog's back, so the dialog must look at
    // the graph's current type when a button is pressed.
    XtVaSetValues(graph, xrtType, XRT_TYPE_PLOT, nullptr);
    XmToggleButtonSetState(In(props, "*gt_bar"), True, True);
    int type = 0;
    XtVaGetValues(graph, xrtType, &type, nullptr);
    EXPECT_EQ(type, XRT_TYPE_PLOT);
    XtVaSetValues(graph, xrtType, XRT_TYPE_PIE, nullptr);
    XmToggleButtonSetState(In(props, "*gt_stacking_bar"), True, True);
    XtVaGetValues(graph, xrtType, &type, nullptr);
    EXPECT_EQ(type, XRT_TYPE_STACKING_BAR);
    XmToggleButtonSetState(In(props, "*threeD*yes"), True, True);
    int inclination = 0, rotation = 0;
    XtVaGetValues(graph, xrtGraphInclination, &inclination, xrtGraphRotation, &rotation, nullptr);
    // Turning 3D on gives the chart a visible depth at once: inclination 30 and rotation 20.
    EXPECT_EQ(inclination, 30);
    EXPECT_EQ(rotation, 20);
    // The border width goes to the chosen element.
    XmToggleButtonSetState(In(props, "*borderheader"), True, True);
    XmTextFieldSetString(In(props, "*counterText"), const_cast<char *>("7"));
    // Setting the string does not count as pressing Return, so the activate callback that applies
    // the number is called here.
    XtCallCallbacks(In(props, "*counterText"), XmNactivateCallback, nullptr);
    int width = 0;
    XtVaGetValues(graph, xrtHeaderBorderWidth, &width, nullptr);
    EXPECT_EQ(width, 7);
    Activate(In(props, "*OK_button"));
    EXPECT_EQ(Any("PropDialog_shell"), nullptr);
}

TEST_F(GraphWindowTest, TextsAreFittedOnlyWithinDefaultMargins) {
    ASSERT_TRUE(pltest::LoadSample());
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    Widget graph = Graph(shell);
    Choose(shell, "*metricoptions", "*option_MEM");
    Draw(shell);
    ASSERT_NE(ShownData(shell), nullptr);
    // A label well above the bar reaches out of the chart's top.
    char line[] = "label over the top";
    char *lines[] = {line, nullptr};
    // Fields not set below are zero, so the label is attached to the first point of the first set.
    XrtTextDesc desc{};
    desc.attach_type = XRT_TEXT_ATTACH_DATA;
    desc.strings = lines;
    desc.anchor = XRT_ANCHOR_NORTH;
    desc.offset = 600;
    ASSERT_NE(XrtTextCreate(graph, &desc), nullptr);
    // True when a text's box crosses one of the four edges. With a height of 400, a box at y 390
    // that is 20 high ends at 410 and is outside; one ending at exactly 400 is inside. Texts for
    // which no box can be worked out are skipped.
    auto outside = [&] {
        // XtVaGetValues writes a value of the resource's own size, so width and height must be
        // received as Dimension, not int.
        Dimension w = 0, h = 0;
        XtVaGetValues(graph, XmNwidth, &w, XmNheight, &h, nullptr);
        for (const XrtGraphText &t : XrtGraphTexts(graph)) {
            int px = 0, py = 0;
            XrtRect box;
            if (XrtGraphTextAreaBox(graph, *t.desc, *t.lines, &px, &py, &box) &&
                (box.x < 0 || box.y < 0 || box.x + box.width > w || box.y + box.height > h))
                return true;
        }
        return false;
    };
    auto margin_top = [&] {
        int top = -1;
        XtVaGetValues(graph, xrtGraphMarginTop, &top, nullptr);
        return top;
    };
    // Margins set by hand are kept, however the texts lie.
    XtVaSetValues(graph, xrtGraphMarginTop, 10, xrtGraphMarginLeft, 60, xrtGraphMarginRight, 10,
                  xrtGraphMarginBottom, 40, nullptr);
    // Checked first, because a text already inside would be left alone in either case and the test
    // would prove nothing.
    ASSERT_TRUE(outside());
    graphFitText(graph, nullptr, nullptr);
    EXPECT_EQ(margin_top(), 10);
    EXPECT_TRUE(outside());
    // On default margins the top margin grows until the text is inside.
    XtVaSetValues(graph, xrtGraphMarginTopUseDefault, 1, xrtGraphMarginLeftUseDefault, 1,
                  xrtGraphMarginRightUseDefault, 1, xrtGraphMarginBottomUseDefault, 1, nullptr);
    // The default margins alone must not bring the text inside, or the growth checked below could
    // not be put down to graphFitText.
    ASSERT_TRUE(outside());
    graphFitText(graph, nullptr, nullptr);
    EXPECT_FALSE(outside());
    EXPECT_GT(margin_top(), 10);
}

TEST_F(GraphWindowTest, AClickOnALegendEntryOpensItsStyles) {
    ASSERT_TRUE(pltest::LoadSample());
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    Widget graph = Graph(shell);
    Display *d = XtDisplay(graph);
    // Test clicks go to whichever window is on top at the pointer, so this one is raised before
    // clicking.
    XRaiseWindow(d, XtWindow(shell));
    mxtest::PumpPending();
    // The label of the second entry ("Web").
    const XrtRect legend = XrtGraphLayout(graph).legend;
    XrtRect web;
    // The same text may be drawn elsewhere in the chart, so only an item overlapping the legend
    // counts. If there is none, the width check below fails.
    for (const XrtDrawnItem &item : XrtGraphDrawnItems(graph))
        if (item.text == "Web" && XrtOverlap(item.box, legend)) web = item.box;
    ASSERT_GT(web.width, 0);
    auto click = [&](int x, int y) {
        Window child = 0;
        int rx = 0, ry = 0;
        // XTest moves the pointer in screen coordinates. With the graph's corner at (200, 100), a
        // click at (30, 40) inside it goes to (230, 140).
        XTranslateCoordinates(d, XtWindow(graph), DefaultRootWindow(d), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        // Waits until the server has handled the faked events, so that they are queued for the
        // application before it pumps.
        XSync(d, False);
    };
    // A click in the plot opens nothing.
    const XrtRect plot = XrtGraphLayout(graph).plot;
    click(plot.x + plot.width / 2, plot.y + plot.height / 2);
    // The click's events are handled before the check; otherwise the dialog would be missing only
    // because nothing had run yet.
    mxtest::PumpPending();
    EXPECT_EQ(Any("XrtStylesDialog_shell"), nullptr);
    click(web.x + web.width / 2, web.y + web.height / 2);
    ASSERT_TRUE(mxtest::PumpUntil([] { return Any("XrtStylesDialog_shell") != nullptr; }));
    XtDestroyWidget(Any("XrtStylesDialog_shell"));
}

TEST_F(GraphWindowTest, PrintWritesPostScriptAndJpgAnImage) {
    ASSERT_TRUE(pltest::LoadSample());
    Widget shell = Open();
    ASSERT_NE(shell, nullptr);
    vtest::TempDir dir;
    Activate(In(shell, "*Print_button"));
    Widget print = Any("XrtPrintDialog_shell");
    ASSERT_NE(print, nullptr);
    // Motif returns a copy the caller must free. EXPECT is used for the comparison so that XtFree
    // is reached even when it fails.
    char *file = XmTextFieldGetString(In(print, "*fileText"));
    EXPECT_STREQ(file, "cp_graph.ps");
    XtFree(file);
    const std::string ps = dir.file("cp_graph.ps");
    // The default name is relative and would leave a file in the working directory, so the
    // temporary path replaces it.
    XmTextFieldSetString(In(print, "*fileText"), const_cast<char *>(ps.c_str()));
    Activate(In(print, "*OK_button"));
    EXPECT_EQ(vtest::ReadFile(ps).rfind("%!PS", 0), 0u);

    Activate(In(shell, "*Save_jpg_button"));
    Widget dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    const std::string jpg = dir.file("chart.jpg");
    mxtest::ConfirmFileSelection(dialog, jpg);
    mxtest::PumpPending();
    // ImageMagick's identify looks at the file's contents, so this checks the real format and not
    // just the .jpg extension. It has to be installed and on the path.
    const vtest::RunResult identify = vtest::Run({vtest::FindInPath("identify"), "-format", "%m", jpg});
    EXPECT_EQ(identify.out, "JPEG") << identify.err;

    // CSV: the chart's figures, a row per set.
    Activate(In(shell, "*Save_ascii_button"));
    dialog = diCurrentFileSelector();
    ASSERT_NE(dialog, nullptr);
    const std::string csv = dir.file("chart.csv");
    mxtest::ConfirmFileSelection(dialog, csv);
    mxtest::PumpPending();
    const std::string text = vtest::ReadFile(csv);
    // "idle" is a set label and "saturn" a point label, so both directions of the table must have
    // been written.
    EXPECT_NE(text.find("idle"), std::string::npos) << text;
    EXPECT_NE(text.find("saturn"), std::string::npos) << text;
}

}  // namespace
