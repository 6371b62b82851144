// The process class on a fixture machine's process files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "rta_agent.h"
#include "rta_alerts.h"
#include "rta_classes.h"
#include "rta_requests.h"
#include "sol_machine.h"
#include "sol_platform.h"
#include "rta_test_lines.h"
#include "test_support.h"

namespace {

// Runs the process class over a fixture machine's process files and checks its reported values,
// metric tree and alerts. A test edits the fixture's process list, writes it out, then calls Pass,
// which keeps that pass's data lines by id for V to look up. Tests that use Pass begin with a
// header pass, and later data passes build on the state it leaves. The agent's state is global, so
// it is reset before and after each test.
int ProcessId(int pid, int row) { return 65536 + pid * 18 + row; }

class RtaProcesses : public ::testing::Test {
  protected:
    void SetUp() override {
        RtaResetState();
        RtaSetLogPlace(logs_.path().c_str(), "testhost");
        ASSERT_TRUE(CreateMetricRoot("testhost"));
        m_.cpus.resize(1);
        m_.processes = {Proc(100, "bash", "/usr/bin/bash -i", 1000), Proc(200, "bash", "bash", 2000),
                        Proc(300, "ksh", "-ksh", 3000)};
        m_.Write();
        SolSetRoot(m_.root().c_str());
        start_rtdc = 1;
    }
    void TearDown() override {
        SolSetRoot("");
        RtaResetState();
    }
    static vtest::FixtureProcess Proc(int pid, const char *name, const char *cmdline, uint64_t start) {
        vtest::FixtureProcess p;
        p.pid = pid;
        p.name = name;
        p.cmdline = cmdline;
        p.start_ticks = start;
        p.rss_kb = 2048;
        p.utime = 100;
        return p;
    }
    // The reference points into the vector, so it must not be kept across an erase or pop_back. An
    // unknown pid throws and so fails the test.
    vtest::FixtureProcess &P(int pid) {
        for (auto &p : m_.processes)
            if (p.pid == pid) return p;
        throw std::runtime_error("no such process");
    }
    // A failed ASSERT here returns from Pass only, and the calling test goes on.
    void Pass(int header) {
        buffers_.Clear();
        TotalCpuTime = 0;
        // A fixed overall figure makes the expected CPU shares exact.
        CpuUtil = 50;
        ASSERT_EQ(GetProcessClassInfo(buffers_, header, 0), 1);
        if (header) counter_added = 1;
        values_ = rtatest::DataLines(buffers_);
    }
    // An empty string means the pass wrote no line for that id, which is how tests tell an
    // unreported process from one reporting zero.
    std::string V(int pid, int row) const {
        const auto v = values_.find(ProcessId(pid, row));
        return v == values_.end() ? "" : v->second;
    }
    bool InTree(const std::string &path) const {
        treeNode *node = nullptr;
        return SearchDescription1(path.c_str(), Metric_Tree, &node) == 1;
    }
    vtest::TempDir logs_, root_;
    // Declared after root_, because members are built in order and this one needs its path.
    vtest::SolarisMachine m_{root_.path()};
    RtdcBuffers buffers_;
    std::map<int, std::string> values_;
};

TEST_F(RtaProcesses, ImageNamesAndStateTexts) {
    char name[256];
    EXPECT_STREQ(GetImageName("/usr/bin/bash -i", name, sizeof name), "bash");
    EXPECT_STREQ(GetImageName("-ksh", name, sizeof name), "ksh");
    // Leading white space, the directory, the dash and the arguments all drop away.
    EXPECT_STREQ(GetImageName("\t/opt/x/-odd arg", name, sizeof name), "odd");
    psinfo_t ps{};
    ps.pr_pid = 42;
    ps.pr_lwp.pr_sname = 'S';
    ProcessInfo r{};
    RtdcBuffers b;
    NewProcessInfo(&r, ps, 0, b);
    // The zeroed record holds no name or arguments, so the image falls back to a text for the
    // state letter.
    EXPECT_STREQ(r.image, "<sleeping>");
    ps.pr_lwp.pr_sname = 'Q';
    NewProcessInfo(&r, ps, 0, b);
    EXPECT_STREQ(r.image, "<unknown>");
}

TEST_F(RtaProcesses, HeaderLinesCarryIdsFromThePid) {
    Pass(1);
    std::string pid_line, priority_line;
    for (const std::string &h : buffers_.headers) {
        if (h.rfind("Process~^1~^->bash  (100)->PID::", 0) == 0) pid_line = h;
        if (h.rfind("Process~^1~^->bash  (100)->Priority::", 0) == 0) priority_line = h;
    }
    // 65536 + 100 * 18 + 1 = 67337.
    EXPECT_EQ(pid_line, "Process~^1~^->bash  (100)->PID::67337::Process Id::1, ,0,100\n");
    // Row 17 gives 67353, and pid 101 starts at 67354, so neighbouring pids don't overlap.
    EXPECT_EQ(priority_line, "Process~^1~^->bash  (100)->Priority::67353::Priority::1,#,1\n");
    // Two bash processes share one image node, one instance each.
    treeNode *leaf = nullptr;
    ASSERT_TRUE(SearchDescription1("Process->bash->% CPU Utilization", Metric_Tree, &leaf));
    EXPECT_EQ(leaf->desc->instances->count, 2);
    EXPECT_TRUE(InTree("Process->ksh->Rss (Kb)"));
}

TEST_F(RtaProcesses, CpuIsSharedOutByTheSecondsEachProcessUsed) {
    Pass(1);
    Pass(0);   // first reports: cumulative values
    EXPECT_EQ(V(100, 5), "0.00");
    EXPECT_EQ(V(100, 16), "2048");   // RSS in KB as the process file gives it
    P(100).utime += 100;   // 1 s
    P(200).utime += 300;   // 3 s
    P(300).minflt += 7;
    m_.Write();
    Pass(0);
    // One of the 4 seconds used, times the overall 50, is 12.50; three of 4 give 37.50.
    EXPECT_EQ(V(100, 5), "12.50");
    EXPECT_EQ(V(200, 5), "37.50");
    EXPECT_EQ(V(100, 6), "12.50");
    EXPECT_EQ(V(300, 5), "0.00");
    EXPECT_EQ(V(300, 11), "7");
}

TEST_F(RtaProcesses, ZombiesReusedPidsAndEndedProcesses) {
    Pass(1);
    Pass(0);
    // 300 turns zombie; 200's pid goes to a new program; 100 ends.
    P(300).state = 'Z';
    P(200).start_ticks = 9000;
    P(200).name = "vi";
    P(200).cmdline = "vi notes";
    // Pid 100 is first in SetUp's list.
    m_.processes.erase(m_.processes.begin());
    m_.Write();
    Pass(0);
    EXPECT_NE(V(300, 5), "");   // reported once more
    EXPECT_NE(V(100, 5), "");   // its ended report
    EXPECT_FALSE(InTree("Process->bash"));   // both bash processes are gone
    EXPECT_NE(V(200, 5), "");   // the new process under the old pid
    Pass(0);
    EXPECT_EQ(V(300, 5), "");   // a reported zombie is not reported again
    EXPECT_EQ(V(100, 5), "");
    EXPECT_NE(V(200, 5), "");
}

TEST_F(RtaProcesses, AlertsOnTheLastProcessOfANameBecomeFinal) {
    Pass(1);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The limit is far above the fixture's 2048 KB, so the comparison itself can't raise the
    // alert. The closing tag ends the definitions while the writing end is still open.
    const std::string body = "K::Process->ksh->Rss (Kb)::>::1000000::0::5::big ksh\n</EXPDEF>\n";
    ASSERT_EQ(write(pair[0], body.data(), body.size()), static_cast<ssize_t>(body.size()));
    RtaLineReader in(pair[1]);
    rtal_expdef_action(in, " 10.0.0.1");
    close(pair[0]);
    close(pair[1]);
    {
        // The block releases the lock before Pass, which changes this list.
        std::lock_guard lock(expdef_mutex);
        ASSERT_EQ(Expdef_list.size(), 1u);
    }
    m_.processes.pop_back();   // ksh ends
    m_.Write();
    Pass(0);
    EXPECT_FALSE(InTree("Process->ksh"));
    EXPECT_TRUE(InTree("Process->bash->Rss (Kb)"));
    std::lock_guard e(expdef_mutex);
    EXPECT_TRUE(Expdef_list.empty());
    std::lock_guard a(alert_mutex);
    ASSERT_EQ(Alert_list.size(), 1u);
    // The definition has left its list, and one alert remains with the limit and a value of zero.
    EXPECT_EQ(RtaAlertLine(*Alert_list[0]).rfind("K::Process->ksh->Rss (Kb)::>::1000000.000000::0.000000::", 0), 0u);
}

}  // namespace
