// The view windows: the icon libraries laid out for their scopes, the
// titles, and under Xvfb the view menu (scopes on and off, unknown codes,
// saving the configuration), zooming into a node's system and I/O views,
// closing them, and an HSC's I/O view with its channels.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Scale.h>
#include <Xm/ToggleBG.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cs_model.h"
#include "cs_model_files.h"
#include "cs_model_run.h"
#include "cs_session.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "model_builders.h"
#include "mx_fixture.h"
#include "mx_lib.h"
#include "planner_fixture.h"
#include "pl_shell.h"
#include "pl_view.h"
#include "test_support.h"
#include "view_fixture.h"
#include "vw_geometry.h"
#include "xrt_table.h"

namespace {

using pltest::Reported;

// "name column.row" of each shown icon, column by column.
std::vector<std::string> ShownIcons(const VwDrawLib &lib) {
    std::vector<const VwObject *> shown;
    for (const VwObject *o = lib.icon_lists[1]; o; o = o->next) shown.push_back(o);
    std::sort(shown.begin(), shown.end(), [](const VwObject *a, const VwObject *b) {
        return a->column != b->column ? a->column < b->column : a->row < b->row;
    });
    std::vector<std::string> icons;
    for (const VwObject *o : shown)
        icons.push_back(o->own_name + " " + std::to_string(o->column) + "." + std::to_string(o->row));
    return icons;
}

int Hidden(const VwDrawLib &lib) {
    int count = 0;
    for (const VwObject *o = lib.icon_lists[0]; o; o = o->next) ++count;
    return count;
}

TEST(ViewLibrary, IconsOfTheScopeBitsColumnByColumn) {
    VwDrawLib lib;
    lib.scope = VW_SCOPE_SYSTEMS | VW_SCOPE_IO;
    VwUpdateLibrary(&lib);
    // "scsi" leaves its cell in the systems group and moves behind "mc".
    const std::vector<std::string> system_io = {"hs 1.1", "ci 1.2", "dssi 1.3", "fc 1.5",
                                                "sm 2.1", "mc 2.2", "scsi 2.3", "disk 2.4"};
    EXPECT_EQ(ShownIcons(lib), system_io);
    EXPECT_EQ(Hidden(lib), 0);
    const VwObject *disk = VwFindInLibrary(&lib, "disk");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->kind, VW_DISK);
    EXPECT_EQ(disk->activate_cb, VwLibrarySelectionCb);
    EXPECT_EQ(VwFindInLibrary(&lib, "mf"), nullptr);

    // The I/O scope off: its icons are hidden, the others keep their cells.
    lib.scope = VW_SCOPE_SYSTEMS;
    VwUpdateLibrary(&lib);
    EXPECT_EQ(ShownIcons(lib), (std::vector<std::string>{"hs 1.1", "ci 1.2", "dssi 1.3", "scsi 1.4", "fc 1.5",
                                                          "sm 2.1", "mc 2.2"}));
    EXPECT_EQ(Hidden(lib), 1);
    EXPECT_EQ(VwFindInLibrary(&lib, "disk"), disk);   // kept, hidden
    // On again: the same icons in fresh cells.
    lib.scope = VW_SCOPE_SYSTEMS | VW_SCOPE_IO;
    VwUpdateLibrary(&lib);
    EXPECT_EQ(ShownIcons(lib), system_io);
    EXPECT_EQ(VwFindInLibrary(&lib, "disk"), disk);

    struct Case {
        int scope;
        std::vector<std::string> icons;
    };
    const Case cases[] = {
        {VW_SCOPE_NETWORK | VW_SCOPE_SYSTEMS,
         {"mf 1.1", "dside 1.2", "dtop 1.3", "pcgroup 1.4", "ethernet 1.5", "tokenring 2.1", "fddi 2.2",
          "b/router 2.3", "wan 2.4", "hs 2.5", "ci 3.1", "dssi 3.2", "scsi 3.3", "fc 3.4", "sm 3.5", "mc 4.1"}},
        {VW_SCOPE_IO, {"scsi 1.1", "disk 1.2"}},
        {0, {"sserver 1.1"}},
    };
    for (const Case &c : cases) {
        VwDrawLib fresh;
        fresh.scope = c.scope;
        VwUpdateLibrary(&fresh);
        EXPECT_EQ(ShownIcons(fresh), c.icons) << c.scope;
    }
}

TEST(ViewTitles, ByScopeAndView) {
    struct Case {
        int scope, view;
        const char *title;
    };
    const Case cases[] = {{3, VW_NETWORK_VIEW, "Network/System Configuration"},
                          {1, VW_NETWORK_VIEW, "Network Configuration"},
                          {2, VW_SYSTEM_VIEW, "System Configuration"},
                          {6, VW_SYSTEM_VIEW, "System / I/O Configuration"},
                          {4, VW_IO_VIEW, "I/O Configuration"},
                          {0, VW_SYSTEM_VIEW, " Configuration"},
                          {0, VW_CLIENT_SERVER_VIEW, "Client Server"}};
    for (const Case &c : cases) EXPECT_EQ(VwTitleText(c.scope, c.view), c.title) << c.scope << " " << c.view;
    EXPECT_EQ(VwInitialScope(VW_NETWORK_VIEW), 3);
    EXPECT_EQ(VwInitialScope(VW_SYSTEM_VIEW), 2);
    EXPECT_EQ(VwInitialScope(VW_IO_VIEW), 4);
    EXPECT_EQ(VwInitialScope(VW_CLIENT_SERVER_VIEW), 0);
    EXPECT_EQ(VwInitialScope(VW_SECONDARY_IO_VIEW), 4);
}

class ViewWindowsTest : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        VwRegisterUidProcs();
        PlannerWindowTest::SetUp();
        LibResourceDefaults();
    }
    void TearDown() override {
        // Views 2 to 5 closed (the system view closes the I/O view), the
        // network view back to its first scope.
        for (int v : {VW_SYSTEM_VIEW, VW_SECONDARY_IO_VIEW, VW_IO_VIEW, VW_CLIENT_SERVER_VIEW})
            if (DrawLib[static_cast<std::size_t>(v)].rows) VwViewCloseCb(Area(v), nullptr, nullptr);
        DrawLib[VW_NETWORK_VIEW].scope = VwInitialScope(VW_NETWORK_VIEW);
        VwUpdateLibrary(&DrawLib[VW_NETWORK_VIEW]);
        data.mode = 0;
        mxtest::PumpPending();
        PlannerWindowTest::TearDown();
    }
    static VwRowTable *View(int view = VW_NETWORK_VIEW) { return DrawLib[static_cast<std::size_t>(view)].rows.get(); }
    static Widget Area(int view) { return view_widgets[static_cast<std::size_t>(8 * (view - 1) + 4)]; }
    static Widget network_library() { return view_widgets[5]; }
    static Widget Shell(int view) { return view_widgets[static_cast<std::size_t>(8 * (view - 1) + 2)]; }
    static std::string Title(int view) { return mxtest::LabelOf(view_widgets[static_cast<std::size_t>(8 * view)]); }
    static int Objects(int view) {
        int count = 0;
        if (!View(view)) return 0;
        for (int r = 1; r <= VW_LAST_ROW; ++r)
            for (const VwObject *o = View(view)->rows[static_cast<std::size_t>(r)]; o; o = o->next) ++count;
        return count;
    }
    // Presses a view menu entry of the main window or of a view's window.
    static void Press(Widget top, const char *name) {
        Widget item = XtNameToWidget(top, (std::string("*") + name).c_str());
        ASSERT_NE(item, nullptr) << name;
        XtCallCallbacks(item, XmNactivateCallback, nullptr);
        mxtest::PumpPending();
    }
    static void Show() {
        VwDisplayConfiguration(cur_list);
        mxtest::PumpPending();
    }
    static bool Mapped(Widget shell) {
        if (!shell || !XtIsRealized(shell)) return false;
        XWindowAttributes attributes{};
        XGetWindowAttributes(XtDisplay(shell), XtWindow(shell), &attributes);
        return attributes.map_state != IsUnmapped;
    }
    // Zooms from the view into the object (23: system view, 24: I/O view).
    static void Zoom(VwObject *object, int mode, int from) {
        data.mode = mode;
        DrawLib[static_cast<std::size_t>(from)].zoom_mode = mode;
        ZoomIntoObject(object, from);
        mxtest::PumpPending();
    }
};

// A disk server of the scenario: its owner, host kind and model texts and
// the bus it sits on (each may be none).
CsServer *AddServer(const std::string &name, CsNode *owner, const char *kind, const char *model, const char *bus) {
    auto *server = static_cast<CsServer *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, name.c_str(), 0, 0, nullptr));
    EXPECT_NE(server, nullptr) << name;
    if (!server) return nullptr;
    server->owner = owner;
    std::snprintf(server->Server()->host_kind, sizeof server->Server()->host_kind, "%s", kind ? kind : "");
    std::snprintf(server->Server()->server_model, sizeof server->Server()->server_model, "%s", model ? model : "");
    server->attach = bus ? CsFind(cur_list->nets, bus) : nullptr;
    return server;
}

// The background of an object's name label: a selected object's shows
// the swapped colours.
Pixel LabelBackground(const VwObject *o) {
    Pixel p = 0;
    if (o && o->label) XtVaGetValues(o->label, XmNbackground, &p, nullptr);
    return p;
}

// The toggles of the attribute selection dialog, column by column.
std::vector<Widget> AttributeToggles() {
    std::vector<Widget> all;
    for (const char *box : {"*DEVICErbox", "*INPUTrbox", "*OUTPUTrbox"}) {
        Widget rbox = selection_form ? XtNameToWidget(selection_form, box) : nullptr;
        EXPECT_NE(rbox, nullptr) << box;
        if (!rbox) continue;
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(rbox, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        all.insert(all.end(), children, children + count);
    }
    return all;
}

// "bus / other" for each I/O bus of the table whose rectangle meets that
// of another object.
std::vector<std::string> IoBusOverlaps(const VwRowTable *table) {
    std::vector<const VwObject *> objects;
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (const VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next) objects.push_back(o);
    std::vector<std::string> overlaps;
    for (const VwObject *bus : objects) {
        if (bus->kind != VW_IO_BUS) continue;
        for (const VwObject *o : objects)
            if (o != bus && bus->x < o->x2 && o->x < bus->x2 && bus->y < o->y2 && o->y < bus->y2)
                overlaps.push_back(std::string(bus->Name()) + " / " + o->Name());
    }
    return overlaps;
}

// The systems scope of the network view: a CI bus two nodes share with an
// HSC on it.
void BuildSharedBus() {
    CsNode *venus = vtest::AddNode("venus", 11);
    CsNode *mars = vtest::AddNode("mars", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$ci0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_EQ(LibAddAdapter(mars, "mars$ci0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_NE(AddServer("hsc0", nullptr, "HS", "HSC50", "ci0"), nullptr);
}

TEST_F(ViewWindowsTest, TheSystemsScopeOffAndOnAgainKeepsItsPlaces) {
    BuildSharedBus();
    Show();
    VwObject *ci = FindRecord("ci0", View());
    ASSERT_NE(ci, nullptr);
    ASSERT_NE(FindRecord("hsc0", View()), nullptr);
    EXPECT_EQ(FindRecord("venus", View())->conn_count, 1);
    EXPECT_EQ(Title(VW_NETWORK_VIEW), "Network/System Configuration");
    // The library opened: its icons at their cells.
    Press(pltest::MainWindow(), "main_view_library");
    VwDrawLib &network = DrawLib[VW_NETWORK_VIEW];
    ASSERT_TRUE(Mapped(network_library()));
    for (const char *name : {"mf", "wan", "ci", "mc"}) {
        const VwObject *icon = VwFindInLibrary(&network, name);
        ASSERT_NE(icon, nullptr) << name;
        ASSERT_NE(icon->icon, nullptr) << name;
        EXPECT_TRUE(mxtest::IsShown(icon->icon)) << name;
        Position x = 0, y = 0;
        XtVaGetValues(icon->icon, XmNx, &x, XmNy, &y, nullptr);
        EXPECT_EQ(x, 70 * icon->column - 60) << name;
        EXPECT_EQ(y, 70 * icon->row - 60) << name;
    }
    mxtest::Snap(network_library(), "view_network_library");

    // The bus moved by hand.
    ci->x += 130;
    ci->x2 += 130;
    const int x = ci->x, y = ci->y;

    // A selection with a system object in it is let go of with the scope:
    // the node's label shows it unselected again.
    VwObject *venus = FindRecord("venus", View());
    const Pixel plain = LabelBackground(venus);
    VwHighlightSelection(Area(VW_NETWORK_VIEW), FindRecord("hsc0", View()));
    VwHighlightSelection(Area(VW_NETWORK_VIEW), venus);
    ASSERT_EQ(VwSelectedCount(), 2);
    EXPECT_NE(LabelBackground(venus), plain);

    Press(pltest::MainWindow(), "main_view_systems_off");
    EXPECT_EQ(VwSelectedCount(), 0);
    EXPECT_EQ(LabelBackground(venus), plain);
    EXPECT_EQ(DrawLib[VW_NETWORK_VIEW].scope, VW_SCOPE_NETWORK);
    EXPECT_EQ(FindRecord("ci0", View()), nullptr);
    EXPECT_EQ(FindRecord("hsc0", View()), nullptr);
    EXPECT_EQ(CsFind(cur_list->nets, "ci0")->view_object, nullptr);
    EXPECT_EQ(FindRecord("venus", View())->conn_count, 0);
    EXPECT_EQ(Title(VW_NETWORK_VIEW), "Network Configuration");
    EXPECT_EQ(VwFindInLibrary(&network, "ci")->shown, 0);
    EXPECT_FALSE(mxtest::IsShown(VwFindInLibrary(&network, "ci")->icon));
    EXPECT_TRUE(mxtest::IsShown(VwFindInLibrary(&network, "wan")->icon));

    Press(pltest::MainWindow(), "main_view_systems_on");
    EXPECT_EQ(DrawLib[VW_NETWORK_VIEW].scope, VW_SCOPE_NETWORK | VW_SCOPE_SYSTEMS);
    ci = FindRecord("ci0", View());
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->x, x);
    EXPECT_EQ(ci->y, y);
    EXPECT_NE(FindRecord("hsc0", View()), nullptr);
    EXPECT_EQ(FindRecord("venus", View())->conn_count, 1);
    EXPECT_EQ(Title(VW_NETWORK_VIEW), "Network/System Configuration");
    EXPECT_TRUE(mxtest::IsShown(VwFindInLibrary(&network, "ci")->icon));
    EXPECT_FALSE(Reported("FATBUG"));
    // Closed from its own button.
    Press(network_library(), "ViewLibrary_close");
    EXPECT_FALSE(Mapped(network_library()));
}

// The I/O scope of the system view: four HSCs are drawn with their
// channels, a fifth is refused and the scope stays as it was.
TEST_F(ViewWindowsTest, TheIoScopeTakesANodeOfUpToFourHscs) {
    CsNode *venus = vtest::AddNode("venus", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$ci0", nullptr, "ci0", LIB_NET_CI), 1);
    const auto add_hsc = [&](int n) {
        const std::string name = "hsc" + std::to_string(n);
        ASSERT_NE(AddServer(name, venus, "HS", "HSC40", "ci0"), nullptr);
        ASSERT_EQ(LibAddDisk("venus", name.c_str(), (name + "_d").c_str(), 1), 1);
    };
    for (int n = 0; n < 4; ++n) add_hsc(n);
    CsDisk *unknown = CsFind(cur_list->disks, "hsc1_d");
    ASSERT_NE(unknown, nullptr);
    unknown->Disk()->channel = -1;
    Show();
    Zoom(FindRecord("venus", View()), 23, VW_NETWORK_VIEW);
    ASSERT_NE(View(VW_SYSTEM_VIEW), nullptr);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_on");
    EXPECT_FALSE(Reported("CANNOTADDSCOPH"));
    EXPECT_EQ(DrawLib[VW_SYSTEM_VIEW].scope, VW_SCOPE_SYSTEMS | VW_SCOPE_IO);
    EXPECT_EQ(Title(VW_SYSTEM_VIEW), "System / I/O Configuration");
    for (const char *name : {"venus$IBUS", "hsc3$IBUS", "hsc3$CH3", "hsc3$UNKNOWN", "hsc0_d"})
        EXPECT_NE(FindRecord(name, View(VW_SYSTEM_VIEW)), nullptr) << name;
    // A disk of no known channel is drawn on the unknown one and keeps its
    // index.
    EXPECT_TRUE(AlreadyConnected(FindRecord("hsc1$UNKNOWN", View(VW_SYSTEM_VIEW)),
                                 FindRecord("hsc1_d", View(VW_SYSTEM_VIEW))));
    EXPECT_EQ(unknown->Disk()->channel, -1);
    // The node's and the HSCs' I/O buses stand clear of everything else.
    EXPECT_EQ(IoBusOverlaps(View(VW_SYSTEM_VIEW)), std::vector<std::string>{});
    // Off again: the I/O rows go with the disk selected among them, the
    // node and its HSCs stay.
    VwHighlightSelection(Area(VW_SYSTEM_VIEW), FindRecord("hsc0_d", View(VW_SYSTEM_VIEW)));
    ASSERT_EQ(VwSelectedCount(), 1);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_off");
    EXPECT_EQ(VwSelectedCount(), 0);
    EXPECT_EQ(DrawLib[VW_SYSTEM_VIEW].scope, VW_SCOPE_SYSTEMS);
    EXPECT_EQ(FindRecord("hsc3$CH3", View(VW_SYSTEM_VIEW)), nullptr);
    EXPECT_EQ(FindRecord("hsc0_d", View(VW_SYSTEM_VIEW)), nullptr);
    EXPECT_NE(FindRecord("venus", View(VW_SYSTEM_VIEW)), nullptr);
    EXPECT_NE(FindRecord("hsc3", View(VW_SYSTEM_VIEW)), nullptr);

    add_hsc(4);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_on");
    EXPECT_TRUE(Reported("CANNOTADDSCOPH"));
    EXPECT_EQ(DrawLib[VW_SYSTEM_VIEW].scope, VW_SCOPE_SYSTEMS);
    EXPECT_EQ(Title(VW_SYSTEM_VIEW), "System Configuration");
    EXPECT_EQ(FindRecord("venus$IBUS", View(VW_SYSTEM_VIEW)), nullptr);
}

// The client-server view opens from the main window's menu once the
// scenario has software-server classes and nodes.
TEST_F(ViewWindowsTest, TheClientServerViewWantsServersAndNodes) {
    CsClassDef *def = vtest::AddClassDef("plain");
    ASSERT_NE(def, nullptr);
    def->class_type = 1;
    vtest::AddNode("venus", 11);
    Press(pltest::MainWindow(), "main_view_client_server");
    EXPECT_TRUE(Reported("SSERVERS_FIRST"));
    EXPECT_EQ(View(VW_CLIENT_SERVER_VIEW), nullptr);

    pltest::EmptySession();
    def = vtest::AddClassDef("served");
    def->class_type = 19;
    vtest::Messages().clear();
    Press(pltest::MainWindow(), "main_view_client_server");
    EXPECT_TRUE(Reported("NO_NODES"));
    EXPECT_EQ(View(VW_CLIENT_SERVER_VIEW), nullptr);

    vtest::AddNode("venus", 11);
    ASSERT_NE(LibAdd(&cur_list, nullptr, nullptr, nullptr, SSERVER_RECORD, "db1", 0, 0, nullptr), nullptr);
    Press(pltest::MainWindow(), "main_view_client_server");
    ASSERT_NE(View(VW_CLIENT_SERVER_VIEW), nullptr);
    EXPECT_STREQ(XtName(Shell(VW_CLIENT_SERVER_VIEW)), "ClientServer");
    EXPECT_TRUE(Mapped(Shell(VW_CLIENT_SERVER_VIEW)));
    EXPECT_EQ(Title(VW_CLIENT_SERVER_VIEW), "Client Server");
    // The window is named for what it shows, and its help is its window's.
    EXPECT_EQ(mxtest::ShellTitle(Shell(VW_CLIENT_SERVER_VIEW)), "Client Server");
    char help_name[256];
    MxHelpWindowNameOf(Shell(VW_CLIENT_SERVER_VIEW), help_name, sizeof help_name);
    EXPECT_STREQ(help_name, "ClientServer");
    EXPECT_EQ(DrawLib[VW_CLIENT_SERVER_VIEW].scope, 0);
    VwObject *db = FindRecord("db1", View(VW_CLIENT_SERVER_VIEW));
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->kind, VW_SSERVER);
    EXPECT_FALSE(Reported("FATBUG"));
}

// Refresh draws the lines and ring outlines of a view again after its
// area was wiped.
TEST_F(ViewWindowsTest, RefreshDrawsTheLinesAndRingsAgain) {
    vwtest::BuildTwoNodes();
    Show();
    const VwObject *ring = FindRecord("ring0", View());
    ASSERT_NE(ring, nullptr);
    Widget area = DrawLib[VW_NETWORK_VIEW].view_area;
    const int x = ring->x2 + 40 - 1, y = ring->y + ring->height / 2;   // the outline's right end
    Pixel blank = 0;
    XtVaGetValues(area, XmNbackground, &blank, nullptr);
    const auto drawn = [&] {
        XImage *image = XGetImage(XtDisplay(area), XtWindow(area), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const bool ink = XGetPixel(image, 0, 0) != blank;
        XDestroyImage(image);
        return ink;
    };
    ASSERT_TRUE(mxtest::PumpUntil(drawn, 5000));
    XClearArea(XtDisplay(area), XtWindow(area), 0, 0, 0, 0, False);
    XSync(XtDisplay(area), False);
    EXPECT_FALSE(drawn());
    Press(pltest::MainWindow(), "main_view_refresh");
    EXPECT_TRUE(mxtest::PumpUntil(drawn, 5000));
}

TEST_F(ViewWindowsTest, AnUnknownCodeIsReportedAndChangesNothing) {
    Widget item = pltest::Find("main_view_refresh");
    ASSERT_NE(item, nullptr);
    for (int code : {28, 0, 99}) {
        VwOptionCb(item, &code, nullptr);
        EXPECT_TRUE(Reported("FATBUG", "Invalid view scope (" + std::to_string(code) + ") \n")) << code;
    }
    EXPECT_EQ(DrawLib[VW_NETWORK_VIEW].scope, 3);
    int nothing = 2;
    vtest::Messages().clear();
    VwOptionCb(item, &nothing, nullptr);
    EXPECT_TRUE(vtest::Messages().empty());
}

TEST_F(ViewWindowsTest, ZoomingIntoSaturnOpensItsSystemAndIoViews) {
    ASSERT_TRUE(pltest::LoadSample());
    Show();
    VwObject *saturn = FindRecord("saturn", View());
    ASSERT_NE(saturn, nullptr);
    EXPECT_EQ(VwCanBeZoomed(saturn), 1);

    Zoom(saturn, 23, VW_NETWORK_VIEW);
    ASSERT_NE(View(VW_SYSTEM_VIEW), nullptr);
    EXPECT_STREQ(XtName(Shell(VW_SYSTEM_VIEW)), "SystemWindow");
    EXPECT_TRUE(Mapped(Shell(VW_SYSTEM_VIEW)));
    EXPECT_EQ(Title(VW_SYSTEM_VIEW), "System Configuration");
    // The window is named after the node, as the I/O views are.
    EXPECT_EQ(mxtest::ShellTitle(Shell(VW_SYSTEM_VIEW)), "System Configuration - saturn");
    char help_name[256];
    MxHelpWindowNameOf(Shell(VW_SYSTEM_VIEW), help_name, sizeof help_name);
    EXPECT_STREQ(help_name, "SystemWindow");
    EXPECT_EQ(DrawLib[VW_SYSTEM_VIEW].scope, VW_SCOPE_SYSTEMS);
    EXPECT_EQ(DrawLib[VW_SYSTEM_VIEW].zoomed_object, saturn);
    EXPECT_EQ(data.mode, 0);
    VwObject *in_system = FindRecord("saturn", View(VW_SYSTEM_VIEW));
    ASSERT_NE(in_system, nullptr);
    EXPECT_EQ(VwReturnNetLibId(in_system->icon), VW_SYSTEM_VIEW);
    const int objects = Objects(VW_SYSTEM_VIEW);
    // Its workload menu offers the scenario's classes.
    Widget system_workload = view_widgets[static_cast<std::size_t>(VwWorkloadMenuSlot(VW_SYSTEM_VIEW))];
    ASSERT_NE(system_workload, nullptr);
    EXPECT_NE(MxGetOptMenuItem(system_workload, "Oracle"), nullptr);
    mxtest::Snap(Shell(VW_SYSTEM_VIEW), "view_system_saturn");

    // Again: only raised, nothing rebuilt.
    const VwRowTable *table = View(VW_SYSTEM_VIEW);
    Zoom(saturn, 23, VW_NETWORK_VIEW);
    EXPECT_EQ(View(VW_SYSTEM_VIEW), table);
    EXPECT_EQ(FindRecord("saturn", View(VW_SYSTEM_VIEW)), in_system);
    EXPECT_EQ(Objects(VW_SYSTEM_VIEW), objects);

    // The systems scope cannot come on while the system view is open.
    Press(pltest::MainWindow(), "main_view_systems_off");
    Press(pltest::MainWindow(), "main_view_systems_on");
    EXPECT_TRUE(Reported("CANNOTADDSCOPS"));
    EXPECT_EQ(DrawLib[VW_NETWORK_VIEW].scope, VW_SCOPE_NETWORK);

    // Its I/O: the SCSI bus with its three disks.
    Zoom(in_system, 24, VW_SYSTEM_VIEW);
    ASSERT_NE(View(VW_IO_VIEW), nullptr);
    EXPECT_STREQ(XtName(Shell(VW_IO_VIEW)), "IoWindow");
    EXPECT_TRUE(Mapped(Shell(VW_IO_VIEW)));
    EXPECT_EQ(Title(VW_IO_VIEW), "I/O Configuration");
    char *title = nullptr;
    XtVaGetValues(Shell(VW_IO_VIEW), XmNtitle, &title, nullptr);
    EXPECT_STREQ(title, "I/O Configuration - saturn");
    Widget io_workload = view_widgets[static_cast<std::size_t>(VwWorkloadMenuSlot(VW_IO_VIEW))];
    ASSERT_NE(io_workload, nullptr);
    EXPECT_NE(MxGetOptMenuItem(io_workload, "Oracle"), nullptr);
    VwObject *bus = FindRecord("saturn_SCSI-0", View(VW_IO_VIEW));
    ASSERT_NE(bus, nullptr);
    for (const char *disk : {"saturn_sd0", "saturn_sd1", "saturn_sd2"}) {
        VwObject *d = FindRecord(disk, View(VW_IO_VIEW));
        ASSERT_NE(d, nullptr) << disk;
        EXPECT_EQ(d->kind, VW_DISK);
        EXPECT_TRUE(AlreadyConnected(d, bus)) << disk;
        EXPECT_EQ(d->row, bus->row + 1) << disk;   // the row below its bus
    }
    VwObject *adapter = FindRecord("saturn$scsi0", View(VW_IO_VIEW));
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(AlreadyConnected(adapter, bus));
    EXPECT_TRUE(AlreadyConnected(adapter, FindRecord("saturn$IBUS", View(VW_IO_VIEW))));
    mxtest::Snap(Shell(VW_IO_VIEW), "view_io_saturn");
    // The icon libraries open beside their views, covering none of them.
    for (int view : {VW_SYSTEM_VIEW, VW_IO_VIEW}) {
        SCOPED_TRACE(view);
        Press(Shell(view), view == VW_SYSTEM_VIEW ? "SystemWindow_lib" : "IoWindow_lib");
        Widget library = view_widgets[static_cast<std::size_t>(8 * (view - 1) + 5)];
        ASSERT_NE(library, nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([library] { return mxtest::IsShown(library); }));
        auto rect = [](Widget w) {
            XWindowAttributes a{};
            Window child = 0;
            int x = 0, y = 0;
            XGetWindowAttributes(XtDisplay(w), XtWindow(w), &a);
            XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), 0, 0, &x, &y, &child);
            return std::array<int, 4>{x, y, x + a.width, y + a.height};
        };
        const auto v = rect(Shell(view)), l = rect(library);
        const bool apart = l[0] >= v[2] || l[2] <= v[0] || l[1] >= v[3] || l[3] <= v[1];
        EXPECT_TRUE(apart) << "view " << v[0] << "," << v[1] << "-" << v[2] << "," << v[3] << " library " << l[0] << ","
                           << l[1] << "-" << l[2] << "," << l[3];
        Press(library, view == VW_SYSTEM_VIEW ? "SystemLibrary_close" : "IoLibrary_close");
    }

    // Closing the system view closes the I/O view too; only the system
    // view's coordinates are saved.
    CsNode *node = CsFind(cur_list->nodes, "saturn");
    in_system->x += 65;
    bus->x += 65;
    VwViewCloseCb(Area(VW_SYSTEM_VIEW), nullptr, nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(View(VW_SYSTEM_VIEW), nullptr);
    EXPECT_EQ(View(VW_IO_VIEW), nullptr);
    EXPECT_FALSE(Mapped(Shell(VW_SYSTEM_VIEW)));
    EXPECT_FALSE(Mapped(Shell(VW_IO_VIEW)));
    EXPECT_EQ(DrawLib[VW_SYSTEM_VIEW].zoomed_object, nullptr);
    const VwGuiGeometry *system_place = VwGetOstrelGuiGeometry(VW_SYSTEM_VIEW, node);
    ASSERT_NE(system_place, nullptr);
    EXPECT_NE(system_place->width, 0);
    const VwGuiGeometry *io_place = VwGetOstrelGuiGeometry(VW_IO_VIEW, CsFind(cur_list->nets, "saturn_SCSI-0"));
    ASSERT_NE(io_place, nullptr);
    EXPECT_EQ(io_place->width, 0);
}

TEST_F(ViewWindowsTest, AThirdIoZoomReusesTheSecondaryView) {
    CsNode *nodes[3] = {vtest::AddNode("venus", 11), vtest::AddNode("mars", 11), vtest::AddNode("pluto", 11)};
    for (CsNode *n : nodes) vtest::AddDiskOn(n, (std::string(n->name) + "_d0").c_str());
    Show();
    DrawLib[VW_SYSTEM_VIEW].scope = VW_SCOPE_SYSTEMS;
    Zoom(FindRecord("venus", View()), 24, VW_NETWORK_VIEW);
    Zoom(FindRecord("mars", View()), 24, VW_NETWORK_VIEW);
    ASSERT_NE(View(VW_IO_VIEW), nullptr);
    ASSERT_NE(View(VW_SECONDARY_IO_VIEW), nullptr);
    EXPECT_NE(FindRecord("venus", View(VW_IO_VIEW)), nullptr);
    EXPECT_NE(FindRecord("mars", View(VW_SECONDARY_IO_VIEW)), nullptr);
    EXPECT_STREQ(XtName(Shell(VW_SECONDARY_IO_VIEW)), "SecondaryIoWindow");
    char *title = nullptr;
    XtVaGetValues(Shell(VW_SECONDARY_IO_VIEW), XmNtitle, &title, nullptr);
    EXPECT_STREQ(title, "Secondary I/O Configuration - mars");

    Zoom(FindRecord("pluto", View()), 24, VW_NETWORK_VIEW);
    EXPECT_NE(FindRecord("venus", View(VW_IO_VIEW)), nullptr);
    EXPECT_EQ(FindRecord("mars", View(VW_SECONDARY_IO_VIEW)), nullptr);
    EXPECT_NE(FindRecord("pluto", View(VW_SECONDARY_IO_VIEW)), nullptr);
    EXPECT_NE(FindRecord("pluto_d0", View(VW_SECONDARY_IO_VIEW)), nullptr);
    // A bus cannot be zoomed into.
    ASSERT_EQ(LibAddAdapter(nodes[0], "venus$eth0", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    Show();
    Zoom(FindRecord("lan0", View()), 24, VW_NETWORK_VIEW);
    EXPECT_TRUE(Reported("CANT_ZOOMIN"));
}

// An HSC with the channel count of its model, disks on channels by their
// index, one with an unknown index.
TEST_F(ViewWindowsTest, AnHscsIoViewDrawsItsChannelsAndKeepsTheDisksIndex) {
    CsNode *venus = vtest::AddNode("venus", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$ci0", nullptr, "ci0", LIB_NET_CI), 1);
    ASSERT_NE(AddServer("hsc0", venus, "HS", "HSC40", "ci0"), nullptr);   // 3 channels
    ASSERT_EQ(LibAddDisk("venus", "hsc0", "d0", 1), 1);
    ASSERT_EQ(LibAddDisk("venus", "hsc0", "d1", 1), 1);
    ASSERT_EQ(LibAddDisk("venus", "hsc0", "d2", 1), 1);
    const int index[] = {1, -1, 7};
    const char *names[] = {"d0", "d1", "d2"};
    for (int i = 0; i < 3; ++i) {
        CsDisk *disk = CsFind(cur_list->disks, names[i]);
        ASSERT_NE(disk, nullptr);
        disk->Disk()->channel = index[i];
    }
    Show();
    VwObject *in_network = FindRecord("hsc0", View());
    ASSERT_NE(in_network, nullptr);
    Zoom(in_network, 24, VW_NETWORK_VIEW);
    VwRowTable *io = View(VW_IO_VIEW);
    ASSERT_NE(io, nullptr);
    VwObject *server = FindRecord("hsc0", io);
    ASSERT_NE(server, nullptr);
    const int r = server->row;
    struct Channel {
        const char *name;
        int row;
        std::vector<std::string> disks;
    };
    const Channel channels[] = {{"hsc0$CH1", r + 1, {}},
                                {"hsc0$CH2", r + 3, {"d0"}},
                                {"hsc0$CH3", r + 5, {}},
                                {"hsc0$UNKNOWN", r + 7, {"d1", "d2"}}};
    VwObject *bus = FindRecord("hsc0$IBUS", io);
    ASSERT_NE(bus, nullptr);
    for (const Channel &c : channels) {
        VwObject *channel = FindRecord(c.name, io);
        ASSERT_NE(channel, nullptr) << c.name;
        EXPECT_EQ(channel->row, c.row) << c.name;
        EXPECT_EQ(channel->column, 1) << c.name;
        EXPECT_TRUE(AlreadyConnected(channel, bus)) << c.name;
        EXPECT_EQ(channel->conn_count, 1 + static_cast<int>(c.disks.size())) << c.name;
        // Right of the channel by the connections it had: the bus's first.
        int column = 3;
        for (const std::string &name : c.disks) {
            VwObject *disk = FindRecord(name.c_str(), io);
            ASSERT_NE(disk, nullptr) << name;
            EXPECT_TRUE(AlreadyConnected(channel, disk)) << name;
            EXPECT_EQ(disk->row, c.row) << name;
            EXPECT_EQ(disk->column, column++) << name;
        }
    }
    // The records keep the indexes the model gave them.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CsFind(cur_list->disks, names[i])->Disk()->channel, index[i]) << names[i];
    EXPECT_EQ(bus->height, 2 * 3 * VW_ROW_PITCH + r * VW_ROW_PITCH);
    // Disk-set masters stand right of everything, on even rows up to the
    // channels' last.
    for (const char *name : {"set0", "set1", "set2", "set3"}) {
        ASSERT_EQ(LibAddDisk(nullptr, nullptr, name, 0), 1);
        CsFind(cur_list->disks, name)->Disk()->diskset_type = 1;
    }
    VwResetView(VW_IO_VIEW);
    ASSERT_EQ(VwDisplayIOConfiguration(cur_list, "hsc0", VW_IO_VIEW), 1);
    io = View(VW_IO_VIEW);
    struct Master {
        const char *name;
        int column, row;
    };
    // The widest channel reaches column 4 (two disks on the unknown one).
    for (const Master &m : {Master{"set0", 6, 2}, Master{"set1", 6, 4}, Master{"set2", 6, 6}, Master{"set3", 7, 2}}) {
        const VwObject *o = FindRecord(m.name, io);
        ASSERT_NE(o, nullptr) << m.name;
        EXPECT_EQ(o->column, m.column) << m.name;
        EXPECT_EQ(o->row, m.row) << m.name;
    }
    EXPECT_EQ(diskset_master_j, 7);
    EXPECT_EQ(diskset_master_i, 4);
    EXPECT_EQ(diskset_master_n, 6);
    mxtest::Snap(Shell(VW_IO_VIEW), "view_io_hsc");
}

// Nine HSCs on a node's FC bus: seven fill columns 2 to 8 of the row below
// the bus, the other two start the next row.
TEST_F(ViewWindowsTest, HscsOnAnFcBusFillARowAndGoOnInTheNext) {
    CsNode *venus = vtest::AddNode("venus", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$fc0", nullptr, "fc0", LIB_NET_FC), 1);
    for (int n = 0; n < 9; ++n) {
        ASSERT_NE(AddServer("hsc" + std::to_string(n), nullptr, "HS", "", "fc0"), nullptr);
    }
    Show();
    Zoom(FindRecord("venus", View()), 24, VW_NETWORK_VIEW);
    VwRowTable *io = View(VW_IO_VIEW);
    ASSERT_NE(io, nullptr);
    const VwObject *bus = FindRecord("fc0", io);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->column, 2);
    for (int n = 0; n < 9; ++n) {
        const VwObject *hsc = FindRecord(("hsc" + std::to_string(n)).c_str(), io);
        ASSERT_NE(hsc, nullptr) << n;
        EXPECT_EQ(hsc->row, bus->row + 1 + n / 7) << n;
        EXPECT_EQ(hsc->column, 2 + n % 7) << n;
        EXPECT_TRUE(AlreadyConnected(hsc, bus)) << n;
    }
}

// Local disk controllers: a row of their own in the node's I/O view, a
// channel of the node's I/O bus in the system view's I/O scope; disks on a
// SCSI bus hang from the bus's channel there.
TEST_F(ViewWindowsTest, DiskControllersAndBusDisksInBothIoDrawings) {
    CsNode *venus = vtest::AddNode("venus", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$scsi0", nullptr, "scsi0", LIB_NET_SCSI), 1);
    ASSERT_NE(AddServer("venus$pu0", venus, "", "KD50", nullptr), nullptr);
    ASSERT_EQ(LibAddDisk("venus", "venus$pu0", "k0", 1), 1);
    ASSERT_EQ(LibAddDisk("venus", "venus$pu0", "k1", 1), 1);
    Show();
    Zoom(FindRecord("venus", View()), 24, VW_NETWORK_VIEW);
    VwRowTable *io = View(VW_IO_VIEW);
    ASSERT_NE(io, nullptr);
    const VwObject *controller = FindRecord("venus$pu0", io);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->kind, VW_ADAPTER);
    EXPECT_EQ(controller->column, 1);
    EXPECT_TRUE(AlreadyConnected(controller, FindRecord("venus$IBUS", io)));
    int column = 2;
    for (const char *name : {"k0", "k1"}) {
        const VwObject *disk = FindRecord(name, io);
        ASSERT_NE(disk, nullptr) << name;
        EXPECT_EQ(disk->row, controller->row) << name;
        EXPECT_EQ(disk->column, column++) << name;
        EXPECT_TRUE(AlreadyConnected(disk, controller)) << name;
    }
    VwViewCloseCb(Area(VW_IO_VIEW), nullptr, nullptr);

    Zoom(FindRecord("venus", View()), 23, VW_NETWORK_VIEW);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_on");
    VwRowTable *system = View(VW_SYSTEM_VIEW);
    const VwObject *channel = FindRecord("venus$pu0", system);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->kind, VW_CHANNEL);
    EXPECT_TRUE(AlreadyConnected(channel, FindRecord("venus$IBUS", system)));
    for (const char *name : {"k0", "k1"})
        EXPECT_TRUE(AlreadyConnected(FindRecord(name, system), channel)) << name;
    EXPECT_TRUE(AlreadyConnected(FindRecord("scsi0", system), FindRecord("scsi0$CH", system)));
}

TEST_F(ViewWindowsTest, SaturnsIoScopeHangsItsDisksFromItsBus) {
    ASSERT_TRUE(pltest::LoadSample());
    Show();
    Zoom(FindRecord("saturn", View()), 23, VW_NETWORK_VIEW);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_on");
    EXPECT_EQ(Title(VW_SYSTEM_VIEW), "System / I/O Configuration");
    VwRowTable *system = View(VW_SYSTEM_VIEW);
    const VwObject *channel = FindRecord("saturn_SCSI-0$CH", system);
    ASSERT_NE(channel, nullptr);
    for (const char *name : {"saturn_sd0", "saturn_sd1", "saturn_sd2"})
        EXPECT_TRUE(AlreadyConnected(FindRecord(name, system), channel)) << name;
    // The node's I/O bus stands clear of the bus, channel and disks.
    const VwObject *io_bus = FindRecord("saturn$IBUS", system);
    ASSERT_NE(io_bus, nullptr);
    EXPECT_TRUE(AlreadyConnected(io_bus, FindRecord("saturn", system)));
    EXPECT_EQ(IoBusOverlaps(system), std::vector<std::string>{});
    mxtest::Snap(Shell(VW_SYSTEM_VIEW), "view_system_saturn_io");

    // A disk selected while the view is rebuilt for another node is
    // selected again, and shows it, when saturn's I/O comes back.
    const Pixel plain = LabelBackground(FindRecord("saturn_sd1", system));
    VwSelectionRemoveCb(Area(VW_SYSTEM_VIEW));
    VwHighlightSelection(Area(VW_SYSTEM_VIEW), FindRecord("saturn_sd0", system));
    vtest::AddNode("venus", 11);
    Show();
    Zoom(FindRecord("venus", View()), 23, VW_NETWORK_VIEW);
    EXPECT_EQ(VwSelectedCount(), 0);
    EXPECT_EQ(FindRecord("saturn_sd0", View(VW_SYSTEM_VIEW)), nullptr);
    Zoom(FindRecord("saturn", View()), 23, VW_NETWORK_VIEW);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_on");
    VwObject *again = FindRecord("saturn_sd0", View(VW_SYSTEM_VIEW));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(VwSelectedCount(), 1);
    EXPECT_EQ(VwSelectedObject(0), again);
    EXPECT_NE(LabelBackground(again), plain);
    VwSelectionRemoveCb(Area(VW_SYSTEM_VIEW));
    EXPECT_EQ(LabelBackground(again), plain);
}

// A node just connected to a bus of its I/O view gets its adapter drawn
// beside the bus, joined to the node's I/O bus and to the bus.
TEST_F(ViewWindowsTest, ANewAdapterIsDrawnBesideItsBus) {
    CsNode *venus = vtest::AddNode("venus", 11);
    ASSERT_EQ(LibAddAdapter(venus, "venus$eth0", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    Show();
    Zoom(FindRecord("venus", View()), 24, VW_NETWORK_VIEW);
    VwRowTable *io = View(VW_IO_VIEW);
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(VwReclaimListObject(FindRecord("venus$eth0", io)), 1);
    ASSERT_EQ(FindRecord("venus$eth0", io), nullptr);
    const VwObject *lan = FindRecord("lan0", io);
    ASSERT_NE(lan, nullptr);

    EXPECT_STREQ(MakeAdapterInIOWindow("venus", "venus$eth0", "lan0", VW_IO_VIEW), "venus");
    VwObject *adapter = FindRecord("venus$eth0", io);
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->kind, VW_ADAPTER);
    EXPECT_EQ(adapter->row, lan->row);
    EXPECT_EQ(adapter->column, 1);
    EXPECT_TRUE(AlreadyConnected(adapter, lan));
    EXPECT_TRUE(AlreadyConnected(adapter, FindRecord("venus$IBUS", io)));
    EXPECT_EQ(adapter->model, CsFind(cur_list->adapters, "venus$eth0"));
    // Only in the I/O views, and only once.
    EXPECT_STREQ(MakeAdapterInIOWindow("venus", "venus$eth0", "lan0", VW_IO_VIEW), "venus");
    EXPECT_EQ(adapter->conn_count, 2);
    EXPECT_STREQ(MakeAdapterInIOWindow("venus", "venus$eth0", "lan0", VW_SYSTEM_VIEW), "venus");
}

// Pressing a library icon selects it for placing; ending the selection
// gives the pointer back.
TEST_F(ViewWindowsTest, ALibraryIconSelectedAndLetGo) {
    Press(pltest::MainWindow(), "main_view_library");
    VwObject *mf = VwFindInLibrary(&DrawLib[VW_NETWORK_VIEW], "mf");
    ASSERT_NE(mf, nullptr);
    ASSERT_NE(mf->icon, nullptr);
    const Pixel before = [&] {
        Pixel p = 0;
        XtVaGetValues(mf->label, XmNbackground, &p, nullptr);
        return p;
    }();
    XtCallCallbacks(mf->icon, XmNactivateCallback, nullptr);
    EXPECT_EQ(VwLibrarySelection(), mf);
    EXPECT_EQ(data.mode, 30);
    Pixel selected = 0;
    XtVaGetValues(mf->label, XmNbackground, &selected, nullptr);
    EXPECT_NE(selected, before);
    VwHighlightLibrarySelection(mf->icon, nullptr);
    EXPECT_EQ(VwLibrarySelection(), nullptr);
    EXPECT_EQ(data.mode, 0);
    Pixel after = 0;
    XtVaGetValues(mf->label, XmNbackground, &after, nullptr);
    EXPECT_EQ(after, before);
    Press(view_widgets[5], "ViewLibrary_close");
}

// "name x y" of each object of the view that shows a record, sorted.
std::vector<std::string> PlacesOfRecords(const VwRowTable *table) {
    std::vector<std::string> places;
    for (int r = 1; table && r <= VW_LAST_ROW; ++r)
        for (const VwObject *o = table->rows[static_cast<std::size_t>(r)]; o; o = o->next)
            if (o->model)
                places.push_back(std::string(o->Name()) + " " + std::to_string(o->x) + " " + std::to_string(o->y));
    std::sort(places.begin(), places.end());
    return places;
}

// The configuration file named by VANTREL_VIEW_CFG read into a process of
// its own and venus's I/O view opened from it: prints the places of its
// objects, one "PLACE name x y" line each. Run only by the test below, as
// a fresh run of this program.
TEST_F(ViewWindowsTest, DISABLED_PlacesOfAConfigurationFileReadAfresh) {
    const char *file = std::getenv("VANTREL_VIEW_CFG");
    ASSERT_TRUE(file && *file);
    ASSERT_EQ(CsReadCfg(file), 1);
    Show();
    VwObject *venus = FindRecord("venus", View());
    ASSERT_NE(venus, nullptr);
    Zoom(venus, 24, VW_NETWORK_VIEW);
    ASSERT_NE(View(VW_IO_VIEW), nullptr);
    for (const std::string &place : PlacesOfRecords(View(VW_IO_VIEW))) std::printf("PLACE %s\n", place.c_str());
    std::fflush(stdout);
}

// Code 31 writes the configuration file with the places of the objects of
// the open views; read back, in this process and in a fresh one, the views
// put them where they were. A file that cannot be written shows no success
// text.
TEST_F(ViewWindowsTest, SavingTheConfigurationKeepsThePlacesOfTheObjects) {
    vtest::TempDir dir;
    CsNode *venus = vtest::AddNode("venus", 11);
    vtest::AddDiskOn(venus, "venus_d0");
    Show();
    Zoom(FindRecord("venus", View()), 24, VW_NETWORK_VIEW);
    VwObject *disk = FindRecord("venus_d0", View(VW_IO_VIEW));
    ASSERT_NE(disk, nullptr);
    disk->x += 200;
    disk->x2 += 200;
    disk->y += 100;
    disk->y2 += 100;
    const int x = disk->x, y = disk->y;
    // The node moved too.
    VwObject *node = FindRecord("venus", View(VW_IO_VIEW));
    ASSERT_NE(node, nullptr);
    node->x += 130;
    node->x2 += 130;
    const std::vector<std::string> places = PlacesOfRecords(View(VW_IO_VIEW));

    const auto save = [](const std::string &file) {
        Press(Shell(VW_IO_VIEW), "IoWindow_save");
        Widget dialog = MxFileSelectDialog();
        ASSERT_NE(dialog, nullptr);
        mxtest::ConfirmFileSelection(dialog, file, "");
        mxtest::PumpPending();
    };
    const std::string file = dir.file("venus.cfg");
    save(file);
    EXPECT_TRUE(Reported("GENERAL_CONSOLE", "Configuration written to file " + file));
    const std::string text = vtest::ReadFile(file);
    EXPECT_NE(text.find("WIN="), std::string::npos) << text;

    // A fresh process reads the file and opens the same view: every
    // object where it was.
    const vtest::RunResult fresh =
        vtest::Run({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_also_run_disabled_tests",
                    "--gtest_filter=ViewWindowsTest.DISABLED_PlacesOfAConfigurationFileReadAfresh"},
                   "", {"VANTREL_VIEW_CFG=" + file});
    ASSERT_EQ(fresh.status, 0) << fresh.out << fresh.err;
    std::vector<std::string> fresh_places;
    for (std::size_t at = fresh.out.find("PLACE "); at != std::string::npos; at = fresh.out.find("PLACE ", at + 1))
        fresh_places.push_back(fresh.out.substr(at + 6, fresh.out.find('\n', at) - at - 6));
    EXPECT_EQ(fresh_places, places) << fresh.out;
    EXPECT_NE(std::find(fresh_places.begin(), fresh_places.end(),
                        "venus_d0 " + std::to_string(x) + " " + std::to_string(y)),
              fresh_places.end());

    // Another file that cannot be written: its failure, no success text.
    vtest::Messages().clear();
    save("/proc/venus.cfg");
    EXPECT_FALSE(Reported("GENERAL_CONSOLE"));
    EXPECT_FALSE(std::filesystem::exists("/proc/venus.cfg"));

    // Read into an empty session and the same view opened again.
    VwViewCloseCb(Area(VW_IO_VIEW), nullptr, nullptr);
    pltest::EmptySession();
    ASSERT_EQ(CsReadCfg(file.c_str()), 1);
    Show();
    ASSERT_NE(FindRecord("venus", View()), nullptr);
    Zoom(FindRecord("venus", View()), 24, VW_NETWORK_VIEW);
    disk = FindRecord("venus_d0", View(VW_IO_VIEW));
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->x, x);
    EXPECT_EQ(disk->y, y);
}


// The network view's popup menu: its items follow the number of objects
// selected; Zoom In opens the selected node's system view.
TEST_F(ViewWindowsTest, PopupMenuItemsFollowTheSelection) {
    ASSERT_TRUE(pltest::LoadSample());
    vtest::AddNode("venus", 11);
    vtest::AddNode("mars", 11);
    Show();
    Widget area = DrawLib[VW_NETWORK_VIEW].view_area;
    Widget menu = DrawLib[VW_NETWORK_VIEW].popup_menu;
    ASSERT_NE(menu, nullptr);
    std::vector<VwObject *> objects;
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (VwObject *o = View()->rows[static_cast<std::size_t>(r)]; o; o = o->next) objects.push_back(o);
    ASSERT_GE(objects.size(), 3u);
    struct Case {
        std::size_t selected;
        bool connect, disconnect, remove, zoom;
    };
    const Case cases[] = {{0, false, false, false, false},
                          {1, false, false, true, true},
                          {2, true, true, true, false},
                          {3, false, false, true, false}};
    const char *names[] = {"Connect", "Disconnect", "Delete", "Zoom In", "Refresh"};
    for (const Case &c : cases) {
        VwSelectionRemoveCb(area);
        for (std::size_t i = 0; i < c.selected; ++i) VwHighlightSelection(area, objects[i]);
        // A press of button 3 where no object lies.
        XEvent press{};
        press.xbutton.type = ButtonPress;
        press.xbutton.button = Button3;
        press.xbutton.x = press.xbutton.y = -5;
        press.xbutton.x_root = press.xbutton.y_root = 5;
        VwPostMenuCb(area, menu, &press, nullptr);
        const bool want[] = {c.connect, c.disconnect, c.remove, c.zoom, true};
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(XtIsSensitive(XtNameToWidget(menu, names[i])), want[i]) << c.selected << " " << names[i];
        XtUnmanageChild(menu);
        mxtest::PumpPending();
    }
    VwSelectionRemoveCb(area);
    VwObject *saturn = FindRecord("saturn", View());
    ASSERT_NE(saturn, nullptr);
    VwHighlightSelection(area, saturn);
    XtCallCallbacks(XtNameToWidget(menu, "Zoom In"), XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    // With its systems scope on the network view zooms into the I/O view.
    ASSERT_NE(View(VW_IO_VIEW), nullptr);
    EXPECT_NE(FindRecord("saturn", View(VW_IO_VIEW)), nullptr);
    EXPECT_EQ(VwSelectedCount(), 0);
}

// ------------------------------------------------- editing with the pointer

// The pointer through XTest in a view's drawing area: to a place of a
// widget's window, a button down or up, a modifier key held or let go.
// Each step waits until the server has handled it and what it caused is
// dispatched.
void Settle(Display *d) {
    XSync(d, False);
    mxtest::PumpPending();
}
void MoveTo(Widget w, int x, int y) {
    mxtest::PointerAt(w, x, y);
    mxtest::PumpPending();
}
void ButtonAt(Widget w, unsigned button, bool down) {
    XTestFakeButtonEvent(XtDisplay(w), button, down, CurrentTime);
    Settle(XtDisplay(w));
}
void Key(Widget w, KeySym key, bool down) {
    XTestFakeKeyEvent(XtDisplay(w), XKeysymToKeycode(XtDisplay(w), key), down, CurrentTime);
    Settle(XtDisplay(w));
}
// A drag with button 1 from (x1, y1) to (x2, y2) of the widget, its first
// step one pixel long (a move starts there); `before_release` runs while
// the button is still down.
void Drag(Widget w, int x1, int y1, int x2, int y2, const std::function<void()> &before_release = {}) {
    MoveTo(w, x1, y1);
    ButtonAt(w, 1, true);
    MoveTo(w, x1 + (x2 > x1) - (x2 < x1), y1 + (x2 == x1 ? (y2 > y1) - (y2 < y1) : 0));
    MoveTo(w, x2, y2);
    if (before_release) before_release();
    ButtonAt(w, 1, false);
}
// A click on the object's button, with a modifier held when given.
void ClickObject(const VwObject *o, KeySym modifier = 0) {
    if (modifier) Key(o->icon, modifier, true);
    MoveTo(o->icon, o->width / 2, o->height / 2);
    ButtonAt(o->icon, 1, true);
    ButtonAt(o->icon, 1, false);
    if (modifier) Key(o->icon, modifier, false);
}

// In the system view's I/O scope, button 3 over a selected disk posts the
// disk menu, and over no object the view's popup menu.
TEST_F(ViewWindowsTest, ButtonThreeOverASelectedDiskOfTheIoScopePostsTheDiskMenu) {
    ASSERT_TRUE(pltest::LoadSample());
    Show();
    Zoom(FindRecord("saturn", View()), 23, VW_NETWORK_VIEW);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_on");
    Widget area = Area(VW_SYSTEM_VIEW);
    XRaiseWindow(XtDisplay(area), XtWindow(Shell(VW_SYSTEM_VIEW)));
    Settle(XtDisplay(area));
    VwObject *disk = FindRecord("saturn_sd1", View(VW_SYSTEM_VIEW));
    ASSERT_TRUE(disk && disk->icon);
    ASSERT_NE(diskpopup, nullptr);
    Widget popup = DrawLib[VW_SYSTEM_VIEW].popup_menu;
    ASSERT_NE(popup, nullptr);
    VwSelectionRemoveCb(area);
    VwHighlightSelection(area, disk);

    MoveTo(disk->icon, disk->width / 2, disk->height / 2);
    ButtonAt(area, 3, true);
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(diskpopup); }));
    EXPECT_FALSE(mxtest::IsShown(popup));
    EXPECT_EQ(master, disk);
    ButtonAt(area, 3, false);
    XtUnmanageChild(diskpopup);
    mxtest::PumpPending();

    MoveTo(area, disk->x2 + 3 * VW_COLUMN_PITCH, disk->y2 + VW_ROW_PITCH);
    ButtonAt(area, 3, true);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(popup); }));
    EXPECT_FALSE(mxtest::IsShown(diskpopup));
    ButtonAt(area, 3, false);
    XtUnmanageChild(popup);
    mxtest::PumpPending();
    VwSelectionRemoveCb(area);
}

// The popup menu of the view posted by a button-3 press at (x, y) of its
// drawing area, the pointer dragged onto the item of that name, which
// must be sensitive, and the button let go there. The click time is 0
// meanwhile: a release however soon after the press is a drag's end, not
// the click that leaves a menu posted.
void ChooseFromPopup(Widget area, Widget menu, int x, int y, const char *name) {
    struct NoClickTime {
        Display *d;
        int kept = XtGetMultiClickTime(d);
        explicit NoClickTime(Display *display) : d(display) { XtSetMultiClickTime(d, 0); }
        ~NoClickTime() { XtSetMultiClickTime(d, kept); }
    } no_click_time(XtDisplay(area));
    MoveTo(area, x, y);
    ButtonAt(area, 3, true);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(menu); })) << name;
    Widget item = XtNameToWidget(menu, name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_TRUE(XtIsSensitive(item)) << name;
    Dimension width = 0, height = 0;
    XtVaGetValues(item, XmNwidth, &width, XmNheight, &height, nullptr);
    MoveTo(item, width / 2, height / 2 + 1);
    MoveTo(item, width / 2, height / 2);
    ButtonAt(item, 3, false);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return !mxtest::IsShown(menu); })) << name;
}

int statistics_opened = 0;
void CountStatistics(VwObject *, LibStorageRecord *, int) { ++statistics_opened; }

// Saturn's I/O view from the sample, open and on top, the selection empty.
class ViewEditingTest : public ViewWindowsTest {
  protected:
    void SetUp() override {
        ViewWindowsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pltest::LoadSample());
        Show();
        Zoom(FindRecord("saturn", View()), 24, VW_NETWORK_VIEW);
        ASSERT_NE(View(VW_IO_VIEW), nullptr);
        XRaiseWindow(XtDisplay(Area(VW_IO_VIEW)), XtWindow(Shell(VW_IO_VIEW)));
        Settle(XtDisplay(Area(VW_IO_VIEW)));
        VwSelectionRemoveCb(nullptr);
        old_hook_ = VwSetObjectInfoHook(CountStatistics);
        statistics_opened = 0;
        SetConfigModified(0);
    }
    void TearDown() override {
        VwSelectionRemoveCb(nullptr);
        VwCancelPlacement();
        VwSetObjectInfoHook(old_hook_);
        ViewWindowsTest::TearDown();
    }
    static Widget IoArea() { return Area(VW_IO_VIEW); }
    static VwRowTable *Io() { return View(VW_IO_VIEW); }
    // Picks the I/O library's icon of the name (or a library icon of the
    // kind made for the test) and starts placing it.
    VwObject *Pick(const char *name, int kind = 0) {
        VwObject *icon = VwFindInLibrary(&DrawLib[VW_IO_VIEW], name);
        if (!icon) {
            own_icons_.emplace_back(VwCreateObject(kind, name));
            icon = own_icons_.back().get();
            icon->work_area = IoArea();
        }
        VwLibrarySelectionCb(IoArea(), icon, nullptr);
        return icon;
    }
    // A spot of the view's visible part in the second column of a row band
    // that holds no object: the lowest visible band, or `up` bands higher.
    static std::pair<int, int> FreeSpot(int up = 0) {
        Dimension width = 0, height = 0;
        XtVaGetValues(XtParent(IoArea()), XmNwidth, &width, XmNheight, &height, nullptr);
        const int row = height / VW_ROW_PITCH - up;
        for (int r = 1; r <= VW_LAST_ROW; ++r)
            for (const VwObject *o = Io()->rows[static_cast<std::size_t>(r)]; o; o = o->next)
                if (o->kind != VW_IO_BUS && o->y2 > (row - 1) * VW_ROW_PITCH && o->y < row * VW_ROW_PITCH)
                    ADD_FAILURE() << o->Name() << " lies in row band " << row;
        return {VW_COLUMN_PITCH + 30, (row - 1) * VW_ROW_PITCH + 30};
    }

  private:
    VwObjectInfoHook old_hook_ = nullptr;
    std::vector<std::unique_ptr<VwObject>> own_icons_;
};

TEST_F(ViewEditingTest, DisksDroppedOnFreeCellsBecomeSaturnsDisks) {
    auto [x, y] = FreeSpot(1);
    Pick("disk");
    EXPECT_EQ(data.mode, 30);
    Drag(IoArea(), x, y, x + 20, y + 4, [&] { mxtest::Snap(Shell(VW_IO_VIEW), "view_io_placing_disk"); });
    EXPECT_EQ(data.mode, 0);
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    EXPECT_NE(CsFind(saturn->disks, "disk1"), nullptr);
    VwObject *disk = FindRecord("disk1", Io());
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->model, CsFind(cur_list->disks, "disk1"));
    EXPECT_EQ((disk->x - 25) % VW_COLUMN_PITCH, 0);
    EXPECT_EQ((disk->y - 10) % VW_ROW_PITCH, 0);
    EXPECT_EQ(disk->row, disk->y / VW_ROW_PITCH + 1);
    ASSERT_NE(VwFindGridmap(disk->row, disk->column, Io()), nullptr);
    EXPECT_TRUE(mxtest::IsShown(disk->icon));
    EXPECT_EQ(CsConfigModified(), 1);
    EXPECT_EQ(report_model_ok, 0);

    // An outline dropped on that cell (the pointer below the icon): the
    // nearest free cell, the next name; its statistics open when the
    // settings ask for it.
    const int show_stats = CpVshowStatsAfterAdd;
    CpVshowStatsAfterAdd = 1;
    statistics_opened = 0;
    Pick("disk");
    const int below_x = disk->x + VW_ICON_SIZE + 5, below_y = disk->y2 + 5;
    Drag(IoArea(), below_x, below_y, below_x + 1, below_y + 1);
    VwObject *second = FindRecord("disk2", Io());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(CsFind(saturn->disks, "disk2"), nullptr);
    EXPECT_FALSE(second->row == disk->row && second->column == disk->column);
    EXPECT_EQ(statistics_opened, 1);
    CpVshowStatsAfterAdd = show_stats;

    // Without a class definition a drawing adds nothing.
    LibFreeStorage(CsHead(&cur_list->class_defs), CLASSDEF_RECORD);
    const int objects = Objects(VW_IO_VIEW);
    Pick("disk");
    Drag(IoArea(), x + VW_COLUMN_PITCH, y, x + VW_COLUMN_PITCH + 1, y + 1);
    EXPECT_TRUE(Reported("NO_CLASSES"));
    EXPECT_EQ(Objects(VW_IO_VIEW), objects);
    EXPECT_EQ(CsFind(cur_list->disks, "disk3"), nullptr);
    EXPECT_EQ(data.mode, 0);
}

TEST_F(ViewEditingTest, BarsAndRingsAreSnappedAndSized) {
    struct Case {
        const char *what;
        const char *icon;
        int kind;
        int x1, y1, x2, y2;
        const char *name;
        int want_x, want_x2, want_width, want_height;
    };
    const Case cases[] = {
        {"a bus drawn right and down", "scsi", VW_SCSI, 100, 20, 250, 25, "scsi1", 90, 260, 170, 10},
        {"a bus drawn up and left", "scsi", VW_SCSI, 250, 25, 100, 20, "scsi2", 90, 260, 170, 10},
        {"a channel drawn 10 pixels high", "channel", VW_CHANNEL, 140, 15, 145, 25, "saturn$CH", 155, 165, 10, 40},
        {"a ring drawn 20 pixels wide", "fddi", VW_FDDI, 300, 15, 320, 20, "fddi1", 285, 325, 40, 10},
    };
    int up = 0;
    for (const Case &c : cases) {
        // Each in a band of its own, from the lowest up.
        const int band_top = FreeSpot(up++).second - 30;
        statistics_opened = 0;
        Pick(c.icon, c.kind);
        Drag(IoArea(), c.x1, band_top + c.y1, c.x2, band_top + c.y2);
        VwObject *made = nullptr;
        for (int r = 1; r <= VW_LAST_ROW && !made; ++r)
            for (VwObject *o = Io()->rows[static_cast<std::size_t>(r)]; o; o = o->next)
                if (o->kind == c.kind && std::string(o->Name()).rfind(c.name, 0) == 0 && o->x == c.want_x) made = o;
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_EQ(made->x2, c.want_x2) << c.what;
        EXPECT_EQ(made->width, c.want_width) << c.what;
        EXPECT_EQ(made->height, c.want_height) << c.what;
        EXPECT_EQ(data.mode, 0) << c.what;
        if (c.kind == VW_SCSI) {
            EXPECT_NE(CsFind(cur_list->nets, made->Name()), nullptr) << c.what;
        }
        // A placed channel shows its statistics at once.
        EXPECT_EQ(statistics_opened, c.kind == VW_CHANNEL ? 1 : 0) << c.what;
    }
}

// A disk dragged to another cell leaves nothing of its old connector: the
// line to the bus is drawn from its new place only.
TEST_F(ViewEditingTest, AMovedDiskLeavesNoStubOfItsOldConnector) {
    VwObject *disk = FindRecord("saturn_sd0", Io());
    ASSERT_NE(disk, nullptr);
    ASSERT_NE(disk->connections, nullptr);
    const VwConnectionObj before = *disk->connections->connection;
    // Points of the old line, a third and two thirds along it.
    std::vector<std::pair<int, int>> points;
    for (int k : {1, 2})
        points.emplace_back(before.x + (before.x2 - before.x) * k / 3, before.y + (before.y2 - before.y) * k / 3);
    Pixel blank = 0;
    XtVaGetValues(IoArea(), XmNbackground, &blank, nullptr);
    auto ink = [&](int x, int y) {
        XImage *image = XGetImage(XtDisplay(IoArea()), XtWindow(IoArea()), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const bool inked = XGetPixel(image, 0, 0) != blank;
        XDestroyImage(image);
        return inked;
    };
    auto all_inked = [&] {
        for (const auto &[x, y] : points)
            if (!ink(x, y)) return false;
        return true;
    };
    ASSERT_TRUE(mxtest::PumpUntil(all_inked, 5000)) << "the connector is not drawn";

    // Two free columns to the right, on the disk's row.
    int shift = 0;
    for (int c = 1; c < 8 && !shift; ++c)
        if (!VwFindGridmap(disk->row, disk->column + c, Io()) && !VwFindGridmap(disk->row, disk->column + c + 1, Io()))
            shift = c + 1;
    ASSERT_GT(shift, 0);
    const int old_x = disk->x;
    Drag(disk->icon, 10, 10, 10 + shift * VW_COLUMN_PITCH, 10);
    ASSERT_EQ(disk->x, old_x + shift * VW_COLUMN_PITCH);
    const VwConnectionObj after = *disk->connections->connection;
    ASSERT_NE(after.x, before.x);
    auto on_new_line = [&](int x, int y) {
        const long cross = static_cast<long>(after.x2 - after.x) * (y - after.y) -
                           static_cast<long>(after.y2 - after.y) * (x - after.x);
        return std::abs(cross) <= 3L * (std::abs(after.x2 - after.x) + std::abs(after.y2 - after.y));
    };
    for (const auto &[x, y] : points) {
        if (on_new_line(x, y)) continue;
        EXPECT_TRUE(mxtest::PumpUntil([&, x = x, y = y] { return !ink(x, y); }, 5000))
            << "ink left at " << x << "," << y;
    }
    mxtest::Snap(Shell(VW_IO_VIEW), "view_io_disk_moved");
}

TEST_F(ViewEditingTest, ClicksMovesAndThePopupMenu) {
    // Every second click in the test is a double click; the first is not,
    // however soon after the server's host started (its click times count
    // from there).
    CpVclickInterval = std::numeric_limits<int>::max();
    auto [x, y] = FreeSpot();
    Pick("disk");
    Drag(IoArea(), x, y, x + 1, y + 1);
    Pick("disk");
    Drag(IoArea(), x + VW_COLUMN_PITCH, y, x + VW_COLUMN_PITCH + 1, y + 1);
    VwObject *a = FindRecord("disk1", Io());
    VwObject *b = FindRecord("disk2", Io());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->row, a->row);

    // A drag of 2 pixels is a click (the second opens the statistics); one
    // of 3 pixels only moves the object (back into its own cell).
    const int ax = a->x, ay = a->y;
    for (int shift : {2, 3}) {
        statistics_opened = 0;
        ClickObject(a);
        Drag(a->icon, 10, 10, 10 + shift, 10);
        EXPECT_EQ(statistics_opened, shift == 2 ? 1 : 0) << shift;
        EXPECT_EQ(a->x, ax) << shift;
        EXPECT_EQ(VwSelectedObject(0), a) << shift;
        EXPECT_EQ(VwSelectedCount(), 1) << shift;
    }
    // Dropped on a cell another icon takes: back to its own cell.
    Drag(a->icon, 10, 10, 10 + (b->x - a->x), 10 + (b->y - a->y));
    EXPECT_EQ(a->x, ax);
    EXPECT_EQ(a->y, ay);
    EXPECT_EQ(b->x, ax + VW_COLUMN_PITCH);
    // Dropped off the area (above and left of it): back to its own cell.
    Drag(a->icon, 10, 10, 10 - ax - 30, 10 - ay - 30);
    EXPECT_EQ(a->x, ax);
    EXPECT_EQ(a->y, ay);
    ASSERT_NE(VwFindGridmap(a->row, a->column, Io()), nullptr);
    // Dropped a column further right on a free cell: it goes there.
    Drag(a->icon, 10, 10, 10 + 2 * VW_COLUMN_PITCH, 10);
    EXPECT_EQ(a->x, ax + 2 * VW_COLUMN_PITCH);
    EXPECT_EQ(a->column, b->column + 1);
    ASSERT_NE(VwFindGridmap(a->row, a->column, Io()), nullptr);
    EXPECT_EQ(VwFindGridmap(a->row, a->column - 2, Io()), nullptr);

    // Shift toggles one object, Control empties the selection.
    ClickObject(b);
    ClickObject(a, XK_Shift_L);
    EXPECT_EQ(VwSelectedCount(), 2);
    // The menu's items by the selection: two selected make Connect and
    // Disconnect sensitive and Zoom In not; one (a Shift-click takes the
    // other out) leaves Zoom In off too in an I/O view.
    Widget menu = DrawLib[VW_IO_VIEW].popup_menu;
    ASSERT_NE(menu, nullptr);
    const char *items[] = {"Connect", "Disconnect", "Delete", "Zoom In", "Refresh"};
    struct Case {
        int selected;
        bool sensitive[5];
        const char *picture;
    };
    const Case cases[] = {{2, {true, true, true, false, true}, "view_io_popup_menu"},
                          {1, {false, false, true, false, true}, nullptr}};
    for (const Case &c : cases) {
        if (c.selected == 1) {
            ClickObject(a, XK_Shift_L);
            EXPECT_EQ(VwSelectedObject(0), b);
        }
        ASSERT_EQ(VwSelectedCount(), c.selected);
        MoveTo(IoArea(), x + 4 * VW_COLUMN_PITCH, y);
        ButtonAt(IoArea(), 3, true);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(menu); }));
        if (c.picture) mxtest::Snap(menu, c.picture);
        for (std::size_t i = 0; i < std::size(items); ++i) {
            Widget item = XtNameToWidget(menu, items[i]);
            ASSERT_NE(item, nullptr) << items[i];
            EXPECT_EQ(XtIsSensitive(item), c.sensitive[i]) << c.selected << " " << items[i];
        }
        ButtonAt(IoArea(), 3, false);
        XtUnmanageChild(menu);
        mxtest::PumpPending();
    }
    ClickObject(a, XK_Control_L);
    EXPECT_EQ(VwSelectedCount(), 0);
}

// A band let go over another object still ends the placement: the bus is
// made from the band, the object under the pointer is left alone.
TEST_F(ViewEditingTest, ABandLetGoOverAnObjectEndsThePlacement) {
    VwObject *under = FindRecord("saturn_sd0", Io());
    ASSERT_NE(under, nullptr);
    auto [x, y] = FreeSpot();
    Pick("scsi");
    Drag(IoArea(), x + 3 * VW_COLUMN_PITCH, y, under->x + 15, under->y + 20);
    EXPECT_EQ(data.mode, 0);
    VwObject *bus = FindRecord("scsi1", Io());
    ASSERT_NE(bus, nullptr);
    const int c = (under->x + 15) / VW_COLUMN_PITCH;
    EXPECT_EQ(bus->x, c * VW_COLUMN_PITCH + 25);
    EXPECT_EQ(bus->x2 % VW_COLUMN_PITCH, 0);
    EXPECT_EQ(bus->height, VW_BAR_THICKNESS);
    EXPECT_EQ(VwSelectedCount(), 0);
    EXPECT_NE(CsFind(cur_list->nets, "scsi1"), nullptr);
}

// A bar dragged by its right end with button 2 grows by the drag; grabbed
// in its middle it keeps its size.
TEST_F(ViewEditingTest, ABusStretchedByItsEnd) {
    VwObject *bus = FindRecord("saturn_SCSI-0", Io());
    ASSERT_NE(bus, nullptr);
    const int x = bus->x, width = bus->width;
    const auto stretch = [&](int from, int by) {
        MoveTo(bus->icon, from, bus->height / 2);
        ButtonAt(bus->icon, 2, true);
        MoveTo(bus->icon, from + 1, bus->height / 2);
        MoveTo(bus->icon, from + 1 + by, bus->height / 2);
        ButtonAt(bus->icon, 2, false);
    };
    stretch(width / 2, 40);
    EXPECT_EQ(bus->width, width);
    EXPECT_EQ(data.mode, 0);
    stretch(width - 1, 40);
    EXPECT_EQ(bus->x, x);
    EXPECT_EQ(bus->width, width + 40);
    EXPECT_EQ(bus->x2, x + width + 40);
    Dimension shown = 0;
    XtVaGetValues(bus->icon, XmNwidth, &shown, nullptr);
    EXPECT_EQ(shown, width + 40);
    EXPECT_EQ(data.mode, 0);
}

TEST_F(ViewEditingTest, ConnectAndDeleteFromThePopupMenu) {
    ASSERT_EQ(CsBaseModel(), 1);
    Show();
    auto [x, y] = FreeSpot(1);
    Pick("disk");
    Drag(IoArea(), x, y, x + 1, y + 1);
    VwObject *disk = FindRecord("disk1", Io());
    ASSERT_NE(disk, nullptr);
    VwObject *channel = FindRecord("saturn_SCSI-0", Io());
    ASSERT_NE(channel, nullptr);
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(nullptr, channel);
    VwHighlightSelection(nullptr, disk);
    Widget menu = DrawLib[VW_IO_VIEW].popup_menu;
    ASSERT_NE(menu, nullptr);
    XtCallCallbacks(XtNameToWidget(menu, "Connect"), XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    EXPECT_TRUE(AlreadyConnected(disk, channel));
    CsDisk *record = CsFind(cur_list->disks, "disk1");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->link, CsFind(cur_list->nets, "saturn_SCSI-0"));
    EXPECT_EQ(VwSelectedCount(), 0);
    // A solution holds it among saturn's disks, idle.
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    const CsNodeDisk *entry = CsFind(saturn->disks, "disk1");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->stats[0], 0.0);
    EXPECT_GT(CsFind(saturn->disks, "saturn_sd0")->stats[0], 0.0);

    VwHighlightSelection(nullptr, disk);
    XtCallCallbacks(XtNameToWidget(menu, "Delete"), XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    EXPECT_EQ(FindRecord("disk1", Io()), nullptr);
    EXPECT_EQ(CsFind(cur_list->disks, "disk1"), nullptr);
    EXPECT_EQ(CsFind(saturn->disks, "disk1"), nullptr);
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    EXPECT_EQ(CsFind(saturn->disks, "disk1"), nullptr);
    EXPECT_EQ(CsConfigModified(), 1);
}


// A channel drawn in saturn's I/O view and joined to saturn's I/O bus
// becomes a disk controller of saturn; a new disk joined to it takes its
// server and the channel's number, a solution holds the disk among
// saturn's disks, idle, and Delete takes it out of the model and the view.
// Everything through the pointer and the popup menu.
TEST_F(ViewEditingTest, ADiskJoinsSaturnsChannelAndIsDeletedAgain) {
    ASSERT_EQ(CsBaseModel(), 1);
    Show();
    Widget menu = DrawLib[VW_IO_VIEW].popup_menu;
    ASSERT_NE(menu, nullptr);
    const auto [menu_x, menu_y] = FreeSpot(2);
    auto [x, y] = FreeSpot();
    Pick("channel", VW_CHANNEL);
    Drag(IoArea(), x, y - 20, x + 3, y - 10);
    VwObject *channel = nullptr;
    for (int r = 1; r <= VW_LAST_ROW && !channel; ++r)
        for (VwObject *o = Io()->rows[static_cast<std::size_t>(r)]; o; o = o->next)
            if (o->kind == VW_CHANNEL) channel = o;
    ASSERT_NE(channel, nullptr);
    EXPECT_STREQ(channel->Name(), "saturn$CH1");
    VwObject *io_bus = FindRecord("saturn$IBUS", Io());
    ASSERT_NE(io_bus, nullptr);
    // The I/O bus selected last: the channel still joins it.
    ClickObject(channel);
    ClickObject(io_bus, XK_Shift_L);
    ChooseFromPopup(IoArea(), menu, menu_x, menu_y, "Connect");
    EXPECT_TRUE(AlreadyConnected(channel, io_bus));
    CsServer *controller = CsFind(cur_list->servers, "saturn$CH1");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(channel->model, controller);
    EXPECT_STREQ(controller->Server()->server_model, "KD");
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    EXPECT_NE(CsFind(saturn->servers, "saturn$CH1"), nullptr);

    std::tie(x, y) = FreeSpot(1);
    Pick("disk");
    Drag(IoArea(), x, y, x + 1, y + 1);
    VwObject *disk = FindRecord("disk1", Io());
    ASSERT_NE(disk, nullptr);
    ClickObject(channel);
    ClickObject(disk, XK_Shift_L);
    SetConfigModified(0);
    ChooseFromPopup(IoArea(), menu, menu_x, menu_y, "Connect");
    EXPECT_TRUE(AlreadyConnected(disk, channel));
    EXPECT_FALSE(AlreadyConnected(disk, FindRecord("saturn_SCSI-0", Io())));
    CsDisk *record = CsFind(cur_list->disks, "disk1");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->owner, controller);
    EXPECT_EQ(record->Disk()->channel, 0);
    EXPECT_EQ(VwSelectedCount(), 0);
    EXPECT_EQ(CsConfigModified(), 1);
    // In the row below the channel's.
    EXPECT_EQ(disk->row, channel->row + 1);

    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    const CsNodeDisk *entry = CsFind(saturn->disks, "disk1");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->stats[0], 0.0);
    EXPECT_GT(CsFind(saturn->disks, "saturn_sd0")->stats[0], 0.0);

    // Disconnected, the disk names no channel and keeps its controller;
    // joined again it has the channel again.
    for (const char *item : {"Disconnect", "Connect"}) {
        ClickObject(channel);
        ClickObject(disk, XK_Shift_L);
        ChooseFromPopup(IoArea(), menu, menu_x, menu_y, item);
        const bool joined = std::string(item) == "Connect";
        EXPECT_EQ(AlreadyConnected(disk, channel), joined) << item;
        EXPECT_EQ(record->Disk()->channel, joined ? 0 : -1) << item;
        EXPECT_EQ(record->owner, controller) << item;
    }

    ClickObject(disk);
    ChooseFromPopup(IoArea(), menu, menu_x, menu_y, "Delete");
    EXPECT_TRUE(Reported("OBJECT_DELETED"));
    EXPECT_EQ(FindRecord("disk1", Io()), nullptr);
    EXPECT_EQ(CsFind(cur_list->disks, "disk1"), nullptr);
    EXPECT_EQ(CsFind(saturn->disks, "disk1"), nullptr);
    EXPECT_EQ(channel->conn_count, 1);
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    EXPECT_EQ(CsFind(saturn->disks, "disk1"), nullptr);
    EXPECT_NE(CsFind(saturn->disks, "saturn_sd0"), nullptr);
}

// The planner's own message output while a disk is deleted: the "deleted"
// note is a modal dialog that dispatches events while it waits, among them
// the exposures of the menu's area over the disk. Nothing of the deleted
// disk may receive them, and the box is answered with one click.
TEST_F(ViewEditingTest, ADiskDeletedWithTheNoteShownForReal) {
    ASSERT_EQ(CsBaseModel(), 1);
    Show();
    Widget menu = DrawLib[VW_IO_VIEW].popup_menu;
    ASSERT_NE(menu, nullptr);
    auto [x, y] = FreeSpot();
    Pick("disk");
    Drag(IoArea(), x, y, x + 1, y + 1);
    VwObject *disk = FindRecord("disk1", Io());
    ASSERT_NE(disk, nullptr);
    ClickObject(disk);
    ASSERT_EQ(VwSelectedObject(0), disk);

    pltest::PlannerMessages planner;
    std::string note;
    int notes = 0;
    const auto shown_note = [] {
        Widget d = XtNameToWidget(Shell(VW_IO_VIEW), "*MessageDialog");
        return d && mxtest::IsShown(d) ? d : nullptr;
    };
    const std::function<void()> answer = [&] {
        Widget d = shown_note();
        note = mxtest::ShellTitle(d);
        ++notes;
        XRaiseWindow(XtDisplay(d), XtWindow(XtParent(d)));
        mxtest::Click(XmMessageBoxGetChild(d, XmDIALOG_OK_BUTTON));
    };
    mxtest::WhenReady([&] { return shown_note() != nullptr; }, answer);
    // The menu posted from the free band above the disk lies over it.
    const auto [menu_x, menu_y] = FreeSpot(1);
    ChooseFromPopup(IoArea(), menu, menu_x, menu_y + 20, "Delete");
    EXPECT_TRUE(mxtest::PumpUntil([&] { return notes == 1; }));
    EXPECT_NE(note.find("Message"), std::string::npos) << note;
    EXPECT_EQ(FindRecord("disk1", Io()), nullptr);
    EXPECT_EQ(CsFind(cur_list->disks, "disk1"), nullptr);
    // The area is drawn afresh without it.
    XClearArea(XtDisplay(IoArea()), XtWindow(IoArea()), 0, 0, 0, 0, True);
    Settle(XtDisplay(IoArea()));
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(shown_note(), nullptr);
}

// In the network view: a ring drawn with the pointer, joined to saturn
// (a new adapter of saturn on it) and disconnected again (the adapter and
// saturn's attachment go), then stretched by either end: button 2 on its
// right end, button 1 with Control and Shift on its left end, and an end
// dragged past the other one leaves a ring of at least 20 pixels there.
TEST_F(ViewWindowsTest, ARingJoinedDisconnectedAndStretched) {
    ASSERT_TRUE(pltest::LoadSample());
    Show();
    const VwObjectInfoHook old_hook = VwSetObjectInfoHook(CountStatistics);
    Widget area = DrawLib[VW_NETWORK_VIEW].view_area;
    Widget menu = DrawLib[VW_NETWORK_VIEW].popup_menu;
    ASSERT_NE(menu, nullptr);
    XRaiseWindow(XtDisplay(area), XtWindow(MxTraceParent(area)));
    Settle(XtDisplay(area));
    VwObject *saturn = FindRecord("saturn", View());
    ASSERT_NE(saturn, nullptr);
    VwObject *icon = VwFindInLibrary(&DrawLib[VW_NETWORK_VIEW], "fddi");
    ASSERT_NE(icon, nullptr);
    VwLibrarySelectionCb(area, icon, nullptr);
    Drag(area, 100, 3 * VW_ROW_PITCH + 15, 250, 3 * VW_ROW_PITCH + 20);
    VwObject *ring = FindRecord("fddi1", View());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->x, 90);
    EXPECT_EQ(ring->width, 160);
    CsNet *net = CsFind(cur_list->nets, "fddi1");
    ASSERT_NE(net, nullptr);
    CsNode *node = CsFind(cur_list->nodes, "saturn");
    const auto adapter_on_ring = [&]() -> CsNodeAdapter * {
        const CsNodeNet *way = CsFind(node->nets, "fddi1");
        for (CsNodeAdapter *a = node->adapters; a && way; a = a->Next())
            if (a->attach == way) return a;
        return nullptr;
    };
    const int menu_x = 6 * VW_COLUMN_PITCH, menu_y = 4 * VW_ROW_PITCH + 25;

    ClickObject(saturn);
    ClickObject(ring, XK_Shift_L);
    ChooseFromPopup(area, menu, menu_x, menu_y, "Connect");
    EXPECT_TRUE(AlreadyConnected(saturn, ring));
    const CsNodeAdapter *adapter = adapter_on_ring();
    ASSERT_NE(adapter, nullptr);
    const std::string adapter_name = adapter->name;
    EXPECT_EQ(adapter_name.rfind("saturn$adpt", 0), 0u) << adapter_name;
    EXPECT_NE(CsFind(cur_list->adapters, adapter_name.c_str()), nullptr);

    network_change = 0;
    dirty_model = 0;
    SetConfigModified(0);
    ClickObject(ring);
    ClickObject(saturn, XK_Shift_L);
    ChooseFromPopup(area, menu, menu_x, menu_y, "Disconnect");
    EXPECT_TRUE(Reported("ADAPTER_DELETED"));
    EXPECT_FALSE(AlreadyConnected(saturn, ring));
    EXPECT_EQ(ring->conn_count, 0);
    EXPECT_EQ(adapter_on_ring(), nullptr);
    EXPECT_EQ(CsFind(node->nets, "fddi1"), nullptr);
    EXPECT_EQ(CsFind(cur_list->adapters, adapter_name.c_str()), nullptr);
    EXPECT_EQ(network_change, 1);
    EXPECT_EQ(dirty_model, 1);
    EXPECT_EQ(CsConfigModified(), 0);   // a disconnection marks only the model
    EXPECT_EQ(VwSelectedCount(), 0);
    // Disconnected once, the pair is not joined any more.
    ClickObject(ring);
    ClickObject(saturn, XK_Shift_L);
    ChooseFromPopup(area, menu, menu_x, menu_y, "Disconnect");
    EXPECT_TRUE(Reported("WARN_CANT_FIND_CONNECT"));
    VwSelectionRemoveCb(area);

    struct Case {
        const char *what;
        bool right_end;
        int by;
        int want_x, want_width;
    };
    const Case cases[] = {
        {"right end out with button 2", true, VW_COLUMN_PITCH, 90, 160 + VW_COLUMN_PITCH},
        {"left end out with Control and Shift", false, -VW_COLUMN_PITCH, 25, 160 + 2 * VW_COLUMN_PITCH},
        {"left end past the right end", false, 160 + 2 * VW_COLUMN_PITCH + 10, 250 + VW_COLUMN_PITCH, 20},
    };
    for (const Case &c : cases) {
        const int from = c.right_end ? ring->width - 1 : 0;
        const int y = ring->height / 2;
        const bool chord = !c.right_end;
        if (chord) {
            Key(ring->icon, XK_Control_L, true);
            Key(ring->icon, XK_Shift_L, true);
        }
        const unsigned button = chord ? 1 : 2;
        MoveTo(ring->icon, from, y);
        ButtonAt(ring->icon, button, true);
        // The stretch counts from its first motion.
        const int first = from + (c.by > 0 ? 1 : -1);
        MoveTo(ring->icon, first, y);
        MoveTo(ring->icon, first + c.by, y);
        ButtonAt(ring->icon, button, false);
        if (chord) {
            Key(ring->icon, XK_Shift_L, false);
            Key(ring->icon, XK_Control_L, false);
        }
        EXPECT_EQ(data.mode, 0) << c.what;
        EXPECT_EQ(ring->x, c.want_x) << c.what;
        EXPECT_EQ(ring->width, c.want_width) << c.what;
        EXPECT_EQ(ring->x2, c.want_x + c.want_width) << c.what;
        Dimension shown = 0;
        XtVaGetValues(ring->icon, XmNwidth, &shown, nullptr);
        EXPECT_EQ(shown, c.want_width) << c.what;
    }
    VwSetObjectInfoHook(old_hook);
}

// ------------------------------------------------ the Device Statistics window

// Chooses the button of the label in an option menu as a user would.
void Choose(Widget option_menu, const char *label) {
    Widget button = MxGetOptMenuItem(option_menu, label);
    ASSERT_NE(button, nullptr) << label;
    XtVaSetValues(option_menu, XmNmenuHistory, button, nullptr);
    XtCallCallbacks(button, XmNactivateCallback, nullptr);
    mxtest::PumpPending();
}


// Saturn's I/O view over the solved base model, the statistics window
// opened for real by double clicks.
class DeviceStatisticsTest : public ViewEditingTest {
  protected:
    void SetUp() override {
        ViewEditingTest::SetUp();
        if (HasFatalFailure()) return;
        old_hook_ = VwSetObjectInfoHook(nullptr);
        LibPutResource("Main", "ClickInterval", 60000);
        ASSERT_EQ(CsBaseModel(), 1);
        Show();
        SetConfigModified(0);
        vtest::Messages().clear();
    }
    void TearDown() override {
        VwStatsCloseCb(nullptr, nullptr, nullptr);
        VwSetObjectInfoHook(old_hook_);
        ViewEditingTest::TearDown();
    }
    static VwStatsItem *Value(int row) {
        for (VwStatsItem &item : stats_obj.items)
            if (item.attribute == row && item.item_type != VW_ITEM_CAPTION && item.item_type != VW_ITEM_HEADING &&
                item.item_type != VW_ITEM_SEPARATOR)
                return &item;
        return nullptr;
    }
    static std::string Text(int row) {
        VwStatsItem *item = Value(row);
        if (!item || !item->widget) return "";
        char *text = XmTextFieldGetString(item->widget);
        std::string value = text ? text : "";
        XtFree(text);
        return value;
    }
    static void TypeInto(int row, const std::string &text) {
        VwStatsItem *item = Value(row);
        ASSERT_TRUE(item && item->widget) << row;
        XmTextFieldSetString(item->widget, const_cast<char *>(text.c_str()));
    }
    // A button of the window pressed with the pointer.
    static void Press(int tag) {
        Widget button = sys_stats_widgets[static_cast<std::size_t>(tag)];
        ASSERT_NE(button, nullptr);
        mxtest::Click(button);
        Settle(XtDisplay(button));
    }
    static void DoubleClick(const VwObject *o) {
        ClickObject(o);
        ClickObject(o);
    }
    static bool WindowUp() { return sys_stats_widgets[12] && mxtest::IsShown(sys_stats_widgets[12]); }

  private:
    VwObjectInfoHook old_hook_ = nullptr;
};

TEST_F(DeviceStatisticsTest, ADiskEditedAppliedAndSolvedAgain) {
    VwObject *disk = FindRecord("saturn_sd0", Io());
    ASSERT_NE(disk, nullptr);
    CsDisk *record = CsFind(cur_list->disks, "saturn_sd0");
    ASSERT_EQ(disk->model, record);
    DoubleClick(disk);
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    EXPECT_EQ(mxtest::ShellTitle(sys_stats_widgets[12]), "Device Statistics");
    std::vector<std::string> headings;
    for (const VwStatsItem &item : stats_obj.items)
        if (item.item_type == VW_ITEM_HEADING) headings.push_back(mxtest::LabelOf(item.widget));
    EXPECT_EQ(headings, (std::vector<std::string>{"Device Data", "Input Statistics", "Output Statistics"}));
    EXPECT_EQ(Text(0), "saturn_sd0");
    EXPECT_EQ(current_object, disk);
    mxtest::Snap(sys_stats_widgets[12], "planner_device_statistics_disk");

    // Twice the service time, applied.
    const double service = std::atof(Text(45).c_str());
    const double utilisation = std::atof(Text(64).c_str());
    ASSERT_GT(service, 0.0);
    ASSERT_GT(utilisation, 0.0);
    TypeInto(45, std::to_string(2 * service));
    Press(14);
    EXPECT_NEAR(CsGetDiskServ(record, cur_list->disks), 2 * service, 0.01);
    EXPECT_EQ(CsConfigModified(), 1);
    EXPECT_TRUE(WindowUp());

    // A run refreshes the window: the disk is busier.
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    EXPECT_EQ(VwDisplayStatsWindow(IoArea()), 1);
    ASSERT_TRUE(WindowUp());
    EXPECT_GT(std::atof(Text(64).c_str()), utilisation);
    EXPECT_NEAR(std::atof(Text(45).c_str()), 2 * service, 0.01);

    // A valid change beside an invalid one applies neither; the focus goes
    // to the invalid field and OK keeps the window.
    SetConfigModified(0);
    TypeInto(45, std::to_string(3 * service));
    TypeInto(42, "lots");
    Press(15);
    EXPECT_TRUE(Reported("PINVDINP"));
    EXPECT_NEAR(CsGetDiskServ(record, cur_list->disks), 2 * service, 0.01);
    EXPECT_EQ(CsConfigModified(), 0);
    EXPECT_EQ(XmGetFocusWidget(Value(42)->widget), Value(42)->widget);
    EXPECT_TRUE(WindowUp());

    // The name of a node is taken.
    vtest::Messages().clear();
    VwDisplayObjectInfo(disk, disk->model, disk->kind);
    TypeInto(0, "saturn");
    Press(14);
    EXPECT_TRUE(Reported("DEV_EXISTS", "saturn"));
    EXPECT_STREQ(record->name, "saturn_sd0");

    // Close.
    Press(16);
    EXPECT_FALSE(WindowUp());
}

// The labels of an option menu's buttons.
std::vector<std::string> MenuLabels(Widget option_menu) {
    Widget pane = nullptr;
    XtVaGetValues(option_menu, XmNsubMenuId, &pane, nullptr);
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    std::vector<std::string> labels;
    for (Cardinal i = 0; i < count; ++i)
        if (XtIsManaged(children[i])) labels.push_back(mxtest::LabelOf(children[i]));
    return labels;
}

TEST_F(DeviceStatisticsTest, DiskMenusAndTheDiskTypeForm) {
    VwObject *disk = FindRecord("saturn_sd1", Io());
    ASSERT_NE(disk, nullptr);
    CsDisk *record = disk->Device();
    ASSERT_NE(record, nullptr);
    VwDisplayObjectInfo(disk, disk->model, disk->kind);
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    // Outside a set: "None", insensitive.
    VwStatsItem *set = Value(13);
    ASSERT_TRUE(set && set->widget);
    EXPECT_EQ(VwGetOptSelection(set->widget), "None");
    EXPECT_FALSE(XtIsSensitive(set->widget));
    // Global scope: the disk's own server only, insensitive.
    VwStatsItem *servers = Value(16);
    ASSERT_TRUE(servers && servers->widget && record->owner);
    EXPECT_EQ(MenuLabels(servers->widget), std::vector<std::string>{record->owner->name});
    EXPECT_FALSE(XtIsSensitive(servers->widget));
    EXPECT_EQ(CpVglobalScope, 1);
    // Saturn's scope opens the server menu.
    VwStatsItem *scope = Value(15);
    ASSERT_TRUE(scope && scope->widget);
    EXPECT_EQ(MenuLabels(scope->widget), (std::vector<std::string>{"Global", "saturn"}));
    Choose(scope->widget, "saturn");
    EXPECT_EQ(CpVglobalScope, 0);
    EXPECT_EQ(node_ptr, CsFind(cur_list->nodes, "saturn"));
    EXPECT_TRUE(XtIsSensitive(servers->widget));
    Choose(scope->widget, "Global");
    EXPECT_EQ(CpVglobalScope, 1);
    EXPECT_FALSE(XtIsSensitive(servers->widget));

    // The disk type form: a model found by its first letters in lower case.
    VwStatsItem *type = Value(14);
    ASSERT_TRUE(type && type->widget);
    mxtest::Click(type->widget);
    Widget form = nullptr;
    ASSERT_TRUE(mxtest::PumpUntil([&] {
        form = XtNameToWidget(XtParent(sys_stats_widgets[12]), "*VTypeForm");
        return form != nullptr;
    }));
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(form); }));
    EXPECT_EQ(mxtest::ShellTitle(form), "Disk Type Selection");
    Widget box = XtNameToWidget(form, "selList");
    ASSERT_NE(box, nullptr);
    Widget list = XmSelectionBoxGetChild(box, XmDIALOG_LIST);
    const std::vector<std::string> texts = MxListItemTexts(list);
    ASSERT_GT(texts.size(), 1u);
    EXPECT_EQ(texts.front(), "UNKNOWN");
    std::string typed = texts.back().substr(0, 3);
    for (char &c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int expected = VwFirstMatching(texts, typed.c_str());
    ASSERT_GT(expected, 0);
    XmTextFieldSetString(XmSelectionBoxGetChild(box, XmDIALOG_TEXT), const_cast<char *>(typed.c_str()));
    mxtest::PumpPending();
    int *positions = nullptr;
    int selected = 0;
    ASSERT_TRUE(XmListGetSelectedPos(list, &positions, &selected));
    ASSERT_EQ(selected, 1);
    EXPECT_EQ(positions[0], expected + 1);
    XtFree(reinterpret_cast<char *>(positions));
    mxtest::Snap(form, "planner_disk_type_form");
    mxtest::Click(XmSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON));
    Settle(XtDisplay(form));
    std::string model = texts[static_cast<std::size_t>(expected)];
    model = model.substr(0, model.find(" -- "));
    EXPECT_EQ(mxtest::LabelOf(type->widget), model);
    EXPECT_FALSE(mxtest::IsShown(form));
    Press(14);
    EXPECT_EQ(record->Disk()->disk_type, LibFindDiskInDatabase(model.c_str(), 0));
    EXPECT_EQ(CsConfigModified(), 1);
}

// The window follows the view: closing the view of the object it shows
// closes it; the Customize menu's attribute choice for the object's group
// shows it again with the attributes chosen.
TEST_F(DeviceStatisticsTest, TheWindowFollowsItsViewAndTheCustomizeChoice) {
    VwObject *disk = FindRecord("saturn_sd1", Io());
    ASSERT_NE(disk, nullptr);
    DoubleClick(disk);
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    ASSERT_EQ(current_object, disk);
    const auto headings = [] {
        int count = 0;
        for (const VwStatsItem &item : stats_obj.items) count += item.item_type == VW_ITEM_HEADING;
        return count;
    };
    EXPECT_EQ(headings(), 3);

    // The I/O view's Customize entry for disks, every attribute cleared,
    // then every one set.
    Widget menu = XtNameToWidget(Shell(VW_IO_VIEW), "*IoWindow_cust_menu");
    ASSERT_NE(menu, nullptr);
    XtCallCallbacks(menu, XmNmapCallback, nullptr);
    Widget disks = XtNameToWidget(Shell(VW_IO_VIEW), "*IoWindow_cust_group4");
    ASSERT_NE(disks, nullptr);
    const auto choose_all = [&](Boolean on) {
        XtCallCallbacks(disks, XmNactivateCallback, nullptr);
        mxtest::PumpPending();
        ASSERT_NE(selection_form, nullptr);
        for (Widget t : AttributeToggles()) XmToggleButtonGadgetSetState(t, on, True);
        nodeMenuButtonCb(disks, reinterpret_cast<XtPointer>(1L), nullptr);
        mxtest::PumpPending();
    };
    choose_all(False);
    EXPECT_TRUE(WindowUp());
    EXPECT_EQ(current_object, disk);
    EXPECT_EQ(headings(), 0);
    choose_all(True);
    EXPECT_TRUE(WindowUp());
    EXPECT_EQ(headings(), 3);
    EXPECT_EQ(Text(0), "saturn_sd1");

    // The view closed from its window: the window goes with its object.
    VwViewCloseCb(Area(VW_IO_VIEW), nullptr, nullptr);
    mxtest::PumpPending();
    EXPECT_FALSE(WindowUp());
    EXPECT_EQ(current_object, nullptr);
}

TEST_F(DeviceStatisticsTest, ADiskDeletedWhileShownClosesTheWindow) {
    VwObject *disk = FindRecord("saturn_sd2", Io());
    ASSERT_NE(disk, nullptr);
    VwDisplayObjectInfo(disk, disk->model, disk->kind);
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    LibDeleteDisk(nullptr, "saturn_sd2");
    mxtest::PumpPending();
    EXPECT_EQ(CsFind(cur_list->disks, "saturn_sd2"), nullptr);
    EXPECT_FALSE(WindowUp());
    EXPECT_EQ(stats_obj.record, nullptr);
    EXPECT_EQ(current_object, nullptr);
    // Nothing is left to apply.
    VwStatsApplyCb(nullptr, nullptr, nullptr);
    EXPECT_EQ(FindRecord("saturn_sd2", Io()), nullptr);
}

TEST_F(DeviceStatisticsTest, AnotherOsRefillsTheCpuMenus) {
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    VwObject *node = FindRecord("saturn", View());
    ASSERT_NE(node, nullptr);
    // Two HP-UX models chosen in the CPU Models window are what the model
    // menu offers for HP-UX, in the window's order.
    ASSERT_TRUE(new_cpu_db[9] || CsCreateCpuList(9));
    std::vector<std::string> models;
    for (int i = cpu_db_count[9]; i >= 1 && models.size() < 2; --i)
        if (const char *name = new_cpu_db[9][i].model; name && *name && std::string(name).compare(0, 6, "UNKNOW") != 0 &&
                                                        std::find(models.begin(), models.end(), name) == models.end())
            models.push_back(name);
    ASSERT_EQ(models.size(), 2u);
    std::string chosen = models[0] + "," + models[1];
    char *const saved_list = CpVcpuhpuxlist;
    CpVcpuhpuxlist = chosen.data();
    ASSERT_NE(BringUpCpuModelWindow(MxTraceParent(Area(VW_NETWORK_VIEW)), 0, nullptr), nullptr);
    VwDisplayObjectInfo(node, node->model, node->kind);
    CpVcpuhpuxlist = saved_list;
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    VwStatsItem *os = Value(3);
    VwStatsItem *model = Value(5);
    VwStatsItem *count = Value(6);
    ASSERT_TRUE(os && os->widget && model && model->widget && count && count->widget);
    EXPECT_EQ(VwGetOptSelection(os->widget), "Sun Solaris");
    EXPECT_EQ(MenuLabels(os->widget).size(), vw_os_menu_names.size());

    Choose(os->widget, "HP-UX");
    EXPECT_EQ(MenuLabels(model->widget), models);
    const std::string first = VwGetOptSelection(model->widget);
    EXPECT_EQ(first, models.front());
    int maximum = 0;
    LibGetCpuDbData(9, LibFindCpuInDatabase(first.c_str(), 0, 9), CPUDB_NCPU_B, &maximum);
    ASSERT_GE(maximum, 1);
    const std::vector<std::string> counts = MenuLabels(count->widget);
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(maximum));
    EXPECT_EQ(std::atoi(VwGetOptSelection(count->widget).c_str()), maximum);

    Press(14);
    EXPECT_EQ(saturn->os_type, 9);
    EXPECT_EQ(saturn->cpu_model, LibGetCpuDbCpuId(9, first.c_str()));
    EXPECT_EQ(saturn->ncpu, maximum);
    // Saturn was measured without a known model: the first one is declared.
    ASSERT_EQ(vtest::Messages().size(), 1u);
    EXPECT_EQ(vtest::Messages().front().key, "CPU_MODEL_DECLARED");
}

TEST_F(DeviceStatisticsTest, TheWindowOpensTheAttributesOfItsGroupAndTheCpuModels) {
    // A disk's window: "Attributes..." opens the choice of the disks' group.
    VwObject *disk = FindRecord("saturn_sd0", Io());
    ASSERT_NE(disk, nullptr);
    DoubleClick(disk);
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    EXPECT_FALSE(XtIsManaged(sys_stats_widgets[17])) << "no CPU model shown";
    Widget attributes = XtNameToWidget(sys_stats_widgets[12], "*stats_attributes");
    ASSERT_NE(attributes, nullptr);
    mxtest::Click(attributes);
    ASSERT_TRUE(mxtest::PumpUntil([] { return selection_form != nullptr; }));
    EXPECT_EQ(netlibindex, VwStatsView());
    ASSERT_GE(netlibindex, 1);
    EXPECT_EQ(customize_mask_ptr[0], &DrawLib[static_cast<std::size_t>(netlibindex)].customize_masks[4]);

    // A node's window: "CPU Models..." opens the CPU Models window.
    VwObject *node = FindRecord("saturn", View());
    ASSERT_NE(node, nullptr);
    VwDisplayObjectInfo(node, node->model, node->kind);
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    ASSERT_TRUE(XtIsManaged(sys_stats_widgets[17]));
    Press(17);
    Widget models = BringUpCpuModelWindow(nullptr, 0, nullptr);
    ASSERT_NE(models, nullptr);
    EXPECT_TRUE(XtIsManaged(models));
}

TEST_F(DeviceStatisticsTest, ANodesCpuModelAndUsers) {
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    // The model of the OS's database with the fewest CPUs, and saturn with
    // one CPU more than it allows.
    const int os = saturn->os_type;
    ASSERT_TRUE(new_cpu_db[os] || CsCreateCpuList(os));
    int smallest = 0, fewest = 0;
    for (int i = 1; i <= cpu_db_count[os]; ++i) {
        int maximum = 0;
        LibGetCpuDbData(os, i, CPUDB_NCPU_B, &maximum);
        if (maximum >= 1 && (!smallest || maximum < fewest) && i != saturn->cpu_model) {
            smallest = i;
            fewest = maximum;
        }
    }
    ASSERT_GT(smallest, 0);
    saturn->ncpu = fewest + 1;
    VwObject *node = FindRecord("saturn", View());
    ASSERT_NE(node, nullptr);
    const char *name = nullptr;
    LibGetCpuDbData(os, smallest, CPUDB_MODEL, &name);
    ASSERT_NE(name, nullptr);
    // The model menu offers what the CPU Models window holds for saturn's
    // system: the model in use, and one more once it is chosen there.
    VwDisplayObjectInfo(node, node->model, node->kind);
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    VwStatsItem *model = Value(5);
    ASSERT_TRUE(model && model->widget);
    EXPECT_EQ(MxGetOptMenuItem(model->widget, name), nullptr) << name;
    std::string chosen = name;
    char *const saved_list = CpVcpusolarislist;
    CpVcpusolarislist = chosen.data();
    ASSERT_NE(BringUpCpuModelWindow(MxTraceParent(Area(VW_NETWORK_VIEW)), 0, nullptr), nullptr);
    VwDisplayObjectInfo(node, node->model, node->kind);
    CpVcpusolarislist = saved_list;
    ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
    mxtest::Snap(sys_stats_widgets[12], "planner_device_statistics_saturn");
    model = Value(5);
    ASSERT_TRUE(model && model->widget);
    Widget button = MxGetOptMenuItem(model->widget, name);
    ASSERT_NE(button, nullptr) << name;
    XtVaSetValues(model->widget, XmNmenuHistory, button, nullptr);
    XtCallCallbacks(button, XmNactivateCallback, nullptr);
    Press(14);
    EXPECT_EQ(saturn->cpu_model, LibGetCpuDbCpuId(os, name));
    EXPECT_EQ(saturn->ncpu, fewest);
    EXPECT_EQ(CsConfigModified(), 1);

    // Users on a node without users.
    saturn->node_users = 0;
    VwDisplayObjectInfo(node, node->model, node->kind);
    TypeInto(34, "20");
    Press(14);
    EXPECT_TRUE(Reported("CANT_ADD_USERS"));
}

// Saturn was measured without a known processor model. Its first model
// says what it was and keeps the load; the next one, rated otherwise, runs
// that load by the two ratings. Its CPU count may be anything the database
// holds for some model, and twice the processors halve their utilisation.
TEST_F(DeviceStatisticsTest, AMeasuredNodesCpuModelAndCount) {
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    ASSERT_EQ(saturn->cpu_model, 0);
    ASSERT_EQ(saturn->ncpu, 4);
    const int os = saturn->os_type;
    const int v440 = LibGetCpuDbCpuId(os, "Sun-Fire-V440"), e6900 = LibGetCpuDbCpuId(os, "Sun-Fire-E6900");
    ASSERT_TRUE(v440 > 0 && e6900 > 0);
    const int largest = LibCpuDbLargestCount(os);
    ASSERT_GT(largest, 4);
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    const double measured = saturn->cpu_util;
    ASSERT_GT(measured, 20.0);

    std::string chosen = "Sun-Fire-V440,Sun-Fire-E6900";
    char *const saved_list = CpVcpusolarislist;
    CpVcpusolarislist = chosen.data();
    ASSERT_NE(BringUpCpuModelWindow(MxTraceParent(Area(VW_NETWORK_VIEW)), 0, nullptr), nullptr);
    CpVcpusolarislist = saved_list;
    VwObject *node = FindRecord("saturn", View());
    ASSERT_NE(node, nullptr);
    auto open = [&] {
        VwDisplayObjectInfo(node, node->model, node->kind);
        ASSERT_TRUE(mxtest::PumpUntil(WindowUp));
        ASSERT_TRUE(Value(5) && Value(5)->widget && Value(6) && Value(6)->widget);
    };
    auto count = [](int n) {
        char label[16];
        std::snprintf(label, sizeof label, "%10d", n);
        return std::string(label);
    };
    auto apply_and_run = [&] {
        vtest::Messages().clear();
        Press(14);
        EXPECT_EQ(CsRunAnalyticalModel(), 1);
        return saturn->cpu_util;
    };

    // Any count from 1 to the largest, the node's own chosen; 8 halves the
    // utilisation of 4, the largest and 1 are taken too.
    open();
    EXPECT_EQ(VwGetOptSelection(Value(5)->widget), "UNKNOWN");
    EXPECT_EQ(MenuLabels(Value(6)->widget).size(), static_cast<std::size_t>(largest));
    EXPECT_EQ(VwGetOptSelection(Value(6)->widget), count(4));
    Choose(Value(6)->widget, count(8).c_str());
    EXPECT_NEAR(apply_and_run(), measured / 2.0, 2.0);
    EXPECT_EQ(saturn->ncpu, 8);
    EXPECT_FALSE(Reported("INVLD_NUM_CPU"));
    for (int n : {largest, 1, 4}) {
        open();
        Choose(Value(6)->widget, count(n).c_str());
        Press(14);
        EXPECT_EQ(saturn->ncpu, n);
        EXPECT_FALSE(Reported("INVLD_NUM_CPU")) << n;
    }
    EXPECT_EQ(saturn->cpu_model, 0);

    // The first model: a declaration, the load as measured.
    open();
    Choose(Value(5)->widget, "Sun-Fire-V440");
    EXPECT_NEAR(apply_and_run(), measured, 0.01);
    EXPECT_TRUE(Reported("CPU_MODEL_DECLARED", "saturn"));
    EXPECT_EQ(saturn->cpu_model, v440);
    EXPECT_EQ(saturn->ncpu, 4);

    // The next: old rating / new rating of the time, four processors kept.
    open();
    Choose(Value(5)->widget, "Sun-Fire-E6900");
    Choose(Value(6)->widget, count(4).c_str());
    const double faster = apply_and_run();
    EXPECT_FALSE(Reported("CPU_MODEL_DECLARED"));
    EXPECT_EQ(saturn->cpu_model, e6900);
    double old_rating = 0, new_rating = 0;
    LibGetCpuDbData(os, v440, CPUDB_VALUE, &old_rating);
    LibGetCpuDbData(os, e6900, CPUDB_VALUE, &new_rating);
    ASSERT_TRUE(old_rating > 0 && new_rating > old_rating);
    EXPECT_NEAR(faster, measured * old_rating / new_rating, 0.05);
}


TEST_F(ViewWindowsTest, AttributeLabelsOfAllClassesOfOneAndNone) {
    ASSERT_TRUE(pltest::LoadSample());
    ASSERT_EQ(CsBaseModel(), 1);
    Show();
    // The network view: saturn's utilisation.
    Widget net_attribute = view_widgets[static_cast<std::size_t>(VwAttributeMenuSlot(VW_NETWORK_VIEW))];
    ASSERT_NE(net_attribute, nullptr);
    VwObject *saturn = FindRecord("saturn", View());
    ASSERT_NE(saturn, nullptr);
    CsNode *node = saturn->Node();
    ASSERT_NE(node, nullptr);
    Choose(net_attribute, "Utilization");
    EXPECT_EQ(VwMetricLabelText(saturn), VwAttributeLabelText(&node->cpu_util, 1, ""));
    Choose(net_attribute, "None");
    EXPECT_FALSE(XtIsManaged(saturn->metric_label));

    // Saturn's I/O view.
    Zoom(saturn, 24, VW_NETWORK_VIEW);
    ASSERT_NE(View(VW_IO_VIEW), nullptr);
    Widget attribute = view_widgets[static_cast<std::size_t>(VwAttributeMenuSlot(VW_IO_VIEW))];
    Widget workload = view_widgets[static_cast<std::size_t>(VwWorkloadMenuSlot(VW_IO_VIEW))];
    ASSERT_TRUE(attribute && workload);
    VwCreateWorkloadOptionMenu(Area(VW_IO_VIEW));
    EXPECT_NE(MxGetOptMenuItem(workload, "Oracle"), nullptr);
    EXPECT_EQ(GetSelectedAttribute(VW_IO_VIEW), 0);

    Choose(attribute, "Utilization");
    EXPECT_EQ(GetSelectedAttribute(VW_IO_VIEW), 1);
    int labelled = 0;
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (const VwObject *o = View(VW_IO_VIEW)->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            if (o->kind == VW_IO_BUS || o->kind == VW_CHANNEL) continue;
            ASSERT_NE(o->metric_label, nullptr) << o->Name();
            EXPECT_TRUE(XtIsManaged(o->metric_label)) << o->Name();
            const std::string text = VwMetricLabelText(o);
            EXPECT_TRUE(text == "0.00" || text.ends_with(" %")) << o->Name() << " " << text;
            ++labelled;
        }
    EXPECT_GT(labelled, 3);
    // No label lies over another object's icon (the disks stand side by side).
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (const VwObject *o = View(VW_IO_VIEW)->rows[static_cast<std::size_t>(r)]; o; o = o->next) {
            if (!o->metric_label || !XtIsManaged(o->metric_label)) continue;
            Position lx = 0, ly = 0;
            Dimension lw = 0, lh = 0;
            XtVaGetValues(o->metric_label, XmNx, &lx, XmNy, &ly, XmNwidth, &lw, XmNheight, &lh, nullptr);
            for (int r2 = 1; r2 <= VW_LAST_ROW; ++r2)
                for (const VwObject *other = View(VW_IO_VIEW)->rows[static_cast<std::size_t>(r2)]; other;
                     other = other->next) {
                    if (other == o || !other->icon || VwObjMode(other->kind) == VW_MODE_BUS) continue;
                    const bool apart = lx + lw <= other->x || other->x2 <= lx || ly + lh <= other->y || other->y2 <= ly;
                    EXPECT_TRUE(apart) << o->Name() << "'s label over " << other->Name();
                }
        }
    VwObject *disk = FindRecord("saturn_sd0", View(VW_IO_VIEW));
    ASSERT_TRUE(disk && disk->Device());
    EXPECT_EQ(VwMetricLabelText(disk), VwAttributeLabelText(disk->Device()->stats, 1, ""));
    mxtest::Snap(Area(VW_IO_VIEW), "view_io_utilisation_labels");

    // One class: the class's entry of the disk.
    Choose(workload, "Oracle");
    const CsClass *oracle = CsFind(cur_list->total_node_record->classes, "Oracle");
    ASSERT_NE(oracle, nullptr);
    const CsNodeDisk *entry = CsFind(oracle->disks, "saturn_sd0");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(VwMetricLabelText(disk), VwAttributeLabelText(entry->stats, 1, ""));
    Choose(attribute, "Response");
    EXPECT_EQ(VwMetricLabelText(disk), VwAttributeLabelText(entry->stats, 4, ""));

    // None hides every label.
    Choose(attribute, "None");
    for (int r = 1; r <= VW_LAST_ROW; ++r)
        for (const VwObject *o = View(VW_IO_VIEW)->rows[static_cast<std::size_t>(r)]; o; o = o->next)
            EXPECT_TRUE(!o->metric_label || !XtIsManaged(o->metric_label)) << o->Name();
    Choose(workload, "Total");
}


// ------------------------------------------------------------- disk sets

// Saturn's I/O view with the disk menu; disks are chosen and the menu's
// items pressed as the menu posted over one of them would.
class DiskSetTest : public ViewEditingTest {
  protected:
    static VwObject *Disk(const char *name) { return FindRecord(name, Io()); }
    // Selects the disks in order (the last the newest) and posts the disk
    // menu for the newest through a press on its button.
    static void SelectAndPost(std::initializer_list<const char *> names) {
        VwSelectionRemoveCb(nullptr);
        VwObject *last = nullptr;
        for (const char *name : names) {
            last = Disk(name);
            ASSERT_NE(last, nullptr) << name;
            VwHighlightSelection(IoArea(), last);
        }
        ASSERT_NE(diskpopup, nullptr);
        XButtonEvent press{};
        press.type = ButtonPress;
        press.button = Button3;
        press.subwindow = XtWindow(last->icon);
        press.x_root = 100;
        press.y_root = 100;
        master = nullptr;
        VwPostDiskMenu(IoArea(), diskpopup, &press);
        ASSERT_EQ(master, last);
        XtUnmanageChild(diskpopup);
    }
    static Widget Item(const char *label) {
        Widget item = XtNameToWidget(diskpopup, (std::string("*") + label).c_str());
        EXPECT_NE(item, nullptr) << label;
        return item;
    }
    static bool Sensitive(const char *label) { return XtIsSensitive(Item(label)); }
    static void Group(int code) {
        static const char *const labels[] = {"", "Create New Diskset", "Add Members to Diskset",
                                             "Display Members Of Diskset", "Remove Members From Diskset"};
        XtCallCallbacks(Item(labels[code]), XmNactivateCallback, nullptr);
        mxtest::PumpPending();
    }
    // The class's I/O visits to the disk in the scenario's totals.
    static double Visits(const CsClass *cls, const char *disk) {
        const CsNodeDisk *entry = cls ? CsFind(cls->disks, disk) : nullptr;
        return entry ? entry->Io()->io_visits : 0.0;
    }
    // Takes every visit off the disk, at every level of the scenario.
    static void Unload(const char *disk) {
        const auto clear = [&](CsDeviceRecord *entry) {
            if (entry) entry->Io()->io_visits = entry->Io()->pf_visits = 0.0;
        };
        const auto node = [&](CsNode *n) {
            clear(CsFind(n->disks, disk));
            for (CsClass *cls = n->classes; cls; cls = cls->Next()) {
                clear(CsFind(cls->disks, disk));
                for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) clear(CsFind(sub->disks, disk));
            }
        };
        clear(CsFind(cur_list->disks, disk));
        for (CsNode *n = cur_list->nodes; n; n = n->Next()) node(n);
        node(cur_list->total_node_record);
    }
    static std::vector<std::string> Members(const char *set) {
        std::vector<std::string> names;
        for (CsDeviceRecord *c = CsDiskMembers(CsFind(cur_list->disks, set)); c; c = c->Next())
            names.emplace_back(c->name);
        return names;
    }
};

TEST_F(DiskSetTest, CreateMakesTheMasterAndMovesTheMembersIo) {
    struct Case {
        const char *member;   // selected with the pivot, or none
        const char *pivot;
        int pivot_type;
        const char *master;
        int master_type;
    };
    const Case cases[] = {{"saturn_sd1", "saturn_sd0", 0, "DS$saturn_sd0", 2},
                          {nullptr, "saturn_sd2", 1, "ST$saturn_sd2", 3}};
    for (const Case &c : cases) {
        CsDisk *pivot = CsFind(cur_list->disks, c.pivot);
        ASSERT_NE(pivot, nullptr);
        pivot->Disk()->diskset_type = c.pivot_type;
        std::vector<std::string> joined = {c.pivot};
        if (c.member) {
            CsFind(cur_list->disks, c.member)->Disk()->disk_type = pivot->Disk()->disk_type;
            joined.insert(joined.begin() + 1, c.member);
        }
        std::vector<double> before;
        for (const CsClass *cls = cur_list->total_node_record->classes; cls; cls = cls->Next()) {
            double sum = 0;
            for (const std::string &d : joined) sum += Visits(cls, d.c_str());
            before.push_back(sum);
        }
        ASSERT_FALSE(before.empty());

        if (c.member)
            SelectAndPost({c.member, c.pivot});
        else
            SelectAndPost({c.pivot});
        EXPECT_TRUE(Sensitive("Create New Diskset"));
        EXPECT_FALSE(Sensitive("Display disk master"));
        if (c.pivot_type == 0) {
            XtManageChild(diskpopup);
            mxtest::PumpPending();
            mxtest::Snap(XtParent(diskpopup), "view_disk_menu");
            XtUnmanageChild(diskpopup);
            mxtest::PumpPending();
        }
        vtest::Messages().clear();
        Group(1);
        EXPECT_FALSE(Reported("DISK_NOT_SAME_TYPE"));

        VwObject *object = FindRecord(c.master, Io());
        ASSERT_NE(object, nullptr) << c.master;
        CsDisk *set = CsFind(cur_list->disks, c.master);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(object->model, set);
        EXPECT_EQ(set->Disk()->diskset_type, c.master_type);
        EXPECT_EQ(set->Disk()->disk_type, pivot->Disk()->disk_type);
        EXPECT_EQ(set->owner, pivot->owner);
        std::vector<std::string> members = Members(c.master);
        std::sort(members.begin(), members.end());
        EXPECT_EQ(members, joined);
        EXPECT_EQ(set->Disk()->diskset_size, static_cast<int>(joined.size()));
        std::size_t i = 0;
        for (const CsClass *cls = cur_list->total_node_record->classes; cls; cls = cls->Next(), ++i) {
            for (const std::string &d : joined) EXPECT_DOUBLE_EQ(Visits(cls, d.c_str()), 0.0) << cls->name << d;
            EXPECT_NEAR(Visits(cls, c.master), before[i], 1e-9) << cls->name;
        }
        EXPECT_EQ(VwSelectedCount(), 0);
        EXPECT_EQ(master, nullptr);

        // A member's menu offers its master, not a new set.
        SelectAndPost({c.pivot});
        EXPECT_FALSE(Sensitive("Create New Diskset"));
        EXPECT_TRUE(Sensitive("Display disk master"));
        SelectAndPost({c.master});
        EXPECT_TRUE(Sensitive("Add Members to Diskset"));
        EXPECT_FALSE(Sensitive("Move disk to another Server"));
    }
    VwSelectionRemoveCb(nullptr);
    mxtest::Snap(Shell(VW_IO_VIEW), "view_io_diskset_masters");
}

TEST_F(DiskSetTest, CandidatesAreCheckedBeforeAnythingChanges) {
    CsDisk *sd0 = CsFind(cur_list->disks, "saturn_sd0");
    CsDisk *sd1 = CsFind(cur_list->disks, "saturn_sd1");
    CsDisk *sd2 = CsFind(cur_list->disks, "saturn_sd2");
    ASSERT_TRUE(sd0 && sd1 && sd2);
    // Another disk model only warns: the set forms.
    sd1->Disk()->disk_type = sd0->Disk()->disk_type + 1;
    SelectAndPost({"saturn_sd1", "saturn_sd0"});
    vtest::Messages().clear();
    Group(1);
    EXPECT_TRUE(Reported("DISK_NOT_SAME_TYPE"));
    ASSERT_NE(CsFind(cur_list->disks, "DS$saturn_sd0"), nullptr);
    EXPECT_EQ(Members("DS$saturn_sd0").size(), 2U);

    // A candidate already in a set refuses the whole action.
    const double sd2_visits = Visits(cur_list->total_node_record->classes, "saturn_sd2");
    SelectAndPost({"saturn_sd1", "saturn_sd2"});
    vtest::Messages().clear();
    Group(1);
    EXPECT_TRUE(Reported("ALREADY_DISKSET_MEMBER"));
    EXPECT_EQ(CsFind(cur_list->disks, "DS$saturn_sd2"), nullptr);
    EXPECT_EQ(FindRecord("DS$saturn_sd2", Io()), nullptr);
    EXPECT_EQ(LibDisksetGetMaster(cur_list, sd2), nullptr);
    EXPECT_DOUBLE_EQ(Visits(cur_list->total_node_record->classes, "saturn_sd2"), sd2_visits);
    EXPECT_EQ(Members("DS$saturn_sd0").size(), 2U);

    // A selected object of another kind refuses without a message.
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(IoArea(), FindRecord("saturn_SCSI-0", Io()));
    VwHighlightSelection(IoArea(), Disk("saturn_sd2"));
    vtest::Messages().clear();
    EXPECT_EQ(canFormDiskSets(&recordInfo, &backuprecordInfo, Disk("saturn_sd2"), 0), 0);
    EXPECT_TRUE(vtest::Messages().empty());
    // No pivot, no set.
    EXPECT_EQ(canFormDiskSets(&recordInfo, &backuprecordInfo, nullptr, 0), 0);
}

TEST_F(DiskSetTest, DisplayRemoveAndCreateAgain) {
    SelectAndPost({"saturn_sd1", "saturn_sd0"});
    Group(1);
    VwObject *set_object = FindRecord("DS$saturn_sd0", Io());
    ASSERT_NE(set_object, nullptr);
    CsDisk *set = CsFind(cur_list->disks, "DS$saturn_sd0");
    CsFind(cur_list->disks, "saturn_sd1")->owner = nullptr;

    // Display Members: the members selected and listed with their servers.
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(IoArea(), set_object);
    master = set_object;
    Group(3);
    EXPECT_EQ(VwSelectedCount(), 3);
    Widget table = nullptr;
    for (Widget top = XtParent(diskpopup); top && !table; top = XtParent(top))
        table = XtNameToWidget(top, "*ViewDiskset*DisksetTable");
    ASSERT_NE(table, nullptr);
    const XrtTblCellValueBlock cells = XrtTblGetCellValues(table);
    ASSERT_EQ(cells.rows, 2);
    const std::string server = CsFind(cur_list->disks, "saturn_sd0")->owner->name;
    EXPECT_EQ(cells.texts, (std::vector<std::string>{"saturn_sd0", server, "saturn_sd1", "Unknown"}));
    Widget dialog = table;
    while (dialog && std::string(XtName(dialog)) != "ViewDiskset") dialog = XtParent(dialog);
    ASSERT_NE(dialog, nullptr);
    char *title = nullptr;
    XtVaGetValues(XtParent(dialog), XmNtitle, &title, nullptr);
    EXPECT_STREQ(title, "Logical device DS$saturn_sd0 ");
    mxtest::Snap(XtParent(dialog), "view_diskset_members");
    XtCallCallbacks(XtNameToWidget(dialog, "*Close"), XmNactivateCallback, nullptr);
    mxtest::PumpPending();

    // Remove one member, then the other: the master goes with the last.
    SelectAndPost({"saturn_sd1", "DS$saturn_sd0"});
    EXPECT_TRUE(Sensitive("Remove Members From Diskset"));
    Group(4);
    EXPECT_EQ(Members("DS$saturn_sd0"), (std::vector<std::string>{"saturn_sd0"}));
    EXPECT_EQ(set->Disk()->diskset_size, 1);

    // Create when the master's object is already in the view reuses it.
    SelectAndPost({"saturn_sd1"});
    Group(1);
    ASSERT_NE(FindRecord("DS$saturn_sd1", Io()), nullptr);
    CsDisk *second = CsFind(cur_list->disks, "DS$saturn_sd1");
    const int objects = Objects(VW_IO_VIEW);
    LibDisksetDelete(second, CsFind(cur_list->disks, "saturn_sd1"));
    SelectAndPost({"saturn_sd1"});
    Group(1);
    EXPECT_EQ(Objects(VW_IO_VIEW), objects);
    EXPECT_EQ(CsFind(cur_list->disks, "DS$saturn_sd1"), second);
    EXPECT_EQ(second->Disk()->diskset_type, 2);
    EXPECT_EQ(Members("DS$saturn_sd1"), (std::vector<std::string>{"saturn_sd1"}));

    // The last member out deletes the master; the store keeps a master
    // that still carries its members' load.
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(IoArea(), Disk("saturn_sd0"));
    VwHighlightSelection(IoArea(), FindRecord("DS$saturn_sd0", Io()));
    master = FindRecord("DS$saturn_sd0", Io());
    vtest::Messages().clear();
    Group(4);
    EXPECT_TRUE(Reported("NODISK_DELETE"));
    EXPECT_TRUE(Members("DS$saturn_sd0").empty());
    ASSERT_NE(FindRecord("DS$saturn_sd0", Io()), nullptr);

    // A set whose members carried no load goes with its last member.
    Unload("saturn_sd2");
    SelectAndPost({"saturn_sd2"});
    Group(1);
    ASSERT_NE(FindRecord("DS$saturn_sd2", Io()), nullptr);
    SelectAndPost({"saturn_sd2", "DS$saturn_sd2"});
    vtest::Messages().clear();
    Group(4);
    EXPECT_TRUE(Reported("OBJECT_DELETED", "DS$saturn_sd2"));
    EXPECT_EQ(FindRecord("DS$saturn_sd2", Io()), nullptr);
    EXPECT_EQ(CsFind(cur_list->disks, "DS$saturn_sd2"), nullptr);
    EXPECT_NE(CsFind(cur_list->disks, "saturn_sd2"), nullptr);
    EXPECT_EQ(VwSelectedCount(), 0);
}

TEST_F(DiskSetTest, MovedDisksLandInARowFromThePress) {
    SelectAndPost({"saturn_sd2", "saturn_sd1", "saturn_sd0"});
    VwSelectionRemoveCb(nullptr);
    for (const char *name : {"saturn_sd2", "saturn_sd1", "saturn_sd0"}) VwHighlightSelection(IoArea(), Disk(name));
    XtCallCallbacks(Item("Move disk to another Server"), XmNactivateCallback, nullptr);
    EXPECT_EQ(data.mode, 30);
    EXPECT_EQ(disk_move_pending, 1);
    const auto [x, y] = FreeSpot(1);
    MoveTo(IoArea(), x, y);
    ButtonAt(IoArea(), 1, true);
    ButtonAt(IoArea(), 1, false);
    EXPECT_EQ(disk_move_pending, 0);
    EXPECT_EQ(data.mode, 0);
    EXPECT_EQ(VwSelectedCount(), 0);
    const int column = x / VW_COLUMN_PITCH, row = y / VW_ROW_PITCH + 1;
    int k = 0;
    for (const char *name : {"saturn_sd0", "saturn_sd1", "saturn_sd2"}) {
        const VwObject *d = Disk(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->x, (column + k) * VW_COLUMN_PITCH + 25) << name;
        EXPECT_EQ(d->y, (row - 1) * VW_ROW_PITCH + 10) << name;
        EXPECT_EQ(d->model, CsFind(cur_list->disks, name)) << name;
        ++k;
    }
    mxtest::Snap(Shell(VW_IO_VIEW), "view_io_disks_moved");
}

// Disks selected in saturn's I/O view and moved with a press in its
// system view leave the I/O view and are drawn in the system view, still
// the same records with the same servers.
TEST_F(DiskSetTest, DisksMovedIntoAnotherViewLeaveTheirFirstView) {
    Zoom(FindRecord("saturn", View()), 23, VW_NETWORK_VIEW);
    VwRowTable *system = View(VW_SYSTEM_VIEW);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(FindRecord("saturn_sd0", system), nullptr);
    CsDisk *sd0 = CsFind(cur_list->disks, "saturn_sd0");
    const LibStorageRecord *server = sd0->owner;
    SelectAndPost({"saturn_sd1", "saturn_sd0"});
    XtCallCallbacks(Item("Move disk to another Server"), XmNactivateCallback, nullptr);
    ASSERT_EQ(disk_move_pending, 1);
    Widget area = Area(VW_SYSTEM_VIEW);
    XRaiseWindow(XtDisplay(area), XtWindow(Shell(VW_SYSTEM_VIEW)));
    Settle(XtDisplay(area));
    const int x = 2 * VW_COLUMN_PITCH + 30, y = 3 * VW_ROW_PITCH + 20;
    MoveTo(area, x, y);
    ButtonAt(area, 1, true);
    ButtonAt(area, 1, false);
    EXPECT_EQ(disk_move_pending, 0);
    EXPECT_EQ(data.mode, 0);
    EXPECT_EQ(VwSelectedCount(), 0);
    int column = 2;
    for (const char *name : {"saturn_sd0", "saturn_sd1"}) {
        EXPECT_EQ(Disk(name), nullptr) << name;
        const VwObject *moved = FindRecord(name, system);
        ASSERT_NE(moved, nullptr) << name;
        EXPECT_EQ(moved->model, CsFind(cur_list->disks, name)) << name;
        EXPECT_EQ(CsFind(cur_list->disks, name)->view_object, moved) << name;
        EXPECT_EQ(moved->x, column++ * VW_COLUMN_PITCH + 25) << name;
        EXPECT_EQ(moved->y, 3 * VW_ROW_PITCH + 10) << name;
        EXPECT_TRUE(mxtest::IsShown(moved->icon)) << name;
    }
    EXPECT_NE(Disk("saturn_sd2"), nullptr);
    EXPECT_EQ(sd0->owner, server);
    EXPECT_NE(CsFind(CsFind(cur_list->nodes, "saturn")->disks, "saturn_sd0"), nullptr);
    mxtest::Snap(Shell(VW_SYSTEM_VIEW), "view_system_disks_moved_in");
}

TEST_F(DiskSetTest, DeletingAScsiBusTakesItsChannelAndDisks) {
    for (const char *name : {"saturn_sd0", "saturn_sd1", "saturn_sd2"}) Unload(name);
    VwViewCloseCb(Area(VW_IO_VIEW), nullptr, nullptr);
    Zoom(FindRecord("saturn", View()), 23, VW_NETWORK_VIEW);
    Press(Shell(VW_SYSTEM_VIEW), "SystemWindow_on");
    VwRowTable *system = View(VW_SYSTEM_VIEW);
    VwObject *bus = FindRecord("saturn_SCSI-0", system);
    ASSERT_NE(bus, nullptr);
    ASSERT_NE(FindRecord("saturn_SCSI-0$CH", system), nullptr);
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(Area(VW_SYSTEM_VIEW), FindRecord("saturn_sd1", system));
    vtest::Messages().clear();
    EXPECT_EQ(_vwDeleteScsiOrDssiOrFcObject(bus), nullptr);
    // The disks first, then the bus, each from the model.
    std::vector<std::string> deleted;
    for (const vtest::Message &m : vtest::Messages())
        if (m.key == "OBJECT_DELETED") deleted.push_back(m.text.substr(m.text.find(' ') + 1));
    EXPECT_EQ(deleted, (std::vector<std::string>{"saturn_sd0 deleted from the model", "saturn_sd1 deleted from the model",
                                                 "saturn_sd2 deleted from the model",
                                                 "saturn_SCSI-0 deleted from the model"}));
    mxtest::PumpPending();
    for (const char *name : {"saturn_sd0", "saturn_sd1", "saturn_sd2"}) {
        EXPECT_EQ(CsFind(cur_list->disks, name), nullptr) << name;
        EXPECT_EQ(FindRecord(name, View(VW_SYSTEM_VIEW)), nullptr) << name;
    }
    EXPECT_EQ(FindRecord("saturn_SCSI-0$CH", View(VW_SYSTEM_VIEW)), nullptr);
    EXPECT_EQ(FindRecord("saturn_SCSI-0", View(VW_SYSTEM_VIEW)), nullptr);
    EXPECT_EQ(CsFind(cur_list->nets, "saturn_SCSI-0"), nullptr);
    EXPECT_EQ(VwSelectedCount(), 0);
    // The selected disk's entry went back to the pool once: two objects
    // selected now take two entries.
    VwHighlightSelection(nullptr, FindRecord("saturn", system));
    VwHighlightSelection(nullptr, FindRecord("saturn$IBUS", system));
    ASSERT_EQ(VwSelectedCount(), 2);
    EXPECT_NE(recordInfo.in_use, recordInfo.in_use->next);
}

TEST_F(DiskSetTest, SelectedDisksAreSelectedAgainWhenTheViewIsRebuilt) {
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(IoArea(), Disk("saturn_sd0"));
    VwHighlightSelection(IoArea(), Disk("saturn_sd2"));
    VwHighlightSelection(IoArea(), FindRecord("saturn_SCSI-0", Io()));
    VwResetView(VW_IO_VIEW);
    EXPECT_EQ(VwSelectedCount(), 0);
    EXPECT_EQ(LibCountRecordEntries(backuprecordInfo.in_use), 2);
    ASSERT_EQ(VwDisplayIOConfiguration(cur_list, "saturn", VW_IO_VIEW), 1);
    EXPECT_EQ(backuprecordInfo.in_use, nullptr);
    std::vector<std::string> selected;
    for (int i = 0; VwObject *o = VwSelectedObject(i); ++i) {
        EXPECT_EQ(FindRecord(o->Name(), Io()), o);
        selected.emplace_back(o->Name());
    }
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"saturn_sd0", "saturn_sd2"}));
    // Their labels show it, and show it no more once they are let go of.
    const Pixel plain = LabelBackground(Disk("saturn_sd1"));
    EXPECT_NE(LabelBackground(Disk("saturn_sd0")), plain);
    EXPECT_NE(LabelBackground(Disk("saturn_sd2")), plain);
    VwSelectionRemoveCb(nullptr);
    EXPECT_EQ(LabelBackground(Disk("saturn_sd0")), plain);
    EXPECT_EQ(LabelBackground(Disk("saturn_sd2")), plain);
}

TEST_F(DiskSetTest, TheSavedDiskListKeepsNamesExactly) {
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(IoArea(), Disk("saturn_sd0"));
    VwHighlightSelection(IoArea(), FindRecord("saturn_SCSI-0", Io()));
    VwHighlightSelection(IoArea(), Disk("saturn_sd1"));
    EXPECT_EQ(VwCreateDiskBackupList(), 1);
    EXPECT_EQ(VwCreateDiskBackupList(), 0);   // every name is there already
    EXPECT_EQ(LibCountRecordEntries(backuprecordInfo.in_use), 2);
    EXPECT_EQ(VwDeleteFromBackupList("SATURN_SD0"), 0);
    EXPECT_EQ(VwDeleteFromBackupList("saturn_sd0"), 1);
    EXPECT_EQ(VwDeleteFromBackupList("saturn_sd0"), 0);
    EXPECT_EQ(VwClearDiskBackupList(7), 7);
    EXPECT_EQ(backuprecordInfo.in_use, nullptr);
}

TEST_F(DiskSetTest, MoveDiskLoadTakesTheChosenShareToTheNamedDisk) {
    ASSERT_EQ(CsBaseModel(), 1);
    Show();
    const double util0 = CsFind(cur_list->disks, "saturn_sd0")->stats[0];
    const double util2 = CsFind(cur_list->disks, "saturn_sd2")->stats[0];
    ASSERT_GT(util0, 0.0);
    const CsClass *classes = cur_list->total_node_record->classes;
    std::vector<double> sd0, sd2;
    for (const CsClass *cls = classes; cls; cls = cls->Next()) {
        sd0.push_back(Visits(cls, "saturn_sd0"));
        sd2.push_back(Visits(cls, "saturn_sd2"));
    }
    SelectAndPost({"saturn_sd0"});
    Widget item = Item("Move diskload to another disk");
    XtCallCallbacks(item, XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    ASSERT_NE(bal_win, nullptr);
    Widget dialog = bal_win;
    XtCallCallbacks(item, XmNactivateCallback, nullptr);   // only raises it
    EXPECT_EQ(bal_win, dialog);
    mxtest::Snap(XtParent(bal_win), "view_move_disk_load");
    // OK with nothing chosen keeps the dialog.
    XmListDeselectAllItems(bal_list);
    vtest::Messages().clear();
    VwMoveDiskLoadOKCb(bal_win);
    EXPECT_TRUE(Reported("NO_SELECT"));
    ASSERT_EQ(bal_win, dialog);
    XmScaleSetValue(bal_scale, 50);
    XmString target = XmStringCreateLocalized(const_cast<char *>("saturn_sd2"));
    XmListSelectItem(bal_list, target, False);
    XmStringFree(target);
    vtest::Messages().clear();
    VwMoveDiskLoadOKCb(bal_win);
    EXPECT_EQ(bal_win, nullptr);
    int classes_moved = 0;
    for (const vtest::Message &m : vtest::Messages())
        if (m.text.find("Moved 50 % diskload from  saturn_sd0   to   saturn_sd2") != std::string::npos) ++classes_moved;
    int defs = 0;
    for (const LibStorageRecord *d = cur_list->class_defs; d; d = d->next) ++defs;
    EXPECT_EQ(classes_moved, defs);
    std::size_t i = 0;
    for (const CsClass *cls = classes; cls; cls = cls->Next(), ++i) {
        EXPECT_NEAR(Visits(cls, "saturn_sd0"), sd0[i] / 2, 1e-9) << cls->name;
        EXPECT_NEAR(Visits(cls, "saturn_sd2"), sd2[i] + sd0[i] / 2, 1e-9) << cls->name;
    }
    // Solved again: the load went from the one disk to the other.
    ASSERT_EQ(CsModel(cur_list, nullptr), 1);
    EXPECT_LT(CsFind(cur_list->disks, "saturn_sd0")->stats[0], util0);
    EXPECT_GT(CsFind(cur_list->disks, "saturn_sd2")->stats[0], util2);
}

TEST_F(DiskSetTest, TheTypeFormGivesTheSelectedDisksTheChosenModel) {
    SelectAndPost({"saturn_sd1", "saturn_sd0"});
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(IoArea(), Disk("saturn_sd1"));
    VwHighlightSelection(IoArea(), Disk("saturn_sd0"));
    XtCallCallbacks(Item("Change disk type"), XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    // The form belongs to the window of the disk menu that serves every
    // view: the one made last.
    Widget box = XtNameToWidget(MxTraceParent(diskpopup), "*selList");
    ASSERT_NE(box, nullptr);
    Widget form = XtParent(box);
    ASSERT_TRUE(XtIsManaged(form));
    Widget list = XmSelectionBoxGetChild(box, XmDIALOG_LIST);
    // OK with nothing chosen keeps the form.
    XmListDeselectAllItems(list);
    vtest::Messages().clear();
    mxtest::Click(XmSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON));
    Settle(XtDisplay(form));
    EXPECT_TRUE(Reported("NO_SELECT"));
    EXPECT_TRUE(XtIsManaged(form));
    const std::vector<std::string> texts = MxListItemTexts(list);
    ASSERT_GT(texts.size(), 1u);
    XmListSelectPos(list, static_cast<int>(texts.size()), False);
    std::string model = texts.back();
    if (const std::size_t cut = model.find(" -- "); cut != std::string::npos) model.resize(cut);
    vtest::Messages().clear();
    mxtest::Click(XmSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON));
    Settle(XtDisplay(form));
    for (const char *name : {"saturn_sd0", "saturn_sd1"}) {
        EXPECT_EQ(CsFind(cur_list->disks, name)->Disk()->disk_type, LibGetDiskID(model.c_str())) << name;
        EXPECT_TRUE(Reported("DEV_TYPE_CHANGED", name)) << name;
    }
    EXPECT_GT(LibGetDiskID(model.c_str()), 0);
}

TEST_F(DiskSetTest, ChangingTheTypeToAModelTheDatabaseLacksStoresZero) {
    VwSelectionRemoveCb(nullptr);
    VwHighlightSelection(IoArea(), Disk("saturn_sd0"));
    CsDisk *sd0 = CsFind(cur_list->disks, "saturn_sd0");
    sd0->Disk()->disk_type = 5;
    vtest::Messages().clear();
    EXPECT_EQ(VwChangeSelectedDiskTypes("Nobody", "NO-SUCH-DISK"), 1);
    EXPECT_EQ(sd0->Disk()->disk_type, 0);
    EXPECT_STREQ(sd0->Disk()->vendor, "Nobody");
    EXPECT_TRUE(Reported("DEV_TYPE_CHANGED"));
}



// ---------------------------------------------------------- Customize menu

class CustomizeTest : public DiskSetTest {
  protected:
    void SetUp() override {
        DiskSetTest::SetUp();
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path());
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd_);
        if (selection_form) nodeMenuButtonCb(nullptr, reinterpret_cast<XtPointer>(3L), nullptr);
        DiskSetTest::TearDown();
    }
    static void Customize(int tag) {
        CustomizeCb(IoArea(), &tag, nullptr);
        mxtest::PumpPending();
    }
    static std::string VaxList() {
        char *text = nullptr;
        LibGetResource("saturate", "CpuVaxList", &text);
        return text ? text : "";
    }

  private:
    vtest::TempDir folder_;
    std::filesystem::path old_cwd_;
};

TEST_F(CustomizeTest, SettingsFilesAreWrittenWholeAndReadBack) {
    LibPutResource("saturate", "CpuVaxList", "V3600,V6610");
    vtest::Messages().clear();
    Customize(5);
    EXPECT_TRUE(Reported("WRITING", ".cprc"));
    ASSERT_TRUE(std::filesystem::exists(".cprc"));
    LibPutResource("saturate", "CpuVaxList", "V4000");
    vtest::Messages().clear();
    Customize(6);
    EXPECT_TRUE(Reported("READ_RESOURCE", ".cprc"));
    EXPECT_EQ(VaxList(), "V3600,V6610");

    // A file of the user's choice (the file dialog's answer) is written,
    // then read back into the same settings.
    const std::string chosen = (std::filesystem::current_path() / "mine.dat").string();
    int code = 2;
    MxFileSelectData request{};
    request.selector = &code;
    request.selection = const_cast<char *>(chosen.c_str());
    LibPutResource("saturate", "CpuVaxList", "V7000");
    vtest::Messages().clear();
    customizeFileCb(nullptr, &request, nullptr);
    EXPECT_TRUE(Reported("WRITING", "mine.dat"));
    LibPutResource("saturate", "CpuVaxList", "V1");
    code = 1;
    customizeFileCb(nullptr, &request, nullptr);
    EXPECT_TRUE(Reported("READ_RESOURCE", "mine.dat"));
    EXPECT_EQ(VaxList(), "V7000");
    // A rejected request or one without a file does nothing.
    request.status = 1;
    vtest::Messages().clear();
    customizeFileCb(nullptr, &request, nullptr);
    EXPECT_TRUE(vtest::Messages().empty());

    // A write that fails reports why and no success.
    std::filesystem::create_directory("taken.dat");
    vtest::Messages().clear();
    EXPECT_EQ(VwWriteSettingsFile("taken.dat"), 0);
    EXPECT_TRUE(Reported("NOOPEN"));
    EXPECT_FALSE(Reported("WRITING"));

    // The benchmark entry: the benchmark dialog, or without reference
    // benchmarks a warning.
    vtest::Messages().clear();
    Customize(9);
    EXPECT_FALSE(Reported("UNDEFINED"));
    if (benchmark) {
        // The what-if library gave the views its dialog.
        const VwBenchmarkDialogHook hook = VwSetBenchmarkDialogHook(nullptr);
        EXPECT_NE(hook, nullptr);
        VwSetBenchmarkDialogHook(hook);
    } else {
        EXPECT_TRUE(Reported("NO_MERG_READ"));
    }
}

TEST_F(CustomizeTest, TheNetworkViewHasTheCustomizeMenuToo) {
    Widget top = MxTraceParent(Area(VW_NETWORK_VIEW));
    ASSERT_NE(top, nullptr);
    Widget nodes = XtNameToWidget(top, "*main_cust_group1");
    ASSERT_NE(nodes, nullptr) << "the main window's Customize menu";
    ASSERT_NE(XtNameToWidget(top, "*main_cust_11"), nullptr);
    VwPostCustomizeMenuCb(nodes, nullptr, nullptr);
    EXPECT_EQ(netlibindex, VW_NETWORK_VIEW);
    EXPECT_EQ(customize_button[VW_NETWORK_VIEW][1].widget, nodes);
    XtCallCallbacks(nodes, XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    ASSERT_NE(selection_form, nullptr);
    EXPECT_EQ(customize_mask_ptr[0], &DrawLib[VW_NETWORK_VIEW].customize_masks[1]);
}

TEST_F(CustomizeTest, TheAttributeDialogStoresTheChosenBitsPerView) {
    Widget area = Area(VW_NETWORK_VIEW);
    ASSERT_EQ(DrawLib[VW_NETWORK_VIEW].scope & VW_SCOPE_SYSTEMS, VW_SCOPE_SYSTEMS);
    VwPostCustomizeMenuCb(area, nullptr, nullptr);
    ASSERT_EQ(netlibindex, VW_NETWORK_VIEW);
    // The menu entry pressed: only its name and place are read.
    Widget entry = XtVaCreateWidget("Nodes...", xmPushButtonWidgetClass, XtParent(area), nullptr);
    int group = 1;   // nodes
    const VwMask offered_network = customize_button[VW_NETWORK_VIEW][1].mask;
    const VwMask offered_system = customize_button[VW_SYSTEM_VIEW][1].mask;
    ASSERT_NE(offered_network, VwMask{});
    ASSERT_NE(offered_system, VwMask{});
    VwMask &network = DrawLib[VW_NETWORK_VIEW].customize_masks[1];
    VwMask &system = DrawLib[VW_SYSTEM_VIEW].customize_masks[1];
    const VwMask network_before = network, system_before = system;
    const auto toggles = [] { return AttributeToggles(); };
    const auto open = [&] {
        VwCreateNodeMenuCb(entry, &group, nullptr);
        mxtest::PumpPending();
        EXPECT_NE(selection_form, nullptr);
    };

    // Cancel changes nothing.
    open();
    char *title = nullptr;
    XtVaGetValues(XtParent(selection_form), XmNtitle, &title, nullptr);
    EXPECT_STREQ(title, "Nodes Selections");
    mxtest::Snap(XtParent(selection_form), "view_attribute_selections");
    for (Widget t : toggles()) XmToggleButtonGadgetSetState(t, False, True);
    nodeMenuButtonCb(entry, reinterpret_cast<XtPointer>(3L), nullptr);
    EXPECT_EQ(selection_form, nullptr);
    EXPECT_EQ(network, network_before);
    EXPECT_EQ(system, system_before);

    // Every toggle cleared and OK: both views' masks of the group empty.
    open();
    for (Widget t : toggles()) XmToggleButtonGadgetSetState(t, False, True);
    nodeMenuButtonCb(entry, reinterpret_cast<XtPointer>(1L), nullptr);
    EXPECT_EQ(network, VwMask{});
    EXPECT_EQ(system, VwMask{});

    // Every toggle set and OK: each view takes the bits it offers.
    open();
    for (Widget t : toggles()) XmToggleButtonGadgetSetState(t, True, True);
    nodeMenuButtonCb(entry, reinterpret_cast<XtPointer>(1L), nullptr);
    EXPECT_EQ(network, offered_network);
    EXPECT_EQ(system, offered_system);
    XtDestroyWidget(entry);
}

TEST_F(CustomizeTest, TheIoViewsMenuOffersTheGroupsWithAttributes) {
    Widget menu = XtNameToWidget(Shell(VW_IO_VIEW), "*IoWindow_cust_menu");
    ASSERT_NE(menu, nullptr);
    XtCallCallbacks(menu, XmNmapCallback, nullptr);
    EXPECT_EQ(netlibindex, VW_IO_VIEW);
    int offered = 0;
    for (int g = 0; g < VW_MASK_GROUPS; ++g) {
        const VwCustomizeButton &b = customize_button[VW_IO_VIEW][g];
        const std::string name = "*IoWindow_cust_group" + std::to_string(g);
        EXPECT_EQ(b.widget, XtNameToWidget(Shell(VW_IO_VIEW), name.c_str())) << g;
        const bool has = b.mask != VwMask{};
        EXPECT_EQ(XtIsSensitive(b.widget) != 0, has) << g;
        EXPECT_EQ(b.disabled, has ? 0 : 1) << g;
        offered += has;
    }
    EXPECT_GT(offered, 0);
    EXPECT_LT(offered, VW_MASK_GROUPS);
    // The disks' entry opens the dialog for the I/O view's disks.
    XtCallCallbacks(customize_button[VW_IO_VIEW][4].widget, XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    ASSERT_NE(selection_form, nullptr);
    EXPECT_EQ(customize_mask_ptr[0], &DrawLib[VW_IO_VIEW].customize_masks[4]);
    EXPECT_EQ(customize_mask_ptr[1], nullptr);
}

TEST_F(CustomizeTest, HotDevicesListsWhatIsOverItsThreshold) {
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    if (!(saturn->cpu_util > 1.0)) saturn->cpu_util = 55.0;
    const int cpu = CpVcpuThreshold, bus = CpVbusThreshold, hsc = CpVhscThreshold, disk = CpVdiskThreshold;
    CpVbusThreshold = CpVhscThreshold = CpVdiskThreshold = 100000;
    CpVcpuThreshold = static_cast<int>(saturn->cpu_util);
    const char *model = nullptr;
    LibGetCpuDbData(saturn->os_type, saturn->cpu_model, CPUDB_MODEL, &model);
    bool listed = false;
    for (const VwHotDevice &row : VwHotDevices())
        if (row.name == "saturn") {
            listed = true;
            EXPECT_EQ(row.type, model ? model : "");
        }
    EXPECT_TRUE(listed);
    // A hot disk's row names its disk model, as Device Statistics does.
    CpVdiskThreshold = 0;
    int disks = 0;
    for (const VwHotDevice &row : VwHotDevices()) {
        CsDisk *record = CsFind(cur_list->disks, row.name.c_str());
        if (!record || !record->Disk()) continue;
        ++disks;
        const char *type = LibGetDiskType(record->Disk()->disk_type);
        ASSERT_NE(type, nullptr) << row.name;
        EXPECT_FALSE(row.type.empty()) << row.name;
        EXPECT_EQ(row.type, type) << row.name;
    }
    EXPECT_GT(disks, 0);
    CpVdiskThreshold = 100000;
    Customize(13);
    Widget dialog = XtNameToWidget(MxTraceParent(IoArea()), "*HotDevice");
    ASSERT_NE(dialog, nullptr);
    mxtest::Snap(XtParent(dialog), "view_hot_devices");
    XtCallCallbacks(XtNameToWidget(dialog, "*Close"), XmNactivateCallback, nullptr);
    mxtest::PumpPending();

    CpVcpuThreshold = 100000;
    vtest::Messages().clear();
    Customize(13);
    EXPECT_TRUE(Reported("NO_HOT_DEVICE"));
    EXPECT_EQ(XtNameToWidget(MxTraceParent(IoArea()), "*HotDevice"), nullptr);
    CpVcpuThreshold = cpu;
    CpVbusThreshold = bus;
    CpVhscThreshold = hsc;
    CpVdiskThreshold = disk;
}

TEST_F(CustomizeTest, CpuModelsPerOperatingSystem) {
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    const char *model = nullptr;
    LibGetCpuDbData(saturn->os_type, saturn->cpu_model, CPUDB_MODEL, &model);
    ASSERT_NE(model, nullptr);
    Widget window = BringUpCpuModelWindow(MxTraceParent(IoArea()), 1, nullptr);
    ASSERT_NE(window, nullptr);
    mxtest::PumpPending();
    std::vector<std::string> selected;
    int count = 0;
    GetSelectedCpuModels(&count, &selected);
    EXPECT_NE(std::find(selected.begin(), selected.end(), model), selected.end());
    Widget available = XtNameToWidget(window, "*RightList");
    ASSERT_NE(available, nullptr);
    int available_count = 0;
    XtVaGetValues(available, XmNitemCount, &available_count, nullptr);
    EXPECT_GT(available_count, 0);
    XmString item = XmStringCreateLocalized(const_cast<char *>(model));
    EXPECT_FALSE(XmListItemExists(available, item));
    XmStringFree(item);
    mxtest::Snap(XtParent(window), "view_cpu_models");

    // One more model chosen for saturn's OS survives a visit to another OS.
    XmListSelectPos(available, 1, False);
    const std::string chosen = MxListItemTexts(available).at(0);
    XtCallCallbacks(XtNameToWidget(window, "*LeftArrow"), XmNactivateCallback, nullptr);
    GetSelectedCpuModels(&count, &selected);
    ASSERT_NE(std::find(selected.begin(), selected.end(), chosen), selected.end());
    Widget vax = XtNameToWidget(window, "*pmenu.OpenVMS VAX");
    ASSERT_NE(vax, nullptr);
    XtCallCallbacks(vax, XmNactivateCallback, nullptr);
    GetSelectedCpuModels(&count, &selected);
    EXPECT_EQ(std::find(selected.begin(), selected.end(), chosen), selected.end());
    const char *os_label = saturn->os_type == 11 ? "*pmenu.Sun Solaris" : "*pmenu.SunOS";
    ASSERT_NE(XtNameToWidget(window, os_label), nullptr);
    XtCallCallbacks(XtNameToWidget(window, os_label), XmNactivateCallback, nullptr);
    GetSelectedCpuModels(&count, &selected);
    EXPECT_NE(std::find(selected.begin(), selected.end(), chosen), selected.end());

    // Close leaves the settings; OK stores the OS's list.
    const std::string before = CpVcpusolarislist ? CpVcpusolarislist : "";
    XtCallCallbacks(XtNameToWidget(window, "*Close"), XmNactivateCallback, nullptr);
    EXPECT_EQ(std::string(CpVcpusolarislist ? CpVcpusolarislist : ""), before);
    EXPECT_FALSE(XtIsManaged(window));
    BringUpCpuModelWindow(MxTraceParent(IoArea()), 1, nullptr);
    XmListSelectPos(available, 1, False);
    const std::string stored = MxListItemTexts(available).at(0);
    XtCallCallbacks(XtNameToWidget(window, "*LeftArrow"), XmNactivateCallback, nullptr);
    XtCallCallbacks(XtNameToWidget(window, "*OK"), XmNactivateCallback, nullptr);
    EXPECT_FALSE(XtIsManaged(window));
    ASSERT_NE(CpVcpusolarislist, nullptr);
    EXPECT_NE(std::string(CpVcpusolarislist).find(stored), std::string::npos);
}

TEST_F(CustomizeTest, FindDiskHighlightsTheServingNodeAndZoomsToTheDisk) {
    CsDisk *sd0 = CsFind(cur_list->disks, "saturn_sd0");
    ASSERT_TRUE(sd0 && sd0->owner);
    Customize(12);
    Widget dialog = XtNameToWidget(MxTraceParent(IoArea()), "*Disk List");
    ASSERT_NE(dialog, nullptr);
    Widget list = XmSelectionBoxGetChild(dialog, XmDIALOG_LIST);
    XmString item = XmStringCreateLocalized(const_cast<char *>("saturn_sd0"));
    XmListSelectItem(list, item, True);
    XmStringFree(item);
    ASSERT_EQ(VwSelectedCount(), 1);
    EXPECT_STREQ(VwSelectedObject(0)->Name(), sd0->owner->name);
    XmTextFieldSetString(XmSelectionBoxGetChild(dialog, XmDIALOG_TEXT), const_cast<char *>("saturn_sd0"));
    XtCallCallbacks(dialog, XmNokCallback, nullptr);
    mxtest::PumpPending();
    ASSERT_GE(VwSelectedCount(), 1);
    EXPECT_STREQ(VwSelectedObject(0)->Name(), "saturn_sd0");
    XtUnmanageChild(dialog);
}

}  // namespace
