// The Linux graph-series builder.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "graph_run.h"
#include "zkd_reader.h"

namespace {

using digraph::GraphRun;

// Field numbers start at 1101, so 1110 reads slots[9] and 1103 reads slots[2]. A null record or a
// number outside the slots gives 0 instead of a read past the array.
float lnx_net(const ZkdCtxNet *net, int field) {
    const int k = field - 1101;
    return net && k >= 0 && k < ZKD_NET_SLOTS ? net->slots[k] : 0.0f;
}

// Partitions are not graphed: "cciss" names holding a "p", and "sd", "hd"
// and "fd" names ending in a digit.
bool lnx_partition(const std::string &name) {
    // The search starts behind the five letters of the prefix: "cciss/c0d0p1" has a p there and is
    // a partition, "cciss/c0d0" has none and is a disk.
    if (name.starts_with("cciss")) return name.find('p', 5) != std::string::npos;
    const bool family = name.starts_with("sd") || name.starts_with("hd") || name.starts_with("fd");
    return family && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back()));
}

// A null or all-blank text comes back empty, which the disk loop takes as a record to skip.
std::string lnx_trim(const char *text) {
    std::string s = text ? text : "";
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Megabytes, except util, which is a percentage. One instance serves all intervals, so an interval
// without a metric record puts the previous figures again, or zeros if none has come yet.
struct LnxMemory {
    double free = 0, apps = 0, shared = 0, cache = 0, buffers = 0, util = 0;
};

}  // namespace

bool DiLinuxPartitionName(const std::string &name) { return lnx_partition(name); }

std::unique_ptr<DiGraphSet> zkdunixGetZKDLINUXData(DiCmdLine *request, int) {
    GraphRun run(DiPlatform::Linux, request);
    if (!run.Begin({"WQH.memory", "vantrel.memory"})) return nullptr;
    ZkdDataContext *ctx = run.Context();
    LnxMemory mem;
    if (run.Delivered(zkdlinuxGetFileDataAll(ctx->dataPath, 1, nullptr, nullptr)) &&
        run.Delivered(zkdlinuxOpenDataContext(ctx))) {
        for (;;) {
            const int answer = zkdlinuxReadDataContext(ctx);
            // Has to stand before the Delivered test, whose refusal ends the loop, while this
            // answer skips a single interval.
            if (answer == -2) continue;   // an interval to pass over
            if (!run.Delivered(answer)) break;
            if (!run.Accept(run.SlotOf(ctx->intervalEnd))) continue;
            if (!run.Progress()) break;
            if (!ctx->machineList || !ctx->config) continue;
            const double seconds = ctx->config->intervalLength;
            GraphRun::Modes modes;
            // Also fills modes, whose count divides the process times below and whose shares go to
            // CPUMD, so it has to run before both.
            const double cpu = run.Processors(digraph::LastDump(ctx->machineList), "CPU-%d", &modes,
                                              ctx->config->cpuCount > 0 ? ctx->config->cpuCount : -1);
            if (const ZkdCtxMet *m = ctx->metric) {
                const double physical = ctx->config->memorySize;
                mem.free = m->freeMemory / 1024;
                mem.shared = m->sharedMemory / 1024;
                mem.buffers = m->bufferMemory / 1024;
                mem.cache = m->cachedMemory / 1024;
                // The remainder after the measured parts: with 4096 physical, 1024 free, 256
                // buffers, 1024 cache and 256 shared, apps is 1536 and util is (1 - 1024 / 4096) *
                // 100 = 75.
                mem.apps = physical - mem.free - mem.buffers - mem.cache - mem.shared;
                mem.util = physical > 0 ? (1 - mem.free / physical) * 100 : -1.0;
            }
            double ops_total = 0, kb_total = 0;
            for (ZkdCtxDsk *d : digraph::LastDump(ctx->diskList)) {
                const std::string name = lnx_trim(d->diskName);
                // A partition's I/O is also in its disk's figures, so counting both would double
                // the totals. The test needs the trimmed name, since a trailing blank would hide
                // the final digit.
                if (name.empty() || lnx_partition(name)) continue;
                digraph::DiskValues v = digraph::SolarisDiskValues(*d, name);
                v.tree_name = d->diskName;
                ops_total += v.ops;
                kb_total += v.kbps;
                run.Disk(v, false, false);
            }
            run.FileSystems(ctx->fileSysList, "%s on ( %s )");
            for (ZkdCtxNIC *n : digraph::LastDump(ctx->nicList)) run.Adapter(*n);

            const int cpus = modes.count;
            double minor = 0, major = 0, booked = 0;
            int processes = 0;
            for (ZkdCtxProc *p : digraph::LastDump(ctx->processList)) {
                // Share of all processors' time: 30 CPU seconds in a 60 second interval on 4
                // processors give 30 * 100 / 60 / 4 = 12.5%. Without a processor count or interval
                // length it is 0.
                const double pct = cpus > 0 && seconds > 0
                                       ? (p->systemCpuSeconds + p->userCpuSeconds) * 100.0 / seconds / cpus
                                       : 0.0;
                run.Process(p->userName, p->command, pct);
                booked += pct;
                minor += p->minorFaultRate;
                major += p->majorFaultRate;
                ++processes;
            }
            // Busy time no process accounts for.
            if (cpu > booked) run.Process("<NoProc>", "<NoProc>", cpu - booked, 0);

            run.PutTotals(cpu, ops_total, kb_total, processes);
            run.Put("MUTIL", 0, mem.util);
            // PutAll takes values by position, so their order has to match the Linux traces in the
            // menu tables, here IOwait, Nice, User, System. The same holds for MUSE, MPAGE and
            // MPFIO below.
            run.PutAll("CPUMD", {modes.wait, modes.nice, modes.user, modes.system});
            run.PutAll("MUSE", {mem.free, mem.apps, mem.shared, mem.cache, mem.buffers});
            run.PutAll("MPAGE", {seconds > 0 ? major / seconds : 0, seconds > 0 ? minor / seconds : 0});
            if (const ZkdCtxMet *m = ctx->metric)
                run.PutAll("MPFIO", {m->swapOutRate, m->pageOutRate, m->swapInRate, m->pageInRate});
            if (const ZkdCtxNet *net = ctx->net) {
                run.PutAll("TCPPCKTS", {lnx_net(net, 1156), lnx_net(net, 1155)});
                run.PutAll("TCPCONNESTBD", {lnx_net(net, 1154)});
                run.PutAll("IPPCKTS", {lnx_net(net, 1110), lnx_net(net, 1103)});
                run.PutAll("UDPPCKTS", {lnx_net(net, 1161), lnx_net(net, 1158)});
            }
        }
    }
    zkdlinuxCloseDataContext(ctx);
    return run.End(digraph::EndStyle{});
}
