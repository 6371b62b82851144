// The planner session: start-up and exit, the command line of a batch run,
// the batch modes, what-if scripts, the session memory file, and what every
// planner report starts from (report kinds, page titles, entry points).
//
// Functions answer 1 for done and 0 for refused or failed, having reported
// why through a message key, unless said otherwise.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model.h"
#include "cs_model_files.h"
#include "cs_saturation.h"

// --- Session state ----------------------------------------------------------------

// Mode words of a batch run (tavmi_cmdline.mode).
enum : int {
    CS_MODE_NONE = 0,
    CS_MODE_ANALYSE = 7,      // classify measured data, build and solve the base model
    CS_MODE_CLASSIFY = 8,     // the same, stopping after the classification
    CS_MODE_MODEL = 11,       // read base model files and solve them
    CS_MODE_SATURATE = 12,    // the same followed by a saturation analysis
    CS_MODE_RUN = 14,         // a model run (no option sets it)
    CS_MODE_SCRIPT = 15,      // a what-if script
};

struct TavmiCmdLine {
    int mode;
};
extern TavmiCmdLine tavmi_cmdline;

// Names longer than this are refused where they enter the session.
inline constexpr std::size_t CS_NAME_MAX = 1023;

extern int is_interactive;      // 1 Motif session, 0 batch
extern int restor;              // restore the memory file at start
extern int force_class;         // MERG files given on the command line are classified
extern int model_built;         // a base model was built in this session
extern int report_model_ok;     // the current model has been solved
extern int update_diskload;
extern int nglobal_lists;
extern short basemodel_modified;
extern short TERMINAL;          // terminal paging of the report printers; never set
extern float hrth;
extern double sub_coef[6];      // scpu, sio, sresp, sthink, sws, spf

// satur_fname (the saturation and DTR file stem) is the model files'.
extern std::string home_dir, restor_fname, script_rep_fname, log_fname, usr_rep_fname,
    mdsum_rep_fname, mddet_rep_fname, clsum_rep_fname, cldet_rep_fname, base_fname, valid_rep_fname,
    clcfg_rep_fname;
// Base model files, read from entry 0 up to the first empty entry.
extern std::vector<std::string> base_list;
// The node name given to the last model detail or model input report, by
// the node number current then.
extern std::vector<std::string> rep_nodename;

// The report rule: "+", 94 "-", "+".
extern char HOR_LINE[1024];

// Start-up and exit (see tezo_planner.cpp for the order).
int CpPreInit();
int CpInit(int terminal);
int CsSetDataIntegratorDefaults();
const char *CsInitWand(const char *resource_file);
int init_dc();
// Saves the memory file (unless -nevu named a central-server output) and
// ends the program with `status`. In a Motif session with unsaved work it
// opens the save question instead (whose answer saves and leaves) and
// answers `status`.
int CpQuit(int status);

// The Motif planner, registered by the window library; null in a program
// built without it.
using CsDoMotifHook = int (*)(const char *display, int argc, char **argv);
CsDoMotifHook CsSetDoMotifHook(CsDoMotifHook hook);
// What CpQuit asks of the windows: the save question (flag 1 offers to save
// the configuration, 0 the model data) and closing the help system.
struct CsMotifQuitCalls {
    void (*create_msg_window)(int flag);
    void (*close_help_system)();
};
const CsMotifQuitCalls *CsSetMotifQuitCalls(const CsMotifQuitCalls *calls);
// Runs the registered Motif planner; without one reports that this program
// has no window interface and answers 0.
int DoMotif(const char *display, int argc, char **argv);

// The whole start-up of main, up to the batch dispatch or the Motif hand-over.
// Answers the exit status main passes to CpQuit; a refused batch command
// line ends the program at once with status 2, writing nothing.
int CpMain(int argc, char **argv);

// Clears every session global (tests).
void CsSessionReset();

// --- Command line ----------------------------------------------------------------

// Parses the words from the second on into the session globals. 1, or 0
// when a word was refused (unknown option, missing value, a name too long);
// the parse goes on after a refused word.
int LibProcessUnixcommandLine(int argc, char **argv);
// After a parse: whether the request has something to act on (report and
// saturation options without a file or script to act on, or -s without a
// base model file, are refused on standard error with the usage text: 0).
// When it has, opens the -LOG file and answers 1.
int CsBatchRequestReady();
int LibOptionCompare(const char *word, const char *key, int min_len);
int LibOptionValid(const char *word, const char *key);
// The text after the last '.' (standing after the first character) into
// `extension` (1024 bytes); "NOOPEN" and an empty text when there is none.
// Answers 1 when the path cannot be opened for reading.
int LibGetExtension(const char *path, char *extension);
int LibRemoveExtension(const char *path, char *result);
// The usage text on standard error.
void CsPrintUsage();
// Puts the settings the command line gave again (after the resource file
// was read, so that they win over it).
void CsApplyCommandLineSettings();

// --- Batch modes -----------------------------------------------------------------

int CsRunRivovav();
int CsRunModel(int mode);
int CsBaseModel();
int CsRunAnalyticalModel();
int CsRunSaturAnalysis();
// What the session gives every saturation run: the model solution
// (CsRunAnalyticalModel), each step's model summary report (the section
// mask of kind 7) and the knee slope of -hrth. The batch run registers
// them as they are; the Saturation Analysis window adds its own members.
CsSaturationHooks CsSessionSaturationHooks();
// `names` ends at its first empty entry (or its end).
int CsGetBase(const std::vector<std::string> &names);
// Reads the base model files named (up to the first empty name) into the
// "MODELED" list and makes it the list that model operations act on and
// that a model run solves. The list, or null after the reader's message.
CsScenarioList *CsReadBaseFiles(const std::vector<std::string> &names);
int CsPutBase(const std::string &name);

// --- What-if script ----------------------------------------------------------------

int CsRunScript(const std::string &path);
// Splits the next word off the text at *position (ended in place). Answers
// the position after the word's terminator, or null at the end of the text
// or a line end (the word is then null).
char *getNextWord(char *position, char **word);
int xstrcasecmp(const char *a, const char *b);
int xstrncasecmp(const char *a, const char *b, int count);
const char *xstrcasestr(const char *text, const char *pattern);

// --- Session memory file -----------------------------------------------------------

// The default name: the product prefix and the login name, ".memory".
std::string CsDefaultMemoryName();
int CsStore(const std::string &name);
int CsStoreHeader(FILE *file);
int CsStoreClassDefinitions(FILE *file);
int CsStoreSubclassDefinitions(FILE *file);
// An empty name is replaced by the default name.
int CsRestoreMemoryFile(std::string &name, int unused);
int CsRestoreWorkloadFiles(FILE *file, int version);
int CsRestoreDefinitions(FILE *file, int version);
int CsReadMemoryLine(FILE *file, std::string &line);
int CsNameUnnamedClasses();
// The growth the memory files read gave their class definitions (class_growth)
// reaches the list: its definitions of those names take the values, and
// when some definition's growth is not 0, every node's class records take
// their definition's growth (CsSpreadClassGrowth). 1 when they did.
int CsApplyMemoryGrowth(CsScenarioList *list);
void CsForgetMemoryGrowth();

// --- Report kinds and section masks ---------------------------------------------------

struct ReportSpec : LibStorageRecord {
    const char *const *sections;   // ended by ""
    int *mask;                     // the kind's section-mask setting
};
extern ReportSpec *reports;
extern const char *const ReportNames[9];
extern const char *const backupReportNames[5];
extern const char *const user_summary[], *const class_summary[], *const model_summary[],
    *const model_validation[], *const saturation_analysis[];
int RptAlloc();
// The first record of the kind, or null.
ReportSpec *CsReportSpecOf(int kind);

// --- Report pages -------------------------------------------------------------------

inline constexpr int CS_PAGE_LINES = 60;
extern int page_no, line_no;
extern std::string pr_report_name, rpt_save_fname;
extern void *parent_widget;

int LibPageTitle(FILE *file, const char *title, int lines, void *widget);
int LibParseDevname(const char *name, char *head, char *tail);
int UiMore();
int UiReady(int unused);
int UiBusy(int unused);
int UiGetWidth();
int UiGetHeight();

// --- Report entry points -----------------------------------------------------------

int CsPrintUserSummary(void *widget, const char *path, const char *node);
int CsPrintClassSummary(void *widget, const char *path, const char *node);
int CsPrintClassDetail(void *widget, const char *path, const char *node);
int CsPrintModelSummary(void *widget, const char *path, const char *node);
int CsPrintModelDetail(void *widget, const char *path, const char *node);
int CsPrintModelInput(void *widget, const char *path, const char *node);
int CsAutoValidate(void *widget, const char *path, const char *node);

// --- Messages of a batch run --------------------------------------------------------

// Opens the -LOG file under its own name, emptied; every message is written
// to it at once, so a run stopped half-way leaves what it said. 1, or 0
// when it cannot be made.
int CsOpenBatchLog(const std::string &name);
// Closes the log file; answers 1 when there was none or every message was
// written ("NOWRITE" otherwise).
int CsCloseBatchLog();
// The planner's terminal message output: every message to the log file
// while one is open and no window is up, else to the terminal.
int CsBatchMessageRouter(void *parent, char *text, const char *key, int severity);
extern FILE *flog;
