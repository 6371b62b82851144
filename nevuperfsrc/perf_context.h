// The summary context of one nevuperf run: the period cut into minute slots
// (slot 0 is the minute of the period start), the per-slot system figures,
// the platform's per-slot arrays, the entities met (images, users, disks,
// interfaces, adapters, guests) with their per-slot series, the workload
// classes, the file systems and the top-N lists.
//
// Filled by the first pass over the collector data (the savers), printed by
// the second (the writers). Every per-slot value is 0 at creation unless a
// comment says otherwise; the no-sample value is -1.0.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "di_classes.h"
#include "zkd_context.h"
#include "zkd_platform.h"


inline constexpr float PERF_NO_SAMPLE = -1.0f;   // a series slot without data
inline constexpr float PERF_HOLE = -2.0f;        // slot marker: written as a hole
inline constexpr int PERF_DEFAULT_TOP = 10;
inline constexpr int PERF_NIC_TOP = 100;
inline constexpr int PERF_GUEST_TOP = 1000;

// ---- Per-slot tables -----------------------------------------------------------

// `width` values per slot, one row per slot; empty (width 0) when the array
// does not belong to the run's platform.
template <typename T>
struct PerfSlotTable {
    int width = 0;
    std::vector<T> values;

    void allocate(int slots, int w) {
        width = w;
        values.assign(static_cast<std::size_t>(slots < 0 ? 0 : slots) * static_cast<std::size_t>(w), T{});
    }
    bool allocated() const { return width > 0; }
    int slots() const { return width > 0 ? static_cast<int>(values.size() / static_cast<std::size_t>(width)) : 0; }
    bool has(int s) const { return width > 0 && s >= 0 && s < slots(); }
    // Row of slot s; the caller checks has(s).
    T *at(int s) { return values.data() + static_cast<std::size_t>(s) * static_cast<std::size_t>(width); }
    const T *at(int s) const { return values.data() + static_cast<std::size_t>(s) * static_cast<std::size_t>(width); }
    void zero(int s) {
        if (has(s))
            for (int k = 0; k < width; ++k) at(s)[k] = T{};
    }
};
using PerfFloatSlots = PerfSlotTable<float>;
using PerfDoubleSlots = PerfSlotTable<double>;

// System figures of one slot. `cpu_busy` doubles as the slot marker:
// PERF_NO_SAMPLE (no interval reached the slot), PERF_HOLE, else data.
struct PerfSysSlot {
    float cpu_busy;         // percent
    float io_rate;          // per second
    float mem_util;         // percent in use
    float fault_rate;       // page faults per second
    float fault_io_rate;    // page-fault I/O per second
    float process_count;
    float run_queue;
    float spare[3];
};

// Memory I/O split of a slot (all platforms but ESX).
struct PerfMemSlot {
    float user_io;          // disk I/O rate less paging and swapping
    float paging_io;        // paging I/O a
    float total_paging_io;  // paging and swapping I/O a + b
};

// The AIX partition record of a slot; `mode` is -1 until a record was kept.
struct PerfLparSlot {
    int mode = -1;
    std::string name;
    ZkdCtxLPAR record{};    // its name and next pointer are not used
};

// The ESX host record of a slot.
struct PerfEsxHostSlot {
    int sampled = 0;
    ZkdCtxVMwareHost record{};   // next pointer not used
};

// ---- Entities ------------------------------------------------------------------

// Node-data kinds.
enum : int {
    PERF_KIND_USER = 700,
    PERF_KIND_ANY = 701,
    PERF_KIND_GUEST = 607,
    PERF_KIND_IMAGE_TRU = 4000,
    PERF_KIND_IMAGE_SUN = 4002,
    PERF_KIND_IMAGE_HPUX = 4003,
    PERF_KIND_IMAGE_AIX = 4004,
    PERF_KIND_IMAGE_LINUX = 4006,
    PERF_KIND_DISK_TRU = 5100,
    PERF_KIND_DISK_SUN = 5102,
    PERF_KIND_DISK_HPUX = 5103,
    PERF_KIND_DISK_AIX = 5104,
    PERF_KIND_DISK_LINUX = 5106,
    PERF_KIND_NIC = 7012,
    PERF_KIND_HBA = 7020,
};

// Series of a user or image entity (PerfUserData); series 0 starts at -1.0.
enum : int { PERF_USER_CPU = 0, PERF_USER_IO = 1, PERF_USER_MEM = 2, PERF_USER_SERIES = 3 };

// Series of an image detail entity (PerfImageData), all starting at 0: the
// sums over the image's processes in the slot.
enum : int {
    PERF_IMG_CPU = 0,          // CPU seconds
    PERF_IMG_BLOCK_IN,
    PERF_IMG_BLOCK_OUT,
    PERF_IMG_MINOR_FAULTS,
    PERF_IMG_MAJOR_FAULTS,
    PERF_IMG_RESIDENT,
    PERF_IMG_VIRTUAL,
    PERF_IMG_PRIORITY,         // priority sum
    PERF_IMG_COUNT,            // process count
    PERF_IMG_DATA,
    PERF_IMG_STACK,
    PERF_IMG_TEXT,
    PERF_IMG_EXTRA,            // Solaris field 418, HP-UX field 420
    PERF_IMG_SPARE1,
    PERF_IMG_SPARE2,
    PERF_IMAGE_SERIES,
};

// Series of a disk entity (PerfDiskData), all starting at 0.
enum : int {
    PERF_DSK_IO_RATE = 0,
    PERF_DSK_QUEUE,
    PERF_DSK_UTIL,             // percent
    PERF_DSK_RESPONSE,         // ms; the I/O-rate list's second series
    PERF_DSK_DATA_RATE,
    PERF_DSK_SERVICE,          // ms
    PERF_DSK_SEVENTH,
    PERF_DSK_READS,
    PERF_DSK_WRITES,
    PERF_DSK_READ_DATA,
    PERF_DSK_WRITE_DATA,
    PERF_DISK_SERIES,
};

// Series of a network interface or host bus adapter; series 0 starts at -1.0.
enum : int {
    PERF_NIC_PKTS_TOTAL = 0,
    PERF_NIC_PKTS_IN,
    PERF_NIC_PKTS_OUT,
    PERF_NIC_DATA_TOTAL,
    PERF_NIC_DATA_IN,
    PERF_NIC_DATA_OUT,
    PERF_NIC_SERIES,
};

// Series of an ESX guest (PerfVMGuestData), all starting at 0: the 34 values
// of its detail record in print order, then the figures of the guest lists.
enum : int {
    PERF_GUEST_DETAIL_VALUES = 34,
    PERF_GUEST_CPU_UTIL = 34,
    PERF_GUEST_CPU_MHZ = 35,
    PERF_GUEST_CPU_READY = 36,
    PERF_GUEST_SWAP_WAIT = 37,
    PERF_GUEST_BALLOON = 38,
    PERF_GUEST_SERIES = 40,
};

// One per-slot series of an entity: a view into the entity's block.
struct PerfSeries {
    float *values = nullptr;
    std::size_t length = 0;

    std::size_t size() const { return length; }
    float *data() { return values; }
    const float *data() const { return values; }
    float *begin() { return values; }
    float *end() { return values + length; }
    float &operator[](std::size_t i) { return values[i]; }
    const float &operator[](std::size_t i) const { return values[i]; }
};

// The data of an entity: its per-slot series (slot_count + 1 values each) and
// the texts and numbers the detail records print. One record type serves
// every kind; `kind` says which. The series lie in large zero-filled
// blocks shared by many entities, whose pages the system provides only
// when they are written; `storage` keeps the block alive.
struct PerfEntity {
    int kind = 0;
    std::string command;       // image detail: command of the last process; guest: its name
    std::string second;        // image detail: "" or "<NoProc>"
    std::int64_t pid = 0;
    std::int64_t parent_pid = 0;
    std::int64_t uid = 0;
    std::vector<PerfSeries> series;
    std::shared_ptr<void> storage;

    float *at(int k) { return k >= 0 && k < static_cast<int>(series.size()) ? series[k].data() : nullptr; }
    const float *at(int k) const {
        return k >= 0 && k < static_cast<int>(series.size()) ? series[k].data() : nullptr;
    }
};
using PerfUserData = PerfEntity;
using PerfAnyData = PerfEntity;
using PerfImageData = PerfEntity;
using PerfDiskData = PerfEntity;
using PerfNicData = PerfEntity;
using PerfHbaData = PerfEntity;
using PerfVMGuestData = PerfEntity;

// Entities by name, in ascending byte order of the names. A node may hold no
// entity (a kind without a record).
using PerfTree = std::map<std::string, std::unique_ptr<PerfEntity>, std::less<>>;

// ---- File systems --------------------------------------------------------------

enum : int {
    PERF_FS_TOTAL_BLOCKS = 0,
    PERF_FS_AVAIL_BLOCKS,
    PERF_FS_FREE_BLOCKS,
    PERF_FS_TOTAL_INODES,
    PERF_FS_FREE_INODES,
    PERF_FS_PERCENT_USED,
    PERF_FS_VALUES,
};

struct PerfFileSystem {
    std::string mount_point;
    std::string device;
    std::int64_t block_size = 0;
    double size_mb = 0;
    double avail_max = 0, avail_min = 0;   // MB of 1,000,000 bytes
    double used_max = 0, used_min = 0;
    std::vector<std::array<std::int64_t, PERF_FS_VALUES>> slots;   // one row per slot
};

// ---- Workload classes ------------------------------------------------------------

struct PerfClassDisk {
    std::string name;          // at most 127 characters
    int active = 0;
    std::vector<double> totals;   // one per slot
};

// Series of a class (ten per-slot arrays; the first three are cleared with a
// slot by ZeroOutArrays).
enum : int {
    PERF_CLASS_CPU = 0,
    PERF_CLASS_IO = 1,
    PERF_CLASS_MEM = 2,
    PERF_CLASS_PROCS = 3,
    PERF_CLASS_ARRAYS = 10,
};

// A workload class's figures, beside its definition.
struct PerfClassData {
    UserClassDef *def = nullptr;
    std::array<std::vector<float>, PERF_CLASS_ARRAYS> arrays;
    std::vector<PerfClassDisk> disks;
};

struct PerfDiskName {
    std::string name;
    int active = 0;
};

struct PerfWorkloadSettings {
    int wl_top_proc = 0;
    int wl_top_disk = 0;
    int all_process = 0;
    int all_disk = 0;
    std::string selected_procs;    // empty: none
    std::string selected_disks;
    UserClassDef *classes = nullptr;          // owned by the context
    UserClassDef *catch_all_class = nullptr;
};

// ---- Top-N lists -----------------------------------------------------------------

struct PerfTopEntry {
    const char *name = nullptr;    // the entity's name (tree key or file system)
    float total = 0;
    float *series = nullptr;       // the series the list stands for
    float *extra = nullptr;        // disks by I/O rate: the response-time series
    const PerfFileSystem *file_system = nullptr;   // file-system list
};
// Descending by total; at most N entries.
using PerfTopList = std::vector<PerfTopEntry>;

enum : int {
    PERF_TOP_PKTS_TOTAL = 0,
    PERF_TOP_PKTS_SENT,
    PERF_TOP_PKTS_RCVD,
    PERF_TOP_DATA_TOTAL,
    PERF_TOP_DATA_SENT,
    PERF_TOP_DATA_RCVD,
    PERF_TOP_NET_LISTS,
};

// ---- The context -------------------------------------------------------------------

struct PerfSummaryContext {
    int platform = 0;
    int slot_count = 0;
    int class_count = 0;
    int cpu_count = 0;          // rows of the per-CPU tables
    int interval = 0;           // collector interval, seconds
    float peak_interval = 0;    // seconds
    int page_size = 0;          // bytes
    std::string os_release;
    double memory_mb = 0;       // configured memory size, MB
    int config_cpu_count = 0;   // configured processor count
    std::string host_name;

    std::vector<int> cpus_seen;
    std::vector<PerfDiskName> system_disks;
    std::vector<PerfSysSlot> sys_slots;
    std::vector<PerfSysSlot> sys_peak_slots;
    std::vector<PerfMemSlot> mem_slots;
    std::vector<float> proc_cpu_total;

    // Platform block: only the run's platform's arrays are allocated. Per-CPU
    // tables hold one series table per processor (cpu_count rows).
    PerfFloatSlots tru_cpu_slots, sun_cpu_slots, hpux_cpu_slots, aix_cpu_slots, linux_cpu_slots;
    std::vector<PerfFloatSlots> tru_per_cpu, tru_per_cpu_peak, sun_per_cpu, sun_per_cpu_peak, hpux_per_cpu,
        hpux_per_cpu_peak, aix_per_cpu, aix_per_cpu_peak, linux_per_cpu, linux_per_cpu_peak, esx_per_cpu,
        esx_per_cpu_peak;
    std::vector<PerfFloatSlots> aix_entitled, aix_entitled_peak;   // AIX field 811 per CPU (width 1)
    PerfFloatSlots tru_memory_slots, sun_memory_slots, hpux_memory_slots, aix_memory_slots, linux_memory_slots,
        esx_memory_slots;
    PerfFloatSlots tru_paging_slots, sun_paging_slots, hpux_paging_slots, aix_paging_slots, linux_paging_slots;
    PerfDoubleSlots tru_ip_slots, tru_tcp_slots, tru_udp_slots, sun_ip_slots, sun_tcp_slots, sun_udp_slots,
        hpux_ip_slots, hpux_tcp_slots, hpux_udp_slots, aix_ip_slots, aix_tcp_slots, aix_udp_slots, linux_ip_slots,
        linux_tcp_slots, linux_udp_slots;
    std::vector<PerfLparSlot> aix_lpar_slots;
    std::vector<PerfEsxHostSlot> esx_host_slots;

    PerfWorkloadSettings workload;
    std::vector<PerfClassData> class_data;   // in class-list order
    // Class index by user and command ("user\ncommand"): the matching is
    // the same for every process of the pair.
    std::unordered_map<std::string, int> class_of_process;
    // What a process of a user and command ("user\0command") adds to: its
    // user, image and image detail entities, found once for the pair, and
    // its class index once classes are in use.
    struct ProcessTargets {
        PerfEntity *user = nullptr, *image = nullptr, *detail = nullptr;
        int class_index = -1;
        bool class_known = false;
    };
    std::unordered_map<std::string, ProcessTargets> process_targets;
    std::string process_key;   // reused for the look-ups

    PerfTree image_tree, image_detail_tree, user_tree, disk_tree, nic_tree, hba_tree, selected_image_tree,
        guest_tree;
    std::vector<PerfFileSystem> file_systems;   // in the order first met
    std::size_t fs_cursor = 0;                   // position matched last

    PerfTopList top_images_cpu, top_images_io, top_images_memory, top_users, top_disks_rate, top_disks_queue,
        top_disks_util, top_disks_data_rate, top_file_systems, top_guests_cpu, top_guests_ready, top_guests_mhz,
        top_guests_swap_wait, top_guests_balloon;
    std::array<PerfTopList, PERF_TOP_NET_LISTS> top_nic, top_hba;
    PerfTopList *current_top_list = nullptr;
    int current_top_size = 0;

    int top_proc_count = 0;
    int top_disk_count = 0;

    // Valid slot index of this context.
    bool slot_ok(int s) const { return s >= 0 && s < slot_count; }
};

// ---- Construction and lookup (perf_context.cpp) --------------------------------------

// Sizes the arrays for the slots, classes and processors (32 when cpu_count
// is below 1). The platform and the classes must be set. 1.
int PerfCreateContext(PerfSummaryContext *ctx, int slot_count, int class_count, int cpu_count);
// Clears slot s (a slot cleared counts as sampled).
void ZeroOutArrays(PerfSummaryContext *ctx, int s);
// Releases the arrays, the classes and the entities. 1.
int PerfCloseContext(PerfSummaryContext *ctx);

// Looks the name up: 1 found; 2 absent (create != 1); 5 created with the
// record of the kind (series_length values per series); the record through
// `out` (null for a kind without a record).
int PerfFindInTree(PerfTree &tree, std::string_view name, PerfEntity **out, int create, int series_length,
                   int kind);
// The record of a kind, its series preset; null for a kind without one.
std::unique_ptr<PerfEntity> PerfAllocateEntity(int kind, int series_length);

// "%d~%d~%d~%d~%d~%d~%d~%d~%d~%ld" of the broken-down time and the number.
char *perf_tmtostring(const struct tm *time, char *buffer, std::size_t size, long number);

// Marks active every configuration disk of that exact name.
void markDiskActive(PerfSummaryContext *ctx, std::string_view name);

// Series value of slot s with no-sample counted as 0.
inline float PerfValue(const float *series, int s) {
    if (!series || s < 0) return 0.0f;
    const float v = series[s];
    return v == PERF_NO_SAMPLE ? 0.0f : v;
}
// a / b, or 0 when b is 0.
inline double PerfDiv(double a, double b) { return b == 0.0 ? 0.0 : a / b; }
