// The real-time agent: process state, log, request server, sampling cycle,
// data packets, metric tree and the sampling classes' contract.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "item_list.h"
#include "rta_start.h"

// ---- Process-wide state ------------------------------------------------------

extern rta_cmdline *rta_settings;   // the settings of the running agent

extern std::atomic<int> verbose_flag;
extern std::atomic<int> scan_intvl;      // s, reported in packets and the alert step
extern std::atomic<int> start_rtal;      // 1 while alert checks run
extern std::atomic<int> rtal_intvl;      // the alert interval (1 to 20000 s)
extern std::atomic<int> rtal_counter;    // the alert timer

// Streaming state.
extern std::atomic<int> data_sock;       // the listening socket, -1 when none
extern std::atomic<int> ctrl_sock;       // the data connection, 0 when none
extern std::atomic<int> start_rtdc;      // 1 while packets go out on ctrl_sock
extern std::atomic<int> collect_started; // 1 once the sampling thread completed a pass
extern std::atomic<int> exit_recieved;   // 1 when the server asked to stop streaming

// Lock order when nested: tree, expdef, alert, log. event_mutex stands alone.
extern std::mutex tree_mutex;
extern std::mutex expdef_mutex;
extern std::mutex alert_mutex;
extern std::mutex logfile_mutex;
extern std::mutex event_mutex;
// Held over every header or data pass: a request's set-up of a data
// connection and a sampling pass never overlap, and only the holder writes
// on the data connection or reads the classes' sample records.
extern std::mutex pass_mutex;

// Back to the state of a fresh process (tests).
void RtaResetState();

// ---- Process -------------------------------------------------------------

// The starting process (with the fork flag) waits until the daemon listens
// or its start failed, and exits 0 or 1 accordingly (daemon_report_start).
[[noreturn]] void StartRTAgent(rta_cmdline *cmd);
int start_daemon(const char *root, int priority);
[[noreturn]] void Terminate(int signal_number);
// The agent's privilege steps (the collector has its own of these names).
namespace nevurta {
void priv_init();
int priv_on();
int priv_off();
int priv_on_proc();
}  // namespace nevurta
int rtdc_alloc64(std::size_t size, void **out);

// ---- Log -----------------------------------------------------------------

// Keeps the log path on today's file: 1 when a new path was made. A null
// path is the agent's own log path.
int get_log_file_name_unix(const char *host, char *path);
// One time-stamped log text; the format carries its own line end.
void RTDCAppendLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
void RTDCWriteLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Without time stamp and without the mutex: only before the threads start.
void RTDCAppendLogNoTs(const char *format, ...) __attribute__((format(printf, 1, 2)));
int RTDCCloseLog();
// Local time as "%Z %T %d-%b-%Y".
int TimeString(time_t when, char *text, std::size_t room = 81);
// The log folder and host the log functions use (set at start; tests).
void RtaSetLogPlace(const char *log_dir, const char *host);
// The size in bytes past which the log rolls over (0: none).
void RtaSetLogLimit(long long bytes);
const char *RtaLogPath();

// ---- Peers ---------------------------------------------------------------

// The servers the agent admits besides loopback: the agent's NEVUSERVER~
// list read at start. "0.0.0.0" written there admits any peer.
struct RtaPeers {
    std::vector<uint32_t> addresses;   // network order
    bool any = false;
};
// Parses a list of dotted addresses separated by commas, blanks or
// semicolons; words that are not addresses are skipped.
RtaPeers RtaParsePeers(std::string_view list);
// Loads the agent's settings file under the agent's install root; `list`
// (when given) receives the list as written there ("" none).
RtaPeers RtaLoadPeers(const rta_cmdline &cmd, std::string *list = nullptr);
bool RtaPeerAdmitted(const RtaPeers &peers, uint32_t address);
void RtaSetPeers(const RtaPeers &peers);

// ---- Request server ------------------------------------------------------

int CreateISrvrSocket(int port);
[[noreturn]] void Fallback();
int set_data_startup_flags(int fd);
int handle_rtmonitor_startup(int fd);
int handle_rtmonitor_shutdown();
// True while the agent was asked to stop (SIGINT, SIGTERM).
bool RtaStopRequested();

// ---- Counter tables and value types ---------------------------------------

inline constexpr int RT_INT = 1;
inline constexpr int RT_LONG = 2;
inline constexpr int RT_STRING = 3;
inline constexpr int RT_DOUBLE = 4;
inline constexpr int RT_LONGLONG = 6;
inline constexpr int RT_FLOAT = 7;
inline constexpr int RT_HEX = 8;
inline constexpr int RT_SHORT = 9;
inline constexpr int RT_KEY_INT = 10;
inline constexpr int RT_KEY_STRING = 11;
inline constexpr int RT_KEY_HEX = 12;
inline constexpr int RT_KEY_DOUBLE = 13;
inline constexpr int RT_NONE = 14;
inline constexpr int RT_INT_KEY = 15;
inline constexpr int RT_STRING_KEY = 16;
inline constexpr int RT_HEX_KEY = 17;
inline constexpr int RT_DOUBLE_KEY = 18;
inline constexpr int RT_KEY_LONG = 20;

// One value a sampling class reports. The table ends with a row whose id is 0.
struct CounterEntry {
    int id;               // 1 in a static table; the metric id once header lines are made
    int value_field;      // byte position of the value in the class's sample record
    char path[128];       // levels below the class, joined by "->"
    int value_type;
    char description[256];
    int instance_flag;    // 1: "~^1~^" before the first "->" of a header line
    char unit[12];
    int kind;             // 1 a metric; 0 a key carried in the header line
};

// ---- Packet buffers and ids -----------------------------------------------

inline constexpr int RTDC_MAX_LINES = 65536;

// The header lines and data texts of one pass, with their total lengths
// (each length plus 1, as the packet is sized from them).
struct RtdcBuffers {
    std::vector<std::string> headers;
    std::vector<std::string> data;
    long header_len = 0;
    long data_len = 0;
    void Clear();
};
extern RtdcBuffers rtdc_buffers;

extern int PacketNumber;    // number of the next packet
extern int Offset;          // the id counter of a data connection
extern int counter_added;   // 1 once a header pass built its packet
extern double TotalCpuTime;

int rtdc_genids();
void rtdc_FillIds(CounterEntry *table);
int rtdc_ProcessGenids(int pid, int row);
void rtdc_ProcessFillIds(CounterEntry *table, int pid);

int rtdc_buffer_headers(RtdcBuffers &buffers, const void *record, CounterEntry *table, const char *class_name);
int rtdc_buffer_process_headers(RtdcBuffers &buffers, CounterEntry *table, const void *record, int pid,
                                const char *name);
int rtdc_buffer_data(RtdcBuffers &buffers, const void *record, const CounterEntry *table);
// The packet of the given lines; 1, or 0 when it cannot be made.
int rtdc_packetize_data(const std::vector<std::string> *headers, const std::vector<std::string> &data,
                        std::string &packet, std::size_t hint);
// 1 sent (or a piecewise send that stopped streaming); 0 a single write
// failed: streaming is off and the sending thread is to end.
int rtdc_send_packet(int fd, const std::string &packet, int trace = 0);

// ---- Sampling cycle --------------------------------------------------------

// The class flags of a pass: own flag or "all"; the process class by its own.
struct RtaClassFlags {
    bool cpu, machine, metric, disk, net, fs, process;
};
RtaClassFlags RtaEnabledClasses(const rta_cmdline &cmd);

void *CollectAndTransmit(void *unused);
// One sampling pass; false when a send failed and the thread is to end.
bool Scanner();
int setup_snapshot(int send);
int SnapshotHeader(rta_cmdline *cmd, RtdcBuffers &buffers);
// 1 done; 0 a single-write send failed.
int Snapshot(rta_cmdline *cmd, RtdcBuffers &buffers, int send);
// Frees what a pass holds.
void RtaEndPass();

// ---- Metric tree ----------------------------------------------------------

struct MetricDescription {
    char name[128];
    char description[256];
    ItemList *instances;   // of MetricBase
    int value_field;
    int value_type;
    int instance_flag;
    int kind;
    char unit[16];
};

struct MetricBase {
    const void *record;
    char instance[128];
};

struct treeNode {
    MetricDescription *desc;
    treeNode *next;
    treeNode *previous;
    treeNode *parent;
    treeNode *child;
};

extern treeNode *Metric_Tree;

int CreateMetricRoot(const char *host);
treeNode *CreateNode(MetricDescription *desc, treeNode **out);
void AddChild(treeNode *node, treeNode *parent);
int SearchChildren(const char *name, treeNode *first, treeNode **out);
int SearchDescription1(const char *path, treeNode *root, treeNode **out, int trace = 0);
// The same two with tree_mutex held by the caller.
int SearchDescriptionLocked(const char *path, treeNode *root, treeNode **out);
int RemoveNodeLocked(treeNode *node);
int AddMetricNode(const char *name, treeNode *parent, treeNode **out);
int AddMetricCounterNode(const CounterEntry *row, treeNode *parent, const void *record, int process, int pid);
int AddCounter(const char *class_name, const CounterEntry *table, const void *record, treeNode *root);
int AddProcessCounter(const char *name, const CounterEntry *table, const void *record, treeNode *root, int pid);
int RemoveNode(treeNode *node);
int RemoveTree(treeNode *node);
using TreeVisitor = void (*)(treeNode *node, void *argument);
void TraverseTree(treeNode *node, TreeVisitor visitor, void *argument);
void Traverse_Tree_for_leaves(treeNode *node, TreeVisitor visitor, void *argument);
// Splits at "->", skipping empty pieces; 0 for a text above 512 characters.
int CreateTokenList(std::string_view text, std::vector<std::string> &pieces);
// The <DESC> reply text (built under tree_mutex).
std::string RtaDescReply();
int rtal_desc_action(int fd);
void FreeMetricDescription(MetricDescription *desc);
// Frees the whole tree (tests).
void RtaDestroyTree();

// ---- Alerts and events (request side) --------------------------------------

int rtal_expdef_check_defs(int fd, int always);
int rtal_getalert_action(int fd, const char *client);
int rtal_checkexp();
int rtal_event_getalert_action(int fd, const char *client);

// ---- Sampling classes ------------------------------------------------------

int GetCPUClassInfo(RtdcBuffers &buffers, int header_pass, int verbose);
int CPU_FIELDS();
struct CpuSample {
    double utilization, user, system, idle, wait;
};
extern CpuSample rtc;
extern double CpuUtil;
extern CounterEntry CPUCounters[];
// Tick differences idle, user, kernel, wait; null for none.
int PerfCpu(const uint64_t *differences, CpuSample *sample);
void RtaResetCpuClass();

// ---- Writing to a connection -------------------------------------------------

// Writes all of a text; false on failure (errno set).
bool RtaWriteAll(int fd, std::string_view text);
