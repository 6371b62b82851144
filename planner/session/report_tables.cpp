// The per-class device tables: one value per class (rows, subclasses
// indented under them) and per disk or disk server (columns in groups),
// with a totals line closing each group.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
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
};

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

// One entry's value as tables_fill finds it: the class row (1 on), the
// subclass (0: the class's own entry) and the device position.
struct TableEntryValue {
    int k, s, d;
    double v;
};

// Fills the tables for the summary (every node from `first`) or one node;
// answers the number of device positions. The entries are walked once: their
// values are kept in walk order until the tables' size is known, and added
// in that order.
int tables_fill(TableValues &t, CsNode *first, CsScenarioList *list, bool summary, int code, bool disks) {
    const double list_elapsed = clu_ave_elapse;
    int devices = LibGetMaxId(disks ? static_cast<LibStorageRecord *>(list->disks) : list->servers);
    int classes = 0, subclasses = 0;
    static std::vector<TableEntryValue> values;   // its room kept for the next table
    values.clear();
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
                values.push_back({k, 0, d, tables_round(tables_value(e, code, c->w.transactions, elapsed))});
            }
            int s = 0;
            for (const CsSubclass *sub = c->subclasses; sub; sub = sub->Next()) {
                ++s;
                for (const CsDeviceRecord *e = disks ? sub->disks : sub->servers; e; e = e->Next()) {
                    if (disks && tables_member_disk(e)) continue;
                    values.push_back({k, s, tables_device_number(e),
                                      tables_round(tables_value(e, code, sub->w.transactions, elapsed))});
                }
            }
        }
    }
    t.Size(devices, classes, subclasses);
    for (const TableEntryValue &e : values) {
        if (e.d < 0 || e.d > devices) continue;
        if (e.s == 0) {
            t.T(e.k, e.d) += e.v;
            t.T(0, e.d) += e.v;
        } else {
            t.S(e.k, e.s, e.d) += e.v;
        }
    }
    if (summary) return disks ? LibCount(list->disks) : LibCount(list->servers);
    const CsClass *last = first->classes;
    while (last && last->next) last = last->Next();
    return last ? LibCount(disks ? last->disks : last->servers) : 0;
}

const char *tables_name_at(CsDeviceRecord *&cursor, int number) {
    while (cursor && tables_device_number(cursor) != number) cursor = cursor->Next();
    return cursor && cursor->name ? cursor->name : nullptr;
}

void tables_split(const char *name, std::string &head, std::string &tail) {
    std::vector<char> a(std::strlen(name) + 1), b(std::strlen(name) + 1);
    LibParseDevname(name, a.data(), b.data());
    head = a.data();
    tail = b.data();
}

}  // namespace

namespace {

// Calls `print` with the heading parts of each column's device until the
// devices run out.
template <typename Print>
void tables_each_name(CsDeviceRecord *first, int m, const int *numbers, Print print) {
    CsDeviceRecord *cursor = first;
    for (int i = 0; i < m; ++i) {
        const char *name = tables_name_at(cursor, numbers[i]);
        if (!name) break;
        std::string head, tail;
        tables_split(name, head, tail);
        print(name, head, tail);
    }
}

}  // namespace

void CsPrintTopDeviceName(FILE *file, CsDeviceRecord *first, int m, const int *numbers, void * /*viewer*/) {
    Out(file, "\n");
    Out(file, "  No   Class        ");
    tables_each_name(first, m, numbers, [file](const char *name, std::string &head, const std::string &tail) {
        if (!tail.empty()) head += std::strchr(name, '$') ? "$" : "_";
        Out(file, " %-9s", rpt::Cut(head.c_str(), 9).c_str());
    });
}

void CsPrintBottomDeviceName(FILE *file, CsDeviceRecord *first, int m, const int *numbers, void * /*viewer*/) {
    Out(file, "\n");
    Out(file, "        Subclass    ");
    tables_each_name(first, m, numbers, [file](const char *, std::string &, const std::string &tail) {
        if (tail.empty())
            Out(file, "  %-6s  ", " ");
        else
            Out(file, " %-9s", rpt::Cut(tail.c_str(), 9).c_str());
    });
    Out(file, "\n");
}

void CsPrintTableHeader(FILE *file, const char *title, void *viewer, int m, const std::string &rule,
                        CsDeviceRecord *first, const int *numbers) {
    line_no = 0;
    LibPageTitle(file, title, 100, viewer);
    CsPrintTopDeviceName(file, first, m, numbers, viewer);
    CsPrintBottomDeviceName(file, first, m, numbers, viewer);
    Out(file, "%s\n", rule.c_str());
}

namespace {

int tables_print(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer,
                 bool disks) {
    const int columns = rpt::Columns(10, 6);
    const int rows = rpt::RowsPerPage(5, 55);
    const bool summary = node == nullptr;
    CsNode *first = summary ? list->nodes : node;
    if (!first) return 1;
    TableValues t;
    const int positions = tables_fill(t, first, list, summary, code, disks);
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
                std::string row = rpt::Text(" %3d  %-12s  ", k, rpt::Cut(rpt::ClassName(c), 12).c_str());
                for (int d : numbers) {
                    rpt::AppendFixed(row, 8, 3, t.T(k, d));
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
                std::string row = rpt::Text("       %-12s ", sub->name ? sub->name : "");
                for (int d : numbers) {
                    rpt::AppendFixed(row, 8, 3, t.S(k, s, d));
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
            std::string row = "     T O T A L      ";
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

}  // namespace

int CsPrintClsDisk(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer) {
    return tables_print(file, title, list, node, code, viewer, true);
}

int CsPrintClsServer(FILE *file, const char *title, CsScenarioList *list, CsNode *node, int code, void *viewer) {
    return tables_print(file, title, list, node, code, viewer, false);
}
