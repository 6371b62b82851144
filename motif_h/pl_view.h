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

// ------------------------------------------- the Device Statistics window

// After a model run or a workload change: the statistics window shown
// again for its object when it is up, and the attribute labels of the
// widget's view and of the I/O views that are open. Answers 1.
int VwDisplayStatsWindow(Widget w);
// The views' workload menus refilled from the current scenario's class
// definitions.
void VwCreateWorkloadOptionMenu(Widget w);
