// Small builders of planner models for the model, solver, session and
// what-if window tests:
// records added to the current scenario list (cur_list) through the store's
// one constructor, with the counts the store's callers keep beside it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model.h"

namespace vtest {

// A node of the operating-system code; nhosts follows.
inline CsNode *AddNode(const char *name, int os) {
    auto *node = static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, os, nullptr));
    nhosts = LibCount(cur_list->nodes);
    return node;
}

// A node of a modelled scenario, its figures over one hour.
inline CsNode *AddModeledNode(const char *name, int os) {
    CsNode *node = AddNode(name, os);
    node->node_state = CS_NODE_MODELED;
    node->elapsed_time = 3600000.0;
    return node;
}

// A class definition; nclass follows.
inline CsClassDef *AddClassDef(const char *name) {
    auto *def =
        static_cast<CsClassDef *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
    nclass = LibCount(cur_list->class_defs);
    return def;
}

// A class definition of the kind the measured-data tests classify by: a
// single-threaded server of model type 16 whose processes are those of the
// users named (blank-separated; empty: the processes no other takes).
inline CsClassDef *AddClassDef(const char *name, const char *users) {
    CsClassDef *def = AddClassDef(name);
    def->class_type = 7;
    def->model_type = 16;
    std::snprintf(def->users, CS_SELECTION_ROOM, "%s", users);
    return def;
}

// The class record of the name on the node (the constructor adds it to the
// nodes after it in the list as well).
inline CsClass *AddClassOn(CsNode *node, const char *name) {
    CsNode *owner = node;
    LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, name, 0, node->os_type, nullptr);
    return CsFind(node->classes, name);
}

// The node's own disk controller, named like the node.
inline CsServer *AddController(CsNode *node) {
    auto *server =
        static_cast<CsServer *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, node->name, 0, 0, nullptr));
    server->owner = node;
    return server;
}

// A disk on the node's controller (made when missing): the node's entry.
inline CsNodeDisk *AddDiskOn(CsNode *node, const char *name) {
    if (!CsFind(cur_list->servers, node->name)) AddController(node);
    LibAddDisk(node->name, nullptr, name, 1);
    return CsFind(node->disks, name);
}

// A subclass of the name under the class record (its definition made
// when missing); nworkload follows the subclass definitions.
inline CsSubclass *AddSubclassOn(CsClass *cls, const char *name) {
    auto *sub = static_cast<CsSubclass *>(LibAdd(&cur_list, nullptr, nullptr, reinterpret_cast<LibStorageRecord **>(
                                                     &cls->subclasses), SUBCLASS_RECORD, name, 0, 0, nullptr));
    if (sub) sub->owning_class = cls;
    nworkload = LibCount(cur_list->subclass_defs);
    return sub;
}

// The software server "<node>$<class>" served by the node's class of that
// name; nsservers follows.
inline CsSserver *AddSserver(CsNode *node, const char *class_name) {
    CsClass *serves = CsFind(node->classes, class_name);
    const std::string name = std::string(node->name) + "$" + class_name;
    CsNode *owner = node;
    auto *server = static_cast<CsSserver *>(LibAdd(&cur_list, &owner, nullptr,
                                                   reinterpret_cast<LibStorageRecord **>(&serves), SSERVER_RECORD,
                                                   name.c_str(), 0, 0, nullptr));
    nsservers = LibCount(cur_list->sservers);
    return server;
}

// A software server of any name on the node that runs as the class.
inline CsSserver *AddServingSserver(CsNode *node, CsClass *cls, const char *name) {
    CsNode *owner = node;
    CsClass *serves = cls;
    auto *server = static_cast<CsSserver *>(LibAdd(&cur_list, &owner, reinterpret_cast<LibStorageRecord **>(&serves),
                                                   nullptr, SSERVER_RECORD, name, 0, 0, nullptr));
    if (server) server->attach = cls;
    return server;
}

// The load entry of a class (or subclass) on the software server of the
// name, made when missing.
inline CsNodeSserver *AddLoadEntry(CsNode *node, CsNodeSserver **entries, const char *server) {
    CsNode *owner = node;
    return static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr,
                                               reinterpret_cast<LibStorageRecord **>(entries), NODE_SSERVER_RECORD,
                                               server, 0, 0, nullptr));
}

// The software server entry of a class (or, with `sub`, of its subclass)
// on the node: named after the server, or server:subclass.
inline CsNodeSserver *AddSserverEntry(CsNode *node, const char *server, CsClass *cls, CsSubclass *sub = nullptr) {
    char name[128];
    std::snprintf(name, sizeof name, "%s%s%s", server, sub ? ":" : "", sub ? sub->name : "");
    CsNode *owner = node;
    auto **head = reinterpret_cast<LibStorageRecord **>(sub ? &sub->sservers : &cls->sservers);
    return static_cast<CsNodeSserver *>(
        LibAdd(&cur_list, &owner, nullptr, head, NODE_SSERVER_RECORD, name, 0, node->os_type, nullptr));
}

// A software server with an entry of every class and subclass of every node.
inline void AddSserverEverywhere(const char *server) {
    for (CsNode *node = cur_list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!cls->class_def) continue;
            AddSserverEntry(node, server, cls);
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) AddSserverEntry(node, server, cls, sub);
        }
    nsservers = LibCount(cur_list->sservers);
}

// One measured user of the node's per-user records (made for `users`
// users by the first call with user 1).
struct MeasuredUser {
    const char *name;
    int class_number;      // position of the class in the node's class list
    double transactions;
    double response_ms, think_ms, cpu, io, page_faults, hard_faults, private_pages, global_pages;
};
inline void AddMeasuredUsers(CsNode *node, const std::vector<MeasuredUser> &users) {
    node->process_count = static_cast<int>(users.size());
    CsAlloc(node);
    for (std::size_t i = 0; i < users.size(); ++i) {
        const MeasuredUser &u = users[i];
        CdmProc &p = cdm_procs[i + 1];
        username[i + 1] = u.name;
        account[i + 1] = std::string("ACC_") + u.name;
        uic[i + 1] = "[100,1]";
        p.process_type = 1;
        p.class_number = u.class_number;
        p.transactions = u.transactions;
        p.response_time = u.response_ms;
        p.think_time = u.think_ms;
        p.cpu_time = u.cpu;
        p.total_io = u.io;
        p.page_faults = u.page_faults;
        p.total_pf_io = u.hard_faults;
        p.private_pages = u.private_pages;
        p.global_pages = u.global_pages;
        p.gid = "staff";
    }
}

}  // namespace vtest
