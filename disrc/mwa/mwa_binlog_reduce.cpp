// The reduction of an MW binary log into the analysis model. The whole log
// is loaded first; the period is then stepped in 300-second intervals and
// every handler picks its interval's records out of the loaded lists by
// time. The machine-wide CPU times of a GLOBAL record go to every processor
// alike, every disk hangs off one SCSI server and adapter per node, and the
// memory figures come from the last GLOBAL record.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "di_reduce.h"
#include "lib_codes.h"
#include "lib_dates.h"
#include "lib_message.h"
#include "mwa_binlog.h"

namespace {

// The current interval, from the start up to but not including the end.
// mwProcessMWDataGetNextInterval moves it and mwProcessMWDataCheckInterval tests record times
// against it, so the handlers all work on the same interval without being passed one.
std::time_t st_samp_stime = 0;
std::time_t st_samp_etime = 0;
// The first is rounded up and the second down, so a partly covered interval at either edge is left
// out. Records from 1000 to 2000 give 1200 and 1800, which makes two intervals of 300 seconds. An
// earliest time already on a bound still moves on one interval: 900 also gives 1200.
std::time_t mwr_earliest = 0;   // the stored record times, rounded to interval bounds
std::time_t mwr_latest = 0;

// Text longer than the field is cut to room - 1 bytes and the result is terminated either way. The
// room must be at least 1, because room - 1 is unsigned and would wrap at 0.
void mwr_copy(char *dest, std::size_t room, const std::string &text) {
    const std::size_t n = std::min(text.size(), room - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// The records of a time-ordered list that fall in the current interval:
// those before it are skipped, the first one after it ends the walk.
template <typename Record, typename Visit>
void mwr_each_in_interval(const std::vector<Record> &list, Visit visit) {
    // Each call walks from the head of the list again, so no position has to be kept between
    // intervals. The break relies on time order: an in-interval record placed behind a later one
    // would not be visited.
    for (const Record &r : list) {
        const int where = mwProcessMWDataCheckInterval(r.time);
        if (where < 0) break;
        if (where > 0) visit(r);
    }
}

// The length is the node's own interval, stored by mwProcessNodeRec, so that handler has to run
// before the disk and process handlers that turn rates into counts with it.
double mwr_interval_length(const DiIntervalTotals *t) { return t->interval_seconds; }

// The end of the period: averages, totals and the two hit ratios.
void mwr_end_of_period(DiIntervalTotals *t) {
    MergHostRec &h = merg_host_rec;
    // Pointers into the host record, so the two loops below change the model's own fields: first
    // from sums to averages, then from megabytes to pages.
    double *memory[] = {&h.mem_free, &h.mem_inactive, &h.mem_active, &h.mem_buffer_cache, &h.mem_kernel,
                        &h.mem_unknown};
    // Without a metric record in the period the sums are still 0 and stay so, and the division by
    // 0 is avoided.
    if (t->metric_intervals > 0)
        for (double *v : memory) *v /= t->metric_intervals;
    // Megabytes to pages.
    if (h.page_size > 0)
        for (double *v : memory) *v *= 1000000.0 / h.page_size;

    // The passes share t as their accumulator. The ratios below read the process and disk totals
    // from it, so they can only be worked out once these passes are done.
    BtreeTraverse(&root, averageProcess, t);
    BtreeTraverse(&disk_root, averageDisk, t);
    BtreeTraverse(&root, getProcessTotals, t);
    averageCpuTimes(t);
    BtreeTraverse(&disk_root, getDiskTotals, t);

    // Reads the disks did not do were served from the cache; process writes
    // beyond the disks' writes likewise. Both are shares of 0 to 1.
    const double R = t->proc_reads, P = t->proc_pf, D = t->disk_reads, T = t->proc_io, W = t->disk_io;
    // With 1000 process reads, 400 disk reads and 100 page-ins, 300 disk reads served the
    // processes, so the ratio is 1 - 300 / 1000 = 0.7. No process reads at all counts as a full
    // hit, and the clamp catches disks that read more than the processes asked for.
    h.read_hit_ratio = R > 0 ? std::clamp(1 - (D - P) / R, 0.0, 1.0) : 1.0;
    // Writes are what remains of all transfers after the reads. With T - R = 500 process writes
    // and W - D = 200 disk writes the ratio is 0.6; without process writes it is 1.
    h.write_hit_ratio = T > R ? std::clamp(1 - ((W - D) / (T - R)), 0.0, 1.0) : 1.0;

    BtreeTraverse(&root, setRchits, t);
    BtreeTraverse(&root, computeProcessFraction, t);
    BtreeTraverse(&root, redistCpu, t);
    sorted_root = root;
}

}  // namespace

// Both bounds are 0 until the first interval has been chosen. The end is exclusive: a record
// stamped exactly with it belongs to the next interval.
std::time_t mwIntervalStart() { return st_samp_stime; }
std::time_t mwIntervalEnd() { return st_samp_etime; }

// Returns 1 for a time inside the interval, 0 for one before it and -1 for one after it. The sign
// matters to mwr_each_in_interval, which skips on 0 but stops on -1.
int mwProcessMWDataCheckInterval(std::time_t t) {
    // The time is rounded down to its interval bound before the comparison. In the interval 1200
    // to 1500, a time of 1499 becomes 1200 and is inside, while 1500 stays 1500 and is after it.
    const std::time_t bucket = t - t % MW_INTERVAL;
    if (bucket >= st_samp_etime) return -1;
    if (bucket < st_samp_stime) return 0;
    return 1;
}

// A nonzero argument starts over from the loaded log's time range; 0 steps on from the present
// interval. The result is 1 while there is an interval to reduce and 0 at the end, and the data
// context must stay open between calls because the step length is read from it.
int mwProcessMWDataGetNextInterval(int first) {
    if (first) {
        const MwBasicData &b = mwGetBasicData();
        mwr_earliest = b.earliest - b.earliest % MW_INTERVAL + MW_INTERVAL;
        mwr_latest = b.latest - b.latest % MW_INTERVAL;
        st_samp_stime = mwr_earliest;
    } else {
        const MwDataContext *ctx = mwGetDataContext();
        // A node without a positive interval falls back to MW_INTERVAL; a step of 0 would repeat
        // the same interval forever.
        st_samp_stime += ctx && ctx->node && ctx->node->interval > 0 ? ctx->node->interval : MW_INTERVAL;
    }
    // This also ends a run before it starts when the log is too short: times 1000 to 1400 round to
    // 1200 and 1200, which leaves no interval.
    if (st_samp_stime < mwr_earliest || st_samp_stime >= mwr_latest) return 0;
    // The last interval is shortened where a full one would pass the last stored bound.
    st_samp_etime = st_samp_stime + std::min<std::time_t>(MW_INTERVAL, mwr_latest - st_samp_stime);
    return st_samp_etime <= mwr_latest ? 1 : 0;
}

// Both forms of each time, the text and the broken-down one, must be present. The path must also
// be non-empty, while the texts are tested for presence alone. Nothing is reported here on a
// refusal.
int mwProcessMWDataCheckInput(const DiCmdLine *request) {
    return request && request->mwa_path && request->mwa_path[0] && request->start_time_str &&
                   request->end_time_str && request->start_time && request->end_time
               ? 1
               : 0;
}

// Runs once per interval with the same record. Nearly everything is simply set again to the same
// value; the sample count of the collector is the exception and grows by one per interval.
void mwProcessNodeRec(const MwNodeRecord *node, DiIntervalTotals *totals, const char *file_name) {
    if (!node) return;
    // The count bounds the loop over merg_cpu_rec, so a damaged value must not exceed DI_MAX_CPUS,
    // and 0 or less becomes one processor.
    merg_fid_rec.n_cpu = std::clamp(node->cpu_count, 1, DI_MAX_CPUS);
    merg_fid_rec.n_dc = 1;

    MergHostRec &h = merg_host_rec;
    mwr_copy(h.os_name, sizeof h.os_name, node->os_name);
    // The name is encoded and the code decoded again, so os_word carries the library's own word
    // for the system while os_name keeps the log's text. The code also selects the page size
    // below.
    h.os_code = LibEncodeOSName(h.os_name);
    char word[64] = {};
    LibDecodeOSName(static_cast<int>(h.os_code), word);
    mwr_copy(merg_fid_rec.os_word, sizeof merg_fid_rec.os_word, word);
    mwr_copy(h.os_version, sizeof h.os_version, node->description);
    // Room for 16 characters and the terminator.
    mwr_copy(merg_fid_rec.os_type_text, 17, node->os_text);

    h.page_size = h.os_code == DI_OS_IBMAIX || h.os_code == DI_OS_HPUX ? 4096 : 8192;
    // Memory is given in megabytes of 1,000,000 bytes: 1024 of them with 4096-byte pages are
    // 250000 pages. The page size has to be set first.
    h.mem_pages = static_cast<std::int64_t>(static_cast<double>(node->memory_size) * 1000000.0 / h.page_size);

    const std::string collector = node->version + "_" + node->number;
    mwr_copy(merg_dc[0].collector_name, sizeof merg_dc[0].collector_name, collector);
    mwr_copy(merg_dc[0].data_file, sizeof merg_dc[0].data_file, file_name ? file_name : "");
    merg_dc[0].samples += 1;

    // Replaces the starting value of 1 second and is the factor the disk and process handlers use
    // from here on.
    totals->interval_seconds = node->interval;

    std::string host = node->host_name.substr(0, sizeof h.node_name - 1);
    // The domain part is dropped, so alpha.site becomes alpha. The same short name later forms the
    // SCSI server's name.
    if (const auto dot = host.find('.'); dot != std::string::npos) host.resize(dot);
    mwr_copy(h.node_name, sizeof h.node_name, host);
    MergServerRec *server = nullptr;
    // The fields are filled only when the lookup made a new entry; later intervals find the same
    // server and leave it alone.
    if (FindServer(h.node_name, &server, 1) == LIB_TREE_CREATED && server) {
        mwr_copy(server->server_name, sizeof server->server_name, h.node_name);
        mwr_copy(server->server_type, sizeof server->server_type, merg_fid_rec.os_type_text);
    }
}

void mwProcessCpuRec(const std::vector<MwCpuRecord> &list, DiIntervalTotals *totals) {
    // Clamped again at the point of use, as this handler indexes the array by it.
    const int n = static_cast<int>(std::clamp<std::int64_t>(merg_fid_rec.n_cpu, 1, DI_MAX_CPUS));
    // Turns seconds within a 300-second interval into percent: 30 seconds become 10. The values
    // are added up over the intervals and averaged at the end of the period.
    constexpr double percent = 100.0 / MW_INTERVAL;
    mwr_each_in_interval(list, [&](const MwCpuRecord &r) {
        for (int i = 0; i < n; ++i) {
            MergCpuRec &c = merg_cpu_rec[i];
            c.cpu_id = i;
            c.idle += r.t10123 * percent;
            c.interrupt += r.t10121 * percent;
            c.system += r.t10111 * percent;
            c.user += r.t10113 * percent;
            c.nice += r.t10115 * percent;
            c.context_switch += r.t10119 * percent;
            c.real += r.t10117 * percent;
            c.normal += r.t10127 * percent;
            c.cpu_zero_a = c.cpu_zero_b = 0;
        }
    });
    // Counted once per interval, however many records fell into it.
    totals->cpu_intervals += 1;
}

void mwProcessDiskRec(const std::vector<MwDiskRecord> &list, DiIntervalTotals *totals) {
    const double L = mwr_interval_length(totals);
    mwr_each_in_interval(list, [&](const MwDiskRecord &r) {
        if (r.name.empty()) return;   // a disk without a name cannot be told apart
        MergDiskRec *disk = nullptr;
        const int found = FindDisk(r.name.c_str(), &disk, 1);
        if (!disk) return;   // a name the model cannot hold (reported by the lookup)
        if (found == LIB_TREE_CREATED) {
            mwr_copy(disk->disk_name, sizeof disk->disk_name, r.name);
            // Samples count the disk's records: 1 for the one that creates it and one more for
            // each that follows.
            disk->samples = 1;
            char name[64];
            // The name is built from the node name, so the node record must have been handled
            // first. Every disk arrives at the same server and adapter, and only the first one
            // creates them.
            std::snprintf(name, sizeof name, "%s$scsi0", merg_host_rec.node_name);
            MergServerRec *server = nullptr;
            if (FindServer(name, &server, 1) == LIB_TREE_CREATED && server) {
                mwr_copy(server->server_name, sizeof server->server_name, name);
                mwr_copy(server->server_type, sizeof server->server_type, "LDC");
            }
            MergAdapterRec *adapter = nullptr;
            if (FindAdapter(name, &adapter, 1) == LIB_TREE_CREATED && adapter) {
                mwr_copy(adapter->adapter_type, sizeof adapter->adapter_type, "SCSI");
                mwr_copy(adapter->adapter_model, sizeof adapter->adapter_model, "53C94");
                adapter->adapter_number = merg_fid_rec.n_adapter;
            }
            if (server && adapter) server->adapter_number = adapter->adapter_number;
            if (server) disk->server_number = server->server_number;
        } else {
            disk->samples += 1;
        }
        double transfers, reads;
        // Some records hold only a total rate and no read and write rates. Nine tenths of it are
        // then taken as reads: 10 a second over 300 seconds give 3000 transfers, 2700 of them
        // reads.
        if (r.r14255 > 0 && static_cast<double>(r.r14224) + r.r14226 == 0) {
            transfers = r.r14255 * L;
            reads = 0.9 * transfers;
        } else {
            // With both rates present, 4 reads and 6 writes a second over 300 seconds give 3000
            // transfers and 1200 reads. The sum is formed in floating point.
            transfers = (static_cast<double>(r.r14224) + r.r14226) * L;
            reads = r.r14224 * L;
        }
        // Each count goes into two sums, the interval's own, which the distribution to processes
        // works from, and the period's.
        disk->int_io += transfers;
        disk->int_reads += reads;
        disk->io_total += transfers;
        disk->reads_total += reads;
        disk->service_sum += r.v14298;
        disk->busy_sum += r.v14297;
    });
}

void mwProcessMetrRec(const MwMetricRecord *m, DiIntervalTotals *totals) {
    // The context holds a single metric record. An interval that does not contain its time adds
    // nothing and is not counted, so the average at the end is not thinned out by empty intervals.
    if (!m || mwProcessMWDataCheckInterval(m->time) != 1) return;
    MergHostRec &h = merg_host_rec;
    h.mem_free += m->m10321;
    h.mem_active += m->m10310;
    h.mem_buffer_cache += m->buffer_cache;
    h.mem_kernel += m->m10320;
    // What the four known parts leave of the installed memory, in megabytes: 250000 pages of 4096
    // bytes are 1024, less 200, 300, 100 and 224 leaves 200. It needs the page figures from the
    // node record.
    h.mem_unknown += static_cast<double>(h.mem_pages) * h.page_size / 1000000.0 - m->m10321 - m->m10310 -
                     m->buffer_cache - m->m10320;
    totals->metric_intervals += 1;
}

void mwProcessProcRec(const std::vector<MwProcessRecord> &list, DiIntervalTotals *totals) {
    const double L = mwr_interval_length(totals);
    int idle = 0;
    mwr_each_in_interval(list, [&](const MwProcessRecord &r) {
        // Idle time is not work, so this process never enters the model. A second one in the same
        // interval is only reported.
        if (r.command == "kernel idle") {
            if (++idle > 1) std::fputs("More than 1 Kernel Idle Process per Interval\n", stdout);
            return;
        }
        MergProcRec *p = nullptr;
        // Names and parent are taken from the first record of a pid; later records with that pid
        // only add to the sums.
        if (FindSrcPid(r.pid, &p, 1, sizeof(MergProcRec)) == LIB_TREE_CREATED && p) {
            p->weight = 1.0;
            mwr_copy(p->command, sizeof p->command, r.command);
            mwr_copy(p->command_full, sizeof p->command_full, r.command);
            mwr_copy(p->user_name, sizeof p->user_name, r.user_name);
            mwr_copy(p->group_name, sizeof p->group_name, r.t12014);
            p->pid = r.pid;
            p->ppid = r.ppid;
            // Seconds from the first interval to the one where the process appeared. The counter
            // is raised after the walk, so the first interval gives 0 and the third, with 300
            // seconds each, gives 600.
            p->first_seen = totals->proc_intervals * L;
        }
        if (!p) return;
        // Process figures are rates, multiplied by the time the record itself covers: 5 a second
        // over 120 seconds are 600. Without such a time the interval length is used, and failing
        // that 1.
        const double b = r.f12007 > 0 ? r.f12007 : L > 0 ? L : 1;
        p->intervals += 1;
        p->priority_sum += r.priority;

        // User CPU, then system CPU (or the total when the log has no split).
        const double user = r.f12111;
        const double system = r.f12113 == 0 && r.f12102 > 0 ? r.f12102 : r.f12113;
        // When the total stands in for system time it is taken alone. Adding user time would count
        // that part twice: user 3 and total 10 give 10, not 13.
        const double cpu = r.f12113 == 0 && r.f12102 > 0 ? r.f12102 : user + system;
        p->int_user_cpu += user;
        p->int_sys_cpu += system;
        p->user_cpu += user;
        p->sys_cpu += system;
        p->cpu_seconds += cpu;
        p->cpu_time += cpu;
        p->elapsed_ms += static_cast<double>(r.f12007) * 1000.0;

        const double io = (static_cast<double>(r.f12230) + r.f12232) * b;
        const double reads = r.f12230 * b;
        p->int_io += io;
        p->int_reads += reads;
        p->io_total += io;
        p->reads += reads;
        // Assigned, not added, because io_total is already the running sum.
        p->io_count = p->io_total;
        const double page_ins = r.f12316 * b;
        p->int_pf += page_ins;
        p->pf_total += page_ins;
        p->page_ins += page_ins;
        // Faults take in both kinds, while the page-in sums above use f12316 alone.
        p->faults += (static_cast<double>(r.f12316) + r.f12315) * b;
        p->bytes = 0;
        // Sizes below 0 are damage, not sizes.
        if (r.rss > 0) p->rss += static_cast<double>(static_cast<std::uint64_t>(r.rss));
        if (r.vss > 0) p->vss += static_cast<double>(static_cast<std::uint64_t>(r.vss));
    });
    totals->proc_intervals += 1;
}

int mwProcessMWData(DiCmdLine *request) {
    if (!mwProcessMWDataCheckInput(request)) return 0;
    const MwDataContext *loaded = mwGetDataContext();
    // A GUI request works on the log already in memory; otherwise the file is read first.
    const bool reuse = (request->flags & DI_FLAG_GUI) && loaded && loaded->node;
    if (!reuse && mwProcessMWDataFile(request) != 1) return 0;   // the reader said why
    // Fetched again because reading the file may have set up a different context.
    const MwDataContext *ctx = mwGetDataContext();
    if (!ctx || !ctx->node) {
        mwCloseMWDataContext();
        LibMessage("NO_DATA_IN_INTERVAL");
        return 0;
    }

    // A log whose stored records do not span one whole interval has nothing
    // to reduce: the model stays as it was.
    int more = mwProcessMWDataGetNextInterval(1);
    if (more != 1) {
        mwCloseMWDataContext();
        LibMessage("NO_DATA_IN_INTERVAL");
        return 0;
    }

    merg_fid_rec.period_start = static_cast<std::int64_t>(LibMktime(request->start_time));
    merg_fid_rec.period_end = static_cast<std::int64_t>(LibMktime(request->end_time));
    // The memory fields are summed over the intervals, so figures from an earlier reduction must
    // be cleared first.
    merg_host_rec = MergHostRec{};
    DiIntervalTotals totals{};
    totals.interval_seconds = 1;
    totals.period_seconds = static_cast<std::int32_t>(merg_fid_rec.period_end - merg_fid_rec.period_start);

    for (; more == 1; more = mwProcessMWDataGetNextInterval(0)) {
        // The interval sums are cleared before the handlers add to them; the period sums beside
        // them carry on.
        BtreeTraverse(&root, zeroProcIntTotals, &totals);
        BtreeTraverse(&disk_root, zeroDiskIntTotals, &totals);
        // The node record goes first: it sets the processor count, page size, interval length and
        // node name that the other handlers read.
        mwProcessNodeRec(ctx->node.get(), &totals, ctx->file_name.c_str());
        mwProcessCpuRec(ctx->cpus, &totals);
        mwProcessDiskRec(ctx->disks, &totals);
        mwProcessMetrRec(ctx->metric.get(), &totals);
        mwProcessProcRec(ctx->processes, &totals);
        BtreeTraverse(&root, equalizeProcessDisk, &totals);
        // Every interval sum starts from 0.
        totals.int_proc_io = totals.int_proc_reads = totals.int_proc_pf = 0;
        totals.int_proc_sys_cpu = totals.int_proc_user_cpu = 0;
        totals.int_disk_io = totals.int_disk_reads = totals.int_disk_period_io = 0;
        BtreeTraverse(&root, getProcessIntTotals, &totals);
        BtreeTraverse(&disk_root, getDiskIntTotals, &totals);
        // Three rounds follow, for paging, reads and writes. Each passes over the disks before it
        // passes over the processes, with the shared totals handed to both.
        BtreeTraverse(&disk_root, computeDiskPfFraction, &totals);
        BtreeTraverse(&root, distributePfIoToPerProcessDisk, &totals);
        BtreeTraverse(&disk_root, computeDiskReadFraction, &totals);
        BtreeTraverse(&root, distributeReadsToPerProcessDisk, &totals);
        BtreeTraverse(&disk_root, computeDiskWriteFraction, &totals);
        BtreeTraverse(&root, distWriteToPPD, &totals);
    }
    // The context can go only now, since the handlers and the interval step read from it. The
    // closing work needs just the trees and the totals.
    mwCloseMWDataContext();
    mwr_end_of_period(&totals);
    return 1;
}
