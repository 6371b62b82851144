// The ASCII process report: a paged plain-text file with the node and
// period overview, per-processor figures, the configuration tables and the
// process and disk tables.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "di_driver.h"
#include "di_model.h"
#include "di_refdb.h"
#include "di_reports.h"
#include "lib_codes.h"
#include "lib_dates.h"
#include "lib_fixed.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_wholefile.h"

namespace {

// Builds the paged plain-text process report from the merged model records. buildProcReport
// chooses the name, opens the file and runs the Unix or the Windows variant; both end in
// proc_tables, which prints the configuration, three process tables and a disk table. Those four
// go through proc_table, whose visitor asks proc_row_break whether the page is full and then
// writes one row through ProcRow. Page number, line count, page length and form-feed flag are
// shared by these functions, so proc_reset has to run first and two reports cannot be built at the
// same time.
int page_no = 0;
int line_no = 0;
// The highest line count at which a row still goes on the page. A table page starts at 10 (title
// 3, heading 7), so rows are written at counts 10 to 63, which makes 54 rows a page.
int MAX_LINE = 63;
// When nonzero, LibPageTitle writes a form feed before the title. It is 0 for the opening page, so
// the file does not begin with an empty sheet.
int NEW_PAGE = 0;

// ctime ends its text with a newline, which would split the title and label lines, so it is
// dropped. For a time ctime cannot convert it gives null, and a fixed text of the same 24
// characters is used.
std::string proc_ctime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    const char *text = std::ctime(&t);
    std::string s = text ? text : "Sun Jan  0 00:00:00 0000";
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Gives a view into the caller's text, not a copy, so that text has to outlive the result. Null
// reads as empty text.
std::string_view proc_cut(const char *text, std::size_t n) { return std::string_view(text ? text : "").substr(0, n); }

// One table row, put together as the printf conversion named at each piece
// writes it (the C locale), and written in one piece: the process tables
// have three rows a process. Rows are made in one buffer, line after line.
class ProcRow {
  public:
    // Each row borrows the thread's one buffer and empties it. A second ProcRow made before the
    // first is written would wipe the first, so a row is built and written in one expression.
    ProcRow() : line_(proc_row_buffer()) { line_.clear(); }

    // "%c"
    ProcRow &Char(char c) {
        line_ += c;
        return *this;
    }
    // "%<width>d"
    ProcRow &Int(long long value, int width) {
        // The longest long long has 19 digits and a sign, so 24 characters are enough. to_chars
        // writes no terminator; the returned end pointer bounds the view.
        char digits[24];
        return Right(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr), width);
    }
    // "%<width>.<precision>f"
    ProcRow &Fixed(double value, int width, int precision) {
        char digits[400];   // the widest double at up to 9 decimals
        // The largest double has 309 digits before the point; with sign, point and 9 decimals that
        // makes 320 characters.
        const auto made = LibToCharsFixed(digits, digits + sizeof digits, value, precision);
        return Right(std::string_view(digits, made.ptr), width);
    }
    // "%-<width>s"
    ProcRow &Left(std::string_view text, int width) {
        line_ += text;
        // Short text is filled with blanks, but long text is not cut, just as printf does it: a
        // 12-character name at width 10 takes all 12 and moves the cells after it.
        if (text.size() < static_cast<std::size_t>(width)) line_.append(width - text.size(), ' ');
        return *this;
    }
    // The row and its line end.
    void WriteTo(std::FILE *file) {
        // The line end joins the buffer first, so a single fwrite puts out the whole row.
        line_ += '\n';
        std::fwrite(line_.data(), 1, line_.size(), file);
    }

  private:
    // Int and Fixed both end here. The blanks go in front, so 42 at width 6 gets four of them; a
    // number wider than its field is written whole, because losing digits would change its value.
    ProcRow &Right(std::string_view text, int width) {
        // The width must not be negative: the cast would turn it into a huge count of blanks.
        if (text.size() < static_cast<std::size_t>(width)) line_.append(width - text.size(), ' ');
        line_ += text;
        return *this;
    }

    static std::string &proc_row_buffer() {
        thread_local std::string buffer;
        return buffer;
    }

    std::string &line_;
};

const char *proc_model_name(const DevModelEntry *table, std::int64_t count, int index) {
    if (!table || index < 0 || index > count) return "";
    return table[index].model;
}

// The type shown for a server: the disk-server model for an "LDC" type
// text, else the type text; a "VAX" type gives the counter record's
// platform text.
std::string proc_server_type(const MergServerRec &server) {
    std::string type = server.server_type;
    // rfind from position 0 tests only the start of the text, so a type with LDC further in keeps
    // its own text.
    if (type.rfind("LDC", 0) == 0)
        type = proc_model_name(dec_disk_server, no_dec_disk_server,
                               LibMapServer(static_cast<int>(server.server_word_a), "Digital", "LDC"));
    // This looks at the text as it stands now, so a model name put in just above is tested for the
    // prefix as well.
    if (type.rfind("VAX", 0) == 0) type = merg_fid_rec.os_word;
    return type;
}

// These rules carry no line end; proc_header, proc_row_break and proc_table add it. A column width
// changed in a row has to be changed in its rule and its heading rows too.
const char *const proc_cpu_rule = "+------+----+----------+---------+---------+---------+---------+-------+-------+";
const char *const proc_io_rule = "+------+----+----------+-------+--------+----------+";
const char *const proc_info_rule = "+------+----+-----------+----------+--------+--------+--------------+";
const char *const proc_disk_rule = "+-----------------------------------+-----------+------------+";

void proc_header(ProcReportOut *out, const char *heading, const char *underline, const char *rule, const char *row1,
                 const char *row2) {
    std::fprintf(out->file, "%s%s%s\n%s%s%s\n", heading, underline, rule, row1, row2, rule);
    // Seven lines go out: heading, underline, blank, rule, two column rows, rule. The blank one
    // comes from the double newline that ends each underline text, so a new table has to keep that
    // ending for the count to hold.
    line_no += 7;
}

// Handed on as a function pointer, so that proc_row_break can print the same heading again on
// every further page of the table.
void reportProcessCpuHeader(ProcReportOut *out) {
    proc_header(out, "Process CPU & Paging Information\n", "----------------------------------\n\n", proc_cpu_rule,
                "|      |User|          |CPU      |Total    |Total    |Total    |  Avg  |  Avg  |\n",
                "|PID   |No. |User Name |(Seconds)|Page Flts|Page Ins |Page Outs|  RSS  |  VSS  |\n");
}

void reportProcessIoHeader(ProcReportOut *out) {
    proc_header(out, "Process IO Information\n", "------------------------\n\n", proc_io_rule,
                "|      |User|          |Disk   |Bytes   |Read      |\n",
                "|PID   |No. |User Name |Xfers  |Xfered  |Cache Hits|\n");
}

void reportProcessHeader(ProcReportOut *out) {
    proc_header(out, "Process Information\n", "----------------------\n\n",
                "+-----------------------------------------------------------------------------+",
                "|      |User|           |          |Parent  |Avg     |                        |\n",
                "|PID   |No. |Group Name |User Name |PID     |Priority|Command                 |\n");
}

void reportDiskHeader(ProcReportOut *out) {
    proc_header(out, "Disk Information\n", "-------------------\n\n", proc_disk_rule,
                "|                                   |Total      |Avg Bytes   |\n",
                "|Disk Name                          |Transfers  |Transfered  |\n");
}

// Closes the table and starts it again on a new page when the page is full.
void proc_row_break(ProcReportOut *out, void (*header)(ProcReportOut *)) {
    // The visitors call this before they write, so a page is left only when another row is due. A
    // table that ends exactly at the limit opens no empty page.
    if (line_no <= MAX_LINE) return;
    line_no = 0;
    // The rule comes from out because this function does not know which table it is breaking.
    std::fprintf(out->file, "%s\n", out->rule);
    LibPageTitle(out->file, "", 0);
    // LibPageTitle has just set the count to 3 and the heading adds 7, so the new page also begins
    // its rows at 10.
    header(out);
}

void proc_table(ProcReportOut *out, const char *rule, void (*header)(ProcReportOut *), Tnode **tree,
                BtreeVisitor visitor) {
    line_no = 0;
    LibPageTitle(out->file, "", 0);
    // Has to be set before the walk starts, since proc_row_break closes full pages with it.
    out->rule = rule;
    header(out);
    // The tree walk passes out on as an untyped pointer and the visitors cast it back to
    // ProcReportOut, so nothing else may be given here. If no row is written, the closing rule
    // follows the heading at once.
    BtreeTraverse(tree, visitor, out);
    std::fprintf(out->file, "%s\n", out->rule);
}

// Decides for the IO and the information table which processes appear: a node without a record or
// without a counted interval gives null and takes no row.
const MergProcRec *proc_listed(Tnode *node) {
    if (!node || !node->data) return nullptr;
    const auto *p = static_cast<const MergProcRec *>(node->data);
    return p->intervals > 0 ? p : nullptr;
}

// Holding the stored count between 0 and DI_MAX_DC keeps a loop over merg_dc bounded whatever the
// record says.
int proc_dc_count() { return static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_dc, 0, DI_MAX_DC)); }

}   // namespace

int LibPageTitle(std::FILE *file, const char *title, int lines) {
    if (!file) return 1;
    ++page_no;
    // The title line and two blank ones. The count is set, not added to, so what was counted on
    // the previous page is dropped.
    line_no = 3;
    // The form feed has to come before the title, or the title would end up at the foot of the old
    // page.
    if (NEW_PAGE) std::fputc('\f', file);
    std::fprintf(file, "%-24s %9s %-15s %12s   Page %3d\n\n\n", proc_ctime(std::time(nullptr)).c_str(), " ",
                 merg_host_rec.node_name, software_shortname, page_no);
    return 1;
}

int reportOverview(ProcReportOut *out) {
    std::FILE *f = out->file;
    const MergHostRec &h = merg_host_rec;
    LibPageTitle(f, "", 0);
    std::fputs("System Configuration Information\n--------------------------------\n\n", f);
    std::fprintf(f, "%-15s:  %-23s\n", "Analysis From", proc_ctime(merg_fid_rec.period_start).substr(0, 24).c_str());
    std::fprintf(f, "%-15s:  %-23s\n", "Analysis To", proc_ctime(merg_fid_rec.period_end).substr(0, 24).c_str());
    std::fprintf(f, "%-15s:  %-7.2f\n\n", "Elapse (Sec)",
                 static_cast<double>(merg_fid_rec.period_end - merg_fid_rec.period_start));
    std::fprintf(f, "%-15s:  %-10s\n", "Node Name", h.node_name);
    std::fprintf(f, "%-15s:  %-10s\n", "CPU Type", h.cpu_type);
    std::fprintf(f, "%-15s:  %s %-7s\n", "OS Version", h.os_name, h.os_version);
    std::fprintf(f, "%-15s:  %-10ld\n", "Adapters", static_cast<long>(merg_fid_rec.n_adapter));
    std::fprintf(f, "%-15s:  %-10ld\n", "Servers", static_cast<long>(merg_fid_rec.n_server));
    std::fprintf(f, "%-15s:  %-10ld\n", "Disks", static_cast<long>(merg_fid_rec.n_disk));
    std::fprintf(f, "%-15s:  %-10ld\n", "Processes", static_cast<long>(merg_fid_rec.n_process));
    // The page count becomes a double before the multiplication, so a large memory cannot overflow
    // an integer. 65536 pages of 4096 bytes are 268435456 bytes, shown as 256.000 MB.
    std::fprintf(f, "%-15s:  %7.3f MB/   %7ld Pages\n", "Total Memory",
                 static_cast<double>(h.mem_pages) * h.page_size / 1048576.0, static_cast<long>(h.mem_pages));
    // A figure of zero or less gets no line at all; paged and active memory below follow the same
    // rule.
    if (h.page_size > 0) std::fprintf(f, "%-15s:  %lld bytes\n", "Page Size", static_cast<long long>(h.page_size));
    if (h.mem_paged > 0)
        std::fprintf(f, "%-15s:  %7.3f MB/   %7.0f Pages\n", "Paged Memory", h.mem_paged / 128, h.mem_paged);
    if (h.mem_active_total > 0) {
        const double free_pages = h.mem_paged - h.mem_active_total;
        std::fprintf(f, "%-15s:  %7.3f MB/   %7.0f Pages\n", "Active Memory", h.mem_active_total / 128,
                     h.mem_active_total);
        std::fprintf(f, "%-15s:  %7.3f MB/   %7.0f Pages\n", "Free Memory", free_pages / 128, free_pages);
        // The share of all pages that are not free: 30000 paged and 10000 active leave 20000 free,
        // which out of 40000 pages gives 50 percent. A page count of 0 shows 0 instead of dividing
        // by it.
        const double util = h.mem_pages > 0 ? (1 - free_pages / static_cast<double>(h.mem_pages)) * 100 : 0;
        std::fprintf(f, "%-15s:  %7.3f%%\n", "Memory Util.", util);
    }
    std::fputs("\n\n", f);
    std::fprintf(f, "%-42s   %-7s  %-20s \n", "Data Collector", "Samples", "Data File");
    std::fprintf(f, "%s\n", std::string(75, '-').c_str());
    for (int i = 0; i < proc_dc_count(); ++i) {
        char name[64];
        // The 64-character buffer cuts a longer collector name at 63 characters; the line below
        // pads it to 42.
        std::snprintf(name, sizeof name, "%-17s", merg_dc[i].collector_name);
        std::fprintf(f, "%-42s    %-8ld %-20s \n", name, static_cast<long>(merg_dc[i].samples), merg_dc[i].data_file);
    }
    std::fputs("\n\n", f);
    line_no += proc_dc_count() + 28;
    return 1;
}

int reportSystemWide(ProcReportOut *out) {
    std::FILE *f = out->file;
    std::fputs("System Wide Statistics\n----------------------\n\n", f);
    const int n = static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_cpu, 0, DI_MAX_CPUS));
    for (int i = 0; i < n; ++i) {
        const MergCpuRec &c = merg_cpu_rec[i];
        // Interrupt, context switch, real and normal time have no line of their own but count in
        // the total, so the shares printed are shares of all recorded time.
        float total = static_cast<float>(c.user) + static_cast<float>(c.system) + static_cast<float>(c.nice) +
                      static_cast<float>(c.idle) + static_cast<float>(c.interrupt) +
                      static_cast<float>(c.context_switch) + static_cast<float>(c.real) + static_cast<float>(c.normal);
        // Keeps the divisions below from dividing by zero. The negated test also catches a NaN,
        // which a test for total <= 0 would let through.
        if (!(total > 0)) total = 1;
        const long id = static_cast<long>(c.cpu_id);
        std::fprintf(f, "CPU  %-2ld %-18s: %5.2f%%\n", id, "User", c.user / total * 100);
        std::fprintf(f, "CPU  %-2ld %-18s: %5.2f%%\n", id, "System", c.system / total * 100);
        std::fprintf(f, "CPU  %-2ld %-18s: %5.2f%%\n", id, "Nice", c.nice / total * 100);
        // Worked out from idle time, so it covers the times not listed above: user 30, system 10
        // and idle 60 make a total of 100, and this line shows 40.00%.
        std::fprintf(f, "CPU  %-2ld %-18s: %5.2f%%\n\n", id, "Total", 100 - c.idle / total * 100);
    }
    std::fputs("\n", f);
    return 1;
}

// Sizes in a Windows NT model are divided down from bytes to KB; those of other systems are passed
// on as they are.
double ReportSizeK(double size) { return merg_host_rec.os_code == DI_OS_INTNT ? size / 1024 : size; }

const char *ReportAdapterModel(const MergAdapterRec &a) {
    // NI and FDDI adapters use the NI table, all other types the CI table. The index from LibMapNI
    // or LibMapCI fits only its own table, so each pair has to stay together.
    const bool ni = std::strcmp(a.adapter_type, "NI") == 0 || std::strcmp(a.adapter_type, "FDDI") == 0;
    const int code = static_cast<int>(a.adapter_kind);
    return ni ? proc_model_name(dec_ni_adapter, no_dec_ni, LibMapNI(code, a.adapter_text, a.adapter_model))
              : proc_model_name(dec_ci_adapter, no_dec_ci, LibMapCI(code, a.adapter_text, a.adapter_model));
}

int printDiskConfig(Tnode *node, void *arg) {
    if (!node || !node->data || !arg) return 0;
    auto *out = static_cast<ProcReportOut *>(arg);
    const auto &d = *static_cast<const MergDiskRec *>(node->data);
    // Starts as null so that a failed lookup can be told from a found server in the test below.
    MergServerRec *server = nullptr;
    FindServerByNumber(&server_root, d.server_number, &server, 0);
    std::string name, type;
    if (server) {
        name = server->server_name;
        type = proc_server_type(*server);
    } else {
        // The number stays in the text so the disk can still be traced: a missing server 7 shows
        // as "unknown: 7".
        name = "unknown: " + std::to_string(static_cast<long>(d.server_number));
        type = "unknown";
    }
    const char *disk_type = LibGetDiskType(static_cast<int>(d.disk_type));
    // A null disk type is replaced by empty text, because printing null with %s is undefined.
    std::fprintf(out->file, "|%-21s|%-13s|%-22s|%-10s|\n", d.disk_name, disk_type ? disk_type : "", name.c_str(),
                 type.c_str());
    return 1;
}

int printServerConfig(Tnode *node, void *arg) {
    if (!node || !node->data || !arg) return 0;
    auto *out = static_cast<ProcReportOut *>(arg);
    const auto &s = *static_cast<const MergServerRec *>(node->data);
    // Uses the same proc_server_type as the disk table, so a server shows the same type in both
    // tables.
    std::fprintf(out->file, "|%-21s|%-19s|\n", s.server_name, proc_server_type(s).c_str());
    return 1;
}

int printDiskConfigHeader(ProcReportOut *out) {
    // This rule holds its own line end, unlike the ones shared by the paged tables, because fputs
    // adds none.
    const char *rule = "+---------------------+-------------+----------------------+----------+\n";
    std::fprintf(out->file, "Disk Configuration\n------------------\n\n%s", rule);
    std::fprintf(out->file, "| Disk Name           | Type        |Server                | Type     |\n%s", rule);
    BtreeTraverse(&disk_root, printDiskConfig, out);
    std::fputs(rule, out->file);
    return 1;
}

int printServerConfigHeader(ProcReportOut *out) {
    const char *rule = "+---------------------+-------------------+\n";
    std::fprintf(out->file, "\nServer Configuration\n--------------------\n\n%s", rule);
    std::fprintf(out->file, "| Disk Server         | Type              |\n%s", rule);
    BtreeTraverse(&server_root, printServerConfig, out);
    std::fputs(rule, out->file);
    return 1;
}

int printAdapters(ProcReportOut *out) {
    const char *rule = "+----------------------+-------------------+----------+\n";
    std::fprintf(out->file, "\nAdapter Configuration\n---------------------\n\n%s", rule);
    std::fprintf(out->file, "|  Adapter Name        | Type              | Port Type|\n%s", rule);
    const int n = static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_adapter, 0, DI_MAX_ADAPTERS));
    for (int i = 0; i < n; ++i) {
        const MergAdapterRec &a = merg_adapter[i];
        // A blank and 21, 18 or 9 characters fill the 22, 19 and 10 of the rule; longer texts push
        // the frame out.
        std::fprintf(out->file, "| %-21s| %-18s| %-9s|\n", a.adapter_name, ReportAdapterModel(a), a.adapter_type);
    }
    std::fputs(rule, out->file);
    return 1;
}

int reportConfig(ProcReportOut *out) {
    line_no = 0;
    LibPageTitle(out->file, "", 0);
    NEW_PAGE = 0;
    printDiskConfigHeader(out);
    printServerConfigHeader(out);
    printAdapters(out);
    // The process and disk tables that follow need the form feed, so the flag must be back at 1
    // before this returns.
    NEW_PAGE = 1;
    return 1;
}

int reportProcessCpuStats(Tnode *node, void *arg) {
    if (!node || !node->data || !arg) return 0;
    auto *out = static_cast<ProcReportOut *>(arg);
    auto *p = static_cast<MergProcRec *>(node->data);
    // The same test as in proc_listed, made here by hand because that function returns a const
    // record and this visitor changes the record.
    if (p->intervals <= 0) return 0;
    proc_row_break(out, reportProcessCpuHeader);
    // The zero is stored in the record itself, so whoever reads the tree later sees it too.
    if (p->cpu_time < 0) p->cpu_time = 0;
    // Both sizes in KB, each shown in K, M or G of 1024, as the tabular
    // report shows them.
    auto scale = [](double size, char *unit) {
        *unit = 'K';
        // The comma operator sets the unit before the scaled size is returned. 1536 KB gives 1.5
        // and M, 1048576 KB gives 1.0 and G, and below 1024 the K stays.
        if (size >= 1048576) return *unit = 'G', size / 1048576;
        if (size >= 1024) return *unit = 'M', size / 1024;
        return size;
    };
    char r_unit = 'K', v_unit = 'K';
    // ReportSizeK has to come first because scale expects KB: 3145728 bytes on Windows NT become
    // 3072 KB and print as 3.0M.
    const double r = scale(ReportSizeK(p->rss), &r_unit), v = scale(ReportSizeK(p->vss), &v_unit);
    // "|%6d|%4d|%-10s|%9.4f|%9.0f|%9.0f|%9.0f|%6.1f%c|%6.1f%c|"
    ProcRow()
        .Char('|').Int(p->pid, 6).Char('|').Int(p->proc_number + 1, 4).Char('|').Left(proc_cut(p->user_name, 12), 10)
        .Char('|').Fixed(p->cpu_time, 9, 4).Char('|').Fixed(p->faults, 9, 0).Char('|').Fixed(p->page_ins, 9, 0)
        .Char('|').Fixed(p->page_outs, 9, 0).Char('|').Fixed(r, 6, 1).Char(r_unit).Char('|').Fixed(v, 6, 1)
        .Char(v_unit).Char('|').WriteTo(out->file);
    ++line_no;
    return 1;
}

int reportProcessIoStats(Tnode *node, void *arg) {
    const MergProcRec *p = proc_listed(node);
    if (!p || !arg) return 0;
    auto *out = static_cast<ProcReportOut *>(arg);
    // Comes after the test for skipped processes, since one that prints nothing must not open a
    // new page.
    proc_row_break(out, reportProcessIoHeader);
    // "|%6d|%4d|%-10s|%7.0f|%8.0f|%10.0f|"
    ProcRow()
        .Char('|').Int(p->pid, 6).Char('|').Int(p->proc_number + 1, 4).Char('|').Left(proc_cut(p->user_name, 12), 10)
        .Char('|').Fixed(p->io_count, 7, 0).Char('|').Fixed(p->bytes, 8, 0).Char('|').Fixed(p->read_hits, 10, 0)
        .Char('|').WriteTo(out->file);
    ++line_no;
    return 1;
}

int reportProcessStats(Tnode *node, void *arg) {
    // A listed process has at least one interval, which the division for the mean priority relies
    // on. A sum of 240 over 6 intervals prints as 40.
    const MergProcRec *p = proc_listed(node);
    if (!p || !arg) return 0;
    auto *out = static_cast<ProcReportOut *>(arg);
    proc_row_break(out, reportProcessHeader);
    // The Windows NT reduction leaves the mean priority, the others the sum
    // over the process's intervals.
    const double priority = merg_host_rec.os_code == DI_OS_INTNT ? p->priority_sum : p->priority_sum / p->intervals;
    // "|%6d|%4d|%-11s|%-10s|%8d|%8.0f|%-24s|"
    ProcRow()
        .Char('|').Int(p->pid, 6).Char('|').Int(p->proc_number + 1, 4).Char('|').Left(proc_cut(p->group_name, 12), 11)
        .Char('|').Left(proc_cut(p->user_name, 12), 10).Char('|').Int(p->ppid, 8).Char('|').Fixed(priority, 8, 0)
        .Char('|').Left(p->command[0] ? p->command : p->command_full, 24).Char('|').WriteTo(out->file);
    ++line_no;
    return 1;
}

int reportDiskStats(Tnode *node, void *arg) {
    if (!node || !node->data || !arg) return 0;
    auto *out = static_cast<ProcReportOut *>(arg);
    const auto &d = *static_cast<const MergDiskRec *>(node->data);
    proc_row_break(out, reportDiskHeader);
    // The paging transfers are a part of the disk's transfers; xfer_size is
    // their mean size.
    const double transfers = d.io_total;
    // Without transfers there is no mean size, so the row shows 0 and not whatever xfer_size
    // holds.
    const double average = transfers > 0 ? d.xfer_size : 0;
    // "|%-35s|%11.0f|%12.0f|"
    ProcRow()
        .Char('|').Left(proc_cut(d.disk_name, 12), 35).Char('|').Fixed(transfers, 11, 0).Char('|').Fixed(average, 12, 0)
        .Char('|').WriteTo(out->file);
    ++line_no;
    return 1;
}

int reportProcessesCpu(ProcReportOut *out) {
    proc_table(out, proc_cpu_rule, reportProcessCpuHeader, &root, reportProcessCpuStats);
    return 1;
}
int reportProcessesIo(ProcReportOut *out) {
    proc_table(out, proc_io_rule, reportProcessIoHeader, &root, reportProcessIoStats);
    return 1;
}
int reportProcesses(ProcReportOut *out) {
    proc_table(out, proc_info_rule, reportProcessHeader, &root, reportProcessStats);
    return 1;
}
int reportDisk(ProcReportOut *out) {
    // The visitor has to suit the tree: disk_root holds disk records, and a process visitor would
    // read them as the wrong type without any complaint from the compiler.
    proc_table(out, proc_disk_rule, reportDiskHeader, &disk_root, reportDiskStats);
    return 1;
}

namespace {
// The counters outlive a report, and proc_tables leaves NEW_PAGE at 1. Without this reset a second
// report in the same run would carry on the page numbers and begin with a form feed.
void proc_reset() {
    page_no = 0;
    line_no = 0;
    NEW_PAGE = 0;
    MAX_LINE = 63;
}
void proc_tables(ProcReportOut *out) {
    // Has to come before reportConfig, whose title is the first to need a form feed.
    NEW_PAGE = 1;
    reportConfig(out);
    reportProcessesCpu(out);
    reportProcessesIo(out);
    reportProcesses(out);
    reportDisk(out);
}
}   // namespace

int ReportProcUnix(DiCmdLine *request, ProcReportOut *out) {
    proc_reset();
    reportOverview(out);
    // Prints no page title, so the processor figures follow the overview on the same page.
    reportSystemWide(out);
    proc_tables(out);
    return 1;
}

int ReportProcWindows(DiCmdLine *request, ProcReportOut *out) {
    proc_reset();
    LibPageTitle(out->file, "", 0);
    std::fputs("System Configuration Information\n--------------------------------\n\n", out->file);
    reportOverview(out);
    proc_tables(out);
    return 1;
}

std::string ProcReportName(const DiCmdLine *request) {
    // A file name from the request is used as it is, except that a bare ".proc" counts as no name
    // and leads to one made from the node.
    if (request->report_filename && request->report_filename[0] && std::strcmp(request->report_filename, ".proc") != 0)
        return request->report_filename;
    std::string node = merg_host_rec.node_name;
    // Keeps the part before the first dot, so db1.example becomes db1. Without a dot find gives
    // npos and substr keeps the whole name.
    node = node.substr(0, node.find('.'));
    // A node name must not lead the report out of the working directory.
    for (char &c : node)
        if (c == '/' || c == '\\') c = '_';
    if (node == "..") node = "__";
    char *stamp = request->start_time ? LibGetFileStr(LibMktime(request->start_time)) : nullptr;
    // Copies the stamp into the name before LibVfree releases it. Without a start time the name is
    // the node and ".proc" alone.
    std::string name = stamp ? node + "_" + stamp + ".proc" : node + ".proc";
    LibVfree(&stamp);
    return name;
}

int buildProcReport(DiCmdLine *request) {
    if (!request) return 0;
    const std::string name = ProcReportName(request);
    LibWholeFile whole;
    if (!whole.Open(name)) {
        LibMessage("NOOPEN", name.c_str());
        return 0;
    }
    ProcReportOut out{whole.file(), ""};
    if (!request->gui_mode) LibMessage("WRITING_DATA", "report", name.c_str());
    // Either side is enough for the Unix report: platform 4 gets it even with a Windows NT model,
    // and a model of another system gets it on any platform.
    const bool unix_variant = request->platform == 1 || request->platform == 4 || request->platform == 17 ||
                              merg_host_rec.os_code != DI_OS_INTNT;
    const int result = unix_variant ? ReportProcUnix(request, &out) : ReportProcWindows(request, &out);
    // The print calls above do not check their results, so success is decided here and a failed
    // Commit makes the whole report fail.
    if (!whole.Commit()) {
        LibMessage("DI_REPORT_WRITE", name.c_str());
        return 0;
    }
    return result;
}
