// The saved window geometry of a model object in the configuration views:
// one entry per view, chained from the node's or device record's
// `geometry` slot. The model files write and read it; the views place their
// windows by it. Nothing here needs a display.
#pragma once

#include "lib_records.h"

struct CsNode;
struct CsDeviceRecord;

struct VwGuiGeometry {
    VwGuiGeometry *next;
    int view_id;
    int x;
    int y;
    int width;    // 0: nothing saved for the view
    int height;
};

// The record's geometry entry for the view, appended (zeroed) when its chain
// has none: a node's entry lives in the node's chain, any other record's in
// its own, whatever its name (a disk server named like its node keeps its
// own). Null for a null record.
VwGuiGeometry *VwGetOstrelGuiGeometry(int view_id, CsNode *node);
VwGuiGeometry *VwGetOstrelGuiGeometry(int view_id, CsDeviceRecord *device);

// Releases a chain and clears the slot.
void VwFreeGeometry(VwGuiGeometry **chain);
