// Helpers shared by the model store's sources; not for its callers.
#pragma once

#include <cstddef>

#include "cs_model.h"
#include "di_refdb.h"

// device_code of a disk set's member cell (never a device of its own).
inline constexpr int CS_DEV_MEMBER_CELL = -1;

CsCpuNode CsCpuNodeOf(const CsNode *node);
CsCpuClass CsCpuClassOf(const CsClass *cls);

void CsFreeMeasuredStore();
void CsFreeDiskUtil();

// A new name text holding `name` whole, with at least `room` bytes.
char *CsNewName(const char *name, std::size_t room);

// Releases a node record and what it owns; the device lists too unless the
// node is a TOTAL_NODE (whose lists are the scenario list's).
void CsFreeNodeRecord(CsNode *node, bool owns_device_lists);

// Whether the model scope is the whole list ("GlobalScope" of "Model").
bool CsGlobalScope();

// The VMS family (OS codes 1, 4, 17) and Tru64 (3).
inline bool CsIsVms(int os) { return os == 1 || os == 4 || os == 17; }
inline bool CsIsClusterOs(int os) { return CsIsVms(os) || os == 3; }
inline bool CsSameFamily(int a, int b) { return (CsIsVms(a) && CsIsVms(b)) || (a == 3 && b == 3); }

// The name of a record, or "" for a null record or name.
inline const char *CsNameOf(const LibStorageRecord *record) {
    return record && record->name ? record->name : "";
}

// Renumbers a list and answers its count.
template <typename T>
inline int CsRenumber(T *first) {
    return LibRenumber(first);
}

// LibAdd on the current list with the typed heads of the callers.
template <typename E>
inline CsDeviceRecord *CsAddEntry(CsNode *owner, E **entries, LibStorageRecord **second, int kind, const char *name,
                                  int value, int *created) {
    CsNode *owner_cell = owner;
    return static_cast<CsDeviceRecord *>(LibAdd(&cur_list, owner ? &owner_cell : nullptr, CsHead(entries), second,
                                                kind, name, 0, value, created));
}

// Points TOTAL_NODE's device lists at the list's and every node's
// TOTAL_CLASS at its node's disk and server lists (they alias, never own).
void CsSyncAliases(CsScenarioList *list);

// Appends a member cell naming the disk to a set's member list.
CsDeviceRecord *CsAppendMemberCell(CsDisk *set, CsDisk *member);

// Every class record of the node, and each of their subclass records, gets
// an entry for each of the node's disk servers and disks.
void CsEqualizeClasses(CsNode *node);
