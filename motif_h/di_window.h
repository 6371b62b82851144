// The analyzer's main window: its widget table and option records, the
// activation dispatcher, the runs behind the progress dialog, the period,
// the file selections and the two options dialogs, and the start-up.
#pragma once

#include <Xm/Xm.h>

#include <ctime>
#include <string>
#include <vector>

#include "di_cmdline.h"
#include "di_wip.h"

// ------------------------------------------------------------ the records

inline constexpr int DI_WIN_TAGS = 152;

// The window's widgets by tag (the UID file's creation callbacks fill it).
extern Widget di_win_widgets[DI_WIN_TAGS];

// Data sources of the window.
enum : int {
    DI_SOURCE_HOST = 2,
    DI_SOURCE_ASI = 3,
    DI_SOURCE_MWA = 4,
    DI_SOURCE_ZKD = 5,
    DI_SOURCE_VMS = 6,
};

// One request as the window holds it. An empty text is a text not set.
struct DiWinOptions {
    std::string install_root;          // without a trailing '/'
    std::string asi_path, asi_host;    // source 3
    std::string ps_path, ps_host;      // source 2
    std::string mwa_file, mwa_dir, mwa_host;   // source 4
    std::string zkd_file, zkd_host;    // source 5
    std::string vms_path, vms_host;    // source 6
    std::string start_time_str, end_time_str;   // "%d-%b-%Y:%X"
    std::string merg_filename, report_filename;
    std::string tabrpt_path;           // the last tabular report
    int origin = 0;                    // 1 once the window was read into it
    int data_source = 0;
    int source_choice = 0;             // 0 or 1: the reduce-options toggles 146, 147
    unsigned report_flags = 0;         // bit 0: the next run writes the tabular report
    struct tm start_time {};
    struct tm end_time {};
};

// The window's current choices, the defaults Reset restores, and the
// start-up values from the command line.
extern DiWinOptions di_opt, di_default_opt, di_initapp;

// The file accepted for sources 4 (MeasureWare) and 5 (collector file).
extern int di_mwa_accepted, di_zkd_accepted;
// The period follows the data file (toggle 10).
extern int di_period_follows;
// The tag of the file selection under way.
extern int di_data_selected;
extern Widget di_start_time, di_end_time;

// ----------------------------------------------------------- start-up

// The GUI entry: the window, then the main loop; does not return.
[[noreturn]] void motifmain(int argc, char **argv);
// Opens the display and the UID hierarchy, builds the window and runs the
// main loop; does not return.
[[noreturn]] void DoMotif(const char *display_name, int argc, char **argv);
// DoMotif up to its main loop: the window shown with the command line's
// presets taken over. Ends the program when the display, the UID file or
// the window is not there.
void DiOpenWindow(const char *display_name, int argc, char **argv);
int InitAppl(const char *root);
// Ends the program (status 0).
[[noreturn]] void CpQuit(Widget w = nullptr, XtPointer client_data = nullptr, XtPointer call_data = nullptr);
// Registers the 13 callback names of the window's UID file.
void DiRegisterNames();
// The start-up record from the request (-begin, -end, -zkdunix, -merg,
// -report); the presets are taken over once the window is built.
void DiTakeStartupRequest(const DiCmdLine &request);
// Takes the command line's data file, names and period over into the
// window, as if they had been chosen there.
void DiApplyStartupPresets();
// Leaving from the window (Exit, the window manager's close).
[[noreturn]] void diLeaveProgram();

// ------------------------------------------------------- the main window

void DiCreateWidgetCb(Widget w, XtPointer tag, XtPointer call_data);
void DiActivateCb(Widget w, XtPointer tag, XtPointer call_data);
void DiChangeDataSourceCb(Widget w, XtPointer tag, XtPointer call_data);
int diGetWindowOptions(DiWinOptions *options);
int diShowOptions(DiWinOptions *options);
DiWinOptions *diCopyOptions(DiWinOptions *destination, const DiWinOptions *source);
void diUpdateSensitivity(Widget w);
int diAddTabGroupChildren(Widget w);
int diProcessEvents(Widget w, int tag, XEvent *event);
// Builds the window (tag 0 of DiActivateCb) once.
void diInitWindow();
// The defaults from the start-up record.
void diBuildDefaults(const DiWinOptions &startup, DiWinOptions *defaults);

// The hot-spot help of the main window: the report viewer's issue fills
// these in. `load` answers 1 when help texts are there; `show` shows the
// help of (window, widget) in the text widget.
struct DiHotSpotHooks {
    int (*load)();
    void (*show)(int window_id, int widget_id, Widget text);
};
void DiSetHotSpotHooks(const DiHotSpotHooks &hooks);

// ------------------------------------------------------- hot-spot help

struct DiHotSpotHelp {
    int window_id = 0;
    int widget_id = 0;
    std::vector<std::string> lines;   // the file's lines, in order
    bool loaded = false;
    std::string text;                 // the text of the last lookup
};
extern DiHotSpotHelp di_hot_spot;
// The help file: "vantrel_hotspot.msg" at the top of the install root.
std::string diHotSpotFile();
// Clears the state and reads the file: 1, or 0 without a state or file.
int diHotSpotStoreFile(DiHotSpotHelp *state);
// The text of the state's pair: after the last '|' of the first line that
// holds "<window>|<widget>|", else "No entry (<window>|<widget>)".
void diHotSpotLookup(DiHotSpotHelp *state);
// Shows the pair's text in the field unless it was the pair shown last:
// 1 when a text was shown.
int diHotSpotProcess(Widget text, DiHotSpotHelp *state);
// Fills the main window's hot-spot hooks with the above.
void DiRegisterHotSpot();

// ------------------------------------------------------------------ runs

void diRunCb(Widget w, int tag);
// Runs the window's request; 0 when a typed data file was refused.
int diRunIntegrator(Widget w, int tag);
int RunDataIntegratorUnix(DiWinOptions *options);
void diShowTabReport(Widget w, int tag);
void diExtractMwa(Widget w);
void diShowGraph(Widget w);
// The graph window and the report viewer, filled in by their own parts.
// `graph` gets the button's top-level widget and the graph request;
// `show_report` shows a tabular report file for the period, `report_shown`
// answers its dialog when it is up.
struct DiWindowHooks {
    void (*graph)(Widget top, DiCmdLine *request);
    void (*show_report)(const char *path, struct tm *start, struct tm *end);
    Widget (*report_shown)();
    void (*close_report)();
    void (*close_graph)();
};
void DiSetWindowHooks(const DiWindowHooks &hooks);
DiWindowHooks DiGetWindowHooks();

// ------------------------------------------------------- report viewer

// Shows a report file for the period: 1 when its text was loaded, 0 for a
// missing or empty file.
int diDisplayTabRpt(Widget w, const char *path, struct tm *start, struct tm *end);
// One search step in the report (Search, or Return in the search field).
void diTabRptSearchCb(Widget w);
// Hides the viewer; Close (91, 94) deletes the report the last run wrote
// unless it was kept. Answers the tag.
int diCloseTabRpt(int tag);
// Keeps the report (it is no longer deleted on closing): 1, 0 for no name.
int diSaveTabRpt(int tag, const char *path);
// Copies the report to the file named (nothing when it is the report
// itself) and keeps it: 1; a failed copy says NOWRITE and keeps nothing.
int diSaveAsTabRpt(int tag, const char *path);
// The viewer's window (null before the first report).
Widget diTabRptDialog();
// The report on show ("" when none).
const std::string &diCurrentReport();
// Marks the window's report (tabrpt_path) as the one the last run wrote.
void diNoteRunReport();
// Fills the window hooks of the report viewer.
void DiRegisterReportViewer();
// 1 while a run, an extraction or a graph build is under way.
int DiWorkUnderWay();
// Registers the "saving" message shown at the end of a reduction.
void DiRegisterDoneMessage();
// Closes the report viewer (its unsaved report deleted) and the graph
// window, when they are there (leaving the program).
void diCloseWindowParts();

// ------------------------------------------------------ progress dialog

void DiCreateWIPDialog(DiWipState *state);
void DiUpdateWIPDialog(DiWipState *state);
void diWipCancelCb(Widget w, XtPointer state, XtPointer call_data);
void diWipCancelMessage(DiWipState *state);
Widget diWipCreateGraph(Widget parent);
void diWipProcessEvents(DiWipState *state, Widget shell);
// Registers the dialog with the reductions (DiSetWipHooks).
void DiRegisterWip();
// The dialog's shell while it is up, else null (tests).
Widget DiWipShell();

// ------------------------------------------- period, files and options

int DiSetTime(Widget chooser, struct tm *time, int flag);
void diResetPeriod(int flag);
void diCreateDateTimes(DiWinOptions *options);
void diSaveSourcePeriod(int panel_tag);
void diRestoreSourcePeriod(int panel_tag);
void diFreeSourcePeriods();
int diSetPeriodFromFileName(const char *text, DiWinOptions *options);
int diSetDefaultOutputNames(DiWinOptions *options, struct tm *time, int flag);
void diStartTimeChangedCb(Widget w, XtPointer client_data, XtPointer call_data);
int diSelectFileOpen(Widget w, struct MxFileSelectData *request);
int diFileSelectClose(Widget w);
void diFileSelectedCb(Widget dialog, struct MxFileSelectData *request, XtPointer call_data);
int diParseMwaFileName(DiWinOptions *options, const char *path, std::string *host);
// Opens the file selection of a browse tag (59, 65, 71, 77, 93 and the
// options dialogs' 21, 23, 135, 151).
void diOpenDataSelection(Widget w, int tag);
// Takes a collector data file over for source 5 (as its selection does):
// 1 when it was accepted.
int diAcceptZkdFile(const char *path);
// A path typed into the collector-file field (72) is the file: taken over as
// a chosen one is, or refused with a message that says why. 1 when the
// field names the window's file then (or source 5 is not chosen); 0 refused.
int diTakeTypedZkdFile();
void DiReduceOptionsCb(Widget w, XtPointer tag, XtPointer call_data);
void DiRivovavOptionsCb(Widget w, XtPointer tag, XtPointer call_data);
void diShowReduceOptions(const DiWinOptions *options);
// Opens the reduce-options (139) or analyze-options (138) dialog.
void diOpenOptionsDialog(Widget w, int tag);
// Frees the window's file-selection records.
void diFreeFileSelections();
