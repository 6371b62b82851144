// Saved window geometry of model objects.
#include "vw_geometry.h"

#include "cs_model.h"
#include "lib_memory.h"

namespace {

VwGuiGeometry *geometry_entry(int view_id, VwGuiGeometry **chain) {
    // Walks the addresses of the `next` pointers, so the new entry is stored the same way whether
    // the chain is empty or not.
    VwGuiGeometry **slot = chain;
    for (; *slot; slot = &(*slot)->next)
        if ((*slot)->view_id == view_id) return *slot;
    auto *entry = static_cast<VwGuiGeometry *>(LibValloc(sizeof(VwGuiGeometry)));
    entry->view_id = view_id;
    *slot = entry;
    return entry;
}

}  // namespace

VwGuiGeometry *VwGetOstrelGuiGeometry(int view_id, CsNode *node) {
    return node ? geometry_entry(view_id, &node->geometry) : nullptr;
}

VwGuiGeometry *VwGetOstrelGuiGeometry(int view_id, CsDeviceRecord *device) {
    return device ? geometry_entry(view_id, &device->geometry) : nullptr;
}

void VwFreeGeometry(VwGuiGeometry **chain) {
    if (!chain) return;
    for (VwGuiGeometry *entry = *chain; entry;) {
        // Read before the entry is released. Null is a valid end here, and an empty chain simply
        // skips the loop.
        VwGuiGeometry *next = entry->next;
        LibVfree(&entry);
        entry = next;
    }
    *chain = nullptr;
}
