// The Windows NT graph-series builder: machine-wide CPU from the first
// processor record of an interval, a per-processor menu of at most 32
// entries, processes weighted by their time in the interval.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "di_classes.h"
#include "graph_run.h"
#include "zkd_reader.h"

namespace {

using digraph::GraphRun;

// The per-processor entry of a processor: its entry by name, else the
// first free one; null when all 32 are taken.
GraphMenu *nt_cpu_entry(GraphRun &run, const std::string &name, int id) {
    // Both passes run over the whole table, and the order matters: a search by name that stopped
    // at the first free entry could give a known processor a second one. A non-empty code marks an
    // entry as taken, and nothing here gives an entry back.
    GraphMenu *entries = run.tree().nt_cpus;
    for (int k = 0; k < DI_NT_CPU_ENTRIES; ++k)
        if (entries[k].code == name) return &entries[k];
    for (int k = 0; k < DI_NT_CPU_ENTRIES; ++k) {
        GraphMenu &e = entries[k];
        if (!e.code.empty()) continue;
        e.code = e.label = name;
        char title[64];
        std::snprintf(title, sizeof title, "CPU-%d Utilization by Mode", id);
        e.descriptor->title = title;
        e.descriptor->chart_data = run.NewChart(4);
        // A new entry gets zeros at the current slot for its four modes; the caller then writes
        // the interval's real figures over them.
        for (int s = 0; s < 4; ++s) e.descriptor->chart_data->Set(s)[run.slot()] = 0;
        return &e;
    }
    // With the table full, the caller skips the processor's menu entry, but its total can still
    // appear in the CPUPP chart.
    return nullptr;
}

// The protocol record's slots as the text reader fills them: the IP object's
// counters from slot 0, TCP's from 17, UDP's from 26.
enum NtNetSlot {
    // The values index net.slots directly, so they must follow the record's layout; the gaps are
    // slots no graph here reads.
    kNtIpDatagrams = 0,          // all datagrams
    kNtIpReceived = 1,
    kNtIpForwarded = 4,
    kNtIpDelivered = 7,
    kNtIpSent = 8,
    kNtIpNoRoute = 10,           // outbound datagrams without a route
    kNtTcpActive = 19,
    kNtTcpPassive = 20,
    kNtTcpFailures = 21,
    kNtTcpResets = 22,
    kNtTcpReceived = 23,         // segments
    kNtTcpSent = 24,
    kNtTcpRetransmitted = 25,
    kNtUdpReceived = 27,
    kNtUdpSent = 30,
};

void nt_protocols(const GraphRun &run, const ZkdCtxNet &net) {
    auto v = [&net](NtNetSlot k) { return static_cast<double>(net.slots[k]); };
    run.PutAll("UDPPCKTS", {v(kNtUdpSent), v(kNtUdpReceived)});
    // The first trace is what remains of the total after the received datagrams, with the
    // forwarded ones added: 250 in all, 10 forwarded and 100 received give 160.
    run.PutAll("IPPCKTS", {v(kNtIpDatagrams) + v(kNtIpForwarded) - v(kNtIpReceived), v(kNtIpReceived)});
    run.PutAll("IPPCKTSSENT", {v(kNtIpSent), v(kNtIpForwarded)});
    // The remainder makes the four IPPCKTSRCVD traces add up to the received count. With 100
    // received and 5, 10 and 80 in the other three slots, it is 5.
    const double not_consumed = v(kNtIpReceived) - v(kNtIpNoRoute) - v(kNtIpForwarded) - v(kNtIpDelivered);
    run.PutAll("IPPCKTSRCVD", {not_consumed, v(kNtIpNoRoute), v(kNtIpForwarded), v(kNtIpDelivered)});
    run.PutAll("TCPPCKTS", {v(kNtTcpRetransmitted), v(kNtTcpSent), v(kNtTcpReceived)});
    run.PutAll("TCPCONNESTBD", {v(kNtTcpResets), v(kNtTcpPassive), v(kNtTcpActive), v(kNtTcpFailures)});
}

}  // namespace

std::unique_ptr<DiGraphSet> zkdNTGetZKDNTData(DiCmdLine *request, int) {
    GraphRun run(DiPlatform::Nt, request);
    if (!run.Begin({"WQH.memory"})) return nullptr;
    // Classes are named at once and their CPU is not rescaled.
    {
        GraphDescriptor *wk = run.tree().Item("CPUWKLD");
        GraphDescriptor *pc = run.tree().Item("PRCWKLD");
        int i = 0;
        // The class position in class_list is its trace number in both charts; classes past
        // DI_MAX_TRACES get no name.
        for (UserClassDef *c = class_list; c && i < DI_MAX_TRACES; c = c->next, ++i) wk->trace_names[i] = pc->trace_names[i] = c->name;
    }
    ZkdDataContext *ctx = run.Context();
    // The requested window is copied before the loop because the loop takes ctx->intervalEnd as
    // the end of the interval just read.
    const std::time_t start = ctx->intervalStart, end = ctx->intervalEnd;
    double seconds = 0;
    int gap = 0;
    std::time_t previous_end = 0;
    bool first = true;
    char node[1025] = "";
    std::time_t first_time = 0;
    // The two calls are chained, so the context is opened only after the basic data has been
    // delivered.
    if (run.Delivered(zkdNTGetCtxDataBasic(ctx->dataPath, nullptr, node, &first_time)) &&
        run.Delivered(zkdNTOpenDataContext(ctx))) {
        // The window is cut down to whole minutes by integer division: a start of 119 becomes 60,
        // an end of 185 becomes 180.
        while (run.Delivered(zkdNTReadDataContext(ctx, start / 60 * 60, end / 60 * 60))) {
            // A refused interval is dropped before it touches previous_end or first, so the
            // spacing below is measured between accepted intervals.
            if (!run.Accept(run.SlotNearest(ctx->intervalEnd))) continue;
            if (!run.Progress()) break;
            if (first) {
                // The first interval has no predecessor to measure from, so its length comes from
                // the configuration, or is 60 seconds without one.
                seconds = ctx->config ? ctx->config->intervalLength : 60;
                gap = static_cast<int>(seconds / 60);
            } else if (ctx->intervalEnd > previous_end) {
                const auto spacing = ctx->intervalEnd - previous_end;
                // The gap can shrink but never grow, while seconds follows the latest spacing.
                // Starting from 300 seconds the gap is 5; a spacing of 120 makes it 2, and a later
                // 300 leaves it at 2 but sets seconds back to 300.
                gap = std::min(gap, static_cast<int>(spacing / 60));
                seconds = static_cast<double>(spacing);
            }
            previous_end = ctx->intervalEnd;
            gap = std::min(gap, 10);
            // The caps of 10 minutes and 600 seconds keep a long hole in the data from counting as
            // one long interval.
            seconds = std::min(seconds, 600.0);
            run.drift_gap = gap;

            const std::vector<ZkdCtxMac *> cpus = digraph::InFileOrder(ctx->machineList);
            if (first) {
                // The chart is sized once, from the processors of the first accepted interval, and
                // its names are cleared so that the loop below can fill them from the processor
                // numbers.
                run.ReplaceChart("CPUPP", static_cast<int>(cpus.size()));
                for (auto &n : run.tree().Item("CPUPP")->trace_names) n.clear();
            }
            first = false;
            double cpu = 0;
            // Without processor records cpu stays 0, and with it the share of all processes in
            // this interval.
            if (!cpus.empty()) {
                const ZkdCtxMac &m = *cpus.front();
                cpu = m.userTime + m.systemTime;
                // The second trace is system time without the two parts shown separately, so the
                // four add up to cpu: user 30, system 20 and parts of 3 and 2 give 30, 15, 3 and
                // 2, in all 50.
                run.PutAll("CPUMD", {m.userTime, m.systemTime - m.dpcTime - m.auxRateSum, m.dpcTime, m.auxRateSum});
            }
            GraphDescriptor *pp = run.tree().Item("CPUPP");
            for (const ZkdCtxMac *m : cpus) {
                char name[32];
                std::snprintf(name, sizeof name, "CPU-%d", m->cpuId);
                // The processor number is used as the trace index, so a number outside the chart
                // must be skipped here.
                if (m->cpuId >= 0 && m->cpuId < pp->chart_data->nsets) {
                    if (pp->trace_names[m->cpuId].empty()) pp->trace_names[m->cpuId] = name;
                    pp->chart_data->Set(m->cpuId)[run.slot()] = static_cast<float>(m->userTime + m->systemTime);
                }
                if (GraphMenu *e = nt_cpu_entry(run, name, m->cpuId)) {
                    const double values[4] = {m->userTime, m->systemTime - m->dpcTime - m->auxRateSum, m->dpcTime,
                                              m->auxRateSum};
                    for (int s = 0; s < 4; ++s) e->descriptor->chart_data->Set(s)[run.slot()] = static_cast<float>(values[s]);
                }
            }

            if (const ZkdCtxMet *met = ctx->metric) {
                const double physical = ctx->config ? ctx->config->memorySize : 0;
                const double page = ctx->config ? ctx->config->pageSize : 0;
                // Pages times page size give bytes, then MB: 25600 pages of 4096 bytes are 100 MB.
                // Against a memorySize of 400 the utilization is 75; an unknown size gives -1.
                const double free_mb = met->freeMemory * page / 1048576;
                run.Put("MUTIL", 0, physical > 0 ? (1 - free_mb / physical) * 100 : -1.0);
                run.Put("MPAGE", 0, met->faultRate);
                run.Put("MPFIO", 0, static_cast<double>(met->pageInRate) + met->pageOutRate);
            }
            double ops_total = 0, kb_total = 0;
            for (ZkdCtxDsk *d : digraph::InFileOrder(ctx->diskList)) {
                if (!d->diskName || !d->diskName[0]) continue;
                digraph::DiskValues v = digraph::SolarisDiskValues(*d, d->diskName);
                // These fields replace what the shared Solaris calculation put there; the
                // remaining ones, among them ops and kbps, are kept and go into the totals.
                v.reads = d->readRate;
                v.writes = d->writeRate;
                v.service = d->serviceTime;
                // The response is never below the service time: a wait of 4 and a service of 9
                // give 9.
                v.response = std::max(d->waitTime, d->serviceTime);
                v.space = 0;
                ops_total += v.ops;
                kb_total += v.kbps;
                run.Disk(v, false, false, true);
            }

            // Processes weighted by their busy share and time in the interval.
            struct Weighted {
                const ZkdCtxProc *p;
                double w;
            };
            std::vector<Weighted> procs;
            double total_w = 0, count = 0;
            for (const ZkdCtxProc *p : digraph::InFileOrder(ctx->processList)) {
                // The Idle process is left out before the weights are summed, otherwise it would
                // take a part of the busy CPU.
                if (!p->command || !p->command[0] || std::strcmp(p->command, "Idle") == 0) continue;
                // In a 60 second interval, a process present throughout with 6 CPU seconds weighs
                // 6, and one present for 30 seconds with 4 weighs 2. At a machine CPU of 40
                // percent they get 30 and 10, and the process count is 1.5.
                const double share = seconds > 0 ? p->intervalSeconds / seconds : 0;
                const double w = (static_cast<double>(p->systemCpuSeconds) + p->userCpuSeconds) * share;
                procs.push_back({p, w});
                total_w += w;
                count += share;
            }
            run.ZeroAggregate();
            // A second pass is needed because a share depends on the total weight of all
            // processes.
            for (const Weighted &x : procs) {
                const double pct = total_w > 0 ? cpu * x.w / total_w : 0;
                run.Process(x.p->userName ? x.p->userName : "", x.p->command, pct);
            }
            run.PutTotals(cpu, ops_total, kb_total, count);
            if (ctx->net) nt_protocols(run, *ctx->net);
        }
    }
    // The close is also reached when the open fails or Progress ends the loop early; intervals
    // stored until then still go to End.
    zkdNTCloseDataContext(ctx);
    digraph::EndStyle style;
    style.images = {"#%d  %s", 1, false, false};
    style.users_top_ten = false;
    // The process figures were already scaled to the machine's CPU in the loop.
    style.rescale_classes = false;
    style.dpc_interrupt = true;
    return run.End(style);
}
