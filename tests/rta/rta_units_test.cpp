// The agent's library without the process: ids, packets, sending, the
// metric tree and the CPU class on a fixture machine.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "rta_agent.h"
#include "sol_machine.h"
#include "sol_platform.h"
#include "test_support.h"

namespace {

// The library keeps its state in globals such as Offset, PacketNumber, start_rtdc and Metric_Tree,
// so it is reset both before and after each test. A test therefore starts with ids at 1 and a tree
// that holds only the root "testhost".
class RtaUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        RtaResetState();
        RtaSetLogPlace(logs_.path().c_str(), "testhost");
        ASSERT_TRUE(CreateMetricRoot("testhost"));
    }
    void TearDown() override { RtaResetState(); }
    vtest::TempDir logs_;
};

// A copy, because rtdc_FillIds writes ids into the rows it is given. It must reach through the end
// row, index 5 here, where the filling stops.
std::vector<CounterEntry> CpuTable() { return {CPUCounters, CPUCounters + CPU_FIELDS()}; }

TEST_F(RtaUnit, IdsCountPerConnectionAndProcessIdsAreFixed) {
    EXPECT_EQ(rtdc_genids(), 1);
    EXPECT_EQ(rtdc_genids(), 2);
    auto table = CpuTable();
    rtdc_FillIds(table.data());
    // Ids 1 and 2 are already taken by the two calls above, so the five rows get 3 to 7.
    EXPECT_EQ(table[0].id, 3);
    EXPECT_EQ(table[4].id, 7);
    EXPECT_EQ(table[5].id, 0);   // the end row stays the end
    // Offset holds the last id given out: from 65534 one more id fits, then the answer is -1.
    Offset = 65534;
    EXPECT_EQ(rtdc_genids(), 65535);
    EXPECT_EQ(rtdc_genids(), -1);
    // Process ids begin above 65535, the last counted id, so the two ranges cannot meet. They
    // depend only on the arguments, not on Offset: 1800 is 18 times the 100 passed in, and the
    // second argument is added to it.
    EXPECT_EQ(rtdc_ProcessGenids(100, 1), 65536 + 1800 + 1);
    EXPECT_EQ(rtdc_ProcessGenids(100, 17), 65536 + 1800 + 17);
}

TEST_F(RtaUnit, PacketFramingAndNumbersWrap) {
    std::string packet;
    ASSERT_TRUE(rtdc_packetize_data(nullptr, {}, packet, 0));
    ASSERT_EQ(packet.rfind(" \nBUFFERSIZE=", 0), 0u);
    // The packet starts with a space and a newline at index 1, so the search from 2 finds the end
    // of the BUFFERSIZE line.
    const std::size_t body_at = packet.find('\n', 2) + 1;
    // The text before the digits is 13 characters long, and the newline sits at body_at - 1, which
    // leaves body_at - 14 digits.
    const std::string size = packet.substr(13, body_at - 14);
    EXPECT_EQ(size.size(), 6u);
    // The size counts only what follows its own line. It is padded to six digits, and std::stoul
    // reads it as decimal despite leading zeros.
    EXPECT_EQ(std::stoul(size), packet.size() - body_at);
    const std::string body = packet.substr(body_at);
    EXPECT_EQ(body.rfind("<START>\n<PACKET>\n1\n</PACKET>\n<TIME>\n", 0), 0u);
    // With no headers or data the sections are still sent, each holding a single space.
    EXPECT_NE(body.find("</TIME>\n<INTERVAL>\n2\n</INTERVAL>\n<HEADER>\n </HEADER>\n<DATA>\n </DATA>\n</START>\n"),
              std::string::npos);
    // PacketNumber is the number of the next packet, not of the one just built.
    EXPECT_EQ(PacketNumber, 2);

    // 1000000000 is still sent as it is; the packet after it starts again at 1.
    PacketNumber = 1000000000;
    rtdc_packetize_data(nullptr, {}, packet, 0);
    EXPECT_NE(packet.find("<PACKET>\n1000000000\n"), std::string::npos);
    rtdc_packetize_data(nullptr, {}, packet, 0);
    EXPECT_NE(packet.find("<PACKET>\n1\n"), std::string::npos);

    const std::vector<std::string> headers = {"h1\n", "h2\n"}, data = {"1=2\n", "3=4\n"};
    // The lines are joined in order with nothing put between them, so each must bring its own
    // newline.
    rtdc_packetize_data(&headers, data, packet, 0);
    EXPECT_NE(packet.find("<HEADER>\nh1\nh2\n</HEADER>\n<DATA>\n1=2\n3=4\n</DATA>\n</START>\n"), std::string::npos);
}

// Message boundaries of a SEQPACKET pair show how many writes a packet took.
TEST_F(RtaUnit, PacketsUpTo8192BytesGoInOneWriteLongerInPieces) {
    // 8192 is the last length sent whole. One byte more takes nine writes, as pieces of 1024 bytes
    // would: eight full ones and one of a single byte.
    for (const auto &[length, writes] : std::vector<std::pair<std::size_t, int>>{{8192, 1}, {8193, 9}, {100, 1}}) {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
        const std::string packet(length, 'x');
        // Set to 1 beforehand so the check after the call shows that a good send leaves streaming
        // on.
        start_rtdc = 1;
        EXPECT_EQ(rtdc_send_packet(pair[0], packet), 1);
        EXPECT_EQ(start_rtdc.load(), 1);
        // Without this the last recv would block; with it recv returns 0 once the queued messages
        // are read.
        shutdown(pair[0], SHUT_WR);
        int messages = 0;
        std::size_t total = 0;
        // Larger than the longest packet, because recv cuts off what does not fit of a SEQPACKET
        // message and the total would come out short.
        char buffer[16384];
        ssize_t n;
        while ((n = recv(pair[1], buffer, sizeof buffer, 0)) > 0) {
            ++messages;
            total += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(messages, writes) << length;
        EXPECT_EQ(total, length);
        close(pair[0]);
        close(pair[1]);
    }
    // A failed single write stops streaming and asks the thread to end.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // With the peer closed the write must fail, and ten bytes are few enough to take the
    // single-write path.
    close(pair[1]);
    start_rtdc = 1;
    EXPECT_EQ(rtdc_send_packet(pair[0], std::string(10, 'x')), 0);
    EXPECT_EQ(start_rtdc.load(), 0);
    EXPECT_EQ(exit_recieved.load(), 1);
    close(pair[0]);
}

// Key types put their value at the end of the header line and stay out of the data; the other
// types do the reverse, and RT_INT_KEY does both. So ids 2, 3 and 4 are missing from the data line
// below, while 7 shows 42 in both places.
TEST_F(RtaUnit, HeaderAndDataLinesByValueType) {
    struct Record {
        double d;
        int32_t i;
        char name[16];
        uint32_t hex;
        int64_t big;
    } record{12.345, 42, "sd0", 0xBEEF, 1234567890123LL};
    // The id 1 only marks a row as in use, and 0 ends the table. rtdc_buffer_headers replaces the
    // ones with 1 to 7, and rtdc_buffer_data then prints those ids, so the headers have to be
    // built first.
    CounterEntry table[] = {
        {1, offsetof(Record, d), " Mode Averages->Idle", RT_DOUBLE, "CPU in Idle mode", 1, "%", 1},
        {1, offsetof(Record, name), "Name", RT_KEY_STRING, "Disk name", 0, "", 0},
        {1, offsetof(Record, i), "Count", RT_KEY_INT, "A count", 0, "#", 0},
        {1, offsetof(Record, hex), "Flags", RT_KEY_HEX, "Flags", 0, "", 0},
        {1, offsetof(Record, i), "Ops", RT_INT, "Operations", 0, "/Sec", 1},
        {1, offsetof(Record, big), "Bytes", RT_LONGLONG, "Bytes", 0, "Kb", 1},
        {1, offsetof(Record, i), "Key and data", RT_INT_KEY, "Both", 0, "#", 0},
        {0, 0, "", 0, "", 0, "", 0},
    };
    RtdcBuffers buffers;
    EXPECT_EQ(rtdc_buffer_headers(buffers, &record, table, "Cpu"), 7);
    ASSERT_EQ(buffers.headers.size(), 7u);
    EXPECT_EQ(buffers.headers[0], "Cpu~^1~^-> Mode Averages->Idle::1::CPU in Idle mode::1,%,1\n");
    EXPECT_EQ(buffers.headers[1], "Cpu->Name::2::Disk name::0,,0,sd0\n");
    EXPECT_EQ(buffers.headers[2], "Cpu->Count::3::A count::0,#,0,42\n");
    // Hex keys are padded to eight digits.
    EXPECT_EQ(buffers.headers[3], "Cpu->Flags::4::Flags::0,,0,0000BEEF\n");
    EXPECT_EQ(buffers.headers[6], "Cpu->Key and data::7::Both::0,#,0,42\n");
    long expected = 0;
    // header_len allows one byte more for each line than its text holds.
    for (const auto &h : buffers.headers) expected += static_cast<long>(h.size()) + 1;
    EXPECT_EQ(buffers.header_len, expected);

    const int stored = rtdc_buffer_data(buffers, &record, table);
    ASSERT_EQ(buffers.data.size(), 1u);
    // Doubles are printed with two decimals, so 12.345 becomes 12.35.
    EXPECT_EQ(buffers.data[0], "1=12.35\n5=42\n6=1234567890123\n7=42\n");
    // The result is also one more than the text: 34 characters here, so 35.
    EXPECT_EQ(stored, static_cast<int>(buffers.data[0].size()) + 1);
}

// The root describes itself only while it has no classes; once Cpu is added, the reply leaves it
// out.
TEST_F(RtaUnit, RootOnlyTreeAnswersItsRoot) {
    EXPECT_EQ(RtaDescReply(), "testhost::Root node::0,,0\n");
}

TEST_F(RtaUnit, TreeBuildsLevelsSharesNodesAndFindsPaths) {
    CpuSample sample{};
    ASSERT_EQ(AddCounter("Cpu", CPUCounters, &sample, Metric_Tree), 1);
    treeNode *node = nullptr;
    ASSERT_TRUE(SearchDescription1("Cpu-> Mode Averages", Metric_Tree, &node));
    // A node's name is the whole path from the class down, not just its last piece.
    EXPECT_STREQ(node->desc->name, "Cpu-> Mode Averages");
    ASSERT_TRUE(SearchDescription1("Cpu-> Mode Averages->Idle", Metric_Tree, &node));
    EXPECT_STREQ(node->desc->description, "CPU in Idle mode");
    EXPECT_EQ(node->desc->instances->count, 1);
    // One " Mode Averages" node holds all four modes.
    int modes = 0;
    SearchDescription1("Cpu-> Mode Averages", Metric_Tree, &node);
    for (treeNode *c = node->child; c; c = c->next) ++modes;
    EXPECT_EQ(modes, 4);
    const std::string reply = RtaDescReply();
    for (const char *leaf : {"Cpu-> Mode Averages->Idle::CPU in Idle mode::1,%,1\n",
                             "Cpu-> Mode Averages->System::CPU  Utilizatoin in System mode::1,%,1\n",
                             "Cpu-> Mode Averages->User::CPU Utilization in User mode::1,%,1\n",
                             "Cpu-> Mode Averages->Wait::CPU Utilizatoin in Wait mode::1,%,1\n",
                             "Cpu->Average Utilization::Overall CPU Utilzation::1,%,1\n"})
        EXPECT_NE(reply.find(leaf), std::string::npos) << leaf;
    EXPECT_EQ(reply.find("Root node"), std::string::npos);

    // Paths that name nothing: empty, separators only, over-long, missing.
    for (const std::string &path : {std::string(), std::string("->->"), std::string(513, 'a'),
                                    std::string("Cpu->Nothing")}) {
        // A failed search also sets node to null, so a node found earlier is not left behind in
        // it.
        EXPECT_FALSE(SearchDescription1(path.c_str(), Metric_Tree, &node)) << path.size();
        EXPECT_EQ(node, nullptr);
    }
    std::vector<std::string> pieces;
    // Only the pair "->" separates: a lone "-" or ">" stays in its piece, and the empty piece
    // between two separators is dropped.
    EXPECT_TRUE(CreateTokenList("a-b->c>d->->e", pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{"a-b", "c>d", "e"}));
    EXPECT_FALSE(CreateTokenList(std::string(513, 'x'), pieces));
}

// Processes with the same name share one branch of the tree, and each pid is an instance on its
// leaves.
TEST_F(RtaUnit, ProcessesShareNodesByNameWithOneInstancePerPid) {
    CounterEntry table[] = {
        {1, 0, "% CPU Utilization", RT_DOUBLE, "CPU", 0, "%", 1},
        {1, 0, "PID", RT_KEY_INT, "Pid", 0, "", 0},
        {0, 0, "", 0, "", 0, "", 0},
    };
    double a = 1, b = 2;
    ASSERT_EQ(AddProcessCounter("gnome-panel", table, &a, Metric_Tree, 100), 1);
    treeNode *leaf = nullptr;
    ASSERT_TRUE(SearchDescription1("Process->gnome-panel->% CPU Utilization", Metric_Tree, &leaf));
    EXPECT_EQ(leaf->desc->instances->count, 1);
    // Key rows get no node in the tree, so PID cannot be found as a path.
    EXPECT_FALSE(SearchDescription1("Process->gnome-panel->PID", Metric_Tree, &leaf));
    ASSERT_EQ(AddProcessCounter("gnome-panel", table, &b, Metric_Tree, 200), 1);
    // The same pid a second time adds no instance: the count below is 2, not 3.
    ASSERT_EQ(AddProcessCounter("gnome-panel", table, &b, Metric_Tree, 200), 1);
    SearchDescription1("Process->gnome-panel->% CPU Utilization", Metric_Tree, &leaf);
    ASSERT_EQ(leaf->desc->instances->count, 2);
    void *data = nullptr;
    // The list carries its own cursor: GetFirstItem sets it, GetNextItem moves it on. Instances
    // come in the order they were added.
    rta_list::GetFirstItem(leaf->desc->instances, &data);
    EXPECT_STREQ(static_cast<MetricBase *>(data)->instance, "100");
    rta_list::GetNextItem(leaf->desc->instances, &data);
    EXPECT_STREQ(static_cast<MetricBase *>(data)->instance, "200");
    // The instance holds the address of the caller's record, not a copy, so the record must
    // outlive the node.
    EXPECT_EQ(static_cast<const MetricBase *>(data)->record, &b);
}

TEST_F(RtaUnit, RemovingAClassNodeKeepsItsSiblings) {
    CpuSample sample{};
    double value = 0;
    CounterEntry table[] = {{1, 0, "Total", RT_DOUBLE, "Total", 0, "#", 1}, {0, 0, "", 0, "", 0, "", 0}};
    AddCounter("Memory", table, &value, Metric_Tree);
    // Added second, so that Cpu has a sibling on either side when it is removed and both links
    // must be mended.
    AddCounter("Cpu", CPUCounters, &sample, Metric_Tree);
    AddCounter("Disk", table, &value, Metric_Tree);
    treeNode *cpu = nullptr;
    ASSERT_TRUE(SearchDescription1("Cpu", Metric_Tree, &cpu));
    RemoveNode(cpu);
    treeNode *node = nullptr;
    // The whole branch goes with the class node, not only the node itself.
    EXPECT_FALSE(SearchDescription1("Cpu-> Mode Averages->Idle", Metric_Tree, &node));
    EXPECT_TRUE(SearchDescription1("Memory->Total", Metric_Tree, &node));
    EXPECT_TRUE(SearchDescription1("Disk->Total", Metric_Tree, &node));
    // The class added last comes first in the reply.
    EXPECT_EQ(RtaDescReply(), "Disk->Total::Total::0,#,1\nMemory->Total::Total::0,#,1\n");
}

TEST_F(RtaUnit, PerfCpuSharesOfTheTicks) {
    CpuSample s{};
    // With no ticks at all the total is 0, and the shares must come out as 0 instead of a division
    // by zero.
    const uint64_t none[4] = {0, 0, 0, 0};
    EXPECT_EQ(PerfCpu(none, &s), 1);
    EXPECT_EQ(s.idle + s.user + s.system + s.wait + s.utilization, 0.0);
    // Ten ticks in all, so 3 of user give 30% and 7 of kernel 70%. With neither idle nor wait, the
    // utilization is the full 100.
    const uint64_t busy[4] = {0, 3, 7, 0};   // idle, user, kernel, wait
    PerfCpu(busy, &s);
    EXPECT_DOUBLE_EQ(s.user, 30.0);
    EXPECT_DOUBLE_EQ(s.system, 70.0);
    EXPECT_LE(s.utilization, 100.0);
    EXPECT_DOUBLE_EQ(s.utilization, 100.0);
    EXPECT_DOUBLE_EQ(CpuUtil, 100.0);
    // Null ticks answer 0 and clear the 100 left in utilization by the call before.
    EXPECT_EQ(PerfCpu(nullptr, &s), 0);
    EXPECT_EQ(s.utilization, 0.0);
}

// Two processors, one of whose idle counter passes 2^32 between the passes.
TEST_F(RtaUnit, CpuClassDifferencesEachProcessorModulo32Bits) {
    vtest::TempDir root;
    vtest::SolarisMachine machine(root.path());
    machine.cpus.resize(2);
    machine.cpus[0].user = 1000;
    machine.cpus[0].system = 500;
    // 50 short of 2^32, so the 100 ticks added later leave 50 in the low 32 bits. The difference
    // modulo 2^32 is still 100.
    machine.cpus[0].idle = 4294967296ULL - 50;
    machine.cpus[0].iowait = 10;
    machine.cpus[1].id = 1;
    machine.cpus[1].user = 200;
    machine.cpus[1].system = 100;
    machine.cpus[1].idle = 9000;
    machine.Write();
    SolSetRoot(root.path().c_str());
    start_rtdc = 1;
    RtdcBuffers buffers;
    // The first pass has no earlier counters to subtract, so it gives headers and zero shares but
    // no data line. The second pass adds the one line checked at the end.
    ASSERT_EQ(GetCPUClassInfo(buffers, 1, 0), 1);
    EXPECT_EQ(buffers.headers.size(), 5u);
    EXPECT_EQ(buffers.headers[0], "Cpu~^1~^-> Mode Averages->Idle::1::CPU in Idle mode::1,%,1\n");
    EXPECT_EQ(rtc.idle, 0.0);
    treeNode *leaf = nullptr;
    EXPECT_TRUE(SearchDescription1("Cpu->Average Utilization", Metric_Tree, &leaf));

    // cpu0: idle +100 across the wrap, user +60, kernel +30, wait +10;
    // cpu1: idle +70, user +20, kernel +10.
    machine.cpus[0].idle += 100;
    machine.cpus[0].user += 60;
    machine.cpus[0].system += 30;
    machine.cpus[0].iowait += 10;
    machine.cpus[1].idle += 70;
    machine.cpus[1].user += 20;
    machine.cpus[1].system += 10;
    machine.Write();
    ASSERT_EQ(GetCPUClassInfo(buffers, 0, 0), 1);
    SolSetRoot("");
    // The ticks of both processors are summed before dividing: 200 + 100 = 300, of which idle is
    // 100 + 70. Averaging the two idle percentages, 50 and 70, would give 60 and not 56.67.
    EXPECT_DOUBLE_EQ(rtc.idle, 170.0 / 300 * 100);
    EXPECT_DOUBLE_EQ(rtc.user, 80.0 / 300 * 100);
    EXPECT_DOUBLE_EQ(rtc.system, 40.0 / 300 * 100);
    EXPECT_DOUBLE_EQ(rtc.wait, 10.0 / 300 * 100);
    // Utilization is user plus system, 80 + 40; wait is not part of it.
    EXPECT_DOUBLE_EQ(rtc.utilization, 120.0 / 300 * 100);
    ASSERT_EQ(buffers.data.size(), 1u);
    EXPECT_EQ(buffers.data[0], "1=56.67\n2=13.33\n3=26.67\n4=3.33\n5=40.00\n");
}

}  // namespace

namespace {

// A pass with no class on: what the alert timer does with the rate reported.
TEST_F(RtaUnit, AlertTimerStepsByTheScanRateWhenTheReportedRateIsZero) {
    rta_cmdline cmd{};
    cmd.scan_rate = 2;
    // The global points at a local variable, so it is set back to null at the end, before cmd goes
    // away.
    rta_settings = &cmd;
    start_rtal = 1;
    rtal_intvl = 120;
    rtal_counter = 60;
    // A reported rate above zero is the step: 60 - 10 = 50.
    scan_intvl = 10;
    ASSERT_TRUE(Scanner());
    EXPECT_EQ(rtal_counter.load(), 50);
    // With a rate of 0 the step is scan_rate, so 50 - 2 = 48; a step of 0 would never let the
    // timer run out.
    scan_intvl = 0;   // a <DATA> without a rate
    ASSERT_TRUE(Scanner());
    EXPECT_EQ(rtal_counter.load(), 48);
    std::string packet;
    rtdc_packetize_data(nullptr, {}, packet, 0);
    // The fallback serves only the timer: the packet still reports the rate of 0.
    EXPECT_NE(packet.find("<INTERVAL>\n0\n"), std::string::npos);
    // Run out: the check runs and the timer starts again at the interval.
    rtal_counter = 1;
    ASSERT_TRUE(Scanner());
    // The step of 2 takes the counter below zero, and it restarts at the full 120 with nothing
    // carried over.
    EXPECT_EQ(rtal_counter.load(), 120);
    EXPECT_EQ(collect_started.load(), 1);
    rta_settings = nullptr;
}

}  // namespace
