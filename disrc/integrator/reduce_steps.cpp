// Steps the Unix and NT reductions share.
#include "reduce_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib_codes.h"
#include "lib_dates.h"
#include "lib_message.h"

// Holds the steps that a reduction's interval loop is built from: setting the period, naming the
// node, finding or creating disk and process records, and closing the period. Results go into
// global model records and trees, while DiIntervalTotals carries the running counts between calls.
// DiReduceSetPeriod comes before DiReduceFreshTotals, and DiReduceNodeIdentity before the disks
// and processes, which use its node name and interval length. DiReduceClosePeriod comes after the
// last interval, since it makes means out of the sums in place. DiReduceCopy cuts text to room - 1
// characters and leaves the destination as it was when the text is null.
void DiReduceCopy(char *dest, std::size_t room, const char *text) {
    if (!text) return;
    const std::size_t n = std::min(std::strlen(text), room - 1);
    std::memcpy(dest, text, n);
    dest[n] = '\0';
}

void DiReduceSetPeriod(const DiCmdLine *request) {
    merg_fid_rec.period_start = static_cast<std::int64_t>(LibMktime(request->start_time));
    merg_fid_rec.period_end = static_cast<std::int64_t>(LibMktime(request->end_time));
    // The data file named on the command line, as given, cut to 255
    // characters (the MERG writer makes its '~' and '\\' into '^').
    if (request->zkdunix_path) {
        char path[256] = {};
        DiReduceCopy(path, sizeof path, request->zkdunix_path);
        DiReduceCopy(merg_dc[0].data_file, sizeof merg_dc[0].data_file, path);
    }
}

// Uses the interval length in force at the call, so the configuration must be taken first. Ten
// calls with one set of 300 seconds cover 3000 seconds, which DiReduceClosePeriod compares with
// the period.
void DiReduceCountCpuIntervals(DiIntervalTotals *t, double sets) {
    t->cpu_intervals += sets;
    t->covered_seconds += sets * t->interval_seconds;
}

DiIntervalTotals DiReduceFreshTotals() {
    // Clears the host record and network slots as well, so the call belongs before the first
    // interval. The period in merg_fid_rec is left alone and read below.
    merg_host_rec = MergHostRec{};
    std::memset(net_rpt, 0, sizeof net_rpt);
    DiIntervalTotals totals{};
    // Until a configuration gives the length, rates are multiplied by 1 instead of 0.
    totals.interval_seconds = 1;
    totals.period_seconds = static_cast<std::int32_t>(merg_fid_rec.period_end - merg_fid_rec.period_start);
    return totals;
}

void DiReduceOsName(const char *name, std::int64_t fallback) {
    DiReduceCopy(merg_host_rec.os_name, sizeof merg_host_rec.os_name, name);
    merg_host_rec.os_code = LibEncodeOSName(name);
    // Code 0 stands for a name that was not recognised. The word below is decoded from the final
    // code, so it follows the fallback too.
    if (merg_host_rec.os_code == 0) merg_host_rec.os_code = fallback;
    char word[64] = {};
    LibDecodeOSName(static_cast<int>(merg_host_rec.os_code), word);
    DiReduceCopy(merg_fid_rec.os_word, sizeof merg_fid_rec.os_word, word);
}

void DiReduceNodeIdentity(const ZkdCtxCfg *cfg, DiIntervalTotals *totals, const char *file_name) {
    DiReduceCopy(merg_host_rec.ip_address, sizeof merg_host_rec.ip_address, cfg->ipAddress);
    totals->interval_seconds = cfg->intervalLength;
    merg_host_rec.mem_paged = 0;
    merg_fid_rec.n_dc = 1;
    // DiReduceCopy does nothing on a null name, so without this the node name of an earlier
    // interval would stay.
    merg_host_rec.node_name[0] = '\0';
    DiReduceCopy(merg_host_rec.node_name, sizeof merg_host_rec.node_name, cfg->nodeName);
    // Only the part before the first dot is kept: "alpha.site" becomes "alpha". The server record
    // below is looked up by this short name.
    if (char *dot = std::strchr(merg_host_rec.node_name, '.')) *dot = '\0';
    // The node server's type: the configuration's platform text, cut to 16
    // characters.
    if (cfg->platform) {
        char text[17] = {};
        DiReduceCopy(text, sizeof text, cfg->platform);
        DiReduceCopy(merg_fid_rec.os_type_text, sizeof merg_fid_rec.os_type_text, text);
    }
    MergServerRec *server = nullptr;
    // The last argument asks for the record to be created when it is not there. Its texts are
    // written just then; later intervals find it and leave them.
    if (FindServer(merg_host_rec.node_name, &server, 1) == LIB_TREE_CREATED && server) {
        DiReduceCopy(server->server_name, sizeof server->server_name, merg_host_rec.node_name);
        if (cfg->platform) DiReduceCopy(server->server_type, sizeof server->server_type, merg_fid_rec.os_type_text);
    }
    merg_dc[0].samples += 1;
    // Without a request (a plain walk of the series), the file read.
    if (file_name && !merg_dc[0].data_file[0]) {
        char path[256] = {};
        DiReduceCopy(path, sizeof path, file_name);
        DiReduceCopy(merg_dc[0].data_file, sizeof merg_dc[0].data_file, path);
    }
}

void DiReduceConfigText(const ZkdCtxCfg *cfg) {
    if (!cfg->spareName) return;
    // Room for 32 characters and the ending null, so longer text is cut to 32 however large
    // config_text is.
    char text[33] = {};
    DiReduceCopy(text, sizeof text, cfg->spareName);
    DiReduceCopy(merg_host_rec.config_text, sizeof merg_host_rec.config_text, text);
}

// Stores the page count, or gives a message and returns false without touching mem_pages. The
// range test is written as a negation so that NaN fails it too; converting a double outside the
// int64 range is undefined in C++.
bool DiReduceMemoryPages(double pages, const char *file_name) {
    // 2^63: the first page count an int64 cannot hold.
    if (!(pages >= 0.0 && pages < 9223372036854775808.0)) {
        char what[160];
        std::snprintf(what, sizeof what, "its configuration gives a memory of %g pages", pages);
        LibMessage("ZKD_DAMAGED", file_name ? file_name : "", what);
        return false;
    }
    merg_host_rec.mem_pages = static_cast<std::int64_t>(pages);
    return true;
}

// Returns the disk's record, creating it on first sight together with the server and adapter it
// hangs on. Null means no record could be had, and callers pass over the disk.
MergDiskRec *DiReduceDiskOf(const char *name, const ZkdCtxDsk *r) {
    MergDiskRec *disk = nullptr;
    const int found = FindDisk(name, &disk, 1);
    if (!disk) return nullptr;
    if (found != LIB_TREE_CREATED) {
        // Counts the disk's records, the first included, so two records of one name in an interval
        // count twice.
        disk->samples += 1;
        return disk;
    }
    DiReduceCopy(disk->disk_name, sizeof disk->disk_name, name);
    disk->samples = 1;
    disk->disk_type = 0;
    DiReduceCopy(disk->disk_desc_a, sizeof disk->disk_desc_a, r->diskName2);
    DiReduceCopy(disk->disk_desc_b, sizeof disk->disk_desc_b, r->diskName3);
    // The node name and diskName5 joined by a dollar sign, such as "alpha$scsi1", or "alpha$scsi0"
    // when diskName5 is missing or empty. Disks that give the same name share one server and one
    // adapter.
    char server_name[600];
    if (r->diskName5 && r->diskName5[0])
        std::snprintf(server_name, sizeof server_name, "%s$%s", merg_host_rec.node_name, r->diskName5);
    else
        std::snprintf(server_name, sizeof server_name, "%s$scsi0", merg_host_rec.node_name);
    MergServerRec *server = nullptr;
    if (FindServer(server_name, &server, 1) == LIB_TREE_CREATED && server)
        std::snprintf(server->server_type, sizeof server->server_type, "%s", "LDC");
    MergAdapterRec *adapter = nullptr;
    if (FindAdapter(server_name, &adapter, 1) == LIB_TREE_CREATED && adapter) {
        std::snprintf(adapter->adapter_type, sizeof adapter->adapter_type, "%s", "SCSI");
        std::snprintf(adapter->adapter_model, sizeof adapter->adapter_model, "%s", "53C94");
        adapter->adapter_number = merg_fid_rec.n_adapter;
    }
    // Outside the creation branches, because either record may have been found rather than made.
    if (server && adapter) server->adapter_number = adapter->adapter_number;
    if (server) disk->server_number = server->server_number;
    disk->io_total = disk->reads_total = disk->pf_io = disk->xfer_size = 0;
    disk->service_sum = disk->busy_sum = 0;
    return disk;
}

// Turns rates into counts for the interval. Separate read and write rates are used when either is
// not 0: 3 and 1 over 300 seconds give 1200 transfers, 900 of them reads. With only a total rate,
// or when totals_only is set, nine tenths are taken as reads: 10 over 60 seconds gives 600
// transfers and 540 reads, with the bytes from the caller's rate.
DiDiskCounts DiReduceDiskCounts(const ZkdCtxDsk *r, double seconds, double bytes, bool totals_only) {
    if (!totals_only && (r->ioRate <= 0 || !(r->readRate == 0 && r->writeRate == 0)))
        return {(static_cast<double>(r->readRate) + r->writeRate) * seconds, static_cast<double>(r->readRate) * seconds,
                (static_cast<double>(r->readBytesRate) + r->writeBytesRate) * seconds};
    const double transfers = static_cast<double>(r->ioRate) * seconds;
    return {transfers, 0.9 * transfers, bytes * seconds};
}

// The same counts go to the interval's figures and to the period's sums; only the former are reset
// between intervals.
void DiReduceAddTransfers(MergDiskRec *disk, const DiDiskCounts &counts) {
    disk->int_io += counts.transfers;
    disk->int_reads += counts.reads;
    disk->io_total += counts.transfers;
    disk->reads_total += counts.reads;
    disk->xfer_size += counts.bytes;
}

void DiProcessSequence::NextInterval() {
    // This interval's order becomes the one Expect works from, and the older one is emptied for
    // the next interval's records.
    last_.swap(current_);
    current_.clear();
    next_ = 0;
}

// Finds the model process a record belongs to, or makes a new one. It tries the sequence's guess
// first, unless expected is set, then the process found under the id, then others of that id with
// the same start. Null comes back for idle records and when no record could be had; created is
// true only for a new process.
template <typename R>
MergProcRec *DiReduceProcessSearched(const R *r, const DiIntervalTotals *totals, const char *idle,
                                     const char *more_idle, int *idle_seen, bool *created,
                                     DiProcessSequence *sequence, bool expected) {
    using di_reduce_detail::GoesOn;
    using di_reduce_detail::SameStart;
    *created = false;
    // (Through pointers: a model record's texts are arrays of its own.)
    const char *command = r->command, *tty = r->ttyName;
    if (!command || !command[0] || (command[0] == idle[0] && std::strcmp(command, idle) == 0)) {
        // An empty command counts as idle as well. Idle records never enter the model, and the
        // message is printed from the second one on.
        if (++*idle_seen > 1) std::fputs(more_idle, stdout);
        return nullptr;
    }
    // A process is its id and its start: ids are reused, within minutes on
    // a busy machine, and each process that had the id is one of its own.
    MergProcRec *p = sequence && !expected ? sequence->Expect(r->pid) : nullptr;
    // A guess whose id has passed to a later process, or that does not fit the record, is dropped
    // in favour of the search below.
    if (p && (p->superseded || !GoesOn(*p, *r))) p = nullptr;
    MergProcRec *latest = nullptr;
    if (!p) {
        FindSrcPid(r->pid, &latest, 0);
        if (latest && GoesOn(*latest, *r)) p = latest;
        // An earlier process of the id (what its exit account added after
        // a later one took the id).
        else if (latest && r->startTime > 0)
            p = EachSrcPid(r->pid, [r](MergProcRec *q) { return q->start_time > 0 && SameStart(*q, *r); });
    }
    int found = LIB_TREE_OK;
    // When the id is in the model but none of its processes fits, StartSrcPid adds another one
    // under that id; an unknown id is created the ordinary way.
    if (!p) found = latest ? StartSrcPid(r->pid, &p) : FindSrcPid(r->pid, &p, 1);
    if (!p) return nullptr;
    // Noted for found and new processes alike, so the order kept for the next interval has no gaps
    // except the idle records.
    if (sequence) sequence->Seen(r->pid, p);
    // Set before the two cases part, so a process whose first record is also its end record is
    // marked too.
    if (r->endRecord) p->ended = 1;
    if (found != LIB_TREE_CREATED) {
        di_reduce_detail::OneMore(p, *r);
        return p;
    }
    // The id now belongs to the new process; the mark makes the test above refuse the old one as a
    // guess.
    if (latest && latest != p) latest->superseded = 1;
    *created = true;
    p->weight = 1.0;
    DiReduceCopy(p->command_full, sizeof p->command_full, r->command);
    DiReduceCopy(p->command, sizeof p->command, r->command);
    DiReduceCopy(p->user_name, sizeof p->user_name, r->userName);
    p->pid = r->pid;
    p->ppid = r->parentPid;
    p->start_time = r->startTime;
    if (tty && tty[0]) DiReduceCopy(p->terminal, sizeof p->terminal, tty);
    else DiReduceCopy(p->terminal, sizeof p->terminal, "*");
    // The intervals finished so far times their length: after 4 intervals of 300 seconds, a new
    // process starts at 1200.
    p->first_seen = totals->proc_intervals * totals->interval_seconds;
    return p;
}

// True when the ids strictly rise or strictly fall, which proves that no id repeats. 3, 7, 9
// passes and 3, 7, 7 does not; an empty list or a single record passes.
template <typename R>
bool DiReduceIdsOneWay(const R *list) {
    // (One walk down the list: each step waits for the record before it.
    // The id before is kept at hand, and both tests taken without a branch.)
    if (!list) return true;
    bool rising = true, falling = true;
    std::int32_t before = list->pid;
    for (const R *r = list->next; r; r = r->next) {
        const std::int32_t pid = r->pid;
        rising &= pid > before;
        falling &= pid < before;
        before = pid;
    }
    return rising || falling;
}

// Gives the records in list order, except that those sharing an id are brought together at the
// place of the first and put in reverse order. Ids 5, 7, 5 come out as the second 5, the first 5,
// then 7. The vector points into the list, so it is good only as long as the list is.
template <typename R>
std::vector<const R *> DiReduceProcessOrder(const R *list) {
    std::vector<const R *> records;
    records.reserve(512);
    for (const R *r = list; r; r = r->next) records.push_back(r);
    const std::size_t count = records.size();
    // Ids that run one way cannot repeat, which saves the sorting below.
    if (DiReduceIdsOneWay(list)) return records;
    std::vector<std::int32_t> pids;
    pids.reserve(count);
    for (const R *r : records) pids.push_back(r->pid);
    // Sorting puts equal ids side by side. The repeated ids are then collected once each in rising
    // order, as the binary search below needs.
    std::sort(pids.begin(), pids.end());
    std::vector<std::int32_t> repeated;
    for (std::size_t i = 1; i < pids.size(); ++i)
        if (pids[i] == pids[i - 1] && (repeated.empty() || repeated.back() != pids[i])) repeated.push_back(pids[i]);
    if (repeated.empty()) return records;
    std::vector<const R *> order;
    std::vector<std::int32_t> placed;
    for (const R *r : records) {
        if (!std::binary_search(repeated.begin(), repeated.end(), r->pid)) {
            order.push_back(r);
            continue;
        }
        // The first record of a repeated id has already brought in all the others.
        if (std::find(placed.begin(), placed.end(), r->pid) != placed.end()) continue;
        placed.push_back(r->pid);
        for (auto at = records.rbegin(); at != records.rend(); ++at)
            if ((*at)->pid == r->pid) order.push_back(*at);
    }
    return order;
}

// Both kinds of process record.
template MergProcRec *DiReduceProcessSearched(const ZkdCtxProc *, const DiIntervalTotals *, const char *, const char *,
                                              int *, bool *, DiProcessSequence *, bool);
template MergProcRec *DiReduceProcessSearched(const ZkdModelProc *, const DiIntervalTotals *, const char *,
                                              const char *, int *, bool *, DiProcessSequence *, bool);
// The template bodies stand in this file, so a further record type needs its own lines here before
// other files can link to it.
template bool DiReduceIdsOneWay(const ZkdCtxProc *);
template bool DiReduceIdsOneWay(const ZkdModelProc *);
template std::vector<const ZkdCtxProc *> DiReduceProcessOrder(const ZkdCtxProc *);
template std::vector<const ZkdModelProc *> DiReduceProcessOrder(const ZkdModelProc *);

// Divides in place, so n must not be 0 and a second call would divide again.
void DiReduceAverage(std::initializer_list<double *> values, double n) {
    for (double *v : values) *v /= n;
}

bool DiReduceProgress(DiWipState &progress, long intervals, const char *label, std::time_t start, std::time_t end,
                      std::optional<std::time_t> current) {
    // The display is created on the first interval only, so callers count intervals from 1.
    if (intervals == 1) {
        std::snprintf(progress.label, sizeof progress.label, "%s", label);
        progress.start = start;
        progress.end = end;
        DiCreateWIP(&progress);
    }
    if (progress.finished) return false;   // cancelled
    std::snprintf(progress.label, sizeof progress.label, "%s", label);
    // Without a time the position shown before is kept.
    if (current) progress.current = *current;
    DiUpdateWIP(&progress);
    return !progress.finished;
}

void DiReduceProgressDone(DiWipState &progress, long intervals) {
    // Nothing was created when no interval was read, and a cancelled display is finished already.
    if (intervals > 0 && !progress.finished) {
        progress.finished = 1;
        DiUpdateWIP(&progress);
    }
}

void DiReduceClosePeriod(DiIntervalTotals *t, int (*average_process)(Tnode *, void *), bool floor_write_hits) {
    MergHostRec &h = merg_host_rec;
    DiSettlePerDiskFigures();
    BtreeTraverse(&root, average_process, t);
    BtreeTraverse(&disk_root, averageDisk, t);
    // The model covers the measured time: when the delivered intervals cover
    // less than the period asked for (the collector started late or stopped
    // early), the node's seconds and the elapsed time are over what they
    // cover, as the processes' seconds are.
    if (t->covered_seconds > 0 && t->covered_seconds < t->period_seconds)
        t->period_seconds = static_cast<std::int32_t>(t->covered_seconds);
    merg_fid_rec.elapsed = t->period_seconds;
    // The two walks below add to these, and the hit ratios need both process and disk totals, so
    // they are worked out only afterwards.
    t->proc_pf = t->proc_reads = t->proc_io = t->disk_reads = t->disk_io = 0;
    BtreeTraverse(&root, getProcessTotals, t);
    averageCpuTimes(t);
    BtreeTraverse(&disk_root, getDiskTotals, t);
    // With 1000 process reads, 300 disk reads and 100 in proc_pf, 200 reads reached the disk and
    // the ratio is 0.8. No process reads gives 0.
    h.read_hit_ratio = t->proc_reads > 0 ? 1 - (t->disk_reads - t->proc_pf) / t->proc_reads : 0;
    // A fraction of reads: more disk reads than process reads (read-ahead,
    // other readers) leaves no hits rather than a negative share.
    h.read_hit_ratio = std::clamp(h.read_hit_ratio, 0.0, 1.0);
    const double proc_writes = t->proc_io - t->proc_reads;
    // 200 process writes with 50 disk writes give 0.75, and no process writes gives 1. 100 against
    // 150 gives -0.5, which stays unless floor_write_hits is set.
    h.write_hit_ratio = proc_writes > 0 ? 1 - (t->disk_io - t->disk_reads) / proc_writes : 1;
    if (floor_write_hits && h.write_hit_ratio < 0) h.write_hit_ratio = 0;
    BtreeTraverse(&root, setRchits, t);
    BtreeTraverse(&root, computeProcessFraction, t);
    // Nothing is sorted here; sorted_root just takes the value of root.
    sorted_root = root;
}
