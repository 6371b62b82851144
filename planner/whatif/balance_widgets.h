// Widget helpers the balancing dialogs share: filling a list, the message
// line, labels, chart data, and the dialogs' icon and
// pop-up.
#pragma once

#include <X11/Intrinsic.h>

#include <string>
#include <vector>

#include "pl_balance.h"
#include "xrt_graph.h"

// Fills a list with the texts; with `select_all` every item is selected,
// else only the first.
void balFillList(Widget list, const std::vector<std::string> &items, bool select_all);
// The kit shell's message line shows the text ("\n" breaks lines).
void balSetMessage(Widget shell, const char *text);
// A new chart-data record of sets x points, values zero.
XrtData *balMakeData(int sets, int points);
// The 50 by 50 icon of the balancing dialogs, for diDialogShellSetUp
// (which frees it with the shell).
Pixmap balIcon(Widget shell);
// Pops a kit shell up centred over its parent and gives it the focus.
void balPopUp(Widget shell);
// A managed label of that name showing the text.
Widget balLabel(Widget parent, const char *name, const char *text);
