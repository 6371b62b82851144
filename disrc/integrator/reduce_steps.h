// Steps the Unix and NT reductions share (the built-in readers' interval
// step too): the period's start, the node's identity from its configuration
// record, the model's disk and process records and a disk's interval counts,
// the progress window of a GUI reduction and the closing of the period.
#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "di_cmdline.h"
#include "di_model.h"
#include "di_reduce.h"
#include "di_wip.h"
#include "zkd_context.h"

// Copies a text into a fixed field, cut to fit; a null text leaves the field.
void DiReduceCopy(char *dest, std::size_t room, const char *text);

// Counts `sets` sets of processor records (each one interval of the
// configuration's length): their number, and the seconds they cover.
void DiReduceCountCpuIntervals(DiIntervalTotals *t, double sets);
// The request's period into the file record.
void DiReduceSetPeriod(const DiCmdLine *request);
// The host record and the network report emptied; the period's totals, one
// second an interval until a configuration record tells.
DiIntervalTotals DiReduceFreshTotals();

// The host's system name and code (`fallback` for a name no code is known
// for) and the code's word.
void DiReduceOsName(const char *name, std::int64_t fallback);

// The node's identity from a configuration record: address, the interval
// length, the node name without domain, its server and the data collector's
// sample count and data directory.
void DiReduceNodeIdentity(const ZkdCtxCfg *cfg, DiIntervalTotals *totals, const char *file_name);
// The configuration's spare name as the host's configuration text (32
// characters at most).
void DiReduceConfigText(const ZkdCtxCfg *cfg);

// The configuration's memory in pages into merg_host_rec.mem_pages. A
// memory no machine can have (negative, not a number, more pages than the
// count holds) is damage: "ZKD_DAMAGED" naming the file, and false with the
// pages left as they were.
bool DiReduceMemoryPages(double pages, const char *file_name);

// The disk record of `name` for the collector's disk record `r`: one more
// sample of a known disk, or a record made with its descriptions, its server
// and adapter (named after the node and the disk's controller) and sums at
// zero. Null when no record can be had.
MergDiskRec *DiReduceDiskOf(const char *name, const ZkdCtxDsk *r);

// A disk's transfers, reads and bytes in an interval.
struct DiDiskCounts {
    double transfers, reads, bytes;
};

// The counts of a disk record of per-second rates over `seconds`: from its
// read and write rates, or, where it gives a transfer rate only (or
// `totals_only`), that rate with 90 % of it taken as reads and `bytes` bytes
// a second.
DiDiskCounts DiReduceDiskCounts(const ZkdCtxDsk *r, double seconds, double bytes, bool totals_only);

// Adds an interval's counts to a disk's interval and period sums.
void DiReduceAddTransfers(MergDiskRec *disk, const DiDiskCounts &counts);

// The process records of the last interval in the order its process
// records came: a reader gives a machine's processes in much the same order
// every interval, so the next process is most often the one that came next
// the last time, and is found without a search of the process tree. Kept
// for one reduction (the records it names live until the trees are freed).
class DiProcessSequence {
  public:
    // The record of `pid` when it is the next of the last interval's order,
    // or the one after it (a process gone since); null otherwise.
    // (In line: it is asked for every process record.)
    MergProcRec *Expect(std::int64_t pid) {
        const std::size_t size = last_.size();
        for (std::size_t i = next_; i < size && i < next_ + 2; ++i) {
            if (last_[i].pid == pid) {
                next_ = i + 1;
                return last_[i].record;
            }
        }
        return nullptr;
    }
    // Notes the record of `pid` in this interval's order.
    void Seen(std::int64_t pid, MergProcRec *record) { current_.push_back({pid, record}); }
    // This interval's order becomes the one expected next.
    void NextInterval();

  private:
    struct Entry {
        std::int64_t pid;
        MergProcRec *record;
    };
    std::vector<Entry> last_, current_;
    std::size_t next_ = 0;
};

// The model's processes in the process tree's order (by pid), for the walks
// of every interval: an array instead of the tree. Kept for one reduction
// and made again whenever the model's process count or the tree's root
// moved (a reduction adds processes, never takes any away).
class DiProcessOrder {
  public:
    const std::vector<MergProcRec *> &Processes();

  private:
    std::vector<MergProcRec *> processes_;
    std::int64_t count_ = -1;
    const Tnode *root_ = nullptr;
};

// Zeroes every process's own interval figures (zeroProcIntFigures).
void DiZeroProcessFigures(DiProcessOrder &order);

// The per-interval steps after the record handlers (distribute.cpp): active
// processes meet every disk that has shown traffic, the interval totals are
// formed and the transfers (and with share_cpu the CPU seconds) are
// distributed over the processes and their per-disk records. Without an
// order, the process tree is walked.
void DiDistributeInterval(DiIntervalTotals *t, bool share_cpu, DiProcessOrder &order);
void DiDistributeInterval(DiIntervalTotals *t, bool share_cpu);

// The process record of the collector's process record `r`, made on first
// sight (*created then true). A process is its id and its start: a record
// of another start than the records of its id so far, or (where starts are
// not known) of a process first seen since the collector's previous dump,
// or one after the record of the id's process's end, starts a record of
// its own. Null for a process without a command or the
// idle process named `idle`; a second idle process in one interval
// (counted in *idle_seen) prints `more_idle`. `sequence` (may be null)
// finds the record without a search when it comes in last interval's order.
// (The usual case, a process of the last interval that comes in its order,
// is taken in line; every other goes to DiReduceProcessSearched.) `R` is a
// context's process record (ZkdCtxProc) or a model read's (ZkdModelProc):
// the members read are named alike in both.
template <typename R>
inline MergProcRec *DiReduceProcessOf(const R *r, const DiIntervalTotals *totals, const char *idle,
                                      const char *more_idle, int *idle_seen, bool *created,
                                      DiProcessSequence *sequence = nullptr);

// DiReduceProcessOf for a record that is not the next of `sequence`'s order
// (or without a sequence, or of the idle process): the rest of its steps;
// `expected` says that `sequence` was asked for the record already (and
// gave nothing that goes on). (Made for both kinds of record.)
template <typename R>
MergProcRec *DiReduceProcessSearched(const R *r, const DiIntervalTotals *totals, const char *idle,
                                     const char *more_idle, int *idle_seen, bool *created,
                                     DiProcessSequence *sequence, bool expected);

namespace di_reduce_detail {

// Start times of one process as its collector writes them are the same to
// the microsecond; those of two processes that had one id differ by at least
// the first one's life.
inline constexpr double kSameStart = 1e-3;

template <typename R>
inline bool SameStart(const MergProcRec &p, const R &r) {
    return std::abs(p.start_time - r.startTime) < kSameStart;
}

// Whether the record `r` goes on the process `latest`, the latest of its
// id in the period. Where both starts are known, they tell. Otherwise a
// process first seen since the collector's previous dump is a new one, and
// nothing follows the record of a process's end but a new process (or a
// second end record: what its exit account added after its end was written).
template <typename R>
inline bool GoesOn(const MergProcRec &latest, const R &r) {
    if (latest.start_time > 0 && r.startTime > 0) return SameStart(latest, r);
    if (r.newSinceDump > 0) return false;
    return !latest.ended || r.endRecord;
}

// Whether the process's command (`command_full`) is the record's, as
// strncmp(p.command_full, r.command, sizeof p.command_full - 1) == 0 says.
// A model record's command is a buffer of its own, so the first 32 bytes
// of both can be read whole, whatever lies past their ends: where the two
// differ, or the record's command ends, within them, that is the answer
// (bytes past an end compare as strncmp never reads them); otherwise
// strncmp compares the rest. A context record's command is a text of
// unknown room: strncmp alone.
inline constexpr std::size_t kCommandBlock = kMergCommandBlock;
template <typename R>
inline bool SameCommand(const MergProcRec &p, const R &r) {
#if defined(__SSE2__)
    if constexpr (std::is_array_v<decltype(R::command)>) {
        static_assert(sizeof p.command_full > kCommandBlock && sizeof r.command >= kCommandBlock);
        const auto load = [](const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
        const __m128i a0 = load(p.command_full), a1 = load(p.command_full + 16);
        const __m128i b0 = load(r.command), b1 = load(r.command + 16);
        const __m128i zero = _mm_setzero_si128();
        const auto mask = [](__m128i low, __m128i high) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                   static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
        };
        const std::uint32_t differ = ~mask(_mm_cmpeq_epi8(a0, b0), _mm_cmpeq_epi8(a1, b1));
        const std::uint32_t ends = mask(_mm_cmpeq_epi8(b0, zero), _mm_cmpeq_epi8(b1, zero));
        const std::uint32_t stop = differ | ends;
        // The first byte that differs or ends the record's command: the
        // same there means both end there.
        if (stop != 0) return (differ & (stop & (0u - stop))) == 0;
        return std::strncmp(p.command_full + kCommandBlock, r.command + kCommandBlock,
                            sizeof p.command_full - 1 - kCommandBlock) == 0;
    }
#endif
    // (Without SSE2, or of a context record: strncmp alone.)
    return std::strncmp(p.command_full, r.command, sizeof p.command_full - 1) == 0;
}

// What one more record of a known process `p` changes in it (its end
// aside): its start where it was not known, and its command where it ran
// another program (a dump wrote it as it was between its fork and its exec;
// its work is that program's; a state in angle brackets names no program).
template <typename R>
inline void OneMore(MergProcRec *p, const R &r) {
    if (p->start_time <= 0) p->start_time = r.startTime;
    if (r.command[0] != '<' && !SameCommand(*p, r)) {
        DiReduceCopy(p->command_full, sizeof p->command_full, r.command);
        DiReduceCopy(p->command, sizeof p->command, r.command);
    }
}

}  // namespace di_reduce_detail

template <typename R>
inline MergProcRec *DiReduceProcessOf(const R *r, const DiIntervalTotals *totals, const char *idle,
                                      const char *more_idle, int *idle_seen, bool *created,
                                      DiProcessSequence *sequence) {
    // (The first characters first: most commands differ from the idle
    // process's name there.)
    const char *command = r->command;
    if (sequence && command && command[0] && command[0] != idle[0]) {
        if (MergProcRec *p = sequence->Expect(r->pid); p && !p->superseded && di_reduce_detail::GoesOn(*p, *r)) {
            *created = false;
            sequence->Seen(r->pid, p);
            if (r->endRecord) p->ended = 1;
            di_reduce_detail::OneMore(p, *r);
            return p;
        }
        return DiReduceProcessSearched(r, totals, idle, more_idle, idle_seen, created, sequence, true);
    }
    return DiReduceProcessSearched(r, totals, idle, more_idle, idle_seen, created, sequence, false);
}

// The process records of an interval in the order the reduction takes them:
// as the reader gives them (the latest written first), but the records of an
// id that comes more than once (processes that had it one after the other)
// together, where its latest comes, in the order they were written. (Made
// for both kinds of record.)
template <typename R>
std::vector<const R *> DiReduceProcessOrder(const R *list);
// Whether the ids of the list only rise or only fall along it (as the
// collector lists processes): then none repeats, and DiReduceProcessOrder's
// order is the list's own. (A model read's list: its reader noted the same
// as it stored the records, ZkdModelProcIdsOneWay.)
template <typename R>
bool DiReduceIdsOneWay(const R *list);

// Divides every value by `n`.
void DiReduceAverage(std::initializer_list<double *> values, double n);

// The progress window after an interval: opened at the first, then told the
// interval's time (`current`, when known); false once the user cancelled.
bool DiReduceProgress(DiWipState &progress, long intervals, const char *label, std::time_t start, std::time_t end,
                      std::optional<std::time_t> current);
// Closes the progress window of a reduction that read intervals and was not
// cancelled.
void DiReduceProgressDone(DiWipState &progress, long intervals);

// The end of the period: processes averaged by `average_process`, disks
// averaged, the period's totals and CPU times, the read and write hit ratios
// (the write ratio floored at 0 where `floor_write_hits`), the processes'
// read hits and fractions; the process tree becomes the sorted one.
void DiReduceClosePeriod(DiIntervalTotals *t, int (*average_process)(Tnode *, void *), bool floor_write_hits);
