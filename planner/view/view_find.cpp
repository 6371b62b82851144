// Finding a disk from the views: zooming into the object that serves it.
#include "pl_shell.h"
#include "view_private.h"

namespace {

// The view object of the record serving a disk: a node of the name, else a
// disk server or net of the name.
VwObject *serving_object(const LibStorageRecord *server) {
    if (!server || !server->name || !cur_list) return nullptr;
    if (CsNode *node = CsFind(cur_list->nodes, server->name)) return node->view_object;
    if (CsServer *s = CsFind(cur_list->servers, server->name)) return s->view_object;
    if (CsNet *n = CsFind(cur_list->nets, server->name)) return n->view_object;
    return nullptr;
}

}  // namespace

VwObject *vwZoomIn(VwObject *object) {
    VwRowTable *table = VwTableOf(object);
    int view = 0;
    for (int v = 1; v <= VW_VIEWS; ++v)
        if (table && DrawLib[static_cast<std::size_t>(v)].rows.get() == table) view = v;
    if (!view) return object;
    VwDrawLib &lib = DrawLib[static_cast<std::size_t>(view)];
    int mode = 0;
    if (view == VW_NETWORK_VIEW) mode = lib.scope == VW_SCOPE_NETWORK ? 23 : 24;
    if (view == VW_SYSTEM_VIEW) mode = lib.scope == VW_SCOPE_SYSTEMS ? 24 : 0;
    data.mode = mode;
    lib.zoom_mode = mode;
    return ZoomIntoObject(object, view);
}

int vwFindDisk(const char *name) {
    CsDisk *disk = cur_list && name ? CsFind(cur_list->disks, name) : nullptr;
    if (!disk || disk->view_object) return 1;
    if (VwObject *server = serving_object(disk->owner)) vwZoomIn(server);
    return 1;
}
