// The Tru64 reader: files of the generic UNIX collector (any prefix the other
// readers do not claim), its four table sets, what each Tru64 record puts into
// the data context, and the reader's entry points. Tru64 files are
// little-endian; their interval times are read as local times, like the
// window they are compared with.
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "lib_memory.h"
#include "zkd_reader.h"
#include "zkd_reader_framework.h"
#include "zkd_reader_kit.h"

// Decodes the record types of Tru64 collector files through tables and turns them into data
// context records. A version rule picks a table set and a numeric tag, the shared reader fills the
// set's field entries, and kStores sends a record type to its Store function, which applies a
// field map and then derives what the map can't. Store functions return 1 for a kept record and 0
// otherwise. Configuration matters to the others: the page size goes into it, and process records
// take their interval length from the reader when it exists. The exported functions work on one
// common reader, so a context is opened, read and closed in that order. The flag below is raised
// by StoreCfg.
int tru64_50 = 0;

namespace zkd_t64 {

using namespace zkd_kit;

// ---- Field tables --------------------------------------------------------------

constexpr Run kCpu[] = {{101, 108, 4}};
// A run gives first id, last id and the kind or width of its fields, so {202, 207, 8} stands for
// six fields of width 8.
constexpr Run kDsk[] = {{201, 201, T}, {202, 207, 8}};
constexpr Run kMet[] = {{301, 302, 4}, {303, 330, 8}, {331, 332, 4}, {333, 334, 8}};
constexpr Run kProc[] = {{401, 406, 4}, {407, 410, 8}, {411, 411, T}, {412, 417, 8},
                         {418, 418, T}, {419, 420, 4}, {421, 421, T}};
// The ids of kProc without 416 and 421, and in another order: 411 and 418 lead, then the 8-wide
// fields, then the 4-wide ones. Runs are therefore not sorted by id, and sorting them would change
// the layout they describe.
constexpr Run kProcP720[] = {{411, 411, T}, {418, 418, T}, {407, 410, 8}, {412, 415, 8},
                             {417, 417, 8}, {401, 406, 4}, {419, 420, 4}};
constexpr Run kCfg[] = {{501, 501, 4}, {503, 503, 4}, {502, 502, T}, {504, 506, T},
                        {507, 507, 4}, {508, 510, T}, {511, 513, 4}};
// Same as kCfg with 515, the peak figure, added at the end.
constexpr Run kCfgP730[] = {{501, 501, 4}, {503, 503, 4}, {502, 502, T}, {504, 506, T},
                            {507, 507, 4}, {508, 510, T}, {511, 513, 4}, {515, 515, 4}};
constexpr Run kCtlr[] = {{601, 602, T}};
constexpr Run kDev[] = {{701, 703, T}};
constexpr Run kMac[] = {{801, 803, 4}, {804, 808, 8}, {809, 809, 4}};
constexpr Run kIntvl[] = {{901, 901, 4}};
constexpr Run kNet[] = {{1101, 1177, 4}};
constexpr Run kFs[] = {{1201, 1202, T}, {1203, 1208, 4}};
constexpr Run kNic[] = {{1501, 1501, T}, {1502, 1508, 8}};
constexpr Run kSysStat[] = {{1, 8, 8}};

// These arrays are writable on purpose of decoding, as the field values are read back from them by
// the Store functions. constinit fixes their starting state before any dynamic initialization, so
// the sets built from them below don't depend on start-up order.
constinit auto prm_info_cpu = ZKD_PRM(kCpu);
constinit auto prm_info_dsk = ZKD_PRM(kDsk);
constinit auto prm_info_met = ZKD_PRM(kMet);
constinit auto prm_info_proc = ZKD_PRM(kProc);
constinit auto prm_info_proc_p720 = ZKD_PRM(kProcP720);
constinit auto prm_info_cfg = ZKD_PRM(kCfg);
constinit auto prm_info_cfg_p730 = ZKD_PRM(kCfgP730);
constinit auto prm_info_ctlr = ZKD_PRM(kCtlr);
constinit auto prm_info_dev = ZKD_PRM(kDev);
constinit auto prm_info_mac = ZKD_PRM(kMac);
constinit auto prm_info_intvl = ZKD_PRM(kIntvl);
constinit auto prm_info_net = ZKD_PRM(kNet);
constinit auto prm_info_fs = ZKD_PRM(kFs);
constinit auto prm_info_nic = ZKD_PRM(kNic);
constinit auto prm_info_sysstat = ZKD_PRM(kSysStat);

// Header and scale lists, one pair per record type, shared by every set.
constinit TypeLists<1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26> lists;

// The classes every set has but its process and configuration tables.
#define T64_COMMON                                                                                              \
    lists.Of(1, prm_info_cpu), lists.Of(2, prm_info_dsk), lists.Of(3, prm_info_met), lists.Of(6, prm_info_ctlr), \
        lists.Of(7, prm_info_dev), lists.Of(8, prm_info_mac), lists.Of(9, prm_info_intvl), lists.Of(11, prm_info_net)

// The widest set. Types 17 to 19 and 21 to 26 reuse the field tables of ordinary types: 17, 18 and
// 19 those of 1, 2 and 3, then 21 that of 4, 22 that of 11, 23 that of 8, 24 that of 12, 25 that
// of 15 and 26 that of 16. A change to a shared table thus changes both types.
constexpr Cls kSetP730[] = {
    T64_COMMON, lists.Of(4, prm_info_proc_p720), lists.Of(5, prm_info_cfg_p730), lists.Of(12, prm_info_fs),
    lists.Of(15, prm_info_nic), lists.Of(16, prm_info_sysstat), lists.Of(17, prm_info_cpu),
    lists.Of(18, prm_info_dsk), lists.Of(19, prm_info_met), lists.Of(21, prm_info_proc_p720),
    lists.Of(22, prm_info_net), lists.Of(23, prm_info_mac), lists.Of(24, prm_info_fs), lists.Of(25, prm_info_nic),
    lists.Of(26, prm_info_sysstat)};
// Takes the newer process layout but the configuration table without 515, and has no type 16 or
// peak types.
constexpr Cls kSetP720[] = {T64_COMMON, lists.Of(4, prm_info_proc_p720), lists.Of(5, prm_info_cfg),
                            lists.Of(12, prm_info_fs), lists.Of(15, prm_info_nic)};
constexpr Cls kSetV53[] = {T64_COMMON, lists.Of(4, prm_info_proc), lists.Of(5, prm_info_cfg),
                           lists.Of(12, prm_info_fs)};
// Smallest set: neither file systems (12) nor network interfaces (15).
constexpr Cls kSetV51[] = {T64_COMMON, lists.Of(4, prm_info_proc), lists.Of(5, prm_info_cfg)};

#undef T64_COMMON

// Store functions index the chosen set by row, so a row number is valid just for the set it was
// found in.
constinit auto rec_info_list_p730 = MakeSet(kSetP730);
constinit auto rec_info_list_p720 = MakeSet(kSetP720);
constinit auto rec_info_listV53 = MakeSet(kSetV53);
constinit auto rec_info_listV51 = MakeSet(kSetV51);

// ---- Storing the records ---------------------------------------------------------

constexpr std::uint8_t IS = ZKD_CV_INTERVAL | ZKD_CV_SCALE;
// Used for process rates, which are already per second: they are scaled and kept from going
// negative, but not divided by the interval as IS does.
constexpr std::uint8_t SN = ZKD_CV_SCALE | ZKD_CV_NOT_NEGATIVE;

// Interval records carry the interval's local time, the configuration and
// device records the file's first interval time (local too).

// Machine: processor times in ticks over a tick rate (809).
enum { kMacTicks };
// The tick rate is a divisor and has no place in the machine record, so it is parked in the
// scratch area, where StoreMac picks it up once the whole map has been applied.
void MacTicks(ZkdStoreEnv &env, void *, const prm_info &f) {
    env.scratch[kMacTicks] = static_cast<std::int32_t>(f.value);
    env.seen[kMacTicks] = true;
}

// The five times land in the record as raw ticks and stay so until StoreMac divides them.
const ZkdFieldMap kMacMap[] = {
    ZKD_F(801, ZkdCtxMac, cpuId, ZKD_TO_I32, 0),
    ZKD_F(804, ZkdCtxMac, userTime, ZKD_TO_F64, 0),
    ZKD_F(805, ZkdCtxMac, niceTime, ZKD_TO_F64, 0),
    ZKD_F(806, ZkdCtxMac, systemTime, ZKD_TO_F64, 0),
    ZKD_F(807, ZkdCtxMac, idleTime, ZKD_TO_F64, 0),
    ZKD_F(808, ZkdCtxMac, waitTime, ZKD_TO_F64, 0),
    ZKD_S(809, MacTicks),
    {},
};

// Links a new record into the machine list first and fills it there, so a record that proves
// useless has to be taken off the head again before returning.
int StoreMac(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    ZkdCtxMac *mac = NewIn(r, &ctx->machineList);
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    const int kept = ZkdApplyFieldMap(env, mac, ri.prm, kMacMap);
    const double ticks = env.scratch[kMacTicks];
    // Scratch starts at zero, so a record without field 809 fails this test just like one with a
    // zero or negative tick rate. That keeps the divisor below from being built on a missing rate.
    if (kept == 0 || !(ticks > 0)) {
        DropHead(&ctx->machineList);
        return 0;
    }
    // Percentages of the interval.
    const double d = ticks * r.Interval() / 100;
    // With 100 ticks per second and an interval of 600 seconds, d is 100 * 600 / 100 = 600, so
    // 30000 user ticks become 50 percent.
    mac->userTime /= d;
    mac->niceTime /= d;
    mac->systemTime /= d;
    mac->idleTime /= d;
    mac->waitTime /= d;
    Stamp(mac->recordTime, r.StampTime());
    return 1;
}

const ZkdFieldMap kCpuMap[] = {
    ZKD_F(104, ZkdCtxCpu, readCallRate, ZKD_TO_F32, IS),
    ZKD_F(105, ZkdCtxCpu, writeCallRate, ZKD_TO_F32, IS),
    ZKD_F(106, ZkdCtxCpu, forkCallRate, ZKD_TO_F32, IS),
    ZKD_F(107, ZkdCtxCpu, systemCallRate, ZKD_TO_F32, IS),
    {},
};

constexpr ZkdStoreFn StoreCpu = StoreCpuBy<kCpuMap>;

// Operations and bytes are counts over the interval and become rates; the times are averages and
// are just scaled. StoreDsk needs both in this form.
const ZkdFieldMap kDskMap[] = {
    ZKD_F(201, ZkdCtxDsk, diskName, ZKD_TO_TEXT, 0),
    ZKD_F(202, ZkdCtxDsk, ioRate, ZKD_TO_F32, IS),
    ZKD_F(203, ZkdCtxDsk, bytesRate, ZKD_TO_F32, IS),
    ZKD_C(204),
    ZKD_F(205, ZkdCtxDsk, waitTime, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(206, ZkdCtxDsk, serviceTime, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(207, ZkdCtxDsk, tru64Disk207, ZKD_TO_F32, ZKD_CV_SCALE),
    {},
};

// A disk record is always kept.
int StoreDsk(ZkdReader &r, ZkdDataContext *ctx, int row) {
    // The count returned by the field map is ignored here, unlike in StoreMac, which is why a
    // record with no field still stays in the list.
    const rec_info &ri = r.set()[row];
    ZkdCtxDsk *d = NewIn(r, &ctx->diskList);
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    ZkdApplyFieldMap(env, d, ri.prm, kDskMap);
    // Without any transfer in the interval the average times say nothing, so they and the figures
    // derived from them are set to zero.
    if (d->ioRate * r.Interval() > 0) {
        d->responseTime = d->serviceTime + d->waitTime;
        // Dividing by 1000 takes the times as milliseconds. At 50 operations per second with 8 ms
        // service and 2 ms wait, the response time is 10 ms, the busy fraction 0.4 and the queue
        // length 0.5. The response time must be set first, as the queue length uses it.
        d->busyFraction = d->ioRate * d->serviceTime / 1000;
        d->queueLength = d->ioRate * d->responseTime / 1000;
    } else {
        d->serviceTime = 0;
        d->waitTime = 0;
        d->responseTime = 0;
        d->busyFraction = 0;
        d->queueLength = 0;
    }
    // Called after the map, because the disk name it works with comes from field 201.
    zkdStoreDataContextDskName(ctx, d);
    Stamp(d->recordTime, r.StampTime());
    return 1;
}

// The page size belongs to the configuration, not the metric record being filled. If no
// configuration has been stored yet, the value is dropped.
void MetPageSize(ZkdStoreEnv &env, void *, const prm_info &f) {
    if (env.ctx->config) env.ctx->config->pageSize = static_cast<std::int32_t>(static_cast<std::uint64_t>(f.value));
}

constexpr std::uint8_t I = ZKD_CV_INTERVAL;

const ZkdFieldMap kMetMap[] = {
    ZKD_F(301, ZkdCtxMet, swapUsed, ZKD_TO_F64, 0),
    ZKD_F(302, ZkdCtxMet, swapFree, ZKD_TO_F64, 0),
    ZKD_F(303, ZkdCtxMet, blockReads, ZKD_TO_F32, 0),
    ZKD_F(304, ZkdCtxMet, blockWrites, ZKD_TO_F32, 0),
    ZKD_F(305, ZkdCtxMet, logicalReads, ZKD_TO_F32, 0),
    ZKD_F(306, ZkdCtxMet, logicalWrites, ZKD_TO_F32, 0),
    ZKD_F(307, ZkdCtxMet, rawReads, ZKD_TO_F32, 0),
    ZKD_F(308, ZkdCtxMet, rawWrites, ZKD_TO_F32, 0),
    ZKD_S(309, MetPageSize),
    ZKD_F(310, ZkdCtxMet, freeMemory, ZKD_TO_F64, 0),
    ZKD_F(311, ZkdCtxMet, hpuxMetric303, ZKD_TO_F64, 0),
    ZKD_F(312, ZkdCtxMet, tru64Metric312, ZKD_TO_F64, 0),
    ZKD_F(313, ZkdCtxMet, residentSystemPages, ZKD_TO_F64, 0),
    ZKD_F(325, ZkdCtxMet, cachePages, ZKD_TO_F64, 0),
    ZKD_F(314, ZkdCtxMet, zfodRate, ZKD_TO_F32, I),
    ZKD_F(315, ZkdCtxMet, pagingRate, ZKD_TO_F32, I),
    ZKD_F(316, ZkdCtxMet, pagesInRate, ZKD_TO_F32, I),
    ZKD_F(317, ZkdCtxMet, pagesOutRate, ZKD_TO_F32, I),
    ZKD_F(318, ZkdCtxMet, faultRate, ZKD_TO_F32, I),
    ZKD_F(319, ZkdCtxMet, cowFaultRate, ZKD_TO_F32, I),
    ZKD_F(333, ZkdCtxMet, pageOutRate, ZKD_TO_F32, I),
    ZKD_F(334, ZkdCtxMet, pageInRate, ZKD_TO_F32, I),
    ZKD_C(328),
    ZKD_C(329),
    ZKD_C(331),
    ZKD_C(332),
    {},
};

// Metrics are a single record in the context rather than a list. A null result means nothing was
// kept, and then there is nothing to stamp.
int StoreMet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    ZkdCtxMet *m = StoreSingle(r, ctx, r.set()[row], &ctx->metric, false, kMetMap);
    if (!m) return 0;
    Stamp(m->recordTime, r.StampTime());
    return 1;
}

// CPU seconds: microseconds from P720 on.
template <float ZkdCtxProc::*Member>
void ProcCpu(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // The unit depends on the tag of the matched version rule, not on the field. With tag 720 or
    // 730 a raw 2500000 becomes 2.5 seconds, while with 510 or 530 it is taken as seconds already.
    double v = ZkdFieldNumber(f);
    if (env.reader.versionTag() >= 720) v /= 1e6;
    // A scale of 0 or 1 leaves the value alone, which also avoids dividing by zero.
    if (f.scale > 1) v /= f.scale;
    // Negative times are stored as 0.
    static_cast<ZkdCtxProc *>(record)->*Member = v < 0 ? 0.0f : static_cast<float>(v);
}

// Sizes in bytes, kept in KB.
void ProcText(ZkdStoreEnv &, void *record, const prm_info &f) {
    // One source field fills two members, so text size and virtual size are equal for Tru64.
    // Division drops the remainder: 8192 gives 8, and anything under 1024 gives 0.
    auto *p = static_cast<ZkdCtxProc *>(record);
    p->textResidentSize = p->virtualSizeKB = static_cast<std::uint64_t>(f.value) / 1024;
}
void ProcData(ZkdStoreEnv &, void *record, const prm_info &f) {
    // Likewise, the data size doubles as the resident size.
    auto *p = static_cast<ZkdCtxProc *>(record);
    p->dataResidentSize = p->residentSizeKB = static_cast<std::uint64_t>(f.value) / 1024;
}
void ProcStack(ZkdStoreEnv &, void *record, const prm_info &f) {
    // On an unsigned value the shift by 10 equals the division by 1024 used for text and data.
    static_cast<ZkdCtxProc *>(record)->stackResidentSize = static_cast<std::uint64_t>(f.value) >> 10;
}

// Serves both process layouts. Records in the kProcP720 layout have no 416 or 421, so stack size
// and terminal name get no value from them.
const ZkdFieldMap kProcMap[] = {
    ZKD_F(402, ZkdCtxProc, pid, ZKD_TO_I32, 0),
    ZKD_F(405, ZkdCtxProc, parentPid, ZKD_TO_I32, 0),
    ZKD_F(403, ZkdCtxProc, uid, ZKD_TO_I32, 0),
    ZKD_F(404, ZkdCtxProc, gid, ZKD_TO_I32, 0),
    ZKD_C(406),
    ZKD_F(411, ZkdCtxProc, command, ZKD_TO_TEXT, 0),
    ZKD_F(418, ZkdCtxProc, userName, ZKD_TO_TEXT, 0),
    ZKD_F(421, ZkdCtxProc, ttyName, ZKD_TO_TEXT, 0),
    ZKD_S(407, ProcCpu<&ZkdCtxProc::userCpuSeconds>),
    ZKD_S(408, ProcCpu<&ZkdCtxProc::systemCpuSeconds>),
    ZKD_F(409, ZkdCtxProc, blockReadRate, ZKD_TO_F32, SN),
    ZKD_F(410, ZkdCtxProc, blockWriteRate, ZKD_TO_F32, SN),
    ZKD_F(412, ZkdCtxProc, minorFaultRate, ZKD_TO_F32, SN),
    ZKD_F(413, ZkdCtxProc, majorFaultRate, ZKD_TO_F32, SN),
    ZKD_F(417, ZkdCtxProc, swapRate, ZKD_TO_F32, SN),
    ZKD_S(414, ProcText),
    ZKD_S(415, ProcData),
    ZKD_S(416, ProcStack),
    ZKD_F(419, ZkdCtxProc, intervalSeconds, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(420, ZkdCtxProc, priority, ZKD_TO_I32, 0),
    {},
};

// Field 419 first sets intervalSeconds through the map; when a configuration is present, the
// reader's own interval then replaces it. Without one, the value from the record stands. The
// replacement has to come after StoreKept, or the map would overwrite it.
int StoreProc(ZkdReader &r, ZkdDataContext *ctx, int row) {
    ZkdCtxProc *p = StoreKept(r, ctx, r.set()[row], &ctx->processList, false, kProcMap);
    if (!p) return 0;
    // The length of the dump, as its rates were made per second of it.
    if (ctx->config) p->intervalSeconds = static_cast<float>(r.Interval());
    Stamp(p->recordTime, r.StampTime());
    return 1;
}

// Physical memory in KB (scaled), MB in the context.
void CfgMemory(ZkdStoreEnv &, void *record, const prm_info &f) {
    // With a scale of 1, a value of 4096000 becomes 4096; with a scale of 10 it becomes 409.6. A
    // scale of 0 or less skips the division, so the number is stored unconverted.
    double v = static_cast<std::int32_t>(f.value);
    if (f.scale > 0) v /= static_cast<double>(f.scale) * 1000;
    static_cast<ZkdCtxCfg *>(record)->memorySize = static_cast<float>(v);
}

// Fields 507, 511 and 512 have no entry here; 507 and 511 are used through kBasicFields instead.
const ZkdFieldMap kCfgMap[] = {
    ZKD_S(501, CfgMemory),
    ZKD_F(502, ZkdCtxCfg, platform, ZKD_TO_TEXT, 0),
    ZKD_F(503, ZkdCtxCfg, cpuCount, ZKD_TO_I32, 0),
    ZKD_F(504, ZkdCtxCfg, nodeName, ZKD_TO_TEXT, 0),
    ZKD_F(505, ZkdCtxCfg, collectorVersion, ZKD_TO_TEXT, 0),
    ZKD_F(506, ZkdCtxCfg, collectorName, ZKD_TO_TEXT, 0),
    ZKD_F(508, ZkdCtxCfg, systemName, ZKD_TO_TEXT, 0),
    ZKD_F(509, ZkdCtxCfg, osRelease, ZKD_TO_TEXT, 0),
    ZKD_F(510, ZkdCtxCfg, hostName, ZKD_TO_TEXT, 0),
    ZKD_F(513, ZkdCtxCfg, intervalLength, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(515, ZkdCtxCfg, peakRate, ZKD_TO_I64, 0),
    {},
};

// The configuration record is kept across files and overwritten field by
// field.
int StoreCfg(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    // Allocated for the first configuration record and reused by later ones, so a field that a
    // later record lacks can keep its earlier value.
    if (!ctx->config) zkdAllocateCtxRecord(&ctx->config, ZKD_KIND_CFG);
    ZkdCtxCfg *c = ctx->config;
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    // If nothing was kept the record is released, even when it was filled by an earlier file.
    if (ZkdApplyFieldMap(env, c, ri.prm, kCfgMap) == 0) {
        zkdFreeCtxRecord(&ctx->config, ZKD_KIND_CFG);
        return 0;
    }
    // Both texts may be null, so they are tested before the comparison. Just the first four
    // characters of the release count: V5.0 and V5.0A match, V5.1 does not. The flag is set here
    // and not cleared when another system follows.
    if (c->systemName && c->osRelease && std::strcmp(c->systemName, "OSF1") == 0 &&
        std::strncmp(c->osRelease, "V5.0", 4) == 0)
        tru64_50 = 1;
    return FinishCfg(r, c);
}

const ZkdFieldMap kDevMap[] = {
    ZKD_F(701, ZkdCtxDev, deviceName, ZKD_TO_TEXT, 0),
    ZKD_F(702, ZkdCtxDev, mappedName, ZKD_TO_TEXT, 0),
    {},
};

// Device records stay until the context is closed; the newest comes first.
int StoreDev(ZkdReader &r, ZkdDataContext *ctx, int row) {
    // The mapping also leaves field 703 out; a record is kept or refused by StoreKept, and the
    // stamp needs a record to write to.
    ZkdCtxDev *dev = StoreKept(r, ctx, r.set()[row], &ctx->deviceList, false, kDevMap);
    if (!dev) return 0;
    Stamp(dev->recordTime, r.basic().firstTime);
    return 1;
}

// Network: slot k takes field 1101 + k as a rate, except slot 34, a level.
int StoreNet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    // StoreNetFields offers the fields to this function, whose answer tells whether a field
    // belongs to a slot.
    return StoreNetFields(r.set()[row], &ctx->net, [&](const prm_info &f, ZkdCtxNet &n) {
        const int k = f.id - 1101;
        // Slots run from 0 to 76 for fields 1101 to 1177, the range of kNet. The check guards the
        // array index below, so it must follow any change to that table.
        if (k < 0 || k > 76) return false;
        const double v = static_cast<std::int32_t>(f.value);
        // Over 600 seconds, a value of 1200 in field 1105 puts 2 into slot 4, while the same value
        // in field 1135 goes into slot 34 as 1200.
        n.slots[k] = static_cast<float>(k == 34 ? v : v / r.Interval());
        return true;
    }) != nullptr;
}

// File-system names are held to 33 characters.
template <char *ZkdCtxFileSys::*Member>
void FsName(ZkdStoreEnv &, void *record, const prm_info &f) {
    // A missing text counts as length 0, whatever its length field says. The limit below cuts a
    // 40-character name to 33 and leaves one of 33 or fewer whole.
    const std::size_t n = f.text ? static_cast<std::size_t>(f.textLength) : 0;
    zkdCopyCtxText(static_cast<ZkdCtxFileSys *>(record)->*Member, f.text, n > 32 ? 33 : n);
}

const ZkdFieldMap kFsMap[] = {
    ZKD_S(1201, FsName<&ZkdCtxFileSys::mountPoint>),
    ZKD_S(1202, FsName<&ZkdCtxFileSys::fileSystemName>),
    ZKD_F(1203, ZkdCtxFileSys, blockSize, ZKD_TO_I64, 0),
    ZKD_F(1204, ZkdCtxFileSys, totalBlocks, ZKD_TO_I64, 0),
    ZKD_F(1205, ZkdCtxFileSys, freeBlocks, ZKD_TO_I64, 0),
    ZKD_F(1206, ZkdCtxFileSys, availableBlocks, ZKD_TO_I64, 0),
    {},
};

// No time is stamped here, unlike in most of the other list stores.
int StoreFs(ZkdReader &r, ZkdDataContext *ctx, int row) {
    return StoreKept(r, ctx, r.set()[row], &ctx->fileSysList, false, kFsMap) != nullptr;
}

// The seven counters have no scale flag; they are divided by the interval alone.
const ZkdFieldMap kNicMap[] = {
    ZKD_F(1501, ZkdCtxNIC, nicName, ZKD_TO_TEXT, 0),
    ZKD_F(1502, ZkdCtxNIC, inPacketRate, ZKD_TO_F32, I),
    ZKD_F(1503, ZkdCtxNIC, inByteRate, ZKD_TO_F32, I),
    ZKD_F(1504, ZkdCtxNIC, inErrorRate, ZKD_TO_F32, I),
    ZKD_F(1505, ZkdCtxNIC, outPacketRate, ZKD_TO_F32, I),
    ZKD_F(1506, ZkdCtxNIC, outByteRate, ZKD_TO_F32, I),
    ZKD_F(1507, ZkdCtxNIC, outErrorRate, ZKD_TO_F32, I),
    ZKD_F(1508, ZkdCtxNIC, collisionRate, ZKD_TO_F32, I),
    {},
};

// NIC records stay in their list even without a field (type 15 only: the
// peak records are not stored).
constexpr ZkdStoreFn StoreNic = StoreNicBy<kNicMap>;

// ---- The reader ------------------------------------------------------------------

// Controller records (6), system statistics (16) and the peak records (17 to
// 26) are decoded and not stored.
const ZkdStoreRule kStores[] = {
    {1, StoreCpu}, {2, StoreDsk}, {3, StoreMet}, {4, StoreProc, kMapOnly}, {5, StoreCfg}, {7, StoreDev},
    {8, StoreMac}, {11, StoreNet}, {12, StoreFs}, {15, StoreNic}, {0, nullptr},
};

// Draws on the configuration fields for the reader's own basic data, separately from kCfgMap. An
// id of 0 ends the table, so the kind beside it has no meaning.
const ZkdBasicField kBasicFields[] = {
    {504, ZKD_BASIC_NODE},   {505, ZKD_BASIC_VERSION},  {507, ZKD_BASIC_GMT},
    {511, ZKD_BASIC_SUMMER}, {513, ZKD_BASIC_INTERVAL}, {515, ZKD_BASIC_PEAK},
    {0, ZKD_BASIC_VERSION},
};

// Ties a version text to a table set and a tag. P300 is read as 530, and V520 and V505 as 510. The
// tag matters beyond the set: ProcCpu takes 720 and above as microseconds, so a new rule needs a
// tag that fits the unit of its files. The row with a null text ends the table.
const ZkdVersionRule kVersions[] = {
    {"P730", rec_info_list_p730.data(), 730, 0, ZKD_MATCH_CONTAINS},
    {"P720", rec_info_list_p720.data(), 720, 0, ZKD_MATCH_CONTAINS},
    {"P300", rec_info_listV53.data(), 530, 0, ZKD_MATCH_EQUALS},
    {"V530", rec_info_listV53.data(), 530, 0, ZKD_MATCH_EQUALS},
    {"V520", rec_info_listV51.data(), 510, 0, ZKD_MATCH_EQUALS},
    {"V510", rec_info_listV51.data(), 510, 0, ZKD_MATCH_EQUALS},
    {"V505", rec_info_listV51.data(), 510, 0, ZKD_MATCH_EQUALS},
    {nullptr, nullptr, 0, 0},
};

// Standard output is flushed first so that earlier messages appear before the error. A null text
// prints as empty, since passing null to %s is undefined.
void UnknownVersion(const char *text) {
    std::fflush(stdout);
    std::fprintf(stderr, "\nERROR : Unrecognized Data Collector Version %s\n", text ? text : "");
    std::fflush(stderr);
    LibFatalExit(1);
}

constexpr int kTableOrder[] = {0};

// Values are matched to members by position, so one inserted or moved shifts the meaning of those
// after it. 5 and 9 are the configuration and interval record types of the sets above, and 901 is
// the one field of kIntvl.
const ZkdReaderTraits kTraits = {
    "Tru64",
    5,
    9,
    901,
    kBasicFields,
    kVersions,
    false,
    true,    // an unknown version ends the program
    rec_info_list_p730.data(),
    730,
    0,       // the peak figure is kept as the file gives it
    ZKD_FALLBACK_INTERVAL,
    false,
    true,    // interval times are shifted to local time once, like the window
    true,    // an interval ending at the period end is read
    true,    // and a file starting at the period end opened
    false,
    kTableOrder,
    kStores,
    UnknownVersion,
    0,
    false,
};

// The exported functions all go through here, so what one call leaves in the reader is what the
// next one finds.
ZkdReader &Reader() { return ReaderOf<kTraits>(); }

}  // namespace zkd_t64

int zkdunixGetFileDataBasic(const char *path, char *nodeName, std::int32_t *firstTime) {
    std::time_t first = 0;
    const int answer = zkd_t64::Reader().GetFileDataBasic(path, nodeName, &first);
    // The time is handed out just when the answer is 1; otherwise the caller's variable is left
    // untouched. A null pointer is accepted for callers who don't want it. The value is narrowed
    // to 32 bits.
    if (answer == 1 && firstTime) *firstTime = static_cast<std::int32_t>(first);
    return answer;
}

int zkdunixGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end) {
    return zkd_t64::Reader().GetFileDataAll(path, mode, start, end);
}

int zkdunixOpenDataContext(ZkdDataContext *ctx) { return zkd_t64::Reader().OpenDataContext(ctx); }

int zkdunixReadDataContext(ZkdDataContext *ctx) { return zkd_t64::Reader().ReadDataContext(ctx); }

int zkdunixCloseDataContext(ZkdDataContext *ctx) { return zkd_t64::Reader().CloseDataContext(ctx); }

// Points into the reader's own data, so the caller must not free it and should expect later reader
// calls to change what it shows.
const ZkdBasicData *zkdunixBasicData() { return &zkd_t64::Reader().basic(); }

void zkdunixResetReader() { zkd_t64::Reader().Reset(); }
