// Kernel statistics, processor facts, the mount table and disk names as the
// collector and the real-time agent read them on a Solaris system, answered
// here from Linux /proc and /sys below the layer's root (SolSetRoot).
// README.md beside this file tells how every figure is derived; a figure
// Linux does not keep reads 0.
#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- The statistics chain -------------------------------------------------

using kid_t = int;
using hrtime_t = long long;   // nanoseconds

inline constexpr int KSTAT_STRLEN = 31;   // names hold 30 characters and the NUL

// Kinds of entry data.
inline constexpr unsigned char KSTAT_TYPE_RAW = 0;     // a record of its own layout
inline constexpr unsigned char KSTAT_TYPE_NAMED = 1;   // an array of kstat_named_t
inline constexpr unsigned char KSTAT_TYPE_INTR = 2;
inline constexpr unsigned char KSTAT_TYPE_IO = 3;      // one kstat_io_t
inline constexpr unsigned char KSTAT_TYPE_TIMER = 4;

// Value types of a named statistic.
inline constexpr unsigned char KSTAT_DATA_CHAR = 0;
inline constexpr unsigned char KSTAT_DATA_INT32 = 1;
inline constexpr unsigned char KSTAT_DATA_UINT32 = 2;
inline constexpr unsigned char KSTAT_DATA_INT64 = 3;
inline constexpr unsigned char KSTAT_DATA_UINT64 = 4;

struct kstat_t {
    hrtime_t ks_crtime;       // when the entry was made (time since boot)
    kstat_t *ks_next;         // next entry of the chain, null at its end
    kid_t ks_kid;
    char ks_module[KSTAT_STRLEN];
    int ks_instance;
    char ks_name[KSTAT_STRLEN];
    unsigned char ks_type;
    char ks_class[KSTAT_STRLEN];
    void *ks_data;            // the data of the latest kstat_read, null before
    unsigned ks_ndata;        // records in ks_data (named statistics: their count)
    std::size_t ks_data_size; // bytes of ks_data
    hrtime_t ks_snaptime;     // time of the latest kstat_read (time since boot)
};

struct kstat_ctl_t {
    kid_t kc_chain_id;        // changes whenever the set of entries changes
    kstat_t *kc_chain;        // first entry
};

struct kstat_named_t {
    char name[KSTAT_STRLEN];
    unsigned char data_type;
    union {
        char c[16];
        int32_t i32;
        uint32_t ui32;
        int64_t i64;
        uint64_t ui64;
    } value;
};

// One disk's I/O counters (class "disk", KSTAT_TYPE_IO); 80 bytes.
struct kstat_io_t {
    uint64_t nread;           // bytes read
    uint64_t nwritten;        // bytes written
    uint32_t reads;           // read operations
    uint32_t writes;          // write operations
    hrtime_t wtime;           // time with requests waiting (ns)
    hrtime_t wlentime;        // waiting length x time (ns)
    hrtime_t wlastupdate;     // time of the last change of the wait queue
    hrtime_t rtime;           // time with requests in service (ns)
    hrtime_t rlentime;        // service length x time (ns)
    hrtime_t rlastupdate;     // time of the last change of the service queue
    uint32_t wcnt;            // requests waiting now
    uint32_t rcnt;            // requests in service now
};
static_assert(sizeof(kstat_io_t) == 80);

// CPU states of cpu_sysinfo_t.cpu.
inline constexpr int CPU_IDLE = 0;
inline constexpr int CPU_USER = 1;
inline constexpr int CPU_KERNEL = 2;
inline constexpr int CPU_WAIT = 3;
inline constexpr int CPU_STATES = 4;

// Per-processor activity counters; every counter is 32 bits and wraps.
struct cpu_sysinfo_t {
    uint32_t cpu[CPU_STATES];   // clock ticks (100 a second) in each state
    uint32_t wait[3];
    uint32_t bread, bwrite, lread, lwrite, phread, phwrite;
    uint32_t pswitch, trap, intr, syscall, sysread, syswrite, sysfork, sysvfork, sysexec;
    uint32_t readch, writech, rcvint, xmtint, mdmint, rawch, canch, outch;
    uint32_t msg, sema, namei, ufsiget, ufsdirblk, ufsipage, ufsinopage;
    uint32_t inodeovf, fileovf, procovf, intrthread, intrblk, idlethread, inv_swtch, nthreads;
    uint32_t cpumigrate, xcalls, mutex_adenters, rw_rdfails, rw_wrfails, modload, modunload, bawrite;
};

struct cpu_syswait_t {
    int32_t iowait, swap, physio;
};

struct cpu_vminfo_t {
    uint32_t pgrec, pgfrec, pgin, pgpgin, pgout, pgpgout, swapin, pgswapin, swapout, pgswapout;
    uint32_t zfod, dfree, scan, rev, hat_fault, as_fault, maj_fault, cow_fault, prot_fault, softlock;
    uint32_t kernel_asflt, pgrrun, execpgin, execpgout, execfree, anonpgin, anonpgout, anonfree;
    uint32_t fspgin, fspgout, fsfree;
};

// The data of a "cpu_stat<N>" entry (module "cpu_stat", class "misc").
struct cpu_stat_t {
    cpu_sysinfo_t cpu_sysinfo;
    cpu_syswait_t cpu_syswait;
    cpu_vminfo_t cpu_vminfo;
};

// The data of the "sysinfo" entry: sums to which every second adds the
// present value.
struct sysinfo_t {
    uint32_t updates;   // seconds since boot
    uint32_t runque;    // runnable processes waiting for a processor
    uint32_t runocc;    // seconds with a waiting runnable process
    uint32_t swpque;    // swapped-out processes
    uint32_t swpocc;    // seconds with a swapped-out process
    uint32_t waiting;   // processes waiting for I/O
};

// The data of the "vminfo" entry: page counts added up once a second.
struct vminfo_t {
    uint64_t freemem;
    uint64_t swap_resv;
    uint64_t swap_alloc;
    uint64_t swap_avail;
    uint64_t swap_free;
    uint64_t updates;   // seconds since boot
};

// Opens a snapshot of the statistics chain; null with errno set when the
// statistics cannot be read (no /proc/stat below the root). Free it with
// kstat_close; pointers into the chain stay valid until then, or until a
// kstat_chain_update that changes the chain.
kstat_ctl_t *kstat_open();
int kstat_close(kstat_ctl_t *kc);
// Looks for new or vanished entries: the new chain id when the chain
// changed, 0 when it did not, -1 with errno set on failure.
kid_t kstat_chain_update(kstat_ctl_t *kc);
// First entry that matches; a null module or name and an instance of -1
// match anything. Null with errno ENOENT when there is none.
kstat_t *kstat_lookup(kstat_ctl_t *kc, const char *module, int instance, const char *name);
// Reads an entry afresh into its ks_data and, unless buf is null, copies
// ks_data_size bytes into buf. Answers the chain id, or -1 with errno:
// ENXIO when the entry's source vanished, EIO when it cannot be read.
kid_t kstat_read(kstat_ctl_t *kc, kstat_t *ksp, void *buf);
// The named statistic of a KSTAT_TYPE_NAMED entry's data; null with errno
// ENOENT when there is none (EINVAL for another kind of entry).
void *kstat_data_lookup(kstat_t *ksp, const char *name);

// Forgets the running sums of "sysinfo" and "vminfo" (tests).
void SolResetStatistics();

// ---- Processors and load ----------------------------------------------------

using processorid_t = int;
inline constexpr int P_OFFLINE = 1;
inline constexpr int P_ONLINE = 2;
inline constexpr int PI_TYPELEN = 16;
inline constexpr int PI_FPUTYPE = 32;

struct processor_info_t {
    int pi_state;                        // P_ONLINE or P_OFFLINE
    char pi_processor_type[PI_TYPELEN];
    char pi_fputypes[PI_FPUTYPE];
    int pi_clock;                        // MHz, 0 when unknown
};

// 0, or -1 with errno EINVAL for a processor the machine does not have.
int processor_info(processorid_t id, processor_info_t *info);

// Up to three load averages (1, 5, 15 minutes); the count read, or -1.
int sol_getloadavg(double *loads, int count);

// ---- Mount table and file system sizes -------------------------------------

struct mnttab {
    char *mnt_special;
    char *mnt_mountp;
    char *mnt_fstype;
    char *mnt_mntopts;
    char *mnt_time;
};

// getmntent's answers beyond 0 (an entry) and -1 (the end of the table).
inline constexpr int MNT_TOOLONG = 1;   // a line longer than MNT_LINE_MAX
inline constexpr int MNT_TOOMANY = 2;
inline constexpr int MNT_TOOFEW = 3;
inline constexpr int MNT_LINE_MAX = 1024;

// Opens the table of mounted file systems for reading; null with errno set.
FILE *sol_open_mnttab();
// The next entry of the table. The texts live until the next call.
int sol_getmntent(FILE *table, struct mnttab *entry);
// File system sizes of a mount point: 0, or -1 with errno set.
int sol_statvfs(const char *path, struct statvfs *sizes);

// ---- Disk names ----------------------------------------------------------

// One disk of the "disk" entries: its statistics name (driver and
// instance) and the path of its device node ("" when the node is missing).
struct SolDiskName {
    std::string instance;
    std::string device;   // the kernel's name of the block device
    std::string path;
};
// Every disk the chain reports, in chain order.
int sol_disk_names(std::vector<SolDiskName> &disks);
// The device path of the disk whose statistics name is `instance`, into a
// room of `room` bytes: 0 (the path, "" when the node is missing), -1 with
// errno ENOENT for an unknown name, ENAMETOOLONG when it does not fit.
int sol_disk_path(const char *instance, char *path, std::size_t room);

// readlink into a room of `room` bytes, always ended; a target that does
// not fit fails with ENAMETOOLONG instead of being cut. The length, or -1.
long sol_readlink(const char *path, char *target, std::size_t room);
