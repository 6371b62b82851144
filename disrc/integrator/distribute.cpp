// Interval distribution and averaging: per interval, the disks' measured
// transfers are split among the processes that ran (by what they reported,
// or by their CPU share when none reported transfers) and the measured CPU
// seconds are shared out; at the end of the period sums become averages,
// ratios and fractions.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "di_reduce.h"
#include "distribute_columns.h"
#include "lib_memory.h"
#include "reduce_steps.h"

namespace {

MergProcRec *dist_process(Tnode *node) { return node ? static_cast<MergProcRec *>(node->data) : nullptr; }
MergDiskRec *dist_disk(Tnode *node) { return node ? static_cast<MergDiskRec *>(node->data) : nullptr; }
MergPpdRec *dist_ppd(Tnode *node) { return node ? static_cast<MergPpdRec *>(node->data) : nullptr; }
DiIntervalTotals *dist_totals(void *arg) { return static_cast<DiIntervalTotals *>(arg); }

constexpr std::int64_t dist_index_limit = 1 << 20;   // disk numbers an index takes

// Moves a period total of quantities that are never negative (transfers,
// reads, page-ins) by `change`: a cancellation whose rounding remainder falls
// below 0 leaves 0, never a negative total.
void dist_move_total(double &total, double change) {
    total += change;
    if (total < 0) total = 0;
}

bool dist_has_traffic(const MergDiskRec *disk) { return disk->io_total > 0 || disk->xfer_size > 0; }

// Enters a per-disk record of the process in its index by disk number. A
// slot held by another disk's record (numbers given again) or a number out
// of range ends the indexing of the process (ppd_indexed -1): it then meets
// its disks by name.
void dist_index_ppd(MergProcRec *process, std::int64_t number, MergPpdRec *ppd) {
    if (process->ppd_indexed < 0) return;
    if (number < 0 || number >= dist_index_limit) {
        process->ppd_indexed = -1;
        return;
    }
    const auto slot = static_cast<std::int32_t>(number);
    if (slot >= process->ppd_slots) {
        std::int32_t slots = process->ppd_slots > 0 ? process->ppd_slots : 8;
        while (slots <= slot) slots *= 2;
        process->ppd_by_disk = static_cast<MergPpdRec **>(
            LibVrealloc(process->ppd_by_disk, LibCheckedMul(static_cast<std::size_t>(slots), sizeof(MergPpdRec *)),
                        static_cast<std::size_t>(process->ppd_slots) * sizeof(MergPpdRec *)));
        process->ppd_slots = slots;
    }
    MergPpdRec *&entry = process->ppd_by_disk[slot];
    if (entry == ppd) return;
    if (entry) {
        process->ppd_indexed = -1;
        return;
    }
    entry = ppd;
    ++process->ppd_indexed;
}

// The process gets a per-disk record for a disk that has shown traffic (made
// once: later intervals find it in the process's index by disk number).
void dist_meet_disk(MergProcRec *process, MergDiskRec *disk) {
    const std::int64_t number = disk->disk_number;
    if (number >= 0 && number < process->ppd_slots) {
        const MergPpdRec *known = process->ppd_by_disk[number];
        if (known && known->disk == disk) return;
    }
    MergPpdRec *ppd = nullptr;
    if (FindDestDisk(process, disk->disk_name, &ppd, 1) == LIB_TREE_CREATED && ppd) {
        ppd->disk = disk;
        ppd->present = 1;
        ppd->io_count = 0;
        ppd->xfer_bytes = 0;
    }
    if (ppd && ppd->disk == disk) dist_index_ppd(process, number, ppd);
}

int dist_equalize_disk(Tnode *node, void *arg) {
    MergDiskRec *disk = dist_disk(node);
    auto *process = static_cast<MergProcRec *>(arg);
    if (disk && process && dist_has_traffic(disk)) dist_meet_disk(process, disk);
    return 1;
}

// Applies `visit` to every per-disk record of the process, in the order of
// its blocks (the order of the figures kept apart, MergPpdFigures).
template <typename Visit>
void dist_each_ppd(MergProcRec *process, Visit visit) {
    for (MergPpdBlock *block = process->ppd_blocks; block; block = block->next)
        for (std::int32_t i = 0; i < block->used; ++i) visit(*block->record(i));
}

// A process's interval page-ins, reads and writes (transfers less reads).
struct DistProcessInterval {
    double pf, reads, writes;
};

}  // namespace

// The figures every interval's walk adds to a process's per-disk records,
// one array per figure, entry i for the i-th record in the order of the
// process's blocks: the walk runs through 48 bytes a record instead of the
// record's 88, and through each array in order. The five arrays lie one
// after the other in one allocation (`room` entries each), so that the walk
// meets a process's figures in one stretch of memory. `taken` records are
// in the arrays; records made since are taken up at the next interval.
struct MergPpdFigures {
    std::int32_t taken = 0;
    std::size_t room = 0;
    std::vector<double> values;   // kDistFigures arrays of `room` entries, DistFigure's order
    DistColumnFigures arrays{};   // where they start in `values`
    std::vector<MergDiskRec *> disk;
    // Each record's column of the interval's disk table (-1: its disk has
    // none), for the table numbered `columns_of`; `in_columns`: record i is
    // on column i for every i.
    std::vector<std::int32_t> column;
    std::int64_t columns_of = 0;
    bool in_columns = false;
    // Some record's page-ins may be other than +0 (false: every entry of
    // the kDistPfIo array is +0, so a process without page-ins in the
    // interval is shared out by dist_columns_share_reads).
    bool paged = false;

    double *of(DistFigure figure) { return values.data() + figure * room; }
    const double *of(DistFigure figure) const { return values.data() + figure * room; }

    void take(const MergPpdRec &ppd) {
        const auto i = static_cast<std::size_t>(taken);
        if (i == room) grow(room ? 2 * room : 8);
        disk.push_back(ppd.disk);
        of(kDistPfIo)[i] = ppd.pf_io;
        of(kDistReads)[i] = ppd.reads;
        of(kDistWrites)[i] = ppd.writes;
        of(kDistIntReads)[i] = ppd.int_reads;
        of(kDistXferSize)[i] = ppd.xfer_size;
        if (std::bit_cast<std::uint64_t>(ppd.pf_io) != 0) paged = true;
        columns_of = 0;
        ++taken;
    }

    // Room for `entries` records in each array.
    void reserve(std::size_t entries) {
        if (entries > room) grow(entries);
    }

    void put_back(std::size_t i, MergPpdRec &ppd) const {
        ppd.pf_io = of(kDistPfIo)[i];
        ppd.reads = of(kDistReads)[i];
        ppd.writes = of(kDistWrites)[i];
        ppd.int_reads = of(kDistIntReads)[i];
        ppd.xfer_size = of(kDistXferSize)[i];
    }

  private:
    // The arrays laid out again with `entries` entries each.
    void grow(std::size_t entries) {
        std::vector<double> wider(kDistFigures * entries);
        for (std::size_t f = 0; f < kDistFigures; ++f)
            std::copy_n(values.data() + f * room, taken, wider.data() + f * entries);
        values.swap(wider);
        room = entries;
        arrays = {of(kDistPfIo), of(kDistXferSize), of(kDistIntReads), of(kDistReads), of(kDistWrites)};
    }
};

namespace {

// The process's figures kept apart, with every per-disk record its blocks
// hold taken up (made when there are none).
MergPpdFigures &dist_figures_of(MergProcRec *process) {
    if (!process->ppd_figures) process->ppd_figures = new MergPpdFigures;
    MergPpdFigures &figures = *process->ppd_figures;
    std::size_t records = 0;
    for (const MergPpdBlock *block = process->ppd_blocks; block; block = block->next)
        records += static_cast<std::size_t>(block->used);
    if (records <= static_cast<std::size_t>(figures.taken)) return figures;
    figures.reserve(records);
    std::int32_t before = 0;   // records in the blocks before `block`
    for (MergPpdBlock *block = process->ppd_blocks; block; block = block->next) {
        for (std::int32_t i = figures.taken - before; i < block->used; ++i) figures.take(*block->record(i));
        before += block->used;
    }
    return figures;
}

// What the interval's share-out reads of the disks, by column (the disk's
// place in the disk tree's order, the order in which processes meet the
// busy disks): a process whose records lie on columns 0, 1, 2... in their
// order runs through these arrays beside its own. `pf_io` takes the disks' paging transfers
// while the processes add to them (in the same order as they would to the
// disk records) and goes back to the disks after the walk. `number` changes
// whenever the disks on the columns do (0: no table).
struct DistDiskColumns {
    std::vector<MergDiskRec *> disk;
    std::vector<double> io_fraction, read_fraction, write_fraction, xfer_size, pf_io;
    std::vector<double> measured_read_fraction, measured_write_fraction;
    std::int64_t number = 0;
    DistColumnDisks arrays{};       // the five above, as the share-out takes them
    DistColumnDisks measured{};     // the same, with the fractions measured transfers follow
    DistColumnShare share = nullptr;   // the share-out for this processor
    DistColumnShare share_reads = nullptr;   // its reads and writes alone (dist_columns_share_reads)
    // Every transfer fraction on the table is finite and no disk's page-ins
    // are -0: a page-in figure of 0 or -0 times a fraction is a zero, which
    // leaves the records' and the disks' page-ins as they are (a sum is -0
    // only of two -0s, so the disks' page-ins do not become -0 as the walk
    // adds to them).
    bool pf_free = false;

    const DistColumnDisks &of(const MergProcRec &p) const { return p.measured_io ? measured : arrays; }
};

DistDiskColumns dist_columns;

int dist_collect_disk(Tnode *node, void *arg) {
    if (MergDiskRec *disk = dist_disk(node)) static_cast<std::vector<MergDiskRec *> *>(arg)->push_back(disk);
    return 1;
}

// Whether this processor takes the share-outs built for AVX2.
bool dist_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

// The share-out over the columns for this processor: AVX2 where it has it.
DistColumnShare dist_column_share() {
    static const DistColumnShare chosen = [] {
        if (const DistColumnShare avx2 = DistColumnShareAvx2(); avx2 && dist_avx2()) return avx2;
        return &dist_columns_share;
    }();
    return chosen;
}

// Its reads and writes alone, likewise.
DistColumnShare dist_column_share_reads() {
    static const DistColumnShare chosen = [] {
        if (const DistColumnShare avx2 = DistColumnShareReadsAvx2(); avx2 && dist_avx2()) return avx2;
        return &dist_columns_share_reads;
    }();
    return chosen;
}

// Makes the disk table of the interval from its disks in the tree's order.
void dist_make_columns(DistDiskColumns &columns, const std::vector<MergDiskRec *> &disks) {
    static std::int64_t made = 0;
    if (disks != columns.disk || columns.number == 0) {
        columns.disk = disks;
        columns.number = ++made;
    }
    const std::size_t n = columns.disk.size();
    bool pf_free = true;
    for (std::vector<double> *v : {&columns.io_fraction, &columns.read_fraction, &columns.write_fraction,
                                   &columns.xfer_size, &columns.pf_io, &columns.measured_read_fraction,
                                   &columns.measured_write_fraction})
        v->resize(n);
    for (std::size_t c = 0; c < n; ++c) {
        const MergDiskRec &disk = *columns.disk[c];
        columns.io_fraction[c] = disk.io_fraction;
        columns.read_fraction[c] = disk.read_fraction;
        columns.write_fraction[c] = disk.write_fraction;
        columns.measured_read_fraction[c] = disk.measured_read_fraction;
        columns.measured_write_fraction[c] = disk.measured_write_fraction;
        columns.xfer_size[c] = disk.xfer_size;
        columns.pf_io[c] = disk.pf_io;
        pf_free = pf_free && std::isfinite(disk.io_fraction) && !(disk.pf_io == 0 && std::signbit(disk.pf_io));
    }
    columns.arrays = {columns.io_fraction.data(), columns.read_fraction.data(), columns.write_fraction.data(),
                      columns.xfer_size.data(), columns.pf_io.data()};
    columns.measured = {columns.io_fraction.data(), columns.measured_read_fraction.data(),
                        columns.measured_write_fraction.data(), columns.xfer_size.data(), columns.pf_io.data()};
    columns.share = dist_column_share();
    columns.share_reads = dist_column_share_reads();
    columns.pf_free = pf_free;
}

// The disks' paging transfers, added to on the table, back to the disks.
void dist_return_columns(DistDiskColumns &columns) {
    for (std::size_t c = 0; c < columns.disk.size(); ++c) columns.disk[c]->pf_io = columns.pf_io[c];
}

// The records' columns in the table, worked out again when the table or the
// records changed.
void dist_place_on_columns(MergPpdFigures &figures, const DistDiskColumns &columns) {
    if (figures.columns_of == columns.number) return;
    const std::size_t n = figures.disk.size();
    const std::vector<MergDiskRec *> &on = columns.disk;
    figures.column.assign(n, -1);
    figures.in_columns = true;
    for (std::size_t i = 0; i < n; ++i) {
        MergDiskRec *disk = figures.disk[i];
        if (i < on.size() && on[i] == disk) {
            figures.column[i] = static_cast<std::int32_t>(i);
            continue;
        }
        figures.in_columns = false;
        if (!disk) continue;
        if (const auto at = std::find(on.begin(), on.end(), disk); at != on.end())
            figures.column[i] = static_cast<std::int32_t>(at - on.begin());
    }
    figures.columns_of = columns.number;
}

// The process's interval figures shared to its per-disk records, each by its
// disk's part of the interval (`measured`: the part measured transfers
// follow). With a table, a disk on it takes its paging transfers there.
void dist_interval_to_disks(const DistProcessInterval &process, bool measured, MergPpdFigures &figures,
                            DistDiskColumns *columns) {
    const std::size_t n = figures.disk.size();
    MergDiskRec *const *disks = figures.disk.data();
    const std::int32_t *column = columns ? figures.column.data() : nullptr;
    double *const pf_ios = figures.of(kDistPfIo);
    double *const reads = figures.of(kDistReads);
    double *const writes = figures.of(kDistWrites);
    double *const int_reads = figures.of(kDistIntReads);
    double *const xfer_sizes = figures.of(kDistXferSize);
    for (std::size_t i = 0; i < n; ++i) {
        MergDiskRec *disk = disks[i];
        if (!disk) continue;
        const double x = process.pf * disk->io_fraction;
        const double pf_io = pf_ios[i] + x;
        pf_ios[i] = pf_io;
        (column && column[i] >= 0 ? columns->pf_io[column[i]] : disk->pf_io) += x;
        if (pf_io > 0) xfer_sizes[i] = disk->xfer_size;
        const double r = process.reads * (measured ? disk->measured_read_fraction : disk->read_fraction);
        int_reads[i] = r;
        reads[i] += r;
        writes[i] += r + process.writes * (measured ? disk->measured_write_fraction : disk->write_fraction);
    }
}

// dist_share_to_disks for a process whose figures are not ready for the
// table as they stand: no figures yet, records made since they were taken,
// the table or the records moved since they were placed, records off their
// columns, or no table.
[[gnu::noinline]] void dist_share_to_disks_otherwise(MergProcRec *p, DistDiskColumns *columns) {
    if (!p->ppd_blocks) return;
    const DistProcessInterval figures{p->int_pf, p->int_reads, p->int_io - p->int_reads};
    MergPpdFigures &kept = dist_figures_of(p);
    if (columns) dist_place_on_columns(kept, *columns);
    if (!columns || !kept.in_columns) {
        dist_interval_to_disks(figures, p->measured_io != 0, kept, columns);
        // (Its disks need not be on the table: whether the records' page-ins
        // stayed +0 is read from them.)
        const double *pf_ios = kept.of(kDistPfIo);
        kept.paged = kept.paged || std::any_of(pf_ios, pf_ios + kept.disk.size(),
                                               [](double v) { return std::bit_cast<std::uint64_t>(v) != 0; });
        return;
    }
    columns->share(figures.pf, figures.reads, figures.writes, kept.disk.size(), columns->of(*p), kept.arrays);
    kept.paged = kept.paged || !(figures.pf == 0 && columns->pf_free);
}

// Shares a process's interval figures to its per-disk records, through the
// interval's disk table when there is one (columns not null). Most processes
// of most intervals have taken every record FindDestDisk made them
// (ppd_count) and lie on the table's columns as they were placed: the
// share-out is then called straight from the figures; without page-ins in
// the interval or in its records, the share-out of the reads and writes.
[[gnu::always_inline]] inline void dist_share_to_disks(MergProcRec *p, DistDiskColumns *columns) {
    MergPpdFigures *kept = p->ppd_figures;
    if (columns && kept && kept->taken == p->ppd_count && kept->columns_of == columns->number && kept->in_columns) {
        const double pf = p->int_pf;
        const std::size_t n = static_cast<std::size_t>(kept->taken);
        if (pf == 0 && !kept->paged && columns->pf_free) {
            columns->share_reads(pf, p->int_reads, p->int_io - p->int_reads, n, columns->of(*p), kept->arrays);
            return;
        }
        columns->share(pf, p->int_reads, p->int_io - p->int_reads, n, columns->of(*p), kept->arrays);
        kept->paged = true;   // (also where it stayed +0 on a table not pf_free)
        return;
    }
    dist_share_to_disks_otherwise(p, columns);
}

int dist_calc_disk_bytes(Tnode *node, void *arg) {
    MergPpdRec *ppd = dist_ppd(node);
    auto *process = static_cast<MergProcRec *>(arg);
    if (!ppd || !process || !ppd->disk) return 1;
    ppd->io_count = ppd->writes;
    // A process whose storage bytes were measured moved its own sizes;
    // otherwise its transfers are taken at its disks' mean size.
    const bool own_size = process->measured_io && process->io_total > 0;
    if (ppd->io_count > 0) ppd->xfer_bytes = own_size ? process->storage_bytes / process->io_total : ppd->disk->xfer_size;
    ppd->xfer_size = ppd->disk->xfer_size;
    process->bytes += ppd->io_count * ppd->xfer_bytes;
    return 1;
}

}  // namespace

namespace {

// A process's own interval figures, zero (five stores the compiler may join).
void dist_zero_interval(MergProcRec &p) {
    p.int_io = 0;
    p.int_reads = 0;
    p.int_pf = 0;
    p.int_sys_cpu = 0;
    p.int_user_cpu = 0;
}

// Adds a process's interval figures to the interval's process sums (those of
// DiIntervalTotals, or a walk's own of the same names).
template <typename Sums>
void dist_add_interval(Sums &t, const MergProcRec &p) {
    t.int_proc_io += p.int_io;
    t.int_proc_reads += p.int_reads;
    t.int_proc_pf += p.int_pf;
    t.int_proc_sys_cpu += p.int_sys_cpu;
    t.int_proc_user_cpu += p.int_user_cpu;
}

// Whether the process ran or moved anything in the interval.
bool dist_active_in_interval(const MergProcRec &p) {
    return p.int_io + p.int_reads + p.int_pf + p.int_user_cpu + p.int_sys_cpu != 0;
}

}  // namespace

int zeroProcIntFigures(Tnode *node, void *) {
    if (MergProcRec *p = dist_process(node)) dist_zero_interval(*p);
    return 1;
}

int zeroProcIntTotals(Tnode *node, void *totals) {
    zeroProcIntFigures(node, totals);
    if (MergProcRec *p = dist_process(node)) {
        DiSettlePerDiskFigures(p);
        dist_each_ppd(p, [](MergPpdRec &ppd) { ppd.int_reads = 0; });
    }
    return 1;
}

void DiSettlePerDiskFigures(MergProcRec *process) {
    if (!process || !process->ppd_figures) return;
    const MergPpdFigures &figures = *process->ppd_figures;
    std::size_t i = 0;
    dist_each_ppd(process, [&figures, &i](MergPpdRec &ppd) {
        if (i < figures.disk.size()) figures.put_back(i++, ppd);
    });
    DiDropPerDiskFigures(process);
}

void DiSettlePerDiskFigures() {
    BtreeTraverse(
        &root,
        [](Tnode *node, void *) {
            DiSettlePerDiskFigures(dist_process(node));
            return 1;
        },
        nullptr);
}

void DiDropPerDiskFigures(MergProcRec *process) {
    if (!process) return;
    delete process->ppd_figures;
    process->ppd_figures = nullptr;
}

int zeroDiskIntTotals(Tnode *node, void *) {
    if (MergDiskRec *d = dist_disk(node)) d->int_io = d->int_reads = d->int_scratch = 0;
    return 1;
}

int equalizeProcessDisk(Tnode *node, void *) {
    MergProcRec *p = dist_process(node);
    if (!p) return 1;
    if (dist_active_in_interval(*p)) BtreeTraverse(&disk_root, dist_equalize_disk, p);
    return 1;
}

int getProcessIntTotals(Tnode *node, void *arg) {
    MergProcRec *p = dist_process(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (p && t) dist_add_interval(*t, *p);
    return 1;
}

namespace {

// A disk's interval figures added to the interval's disk totals.
void dist_add_disk_interval(DiIntervalTotals &t, const MergDiskRec &d) {
    t.int_disk_io += d.int_io;
    t.int_disk_reads += d.int_reads;
    t.int_disk_period_io += d.io_total;
}

// A disk's parts of the interval's transfers, from the disk totals.
void dist_disk_fractions(MergDiskRec &d, const DiIntervalTotals &t) {
    d.read_fraction = t.int_disk_reads > 0 ? d.int_reads / t.int_disk_reads : 0;
    d.io_fraction = t.int_disk_io > 0 ? d.int_io / t.int_disk_io : 0;
    d.write_fraction =
        t.int_disk_io > t.int_disk_reads ? (d.int_io - d.int_reads) / (t.int_disk_io - t.int_disk_reads) : 0;
    const double fallback = t.int_disk_io > 0          ? d.io_fraction
                            : t.int_disk_period_io > 0 ? d.io_total / t.int_disk_period_io
                                                       : 0;
    d.measured_read_fraction = t.int_disk_reads > 0 ? d.read_fraction : fallback;
    d.measured_write_fraction = t.int_disk_io > t.int_disk_reads ? d.write_fraction : fallback;
}

}  // namespace

int getDiskIntTotals(Tnode *node, void *arg) {
    MergDiskRec *d = dist_disk(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (d && t) dist_add_disk_interval(*t, *d);
    return 1;
}

int computeDiskFractions(Tnode *node, void *arg) {
    MergDiskRec *d = dist_disk(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (d && t) dist_disk_fractions(*d, *t);
    return 1;
}

namespace {

// What the share-out of an interval reads of its totals, taken once an
// interval (the walk writes none of them), with what follows from them
// alone; and the transfers it assigns, added up as the walk goes.
struct DistIntervalShares {
    double proc_sys_cpu, proc_user_cpu, sys_cpu, user_cpu;
    double proc_io, proc_reads, disk_io, disk_reads;
    double pf_taken;      // the processes' page-ins the disks' reads allow
    double pf_ratio;      // what each process's page-ins are scaled by
    double disk_writes;   // the disks' writes, never below 0
    // Differences of the above that every process's share takes (worked out
    // once: the same operands give the same bits).
    double reads_left;       // disk_reads - pf_taken: the disks' reads past the page-ins
    double disk_io_writes;   // disk_io - disk_reads, below 0 as it comes
    double proc_writes;      // proc_io - proc_reads
    double assigned_io, assigned_reads;
    // The processes reported reads and writes and CPU seconds of both kinds
    // (the share-out's usual case: dist_share_transfers<true> and
    // dist_share_cpu<true> take it without asking again for each process).
    bool usual;

    explicit DistIntervalShares(const DiIntervalTotals &t)
        : proc_sys_cpu(t.int_proc_sys_cpu), proc_user_cpu(t.int_proc_user_cpu), sys_cpu(t.int_sys_cpu),
          user_cpu(t.int_user_cpu), proc_io(t.int_proc_io), proc_reads(t.int_proc_reads), disk_io(t.int_disk_io),
          disk_reads(t.int_disk_reads), pf_taken(t.int_proc_pf), pf_ratio(1),
          disk_writes(t.int_disk_io - t.int_disk_reads > 0 ? t.int_disk_io - t.int_disk_reads : 0),
          assigned_io(t.int_assigned_io), assigned_reads(t.int_assigned_reads) {
        // The processes' page-ins cannot exceed the disks' reads.
        if (t.int_proc_pf > t.int_disk_reads) {
            pf_taken = t.int_disk_reads;
            pf_ratio = t.int_disk_reads / t.int_proc_pf;
        }
        reads_left = disk_reads - pf_taken;
        disk_io_writes = disk_io - disk_reads;
        proc_writes = proc_io - proc_reads;
        usual = !(proc_io == 0) && !(proc_reads <= 0) && !(proc_writes <= 0) && proc_sys_cpu > 0 &&
                proc_user_cpu > 0;
    }

    void put_back(DiIntervalTotals &t) const {
        t.int_assigned_io = assigned_io;
        t.int_assigned_reads = assigned_reads;
    }
};

// distributeIntervalToPPD, with the interval's disk table (may be null);
// kUsual only where t.usual. (In line in the interval's walk, where the
// shares stay in registers: out of line it took some 10 instructions a
// process more.)
template <bool kUsual>
[[gnu::always_inline]] inline void dist_share_transfers(MergProcRec *p, DistIntervalShares &t,
                                                        DistDiskColumns *columns) {
    const double r = t.pf_ratio;
    dist_move_total(p->pf_total, (r - 1) * p->int_pf);
    p->int_pf *= r;

    // Transfers the collector measured for the process are what it did:
    // they are not scaled to the disks' totals (whose remainder no process
    // reported: the kernel's own writes, other machines' clients), nor is a
    // share of the disks' given to a process that measured none.
    if (p->measured_io) {
        dist_share_to_disks(p, columns);
        return;
    }

    if (!kUsual && t.proc_io == 0) {
        // The process's part of the machine's CPU seconds (the processes
        // reported no transfers).
        double share = 0;
        if (t.proc_sys_cpu > 0) share = p->int_sys_cpu / t.proc_sys_cpu;
        else if (t.proc_user_cpu > 0) share = p->int_user_cpu / t.proc_user_cpu;
        p->int_reads = t.reads_left * share;
        double w = t.disk_io_writes * share;
        if (w < 0) w = 0;
        p->int_io = p->int_reads + w;
        t.assigned_io += p->int_io;
        t.assigned_reads += p->int_reads;
        p->reads += p->int_reads;
        p->io_total += p->int_io;
        p->io_count = p->io_total;
    } else {
        const double io0 = p->int_io;
        const double rd0 = p->int_reads;
        const double reads =
            !kUsual && t.proc_reads <= 0 ? t.reads_left * io0 / t.proc_io : rd0 * t.reads_left / t.proc_reads;
        const double pw = t.proc_writes;
        const double w =
            !kUsual && pw <= 0 ? t.disk_writes * io0 / t.proc_io : (io0 - rd0) * t.disk_writes / pw;
        p->int_reads = reads;
        p->int_io = p->int_reads + w;
        t.assigned_io += p->int_io - io0;
        t.assigned_reads += p->int_reads - rd0;
        dist_move_total(p->io_total, p->int_io - io0);
        dist_move_total(p->reads, p->int_reads - rd0);
        p->io_count = p->io_total;
    }
    dist_share_to_disks(p, columns);
}

// redistCpu's share of the machine's measured CPU seconds; kUsual only
// where t.usual.
template <bool kUsual>
void dist_share_cpu(MergProcRec *p, const DistIntervalShares &t) {
    if (kUsual || t.proc_sys_cpu > 0) {
        const double c = t.sys_cpu * p->int_sys_cpu / t.proc_sys_cpu;
        p->cpu_time += c;
        p->cpu_seconds += c;
        p->sys_cpu += c;
    }
    if (kUsual || t.proc_user_cpu > 0) {
        const double c = t.user_cpu * p->int_user_cpu / t.proc_user_cpu;
        p->cpu_time += c;
        p->cpu_seconds += c;
        p->user_cpu += c;
    }
}

}  // namespace

int distributeIntervalToPPD(Tnode *node, void *arg) {
    MergProcRec *p = dist_process(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (!p || !t) return 1;
    DistIntervalShares shares(*t);
    dist_share_transfers<false>(p, shares, nullptr);
    shares.put_back(*t);
    return 1;
}

int redistCpu(Tnode *node, void *arg) {
    MergProcRec *p = dist_process(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (p && t) dist_share_cpu<false>(p, DistIntervalShares(*t));
    return 1;
}

int averageDisk(Tnode *node, void *) {
    MergDiskRec *d = dist_disk(node);
    if (!d) return 1;
    const double a = d->io_total > 0 ? d->io_total : 1;
    const double b = d->pf_io > 0 ? d->pf_io : 1;
    d->xfer_size /= a;
    d->pf_xfer_size /= b;
    if (d->xfer_size == 0) d->xfer_size = merg_host_rec.page_size;
    if (d->pf_xfer_size == 0) d->pf_xfer_size = merg_host_rec.page_size;
    if (d->samples > 0) {
        d->service_sum /= d->samples;
        d->busy_sum /= d->samples;
    }
    return 1;
}

int getProcessTotals(Tnode *node, void *arg) {
    MergProcRec *p = dist_process(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (!p || !t) return 1;
    DiSettlePerDiskFigures(p);
    t->proc_io += p->io_total;
    t->proc_reads += p->reads;
    t->proc_pf += p->pf_total;
    t->proc_cpu += p->cpu_time;
    BtreeTraverse(&p->ppd_root, dist_calc_disk_bytes, p);
    return 1;
}

void averageCpuTimes(DiIntervalTotals *t) {
    if (t->cpu_intervals <= 0) t->cpu_intervals = 1;
    const double f = t->period_seconds / 100.0;
    t->cpu_busy = 0;
    const int n = static_cast<int>(merg_fid_rec.n_cpu < DI_MAX_CPUS ? merg_fid_rec.n_cpu : DI_MAX_CPUS);
    for (int i = 0; i < n; ++i) {
        MergCpuRec &c = merg_cpu_rec[i];
        for (double *v : {&c.idle, &c.system, &c.user, &c.nice, &c.dpc, &c.interrupt, &c.cpu_stat_a, &c.cpu_stat_b,
                          &c.cpu_stat_c})
            *v /= t->cpu_intervals;
        for (double *v : {&c.idle, &c.system, &c.nice, &c.user, &c.dpc, &c.interrupt}) *v *= f;
        t->cpu_busy += c.system + c.nice + c.user + c.interrupt;
    }
}

int getDiskTotals(Tnode *node, void *arg) {
    MergDiskRec *d = dist_disk(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (!d || !t) return 1;
    t->disk_io += d->io_total;
    t->disk_reads += d->reads_total;
    return 1;
}

int setRchits(Tnode *node, void *) {
    MergProcRec *p = dist_process(node);
    if (!p) return 1;
    p->read_hits = merg_host_rec.read_hit_ratio * p->reads;
    if (p->read_hits < 0) p->read_hits = 0;
    p->read_misses = p->reads - p->read_hits;
    if (p->read_misses < 0) p->read_misses = 0;
    return 1;
}

int computeProcessFraction(Tnode *node, void *arg) {
    MergProcRec *p = dist_process(node);
    DiIntervalTotals *t = dist_totals(arg);
    if (!p || !t) return 1;
    p->cpu_fraction = t->proc_cpu > 0 ? p->cpu_time / t->proc_cpu : 0;
    t->proc_fraction_sum += p->cpu_fraction;
    return 1;
}

namespace {

// The disks that showed traffic at the last interval, and the number of
// that list (0: none yet). Per-disk records are never taken away during a
// reduction, so a process that met every disk of an unchanged list has its
// records still.
std::vector<MergDiskRec *> dist_last_active;
std::int64_t dist_last_number = 0;

// An active process meets every disk of the list (numbered `number`) that
// has shown traffic, as equalizeProcessDisk.
[[gnu::noinline]] void dist_meet_active(MergProcRec *p, const std::vector<MergDiskRec *> &active,
                                        std::int64_t number) {
    for (MergDiskRec *disk : active) dist_meet_disk(p, disk);
    p->ppd_met = number;
}

// The interval's process sums, as the first walk adds them up.
struct DistProcessSums {
    double int_proc_io = 0, int_proc_reads = 0, int_proc_pf = 0, int_proc_sys_cpu = 0, int_proc_user_cpu = 0;
};

// The first walk of an interval: an active process meets every disk that
// has shown traffic (as equalizeProcessDisk), unless it met that same list
// in full before, and every process's interval figures are added to the
// totals (as getProcessIntTotals; in sums of the walk's own, which stay in
// registers, then set in the totals, zero before it).
void dist_meet_and_sum(const std::vector<MergProcRec *> &processes, const std::vector<MergDiskRec *> &active,
                       std::int64_t number, DiIntervalTotals &t) {
    DistProcessSums sums;
    for (MergProcRec *p : processes) {
        if (!p) continue;
        if (p->ppd_met != number && dist_active_in_interval(*p)) dist_meet_active(p, active, number);
        dist_add_interval(sums, *p);
    }
    t.int_proc_io = sums.int_proc_io;
    t.int_proc_reads = sums.int_proc_reads;
    t.int_proc_pf = sums.int_proc_pf;
    t.int_proc_sys_cpu = sums.int_proc_sys_cpu;
    t.int_proc_user_cpu = sums.int_proc_user_cpu;
}

}  // namespace

const std::vector<MergProcRec *> &DiProcessOrder::Processes() {
    if (merg_fid_rec.n_process != count_ || root != root_) {
        processes_.clear();
        BtreeTraverse(
            &root,
            [](Tnode *node, void *arg) {
                if (MergProcRec *p = dist_process(node)) static_cast<std::vector<MergProcRec *> *>(arg)->push_back(p);
                return 1;
            },
            &processes_);
        count_ = merg_fid_rec.n_process;
        root_ = root;
    }
    return processes_;
}

void DiZeroProcessFigures(DiProcessOrder &order) {
    for (MergProcRec *p : order.Processes())
        if (p) dist_zero_interval(*p);
}

// The per-interval steps after the record handlers, shared with the NT
// reduction: processes meet every active disk, the interval totals are
// formed and the transfers (and with share_cpu the CPU seconds) are
// distributed. Two walks over the processes do what the steps ask in their
// order: no step of a walk reads what a later step of the same walk writes
// for another process.
void DiDistributeInterval(DiIntervalTotals *t, bool share_cpu, DiProcessOrder &order) {
    // The disks in the tree's order, walked once (the lists keep their room
    // from interval to interval).
    static std::vector<MergDiskRec *> disks, active;
    disks.clear();
    BtreeTraverse(&disk_root, dist_collect_disk, &disks);
    active.clear();
    for (MergDiskRec *disk : disks)
        if (dist_has_traffic(disk)) active.push_back(disk);
    if (active != dist_last_active || dist_last_number == 0) {
        dist_last_active = active;
        ++dist_last_number;
    }
    t->int_disk_io = t->int_disk_reads = t->int_disk_period_io = t->int_assigned_io = t->int_assigned_reads = 0;
    const std::vector<MergProcRec *> &processes = order.Processes();
    dist_meet_and_sum(processes, active, dist_last_number, *t);
    for (const MergDiskRec *disk : disks) dist_add_disk_interval(*t, *disk);
    for (MergDiskRec *disk : disks) dist_disk_fractions(*disk, *t);
    // The last walk: the transfers distributed (distributeIntervalToPPD),
    // then the CPU seconds shared out (redistCpu), process by process.
    dist_make_columns(dist_columns, disks);
    DistDiskColumns *columns = &dist_columns;
    // (The totals it reads are taken once: stored to the processes'
    // doubles, they would be read again for every process.)
    DistIntervalShares shares(*t);
    // (The list's start and length in locals: the calls of the walk could
    // change the vector, for all the compiler knows.)
    MergProcRec *const *const each = processes.data();
    const std::size_t count = processes.size();
    // (The next process's figures are not prefetched: with the share-out
    // called straight from them, a prefetch of some 45 instructions a
    // process showed in the time no more, or against it.)
    // (Where the processes reported the usual figures, the walk taken for
    // them: the tests of the interval's totals are not made again for each
    // process.)
    if (share_cpu && shares.usual) {
        for (std::size_t i = 0; i < count; ++i) {
            MergProcRec *p = each[i];
            dist_share_transfers<true>(p, shares, columns);
            dist_share_cpu<true>(p, shares);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            MergProcRec *p = each[i];
            dist_share_transfers<false>(p, shares, columns);
            if (share_cpu) dist_share_cpu<false>(p, shares);
        }
    }
    shares.put_back(*t);
    dist_return_columns(*columns);
}

void DiDistributeInterval(DiIntervalTotals *t, bool share_cpu) {
    DiProcessOrder order;
    DiDistributeInterval(t, share_cpu, order);
    DiSettlePerDiskFigures();
}
