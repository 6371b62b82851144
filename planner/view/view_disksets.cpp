// Disk sets in the system and I/O views: the disk menu a menu press over a
// selected disk posts, forming, extending, showing and dissolving disk sets
// (the rules are the store's; this side checks the candidates, makes the
// master in the model and the view and moves the members' I/O to it), the
// saved disk list, moving disks and disk load, changing a disk's model, and
// deleting a DSSI, SCSI or FC bus with its channel and disks.
#include <X11/cursorfont.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/LabelG.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/ScrolledW.h>
#include <Xm/SelectioB.h>
#include <Xm/SeparatoG.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "di_refdb.h"
#include "lib_message.h"
#include "lib_root.h"
#include "cs_model_internal.h"
#include "lib_settings.h"
#include "mx_lib.h"
#include "pl_shell.h"
#include "view_private.h"
#include "xrt_table.h"

// Carries out the disk commands of the views. A menu press over a selected disk stores it in
// master and posts the menu; the set commands then work from that pivot, the selection in
// recordInfo and the saved names in backuprecordInfo. canFormDiskSets checks the candidates before
// a set is made or extended, and VwDiskGroupCb clears up afterwards. Moving disks takes two steps:
// the menu item sets cursor and mode, and VwMoveSelectedDisks later places the selection at a
// button event. The load and type dialogs keep their widgets here between callbacks and apply
// their choice to selected disks.
Widget diskpopup = nullptr;
// The disk the menu was posted for. VwPostDiskMenu sets it and VwDiskGroupCb sets it back to null
// when its command ends.
VwObject *master = nullptr;
int disk_move_pending = 0;
// Form, percent slider and target list of the load dialog. load_destroy nulls the three together,
// so a test of bal_win covers the other two.
Widget bal_win = nullptr, bal_scale = nullptr, bal_list = nullptr;

namespace {

// The six items whose sensitivity follows the disk posted for.
enum { DM_CREATE, DM_ADD, DM_DISPLAY, DM_REMOVE, DM_MOVE, DM_MASTER, DM_ITEMS };
// Indexed by the values above and filled by VwCreateDiskMenu. A slot is null until then, which
// VwPostDiskMenu checks before it sets the sensitivity.
Widget disk_items[DM_ITEMS] = {};
Widget disk_type_form = nullptr;

// The texts of the saved disk list; its entries point at them.
std::list<std::string> &backup_names() {
    // A list and not a vector, because pool entries hold c_str() pointers into these strings. List
    // nodes stay where they are when others come or go; a growing vector would move the strings
    // and leave the entries dangling.
    static std::list<std::string> names;
    return names;
}

// The text is matched by address, not by spelling. Its pointer is read first because the entry is
// given back before the string is removed, and the string goes last so that the entry never points
// at freed text.
void backup_drop(LibRecordEntry *entry) {
    const void *text = entry->record;
    LibDeleteRecordEntry(entry, &backuprecordInfo);
    LibFreeRecordEntry(entry, &backuprecordInfo);
    backup_names().remove_if([&](const std::string &s) { return s.c_str() == text; });
}

// Gives null with no scenario loaded or no name, so callers can pass a name that may be null and
// test just the result.
CsDisk *scenario_disk(const char *name) { return cur_list && name ? CsFind(cur_list->disks, name) : nullptr; }

// The disk record an object shows, as the scenario keeps it.
CsDisk *object_disk(const VwObject *object) { return object ? CsTopDisk(object->Device()) : nullptr; }

void window_of(const VwObject *object) {
    if (object && object->icon) LibSetWindow(MxTraceParent(object->icon));
}

// The saved names, then the selected objects (newest first).
std::vector<const char *> saved_names() {
    std::vector<const char *> names;
    // Collects the pointers and not copies of the texts, so the result goes stale as soon as one
    // of the entries is dropped.
    for (LibRecordEntry *e = backuprecordInfo.in_use; e; e = e->next) names.push_back(static_cast<const char *>(e->record));
    return names;
}
std::vector<VwObject *> selected_objects(LibEntryPool *selection) {
    // A snapshot, so that a caller can take entries out of the pool while it loops. The objects
    // themselves may be freed meanwhile; VwMoveSelectedDisks therefore looks each one up in the
    // pool again. A null pool gives an empty result.
    std::vector<VwObject *> objects;
    for (LibRecordEntry *e = selection ? selection->in_use : nullptr; e; e = e->next)
        objects.push_back(static_cast<VwObject *>(e->record));
    return objects;
}

// Refuses a candidate in a set; warns of one of another disk model.
bool candidate_ok(CsDisk *candidate, CsDisk *pivot) {
    if (CsDisk *set = LibDisksetGetMaster(cur_list, candidate)) {
        LibMessage("ALREADY_DISKSET_MEMBER", candidate->name, set->name);
        return false;
    }
    // Just a warning: a disk of another model may still join, and the function goes on to return
    // true.
    if (candidate->Disk()->disk_type != pivot->Disk()->disk_type)
        LibMessage("DISK_NOT_SAME_TYPE", pivot->name, candidate->name);
    return true;
}

// Returns 0 for a null table or one that belongs to no view. Real views count from 1, so callers
// use the result both as an index and as a flag.
int view_of_table(const VwRowTable *table) {
    for (int v = 1; v <= VW_VIEWS; ++v)
        if (table && DrawLib[static_cast<std::size_t>(v)].rows.get() == table) return v;
    return 0;
}

// The members of a set with a member link.
std::vector<CsDisk *> set_members(CsDisk *set) {
    std::vector<CsDisk *> members;
    // A set keeps a chain of cells, and the link in a cell leads to the member's own disk record.
    // Cells without a link are passed over, so the result can be shorter than the chain.
    for (CsDeviceRecord *cell = CsDiskMembers(set); cell; cell = cell->Next())
        if (cell->link) members.push_back(static_cast<CsDisk *>(cell->link));
    return members;
}

// Joins or takes out the candidates of the set shown by the object.
void set_walk(LibEntryPool *selection, VwObject *object, int (*op)(CsDisk *, CsDisk *)) {
    // op is LibDisksetAdd or LibDisksetDelete, so joining and taking out choose their candidates
    // by the same rules.
    CsDisk *set = object_disk(object);
    for (const char *name : saved_names()) {
        CsDisk *disk = scenario_disk(name);
        // Passes over a saved name the scenario does not have, and the disk that the object itself
        // shows, so that a set is not made a member of itself.
        if (disk && (!disk->view_object || disk->view_object != object)) op(set, disk);
    }
    for (VwObject *o : selected_objects(selection))
        if (o != object && o->Device()) op(set, o->Device());
}

Widget top_of(Widget w) { return w ? MxTraceParent(w) : nullptr; }

// Does nothing for a null widget. Each call needs a watch_off for a widget under the same top
// window, or the watch cursor stays.
void watch_on(Widget w) {
    if (w) MxStartWatchCursor(top_of(w));
}
void watch_off(Widget w) {
    if (w) MxStopWatchCursor(top_of(w));
}

}  // namespace

// ---------------------------------------------------------- saved disk list

int VwCreateDiskBackupList() {
    // Saves the names of the selected disks as candidates for a later set command. The result is a
    // flag, not a count: 1 if at least one name was new, otherwise 0.
    int added = 0;
    for (VwObject *o : selected_objects(&recordInfo)) {
        if (o->kind != VW_DISK || !o->model || !o->model->name) continue;
        bool known = false;
        // The saved names are read afresh for each object, so a name added a moment ago is seen
        // and two selected objects of one name store it once.
        for (const char *name : saved_names()) known = known || std::strcmp(name, o->model->name) == 0;
        if (known) continue;
        backup_names().emplace_back(o->model->name);
        // The entry points at the copy just stored in the list and not at the record's own name,
        // so it stays readable whatever happens to the record.
        LibAllocRecordEntry(&backuprecordInfo)->record = const_cast<char *>(backup_names().back().c_str());
        added = 1;
    }
    return added;
}

int VwDeleteFromBackupList(const char *name) {
    for (LibRecordEntry *e = backuprecordInfo.in_use; e && name; e = e->next)
        if (std::strcmp(static_cast<const char *>(e->record), name) == 0) {
            // The entry is gone after this, so the loop must not go on to read e->next; returning
            // at once takes care of that.
            backup_drop(e);
            return 1;
        }
    return 0;
}

// Drops the head of the pool until none is left. Reading in_use anew each time avoids a step
// through an entry already given back. The value is returned unchanged, for the caller's
// convenience.
int VwClearDiskBackupList(int value) {
    while (LibRecordEntry *e = backuprecordInfo.in_use) backup_drop(e);
    return value;
}

void VwRemoveBackupSelectionCb(Widget, XtPointer, XtPointer) { VwClearDiskBackupList(0); }

// ---------------------------------------------------------------- disk sets

int canFormDiskSets(LibEntryPool *selection, LibEntryPool *, VwObject *pivot, int) {
    // The candidates are the saved names and the selection together. One unfit candidate refuses
    // the whole command with 0. The pivot's own disk may be among them and is skipped where it
    // turns up.
    if (!pivot) return 0;
    window_of(pivot);
    CsDisk *m = object_disk(pivot);
    if (!m || !m->Disk()) return 0;
    // Every candidate is checked before anything changes.
    for (const char *name : saved_names()) {
        CsDisk *r = scenario_disk(name);
        // A saved name the scenario lacks refuses the command here, whereas set_walk merely passes
        // over it.
        if (!r) return 0;
        if (r == m) continue;
        if (!candidate_ok(r, m)) return 0;
    }
    for (VwObject *o : selected_objects(selection)) {
        // The selection must be of the pivot's kind throughout: with a disk as pivot, an adapter
        // selected along with it refuses the set.
        if (o->kind != pivot->kind || !o->model) return 0;
        CsDisk *r = object_disk(o);
        if (!r || !r->Disk()) return 0;
        if (r == m) continue;
        if (!candidate_ok(r, m)) return 0;
    }
    return 1;
}

// Makes the disk that stands for a set: an object in the pivot's view together with its record in
// the model. Returns that record, or null after undoing what was done so far.
CsDisk *VwCreateMasterDisk(VwObject *pivot) {
    CsDisk *q = object_disk(pivot);
    VwRowTable *table = VwTableOf(pivot);
    if (!q || !q->Disk() || !table) return nullptr;
    // A pivot of diskset_type 1 gives the prefix ST$, any other type DS$. A pivot named D1 of type
    // 0 therefore gets the master DS$D1.
    const std::string name = std::string(q->Disk()->diskset_type == 1 ? "ST$" : "DS$") + q->name;
    // The name follows from the pivot, so a second request for the same pivot finds the first
    // master and makes no new one.
    if (VwObject *there = FindRecord(name.c_str(), table)) return object_disk(there);
    const int view = view_of_table(table);
    VwObject *object = VwCreateObject(VW_DISK, name.c_str());
    if (dsk_master_pixmap) object->pixmap = dsk_master_pixmap;
    object->width = object->height = VW_ICON_SIZE;
    // Masters are placed down a column: diskset_master_i is the row and starts at 2,
    // diskset_master_j is the column and starts at 1.
    if (diskset_master_i < 1) diskset_master_i = 2;
    if (diskset_master_j < 1) diskset_master_j = 1;
    const int row = VwInsertObject(object, table, diskset_master_j, diskset_master_i);
    if (row < 0) {
        // The object has not been linked into the table yet, so freeing it is enough. The failure
        // further down comes after the insert and has to unlink it first.
        VwFreeObjectRecord(object);
        return nullptr;
    }
    // With diskset_master_n at 5 the rows run 2, 3, 4 and then 2 again in the next column.
    if (diskset_master_i < diskset_master_n - 1) {
        ++diskset_master_i;
    } else {
        diskset_master_i = 2;
        ++diskset_master_j;
    }
    if (!VwAddDataObject(object, view ? &DrawLib[static_cast<std::size_t>(view)] : nullptr) || !object->model) {
        VwUnlinkObject(object, table);
        VwFreeObjectIn(object, table);
        return nullptr;
    }
    const int placed = VwFindObjectRowNumber(name.c_str(), table);
    VwComputeGeometry(view, object, placed, table);
    Widget area = view ? DrawLib[static_cast<std::size_t>(view)].view_area : nullptr;
    if (VwCanDraw(area)) VwDrawcfgObjects(area, placed, table);
    return object_disk(object);
}

// Extends a set that exists already. The object must show a master, so a disk of diskset_type 0 is
// refused with a message. Returns 1 once the candidates have been handed to LibDisksetAdd.
int VwInsertDiskset(LibEntryPool *selection, LibEntryPool *, VwObject *object) {
    CsDisk *set = object_disk(object);
    if (!set || !set->Disk()) return 0;
    window_of(object);
    if (set->Disk()->diskset_type == 0) {
        LibMessage("INSERT_IN_MASTER", set->name);
        return 0;
    }
    set_walk(selection, object, LibDisksetAdd);
    return 1;
}

// Takes the candidates out but leaves the set itself to the caller: VwDiskGroupCb deletes a master
// that has no members left.
void VwRemoveDiskset(LibEntryPool *selection, LibEntryPool *, VwObject *object) {
    if (object_disk(object)) set_walk(selection, object, LibDisksetDelete);
}

// Makes the master, gives it to the nodes that hold the candidates, moves the selected disks' load
// to it, joins the members and then brings the figures up to date. It does not check the
// candidates, so canFormDiskSets has to have accepted the same pools and pivot. Returns 0 if the
// pivot shows no disk or the master cannot be made or found in the scenario.
int VwCreateDiskset(LibEntryPool *selection, LibEntryPool *saved, VwObject *pivot) {
    CsDisk *q = object_disk(pivot);
    CsDisk *m = VwCreateMasterDisk(pivot);
    if (!q || !m) return 0;
    // Must be set before VwInsertDiskset is called below, since that refuses type 0. A pivot of
    // type 1 gives a master of type 3, any other a master of type 2.
    m->Disk()->diskset_type = q->Disk()->diskset_type == 1 ? 3 : 2;
    m->Disk()->disk_type = q->Disk()->disk_type;
    m->owner = q->owner;
    m->Disk()->diskset_size = 0;
    CsDisk *r = scenario_disk(m->name);
    if (!r) return 0;
    // A node that holds every candidate gets the master too.
    std::vector<std::string> names;
    // The master's own name is left out of the test. The nodes tested below do not hold it yet, so
    // with it in the list none of them could pass.
    for (const char *name : saved_names())
        if (std::strcmp(name, m->name) != 0) names.emplace_back(name);
    for (VwObject *o : selected_objects(selection))
        if (std::strcmp(o->Name(), m->name) != 0) names.emplace_back(o->Name());
    for (CsNode *node = cur_list->nodes; node; node = node->Next()) {
        if (CsFind(node->disks, m->name)) continue;
        bool all = true;
        // With candidates A and B, a node holding both gets the master and a node holding just A
        // does not.
        for (const std::string &name : names) all = all && CsFind(node->disks, name.c_str());
        if (all) LibAddDisk(node->name, nullptr, m->name, 1);
    }
    CsNode *total = cur_list->total_node_record;
    for (VwObject *o : selected_objects(selection)) {
        CsDisk *d = o->model ? scenario_disk(o->model->name) : nullptr;
        if (!d) continue;
        // Load is kept per class. A class without subclasses is moved as a whole under subclass
        // number 0, any other one subclass at a time. With no total record nothing is moved.
        for (CsClass *cls = total ? total->classes : nullptr; cls; cls = cls->Next()) {
            double all = 1.0;
            if (!cls->subclasses)
                CsMoveDisk(d->name, r->name, cls->number, 0, all, 0);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
                // 1.0 is the whole load, as 0.5 would be half of it. It is set again before each
                // call so that each subclass starts from the full share.
                all = 1.0;
                CsMoveDisk(d->name, r->name, cls->number, sub->number, all, 0);
            }
        }
        // The load now belongs to the master. The member's own visits and these statistics are set
        // to zero so that the same I/O does not show up in both places; stats[1] is left as it is.
        d->stats[0] = d->stats[2] = d->stats[3] = d->stats[4] = 0.0;
        d->Disk()->io.io_visits = d->Disk()->io.pf_visits = 0.0;
        // Looks the name up first, so that a disk already among the cells does not get a second
        // one.
        if (!CsDiskMembers(m) || !CsFind(CsDiskMembers(m), d->name)) CsAppendMemberCell(m, d);
    }
    // Joins the members by the same path as the menu's add command, which takes in the saved names
    // as well as the selection.
    VwInsertDiskset(selection, saved, m->view_object);
    if (CpVshowStatsAfterAdd && pivot->icon) {
        watch_on(pivot->icon);
        VwDisplayObjectInfo(XtParent(pivot->icon), m, pivot->kind);
        watch_off(pivot->icon);
    }
    // Comes after the joining, when the member list is complete. The output is then worked out
    // again just for nodes marked as changed.
    if (CsDisk *top = scenario_disk(m->name)) CsAddMemberQlen(CsTopDisk(top), cur_list->disks, 1);
    for (CsNode *node = cur_list->nodes; node; node = node->Next())
        if (node->node_state == CS_NODE_CHANGED) LibCalcWandOutput(cur_list, node);
    return 1;
}

// Adds the members' icons to the highlighted selection. A member without a view object has no icon
// to show and is passed over.
void VwDisplayDiskset(LibEntryPool *, LibEntryPool *, VwObject *object) {
    for (CsDisk *member : set_members(object_disk(object)))
        if (member->view_object) VwHighlightSelection(nullptr, member->view_object);
}

// ----------------------------------------------------------- members dialog

namespace {

void dialog_close_cb(Widget w, XtPointer dialog, XtPointer) { closeDiskSetViewCb(w, dialog, nullptr); }
void dialog_find_cb(Widget w, XtPointer table, XtPointer) { findSelectedDiskCb(w, table, nullptr); }

}  // namespace

// The client data is the form. Destroying its parent, the dialog shell, takes the form and the
// table in it along.
void closeDiskSetViewCb(Widget, XtPointer dialog, XtPointer) {
    if (!dialog) return;
    XtUnmanageChild(static_cast<Widget>(dialog));
    XtDestroyWidget(XtParent(static_cast<Widget>(dialog)));
}

void findSelectedDiskCb(Widget, XtPointer table, XtPointer) {
    int row = -1, column = -1;
    // Without a current cell there is no disk to look for, and the press has no effect.
    if (!table || !XrtTblGetCurrentCell(static_cast<Widget>(table), &row, &column) || row < 0) return;
    const XrtTblCellValueBlock cells = XrtTblGetCellValues(static_cast<Widget>(table));
    // The texts come as one flat run, row after row. With 2 columns, row 3 starts at index 6, and
    // that first cell holds the disk's name.
    const auto at = static_cast<std::size_t>(row * cells.columns);
    if (row >= cells.rows || at >= cells.texts.size()) return;
    const std::string name = cells.texts[at];
    vwFindDisk(name.c_str());
}

// Returns the managed form, or null if the parent or the disk is missing or no member has a link;
// the last case also brings a message. Each call builds a new dialog, which lives until its Close
// button destroys it.
Widget VwDisplayDisksetDialog(Widget parent, VwObject *object) {
    CsDisk *set = object_disk(object);
    if (!parent || !set) return nullptr;
    const std::vector<CsDisk *> members = set_members(set);
    if (members.empty()) {
        LibSetWindow(MxTraceParent(parent));
        LibMessage("DISKSET_EMPTY", set->name);
        return nullptr;
    }
    const std::string title = std::string("Logical device ") + set->name + " ";
    Widget dialog = XmCreateFormDialog(parent, const_cast<char *>("ViewDiskset"), nullptr, 0);
    XtVaSetValues(XtParent(dialog), XmNtitle, title.c_str(), nullptr);
    Widget work = XtVaCreateManagedWidget("workrc", xmRowColumnWidgetClass, dialog, XmNmarginWidth, 0, XmNmarginHeight, 0,
                                          XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 5, XmNrightAttachment,
                                          XmATTACH_FORM, XmNrightOffset, 5, XmNtopAttachment, XmATTACH_FORM,
                                          XmNtopOffset, 5, nullptr);
    Widget titlerc = XtVaCreateManagedWidget("titlerc", xmRowColumnWidgetClass, work, nullptr);
    const std::string heading = std::string(set->name) + ": Members";
    // A typed XmRString argument wants its length in bytes with the ending null counted, hence
    // size() + 1.
    XtVaCreateManagedWidget("Title", xmLabelWidgetClass, titlerc, XtVaTypedArg, XmNlabelString, XmRString,
                            heading.c_str(), static_cast<int>(heading.size() + 1), nullptr);
    Widget scrolled = XtVaCreateManagedWidget("sc_win", xmScrolledWindowWidgetClass, work, XmNwidth, 300, XmNheight, 400,
                                              XmNscrollingPolicy, XmAUTOMATIC, XmNscrollBarDisplayPolicy, XmAS_NEEDED,
                                              nullptr);
    Widget scroll_form = XtVaCreateManagedWidget("scrl_form", xmFormWidgetClass, scrolled, nullptr);
    Widget rc = XtVaCreateManagedWidget("rc", xmRowColumnWidgetClass, scroll_form, nullptr);
    // Static, so the array outlasts this call along with the table that was given its address. The
    // null marks its end.
    static char *labels[] = {const_cast<char *>("Disk"), const_cast<char *>("Server"), nullptr};
    Widget table = XtVaCreateManagedWidget("DisksetTable", xtXrtTableWidgetClass, rc, xrtTblNumColumns, 2,
                                           xrtTblNumRows, 0, xrtTblVisibleColumns, 2, xrtTblColumnLabels, labels,
                                           xrtTblSelectionPolicy, XRTTBL_SELECT_SINGLE, xrtTblRepaint, 1, nullptr);
    // Two cells per member, name and then server, in the order of the two columns that
    // XrtTblAddRows is told about.
    std::vector<std::string> texts;
    for (CsDisk *member : members) {
        texts.emplace_back(member->name ? member->name : "");
        texts.emplace_back(member->owner && member->owner->name ? member->owner->name : "Unknown");
    }
    // The pointers are collected in a second pass, once texts has stopped growing. Taken in the
    // first loop, they would dangle as soon as the vector moved its strings.
    std::vector<const char *> cells;
    for (const std::string &t : texts) cells.push_back(t.c_str());
    XrtTblAddRows(table, 0, static_cast<int>(members.size()), cells.data(), 2);
    XrtTblSetContext(table, XRTTBL_ALLCELLS, XRTTBL_ALLCELLS);
    XtVaSetValues(table, xrtTblEditableContext, 0, xrtTblPixelHeightContext, 35, nullptr);
    XtVaSetValues(table, xrtTblVisibleRows, static_cast<int>(members.size()), xrtTblRepaint, 1, nullptr);
    Widget separator = XtVaCreateManagedWidget("Seperator", xmSeparatorGadgetClass, dialog, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, work, XmNtopOffset, 10, XmNleftAttachment,
                                               XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget cmd = XtVaCreateManagedWidget("cmdrc", xmRowColumnWidgetClass, dialog, XmNorientation, XmHORIZONTAL,
                                         XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, separator, XmNleftAttachment,
                                         XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget find = XtVaCreateManagedWidget("Find Disk", xmPushButtonGadgetClass, cmd, XmNwidth, 100, XmNrecomputeSize,
                                          False, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonGadgetClass, cmd, XmNwidth, 100, XmNrecomputeSize,
                                           False, nullptr);
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonGadgetClass, cmd, XmNwidth, 100, XmNrecomputeSize,
                                          False, nullptr);
    XtAddCallback(find, XmNactivateCallback, dialog_find_cb, table);
    XtAddCallback(close, XmNactivateCallback, dialog_close_cb, dialog);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, nullptr);
    XtManageChild(dialog);
    return dialog;
}

// ------------------------------------------------------------- disk menu

namespace {

// One line of the menu. A null callback makes a separator, code reaches the callback as client
// data, and item is the slot in disk_items, or -1 for a line whose sensitivity is left alone.
struct DiskMenuEntry {
    const char *label;
    XtCallbackProc callback;
    long code;
    int item;
};

// Xt passes three arguments but the commands take one or two, so these wrappers sit in between.
// The code travels as a number inside the pointer and is not an address to follow.
void group_cb(Widget w, XtPointer code, XtPointer) { VwDiskGroupCb(w, static_cast<int>(reinterpret_cast<long>(code))); }
void move_cb(Widget w, XtPointer, XtPointer) { VwDiskMenuMoveCb(w); }
void load_cb(Widget w, XtPointer, XtPointer) { VwDiskMenuLoadCb(w); }
void master_cb(Widget w, XtPointer, XtPointer) { _vwDisplayMasterCb(w); }
void type_cb(Widget w, XtPointer, XtPointer) { VwDiskMenuTypeCb(w); }

}  // namespace

// Builds the popup once per drawing area; a repeated call for the same area returns at once. The
// return value is the area and not the menu, which is kept in diskpopup.
Widget VwCreateDiskMenu(Widget area) {
    static std::vector<Widget> areas;   // one menu per drawing area
    if (!area || std::find(areas.begin(), areas.end(), area) != areas.end()) return area;
    areas.push_back(area);
    Widget menu = XmCreatePopupMenu(area, const_cast<char *>("disk"), nullptr, 0);
    diskpopup = menu;
    // Lets VwDiskGroupCb get from the menu back to the drawing area it belongs to.
    XtVaSetValues(menu, XmNuserData, area, nullptr);
    const DiskMenuEntry entries[] = {
        {"Create New Diskset", group_cb, 1, DM_CREATE},
        {"sep2", nullptr, 0, -1},
        {"Add Members to Diskset", group_cb, 2, DM_ADD},
        {"sep2", nullptr, 0, -1},
        {"Display Members Of Diskset", group_cb, 3, DM_DISPLAY},
        {"sep2", nullptr, 0, -1},
        {"Remove Members From Diskset", group_cb, 4, DM_REMOVE},
        {"sep3", nullptr, 0, -1},
        {"Move disk to another Server", move_cb, 0, DM_MOVE},
        {"Move diskload to another disk", load_cb, 0, -1},
        {"Display disk master", master_cb, 0, DM_MASTER},
        {"Change disk type", type_cb, 0, -1},
    };
    for (const DiskMenuEntry &e : entries) {
        Widget item = e.callback ? XtVaCreateWidget(e.label, xmPushButtonGadgetClass, menu, XmNwidth, 110, XmNheight, 7,
                                                    nullptr)
                                 : XtVaCreateWidget(e.label, xmSeparatorGadgetClass, menu, XmNwidth, 110, nullptr);
        if (e.callback)
            XtAddCallback(item, XmNactivateCallback, e.callback, reinterpret_cast<XtPointer>(e.code));
        if (e.item >= 0) disk_items[e.item] = item;
        XtManageChild(item);
    }
    return area;
}

Widget VwPostDiskMenu(Widget area, Widget menu, XButtonEvent *event) {
    if (!event || !menu || VwSelectedCount() == 0) return area;
    // The event's subwindow is the child window under the pointer, so the disk sought is the
    // selected one whose icon has that window. Unrealized icons are skipped because they have no
    // window yet. With no match the menu is not posted.
    VwObject *found = nullptr;
    for (VwObject *o : selected_objects(&recordInfo))
        if (o->icon && XtIsRealized(o->icon) && XtWindow(o->icon) == event->subwindow && o->kind == VW_DISK) {
            found = o;
            break;
        }
    if (!found) return area;
    master = found;
    CsDisk *d = object_disk(found);
    const bool in_set = d && LibDisksetGetMaster(cur_list, d);
    const bool is_master = d && d->Disk() && d->Disk()->diskset_type != 0;
    const auto sensitive = [](int item, bool on) {
        if (disk_items[item]) XtSetSensitive(disk_items[item], on ? True : False);
    };
    // A new set needs a disk that is in no set. Adding, showing and removing members need a
    // master, moving needs a disk that is none, and showing the master needs a member. Without a
    // disk record the six items are off.
    sensitive(DM_CREATE, d && !in_set && LibDisksetAreMembersDisksets(d) != 1);
    sensitive(DM_ADD, is_master);
    sensitive(DM_DISPLAY, is_master);
    sensitive(DM_REMOVE, is_master);
    sensitive(DM_MOVE, d && !is_master);
    sensitive(DM_MASTER, in_set);
    // The position has to be set before the menu is managed, or it would pop up where it was last.
    XmMenuPosition(menu, event);
    XtManageChild(menu);
    return area;
}

// Runs one set command on the disk in master. The codes are the ones in the menu's entry table: 1
// create, 2 add, 3 display, 4 remove.
void VwDiskGroupCb(Widget item, int code) {
    Widget top = item ? MxTraceParent(item) : nullptr;
    if (top) MxStartWatchCursor(top);
    if (diskpopup) XtUnmanageChild(diskpopup);
    Widget area = nullptr;
    if (diskpopup) XtVaGetValues(diskpopup, XmNuserData, &area, nullptr);
    VwObject *pivot = master;
    switch (code) {
    case 1:
        if (canFormDiskSets(&recordInfo, &backuprecordInfo, pivot, 0))
            VwCreateDiskset(&recordInfo, &backuprecordInfo, pivot);
        break;
    case 2:
        if (canFormDiskSets(&recordInfo, &backuprecordInfo, pivot, 1))
            VwInsertDiskset(&recordInfo, &backuprecordInfo, pivot);
        break;
    case 3:
        VwSelectionRemoveCb(area);
        VwHighlightSelection(area, pivot);
        VwDisplayDiskset(&recordInfo, &backuprecordInfo, pivot);
        VwDisplayDisksetDialog(item ? XtParent(item) : area, pivot);
        break;
    case 4: {
        VwRemoveDiskset(&recordInfo, &backuprecordInfo, pivot);
        CsDisk *set = object_disk(pivot);
        // Once the last member is out, the master has no purpose. It is made the sole selection
        // first, because the deletion works on the selection and would otherwise take the former
        // members too.
        if (pivot && set && !CsDiskMembers(set)) {
            VwSelectionRemoveCb(area);
            VwHighlightSelection(area, pivot);
            VwDeleteSelection(area);
        }
        break;
    }
    default: break;
    }
    // Showing a set leaves the master and its members highlighted as its result, so it alone keeps
    // the selection and the saved names.
    if (code != 3) {
        VwSelectionRemoveCb(area);
        VwClearDiskBackupList(0);
    }
    // The pivot may have been deleted by the command, so the pointer must not outlive it.
    master = nullptr;
    if (top) MxStopWatchCursor(top);
}

// Finds the set a disk belongs to by searching the member cells of the scenario's disks for its
// name; the first match ends both loops. It needs exactly one selected object, and a set that no
// view shows brings up nothing.
void _vwDisplayMasterCb(Widget item) {
    watch_on(item);
    const VwObject *only = VwSelectedCount() == 1 ? VwSelectedObject(0) : nullptr;
    const char *name = only && only->model ? only->model->name : nullptr;
    CsDisk *set = nullptr;
    for (CsDisk *d = cur_list && name ? cur_list->disks : nullptr; d && !set; d = d->Next())
        if (CsDeviceRecord *members = CsDiskMembers(d))
            for (CsDeviceRecord *cell = members; cell && !set; cell = cell->Next())
                if (cell->name && std::strcmp(cell->name, name) == 0) set = d;
    if (set && set->view_object) {
        VwHighlightSelection(nullptr, set->view_object);
        VwDisplayDisksetDialog(item ? XtParent(item) : nullptr, set->view_object);
    }
    watch_off(item);
}

// ------------------------------------------------------------- moving disks

void VwDiskMenuMoveCb(Widget) {
    // The first half of a move: it changes the cursor and the mode but touches no disk.
    // VwMoveSelectedDisks does the rest, and puts the mode back to 0.
    Display *dpy = component[0].widget ? XtDisplay(component[0].widget) : nullptr;
    if (dpy) data.cursor = XCreateFontCursor(dpy, XC_hand2);
    VwDefineCursor(component[0].widget, XC_hand2);
    for (int v = VW_SYSTEM_VIEW; v <= VW_VIEWS; ++v) VwDefineCursor(DrawLib[static_cast<std::size_t>(v)].view_area, XC_hand2);
    data.mode = 30;
    VwSetCursorRestored(0);
    disk_move_pending = 1;
}

// Places the selected disks next to one another from the event's position on, then empties the
// selection and restores cursor and mode. Returns the area in each case, also when the view has no
// table and nothing is moved.
Widget VwMoveSelectedDisks(Widget area, XButtonEvent *event) {
    const int view = VwReturnNetLibId(area);
    VwRowTable *table = view > 0 ? DrawLib[static_cast<std::size_t>(view)].rows.get() : nullptr;
    if (!table || !event) return area;
    const auto forget = [](const VwObject *o) {
        if (LibRecordEntry *e = LibFindRecordEntry(o, recordInfo.in_use)) {
            LibDeleteRecordEntry(e, &recordInfo);
            LibFreeRecordEntry(e, &recordInfo);
        }
    };
    int k = 0;
    for (VwObject *o : selected_objects(&recordInfo)) {
        // An object freed by an earlier step has left the selection.
        if (!LibFindRecordEntry(o, recordInfo.in_use)) continue;
        if (o->label) MxToggleBackground(o->label);
        // The record is fetched while the object is sure to exist. A disk from another view has
        // its object reclaimed below, and from then on only the record may be used.
        CsDeviceRecord *disk = o->kind == VW_DISK ? o->Device() : nullptr;
        forget(o);
        // k moves each further object one column to the right. If the pitch were 100, x = 250
        // would give columns 2, 3 and 4 for three disks. Rows count from 1, hence the + 1 on the
        // next line.
        const int column = event->x / VW_COLUMN_PITCH + k++;
        const int row = event->y / VW_ROW_PITCH + 1;
        if (!disk) continue;
        // A disk of this view keeps its object; one selected in another
        // view leaves that view and gets an object here, unless this view
        // shows the disk already (then that object moves).
        VwObject *moved = o;
        if (VwTableOf(o) != table) {
            VwReclaimConnections(o);
            VwReclaimListObject(o);
            moved = FindRecord(disk->name, table);
        }
        if (!moved) {
            moved = makeObj(VW_DISK, disk, nullptr);
            disk->view_object = VwSetUpGUIHierarchy(moved, disk->view_object, disk);
            moved->work_area = area;
        } else {
            // Its lines come back with the next rebuild.
            VwReclaimConnections(moved);
            // Gives up the old grid cell while row and column still name it. After the insert that
            // position would be lost and the cell would stay taken.
            VwUpdateGridMapEntry(0, moved->row, moved->column, table);
            VwUnlinkObject(moved, table);
            // The link to the neighbour in the old row must not come along into the new one.
            moved->next = nullptr;
        }
        int r = row, c = column;
        // Takes the cell under the pointer if it is free; otherwise VwGetBestGrid picks another
        // and changes r and c. The lines below must therefore use r and c, not row and column.
        const bool ok = VwCheckGridMapEntry(moved, r, c, table) != 0 || VwGetBestGrid(moved, &r, &c, table) != 0;
        if (!ok || VwInsertObject(moved, table, c, r) < 0) {
            // The object is in no row at this point, so it is freed here and the next disk gets
            // its turn.
            VwFreeObjectIn(moved, table);
            continue;
        }
        // Columns count from 0 and rows from 1, so column 0 lies at x = 25 and row 1 at y = 10.
        moved->x = c * VW_COLUMN_PITCH + 25;
        moved->y = (r - 1) * VW_ROW_PITCH + 10;
        moved->width = moved->height = VW_ICON_SIZE;
        moved->x2 = moved->x + VW_ICON_SIZE;
        moved->y2 = moved->y + VW_ICON_SIZE;
        VwUpdateGridMapEntry(1, r, c, table);
        // An object that has an icon is shifted where it is. A new one has none yet and appears
        // when its row is drawn.
        if (moved->icon) {
            XtVaSetValues(moved->icon, XmNx, static_cast<Position>(moved->x), XmNy, static_cast<Position>(moved->y),
                          nullptr);
            VwUpdateLabels(moved);
        } else if (VwCanDraw(area)) {
            VwDrawcfgObjects(area, r, table);
        }
    }
    // Entries of objects freed above.
    while (LibRecordEntry *e = recordInfo.in_use) {
        LibDeleteRecordEntry(e, &recordInfo);
        LibFreeRecordEntry(e, &recordInfo);
    }
    VwDefineCursor(component[0].widget, XC_top_left_arrow);
    for (int v = VW_SYSTEM_VIEW; v <= VW_VIEWS; ++v)
        VwDefineCursor(DrawLib[static_cast<std::size_t>(v)].view_area, XC_top_left_arrow);
    if (Display *dpy = XtDisplay(area)) data.cursor = XCreateFontCursor(dpy, XC_top_left_arrow);
    VwSetCursorRestored(1);
    data.mode = 0;
    return area;
}

// ------------------------------------------------------- moving disk load

namespace {

void load_ok_cb(Widget w, XtPointer, XtPointer) { VwMoveDiskLoadOKCb(w); }
void load_cancel_cb(Widget w, XtPointer, XtPointer) { VwMoveDiskLoadCancelCb(w); }

void load_destroy() {
    if (bal_win) XtDestroyWidget(XtParent(bal_win));
    bal_win = bal_scale = bal_list = nullptr;
}

}  // namespace

void VwDiskMenuLoadCb(Widget item) {
    LibMessage("UNDEFINED", "Move diskload!");
    Widget top = item ? MxTraceParent(item) : nullptr;
    if (!top) return;
    MxStartWatchCursor(top);
    // A dialog that is already up is left alone, so the percentage and target chosen in it are
    // kept.
    if (bal_win && MxWindowIsManaged(top, "*bal_win", 0, 1)) {
        MxStopWatchCursor(top);
        return;
    }
    bal_win = XmCreateFormDialog(top, const_cast<char *>("bal_win"), nullptr, 0);
    XtVaSetValues(XtParent(bal_win), XmNtitle, "Move Disk Load", nullptr);
    Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, bal_win, XmNleftAttachment, XmATTACH_FORM,
                                          XmNleftOffset, 5, XmNrightAttachment, XmATTACH_FORM, XmNrightOffset, 5,
                                          XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 5, XmNbottomAttachment,
                                          XmATTACH_FORM, XmNbottomOffset, 5, nullptr);
    // Stretches a widget across the form and hangs it under the one above, or at the top when that
    // is null. The calls that follow stack the dialog from top to bottom, each naming the widget
    // before it.
    const auto across = [](Widget w, Widget above, int offset) {
        XtVaSetValues(w, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
        if (above)
            XtVaSetValues(w, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, XmNtopOffset, offset, nullptr);
        else
            XtVaSetValues(w, XmNtopAttachment, XmATTACH_FORM, nullptr);
    };
    Widget percent = XtVaCreateManagedWidget("Percent diskload to move:", xmLabelGadgetClass, form, nullptr);
    across(percent, nullptr, 0);
    bal_scale = XtVaCreateManagedWidget("Move Percent:", xmScaleWidgetClass, form, XmNorientation, XmHORIZONTAL,
                                        XmNshowValue, True, XmNvalue, 50, nullptr);
    across(bal_scale, percent, 5);
    Widget target = XtVaCreateManagedWidget("Target Disk:", xmLabelGadgetClass, form, nullptr);
    across(target, bal_scale, 10);
    Arg args[1];
    XtSetArg(args[0], XmNvisibleItemCount, 15);
    bal_list = XmCreateScrolledList(form, const_cast<char *>("disklist"), args, 1);
    // Motif puts a scrolled list inside a scrolled window of its own. That window is the form's
    // child, so the attachments go on the list's parent.
    across(XtParent(bal_list), target, 5);
    LoadWidgetList(bal_list, cur_list ? cur_list->disks : nullptr);
    XtManageChild(bal_list);
    Widget cmd = XtVaCreateManagedWidget("cmdrc", xmRowColumnWidgetClass, form, nullptr);
    across(cmd, XtParent(bal_list), 5);
    XtVaCreateManagedWidget("Separator", xmSeparatorGadgetClass, cmd, nullptr);
    Widget buttons = XtVaCreateManagedWidget("cmdbtnrc", xmRowColumnWidgetClass, cmd, XmNorientation, XmHORIZONTAL,
                                             nullptr);
    Widget ok = XtVaCreateManagedWidget("OK", xmPushButtonGadgetClass, buttons, nullptr);
    Widget cancel = XtVaCreateManagedWidget("Cancel", xmPushButtonGadgetClass, buttons, nullptr);
    Widget help = XtVaCreateManagedWidget("Help", xmPushButtonGadgetClass, buttons, nullptr);
    XtAddCallback(help, XmNactivateCallback, MxHelpWindowCb, nullptr);
    XtAddCallback(ok, XmNactivateCallback, load_ok_cb, nullptr);
    // A double click on a disk in the list does the same as choosing it and pressing OK.
    XtAddCallback(bal_list, XmNdefaultActionCallback, load_ok_cb, nullptr);
    XtAddCallback(cancel, XmNactivateCallback, load_cancel_cb, nullptr);
    XtManageChild(bal_win);
    MxStopWatchCursor(top);
}

// Moves the chosen percentage of the load from the newest selected disk to the disk chosen in the
// list, for the selected class or for the total, and then closes the dialog.
void VwMoveDiskLoadOKCb(Widget w) {
    if (!bal_win) return;
    Widget top = MxTraceParent(bal_win);
    MxStartWatchCursor(top);
    int percent = 0;
    XmScaleGetValue(bal_scale, &percent);
    double fraction = percent / 100.0;
    int *positions = nullptr, count = 0;
    if (!XmListGetSelectedPos(bal_list, &positions, &count) || count < 1) {
        LibSetWindow(top);
        LibMessage("NO_SELECT");
        // Without a target the dialog stays and is raised, so that the user can choose one and
        // press OK again.
        XRaiseWindow(XtDisplay(bal_win), XtWindow(XtParent(bal_win)));
        MxStopWatchCursor(top);
        return;
    }
    // The target by the name the list shows at the position chosen.
    XmStringTable items = nullptr;
    XtVaGetValues(bal_list, XmNitems, &items, nullptr);
    // List positions count from 1 but the item table from 0, so position 3 is items[2]. The text
    // returned belongs to the caller, which is why it is freed after the lookup.
    char *chosen = items ? static_cast<char *>(XmStringUnparse(items[positions[0] - 1], nullptr, XmCHARSET_TEXT,
                                                                XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL))
                         : nullptr;
    XtFree(reinterpret_cast<char *>(positions));
    CsDisk *to = scenario_disk(chosen);
    XtFree(chosen);
    const VwObject *newest = VwSelectedObject(0);
    CsDisk *from = newest && newest->model ? scenario_disk(newest->model->name) : nullptr;
    char *cls_text = newest && newest->icon ? VwGetSelectedAttributeClass(newest->icon) : VwGetSelectedAttributeClass(w);
    const std::string cls = cls_text ? cls_text : "";
    XtFree(cls_text);
    if (from && to && !cls.empty() && cur_list) {
        // A text beginning with "Total" stands for each class of the scenario; any other must
        // equal a class name exactly.
        const bool total = cls.compare(0, 5, "Total") == 0;
        for (CsClassDef *def = cur_list->class_defs; def; def = static_cast<CsClassDef *>(def->next)) {
            if (!total && (!def->name || cls != def->name)) continue;
            // Each class gets its own copy of the share, so fraction keeps its value for the
            // classes still to come.
            double share = fraction;
            CsMoveDisk(from->name, to->name, def->number, 0, share, 0);
            char text[512];
            std::snprintf(text, sizeof text, "Moved %d %% diskload from  %s   to   %s for class %s", percent,
                          from->name, to->name, def->name ? def->name : "");
            LibMessage("UNDEFINED", text);
        }
    }
    MxStopWatchCursor(top);
    load_destroy();
}

void VwMoveDiskLoadCancelCb(Widget) {
    LibMessage("UNDEFINED", "Canceled diskload move");
    load_destroy();
}

// --------------------------------------------------------- changing type

namespace {

void type_ok_cb(Widget w, XtPointer, XtPointer) { VwDiskMenuTypeOKCb(w); }
void type_dismiss_cb(Widget w, XtPointer, XtPointer) { _vwDismissFormCb(w); }

}  // namespace

void _vwDismissFormCb(Widget w) {
    // Hides the button's parent and destroys nothing, so the widgets can be shown again.
    if (w && XtParent(w)) XtUnmanageChild(XtParent(w));
}

void VwDiskMenuTypeCb(Widget item) {
    Widget top = item ? MxTraceParent(item) : nullptr;
    if (!top) return;
    MxStartWatchCursor(top);
    // A callback list ends with a null entry, so each of these holds one real callback.
    static XtCallbackRec ok[] = {{type_ok_cb, nullptr}, {nullptr, nullptr}};
    static XtCallbackRec cancel[] = {{type_dismiss_cb, nullptr}, {nullptr, nullptr}};
    Widget vendor_menu = nullptr, list = nullptr;
    // The form goes in by address, since the call may set it. The pointer is tested before
    // managing in case it is still null.
    VwCreateVTypeForm(top, &disk_type_form, &vendor_menu, &list, ok, cancel, "Disk", 0);
    VwLoadDeviceVendorInfo(vendor_menu, list, &disk_type_form, 3);
    if (disk_type_form) XtManageChild(disk_type_form);
    MxStopWatchCursor(top);
}

// Changes the scenario's record of each selected disk and returns how many were changed. Other
// kinds and objects without disk data are passed over, so 0 is an ordinary result.
int VwChangeSelectedDiskTypes(const char *vendor, const char *model) {
    int changed = 0;
    for (VwObject *o : selected_objects(&recordInfo)) {
        CsDisk *d = o->kind == VW_DISK ? object_disk(o) : nullptr;
        if (!d || !d->Disk()) continue;
        d->Disk()->disk_type = LibGetDiskID(model);
        // The vendor field has a fixed size: a longer name is cut to fit and still ends in a null,
        // and a null vendor leaves the field empty.
        std::snprintf(d->Disk()->vendor, sizeof d->Disk()->vendor, "%s", vendor ? vendor : "");
        LibMessage("DEV_TYPE_CHANGED", "DISK", d->name, model);
        ++changed;
    }
    return changed;
}

void VwDiskMenuTypeOKCb(Widget w) {
    if (!disk_type_form) return;
    Widget top = MxTraceParent(disk_type_form);
    MxStartWatchCursor(top);
    Widget box = XtNameToWidget(disk_type_form, "*selList");
    Widget list = box ? XmSelectionBoxGetChild(box, XmDIALOG_LIST) : nullptr;
    const std::vector<std::string> selected = MxListItemTexts(list, true);
    if (selected.empty()) {
        LibSetWindow(top);
        LibMessage("NO_SELECT");
        Widget shell = XtParent(disk_type_form);
        if (XtIsRealized(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
        MxStopWatchCursor(top);
        return;
    }
    std::string model = selected.front();
    // A list entry may carry a remark after the model. "M1 -- remark" is cut to "M1", the part
    // that LibGetDiskID is to look up.
    if (const std::size_t cut = model.find(" -- "); cut != std::string::npos) model.resize(cut);
    Widget vendor_menu = XtNameToWidget(disk_type_form, "*VendorOpt");
    const std::string vendor = vendor_menu ? VwGetOptSelection(vendor_menu) : std::string();
    // With nothing selected the form stays open and neither the statistics nor the configuration
    // is drawn again.
    if (VwSelectedCount() > 0 && VwChangeSelectedDiskTypes(vendor.c_str(), model.c_str()) >= 0) {
        XtUnmanageChild(disk_type_form);
        VwDisplayStatsWindow(w);
        VwDisplayConfiguration(cur_list);
    }
    MxStopWatchCursor(top);
}

// ----------------------------------------------------------- bus deletion

namespace {

bool delete_one(Widget area, VwObject *object) {
    // Copied, because the object and its text may be gone once the deletion has run.
    const std::string name = object->Name();
    // Any answer other than 1 counts as a refusal, and the view is then left as it was so that it
    // still matches the model.
    if (DeleteDataObject(area, name.c_str(), object->kind, object->model) != 1) return false;
    // The store's release may already have freed the object with its record.
    if (VwTableOf(object)) {
        VwReclaimConnections(object);
        VwReclaimListObject(object);
    }
    return true;
}

// Takes out each entry whose object has this name. The next entry is read before the current one
// is given back, as its link cannot be followed afterwards.
void unselect_named(const std::string &name) {
    for (LibRecordEntry *e = recordInfo.in_use; e;) {
        LibRecordEntry *next = e->next;
        if (name == static_cast<VwObject *>(e->record)->Name()) {
            LibDeleteRecordEntry(e, &recordInfo);
            LibFreeRecordEntry(e, &recordInfo);
        }
        e = next;
    }
}

}  // namespace

// Deletes the disks, then the channel, then the bus, so that what hangs on a device goes before
// the device. A refusal for a disk or the channel does not stop the rest. Returns null when the
// bus is gone, and the bus itself when its deletion was refused.
VwObject *_vwDeleteScsiOrDssiOrFcObject(VwObject *bus) {
    if (!bus) return bus;
    const int view = view_of_table(VwTableOf(bus));
    Widget area = view ? DrawLib[static_cast<std::size_t>(view)].view_area : nullptr;
    VwObject *channel = nullptr;
    // The channel may sit at either end of a connection, so both ends are tried. The first one
    // found is the one used.
    for (VwConnectionElement *e = bus->connections; e && !channel; e = e->next) {
        const VwConnectionObj *c = e->connection;
        if (c && c->end_a && c->end_a->kind == VW_CHANNEL) channel = c->end_a;
        else if (c && c->end_b && c->end_b->kind == VW_CHANNEL) channel = c->end_b;
    }
    if (channel) {
        // The disks are gathered before the first is deleted. Deleting one reclaims its
        // connections, which would pull the channel's list apart while it is being walked.
        std::vector<VwObject *> disks;
        for (VwConnectionElement *e = channel->connections; e; e = e->next) {
            const VwConnectionObj *c = e->connection;
            if (c && c->end_b && c->end_b->kind == VW_DISK) disks.push_back(c->end_b);
            else if (c && c->end_a && c->end_a->kind == VW_DISK) disks.push_back(c->end_a);
        }
        // A deleted disk's object leaves the selection as it is freed; a
        // refused one stays, selected or not.
        for (VwObject *disk : disks) delete_one(area, disk);
        // Done while the channel still exists, since its name is needed here and the selection
        // must not be left pointing at a freed object.
        unselect_named(channel->Name());
        delete_one(area, channel);
    }
    // The bus leaves the selection even if its deletion is then refused.
    unselect_named(bus->Name());
    if (!delete_one(area, bus)) return bus;
    return nullptr;
}
