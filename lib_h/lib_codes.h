// Code tables: encoders that turn the names used in files, databases and
// dialogs into the integer codes kept in records, and decoders that write
// the names back into a caller's buffer (which holds the longest name of its
// table). Nothing here reports anything.
//
// The device model tables and the Alpha migration table are loaded by the
// programs that read the reference databases; their storage lives here so
// that this library links below every other. They are empty until loaded.
#pragma once

#include <cstdint>

#include "dev_model.h"

// Operating systems by code.
inline constexpr int LIB_OS_COUNT = 21;
extern const char *const os_table[LIB_OS_COUNT];
// Protocol names by index, ended by a null entry.
inline constexpr int LIB_PROTOCOL_COUNT = 14;
extern const char *const protocol_table[LIB_PROTOCOL_COUNT + 1];
// The built-in names of bridge, router and switch models by index.
inline constexpr int LIB_BROUTER_COUNT = 22;
extern const char *const brouter_table[LIB_BROUTER_COUNT];

// Network type codes, shared by nets and adapters; 0 is unknown.
enum : int {
    LIB_NET_CI = 1,
    LIB_NET_DSSI = 2,
    LIB_NET_FDDI = 3,
    LIB_NET_ETHERNET = 4,
    LIB_NET_SCSI = 6,
    LIB_NET_TOKENRING = 7,
    LIB_NET_POINT = 8,
    LIB_NET_MC = 9,
    LIB_NET_GSMI = 10,
    LIB_NET_FC = 11,
};

// Workload types: unknown names give 7; unknown codes "All".
int LibEncodeType(const char *name);
char *LibDecodeType(int code, char *buffer);

// Server types: lower-cases the caller's text; unknown names give 0.
int LibEncodeServerType(char *name);
char *LibDecodeServerType(int code, char *buffer);

// CPU benchmarks: unknown names give 0; unknown codes "none".
int LibEncodeBenchmarkName(const char *name);
char *LibDecodeBenchmarkName(int code, char *buffer);

// Disk-set types: unknown names give -1; unknown codes "None".
int LibEncodeDiskSetType(const char *name);
char *LibDecodeDiskSetType(int code, char *buffer);

// Migration types (case-sensitive): unknown names give 4.
int LibEncodeMigrationType(const char *name);
char *LibDecodeMigrationType(int code, char *buffer);

// Growth types: unknown names give 2.
int LibEncodeGrowthType(const char *name);
char *LibDecodeGrowthType(int code, char *buffer);

// Index of an application type in the Alpha migration table; 0 when empty
// or unknown.
int LibEncodeApplicationName(const char *name);

// Network types (case-sensitive): unknown names give 0.
int LibEncodeNetType(const char *name);
// The name of a network type code: "UNKNOWN" for codes not listed above.
char *LibDecodeNetTypeCode(int code, char *buffer);
// The name of a net record's type: an empty text and null without a record.
template <typename Net>
char *LibDecodeNetType(const Net *net, char *buffer) {
    if (!net) {
        buffer[0] = '\0';
        return nullptr;
    }
    return LibDecodeNetTypeCode(net->net_type, buffer);
}

// The model name of adapter `index` of the network type's table; "UNKNOWN"
// when the table has no such entry or its model name is empty.
char *LibDecodeAdapterType(int index, int net_type, char *buffer);
// As LibDecodeAdapterType for the model, and the network's name; type 8 is
// "WAN" with model "NONE"; another type writes only the model "UNKNOWN".
char *LibDecodeAdapterTypeFull(int index, int net_type, char *model, char *network);

// Bridge, router and switch models of the device table.
int LibEncodeBrouter(const char *model);
char *LibDecodeBrouter(int index, char *buffer);
char *LibDecodeBrsType(int index, char *buffer);

// Operating systems: unknown names give 0; unknown codes "OS_UNDEFINED".
int LibEncodeOSName(const char *name);
char *LibDecodeOSName(int code, char *buffer);

// Protocols: upper-cases the caller's text; 0 for a null, empty or unknown
// text. Unknown indexes give "OTHER".
int LibEncodeProtocol(char *name);
char *LibDecodeProtocol(int index, char *buffer);

// --- Device model tables -------------------------------------------------

// Adapter tables of the network types CI, DSSI, FDDI, Ethernet (NI), SCSI,
// MC and FC, and the bridge/router/switch table, each with its count of
// entries (numbered from 1; the arrays hold count + 2 entries).
extern DevModelEntry *dec_ci_adapter;
extern DevModelEntry *dec_dssi_adapter;
extern DevModelEntry *dec_fddi_adapter;
extern DevModelEntry *dec_ni_adapter;
extern DevModelEntry *dec_scsi_adapter;
extern DevModelEntry *dec_mc_adapter;
extern DevModelEntry *dec_fc_adapter;
extern DevModelEntry *dec_brs_device;
extern std::int64_t no_dec_ci, no_dec_dssi, no_dec_fddi, no_dec_ni, no_dec_scsi, no_dec_mc, no_dec_fc,
    no_dec_brs;

// Replaces a table with entry 0 (the default model "UNKNOWN") followed by
// `count` copies from `entries`.
void LibDevTableLoad(DevModelEntry **table, std::int64_t *count, const DevModelEntry *entries,
                     std::int64_t entry_count);
// Frees a table and sets its count to 0.
void LibDevTableFree(DevModelEntry **table, std::int64_t *count);
// Frees every device table here (tests).
void LibResetDeviceTables();

// Index (from 1) into dec_brs_device: with the flag set, the first entry
// whose number is 0; otherwise, or when there is none, the first entry whose
// vendor (when a non-empty vendor is given) and model name equal the texts
// exactly. 0 when nothing matches or the model is null.
int LibMapBridgeRouterSwitch(int free_slot, const char *vendor, const char *model);

// --- Alpha migration table -----------------------------------------------

// Texts of entries 1 to no_alphas (entry 0 an empty text); null arrays and
// 0 entries until a migration database is loaded.
extern char **alpha_appl_type;
extern char **alpha_trans_path;
extern char **alpha_source_cpu;
extern char **alpha_dest_cpu;
extern int no_alphas;

struct AlphaMigrationEntry {
    const char *appl_type;
    const char *trans_path;
    const char *source_cpu;
    const char *dest_cpu;
};

// Replaces the table with `count` entries of empty texts.
void LibAlphaTableAllocate(int count);
// Sets entry `index` (1 to no_alphas); null texts become empty. 1, or 0 for
// an index outside the table.
int LibAlphaTableSet(int index, const AlphaMigrationEntry &entry);
// Frees the table and sets no_alphas to 0.
void LibResetAlphaTable();

// The index (from 1) of the first entry whose texts equal every non-empty
// argument (case-sensitive); no_alphas + 1 when none matches.
int GetAlphaMatch(const char *appl_type, const char *trans_path, const char *source_cpu,
                  const char *dest_cpu);
