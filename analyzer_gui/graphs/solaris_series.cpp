// The Solaris graph-series builder.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graph_run.h"
#include "zkd_reader.h"

namespace {

using digraph::GraphRun;

// The protocol record's counters by collector field (801 to 920).
float sol_net(const ZkdCtxNet *net, int field) {
    // Field 801 is slot 0, so 815 is slot 14. A field out of range or a null record reads as 0.
    const int k = field - 801;
    return net && k >= 0 && k < ZKD_NET_SLOTS ? net->slots[k] : 0.0f;
}

// Memory figures keep those of the last interval with a metric record.
struct SolMemory {
    double free_mb = 0, used_mb = 0, util = 0, paging_io = 0, swapping_io = 0;
    double faults[8] = {};   // major, COW, protection, soft lock, kernel as_fault, ZFOD, hat_fault, as_fault
};

void sol_memory(const ZkdDataContext &ctx, SolMemory &m) {
    const ZkdCtxMet *met = ctx.metric;
    // Leaving m untouched is what carries the earlier figures forward; before the first metric
    // record they are zeros.
    if (!met) return;
    const double page = ctx.config ? ctx.config->pageSize : 0;
    const double physical = ctx.config ? ctx.config->memorySize : 0;
    m.free_mb = met->freeMemory * page / 1048576.0;
    m.used_mb = physical - m.free_mb;
    // With 100 MB free of 400 this is 75; -1 stands for an unknown memory size.
    m.util = physical > 0 ? (1 - m.free_mb / physical) * 100 : -1.0;
    m.paging_io = met->pageInRate + met->pageOutRate;
    m.swapping_io = met->swapInRate + met->swapOutRate;
    // The order here is the trace order of MPAGD, since the builder stores the faults by index.
    const float f[8] = {met->majorFaultRate, met->cowFaultRate,  met->protFaultRate, met->softLockRate,
                        met->kernelAsFaultRate, met->zfodRate, met->hatFaultRate, met->asFaultRate};
    for (int i = 0; i < 8; ++i) m.faults[i] = f[i];
}

void sol_protocols(const GraphRun &run, const ZkdCtxNet *net) {
    auto v = [net](int field) { return static_cast<double>(sol_net(net, field)); };
    // Each total adds up the very fields that TCPPCKTSSENT and TCPPCKTSRCVD show one by one below,
    // so a field changed in one place must be changed in the other.
    run.PutAll("TCPPCKTS", {v(815) + v(818) + v(820) + v(812), v(829) + v(831) + v(833) + v(825) + v(827)});
    // A KB is 1000 here, not 1024.
    run.PutAll("TCPKB", {(v(816) + v(817)) / 1000, (v(830) + v(832) + v(834) + v(836) + v(838)) / 1000});
    run.PutAll("TCPPCKTSSENT", {v(815), v(818), v(820), v(812)});
    run.PutAll("TCPPCKTSRCVD", {v(829), v(831), v(833), v(825), v(827)});
    run.PutAll("TCPCONNESTBD", {v(809)});
    run.PutAll("TCPCONNESTBD#2", {v(807), v(808)});
    run.PutAll("TCPCONNOPENED", {v(805), v(806)});
    run.PutAll("IPPCKTS", {v(861) + v(862), v(854)});
    run.PutAll("IPPCKTSSENT", {v(861), v(862)});
    run.PutAll("IPPCKTSRCVD", {v(854), v(860), v(859), v(858), v(857), v(856), v(855)});
    run.PutAll("UDPPCKTS", {v(886), v(884)});
}

}  // namespace

std::unique_ptr<DiGraphSet> zkdunixGetZKDSOLARISData(DiCmdLine *request, int) {
    GraphRun run(DiPlatform::Solaris, request);
    if (!run.Begin({"WQH.memory"})) return nullptr;
    ZkdDataContext *ctx = run.Context();
    // It lives outside the loop so that an interval without a metric record repeats the last
    // memory figures instead of leaving holes.
    SolMemory mem;
    // The reader needs the file's basic data before it opens the series.
    if (run.Delivered(zkdsolGetFileDataAll(ctx->dataPath, 1, nullptr, nullptr)) &&
        run.Delivered(zkdsolOpenDataContext(ctx))) {
        while (run.Delivered(zkdsolReadDataContext(ctx))) {
            // An interval that Accept refuses is skipped whole, while a false Progress ends the
            // reading and keeps what is already stored.
            if (!run.Accept(run.SlotOf(ctx->intervalEnd))) continue;
            if (!run.Progress()) break;
            const double seconds = static_cast<double>(ctx->intervalEnd - ctx->intervalStart);
            GraphRun::Modes modes;
            // This call must come first, as it fills modes, whose processor count and user and
            // system times are used further down.
            const double cpu = run.Processors(digraph::LastDump(ctx->machineList), "CPU-%d", &modes);
            sol_memory(*ctx, mem);

            double ops_total = 0, kb_total = 0;
            for (ZkdCtxDsk *d : digraph::LastDump(ctx->diskList)) {
                if (!d->diskName || !d->diskName[0]) continue;
                const char *name = d->diskName;
                // The prefix is nine characters long: "/dev/dsk/c0t0d0s0" is shown as "c0t0d0s0",
                // and other names stay whole.
                if (std::strncmp(name, "/dev/dsk/", 9) == 0) name += 9;
                const digraph::DiskValues v = digraph::SolarisDiskValues(*d, name);
                ops_total += v.ops;
                kb_total += v.kbps;
                run.Disk(v, false, false);
            }
            run.FileSystems(ctx->fileSysList, "%s on ( %s )");
            for (ZkdCtxNIC *n : digraph::LastDump(ctx->nicList)) run.Adapter(*n);

            // Processes share out the machine's busy time: divide by the
            // processors seen, else the machine's count.
            const int cpus = modes.count > 0 ? modes.count : (ctx->config ? ctx->config->cpuCount : 0);
            const int processes = run.ProcessShares(ctx->processList, cpus, seconds);

            run.PutTotals(cpu, ops_total, kb_total, processes);
            run.Put("MUTIL", 0, mem.util);
            // MPAGE is the sum of the eight faults that MPAGD shows separately, so the two graphs
            // agree.
            double faults = 0;
            for (double f : mem.faults) faults += f;
            run.Put("MPAGE", 0, faults);
            run.Put("MPFIO", 0, mem.paging_io);
            run.PutAll("CPUMD", {modes.user, modes.system});
            run.PutAll("MUSE", {mem.free_mb, mem.used_mb});
            for (int i = 0; i < 8; ++i) run.Put("MPAGD", i, mem.faults[i]);
            // Without this test sol_net would turn a missing record into zeros; this way the
            // protocol graphs get no values for the interval.
            if (ctx->net) sol_protocols(run, ctx->net);
        }
    }
    // The context is closed whether or not the file could be opened and read.
    zkdsolCloseDataContext(ctx);
    return run.End(digraph::EndStyle{});
}
