// The Windows NT graph-series builder on a collector text file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "di_graphs.h"
#include "graph_fixture.h"
#include "test_support.h"
#include "zkd_reader.h"

namespace {

// 34 processors at 30 % user and 10 % privileged time (2 % DPC, 1 %
// interrupt), and one process, sqlservr, at 50 % user and 10 %
// privileged, through four intervals of 12 samples.
std::string WriteNtFile(const std::string &dir) {
    auto mark = [](int minute) { return "1~x~10~" + std::to_string(minute) + "~0\n"; };
    std::string cpus = "2~238\n5~142~144~696~698\n";
    // Values are sums over the 12 samples named on the instance's line: 360 / 12 = 30 % user, 120
    // / 12 = 10 % privileged, 24 / 12 = 2 % and 12 / 12 = 1 %.
    for (int id = 0; id < 34; ++id) cpus += "4~" + std::to_string(id) + "~12\n6~360~120~24~12\n";
    cpus += "3\n";
    const std::string process = "2~230\n5~142~144~784~684\n4~sqlservr~12\n6~600~120~120~0\n3\n";
    std::string text = "<HEADER>~x~x~winbox~60~5000~x~2026~12~1~10~0~0\n<CONFIG>\n"
                       "<SYS>~winbox~Windows~5.2~x~x~x86~x~x~2~1023\n<ENDCONFIG>\n";
    for (int minute = 1; minute <= 4; ++minute) text += mark(minute) + cpus + process;
    // A last mark without records ends the fourth interval: five marks bound four intervals.
    text += mark(5);
    // The builder is chosen by file name; the Tru64 fixture's name also starts with wqh_ but ends
    // in .zkd-1.
    const std::string path = dir + "/wqh_winbox_2026Dec01_1.zkd";
    // The temporary stream is destroyed with this statement, so the text is flushed and the file
    // closed before the path is returned.
    std::ofstream(path) << text;
    return path;
}

TEST(NtSeries, ProcessorsProcessesAndTheImagesList) {
    // Reader, data contexts and graph run hold state that outlives a test, so they are reset
    // before the request is built.
    zkdNTResetReader();
    zkdResetAllDataCtx();
    DiResetGraphRun();
    vtest::TempDir dir;
    const std::string path = WriteNtFile(dir.path());
    DiCmdLine request{};
    ASSERT_TRUE(graphtest::Request(request, path, "01-Dec-2026:10:00", "01-Dec-2026:11:00"));
    ASSERT_EQ(DiGraphBuilderFor(path.c_str()), zkdNTGetZKDNTData);
    testing::internal::CaptureStderr();
    auto set = zkdNTGetZKDNTData(&request);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(set, nullptr) << err;
    GraphTree &t = *set->tree;
    // At most 32 per-processor entries.
    int entries = 0;
    for (int k = 0; k < DI_NT_CPU_ENTRIES; ++k) entries += !t.nt_cpus[k].code.empty();
    EXPECT_EQ(entries, 32);
    EXPECT_EQ(t.nt_cpus[0].code, "CPU-0");
    EXPECT_EQ(t.nt_cpus[0].descriptor->title, "CPU-0 Utilization by Mode");
    // The limit of 32 holds for the menu entries only; this graph keeps a trace for each of the 34
    // processors.
    EXPECT_EQ(t.Item("CPUPP")->chart_data->nsets, 34);

    const float *cpu = t.Item("CPU")->chart_data->Set(0);
    const GraphDescriptor *img = t.Item("CPUTOP10IMG");
    EXPECT_EQ(img->trace_names[0], "#1  sqlservr");
    EXPECT_EQ(img->trace_names[1], "Others");
    EXPECT_EQ(img->trace_names[2], "DPC+Interrupt");
    EXPECT_EQ(img->chart_data->nsets, 3);
    int filled = 0;
    for (int s = 0; s < set->intervals_count; ++s) {
        // Slots that no interval filled carry no positive CPU value and are skipped.
        if (cpu[s] <= 0) continue;
        ++filled;
        EXPECT_NEAR(cpu[s], 40, 1e-3) << s;
        // The one process takes the machine's whole CPU: nothing else is
        // left (the traces are stacked).
        const DiChartData &c = *img->chart_data;
        // Each set includes those after it: 43, 3 and 3 here, so 43 - 3 = 40 is the process's own
        // share and 3 - 3 = 0 is left for Others.
        EXPECT_NEAR(c.Set(0)[s] - c.Set(1)[s], 40, 1e-3);
        EXPECT_NEAR(c.Set(1)[s] - c.Set(2)[s], 0, 1e-3);
        EXPECT_NEAR(c.Set(2)[s], 3, 1e-3);
        EXPECT_NEAR(t.Item("PRCCNT")->chart_data->Set(0)[s], 1, 1e-3);
    }
    // Without this the loop could skip every slot and the test would still pass.
    EXPECT_GE(filled, 2);
    EXPECT_EQ(t.Item("CPUWKLD")->trace_names[0], "daemons");
    DiFreeCmdLine(&request);
    zkdNTResetReader();
}

}  // namespace
