// The planner's model store: scenario lists of nodes, devices, class and
// subclass definitions and the per-node and per-class records that stand for
// them, chained behind the common LibStorageRecord head.
//
// Ownership. A list-level record (node, net, adapter, disk server, disk,
// software server, bridge/router, definition) owns its name. Per-node and
// per-class entries and a node's class records share the name of the record
// they stand for and own only their attribute block. TOTAL_NODE's device
// lists are the scenario list's own lists, and a node's TOTAL_CLASS record
// takes the node's disk and server lists: both alias, neither ever frees
// them. Deleting a list-level record deletes the entries that link to it
// first.
//
// Operations answer 1 for success and 0 after reporting through a message
// key, unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "cs_model_counts.h"
#include "lib_records.h"

// --- Record kinds ------------------------------------------------------------

enum CsRecordKind : int {
    CPU_RECORD = 1,
    NET_RECORD = 2,
    NODE_NET_RECORD = 3,
    ADAPTER_RECORD = 4,
    NODE_ADAPTER_RECORD = 5,
    SERVER_RECORD = 6,
    NODE_SERVER_RECORD = 7,
    DISK_RECORD = 8,
    NODE_DISK_RECORD = 9,
    SSERVER_RECORD = 10,
    NODE_SSERVER_RECORD = 11,
    CLASSDEF_RECORD = 12,
    CLASS_RECORD = 13,
    LIST_RECORD = 14,
    SUBCLASS_RECORD = 15,
    SUBCLASSDEF_RECORD = 16,
    BROUTER_RECORD = 17,
    NODE_BROUTER_RECORD = 18,
    NET_CELL_RECORD = 19,
    AUX_CELL_RECORD = 20,
    BROUTER_NET_CELL_RECORD = 21,
    PLAIN_RECORD = 22,
    NETWORK_READER_RECORD = 23,
};

// device_code of a device record.
enum : int {
    CS_DEV_DISK = 1,
    CS_DEV_SERVER = 3,
    CS_DEV_ADAPTER = 4,
    CS_DEV_NET = 6,
    CS_DEV_SSERVER = 7,
    CS_DEV_BROUTER = 99,
};

// node_state and node_origin.
enum : int { CS_NODE_MEASURED = 1, CS_NODE_CHANGED = 2, CS_NODE_MODELED = 3, CS_NODE_EXPANDED = 6 };

// Indexes of CsNode::adapter_counts by bus kind.
enum : int {
    CS_BUS_CI = 0,
    CS_BUS_NI = 1,
    CS_BUS_DSSI = 2,
    CS_BUS_FDDI = 3,
    CS_BUS_SCSI = 4,
    CS_BUS_SPARE = 5,
    CS_BUS_MC = 6,
    CS_BUS_GSMI = 7,
    CS_BUS_FC = 8,
    CS_BUS_KINDS = 9,
};

// Entries of CsNode::memory_block.
enum : int { CS_MEM_MPW_LIMIT = 0, CS_MEM_FREELIM = 1, CS_MEM_SCS_MAXMSG = 2, CS_MEM_LOCKDIRWT = 3 };
inline constexpr int CS_MEMORY_BLOCK = 14;

inline constexpr int CS_SELECTION_ROOM = 1024;   // a class definition's selection texts
inline constexpr int CS_LIST_NAME_ROOM = 1024;   // list, class, subclass names (at least)
inline constexpr int CS_DEVICE_NAME_ROOM = 128;  // device and node names (at least)
inline constexpr int CS_TEXT_ROOM = 64;          // vendor texts
inline constexpr int CS_BROUTER_NET_LIMIT = 200; // shared-net count that refuses a connection

struct VwGuiGeometry;   // vw_geometry.h; released with its record
struct VwObject;        // the configuration views' drawn object (pl_view.h)

// --- Connection cells ----------------------------------------------------------

// A net and a bridge/router that are connected each hold one cell naming the
// other in their `connections` list.
struct SpnCell {
    SpnCell *next;
    SpnCell *prev;
    LibStorageRecord *peer;
};

// A bridge/router's cell naming one connected net by its number.
struct CsNetCell : LibStorageRecord {};

// --- Attribute blocks ------------------------------------------------------------

struct CsNetBlock {
    int net_type;
    int attached_nodes;
    void *model_cells;   // the queueing model's per-net cells (not owned here)
    double speed;
    double length;
    double traffic;
    double threshold;
    char vendor[CS_TEXT_ROOM];
    char *device_text;   // measured devices on the bus, "+a+b+" (owned)
    char *node_names;    // measured nodes attached, "a+b+" (owned)
};

struct CsAdapterBlock {
    int adapter_type;   // index into the bus kind's table; -1 a model not in it
    char vendor[CS_TEXT_ROOM];
};

struct CsServerBlock {
    int channels;
    char server_model[9];
    char host_kind[9];
    char vendor[CS_TEXT_ROOM];
    double channel_util[10];   // model result: utilisation of ports 0 to 9 (fractions)
};

// The I/O figures of a disk entry; a list-level disk's block begins with them.
struct CsIoBlock {
    double io_visits;
    double pf_visits;
    double io_size;
    double pf_io_size;
    double io_rate;
    double hda_cache;
    double seek_time;
    double read_fraction;
    double figures[4];
    double serial;       // serial weight: the share of a visit on the response path
    int member_mark;     // -1 while a member of a typed disk set is set apart, else 0
};

struct CsDiskBlock {
    CsIoBlock io;
    int disk_type;
    int diskset_size;   // below 0: not a logical disk
    int chunk_size;     // a disk set's chunk, in 512-byte blocks (0 none)
    int channel;
    char vendor[CS_TEXT_ROOM];
    int diskset_type;   // 0 plain disk, else the set's type code
    char volume[CS_TEXT_ROOM];   // the measured volume label
    int has_members;             // `attach` holds member cells (owned), not a set
    int default_mechanics;       // a disk without a model of its own, read from a
                                 // model file written before such disks were served
                                 // at their measured time: served as then (the
                                 // default seek, latency and transfer of its type)
};

// A software server's block and a software-server entry's call block.
struct CsCallBlock {
    int sserver_type;
    double sync_visits;
    double async_visits;
    double tx_packets;
    double tx_size;
    double rx_packets;
    double rx_size;
    int protocol;
    double service_time;   // a software server's: its service time per call (ms), model result
};

struct CsBrouterBlock {
    int brouter_type;   // 1 BROUTER, 2 BRIDGE, 3 ROUTER, 4 SWITCH
    int brouter_model;  // index into dec_brs_device
    int brouter_net_count;
    int spare;
    char vendor[CS_TEXT_ROOM];
    CsNetCell *brouter_net_cells;
};

// The small block of a node's net, adapter and bridge/router entries.
struct CsSmallBlock {
    int spare;
    double figures[4];
};

// --- Records -----------------------------------------------------------------------

struct CsNode;
struct CsClass;
struct CsClassDef;
struct CsSubclassDef;

// Every net, adapter, disk server, disk, software server and bridge/router, at
// list level and as a per-node or per-class entry.
struct CsDeviceRecord : LibStorageRecord {
    double stats[5];                // utilisation, a rate, throughput, response, one more
    int device_code;
    LibStorageRecord *link;         // entry -> list-level record; member cell -> member disk
    LibStorageRecord *owner;
    LibStorageRecord *attach;
    VwGuiGeometry *geometry;
    VwObject *view_object;          // the first view object showing the record (views)
    LibStorageRecord *routes;       // a list-level adapter's cached routes (kind 19, owned)
    void *attributes;               // the kind's block
    SpnCell *connections;
    int own_name;                   // 1 when the name text is the record's own

    CsDeviceRecord *Next() const { return static_cast<CsDeviceRecord *>(next); }
    CsNetBlock *Net() const { return static_cast<CsNetBlock *>(attributes); }
    CsAdapterBlock *Adapter() const { return static_cast<CsAdapterBlock *>(attributes); }
    CsServerBlock *Server() const { return static_cast<CsServerBlock *>(attributes); }
    CsIoBlock *Io() const { return static_cast<CsIoBlock *>(attributes); }
    CsDiskBlock *Disk() const { return static_cast<CsDiskBlock *>(attributes); }
    CsCallBlock *Call() const { return static_cast<CsCallBlock *>(attributes); }
    CsBrouterBlock *Brouter() const { return static_cast<CsBrouterBlock *>(attributes); }
};
using CsNet = CsDeviceRecord;
using CsNodeNet = CsDeviceRecord;
using CsAdapter = CsDeviceRecord;
using CsNodeAdapter = CsDeviceRecord;
using CsServer = CsDeviceRecord;
using CsNodeServer = CsDeviceRecord;
using CsDisk = CsDeviceRecord;
using CsNodeDisk = CsDeviceRecord;
using CsSserver = CsDeviceRecord;
using CsNodeSserver = CsDeviceRecord;
using CsBrouter = CsDeviceRecord;
using CsNodeBrouter = CsDeviceRecord;

// A class's traffic entry.
struct CsTraffic {
    CsTraffic *next;
    char *destination;
    int protocol;
    double packets;
    double size;
};

// The workload figures of a class or subclass record, per transaction, and
// the figures the classification and the model keep beside them.
struct CsWorkload {
    double user_count, think_time, cpu_time, transactions, locks, working_set, private_pages,
        global_pages, total_io, total_pf_io, page_faults, read_share, priority, base_priority, mpl,
        system_load, static_load, mem_a, mem_b, mem_c, mem_d, mem_v, global_overlap, growth;
    double io_size, pf_io_size, memory_mpl, memory_mpl_2;
    double cache_hits, cache_misses, cache_hit_ratio;
    double results[8];   // model results added to the figures
};

// Where a class's (subclass's) response time goes, in milliseconds per
// transaction: residence and waiting part at each kind of centre, then the
// serving and software delays. The model run fills it.
enum : int {
    CS_RT_CPU = 0,
    CS_RT_CPU_WAIT,
    CS_RT_ADAPTER,
    CS_RT_ADAPTER_WAIT,
    CS_RT_NET,
    CS_RT_NET_WAIT,
    CS_RT_CHANNEL,
    CS_RT_CHANNEL_WAIT,
    CS_RT_DISK,
    CS_RT_DISK_WAIT,
    CS_RT_SERVER,
    CS_RT_SERVER_WAIT,
    CS_RT_SSERVER,
    CS_RT_SSERVER_WAIT,
    CS_RT_SERVING_DELAY,
    CS_RT_SOFTWARE_DELAY,
    CS_RT_COUNT,
};

struct CsSubclass : LibStorageRecord {
    double cpu_util, rate2, arrival_rate, response_time, stat5;
    double breakdown[CS_RT_COUNT];
    // The model run's centre where an open workload's demand passes what
    // the centre can do for it: no steady state, no response time (reports
    // show "SAT"); 0 when it has one.
    int saturated;
    CsSubclassDef *subclass_def;
    CsClass *owning_class;
    CsNodeDisk *disks;
    CsNodeServer *servers;
    CsNodeSserver *sservers;
    CsWorkload w;

    CsSubclass *Next() const { return static_cast<CsSubclass *>(next); }
};

struct CsClass : LibStorageRecord {
    double cpu_util, rate2, arrival_rate, response_time, stat5;
    double breakdown[CS_RT_COUNT];
    int saturated;   // as a subclass's; for a class by subclass, that of a saturated subclass
    CsClassDef *class_def;          // null for TOTAL_CLASS and SWAPPER_CLASS
    CsSubclass *subclasses;
    CsNode *home_node;
    CsNodeDisk *disks;
    CsNodeServer *servers;
    CsNodeSserver *sservers;
    CsTraffic *traffic;
    CsWorkload w;
    void *client_counters;
    int owns_name;                  // TOTAL_CLASS and SWAPPER_CLASS own theirs

    CsClass *Next() const { return static_cast<CsClass *>(next); }
};

struct CsClassDef : LibStorageRecord {
    CsSubclass *subclasses;
    char *users, *accounts, *images, *uics, *procnames;
    char *text_a, *text_b;
    char *protocols, *uids, *gids, *commands;
    int class_type;
    int model_type;
    int growth_type;
    int application;
    int migration_type;
    int spare;
    double load_limit;
    double growth;
    double userdef_cpu, userdef_io;
    double user_total;
    int catch_all;
    int spare2;
    char *volumes, *node_names;
    int virtual_cpus;   // a Virtual Machine definition's CPU count (0 taken as 1)

    CsClassDef *Next() const { return static_cast<CsClassDef *>(next); }
};

struct CsSubclassDef : LibStorageRecord {
    int spare;
    int image_count;
    char **images;
    int spare2;
    double load_limit;

    CsSubclassDef *Next() const { return static_cast<CsSubclassDef *>(next); }
};

// A node's configuration, figures, counts and states: what LibCopyCpuRecord
// copies from a template.
struct CsNodeConfig {
    char os_name[10];
    char os_version[17];   // the MERG file's release field (16) whole
    int os_type;
    int cpu_model;
    int server_count;
    int disk_counter_a;
    int spare;
    int ncpu;
    double total_memory, paged_memory;
    double mpsynch, interrupt_cpu, overhead;
    double elapsed_time;
    double measured_elapsed_time;
    double mem_e;
    double node_users;
    double bytes_per_page, gwso, buffer_cache_size, read_hit_ratio, write_aggregation, quantum, sys_ws,
        sec_cache_size, free_pages, mod_pages;
    double extra_figures[7];        // three further figures, then four the totals clear
    double mem_b, mem_c, mem_d, mem_v;
    int process_count;
    int server_entry_count;
    int disk_counter_b;
    int disk_entry_count;
    int adapter_counts[CS_BUS_KINDS];
    int node_state;
    int node_origin;
    int group;
    double io_util, node_io_rate, paging_io_rate, soft_fault_rate, memory_util;
};

struct CsNode : LibStorageRecord, CsNodeConfig {
    double cpu_util, rate2, arrival_rate, rate4, rate5;
    CsNodeDisk *disks;
    CsNodeServer *servers;
    CsNodeAdapter *adapters;
    CsNodeNet *nets;
    CsNodeBrouter *brouters;
    CsNodeSserver *sservers;
    CsClass *classes;
    CsClass *total_class;
    CsClass *swapper_class;
    VwGuiGeometry *geometry;
    VwObject *view_object;          // the first view object showing the node (views)
    double *memory_block;           // CS_MEMORY_BLOCK doubles, owned

    CsNode *Next() const { return static_cast<CsNode *>(next); }
};

struct CsScenarioList : LibStorageRecord {
    int state;
    int modified;
    int class_count;
    int subclass_count;
    int counter_b, counter_c;
    int node_count;
    int disk_count;
    int drive_count;
    int adapter_count;
    int net_count;
    int server_count;
    CsNode *nodes;
    CsNode *total_node_record;
    CsClassDef *class_defs;
    CsSubclassDef *subclass_defs;
    CsServer *servers;
    CsDisk *disks;
    CsAdapter *adapters;
    CsNet *nets;
    CsBrouter *brouters;
    void *reserved;
    CsSserver *sservers;

    CsScenarioList *Next() const { return static_cast<CsScenarioList *>(next); }
};

// --- Globals of the current model ----------------------------------------------------

extern CsScenarioList *global_list, *cur_list, *measlist, *maplist;
extern CsNode *node_ptr;
// The heads of the model a base-model build or a base-file read made.
extern CsNode *mapnode;
extern CsDisk *mapdisk;
extern CsServer *mapserver;
extern CsClassDef *mapclass;
extern CsNode *total_node;           // set by CsAggregate
extern std::int16_t cur_node;
extern int max_clu_disk;
extern int dirty_model, network_change, update_graphic, network_data, clu_interconnect;
extern double clu_ave_elapse;
extern std::int16_t saturation_done;
extern double **disk_util;           // [logical disk row][class number], rows from 1
extern int disk_util_rows, disk_util_cols;

// The measured figures CsCopyModel keeps aside for the validation report:
// system figures by node position from 0, disk figures by disk position from
// 0, class figures [node position from 1][class number, 0 the node as a
// whole] and subclass figures [node][class number][subclass number].
extern float (*meas_sys_stat)[6];
extern float (*meas_disk_stat)[2];
extern double **meas_cpu_cls, **meas_resp_cls, **meas_thrpt_cls;
extern double ***meas_cpu_subcls, ***meas_resp_subcls, ***meas_thrpt_subcls;
extern int meas_nodes, meas_disks, meas_classes, meas_subclasses;

// The per-node name tables the session fills (indexed by node number from 1;
// an empty entry ends node_list). node_in_cluster holds names from entry 1.
const char *CsNodeInCluster(int index);
void CsSetNodeInCluster(int index, const char *name);

// Sets or clears the current scenario's changed flag; a set flag makes a
// finished saturation analysis stale. 1.
int SetConfigModified(int flag);
// Whether the current scenario changed since it was last saved.
int CsConfigModified();

// Releases every scenario list and clears every global and table (tests).
void CsModelReset();

// --- Calls into the higher libraries ------------------------------------------------

// The queueing model's computations the store calls. A null entry does
// nothing and answers 0.
struct CsSolverCalls {
    double (*get_disk_serv)(CsDeviceRecord *disk, CsDisk *disks);
    void (*internalize_disk_serv)(double time, CsDisk *disk);
    double (*get_seek)(CsDisk *disk);
    void (*calibrate_disk_serv)(void *report, CsScenarioList *list);
    void (*get_memory_coeff)(CsNode *node);
    void (*reset_memory_coeff)(CsNode *node);
    void (*add_member_qlen)(CsDisk *set, CsDisk *disks, int flag);
    void (*recompute_sserver_txns)(CsScenarioList *list);
};
// Registers the table (null restores the do-nothing defaults); answers the
// previous one.
const CsSolverCalls *CsSetSolverCalls(const CsSolverCalls *calls);
double CsGetDiskServ(CsDeviceRecord *disk, CsDisk *disks);
void CsInternalizeDiskServ(double time, CsDisk *disk);
double CsGetSeek(CsDisk *disk);
void CsCalibrateDiskServ(void *report, CsScenarioList *list);
void CsGetMemoryCoeff(CsNode *node);
void CsResetMemoryCoeff(CsNode *node);
void CsAddMemberQlen(CsDisk *set, CsDisk *disks, int flag);
void CsRecomputeSserverTxns(CsScenarioList *list);

// The views' and editors' calls (no-ops without windows).
using CsDisplayConfigurationHook = void (*)(CsScenarioList *list);
using CsUpdateFileListHook = void (*)(const char *merg_file);
CsDisplayConfigurationHook CsSetDisplayConfigurationHook(CsDisplayConfigurationHook hook);
CsUpdateFileListHook CsSetUpdateFileListHook(CsUpdateFileListHook hook);
void VwDisplayConfiguration(CsScenarioList *list);
void WCupdateFileList(const char *merg_file);
// Called with a node or device record that a view object shows, just before
// the record is released: the views drop every object of theirs that shows
// it or names it as its entry, so no view keeps a pointer to it.
using CsViewReleaseHook = void (*)(LibStorageRecord *record);
CsViewReleaseHook CsSetViewReleaseHook(CsViewReleaseHook hook);

// --- Storage, lists and the constructor ---------------------------------------------

// Record sizes and walking helpers.
std::size_t CsRecordSize(int kind);

// Appends a zeroed record of the kind (with its attribute block) to the list
// at *head. For kind 1 the os_type is `value` and the memory block is made.
// `size` 0 takes the kind's own size.
LibStorageRecord *LibAllocStorage(LibStorageRecord **head, int kind, int value, std::size_t size);
// The record of the key (lookup kinds of LibFindRecord), else a new one; a
// lookup by number or position gives the new record that number. *created
// (may be null) is 1 when made.
LibStorageRecord *LibFindAndAllocate(LibStorageRecord **head, const char *text, int lookup, int kind, int value,
                                     std::size_t size, int *created);
LibStorageRecord *LibFindAndAllocate(LibStorageRecord **head, int key, int lookup, int kind, int value,
                                     std::size_t size, int *created);
// Releases every record of the list and what it owns; clears the head.
// 1, or 0 for a null head.
int LibFreeStorage(LibStorageRecord **head, int kind);
// Releases one unlinked record by kind.
void LibFreeRecord(LibStorageRecord *record, int kind);
int LibInsertItem(LibStorageRecord **head, LibStorageRecord *before, LibStorageRecord *record);
int LibDeleteItem(LibStorageRecord **head, LibStorageRecord *record, int kind, int release);
int LibCount(const LibStorageRecord *first);
int LibGetMaxId(const LibStorageRecord *first);
int LibRenumber(LibStorageRecord *first);
void LibDeleteEntry(SpnCell **head, SpnCell *cell);
void LibReorderGenericList(const LibStorageRecord *order, LibStorageRecord **head);

LibStorageRecord *SPNConnect(LibStorageRecord *a, SpnCell **a_head, LibStorageRecord *b, SpnCell **b_head);
int SPNIsConnected(const LibStorageRecord *a, const SpnCell *a_first, const LibStorageRecord *b,
                   const SpnCell *b_first);
LibStorageRecord *SPNDisConnect(LibStorageRecord *a, SpnCell **a_head, LibStorageRecord *b, SpnCell **b_head);

// The one constructor: finds or makes the record of the kind by name in the
// first list of *list_head and wires it in (see model_constructor.cpp).
// `owner` names the owning node (may be null), `entries` the entry list,
// `second` a class list (kinds 9, 13) or a class or subclass record (kind 11,
// as LibStorageRecord **). *created (may be null) is 1 when made.
LibStorageRecord *LibAdd(CsScenarioList **list_head, CsNode **owner, LibStorageRecord **entries,
                         LibStorageRecord **second, int kind, const char *name, int unused, int value,
                         int *created);

CsScenarioList *LibHaveMeasuredData();
int LibHaveBaseModel(int report);
int LibHaveCluster();
void LibTimer(const char *label, std::time_t *stamp);

// Typed shorthands for the list heads of the records.
template <typename T>
inline LibStorageRecord **CsHead(T **head) {
    return reinterpret_cast<LibStorageRecord **>(head);
}
// Name comparison ignoring case; null names never match.
bool CsSameName(const char *a, const char *b);
// Case-insensitive lookup by name in a chain.
template <typename T>
inline T *CsFind(T *first, const char *name) {
    return static_cast<T *>(LibFindRecord(first, LIB_FIND_NAME, name));
}
// The record that a list's walk starts from cast to its type.
template <typename T>
inline T *CsNext(const LibStorageRecord *record) {
    return static_cast<T *>(record->next);
}

// --- Topology ---------------------------------------------------------------------------

int LibAddAdapter(CsNode *node, const char *adapter, const char *model, const char *net, int net_type);
int LibDeleteAdapter(CsNode *node, const char *adapter);
int LibModifyBusCountForNode(CsNode *node, const CsDeviceRecord *net, int delta);
int LibModifyBus(CsNode *node, const char *adapter, const char *net, int net_type);
int LibModifyAdapterType(const char *adapter, const char *model, int net_type);
int LibGetDefaultAdapterType(int os_type, int cpu_model, int net_type);
int LibChangeBusType(CsNet *net, int net_type);
int IsHscOnBus(const CsServer *server, const CsDeviceRecord *net);
int LibAddAllDevicesOnBus(CsScenarioList *list, CsDeviceRecord *net, CsNode *node);
// LibAddAllDevicesOnBus for every net of every node of the list, in that
// order; the calls share one index of the current list's disks.
void LibAddAllDevicesOnNodeBuses(CsScenarioList *list);
int LibRemoveAllDevicesFromBus(CsScenarioList *list, CsDeviceRecord *net, CsNode *node);
int LibDeleteBus(CsNode *node, const char *net);
int LibDeleteBridge(const char *brouter);
int LibCanDeleteBus(const char *node, const char *net);
int LibCanDeleteBridge();
int ConnectBrouterNet(CsBrouter *brouter, CsNet *net, int *status);
int DisConnectBrouterNet(CsBrouter *brouter, CsNet *net, int *status);
int ValidNet(CsNet *net, int net_type, int *status);
CsNet *findLAN(CsScenarioList *list, CsNode *b, CsNode *a, int use_a);
CsNodeAdapter *LibFindAdapter(CsNode *node, const CsDeviceRecord *net);
// The adapter table, its searchable count and its node counter of a bus kind;
// false for net types without a table.
bool CsBusKind(int net_type, int *counter);

int LibAddDisk(const char *node, const char *server, const char *disk, int make_server_entry);
int LibDeleteDisk(const char *node, const char *disk);
CsNode *LibAddHSCToNode(CsNode *node, CsServer *server);
int LibDeleteServer(const char *node, const char *server);
int LibDisconnectServerFromNet(const char *node, const char *server, const char *net);
int LibCanServerDisconnect(const char *node, const char *server, const char *net);
int LoadOnServer(const char *node, const char *server, int quiet);
int LibCanDeleteServer(const char *node, const char *server, int quiet);
int LibCanDeleteSServer();
// Deletes the software server of the name with every entry that reaches
// it. 1, or 0 when there is none.
int LibDeleteSServer(const char *name);
int LibCanDeleteDisk(const char *disk);
int LibCountLogicalDisks();
int LibDisksetAdd(CsDisk *set, CsDisk *member);
int LibDisksetDelete(CsDisk *set, CsDisk *member);
CsDisk *LibDisksetGetMaster(CsScenarioList *list, CsDeviceRecord *disk);
int LibDisksetIsMaster(const CsDisk *disk);
int LibDisksetAreMembersDisksets(const CsDisk *set);
int LibDisksetIsMasterByName(const char *disk);
// The member cells of a disk-set master, a list-level disk (records whose
// `link` is the member disk), or null. Never for an entry: its block is no
// disk block.
inline CsDeviceRecord *CsDiskMembers(const CsDisk *set) {
    if (!set || !set->attach || set->device_code != CS_DEV_DISK || !set->Disk() || !set->Disk()->has_members)
        return nullptr;
    return static_cast<CsDeviceRecord *>(set->attach);
}
// The disk's top record: `link` followed while set and not the record itself.
CsDisk *CsTopDisk(CsDeviceRecord *disk);
// Grows disk_util to the rows and columns, keeping the old rows.
void CsGrowDiskUtil(int rows, int cols);

CsNode *LibExpandNewNode(const char *name, int unused);
int LibCanDeleteNode(const char *name);
int LibDeleteNode(CsNode *node);
void LibDeleteTotalClass(CsClass **total_class);
CsClassDef *LibCreateClass(CsClassDef *def);
int LibDeleteClass(CsScenarioList *list, const char *name);
int LibDeleteSubClass(CsScenarioList *list, const char *name);
int LibIsCatchallClass(const CsClassDef *def, int os_type);

// What-if adjustments of disks and workloads (GlobalScope: every node, else
// node_ptr). Note the order: old before new for the disk I/O, new before old
// for the page-fault I/O.
int LibAdjustDiskServ(double service, const char *disk);
int LibAdjustIOSize(double now, double before, const char *disk);
int LibAdjustPFIOSize(double now, double before, const char *disk);
int LibAdjustReadIO(double now, double before, const char *disk);
int LibAdjustDiskVzt(CsNode *node, CsClass *cls, double before, double now);
int LibAdjustSubclassDiskVzt(CsNode *node, CsSubclass *sub, double before, double now);
int LibAdjustPF(CsNode *node, CsClass *cls, double now, double before);
int LibAdjustSubclassPF(CsNode *node, CsSubclass *sub, double now, double before);
// Turns a disk into a disk set "DS_<name>" with a new member of the old name
// on node_ptr. 1; 0 for type 0 or when the member cannot be made.
int LibAdjustDiskSetType(int type, CsDisk *disk);

// A node's CPU model changed to `model` (an index of its OS's CPU database).
// Between two rated models the normalised CPU demands stay, so the work
// takes old rating / new rating of its time. From a model without a rating
// (UNKNOWN, as measured) to a rated one the change declares what the node
// was: every class keeps its CPU time and CPU_MODEL_DECLARED says so; to a
// model without a rating the time is kept too (CPU_MODEL_KEPT). `os`, when
// above 0, is the operating system whose database `model` indexes (the
// node's becomes it); else the node's own.
enum class CsCpuModelChange { Unchanged, Scaled, Declared, Kept };
CsCpuModelChange CsChangeCpuModel(CsNode *node, int model, int os = 0);
// The CPU counts a node of the model may have: 1 to the model's own
// maximum; for UNKNOWN (0) or a model without a count, 1 to the largest
// count of any model of the OS's database.
int CsCpuCountLimit(int os_type, int model);

// Moves U users of class number c from one node (by number) to another, or
// with `move` 0 grows the class on one node by U (the same node twice).
// 1; 0 after "FATBUG" when a node is missing.
int CsMoveUser(int from, int to, int class_number, double users, int move);
// Scales every class of the node to a new number of users; 0 when the node
// has none.
int CsDistributeUsers(CsNode *node, double users);
// Moves transactions between two subclasses of node_ptr's class at a position.
void CsMoveWorkload(int from_subclass, int to_subclass, int position, int amount);
// Gives every node's class records their definition's growth value (a
// class with subclasses gives it to each of its subclasses instead), as
// the user growth window does: only when some definition's growth is not
// 0. 1 when the values were given, 0 when every growth is 0.
int CsSpreadClassGrowth(CsScenarioList *list);

// Moves the share p of class c's (subclass s's, 0 for the class as a
// whole) I/O of a kind (0 all, 1 paging, 2 other) from one disk to another
// at every level (GlobalScope: every node, else node_ptr). 1; 0 after a
// message, nothing changed when a node is missing what the move needs.
int CsMoveDisk(const char *from, const char *to, int class_number, int subclass_number, double &p, int kind);
void _BalanceDisks(CsNode *node, int class_number, int subclass_number, const std::vector<std::string> &disks);
void CsBalanceDisks(const char *node, const std::vector<std::string> &classes, const std::vector<std::string> &disks);
void CsAddAndBalanceDisks(const std::vector<std::string> &new_disks);

// Makes the guest node a virtual machine on the host: a virtual-CPU class
// "vCPU_<guest>" on the host, served to the guest's classes by the software
// server "<host>$vCPU_<guest>". 1, or 0 after "ERROR_ADD".
int CsVirtualize(CsNode *guest, CsNode *host, int vcpu, double entitlement, int capped);

// --- Figures, totals, copies -----------------------------------------------------------

int LibCalcWandOutput(CsScenarioList *list, CsNode *node);
// A normalised processor time of the class (may be null) as time on the
// node's own processor (LibUnnormalizeCpu of the reference databases).
double CsUnnormalizeCpu(const CsNode *node, const CsClass *cls, double time);
CsNode *LibCalcMemoryUtil(CsNode *node);
int LibCalcIoUtil(CsNode *node);

int CsAggregate(CsScenarioList *list);
void initDisk(CsDeviceRecord *disk, int kind);
void clearClassFigures(CsClass *cls);
void addClassFigures(CsClass *target, const CsClass *source);
void addDiskDemand(CsDeviceRecord *target, const CsDeviceRecord *source, double transactions);

int CsEqualizeDisks(CsNodeDisk **target, CsNodeDisk *source, int unused, int owner_flag);
int CsEqualizeServers(CsNodeServer **target, CsNodeServer *source, int owner_flag);
CsClass *copyClassRec(CsClass *target, const CsClass *source, int copy_name);
// The workload values and results only: the target keeps its name and number.
CsClass *copyClassValues(CsClass *target, const CsClass *source);
CsNode *LibCopyCpuRecord(CsNode *target, const CsNode *source, int copy_name);
CsDeviceRecord *copyDeviceInfo(CsDeviceRecord *target, const CsDeviceRecord *source, int copy_name,
                               std::size_t attribute_bytes);
void copyRecordName(const char *source, char **target);
int CsCopyModel(CsScenarioList *list, int unused);

// --- Lookups and the Alpha application database ------------------------------------------

int LibGetCpuModel(const char *version, const char *model, int code, const char *alternative, int os_type);
int LibFindCPU(char *text, int os_type);
int LibFindCpuInDatabase(const char *text, int unused, int os_type);
int LibFindDiskInDatabase(const char *text, int exact);
// A disk type of fixed, negligible service time.
inline constexpr int CS_DISK_FIXED_TYPE = 58;
// A disk type the database holds no model for (its UNKNOWN entry, or a type
// it does not hold): such a disk is served at its measured time per I/O.
bool CsDiskUnmodelled(int type);
struct DevModelEntry;
int LibFindAdapterInDatabase(const char *text, const DevModelEntry *table, int first, int last, int exact);
int LibEncodeAdapterType(const char *model, int bus);
CsAdapter *LibGetAdapter(CsAdapter *adapters, int bus, int n);
int LibGetInterConnect(CsNode *first);
int LibGetOSIDFromDisk(CsDeviceRecord *disk);
CsDeviceRecord *LibSetDiskTypeFromMaster(CsDeviceRecord *disk, int type);
int LibExpandNewDisk(const char *disk);

extern char **alpha_prod_name;
extern double *alpha_e_time;
extern double *alpha_nbr_io;
// Loads <root>/db/vantrel_axp_appl.dba into the Common library's migration
// table, the processor times (LibAlphaTimesSet) and the tables above.
// 1 when read to its end; 0 when missing (no message) or malformed.
int CsReadAlphaDba();
void CsResetAlphaDba();

// The speed (Mbit/s, the unit of a net's SPEED) the model gives a net of
// this type that nobody gave one; 0 for types without a default.
double CsDefaultNetSpeed(int net_type);
