// The Solaris calls the daemons make, answered on this machine from Linux
// /proc and /sys. Everything below reads below a root directory, "" for the
// running system; tests point it at a fixture tree laid out like / (with
// proc/<pid>/stat, status, cmdline, proc/meminfo, sys/devices/system/cpu,
// dev/kmem; a fixture process may name its zone in proc/<pid>/zone).
// The kernel statistics, processor facts, mount table and disk names are
// declared in sol_kstat.h (included below); README.md tells how each
// figure is derived from Linux.
//
// What the layer cannot give it answers as an unprivileged process of the
// global zone would: zone 0, privilege sets kept as bookkeeping only (they
// grant nothing), no kernel memory on the running system.
#pragma once

#include <sys/types.h>
#include <unistd.h>   // the sysconf names of sol_sysconf

#include <ctime>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Root directory and the release the layer reports --------------------

// Root of every file the layer reads; "" is the running system. It starts
// from the environment variable VANTREL_SOLARIS_ROOT (unset: ""), so whole
// programs can be run against a fixture tree. The text is copied.
void SolSetRoot(const char *root);
const char *SolGetRoot();
// The path of an absolute system path below the root.
std::string SolPath(const char *absolute);

// The Solaris release the layer reports ("5.10" unless set). Release tests
// ("5.6" to "5.9") read this, never the Linux kernel's release.
void SolSetRelease(const char *release);
const char *SolGetRelease();

// uname(2) as a Solaris system answers it: "SunOS", the host name, the
// layer's release, "Generic", the machine ("i86pc" on x86).
struct SolUtsname {
    char sysname[257];
    char nodename[257];
    char release[257];
    char version[257];
    char machine[257];
};
int sol_uname(SolUtsname *names);

// ---- Zones ---------------------------------------------------------------

using zoneid_t = int;
inline constexpr zoneid_t GLOBAL_ZONEID = 0;
zoneid_t getzoneid();

// ---- Process files -------------------------------------------------------

inline constexpr int PRFNSZ = 16;    // program name: 15 characters and the NUL
inline constexpr int PRARGSZ = 80;   // start of the argument list
inline constexpr dev_t PRNODEV = static_cast<dev_t>(-1);   // no controlling terminal

using timestruc_t = timespec;

// States of a light-weight process (pr_state) and their letters (pr_sname).
inline constexpr char SSLEEP = 1;    // 'S'
inline constexpr char SRUN = 2;      // 'R'
inline constexpr char SZOMB = 3;     // 'Z'
inline constexpr char SSTOP = 4;     // 'T'
inline constexpr char SIDL = 5;      // 'I'
inline constexpr char SONPROC = 6;   // 'O'

// A light-weight process's information record (/proc/<pid>/lwp/<n>/lwpsinfo).
struct lwpsinfo_t {
    int pr_lwpid;             // 1 for the process's first thread
    char pr_state;            // SSLEEP ... SONPROC, 0 when unknown
    char pr_sname;            // its letter, '?' when unknown
    int pr_nice;              // nice value + 20
    int pr_pri;               // priority, higher runs first
    timestruc_t pr_start;     // start time (since the epoch)
    timestruc_t pr_time;      // user + system CPU time
    int pr_onpro;             // processor it last ran on
    char pr_name[PRFNSZ];
};

// The part of a process's information record the daemons read.
struct psinfo_t {
    pid_t pr_pid;
    pid_t pr_ppid;
    uid_t pr_uid;
    zoneid_t pr_zoneid;
    char pr_fname[PRFNSZ];
    char pr_psargs[PRARGSZ];
    int pr_nlwp;              // threads
    uid_t pr_euid;
    gid_t pr_gid;
    gid_t pr_egid;
    uint64_t pr_size;         // image size, KB
    uint64_t pr_rssize;       // resident set size, KB
    dev_t pr_ttydev;          // PRNODEV when none
    timestruc_t pr_start;     // start time (since the epoch)
    timestruc_t pr_time;      // user + system CPU time
    lwpsinfo_t pr_lwp;        // the first thread
};

// A process's resource usage (/proc/<pid>/usage). Times are timestructs;
// pr_tstamp, pr_create and pr_rtime count from boot.
struct prusage_t {
    int pr_lwpid;
    int pr_count;             // threads
    timestruc_t pr_tstamp;    // when the record was taken
    timestruc_t pr_create;    // when the process started
    timestruc_t pr_term;
    timestruc_t pr_rtime;     // elapsed since it started
    timestruc_t pr_utime;     // user CPU time
    timestruc_t pr_stime;     // system CPU time
    timestruc_t pr_ttime;     // other system trap time
    timestruc_t pr_tftime, pr_dftime, pr_kftime, pr_ltime, pr_slptime, pr_wtime, pr_stoptime;
    uint64_t pr_minf;         // minor faults
    uint64_t pr_majf;         // major faults
    uint64_t pr_nswap;        // swaps
    uint64_t pr_inblk;        // input blocks
    uint64_t pr_oublk;        // output blocks
    uint64_t pr_msnd, pr_mrcv, pr_sigs;
    uint64_t pr_vctx;         // voluntary context switches
    uint64_t pr_ictx;         // involuntary context switches
    uint64_t pr_sysc;         // system calls
    uint64_t pr_ioch;         // characters read and written
    // Beyond the Solaris record: the read and write parts of pr_ioch and
    // pr_sysc, and the bytes read from and written to storage.
    uint64_t pr_rchar, pr_wchar;
    uint64_t pr_syscr, pr_syscw;
    uint64_t pr_rbytes, pr_wbytes;
};

// Reads the record of one process (the equivalent of reading
// /proc/<pid>/psinfo whole). 0 done; -1 with errno set: ENOENT no such
// process, EACCES not readable, EIO a record that cannot be understood.
int sol_read_psinfo(pid_t pid, psinfo_t *info);
// The same record without its argument list (pr_psargs empty), one file
// fewer to read: for a scan that needs the arguments of new processes only.
int sol_read_psinfo_noargs(pid_t pid, psinfo_t *info);
// Fills pr_psargs of a record read by sol_read_psinfo_noargs as
// sol_read_psinfo would have (its pr_fname when the process has no
// argument list). 0 done; -1 with errno set.
int sol_read_psargs(pid_t pid, psinfo_t *info);
// The record of one of its threads, lwpid from 1 (the first thread); the
// same answers, ENOENT also for a thread it does not have.
int sol_read_lwpsinfo(pid_t pid, int lwpid, lwpsinfo_t *info);
// Its resource usage; the same answers.
int sol_read_usage(pid_t pid, prusage_t *usage);
// What changes of a process from one scan to the next, from its stat, statm
// and its threads' io alone: the information record without the ids
// (pr_uid, pr_euid, pr_gid, pr_egid 0) and argument list, the sizes as
// sol_read_psinfo gives them; the usage record without the time stamps
// (pr_tstamp, pr_rtime) and context switches (pr_vctx, pr_ictx 0). The same
// answers as the record readers.
int sol_read_figures(pid_t pid, psinfo_t *info, prusage_t *usage);

// The time now on the clock the process records' start times (pr_start)
// are read on: since the epoch, as precise as the machine's clock. 0, or -1
// with errno set.
int sol_process_clock(timestruc_t *now);

// The nice value of a process (-20 to 19) into *nice, as getpriority(2)
// answers it for PRIO_PROCESS: 0, or -1 with errno as the record readers.
int sol_getpriority(pid_t pid, int *nice);

// The process ids of /proc, in directory order. 0 done; -1 with errno set
// when /proc cannot be opened.
int sol_list_pids(std::vector<pid_t> &pids);
// The bounds of a scan of every process: in between, each process's stat and
// status files and the uptime are read once, however many of its records
// are asked for. On the running system a scan keeps the stat file of each
// process it reads (and the io file of one of a single thread) open for the
// next scans, up to a cap well below the limit on open files (raised
// towards its hard limit by the first scan); a scan's end closes those of
// the processes it did not meet.
// With `reuse_idle`, sol_read_figures may answer for a process of one thread
// that has not been on a processor since the last scan read it whole (its
// schedstat, read first through a descriptor kept beside its stat, is as it
// was then) with that reading: such a process's counters, sizes and state
// are as they were, but for pages the system took from it meanwhile, so a
// scan whose figures are written (the last before a dump) reads whole.
void SolProcScanBegin(bool reuse_idle = false);
void SolProcScanEnd();

// ---- Exit accounting -----------------------------------------------------

// The last account of a process that ended: its information record as far
// as the account tells it (pr_pid, pr_ppid, the real user and group as the
// effective ones too, pr_fname and pr_psargs its program name, pr_start to
// the second, pr_nlwp 0) and its usage over its whole life (times, faults,
// characters, calls, bytes and blocks; pr_rtime its lifetime).
struct prexit_t {
    psinfo_t info;
    prusage_t usage;
    // 0 where the system gives the read and write call counts only in whole
    // thousands (1024s, Linux): they then bound the true counts from below.
    int pr_calls_exact;
    // Times the process waited for a transfer of a disk to end (synchronous
    // block I/O), where the system counts them (Linux delay accounting); 0
    // where it gives no count.
    uint64_t pr_blkio;
    // When the account was taken from the system, on the clock of the start
    // times (sol_process_clock): the process ended at or a little before it
    // ({0, 0} where not known).
    timestruc_t pr_ended;
};

// Opens the accounting of the processes that end: from then on the last
// account of each is kept until read. 0 done (or open already); -1 with
// errno: EPERM without the privilege, ENOSYS without the system's support.
// On a fixture tree the accounts come from proc/exitacct (README.md).
int sol_exitacct_open();
// Whether it is open.
bool sol_exitacct_is_open();
// A descriptor that is readable while accounts wait to be taken (-1 where
// there is none to watch: not open, or a fixture tree), and the taking of
// them: a caller that watches it and takes them as they come keeps the
// system's buffer from overflowing between reads, and each account's
// pr_ended close to the process's end. 0, or -1 with errno (EBADF: not
// open).
int sol_exitacct_fd();
int sol_exitacct_take();
// Appends the accounts of the processes that ended since the last read, in
// the order they ended, and forgets them. *lost (may be null) is set to the
// number of accounts (one a thread that ended) lost since the last read
// because they came faster than they were read: at least 1 where the system
// said that some were lost but not how many. 0 done; -1 with errno (EBADF:
// not open).
int sol_exitacct_read(std::vector<prexit_t> &ended, int *lost = nullptr);
// Closes it (the accounts not read are dropped).
void sol_exitacct_close();

// ---- Privileges ----------------------------------------------------------

#define PRIV_FILE_DAC_READ "file_dac_read"
#define PRIV_FILE_DAC_SEARCH "file_dac_search"
#define PRIV_FILE_DAC_WRITE "file_dac_write"
#define PRIV_PROC_OWNER "proc_owner"
#define PRIV_PROC_SETID "proc_setid"
#define PRIV_PROC_ZONE "proc_zone"
#define PRIV_SYS_DEVICES "sys_devices"

#define PRIV_PERMITTED "Permitted"
#define PRIV_EFFECTIVE "Effective"
#define PRIV_INHERITABLE "Inheritable"
#define PRIV_LIMIT "Limit"

enum priv_op_t { PRIV_ON, PRIV_OFF, PRIV_SET };

struct priv_set_t;   // opaque

// The privilege set of a text of names separated by any of `separators`;
// "basic", "all" and "none" name the usual sets. Null with errno EINVAL for
// an unknown name.
priv_set_t *priv_str_to_set(const char *text, const char *separators, const char **endptr);
priv_set_t *priv_allocset();
void priv_freeset(priv_set_t *set);
void priv_emptyset(priv_set_t *set);
void priv_fillset(priv_set_t *set);
int priv_addset(priv_set_t *set, const char *name);   // 0, or -1 (EINVAL)
int priv_delset(priv_set_t *set, const char *name);
int priv_ismember(const priv_set_t *set, const char *name);
void priv_inverse(priv_set_t *set);

// The process's sets. A process starts with every privilege permitted and
// effective, as a daemon started by root does. Raising a privilege that is
// not permitted fails with EPERM; switching privileges off in the permitted
// set also takes them out of the effective set.
int setppriv(priv_op_t op, const char *which, const priv_set_t *set);
int getppriv(const char *which, priv_set_t *set);
// Switches the named privileges (a null-ended list) on or off in one set.
int priv_set(priv_op_t op, const char *which, ...);

// Back to the starting sets (tests).
void SolResetPrivileges();

// ---- System facts --------------------------------------------------------

// sysconf for the names the collector asks: _SC_NPROCESSORS_CONF (the
// cpu<N> folders of sys/devices/system/cpu), _SC_PHYS_PAGES (MemTotal of
// proc/meminfo in pages), _SC_PAGESIZE, _SC_NPROCESSORS_ONLN (the cpuN
// lines of proc/stat). -1 with errno EINVAL otherwise or
// when the files cannot be read.
long sol_sysconf(int name);

inline constexpr int SI_PLATFORM = 513;
// sysinfo(2) for SI_PLATFORM: "i86pc" on x86 machines, else the machine
// name. Answers the length the full text needs (with its NUL), -1 for other
// commands.
long sol_sysinfo(int command, char *buffer, long size);

// ---- Kernel memory -------------------------------------------------------

// A symbol-table entry of nlist(3): the name to look up, its address.
struct nlist {
    const char *n_name;
    unsigned long n_value;
    int n_type;
};

// Resolves the names of a table ended by an entry with a null name; there is
// no kernel symbol table here, so the answer is -1 with errno ENOENT.
int sol_nlist(const char *path, struct nlist *table);

// Opens the kernel memory device read-only: only a fixture file
// <root>/dev/kmem can be opened; the running system has none (-1, ENODEV).
int sol_open_kmem();

#include "sol_kstat.h"
