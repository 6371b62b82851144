// What the workload panel's windows (the import window, the classification
// windows) share: their menu bars and a form dialog's icon.
#pragma once

#include <Xm/Xm.h>

#include <span>

// One menu item: its label, mnemonic, accelerator (may be null) and the
// callback with its client data.
struct WcMenuItem {
    const char *label;
    char mnemonic;
    const char *accelerator;
    XtCallbackProc callback;
    XtPointer client_data;
};
// One menu of the bar; the last one given is the bar's help menu when
// `help` is set.
struct WcMenu {
    const char *title;
    char mnemonic;
    std::span<const WcMenuItem> items;
};

// A managed menu bar `name` across the top of the form with the menus.
Widget WcMenuBar(Widget form, const char *name, std::span<const WcMenu> menus, bool help);
// The six help items every window's Help menu holds, with the mnemonics
// given ("CWHVOG" for the import window).
std::span<const WcMenuItem> WcHelpItems(const char mnemonics[6]);
// The planner's icon for the top-level window of the widget.
void WcSetIcon(Widget w);

// Fills the pane's registered name (WCActivateCb) and registers the list of
// files read and the WC Editing toggles with the store and the editors.
void WcRegisterProcedures();
// The import window's list of files read, registered as the store's hook.
void WcRegisterFilesReadList();
