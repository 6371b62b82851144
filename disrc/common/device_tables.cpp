// Storage of the device model tables and the Alpha migration table, and the
// two lookups the code tables make in them.
#include <algorithm>
#include <cstring>

#include "lib_codes.h"
#include "lib_memory.h"

// Holds the device model tables and four parallel text tables for Alpha migrations, all counted
// from 1. Each device table is paired with its own count, and LibDevTableLoad fills one with slot
// 0 as an "UNKNOWN" fallback. The Alpha tables are allocated together, filled by index and
// searched by GetAlphaMatch. Allocation must come before LibAlphaTableSet, which refuses any index
// outside the allocated range.
DevModelEntry *dec_ci_adapter = nullptr;
DevModelEntry *dec_dssi_adapter = nullptr;
DevModelEntry *dec_fddi_adapter = nullptr;
DevModelEntry *dec_ni_adapter = nullptr;
DevModelEntry *dec_scsi_adapter = nullptr;
DevModelEntry *dec_mc_adapter = nullptr;
DevModelEntry *dec_fc_adapter = nullptr;
DevModelEntry *dec_brs_device = nullptr;
std::int64_t no_dec_ci = 0, no_dec_dssi = 0, no_dec_fddi = 0, no_dec_ni = 0, no_dec_scsi = 0, no_dec_mc = 0,
             no_dec_fc = 0, no_dec_brs = 0;

char **alpha_appl_type = nullptr;
char **alpha_trans_path = nullptr;
char **alpha_source_cpu = nullptr;
char **alpha_dest_cpu = nullptr;
int no_alphas = 0;

namespace {

// Kept apart from no_alphas, which other code can reach and change, so that freeing and bounds
// checks rest on the size really allocated.
int devtab_alpha_slots = 0;   // entries allocated in each Alpha text table, less one

// Null is copied as an empty text. No terminator is written here, so the copy depends on LibValloc
// returning zero-filled memory.
char *devtab_copy(const char *text) {
    const char *source = text ? text : "";
    const std::size_t len = std::strlen(source);
    auto *copy = static_cast<char *>(LibValloc(len + 1));
    std::memcpy(copy, source, len);
    return copy;
}

// count is the highest index, so count + 1 texts are released, slot 0 included, before the table
// itself.
void devtab_free_texts(char ***texts, int count) {
    if (!*texts) return;
    for (int i = 0; i <= count; ++i) LibVfree(&(*texts)[i]);
    LibVfree(texts);
}

// Gives every slot, including the unused slot 0, its own empty text, so that replacing and freeing
// need no special case.
char **devtab_empty_texts(int count) {
    auto **texts = static_cast<char **>(
        LibValloc(LibCheckedMul(static_cast<std::size_t>(count) + 1, sizeof(char *))));
    for (int i = 0; i <= count; ++i) texts[i] = devtab_copy("");
    return texts;
}

void devtab_replace(char **texts, int index, const char *text) {
    // The old text goes first, so the new one must not point into the slot being replaced.
    LibVfree(&texts[index]);
    texts[index] = devtab_copy(text);
}

// An empty argument matches any entry.
bool devtab_alpha_field_matches(char **texts, int index, const char *wanted) {
    if (!wanted || *wanted == '\0') return true;
    const char *have = texts && texts[index] ? texts[index] : "";
    return std::strcmp(have, wanted) == 0;
}

}  // namespace

void LibDevTableLoad(DevModelEntry **table, std::int64_t *count, const DevModelEntry *entries,
                     std::int64_t entry_count) {
    // The old table is released before the new entries are read, so entries must not point into
    // it.
    LibDevTableFree(table, count);
    if (entry_count < 0 || !entries) entry_count = 0;
    // Slot 0 for the fallback, the entries, and one slot beyond the last: three entries take five
    // slots.
    const std::size_t slots = static_cast<std::size_t>(entry_count) + 2;
    *table = static_cast<DevModelEntry *>(LibValloc(LibCheckedMul(slots, sizeof(DevModelEntry))));
    DevModelEntry &fallback = (*table)[0];
    std::strcpy(fallback.model, "UNKNOWN");
    std::strcpy(fallback.vendor, "UNKNOWN");
    fallback.bandwidth = 1000000.0;
    for (std::int64_t i = 0; i < entry_count; ++i) {
        DevModelEntry &entry = (*table)[i + 1];
        entry = entries[i];
        // Forces an end on both texts, so that the strcmp calls in the lookups cannot run past the
        // arrays.
        entry.model[DEV_MODEL_TEXT_SIZE - 1] = '\0';
        entry.vendor[DEV_MODEL_TEXT_SIZE - 1] = '\0';
    }
    *count = entry_count;
}

void LibDevTableFree(DevModelEntry **table, std::int64_t *count) {
    LibVfree(table);
    *count = 0;
}

void LibResetDeviceTables() {
    LibDevTableFree(&dec_ci_adapter, &no_dec_ci);
    LibDevTableFree(&dec_dssi_adapter, &no_dec_dssi);
    LibDevTableFree(&dec_fddi_adapter, &no_dec_fddi);
    LibDevTableFree(&dec_ni_adapter, &no_dec_ni);
    LibDevTableFree(&dec_scsi_adapter, &no_dec_scsi);
    LibDevTableFree(&dec_mc_adapter, &no_dec_mc);
    LibDevTableFree(&dec_fc_adapter, &no_dec_fc);
    LibDevTableFree(&dec_brs_device, &no_dec_brs);
}

// Answers an index from 1, or 0 when nothing fits, which is also the fallback's slot. If a free
// slot is wanted but none has number 0, the search goes on by model.
int LibMapBridgeRouterSwitch(int free_slot, const char *vendor, const char *model) {
    if (!dec_brs_device) return 0;
    const int count = static_cast<int>(no_dec_brs);
    if (free_slot)
        for (int i = 1; i <= count; ++i)
            if (dec_brs_device[i].number == 0) return i;
    if (!model) return 0;
    // Without a vendor, the first entry of that model is taken, whoever makes it.
    const bool by_vendor = vendor && *vendor;
    for (int i = 1; i <= count; ++i) {
        const DevModelEntry &entry = dec_brs_device[i];
        if (by_vendor && std::strcmp(entry.vendor, vendor) != 0) continue;
        if (std::strcmp(entry.model, model) == 0) return i;
    }
    return 0;
}

void LibAlphaTableAllocate(int count) {
    // Must run before the slot count changes, because the old tables are freed by the old count.
    LibResetAlphaTable();
    if (count < 0) count = 0;
    alpha_appl_type = devtab_empty_texts(count);
    alpha_trans_path = devtab_empty_texts(count);
    alpha_source_cpu = devtab_empty_texts(count);
    alpha_dest_cpu = devtab_empty_texts(count);
    devtab_alpha_slots = count;
    no_alphas = count;
}

int LibAlphaTableSet(int index, const AlphaMigrationEntry &entry) {
    // Tested against the allocated slots, not no_alphas; index 0 is refused too.
    if (!alpha_appl_type || index < 1 || index > devtab_alpha_slots) return 0;
    devtab_replace(alpha_appl_type, index, entry.appl_type);
    devtab_replace(alpha_trans_path, index, entry.trans_path);
    devtab_replace(alpha_source_cpu, index, entry.source_cpu);
    devtab_replace(alpha_dest_cpu, index, entry.dest_cpu);
    return 1;
}

void LibResetAlphaTable() {
    devtab_free_texts(&alpha_appl_type, devtab_alpha_slots);
    devtab_free_texts(&alpha_trans_path, devtab_alpha_slots);
    devtab_free_texts(&alpha_source_cpu, devtab_alpha_slots);
    devtab_free_texts(&alpha_dest_cpu, devtab_alpha_slots);
    devtab_alpha_slots = 0;
    no_alphas = 0;
}

int GetAlphaMatch(const char *appl_type, const char *trans_path, const char *source_cpu,
                  const char *dest_cpu) {
    // Entries beyond the allocated tables hold nothing and match nothing.
    const int loaded = alpha_appl_type ? std::min(no_alphas, devtab_alpha_slots) : 0;
    // The first entry whose four fields match wins, so when several fit their order decides. With
    // four empty arguments, entry 1 is the answer if one is loaded.
    for (int i = 1; i <= loaded; ++i) {
        if (devtab_alpha_field_matches(alpha_appl_type, i, appl_type) &&
            devtab_alpha_field_matches(alpha_trans_path, i, trans_path) &&
            devtab_alpha_field_matches(alpha_source_cpu, i, source_cpu) &&
            devtab_alpha_field_matches(alpha_dest_cpu, i, dest_cpu))
            return i;
    }
    // No match is reported as one past the last entry: with three entries the answer is 4, so
    // callers compare the result with no_alphas instead of testing for 0.
    return no_alphas + 1;
}
