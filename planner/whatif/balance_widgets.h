// Widget helpers the balancing dialogs share: list contents and
// selections, short notices, the message line, the chart's value texts and
// shell lookups.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "pl_balance.h"
#include "xrt_graph.h"

// The widget of that name anywhere in the widget's application ("*name"
// patterns), or null.
Widget balFindAnywhere(Widget w, const char *pattern);
// Fills a list with the texts; with `select_all` every item is selected,
// else only the first.
void balFillList(Widget list, const std::vector<std::string> &items, bool select_all);
std::vector<std::string> balListItems(Widget list);
std::vector<std::string> balListSelected(Widget list);
// A short notice over the widget's window: the information dialog
// "infobox" titled so, with OK only (which destroys it).
void balNotice(Widget w, const char *title, const char *text);
// Binds the first button without Ctrl on a chart to the data-style action
// "graphDataStyleEditor": a press on a legend entry opens the styles dialog
// of that set (registered with the application once).
void balDataStyleTranslations(Widget graph);
// The balancing charts' "Graph Properties" dialog "graphProperties":
// "Values drawn on Graph:" Yes or No, which sets the flag and draws or
// removes the chart's value texts at once. One at a time per chart.
Widget balPropertiesDialog(Widget graph, bool *values_drawn);
// The kit shell's message line shows the text ("\n" breaks lines).
void balSetMessage(Widget shell, const char *text);
// Removes the chart's value texts and, with `draw`, writes them again
// with "%.2f".
void balValueTexts(Widget graph, bool draw);
// A new chart-data record of sets x points, values zero.
XrtData *balMakeData(int sets, int points);
// The 50 by 50 icon of the balancing dialogs on the shell.
void balSetIcon(Widget shell);
// The window manager's close of a kit shell calls `callback` instead.
void balReplaceClose(Widget shell, XtCallbackProc callback, XtPointer client_data);
// Pops a kit shell up centred over its parent and gives it the focus.
void balPopUp(Widget shell);
// A press of the first button on a chart with data: the bar under the
// pointer (set and point). False, and set -1, when no bar is there.
bool balPickBar(Widget graph, const XEvent *event, const XrtData *shown, int *set, int *point);
// The Help menu of the balancing windows (entries ended by an empty one).
GraphMenu *balHelpMenu();
// A managed label of that name showing the text.
Widget balLabel(Widget parent, const char *name, const char *text);
// A text list for a widget resource: the texts and a null end, kept alive
// by the object.
struct BalTexts {
    std::vector<std::string> texts;
    std::vector<char *> pointers;
    void Set(const std::vector<std::string> &t);
    char **List() { return pointers.empty() ? nullptr : pointers.data(); }
};
// The model panel's toggle call (BalSetToggleCall), null when none is set.
BalToggleCall balToggleCall();
