// Help asked for in a window as a user asks for it: the window's Help
// button or Help > On Window shows the window's topic, and context help on
// each labelled part of the window shows a topic found in the window's own
// section of the label catalogue, with no message said on the way.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace helpwalk {

// The help window's text, and whether it is shown.
std::string HelpText();
bool HelpShown();
void HideHelp();

// The parts of a window that a pick of context help can reach: managed
// widgets and gadgets with a label string, menu panes left out.
std::vector<Widget> Labelled(Widget window);

// The name help gives the window that holds `w`.
std::string WindowName(Widget w);

// What a window looks like to help, for writing its catalogue section:
// its name and its labelled parts (widget name and label).
std::string Describe(Widget window);

// One window of a walk: how to ask for its help and what it must show.
struct Target {
    std::string what;      // for failure messages
    Widget window = nullptr;  // any widget of the window (context help)
    // Asks for the window's help as the user does; by default chooses
    // Help > On Window of its menu bar, else presses its Help button.
    std::function<void()> ask;
    std::string heading;   // the topic's heading
    // Labelled parts that show data, not a part of the window (by widget name).
    std::set<std::string> data;
};

// One window of a program's walk: how to open it (answering the window,
// or null for the window it shows last) and what its help must show.
struct Step {
    const char *what;
    std::function<Widget()> open;
    const char *heading;
    std::set<std::string> data = {};
    // How to ask for its help when not as Target's default does.
    std::function<void()> ask = nullptr;
};

// The window's Help > On Window entry, else its Help button, else null.
Widget HelpOf(Widget window);

// Runs the window's help and context help on every labelled part; answers
// the problems found, one a line ("" when none). `sections` names every
// window of the program, for finding where a window's section ends.
std::string Check(const Target &w, const std::set<std::string> &sections);

}  // namespace helpwalk
