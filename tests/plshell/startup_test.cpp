// The planner's Motif start-up in this process: what it leaves set up, the
// names the UID files may bind, the icon style and the console that
// follows the main window's iconic state.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <cctype>
#include <set>
#include <string>

#include "lib_root.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

using pltest::Find;
using pltest::MainWindow;

class PlannerStartUp : public pltest::PlannerWindowTest {};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier at `at` (empty when none starts there).
std::string NameAt(const std::string &text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    return text.substr(at, end - at);
}

// The procedure names a UIL source declares (its procedure section) and
// binds ("procedure Name(" in callbacks).
std::set<std::string> UilProcedures(const std::string &path) {
    const std::string text = vtest::ReadFile(path);
    std::set<std::string> names;
    bool in_section = false;
    for (const std::string &line : vtest::Lines(text)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '!') continue;
        const std::string word = NameAt(line, first);
        if (word == "procedure" && line.find_first_not_of(" \t", first + word.size()) == std::string::npos) {
            in_section = true;
            continue;
        }
        if (word == "value" || word == "object" || word == "list" || word == "identifier" || word == "end")
            in_section = false;
        if (in_section && !word.empty()) names.insert(word);
        for (std::size_t at = line.find("procedure "); at != std::string::npos;
             at = line.find("procedure ", at + 1)) {
            const std::size_t name_at = line.find_first_not_of(' ', at + 10);
            const std::string name = name_at == std::string::npos ? "" : NameAt(line, name_at);
            if (!name.empty() && line.find('(', name_at) == name_at + name.size()) names.insert(name);
        }
    }
    return names;
}

TEST_F(PlannerStartUp, EveryProcedureTheUidFilesNameIsRegistered) {
    std::set<std::string> registered;
    for (const MrmRegisterArg &arg : PlRegisteredNames()) {
        EXPECT_NE(arg.value, nullptr) << arg.name;
        registered.insert(arg.name);
    }
    EXPECT_EQ(registered.size(), static_cast<std::size_t>(CP_REGISTERED_NAMES));
    EXPECT_STREQ(PlRegisteredNames().front().name, "MainActivateCb");
    EXPECT_STREQ(PlRegisteredNames()[14].name, "QuitCb");
    EXPECT_STREQ(PlRegisteredNames().back().name, "VwDisplayAttributesCb");

    std::set<std::string> used;
    for (const char *file : cp_uid_files) {
        std::string uil = std::string(VANTREL_SOURCE_DIR) + "/gui/" + file;
        uil.replace(uil.size() - 3, 3, "uil");
        ASSERT_TRUE(vtest::FileExists(uil)) << uil;
        for (const std::string &name : UilProcedures(uil)) {
            EXPECT_TRUE(registered.count(name)) << name << " in " << file;
            used.insert(name);
        }
    }
    // The main window's own callbacks are bound to their procedures.
    for (const char *name : {"MainActivateCb", "MainCreateCb", "MainExposeCb", "QuitCb", "MxHelpWindowCb"}) {
        EXPECT_TRUE(used.count(name)) << name;
        EXPECT_TRUE(PlProcedureFilled(name)) << name;
    }
    for (const MrmRegisterArg &arg : PlRegisteredNames()) {
        if (std::string(arg.name) == "MainActivateCb") {
            EXPECT_EQ(arg.value, reinterpret_cast<XtPointer>(MainActivateCb));
        }
    }
}

TEST_F(PlannerStartUp, AnUnfilledNameSaysUndefinedWithItsName) {
    // The first name no library has filled yet, whichever that is.
    std::string unfilled;
    for (const MrmRegisterArg &arg : PlRegisteredNames()) {
        if (PlProcedureFilled(arg.name)) continue;
        unfilled = arg.name;
        int tag = 3;
        reinterpret_cast<XtCallbackProc>(arg.value)(MainWindow(), &tag, nullptr);
        break;
    }
    if (!unfilled.empty()) {
        ASSERT_EQ(pltest::Messages().size(), 1u);
        EXPECT_EQ(pltest::Messages()[0].key, "UNDEFINED");
        EXPECT_NE(pltest::Messages()[0].text.find(unfilled), std::string::npos);
        pltest::Messages().clear();
    }

    // A name that is not one of the 49 is refused.
    const PlProcedure unknown[] = {{"NoSuchCb", MainActivateCb}};
    EXPECT_EQ(PlFillProcedures(unknown), 0);
    EXPECT_TRUE(pltest::Reported("FATBUG", "NoSuchCb"));
}

TEST_F(PlannerStartUp, ShadowFollowsIconStyle) {
    const struct {
        const char *value;   // null: unset
        int shadow;
    } cases[] = {{nullptr, 0},        {"", 0},           {"PUSHBUTTON", 1}, {"pushbutton", 1},
                 {"PushButton", 1},   {"PUSHBUTTONS", 0}, {"PUSH", 0},      {" PUSHBUTTON", 0}};
    for (const auto &c : cases) {
        vtest::ScopedEnv style("ICON_STYLE", c.value);
        EXPECT_EQ(CpReadIconStyle(), c.shadow) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(shadow, c.shadow);
    }
}

TEST_F(PlannerStartUp, TheWindowAndWhatItNeedsAreSetUp) {
    Widget shell = component[0].shell;
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_EQ(XtParent(MainWindow()), shell);
    EXPECT_EQ(component[0].main_window, shell);
    EXPECT_EQ(mxtest::ShellTitle(shell), sw_full_name);
    EXPECT_TRUE(mxtest::IsShown(shell));
    EXPECT_TRUE(mxtest::IsShown(GetSessionShellWidget()));
    EXPECT_EQ(mxtest::ShellTitle(GetSessionShellWidget()), "Session Messages");
    EXPECT_EQ(LibGetUI(), LIB_UI_MOTIF);
    EXPECT_EQ(LibGetWindow(), MainWindow());

    // The panes: the main one shows, the other two wait.
    for (int entry : {MAIN_PANE_MAIN, MAIN_PANE_MODEL, MAIN_PANE_WORKLOAD}) ASSERT_NE(component[entry].widget, nullptr);
    EXPECT_TRUE(XtIsManaged(component[MAIN_PANE_MAIN].widget));
    EXPECT_FALSE(XtIsManaged(component[MAIN_PANE_MODEL].widget));
    EXPECT_FALSE(XtIsManaged(component[MAIN_PANE_WORKLOAD].widget));
    EXPECT_EQ(pltest::ShownPane(), MAIN_PANE_MAIN);

    EXPECT_NE(app_res.font, nullptr);
    EXPECT_NE(mainwin_gc, nullptr);
    EXPECT_EQ(global_draw.window, XtWindow(MainWindow()));
    EXPECT_EQ(global_draw.display, display);
    EXPECT_NE(global_draw.gc, nullptr);
    EXPECT_NE(watch_cursor, 0u);
    EXPECT_EQ(io_geom.x, 170);
    EXPECT_EQ(io_geom.y, 105);
    EXPECT_EQ(io_geom.height, 600);
    EXPECT_EQ(io2_geom.x, 180);
    EXPECT_EQ(io2_geom.y, 110);
    EXPECT_EQ(io2_geom.width, 600);
    Pixmap icon = 0;
    XtVaGetValues(shell, XmNiconPixmap, &icon, nullptr);
    EXPECT_NE(icon, 0u);

    // The saturation colours are the UID files' red and wheat.
    XColor red{}, wheat{};
    red.pixel = saturate_pix_bg;
    wheat.pixel = saturate_pix_fg;
    const Colormap colours = DefaultColormap(display, DefaultScreen(display));
    XQueryColor(display, colours, &red);
    XQueryColor(display, colours, &wheat);
    EXPECT_EQ(red.red >> 8, 255);
    EXPECT_EQ(red.green >> 8, 0);
    EXPECT_EQ(wheat.red >> 8, 245);
    EXPECT_EQ(wheat.green >> 8, 222);
    EXPECT_EQ(wheat.blue >> 8, 179);

    // The banner went to the console once the window was up.
    EXPECT_NE(pltest::ConsoleText().find(sw_full_name), std::string::npos) << pltest::ConsoleText();
    mxtest::Snap(MainWindow(), "planner_main_window");
    mxtest::Snap(GetSessionShellWidget(), "planner_session_messages");
}

TEST_F(PlannerStartUp, TheConsoleFollowsTheIconicStateFromTheThirdChange) {
    Widget shell = component[0].shell;
    Widget console = GetSessionShellWidget();
    ASSERT_NE(console, nullptr);
    const Atom wm_state = XInternAtom(display, "WM_STATE", False);
    auto console_iconic = [console] {
        Boolean value = False;
        XtVaGetValues(console, XmNiconic, &value, nullptr);
        return value ? 1 : 0;
    };
    // Each change of the shell's WM_STATE property is one property event.
    long state = 1;
    auto change = [&] {
        const int before = iconic;
        state = state == 1 ? 3 : 1;
        XChangeProperty(display, XtWindow(shell), wm_state, wm_state, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&state), 1);
        // The server has sent the event once the round trip is over.
        XSync(display, False);
        mxtest::PumpPending();
        return iconic != before;
    };
    // The first change was the start-up's own: the protocol it adds is
    // written into the shell's WM_STATE property. The second is a window
    // manager's first state (passed over too); from the third on the
    // console follows.
    ASSERT_EQ(iconic, -1);
    ASSERT_TRUE(change());
    EXPECT_EQ(iconic, 0);
    EXPECT_EQ(console_iconic(), 0);
    ASSERT_TRUE(change());
    EXPECT_EQ(iconic, 1);
    EXPECT_EQ(console_iconic(), 1);
    ASSERT_TRUE(change());
    EXPECT_EQ(iconic, 0);
    EXPECT_EQ(console_iconic(), 0);

    // Another property of the shell changes nothing.
    XChangeProperty(display, XtWindow(shell), XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>("x"), 1);
    XSync(display, False);
    mxtest::PumpPending();
    EXPECT_EQ(iconic, 0);
}

}  // namespace
