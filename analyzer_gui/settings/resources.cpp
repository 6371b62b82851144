// The planner's settings table: defaults, CP_ environment overrides and the
// settings file of "Cp.<group>.<key>:" lines.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_settings.h"
#include "lib_textfile.h"
#include "lib_wholefile.h"

// Keeps the planner's settings in global variables and reaches them through tables that pair a
// group and a key with a variable's address. Lookups, file reads and file writes all go through
// those tables, so code that reads a global directly sees the same value. The first lookup fills
// in the defaults and then the CP_ environment words; reading a file stores its lines and applies
// the environment again, so the environment wins over the file. Text settings are heap copies
// owned by the tables and are replaced through res_set_text.
int CpVclickInterval, CpVdisplayDiskSet, CpVeditTransaction, CpVautoClass, CpVshowStatsAfterAdd;
int CpVdivideTransient, CpVtransientLast;
int CpVbatchClose, CpVdelayCenter, CpVcpuThreshold, CpVdiskThreshold, CpVbusThreshold, CpVadapterThreshold,
    CpVhscThreshold, CpVbrouterThreshold, CpVsserverThreshold, CpVcompoundGrowth, CpVmaxSteps, CpVstepSize,
    CpVglobalScope, CpVdiskPageFault, CpVdtrFlag;
int CpVreportWidth, CpVuserSummary, CpVclassSummary, CpVclassDetails, CpVmodelSummary, CpVmodelDetails,
    CpVmodelInput, CpVmodelValidation, CpVmodelSaturation;
int CpVreadExecute, CpVshowInternal, CpVdumpCore, CpVaddScope, CpVinsertMode, CpVreadAll, CpVshowDelete,
    CpVprintDelete, CpVdiskLoad, CpVdiskVisit, CpVdiskIOSize, CpVdiskTrueIO;
char *CpVstudyName, *CpVdtrFileName, *CpVstepLabel;
FILE *CpVdtrFile;
char *CpVcpuvaxlist, *CpVcpuia64vmslist, *CpVcpuaxpvmslist, *CpVcpuaxposflist;
char *CpVcpuaxpntlist, *CpVcpuaixlist, *CpVcpuhpuxlist, *CpVcpusolarislist, *CpVcpusequentdynixptxlist,
    *CpVcpupyrsnidcosxlist, *CpVcpuirixlist, *CpVcpuintelntlist, *CpVcpulinuxlist, *CpVcpuesxlist;

namespace {

// An entry holds the variable's address and its kind. The kind has to agree with the variable's
// real type, because the accessors below cast by it without a check.
#define RES_INT(key, var, kind) {key, kind, &var, sizeof(int), 0, 0}
#define RES_TEXT(key, var, kind, hidden) {key, kind, &var, sizeof(char *), 0, hidden}

// Each table is one group. The keys are written to the file as spelled here and compared without
// regard to case, so a key may hold blanks.
LibResourceEntry res_main[] = {
    RES_INT("ClickInterval", CpVclickInterval, LIB_RES_INTEGER),
    RES_TEXT("StudyName", CpVstudyName, LIB_RES_TEXT, 0),
    RES_INT("ReportDiskMember", CpVdisplayDiskSet, LIB_RES_BOOLEAN),
    RES_INT("EditTransaction", CpVeditTransaction, LIB_RES_BOOLEAN),
    RES_INT("Automatic Class Creation", CpVautoClass, LIB_RES_BOOLEAN),
    RES_INT("ShowStatsAfterAdd", CpVshowStatsAfterAdd, LIB_RES_BOOLEAN),
};

LibResourceEntry res_workload[] = {
    RES_INT("DivideTransient", CpVdivideTransient, LIB_RES_BOOLEAN),
    RES_INT("TransientLast", CpVtransientLast, LIB_RES_BOOLEAN),
};

LibResourceEntry res_model[] = {
    RES_INT("BatchClose", CpVbatchClose, LIB_RES_BOOLEAN),
    RES_INT("DelayCenter", CpVdelayCenter, LIB_RES_BOOLEAN),
    RES_INT("CpuThreshold", CpVcpuThreshold, LIB_RES_INTEGER),
    RES_INT("DiskThreshold", CpVdiskThreshold, LIB_RES_INTEGER),
    RES_INT("BusThreshold", CpVbusThreshold, LIB_RES_INTEGER),
    RES_INT("AdapterThreshold", CpVadapterThreshold, LIB_RES_INTEGER),
    RES_INT("HscThreshold", CpVhscThreshold, LIB_RES_INTEGER),
    RES_INT("BrouterThreshold", CpVbrouterThreshold, LIB_RES_INTEGER),
    RES_INT("SserverThreshold", CpVsserverThreshold, LIB_RES_INTEGER),
    RES_INT("CompoundGrowth", CpVcompoundGrowth, LIB_RES_BOOLEAN),
    RES_INT("MaximumSteps", CpVmaxSteps, LIB_RES_INTEGER),
    RES_INT("StepSize", CpVstepSize, LIB_RES_INTEGER),
    RES_INT("GlobalScope", CpVglobalScope, LIB_RES_BOOLEAN),
    RES_INT("DiskPageFault", CpVdiskPageFault, LIB_RES_BOOLEAN),
    RES_INT("DTRFlag", CpVdtrFlag, LIB_RES_BOOLEAN),
    {"DTRFilePtr", LIB_RES_HANDLE, &CpVdtrFile, sizeof(FILE *), 0, 0},
    RES_TEXT("DTRFile", CpVdtrFileName, LIB_RES_TEXT, 0),
};

LibResourceEntry res_report[] = {
    RES_INT("ReportWidth", CpVreportWidth, LIB_RES_INTEGER),
    RES_INT("UserSummary", CpVuserSummary, LIB_RES_INTEGER),
    RES_INT("ClassSummary", CpVclassSummary, LIB_RES_INTEGER),
    RES_INT("ClassDetails", CpVclassDetails, LIB_RES_INTEGER),
    RES_INT("ModelSummary", CpVmodelSummary, LIB_RES_INTEGER),
    RES_INT("ModelDetails", CpVmodelDetails, LIB_RES_INTEGER),
    RES_INT("ModelInput", CpVmodelInput, LIB_RES_INTEGER),
    RES_INT("ModelValidation", CpVmodelValidation, LIB_RES_INTEGER),
    RES_INT("ModelSaturation", CpVmodelSaturation, LIB_RES_INTEGER),
};

// Many keys here share their variable with the model group, and AutoValidate is the same variable
// as DelayCenter there. A file holds both lines, this group's later, so on reading the saturate
// line decides: changing only model's StepSize from 25 to 10 by hand still gives 25.
LibResourceEntry res_saturate[] = {
    RES_INT("CompoundGrowth", CpVcompoundGrowth, LIB_RES_BOOLEAN),
    RES_INT("BatchClose", CpVbatchClose, LIB_RES_BOOLEAN),
    RES_INT("AutoValidate", CpVdelayCenter, LIB_RES_BOOLEAN),
    RES_INT("CpuThreshold", CpVcpuThreshold, LIB_RES_INTEGER),
    RES_INT("DiskThreshold", CpVdiskThreshold, LIB_RES_INTEGER),
    RES_INT("BusThreshold", CpVbusThreshold, LIB_RES_INTEGER),
    RES_INT("AdapterThreshold", CpVadapterThreshold, LIB_RES_INTEGER),
    RES_INT("HscThreshold", CpVhscThreshold, LIB_RES_INTEGER),
    RES_INT("BrouterThreshold", CpVbrouterThreshold, LIB_RES_INTEGER),
    RES_INT("SserverThreshold", CpVsserverThreshold, LIB_RES_INTEGER),
    RES_INT("MaximumSteps", CpVmaxSteps, LIB_RES_INTEGER),
    RES_INT("StepSize", CpVstepSize, LIB_RES_INTEGER),
    RES_TEXT("StepLabel", CpVstepLabel, LIB_RES_TEXT, 0),
    RES_TEXT("CpuVaxList", CpVcpuvaxlist, LIB_RES_LIST, 1),
    RES_TEXT("CpuIa64VmsList", CpVcpuia64vmslist, LIB_RES_LIST, 1),
    RES_TEXT("CpuAxpVmsList", CpVcpuaxpvmslist, LIB_RES_LIST, 1),
    RES_TEXT("CpuAxpOsfList", CpVcpuaxposflist, LIB_RES_LIST, 1),
};

#undef RES_INT
#undef RES_TEXT

// Takes the length from the array's type, so a new entry is counted without a second place to
// change.
template <std::size_t N>
constexpr int res_count(LibResourceEntry (&)[N]) {
    return static_cast<int>(N);
}

// The order is also the search order when no group is named, and the order in which the file is
// written.
LibResourceGroup res_groups[] = {
    {"main", res_main, res_count(res_main)},
    {"workloadanalyzer", res_workload, res_count(res_workload)},
    {"model", res_model, res_count(res_model)},
    {"report", res_report, res_count(res_report)},
    {"saturate", res_saturate, res_count(res_saturate)},
};

// Other names of a group: the workload-analysis switches are also asked
// for under the analyzer's own name of the group.
struct ResGroupAlias {
    const char *alias;
    const char *group;
};
const ResGroupAlias res_group_aliases[] = {
    {"workloadrivovavr", "workloadanalyzer"},
};

// Settings kept without a key in the file.
struct ResHiddenDefault {
    int *variable;
    int value;
};
const ResHiddenDefault res_hidden_defaults[] = {
    {&CpVreadExecute, 0}, {&CpVshowInternal, 0}, {&CpVdumpCore, 0}, {&CpVaddScope, 0},
    {&CpVinsertMode, 0},  {&CpVreadAll, 0},      {&CpVshowDelete, 1}, {&CpVprintDelete, 1},
    {&CpVdiskLoad, 1},    {&CpVdiskVisit, 0},    {&CpVdiskIOSize, 0}, {&CpVdiskTrueIO, 1},
};

// Lines of a value longer than this are written in pieces.
constexpr std::size_t kResLongValue = 99;
// Longest piece of a long value.
constexpr std::size_t kResPiece = 40;
// Room that LibGetEnv assumes behind its value argument; a caller's buffer must be at least this
// large.
constexpr std::size_t kResEnvRoom = 1024;

bool res_initialised = false;

// These accessors cast blindly, so check the entry's kind first.
int &res_int(const LibResourceEntry &e) { return *static_cast<int *>(e.variable); }
char *&res_text(const LibResourceEntry &e) { return *static_cast<char **>(e.variable); }
FILE *&res_handle(const LibResourceEntry &e) { return *static_cast<FILE **>(e.variable); }

// Texts with a fixed room in the planner's dialogs.
bool res_is_bounded(const LibResourceEntry &e) {
    // Compared by the variable's address, so the bound holds under whatever key or environment
    // word the text arrives.
    return e.variable == &CpVstepLabel || e.variable == &CpVdtrFileName;
}

// Makes the settings usable without an explicit start-up call, and again after a LibResourceReset.
void res_ensure() {
    if (!res_initialised) LibResourceDefaults();
}

// Copies at most limit bytes and always adds the terminator, hence n + 1. The copy is released
// with LibVfree.
char *res_copy(std::string_view text, std::size_t limit = SIZE_MAX) {
    const std::size_t n = text.size() < limit ? text.size() : limit;
    char *copy = static_cast<char *>(LibValloc(n + 1));
    std::memcpy(copy, text.data(), n);
    copy[n] = '\0';
    return copy;
}

void res_set_text(const LibResourceEntry &e, const char *value) {
    // The old text is freed before the new one is copied, so value must not point into the
    // setting's own text. LibPutResource checks for that, and res_store builds a joined text
    // separately.
    LibVfree(&res_text(e));
    // A bounded text is cut to one byte less than its room, which leaves space for the terminator.
    if (value) res_text(e) = res_copy(value, res_is_bounded(e) ? LIB_RES_TEXT_ROOM - 1 : SIZE_MAX);
}

// For callers that know only the variable: its table entry is looked up by address so that the
// length bound applies. A variable in no table is left unchanged.
void res_set_text(char **variable, const char *value) {
    for (auto &g : res_groups)
        for (int i = 0; i < g.count; ++i)
            if (g.entries[i].variable == variable) {
                res_set_text(g.entries[i], value);
                return;
            }
}

// The leading whole number of a text as atoi reads it, without overflow.
int res_whole(const char *text) {
    errno = 0;
    // Reading stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0. A
    // value such as "99999999999" is held at INT_MAX by the checks below.
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

// A real number truncated toward zero, kept inside the int range.
int res_truncated(const char *text) {
    // "95.7" gives 95 and "-0.5" gives 0. The range is checked before the cast because converting
    // a NaN or a double outside the int range is undefined.
    double v = std::trunc(std::atof(text));
    if (std::isnan(v)) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool res_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for a negative char, which bytes above 127 can be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A group name as callers and files give it: any case, or an alias.
bool res_group_named(const LibResourceGroup &g, const char *name) {
    if (res_iequal(g.name, name)) return true;
    for (const auto &a : res_group_aliases)
        if (std::strcmp(a.group, g.name) == 0 && res_iequal(a.alias, name)) return true;
    return false;
}

// Works in place and answers a pointer into the same buffer, so the result must not be freed and
// lives as long as the text does.
char *res_trim(char *text) {
    while (*text == ' ' || *text == '\t') ++text;
    std::size_t n = std::strlen(text);
    while (n && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    text[n] = '\0';
    return text;
}

void res_lower(char *text) {
    for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

// The pointer is cleared along with the close, so a second call does nothing.
void res_close_dtr() {
    if (CpVdtrFile) std::fclose(CpVdtrFile);
    CpVdtrFile = nullptr;
}

// Stores a value read from a file. `joined` says that an earlier line of
// this file already gave this setting a value that the line continues.
void res_store(const LibResourceEntry &e, char *value, bool joined) {
    switch (e.kind) {
    case LIB_RES_BOOLEAN: {
        // Both the trim and the lowering write into the caller's buffer.
        value = res_trim(value);
        res_lower(value);
        if (std::strcmp(value, "true") == 0)
            res_int(e) = 1;
        else if (std::strcmp(value, "false") == 0)
            res_int(e) = 0;
        else
            res_int(e) = res_whole(value);
        break;
    }
    case LIB_RES_INTEGER:
        res_int(e) = res_whole(res_trim(value));
        break;
    case LIB_RES_TEXT:
    case LIB_RES_LIST:
        // StoreStringList drops the comma at which it breaks a value, so it is put back here:
        // "a,b" followed by "c" gives "a,b,c".
        if (joined && res_text(e)) {
            std::string whole = std::string(res_text(e)) + "," + value;
            res_set_text(e, whole.c_str());
        } else {
            res_set_text(e, value);
        }
        break;
    default:  // a file handle is never read from a file
        break;
    }
}

// how decides the type behind variable: Whole and Real need an int, Text needs a char * that has a
// table entry, and Dir uses no variable.
struct ResEnvWord {
    const char *word;
    enum { Whole, Real, Text, Dir } how;
    void *variable;
};

// The words are looked up with CP_ in front, so "STEP" is CP_STEP. They are applied in this order.
const ResEnvWord res_env_words[] = {
    {"ADD_SCOPE", ResEnvWord::Whole, &CpVaddScope},
    {"INSERT_MODE", ResEnvWord::Whole, &CpVinsertMode},
    {"READ_ALL", ResEnvWord::Whole, &CpVreadAll},
    {"READ_EXECUTE", ResEnvWord::Whole, &CpVreadExecute},
    {"STEP", ResEnvWord::Whole, &CpVstepSize},
    {"MAXSTEP", ResEnvWord::Whole, &CpVmaxSteps},
    {"COMPOUND_GROWTH", ResEnvWord::Whole, &CpVcompoundGrowth},
    {"DELAY_CENTER", ResEnvWord::Whole, &CpVdelayCenter},
    {"DIVIDE_TRANSIENT", ResEnvWord::Whole, &CpVdivideTransient},
    {"BATCH_CLOSE", ResEnvWord::Whole, &CpVbatchClose},
    {"TRANSIENT_LAST", ResEnvWord::Whole, &CpVtransientLast},
    {"DTR_FLAG", ResEnvWord::Whole, &CpVdtrFlag},
    {"EDIT_TRANS", ResEnvWord::Whole, &CpVeditTransaction},
    {"AUTO_CLASS", ResEnvWord::Whole, &CpVautoClass},
    {"SHOW_STATS_AFTER_ADD", ResEnvWord::Whole, &CpVshowStatsAfterAdd},
    {"NAME", ResEnvWord::Text, &CpVstudyName},
    {"STEPLABEL", ResEnvWord::Text, &CpVstepLabel},
    {"DTR_FILE", ResEnvWord::Text, &CpVdtrFileName},
    {"DEFAULT", ResEnvWord::Dir, nullptr},
    {"SATURATE_CPU", ResEnvWord::Real, &CpVcpuThreshold},
    {"SATURATE_DISK", ResEnvWord::Real, &CpVdiskThreshold},
    {"SATURATE_HSC", ResEnvWord::Real, &CpVhscThreshold},
    {"SATURATE_BUS", ResEnvWord::Real, &CpVbusThreshold},
    {"SATURATE_BROUTER", ResEnvWord::Real, &CpVbrouterThreshold},
    {"SATURATE_ADAPTER", ResEnvWord::Real, &CpVadapterThreshold},
    {"SATURATE_SSERVER", ResEnvWord::Whole, &CpVsserverThreshold},
    {"DISK_VISIT", ResEnvWord::Whole, &CpVdiskVisit},
    {"DISK_PAGE_FAULT", ResEnvWord::Whole, &CpVdiskPageFault},
};

// Answers true only for a path that exists and is not a directory; an absent path gives false, and
// so does one that stat cannot reach.
bool res_is_regular_or_absent_dir(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// "~/name" is the home folder's name; anything else stays.
std::string res_expand_home(const char *name) {
    // Only "~/" is handled: "~user/x" stays as it is, and so does "~/x" when HOME is unset or
    // empty.
    if (name[0] == '~' && name[1] == '/') {
        const char *home = std::getenv("HOME");
        if (home && *home) {
            std::string path = home;
            if (path.back() != '/') path += '/';
            // name + 2 skips the "~/", and the slash was added above only if HOME lacked one, so
            // the join has exactly one.
            return path + (name + 2);
        }
    }
    return name;
}

// The check comes first because fopen can succeed on a directory in read mode and fail only at the
// first read.
FILE *res_open_file(const std::string &path) {
    if (!res_is_regular_or_absent_dir(path)) return nullptr;
    return std::fopen(path.c_str(), "r");
}

}  // namespace

// Puts every setting except the DTR file handle back to its built-in value and then lets the
// environment override. It can be called again at any time; pointers to texts handed out earlier
// are then no longer valid.
void LibResourceDefaults() {
    for (auto &g : res_groups)
        for (int i = 0; i < g.count; ++i) {
            const LibResourceEntry &e = g.entries[i];
            if (e.kind == LIB_RES_TEXT || e.kind == LIB_RES_LIST) LibVfree(&res_text(e));
        }
    CpVclickInterval = 250;
    // The study name defaults to the program's long name, or to an empty text when that is null.
    res_set_text(&CpVstudyName, sw_long_name ? sw_long_name : "");
    CpVdisplayDiskSet = 0;
    CpVeditTransaction = 0;
    CpVautoClass = 1;
    CpVshowStatsAfterAdd = 0;
    CpVdivideTransient = 1;
    CpVtransientLast = 0;
    CpVbatchClose = 0;
    CpVdelayCenter = 1;
    CpVcpuThreshold = 95;
    CpVdiskThreshold = CpVbusThreshold = CpVadapterThreshold = CpVhscThreshold = CpVbrouterThreshold = 80;
    CpVsserverThreshold = 90;
    CpVcompoundGrowth = 0;
    CpVmaxSteps = 100;
    CpVstepSize = 25;
    CpVglobalScope = 1;
    CpVdiskPageFault = 0;
    CpVdtrFlag = 0;
    // Texts go through res_set_text and not a plain assignment, because a literal stored in the
    // variable would later be passed to LibVfree.
    res_set_text(&CpVdtrFileName, "_cp.dtr");
    CpVreportWidth = 80;
    CpVuserSummary = CpVclassSummary = CpVclassDetails = CpVmodelSummary = CpVmodelDetails = 0;
    CpVmodelInput = 10;
    CpVmodelValidation = CpVmodelSaturation = 0;
    res_set_text(&CpVstepLabel, "Step");
    for (const auto &d : res_hidden_defaults) *d.variable = d.value;
    res_initialised = true;
    // This has to come last, or the assignments above would undo the overrides.
    LibResourceEnvOverrides();
}

// Releases the texts, closes the DTR file and sets the numbers to 0, which is not their default.
// Since the flag is cleared too, the next lookup, read or write fills in the defaults again; code
// that reads the globals directly sees the zeros until then.
void LibResourceReset() {
    for (auto &g : res_groups)
        for (int i = 0; i < g.count; ++i) {
            const LibResourceEntry &e = g.entries[i];
            if (e.kind == LIB_RES_TEXT || e.kind == LIB_RES_LIST)
                LibVfree(&res_text(e));
            else if (e.kind == LIB_RES_HANDLE)
                res_close_dtr();
            else
                res_int(e) = 0;
        }
    for (const auto &d : res_hidden_defaults) *d.variable = 0;
    res_initialised = false;
}

int LibGetEnv(const char *prefix, const char *key, char *value) {
    if (!value) return 0;
    // The buffer is emptied before the other checks, so it holds a valid text even when prefix or
    // key is null.
    value[0] = '\0';
    if (!prefix || !key) return 0;
    const std::string name = std::string(prefix) + key;
    return LibGetLogical(name.c_str(), value, kResEnvRoom);
}

void LibResourceEnvOverrides() {
    char value[kResEnvRoom];
    for (const auto &w : res_env_words) {
        // A word that is not set leaves the setting as it is, so this can run over defaults and
        // over values from a file.
        if (!LibGetEnv("CP_", w.word, value)) continue;
        switch (w.how) {
        case ResEnvWord::Whole:
            *static_cast<int *>(w.variable) = res_whole(value);
            // When the flag is given, the open stream is closed so that none is kept from the
            // earlier state.
            if (w.variable == &CpVdtrFlag) res_close_dtr();
            break;
        // Thresholds may be written with a fraction, which is cut off: "92.5" is kept as 92.
        case ResEnvWord::Real:
            *static_cast<int *>(w.variable) = res_truncated(value);
            break;
        case ResEnvWord::Text:
            res_set_text(static_cast<char **>(w.variable), value);
            break;
        case ResEnvWord::Dir:
            // This changes the working directory of the whole process, so relative file names used
            // afterwards start from there.
            if (::chdir(value) != 0) LibMessage("INVLD_DIR", value);
            break;
        }
    }
}

// Answers the table's own entry, not a copy, so it stays valid for the life of the program. An
// unknown group or key gives null.
LibResourceEntry *LibFindResource(const char *group, const char *key) {
    res_ensure();
    if (!key) return nullptr;
    for (auto &g : res_groups) {
        // A null or empty group matches all groups, and the first in table order wins: "StepSize"
        // alone finds model's entry before saturate's.
        if (group && *group && !res_group_named(g, group)) continue;
        for (int i = 0; i < g.count; ++i)
            if (res_iequal(g.entries[i].key, key)) return &g.entries[i];
    }
    return nullptr;
}

// Unlike LibFindResource, this wants the group's exact name: no alias and no other case. The
// caller gets the live table, so changes made through it take effect at once.
int LibGetResourceTable(const char *group, LibResourceEntry **entries) {
    res_ensure();
    if (!group || !entries) return 0;
    for (auto &g : res_groups)
        if (std::strcmp(g.name, group) == 0) {
            *entries = g.entries;
            return g.count;
        }
    return 0;
}

// The three overloads differ in the destination's type and check the entry's kind against it. A
// missing key and a key of another kind both give 0 here, which cannot be told from a stored 0.
const char *LibGetResource(const char *group, const char *key, int *destination) {
    if (!destination) return group;
    const LibResourceEntry *e = LibFindResource(group, key);
    *destination = (e && (e->kind == LIB_RES_BOOLEAN || e->kind == LIB_RES_INTEGER)) ? res_int(*e) : 0;
    return group;
}

// The caller gets the stored text itself, not a copy. It must not be freed, and it is valid only
// until this setting is changed or the settings are reset.
const char *LibGetResource(const char *group, const char *key, char **destination) {
    if (!destination) return group;
    const LibResourceEntry *e = LibFindResource(group, key);
    *destination = (e && (e->kind == LIB_RES_TEXT || e->kind == LIB_RES_LIST)) ? res_text(*e) : nullptr;
    return group;
}

const char *LibGetResource(const char *group, const char *key, FILE **destination) {
    if (!destination) return group;
    const LibResourceEntry *e = LibFindResource(group, key);
    *destination = (e && e->kind == LIB_RES_HANDLE) ? res_handle(*e) : nullptr;
    return group;
}

// Stores the number without a range check. An unknown key or one of another kind is passed over
// silently.
void LibPutResource(const char *group, const char *key, int value) {
    const LibResourceEntry *e = LibFindResource(group, key);
    if (e && (e->kind == LIB_RES_BOOLEAN || e->kind == LIB_RES_INTEGER)) res_int(*e) = value;
}

void LibPutResource(const char *group, const char *key, const char *value) {
    const LibResourceEntry *e = LibFindResource(group, key);
    if (!e || (e->kind != LIB_RES_TEXT && e->kind != LIB_RES_LIST)) return;
    // A caller may hand back the pointer it got from LibGetResource. Storing it would free the
    // text before copying it.
    if (value == res_text(*e)) return;
    res_set_text(*e, value);
}

// The pointer itself is stored. The table owns the stream from then on, since res_close_dtr may
// close it.
void LibPutResource(const char *group, const char *key, FILE *value) {
    const LibResourceEntry *e = LibFindResource(group, key);
    if (e && e->kind == LIB_RES_HANDLE) res_handle(*e) = value;
}

// Cuts the line in place, so the parts point into it and live only as long as the buffer is
// unchanged. "Cp.model.StepSize:\t25" gives prefix "Cp", group "model", key "stepsize" and value
// "25".
int LibSplitResourceLine(char *line, LibResourceLine *parts) {
    if (!line || !parts) return 0;
    *parts = LibResourceLine{};
    // The name ends at the first ':' so that values may hold colons.
    char *colon = std::strchr(line, ':');
    if (!colon) return 0;
    *colon = '\0';
    char *value = colon + 1;
    // A piece of a long value is written behind two blanks and is taken
    // as it stands; ordinary values are trimmed.
    if (value[0] == ' ' && value[1] == ' ') {
        // Blanks inside a piece may belong to the value, so only the line end is taken off.
        parts->continued = true;
        value += 2;
        std::size_t n = std::strlen(value);
        while (n && (value[n - 1] == '\n' || value[n - 1] == '\r')) --n;
        value[n] = '\0';
        parts->value = value;
    } else {
        parts->value = res_trim(value);
    }
    // The colon is already a terminator, so only the name is searched, and dots in the value do no
    // harm.
    char *last_dot = std::strrchr(line, '.');
    if (!last_dot) return 0;
    *last_dot = '\0';
    parts->key = res_trim(last_dot + 1);
    res_lower(parts->key);
    char *group_dot = std::strrchr(line, '.');
    // With a single dot the part before it becomes the prefix and the group stays unset, so the
    // key is then looked up in all groups.
    if (group_dot) {
        *group_dot = '\0';
        parts->group = res_trim(group_dot + 1);
        res_lower(parts->group);
        parts->prefix = res_trim(line);
    } else {
        parts->prefix = res_trim(line);
    }
    return 1;
}

// Tries the name as given, then in the directory named by the environment variable or else in
// HOME, then under the library root. The first file that opens is answered, and the caller closes
// it.
FILE *LibOpenResourceFile(const char *name, const char *env_name) {
    if (!name || !*name) return nullptr;
    const std::string given = res_expand_home(name);
    if (FILE *f = res_open_file(given)) return f;

    const char *dir = env_name ? std::getenv(env_name) : nullptr;
    if (!dir || !*dir) dir = std::getenv("HOME");
    if (dir && *dir) {
        std::string path = dir;
        if (path.back() != '/') path += '/';
        // The later places use the name as the caller gave it, not the expanded one.
        if (FILE *f = res_open_file(path + name)) return f;
    }
    char root[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root);
    return res_open_file(std::string(root) + name);
}

const char *LibReadResources(const char *name) {
    res_ensure();
    FILE *file = LibOpenResourceFile(name, ".cprc");
    // A missing file is no error: the settings keep their values, and the answer is the same as
    // after a read.
    if (!file) return name;

    // Settings that already took a value from this file: later lines of
    // the same text or list join it, so a long value comes back whole and a
    // second read replaces rather than doubles.
    std::set<const LibResourceEntry *> seen;
    std::string line;
    // Lines are read bounded: one with a NUL byte, one longer than any
    // setting is written, or one without its "group.key:" separator gives a
    // message and changes nothing.
    constexpr std::size_t limit = 16384;
    const std::string path = name;
    LibLineReader reader(file, limit);
    // The assignment sits in the condition so that a refused line can be reported and skipped
    // without ending the loop.
    for (LibLineStatus status; (status = reader.Next(line)) != LibLineStatus::End;) {
        if (status != LibLineStatus::Text) {
            LibReportBadLine(path.c_str(), reader.number(), status, limit);
            continue;
        }
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '!' || line[first] == '#') continue;
        LibResourceLine parts;
        // The line is split in place, so parts is valid only until the next line is read into the
        // same string.
        if (!LibSplitResourceLine(line.data(), &parts)) {
            LibReportBadLine(path.c_str(), reader.number(), LibLineStatus::Text, limit, "has no \"group.key:\"");
            continue;
        }
        LibResourceEntry *e = LibFindResource(parts.group, parts.key);
        // Unknown keys are passed over without a message, and the prefix before the group is not
        // compared.
        if (!e || e->kind == LIB_RES_HANDLE) continue;
        // Counted by table entry and not by spelling, so a second line that uses another case or a
        // group alias still joins the first.
        const bool joined = seen.count(e) > 0;
        res_store(*e, parts.value, joined);
        seen.insert(e);
    }
    std::fclose(file);
    CpVdtrFile = nullptr;
    // The file may have replaced values that came from the environment, so the overrides are
    // applied once more.
    LibResourceEnvOverrides();
    return name;
}

// Breaks a long list at its commas into lines that each start with prefix. The comma at a break is
// not written, because the reader joins the pieces with one. The answer is 0 only when text or
// file is null.
int StoreStringList(FILE *file, const char *prefix, const char *text) {
    if (!text || !file) return 0;
    if (!prefix) prefix = "";
    const std::string_view all(text);
    if (all.size() <= kResLongValue) {
        std::fprintf(file, "%s%s\n", prefix, text);
        return 1;
    }
    std::size_t start = 0;
    while (all.size() - start >= kResPiece) {
        // The last comma within kResPiece characters of the start ends the
        // piece; without one, the next comma after that point or the end.
        const std::string_view window = all.substr(start, kResPiece + 1);
        std::size_t cut = window.rfind(',');
        if (cut == std::string_view::npos) {
            // A single item longer than a piece is never broken inside: it goes out whole, up to
            // its own comma.
            cut = all.find(',', start + kResPiece);
            if (cut == std::string_view::npos) cut = all.size();
        } else {
            // rfind counted from the window's start, so the offset is made absolute. With start 39
            // and a comma at 35 in the window, the cut is 74.
            cut += start;
        }
        std::fprintf(file, "%s%.*s\n", prefix, static_cast<int>(cut - start), all.data() + start);
        if (cut >= all.size()) return 1;
        // Going past the comma makes each round advance by at least one character, even over an
        // empty item.
        start = cut + 1;
    }
    // The rest, shorter than one piece, goes on the last line. It is empty when the cut was a
    // comma at the very end, and that empty piece lets the reader restore the comma.
    std::fprintf(file, "%s%.*s\n", prefix, static_cast<int>(all.size() - start), all.data() + start);
    return 1;
}

// Answers name on success and null when nothing was written. A null or empty name comes straight
// back, so an empty name does not mean that a file was written.
const char *LibWriteResources(const char *name) {
    res_ensure();
    if (!name || !*name) return name;
    const std::string target = res_expand_home(name);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        LibMessage("NOOPEN", name);
        return nullptr;
    }
    // Written whole or not at all (with the settings' mode).
    LibWholeFile out;
    if (!out.Open(target, 0644)) {
        LibMessage("NOOPEN", name);
        return nullptr;
    }
    FILE *file = out.file();
    for (const auto &g : res_groups)
        for (int i = 0; i < g.count; ++i) {
            const LibResourceEntry &e = g.entries[i];
            switch (e.kind) {
            case LIB_RES_BOOLEAN:
                // The tab after the colon is part of the format: LibSplitResourceLine takes two
                // blanks there as the mark of a continued piece.
                std::fprintf(file, "Cp.%s.%s:\t%s\n", g.name, e.key, res_int(e) ? "True" : "False");
                break;
            case LIB_RES_INTEGER:
                std::fprintf(file, "Cp.%s.%s:\t%d\n", g.name, e.key, res_int(e));
                break;
            case LIB_RES_TEXT:
            case LIB_RES_LIST: {
                const char *text = res_text(e);
                // An empty text leaves no line, so a later read does not touch that setting.
                if (!text || !*text) break;
                // This is the same limit that StoreStringList tests, so a text of 99 characters
                // stays on one line and one of 100 is always broken up there.
                if (std::strlen(text) <= kResLongValue) {
                    std::fprintf(file, "Cp.%s.%s:\t%s\n", g.name, e.key, text);
                } else {
                    // The prefix ends in two blanks, which makes the reader keep each piece as it
                    // stands, leading blanks included.
                    const std::string prefix = std::string("Cp.") + g.name + "." + e.key + ":  ";
                    StoreStringList(file, prefix.c_str(), text);
                }
                break;
            }
            // An open stream has no form in a file, so handles are skipped, as they are on
            // reading.
            default:
                break;
            }
        }
    // Success is answered only after Commit, so a failure at this last step reaches the caller
    // like a failed open.
    if (!out.Commit()) {
        LibMessage("NOOPEN", name);
        return nullptr;
    }
    return name;
}
