// The graph window's saves: the data shown as CSV, every point as SYLK, the
// chart as JPEG or XWD, the appearance record as a graph settings file,
// and the import of such a file.
#include <Xm/ScrollBar.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "di_export.h"
#include "di_graph_window.h"
#include "di_window.h"
#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "xrt_graph.h"
#include "xrt_image.h"
#include "xrt_table.h"

DiGraphSaveRec di_graph_save;

namespace {

// These texts do two jobs: each is the title of its dialog and the key by which export_save picks
// the format. Two operations must never share a text.
constexpr const char *export_csv = "Save Data to a CSV ASCII File";
constexpr const char *export_jpeg = "Save Data to a JPEG File";
constexpr const char *export_sylk = "Save Data to a SYLK File";
constexpr const char *export_xwd = "Save Data to a XWD File";
constexpr const char *export_settings = "Export graph settings...";

// Each with a Help button: the topic of its dialog.
DiFileSelectorRec export_csv_selector{"Save", nullptr, nullptr, "*.csv", diSaveFileCb, nullptr, nullptr, nullptr, MxHelpWindowCb};
DiFileSelectorRec export_jpeg_selector{"Save", nullptr, nullptr, "*.jpg", diSaveFileCb, nullptr, nullptr, nullptr, MxHelpWindowCb};
DiFileSelectorRec export_sylk_selector{"Save", nullptr, nullptr, "*.slk", diSaveFileCb, nullptr, nullptr, nullptr, MxHelpWindowCb};
DiFileSelectorRec export_xwd_selector{"Save", nullptr, nullptr, "*.xwd", diSaveFileCb, nullptr, nullptr, nullptr, MxHelpWindowCb};
DiFileSelectorRec export_settings_selector{"Save", nullptr, nullptr, "*.dat", diSaveFileCb, nullptr, nullptr, nullptr,
                                           MxHelpWindowCb};

// Rows above the points of an export table: the header lines and "Time".
int export_header_rows = 0;

void export_open(Widget w, XtPointer client, DiFileSelectorRec *selector, const char *operation) {
    auto *save = static_cast<DiGraphSaveRec *>(client);
    Widget shell = diWindowShell(w);
    if (!save || !shell) return;
    // For kind 0 the graph is looked up by name at any depth below the window's shell; for other
    // kinds the record must already hold its graph.
    if (save->kind == 0) save->graph = XtNameToWidget(shell, "*taxis");
    // The record carries the operation from the menu choice to diSaveFileCb, which receives it
    // back as its client data once a file has been chosen.
    save->operation = operation;
    selector->ok_data = save;
    CreateFileSelector(shell, operation, selector);
}

// Gives an empty string when the formatting fails, so the header line is still written, just
// without that time.
std::string export_time_text(const struct tm &time) {
    char text[81];
    return LibStrftime(text, sizeof text, "%a %b %d %H:%M %Z %Y", &time) ? text : "";
}

// A label the header quotes; a missing one is one blank.
std::string export_label(const std::string &label) { return label.empty() ? " " : label; }

// The image type of an image save; 0 for the others.
int export_image_type(const std::string &operation) {
    // A result of 0 also lets export_save tell an unknown operation from an image save.
    if (operation == export_jpeg) return XRT_IMAGE_JPEG;
    if (operation == export_xwd) return XRT_IMAGE_XWD;
    return 0;
}

// The CSV rows: the header rows and "Time", then the points the scroll bar
// shows.
bool export_write_shown(Widget table, std::FILE *file) {
    int rows = 0, columns = 0, first = 0, count = 0;
    XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
    // The bar's value is the first point on view and its slider size the number of points. With no
    // scroll bar both stay 0, and the check below then chooses every point.
    if (di_graph_win.scroll) XtVaGetValues(di_graph_win.scroll, XmNvalue, &first, XmNsliderSize, &count, nullptr);
    // The header takes seven rows, six lines and "Time", so with first 10 and count 20 the points
    // written are table rows 17 to 36.
    const int points = rows - export_header_rows;
    if (count <= 0 || first < 0 || first >= points) {
        first = 0;
        count = points;
    }
    // A header line is a line of its own: its row's first cell alone.
    return XrtTblWriteAscii(table, file, 0, 0, export_header_rows - 2, 0, ',') &&
           XrtTblWriteAscii(table, file, export_header_rows - 1, 0, export_header_rows - 1, columns - 1, ',') &&
           XrtTblWriteAscii(table, file, export_header_rows + first, 0, export_header_rows + first + count - 1,
                            columns - 1, ',');
}

// Declared ahead because diSaveFileCb calls it; the body follows in a later block of the same
// unnamed namespace.
void export_save(Widget box, const DiGraphSaveRec *save, XtPointer call_data);

}  // namespace

void diSaveAsciiCb(Widget w, XtPointer save, XtPointer) { export_open(w, save, &export_csv_selector, export_csv); }
void diSaveJpegCb(Widget w, XtPointer save, XtPointer) { export_open(w, save, &export_jpeg_selector, export_jpeg); }
void diSaveSylkCb(Widget w, XtPointer save, XtPointer) { export_open(w, save, &export_sylk_selector, export_sylk); }
void diSaveXwdCb(Widget w, XtPointer save, XtPointer) { export_open(w, save, &export_xwd_selector, export_xwd); }
void diExportSettingsCb(Widget w, XtPointer save, XtPointer) {
    export_open(w, save, &export_settings_selector, export_settings);
}

// The number of lines is not fixed anywhere else: diAddExportHeader takes it from the vector and
// derives the row offset from it, so a line can be added here alone.
std::vector<std::string> diExportHeaderLines() {
    const DiGraphSet *set = di_graph_win.set.get();
    return {
        "Vantrel Rivovav Graph",
        "Time Period: From " + export_time_text(di_graph_win.range_start) + " To " +
            export_time_text(di_graph_win.range_end),
        "Data File: " + di_graph_win.file_text,
        "Host: " + (set ? set->host_name : std::string()),
        "Main Overlay: " + export_label(di_graph_win.main_label),
        "Additional Overlay: " + export_label(di_graph_win.overlay_label),
    };
}

// Expects a table whose row 0 is the "Time" row; the lines are inserted above it. Returns 1 when
// done and 0 without a table.
int diAddExportHeader(Widget table) {
    if (!table) return 0;
    // One row per line, whatever the lines hold.
    const std::vector<std::string> lines = diExportHeaderLines();
    int columns = 0;
    XtVaGetValues(table, xrtTblNumColumns, &columns, nullptr);
    std::vector<const char *> texts(static_cast<std::size_t>(columns) * lines.size(), "");
    for (std::size_t i = 0; i < lines.size(); ++i) texts[i * static_cast<std::size_t>(columns)] = lines[i].c_str();
    XrtTblAddRows(table, 0, static_cast<int>(lines.size()), texts.data(), columns);
    // One more than the lines, for the "Time" row. export_write_shown relies on this count, so the
    // header has to be added before a CSV is written.
    export_header_rows = static_cast<int>(lines.size()) + 1;
    return 1;
}

// Builds a table from what the chart holds: one row per point, one column per trace and one for
// the overlay if there is one. Returns null when there is no graph, parent, set or trace. The
// caller destroys the table.
Widget diGraphToTable(Widget graph, Widget parent) {
    const DiGraphSet *set = di_graph_win.set.get();
    if (!graph || !parent || !set) return nullptr;
    XrtData *data = nullptr, *data2 = nullptr;
    char **labels = nullptr, **labels2 = nullptr;
    XtVaGetValues(graph, xrtData, &data, xrtData2, &data2, xrtSetLabels, &labels, xrtSetLabels2, &labels2, nullptr);
    if (!data || data->nsets <= 0) return nullptr;
    // Just the overlay's first trace is exported.
    const bool overlay = data2 && data2->Set(0);
    const int sets = data->nsets, points = data->npoints;
    XrtTblCellValueBlock block;
    // One extra row for the headings and one extra column for the time: 3 traces with an overlay
    // and 100 points make 101 rows of 5 columns.
    block.rows = points + 1;
    block.columns = sets + (overlay ? 1 : 0) + 1;
    block.texts.assign(static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.columns), {});
    const auto cell = [&](int row, int column) -> std::string & {
        return block.texts[static_cast<std::size_t>(row) * static_cast<std::size_t>(block.columns) +
                           static_cast<std::size_t>(column)];
    };
    cell(0, 0) = "Time";
    // Stops at a null label, so any headings after it stay blank while their columns are still
    // filled.
    for (int j = 0; j < sets && labels && labels[j]; ++j) cell(0, j + 1) = labels[j];
    if (overlay && labels2 && labels2[0]) cell(0, sets + 1) = labels2[0];
    const float *xs = data->X(0);
    for (int p = 0; p < points; ++p) {
        // Without X values the point's own index is taken as its time slot.
        cell(p + 1, 0) = diLocalTimeText(diSlotToTime(xs ? xs[p] : p), "%m/%d/%Y %X");
        for (int j = 0; j < sets; ++j) {
            const float *own = data->Set(j);
            // Stacked traces hold the sums of those after them.
            const float *next = set->stack_mode == 0 ? data->Set(j + 1) : nullptr;
            // Stacked sums of 9, 5 and 2 come out as 4, 3 and 2. Where there is no following
            // trace, the value is written as it stands.
            if (own) cell(p + 1, j + 1) = diFormatNumber("%7.3f", next ? own[p] - next[p] : own[p]);
        }
        // The overlay may have fewer points than the main data; its remaining cells are left
        // blank.
        if (overlay && p < data2->npoints) cell(p + 1, sets + 1) = diFormatNumber("%7.3f", data2->Set(0)[p]);
    }
    // Created but not managed, so it takes no place on the screen and only serves the writers.
    Widget table = XtVaCreateWidget("table", xtXrtTableWidgetClass, parent, nullptr);
    XrtTblSetCellValues(table, block);
    diAddExportHeader(table);
    return table;
}

void diSaveFileCb(Widget box, XtPointer client, XtPointer call_data) {
    export_save(box, static_cast<DiGraphSaveRec *>(client), call_data);
    // The dialog goes whatever happened, after its watch cursor.
    diDestroyDialogCb(box, nullptr, nullptr);
}

namespace {

void export_save(Widget box, const DiGraphSaveRec *save, XtPointer call_data) {
    // Lives until this function returns, on every path, which is why diSaveFileCb can destroy the
    // dialog straight after the call.
    const DiWatchCursor watch(box);
    const std::string path = diChosenPath(box, call_data);
    const std::string operation = save ? save->operation : std::string();
    Widget graph = save ? save->graph : nullptr;
    const auto slash = path.rfind('/');
    // An empty path, or one that ends in a slash and so names a directory, is refused before
    // anything is opened.
    if (path.empty() || (slash != std::string::npos && slash + 1 == path.size())) {
        LibMessage("INVLD_FILE_SEL", path.c_str());
    } else if (operation != export_csv && operation != export_sylk && operation != export_settings &&
               !export_image_type(operation)) {
        std::cerr << "unknown format for export...\n";
    } else {
        Widget table = nullptr;
        // Only the two text formats need the table. If it cannot be built it stays null, and the
        // writer below reports failure.
        if (operation == export_csv || operation == export_sylk) table = diGraphToTable(graph, box);
        const DiSaveResult result = diSaveFileWhole(path, true, [&](std::FILE *file) {
            if (operation == export_csv) return table && export_write_shown(table, file);
            if (operation == export_sylk) {
                int rows = 0, columns = 0;
                if (table) XtVaGetValues(table, xrtTblNumRows, &rows, xrtTblNumColumns, &columns, nullptr);
                return table && XrtTblWriteSylk(table, file, 0, 0, rows - 1, columns - 1);
            }
            if (operation == export_settings) {
                const std::string text = diGraphSettingsText(di_graph_settings);
                // A short write counts as a failure.
                return std::fwrite(text.data(), 1, text.size(), file) == text.size();
            }
            const int type = export_image_type(operation);
            XrtEnableImageType(type);
            return XrtSaveImageToFile(graph, file, type) == 1;
        }, operation == export_settings ? 0644 : -1);
        // Not before this point, since the writer above reads from the table.
        if (table) XtDestroyWidget(table);
        if (result.written) {
            LibMessageWithParent(graph, "FILE_WRITTEN", path.c_str());
        } else {
            LibMessage("NOWRITE", path.c_str());
        }
    }
}

}  // namespace

// ------------------------------------------------------------------ import

namespace {

// Kept at file level because it must outlast diOpenImportSettings, which fills it and hands its
// address to the dialog.
MxFileSelectData export_import_request{};

// Makes a buffer of fixed room rather than of the text's length, so that even the empty selection
// has space to be filled in. Longer texts are cut to 1023 characters.
char *export_copy(const std::string &text) {
    // The selection buffers are as long as the dialog's texts can be.
    constexpr std::size_t room = 1024;
    auto *copy = static_cast<char *>(LibValloc(room));
    std::snprintf(copy, room, "%s", text.c_str());
    return copy;
}

}  // namespace

void diImportSettingsCb(Widget, MxFileSelectData *request, XtPointer) {
    if (!request || request->status != 0 || !request->selection) return;
    // A copy, because the request's buffers are freed below while the path is still wanted for the
    // message.
    std::string path = request->selection;
    const auto first = path.find_first_not_of(" \t");
    // Blanks and tabs are trimmed at both ends: for "  a.dat " the first kept position is 2, the
    // last 6, and the length 6 - 2 + 1 = 5. A selection of nothing but blanks becomes an empty
    // path.
    path = first == std::string::npos ? std::string() : path.substr(first, path.find_last_not_of(" \t") - first + 1);
    std::string text;
    // The file is read straight into the live record, and the chart is updated from it only when
    // the result is 1.
    if (diReadGraphSettings(path.c_str(), &di_graph_settings) == 1) {
        text = "Graph Settings file " + path + " imported.";
        diApplyGraphSettings(&di_graph_settings);
    } else {
        text = "Unable to import graph settings file,  " + path;
    }
    LibMessageWithParent(di_graph_win.graph, "GENERAL_WARNING", text.c_str());
    MxFileSelectDataFree(request);
    diFileSelectClose(nullptr);
}

void diOpenImportSettings(Widget w) {
    MxFileSelectData &request = export_import_request;
    // Releases the texts of an earlier opening before new ones take their place; they would leak
    // otherwise.
    MxFileSelectDataFree(&request);
    request.directory = export_copy("./");
    request.selection = export_copy("");
    request.pattern = export_copy("*.dat");
    request.function = diImportSettingsCb;
    // Falls back to the graph window's shell when no widget is given.
    diSelectFileOpen(w ? w : di_graph_win.shell, &request);
}
