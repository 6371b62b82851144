// The Tru64 graph-series builder (the generic UNIX collector): process CPU
// in seconds shared out at the end, busy time no process accounts for booked
// to "<NoProc>", no LAN adapters.
#include <cstdio>
#include <cstring>

#include "graph_run.h"
#include "zkd_platform.h"
#include "zkd_reader.h"

namespace {

using digraph::GraphRun;

// Memory figures in MB from the metric record's page counts.
struct TruMemory {
    // The -1 in util means that the utilization is unknown, the same value tru_memory gives for a
    // missing memory size.
    double free = 0, inactive = 0, active = 0, cache = 0, wired = 0, unmapped = 0, util = -1.0;
};

TruMemory tru_memory(const ZkdDataContext &ctx, const ZkdCtxMet &m) {
    TruMemory t;
    const double page = ctx.config ? ctx.config->pageSize : 0;
    const double physical = ctx.config ? ctx.config->memorySize : 0;
    // For example, 12800 pages of 8192 bytes are 100 MB.
    const auto mb = [page](double pages) { return pages * page / 1048576.0; };
    t.free = mb(m.freeMemory);
    t.inactive = mb(m.tru64Metric312);
    t.active = mb(m.hpuxMetric303);
    t.cache = mb(m.cachePages);
    t.wired = mb(m.residentSystemPages);
    // Whatever the five counts do not cover goes here, so the six MUSE traces add up to physical
    // memory: of 1024 MB, with 200, 300, 250, 100 and 124 counted, 50 remain.
    t.unmapped = physical - t.free - t.inactive - t.active - t.cache - t.wired;
    t.util = physical > 0 ? (1 - t.free / physical) * 100 : -1.0;
    return t;
}

}  // namespace

std::unique_ptr<DiGraphSet> zkdunixGetZKDUNIXData(DiCmdLine *request, int) {
    GraphRun run(DiPlatform::Tru64, request);
    if (!run.Begin({"WQH.memory"})) return nullptr;
    ZkdDataContext *ctx = run.Context();
    // The reader's functions come from the platform table, and the builder calls them in the order
    // check, open, read, close. The lookup result is used without a test, so the table must
    // contain the Tru64 platform.
    const ZkdReaderOps &reader = ZkdPlatformById(ZKD_PLATFORM_TRU64)->reader;
    bool first = true;
    if (run.Delivered(reader.check(ctx->dataPath, 1, nullptr, nullptr)) && run.Delivered(reader.open(ctx))) {
        while (run.Delivered(reader.read(ctx))) {
            if (!run.Accept(run.SlotOf(ctx->intervalEnd))) continue;
            if (!run.Progress()) break;
            // The per-processor chart holds the configured processors.
            if (first && ctx->config && ctx->config->cpuCount > 0)
                run.ReplaceChart("CPUPP", std::min(ctx->config->cpuCount, DI_MAX_TRACES));
            // Cleared even when no processor count was known, so the chart is replaced in the
            // first accepted interval or not at all.
            first = false;
            const double seconds = static_cast<double>(ctx->intervalEnd - ctx->intervalStart);
            GraphRun::Modes modes;
            const double cpu = run.Processors(digraph::LastDump(ctx->machineList), "CPU-%d", &modes);

            const GraphRun::DiskTotals disks = run.Disks(ctx->diskList, true, false);
            run.FileSystems(ctx->fileSysList, "%s on ( %s )");

            // Processes are booked in CPU seconds; the end shares the
            // machine's CPU out among them in proportion.
            double booked = 0;
            int processes = 0;
            for (ZkdCtxProc *p : digraph::LastDump(ctx->processList)) {
                // These are seconds of CPU and not percentages, unlike the figures the NT builder
                // passes to Process.
                const double used = static_cast<double>(p->systemCpuSeconds) + p->userCpuSeconds;
                run.Process(p->userName, p->command, used);
                booked += used;
                ++processes;
            }
            const int cpus = modes.count > 0 ? modes.count : (ctx->config ? ctx->config->cpuCount : 0);
            // Busy CPU seconds of the machine less those booked above: 4 processors over 60
            // seconds at 50 percent make 120, and with 90 booked, 30 go to "<NoProc>". With no
            // processor count known the result is not positive and nothing is booked.
            const double busy = cpus * seconds * cpu / 100 - booked;
            if (busy > 0) run.Process("<NoProc>", "<NoProc>", busy, 0);

            // The count covers real processes; "<NoProc>" is not in it.
            run.PutTotals(cpu, disks.ops, disks.kbps, processes);
            run.PutAll("CPUMD", {modes.nice, modes.user, modes.system});
            if (const ZkdCtxMet *m = ctx->metric) {
                const TruMemory mem = tru_memory(*ctx, *m);
                run.Put("MUTIL", 0, mem.util);
                run.PutAll("MUSE", {mem.free, mem.inactive, mem.active, mem.cache, mem.wired, mem.unmapped});
                const double kernel = m->kernelAsFaultRate, cow = m->cowFaultRate, steals = m->transitionFaultRate,
                             zfod = m->zfodRate;
                run.Put("MPAGE", 0, m->faultRate);
                // The fixed 0.0 keeps the fifth trace's place, and the last trace is the
                // remainder, so all six add up to the fault rate: of 100, with 10, 20, 5 and 40
                // named, 25 remain.
                run.PutAll("MPAGD", {kernel, cow, steals, zfod, 0.0, m->faultRate - kernel - cow - steals - zfod});
                run.Put("MPFIO", 0, static_cast<double>(m->pageInRate) + m->pageOutRate);
            }
            // The Tru64 layout tells the shared code which slots of the record hold which counter.
            if (ctx->net) digraph::PutBsdProtocols(run, *ctx->net, digraph::BsdNetLayout::Tru64);
        }
    }
    // Reached on a failed check or open as well as after the last interval.
    reader.close(ctx);
    digraph::EndStyle style;
    style.images = {"#%d  %s", 0, true, true};
    style.disks = {"#%d %s", 0, true, false};
    style.filesystems = {"#%d %s", 1, false, false};
    style.space_top_ten = true;
    return run.End(style);
}
