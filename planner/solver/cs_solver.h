// The planner's queueing network solver: the solver state (counts, arrays
// per centre and class and per centre and chain), the mean-value core with
// Erlang-C, the multi-server and priority centre formulas, the chain
// solution with the Linearizer, and the solver console.
//
// Indices run from 1; index 0 of a dimension holds a total or nothing.
// Centres 1 to `ncenter`, model classes 1 to `nmodelclass`, chains 1 to
// `nchain` with the closed chains first (1 to `nclosed`). Times are in
// milliseconds and rates per millisecond.
#pragma once

#include <cstdio>
#include <vector>

#include "cs_model_counts.h"
#include "cs_tables.h"

// center_type
enum : int { CS_DELAY = 0, CS_LI = 1, CS_MS = 2, CS_LD = 3 };
// qdisc (PDIST and LCFS are solved as FCFS)
enum : int { CS_FCFS = 0, CS_PRIORITY = 1, CS_PDIST = 2, CS_LCFS = 3 };
// cl_type, ch_type
enum : int { CS_SERVER_ST = 7, CS_SERVER_MT = 8, CS_CLOSED = 15, CS_OPEN = 16, CS_SERVER_CPU = 19 };

inline constexpr int CS_MAX_NODES = 128;        // cl_index node slots (nodes 1 to 127)
inline constexpr int CS_CHANNEL_PORTS = 10;     // channel ports 0 to 9
inline constexpr int CS_SPEED_ENTRIES = 10;     // speed row: entries 1 to 9 by busy servers
inline constexpr int CS_PRIORITY_LEVELS = 33;   // priorities 0 to 32 (32 most urgent)

// ---------------------------------------------------------------------------
// Counts of the model store (its record lists): cs_model_counts.h.

// Counts of the solver.
extern int max_channel, ncenter, nmodelclass, nchain, nclosed;
// High-water marks of the allocation; set back to 0 (except last_nclosed) so
// that the next allocation starts from fresh, zeroed arrays.
extern int model_last_centers, last_nmodelclass, model_last_classes, last_nclosed, omax_clu_server;

// Set when the offered open load saturated a centre; cleared by each model run.
extern int sat_flag;

// Per centre.
extern CsVector<int> center_type, qdisc, nproc, center_xform;
extern CsTable<double> speed;   // a row of CS_SPEED_ENTRIES per centre

// Per model class. cl_sat: for an open class whose demand passes what a
// centre can do for it (no steady state), that centre; 0 otherwise.
extern CsVector<int> cl_type, old_cl_type, cl_pri, ch_mem, cl_sat;
extern CsVector<double> tfreq, cl_mpl, cl_arr_rate, cl_rt, prev_rt;

// Per centre (row) and model class (column).
extern CsTable<double> cl_visits, cl_services, cl_serial, cl_tpt, cl_util, cl_qlen, cl_wait, prev_tpt;

// Per chain.
extern CsVector<int> ch_type, ch_pri, ch_xform;
extern CsVector<double> ch_mpl, ch_arr_rate, ch_rt, old_r;

// Per centre (row) and chain (column).
extern CsTable<double> ch_visits, ch_serial, ch_services, ch_tpt, ch_util, ch_wait, ch_qlen;
extern CsTable<double> F;   // Linearizer fractions: queue length / population

// The Linearizer's queue lengths with one customer less: row e holds the
// closed chains' values with closed chain e one customer short, as a packed
// plane (CsCorePackedSize values: each closed chain at the centres it works
// on), so that the table follows what the chains visit. Sized by each
// Linearizer solution; no other table of the state depends on it.
extern CsTable<double> lnzr_Lej;
// D(centre, c, m), how chain m's fraction at the centre changes when chain c
// loses a customer, at every centre: what the whole-table core (CsCore)
// reads when a caller has sized the table to the network (rows above the
// closed chains, planes above the centres); an unsized table stands for
// zeros. The Linearizer keeps its own deviations, only where they can be
// non-zero (CsCoreDeviationRow).
extern CsCube<double> D;

// cl_index[node][class position][subclass position] = model class (0 none);
// channel_index[disk server][port] = channel number (0 none).
extern CsCube<int> cl_index;
extern CsTable<int> channel_index;

// What the solver did since the counters were last cleared. A core call or a
// solution that stopped at its iteration cap before meeting its tolerance is
// counted as unconverged; its figures stand (the method's own), but they are
// not settled.
struct CsSolverStats {
    long core_calls = 0;
    long core_iterations = 0;
    long linearizer_calls = 0;
    long transform_passes = 0;
    long unconverged_cores = 0;
    long unconverged_solutions = 0;
};

// What a step of the solution did: the core iterations it ran and whether
// every iteration it ran met its tolerance before the caps.
struct CsConvergence {
    long iterations = 0;
    bool converged = true;
    CsConvergence &operator+=(const CsConvergence &other) {
        iterations += other.iterations;
        converged = converged && other.converged;
        return *this;
    }
};
extern CsSolverStats cs_solver_stats;

// Frees every array and clears every count, mark and flag (tests).
void CsSolverReset();

// ---------------------------------------------------------------------------
// Sizing.

// Grows every array of the solver state to `centers` centres, `classes`
// model classes and `chains` chains (and the Linearizer tables to nclosed);
// an array whose previous count is 0 starts fresh and zeroed. Never shrinks.
// Answers `centers`.
int CsModelAlloc(int centers, int classes, int chains, int old_centers, int old_classes, int old_chains);

// Raises the high-water marks to the current counts.
void CsRaiseHighWaterMarks();

// Whether a class definition makes a closed chain, by its workload type
// (TYPE), its model type (ATTRIBUTE) and the planner's BatchClose setting.
int CsIsClosedClass(int workload_type, int model_type, int batch_close);

// What the model numbering needs of a scenario list, in list order. The
// model store's CsModelDecompose(list) fills it from its records (after
// writing CsDefaultTransactions into them) and hands it to
// CsModelDecomposeFrom.
struct CsDecomposeClass {
    double trans = 0.0;                 // TRANS
    double mpl = 0.0;                   // MPL
    int workload_type = 0;              // TYPE of the class definition
    int model_type = 0;                 // ATTRIBUTE of the class definition
    std::vector<double> subclass_trans; // TRANS of subclass positions 1, 2, ...
};
struct CsDecomposeNode {
    std::vector<CsDecomposeClass> classes;   // class positions 1, 2, ...
};
struct CsDecomposeDisk {
    int server = 0;              // number of its disk server (0 none)
    int port = 0;                // its channel port, 0 to 9
    bool server_is_net = false;  // served over a network: no channel
};
struct CsDecomposeInput {
    std::vector<CsDecomposeNode> nodes;   // node positions 1, 2, ...
    std::vector<CsDecomposeDisk> disks;
    int batch_close = 0;
};

// Numbers the channels, centres, chains and model classes of a scenario
// (bounded by the model store's counts), sizes the arrays and raises the
// high-water marks. Always 1.
int CsModelDecomposeFrom(const CsDecomposeInput &input);

// ---------------------------------------------------------------------------
// Solution.

// Erlang's C formula: the probability that an arrival waits in an M/M/m
// queue offered `load` (arrival rate x service time, m x the utilisation per
// server); 0 without load or servers, 1 when the load fills every server.
// Computed by Erlang's B recurrence, so any server count is exact.
double CsErlangC(double load, int m);
// The same by arrival rate and mean service time; 0 for a utilisation not
// above 0 and for a saturated queue (utilisation 1 or more), which has none.
double CsComputePm(double rate, double service, int m);

// Approximate MVA of the mixed network at the populations in ch_mpl, with
// the deviations D, into the queue-length table Q (its closed columns are
// the starting estimate). Answers the iterations done (at most 1002) and
// whether the largest change met the tolerance before that cap.
CsConvergence CsCore(int nchain, int nclosed, int ncenter, CsRows<double> Q, double tolerance);

// The core in steps, as the Linearizer drives it through many calls on one
// network. CsCorePrepare lays out what stays the same while only the
// populations, the deviations and the estimates change: visits, services,
// serial weights, priorities, centre kinds and the open chains' throughputs
// and utilisations. CsCoreDeviations says where the deviations may be
// non-zero (after CsCorePrepare kAny, reading D, where D covers the network;
// kZero where it does not). CsCoreSolve is then one call of CsCore, with the
// same results, from the estimate said. Without `complete` a call writes
// only ch_rt and Q's closed columns at the centres each chain visits, which
// is all that the next calls and the deviations read; the tables it leaves
// as they were hold the method's values once a complete call ends the run.
enum class CsDeviationSpread {
    kZero,      // D is 0 everywhere (its table is not read)
    kVisited,   // D(j,k,l) is 0 wherever chain l does not visit centre j (those entries are not read)
    kAny,
};
enum class CsEstimate {
    kGiven,    // Q's closed columns at every centre
    kOwn,      // what an earlier call on the prepared network left in Q; 0 where a chain does not visit
    kSpread,   // N(l) / ncenter at every centre, the Linearizer's start (Q is not read)
};
void CsCorePrepare(int nchain, int nclosed, int ncenter);
void CsCoreDeviations(CsDeviationSpread spread);
CsConvergence CsCoreSolve(int nchain, int nclosed, int ncenter, CsRows<double> Q, double tolerance,
                          CsEstimate estimate, bool complete);
// The closed chains that visit centre j, in chain order, as last prepared.
const int *CsCoreVisitors(int j, int *count);
// The Linearizer's compact tables, laid out by CsCorePrepare along what the
// closed chains visit. A packed plane holds each closed chain's closed queue
// lengths at the centres it works on (those it visits and the priority
// queues; every centre for a chain that visits more than half of them),
// chain after chain: CsCorePackedSize values. CsCoreVisitorSlots(j) gives,
// for each visitor of centre j (CsCoreVisitors), where its value at j lies
// in a plane. CsCoreSolvePacked is a call of CsCoreSolve, not complete,
// whose estimate (kSpread or kOwn) and closed results are in such a plane.
// The deviations kept (kVisited): at each centre j and for every closed
// chain c, D(j,c,m) for the visitors m of j in their order, in the row
// CsCoreDeviationRow(j, c); elsewhere they are 0 and not stored.
long CsCorePackedSize();
const long *CsCoreVisitorSlots(int j);
double *CsCoreDeviationRow(int j, int c);
// The closed chains c whose rows CsCoreDeviationRow(j, c) the calls that are
// not complete read (those with centre j on their list; none at a delay), in
// chain order. A complete call also reads, at each first-come-first-served
// centre, the rows of the chains that do not visit it.
const int *CsCoreDeviationReaders(int j, int *count);
CsConvergence CsCoreSolvePacked(int nchain, int nclosed, int ncenter, double *plane, double tolerance,
                                CsEstimate estimate);
// The core runs its loops along the centres on the widest vectors the
// processor has (AVX2 where present, else SSE2); every lane does what the
// scalar code does, so the results are the same bit for bit. `wide` false
// keeps it to SSE2 (as tests do to compare the two), true lets it choose
// again. Answers whether the wider loops are now in use.
bool CsCoreUseWideVectors(bool wide);

// One chain at a multi-server centre, as the core finds it in an iteration:
// what the centre's residences are made from.
struct CsMsChain {
    int chain = 0;
    int pri = 0;
    bool open = false;
    double s = 0.0;      // service time per visit
    double util = 0.0;   // its utilisation per server
    // Closed chains: population, fraction F, the deviation part of the
    // customers of its level that an arrival finds (Σ N(l)·D(j,k,l) less
    // its own) and its customers at the centre.
    double n = 0.0, f = 0.0, fixed = 0.0, queue = 0.0;
    // Out: the residence per visit; for an open chain whether its level's
    // open load alone fills what the more urgent levels leave (no steady
    // state: its residence is then 99 times its service time).
    double w = 0.0;
    bool saturated = false;
};
enum class CsMsWhich { kClosed, kOpen, kBoth };

// Residences at a multi-server centre of m servers for the `count` chains
// that visit it: first come first served, and preemptive priority (chains
// most urgent first, a level a run of one priority). `which` says whose
// residences are written; the open customers a closed arrival finds are made
// from the open chains either way.
void CsModel_MS(int m, CsMsChain *chains, int count, CsMsWhich which);
void CsModel_MSPRI(int m, CsMsChain *chains, int count, CsMsWhich which);

// The Linearizer over the chain arrays; leaves the full-population solution.
// Answers the core iterations of its passes, converged when every core call
// met its tolerance.
CsConvergence CsLinearizer(FILE *trace, int nchain, int nclosed, int ncenter);

// A series of solutions of one network whose loads change from one
// solution to the next, as the steps of a growth run. While a series is
// open the Linearizer solves apart the groups of chains that share no
// queueing centre, each starting its first pass from where that pass of
// its last solution in the series ended, and a group whose inputs did not
// change keeps its solution. The figures agree with a solution of the whole
// network as closely as that solution comes to the method's fixed point,
// not bit for bit. Ending the series lets go of what it kept (series do not
// nest; beginning one ends the one before).
void CsSolutionSeriesBegin();
void CsSolutionSeriesEnd();
bool CsSolutionSeriesOpen();

// Folds the model classes into chains, solves them (multi-server centres and
// SERVER_MT chains by repeated Linearizer passes) and spreads the results
// back over the model classes. Answers the core iterations of the whole
// solution, converged when the Linearizer of the last pass (the one whose
// figures stand) converged and the passes settled before their cap; an
// unconverged solution is counted in cs_solver_stats.
CsConvergence CsTransform(FILE *trace, int nmodelclass, int nchain, int nclosed, int ncenter);

// ---------------------------------------------------------------------------
// Solver console.

// One-shot mode with a non-empty input name (run the command file, solve,
// write the report to the output file or the console); the interactive
// prompt otherwise. 1 when it ran through, 0 when a file could not be opened.
int Driver(const char *input_name, const char *output_name);

// Command code of a command word: -1 for an empty word, 999 for an unknown.
int CsQnsCommand(const char *word);
// Runs a command file. 1 when it was read, 0 when it could not be opened.
int CsQnsReadFile(const char *name);
// Writes the model file: the name without its suffix, then ".mod".
int CsQnsWriteFile(const char *name);
// Makes the console's classes the chains of a solution (every class its own
// chain, the closed ones first) and sizes the arrays: what the
// "performance" command does before it calls CsTransform.
void CsQnsPrepareSolution();
// Writes the class and centre table of the last solution.
void CsQnsReport(FILE *file, int classes, int centers);
void CsQnsHelp();

// Where the console reads replies and commands and prints (stdin and stdout
// by default), and a fresh console state (tests).
void CsQnsSetStreams(FILE *in, FILE *out);
void CsQnsResetState();
