// Interval tables: allocation by section mask, summing intervals into an
// accumulator, averaging, list lookups, and the CSV header and row writers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>

#include "di_cmdline.h"
#include "di_tabinterval.h"
#include "lib_memory.h"

namespace {

// No constructor runs here: the block is used just as LibValloc returns it. The lookup and summing
// code follows next and adds to the numbers without setting them first, so it depends on that
// memory being zeroed.
template <class T>
T *tabi_new() {
    return static_cast<T *>(LibValloc(sizeof(T)));
}

// Text that does not fit is cut and still terminated: with room 8, "ABCDEFGHIJ" is stored as
// "ABCDEFG". A null text is stored as an empty string.
void tabi_copy_text(char *dest, std::size_t room, const char *text) {
    std::snprintf(dest, room, "%s", text ? text : "");
}
// A macro because sizeof must see the destination array itself. Inside a function the array would
// have decayed to a pointer, so dest must be a char array member, not a char pointer.
#define TABI_COPY(dest, text) tabi_copy_text(dest, sizeof dest, text)

template <class T>
void tabi_free_list(T **list) {
    while (*list) {
        // The link has to be read before the entry is released. The head then moves to it, so the
        // list ends as null and a second call does nothing.
        T *next = (*list)->next;
        LibVfree(list);
        *list = next;
    }
}

template <class T>
void tabi_free_block(T **block) {
    // The pointer is cleared afterwards, so a section counts as absent once freed and can be freed
    // again without effect.
    if (*block) LibVfree(block);
    *block = nullptr;
}

// The fixed sections' numbers, added and scaled member by member.
constexpr double DiTabMemory::*tabi_memory_fields[] = {&DiTabMemory::vms_alloc,     &DiTabMemory::vio_cache,
                                                       &DiTabMemory::user_ws,       &DiTabMemory::modified_list,
                                                       &DiTabMemory::free_list,     &DiTabMemory::mem_util};
// These tables decide what is summed and what is averaged. A double added to one of the structs is
// left out of both until its member pointer is listed here.
constexpr double DiTabPageFault::*tabi_fault_fields[] = {&DiTabPageFault::system,   &DiTabPageFault::hard,
                                                         &DiTabPageFault::global,   &DiTabPageFault::modified,
                                                         &DiTabPageFault::free,     &DiTabPageFault::demand_zero};
constexpr double DiTabDiskIo::*tabi_disk_io_fields[] = {&DiTabDiskIo::user, &DiTabDiskIo::page, &DiTabDiskIo::swap};
// The members cpu_id and next are not listed, so adding or scaling a processor leaves its identity
// and its link alone.
constexpr double DiTabCpu::*tabi_cpu_fields[] = {&DiTabCpu::utilization, &DiTabCpu::mpsync, &DiTabCpu::istack,
                                                 &DiTabCpu::kernel,      &DiTabCpu::exec,   &DiTabCpu::super,
                                                 &DiTabCpu::user,        &DiTabCpu::idle};

// The table is taken by reference to array so that N is deduced from it and the loop cannot run
// past its end.
template <class T, std::size_t N>
void tabi_add(T &into, const T &from, double T::*const (&fields)[N]) {
    for (double T::*f : fields) into.*f += from.*f;
}
template <class T, std::size_t N>
void tabi_scale(T &record, double factor, double T::*const (&fields)[N]) {
    for (double T::*f : fields) record.*f *= factor;
}
template <std::size_t N>
void tabi_add_array(double (&into)[N], const double (&from)[N]) {
    for (std::size_t i = 0; i < N; ++i) into[i] += from[i];
}
template <std::size_t N>
void tabi_scale_array(double (&values)[N], double factor) {
    for (double &v : values) v *= factor;
}

// A fixed section of the accumulator, made when missing, with the interval's
// numbers added.
template <class T, class Add>
void tabi_sum_fixed(DiTabInterval *acc, T *DiTabInterval::*section, std::uint32_t bit, const T *from, Add add) {
    // An interval without the section adds nothing, yet diTabSum has already counted that
    // interval.
    if (!from) return;
    if (!(acc->*section)) {
        // The bit must be the one for which diTabAllocOne creates a T, because the void pointer
        // hides a mismatch from the compiler.
        acc->*section = static_cast<T *>(diTabAllocOne(bit));
        acc->mask |= bit;
    }
    add(*(acc->*section), *from);
}

// Find-or-append in a list: the entry whose key `matches`, or a new one at
// the end. An empty list, or one whose only entry has no key, gives that
// first entry as new.
template <class T, class Matches, class Empty>
T *tabi_find(T **list, bool create, int *status, Matches matches, Empty empty) {
    // Stands in for the caller's status, so that the code below can set it without testing for
    // null each time.
    int dummy = 0;
    int &st = status ? *status : dummy;
    st = 0;
    if (!list) return nullptr;
    if (!*list) {
        if (!create) return nullptr;
        *list = tabi_new<T>();
        st = 1;
        return *list;
    }
    // A list made by diTabAlloc starts with one blank entry. Handing it out as new lets the first
    // real key take it over instead of leaving a blank at the head. The caller must then store the
    // key, or the entry stays blank and is handed out again.
    if (!(*list)->next && empty(**list)) {
        st = 1;
        return *list;
    }
    // Remembers the tail for the append below. It cannot be null there, since an empty list has
    // returned earlier.
    T *last = nullptr;
    for (T *e = *list; e; e = e->next) {
        if (matches(*e)) return e;
        last = e;
    }
    if (!create) return nullptr;
    last->next = tabi_new<T>();
    st = 1;
    return last->next;
}

// A pid of 0 alone does not make an entry blank; one with pid 0 and an image name or process name
// is a real entry.
bool tabi_process_empty(const DiTabProcess &p) { return p.pid == 0 && !p.image_name[0] && !p.process_name[0]; }

// The time column of a CSV row, "00-JAN-0000 00:00.00" without a time.
std::string tabi_csv_time(std::time_t when) {
    if (when <= 0) return "00-JAN-0000 00:00.00";
    struct tm tm_value {};
    localtime_r(&when, &tm_value);
    char text[64];
    // The time is in the local time zone, with a point before the seconds, as in "05-MAR-2001
    // 14:07.30".
    std::strftime(text, sizeof text, "%d-%b-%Y %H:%M.%S", &tm_value);
    // %b gives mixed case such as "Mar", hence the upper-casing. The cast to unsigned char is
    // needed because toupper is undefined for negative char values.
    for (char *p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

}   // namespace

void *diTabAllocOne(std::uint32_t bit) {
    // The whole value is compared, so pass one section's constant, not a mask of several. A value
    // that matches no case gives null.
    switch (bit) {
    case DI_TAB_SYSTEM: return tabi_new<DiTabSystem>();
    case DI_TAB_CPU: return tabi_new<DiTabCpu>();
    case DI_TAB_MEMORY: return tabi_new<DiTabMemory>();
    case DI_TAB_BLOCK_A:
    case DI_TAB_BLOCK_B:
    case DI_TAB_BLOCK_C:
    case DI_TAB_BLOCK_D: return tabi_new<DiTabBlock>();
    case DI_TAB_PAGE_FAULT: return tabi_new<DiTabPageFault>();
    case DI_TAB_DISK_IO: return tabi_new<DiTabDiskIo>();
    case DI_TAB_SCS: return tabi_new<DiTabScs>();
    case DI_TAB_PROCESS: return tabi_new<DiTabProcess>();
    case DI_TAB_DISK: return tabi_new<DiTabDisk>();
    default: return nullptr;
    }
}

DiTabInterval *diTabAlloc(std::uint32_t mask) {
    auto *table = tabi_new<DiTabInterval>();
    table->mask = mask;
    // The cast takes its type from the table's own field, so each call below must pair a bit with
    // the field whose type diTabAllocOne creates for it. Fields whose bit is not in the mask are
    // not touched.
    auto alloc = [mask](std::uint32_t bit, auto **slot) {
        if (mask & bit) *slot = static_cast<std::remove_reference_t<decltype(**slot)> *>(diTabAllocOne(bit));
    };
    alloc(DI_TAB_SYSTEM, &table->system);
    alloc(DI_TAB_CPU, &table->cpus);
    alloc(DI_TAB_MEMORY, &table->memory);
    alloc(DI_TAB_BLOCK_A, &table->block_a);
    alloc(DI_TAB_BLOCK_B, &table->block_b);
    alloc(DI_TAB_BLOCK_C, &table->block_c);
    alloc(DI_TAB_BLOCK_D, &table->block_d);
    alloc(DI_TAB_PAGE_FAULT, &table->page_fault);
    alloc(DI_TAB_DISK_IO, &table->disk_io);
    alloc(DI_TAB_SCS, &table->scs);
    alloc(DI_TAB_PROCESS, &table->processes);
    alloc(DI_TAB_DISK, &table->disks);
    return table;
}

// The table's mask is not changed here, so after a call the section's pointer, not its mask bit,
// tells whether the section is still there.
void diTabFreeOne(DiTabInterval *table, std::uint32_t mask) {
    if (!table) return;
    if (mask & DI_TAB_SYSTEM) tabi_free_block(&table->system);
    if (mask & DI_TAB_CPU) tabi_free_list(&table->cpus);
    if (mask & DI_TAB_MEMORY) tabi_free_block(&table->memory);
    if (mask & DI_TAB_BLOCK_A) tabi_free_block(&table->block_a);
    if (mask & DI_TAB_BLOCK_B) tabi_free_block(&table->block_b);
    if (mask & DI_TAB_BLOCK_C) tabi_free_block(&table->block_c);
    if (mask & DI_TAB_BLOCK_D) tabi_free_block(&table->block_d);
    if (mask & DI_TAB_PAGE_FAULT) tabi_free_block(&table->page_fault);
    if (mask & DI_TAB_DISK_IO) tabi_free_block(&table->disk_io);
    if (mask & DI_TAB_SCS) tabi_free_list(&table->scs);
    if (mask & DI_TAB_PROCESS) tabi_free_list(&table->processes);
    if (mask & DI_TAB_DISK) tabi_free_list(&table->disks);
}

// The table owns its open CSV files: they are closed while the list that holds their handles still
// exists. The pointer is passed by value, so the caller's own copy is not cleared and must not be
// used afterwards.
void diTabFree(DiTabInterval *table) {
    if (!table) return;
    diTabFreeOne(table, ~0u);
    for (DiTabCsvFile *c = table->csv_files; c; c = c->next)
        if (c->file) std::fclose(c->file), c->file = nullptr;
    tabi_free_list(&table->csv_files);
    LibVfree(&table);
}

// Carries over just the interval count and the report field. The mask, the sections and the lists
// of the destination stay as they are.
int diTabCopy(DiTabInterval *destination, const DiTabInterval *source) {
    if (!destination || !source) return 0;
    destination->intervals = source->intervals;
    destination->report = source->report;
    return 1;
}

// With status 1 the entry has no pid yet: the caller has to fill it in, as diTabSum does, or a
// later search will not find it. Without create, an unmatched pid gives null.
DiTabProcess *FindTabProcessVMS(DiTabInterval *table, std::int32_t pid, int create, int *status) {
    if (!table) return nullptr;
    return tabi_find(&table->processes, create != 0, status, [pid](const DiTabProcess &p) { return p.pid == pid; },
                     tabi_process_empty);
}

// Searches the same list as FindTabProcessVMS but needs the image name to match too, so one pid
// can have several entries. A null image is looked up as an empty name.
DiTabProcess *FindTabImageVMS(DiTabInterval *table, std::int32_t pid, const char *image, int create, int *status) {
    if (!table) return nullptr;
    const std::string name = image ? image : "";
    return tabi_find(&table->processes, create != 0, status,
                     [pid, &name](const DiTabProcess &p) { return p.pid == pid && name == p.image_name; },
                     tabi_process_empty);
}

// Always creates on a miss, so null comes back just for a null table or key. Names are compared
// exactly, with case.
DiTabScs *FindTabScsVMS(DiTabInterval *table, const DiTabScs *key, int *status) {
    if (!table || !key) return nullptr;
    return tabi_find(&table->scs, true, status,
                     [key](const DiTabScs &e) { return std::strcmp(e.node_name, key->node_name) == 0; },
                     [](const DiTabScs &e) { return e.node_name[0] == '\0'; });
}

DiTabDisk *FindTabDiskVMS(DiTabInterval *table, const DiTabDisk *key, int *status) {
    if (!table || !key) return nullptr;
    return tabi_find(&table->disks, true, status,
                     [key](const DiTabDisk &e) { return std::strcmp(e.disk_name, key->disk_name) == 0; },
                     [](const DiTabDisk &e) { return e.disk_name[0] == '\0'; });
}

int diTabSum(DiTabInterval *acc, const DiTabInterval *iv) {
    if (!acc || !iv) return 0;
    acc->intervals += 1;
    // The counter is added up, while the texts are replaced each time, so the accumulator ends
    // with those of the last interval summed.
    tabi_sum_fixed(acc, &DiTabInterval::system, DI_TAB_SYSTEM, iv->system, [](DiTabSystem &a, const DiTabSystem &b) {
        a.counter += b.counter;
        TABI_COPY(a.node_name, b.node_name);
        TABI_COPY(a.os_version, b.os_version);
        TABI_COPY(a.data_file, b.data_file);
    });
    tabi_sum_fixed(acc, &DiTabInterval::memory, DI_TAB_MEMORY, iv->memory,
                   [](DiTabMemory &a, const DiTabMemory &b) { tabi_add(a, b, tabi_memory_fields); });
    tabi_sum_fixed(acc, &DiTabInterval::page_fault, DI_TAB_PAGE_FAULT, iv->page_fault,
                   [](DiTabPageFault &a, const DiTabPageFault &b) { tabi_add(a, b, tabi_fault_fields); });
    tabi_sum_fixed(acc, &DiTabInterval::disk_io, DI_TAB_DISK_IO, iv->disk_io,
                   [](DiTabDiskIo &a, const DiTabDiskIo &b) { tabi_add(a, b, tabi_disk_io_fields); });
    auto add_block = [](DiTabBlock &a, const DiTabBlock &b) { tabi_add_array(a.values, b.values); };
    tabi_sum_fixed(acc, &DiTabInterval::block_a, DI_TAB_BLOCK_A, iv->block_a, add_block);
    tabi_sum_fixed(acc, &DiTabInterval::block_b, DI_TAB_BLOCK_B, iv->block_b, add_block);
    tabi_sum_fixed(acc, &DiTabInterval::block_c, DI_TAB_BLOCK_C, iv->block_c, add_block);
    tabi_sum_fixed(acc, &DiTabInterval::block_d, DI_TAB_BLOCK_D, iv->block_d, add_block);

    // Processors: entry by entry, at the same place in the list.
    if (iv->cpus) acc->mask |= DI_TAB_CPU;
    // Points at the link to fill rather than at an entry, so the head and later places are handled
    // alike. Matching goes by position, so the intervals must list their processors in the same
    // order; the id stored is that of the latest interval.
    DiTabCpu **into = &acc->cpus;
    for (const DiTabCpu *c = iv->cpus; c; c = c->next) {
        if (!*into) *into = tabi_new<DiTabCpu>();
        (*into)->cpu_id = c->cpu_id;
        tabi_add(**into, *c, tabi_cpu_fields);
        into = &(*into)->next;
    }
    for (const DiTabDisk *d = iv->disks; d; d = d->next) {
        int status = 0;
        DiTabDisk *e = FindTabDiskVMS(acc, d, &status);
        // A new entry has no key yet. Without this copy the next disk could not be told apart from
        // it.
        if (status == 1) TABI_COPY(e->disk_name, d->disk_name);
        tabi_add_array(e->rates, d->rates);
        acc->mask |= DI_TAB_DISK;
    }
    for (const DiTabScs *s = iv->scs; s; s = s->next) {
        int status = 0;
        DiTabScs *e = FindTabScsVMS(acc, s, &status);
        if (status == 1) TABI_COPY(e->node_name, s->node_name);
        tabi_add_array(e->counters, s->counters);
        acc->mask |= DI_TAB_SCS;
    }
    for (const DiTabProcess *p = iv->processes; p; p = p->next) {
        int status = 0;
        DiTabProcess *e = FindTabProcessVMS(acc, p->pid, 1, &status);
        if (!e) continue;
        acc->mask |= DI_TAB_PROCESS;
        // Set once, from the first interval in which the process appears. The minimum and maximum
        // must start from real values here, since a minimum left at zero would never rise to the
        // smallest positive sample.
        if (status == 1) {
            e->pid = p->pid;
            TABI_COPY(e->image_name, p->image_name);
            TABI_COPY(e->user_name, p->user_name);
            TABI_COPY(e->account, p->account);
            e->flags = p->flags;
            e->start_cpu = p->start_cpu;
            e->start_io = p->start_io;
            e->minimum = p->minimum;
            e->maximum = p->maximum;
        }
        // An empty name does not wipe out one that an earlier interval supplied.
        if (p->process_name[0]) TABI_COPY(e->process_name, p->process_name);
        TABI_COPY(e->terminal, p->terminal);
        TABI_COPY(e->node_name, p->node_name);
        // Counts the entries summed into this process, which diTabAve uses as its divisor.
        e->samples += 1;
        tabi_add_array(e->counters, p->counters);
        e->minimum = std::min(e->minimum, p->minimum);
        e->maximum = std::max(e->maximum, p->maximum);
        std::memcpy(e->ident, p->ident, sizeof e->ident);
    }
    return 1;
}

// Scales in place, so run it once, after the last diTabSum; a second call would divide again. The
// count comes from the caller, not from acc->intervals. The test is written as a negation so that
// NaN is refused along with zero and negative counts.
int diTabAve(DiTabInterval *acc, float count) {
    if (!acc || !(count > 0)) return 0;
    const double f = 1.0 / count;
    // The cast drops the fraction: a sum of 7 over 2 intervals becomes 3.
    if (acc->system) acc->system->counter = static_cast<std::int64_t>(static_cast<double>(acc->system->counter) * f);
    for (DiTabCpu *c = acc->cpus; c; c = c->next) tabi_scale(*c, f, tabi_cpu_fields);
    if (acc->memory) tabi_scale(*acc->memory, f, tabi_memory_fields);
    if (acc->page_fault) tabi_scale(*acc->page_fault, f, tabi_fault_fields);
    if (acc->disk_io) tabi_scale(*acc->disk_io, f, tabi_disk_io_fields);
    for (DiTabBlock *b : {acc->block_a, acc->block_b, acc->block_c, acc->block_d})
        if (b) tabi_scale_array(b->values, f);
    // Disks are divided by the full count even if they were missing from some intervals: a disk
    // with rate 10 in 2 of 4 intervals sums to 20 and averages 5.
    for (DiTabDisk *d = acc->disks; d; d = d->next) tabi_scale_array(d->rates, f);
    for (DiTabScs *s = acc->scs; s; s = s->next) tabi_scale_array(s->counters, f);
    // Processes are divided by their own samples instead: one seen in 2 of 4 intervals with a
    // counter of 10 each time averages 10, not 5.
    for (DiTabProcess *p = acc->processes; p; p = p->next)
        if (p->samples > 0) tabi_scale_array(p->counters, 1.0 / p->samples);
    return 1;
}

// Averages across the processors of one table, not across intervals. The result is cleared first,
// so a null table or an empty list gives zeros and a return of 0; otherwise the return is the
// number of processors.
int diTabAverageCPUUtilVMS(const DiTabInterval *table, DiTabCpu *out) {
    if (!out) return 0;
    *out = DiTabCpu{};
    int n = 0;
    for (const DiTabCpu *c = table ? table->cpus : nullptr; c; c = c->next, ++n) tabi_add(*out, *c, tabi_cpu_fields);
    // Two processors at 40 and 60 add up to 100 and scale to 50. A single processor needs no
    // scaling.
    if (n > 1) tabi_scale(*out, 1.0 / n, tabi_cpu_fields);
    return n;
}

// --- CSV files -------------------------------------------------------------------

int csvWriteCPUModeHeader(std::FILE *file) {
    if (!file) return 0;
    std::fputs(",,,CPU Utilization by Mode,,,\nTime,Mpsync,Istack,Kernel,Exec,Super,User,Idle\n", file);
    return 1;
}

// The columns are fixed by the processor list at this moment. csvWritePerProcessorZKD writes bare
// values in list order, so later tables need the same processors in the same order.
int csvWritePerProcessorHeader(std::FILE *file, const DiTabInterval *table) {
    if (!file || !table || !table->cpus) return 0;
    std::fputs(",Per Processor CPU Utilization,\nTime", file);
    for (const DiTabCpu *c = table->cpus; c; c = c->next) std::fprintf(file, ",CPU-%d", c->cpu_id);
    std::fputc('\n', file);
    return 1;
}

int csvWriteIOHeader(std::FILE *file) {
    if (!file) return 0;
    std::fputs(",,Disk I/O Rates,\nTime, User, Page, Swap\n", file);
    return 1;
}

int csvWriteMemModeHeader(std::FILE *file) {
    if (!file) return 0;
    std::fputs(",,,Memory Allocation,,\nTime,VMS Alloc,VIO Cache,User WS, Modified List, Free List\n", file);
    return 1;
}

int csvWriteMemUtilHeader(std::FILE *file) {
    if (!file) return 0;
    std::fputs(",Memory Utilization,\nTime, Memory Utilization, Idle\n", file);
    return 1;
}

// The names follow the value order of csvWritePFZKD, where DZRO is the demand_zero member. Change
// both together.
int csvWritePFHeader(std::FILE *file) {
    if (!file) return 0;
    std::fputs(",,,Pagefault Rates,,,\nTime,System,Hard,Global,Modified,Free,DZRO\n", file);
    return 1;
}

int csvWriteCPUmodeZKD(std::FILE *file, const DiTabInterval *table, std::time_t when) {
    if (!file || !table || !table->cpus) return 0;
    const DiTabCpu &c = *table->cpus;
    std::fprintf(file, "%s, %f,%f,%f,%f,%f,%f,%f\n", tabi_csv_time(when).c_str(), c.mpsync, c.istack, c.kernel, c.exec,
                 c.super, c.user, 100 - c.idle);
    return 1;
}

// Without processors no row is written at all, not even the time.
int csvWritePerProcessorZKD(std::FILE *file, const DiTabInterval *table, std::time_t when) {
    if (!file || !table || !table->cpus) return 0;
    std::fputs(tabi_csv_time(when).c_str(), file);
    for (const DiTabCpu *c = table->cpus; c; c = c->next) std::fprintf(file, ",%f", c->utilization);
    std::fputc('\n', file);
    return 1;
}

int csvWriteIOZKD(std::FILE *file, const DiTabInterval *table, std::time_t when) {
    if (!file || !table || !table->disk_io) return 0;
    const DiTabDiskIo &d = *table->disk_io;
    std::fprintf(file, "%s, %f,%f,%f\n", tabi_csv_time(when).c_str(), d.user, d.page, d.swap);
    return 1;
}

int csvWritePFZKD(std::FILE *file, const DiTabInterval *table, std::time_t when) {
    if (!file || !table || !table->page_fault) return 0;
    const DiTabPageFault &p = *table->page_fault;
    std::fprintf(file, "%s, %f,%f,%f,%f,%f,%f\n", tabi_csv_time(when).c_str(), p.system, p.hard, p.global, p.modified,
                 p.free, p.demand_zero);
    return 1;
}

int csvWriteMemModeZKD(std::FILE *file, const DiTabInterval *table, std::time_t when) {
    if (!file || !table || !table->memory) return 0;
    const DiTabMemory &m = *table->memory;
    std::fprintf(file, "%s, %f,%f,%f,%f,%f\n", tabi_csv_time(when).c_str(), m.vms_alloc, m.vio_cache, m.user_ws,
                 m.modified_list, m.free_list);
    return 1;
}

// The second value is the remainder to 100: a utilization of 35 is written with 65 beside it.
int csvWriteMemUtilZKD(std::FILE *file, const DiTabInterval *table, std::time_t when) {
    if (!file || !table || !table->memory) return 0;
    std::fprintf(file, "%s, %f, %f\n", tabi_csv_time(when).c_str(), table->memory->mem_util,
                 100 - table->memory->mem_util);
    return 1;
}

// Meant to run before the first csvWriteInterval, so that the titles stand above the rows. Entries
// with no open file or no element are skipped, and the return is 1 even if a header writer wrote
// nothing.
int csvWriteHeaders(DiTabInterval *table, const char *start_text, const char *end_text) {
    if (!table) return 0;
    for (DiTabCsvFile *c = table->csv_files; c; c = c->next) {
        if (!c->file || !c->element) continue;
        std::FILE *f = c->file;
        std::fputs("Vantrel Rivovav Graph\n", f);
        // The data file name lives in the system section, so without that section both of these
        // lines are left out.
        if (table->system) {
            std::fprintf(f, "Start Time: %s - End Time: %s\n", start_text ? start_text : "", end_text ? end_text : "");
            std::fprintf(f, "Data File: %s\n", table->system->data_file);
        }
        switch (c->element->value) {
        case DI_CSV_UTILIZATION: csvWriteCPUModeHeader(f); break;
        case DI_CSV_PER_PROCESSOR: csvWritePerProcessorHeader(f, table); break;
        case DI_CSV_IO: csvWriteIOHeader(f); break;
        case DI_CSV_MEMORY_MODE: csvWriteMemModeHeader(f); break;
        case DI_CSV_MEMORY_UTILIZATION: csvWriteMemUtilHeader(f); break;
        case DI_CSV_PAGE_FAULT: csvWritePFHeader(f); break;
        default: break;
        }
    }
    return 1;
}

// Adds at most one row to each open file. If the table lacks the section a file needs, its writer
// writes nothing, so that file gets no row for this time while the others do, and the return is
// still 1.
int csvWriteInterval(DiTabInterval *table, std::time_t when) {
    if (!table) return 0;
    for (DiTabCsvFile *c = table->csv_files; c; c = c->next) {
        if (!c->file || !c->element) continue;
        switch (c->element->value) {
        case DI_CSV_UTILIZATION: csvWriteCPUmodeZKD(c->file, table, when); break;
        case DI_CSV_PER_PROCESSOR: csvWritePerProcessorZKD(c->file, table, when); break;
        case DI_CSV_IO: csvWriteIOZKD(c->file, table, when); break;
        case DI_CSV_MEMORY_MODE: csvWriteMemModeZKD(c->file, table, when); break;
        case DI_CSV_MEMORY_UTILIZATION: csvWriteMemUtilZKD(c->file, table, when); break;
        case DI_CSV_PAGE_FAULT: csvWritePFZKD(c->file, table, when); break;
        default: break;
        }
    }
    return 1;
}
