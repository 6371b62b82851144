// The graph window's figures and files without a display: the data lists,
// the charts made from them, the Model Data ASCII File, the DTR results
// file and the saturation listing read and written, and the workload mix
// graph's redistribution of a class's shares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "model_builders.h"
#include "pl_graph.h"
#include "test_support.h"

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// Tests the path from figures to charts and files. Records and points are added to a
// GraphDataList, the chart builders turn that list and selections counted from 1 into a
// GraphChart, and the file functions write the list out or rebuild it. A chart carries either a
// notice that says what to select or data to draw. The GraphModel tests fill the list from the
// global model instead, so they reset it before and after. FilePtr closes a file at the end of its
// scope, which matters where a test writes a file and then reads it.
FilePtr Open(const std::string &path, const char *mode) { return FilePtr(std::fopen(path.c_str(), mode), &std::fclose); }

// Sets the figures most tests need. The breakdown and model_run stay as GraphClassRec starts them,
// and tests that need those set them afterwards.
GraphClassRec Class(const std::string &name, double cpu, double throughput = 0, double response = 0) {
    GraphClassRec c;
    c.name = name;
    c.cpu_util = cpu;
    c.throughput = throughput;
    c.response = response;
    return c;
}

// Takes the x values alone, so that the order of the points can be compared in one step.
std::vector<double> Xs(const GraphScenarioRec &s) {
    std::vector<double> out;
    for (const GraphPointRec &p : s.points) out.push_back(p.x);
    return out;
}

// A set may hold fewer points than the chart is wide, so the row ends at the set's own Points(set)
// and not at the end of y.
std::vector<float> Row(const XrtData &data, int set) {
    return std::vector<float>(data.y[set].begin(), data.y[set].begin() + data.Points(set));
}

// ------------------------------------------------------------- data lists

TEST(GraphData, RecordsGroupByNameAndPointsKeepXOrder) {
    GraphDataList list;
    // The four node figures are disk I/O, hard faults, soft faults and memory use, in that order.
    graphAddModelRecord(list, "saturn", "MODELED", {1, 2, 3, 4}, Class("Oracle", 10));
    graphAddModelRecord(list, "venus", "MODELED", {5, 6, 7, 8}, Class("Oracle", 20));
    // A node seen before keeps its first figures and gains the class.
    graphAddModelRecord(list, "saturn", "MODELED", {9, 9, 9, 9}, Class("Web", 30));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].classes.size(), 2u);
    EXPECT_EQ(list[0].classes[1].name, "Web");
    EXPECT_EQ(list[0].disk_io, 1);
    EXPECT_EQ(list[0].memory_util, 4);

    GraphDataList sat;
    // Points arrive out of order; an equal x goes after the earlier point.
    for (const auto &[x, response] : {std::pair{20.0, 1.0}, {0.0, 2.0}, {10.0, 3.0}, {10.0, 4.0}, {-10.0, 5.0}})
        graphAddSaturationPoint(sat, "run", "saturn", "Oracle", {x, response, 0, 0});
    // A second scenario for Oracle and a second class for the first scenario: both go under the
    // one saturn entry.
    graphAddSaturationPoint(sat, "run2", "saturn", "Oracle", {5, 0, 0, 0});
    graphAddSaturationPoint(sat, "run", "saturn", "Web", {5, 0, 0, 0});
    // The counts are worked out here and not while points are added, so this call has to come
    // before they are read.
    graphCountSaturation(sat);
    ASSERT_EQ(sat.size(), 1u);
    ASSERT_EQ(sat[0].classes.size(), 2u);
    const GraphScenarioRec &run = sat[0].classes[0].scenarios[0];
    EXPECT_EQ(Xs(run), (std::vector<double>{-10, 0, 10, 10, 20}));
    // Of the two points at x = 10 the one with response 3.0 was added first and stays first.
    EXPECT_EQ(run.points[2].response, 3.0);
    EXPECT_EQ(run.points[3].response, 4.0);
    // Oracle has five points in "run" and one in "run2", which makes 6. Web's single point is not
    // added to that. The two scenarios are "run" and "run2".
    EXPECT_EQ(sat[0].point_count, 6);
    EXPECT_EQ(sat[0].scenario_count, 2);
    graphFreeData(sat);
    EXPECT_TRUE(sat.empty());
}

class GraphModel : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset drops whatever an earlier test left, and cur_list has to point at a new list
        // record before nodes can be added.
        CsModelReset();
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
    }
    void TearDown() override {
        // This flag is global and belongs to no list, so the model reset is not relied on to clear
        // it. Left at 1 it would make the next test's data look solved.
        report_model_ok = 0;
        CsModelReset();
    }
};

TEST_F(GraphModel, ResponseTimesAreSecondsBeforeAndAfterASolution) {
    CsNode *node = vtest::AddNode("saturn", 11);
    node->node_io_rate = 12.5;
    node->memory_util = 40;
    vtest::AddClassDef("Oracle");
    CsClass *cls = vtest::AddClassOn(node, "Oracle");
    // The graph shows seconds, so the 2500 here must come out as 2.5 whether or not a solution
    // exists.
    cls->response_time = 2500;   // milliseconds
    cls->cpu_util = 30;
    cls->arrival_rate = 4;
    cls->breakdown[CS_RT_CPU] = 500;
    cls->breakdown[CS_RT_DISK] = 1500;
    cls->breakdown[CS_RT_SOFTWARE_DELAY] = 250;
    for (int solved : {0, 1}) {
        SCOPED_TRACE(solved);
        // The flag tells graphModelData whether the model was solved. It ends up as each class's
        // model_run and decides whether the breakdown is filled.
        report_model_ok = solved;
        const GraphDataList list = graphModelData();
        ASSERT_EQ(list.size(), 1u);
        ASSERT_EQ(list[0].classes.size(), 1u);
        const GraphClassRec &c = list[0].classes[0];
        EXPECT_EQ(list[0].scenario, "MEASURED");
        EXPECT_EQ(list[0].disk_io, 12.5);
        EXPECT_DOUBLE_EQ(c.response, 2.5);
        // The throughput is the class's arrival rate.
        EXPECT_EQ(c.throughput, 4);
        EXPECT_EQ(c.model_run, solved);
        // Without a solution the stored 500, 1500 and 250 must not show and the parts are 0. With
        // one they are divided by 1000. The graph's places 0, 1 and 6 hold CPU, disk and software
        // delay.
        EXPECT_DOUBLE_EQ(c.breakdown[0], solved ? 0.5 : 0.0);
        EXPECT_DOUBLE_EQ(c.breakdown[1], solved ? 1.5 : 0.0);
        EXPECT_DOUBLE_EQ(c.breakdown[6], solved ? 0.25 : 0.0);
    }
}

// ------------------------------------------------------------------ charts

GraphDataList TwoNodes() {
    // venus has one class and saturn three, whose CPU figures add up to 120. The later saturn
    // records pass empty node figures, because the first ones are kept anyway. Several tests below
    // count on this order of nodes and classes.
    GraphDataList list;
    graphAddModelRecord(list, "venus", "MEASURED", {1, 2, 3, 50}, Class("Oracle", 70, 1, 0.5));
    graphAddModelRecord(list, "saturn", "MEASURED", {4, 5, 6, 60}, Class("Oracle", 60, 2, 1.5));
    graphAddModelRecord(list, "saturn", "MEASURED", {}, Class("Web", 50, 3, 2.5));
    graphAddModelRecord(list, "saturn", "MEASURED", {}, Class("Batch", 10, 4, 3.5));
    return list;
}

TEST(GraphCharts, CpuChartIsSizedForTheNodeWithTheMostClassesAndIdleNeverNegative) {
    const GraphDataList list = TwoNodes();
    // Nodes are chosen by their place in the list, counted from 1. XRT_TYPE_PLOT leaves the type
    // to the metric, which turns it into a pie for CPU.
    const GraphChart chart = graphBuildModelChart(list, GRAPH_MET_CPU, {1, 2}, {}, 3, XRT_TYPE_PLOT);
    ASSERT_TRUE(chart.notice.empty());
    ASSERT_TRUE(chart.data);
    EXPECT_EQ(chart.type, XRT_TYPE_PIE);
    EXPECT_EQ(chart.set_labels, (std::vector<std::string>{"Oracle", "Web", "Batch", "idle"}));
    EXPECT_EQ(chart.point_labels, (std::vector<std::string>{"venus", "saturn"}));
    EXPECT_EQ(chart.header, (std::vector<std::string>{"Cpu Utilization Graph", "Measured Data"}));
    EXPECT_EQ(chart.y_title, "CPU Util%");
    // saturn's three classes and the idle set make 4 sets, with one point for each of the two
    // nodes. Sizing by venus, the first node, would leave no room for Web and Batch.
    ASSERT_EQ(chart.data->nsets, 4);
    ASSERT_EQ(chart.data->npoints, 2);
    EXPECT_EQ(Row(*chart.data, 0), (std::vector<float>{70, 60}));
    // venus has no second class, so its point in Web's set is 0 and not left out. Each set needs a
    // value for each node.
    EXPECT_EQ(Row(*chart.data, 1), (std::vector<float>{0, 50}));
    // venus is 30 % idle; saturn's classes use 120 %: no idle time, not -20.
    EXPECT_EQ(Row(*chart.data, 3), (std::vector<float>{30, 0}));
    // A chart type chosen by hand is kept.
    EXPECT_EQ(graphBuildModelChart(list, GRAPH_MET_CPU, {1}, {}, 3, XRT_TYPE_BAR).type, XRT_TYPE_BAR);
}

TEST(GraphCharts, EachMetricTakesItsFigures) {
    const GraphDataList list = TwoNodes();
    struct Case {
        int metric;
        std::vector<int> classes;
        std::vector<std::vector<float>> rows;
        std::vector<std::string> set_labels;
        std::string header;
        int type;
    };
    // Node figures give one set per node with a single point. Class figures give one set per class
    // with a point for each node, so the same two nodes appear as rows in the first four cases and
    // as columns in the last two.
    const Case cases[] = {
        {GRAPH_MET_MEM, {}, {{50}, {60}}, {"venus", "saturn"}, "Memory Utilization Graph", XRT_TYPE_BAR},
        {GRAPH_MET_IO, {}, {{1}, {4}}, {"venus", "saturn"}, "Disk I/O Rate Graph", XRT_TYPE_BAR},
        {GRAPH_MET_HPF, {}, {{2}, {5}}, {"venus", "saturn"}, "Hard Page Fault Rate Graph", XRT_TYPE_BAR},
        {GRAPH_MET_SPF, {}, {{3}, {6}}, {"venus", "saturn"}, "Soft Page Fault Rate Graph", XRT_TYPE_BAR},
        // Classes by position: the second is Web on saturn, none on venus.
        {GRAPH_MET_RESPONSE, {1, 2}, {{0.5, 1.5}, {0, 2.5}}, {"Oracle", "Web"}, "Response Time Graph", XRT_TYPE_BAR},
        {GRAPH_MET_THROUGHPUT, {3}, {{0, 4}}, {"Batch"}, "System Throughputs Graph", XRT_TYPE_BAR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const GraphChart chart = graphBuildModelChart(list, c.metric, {1, 2}, c.classes, 3, XRT_TYPE_PLOT);
        ASSERT_TRUE(chart.data);
        ASSERT_EQ(chart.data->nsets, static_cast<int>(c.rows.size()));
        // The number of sets was asserted just above, so each index used here exists in the chart.
        for (std::size_t s = 0; s < c.rows.size(); ++s) EXPECT_EQ(Row(*chart.data, static_cast<int>(s)), c.rows[s]);
        EXPECT_EQ(chart.set_labels, c.set_labels);
        EXPECT_EQ(chart.header[0], c.header);
        EXPECT_EQ(chart.type, c.type);
    }
}

TEST(GraphCharts, BreakdownLabelsOnlyPointsWithTime) {
    GraphDataList list;
    GraphClassRec busy = Class("Oracle", 0);
    busy.model_run = 1;
    // The parts get 0.1, 0.2 and so on, each with its own value, so a mixed-up order would show.
    // Part 6 is 0.7, the figure checked below.
    for (int k = 0; k < GRAPH_BREAKDOWN; ++k) busy.breakdown[k] = 0.1 * (k + 1);
    graphAddModelRecord(list, "saturn", "MEASURED", {}, busy);
    graphAddModelRecord(list, "saturn", "MEASURED", {}, Class("Idle", 0));
    GraphChart chart = graphBuildModelChart(list, GRAPH_MET_BREAKDOWN, {1}, {1, 2}, 2, XRT_TYPE_PLOT);
    ASSERT_TRUE(chart.data);
    // The sets are the parts of the response time and the points are node and class pairs. Idle
    // has no time, so its point stays in place but its label is empty.
    EXPECT_EQ(chart.data->nsets, GRAPH_BREAKDOWN);
    EXPECT_EQ(chart.set_labels.front(), "Cpu RT");
    EXPECT_EQ(chart.set_labels.back(), "Software Delay");
    EXPECT_EQ(chart.point_labels, (std::vector<std::string>{"saturn_Oracle", ""}));
    // The scenario says "MEASURED", but the class has model_run set, and for a breakdown that
    // decides the header.
    EXPECT_EQ(chart.header[1], "Modeled Data");
    EXPECT_TRUE(chart.footer.empty());
    EXPECT_FLOAT_EQ(chart.data->y[6][0], 0.7f);
    // With Idle alone selected no point has any time. The chart is still made and the footer
    // carries the message, unlike a missing selection, which gives a notice and no data.
    chart = graphBuildModelChart(list, GRAPH_MET_BREAKDOWN, {1}, {2}, 2, XRT_TYPE_BAR);
    EXPECT_EQ(chart.footer, (std::vector<std::string>{"No Data to Graph", "Make Another Selection..."}));
    EXPECT_EQ(chart.type, XRT_TYPE_BAR);
}

TEST(GraphCharts, MissingSelectionsGiveTheirNotice) {
    const GraphDataList list = TwoNodes();
    GraphDataList sat;
    graphAddSaturationPoint(sat, "run", "saturn", "Oracle", {0, 1, 1, 1});
    struct Case {
        bool saturation;
        int metric;
        std::vector<int> nodes, classes;
        std::vector<std::string> scenarios;
        int items;
        const char *notice;
    };
    // CPU needs no class selection, but it does need classes to exist, so 0 items gives the
    // workload notice. Memory needs neither. A saturation chart asks for node, workload and
    // scenario, whatever the metric.
    const Case cases[] = {
        {false, GRAPH_MET_CPU, {}, {}, {}, 3, "Need to select Node(s) to Graph"},
        {false, GRAPH_MET_CPU, {1}, {}, {}, 0, "Need to select Workload(s) to Graph"},
        {false, GRAPH_MET_RESPONSE, {1}, {}, {}, 3, "Need to select Workload(s) to Graph"},
        {false, GRAPH_MET_MEM, {1}, {}, {}, 0, ""},
        {true, GRAPH_MET_CPU, {}, {1}, {"run"}, 1, "Need to select single Node to Graph"},
        {true, GRAPH_MET_CPU, {1}, {}, {"run"}, 1, "Need to select Workload(s) to Graph"},
        {true, GRAPH_MET_CPU, {1}, {1}, {}, 1, "Need to select Scenario(s) to Graph"},
        {true, GRAPH_MET_CPU, {1}, {1}, {"run"}, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notice);
        const GraphChart chart =
            c.saturation ? graphBuildSaturationChart(sat, c.metric, c.nodes, c.classes, c.scenarios, "Percent Growth")
                         : graphBuildModelChart(list, c.metric, c.nodes, c.classes, c.items, XRT_TYPE_PLOT);
        EXPECT_EQ(chart.notice, c.notice);
        // Data is present exactly when the notice is empty. A caller can test either one, and must
        // not draw when there is a notice.
        EXPECT_EQ(chart.data != nullptr, *c.notice == '\0');
    }
}

TEST(GraphCharts, SaturationCurvesOnePerScenarioAndClass) {
    GraphDataList sat;
    for (double x : {0.0, 10.0, 20.0}) {
        // The response is in milliseconds: 1000 + 100x gives 1000, 2000 and 3000 for x = 0, 10 and
        // 20, which the chart shows as 1, 2 and 3 seconds.
        graphAddSaturationPoint(sat, "base", "saturn", "Oracle", {x, 1000 + x * 100, 30 + x, 2});
        graphAddSaturationPoint(sat, "base", "saturn", "Web", {x, 500, 10, 1});
        // This scenario has points, but all its figures are 0. It is there to be left out of the
        // chart.
        graphAddSaturationPoint(sat, "flat", "saturn", "Oracle", {x, 0, 0, 0});
    }
    // Web has a longer curve than the first class: the chart holds it all.
    graphAddSaturationPoint(sat, "base", "saturn", "Web", {30, 600, 11, 1});
    const GraphChart chart =
        graphBuildSaturationChart(sat, GRAPH_MET_RESPONSE, {1}, {1, 2}, {"base", "flat"}, "Percent Growth");
    ASSERT_TRUE(chart.data);
    // The all-zero "flat" curve leaves no set and no label.
    EXPECT_EQ(chart.set_labels, (std::vector<std::string>{"base_Oracle", "base_Web"}));
    ASSERT_EQ(chart.data->nsets, 2);
    // The width is that of the longest curve, Web's 4 points. Each set keeps its own number of
    // points, so Oracle's curve ends after 3 instead of running on with zeros.
    EXPECT_EQ(chart.data->npoints, 4);
    EXPECT_EQ(chart.data->Points(0), 3);
    EXPECT_EQ(chart.data->Points(1), 4);
    EXPECT_EQ(Row(*chart.data, 0), (std::vector<float>{1, 2, 3}));   // seconds
    // Each set has x values of its own. Point 3 exists for Web alone, at x = 30.
    EXPECT_EQ(chart.data->X(1)[3], 30.0f);
    EXPECT_EQ(chart.header, (std::vector<std::string>{"Saturation Analysis Graph of", "saturn"}));
    EXPECT_EQ(chart.x_title, "Percent Growth");
    EXPECT_EQ(chart.y_title, "Response - second");
    EXPECT_EQ(chart.type, XRT_TYPE_PLOT);
    EXPECT_EQ(chart.x_annotation, XRT_ANNO_VALUES);
    // Leaving out the one flat curve gives a chart with no sets. Its data is still there, so the
    // footer and not a null pointer tells that there is nothing to draw.
    const GraphChart flat = graphBuildSaturationChart(sat, GRAPH_MET_CPU, {1}, {1}, {"flat"}, "");
    EXPECT_EQ(flat.data->nsets, 0);
    EXPECT_EQ(flat.footer, (std::vector<std::string>{"No Data to Graph", "Make Another Selection..."}));
}

// ------------------------------------------------------------------- files

TEST(GraphFiles, ModelDataFileReadsBackWhatWasWritten) {
    struct Case {
        const char *scenario;
        unsigned char run;
        const char *read_as;
    };
    // The file tells just whether the data is modeled, so a scenario with any other name, such as
    // "what if", comes back as "MEASURED". Whether the model was run is kept separately and
    // survives in all three cases.
    for (const Case c : {Case{"MODELED", 1, "MODELED"}, Case{"MEASURED", 0, "MEASURED"}, Case{"what if", 1, "MEASURED"}}) {
        SCOPED_TRACE(c.scenario);
        vtest::TempDir dir;
        // Far longer than any column, so the name must be neither cut by the writer nor by the
        // reader.
        const std::string long_node(300, 'n');
        GraphDataList list;
        GraphClassRec cls = Class("Order Entry", 12.3456, 7.25, 0.125);
        cls.model_run = c.run;
        // Halves are exact both in binary and in the written text, so these figures can be
        // compared for equality after the round trip.
        for (int k = 0; k < GRAPH_BREAKDOWN; ++k) cls.breakdown[k] = k + 0.5;
        graphAddModelRecord(list, long_node, c.scenario, {1.5, 2.5, 3.5, 45.678}, cls);
        graphAddModelRecord(list, long_node, c.scenario, {}, Class("Web", 1));
        graphAddModelRecord(list, "venus", c.scenario, {9, 8, 7, 6}, Class("Web", 2));
        const std::string path = dir.file("model.data");
        {
            // The file is closed at the end of this block. Without that the last lines could still
            // be in the buffer when the file is opened for reading below.
            FilePtr out = Open(path, "w");
            ASSERT_TRUE(graphWriteModelData(out.get(), list));
        }
        FilePtr in = Open(path, "r");
        std::string first;
        // The caller reads the title line itself, and graphReadModelData goes on from the second
        // line. Leaving this call out would shift the header lines by one.
        ASSERT_TRUE(graphReadLine(in.get(), first));
        EXPECT_EQ(first, "! Model Results");
        GraphDataList back;
        graphReadModelData(in.get(), back);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].name, long_node);
        EXPECT_EQ(back[0].scenario, c.read_as);
        ASSERT_EQ(back[0].classes.size(), 2u);
        const GraphClassRec &got = back[0].classes[0];
        // Blanks in names are written as "_" so the fields stay apart.
        EXPECT_EQ(got.name, "Order_Entry");
        EXPECT_EQ(got.model_run, c.run);
        // Figures are written with three decimals, so 12.3456 comes back as 12.346. The throughput
        // 7.25 and the response 0.125 fit and return unchanged.
        EXPECT_NEAR(got.cpu_util, 12.346, 1e-9);
        EXPECT_EQ(got.throughput, 7.25);
        EXPECT_EQ(got.response, 0.125);
        EXPECT_NEAR(back[0].memory_util, 45.678, 1e-9);
        for (int k = 0; k < GRAPH_BREAKDOWN; ++k) EXPECT_EQ(got.breakdown[k], k + 0.5);
        EXPECT_EQ(back[1].name, "venus");
        EXPECT_EQ(back[1].disk_io, 9);
    }
}

TEST(GraphFiles, DamagedModelDataReadsWithoutFailing) {
    vtest::TempDir dir;
    // Longer than a line buffer of usual size, so the reader has to take lines of any length.
    const std::string long_class(5000, 'c');
    const std::string path = dir.file("damaged.data");
    // Seven header lines come first, then two lines for each record: node, class and seven
    // figures, then the breakdown. The damage is spread over the records, so one that is short or
    // odd must not spoil the next.
    vtest::WriteFile(path, "! Model Results\n! MODELED Data\n! Model Run: Yes\n!\n"
                           "short\n\n"   // header lines 5 to 7 may hold anything
                           "! ----\n"
                           "saturn " + long_class + " 1 2\n"   // two numbers, then nothing
                           "0.5\n"                              // one breakdown figure
                           "lonely\n"                           // one field: no record
                           "venus Web SAT 1 x 3 4 5 6 7 8 9 10\n"
                           "1 2 3 4 5 6 7 8 9\n"
                           "mars Batch 1 1 1 1 1 1 1");         // no breakdown line, no line end
    FilePtr in = Open(path, "r");
    std::string first;
    ASSERT_TRUE(graphReadLine(in.get(), first));
    GraphDataList list;
    graphReadModelData(in.get(), list);
    // saturn, venus and mars are read. "lonely" has no class and is skipped alone, so the venus
    // line after it is still taken as the start of a record and not as a breakdown.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].scenario, "MODELED");
    EXPECT_EQ(list[0].classes[0].name, long_class);
    // The two numbers present fill disk I/O and hard faults, and the figures missing from the line
    // read as 0.
    EXPECT_EQ(list[0].disk_io, 1);
    EXPECT_EQ(list[0].hard_faults, 2);
    EXPECT_EQ(list[0].soft_faults, 0);
    EXPECT_EQ(list[0].classes[0].breakdown[0], 0.5);
    EXPECT_EQ(list[0].classes[0].breakdown[1], 0);
    EXPECT_TRUE(list[0].classes[0].model_run);
    // Texts that are not numbers read as 0; fields past the seventh are left.
    EXPECT_EQ(list[1].disk_io, 0);
    EXPECT_EQ(list[1].soft_faults, 0);
    // The response is the seventh figure of "SAT 1 x 3 4 5 6 7 8 9 10", which is 6. The breakdown
    // likewise stops after its seventh figure, 7.
    EXPECT_EQ(list[1].classes[0].response, 6);
    EXPECT_EQ(list[1].classes[0].breakdown[6], 7);
    // The file ends within this record: its line has no line end and no breakdown follows, yet the
    // figures count.
    EXPECT_EQ(list[2].classes[0].response, 1);
}

TEST(GraphFiles, DtrFileRowsOfAnyLengthAndWithoutSteps) {
    vtest::TempDir dir;
    // The fourth column of the header is the step's title and becomes the x axis title, here of a
    // length no fixed buffer would expect.
    const std::string title(2000, 't');
    const std::string path = dir.file("run.csv");
    vtest::WriteFile(path, "!Study\n"
                           "Scenario,Node,Class/Subclass," + title + ",Resp,Util,Throughput,cpuServ\n"
                           "run,saturn,Oracle,20.000000,SAT,95.5,3.25,1\n"
                           "run,,saturn,,Oracle,,0.000000,,1200.5,40,2\n"   // runs of commas count as one
                           "run,saturn,Oracle\n"                              // no step: skipped
                           "run,saturn,Web,10\n");                            // step only
    FilePtr file = Open(path, "r+");
    GraphDataList list;
    std::string x_title;
    // The result is 1 when data was read and 0 when there was none.
    ASSERT_EQ(graphReadDTR(file.get(), list, x_title), 1);
    EXPECT_EQ(x_title, title);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].classes.size(), 2u);
    const GraphScenarioRec &oracle = list[0].classes[0].scenarios.at(0);
    // The row with step 20 comes first in the file, but the points are kept in order of x.
    EXPECT_EQ(Xs(oracle), (std::vector<double>{0, 20}));
    // Had the doubled commas counted as empty fields, 1200.5 would have landed in another column.
    EXPECT_EQ(oracle.points[0].response, 1200.5);
    EXPECT_EQ(oracle.points[1].response, 0);   // "SAT"
    EXPECT_EQ(oracle.points[1].utilization, 95.5);
    EXPECT_EQ(oracle.points[1].throughput, 3.25);
    // at() throws when an entry is missing, so a lost row fails the test instead of reading past
    // the end.
    EXPECT_EQ(list[0].classes[1].scenarios.at(0).points.at(0).response, 0);
    // Oracle has two points and Web one, and the count is 2, not 3.
    EXPECT_EQ(list[0].point_count, 2);
    EXPECT_EQ(list[0].scenario_count, 1);

    // A file with a title and header only has no data.
    vtest::WriteFile(path, "!Study\nScenario,Node,Class/Subclass,Step\n");
    FilePtr empty = Open(path, "r+");
    EXPECT_EQ(graphReadDTR(empty.get(), list, x_title), 0);
    // The list still held the first file's records. A file without data empties it, so old figures
    // cannot be taken for new ones.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(graphReadDTR(nullptr, list, x_title), 0);
}

// A figure that reads as a number but is none a chart can show (nan, inf,
// past the range of a double) makes either file damaged: nothing is read,
// and the place is said. Texts that are no number at all ("SAT") are not.
TEST(GraphFiles, FiguresThatAreNotFiniteRefuseTheFile) {
    vtest::TempDir dir;
    const std::string path = dir.file("figures");
    const std::string dtr = "!Study\nScenario,Node,Class/Subclass,Users,Resp,Util,Throughput\n"
                            "run,saturn,Oracle,0,1200.5,40,2\n"
                            "run,saturn,Oracle,10,FIGURE,45,2.5\n";
    const std::string model = "! Model Results\n! MODELED Data\n! Model Run: Yes\n!\n!\n!\n!\n"
                              "saturn Oracle 1 2 3 4 5 6 7\n"
                              "1 2 3 4 5 6 FIGURE\n";
    struct Case {
        const char *figure;
        bool damaged;
    };
    // "1e999" looks like an ordinary number but is past the range of a double and would read as
    // infinity. "SAT" is no number at all, so it reads as 0 and the file is accepted.
    for (const Case c : {Case{"nan", true}, Case{"inf", true}, Case{"-INFINITY", true}, Case{"1e999", true},
                         Case{"SAT", false}, Case{"3.5", false}}) {
        SCOPED_TRACE(c.figure);
        // The text is taken by value, so the two patterns stay unchanged for the next round. The 6
        // is the length of "FIGURE", whatever the length of the figure put in its place.
        auto with = [&](std::string text) { return text.replace(text.find("FIGURE"), 6, c.figure); };
        vtest::WriteFile(path, with(dtr));
        FilePtr file = Open(path, "r+");
        GraphDataList list;
        std::string x_title, damage;
        EXPECT_EQ(graphReadDTR(file.get(), list, x_title, &damage), c.damaged ? 0 : 1);
        EXPECT_EQ(list.empty(), c.damaged);
        // A good file has to leave the text empty, which lets the caller use it to tell a damaged
        // file from one without data, since both return 0.
        EXPECT_EQ(damage, c.damaged ? "line 4: the figure \"" + std::string(c.figure) + "\" is not a finite number" : "");

        vtest::WriteFile(path, with(model));
        FilePtr in = Open(path, "r");
        std::string first;
        ASSERT_TRUE(graphReadLine(in.get(), first));
        // The same list and text are used again, so they must carry this file's result and not
        // that of the DTR file.
        EXPECT_EQ(graphReadModelData(in.get(), list, &damage), !c.damaged);
        EXPECT_EQ(list.empty(), c.damaged);
        // The lines are counted from the top of the file. The title line read by the caller above
        // counts too, although graphReadModelData did not read it itself.
        EXPECT_EQ(damage, c.damaged ? "line 9: the figure \"" + std::string(c.figure) + "\" is not a finite number" : "");
    }
}

TEST(GraphFiles, SaturationListingWritesEveryClassPoint) {
    GraphDataList sat;
    graphAddSaturationPoint(sat, "run", "saturn", "Oracle", {0, 100, 10, 1});
    graphAddSaturationPoint(sat, "run", "saturn", "Order Entry", {0, 200, 20, 2});
    graphAddSaturationPoint(sat, "run", "saturn", "Order Entry", {10, 300, 30, 3});
    // The second scenario belongs to the second class, so the listing has to walk classes, then
    // scenarios, then points to give the row order expected below.
    graphAddSaturationPoint(sat, "run2", "saturn", "Order Entry", {5, 400, 40, 4});
    graphCountSaturation(sat);
    vtest::TempDir dir;
    const std::string path = dir.file("sat.data");
    {
        FilePtr out = Open(path, "w");
        // The write takes place in a block of its own, so the file is closed and complete before
        // it is read back.
        ASSERT_TRUE(graphWriteSaturation(out.get(), sat, "Percent Growth"));
    }
    // The widths 20, 10, 20, 5, 15, 8 and 15 with six blanks make 99 characters, so 200 bytes
    // leave room to spare.
    char row[4][200];
    std::snprintf(row[0], sizeof row[0], "%-20s %-10s %-20s %5.1f %15.4f %8.2f %15.5f\n", "run", "saturn", "Oracle", 0.0,
                  100.0, 10.0, 1.0);
    std::snprintf(row[1], sizeof row[1], "%-20s %-10s %-20s %5.1f %15.4f %8.2f %15.5f\n", "run", "saturn",
                  "Order_Entry", 0.0, 200.0, 20.0, 2.0);
    std::snprintf(row[2], sizeof row[2], "%-20s %-10s %-20s %5.1f %15.4f %8.2f %15.5f\n", "run", "saturn",
                  "Order_Entry", 10.0, 300.0, 30.0, 3.0);
    std::snprintf(row[3], sizeof row[3], "%-20s %-10s %-20s %5.1f %15.4f %8.2f %15.5f\n", "run2", "saturn",
                  "Order_Entry", 5.0, 400.0, 40.0, 4.0);
    // The x axis title heads the step column. The rule is "!" and 98 dashes, 99 characters, which
    // is as wide as a row.
    const std::string expected =
        "!CapacityPlanner\n"
        "!Scenario            Node       Class                 Percent Growth          Resp     Util      Throughput\n"
        "!" + std::string(98, '-') + "\n" + row[0] + row[1] + row[2] + row[3];
    EXPECT_EQ(vtest::ReadFile(path), expected);
}

// ------------------------------------------------------- workload mix shares

TEST(WorkloadMix, RedistributionKeepsTheClassTotal) {
    struct Case {
        const char *what;
        std::vector<float> before;
        int bar;
        float d;
        std::vector<float> after;
    };
    // An increase is shared evenly by the others. For +45 each would give 22.5, but the third has
    // 20: it is emptied and the second gives the other 25, leaving 95, 5 and 0. For +80 the others
    // hold 50 in all, so the bar stops at 100. A decrease of 10 gives 5 to each of the others.
    const Case cases[] = {
        {"up takes evenly from the others", {50, 30, 20}, 0, 20, {70, 20, 10}},
        {"up past the smallest empties it", {50, 30, 20}, 0, 45, {95, 5, 0}},
        {"up past all the others empties them", {50, 30, 20}, 0, 80, {100, 0, 0}},
        {"down gives evenly, to a bar at 0 too", {60, 40, 0}, 0, -10, {50, 45, 5}},
        {"a bar at 0 takes nothing from the others at 0", {50, 50, 0}, 1, 10, {40, 60, 0}},
        {"the others all at 0 give nothing", {100, 0, 0}, 0, 10, {100, 0, 0}},
        {"one subclass has nothing to move", {100}, 0, -10, {100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // wmRedistribute changes the shares in place, so it works on a copy and c.before stays
        // available for the sum below.
        std::vector<float> values = c.before;
        wmRedistribute(values, c.bar, c.d);
        ASSERT_EQ(values.size(), c.after.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.after[i], 1e-4) << i;
        // What one bar gains the others lose, so the sum stays the same even when the change asked
        // for cannot be made in full. The tolerance allows for float rounding.
        EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0f),
                    std::accumulate(c.before.begin(), c.before.end(), 0.0f), 1e-3);
    }
}

}  // namespace
