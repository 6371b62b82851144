// The planner's batch run on the shipped sample: its model and class reports
// carry the solved and the classified figures.
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample_files.h"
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

}  // namespace
