// The ESX reader: the P930, P920, P910 and P820 table sets with the ESX
// record numbering, what each ESX record puts into the data context, and the
// reader's entry points. Rates divide by the interval the file's
// configuration gives; guest records come from the reader's guest free list.
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "zkd_reader.h"
#include "zkd_reader_framework.h"
#include "zkd_reader_kit.h"

namespace zkd_esx {

using namespace zkd_kit;

// ---- Field tables --------------------------------------------------------------

constexpr Run kCfg[] = {{1, 1, 8}, {2, 2, T}, {3, 3, 4}, {4, 6, T}, {7, 7, 4}, {8, 10, T}, {11, 14, 4}};
// Runs read as first field id, last field id and element size, with T for text. Here id 1 is the
// interval field that intervalFieldId in kTraits points to.
constexpr Run kIntvl[] = {{1, 1, 8}};
constexpr Run kCpu[] = {{1, 6, 8}};
constexpr Run kMac[] = {{1, 1, 4}, {2, 3, 8}};
constexpr Run kMet[] = {{1, 7, 8}};
constexpr Run kDsk[] = {{1, 1, T}, {2, 5, 8}};
// Fields 6 to 15 exist only in this larger disk table. The arrival of field 6 is what moves a disk
// record to the 910 layout in DskReadTimeA.
constexpr Run kDskP910[] = {{1, 1, T}, {2, 15, 8}};
// In this old guest table the numbers come first and the texts are fields 15 and 16. The later
// guest tables start with the name in field 1, so the same id means different things and needs a
// different mapping.
constexpr Run kProc[] = {{1, 14, 8}, {15, 16, T}};
constexpr Run kProcP910[] = {{1, 1, T}, {2, 31, 8}};
// Extends the P910 guest table with two texts, 32 and 33, and the numbers 34 to 47.
constexpr Run kProcP920[] = {{1, 1, T}, {2, 31, 8}, {32, 33, T}, {34, 47, 8}};
// Adds fields 48 to 50 to the P920 table. StoreGuest presets value48 because the other guest
// tables lack field 48.
constexpr Run kProcP930[] = {{1, 1, T}, {2, 31, 8}, {32, 33, T}, {34, 50, 8}};
constexpr Run kIp[] = {{1, 19, 8}};
constexpr Run kTcp[] = {{1, 12, 8}};
constexpr Run kUdp[] = {{1, 4, 8}};
constexpr Run kFs[] = {{1, 2, T}, {3, 9, 8}};
constexpr Run kHba[] = {{1, 1, T}, {2, 7, 8}};
// These ids start at 1501 rather than 1, and kNicMap has to use the same numbers.
constexpr Run kNic[] = {{1501, 1501, T}, {1502, 1508, 8}};
constexpr Run kSysStat[] = {{1, 8, 8}};
constexpr Run kHost[] = {{1, 36, 8}};
// One field more than kHost: field 37, which kHostMap divides by 1000.
constexpr Run kHostP920[] = {{1, 37, 8}};

// constinit gives these tables compile-time initialization yet leaves them writable, unlike the
// constexpr runs above. The store functions read field values out of such entries through ri.prm.
constinit auto prm_info_cfg = ZKD_PRM(kCfg);
constinit auto prm_info_intvl = ZKD_PRM(kIntvl);
// An ordinary class and its peak twin name the same field table; this one serves types 4 and 23.
// Code that has to tell them apart must look at ri.type, as StoreMac does.
constinit auto prm_info_cpu = ZKD_PRM(kCpu);
constinit auto prm_info_mac = ZKD_PRM(kMac);
constinit auto prm_info_met = ZKD_PRM(kMet);
constinit auto prm_info_dsk = ZKD_PRM(kDsk);
constinit auto prm_info_dsk_p910 = ZKD_PRM(kDskP910);
constinit auto prm_info_proc = ZKD_PRM(kProc);
constinit auto prm_info_proc_p910 = ZKD_PRM(kProcP910);
constinit auto prm_info_proc_p920 = ZKD_PRM(kProcP920);
constinit auto prm_info_proc_p930 = ZKD_PRM(kProcP930);
constinit auto prm_info_net_ip = ZKD_PRM(kIp);
constinit auto prm_info_net_tcp = ZKD_PRM(kTcp);
constinit auto prm_info_net_udp = ZKD_PRM(kUdp);
constinit auto prm_info_fs = ZKD_PRM(kFs);
constinit auto prm_info_hba = ZKD_PRM(kHba);
constinit auto prm_info_nic = ZKD_PRM(kNic);
constinit auto prm_info_sysstat = ZKD_PRM(kSysStat);
constinit auto prm_info_vmhost = ZKD_PRM(kHost);
constinit auto prm_info_vmhost_p920 = ZKD_PRM(kHostP920);

// Header and scale lists; every class and peak class has its own.
constinit TypeLists<1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 18, 19, 21, 23, 24, 25, 26, 29, 31> lists;

// The classes every set shares; the disk, guest and host tables differ.
#define ESX_COMMON                                                                                              \
    lists.Of(1, prm_info_cfg), lists.Of(2, prm_info_intvl), lists.Of(3, prm_info_cpu), lists.Of(4, prm_info_mac), \
        lists.Of(5, prm_info_met), lists.Of(8, prm_info_net_ip), lists.Of(9, prm_info_net_tcp),                  \
        lists.Of(11, prm_info_net_udp), lists.Of(12, prm_info_fs), lists.Of(13, prm_info_hba),                   \
        lists.Of(15, prm_info_nic), lists.Of(16, prm_info_sysstat), lists.Of(17, prm_info_cpu),                  \
        lists.Of(19, prm_info_met), lists.Of(23, prm_info_mac), lists.Of(24, prm_info_fs),                       \
        lists.Of(25, prm_info_nic), lists.Of(26, prm_info_sysstat), lists.Of(29, prm_info_hba)
// The disk and guest classes and their peak twins.
#define ESX_DISKS_GUESTS(dsk, proc) lists.Of(6, dsk), lists.Of(18, dsk), lists.Of(7, proc), lists.Of(21, proc)

// Differs from the P920 set only in the guest table; disks and host are the same.
constexpr Cls kSetP930[] = {ESX_COMMON, ESX_DISKS_GUESTS(prm_info_dsk_p910, prm_info_proc_p930),
                            lists.Of(31, prm_info_vmhost_p920)};
constexpr Cls kSetP920[] = {ESX_COMMON, ESX_DISKS_GUESTS(prm_info_dsk_p910, prm_info_proc_p920),
                            lists.Of(31, prm_info_vmhost_p920)};
// Takes the larger disk table but the shortest of the new guest tables, and the host table that
// ends at field 36.
constexpr Cls kSetP910[] = {ESX_COMMON, ESX_DISKS_GUESTS(prm_info_dsk_p910, prm_info_proc_p910),
                            lists.Of(31, prm_info_vmhost)};
// There is no type 31 in this set, so files read with it bring no host records. Disks have five
// fields and guests use the old layout. kVersions also assigns this set to P730.
constexpr Cls kSetP820[] = {ESX_COMMON, ESX_DISKS_GUESTS(prm_info_dsk, prm_info_proc)};

#undef ESX_COMMON
#undef ESX_DISKS_GUESTS

// The sets are built once at start-up time and handed to kVersions by pointer. The row a store
// function receives is an index into whichever set the reader is using.
constinit auto rec_info_list_p930 = MakeSet(kSetP930);
constinit auto rec_info_list_p920 = MakeSet(kSetP920);
constinit auto rec_info_list_p910 = MakeSet(kSetP910);
constinit auto rec_info_list_p820 = MakeSet(kSetP820);

// ---- Storing the records ---------------------------------------------------------

constexpr std::uint8_t I = ZKD_CV_INTERVAL;
// Used for the packet, error and collision fields of kNicMap; the two byte fields there take the
// scale flag alone.
constexpr std::uint8_t IS = ZKD_CV_INTERVAL | ZKD_CV_SCALE;

// A field's 8-byte number divided by `by`, into a float member.
template <typename R, float R::*Member, int By>
void Divided(ZkdStoreEnv &, void *record, const prm_info &f) {
    // Member and divisor are template arguments, so each use is a plain function with the
    // signature ZKD_S expects and needs no extra data. With By = 100 a stored 1200 becomes 12.
    static_cast<R *>(record)->*Member = static_cast<float>(ZkdFieldNumber(f) / By);
}

// ---- Configuration

void CfgMemory(ZkdStoreEnv &, void *record, const prm_info &f) {
    // The member is a float, so large sizes keep only about seven significant digits: 16777217 is
    // held as 16777216.
    static_cast<ZkdCtxCfg *>(record)->memorySize = static_cast<float>(ZkdFieldNumber(f));
}

// Fields 7, 11 and 12 are not mapped here; 7 and 11 reach the reader through kBasicFields instead.
// Fields 3, 4, 5, 13 and 14 are used in both places, so a changed id must be changed in both
// lists.
const ZkdFieldMap kCfgMap[] = {
    ZKD_S(1, CfgMemory),
    ZKD_F(2, ZkdCtxCfg, platform, ZKD_TO_TEXT, 0),
    ZKD_F(3, ZkdCtxCfg, cpuCount, ZKD_TO_I32, 0),
    ZKD_F(4, ZkdCtxCfg, nodeName, ZKD_TO_TEXT, 0),
    ZKD_F(5, ZkdCtxCfg, collectorVersion, ZKD_TO_TEXT, 0),
    ZKD_F(6, ZkdCtxCfg, collectorName, ZKD_TO_TEXT, 0),
    ZKD_F(8, ZkdCtxCfg, systemName, ZKD_TO_TEXT, 0),
    ZKD_F(9, ZkdCtxCfg, osRelease, ZKD_TO_TEXT, 0),
    ZKD_F(10, ZkdCtxCfg, hostName, ZKD_TO_TEXT, 0),
    ZKD_F(13, ZkdCtxCfg, intervalLength, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(14, ZkdCtxCfg, peakRate, ZKD_TO_I64, 0),
    {},
};

// Stores the single configuration record. Other store functions test ctx->config before using it,
// as it may not exist when they run.
int StoreCfg(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    // This pass only reports: a field that fails the check prints one message and the store goes
    // on, so one bad record can print several lines.
    for (const prm_info *f = ri.prm; f->id != ZKD_TABLE_END; ++f)
        if (!zkdStoreDataContextValCheck(f)) std::printf("dc config: zkdStoreDataContextValCheck failed, unable to read config\n");
    ZkdCtxCfg *c = NewSingle(&ctx->config);
    if (!c) return 0;
    // The page size is not among the fields kCfgMap reads, so it is set here as a constant.
    c->pageSize = 4096;
    return StoreCfgFields(r, ctx, ri, kCfgMap);
}

// ---- Machine and CPU

const ZkdFieldMap kMacMap[] = {
    ZKD_F(1, ZkdCtxMac, cpuId, ZKD_TO_I32, 0),
    ZKD_F(2, ZkdCtxMac, usedTime, ZKD_TO_F64, I),
    ZKD_F(3, ZkdCtxMac, idleTime, ZKD_TO_F64, I),
    {},
};

// Serves type 4 and its peak twin 23; the type decides which list the record goes into.
int StoreMac(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 23;
    // Replaces the length from the configuration record with the interval the reader holds in its
    // basic data. StoreGuest copies this member into intervalSeconds, so a guest gets whatever
    // value was written last.
    if (ctx->config) ctx->config->intervalLength = static_cast<float>(r.basic().interval);
    ZkdCtxMac *mac = StoreKept(r, ctx, ri, peak ? &ctx->machinePeakList : &ctx->machineList, peak, kMacMap);
    // A null result means there is no record to stamp, and the caller is told that nothing was
    // stored.
    if (!mac) return 0;
    Stamp(mac->recordTime, r.StampTime());
    return 1;
}

// The file holds these values in thousandths: a stored 2000 becomes 2. As with Divided, the target
// member is a template argument so that one body serves four fields.
template <float ZkdCtxMac::*Member>
void CpuMilli(ZkdStoreEnv &, void *record, const prm_info &f) {
    static_cast<ZkdCtxMac *>(record)->*Member = static_cast<float>(ZkdFieldNumber(f) / 1000);
}

// The two times are converted with the interval flag, whereas fields 3 to 6 are levels and are
// only scaled down by 1000.
const ZkdFieldMap kCpuMap[] = {
    ZKD_F(1, ZkdCtxCpu, usedTime, ZKD_TO_F64, I),
    ZKD_F(2, ZkdCtxCpu, idleTime, ZKD_TO_F64, I),
    ZKD_S(3, CpuMilli<&ZkdCtxMac::runQueueRate>),
    ZKD_S(4, CpuMilli<&ZkdCtxMac::loadAverage1>),
    ZKD_S(5, CpuMilli<&ZkdCtxMac::loadAverage5>),
    ZKD_S(6, CpuMilli<&ZkdCtxMac::loadAverage15>),
    {},
};

// The kit's template does the work and this file supplies only the map. The same function is
// registered for types 3 and 17.
constexpr ZkdStoreFn StoreCpu = StoreCpuBy<kCpuMap>;

// ---- Metric

const ZkdFieldMap kMetMap[] = {
    ZKD_F(1, ZkdCtxMet, esxMetric1, ZKD_TO_F32, 0),
    ZKD_F(2, ZkdCtxMet, esxMetric2, ZKD_TO_F32, 0),
    ZKD_F(3, ZkdCtxMet, esxMetric3, ZKD_TO_F32, 0),
    ZKD_F(4, ZkdCtxMet, esxMetric4, ZKD_TO_F32, 0),
    ZKD_F(5, ZkdCtxMet, esxMetric5, ZKD_TO_F32, 0),
    ZKD_F(6, ZkdCtxMet, esxMetric6, ZKD_TO_F32, 0),
    ZKD_F(7, ZkdCtxMet, esxMetric7, ZKD_TO_F32, 0),
    {},
};

// Metrics are one record per context, not a list, with a separate slot for the peak. The time
// stamp is set only after a successful store.
int StoreMet(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 19;
    if (!StoreSingle(r, ctx, ri, peak ? &ctx->metricPeak : &ctx->metric, peak, kMetMap)) return 0;
    StampMetric(r, ctx);
    return 1;
}

// ---- Disk

void DskReadTimeA(ZkdStoreEnv &, void *record, const prm_info &f) {
    auto *d = static_cast<ZkdCtxDsk *>(record);
    d->readTimeA = static_cast<float>(ZkdFieldNumber(f));
    // Field 6 is missing from the five-field table, so seeing it proves the larger layout.
    // StoreDsk tests this number to decide whether response time and queue length can be worked
    // out.
    d->layoutVersion = 910.0f;
}

// Covers both disk tables: with the five-field one, the entries from 6 on simply find no field.
// Counts and bytes become rates over the interval, while the times are taken as stored.
const ZkdFieldMap kDskMap[] = {
    ZKD_F(1, ZkdCtxDsk, diskName, ZKD_TO_TEXT, 0),
    ZKD_F(2, ZkdCtxDsk, readRate, ZKD_TO_F32, I),
    ZKD_F(3, ZkdCtxDsk, readBytesRate, ZKD_TO_F32, I),
    ZKD_F(4, ZkdCtxDsk, writeRate, ZKD_TO_F32, I),
    ZKD_F(5, ZkdCtxDsk, writeBytesRate, ZKD_TO_F32, I),
    ZKD_S(6, DskReadTimeA),
    ZKD_F(7, ZkdCtxDsk, writeTimeA, ZKD_TO_F32, 0),
    ZKD_F(8, ZkdCtxDsk, diskValue8, ZKD_TO_F32, 0),
    ZKD_F(9, ZkdCtxDsk, diskValue9, ZKD_TO_F32, 0),
    ZKD_F(10, ZkdCtxDsk, readTimeB, ZKD_TO_F32, 0),
    ZKD_F(11, ZkdCtxDsk, writeTimeB, ZKD_TO_F32, 0),
    ZKD_F(12, ZkdCtxDsk, diskValue12, ZKD_TO_F32, 0),
    ZKD_F(13, ZkdCtxDsk, diskValue13, ZKD_TO_F32, 0),
    ZKD_F(14, ZkdCtxDsk, diskValue14, ZKD_TO_F32, 0),
    ZKD_F(15, ZkdCtxDsk, diskValue15, ZKD_TO_F32, 0),
    {},
};

// Adds one disk to the head of the ordinary or peak list, maps its fields and then derives the
// totals from the mapped rates.
int StoreDsk(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 18;
    ZkdCtxDsk **list = peak ? &ctx->diskPeakList : &ctx->diskList;
    ZkdCtxDsk *d = NewIn(r, list);
    if (!d) return 0;
    // Must come before the field map, because DskReadTimeA raises it to 910 during mapping; set
    // afterwards, it would undo that.
    d->layoutVersion = 730.0f;
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    const int kept = ZkdApplyFieldMap(env, d, ri.prm, kDskMap);
    // The sums need the converted rates, so they follow the map. A field that was not stored adds
    // whatever the fresh record holds.
    d->bytesRate = d->readBytesRate + d->writeBytesRate;
    d->ioRate = d->readRate + d->writeRate;
    d->waitTime = 0;
    d->serviceTime = 0;
    // The record was linked into the list before any field was known to be usable, so an empty one
    // has to be taken off again.
    if (kept == 0) {
        DropHead(list);
        return 0;
    }
    if (d->layoutVersion >= 910) {
        // Average time per operation, weighted by the rates. With 30 reads at 4 + 1 and 10 writes
        // at 9 + 1, it is (5 * 30 + 10 * 10) / 40 = 6.25. A disk with no operations gets 0 instead
        // of a division by zero.
        d->responseTime = d->ioRate <= 0 ? 0.0f
                                         : ((d->readTimeA + d->readTimeB) * d->readRate +
                                            (d->writeTimeA + d->writeTimeB) * d->writeRate) / d->ioRate;
        // Rate times response time gives the mean number of requests in progress; the 1000 brings
        // milliseconds to seconds. Continuing the numbers above, 6.25 * 40 / 1000 = 0.25.
        d->queueLength = d->responseTime * d->ioRate / 1000;
    }
    zkdStoreDataContextDskName(ctx, d);
    Stamp(d->recordTime, r.StampTime());
    return 1;
}

// ---- Guest

// Old layout (P820 and P730 files).
const ZkdFieldMap kGuestOldMap[] = {
    ZKD_F(1, ZkdCtxGuest, oldValue1, ZKD_TO_I64, 0),
    ZKD_F(2, ZkdCtxGuest, sharedValueA, ZKD_TO_F32, 0),
    ZKD_F(3, ZkdCtxGuest, sharedValueB, ZKD_TO_F32, 0),
    ZKD_F(4, ZkdCtxGuest, oldValue4, ZKD_TO_F32, 0),
    ZKD_F(5, ZkdCtxGuest, oldValue5, ZKD_TO_F32, 0),
    ZKD_F(6, ZkdCtxGuest, oldValue6, ZKD_TO_I64, 0),
    ZKD_F(7, ZkdCtxGuest, oldValue7, ZKD_TO_I64, 0),
    ZKD_F(8, ZkdCtxGuest, oldValue8, ZKD_TO_I64, 0),
    ZKD_F(9, ZkdCtxGuest, oldValue9, ZKD_TO_I64, 0),
    ZKD_F(10, ZkdCtxGuest, oldValue10, ZKD_TO_I64, 0),
    ZKD_F(11, ZkdCtxGuest, oldValue11, ZKD_TO_I64, 0),
    ZKD_F(12, ZkdCtxGuest, oldValue12, ZKD_TO_I64, 0),
    ZKD_F(13, ZkdCtxGuest, oldValue13, ZKD_TO_I64, 0),
    ZKD_F(14, ZkdCtxGuest, oldValue14, ZKD_TO_I64, 0),
    ZKD_F(15, ZkdCtxGuest, oldText15, ZKD_TO_TEXT, 0),
    ZKD_F(16, ZkdCtxGuest, guestName, ZKD_TO_TEXT, 0),
    {},
};

// New layout: how each numeric field is converted.
enum GuestConv : std::uint8_t { kGuestAsStored, kGuestHundredth, kGuestKilo, kGuestRate };

// One row of the new layout: which field id goes to which float member and with what conversion. A
// null `also` means there is no second target.
struct GuestField {
    int id;
    float ZkdCtxGuest::*member;
    GuestConv conv;
    float ZkdCtxGuest::*also;   // a second member that takes the value as stored
};

// Ids 1, 32 and 33 are absent because they are texts, handled by the switch in GuestNewFields.
// Rows 3 and 4 also fill the shared members that kGuestOldMap fills from fields 2 and 3, so those
// two can be read whatever the layout.
constexpr GuestField kGuestNew[] = {
    {2, &ZkdCtxGuest::value2, kGuestHundredth, nullptr},
    {3, &ZkdCtxGuest::value3, kGuestAsStored, &ZkdCtxGuest::sharedValueA},
    {4, &ZkdCtxGuest::value4, kGuestAsStored, &ZkdCtxGuest::sharedValueB},
    {5, &ZkdCtxGuest::value5, kGuestAsStored, nullptr},
    {6, &ZkdCtxGuest::value6, kGuestAsStored, nullptr},
    {7, &ZkdCtxGuest::value7, kGuestAsStored, nullptr},
    {8, &ZkdCtxGuest::value8, kGuestAsStored, nullptr},
    {9, &ZkdCtxGuest::value9, kGuestAsStored, nullptr},
    {10, &ZkdCtxGuest::value10, kGuestAsStored, nullptr},
    {11, &ZkdCtxGuest::value11, kGuestRate, nullptr},
    {12, &ZkdCtxGuest::value12, kGuestRate, nullptr},
    {13, &ZkdCtxGuest::value13, kGuestAsStored, nullptr},
    {14, &ZkdCtxGuest::value14, kGuestAsStored, nullptr},
    {15, &ZkdCtxGuest::value15, kGuestAsStored, nullptr},
    {16, &ZkdCtxGuest::value16, kGuestAsStored, nullptr},
    {17, &ZkdCtxGuest::value17, kGuestAsStored, nullptr},
    {18, &ZkdCtxGuest::value18, kGuestAsStored, nullptr},
    {19, &ZkdCtxGuest::value19, kGuestAsStored, nullptr},
    {20, &ZkdCtxGuest::value20, kGuestAsStored, nullptr},
    {21, &ZkdCtxGuest::value21, kGuestAsStored, nullptr},
    {22, &ZkdCtxGuest::value22, kGuestAsStored, nullptr},
    {23, &ZkdCtxGuest::value23, kGuestAsStored, nullptr},
    {24, &ZkdCtxGuest::value24, kGuestAsStored, nullptr},
    {25, &ZkdCtxGuest::value25, kGuestAsStored, nullptr},
    {26, &ZkdCtxGuest::value26, kGuestAsStored, nullptr},
    {27, &ZkdCtxGuest::value27, kGuestAsStored, nullptr},
    {28, &ZkdCtxGuest::value28, kGuestAsStored, nullptr},
    {29, &ZkdCtxGuest::value29, kGuestHundredth, nullptr},
    {30, &ZkdCtxGuest::value30, kGuestHundredth, nullptr},
    {31, &ZkdCtxGuest::value31, kGuestHundredth, nullptr},
    {34, &ZkdCtxGuest::value34, kGuestKilo, nullptr},
    {35, &ZkdCtxGuest::value35, kGuestKilo, nullptr},
    {36, &ZkdCtxGuest::value36, kGuestKilo, nullptr},
    {37, &ZkdCtxGuest::value37, kGuestAsStored, nullptr},
    {38, &ZkdCtxGuest::value38, kGuestAsStored, nullptr},
    {39, &ZkdCtxGuest::value39, kGuestAsStored, nullptr},
    {40, &ZkdCtxGuest::value40, kGuestAsStored, nullptr},
    {41, &ZkdCtxGuest::value41, kGuestAsStored, nullptr},
    {42, &ZkdCtxGuest::value42, kGuestAsStored, nullptr},
    {43, &ZkdCtxGuest::value43, kGuestAsStored, nullptr},
    {44, &ZkdCtxGuest::value44, kGuestAsStored, nullptr},
    {45, &ZkdCtxGuest::value45, kGuestAsStored, nullptr},
    {46, &ZkdCtxGuest::value46, kGuestAsStored, nullptr},
    {47, &ZkdCtxGuest::value47, kGuestHundredth, nullptr},
    {48, &ZkdCtxGuest::value48, kGuestAsStored, nullptr},
    {49, &ZkdCtxGuest::value49, kGuestAsStored, nullptr},
    {50, &ZkdCtxGuest::value50, kGuestAsStored, nullptr},
};

// A raw value with all 64 bits set means "not available": -1.
double GuestNumber(const prm_info &f) {
    // Only 8-byte fields are tested, since the marker is defined on the full 64 bits.
    if (f.elementSize == 8 && f.value == -1) return -1;
    return ZkdFieldNumber(f);
}

// Walks the record's fields up to the end marker and returns how many were stored. Zero tells
// StoreGuest to discard the record.
int GuestNewFields(ZkdReader &r, ZkdCtxGuest *g, const prm_info *fields) {
    int kept = 0;
    for (const prm_info *f = fields; f->id != ZKD_TABLE_END; ++f) {
        if (!zkdStoreDataContextValCheck(f)) continue;
        // A missing text gives length 0, so textLength is not consulted when there is no text.
        const std::size_t n = f->text ? static_cast<std::size_t>(f->textLength) : 0;
        // The continue statements in these cases move on to the next field of the outer loop, so a
        // text field does not reach the numeric table below.
        switch (f->id) {
        case 1: zkdCopyCtxText(g->guestName, f->text, n); ++kept; continue;
        case 32: zkdCopyCtxText(g->guestIdText, f->text, n); ++kept; continue;
        case 33: zkdCopyCtxText(g->guestText33, f->text, n); ++kept; continue;
        default: break;
        }
        // A linear search by id. A field without a row is skipped and not counted, so a newly
        // added field needs a row here before it has any effect.
        for (const GuestField &gf : kGuestNew) {
            if (gf.id != f->id) continue;
            const double v = GuestNumber(*f);
            double out = v;
            switch (gf.conv) {
            case kGuestAsStored: break;
            case kGuestHundredth: out = v / 100; break;
            case kGuestKilo: out = v / 1024; break;
            // A count becomes a per-second rate: 600 over a rate interval of 60 gives 10.
            case kGuestRate: out = v / r.RateInterval(); break;
            }
            g->*gf.member = static_cast<float>(out);
            // Takes v, not out, so the second member stays unconverted even if its row is given a
            // scaling conversion.
            if (gf.also) g->*gf.also = static_cast<float>(v);
            ++kept;
            break;
        }
    }
    return kept;
}

// The guest layout follows the file's version record.
bool GuestNewLayout(const ZkdReader &r) {
    // Looks for the digits anywhere in the version record, so P910, P920 and P930 all count as
    // new. This depends on the reader having kept that record; see keepVersionRecord in kTraits.
    const char *v = r.VersionRecord();
    return std::strstr(v, "910") || std::strstr(v, "920") || std::strstr(v, "930");
}

// Stores one guest, ordinary or peak, choosing between two field mappings because the old and new
// layouts give the same ids different meanings.
int StoreGuest(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == 21;
    ZkdCtxGuest **list = peak ? &ctx->guestPeakList : &ctx->guestList;
    ZkdCtxGuest *g = NewIn(r, list);
    if (!g) return 0;
    // A default for files whose guest table has no field 48. It is set before the mapping so that
    // a stored value replaces it.
    g->value48 = 1.0f;
    int kept;
    if (GuestNewLayout(r)) {
        g->layoutVersion = 910.0f;
        kept = GuestNewFields(r, g, ri.prm);
    } else {
        g->layoutVersion = 730.0f;
        ZkdStoreEnv env{r, ctx, peak, {}, {}};
        kept = ZkdApplyFieldMap(env, g, ri.prm, kGuestOldMap);
    }
    // As for disks, the record is already at the head of the list and must be removed when none of
    // its fields was usable.
    if (kept == 0) {
        DropHead(list);
        return 0;
    }
    if (g->layoutVersion >= 910) {
        // The difference is held at zero or above: 30 less 35 gives 0, not -5. Only the new layout
        // fills value19 and value23, hence the layout test.
        const float net = g->value19 - g->value23;
        g->value19Net = net < 0 ? 0.0f : net;
        g->clearedValue = 0;
    }
    // The guest keeps its own copy of the interval length; without a configuration record the
    // member is left as it was.
    if (ctx->config) g->intervalSeconds = ctx->config->intervalLength;
    Stamp(g->recordTime, r.StampTime());
    return 1;
}

// ---- Network: IP, TCP and UDP share the interval's one record

struct NetRule {
    // The slot is slot + id - first. For field 5 under the rule {3, 19, 2, true} that is 2 + 5 - 3
    // = 4.
    int first, last, slot;   // fields first..last go to slot, slot + 1, ...
    bool rate;
};

// IP fills slots 0 to 18: fields 1 and 2 as stored, the rest as rates.
constexpr NetRule kIpRules[] = {{1, 2, 0, false}, {3, 19, 2, true}};
// TCP fills slots 45 to 56 and UDP 57 to 60. The three ranges must stay apart, since all three
// protocols write into the same array.
constexpr NetRule kTcpRules[] = {{1, 4, 45, false}, {5, 12, 49, true}};
constexpr NetRule kUdpRules[] = {{1, 4, 57, true}};

template <std::size_t N>
int StoreNetRules(ZkdReader &r, ZkdDataContext *ctx, int row, const NetRule (&rules)[N], bool tcp) {
    const rec_info &ri = r.set()[row];
    // Whichever of the three protocols comes first allocates the record; the others find it and
    // add their own slots.
    if (!ctx->net) zkdAllocateCtxRecord(&ctx->net, ZKD_KIND_NET);
    ZkdCtxNet *n = ctx->net;
    if (!n) return 0;
    int kept = 0;
    for (const prm_info *f = ri.prm; f->id != ZKD_TABLE_END; ++f) {
        if (!zkdStoreDataContextValCheck(f)) continue;
        for (const NetRule &rule : rules) {
            if (f->id < rule.first || f->id > rule.last) continue;
            const int slot = rule.slot + f->id - rule.first;
            double v = ZkdFieldNumber(*f);
            // Divided by the same interval as the guest rates. Fields under a rule with rate
            // false, such as the TCP connection limit, skip this.
            if (rule.rate) v /= r.RateInterval();
            // The TCP connection limit: a value that does not fit 32 bits means none.
            if (tcp && f->id == 4 && v >= 4294967295.0) v = -1.0;
            n->slots[slot] = static_cast<float>(v);
            ++kept;
            // A field belongs to at most one rule, so the search ends at the first match and the
            // field is counted once.
            break;
        }
    }
    if (kept == 0) {
        zkdFreeCtxRecord(&ctx->net, ZKD_KIND_NET);
        return 0;
    }
    StampMetric(r, ctx);
    return 1;
}

int StoreIp(ZkdReader &r, ZkdDataContext *ctx, int row) { return StoreNetRules(r, ctx, row, kIpRules, false); }
// The only caller that passes true: field 4 is the connection limit in TCP, but an ordinary rate
// in IP and UDP.
int StoreTcp(ZkdReader &r, ZkdDataContext *ctx, int row) { return StoreNetRules(r, ctx, row, kTcpRules, true); }
int StoreUdp(ZkdReader &r, ZkdDataContext *ctx, int row) { return StoreNetRules(r, ctx, row, kUdpRules, false); }

// ---- File systems, host bus adapters, network interfaces

const ZkdFieldMap kFsMap[] = {
    ZKD_F(1, ZkdCtxFileSys, mountPoint, ZKD_TO_TEXT, 0),
    ZKD_F(2, ZkdCtxFileSys, fileSystemName, ZKD_TO_TEXT, 0),
    ZKD_F(3, ZkdCtxFileSys, blockSize, ZKD_TO_I64, 0),
    ZKD_F(4, ZkdCtxFileSys, totalBlocks, ZKD_TO_I64, 0),
    ZKD_F(5, ZkdCtxFileSys, freeBlocks, ZKD_TO_I64, 0),
    ZKD_F(6, ZkdCtxFileSys, availableBlocks, ZKD_TO_I64, 0),
    ZKD_F(7, ZkdCtxFileSys, totalFiles, ZKD_TO_I64, 0),
    ZKD_F(8, ZkdCtxFileSys, freeFiles, ZKD_TO_I64, 0),
    ZKD_F(9, ZkdCtxFileSys, fileSize, ZKD_TO_I64, 0),
    {},
};

// Keyed by the 1501 to 1508 ids of kNic. Only fields with the interval flag are divided by the
// interval length.
const ZkdFieldMap kNicMap[] = {
    ZKD_F(1501, ZkdCtxNIC, nicName, ZKD_TO_TEXT, 0),
    ZKD_F(1502, ZkdCtxNIC, inPacketRate, ZKD_TO_F32, IS),
    ZKD_F(1503, ZkdCtxNIC, inByteRate, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(1504, ZkdCtxNIC, inErrorRate, ZKD_TO_F32, IS),
    ZKD_F(1505, ZkdCtxNIC, outPacketRate, ZKD_TO_F32, IS),
    ZKD_F(1506, ZkdCtxNIC, outByteRate, ZKD_TO_F32, ZKD_CV_SCALE),
    ZKD_F(1507, ZkdCtxNIC, outErrorRate, ZKD_TO_F32, IS),
    ZKD_F(1508, ZkdCtxNIC, collisionRate, ZKD_TO_F32, IS),
    {},
};

constexpr ZkdStoreFn StoreFs = StoreFsBy<kFsMap>;
// Uses the kit's own rate map instead of one defined here.
constexpr ZkdStoreFn StoreHba = StoreHbaBy<kHbaRatesMap>;
constexpr ZkdStoreFn StoreNic = StoreNicBy<kNicMap>;

// ---- Host

using H = ZkdCtxVMwareHost;

void HostFirst(ZkdStoreEnv &, void *record, const prm_info &f) {
    auto *h = static_cast<H *>(record);
    // Field 1 is in hundredths, like the fields mapped with ESX_H100, but has its own function
    // because it also sets the layout number.
    h->hostValue1 = static_cast<float>(ZkdFieldNumber(f) / 100);
    h->hostLayoutVersion = 910.0f;
}

// Pastes the id into the member name, so ESX_H(3) maps field 3 to hostValue3 and the two cannot
// drift apart.
#define ESX_H(id) ZKD_F(id, H, hostValue##id, ZKD_TO_F32, 0)
// The extra parentheses keep the commas of the template argument list from splitting the macro's
// second argument.
#define ESX_H100(id) ZKD_S(id, (Divided<H, &H::hostValue##id, 100>))

// Field 26 goes to hostRemainder, which StoreHost then replaces with its own figure. Field 37
// occurs only with the P920 host table, so other files leave that entry unused.
const ZkdFieldMap kHostMap[] = {
    ZKD_S(1, HostFirst), ESX_H100(2), ESX_H(3), ESX_H(4), ESX_H(5), ESX_H(6), ESX_H(7),
    ESX_H100(8), ESX_H100(9), ESX_H100(10), ESX_H100(11), ESX_H100(12), ESX_H100(13), ESX_H100(14),
    ESX_H100(15), ESX_H100(16),
    ESX_H(17), ESX_H(18), ESX_H(19), ESX_H(20), ESX_H(21), ESX_H(22), ESX_H(23), ESX_H(24), ESX_H(25),
    ZKD_F(26, H, hostRemainder, ZKD_TO_F32, 0),
    ESX_H(27), ESX_H(28), ESX_H(29), ESX_H(30), ESX_H(31), ESX_H(32), ESX_H(33), ESX_H(34), ESX_H(35), ESX_H(36),
    ZKD_S(37, (Divided<H, &H::hostValue37, 1000>)),
    {},
};

#undef ESX_H
#undef ESX_H100

int StoreHost(ZkdReader &r, ZkdDataContext *ctx, int row) {
    const rec_info &ri = r.set()[row];
    H *h = NewIn(r, &ctx->vmwareHostList);
    if (!h) return 0;
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    if (ZkdApplyFieldMap(env, h, ri.prm, kHostMap) == 0) return 0;
    // Worked out after the map because it needs three stored values, and held at zero or above: 80
    // - 30 - 20 gives 30, while 80 - 60 - 30 gives 0 instead of -10.
    const float rest = h->hostValue19 - h->hostValue23 - h->hostValue29;
    h->hostRemainder = rest < 0 ? 0.0f : rest;
    return 1;
}

// ---- The reader ------------------------------------------------------------------

const ZkdStoreRule kStores[] = {
    {1, StoreCfg},   {3, StoreCpu},   {17, StoreCpu},   {4, StoreMac},      {23, StoreMac},
    {5, StoreMet},   {19, StoreMet},  {6, StoreDsk},    {18, StoreDsk},     {7, StoreGuest},
    {21, StoreGuest}, {8, StoreIp},   {9, StoreTcp},    {11, StoreUdp},     {12, StoreFs},
    {24, StoreFs},   {13, StoreHba},  {29, StoreHba},   {15, StoreNic},     {25, StoreNic},
    {16, StoreSysStat}, {26, StoreSysStat}, {31, StoreHost}, {0, nullptr},
};

// Picks out of the configuration record what the reader itself needs. Field 13 supplies the
// interval that StoreMac later takes from basic(). The entry with id 0 ends the list.
const ZkdBasicField kBasicFields[] = {
    {3, ZKD_BASIC_CPUS},     {4, ZKD_BASIC_NODE},     {5, ZKD_BASIC_VERSION}, {7, ZKD_BASIC_GMT},
    {11, ZKD_BASIC_SUMMER},  {13, ZKD_BASIC_INTERVAL}, {14, ZKD_BASIC_PEAK},  {0, ZKD_BASIC_VERSION},
};

// Ties each version text to a table set and a numeric tag. P730 shares the P820 set and differs
// only in its tag. A new version also needs its digits added to GuestNewLayout if its guests use
// the new layout.
const ZkdVersionRule kVersions[] = {
    {"P930", rec_info_list_p930.data(), 930, 0},
    {"P920", rec_info_list_p920.data(), 920, 0},
    {"P910", rec_info_list_p910.data(), 910, 0},
    {"P820", rec_info_list_p820.data(), 820, 0},
    {"P730", rec_info_list_p820.data(), 730, 0},
    {nullptr, nullptr, 0, 0},
};

// Holds only the terminating zero, so no record types are listed.
constexpr int kNoTableOrder[] = {0};

// The settings that make the shared reader an ESX reader. The P930 set is in place before a file's
// version is known. Designated initializers must follow the order in which the members are
// declared, so a new entry cannot go just anywhere.
const ZkdReaderTraits kTraits = {
    .name = "ESX",
    .configType = 1,
    .intervalType = 2,
    .intervalFieldId = 1,
    .basicFields = kBasicFields,
    .versions = kVersions,
    .versionExact = false,
    .unknownVersionFatal = true,
    .initialSet = rec_info_list_p930.data(),
    .initialTag = 930,
    .peakDivisor = 1,                  // the peak interval as stored
    .fallbackInterval = ZKD_FALLBACK_INTERVAL,
    .configIntervalIsFallback = true,  // records that do not rise step by the configured interval
    .localIntervalTimes = true,
    .readIntervalAtPeriodEnd = true,
    .openFileStartingAtPeriodEnd = false,
    .noOpenAnswersOutside = false,
    .tableOrderTypes = kNoTableOrder,
    .stores = kStores,
    .versionTextLimit = 31,
    .keepVersionRecord = true,
    .ratesByConfigInterval = true,
    .storeProcessorCount = true,
};

// All entry points below go through this one function, so they work on the same reader and share
// its state between calls.
ZkdReader &Reader() { return ReaderOf<kTraits>(); }

}  // namespace zkd_esx

int zkdesxGetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime) {
    return zkd_esx::Reader().GetFileDataBasic(path, nodeName, firstTime);
}

int zkdesxGetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end) {
    return zkd_esx::Reader().GetFileDataAll(path, mode, start, end);
}

// Open, read and close belong together: they use the same context and the same reader, with reads
// in between the other two.
int zkdesxOpenDataContext(ZkdDataContext *ctx) { return zkd_esx::Reader().OpenDataContext(ctx); }

int zkdesxReadDataContext(ZkdDataContext *ctx) { return zkd_esx::Reader().ReadDataContext(ctx); }

// The host list lives across intervals (its head is the latest record); it
// goes with the series.
int zkdesxCloseDataContext(ZkdDataContext *ctx) {
    // Freed here because StoreHost keeps adding to the list over the whole series. The null test
    // covers only this step; the context is passed on to the reader either way.
    if (ctx) zkdFreeCtxList(&ctx->vmwareHostList, ZKD_KIND_VMHOST);
    return zkd_esx::Reader().CloseDataContext(ctx);
}

// Points into the reader's own data, so the caller must not free it, and its contents can change
// when the reader is used again.
const ZkdBasicData *zkdesxBasicData() { return &zkd_esx::Reader().basic(); }

const char *zkdesxVersionRecord() { return zkd_esx::Reader().VersionRecord(); }

void zkdesxResetReader() { zkd_esx::Reader().Reset(); }
