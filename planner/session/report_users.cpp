// The user profile report: every measured user of each class of the node
// whose per-user records are loaded, with its per-transaction averages
// (table 1) and its faults and identity, or group and command (table 2).
// OpenVMS nodes and the others have a layout each.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "report_print.h"
#include "session_parts.h"

using rpt::Out;

namespace {

constexpr int users_rows = 50;           // rows a page holds outside terminal mode
constexpr std::size_t users_name_room = 11;

// The highest user number whose record and texts exist: the node's process
// count, bounded by the tables the reader filled.
int users_last(const CsNode *node) {
    const std::size_t rows = std::min(cdm_procs.size(), username.size());
    if (!node || rows < 2) return 0;
    return std::clamp(node->process_count, 0, static_cast<int>(rows - 1));
}

const std::string &users_text(const std::vector<std::string> &texts, int k) {
    static const std::string none;
    return k >= 0 && static_cast<std::size_t>(k) < texts.size() ? texts[static_cast<std::size_t>(k)] : none;
}

// The name of the user's (first) image, "" without one.
const std::string &users_image(const CdmProc &p) {
    return users_text(image_list, p.images.size() > 1 ? p.images[1].image : -1);
}

// Transactions as a divisor: a user without transactions counts once.
double users_divisor(const CdmProc &p) { return p.transactions != 0.0 ? p.transactions : 1.0; }

// Table 1 lists the users with transactions, and those without any that
// show no activity at all (all zeros); table 2 only the former.
bool users_in_table1(const CdmProc &p) {
    return p.transactions != 0.0 || (p.response_time == 0.0 && p.think_time == 0.0 && p.cpu_time == 0.0 &&
                                     p.page_faults == 0.0 && p.total_io == 0.0 && p.total_pf_io == 0.0);
}

bool users_in_table2(const CdmProc &p) { return p.transactions > 0.0; }

std::string users_rule(bool table2, bool vms) {
    if (!table2) {
        if (vms) return rpt::Rule(HOR_LINE, {0, 18, 22, 31, 40, 51, 60, 69, 77}, 78);
        return rpt::Rule(HOR_LINE, {0, 18, 22, 31, 40, 49, 58, 67, 76}, 77);
    }
    if (vms) return rpt::Rule(HOR_LINE, {0, 18, 22, 31, 40, 53, 63, 75}, 76);
    return rpt::Rule(HOR_LINE, {0, 18, 22, 33, 44}, 45);
}

std::string users_title(const char *format, const CsClass *cls) {
    const char *name = rpt::ClassName(cls);
    std::vector<char> title(std::char_traits<char>::length(format) + std::char_traits<char>::length(name) + 1);
    std::snprintf(title.data(), title.size(), format, name);
    return title.data();
}

// One table over every class of the node that has users: a page for each
// class, a new one (rule, heading) once a page holds more than R - 10 rows,
// and the rule after the class's last row. `print_row` writes the row of
// user k. 0 when the terminal question ended the report, else 1.
template <typename Select, typename Header, typename Row>
int users_table(FILE *file, CsNode *node, const std::string &rule, int rows_per_page, bool table2, Select selected,
                Header print_header, Row print_row) {
    const int last = users_last(node);
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        if (cls->w.user_count <= 0.0) continue;
        bool heading_due = true;
        int rows = 0;
        for (int k = 1; k <= last; ++k) {
            const CdmProc &p = cdm_procs[static_cast<std::size_t>(k)];
            if (p.class_number != cls->number || !selected(p)) continue;
            if (!heading_due && rows > rows_per_page - 10) {
                Out(file, "%s\n", rule.c_str());
                if (!rpt::More()) return 0;
                heading_due = true;
            }
            if (heading_due) {
                print_header(cls);
                heading_due = false;
                rows = 0;
            }
            Out(file, " %4d  %-11s ", k, rpt::Cut(users_text(username, k).c_str(), users_name_room).c_str());
            print_row(k, p);
            ++rows;
        }
        if (heading_due) continue;   // no row for this class
        Out(file, "%s\n", rule.c_str());
        if ((!table2 || cls->number < nclass) && !rpt::More()) return 0;
    }
    return 1;
}

}  // namespace

int CsPrintUsrTable1Header(FILE *file, const std::string &rule, CsClass *cls, void *viewer) {
    LibPageTitle(file, users_title("USER PROFILE TABLE 1:  %s", cls).c_str(), 100, viewer);
    Out(file, "\n");
    if (rpt::IsVms(node_ptr)) {
        Out(file, "                   Usr  Total    Average   Average   Average  Average Average \n");
        Out(file, "                   Cls  No of   Response  CPU/trans   # I/O    Think  Working \n");
        Out(file, "  No   User  Name   No  Trans    (sec)      (msec)   /trans    (sec)    SET   \n");
    } else {
        Out(file, "                   Usr  Total   Elapsed   System   User     Average  Start   \n");
        Out(file, "                   Cls  No of    Time      Time    Time     # I/O    Time    \n");
        Out(file, "  No   User  Name   No  Trans    (sec)    (msec)   (msec)    (sec)   sec     \n");
    }
    Out(file, "%s\n", rule.c_str());
    return 1;
}

int CsPrintUsrTable2Header(FILE *file, const std::string &rule, CsClass *cls, void *viewer) {
    LibPageTitle(file, users_title("User Profile Table 2:  %s", cls).c_str(), 100, viewer);
    Out(file, "\n");
    if (rpt::IsVms(node_ptr)) {
        Out(file, "                   Usr Average  Average    Process     Process    Process   \n");
        Out(file, "  No   User Name   Cls Hard Flt Soft Flt    Type       Account     UIC      \n");
    } else {
        Out(file, "                   Usr  Group\n");
        Out(file, "  No   User Name   Cls  Name       Command\n");
    }
    Out(file, "%s\n", rule.c_str());
    return 1;
}

int CsPrintUsrStats(FILE *file, void *viewer, int mask) {
    CsNode *node = node_ptr;
    if (!node || !node->classes) return 0;
    const bool vms = rpt::IsVms(node);
    const std::string rule = users_rule(false, vms);
    if (!rpt::Masked(mask, 0)) {
        const CsCpuNode cpu{node->os_type, node->cpu_model};
        auto row = [&](int, const CdmProc &p) {
            const double n = users_divisor(p);
            if (vms)
                Out(file, "%3d %8.0f %8.2f %10.2f %8.2f %8.2f %7.0f \n", p.class_number, p.transactions,
                    p.response_time / 1000.0 / n, LibUnnormalizeCpu(&cpu, nullptr, p.cpu_time) / n, p.total_io / n,
                    p.think_time / 1000.0 / n, p.private_pages + p.global_pages);
            else
                Out(file, "%3d %8.0f %8.2f %8.2f %8.2f %8.2f %8d \n", p.class_number, p.transactions,
                    p.response_time / 1000.0 / n, p.system_time, p.user_time, p.total_io / n, p.start_time);
        };
        auto header = [&](CsClass *cls) { CsPrintUsrTable1Header(file, rule, cls, viewer); };
        if (!users_table(file, node, rule, rpt::RowsPerPage(1, users_rows), false, users_in_table1, header, row))
            return 0;
    }
    if (rpt::Masked(mask, 1)) return 1;
    return CsPrintUsrTable2(file, viewer);
}

int CsPrintUsrTable2(FILE *file, void *viewer) {
    CsNode *node = node_ptr;
    if (!node || !node->classes) return 0;
    const bool vms = rpt::IsVms(node);
    const std::string rule = users_rule(true, vms);
    auto row = [&](int k, const CdmProc &p) {
        const double n = p.transactions;
        if (vms) {
            char type[64] = {};
            LibDecodeType(p.process_type, type);
            Out(file, "%3d %8.2f %8.2f  %11s  %8s %11s \n", p.class_number, p.total_pf_io / n,
                (p.page_faults - p.total_pf_io) / n, rpt::Cut(type, 12).c_str(), users_text(account, k).c_str(),
                users_text(uic, k).c_str());
        } else {
            Out(file, "%3d  %-10s %-12s \n", p.class_number, p.gid.c_str(), users_image(p).c_str());
        }
    };
    auto header = [&](CsClass *cls) { CsPrintUsrTable2Header(file, rule, cls, viewer); };
    users_table(file, node, rule, rpt::RowsPerPage(2, users_rows), true, users_in_table2, header, row);
    return 1;
}

int CsWriteUsr(const char *path, void *viewer, int mask) {
    page_no = 0;
    line_no = 1;
    if (nhosts < 1) {
        LibMessage("NO_DATA");
        return 0;
    }
    if (cur_node < 0 || cur_node > nhosts) {
        LibMessage("NODE_NOT_FOUND", std::to_string(cur_node).c_str());
        return 0;
    }
    rpt::ReportFile out;
    if (!out.Open(path)) return 0;
    pr_report_name = std::string(node_ptr && node_ptr->name ? node_ptr->name : "") + " USER PROFILE";
    CsPrintUsrStats(out.file(), viewer, mask);
    const bool written = out.Close("USR_WRITTEN");
    TERMINAL = 0;
    return written ? 1 : 0;
}
