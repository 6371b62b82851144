// The six platforms' graph menu trees, built once from tables: the graph
// rows as the Solaris tree has them, the rows other platforms change, and
// each platform's menus as lists of row keys.
#include <cmath>
#include <initializer_list>
#include <map>
#include <mutex>

#include "di_graphs.h"

namespace {

// One bit per platform, at the position of its enum value, so that one override can name several
// platforms with |. row_for builds its test bit with the same shift, so the two must stay alike.
constexpr unsigned kSol = 1u << static_cast<int>(DiPlatform::Solaris);
constexpr unsigned kAix = 1u << static_cast<int>(DiPlatform::Aix);
constexpr unsigned kHp = 1u << static_cast<int>(DiPlatform::Hpux);
constexpr unsigned kLnx = 1u << static_cast<int>(DiPlatform::Linux);
constexpr unsigned kTru = 1u << static_cast<int>(DiPlatform::Tru64);
constexpr unsigned kNt = 1u << static_cast<int>(DiPlatform::Nt);

// A null style is not an error: fill_descriptor then looks to the row's palette, and leaves the
// style null if the row has none.
struct TraceDef {
    const char *name;
    const DiDataStyle *style = nullptr;
};

// A graph row. Traces without a style take the palette's style of their
// position; a palette with no traces styles all 128 positions (traces named
// from the data).
struct RowDef {
    // Unique within the table, unlike the menu code. Where two graphs share a code, the second key
    // carries a suffix such as "#2", which TreeBuilder::Item cuts off for the code but keeps for
    // lookups.
    const char *key;
    const char *label;
    const char *title;
    const char *y_title;
    float y_max;
    const char *readout;
    std::vector<TraceDef> traces;
    int palette = 0;   // 0, 11 or 16
};

// Marks "no change" for y_max. Zero cannot do that, because overrides really set it: NT turns the
// 100 of CPU into 0. The exact float comparison in row_for works because the same constant is
// stored and compared, with no arithmetic between.
constexpr float kInherit = -12345.0f;

// A platform's change to a row: null texts, kInherit and an empty trace list
// keep the Solaris row's field.
struct OverrideDef {
    // Any combination of the platform bits; the change applies to each platform whose bit is set.
    unsigned platforms;
    RowDef row;
    // Keeps fill_descriptor from handing out palette styles for a row without traces. It has no
    // effect on a row that names its traces.
    bool no_styles = false;
};

const DiDataStyle *const G = &DiGreen, *const R = &DiRed, *const B = &DiBlue, *const O = &DiOrange;

// The base that row_for starts from for every platform, so a text changed here also changes on
// each platform that does not override it. The table is built on the first call and then shared;
// callers get a reference and row_for copies the row it needs.
const std::vector<RowDef> &solaris_rows() {
    static const std::vector<RowDef> rows = {
        {"CPU", "Overall", "Overall CPU Utilization", "%CPU Utilization", 100, "%s %.1f%% ", {{"CPU Active", G}}},
        {"CPUMD", "By Mode", "Overall CPU Utilization By Mode", "%CPU Utilization", 100, "%s %.1f%% ",
         {{"User", &DiLightBlue}, {"System", &DiPurple}}},
        {"CPUPP", "By Processor", "Overall CPU Utilization By Processor", "% Utilization", 0, "[%s] %.1f%% ", {}, 16},
        {"ACPUS", "Active Processors", "Number of Active CPUs", "Number CPUs", 0, "[%s] %.0f ", {}, 11},
        {"CPUTOP10IMG", "Top 10 Images", "Top 10 Images by CPU Utilization", "%CPU Utilization", 100, "[%s] %.1f ",
         {}, 11},
        {"CPUTOP10USR", "Top 10 Users", "Top 10 Users by CPU Utilization", "%CPU Utilization", 100, "[%s] %.1f ", {},
         16},
        {"CPUWKLD", "By Workload Classes", "CPU Utilization of workload classes", "%CPU Utilization", 100,
         "[%s] %.1f ", {}, 16},
        {"DIO", "Overall I/O Rate", "Overall Disk I/O Operation Rate", "I/Os per Second", 0, "%s %.1f/s ",
         {{"I/O Operations", G}}},
        {"DOP10", "Top 10 Disks by I/O Rate", "Top 10 Disks by I/O Operations", "I/O Operations", 0, "[%s] %.1f ", {},
         16},
        {"DKB10", "Top 10 Disks by Data Rate", "Top 10 Disks by I/O Rate", "KBytes/sec", 0, "%s %.1f ", {}, 16},
        {"DQL10", "Top 10 Disks by Q Length", "Top 10 Disks by Queue Length", "Queue Length", 0, "%s %.1f ", {}, 16},
        {"DUT10", "Top 10 Disks by Utilization", "Top 10 Disks by Utilization", "% Utilization", 0, "%s %.1f ", {},
         16},
        {"DRT10", "Response Time of Top 10 Disks by I/O Rate", "Response Time of Top 10 Disks by I/O Rate", "ms", 0,
         "%s %.1fms  ", {}, 16},
        {"DSKSPUTIL", "Disk Space Utilization", "Top Ten File Systems by Disk Space Util", "% Disk Space Utilization",
         100, "[%s] %.1f ", {}, 16},
        {"MUTIL", "Memory Utilization", "Memory Utilization", "Percent", 100, "%s %.1f%% ", {{"Utilized Memory", B}}},
        {"MUSE", "Memory Allocation", "Memory Allocation", "MB", 0, "%s %.1fMB ", {{"Free", G}, {"Used", O}}},
        {"MPAGE", "Paging Rates", "Pagefault Rate", "Pagefaults per Second", 0, "%s %.1f/s ", {{"Page Faults", B}}},
        {"MPAGD", "Paging By Type", "PageFaults By Type", "Pagefaults per Second", 0, "%s %.1f/s ",
         {{"Major Faults"},
          {"COW"},
          {"Protection Faults"},
          {"Soft Lock"},
          {"Kernel Asfault"},
          {"ZFOD"},
          {"Hatfault", &DiGold},
          {"Asfault", &DiSalmon}},
         16},
        {"MPFIO", "Paging I/O Rate", "Pagefault I/O", "Fault I/Os per Second", 0, "%s %.1f/s ", {{"Fault I/Os", O}}},
        {"PRCCNT", "Overall Process Count", "Process Count", "Processes", 0, "%s %.1f ", {{"Processes", G}}},
        {"PRCWKLD", "Process Count by Workload Classes", "Process count by workload classes", "Processes", 0,
         "[%s] %.1f ", {}, 16},
        {"TCPPCKTS", "Packet Rate", "TCP  Segment Rate", "packets per Second", 0, "%s %.1f/s ",
         {{"Segments sent", G}, {"Segments received", R}}},
        {"TCPKB", "Data Rate", "TCP Data rate", "Kbytes per Second", 0, "%s %.1fKbytes/s ",
         {{"Data sent", G}, {"Data received", R}}},
        {"TCPPCKTSSENT", "Sent Packets Breakdown", "TCP Sent Segments Breakdown", "packets per Second", 0,
         "%s %.1f/s ", {{"Data Segments Sent"}, {"Ack segments"}, {"URG Segments"}, {"Retransmitted Segments"}}, 16},
        {"TCPPCKTSRCVD", "Received Packets Breakdown", "TCP Received Packets Breakdown", "packets per Second", 0,
         "%s %.1f/s ",
         {{"In Order Segments"}, {"Unorder Segments"}, {"Duplicate Segments"}, {"ACK Segments"}, {"Duplicate ACKs"}},
         16},
        {"TCPCONNESTBD", "Connections Establishment rate", "TCP Currently Established Connections",
         "No Of Connections", 0, "%s %.1f/s", {{"No of Connections", G}}},
        {"TCPCONNOPENED", "Connections Opened", "TCP Connections Opened", "Connections per Second", 0, "%s %.1f/s",
         {{"Active", G}, {"Passive", R}}},
        {"TCPCONNESTBD#2", "Connections Closing rate", "TCP Connections Aborted", "Connections per Second", 0,
         "%s %.1f/s", {{"Attempt Failures", G}, {"Established Resets", R}}},
        {"UDPPCKTS", "Packet Rate", "UDP packet Rate", "packets per Second", 0, "%s %.1f/s ",
         {{"Packets sent", G}, {"Packets received", R}}},
        {"IPPCKTS", "Packet Rate", "IP Packet Rate", "packets per Second", 0, "%s %.1f/s ",
         {{"Packets sent", G}, {"Packets received", R}}},
        {"IPPCKTSSENT", "Packets Sent Breakdown", "IP Sent Packets Breakdown", "packets per Second", 0, "%s %.1f/s ",
         {{"IP Out Requests", &DiLimeGreen}, {"IP Discards", &DiLightBlue}}},
        {"IPPCKTSRCVD", "Packets Received Breakdown", "IP Packets Received Breakdown", "packets per Second", 0,
         "%s %.1f/s ",
         {{"Others", &DiLightBlue},
          {"datagram delivers"},
          {"Discards"},
          {"Unknown Protocol dgs"},
          {"Forwarded"},
          {"Address Error"},
          {"Header Error"}}},
        {"LANOVRPKTS", "Overall Packet Rates by Adapter", "Overall LAN Packet Rates by Adapter",
         "Packets per Second", 0, "%s %.1f/s ", {}, 16},
        {"LANOVRDATA", "Overall Data Rates by Adapter", "Overall LAN Data Rates by Adapter", "Kbytes per Second", 0,
         "%s %.1f/s ", {}, 16},
        {"LANPKTS", "Packet Rates", "xxx Packet Rates", "Packets per Second", 0, "%s %.1f/s ",
         {{"Packets Received", G}, {"Packets Sent", R}}},
        {"LANDATA", "Data Rates", "xxx Data Rates", "Kbytes per Second", 0, "%s %.1f/s ",
         {{"Data Received", G}, {"Data Sent", R}}},
        {"LANERROR", "Error Events", "xxx Error Event Rate", "Events per Second", 0, "%s %.2f/s ",
         {{"Inbound errors", G}, {"Outbound errors", B}, {"Collisions", O}}},
        // Rows no Solaris menu holds.
        {"CPUPP#2", "By Core", "Overall CPU Utilization By Core", "% Utilization", 0, "%s %.1f%% ", {}, 16},
        {"DIOD", "Overall Data Rate", "Overall Disk Disk Data Rate", "Kbytes per Second", 0, "%s %.1f/s ",
         {{"I/O Operations", G}}},
        {"DUS10", "Top 10 Disks by Space Utilization", "Top 10 Disks by Space Utilization", "% Space Utilization", 0,
         "%s %.1f ", {}, 16},
        {"PCPU", "Overall Physical CPU", "Overall Physical CPU Utilization", "Physical CPU(s)", 0, "%s %.1f%% ",
         {{"Physical CPU Used", G}}},
        {"PPCPU", "Overall Pool CPU Utilization", "Shared Pool CPU Utilization", "Physical CPUs in Pool", 0,
         "%s %.1f ", {{"Other LPARs in Pool", &DiPurple}, {"Unused", G}, {"This LPAR", O}}},
        {"VCTX", "Virtual Processor Context Switches", "Virtual Processor Context Switch Rate", "Per second", 0,
         "%s %.1f ", {{"Voluntary", G}, {"Involunatary", R}}},
        {"PHNI", "Phantom Interrupts", "LPAR Phantom Interrupt Rate", "Interrupts per second", 0, "%s %.1f ",
         {{"Phantom Interrupts", G}}},
        {"NTCPU", "", "CPU-%d Utilization by Mode", "%CPU Utilization", 0, "%s %.1f%% ",
         {{"User"}, {"System"}, {"DPC"}, {"Interrupt"}}, 16},
        {"ENTITLEMENT", "", "CPU Entitlement", "CPU Entitlement", 0, "%s %.1f ", {{"CPU Entitlement"}}},
    };
    return rows;
}

// The neutral override that the helpers below start from: null texts, kInherit and no traces, so
// row_for changes nothing for it. Each helper then sets just the fields it is meant to change.
RowDef keep(const char *key) { return {key, nullptr, nullptr, nullptr, kInherit, nullptr, {}}; }
// The palette travels with the trace list: row_for reads it only when the list is not empty.
// Leaving it out gives 0, so traces without a style of their own then get none, even if the
// Solaris row had a palette.
RowDef traces(const char *key, std::vector<TraceDef> t, int palette = 0) {
    RowDef r = keep(key);
    r.traces = std::move(t);
    r.palette = palette;
    return r;
}
// Both arguments of the format are supplied where the readout is printed, so a replacement has to
// keep a %s followed by one floating-point conversion, as the table's formats do.
RowDef readout(const char *key, const char *format) {
    RowDef r = keep(key);
    r.readout = format;
    return r;
}
// A row's texts and traces changed (null texts kept).
RowDef change(const char *key, const char *label, const char *title, const char *y_title,
              std::vector<TraceDef> t = {}, int palette = 0) {
    // A palette passed with an empty trace list is not applied. The AIX change to CPUPP passes 16
    // without traces, and the row ends with 16 because the Solaris row already has it.
    RowDef r = keep(key);
    r.label = label;
    r.title = title;
    r.y_title = y_title;
    r.traces = std::move(t);
    r.palette = palette;
    return r;
}
// Takes a finished override by value, so it can wrap the result of change or ymax when one table
// entry has to alter the readout as well.
RowDef readout_change(RowDef r, const char *format) {
    r.readout = format;
    return r;
}
RowDef ymax(const char *key, float value) {
    RowDef r = keep(key);
    r.y_max = value;
    return r;
}

const std::vector<OverrideDef> &overrides() {
    const DiDataStyle *const LB = &DiLightBlue, *const LG = &DiLimeGreen, *const DB = &DiDarkBlue;
    // The lambda runs once, when the static is first initialised. It captures the local style
    // pointers by reference, which is sound because it finishes within that first call and the
    // table stores copies of the pointers.
    static const std::vector<OverrideDef> rows = [&] {
        std::vector<OverrideDef> o = {
            {kNt, ymax("CPU", 0)},
            {kAix, traces("CPUMD", {{"Wait", LB}, {"User", LG}, {"System", R}})},
            {kHp, traces("CPUMD", {{"Nice", O}, {"User", G}, {"System", B}})},
            {kTru, traces("CPUMD", {{"Nice"}, {"User"}, {"System"}}, 16)},
            {kLnx, traces("CPUMD", {{"IOwait", LB}, {"Nice", LG}, {"User", R}, {"System", &DiPurple}})},
            {kNt, traces("CPUMD", {{"User"}, {"Priv"}, {"DPC"}, {"Interrrupt"}}, 16)},
            {kAix,
             readout_change(change("CPUPP", "By Logical Processor", "Overall CPU Utilization By Logical Processor", nullptr, {}, 16), "%s %.1f%% ")},
            {kNt, readout("CPUPP", "%s %.1f%% ")},
            {kAix, readout("ACPUS", "%s %.0f ")},
            {kNt,
             readout_change(ymax("CPUTOP10IMG", 0), "%s %.1f "),
             true},
            {kNt,
             change("DIO", nullptr, "Disk I/O Operation Rate", nullptr, {{"I/O Operations", G}, {"", LB}})},
            {kNt, ymax("MUTIL", 0)},
            {kAix, traces("MUSE", {{"Free", G}, {"Procs", O}, {"Files", B}, {"System"}})},
            {kHp, traces("MUSE", {{"Free", R}, {"Active", G}, {"Unmapped", B}})},
            {kTru, traces("MUSE",
                          {{"Free", G}, {"Inactive", O}, {"Active", R}, {"Buffer Cache", B}, {"Wired", &DiPurple},
                           {"Unmapped", &DiCyan}})},
            {kLnx, traces("MUSE",
                          {{"Free", B}, {"Applications", O}, {"Shared", DB}, {"File Cache", &DiPurple},
                           {"System Buffers", &DiForestGreen}})},
            {kLnx,
             change("MPAGE", nullptr, "Process PageFaults By Type", nullptr, {{"Major Faults", R}, {"Minor Faults", LB}})},
            {kNt, change("MPAGE", "Paging Rate", nullptr, nullptr)},
            {kAix, traces("MPAGD", {{"Other", R}, {"Zero Fill", LB}, {"Exec Fill", O}})},
            {kHp, traces("MPAGD", {{"Major Faults", LG}, {"COW", LB}, {"ZFOD", R}})},
            {kTru, traces("MPAGD", {{"Kernel"}, {"COW"}, {"COWsteals"}, {"ZFOD"}, {"KZFOD"}, {"UBC"}}, 16)},
            {kAix,
             change("MPFIO", "Paging I/O Page Rate", "Paging In/Out Rate", "Pages per Second", {{"Paged In", LG}, {"Paged Out", O}})},
            {kLnx,
             change("MPFIO", "Pages In/Out", "Pages In/Out", "Pages per Second", {{"Swapped Out", O}, {"Paged Out", R}, {"Swapped In", B}, {"Paged In", G}})},
            {kAix | kHp | kTru,
             change("TCPPCKTS", nullptr, "TCP Packet Rate", nullptr, {{"Packets sent", G}, {"Packets received", R}})},
            {kNt,
             change("TCPPCKTS", "TCP Packet Rate", "TCP Packet Rate", nullptr, {{"Packets Retransmitted", O}, {"Packets sent", R}, {"Packets received", G}})},
            {kAix | kHp | kTru,
             change("TCPPCKTSSENT", nullptr, "TCP Sent Packets Breakdown", nullptr, {{"Data Packets Sent"}, {"Data Packets retransmitted"}, {"Ack Only Packets"}, {"URG packets"},
                   {"Window Probe Packets"}, {"Window Update Packets"}, {"Control Packets"}}, 16)},
            {kAix | kHp | kTru,
             traces("TCPPCKTSRCVD",
                    {{"Packets received in-sequence"}, {"Completely duplicate packets"},
                     {"packets with some dup. data"}, {"Out of order Packets"}, {"packets of data after window"},
                     {"window probes"}, {"window update packets"}, {"Packets received after close"},
                     {"Packets with Checksum Errors"}, {"Packets with bad offset error"},
                     {"Packets received too short"}, {"ACK only packets"}},
                    16)},
            {kAix | kHp | kTru,
             change("TCPCONNESTBD", "Connections Established", "TCP Connections Established", "Connections per Second", {{"Unsuccessful Connection requests", G}, {"Successful Connection requests", R},
                   {"Connections accepted", DB}})},
            {kAix | kHp | kTru,
             change("TCPCONNESTBD#2", "Connections Closed", "TCP Connections Closed", nullptr, {{"Connections dropped", G}, {"Embryonic Connections dropped", R}, {"Connections closed", DB}})},
            {kLnx, traces("TCPCONNESTBD#2", {{"Attempt Failures", G}})},
            {kNt,
             change("TCPCONNESTBD", "TCP Connection Transitions", "TCP Connection Transitions", "Transitions per Second", {{"Connection Reset", G}, {"Connection Passive", R}, {"Connection Active", DB},
                     {"Connection Fail", O}})},
            {kNt, change("UDPPCKTS", "UDP Packet Rate", nullptr, nullptr)},
            {kNt, change("IPPCKTS", "IP Packet Rate", nullptr, nullptr)},
            {kAix | kHp | kTru,
             traces("IPPCKTSSENT", {{"Data Packets Generated", LG}, {"Data Packets Forwarded", LB}})},
            {kNt,
             change("IPPCKTSSENT", "IP Packets Sent Breakdown", nullptr, nullptr, {{"Data Packets Generated", LG}, {"Data Packets Forwarded", LB}})},
            {kAix | kHp | kTru,
             traces("IPPCKTSRCVD", {{"Packets not consumed", LB}, {"packets not forwardable"}, {"packets forwarded"},
                                    {"Packets consumed"}})},
            {kNt,
             change("IPPCKTSRCVD", "IP Packets Received Breakdown", nullptr, nullptr, {{"Packets not consumed", LB}, {"Packets not forwardable"}, {"Packets forwarded"},
                     {"Packets consumed"}})},
        };
        // Gives these six rows the readout without brackets on AIX and NT. They are appended after
        // the table, so they are applied last: for CPUTOP10IMG on NT the y_max of 0 and no_styles
        // from the earlier entry stay, and the readout is set again to the same text.
        for (const char *k : {"CPUTOP10IMG", "CPUTOP10USR", "CPUWKLD", "DOP10", "PRCWKLD", "DSKSPUTIL"})
            o.push_back({kAix | kNt, readout(k, "%s %.1f ")});
        return o;
    }();
    return rows;
}

// The row of a key for a platform: the Solaris row with the platform's
// changes applied in table order.
RowDef row_for(DiPlatform platform, const std::string &key, bool *no_styles) {
    // Must be the same shift as in the platform constants at the top. It relies on the enum values
    // being small non-negative numbers.
    const unsigned bit = 1u << static_cast<int>(platform);
    // An unknown key leaves this empty row: null texts, y_max 0, no traces. fill_descriptor turns
    // the null texts into empty strings, so a mistyped key in a menu plan shows up as a blank
    // graph entry and not as an error.
    RowDef row{};
    for (const RowDef &r : solaris_rows())
        if (key == r.key) row = r;
    *no_styles = false;
    // All matching entries are applied, not just the first, so several changes can add up on one
    // row and a later one wins where they set the same field.
    for (const OverrideDef &o : overrides()) {
        if (!(o.platforms & bit) || key != o.row.key) continue;
        if (o.row.label) row.label = o.row.label;
        if (o.row.title) row.title = o.row.title;
        if (o.row.y_title) row.y_title = o.row.y_title;
        if (o.row.y_max != kInherit) row.y_max = o.row.y_max;
        if (o.row.readout) row.readout = o.row.readout;
        // The list is replaced as a whole, together with its palette, and not merged by position.
        // MPAGD on AIX goes from eight traces with palette 16 to three with palette 0; mixing the
        // two would leave Solaris traces behind the AIX ones.
        if (!o.row.traces.empty()) {
            row.traces = o.row.traces;
            row.palette = o.row.palette;
        }
        if (o.no_styles) *no_styles = true;
    }
    return row;
}

void fill_descriptor(GraphDescriptor &d, const RowDef &row, bool no_styles) {
    d.title = row.title ? row.title : "";
    d.y_title = row.y_title ? row.y_title : "";
    d.y_max = row.y_max;
    d.readout_format = row.readout ? row.readout : "";
    // Rows whose traces are named later from the data get their styles here and no names. With
    // palette 11 the positions 0 to 10 are styled, with 16 the positions 0 to 15, and the rest are
    // set to null; the bounds also keep the index inside the palette arrays.
    if (row.traces.empty() && row.palette && !no_styles) {
        for (int k = 0; k < DI_MAX_TRACES; ++k)
            d.trace_styles[k] = row.palette == 11   ? (k < 11 ? DiPalette11[k] : nullptr)
                                : k < 16            ? DiPalette16[k]
                                                    : nullptr;
    }
    // Named traces: the trace's own style wins, then the palette by position, then null. Any
    // non-zero palette means DiPalette16 here; the rows with 11 in the tables name no traces. In
    // the Solaris MPAGD row, "ZFOD" at position 5 gets DiPalette16[5], while "Hatfault" at 6 keeps
    // its gold.
    for (std::size_t k = 0; k < row.traces.size() && k < DI_MAX_TRACES; ++k) {
        d.trace_names[k] = row.traces[k].name;
        d.trace_styles[k] = row.traces[k].style ? row.traces[k].style
                            : row.palette && k < 16 ? DiPalette16[k]
                                                    : nullptr;
    }
}

// A submenu of a menu plan: code, label and what it holds (item keys, or
// "@CODE" for a nested submenu).
struct MenuPlan {
    const char *code;
    const char *label;
    // Besides row keys and "@CODE", Submenu knows three special words: "DSKN", "LAN" and
    // "PPCPU_NT", which stand for submenus it builds in code.
    std::vector<std::string> items;
};

// Writes menus, descriptors and lookup entries into one GraphTree, which owns them all; the
// builder itself keeps only a reference. The platform has to be set in the tree before the first
// call, because every row lookup reads it.
class TreeBuilder {
  public:
    explicit TreeBuilder(GraphTree &t) : t_(t) {}

    GraphMenu *Array(std::size_t entries) {
        // One entry more than asked for, which stays as constructed and follows the last real
        // entry. Callers keep the returned pointer while further arrays are added, so an array
        // must keep its buffer when the outer container grows, and must not be resized afterwards.
        t_.arrays.emplace_back(entries + 1);
        return t_.arrays.back().data();
    }

    GraphDescriptor *Descriptor(const std::string &key) {
        bool no_styles = false;
        const RowDef row = row_for(t_.platform, key, &no_styles);
        // Each call makes a descriptor of its own, even for a key used before, so that the graphs
        // of different adapters or processors do not share one. Its address is kept in menu
        // entries and in items while more are appended, so the container must not move its
        // elements.
        t_.descriptors.emplace_back();
        fill_descriptor(t_.descriptors.back(), row, no_styles);
        return &t_.descriptors.back();
    }

    void Item(GraphMenu &m, const std::string &key, bool first) {
        bool no_styles = false;
        const RowDef row = row_for(t_.platform, key, &no_styles);
        // "TCPCONNESTBD#2" gives the code "TCPCONNESTBD"; a key without # is used whole, since
        // substr then runs to the end.
        m.code = key.substr(0, key.find('#'));
        m.label = row.label ? row.label : "";
        m.widget_class = DiItemKind::Toggle;
        m.toggle_kind = 3;
        m.descriptor = Descriptor(key);
        // The full key with its suffix is stored here, so GraphTree::Item can tell apart two
        // graphs with the same menu code. Lan depends on this entry being the last one when Item
        // returns.
        t_.items.emplace_back(key, m.descriptor);
        (void)first;
    }

    // Calls itself for "@" items, so one call on the ROOT plan builds the whole tree. The depth is
    // bounded by the plans: a plan that named itself, directly or through another, would never
    // end.
    GraphMenu *Submenu(const std::vector<std::string> &items, const std::map<std::string, MenuPlan> &plans) {
        GraphMenu *a = Array(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string &k = items[i];
            if (k == "DSKN") {
                a[i].code = "DSKN";
                a[i].label = "All Disks";
                // Only the space is reserved here. The menu entry and t_.disks hold the same
                // pointer, so whatever is written through t_.disks appears under "All Disks"; the
                // lan and nt_cpus pointers work the same way.
                a[i].submenu = t_.disks = Array(DI_DISK_ENTRIES);
            } else if (k == "LAN") {
                a[i].code = "LAN";
                a[i].label = "LAN Metrics";
                a[i].submenu = t_.lan = Lan(plans);
            } else if (k == "PPCPU_NT") {
                a[i].code = "PPCPU";
                a[i].label = "Per-CPU Utilization Specifics";
                a[i].submenu = t_.nt_cpus = NtCpus();
            } else if (k[0] == '@') {
                // Drops the "@" and looks the plan up with at, which throws std::out_of_range if
                // plans_for has no such code. "@TCP" finds the plan stored as "TCP".
                const MenuPlan &p = plans.at(k.substr(1));
                a[i].code = p.code;
                a[i].label = p.label;
                a[i].submenu = Submenu(p.items, plans);
            } else {
                Item(a[i], k, i == 0);
            }
        }
        return a;
    }

  private:
    GraphMenu *Lan(const std::map<std::string, MenuPlan> &plans) {
        // Entry 0 is the summary of all adapters, and entries 1 to DI_LAN_SLOTS are the adapters,
        // so a slot number is also its index in the array.
        GraphMenu *a = Array(1 + DI_LAN_SLOTS);
        a[0].code = "LANOVR";
        a[0].label = "LAN Adapter Summary";
        a[0].submenu = Submenu({"LANOVRPKTS", "LANOVRDATA"}, plans);
        for (int n = 1; n <= DI_LAN_SLOTS; ++n) {
            GraphMenu *s = Array(3);
            const char *keys[3] = {"LANPKTS", "LANDATA", "LANERROR"};
            const char *codes[3] = {"PKTS", "DATA", "ERROR"};
            for (int j = 0; j < 3; ++j) {
                // Has to be called with the generic key, because the row table knows "LANDATA" but
                // no numbered variant. The code and the lookup key are then renamed: slot 2 gets
                // "LAN2DATA". Without the second renaming, a lookup of "LANDATA" would find slot 1
                // and no key would reach the other slots.
                Item(s[j], keys[j], j == 0);
                s[j].code = "LAN" + std::to_string(n) + codes[j];
                t_.items.back().first = s[j].code;
            }
            a[n].code = "";   // cleared until an adapter takes the slot
            a[n].label = "";
            a[n].submenu = s;
        }
        return a;
    }

    GraphMenu *NtCpus() {
        GraphMenu *a = Array(DI_NT_CPU_ENTRIES);
        for (int k = 0; k < DI_NT_CPU_ENTRIES; ++k) {
            a[k].widget_class = DiItemKind::Toggle;
            a[k].toggle_kind = 3;
            // Calls Descriptor directly and not Item, so these graphs get no entry in items:
            // GraphTree::Item cannot find them, and item_y_max has no value for them. They are
            // reached through t_.nt_cpus by index.
            a[k].descriptor = Descriptor("NTCPU");
            // The row's title holds a %d for the processor number, which is not known yet, so the
            // raw format must not stay as the title.
            a[k].descriptor->title.clear();
        }
        return a;
    }

    GraphTree &t_;
};

// The order of the keys is the order of the menu entries. On NT the CPU menu becomes CPU, CPUMD,
// CPUPP, CPUTOP10IMG, CPUWKLD and the per-CPU submenu; on AIX it has eight entries, with CPUPP#2
// and ACPUS after CPUPP.
std::map<std::string, MenuPlan> plans_for(DiPlatform p) {
    using V = std::vector<std::string>;
    const bool aix = p == DiPlatform::Aix, hp = p == DiPlatform::Hpux, tru = p == DiPlatform::Tru64,
               lnx = p == DiPlatform::Linux, nt = p == DiPlatform::Nt;
    std::map<std::string, MenuPlan> m;
    V cpu = {"CPU", "CPUMD", "CPUPP"};
    if (aix) cpu.push_back("CPUPP#2");
    if (!tru && !nt) cpu.push_back("ACPUS");
    cpu.push_back("CPUTOP10IMG");
    if (!nt) cpu.push_back("CPUTOP10USR");
    cpu.push_back("CPUWKLD");
    if (nt) cpu.push_back("PPCPU_NT");
    V dio = {"DIO"};
    if (hp) dio.push_back("DIOD");
    for (const char *k : {"DOP10", "DKB10", "DQL10", "DUT10", "DRT10"}) dio.push_back(k);
    if (aix || tru) dio.push_back("DUS10");
    dio.push_back("DSKN");
    V mem = {"MUTIL"};
    if (!nt) mem.push_back("MUSE");
    mem.push_back("MPAGE");
    if (!lnx && !nt) mem.push_back("MPAGD");
    mem.push_back("MPFIO");
    V tcp;
    if (nt) tcp = {"TCPPCKTS", "TCPCONNESTBD"};
    else if (lnx) tcp = {"TCPPCKTS", "TCPCONNESTBD", "TCPCONNESTBD#2"};
    else if (p == DiPlatform::Solaris)
        tcp = {"TCPPCKTS", "TCPKB", "TCPPCKTSSENT", "TCPPCKTSRCVD", "TCPCONNESTBD", "TCPCONNOPENED", "TCPCONNESTBD#2"};
    else tcp = {"TCPPCKTS", "TCPKB", "TCPPCKTSSENT", "TCPPCKTSRCVD", "TCPCONNESTBD", "TCPCONNESTBD#2"};
    V ip = {"IPPCKTS"};
    if (!lnx) {
        ip.push_back("IPPCKTSSENT");
        ip.push_back("IPPCKTSRCVD");
    }
    m["CPU"] = {"CPU", "CPU Metrics", cpu};
    m["DIO"] = {"DIO", "Disk I/O  Metrics", dio};
    m["FSY"] = {"FSY", "File System Metrics", {"DSKSPUTIL"}};
    m["MEM"] = {"MEM", "Memory Management Metrics", mem};
    m["PRC"] = {"PRC", "Process Metrics", {"PRCCNT", "PRCWKLD"}};
    m["TCP"] = {"TCP", "TCP Statistics", tcp};
    m["UDP"] = {"UDP", "UDP Statistics", {"UDPPCKTS"}};
    m["IP"] = {"IP", "IP Statistics", ip};
    m["NET"] = {"NET", "Network Statistics by protocol", {"@TCP", "@UDP", "@IP"}};
    // Plans are made for every platform, but one that ROOT does not reach adds nothing to the
    // tree. This one is used on AIX alone, and FSY is left out on NT.
    m["LPR"] = {"LPR", "LPAR Metrics", {"PCPU", "PPCPU", "VCTX", "PHNI"}};
    V top;
    if (nt) top = {"@CPU", "@DIO", "@MEM", "@NET", "@PRC"};
    else if (tru) top = {"@CPU", "@DIO", "@FSY", "@MEM", "@NET", "@PRC", "LAN"};
    else top = {"@CPU", "@DIO", "@FSY", "@MEM", "@PRC", "@NET", "LAN"};
    if (aix) top.push_back("@LPR");
    m["ROOT"] = {"", "", top};
    return m;
}

void build_tree(GraphTree &t) {
    TreeBuilder b(t);
    const auto plans = plans_for(t.platform);
    // Has to come first: it fills t.items, which the companion lookups and the y_max loop below
    // read.
    t.root = b.Submenu(plans.at("ROOT").items, plans);
    if (t.platform == DiPlatform::Aix) {
        for (int k = 0; k < 2; ++k) t.entitlement[k] = b.Descriptor("ENTITLEMENT");
        // Item returns null for a key that is not in the tree, and the result is used unchecked.
        // PCPU and PPCPU therefore have to stay in the AIX LPR plan as long as these two lines
        // exist.
        t.Item("PCPU")->companion = t.entitlement[0];
        t.Item("PPCPU")->companion = t.entitlement[1];
    }
    // Parallel to items: item_y_max[i] belongs to items[i]. These are copies of the values as
    // built, so a later change to a descriptor's y_max leaves them as they are. An item added
    // after this loop would have no counterpart.
    for (const auto &[key, d] : t.items) t.item_y_max.push_back(d->y_max);
}

}  // namespace

// Compares the full key, as in "TCPCONNESTBD#2" or "LAN1PKTS", and returns the first match or
// null. The descriptor stays owned by the tree.
GraphDescriptor *GraphTree::Item(std::string_view key) const {
    for (const auto &[k, d] : items)
        if (k == key) return d;
    return nullptr;
}

GraphTree &DiGraphTree(DiPlatform platform) {
    // Indexed by the enum value, so the size has to grow with the enum. The trees stay until the
    // program ends, which keeps the returned references and the pointers inside the trees usable
    // between calls.
    static std::array<std::unique_ptr<GraphTree>, 6> trees;
    static std::mutex lock;
    // Held over both the test and the build, so two threads asking for the same platform cannot
    // build it twice. It is released on return and does not cover what callers later do with the
    // tree.
    std::lock_guard<std::mutex> guard(lock);
    auto &t = trees[static_cast<int>(platform)];
    if (!t) {
        t = std::make_unique<GraphTree>();
        // Must be set before build_tree, which chooses both the menu plans and the row overrides
        // by it.
        t->platform = platform;
        build_tree(*t);
    }
    return *t;
}
