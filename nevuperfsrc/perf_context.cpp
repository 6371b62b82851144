// The summary context: sizing the arrays of a run, clearing a slot, the
// entity records and their lookup by name.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "lib_memory.h"
#include "perf_context.h"

namespace {

// Replaces the whole table, so a second call leaves no rows or values from the first. With 4
// processors, 1440 slots and width 5 it holds four series tables of 7200 floats each.
void ctx_per_cpu(std::vector<PerfFloatSlots> &table, int cpus, int slots, int width) {
    table.assign(static_cast<std::size_t>(cpus), PerfFloatSlots{});
    for (auto &series : table) series.allocate(slots, width);
}

// The series' own zero() checks the range, so an empty table or a slot outside it is left alone.
void ctx_zero_per_cpu(std::vector<PerfFloatSlots> &table, int s) {
    for (auto &series : table) series.zero(s);
}

void ctx_zero_series(PerfTopList &list, int s) {
    for (auto &entry : list)
        if (entry.series) entry.series[s] = 0.0f;
}

using CtxSeries = PerfFloatSlots PerfSummaryContext::*;
using CtxProtocol = PerfDoubleSlots PerfSummaryContext::*;
using CtxPerCpu = std::vector<PerfFloatSlots> PerfSummaryContext::*;

// A platform's per-slot tables and their widths (values a slot). The CPU
// table of ESX is shared with Linux and kept through a slot's clearing.
struct CtxPlatformTables {
    int platform;
    CtxSeries cpu;
    int cpu_width;
    bool clear_cpu;
    CtxPerCpu per_cpu, per_cpu_peak;
    // One width serves both the current and the peak table, so the two must keep the same row
    // layout.
    int per_cpu_width;
    CtxSeries memory;
    int memory_width;
    CtxSeries paging;
    int paging_width;
    CtxProtocol ip;
    int ip_width;
    CtxProtocol tcp;
    int tcp_width;
    CtxProtocol udp;
    int udp_width;
};

using CtxS = PerfSummaryContext;
// The rows are positional: each value must stand in the order of the fields above. A platform runs
// with tables only if it has a row here, and both allocation and clearing work from that row.
constexpr CtxPlatformTables ctx_platform_tables[] = {
    {PERF_TRU64, &CtxS::tru_cpu_slots, 4, true, &CtxS::tru_per_cpu, &CtxS::tru_per_cpu_peak, 4, &CtxS::tru_memory_slots, 6,
     &CtxS::tru_paging_slots, 6, &CtxS::tru_ip_slots, 8, &CtxS::tru_tcp_slots, 29, &CtxS::tru_udp_slots, 2},
    {PERF_SOLARIS, &CtxS::sun_cpu_slots, 5, true, &CtxS::sun_per_cpu, &CtxS::sun_per_cpu_peak, 5, &CtxS::sun_memory_slots, 6,
     &CtxS::sun_paging_slots, 10, &CtxS::sun_ip_slots, 11, &CtxS::sun_tcp_slots, 20, &CtxS::sun_udp_slots, 2},
    {PERF_HPUX, &CtxS::hpux_cpu_slots, 4, true, &CtxS::hpux_per_cpu, &CtxS::hpux_per_cpu_peak, 4, &CtxS::hpux_memory_slots, 8,
     &CtxS::hpux_paging_slots, 10, &CtxS::hpux_ip_slots, 8, &CtxS::hpux_tcp_slots, 29, &CtxS::hpux_udp_slots, 2},
    {PERF_AIX, &CtxS::aix_cpu_slots, 5, true, &CtxS::aix_per_cpu, &CtxS::aix_per_cpu_peak, 5, &CtxS::aix_memory_slots, 25,
     &CtxS::aix_paging_slots, 10, &CtxS::aix_ip_slots, 8, &CtxS::aix_tcp_slots, 29, &CtxS::aix_udp_slots, 2},
    {PERF_LINUX, &CtxS::linux_cpu_slots, 5, true, &CtxS::linux_per_cpu, &CtxS::linux_per_cpu_peak, 5, &CtxS::linux_memory_slots,
     6, &CtxS::linux_paging_slots, 11, &CtxS::linux_ip_slots, 2, &CtxS::linux_tcp_slots, 5, &CtxS::linux_udp_slots, 2},
    {PERF_ESX, &CtxS::linux_cpu_slots, 5, false, &CtxS::esx_per_cpu, &CtxS::esx_per_cpu_peak, 3, &CtxS::esx_memory_slots, 7,
     &CtxS::linux_paging_slots, 11, &CtxS::linux_ip_slots, 2, &CtxS::linux_tcp_slots, 5, &CtxS::linux_udp_slots, 2},
};

const CtxPlatformTables *ctx_tables_of(int platform) {
    for (const auto &t : ctx_platform_tables)
        if (t.platform == platform) return &t;
    return nullptr;
}

// The platform's per-slot arrays.
void ctx_allocate_platform(PerfSummaryContext *ctx) {
    const int n = ctx->slot_count;
    const int cpus = ctx->cpu_count;
    const CtxPlatformTables *t = ctx_tables_of(ctx->platform);
    // An unlisted platform is no error: its tables keep width 0, has() is false for every slot,
    // and PerfCreateContext still returns 1.
    if (!t) return;
    (ctx->*t->cpu).allocate(n, t->cpu_width);
    ctx_per_cpu(ctx->*t->per_cpu, cpus, n, t->per_cpu_width);
    ctx_per_cpu(ctx->*t->per_cpu_peak, cpus, n, t->per_cpu_width);
    if (ctx->platform == PERF_AIX) {
        ctx_per_cpu(ctx->aix_entitled, cpus, n, 1);
        ctx_per_cpu(ctx->aix_entitled_peak, cpus, n, 1);
    }
    (ctx->*t->memory).allocate(n, t->memory_width);
    (ctx->*t->paging).allocate(n, t->paging_width);
    (ctx->*t->ip).allocate(n, t->ip_width);
    (ctx->*t->tcp).allocate(n, t->tcp_width);
    (ctx->*t->udp).allocate(n, t->udp_width);
    // A fresh row has mode -1, which keeps a slot without a partition record apart from one whose
    // mode is 0.
    if (ctx->platform == PERF_AIX) ctx->aix_lpar_slots.assign(static_cast<std::size_t>(n), PerfLparSlot{});
    if (ctx->platform == PERF_ESX) ctx->esx_host_slots.assign(static_cast<std::size_t>(n), PerfEsxHostSlot{});
}

// Clears slot s of the platform's per-slot arrays (the peaks keep theirs).
void ctx_zero_platform(PerfSummaryContext *ctx, int s) {
    const CtxPlatformTables *t = ctx_tables_of(ctx->platform);
    if (!t) return;
    ctx_zero_per_cpu(ctx->*t->per_cpu, s);
    if (t->clear_cpu) (ctx->*t->cpu).zero(s);
    // Two loops are needed because the float and double tables have different pointer-to-member
    // types and cannot share one list.
    for (CtxSeries series : {t->memory, t->paging}) (ctx->*series).zero(s);
    for (CtxProtocol series : {t->ip, t->tcp, t->udp}) (ctx->*series).zero(s);
}

}  // namespace

// Most arrays are assigned afresh, so calling this again wipes their figures; class arrays that
// already have the right length keep theirs.
int PerfCreateContext(PerfSummaryContext *ctx, int slot_count, int class_count, int cpu_count) {
    if (!ctx) return 0;
    ctx->slot_count = slot_count < 0 ? 0 : slot_count;
    ctx->class_count = class_count;
    ctx->cpu_count = cpu_count < 1 ? 32 : cpu_count;
    // Taken from the clamped count: a negative slot_count cast directly would become a huge size.
    const auto n = static_cast<std::size_t>(ctx->slot_count);
    ctx->cpus_seen.assign(n, 0);
    ctx->proc_cpu_total.assign(n, 0.0f);
    ctx->sys_slots.assign(n, PerfSysSlot{});
    ctx->sys_peak_slots.assign(n, PerfSysSlot{});
    ctx->mem_slots.assign(n, PerfMemSlot{});
    // Marks every slot as not reached by an interval. The peak slots get no such marker and start
    // at 0.
    for (auto &slot : ctx->sys_slots) slot.cpu_busy = PERF_NO_SAMPLE;
    // Classes that were read without arrays get them now.
    if (ctx->class_data.empty())
        for (UserClassDef *c = ctx->workload.classes; c; c = c->next) ctx->class_data.push_back({c, {}, {}});
    for (auto &cls : ctx->class_data)
        for (auto &array : cls.arrays)
            if (array.size() != n) array.assign(n, 0.0f);
    ctx_allocate_platform(ctx);
    if (ctx->top_proc_count < 1) ctx->top_proc_count = PERF_DEFAULT_TOP;
    if (ctx->top_disk_count < 1) ctx->top_disk_count = PERF_DEFAULT_TOP;
    return 1;
}

// Replacing the system row turns cpu_busy from -1.0 into 0, and this is what makes the slot count
// as sampled. The peak rows are not touched.
void ZeroOutArrays(PerfSummaryContext *ctx, int s) {
    if (!ctx || !ctx->slot_ok(s)) return;
    ctx->mem_slots[s] = PerfMemSlot{};
    ctx->sys_slots[s] = PerfSysSlot{};
    ctx_zero_platform(ctx, s);
    // List entries point into the entities' own series, so this clears the entities' data, and
    // only for entities that are in these lists. The pointers must still be live.
    for (auto &list : ctx->top_nic) ctx_zero_series(list, s);
    for (auto *list : {&ctx->top_images_cpu, &ctx->top_images_io, &ctx->top_images_memory, &ctx->top_users,
                       &ctx->top_disks_rate})
        ctx_zero_series(*list, s);
    for (auto &entry : ctx->top_file_systems)
        if (entry.file_system) {
            // The list entry holds its file system as const, so clearing a row needs the cast. The
            // row vector has its own length, hence the separate bounds check.
            auto *fs = const_cast<PerfFileSystem *>(entry.file_system);
            if (static_cast<std::size_t>(s) < fs->slots.size()) fs->slots[s] = {};
        }
    for (auto &cls : ctx->class_data)
        for (int k = PERF_CLASS_CPU; k <= PERF_CLASS_MEM; ++k)
            if (static_cast<std::size_t>(s) < cls.arrays[k].size()) cls.arrays[k][s] = 0.0f;
}

namespace {

// Frees the strings the class owns, then the class itself. Only the local copy of the pointer is
// passed on, so the caller must read c->next beforehand and drop its own pointer afterwards.
void ctx_free_class(UserClassDef *c) {
    for (char **list : {&c->user, &c->account, &c->image, &c->uic, &c->procname, &c->protocol, &c->uid, &c->gid,
                        &c->command, &c->node, &c->volume})
        LibVfree(list);
    LibVfree(&c);
}

// Series storage: large zero-filled blocks handed out in pieces. A block
// this large comes straight from the system as zero pages, so only the
// slots that are written ever take memory; entities keep their block alive.
struct CtxSeriesBlock {
    float *base = nullptr;
    // Capacity and used count floats, not bytes.
    std::size_t capacity = 0;
    std::size_t used = 0;
    // Runs once the last entity and ctx_current_block have let go. A copied block would free the
    // same base twice, so blocks are handled only through shared_ptr.
    ~CtxSeriesBlock() { std::free(base); }
};

// Example: an image entity with 1441 values in each of 15 series takes 21,615 floats, so one block
// of 4,194,304 floats serves 194 of them.
constexpr std::size_t ctx_block_floats = std::size_t{4} << 20;   // 16 MB

// The series of one entity lie a series apart, so filling a slot touches as
// many pages as the entity has series: large pages keep them in few
// translation entries. A hint only.
void ctx_large_pages(void *start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    const std::uintptr_t huge = std::uintptr_t{2} << 20;
    // The start is rounded up and the end down to 2 MB, so the advice never reaches memory outside
    // the block. A 16 MB block starting at 3 MB gives 4 MB to 18 MB, that is 14 MB advised.
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + huge - 1) & ~(huge - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(huge - 1);
    // A small block may hold no whole large page; without this test the unsigned difference could
    // wrap to an enormous length.
    if (last > first) madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

// Maps the pages of a new entity's series at once: one call instead of a
// fault on the first read and another on the first write of every page.
// Where the system cannot, the pages come on first use as before.
void ctx_prefault(void *start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so this rounds down and may take in the tail of the
    // previous entity's series. Populating a page does not change its contents, so those values
    // survive.
    const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(start) + bytes;
    madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}
// The block now being handed out, shared by all contexts of the process and used without a lock,
// so entities must not be allocated from two threads at once.
std::shared_ptr<CtxSeriesBlock> ctx_current_block;

float *ctx_series_block(std::size_t floats, std::shared_ptr<void> &storage) {
    // What is left of a block too small for the request stays unused; the old block lives on
    // through the entities that hold it.
    if (!ctx_current_block || ctx_current_block->capacity - ctx_current_block->used < floats) {
        auto block = std::make_shared<CtxSeriesBlock>();
        // A request larger than the standard size gets a block of exactly its own size, which it
        // fills at once.
        block->capacity = std::max(floats, ctx_block_floats);
        block->base = static_cast<float *>(LibValloc(LibCheckedMul(block->capacity, sizeof(float))));
        ctx_large_pages(block->base, block->capacity * sizeof(float));
        ctx_current_block = std::move(block);
    }
    float *values = ctx_current_block->base + ctx_current_block->used;
    ctx_current_block->used += floats;
    // The shared_ptr<void> keeps the original deleter, so the block's destructor still runs when
    // the last holder goes.
    storage = ctx_current_block;
    ctx_prefault(values, floats * sizeof(float));
    return values;
}

}  // namespace

int PerfCloseContext(PerfSummaryContext *ctx) {
    if (!ctx) return 0;
    // The classes hang on raw pointers, so they must be freed before the context is reset, which
    // would lose the head of the list without releasing anything.
    for (UserClassDef *c = ctx->workload.classes; c;) {
        UserClassDef *next = c->next;
        ctx_free_class(c);
        c = next;
    }
    ctx->workload.classes = nullptr;
    ctx->workload.catch_all_class = nullptr;
    *ctx = PerfSummaryContext{};
    // Drops the last reference held here; the block is freed now unless an entity elsewhere still
    // uses it.
    ctx_current_block.reset();
    return 1;
}

// The kind sets the number of series and whether series 0 starts as no-sample. All series come
// from one contiguous piece of a shared block and rely on its zero fill for their initial values.
std::unique_ptr<PerfEntity> PerfAllocateEntity(int kind, int series_length) {
    int count = 0;
    bool first_no_sample = false;
    switch (kind) {
    case PERF_KIND_USER: count = PERF_USER_SERIES; first_no_sample = true; break;
    case PERF_KIND_ANY: count = 1; first_no_sample = true; break;
    case PERF_KIND_GUEST: count = PERF_GUEST_SERIES; break;
    case PERF_KIND_IMAGE_TRU:
    case PERF_KIND_IMAGE_SUN:
    case PERF_KIND_IMAGE_HPUX:
    case PERF_KIND_IMAGE_AIX:
    case PERF_KIND_IMAGE_LINUX: count = PERF_IMAGE_SERIES; break;
    case PERF_KIND_DISK_TRU:
    case PERF_KIND_DISK_SUN:
    case PERF_KIND_DISK_HPUX:
    case PERF_KIND_DISK_AIX:
    case PERF_KIND_DISK_LINUX: count = PERF_DISK_SERIES; break;
    case PERF_KIND_NIC:
    case PERF_KIND_HBA: count = PERF_NIC_SERIES; first_no_sample = true; break;
    // Leaves before any storage is taken; PerfFindInTree then stores the name with a null record.
    default: return nullptr;
    }
    auto entity = std::make_unique<PerfEntity>();
    entity->kind = kind;
    const auto length = static_cast<std::size_t>(series_length < 1 ? 1 : series_length);
    float *values = ctx_series_block(LibCheckedMul(length, static_cast<std::size_t>(count)), entity->storage);
    entity->series.resize(static_cast<std::size_t>(count));
    // Series k starts k * length floats into the piece: with length 1441, series 2 starts at float
    // 2882.
    for (int k = 0; k < count; ++k) entity->series[k] = {values + static_cast<std::size_t>(k) * length, length};
    if (first_no_sample) std::fill(entity->series[0].begin(), entity->series[0].end(), PERF_NO_SAMPLE);
    return entity;
}

// The result alone does not prove there is a record: both 1 and 5 can come with a null `out`.
// Records are held by pointer in map nodes, so they and their names stay in place while other
// names are added.
int PerfFindInTree(PerfTree &tree, std::string_view name, PerfEntity **out, int create, int series_length,
                   int kind) {
    if (out) *out = nullptr;
    // The tree's transparent comparison accepts the string_view directly, so a std::string is
    // built only when a name is added.
    if (auto it = tree.find(name); it != tree.end()) {
        if (out) *out = it->second.get();
        return 1;
    }
    // Only the exact value 1 creates; any other value makes this a plain look-up.
    if (create != 1) return 2;
    auto [it, inserted] = tree.emplace(std::string(name), PerfAllocateEntity(kind, series_length));
    if (out) *out = it->second.get();
    return inserted ? 5 : 3;
}

char *perf_tmtostring(const struct tm *time, char *buffer, std::size_t size, long number) {
    if (!buffer || size == 0) return buffer;
    // A null time prints as all-zero fields, with the month and year offsets still applied:
    // 0~0~0~0~1~1900~0~0~0 and then the number.
    const struct tm t = time ? *time : tm{};
    // Text that does not fit is cut to the buffer size and still terminated, and the caller is not
    // told.
    std::snprintf(buffer, size, "%d~%d~%d~%d~%d~%d~%d~%d~%d~%ld", t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday,
                  t.tm_mon + 1, t.tm_year + 1900, t.tm_wday, t.tm_yday, t.tm_isdst, number);
    return buffer;
}

// Flags are only ever raised here: a name that matches no disk changes nothing, and earlier marks
// stay.
void markDiskActive(PerfSummaryContext *ctx, std::string_view name) {
    if (!ctx) return;
    for (auto &disk : ctx->system_disks)
        if (disk.name == name) disk.active = 1;
}
