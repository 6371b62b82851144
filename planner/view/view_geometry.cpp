// Where the objects of a view lie: rows and columns turned into pixel
// rectangles, the end points of connection lines from the shapes of their
// two ends, and the point where a line meets an object's outline.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cs_model.h"
#include "di_refdb.h"
#include "lib_message.h"
#include "view_private.h"

namespace {

// HSC models the database may know under another name.
struct GeometryAlias {
    const char *name;
    const char *alias;
};
// VwGetMaxChannelForHsc consults these pairs only after the model's own name was not found.
constexpr GeometryAlias kHscAliases[] = {
    {"HSC40", "HS40"}, {"HSC50", "HS50"}, {"HSC60", "HS60"}, {"HSC65", "HS65"}, {"HSC70", "HS70"},
    {"HSC90", "HS90"}, {"HSC95", "HS95"}, {"HSJ30", "HSJ30"}, {"HSJ40", "HSJ40"}, {"HSD05", "HSD50"},
    {"HSD30", "HSD30"}, {"HSD10", "HSD10"}, {"HSZ40", "HSZ40"}, {"HS111", "HS110"}, {"HS121", "HS120"},
    {"HS211", "HS210"}, {"HS221", "HS220"}, {"HS241", "HS240"},
};

// Derives the far corner from x, y, width and height. It has to run again whenever one of the four
// changes, because the connection rules read x2 and y2 directly.
void geometry_finish(VwObject *o) {
    o->x2 = o->x + o->width;
    o->y2 = o->y + o->height;
}

// The halving is integer division: an object at x 25 with width 33 has its centre at 25 + 16 = 41.
int geometry_cx(const VwObject *o) { return o->x + o->width / 2; }
int geometry_cy(const VwObject *o) { return o->y + o->height / 2; }

// 1-based place of the connection in the object's list (0 when absent).
int geometry_place(const VwObject *o, const VwConnectionObj *c) {
    int place = 1;
    for (const VwConnectionElement *e = o->connections; e; e = e->next, ++place)
        if (e->connection == c) return place;
    return 0;
}

// The spread that keeps several lines into one icon apart.
int geometry_spread(const VwObject *o, const VwConnectionObj *c) {
    // -1 means no spread: the object is not an icon, has fewer than two connections, or the
    // connection is first in its list or absent from it. The second connection gets 10 pixels and
    // the third 15, capped at half the icon's width so that the line does not leave the icon.
    if (VwObjMode(o->kind) != VW_MODE_ICON || o->conn_count < 2) return -1;
    const int place = geometry_place(o, c);
    if (place <= 1) return -1;
    return std::min(5 * place, o->width / 2);
}

void geometry_line(VwConnectionObj *c, int x, int y, int x2, int y2) {
    c->x = x;
    c->y = y;
    c->x2 = x2;
    c->y2 = y2;
}

// The point of a ring aimed at from (x1, y1) of the drawing state, with
// the state's target object set for the call.
void geometry_ring_point(VwObject *ring, int x, int y, VwObject *target, int *out_x, int *out_y) {
    // VwFindPoint takes its aim from the shared drawing state and not from its arguments when the
    // object is a ring. The three fields are therefore replaced for the call and put back after
    // it, so callers see the state unchanged.
    VwObject *saved = data.target_object;
    const int saved_x = data.x1, saved_y = data.y1;
    data.x1 = x;
    data.y1 = y;
    data.target_object = target;
    VwFindPoint(ring, 0, 0, out_x, out_y);
    data.target_object = saved;
    data.x1 = saved_x;
    data.y1 = saved_y;
}

// The first object of a row is raised for a bar in column 3.
void geometry_column3(VwObject *o, int r, VwRowTable *table) {
    // The row number indexes the table directly, so r must be a valid row whenever a table is
    // given.
    VwObject *first = table ? table->rows[static_cast<std::size_t>(r)] : nullptr;
    if (first && first != o) {
        // The height used here is that of the bar o, which must be set before the call. The first
        // object's top ends up 16 pixels above the bar's (20 against 36), while its y2 follows
        // from its own height.
        first->y = (r - 1) * VW_ROW_PITCH - o->height / 2 + 20;
        first->y2 = first->y + first->height;
    }
    // A bus at the head of the row lends its left edge, so both bars start at the same x;
    // otherwise the usual place for column 3 is used. The caller still has to set x2 and y2 of o.
    o->x = first && first != o && VwObjMode(first->kind) == VW_MODE_BUS ? first->x : 3 * VW_COLUMN_PITCH + 25;
    o->y = (r - 1) * VW_ROW_PITCH - o->height / 2 + 36;
}

// The object before the ring in its row (the last when it is not there).
const VwObject *geometry_before(const VwObject *ring, int r, const VwRowTable *table) {
    const VwObject *before = nullptr;
    for (const VwObject *o = table ? table->rows[static_cast<std::size_t>(r)] : nullptr; o; o = o->next) {
        // A match by name counts as well as the same address. If the ring is first in the row, the
        // result is null.
        if (o == ring || std::strcmp(o->Name(), ring->Name()) == 0) return before;
        before = o;
    }
    return before;
}

}  // namespace

// Gives the width of a bus in columns and changes nothing: one more than the largest place
// VwFindObject reports for an object at the other end of a connection. Places 2 and 5 give 6; when
// no other end is found the result is 0.
int VwModifyBusGeometry(const VwObject *object, const VwRowTable *table) {
    if (!object || !object->connections) return 0;
    int furthest = -1;
    for (const VwConnectionElement *e = object->connections; e; e = e->next) {
        const VwConnectionObj *c = e->connection;
        if (!c) continue;
        // The bus may be either end of the connection, so the other end is picked by comparing
        // addresses.
        const VwObject *other = c->end_a == object ? c->end_b : c->end_a;
        int place = 0;
        if (other && VwFindObject(other->Name(), table, &place) > 0) furthest = std::max(furthest, place);
    }
    return furthest + 1;
}

// Sets the rectangle from the row passed in and the object's own column, by kind, and then lets a
// geometry saved for the view replace it. Grid cells are marked from the computed place, before
// that replacement. Connection lines are not touched; VwUpdateConnections recomputes them once the
// rectangles at both ends are known.
int VwComputeGeometry(int view, VwObject *object, int row, VwRowTable *table) {
    if (!object) return 1;
    VwObject *o = object;
    const int r = row, c = o->column;
    switch (o->kind) {
    case VW_LIBRARY_ETHERNET: case VW_CI: case VW_ETHERNET: case VW_DSSI: case VW_FDDI: case VW_SCSI: case VW_MC:
    case VW_WAN: case VW_GSMI: case VW_FC: {
        // At least two columns, so a bus without connections still has a length; a furthest place
        // of 5 makes it 6 columns long.
        o->width = std::max(VwModifyBusGeometry(o, table), 2) * VW_COLUMN_PITCH;
        o->height = VW_BAR_THICKNESS;
        o->x = c * VW_COLUMN_PITCH + 25;
        // Taking off half the thickness puts the middle of the bar 30 pixels below the start of
        // the row, whatever the thickness is.
        o->y = (r - 1) * VW_ROW_PITCH - o->height / 2 + 30;
        o->row = r;
        // Replaces the x and y just set, so it must come after them and after the height.
        if (c == 3) geometry_column3(o, r, table);
        break;
    }
    case VW_DISK: case VW_TAPE:
        o->width = o->height = VW_ICON_SIZE;
        o->x = c * VW_COLUMN_PITCH + 25;
        o->y = (r - 1) * VW_ROW_PITCH + 10;
        // Column and row are worked back from the pixels. They equal c and r as long as the
        // offsets 25 and 10 are smaller than the pitches.
        o->column = o->x / VW_COLUMN_PITCH;
        o->row = o->y / VW_ROW_PITCH + 1;
        VwUpdateGridMapEntry(1, r, c, table);
        break;
    case VW_IO_BUS:
        o->width = VW_BAR_THICKNESS;
        // Allows 100 pixels between neighbouring connections and assumes at least two: none, one
        // or two connections give 100, four give 300.
        o->height = (std::max(o->conn_count, 2) - 1) * 100;
        o->x = c * VW_COLUMN_PITCH + 40;
        o->y = (r - 1) * VW_ROW_PITCH + 10;
        o->row = r;
        break;
    case VW_CHANNEL: case VW_ADAPTER:
        o->width = VW_ICON_SIZE;
        o->height = VW_BAR_THICKNESS;
        o->x = c * VW_COLUMN_PITCH + 25;
        o->y = (r - 1) * VW_ROW_PITCH + 25;
        o->row = r;
        if (o->kind == VW_ADAPTER && c == 3) geometry_column3(o, r, table);
        break;
    case VW_TOKEN_RING: {
        o->width = VW_ICON_SIZE;
        o->height = VW_BAR_THICKNESS;
        // The ring is placed 155 pixels after the right edge of its predecessor, so the objects of
        // a row must be computed from left to right.
        const VwObject *before = c < 1 ? nullptr : geometry_before(o, r, table);
        o->x = c < 1 || !before ? 90 : before->x2 + 155;
        o->y = (r - 1) * VW_ROW_PITCH + 25;
        // x2 is needed for the cells below, so the far corner is set here already and not only at
        // the end.
        geometry_finish(o);
        o->column = o->x / VW_COLUMN_PITCH;
        o->row = o->y / VW_ROW_PITCH + 1;
        o->ring_first_cell = c;
        // Marks the cells from c up to the one before the column in which the right edge lies.
        // Since o->column now comes from the pixels, ring_first_cell keeps the column where the
        // marking began.
        for (int j = c; j <= o->x2 / VW_COLUMN_PITCH - 1; ++j) VwUpdateGridMapEntry(1, r, j, table);
        break;
    }
    default:   // icons, and kinds without a shape of their own
        o->width = o->height = VW_ICON_SIZE;
        o->x = c * VW_COLUMN_PITCH + 25;
        o->y = (r - 1) * VW_ROW_PITCH + 10;
        o->row = r;
        VwUpdateGridMapEntry(1, r, c, table);
        break;
    }
    geometry_finish(o);
    // A negative view number skips the saved geometry and keeps the computed place.
    if (view >= 0) VwRestoreGeometry(view, o);
    return 1;
}

// Chooses a rule by the shapes of both ends, taken from the connection itself; the two unnamed
// parameters are not used. The line starts at end_a and finishes at end_b, and both rectangles
// must be up to date. Pairs that cannot be joined give a message and leave the old line as it was.
void VwComputeConnectionGeometry(VwConnectionObj *connection, VwObject *, VwObject *) {
    if (!connection || !connection->end_a || !connection->end_b) return;
    VwConnectionObj *k = connection;
    VwObject *a = k->end_a, *b = k->end_b;
    const int ma = VwObjMode(a->kind), mb = VwObjMode(b->kind);
    if (ma == VW_MODE_NONE) {
        LibMessage("FATBUG", "Unknown object type");
        return;
    }
    if (mb == VW_MODE_NONE) return;
    // When both ends ask for a spread, that of end_b wins: 15 at a and 10 at b give 10. Zero means
    // the line is not shifted.
    int s = 0;
    if (const int sa = geometry_spread(a, k); sa >= 0) s = sa;
    if (const int sb = geometry_spread(b, k); sb >= 0) s = sb;
    const auto error = [] { LibMessage("FATBUG", "Error connecting objects"); };
    const auto centres = [&] { geometry_line(k, geometry_cx(a), geometry_cy(a), geometry_cx(b), geometry_cy(b)); };

    if (ma == VW_MODE_BUS) {
        if (mb == VW_MODE_BUS) return error();
        if (mb == VW_MODE_RING) return centres();
        if (mb == VW_MODE_ICON) {   // rule BC
            const int x = geometry_cx(b);
            // An icon whose centre lies beyond an end of the bus gets a slanted line to that end,
            // without spread. Otherwise the line is vertical: for a bus from 100 to 300 and an
            // icon centred at 200 with spread 10, it runs at x 210.
            if (x < a->x) return geometry_line(k, a->x, geometry_cy(a), x, geometry_cy(b));
            if (x > a->x2) return geometry_line(k, a->x2, geometry_cy(a), x, geometry_cy(b));
            return geometry_line(k, x + s, geometry_cy(a), x + s, geometry_cy(b));
        }
        // rule BI: bus line to I/O bus
        if (b->x2 < a->x) {
            if (b->y2 < a->y) return geometry_line(k, a->x, a->y, b->x2, b->y2);
            if (b->y > a->y2) return geometry_line(k, a->x, a->y2, b->x2, b->y);
            return geometry_line(k, a->x, a->y, b->x, b->y);
        }
        if (b->x > a->x2) {
            if (b->y2 < a->y) return geometry_line(k, a->x2, a->y, b->x, b->y2);
            if (b->y > a->y2) return geometry_line(k, a->x2, a->y2, b->x, b->y);
            return geometry_line(k, a->x2, geometry_cy(a), b->x, b->y);
        }
        // The two overlap in x, so a vertical line through the middle of the I/O bus meets both.
        return geometry_line(k, geometry_cx(b), geometry_cy(a), geometry_cx(b), geometry_cy(b));
    }
    if (ma == VW_MODE_IO_BUS) {
        if (mb == VW_MODE_IO_BUS || mb == VW_MODE_RING) return error();
        if (mb == VW_MODE_ICON) {   // rule IC
            const int y = geometry_cy(b);
            if (y < a->y) return geometry_line(k, geometry_cx(a), a->y, geometry_cx(b), b->y);
            if (y > a->y2) return geometry_line(k, geometry_cx(a), a->y2, geometry_cx(b), b->y);
            // Beside the I/O bus the line is horizontal, so the spread moves it in y and not in x.
            return geometry_line(k, geometry_cx(a), y + s, geometry_cx(b), y + s);
        }
        // rule IB: I/O bus to bus line
        if (a->x2 < b->x) {
            // Corners are chosen by which of the two lies higher. When neither is wholly above the
            // other, the line ends at half the height of the bus line.
            if (a->y2 < b->y) return geometry_line(k, a->x2, a->y2, b->x, b->y);
            if (a->y > b->y2) return geometry_line(k, a->x2, a->y, b->x, b->y2);
            return geometry_line(k, a->x2, a->y, b->x, geometry_cy(b));
        }
        if (a->x > b->x2) {
            if (a->y2 < b->y) return geometry_line(k, a->x, a->y, b->x2, b->y);
            if (a->y > b->y2) return geometry_line(k, a->x, a->y, b->x2, b->y2);
            return geometry_line(k, a->x, a->y, b->x2, geometry_cy(b));
        }
        return geometry_line(k, geometry_cx(a), geometry_cy(a), geometry_cx(a), geometry_cy(b));
    }
    if (ma == VW_MODE_ICON) {
        if (mb == VW_MODE_BUS) {   // rule CB
            const int x = geometry_cx(a);
            if (x < b->x) return geometry_line(k, x, geometry_cy(a), b->x, geometry_cy(b));
            if (x > b->x2) return geometry_line(k, x, geometry_cy(a), b->x2, geometry_cy(b));
            return geometry_line(k, x + s, geometry_cy(a), x + s, geometry_cy(b));
        }
        if (mb == VW_MODE_IO_BUS) {   // rule CI
            const int y = geometry_cy(a);
            if (y < b->y) return geometry_line(k, geometry_cx(a), y, geometry_cx(b), b->y);
            if (y > b->y2) return geometry_line(k, geometry_cx(a), y, geometry_cx(b), b->y2);
            return geometry_line(k, geometry_cx(a), y + s, geometry_cx(b), y + s);
        }
        if (mb == VW_MODE_ICON)
            return geometry_line(k, geometry_cx(a) + s, geometry_cy(a), geometry_cx(b) + s, geometry_cy(b));
        // rule CR: icon to ring
        int ex = 0, ey = 0;
        // Aiming from the icon's centre gives the point where the line towards the ring's centre
        // crosses the outline.
        geometry_ring_point(b, geometry_cx(a), geometry_cy(a), a, &ex, &ey);
        // Both ends are shifted by the same amount, which keeps the slope of the line.
        return geometry_line(k, geometry_cx(a) + s, geometry_cy(a), ex + s, ey);
    }
    // a ring
    if (mb == VW_MODE_BUS) return centres();
    if (mb != VW_MODE_ICON) return error();
    // rule RC: ring to icon
    int sx = 0, sy = 0;
    geometry_ring_point(a, geometry_cx(b), geometry_cy(b), a, &sx, &sy);
    geometry_line(k, sx, sy + s, geometry_cx(b), geometry_cy(b) + s);
}

// To be called after the object's rectangle has changed. The object may be either end of its
// connections, as each line is computed from the connection's own two ends; w is handed back
// unchanged.
Widget VwUpdateConnections(Widget w, VwObject *object) {
    if (!object) return w;
    for (VwConnectionElement *e = object->connections; e; e = e->next)
        if (e->connection) VwComputeConnectionGeometry(e->connection, e->connection->end_b, e->connection->end_a);
    return w;
}

// For a bus or an icon, x and y are offsets inside the object. For a ring they are ignored and the
// aim comes from data.x1 and data.y1, which is why geometry_ring_point sets those first.
VwObject *VwFindPoint(VwObject *object, int x, int y, int *out_x, int *out_y) {
    if (!object || !out_x || !out_y) return object;
    VwObject *o = object;
    const int mode = VwObjMode(o->kind);
    if (mode == VW_MODE_RING) {
        const int cx = o->x + (o->x2 - o->x) / 2, cy = o->y + (o->y2 - o->y) / 2;
        *out_x = cx;
        *out_y = cy;
        // Without a target object there is nothing to aim at, and the ring's centre is the answer.
        if (!data.target_object) return o;
        // The outline is an ellipse with half axes a and b, reaching 40 pixels beyond half the
        // ring's width on each side.
        const double a = (o->x2 - o->x) / 2 + 40, b = 20.0;
        const double dx = data.x1 - cx, dy = data.y1 - cy;
        const double norm = std::sqrt((a * dy) * (a * dy) + (b * dx) * (b * dx));
        // Both half axes are positive, so the norm is zero only when dx and dy are both zero; the
        // division below would then fail.
        if (norm <= 0.0) {
            // Aimed at the centre: the top of the outline.
            *out_y = cy - static_cast<int>(b);
            return o;
        }
        // Scales the vector from the centre so that its tip lies on the ellipse. With a = 60, b =
        // 20 and an aim 100 to the right at the same height, norm is 2000, t is 0.6 and the point
        // lies 60 to the right.
        const double t = b * a / norm;
        *out_x = cx + static_cast<int>(dx * t);
        *out_y = cy + static_cast<int>(dy * t);
        return o;
    }
    // The left half of a bus is met on its top edge and the right half on its bottom edge; y plays
    // no part.
    if (mode == VW_MODE_BUS) {
        *out_x = o->x + x;
        *out_y = x > o->width / 2 ? o->y2 : o->y;
        return o;
    }
    // The nearest edge: left, top, right, bottom, a strictly smaller
    // distance winning.
    const int distances[] = {x, y, o->width - x, o->height - y};
    // With equal distances the earlier edge in the list stays. In a 60 by 60 icon, the offset (50,
    // 20) gives 50, 20, 10 and 40, so the right edge is taken.
    int edge = 0;
    for (int i = 1; i < 4; ++i)
        if (distances[i] < distances[edge]) edge = i;
    switch (edge) {
    case 0: *out_x = o->x, *out_y = o->y + y; break;
    case 1: *out_x = o->x + x, *out_y = o->y; break;
    case 2: *out_x = o->x + o->width, *out_y = o->y + y; break;
    default: *out_x = o->x + x, *out_y = o->y + o->height; break;
    }
    return o;
}

// Looks the model up by its own name, then by its alias. The answer is 3 when there is no model,
// no table or no match.
int VwGetMaxChannelForHsc(const char *model) {
    if (!model || !dec_hsc_info || no_dec_hsc <= 0) return 3;
    const int count = static_cast<int>(no_dec_hsc);
    int found = LibFindAdapterInDatabase(model, dec_hsc_info, 1, count, 0);
    if (found < 1) {
        const char *alias = model;
        for (const GeometryAlias &a : kHscAliases)
            if (std::strcmp(a.name, model) == 0) alias = a.alias;
        found = LibFindAdapterInDatabase(alias, dec_hsc_info, 1, count, 0);
    }
    // Entries are numbered from 1 to count, so found can be used as the index as it stands once it
    // is in that range.
    if (found < 1 || found > count) return 3;
    return dec_hsc_info[found].channels;
}

// The fields of an XArc are 16 bits wide, so larger values are cut off here. X counts the angles
// in 64ths of a degree: a full circle is 23040, which still fits.
XArc *VwSetArc(XArc *arc, int x, int y, int width, int height, int angle1, int angle2) {
    if (!arc) return arc;
    arc->x = static_cast<short>(x);
    arc->y = static_cast<short>(y);
    arc->width = static_cast<unsigned short>(width);
    arc->height = static_cast<unsigned short>(height);
    arc->angle1 = static_cast<short>(angle1);
    arc->angle2 = static_cast<short>(angle2);
    return arc;
}

// Orders each axis on its own, so that x2 - x1 and y2 - y1 are not negative: (80, 10) and (20, 50)
// become (20, 10) and (80, 50). An axis with a null pointer is left alone.
int VwCheckPoints(int *x1, int *y1, int *x2, int *y2) {
    if (x1 && x2 && *x2 < *x1) std::swap(*x1, *x2);
    if (y1 && y2 && *y2 < *y1) std::swap(*y1, *y2);
    return 1;
}
