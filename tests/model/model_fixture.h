// A fresh model store for each test: the "MEASURED" list made current, the
// messages the store reports collected by key, and small builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cs_model.h"
#include "lib_message.h"
#include "message_capture.h"
#include "model_builders.h"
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

    CsNode *Node(const char *name, int os = 1) { return vtest::AddNode(name, os); }
    CsClassDef *ClassDef(const char *name) { return vtest::AddClassDef(name); }
    CsClass *ClassOn(CsNode *node, const char *name) { return vtest::AddClassOn(node, name); }
    CsServer *Controller(CsNode *node) { return vtest::AddController(node); }
    CsNodeDisk *DiskOn(CsNode *node, const char *name) { return vtest::AddDiskOn(node, name); }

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
