/*
 * Opens a window's help and then context help on its labelled widgets, and gathers what went wrong
 * as text instead of asserting. Check drives it: it shows the window's own topic first, then picks
 * the labelled parts one after another and looks each label up in the window's section of
 * labels.msg. The hooks installed by Listening share walk_said and walk_pick with it, so walk_pick
 * must be set before the context help callback runs. The help window is shared too, and is cleared
 * before each question so that old text cannot pass for an answer.
 */
#include <gtest/gtest.h>

#include "help_walk.h"

#include <X11/IntrinsicP.h>
#include <Xm/Label.h>
#include <Xm/MenuShell.h>
#include <Xm/LabelG.h>
#include <Xm/PushB.h>
#include <Xm/PushBG.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "lib_message.h"
#include "lib_root.h"
#include "mx_fixture.h"
#include "mx_lib.h"

namespace helpwalk {

namespace {

// The messages said while help runs.
std::vector<std::string> walk_said;
// Stores one entry as "key: text". A null key or text becomes an empty string, since a std::string
// cannot be built from a null pointer.
int walk_router(void *, char *text, const char *key, LibMessageSeverity) {
    walk_said.push_back(std::string(key ? key : "") + ": " + (text ? text : ""));
    return 1;
}

Widget walk_pick = nullptr;
Widget walk_picker(Widget) { return walk_pick; }

// While it lives, messages are collected here and picks answer walk_pick.
class Listening {
  public:
    // Both setters hand back the previous hook, which the destructor reinstalls. Clearing
    // walk_said here ties the messages to one question, as Check makes a new Listening for each
    // part.
    Listening() : router_(LibSetMessageRouter(walk_router)), picker_(MxSetHelpPicker(walk_picker)) {
        walk_said.clear();
    }
    ~Listening() {
        LibSetMessageRouter(router_);
        MxSetHelpPicker(picker_);
    }
    // A copy would put the old hooks back a second time, perhaps while another Listening is still
    // in use.
    Listening(const Listening &) = delete;
    Listening &operator=(const Listening &) = delete;

  private:
    LibMessageRouter router_;
    MxHelpPicker picker_;
};

std::string walk_said_text() {
    std::string out;
    for (const std::string &s : walk_said) out += s + "; ";
    return out;
}

struct LabelLine {
    std::string key, text;
};

// The catalogue's label lines in file order, as the lookup reads them.
std::vector<LabelLine> walk_labels() {
    char path[LIB_ROOT_SIZE + 64];
    LibDbFilePath(path, sizeof path, "labels.msg");
    std::ifstream in(path);
    std::vector<LabelLine> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
        // The key is the first word and the text is what stands between the first two quotes: K1
        // "On Window" gives key K1 and text On Window. A line with fewer than two quotes is
        // skipped.
        const auto open = line.find('"');
        const auto close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        std::istringstream words(line);
        LabelLine l;
        words >> l.key;
        l.text = line.substr(open + 1, close - open - 1);
        lines.push_back(l);
    }
    return lines;
}

// The lines of a window's section: from its window line (the first line of
// that text) to the first line of another window's name, window lines of
// the same key right after it (other titles of the window) included.
bool walk_section(const std::vector<LabelLine> &lines, const std::string &window,
                  const std::set<std::string> &sections, std::size_t *begin, std::size_t *end) {
    std::size_t i = 0;
    while (i < lines.size() && lines[i].text != window) ++i;
    // On failure begin and end stay untouched, so the caller must not use them.
    if (i == lines.size()) return false;
    *begin = i;
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j].key == lines[i].key && sections.count(lines[j].text)) ++j;
    // The end is one past the section's last line. With sections A and B and the texts A, x, B, y,
    // window A gets begin 0 and end 2, and window B gets 2 and 4.
    for (; j < lines.size(); ++j) {
        if (!sections.count(lines[j].text) || lines[j].text == window) continue;
        // Only a name's first line starts its section.
        std::size_t first = 0;
        while (lines[first].text != lines[j].text) ++first;
        if (first == j) break;
    }
    *end = j;
    return true;
}

// Walks depth first, parents before children. An unmanaged widget hides its whole subtree; shells
// are exempt because a top-level shell has no parent that manages it.
void walk_labelled(Widget w, std::vector<Widget> *out) {
    if (!XtIsManaged(w) && !XtIsShell(w)) return;
    // Motif's tool tip, made on a shell once a tip was shown, is no part of
    // the window.
    if (XtIsShell(w) && std::string_view(XtName(w)) == "TipShell") return;
    if (XmIsLabel(w) || XmIsLabelGadget(w)) {
        unsigned char type = XmSTRING;
        XtVaGetValues(w, XmNlabelType, &type, nullptr);
        const std::string label = mxtest::LabelOf(w);
        if (type == XmSTRING && !label.empty()) out->push_back(w);
    }
    if (!XtIsComposite(w)) return;
    // An option menu's own label is a part of the window too.
    if (XmIsRowColumn(w)) {
        // Only pulldown and popup panes are cut off here; other row columns, such as menu bars and
        // option menus, are walked on into their children.
        unsigned char type = 0;
        XtVaGetValues(w, XmNrowColumnType, &type, nullptr);
        if (type == XmMENU_PULLDOWN || type == XmMENU_POPUP) return;
    }
    WidgetList children = nullptr;
    Cardinal count = 0;
    // Xt returns the composite's own child array, not a copy, so it must not be freed.
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i) walk_labelled(children[i], out);
}

std::string walk_trim(const std::string &s) {
    // A blank string has to return early, as substr from npos would throw. For " Save " the first
    // and last positions are 1 and 4, which gives 4 characters.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Climbs the parents up to the root. Check uses the answer to choose between a pointer click and
// calling the activate callbacks directly.
bool walk_in_menu(Widget w) {
    for (; w; w = XtParent(w))
        if (XmIsMenuShell(w)) return true;
    return false;
}

}  // namespace

// The menu entry wins when a window has both; the result is null when it has neither.
Widget HelpOf(Widget window) {
    Widget top = MxFindTopLevelWidgetorForm(window);
    if (Widget item = mxtest::FindButton(top, "On Window", true)) return item;
    return mxtest::FindButton(top, "Help", false);
}

std::string HelpText() {
    char *all = MxTextGetString(MxCreateHelpWindow(nullptr));
    std::string out = all ? all : "";
    XtFree(all);
    return out;
}

bool HelpShown() { return mxtest::IsShown(MxCreateHelpWindow(nullptr)); }

void HideHelp() {
    // The call yields the text widget inside the help window, so the climb finds the shell, which
    // is what has to be unmapped.
    Widget shell = MxCreateHelpWindow(nullptr);
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    if (shell) MxUnmapWidget(nullptr, shell, nullptr);
    mxtest::PumpPending();
}

std::vector<Widget> Labelled(Widget window) {
    Widget top = MxFindTopLevelWidgetorForm(window);
    std::vector<Widget> out;
    if (top) walk_labelled(top, &out);
    return out;
}

std::string WindowName(Widget w) {
    char name[1024];
    MxHelpWindowNameOf(w, name, sizeof name);
    return name;
}

std::string Describe(Widget window) {
    std::string out = "window \"" + WindowName(window) + "\"\n";
    for (Widget w : Labelled(window))
        out += "  " + std::string(XtName(w)) + " \"" + walk_trim(mxtest::LabelOf(w)) + "\"\n";
    return out;
}

// Problems are collected rather than ending the run, except for a missing window or a missing
// catalogue section, where the later steps would have nothing to work on.
std::string Check(const Target &w, const std::set<std::string> &sections) {
    std::string problems;
    auto problem = [&](const std::string &text) { problems += w.what + ": " + text + "\n"; };
    if (!w.window) return w.what + ": no window\n";
    const std::string name = WindowName(w.window);
    {
        Listening listening;
        // Hiding the window first makes the wait for HelpShown below prove that this request
        // brought it up.
        HideHelp();
        MxClearTextBuffer(MxCreateHelpWindow(nullptr));
        if (w.ask) {
            w.ask();
        } else if (Widget help = HelpOf(w.window)) {
            if (!walk_in_menu(help)) {
                // A button of the window: pressed with the pointer, the
                // window in front.
                Widget shell = help;
                while (!XtIsShell(shell)) shell = XtParent(shell);
                XRaiseWindow(XtDisplay(shell), XtWindow(shell));
                mxtest::PumpUntil([help] { return mxtest::IsShown(help); });
                mxtest::Click(help);
            } else {
                // A menu entry.
                XtCallCallbacks(help, XmNactivateCallback, nullptr);
            }
        } else {
            problem("no Help menu or button");
        }
        if (!mxtest::PumpUntil(HelpShown)) problem("Help shows no topic (window \"" + name + "\")");
        const std::string text = HelpText();
        // Searching backwards from position 0 matches only at the very start of the text. The
        // length test then asks for at least 78 characters after the heading line: the heading
        // "Save" needs 84 in all, 6 of which are the space, the heading and the newline.
        if (text.rfind(" " + w.heading + "\n", 0) != 0)
            problem("Help shows \"" + text.substr(0, text.find('\n')) + "\", not \"" + w.heading + "\"");
        else if (text.size() < w.heading.size() + 80)
            problem("the topic \"" + w.heading + "\" says too little");
        // A message counts as a problem even when the right topic is shown.
        if (!walk_said.empty()) problem("Help said " + walk_said_text());
        HideHelp();
    }
    const std::vector<LabelLine> lines = walk_labels();
    std::size_t begin = 0, end = 0;
    if (!walk_section(lines, name, sections, &begin, &end)) {
        problem("no section for \"" + name + "\"");
        return problems + Describe(w.window);
    }
    for (Widget part : Labelled(w.window)) {
        if (w.data.count(XtName(part))) continue;
        const std::string label = walk_trim(mxtest::LabelOf(part));
        const std::string where = "\"" + label + "\" (" + XtName(part) + ")";
        Listening listening;
        // The callback is given the window, not the part; the part reaches it through walk_picker,
        // which returns this variable.
        walk_pick = part;
        MxClearTextBuffer(MxCreateHelpWindow(nullptr));
        MxHelpContextCb(w.window, nullptr, nullptr);
        mxtest::PumpPending();
        if (!walk_said.empty()) {
            problem("context help on " + where + " said " + walk_said_text());
            continue;
        }
        if (HelpText().empty()) problem("context help on " + where + " shows nothing");
        // The search starts after the window line, so a window's title does not count as the entry
        // of a part with the same label. The first match decides: with begin 10 and end 20, a
        // label found at 15 passes, while one found at 25 fails. A label found nowhere stops at
        // lines.size(), which is never below end, and fails too.
        std::size_t at = begin + 1;
        while (at < lines.size() && lines[at].text != label) ++at;
        if (at >= end) problem(where + " is not in the section of \"" + name + "\"");
    }
    HideHelp();
    // The description is added once, after all problems, and only when there are some, so an empty
    // string still means success.
    return problems.empty() ? problems : problems + Describe(w.window);
}

}  // namespace helpwalk
