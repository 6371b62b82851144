// The share-out of a process's interval figures over the records that lie
// on the interval's disk table in order (record i on column i): the same
// operations in the same order for each record, over arrays only, which the
// compiler runs several records at a time. The loop is compiled twice: in
// distribute.cpp for any processor of the platform, and in
// distribute_avx2.cpp for AVX2, never with fused multiply-add or contraction,
// so that each lane rounds as the plain loop does and the figures are the
// same to the bit on either.
#pragma once

#include <cstddef>

// A process's per-disk figures lie in one block, one array of `room` entries
// per figure in this order, entry i for its i-th record (MergPpdFigures).
enum DistFigure : std::size_t { kDistPfIo, kDistReads, kDistWrites, kDistIntReads, kDistXferSize, kDistFigures };

// What the share-out reads and writes of the disks on the table, column by
// column (the same for every process of an interval).
struct DistColumnDisks {
    const double *io_fraction;
    const double *read_fraction;
    const double *write_fraction;
    const double *disk_xfer_size;
    double *disk_pf_io;
};

// Where a process's arrays start (set whenever its block is laid out).
struct DistColumnFigures {
    double *pf_io;
    double *xfer_size;
    double *int_reads;
    double *reads;
    double *writes;
};

// `pf`, `reads` and `writes` are the process's interval page-ins, reads and
// writes; `n` its records.
using DistColumnShare = void (*)(double pf, double reads, double writes, std::size_t n, const DistColumnDisks &disks,
                                 const DistColumnFigures &figures);

// The share-out built for AVX2; null where the build has none.
DistColumnShare DistColumnShareAvx2();
// dist_columns_share_reads built for AVX2; null where the build has none.
DistColumnShare DistColumnShareReadsAvx2();

namespace {

inline void dist_columns_loop(double pf, double proc_reads, double proc_writes, std::size_t n,
                              const double *__restrict io_fraction, const double *__restrict read_fraction,
                              const double *__restrict write_fraction, const double *__restrict disk_xfer_size,
                              double *__restrict disk_pf_io, double *__restrict pf_ios, double *__restrict xfer_sizes,
                              double *__restrict int_reads, double *__restrict reads, double *__restrict writes) {
    for (std::size_t i = 0; i < n; ++i) {
        const double x = pf * io_fraction[i];
        const double pf_io = pf_ios[i] + x;
        pf_ios[i] = pf_io;
        disk_pf_io[i] += x;
        const double kept = xfer_sizes[i];
        const double fresh = disk_xfer_size[i];
        xfer_sizes[i] = pf_io > 0 ? fresh : kept;
        const double r = proc_reads * read_fraction[i];
        int_reads[i] = r;
        reads[i] += r;
        writes[i] += r + proc_writes * write_fraction[i];
    }
}

[[maybe_unused]] void dist_columns_share(double pf, double reads, double writes, std::size_t n,
                                         const DistColumnDisks &d, const DistColumnFigures &f) {
    dist_columns_loop(pf, reads, writes, n, d.io_fraction, d.read_fraction, d.write_fraction, d.disk_xfer_size,
                      d.disk_pf_io, f.pf_io, f.xfer_size, f.int_reads, f.reads, f.writes);
}

// The share-out of a process without page-ins in the interval (`pf` 0 or
// -0) whose records hold none either (every page-in figure +0), on a table
// whose transfer fractions are finite and whose disks' page-ins are not -0:
// each record's and each disk's page-ins would take a zero, which leaves
// them as they are, and no record's transfer size would be taken, so only
// the reads and writes are shared. `pf` and the page-in arrays are not read.
inline void dist_columns_reads_loop(double proc_reads, double proc_writes, std::size_t n,
                                    const double *__restrict read_fraction, const double *__restrict write_fraction,
                                    double *__restrict int_reads, double *__restrict reads,
                                    double *__restrict writes) {
    for (std::size_t i = 0; i < n; ++i) {
        const double r = proc_reads * read_fraction[i];
        int_reads[i] = r;
        reads[i] += r;
        writes[i] += r + proc_writes * write_fraction[i];
    }
}

[[maybe_unused]] void dist_columns_share_reads(double, double reads, double writes, std::size_t n,
                                               const DistColumnDisks &d, const DistColumnFigures &f) {
    dist_columns_reads_loop(reads, writes, n, d.read_fraction, d.write_fraction, f.int_reads, f.reads, f.writes);
}

}  // namespace
