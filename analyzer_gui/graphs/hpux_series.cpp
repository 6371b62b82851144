// The HP-UX graph-series builder: the file's own reader (HP-UX, or Solaris
// or Tru64 for files of those collectors), per-disk graphs of single traces.
#include <cstdio>
#include <cstring>

#include "graph_run.h"
#include "zkd_platform.h"
#include "zkd_reader.h"

namespace {

using digraph::GraphRun;

// One interval's memory, with free, active and unmapped in megabytes and util in percent. util
// stays at -1 when there is no metric record or no physical memory size to divide by.
struct HpMemory {
    double free = 0, active = 0, unmapped = 0, util = -1.0;
};

HpMemory hp_memory(const ZkdDataContext &ctx) {
    HpMemory m;
    const ZkdCtxMet *met = ctx.metric;
    if (!met) return m;
    const double page = ctx.config ? ctx.config->pageSize : 0;
    const double physical = ctx.config ? ctx.config->memorySize : 0;
    // Page counts become megabytes through the page size in bytes: 25600 free pages of 4096 bytes
    // give 100. Without a configuration record the page size is 0, and so are these figures.
    m.free = met->freeMemory * page / 1048576.0;
    m.active = met->hpuxMetric303 * page / 1048576.0;
    // The remainder of physical memory, so the three parts add up to it: 1000 MB with 600 active
    // and 250 free leaves 150, and util is 75.
    m.unmapped = physical - m.active - m.free;
    m.util = physical > 0 ? (1 - m.free / physical) * 100 : -1.0;
    return m;
}

}  // namespace

std::unique_ptr<DiGraphSet> zkdunixGetZKDHPUXData(DiCmdLine *request, int) {
    GraphRun run(DiPlatform::Hpux, request);
    if (!run.Begin({"WQH.memory"})) return nullptr;
    ZkdDataContext *ctx = run.Context();
    // The row of the file gives its reader: HP-UX, Solaris, else Tru64.
    const ZkdReaderOps &reader = ZkdPlatformOfFile(ctx->dataPath)->reader;
    const bool readable = reader.check && reader.open && reader.read && reader.close;
    // The short-circuit keeps the order check, open, read. Each answer passes through Delivered so
    // that damage at any step is remembered and makes End return null.
    if (readable && run.Delivered(reader.check(ctx->dataPath, 1, nullptr, nullptr)) &&
        run.Delivered(reader.open(ctx))) {
        while (run.Delivered(reader.read(ctx))) {
            if (!ctx->machineList) continue;
            // Skips an interval outside the period or in the slot just processed; the Put calls
            // below write to the slot accepted here.
            if (!run.Accept(run.SlotOf(ctx->intervalEnd))) continue;
            // A cancel only leaves the loop, so the reader is still closed and End still runs on
            // the intervals read so far.
            if (!run.Progress()) break;
            const double seconds = static_cast<double>(ctx->intervalEnd - ctx->intervalStart);
            GraphRun::Modes modes;
            const double cpu = run.Processors(digraph::LastDump(ctx->machineList), "CPU-%d", &modes);

            const GraphRun::DiskTotals disks = run.Disks(ctx->diskList, false, true);
            run.FileSystems(ctx->fileSysList, "%s on ( %s )");
            for (ZkdCtxNIC *n : digraph::LastDump(ctx->nicList)) run.Adapter(*n);
            // Processors seen in the interval take precedence over the configured count; with
            // neither, cpus is 0 and the process shares come out as 0.
            const int cpus = modes.count > 0 ? modes.count : (ctx->config ? ctx->config->cpuCount : 0);
            const int processes = run.ProcessShares(ctx->processList, cpus, seconds);

            run.PutTotals(cpu, disks.ops, disks.kbps, processes);
            run.Put("DIOD", 0, disks.kbps);
            run.PutAll("CPUMD", {modes.nice, modes.user, modes.system});
            if (const ZkdCtxMet *m = ctx->metric) {
                const HpMemory mem = hp_memory(*ctx);
                run.Put("MUTIL", 0, mem.util);
                run.PutAll("MUSE", {mem.free, mem.active, mem.unmapped});
                run.Put("MPAGE", 0, static_cast<double>(m->majorFaultRate) + m->cowFaultRate + m->zfodRate);
                run.PutAll("MPAGD", {m->majorFaultRate, m->cowFaultRate, m->zfodRate});
                run.Put("MPFIO", 0, static_cast<double>(m->pageInRate) + m->pageOutRate);
            }
            if (const ZkdCtxNet *net = ctx->net)
                digraph::PutBsdProtocols(run, *net,
                                         ZkdNet1020Form(net) ? digraph::BsdNetLayout::Hpux1020
                                                             : digraph::BsdNetLayout::Hpux11);
        }
    }
    // Reached also when the check or the open failed.
    if (reader.close) reader.close(ctx);
    digraph::EndStyle style;
    style.images = {"#%d  %s", 0, true, true};
    style.disks = {"#%d %s", 0, true, false};
    style.filesystems = {"#%d %s", 1, false, false};
    return run.End(style);
}
