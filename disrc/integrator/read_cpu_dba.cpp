// The CPU model databases, one per operating system: model names on first
// use, every model's parameters and benchmark figures when first needed,
// the choice of the current benchmark and the estimate of a model's figure
// for a benchmark its record does not list.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dba_reader.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "lib_message.h"

// Builds a table of CPU models for each operating system in two passes over its text file: the
// first takes the texts that identify a model, the second, run when a parameter is first wanted,
// the figures of every model at once. Lookups by name and by parameter create a missing list
// themselves. PERF figures also feed one benchmark list shared by all systems; the benchmark
// chosen from it decides which figure stands in a model's current field, so changing it
// recalculates every loaded table. Entry 0 is the default model, which lets the searches return 0
// for a name they cannot find.
CpuDbEntry *new_cpu_db[DI_CPU_OS_COUNT] = {};
std::int32_t cpu_db_count[DI_CPU_OS_COUNT] = {};
BenchmarkEntry *benchmark = nullptr;
// Code of the benchmark that the current fields are expressed in; 0 or less means that none has
// been chosen yet.
std::int32_t current_benchmark = 0;

namespace {

// Set when the parameter pass has run or there is no file to run it on, so that a model without
// parameters does not cause the file to be read again at each request.
bool cpudb_loaded[DI_CPU_OS_COUNT] = {};
CsScenarioRescaleHook cpudb_rescale_hook = nullptr;

// Codes outside 1 to 20 fold into 1, so 0, 21 and -5 all use the table of code 1. Callers index
// with the result unchecked, so each array of DI_CPU_OS_COUNT entries must reach index 20.
int cpudb_os(int os_code) { return os_code < 1 || os_code > 20 ? 1 : os_code; }

// The file word of each OS code; null for the codes without a database of
// their own.
const char *cpudb_word(int os_code) {
    // Indexed by OS code, so the position of each word matters. Codes 10 and 11 name the same
    // file, as do 15, 16 and 18, yet each code fills a table of its own from it.
    static const char *const words[DI_CPU_OS_COUNT] = {
        nullptr,      "vax",         "mips",       "axposf",          "axpvms",      "axpnt", nullptr,
        nullptr,      "ibmaix",      "hpux",       "sunsolaris",      "sunsolaris",  "sequentdynixptx",
        "pyrsnidcosx", "irix",       "intelnt",    "intelnt",         "ia64vms",     "intelnt", nullptr,
        nullptr,
    };
    return words[cpudb_os(os_code)];
}

// Params and config are made as a pair, so parameters created here have a config to write to. The
// users test the name and walk the benchmark chain straight away, and so rely on LibValloc
// returning zeroed memory.
CpuDbParams *cpudb_new_params() {
    auto *params = static_cast<CpuDbParams *>(LibValloc(sizeof(CpuDbParams)));
    params->config = static_cast<CpuDbConfig *>(LibValloc(sizeof(CpuDbConfig)));
    return params;
}

void cpudb_default_params(CpuDbEntry &entry) {
    // Existing parameters are kept, so a second call neither leaks them nor resets them.
    if (entry.params) return;
    entry.params = cpudb_new_params();
    entry.params->name = DbaDup("UNKNOWN");
    entry.params->icon = 3;
    entry.params->current = 1.0;
    entry.params->config->os_release = DbaDup("UNKNOWN");
    entry.params->config->ncpu = 1;
    entry.params->config->max_memory = 128;
}

// The table owns its strings: the old copy is released before the new one is stored, so a key
// given twice leaves only its last value.
void cpudb_set(char **slot, const std::string &text) {
    LibVfree(slot);
    *slot = DbaDup(text);
}

// The first match wins, so a benchmark listed twice in a record is represented by its earlier
// figure whenever UpdateCpuRatios sets the rating. Null parameters simply give null.
const CpuBenchmarkValue *cpudb_find_value(const CpuDbParams *params, int code) {
    for (const CpuBenchmarkValue *v = params ? params->benchmarks : nullptr; v; v = v->next)
        if (v->code == code) return v;
    return nullptr;
}

// Appends at the tail to keep the order of the record, because UpdateCpuRatios takes the head of
// the chain as the basis of its estimates.
void cpudb_append_value(CpuDbParams *params, int code, double value) {
    auto *entry = static_cast<CpuBenchmarkValue *>(LibValloc(sizeof(CpuBenchmarkValue)));
    entry->code = code;
    entry->value = value;
    CpuBenchmarkValue **tail = &params->benchmarks;
    while (*tail) tail = &(*tail)->next;
    *tail = entry;
}

// PERF=<name> <value> or PERF=<name>=<value>.
void cpudb_apply_perf(CpuDbParams *params, const std::string &field) {
    // The key is split off along with the rest: PERF=VUPS 2.7 gives the words PERF, VUPS and 2.7,
    // hence the name at index 1 and the figure at index 2. A missing figure counts as 0.0, a
    // missing name drops the field.
    std::vector<std::string> words;
    std::string word;
    for (char c : field) {
        if (c == '=' || c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    if (words.size() < 2) return;
    const std::string &name = words[1];
    const int code = register_benchmark(name.c_str());
    double value = words.size() > 2 ? DbaDouble(words[2]) : 0.0;
    const bool rate = name.find("Rate") != std::string::npos || name.find("rate") != std::string::npos ||
                      name.find("RATE") != std::string::npos;
    if (rate) {
        // A throughput figure of the whole machine, kept per processor.
        const int ncpu = params->config ? params->config->ncpu : 0;
        // Divides by the count read so far, so NCPU has to stand before the rate in the record.
        // With NCPU=4 a rate of 40 is stored as 10; with a count of 0 or less, 0.0 is stored and
        // the division is avoided.
        value = ncpu > 0 ? value / ncpu : 0.0;
    }
    cpudb_append_value(params, code, value);
    // The name is registered by now, so there is something to choose from. Once a positive code
    // has been chosen it stays: a more preferred benchmark met in a later record does not displace
    // it.
    if (current_benchmark <= 0) CsUpdateCurrentBenchmark(-1);
    if (code == current_benchmark) params->current = value;
}

// A field without '=' or with an unknown key is dropped without a message. Repeating a key
// overwrites its value, except for PERF, which adds a figure each time.
void cpudb_apply_key(CpuDbParams *params, const std::string &field) {
    const auto eq = field.find('=');
    if (eq == std::string::npos) return;
    const std::string key = field.substr(0, eq);
    const std::string value = field.substr(eq + 1);
    CpuDbConfig *config = params->config;
    if (DbaKeyMatches(key, "ICON", 4)) {
        // The three words must match exactly and any other text gives 1, whereas LibGetCpuDbData
        // reports 3 for a model that has no icon set.
        params->icon = value == "DC" ? 1 : value == "DS" ? 2 : value == "DT" ? 3 : 1;
    } else if (DbaKeyMatches(key, "MXMB", 4)) {
        config->max_memory = static_cast<std::int32_t>(DbaLong(value));
    } else if (DbaKeyMatches(key, "OSRI", 4)) {
        cpudb_set(&config->os_release, value);
    } else if (DbaKeyMatches(key, "PERF", 4)) {
        cpudb_apply_perf(params, field);
    } else if (DbaKeyMatches(key, "NCPU", 4)) {
        config->ncpu = static_cast<std::int32_t>(DbaLong(value));
    } else {
        // The order must follow the selectors from CPUDB_DEFAULT_CI on, since LibGetCpuDbData uses
        // the distance from that selector as the index into default_adapter.
        static const char *const adapters[5] = {"DFCI", "DFNI", "DFDSSI", "DFSCSI", "DFFDDI"};
        for (int i = 0; i < 5; ++i) {
            if (DbaKeyMatches(key, adapters[i], 4)) {
                cpudb_set(&config->default_adapter[i], value);
                break;
            }
        }
    }
}

}  // namespace

// Codes 6, 7, 19 and 20 have no word and lead to _unknown_os.dba. A path that does not fit the
// buffer is cut short without a message.
void CsCpuDbPath(int os_code, char *buffer, std::size_t size) {
    const char *word = cpudb_word(os_code);
    const std::string path = word ? DbaPath(std::string(word) + "cpu.dba") : DbaPath("_unknown_os.dba");
    std::snprintf(buffer, size, "%s", path.c_str());
}

// The first pass. It returns 1 with or without a file, because a table holding only the default
// model is a valid result too.
int CsCreateCpuList(int os_code) {
    const int os = cpudb_os(os_code);
    char path[LIB_LINE_SIZE];
    CsCpuDbPath(os, path, sizeof path);
    // Without the database every processor of the system is the default
    // model (entry 0, rated 1.0), as one of a model the database does not
    // list is.
    FILE *file = DbaOpenOrAssume(path, "every processor of its system is taken as the default model UNKNOWN, "
                                       "rated 1.0");
    long count = 0;
    if (file && !DbaFindCount(file, "CPU_COUNT", &count)) LibMessage("DEV_COUNT", "CPU_COUNT", path);
    cpu_db_count[os] = static_cast<std::int32_t>(count);
    // One slot more than the count: entry 0 is the default model and the records may be numbered
    // up to the count itself.
    auto *table = static_cast<CpuDbEntry *>(LibValloc(LibCheckedMul(static_cast<std::size_t>(count) + 1, sizeof(CpuDbEntry))));
    table[0].model = DbaDup("UNKNOWN");
    table[0].second = DbaDup("UNKNOWN");
    table[0].description = DbaDup("UNKNOWN");
    if (!file) {
        table[0].active = '0';
        cpudb_default_params(table[0]);
        new_cpu_db[os] = table;
        // With no file there are no parameters to fetch, so CsGetCpuRecord must not start the
        // second pass.
        cpudb_loaded[os] = true;
        return 1;
    }

    // The entry list: the first four fields of each record's first line.
    char line[LIB_LINE_SIZE];
    bool continuation = false;
    while (LibfReadLine(file, line, LIB_LINE_SIZE)) {
        const std::string text = DbaTrim(line);
        const bool was_continuation = continuation;
        // Worked out before the line is skipped, so that longer records work: in a record of three
        // lines the second is skipped and, ending in a backslash itself, causes the third to be
        // skipped as well.
        continuation = !text.empty() && text.back() == '\\';
        if (was_continuation || text.empty() || text[0] == '!') continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Empty fields are dropped rather than counted: 7::A:B:C yields 7, A, B and C, which makes
        // C the description. Nothing after the fourth field is looked at.
        while (fields.size() < 4) {
            const auto colon = text.find(':', start);
            std::string field = DbaTrim(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (!field.empty()) fields.push_back(field);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        if (fields.empty() || !std::isdigit(static_cast<unsigned char>(fields[0][0]))) continue;
        const long number = DbaLong(fields[0]);
        // The table has entries 0 to count, so this check is what keeps a wrong number in the file
        // from writing outside it.
        if (number < 0 || number > count) {
            LibMessage("DBA_BAD_RECORD", static_cast<int>(number), path);
            continue;
        }
        CpuDbEntry &entry = table[number];
        cpudb_set(&entry.second, fields.size() > 1 ? fields[1] : "");
        cpudb_set(&entry.model, fields.size() > 2 ? fields[2] : "");
        cpudb_set(&entry.description, fields.size() > 3 ? fields[3] : "");
        entry.active = '1';
    }
    std::fclose(file);
    // A record numbered 0 would have set this to '1' in the loop; the default model has to stay
    // inactive.
    table[0].active = '0';
    cpudb_default_params(table[0]);
    new_cpu_db[os] = table;
    return 1;
}

// The second pass. It reads all models whatever the index, because the estimates need the figures
// of the others. It returns 0 without a list or a file, and also at a broken record, but then the
// records before it are kept and the system counts as loaded.
int CsLoadCpuData(int os_code, int /*index*/) {
    const int os = cpudb_os(os_code);
    if (!new_cpu_db[os]) return 0;
    char path[LIB_LINE_SIZE];
    CsCpuDbPath(os, path, sizeof path);
    FILE *file = DbaOpen(path);
    if (!file) return 0;
    long count = 0;
    if (!DbaFindCount(file, "CPU_COUNT", &count)) LibMessage("DEV_COUNT", "CPU_COUNT", path);
    // The bound comes from the first pass, which sized the table, and not from the count just read
    // again.
    const int table_count = cpu_db_count[os];
    std::vector<std::string> fields;
    int result = 1;
    while (table_count > 0) {
        const DbaStatus status = DbaNextRecord(file, fields, path);
        if (status == DbaStatus::End) break;
        if (status == DbaStatus::Malformed) continue;   // its message named file and line
        if (status == DbaStatus::Broken) {
            LibMessage("DBA_BROKEN_RECORD", path);
            result = 0;
            break;
        }
        const long number = DbaLong(fields[0]);
        if (number < 0 || number > table_count) {
            LibMessage("DBA_BAD_RECORD", static_cast<int>(number), path);
            continue;
        }
        // The third field is the model; a record that leaves it out or calls it UNKNOWN gets no
        // parameters.
        if (fields.size() >= 3 && fields[2] != "UNKNOWN") {
            CpuDbEntry &entry = new_cpu_db[os][number];
            if (!entry.params) entry.params = cpudb_new_params();
            if (!entry.params->name) entry.params->name = DbaDup(fields.size() > 3 ? fields[3] : "");
            for (std::size_t i = 4; i < fields.size(); ++i) cpudb_apply_key(entry.params, fields[i]);
        }
        // The record with the highest number ends the pass, so one placed after it is listed by
        // the first pass but gets no parameters.
        if (number >= table_count) break;
    }
    std::fclose(file);
    cpudb_loaded[os] = true;
    // Has to wait for the end of the loop: a model that does not list the current benchmark may
    // borrow from one that stands later in the file.
    UpdateCpuRatios(current_benchmark);
    return result;
}

// Creates and loads whatever is still missing. The pointer belongs to the table and holds until
// CsResetCpuDb; null means an index out of range or a model without parameters.
CpuDbParams *CsGetCpuRecord(int os_code, int index) {
    const int os = cpudb_os(os_code);
    if (!new_cpu_db[os] && !CsCreateCpuList(os)) return nullptr;
    if (index < 0 || index > cpu_db_count[os]) return nullptr;
    // Every record is loaded at once; a model without parameters after that
    // has none to give.
    if (!new_cpu_db[os][index].params && !cpudb_loaded[os]) CsLoadCpuData(os, index);
    if (current_benchmark <= 0) CsUpdateCurrentBenchmark(-1);
    return new_cpu_db[os][index].params;
}

// The selector fixes what value must point to: a const char * for the model, description and
// adapters, a double for CPUDB_VALUE, an int for icon, memory and processor count. The strings
// stay the property of the table, and an unknown selector leaves the target unchanged.
void LibGetCpuDbData(int os_code, int index, int selector, void *value) {
    if (!value) return;
    const int os = cpudb_os(os_code);
    if (selector == CPUDB_MODEL) {
        if (!new_cpu_db[os] && !CsCreateCpuList(os)) {
            *static_cast<const char **>(value) = nullptr;
            return;
        }
        // Here an index out of range gives the name of entry 0. The other selectors get null
        // parameters for it and answer with the fixed fallbacks below.
        if (index < 0 || index > cpu_db_count[os]) index = 0;
        *static_cast<const char **>(value) = new_cpu_db[os][index].model;
        return;
    }
    const CpuDbParams *params = CsGetCpuRecord(os, index);
    const CpuDbConfig *config = params ? params->config : nullptr;
    switch (selector) {
    case CPUDB_ICON:
        *static_cast<int *>(value) = params && params->icon != 0 ? params->icon : 3;
        break;
    case CPUDB_MAX_MEMORY:
        *static_cast<int *>(value) = config ? config->max_memory : 1;
        break;
    case CPUDB_NCPU:
    case CPUDB_NCPU_B:
        *static_cast<int *>(value) = config ? config->ncpu : 1;
        break;
    case CPUDB_VALUE:
        *static_cast<double *>(value) = params ? params->current : 1.0;
        break;
    case CPUDB_DESCRIPTION:
        *static_cast<const char **>(value) = params ? params->name : nullptr;
        break;
    case CPUDB_DEFAULT_CI:
    case CPUDB_DEFAULT_NI:
    case CPUDB_DEFAULT_DSSI:
    case CPUDB_DEFAULT_SCSI:
    case CPUDB_DEFAULT_FDDI:
        *static_cast<const char **>(value) = config ? config->default_adapter[selector - CPUDB_DEFAULT_CI] : nullptr;
        break;
    default:
        break;
    }
}

int getCpuDbCpuIdByComment(int os_code, const char *text) {
    if (!text) {
        LibMessage("UNDEFINED", "Unknown CPU Type");
        return 0;
    }
    const int os = cpudb_os(os_code);
    if (!new_cpu_db[os] && !CsCreateCpuList(os)) return 0;
    for (int i = 1; i <= cpu_db_count[os]; ++i) {
        const char *description = new_cpu_db[os][i].description;
        if (description && std::strcmp(description, text) == 0) return i;
    }
    return 0;
}

// All models are tried before any description, so a text that is the description of entry 2 and
// the model of entry 9 gives 9. Both comparisons are exact, including case.
int LibGetCpuDbCpuId(int os_code, const char *name) {
    if (!name) {
        LibMessage("UNDEFINED", "Unknown CPU Type");
        return 0;
    }
    const int os = cpudb_os(os_code);
    if (!new_cpu_db[os] && !CsCreateCpuList(os)) return 0;
    for (int i = 1; i <= cpu_db_count[os]; ++i) {
        const char *model = new_cpu_db[os][i].model;
        if (model && std::strcmp(model, name) == 0) return i;
    }
    return getCpuDbCpuIdByComment(os, name);
}

// Unlike the searches, this does not create the list, so it gives null until another call has done
// so. The text returned is the description, not the model.
const char *LibGetCpuName(int os_code, int index) {
    const int os = cpudb_os(os_code);
    if (!new_cpu_db[os] || index < 0 || index > cpu_db_count[os]) return nullptr;
    return new_cpu_db[os][index].description;
}

// Gives 1 only for a named model with at least one figure in its record and a current rating above
// zero. That rating may be an estimate.
int LibCpuModelRated(int os_code, int index) {
    const int os = cpudb_os(os_code);
    if (index < 1) return 0;
    // No record for an index outside the table.
    const CpuDbParams *params = CsGetCpuRecord(os, index);
    if (!params || !params->benchmarks || !(params->current > 0.0)) return 0;
    // Parameters that are not null prove that the table exists and that the index lies inside it.
    const char *model = new_cpu_db[os][index].model;
    return model && *model && std::strcmp(model, "UNKNOWN") != 0 ? 1 : 0;
}

// The first query loads the parameters of the whole table. A model without any counts as one
// processor, and the result is never below 1.
int LibCpuDbLargestCount(int os_code) {
    const int os = cpudb_os(os_code);
    int largest = 1;
    if (!new_cpu_db[os] && !CsCreateCpuList(os)) return largest;
    for (int i = 1; i <= cpu_db_count[os]; ++i) {
        int ncpu = 0;
        LibGetCpuDbData(os, i, CPUDB_NCPU, &ncpu);
        largest = std::max(largest, ncpu);
    }
    return largest;
}

int IsCpuModelActive(const CpuDbEntry *entry) { return entry && entry->active == '1' ? 1 : 0; }

int register_benchmark(const char *name) {
    if (!name) return 0;
    // Walking by the address of the link lets the same assignment append to an empty list and to a
    // filled one. The order of registration matters to the choice in CsUpdateCurrentBenchmark.
    BenchmarkEntry **tail = &benchmark;
    for (; *tail; tail = &(*tail)->next)
        if (std::strcmp((*tail)->name, name) == 0) return (*tail)->code;
    auto *entry = static_cast<BenchmarkEntry *>(LibValloc(sizeof(BenchmarkEntry)));
    entry->code = LibEncodeBenchmarkName(name);
    entry->name = DbaDup(name);
    *tail = entry;
    return entry->code;
}

// A negative code asks for a choice, made only if none stands, and recalculates nothing. Any other
// code is taken as the new benchmark and the ratings are brought into line with it.
int CsUpdateCurrentBenchmark(int code) {
    if (code < 0) {
        if (current_benchmark > 0) return current_benchmark;
        // The preferred benchmarks in order; a name is classed under the
        // first one it equals or begins.
        static const char *const classes[] = {"VUPS",        "SPECmark",        "SPECint92",      "SPECint95",
                                              "SPECint2000", "SPECint2006",     "SPECintRate2000", "SPECintRate2006"};
        constexpr int n_classes = sizeof classes / sizeof classes[0];
        int chosen[n_classes + 1] = {};
        bool seen[n_classes + 1] = {};
        for (const BenchmarkEntry *b = benchmark; b; b = b->next) {
            int cls = n_classes;
            for (int i = 0; i < n_classes; ++i) {
                // The length is that of the registered name, so the name must be the beginning of
                // the class name: SPECint falls under SPECint92, the first class to begin so,
                // while SPECint2000 reaches its own. Names that fit nowhere go to the extra last
                // slot.
                if (std::strncmp(classes[i], b->name, std::strlen(b->name)) == 0) {
                    cls = i;
                    break;
                }
            }
            // Overwriting means that the last registered of several names in one class is the one
            // chosen.
            chosen[cls] = b->code;
            seen[cls] = true;
        }
        current_benchmark = 0;
        for (int i = 0; i <= n_classes; ++i) {
            if (seen[i]) {
                current_benchmark = chosen[i];
                break;
            }
        }
        return current_benchmark;
    }
    // At this call the old ratings and the old current_benchmark still stand; at the second call
    // both are new. A hook can therefore compare the two states, and moving either call would
    // break that.
    if (cpudb_rescale_hook) cpudb_rescale_hook(0);
    UpdateCpuRatios(code);
    current_benchmark = code;
    if (cpudb_rescale_hook) cpudb_rescale_hook(1);
    return current_benchmark;
}

// Only figures listed in the records enter an estimate, never another estimate, so the order in
// which models are handled does not affect the result. Entry 0 is left out on both sides and keeps
// its rating.
void UpdateCpuRatios(int code) {
    if (code <= 0) return;
    for (int os = 0; os < DI_CPU_OS_COUNT; ++os) {
        CpuDbEntry *table = new_cpu_db[os];
        if (!table) continue;
        const int count = cpu_db_count[os];
        for (int i = 1; i <= count; ++i) {
            CpuDbParams *params = table[i].params;
            if (!params || !params->benchmarks) continue;
            if (const CpuBenchmarkValue *own = cpudb_find_value(params, code)) {
                params->current = own->value;
                continue;
            }
            // Estimate through the model of the same table whose figure for
            // this model's first benchmark lies nearest to this model's.
            const CpuBenchmarkValue *first = params->benchmarks;
            const CpuDbParams *reference = nullptr;
            double best = 0.0;
            for (int j = 1; j <= count; ++j) {
                const CpuDbParams *other = table[j].params;
                if (!other || other == params) continue;
                const CpuBenchmarkValue *a = cpudb_find_value(other, first->code);
                const CpuBenchmarkValue *b = cpudb_find_value(other, code);
                // The reference must list both benchmarks, and its figure for the first one is the
                // divisor below, so zero is ruled out.
                if (!a || !b || a->value == 0.0) continue;
                const double distance = a->value > first->value ? a->value - first->value : first->value - a->value;
                // The strict comparison leaves a tie with the lower entry number.
                if (!reference || distance < best) {
                    reference = other;
                    best = distance;
                }
            }
            // Suppose this model lists 10 for its first benchmark, and two others list 8 and 13
            // for it and 40 and 90 for the wanted one. The distances are 2 and 3, so the first is
            // used: 40 / 8 * 10 = 50. With no reference the old rating stays.
            if (reference)
                params->current = cpudb_find_value(reference, code)->value /
                                  cpudb_find_value(reference, first->code)->value * first->value;
        }
    }
}

// Returns the previous hook so that a caller can put it back; null switches the calls off.
// CsResetCpuDb leaves the hook in place.
CsScenarioRescaleHook CsSetScenarioRescaleHook(CsScenarioRescaleHook hook) {
    const CsScenarioRescaleHook old = cpudb_rescale_hook;
    cpudb_rescale_hook = hook;
    return old;
}

// Ends the life of every pointer the lookups have handed out. The next lookup reads the files
// afresh and the benchmark is chosen anew. The count is cleared only after the loop, which needs
// it as its bound.
void CsResetCpuDb() {
    for (int os = 0; os < DI_CPU_OS_COUNT; ++os) {
        CpuDbEntry *table = new_cpu_db[os];
        if (table) {
            for (int i = 0; i <= cpu_db_count[os]; ++i) {
                CpuDbEntry &entry = table[i];
                LibVfree(&entry.model);
                LibVfree(&entry.second);
                LibVfree(&entry.description);
                if (CpuDbParams *params = entry.params) {
                    LibVfree(&params->name);
                    if (params->config) {
                        LibVfree(&params->config->os_release);
                        for (char *&text : params->config->default_adapter) LibVfree(&text);
                        LibVfree(&params->config);
                    }
                    while (CpuBenchmarkValue *v = params->benchmarks) {
                        // The head moves on before the node is freed, as its next link cannot be
                        // read afterwards.
                        params->benchmarks = v->next;
                        LibVfree(&v);
                    }
                    LibVfree(&entry.params);
                }
            }
        }
        LibVfree(&new_cpu_db[os]);
        cpu_db_count[os] = 0;
        cpudb_loaded[os] = false;
    }
    while (BenchmarkEntry *b = benchmark) {
        benchmark = b->next;
        LibVfree(&b->name);
        LibVfree(&b);
    }
    current_benchmark = 0;
}
