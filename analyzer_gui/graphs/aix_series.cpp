// The AIX graph-series builder: CPU from the machine record, the logical
// partition's graphs, and processes without the kernel's "wait".
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graph_run.h"
#include "zkd_reader.h"

namespace {

using digraph::GraphRun;

// Reads an AIX data file once, interval by interval, and turns it into graph series. Each interval
// is mapped to a minute slot, and the puts that follow write into the slot GraphRun accepted last,
// so Accept has to come before any charting. aix_lpar charts the partition and hands back its
// entitlement, which then helps choose the divisor for the process shares. The context is closed
// before End builds the top-ten lists and gives the set away; End answers null when no interval
// was charted.
struct AixMemory {
    double free = 0, procs = 0, files = 0, system = 0, util = 0;
};

// The partition's graphs of one interval; answers the entitled capacity
// (0 when the record gives none).
double aix_lpar(GraphRun &run, const ZkdCtxLPAR &l) {
    // A zero divisor becomes 1, so the sums below are charted undivided.
    const double t = l.lparField50 == 0 ? 1.0 : static_cast<double>(l.lparField50);
    const double purr = static_cast<double>(l.lparField41) + l.lparField42 + l.lparField43 + l.lparField44;
    double consumed = 0, entitled = 0, idle = 0;
    if (purr > 0) {
        double total = purr;
        if (l.lparField4) total += static_cast<double>(l.lparField34) + l.lparField35 + l.lparField36;
        consumed = total / t;
        if (l.lparField7) {
            // The graph shows 1 where the record gives no entitlement, but the return value stays
            // the raw field, so the caller can still tell that none was given.
            entitled = l.lparField31 > 0 ? l.lparField31 : 1.0;
            idle = l.lparField11 / t;
        }
    }
    GraphTree &tree = run.tree();
    run.Put("PCPU", 0, consumed);
    for (GraphDescriptor *e : tree.entitlement) {
        if (!e || !e->chart_data) continue;
        if (float *v = e->chart_data->Set(0); v && run.slot() >= 0) v[run.slot()] = static_cast<float>(entitled);
        e->trace_styles[0] = l.lparField5 ? &DiRed : &DiBlue;
    }
    const float cpus = static_cast<float>(static_cast<int>(l.lparField16));
    tree.Item("PCPU")->y_max = cpus;
    if (tree.entitlement[0]) tree.entitlement[0]->y_max = cpus;
    const double pool = l.lparField28;
    // Either way the three values add up to the pool, which is also the top of the axis: a pool of
    // 8 with 1 idle and 3 consumed gives 4, 1 and 3.
    if (l.lparField6) run.PutAll("PPCPU", {pool - idle - consumed, idle, consumed});
    else run.PutAll("PPCPU", {0, pool - consumed, consumed});
    tree.Item("PPCPU")->y_max = static_cast<float>(pool);
    if (tree.entitlement[1]) tree.entitlement[1]->y_max = static_cast<float>(pool);
    if (static_cast<double>(l.lparRate47) + l.lparRate48 < 1e9) run.PutAll("VCTX", {l.lparRate47, l.lparRate48});
    if (l.lparRate49 < 1e9) run.Put("PHNI", 0, l.lparRate49);
    return l.lparField31;
}

}  // namespace

std::unique_ptr<DiGraphSet> zkdunixGetZKDAIXData(DiCmdLine *request, int) {
    GraphRun run(DiPlatform::Aix, request);
    if (!run.Begin({"WQH.memory"})) return nullptr;
    ZkdDataContext *ctx = run.Context();
    AixMemory mem;
    if (run.Delivered(zkdaixGetFileDataAll(ctx->dataPath, 1, nullptr, nullptr)) &&
        run.Delivered(zkdaixOpenDataContext(ctx))) {
        while (run.Delivered(zkdaixReadDataContext(ctx))) {
            const int slot = run.SlotNearest(ctx->intervalEnd);
            // An interval ending less than 30 seconds after the start rounds to slot 0 and is
            // dropped, as is one that falls on the slot accepted last.
            if (slot == 0 || !run.Accept(slot)) continue;
            // Leaving the loop keeps the intervals read so far, and End still draws them.
            if (!run.Progress()) break;
            const double seconds = static_cast<double>(ctx->intervalEnd - ctx->intervalStart);

            // The machine record gives the overall and per-mode figures.
            double cpu = 0;
            if (const ZkdCtxCpu *m = ctx->cpuList) {
                double total = m->userTime + m->systemTime + m->idleTime + m->waitTime;
                if (total == 0) total = 1;
                run.PutAll("CPUMD", {100 * m->waitTime / total, 100 * m->userTime / total, 100 * m->systemTime / total});
                // Waiting does not count as busy: user 30, system 10, idle 50 and wait 10 give 40
                // percent.
                cpu = std::clamp(100 * (m->userTime + m->systemTime) / total, 0.0, 100.0);
            }
            GraphRun::Modes modes;
            run.Processors(digraph::LastDump(ctx->machineList), "cpu%d", &modes);
            double entitled = 0;
            if (ctx->lparList) entitled = aix_lpar(run, *ctx->lparList);

            if (const ZkdCtxMet *m = ctx->metric) {
                // Without a config record both are 0, so the four amounts below are 0 and the
                // utilization is put as -1 instead of being divided by zero.
                const double page = ctx->config ? ctx->config->pageSize : 0;
                const double physical = ctx->config ? ctx->config->memorySize : 0;
                // Page counts become megabytes: 262144 pages of 4096 bytes are 1024.
                mem.free = m->freeMemory * page / 1048576;
                mem.procs = m->processMemory * page / 1048576;
                mem.files = m->fileMemory * page / 1048576;
                // What the three known parts leave of physical memory is charted as system, or 0
                // when they exceed it.
                mem.system = std::max(0.0, physical - mem.free - mem.procs - mem.files);
                const double all = mem.free + mem.procs + mem.files + mem.system;
                mem.util = all > 0 ? 100 * (1 - mem.free / all) : -1.0;
                run.PutAll("MUSE", {mem.free, mem.procs, mem.files, mem.system});
                run.Put("MUTIL", 0, mem.util);
                run.Put("MPAGE", 0, static_cast<double>(m->zfodRate) + m->execFillRate);
                run.PutAll("MPAGD", {0, m->zfodRate, m->execFillRate});
                run.PutAll("MPFIO", {m->pageInRate, m->pageOutRate});
            }
            if (ctx->net) digraph::PutBsdProtocols(run, *ctx->net, digraph::BsdNetLayout::Aix);

            const GraphRun::DiskTotals disks = run.Disks(ctx->diskList, true, false);
            run.FileSystems(ctx->fileSysList, "%s (on %s)");
            for (ZkdCtxNIC *n : digraph::LastDump(ctx->nicList)) run.Adapter(*n);

            // A partition entitled to less than its processors shares out
            // its entitlement.
            const int cpus = modes.count > 0 ? modes.count : (ctx->config ? ctx->config->cpuCount : 0);
            // With 1.5 entitled of 4 processors, 90 CPU seconds in a 300 second interval are 20
            // percent; divided by 4 they would be 7.5.
            const double divisor = entitled > 0 && entitled < cpus ? entitled : cpus;
            int processes = 0;
            for (ZkdCtxProc *p : digraph::LastDump(ctx->processList)) {
                // This kernel process takes up idle time on AIX, so it is kept out of both the
                // shares and the process count.
                if (p->command && std::strcmp(p->command, "wait") == 0) continue;
                const double pct = divisor > 0 && seconds > 0
                                       ? (p->systemCpuSeconds + p->userCpuSeconds) * 100.0 / divisor / seconds
                                       : 0.0;
                run.Process(p->userName, p->command, pct);
                ++processes;
            }
            run.PutTotals(cpu, disks.ops, disks.kbps, processes);
        }
    }
    // This is reached after a failed load or open too.
    zkdaixCloseDataContext(ctx);
    digraph::EndStyle style;
    style.images = {"#%d %s", 0, true, true};
    style.users = {"#%d %s", 0, true, true};
    style.disks = {"#%d %s", 0, true, false};
    style.filesystems = {"#%d %s", 1, false, false};
    style.space_top_ten = true;
    return run.End(style);
}
