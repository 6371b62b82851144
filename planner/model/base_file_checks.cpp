// What makes a base file whole: how it ends, the records it may hold and the
// keys each record requires. A file cut short, or one that lost a line or a
// key, is refused before anything of it reaches the model: read as it
// stands it would be solved as another model.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <set>

#include "cs_model_files.h"
#include "model_file_internal.h"

namespace {

// The keys a record of a kind must carry, each with a value: the names the
// records are found by and every figure the writer puts in the record.
// Texts the writer leaves out when the model has none (a CPU model the
// database does not know, a disk's server, a vendor) are not required.
struct ChecksRequired {
    int record;
    int workload_kind;   // WORKLOAD records: which of their four kinds
    std::initializer_list<const char *> keys;
};

enum : int { checks_any = -1, checks_workload = 0, checks_disk, checks_traffic, checks_calls };

const ChecksRequired checks_required[] = {
    {MF_NET, checks_any, {"NAME", "SPEED", "LENGTH", "NODES", "LOAD", "THRESHOLD"}},
    {MF_BROUTER, checks_any, {"NAME"}},
    {MF_CPU, checks_any, {"NAME", "GROUP", "OS", "NCPU", "TOTAL_MEMORY", "PAGED_MEMORY", "ELAPSED_TIME", "FREE_PAGES",
                          "MOD_PAGES", "SYS_WS", "GWSO", "MEM_E", "BUFFER_CACHE_SIZE", "WRITE_AGGREGATION",
                          "INTERRUPT_CPU", "MPSYNCH", "OVERHEAD"}},
    {MF_ADAPTER, checks_any, {"NAME"}},
    {MF_SERVER, checks_any, {"NAME", "NO_CHANNEL"}},
    {MF_DISK, checks_any, {"NAME", "SEEK", "HDA_CACHE", "CHANNEL"}},
    {MF_DISKSET, checks_any, {"NAME", "TYPE", "SIZE"}},
    {MF_SERVED_DISK, checks_any, {"NODE", "NAME", "SERVER"}},
    {MF_CLASS, checks_any, {"NAME", "TYPE", "ATTRIBUTE", "LOAD_LIMIT", "GROWTH", "USERDEF_CPU", "USERDEF_IO"}},
    {MF_SUBCLASS, checks_any, {"NAME"}},
    {MF_SSERVER, checks_any, {"NAME"}},
    {MF_WORKLOAD, checks_workload, {"CPU", "CLASS", "USERS", "MPL", "THINK", "ARRIVAL_RATE", "CPU_TIME", "TOTIO",
                                    "PAGEFAULT", "TOTPFIO", "LOCKS", "PRIORITY", "BASE_PRIORITY", "SYSTEM_LOAD",
                                    "STATIC_LOAD", "WORKING_SET", "PRIVATE", "GLOBAL", "MEMA", "MEMB", "MEMC",
                                    "MEMD", "MEMV", "GBLOVLP"}},
    {MF_WORKLOAD, checks_disk, {"CPU", "CLASS", "DISK", "IOVZT", "IOSIZE", "READ", "PFIOVZT", "PFIOSIZE"}},
    {MF_WORKLOAD, checks_traffic, {"SOURCE", "SOURCE_CLASS", "PROTOCOL", "SIZE", "PACKETS"}},
    {MF_WORKLOAD, checks_calls, {"CPU", "CLASS", "SSERVER", "SYVZT", "ASYVZT", "TX_PACKETS", "TX_SIZE", "RX_PACKETS",
                                 "RX_SIZE", "PROTOCOL"}},
};

// The key codes a record carries with a value. SSERVER and SERVED_DISK
// records are read from their first line only.
std::set<int> checks_carried(const MfRecord &record) {
    std::set<int> codes;
    const bool first_only = record.code == MF_SSERVER || record.code == MF_SERVED_DISK;
    for (const std::string &line : record.lines) {
        MfWalk(record.code, line, [&](const MfKey *key, std::string_view, std::string_view, bool has) {
            if (has) codes.insert(key->code);
        });
        if (first_only) break;
    }
    return codes;
}

// The kind of a WORKLOAD record, told by the key that names its target.
int checks_workload_kind(const std::set<int> &codes) {
    if (codes.count(27) || codes.count(28)) return checks_traffic;   // SOURCE, SOURCE_CLASS
    if (codes.count(34)) return checks_calls;                         // SSERVER
    if (codes.count(3)) return checks_disk;                           // DISK
    return checks_workload;
}

// The first required key the record lacks, or null.
const char *checks_missing(const MfRecord &record) {
    const std::set<int> codes = checks_carried(record);
    const int kind = record.code == MF_WORKLOAD ? checks_workload_kind(codes) : checks_any;
    for (const ChecksRequired &required : checks_required) {
        if (required.record != record.code || required.workload_kind != kind) continue;
        for (const char *key : required.keys) {
            const MfKey *match = MfMatchKey(record.code, key);
            if (match && !codes.count(match->code)) return key;
        }
    }
    return nullptr;
}

const char *checks_record_name(int code) {
    static const char *const names[] = {"",        "NET",     "CPU",      "ADAPTER", "SERVER",
                                        "DISK",    "CLASS",   "WORKLOAD", "BROUTER", "CONNECT",
                                        "SUBCLASS", "DISKSET", "SSERVER", "SERVED_DISK", "BENCHMARK"};
    return code > 0 && code < static_cast<int>(std::size(names)) ? names[code] : "";
}

std::string checks_upper(std::string_view text) {
    std::string s(text);
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A record of no known keyword: the workload records' informative lines
// ("READSYS=...", with their one "NFS_OPS=..." continuation) and nothing
// else.
bool checks_informative(const MfRecord &record) {
    const std::string_view keyword = record.keyword;
    return keyword.substr(0, keyword.find('=')) == "READSYS" && record.lines.size() == 2 &&
           record.lines[1].rfind("NFS_OPS=", 0) == 0;
}

// The first continuation line of a record that begins another record (the
// line before it ends with "\" where it should not): its index, or 0.
std::size_t checks_swallowed(const MfRecord &record) {
    for (std::size_t i = 1; i < record.lines.size(); ++i) {
        const std::string &line = record.lines[i];
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && LibEncodeBasefileKey(line.substr(0, colon).c_str()) != 0) return i;
    }
    return 0;
}

}  // namespace

bool MfCheckBaseWhole(const char *path, const std::vector<MfRecord> &records, std::size_t first, const MfFileEnd &end) {
    if (end.last_line > 0 && !end.line_ended) {
        MfDamaged(path, end.last_line, "the file ends inside this line, which has no line end");
        return false;
    }
    if (end.inside_record) {
        MfDamaged(path, end.last_line, "the file ends inside a record: this line goes on with \"\\\" and no line follows");
        return false;
    }
    bool closed = false;
    for (std::size_t i = first; i < records.size(); ++i) {
        const MfRecord &record = records[i];
        if (closed) {
            MfDamaged(path, record.line, "a record follows the BENCHMARK record, which ends a base model file");
            return false;
        }
        if (const std::size_t i = checks_swallowed(record)) {
            MfDamaged(path, record.line + static_cast<long>(i),
                      "this line begins a record, yet the line before it goes on with \"\\\"");
            return false;
        }
        switch (record.code) {
        case 0:
            if (checks_informative(record)) continue;
            MfDamaged(path, record.line,
                      "\"" + record.keyword.substr(0, 40) + "\" is no record of a base model file" +
                          (checks_upper(record.keyword) == "MODEL" ? " (a header stands only at the beginning)"
                           : record.keyword.rfind("READSYS=", 0) == 0
                               ? " (a READSYS line is followed by its NFS_OPS line alone)"
                               : ""));
            return false;
        case MF_BENCHMARK: closed = true; continue;
        case MF_CONNECT:
            // Its fields are taken by place: the bridge or router first.
            if (record.lines.empty() || MfFields(record.lines.front()).size() < 2) {
                MfDamaged(path, record.line, "the CONNECT record names no bridge or router");
                return false;
            }
            continue;
        default: break;
        }
        if (const char *missing = checks_missing(record)) {
            MfDamaged(path, record.line, std::string("the ") + checks_record_name(record.code) + " record has no " + missing);
            return false;
        }
    }
    if (!closed) {
        MfDamaged(path, end.last_line, "the file ends before its BENCHMARK record, which closes every base model file");
        return false;
    }
    return true;
}
