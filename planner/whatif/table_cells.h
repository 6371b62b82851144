// Small helpers the planner's table editors share: cell texts and user
// data by row and column, the window icon, the Save entries of a File
// menu, and the work-area form that holds a table with its title label.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>
#include <string>
#include <vector>

#include "di_export.h"
#include "pl_graph.h"
#include "table_ranges.h"
#include "xrt_table.h"

inline XtPointer tblCode(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }
inline int tblInt(XtPointer p) { return static_cast<int>(reinterpret_cast<std::intptr_t>(p)); }

void tblSetText(Widget table, int row, int column, const std::string &text);
void tblSetDatum(Widget table, int row, int column, int datum);
int tblDatum(Widget table, int row, int column);
// A value with a numeric printf format ("%7.3f").
std::string tblFormat(const char *format, double value);
// The value typed into a cell when its whole text is a number.
bool tblNumber(const char *text, double *value);

// The name of a chart-kit table's cell in a refusal: "<column> of <row>"
// by their labels.
std::string tblCellName(Widget table, int row, int column);
// The check with its refusal: a notice titled `title` over `parent` names
// the cell (`cell`, "<column> of <row>") and what it takes; false then, and
// the caller changes nothing.
bool tblCheckCell(Widget parent, const char *title, const std::string &cell, const char *text, TblRange range,
                  double *value);
// The table editors' icon: a framed grid, 50 x 50 (freed with the shell).
Pixmap tblIcon(Widget shell);
// A form in the kit shell's work area for a table and its title.
Widget tblWorkForm(Widget parent, const char *name);
// A kit shell made for a table editor: the window manager's close goes
// to `close`, the icon is set, and the shell pops up centred with focus.
void tblShowShell(Widget shell, XtCallbackProc close);
// A pulldown `name` under the parent with one push button per name (the
// button named and labelled by it, `callback` given its own copy of the
// name as client data).
Widget tblNameMenu(Widget parent, const char *name, const std::vector<std::string> &names, XtCallbackProc callback);
// A cascade button `name` with the label in the menu, opening the pulldown;
// at the position given (-1: at the end).
Widget tblCascade(Widget menu, const char *name, const char *label, Widget pulldown, int position = -1);
// The kit's table print dialog for the table, over the main window.
void tblPrint(Widget table);

// The entries of a File > Save cascade on a window's save record:
// "ASCII...", then "JPG..." when asked, then "SYLK...".
template <XrtTableSaveRec *R>
void tbl_save_ascii(void *w, void *, void *call) {
    save_asciiCB(static_cast<Widget>(w), R, call);
}
template <XrtTableSaveRec *R>
void tbl_save_sylk(void *w, void *, void *call) {
    save_sylkCB(static_cast<Widget>(w), R, call);
}
template <XrtTableSaveRec *R>
void tbl_save_jpg(void *w, void *, void *call) {
    save_jpgCB(static_cast<Widget>(w), R, call);
}
template <XrtTableSaveRec *R, bool JPG>
GraphMenu *tblSaveMenu() {
    static GraphMenu plain[] = {graphMenuItem("Save_ascii", "ASCII...", tbl_save_ascii<R>),
                                graphMenuItem("Save_sylk", "SYLK...", tbl_save_sylk<R>), GraphMenu{}};
    static GraphMenu with_jpg[] = {graphMenuItem("Save_ascii", "ASCII...", tbl_save_ascii<R>),
                                   graphMenuItem("Save_jpg", "JPG...", tbl_save_jpg<R>),
                                   graphMenuItem("Save_sylk", "SYLK...", tbl_save_sylk<R>), GraphMenu{}};
    return JPG ? with_jpg : plain;
}
