// Small builders of planner models for the model, solver and session tests:
// records added to the current scenario list (cur_list) through the store's
// one constructor, with the counts the store's callers keep beside it.
#pragma once

#include <cstdio>

#include "cs_model.h"

namespace vtest {

// A node of the operating-system code; nhosts follows.
inline CsNode *AddNode(const char *name, int os) {
    auto *node = static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, os, nullptr));
    nhosts = LibCount(cur_list->nodes);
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

}  // namespace vtest
