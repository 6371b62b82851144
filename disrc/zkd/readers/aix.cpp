// The AIX reader: the P910, P730, P720 and P300 table sets in their 32-bit
// and "_64" layouts, what each AIX record puts into the data context, and the
// reader's entry points.
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "zkd_reader.h"
#include "zkd_reader_framework.h"
#include "zkd_reader_kit.h"

namespace zkd_aix {

using namespace zkd_kit;

// ---- Field tables --------------------------------------------------------------

constexpr Run kCpu[] = {{101, 109, 4}};
// The numbers in a Run are first id, last id and width in bytes, so this is nine 8-byte fields,
// 101 to 109. The 64-bit layout changes only the widths. The ids stay the same, which lets one
// field map serve both layouts.
constexpr Run kCpu64[] = {{101, 109, 8}};
// Both the 32-bit and the 64-bit sets from P730 on use this table, so their CPU counters are 8
// bytes wide either way. Ids 116 and 117 are declared here although kCpuMap ends at 115.
constexpr Run kCpuP730[] = {{101, 117, 8}};
// T stands where a width would and marks a text field. Even in the 32-bit layout the fields from
// 206 on are 8 bytes wide, so StoreDsk has to check them for overflow there too.
constexpr Run kDsk[] = {{201, 201, T}, {202, 205, 4}, {206, 218, 8}};
constexpr Run kDsk64[] = {{201, 201, T}, {202, 218, 8}};
constexpr Run kMet[] = {{301, 316, 4}};
// Only 311 to 316 widen in the 64-bit layout; 301 to 310 remain signed 4-byte numbers.
constexpr Run kMet64[] = {{301, 310, 4}, {311, 316, 8}};
constexpr Run kMemory[] = {{1, 26, 8}};
constexpr Run kProc[] = {{401, 418, 4}, {419, 420, T}};
constexpr Run kProc64[] = {{401, 406, 4}, {407, 416, 8}, {417, 418, 4}, {419, 420, T}};
// The runs are deliberately out of id order, with 503 and 506 ahead of 501 and 502. Keep the
// sequence when editing, and do not sort it.
constexpr Run kCfg[] = {{503, 503, 4}, {506, 506, 4}, {504, 505, T}, {507, 507, T}, {501, 502, T},
                        {508, 508, 4}, {509, 511, T}, {512, 514, 4}};
// Differs from kCfg only in reaching 515, the peak field that kCfgMap and kBasicFields look up.
// Sets without this table never supply it.
constexpr Run kCfgP730[] = {{503, 503, 4}, {506, 506, 4}, {504, 505, T}, {507, 507, T}, {501, 502, T},
                            {508, 508, 4}, {509, 511, T}, {512, 515, 4}};
// Same sequence as kCfg, but 503, the memory size, is 8 bytes wide.
constexpr Run kCfg64[] = {{503, 503, 8}, {506, 506, 4}, {504, 505, T}, {507, 507, T}, {501, 502, T},
                          {508, 508, 4}, {509, 511, T}, {512, 514, 4}};
constexpr Run kCfg64P730[] = {{503, 503, 8}, {506, 506, 4}, {504, 505, T}, {507, 507, T}, {501, 502, T},
                              {508, 508, 4}, {509, 511, T}, {512, 515, 4}};
constexpr Run kIntvl[] = {{601, 601, 4}};
constexpr Run kIntvl64[] = {{601, 601, 8}};
constexpr Run kNet[] = {{701, 797, 4}};
constexpr Run kNet64[] = {{701, 797, 8}};
constexpr Run kMacP300[] = {{801, 810, 4}};
// The processor number in 801 stays at 4 bytes while the counters after it widen. StoreMac relies
// on 801 to tell the processors apart.
constexpr Run kMac64[] = {{801, 801, 4}, {802, 810, 8}};
constexpr Run kMacP730[] = {{801, 801, 4}, {802, 813, 8}};
constexpr Run kFs[] = {{901, 902, T}, {903, 909, 4}};
constexpr Run kNic[] = {{1501, 1501, T}, {1502, 1508, 8}};
// Ids start again from 1 here and in the partition, memory and sysstat tables. An id is therefore
// meaningful only together with its record type, and a map must not be applied to a record of
// another class.
constexpr Run kHba[] = {{1, 1, T}, {2, 7, 8}};
constexpr Run kLpar[] = {{1, 1, T}, {2, 7, 4}, {8, 50, 8}};
constexpr Run kSysStat[] = {{1, 8, 8}};

// These tables are constinit but not const: they are ready before any dynamic initialisation, yet
// stay writable. The store functions find a record's values and texts in the table itself, through
// ri.prm.
constinit auto prm_info_cpu = ZKD_PRM(kCpu);
constinit auto prm_info_cpu64 = ZKD_PRM(kCpu64);
constinit auto prm_info_cpu_p730 = ZKD_PRM(kCpuP730);
constinit auto prm_info_dsk = ZKD_PRM(kDsk);
constinit auto prm_info_dsk64 = ZKD_PRM(kDsk64);
constinit auto prm_info_met = ZKD_PRM(kMet);
constinit auto prm_info_met64 = ZKD_PRM(kMet64);
constinit auto prm_info_memory = ZKD_PRM(kMemory);
constinit auto prm_info_proc = ZKD_PRM(kProc);
constinit auto prm_info_proc64 = ZKD_PRM(kProc64);
constinit auto prm_info_cfg = ZKD_PRM(kCfg);
constinit auto prm_info_cfg_p730 = ZKD_PRM(kCfgP730);
constinit auto prm_info_cfg64 = ZKD_PRM(kCfg64);
constinit auto prm_info_cfg64_p730 = ZKD_PRM(kCfg64P730);
constinit auto prm_info_intvl = ZKD_PRM(kIntvl);
constinit auto prm_info_intvl64 = ZKD_PRM(kIntvl64);
constinit auto prm_info_net = ZKD_PRM(kNet);
constinit auto prm_info_net64 = ZKD_PRM(kNet64);
constinit auto prm_info_mac_p300 = ZKD_PRM(kMacP300);
constinit auto prm_info_mac64 = ZKD_PRM(kMac64);
constinit auto prm_info_mac_p730 = ZKD_PRM(kMacP730);
constinit auto prm_info_fs = ZKD_PRM(kFs);
constinit auto prm_info_nic = ZKD_PRM(kNic);
constinit auto prm_info_hba = ZKD_PRM(kHba);
constinit auto prm_info_lpar = ZKD_PRM(kLpar);
constinit auto prm_info_sysstat = ZKD_PRM(kSysStat);

// Header and scale lists; a class and its peak twin share them.
constinit TypeLists<1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16> lists;

// The classes every set has, then those of the later versions.
#define AIX_BASE(cpu, dsk, met, proc, cfg, intvl, net, mac)                                                  \
    lists.Of(1, cpu), lists.Of(2, dsk), lists.Of(3, met), lists.Of(4, proc), lists.Of(5, cfg),              \
        lists.Of(6, intvl), lists.Of(7, net), lists.Of(8, mac), lists.Of(9, prm_info_fs)
// Kept as a macro of its own because the P720 sets add this class alone, while AIX_P730 brings it
// in along with the others.
#define AIX_NIC lists.Of(15, prm_info_nic)
// The third argument of Of names the class whose lists a peak class borrows: 17 uses those of 1,
// 18 of 2, 21 of 4, 29 of 13. A new peak class must name its current twin here, and its type must
// also be tested in the store function that handles both.
#define AIX_P730(cpu, dsk, met, proc, net, mac)                                                              \
    lists.Of(13, prm_info_hba), lists.Of(14, prm_info_lpar), AIX_NIC, lists.Of(16, prm_info_sysstat),       \
        lists.Of(17, cpu, 1), lists.Of(18, dsk, 2), lists.Of(19, met, 3), lists.Of(21, proc, 4),            \
        lists.Of(22, net, 7), lists.Of(23, mac, 8), lists.Of(24, prm_info_fs, 9), lists.Of(25, prm_info_nic, 15), \
        lists.Of(26, prm_info_sysstat, 16), lists.Of(29, prm_info_hba, 13), lists.Of(31, prm_info_lpar, 14)
// Type 12 has no peak twin, and only the P910 sets contain it. StoreMet merges it into the metric
// record.
#define AIX_MEMORY lists.Of(12, prm_info_memory)

constexpr Cls kSetP300[] = {
    AIX_BASE(prm_info_cpu, prm_info_dsk, prm_info_met, prm_info_proc, prm_info_cfg, prm_info_intvl, prm_info_net,
             prm_info_mac_p300)};
constexpr Cls kSetP300_64[] = {AIX_BASE(prm_info_cpu64, prm_info_dsk64, prm_info_met64, prm_info_proc64,
                                        prm_info_cfg64, prm_info_intvl64, prm_info_net64, prm_info_mac64)};
// P720 is the P300 set plus the interface class 15, with no peak classes at all.
constexpr Cls kSetP720[] = {
    AIX_BASE(prm_info_cpu, prm_info_dsk, prm_info_met, prm_info_proc, prm_info_cfg, prm_info_intvl, prm_info_net,
             prm_info_mac_p300),
    AIX_NIC};
constexpr Cls kSetP720_64[] = {AIX_BASE(prm_info_cpu64, prm_info_dsk64, prm_info_met64, prm_info_proc64,
                                        prm_info_cfg64, prm_info_intvl64, prm_info_net64, prm_info_mac64),
                               AIX_NIC};
// A 32-bit set that nevertheless takes the wide CPU and processor tables. Disk, metric, process,
// interval and network keep their 32-bit forms, so the bitness of a set does not tell the width of
// every field in it.
constexpr Cls kSetP730[] = {
    AIX_BASE(prm_info_cpu_p730, prm_info_dsk, prm_info_met, prm_info_proc, prm_info_cfg_p730, prm_info_intvl,
             prm_info_net, prm_info_mac_p730),
    AIX_P730(prm_info_cpu_p730, prm_info_dsk, prm_info_met, prm_info_proc, prm_info_net, prm_info_mac_p730)};
constexpr Cls kSetP730_64[] = {
    AIX_BASE(prm_info_cpu_p730, prm_info_dsk64, prm_info_met64, prm_info_proc64, prm_info_cfg64_p730,
             prm_info_intvl64, prm_info_net64, prm_info_mac_p730),
    AIX_P730(prm_info_cpu_p730, prm_info_dsk64, prm_info_met64, prm_info_proc64, prm_info_net64, prm_info_mac_p730)};
// P910 is P730 with the virtual-memory class added; all other tables are the same ones.
constexpr Cls kSetP910[] = {
    AIX_BASE(prm_info_cpu_p730, prm_info_dsk, prm_info_met, prm_info_proc, prm_info_cfg_p730, prm_info_intvl,
             prm_info_net, prm_info_mac_p730),
    AIX_MEMORY,
    AIX_P730(prm_info_cpu_p730, prm_info_dsk, prm_info_met, prm_info_proc, prm_info_net, prm_info_mac_p730)};
constexpr Cls kSetP910_64[] = {
    AIX_BASE(prm_info_cpu_p730, prm_info_dsk64, prm_info_met64, prm_info_proc64, prm_info_cfg64_p730,
             prm_info_intvl64, prm_info_net64, prm_info_mac_p730),
    AIX_MEMORY,
    AIX_P730(prm_info_cpu_p730, prm_info_dsk64, prm_info_met64, prm_info_proc64, prm_info_net64, prm_info_mac_p730)};

#undef AIX_BASE
#undef AIX_NIC
#undef AIX_P730
#undef AIX_MEMORY

// The store functions receive a row in one of these arrays, not a record type. They index r.set()
// with it and then read the type from the entry to tell a current record from a peak one.
constinit auto rec_info_listP300 = MakeSet(kSetP300);
constinit auto rec_info_listP300_64 = MakeSet(kSetP300_64);
constinit auto rec_info_list_P720 = MakeSet(kSetP720);
constinit auto rec_info_list_P720_64 = MakeSet(kSetP720_64);
constinit auto rec_info_list_P730 = MakeSet(kSetP730);
constinit auto rec_info_list_P730_64 = MakeSet(kSetP730_64);
constinit auto rec_info_list_P910 = MakeSet(kSetP910);
constinit auto rec_info_list_P910_64 = MakeSet(kSetP910_64);

// ---- Values --------------------------------------------------------------------

// Every number is taken at its width in the table: an int32 signed, an
// 8-byte field unsigned and whole.
double Value(const prm_info &f) { return ZkdFieldNumber(f); }

// Counters that reach 2^32 or more are wrapped garbage of the collector.
constexpr double kCap = 4294967296.0;
// A 4-byte field can never be capped. For an 8-byte field 4294967295 still passes and 4294967296
// does not; the unsigned cast makes a value with the top bit set count as huge instead of
// negative.
bool Capped(const prm_info &f) { return f.elementSize == 8 && static_cast<std::uint64_t>(f.value) >= 4294967296ULL; }
// Used for the process, network and interface rates. A capped counter becomes a rate of zero, but
// its field is still stored and so still counts as present.
double CappedValue(const prm_info &f) { return Capped(f) ? 0.0 : Value(f); }

// The interval as the collector's figures were divided by it.
double Iv(const ZkdReader &r) { return static_cast<double>(static_cast<float>(r.Interval())); }

constexpr std::uint8_t I = ZKD_CV_INTERVAL;

// value / I in single precision, into a double field.
template <typename R, double R::*Member>
void PerSecondSingle(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // The quotient is rounded to float before it goes into the double member, so 1000 over 300
    // seconds is kept as about 3.33333325. Dropping the cast would change the stored digits.
    static_cast<R *>(record)->*Member = static_cast<float>(Value(f) / Iv(env.reader));
}

template <typename R, float R::*Member>
void FloatPerSecond(ZkdStoreEnv &env, void *record, const prm_info &f) {
    static_cast<R *>(record)->*Member = static_cast<float>(Value(f) / Iv(env.reader));
}

template <typename R, float R::*Member, int Divisor>
void FloatOver(ZkdStoreEnv &, void *record, const prm_info &f) {
    // For fixed-point figures that do not depend on the interval. With divisor 65536 a raw load
    // average of 98304 becomes 1.5, and with divisor 100 a raw run queue of 250 becomes 2.5.
    static_cast<R *>(record)->*Member = static_cast<float>(Value(f) / Divisor);
}

// ---- CPU ----------------------------------------------------------------------------

const ZkdFieldMap kCpuMap[] = {
    ZKD_S(101, (PerSecondSingle<ZkdCtxCpu, &ZkdCtxCpu::userTime>)),
    ZKD_S(102, (PerSecondSingle<ZkdCtxCpu, &ZkdCtxCpu::systemTime>)),
    ZKD_S(103, (PerSecondSingle<ZkdCtxCpu, &ZkdCtxCpu::idleTime>)),
    ZKD_S(104, (PerSecondSingle<ZkdCtxCpu, &ZkdCtxCpu::waitTime>)),
    ZKD_S(105, (FloatPerSecond<ZkdCtxCpu, &ZkdCtxCpu::readCallRate>)),
    ZKD_S(106, (FloatPerSecond<ZkdCtxCpu, &ZkdCtxCpu::writeCallRate>)),
    ZKD_S(107, (FloatPerSecond<ZkdCtxCpu, &ZkdCtxCpu::forkCallRate>)),
    ZKD_S(108, (FloatPerSecond<ZkdCtxCpu, &ZkdCtxCpu::execCallRate>)),
    ZKD_S(109, (FloatPerSecond<ZkdCtxCpu, &ZkdCtxCpu::systemCallRate>)),
    ZKD_S(110, (FloatOver<ZkdCtxCpu, &ZkdCtxCpu::runQueueRate, 100>)),
    ZKD_S(111, (FloatPerSecond<ZkdCtxCpu, &ZkdCtxCpu::processSwitchRate>)),
    ZKD_S(112, (FloatOver<ZkdCtxCpu, &ZkdCtxCpu::loadAverage1, 65536>)),
    ZKD_S(113, (FloatOver<ZkdCtxCpu, &ZkdCtxCpu::loadAverage5, 65536>)),
    ZKD_S(114, (FloatOver<ZkdCtxCpu, &ZkdCtxCpu::loadAverage15, 65536>)),
    ZKD_S(115, (FloatPerSecond<ZkdCtxCpu, &ZkdCtxCpu::cpuEventRate>)),
    {},
};

// The map is bound as a template argument, so the result is a plain function pointer that fits
// kStores. It serves both type 1 and its peak twin 17.
constexpr ZkdStoreFn StoreCpu = StoreCpuBy<kCpuMap>;

// ---- Machine: one record per processor ------------------------------------------

const ZkdFieldMap kMacMap[] = {
    ZKD_C(801),
    ZKD_S(802, (PerSecondSingle<ZkdCtxMac, &ZkdCtxMac::userTime>)),
    ZKD_S(803, (PerSecondSingle<ZkdCtxMac, &ZkdCtxMac::systemTime>)),
    ZKD_S(804, (PerSecondSingle<ZkdCtxMac, &ZkdCtxMac::idleTime>)),
    ZKD_S(805, (PerSecondSingle<ZkdCtxMac, &ZkdCtxMac::waitTime>)),
    ZKD_F(811, ZkdCtxMac, runQueueRate, ZKD_TO_F32, 0),
    ZKD_F(812, ZkdCtxMac, cpuEventRate, ZKD_TO_F32, I),
    ZKD_F(813, ZkdCtxMac, machineAuxValue, ZKD_TO_F32, 0),
    {},
};

int StoreMac(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 23;
    // Without a processor number the record cannot be assigned to a list entry, so nothing is
    // created and the record counts as not stored.
    const prm_info *id = Field(ri.prm, 801);
    if (!id) return 0;
    ZkdCtxMac **list = peak ? &ctx->machinePeakList : &ctx->machineList;
    const auto cpu = static_cast<std::int32_t>(id->value);
    // The list holds one entry per processor. A further record for a number already present
    // updates that entry instead of adding a second one, and the current and peak lists are
    // searched separately.
    ZkdCtxMac *m = *list;
    while (m && m->cpuId != cpu) m = m->next;
    if (!m) {
        m = NewIn(r, list);
        m->cpuId = cpu;
    }
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    ZkdApplyFieldMap(env, m, ri.prm, kMacMap);
    // The four times become shares of their own sum. Counters of 7500, 3000, 1500 and 18000 over
    // 300 seconds give 25, 10, 5 and 60 per second, a sum of 100, and so 0.25, 0.10, 0.05 and
    // 0.60. The interval cancels out. A sum of zero skips the division, which would otherwise
    // yield NaN.
    const double sum = m->userTime + m->systemTime + m->waitTime + m->idleTime;
    if (sum > 0) {
        m->userTime /= sum;
        m->systemTime /= sum;
        m->waitTime /= sum;
        m->idleTime /= sum;
    }
    // Peak entries get no time stamp here.
    if (!peak) Stamp(m->recordTime, r.StampTime());
    return 1;
}

// ---- Metric and virtual memory ---------------------------------------------------

// Pages of 4096 bytes as megabytes.
template <double ZkdCtxMet::*Member>
void VmmSize(ZkdStoreEnv &, void *record, const prm_info &f) {
    // Value returns a double, so the multiplication cannot overflow an integer. For example, 256
    // pages give 256 * 4096 / 1024 / 1024 = 1 megabyte.
    static_cast<ZkdCtxMet *>(record)->*Member = Value(f) * 4096 / 1024 / 1024;
}

template <double ZkdCtxMet::*Member>
void VmmRate(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // Unlike PerSecondSingle, this keeps the full double quotient.
    static_cast<ZkdCtxMet *>(record)->*Member = Value(f) / Iv(env.reader);
}

#define AIX_VS(id, m) ZKD_S(id, VmmSize<&ZkdCtxMet::m>)
#define AIX_VR(id, m) ZKD_S(id, VmmRate<&ZkdCtxMet::m>)
// One map covers two record types: 301 to 316 come from the metric record and 1 to 26 from the
// virtual-memory record. That works only because the two id ranges do not overlap.
const ZkdFieldMap kMetMap[] = {
    ZKD_F(301, ZkdCtxMet, freeMemory, ZKD_TO_F64, 0),
    ZKD_F(302, ZkdCtxMet, processMemory, ZKD_TO_F64, 0),
    ZKD_F(303, ZkdCtxMet, fileMemory, ZKD_TO_F64, 0),
    ZKD_F(304, ZkdCtxMet, pageInRate, ZKD_TO_F32, I),
    ZKD_F(305, ZkdCtxMet, pageOutRate, ZKD_TO_F32, I),
    ZKD_F(306, ZkdCtxMet, faultRate, ZKD_TO_F32, I),
    ZKD_F(307, ZkdCtxMet, zfodRate, ZKD_TO_F32, I),
    ZKD_F(308, ZkdCtxMet, execFillRate, ZKD_TO_F32, I),
    ZKD_F(309, ZkdCtxMet, otherFaultRate, ZKD_TO_F32, I),
    ZKD_S(310, MetPageSize),
    ZKD_F(311, ZkdCtxMet, rawReads, ZKD_TO_F32, I),
    ZKD_F(312, ZkdCtxMet, rawWrites, ZKD_TO_F32, I),
    ZKD_C(313), ZKD_C(314), ZKD_C(315), ZKD_C(316),
    AIX_VS(1, vmmSizeMb1), AIX_VS(2, vmmSizeMb2), AIX_VS(3, vmmSizeMb3), AIX_VS(4, vmmSizeMb4),
    AIX_VS(5, vmmSizeMb5), AIX_VS(6, vmmSizeMb6), AIX_VS(7, vmmSizeMb7), AIX_VS(8, vmmSizeMb8),
    AIX_VS(9, vmmSizeMb9),
    AIX_VR(10, vmmRate10), AIX_VR(11, vmmRate11), AIX_VR(12, vmmRate12), AIX_VR(13, vmmRate13),
    AIX_VR(14, vmmRate14), AIX_VR(15, vmmRate15), AIX_VR(16, vmmRate16), AIX_VR(17, vmmRate17),
    AIX_VR(18, vmmRate18),
    AIX_VS(19, vmmSizeMb19), AIX_VS(20, vmmSizeMb20), AIX_VS(21, vmmSizeMb21), AIX_VS(22, vmmSizeMb22),
    ZKD_F(23, ZkdCtxMet, vmmCount23, ZKD_TO_F64, 0),
    ZKD_F(24, ZkdCtxMet, vmmCount24, ZKD_TO_F64, 0),
    ZKD_F(25, ZkdCtxMet, vmmCount25, ZKD_TO_F64, 0),
    ZKD_F(26, ZkdCtxMet, vmmCount26, ZKD_TO_F64, 0),
    {},
};
#undef AIX_VS
#undef AIX_VR

// The metric record and the virtual-memory record of an interval fill one
// current record; a peak metric record has its own.
int StoreMet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    // Types 3 and 12 both count as current and share ctx->metric, in whichever order they arrive.
    // Only type 19 goes to the peak slot.
    const bool peak = ri.type == 19;
    ZkdCtxMet **slot = peak ? &ctx->metricPeak : &ctx->metric;
    // Remembers whether this call allocated the record. Suppose type 3 has filled it and an empty
    // type 12 follows: created stays false, and the figures of type 3 survive.
    bool created = false;
    if (peak) {
        // A peak record starts fresh each time, since no second record type contributes to it.
        NewSingle(slot);
        created = true;
    } else if (!*slot) {
        zkdAllocateCtxRecord(slot, ZKD_KIND_MET);
        created = true;
    }
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    if (ZkdApplyFieldMap(env, *slot, ri.prm, kMetMap) == 0) {
        // An empty record takes nothing away from what the other record of the
        // interval put there.
        if (created) zkdFreeCtxRecord(slot, ZKD_KIND_MET);
        return 0;
    }
    // The stamp is given the context and not the slot, and it is also applied after a peak record.
    // StoreNet calls it in the same way.
    StampMetric(r, ctx);
    return 1;
}

// ---- Disk ---------------------------------------------------------------------------

int StoreDsk(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 18;
    ZkdCtxDsk **list = peak ? &ctx->diskPeakList : &ctx->diskList;
    // The entry is linked in before the fields are known to be of use. Each early exit below
    // therefore has to take it off again with DropHead, and nothing else may be added to the list
    // in between.
    ZkdCtxDsk *d = NewIn(r, list);
    // Indexed directly by field id, with 218 as the highest. Fields missing from the record stay
    // 0, and the choice of formulas below reads that as absent. A new field above 218 needs a
    // larger array.
    double D[219] = {};
    bool overflow = false;
    int kept = 0;
    for (const prm_info *f = ri.prm; f->id != ZKD_TABLE_END; ++f) {
        // A field that fails the check is passed over entirely: it is not counted in kept, and its
        // D entry remains 0.
        if (!zkdStoreDataContextValCheck(f)) continue;
        const int id = f->id;
        if (id == 201) {
            zkdCopyCtxText(d->diskName, f->text, static_cast<std::size_t>(f->textLength));
            ++kept;
            // Any name containing vscsi, at any position, is left out of the list. The answer is 1
            // and not 0, because the record was recognised and dropped on purpose, not found
            // empty.
            if (d->diskName && std::strstr(d->diskName, "vscsi")) {
                DropHead(list);
                return 1;
            }
        } else if (id >= 202 && id <= 205) {
            D[id] = ZkdScaled(*f, static_cast<float>(Value(*f)));
            ++kept;
        } else if (id == 206 || id == 213 || id == 216) {
            // These fields feed no figure, but their presence is enough to keep the record.
            ++kept;
        } else if (id == 207 || id == 208) {
            const std::int32_t v = Capped(*f) ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(f->value));
            // A single capped field among 207 to 212 marks the whole record, since rates built
            // from a mix of good and wrapped counters would mislead.
            overflow = overflow || Capped(*f);
            (id == 207 ? d->spaceTotal : d->spaceUsed) = v;
            ++kept;
        } else if (id >= 209 && id <= 212) {
            overflow = overflow || Capped(*f);
            // Field 209 keeps double precision because it is the factor that 211 and 212 are
            // multiplied by later; the others are rounded to single.
            D[id] = Capped(*f) ? 0.0 : (id == 209 ? Value(*f) : static_cast<float>(Value(*f)));
            ++kept;
        } else if (id == 214 || id == 215 || id == 217 || id == 218) {
            // These times are neither capped nor able to set overflow.
            D[id] = static_cast<float>(Value(*f));
            ++kept;
        }
    }
    if (kept == 0) {
        DropHead(list);
        return 0;
    }
    const double iv = Iv(r);
    d->readRate = 0;
    d->writeRate = 0;
    // Clearing 202 and 210 makes both branches below false, so the zeros written here stand. The
    // disk name remains, and so does a space figure that was not itself capped.
    if (overflow) {
        D[202] = 0;
        D[210] = 0;
        d->ioRate = d->readBytesRate = d->writeBytesRate = d->busyFraction = 0;
        d->responseTime = d->serviceTime = d->waitTime = d->queueLength = 0;
    }
    // Field 202 takes precedence, and the group from 209 on is used only when it is zero. After
    // scaling, 202 = 3000 and 203 = 150000 over 300 seconds give an I/O rate of 10 and a busy
    // fraction of 150000 / 1000 / 300 = 0.5. This branch sets no service, wait or response time.
    if (D[202] > 0) {
        d->ioRate = static_cast<float>(D[202] / iv);
        d->readBytesRate = static_cast<float>(D[204] / iv);
        d->writeBytesRate = static_cast<float>(D[205] / iv);
        d->busyFraction = static_cast<float>(D[203] / 1000 / iv);
    } else if (D[210] > 0) {
        d->ioRate = static_cast<float>(D[210] / iv);
        // Field 209 is the size of one block and 211 the number read: 512 * 6000 / 300 = 10240
        // bytes per second.
        d->readBytesRate = static_cast<float>(D[209] * D[211] / iv);
        d->writeBytesRate = static_cast<float>(D[209] * D[212] / iv);
        // The result is in milliseconds per operation. With 210 = 3000 and 214 + 215 = 1500000000,
        // each operation takes 500000 units, which is 5 ms.
        d->serviceTime = static_cast<float>((D[214] + D[215]) / D[210] / 100000);
        d->waitTime = static_cast<float>(D[218] / D[210] / 100000);
        // Needs ioRate and serviceTime to be set already. A positive 217 is used directly, so 1500
        // / 100 / 300 = 0.05; otherwise 10 operations per second at 5 ms each give the same 0.05.
        d->busyFraction = D[217] > 0 ? static_cast<float>(D[217] / 100 / iv) : d->ioRate * d->serviceTime / 1000;
        d->responseTime = d->serviceTime + d->waitTime;
        // Little's law: arrival rate times time in the system. Ten operations per second at a
        // response time of 6 ms make 10 * 6 / 1000 = 0.06 requests on average.
        d->queueLength = d->ioRate * d->responseTime / 1000;
    }
    // Peak disks take neither the name handling nor the time stamp.
    if (!peak) {
        zkdStoreDataContextDskName(ctx, d);
        Stamp(d->recordTime, r.StampTime());
    }
    return 1;
}

// ---- Process --------------------------------------------------------------------

template <float ZkdCtxProc::*Member>
void ProcCpu(ZkdStoreEnv &, void *record, const prm_info &f) {
    // Processor time is scaled but not divided by the interval, so it remains a total. A negative
    // result is stored as 0.
    const double v = ZkdScaled(f, static_cast<float>(Value(f)));
    static_cast<ZkdCtxProc *>(record)->*Member = v < 0 ? 0.0f : static_cast<float>(v);
}

template <float ZkdCtxProc::*Member>
void ProcRate(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // The rate is formed first and scaled afterwards. A capped counter therefore ends as 0, and so
    // does a negative rate.
    const double v = ZkdScaled(f, CappedValue(f) / Iv(env.reader));
    static_cast<ZkdCtxProc *>(record)->*Member = v < 0 ? 0.0f : static_cast<float>(v);
}

template <std::uint64_t ZkdCtxProc::*Member>
void ProcKeepSize(ZkdStoreEnv &, void *record, const prm_info &f) {
    static_cast<ZkdCtxProc *>(record)->*Member = UnsignedSize(f);
}

// Field 414 fills two members, so the resident size in this reader is the data part alone, without
// text or stack.
void ProcData(ZkdStoreEnv &, void *record, const prm_info &f) {
    auto *p = static_cast<ZkdCtxProc *>(record);
    p->dataResidentSize = UnsignedSize(f);
    p->residentSizeKB = UnsignedSize(f);
}

// Field 406 is declared in kProc but has no entry here. The value that 417 puts into
// intervalSeconds is only provisional, as StoreProc replaces it once a configuration is present.
const ZkdFieldMap kProcMap[] = {
    ZKD_C(401),
    ZKD_C(403),
    ZKD_F(402, ZkdCtxProc, pid, ZKD_TO_I32, 0),
    ZKD_PROJECT(404),
    ZKD_F(405, ZkdCtxProc, parentPid, ZKD_TO_I32, 0),
    ZKD_S(407, ProcCpu<&ZkdCtxProc::userCpuSeconds>),
    ZKD_S(408, ProcCpu<&ZkdCtxProc::systemCpuSeconds>),
    ZKD_S(409, ProcRate<&ZkdCtxProc::blockReadRate>),
    ZKD_S(410, ProcRate<&ZkdCtxProc::blockWriteRate>),
    ZKD_S(411, ProcRate<&ZkdCtxProc::minorFaultRate>),
    ZKD_S(412, ProcRate<&ZkdCtxProc::majorFaultRate>),
    ZKD_S(413, ProcKeepSize<&ZkdCtxProc::textResidentSize>),
    ZKD_S(414, ProcData),
    ZKD_S(415, ProcKeepSize<&ZkdCtxProc::stackResidentSize>),
    ZKD_S(416, ProcRate<&ZkdCtxProc::swapRate>),
    ZKD_F(417, ZkdCtxProc, intervalSeconds, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(418, ZkdCtxProc, priority, ZKD_TO_I32, 0),
    ZKD_F(419, ZkdCtxProc, userName, ZKD_TO_TEXT, 0),
    ZKD_F(420, ZkdCtxProc, command, ZKD_TO_TEXT, 0),
    {},
};

int StoreProc(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 21;
    ZkdCtxProc *p = StoreKept(r, ctx, ri, peak ? &ctx->processPeakList : &ctx->processList, peak, kProcMap);
    // A null result means that no entry was kept, so there is nothing to correct or stamp.
    if (!p) return 0;
    // The kernel's idle processes are not work.
    if (p->command && std::strcmp(p->command, "wait") == 0) {
        // Only the processor times are cleared. The process stays in the list with its sizes and
        // rates, and the match is on the exact command, so waitd would not be affected.
        p->userCpuSeconds = 0;
        p->systemCpuSeconds = 0;
    }
    // The length of the dump, as its rates were made per second of it.
    if (ctx->config) p->intervalSeconds = static_cast<float>(r.Interval());
    // Peak processes are stamped as well, unlike peak disks and processors.
    Stamp(p->recordTime, r.StampTime());
    return 1;
}

// ---- Configuration ------------------------------------------------------------------

const ZkdFieldMap kCfgMap[] = {
    ZKD_F(501, ZkdCtxCfg, collectorVersion, ZKD_TO_TEXT, 0),
    ZKD_F(502, ZkdCtxCfg, collectorName, ZKD_TO_TEXT, 0),
    ZKD_S(503, CfgScaledMemory),
    ZKD_F(504, ZkdCtxCfg, platform, ZKD_TO_TEXT, 0),
    ZKD_F(505, ZkdCtxCfg, hostName, ZKD_TO_TEXT, 0),
    ZKD_F(506, ZkdCtxCfg, cpuCount, ZKD_TO_I32, 0),
    ZKD_F(507, ZkdCtxCfg, nodeName, ZKD_TO_TEXT, 0),
    ZKD_F(509, ZkdCtxCfg, systemName, ZKD_TO_TEXT, 0),
    ZKD_F(510, ZkdCtxCfg, osRelease, ZKD_TO_TEXT, 0),
    ZKD_F(514, ZkdCtxCfg, intervalLength, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(515, ZkdCtxCfg, peakRate, ZKD_TO_I64, 0),
    {},
};

int StoreCfg(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    // The context holds a single configuration, requested before its content is known; the empty
    // case below gives it back.
    ZkdCtxCfg *c = NewSingle(&ctx->config);
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    int kept = ZkdApplyFieldMap(env, c, ri.prm, kCfgMap);
    // Field 511 names the host whatever 505 said: it comes later in the record.
    if (const prm_info *host = Field(ri.prm, 511)) {
        // Must run after the map, or 505 would overwrite it. Without a field 511 the name from 505
        // stays.
        zkdCopyCtxText(c->hostName, host->text, static_cast<std::size_t>(host->textLength));
        ++kept;
    }
    if (kept == 0) {
        // Freeing through the slot matters to later records, since StoreProc tests ctx->config
        // before it sets the interval.
        zkdFreeCtxRecord(&ctx->config, ZKD_KIND_CFG);
        return 0;
    }
    return FinishCfg(r, c);
}

// ---- Network ------------------------------------------------------------------------

// Every field of the network range counts; those with a slot keep their rate.
int StoreNet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    ZkdCtxNet **slot = ri.type == 22 ? &ctx->netPeak : &ctx->net;
    const bool kept = StoreNetFields(ri, slot, [&](const prm_info &f, ZkdCtxNet &n) {
        // The return value of the lambda says whether the field counts towards keeping the record,
        // not whether a number was stored.
        if (f.id < 701 || f.id > 797) return false;
        // A negative slot number means the context has no place for this field, which still
        // counts. With a slot, 60000 over 300 seconds is stored as 200.
        if (const int k = ZkdNetSlotAix(f.id); k >= 0) n.slots[k] = static_cast<float>(CappedValue(f) / Iv(r));
        return true;
    });
    if (!kept) return 0;
    StampMetric(r, ctx);
    return 1;
}

// ---- File systems, adapters, interfaces, partitions ---------------------------------

const ZkdFieldMap kFsMap[] = {
    ZKD_F(901, ZkdCtxFileSys, fileSystemName, ZKD_TO_TEXT, 0),
    ZKD_F(902, ZkdCtxFileSys, mountPoint, ZKD_TO_TEXT, 0),
    ZKD_F(903, ZkdCtxFileSys, blockSize, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(904, ZkdCtxFileSys, totalBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(905, ZkdCtxFileSys, freeBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(906, ZkdCtxFileSys, availableBlocks, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(907, ZkdCtxFileSys, totalFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(908, ZkdCtxFileSys, freeFiles, ZKD_TO_I64, ZKD_CV_SCALE),
    ZKD_F(909, ZkdCtxFileSys, fileSize, ZKD_TO_I64, ZKD_CV_SCALE),
    {},
};

template <float ZkdCtxNIC::*Member>
void NicRate(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // The order is cap, divide, round to single, then scale; rounding later could change the last
    // digits.
    const float perSecond = static_cast<float>(CappedValue(f) / Iv(env.reader));
    static_cast<ZkdCtxNIC *>(record)->*Member = static_cast<float>(ZkdScaled(f, perSecond));
}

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

// The adapter figures are plain per-second rates: no scale is applied, and large 8-byte counters
// are not capped as they are in kNicMap.
const ZkdFieldMap kHbaMap[] = {
    ZKD_F(1, ZkdCtxHBA, hbaName, ZKD_TO_TEXT, 0),
    ZKD_S(2, (FloatPerSecond<ZkdCtxHBA, &ZkdCtxHBA::hbaValue1>)),
    ZKD_S(3, (FloatPerSecond<ZkdCtxHBA, &ZkdCtxHBA::hbaValue2>)),
    ZKD_S(4, (FloatPerSecond<ZkdCtxHBA, &ZkdCtxHBA::hbaValue3>)),
    ZKD_S(5, (FloatPerSecond<ZkdCtxHBA, &ZkdCtxHBA::hbaValue4>)),
    ZKD_S(6, (FloatPerSecond<ZkdCtxHBA, &ZkdCtxHBA::hbaValue5>)),
    ZKD_S(7, (FloatPerSecond<ZkdCtxHBA, &ZkdCtxHBA::hbaValue6>)),
    {},
};

// One field fills two members, which therefore start out equal.
void LparField3(ZkdStoreEnv &, void *record, const prm_info &f) {
    auto *l = static_cast<ZkdCtxLPAR *>(record);
    l->lparField3 = l->lparField3Copy = static_cast<std::int32_t>(f.value);
}

void LparField12(ZkdStoreEnv &env, void *record, const prm_info &f) {
    // Billionths are turned into whole units and then averaged over the interval: 600000000000
    // becomes 600, and over 300 seconds that is 2.
    static_cast<ZkdCtxLPAR *>(record)->lparField12 = Value(f) / 1000 / 1000 / 1000 / Iv(env.reader);
}

// Both macros store a float without dividing by the interval; AIX_LH additionally asks for the
// hundredth conversion.
#define AIX_LF(id, m) ZKD_F(id, ZkdCtxLPAR, m, ZKD_TO_F32, 0)
#define AIX_LH(id, m) ZKD_F(id, ZkdCtxLPAR, m, ZKD_TO_F32, ZKD_CV_HUNDREDTH)
// Fields 2, 13 and 14 are in the record table but have no entry here. Only 12 and 47 to 49 are
// divided by the interval; the other numbers are stored as levels.
const ZkdFieldMap kLparMap[] = {
    ZKD_F(1, ZkdCtxLPAR, lparName, ZKD_TO_TEXT, 0),
    ZKD_S(3, LparField3),
    ZKD_F(4, ZkdCtxLPAR, lparField4, ZKD_TO_I32, 0),
    ZKD_F(5, ZkdCtxLPAR, lparField5, ZKD_TO_I32, 0),
    ZKD_F(6, ZkdCtxLPAR, lparField6, ZKD_TO_I32, 0),
    ZKD_F(7, ZkdCtxLPAR, lparField7, ZKD_TO_I32, 0),
    AIX_LF(8, lparField8), AIX_LF(9, lparField9), AIX_LF(10, lparField10),
    ZKD_F(11, ZkdCtxLPAR, lparField11, ZKD_TO_F64, 0),
    ZKD_S(12, LparField12),
    AIX_LH(15, lparField15),
    AIX_LF(16, lparField16), AIX_LF(17, lparField17), AIX_LF(18, lparField18), AIX_LF(19, lparField19),
    AIX_LF(20, lparField20), AIX_LF(21, lparField21), AIX_LF(22, lparField22),
    AIX_LH(23, lparField23), AIX_LH(24, lparField24), AIX_LH(25, lparField25),
    AIX_LF(26, lparField26), AIX_LF(27, lparField27), AIX_LF(28, lparField28), AIX_LF(29, lparField29),
    AIX_LF(30, lparField30),
    AIX_LH(31, lparField31),
    ZKD_S(32, (FloatOver<ZkdCtxLPAR, &ZkdCtxLPAR::lparField32, 1000>)),
    ZKD_S(33, (FloatOver<ZkdCtxLPAR, &ZkdCtxLPAR::lparField33, 1000>)),
    AIX_LF(34, lparField34), AIX_LF(35, lparField35), AIX_LF(36, lparField36), AIX_LF(37, lparField37),
    AIX_LF(38, lparField38), AIX_LF(39, lparField39), AIX_LF(40, lparField40), AIX_LF(41, lparField41),
    AIX_LF(42, lparField42), AIX_LF(43, lparField43), AIX_LF(44, lparField44), AIX_LF(45, lparField45),
    AIX_LF(46, lparField46),
    ZKD_F(47, ZkdCtxLPAR, lparRate47, ZKD_TO_F32, I),
    ZKD_F(48, ZkdCtxLPAR, lparRate48, ZKD_TO_F32, I),
    ZKD_F(49, ZkdCtxLPAR, lparRate49, ZKD_TO_F32, I),
    ZKD_F(50, ZkdCtxLPAR, lparField50, ZKD_TO_I64, 0),
    {},
};
#undef AIX_LF
#undef AIX_LH

constexpr ZkdStoreFn StoreFs = StoreFsBy<kFsMap>;
constexpr ZkdStoreFn StoreNic = StoreNicBy<kNicMap>;
constexpr ZkdStoreFn StoreHba = StoreHbaBy<kHbaMap>;
// The context keeps no peak partitions: type 31 is read and stored nowhere.
int StoreLpar(ZkdReader &r, ZkdDataContext *ctx, int row) {
    // The same list is passed twice and the peak type is 0, which no class in the sets has, so
    // every record handled here counts as current.
    return StoreListed(r, ctx, row, &ctx->lparList, &ctx->lparList, 0, kLparMap);
}

// ---- The reader ------------------------------------------------------------------

const ZkdStoreRule kStores[] = {
    {1, StoreCpu},  {17, StoreCpu},  {2, StoreDsk},  {18, StoreDsk},  {3, StoreMet},      {12, StoreMet},
    {19, StoreMet}, {4, StoreProc, kMapOnly}, {21, StoreProc, kMapOnly}, {5, StoreCfg}, {7, StoreNet}, {22, StoreNet},
    {8, StoreMac},  {23, StoreMac},  {9, StoreFs},   {24, StoreFs},   {13, StoreHba},     {29, StoreHba},
    {14, StoreLpar}, {15, StoreNic}, {25, StoreNic}, {16, StoreSysStat}, {26, StoreSysStat}, {0, nullptr},
};

// These fields come from the configuration record, type 5. Field 515 exists only in the P730 and
// P910 layouts. The entry with id 0 ends the table.
const ZkdBasicField kBasicFields[] = {
    {501, ZKD_BASIC_VERSION}, {507, ZKD_BASIC_NODE},     {508, ZKD_BASIC_GMT},
    {512, ZKD_BASIC_SUMMER},  {514, ZKD_BASIC_INTERVAL}, {515, ZKD_BASIC_PEAK},
    {0, ZKD_BASIC_VERSION},
};

// Each row ties a version text to the set with matching widths, its number and a flag for 64-bit.
// A row paired with the wrong set would take fields at the wrong width. Version 540 has no tables
// of its own and is read as 32-bit P300, number included.
const ZkdVersionRule kVersions[] = {
    {"P910_64", rec_info_list_P910_64.data(), 910, 1},
    {"P910", rec_info_list_P910.data(), 910, 0},
    {"P730_64", rec_info_list_P730_64.data(), 730, 1},
    {"P730", rec_info_list_P730.data(), 730, 0},
    {"P720_64", rec_info_list_P720_64.data(), 720, 1},
    {"P720", rec_info_list_P720.data(), 720, 0},
    {"P300_64", rec_info_listP300_64.data(), 300, 1},
    {"P300", rec_info_listP300.data(), 300, 0},
    {"540", rec_info_listP300.data(), 300, 0, ZKD_MATCH_EQUALS},
    {nullptr, nullptr, 0, 0},
};

// A known version is taken silently.
void VersionNotice(const char *, const char *) {}

// Names the disk class alone; the 0 closes the list.
constexpr int kTableOrder[] = {2, 0};

// The lambda lets the traits be set by name while the object itself stays const. A trait not
// mentioned keeps the default from the braces.
const ZkdReaderTraits kTraits = [] {
    ZkdReaderTraits t{};
    t.name = "AIX";
    t.configType = 5;
    // Interval records, type 6, have no rule in kStores; the reader learns of them through this
    // type and the field id below.
    t.intervalType = 6;
    t.intervalFieldId = 601;
    t.basicFields = kBasicFields;
    t.versions = kVersions;
    t.versionExact = true;
    t.unknownVersionFatal = false;       // printed, and reading goes on
    // Until a version has been recognised, records are taken with the 32-bit P910 tables. The tag
    // below has to name the same set.
    t.initialSet = rec_info_list_P910.data();
    t.initialTag = 910;
    t.peakDivisor = 0;                   // the peak interval as stored
    t.fallbackInterval = ZKD_FALLBACK_INTERVAL;
    t.configIntervalIsFallback = true;
    t.localIntervalTimes = true;
    t.readIntervalAtPeriodEnd = true;
    t.openFileStartingAtPeriodEnd = true;
    t.noOpenAnswersOutside = true;
    t.tableOrderTypes = kTableOrder;
    t.stores = kStores;
    t.versionNotice = VersionNotice;
    t.versionTextLimit = 11;
    t.warnNullBuffers = true;
    return t;
}();

// Every entry point goes through this function and so works on the same reader. State left by one
// call is seen by the next, and callers share it.
ZkdReader &Reader() { return ReaderOf<kTraits>(); }

}  // namespace zkd_aix

int zkdaixGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime) {
    return zkd_aix::Reader().GetFileDataBasic(path, nodeName, firstTime);
}

int zkdaixGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end) {
    return zkd_aix::Reader().GetFileDataAll(path, mode, start, end);
}

// Opening comes before reading, and closing comes last. The three calls belong together because
// the position is held in the shared reader, not in a handle given to the caller.
int zkdaixOpenDataContext(ZkdDataContext *ctx) { return zkd_aix::Reader().OpenDataContext(ctx); }

int zkdaixReadDataContext(ZkdDataContext *ctx) { return zkd_aix::Reader().ReadDataContext(ctx); }

int zkdaixCloseDataContext(ZkdDataContext *ctx) { return zkd_aix::Reader().CloseDataContext(ctx); }

// Points into the reader and is not a copy, so the caller must not free it, and what it shows can
// change with later calls.
const ZkdBasicData *zkdaixBasicData() { return &zkd_aix::Reader().basic(); }

int zkdaixIs64() { return zkd_aix::Reader().is64(); }

void zkdaixResetReader() { zkd_aix::Reader().Reset(); }

// Looks up the fields of a record type by version text, without the caller naming a set. The
// result points to reader tables, so it is not the caller's to free.
const prm_info *zkdaixRecordFields(const char *version, int type, bool *tableOrder) {
    return zkd_aix::Reader().FieldsFor(version, type, tableOrder);
}
