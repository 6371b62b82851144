// From a scenario list of the model store to the input of the queueing
// network: the sizing over the records, the model input with its class
// paths, the device submodels, the disk service times and their calibration,
// the memory submodel, the served-disk cost and the network submodel.
//
// Every submodel adds into the cells of one model class at one centre that
// its caller passes: visits to `cl_visits`, serial visits to `cl_serial` and
// total demand (visits times time per visit) to `cl_services`; the model
// input divides demand and serial visits by the visits once at the end of
// each build. Times are in milliseconds, transfer sizes in 512-byte blocks,
// message sizes in kilobytes (blocks x 0.512).
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cs_model.h"
#include "cs_solver.h"

// ---------------------------------------------------------------------------
// Sizing and model input.

// Numbers the channels, centres, chains and model classes of the list (the
// first `nhosts` nodes, `nclass` classes each), writing the default
// transaction counts into its class records; sizes the arrays. Always 1.
int CsModelDecompose(CsScenarioList *list);

// Fills the centre and model-class input of the arrays for the list (after
// CsModelDecompose and the memory submodel of the pass). Always 1.
int CsModelIn(CsScenarioList *list);
// The disk I/O path of one class (sub null, flag 0) or subclass (flag 1)
// for model class m.
void CsModelInDisks(CsScenarioList *list, CsNode *node, CsClass *cls, CsSubclass *sub, int m, int flag);
// The software-server calls of one class or subclass.
void CsModelInSservers(CsScenarioList *list, CsNode *node, CsClass *cls, CsSubclass *sub, int m,
                       CsTable<double> &services, CsTable<double> &visits, CsTable<double> &serial);
// The class's network entries.
void CsModelInTraffic(CsScenarioList *list, CsNode *node, CsClass *cls, int m, CsTable<double> &services,
                      CsTable<double> &visits, CsTable<double> &serial);

// Centre numbers of the layout (1-based record positions).
int CsCentreProcessor(int h);
int CsCentreServing(int h);
int CsCentreAdapter(int a);
int CsCentreSystemLoad();
int CsCentreNetFirst(int k);
int CsCentreNetDelay(int k);
int CsCentreNetSecond(int k);
int CsCentreDiskServer(int s);
int CsCentreChannel(int c);
int CsCentreDisk(int d);
int CsCentreSserver(int w);
int CsCentreBrouter(int b);

// Position (from 1) of a record in a chain, 0 when it is not there.
int CsPositionOf(const LibStorageRecord *first, const LibStorageRecord *record);
// The positions of a chain's records, found once: Of(record) is
// CsPositionOf(first, record) as long as the chain stays as it was.
class CsChainPositions {
  public:
    explicit CsChainPositions(const LibStorageRecord *first);
    int Of(const LibStorageRecord *record) const;

  private:
    std::unordered_map<const LibStorageRecord *, int> at_;
};

// ---------------------------------------------------------------------------
// Device submodels. `svc`, `vis` and `ser` are the three cells of one model
// class at one centre.

struct CsCells {
    double *svc = nullptr;
    double *vis = nullptr;
    double *ser = nullptr;
    bool valid() const { return svc && vis && ser; }
};
// The cells of model class m at centre c (none outside the arrays).
CsCells CsCellsAt(int c, int m);

// Channel demand of a stream on a disk server's channel (the port is not
// used); 0 for a server model in neither the hsc nor the server table.
double CsModelChannel(CsServer *server, int port, double xfer, double visits, double factor);
// The disk server's time per I/O of a transfer size.
double CsModelServer(CsServer *server, double xfer);
// A disk served at its measured time per I/O: of a type without a model of
// its own, and not read from an older model file that served it otherwise.
// That time holds the whole path from its node (controller, channel, bus):
// the path counts the disk's transfers but adds no time of its own.
bool CsDiskServedAsMeasured(const CsDiskBlock &b);
// M messages of size S with serial fraction Y (ratio g of I/O to messages
// for point-to-point nets) on the net: its first centre and, for Ethernet
// and point-to-point nets, its delay centre. Writes default SPEED and
// WIRELEN into a net without them.
void CsModelBus(CsNet *net, double M, double S, double Y, double g, CsCells first, CsCells delay);
// The node's adapter entry: direction 1 at the requesting end, 0 at the far
// end; r the read share (FDDI adapters only).
void CsModelAdapter(CsNodeAdapter *entry, double M, double S, double Y, CsCells cells, int direction, double r);
// The bridge/router between the nets numbered `net_a` and `net_b`.
void ModelBrouter(CsBrouter *brouter, int net_a, int net_b, double M, double S, double Y, double ignored,
                  CsCells cells);
// The net two nodes share, by preference GSMI, MC, CI, FDDI, DSSI, Ethernet,
// SCSI; none for token ring, point-to-point and FC only.
CsNet *LibFindInterconnect(CsScenarioList *list, CsNode *a, CsNode *b);
// Frames of at most F: M' frames of mean size S' (S' = S when S <= F).
void CsSplitFrames(double M, double S, double F, double *frames, double *mean);

// ---------------------------------------------------------------------------
// Disk service times, calibration and disk sets.

// The list-level disk a record stands for: the record itself when it is one
// of `disks` (or, with none, of a scenario list's disks), else the disk its
// entry links to.
CsDisk *CsDiskOf(CsDeviceRecord *record, CsDisk *disks = nullptr);
// Whether a disk of `list` or of any scenario list is a set with members.
bool CsDiskSetsIn(const CsScenarioList *list);
// While one lives, CsDiskOf looks disks up in an index of every list's
// disks made when the first scope began; no disk may be added or deleted
// meanwhile.
class CsDiskIndexScope {
  public:
    CsDiskIndexScope();
    ~CsDiskIndexScope();
    CsDiskIndexScope(const CsDiskIndexScope &) = delete;
    CsDiskIndexScope &operator=(const CsDiskIndexScope &) = delete;
    // Whether the record is one of the lists' disks.
    bool Has(const void *record) const;

  private:
    void Insert(const void *record);
    std::vector<const void *> slots_;   // open-addressed; null: an empty slot
    std::size_t mask_ = 0;
};

double CsGetXferSize(CsDeviceRecord *record, CsScenarioList *list);
double CsGetXferSizeWeighted(CsDeviceRecord *record, CsScenarioList *list, double a, double b, double c);
double GetDiskVzt(CsDeviceRecord *record, CsDeviceRecord *entries, double a, double b, double c);
// CsDiskServ with the transfer size weighted.
double CsGetDiskServWeighted(CsDeviceRecord *record, CsDeviceRecord *entries, double a, double b, double c);
double CsGetDiskServFromDatabase(CsDeviceRecord *record);
double CsComputeDiskServ(double rate, double qlen);
double CsGetReadRatio(CsDeviceRecord *record);
double CsGetLatency(CsDeviceRecord *record);
double CsGetSeekFromMember(CsDisk *disk);
double CsGetHdaCacheFromMember(CsDisk *disk);
// What the store's CsGetDiskServ, CsInternalizeDiskServ, CsGetSeek,
// CsCalibrateDiskServ and CsAddMemberQlen call (cs_model.h). `disks` is the
// chain the record belongs to when it is a list-level disk (may be null).
double CsDiskServ(CsDeviceRecord *record, CsDisk *disks);
void CsDiskInternalize(double time, CsDisk *disk);
double CsDiskSeek(CsDisk *disk);
// Calibrates the list's disks; answers the target (the list when null).
CsScenarioList *CsDiskCalibrate(CsScenarioList *target, CsScenarioList *list);
void CsMemberQlen(CsDeviceRecord *master, CsDeviceRecord *siblings, int list_level);
void CsCalcDiskServVzt(CsScenarioList *list);
void CsSpreadDiskSetLoad(CsDisk *master);
void CsSpreadDiskSetVisits(CsDeviceRecord *master, CsDeviceRecord *siblings, int level);
void CsAddMemberUtil(CsDeviceRecord *master, CsDeviceRecord *siblings, int list_level);
void CsAddMemberTpt(CsDeviceRecord *master, CsDeviceRecord *siblings, int list_level);
void CsAddMemberEntries(CsScenarioList *list);
// The share of a master's I/O rate that each member carries (summing back).
double CsMemberRateShare(int set_type, double read, double mean_size, int chunk, int members);

// ---------------------------------------------------------------------------
// Memory submodel and served-disk cost.

// What the store's CsGetMemoryCoeff and CsResetMemoryCoeff call.
CsNode *CsFitMemoryCoeff(CsNode *node);
CsNode *CsRefitMemoryCoeff(CsNode *node);
CsScenarioList *CsModelMemory(CsScenarioList *list);
// The disk-fault fraction of free memory per process F.
double CsDiskFaultFraction(const CsWorkload &w, double F);
// Charges the serving node's CPU cost of v served I/Os of size s; answers
// the CPU time per I/O, 0 when the node has no Mscp class.
double CsModelMSCP(CsNode *node, double s, double v, double w, CsCells cells);

// ---------------------------------------------------------------------------
// Network submodel.

// A route cached on an adapter (record kind 19, in the list-level adapter's
// `routes`): `name` the destination node (owned), `device_code` the route
// kind 4, `number` the hop count, `connections` the path in travel order
// (nets, bridges/routers, last the destination's adapter).
using CsNetRoute = CsDeviceRecord;
inline constexpr int CS_ROUTE_KIND = 4;

// `matrix`: max_brouters + 1 rows of max_brouters + 1 integers (see
// network_submodel.cpp).
extern std::vector<std::vector<int>> matrix;

double getNetVzt(double S, double V, int protocol, double E, double disk, int net_type);
double getrNetVzt(double S, double V, int protocol, double E, double disk, int net_type);
double getAvePktSize(double S, double V, int protocol, double E, double disk, int net_type);
double getrAvePktSize(double S, double V, int protocol, double E, double disk, int net_type);

void CsModelNetwork(CsScenarioList *list, CsNode *a, CsNode *b, int m, int protocol, double V, double S, double Y,
                    double E, double disk, CsTable<double> &services, CsTable<double> &visits,
                    CsTable<double> &serial, double r);
int CsBuildBrouterMatrix(CsScenarioList *list);
int CsFindBrouterPath(CsScenarioList *list, int cur, int prev, int source_net, int dest_net, int last, int steps);
int CsBuildBrouterRoute(CsScenarioList *list, CsNode *b, CsNode *a);
void CsChargeNetworkRoute(CsScenarioList *list, CsNode *b, CsNode *a, int m, int protocol, double V, double S,
                          double Y, double E, double disk, CsTable<double> &services, CsTable<double> &visits,
                          CsTable<double> &serial, double r);
// Drops every cached route of the list's adapters.
void CsDropNetRoutes(CsScenarioList *list);

// ---------------------------------------------------------------------------
// The model store's solver-call table filled with these functions.
void CsRegisterSolverCalls();
