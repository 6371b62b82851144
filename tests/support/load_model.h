// A small two-node model for the load editors' tests: the nodes saturn
// (Solaris) and vms1 (OpenVMS), the classes ONLINE and BATCH on both, the
// subclass definitions query, update and report, ONLINE's subclass records
// on saturn in another order than the definitions, and two software
// servers with entries of every class and of ONLINE's subclasses.
#pragma once

#include "cs_model.h"
#include "cs_model_counts.h"
#include "model_builders.h"

namespace vtest {

struct LoadModel {
    CsNode *saturn = nullptr;
    CsNode *vms = nullptr;
};

inline LoadModel BuildLoadModel() {
    LoadModel m;
    m.saturn = AddNode("saturn", 11);
    m.vms = AddNode("vms1", 4);
    for (CsNode *node : {m.saturn, m.vms}) {
        node->node_state = CS_NODE_MODELED;
        node->elapsed_time = 3600000.0;
    }
    AddClassDef("ONLINE")->class_type = 1;
    AddClassDef("BATCH")->class_type = 4;
    for (const char *name : {"query", "update", "report"})
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, name, 0, 0, nullptr);
    nworkload = LibCount(cur_list->subclass_defs);
    const double counts[] = {100.0, 600.0, 300.0};
    for (CsNode *node : {m.saturn, m.vms}) {
        for (const char *name : {"ONLINE", "BATCH"}) AddClassOn(node, name)->w.transactions = 500.0;
        CsClass *online = CsFind(node->classes, "ONLINE");
        int i = 0;
        for (const char *name : {"report", "query", "update"}) {
            auto *head = reinterpret_cast<LibStorageRecord *>(online->subclasses);
            LibAdd(&cur_list, nullptr, nullptr, &head, SUBCLASS_RECORD, name, 0, 0, nullptr);
            online->subclasses = static_cast<CsSubclass *>(head);
            CsFind(online->subclasses, name)->w.transactions = counts[i++];
        }
        online->w.transactions = 1000.0;
    }
    for (const char *server : {"saturn$DB", "vms1$WEB"}) AddSserverEverywhere(server);
    return m;
}

}  // namespace vtest
