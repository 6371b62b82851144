// Building blocks shared by the platform readers: field tables written as runs
// of consecutive field ids, list rows and table sets, field-map rows, the
// helpers that put records into the data context (list, configuration and
// system-statistics stores, the shared NIC and HBA rate maps) and the reader
// made from a traits record. Each reader pulls these into its own namespace
// with `using namespace zkd_kit;`; the macros (ZKD_PRM, ZKD_F, ZKD_S, ZKD_C,
// ZKD_LIST, ZKD_LISTS) stay defined for the whole library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "zkd_reader_framework.h"

namespace zkd_kit {

// ---- Field tables ----------------------------------------------------------------

// Fields `first` to `last`, each of `size` bytes.
struct Run {
    int first, last, size;
};

constexpr int T = 1;   // length-prefixed text

template <std::size_t R>
constexpr std::size_t Rows(const Run (&runs)[R]) {
    std::size_t n = 0;
    for (const Run &r : runs) n += static_cast<std::size_t>(r.last - r.first + 1);
    return n;
}

template <std::size_t N, std::size_t R>
constexpr std::array<prm_info, N + 1> Build(const Run (&runs)[R]) {
    std::array<prm_info, N + 1> t{};
    std::size_t i = 0;
    for (const Run &r : runs)
        for (int id = r.first; id <= r.last; ++id) t[i++] = ZkdPrm(id, r.size);
    t[i] = ZkdPrmEnd();
    return t;
}

// The field table of a constexpr array of runs, closed by its end row.
#define ZKD_PRM(runs) ::zkd_kit::Build<::zkd_kit::Rows(runs)>(runs)

// Field-map rows: a field into a record member with a target type and
// conversions, a field handled by a function, and a field only counted.
#define ZKD_F(id, R, member, target, conv) \
    { id, static_cast<std::uint32_t>(offsetof(R, member)), target, conv, nullptr }
#define ZKD_S(id, fn) \
    { id, 0, ZKD_TO_SPECIAL, 0, fn }
#define ZKD_C(id) \
    { id, 0, ZKD_TO_COUNT, 0, nullptr }

// The list row `name` of field `id`; the header and scale list rows
// hdr_<c> and scl_<c> of record type c.
#define ZKD_LIST(name, id) constinit ::zkd_kit::ListRow name{ZkdPrm(id, 4), ZkdPrmEnd()}
#define ZKD_LISTS(c)                                                               \
    constinit ::zkd_kit::ListRow hdr_##c{ZkdPrm(100 * (c), 4), ZkdPrmEnd()}; \
    constinit ::zkd_kit::ListRow scl_##c{ZkdPrm(10 * (c), 4), ZkdPrmEnd()}

// ---- Table sets ---------------------------------------------------------------------

// A one-row table that receives a header or scale list.
using ListRow = std::array<prm_info, 2>;

// A data class's row, a list row, and the end row of a table set.
constexpr rec_info D(int type, prm_info *prm) { return {type, prm, 0}; }
constexpr rec_info L(int type, ListRow &row) { return {type, row.data(), 1}; }
inline constexpr rec_info kEnd{ZKD_TABLE_END, nullptr, 0};

// A class of a table set: its data record type, field table and the list rows
// of its header (100 x type) and scale (10 x type) records.
struct Cls {
    int type;
    prm_info *prm;
    ListRow *hdr;
    ListRow *scl;
};

// The table set of the classes: their data rows, then their header rows, then
// their scale rows.
template <std::size_t N>
constexpr std::array<rec_info, 3 * N + 1> MakeSet(const Cls (&classes)[N]) {
    std::array<rec_info, 3 * N + 1> set{};
    std::size_t i = 0;
    for (const Cls &c : classes) set[i++] = rec_info{c.type, c.prm, 0};
    for (const Cls &c : classes) set[i++] = rec_info{100 * c.type, c.hdr->data(), 1};
    for (const Cls &c : classes) set[i++] = rec_info{10 * c.type, c.scl->data(), 1};
    set[i] = rec_info{ZKD_TABLE_END, nullptr, 0};
    return set;
}

// ---- Storing the records -----------------------------------------------------------

// A fresh record pushed at the head of a list.
template <typename R>
R *NewIn(ZkdReader &r, R **list) {
    return zkdAllocateIntoCtxList(&r.procFree, &r.guestFree, list, kZkdKindOf<R>);
}

// A fresh record in a single slot (the one of an earlier record of the
// interval is replaced).
template <typename R>
R *NewSingle(R **slot) {
    zkdFreeCtxRecord(slot, kZkdKindOf<R>);
    zkdAllocateCtxRecord(slot, kZkdKindOf<R>);
    return *slot;
}

// Unlinks and frees the head of a list (a record that received no field).
template <typename R>
void DropHead(R **list) {
    R *head = *list;
    zkdAddContextAtHeader(list, 1, static_cast<R *>(nullptr));
    zkdFreeCtxRecord(&head, kZkdKindOf<R>);
}

// A time stamp of whole seconds.
inline void Stamp(ZkdTimeStamp &ts, std::time_t t) { ts = ZkdTimeStamp{static_cast<std::int64_t>(t), 0}; }

// Stores a list record (file system, NIC, HBA, ...) through its field map; the
// record stays in its list even without a known field. Records of `peakType`
// go to the peak list.
template <typename R>
int StoreListed(ZkdReader &r, ZkdDataContext *ctx, int row, R **current, R **peakList, int peakType,
                const ZkdFieldMap *map) {
    const rec_info &ri = r.set()[row];
    const bool peak = ri.type == peakType;
    R *rec = NewIn(r, peak ? peakList : current);
    if (!rec) return 0;
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    return ZkdApplyFieldMap(env, rec, ri.prm, map) > 0;
}

// Completes a stored configuration record: a 60-second interval when it gives
// none, the file's first time as its stamp and the time offset one interval
// before that; 1.
inline int FinishCfg(ZkdReader &r, ZkdCtxCfg *c) {
    if (!(c->intervalLength > 0)) c->intervalLength = 60;
    Stamp(c->recordTime, r.basic().firstTime);
    c->timeOffset = c->recordTime.seconds - static_cast<std::int64_t>(c->intervalLength);
    return 1;
}

// Stores the configuration record's fields into the context's configuration
// through `map` and completes it; without a known field the configuration is
// freed and 0 answered.
inline int StoreCfgFields(ZkdReader &r, ZkdDataContext *ctx, const rec_info &ri, const ZkdFieldMap *map) {
    ZkdCtxCfg *c = ctx->config;
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    if (ZkdApplyFieldMap(env, c, ri.prm, map) == 0) {
        zkdFreeCtxRecord(&ctx->config, ZKD_KIND_CFG);
        return 0;
    }
    return FinishCfg(r, c);
}

// The stores of the file-system, NIC and HBA records (peak types 24, 25 and
// 29) through a reader's field map, and of the system statistics.
template <const ZkdFieldMap *Map>
int StoreFsBy(ZkdReader &r, ZkdDataContext *ctx, int row) {
    return StoreListed(r, ctx, row, &ctx->fileSysList, &ctx->fileSysPeakList, 24, Map);
}
template <const ZkdFieldMap *Map>
int StoreNicBy(ZkdReader &r, ZkdDataContext *ctx, int row) {
    return StoreListed(r, ctx, row, &ctx->nicList, &ctx->nicPeakList, 25, Map);
}
template <const ZkdFieldMap *Map>
int StoreHbaBy(ZkdReader &r, ZkdDataContext *ctx, int row) {
    return StoreListed(r, ctx, row, &ctx->hbaList, &ctx->hbaPeakList, 29, Map);
}
inline int StoreSysStat(ZkdReader &r, ZkdDataContext *ctx, int row) {
    return zkdStoreSysStat(r.set(), &r.basic(), ctx, row);
}

// NIC counts per second of the interval, scaled.
inline const ZkdFieldMap kNicRatesMap[] = {
    ZKD_F(1501, ZkdCtxNIC, nicName, ZKD_TO_TEXT, 0),
    ZKD_F(1502, ZkdCtxNIC, inPacketRate, ZKD_TO_F32, ZKD_CV_INTERVAL | ZKD_CV_SCALE),
    ZKD_F(1503, ZkdCtxNIC, inByteRate, ZKD_TO_F32, ZKD_CV_INTERVAL | ZKD_CV_SCALE),
    ZKD_F(1504, ZkdCtxNIC, inErrorRate, ZKD_TO_F32, ZKD_CV_INTERVAL | ZKD_CV_SCALE),
    ZKD_F(1505, ZkdCtxNIC, outPacketRate, ZKD_TO_F32, ZKD_CV_INTERVAL | ZKD_CV_SCALE),
    ZKD_F(1506, ZkdCtxNIC, outByteRate, ZKD_TO_F32, ZKD_CV_INTERVAL | ZKD_CV_SCALE),
    ZKD_F(1507, ZkdCtxNIC, outErrorRate, ZKD_TO_F32, ZKD_CV_INTERVAL | ZKD_CV_SCALE),
    ZKD_F(1508, ZkdCtxNIC, collisionRate, ZKD_TO_F32, ZKD_CV_INTERVAL | ZKD_CV_SCALE),
    {},
};

// HBA counts per second of the interval.
inline const ZkdFieldMap kHbaRatesMap[] = {
    ZKD_F(1, ZkdCtxHBA, hbaName, ZKD_TO_TEXT, 0),
    ZKD_F(2, ZkdCtxHBA, hbaValue1, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(3, ZkdCtxHBA, hbaValue2, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(4, ZkdCtxHBA, hbaValue3, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(5, ZkdCtxHBA, hbaValue4, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(6, ZkdCtxHBA, hbaValue5, ZKD_TO_F32, ZKD_CV_INTERVAL),
    ZKD_F(7, ZkdCtxHBA, hbaValue6, ZKD_TO_F32, ZKD_CV_INTERVAL),
    {},
};

// ---- The reader --------------------------------------------------------------------

// The one reader of a traits record, made on first use.
template <const ZkdReaderTraits &Traits>
ZkdReader &ReaderOf() {
    static ZkdReader reader(Traits);
    return reader;
}

}  // namespace zkd_kit
