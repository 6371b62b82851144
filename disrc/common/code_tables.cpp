// Encoders and decoders of the code tables. Keyword tables are walked in
// order and the first keyword the name abbreviates wins.
#include <cstring>
#include <string_view>

#include "lib_codes.h"
#include "lib_records.h"
#include "lib_text.h"

// Translates between names and integer codes for workloads, servers, benchmarks, disk sets,
// networks, adapters, operating systems and protocols. Most encoders copy the name, fold its case
// where their table needs it and walk a keyword table; the decoders look the code up and copy a
// name into the caller's buffer. Adapter, brouter and application names rely on model tables and
// counts defined elsewhere, which must be filled before those calls. Each pair has its own answer
// for unknown input, so encoding and decoding do not always round-trip. In this array the position
// is the code, so entries must keep their order.
const char *const os_table[LIB_OS_COUNT] = {
    "OS_UNDEFINED", "VMS",   "ULTRIX", "AXPOSF",     "AXPVMS",          "AXPNT",       "MSWIN16",
    "OSF",          "IBMAIX", "HPUX",  "SUNOS",      "SUNSOLARIS",      "SEQUENTDYNIXPTX", "PYRSNIDCOSX",
    "IRIX",         "INTNT", "LINUX",  "IA64VMS",    "ESX",             "IBMSharedPool", "SUNZONE",
};

// The index is the protocol code. The null after the last name is not a protocol, and both loops
// and lookups here stop before it.
const char *const protocol_table[LIB_PROTOCOL_COUNT + 1] = {
    "OTHER",   "SCS",     "NSP/DECNET", "OSI/DECNET", "TCP/IP",   "UDP/IP", "LAT", "SPANNING",
    "SROUTE",  "IPX/SPX", "IPX/NCP",    "ATP/DDP",    "ADSP/DDP", "ALL",    nullptr,
};

// LibDecodeBrouter does not read these names; it takes its models from dec_brs_device.
const char *const brouter_table[LIB_BROUTER_COUNT] = {
    "GENERIC_BROUTER", "DECB90",    "LANB100",   "LANB150",   "LANB200", "DECB510",     "DECB520", "DECB600",
    "DECB610",         "DECB620",   "DECR100",   "DECR150",   "DECR200", "DECR250",     "DECW500", "DECR2000",
    "DECNIS500",       "DECNIS600", "CISCO_AGS", "PROTEON4100", "DECB500", "GIGASWITCH",
};

namespace {

// Longer names are cut here. No keyword comes near this length, so a cut name cannot match one,
// but an operating-system marker beyond it is not seen.
constexpr std::size_t kCodesNameRoom = 63;           // names the encoders look at
constexpr std::size_t kCodesApplicationRoom = 1023;  // application names

// minimum is the shortest abbreviation accepted. It is at least 1 in every table, which keeps an
// empty name from matching the first row.
struct CodesKeyword {
    const char *keyword;
    std::size_t minimum;
    int code;
};

struct CodesName {
    int code;
    const char *name;
};

// The keyword abbreviation rule: at least `minimum` characters, no longer
// than the keyword, and equal to the keyword's beginning.
bool codes_abbreviates(std::string_view text, std::string_view keyword, std::size_t minimum) {
    return text.size() >= minimum && text.size() <= keyword.size() && keyword.substr(0, text.size()) == text;
}

// Row order decides when an abbreviation fits several keywords. The text must already be in the
// table's case, since the comparison is exact.
template <std::size_t N>
int codes_encode(std::string_view text, const CodesKeyword (&table)[N], int fallback) {
    for (const CodesKeyword &row : table)
        if (codes_abbreviates(text, row.keyword, row.minimum)) return row.code;
    return fallback;
}

// Copies without a size check, so the buffer must hold the longest name or the fallback. For
// workloads that is "Single-Threaded Server", 23 bytes with the terminator.
template <std::size_t N>
char *codes_decode(int code, const CodesName (&table)[N], const char *fallback, char *buffer) {
    const char *name = fallback;
    for (const CodesName &row : table)
        if (row.code == code) {
            name = row.name;
            break;
        }
    std::strcpy(buffer, name);
    return buffer;
}

// A bounded copy of the caller's name, changed only in the copy.
template <std::size_t Room>
struct CodesCopy {
    // A null name becomes an empty one, which then takes the encoder's fallback. strnlen keeps the
    // scan within Room, so a long name is cut rather than overrunning text.
    explicit CodesCopy(const char *name) {
        const char *source = name ? name : "";
        const std::size_t len = strnlen(source, Room);
        std::memcpy(text, source, len);
        text[len] = '\0';
    }
    // Measures the text anew on each call, so trimming done in place is seen. The view points into
    // this object and must not outlive it.
    std::string_view view() const { return text; }
    char text[Room + 1];
};
using CodesNameCopy = CodesCopy<kCodesNameRoom>;

// "open" gives 16 and "open-gmpl" 13, because the longer text no longer fits the shorter keyword.
// "open-" fits neither: it is too long for the first and below the second's minimum of 9. The
// minimum of 10 for the two "virtual" keywords reaches past their common beginning.
constexpr CodesKeyword codes_workload_keywords[] = {
    {"interactive", 5, 1},         {"subprocess", 5, 2},       {"detached", 3, 3},
    {"batch", 3, 4},               {"network", 3, 5},          {"multi-threaded server", 3, 8},
    {"single-threaded server", 3, 7}, {"virtual cpu", 10, 19}, {"virtual machine", 10, 6},
    {"transaction", 11, 9},        {"fnvz", 4, 9},             {"transaction-gmpl", 16, 14},
    {"fnvz-gmpl", 9, 14},          {"istack", 3, 10},          {"mscp", 4, 11},
    {"closed", 6, 15},             {"open", 4, 16},            {"open-gmpl", 9, 13},
    {"pc_client", 7, 17},          {"pc_server", 7, 18},
};
// Keyword aliases share a code, so "fnvz" encodes to 9 and comes back as "Transaction".
constexpr CodesName codes_workload_names[] = {
    {1, "Interactive"},      {2, "Subprocess"},       {3, "Detached"},
    {4, "Batch"},            {5, "Network"},          {8, "Multi-Threaded Server"},
    {7, "Single-Threaded Server"}, {19, "Virtual CPU"}, {6, "Virtual Machine"},
    {9, "Transaction"},      {14, "Transaction-gmpl"}, {10, "Istack"},
    {11, "Mscp"},            {15, "Closed"},          {16, "Open"},
    {13, "Open-gmpl"},       {17, "Pc_Client"},       {18, "Pc_Server"},
};

constexpr CodesKeyword codes_server_keywords[] = {
    {"multithread", 1, 1}, {"singlethread", 2, 2}, {"virtual cpu", 10, 3}};
constexpr CodesName codes_server_names[] = {{1, "Multithread"}, {2, "Singlethread"}, {3, "Virtual CPU"}};

// The minimum of "specint2000" stops short of its last digit, so "specint200" fits both that row
// and "specint2006"; the earlier row wins and gives 8. Swapping the rows would change the result.
constexpr CodesKeyword codes_benchmark_keywords[] = {
    {"vups", 3, 1},         {"mips", 3, 2},         {"specmark", 8, 3},
    {"specint92", 9, 4},    {"specfp92", 8, 5},     {"specint95", 9, 6},
    {"specfp95", 8, 7},     {"specint2000", 10, 8}, {"specint2006", 10, 10},
    {"specintrate2000", 14, 12}, {"specintrate2006", 14, 13}, {"specfp2000", 9, 9},
    {"tps", 3, 14},
};
constexpr CodesName codes_benchmark_names[] = {
    {1, "VUPS"},         {2, "MIPS"},         {3, "SPECmark"},        {4, "SPECint92"},
    {5, "SPECfp92"},     {6, "SPECint95"},    {7, "SPECfp95"},        {8, "SPECint2000"},
    {10, "SPECint2006"}, {12, "SPECintRate2000"}, {13, "SPECintRate2006"}, {9, "SPECfp2000"},
    {14, "TPS"},
};

// RAID levels must be given with their suffix: "RAID0" is shorter than the minimum of 8 and
// matches nothing, while "RAID01/H" is enough for code 8.
constexpr CodesKeyword codes_diskset_keywords[] = {
    {"CBVS", 3, 2},      {"HBVS", 3, 1},      {"STRIPE", 3, 3},    {"NONE", 3, 0},
    {"RAID0/HB", 8, 4},  {"RAID0/CB", 8, 5},  {"RAID1/HB", 8, 6},  {"RAID1/CB", 8, 7},
    {"RAID01/HB", 8, 8}, {"RAID01/CB", 8, 9}, {"RAID3/HB", 8, 10}, {"RAID3/CB", 8, 11},
    {"RAID5/HB", 8, 12}, {"RAID5/CB", 8, 13}, {"RAID6/HB", 8, 14}, {"RAID6/CB", 8, 15},
};
constexpr CodesName codes_diskset_names[] = {
    {2, "CBVS"},      {1, "HBVS"},      {3, "Stripe"},    {0, "None"},
    {4, "RAID0/HB"},  {5, "RAID0/CB"},  {6, "RAID1/HB"},  {7, "RAID1/CB"},
    {8, "RAID01/HB"}, {9, "RAID01/CB"}, {10, "RAID3/HB"}, {11, "RAID3/CB"},
    {12, "RAID5/HB"}, {13, "RAID5/CB"}, {14, "RAID6/HB"}, {15, "RAID6/CB"},
};

// One letter is enough because the four keywords begin differently; a new keyword sharing a first
// letter would need larger minimums.
constexpr CodesKeyword codes_migration_keywords[] = {
    {"NONE", 1, 0}, {"VEST", 1, 1}, {"RECOMPILE", 1, 2}, {"OPTIMIZE", 1, 3}};
constexpr CodesName codes_migration_names[] = {{0, "NONE"}, {1, "VEST"}, {2, "RECOMPILE"}, {3, "OPTIMIZE"}};

constexpr CodesKeyword codes_growth_keywords[] = {{"LINEAR", 1, 0}, {"COMPOUND", 1, 1}};
constexpr CodesName codes_growth_names[] = {{0, "Linear"}, {1, "Compound"}};

// Minimums equal to the keyword's length, as for FDDI or CI, demand the whole word, while "ETHER"
// and "TOKE" are accepted as short forms.
constexpr CodesKeyword codes_net_keywords[] = {
    {"ETHERNET", 5, LIB_NET_ETHERNET}, {"FDDI", 4, LIB_NET_FDDI},   {"CI", 2, LIB_NET_CI},
    {"MC", 2, LIB_NET_MC},             {"TOKENRING", 4, LIB_NET_TOKENRING}, {"SCSI", 4, LIB_NET_SCSI},
    {"DSSI", 4, LIB_NET_DSSI},         {"FC", 2, LIB_NET_FC},       {"GSMI", 4, LIB_NET_GSMI},
    {"POINT", 5, LIB_NET_POINT},
};
constexpr CodesName codes_net_names[] = {
    {LIB_NET_CI, "CI"},     {LIB_NET_DSSI, "DSSI"},           {LIB_NET_FDDI, "FDDI"},
    {LIB_NET_ETHERNET, "ETHERNET"}, {LIB_NET_SCSI, "SCSI"}, {LIB_NET_TOKENRING, "TOKENRING"},
    {LIB_NET_POINT, "POINT"}, {LIB_NET_MC, "MC"},             {LIB_NET_GSMI, "GSMI"},
    {LIB_NET_FC, "FC"},
};

// Texts an operating-system name is tested for, in this order; the order
// settles names that hold more than one of them.
constexpr CodesName codes_os_markers[] = {
    {0, "UNDEFINED"}, {4, "AXPVMS"},  {17, "IA64VMS"},   {1, "VMS"},       {2, "ULTRIX"},
    {3, "AXPOSF"},    {3, "OSF1"},    {5, "AXPNT"},      {15, "INTNT"},    {6, "MSWIN16"},
    {3, "OSF"},       {8, "IBMAIX"},  {8, "AIX"},        {16, "LINUX"},    {9, "HPUX"},
    {9, "UX"},        {10, "SUNOS"},  {11, "SUNSOLARIS"}, {11, "SOLARIS"}, {13, "DCOS"},
    {13, "OSX"},      {12, "DYNIXPTX"}, {12, "DYNIX"},   {12, "DYNIX/PTX"}, {12, "PTX"},
    {13, "DC/OSX"},   {14, "IRIX"},   {18, "ESX"},       {19, "IBMSHAREDPOOL"}, {20, "SUNZONE"},
};

// The adapter table of a network type, with its count; null for types
// without one.
DevModelEntry *codes_adapter_table(int net_type, std::int64_t *count) {
    // count is set on every path, so callers can use it even with a null table. The counts are
    // read at call time, and the returned table remains owned by its definer.
    switch (net_type) {
    case LIB_NET_CI: *count = no_dec_ci; return dec_ci_adapter;
    case LIB_NET_DSSI: *count = no_dec_dssi; return dec_dssi_adapter;
    case LIB_NET_FDDI: *count = no_dec_fddi; return dec_fddi_adapter;
    case LIB_NET_ETHERNET: *count = no_dec_ni; return dec_ni_adapter;
    case LIB_NET_SCSI: *count = no_dec_scsi; return dec_scsi_adapter;
    case LIB_NET_MC: *count = no_dec_mc; return dec_mc_adapter;
    case LIB_NET_FC: *count = no_dec_fc; return dec_fc_adapter;
    default: *count = 0; return nullptr;
    }
}

// The model name of an entry, "UNKNOWN" when the table has no such entry or
// the name is empty.
char *codes_model_name(const DevModelEntry *table, std::int64_t count, int index, char *buffer) {
    const char *name = "UNKNOWN";
    // The table pointer and the index are tested before the entry is touched; the order of these
    // conditions matters.
    if (table && index >= 0 && index <= count && table[index].model[0]) name = table[index].model;
    std::strcpy(buffer, name);
    return buffer;
}

}  // namespace

// An unrecognized or null name yields 7, the same code as "single-threaded server", so callers
// cannot tell the two apart.
int LibEncodeType(const char *name) {
    CodesNameCopy copy(name);
    LibLCase(copy.text);
    return codes_encode(copy.view(), codes_workload_keywords, 7);
}

// Codes without a row, such as 12, decode to "All".
char *LibDecodeType(int code, char *buffer) { return codes_decode(code, codes_workload_names, "All", buffer); }

// Lowercases the caller's own string, so it must be writable. One letter is enough for
// "multithread", but "s" alone is below the minimum of 2 and gives 0.
int LibEncodeServerType(char *name) {
    if (!name) return 0;
    LibLCase(name);
    return codes_encode(std::string_view(name, strnlen(name, kCodesNameRoom)), codes_server_keywords, 0);
}

char *LibDecodeServerType(int code, char *buffer) {
    return codes_decode(code, codes_server_names, "Unknown", buffer);
}

int LibEncodeBenchmarkName(const char *name) {
    CodesNameCopy copy(name);
    LibLCase(copy.text);
    return codes_encode(copy.view(), codes_benchmark_keywords, 0);
}

char *LibDecodeBenchmarkName(int code, char *buffer) {
    return codes_decode(code, codes_benchmark_names, "none", buffer);
}

// Unknown names give -1 because 0 already means "NONE". Decoding that -1 still produces "None".
int LibEncodeDiskSetType(const char *name) {
    CodesNameCopy copy(name);
    LibUCase(copy.text);
    return codes_encode(copy.view(), codes_diskset_keywords, -1);
}

char *LibDecodeDiskSetType(int code, char *buffer) {
    return codes_decode(code, codes_diskset_names, "None", buffer);
}

// The case is not folded, so the name must come in capitals: "R" gives 2, but "recompile" gives 4,
// the code for no match.
int LibEncodeMigrationType(const char *name) {
    const CodesNameCopy copy(name);
    return codes_encode(copy.view(), codes_migration_keywords, 4);
}

char *LibDecodeMigrationType(int code, char *buffer) {
    return codes_decode(code, codes_migration_names, "UNKNOWN", buffer);
}

// Trimming comes before matching because a leading blank would spoil the comparison. " lin "
// becomes "LIN" and gives 0; no match gives 2.
int LibEncodeGrowthType(const char *name) {
    CodesNameCopy copy(name);
    LibTrim(copy.text);
    LibUCase(copy.text);
    return codes_encode(copy.view(), codes_growth_keywords, 2);
}

char *LibDecodeGrowthType(int code, char *buffer) {
    return codes_decode(code, codes_growth_names, "Unknown", buffer);
}

// Uses the larger copy, since application names may be longer than 63 characters. 0 stands for an
// empty name as well as for an index beyond no_alphas.
int LibEncodeApplicationName(const char *name) {
    CodesCopy<kCodesApplicationRoom> copy(name);
    LibTrim(copy.text);
    LibUCase(copy.text);
    // Tested after trimming, so a name of blanks also ends here and never reaches GetAlphaMatch.
    if (copy.text[0] == '\0') return 0;
    const int index = GetAlphaMatch(copy.text, "", "", "");
    return index > no_alphas ? 0 : index;
}

// Matches capitals only, like LibEncodeMigrationType; "FDDI" is found, "fddi" gives 0.
int LibEncodeNetType(const char *name) {
    const CodesNameCopy copy(name);
    return codes_encode(copy.view(), codes_net_keywords, 0);
}

char *LibDecodeNetTypeCode(int code, char *buffer) {
    return codes_decode(code, codes_net_names, "UNKNOWN", buffer);
}

// Token ring and GSMI have one fixed model each and ignore the index. Other types go through their
// adapter table, and a type without one ends as "UNKNOWN".
char *LibDecodeAdapterType(int index, int net_type, char *buffer) {
    switch (net_type) {
    case LIB_NET_TOKENRING: std::strcpy(buffer, "DEQRA"); return buffer;
    case LIB_NET_GSMI: std::strcpy(buffer, "GSMI"); return buffer;
    default: break;
    }
    std::int64_t count = 0;
    const DevModelEntry *table = codes_adapter_table(net_type, &count);
    return codes_model_name(table, count, index, buffer);
}

// Fills two buffers and returns model. A point-to-point link is settled first as network "WAN"
// with model "NONE", although LibDecodeNetTypeCode alone would name that type "POINT".
char *LibDecodeAdapterTypeFull(int index, int net_type, char *model, char *network) {
    if (net_type == LIB_NET_POINT) {
        std::strcpy(network, "WAN");
        std::strcpy(model, "NONE");
        return model;
    }
    LibDecodeAdapterType(index, net_type, model);
    switch (net_type) {
    case LIB_NET_CI: case LIB_NET_DSSI: case LIB_NET_FDDI: case LIB_NET_ETHERNET: case LIB_NET_SCSI:
    case LIB_NET_TOKENRING: case LIB_NET_MC: case LIB_NET_GSMI: case LIB_NET_FC:
        LibDecodeNetTypeCode(net_type, network);
        break;
    // Callers that may pass other types must preset network, or they will read whatever it held
    // before.
    default:
        break;   // the network buffer is left as it was
    }
    return model;
}

int LibEncodeBrouter(const char *model) { return LibMapBridgeRouterSwitch(0, nullptr, model); }

char *LibDecodeBrouter(int index, char *buffer) {
    return codes_model_name(dec_brs_device, no_dec_brs, index, buffer);
}

char *LibDecodeBrsType(int index, char *buffer) { return LibDecodeBrouter(index, buffer); }

// Searches for a marker anywhere in the name, unlike the keyword encoders, which compare from the
// beginning. "Red Hat Linux" therefore gives 16. No match gives 0, the same as "UNDEFINED".
int LibEncodeOSName(const char *name) {
    CodesNameCopy copy(name);
    LibUCase(copy.text);
    for (const CodesName &marker : codes_os_markers)
        if (copy.view().find(marker.name) != std::string_view::npos) return marker.code;
    return 0;
}

// Any code outside the table decodes to "OS_UNDEFINED", including negative ones.
char *LibDecodeOSName(int code, char *buffer) {
    std::strcpy(buffer, code >= 0 && code < LIB_OS_COUNT ? os_table[code] : os_table[0]);
    return buffer;
}

// Uppercases the caller's string in place, so it must be writable. 0 means "OTHER", an empty or
// null name, or no match.
int LibEncodeProtocol(char *name) {
    if (!name || *name == '\0') return 0;
    LibUCase(name);
    // Each row is tried with the arguments both ways round, and the lowest index that matches
    // wins, so reordering protocol_table can change results as well as codes.
    for (int i = 0; i < LIB_PROTOCOL_COUNT; ++i)
        if (LibFindSubStr(protocol_table[i], name) || LibFindSubStr(name, protocol_table[i])) return i;
    return 0;
}

// The upper bound leaves out the closing null entry, which strcpy could not take. Index 0 and
// anything out of range become "OTHER".
char *LibDecodeProtocol(int index, char *buffer) {
    std::strcpy(buffer, index >= 1 && index < LIB_PROTOCOL_COUNT ? protocol_table[index] : protocol_table[0]);
    return buffer;
}
