// The class profile edit table: one row per class (or class:subclass) of
// the current node, one column per workload parameter. Set-up, loading
// from the model and applying back to it need no display; the dialog's
// callbacks close it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cs_model.h"
#include "cs_model_input.h"
#include "cs_model_internal.h"
#include "cs_session.h"
#include "di_refdb.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "pl_class_tables.h"
#include "pl_whatif.h"

// Turns a node's class and subclass workloads into cells of a numeric table and turns edited cells
// back into model changes. Set-up lays out titles and value columns, filling copies the visible
// part of the current node into them, and extraction writes back the cells that changed. Filling
// and extraction dispatch on the column's type code, so a parameter may sit at a different
// position per OS type. They share a baseline per table that decides what counts as an edit, and
// both work on the global current node. Set-up has to run first, because without value columns the
// other two return at once.
Widget wqh_widgets[WQH_WIDGETS] = {};

namespace {

// The model types of classes served by a software server of their own.
constexpr int kServerSingleThread = 7;
// A class of either type gets a server record when its MPL rises from 0; type 8 is stored there as
// sserver_type 1, type 7 as 2.
constexpr int kServerMultiThread = 8;

// The values each cell held when it was last filled or applied: only
// cells that differ from them are applied (a cell that still shows what
// was loaded never writes an older figure back).
std::map<const MxTableState *, std::vector<std::vector<double>>> wqh_loaded;

// One column of the layout. The title points at a string literal, so nothing is owned, and the
// type is the WQH_ code that loading, applying and formatting switch on.
struct WqhColumn {
    const char *title;
    int type;
};

// Rounds to four decimals, with halves going up, so that old and new figures are compared as a
// user would see them: 0.12341 and 0.12344 both become 0.1234 and count as unchanged.
double q4(double x) { return std::floor(x * 10000.0 + 0.5) / 10000.0; }
double q0(double x) { return std::floor(x + 0.5); }

CsCpuNode wqh_cpu(const CsNode *node) { return CsCpuNodeOf(node); }
CsCpuClass wqh_cpu_class(const CsClass *cls) { return CsCpuClassOf(cls); }

// These OS types get a "Working Set" column; the others get "RSS" and a buffer cache column as
// well, so the column count depends on this test.
bool wqh_vms(int os_type) { return os_type == 1 || os_type == 4 || os_type == 17; }

// The node's elapsed time in seconds (1 when it is not positive).
double wqh_elapsed(const CsNode *node) {
    // The stored time is in milliseconds, so 3600000 gives 3600 seconds. The fallback to 1 keeps
    // the arrival rate, which divides by this, from dividing by zero.
    const double e = node ? node->elapsed_time / 1000.0 : 0.0;
    return e > 0.0 ? e : 1.0;
}

// The column set for the OS type, with the transaction columns when the
// setting asks for them.
std::vector<WqhColumn> wqh_columns(int os_type) {
    // The position in this vector is the table's column number, with the row titles at 0.
    // WqhExtract applies columns from left to right, so this order also decides which edit comes
    // first: with both edited, the arrival rate is applied after the transaction count and sets
    // the final figure.
    std::vector<WqhColumn> c = {{"Classname", WQH_TITLE}, {"Growth", WQH_GROWTH}, {"MPL", WQH_MPL}};
    if (nworkload > 0) c[0].title = "Class/Subclass";
    if (CpVeditTransaction) {
        c.push_back({"Trans", WQH_TRANS});
        c.push_back({"Resp", WQH_RESP});
    }
    const WqhColumn rest[] = {{"Arrival Rate", WQH_ARRIVAL}, {"CPU/Trans", WQH_CPU}, {"Think/Trans", WQH_THINK},
                              {"IO/Trans", WQH_IO},          {"SPF/Trans", WQH_SPF}, {"HPF/Trans", WQH_HPF},
                              {"Priority", WQH_PRIORITY}};
    c.insert(c.end(), std::begin(rest), std::end(rest));
    if (wqh_vms(os_type)) {
        c.push_back({"Working Set", WQH_WORKING_SET});
    } else {
        c.push_back({"RSS", WQH_WORKING_SET});
        c.push_back({"BufCache Hit", WQH_CACHE_HIT});
    }
    c.push_back({"Lock/Trans", WQH_LOCKS});
    c.push_back({"Lock Delay", WQH_LOCK_DELAY});
    return c;
}

// A row's records: its class, and its subclass when the title names one
// that exists. `names_subclass` tells a class:subclass title.
struct WqhRow {
    // The pointers refer to records of the model and are null when the name was not found. A
    // subclass is looked up only inside a found class, so sub is never set without cls.
    std::string class_name, subclass_name;
    bool names_subclass = false;
    CsClass *cls = nullptr;
    CsSubclass *sub = nullptr;

    CsWorkload *W() const { return sub ? &sub->w : cls ? &cls->w : nullptr; }
    // Unlike W(), this does not check for a missing class, so callers must have a class in hand.
    double &Response() const { return sub ? sub->response_time : cls->response_time; }
};

// Resolves the row from its title on every call instead of keeping pointers. The title is split at
// its first colon: "PAY:night" gives class "PAY" and subclass "night", while "PAY" names a class
// only. A null title counts as empty.
WqhRow wqh_row(const MxTableState *table, int row, CsNode *node) {
    WqhRow r;
    const char *title = table->row_titles && table->row_titles[row] ? table->row_titles[row] : "";
    const std::string_view text(title);
    const auto colon = text.find(':');
    r.class_name = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) {
        r.names_subclass = true;
        r.subclass_name = std::string(text.substr(colon + 1));
    }
    r.cls = node ? CsFind(node->classes, r.class_name.c_str()) : nullptr;
    if (r.cls && r.names_subclass) r.sub = CsFind(r.cls->subclasses, r.subclass_name.c_str());
    return r;
}

// CPU figures are shown unnormalized and stored normalized. Going out needs the class as well as
// the node; the way back in wqh_normalize needs the node alone.
double wqh_unnormalize(const CsNode *node, const CsClass *cls, double time) {
    const CsCpuNode cpu = wqh_cpu(node);
    const CsCpuClass view = wqh_cpu_class(cls);
    return LibUnnormalizeCpu(&cpu, &view, time);
}

double wqh_normalize(const CsNode *node, double time) {
    const CsCpuNode cpu = wqh_cpu(node);
    return LibNormalizeCpu(&cpu, time);
}

double wqh_priority(const CsNode *node, const CsClass *cls) {
    const CsCpuNode cpu = wqh_cpu(node);
    const CsCpuClass view = wqh_cpu_class(cls);
    return LibGetPriority(&cpu, &view);
}

// Working-set figures in 512-byte units as pages of the node (0 without a
// page size).
double wqh_pages(const CsNode *node, double units) {
    // With 4096-byte pages, 80 units are 80 x 512 / 4096 = 10 pages. Applying a working-set cell
    // does the reverse.
    return node->bytes_per_page > 0.0 ? units * 512.0 / node->bytes_per_page : 0.0;
}

// The figure a cell shows, in display units. The row must have a class, since W() is dereferenced
// unchecked. MPL, priority and cache hit ratio are read from the class even on a subclass row. A
// conversion changed here must be changed in wqh_apply_cell too, or an untouched figure would
// compare as different.
double wqh_value(CsNode *node, const WqhRow &r, int type) {
    const CsWorkload &w = *r.W();
    switch (type) {
    case WQH_GROWTH: return w.growth;
    case WQH_MPL: return r.cls->w.mpl;
    case WQH_TRANS: return w.transactions;
    case WQH_RESP: return r.Response() / 1000.0;
    case WQH_ARRIVAL: return w.transactions / wqh_elapsed(node);
    case WQH_CPU: return wqh_unnormalize(node, r.cls, w.cpu_time);
    case WQH_THINK: return w.think_time / 1000.0;
    case WQH_IO: return w.total_io;
    case WQH_SPF: return w.page_faults;
    case WQH_HPF: return w.total_pf_io;
    case WQH_PRIORITY: return q0(wqh_priority(node, r.cls));
    case WQH_WORKING_SET: return wqh_pages(node, w.working_set);
    case WQH_CACHE_HIT: return r.cls->w.cache_hit_ratio;
    case WQH_LOCKS: return w.locks;
    case WQH_LOCK_DELAY: return wqh_unnormalize(node, r.cls, w.system_load) / 1000.0;
    default: return 0.0;
    }
}

// Returns the table's baseline, indexed [column][row] like value_columns. If the table's
// dimensions no longer match, the old baseline is dropped and replaced by zeros, so the indexes
// used by callers stay in range.
std::vector<std::vector<double>> &wqh_loaded_of(const MxTableState *table) {
    auto &loaded = wqh_loaded[table];
    const auto columns = static_cast<std::size_t>(std::max(table->column_count, 0) + 2);
    const auto rows = static_cast<std::size_t>(std::max(table->row_count, 0) + 4);
    if (loaded.size() != columns || (columns && loaded[0].size() != rows))
        loaded.assign(columns, std::vector<double>(rows, 0.0));
    return loaded;
}

// ------------------------------------------------------------ applying

struct WqhApply {
    CsNode *node;
    // The node's total class, whose sums and means are corrected by differences as single cells
    // are applied.
    CsClass *total;
    double t0;       // the node's transaction count when the apply began
    double e;        // elapsed seconds
    // Set by an applied edit; WqhExtract then recomputes the dependent figures once at the end
    // instead of once per cell.
    bool changed = false;
};

// Reports an edit under the class or the class:subclass name. class_only forces the class wording
// for figures that are held per class. The number text is bounded by its buffer, so extremely
// large values are cut off, not overrun.
void wqh_say(const WqhRow &r, const char *what, double old_value, double new_value, bool class_only = false) {
    char text[64];
    std::string message;
    const std::string from_to = [&] {
        std::snprintf(text, sizeof text, " changed from %f to %f", old_value, new_value);
        return std::string(text);
    }();
    if (r.names_subclass && !class_only)
        message = "Subclass " + r.class_name + ":" + r.subclass_name + ": " + what + from_to;
    else
        message = "Class " + r.class_name + ": " + what + from_to;
    LibMessage("PROFILE_CHANGED", message.c_str());
}

// Marks the model report as out of date. Every edit except growth goes through here.
void wqh_stale(WqhApply &a) {
    report_model_ok = 0;
    a.changed = true;
}

// value + (v - o) x w / D, or 0 when D is not positive.
double wqh_weighted(double value, double o, double v, double w, double d) {
    return d > 0.0 ? value + (v - o) * w / d : 0.0;
}

// The "%s$%s" software server of a class whose MPL rises from 0. False
// when the store refuses its name (nothing of the edit is applied then).
bool wqh_class_server(const WqhApply &a, CsClass *cls) {
    // A class without a definition has type 0 and, like any class that is not served this way,
    // needs no server; that counts as success.
    const int type = cls->class_def ? cls->class_def->model_type : 0;
    if (type != kServerSingleThread && type != kServerMultiThread) return true;
    const std::string name = std::string(a.node->name ? a.node->name : "") + "$" + (cls->name ? cls->name : "");
    // A server already attached to this class on this node, or one that already bears the name, is
    // enough, so raising the MPL from 0 again adds no second record.
    for (CsSserver *s = cur_list ? cur_list->sservers : nullptr; s; s = s->Next())
        if ((s->owner == a.node && s->attach == cls) || CsSameName(s->name, name.c_str())) return true;
    CsNode *owner = a.node;
    LibStorageRecord *served = cls;
    int made = 0;
    auto *server = static_cast<CsSserver *>(
        LibAdd(&cur_list, &owner, nullptr, &served, SSERVER_RECORD, name.c_str(), 0, 0, &made));
    if (!server) return false;
    // Only a record that was really created is counted and given its type; one that existed keeps
    // its settings.
    if (made) {
        ++nsservers;
        server->Call()->sserver_type = type == kServerMultiThread ? 1 : 2;
    }
    return true;
}

void wqh_apply_cell(WqhApply &a, const WqhRow &r, int type, double cell) {
    CsClass *total = a.total;
    CsWorkload &w = *r.W();
    const bool sub = r.sub != nullptr;
    // Taken before any change, so it stays the old count for the differences and weights below.
    const double n = w.transactions;
    switch (type) {
    case WQH_GROWTH: {
        const double old_value = q4(w.growth), new_value = q4(cell);
        if (old_value == new_value) return;
        w.growth = new_value;
        // Growth sets only the changed flag: report_model_ok stays as it is and no message is
        // sent.
        a.changed = true;
        return;
    }
    case WQH_MPL: {
        // MPL is held per class, so edits on a subclass row are ignored.
        if (sub) return;
        CsClass *cls = r.cls;
        const double old_value = q4(cls->w.mpl), new_value = q4(cell);
        if (old_value == new_value) return;
        // The server comes before any other change, so a refusal leaves the MPL, the user count
        // and the total as they were.
        if (old_value == 0.0 && new_value > 0.0 && !wqh_class_server(a, cls)) return;
        wqh_stale(a);
        wqh_say(r, "MPL", old_value, new_value, true);
        cls->w.mpl = new_value;
        const double before = cls->w.user_count;
        // Users scale with the MPL: 20 users at MPL 4 become 30 at MPL 6, and the total gains the
        // same 10. From 0 there is no ratio to scale by, so the user count becomes the new MPL.
        cls->w.user_count = old_value == 0.0 ? new_value : cls->w.user_count * new_value / old_value;
        total->w.user_count += cls->w.user_count - before;
        return;
    }
    case WQH_TRANS: {
        const double old_value = q4(n), new_value = q4(cell);
        if (old_value == new_value) return;
        if (sub) {
            char text[64];
            std::snprintf(text, sizeof text, " transaction count changed from %f to %f", old_value, new_value);
            LibMessage("PROFILE_CHANGED", ("Subclass " + r.class_name + ":" + r.subclass_name + ":" + text).c_str());
        } else {
            LibMessage("TRANSACTION_CHANGED", r.class_name.c_str(), old_value, new_value);
        }
        // A workload that had no users gets one when its transaction count is edited, and the
        // total counts that user too.
        if (w.user_count == 0.0) {
            w.user_count = 1.0;
            w.memory_mpl = 1.0;
            total->w.user_count += 1.0;
        }
        total->w.transactions += new_value - n;
        w.transactions = new_value;
        wqh_stale(a);
        return;
    }
    case WQH_RESP:
    case WQH_THINK: {
        const bool resp = type == WQH_RESP;
        double &field = resp ? r.Response() : w.think_time;
        const double class_field = resp ? r.cls->response_time : r.cls->w.think_time;
        // The stored figure counts as the old value only if the class has a positive one or the
        // row has more than one transaction. Otherwise the old value is taken as 0, and entering 0
        // changes nothing.
        const double old_value = (class_field > 0.0 || n > 1.0) ? q4(field / 1000.0) : 0.0;
        const double new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, resp ? "Response time" : "Think time", old_value, new_value);
        // Cells are in seconds and the model in milliseconds. The old figure is copied first
        // because the field is a reference, and the means below need the value from before the
        // edit.
        const double v = new_value * 1000.0, o = field;
        double &t_field = resp ? total->response_time : total->w.think_time;
        t_field = wqh_weighted(t_field, o, v, n, a.t0);
        // A subclass also feeds its class's mean. On a class row the field is the class's own and
        // is set directly below.
        if (sub) {
            double &c_field = resp ? r.cls->response_time : r.cls->w.think_time;
            c_field = wqh_weighted(c_field, o, v, n, r.cls->w.transactions);
        }
        field = v;
        return;
    }
    case WQH_ARRIVAL: {
        const double old_value = q4(n / a.e), new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, "Arrival Rate", old_value, new_value);
        // The rate is not stored; it becomes a transaction count. A rate of 0.5 per second over
        // 3600 seconds gives 1800 transactions.
        w.transactions = new_value * a.e;
        total->w.transactions += w.transactions - n;
        return;
    }
    case WQH_CPU: {
        const double old_value = q4(wqh_unnormalize(a.node, r.cls, w.cpu_time)), new_value = q4(cell);
        if (old_value == new_value) return;
        double weight = n;
        // CPU time on a workload without transactions gives it one transaction. The weight stays
        // 0, so the change adds nothing to the total's or the class's mean.
        if (n == 0.0 && new_value > 0.0) {
            w.transactions = 1.0;
            total->w.transactions += 1.0;
            weight = 0.0;
        }
        wqh_say(r, "CPU", old_value, new_value);
        wqh_stale(a);
        // The comparison above is made in display units; only now is the figure normalized for
        // storing.
        const double v = wqh_normalize(a.node, new_value), o = w.cpu_time;
        total->w.cpu_time = wqh_weighted(total->w.cpu_time, o, v, weight, a.t0);
        if (sub) r.cls->w.cpu_time = wqh_weighted(r.cls->w.cpu_time, o, v, weight, r.cls->w.transactions);
        w.cpu_time = v;
        return;
    }
    case WQH_IO: {
        const double old_value = q4(w.total_io), new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, "IOs", old_value, new_value);
        // The disk adjustment takes the old total and then the new one, and must run before
        // total_io is overwritten.
        if (sub)
            LibAdjustSubclassDiskVzt(a.node, r.sub, w.total_io, new_value);
        else
            LibAdjustDiskVzt(a.node, r.cls, w.total_io, new_value);
        w.total_io = new_value;
        return;
    }
    case WQH_SPF: {
        const double old_value = q4(w.page_faults), new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        // A negative stored count is reported as 0, though the comparison above uses it as it is.
        wqh_say(r, "PFs", old_value < 0.0 ? 0.0 : old_value, new_value);
        w.page_faults = new_value;
        return;
    }
    case WQH_HPF: {
        const double old_value = q4(w.total_pf_io), new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, "Hard PFs", old_value, new_value);
        // The order of arguments differs from the disk adjustment above: here the new total comes
        // first and the old one second.
        if (sub)
            LibAdjustSubclassPF(a.node, r.sub, new_value, w.total_pf_io);
        else
            LibAdjustPF(a.node, r.cls, new_value, w.total_pf_io);
        w.total_pf_io = new_value;
        return;
    }
    case WQH_PRIORITY: {
        if (sub) return;
        const double old_value = q0(wqh_priority(a.node, r.cls)), new_value = q0(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, "Priority", old_value, new_value, true);
        // The entered figure goes into the class first so that the view built from it carries it.
        // LibInternalizePriority then works on that view, and its result has to be copied back
        // into the class.
        r.cls->w.priority = new_value;
        const CsCpuNode cpu = wqh_cpu(a.node);
        CsCpuClass view = wqh_cpu_class(r.cls);
        LibInternalizePriority(&cpu, &view);
        r.cls->w.priority = view.priority;
        return;
    }
    case WQH_WORKING_SET: {
        if (sub) return;
        const double old_value = q0(r.cls->w.working_set);
        // Cells are in pages and the model in 512-byte units: 10 pages of 4096 bytes become 80.
        // The comparison and the message use the units, not the pages.
        const double new_value = q0(cell) * a.node->bytes_per_page / 512.0;
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, "Ave. Working Set", old_value, new_value, true);
        total->w.working_set += new_value - r.cls->w.working_set;
        r.cls->w.working_set = new_value;
        return;
    }
    case WQH_LOCKS: {
        const double old_value = q4(w.locks), new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, "Locks", old_value, new_value);
        total->w.locks += new_value - w.locks;
        w.locks = new_value;
        return;
    }
    case WQH_LOCK_DELAY: {
        const double old_value = q4(wqh_unnormalize(a.node, r.cls, w.system_load) / 1000.0), new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        // Undoes the display conversion of wqh_value: normalized first, then seconds to
        // milliseconds. No message is sent for this edit.
        w.system_load = wqh_normalize(a.node, new_value) * 1000.0;
        return;
    }
    case WQH_CACHE_HIT: {
        const double old_value = q4(r.cls->w.cache_hit_ratio), new_value = q4(cell);
        if (old_value == new_value) return;
        wqh_stale(a);
        wqh_say(r, "Cache Hit Ratio", old_value, new_value);
        // The ratio is held per class, so an edit on a subclass row sets it for the whole class.
        r.cls->w.cache_hit_ratio = new_value;
        return;
    }
    default: return;
    }
}

// The row's records for applying a positive cell: a missing class or
// subclass is added to the node.
bool wqh_ensure_row(CsNode *node, WqhRow &r) {
    if (!r.cls) {
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, r.class_name.c_str(), 0, 0, nullptr);
        r.cls = CsFind(node->classes, r.class_name.c_str());
        if (!r.cls) return false;
    }
    if (r.names_subclass && !r.sub) {
        LibAdd(&cur_list, nullptr, nullptr, CsHead(&r.cls->subclasses), SUBCLASS_RECORD, r.subclass_name.c_str(), 0,
               0, nullptr);
        r.sub = CsFind(r.cls->subclasses, r.subclass_name.c_str());
        if (!r.sub) return false;
    }
    return true;
}

// Recomputes the service time of every disk that has an I/O block after an apply, unless a base
// model exists. A disk with I/O but no queue takes its figure from the disk database; the others
// derive it from rate and queue.
void wqh_refresh_disks() {
    if (LibHaveBaseModel(0) || !cur_list) return;
    for (CsDisk *disk = cur_list->disks; disk; disk = disk->Next()) {
        const CsIoBlock *io = disk->Io();
        if (!io) continue;
        const double queue = disk->stats[1];
        const double service = (queue == 0.0 && io->io_rate > 0.0) ? CsGetDiskServFromDatabase(disk)
                                                                    : CsComputeDiskServ(io->io_rate, queue);
        CsInternalizeDiskServ(service, disk);
    }
}

// Both hooks are null until a dialog installs them; until then the toggle calls do nothing, which
// lets an apply run without a display.
PlToggleHook wqh_wc_sensitive = nullptr;
PlToggleHook wqh_mdl_sensitive = nullptr;

}  // namespace

// Hands back the hook that was in place, so a caller can put it back later.
PlToggleHook PlSetWcSensitiveHook(PlToggleHook hook) { return std::exchange(wqh_wc_sensitive, hook); }
PlToggleHook PlSetMdlSensitiveHook(PlToggleHook hook) { return std::exchange(wqh_mdl_sensitive, hook); }
void wcSetToggleSensitive(int which, int sensitive) {
    if (wqh_wc_sensitive) wqh_wc_sensitive(which, sensitive);
}
void mdlSetToggleSensitive(int which, int sensitive) {
    if (wqh_mdl_sensitive) wqh_mdl_sensitive(which, sensitive);
}

// ------------------------------------------------------------ layout

int WqhSetupColumnTitles(MxTableState *table, int os_type, int count_only) {
    const std::vector<WqhColumn> columns = wqh_columns(os_type);
    // The title column is not counted, so this is also the index of the last column and loops run
    // up to and including it.
    table->column_count = static_cast<int>(columns.size()) - 1;
    // The count is set even when nothing is filled in. Set-up relies on this: it calls once to
    // size the arrays and again, after allocating them, to write titles and types.
    if (count_only || !table->column_titles || !table->column_types) return table->column_count;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::snprintf(table->column_titles[c], MX_TABLE_TITLE, "%s", columns[c].title);
        table->column_types[c] = columns[c].type;
    }
    return table->column_count;
}

void WqhFreeTable(MxTableState *table) {
    if (!table) return;
    if (table->value_columns) {
        // Set-up allocates value columns 0 to column_count + 1, and this loop must match it. The
        // count therefore has to be the one from set-up, which is why a used table is freed before
        // its columns are laid out again.
        for (int c = 0; c <= table->column_count + 1; ++c) LibVfree(&table->value_columns[c]);
        LibVfree(&table->value_columns);
    }
    LibVfree(&table->edit_text);
    // The title arrays end with a null entry: freed to their end whatever
    // room the set-up gave them.
    constexpr int kEveryTitle = 1 << 20;
    MxTableFreeCol(table, kEveryTitle);
    MxTableFreeRow(table, kEveryTitle);
    // The baseline is keyed by the table's address, so it must go too, or a later table at the
    // same address could inherit it.
    wqh_loaded.erase(table);
    table->column_count = table->row_count = -1;
}

// Prepares a table for filling, first releasing what an earlier set-up left in it. With workloads
// present the rows come from the current node and the classes argument is ignored; otherwise that
// list gives the rows.
MxTableState *WqhSetupTableFor(MxTableState *table, const std::vector<std::string> &classes, int os_type) {
    if (!table) return table;
    if (table->value_columns || table->column_titles) WqhFreeTable(table);
    CsNode *node = node_ptr;
    table->active_column = table->active_row = 1;
    std::vector<std::string> titles;
    if (nworkload > 0) {
        for (CsClass *cls = node ? node->classes : nullptr; cls; cls = cls->Next()) {
            titles.emplace_back(cls->name ? cls->name : "");
            // The class name is taken from the title just added, up to its colon, so subclasses in
            // a row share it: "PAY", "PAY:day", "PAY:night".
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                titles.push_back(titles.back().substr(0, titles.back().find(':')) + ":" + (sub->name ? sub->name : ""));
        }
    } else {
        titles = classes;
    }
    const int capacity = 4 + static_cast<int>(titles.size());
    const int count = WqhSetupColumnTitles(table, os_type, 1);
    MxTableState *state = table;
    MxTableAllocCol(&state, count + 2);
    MxTableAllocRow(&state, capacity);
    WqhSetupColumnTitles(table, os_type, 0);
    int row = 0;
    // Rows are numbered from 1, so the first title goes to index 1. Titles longer than
    // MX_TABLE_TITLE allows are cut.
    for (const std::string &title : titles) std::snprintf(table->row_titles[++row], MX_TABLE_TITLE, "%s", title.c_str());
    table->row_count = row;
    table->edit_text = static_cast<char *>(LibValloc(32));
    table->text_length = 0;
    table->value_columns = static_cast<double **>(LibValloc(sizeof(double *) * static_cast<std::size_t>(count + 4)));
    for (int c = 0; c <= count + 1; ++c)
        table->value_columns[c] = static_cast<double *>(LibValloc(sizeof(double) * static_cast<std::size_t>(row + 4)));
    wqh_loaded.erase(table);
    // Called for its effect: it creates a baseline of zeros in the table's new size.
    wqh_loaded_of(table);
    return table;
}

MxTableState *WqhSetupTable(MxTableState *table, MxPairedSelection *, MxPairedSelection *class_selection,
                            int os_type) {
    return WqhSetupTableFor(table, nworkload > 0 ? std::vector<std::string>{} : setup_class_titles(class_selection),
                            os_type);
}

std::vector<std::string> setup_class_titles(MxPairedSelection *class_selection) {
    // Slots 4 and 5 of the selection hold the first and the second list; a null selection leads
    // straight to the node's classes, without the total class.
    Widget *places = class_selection ? class_selection->widgets : nullptr;
    std::vector<std::string> titles = MxListItemTexts(places ? places[5] : nullptr);
    // Nothing moved into the second list (the editing windows fill the first
    // with every class definition): the first list's classes, else the
    // node's own.
    if (titles.empty()) titles = MxListItemTexts(places ? places[4] : nullptr);
    if (titles.empty() && node_ptr)
        for (const CsClass *cls = node_ptr->classes; cls; cls = cls->Next())
            if (cls->name && cls != node_ptr->total_class) titles.emplace_back(cls->name);
    return titles;
}

// ------------------------------------------------------------ loading

void WqhFillTableData(MxTableState *table) {
    CsNode *node = node_ptr;
    if (!table || !table->value_columns || !node) return;
    auto &loaded = wqh_loaded_of(table);
    // Only the visible window is loaded, clipped to the table and to indexes from 1. Cells outside
    // it keep their value and their baseline, so they do not turn into edits.
    const int last_column = std::min(table->last_visible_column, table->column_count);
    const int last_row = std::min(table->last_visible_row, table->row_count);
    for (int c = std::max(table->first_visible_column, 1); c <= last_column; ++c) {
        const int type = table->column_types[c];
        if (type == WQH_TITLE) continue;
        for (int r = std::max(table->first_visible_row, 1); r <= last_row; ++r) {
            const WqhRow row = wqh_row(table, r, node);
            // A row whose class is not in the node is left alone; a positive figure entered there
            // makes WqhExtract add the class.
            if (!row.cls) continue;
            const double value = wqh_value(node, row, type);
            table->value_columns[c][r] = value;
            // Cell and baseline get the identical double, so the exact comparison in WqhExtract
            // holds until the cell is changed.
            loaded[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = value;
        }
    }
}

// ------------------------------------------------------------ applying

int WqhExtract(MxTableState *table) {
    // Returns 0 if there is no table, node, total class or value storage, and 1 otherwise, even
    // when no cell had changed.
    CsNode *node = node_ptr;
    if (!table || !node || !node->total_class || !table->value_columns) return 0;
    auto &loaded = wqh_loaded_of(table);
    WqhApply a{node, node->total_class, node->total_class->w.transactions, wqh_elapsed(node)};
    for (int c = 1; c <= table->column_count; ++c) {
        const int type = table->column_types[c];
        for (int r = 1; r <= table->row_count; ++r) {
            const double cell = table->value_columns[c][r];
            double &was = loaded[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (cell == was) continue;
            // The baseline moves on before the edit is tried, so a cell whose edit is ignored or
            // refused is not tried again until it changes once more.
            was = cell;
            // Looked up again for each cell, because an earlier cell of the same row may just have
            // added the class or subclass.
            WqhRow row = wqh_row(table, r, node);
            // Only a positive figure creates missing records; zero or less in such a row is passed
            // over.
            if ((!row.cls || (row.names_subclass && !row.sub)) && (cell <= 0.0 || !wqh_ensure_row(node, row)))
                continue;
            wqh_apply_cell(a, row, type, cell);
        }
    }
    // The order of cells no longer matters here: totals, memory coefficients and disk service
    // times are brought up to date once, after the last edit.
    if (a.changed) {
        CsAggregate(cur_list);
        CsResetMemoryCoeff(node);
        wqh_refresh_disks();
    }
    // Depends on servers existing, not on an edit having been made, so the toggles are also
    // enabled by an apply that changed nothing.
    if (nsservers > 0) {
        wcSetToggleSensitive(4, 1);
        mdlSetToggleSensitive(5, 1);
        if (CpVeditTransaction) CsRecomputeSserverTxns(cur_list);
    }
    return 1;
}

// Editing shows more than plain display: an arrival rate of 1.23456 reads "1.2346" in the table
// and "1.23456" in the edit field. Priority and working set are whole numbers in both, and type
// codes above 20 stay blank unless edited.
std::string WqhCellText(int type, double value, bool editing) {
    const char *format = "%.3f";
    if (type == WQH_ARRIVAL)
        format = editing ? "%.5f" : "%.4f";
    else if (type == WQH_PRIORITY || type == WQH_WORKING_SET || (!editing && type >= 15 && type <= 18))
        format = "%.0f";
    else if (type > 20 && !editing)
        return " ";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The limits for a column's input, chosen by type code: growth, transactions and arrival rate use
// the signed range, the cache hit ratio must lie between 0 and 100, and the remaining types share
// the amount range.
TblRange WqhColumnRange(int type) {
    // Transactions and arrival rates of 0 or less take their defaults.
    if (type == WQH_GROWTH || type == WQH_TRANS || type == WQH_ARRIVAL) return kTblSigned;
    if (type == WQH_CACHE_HIT) return {0.0, 100.0};
    return kTblAmount;
}
