// The one framework behind every collector-file reader. A platform reader is
// a ZkdReader built on a ZkdReaderTraits record: its record numbering, its
// version texts and table sets, its boundary rules and its store routines.
// The framework owns the reading: the period's file list, bounded record and
// field decoding in the file's byte order, header and scale lists, basic data,
// window reads, interval stepping, result codes and messages.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zkd_context.h"
#include "zkd_format.h"
#include "zkd_tables.h"

class ZkdReader;
struct ZkdFieldMap;
struct ZkdStoreRun;

// ---- Store engine ------------------------------------------------------------

// Where a decoded field goes in a context record and how it is converted.
enum ZkdTarget : std::uint8_t {
    ZKD_TO_F32, ZKD_TO_F64, ZKD_TO_I32, ZKD_TO_I64, ZKD_TO_U64, ZKD_TO_TEXT,
    ZKD_TO_COUNT,     // counted as kept, not stored
    ZKD_TO_SPECIAL,   // handed to the row's routine
    // A text into a buffer in the record itself (not through a pointer)
    // holding the row's `conv` characters (at most ZKD_TEXT_MAX) and its
    // NUL: a longer text is cut there. (`conv` is no set of conversions for
    // this target.)
    ZKD_TO_INLINE_TEXT,
};

// Whether a read for the model leaves out a field-map row (target and
// conversions as the row has them).
inline bool ZkdNotForModel(ZkdTarget target, std::uint8_t conv);

enum : std::uint8_t {
    ZKD_CV_INTERVAL = 1,      // divided by the interval
    ZKD_CV_SCALE = 2,         // divided by the field's scale when above 0
    ZKD_CV_HUNDREDTH = 4,     // divided by 100
    ZKD_CV_NOT_NEGATIVE = 8,  // a negative result becomes 0
    ZKD_CV_NANO = 16,         // divided by 1e9 in files of version P720 on (nanoseconds there)
    // Read by the dump and the reports, never by the analysis model: a
    // context read for the model (ZkdDataContext::forModel) counts the field
    // as kept without storing it (its member stays zero).
    ZKD_CV_NOT_FOR_MODEL = 32,
};

struct ZkdStoreEnv;
using ZkdSpecialFn = void (*)(ZkdStoreEnv &env, void *record, const prm_info &field);

inline bool ZkdNotForModel(ZkdTarget target, std::uint8_t conv) {
    return target != ZKD_TO_INLINE_TEXT && (conv & ZKD_CV_NOT_FOR_MODEL) != 0;
}

// ---- Reader --------------------------------------------------------------------

// Stores the data record at set row `row` into the context; 1 when at least
// one field was kept.
using ZkdStoreFn = int (*)(ZkdReader &reader, ZkdDataContext *ctx, int row);

// How a map-only store rule stores a record of set row `row` when it puts
// each into a model process record (ZkdModelProc) at the head of the
// context's model process list through one map (StoreKeptModelProc's
// steps), then finishes it by ZkdFinishModelProc: the map (null where the
// rule stores such records otherwise) and whether the record takes the
// dump's length.
struct ZkdModelRun {
    const ZkdFieldMap *map = nullptr;
    bool intervalSeconds = false;   // intervalSeconds = Interval() where the context has a configuration
};
using ZkdModelRunFn = ZkdModelRun (*)(const ZkdReader &reader, int row);

struct ZkdStoreRule {
    int type;          // 0 ends the table
    ZkdStoreFn store;
    // The routine reads the record's fields only through ZkdApplyFieldMap
    // with the record's own field table (and their handlers): its fields are
    // then stored straight from the record, without the field table.
    bool mapOnly = false;
    // A map-only rule whose `store` stores some records as modelRun says
    // (and does nothing else for them): the records of a run that follow
    // the first (ZkdReader::StoreRunOf) are then stored that way without a
    // call of `store` for each. Null: `store` stores every record.
    ZkdModelRunFn modelRun = nullptr;
};

// What a configuration field gives the basic data.
enum ZkdBasicAction : int {
    ZKD_BASIC_VERSION,     // the version text: chooses the table set
    ZKD_BASIC_NODE,        // node name
    ZKD_BASIC_GMT,         // GMT offset, seconds
    ZKD_BASIC_SUMMER,      // summer-time flag
    ZKD_BASIC_INTERVAL,    // recording interval, seconds
    ZKD_BASIC_PEAK,        // peak interval (divided by the traits' peak divisor)
    ZKD_BASIC_CPUS,        // processor count
};

struct ZkdBasicField {
    int id;            // 0 ends the table
    ZkdBasicAction action;
};

// How a version rule's text is compared with the collector's version text.
enum ZkdVersionMatch : int {
    ZKD_MATCH_TRAITS,      // as the reader's traits say (versionExact)
    ZKD_MATCH_EQUALS,      // the whole text
    ZKD_MATCH_CONTAINS,    // a substring
};

// A collector version text and the table set it selects.
struct ZkdVersionRule {
    const char *text;  // null ends the table
    rec_info *set;
    int tag;           // the reader's own number for the version (730, 720, ...)
    int is64;          // its longs are 8 bytes
    ZkdVersionMatch match = ZKD_MATCH_TRAITS;
};

// Prints what a reader says on meeting a version text (before it is matched).
using ZkdVersionNoticeFn = void (*)(const char *fileName, const char *text);

// Every reader decodes a file in the byte order of its name's prefix
// (ZkdByteOrderOfPath).
struct ZkdReaderTraits {
    const char *name;                   // "Solaris"
    int configType;                     // configuration data record
    int intervalType;                   // interval data record
    int intervalFieldId;                // its time field
    const ZkdBasicField *basicFields;   // configuration fields of the basic data
    const ZkdVersionRule *versions;     // in order of matching
    bool versionExact;                  // whole-text match (else substring)
    bool unknownVersionFatal;           // else print and go on
    rec_info *initialSet;               // in force until a version text is read
    int initialTag;
    int peakDivisor;                    // the configuration's peak figure / this
    int fallbackInterval;               // seconds, when interval records do not rise or the configuration has none
    bool configIntervalIsFallback;      // a positive configuration interval replaces the fallback
    bool localIntervalTimes;            // interval times shifted to local time (else raw)
    bool readIntervalAtPeriodEnd;       // an interval ending exactly at the period end is read
    bool openFileStartingAtPeriodEnd;   // a file whose first time equals the period end is opened
    bool noOpenAnswersOutside;          // a list file that cannot be opened answers -1206
    const int *tableOrderTypes;         // data types whose fields come in table order; 0 ends
    const ZkdStoreRule *stores;         // record types stored into the context
    // Platforms that differ from the Solaris reader in these points say so;
    // the defaults are the Solaris reader's.
    // Ends the program on a version text no rule matches (when
    // unknownVersionFatal); null: zkdUnknownVersionExit.
    void (*unknownVersion)(const char *text) = nullptr;
    int versionTextLimit = 0;           // version texts are cut to this many characters (0: no cut)
    bool keepVersionRecord = false;     // version records (type 99) give VersionRecordText
    bool ratesByConfigInterval = false; // rates divide by the configured interval of the file's basic read
    bool storeProcessorCount = false;   // the context's processorCount takes the configuration's CPU count
    // Prints what the reader says on meeting a version text, before it is
    // matched; null: "Reading data file ..." with the text.
    ZkdVersionNoticeFn versionNotice = nullptr;
    bool warnNullBuffers = false;       // a context without name or path buffer is warned of on stdout
};

// A collector file read in large blocks. A record is looked at in place, in
// the block that holds it; one that runs past the block's end moves to the
// block's front and the rest of the block is read after it. Reads are
// positional, so what lies in the block stays valid while the file grows
// behind it (a collector still writing its last record).
class ZkdBlockFile {
  public:
    static constexpr std::size_t kBlock = 256 * 1024;

    ZkdBlockFile() = default;
    ~ZkdBlockFile() { Close(); }
    ZkdBlockFile(const ZkdBlockFile &) = delete;
    ZkdBlockFile &operator=(const ZkdBlockFile &) = delete;

    // False when the file cannot be opened for reading.
    bool Open(const char *path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Up to `n` bytes at `offset`: *bytes points at them until the next
    // call; answers how many the file holds there (fewer near its end, 0
    // past it or on a read error).
    std::size_t At(std::int64_t offset, std::size_t n, const unsigned char **bytes) {
        if (offset >= blockAt_ && static_cast<std::uint64_t>(offset - blockAt_) + n <= blockLength_) {
            *bytes = block_.data() + (offset - blockAt_);
            return n;
        }
        return Refill(offset, n, bytes);
    }
    // The bytes the block holds from `offset` on, *bytes pointing at them
    // until the next At(); 0 when it holds none there.
    std::size_t Held(std::int64_t offset, const unsigned char **bytes) const {
        if (offset < blockAt_ || static_cast<std::uint64_t>(offset - blockAt_) > blockLength_) return 0;
        *bytes = block_.data() + (offset - blockAt_);
        return blockLength_ - static_cast<std::size_t>(offset - blockAt_);
    }
    // The file's size as the open file has it now; 0 when unknown.
    std::int64_t Size() const;

    std::int64_t position = 0;   // where the next reading of the file begins

  private:
    // At() for bytes the block does not hold whole.
    std::size_t Refill(std::int64_t offset, std::size_t n, const unsigned char **bytes);

    int fd_ = -1;
    std::vector<unsigned char> block_;
    std::int64_t blockAt_ = 0;       // the file offset of block_[0]
    std::size_t blockLength_ = 0;    // bytes of block_ read from the file
};

inline constexpr int ZKD_FALLBACK_INTERVAL = 120;
inline constexpr std::int64_t ZKD_RECORD_LIMIT = 1 << 20;   // longest record a reader accepts

class ZkdReader {
  public:
    explicit ZkdReader(const ZkdReaderTraits &traits);
    ~ZkdReader();
    ZkdReader(const ZkdReader &) = delete;
    ZkdReader &operator=(const ZkdReader &) = delete;

    int GetFileDataBasic(const char *path, char *nodeName, std::time_t *firstTime);
    int GetFileDataAll(const char *path, int mode, std::tm *start, std::tm *end);
    int OpenDataContext(ZkdDataContext *ctx);
    int ReadDataContext(ZkdDataContext *ctx);
    int CloseDataContext(ZkdDataContext *ctx);
    void Reset();

    // For the store routines.
    const ZkdBasicData &basic() const { return basic_; }
    rec_info *set() const { return set_; }
    int versionTag() const { return tag_; }
    // Files of version P720 on keep CPU times in nanoseconds.
    bool NanosecondTimes() const { return tag_ >= 720; }
    int is64() const { return is64_; }
    // The length of the dump being read, for divisions: always above 0. The
    // spacing of its interval record from the one before, or the configured
    // interval when that spacing is within 1 % of it (a collector's dumps
    // drift, the rates and counts follow the dump times).
    // (Worked out whenever the spacing or the configured interval changes:
    // it is asked for twice for every record stored.)
    double Interval() const { return interval_; }
    // What per-second rates divide by: the configured interval of the file
    // read last in basic mode where the traits say so, else Interval().
    // (Worked out with Interval(), and asked for by rate fields' routines.)
    double RateInterval() const { return rateInterval_; }
    // The field table the reader decodes records of `type` with in a file
    // of the collector version `version` (the table set the version
    // selects; the initial set for a text no rule matches, or for null), and
    // whether their fields come in the table's order rather than in that of
    // the class's header list. Null when that set has no such type.
    const prm_info *FieldsFor(const char *version, int type, bool *tableOrder) const;
    // Text of the file's version record, where the traits keep it; emptied
    // by every basic read.
    const char *VersionRecord() const { return versionRecord_.c_str(); }
    // Time of the interval record the records being stored follow.
    std::time_t StampTime() const { return stampTime_; }
    const ZkdReaderTraits &traits() const { return traits_; }
    // Text of the last version record of the file being read (readers that
    // keep it); emptied at the start of every basic read.
    const std::string &VersionRecordText() const { return versionRecord_; }
    // One step of a store plan: a field row of the table and what its map
    // row says.
    struct StoreStep {
        std::uint32_t field;
        std::uint32_t offset;
        ZkdTarget target;
        std::uint8_t conv;
        ZkdSpecialFn special;
    };
    // The store plan of a field table and a field map: the fields the map
    // has a row for, in table order, with their rows. Made when the pair is
    // first met and again when the table set or the lists change.
    const std::vector<StoreStep> &StorePlan(const prm_info *fields, const ZkdFieldMap *map);
    // Stores the record being stored through `map` (ZkdApplyFieldMap, which
    // other files call): straight from the record when it is held undecoded
    // for `fields` (a map-only store rule), otherwise from its field table
    // (the record decoded first where it is held); answers the count of
    // fields kept. (Defined in line below, where ZkdApplyFieldMap is: a
    // store rule's call goes straight on to the plan's ops.)
    inline int StoreThroughMap(ZkdStoreEnv &env, void *record, const prm_info *fields, const ZkdFieldMap *map);
    // The read is one for the analysis model: the context it was opened on
    // said so (ZkdDataContext::forModel, taken at OpenDataContext).
    bool ForModel() const { return forModel_; }

    ZkdProcFreeList procFree;
    ZkdGuestFreeList guestFree;
    ZkdModelProcFreeList modelProcFree;   // a read for the model's process records

  private:
    int ReadAll(ZkdBlockFile &file, const char *path, int mode, std::time_t start, std::time_t end);
    void InitBasic(const char *path, int mode, std::time_t start, std::time_t end);
    // Reads the record at `start`, where the file stands. (ReadRecord,
    // ProcessRecord and FitsInPlace are defined in line in
    // reader_framework.cpp, where they are called.)
    inline int ReadRecord(ZkdBlockFile &file, std::int64_t start, bool *done);
    // `row` is the type's row in the table set (RowOf).
    inline int ProcessRecord(int type, int row, const unsigned char *body, std::size_t length);
    // The records from `at` on that are of the kind ProcessRecord stored
    // last straight from the file (run_), each stored as ReadRecord and
    // ProcessRecord store it, without their steps for records of other
    // kinds; answers where the first record it leaves to ReadRecord begins
    // (`at` when none was stored). It stops before the file's end and the
    // read's limit, and before any record that is not plainly one more of
    // the run (another kind, a length to check, outside the window, one
    // that would be decoded).
    inline std::int64_t StoreRun(ZkdBlockFile &file, std::int64_t at);
    template <ZkdByteOrder Order>
    std::int64_t StoreRunOf(ZkdBlockFile &file, std::int64_t at);
    int DecodeList(int row, const unsigned char *body, std::size_t length);
    int DecodeData(int row, int type, const unsigned char *body, std::size_t length);
    template <ZkdByteOrder Order>
    int DecodeFields(int row, int type, const unsigned char *body, std::size_t length);
    // The decoding index of a data record type: the field row, scale and
    // width of every field in the order its records hold them (its class's
    // header list, or the table), made once the lists are read and kept
    // while they and the table set stay the same.
    struct TypeIndex {
        struct Slot {
            int row;
            std::int32_t scale;
            std::uint32_t size;   // 1 (a text), 4 or 8
        };
        // What storing a record of this layout straight from the record
        // does through a field map: in record order, each field the map has
        // a row for and each text it has none for (whose width is read from
        // the record), after the bytes of the fixed-width fields before it
        // that it has none for. Usable when the layout holds each field row
        // once and the mapped fields come in table order (the order
        // ZkdApplyFieldMap stores them in).
        struct InPlacePlan {
            struct Op {
                std::uint32_t skip;   // bytes of unmapped fixed-width fields passed first
                std::uint8_t code;    // how the field is stored, chosen with the plan
                std::uint8_t flags;   // the conversions of a number stored as a real
                Slot slot;
                StoreStep step;
            };
            // An op as the store runs it: a routine made for its code,
            // width, conversions and byte order, and what it reads of the
            // op. Special and generic stores are handed the op itself
            // (ops[op]).
            struct Fast {
                using Run = const unsigned char *(*)(const Fast &fast, const unsigned char *p, unsigned char *base,
                                                     ZkdStoreRun &run);
                Run run;
                std::uint32_t skip;
                std::uint32_t offset;
                std::int32_t scale;
                std::uint32_t op;
                ZkdSpecialFn special;   // a special row's routine
                std::int32_t id;        // and its field
            };
            const ZkdFieldMap *map = nullptr;
            bool usable = false;
            int kept = 0;
            std::vector<Op> ops;
            // The ops in the same order, then one that ends the store, for
            // each byte order and for files that keep times in nanoseconds
            // or not (by FastList): each op goes on to the next of its own
            // list.
            std::array<std::vector<Fast>, 4> fast;
            static std::size_t FastList(ZkdByteOrder order, bool nanos) {
                return 2 * static_cast<std::size_t>(order) + (nanos ? 1 : 0);
            }
        };
        const rec_info *set = nullptr;
        const prm_info *fields = nullptr;
        std::uint64_t generation = 0;
        std::vector<Slot> slots;
        // Where the texts lie: the bytes of fixed width before each text
        // slot (after the one before), and after the last.
        std::vector<std::size_t> fixedBeforeText;
        std::size_t fixedAfterTexts = 0;
        const ZkdStoreRule *rule = nullptr;   // the type's store rule
        std::vector<InPlacePlan> plans;       // one for each map met
    };
    // The record being stored when it is held undecoded: its layout, body
    // and length, and its row and type for decoding it after all. A record
    // is held while `index` is set (the rest may stand from the one before).
    struct InPlace {
        const prm_info *fields = nullptr;
        TypeIndex *index = nullptr;
        const unsigned char *body = nullptr;
        std::size_t length = 0;
        int row = 0;
        int type = 0;
    };
    // The count of fields of a plain data record when every field of its
    // layout lies whole within it (0 otherwise): it can be stored straight
    // from the record.
    static inline int FitsInPlace(const TypeIndex &index, const unsigned char *body, std::size_t length);
    // Whether every field of a layout lies whole within the record: the
    // bytes of fixed width before each of its texts (TypeIndex::
    // fixedBeforeText, from `fixedFirst` to `fixedLast`), and after the last.
    static inline bool LiesWithin(const std::size_t *fixedFirst, const std::size_t *fixedLast, std::size_t fixedAfter,
                                  const unsigned char *body, std::size_t length);
    // The plan of a map (for a read for the model, ForModel(), the map's
    // rows marked ZKD_CV_NOT_FOR_MODEL counted, not stored).
    const TypeIndex::InPlacePlan &PlanOf(TypeIndex &index, const ZkdFieldMap *map);
    // Stores the record held undecoded by a plan other than the type's first
    // (made if need be), or decodes it when no plan can store it; answers
    // whether it stored it, with the count of fields kept in *kept.
    [[gnu::noinline]] bool StoreInPlaceByPlanOf(ZkdStoreEnv &env, void *record, const prm_info *fields,
                                                const ZkdFieldMap *map, int *kept);
    // StoreThroughMap otherwise than by the type's first plan.
    [[gnu::noinline]] int StoreOtherwise(ZkdStoreEnv &env, void *record, const prm_info *fields,
                                         const ZkdFieldMap *map);
    // Stores the record held undecoded by `plan`; answers plan.kept.
    [[gnu::noinline]] int StoreFromRecord(ZkdStoreEnv &env, void *record, const TypeIndex::InPlacePlan &plan);
    // StoreRunOf's loop over the run's records from `at` of the type's
    // index: each record it takes is held for the store (inPlace_) while
    // `store(body)` stores it; what a store could change is checked after
    // it. (disrc/zkd/reader_run.h)
    template <ZkdByteOrder Order, typename Store>
    inline std::int64_t EachOfRun(ZkdBlockFile &file, std::int64_t at, TypeIndex &index, Store &&store);
    // The run's records stored into model process records by `plan` (the
    // type's first plan, usable and keeping a field, made for how.map) in
    // one frame: the store env and the ops' run made once for the run.
    // (reader_store.cpp)
    template <ZkdByteOrder Order>
    std::int64_t StoreModelRunOf(ZkdBlockFile &file, std::int64_t at, TypeIndex &index,
                                 const TypeIndex::InPlacePlan &plan, ZkdModelRun how);
    friend struct ZkdStoreRun;
    // The field ids and map ids a store plan was made from, and the plan;
    // the table set and count of list changes it was last checked under
    // (while both stay, so do the field tables, as for TypeIndex).
    struct MapIndex {
        const rec_info *set = nullptr;
        std::uint64_t generation = 0;
        bool made = false;
        std::vector<std::int32_t> fieldIds;
        std::vector<std::int32_t> mapIds;
        std::vector<StoreStep> plan;
    };
    // The type's index, made again when the table set, the field table or
    // the lists changed; the check for the type of the last record is inline.
    TypeIndex &IndexOf(int row, int type) {
        if (lastIndex_ && lastIndexType_ == type && lastIndex_->set == set_ && lastIndex_->fields == set_[row].prm &&
            lastIndex_->generation == zkdListGeneration())
            return *lastIndex_;
        return MakeIndex(row, type);
    }
    TypeIndex &MakeIndex(int row, int type);
    int KeepValue(int type, prm_info &field, std::int32_t scale);
    int KeepInterval(const prm_info &field);
    // The spacing of the last two interval records (the configured interval
    // before there are two): what the windows move on by.
    double StepInterval() const {
        if (basic_.interval > 0) return basic_.interval;
        return defaultInterval_ > 0 ? defaultInterval_ : ZKD_FALLBACK_INTERVAL;
    }
    // Interval() worked out again; called wherever basic_.interval,
    // defaultInterval_ or dumpInterval_ change.
    void NoteInterval() {
        const double spacing = StepInterval();
        interval_ = dumpInterval_ > 0 && std::abs(spacing - dumpInterval_) <= 0.01 * dumpInterval_ ? dumpInterval_
                                                                                                   : spacing;
        rateInterval_ = traits_.ratesByConfigInterval && dumpInterval_ > 0 ? dumpInterval_ : interval_;
    }
    int BasicField(int type, const prm_info &field);
    void SelectVersion(const char *text);
    // The first version rule that matches the text; null when none does.
    const ZkdVersionRule *VersionRuleOf(const char *text) const;
    int CheckBasic(bool shift);
    int ReportErrors(const char *path, int code);
    // Whether the dump being read holds every kind of record the file's
    // earlier dumps all held.
    bool DumpComplete();
    // An interval record begins the next dump: the kinds of the one before
    // join the file's.
    void CloseDump();
    // A data record of the open file: its kind joins the dump's, whether
    // the window takes it or not (the dumps before the window count too).
    // The head records of a file come before its first interval record.
    // Records of a kind come in runs: a run is one entry.
    void NoteDumpKind(int type) {
        if (sawInterval_ && !DumpKindNoted(type)) dumpKinds_.push_back(type);
    }
    // Whether NoteDumpKind(type) would note nothing, the kind being the last noted.
    bool DumpKindNoted(int type) const { return sawInterval_ && !dumpKinds_.empty() && dumpKinds_.back() == type; }
    // What a window read changes in the reader before it reaches its
    // records' store: kept at its start, so that the window can be read
    // again up to a place (the cut last dump) as if for the first time.
    struct WindowStart {
        ZkdBasicData basic;
        double pendingSeconds;
        std::time_t stampTime;
        std::vector<int> dumpKinds, fileKinds;
        bool fileKindsKnown, sawInterval;
        std::int64_t position;
    };
    // Damage: the detail, with the record's offset, for the
    // message; the read fails.
    int Damaged(const std::string &detail);
    // A torn tail: the last record of the file was cut short
    // at `at`. The reading of the file ends there (*done is set), with one
    // warning per file and place.
    int TornTail(ZkdBlockFile &file, std::int64_t at, bool *done);
    int NextFile(ZkdDataContext *ctx);
    void StoreBasic(ZkdDataContext *ctx);
    void FreeLists(bool headersOnly);
    bool TableOrder(int type) const;
    const ZkdStoreRule *RuleOf(int type) const;
    // The row of a record type in the table set in force (as
    // zkdProcDataFindListRecItem answers it), from a table made once per set
    // (by FindRow, when the set changed or the type is not a small one).
    int RowOf(int type) {
        if (type >= 0 && type < kRowCacheTypes && rowCacheSet_ == set_ && rowCacheSet_)
            return rowCache_[static_cast<std::size_t>(type)];
        return FindRow(type);
    }
    int FindRow(int type);
    std::int64_t FileSize(const ZkdBlockFile &file, const char *path);

    const ZkdReaderTraits &traits_;
    ZkdBasicData basic_{};
    rec_info *set_;
    int tag_;
    int is64_ = 0;
    bool changedVersion_ = false;
    int defaultInterval_ = ZKD_FALLBACK_INTERVAL;
    int dumpInterval_ = 0;
    double interval_ = ZKD_FALLBACK_INTERVAL;   // Interval(), from the three above
    double rateInterval_ = ZKD_FALLBACK_INTERVAL;   // RateInterval(), with it
    // The lengths (RateInterval) of the dumps a read takes: those whose
    // interval records lie in its window, and the one whose interval record
    // ended the read before (its records come first in the next read).
    double takenSeconds_ = 0;
    int takenDumps_ = 0;
    double pendingSeconds_ = 0;
    ZkdByteOrder order_ = ZKD_LITTLE_ENDIAN;
    ZkdBlockFile file_;              // the file of the interval reads
    ZkdDataContext *ctx_ = nullptr;
    bool ctxMemAlloc_ = true;
    bool forModel_ = false;          // ForModel(): the store plans made are of its kind
    std::vector<std::string> files_;
    std::size_t index_ = 0;
    std::time_t savedEnd_ = 0;
    // Where the next file's reading begins: the end of the last interval
    // delivered (the period start before any), so that a file that gave
    // nothing does not move the next file's start past its data.
    std::time_t resumeAt_ = 0;
    bool rereadSize_ = true;
    std::int64_t cachedSize_ = 0;
    std::time_t stampTime_ = 0;
    int dataTaken_ = 0;
    // The record kinds of a dump, to know a dump cut short: the kinds taken
    // since the last interval record, and the kinds that every earlier dump
    // of the open file held (unknown until its first).
    std::vector<int> dumpKinds_;
    std::vector<int> fileKinds_;
    bool fileKindsKnown_ = false;
    bool sawInterval_ = false;   // the open file's first interval record was read
    // The window read in progress: the offset of the interval record that
    // began its last dump, and the records it took before that record (of
    // whole dumps before it); the offset a read again of the window stops
    // at (-1: the file's end).
    std::int64_t dumpAt_ = -1;
    int takenBeforeDump_ = 0;
    std::int64_t readLimit_ = -1;
    bool damaged_ = false;
    std::string damage_;
    std::string readingPath_;        // the file ReadAll reads
    std::int64_t recordAt_ = 0;      // offset of the record being read
    std::int64_t nextAt_ = 0;        // offset of the record after it
    bool readToEnd_ = false;         // the last ReadAll reached the file's end
    std::string tornPath_;           // the torn tail warned of last
    std::int64_t tornAt_ = -1;
    std::string versionRecord_;
    std::unordered_map<int, TypeIndex> typeIndex_;
    // Records of one type come in runs: its index is kept at hand
    // (unordered_map nodes stay where they are).
    int lastIndexType_ = 0;
    TypeIndex *lastIndex_ = nullptr;
    InPlace inPlace_;
    // The kind of record ProcessRecord stored last straight from the file,
    // with its row and the table set it was read under (no type: none since
    // the read began).
    struct Run {
        int type = 0;
        int row = 0;
        const rec_info *set = nullptr;
    };
    Run run_;
    // The field table cleared for records stored straight from the record,
    // while no record was decoded into a field table since.
    const prm_info *clearedFields_ = nullptr;
    static constexpr int kRowCacheTypes = 4096;   // types below this have their rows in rowCache_
    std::vector<int> rowCache_;
    const rec_info *rowCacheSet_ = nullptr;
    std::map<std::pair<const prm_info *, const ZkdFieldMap *>, MapIndex> mapIndex_;
    MapIndex *lastMapIndex_ = nullptr;   // mapIndex_'s entry of the pair below
    const prm_info *lastMapFields_ = nullptr;
    const ZkdFieldMap *lastMapMap_ = nullptr;
};

// ---- Store engine: field maps ---------------------------------------------------

struct ZkdFieldMap {
    std::int32_t id;          // 0 ends the map
    std::uint32_t offset;     // in the context record
    ZkdTarget target;
    std::uint8_t conv;
    ZkdSpecialFn special;
};

struct ZkdStoreEnv {
    ZkdReader &reader;
    ZkdDataContext *ctx;
    bool peak;
    double scratch[8];        // values a record's routines keep for derived fields
    bool seen[8];
    // The read is for the model: fields marked ZKD_CV_NOT_FOR_MODEL are
    // counted, not stored.
    bool ForModel() const { return reader.ForModel(); }
};

// A field's number: int32 fields signed, int64 fields unsigned.
double ZkdFieldNumber(const prm_info &field);
// Divides by the field's scale when that is above 0.
double ZkdScaled(const prm_info &field, double v);
// Walks the record's fields in table order and stores every one the map
// knows; answers how many were kept. (In line: a record held for the store
// goes from the store rule's call straight to StoreFromRecord.)
inline int ZkdApplyFieldMap(ZkdStoreEnv &env, void *record, const prm_info *fields, const ZkdFieldMap *map);

[[gnu::always_inline]] inline int ZkdReader::StoreThroughMap(ZkdStoreEnv &env, void *record, const prm_info *fields,
                                                             const ZkdFieldMap *map) {
    // A kind of record is mostly stored through one map: its first plan.
    if (inPlace_.index && fields == inPlace_.fields) {
        const std::vector<TypeIndex::InPlacePlan> &plans = inPlace_.index->plans;
        if (!plans.empty() && plans.front().map == map && plans.front().usable)
            return StoreFromRecord(env, record, plans.front());
    }
    return StoreOtherwise(env, record, fields, map);
}

inline int ZkdApplyFieldMap(ZkdStoreEnv &env, void *record, const prm_info *fields, const ZkdFieldMap *map) {
    if (!record || !fields) return 0;
    return env.reader.StoreThroughMap(env, record, fields, map);
}

// What a model process record takes after its fields, as `how` says (in a
// store rule's own store and in a run's alike).
inline void ZkdFinishModelProc(const ZkdReader &reader, const ZkdDataContext *ctx, ZkdModelProc *record,
                               const ZkdModelRun &how) {
    // The length of the dump, as its rates were made per second of it.
    if (how.intervalSeconds && ctx->config) record->intervalSeconds = static_cast<float>(reader.Interval());
}

// ---- Helpers shared by the readers -------------------------------------------

// The period's files of the series the path belongs to: for every local
// calendar day from start to end, the day's files -1, -2, ... up to the first
// missing number.
std::vector<std::string> ZkdPeriodFileList(const char *path, std::time_t start, std::time_t end);
