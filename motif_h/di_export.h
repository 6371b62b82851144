// Saving what a window shows, shared by the analyzer's graph window and the
// planner's chart and table windows: the file-selection dialog every save
// asks through, the output of a save (whole or not at all, the replaced
// file kept as "<name>.bak"), the export tables made from a chart or a
// table, and the chart and table save commands.
#pragma once

#include <Xm/Xm.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// ------------------------------------------------------------ file selector

// What CreateFileSelector makes: button labels (null: "OK", "Cancel",
// "Help"), the file pattern, and the callbacks of the three buttons. A null
// Cancel callback destroys the dialog; a null Help callback hides Help.
struct DiFileSelectorRec {
    const char *ok_label = nullptr;
    const char *cancel_label = nullptr;
    const char *help_label = nullptr;
    const char *pattern = nullptr;
    XtCallbackProc ok_callback = nullptr;
    XtPointer ok_data = nullptr;
    XtCallbackProc cancel_callback = nullptr;
    XtPointer cancel_data = nullptr;
    XtCallbackProc help_callback = nullptr;
    XtPointer help_data = nullptr;
};

// Makes and shows a modal file-selection dialog named `title` (its shell
// titled so) on the parent; it is the current selector until the next call
// or until it goes. Answers the parent.
Widget CreateFileSelector(Widget parent, const char *title, DiFileSelectorRec *record);
// The current selector's dialog, null when there is none.
Widget diCurrentFileSelector();
// The window a widget lies in: its window-manager shell, a menu's own
// shell passed over. Null for null.
Widget diWindowShell(Widget w);
// Destroys the shell of the widget (a Cancel button's dialog).
void diDestroyDialogCb(Widget w, XtPointer client_data, XtPointer call_data);
// The path chosen in a file-selection dialog: the callback's value, else
// the dialog's text; blanks around it dropped. Empty when none.
std::string diChosenPath(Widget dialog, XtPointer call_data);

// ------------------------------------------------------------ save output

// The watch cursor over a widget's window while the object lives.
class DiWatchCursor {
  public:
    explicit DiWatchCursor(Widget w);
    ~DiWatchCursor();
    DiWatchCursor(const DiWatchCursor &) = delete;
    DiWatchCursor &operator=(const DiWatchCursor &) = delete;

  private:
    Widget w_;
};

// Writes a file whole through `write` (a temporary file beside it, renamed
// over it when every byte was written). With `keep_backup` the file it
// replaces stays as "<path>.bak"; the backup is made only once the new
// content is complete, so a failed save leaves the old file where it was.
// The file's mode follows the umask, or is `mode` (settings files 0644).
struct DiSaveResult {
    bool written = false;
    bool backed_up = false;   // an old file was kept as "<path>.bak"
};
DiSaveResult diSaveFileWhole(const std::string &path, bool keep_backup, const std::function<bool(std::FILE *)> &write,
                             int mode = -1);

// ------------------------------------------------------------ export tables

// A value printed with a numeric printf format ("%7.3f"), as long as the
// text needs to be.
std::string diFormatNumber(const char *format, double value);

// A never-shown table widget "table" under the parent holding a chart's
// data: row 0 the x values or point labels, column 0 the set labels, each
// value "%7.3f"; the corner the first header line (or the first two joined
// by a blank), else the Y-axis title when the chart has no set labels.
// Null when the chart has no data.
Widget diGraphToExportTable(Widget graph, Widget parent);
// A copy of a table's cells under the parent, with a column of row labels
// at the left, a row of column labels (the first for the corner) and a
// title row at the top, each where given. Null without a table.
Widget diCopyExportTable(Widget table, Widget parent, const std::string &title,
                         const std::vector<std::string> &row_labels, const std::vector<std::string> &column_labels);

// -------------------------------------------------- chart and table saves

// The save record of a window offering the save commands.
struct XrtTableSaveRec {
    int kind = 0;                 // 0: a chart (widget filled in by the commands); else a table
    Widget widget = nullptr;      // the chart "*GraphWidget" or the table
    std::string title;            // a table's title row; empty: none
    std::vector<std::string> row_labels;      // one per row; empty: none
    std::vector<std::string> column_labels;   // the corner, then one per column; empty: none
};

// File-menu commands (client data: the window's XrtTableSaveRec): ask for a
// file name and save the chart as JPEG, or the data as CSV or SYLK.
void save_jpgCB(Widget w, XtPointer record, XtPointer call_data);
void save_asciiCB(Widget w, XtPointer record, XtPointer call_data);
void save_sylkCB(Widget w, XtPointer record, XtPointer call_data);
// Their OK callbacks. A written file closes the dialog; without a name, or
// when the file cannot be written ("NOWRITE"), the dialog stays.
void diSaveJpgOk(Widget dialog, XtPointer record, XtPointer call_data);
void diSaveCsvOk(Widget dialog, XtPointer record, XtPointer call_data);
void diSaveSylkOk(Widget dialog, XtPointer record, XtPointer call_data);
