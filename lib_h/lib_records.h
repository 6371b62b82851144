// Chains of records that begin with the common LibStorageRecord head, and
// their lookup by name, number, position or part of the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The head every chained record begins with. A record kind adds its own
// fields after it; records are allocated zeroed with the kind's full size.
// A chain hangs from an anchor (a head in the owner) whose `next` is the
// first record; the first record's `prev` stays null.
struct LibStorageRecord {
    LibStorageRecord *next;
    LibStorageRecord *prev;
    char *name;              // owned by the record's kind; may be null
    std::int32_t number;
};

// Lookup kinds of LibFindRecord.
enum : int {
    LIB_FIND_NONE = 0,        // nothing: always null
    LIB_FIND_NAME = 1,        // name equals the text, ignoring case
    LIB_FIND_NUMBER = 2,      // number equals the value
    LIB_FIND_POSITION = 3,    // position from 1, the first record being 1
    LIB_FIND_SUBSTRING = 4,   // name contains the text, ignoring case
};

// The key of a lookup: the text for kinds 1 and 4, the value for 2 and 3.
struct LibRecordKey {
    const char *text;
    int value;
};

// Getters by kind: the first record from `first` on (following `next`)
// that the kind accepts, or null.
using LibRecordGetter = LibStorageRecord *(*)(LibStorageRecord *first, const LibRecordKey &key);
LibStorageRecord *GetNullRecord(LibStorageRecord *first, const LibRecordKey &key);
LibStorageRecord *GetStringRecord(LibStorageRecord *first, const LibRecordKey &key);
LibStorageRecord *GetNumberRecord(LibStorageRecord *first, const LibRecordKey &key);
LibStorageRecord *GetIndexRecord(LibStorageRecord *first, const LibRecordKey &key);
LibStorageRecord *GetSubStringRecord(LibStorageRecord *first, const LibRecordKey &key);
extern const LibRecordGetter rec_func_ptr[5];

// The record found by the kind's getter from `first` on, or null (also for a
// null first record or a kind outside 0 to 4). Texts serve kinds 1 and 4,
// values kinds 2 and 3; a key of the other form finds nothing.
LibStorageRecord *LibFindRecord(LibStorageRecord *first, int kind, const char *text);
LibStorageRecord *LibFindRecord(LibStorageRecord *first, int kind, int value);

// The name lookups (LIB_FIND_NAME) of one chain, through an index made once:
// Find(text) is LibFindRecord(first, LIB_FIND_NAME, text) as long as the
// chain's records and names stay as they were when the index was made, or
// the chain grows only at its end and each record appended, its name set,
// is handed to Add. The index holds the records themselves (an
// open-addressed table hashed on the upper-cased names), so making it copies
// no name.
class LibNameIndex {
  public:
    explicit LibNameIndex(LibStorageRecord *first);
    LibStorageRecord *Find(const char *text) const;
    // Find(text), the record at chain position *cursor (from 0) tried first
    // when no two of the chain's names are alike (that record, when its name
    // is the text's, is then the only one); *cursor is left just after the
    // record found, as it stands in the chain, and unchanged when none is.
    // A walk that asks for the names in the chain's order finds each at
    // the first try.
    LibStorageRecord *FindFrom(const char *text, std::size_t *cursor) const;
    void Add(LibStorageRecord *record);

  private:
    struct Slot {
        LibStorageRecord *record = nullptr;   // null: an empty slot
        std::size_t position = 0;             // the record's place in the chain, from 0
    };
    // False when a record of its name is there already.
    bool Insert(LibStorageRecord *record, std::size_t position);
    const Slot *Lookup(const char *text) const;
    bool empty_chain_ = true;
    bool searchable_ = false;
    bool unique_ = true;   // no two named records alike
    std::size_t named_ = 0;
    std::size_t mask_ = 0;
    std::vector<Slot> slots_;
    std::vector<LibStorageRecord *> order_;   // every record of the chain, in order
};

// Appends a zeroed record of `size` bytes (at least a head) after the last
// record of the chain; its `prev` is the former last record, or null when
// the chain was empty. Never null: allocation failure ends the program.
LibStorageRecord *LibAppendStorage(LibStorageRecord *anchor, std::size_t size);

// LibFindRecord from the anchor's first record; when nothing is found,
// appends a record and, for kind 2, sets its number to the value.
LibStorageRecord *LibFindCreate(LibStorageRecord *anchor, const char *text, int kind, std::size_t size);
LibStorageRecord *LibFindCreate(LibStorageRecord *anchor, int value, int kind, std::size_t size);

// Finds or appends the record numbered `number`; with the flag set and no
// chain of its own yet, its `name` field receives a new zeroed head (see
// LibRecordChain), the anchor of a chain of its own.
LibStorageRecord *Register(LibStorageRecord *anchor, int number, std::size_t size, int flag);

// The anchor that Register put into a record's `name` field.
inline LibStorageRecord *LibRecordChain(LibStorageRecord *record) {
    return record ? reinterpret_cast<LibStorageRecord *>(record->name) : nullptr;
}

// Upper-cases `text` in place and answers the index of the first entry from
// `first` to `last` (both included) that equals it ignoring case; the search
// stops at an empty entry. -1 when none matches or the array is null.
int LibFindStr(char *text, const char *const *entries, int first, int last);

// 1 when `text`, after its leading blanks, contains `part` (case-sensitive);
// 0 otherwise, also when the part is longer than the text.
int LibFindSubStr(const char *text, const char *part);
