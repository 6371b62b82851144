// What the model-file readers and writers share; not for their callers.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cs_model_files.h"
#include "cs_model_internal.h"
#include "vw_geometry.h"

// Record codes of the keywords.
enum : int {
    MF_NET = 1,
    MF_CPU = 2,
    MF_ADAPTER = 3,
    MF_SERVER = 4,
    MF_DISK = 5,
    MF_CLASS = 6,
    MF_WORKLOAD = 7,
    MF_BROUTER = 8,
    MF_CONNECT = 9,
    MF_SUBCLASS = 10,
    MF_DISKSET = 11,
    MF_SSERVER = 12,
    MF_SERVED_DISK = 13,
    MF_BENCHMARK = 14,
};

// Common key codes.
enum : int { MF_KEY_VENDOR = 8, MF_KEY_WIN = 101, MF_KEY_X, MF_KEY_Y, MF_KEY_WIDTH, MF_KEY_HEIGHT };

// One key of a record's table: its code, text, minimum abbreviation and
// whether its value is a number.
struct MfKey {
    int code;
    const char *key;
    int min;
    bool number;
};

// The matched key of a record kind (its own keys, then the common ones where
// the kind takes them), or null.
const MfKey *MfMatchKey(int record, std::string_view text);

// The fields of a text split at every ":" and "=", runs of them collapsed.
std::vector<std::string_view> MfFields(std::string_view text);

// A number value: the whole text as a finite C number.
bool MfNumber(std::string_view text, double *value);

// One logical record of a model file: its keyword and code, the text after
// the keyword's ":" on its first line, its continuation lines, and where it
// stands.
struct MfRecord {
    std::string keyword;
    int code = 0;
    std::vector<std::string> lines;
    long line = 0;
};

// How a file ends: its last line, whether that line has its line end, and
// whether it continues a record ("\" at its end) that no line then finishes.
struct MfFileEnd {
    long last_line = 0;
    bool line_ended = true;
    bool inside_record = false;
};

// Reads a whole file into records (comments and empty lines dropped). False
// after "NOOPEN", or after "MODEL_FILE_DAMAGED" for a line that is too
// long or holds a NUL byte. `end` (when given) tells how the file ends.
bool MfReadRecords(const char *path, std::vector<MfRecord> &records, MfFileEnd *end = nullptr);

// Checks that a base file is whole: it ends with a line end, outside a
// record, with the BENCHMARK record that closes every base file; every
// record is one the format knows (the informative READSYS lines of the
// workload records apart) and holds every key its kind requires, with a
// value. `first` is the first record after the file's header. False after
// "MODEL_FILE_DAMAGED" naming the file, the line and what is wrong.
bool MfCheckBaseWhole(const char *path, const std::vector<MfRecord> &records, std::size_t first, const MfFileEnd &end);

// Checks that every value of a numeric key is a number. False after
// "MODEL_FILE_DAMAGED" naming the file, line and key.
bool MfCheckNumbers(const char *path, const std::vector<MfRecord> &records);

// Checks the figures of a base file that the model cannot work with: a
// processor count that is no whole number from 1, negative or absurd
// times, rates, counts, demands and sizes, shares and percentages out of
// their range. False after
// "BASE_BAD_VALUE" naming the file, line, key and value.
bool MfCheckBaseValues(const char *path, const std::vector<MfRecord> &records);

// Reports damage: "MODEL_FILE_DAMAGED" with the file, the line and the reason.
void MfDamaged(const char *path, long line, const std::string &reason);

// A name as the writers put it: ":" in disk names becomes "-" in the file
// (the model keeps its names).
std::string MfDiskName(const char *name);

// The section heading comment "!   <title>" ("! <title>" for the demand
// subsections).
void MfHeading(FILE *file, const char *title, bool demand = false);

// The inactive-ESX rule of the base file: an ESX node whose class records
// carry no CPU time and no MPL is left out with its devices.
bool MfNodeActive(const CsNode *node);
bool MfClassActive(const CsClass *cls);

// Bounded copy of a text into a record's fixed field.
void MfCopyText(char *dest, std::size_t room, std::string_view text);

// The geometry keys of one line: WIN opens a view's entry, X, Y, WIDTH and
// HEIGHT above 0 fill the one opened last.
struct MfGeometryLine {
    VwGuiGeometry *open = nullptr;
    void Apply(CsNode *node, int code, double value);
    void Apply(CsDeviceRecord *device, int code, double value);

  private:
    template <typename Record>
    void Take(Record *record, int code, double value);
};

// The section writers the configuration file shares with the base file.
void MfWriteNet(FILE *file, CsScenarioList *list);
void MfWriteBrouter(FILE *file, CsScenarioList *list);
void MfWriteAdapter(FILE *file, CsScenarioList *list, bool all_nodes);
void MfWriteConnect(FILE *file, CsScenarioList *list);
void MfWriteServer(FILE *file, CsScenarioList *list, bool all_nodes);
void MfWriteDiskSet(FILE *file, CsScenarioList *list);
void MfWriteSserver(FILE *file, CsScenarioList *list, bool all_nodes);
void MfWriteClassSserverDemands(FILE *file, CsScenarioList *list);
// The bus rule of served disks: the server to name for a node's disk entry,
// or "" for none.
std::string MfServedDiskServer(CsScenarioList *list, CsNode *node, CsNodeDisk *entry, bool skip_unserved);

// Walks the key and value fields of one line of a record: a field that is
// a key of the record takes the next field as its value (`has_value` false
// at the end of the line); a field that is no key is passed over alone.
template <typename F>
void MfWalk(int record, std::string_view line, F &&visit) {
    const std::vector<std::string_view> fields = MfFields(line);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const MfKey *key = MfMatchKey(record, fields[i]);
        if (!key) continue;
        const bool has_value = i + 1 < fields.size();
        visit(key, fields[i], has_value ? fields[i + 1] : std::string_view(), has_value);
        if (has_value) ++i;
    }
}

// Writes one record field by field: every field after the keyword is
// preceded by ":" unless it opens a continuation line. Text fields with an
// empty value are left out, so no value is ever written empty.
class MfOut {
  public:
    MfOut(FILE *file, const char *keyword) : file_(file) { std::fputs(keyword, file_); }
    MfOut &Text(const char *key, std::string_view value);
    MfOut &Real(const char *key, double value, const char *format = "%f");
    MfOut &Int(const char *key, long value);
    // Ends the physical line with ":\"; the record goes on on the next line.
    MfOut &Break();
    // Ends the record, with its geometry line when it has one.
    void End(const VwGuiGeometry *geometry = nullptr);

  private:
    void Separator();
    FILE *file_;
    bool line_start_ = false;
};

// Whether a matched key is one of the common keys (WIN .. HEIGHT, VENDOR).
bool MfIsCommonKey(const MfKey *key);

// The state of one read of model files: what the record parsers share from
// line to line and record to record.
struct MfReader {
    const char *path = nullptr;
    long line = 0;
    bool config = false;               // a configuration file: its own rules
    bool failed = false;
    bool node_coefficients = false;    // a CPU record carried MEM_B
    bool ignore_cpu_geometry = false;
    bool subclass_structs = false;
    bool workload_seen = false;        // a WORKLOAD, DISKSET or SSERVER record came (configuration)
    int benchmark = -1;                // the BENCHMARK record's code, -1 none
    std::string benchmark_name;

    // The current record of a record's lines.
    LibStorageRecord *current = nullptr;
    bool record_created = false;       // NAME made the record
    bool server_changed = false;       // a DISK record moved its disk to another server
    // Per line of a record.
    std::string pending_type;          // TYPE before OS (CPU), TYPE before BUS (ADAPTER)
    // WORKLOAD state.
    CsNode *node = nullptr;
    CsClass *cls = nullptr;
    CsSubclass *sub = nullptr;
    CsNodeDisk *disk = nullptr;
    CsNodeSserver *sserver = nullptr;
    CsTraffic *traffic = nullptr;
    bool subclass_mode = false;
    bool sserver_mode = false;

    // Reports damage at the current line and stops the read.
    void Fail(const std::string &reason);
};

// What every read leaves set: the model to be solved again, the current
// node and counts, the logical disks counted.
void MfAfterRead(CsScenarioList *list);

// Parses one record (all its lines) into cur_list.
void MfParseRecord(MfReader &r, const MfRecord &record);
