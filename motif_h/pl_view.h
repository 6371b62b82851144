// The planner's configuration views: the view objects that show the
// scenario's nodes, buses, adapters, disks, networks, bridges/routers and
// software servers in the rows of five views, the connections between
// them, their placement on the views' grid, and the drawing of the objects
// in the views' drawing areas.
//
// Two-way pointers: a node or device record keeps the first view object
// that shows it (`view_object`), each object keeps its record (`model`),
// and the objects showing one record form a chain. When the store releases
// a record it tells the views first (CsSetViewReleaseHook), and they free
// every object that shows it, so no object outlives its record.
//
// Everything here runs on the Xt event-loop thread. The model of the views
// (rows, lookups, placement, connections, grid map) needs no display: an
// object without a widget is placed and connected but not drawn.
#pragma once

#include <Mrm/MrmPublic.h>
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "cs_model.h"

// ------------------------------------------------------------ views, kinds

// View ids.
enum : int {
    VW_NETWORK_VIEW = 1,
    VW_SYSTEM_VIEW = 2,
    VW_IO_VIEW = 3,
    VW_CLIENT_SERVER_VIEW = 4,
    VW_SECONDARY_IO_VIEW = 5,
};
inline constexpr int VW_VIEWS = 5;

// Scope flags of a view.
enum : int { VW_SCOPE_NETWORK = 1, VW_SCOPE_SYSTEMS = 2, VW_SCOPE_IO = 4 };

// Object kinds (VwObjectKind), 1 to 28.
enum VwObjectKind : int {
    VW_MAINFRAME = 1,
    VW_WORKSTATION = 2,
    VW_PC = 3,
    VW_LIBRARY_ETHERNET = 4,   // an Ethernet drawn from the icon library
    VW_CI = 5,
    VW_ETHERNET = 6,           // an Ethernet of the model
    VW_DSSI = 7,
    VW_FDDI = 8,
    VW_HSC = 9,
    VW_KIND_10 = 10,
    VW_DISK = 11,
    VW_TAPE = 12,
    VW_KIND_13 = 13,
    VW_CLUSTER = 14,
    VW_BRIDGE = 15,
    VW_BROUTER = 16,
    VW_IO_BUS = 17,
    VW_CHANNEL = 18,
    VW_SSERVER = 19,
    VW_KIND_20 = 20,
    VW_SCSI = 21,
    VW_PC_GROUP = 22,
    VW_MC = 23,
    VW_ADAPTER = 24,
    VW_TOKEN_RING = 25,
    VW_WAN = 26,
    VW_GSMI = 27,
    VW_FC = 28,
};
inline constexpr int VW_KINDS = 28;

// Drawing modes of a kind (VwObjMode).
enum : int { VW_MODE_NONE = -1, VW_MODE_BUS = 1, VW_MODE_IO_BUS = 2, VW_MODE_ICON = 3, VW_MODE_RING = 4 };

// Layout grid of a view, in pixels of its drawing area.
inline constexpr int VW_COLUMN_PITCH = 65;
inline constexpr int VW_ROW_PITCH = 50;
inline constexpr int VW_ICON_SIZE = 40;
inline constexpr int VW_BAR_THICKNESS = 10;
inline constexpr int VW_ROWS = 256;       // rows 1 to 255 hold objects
inline constexpr int VW_LAST_ROW = 255;
inline constexpr int VW_LAST_COLUMN = 255;

// The kind's row band (smaller bands lie higher); 0 for kinds without one
// (19, 20 and kinds outside 1 to 28).
int VwGetPriorityNumber(int kind);
// The kind's drawing mode (VW_MODE_*).
int VwObjMode(int kind);
// The kind a net of the model is drawn as (0: not drawn). Net type 72 is
// the first letter of a disk server's controller text "HS...".
int VwMapOstrelNetToGUI(int net_type);
// The net type of a drawn bus (0 for kinds that are no bus).
int VwMapGUINetToOstrel(int kind);
// The current scenario's list that holds the kind's records (its first
// record; null for kinds 17 and 18 and without a scenario).
LibStorageRecord *VwGetModelListOfKind(int kind);
// The icon literal of the kind in the UID files ("" for kinds without one).
const char *VwIconLiteral(int kind);

// ---------------------------------------------------------------- records

struct VwObject;
struct VwConnectionObj;

// One end object's entry for one of its connections.
struct VwConnectionElement {
    VwConnectionElement *next;
    VwConnectionObj *connection;
};

// A connection line between two objects of one view: its end points at the
// first and the second end object, the ends, and the context it is drawn
// with.
struct VwConnectionObj {
    int x, y;     // at end_a
    int x2, y2;   // at end_b
    VwObject *end_a;
    VwObject *end_b;
    GC gc;
};

// What kind of record an object shows.
enum class VwModelType : int { none, node, device };

// One drawn element of a view (or one icon of a view's icon library).
struct VwObject {
    VwObject *next = nullptr;        // next object of the row (library: next icon)
    VwObject *prev = nullptr;        // library lists only
    int kind = 0;
    Widget work_area = nullptr;      // the drawing area it is drawn in
    XtCallbackProc activate_cb = nullptr;   // library icons only
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
    int icon_margin = 0;
    int shown = 0;                   // library icons: the button is managed
    Widget icon = nullptr;           // icon button, or the bar or ring button
    Widget label = nullptr;          // name label
    Widget metric_label = nullptr;   // attribute label, or none
    Pixmap pixmap = 0;
    int move_x = 0, move_y = 0;      // the pointer while moving (and a rubber band's)
    int press_x = 0, press_y = 0;    // the pointer in the button when a move or stretch began
    int x = 0, y = 0;                // top-left corner in the drawing area
    int x2 = 0, y2 = 0;              // x + width, y + height
    int ring_first_cell = 0;         // a ring: the first grid cell its placing marked
    int conn_count = 0;
    VwConnectionElement *connections = nullptr;
    VwObject *hier_prev = nullptr;   // the chain of objects showing one record
    VwObject *hier_next = nullptr;
    LibStorageRecord *model = nullptr;   // the record shown, or none
    VwModelType model_type = VwModelType::none;
    std::string own_name;            // kinds 17, 18, 24 and library icons
    bool owns_name = false;

    // The object's name: the record's own name text while it shows one
    // (renames follow), else its own copy.
    const char *Name() const;
    CsNode *Node() const { return model_type == VwModelType::node ? static_cast<CsNode *>(model) : nullptr; }
    CsDeviceRecord *Device() const {
        return model_type == VwModelType::device ? static_cast<CsDeviceRecord *>(model) : nullptr;
    }
};

// One examined cell of a view's grid; `mark` is 'T' while an icon or a
// ring takes the cell.
struct VwGridMapEntry {
    int row;
    int column;
    char mark;
};

// A view's row table: the grid map and the first object of each row
// (rows 1 to 255; row 0 holds no object). A view frees its objects with
// VwDeleteAll before it lets its table go; what a table still holds when it
// goes (at the end of the program) is released without its widgets and
// connections.
struct VwRowTable {
    VwRowTable() = default;
    VwRowTable(const VwRowTable &) = delete;
    VwRowTable &operator=(const VwRowTable &) = delete;
    ~VwRowTable();

    std::list<VwGridMapEntry> gridmap;
    std::array<VwObject *, VW_ROWS> rows{};
};
// A new table of 256 empty rows.
std::unique_ptr<VwRowTable> VwNewRowTable();

// One view.
struct VwDrawLib {
    std::string name;                // its top-level widget's name
    Widget library_area = nullptr;   // the icon library's drawing area
    Widget view_area = nullptr;      // the view's drawing area
    int library_rows = 5;            // icons per library column
    int library_columns = 0;
    int cell_row = 0, cell_column = 1;
    int scope = 0;
    int zoom_mode = 0;               // 23 system view, 24 I/O view, 0 none
    std::array<std::array<std::uint32_t, 3>, 7> customize_masks{};
    std::array<VwObject *, 2> icon_lists{};   // 0 hidden, 1 shown
    std::vector<std::unique_ptr<VwObject>> library_icons;   // owns the icons of both lists
    VwObject *zoomed_object = nullptr;
    std::unique_ptr<VwRowTable> rows;         // none while the view is closed
    Widget popup_menu = nullptr;
};
// The five views by view id (entry 0 unused).
extern std::array<VwDrawLib, VW_VIEWS + 1> DrawLib;

// The views' drawing state.
struct VwDrawState {
    int mode;                     // 0 none, 23 and 24 zoom pending, 30 placing
    int x1, y1, x2, y2;           // the band or line drawn; the bar handed over
    GC xor_gc;                    // XOR, dashed
    GC line_gc;                   // line width 2
    GC line_xor_gc;               // XOR, line width 2
    VwObject *active_object;
    int drawing;                  // 0 while a connection line is erased
    VwObject *target_object;
    Cursor cursor;
    Widget event_area;
    int hot_x, hot_y;             // the pointer's offset in an icon outline being placed
};
extern VwDrawState data;

// The views' widgets by the tags of the UID files: for view v, 8(v-1)+2
// its shell, +3 its form, +4 its drawing area, +5 the library's dialog
// shell, +6 the library's form, +7 the library's drawing area, 8v its title.
inline constexpr int VW_VIEW_WIDGETS = 49;
extern std::array<Widget, VW_VIEW_WIDGETS> view_widgets;

// ------------------------------------------------------- objects and rows

// A new object of the kind. Kinds 17, 18 and 24 take a copy of the name;
// every other kind shows the record and takes its name (none without a
// record). The kind's pixmap is loaded when the views have a display.
VwObject *makeObj(int kind, CsNode *node, const char *name);
VwObject *makeObj(int kind, CsDeviceRecord *device, const char *name);
VwObject *makeObj(int kind, std::nullptr_t, const char *name);
// Releases an object record that is in no row and has no widget.
void VwFreeObjectRecord(VwObject *object);

// Puts the object into the table: the row of its band, or with both a
// column and a row given that row; a bus line given no row gets a row of
// its own above the other buses of its band. The row used, or -1 when an
// object of the name is already there or no row is left.
int VwInsertObject(VwObject *object, VwRowTable *table, int column, int row);
// The row an object of the kind joins (a new empty row opened between the
// bands when needed), or -1 when the table is full.
int VwGetRowForKind(int kind, VwRowTable *table);
// Joins the two named objects of the table unless one is missing or they
// are joined already. The first name.
const char *makeConnection(const char *first, const char *second, VwRowTable *table);
// 1 when a connection joins the two objects.
int AlreadyConnected(const VwObject *a, const VwObject *b);

// Chains the object on the record (the record's own type decides its
// slot): the object's `model` becomes the record and the object joins the
// end of the chain. Answers the chain's first object, which the caller
// keeps in the record's `view_object`.
VwObject *VwSetUpGUIHierarchy(VwObject *object, VwObject *first, CsNode *node);
VwObject *VwSetUpGUIHierarchy(VwObject *object, VwObject *first, CsDeviceRecord *device);
// Takes the object out of its chain; the record's slot
// moves on to the next object of the chain when it held this one.
void VwRemoveFromGUIHierarchy(VwObject *object);

// Lookups by exact name over rows 1 to 255.
VwObject *FindRecord(const char *name, const VwRowTable *table);
int VwFindObject(const char *name, const VwRowTable *table, int *position);
int VwFindObjectRowNumber(const char *name, const VwRowTable *table);
int VwFindObjectInRow(const char *name, int row, const VwRowTable *table);
// The greatest record number of the kind's model list (0 for 17 and 18).
int VwReturnMaxId(int kind);
// 1 when no record of the kind's list has the name (in upper case).
int VwIsUniqueName(int kind, const char *name);
// Moves every object to the row of its band. 1.
int VwReorderObjects(VwRowTable *table);
// 0 when the disk is reached through a disk server of another node.
int FilterRemoteDisk(const CsDeviceRecord *disk, const CsNode *node);

// ---------------------------------------------------------------- builders

// What the store's VwDisplayConfiguration runs: the network view, then its
// systems scope when that is on. Adds only what the view lacks; an object
// of a record's name that shows another record (an older scenario list)
// is given the current one. 1.
int VwShowConfiguration(CsScenarioList *list);
int VwDisplayNetworkConfiguration(CsScenarioList *list);
int VwDisplaySystemConfiguration(CsScenarioList *list);
// The system view of one node (into the system view's table); 0 for none.
int VwDisplaySCForObject(CsScenarioList *list, CsNode *node);
// One software-server object per software server into the table, placed
// and drawn in the client-server view. 1.
int BringUpClientServerWindow(CsScenarioList *list, VwRowTable *table);
// Draws a table, one row of it.
void drawConfiguration(Widget area, VwRowTable *table);
void VwDrawcfgObjects(Widget area, int row, VwRowTable *table);

// ------------------------------------------------ connections and drawing

// Takes a connection record and an element for each end from the pools
// and joins a and b (elements appended to the ends' lists).
VwConnectionObj *VwAllocateConnectionObj(VwObject *a, VwObject *b);
// The connection joining a and b (with each end's element), or none.
VwConnectionObj *VwFindConnectionElements(const VwObject *a, const VwObject *b, VwConnectionElement **element_a,
                                          VwConnectionElement **element_b);
// Unlinks the element from the object's list and returns it to its pool
// (conn_count is the caller's).
VwConnectionElement *VwFreeConnectionElement(VwConnectionElement *element, VwObject *object);
VwConnectionObj *VwFreeConnectionRecord(VwConnectionObj *record);
// Whether two objects already joined may be joined again: never.
int VwAllowMultipleConnection(const VwObject *a, const VwObject *b);
// Blocks the two pools took so far and items on their free lists.
struct VwPoolCounts {
    int element_blocks;
    int record_blocks;
    int free_elements;
    int free_records;
};
VwPoolCounts VwConnectionPoolCounts();
inline constexpr int VW_ELEMENTS_PER_BLOCK = 40;
inline constexpr int VW_RECORDS_PER_BLOCK = 20;

// The views' graphics contexts on the widget's colours.
Widget VwCreateVGC(Widget w, VwDrawState *state);
GC VwCreateLineGC(Widget w, int line_width);
GC VwCreateLineXORGC(Widget w, int line_width);
GC VwCreateXORGC(Widget w, int line_width);
// A bar (bus, channel, adapter) drawn for state->active_object in the
// rectangle x1, y1 - x2, y2 of the state; a ring for kind 8 or 25.
Widget VwDrawEthernet(Widget parent, VwDrawState *state);
Widget VwDrawRing(Widget parent, VwDrawState *state, int kind, int unused);
// The bounding box of a ring's ellipse: the state with x1 - 40, x2 + 40 and
// 40 pixels high around the middle of the active object's height.
VwDrawState *VwComputeArc(VwDrawState *box, const VwDrawState *state);
Widget VwDrawLine(Widget w, const VwConnectionObj *connection);
// Draws the object's connection lines (when both ends are shown).
void VwDrawConnections(VwObject *object);
// Fetches the icon literal into *pixmap unless it holds one. 1, or 0.
int VwCreatePixmapForIcon(MrmHierarchy hierarchy, const char *name, Pixmap *pixmap, Screen *screen, Display *dpy,
                          Pixel foreground, Pixel background);
// The closed five-point polygon of an arrowhead of direction 1 to 6 around
// (x, y); false for any other direction.
bool VwArrowPoints(int direction, int x, int y, std::array<XPoint, 5> *points);
// Fills the arrowhead (nothing for a direction outside 1 to 6).
Display *DrawArrow(Display *dpy, Drawable drawable, GC gc, int direction, int x, int y);
// A rubber-band line of the object (event handlers on the widget).
void VwTrackLineCb(Widget w, XtPointer object, XEvent *event, Boolean *continue_dispatch);
void VwEndLineCb(Widget w, XtPointer object, XEvent *event, Boolean *continue_dispatch);
// The decimal text of the value ('-' first when negative).
void itoa(int value, char *buffer);
char *reverse(char *text);

// ---------------------------------------------------------------- geometry

// Places the object in the row (x, y, size, its grid cells), then lets the
// record's saved geometry of the view win (view 0 or more). 1.
int VwComputeGeometry(int view, VwObject *object, int row, VwRowTable *table);
// 0 without connections, else 1 + the furthest place in its row of the
// objects it is connected to.
int VwModifyBusGeometry(const VwObject *object, const VwRowTable *table);
// The line end points of the connection from its two ends' shapes.
void VwComputeConnectionGeometry(VwConnectionObj *connection, VwObject *first, VwObject *second);
Widget VwUpdateConnections(Widget w, VwObject *object);
// Where a line meets the object's outline (a ring's from the state's
// x1, y1); see the geometry source.
VwObject *VwFindPoint(VwObject *object, int x, int y, int *out_x, int *out_y);
// The channel count of an HSC model (3 when it is not in the database).
int VwGetMaxChannelForHsc(const char *model);

VwGridMapEntry *VwFindGridmap(int row, int column, VwRowTable *table);
VwGridMapEntry *VwGetGridmap(int row, int column, VwRowTable *table);
int VwUpdateGridMapEntry(int set, int row, int column, VwRowTable *table);
VwRowTable *VwDeleteGridmap(VwRowTable *table, VwGridMapEntry *entry);
int VwCheckGridMapEntry(const VwObject *object, int row, int column, VwRowTable *table);
int VwGetBestGrid(const VwObject *object, int *row, int *column, VwRowTable *table);

XArc *VwSetArc(XArc *arc, int x, int y, int width, int height, int angle1, int angle2);
int VwCheckPoints(int *x1, int *y1, int *x2, int *y2);

// --------------------------------------------------------- icons, labels

// The icon button of an icon object, with its name label below it.
Widget VwCreateIcon(Widget parent, VwObject *object);
// The saturation threshold (percent) of the kind.
int getSaturation(int kind);
// Whether a utilisation (percent) counts as saturated for the kind: at or
// above its threshold (a utilisation that is no number never does).
bool VwUtilisationSaturated(double utilisation, int kind);
// The utilisation (percent) of the record an object shows (0 without one).
double VwModelUtilisation(const VwObject *object);
// Colours the object's name label: the saturation colours when the record
// it shows is saturated, else black on white. Nothing without a record.
LibStorageRecord *VwSetSaturationLabel(LibStorageRecord *model, VwObject *object, int kind);
// Puts the object's labels back beside it.
VwObject *VwUpdateLabels(VwObject *object);
// The kind's pixmap, fetched once per kind; sets the 40 x 40 size.
Pixmap VwLoadPixmap(VwObject *object);
// The pixmap of disk-set masters and of bridges/routers.
extern Pixmap dsk_master_pixmap, abdbg_pixmap;
// Copies the record's saved geometry of the view into the object. The view.
int VwRestoreGeometry(int view, VwObject *object);

// ------------------------------------------------- windows, freeing, start

// The UID creation callback of the views' widgets (client data: the tag).
void VwCreateViewWidget(Widget w, XtPointer tag, XtPointer call_data);
// The view id of a widget's window (0 when none of the five).
int VwReturnNetLibId(Widget w);
// Makes the library shell `name` at x, y under the parent with the UID
// widget of that name, and fills the view's record. The view's record.
VwDrawLib *VwCreateLibrary(Widget *shell, Widget parent, Widget *form, Widget *area, const char *name, int x, int y);
// Expose callback of the drawn objects: a ring again, then the object's
// connection lines at the last expose of a series.
void VwExposeEventCb(Widget w, XtPointer object, XtPointer call_data);
// Frees every object of the table with its connections. 1.
int VwDeleteAll(Widget area, int view, VwRowTable *table);
// Removes every connection of the object (erasing its lines).
VwObject *VwReclaimConnections(VwObject *object);
// Unlinks the object from its view's row and frees it. 1, or -1 when it
// is in no row of its view.
int VwReclaimListObject(VwObject *object);
// Frees an object (chain, grid cells, widgets, record); the next object of
// its row.
VwObject *VwFreeViewObject(VwObject *object);

// ----------------------------------------------------- libraries, windows

// The icon library of a view: VwUpdateLibrary lays out the icons of the
// view's scope bits (network, systems, I/O; the software server for scope
// 0) five to a column, hiding the rest; VwDrawLibrary shows them at
// x = 70 column - 60, y = 70 row - 60 of the library's area.
int VwUpdateLibrary(VwDrawLib *lib);
int VwDrawLibrary(VwDrawLib *lib);
VwObject *VwFindInLibrary(VwDrawLib *lib, const char *name);
// Shows the named icon (made when the library has none), in the next cell.
VwObject *VwInsertIconInLibrary(VwDrawLib *lib, const char *name);
VwObject *VwUpdateRowColGridId(VwDrawLib *lib, VwObject *icon);
// Selects a library icon (placing mode 30, hand cursors) or, with none,
// ends the selection.
Widget VwHighlightLibrarySelection(Widget w, VwObject *icon);
// The library icon selected now, or none.
VwObject *VwLibrarySelection();
void VwLibrarySelectionCb(Widget w, XtPointer icon, XtPointer call_data);

// A view's scope when it opens or is reset.
int VwInitialScope(int view);
// The title of a view for its scope ("Network/System Configuration", ...).
std::string VwTitleText(int scope, int view);
int VwSetTitle(int scope, int view);
// The view menu: 1, 25, 26, 27 open the library, 2 nothing, 3 closes it,
// 7 refreshes, 13 and 14 switch the view's next scope on and off, 31 writes
// the configuration file.
void VwOptionCb(Widget w, XtPointer code, XtPointer call_data);
void VwPopupSoftwareServerWindowCb(Widget w, XtPointer code, XtPointer call_data);
// The close action of views 2 to 5.
void VwViewCloseCb(Widget w, XtPointer client_data, XtPointer call_data);
inline constexpr int VW_STATS_WIDGETS = 64;
extern std::array<Widget, VW_STATS_WIDGETS> sys_stats_widgets;
void VwStatsCreateCb(Widget w, XtPointer tag, XtPointer call_data);

// Opens view 2 to 5 (window, library, a new table, its first scope);
// resets an open one for a new zoom. 1, or 0 when its window is missing.
int VwOpenView(int view);
int VwResetView(int view);
// Opens the system view (data.mode 23) or an I/O view (24) of a node or
// disk server shown in view 1 or 2.
VwObject *ZoomIntoObject(VwObject *object, int view);
int VwCanBeZoomed(VwObject *object);
// Clears the area and draws the table's objects' lines and rings again.
void VwRefresh(Widget area, VwRowTable *table);
// The systems rows out of the network view, the I/O rows out of the
// system view.
int VwDeleteSystem(VwRowTable *table);
int VwDeleteIo(VwRowTable *table);
// Saves the place and size of every object of the widget's view into its
// record's geometry entry for the view.
Widget VwSaveCoordinates(Widget w);
// VwSaveCoordinates for every view that is open (has a table).
void VwSaveOpenViewCoordinates();
XtPointer VwSaveAllCoordinates(XtPointer any);

// ------------------------------------------------------------- I/O views

// The I/O scope of the system view's node; 0 when it has more than four
// HSCs (nothing changes).
int VwAddIOScopeConfiguration(VwDrawLib *lib);
// Fills view 3 or 5 with the node or disk server of the name; 0 for none.
int VwDisplayIOConfiguration(CsScenarioList *list, const char *name, int view);
// Where the next disk-set master of an I/O view goes (row, column) and the
// rows its channels or buses take.
extern int diskset_master_i, diskset_master_j, diskset_master_n;
// Draws the adapter just made between the node and the bus in view 3 or
// 5. The node's name.
const char *MakeAdapterInIOWindow(const char *node, const char *adapter, const char *bus, int view);

// ------------------------------------------------------ record-entry pools

// One entry of a pool's lists: the next entry of whichever list it is on,
// a word the pool leaves alone, and the record it refers to.
struct LibRecordEntry {
    LibRecordEntry *next;
    void *spare;
    void *record;
};
// A list of references to records with its own free list of entries cut
// from blocks that are never freed. The in-use list holds the newest entry
// first.
struct LibEntryPool {
    int entry_size;                  // bytes an entry takes
    int block_size;                  // bytes a block takes (below 1: 512)
    LibRecordEntry *free_entries = nullptr;
    LibRecordEntry *in_use = nullptr;
    std::vector<std::unique_ptr<LibRecordEntry[]>> blocks;
};
// A zeroed entry at the front of the in-use list (a new block when no free
// entry is left); the caller sets its record.
LibRecordEntry *LibAllocRecordEntry(LibEntryPool *pool);
// Puts an entry the caller took off the in-use list on the free list.
void LibFreeRecordEntry(LibRecordEntry *entry, LibEntryPool *pool);
// Unlinks the entry from the in-use list (nothing when it is not on it).
LibRecordEntry *LibDeleteRecordEntry(LibRecordEntry *entry, LibEntryPool *pool);
// The first entry from `entry` on whose record is `record`, or none.
LibRecordEntry *LibFindRecordEntry(const void *record, LibRecordEntry *entry);
// The entries from `entry` to the end of its list.
int LibCountRecordEntries(const LibRecordEntry *entry);
// The views' selection of objects (newest first) and the saved selection.
extern LibEntryPool recordInfo, backuprecordInfo;

// ------------------------------------------------------------------ editing

// 1 when the scenario has a class definition, else "NO_CLASSES" and 0.
int VwCanAddDataObject();
// A new object of the kind that is in no row and shows no record yet,
// with its own copy of the name.
VwObject *VwCreateObject(int kind, const char *name);
// The name a new object drawn from the library icon of that name takes in
// the view (see the editing source).
std::string VwNewObjectName(int kind, const char *icon_name, const VwDrawLib *view);
// The part of a name before its first "$".
std::string VwHostOfName(const char *name);
// The first adapter name "<node>$adpt<n>" not in use, n from the greatest
// adapter number on.
std::string VwNewAdapterName(const char *node);
// Makes the model record of a newly drawn object (of the view). 1, or 0
// when refused (reported).
int VwAddDataObject(VwObject *object, VwDrawLib *view);
// 1 when the pair may be joined; else reports why and 0.
int VwCanBeConnected(VwObject *a, VwObject *b);
// Joins the two objects in the model; *draw tells whether a line is to be
// drawn. The first object.
VwObject *ConnectTwoDataObjects(VwObject *a, VwObject *b, int *draw);
// Makes and draws the connection line of the two objects.
VwConnectionObj *VwConnectObjects(VwObject *a, VwObject *b);
int CanBeDisconnected(VwObject *a, VwObject *b);
VwObject *DisconnectTwoDataObjects(VwObject *a, VwObject *b);
// Removes the connection line between the two objects.
Widget VwDisconnectObjects(Widget w, VwObject *a, VwObject *b);
int CanBeDeleted(VwObject *object);
// Deletes the model record an object showed (its object already gone).
// 0 for a node, else 1.
int DeleteDataObject(Widget area, const char *name, int kind, LibStorageRecord *model);
// The model operations of the connect actions (node none: every node).
int VwConnectServerToNet(const char *node, const char *server, const char *net);
int VwConnectDiskToNet(const char *node, const char *disk, const char *net);
int VwUpdateChannelRelations(VwObject *channel, CsDisk *disk, int connect);
CsAdapter *VwAddDeviceToNode(CsNode *node, CsNet *net);
int VwRemoveDeviceFromNode(CsNode *node, CsNet *net);
int VwDeleteBus(const char *name);
int VwDeleteDisk();
int VwDeleteAdapter();
// The selection: its size, its objects (0 the newest), the newest one's
// name (none when empty).
int VwSelectedCount();
VwObject *VwSelectedObject(int place);
const char *VwGetSelObject();
// Adds the object when it is not selected (its label stays).
VwObject *VwInsertIntoSelection(VwObject *object);
// Toggles the object's membership (and its label).
Widget VwHighlightSelection(Widget w, VwObject *object);
// Makes the object the only one selected (a press of another button than
// button 1 changes nothing).
Widget VwSelectionOneCb(Widget w, VwObject *object, XEvent *event);
// Empties the selection, its labels swapped back.
Widget VwSelectionRemoveCb(Widget w);
Widget VwHighlightAllSelectedItems(Widget w);
// Whether the normal cursor is up; a pending disk move clears it and the
// next clearing of the selection puts the arrow back and ends the mode.
void VwSetCursorRestored(int restored);
void VwRestoreCursorAfterSelection();
// Empties the saved selection.
void VwEmptySavedSelection();
// Puts the disk at the end of the row that holds the target's disks.
VwObject *VwMoveDiskToChannel(VwObject *disk, VwObject *target);
// The popup menu's actions on the selection (the area's window gets the
// messages): join or separate the two newest objects, delete every
// selected object (nothing when one of them may not go). 1 when done.
int VwConnectSelection(Widget area);
int VwDisconnectSelection(Widget area);
int VwDeleteSelection(Widget area);
// The Device Statistics window's opening, filled by the window's library;
// nothing while none is set. Answers the previous hook.
using VwObjectInfoHook = void (*)(VwObject *object, LibStorageRecord *model, int kind);
VwObjectInfoHook VwSetObjectInfoHook(VwObjectInfoHook hook);
void VwDisplayObjectInfo(VwObject *object, LibStorageRecord *model, int kind);

// -------------------------------------------------------------- pointer

// Starts placing a new object of the library icon's kind in the icon's
// view: the next press, drag and release in the view's drawing area draw
// its outline (icons), a rubber band (bus lines, channels) or an ellipse
// (rings) and place it. The icon.
VwObject *VwDrawInWorkArea(VwObject *icon);
// Drops a placement not yet ended (its handlers and its object).
void VwCancelPlacement();
// The placement handlers of the drawing area (client data: the drawing
// state).
void VwCreateRecCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwTrackRecCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwEndRecCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwStartRubberbandRecCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwTrackRubberbandRecCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwEndRubberbandRecCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwEndRubberbandChannelCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwStartTrBandCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwTrackTrBandCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
void VwEndTrBandCb(Widget w, XtPointer state, XEvent *event, Boolean *go_on);
// Places the state's active object from the outline or band drawn (the
// rectangle x1, y1 - x2, y2 of the state) in the view: snapped to the
// grid, entered into the row table, made in the model and drawn. 1, or 0
// when it could not be placed (the object is then the caller's to drop).
int VwProcessEndRec(Widget area, VwDrawState *state, int view);
int VwProcessEndRubberbandRec(Widget area, VwDrawState *state, int view);
int VwProcessEndChannelRec(Widget area, VwDrawState *state, int view);
int VwProcessEndRingRec(Widget area, VwDrawState *state, int view);
// Draws the rectangle from (x1, y1), x2 - x1 wide and y2 - y1 high.
void VwDrawRectangle(Widget w, GC gc, int x1, int y1, int x2, int y2);

// The pointer handlers of a drawn object: press, move (button-1 drag),
// release, stretch (button-2 drag, or button 1 with Control and Shift).
Widget VwAddMoveHandler(Widget w, VwObject *object);
// Takes the object's handlers and callbacks off its widget before the
// object is freed: the widget's own destruction may wait for the end of the
// event being dispatched, and a dialog meanwhile may dispatch more.
void VwForgetObject(Widget w, VwObject *object);
void VwButtonPressCb(Widget w, XtPointer object, XEvent *event, Boolean *go_on);
void VwMoveIconCb(Widget w, XtPointer object, XEvent *event, Boolean *go_on);
void VwButtonReleaseCb(Widget w, XtPointer object, XEvent *event, Boolean *go_on);
void VwResizeMotionCb(Widget w, XtPointer object, XEvent *event, Boolean *go_on);
// The outline of the object from (x, y) to (x2 - 1, y2 - 1).
void VwDrawFig(Widget w, const VwObject *object, GC gc);
// Erases the object's connection lines.
Widget VwUndrawConnectors(Widget w, VwObject *object);
// Ends a stretch at the release.
Widget VwResizeCb(Widget w, VwObject *object, XEvent *event);
// The pointer's movement within which a release after a drag still counts
// as a click.
inline constexpr int VW_CLICK_SLACK = 2;

// The view's popup menu (Connect, Disconnect, Delete, Zoom In, Refresh),
// its posting, and its items' callbacks (client data: the menu).
Widget VwCreateMenu(Widget area);
void VwPostMenuCb(Widget area, XtPointer menu, XEvent *event, Boolean *go_on);
Widget VwPopupUnmap(Widget area);
void VwSelectionConnectCb(Widget w, XtPointer menu, XtPointer call_data);
void VwSelectionDisconnectCb(Widget w, XtPointer menu, XtPointer call_data);
void VwSelectionDeleteCb(Widget w, XtPointer menu, XtPointer call_data);
void VwZoominCb(Widget w, XtPointer menu, XtPointer call_data);
// Each view's popup items, by view id: the widget and its class (0 always
// sensitive, 1 one object, 2 two objects, 3 any, -1 never).
struct VwMenuItem {
    Widget widget;
    int item_class;
};
inline constexpr int VW_MENU_ITEMS = 14;
extern std::array<std::array<VwMenuItem, VW_MENU_ITEMS>, VW_VIEWS + 1> menu_items;
extern int refreshvalue;

// Gives the shell's table the views' procedures and the start-up their
// part (graphics contexts, the network view), and registers the views with
// the model store (the display hook and the release hook).
void VwRegisterUidProcs();

// ------------------------------------------------ Device Statistics window

// The attribute rows of the window: 96 rows in three groups of 32 ("Device
// Data", "Input Statistics", "Output Statistics"); bit n of a 96-bit mask
// (word n / 32, bit n % 32) selects row n.
inline constexpr int VW_ATTRIBUTES = 96;
using VwMask = std::array<std::uint32_t, 3>;
// Attribute kinds of the rows.
enum : int {
    VW_ATTR_INTEGER = 1, VW_ATTR_REAL = 2, VW_ATTR_NAME = 3, VW_ATTR_TEXT = 4, VW_ATTR_CPU_MODEL = 5,
    VW_ATTR_CPU_COUNT = 6, VW_ATTR_NET_TYPE = 7, VW_ATTR_CONTROLLER = 8, VW_ATTR_BROUTER_TYPE = 9,
    VW_ATTR_BROUTER_MODEL = 10, VW_ATTR_ADAPTER_MODEL = 11, VW_ATTR_SSERVER_TYPE = 12, VW_ATTR_DISKSET_TYPE = 13,
    VW_ATTR_CLASS = 14, VW_ATTR_NODE = 15, VW_ATTR_DISK_TYPE = 16, VW_ATTR_CHUNK = 18, VW_ATTR_NODE_VIEW = 19,
    VW_ATTR_SERVING_SERVER = 20, VW_ATTR_SERVICE_TIME = 21, VW_ATTR_USERS = 22, VW_ATTR_XFER_SIZE = 23,
    VW_ATTR_READ_FRACTION = 24, VW_ATTR_PC_MODEL = 25, VW_ATTR_OS = 26, VW_ATTR_VENDOR = 28,
};
// The checks a row's value passes before it is applied.
enum class VwValidator : int { none, os, os_version, max_cpu, disk_server_type };
struct VwAttribute {
    const char *caption;
    int attr_kind;
    VwValidator validator;
};
extern const std::array<VwAttribute, VW_ATTRIBUTES> attribute_table;
// The views' default masks: [view - 1][group], groups 0 buses and networks,
// 1 nodes, 2 storage controllers, 3 bridges/routers, 4 disks, 5 adapters,
// 6 PC groups.
inline constexpr int VW_MASK_GROUPS = 7;
extern const std::array<std::array<VwMask, VW_MASK_GROUPS>, VW_VIEWS> buttonmask_table;
// Fills a view's customize_masks from buttonmask_table while none is set.
void VwDefaultCustomizeMasks(int view);
// The mask group of an object kind (0 buses and networks, 2 storage
// controllers, 5 adapters, 4 disks and tapes, 3 bridges/routers, 1 the rest).
int VwGetMaskType(const VwObject *object);
int VwMaskGroupOfKind(int kind);
// The rows the window offers for a record of the kind opened from the view:
// the view's mask of the kind's group, merged with the next view's where the
// scopes say so.
VwMask VwStatsMask(int view, int kind);
// Whether a row applies to the record (chunk size only for disk sets, node
// view and servers only for disks with a serving server).
bool VwIsOstrelTypeExists(LibStorageRecord *record, int kind, int row);

// One line of the window.
enum : int {
    VW_ITEM_HEADING = 104, VW_ITEM_CAPTION = 108, VW_ITEM_OPTION = 111, VW_ITEM_TYPE_BUTTON = 112,
    VW_ITEM_SEPARATOR = 115, VW_ITEM_TEXT = 116,
};
struct VwStatsItem {
    Widget widget = nullptr;
    std::string text;     // a heading's text, a caption's label, a value's text
    int item_type = 0;
    int state = 0;        // 1 editable, 0 read-only, -1 stale
    int order = 0;
    int attribute = 0;
    bool changed = false;
    Widget label = nullptr;   // a value item's caption label
};
// The window's record: the model record shown, its object kind and the
// items sorted by order.
struct VwStatsObject {
    LibStorageRecord *record = nullptr;
    int kind = 0;
    std::list<VwStatsItem> items;
};
extern VwStatsObject stats_obj;
// The view the Device Statistics window was opened from (0 while it is not
// built).
int VwStatsView();
// Whether a kind's records are nodes (CsNode) rather than device records.
bool VwKindIsNode(int kind);
// Builds the items of the mask for the record (headings, captions, values,
// separators by order); items of an earlier record with the same order are
// reused, the others dropped. Every value gets the record's text.
void VwBuildStatsItems(VwStatsObject *stats, const VwMask &mask, LibStorageRecord *record, int kind);
// The text a row's value item shows for the record, and the row's caption.
std::string VwStatsValueText(LibStorageRecord *record, int kind, int row);
std::string VwStatsCaption(LibStorageRecord *record, int kind, int row);
// The name an OS code shows in the OS menu, the code of an OS name (0
// unknown, -1 no text), and the menu's names in order.
const char *VwOsMenuName(int os_code);
int VwOsCodeOfName(const char *name);
extern const std::array<const char *, 14> vw_os_menu_names;
// Applies the changed items of the window to the model: every changed item
// is checked first; a refusal is reported, puts the focus on its field,
// applies nothing and answers 0. Else each is applied and 1 is answered.
// The texts applied are the items' `text` (the window copies its fields
// into them first).
int VwApplyStatsItems(VwStatsObject *stats);

// The window's callbacks and entries.
void VwStartWatchCursor(Cursor cursor);
void VwStopWatchCursor(int any);
void VwStatsApplyCb(Widget w, XtPointer client_data, XtPointer call_data);
void VwStatsAccptCb(Widget w, XtPointer client_data, XtPointer call_data);
void VwStatsCloseCb(Widget w, XtPointer client_data, XtPointer call_data);
void VwStatsItemChanged(Widget w, XtPointer item, XtPointer call_data);
// Opens or refreshes the window for the record of the object kind (24: a
// node's adapter entry) from the view holding the widget.
void VwDisplayObjectInfo(Widget w, LibStorageRecord *model, int kind);
// The object being freed closes the window when it is the one shown.
void VwUpdateStatsObject(VwObject *object);
// After a model run: the open window shows the new figures. 1.
int VwDisplayStatsWindow(Widget w);
// The object shown (none for an adapter) and the adapter entry shown.
extern VwObject *current_object;
extern LibStorageRecord *current_ostrel;
// The adapter of the connection at a node's edge under the pointer.
VwConnectionObj *VwGetAdapter(VwObject *object, const XButtonEvent *event);
void DisplayAdapterStatistics(Widget w, VwObject *object, VwConnectionObj *connection);

// Option menus and type-selection forms of the window.
// The disk-set menu's labels in order (code by LibEncodeDiskSetType).
extern const std::array<const char *, 16> vw_diskset_menu_names;
// 1 when a disk of the member count may take the new type; else reports
// INVALID_DISKTYPE, ONLY_MASTER_TYPE or MASTER_TYPE_NONE and 0.
int CanChangeDisksetType(int type, int member_count);
// Renames the disk server that has the old name when a node has it too.
void UpdateServerName(const char *old_name, const char *new_name);
void VwSetVendorCpuInfo(int os_code);
Widget VwCreateVTypeForm(Widget parent, Widget *form, Widget *vendor_menu, Widget *list, XtCallbackList ok,
                         XtCallbackList cancel, const char *name, int manage);
Widget VwLoadDeviceVendorInfo(Widget vendor_menu, Widget list, Widget *form, int kind);
// The vendors a device kind's form offers and the list of a vendor.
std::vector<std::string> VwDeviceVendors(int kind);
std::vector<std::string> VwDeviceModels(int kind, const std::string &vendor);
// The index of the first list text beginning with the typed text (case
// ignored), or -1.
int VwFirstMatching(const std::vector<std::string> &texts, const char *typed);
void VwTypeModifyCb(Widget w, XtPointer list, XtPointer call_data);
void VwSelectDisktypeOKCb(Widget w, XtPointer item, XtPointer call_data);
void VwSelectDisktypeCancelCb(Widget w, XtPointer item, XtPointer call_data);
// The servers the "Mscp Servers" menu offers for the disk: only its own
// server in global scope, else the chosen node's choices.
std::vector<LibStorageRecord *> VwServerChoices(const char *disk, CsNode *node, int global);
// The chosen scope of disk edits and server.
extern int vw_global_scope;
extern CsNode *vw_scope_node;
extern LibStorageRecord *optserver;
// The checks of the window's rows: an OS name (sets the node's OS code),
// an OS version, a CPU count against the node's CPU model (stores it), a
// bridge/router type (stores it). 1 accepted, else reported and 0.
int LibMotifValidOS(CsNode *node, const char *text);
int LibMotifValidOSVersion(VwStatsItem *item, const char *text);
int LibMotifValidMaxCpu(VwStatsItem *item, const char *text);
int VwMotifValidateBrType(const char *text, VwStatsItem *item);
// The value widget of an option-menu or type-button item in the row-column
// of its line (the fill operation of its kind runs).
Widget VwCreateStatsValueWidget(Widget rcpair, VwStatsItem *item);
// Destroys what the menus keep of the last window.
void VwResetStatsMenus();
// The current button's label of an option menu, as a new text.
std::string VwGetOptSelection(Widget option_menu);
void VwSetOptMenuServer(Widget w, LibStorageRecord *server);
void VwSetOptGlobalNode(Widget w);
void VwSetOptMenuNode(Widget w, CsNode *node);

// ------------------------------------------------------- attribute labels

// The text of an object's attribute label from its five results
// (utilisation, queue length, throughput, response, wait; none: "0.00"):
// attribute 1 utilisation, 2 queue length, 3 throughput, 4 response (in
// seconds above 1000 ms), 5 the type text.
std::string VwAttributeLabelText(const double *results, int attribute, const std::string &type_text);
// The view widget slots of a view's attribute menu and workload menu
// (views 4 and 5 share theirs); 0 outside the views.
int VwAttributeMenuSlot(int view);
int VwWorkloadMenuSlot(int view);
// The attribute chosen in the view's attribute menu: 0 "None", 1
// "Utilization", 2 "Q Length", 3 "Throughput", 4 "Response", 5 "Type".
int GetSelectedAttribute(int view);
// The label of the current button of the widget's view's workload menu (a
// new text the caller frees with XtFree), or none.
char *VwGetSelectedAttributeClass(Widget w);
// Sets, shows or hides one object's attribute label (`index`: the object's
// place in its row, from 1; even places sit 20 pixels higher).
VwObject *VwDisplayObjAttributes(VwObject *object, const double *results, int index, int manage, int attribute);
// The text of an object's attribute label ("" without one).
std::string VwMetricLabelText(const VwObject *object);
// Relabels every object of the widget's view.
void VwDisplayAttributesCb(Widget w, XtPointer client_data, XtPointer call_data);
// Refills the workload menu of the widget's view: "Total", then one button
// per class definition of the scenario.
Widget VwCreateWorkloadOptionMenu(Widget w);

// The fill operations of the window's option menus (each button also
// marks the item changed) and the openers of its type-selection forms.
Widget VwCreateOptCpuModelList(Widget menu, VwStatsItem *item);
Widget VwCreateOptNcpuList(Widget menu, VwStatsItem *item);
Widget VwCreateOptDiskSetList(Widget menu, VwStatsItem *item);
Widget VwCreateOptNodeList(Widget menu, VwStatsItem *item);
Widget VwCreateOptServerList(Widget menu, VwStatsItem *item);
Widget VwCreateOptBrTypesList(Widget menu, VwStatsItem *item);
// An OS button: the CPU model menu for that OS, the count menu for its
// first model. A model button: the count menu for that model.
void changeCpuModel(Widget w, XtPointer item, XtPointer call_data);
void VwOptCpuModelCb(Widget w, XtPointer item, XtPointer call_data);
void VwChangeDisktypeCb(Widget w, XtPointer item, XtPointer call_data);
void VwCreateDiskServtypeCb(Widget w, XtPointer item, XtPointer call_data);
void VwChangeAdaptertypeCb(Widget w, XtPointer item, XtPointer call_data);
void VwCreateOptBrModelsList(Widget w, XtPointer item, XtPointer call_data);
// A type-selection form (not managed) under the item widget's shell whose
// OK sets the item's value and button label.
Widget VwCreateVendorTypeForm(Widget *form, Widget *vendor_menu, Widget *list, VwStatsItem *item, const char *name);
// A bus or network type typed for the shown net (CI, DSSI, SCSI, MC, GSMI
// or FC): the model's bus type and the object's kind follow. 1, or 0 after
// UNKNOWN_NET_TYPE.
int VwMotifValidateNetType(const char *text, VwStatsItem *item);

// ------------------------------------------------------ disk menu, disk sets

// The disk menu of views 2, 3 and 5 (the one made last serves them all),
// the disk it was posted for, a disk move waiting for its press, and the
// "Move Disk Load" dialog with its scale and list.
extern Widget diskpopup;
extern VwObject *master;
extern int disk_move_pending;
extern Widget bal_win, bal_scale, bal_list;
Widget VwCreateDiskMenu(Widget area);
// Posts the disk menu when the press fell on a selected disk's button.
Widget VwPostDiskMenu(Widget area, Widget menu, XButtonEvent *event);
// The disk-set items: 1 Create, 2 Add, 3 Display, 4 Remove.
void VwDiskGroupCb(Widget item, int code);
// The candidates of a disk-set action are the saved disk names, then the
// selected objects. 1 when every one may join the pivot's set (each is
// checked before anything changes), else 0 (reported where it says why).
int canFormDiskSets(LibEntryPool *selection, LibEntryPool *saved, VwObject *pivot, int add);
// Forms a set on the pivot: a master "DS$"/"ST$" + the pivot's name made
// (or found) in the view and the model, the selected disks' I/O moved to it
// and every candidate joined. 1, or 0.
int VwCreateDiskset(LibEntryPool *selection, LibEntryPool *saved, VwObject *pivot);
CsDisk *VwCreateMasterDisk(VwObject *pivot);
int VwInsertDiskset(LibEntryPool *selection, LibEntryPool *saved, VwObject *object);
void VwRemoveDiskset(LibEntryPool *selection, LibEntryPool *saved, VwObject *object);
// Adds the objects of the set's members to the selection.
void VwDisplayDiskset(LibEntryPool *selection, LibEntryPool *saved, VwObject *object);
// The members dialog "ViewDiskset" (its table "DisksetTable": member and
// server); none when the set has no member ("DISKSET_EMPTY").
Widget VwDisplayDisksetDialog(Widget parent, VwObject *object);
void closeDiskSetViewCb(Widget w, XtPointer dialog, XtPointer call_data);
void findSelectedDiskCb(Widget w, XtPointer table, XtPointer call_data);
void _vwDisplayMasterCb(Widget item);
void VwDiskMenuMoveCb(Widget item);
Widget VwMoveSelectedDisks(Widget area, XButtonEvent *event);
void VwDiskMenuLoadCb(Widget item);
void VwMoveDiskLoadOKCb(Widget w);
void VwMoveDiskLoadCancelCb(Widget w);
void VwDiskMenuTypeCb(Widget item);
void VwDiskMenuTypeOKCb(Widget w);
// Gives every selected disk the model (type 0 when the disk database lacks
// it) and the vendor. The disks changed.
int VwChangeSelectedDiskTypes(const char *vendor, const char *model);
void _vwDismissFormCb(Widget w);
// The saved disk list (names of selected disks whose view was rebuilt).
int VwCreateDiskBackupList();
int VwDeleteFromBackupList(const char *name);
int VwClearDiskBackupList(int value);
void VwRemoveBackupSelectionCb(Widget w, XtPointer client_data, XtPointer call_data);
// Deletes a DSSI, SCSI or FC bus with its channel and the channel's disks
// (each from the model first). None when the bus went, else the bus.
VwObject *_vwDeleteScsiOrDssiOrFcObject(VwObject *bus);
// Zooms into the object as the popup menu's Zoom In does from its view.
VwObject *vwZoomIn(VwObject *object);
// Zooms into the server of a disk not shown in any view. 1.
int vwFindDisk(const char *name);

// ------------------------------------------------------- Customize menu

// A view's Customize entry of a device group: its widget, the attributes
// the group offers in the view, and whether it was made insensitive
// because the group offers none.
struct VwCustomizeButton {
    Widget widget;
    VwMask mask;
    int disabled;
};
// By view id (1 to 5) and device group (0 buses and networks, 1 nodes,
// 2 storage controllers, 3 bridges/routers, 4 disks, 5 adapters, 6 PC
// groups).
extern VwCustomizeButton customize_button[VW_VIEWS + 1][VW_MASK_GROUPS];
// The view whose Customize menu was posted last.
extern int netlibindex;
// The attribute dialog (none while closed), its working mask, the
// attributes offered by its view and by the next view merged in, and
// where OK stores the result for each.
extern Widget selection_form;
extern VwMask customize_mask, applicable_mask1, applicable_mask2;
extern std::array<VwMask *, 2> customize_mask_ptr;
// The Customize entries by tag: 1, 3, 4, 10 the Parameters window's
// sections, 5 and 6 write and read ".cprc", 7 and 8 write and read a file
// of the user's choice, 9 the benchmark dialog, 11 CPU Models, 12 Find
// Disk, 13 Hot Devices.
void CustomizeCb(Widget w, XtPointer tag, XtPointer call_data);
struct MxFileSelectData;
void customizeFileCb(Widget dialog, MxFileSelectData *request, XtPointer call_data);
// Writes the settings to the file whole, then reports WRITING; a failed
// write is reported by the settings library and answers 0.
int VwWriteSettingsFile(const char *name);
// Reads the settings from the file, then reports READ_RESOURCE. 1.
int VwReadSettingsFile(const char *name);
// The benchmark dialog's opening, filled by the library that has it.
using VwBenchmarkDialogHook = void (*)(Widget w);
VwBenchmarkDialogHook VwSetBenchmarkDialogHook(VwBenchmarkDialogHook hook);
void VwInitCustomizeMask(int view);
void VwCreateCustomizeButtonCb(Widget w, XtPointer tag, XtPointer call_data);
void VwPostCustomizeMenuCb(Widget w, XtPointer client_data, XtPointer call_data);
// The attribute dialog "Selections" of the device group (tag) in the view
// `netlibindex`; a view that also shows the next view's devices (the
// network view with its systems scope, the system view with its I/O scope)
// offers that view's attributes too.
void VwCreateNodeMenuCb(Widget w, XtPointer tag, XtPointer call_data);
// The attribute selection dialog of the device group of the object the
// Device Statistics window shows (group 5, adapters, when none is).
void VwUpdateCustomizeOptionCb(Widget w, XtPointer unused, XtPointer call_data);
void nodeMenuToggleCb(Widget w, XtPointer index, XtPointer call_data);
// The dialog's OK (1) and Cancel (3).
void nodeMenuButtonCb(Widget w, XtPointer code, XtPointer call_data);

// ------------------------------------- CPU Models, Find Disk, Hot Devices

Widget BringUpCpuModelWindow(Widget parent, int manage, Widget ignored);
Widget BringUpFindDiskWindow(Widget parent);
// The "Hot Devices" window: the nodes, buses and networks, disk servers
// and disks at or over their thresholds; none and NO_HOT_DEVICE without.
Widget BringUpHotDevicesWindow(Widget w);
// The rows of the Hot Devices window: name, utilisation, type.
struct VwHotDevice {
    std::string name, utilisation, type;
};
std::vector<VwHotDevice> VwHotDevices();
// The CPU Models window's models in use of its OS added to "Selected"
// (the window made hidden first when needed); the models of "Selected";
// an OS's saved choice put back into "Selected" (0 when it has none).
void LoadSelectedCpuModels(XtPointer any);
int GetSelectedCpuModels(int *count, std::vector<std::string> *items);
// The CPU models the Device Statistics window offers for a system, in
// order: the CPU Models window's "Selected" while it shows that system,
// else the system's working copy and the models its nodes use.
std::vector<std::string> VwCpuModelsOffered(int os_code);
int RestoreSelectedCpuModels(int os_code);
