// The dialog tools of the chart kit: shells with a menu bar, a work area,
// action buttons and a message line; menus from menu-entry records; message,
// styles and print dialogs.
#pragma once

#include <X11/Intrinsic.h>

#include "xrt_geometry.h"

// One action-area button: widget "<name>_button" labelled `label`; the
// callback gets `client_data`. A table ends with an entry whose name is null.
struct XrtButton {
    const char *name;
    const char *label;
    XtCallbackProc callback;
    XtPointer client_data;
};

// Builds the work area inside `parent` (a form) and answers its top widget.
using XrtWorkAreaProc = Widget (*)(Widget parent);

// A dialog shell "<name>_shell" titled `title`, holding the main window
// "mainWindow": the menu bar "menuBar" built from `menu` (none when null),
// the work area the builder makes, the buttons of `buttons` (none when null)
// and, with `message_line` non-zero, the message label "message_label". The
// window manager's close calls XrtCloseDialogCB (client data null) until the
// caller replaces it. The shell is made, not popped up.
Widget XrtCreateShell(Widget parent, const char *name, const char *title, XrtWorkAreaProc work_area,
                      GraphMenu *menu, const XrtButton *buttons, int message_line);
// The shell a widget lies in; null for null.
Widget XrtGetShell(Widget w);
// Moves a realized shell to stand centred over the window-manager shell of
// `over` (a menu's own shell passed over), kept on the screen.
void XrtPlaceOver(Widget shell, Widget over);
// Destroys the shell of `w`: the window-manager close of a kit shell.
void XrtCloseDialogCB(Widget w, XtPointer client_data, XtPointer call_data);
// The program's help on the window a button lies in, for the Help buttons
// of the kit's dialogs (none until the program sets it); answers the one
// it replaces.
XtCallbackProc XrtSetDialogHelp(XtCallbackProc help);
XtCallbackProc XrtDialogHelp();

// Adds the entries of `menu` (ended by an empty code) to a menu bar or
// pulldown: a submenu becomes the cascade "<code>_button" with the pulldown
// "<code>_pulldown"; any other entry a push button or toggle "<code>_button"
// whose user data is its descriptor. One-of-many toggles (kind 3) give the
// menu radio behaviour and the first starts set. The callback is called on
// activation (value change of a toggle) with the descriptor, or the entry's
// client code when it has none. Answers `parent`.
Widget MtBuildMenu(Widget parent, GraphMenu *menu);

// A warning dialog "MtMessageDialog" over `parent` with one OK button that
// destroys it; answers the dialog (null without a parent).
Widget MtDisplayMessageDialog(Widget parent, const char *title, const char *text);

// The styles dialog "XrtStylesDialog" over `parent` for set `set` of group
// 1 or 2 of `graph`: colour, fill and line pattern, line width, point style
// and point size, each applied to the graph at once. It closes with its
// Close button, the window manager or the graph. Answers its shell (null
// without a graph or for a set the group does not have).
Widget MtShowStylesDialog(Widget parent, Widget graph, int group, int set);
Widget XrtShowStylesDialog(Widget parent, Widget graph, int group, int set);

// The print dialog "XrtPrintDialog" of a chart: the file name (given, and
// editable) to which OK writes the chart as a PostScript page; a failed
// write says so in a message dialog and the dialog stays. `kind` is the
// output kind of the callers, "ps". Answers its shell (null without a graph).
Widget show_cp_graph_print_dialog(Widget graph, const char *kind, const char *file);
Widget MtShowGraphPrintDialog(Widget graph, const char *kind, const char *file);
