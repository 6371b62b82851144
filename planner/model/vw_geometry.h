// The saved window geometry of a model object in the configuration views:
// one entry per view, chained from the node's or device record's
// `geometry` slot. The model files write and read it; the views place their
// windows by it. Nothing here needs a display.
#pragma once

#include "lib_records.h"

struct VwGuiGeometry {
    VwGuiGeometry *next;
    int view_id;
    int x;
    int y;
    int width;    // 0: nothing saved for the view
    int height;
};

// The record's geometry entry for the view, appended (zeroed) when its chain
// has none. When a node of the current scenario has the record's name, the
// node's chain is used; otherwise the record is taken as a device record and
// its own chain is used. Null for a null record.
VwGuiGeometry *VwGetOstrelGuiGeometry(int view_id, LibStorageRecord *record);

// Releases a chain and clears the slot.
void VwFreeGeometry(VwGuiGeometry **chain);
