// Network protocol graphs of the Tru64 and Windows NT builders, and the AIX
// per-disk space graph and memory of a P910 file, on fixture series with
// values worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "di_graphs.h"
#include "graph_fixture.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_unix.h"
#include "zkd_reader.h"

namespace {

// The request's tree from the builder its file name chooses, traces
// unstacked; null when the builder gave none.
std::unique_ptr<DiGraphSet> BuildUnstacked(DiCmdLine &request, const std::string &path) {
    if (!graphtest::Request(request, path, "01-Dec-2026:10:00", "01-Dec-2026:11:00")) return nullptr;
    const DiGraphBuilder builder = DiGraphBuilderFor(path.c_str());
    if (!builder) return nullptr;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto set = builder(&request, 0);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (set) unstack_bymenus(set->menu_root);
    return set;
}

// The slots after the first two that the CPU graph filled (a reader's first
// interval takes in two dumps, and cumulative counters start at 0).
std::vector<int> SteadySlots(const DiGraphSet &set) {
    const float *cpu = set.tree->Item("CPU")->chart_data->Set(0);
    std::vector<int> slots;
    int seen = 0;
    for (int s = 0; s < set.intervals_count; ++s)
        if (cpu[s] > 0 && ++seen > 2) slots.push_back(s);
    return slots;
}

// Each graph's expected values, trace by trace.
using Expected = std::vector<std::pair<const char *, std::vector<double>>>;

void ExpectGraphs(const GraphTree &t, int slot, const Expected &expected) {
    for (const auto &[key, values] : expected) {
        const GraphDescriptor *d = t.Item(key);
        ASSERT_NE(d, nullptr) << key;
        ASSERT_GE(d->chart_data->nsets, static_cast<int>(values.size())) << key;
        for (std::size_t k = 0; k < values.size(); ++k)
            EXPECT_NEAR(d->chart_data->Set(static_cast<int>(k))[slot], values[k], 1e-3)
                << key << " trace " << k << " (" << d->trace_names[k] << ") at " << slot;
    }
}

// The file's graphs hold the expected values at every steady slot.
void ExpectSteadyGraphs(const std::string &path, const Expected &expected) {
    DiCmdLine request{};
    auto set = BuildUnstacked(request, path);
    ASSERT_NE(set, nullptr);
    const std::vector<int> slots = SteadySlots(*set);
    EXPECT_GE(slots.size(), 2u);
    for (int s : slots) ExpectGraphs(*set->tree, s, expected);
    DiFreeCmdLine(&request);
}

// One minute's counts of the Tru64 network record by its field number
// (rates are counts / 60; 1135 is a level).
TEST(ProtocolSeries, Tru64TcpIpAndUdp) {
    zkdResetAllDataCtx();
    zkdunixResetReader();
    DiResetGraphRun();
    vtest::TempDir dir;
    vtest::Tru64HeadOptions o;
    o.cpuCount = 1;
    const auto L = [](int type) { return vtest::Tru64Layout(type, 720); };
    auto f = vtest::Tru64Dumps(o, vtest::LocalTime(2026, 12, 1, 10, 1), 6, [&](vtest::ZkdFileBuilder &b, int) {
        b.Data(L(8), {{801, 0}, {804, 3000}, {806, 600}, {807, 2400}, {809, 100}});
        b.Data(L(11), {// connections: attempts, accepts, connects, drops, embryonic drops, closed
                       {1101, 600}, {1102, 300}, {1103, 780}, {1104, 120}, {1105, 60}, {1106, 420},
                       // sent: total, data packets, bytes, retransmitted packets and bytes, ACKs,
                       // window probes, urgent, window updates, control
                       {1116, 6000}, {1117, 3000}, {1118, 600000}, {1119, 60}, {1120, 60000}, {1121, 1200},
                       {1122, 60}, {1123, 120}, {1124, 180}, {1125, 240},
                       // received: total, in sequence (packets, bytes), bad sum, bad offset, short,
                       // duplicates (packets, bytes), part duplicates (packets, bytes: a level),
                       // out of order (packets, bytes), after window (packets, bytes), after
                       // close, window probes and updates
                       {1126, 9000}, {1127, 4800}, {1128, 1200000}, {1129, 60}, {1130, 60}, {1131, 60},
                       {1132, 120}, {1133, 120000}, {1134, 60}, {1135, 3000}, {1136, 180}, {1137, 60000},
                       {1138, 60}, {1139, 60000}, {1140, 60}, {1141, 60}, {1146, 120},
                       // IP: total received, forwarded, not forwardable, delivered, sent from here
                       {1147, 12000}, {1156, 600}, {1157, 120}, {1160, 9000}, {1161, 6000},
                       // UDP in and out
                       {1168, 1800}, {1177, 1200}});
    });
    const std::string path = dir.file("wqh_tnode_2026Dec01.zkd-1");
    f.Save(path);
    ExpectSteadyGraphs(path, {
        {"TCPPCKTS", {100, 150}},
        // sent (10000 + 1000) bytes a second; received in sequence, part
        // duplicates, out of order and after the window (20000 + 3000 + 1000 +
        // 1000): whole duplicates are not data
        {"TCPKB", {11, 25}},
        {"TCPPCKTSSENT", {50, 1, 20, 2, 1, 3, 4}},
        // the eleven counters, then the ACKs: 150 - 94
        {"TCPPCKTSRCVD", {80, 2, 1, 3, 1, 1, 2, 1, 1, 1, 1, 56}},
        // unsuccessful 10 + 5 - 13, successful 10 - 2, accepted
        {"TCPCONNESTBD", {2, 8, 5}},
        // dropped, embryonic, closed 7 - 2
        {"TCPCONNESTBD#2", {2, 1, 5}},
        {"IPPCKTS", {110, 200}},
        {"IPPCKTSSENT", {100, 10}},
        // not consumed 200 - 2 - 10 - 150
        {"IPPCKTSRCVD", {38, 2, 10, 150}},
        {"UDPPCKTS", {20, 30}},
    });
}

// HP-UX in both network layouts and AIX: one minute's counts of each
// record's fields (rates are counts / 60), and the graphs they give.
TEST(ProtocolSeries, HpuxAndAixTcpIpAndUdp) {
    using Fields = std::initializer_list<std::pair<int, vtest::ZkdValue>>;
    // The TCP figures the three BSD-style layouts share: connections 10
    // attempted, 5 accepted, 13 established, 2 dropped, 1 embryonic, 7
    // closed; 100 packets sent, 150 received.
    const Expected tcp = {
        {"TCPPCKTS", {100, 150}},
        {"TCPCONNESTBD", {2, 8, 5}},
        {"TCPCONNESTBD#2", {2, 1, 5}},
    };
    struct Case {
        const char *what;
        const char *file;
        int type;        // of the network record
        Fields fields;
        Expected expected;
    };
    const Case cases[] = {
        {"HP-UX 10.20", "wqhh_hnode_2026Dec01.zkd-1", 7,
         {{701, 600}, {702, 300}, {703, 780}, {704, 120}, {705, 60}, {706, 420},
          {716, 6000}, {717, 3000}, {718, 600000}, {719, 60}, {720, 60000}, {721, 1200}, {722, 60}, {723, 120},
          {724, 180}, {725, 240},
          {726, 9000}, {727, 4800}, {728, 1200000}, {729, 60}, {730, 60}, {731, 60}, {732, 120}, {733, 120000},
          {734, 60}, {735, 180000}, {736, 180}, {737, 60000}, {738, 60}, {739, 60000}, {740, 60}, {741, 60},
          {746, 120},
          // IP: received, forwarded, not forwardable, and the further sent count
          {747, 12000}, {758, 600}, {759, 120}, {760, 6000}},
         {{"TCPKB", {11, 25}},
          {"TCPPCKTSSENT", {50, 1, 20, 2, 1, 3, 4}},
          {"TCPPCKTSRCVD", {80, 2, 1, 3, 1, 1, 2, 1, 1, 1, 1, 56}},
          {"IPPCKTS", {110, 200}},
          {"IPPCKTSSENT", {110, 0}},
          {"IPPCKTSRCVD", {188, 2, 10, 0}},
          {"UDPPCKTS", {0, 0}}}},
        {"HP-UX 11", "wqhh_hnode_2026Dec01.zkd-1", 11,
         {{1031, 9000}, {1032, 6000}, {1033, 60}, {1034, 3000}, {1035, 660000}, {1036, 1200}, {1038, 120},
          {1039, 180}, {1040, 60}, {1041, 240}, {1044, 1200000}, {1045, 4800}, {1046, 180}, {1047, 60000},
          {1048, 60000}, {1049, 120}, {1050, 60000}, {1053, 60}, {1055, 60}, {1056, 120},
          {1003, 12000}, {1009, 600}},
         {{"TCPPCKTS", {100, 150}},
          {"TCPKB", {11, 23}},
          {"TCPPCKTSSENT", {50, 1, 20, 2, 1, 3, 4}},
          // no part-duplicate, after-close or error counts: ACKs 150 - 89
          {"TCPPCKTSRCVD", {80, 2, 0, 3, 1, 1, 2, 0, 0, 0, 0, 61}},
          {"TCPCONNESTBD", {0, 0, 0}},
          {"IPPCKTS", {10, 200}},
          {"IPPCKTSRCVD", {190, 0, 10, 0}},
          {"UDPPCKTS", {0, 0}}}},
        {"AIX", "wqha_anode_2026Dec01.zkd-1", 7,
         {{701, 600}, {702, 300}, {703, 780}, {704, 120}, {705, 60}, {706, 420},
          {716, 6000}, {717, 3000}, {718, 600000}, {719, 60}, {720, 60000}, {721, 1200}, {722, 60}, {723, 120},
          {724, 240},
          {725, 9000}, {726, 4800}, {727, 1200000}, {728, 60}, {729, 60}, {730, 60}, {731, 120}, {732, 120000},
          {733, 60}, {734, 180000}, {735, 180}, {736, 60000}, {737, 60}, {738, 60000}, {739, 60}, {740, 60},
          {745, 120},
          // IP: received, forwarded, not forwardable, delivered, sent from here
          {754, 12000}, {763, 600}, {764, 120}, {767, 9000}, {768, 6000},
          {789, 1800}, {797, 1200}},
         {{"TCPKB", {11, 25}},
          // no count of window updates sent
          {"TCPPCKTSSENT", {50, 1, 20, 2, 1, 0, 4}},
          {"TCPPCKTSRCVD", {80, 2, 1, 3, 1, 1, 2, 1, 1, 1, 1, 56}},
          {"IPPCKTS", {110, 200}},
          {"IPPCKTSSENT", {100, 10}},
          {"IPPCKTSRCVD", {38, 2, 10, 150}},
          {"UDPPCKTS", {20, 30}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zkdResetAllDataCtx();
        zkdhpuxResetReader();
        DiResetGraphRun();
        vtest::TempDir dir;
        const std::string path = dir.file(c.file);
        const bool aix = std::string(c.file).starts_with("wqha_");
        const auto layout = [aix](int type) { return aix ? vtest::AixLayout(type) : vtest::HpuxLayout(type); };
        const auto dump = [&](vtest::ZkdFileBuilder &f, int) {
            if (aix) {
                f.Data(layout(1), {{101, 3000}, {102, 1000}, {103, 5000}, {104, 1000}});
                f.Data(layout(8), {{801, 0}, {802, 30}, {803, 10}, {804, 60}});
                f.Data(layout(3), {{301, 1000}});
            } else {
                f.Data(layout(8), {{801, 0}, {802, 2400}, {803, 3000}, {805, 600}, {812, 100}});
                f.Data(layout(3), {{301, 5000}, {305, 4096}});
            }
            f.Data(layout(c.type), c.fields);
        };
        const std::time_t first = vtest::LocalTime(2026, 12, 1, 10, 1);
        if (aix) vtest::AixDumps(path, first, 6, {.node = "anode", .cpuCount = 1}, dump, 60);
        else vtest::HpuxDumps(path, first, 6, {.node = "hnode", .cpuCount = 1}, dump, 60);
        ExpectSteadyGraphs(path, c.expected);
        if (c.type != 11) ExpectSteadyGraphs(path, tcp);
    }
}

// Windows NT: the IP, TCP and UDP objects with an object count of 1; the
// connection counters are cumulative (each interval adds 10 active, 20
// passive, 3 failed and 4 reset connections).
TEST(ProtocolSeries, NtTcpIpAndUdp) {
    zkdNTResetReader();
    zkdResetAllDataCtx();
    DiResetGraphRun();
    vtest::TempDir dir;
    std::string text = "<HEADER>~x~x~winbox~60~5000~x~2026~12~1~10~0~0\n<CONFIG>\n"
                       "<SYS>~winbox~Windows~5.2~x~x~x86~x~x~1~1023\n<ENDCONFIG>\n";
    for (int i = 1; i <= 6; ++i) {
        text += "1~x~10~" + std::to_string(i) + "~0\n";
        text += "2~238\n5~142~144~696~698\n4~0~12\n6~360~120~24~12\n3\n";
        // all, received, header and address errors, forwarded, unknown protocol,
        // discarded, delivered, sent, outbound discarded, without route
        text += "2~546~1\n5~438~446~552~554~556~558~560~562~442~566~568\n6~300~200~0~0~10~0~0~150~100~0~2\n3\n";
        // segments, established, active, passive, failed, reset, received, sent,
        // retransmitted
        text += "2~638~1\n5~640~642~644~646~648~650~652~654~656\n6~500~7~" + std::to_string(10 * i) + "~" +
                std::to_string(20 * i) + "~" + std::to_string(3 * i) + "~" + std::to_string(4 * i) +
                "~300~180~20\n3\n";
        // all, received, no port, errors, sent
        text += "2~658~1\n5~438~446~664~666~442\n6~50~30~1~2~20\n3\n";
    }
    text += "1~x~10~7~0\n";
    const std::string path = dir.file("wqh_winbox_2026Dec01_1.zkd");
    vtest::WriteFile(path, text);
    ExpectSteadyGraphs(path, {
        {"UDPPCKTS", {20, 30}},
        // sent: all 300 + forwarded 10 - received 200
        {"IPPCKTS", {110, 200}},
        {"IPPCKTSSENT", {100, 10}},
        // not consumed 200 - 2 - 10 - 150
        {"IPPCKTSRCVD", {38, 2, 10, 150}},
        {"TCPPCKTS", {20, 180, 300}},
        // reset, passive, active, failed
        {"TCPCONNESTBD", {4, 20, 10, 3}},
    });
    zkdNTResetReader();
}

// AIX P910: the per-disk space graph from the space allocated and in use
// (bytes), and memory from the metric record's pages times the page size
// the file gives (8 KB here), whatever the virtual-memory record holds.
TEST(ProtocolSeries, AixDiskSpaceAndMemoryOfAP910File) {
    zkdResetAllDataCtx();
    DiResetGraphRun();
    vtest::TempDir dir;
    const std::string path = dir.file("wqha_anode_2026Dec01.zkd-1");
    const auto L = [](int type) { return vtest::AixLayout(type); };
    vtest::AixDumps(
        path, vtest::LocalTime(2026, 12, 1, 10, 1), 6, {.node = "anode", .cpuCount = 1},
        [&](vtest::ZkdFileBuilder &b, int) {
            b.Data(L(1), {{101, 3000}, {102, 1000}, {103, 5000}, {104, 1000}});
            b.Data(L(8), {{801, 0}, {802, 30}, {803, 10}, {804, 60}});
            b.Data(L(3), {{301, 1000}, {302, 2000}, {303, 500}, {310, 8192}});
            b.Data(L(12), {{1, 99999}, {2, 99999}, {3, 99999}, {4, 99999}, {5, 99999}, {6, 99999}});
            // 1 GB allocated, a quarter of it in use
            b.Data(L(2), {{201, "hdisk0"}, {202, 60}, {207, 1073741824}, {208, 268435456}});
        },
        60);
    DiCmdLine request{};
    auto set = BuildUnstacked(request, path);
    ASSERT_NE(set, nullptr);
    const GraphTree &t = *set->tree;
    ASSERT_EQ(t.disks[0].label, "hdisk0");
    const GraphDescriptor *space = nullptr;
    for (GraphMenu *m = t.disks[0].submenu; m && !m->code.empty(); ++m)
        if (m->code == "Space") space = m->descriptor;
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->title, "Space Allocation for hdisk0");
    EXPECT_EQ(space->trace_names[0], "hdisk0 GB free");
    EXPECT_EQ(space->trace_names[1], "hdisk0 GB used");
    const std::vector<int> slots = SteadySlots(*set);
    ASSERT_GE(slots.size(), 2u);
    for (int s : slots) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(space->chart_data->Set(0)[s], 0.75, 1e-6);
        EXPECT_NEAR(space->chart_data->Set(1)[s], 0.25, 1e-6);
        // 1000, 2000 and 500 pages of 8 KB of a 1024 MB machine
        ExpectGraphs(t, s, {{"MUSE", {7.8125, 15.625, 3.90625, 1024 - 27.34375}}});
    }
    // The space top ten shows the share in use in percent.
    EXPECT_EQ(t.Item("DUS10")->trace_names[0], "#0 hdisk0");
    EXPECT_NEAR(t.Item("DUS10")->chart_data->Set(0)[slots[0]], 25, 1e-3);
    DiFreeCmdLine(&request);
}

}  // namespace
