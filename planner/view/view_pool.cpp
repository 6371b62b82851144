// The record-entry pools: lists of references to records whose entries are
// cut from blocks that are never given back, so a selection that changes
// with every click allocates only when it outgrows what it had.
#include <algorithm>
#include <cstring>

#include "view_private.h"

// Both hold 20 entries a block.
LibEntryPool recordInfo{static_cast<int>(sizeof(LibRecordEntry)), 20 * static_cast<int>(sizeof(LibRecordEntry)),
                        nullptr, nullptr, {}};
LibEntryPool backuprecordInfo{static_cast<int>(sizeof(LibRecordEntry)),
                              20 * static_cast<int>(sizeof(LibRecordEntry)), nullptr, nullptr, {}};

namespace {

// Cuts a new block into entries and pushes them on the free list in
// address order (so the block's last entry is handed out first).
void pool_grow(LibEntryPool *pool) {
    if (pool->block_size < 1) pool->block_size = 512;
    const auto unit = static_cast<int>(sizeof(LibRecordEntry));
    // An entry takes whole LibRecordEntry slots; the size may add room.
    const int stride = std::max(1, (std::max(pool->entry_size, unit) + unit - 1) / unit);
    const int slots = std::max(stride, pool->block_size / unit);
    auto block = std::make_unique<LibRecordEntry[]>(static_cast<std::size_t>(slots));
    for (int i = 0; i + stride <= slots; i += stride) {
        LibRecordEntry *entry = &block[static_cast<std::size_t>(i)];
        entry->next = pool->free_entries;
        pool->free_entries = entry;
    }
    pool->blocks.push_back(std::move(block));
}

}  // namespace

LibRecordEntry *LibAllocRecordEntry(LibEntryPool *pool) {
    if (!pool) return nullptr;
    if (!pool->free_entries) pool_grow(pool);
    LibRecordEntry *entry = pool->free_entries;
    pool->free_entries = entry->next;
    *entry = LibRecordEntry{};
    entry->next = pool->in_use;
    pool->in_use = entry;
    return entry;
}

void LibFreeRecordEntry(LibRecordEntry *entry, LibEntryPool *pool) {
    if (!entry || !pool) return;
    entry->next = pool->free_entries;
    pool->free_entries = entry;
}

LibRecordEntry *LibDeleteRecordEntry(LibRecordEntry *entry, LibEntryPool *pool) {
    if (!entry || !pool) return entry;
    for (LibRecordEntry **link = &pool->in_use; *link; link = &(*link)->next)
        if (*link == entry) {
            *link = entry->next;
            entry->next = nullptr;
            break;
        }
    return entry;
}

LibRecordEntry *LibFindRecordEntry(const void *record, LibRecordEntry *entry) {
    for (; entry; entry = entry->next)
        if (entry->record == record) return entry;
    return nullptr;
}

int LibCountRecordEntries(const LibRecordEntry *entry) {
    int count = 0;
    for (; entry; entry = entry->next) ++count;
    return count;
}
