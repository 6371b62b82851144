// The six platforms' menu trees, the title lookup and the chart operations.
#include <gtest/gtest.h>

#include <string>

#include "di_graphs.h"

namespace {

// The tree as text: a submenu "CODE[...]", a graph item its code.
std::string Shape(const GraphMenu *m) {
    std::string s;
    // A menu is an array ended by an entry with an empty code. A null menu gives an empty text.
    for (; m && !m->code.empty(); ++m) {
        if (!s.empty()) s += ' ';
        s += m->code;
        // DSKN and PPCPU appear as bare codes even when they have a submenu, so the text stays the
        // same whatever those two menus hold. Other submenus are followed to any depth, as in
        // "NET[TCP[...] UDP[...]]".
        if (m->submenu && m->code != "DSKN" && m->code != "PPCPU") s += '[' + Shape(m->submenu) + ']';
    }
    return s;
}

// The shape is in the notation of Shape and compared as a whole, so an entry added, dropped or
// moved in a platform's menus fails the test.
struct TreeCase {
    DiPlatform platform;
    const char *shape;
};

// The pieces of a shape are joined by the compiler, so the blank at the end of a piece is part of
// the text. A code may stand twice in one menu, as CPUPP does for AIX; the second is then looked
// up as "CPUPP#2". PPCPU is a graph for AIX but a submenu for Windows NT.
const TreeCase kTrees[] = {
    {DiPlatform::Solaris,
     "CPU[CPU CPUMD CPUPP ACPUS CPUTOP10IMG CPUTOP10USR CPUWKLD] DIO[DIO DOP10 DKB10 DQL10 DUT10 DRT10 DSKN] "
     "FSY[DSKSPUTIL] MEM[MUTIL MUSE MPAGE MPAGD MPFIO] PRC[PRCCNT PRCWKLD] "
     "NET[TCP[TCPPCKTS TCPKB TCPPCKTSSENT TCPPCKTSRCVD TCPCONNESTBD TCPCONNOPENED TCPCONNESTBD] UDP[UDPPCKTS] "
     "IP[IPPCKTS IPPCKTSSENT IPPCKTSRCVD]] LAN[LANOVR[LANOVRPKTS LANOVRDATA]]"},
    {DiPlatform::Aix,
     "CPU[CPU CPUMD CPUPP CPUPP ACPUS CPUTOP10IMG CPUTOP10USR CPUWKLD] "
     "DIO[DIO DOP10 DKB10 DQL10 DUT10 DRT10 DUS10 DSKN] FSY[DSKSPUTIL] MEM[MUTIL MUSE MPAGE MPAGD MPFIO] "
     "PRC[PRCCNT PRCWKLD] NET[TCP[TCPPCKTS TCPKB TCPPCKTSSENT TCPPCKTSRCVD TCPCONNESTBD TCPCONNESTBD] "
     "UDP[UDPPCKTS] IP[IPPCKTS IPPCKTSSENT IPPCKTSRCVD]] LAN[LANOVR[LANOVRPKTS LANOVRDATA]] "
     "LPR[PCPU PPCPU VCTX PHNI]"},
    {DiPlatform::Hpux,
     "CPU[CPU CPUMD CPUPP ACPUS CPUTOP10IMG CPUTOP10USR CPUWKLD] DIO[DIO DIOD DOP10 DKB10 DQL10 DUT10 DRT10 DSKN] "
     "FSY[DSKSPUTIL] MEM[MUTIL MUSE MPAGE MPAGD MPFIO] PRC[PRCCNT PRCWKLD] "
     "NET[TCP[TCPPCKTS TCPKB TCPPCKTSSENT TCPPCKTSRCVD TCPCONNESTBD TCPCONNESTBD] UDP[UDPPCKTS] "
     "IP[IPPCKTS IPPCKTSSENT IPPCKTSRCVD]] LAN[LANOVR[LANOVRPKTS LANOVRDATA]]"},
    {DiPlatform::Tru64,
     "CPU[CPU CPUMD CPUPP CPUTOP10IMG CPUTOP10USR CPUWKLD] DIO[DIO DOP10 DKB10 DQL10 DUT10 DRT10 DUS10 DSKN] "
     "FSY[DSKSPUTIL] MEM[MUTIL MUSE MPAGE MPAGD MPFIO] "
     "NET[TCP[TCPPCKTS TCPKB TCPPCKTSSENT TCPPCKTSRCVD TCPCONNESTBD TCPCONNESTBD] UDP[UDPPCKTS] "
     "IP[IPPCKTS IPPCKTSSENT IPPCKTSRCVD]] PRC[PRCCNT PRCWKLD] LAN[LANOVR[LANOVRPKTS LANOVRDATA]]"},
    {DiPlatform::Linux,
     "CPU[CPU CPUMD CPUPP ACPUS CPUTOP10IMG CPUTOP10USR CPUWKLD] DIO[DIO DOP10 DKB10 DQL10 DUT10 DRT10 DSKN] "
     "FSY[DSKSPUTIL] MEM[MUTIL MUSE MPAGE MPFIO] PRC[PRCCNT PRCWKLD] "
     "NET[TCP[TCPPCKTS TCPCONNESTBD TCPCONNESTBD] UDP[UDPPCKTS] IP[IPPCKTS]] LAN[LANOVR[LANOVRPKTS LANOVRDATA]]"},
    {DiPlatform::Nt,
     "CPU[CPU CPUMD CPUPP CPUTOP10IMG CPUWKLD PPCPU] DIO[DIO DOP10 DKB10 DQL10 DUT10 DRT10 DSKN] "
     "MEM[MUTIL MPAGE MPFIO] NET[TCP[TCPPCKTS TCPCONNESTBD] UDP[UDPPCKTS] IP[IPPCKTS IPPCKTSSENT IPPCKTSRCVD]] "
     "PRC[PRCCNT PRCWKLD]"},
};

TEST(GraphTrees, EveryPlatformHasItsMenusAndCodes) {
    for (const TreeCase &c : kTrees) {
        GraphTree &t = DiGraphTree(c.platform);
        EXPECT_EQ(Shape(t.root), c.shape) << static_cast<int>(c.platform);
    }
}

// Rows that differ between platforms: (platform, key, title, y title, y max,
// readout, first traces, first style colour).
struct RowCase {
    DiPlatform platform;
    const char *key;
    const char *title;
    const char *y_title;
    float y_max;
    const char *readout;
    // Just the leading names are compared, so a graph may have more than are listed. An empty list
    // checks none, as for the top 10 images, whose names come from the data.
    std::vector<std::string> traces;
    const char *first_colour;
};

TEST(GraphTrees, RowsCarryTheirTitlesTracesAndStyles) {
    const RowCase rows[] = {
        {DiPlatform::Solaris, "CPU", "Overall CPU Utilization", "%CPU Utilization", 100, "%s %.1f%% ", {"CPU Active"},
         "Green"},
        {DiPlatform::Nt, "CPU", "Overall CPU Utilization", "%CPU Utilization", 0, "%s %.1f%% ", {"CPU Active"},
         "Green"},
        {DiPlatform::Solaris, "MPAGD", "PageFaults By Type", "Pagefaults per Second", 0, "%s %.1f/s ",
         {"Major Faults", "COW", "Protection Faults", "Soft Lock", "Kernel Asfault", "ZFOD", "Hatfault", "Asfault"},
         "LimeGreen"},
        {DiPlatform::Linux, "CPUMD", "Overall CPU Utilization By Mode", "%CPU Utilization", 100, "%s %.1f%% ",
         {"IOwait", "Nice", "User", "System"}, "LightBlue"},
        {DiPlatform::Aix, "CPUPP#2", "Overall CPU Utilization By Core", "% Utilization", 0, "%s %.1f%% ", {},
         "LimeGreen"},
        {DiPlatform::Aix, "CPUTOP10IMG", "Top 10 Images by CPU Utilization", "%CPU Utilization", 100, "%s %.1f ", {},
         "LimeGreen"},
        {DiPlatform::Hpux, "TCPCONNESTBD#2", "TCP Connections Closed", "Connections per Second", 0, "%s %.1f/s",
         {"Connections dropped", "Embryonic Connections dropped", "Connections closed"}, "Green"},
        {DiPlatform::Linux, "TCPCONNESTBD#2", "TCP Connections Aborted", "Connections per Second", 0, "%s %.1f/s",
         {"Attempt Failures"}, "Green"},
        {DiPlatform::Nt, "TCPCONNESTBD", "TCP Connection Transitions", "Transitions per Second", 0, "%s %.1f/s",
         {"Connection Reset", "Connection Passive", "Connection Active", "Connection Fail"}, "Green"},
        {DiPlatform::Tru64, "MUSE", "Memory Allocation", "MB", 0, "%s %.1fMB ",
         {"Free", "Inactive", "Active", "Buffer Cache", "Wired", "Unmapped"}, "Green"},
        {DiPlatform::Aix, "MPFIO", "Paging In/Out Rate", "Pages per Second", 0, "%s %.1f/s ", {"Paged In", "Paged Out"},
         "LimeGreen"},
        {DiPlatform::Aix, "PPCPU", "Shared Pool CPU Utilization", "Physical CPUs in Pool", 0, "%s %.1f ",
         {"Other LPARs in Pool", "Unused", "This LPAR"}, "Purple"},
        {DiPlatform::Hpux, "DIOD", "Overall Disk Disk Data Rate", "Kbytes per Second", 0, "%s %.1f/s ",
         {"I/O Operations"}, "Green"},
    };
    for (const RowCase &r : rows) {
        SCOPED_TRACE(r.key);
        const GraphTree &tree = DiGraphTree(r.platform);
        // A key is the menu code, with "#2" for the second graph of the same code in that tree.
        // The result is null for an unknown key, and the checks below read through it, hence the
        // ASSERT.
        const GraphDescriptor *d = tree.Item(r.key);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->title, r.title);
        EXPECT_EQ(d->y_title, r.y_title);
        // The tree's own y maximum (a builder's run may have set another).
        for (std::size_t i = 0; i < tree.items.size(); ++i) {
            // item_y_max runs parallel to items: the same index belongs to the same graph, so the
            // key has to be found by position.
            if (tree.items[i].first == r.key) {
                EXPECT_EQ(tree.item_y_max[i], r.y_max);
            }
        }
        EXPECT_EQ(d->readout_format, r.readout);
        for (std::size_t k = 0; k < r.traces.size(); ++k) EXPECT_EQ(d->trace_names[k], r.traces[k]);
        // The pointer is tested first because the next line reads the colour through it.
        ASSERT_NE(d->trace_styles[0], nullptr);
        EXPECT_STREQ(d->trace_styles[0]->color, r.first_colour);
    }
    // Only the AIX physical and pool CPU graphs have the entitlement companion.
    GraphTree &aix = DiGraphTree(DiPlatform::Aix);
    EXPECT_EQ(aix.Item("PCPU")->companion->title, "CPU Entitlement");
    EXPECT_EQ(aix.Item("PPCPU")->companion->title, "CPU Entitlement");
    int companions = 0;
    // Going through all items and counting catches a companion given to a third graph, which the
    // two title checks above would miss.
    for (const auto &[key, d] : aix.items) companions += d->companion != nullptr;
    EXPECT_EQ(companions, 2);
    // Windows NT's per-processor menu is empty until processors are seen.
    EXPECT_TRUE(DiGraphTree(DiPlatform::Nt).nt_cpus[0].code.empty());
}

TEST(GraphTrees, TitleLookupIgnoresBlanksQuotesAndCase) {
    GraphMenu *root = DiGraphTree(DiPlatform::Solaris).root;
    GraphDescriptor *cpu = DiGraphTree(DiPlatform::Solaris).Item("CPU");
    EXPECT_EQ(DiFindGraphByTitle(root, "overall cpu utilization"), cpu);
    EXPECT_EQ(DiFindGraphByTitle(root, "OverallCPUUtilization"), cpu);
    // With quotes and blanks dropped and case ignored, this becomes "overallcpuutilization", the
    // same as the two spellings before it.
    EXPECT_EQ(DiFindGraphByTitle(root, "'Overall' \"CPU\" Utilization"), cpu);
    // The whole title has to match: "Overall CPU Utilization" is the beginning of this one and
    // comes earlier in the menu, yet it must not be taken.
    EXPECT_EQ(DiFindGraphByTitle(root, "Overall CPU Utilization By Mode"), DiGraphTree(DiPlatform::Solaris).Item("CPUMD"));
    EXPECT_EQ(DiFindGraphByTitle(root, "No Such Graph"), nullptr);
}

// A one-graph tree over the given sets.
struct OneGraph {
    // Needs at least one set, and the first one's length is taken as the number of points, so all
    // sets should be equally long. The sets are copied into the chart; the caller's vectors stay
    // as they were.
    explicit OneGraph(const std::vector<std::vector<float>> &sets) {
        const int points = static_cast<int>(sets[0].size());
        auto x = std::make_shared<std::vector<float>>(points);
        chart = MakeData(static_cast<int>(sets.size()), points, x);
        for (std::size_t k = 0; k < sets.size(); ++k) chart->y[k] = sets[k];
        // The descriptor gets a plain pointer while the chart member keeps the ownership.
        d.chart_data = chart.get();
        menu[0].code = "G";
        // The menu points at the descriptor inside this same object, so an object must stay where
        // it was built; after a move the menu would still point at the old one. menu[1] is left
        // with its empty code and ends the list.
        menu[0].descriptor = &d;
    }
    std::vector<float> Set(int k) const { return chart->y[k]; }
    std::unique_ptr<DiChartData> chart;
    GraphDescriptor d;
    GraphMenu menu[2];
};

TEST(GraphCharts, GapsUpToTheLimitAreFilledOnAStraightLine) {
    using V = std::vector<float>;
    struct Case {
        V in, out;
    };
    // The limit passed is 3. In the first case 5 and 8 lie three steps apart, so each step adds 1
    // and the two gaps become 6 and 7. In the second, three gaps in a row put the known values
    // four steps apart, and nothing is filled. The values after a gap matter too, since a gap near
    // the end of the series is left alone.
    const Case cases[] = {
        {{5, -1, -1, 8, 9, 9, 9}, {5, 6, 7, 8, 9, 9, 9}},
        {{5, -1, -1, -1, 9, 9, 9, 9}, {5, -1, -1, -1, 9, 9, 9, 9}},          // a longer run stays
        {{-1, 2, 2, 2, -1, -1, 5}, {-1, 2, 2, 2, -1, -1, 5}},                // within the last 3 points
        {{-1, -1, 4, 4, 4, 4, 4}, {-1, -1, 4, 4, 4, 4, 4}},                  // before the first value
    };
    for (const Case &c : cases) {
        OneGraph g({c.in});
        correct_drift_bymenus(g.menu, static_cast<int>(c.in.size()), 3);
        EXPECT_EQ(g.Set(0), c.out);
    }
    // A gap of 0 changes nothing.
    OneGraph g({{5, -1, 7, 7}});
    correct_drift_bymenus(g.menu, 4, 0);
    EXPECT_EQ(g.Set(0), (V{5, -1, 7, 7}));
}

TEST(GraphCharts, StackingSumsTheSetsAndUnstackingGivesThemBack) {
    OneGraph g({{1, 2}, {3, -1}});
    stack_bymenus(g.menu);
    // Each set becomes the sum of itself and the sets after it, so the first holds the total: 1 +
    // 3 = 4. A gap counts as 0, hence 2 + 0 = 2.
    EXPECT_EQ(g.Set(0), (std::vector<float>{4, 2}));
    EXPECT_EQ(g.Set(1), (std::vector<float>{3, 0}));
    unstack_bymenus(g.menu);
    EXPECT_EQ(g.Set(0), (std::vector<float>{1, 2}));
    // Unstacking takes the next set away again: 4 - 3 = 1 and 2 - 0 = 2. The gap does not come
    // back; it was turned into 0 by the stacking and stays 0.
    EXPECT_EQ(g.Set(1), (std::vector<float>{3, 0}));
}

TEST(GraphCharts, MakeDataAndChartTableGapFilling) {
    auto x = std::make_shared<std::vector<float>>(4);
    EXPECT_EQ(MakeData(-1, 4, x), nullptr);
    // Capacity and number of sets are separate: there is room for five sets but none is in use, so
    // Set(0) is null. Set goes by the number in use, as Set(2) of a chart with two sets shows
    // below.
    auto empty = MakeDataNull(5, 4, x);
    EXPECT_EQ(empty->nsets, 0);
    EXPECT_EQ(empty->capacity, 5);
    EXPECT_EQ(empty->Set(0), nullptr);
    auto two = MakeData(2, 4, x);
    EXPECT_EQ(two->nsets, 2);
    EXPECT_EQ(two->Set(2), nullptr);
    two->y[0] = {2, -1, -1, 8};
    // The braces set every entry to null. With the one chart at index 7, the call has to pass over
    // null entries to reach it.
    std::array<DiChartData *, DI_CHART_TABLE_SIZE> table{};
    table[7] = two.get();
    // 2 to 8 over three steps adds 2 each time, giving 4 and 6. Here a limit of 2 fills a run of
    // two gaps, and does so although the run reaches into the last points, unlike the menu version
    // above.
    correctDataDrift(table.data(), 4, 2);
    EXPECT_EQ(two->y[0], (std::vector<float>{2, 4, 6, 8}));
}

}  // namespace
