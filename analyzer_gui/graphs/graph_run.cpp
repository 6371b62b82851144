// The shared skeleton of the graph-series builders.
#include "graph_run.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "di_classes.h"
#include "di_reduce.h"
#include "di_workload.h"
#include "lib_avltree.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"

// Carries one builder run from the request to the finished graph set. Begin clears what an earlier
// run left in the tree, loads the workload classes and makes the charts. For each interval the
// builder calls Accept and then the charting methods, which write at slot_; disks, images, users
// and file systems also go into global trees. End draws the top-ten lists from those trees, fills
// gaps, stacks the traces and hands the set over. The destructor records whether the series was
// damaged and clears the global pointers into the run's arrays.
int have_class_def = 0;

namespace {

// Whether the last run ended on a damaged file of its series.
bool graph_run_last_damaged = false;

// The format must take an integer and then a string. A null name prints as empty, and the result
// is cut at 599 characters.
std::string format_name(const char *format, int number, const char *name) {
    char buffer[600];
    std::snprintf(buffer, sizeof buffer, format, number, name ? name : "");
    return buffer;
}

std::string format_disk(const char *format, const std::string &name) {
    char buffer[600];
    std::snprintf(buffer, sizeof buffer, format, name.c_str());
    return buffer;
}

// These charts get 11 sets, ten for the entries and one for Others. A key that End fills as a
// top-ten list has to be named here, or its chart would be sized by its trace names instead.
bool is_top_ten(const std::string &key) {
    for (const char *k : {"CPUTOP10IMG", "CPUTOP10USR", "DOP10", "DKB10", "DQL10", "DUT10", "DRT10", "DSKSPUTIL",
                          "DUS10"})
        if (key == k) return true;
    return false;
}

// The per-disk graphs: item code, label, title, y title, readout, traces.
struct DiskItemDef {
    const char *code;
    const char *label;
    const char *title;
    const char *y_title;
    const char *readout;
    std::vector<std::pair<const char *, const DiDataStyle *>> traces;
};

const std::vector<DiskItemDef> &disk_items() {
    // Built once. The order is that of a disk's submenu, and the codes are what Disk finds the
    // graphs by; the %s in titles and trace names takes the disk name.
    static const std::vector<DiskItemDef> items = {
        {"DskOps", "I/O Rate", "I/O rate for %s", "I/Os per second", "%s %.1f/s  ",
         {{"%s Reads", &DiGreen}, {"%s Writes", &DiRed}}},
        {"DskData", "Data Rate", "Data rate for %s", "Kbytes per second", "%s %.1fKb/s  ",
         {{"%s ReadKB", &DiGreen}, {"%s WriteKB", &DiRed}}},
        {"Qlen", "Queue Length", "Queue length for %s", "Qlen", "%s  %.1f", {{"%s qlen", &DiRed}}},
        {"Util", "Device Utilization", "Utilization for %s", "% Device Utilization", "%s %.1f%% ",
         {{"%s util", &DiRed}}},
        {"Space", "Space Allocation", "Space Allocation for %s", "GBytes", "%s %.1f ",
         {{"%s GB free", &DiGreen}, {"%s GB used", &DiRed}}},
        {"WaitSrvT", "Wait/Service Time", "Wait/Service Time for %s", "Time (ms)", "%s %.1f%ms ",
         {{"%s WaitTime", &DiRed}, {"%s ServiceTime", &DiBlue}}},
        {"RespT", "Response Time", "Response Time for %s", "Time (ms)", "%s %.1f%ms ", {{"%s RespTime", &DiRed}}},
    };
    return items;
}

GraphDescriptor *disk_item(GraphMenu *entry, std::string_view code) {
    // Null is an ordinary answer, as for a disk whose submenu was made without the Space item;
    // Disk then skips those values.
    for (GraphMenu *m = entry->submenu; m && !m->code.empty(); ++m)
        if (m->code == code) return m->descriptor;
    return nullptr;
}

}  // namespace

// Current only once the GraphRun has been destroyed, since its destructor stores the flag. It lets
// a caller tell a null set caused by damage from one caused by an empty interval.
bool DiGraphSeriesDamaged() { return graph_run_last_damaged; }

// After this the next Begin loads the workload classes again instead of keeping those of earlier
// runs.
void DiResetGraphRun() {
    have_class_def = 0;
    graph_run_last_damaged = false;
    FreeOldStructures();
    cpu_util_array = nullptr;
    aggregate_of_proccpu = nullptr;
}

namespace digraph {

namespace {

// The records carrying the latest dump stamp; all of them when none is
// stamped.
template <typename R>
std::vector<R *> run_latest_stamp(R *head) {
    std::vector<R *> records = InFileOrder(head);
    std::int64_t latest = 0;
    for (const R *r : records) latest = std::max(latest, r->recordTime.seconds);
    if (latest <= 0) return records;
    // One stamped record is enough to drop the unstamped ones as well: stamps 0, 100, 160 and 160
    // keep the last two.
    std::erase_if(records, [latest](const R *r) { return r->recordTime.seconds != latest; });
    return records;
}

// The last record of each key, in file order.
template <typename R, typename Key>
std::vector<R *> run_last_of_each(R *head, Key key_of) {
    std::vector<R *> records = InFileOrder(head);
    std::vector<R *> kept;
    // Holds each key's place in kept, so a later record replaces the earlier one where it stands:
    // process ids 5, 7, 5 leave the second 5 first and then 7.
    std::map<decltype(key_of(records.front())), std::size_t> at;
    for (R *r : records) {
        const auto [place, added] = at.try_emplace(key_of(r), kept.size());
        if (added) kept.push_back(r);
        else kept[place->second] = r;
    }
    return kept;
}

std::string run_text(const char *text) { return text ? text : ""; }

}  // namespace

std::vector<ZkdCtxMac *> LastDump(ZkdCtxMac *head) { return run_latest_stamp(head); }
std::vector<ZkdCtxDsk *> LastDump(ZkdCtxDsk *head) { return run_latest_stamp(head); }

std::vector<ZkdCtxProc *> LastDump(ZkdCtxProc *head) {
    bool stamped = false;
    // A single stamped record decides for stamps; process ids are used only when no record has
    // one.
    for (const ZkdCtxProc *p = head; p && !stamped; p = p->next) stamped = p->recordTime.seconds > 0;
    if (stamped || !head) return run_latest_stamp(head);
    return run_last_of_each(head, [](const ZkdCtxProc *p) { return p->pid; });
}

std::vector<ZkdCtxFileSys *> LastDump(ZkdCtxFileSys *head) {
    if (!head) return {};
    return run_last_of_each(head, [](const ZkdCtxFileSys *f) {
        // The zero byte separates the two names, so that "ab" with "c" and "a" with "bc" do not
        // share a key.
        return run_text(f->fileSystemName) + '\0' + run_text(f->mountPoint);
    });
}

std::vector<ZkdCtxNIC *> LastDump(ZkdCtxNIC *head) {
    if (!head) return {};
    return run_last_of_each(head, [](const ZkdCtxNIC *n) { return run_text(n->nicName); });
}

GraphRun::GraphRun(DiPlatform platform, DiCmdLine *request)
    : platform_(platform), request_(request), tree_(DiGraphTree(platform)) {}

GraphRun::~GraphRun() {
    graph_run_last_damaged = damaged_;
    if (ctx_.dataPath || ctx_.nodeName) zkdMemFreeDataContext(&ctx_, 1);
    // The run's arrays end with it.
    if (aggregate_of_proccpu == aggregate_.data()) aggregate_of_proccpu = nullptr;
    cpu_util_array = nullptr;
}

void GraphRun::ClearTree() {
    // Slot 0 of the LAN menu is left alone, as adapters take slots 1 to DI_LAN_SLOTS.
    if (tree_.lan)
        for (int n = 1; n <= DI_LAN_SLOTS; ++n) {
            tree_.lan[n].code.clear();
            tree_.lan[n].label.clear();
        }
    if (tree_.disks)
        for (int n = 0; n < DI_DISK_ENTRIES; ++n) {
            // An empty code marks the entry as free and also ends the menu for the walks. The
            // submenu pointer goes too, because the entries it leads to are held by run_arrays,
            // which is emptied below.
            tree_.disks[n].code.clear();
            tree_.disks[n].label.clear();
            tree_.disks[n].submenu = nullptr;
        }
    if (tree_.nt_cpus)
        for (int n = 0; n < DI_NT_CPU_ENTRIES; ++n) {
            tree_.nt_cpus[n].code.clear();
            tree_.nt_cpus[n].label.clear();
            tree_.nt_cpus[n].descriptor->chart_data = nullptr;
        }
    tree_.run_arrays.clear();
    tree_.run_descriptors.clear();
    // A builder may change y_max during a run, so the saved limits are put back. The charts
    // belonged to an earlier set and must no longer be reached through these descriptors.
    for (std::size_t i = 0; i < tree_.items.size(); ++i) {
        tree_.items[i].second->chart_data = nullptr;
        tree_.items[i].second->y_max = tree_.item_y_max[i];
    }
    for (GraphDescriptor *e : tree_.entitlement)
        if (e) e->y_max = 0;
}

bool GraphRun::Begin(const std::vector<const char *> &memory_files) {
    // Clearing comes before the request is checked, so a refused request leaves no graphs of an
    // earlier run in the tree.
    wip_ = DiWipState{};
    FreeOldStructures();
    ClearTree();
    if (!zkdunixProcessDataCheckInput(request_)) {
        LibMessage("NO_DATA_IN_INTERVAL");
        return false;
    }
    const std::time_t start = LibMktime(request_->start_time);
    const std::time_t end = LibMktime(request_->end_time);
    // A negative start or an end before the start is reported in the same way as an interval
    // without data.
    if (start < 0 || end < start) {
        LibMessage("NO_DATA_IN_INTERVAL");
        return false;
    }
    // The reader's close frees the context's buffers.
    ctx_.nodeName = static_cast<char *>(LibValloc(ZKD_CTX_NODE_SIZE));
    ctx_.dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
    std::snprintf(ctx_.dataPath, ZKD_CTX_PATH_SIZE, "%s", request_->zkdunix_path);
    ctx_.intervalStart = start;
    ctx_.intervalEnd = end;

    set_ = std::make_unique<DiGraphSet>();
    set_->menu_root = tree_.root;
    set_->tree = &tree_;
    set_->start_time = start;
    set_->end_time = end;
    start_minute_ = static_cast<long>(start / 60);
    // There is one slot a minute: a start at 0 seconds and an end at 3600 give 62, and the arrays
    // get one element more. The end itself falls on slot 60.
    intervals_count_ = static_cast<int>(end / 60 - start_minute_ + 2);
    set_->intervals_count = intervals_count_;
    intervals_count = intervals_count_;

    // Workload classes, once per process: the request's memory file, the
    // platform's files, then the built-in classes.
    if (!have_class_def) {
        // A file is tried only while none before it has worked, so the request's own file wins
        // over the platform's.
        if (request_->memory_file && request_->memory_file[0])
            have_class_def = DiRestoreMemoryFile(request_->memory_file);
        for (const char *f : memory_files)
            if (!have_class_def) have_class_def = DiRestoreMemoryFile(f);
        if (!have_class_def) {
            DiConstructDefaultClassesUNIX();
            have_class_def = 1;
        }
    }
    classes_ = 0;
    // A class number is a place in this list. The count sizes the class charts, so it has to be
    // taken before MakeCharts.
    for (UserClassDef *c = class_list; c; c = c->next) ++classes_;

    aggregate_.assign(intervals_count_ + 1, DI_GRAPH_HOLE);
    // The extra last element starts at 0, while the others start as missing.
    aggregate_[intervals_count_] = 0;
    aggregate_of_proccpu = aggregate_.data();
    x_ = std::make_shared<std::vector<float>>(intervals_count_ + 1);
    for (int i = 0; i <= intervals_count_; ++i) (*x_)[i] = static_cast<float>(i);
    MakeCharts();
    // The charts exist only after MakeCharts, so these pointers cannot be taken earlier.
    cpu_util_array = Chart("CPU")->Set(0);
    cpu_classes_ = Chart("CPUWKLD");
    count_classes_ = Chart("PRCWKLD");
    class_of_.clear();
    return true;
}

void GraphRun::MakeCharts() {
    const int points = intervals_count_ + 1;
    int position = 0;
    charts_.clear();
    for (auto &[key, d] : tree_.items) {
        std::unique_ptr<DiChartData> chart;
        // A key can carry a suffix after #. Only the part before it chooses the kind of chart,
        // while charts_ is filled under the whole key.
        const std::string code = key.substr(0, key.find('#'));
        if (code == "CPUPP" || code == "ACPUS") {
            // No set exists until Processors meets a processor and claims a trace for it.
            chart = MakeDataNull(DI_MAX_TRACES, points, x_);
            for (auto &n : d->trace_names) n.clear();
        } else if (code.starts_with("LANOVR")) {
            // This case has to come before the plain LAN one, which would match these keys too.
            // The sets are made when an adapter first appears.
            chart = MakeDataNull(50, points, x_);
            for (int k = 0; k < 50; ++k) d->trace_names[k].clear();
        } else if (code.starts_with("LAN")) {
            chart = MakeDataNull(50, points, x_);
            if (code.ends_with("PKTS")) d->title = "xxx Packet Rates";
            else if (code.ends_with("DATA")) d->title = "xxx Data Rates";
            else d->title = "xxx Error Event Rate";
        } else if (is_top_ten(code)) {
            chart = MakeData(11, points, x_);
            for (auto &n : d->trace_names) n.clear();
        } else if (code == "CPUWKLD" || code == "PRCWKLD") {
            chart = MakeData(classes_, points, x_);
            for (auto &n : d->trace_names) n.clear();
        } else {
            // A graph with fixed traces gets one set for each name before the first empty one.
            int sets = 0;
            while (sets < DI_MAX_TRACES && !d->trace_names[sets].empty()) ++sets;
            chart = MakeData(sets, points, x_);
        }
        d->chart_data = set_->Own(std::move(chart));
        charts_[key] = d->chart_data;
        if (position < DI_CHART_TABLE_USED) set_->chart_table[position] = d->chart_data;
        ++position;
    }
    for (GraphDescriptor *e : tree_.entitlement)
        if (e) e->chart_data = set_->Own(MakeData(1, points, x_));
    disk_kb_total_ = set_->Own(MakeData(1, points, x_));
    set_->chart_table[1200] = disk_kb_total_;
    if (tree_.entitlement[0]) set_->chart_table[1201] = tree_.entitlement[0]->chart_data;
    if (tree_.entitlement[1]) set_->chart_table[1202] = tree_.entitlement[1]->chart_data;
    set_->overlay_data = set_->Own(MakeData(1, points, x_));
    // A point that is never written must read as missing and not as 0, so the zeros from MakeData
    // are overwritten. Sets added later bring the same mark through NewSet.
    for (const auto &c : set_->charts)
        for (auto &y : c->y) std::fill(y.begin(), y.end(), DI_GRAPH_HOLE);
}

DiChartData *GraphRun::NewChart(int sets) {
    DiChartData *c = set_->Own(MakeData(sets, intervals_count_ + 1, x_));
    for (auto &y : c->y) std::fill(y.begin(), y.end(), DI_GRAPH_HOLE);
    return c;
}

DiChartData *GraphRun::ReplaceChart(const char *key, int sets) {
    GraphDescriptor *d = tree_.Item(key);
    if (!d) return nullptr;
    DiChartData *old = d->chart_data;
    d->chart_data = NewChart(sets);
    charts_[key] = d->chart_data;
    // The old chart stays in the set, so pointers taken from it earlier remain valid but no longer
    // lead to the chart that is drawn.
    for (auto &entry : set_->chart_table)
        if (entry == old) entry = d->chart_data;
    return d->chart_data;
}

// Rounds to the nearest minute: 149 seconds after the start is slot 2, and 150 is slot 3. It reads
// set_, so it works only after Begin and before End gives the set away.
int GraphRun::SlotNearest(std::time_t end) const {
    return static_cast<int>(std::lround(static_cast<double>(end - set_->start_time) / 60.0));
}

bool GraphRun::Accept(int slot) {
    // A refusal leaves slot_ as it was, so the caller must skip the interval, or its values would
    // land in the slot accepted before.
    if (slot == last_slot_ || !InRange(slot)) return false;
    last_slot_ = slot;
    slot_ = slot;
    return true;
}

bool GraphRun::Progress() {
    const bool motif = LibGetUI() == LIB_UI_MOTIF;
    if (processed_++ == 0) {
        // Taken from the first accepted interval and kept for the whole run: 300 seconds give 5,
        // and End then joins samples up to 6 slots apart.
        drift_gap = ctx_.config ? static_cast<int>(ctx_.config->intervalLength / 60) : 0;
        if (motif) {
            std::snprintf(wip_.label, sizeof wip_.label, "%s", ctx_.dataPath ? ctx_.dataPath : "");
            wip_.finished = 0;
            wip_.start = set_->start_time;
            wip_.end = set_->end_time;
            DiCreateWIP(&wip_);
        } else {
            LibMessage("GRAPH_PROCESSING", ctx_.dataPath ? ctx_.dataPath : "");
        }
    }
    // Under Motif the progress window can end the run: a finished flag seen before or after the
    // update tells the builder to stop reading.
    if (!motif) return true;
    if (wip_.finished) return false;
    std::snprintf(wip_.label, sizeof wip_.label, "%s", ctx_.dataPath ? ctx_.dataPath : "");
    wip_.current = ctx_.intervalEnd;
    DiUpdateWIP(&wip_);
    return !wip_.finished;
}

DiChartData *GraphRun::Chart(const char *key) const {
    const auto found = charts_.find(key);
    return found == charts_.end() ? nullptr : found->second;
}

void GraphRun::Put(const char *key, int k, double v) const {
    DiChartData *c = Chart(key);
    if (!c) return;
    // An unknown key, a missing set or a slot outside the chart is passed over silently, so a
    // builder can put values for a graph the tree does not have.
    if (float *s = c->Set(k); s && slot_ >= 0 && slot_ < c->npoints) s[slot_] = static_cast<float>(v);
}

void GraphRun::PutAll(const char *key, std::initializer_list<double> values) const {
    int k = 0;
    for (double v : values) Put(key, k++, v);
}

void GraphRun::Add(DiChartData *c, int k, int slot, double v) {
    if (!c) return;
    float *s = c->Set(k);
    if (!s || slot < 0 || slot >= c->npoints) return;
    // The mark of a missing point is itself a number, so it has to become 0 before anything is
    // added to it.
    if (s[slot] == DI_GRAPH_HOLE) s[slot] = 0;
    s[slot] += static_cast<float>(v);
}

double GraphRun::Processors(const std::vector<ZkdCtxMac *> &records, const char *format, Modes *modes, int limit) {
    // One record per processor: a repeated one takes the later values.
    std::map<int, const ZkdCtxMac *> by_id;
    int taken = 0;
    for (const ZkdCtxMac *r : records) {
        // The limit counts different processors, and a negative one means no limit.
        if (limit >= 0 && taken >= limit) break;
        if (!by_id.count(r->cpuId)) ++taken;
        by_id[r->cpuId] = r;
    }
    DiChartData *pp = Chart("CPUPP");
    DiChartData *active = Chart("ACPUS");
    GraphDescriptor *ppd = tree_.Item("CPUPP");
    GraphDescriptor *ad = tree_.Item("ACPUS");
    Modes m{};
    double busy_sum = 0;
    for (const auto &[id, r] : by_id) {
        char name[64];
        std::snprintf(name, sizeof name, format, id);
        int pos = -1;
        // A processor keeps the trace it claimed in an earlier interval, with the same number in
        // both graphs, and the first empty name is the next free trace. When none is left pos
        // stays -1, and the processor counts only in the averages.
        for (int k = 0; ppd && k < DI_MAX_TRACES; ++k) {
            if (ppd->trace_names[k] == name) {
                pos = k;
                break;
            }
            if (ppd->trace_names[k].empty()) {
                ppd->trace_names[k] = name;
                if (ad) ad->trace_names[k] = name;
                if (pp) pp->NewSet(k, DI_GRAPH_HOLE, 0);
                if (active) active->NewSet(k, DI_GRAPH_HOLE, 0);
                pos = k;
                break;
            }
        }
        double total = r->userTime + r->niceTime + r->systemTime + r->idleTime + r->waitTime;
        if (total > 0) {
            m.user += 100 * r->userTime / total;
            m.nice += 100 * r->niceTime / total;
            m.system += 100 * r->systemTime / total;
            m.idle += 100 * r->idleTime / total;
            m.wait += 100 * r->waitTime / total;
        } else {
            // A processor with all times at 0 is 0 percent busy but still counted, so together
            // with one at 50 percent it gives an average of 25.
            total = 1;
        }
        const double busy = 100 * (r->userTime + r->niceTime + r->systemTime) / total;
        busy_sum += busy;
        if (pos >= 0) {
            // slot_ is used here without a range check, so Accept must have taken the slot first.
            if (pp && pp->Set(pos)) pp->Set(pos)[slot_] = static_cast<float>(busy);
            if (active && active->Set(pos)) active->Set(pos)[slot_] = 1.0f;
        }
        ++m.count;
    }
    if (m.count > 0) {
        m.user /= m.count;
        m.nice /= m.count;
        m.system /= m.count;
        m.idle /= m.count;
        m.wait /= m.count;
        busy_sum /= m.count;
    }
    if (modes) *modes = m;
    return m.count > 0 ? std::clamp(busy_sum, 0.0, 100.0) : 0.0;
}

GraphMenu *GraphRun::DiskEntry(const std::string &name, bool space_item, bool single_traces) {
    GraphMenu *free_entry = nullptr;
    for (int n = 0; n < DI_DISK_ENTRIES; ++n) {
        GraphMenu &e = tree_.disks[n];
        // Entries fill from the front, so the first empty one ends the search and becomes the
        // place of a new disk. A full menu gives null.
        if (!e.code.empty() && e.label == name) return &e;
        if (e.code.empty() && !free_entry) free_entry = &e;
        if (e.code.empty()) break;
    }
    if (!free_entry) return nullptr;
    GraphMenu &e = *free_entry;
    e.code = "NDsk";
    e.label = name;
    e.widget_class = DiItemKind::Toggle;
    e.descriptor = nullptr;
    e.toggle_kind = 0;
    // At most seven of the nine items are used, so empty ones remain to end the submenu.
    tree_.run_arrays.emplace_back(9);
    e.submenu = tree_.run_arrays.back().data();
    int i = 0;
    const int points = intervals_count_ + 1;
    for (const DiskItemDef &def : disk_items()) {
        // i does not advance here, because an empty item in the middle would end the submenu
        // early.
        if (std::string_view(def.code) == "Space" && !space_item) continue;
        GraphMenu &item = e.submenu[i];
        item.code = def.code;
        item.label = def.label;
        item.widget_class = DiItemKind::Toggle;
        item.toggle_kind = i == 0 ? 3 : 0;
        tree_.run_descriptors.emplace_back();
        GraphDescriptor &d = tree_.run_descriptors.back();
        d.title = format_disk(def.title, name);
        d.y_title = def.y_title;
        d.readout_format = def.readout;
        std::size_t traces = def.traces.size();
        if (single_traces && (item.code == "DskOps" || item.code == "DskData")) {
            d.trace_names[0] = format_disk(item.code == "DskOps" ? "%s Reads+Writes" : "%s ReadKB+WriteKB", name);
            d.trace_styles[0] = &DiGreen;
            traces = 1;
        } else {
            for (std::size_t k = 0; k < traces; ++k) {
                d.trace_names[k] = format_disk(def.traces[k].first, name);
                d.trace_styles[k] = def.traces[k].second;
            }
        }
        d.chart_data = set_->Own(MakeDataNull(static_cast<int>(traces), points, x_));
        // A disk may first appear in the middle of a run, so its earlier slots are marked as
        // missing.
        for (std::size_t k = 0; k < traces; ++k) d.chart_data->NewSet(static_cast<int>(k), DI_GRAPH_HOLE, 0);
        item.descriptor = &d;
        ++i;
    }
    return &e;
}

void GraphRun::Disk(const DiskValues &d, bool space_item, bool single_traces, bool plain_wait) {
    const char *name = d.name.c_str();
    // These calls feed the trees behind End's top-ten lists. They come before the menu lookup, so
    // a disk still takes part when the menu has no room for it.
    DiAssignToDisk(name, slot_, static_cast<float>(d.ops));
    DiAssignToDiskD(name, slot_, static_cast<float>(d.kbps));
    DiAssignToDiskU(name, slot_, static_cast<float>(d.util));
    DiAssignToDiskQ(name, slot_, static_cast<float>(d.queue));
    DiAssignToDiskS(name, slot_, static_cast<float>(d.space));
    DiAssignToDiskR(d.tree_name.c_str(), slot_, static_cast<float>(d.response));
    GraphMenu *entry = DiskEntry(d.name, space_item, single_traces);
    if (!entry) return;
    auto put = [&](std::string_view code, std::initializer_list<double> values) {
        GraphDescriptor *g = disk_item(entry, code);
        if (!g || !g->chart_data) return;
        int k = 0;
        for (double v : values)
            if (float *s = g->chart_data->Set(k++)) s[slot_] = static_cast<float>(v);
    };
    if (single_traces) {
        // The disk's transfers and data rate, also where the record does not
        // split them into reads and writes.
        put("DskOps", {d.ops});
        put("DskData", {d.kbps});
    } else {
        put("DskOps", {d.reads, d.writes});
        put("DskData", {d.read_kb, d.write_kb});
    }
    put("Qlen", {d.queue});
    put("Util", {d.util});
    double wait = d.response - d.service;
    if (!plain_wait) wait = wait > d.service ? wait - d.service : 0;
    put("WaitSrvT", {wait, d.service});
    put("RespT", {d.response});
    put("Space", {d.space_free_gb, d.space_used_gb});
}

GraphRun::DiskTotals GraphRun::Disks(ZkdCtxDsk *list, bool space_item, bool single_traces) {
    DiskTotals totals;
    for (ZkdCtxDsk *d : LastDump(list)) {
        // A record without a name cannot be matched to a menu entry, and it is left out of the
        // totals as well.
        if (!d->diskName || !d->diskName[0]) continue;
        const DiskValues v = SolarisDiskValues(*d, d->diskName);
        totals.ops += v.ops;
        totals.kbps += v.kbps;
        Disk(v, space_item, single_traces);
    }
    return totals;
}

int GraphRun::ProcessShares(ZkdCtxProc *list, int cpus, double seconds) {
    int processes = 0;
    for (ZkdCtxProc *p : LastDump(list)) {
        // The share is of what all processors could give: 30 CPU seconds on 2 processors in 300
        // seconds are 5 percent. With no processors or no time it is 0, and the process still
        // counts.
        const double pct = cpus > 0 && seconds > 0
                               ? (static_cast<double>(p->systemCpuSeconds) + p->userCpuSeconds) * 100.0 / cpus / seconds
                               : 0.0;
        Process(p->userName, p->command, pct);
        ++processes;
    }
    return processes;
}

void GraphRun::FileSystems(ZkdCtxFileSys *list, const char *format) {
    for (ZkdCtxFileSys *fs : LastDump(list)) {
        char label[600];
        // The format takes the file system's name first and its mount point second; a missing one
        // prints as empty.
        std::snprintf(label, sizeof label, format, fs->fileSystemName ? fs->fileSystemName : "",
                      fs->mountPoint ? fs->mountPoint : "");
        DiAssignToFileSystem(label, slot_, static_cast<float>(DiFileSystemUtilisation(*fs)));
    }
}

void GraphRun::Adapter(const ZkdCtxNIC &nic) {
    const std::string name = nic.nicName ? nic.nicName : "";
    // Only names that end in a digit are charted, so en0 passes and a bare en does not.
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.back()))) return;
    GraphDescriptor *pk = tree_.Item("LANOVRPKTS");
    GraphDescriptor *dt = tree_.Item("LANOVRDATA");
    if (!pk || !dt || !pk->chart_data || !dt->chart_data) return;
    const std::string in = name + " Inbound", out = name + " Outbound";
    int pair = -1;
    for (int p = 0; p < DI_LAN_SLOTS; ++p) {
        // Adapter p has traces 2p and 2p+1 in both overview graphs, inbound first, so the third
        // adapter met takes 4 and 5.
        if (pk->trace_names[2 * p] == in) {
            pair = p;
            break;
        }
        if (pk->trace_names[2 * p].empty()) {
            for (GraphDescriptor *g : {pk, dt}) {
                g->trace_names[2 * p] = in;
                g->trace_names[2 * p + 1] = out;
                // The current slot starts at 0 for the sums below, while earlier slots stay
                // missing.
                for (int k : {2 * p, 2 * p + 1}) g->chart_data->NewSet(k, DI_GRAPH_HOLE, 0)[slot_] = 0;
            }
            pair = p;
            break;
        }
    }
    // When every pair is taken, the adapter gets no menu entry of its own either.
    if (pair < 0) return;
    Add(pk->chart_data, 2 * pair, slot_, nic.inPacketRate);
    Add(pk->chart_data, 2 * pair + 1, slot_, nic.outPacketRate);
    // Adapter bytes are divided by 1000, unlike the disk figures, which use 1024.
    Add(dt->chart_data, 2 * pair, slot_, nic.inByteRate / 1000.0);
    Add(dt->chart_data, 2 * pair + 1, slot_, nic.outByteRate / 1000.0);

    GraphMenu *entry = nullptr;
    // All slots are searched for the name before an empty one is claimed, so an adapter seen
    // before does not get a second entry.
    for (int n = 1; n <= DI_LAN_SLOTS && !entry; ++n)
        if (!tree_.lan[n].code.empty() && tree_.lan[n].label == name) entry = &tree_.lan[n];
    for (int n = 1; n <= DI_LAN_SLOTS && !entry; ++n) {
        GraphMenu &e = tree_.lan[n];
        if (!e.code.empty()) continue;
        e.code = "LAN";
        e.label = name;
        for (int j = 0; j < 3; ++j) {
            GraphDescriptor *g = e.submenu[j].descriptor;
            g->title = name;
            // The third graph has one set more than the other two, for the collisions.
            for (int k = 0; k < (j == 2 ? 3 : 2); ++k) g->chart_data->NewSet(k, DI_GRAPH_HOLE, 0)[slot_] = 0;
        }
        entry = &e;
    }
    if (!entry) return;
    DiChartData *p = entry->submenu[0].descriptor->chart_data;
    DiChartData *d = entry->submenu[1].descriptor->chart_data;
    DiChartData *e = entry->submenu[2].descriptor->chart_data;
    Add(p, 0, slot_, nic.inPacketRate);
    Add(p, 1, slot_, nic.outPacketRate);
    Add(d, 0, slot_, nic.inByteRate / 1000.0);
    Add(d, 1, slot_, nic.outByteRate / 1000.0);
    Add(e, 0, slot_, nic.inErrorRate);
    Add(e, 1, slot_, nic.outErrorRate);
    Add(e, 2, slot_, nic.collisionRate);
}

void GraphRun::Process(const char *user, const char *command, double cpu_percent, double count) {
    // The matching of a user and command does not change within a run.
    std::string key = user ? user : "";
    // Null and empty names share a key, which is right because both are matched as empty text.
    key.push_back('\0');
    key += command ? command : "";
    auto found = class_of_.find(key);
    if (found == class_of_.end())
        found = class_of_.emplace(key, DiAssignToClassUNIX(class_list, other_class, user ? user : "",
                                                           command ? command : "")).first;
    const int cls = found->second;
    if (slot_ >= 0 && slot_ <= intervals_count_) {
        // This sums the slot over all processes given here, including those whose class number has
        // no chart.
        if (aggregate_[slot_] == DI_GRAPH_HOLE) aggregate_[slot_] = 0;
        aggregate_[slot_] += static_cast<float>(cpu_percent);
    }
    // A class number outside the charts skips only the class graphs; the image and the user still
    // get the share.
    if (cls >= 0 && cls < classes_) {
        Add(cpu_classes_, cls, slot_, cpu_percent);
        Add(count_classes_, cls, slot_, count);
    }
    DiAssignToImageUNIX(command ? command : "", slot_, static_cast<float>(cpu_percent));
    DiAssignToUser(user ? user : "", slot_, static_cast<float>(cpu_percent));
}

void GraphRun::TopTen(TopTenEntry *list, const char *key, const TopTenStyle &style, const float *others_from) {
    GraphDescriptor *d = tree_.Item(key);
    if (!d || !d->chart_data) return;
    DiChartData &c = *d->chart_data;
    int n = 0;
    for (TopTenEntry *e = list; e && n < 10; e = e->next, ++n) {
        auto *series = static_cast<float *>(e->series);
        // Rescaling changes the entry's own series in place, so it has to come before the copy.
        if (style.rescale) CalculatePercentCpu(series);
        d->trace_names[n] = format_name(style.format, n + style.first, e->name);
        // The copy takes intervals_count_ + 1 values, so the series must be at least that long. An
        // entry without a series keeps its name and an unwritten set.
        if (series) c.y[n].assign(series, series + intervals_count_ + 1);
    }
    c.nsets = n;
    if (style.others && others_from) {
        d->trace_names[n] = "Others";
        std::vector<float> &o = c.y[n];
        o.assign(intervals_count_ + 1, DI_GRAPH_HOLE);
        for (int j = 0; j < intervals_count_; ++j) {
            // Others is what the listed entries leave of the whole: 60 less 25 and 15 is 20, and
            // it does not go below 0. A value of 0 or less is copied unchanged.
            float v = others_from[j];
            if (v > 0) {
                for (int k = 0; k < n; ++k)
                    if (c.y[k][j] > 0) v -= c.y[k][j];
                if (v < 0) v = 0;
            }
            o[j] = v;
        }
        c.nsets = n + 1;
    }
}

std::unique_ptr<DiGraphSet> GraphRun::End(const EndStyle &style) {
    // This comes before the early returns, so the progress window is told of the end of a failed
    // run too.
    if (LibGetUI() == LIB_UI_MOTIF && processed_ > 0 && !wip_.finished) {
        wip_.finished = 1;
        DiUpdateWIP(&wip_);
    }
    // A damaged series draws nothing; its message named the file and the
    // offset.
    if (damaged_) return nullptr;
    if (processed_ == 0) {
        LibMessage("NO_DATA_IN_INTERVAL");
        return nullptr;
    }
    // A traversal prepares the list that the TopTen call after it reads, so the pairs must stay
    // together. The lists are drawn before the charts are stacked, because stacking changes the
    // totals that Others is worked out from.
    BtreeTraverse(&ImageRoot, DiTotalAndGetTopTenImages, nullptr);
    TopTen(top10images, "CPUTOP10IMG", style.images, cpu_util_array);
    if (style.dpc_interrupt) {
        // Others: CPU less the listed images and the DPC and interrupt time.
        GraphDescriptor *d = tree_.Item("CPUTOP10IMG");
        DiChartData *mode = Chart("CPUMD");
        if (d && d->chart_data && mode) {
            DiChartData &c = *d->chart_data;
            // TopTen may already have written an Others set. Its place is used again, since Others
            // must here also leave out the DPC and interrupt time.
            const int n = style.images.others ? c.nsets - 1 : c.nsets;
            // Ten images and two more sets make 12, one more than MakeCharts provides.
            if (static_cast<int>(c.y.size()) < n + 2) c.y.resize(n + 2);
            c.capacity = std::max(c.capacity, n + 2);
            c.y[n].assign(intervals_count_ + 1, DI_GRAPH_HOLE);
            c.y[n + 1].assign(intervals_count_ + 1, DI_GRAPH_HOLE);
            for (int j = 0; j < intervals_count_; ++j) {
                const float cpu = cpu_util_array[j];
                // Without a CPU figure both sets stay missing in this slot.
                if (cpu < 0) continue;
                const float dpc = std::max(mode->Set(2)[j], 0.0f), intr = std::max(mode->Set(3)[j], 0.0f);
                // A CPU figure of 50 with 30 for the listed images and 5 for DPC and interrupts
                // leaves 15.
                float others = cpu;
                for (int k = 0; k < n; ++k) others -= std::max(c.y[k][j], 0.0f);
                others -= dpc + intr;
                c.y[n][j] = std::max(others, 0.0f);
                c.y[n + 1][j] = dpc + intr;
            }
            d->trace_names[n] = "Others";
            d->trace_names[n + 1] = "DPC+Interrupt";
            c.nsets = n + 2;
        }
    }
    if (style.users_top_ten) {
        BtreeTraverse(&UsersRoot, DiTotalAndGetTopTenUsers, nullptr);
        TopTen(top10users, "CPUTOP10USR", style.users, cpu_util_array);
    }
    BtreeTraverse(&DisksRoot, DiTotalAndGetTopTenDisks, nullptr);
    TopTen(top10disks, "DOP10", style.disks, Chart("DIO")->Set(0));
    // Shows the response times of the disks in the operations list, so it needs top10disks from
    // the traversal above. n advances only for a disk found in the response tree, which leaves no
    // unused set in between.
    if (GraphDescriptor *rt = tree_.Item("DRT10"); rt && rt->chart_data) {
        int n = 0;
        for (TopTenEntry *e = top10disks; e && n < 10; e = e->next) {
            WorkloadSeries *w = nullptr;
            if (findDiskInTree(&DiskRsRoot, e->name, &w, 0, 0) != 1 || !w) continue;
            rt->trace_names[n] = e->name;
            rt->chart_data->y[n].assign(w->series[0], w->series[0] + intervals_count_ + 1);
            ++n;
        }
        rt->chart_data->nsets = n;
    }
    const TopTenStyle plain{"#%d %s", 0, false, false};
    BtreeTraverse(&DiskDsRoot, DiTotalAndGetTopTenDiskDs, nullptr);
    TopTen(top10diskds, "DKB10", {"#%d %s", 0, true, false}, disk_kb_total_->Set(0));
    BtreeTraverse(&DiskUsRoot, DiTotalAndGetTopTenDiskUs, nullptr);
    TopTen(top10diskus, "DUT10", plain, nullptr);
    BtreeTraverse(&DiskQsRoot, DiTotalAndGetTopTenDiskQs, nullptr);
    TopTen(top10diskqs, "DQL10", plain, nullptr);
    if (style.space_top_ten) {
        BtreeTraverse(&DiskSsRoot, DiTotalAndGetTopTenDiskSs, nullptr);
        TopTen(top10diskss, "DUS10", plain, nullptr);
    }
    BtreeTraverse(&FileSystemsRoot, DiTotalAndGetTopTenFileSystems, nullptr);
    TopTen(top10fs, "DSKSPUTIL", style.filesystems, nullptr);
    // Each file system can reach 100 percent and the traces are stacked, so three of them need an
    // axis up to 300.
    if (GraphDescriptor *fs = tree_.Item("DSKSPUTIL"); fs && fs->chart_data)
        fs->y_max = 100.0f * static_cast<float>(fs->chart_data->nsets);

    // Workload classes.
    GraphDescriptor *wk = tree_.Item("CPUWKLD");
    GraphDescriptor *pc = tree_.Item("PRCWKLD");
    int i = 0;
    // The list is walked in the order that gave the classes their numbers, so names and sets line
    // up. The count from Begin keeps i within the charts.
    for (UserClassDef *c = class_list; c && i < classes_; c = c->next, ++i) {
        if (wk) wk->trace_names[i] = c->name;
        if (pc) pc->trace_names[i] = c->name;
        if (style.rescale_classes && wk && wk->chart_data && wk->chart_data->Set(i))
            CalculatePercentCpu(wk->chart_data->Set(i));
    }

    // Gaps are filled first because stacking overwrites missing points. The extra slot allows for
    // a sample that rounds to one minute later than the interval length suggests.
    correct_drift_bymenus(tree_.root, intervals_count_, drift_gap + 1);
    stack_bymenus(tree_.root);
    // The caller owns the set from here on. The run has none left, so nothing more can be charted
    // with it.
    return std::move(set_);
}

double DiFileSystemUtilisation(const ZkdCtxFileSys &fs) {
    if (fs.totalBlocks <= 0) return 0;
    // A negative count of available blocks is taken as 0, so a file system with blocks in use then
    // shows 100 percent.
    const double available = fs.availableBlocks < 0 ? 0 : static_cast<double>(fs.availableBlocks);
    const double used = static_cast<double>(fs.totalBlocks - fs.freeBlocks);
    if (used + available <= 0) return 0;
    // Measured against used plus available blocks and not the total: 1000 blocks with 300 free and
    // 200 available are 700 used of 900, about 77.8 percent.
    return 100 - 100 * available / (used + available);
}

DiskValues SolarisDiskValues(const ZkdCtxDsk &r, std::string name) {
    DiskValues d;
    d.tree_name = name;
    d.name = std::move(name);
    // A recorded total is preferred, and the sum of reads and writes stands in only when there is
    // none.
    d.ops = r.ioRate > 0 ? r.ioRate : r.readRate + r.writeRate;
    d.read_kb = r.readBytesRate / 1024.0;
    d.write_kb = r.writeBytesRate / 1024.0;
    d.kbps = r.bytesRate > 0 ? r.bytesRate / 1024.0 : d.read_kb + d.write_kb;
    d.util = r.busyFraction * 100.0;
    d.queue = r.queueLength;
    // Busy milliseconds per operation: a busy fraction of 0.5 at 100 operations a second is 5 ms.
    // A queue of 2 makes the response time below 20 ms.
    d.service = d.ops > 0 ? r.busyFraction * 1000.0 / d.ops : 0;
    d.response = d.ops > 0 ? d.queue * 1000.0 / d.ops : 0;
    // A response time below the service time would make the waiting time worked out in Disk
    // negative.
    if (d.response < d.service) d.response = d.service;
    // Space in use of the space allocated, in percent (bytes).
    if (r.spaceTotal > 0) {
        d.space = 100.0 * r.spaceUsed / r.spaceTotal;
        constexpr double kGb = 1024.0 * 1024.0 * 1024.0;
        d.space_used_gb = r.spaceUsed / kGb;
        // More space used than allocated gives 0 free instead of a negative amount.
        d.space_free_gb = static_cast<double>(std::max<std::int64_t>(0, std::int64_t{r.spaceTotal} - r.spaceUsed)) / kGb;
    }
    if (r.readRate + r.writeRate > 0) {
        d.reads = r.readRate;
        d.writes = r.writeRate;
    } else {
        // Without separate rates the operations are split by data, assuming one average size: 100
        // operations at 400 KB are 4 KB each, so 300 KB read make 75 reads and 100 KB written make
        // 25 writes.
        const double size = d.ops > 0 ? d.kbps / d.ops : 0;
        d.reads = size > 0 ? d.read_kb / size : 0;
        d.writes = size > 0 ? d.write_kb / size : 0;
    }
    return d;
}

}  // namespace digraph
