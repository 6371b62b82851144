// The readers' tables of record types and fields, the basic data of a
// collector file, and the lookups and stores that every reader shares.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "lib_intlist.h"
#include "zkd_context.h"
#include "zkd_format.h"

// One field of a record a reader knows. The static tables give the id and the
// element size; the rest is filled while a record is decoded.
struct prm_info {
    std::int32_t id;            // field id; ZKD_TABLE_END ends a table
    std::int32_t elementSize;   // 1 length-prefixed text, 4 int32, 8 int64
    std::int32_t scale;         // the field's scale in the file read, ZKD_NOT_FOUND when none
    std::int32_t length;        // bytes the field took in the record
    std::int32_t present;       // 1 while `value` or `text` holds the current record's value
    std::int64_t value;         // the number in host order (int32 sign-extended)
    const char *text;           // the text (not terminated); valid until the next record is read
    std::int32_t textLength;
    LibIntList list;            // header and scale rows: the ids or scales, ended by -9999 (owned)
};

constexpr prm_info ZkdPrm(int id, int elementSize) { return prm_info{id, elementSize, ZKD_NOT_FOUND, 0, 0, 0, nullptr, 0, nullptr}; }
constexpr prm_info ZkdPrmEnd() { return ZkdPrm(ZKD_TABLE_END, 0); }

// One record type a table set knows.
struct rec_info {
    std::int32_t type;          // record type; ZKD_TABLE_END ends a set
    prm_info *prm;              // its fields
    std::int32_t kind;          // 1 header or scale record (one int32 list), 0 data record
};

inline constexpr int ZKD_BASIC_TEXT = 1025;

// The basic data of the collector file a reader read last.
struct ZkdBasicData {
    int basicMode;               // 1 reading for the basic data, 0 reading a window
    int status;                  // 1 all well; a result code; 0 an interval record after the window
    std::time_t firstTime;       // first interval record, local time after the basic read
    std::time_t windowStart;
    std::time_t windowEnd;
    std::int64_t gmtOffset;      // -18000 until the file says otherwise
    int summerTime;
    char version[ZKD_BASIC_TEXT];
    char nodeName[ZKD_BASIC_TEXT];
    char fileName[ZKD_BASIC_TEXT];
    std::time_t recordTime;      // last interval record read, local time; 0 at the start of a read
    std::time_t prevRawTime;     // collector time of the interval record before it
    int interval;                // interval length, seconds
    int peakInterval;
    int cpuCount;                // readers whose configuration carries it
};

// Index of the first row of the record type, ZKD_NOT_FOUND when absent.
int zkdProcDataFindListRecItem(const rec_info *set, int type);
// Index of the field in the record type's field table, ZKD_NOT_FOUND when
// the type or the field is absent.
int zkdProcDataFindListPrmItem(const rec_info *set, int type, int fieldId);
// The field row of the field at `position` of the class's header list, for
// the data record at set row `row` (GetListItem) or of record type `type`
// (GetListPrmItem); ZKD_NOT_FOUND when no header list was read or the
// position is past it.
int zkdProcDataGetListItem(const rec_info *set, int ignored, int row, int position);
int zkdProcDataGetListPrmItem(const rec_info *set, int type, int position);
// The scale at the field's position in the header list; ZKD_NOT_FOUND when a
// list is missing or the id absent.
int zkdProcDataFindListScale(const int *ids, const int *scales, int fieldId);
// A count that rises whenever a header or scale list of any table set is
// written or freed: what is worked out from the lists holds while it stays.
std::uint64_t zkdListGeneration();
void zkdListChanged();
// Frees the lists held by the record type's field rows.
void zkdProcDataPrmListMemFree(rec_info *set, int type);
// 1 when the row holds a value of the current record.
int zkdStoreDataContextValCheck(const prm_info *row);
// Records the version text while the basic data have none (or an unknown one).
int zkdProcDataVersion(ZkdBasicData *basic, const char *text);
// Prints the set's record types (a debugging aid).
int dump_rec_list(const rec_info *set);

// ---- Fields of a record, as the readers place them ------------------------------

// The rows of the field table `fields` in the order a record holds them: the
// order of the class's header list `ids` (ended by ZKD_TABLE_END; null when
// the file gave none), or the table's own order when `tableOrder`. The rows
// end at the first field the table does not know or whose width it does not
// read, and there are never more than the table has rows. Every reader places
// the fields of its data records so.
std::vector<int> ZkdRecordRows(const prm_info *fields, const int *ids, bool tableOrder);

// One field of a record decoded by ZkdDecodeRecord: its id and its number
// (an int32 sign-extended) or its text (pointing into the record body).
struct ZkdRecordField {
    int id;
    bool isText;
    std::int64_t value;
    std::string_view text;
};

// Decodes the fields at `rows` of `fields` (ZkdRecordRows) from a record body
// in byte order `order`, as the readers decode them, until the body ends.
// False when a field runs past the body's end; `damage` then says which.
bool ZkdDecodeRecord(const prm_info *fields, const std::vector<int> &rows, ZkdByteOrder order,
                     const unsigned char *body, std::size_t length, std::vector<ZkdRecordField> *out,
                     std::string *damage);

// Stores a system-statistics record (set row `row`; type 16 current, other
// types peak) into the context. 1 when at least one field was stored.
int zkdStoreSysStat(const rec_info *set, const ZkdBasicData *basic, ZkdDataContext *ctx, int row);
