// The Linux reader: its six table sets (32- and 64-bit forms of P300, P720
// and P730), what each Linux record puts into the data context, and the
// reader's entry points. Linux files are little-endian.
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>

#include "lib_memory.h"
#include "zkd_reader.h"
#include "zkd_reader_framework.h"
#include "zkd_reader_kit.h"

namespace zkd_lnx {

using namespace zkd_kit;

// ---- Field tables --------------------------------------------------------------

constexpr Run kCpu[] = {{101, 104, 4}};
// The ids match kCpu and only the element size grows from 4 to 8 bytes, which is why one field map
// can serve both widths.
constexpr Run kCpu64[] = {{101, 104, 8}};
// New-layout CPU counters are 8 bytes wide whatever the word size of the set. This run ends at
// 112, the P730 one at 109, which is the last id kCpuNewMap handles.
constexpr Run kCpuP720[] = {{101, 112, 8}};
constexpr Run kCpuP730[] = {{101, 109, 8}};
constexpr Run kDsk[] = {{201, 201, T}, {202, 205, 4}};
constexpr Run kDsk64[] = {{201, 201, T}, {202, 205, 8}};
// The name keeps id 201, but the counters move from 202-205 to 206-216. As the two id ranges do
// not overlap, kDskMap can hold the handling of both layouts at once.
constexpr Run kDskP720[] = {{201, 201, T}, {206, 216, 8}};
constexpr Run kMet[] = {{301, 311, 4}};
constexpr Run kMet64[] = {{301, 311, 8}};
constexpr Run kProc[] = {{401, 411, 4}, {412, 413, T}, {414, 417, 4}, {419, 428, 4}};
// Not every number widens here: 401 to 406 and 411 stay at 4 bytes, while 407 to 410 and
// everything from 414 on take 8. Id 418 is in neither form.
constexpr Run kProc64[] = {{401, 406, 4}, {407, 410, 8}, {411, 411, 4}, {412, 413, T}, {414, 417, 8}, {419, 428, 8}};
constexpr Run kCfg[] = {{501, 501, 4}, {502, 502, T}, {503, 503, 4}, {504, 506, T},
                        {507, 507, 4}, {508, 510, T}, {511, 513, 4}};
// The same fields as kCfg plus 515, which kCfgMap stores as peakRate. A P300 configuration
// therefore never sets that member.
constexpr Run kCfgP720[] = {{501, 501, 4}, {502, 502, T}, {503, 503, 4}, {504, 506, T},
                            {507, 507, 4}, {508, 510, T}, {511, 513, 4}, {515, 515, 4}};
constexpr Run kDev[] = {{701, 701, 4}, {702, 703, T}};
constexpr Run kMac[] = {{801, 806, 4}};
// Field 801 is the processor's id, not a counter, and stays at 4 bytes in each machine table.
constexpr Run kMac64[] = {{801, 801, 4}, {802, 806, 8}};
constexpr Run kMacP720[] = {{801, 801, 4}, {802, 812, 8}};
constexpr Run kMacP730[] = {{801, 801, 4}, {802, 810, 8}};
constexpr Run kIntvl[] = {{901, 901, 4}};
constexpr Run kIntvl64[] = {{901, 901, 8}};
// There are 61 fields, 1101 to 1161, and StoreNet turns them into slots 0 to 60. A longer run here
// would also need its bounds check and the slot array to grow.
constexpr Run kNet[] = {{1101, 1161, 4}};
constexpr Run kNet64[] = {{1101, 1161, 8}};
constexpr Run kHba[] = {{1, 1, T}, {2, 7, 8}};
constexpr Run kFs[] = {{1401, 1402, T}, {1403, 1409, 4}};
constexpr Run kFs64[] = {{1401, 1402, T}, {1403, 1409, 8}};
constexpr Run kNic[] = {{1501, 1501, T}, {1502, 1508, 8}};
constexpr Run kSysStat[] = {{1, 8, 8}};

// constinit makes the compiler reject a table that would need code at start-up, so the tables are
// ready before any dynamic initialization in the program. They are not const: the store functions
// read each record's field values from entries of this type.
constinit auto prm_info_cpu = ZKD_PRM(kCpu);
constinit auto prm_info_cpu64 = ZKD_PRM(kCpu64);
constinit auto prm_info_cpu_p720 = ZKD_PRM(kCpuP720);
constinit auto prm_info_cpu_p730 = ZKD_PRM(kCpuP730);
constinit auto prm_info_dsk = ZKD_PRM(kDsk);
constinit auto prm_info_dsk64 = ZKD_PRM(kDsk64);
constinit auto prm_info_dsk_p720 = ZKD_PRM(kDskP720);
constinit auto prm_info_met = ZKD_PRM(kMet);
constinit auto prm_info_met64 = ZKD_PRM(kMet64);
constinit auto prm_info_proc = ZKD_PRM(kProc);
constinit auto prm_info_proc64 = ZKD_PRM(kProc64);
constinit auto prm_info_cfg = ZKD_PRM(kCfg);
constinit auto prm_info_cfg_p720 = ZKD_PRM(kCfgP720);
constinit auto prm_info_dev = ZKD_PRM(kDev);
constinit auto prm_info_mac = ZKD_PRM(kMac);
constinit auto prm_info_mac64 = ZKD_PRM(kMac64);
constinit auto prm_info_mac_p720 = ZKD_PRM(kMacP720);
constinit auto prm_info_mac_p730 = ZKD_PRM(kMacP730);
constinit auto prm_info_intvl = ZKD_PRM(kIntvl);
constinit auto prm_info_intvl64 = ZKD_PRM(kIntvl64);
constinit auto prm_info_net = ZKD_PRM(kNet);
constinit auto prm_info_net64 = ZKD_PRM(kNet64);
constinit auto prm_info_hba = ZKD_PRM(kHba);
constinit auto prm_info_fs = ZKD_PRM(kFs);
constinit auto prm_info_fs64 = ZKD_PRM(kFs64);
constinit auto prm_info_nic = ZKD_PRM(kNic);
constinit auto prm_info_sysstat = ZKD_PRM(kSysStat);

// Header and scale lists, one pair per record type and shared by every set,
// so lists read before a change of set stay visible. A peak class has its
// own lists: its fields may differ from its current twin's.
constinit TypeLists<1, 2, 3, 4, 5, 7, 8, 9, 11, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 29> lists;

// The record types of every set, in the 32-bit or 64-bit layout.
#define LNX_BASE(cpu, dsk, met, proc, cfg, mac, intvl, net, fs)                                                 \
    lists.Of(1, cpu), lists.Of(2, dsk), lists.Of(3, met), lists.Of(4, proc), lists.Of(5, cfg),               \
        lists.Of(7, prm_info_dev), lists.Of(8, mac), lists.Of(9, intvl), lists.Of(11, net), lists.Of(14, fs)
// The classes of the P730 sets beyond those of every set.
#define LNX_P730                                                                                             \
    lists.Of(13, prm_info_hba), lists.Of(15, prm_info_nic), lists.Of(16, prm_info_sysstat),                  \
        lists.Of(17, prm_info_cpu_p730), lists.Of(18, prm_info_dsk), lists.Of(19, prm_info_met),             \
        lists.Of(21, prm_info_proc), lists.Of(22, prm_info_net), lists.Of(23, prm_info_mac_p730),            \
        lists.Of(24, prm_info_fs), lists.Of(25, prm_info_nic), lists.Of(26, prm_info_sysstat),               \
        lists.Of(29, prm_info_hba)

// The P300 sets hold just the ten classes of LNX_BASE. A class added to any set also needs its
// number in the TypeLists line above, because each row takes its lists from there.
constexpr Cls kSetP300[] = {LNX_BASE(prm_info_cpu, prm_info_dsk, prm_info_met, prm_info_proc, prm_info_cfg,
                                     prm_info_mac, prm_info_intvl, prm_info_net, prm_info_fs)};
// The configuration table is the 32-bit set's own, since its numbers stay at 4 bytes in both
// forms.
constexpr Cls kSetP300_64[] = {LNX_BASE(prm_info_cpu64, prm_info_dsk64, prm_info_met64, prm_info_proc64,
                                        prm_info_cfg, prm_info_mac64, prm_info_intvl64, prm_info_net64, prm_info_fs64)};
// CPU, disk and machine records use 8-byte counters even in this 32-bit set; memory, process,
// interval, network and file system records keep 4 bytes. Class 15 is the one addition to the base
// classes.
constexpr Cls kSetP720[] = {LNX_BASE(prm_info_cpu_p720, prm_info_dsk_p720, prm_info_met, prm_info_proc,
                                     prm_info_cfg_p720, prm_info_mac_p720, prm_info_intvl, prm_info_net, prm_info_fs),
                            lists.Of(15, prm_info_nic)};
constexpr Cls kSetP720_64[] = {LNX_BASE(prm_info_cpu_p720, prm_info_dsk_p720, prm_info_met64, prm_info_proc64,
                                        prm_info_cfg_p720, prm_info_mac_p720, prm_info_intvl64, prm_info_net64,
                                        prm_info_fs64),
                               lists.Of(15, prm_info_nic)};
// The 13 classes of LNX_P730 bring the set to 23. Class 17 uses the same field table as class 1,
// but peak disks (18) use ids 201 to 205 where current disks (2) use 206 to 216, so the two fill
// different members.
constexpr Cls kSetP730[] = {LNX_BASE(prm_info_cpu_p730, prm_info_dsk_p720, prm_info_met, prm_info_proc,
                                     prm_info_cfg_p720, prm_info_mac_p730, prm_info_intvl, prm_info_net, prm_info_fs),
                            LNX_P730};
// LNX_P730 is the same text in both P730 sets, so the peak classes 18, 19, 21, 22 and 24 have
// 4-byte tables here too, beside 8-byte current ones.
constexpr Cls kSetP730_64[] = {LNX_BASE(prm_info_cpu_p730, prm_info_dsk_p720, prm_info_met64, prm_info_proc64,
                                        prm_info_cfg_p720, prm_info_mac_p730, prm_info_intvl64, prm_info_net64,
                                        prm_info_fs64),
                               LNX_P730};

#undef LNX_BASE
#undef LNX_P730

// The version table further down points at the data of these six sets, so they must keep their
// address for the whole run.
constinit auto rec_info_listP300 = MakeSet(kSetP300);
constinit auto rec_info_listP300_64 = MakeSet(kSetP300_64);
constinit auto rec_info_list_p720 = MakeSet(kSetP720);
constinit auto rec_info_list_p720_64 = MakeSet(kSetP720_64);
constinit auto rec_info_list_p730 = MakeSet(kSetP730);
constinit auto rec_info_list_p730_64 = MakeSet(kSetP730_64);

// ---- Storing the records ---------------------------------------------------------

constexpr std::uint8_t IS = ZKD_CV_INTERVAL | ZKD_CV_SCALE;

// The version record names the collector that wrote the CPU and machine
// records; from P720 on they carry hundredths of seconds.
bool NewCpuLayout(const ZkdReader &r) {
    // The search accepts the name anywhere in the text, so "P720_64" counts as new just like
    // "P720". A text with neither name, an empty one included, selects the old layout.
    const std::string &v = r.VersionRecordText();
    return v.find("P720") != std::string::npos || v.find("P730") != std::string::npos;
}

// Field 109 fills two members with one number, which a plain map entry cannot do. It arrives in
// hundredths: 250 is stored as 2.5 in both.
void CpuLoad(ZkdStoreEnv &, void *record, const prm_info &f) {
    auto *c = static_cast<ZkdCtxCpu *>(record);
    const double v = ZkdFieldNumber(f) / 100;
    c->loadAverage1 = static_cast<float>(v);
    c->runQueueRate = static_cast<float>(v);
}

// Only the time fields 101 to 105 take the hundredths flag; 106 to 108 in the same map are
// converted with plain IS.
constexpr std::uint8_t ISH = IS | ZKD_CV_HUNDREDTH;

// The two CPU maps differ in length and StoreCpu picks one through a bare pointer, so the empty
// last entry is what marks the end. New entries must go before it.
const ZkdFieldMap kCpuNewMap[] = {
    ZKD_F(101, ZkdCtxCpu, userTime, ZKD_TO_F64, ISH),
    ZKD_F(102, ZkdCtxCpu, niceTime, ZKD_TO_F64, ISH),
    ZKD_F(103, ZkdCtxCpu, systemTime, ZKD_TO_F64, ISH),
    ZKD_F(104, ZkdCtxCpu, idleTime, ZKD_TO_F64, ISH),
    ZKD_F(105, ZkdCtxCpu, waitTime, ZKD_TO_F64, ISH),
    ZKD_F(106, ZkdCtxCpu, auxRate1, ZKD_TO_F32, IS),
    ZKD_F(107, ZkdCtxCpu, auxRate2, ZKD_TO_F32, IS),
    ZKD_F(108, ZkdCtxCpu, auxRate3, ZKD_TO_F64, IS),
    ZKD_S(109, CpuLoad),
    {},
};

// The old layout ends at 104, so wait time and the auxiliary rates are not set from such a record,
// and its times are not treated as hundredths.
const ZkdFieldMap kCpuOldMap[] = {
    ZKD_F(101, ZkdCtxCpu, userTime, ZKD_TO_F64, IS),
    ZKD_F(102, ZkdCtxCpu, niceTime, ZKD_TO_F64, IS),
    ZKD_F(103, ZkdCtxCpu, systemTime, ZKD_TO_F64, IS),
    ZKD_F(104, ZkdCtxCpu, idleTime, ZKD_TO_F64, IS),
    {},
};

// CPU records stay in their list even without a field.
int StoreCpu(ZkdReader &r, ZkdDataContext *ctx, int row) {
    // row is an index into the set now in use, not a record type. The type is read from the row,
    // and 17 is the peak twin of 1.
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 17;
    ZkdCtxCpu *cpu = NewIn(r, peak ? &ctx->cpuPeakList : &ctx->cpuList);
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    const bool fresh = NewCpuLayout(r);
    const int kept = ZkdApplyFieldMap(env, cpu, ri.prm, fresh ? kCpuNewMap : kCpuOldMap);
    // This has to follow the map, which fills both parts. Widening the first part makes the
    // addition run in double rather than in float.
    if (fresh) cpu->auxRateSum = static_cast<double>(cpu->auxRate1) + cpu->auxRate2;
    return kept > 0;
}

// The times carry the scale flag but not the interval flag, because StoreMac divides them itself.
// Adding the interval flag here would divide them twice.
const ZkdFieldMap kMacNewMap[] = {
    ZKD_F(801, ZkdCtxMac, cpuId, ZKD_TO_I32, 0),
    ZKD_F(802, ZkdCtxMac, userTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(803, ZkdCtxMac, niceTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(804, ZkdCtxMac, systemTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(805, ZkdCtxMac, idleTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(807, ZkdCtxMac, waitTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_C(806),
    ZKD_C(808),
    ZKD_C(809),
    ZKD_C(810),
    {},
};

// Unlike the new map this one has no source for waitTime, as the old record stops at 806.
const ZkdFieldMap kMacOldMap[] = {
    ZKD_F(801, ZkdCtxMac, cpuId, ZKD_TO_I32, 0),
    ZKD_F(802, ZkdCtxMac, userTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(803, ZkdCtxMac, niceTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(804, ZkdCtxMac, systemTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_F(805, ZkdCtxMac, idleTime, ZKD_TO_F64, ZKD_CV_SCALE),
    ZKD_C(806),
    {},
};

// Machine times are hundredths of seconds: a percentage of the interval in a
// current record, of one second in a peak record of the new layout.
int StoreMac(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 23;
    const bool fresh = NewCpuLayout(r);
    ZkdCtxMac *mac = StoreKept(r, ctx, ri, peak ? &ctx->machinePeakList : &ctx->machineList, peak,
                               fresh ? kMacNewMap : kMacOldMap);
    // Nothing was kept, so there is no record to divide or stamp, and the caller gets 0.
    if (!mac) return 0;
    // With an interval of 60 the divisor is 6000, so 1500 hundredths become 0.25. A new-layout
    // peak record uses 100 instead, so 50 hundredths become 0.5; a peak record under an old
    // version text still goes by the interval.
    const double d = (fresh && peak) ? 100.0 : 100.0 * r.Interval();
    mac->userTime /= d;
    mac->niceTime /= d;
    mac->systemTime /= d;
    mac->idleTime /= d;
    mac->waitTime /= d;
    Stamp(mac->recordTime, r.StampTime());
    return 1;
}

// A counter of the new disk layout. A 32-bit counter that the collector
// widened with its sign has all upper 32 bits set: its unsigned value is its
// lower half. Any other value is a genuine 64-bit count.
std::uint64_t DskCounter(const prm_info &f) {
    // The cast keeps the low 32 bits, so a counter past 2147483647 that was read as negative comes
    // out right: -1 becomes 4294967295.
    if (f.elementSize == 4) return static_cast<std::uint32_t>(f.value);
    const auto v = static_cast<std::uint64_t>(f.value);
    // For example 0xFFFFFFFF80000000 becomes 2147483648, while 0x0000000180000000 is returned
    // unchanged because its upper half is 1.
    return (v >> 32) == 0xffffffffULL ? v & 0xffffffffULL : v;
}

// Indexes into the scratch and seen arrays of the store environment. DskTime writes these slots
// and StoreDsk reads them after the map has run.
enum { kDskReadTime, kDskWriteTime };

// New-layout rate: (value x Mult) / interval / Div, in single precision.
template <float ZkdCtxDsk::*Member, int Mult, int Div>
void DskRate(ZkdStoreEnv &env, void *record, const prm_info &f) {
    const auto iv = static_cast<float>(env.reader.Interval());
    // The counter turns into a float first, so neither the multiplication nor the divisions are
    // done in whole numbers. For field 208, 1200 sectors in 60 seconds give 1200 x 512 / 60 =
    // 10240 bytes a second; for 215, 30000 gives 30000 / 60 / 1000 = 0.5.
    const float v = static_cast<float>(DskCounter(f)) * Mult / iv / Div;
    static_cast<ZkdCtxDsk *>(record)->*Member = v;
}

template <int Slot>
void DskTime(ZkdStoreEnv &env, void *, const prm_info &f) {
    // The time is set aside instead of stored: the wait time needs the read and write times
    // together with the total rate, and that is known only when all fields have been applied.
    env.scratch[Slot] = static_cast<double>(DskCounter(f));
    env.seen[Slot] = true;
}

// Fields 202 to 205 and 206 to 216 feed some of the same members, such as readRate from 202 or
// 206. This works because no field table lists both ranges, so one record cannot write a member
// twice.
const ZkdFieldMap kDskMap[] = {
    ZKD_F(201, ZkdCtxDsk, diskName, ZKD_TO_TEXT, 0),
    ZKD_F(202, ZkdCtxDsk, readRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(203, ZkdCtxDsk, writeRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(204, ZkdCtxDsk, readBytesRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(205, ZkdCtxDsk, writeBytesRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_S(206, (DskRate<&ZkdCtxDsk::readRate, 1, 1>)),
    ZKD_S(207, (DskRate<&ZkdCtxDsk::readRate2, 1, 1>)),
    ZKD_S(208, (DskRate<&ZkdCtxDsk::readBytesRate, 512, 1>)),
    ZKD_S(209, DskTime<kDskReadTime>),
    ZKD_S(210, (DskRate<&ZkdCtxDsk::writeRate, 1, 1>)),
    ZKD_S(211, (DskRate<&ZkdCtxDsk::writeRate2, 1, 1>)),
    ZKD_S(212, (DskRate<&ZkdCtxDsk::writeBytesRate, 512, 1>)),
    ZKD_S(213, DskTime<kDskWriteTime>),
    ZKD_C(214),
    ZKD_S(215, (DskRate<&ZkdCtxDsk::busyFraction, 1, 1000>)),
    ZKD_S(216, (DskRate<&ZkdCtxDsk::queueLength, 1, 1000>)),
    {},
};

int StoreDsk(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 18;
    ZkdCtxDsk **list = peak ? &ctx->diskPeakList : &ctx->diskList;
    // The record joins the list before any field is applied, so the empty case below has to take
    // it off again.
    ZkdCtxDsk *d = NewIn(r, list);
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    const int kept = ZkdApplyFieldMap(env, d, ri.prm, kDskMap);
    d->bytesRate = d->readBytesRate + d->writeBytesRate;
    d->ioRate = d->readRate + d->writeRate;
    // An idle disk has a rate of 0 and would otherwise cause a division by zero; its two times are
    // set to 0 instead.
    if (d->ioRate > 0) {
        const auto iv = static_cast<float>(r.Interval());
        // Rate times interval gives back the number of operations. At 2 a second over 60 seconds,
        // a summed time of 1200 is 1200 / 120 = 10 per operation. Records without fields 209 and
        // 213 leave the scratch slots at 0 and so get a wait time of 0.
        d->waitTime = static_cast<float>(env.scratch[kDskReadTime] + env.scratch[kDskWriteTime]) / (d->ioRate * iv);
        d->serviceTime = d->busyFraction * 10 / d->ioRate;
    } else {
        d->waitTime = 0;
        d->serviceTime = 0;
    }
    // DropHead removes the first record of the list, so nothing may be added to this list between
    // NewIn and here.
    if (kept == 0) {
        DropHead(list);
        return 0;
    }
    // The name is registered only after the empty case has returned, so a dropped record never
    // reaches this call.
    zkdStoreDataContextDskName(ctx, d);
    Stamp(d->recordTime, r.StampTime());
    return 1;
}

// Memory and swap sizes are levels and stand as read; only 308 to 311 are counts that are divided
// by the interval.
const ZkdFieldMap kMetMap[] = {
    ZKD_C(301),
    ZKD_F(302, ZkdCtxMet, freeMemory, ZKD_TO_F64, 0),
    ZKD_F(303, ZkdCtxMet, sharedMemory, ZKD_TO_F64, 0),
    ZKD_F(304, ZkdCtxMet, bufferMemory, ZKD_TO_F64, 0),
    ZKD_F(305, ZkdCtxMet, cachedMemory, ZKD_TO_F64, 0),
    ZKD_F(306, ZkdCtxMet, swapTotal, ZKD_TO_F32, 0),
    ZKD_F(307, ZkdCtxMet, swapFree, ZKD_TO_F64, 0),
    ZKD_F(308, ZkdCtxMet, pageInRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(309, ZkdCtxMet, pageOutRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(310, ZkdCtxMet, swapInRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(311, ZkdCtxMet, swapOutRate, ZKD_TO_F32, ZKD_CV_INTERVAL),
    {},
};

int StoreMet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 19;
    // Memory has one record per interval and not a list, so the address of a single pointer is
    // passed, the peak one for type 19.
    if (!StoreSingle(r, ctx, ri, peak ? &ctx->metricPeak : &ctx->metric, peak, kMetMap)) return 0;
    StampMetric(r, ctx);
    return 1;
}

// Virtual size in bytes.
void ProcVirtual(ZkdStoreEnv &, void *record, const prm_info &f) {
    // The shift divides by 1024 and drops the rest: 10240 bytes are stored as 10, and anything
    // below 1024 as 0.
    static_cast<ZkdCtxProc *>(record)->virtualSizeKB = UnsignedSize(f) >> 10;
}

// Resident size in pages of the configuration's page size.
void ProcResident(ZkdStoreEnv &env, void *record, const prm_info &f) {
    std::uint64_t v = UnsignedSize(f);
    // 300 pages of 4096 bytes make 1228800 bytes, or 1200 after the shift below. Without a
    // configuration or a page size above 0 the number is not multiplied, so a process record
    // depends on the configuration having been stored first.
    if (env.ctx->config && env.ctx->config->pageSize > 0) v *= static_cast<std::uint64_t>(env.ctx->config->pageSize);
    static_cast<ZkdCtxProc *>(record)->residentSizeKB = v >> 10;
}

// The fault figures 414 and 415 have no interval flag and are stored as they come. Sizes 420 and
// 421 go through functions because they must be turned into kilobytes.
const ZkdFieldMap kProcMap[] = {
    ZKD_C(401),
    ZKD_C(403),
    ZKD_C(404),
    ZKD_C(406),
    ZKD_F(402, ZkdCtxProc, pid, ZKD_TO_I32, 0),
    ZKD_F(405, ZkdCtxProc, parentPid, ZKD_TO_I32, 0),
    ZKD_F(407, ZkdCtxProc, userCpuSeconds, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    ZKD_F(408, ZkdCtxProc, systemCpuSeconds, ZKD_TO_F32, ZKD_CV_HUNDREDTH),
    ZKD_F(412, ZkdCtxProc, command, ZKD_TO_TEXT, 0),
    ZKD_F(413, ZkdCtxProc, userName, ZKD_TO_TEXT, 0),
    ZKD_F(414, ZkdCtxProc, minorFaultRate, ZKD_TO_F32, 0),
    ZKD_F(415, ZkdCtxProc, majorFaultRate, ZKD_TO_F32, 0),
    ZKD_S(420, ProcVirtual),
    ZKD_S(421, ProcResident),
    ZKD_C(422),
    ZKD_C(423),
    ZKD_C(424),
    ZKD_C(425),
    ZKD_C(426),
    ZKD_C(427),
    ZKD_C(428),
    {},
};

int StoreProc(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 21;
    // The map handed over here is the same for current and peak processes; only the list and the
    // peak flag differ.
    ZkdCtxProc *p = StoreKept(r, ctx, ri, peak ? &ctx->processPeakList : &ctx->processList, peak, kProcMap);
    if (!p) return 0;
    // The length of the dump, as its rates were made per second of it.
    if (ctx->config) p->intervalSeconds = static_cast<float>(r.Interval());
    Stamp(p->recordTime, r.StampTime());
    return 1;
}

// Physical memory: kilobytes in the file, megabytes in the context.
void CfgMemory(ZkdStoreEnv &, void *record, const prm_info &f) {
    // Only the low 32 bits count, read as a signed number, so a value stored in 8 bytes is cut
    // before it becomes a float.
    auto v = static_cast<float>(static_cast<std::int32_t>(f.value));
    // A value of 8388608 with scale 1 gives 8192. The test prevents a division by zero; with a
    // scale of 0 or less the number stays undivided.
    if (f.scale > 0) v /= static_cast<float>(f.scale) * 1024.0f;
    static_cast<ZkdCtxCfg *>(record)->memorySize = v;
}

// The offset and summer time fields 507 and 511 are not mapped here; the reader takes them through
// kBasicFields.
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

// The configuration record is kept across files: a later file's record
// overwrites the fields it carries.
int StoreCfg(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    // Allocating only when there is none is what lets fields absent from a later record keep their
    // earlier values.
    if (!ctx->config) zkdAllocateCtxRecord(&ctx->config, ZKD_KIND_CFG);
    ZkdCtxCfg *c = ctx->config;
    // No field of the map supplies a page size, so it is fixed here on every configuration record.
    // ProcResident multiplies by it.
    c->pageSize = 4096;
    return StoreCfgFields(r, ctx, ri, kCfgMap);
}

// Network protocols: slot k takes field 1101 + k; settings and gauges stand
// as they are, every other field is a count over the interval.
int StoreNet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    ZkdCtxNet **slot = ri.type == 22 ? &ctx->netPeak : &ctx->net;
    const bool kept = StoreNetFields(ri, slot, [&](const prm_info &f, ZkdCtxNet &n) {
        const int k = f.id - 1101;
        // Ids outside 1101 to 1161 are turned away before they can index past the slots; 1161
        // gives k = 60, the last one accepted.
        if (k < 0 || k > 60) return false;
        const double v = ZkdFieldNumber(f);
        // The fields left undivided are 1101, 1102 and 1146 to 1148. Any other is a count: 600 in
        // field 1110 over 60 seconds puts 10 into slot 9.
        const bool level = k <= 1 || (k >= 45 && k <= 47);
        n.slots[k] = static_cast<float>(level ? v : v / r.Interval());
        return true;
    });
    if (!kept) return 0;
    StampMetric(r, ctx);
    return 1;
}

// The numbers are kept as 64-bit integers and none has the interval flag, since sizes and free
// counts are levels. Block counts stay in blocks, with the block size stored beside them.
const ZkdFieldMap kFsMap[] = {
    ZKD_F(1401, ZkdCtxFileSys, mountPoint, ZKD_TO_TEXT, 0),
    ZKD_F(1402, ZkdCtxFileSys, fileSystemName, ZKD_TO_TEXT, 0),
    ZKD_F(1403, ZkdCtxFileSys, blockSize, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1404, ZkdCtxFileSys, totalBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1405, ZkdCtxFileSys, freeBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1406, ZkdCtxFileSys, availableBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1407, ZkdCtxFileSys, totalFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1408, ZkdCtxFileSys, freeFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(1409, ZkdCtxFileSys, fileSize, ZKD_TO_I64, ZKD_CV_SCALE),
    {},
};

// The map is a template argument, so each instance is a plain function with the signature that
// kStores expects and needs no map passed at run time.
constexpr ZkdStoreFn StoreFs = StoreFsBy<kFsMap>;
constexpr ZkdStoreFn StoreNic = StoreNicBy<kNicRatesMap>;
constexpr ZkdStoreFn StoreHba = StoreHbaBy<kHbaRatesMap>;

// ---- The reader ------------------------------------------------------------------

// Device records (7) are decoded and not stored.
const ZkdStoreRule kStores[] = {
    {1, StoreCpu},      {17, StoreCpu},     {2, StoreDsk},  {18, StoreDsk},  {3, StoreMet},  {19, StoreMet},
    {4, StoreProc, kMapOnly}, {21, StoreProc, kMapOnly}, {5, StoreCfg}, {8, StoreMac}, {23, StoreMac}, {11, StoreNet},
    {22, StoreNet},     {13, StoreHba},     {29, StoreHba}, {14, StoreFs},   {24, StoreFs},  {15, StoreNic},
    {25, StoreNic},     {16, StoreSysStat}, {26, StoreSysStat}, {0, nullptr},
};

// These fields all belong to the configuration record, type 5. The entry with id 0 closes the
// list, so additions go before it.
const ZkdBasicField kBasicFields[] = {
    {504, ZKD_BASIC_NODE},   {505, ZKD_BASIC_VERSION},  {507, ZKD_BASIC_GMT},
    {511, ZKD_BASIC_SUMMER}, {513, ZKD_BASIC_INTERVAL}, {0, ZKD_BASIC_VERSION},
};

// Tried in this order; the first that holds wins.
const ZkdVersionRule kVersions[] = {
    {"P730", rec_info_list_p730.data(), 730, 0, ZKD_MATCH_EQUALS},
    {"P730_64", rec_info_list_p730_64.data(), 730, 1, ZKD_MATCH_CONTAINS},
    {"P720", rec_info_list_p720.data(), 720, 0, ZKD_MATCH_EQUALS},
    {"P720_64", rec_info_list_p720_64.data(), 720, 1, ZKD_MATCH_CONTAINS},
    {"P300", rec_info_listP300.data(), 300, 0, ZKD_MATCH_EQUALS},
    {"540", rec_info_listP300.data(), 300, 0, ZKD_MATCH_CONTAINS},
    {"P300_64", rec_info_listP300_64.data(), 300, 1, ZKD_MATCH_CONTAINS},
    {nullptr, nullptr, 0, 0},
};

// Called for a version text that matches no rule. It does not hand an error back to the caller but
// ends the program; a null text is printed as an empty one.
void UnknownVersion(const char *text) {
    std::printf("\nERROR : Unrecognized data collector version: %s\n", text ? text : "");
    // Flushing first makes sure the message is out of the stdio buffer before the program is
    // ended.
    std::fflush(stdout);
    LibFatalExit(1);
}

constexpr int kTableOrder[] = {2, 0};

// The values are matched to the members by position alone, and many neighbours are plain true or
// false, so a swapped or inserted line can still compile and change the reader's behaviour. The 5,
// 9 and 901 are the configuration record, the interval record and the interval's field.
const ZkdReaderTraits kTraits = {
    "Linux",
    5,
    9,
    901,
    kBasicFields,
    kVersions,
    false,
    true,    // an unknown version ends the program
    rec_info_list_p730_64.data(),
    730,
    0,       // the configuration carries no peak figure
    ZKD_FALLBACK_INTERVAL,
    true,    // the configuration's interval stands in for a spacing of 0 or less
    true,
    true,    // an interval ending at the period end is read
    true,    // and a file starting at the period end opened
    false,
    kTableOrder,
    kStores,
    UnknownVersion,
    31,      // version texts are held in 32 bytes
    true,    // the version record chooses the CPU and machine layouts
};

// The entry points below take no handle. The basic data, word size and version text are answered
// from the reader returned here, so they describe what it has read and not a particular context.
ZkdReader &Reader() { return ReaderOf<kTraits>(); }

}  // namespace zkd_lnx

int zkdlinuxGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime) {
    return zkd_lnx::Reader().GetFileDataBasic(path, nodeName, firstTime);
}

int zkdlinuxGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end) {
    return zkd_lnx::Reader().GetFileDataAll(path, mode, start, end);
}

int zkdlinuxOpenDataContext(ZkdDataContext *ctx) { return zkd_lnx::Reader().OpenDataContext(ctx); }

int zkdlinuxReadDataContext(ZkdDataContext *ctx) { return zkd_lnx::Reader().ReadDataContext(ctx); }

int zkdlinuxCloseDataContext(ZkdDataContext *ctx) { return zkd_lnx::Reader().CloseDataContext(ctx); }

// The caller gets the address of the reader's own data and must not free it; a later read or reset
// can change what it shows.
const ZkdBasicData *zkdlinuxBasicData() { return &zkd_lnx::Reader().basic(); }

int zkdlinuxIs64() { return zkd_lnx::Reader().is64(); }

// The pointer reaches into the reader's string and is good only until that string changes, so a
// caller that needs the text longer has to copy it.
const char *zkdlinuxVersionRecord() { return zkd_lnx::Reader().VersionRecordText().c_str(); }

void zkdlinuxResetReader() { zkd_lnx::Reader().Reset(); }
