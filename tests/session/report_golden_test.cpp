// The model and class reports of one small fixed model against the golden
// files in tests/data/planner_reports: the two-node model of
// tests/support/two_node_model.h (a Solaris and an OpenVMS node, a disk set,
// an adapter on a LAN, a bridge/router, a software server and a class with
// subclasses, every figure set by hand).
//
// After a deliberate change of a report, write the files anew and read the
// difference before committing it:
//   VANTREL_UPDATE_GOLDEN=1 ctest --test-dir build/dev -R PlanReportGolden
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cs_model_input.h"
#include "cs_solved_cells.h"
#include "cs_solver.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "report_fixture.h"
#include "two_node_model.h"

namespace {

class PlanReportGolden : public rtest::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        LibPutResource("Main", "StudyName", "Golden study");
        CsRegisterSolverCalls();
        Build();
    }
    void TearDown() override {
        vtest::FreeTwoNodeModelTables();
        CsSolverReset();
        ReportTest::TearDown();
    }

    void Build() {
        const vtest::TwoNodeModel model = vtest::BuildTwoNodeModel();
        saturn_ = model.saturn;
        vms_ = model.vms;
        SolverTables();
    }

    // What the model input report reads of the solver: the centres and model
    // classes numbered from the list, processor and disk demands set by hand.
    void SolverTables() {
        nhosts = 2;
        nclass = 2;
        CsModelDecompose(cur_list);
        int h = 0;
        for (CsNode *node : {saturn_, vms_}) {
            ++h;
            for (int k = 1; k <= nclass; ++k)
                for (int j = 0; j <= nworkload; ++j) {
                    const int m = CsModelClass(h, k, j);
                    if (m <= 0) continue;
                    cl_services[1][m] = 2000.0 * k;
                    cl_visits[CsCentreProcessor(h)][m] = 1.0;
                    cl_services[CsCentreProcessor(h)][m] = 35.0 * (h + 0.5 * k) + j;
                    int d = 0;
                    for (CsDeviceRecord *e = node->disks; e; e = e->Next()) {
                        ++d;
                        const auto *disk = static_cast<const CsDeviceRecord *>(e->link);
                        if (disk && disk->Disk() && disk->Disk()->diskset_size == -1) continue;
                        cl_visits[CsCentreDisk(disk ? disk->number : e->number)][m] = 1.25 * d * k + 0.5 * j;
                    }
                }
        }
    }

    // The report with what changes from run to run (the header date and
    // version, the folder of the file) put in fixed words.
    std::string Fixed(const std::string &text) const {
        std::istringstream in(text);
        std::string out, line, previous;
        while (std::getline(in, line)) {
            if (!previous.empty() && previous[0] == '\f') line = "<version and date>";
            for (std::size_t at; (at = line.find(dir_.path() + "/")) != std::string::npos;)
                line.erase(at, dir_.path().size() + 1);
            out += line + "\n";
            previous = line;
        }
        if (!text.empty() && text.back() != '\n') out.pop_back();
        return out;
    }

    // Compares a report with its golden file (or writes that file).
    void ExpectGolden(const std::string &name, const std::string &text) {
        vtest::ExpectGolden("tests/data/planner_reports/" + name, Fixed(text));
        // Every page holds 60 lines at most and starts with its header; no
        // figure is starred out.
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\f', start + 1), text.size());
            EXPECT_LE(std::count(text.begin() + start, text.begin() + end, '\n'), 60) << name << " at " << start;
            EXPECT_TRUE(start == 0 || text[start - 1] == '\n') << name << " at " << start;
            start = end;
        }
        EXPECT_EQ(text.find("**"), std::string::npos) << name;
    }

    std::string Class(CsNode *node, const std::string &file) {
        const std::string path = dir_.file(file);
        EXPECT_EQ(CsWriteWan(path.c_str(), cur_list, node, nullptr, 0), 1);
        return vtest::ReadFile(path);
    }
    // A model report; a detail runs with the node current, as its entry
    // point has it.
    std::string Model(CsNode *node, const std::string &file) {
        const std::string path = dir_.file(file);
        cur_node = static_cast<std::int16_t>(node ? node->number : 0);
        EXPECT_EQ(CsWriteModel(path.c_str(), cur_list, node, nullptr, 0), 1);
        cur_node = 0;
        return vtest::ReadFile(path);
    }

    CsNode *saturn_ = nullptr, *vms_ = nullptr;
};

TEST_F(PlanReportGolden, ModelReports) {
    const std::string summary = Model(nullptr, "_cluster.pred");
    ASSERT_TRUE(std::regex_search(summary.substr(0, summary.find('\n')), std::regex("^\fModel Summary {58}Page   1 $")));
    ExpectGolden("model_summary.pred", summary);
    ExpectGolden("model_detail_saturn.pred", Model(saturn_, "_saturn.pred"));
    ExpectGolden("model_detail_vms1.pred", Model(vms_, "_vms1.pred"));
    const std::string input = dir_.file("saturn");
    ASSERT_EQ(CsWriteInput(input.c_str(), cur_list, saturn_, saturn_->number, nullptr, 0), 1);
    ExpectGolden("model_input_saturn.modl", vtest::ReadFile(input + ".modl"));
}

TEST_F(PlanReportGolden, ClassReports) {
    ExpectGolden("class_summary.wand", Class(nullptr, "_cluster.wand"));
    ExpectGolden("class_detail_saturn.wand", Class(saturn_, "saturn.wand"));
    ExpectGolden("class_detail_vms1.wand", Class(vms_, "vms1.wand"));
}

}  // namespace

namespace {

// The section titles of a report in the order they come, out of those known.
std::vector<std::string> golden_titles(const std::string &text) {
    static const char *const known[] = {
        "System Configuration", "System Statistics", "Class Information", "User Class Information",
        "Disk Configuration Information", "Diskset Configuration Information", "Disk Statistics", "DISK STATISTICS",
        "True Disk I/O Rate (I/O/sec)", "Page Fault Disk I/O Rate (I/O/sec)"};
    std::vector<std::string> titles;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char *title : known)
            if (line == title) titles.emplace_back(title);
    return titles;
}

TEST_F(PlanReportGolden, ClassDetailSectionsInOrderAndTheirMasks) {
    // Section index, its title; the order of the class detail of an
    // OpenVMS node.
    const std::vector<std::pair<int, std::string>> sections = {
        {11, "System Configuration"},
        {12, "System Statistics"},
        {13, "Class Information"},
        {14, "User Class Information"},
        {6, "Disk Configuration Information"},
        {7, "Diskset Configuration Information"},
        {8, "Disk Statistics"},
        {8, "DISK STATISTICS"},
        {9, "True Disk I/O Rate (I/O/sec)"},
        {10, "Page Fault Disk I/O Rate (I/O/sec)"},
    };
    std::vector<std::string> all;
    for (const auto &s : sections) all.push_back(s.second);
    EXPECT_EQ(golden_titles(Class(vms_, "vms1.wand")), all);
    for (int index : {11, 12, 13, 14, 6, 7, 8, 9, 10}) {
        std::vector<std::string> expected;
        for (const auto &s : sections)
            if (s.first != index) expected.push_back(s.second);
        const std::string path = dir_.file("masked.wand");
        ASSERT_EQ(CsWriteWan(path.c_str(), cur_list, vms_, nullptr, 1 << index), 1);
        EXPECT_EQ(golden_titles(vtest::ReadFile(path)), expected) << index;
    }
    // A Solaris node has no working sets and no I/O rate table; the summary's
    // sections are not in a detail.
    EXPECT_EQ(golden_titles(Class(saturn_, "saturn.wand")),
              (std::vector<std::string>{"System Configuration", "System Statistics", "Class Information",
                                        "Disk Configuration Information", "Diskset Configuration Information",
                                        "Disk Statistics", "True Disk I/O Rate (I/O/sec)",
                                        "Page Fault Disk I/O Rate (I/O/sec)"}));
}

TEST_F(PlanReportGolden, ClassDetailEndsAtASectionThatCannotBePrinted) {
    // A node without disks of its own: the disk configuration prints its
    // heading and answers 0, and the report ends there.
    CsNode *pluto = Node("pluto", 11);
    for (const char *name : {"ONLINE", "BATCH"}) ClassOn(pluto, name)->w.transactions = 10;
    const std::string text = Class(pluto, "pluto.wand");
    EXPECT_EQ(golden_titles(text), (std::vector<std::string>{"System Configuration", "System Statistics",
                                                             "Class Information", "Disk Configuration Information"}));
    EXPECT_TRUE(stest::Reported("CLAS_WRITTEN"));
    // A node without a class list ends after its system statistics.
    CsNode *bare = Node("bare", 11);
    EXPECT_EQ(golden_titles(Class(bare, "bare.wand")),
              (std::vector<std::string>{"System Configuration", "System Statistics"}));
}

}  // namespace

namespace {

TEST_F(PlanReportGolden, ANodeWithoutDiskSetsHasNoDiskSetTable) {
    CsNode *mars = Node("mars", 11);
    DiskOn(mars, "plain0");
    int result = -1;
    EXPECT_EQ(Capture([&](FILE *f) { result = CsPrintDiskSetConfig(f, mars, cur_list->disks, nullptr); }), "");
    EXPECT_EQ(result, 1);
    EXPECT_NE(Capture([&](FILE *f) { CsPrintDiskSetConfig(f, vms_, cur_list->disks, nullptr); })
                  .find("\n  DSA1$DKA200                            "),
              std::string::npos);
}

}  // namespace
