// Building blocks shared by the platform readers: field tables written as runs
// of consecutive field ids, header and scale lists and table sets, field-map
// rows, the helpers that put records into the data context (list, single,
// network, configuration and system-statistics stores, shared field handlers,
// the shared NIC and HBA rate maps) and the reader made from a traits record.
// Each reader pulls these into its own namespace with `using namespace
// zkd_kit;`; the macros (ZKD_PRM, ZKD_F, ZKD_S, ZKD_C) stay defined for the
// whole library.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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
// A field handled by a function, with conversion flags (ZKD_CV_NOT_FOR_MODEL).
#define ZKD_SC(id, fn, conv) \
    { id, 0, ZKD_TO_SPECIAL, conv, fn }

// ---- Table sets ---------------------------------------------------------------------

// A one-row table that receives a header or scale list.
using ListRow = std::array<prm_info, 2>;

// A class of a table set: its data record type, field table and the list rows
// of its header (100 x type) and scale (10 x type) records.
struct Cls {
    int type;
    prm_info *prm;
    ListRow *hdr;
    ListRow *scl;
};

// The header and scale list rows of a reader's record types, a pair for every
// type of `Types`. A class reads its own type's lists or those of the type it
// shares them with (a peak class and its current twin).
template <int... Types>
struct TypeLists {
    static constexpr int kTypes[sizeof...(Types)] = {Types...};
    ListRow hdr[sizeof...(Types)] = {ListRow{ZkdPrm(100 * Types, 4), ZkdPrmEnd()}...};
    ListRow scl[sizeof...(Types)] = {ListRow{ZkdPrm(10 * Types, 4), ZkdPrmEnd()}...};

    static constexpr std::size_t At(int type) {
        for (std::size_t i = 0; i < sizeof...(Types); ++i)
            if (kTypes[i] == type) return i;
        throw "a class without header and scale lists";
    }

    // The class of data record `type` with the field table `prm`, reading
    // the lists of `listType` (its own type's when 0).
    template <std::size_t N>
    constexpr Cls Of(int type, std::array<prm_info, N> &prm, int listType = 0) {
        const std::size_t i = At(listType ? listType : type);
        return Cls{type, prm.data(), &hdr[i], &scl[i]};
    }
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

// The mark of a store rule whose routine reads its record only through its
// field map (ZkdStoreRule::mapOnly): its records are stored straight from
// the file.
inline constexpr bool kMapOnly = true;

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

// The current metric record's stamp, which serves the interval's metric and
// network data.
inline void StampMetric(ZkdReader &r, ZkdDataContext *ctx) {
    if (ctx->metric) Stamp(ctx->metric->recordTime, r.StampTime());
}

// The field `id` of a record's fields when it has a value; null otherwise.
inline const prm_info *Field(const prm_info *fields, int id) {
    for (const prm_info *f = fields; f && f->id != ZKD_TABLE_END; ++f)
        if (f->id == id && zkdStoreDataContextValCheck(f)) return f;
    return nullptr;
}

// Stores a record at the head of `list` through `map` in the store
// environment `env`; a record that received no known field is unlinked and
// freed, and null answered.
template <typename R>
R *StoreKept(ZkdStoreEnv &env, const rec_info &ri, R **list, const ZkdFieldMap *map) {
    R *rec = NewIn(env.reader, list);
    if (!rec) return nullptr;
    if (ZkdApplyFieldMap(env, rec, ri.prm, map) == 0) {
        DropHead(list);
        return nullptr;
    }
    return rec;
}

template <typename R>
R *StoreKept(ZkdReader &r, ZkdDataContext *ctx, const rec_info &ri, R **list, bool peak, const ZkdFieldMap *map) {
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    return StoreKept(env, ri, list, map);
}

// Stores a process record for the model at the head of the context's model
// process list through `map` (StoreKept's steps for a ZkdModelProc) and
// notes its id; a record that received no known field goes back to the
// reader's free list, and null is answered.
inline ZkdModelProc *StoreKeptModelProc(ZkdReader &r, ZkdDataContext *ctx, const rec_info &ri,
                                        const ZkdFieldMap *map) {
    ZkdModelProc *rec = zkdNewModelProcIn(&r.modelProcFree, &ctx->modelProcessList);
    ZkdStoreEnv env{r, ctx, false, {}, {}};
    if (ZkdApplyFieldMap(env, rec, ri.prm, map) == 0) {
        zkdDropModelProcHead(&ctx->modelProcessList, &r.modelProcFree);
        return nullptr;
    }
    ZkdNoteModelProcId(ctx, rec);
    return rec;
}

// Stores a fresh record into a single slot (metric, peak metric) through
// `map`; without a known field the slot is emptied and null answered.
template <typename R>
R *StoreSingle(ZkdReader &r, ZkdDataContext *ctx, const rec_info &ri, R **slot, bool peak, const ZkdFieldMap *map) {
    R *rec = NewSingle(slot);
    if (!rec) return nullptr;
    ZkdStoreEnv env{r, ctx, peak, {}, {}};
    if (ZkdApplyFieldMap(env, rec, ri.prm, map) == 0) {
        zkdFreeCtxRecord(slot, kZkdKindOf<R>);
        return nullptr;
    }
    return rec;
}

// Fills a fresh network record in `slot` from the record's fields:
// `keep(field, net)` puts a field that has a value where it belongs and
// answers whether it counts. Without a counted field the slot is emptied and
// null answered.
template <typename Keep>
ZkdCtxNet *StoreNetFields(const rec_info &ri, ZkdCtxNet **slot, Keep keep) {
    ZkdCtxNet *n = NewSingle(slot);
    int kept = 0;
    for (const prm_info *f = ri.prm; f->id != ZKD_TABLE_END; ++f)
        if (zkdStoreDataContextValCheck(f) && keep(*f, *n)) ++kept;
    if (kept == 0) {
        zkdFreeCtxRecord(slot, ZKD_KIND_NET);
        return nullptr;
    }
    return n;
}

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

// The stores of the CPU records (peak type 17) through a reader's field map:
// a CPU record stays in its list also without a known field.
template <const ZkdFieldMap *Map>
int StoreCpuBy(ZkdReader &r, ZkdDataContext *ctx, int row) {
    return StoreListed(r, ctx, row, &ctx->cpuList, &ctx->cpuPeakList, 17, Map);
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

// A size field as an unsigned count: a 4-byte field's 32 bits, an 8-byte
// field whole.
inline std::uint64_t UnsignedSize(const prm_info &f) {
    return f.elementSize == 4 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(f.value))
                              : static_cast<std::uint64_t>(f.value);
}

// Field handlers several readers share: a process's project id as text; the
// configuration's physical memory in kilobytes over the field's scale, as
// megabytes (as stored without a scale).
inline void ProcProject(ZkdStoreEnv &, void *record, const prm_info &f) {
    auto *p = static_cast<ZkdCtxProc *>(record);
    if (!p->projectText) return;
    // As "%d" prints it (every process record has one: no printf per record).
    char *end = std::to_chars(p->projectText, p->projectText + ZKD_CTX_TEXT_SIZE - 1,
                              static_cast<std::int32_t>(f.value)).ptr;
    *end = '\0';
}
// The row of a process's project: the dump's and the reports', not the
// model's (ZKD_CV_NOT_FOR_MODEL).
#define ZKD_PROJECT(id) ZKD_SC(id, ::zkd_kit::ProcProject, ZKD_CV_NOT_FOR_MODEL)

inline void CfgScaledMemory(ZkdStoreEnv &, void *record, const prm_info &f) {
    double v = ZkdFieldNumber(f);
    if (f.scale > 0) v /= static_cast<double>(f.scale) * 1024;
    static_cast<ZkdCtxCfg *>(record)->memorySize = static_cast<float>(v);
}

// A metric record's page size goes to the configuration; a record without
// one (0), or with one no page size can be (beyond 32 bits), leaves the size
// an earlier record gave.
inline void MetPageSize(ZkdStoreEnv &env, void *, const prm_info &f) {
    const double page = ZkdFieldNumber(f);
    if (env.ctx->config && page > 0 && page <= INT32_MAX) env.ctx->config->pageSize = static_cast<std::int32_t>(page);
}

// Stores a fresh configuration record (the one of an earlier file is
// replaced) through a reader's field map.
template <const ZkdFieldMap *Map>
int StoreFreshCfgBy(ZkdReader &r, ZkdDataContext *ctx, int row) {
    NewSingle(&ctx->config);
    return StoreCfgFields(r, ctx, r.set()[row], Map);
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
