// The tabular report's network pages: titled tables of TCP, IP and UDP
// counters per collector platform, read from the model's network averages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "di_model.h"
#include "di_reports.h"
#include "zkd_platform.h"
#include "lib_memory.h"

namespace {

// Holds bare pointers, not copies of the text. The strings must outlive the table, which string
// literals do.
struct NetRowDef {
    const char *label;
    const char *units;
};

// One table being computed: rows are formatted by label, counted rows add
// the value they show to the running total.
struct NetTable {
    // The position of a label in this list is also the index of its formatted text in
    // tr_data_list.
    LibStrList names = nullptr;
    // Adds up the values as printed, so the total agrees with the visible rows: two rows of 1.04
    // shown as 1.0 give 2.0, not 2.1.
    float total = 0;

    float row(const char *label, float value, bool counted = true) {
        // The label must be spelled as in the table's row definitions. An unknown label prints
        // nothing, adds nothing and returns 0.
        const int index = LibStrListFindItem(names, label, 0);
        if (index < 0) return 0;
        const TabValue v = TabFloat(value);
        tabreportFormatDataToList(&v, index, &tr_file_info);
        // Reads the number back from the text just formatted, which is how the rounding of the
        // display gets into the total.
        const float shown = net_read_back(tr_data_list[index]);
        if (counted) total += shown;
        return shown;
    }
    static float net_read_back(const char *text) {
        // A missing text or one containing asterisks counts as 0, so such a cell adds nothing to
        // the total and has a share of 0.
        if (!text || std::strstr(text, "***")) return 0.0f;
        return static_cast<float>(std::atof(text));
    }
};

struct NetTableDef {
    const char *title;
    std::vector<NetRowDef> rows;
    const char *total_label;   // null: no total row and no shares
    // Called by net_write_rows once the lists are ready. It fills rows through NetTable::row; the
    // total row is added after it and must not be filled here.
    std::function<void(NetTable &)> compute;
    // Set: the total row shows this entry and the shares are of it, unrounded.
    int total_entry = -1;
    // Empty lines written after the last row; they are counted in tr_line_no as well.
    int blank_lines = 1;
};

// An index outside net_rpt reads as 0 instead of running past the array. The averages must be in
// net_rpt before a table operation is called, as some tables read them while being defined and
// others while being computed.
float E(int k) { return (k >= 0 && k < DI_NET_SLOTS) ? static_cast<float>(net_rpt[k]) : 0.0f; }
// Keeps a difference of two rates from being printed as a negative rate.
float net_floor0(float v) { return v < 0 ? 0 : v; }

// Prepares the table's lists in tr_file_info, computes and prints its rows
// and releases the lists again.
int net_write_rows(std::FILE *file, const NetTableDef &def) {
    std::vector<TabColumnDef> columns;
    for (const NetRowDef &r : def.rows) columns.push_back({r.label, "%7.1f", r.units, 16});
    // The entry with a null label ends the array, which is passed on without a length.
    columns.push_back({nullptr, nullptr, nullptr, 0});
    NetTable table;
    table.names = tabreportDefineNameList(columns.data());
    // Takes its size from the name list, so that each label has a cell. The names must therefore
    // be defined first.
    tabreportInitDataList(nullptr, 16, LibStrListSize(table.names));
    // Keeps a pointer into columns, so the vector must not grow or go away while the rows are
    // being formatted. tr_file_info and tr_data_list are shared by all tables, so one table must
    // be finished before the next starts.
    tr_file_info = TabTableCtx{file, columns.data(), tabreportDefineEntryLens(columns.data()), 0, 1};

    def.compute(table);
    // Taken after compute, when the counted rows have been added up.
    float share_base = table.total;
    if (def.total_label) {
        if (def.total_entry >= 0) {
            // The shares are taken of the entry itself rather than of its rounded text, and the
            // rows' running total is ignored.
            table.row(def.total_label, E(def.total_entry), false);
            share_base = E(def.total_entry);
        } else {
            // Not counted, otherwise the total would be added to itself.
            table.row(def.total_label, table.total, false);
        }
    }
    // Rows print in the order in which they were defined, whatever order compute filled them in.
    for (int i = 0; table.names && table.names[i]; ++i) {
        char share[64] = "";
        // The total row is recognised by its label and gets no share, and a table without a total
        // label shows no shares at all.
        if (def.total_label && std::strcmp(table.names[i], def.total_label) != 0) {
            float value = 0;
            // With a base of zero the share stays 0.0 instead of dividing by zero. For example, 30
            // out of 120 prints as "( 25.0% of Total)".
            if (share_base > 0)
                value = static_cast<float>(NetTable::net_read_back(tr_data_list[i]) * 100.0 / share_base);
            std::snprintf(share, sizeof share, "(%5.1f%s of Total)", static_cast<double>(value), "%");
        }
        std::fprintf(file, "%-50s: %s %s\n", table.names[i], tr_data_list[i], share);
        ++tr_line_no;
    }
    for (int i = 0; i < def.blank_lines; ++i) std::fputc('\n', file);
    tr_line_no += def.blank_lines;

    // The lists are made anew for each table, so they are released here, after the last row has
    // been printed from them.
    LibStrListMemFree(&table.names);
    LibStrListMemFree(&tr_data_list);
    LibVfree(&tr_file_info.widths);
    return 1;
}

int net_write_table(std::FILE *file, const NetTableDef &def) {
    // The underline is exactly as long as the title. These two lines are counted in tr_line_no
    // below.
    std::fprintf(file, "%s\n%s\n", def.title, std::string(std::strlen(def.title), '-').c_str());
    tr_line_no += 2;
    return net_write_rows(file, def);
}

// The section being written: each table operation it calls writes its title
// and underline before the rows; the titles listed get an empty line before
// them. Outside a section an operation writes its rows alone.
struct NetSection {
    // Null means that no section is being written.
    std::FILE *file = nullptr;
    std::vector<std::string> blank_before;
};
// Set by net_write_section for the time its tables run. Through it the table operations learn that
// they are part of a section without being passed anything more than their context.
NetSection net_section_now;

// The common end of the table operations. It decides by comparing file handles: a context on the
// section's file gets a titled table, and a context on another file gets bare rows.
int net_op(TabTableCtx *context, const NetTableDef &def) {
    if (!context || !context->file) return 0;
    if (net_section_now.file != context->file) return net_write_rows(context->file, def);
    // The titles are compared by their full text, so an entry in the list has an effect only while
    // it equals the table's title.
    for (const std::string &b : net_section_now.blank_before)
        if (b == def.title) {
            std::fputc('\n', context->file);
            ++tr_line_no;
        }
    return net_write_table(context->file, def);
}

using NetOp = int (*)(TabTableCtx *);

// The tables print in the order given. Their return values are not looked at, so the result is 1
// whenever there is a file.
int net_write_section(std::FILE *file, std::initializer_list<NetOp> tables,
                      std::vector<std::string> blank_before = {}) {
    if (!file) return 0;
    tabreportNewPage(file);
    tabreportGroupSepar(file, 80, "Network Statistics", 0);
    // Must be set before the first table runs, or the titles would be missing.
    net_section_now = NetSection{file, std::move(blank_before)};
    TabTableCtx context{file, nullptr, nullptr, 0, 1};
    for (NetOp table : tables) table(&context);
    // Cleared so that a later direct call on the same file goes back to writing its rows alone.
    net_section_now = NetSection{};
    tabreportGroupSepar(file, 80, "Network Statistics", 1);
    return 1;
}

// --- Tables shared by several platforms ----------------------------------------

NetTableDef net_pair(const char *title, const char *first, const char *second, const char *total, float a, float b,
                     const char *units = "/sec") {
    return NetTableDef{title, {{first, units}, {second, units}, {total, units}}, total, [=](NetTable &t) {
                           t.row(first, a);
                           t.row(second, b);
                       }};
}

NetTableDef net_tcp(float received, float sent) {
    return net_pair("Average TCP Packets", "TCP Packets Received", "TCP Packets Sent", "TCP Total Packets", received,
                    sent);
}
NetTableDef net_ip(float received, float sent) {
    return net_pair("Average IP Packets", "IP Packets Received", "IP Packets Sent", "IP Total Packets", received, sent);
}
NetTableDef net_udp(float received, float sent, const char *title = "Average UDP Packets") {
    return net_pair(title, "UDP Packets Received", "UDP Packets Sent", "UDP Total Packets", received, sent);
}

// A table of rows each showing one entry, none counted, no total.
NetTableDef net_plain(const char *title, const std::vector<NetRowDef> &rows, const std::vector<int> &entries) {
    // Rows and entries are paired by position. The lambda keeps copies of both vectors, since the
    // originals may be temporaries that are gone when compute runs.
    return NetTableDef{title, rows, nullptr, [rows, entries](NetTable &t) {
                           for (std::size_t i = 0; i < rows.size() && i < entries.size(); ++i)
                               t.row(rows[i].label, E(entries[i]), false);
                       }};
}

// A table of counted rows each showing one entry, then its total row.
NetTableDef net_counted(const char *title, const std::vector<NetRowDef> &rows, const std::vector<int> &entries,
                        const char *total) {
    // The total is added to a copy, while the lambda walks the original rows. The total row is
    // thus not filled from an entry but from the running total.
    std::vector<NetRowDef> all = rows;
    all.push_back({total, "/sec"});
    return NetTableDef{title, all, total, [rows, entries](NetTable &t) {
                           for (std::size_t i = 0; i < rows.size() && i < entries.size(); ++i)
                               t.row(rows[i].label, E(entries[i]));
                       }};
}

// Each platform passes its entry numbers in this order. A row added or moved here needs the same
// change in the lists of tabreport_tcp_sent_sun and tabreport_tcp_sent_aix.
const std::vector<NetRowDef> net_tcp_sent_rows = {
    {"TCP Data Packets Sent", "/sec"},         {"TCP Data Packets Retransmitted", "/sec"},
    {"TCP ACK Only sent", "/sec"},             {"TCP URG Packets sent", "/sec"},
    {"TCP Window Probe Packets sent", "/sec"}, {"TCP Window Update Packets sent", "/sec"},
    {"TCP Control Packets sent", "/sec"},
};

NetTableDef net_tcp_sent(const std::vector<int> &entries) {
    return net_counted("Break-Up Of Average TCP Packets Sent", net_tcp_sent_rows, entries, "TCP Total Packets Sent");
}

// Builds one table for two counter layouts. The Solaris form has nine rows, and the other has
// three more for damaged packets, giving twelve. The entries list of each form must stay as long
// as its rows and in the same order.
NetTableDef net_tcp_rcvd(bool solaris) {
    std::vector<NetRowDef> rows = {
        {"TCP In Sequence Packets Received", "/sec"},
        {"TCP Completely Duplicate Packets Received", "/sec"},
        {"TCP Some Duplicate Data Packets Received", "/sec"},
        {"TCP Out of Order Packets Received", "/sec"},
        {"TCP Received After Window Packets Received", "/sec"},
        {"TCP Window Probe Packets Received", "/sec"},
        {"TCP Window Update Packets Received", "/sec"},
        {"TCP After Close Packets Received", "/sec"},
    };
    std::vector<int> entries;
    if (solaris) {
        entries = {9, 32, 34, 30, 36, 38, 39, 40, 24};
    } else {
        rows.push_back({"TCP Packets with Checksum Error Received", "/sec"});
        rows.push_back({"TCP Packets with Bad Header Offset Fields Received", "/sec"});
        rows.push_back({"TCP Packets that were too short Received", "/sec"});
        entries = {26, 31, 33, 35, 37, 40, 45, 39, 28, 29, 30, 43};
    }
    // Added after the branch so that it comes last in both forms, where it pairs with entry 24 or
    // entry 43.
    rows.push_back({"TCP ACK only Packets Received", "/sec"});
    return net_counted("Break-Up Of Average TCP Packets Received", rows, entries, "TCP Total Packets Received");
}

NetTableDef net_connestab() {
    return NetTableDef{"TCP connection establishment rate",
                       {{"TCP Successful Connection Requests", "/sec"},
                        {"TCP Unsuccessful Connection Requests", "/sec"},
                        {"TCP Connections Accepted", "/sec"}},
                       nullptr,
                       [](NetTable &t) {
                           // Entry 0 plus entry 1 less entry 2 is taken as unsuccessful. With 10,
                           // 4 and 12 that is 2 unsuccessful and 8 successful requests.
                           float u = E(0) + E(1) - E(2);
                           float s = E(0) - u;
                           // Both floors come after the subtraction, because s needs the raw u.
                           // With 10, 4 and 16, u is -2 and s is 12; flooring u first would have
                           // given 10.
                           s = net_floor0(s);
                           u = net_floor0(u);
                           t.row("TCP Successful Connection Requests", s, false);
                           t.row("TCP Unsuccessful Connection Requests", u, false);
                           t.row("TCP Connections Accepted", E(1), false);
                       }};
}

NetTableDef net_connclosed() {
    return NetTableDef{"TCP Connection Termination rate",
                       {{"TCP Connections Dropped", "/sec"},
                        {"TCP Embryonic Connections Dropped", "/sec"},
                        {"TCP Connections Closed", "/sec"}},
                       nullptr,
                       [](NetTable &t) {
                           t.row("TCP Connections Dropped", E(3), false);
                           t.row("TCP Embryonic Connections Dropped", E(4), false);
                           // Entry 5 has the dropped connections taken out: with 20 in entry 5 and
                           // 3 dropped, 17 are shown as closed.
                           t.row("TCP Connections Closed", E(5) - E(3), false);
                       }};
}

// "IP Packets Not Consumed" from entry r less the three rows before it.
NetTableDef net_ip_rcvd(float forwarded, float not_forwardable, float consumed, int r, bool floor, bool counted) {
    // The label of the total is among the rows as well as being the total label, so that the
    // computed sum has a cell.
    return NetTableDef{"Break-Up Of Average IP Packets Received",
                       {{"IP Packets Forwarded", "/sec"},
                        {"IP Packets not forwardable", "/sec"},
                        {"IP Packets Consumed", "/sec"},
                        {"IP Packets Not Consumed", "/sec"},
                        {"IP Total Packets Received", "/sec"}},
                       "IP Total Packets Received",
                       [=](NetTable &t) {
                           t.row("IP Packets Forwarded", forwarded);
                           t.row("IP Packets not forwardable", not_forwardable);
                           t.row("IP Packets Consumed", consumed);
                           // Must follow the three rows above, whose shown values make up t.total
                           // at this point. With 100 in entry r and rows of 10, 5 and 80, the rest
                           // is 5.
                           float rest = E(r) - t.total;
                           // When the rows exceed entry r, say 105 against 100, the floor shows 0
                           // where the plain difference would be -5.
                           if (floor) rest = net_floor0(rest);
                           // If counted, the rest goes into the total, which then comes to 100 in
                           // the example above; if not, the row is shown but the total stays at
                           // 95.
                           t.row("IP Packets Not Consumed", rest, counted);
                       }};
}

NetTableDef net_ip_sent(const char *first, const char *second, float a, float b) {
    // Both rows are counted, so the total row is the sum of the two values as shown.
    return NetTableDef{"Break-Up Of Average IP Packets Sent",
                       {{first, "/sec"}, {second, "/sec"}, {"IP Total Packets Sent", "/sec"}},
                       "IP Total Packets Sent",
                       [=](NetTable &t) {
                           t.row(first, a);
                           t.row(second, b);
                       }};
}

// The caller's entries must follow this row order. The current connections come third, which is
// why 18 and 8 stand out of sequence in the Windows and Solaris lists.
NetTableDef net_tcp_connections(const std::vector<int> &entries, const char *units) {
    return net_plain("TCP Connections",
                     {{"TCP activeopens", units},
                      {"TCP passiveopens", units},
                      {"TCP currestab", units},
                      {"TCP attemptfails", units},
                      {"TCP estabresets", units}},
                     entries);
}

NetTableDef net_hpux_tcp(const char *title) {
    // The position of a label is its entry number, from 0 for "TCP rtoalgorithm" to 50 for "TCP
    // halfopendrop". Inserting, removing or moving a label shifts the entries of the ones after
    // it.
    const char *const labels[] = {
        "TCP rtoalgorithm", "TCP rtomin", "TCP rtomax", "TCP maxconn", "TCP activeopens", "TCP passiveopens",
        "TCP attemptfails", "TCP estabresets", "TCP currestab", "TCP insegs", "TCP outsegs", "TCP retranssegs",
        "TCP conntablesize", "TCP outrsts", "TCP outdatasegs", "TCP outdatabytes", "TCP retransbytes", "TCP outack",
        "TCP outackdelayed", "TCP outurg", "TCP outwinupdate", "TCP outwinprobe", "TCP outcontrol",
        "TCP outfastretrans", "TCP inacksegs", "TCP inackbytes", "TCP indupack", "TCP inackunsent",
        "TCP indatainordersegs", "TCP indatainorderbytes", "TCP indataunordersegs", "TCP indataunorderbytes",
        "TCP indatadupsegs", "TCP indatadupbytes", "TCP indatapartdupsegs", "TCP indatapartdupbytes",
        "TCP indatapastwinsegs", "TCP indatapastwinbytes", "TCP inwinprobe", "TCP inwinupdate", "TCP inclosed",
        "TCP rttnoupdate", "TCP rttupdate", "TCP timretrans", "TCP timretransdrop", "TCP timkeepalive",
        "TCP timkeepaliveprobe", "TCP timkeepalivedrop", "TCP listendrop", "TCP listendropq0", "TCP halfopendrop",
    };
    // Compared by text below, so a label changed above must be changed here too or its row falls
    // back to "/sec".
    const std::vector<std::string> unitless = {"TCP rtoalgorithm", "TCP rtomin", "TCP rtomax", "TCP maxconn",
                                               "TCP currestab"};
    const std::vector<std::string> kb = {"TCP outdatabytes",       "TCP retransbytes",       "TCP inackbytes",
                                         "TCP indatainorderbytes", "TCP indataunorderbytes", "TCP indatapartdupbytes",
                                         "TCP indatapastwinbytes"};
    std::vector<NetRowDef> rows;
    std::vector<int> entries;
    int k = 0;
    for (const char *label : labels) {
        // Points at a string literal in each case, so the row definition can keep it after these
        // local lists are gone.
        const char *units = "/sec";
        for (const std::string &u : unitless)
            if (u == label) units = "";
        for (const std::string &u : kb)
            if (u == label) units = "Kb/sec";
        rows.push_back({label, units});
        entries.push_back(k++);
    }
    return net_plain(title, rows, entries);
}

NetTableDef net_hpux_ip(const char *title) {
    const char *const labels[] = {
        "IP forwarding", "IP default TTl", "IP in receives", "IP in header errors", "IP in address errors",
        "IP forward datagrams", "IP in unknown protos", "IP in discards", "IP in delivers", "IP out requests",
        "IP out discards", "IP out no-routes", "IP reasm timeout", "IP reasm reqds", "IP reasm oks",
        "IP reasm fails", "IP frag oks", "IP frag fails", "IP frag creates", "IP address entry size",
        "IP route entry size", "IP net to media entrysize", "IP routing discards",
    };
    std::vector<NetRowDef> rows;
    std::vector<int> entries;
    // The IP entries follow directly on the TCP ones, which end at 50. As in the TCP table, the
    // order of the labels gives the entry numbers, here 51 to 73.
    int k = 51;
    for (const char *label : labels) {
        // The first two rows, entries 51 and 52, are settings rather than rates and have no unit.
        rows.push_back({label, k < 53 ? "" : "/sec"});
        entries.push_back(k++);
    }
    rows.insert(rows.end(), {{"IP reasemble duplicates", "/sec"},
                             {"IP reasemble partial duplicates", "/sec"},
                             {"IP forwprohibits", "/sec"},
                             {"IP raw ip in overflows", "/sec"}});
    // These four entries do not continue the run above, so they are listed by number, in the order
    // of the four rows just added.
    entries.insert(entries.end(), {77, 78, 79, 82});
    return net_plain(title, rows, entries);
}

// The units are only a label. Any scaling has to be done by the caller before the values are
// passed in.
NetTableDef net_datarate(float sent, float received, const char *units) {
    return net_pair("TCP Data Tranfer Rate", "TCP Data Sent", "TCP Data Received", "TCP Total Data transferred", sent,
                    received, units);
}

}   // namespace

// --- Tables, one operation each ---------------------------------------------------

// Windows NT.
int tabreport_tcp_windows(TabTableCtx *c) { return net_op(c, net_tcp(E(23), E(24))); }
int tabreport_tcp_connections_windows(TabTableCtx *c) {
    return net_op(c, net_tcp_connections({19, 20, 18, 21, 22}, ""));
}
// The sent figure is the sum of two entries, added before formatting, so it is rounded once.
int tabreport_ip_windows(TabTableCtx *c) { return net_op(c, net_ip(E(1), E(8) + E(4))); }
int tabreport_udp_windows(TabTableCtx *c) { return net_op(c, net_udp(E(27), E(30))); }

// Linux.
int tabreport_tcp_linux(TabTableCtx *c) { return net_op(c, net_tcp(E(54), E(55))); }
// Neither row is counted: the total row and the base of the shares both come from entry 55. With
// 200 there and 10 in entry 56, the rows show 100.0% and 5.0%.
int tabreport_tcp_sent_linux(TabTableCtx *c) {
    return net_op(c, NetTableDef{"Break-Up Of Average TCP Packets Sent",
                                 {{"TCP Data Packets Sent", "/sec"},
                                  {"TCP Data Packets Retransmitted", "/sec"},
                                  {"TCP Total Packets Sent", "/sec"}},
                                 "TCP Total Packets Sent",
                                 [](NetTable &t) {
                                     t.row("TCP Data Packets Sent", E(55), false);
                                     t.row("TCP Data Packets Retransmitted", E(56), false);
                                 },
                                 55});
}
// The total is the table's one row, so compute has nothing to fill. Entry 54 has to be named as
// the total, because with no counted rows the running total would be 0.
int tabreport_tcp_rcvd_linux(TabTableCtx *c) {
    return net_op(c, NetTableDef{"Break-Up Of Average TCP Packets Received",
                                 {{"TCP Total Packets Received", "/sec"}},
                                 "TCP Total Packets Received",
                                 [](NetTable &) {},
                                 54});
}
int tabreport_tcp_connestab_linux(TabTableCtx *c) {
    return net_op(c, net_plain("TCP connection establishment rate", {{"TCP Successful Connection Requests", "/sec"}},
                               {53}));
}
int tabreport_tcp_connclosed_linux(TabTableCtx *c) {
    return net_op(c, net_plain("TCP Connection Termination rate", {{"TCP Connection Attempt Failures", "/sec"}}, {51}));
}
// All IP packets received (entry 2) and the packets generated and forwarded
// (entries 9 and 5), as the other Linux IP tables read them.
int tabreport_ip_linux(TabTableCtx *c) { return net_op(c, net_ip(E(2), E(9) + E(5))); }
int tabreport_ip_rcvd_linux(TabTableCtx *c) {
    // The second value is entry 0 less the packets that entry 5 counts as forwarded, floored at 0.
    // The rest is shown without going into the total.
    return net_op(c, net_ip_rcvd(E(0), net_floor0(E(0) - E(5)), E(8), 2, true, false));
}
int tabreport_ip_sent_linux(TabTableCtx *c) {
    return net_op(c, net_ip_sent("IP Packets Generated", "IP Packets Forwarded", E(9), E(5)));
}
int tabreport_udp_linux(TabTableCtx *c) { return net_op(c, net_udp(E(57), E(60))); }

// Solaris.
int tabreport_tcp_sun(TabTableCtx *c) { return net_op(c, net_tcp(E(9), E(10))); }
// 21 stands before 20 because the window probe row comes before the window update row.
int tabreport_tcp_sent_sun(TabTableCtx *c) { return net_op(c, net_tcp_sent({10, 11, 17, 19, 21, 20, 22})); }
int tabreport_tcp_rcvd_sun(TabTableCtx *c) { return net_op(c, net_tcp_rcvd(true)); }
int tabreport_tcp_connections_sun(TabTableCtx *c) { return net_op(c, net_tcp_connections({4, 5, 8, 6, 7}, "/sec")); }
int tabreport_tcp_datarate_sun(TabTableCtx *c) {
    // Both sides are sums of several entries and are passed on unscaled, which is why the unit is
    // "/sec" here and not "Kb/sec".
    return net_op(c, net_datarate(E(15) + E(16), E(25) + E(29) + E(31) + E(33) + E(35) + E(37), "/sec"));
}
// Uses the same entry numbers as net_hpux_tcp for these labels, so a change in one numbering
// concerns the other. The fifteen rows and the fifteen entries pair up in order.
int tabreport_tcp_solaris(TabTableCtx *c) {
    return net_op(c, net_plain("Other TCP Statistics",
                               {{"TCP rtoalgorithm", ""},          {"TCP rtomin", ""},
                                {"TCP rtomax", ""},                {"TCP maxconn", ""},
                                {"TCP conntablesize", "Kb/sec"},   {"TCP rttnoupdate", "/sec"},
                                {"TCP rttupdate", "/sec"},         {"TCP timretrans", "/sec"},
                                {"TCP timretransdrop", "/sec"},    {"TCP timkeepalive", "/sec"},
                                {"TCP timkeepaliveprobe", "/sec"}, {"TCP timkeepalivedrop", "/sec"},
                                {"TCP listendrop", "/sec"},        {"TCP listendropq0", "/sec"},
                                {"TCP halfopendrop", "/sec"}},
                               {0, 1, 2, 3, 12, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}));
}
int tabreport_ip_sun(TabTableCtx *c) { return net_op(c, net_ip(E(59) + E(53), E(60))); }
int tabreport_ip_rcvd_sun(TabTableCtx *c) {
    return net_op(c, net_counted("Break-Up Of Average IP Packets Received",
                                 {{"IP in receives", "/sec"},
                                  {"IP in discards", "/sec"},
                                  {"IP in delivers", "/sec"},
                                  {"IP forward datagrams", "/sec"},
                                  {"IP in header errors", "/sec"},
                                  {"IP in address errors", "/sec"},
                                  {"IP in checksum errors", "/sec"},
                                  {"IP in unknown protos", "/sec"}},
                                 {53, 58, 59, 56, 54, 55, 76, 57}, "IP Total Packets Received"));
}
int tabreport_ip_sent_sun(TabTableCtx *c) {
    return net_op(c, net_ip_sent("IP out requests", "IP out discards", E(60), E(61)));
}
// These rows have the same entry numbers as in net_hpux_ip. The jump from 52 to 63 leaves out the
// datagram counters, several of which appear in the received and sent tables.
int tabreport_ip_solaris(TabTableCtx *c) {
    return net_op(c, net_plain("Other IP Statistics",
                               {{"IP forwarding", ""},
                                {"IP default TTl", ""},
                                {"IP reasm timeout", "/sec"},
                                {"IP reasm reqds", "/sec"},
                                {"IP reasm oks", "/sec"},
                                {"IP reasm fails", "/sec"},
                                {"IP frag oks", "/sec"},
                                {"IP frag fails", "/sec"},
                                {"IP frag creates", "/sec"},
                                {"IP address entry size", "/sec"},
                                {"IP route entry size", "/sec"},
                                {"IP net to media entrysize", "/sec"},
                                {"IP routing discards", "/sec"},
                                {"IP reasemble duplicates", "/sec"},
                                {"IP reasemble partial duplicates", "/sec"},
                                {"IP forwprohibits", "/sec"},
                                {"IP raw ip in overflows", "/sec"}},
                               {51, 52, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 77, 78, 79, 82}));
}
int tabreport_udp_sun(TabTableCtx *c) { return net_op(c, net_udp(E(83), E(85))); }
int tabreport_udp_solaris(TabTableCtx *c) {
    NetTableDef other_udp =
        net_plain("Other UDP Statistics", {{"UDP InErrors", "/sec"}, {"UDP InChksumErrors", "/sec"}}, {84, 80});
    // net_plain leaves the default of one empty line, so the definition is changed before it is
    // printed. This is the last table of the Solaris section.
    other_udp.blank_lines = 2;
    return net_op(c, other_udp);
}

// HP-UX.
int tabreport_tcp_hpux(TabTableCtx *c) { return net_op(c, net_hpux_tcp("Average TCP Statistics")); }
int tabreport_udp_hpux(TabTableCtx *c) {
    return net_op(c, net_plain("Average UDP Statistics",
                               {{"UDP InDataGrams", "/sec"},
                                {"UDP OutDataGrams", "/sec"},
                                {"UDP InErrors", "/sec"},
                                {"UDP InChksumErrors", "/sec"}},
                               {83, 85, 84, 80}));
}
int tabreport_ip_hpux(TabTableCtx *c) { return net_op(c, net_hpux_ip("Average IP Statistics")); }

// AIX.
int tabreport_tcp_aix(TabTableCtx *c) { return net_op(c, net_tcp(E(25), E(15))); }
int tabreport_tcp_sent_aix(TabTableCtx *c) { return net_op(c, net_tcp_sent({16, 18, 20, 22, 21, 23, 24})); }
int tabreport_tcp_rcvd_aix(TabTableCtx *c) { return net_op(c, net_tcp_rcvd(false)); }
int tabreport_tcp_connestab_aix(TabTableCtx *c) { return net_op(c, net_connestab()); }
int tabreport_tcp_connclosed_aix(TabTableCtx *c) { return net_op(c, net_connclosed()); }
// Received is the entry that the received table measures its rest against, and sent adds the two
// entries of the sent table, so the IP tables describe the same packets.
int tabreport_ip_aix(TabTableCtx *c) { return net_op(c, net_ip(E(54), E(68) + E(63))); }
// No floor, and the rest is counted: even a negative rest brings the total back to entry 54, apart
// from rounding.
int tabreport_ip_rcvd_aix(TabTableCtx *c) { return net_op(c, net_ip_rcvd(E(63), E(64), E(67), 54, false, true)); }
int tabreport_ip_sent_aix(TabTableCtx *c) {
    return net_op(c, net_ip_sent("IP Packets Generated", "IP Packets Forwarded", E(68), E(63)));
}
int tabreport_udp_aix(TabTableCtx *c) { return net_op(c, net_udp(E(90), E(98), "Average UDP Statistics")); }

// Tru64 (and every collector the driver does not name): its TCP tables are
// those of AIX.
int tabreport_tcp_tru64(TabTableCtx *c) { return tabreport_tcp_aix(c); }
int tabreport_tcp_sent_tru64(TabTableCtx *c) { return tabreport_tcp_sent_aix(c); }
int tabreport_tcp_rcvd_tru64(TabTableCtx *c) { return tabreport_tcp_rcvd_aix(c); }
int tabreport_tcp_connestab_tru64(TabTableCtx *c) { return tabreport_tcp_connestab_aix(c); }
int tabreport_tcp_connclosed_tru64(TabTableCtx *c) { return tabreport_tcp_connclosed_aix(c); }
int tabreport_tcp_datarate_tru64(TabTableCtx *c) {
    // The sum is divided by 1024 to suit the "Kb/sec" unit: entries of 3072 and 1024 give 4.0.
    const float sent = static_cast<float>((E(17) + E(19)) / 1024.0);
    const float received = static_cast<float>((E(27) + E(34) + E(36) + E(38)) / 1024.0);
    return net_op(c, net_datarate(sent, received, "Kb/sec"));
}
int tabreport_ip_tru64(TabTableCtx *c) { return net_op(c, net_ip(E(46), E(60) + E(55))); }
// Floored and counted: if the three rows exceed entry 46, the rest is 0 and the total shows the
// sum of the rows instead of the entry.
int tabreport_ip_rcvd_tru64(TabTableCtx *c) { return net_op(c, net_ip_rcvd(E(55), E(56), E(59), 46, true, true)); }
int tabreport_ip_sent_tru64(TabTableCtx *c) {
    return net_op(c, net_ip_sent("IP Packets Generated", "IP Packets Forwarded", E(60), E(55)));
}
int tabreport_udp_tru64(TabTableCtx *c) { return net_op(c, net_udp(E(67), E(76))); }

// --- Sections ------------------------------------------------------------------------

int tabreport_network_windows(std::FILE *file) {
    return net_write_section(file, {tabreport_tcp_windows, tabreport_tcp_connections_windows, tabreport_ip_windows,
                                    tabreport_udp_windows});
}

// The two titles have to match those built by net_ip and net_udp. If either is reworded there, the
// empty line before that table disappears without any error.
int tabreport_network_linux(std::FILE *file) {
    return net_write_section(file,
                             {tabreport_tcp_linux, tabreport_tcp_sent_linux, tabreport_tcp_rcvd_linux,
                              tabreport_tcp_connestab_linux, tabreport_tcp_connclosed_linux, tabreport_ip_linux,
                              tabreport_ip_rcvd_linux, tabreport_ip_sent_linux, tabreport_udp_linux},
                             {"Average IP Packets", "Average UDP Packets"});
}

int tabreport_network_solaris(std::FILE *file) {
    return net_write_section(file, {tabreport_tcp_sun, tabreport_tcp_sent_sun, tabreport_tcp_rcvd_sun,
                                    tabreport_tcp_connections_sun, tabreport_tcp_datarate_sun, tabreport_tcp_solaris,
                                    tabreport_ip_sun, tabreport_ip_rcvd_sun, tabreport_ip_sent_sun,
                                    tabreport_ip_solaris, tabreport_udp_sun, tabreport_udp_solaris});
}

int tabreport_network_hpux(std::FILE *file) {
    return net_write_section(file, {tabreport_tcp_hpux, tabreport_udp_hpux, tabreport_ip_hpux});
}

int tabreport_network_aix(std::FILE *file) {
    return net_write_section(file, {tabreport_tcp_aix, tabreport_tcp_sent_aix, tabreport_tcp_rcvd_aix,
                                    tabreport_tcp_connestab_aix, tabreport_tcp_connclosed_aix, tabreport_ip_aix,
                                    tabreport_ip_rcvd_aix, tabreport_ip_sent_aix, tabreport_udp_aix});
}

int tabreport_network_tru64(std::FILE *file) {
    return net_write_section(file, {tabreport_tcp_tru64, tabreport_tcp_sent_tru64, tabreport_tcp_rcvd_tru64,
                                    tabreport_tcp_connestab_tru64, tabreport_tcp_connclosed_tru64,
                                    tabreport_tcp_datarate_tru64, tabreport_ip_tru64, tabreport_ip_rcvd_tru64,
                                    tabreport_ip_sent_tru64, tabreport_udp_tru64});
}

int tabreportNetwork(std::FILE *file) {
    // By ZKD_PAGES_*.
    static int (*const pages[])(std::FILE *) = {tabreport_network_tru64, tabreport_network_solaris,
                                                tabreport_network_hpux,  tabreport_network_aix,
                                                tabreport_network_linux, tabreport_network_windows};
    // A platform that is not found, or one whose page set lies outside the array, gets the Tru64
    // pages. The array is indexed by the ZKD_PAGES_ values, so its order must follow them, and a
    // new set needs its function at the matching place.
    const ZkdPlatform *row = tabreportPlatform();
    const int set = row ? row->pages : ZKD_PAGES_TRU64;
    return pages[set >= 0 && set < static_cast<int>(std::size(pages)) ? set : ZKD_PAGES_TRU64](file);
}

// --- Tables that no section prints ---------------------------------------------

int tabreport_tcp_datarate_linux(TabTableCtx *context) { return context ? 1 : 0; }

int tabreport_tcp_datarate_aix(TabTableCtx *context) {
    return net_op(context, net_datarate(E(17) + E(19), E(27) + E(34) + E(36) + E(38), "Kb/sec"));
}

int tabreport_ip_windows_other(TabTableCtx *context) { return net_op(context, net_hpux_ip("Average IP Statistics")); }

int tabreport_tcp_windows_other(TabTableCtx *context) {
    return net_op(context, net_hpux_tcp("Average TCP Statistics"));
}
