// Saved window geometry of model objects.
#include "vw_geometry.h"

#include "cs_model.h"
#include "lib_memory.h"

VwGuiGeometry *VwGetOstrelGuiGeometry(int view_id, LibStorageRecord *record) {
    if (!record) return nullptr;
    VwGuiGeometry **chain = nullptr;
    if (CsNode *node = cur_list && record->name ? CsFind(cur_list->nodes, record->name) : nullptr)
        chain = &node->geometry;
    else
        chain = &static_cast<CsDeviceRecord *>(record)->geometry;
    VwGuiGeometry **slot = chain;
    for (; *slot; slot = &(*slot)->next)
        if ((*slot)->view_id == view_id) return *slot;
    auto *entry = static_cast<VwGuiGeometry *>(LibValloc(sizeof(VwGuiGeometry)));
    entry->view_id = view_id;
    *slot = entry;
    return entry;
}

void VwFreeGeometry(VwGuiGeometry **chain) {
    if (!chain) return;
    for (VwGuiGeometry *entry = *chain; entry;) {
        VwGuiGeometry *next = entry->next;
        LibVfree(&entry);
        entry = next;
    }
    *chain = nullptr;
}
