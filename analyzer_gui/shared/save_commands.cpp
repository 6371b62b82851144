// The save commands of the chart and table windows: the chart as a JPEG
// image, the data as CSV or SYLK, each through the file selector.
#include <string>

#include "di_export.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "xrt_image.h"
#include "xrt_table.h"
#include "xrt_tools.h"

namespace {

// Opens the file selector for a save command and, on OK, writes the chart or its data to the
// chosen file. The command's client data is a save record; save_open passes it on as the
// selector's ok_data, and the OK callback receives it again. CSV and SYLK share save_data, while
// the JPEG image has its own path. The dialog is destroyed after a successful write and otherwise
// stays up for another try.
DiFileSelectorRec save_jpg_selector{"Save", nullptr, nullptr, "*.jpg", diSaveJpgOk};
DiFileSelectorRec save_csv_selector{"Save", nullptr, nullptr, "*.csv", diSaveCsvOk};
DiFileSelectorRec save_sylk_selector{"Save", nullptr, nullptr, "*.slk", diSaveSylkOk};

void save_open(Widget w, XtPointer record, DiFileSelectorRec *selector, const char *title) {
    auto *save = static_cast<XrtTableSaveRec *>(record);
    Widget shell = diWindowShell(w);
    if (!save || !shell) return;
    // Kind 0 is a chart, looked up afresh in the window at every save. For other kinds the record
    // must already hold its widget.
    if (save->kind == 0) save->widget = XtNameToWidget(shell, "*GraphWidget");
    // The selector record is shared by every window, yet a dialog already open is not disturbed:
    // CreateFileSelector hands this pointer to the toolkit when it adds the callback.
    selector->ok_data = save;
    CreateFileSelector(shell, title, selector);
}

void save_raise(Widget dialog) {
    Widget shell = XrtGetShell(dialog);
    // An unrealized shell has no window to raise.
    if (shell && XtIsRealized(shell)) XRaiseWindow(XtDisplay(shell), XtWindow(shell));
}

// Writes the record's data as CSV or SYLK. The dialog goes once the file is
// written; it stays without a name, without data or after a failed write.
void save_data(Widget dialog, XtPointer record, XtPointer call_data, bool sylk) {
    auto *save = static_cast<XrtTableSaveRec *>(record);
    if (!save) return;
    // Lasts until the function is left, so each early return below also restores the cursor.
    const DiWatchCursor watch(save->widget);
    const std::string path = diChosenPath(dialog, call_data);
    if (path.empty()) return;
    Widget table = save->kind == 0 ? diGraphToExportTable(save->widget, dialog)
                                   : diCopyExportTable(save->widget, dialog, save->title, save->row_labels,
                                                       save->column_labels);
    if (!table) {
        LibMessage("GRAPH_ROWCOL_ERR");
        return;
    }
    int rows = 0, columns = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    const DiSaveResult result = diSaveFileWhole(path, true, [&](std::FILE *file) {
        // The last row and column are included, so a table of 10 rows is written from 0 to 9.
        return sylk ? XrtTblWriteSylk(table, file, 0, 0, rows - 1, columns - 1)
                    : XrtTblWriteAscii(table, file, 0, 0, rows - 1, columns - 1, ',');
    });
    // The table was made for this export alone. It goes before the result is looked at, so a
    // failed write does not leave it behind.
    XtDestroyWidget(table);
    if (!result.written) {
        LibMessage("NOWRITE", path.c_str());
        save_raise(dialog);
        return;
    }
    if (result.backed_up) LibMessage("BACKUP_KEPT", path.c_str(), path.c_str());
    diDestroyDialogCb(dialog, nullptr, nullptr);
}

}  // namespace

void save_jpgCB(Widget w, XtPointer record, XtPointer) {
    save_open(w, record, &save_jpg_selector, "Save JPG File");
}

void save_asciiCB(Widget w, XtPointer record, XtPointer) {
    save_open(w, record, &save_csv_selector, "Save Data to a CSV ASCII File");
}

void save_sylkCB(Widget w, XtPointer record, XtPointer) {
    save_open(w, record, &save_sylk_selector, "Save Data to a CSV SYLK File");
}

void diSaveJpgOk(Widget dialog, XtPointer record, XtPointer call_data) {
    auto *save = static_cast<XrtTableSaveRec *>(record);
    if (!save) return;
    const DiWatchCursor watch(save->widget);
    const std::string path = diChosenPath(dialog, call_data);
    if (path.empty()) return;
    XrtEnableImageType(XRT_IMAGE_JPEG);
    // No backup is asked for here, unlike the data files. An answer other than 1 from the image
    // writer counts as failure, and the output is then not committed.
    const DiSaveResult result = diSaveFileWhole(path, false, [&](std::FILE *file) {
        return XrtSaveImageToFile(save->widget, file, XRT_IMAGE_JPEG) == 1;
    });
    if (!result.written) {
        LibMessage("NOWRITE", path.c_str());
        save_raise(dialog);
        return;
    }
    diDestroyDialogCb(dialog, nullptr, nullptr);
}

void diSaveCsvOk(Widget dialog, XtPointer record, XtPointer call_data) { save_data(dialog, record, call_data, false); }

void diSaveSylkOk(Widget dialog, XtPointer record, XtPointer call_data) { save_data(dialog, record, call_data, true); }
