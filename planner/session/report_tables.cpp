// The per-class device tables: one value per class (rows, subclasses
// indented under them) and per disk or disk server (columns in groups),
// with a totals line closing each group.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cs_session.h"
#include "report_print.h"

using rpt::Out;

namespace {

// The values of one call: rows by class number (0 the sum over all classes),
// columns by the list-level device's record number. Sized by the highest
// record number and the node with the most classes, so a device or class
// added after the measurement never falls outside.
struct TableValues {
    int devices = 0, classes = 0, subclasses = 0;
    std::vector<double> cls, sub;
    void Size(int d, int k, int n) {
        devices = d;
        classes = k;
        subclasses = n;
        cls.assign(static_cast<std::size_t>(k + 1) * (d + 1), 0.0);
        sub.assign(static_cast<std::size_t>(k + 1) * (n + 1) * (d + 1), 0.0);
    }
    double &T(int k, int d) { return cls[static_cast<std::size_t>(k) * (devices + 1) + d]; }
    double &S(int k, int n, int d) {
        return sub[(static_cast<std::size_t>(k) * (subclasses + 1) + n) * (devices + 1) + d];
    }
    double T(int k, int d) const { return cls[static_cast<std::size_t>(k) * (devices + 1) + d]; }
    double S(int k, int n, int d) const {
        return sub[(static_cast<std::size_t>(k) * (subclasses + 1) + n) * (devices + 1) + d];
    }
};

// The most codes one walk of the entries fills tables for (a node's three
// disk tables).
constexpr int kTableCodes = 3;

double tables_round(double value) { return std::floor(value * 1000.0 + 0.5) / 1000.0; }

int tables_device_number(const CsDeviceRecord *entry) {
    const auto *device = static_cast<const CsDeviceRecord *>(entry->link);
    return device && device != entry ? device->number : entry->number;
}

// The value of an entry for a class or subclass of `transactions`.
double tables_value(const CsDeviceRecord *entry, int code, double transactions, double elapsed) {
    switch (code) {
    case 5:
    case 6: {
        if (elapsed <= 0) return 0.0;
        const CsIoBlock *io = entry->Io();
        const double visits = io ? (code == 5 ? io->io_visits : io->pf_visits) : 0.0;
        return visits * transactions * 1000.0 / elapsed;
    }
    case 7:
    case 10: return entry->stats[0];
    case 8:
    case 11: return entry->stats[2];
    case 9:
    case 12: return entry->stats[4];
    default: return 0.0;
    }
}

bool tables_member_disk(const CsDeviceRecord *entry) {
    const auto *disk = static_cast<const CsDeviceRecord *>(entry->link);
    return disk && disk->device_code == CS_DEV_DISK && disk->Disk() && disk->Disk()->diskset_size == -1;
}

// One entry's values as tables_fill finds them: the class row (1 on), the
// subclass (0: the class's own entry), the device position and a value for
// each code of the walk.
struct TableEntryValue {
    int k, s, d;
    double v[kTableCodes];
};

// Fills a table for each of the codes (at most kTableCodes, `t` one for
// each) for the summary (every node from `first`) or one node; answers the
// number of device positions. The entries are walked once for all the
// codes: their values are kept in walk order until the tables' size is
// known, and each table adds its own in that order.
int tables_fill(TableValues *t, const int *codes, int count, CsNode *first, CsScenarioList *list, bool summary,
                bool disks) {
    const double list_elapsed = clu_ave_elapse;
    int devices = LibGetMaxId(disks ? static_cast<LibStorageRecord *>(list->disks) : list->servers);
    int classes = 0, subclasses = 0;
    static std::vector<TableEntryValue> values;   // its room kept for the next table
    values.clear();
    auto value_of = [&](int k, int s, int d, const CsDeviceRecord *e, double transactions, double elapsed) {
        TableEntryValue &v = values.emplace_back();
        v.k = k;
        v.s = s;
        v.d = d;
        for (int i = 0; i < count; ++i) v.v[i] = tables_round(tables_value(e, codes[i], transactions, elapsed));
    };
    for (CsNode *n = first; n; n = summary ? n->Next() : nullptr) {
        const double elapsed = summary ? list_elapsed : n->elapsed_time;
        classes = std::max(classes, LibCount(n->classes));
        int k = 0;
        for (const CsClass *c = n->classes; c; c = c->Next()) {
            ++k;
            subclasses = std::max(subclasses, LibCount(c->subclasses));
            for (const CsDeviceRecord *e = disks ? c->disks : c->servers; e; e = e->Next()) {
                const int d = tables_device_number(e);
                devices = std::max(devices, d);
                if (disks && tables_member_disk(e)) continue;
                value_of(k, 0, d, e, c->w.transactions, elapsed);
            }
            int s = 0;
            for (const CsSubclass *sub = c->subclasses; sub; sub = sub->Next()) {
                ++s;
                for (const CsDeviceRecord *e = disks ? sub->disks : sub->servers; e; e = e->Next()) {
                    if (disks && tables_member_disk(e)) continue;
                    value_of(k, s, tables_device_number(e), e, sub->w.transactions, elapsed);
                }
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        TableValues &table = t[i];
        table.Size(devices, classes, subclasses);
        for (const TableEntryValue &e : values) {
            if (e.d < 0 || e.d > devices) continue;
            if (e.s == 0) {
                table.T(e.k, e.d) += e.v[i];
                table.T(0, e.d) += e.v[i];
            } else {
                table.S(e.k, e.s, e.d) += e.v[i];
            }
        }
    }
    if (summary) return disks ? LibCount(list->disks) : LibCount(list->servers);
    const CsClass *last = first->classes;
    while (last && last->next) last = last->Next();
    return last ? LibCount(disks ? last->disks : last->servers) : 0;
}

// Whether the k-th class (its s-th subclass, s > 0) has no steady state on
// the table's node or, for the summary, on any node: its waits at the
// devices then print SAT, as its response does.
bool tables_saturated(const CsNode *first, bool summary, int k, int s) {
    for (const CsNode *n = first; n; n = summary ? n->Next() : nullptr) {
        const CsClass *c = n->classes;
        for (int i = 1; c && i < k; ++i) c = c->Next();
        if (!c) continue;
        if (s == 0) {
            if (c->saturated) return true;
            continue;
        }
        const CsSubclass *sub = c->subclasses;
        for (int i = 1; sub && i < s; ++i) sub = sub->Next();
        if (sub && sub->saturated) return true;
    }
    return false;
}

const char *tables_name_at(CsDeviceRecord *&cursor, int number) {
    while (cursor && tables_device_number(cursor) != number) cursor = cursor->Next();
    return cursor && cursor->name ? cursor->name : nullptr;
}

// `text` cut to `width` characters and padded with blanks to it after a
// blank: " %-<width>s" of the text cut so.
void tables_cell(std::string &line, std::string_view text, std::size_t width) {
    if (text.size() > width) text = text.substr(0, width);
    line += ' ';
    line.append(text);
    line.append(width - text.size(), ' ');
}

// The two heading parts of each column's device until the devices run out,
// as LibParseDevname splits its name: what comes before the first of "$:_"
// (with "$" or "_" after it when more follows) above, the rest below.
void tables_heading(std::string *top, std::string *bottom, CsDeviceRecord *first, int m, const int *numbers) {
    CsDeviceRecord *cursor = first;
    for (int i = 0; i < m; ++i) {
        const char *name = tables_name_at(cursor, numbers[i]);
        if (!name) break;
        const std::string_view whole(name);
        const std::size_t cut = whole.find_first_of("$:_");
        const std::string_view head = whole.substr(0, cut);
        const std::string_view tail = cut == std::string_view::npos ? std::string_view() : whole.substr(cut + 1);
        if (top) {
            if (tail.empty()) {
                tables_cell(*top, head, 9);
            } else {
                std::string marked(head);
                marked += whole.find('$') != std::string_view::npos ? '$' : '_';
                tables_cell(*top, marked, 9);
            }
        }
        if (bottom) {
            if (tail.empty())
                bottom->append(10, ' ');   // "  %-6s  " of " "
            else
                tables_cell(*bottom, tail, 9);
        }
    }
}

}  // namespace

void CsPrintTopDeviceName(FILE *file, CsDeviceRecord *first, int m, const int *numbers, void * /*viewer*/) {
    std::string line = "\n  No   Class        ";
    tables_heading(&line, nullptr, first, m, numbers);
    rpt::Put(file, line);
}

void CsPrintBottomDeviceName(FILE *file, CsDeviceRecord *first, int m, const int *numbers, void * /*viewer*/) {
    std::string line = "\n        Subclass    ";
    tables_heading(nullptr, &line, first, m, numbers);
    line += '\n';
    rpt::Put(file, line);
}

void CsPrintTableHeader(FILE *file, const char *title, void *viewer, int m, const std::string &rule,
                        CsDeviceRecord *first, const int *numbers) {
    line_no = 0;
    LibPageTitle(file, title, 100, viewer);
    std::string top = "\n  No   Class        ", bottom = "\n        Subclass    ";
    tables_heading(&top, &bottom, first, m, numbers);
    top += bottom;
    top += '\n';
    top += rule;
    top += '\n';
    rpt::Put(file, top);
}

namespace {

// The row's number and name: " %3d  %-12s  " of k and the name cut to 12.
void tables_row_head(std::string &row, int k, const char *name) {
    char digits[16];
    const auto made = std::to_chars(digits, digits + sizeof digits, k);
    const auto n = static_cast<std::size_t>(made.ptr - digits);
    row += ' ';
    if (n < 3) row.append(3 - n, ' ');
    row.append(digits, n);
    row.append(1, ' ');
    tables_cell(row, name, 12);
    row.append(2, ' ');
}

// Prints the table of `code`, its values filled by tables_fill (with the
// number of device positions it answered).
int tables_print(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer,
                 bool disks, const TableValues &t, int positions) {
    const int columns = rpt::Columns(10, 6);
    const int rows = rpt::RowsPerPage(5, 55);
    const bool summary = node == nullptr;
    const bool waits = code == 9 || code == 12;
    CsNode *first_node = summary ? list->nodes : node;
    std::string full(1024, '-');
    full[0] = full[5] = ' ';
    for (int p = 19; p <= 19 + 10 * columns; p += 10) full[p] = ' ';
    CsDeviceRecord *devices = summary ? (disks ? list->disks : list->servers) : (disks ? node->disks : node->servers);
    CsDeviceRecord *cursor = devices;
    int p = 1;
    bool first_group = true;
    while (true) {
        CsDeviceRecord *group_start = cursor;
        std::vector<int> numbers;
        while ((p <= positions || (!disks && summary)) && static_cast<int>(numbers.size()) < columns && cursor) {
            const int d = tables_device_number(cursor);
            if (d >= 0 && d <= t.devices && t.T(0, d) > 0) numbers.push_back(d);
            ++p;
            cursor = cursor->Next();
        }
        if (!first_group && TERMINAL && (disks || !view_report) && !UiMore()) return 0;
        if (numbers.empty()) return 1;
        if (!first_group) full[0] = '-';
        first_group = false;
        const int m = static_cast<int>(numbers.size());
        const std::string rule = full.substr(0, 20 + 10 * m);
        // A row: its number and name, ten characters a column, the newline.
        const std::size_t row_room = 24 + 10 * static_cast<std::size_t>(m);
        CsPrintTableHeader(file, title, viewer, m, rule, group_start, numbers.data());
        line_no += 5;
        bool printed = false;
        auto page_check = [&] {
            if (line_no <= rows) return true;
            Out(file, "%s", disks ? "\n" : (rule + "\n").c_str());
            if (!rpt::More()) return false;
            CsPrintTableHeader(file, title, viewer, m, rule, group_start, numbers.data());
            line_no += 5;
            printed = false;
            return true;
        };
        int k = 0;
        for (const CsClass *c = list->nodes ? list->nodes->classes : nullptr; c && k < t.classes; c = c->Next()) {
            ++k;
            double sum = 0;
            for (int d : numbers) sum += t.T(k, d);
            if (!page_check()) return 0;
            if (sum > 0) {
                std::string row;
                row.reserve(row_room);
                tables_row_head(row, k, rpt::ClassName(c));
                const bool saturated = waits && tables_saturated(first_node, summary, k, 0);
                for (int d : numbers) {
                    rpt::AppendResponse(row, 8, 3, t.T(k, d), saturated && t.T(k, d) > 0);
                    row.append(2, ' ');
                }
                row += '\n';
                rpt::Put(file, row);
                ++line_no;
                printed = true;
            }
            int s = 0;
            for (const CsSubclass *sub = c->subclasses; sub && s < t.subclasses; sub = sub->Next()) {
                ++s;
                double subsum = 0;
                for (int d : numbers) subsum += t.S(k, s, d);
                if (subsum <= 0) continue;
                if (!page_check()) return 0;
                const std::string_view name(sub->name ? sub->name : "");
                std::string row;
                row.reserve(row_room + name.size());
                row.append(6, ' ');
                tables_cell(row, name, std::max<std::size_t>(name.size(), 12));
                row += ' ';
                const bool saturated = waits && tables_saturated(first_node, summary, k, s);
                for (int d : numbers) {
                    rpt::AppendResponse(row, 8, 3, t.S(k, s, d), saturated && t.S(k, s, d) > 0);
                    row.append(2, ' ');
                }
                row += '\n';
                rpt::Put(file, row);
                ++line_no;
                printed = true;
            }
        }
        if (printed) {
            Out(file, "%s", disks ? (rule + "\n").c_str() : "\n");
            ++line_no;
        }
        if (code != 9) {
            std::string row;
            row.reserve(row_room);
            row += "     T O T A L      ";
            for (int d : numbers) {
                rpt::AppendFixed(row, 8, 3, t.T(0, d));
                row.append(2, ' ');
            }
            row += '\n';
            rpt::Put(file, row);
            line_no += 2;
            full[5] = '-';
        }
        if (!(p <= positions) || !cursor) break;
    }
    if (!rpt::More()) return 0;
    return 1;
}

// The tables of each code (at most kTableCodes) from one walk of the entries.
int tables_print_codes(FILE *file, const char *const *titles, const int *codes, int count, CsScenarioList *list,
                       CsNode *node, void *viewer, bool disks) {
    CsNode *first = node ? node : list->nodes;
    if (!first) return 1;
    TableValues t[kTableCodes];
    const int positions = tables_fill(t, codes, count, first, list, node == nullptr, disks);
    int done = 1;
    for (int i = 0; i < count; ++i) done = tables_print(file, titles[i], list, node, codes[i], viewer, disks, t[i], positions);
    return done;
}

}  // namespace

int CsPrintClsTables(FILE *file, CsScenarioList *list, CsNode *node, void *viewer, bool disks,
                     std::span<const CsClsTable> tables) {
    const char *titles[kTableCodes];
    int codes[kTableCodes];
    int count = 0, done = 1;
    for (const CsClsTable &table : tables) {
        titles[count] = table.title;
        codes[count] = table.code;
        if (++count < kTableCodes) continue;
        done = tables_print_codes(file, titles, codes, count, list, node, viewer, disks);
        count = 0;
    }
    if (count > 0) done = tables_print_codes(file, titles, codes, count, list, node, viewer, disks);
    return done;
}

int CsPrintClsDisk(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer) {
    return tables_print_codes(file, &title, &code, 1, list, node, viewer, true);
}

int CsPrintClsServer(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer) {
    return tables_print_codes(file, &title, &code, 1, list, node, viewer, false);
}
