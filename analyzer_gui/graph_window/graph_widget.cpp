// Setting up the graph window's chart widget: fonts and colours.
#include <map>
#include <string>

#include "di_graph_window.h"

namespace {

// Font lists by name, loaded once per process: the widget keeps the list it
// is given, so a list stays alive as long as any graph may show it.
std::map<std::string, XmFontList> &widget_font_lists() {
    static std::map<std::string, XmFontList> lists;
    return lists;
}

}  // namespace

XmFontList diLoadFontList(const char *name) {
    const Widget anchor = di_graph_win.graph ? di_graph_win.graph : di_graph_win.shell;
    if (!anchor) return nullptr;
    const std::string key = name ? name : "";
    auto &lists = widget_font_lists();
    if (const auto found = lists.find(key); found != lists.end()) return found->second;
    Display *display = XtDisplay(anchor);
    XFontStruct *font = key.empty() ? nullptr : XLoadQueryFont(display, key.c_str());
    if (!font) font = XLoadQueryFont(display, "fixed");
    if (!font) return nullptr;
    XmFontList list = XmFontListCreate(font, const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    lists.emplace(key, list);
    return list;
}
