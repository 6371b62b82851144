// The Solaris reader: the P730, P720 and P300 table sets, what each Solaris
// record puts into the data context, and the reader's entry points.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

#include "zkd_reader.h"
#include "zkd_reader_framework.h"
#include "zkd_reader_kit.h"

namespace zkd_sol {

using namespace zkd_kit;

// ---- Field tables --------------------------------------------------------------

constexpr Run kCpuP730[] = {{101, 114, 8}};
constexpr Run kCpuP300[] = {{101, 109, 8}};
constexpr Run kDsk[] = {{201, 201, T}, {202, 203, 8}, {204, 205, 4}, {206, 211, 8}, {212, 213, 4}};
constexpr Run kMet[] = {{301, 302, 4}, {303, 341, 8}};
// 427 to 430: what the collector measures beyond the process record it
// shares with the older layouts (lifetime in the interval, storage bytes,
// the process's start).
constexpr Run kProcP720[] = {{421, 421, T}, {415, 415, T}, {401, 406, 4}, {409, 409, 4}, {423, 423, 4},
                             {422, 422, 4}, {410, 414, 8}, {416, 420, 8}, {425, 430, 8}};
constexpr Run kProcP300[] = {{401, 409, 4}, {410, 414, 8}, {415, 415, T}, {416, 420, 8},
                             {421, 421, T}, {422, 423, 4}, {424, 424, T}};
constexpr Run kProcPeak[] = {{401, 409, 4}, {410, 412, 8}, {413, 414, 4}, {415, 415, T}, {416, 420, 4},
                             {421, 421, T}, {422, 423, 4}, {424, 424, T}};
constexpr Run kCfg[] = {{501, 502, T}, {503, 503, 8}, {505, 505, 4}, {504, 504, T}, {506, 506, T},
                        {507, 507, 4}, {508, 511, T}, {512, 515, 4}};
constexpr Run kMac[] = {{601, 602, 4}, {603, 604, T}, {605, 613, 8}, {614, 614, 4}};
constexpr Run kIntvl[] = {{701, 701, 4}};
constexpr Run kNet[] = {{801, 920, 4}};
constexpr Run kFs[] = {{1201, 1202, T}, {1203, 1209, 8}};
constexpr Run kNic[] = {{1501, 1501, T}, {1502, 1508, 8}};
constexpr Run kHba[] = {{1, 1, T}, {2, 7, 8}};
constexpr Run kSysStat[] = {{1, 8, 8}};

constinit auto prm_info_cpu_p730 = ZKD_PRM(kCpuP730);
constinit auto prm_info_cpu_p300 = ZKD_PRM(kCpuP300);
constinit auto prm_info_dsk = ZKD_PRM(kDsk);
constinit auto prm_info_met_p300 = ZKD_PRM(kMet);
constinit auto prm_info_proc_p720 = ZKD_PRM(kProcP720);
constinit auto prm_info_proc_p300 = ZKD_PRM(kProcP300);
constinit auto prm_info_proc = ZKD_PRM(kProcPeak);
constinit auto prm_info_cfg = ZKD_PRM(kCfg);
constinit auto prm_info_mac_p300 = ZKD_PRM(kMac);
constinit auto prm_info_intvl_p300 = ZKD_PRM(kIntvl);
constinit auto prm_info_net = ZKD_PRM(kNet);
constinit auto prm_info_fs = ZKD_PRM(kFs);
constinit auto prm_info_nic = ZKD_PRM(kNic);
constinit auto prm_info_hba = ZKD_PRM(kHba);
constinit auto prm_info_sysstat = ZKD_PRM(kSysStat);

// Header and scale lists; a class and its peak twin share them.
constinit TypeLists<1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 15, 16> lists;

// The classes every set has but its CPU and process tables.
#define SOL_COMMON                                                                                                \
    lists.Of(2, prm_info_dsk), lists.Of(3, prm_info_met_p300), lists.Of(5, prm_info_cfg),                       \
        lists.Of(6, prm_info_mac_p300), lists.Of(7, prm_info_intvl_p300), lists.Of(8, prm_info_net),             \
        lists.Of(12, prm_info_fs)

constexpr Cls kSetP730[] = {
    lists.Of(1, prm_info_cpu_p730), SOL_COMMON, lists.Of(4, prm_info_proc_p720), lists.Of(13, prm_info_hba),
    lists.Of(15, prm_info_nic), lists.Of(16, prm_info_sysstat), lists.Of(17, prm_info_cpu_p730, 1),
    lists.Of(18, prm_info_dsk, 2), lists.Of(19, prm_info_met_p300, 3), lists.Of(21, prm_info_proc, 4),
    lists.Of(22, prm_info_net, 8), lists.Of(23, prm_info_mac_p300, 6), lists.Of(24, prm_info_fs, 12),
    lists.Of(25, prm_info_nic, 15), lists.Of(26, prm_info_sysstat, 16), lists.Of(29, prm_info_hba, 13)};
constexpr Cls kSetP720[] = {lists.Of(1, prm_info_cpu_p300), SOL_COMMON, lists.Of(4, prm_info_proc_p720),
                            lists.Of(15, prm_info_nic)};
constexpr Cls kSetP300[] = {lists.Of(1, prm_info_cpu_p300), SOL_COMMON, lists.Of(4, prm_info_proc_p300)};

#undef SOL_COMMON

constinit auto rec_info_list_p730 = MakeSet(kSetP730);
constinit auto rec_info_list_p720 = MakeSet(kSetP720);
constinit auto rec_info_list_p300 = MakeSet(kSetP300);

// ---- Storing the records ---------------------------------------------------------

constexpr std::uint8_t IS = ZKD_CV_INTERVAL | ZKD_CV_SCALE;
constexpr std::uint8_t ISN = IS | ZKD_CV_NOT_NEGATIVE;

const ZkdFieldMap kCpuMap[] = {
    ZKD_F(101, ZkdCtxCpu, userTime, ZKD_TO_F64, IS),
    ZKD_F(102, ZkdCtxCpu, systemTime, ZKD_TO_F64, IS),
    ZKD_F(103, ZkdCtxCpu, idleTime, ZKD_TO_F64, IS),
    ZKD_F(104, ZkdCtxCpu, readCallRate, ZKD_TO_F32, IS),
    ZKD_F(105, ZkdCtxCpu, writeCallRate, ZKD_TO_F32, IS),
    ZKD_F(106, ZkdCtxCpu, forkCallRate, ZKD_TO_F32, IS),
    ZKD_F(107, ZkdCtxCpu, execCallRate, ZKD_TO_F32, IS),
    ZKD_F(108, ZkdCtxCpu, systemCallRate, ZKD_TO_F32, IS),
    ZKD_F(110, ZkdCtxCpu, runQueueRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(111, ZkdCtxCpu, processSwitchRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(112, ZkdCtxCpu, loadAverage1, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    ZKD_F(113, ZkdCtxCpu, loadAverage5, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    ZKD_F(114, ZkdCtxCpu, loadAverage15, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    {},
};

constexpr ZkdStoreFn StoreCpu = StoreCpuBy<kCpuMap>;

const ZkdFieldMap kMacMap[] = {
    ZKD_F(601, ZkdCtxMac, cpuId, ZKD_TO_I32, 0),
    ZKD_F(605, ZkdCtxMac, userTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(606, ZkdCtxMac, systemTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(607, ZkdCtxMac, idleTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(613, ZkdCtxMac, waitTime, ZKD_TO_F64, ZKD_CV_SCALE),
    {},
};

int StoreMac(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 23;
    ZkdCtxMac *mac = StoreKept(r, ctx, ri, peak ? &ctx->machinePeakList : &ctx->machineList, peak, kMacMap);
    if (!mac) return 0;
    if (!peak) Stamp(mac->recordTime, r.StampTime());
    return 1;
}

// Disk: busy time (206, replaced by 209), wait and run length-time products.
enum { kDskBusy206, kDskBusy209, kDskWait207, kDskRun210 };
template <int Slot>
void DskKeep(ZkdStoreEnv &env, void *, const prm_info &f) {
    env.scratch[Slot] = ZkdFieldNumber(f);
    env.seen[Slot] = true;
}

const ZkdFieldMap kDskMap[] = {
    ZKD_F(201, ZkdCtxDsk, diskName, ZKD_TO_TEXT, 0),
    ZKD_F(202, ZkdCtxDsk, readBytesRate, ZKD_TO_F32, IS),
    ZKD_F(203, ZkdCtxDsk, writeBytesRate, ZKD_TO_F32, IS),
    ZKD_F(204, ZkdCtxDsk, readRate, ZKD_TO_F32, IS),
    ZKD_F(205, ZkdCtxDsk, writeRate, ZKD_TO_F32, IS),
    ZKD_S(206, DskKeep<kDskBusy206>),
    ZKD_S(207, DskKeep<kDskWait207>),
    ZKD_S(209, DskKeep<kDskBusy209>),
    ZKD_S(210, DskKeep<kDskRun210>),
    ZKD_C(208),
    ZKD_C(212),
    ZKD_C(213),
    {},
};

int StoreDsk(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 18;
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    ZkdCtxDsk *d = StoreKept(env, ri, peak ? &ctx->diskPeakList : &ctx->diskList, kDskMap);
    if (!d) return 0;
    const double iv = r.Interval();
    const double busy = env.seen[kDskBusy209] ? env.scratch[kDskBusy209] : env.scratch[kDskBusy206];
    d->ioRate = d->readRate + d->writeRate;
    d->busyFraction = static_cast<float>(busy / 1e9 / iv);
    d->queueLength = static_cast<float>((env.scratch[kDskRun210] + env.scratch[kDskWait207]) / 1e9 / iv);
    // Milliseconds busy per transfer, in floating point: a time is never
    // truncated to whole milliseconds.
    const double transfers = iv * (static_cast<double>(d->readRate) + d->writeRate);
    d->serviceTime = transfers > 0 ? static_cast<float>(busy / 1e9 * 1000.0 / transfers) : 0.0f;
    d->waitTime = 0;
    d->responseTime = d->serviceTime + d->waitTime;
    zkdStoreDataContextDskName(ctx, d);
    Stamp(d->recordTime, r.StampTime());
    return 1;
}

// The page size goes to the configuration; a record without one (0) leaves
// the size an earlier record gave.
void MetPageSize(ZkdStoreEnv &env, void *, const prm_info &f) {
    if (env.ctx->config && f.value > 0) env.ctx->config->pageSize = static_cast<std::int32_t>(f.value);
}

const ZkdFieldMap kMetMap[] = {
    ZKD_F(301, ZkdCtxMet, swapUsed, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(302, ZkdCtxMet, swapFree, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_S(303, MetPageSize),
    ZKD_F(304, ZkdCtxMet, blockReads, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(305, ZkdCtxMet, blockWrites, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(306, ZkdCtxMet, logicalReads, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(307, ZkdCtxMet, logicalWrites, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(308, ZkdCtxMet, rawReads, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(309, ZkdCtxMet, rawWrites, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(327, ZkdCtxMet, pageInRate, ZKD_TO_F32, IS),
    ZKD_F(328, ZkdCtxMet, pageOutRate, ZKD_TO_F32, IS),
    ZKD_F(329, ZkdCtxMet, pagesInRate, ZKD_TO_F32, IS),
    ZKD_F(330, ZkdCtxMet, pagesOutRate, ZKD_TO_F32, IS),
    ZKD_F(331, ZkdCtxMet, majorFaultRate, ZKD_TO_F32, IS),
    ZKD_F(332, ZkdCtxMet, cowFaultRate, ZKD_TO_F32, IS),
    ZKD_F(333, ZkdCtxMet, protFaultRate, ZKD_TO_F32, IS),
    ZKD_F(334, ZkdCtxMet, softLockRate, ZKD_TO_F32, IS),
    ZKD_F(335, ZkdCtxMet, kernelAsFaultRate, ZKD_TO_F32, IS),
    ZKD_F(336, ZkdCtxMet, zfodRate, ZKD_TO_F32, IS),
    ZKD_F(337, ZkdCtxMet, hatFaultRate, ZKD_TO_F32, IS),
    ZKD_F(338, ZkdCtxMet, asFaultRate, ZKD_TO_F32, IS),
    ZKD_F(339, ZkdCtxMet, swapInRate, ZKD_TO_F32, IS),
    ZKD_F(340, ZkdCtxMet, swapOutRate, ZKD_TO_F32, IS),
    ZKD_F(341, ZkdCtxMet, freeMemory, ZKD_TO_F64, ZKD_CV_SCALE),
    {},
};

int StoreMet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 19;
    ZkdCtxMet *m = StoreSingle(r, ctx, ri, peak ? &ctx->metricPeak : &ctx->metric, peak, kMetMap);
    if (!m) return 0;
    if (!peak) Stamp(m->recordTime, r.StampTime());
    return 1;
}

// The routines of the process record's special rows, for the context's
// record (ZkdCtxProc) and the model's (ZkdModelProc) alike.

// Resident size in pages of the oldest collectors (int32).
template <typename R>
void ProcPages(ZkdStoreEnv &env, void *record, const prm_info &f) {
    auto v = static_cast<std::int64_t>(static_cast<std::int32_t>(f.value));
    if (f.scale > 0) v /= f.scale;
    const std::int32_t page = env.ctx->config ? env.ctx->config->pageSize : 0;
    const double kb = static_cast<double>(page > 0 ? v * page : v) / 1024;
    static_cast<R *>(record)->residentSizeKB = kb > 0 ? static_cast<std::uint64_t>(kb) : 0;
}

constexpr std::uint8_t kProcCpu = ZKD_CV_NANO | ZKD_CV_SCALE | ZKD_CV_NOT_NEGATIVE;

// Microseconds the process lived in the interval; 0: not known.
template <typename R>
void ProcLived(ZkdStoreEnv &, void *record, const prm_info &f) {
    static_cast<R *>(record)->livedSeconds = static_cast<float>(ZkdFieldNumber(f) / 1e6);
}

// Bytes of storage in the interval, as a rate; the record then tells what
// the process moved.
template <typename R, float R::*Member>
void ProcStorageBytes(ZkdStoreEnv &env, void *record, const prm_info &f) {
    auto *p = static_cast<R *>(record);
    p->*Member = static_cast<float>(ZkdScaled(f, ZkdFieldNumber(f)) / env.reader.RateInterval());
    p->storageMeasured = 1;
}

// The record's status: 0 a process first seen since the previous dump, 1 one
// seen at or before it, 4 one that ended (its zombie reported).
template <typename R>
void ProcStatus(ZkdStoreEnv &, void *record, const prm_info &f) {
    auto *p = static_cast<R *>(record);
    const auto status = static_cast<std::int32_t>(f.value);
    p->newSinceDump = status == 0 ? 1 : status == 1 ? -1 : 0;
    p->endRecord = status == 4 ? 1 : 0;
}

// When the process started, microseconds since the epoch; 0: not known.
template <typename R>
void ProcStart(ZkdStoreEnv &, void *record, const prm_info &f) {
    const double us = ZkdFieldNumber(f);
    static_cast<R *>(record)->startTime = us > 0 ? us / 1e6 : 0.0;
}

// The process record's rows into a record of type R; `text` makes a text's
// row; `project`, `ioChar` and `systemCalls` are the rows of the three
// fields only the dump and the summary builder read (for the model's record,
// which has no member for them, rows only counted: the count of fields kept
// is the same).
#define SOL_PROC_ROWS(R, text, project, ioChar, systemCalls)                             \
    ZKD_S(401, ProcStatus<R>), ZKD_C(409), ZKD_F(402, R, pid, ZKD_TO_I32, 0),           \
        ZKD_F(403, R, uid, ZKD_TO_I32, 0), project, ZKD_F(406, R, parentPid, ZKD_TO_I32, 0), \
        ZKD_S(407, ProcPages<R>),                                                          \
        /* CPU times: nanoseconds from P720 on. */                                         \
        ZKD_F(410, R, userCpuSeconds, ZKD_TO_F32, kProcCpu),                               \
        ZKD_F(411, R, systemCpuSeconds, ZKD_TO_F32, kProcCpu),                             \
        ZKD_F(412, R, trapCpuSeconds, ZKD_TO_F32, kProcCpu),                               \
        ZKD_F(413, R, blockReadRate, ZKD_TO_F32, ISN), ZKD_F(414, R, blockWriteRate, ZKD_TO_F32, ISN), \
        text(415, command), ZKD_F(416, R, minorFaultRate, ZKD_TO_F32, ISN),                \
        ZKD_F(417, R, majorFaultRate, ZKD_TO_F32, ISN), ioChar, systemCalls,               \
        ZKD_F(420, R, swapRate, ZKD_TO_F32, ISN), text(421, userName),                     \
        ZKD_F(422, R, intervalSeconds, ZKD_TO_F32, ZKD_CV_SCALE),                          \
        ZKD_F(423, R, priority, ZKD_TO_I32, 0), text(424, ttyName),                        \
        /* Sizes the collector writes in KB stay KB. */                                    \
        ZKD_F(425, R, residentSizeKB, ZKD_TO_U64, ZKD_CV_SCALE),                           \
        ZKD_F(426, R, virtualSizeKB, ZKD_TO_U64, ZKD_CV_SCALE), ZKD_S(427, ProcLived<R>), \
        ZKD_S(428, (ProcStorageBytes<R, &R::readBytesRate>)),                              \
        ZKD_S(429, (ProcStorageBytes<R, &R::writeBytesRate>)), ZKD_S(430, ProcStart<R>)

// A text into a context record's buffer, and into a model record's own
// (cut to its room: the model keeps no more of the user and the terminal).
#define SOL_CTX_TEXT(id, member) ZKD_F(id, ZkdCtxProc, member, ZKD_TO_TEXT, 0)
#define SOL_MODEL_TEXT(id, member)                                                        \
    ZKD_F(id, ZkdModelProc, member, ZKD_TO_INLINE_TEXT,                                   \
          static_cast<std::uint8_t>(std::min<std::size_t>(sizeof ZkdModelProc::member - 1, ZKD_TEXT_MAX)))

const ZkdFieldMap kProcMap[] = {
    // The character and system call rates are the dump's and the summary
    // builder's, not the model's.
    SOL_PROC_ROWS(ZkdCtxProc, SOL_CTX_TEXT, ZKD_PROJECT(404), ZKD_F(418, ZkdCtxProc, ioCharRate, ZKD_TO_F32, IS | ZKD_CV_NOT_FOR_MODEL),
                  ZKD_F(419, ZkdCtxProc, systemCallRate, ZKD_TO_F32, IS | ZKD_CV_NOT_FOR_MODEL)),
    {},
};

// A read for the model stores the dump's process records (type 4) into
// model process records by this map; the peak records stay context records.
const ZkdFieldMap kProcModelMap[] = {
    SOL_PROC_ROWS(ZkdModelProc, SOL_MODEL_TEXT, ZKD_C(404), ZKD_C(418), ZKD_C(419)),
    {},
};

#undef SOL_PROC_ROWS
#undef SOL_CTX_TEXT
#undef SOL_MODEL_TEXT

// A read for the model stores the dump's process records into model
// records (a run of them without a call of StoreProc for each).
ZkdModelRun ProcModelRun(const ZkdReader &r, int row) {
    if (r.set()[row].type != 4 || !r.ForModel()) return {};
    return ZkdModelRun{kProcModelMap, true};
}

int StoreProc(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type != 4;
    if (const ZkdModelRun how = ProcModelRun(r, row); how.map) {
        ZkdModelProc *p = StoreKeptModelProc(r, ctx, ri, how.map);
        if (!p) return 0;
        ZkdFinishModelProc(r, ctx, p, how);
        return 1;
    }
    ZkdCtxProc *p = StoreKept(r, ctx, ri, peak ? &ctx->processPeakList : &ctx->processList, peak, kProcMap);
    if (!p) return 0;
    // The length of the dump, as its rates were made per second of it.
    if (ctx->config) p->intervalSeconds = static_cast<float>(r.Interval());
    Stamp(p->recordTime, r.StampTime());
    return 1;
}

// Physical memory: kilobytes in the file, megabytes in the context.
void CfgMemory(ZkdStoreEnv &, void *record, const prm_info &f) {
    double v = static_cast<double>(static_cast<std::uint64_t>(f.value)) / 1024;
    if (f.scale > 0) v /= f.scale;
    static_cast<ZkdCtxCfg *>(record)->memorySize = static_cast<float>(v);
}

const ZkdFieldMap kCfgMap[] = {
    ZKD_F(501, ZkdCtxCfg, collectorVersion, ZKD_TO_TEXT, 0),
    ZKD_F(502, ZkdCtxCfg, collectorName, ZKD_TO_TEXT, 0),
    ZKD_S(503, CfgMemory),
    ZKD_F(504, ZkdCtxCfg, platform, ZKD_TO_TEXT, 0),
    ZKD_F(505, ZkdCtxCfg, cpuCount, ZKD_TO_I32, 0),
    ZKD_F(506, ZkdCtxCfg, nodeName, ZKD_TO_TEXT, 0),
    ZKD_F(508, ZkdCtxCfg, systemName, ZKD_TO_TEXT, 0),
    ZKD_F(509, ZkdCtxCfg, osRelease, ZKD_TO_TEXT, 0),
    ZKD_F(510, ZkdCtxCfg, hostName, ZKD_TO_TEXT, 0),
    ZKD_F(511, ZkdCtxCfg, ipAddress, ZKD_TO_TEXT, 0),
    ZKD_F(514, ZkdCtxCfg, intervalLength, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(515, ZkdCtxCfg, peakRate, ZKD_TO_I64, 0),
    {},
};

constexpr ZkdStoreFn StoreCfg = StoreFreshCfgBy<kCfgMap>;

// Network fields kept as they stand: settings and gauges (levels). Every
// other field is a count over the interval and becomes a rate.
constexpr int kNetLevels[] = {801, 802, 803, 804, 809, 813, 852, 853, 864, 871, 872, 873, 887};

bool NetLevel(int id) {
    for (int l : kNetLevels)
        if (l == id) return true;
    return false;
}

int StoreNet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    return StoreNetFields(ri, ri.type == 22 ? &ctx->netPeak : &ctx->net, [&](const prm_info &f, ZkdCtxNet &n) {
        const int k = f.id - 801;
        if (k < 0 || k >= ZKD_NET_SLOTS) return false;
        const double v = ZkdFieldNumber(f);
        n.slots[k] = static_cast<float>(NetLevel(f.id) ? v : v / r.Interval());
        return true;
    }) != nullptr;
}

const ZkdFieldMap kHbaMap[] = {
    ZKD_F(1, ZkdCtxHBA, hbaName, ZKD_TO_TEXT, 0),
    ZKD_F(2, ZkdCtxHBA, hbaValue1, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(3, ZkdCtxHBA, hbaValue2, ZKD_TO_F32, 0),
    ZKD_F(4, ZkdCtxHBA, hbaValue3, ZKD_TO_F32, 0),
    ZKD_F(5, ZkdCtxHBA, hbaValue4, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(6, ZkdCtxHBA, hbaValue5, ZKD_TO_F32, 0),
    ZKD_F(7, ZkdCtxHBA, hbaValue6, ZKD_TO_F32, 0),
    {},
};

const ZkdFieldMap kFsMap[] = {
    // The collector writes the mount point first and the mounted resource second.
    ZKD_F(1201, ZkdCtxFileSys, mountPoint, ZKD_TO_TEXT, 0),
    ZKD_F(1202, ZkdCtxFileSys, fileSystemName, ZKD_TO_TEXT, 0),
    ZKD_F(1203, ZkdCtxFileSys, blockSize, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1204, ZkdCtxFileSys, totalBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1205, ZkdCtxFileSys, freeBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1206, ZkdCtxFileSys, availableBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1207, ZkdCtxFileSys, totalFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1208, ZkdCtxFileSys, freeFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1209, ZkdCtxFileSys, fileSize, ZKD_TO_I64, ZKD_CV_SCALE),
    {},
};

constexpr ZkdStoreFn StoreNic = StoreNicBy<kNicRatesMap>;
constexpr ZkdStoreFn StoreHba = StoreHbaBy<kHbaMap>;
constexpr ZkdStoreFn StoreFs = StoreFsBy<kFsMap>;

// ---- The reader ------------------------------------------------------------------

const ZkdStoreRule kStores[] = {
    {1, StoreCpu, kMapOnly},  {17, StoreCpu, kMapOnly}, {2, StoreDsk, kMapOnly},  {18, StoreDsk, kMapOnly},
    {3, StoreMet, kMapOnly},  {19, StoreMet, kMapOnly}, {4, StoreProc, kMapOnly, ProcModelRun}, {5, StoreCfg, kMapOnly},
    {6, StoreMac, kMapOnly},  {23, StoreMac, kMapOnly}, {8, StoreNet},            {22, StoreNet},
    {12, StoreFs, kMapOnly},  {24, StoreFs, kMapOnly},  {13, StoreHba, kMapOnly}, {29, StoreHba, kMapOnly},
    {15, StoreNic, kMapOnly}, {25, StoreNic, kMapOnly}, {16, StoreSysStat},       {26, StoreSysStat},
    {0, nullptr},
};

const ZkdBasicField kBasicFields[] = {
    {501, ZKD_BASIC_VERSION}, {506, ZKD_BASIC_NODE},     {507, ZKD_BASIC_GMT},
    {512, ZKD_BASIC_SUMMER},  {514, ZKD_BASIC_INTERVAL}, {515, ZKD_BASIC_PEAK},
    {0, ZKD_BASIC_VERSION},
};

const ZkdVersionRule kVersions[] = {
    {"P730", rec_info_list_p730.data(), 730, 0},
    {"P720", rec_info_list_p720.data(), 720, 0},
    {"P300", rec_info_list_p300.data(), 300, 0},
    {nullptr, nullptr, 0, 0},
};

constexpr int kTableOrder[] = {2, 0};

const ZkdReaderTraits kTraits = {
    "Solaris",
    5,
    7,
    701,
    kBasicFields,
    kVersions,
    false,   // versions match as substrings
    true,    // an unknown version ends the program
    rec_info_list_p730.data(),
    730,
    1000,    // peak interval in ms
    ZKD_FALLBACK_INTERVAL,
    false,
    true,
    false,   // an interval ending at the period end is not read
    false,   // nor a file starting at the period end opened
    false,
    kTableOrder,
    kStores,
};

ZkdReader &Reader() { return ReaderOf<kTraits>(); }

}  // namespace zkd_sol

int zkdsolGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime) {
    return zkd_sol::Reader().GetFileDataBasic(path, nodeName, firstTime);
}

int zkdsolGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end) {
    return zkd_sol::Reader().GetFileDataAll(path, mode, start, end);
}

int zkdsolOpenDataContext(ZkdDataContext *ctx) { return zkd_sol::Reader().OpenDataContext(ctx); }

int zkdsolReadDataContext(ZkdDataContext *ctx) { return zkd_sol::Reader().ReadDataContext(ctx); }

int zkdsolCloseDataContext(ZkdDataContext *ctx) { return zkd_sol::Reader().CloseDataContext(ctx); }

const ZkdBasicData *zkdsolBasicData() { return &zkd_sol::Reader().basic(); }

void zkdsolResetReader() { zkd_sol::Reader().Reset(); }
