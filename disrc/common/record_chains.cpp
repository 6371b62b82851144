// Record chains: append, find by name, number, position or part of the
// name, find-or-append, and the two text searches built beside them.
#include "lib_records.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "lib_memory.h"
#include "lib_text.h"

namespace {

constexpr std::size_t kRecordNameRoom = 1023;   // longest name compared

// An upper-cased copy of at most kRecordNameRoom characters.
struct RecordUpperName {
    // Bounding the scan at kRecordNameRoom leaves one byte of the buffer for the terminator,
    // whatever the length of the text.
    explicit RecordUpperName(const char *text) {
        const std::size_t len = strnlen(text, kRecordNameRoom);
        std::memcpy(buffer, text, len);
        buffer[len] = '\0';
        LibUCase(buffer);
    }
    char buffer[kRecordNameRoom + 1];
};

// Folds only a to z, independent of the locale. record_names_equal and record_name_hash both use
// it, so names that compare equal also hash equal.
char record_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether two names are equal ignoring case, both cut to kRecordNameRoom
// characters.
bool record_names_equal(const char *a, const char *b) {
    // A terminator in one name mismatches any character of the other, so neither is read past its
    // end. Names that first differ after kRecordNameRoom characters count as equal.
    for (std::size_t i = 0; i < kRecordNameRoom; ++i) {
        const char ua = record_upper(a[i]);
        if (ua != record_upper(b[i])) return false;
        if (ua == '\0') return true;
    }
    return true;
}

// A hash of a name's first kRecordNameRoom characters, upper-cased (FNV-1a).
std::size_t record_name_hash(const char *name) {
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < kRecordNameRoom && name[i]; ++i) {
        h ^= static_cast<unsigned char>(record_upper(name[i]));
        h *= 1099511628211ULL;
    }
    // The index keeps only the low bits of the hash through its mask, so high bits are folded down
    // into them.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// Unlike record_names_equal this has no length limit and folds through toupper, which follows the
// C locale. The unsigned char cast is needed because toupper is undefined for negative values
// other than EOF.
bool record_equal_ignoring_case(const char *a, const char *b) {
    for (;; ++a, ++b) {
        const int ca = std::toupper(static_cast<unsigned char>(*a));
        const int cb = std::toupper(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

}  // namespace

// LibFindRecord uses the find kind directly as the subscript, so the order here must agree with
// the values of the LIB_FIND constants.
const LibRecordGetter rec_func_ptr[5] = {GetNullRecord, GetStringRecord, GetNumberRecord, GetIndexRecord,
                                         GetSubStringRecord};

LibStorageRecord *GetNullRecord(LibStorageRecord *, const LibRecordKey &) { return nullptr; }

// A chain whose first record has no name is not searched at all, even if later records are named.
// LibNameIndex keeps searchable_ to give the same answer.
LibStorageRecord *GetStringRecord(LibStorageRecord *first, const LibRecordKey &key) {
    if (!first || !first->name || !key.text) return nullptr;
    for (LibStorageRecord *r = first; r; r = r->next)
        if (r->name && record_names_equal(r->name, key.text)) return r;
    return nullptr;
}

LibNameIndex::LibNameIndex(LibStorageRecord *first) : empty_chain_(first == nullptr), searchable_(first && first->name) {
    std::size_t named = 0;
    for (LibStorageRecord *r = first; r; r = r->next) {
        named += r->name != nullptr;
        order_.push_back(r);
    }
    // The size stays a power of two so that the mask can replace a modulo, and at least twice the
    // named records: 4 names fit in 8 slots, 5 names need 16.
    std::size_t size = 8;
    while (size < 2 * named) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    // order_ keeps every record, duplicates and unnamed ones included, while the table holds only
    // the first record of each name.
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (!Insert(order_[i], i)) unique_ = false;
}

// A named record into the table unless a record of its name is there
// already (the first of a name stays).
bool LibNameIndex::Insert(LibStorageRecord *record, std::size_t position) {
    if (!record->name) return true;
    // Linear probing with wraparound. It ends because the table is kept at most half full, so a
    // free slot exists.
    for (std::size_t i = record_name_hash(record->name) & mask_;; i = (i + 1) & mask_) {
        if (!slots_[i].record) {
            slots_[i] = Slot{record, position};
            ++named_;
            return true;
        }
        if (record_names_equal(slots_[i].record->name, record->name)) return false;
    }
}

// Updates only the index and does not link the record, so calls must follow chain order for the
// positions to stay right.
void LibNameIndex::Add(LibStorageRecord *record) {
    if (!record) return;
    // The first record of a chain alone decides whether the chain can be searched by name.
    if (empty_chain_) searchable_ = record->name != nullptr;
    empty_chain_ = false;
    // Doubles before the table would pass half full: with 8 slots and 4 names, 2 * 5 exceeds 8, so
    // it grows to 16.
    if (2 * (named_ + 1) > slots_.size()) {
        std::vector<Slot> old(2 * slots_.size(), Slot{});
        old.swap(slots_);
        // Insert reads the mask and counts into named_, so both must describe the new empty table
        // before the old slots are put back.
        mask_ = slots_.size() - 1;
        named_ = 0;
        for (const Slot &slot : old)
            if (slot.record) Insert(slot.record, slot.position);
    }
    order_.push_back(record);
    if (!Insert(record, order_.size() - 1)) unique_ = false;
}

const LibNameIndex::Slot *LibNameIndex::Lookup(const char *text) const {
    if (!searchable_ || !text) return nullptr;
    for (std::size_t i = record_name_hash(text) & mask_; slots_[i].record; i = (i + 1) & mask_)
        if (record_names_equal(slots_[i].record->name, text)) return &slots_[i];
    return nullptr;
}

LibStorageRecord *LibNameIndex::Find(const char *text) const {
    const Slot *slot = Lookup(text);
    return slot ? slot->record : nullptr;
}

// Speeds up lookups made in chain order: the cursor names the record expected next and moves one
// past each hit. A miss leaves it unchanged.
LibStorageRecord *LibNameIndex::FindFrom(const char *text, std::size_t *cursor) const {
    if (!searchable_ || !text) return nullptr;
    // With duplicate names the record at the cursor might not be the first of its name, so the
    // shortcut is taken only while names are unique.
    if (unique_ && *cursor < order_.size()) {
        LibStorageRecord *r = order_[*cursor];
        if (r->name && (r->name == text || record_names_equal(r->name, text))) {
            ++*cursor;
            return r;
        }
    }
    const Slot *slot = Lookup(text);
    if (!slot) return nullptr;
    *cursor = slot->position + 1;
    return slot->record;
}

// Compares upper-cased copies, so only the first kRecordNameRoom characters of either text count.
// An empty key matches the first record.
LibStorageRecord *GetSubStringRecord(LibStorageRecord *first, const LibRecordKey &key) {
    if (!first || !first->name || !key.text) return nullptr;
    const RecordUpperName wanted(key.text);
    for (LibStorageRecord *r = first; r; r = r->next) {
        if (!r->name) continue;
        const RecordUpperName name(r->name);
        if (LibFindSubStr(name.buffer, wanted.buffer)) return r;
    }
    return nullptr;
}

LibStorageRecord *GetNumberRecord(LibStorageRecord *first, const LibRecordKey &key) {
    for (LibStorageRecord *r = first; r; r = r->next)
        if (r->number == key.value) return r;
    return nullptr;
}

// Positions count from 1 here, whereas the positions inside LibNameIndex count from 0.
LibStorageRecord *GetIndexRecord(LibStorageRecord *first, const LibRecordKey &key) {
    if (key.value < 1) return nullptr;
    int position = 1;
    for (LibStorageRecord *r = first; r; r = r->next, ++position)
        if (position == key.value) return r;
    return nullptr;
}

LibStorageRecord *LibFindRecord(LibStorageRecord *first, int kind, const char *text) {
    // Checking the kind keeps the subscript within the table and keeps a text key away from
    // getters that read key.value.
    if (!first || (kind != LIB_FIND_NAME && kind != LIB_FIND_SUBSTRING)) return nullptr;
    return rec_func_ptr[kind](first, LibRecordKey{text, 0});
}

LibStorageRecord *LibFindRecord(LibStorageRecord *first, int kind, int value) {
    if (!first || (kind != LIB_FIND_NUMBER && kind != LIB_FIND_POSITION)) return nullptr;
    return rec_func_ptr[kind](first, LibRecordKey{nullptr, value});
}

LibStorageRecord *LibAppendStorage(LibStorageRecord *anchor, std::size_t size) {
    // A smaller request is raised so that the link fields always fit.
    if (size < sizeof(LibStorageRecord)) size = sizeof(LibStorageRecord);
    auto *record = static_cast<LibStorageRecord *>(LibValloc(size));
    if (!anchor) return record;
    LibStorageRecord *last = anchor;
    while (last->next) last = last->next;
    // The anchor is a head, not a member: the first real record gets a null prev, so walking
    // backwards ends there.
    record->prev = last == anchor ? nullptr : last;
    last->next = record;
    return record;
}

// A new record comes back without the name set; the caller must store it, or a later search by
// that name will not find it.
LibStorageRecord *LibFindCreate(LibStorageRecord *anchor, const char *text, int kind, std::size_t size) {
    if (LibStorageRecord *found = LibFindRecord(anchor ? anchor->next : nullptr, kind, text)) return found;
    return LibAppendStorage(anchor, size);
}

LibStorageRecord *LibFindCreate(LibStorageRecord *anchor, int value, int kind, std::size_t size) {
    if (LibStorageRecord *found = LibFindRecord(anchor ? anchor->next : nullptr, kind, value)) return found;
    LibStorageRecord *record = LibAppendStorage(anchor, size);
    // A search by position stores nothing and appends just one record: asking for position 7 in a
    // chain of 3 returns the new fourth record.
    if (kind == LIB_FIND_NUMBER) record->number = value;
    return record;
}

// With flag set, name points to a block the size of a LibStorageRecord that heads a further chain,
// not to text.
LibStorageRecord *Register(LibStorageRecord *anchor, int number, std::size_t size, int flag) {
    LibStorageRecord *record = LibFindCreate(anchor, number, LIB_FIND_NUMBER, size);
    record->number = number;
    // A record registered again keeps the chain it already has.
    if (flag && !record->name) record->name = static_cast<char *>(LibValloc(sizeof(LibStorageRecord)));
    return record;
}

int LibFindStr(char *text, const char *const *entries, int first, int last) {
    if (!text || !entries) return -1;
    // Upper-cases the caller's text in place, so it must be writable and stays changed after the
    // call.
    LibUCase(text);
    // The bound last is inclusive and a negative first starts at 0. A null or empty entry ends the
    // search early.
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
        const char *entry = entries[i];
        if (!entry || *entry == '\0') return -1;
        if (record_equal_ignoring_case(entry, text)) return i;
    }
    return -1;
}

int LibFindSubStr(const char *text, const char *part) {
    if (!text || !part) return 0;
    std::string_view haystack(text);
    const std::size_t start = haystack.find_first_not_of(' ');
    // A text of blanks only gives npos, which must become the full length because remove_prefix
    // may not exceed the size.
    haystack.remove_prefix(start == std::string_view::npos ? haystack.size() : start);
    return haystack.find(part) != std::string_view::npos ? 1 : 0;
}
