// The views' selection of objects (newest first, in the record-entry pool
// recordInfo) and the popup menu's actions on it: connect and disconnect
// the two newest, delete them all. A selected object's name label shows
// swapped colours; every change of membership swaps them once.
#include <X11/cursorfont.h>

#include <string>
#include <vector>

#include "mx_lib.h"
#include "lib_root.h"
#include "pl_shell.h"
#include "view_private.h"

namespace {

// Swapping is its own inverse, so two calls on one object put its colours back; a null object or
// one without a label is skipped.
void select_toggle_label(const VwObject *object) {
    if (object && object->label) MxToggleBackground(object->label);
}

void select_drop(LibRecordEntry *entry, LibEntryPool *pool) {
    LibDeleteRecordEntry(entry, pool);
    LibFreeRecordEntry(entry, pool);
}

// Each pass takes the new head of in_use, so the loop ends because select_drop takes the entry off
// that list.
void select_empty(LibEntryPool *pool) {
    while (LibRecordEntry *entry = pool->in_use) select_drop(entry, pool);
}

int cursor_restored = 1;

void select_arrow(Widget w) { VwDefineCursor(w, XC_top_left_arrow); }

}  // namespace

void VwSetCursorRestored(int restored) { cursor_restored = restored; }

// Does its work once after VwSetCursorRestored(0); the flag starts at 1, so a call before that
// returns at once.
void VwRestoreCursorAfterSelection() {
    if (cursor_restored) return;
    select_arrow(component[0].widget);
    for (int v = VW_SYSTEM_VIEW; v <= VW_VIEWS; ++v) select_arrow(DrawLib[static_cast<std::size_t>(v)].view_area);
    data.mode = 0;
    cursor_restored = 1;
}

int VwSelectedCount() { return LibCountRecordEntries(recordInfo.in_use); }

// Place 0 is the newest entry. A place past the end of the list gives null, which callers must
// test for.
VwObject *VwSelectedObject(int place) {
    LibRecordEntry *entry = recordInfo.in_use;
    for (; entry && place > 0; --place) entry = entry->next;
    return entry ? static_cast<VwObject *>(entry->record) : nullptr;
}

const char *VwGetSelObject() {
    const VwObject *newest = VwSelectedObject(0);
    return newest ? newest->Name() : nullptr;
}

// Leaves the label's colours alone, unlike VwHighlightSelection; a null object or one already
// selected adds no entry.
VwObject *VwInsertIntoSelection(VwObject *object) {
    if (object && !LibFindRecordEntry(object, recordInfo.in_use)) LibAllocRecordEntry(&recordInfo)->record = object;
    return object;
}

Widget VwHighlightSelection(Widget w, VwObject *object) {
    if (!object) return w;
    if (LibRecordEntry *entry = LibFindRecordEntry(object, recordInfo.in_use))
        select_drop(entry, &recordInfo);
    else
        LibAllocRecordEntry(&recordInfo)->record = object;
    select_toggle_label(object);
    return w;
}

// Labels are swapped back first, since the list that names the objects is gone once select_empty
// has run.
Widget VwSelectionRemoveCb(Widget w) {
    for (LibRecordEntry *e = recordInfo.in_use; e; e = e->next) select_toggle_label(static_cast<VwObject *>(e->record));
    select_empty(&recordInfo);
    VwRestoreCursorAfterSelection();
    return w;
}

Widget VwSelectionOneCb(Widget w, VwObject *object, XEvent *event) {
    // A release of another button leaves the selection as it is; a null event counts as a request
    // to select.
    if (event && event->type == ButtonRelease && event->xbutton.button != Button1) return w;
    VwSelectionRemoveCb(w);
    return VwHighlightSelection(w, object);
}

Widget VwHighlightAllSelectedItems(Widget w) {
    for (LibRecordEntry *e = recordInfo.in_use; e; e = e->next) select_toggle_label(static_cast<VwObject *>(e->record));
    return w;
}

void VwEmptySavedSelection() { VwClearDiskBackupList(0); }

VwObject *VwMoveDiskToChannel(VwObject *disk, VwObject *target) {
    VwRowTable *table = VwTableOf(disk);
    if (!table || !target || VwTableOf(target) != table) return disk;
    int position = 0;
    const int row = VwFindObject(target->Name(), table, &position);
    // A target found at row 2 with position 1 sends the disk to row 4. The range test comes before
    // VwUnlinkObject in the condition, so a refused row leaves the disk where it was.
    const int to = row + position + 1;
    if (row < 1 || to > VW_LAST_ROW || !VwUnlinkObject(disk, table)) return disk;
    disk->next = nullptr;
    VwObject **tail = &table->rows[static_cast<std::size_t>(to)];
    while (*tail) tail = &(*tail)->next;
    *tail = disk;
    disk->row = to;
    return disk;
}

int VwConnectSelection(Widget area) {
    if (area) LibSetWindow(MxTraceParent(area));
    VwObject *a = VwSelectedObject(0), *b = VwSelectedObject(1);
    int joined = 0;
    if (a && b && VwCanBeConnected(a, b)) {
        int draw = 0;
        ConnectTwoDataObjects(a, b, &draw);
        if (draw) VwConnectObjects(a, b);
        // The older of the two, b, is tried first, so with two disks it is b that moves.
        if (b->kind == VW_DISK)
            VwMoveDiskToChannel(b, a);
        else if (a->kind == VW_DISK)
            VwMoveDiskToChannel(a, b);
        VwSelectionRemoveCb(area);
        joined = 1;
    }
    VwEmptySavedSelection();
    return joined;
}

int VwDisconnectSelection(Widget area) {
    if (area) LibSetWindow(MxTraceParent(area));
    VwObject *a = VwSelectedObject(0), *b = VwSelectedObject(1);
    // A refused pair returns before VwEmptySavedSelection, while VwConnectSelection calls it in
    // both cases.
    if (!a || !b || !CanBeDisconnected(a, b)) return 0;
    DisconnectTwoDataObjects(a, b);
    VwDisconnectObjects(a->icon, a, b);
    VwSelectionRemoveCb(area);
    VwEmptySavedSelection();
    return 1;
}

int VwDeleteSelection(Widget area) {
    if (area) {
        LibSetWindow(MxTraceParent(area));
        XFlush(XtDisplay(area));
    }
    // The objects are copied out because select_empty gives up the entries before the deletion
    // starts.
    std::vector<VwObject *> chosen;
    for (LibRecordEntry *e = recordInfo.in_use; e; e = e->next) chosen.push_back(static_cast<VwObject *>(e->record));
    // One object that may not go keeps them all.
    for (VwObject *o : chosen)
        if (!CanBeDeleted(o)) return 0;
    for (VwObject *o : chosen) select_toggle_label(o);
    select_empty(&recordInfo);
    for (VwObject *o : chosen) {
        // An object freed with an earlier one (its record went) is in no
        // view any more.
        if (!VwTableOf(o)) continue;
        // An object with hier_prev set is taken out of the views, and DeleteDataObject is not
        // called for it.
        if (o->hier_prev) {
            VwRemoveFromGUIHierarchy(o);
            VwReclaimConnections(o);
            VwReclaimListObject(o);
            continue;
        }
        if (o->kind == VW_DSSI || o->kind == VW_SCSI || o->kind == VW_FC) {
            _vwDeleteScsiOrDssiOrFcObject(o);
            continue;
        }
        // Name, kind and model are saved first, so that o is not read after VwReclaimListObject.
        const std::string name = o->Name();
        const int kind = o->kind;
        LibStorageRecord *model = o->model;
        VwReclaimConnections(o);
        VwReclaimListObject(o);
        if (model) DeleteDataObject(area, name.c_str(), kind, model);
    }
    VwEmptySavedSelection();
    return 1;
}
