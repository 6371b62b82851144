// The graph window tests' fixture: the analyzer's window with the sample
// collector file and its whole period chosen; the Graph button opens the
// graph window. Helpers find and choose menu items as a user would.
#pragma once

#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <Xm/CascadeB.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "di_graph_window.h"
#include "lib_dates.h"
#include "mx_lib.h"
#include "window_fixture.h"

namespace digraphtest {

inline struct tm At(const char *text) {
    struct tm t {};
    EXPECT_TRUE(LibStrptime(&t, text, "%d-%b-%Y %H:%M")) << text;
    return t;
}

// The first widget under w (popups included) whose label reads `label`.
inline Widget FindLabelled(Widget w, const std::string &label, WidgetClass cls) {
    if (!w) return nullptr;
    if (XtIsSubclass(w, cls) && mxtest::LabelOf(w) == label) return w;
    for (Cardinal i = 0; i < w->core.num_popups; ++i) {
        if (Widget found = FindLabelled(w->core.popup_list[i], label, cls)) return found;
    }
    if (XtIsComposite(w)) {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; ++i) {
            if (Widget found = FindLabelled(children[i], label, cls)) return found;
        }
    }
    return nullptr;
}

// The item at the end of a path of labels from the window's menu bar
// ("Customize", "Overlay", "Overlay Width", "1 point"): each label is looked
// for among the items of the menu before it only.
inline Widget MenuItem(Widget shell, std::initializer_list<const char *> path) {
    Widget menu = shell ? XtNameToWidget(shell, "*menuBar") : nullptr;
    Widget item = nullptr;
    for (const char *label : path) {
        if (!menu) return nullptr;
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(menu, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        item = nullptr;
        for (Cardinal i = 0; i < count && !item; ++i) {
            if (mxtest::LabelOf(children[i]) == label) item = children[i];
        }
        menu = nullptr;
        if (item && XmIsCascadeButton(item)) XtVaGetValues(item, XmNsubMenuId, &menu, nullptr);
    }
    return item;
}

// The child of a menu whose label reads `label`.
inline Widget MenuChild(Widget menu, const std::string &label) {
    WidgetList children = nullptr;
    Cardinal count = 0;
    if (!menu) return nullptr;
    XtVaGetValues(menu, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        if (!children[i]->core.being_destroyed && mxtest::LabelOf(children[i]) == label) return children[i];
    return nullptr;
}

// Posts the menus along a path of labels from the window's menu bar with the
// pointer, as a user does: a click on each cascade in turn. Answers the last
// item once it is shown on the screen; null (with the reason) when a cascade
// posts no menu holding the next label. The menus stay posted: CloseMenus.
inline Widget PostMenuPath(Widget shell, const std::vector<std::string> &path, std::string *why) {
    Widget menu = shell ? XtNameToWidget(shell, "*menuBar") : nullptr;
    Widget item = nullptr;
    for (const std::string &label : path) {
        item = MenuChild(menu, label);
        if (!item || !mxtest::PumpUntil([item] { return mxtest::IsShown(item); })) {
            *why = "no item \"" + label + "\" shown";
            return nullptr;
        }
        if (&label == &path.back()) break;
        Widget submenu = nullptr;
        if (XmIsCascadeButton(item)) XtVaGetValues(item, XmNsubMenuId, &submenu, nullptr);
        if (!submenu) {
            *why = "\"" + label + "\" has no submenu";
            return nullptr;
        }
        mxtest::Click(item);
        if (!mxtest::PumpUntil([submenu] { return mxtest::IsShown(submenu); })) {
            *why = "the submenu of \"" + label + "\" is not posted";
            return nullptr;
        }
        menu = submenu;
    }
    return item;
}

// Unposts the menus posted from the menu bar with a click elsewhere in the
// window (on `elsewhere`), as a user does.
inline bool CloseMenus(Widget shell, Widget elsewhere) {
    Widget bar = shell ? XtNameToWidget(shell, "*menuBar") : nullptr;
    auto posted = [bar] {
        WidgetList children = nullptr;
        Cardinal count = 0;
        XtVaGetValues(bar, XmNchildren, &children, XmNnumChildren, &count, nullptr);
        for (Cardinal i = 0; i < count; ++i) {
            Widget submenu = nullptr;
            if (XmIsCascadeButton(children[i])) XtVaGetValues(children[i], XmNsubMenuId, &submenu, nullptr);
            if (submenu && mxtest::IsShown(submenu)) return true;
        }
        return false;
    };
    if (posted()) mxtest::Click(elsewhere);
    return mxtest::PumpUntil([&posted] { return !posted(); });
}

// Chooses a menu item as a click would: a toggle goes on, a button activates.
inline void Choose(Widget item) {
    if (XmIsToggleButton(item)) {
        // The first toggle of a radio menu starts on: choosing it must still notify.
        XmToggleButtonSetState(item, False, False);
        XmToggleButtonSetState(item, True, True);
    } else {
        XtCallCallbacks(item, XmNactivateCallback, nullptr);
    }
}

// Chooses the first toggle labelled `label` (a graph of "Main Graph", a trace
// of "Overlays"); false when there is none.
inline bool ChooseToggle(Widget shell, const char *label) {
    Widget item = FindLabelled(shell, label, xmToggleButtonWidgetClass);
    if (!item) return false;
    Choose(item);
    return true;
}

class GraphWindow : public ditest::WindowTest {
  protected:
    void SetUp() override {
        ditest::WindowTest::SetUp();
        if (HasFatalFailure()) return;
        DiRegisterGraphWindow();
        ASSERT_TRUE(ditest::ChooseSampleDay());
    }
    void TearDown() override {
        if (di_graph_win.shell) diCloseGraphWindow(di_graph_win.shell);
        mxtest::PumpPending();
    }
    static bool Open() {
        ditest::Activate(25);
        return mxtest::PumpUntil([] { return di_graph_win.shell && mxtest::IsShown(di_graph_win.graph); });
    }
};

}  // namespace digraphtest
