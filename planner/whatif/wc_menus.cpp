// The menu bars and icons of the workload panel's windows.
#include <Xm/CascadeB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <array>
#include <string>

#include "mx_lib.h"
#include "wc_windows.h"

namespace {

// Builds one push button of a pulldown pane. A zero mnemonic, a null accelerator or a null
// callback leaves that resource unset, so a table entry can be a plain label.
Widget wc_menu_item(Widget pane, const WcMenuItem &item) {
    Widget w = XtVaCreateManagedWidget(item.label, xmPushButtonWidgetClass, pane, nullptr);
    if (item.mnemonic) XtVaSetValues(w, XmNmnemonic, static_cast<KeySym>(item.mnemonic), nullptr);
    if (item.accelerator) {
        // Written with the colon of a translation; the accelerator is the
        // event part.
        std::string event = item.accelerator;
        // "Ctrl<key>c:" becomes "Ctrl<key>c". Text without the final colon is passed on as it
        // stands.
        if (!event.empty() && event.back() == ':') event.pop_back();
        XtVaSetValues(w, XmNaccelerator, event.c_str(), nullptr);
    }
    if (item.callback) XtAddCallback(w, XmNactivateCallback, item.callback, item.client_data);
    return w;
}

}  // namespace

Widget WcMenuBar(Widget form, const char *name, std::span<const WcMenu> menus, bool help) {
    Widget bar = XmCreateMenuBar(form, const_cast<char *>(name), nullptr, 0);
    XtVaSetValues(bar, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                  XmATTACH_FORM, nullptr);
    Widget cascade = nullptr;
    for (const WcMenu &menu : menus) {
        Widget pane = XmCreatePulldownMenu(bar, const_cast<char *>("Pulldown"), nullptr, 0);
        cascade = XtVaCreateManagedWidget(menu.title, xmCascadeButtonWidgetClass, bar, XmNsubMenuId, pane, nullptr);
        if (menu.mnemonic) XtVaSetValues(cascade, XmNmnemonic, static_cast<KeySym>(menu.mnemonic), nullptr);
        for (const WcMenuItem &item : menu.items) wc_menu_item(pane, item);
    }
    // The loop leaves the last cascade button in this variable, so a caller that asks for help
    // must put its Help menu last in the span. An empty span leaves it null and sets no help
    // widget.
    if (help && cascade) XtVaSetValues(bar, XmNmenuHelpWidget, cascade, nullptr);
    XtManageChild(bar);
    return bar;
}

// The returned span points into static storage and stays valid after the call, and a filled table
// is not rewritten. Exactly six characters are read, so the argument needs no terminating zero.
std::span<const WcMenuItem> WcHelpItems(const char mnemonics[6]) {
    // One table per set of mnemonics asked for (the windows use two).
    static std::array<std::array<WcMenuItem, 6>, 4> tables{};
    static std::array<std::string, 4> keys{};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Slots fill from the front and an empty key marks a free one. The search therefore passes
        // tables of other mnemonics until it meets its own or the first free slot.
        if (!keys[t].empty() && keys[t] != std::string(mnemonics, 6)) continue;
        if (keys[t].empty()) {
            keys[t].assign(mnemonics, 6);
            tables[t] = {WcMenuItem{"On Context", mnemonics[0], "Ctrl<key>c:", MxHelpContextCb, nullptr},
                         WcMenuItem{"On Window", mnemonics[1], "Ctrl<key>c:", MxHelpWindowCb, nullptr},
                         WcMenuItem{"On Help", mnemonics[2], "Ctrl<key>c:", MxHelpHelpCb, nullptr},
                         WcMenuItem{"On Version", mnemonics[3], "Ctrl<key>v:", MxHelpVersionCb, nullptr},
                         WcMenuItem{"On Overview", mnemonics[4], "Ctrl<key>o:", MxHelpOverviewCb, nullptr},
                         WcMenuItem{"Glossary", mnemonics[5], "Ctrl<key>g:", MxHelpGlossaryCb, nullptr}};
        }
        return tables[t];
    }
    return tables[0];
}

void WcSetIcon(Widget w) {
    // The search starts at the widget itself. For a form dialog it ends at the dialog shell around
    // the form, which is the widget that carries the icon.
    Widget shell = w;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    if (!shell) return;
    // The planner's own icon, which the start-up gave the application shell.
    Pixmap icon = 0;
    if (component[0].shell) XtVaGetValues(component[0].shell, XmNiconPixmap, &icon, nullptr);
    if (icon) XtVaSetValues(shell, XmNiconPixmap, icon, nullptr);
}
