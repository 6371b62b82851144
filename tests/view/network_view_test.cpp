// The network view in the planner's main window under Xvfb: what the
// start-up makes of it, the sample's node with its label and nets, the
// saturation colours after a model run, a hand-built scenario drawn once
// per object with its connections and freed and built again, and the saved
// geometry of a node whose disk server has its name.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_files.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "model_builders.h"
#include "planner_fixture.h"
#include "pl_view.h"
#include "view_fixture.h"
#include "test_support.h"
#include "vw_geometry.h"

namespace {

using pltest::Reported;

class NetworkViewTest : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        VwRegisterUidProcs();   // before the windows open: the start-up's part
        PlannerWindowTest::SetUp();
        // The settings' defaults (the program reads its resource file):
        // the saturation thresholds among them.
        LibResourceDefaults();
    }
    static VwRowTable *View() { return DrawLib[VW_NETWORK_VIEW].rows.get(); }
    static Widget Area() { return DrawLib[VW_NETWORK_VIEW].view_area; }
    static int Objects() {
        int count = 0;
        for (int r = 1; r <= VW_LAST_ROW; ++r)
            for (const VwObject *o = View()->rows[static_cast<std::size_t>(r)]; o; o = o->next) ++count;
        return count;
    }
    static int Children(Widget w) {
        Cardinal count = 0;
        XtVaGetValues(w, XmNnumChildren, &count, nullptr);
        return static_cast<int>(count);
    }
    // Builds the view from the current scenario and waits until every
    // object shows.
    static void Show() {
        VwDisplayConfiguration(cur_list);
        mxtest::PumpUntil([] {
            for (int r = 1; r <= VW_LAST_ROW; ++r)
                for (const VwObject *o = View()->rows[static_cast<std::size_t>(r)]; o; o = o->next)
                    if (!mxtest::IsShown(o->icon) || !mxtest::IsShown(o->label)) return false;
            return true;
        });
    }
    static Pixel Background(Widget w) {
        Pixel pixel = 0;
        XtVaGetValues(w, XmNbackground, &pixel, nullptr);
        return pixel;
    }
    // The pixel drawn at x, y of the view's area.
    static Pixel PixelAt(int x, int y) {
        XImage *image = XGetImage(XtDisplay(Area()), XtWindow(Area()), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return ~Pixel{0};
        const Pixel pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }
    // Waits until the pixel at x, y is the area's background (or until it
    // is not); answers whether it came to be so.
    static bool WaitForBackground(int x, int y, bool background) {
        const Pixel blank = Background(Area());
        return mxtest::PumpUntil([&] { return (PixelAt(x, y) == blank) == background; }, 5000);
    }
    static Pixel Foreground(Widget w) {
        Pixel pixel = 0;
        XtVaGetValues(w, XmNforeground, &pixel, nullptr);
        return pixel;
    }
};

TEST_F(NetworkViewTest, TheStartUpMakesTheNetworkView) {
    EXPECT_TRUE(PlProcedureFilled("VwCreateViewWidget"));
    ASSERT_NE(view_widgets[4], nullptr);
    EXPECT_STREQ(XtName(view_widgets[4]), "net_area");
    Widget work = nullptr;
    XtVaGetValues(pltest::Find("net_scroll"), XmNworkWindow, &work, nullptr);
    EXPECT_EQ(work, view_widgets[4]);
    ASSERT_NE(view_widgets[5], nullptr);
    EXPECT_TRUE(XtIsShell(view_widgets[5]));
    EXPECT_STREQ(XtName(view_widgets[5]), "ViewLibrary");
    EXPECT_STREQ(XtName(view_widgets[6]), "ViewLibrary");
    EXPECT_STREQ(XtName(view_widgets[7]), "view_library_area");
    const VwDrawLib &network = DrawLib[VW_NETWORK_VIEW];
    EXPECT_EQ(network.scope, VW_SCOPE_NETWORK | VW_SCOPE_SYSTEMS);
    EXPECT_EQ(network.view_area, view_widgets[4]);
    EXPECT_EQ(network.library_area, view_widgets[7]);
    EXPECT_EQ(network.library_rows, 5);
    EXPECT_EQ(network.library_columns, 290 / 85);   // the library area's width / 85
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(VwReturnNetLibId(view_widgets[4]), VW_NETWORK_VIEW);
    EXPECT_NE(data.line_gc, nullptr);
    EXPECT_NE(data.line_xor_gc, nullptr);
    EXPECT_NE(data.xor_gc, nullptr);
    EXPECT_EQ(Objects(), 0);
}

TEST_F(NetworkViewTest, TheSampleShowsSaturnAndTheNetsItIsOn) {
    ASSERT_TRUE(pltest::LoadSample());
    Show();
    VwObject *saturn = FindRecord("saturn", View());
    ASSERT_NE(saturn, nullptr);
    EXPECT_EQ(saturn->Node(), CsFind(cur_list->nodes, "saturn"));
    EXPECT_EQ(VwObjMode(saturn->kind), VW_MODE_ICON);
    EXPECT_TRUE(mxtest::IsShown(saturn->icon));
    EXPECT_EQ(mxtest::LabelOf(saturn->label), "saturn");
    EXPECT_NE(saturn->pixmap, 0u);
    EXPECT_FALSE(Reported("INTBADPIXMAP"));
    // Its only bus is a SCSI bus of its own: no net of the network view.
    for (CsNet *net = cur_list->nets; net; net = net->Next())
        EXPECT_EQ(FindRecord(net->name, View()), nullptr) << net->name;
    EXPECT_EQ(Objects(), 1);

    // On an Ethernet it is drawn with the bar below and joined to it.
    ASSERT_EQ(LibAddAdapter(CsFind(cur_list->nodes, "saturn"), "saturn$eth0", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    Show();
    VwObject *lan = FindRecord("lan0", View());
    ASSERT_NE(lan, nullptr);
    EXPECT_EQ(lan->kind, VW_ETHERNET);
    EXPECT_TRUE(AlreadyConnected(saturn, lan));
    EXPECT_EQ(mxtest::LabelOf(lan->label), "lan0");
    Dimension width = 0, height = 0;
    XtVaGetValues(lan->icon, XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_EQ(height, VW_BAR_THICKNESS);
    EXPECT_EQ(width, 130);
    EXPECT_LT(lan->y2, saturn->y);
    mxtest::Snap(pltest::MainWindow(), "view_network_sample");
}

TEST_F(NetworkViewTest, SaturnsLabelTakesTheSaturationColoursOverItsThreshold) {
    ASSERT_TRUE(pltest::LoadSample(true));
    ASSERT_STREQ(cur_list->name, "MODELED");
    // After the model run the view is built from the solved list.
    Show();
    CsNode *node = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    VwObject *saturn = FindRecord("saturn", View());
    ASSERT_NE(saturn, nullptr);
    EXPECT_EQ(saturn->Node(), node);
    const double utilisation = node->cpu_util;
    ASSERT_GT(utilisation, 2.0);
    const int saved = CpVcpuThreshold;

    CpVcpuThreshold = static_cast<int>(std::floor(utilisation)) - 1;
    Show();
    EXPECT_EQ(Background(saturn->label), saturate_pix_bg);
    EXPECT_EQ(Foreground(saturn->label), saturate_pix_fg);
    EXPECT_NE(saturate_pix_bg, whitepixel);
    mxtest::Snap(pltest::MainWindow(), "view_network_saturated");

    CpVcpuThreshold = static_cast<int>(std::ceil(utilisation)) + 1;
    Show();
    EXPECT_EQ(Background(saturn->label), whitepixel);
    EXPECT_EQ(Foreground(saturn->label), blackpixel);
    CpVcpuThreshold = saved;
}

TEST_F(NetworkViewTest, AHandBuiltScenarioIsDrawnOnceFreedAndBuiltAgain) {
    const int children = Children(Area());
    vwtest::BuildTwoNodes();
    Show();
    struct Drawn {
        const char *name;
        int kind;   // 0: a node's kind
        int connections;
    };
    const Drawn drawn[] = {{"br0", VW_BROUTER, 2}, {"ring0", VW_FDDI, 2}, {"lan0", VW_ETHERNET, 3},
                           {"venus", 0, 1},        {"mars", 0, 2}};
    auto check = [&] {
        EXPECT_EQ(Objects(), 5);
        for (const Drawn &d : drawn) {
            VwObject *o = FindRecord(d.name, View());
            ASSERT_NE(o, nullptr) << d.name;
            if (d.kind) {
                EXPECT_EQ(o->kind, d.kind) << d.name;
            } else {
                EXPECT_TRUE(o->kind >= VW_MAINFRAME && o->kind <= VW_PC) << d.name;
            }
            EXPECT_EQ(o->conn_count, d.connections) << d.name;
            EXPECT_EQ(o->model ? static_cast<const void *>(o->model->name) : nullptr,
                      static_cast<const void *>(o->Name()))
                << d.name;
            EXPECT_TRUE(mxtest::IsShown(o->icon)) << d.name;
            EXPECT_EQ(mxtest::LabelOf(o->label), d.name);
        }
        // Each record keeps its object.
        EXPECT_EQ(CsFind(cur_list->nodes, "venus")->view_object, FindRecord("venus", View()));
        EXPECT_EQ(CsFind(cur_list->nets, "ring0")->view_object, FindRecord("ring0", View()));
        EXPECT_EQ(CsFind(cur_list->brouters, "br0")->view_object, FindRecord("br0", View()));
        // Two widgets (button and label) per object.
        EXPECT_EQ(Children(Area()), children + 10);
    };
    check();
    mxtest::Snap(pltest::MainWindow(), "view_network_two_nodes");
    // The ring's outline (its right end, 40 pixels past the bar) and the
    // middle of the line from the bridge/router to the ring are drawn.
    const VwObject *ring = FindRecord("ring0", View());
    const int ring_x = ring->x2 + 40 - 1, ring_y = ring->y + ring->height / 2;
    const VwObject *router = FindRecord("br0", View());
    int line_x = 0, line_y = 0;
    for (const VwConnectionElement *e = router->connections; e; e = e->next)
        if (e->connection->end_a == ring || e->connection->end_b == ring) {
            line_x = (e->connection->x + e->connection->x2) / 2;
            line_y = (e->connection->y + e->connection->y2) / 2;
        }
    EXPECT_TRUE(WaitForBackground(ring_x, ring_y, false));
    EXPECT_TRUE(WaitForBackground(line_x, line_y, false));

    // The view's objects freed: the records forget them, the outline and
    // the lines are gone from the area; built again.
    EXPECT_EQ(VwDeleteAll(Area(), VW_NETWORK_VIEW, View()), 1);
    mxtest::PumpPending();
    EXPECT_TRUE(WaitForBackground(ring_x, ring_y, true));
    EXPECT_TRUE(WaitForBackground(line_x, line_y, true));
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(Children(Area()), children);
    for (const char *name : {"venus", "mars"}) EXPECT_EQ(CsFind(cur_list->nodes, name)->view_object, nullptr);
    for (const char *name : {"lan0", "ring0"}) EXPECT_EQ(CsFind(cur_list->nets, name)->view_object, nullptr);
    EXPECT_EQ(CsFind(cur_list->brouters, "br0")->view_object, nullptr);
    Show();
    check();

    // The records freed: their objects go with them; built again.
    pltest::EmptySession();
    mxtest::PumpPending();
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(Children(Area()), children);
    vwtest::BuildTwoNodes();
    Show();
    check();
    // One record freed: its object and its lines go.
    ASSERT_EQ(LibDeleteBridge("br0"), 1);
    mxtest::PumpPending();
    EXPECT_TRUE(WaitForBackground(line_x, line_y, true));
    EXPECT_TRUE(WaitForBackground(ring_x, ring_y, false));
    EXPECT_EQ(FindRecord("br0", View()), nullptr);
    EXPECT_EQ(FindRecord("lan0", View())->conn_count, 2);
    EXPECT_EQ(FindRecord("ring0", View())->conn_count, 1);
    EXPECT_EQ(Children(Area()), children + 8);
}

// The systems scope: a CI bus two nodes share and an HSC on it, beside a
// token ring of one node.
TEST_F(NetworkViewTest, TheSystemsScopeShowsSharedBusesAndHscs) {
    CsNode *venus = vtest::AddNode("venus", 11);
    CsNode *mars = vtest::AddNode("mars", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$ci0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_EQ(LibAddAdapter(mars, "mars$ci0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_EQ(LibAddAdapter(venus, "venus$tr0", nullptr, "tr0", LIB_NET_TOKENRING), 1);
    ASSERT_EQ(LibAddAdapter(mars, "mars$scsi0", nullptr, "scsi0", LIB_NET_SCSI), 1);
    auto *hsc = static_cast<CsServer *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "hsc0", 0, 0, nullptr));
    ASSERT_NE(hsc, nullptr);
    std::snprintf(hsc->Server()->host_kind, sizeof hsc->Server()->host_kind, "HS");
    std::snprintf(hsc->Server()->server_model, sizeof hsc->Server()->server_model, "HSC50");
    hsc->attach = CsFind(cur_list->nets, "ci0");
    Show();
    struct Drawn {
        const char *name;
        int kind, row, connections;
    };
    const Drawn drawn[] = {{"tr0", VW_TOKEN_RING, 1, 1}, {"ci0", VW_CI, 3, 3}, {"hsc0", VW_HSC, 4, 1}};
    for (const Drawn &d : drawn) {
        VwObject *o = FindRecord(d.name, View());
        ASSERT_NE(o, nullptr) << d.name;
        EXPECT_EQ(o->kind, d.kind) << d.name;
        EXPECT_EQ(VwFindObjectRowNumber(d.name, View()), d.row) << d.name;
        EXPECT_EQ(o->conn_count, d.connections) << d.name;
        EXPECT_TRUE(mxtest::IsShown(o->icon)) << d.name;
    }
    // A SCSI bus of one node without an HSC stays out.
    EXPECT_EQ(FindRecord("scsi0", View()), nullptr);
    EXPECT_EQ(VwFindObjectRowNumber("venus", View()), 2);
    // The token ring: a small button in the middle of its ellipse.
    const VwObject *ring = FindRecord("tr0", View());
    EXPECT_EQ(std::vector<int>({ring->x, ring->y, ring->width, ring->height}), std::vector<int>({90, 25, 40, 10}));
    mxtest::Snap(pltest::MainWindow(), "view_network_systems");
}

TEST_F(NetworkViewTest, BarsAndRingsDrawnFromTheirRectangles) {
    vwtest::Records records;
    vwtest::Table table;
    struct Bar {
        const char *what;
        int kind;
        int x1, y1, x2, y2;
        int width, height;
    };
    const Bar bars[] = {
        {"a wide rectangle is a horizontal bar", VW_ETHERNET, 20, 300, 220, 330, 200, 10},
        {"a tall one a vertical bar", VW_IO_BUS, 400, 20, 405, 320, 10, 300},
        {"a square one is horizontal", VW_CHANNEL, 450, 400, 490, 440, 40, 10},
    };
    for (const Bar &b : bars) {
        SCOPED_TRACE(b.what);
        VwObject *o = records.Make(b.kind, b.what);
        VwInsertObject(o, table.get(), 0, 0);
        data.x1 = b.x1, data.y1 = b.y1, data.x2 = b.x2, data.y2 = b.y2;
        data.active_object = o;
        VwDrawEthernet(Area(), &data);
        ASSERT_NE(o->icon, nullptr);
        mxtest::PumpUntil([o] { return mxtest::IsShown(o->icon); });
        Dimension width = 0, height = 0;
        Position x = 0, y = 0;
        XtVaGetValues(o->icon, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
        EXPECT_EQ(std::vector<int>({x, y, width, height}), std::vector<int>({b.x1, b.y1, b.width, b.height}));
        EXPECT_EQ(std::vector<int>({o->x2, o->y2}), std::vector<int>({b.x1 + b.width, b.y1 + b.height}));
        // Drawn again elsewhere: the bar stays as it was.
        data.x1 += 100, data.x2 += 100;
        Widget button = o->icon;
        VwDrawEthernet(Area(), &data);
        EXPECT_EQ(o->icon, button);
        EXPECT_EQ(o->x, b.x1);
        XtVaGetValues(o->icon, XmNx, &x, nullptr);
        EXPECT_EQ(x, b.x1);
    }
    // A ring: its button at the rectangle; drawn again only moved.
    VwObject *ring = records.Make(VW_TOKEN_RING, "tr9");
    VwInsertObject(ring, table.get(), 0, 0);
    ring->width = 40, ring->height = 10;
    data.x1 = 300, data.y1 = 500, data.x2 = 340, data.y2 = 510;
    data.active_object = ring;
    VwDrawRing(Area(), &data, VW_TOKEN_RING, 0);
    ASSERT_NE(ring->icon, nullptr);
    mxtest::PumpUntil([ring] { return mxtest::IsShown(ring->icon); });
    Widget button = ring->icon;
    data.x1 = 360, data.x2 = 400;
    VwDrawRing(Area(), &data, VW_TOKEN_RING, 0);
    EXPECT_EQ(ring->icon, button);
    Position x = 0, y = 0;
    XtVaGetValues(ring->icon, XmNx, &x, XmNy, &y, nullptr);
    EXPECT_EQ(std::make_pair(static_cast<int>(x), static_cast<int>(y)), std::make_pair(360, 500));
    EXPECT_EQ(std::make_pair(ring->x, ring->x2), std::make_pair(360, 400));
    EXPECT_EQ(mxtest::LabelOf(ring->label), "tr9");
    data.active_object = nullptr;
}

TEST_F(NetworkViewTest, ANodeKeepsItsGeometryApartFromItsNamesakeDiskServer) {
    CsNode *venus = vtest::AddNode("venus", 11);
    venus->ncpu = 2;
    CsServer *controller = vtest::AddController(venus);
    vtest::AddDiskOn(venus, "venus_d0");
    ASSERT_STREQ(controller->name, "venus");
    *VwGetOstrelGuiGeometry(VW_NETWORK_VIEW, venus) = VwGuiGeometry{nullptr, VW_NETWORK_VIEW, 300, 210, 40, 40};
    *VwGetOstrelGuiGeometry(VW_NETWORK_VIEW, controller) = VwGuiGeometry{nullptr, VW_NETWORK_VIEW, 600, 20, 40, 40};
    vtest::TempDir dir;
    const std::string base = dir.file("venus.base");
    ASSERT_EQ(CsWriteBase(base.c_str(), cur_list), 1);

    pltest::EmptySession();
    CsModelReset();
    const char *files[] = {base.c_str(), nullptr};
    CsScenarioList *list = CsReadBase(files);
    ASSERT_NE(list, nullptr) << (pltest::Messages().empty() ? "" : pltest::Messages().back().text);
    ASSERT_EQ(cur_list, list);
    Show();
    VwObject *shown = FindRecord("venus", View());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->x, 300);
    EXPECT_EQ(shown->y, 210);
    Position x = 0, y = 0;
    XtVaGetValues(shown->icon, XmNx, &x, XmNy, &y, nullptr);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 210);
    const VwGuiGeometry *server = CsFind(list->servers, "venus")->geometry;
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->x, 600);
}

}  // namespace
