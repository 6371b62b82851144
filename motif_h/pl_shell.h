// The planner with windows: its Motif start-up, the procedure names its UID
// files may bind, the process-wide X state the start-up sets, the planner's
// message output, and the small table and text functions of its library.
// The main window's callbacks and the what-if windows are in pl_whatif.h,
// the configuration views fill their part through PlSetViewStartUp.
#pragma once

#include <Mrm/MrmPublic.h>
#include <Xm/Xm.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib_message.h"
#include "mx_lib.h"

// ------------------------------------------------ the start-up's X state

// The application resources: the font structure of the `font` resource
// (default "Fixed").
struct CpAppResources {
    XFontStruct *font;
};
extern CpAppResources app_res;

// A window's place and size, as the I/O views open and save them.
struct VwWindowGeometry {
    int x;
    int y;
    int height;
    int width;
};

// The graphics context of the main window's flow diagram.
extern GC mainwin_gc;
// The main window's drawing record: the views load their icon pixmaps
// through it.
extern MxDrawArea global_draw;
// The saturation labels' colours ("local_red" background, "local_wheat"
// foreground of the UID files); 0 when a literal is missing.
extern Pixel saturate_pix_bg, saturate_pix_fg;
// Default geometry of the I/O view window and of the secondary I/O view.
extern VwWindowGeometry io_geom, io2_geom;
// The main window's iconic state as WmIconCb sees it: -2 at start (the
// first two WM_STATE changes are passed over), then 0 or 1.
extern int iconic;
// Icon style: 1 when ICON_STYLE is "PUSHBUTTON" in any case (the views'
// icons then get a shadow 4 pixels thick), else 0.
extern int shadow;
// The model panel's what-if windows (word 11: What-If Editing, word 15:
// What-If Parameters); cleared by InitAppl.
inline constexpr int CP_MODEL_COMPONENTS = 20;
extern Widget model_components[CP_MODEL_COMPONENTS];

// The seven UID files, in the order the hierarchy is opened, under the
// install root's "gui" folder.
inline constexpr int CP_UID_FILES = 7;
extern const char *const cp_uid_files[CP_UID_FILES];

// ------------------------------------------------------------- start-up

// Steps 1 to 29 of the start-up: the display, the UID hierarchy, the
// registered names, the main window with its console, icon, graphics
// contexts and panes, the network view (through the view hooks), the
// Motif message output, the banner and the WM_STATE protocol. Answers 1.
// A display that cannot be opened (NO_DISPLAY), a hierarchy that cannot be
// opened or a main window that cannot be fetched (FATBUG) end the program
// with status 255; no usable font ends it with status 1.
int DoMotifSetUp(const char *display_name, int argc, char **argv);
// The set-up, then the event loop: the planner's DoMotif (CsSetDoMotifHook).
// The program ends inside the loop (Quit, an error dialog's Exit); answers
// 0 only when the loop ends.
int DoMotifRun(const char *display_name, int argc, char **argv);

// Clears model_components and prompt_dialog_box; the root is not used.
int InitAppl(const char *root);
// Reads the shell's background into whitepixel and its foreground into
// blackpixel and makes mainwin_gc on the window from them (line width 1,
// solid, projecting caps, mitred joins). Answers 1.
int CreateMainWindowGC(Display *dpy, Window window, Widget shell);
// Event handler of the application shell for property changes: from the
// third WM_STATE change on, the session console follows the main window
// into and out of the iconic state.
void WmIconCb(Widget w, XtPointer client_data, XEvent *event, Boolean *continue_dispatch);
// Sets `shadow` from ICON_STYLE (start-up step 3) and answers it.
int CpReadIconStyle();

// The configuration views' part of the start-up, filled by the view
// library: the views' graphics contexts on the main window (step 22) and
// the network view's icon library and menus (step 25); and, for writing
// the configuration, the places of the objects of the open views kept in
// their model records. A missing call is passed over.
struct PlViewStartUp {
    void (*create_gcs)(Widget main_window);
    void (*build_network_view)();
    void (*save_coordinates)();
};
const PlViewStartUp *PlSetViewStartUp(const PlViewStartUp *calls);
// The places of the objects of the open views into their model records
// (before the configuration file is written).
void PlSaveViewCoordinates();

// ---------------------------------------------------- registered names

// One procedure the UID files may bind.
struct PlProcedure {
    const char *name;
    XtCallbackProc procedure;
};
inline constexpr int CP_REGISTERED_NAMES = 49;
// Gives the named entries of the table their procedures (the configuration
// view and the what-if windows call it once each, before DoMotif). Answers
// the number of entries filled; a name that is not one of the 49 is
// reported (FATBUG) and passed over.
int PlFillProcedures(std::span<const PlProcedure> procedures);
// The 49 names in their registered order with what each is bound to: its
// procedure, or until it is filled one that reports UNDEFINED with the name.
std::span<const MrmRegisterArg> PlRegisteredNames();
// Whether the name is one of the 49 and has been filled.
bool PlProcedureFilled(std::string_view name);
// Registers the table with Mrm (start-up step 11).
void PlRegisterNames();

// ------------------------------------------------------ message output

// The planner's message output (the router MessageWithSeverity hands every
// message to): with the window up an error opens an Error dialog (OK, Exit,
// Help) that waits for its answer, a warning or information its dialog, and
// any other message goes to the session console, without its "^" marks;
// without the window every message goes to the -LOG file when one is open,
// else to the terminal (CsBatchMessageRouter).
int CpMessageRouter(void *parent, char *text, const char *key, int severity);

// While one lives (a long run: a saturation analysis, a load of many
// files), information and warnings go to the session console instead of
// dialogs that wait for OK, so the run's own Halt or Cancel can be pressed
// between its steps; errors still wait in their dialog. Scopes nest.
class PlConsoleMessages {
  public:
    PlConsoleMessages();
    ~PlConsoleMessages();
    PlConsoleMessages(const PlConsoleMessages &) = delete;
    PlConsoleMessages &operator=(const PlConsoleMessages &) = delete;
};

// ------------------------------------------- small table and text functions

// Totals of a table of rows + 1 by columns + 1 cells, row after row: column
// 0 of each row takes the sum of its columns 1..columns, row 0 of each
// column the sum of its rows 1..rows, cell [0][0] the grand total. Answers
// the table.
int *LibAdd2Int(int *table, int rows, int columns);
double *LibAdd2(double *table, int rows, int columns);
// The same for a table of (first + 1) x (second + 1) x (third + 1) cells:
// index 0 of each dimension takes the totals over the others.
double *LibAdd3(double *table, int first, int second, int third);
// The text's number, or when it ends in "%" that share of the base text's
// number; with `nearest` set a share is moved half a unit away from zero
// (up when positive) so that truncation gives the nearest whole number.
double LibGetCount(const char *text, const char *base, int nearest);
// Writes "[group,member]" in octal (each taken as an unsigned 16-bit value)
// into the table's slot, growing the table to it. Answers 1 (0 for a
// negative slot).
int LibBuildUIC(std::vector<std::string> &table, int group, int member, int slot);
