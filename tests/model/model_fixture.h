// A fresh model store for each test: the "MEASURED" list made current, the
// messages the store reports collected by key, and small builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cs_model.h"
#include "lib_message.h"
#include "message_capture.h"
#include "lib_settings.h"
#include "cs_measured.h"
#include "sample_files.h"
#include "test_support.h"

namespace mtest {

// The shipped sample's MERG file (tests/support), under the name the model
// and solver tests use.
using vtest::SampleMerg;

using vtest::Capture;
using vtest::Message;
using vtest::Messages;
using vtest::Reported;

class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CsModelReset();
        Messages().clear();
        old_router_ = LibSetMessageRouter(Capture);
        old_scope_ = CpVglobalScope;
        CpVglobalScope = 1;
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
    }
    void TearDown() override {
        CsModelReset();
        LibSetMessageRouter(old_router_);
        CpVglobalScope = old_scope_;
    }

    CsNode *Node(const char *name, int os = 1) {
        auto *node = static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, os, nullptr));
        nhosts = LibCount(cur_list->nodes);
        return node;
    }
    CsClassDef *ClassDef(const char *name) {
        auto *def = static_cast<CsClassDef *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, nullptr));
        nclass = LibCount(cur_list->class_defs);
        return def;
    }
    CsClass *ClassOn(CsNode *node, const char *name) {
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, name, 0, node->os_type, nullptr);
        return CsFind(node->classes, name);
    }
    // The node's own disk controller, named like the node.
    CsServer *Controller(CsNode *node) {
        auto *server = static_cast<CsServer *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, node->name, 0, 0, nullptr));
        server->owner = node;
        return server;
    }
    CsNodeDisk *DiskOn(CsNode *node, const char *name) {
        if (!CsFind(cur_list->servers, node->name)) Controller(node);
        LibAddDisk(node->name, nullptr, name, 1);
        return CsFind(node->disks, name);
    }

  private:
    LibMessageRouter old_router_ = nullptr;
    int old_scope_ = 0;
};

// A model test whose store starts empty (the measured-data reader makes its
// list itself) with the measured tables reset.
class MeasuredTest : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        CsModelReset();
        CsMeasuredReset();
    }
    void TearDown() override {
        CsMeasuredReset();
        ModelTest::TearDown();
    }
};

}  // namespace mtest
