// The collector file dump of -dump: per interval one CSV line per selected
// record kind, with the values as the collector-file reader delivers them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "di_driver.h"
#include "di_readers.h"
#include "di_reduce.h"
#include "di_reports.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "zkd_context.h"
#include "zkd_format.h"

namespace {

// Turns one collector file into CSV text: a header per selected kind, then the lines of each
// interval. diDump picks the Windows NT or Solaris path and opens the output. That path turns the
// class text into a bit mask, writes the headers and loops over the reader, which refills one data
// context that the interval function prints from. The same mask drives headers and lines, and
// header columns must keep the order of the arguments in the matching print call. Either path
// returns 1 only after at least one interval and no damage, and only then is the output committed.
enum DumpKind : unsigned {
    DUMP_SYS = 1u << 0,
    DUMP_MMG = 1u << 1,
    DUMP_CPU = 1u << 2,
    DUMP_DSK = 1u << 3,
    DUMP_PRC = 1u << 4,
    DUMP_NIC = 1u << 5,
    DUMP_TCP = 1u << 6,
    DUMP_IP = 1u << 7,
    DUMP_UDP = 1u << 8,
    DUMP_ICMP = 1u << 9,
    DUMP_FS = 1u << 10,
};

// The kinds a -class text selects; without a text every kind.
unsigned dump_selection(const char *text) {
    // A null or empty text sets all bits, also those without a kind; the later tests on single
    // flags do not look at them.
    if (!text || !text[0]) return ~0u;
    // The word may stand anywhere in the text and overrides other words beside it. Mixed case such
    // as "All" does not match.
    if (std::strstr(text, "ALL") || std::strstr(text, "all")) return ~0u;
    // The order is tied to DumpKind: the word at index i sets bit i, so "DSK" at index 3 gives 8,
    // which is DUMP_DSK. A new kind needs its word at the index of its bit.
    const char *const words[] = {"SYS", "MMG", "CPU", "DSK", "PRC", "NIC", "TCP", "IP", "UDP", "ICMP", "FS"};
    unsigned mask = 0;
    for (unsigned i = 0; i < std::size(words); ++i) {
        std::string lower = words[i];
        // The shift works because the words hold capital letters only; a digit in a word would
        // become some other character.
        for (char &c : lower) c = static_cast<char>(c - 'A' + 'a');
        // A substring search, so the separator between words does not matter: "CPU,dsk" gives 4 +
        // 8 = 12. "Cpu" matches neither form. A text without a known word gives 0, and then
        // neither headers nor lines are written.
        if (std::strstr(text, words[i]) || std::strstr(text, lower.c_str())) mask |= 1u << i;
    }
    return mask;
}

std::string dump_stamp(std::time_t t) {
    char buffer[50] = "";
    // The month name and the %X time part follow the C locale in force, and localtime applies the
    // time zone of the process, so the same file can be stamped differently on another machine.
    std::strftime(buffer, sizeof buffer, "%d-%b-%Y %X", std::localtime(&t));
    return buffer;
}

// A null pointer for "%s" is undefined behaviour in printf, so texts that may be missing pass
// through here and print as empty.
const char *dump_text(const char *t) { return t ? t : ""; }

// Solaris network counters by protocol, each taken from its slot of the
// network record. The record holds field 801 + k in slot k: TCP 0 to 50, the
// kernel's IP structure 51 to 82 (which also carries TCP "inErrs" in 74 and
// the UDP checksum errors and overflows in 80 and 81), the rest of UDP 83
// to 86 and ICMP 87 to 119. The lines group the counters by protocol: 52 TCP,
// 29 IP, 6 UDP and 33 ICMP.
std::vector<int> dump_sol_slots(std::initializer_list<std::pair<int, int>> ranges) {
    // Both ends of a range count, and the ranges keep the order given: {{0, 50}, {74, 74}} yields
    // 51 + 1 slots with 74 last. That order becomes the column order of the lines.
    std::vector<int> slots;
    for (const auto &[first, last] : ranges)
        for (int k = first; k <= last; ++k) slots.push_back(k);
    return slots;
}
// Slot 74 comes last so that its value falls under "inerrs", the last name of dump_sol_tcp_names.
// Names and slots are tied by position alone, so a change to one list needs the same change in the
// other.
const std::vector<int> dump_sol_tcp_slots = dump_sol_slots({{0, 50}, {74, 74}});
// The gaps are the slots printed under TCP and UDP. Across them the names run on:
// "routingdiscards" is slot 73, "noports" slot 75 and "rawipinoverflows" slot 82.
const std::vector<int> dump_sol_ip_slots = dump_sol_slots({{51, 73}, {75, 79}, {82, 82}});
// Slots 80 and 81 lead, which is why the UDP header starts with "incksumerrs" and "inoverflows"
// before the four counters from 83 on.
const std::vector<int> dump_sol_udp_slots = dump_sol_slots({{80, 81}, {83, 86}});
const std::vector<int> dump_sol_icmp_slots = dump_sol_slots({{87, 119}});
// Adjacent literals are joined into one text, so each piece but the last must end with a comma, or
// two names would fuse into one column. The header's format string adds the line end.
const char *const dump_sol_tcp_names =
    "rtoalgorithm,rtomin,rtomax,maxconn,activeopens,passiveopens,attemptfails,estabresets,"
    "currestab,insegs,outsegs,retranssegs,conntablesize,outrsts,outdatasegs,outdatabytes,retransbytes,outack,"
    "outackdelayed,outurg,outwinupdate,outwinprobe,outcontrol,outfastretrans,inacksegs,inackbytes,indupack,"
    "inackunsent,indatainordersegs,indatainorderbytes,indataunordersegs,indataunorderbytes,indatadupsegs,indatadupbytes,"
    "indatapartdupsegs,indatapartdupbytes,indatapastwinsegs,indatapastwinbytes,inwinprobe,inwinupdate,inclosed,rttnoupdate,"
    "rttupdate,timretrans,timretransdrop,timkeepalive,timkeepaliveprobe,timkeepalivedrop,listendrop,listendropq0,halfopendrop,inerrs";
const char *const dump_sol_ip_names =
    "forwarding,defaultttl,inreceives,inhdrerrors,inaddrerrors,forwdatagrams,inunknownprotos,indiscards,"
    "indelivers,outrequests,outdiscards,outnoroutes,reasmtimeout,reasmreqds,reasmoks,reasmfails,fragoks,fragfails,"
    "fragcreates,addrentrysize,routeentrysize,nettomediaentrysize,routingdiscards,noports,incksumerrs,reasmduplicates,"
    "reasmpartdups,forwprohibits,rawipinoverflows";
// The name at index i labels slot 87 + i: "outmsgs" at index 13 is slot 100. A name inserted in
// the middle would shift the titles of the columns after it.
const char *const dump_sol_icmp_names =
    "inmsgs,inerrors,indestunreachs,intimeexcds,inparmprobs,insrcquenchs,inredirects,inechos,"
    "inechoreps,intimestamps,intimestampreps,inaddrmasks,inaddrmaskreps,outmsgs,outerrors,outdestunreachs,outtimeexcds,"
    "outparmprobs,outsrcquenchs,outredirects,outechos,outechoreps,outtimestamps,outtimestampreps,outaddrmasks,"
    "outaddrmaskreps,incksumerrs,inunknowns,infragneeded,outfragneeded,outdrops,inoverflows,inbadredirects";

// Must run once, before the first dump_sol_interval, with the same mask; otherwise lines appear
// without a header or a header without lines.
void dump_sol_headers(std::FILE *f, unsigned sel) {
    if (sel & DUMP_SYS)
        std::fputs("ZKDSOLSYS,Time stamp,Overall CPU util,Overall SYSTEM time,Overall USER time,Overall NICE time,"
                   "Overall IDLE time,Overall WAIT time,Process count,"
                   "Total proc CPU,Total proc user CPU,Total proc sys CPU,Total proc trap CPU,Physical read rate,"
                   "Physcial write rate,Logical read rate,"
                   "Logical write rate,RAW read rate,RAW write rate,Total system calls,Total read sys calls,"
                   "Total write sys calls,Total exec sys calls,"
                   "Total fork sys calls,1 min load average,5 min load average,15 min load average,"
                   "Total disk I/O rate,Total disk data rate\n",
                   f);
    if (sel & DUMP_MMG)
        std::fputs("ZKDSOLCPU,time stamp,Used swap space,Free swap space,Page size,Pages paged in,Pages paged out,"
                   "COW fault rate,"
                   "ZFOD rate,Major fault rate,Protection fault rate,Soft lock rate,Kernel as_fault rate,"
                   "hat_fault rate,as_fault rate,"
                   "Page-out rate,Page-in rate,Swap-in rate,Swap-out rate,Free memory (MB),Physical memory\n",
                   f);
    if (sel & DUMP_CPU)
        std::fputs("ZKDSOLCPU,time stamp,CPU ID,User time,Nice time,System time,Idle time,Wait time,"
                   "System call rate,Read system call rate,"
                   "Write system call rate,Exec system call rate,Fork system call rate\n",
                   f);
    // The titles contain percent signs, which would start a conversion in a format string, so they
    // are passed in as "%s" arguments.
    if (sel & DUMP_DSK)
        std::fprintf(f,
                     "ZKDSOLDSK,time stamp,Disk name,I/O rate,Read rate,Write rate,KB data rate,KB read rate,"
                     "KB write rate,utilization (%s),Average queue length,"
                     "Service time (ms),Response time (ms),Space utilization (%s)\n",
                     "%", "%");
    if (sel & DUMP_PRC)
        std::fputs("ZKDSOLPRC,time stamp,PID,Command,Username,TTY name,Parent PID,UID,GID,Priority,CPU utilization,"
                   "System time util,"
                   "User time util,System trap time,IO character rate,System call rate,Swap rate,Block read rate,"
                   "Block write rate,"
                   "Soft fault rate,Hard fault rate,RSS (KB),VSS (KB),Interval uptime (ms)\n",
                   f);
    if (sel & DUMP_NIC)
        std::fputs("ZKDSOLNIC,time stamp,NIC name,Inbound packet rate,Inbound data rate,Inbound error rate,"
                   "Outbound packet rate,"
                   "Outbound data rate,Outbound error rate,Collision rate\n",
                   f);
    if (sel & DUMP_TCP) std::fprintf(f, "ZKDSOLTCP,time stamp,%s\n", dump_sol_tcp_names);
    if (sel & DUMP_IP) std::fprintf(f, "ZKDSOLIP,time stamp,%s\n", dump_sol_ip_names);
    if (sel & DUMP_UDP) std::fputs("ZKDSOLUDP,time stamp,incksumerrs,inoverflows,indatagrams,inerrors,outdatagrams,entrysize\n", f);
    if (sel & DUMP_ICMP) std::fprintf(f, "ZKDSOLICMP,time stamp,%s\n", dump_sol_icmp_names);
    if (sel & DUMP_FS)
        std::fputs("ZKDSOLFS,time stamp,Mount file system name,Mount directory name,Block size,Total blocks,Free blocks,"
                   "Available blocks,Total files,Free files,File size\n",
                   f);
}

// The network record's counters of the given slots.
void dump_net_slots(std::FILE *f, const ZkdCtxNet *net, const std::vector<int> &slots) {
    bool first = true;
    for (const int k : slots) {
        // A missing record or a slot outside the record prints 0 instead of being left out, so the
        // following values stay under their titles.
        const double v = net && k >= 0 && k < ZKD_NET_SLOTS ? net->slots[k] : 0.0;
        // The comma goes before each value except the first, because the caller has already
        // written the tag and the stamp with a comma behind them. The newline after the loop ends
        // that line, so a caller must add nothing more to it.
        std::fprintf(f, first ? "%f" : ",%f", v);
        first = false;
    }
    std::fputc('\n', f);
}

// The network record's counters from slot `first`, `count` of them.
void dump_net_values(std::FILE *f, const ZkdCtxNet *net, int first, int count) {
    // Spells the run out as a slot list: first 17 and count 9 give slots 17 to 25. A count of 0
    // gives an empty list and so a bare line end.
    std::vector<int> slots;
    for (int i = 0; i < count; ++i) slots.push_back(first + i);
    dump_net_slots(f, net, slots);
}

// A whole count or millisecond figure, cut toward zero as an int cast would,
// but printed with "%.0f" so a figure beyond an int's range comes out whole
// instead of wrapped.
double dump_whole(double value) {
    // "%.0f" alone would round 12.9 to 13; the cut made first gives 12.
    const double whole = std::trunc(value);
    // Cutting -0.4 leaves a negative zero, which would print as "-0". The comparison holds for
    // both zeros and returns the positive one. A NaN fails it and passes through unchanged.
    return whole == 0.0 ? 0.0 : whole;
}

// One disk's figures as the DSK line shows them.
struct DumpDisk {
    // util and space are percentages, and the kb fields are data rates in KB. service and response
    // are milliseconds, which holds when io is a rate per second.
    double io, reads, writes, kb, kb_read, kb_write, util, queue, service, response, space;
};

// kb_divisor is the number of bytes taken as one KB and must not be zero. It applies to the read
// and write parts only; a delivered total is divided by 1024 whatever is passed, so dump_nt_disk
// sets kb again afterwards.
DumpDisk dump_disk(const ZkdCtxDsk &d, double kb_divisor) {
    DumpDisk r{};
    // A total of zero or less counts as not delivered and is replaced by reads plus writes. The
    // sum is formed in double.
    r.io = d.ioRate > 0 ? d.ioRate : static_cast<double>(d.readRate) + d.writeRate;
    r.kb_read = d.readBytesRate / kb_divisor;
    r.kb_write = d.writeBytesRate / kb_divisor;
    r.kb = d.bytesRate > 0 ? d.bytesRate / 1024.0 : r.kb_read + r.kb_write;
    // With either rate present the reader's split is used as it is; only when both are zero is it
    // estimated below.
    if (static_cast<double>(d.readRate) + d.writeRate > 0) {
        r.reads = d.readRate;
        r.writes = d.writeRate;
    } else {
        // Average KB per operation, used to split the I/O rate by data volume. With io 100, kb
        // 800, kb_read 600 and kb_write 200, b is 8, which gives 75 reads and 25 writes. Without
        // I/O or data b is 0, and the split stays 0 instead of dividing by zero.
        const double b = r.io > 0 ? r.kb / r.io : 0;
        r.reads = b > 0 ? r.kb_read / b : 0;
        r.writes = b > 0 ? r.kb_write / b : 0;
    }
    r.util = d.busyFraction * 100.0;
    r.queue = d.queueLength;
    // Busy milliseconds per second spread over the operations of that second: busy for 0.5 at 50
    // I/Os gives 500 / 50 = 10 ms. A disk without I/O gives 0.
    r.service = r.io > 0 ? d.busyFraction * 1000.0 / r.io : 0;
    // Little's law: the time in the system is the queue length over the rate. A queue of 2 at 50
    // I/Os gives 40 ms.
    r.response = r.io > 0 ? d.queueLength * 1000.0 / r.io : 0;
    // A response contains its service, so it is raised to at least that. A queue of 0.2 at 50 I/Os
    // gives 4 ms, which becomes 10 ms when the service time is 10.
    if (r.response < r.service) r.response = r.service;
    // An unknown or empty size gives 0 percent instead of a division by zero.
    r.space = d.spaceTotal != 0 ? d.spaceUsed * 100 / d.spaceTotal : 0;
    return r;
}

std::string dump_disk_name(const char *name) {
    std::string s = dump_text(name);
    // rfind with position 0 tests the start of the name only. The 9 is the length of the prefix,
    // so "/dev/dsk/c0t0d0s0" becomes "c0t0d0s0", while "/dev/rdsk/c0t0d0s0" stays whole.
    if (s.rfind("/dev/dsk/", 0) == 0) s.erase(0, 9);
    return s;
}

// Prints from the context as the last successful read left it and changes nothing in it. The sums
// are formed before any line is written, because the SYS line needs them and the PRC lines use the
// processor count n.
void dump_sol_interval(std::FILE *f, unsigned sel, ZkdDataContext *ctx) {
    const std::string ts = dump_stamp(ctx->intervalEnd);
    const double length = static_cast<double>(static_cast<float>(ctx->intervalEnd - ctx->intervalStart));
    // An interval without positive length uses 1 as the divisor, so counts come out undivided
    // instead of infinite.
    const double per = length > 0 ? length : 1;

    // Processor aggregates.
    int n = 0;
    double busy = 0, sys = 0, usr = 0, nice = 0, idle = 0, wait = 0, idle_wait = 0;
    double calls = 0, reads = 0, writes = 0, execs = 0, forks = 0, la1 = 0, la5 = 0, la15 = 0;
    for (ZkdCtxMac *m = ctx->machineList; m; m = m->next) {
        ++n;
        // The five parts together form the whole of a processor's time. Dividing by it makes the
        // shares independent of the unit the reader delivers and lets them add up to 100.
        const double t = m->userTime + m->niceTime + m->systemTime + m->waitTime + m->idleTime;
        // A processor without any time would give 0 / 0, and that NaN would spread into the
        // averages. It adds nothing to the sums but is still counted in n.
        if (t > 0) {
            sys += 100 * m->systemTime / t;
            usr += 100 * m->userTime / t;
            nice += 100 * m->niceTime / t;
            wait += 100 * m->waitTime / t;
            idle += 100 * m->idleTime / t;
            busy += 100 * (m->systemTime + m->userTime + m->niceTime) / t;
            idle_wait += 100 * (m->idleTime + m->waitTime) / t;
            calls += m->systemCallRate;
            reads += m->readCallRate;
            writes += m->writeCallRate;
            execs += m->execCallRate;
            forks += m->forkCallRate;
            la1 += m->loadAverage1;
            la5 += m->loadAverage5;
            la15 += m->loadAverage15;
        }
    }
    if (n > 0) {
        // Shares and load averages become means over the processors, while the call rates stay
        // sums: two processors at 80 and 40 percent show 60, but their 500 and 300 calls show 800.
        for (double *v : {&busy, &sys, &usr, &nice, &idle, &wait, &idle_wait, &la1, &la5, &la15}) *v /= n;
    }
    double disk_io = 0, disk_kb = 0;
    for (ZkdCtxDsk *d = ctx->diskList; d; d = d->next) {
        // The DSK lines below skip the same nameless disks, so the SYS totals agree with the sum
        // of those lines.
        if (!d->diskName || !d->diskName[0]) continue;
        const DumpDisk r = dump_disk(*d, 1024.0);
        disk_io += r.io;
        disk_kb += r.kb;
    }
    int procs = 0;
    double p_sys = 0, p_usr = 0, p_trap = 0;
    for (ZkdCtxProc *p = ctx->processList; p; p = p->next) {
        ++procs;
        // These are plain sums of CPU seconds and go into the SYS line as such, whereas the PRC
        // lines turn the same fields into percentages.
        p_sys += p->systemCpuSeconds;
        p_usr += p->userCpuSeconds;
        p_trap += p->trapCpuSeconds;
    }
    // Stands in when the interval has no metric record, so its columns print as zeros. It must
    // live as long as met, which may refer to it.
    const ZkdCtxMet zero_met{};
    const ZkdCtxMet &met = ctx->metric ? *ctx->metric : zero_met;
    const double page_size = ctx->config ? ctx->config->pageSize : 0;

    // The block, logical and raw figures are counts over the interval and become rates here: 600
    // reads in 60 seconds print as 10. The call rates and load averages are not divided by the
    // length.
    if (sel & DUMP_SYS)
        std::fprintf(f,
                     "ZKDSOLSYS,%s,%f,%f,%f,%f,%f,%f,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f\n",
                     ts.c_str(), busy, sys, usr, nice, idle, wait, procs, p_sys + p_usr + p_trap, p_usr, p_sys, p_trap,
                     met.blockReads / per, met.blockWrites / per, met.logicalReads / per, met.logicalWrites / per,
                     met.rawReads / per, met.rawWrites / per, calls, reads, writes, execs, forks, la1, la5, la15,
                     disk_io, disk_kb);
    // Free memory is held in pages and shown in millions of bytes: 100000 pages of 8192 bytes give
    // 819.2. Without a configuration the page size is 0, and so is this column.
    if (sel & DUMP_MMG)
        std::fprintf(f, "ZKDSOLCPU,%s,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f\n", ts.c_str(),
                     met.swapUsed, met.swapFree, page_size, static_cast<double>(met.pagesInRate),
                     static_cast<double>(met.pagesOutRate), static_cast<double>(met.cowFaultRate),
                     static_cast<double>(met.zfodRate), static_cast<double>(met.majorFaultRate),
                     static_cast<double>(met.protFaultRate), static_cast<double>(met.softLockRate),
                     static_cast<double>(met.kernelAsFaultRate), static_cast<double>(met.hatFaultRate),
                     static_cast<double>(met.asFaultRate), static_cast<double>(met.pageOutRate),
                     static_cast<double>(met.pageInRate), static_cast<double>(met.swapInRate),
                     static_cast<double>(met.swapOutRate), met.freeMemory * page_size / 1000000.0,
                     ctx->config ? static_cast<double>(ctx->config->memorySize) : 0.0);
    if (sel & DUMP_CPU) {
        for (ZkdCtxMac *m = ctx->machineList; m; m = m->next) {
            const double t = m->userTime + m->niceTime + m->systemTime + m->waitTime + m->idleTime;
            // Guards the divisions below. Written as a negation, it also skips a NaN total, for
            // which a plain "t <= 0" would be false.
            if (!(t > 0)) continue;
            std::fprintf(f, "ZKDSOLCPU,%s,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f\n", ts.c_str(), m->cpuId,
                         100 * m->userTime / t, 100 * m->niceTime / t, 100 * m->systemTime / t, 100 * m->idleTime / t,
                         100 * m->waitTime / t, static_cast<double>(m->systemCallRate),
                         static_cast<double>(m->readCallRate), static_cast<double>(m->writeCallRate),
                         static_cast<double>(m->execCallRate), static_cast<double>(m->forkCallRate));
        }
    }
    if (sel & DUMP_DSK) {
        for (ZkdCtxDsk *d = ctx->diskList; d; d = d->next) {
            if (!d->diskName || !d->diskName[0]) continue;
            const DumpDisk r = dump_disk(*d, 1024.0);
            std::fprintf(f, "ZKDSOLDSK,%s,\"%s\",%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f\n", ts.c_str(),
                         dump_disk_name(d->diskName).c_str(), r.io, r.reads, r.writes, r.kb, r.kb_read, r.kb_write,
                         r.util, r.queue, r.service, r.response, r.space);
        }
    }
    if (sel & DUMP_PRC) {
        // Shares of the interval per processor; no processors give 0.
        const double scale = n > 0 ? 100.0 / per / n : 0.0;
        for (ZkdCtxProc *p = ctx->processList; p; p = p->next) {
            // With scale, 30 CPU seconds in a 60 second interval on 4 processors become 30 * 100 /
            // 60 / 4 = 12.5 percent, so a process that keeps one of the four busy throughout shows
            // 25.
            std::fprintf(f,
                         "ZKDSOLPRC,%s,%d,\"%s\",\"%s\",\"%s\",%d,%d,%d,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%.0f\n",
                         ts.c_str(), p->pid, dump_text(p->command), dump_text(p->userName), dump_text(p->ttyName),
                         p->parentPid, p->uid, p->gid, p->priority,
                         (static_cast<double>(p->systemCpuSeconds) + p->userCpuSeconds + p->trapCpuSeconds) * scale,
                         p->systemCpuSeconds * scale, p->userCpuSeconds * scale, p->trapCpuSeconds * scale,
                         static_cast<double>(p->ioCharRate), static_cast<double>(p->systemCallRate),
                         static_cast<double>(p->swapRate), static_cast<double>(p->blockReadRate),
                         static_cast<double>(p->blockWriteRate), static_cast<double>(p->minorFaultRate),
                         static_cast<double>(p->majorFaultRate), static_cast<double>(p->residentSizeKB),
                         static_cast<double>(p->virtualSizeKB), dump_whole(p->intervalSeconds * 1000));
        }
    }
    if (sel & DUMP_NIC) {
        for (ZkdCtxNIC *c = ctx->nicList; c; c = c->next) {
            const std::size_t len = c->nicName ? std::strlen(c->nicName) : 0;
            // Only names that end in a digit get a line: "hme0" does, "hme" does not. The length
            // test must come first, since with an empty name the index len - 1 would point outside
            // the text.
            if (len == 0 || c->nicName[len - 1] < '0' || c->nicName[len - 1] > '9') continue;
            std::fprintf(f, "ZKDSOLNIC,%s,\"%s\",%f,%f,%f,%f,%f,%f,%f\n", ts.c_str(), c->nicName,
                         static_cast<double>(c->inPacketRate), static_cast<double>(c->inByteRate),
                         static_cast<double>(c->inErrorRate), static_cast<double>(c->outPacketRate),
                         static_cast<double>(c->outByteRate), static_cast<double>(c->outErrorRate),
                         static_cast<double>(c->collisionRate));
        }
    }
    if (sel & DUMP_TCP) {
        // Only the start of the line; dump_net_slots appends the values and the line end, so the
        // two calls must stay together. The other three protocols work the same way.
        std::fprintf(f, "ZKDSOLTCP,%s,", ts.c_str());
        dump_net_slots(f, ctx->net, dump_sol_tcp_slots);
    }
    if (sel & DUMP_IP) {
        std::fprintf(f, "ZKDSOLIP,%s,", ts.c_str());
        dump_net_slots(f, ctx->net, dump_sol_ip_slots);
    }
    if (sel & DUMP_UDP) {
        std::fprintf(f, "ZKDSOLUDP,%s,", ts.c_str());
        dump_net_slots(f, ctx->net, dump_sol_udp_slots);
    }
    if (sel & DUMP_ICMP) {
        std::fprintf(f, "ZKDSOLICMP,%s,", ts.c_str());
        dump_net_slots(f, ctx->net, dump_sol_icmp_slots);
    }
    if (sel & DUMP_FS) {
        for (ZkdCtxFileSys *s = ctx->fileSysList; s; s = s->next)
            std::fprintf(f, "ZKDSOLFS,%s,\"%s\",\"%s\",%f,%f,%f,%f,%f,%f,%f\n", ts.c_str(),
                         dump_text(s->fileSystemName), dump_text(s->mountPoint), static_cast<double>(s->blockSize),
                         static_cast<double>(s->totalBlocks), static_cast<double>(s->freeBlocks),
                         static_cast<double>(s->availableBlocks), static_cast<double>(s->totalFiles),
                         static_cast<double>(s->freeFiles), static_cast<double>(s->fileSize));
    }
}

// --- Windows NT ------------------------------------------------------------------

void dump_nt_headers(std::FILE *f, unsigned sel) {
    // There is no branch for NIC, ICMP or FS; the caller clears those bits before it passes the
    // mask.
    if (sel & DUMP_SYS)
        std::fputs("ZKDWINSYS,Time stamp,Number of CPUs,Overall CPU util,Overall USER time,Overall SYSTEM time,"
                   "Overall DPC time,Overall interrupt time,Total proc cpu,Total proc user time,Total proc sys time,"
                   "Total number of procs,Total disk I/O rate,Total disk data rate\n",
                   f);
    if (sel & DUMP_MMG)
        std::fputs("ZKDWINMMG,time stamp,Bytes per page,Free memory (MB),Physical memory (MB),Committed memory (MB),"
                   "Committed in use (MB),Commit limit (MB),Pagefault rate,Write fault rate,Transition fault rate,"
                   "Cache fault rate,DZRO fault rate,Pages in/out rate,Pages in rate,Pages out rate,Page read rate,"
                   "Page write rate,Paged pool (MB),Non-paged pool (MB),Cache (MB),Paged resident (MB),"
                   "Sys code resident (MB),Driver resident (MB),Sys cache resident (MB)\n",
                   f);
    if (sel & DUMP_CPU)
        std::fputs("ZKDWINCPU,time stamp,CPU ID,Overall utilization,User time,System time,DPC time,Interrupt time\n", f);
    if (sel & DUMP_DSK)
        std::fprintf(f,
                     "ZKDWINDSK,time stamp,Disk name,I/O rate,Read rate,Write rate,KB data rate,KB read rate,"
                     "KB write rate,utilization (%s),Average queue length,"
                     "Service time (ms),Response time (ms),Space utilization (%s)\n",
                     "%", "%");
    if (sel & DUMP_PRC)
        std::fputs("ZKDWINPRC,time stamp,PID,Command,Priority,CPU utilization,System time util,System trap time,"
                   "User time util,Read rate,Data read rate (KB),Write rate,Data write rate,Soft fault rate,"
                   "Hard fault rate,RSS (MB),VSS (MB),Interval uptime (ms)\n",
                   f);
    // The header names the nine counters its lines carry.
    if (sel & DUMP_TCP)
        std::fputs("ZKDWINTCP,time stamp,maxconn,currestab,activeopens,passiveopens,attemptfails,estabresets,"
                   "insegs,outsegs,retranssegs\n",
                   f);
    if (sel & DUMP_IP)
        std::fputs("ZKDWINIP,time stamp,datagram,datagram_rcvd,datagram_rcvd_hdr_error,datagram_rcvd_addr_error,"
                   "datagram_frwd,datagram_rcvd_unkn_proto,datagram_rcvd_discard,datagram_rcvd_delivered,"
                   "datagram_sent,datagram_out_discard,datagram_out_noroute,fragment_rcvd,fragment_reassembled,"
                   "fragment_reassmbl_fail,fragment_datagram,fragment_failure,fragment_created\n",
                   f);
    if (sel & DUMP_UDP)
        std::fputs("ZKDWINUDP,time stamp,datagram,datagram_rcvd,datagram_noport,datagram_rcvd_error,datagram_sent\n", f);
}

DumpDisk dump_nt_disk(const ZkdCtxDsk &d) {
    // Reuses the Solaris calculation with 1000 bytes per KB and then replaces the fields that
    // Windows NT records fill differently.
    DumpDisk r = dump_disk(d, 1000.0);
    // Replaces the total that dump_disk divided by 1024, so that total, read and write all count
    // 1000 bytes per KB: 50000 bytes give 50.
    r.kb = d.bytesRate > 0 ? d.bytesRate / 1000.0 : r.kb_read + r.kb_write;
    // The record carries its own service time, which takes the place of the figure derived from
    // the busy share. The response is that time plus the wait.
    r.service = d.serviceTime;
    r.response = static_cast<double>(d.serviceTime) + d.waitTime;
    if (r.response < r.service) r.response = r.service;
    // The column stays in the layout but is fixed at 0 for these files.
    r.space = 0;
    return r;
}

// An exact, case-sensitive match. A process without a command text is not idle and stays in the
// dump.
bool dump_nt_idle(const ZkdCtxProc &p) { return p.command && std::strcmp(p.command, "Idle") == 0; }

void dump_nt_interval(std::FILE *f, unsigned sel, ZkdDataContext *ctx) {
    const std::string ts = dump_stamp(ctx->intervalEnd);
    const int cpus = ctx->config ? ctx->config->cpuCount : 0;
    // Per-processor shares; no processor count gives 0.
    const double per_cpu = cpus > 0 ? 1.0 / cpus : 0.0;
    double p_cpu = 0, p_usr = 0, p_sys = 0;
    int procs = 0;
    for (ZkdCtxProc *p = ctx->processList; p; p = p->next) {
        // The idle process stands for unused processor time and would swell the totals. The PRC
        // loop skips it too, so the process count here equals the number of PRC lines.
        if (dump_nt_idle(*p)) continue;
        ++procs;
        // A value of 100 on a machine with 4 processors counts as 25. Unlike on the Solaris path,
        // the interval length does not enter.
        p_cpu += p->cpuPercent * per_cpu;
        p_usr += p->userCpuSeconds * per_cpu;
        p_sys += p->systemCpuSeconds * per_cpu;
    }
    double disk_io = 0, disk_kb = 0;
    for (ZkdCtxDsk *d = ctx->diskList; d; d = d->next) {
        const DumpDisk r = dump_nt_disk(*d);
        disk_io += r.io;
        disk_kb += r.kb;
    }
    const ZkdCtxMac zero_cpu{};
    // The first machine entry supplies the overall figures of the SYS line. The processors
    // themselves start at the second entry, where the CPU loop begins.
    const ZkdCtxMac &first = ctx->machineList ? *ctx->machineList : zero_cpu;
    // Utilization is what idle leaves of 100, so an idleTime of 85 shows as 15. These fields are
    // printed as percentages as they stand, without the division by a total that the Solaris path
    // makes.
    if (sel & DUMP_SYS)
        std::fprintf(f, "ZKDWINSYS,%s,%d,%f,%f,%f,%f,%f,%f,%f,%f,%d,%f,%f\n", ts.c_str(), cpus, 100 - first.idleTime,
                     first.userTime, first.systemTime, first.dpcTime, first.auxRateSum, p_cpu, p_usr, p_sys, procs,
                     disk_io, disk_kb);
    const ZkdCtxMet zero_met{};
    const ZkdCtxMet &m = ctx->metric ? *ctx->metric : zero_met;
    auto mb = [](double pages) { return pages * 4096.8 / 1000000.0; };
    if (sel & DUMP_MMG)
        std::fprintf(f,
                     "ZKDWINMMG,%s,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f\n",
                     ts.c_str(), ctx->config ? ctx->config->pageSize : 0, m.freeMemory * 4096 / 1000000.0,
                     ctx->config ? static_cast<double>(ctx->config->memorySize) : 0.0, mb(m.committedPages),
                     mb(m.committedPercent), mb(m.commitLimitPages), static_cast<double>(m.faultRate),
                     static_cast<double>(m.cowFaultRate), static_cast<double>(m.transitionFaultRate),
                     static_cast<double>(m.cacheFaultRate), static_cast<double>(m.zfodRate),
                     static_cast<double>(m.pagingRate), static_cast<double>(m.pagesInRate),
                     static_cast<double>(m.pagesOutRate), static_cast<double>(m.pageInRate),
                     static_cast<double>(m.pageOutRate), mb(m.pagedPoolPages), mb(m.nonPagedPoolPages),
                     mb(m.cachePages), mb(m.residentSystemPages), mb(m.systemCodePages), mb(m.driverPages),
                     mb(m.systemCachePages));
    // The list must be tested before its next pointer is followed. A list with only the overall
    // entry gives no CPU lines.
    if ((sel & DUMP_CPU) && ctx->machineList) {
        for (ZkdCtxMac *c = ctx->machineList->next; c; c = c->next)
            std::fprintf(f, "ZKDWINCPU,%s,%d,%f,%f,%f,%f,%f\n", ts.c_str(), c->cpuId, 100 - c->idleTime, c->userTime,
                         c->systemTime, c->dpcTime, c->auxRateSum);
    }
    if (sel & DUMP_DSK) {
        for (ZkdCtxDsk *d = ctx->diskList; d; d = d->next) {
            if (!d->diskName || !d->diskName[0]) continue;
            const DumpDisk r = dump_nt_disk(*d);
            // The I/O rate is the one figure here shown without decimals, cut and not rounded:
            // 12.9 prints as 12.
            std::fprintf(f, "ZKDWINDSK,%s,\"%s\",%.0f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f\n", ts.c_str(), d->diskName,
                         dump_whole(r.io), r.reads, r.writes, r.kb, r.kb_read, r.kb_write, r.util, r.queue,
                         r.service, r.response, r.space);
        }
    }
    if (sel & DUMP_PRC) {
        for (ZkdCtxProc *p = ctx->processList; p; p = p->next) {
            if (dump_nt_idle(*p)) continue;
            std::fprintf(f, "ZKDWINPRC,%s,%d,\"%s\",%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%.0f\n", ts.c_str(), p->pid,
                         dump_text(p->command), p->priority, p->cpuPercent * per_cpu, p->systemCpuSeconds * per_cpu,
                         p->trapCpuSeconds * per_cpu, p->userCpuSeconds * per_cpu,
                         static_cast<double>(p->blockReadRate), p->readBytesRate / 1000.0,
                         static_cast<double>(p->blockWriteRate), p->writeBytesRate / 1000.0,
                         static_cast<double>(p->minorFaultRate), static_cast<double>(p->majorFaultRate),
                         static_cast<double>(p->residentSizeKB) / 1000000.0,
                         static_cast<double>(p->virtualSizeKB) / 1000000.0, dump_whole(p->intervalSeconds * 1000));
        }
    }
    // Windows NT network counters: 17 IP, then 9 TCP, then 5 UDP.
    if (sel & DUMP_TCP) {
        std::fprintf(f, "ZKDWINTCP,%s,", ts.c_str());
        dump_net_values(f, ctx->net, 17, 9);
    }
    if (sel & DUMP_IP) {
        std::fprintf(f, "ZKDWINIP,%s,", ts.c_str());
        dump_net_values(f, ctx->net, 0, 17);
    }
    // UDP starts after the 17 IP and 9 TCP counters, at slot 26, and ends at slot 30.
    if (sel & DUMP_UDP) {
        std::fprintf(f, "ZKDWINUDP,%s,", ts.c_str());
        dump_net_values(f, ctx->net, 26, 5);
    }
}

}   // namespace

int diProcessDumpZKDSOLselective(std::FILE *file, DiCmdLine *request, DiOptions *options) {
    if (!file || !request || !request->zkdunix_path) return 0;
    const DiReaderOps &ops = di_readers[ZKD_PLATFORM_SOLARIS];
    // These four entries are needed to read at all, so a missing one ends the dump before anything
    // is created. close and destroy are optional and are tested where they are called.
    if (!ops.get_file_data_all || !ops.create || !ops.open || !ops.read) return 0;
    // Asks the reader about the file before a context exists, so this refusal has nothing to
    // release.
    if (ops.get_file_data_all(request->zkdunix_path, 1, nullptr, nullptr) <= 0) return 0;
    // A bound missing from the request is passed as 0; a given one is converted to seconds by
    // LibMktime.
    const std::int64_t start = request->start_time ? static_cast<std::int64_t>(LibMktime(request->start_time)) : 0;
    const std::int64_t end = request->end_time ? static_cast<std::int64_t>(LibMktime(request->end_time)) : 0;
    ZkdDataContext *ctx = ops.create(request->zkdunix_path, start, end);
    if (!ctx) return 0;
    int result = 0;
    if (ops.open(ctx) > 0) {
        const unsigned sel = dump_selection(request->class_list);
        // Headers go out before the first read, so an empty or damaged period leaves them in the
        // stream. The result of 0 then makes diDump drop that output.
        dump_sol_headers(file, sel);
        long intervals = 0;
        int read = 0;
        // Each result of 1 or more means the context holds a new interval to print; anything lower
        // ends the loop, and its value tells damage from a normal end.
        while ((read = ops.read(ctx)) >= 1) {
            dump_sol_interval(file, sel, ctx);
            ++intervals;
        }
        // Damage fails the dump, with the reader's message;
        // a period without data says so.
        if (read != ZKD_ERR_DAMAGED) {
            if (intervals == 0) LibMessage("NO_DATA_IN_INTERVAL");
            else result = 1;
        }
    } else {
        LibMessage("NO_DATA_IN_INTERVAL");
    }
    // Both calls also run after a failed open, because the context exists from create on. close
    // comes first, as it still works on the context that destroy disposes of.
    if (ops.close) ops.close(ctx);
    if (ops.destroy) ops.destroy(ctx);
    return result;
}

int diProcessDumpZKDNTselective(std::FILE *file, DiCmdLine *request, DiOptions *options) {
    if (!file || !request || !request->zkdunix_path) return 0;
    // Checked before the path buffer is allocated, so this return can leave directly and need not
    // go through finish.
    if (!di_nt_reader.get_basic || !di_nt_reader.open || !di_nt_reader.read) return 0;
    // The reader's close frees the context's texts, the path among them.
    ZkdDataContext context{};
    context.dataPath = static_cast<char *>(LibValloc(ZKD_CTX_PATH_SIZE));
    // snprintf keeps within the buffer and terminates the text; a path longer than the buffer is
    // cut.
    std::snprintf(context.dataPath, ZKD_CTX_PATH_SIZE, "%s", request->zkdunix_path);
    // Each return after the allocation goes through here, so the reader is closed and the texts
    // released once, whatever the outcome. The context itself lives on the stack and needs no
    // release. A new exit below must use it too.
    auto finish = [&context](int result) {
        if (di_nt_reader.close) di_nt_reader.close(&context);
        LibVfree(&context.nodeName);
        LibVfree(&context.dataPath);
        return result;
    };
    if (di_nt_reader.get_basic(request->zkdunix_path, &context, nullptr, nullptr) != 1) return finish(0);
    const std::time_t start = request->start_time ? LibMktime(request->start_time) : 0;
    const std::time_t end = request->end_time ? LibMktime(request->end_time) : 0;
    // The requested period goes into the context before open. It also stays in start and end,
    // which are handed to each read, while dump_nt_interval takes its stamp from the context's
    // intervalEnd.
    context.intervalStart = start;
    context.intervalEnd = end;
    if (di_nt_reader.open(&context) <= 0) {
        LibMessage("NO_DATA_IN_INTERVAL");
        return finish(0);
    }
    // Windows NT files have no layout for these three kinds. A request for "NIC" alone therefore
    // leaves a mask of 0, and intervals are read without a line being written.
    const unsigned sel = dump_selection(request->class_list) & ~(DUMP_NIC | DUMP_ICMP | DUMP_FS);
    dump_nt_headers(file, sel);
    long intervals = 0;
    int read = 0;
    while ((read = di_nt_reader.read(&context, start, end)) >= 1) {
        dump_nt_interval(file, sel, &context);
        ++intervals;
    }
    // A damaged file fails the dump; the reader named the file and the offset.
    if (read == ZKD_ERR_DAMAGED) return finish(0);
    // Reached only when the file was not damaged, so the message speaks of an empty period and
    // does not cover up a read error. Such a period also counts as failure.
    if (intervals == 0) LibMessage("NO_DATA_IN_INTERVAL");
    return finish(intervals > 0 ? 1 : 0);
}
int diProcessDumpZKDAIXselective(std::FILE *, DiCmdLine *, DiOptions *) { return 1; }
int diProcessDumpZKDHPUXselective(std::FILE *, DiCmdLine *, DiOptions *) { return 1; }
int diProcessDumpZKDLINUXselective(std::FILE *, DiCmdLine *, DiOptions *) { return 1; }
int diProcessDumpZKDTRUselective(std::FILE *, DiCmdLine *, DiOptions *) { return 1; }

int diDump(DiCmdLine *request, DiOptions *options) {
    if (!request || !options) return 0;
    const char *name = request->report_filename;
    if (!name || !name[0]) return 0;
    // The layout follows the prefix of the file's base name, as for the
    // reduction: the family of the file's platform row. Only Solaris and
    // Windows NT files have one; any other request is refused before a
    // file is made, so an earlier dump of that name stays as it was.
    const char *path = request->zkdunix_path ? request->zkdunix_path : "";
    // The order matters: the platform lookup for Solaris is made only when the file is not a
    // Windows NT one, so at most one of the two flags is true. With neither set, the request ends
    // below.
    const bool nt = options->data_source == 5 && DiIsNtDataFile(path);
    const bool solaris = options->data_source == 5 && !nt && ZkdPlatformOfFile(path)->family == ZKD_PLATFORM_SOLARIS;
    if (!nt && !solaris) {
        LibMessage("DI_DUMP_NO_LAYOUT", path, name);
        return 0;
    }
    // Declared at function scope so that it outlives the stream taken from it; each return below
    // destroys it.
    LibWholeFile whole;
    if (!whole.Open(name)) {
        LibMessage("NOOPEN", name);
        return 0;
    }
    std::FILE *file = whole.file();
    const int result = nt ? diProcessDumpZKDNTselective(file, request, options)
                          : diProcessDumpZKDSOLselective(file, request, options);
    // A dump that failed leaves no file (its temporary file goes with
    // `whole`).
    if (result != 1) return 0;
    // Reached only with a complete dump. A failed commit is reported under the output name and
    // turns the result into 0, although the reading went well.
    if (!whole.Commit()) {
        LibMessage("DI_REPORT_WRITE", name);
        return 0;
    }
    return result;
}
