// Icons and labels of the view objects: the kinds' pixmaps from the UID
// files, the icon buttons, the name labels in the saturation colours when a
// record is over its threshold, and the saved geometry a record brings.
#include <Xm/DrawnB.h>

#include <array>
#include <cmath>

#include "lib_message.h"
#include "lib_settings.h"
#include "pl_shell.h"
#include "view_private.h"
#include "vw_geometry.h"

// Both are filled by VwLoadPixmap and read by VwCreateIcon, so an object's pixmap has to be loaded
// before its icon is created. Zero means not fetched yet, and VwCreateIcon then uses the object's
// own pixmap.
Pixmap dsk_master_pixmap = 0, abdbg_pixmap = 0;

namespace {

// One pixmap per kind, fetched once; a kind whose fetch failed says so once.
std::array<Pixmap, VW_KINDS + 1> icons_pixmaps{};
std::array<bool, VW_KINDS + 1> icons_failed{};

bool icons_fetch(const char *literal, Pixmap *pixmap) {
    return VwCreatePixmapForIcon(s_MrmHierarchy, literal, pixmap, global_draw.screen, global_draw.display,
                                 global_draw.foreground, global_draw.background) == 1;
}

// Walks the chain of the object's node, or of its device record when it has no node, to the first
// entry for this view. Null means nothing was saved.
const VwGuiGeometry *icons_saved(const VwObject *object, int view) {
    const VwGuiGeometry *chain = nullptr;
    if (const CsNode *node = object->Node())
        chain = node->geometry;
    else if (const CsDeviceRecord *device = object->Device())
        chain = device->geometry;
    for (; chain; chain = chain->next)
        if (chain->view_id == view) return chain;
    return nullptr;
}

}  // namespace

bool VwHaveDisplay() { return display && s_MrmHierarchy && global_draw.display && global_draw.screen; }

// Size and margin are reset even without a display, so the geometry can be computed there too. A
// kind out of range or without a literal keeps the pixmap the object already had.
Pixmap VwLoadPixmap(VwObject *object) {
    if (!object) return 0;
    object->width = object->height = VW_ICON_SIZE;
    object->icon_margin = 0;
    const int kind = object->kind;
    const char *literal = VwIconLiteral(kind);
    if (kind < 1 || kind > VW_KINDS || !*literal || !VwHaveDisplay()) return object->pixmap;
    // The kind was checked to lie between 1 and VW_KINDS, so it fits both arrays; element 0 stays
    // unused.
    const auto k = static_cast<std::size_t>(kind);
    if (!icons_pixmaps[k] && !icons_failed[k] && !icons_fetch(literal, &icons_pixmaps[k])) {
        // Keeps later objects of this kind from repeating the fetch and the message.
        icons_failed[k] = true;
        LibMessage("INTBADPIXMAP", literal);
    }
    // If the master pixmap cannot be fetched, the ordinary disk's pixmap stands in for it.
    if (kind == VW_DISK && !dsk_master_pixmap && !icons_fetch("masterpixmap", &dsk_master_pixmap))
        dsk_master_pixmap = icons_pixmaps[k];
    if (kind == VW_BRIDGE || kind == VW_BROUTER) abdbg_pixmap = icons_pixmaps[k];
    object->pixmap = icons_pixmaps[k];
    return object->pixmap;
}

// Replaces the computed rectangle, including the far corner, but leaves row and column alone. A
// saved width of 0 counts as nothing saved.
int VwRestoreGeometry(int view, VwObject *object) {
    const VwGuiGeometry *saved = object ? icons_saved(object, view) : nullptr;
    if (!saved || saved->width == 0) return view;
    object->x = saved->x;
    object->y = saved->y;
    object->width = saved->width;
    object->height = saved->height;
    object->x2 = object->x + object->width;
    object->y2 = object->y + object->height;
    return view;
}

// Kinds without a setting of their own are measured against 60.
int getSaturation(int kind) {
    switch (kind) {
    case VW_MAINFRAME: case VW_WORKSTATION: case VW_PC: case VW_ADAPTER: return CpVcpuThreshold;
    case VW_CI: case VW_ETHERNET: case VW_DSSI: case VW_FDDI: case VW_TOKEN_RING: case VW_WAN: return CpVbusThreshold;
    case VW_HSC: return CpVhscThreshold;
    case VW_DISK: return CpVdiskThreshold;
    case VW_BRIDGE: case VW_BROUTER: return CpVbrouterThreshold;
    default: return 60;
    }
}

bool VwUtilisationSaturated(double utilisation, int kind) {
    return !std::isnan(utilisation) && utilisation >= static_cast<double>(getSaturation(kind));
}

double VwModelUtilisation(const VwObject *object) {
    if (!object) return 0.0;
    if (const CsNode *node = object->Node()) return node->cpu_util;
    if (const CsDeviceRecord *device = object->Device()) return device->stats[0];
    return 0.0;
}

LibStorageRecord *VwSetSaturationLabel(LibStorageRecord *model, VwObject *object, int kind) {
    // Only the record the object really shows may colour its label.
    if (!model || !object || object->model != model || !object->label) return model;
    const bool saturated = VwUtilisationSaturated(VwModelUtilisation(object), kind);
    // Both colours are set each time, so a label returns to normal once the utilisation has
    // dropped below the threshold.
    XtVaSetValues(object->label, XmNbackground, saturated ? saturate_pix_bg : whitepixel, XmNforeground,
                  saturated ? saturate_pix_fg : blackpixel, nullptr);
    return model;
}

Widget VwCreateIcon(Widget parent, VwObject *object) {
    if (!parent || !object) return nullptr;
    VwObject *o = object;
    if (o->kind == VW_DISK && LibDisksetIsMaster(o->Device()) && dsk_master_pixmap) o->pixmap = dsk_master_pixmap;
    Pixmap background = o->kind == VW_BROUTER && abdbg_pixmap ? abdbg_pixmap : o->pixmap;
    // Created unmanaged, because the button and the label are managed together further down in a
    // fixed order.
    Widget button = XtVaCreateWidget(
        "IconDrawnButton", xmDrawnButtonWidgetClass, parent, XmNx, o->x, XmNy, o->y, XmNwidth, o->width, XmNheight,
        o->height, XmNbackgroundPixmap, background ? background : XmUNSPECIFIED_PIXMAP, XmNmarginTop,
        o->icon_margin, XmNmarginHeight, 0, XmNmarginWidth, 0, XmNhighlightThickness, 0, XmNshadowThickness,
        shadow ? 4 : 0, XmNshadowType, XmSHADOW_OUT, XmNpushButtonEnabled, True, XmNrecomputeSize, False,
        XmNlabelType, XmPIXMAP, nullptr);
    Widget label = VwCreateLabel(parent, "Labelname", o->Name(), o->x, o->y + o->height - 3);
    // The label reaches 3 pixels into the button: it goes on top, so the
    // tops of its letters and digits stay readable.
    XtManageChild(button);
    XtManageChild(label);
    // Must be stored before the colouring, which does nothing for an object without a label.
    o->label = label;
    VwSetSaturationLabel(o->model, o, o->kind);
    XFlush(XtDisplay(parent));
    return button;
}

// Moves the labels after the object's rectangle has changed; an object without a label is left
// alone.
VwObject *VwUpdateLabels(VwObject *object) {
    if (!object || !object->label) return object;
    VwObject *o = object;
    XtUnmanageChild(o->label);
    // The old place is needed to shift the metric label by the same distance: a name label going
    // from (25, 70) to (125, 90) moves it by 100 and 20.
    Position old_x = 0, old_y = 0;
    XtVaGetValues(o->label, XmNx, &old_x, XmNy, &old_y, nullptr);
    int x = 0, y = 0;
    const int mode = VwObjMode(o->kind);
    if (mode == VW_MODE_RING) {
        x = o->x + o->width / 2;
        y = o->y + o->height - 3;
    } else if (mode == VW_MODE_ICON && o->kind != VW_CHANNEL && o->kind != VW_ADAPTER) {
        x = o->x;
        y = o->y2 - 3;
    } else {
        // Buses, channels and adapters get their name centred below them: at x 100 with width 200
        // and a text 40 wide, it starts at 180.
        x = o->x + o->width / 2 - VwTextWidth(o->Name()) / 2;
        y = o->y2;
    }
    XtVaSetValues(o->label, XmNx, x, XmNy, y, nullptr);
    if (o->metric_label) {
        Position mx = 0, my = 0;
        XtVaGetValues(o->metric_label, XmNx, &mx, XmNy, &my, nullptr);
        XtVaSetValues(o->metric_label, XmNx, mx + (x - old_x), XmNy, my + (y - old_y), nullptr);
    }
    XtManageChild(o->label);
    return o;
}
