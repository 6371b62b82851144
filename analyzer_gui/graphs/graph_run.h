// The skeleton every graph-series builder shares: set-up of the tree's
// charts, the minute slots, the per-disk menus, adapters, processes and the
// end processing with the top-ten lists, gap filling and stacking.
#pragma once

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "di_graphs.h"
#include "di_wip.h"
#include "di_workload.h"
#include "zkd_context.h"
#include "zkd_format.h"

namespace digraph {

// The records of a context list in the order the reader met them (lists
// are pushed at the head).
template <typename R>
std::vector<R *> InFileOrder(R *head) {
    std::vector<R *> v;
    for (R *r = head; r; r = r->next) v.push_back(r);
    std::reverse(v.begin(), v.end());
    return v;
}

// The records of an interval's last dump, in file order. The reader's first
// interval of a file takes in two dumps (the records after the interval
// records at both ends of its window), and a graph shows one value per
// interval: that of the dump closing it. Records stamped with their dump's
// time keep the latest stamp; lists the readers do not stamp keep the last
// record of each name (a network interface, a file system) or, for
// processes, of each process id.
std::vector<ZkdCtxMac *> LastDump(ZkdCtxMac *head);
std::vector<ZkdCtxDsk *> LastDump(ZkdCtxDsk *head);
std::vector<ZkdCtxProc *> LastDump(ZkdCtxProc *head);
std::vector<ZkdCtxFileSys *> LastDump(ZkdCtxFileSys *head);
std::vector<ZkdCtxNIC *> LastDump(ZkdCtxNIC *head);

// How a top-ten list is named and finished.
struct TopTenStyle {
    const char *format;   // "#%d  %s", "%d. %s", "#%d %s"
    int first = 0;        // number of the first entry
    bool others = false;  // a last "Others" trace
    bool rescale = false; // CalculatePercentCpu on each entry first
};

// Per-platform choices of the end processing.
struct EndStyle {
    TopTenStyle images{"#%d  %s", 0, true, false};
    TopTenStyle users{"%d. %s", 0, true, true};
    TopTenStyle disks{"#%d  %s", 0, true, false};
    TopTenStyle filesystems{"#%d  %s", 1, false, false};
    bool space_top_ten = false;   // DUS10
    bool users_top_ten = true;    // CPUTOP10USR
    bool rescale_classes = true;  // CPUWKLD through CalculatePercentCpu
    // Windows NT: the images' Others leaves out the DPC and interrupt time,
    // shown as a trace of its own.
    bool dpc_interrupt = false;
};

// One disk's values in an interval.
struct DiskValues {
    std::string name;         // as graphed
    std::string tree_name;    // as handed to the response-time series
    double ops = 0, read_kb = 0, write_kb = 0, kbps = 0, util = 0, queue = 0, service = 0, response = 0, space = 0;
    double reads = 0, writes = 0;
    double space_free_gb = 0, space_used_gb = 0;   // the per-disk Space graph
};

class GraphRun {
  public:
    GraphRun(DiPlatform platform, DiCmdLine *request);
    ~GraphRun();
    GraphRun(const GraphRun &) = delete;
    GraphRun &operator=(const GraphRun &) = delete;

    // Set-up: false (after "NO_DATA_IN_INTERVAL") when the request lacks its
    // file or period. `memory_files` are tried in order for workload classes.
    bool Begin(const std::vector<const char *> &memory_files);
    ZkdDataContext *Context() { return &ctx_; }

    // The slot of an interval ending at `end`: end/60 - S.
    int SlotOf(std::time_t end) const { return static_cast<int>(end / 60 - start_minute_); }
    // The nearest whole minute from the period start.
    int SlotNearest(std::time_t end) const;
    bool InRange(int slot) const { return slot >= 0 && slot < intervals_count_; }
    // Starts an interval at the slot; false when it is to be skipped (same
    // slot as the last one processed, or outside the period).
    bool Accept(int slot);
    int slot() const { return slot_; }
    int intervals() const { return intervals_count_; }

    // A reader's answer to an open or a read: true when it delivered (above
    // 0). Damage (the reader has named the file and the offset) fails the
    // run: reading stops and End answers none. A torn tail has ended its
    // file with a warning and is no answer of its own.
    bool Delivered(int answer) {
        if (answer == ZKD_ERR_DAMAGED) damaged_ = true;
        return answer > 0 && !damaged_;
    }
    bool damaged() const { return damaged_; }

    // Progress and the drift gap at the first interval; false when the user
    // cancelled.
    bool Progress();

    DiChartData *Chart(const char *key) const;
    // Stores v in set k of the key's chart at this slot.
    void Put(const char *key, int k, double v) const;
    void PutAll(const char *key, std::initializer_list<double> values) const;
    // Adds v to set k at this slot, a no-data point counting as 0.
    static void Add(DiChartData *c, int k, int slot, double v);
    // The interval's CPU, disk operation and data rates and process count.
    void PutTotals(double cpu, double disk_ops, double disk_kbps, double processes) const {
        Put("CPU", 0, cpu);
        Put("DIO", 0, disk_ops);
        PutDiskTotal(disk_kbps);
        Put("PRCCNT", 0, processes);
    }
    // The interval's total disk data rate (the Others of DKB10).
    void PutDiskTotal(double kbps) const {
        if (float *s = disk_kb_total_ ? disk_kb_total_->Set(0) : nullptr; s && slot_ >= 0) s[slot_] = static_cast<float>(kbps);
    }

    // Processor records into CPUPP and ACPUS named by `format`; answers the
    // busy average (0 to 100) and fills the per-mode averages.
    struct Modes {
        double user = 0, nice = 0, system = 0, idle = 0, wait = 0;
        int count = 0;
    };
    double Processors(const std::vector<ZkdCtxMac *> &records, const char *format, Modes *modes, int limit = -1);

    // One disk: workload series, its per-disk menu and values.
    void Disk(const DiskValues &d, bool space_item, bool single_traces, bool plain_wait = false);
    // The interval's named disks under their record names with the
    // Solaris-style values; answers the summed operation and data rates.
    struct DiskTotals {
        double ops = 0, kbps = 0;
    };
    DiskTotals Disks(ZkdCtxDsk *list, bool space_item, bool single_traces);
    // Each process's CPU seconds as a share of `cpus` processors over
    // `seconds` (0 without either); answers the number of processes.
    int ProcessShares(ZkdCtxProc *list, int cpus, double seconds);
    // The interval's file systems, labelled by `format` from the mounted
    // resource and the mount point.
    void FileSystems(ZkdCtxFileSys *list, const char *format);
    // One network interface (names ending in a digit).
    void Adapter(const ZkdCtxNIC &nic);
    // One process's CPU percentage booked to its class, image and user.
    void Process(const char *user, const char *command, double cpu_percent, double count = 1);

    // End processing: top-ten lists, classes, then gap filling and
    // stacking. Null (after "NO_DATA_IN_INTERVAL") when no interval was
    // processed, and null when a file of the series was damaged.
    std::unique_ptr<DiGraphSet> End(const EndStyle &style);
    // A chart of the run with `sets` sets, every point no data.
    DiChartData *NewChart(int sets);
    // Gives an item a new chart of `sets` sets (every point no data).
    DiChartData *ReplaceChart(const char *key, int sets);
    // The aggregate of process CPU at this slot (Windows NT sets it to 0
    // before its pass).
    void ZeroAggregate() {
        if (slot_ >= 0 && slot_ <= intervals_count_) aggregate_[slot_] = 0;
    }

    GraphTree &tree() { return tree_; }
    DiCmdLine *request() { return request_; }
    int processed() const { return processed_; }
    int drift_gap = 0;

  private:
    void ClearTree();
    void MakeCharts();
    GraphMenu *DiskEntry(const std::string &name, bool space_item, bool single_traces);
    void TopTen(TopTenEntry *list, const char *key, const TopTenStyle &style, const float *others_from);

    [[maybe_unused]] DiPlatform platform_;
    DiCmdLine *request_;
    GraphTree &tree_;
    std::unique_ptr<DiGraphSet> set_;
    ZkdDataContext ctx_{};
    long start_minute_ = 0;
    int intervals_count_ = 0;
    int slot_ = -1;
    int last_slot_ = 0;
    int processed_ = 0;
    bool damaged_ = false;
    int classes_ = 0;
    DiWipState wip_{};
    std::shared_ptr<std::vector<float>> x_;
    std::vector<float> aggregate_;
    DiChartData *disk_kb_total_ = nullptr;
    std::unordered_map<std::string, DiChartData *> charts_;   // the items' charts by key
    std::unordered_map<std::string, int> class_of_;            // class of "user\0command", as matched
    DiChartData *cpu_classes_ = nullptr, *count_classes_ = nullptr;
};

// The network records of BSD-style protocol statistics.
enum class BsdNetLayout { Tru64, Hpux1020, Hpux11, Aix };
// The TCP, IP and UDP graphs of such a record at the run's slot.
void PutBsdProtocols(const GraphRun &run, const ZkdCtxNet &net, BsdNetLayout layout);

// File-system utilisation in percent: the used share of what users can use;
// 0 without blocks or with nothing used.
double DiFileSystemUtilisation(const ZkdCtxFileSys &fs);

// The Solaris-style values of a disk record.
DiskValues SolarisDiskValues(const ZkdCtxDsk &d, std::string name);

}  // namespace digraph
