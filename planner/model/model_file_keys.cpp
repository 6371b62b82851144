// The keys of the model files, their fields and the reading of a file into
// records, shared by the base model and configuration files.
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

#include "lib_message.h"
#include "lib_strings.h"
#include "lib_textfile.h"
#include "model_file_internal.h"

namespace {

// Logical lines are read into a 2048-byte buffer: longer lines are damage.
constexpr std::size_t keys_line_limit = 2047;

// The first match from the top wins, so the least lengths keep alike keywords apart. "DISK" is too
// short for DISKSET, which needs 5 letters, and "DISKS" is no beginning of DISK. "SERVE" gives
// SERVER, while SERVED_DISK needs at least "SERVED_D".
constexpr MfKey keys_records[] = {
    {MF_NET, "NET", 3, false},          {MF_CPU, "CPU", 3, false},
    {MF_ADAPTER, "ADAPTER", 4, false},  {MF_SERVER, "SERVER", 4, false},
    {MF_DISK, "DISK", 4, false},        {MF_CLASS, "CLASS", 5, false},
    {MF_WORKLOAD, "WORKLOAD", 5, false}, {MF_BROUTER, "BROUTER", 5, false},
    {MF_CONNECT, "CONNECT", 5, false},  {MF_SUBCLASS, "SUBCLASS", 5, false},
    {MF_DISKSET, "DISKSET", 5, false},  {MF_SSERVER, "SSERVER", 5, false},
    {MF_SERVED_DISK, "SERVED_DISK", 8, false}, {MF_BENCHMARK, "BENCHMARK", 9, false},
};

// MfIsCommonKey recognises these entries by their place in this array. VENDOR's code 8 is also the
// code of other keys in some record tables, so a parser must ask MfIsCommonKey before it switches
// on a code.
constexpr MfKey keys_common[] = {
    {MF_KEY_WIN, "WIN", 3, true},     {MF_KEY_X, "X", 1, true},         {MF_KEY_Y, "Y", 1, true},
    {MF_KEY_WIDTH, "WIDTH", 3, true}, {MF_KEY_HEIGHT, "HEIGHT", 3, true}, {MF_KEY_VENDOR, "VENDOR", 4, false},
};

// WIRELEN and LENGTH share code 7, so either word sets the same length.
constexpr MfKey keys_net[] = {
    {1, "NAME", 4, false},     {2, "TYPE", 4, false}, {3, "SPEED", 5, true},   {4, "NODES", 5, true},
    {5, "THRESHOLD", 5, true}, {6, "LOAD", 4, true},  {7, "WIRELEN", 5, true}, {7, "LENGTH", 4, true},
};

constexpr MfKey keys_brouter[] = {{1, "NAME", 4, false}, {2, "TYPE", 4, false}, {3, "MODEL", 5, false}};

// The codes are the case labels of parse_cpu; the order here only decides which key is tried
// first. parse_cpu reads a value as a number only when the flag is true, so a figure flagged false
// would count as 0 and be dropped. The MEM_ keys need all 5 letters because they differ only in
// the last.
constexpr MfKey keys_cpu[] = {
    {1, "NAME", 3, false},
    {30, "GROUP", 5, true},
    {2, "TYPE", 3, false},
    {4, "OS", 2, false},
    {5, "VERSION", 3, false},
    {6, "NCPU", 4, true},
    {7, "TOTAL_MEMORY", 4, true},
    {8, "PAGED_MEMORY", 3, true},
    {26, "ELAPSED_TIME", 5, true},
    {9, "FREE_PAGES", 5, true},
    {10, "MOD_PAGES", 3, true},
    {11, "SYS_WS", 3, true},
    {12, "FREELIM", 5, true},
    {13, "MPW_LIMIT", 3, true},
    {14, "SCS_MAXMSG", 3, true},
    {15, "LOCKDIRWT", 4, true},
    {16, "QUANTUM", 4, true},
    {17, "SEC_CACHE_SIZE", 4, true},
    {18, "INTERRUPT_CPU", 4, true},
    {19, "MPSYNCH", 4, true},
    {20, "OVERHEAD", 4, true},
    {24, "GWSO", 4, true},
    {21, "MEM_B", 5, true},
    {22, "MEM_C", 5, true},
    {23, "MEM_D", 5, true},
    {25, "MEM_E", 5, true},
    {29, "MEM_V", 5, true},
    {27, "BUFFER_CACHE_SIZE", 12, true},
    {28, "BYTESPERPAGE", 11, true},
    {31, "WRITE_AGGREGATION", 12, true},
};

// VENDOR stands here itself because the common keys do not follow this table. Geometry keys are
// therefore no keys of an adapter record.
constexpr MfKey keys_adapter[] = {
    {1, "NAME", 4, false}, {2, "TYPE", 3, false},  {3, "CPU", 3, false},
    {4, "BUS", 3, false},  {5, "CLASS", 4, false}, {8, "VENDOR", 4, false},
};

constexpr MfKey keys_server[] = {
    {1, "NAME", 4, false}, {2, "TYPE", 4, false}, {3, "CPU", 3, false}, {4, "BUS", 3, false},
    {5, "NO_CHANNEL", 5, true},
};

// DISK, DISKSET and SERVED_DISK records share this table, and their parsers each pick the codes
// they use. A new key is thus matched, and its number checked, in all three kinds.
constexpr MfKey keys_disk[] = {
    {1, "NAME", 4, false},  {2, "TYPE", 4, false},     {3, "SEEK", 4, true},        {10, "HDA_CACHE", 8, true},
    {4, "SERVER", 5, false}, {5, "CHANNEL", 5, true},  {6, "SIZE", 4, true},        {7, "CHUNK_SIZE", 5, true},
    {8, "MEMBER", 5, false}, {9, "NODE", 4, false},     {11, "MEASURED_SERVICE", 10, true},
};

// GROWTH and USER are whole beginnings of longer keys, whose least lengths keep them apart.
// "GROWTH" gives code 6 and "GROWTH_TY" code 7; "USER" gives 12, while "USERDEF" alone matches
// nothing because USERDEF_IO needs 9 letters and USERDEF_CPU 10.
constexpr MfKey keys_class[] = {
    {1, "NAME", 4, false},         {2, "TYPE", 4, false},        {3, "ATTRIBUTE", 4, false},
    {5, "LOAD_LIMIT", 7, true},    {6, "GROWTH", 4, true},       {7, "GROWTH_TYPE", 9, false},
    {10, "USERDEF_CPU", 10, true}, {11, "USERDEF_IO", 9, true},  {8, "APPLN_NAME", 6, false},
    {9, "MIGRATE_TYPE", 5, false}, {13, "ACCOUNT", 3, false},    {14, "UIC", 3, false},
    {15, "PROCNAME", 5, false},    {16, "IMAGE", 5, false},      {12, "USER", 4, false},
    {4, "PROTOCOL", 5, false},
};

constexpr MfKey keys_sserver[] = {
    {1, "NAME", 4, false}, {2, "TYPE", 4, false}, {3, "NODE", 4, false}, {4, "CLASS", 3, false},
};

// parse_workload sorts keys by code: 22 to 26 go to the current disk, and 30 to 32, 35 to 38 and
// 43 to 46 to a software server or traffic entry. A new key needs a code outside these unless it
// belongs there. "CPU" names a node, while "CPU_" is already CPU_TIME.
constexpr MfKey keys_workload[] = {
    {1, "CPU", 3, false},          {2, "CLASS", 4, false},        {33, "SUBCLASS", 4, false},
    {3, "DISK", 4, false},         {34, "SSERVER", 6, false},     {27, "SOURCE", 5, false},
    {28, "SOURCE_CLASS", 10, false}, {29, "DESTINATION", 6, false}, {4, "USERS", 4, true},
    {5, "MPL", 3, true},           {6, "THINK", 4, true},         {7, "ARRIVAL_RATE", 4, true},
    {48, "GROWTH", 4, true},       {8, "CPU_TIME", 4, true},      {9, "TOTIO", 5, true},
    {10, "PAGEFAULT", 4, true},    {11, "TOTPFIO", 6, true},      {12, "LOCKS", 4, true},
    {13, "PRIORITY", 4, true},     {14, "BASE_PRIORITY", 4, true}, {15, "SYSTEM_LOAD", 4, true},
    {16, "STATIC_LOAD", 4, true},  {17, "WORKING_SET", 4, true},  {18, "PRIVATE", 4, true},
    {19, "GLOBAL", 4, true},       {20, "MEMA", 4, true},         {39, "MEMB", 4, true},
    {40, "MEMC", 4, true},         {41, "MEMD", 4, true},         {47, "MEMV", 4, true},
    {42, "GBLOVLP", 4, true},      {21, "TRANS", 4, true},        {22, "IOVZT", 4, true},
    {23, "IOSIZE", 4, true},       {24, "READ", 4, true},         {25, "PFIOVZT", 6, true},
    {26, "PFIOSIZE", 6, true},     {30, "PROTOCOL", 5, false},    {31, "SIZE", 4, true},
    {32, "PACKETS", 4, true},      {35, "SYVZT", 4, true},        {36, "ASYVZT", 4, true},
    {37, "SYXFER", 4, true},       {38, "ASYXFER", 4, true},      {44, "TX_PACKETS", 4, true},
    {43, "TX_SIZE", 4, true},      {46, "RX_PACKETS", 4, true},   {45, "RX_SIZE", 4, true},
};

// The first key of which the text (up to a NUL) is a beginning of at least
// the key's least length; no copy of the text is made.
const MfKey *keys_match(std::span<const MfKey> table, std::string_view text) {
    // No key in the tables comes near 64 letters, so a longer text cannot be the beginning of one.
    if (text.empty() || text.size() > 64) return nullptr;
    const std::string_view t = text.substr(0, text.find('\0'));
    // A key whose first letter is not the text's cannot begin with it: the
    // tables hold a few dozen keys, most of them passed over so.
    const char first = t.empty() ? '\0' : t.front();
    // The first letter is compared as it stands, so a lower-case "name" never reaches LibMatch for
    // NAME. The table order settles a text that would fit two keys.
    for (const MfKey &key : table)
        if ((!first || (key.key && key.key[0] == first)) && LibMatch(t, key.key, key.min)) return &key;
    // MfWalk takes null to mean that the field is no key and goes on with the next field.
    return nullptr;
}

// A record kind's own table and whether the common keys follow it.
std::span<const MfKey> keys_table_of(int record, bool *common) {
    *common = true;
    // The spans refer to the static tables above, so a key pointer found through them stays valid
    // and can be compared by address.
    switch (record) {
    case MF_NET: return keys_net;
    case MF_BROUTER: return keys_brouter;
    case MF_CPU: return keys_cpu;
    case MF_SERVER: return keys_server;
    case MF_DISK:
    case MF_DISKSET:
    case MF_SERVED_DISK: return keys_disk;
    case MF_SSERVER: return keys_sserver;
    case MF_ADAPTER: *common = false; return keys_adapter;
    case MF_CLASS:
    case MF_SUBCLASS: *common = false; return keys_class;
    case MF_WORKLOAD: *common = false; return keys_workload;
    // Records of unknown code, and kinds without keys such as CONNECT and BENCHMARK, get an empty
    // table. MfWalk then visits nothing in them.
    default: *common = false; return {};
    }
}

// No table uses code 0, so 0 can stand for "no such key" and for a null text. Common keys are
// found too where the kind takes them: "VENDOR" in a CPU record gives 8, the same number as
// PAGED_MEMORY. Code that must tell the two apart needs the pointer from MfMatchKey.
int keys_code(int record, const char *text) {
    const MfKey *key = text ? MfMatchKey(record, text) : nullptr;
    return key ? key->code : 0;
}

// Only blanks and tabs go. The result is a view into the caller's text and lives no longer than
// that text; a text of blanks alone becomes empty.
std::string_view keys_trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

// The record's own table goes first, so an own key wins over a common one. "WID" in a CPU record
// is not in keys_cpu and is found as WIDTH among the common keys, while in a CLASS record it
// matches nothing.
const MfKey *MfMatchKey(int record, std::string_view text) {
    bool common = false;
    if (const MfKey *key = keys_match(keys_table_of(record, &common), text)) return key;
    return common ? keys_match(keys_common, text) : nullptr;
}

// Takes keywords, not keys. A keyword that matches none gives 0; MfReadRecords keeps such a record
// with code 0, and the two checks below skip it.
int LibEncodeBasefileKey(const char *text) {
    const MfKey *key = text ? keys_match(keys_records, text) : nullptr;
    return key ? key->code : 0;
}
// These wrappers only fix the record kind for keys_code. DISKSET and SERVED_DISK have none of
// their own, since they share the disk table.
int LibEncodeNetRecordKey(const char *text) { return keys_code(MF_NET, text); }
int LibEncodeBrouterRecordKey(const char *text) { return keys_code(MF_BROUTER, text); }
int LibEncodeCpuRecordKey(const char *text) { return keys_code(MF_CPU, text); }
int LibEncodeAdapterRecordKey(const char *text) { return keys_code(MF_ADAPTER, text); }
int LibEncodeServerRecordKey(const char *text) { return keys_code(MF_SERVER, text); }
int LibEncodeDiskRecordKey(const char *text) { return keys_code(MF_DISK, text); }
int LibEncodeClassRecordKey(const char *text) { return keys_code(MF_CLASS, text); }
int LibEncodeSserverRecordKey(const char *text) { return keys_code(MF_SSERVER, text); }
int LibEncodeWorkloadRecordKey(const char *text) { return keys_code(MF_WORKLOAD, text); }
// Looks at the common keys alone and takes no record kind, so it also answers for kinds that do
// not accept them.
int encodeCommonRecordKey(const char *text) {
    const MfKey *key = text ? keys_match(keys_common, text) : nullptr;
    return key ? key->code : 0;
}

// "NAME=D1:SIZE=5" gives NAME, D1, SIZE and 5. Empty and blank fields vanish, so in "TYPE=:SIZE=5"
// the field after TYPE is SIZE, and MfWalk would take it as TYPE's value; this is why a value must
// not be written empty. The fields are views into the text, which must outlive them.
std::vector<std::string_view> MfFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // The loop runs one step past the text so that its end closes the last field as a separator
    // would.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ':' && text[i] != '=') continue;
        if (i > start) {
            std::string_view field = keys_trim(text.substr(start, i - start));
            if (!field.empty()) fields.push_back(field);
        }
        start = i + 1;
    }
    return fields;
}

// On failure the value is left as it was, and parse_number relies on this for its 0. Trailing text
// as in "12ms" is refused.
bool MfNumber(std::string_view text, double *value) {
    if (text.empty() || text.size() > 64) return false;
    // strtod needs a terminated text, which a view into a line does not give.
    const std::string copy(text);
    char *end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    // The finite test turns away "inf" and "nan", and also a figure such as 1e999 that overflows
    // to infinity.
    if (end == copy.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// This only reports. The caller has to stop the read or return false itself.
void MfDamaged(const char *path, long line, const std::string &reason) {
    LibMessage("MODEL_FILE_DAMAGED", path ? path : "", line, reason.c_str());
}

bool MfReadRecords(const char *path, std::vector<MfRecord> &records, MfFileEnd *end) {
    records.clear();
    MfFileEnd shape;
    std::FILE *file = path ? std::fopen(path, "r") : nullptr;
    if (!file) {
        LibMessage("NOOPEN", path ? path : "");
        return false;
    }
    LibLineReader reader(file, keys_line_limit);
    std::string line;
    // This points into the vector, which may move its records when it grows. It is used only until
    // the next record is added, and is then set anew.
    MfRecord *open = nullptr;   // the record a continuation line belongs to
    bool continued = false;
    bool ok = true;
    for (;;) {
        const LibLineStatus status = reader.Next(line);
        if (status == LibLineStatus::End) break;
        if (status != LibLineStatus::Text) {
            MfDamaged(path, reader.number(),
                      status == LibLineStatus::Nul ? "the line holds a NUL byte"
                                                   : "the line is longer than 2047 characters");
            ok = false;
            break;
        }
        shape.last_line = reader.number();
        shape.line_ended = reader.ended();
        const std::string_view text = keys_trim(line);
        bool more = !text.empty() && text.back() == '\\';
        // After a "\" the next line belongs to the record whatever it holds, even an empty one or
        // one beginning with "!". Keeping empty lines matters: the checks and parsers work out a
        // line's number by counting from the record's first line.
        if (continued) {
            if (open) open->lines.emplace_back(text);
        } else if (!text.empty()) {
            const std::size_t colon = text.find(':');
            // Without a colon the whole text is the keyword. A text beginning with ":" has an
            // empty keyword and is dropped like a comment.
            const std::string_view keyword = keys_trim(text.substr(0, colon));
            if (keyword.empty() || keyword.front() == '!') {
                // A comment is one line: a "\" at its end does not make the
                // record on the next line part of it.
                open = nullptr;
                more = false;
            } else {
                MfRecord &record = records.emplace_back();
                record.keyword = std::string(keyword);
                record.code = LibEncodeBasefileKey(record.keyword.c_str());
                // The first entry is added even when nothing follows the keyword, so lines[0]
                // stands for the record's own line.
                record.lines.emplace_back(colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1));
                record.line = reader.number();
                open = &record;
            }
        }
        continued = more;
        if (!more) open = nullptr;
    }
    std::fclose(file);
    // Still set here means that the last line read ended with "\" and no line came after it.
    shape.inside_record = continued;
    if (end) *end = shape;
    // Damage leaves no half-read records behind, though `end` still tells how far the read came.
    if (!ok) records.clear();
    return ok;
}

bool MfCheckNumbers(const char *path, const std::vector<MfRecord> &records) {
    for (const MfRecord &record : records) {
        // These records have no key table to check against.
        if (record.code == 0 || record.code == MF_CONNECT || record.code == MF_BENCHMARK) continue;
        long number = record.line;
        for (const std::string &line : record.lines) {
            std::string bad;
            MfWalk(record.code, line, [&](const MfKey *key, std::string_view field, std::string_view value, bool has) {
                double v = 0.0;
                // The walk cannot be stopped from inside, so only the first bad key of a line is
                // kept. A numeric key at the end of the line, without a value, is bad too.
                if (bad.empty() && key->number && (!has || !MfNumber(value, &v)))
                    bad = std::string(field) + " has no number" + (has ? " (" + std::string(value) + ")" : "");
            });
            if (!bad.empty()) {
                MfDamaged(path, number, bad);
                return false;
            }
            // Each entry of `lines` is one line of the file, so this follows the file's own
            // numbering.
            ++number;
        }
    }
    return true;
}

namespace {

// What a base file's figures may hold for the model to make sense of them:
// counts, times, rates and sizes are neither negative nor beyond what any
// real system measures (a larger figure only overflows the solution),
// shares and percentages stay in their range.
struct KeysRange {
    // Record kind and key code together pick a range, because the same code means different keys
    // in different kinds. Both bounds belong to the range.
    int record;
    int code;
    double low, high;
};

constexpr double keys_ceiling = 1e12;

// The codes repeat those of the key tables above, so a change there must be made here too. A key
// without an entry is not limited.
constexpr KeysRange keys_ranges[] = {
    {MF_DISK, 11, 0.0, 1.0},                   // MEASURED_SERVICE, a flag
    {MF_CPU, 6, 1.0, 65536.0},                 // NCPU
    {MF_WORKLOAD, 4, 0.0, keys_ceiling},       // USERS
    {MF_WORKLOAD, 5, 0.0, keys_ceiling},       // MPL
    {MF_WORKLOAD, 6, 0.0, keys_ceiling},       // THINK
    {MF_WORKLOAD, 7, 0.0, keys_ceiling},       // ARRIVAL_RATE
    {MF_WORKLOAD, 8, 0.0, keys_ceiling},       // CPU_TIME
    {MF_WORKLOAD, 9, 0.0, keys_ceiling},       // TOTIO
    {MF_WORKLOAD, 10, 0.0, keys_ceiling},      // PAGEFAULT
    {MF_WORKLOAD, 11, 0.0, keys_ceiling},      // TOTPFIO
    {MF_WORKLOAD, 12, 0.0, keys_ceiling},      // LOCKS
    {MF_WORKLOAD, 21, 0.0, keys_ceiling},      // TRANS
    {MF_WORKLOAD, 22, 0.0, keys_ceiling},      // IOVZT
    {MF_WORKLOAD, 23, 0.0, keys_ceiling},      // IOSIZE
    {MF_WORKLOAD, 24, 0.0, 1.0},               // READ, a share
    {MF_WORKLOAD, 25, 0.0, keys_ceiling},      // PFIOVZT
    {MF_WORKLOAD, 26, 0.0, keys_ceiling},      // PFIOSIZE
    {MF_WORKLOAD, 31, 0.0, keys_ceiling},      // SIZE
    {MF_WORKLOAD, 32, 0.0, keys_ceiling},      // PACKETS
    {MF_WORKLOAD, 35, 0.0, keys_ceiling},      // SYVZT
    {MF_WORKLOAD, 36, 0.0, keys_ceiling},      // ASYVZT
    {MF_WORKLOAD, 43, 0.0, keys_ceiling},      // TX_SIZE
    {MF_WORKLOAD, 44, 0.0, keys_ceiling},      // TX_PACKETS
    {MF_WORKLOAD, 45, 0.0, keys_ceiling},      // RX_SIZE
    {MF_WORKLOAD, 46, 0.0, keys_ceiling},      // RX_PACKETS
    {MF_DISK, 3, 0.0, keys_ceiling},           // SEEK
    {MF_DISK, 10, 0.0, 1.0},                   // HDA_CACHE, a share
    {MF_NET, 3, 0.0, keys_ceiling},            // SPEED
    {MF_NET, 5, 0.0, 100.0},                   // THRESHOLD, a percentage
    {MF_NET, 6, 0.0, 100.0},                   // LOAD, a percentage of the speed
};

const KeysRange *keys_range_of(int record, int code) {
    for (const KeysRange &range : keys_ranges)
        if (range.record == record && range.code == code) return &range;
    return nullptr;
}

// "%g" keeps the bounds short in the message: 65536 stays "65536" and the ceiling becomes "1e+12".
std::string keys_bound(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// The first bad figure ends the check with its line, key and value. Values that are missing or no
// numbers are passed over here, since MfCheckNumbers reports them.
bool MfCheckBaseValues(const char *path, const std::vector<MfRecord> &records) {
    for (const MfRecord &record : records) {
        const int code = record.code;
        if (code != MF_CPU && code != MF_WORKLOAD && code != MF_DISK && code != MF_NET) continue;
        long number = record.line;
        // Kept over all lines of one record and reset for the next. LOAD is judged by the SPEED
        // read before it, so with LOAD first the speed still counts as 0.
        double speed = 0.0;
        for (const std::string &line : record.lines) {
            std::string key_text, value_text, reason;
            MfWalk(code, line, [&](const MfKey *key, std::string_view field, std::string_view value, bool has) {
                if (!reason.empty() || !has) return;
                double v = 0.0;
                if (!MfNumber(value, &v)) return;
                if (code == MF_NET && key->code == 3) speed = v;
                const KeysRange *range = keys_range_of(code, key->code);
                if (!range) return;
                // A net of speed 0 carries its load as it stands, not as a
                // percentage.
                const double high = code == MF_NET && key->code == 6 && speed <= 0.0 ? keys_ceiling : range->high;
                // NCPU is the only CPU key with a range. Another CPU range would also have to hold
                // whole numbers and would get the message worded for the count.
                const bool whole = code == MF_CPU;   // the processor count
                if (v >= range->low && v <= high && (!whole || v == std::floor(v))) return;
                key_text = std::string(field);
                value_text = std::string(value);
                reason = whole ? "a whole number from 1 to " + keys_bound(high) + " is needed"
                               : "it must lie between " + keys_bound(range->low) + " and " + keys_bound(high);
            });
            if (!reason.empty()) {
                LibMessage("BASE_BAD_VALUE", path ? path : "", number, key_text.c_str(), value_text.c_str(),
                           reason.c_str());
                return false;
            }
            ++number;
        }
    }
    return true;
}

// "D1:" becomes "D1-", because ":" would split the name when the file is read back. The change
// cannot be undone from the text alone; parse_find_disk finds the model's name again by comparing
// written forms.
std::string MfDiskName(const char *name) {
    std::string text = name ? name : "";
    for (char &c : text)
        if (c == ':') c = '-';
    return text;
}

void MfHeading(FILE *file, const char *title, bool demand) {
    std::fprintf(file, demand ? "%s %s\n" : "%s   %s\n", "!", title);
}

// Any CPU time other than 0 counts, but an MPL only above 0. A null class is inactive.
bool MfClassActive(const CsClass *cls) { return cls && (cls->w.cpu_time != 0.0 || cls->w.mpl > 0.0); }

bool MfNodeActive(const CsNode *node) {
    // The rule concerns os_type 18 alone. All other nodes, and a null one, count as active without
    // a look at their classes.
    if (!node || node->os_type != 18) return true;
    for (const CsClass *cls = node->classes; cls; cls = cls->Next())
        if (MfClassActive(cls)) return true;
    return false;
}

// A text too long is cut to leave room for the NUL: with room 8, ten characters become seven.
void MfCopyText(char *dest, std::size_t room, std::string_view text) {
    if (!dest || room == 0) return;
    const std::size_t n = std::min(room - 1, text.size());
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

void MfGeometryLine::Apply(CsNode *node, int code, double value) { Take(node, code, value); }
void MfGeometryLine::Apply(CsDeviceRecord *device, int code, double value) { Take(device, code, value); }

// For "WIN=2:X=10:Y=20" WIN finds the entry of view 2 for the record, and X and Y then fill it.
// The template stays in this file; the two Apply overloads are what other files call.
template <typename Record>
void MfGeometryLine::Take(Record *record, int code, double value) {
    // Converting a double too large for an int is undefined, so large values are held at
    // 2000000000 first.
    const int v = value > 2e9 ? 2000000000 : static_cast<int>(value);
    if (code == MF_KEY_WIN) {
        // A WIN not above 0 opens nothing and leaves the entry opened before it in place.
        if (v > 0) open = VwGetOstrelGuiGeometry(v, record);
        return;
    }
    // Keys before the first WIN have no entry to fill, and a value of 0 or less keeps what the
    // entry holds.
    if (!open || v <= 0) return;
    switch (code) {
    case MF_KEY_X: open->x = v; break;
    case MF_KEY_Y: open->y = v; break;
    case MF_KEY_WIDTH: open->width = v; break;
    case MF_KEY_HEIGHT: open->height = v; break;
    default: break;
    }
}

bool MfIsCommonKey(const MfKey *key) {
    // The test is by address, not by code: ADAPTER's own VENDOR key has the same code but lies in
    // another table, so it is not common.
    return key >= std::begin(keys_common) && key < std::end(keys_common);
}
