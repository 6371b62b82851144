// What the Device Statistics window's sources share beyond pl_view.h.
#pragma once

#include <string>

#include "pl_view.h"

// The list-level record of a device record shown with the object kind: the
// record itself when it is in its scenario list, else the record its entry
// stands for. None for nodes.
CsDeviceRecord *VwStatsListRecord(LibStorageRecord *record, int kind);
// The disk-set master that has the disk as a member, or none.
CsDisk *VwStatsDisksetMaster(CsDeviceRecord *disk);
// The disk block with a disk's set figures (its master's for a member).
CsDiskBlock *VwStatsDisksetBlock(LibStorageRecord *record, int kind);
// The bridge/router types by name, in table order, and the code of the
// first whose name begins with the (upper-cased) text, or 0.
int VwBrouterTypeOfText(const std::string &text);
// The store releases a record: the window closes when it shows it (or an
// adapter entry of the released node) and forgets it.
void VwStatsRecordReleased(LibStorageRecord *record);
