// Virtual machines: a guest node's CPU demand carried by a virtual-CPU class
// on its host, which a software server connects to the guest's classes.
#include <string>

#include "cs_model.h"
#include "cs_model_internal.h"
#include "lib_message.h"

// Moves a guest's CPU demand onto its host. It adds a class named after the guest, gives each node
// a record of it, and adds a software server on the host attached to the host's record. Each guest
// class with CPU time then calls that server often enough to use the same CPU there. Records that
// already exist are reused.
int CsVirtualize(CsNode *guest, CsNode *host, int vcpu, double entitlement, int capped) {
    if (!guest || !host || !cur_list) return 0;
    const std::string class_name = std::string("vCPU_") + guest->name;
    int made = 0;
    auto *def = static_cast<CsClassDef *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, class_name.c_str(), 0, 0, &made));
    if (!def) {
        LibMessage("ERROR_ADD", "class", class_name.c_str());
        return 0;
    }
    // The counter rises only when LibAdd reports a new record, so virtualizing the same guest
    // again does not count the class twice.
    if (made) ++nclass;
    def->class_type = 16;
    def->model_type = 19;
    const std::string server_name = std::string(host->name) + "$" + class_name;
    made = 0;
    CsNode *owner = host;
    auto *server = static_cast<CsSserver *>(
        LibAdd(&cur_list, &owner, nullptr, nullptr, SSERVER_RECORD, server_name.c_str(), 0, 0, &made));
    if (!server) {
        LibMessage("ERROR_ADD", "Sserver", server_name.c_str());
        return 0;
    }
    if (made) ++nsservers;
    // Every node gets its record of the new class, with the subclass records
    // the definitions ask for.
    if (CsNode *first = cur_list->nodes) {
        CsNode *from = first;
        LibAdd(&cur_list, &from, nullptr, nullptr, CLASS_RECORD, class_name.c_str(), 0, 0, nullptr);
        for (CsNode *node = first; node; node = node->Next())
            if (CsClass *cls = CsFind(node->classes, class_name.c_str()))
                for (CsSubclassDef *sdef = cur_list->subclass_defs; sdef; sdef = sdef->Next())
                    LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, sdef->name, 0, 0,
                           nullptr);
    }
    // Can be looked up only now, after the loop above has given the host its record of the class.
    CsClass *vcpu_class = CsFind(host->classes, class_name.c_str());
    server->Call()->sserver_type = 3;
    server->owner = host;
    server->attach = vcpu_class;
    const CsCpuNode cpu = CsCpuNodeOf(host);
    const double f = static_cast<float>(LibNormalizeCpu(&cpu, 1.0));
    if (vcpu_class) {
        vcpu_class->w.user_count = vcpu_class->w.mpl = vcpu;
        vcpu_class->w.cpu_time = f;
        vcpu_class->w.priority = vcpu_class->w.base_priority = 10.0;
        vcpu_class->w.locks = 1.0;
        // With a cap, the part not entitled becomes system load: an entitlement of 40 gives 0.6 of
        // the normalized unit. Without a cap it is 0.
        vcpu_class->w.system_load = capped ? (100.0 - entitlement) / 100.0 * LibNormalizeCpu(&cpu, 1.0) : 0.0;
    }
    for (CsClass *cls = guest->classes; cls; cls = cls->Next()) {
        // Classes without CPU time need no call, and f must be positive because it divides below.
        if (cls->w.cpu_time <= 0.0 || f <= 0.0) continue;
        CsNodeSserver *entry = CsFind(cls->sservers, server_name.c_str());
        if (!entry) {
            CsNode *guest_owner = guest;
            entry = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &guest_owner, nullptr, CsHead(&cls->sservers),
                                                        NODE_SSERVER_RECORD, server_name.c_str(), 0, 0, nullptr));
        }
        if (!entry) continue;
        // With a CPU time of 0.5 and f of 2.0 the class makes 0.25 calls, and 0.25 times 2.0 is
        // the old 0.5.
        const double share = cls->w.cpu_time / f;
        entry->Call()->sync_visits = share;
        cls->w.system_load *= share;
        // Leaves a tiny positive time instead of zero, as the demand now sits with the server.
        cls->w.cpu_time *= 1e-11;
    }
    return 1;
}
