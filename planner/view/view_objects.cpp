// View objects and the row tables that hold them: making objects,
// inserting them by row band, the lookups by name, the chains of objects
// that show one model record, and joining two objects by name.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "cs_model.h"
#include "view_private.h"

// Indexed by view number, which starts at 1, hence the extra element.
std::array<VwDrawLib, VW_VIEWS + 1> DrawLib;
VwDrawState data;
// Indexed by slot number; VwAttributeMenuSlot and VwWorkloadMenuSlot give the slots of the option
// menus.
std::array<Widget, VW_VIEW_WIDGETS> view_widgets;

namespace {

// Kinds without a band sort below every banded kind.
int objects_rank(int kind) {
    const int band = VwGetPriorityNumber(kind);
    return band > 0 ? band : 1000;
}

// Objects of these kinds carry a name of their own, which Name() prefers even when a model record
// is attached.
bool objects_owns_name(int kind) { return kind == VW_IO_BUS || kind == VW_CHANNEL || kind == VW_ADAPTER; }

// The caller owns the result. Once it is inserted in a row table, the table's destructor frees it.
VwObject *objects_new(int kind) {
    auto object = std::make_unique<VwObject>();
    object->kind = kind;
    VwLoadPixmap(object.get());
    return object.release();
}

VwObject *objects_last_of_row(VwObject *first) {
    while (first && first->next) first = first->next;
    return first;
}

// Moves the grid marks an object of row `from` holds into row `to`: an
// icon's cell in its column, a ring's cells from its column up to its
// right end.
void objects_move_marks(VwObject *object, int from, int to, VwRowTable *table) {
    const int mode = VwObjMode(object->kind);
    int first = object->column, last = object->column;
    if (mode == VW_MODE_RING) {
        // A ring covers several cells. With a pitch of 100, an x of 250 and an x2 of 600 give
        // cells 2 to 5, or more to the left when ring_first_cell is lower.
        first = std::min(object->ring_first_cell, object->x / VW_COLUMN_PITCH);
        last = object->x2 / VW_COLUMN_PITCH - 1;
    } else if (mode != VW_MODE_ICON) {
        return;
    }
    for (int c = first; c <= last; ++c) {
        const VwGridMapEntry *cell = VwFindGridmap(from, c, table);
        // Moves only marks that are set, so an unmarked cell does not become marked in the new
        // row.
        if (!cell || cell->mark != 'T') continue;
        VwUpdateGridMapEntry(0, from, c, table);
        VwUpdateGridMapEntry(1, to, c, table);
    }
}

// Rows from `row` to `last` move one row down (the last into last + 1).
void objects_shift_rows(VwRowTable *table, int row, int last) {
    // Runs from the bottom up so that no row is overwritten before it has moved. Row last + 1 must
    // be empty, which both callers check. Shifting 2 to 3 moves row 3 to 4, then 2 to 3, and
    // leaves row 2 empty.
    for (int k = last; k >= row; --k) {
        for (VwObject *o = table->rows[static_cast<std::size_t>(k)]; o; o = o->next) {
            objects_move_marks(o, k, k + 1, table);
            // An object inserted with a row but column 0 may carry a row number other than that of
            // the list it stands in; such a number is left alone.
            if (o->row == k) o->row = k + 1;
        }
        table->rows[static_cast<std::size_t>(k + 1)] = table->rows[static_cast<std::size_t>(k)];
        table->rows[static_cast<std::size_t>(k)] = nullptr;
    }
}

std::string objects_upper(const char *text) {
    std::string upper = text ? text : "";
    // The cast is needed because toupper is undefined for negative char values.
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

template <typename Record>
VwObject *objects_chain(VwObject *object, VwObject *first, Record *record, VwModelType type) {
    // Returns the head of the chain: the object itself when the chain was empty, otherwise the
    // head passed in. A null object changes nothing.
    if (!object) return first;
    object->model = record;
    object->model_type = type;
    if (!first || first == object) return object;
    VwObject *last = first;
    for (;; last = last->hier_next) {
        // Looking for the object on the way to the end makes a repeated call harmless; appending
        // it twice would close the chain into a loop.
        if (last == object) return first;   // already in the chain
        if (!last->hier_next) break;
    }
    last->hier_next = object;
    object->hier_prev = last;
    object->hier_next = nullptr;
    return first;
}

}  // namespace

// Never null: a record without a name gives an empty string. The pointer belongs to the object or
// its record and must not outlive them.
const char *VwObject::Name() const {
    if (owns_name || !model) return own_name.c_str();
    return model->name ? model->name : "";
}

std::unique_ptr<VwRowTable> VwNewRowTable() { return std::make_unique<VwRowTable>(); }

VwRowTable::~VwRowTable() {
    for (VwObject *&first : rows) {
        for (VwObject *o = first; o;) {
            VwObject *next = o->next;
            // Taken out of its chain before it is freed, or the record's view_object and the
            // neighbours in the chain would point at freed memory.
            VwRemoveFromGUIHierarchy(o);
            o->connections = nullptr;   // the pools' items stay with the pools
            VwFreeObjectRecord(o);
            o = next;
        }
        first = nullptr;
    }
}

// Without a record an object can be made only for the kinds that own their name, and only with a
// name; otherwise the result is null.
VwObject *makeObj(int kind, std::nullptr_t, const char *name) {
    if (!objects_owns_name(kind) || !name) return nullptr;
    VwObject *object = objects_new(kind);
    object->own_name = name;
    object->owns_name = true;
    return object;
}

VwObject *makeObj(int kind, CsNode *node, const char *name) {
    // The given name wins over the node's. The node only lends its name here and is not attached
    // as the model.
    if (objects_owns_name(kind)) return makeObj(kind, nullptr, name ? name : node ? node->name : nullptr);
    if (!node) return nullptr;
    VwObject *object = objects_new(kind);
    object->model = node;
    object->model_type = VwModelType::node;
    return object;
}

VwObject *makeObj(int kind, CsDeviceRecord *device, const char *name) {
    if (objects_owns_name(kind)) {
        VwObject *object = makeObj(kind, nullptr, name ? name : device ? device->name : nullptr);
        // Unlike the node version, the device is attached here as well, while Name() goes on
        // giving the object's own name.
        if (object && device) {
            object->model = device;
            object->model_type = VwModelType::device;
        }
        return object;
    }
    if (!device) return nullptr;
    VwObject *object = objects_new(kind);
    object->model = device;
    object->model_type = VwModelType::device;
    return object;
}

// Frees the object alone. It must have left its row and its chain before, as the table's
// destructor sees to.
void VwFreeObjectRecord(VwObject *object) { std::unique_ptr<VwObject> gone(object); }

// Finds the row for a kind and may change the table: when the band has no row yet, the lower rows
// move down to open one. Returns -1 if there is no table or no room.
int VwGetRowForKind(int kind, VwRowTable *table) {
    if (!table) return -1;
    // Rows are filled from 1 without gaps, so n is the first empty row, or VW_LAST_ROW + 1 when
    // the table is full.
    int n = 1;
    while (n <= VW_LAST_ROW && table->rows[static_cast<std::size_t>(n)]) ++n;
    if (n == 1) return 1;
    const int rank = objects_rank(kind);
    for (int k = 1; k < n; ++k) {
        // The first object of a row stands for its band. With rows of bands 2, 4 and 6, band 4
        // gives row 2. Band 3 stops at row 2 too, but first moves rows 2 and 3 to 3 and 4.
        const int band = objects_rank(table->rows[static_cast<std::size_t>(k)]->kind);
        if (band < rank) continue;
        if (band == rank) return k;
        if (n > VW_LAST_ROW) return -1;   // no row left to open one
        objects_shift_rows(table, k, n - 1);
        return k;
    }
    return n > VW_LAST_ROW ? -1 : n;
}

// Returns the row list the object went into, or -1. After -1 the object is not in the table and
// still belongs to the caller.
int VwInsertObject(VwObject *object, VwRowTable *table, int column, int row) {
    // Names are unique within a table, as the lookups below stop at the first match.
    if (!object || !table || FindRecord(object->Name(), table)) return -1;
    if (row < 0 || row > VW_LAST_ROW || column < 0 || column > VW_LAST_COLUMN) return -1;
    int used = VwGetRowForKind(object->kind, table);
    if (used < 0) return -1;
    // An explicit place counts only when both column and row are given; otherwise the band decides
    // the list.
    if (column && row) used = row;
    auto &slot = table->rows[static_cast<std::size_t>(used)];
    VwObject *last = nullptr;
    if (!slot) {
        slot = object;
    } else if (VwObjMode(object->kind) == VW_MODE_BUS && !row) {
        // A bus line takes a row of its own above the others of its band.
        if (table->rows[VW_LAST_ROW]) return -1;
        objects_shift_rows(table, used, VW_LAST_ROW - 1);
        table->rows[static_cast<std::size_t>(used)] = object;
    } else {
        last = objects_last_of_row(slot);
        last->next = object;
    }
    object->next = nullptr;
    // A given row is stored as it is, even when column 0 let the band choose the list. Without a
    // row the object takes the column after the last one in its row, or 0 if it stands alone.
    object->row = row ? row : used;
    if (row)
        object->column = column;
    else
        object->column = last ? last->column + 1 : 0;
    return used;
}

// Compares names exactly, with upper and lower case distinct, unlike VwIsUniqueName.
VwObject *FindRecord(const char *name, const VwRowTable *table) {
    if (!name || !table) return nullptr;
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next)
            if (std::string_view(o->Name()) == name) return o;
    return nullptr;
}

// Returns the row, or -1 when the name is not found. The position counts from 0 and is also 0 on
// failure, so the return value must be checked first.
int VwFindObject(const char *name, const VwRowTable *table, int *position) {
    if (position) *position = 0;
    if (!name || !table) return -1;
    for (int r = 1; r <= VW_LAST_ROW; ++r) {
        int place = 0;
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next, ++place)
            if (std::string_view(o->Name()) == name) {
                if (position) *position = place;
                return r;
            }
    }
    return -1;
}

int VwFindObjectRowNumber(const char *name, const VwRowTable *table) {
    const int row = VwFindObject(name, table, nullptr);
    return row > 0 ? row : 0;
}

int VwFindObjectInRow(const char *name, int row, const VwRowTable *table) {
    if (!name || !table || row < 1 || row > VW_LAST_ROW) return -1;
    int place = 0;
    for (VwObject *o = table->rows[static_cast<std::size_t>(row)]; o; o = o->next, ++place)
        if (std::string_view(o->Name()) == name) return place;
    return -1;
}

int VwReturnMaxId(int kind) {
    if (kind == VW_IO_BUS || kind == VW_CHANNEL) return 0;
    return LibGetMaxId(VwGetModelListOfKind(kind));
}

// Ignores case and compares with the whole list of the kind, so a workstation cannot take the name
// of a PC. A name already used by a bus or channel is not refused.
int VwIsUniqueName(int kind, const char *name) {
    if (kind == VW_IO_BUS || kind == VW_CHANNEL) return 1;
    const std::string wanted = objects_upper(name);
    for (LibStorageRecord *r = VwGetModelListOfKind(kind); r; r = r->next)
        if (r->name && objects_upper(r->name) == wanted) return 0;
    return 1;
}

int VwReorderObjects(VwRowTable *table) {
    if (!table) return 1;
    std::vector<VwObject *> objects;
    for (int r = 1; r <= VW_LAST_ROW; ++r) {
        for (VwObject *o = table->rows[static_cast<std::size_t>(r)]; o;) {
            VwObject *next = o->next;
            // The links are cut and the rows emptied before anything is inserted again, so the
            // search for equal names sees only objects already put back.
            o->next = nullptr;
            objects.push_back(o);
            o = next;
        }
        table->rows[static_cast<std::size_t>(r)] = nullptr;
    }
    // A stable sort keeps the order of objects within a band.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const VwObject *a, const VwObject *b) { return objects_rank(a->kind) < objects_rank(b->kind); });
    for (VwObject *o : objects)
        if (VwInsertObject(o, table, 0, 0) < 0) {
            // Only a full table refuses: the object goes on the last row.
            VwObject *last = objects_last_of_row(table->rows[VW_LAST_ROW]);
            if (last)
                last->next = o;
            else
                table->rows[VW_LAST_ROW] = o;
        }
    return 1;
}

// Returns 0 only when the disk's server is known to belong to another node. Wherever the owner
// cannot be told, the answer is 1.
int FilterRemoteDisk(const CsDeviceRecord *disk, const CsNode *node) {
    if (!disk || !node || !cur_list) return 1;
    // The disk's server (an entry's owner is the node's entry for it): the
    // scenario's record of that name says which node it belongs to.
    const auto *owner = static_cast<const CsDeviceRecord *>(disk->owner);
    const CsServer *server = owner && owner->name ? CsFind(cur_list->servers, owner->name) : nullptr;
    if (!server || !server->owner) return 1;
    return server->owner != node ? 0 : 1;
}

VwObject *VwSetUpGUIHierarchy(VwObject *object, VwObject *first, CsNode *node) {
    return objects_chain(object, first, node, VwModelType::node);
}

VwObject *VwSetUpGUIHierarchy(VwObject *object, VwObject *first, CsDeviceRecord *device) {
    return objects_chain(object, first, device, VwModelType::device);
}

void VwRemoveFromGUIHierarchy(VwObject *object) {
    // The model is cleared at the end, so a second call returns here and does nothing.
    if (!object || !object->model) return;
    VwObject *prev = object->hier_prev, *next = object->hier_next;
    if (prev) prev->hier_next = next;
    if (next) next->hier_prev = prev;
    // The record's slot is chosen by the record's own type.
    if (CsNode *node = object->Node()) {
        // If the object was the head, the record now points at the next one, or at null when the
        // chain is empty.
        if (node->view_object == object) node->view_object = next;
    } else if (CsDeviceRecord *device = object->Device()) {
        if (device->view_object == object) device->view_object = next;
    }
    object->hier_prev = object->hier_next = nullptr;
    object->model = nullptr;
    object->model_type = VwModelType::none;
}

int AlreadyConnected(const VwObject *a, const VwObject *b) {
    if (!a || !b) return 0;
    for (const VwConnectionElement *e = a->connections; e; e = e->next) {
        const VwConnectionObj *c = e->connection;
        // A connection has no direction here, so both orders of the ends are tested.
        if (c && ((c->end_a == a && c->end_b == b) || (c->end_a == b && c->end_b == a))) return 1;
    }
    return 0;
}

// Returns the first name whether or not a connection was made, so the result does not tell
// success.
const char *makeConnection(const char *first, const char *second, VwRowTable *table) {
    VwObject *a = FindRecord(first, table);
    VwObject *b = FindRecord(second, table);
    // Nothing is made if a name is missing from the table, if both names lead to one object, or if
    // the two are already joined, which keeps repeated calls from doubling a line.
    if (!a || !b || a == b || AlreadyConnected(a, b)) return first;
    VwConnectionObj *connection = VwAllocateConnectionObj(a, b);
    connection->gc = data.line_gc;
    return first;
}
