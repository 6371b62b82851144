// Helpers of the views' tests without a display: model records that are no
// part of the store for objects of every kind, a row table whose objects go
// with it, and the network view's own table set aside while a test builds
// the view from the store.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "cs_model.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "model_builders.h"
#include "message_capture.h"
#include "pl_view.h"

namespace vwtest {

// Records for objects of any kind: a node for the kinds kept in the node
// list, a device record for the others; kinds 17, 18 and 24 get a name of
// their own. The records live as long as this object.
class Records {
  public:
    VwObject *Make(int kind, const std::string &name) {
        if (kind == VW_IO_BUS || kind == VW_CHANNEL || kind == VW_ADAPTER) return makeObj(kind, nullptr, name.c_str());
        names_.push_back(name);
        char *text = names_.back().data();
        if (IsNodeKind(kind)) {
            CsNode &node = nodes_.emplace_back();
            node.name = text;
            return makeObj(kind, &node, nullptr);
        }
        CsDeviceRecord &device = devices_.emplace_back();
        device.name = text;
        return makeObj(kind, &device, nullptr);
    }

  private:
    static bool IsNodeKind(int kind) {
        switch (kind) {
        case VW_MAINFRAME: case VW_WORKSTATION: case VW_PC: case VW_CLUSTER: case VW_PC_GROUP: case VW_KIND_10:
        case VW_KIND_13: case VW_BRIDGE: case VW_KIND_20: return true;
        default: return false;
        }
    }
    std::deque<std::string> names_;
    std::deque<CsNode> nodes_;
    std::deque<CsDeviceRecord> devices_;
};

// Two nodes on an Ethernet, one of them also on an FDDI ring, and a
// bridge/router between the two nets, made with the store's operations.
inline void BuildTwoNodes() {
    CsNode *venus = vtest::AddNode("venus", 11);
    CsNode *mars = vtest::AddNode("mars", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$eth0", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    ASSERT_EQ(LibAddAdapter(mars, "mars$eth0", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    ASSERT_EQ(LibAddAdapter(mars, "mars$fddi0", nullptr, "ring0", LIB_NET_FDDI), 1);
    auto *bridge =
        static_cast<CsBrouter *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br0", 0, 0, nullptr));
    ASSERT_NE(bridge, nullptr);
    int status = 0;
    ASSERT_EQ(ConnectBrouterNet(bridge, CsFind(cur_list->nets, "lan0"), &status), 1);
    ASSERT_EQ(ConnectBrouterNet(bridge, CsFind(cur_list->nets, "ring0"), &status), 1);
}

// A row table; its objects are freed with it.
class Table {
  public:
    ~Table() { VwDeleteAll(nullptr, 0, rows_.get()); }
    VwRowTable *get() const { return rows_.get(); }
    VwObject *first(int row) const { return rows_->rows[static_cast<std::size_t>(row)]; }
    // The names of a row's objects, blank-separated.
    std::string Row(int row) const {
        std::string names;
        for (const VwObject *o = first(row); o; o = o->next) names += (names.empty() ? "" : " ") + std::string(o->Name());
        return names;
    }

  private:
    std::unique_ptr<VwRowTable> rows_ = VwNewRowTable();
};

// The store with an empty "MEASURED" list and the network view's own table
// (its window left out), so the builders work without a display; whatever
// the view had is given back afterwards.
class StoreViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_router_ = LibSetMessageRouter(vtest::Capture);
        vtest::Messages().clear();
        static const int databases = CsReadDB();   // the adapter models of the staged root
        ASSERT_EQ(databases, 1);
        VwRegisterUidProcs();
        CsModelReset();
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        cur_list = global_list;
        VwDrawLib &network = DrawLib[VW_NETWORK_VIEW];
        saved_rows_ = std::move(network.rows);
        saved_area_ = network.view_area;
        saved_scope_ = network.scope;
        network.rows = VwNewRowTable();
        network.view_area = nullptr;
        network.scope = VW_SCOPE_NETWORK | VW_SCOPE_SYSTEMS;
    }
    void TearDown() override {
        VwDrawLib &network = DrawLib[VW_NETWORK_VIEW];
        VwDeleteAll(nullptr, VW_NETWORK_VIEW, network.rows.get());
        CsModelReset();
        network.rows = std::move(saved_rows_);
        network.view_area = saved_area_;
        network.scope = saved_scope_;
        LibSetMessageRouter(old_router_);
    }
    static VwRowTable *View() { return DrawLib[VW_NETWORK_VIEW].rows.get(); }
    // Every object of the network view.
    static int Objects() {
        int count = 0;
        for (int r = 1; r <= VW_LAST_ROW; ++r)
            for (const VwObject *o = View()->rows[static_cast<std::size_t>(r)]; o; o = o->next) ++count;
        return count;
    }

  private:
    LibMessageRouter old_router_ = nullptr;
    std::unique_ptr<VwRowTable> saved_rows_;
    Widget saved_area_ = nullptr;
    int saved_scope_ = 0;
};

}  // namespace vwtest
