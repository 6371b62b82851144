// The device statistics sections: disks, adapters, interconnects and
// bridges/routers, software servers, channel ports and the most utilised
// devices.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cs_model_input.h"
#include "cs_session.h"
#include "dev_model.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "report_print.h"

using rpt::Out;

namespace {

const CsDisk *devices_disk_of(const CsDeviceRecord *record) {
    // The link is followed only to a real disk. A record with no link, a link to itself or a link
    // to another kind of device stands for itself, so the result is not null but may lack a disk
    // block.
    const auto *disk = static_cast<const CsDeviceRecord *>(record->link);
    return disk && disk != record && disk->device_code == CS_DEV_DISK ? disk : record;
}

const CsDiskBlock *devices_block(const CsDisk *disk) {
    // The device code is checked before the block is asked for, and a null result means the set
    // rules below do not apply to the record.
    return disk->device_code == CS_DEV_DISK ? disk->Disk() : nullptr;
}

void devices_disk_header(FILE *file, std::string &rule, int kind, const CsNode *node, void *viewer) {
    // The count restarts before the title is printed, so lines counted from the title on belong to
    // the new page.
    line_no = 0;
    LibPageTitle(file, "Disk Statistics", 100, viewer);
    Out(file, "\n");
    rule[5] = ' ';
    Out(file, "                                           Avg      Serv    Avg I/O            \n");
    // The first column has two headings over the same figure. A class report shows it as work
    // available, except for a node when LibHaveBaseModel(0) answers 1.
    if (node && kind == 1 && LibHaveBaseModel(0) != 1) {
        Out(file, "                        Work     Thruput  Queue     Time      Size    %%Read    \n");
        Out(file, "  No   Disk Name      Available  I/O/sec  Length    (ms)    (blocks)   I/O     \n");
    } else if (node) {
        Out(file, "                        %%Util    Thruput  Queue     Time     Size     %%Read    \n");
        Out(file, "  No   Disk Name                 I/O/sec  Length    (ms)    (blocks)   I/O     \n");
    } else if (kind == 0) {
        Out(file, "                        %%Util    Thruput  Queue     Time    Size      %%Read    \n");
        Out(file, "  No   Disk Name                 I/O/sec  Length    (ms)   (blocks)    I/O     \n");
    } else {
        Out(file, "                        Work     Thruput  Queue     Time    Size      %%Read    \n");
        Out(file, "  No   Disk Name      Available  I/O/sec  Length    (ms)   (blocks)    I/O     \n");
    }
    Out(file, "%s\n", rule.c_str());
}

void devices_rate_header(FILE *file, std::string &rule, void *viewer) {
    line_no = 0;
    LibPageTitle(file, "DISK STATISTICS", 100, viewer);
    Out(file, "\n");
    rule[5] = ' ';
    Out(file, "                         True     Fault   \n");
    Out(file, "                       I/O Rate  I/O Rate \n");
    Out(file, "  No   Disk Name        (/sec)    (/sec)  \n");
    Out(file, "%s\n", rule.c_str());
}

// Sets the members of the typed disk sets apart while the first table is
// printed, and puts them back however the section ends.
class MemberMarks {
  public:
    explicit MemberMarks(CsDisk *disks) {
        for (CsDisk *d = disks; d; d = d->Next()) {
            const CsDiskBlock *block = devices_block(d);
            // Members of an untyped set stay unmarked, so they keep their rows in the table even
            // when members are hidden.
            if (!block || block->diskset_type == 0) continue;
            for (CsDeviceRecord *cell = CsDiskMembers(d); cell; cell = cell->Next()) {
                auto *member = static_cast<CsDisk *>(cell->link);
                if (!member || member->device_code != CS_DEV_DISK || !member->Disk()) continue;
                member->Disk()->io.member_mark = -1;
                // The marked disks are remembered so that the destructor resets those and no
                // others. A disk found in two sets is listed twice, and setting its mark to 0 a
                // second time changes nothing.
                marked_.push_back(member);
            }
        }
    }
    ~MemberMarks() {
        // This also runs on the early return when the reader stops at a page break. Otherwise the
        // marks would stay on the shared disks and hide them from a later report.
        for (CsDisk *d : marked_) d->Disk()->io.member_mark = 0;
    }
    // A copy would clear the marks when it went away, while the original still relied on them.
    MemberMarks(const MemberMarks &) = delete;
    MemberMarks &operator=(const MemberMarks &) = delete;

  private:
    // These are borrowed pointers: the disks belong to the list and must outlive this object.
    std::vector<CsDisk *> marked_;
};

}  // namespace

// Prints the statistics table and, for data kind 1, a second table of true and page fault I/O
// rates. The second table is printed for the whole list or for a VMS node. An answer of 0 means
// the reader stopped at a page break.
int CsPrintDiskStats(FILE *file, CsScenarioList *list, CsNode *node, int data_kind, void *viewer) {
    // 0 hides the members of typed disk sets and 1 hides the sets themselves. Any other value
    // shows both.
    int member_setting = 0;
    LibGetResource("Main", "ReportDiskMember", &member_setting);
    const int rows = rpt::RowsPerPage(9, 50);
    const bool vms_detail = node && rpt::IsVms(node);
    CsDeviceRecord *records = node ? node->disks : list->disks;
    const int count = node ? LibCount(node->disks) : LibCount(list->disks);
    int logical = 0;
    for (CsDeviceRecord *r = records; r; r = r->Next()) {
        const CsDiskBlock *block = devices_block(devices_disk_of(r));
        // Members carry a negative size, so a set counts once here and its members do not. This
        // count divides the overall utilization and queue length, and idle disks that print no row
        // are part of it.
        if (block && block->diskset_size >= 0) ++logical;
    }
    // Each disk's service time finds its list-level disk among every list's
    // disks: in an index while the section prints, when the list is one of
    // those lists (nothing here adds or deletes a disk), so the lookups give
    // what walking the chains gives.
    std::optional<CsDiskIndexScope> disk_index;
    for (const CsScenarioList *l = global_list; l; l = l->Next())
        if (l == list) {
            disk_index.emplace();
            break;
        }
    std::string rule = rpt::Rule(HOR_LINE, {0, 5, 21, 31, 40, 49, 58, 68, 78}, 79);
    // Utilization and queue length are summed as they are. Service time, transfer size and read
    // ratio are summed with the disk's throughput as weight, so busy disks count for more.
    double su = 0, sq = 0, st = 0, ss = 0, sx = 0, sr = 0;
    std::string figures;
    {
        // The marks last for this block only. They are gone before the rate table, which
        // recognises members in another way.
        MemberMarks marks(list->disks);
        devices_disk_header(file, rule, data_kind, node, viewer);
        int printed = 0, position = 0;
        for (CsDeviceRecord *r = records; r && position < count; r = r->Next(), ++position) {
            if (line_no > rows) {
                Out(file, "%s\n", rule.c_str());
                if (!rpt::More()) return 0;
                devices_disk_header(file, rule, data_kind, node, viewer);
            }
            const CsDisk *disk = devices_disk_of(r);
            const CsDiskBlock *block = devices_block(disk);
            // Rounding to the two printed decimals comes before the test for idle disks, so no row
            // shows 0.00 as its reason for being there. For a VMS node 0.004 becomes 0 and is left
            // out, while 0.006 becomes 0.01 and stays.
            const double u = std::floor(r->stats[0] * 100.0 + 0.5) / 100.0;
            const double t = r->stats[2];
            // A negative queue length is raised to 0 in the list-wide table, while a node's figure
            // is shown as stored.
            const double q = node ? r->stats[1] : std::max(0.0, r->stats[1]);
            // A VMS node's disks are judged by utilization, all other rows by throughput. Rows
            // left out here add nothing to the sums.
            if (vms_detail ? u <= 0 : t <= 0) continue;
            if (block && member_setting == 0 && block->io.member_mark == -1) continue;
            if (block && member_setting == 1 && block->diskset_type != 0) continue;
            const double s = CsGetDiskServ(r, list->disks);
            const double x = CsGetXferSize(r, list);
            const double ratio = CsGetReadRatio(r);
            // " %3d  %-15s " of the number and name, then "%7.2f%%  %7.2f  %7.2f
            // %7.2f  %8.2f  %8.2f  \n" of the figures, no format read.
            figures.assign(1, ' ');
            // Rows are numbered as they are printed, so skipped disks leave no gaps and the number
            // is not the device's own.
            rpt::AppendInt(figures, 3, ++printed);
            figures += "  ";
            rpt::AppendLeft(figures, rpt::Cut(r->name, 16), 15);
            figures += ' ';
            rpt::Put(file, figures);
            figures.clear();
            rpt::AppendFixed(figures, 7, 2, u);
            figures += "%  ";
            for (const double value : {t, q, s}) {
                rpt::AppendFixed(figures, 7, 2, value);
                figures += "  ";
            }
            for (const double value : {x, ratio * 100.0}) {
                rpt::AppendFixed(figures, 8, 2, value);
                figures += "  ";
            }
            figures += '\n';
            rpt::Put(file, figures);
            ++line_no;
            su += u;
            sq += q;
            st += t;
            // With disks at 10 I/O per second and 5 ms, and 30 per second and 9 ms, the weighted
            // sum is 50 + 270 = 320. Divided by the throughput of 40 this gives an overall service
            // time of 8 ms.
            ss += s * t;
            sx += x * t;
            sr += ratio * t;
        }
    }
    // With two logical disks, one at 40% and one idle, the overall utilization is 20%. The tests
    // keep a list without logical disks, or without any throughput, from dividing by zero.
    const double overall_u = logical >= 1 ? su / logical : 0.0, overall_q = logical >= 1 ? sq / logical : 0.0;
    const double overall_s = st > 0 ? ss / st : 0.0, overall_x = st > 0 ? sx / st : 0.0,
                 overall_r = st > 0 ? sr / st : 0.0;
    if (line_no > rows) {
        if (!rpt::More()) return 0;
        Out(file, "%s\n", rule.c_str());
        devices_disk_header(file, rule, data_kind, node, viewer);
    }
    Out(file, "%s\n    O v e r a l l     ", rule.c_str());
    Out(file, "%7.2f%%  %7.2f  %7.2f  %7.2f  %8.2f  %8.2f  \n", overall_u, st, overall_q, overall_s, overall_x,
        overall_r * 100.0);
    Out(file, "\n");
    // The model reports pass kind 0 and end here. So does the class report of a node that is not
    // VMS.
    if (data_kind == 0 || (node && !vms_detail)) return 1;

    if (!rpt::More()) return 0;
    std::string rate_rule = rpt::Rule(HOR_LINE, {0, 5, 21, 31, 41}, 42);
    devices_rate_header(file, rate_rule, viewer);
    double transactions = 0, elapsed = 0;
    if (node) {
        transactions = node->total_class ? node->total_class->w.transactions : 0.0;
        elapsed = node->elapsed_time;
    } else {
        for (const CsNode *n = list->nodes; n; n = n->Next())
            if (n->total_class) transactions += n->total_class->w.transactions;
        elapsed = clu_ave_elapse;
    }
    double true_sum = 0, fault_sum = 0;
    int printed = 0, position = 0;
    for (CsDeviceRecord *r = records; r && position < count; r = r->Next(), ++position) {
        if (line_no > rows) {
            Out(file, "%s\n", rate_rule.c_str());
            if (!rpt::More()) return 0;
            devices_rate_header(file, rate_rule, viewer);
        }
        const CsIoBlock *io = r->Io();
        const CsDiskBlock *block = devices_block(devices_disk_of(r));
        // A disk without an I/O block or without visits prints no row and adds nothing to the
        // totals.
        if (!io || io->io_visits <= 0) continue;
        // Members are told by their size of -1 here, because the marks of the first table have
        // been cleared.
        if (block && member_setting == 0 && block->diskset_size == -1) continue;
        if (block && member_setting == 1 && block->diskset_type != 0) continue;
        // Visits are per transaction, so multiplying by transactions and dividing by elapsed time
        // gives a rate. With 2 visits, 500 transactions and an elapsed time of 100000 the rate is
        // 0.01, printed as 10.000 per second after the factor 1000. An elapsed time of 0 gives a
        // rate of 0.
        const double true_rate = elapsed > 0 ? io->io_visits * transactions / elapsed : 0.0;
        const double fault_rate = elapsed > 0 ? io->pf_visits * transactions / elapsed : 0.0;
        Out(file, " %3d  %-15s ", ++printed, rpt::Cut(r->name, 16).c_str());
        Out(file, "%8.3f  %8.3f  \n", true_rate * 1000.0, fault_rate * 1000.0);
        ++line_no;
        true_sum += true_rate;
        fault_sum += fault_rate;
    }
    Out(file, "%s\n     T o t a l        ", rate_rule.c_str());
    Out(file, "%8.3f  %8.3f  \n", true_sum * 1000.0, fault_sum * 1000.0);
    // The heading blanks this position to part the number column from the name. The bottom rule
    // closes the table, so the gap is filled again.
    rate_rule[5] = '-';
    Out(file, "%s\n", rate_rule.c_str());
    return 1;
}

namespace {

const char *devices_net_title(int code) {
    // Code 1 is interconnects and 3 is bridges and routers. Any other code is treated as adapters,
    // here and in the choice of the device chain.
    return code == 1 ? "Interconnect Statistics" : code == 3 ? "Bridge/router Statistics" : "Adapter Statistics";
}

void devices_net_header(FILE *file, std::string &rule, int code, void *viewer) {
    line_no = 0;
    LibPageTitle(file, devices_net_title(code), 100, viewer);
    Out(file, "\n");
    rule[5] = ' ';
    Out(file, "                                             Avg      Queue    \n");
    if (code == 1)
        Out(file, "                        %%Util    Thrput    Length   \n");
    else
        Out(file, "                                   %%Util     Thrput    Length   \n");
    if (code == 1)
        Out(file, "  No  Interconnect               pkt/sec   (pkts)   \n");
    else if (code == 3)
        Out(file, "  No  Bridge/router     Type                 pkt/sec   (pkts)   \n");
    else
        Out(file, "  No  Adapter           Type                 pkt/sec   (pkts)   \n");
    Out(file, "%s\n", rule.c_str());
}

}  // namespace

int CsPrintNetStats(FILE *file, CsScenarioList *list, int code, void *viewer) {
    // Interconnects have no type column, so their rule has one break fewer and is 12 characters
    // shorter.
    std::string rule = code == 1 ? rpt::Rule(HOR_LINE, {0, 5, 21, 31, 41, 51}, 52)
                                 : rpt::Rule(HOR_LINE, {0, 5, 21, 33, 43, 53, 63}, 64);
    devices_net_header(file, rule, code, viewer);
    CsDeviceRecord *first = code == 1 ? list->nets : code == 3 ? list->brouters : list->adapters;
    for (CsDeviceRecord *r = first; r; r = r->Next()) {
        if (line_no > 50) {
            Out(file, "%s\n", rule.c_str());
            if (!rpt::More()) return 0;
            devices_net_header(file, rule, code, viewer);
        }
        Out(file, " %3d  %-15s ", r->number, r->name ? r->name : "");
        if (code == 1) {
            Out(file, " %7.2f   %7.2f   %7.2f  \n", r->stats[0], r->stats[2], r->stats[1]);
        } else {
            char type[128] = {};
            if (code == 4) {
                const auto *net = static_cast<const CsDeviceRecord *>(r->attach);
                // The adapter decoder also takes the type of the interconnect behind it. An
                // adapter attached to nothing, or to something else, passes 0.
                const int net_type = net && net->device_code == CS_DEV_NET && net->Net() ? net->Net()->net_type : 0;
                LibDecodeAdapterType(r->Adapter() ? r->Adapter()->adapter_type : -1, net_type, type);
            } else {
                LibDecodeBrouter(r->Brouter() ? r->Brouter()->brouter_model : -1, type);
            }
            const std::string text = rpt::Cut(type, code == 4 ? 11 : 10);
            // A device of unknown type shows its measured throughput, but the word unknown in
            // place of utilization and queue length.
            if (text == "UNKNOWN")
                Out(file, " unknown     unknown   %7.2f   unknown  \n", r->stats[2]);
            else
                Out(file, "%-11s  %7.2f   %7.2f   %7.2f  \n", text.c_str(), r->stats[0], r->stats[2], r->stats[1]);
        }
        ++line_no;
    }
    Out(file, "\n");
    return 1;
}

namespace {

void devices_server_header(FILE *file, std::string &rule, void *viewer) {
    line_no = 0;
    LibPageTitle(file, "Software Server Statistics", 100, viewer);
    Out(file, "\n");
    rule[5] = rule[23] = rule[28] = ' ';
    Out(file, "                                                    Avg       Serv     Resp   \n");
    Out(file, "       Software                    Util    Thrupt   Queue     Time     Time   \n");
    Out(file, "  No   Server Name      Type Pop.   (%%)    /sec     Length    (sec)    (sec)  \n");
    Out(file, "%s\n", rule.c_str());
}

}  // namespace

int CsPrintServerStats(FILE *file, CsScenarioList *list, void *viewer) {
    // Without software servers the section leaves no heading, and the answer 1 counts as printed.
    if (nsservers < 1) return 1;
    const int rows = rpt::RowsPerPage(9, 50);
    std::string rule = rpt::Rule(HOR_LINE, {0, 5, 23, 28, 33, 41, 50, 59, 68, 77}, 78);
    devices_server_header(file, rule, viewer);
    int i = 1;
    // Both the chain and the count bound the table, and the printed number is the position in the
    // chain.
    for (CsDeviceRecord *r = list->sservers; r && i <= nsservers; r = r->Next(), ++i) {
        if (line_no > rows) {
            Out(file, "%s\n", rule.c_str());
            if (!rpt::More()) return 0;
            devices_server_header(file, rule, viewer);
        }
        const CsCallBlock *call = r->Call();
        const int type = call ? call->sserver_type : 0;
        char type_text[64] = {};
        LibDecodeServerType(type, type_text);
        // A server's attached record is read as its class, whose multiprogramming level fills the
        // population column. It is rounded up, so 2.1 shows as 3, and a server without a class
        // shows 0.
        const auto *cls = static_cast<const CsClass *>(r->attach);
        const double mpl = cls ? cls->w.mpl : 0.0;
        Out(file, " %3d  %-17s %-4s %3d  ", i, rpt::Cut(r->name, 17).c_str(), rpt::Cut(type_text, 4).c_str(),
            static_cast<int>(std::ceil(mpl)));
        // A response time below the service time is shown as the service
        // time; the model keeps its own figure.
        const double service = call ? call->service_time : 0.0;
        // With a service time of 40 and a response time of 35 the row shows 0.040 in both columns,
        // after the division by 1000.
        const double response = std::max(r->stats[3], service);
        // Utilization is shown for types 2 and 3, with Sat. in its place from 100 on. Other types
        // show n/a, and the remaining columns are the same in each case.
        if (type == 2 || type == 3) {
            if (r->stats[0] >= 100)
                Out(file, "  Sat.  %7.3f  %7.1f  %7.3f  %7.3f  \n", r->stats[2], r->stats[1], service / 1000.0,
                    response / 1000.0);
            else
                Out(file, "%5.1f%%  %7.3f  %7.1f  %7.3f  %7.3f  \n", r->stats[0], r->stats[2], r->stats[1],
                    service / 1000.0, response / 1000.0);
        } else {
            Out(file, "  n/a   %7.3f  %7.1f  %7.3f  %7.3f  \n", r->stats[2], r->stats[1], service / 1000.0,
                response / 1000.0);
        }
        ++line_no;
    }
    Out(file, "\n");
    return 1;
}

namespace {

void devices_chan_header(FILE *file, const std::string &rule, void *viewer) {
    LibPageTitle(file, "TOTAL CHANNEL UTILIZATION (%)", 100, viewer);
    Out(file, "\n");
    Out(file, "  Server Name      Type      Channel   Channel  \n");
    Out(file, "                                        Util %%  \n%s\n", rule.c_str());
    line_no += 4;
}

// A terminal page ends at the limit taken from the window height. The 50 lines apply in either
// case, so a tall window does not lengthen the page.
bool devices_page_full(int limit) { return (TERMINAL && line_no > limit) || line_no > 50; }

}  // namespace

int CsPrintChanUtil(FILE *file, CsNode *node, void *viewer) {
    const std::string rule = rpt::Rule(HOR_LINE, {0, 17, 27, 37, 47}, 48);
    const int limit = UiGetHeight() - 5;
    line_no = 0;
    // Nodes with these two system codes have no channel section. The answer is 1 so that this does
    // not read as a stop.
    if (node && (node->os_type == 2 || node->os_type == 3)) return 1;
    // The heading waits for the first channel with any use, so servers that are all idle leave no
    // empty table.
    bool headed = false;
    int seen = 0;
    // The servers come from the shared map, not from the node, so a node report lists the same
    // channels as the summary.
    for (CsServer *s = mapserver; s && seen < max_clu_server; s = s->Next(), ++seen) {
        const CsServerBlock *block = s->Server();
        if (!block) continue;
        int ports = 1;
        const int entry = dec_hsc_info && no_dec_hsc > 0
                              ? LibFindAdapterInDatabase(block->server_model, dec_hsc_info, 1,
                                                         static_cast<int>(no_dec_hsc), 0)
                              : 0;
        // The model table gives the channel count, and the loop below runs up to and including
        // ports. An entry with 5 channels gives ports 6 and checks channels 0 to 6. A model that
        // is not found keeps 1 and checks channels 0 and 1.
        if (entry > 0) ports = dec_hsc_info[entry].channels + 1;
        // The clamp keeps the index into the utilization array between 0 and 9 whatever the model
        // table says.
        ports = std::clamp(ports, 1, 9);
        for (int c = 0; c <= ports; ++c) {
            if (devices_page_full(limit)) {
                Out(file, "%s\n\n\n", rule.c_str());
                if (!rpt::More()) return 0;
                devices_chan_header(file, rule, viewer);
            }
            if (block->channel_util[c] <= 0) continue;
            if (!headed) devices_chan_header(file, rule, viewer);
            headed = true;
            ++line_no;
            Out(file, "  %-15s  %-8s   %6d    %6.2f  \n", rpt::Cut(s->name, 15).c_str(), block->server_model, c,
                block->channel_util[c] * 100.0);
        }
    }
    // The pause belongs to a printed table, and a section that showed nothing asks nothing.
    if (headed) {
        Out(file, "\n");
        if (!rpt::More()) return 0;
    }
    return 1;
}

namespace {

int devices_threshold(const char *key, int fallback) {
    // The fallback goes in as the starting value, so it remains in force when the setting supplies
    // none.
    int value = fallback;
    LibGetResource("Model", key, &value);
    return value;
}

void devices_top_header(FILE *file, const std::string &rule, void *viewer) {
    LibPageTitle(file, "Top Utilizations (%)", 100, viewer);
    Out(file, "\n\n");
    Out(file, "Name                 Type                        %%Util   Threshold    Device Class");
    Out(file, "\n%s\n", rule.c_str());
    line_no += 3;
}

// Highest utilisation first, by the exchange scheme the report has always
// used (so equal values keep its order), for the first `places` places: a
// pass settles its own place and moves nothing before it, so those places
// hold what the whole sort puts there.
template <typename Record, typename Util>
void devices_sort(std::vector<Record *> &items, Util util, std::size_t places) {
    const std::size_t m = items.size();
    for (std::size_t j = 0; j + 1 < m && j < places; ++j)
        for (std::size_t k = j + 1; k < m; ++k)
            if (util(items[j]) < util(items[k])) std::swap(items[j], items[k]);
}

template <typename Record>
std::vector<Record *> devices_collect(Record *first, int limit) {
    std::vector<Record *> items;
    // The records are gathered as pointers, so sorting them leaves the chains of the list in their
    // own order. A limit of 0 gives an empty vector and no rows.
    for (Record *r = first; r && static_cast<int>(items.size()) < limit; r = r->Next()) items.push_back(r);
    return items;
}

}  // namespace

// Shows up to four nodes, disks, adapters, interconnects and servers, the busiest first, each
// beside the threshold set for its kind. The threshold is printed for comparison and does not
// select rows. The answer is 1 in each case, even when the reader stops early.
int CsPrintTopUtilDevice(FILE *file, void *viewer, CsScenarioList *list) {
    if (nhosts < 1) {
        LibMessage("NO_DATA");
        return 1;
    }
    std::vector<CsNode *> nodes = devices_collect(list->nodes, nhosts);
    std::vector<CsDeviceRecord *> disks = devices_collect(list->disks, max_clu_drives);
    std::vector<CsDeviceRecord *> adapters = devices_collect(list->adapters, max_clu_adapter);
    std::vector<CsDeviceRecord *> nets = devices_collect(list->nets, max_clu_net);
    std::vector<CsDeviceRecord *> servers = devices_collect(list->servers, max_clu_server);
    // Each kind shows its four busiest.
    constexpr std::size_t top = 4;
    devices_sort(nodes, [](const CsNode *n) { return n->cpu_util; }, top);
    const auto device_util = [](const CsDeviceRecord *d) { return d->stats[0]; };
    devices_sort(disks, device_util, top);
    devices_sort(adapters, device_util, top);
    devices_sort(nets, device_util, top);
    devices_sort(servers, device_util, top);

    const std::string rule = rpt::Rule(std::string(78, '-').c_str(), {19, 20, 46, 47, 48, 54, 55, 56, 69}, 78);
    const int limit = UiGetHeight() - 5;
    devices_top_header(file, rule, viewer);
    auto row = [&](const char *name, const std::string &type, double util, int threshold, const char *word) {
        // The page is checked before the row is printed. A false answer means the reader declined
        // to go on, and the caller then leaves the whole section, not just the current kind of
        // device.
        if (devices_page_full(limit)) {
            Out(file, "%s\n\n\n", rule.c_str());
            if (!rpt::More()) return false;
            devices_top_header(file, rule, viewer);
        }
        ++line_no;
        Out(file, "%-20s %-25s  %6.2f    %6.2f      %-10s\n", rpt::Cut(name, 20).c_str(), type.c_str(), util,
            static_cast<double>(threshold), word);
        return true;
    };
    // Each threshold is read once before its rows. The CPU default is 95, while the four device
    // kinds start from 80.
    const int cpu_threshold = devices_threshold("CpuThreshold", 95);
    for (std::size_t i = 0; i < nodes.size() && i < top; ++i) {
        const CsNode *n = nodes[i];
        if (n->cpu_util <= 0) {
            ++line_no;
            continue;
        }
        // A PC group has no CPU model to name, so its type is a fixed text, as in the
        // configuration section.
        const std::string type = n->os_type == 6 ? "PcGroup" : rpt::CpuName(n);
        if (!row(n->name ? n->name : "", type, n->cpu_util, cpu_threshold, "CPU")) return 1;
    }
    const int disk_threshold = devices_threshold("DiskThreshold", 80);
    for (std::size_t i = 0; i < disks.size() && i < top; ++i) {
        // These records come from the list's own chain, so the block is read directly without
        // following a link. A record that has none passes -1 as its type.
        const CsDiskBlock *block = devices_block(disks[i]);
        if (!row(disks[i]->name ? disks[i]->name : "", rpt::DiskTypeName(block ? block->disk_type : -1),
                 disks[i]->stats[0], disk_threshold, "Disk"))
            return 1;
    }
    const int adapter_threshold = devices_threshold("AdapterThreshold", 80);
    for (std::size_t i = 0; i < adapters.size() && i < top; ++i) {
        const CsDeviceRecord *a = adapters[i];
        const auto *net = static_cast<const CsDeviceRecord *>(a->attach);
        // As in the adapter statistics, the interconnect type is read only after the attached
        // record proves to be an interconnect with a block.
        const int net_type = net && net->device_code == CS_DEV_NET && net->Net() ? net->Net()->net_type : 0;
        char type[128] = {};
        LibDecodeAdapterType(a->Adapter() ? a->Adapter()->adapter_type : -1, net_type, type);
        if (!row(a->name ? a->name : "", type, a->stats[0], adapter_threshold, "Adapter")) return 1;
    }
    const int bus_threshold = devices_threshold("BusThreshold", 80);
    for (std::size_t i = 0; i < nets.size() && i < top; ++i) {
        char type[128] = {};
        LibDecodeNetTypeCode(nets[i]->Net() ? nets[i]->Net()->net_type : 0, type);
        if (!row(nets[i]->name ? nets[i]->name : "", type, nets[i]->stats[0], bus_threshold, "Interconnect")) return 1;
    }
    const int hsc_threshold = devices_threshold("HscThreshold", 80);
    for (std::size_t i = 0; i < servers.size() && i < top; ++i) {
        const CsDeviceRecord *s = servers[i];
        // Servers without utilization are left out, unlike disks, adapters and interconnects,
        // which are shown even at 0.
        if (s->stats[0] <= 0) continue;
        if (!row(s->name ? s->name : "", s->Server() ? s->Server()->server_model : "", s->stats[0], hsc_threshold,
                 "Controller"))
            return 1;
    }
    // The closing pause lets the reader see the table before the next section. Its answer is not
    // used, since nothing of this section is left to skip.
    rpt::More();
    return 1;
}
