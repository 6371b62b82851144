// Lookups in the readers' record and field tables, and the stores that every
// reader shares.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "lib_memory.h"
#include "zkd_tables.h"

namespace {

// The header list of a data record type (its class's header row, 100 x type).
const int *lookups_header_list(const rec_info *set, int type) {
    // Data type 16, for example, has its header list in the row of type 1600, on the first field
    // row of that table.
    const int row = zkdProcDataFindListRecItem(set, 100 * type);
    if (row == ZKD_NOT_FOUND || !set[row].prm) return nullptr;
    return set[row].prm[0].list;
}

// Starts at 1, so a remembered 0 matches no generation until the counter wraps.
std::atomic<std::uint64_t> lookups_generation{1};

}  // namespace

// Relaxed order makes the count itself atomic but orders no other memory, so a changed number does
// not by itself publish the new lists to another thread.
std::uint64_t zkdListGeneration() { return lookups_generation.load(std::memory_order_relaxed); }

void zkdListChanged() { lookups_generation.fetch_add(1, std::memory_order_relaxed); }

// Scans up to the ZKD_TABLE_END row, which each table must therefore have. With duplicate types
// the first row wins.
int zkdProcDataFindListRecItem(const rec_info *set, int type) {
    if (!set) return ZKD_NOT_FOUND;
    for (int i = 0; set[i].type != ZKD_TABLE_END; ++i)
        if (set[i].type == type) return i;
    return ZKD_NOT_FOUND;
}

int zkdProcDataFindListPrmItem(const rec_info *set, int type, int fieldId) {
    const int row = zkdProcDataFindListRecItem(set, type);
    if (row == ZKD_NOT_FOUND || !set[row].prm) return ZKD_NOT_FOUND;
    for (int i = 0; set[row].prm[i].id != ZKD_TABLE_END; ++i)
        if (set[row].prm[i].id == fieldId) return i;
    return ZKD_NOT_FOUND;
}

int zkdProcDataGetListPrmItem(const rec_info *set, int type, int position) {
    const int *ids = lookups_header_list(set, type);
    if (!ids || position < 0) return ZKD_NOT_FOUND;
    // Steps through the list instead of indexing straight away, because the end mark is the only
    // sign of its length. With two ids, position 5 stops at index 2.
    for (int i = 0; i < position; ++i)
        if (ids[i] == ZKD_TABLE_END) return ZKD_NOT_FOUND;
    if (ids[position] == ZKD_TABLE_END) return ZKD_NOT_FOUND;
    return zkdProcDataFindListPrmItem(set, type, ids[position]);
}

// The row already fixes the type, so the second argument is ignored. The row must come from a
// lookup in the same set, as only negative values are refused.
int zkdProcDataGetListItem(const rec_info *set, int, int row, int position) {
    if (!set || row == ZKD_NOT_FOUND || row < 0) return ZKD_NOT_FOUND;
    return zkdProcDataGetListPrmItem(set, set[row].type, position);
}

int zkdProcDataFindListScale(const int *ids, const int *scales, int fieldId) {
    if (!ids || !scales) return ZKD_NOT_FOUND;
    const int at = LibIntListFindItem(ids, fieldId);
    if (at == ZKD_NOT_FOUND) return ZKD_NOT_FOUND;
    // Checks each scale up to the wanted index: for a field at index 3, an end mark at scales[2]
    // means there is no scale to return.
    for (int i = 0; i <= at; ++i)   // the scale list may be shorter than the header list
        if (scales[i] == ZKD_TABLE_END) return ZKD_NOT_FOUND;
    return scales[at];
}

void zkdProcDataPrmListMemFree(rec_info *set, int type) {
    const int row = zkdProcDataFindListRecItem(set, type);
    if (row == ZKD_NOT_FOUND || !set[row].prm) return;
    for (prm_info *p = set[row].prm; p->id != ZKD_TABLE_END; ++p)
        if (p->list) {
            LibIntListFree(&p->list);
            // Raised once for each list freed, so that a holder comparing generations can tell its
            // list pointers are out of date.
            zkdListChanged();
        }
}

int zkdStoreDataContextValCheck(const prm_info *row) { return row && row->present ? 1 : 0; }

int zkdProcDataVersion(ZkdBasicData *basic, const char *text) {
    if (!basic || !text) return 1;
    // The first version text stays; a later one replaces it only while the status is
    // ZKD_ERR_VERSION. Longer text is cut to the buffer.
    if (basic->version[0] == '\0' || basic->status == ZKD_ERR_VERSION)
        std::snprintf(basic->version, sizeof basic->version, "%s", text);
    return 1;
}

int dump_rec_list(const rec_info *set) {
    for (int i = 0; set && set[i].type != ZKD_TABLE_END; ++i) std::printf(" rec_id[%d]  = %d    \n", i, set[i].type);
    return 1;
}

int zkdStoreSysStat(const rec_info *set, const ZkdBasicData *basic, ZkdDataContext *ctx, int row) {
    if (!ctx || !set || row < 0 || !set[row].prm) return 0;
    const bool current = set[row].type == 16;
    ZkdCtxSysStat **slot = current ? &ctx->sysStat : &ctx->sysStatPeak;
    zkdAllocateCtxRecord(slot, ZKD_KIND_SYSSTAT);
    ZkdCtxSysStat *s = *slot;
    const double interval = basic && basic->interval > 0 ? basic->interval : 0;
    double busy = 0;
    int stored = 0;
    for (const prm_info *p = set[row].prm; p->id != ZKD_TABLE_END; ++p) {
        if (!zkdStoreDataContextValCheck(p)) continue;
        const double v = static_cast<double>(p->value);
        auto rate = [&] { return current ? (interval > 0 ? v / interval : 0.0) : v; };
        switch (p->id) {
        // Field 1 is only remembered here and divided by field 2 below, so the table must list 1
        // before 2. Busy 30 of total 120 gives 25 percent.
        case 1: busy = v; break;
        case 2: s->cpuUtil = v > 0 ? static_cast<float>(busy * 100 / v) : 0.0f; break;
        case 3: s->runQueue = static_cast<float>(v / 100); break;
        case 4: s->ioRate = static_cast<float>(rate()); break;
        case 5: s->pageFaultRate = static_cast<float>(rate()); break;
        case 6: s->pageFaultIoRate = static_cast<float>(rate()); break;
        case 7:
            s->memUtil = 0;
            // The value counts pages, and 1048576 turns bytes into units of memorySize. With
            // 4096-byte pages, 262144 pages are 1024; of a memorySize of 4096 that leaves 75
            // percent.
            if (ctx->config && ctx->config->memorySize > 0)
                s->memUtil = static_cast<float>(
                    (1 - v * ctx->config->pageSize / 1048576.0 / ctx->config->memorySize) * 100);
            break;
        case 8: s->processCount = static_cast<float>(v); break;
        // Unknown ids skip the count below, so a row holding nothing else answers 0, although the
        // context record has been allocated by then.
        default: continue;
        }
        ++stored;
    }
    return stored > 0 ? 1 : 0;
}
