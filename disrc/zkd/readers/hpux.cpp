// The HP-UX reader: the P730, P720, P300, V530 and V51 table sets (the P
// versions also with 64-bit counters), what each HP-UX record puts into the
// data context, and the reader's entry points.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "lib_memory.h"
#include "zkd_reader.h"
#include "zkd_reader_framework.h"
#include "zkd_reader_kit.h"

namespace zkd_hpux {

using namespace zkd_kit;

// ---- Field tables --------------------------------------------------------------

constexpr Run kCpu[] = {{101, 116, 4}};
// Each run gives a first id, a last id and a width, with T for text. 205 and 206 already have 8
// bytes in this 32-bit table, so the 64-bit variant widens only 202 to 204 and 207 to 208.
constexpr Run kDsk[] = {{201, 201, T}, {202, 204, 4}, {205, 206, 8}, {207, 208, 4}};
constexpr Run kDsk64[] = {{201, 201, T}, {202, 208, 8}};
constexpr Run kMet[] = {{301, 301, 8}, {302, 328, 4}};
// The widening is not uniform: 302, 324 and 325 stay at 4 bytes between 8-byte neighbours. One
// wrong boundary would give a field the wrong width, so the runs must stay in step with the record
// layout.
constexpr Run kMet64[] = {{301, 301, 8}, {302, 302, 4}, {303, 323, 8}, {324, 325, 4}, {326, 328, 8}};
constexpr Run kProc[] = {{401, 416, 4}, {417, 418, T}};
constexpr Run kProc64[] = {{401, 405, 4}, {406, 414, 8}, {415, 415, 4}, {416, 416, 8}, {417, 418, T}};
constexpr Run kCfg[] = {{501, 502, T}, {503, 503, 8}, {504, 505, T}, {506, 506, 4}, {507, 507, T},
                        {508, 508, 4}, {509, 511, T}, {512, 515, 4}};
constexpr Run kIntvl[] = {{601, 601, 4}};
constexpr Run kIntvl64[] = {{601, 601, 8}};
constexpr Run kNet1020[] = {{701, 765, 4}};
constexpr Run kMac[] = {{801, 812, 4}};
constexpr Run kFs[] = {{901, 902, T}, {903, 909, 4}};
constexpr Run kNet11[] = {{1001, 1100, 4}};
// Ids here start at 1 and overlap those of kSysStat, so an id identifies a field only together
// with its record type.
constexpr Run kHba[] = {{1, 1, T}, {2, 7, 8}};
constexpr Run kNic[] = {{1501, 1501, T}, {1502, 1508, 8}};
constexpr Run kSysStat[] = {{1, 8, 8}};

// These tables are not const, because the store functions read a record's values from the same
// entries that describe its fields (value, text, textLength). A class and its peak twin name the
// same table, so it cannot hold a record of each at once.
constinit auto prm_info_cpu = ZKD_PRM(kCpu);
constinit auto prm_info_dsk = ZKD_PRM(kDsk);
constinit auto prm_info_dsk_64 = ZKD_PRM(kDsk64);
constinit auto prm_info_met = ZKD_PRM(kMet);
constinit auto prm_info_met_64 = ZKD_PRM(kMet64);
constinit auto prm_info_proc = ZKD_PRM(kProc);
constinit auto prm_info_proc_64 = ZKD_PRM(kProc64);
constinit auto prm_info_cfg = ZKD_PRM(kCfg);
constinit auto prm_info_intvl = ZKD_PRM(kIntvl);
constinit auto prm_info_intvl_P300_64 = ZKD_PRM(kIntvl64);
constinit auto prm_info_net = ZKD_PRM(kNet1020);
constinit auto prm_info_mac = ZKD_PRM(kMac);
constinit auto prm_info_fs = ZKD_PRM(kFs);
constinit auto prm_info_net_hpux11 = ZKD_PRM(kNet11);
constinit auto prm_info_hba = ZKD_PRM(kHba);
constinit auto prm_info_nic = ZKD_PRM(kNic);
constinit auto prm_info_sysstat = ZKD_PRM(kSysStat);

// Header and scale lists; a class and its peak twin share them.
constinit TypeLists<1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 16> lists;

// The part that all versions have. The four parameters are the tables whose widths differ between
// the 32-bit and 64-bit sets; the machine, CPU, configuration and 10.20 network tables are fixed.
#define HPUX_V51(dsk, met, proc, intvl)                                                                   \
    lists.Of(8, prm_info_mac), lists.Of(1, prm_info_cpu), lists.Of(2, dsk), lists.Of(3, met),             \
        lists.Of(4, proc), lists.Of(5, prm_info_cfg), lists.Of(6, intvl), lists.Of(7, prm_info_net)
#define HPUX_FS lists.Of(9, prm_info_fs)
#define HPUX_NET11 lists.Of(11, prm_info_net_hpux11)
#define HPUX_NIC lists.Of(15, prm_info_nic)
// Peak network records have the 11 form: its header, scale and fields (a
// header list shared with the 10.20 form would decode one form by the other's
// field order).
#define HPUX_P730(dsk, met, proc)                                                                         \
    lists.Of(13, prm_info_hba), lists.Of(16, prm_info_sysstat), lists.Of(17, prm_info_cpu, 1),           \
        lists.Of(18, dsk, 2), lists.Of(19, met, 3), lists.Of(21, proc, 4), lists.Of(22, prm_info_net_hpux11, 11), \
        lists.Of(23, prm_info_mac, 8), lists.Of(24, prm_info_fs, 9), lists.Of(25, prm_info_nic, 15),    \
        lists.Of(26, prm_info_sysstat, 16), lists.Of(29, prm_info_hba, 13)

// The 64-bit set has the same record types as kSetP730 and swaps only the disk, metric, process
// and interval tables. A set that mixed the two kinds would describe some fields at the wrong
// width.
constexpr Cls kSetP730_64[] = {HPUX_V51(prm_info_dsk_64, prm_info_met_64, prm_info_proc_64, prm_info_intvl_P300_64),
                               HPUX_FS, HPUX_NET11, HPUX_NIC,
                               HPUX_P730(prm_info_dsk_64, prm_info_met_64, prm_info_proc_64)};
constexpr Cls kSetP730[] = {HPUX_V51(prm_info_dsk, prm_info_met, prm_info_proc, prm_info_intvl), HPUX_FS, HPUX_NET11,
                            HPUX_NIC, HPUX_P730(prm_info_dsk, prm_info_met, prm_info_proc)};
// P720 is P730 without the HPUX_P730 group, so it has no peak twins and neither type 13 nor type
// 16.
constexpr Cls kSetP720_64[] = {HPUX_V51(prm_info_dsk_64, prm_info_met_64, prm_info_proc_64, prm_info_intvl_P300_64),
                               HPUX_FS, HPUX_NET11, HPUX_NIC};
constexpr Cls kSetP720[] = {HPUX_V51(prm_info_dsk, prm_info_met, prm_info_proc, prm_info_intvl), HPUX_FS, HPUX_NET11,
                            HPUX_NIC};
// P300 also lacks the interface record, type 15.
constexpr Cls kSetP300_64[] = {HPUX_V51(prm_info_dsk_64, prm_info_met_64, prm_info_proc_64, prm_info_intvl_P300_64),
                               HPUX_FS, HPUX_NET11};
constexpr Cls kSetP300[] = {HPUX_V51(prm_info_dsk, prm_info_met, prm_info_proc, prm_info_intvl), HPUX_FS, HPUX_NET11};
// V530 keeps the file system record but has no type 11, so its network data comes only in the
// 10.20 form, type 7.
constexpr Cls kSetV530[] = {HPUX_V51(prm_info_dsk, prm_info_met, prm_info_proc, prm_info_intvl), HPUX_FS};
constexpr Cls kSetV51[] = {HPUX_V51(prm_info_dsk, prm_info_met, prm_info_proc, prm_info_intvl)};

#undef HPUX_V51
#undef HPUX_FS
#undef HPUX_NET11
#undef HPUX_NIC
#undef HPUX_P730

// Each set becomes a table of its own, and kVersions hands its data() to the reader. Sets differ
// in length and rows, which is why the store functions look at the record type and not at the row
// number.
constinit auto rec_info_list_p730_64 = MakeSet(kSetP730_64);
constinit auto rec_info_list_p730 = MakeSet(kSetP730);
constinit auto rec_info_list_p720_64 = MakeSet(kSetP720_64);
constinit auto rec_info_list_p720 = MakeSet(kSetP720);
constinit auto rec_info_listP300_64 = MakeSet(kSetP300_64);
constinit auto rec_info_listP300 = MakeSet(kSetP300);
constinit auto rec_info_listV530 = MakeSet(kSetV530);
constinit auto rec_info_listV51 = MakeSet(kSetV51);

// ---- Values --------------------------------------------------------------------

// A field at its width: an int32 signed, an 8-byte field unsigned.
double Value(const prm_info &f) { return ZkdFieldNumber(f); }

// Compares the numeric tag from kVersions, not the version text: 300, 510 and 530 are before 720,
// while 720 and 730 are not.
bool Before720(const ZkdReader &r) { return r.versionTag() < 720; }

// Short names for the flag combinations in the field maps. The choice matters per field: a counter
// needs the interval flag to become a rate, while a level or a total must not have it.
constexpr std::uint8_t I = ZKD_CV_INTERVAL;
constexpr std::uint8_t IS = ZKD_CV_INTERVAL | ZKD_CV_SCALE;
constexpr std::uint8_t ISN = IS | ZKD_CV_NOT_NEGATIVE;

// ---- CPU ----------------------------------------------------------------------------

// v / interval in single precision, then / scale.
template <double ZkdCtxCpu::*Member>
void CpuTime(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // The quotient is rounded to float before the scale is applied. Moving the cast outward would
    // change the last digits of the results.
    static_cast<ZkdCtxCpu *>(record)->*Member = ZkdScaled(f, static_cast<float>(Value(f) / env.reader.Interval()));
}

// Nice time exists only for the collectors that measured it.
void CpuNice(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // The version text comes from the configuration in the context, so a configuration must be
    // there before the CPU record is stored. Without one the empty text matches none of the names
    // and niceTime is not set here.
    const ZkdCtxCfg *cfg = env.ctx->config;
    const char *v = cfg && cfg->collectorVersion ? cfg->collectorVersion : "";
    // V525 and V530 must match exactly, while 540 and P300 may stand anywhere in the text, so
    // P300_64 qualifies too. V510, V520, P720 and P730 do not.
    if (std::strcmp(v, "V525") == 0 || std::strcmp(v, "V530") == 0 || std::strstr(v, "540") ||
        std::strstr(v, "P300"))
        CpuTime<&ZkdCtxCpu::niceTime>(env, record, f);
}

// Whole processes in the run queue per second.
void CpuRunQueue(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // Both operands are whole numbers, so the fraction is lost: 1000 over 300 seconds gives 3, and
    // 299 gives 0. An interval below one second truncates to 0 and takes the zero branch, which
    // avoids an integer division by zero.
    const auto iv = static_cast<long long>(env.reader.Interval());
    static_cast<ZkdCtxCpu *>(record)->runQueueRate =
        iv > 0 ? static_cast<float>(static_cast<long long>(Value(f)) / iv) : 0.0f;
}

// Links field ids to members. The ZKD_S rows call a function where flags cannot express the
// calculation; the load averages are levels and so carry no interval flag. The empty row closes
// the table, so new rows go before it.
const ZkdFieldMap kCpuMap[] = {
    ZKD_S(101, CpuTime<&ZkdCtxCpu::userTime>),
    ZKD_S(102, CpuTime<&ZkdCtxCpu::systemTime>),
    ZKD_S(103, CpuTime<&ZkdCtxCpu::idleTime>),
    ZKD_S(104, CpuTime<&ZkdCtxCpu::waitTime>),
    ZKD_S(105, CpuNice),
    ZKD_F(106, ZkdCtxCpu, readCallRate, ZKD_TO_F32, IS),
    ZKD_F(107, ZkdCtxCpu, writeCallRate, ZKD_TO_F32, IS),
    ZKD_F(110, ZkdCtxCpu, execCallRate, ZKD_TO_F32, IS),
    ZKD_F(111, ZkdCtxCpu, systemCallRate, ZKD_TO_F32, IS),
    ZKD_S(113, CpuRunQueue),
    ZKD_F(114, ZkdCtxCpu, loadAverage1, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    ZKD_F(115, ZkdCtxCpu, loadAverage5, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    ZKD_F(116, ZkdCtxCpu, loadAverage15, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    {},
};

constexpr ZkdStoreFn StoreCpu = StoreCpuBy<kCpuMap>;

// ---- Machine ----------------------------------------------------------------------

const ZkdFieldMap kMacMap[] = {
    ZKD_F(801, ZkdCtxMac, cpuId, ZKD_TO_I32, 0),
    ZKD_F(802, ZkdCtxMac, idleTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(803, ZkdCtxMac, userTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(804, ZkdCtxMac, waitTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(805, ZkdCtxMac, systemTime, ZKD_TO_F64, ZKD_CV_SCALE),
    {},
};

// The four times are clock ticks; field 812 gives the ticks per second.
int StoreMac(ZkdReader &r, ZkdDataContext *ctx, int row) {
    // The row counts within the set of the current version, so the type is taken from the set
    // entry before peak and interval records are told apart.
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 23;
    ZkdCtxMac *m = StoreKept(r, ctx, ri, peak ? &ctx->machinePeakList : &ctx->machineList, peak, kMacMap);
    if (!m) return 0;
    // Peak records leave here, so their times are scaled but not divided by the ticks of the
    // interval, and they get no stamp from this function.
    if (peak) return 1;
    // The divisor is the number of ticks in the whole interval. At 100 ticks per second and 300
    // seconds it is 30000, so a user time of 6000 ticks becomes 0.2. If field 812 is not found the
    // divisor is 0 and the four times are cleared.
    const prm_info *ticks = Field(ri.prm, 812);
    const double divisor = ticks ? ZkdScaled(*ticks, Value(*ticks)) * r.Interval() : 0.0;
    // Without a tick rate the times cannot be shares of the interval.
    for (double *t : {&m->userTime, &m->systemTime, &m->idleTime, &m->waitTime}) *t = divisor > 0 ? *t / divisor : 0.0;
    Stamp(m->recordTime, r.StampTime());
    return 1;
}

// ---- Disk -------------------------------------------------------------------------

int StoreDsk(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 18;
    ZkdCtxDsk **list = peak ? &ctx->diskPeakList : &ctx->diskList;
    // The entry joins the list before it is known whether the record holds anything. Nothing else
    // may be put at the head until the kept check below, because DropHead takes off whatever is
    // first.
    ZkdCtxDsk *d = NewIn(r, list);
    // The disk figures are divided by this interval directly, without the scale that the CPU and
    // machine maps apply.
    const double iv = r.Interval();
    double transfers = 0;
    double totalTime = 0;
    int kept = 0;
    for (const prm_info *f = ri.prm; f->id != ZKD_TABLE_END; ++f) {
        // A field that fails this check is skipped and not counted, so it cannot keep an otherwise
        // empty record alive.
        if (!zkdStoreDataContextValCheck(f)) continue;
        switch (f->id) {
        case 201: zkdCopyCtxText(d->diskName, f->text, static_cast<std::size_t>(f->textLength)); break;
        case 202:
            transfers = Value(*f);
            d->ioRate = static_cast<float>(transfers / iv);
            break;
        case 203: d->bytesRate = static_cast<float>(Value(*f) * 64 / iv); break;
        case 206: totalTime = static_cast<double>(static_cast<std::uint64_t>(f->value)); break;
        // Divides by 100 and then by the interval: 15000 over 300 seconds gives 0.5. The value is
        // only provisional, since the branch after the loop may reset it to 0.
        case 208: d->busyFraction = static_cast<float>(Value(*f) / 100 / iv); break;
        case 204:
        case 205:
        case 207: break;
        default: continue;
        }
        // Fields 204, 205 and 207 reach this line although they store nothing, so a record with
        // only those is still kept. Ids outside the switch skip it through the continue.
        ++kept;
    }
    // No usable field was found, so the entry added above is taken off again and the caller gets
    // 0.
    if (kept == 0) {
        DropHead(list);
        return 0;
    }
    // The derived times need a version from 720 on and a disk with transfers; the two tests above
    // zero also protect the divisions below.
    if (!Before720(r) && transfers > 0 && d->ioRate > 0) {
        // Example over 300 seconds: 6000 transfers give an ioRate of 20, and with a busyFraction
        // of 0.5 the service time is 0.5 * 1000 / 20 = 25.
        d->serviceTime = d->busyFraction * 1000.0f / d->ioRate;
        // With a total time of 240000000 the same example gives 240000000 / 6000 / 1000 = 40. The
        // maximum keeps the response time from falling below the service time, so the wait cannot
        // be negative; when field 206 has no value, response equals service and the wait is 0.
        d->responseTime = std::max(static_cast<float>(totalTime / transfers / 1000), d->serviceTime);
        d->waitTime = d->responseTime - d->serviceTime;
        // Arrival rate times response time, with the 1000 turning milliseconds into seconds: 20 *
        // 40 / 1000 = 0.8 requests.
        d->queueLength = d->ioRate * d->responseTime / 1000.0f;
    } else {
        // Also clears the busyFraction read from field 208, so idle disks and versions before 720
        // show 0 there. The ioRate and bytesRate stay as calculated.
        d->queueLength = d->busyFraction = d->serviceTime = d->waitTime = d->responseTime = 0;
    }
    // Only interval records go on to the disk name handling and receive a time here; peak entries
    // stay as they are.
    if (!peak) {
        zkdStoreDataContextDskName(ctx, d);
        Stamp(d->recordTime, r.StampTime());
    }
    return 1;
}

// ---- Metric -----------------------------------------------------------------------

template <double ZkdCtxMet::*Member>
void MetSingle(ZkdStoreEnv &, void *record, const prm_info &f) {
    // Neither interval nor scale is applied. The float holds whole numbers exactly only up to
    // 16777216, so larger counters lose low digits.
    static_cast<ZkdCtxMet *>(record)->*Member = static_cast<float>(Value(f));
}

// One map serves both metric tables, as the width belongs to the field and not to the row. The
// paging and fault rows are divided by the interval but not by a scale; 322 and 323 are kept as
// they come, with neither.
const ZkdFieldMap kMetMap[] = {
    ZKD_F(301, ZkdCtxMet, freeMemory, ZKD_TO_F64, 0),
    ZKD_S(303, MetSingle<&ZkdCtxMet::hpuxMetric303>),
    ZKD_S(304, MetSingle<&ZkdCtxMet::hpuxMetric304>),
    ZKD_S(305, MetPageSize),
    ZKD_F(306, ZkdCtxMet, pageInRate, ZKD_TO_F32, I),
    ZKD_F(307, ZkdCtxMet, pageOutRate, ZKD_TO_F32, I),
    ZKD_F(308, ZkdCtxMet, pagesInRate, ZKD_TO_F32, I),
    ZKD_F(309, ZkdCtxMet, pagesOutRate, ZKD_TO_F32, I),
    ZKD_F(310, ZkdCtxMet, swapInRate, ZKD_TO_F32, I),
    ZKD_F(311, ZkdCtxMet, swapOutRate, ZKD_TO_F32, I),
    ZKD_F(313, ZkdCtxMet, zfodRate, ZKD_TO_F32, I),
    ZKD_F(326, ZkdCtxMet, majorFaultRate, ZKD_TO_F32, I),
    ZKD_F(327, ZkdCtxMet, cowFaultRate, ZKD_TO_F32, I),
    ZKD_F(322, ZkdCtxMet, rawReads, ZKD_TO_F32, 0),
    ZKD_F(323, ZkdCtxMet, rawWrites, ZKD_TO_F32, 0),
    {},
};

int StoreMet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 19;
    // There is one slot for interval data and one for peak data, not a list as for disks and
    // processes.
    ZkdCtxMet *m = StoreSingle(r, ctx, ri, peak ? &ctx->metricPeak : &ctx->metric, peak, kMetMap);
    if (!m) return 0;
    if (!peak) Stamp(m->recordTime, r.StampTime());
    return 1;
}

// ---- Process ----------------------------------------------------------------------

// A size: an int32 sign-extended, an 8-byte field whole, over its scale.
std::uint64_t ProcSize(const prm_info &f) {
    auto v = static_cast<std::uint64_t>(f.value);
    // A scale of 0 or below leaves the value alone, which avoids a division by zero. The division
    // drops the remainder: 1999 at scale 1000 gives 1.
    if (f.scale > 0) v /= static_cast<std::uint64_t>(f.scale);
    return v;
}

// Resident size in pages, as kilobytes.
void ProcResident(ZkdStoreEnv &env, void *record, const prm_info &f) {
    std::uint64_t v = ProcSize(f);
    // The page size comes from the configuration in the context, although kCfgMap has no row that
    // names it. If it is missing or 0, the multiplication is skipped and only the shift is
    // applied.
    const std::int32_t page = env.ctx->config ? env.ctx->config->pageSize : 0;
    if (page > 0) v *= static_cast<std::uint64_t>(page);
    // Shifting after the multiplication keeps small sizes: 500 pages of 4096 bytes are 2048000
    // bytes, or 2000 KB. Shifting the page count first would give 0.
    static_cast<ZkdCtxProc *>(record)->residentSizeKB = v >> 10;
}

template <std::uint64_t ZkdCtxProc::*Member>
void ProcKeepSize(ZkdStoreEnv &, void *record, const prm_info &f) {
    // Stays in 64-bit integers throughout. Going through a double, as Value does, would round
    // sizes above 2 to the power of 53.
    static_cast<ZkdCtxProc *>(record)->*Member = ProcSize(f);
}

// The priority is a small int32 also where the field has 8 bytes.
void ProcPriority(ZkdStoreEnv &, void *record, const prm_info &f) {
    static_cast<ZkdCtxProc *>(record)->priority = static_cast<std::int32_t>(f.value);
}

// The CPU seconds 406 and 407 are scaled totals, while 409 to 411 are also divided by the
// interval. Sizes and priority go through functions of their own because they need integer
// handling.
const ZkdFieldMap kProcMap[] = {
    ZKD_C(401),
    ZKD_F(402, ZkdCtxProc, pid, ZKD_TO_I32, 0),
    ZKD_F(403, ZkdCtxProc, uid, ZKD_TO_I32, 0),
    ZKD_PROJECT(404),
    ZKD_F(405, ZkdCtxProc, parentPid, ZKD_TO_I32, 0),
    ZKD_F(406, ZkdCtxProc, userCpuSeconds, ZKD_TO_F32, ZKD_CV_SCALE | ZKD_CV_NOT_NEGATIVE),
    ZKD_F(407, ZkdCtxProc, systemCpuSeconds, ZKD_TO_F32, ZKD_CV_SCALE | ZKD_CV_NOT_NEGATIVE),
    ZKD_S(408, ProcResident),
    ZKD_F(409, ZkdCtxProc, minorFaultRate, ZKD_TO_F32, ISN),
    ZKD_F(410, ZkdCtxProc, majorFaultRate, ZKD_TO_F32, ISN),
    ZKD_F(411, ZkdCtxProc, swapRate, ZKD_TO_F32, ISN),
    ZKD_S(412, ProcKeepSize<&ZkdCtxProc::textResidentSize>),
    ZKD_S(413, ProcKeepSize<&ZkdCtxProc::stackResidentSize>),
    ZKD_S(414, ProcKeepSize<&ZkdCtxProc::dataResidentSize>),
    ZKD_F(415, ZkdCtxProc, intervalSeconds, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_S(416, ProcPriority),
    ZKD_F(417, ZkdCtxProc, command, ZKD_TO_TEXT, 0),
    ZKD_F(418, ZkdCtxProc, userName, ZKD_TO_TEXT, 0),
    {},
};

int StoreProc(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 21;
    // The result is only whether an entry was kept. Unlike the machine and disk records, processes
    // get no time stamp here.
    return StoreKept(r, ctx, ri, peak ? &ctx->processPeakList : &ctx->processList, peak, kProcMap) != nullptr;
}

// ---- Configuration ----------------------------------------------------------------

const ZkdFieldMap kCfgMap[] = {
    ZKD_F(501, ZkdCtxCfg, collectorVersion, ZKD_TO_TEXT, 0),
    ZKD_F(502, ZkdCtxCfg, collectorName, ZKD_TO_TEXT, 0),
    ZKD_S(503, CfgScaledMemory),
    ZKD_F(504, ZkdCtxCfg, platform, ZKD_TO_TEXT, 0),
    ZKD_F(505, ZkdCtxCfg, ipAddress, ZKD_TO_TEXT, 0),
    ZKD_F(506, ZkdCtxCfg, cpuCount, ZKD_TO_I32, 0),
    ZKD_F(507, ZkdCtxCfg, nodeName, ZKD_TO_TEXT, 0),
    ZKD_F(509, ZkdCtxCfg, systemName, ZKD_TO_TEXT, 0),
    ZKD_F(510, ZkdCtxCfg, osRelease, ZKD_TO_TEXT, 0),
    ZKD_F(511, ZkdCtxCfg, hostName, ZKD_TO_TEXT, 0),
    ZKD_F(514, ZkdCtxCfg, intervalLength, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(515, ZkdCtxCfg, peakRate, ZKD_TO_I64, 0),
    {},
};

// Builds on kCfgMap. Other store functions later depend on the result: CpuNice reads
// collectorVersion from it, and ProcResident reads pageSize from the same configuration object.
constexpr ZkdStoreFn StoreCfg = StoreFreshCfgBy<kCfgMap>;

// ---- Network ----------------------------------------------------------------------

// Every field with a value counts, also those that keep nothing.
int StoreNet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    // Type 7 alone has the 10.20 form; types 11 and 22 share the other one. The form decides both
    // the id mapping and the mark set on the record.
    const bool form1020 = ri.type == 7;
    ZkdCtxNet **slot = ri.type == 22 ? &ctx->netPeak : &ctx->net;
    ZkdCtxNet *n = StoreNetFields(ri, slot, [&](const prm_info &f, ZkdCtxNet &net) {
        // The two forms number their fields differently but fill the same slots array, so each
        // needs its own mapping. In the 11 form field 1002 is kept as a plain value; the others
        // become rates, so 600 over 300 seconds is stored as 2.
        const int k = form1020 ? ZkdNetSlotHpux1020(f.id) : ZkdNetSlotHpux11(f.id);
        // Ids without a slot fall outside the range and write nothing, yet the function still
        // returns true, so they count as present.
        if (k >= 0 && k < ZKD_NET_SLOTS)
            net.slots[k] = static_cast<float>(!form1020 && f.id == 1002 ? Value(f) : Value(f) / r.Interval());
        return true;
    });
    if (!n) return 0;
    // Marks which form filled the slots. It must be set on every record, with 0 as well as 1,
    // because the array alone does not show it.
    ZkdSetNet1020Form(n, form1020 ? 1 : 0);
    // The network record has no time of its own: it dates the interval's metric record.
    if (ri.type != 22) StampMetric(r, ctx);
    return 1;
}

// ---- File systems, interfaces, adapters ---------------------------------------------

const ZkdFieldMap kFsMap[] = {
    ZKD_F(901, ZkdCtxFileSys, mountPoint, ZKD_TO_TEXT, 0),
    ZKD_F(902, ZkdCtxFileSys, fileSystemName, ZKD_TO_TEXT, 0),
    ZKD_F(903, ZkdCtxFileSys, blockSize, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(904, ZkdCtxFileSys, totalBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(905, ZkdCtxFileSys, freeBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(906, ZkdCtxFileSys, availableBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(907, ZkdCtxFileSys, totalFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(908, ZkdCtxFileSys, freeFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(909, ZkdCtxFileSys, fileSize, ZKD_TO_I64, ZKD_CV_SCALE),
    {},
};

// A counter as a signed 64-bit integer, per second, over its scale.
template <float ZkdCtxNIC::*Member>
void NicRate(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // The test for 4 bytes restores the sign of a narrow counter. An 8-byte value is signed here,
    // whereas Value would treat it as unsigned.
    const auto v = static_cast<float>(f.elementSize == 4 ? static_cast<std::int32_t>(f.value) : f.value);
    // The interval is divided out first and the scale after it: 3000000 over 300 seconds at scale
    // 1 gives 10000.
    static_cast<ZkdCtxNIC *>(record)->*Member = static_cast<float>(ZkdScaled(f, v / env.reader.Interval()));
}

// All seven counters go through NicRate and not through ZKD_F rows, so that they share its signed
// reading and its order of rounding.
const ZkdFieldMap kNicMap[] = {
    ZKD_F(1501, ZkdCtxNIC, nicName, ZKD_TO_TEXT, 0),
    ZKD_S(1502, NicRate<&ZkdCtxNIC::inPacketRate>),
    ZKD_S(1503, NicRate<&ZkdCtxNIC::inByteRate>),
    ZKD_S(1504, NicRate<&ZkdCtxNIC::inErrorRate>),
    ZKD_S(1505, NicRate<&ZkdCtxNIC::outPacketRate>),
    ZKD_S(1506, NicRate<&ZkdCtxNIC::outByteRate>),
    ZKD_S(1507, NicRate<&ZkdCtxNIC::outErrorRate>),
    ZKD_S(1508, NicRate<&ZkdCtxNIC::collisionRate>),
    {},
};

constexpr ZkdStoreFn StoreFs = StoreFsBy<kFsMap>;
constexpr ZkdStoreFn StoreNic = StoreNicBy<kNicMap>;
// Uses a map that is not defined with the HP-UX maps above; its ids must fit kHba, where 1 is text
// and 2 to 7 are 8-byte numbers.
constexpr ZkdStoreFn StoreHba = StoreHbaBy<kHbaRatesMap>;

// ---- The reader ------------------------------------------------------------------

const ZkdStoreRule kStores[] = {
    {1, StoreCpu},  {17, StoreCpu},  {2, StoreDsk},   {18, StoreDsk},  {3, StoreMet},  {19, StoreMet},
    {4, StoreProc, kMapOnly}, {21, StoreProc, kMapOnly}, {5, StoreCfg}, {7, StoreNet}, {11, StoreNet}, {22, StoreNet},
    {8, StoreMac},  {23, StoreMac},  {9, StoreFs},    {24, StoreFs},   {13, StoreHba}, {29, StoreHba},
    {15, StoreNic}, {25, StoreNic},  {16, StoreSysStat}, {26, StoreSysStat}, {0, nullptr},
};

// Configuration fields that the reader itself needs, apart from what StoreCfg puts into the
// context. 508 and 512 appear only here, while 501, 507 and 514 are in kCfgMap too. The row with
// id 0 ends the list.
const ZkdBasicField kBasicFields[] = {
    {501, ZKD_BASIC_VERSION}, {507, ZKD_BASIC_NODE},     {508, ZKD_BASIC_GMT},
    {512, ZKD_BASIC_SUMMER},  {514, ZKD_BASIC_INTERVAL}, {0, ZKD_BASIC_VERSION},
};

// Tags below 720 mark the collectors without derived disk times.
const ZkdVersionRule kVersions[] = {
    {"P730_64", rec_info_list_p730_64.data(), 730, 1},
    {"P730", rec_info_list_p730.data(), 730, 0},
    {"P720_64", rec_info_list_p720_64.data(), 720, 1},
    {"P720", rec_info_list_p720.data(), 720, 0},
    {"P300_64", rec_info_listP300_64.data(), 300, 1},
    {"P300", rec_info_listP300.data(), 300, 0},
    {"540", rec_info_listP300.data(), 300, 0, ZKD_MATCH_CONTAINS},
    {"V530", rec_info_listV530.data(), 530, 0},
    {"V525", rec_info_listV51.data(), 510, 0},
    {"V520", rec_info_listV51.data(), 510, 0},
    {"V510", rec_info_listV51.data(), 510, 0},
    {nullptr, nullptr, 0, 0},
};

void VersionNotice(const char *fileName, const char *text) {
    std::printf("Reading data file:    %s  \n", fileName);
    std::printf("Reading data version: %s \n", text);
}

void VersionFatal(const char *text) {
    // Standard output is flushed first so that notices still in its buffer come out before the
    // error text, which goes to a different stream.
    std::fflush(stdout);
    std::fprintf(stderr, "\nFatal, Unrecognized Data Collector Version %s", text);
    std::fflush(stderr);
    LibFatalExit(1);
}

// Filled once by a lambda that is called on the spot. The braces start every member at zero or
// null, so a trait not assigned below keeps that value.
const ZkdReaderTraits kTraits = [] {
    ZkdReaderTraits t{};
    t.name = "HP-UX";
    // Types 5 and 6 and field 601 must agree with the sets above, where 5 is the configuration
    // table and 6 the interval table holding 601.
    t.configType = 5;
    t.intervalType = 6;
    t.intervalFieldId = 601;
    t.basicFields = kBasicFields;
    t.versions = kVersions;
    // Exact matching keeps the P730 row from also taking P730_64, whose fields have other widths.
    // The 540 row asks for a contains match on its own.
    t.versionExact = true;
    t.unknownVersionFatal = true;
    // The set and tag in place at the start must belong together: with 730, Before720 answers
    // false, which fits the P730 tables.
    t.initialSet = rec_info_list_p730.data();
    t.initialTag = 730;
    t.peakDivisor = 0;
    t.fallbackInterval = ZKD_FALLBACK_INTERVAL;
    t.configIntervalIsFallback = true;
    t.localIntervalTimes = true;
    t.readIntervalAtPeriodEnd = true;
    t.openFileStartingAtPeriodEnd = true;
    t.noOpenAnswersOutside = false;
    t.tableOrderTypes = nullptr;
    t.stores = kStores;
    t.versionNotice = VersionNotice;
    t.unknownVersion = VersionFatal;
    t.warnNullBuffers = true;
    return t;
}();

// The entry points below all get their reader here, so they work on the same state and a file read
// through one shows in the answers of the others.
ZkdReader &Reader() { return ReaderOf<kTraits>(); }

}  // namespace zkd_hpux

int zkdhpuxGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime) {
    return zkd_hpux::Reader().GetFileDataBasic(path, nodeName, firstTime);
}

int zkdhpuxGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end) {
    return zkd_hpux::Reader().GetFileDataAll(path, mode, start, end);
}

int zkdhpuxOpenDataContext(ZkdDataContext *ctx) { return zkd_hpux::Reader().OpenDataContext(ctx); }

int zkdhpuxReadDataContext(ZkdDataContext *ctx) { return zkd_hpux::Reader().ReadDataContext(ctx); }

int zkdhpuxCloseDataContext(ZkdDataContext *ctx) { return zkd_hpux::Reader().CloseDataContext(ctx); }

// Returns the address of the reader's own data, not a copy for the caller to keep or free.
const ZkdBasicData *zkdhpuxBasicData() { return &zkd_hpux::Reader().basic(); }

// The answer goes with the version in use; the last number in the kVersions rows marks the 64-bit
// sets.
int zkdhpuxIs64() { return zkd_hpux::Reader().is64(); }

// The same test as Before720, given as 1 or 0 for callers outside the namespace; both must use the
// same limit.
int zkdhpuxBefore720() { return zkd_hpux::Reader().versionTag() < 720 ? 1 : 0; }

void zkdhpuxResetReader() { zkd_hpux::Reader().Reset(); }

// The caller names the version and record type, so the question is not tied to the file being
// read. The returned fields are const for the caller, though the tables themselves can change.
const prm_info *zkdhpuxRecordFields(const char *version, int type, bool *tableOrder) {
    return zkd_hpux::Reader().FieldsFor(version, type, tableOrder);
}
