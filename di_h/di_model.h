// The analysis model: what one reduction of a collector file series leaves
// behind for the MERG writer, the reports and the analyzer windows. Fixed
// global records (counters, node, data collectors, processors, adapters,
// network totals) and keyed trees of processes, disks and servers, each
// process with its own tree of per-process-per-disk records.
//
// One model per process. The fixed records are globals; tree records come
// from the find-or-create lookups below (zero-filled LibValloc blocks) and
// stay until the request driver frees the trees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "lib_avltree.h"

// Operating-system codes the reductions treat specially (os_table indexes).
enum : int {
    DI_OS_VMS = 1,
    DI_OS_AXPOSF = 3,
    DI_OS_AXPVMS = 4,
    DI_OS_IBMAIX = 8,
    DI_OS_HPUX = 9,
    DI_OS_INTNT = 15,
    DI_OS_LINUX = 16,
    DI_OS_IA64VMS = 17,
    DI_OS_ESX = 18,
};

inline constexpr int DI_MAX_CPUS = 128;
inline constexpr int DI_MAX_ADAPTERS = 256;
inline constexpr int DI_MAX_DC = 4;
inline constexpr int DI_NET_SLOTS = 120;
inline constexpr std::int64_t DI_CPU_FREE = 2000000000;   // cpu_id of an unused processor slot
inline constexpr std::int64_t DI_FID_FORMAT = 512;

struct MergFidRec {
    std::int64_t fid_format;
    std::int64_t n_dc;
    std::int64_t n_cpu;
    std::int64_t n_server;
    std::int64_t n_disk;
    std::int64_t n_diskset;
    std::int64_t n_adapter;
    std::int64_t n_process;
    std::int64_t n_image;
    std::int64_t image_flag;
    std::int64_t fid_spare;
    std::int64_t period_start;
    std::int64_t period_end;
    char fid_text_a[33];
    char fid_text_b[33];
    char os_word[17];
    char os_type_text[21];
    std::int64_t elapsed;
};

struct MergHostRec {
    std::int64_t host_word_a, host_word_b, host_word_c;
    std::int64_t os_code;
    double host_rate_a, host_rate_b;
    double mem_free;
    double mem_inactive;
    double host_rate_c, host_rate_d;
    double page_size;
    double legacy_rates[16];
    char cpu_type[33];
    char host_text_a[9];
    char os_name[33];
    char os_version[17];
    char host_text_b[33];
    char full_node_name[33];
    char node_name[33];
    char ip_address[33];
    char config_text[40];
    std::int64_t host_counts[6];
    std::int64_t mem_pages;
    double host_rates_b[4];
    double mem_paged;
    double mem_active_total;
    double host_rates_c[2];
    double mem_active;
    double mem_buffer_cache;
    double read_hit_ratio;
    double write_hit_ratio;
    double mem_unmapped;
    double mem_unknown;
    double mem_kernel;
    double mem_wired;
    double flt_cow;
    double flt_cow_steal;
    double flt_zfod;
    double flt_kzfod;
    double flt_kernel;
    double flt_cache;
    double flt_read;
    double flt_total;
    double flt_spare;
    double mem_shared;
    double mem_system_buffers;
    double flt_major;
    double flt_protection;
    double flt_software_lock;
    double flt_hat;
    double flt_as;
    double flt_kernel_as;
    double mem_procs;
    double mem_files;
    double mem_paged_pool;
    double mem_nonpaged_pool;
    double mem_committed;
    double mem_committed_in_use;
    double io_user_rate;
    double io_swap_rate;
    double io_paging_rate;
};

struct MergDcRec {
    std::int64_t samples;
    std::int64_t dc_word_a, dc_word_b, dc_word_c, dc_word_d;
    char collector_name[33];
    char data_file[263];
};

struct MergCpuRec {
    std::int64_t cpu_id;
    double idle;
    double interrupt;
    double cpu_other;
    double system;
    double cpu_zero_a, cpu_zero_b;
    double cpu_rate_a, cpu_rate_b;
    double user;
    double dpc;
    double cpu_rate_g;
    double nice;
    double cpu_rate_c;
    double cpu_stat_a, cpu_stat_b;
    double cpu_rate_d, cpu_rate_e, cpu_rate_f;
    double cpu_stat_c;
    double context_switch, real, normal;
};

struct MergAdapterRec {
    std::int64_t adapter_number;
    std::int64_t adapter_kind;
    std::int64_t adapter_word_b, adapter_word_c;
    char adapter_name[50];
    char adapter_model[65];
    char adapter_text[65];
    char adapter_type[9];
    char attached[32][33];
};

struct MergServerRec {
    std::int64_t server_number;
    std::int64_t server_word_a, server_word_b;
    std::int64_t adapter_number;
    char server_type[65];
    char server_text[65];
    char server_name[54];
};

struct MergDisksetRec;

struct MergDiskRec {
    double io_total;
    double pf_io;
    double reads_total;
    double int_io;
    double disk_rate_a;
    double int_reads;
    double int_scratch;
    double service_sum;
    double busy_sum;
    double xfer_size;
    double pf_xfer_size;
    double samples;
    double response_sum;
    double queue_sum;
    double bytes_sum;
    std::int64_t disk_word_a, disk_word_b;
    std::int64_t disk_number;
    std::int64_t server_number;
    std::int64_t disk_type;
    std::int64_t disk_words[12];
    MergDisksetRec *diskset;
    char disk_text_a[9];
    char disk_name[65];
    char disk_desc_a[65];
    char disk_text_b[50], disk_text_c[50], disk_text_d[50];
    char disk_desc_b[71];
    double io_fraction;
    double read_fraction;
    double write_fraction;
    // The fractions a process's measured reads and writes follow: the
    // interval's reads' and writes' where the disks showed some, else the
    // interval's transfers', else the period's so far. (A write the page
    // cache holds reaches a disk at a later interval, or never, so a disk
    // may show none while its processes measured some.)
    double measured_read_fraction;
    double measured_write_fraction;
    // The device name split into node, controller and unit
    // (LibBreakDownDiskname); the keys of the sorted disk tree.
    char node_name[33];
    std::int64_t node_number;
    char controller[33];
    std::int64_t unit_number;
};

// The record's first four cache lines (FindSrcPid's records start on a
// line) hold what the record handlers and the interval's walks read and
// write for every process every interval, and the first 32 characters of
// the command the handlers compare: a record of a command of up to 31
// characters is four lines to the handlers, and two (the first two) to
// the interval's walks. The rest follows.
struct MergProcRec {
    // The first line: what the interval's first walk reads (the list of
    // busy disks, its number, the process last met in full, and the
    // interval figures) with the period's transfer totals the share-out
    // moves. Totals over the period and the interval's figures are
    // doubles: a long period's totals pass what a float holds exactly
    // (2^24).
    std::int64_t ppd_met;
    double io_total;
    double pf_total;
    double int_io;
    double int_reads;
    double int_pf;
    double int_sys_cpu;
    double int_user_cpu;
    // The second line: the rest of what the share-out reads and writes.
    double cpu_seconds;
    double sys_cpu;
    double user_cpu;
    double cpu_time;
    // Where the collector measured what the process moved to and from
    // storage (measured_io 1; its bytes over the period in storage_bytes,
    // below). Its transfers are then its own, not a share of the disks'
    // (distributeIntervalToPPD), and its transfer size is its bytes over
    // its transfers.
    std::int32_t measured_io;
    // How many per-disk records FindDestDisk made (the records the blocks of
    // ppd_blocks hold): the interval's walk compares it with the records its
    // figures took, so it lies with the figures it reads.
    std::int32_t ppd_count;
    double io_count;
    double reads;
    // While a reduction distributes intervals, the figures its walk adds to
    // the per-disk records are kept here, array by array, instead of in the
    // records (null otherwise): DiSettlePerDiskFigures puts them back.
    struct MergPpdFigures *ppd_figures;
    // The third and fourth lines: what only the record handlers read and
    // write every interval, the marks of which process of its id the
    // record is, and the command's start.
    double elapsed_ms;
    double rss;
    double vss;
    double faults;
    double page_ins;
    double bytes;
    double priority_sum;
    // The process's blocks of per-disk records (see ppd_root below).
    struct MergPpdBlock *ppd_blocks;
    // Which process of its id the record is (Unix reductions): when it
    // started where its collector said (seconds since the epoch, 0 not
    // said), whether the record of its end was met, and whether a later
    // process of its id has a record of its own.
    double start_time;
    double page_outs;
    std::int32_t intervals;
    std::int32_t ended;
    std::int32_t superseded;
    std::int32_t proc_spare;
    // The command the process ran last: the record handler compares it with
    // every record's, so its start ends the first four lines (its first
    // characters are all the comparison reads of most).
    char command_full[256];
    std::int32_t pid;
    std::int32_t proc_number;
    double storage_bytes;
    double weight;
    double proc_rate_a;
    double proc_rate_b;
    char command[284];
    std::int32_t proc_words[4];
    std::int32_t proc_words_b[2];
    Tnode *ppd_root;
    std::int32_t uid, gid;
    double first_seen;
    double cpu_fraction;
    double proc_io_fraction;
    std::int32_t ppid;
    char user_name[32];
    char group_name[32];
    char terminal[16];
    double proc_rate_c;
    double proc_rates[6];
    double proc_zero_a, proc_zero_b;
    double read_hits;
    double read_misses;
    double proc_rates_b[5];
    // Read only by the OpenVMS record set of the MERG writer.
    Tnode *image_root;
    std::int32_t uic_group, uic_member;
    char image_name[64];
    // Per-disk records: ppd_root finds them by disk name (and walks them in
    // name order, as the MERG writer does); the records themselves lie in
    // blocks the process owns (ppd_blocks, in the order they were made),
    // so that an interval's walk over them runs through memory in order.
    // (ppd_count, above, is how many FindDestDisk made.) Those of the
    // interval distribution are also indexed by disk number (`ppd_slots`
    // entries, owned with the record; `ppd_indexed` of them set, -1 once two
    // disks gave one number), so that meeting a disk again needs no search by
    // name.
    std::int32_t ppd_slots;
    std::int32_t ppd_indexed;
    struct MergPpdRec **ppd_by_disk;
};
// The handlers' command compare reads the first kMergCommandBlock bytes of
// command_full whole: they end the record's fourth line. kMergProcAlign is
// where FindSrcPid's records start.
inline constexpr std::size_t kMergCommandBlock = 32;
inline constexpr std::size_t kMergProcAlign = 64;
static_assert(offsetof(MergProcRec, command_full) + kMergCommandBlock == 4 * kMergProcAlign,
              "a process record's figures and its command's first 32 characters take four cache lines");
static_assert(offsetof(MergProcRec, ppd_met) == 0 && offsetof(MergProcRec, int_user_cpu) + sizeof(double) <= kMergProcAlign,
              "what the interval's first walk reads of a process record takes its first cache line");
static_assert(offsetof(MergProcRec, ppd_figures) + sizeof(void *) <= 2 * kMergProcAlign,
              "what the share-out reads of a process record takes its first two cache lines");

struct MergPpdRec {
    // What every interval's distribution reads and writes comes first, in
    // one stretch: the walk meets each record every interval.
    MergDiskRec *disk;
    double writes;
    double reads;
    double pf_io;
    double int_reads;
    double xfer_size;
    double ppd_rate_a, ppd_rate_b;
    double io_count;
    double xfer_bytes;
    std::int32_t present;
};

// A block of a process's per-disk records: `used` records of `stride` bytes
// (FindDestDisk's size) follow the header, zero-filled when taken, never
// moved. The blocks of a process are chained from its ppd_blocks in the
// order they were made, and freed with the process record.
struct MergPpdBlock {
    MergPpdBlock *next;
    std::int32_t capacity;
    std::int32_t used;
    std::size_t stride;

    MergPpdRec *record(std::int32_t i) {
        return reinterpret_cast<MergPpdRec *>(reinterpret_cast<char *>(this + 1) +
                                              static_cast<std::size_t>(i) * stride);
    }
};

// User and group names looked up for the MERG writer.
struct MergNameRec {
    char name[32];
};

// A series of 32-bit values per image or per user, one per interval; every
// value starts at -1.0 (no data).
struct MergSeriesRec {
    float *series;
};

// --- OpenVMS-side records --------------------------------------------------
// Only OpenVMS data fill these; the request driver clears them between
// requests. Each holds one value per field identifier of its MERG record,
// in the order of the record's declaration.

struct MergIpcRec {              // identifiers 500 to 512
    double ipc_values[13];
};

struct MergOsiSessionRec {       // 520 to 526, 524 x 32, 525 526, 527 x 32
    double osis_values[7];
    double osis_list_a[32];
    double osis_tail[2];
    double osis_list_b[32];
};

struct MergOsiTransportRec {     // 540 to 556
    double osit_values[17];
};

struct MergOsiNetworkRec {       // 570 to 590
    double osin_values[21];
};

struct MergOsiDataLinkRec {      // 600 to 604
    double osidl_values[5];
};

// Scratch totals of one reduction, handed to every record handler and tree
// visitor.
struct DiIntervalTotals {
    double proc_io;
    double proc_reads;
    double int_proc_io;
    double int_proc_reads;
    double proc_pf;
    double int_proc_pf;
    double disk_io;
    double disk_reads;
    double int_disk_io;
    double int_disk_reads;
    double int_disk_period_io;   // the disks' transfers of the period up to the interval's end
    double dest_io_scale;
    double disk_fraction_sum;
    double int_assigned_io;
    double int_assigned_reads;
    double cpu_busy;
    double int_sys_cpu;
    double int_user_cpu;
    double proc_cpu;
    double proc_fraction_sum;
    double int_proc_user_cpu;
    double int_proc_sys_cpu;
    double dest_io_sum;
    double proc_intervals;
    double cpu_intervals;
    double metric_intervals;
    std::int64_t current_pid;
    double totals_spare;
    std::int32_t period_seconds;
    double interval_seconds;   // the length of the interval's dumps, as its rates are per second of it
    double covered_seconds;   // the lengths of the intervals delivered, summed
};

// --- The model's globals ---------------------------------------------------

extern MergFidRec merg_fid_rec;
extern MergHostRec merg_host_rec;
extern MergDcRec merg_dc[DI_MAX_DC];
extern MergCpuRec merg_cpu_rec[DI_MAX_CPUS];
extern MergAdapterRec merg_adapter[DI_MAX_ADAPTERS];
extern double net_rpt[DI_NET_SLOTS];   // sums over the period, then means
extern DiIntervalTotals systotals;   // totals kept across one request (OpenVMS data)
extern MergIpcRec merg_IPC_rec;
extern MergOsiSessionRec merg_OSI_session_rec;
extern MergOsiTransportRec merg_OSI_transport_rec;
extern MergOsiNetworkRec merg_OSI_network_rec;
extern MergOsiDataLinkRec merg_OSI_data_link_rec;
extern std::int64_t PROCESS_IMAGE_COUNT;   // per-process image records (FindImage)

extern Tnode *root;           // processes by pid
extern Tnode *disk_root;      // disks by name
extern Tnode *server_root;    // disk servers by name
extern Tnode *diskset_root;   // disk sets by name (none from these reductions)
extern Tnode *sorted_root;    // set to root at the end of a reduction
extern Tnode *sorted_disk;    // disks by node, controller and unit (none from these reductions)
extern Tnode *uid_root;       // user names by uid
extern Tnode *gid_root;       // group names by gid
extern Tnode *image_root;     // image names, each with its number from 1

// Zeroes the fixed records (the OpenVMS ones and systotals included) and
// sets fid_format to 512.
void initDI();
// Frees a process-shaped record (a tree's release function): its per-disk
// records and their blocks, its index by disk number and its image records.
void DiFreeProcessRecord(void **data);
// Puts the figures the interval distribution keeps apart (ppd_figures) back
// into the per-disk records: of one process, or of every process in root.
// Whatever reads per-disk records does so after it (the end of a period,
// the MERG writer); the distribution takes the records up again when it
// next runs.
void DiSettlePerDiskFigures(MergProcRec *process);
void DiSettlePerDiskFigures();
// Drops the figures kept apart without putting them back (the process
// record is being freed).
void DiDropPerDiskFigures(MergProcRec *process);
// Frees the process, disk, server and disk-set trees with their records (and
// the name trees); with `forget` set also drops the saved previous request.
void initInfoDI(int forget);

// --- Find-or-create lookups ------------------------------------------------
// Each clears *out, then answers LIB_TREE_OK (found), LIB_TREE_CREATED (new
// zeroed record), LIB_TREE_ABSENT (absent, create not 1) or a tree failure
// status (LIB_TREE_NOMEM). Names longer than the record's key field are
// refused with LIB_TREE_ABSENT and a warning.

int FindSrcPid(std::int64_t pid, MergProcRec **out, int create, std::size_t size = sizeof(MergProcRec));
// A process id may stand for several processes of the period, one after
// the other (ids are reused): FindSrcPid answers the latest. StartSrcPid
// makes the record of a further process of `pid` (LIB_TREE_CREATED), which
// FindSrcPid answers from then on; the first of a pid is made as
// FindSrcPid makes it. EachSrcPid calls `visit` with the pid's records,
// the latest first, until it answers true; that record, or null.
int StartSrcPid(std::int64_t pid, MergProcRec **out, std::size_t size = sizeof(MergProcRec));
MergProcRec *EachSrcPid(std::int64_t pid, const std::function<bool(MergProcRec *)> &visit);
int FindDestDisk(MergProcRec *process, const char *disk_name, MergPpdRec **out, int create,
                 std::size_t size = sizeof(MergPpdRec));
int FindDisk(const char *name, MergDiskRec **out, int create);
int FindServer(const char *name, MergServerRec **out, int create);
// Adapters live in merg_adapter: the first n_adapter slots are searched in
// order. An absent name without create answers 1 with *out null; a new name
// when all 256 slots are taken is refused: LIB_TREE_ABSENT and a warning.
int FindAdapter(const char *name, MergAdapterRec **out, int create);
// Processors by id among the first n_cpu slots of merg_cpu_rec; a new id
// takes the next slot. Answers 1; *out stays null when all 128 are taken.
int FindCpu(std::int32_t cpu_id, MergCpuRec **out, int create);
int FindUidUsername(std::int64_t uid, MergNameRec **out, int create);
int FindGidGroupname(std::int64_t gid, MergNameRec **out, int create);

// The server numbered `number` (a full walk: the tree is ordered by name);
// *out untouched when there is none. A non-zero stop looks at the root node
// only. Always 1.
int FindServerByNumber(Tnode **tree, std::int64_t number, MergServerRec **out, int stop);

// Registers an image name in image_root; a new name takes the number
// n_image + 1. *out receives the image's number. Statuses as above.
int FindImageID(const char *name, std::int16_t **out, int create);
// The name of the image numbered `number` (the node's key) into *out; *out
// untouched when there is none. A non-zero stop looks at the root only.
// Always 1.
int FindImageByNumber(Tnode **tree, std::int16_t number, const char **out, int stop);

// --- Lookups kept for OpenVMS data -----------------------------------------
// These reductions never call them; the MERG writer walks the trees they
// fill (image_root, sorted_disk, diskset_root). Statuses as above.

// A process record by name in sorted_root, numbered as FindSrcPid numbers.
// A name node that FindSortedSrc made gets its record here. Refused
// (LIB_TREE_ABSENT) while sorted_root is the pid-keyed process tree.
int FindSrcNamePid(const char *name, MergProcRec **out, int create, std::size_t size = sizeof(MergProcRec));
// A name node without record in sorted_root; *out receives the node itself.
int FindSortedSrc(const char *name, Tnode **out, int create);
// A disk-set name node without record in diskset_root; *out receives the node.
int FindSortedDiskset(const char *name, Tnode **out, int create);
// Files a disk in sorted_disk under its node name, node number, controller
// and unit (each level a tree inside the node of the level above), creating
// the levels that are missing. *out receives the unit-level node, whose data
// the caller may point at the disk record (never freed with the tree).
// LIB_TREE_OK when the unit was filed already, LIB_TREE_CREATED when not.
int FindSortedDisk(const MergDiskRec *disk, Tnode **out);
// An image record in the process's image tree, keyed by the trimmed image
// name. A new record has the process record's layout (size bytes, at least
// sizeof(MergProcRec)): pid the process's, proc_number the image's number
// from FindImageID. PROCESS_IMAGE_COUNT counts the records.
int FindImage(MergProcRec *process, const char *image_name, MergProcRec **out, int create,
              std::size_t size = sizeof(MergProcRec));
// A value series in `tree` keyed by the command's image: its first blank- or
// tab-separated word, after the last '/', less one leading '-'. The name is
// registered with FindImageID; the new record's series holds size bytes of
// floats, each -1.0.
int FindImageInTree(Tnode **tree, const char *command, MergSeriesRec **out, int create, std::size_t size);
// A value series in `tree` keyed by user name, as FindImageInTree.
int FindUserInTree(Tnode **tree, const char *name, MergSeriesRec **out, int create, std::size_t size);
// Frees a tree of FindImageInTree or FindUserInTree with its series.
void FreeSeriesTree(Tnode **tree);
// Frees sorted_disk and the name-keyed sorted_root (never the process tree
// it aliases after a reduction) and clears PROCESS_IMAGE_COUNT.
void DiFreeSortedTrees();

// --- OpenVMS device names: node, "$", controller letters, unit number -------

// 1 for a decimal digit, else 0.
int IsNumber(int character);
// Writes "<node number>$<controller><unit>" into out (room bytes) when the
// node number's low byte is not 0, else "<node name>$<controller><unit>".
// 1; 0 with out empty when an argument is missing or the key does not fit.
int LibCreateDiskKey(int unit, std::int64_t node_number, const char *controller, const char *node_name, char *out,
                     std::size_t room);
// Splits a disk key: its trailing digits are the unit; the text after the
// last '$' is the controller; before it, "$<n>" gives the node number n (the
// allocation-class form) and any other text the node name. Without a '$'
// the whole rest is the controller and the node is the model's own node.
// 1; 0 with the outputs cleared when the key is missing, a part does not fit
// its room or a number is out of range.
int BreakdownDiskName(const char *key, std::int16_t *unit, std::int64_t *node_number, char *controller,
                      std::size_t controller_room, char *node_name, std::size_t node_room);
// Fills the disk record's node_name, node_number, controller and
// unit_number from a device name, with `node_name` for the node when the
// device name gives none. Unix requests (platform 2) split names holding
// '/' or ':' as paths; other names split at their first '$'. 1; 0 with the
// four fields cleared when a part does not fit or a number is out of range.
int LibBreakDownDiskname(MergDiskRec *disk, const char *device_name, const char *node_name);
