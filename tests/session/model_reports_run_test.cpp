// The planner's batch run on the shipped sample: its model and class reports
// carry the solved and the classified figures.
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "di_refdb.h"
#include "lib_codes.h"
#include "sample_files.h"
#include "session_fixture.h"
#include "test_support.h"

namespace {

// The lines of a report's section, from its title to the next page.
std::vector<std::string> reports_section(const std::string &text, const std::string &title) {
    std::vector<std::string> lines;
    const std::size_t at = text.find("\n" + title + "\n");
    if (at == std::string::npos) return lines;
    std::istringstream in(text.substr(at + 1, text.find('\f', at) - at - 1));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first figure after the name on the row that begins with it.
double reports_figure(const std::vector<std::string> &lines, const std::string &start, int index = 0) {
    for (const std::string &line : lines) {
        if (line.rfind(start, 0) != 0) continue;
        std::istringstream in(line.substr(start.size()));
        double value = 0;
        std::string word;
        for (int i = 0; i <= index && in >> word;) {
            try {
                value = std::stod(word);
                ++i;
            } catch (...) {
            }
        }
        return value;
    }
    ADD_FAILURE() << "no row " << start;
    return -1;
}

TEST(PlanReportsRun, SampleReportsCarryTheSolvedFigures) {
    vtest::TempDir dir, home;
    std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
    const auto run = vtest::Run({vtest::BuiltProgram("tezo_planner"), "saturn.merg", "-LOG", "r.log"}, {},
                                {"HOME=" + home.path()}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err << vtest::ReadFile(dir.file("r.log"));
    const std::string summary = vtest::ReadFile(dir.file("_cluster.pred"));
    const std::string detail = vtest::ReadFile(dir.file("_saturn.pred"));
    const std::string classes = vtest::ReadFile(dir.file("_cluster.wand"));
    ASSERT_TRUE(std::regex_search(summary.substr(0, summary.find('\n')),
                                  std::regex("^\fModel Summary {58}Page   1 $")))
        << summary.substr(0, 200);
    EXPECT_EQ(detail.rfind("\fModel Details", 0), 0u);
    EXPECT_EQ(classes.rfind("\fCLASS SUMMARY", 0), 0u);
    EXPECT_TRUE(vtest::FileExists(dir.file("saturn.pred")));

    // The node's modelled CPU utilisation, as the system statistics give it.
    const auto stats = reports_section(summary, "System Statistics");
    const double cpu = reports_figure(stats, "saturn ");
    EXPECT_GT(cpu, 0);
    const auto by_class = reports_section(summary, "CPU Utilization (%)");
    EXPECT_NEAR(reports_figure(by_class, "     T o t a l   "), cpu, 0.01);

    // The three disks with the model's rates and utilisations, closed by
    // their overall values.
    const auto disks = reports_section(summary, "Disk Statistics");
    double rate = 0;
    int rows = 0;
    for (const std::string &line : disks)
        if (std::regex_search(line, std::regex("^ +[123]  saturn_sd[012] "))) {
            ++rows;
            rate += reports_figure({line}, line.substr(0, 22), 1);
        }
    EXPECT_EQ(rows, 3) << summary;
    EXPECT_NEAR(reports_figure(disks, "    O v e r a l l ", 1), rate, 0.05);

    // The class summary prints the classified records' figures.
    const auto measured = reports_section(classes, "Global Information :  CPU Utilization (%)");
    EXPECT_GT(reports_figure(measured, "   1  "), 0);

    // A model detail of a node that is not OpenVMS has no server wait table.
    EXPECT_EQ(detail.find("Server Wait Time Per Trans (msec)"), std::string::npos);
    for (const std::string &page : {summary, detail, classes}) EXPECT_EQ(page.find("***"), std::string::npos);
}

// The start of the row of class number k in a class-by-node section.
std::string reports_row_label(int k) {
    char label[16];
    std::snprintf(label, sizeof label, " %3d  ", k);
    return label;
}

// The figure of a class-by-node section on a row, in the first node column.
double reports_row_figure(const std::string &text, const std::string &title, const std::string &row) {
    return reports_figure(reports_section(text, title), row);
}

double reports_round(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

class PlanReportsRecords : public stest::SessionTest {};

// The batch run of the sample in process: the reports it writes carry the
// figures of the records the run left, the classified ones in the class
// summary and the solved ones in the model summary.
TEST_F(PlanReportsRecords, ReportsCarryTheClassifiedAndSolvedRecords) {
    vtest::TempDir dir;
    std::filesystem::copy_file(vtest::SampleMerg(), dir.file("saturn.merg"));
    // Classification first (mode -c), then the base model and its summary,
    // as the full batch run goes on.
    ASSERT_EQ(stest::Parse({"saturn.merg", "-c"}), 1);
    CsSetDataIntegratorDefaults();
    CsApplyCommandLineSettings();
    ASSERT_EQ(CsReadDB(), 1);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const int auto_class = CpVautoClass;
    CpVautoClass = 1;   // as the program's settings have it
    const int done = CsRunRivovav();
    CpVautoClass = auto_class;
    std::filesystem::current_path(cwd);
    ASSERT_EQ(done, 1);

    // The class summary: every class's CPU utilisation and throughput are its
    // classified record's.
    CsScenarioList *measured = LibHaveMeasuredData();
    ASSERT_NE(measured, nullptr);
    const CsNode *classified = CsFind(measured->nodes, "saturn");
    ASSERT_NE(classified, nullptr);
    const std::string classes = vtest::ReadFile(dir.file("_cluster.wand"));
    int k = 0, rows = 0;
    for (const CsClass *c = classified->classes; c; c = c->Next()) {
        const std::string row = reports_row_label(++k);
        if (c->cpu_util > 0) {
            ++rows;
            EXPECT_DOUBLE_EQ(reports_row_figure(classes, "Global Information :  CPU Utilization (%)", row),
                             reports_round(c->cpu_util, 3))
                << c->name;
        }
        if (c->arrival_rate > 0) {
            EXPECT_DOUBLE_EQ(
                reports_row_figure(classes, "Global Information : System Throughputs (trans/sec)", row),
                reports_round(c->arrival_rate, 3))
                << c->name;
        }
    }
    EXPECT_GT(rows, 0);

    // The model summary: saturn's CPU utilisation, by class and in total, and
    // its three disks' utilisations and rates are the solved records'.
    ASSERT_EQ(CsBaseModel(), 1);
    if (stest::Reported("PLAN_PART_MISSING")) GTEST_SKIP() << "the model run is not in this build";
    ASSERT_EQ(CsPrintModelSummary(nullptr, dir.file("_cluster.pred").c_str(), nullptr), 1);
    CsScenarioList *modelled = CsFind(global_list, "MODELED");
    ASSERT_NE(modelled, nullptr);
    const CsNode *solved = CsFind(modelled->nodes, "saturn");
    ASSERT_NE(solved, nullptr);
    const std::string summary = vtest::ReadFile(dir.file("_cluster.pred"));
    EXPECT_DOUBLE_EQ(reports_row_figure(summary, "CPU Utilization (%)", "     T o t a l   "),
                     reports_round(solved->cpu_util, 3));
    k = 0;
    for (const CsClass *c = solved->classes; c; c = c->Next()) {
        ++k;
        if (c->cpu_util > 0) {
            EXPECT_DOUBLE_EQ(reports_row_figure(summary, "CPU Utilization (%)", reports_row_label(k)),
                             reports_round(c->cpu_util, 3));
        }
    }
    const auto disks = reports_section(summary, "Disk Statistics");
    int listed = 0;
    for (const CsDisk *d = modelled->disks; d; d = d->Next()) {
        for (const std::string &line : disks) {
            const std::size_t at = line.find(std::string("  ") + d->name + " ");
            if (at == std::string::npos || at > 6) continue;
            ++listed;
            std::istringstream in(line.substr(at + 2 + std::strlen(d->name)));
            double util = 0, rate = 0;
            char percent = 0;
            in >> util >> percent >> rate;
            EXPECT_DOUBLE_EQ(util, reports_round(d->stats[0], 2)) << d->name;
            EXPECT_DOUBLE_EQ(rate, reports_round(d->stats[2], 2)) << d->name;
        }
    }
    EXPECT_EQ(listed, 3) << summary;
    LibResetDeviceTables();
    CsResetCpuDb();
}

}  // namespace
