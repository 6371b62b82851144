// The Workload Data Import window: the data source, the files read so far
// and a file-selection box whose selected files the loader reads.
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/ToggleB.h>

#include <array>
#include <cstring>
#include <string>

#include "cs_classify.h"
#include "cs_model.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "mx_lib.h"
#include "pl_reports.h"
#include "pl_view.h"
#include "pl_whatif.h"
#include "wc_windows.h"

namespace {

// Builds one form dialog on first use and keeps it, so later openings only swap the record it
// works on. A source toggle writes a selector and a filter pattern into that record; Apply copies
// the box's directory, selection and pattern into it and passes it to wcWriteFile. Paths come back
// through read_list_file, which must first be installed by WcRegisterFilesReadList. The callbacks
// share read_widgets and read_data, so readDataWindow has to run before them.
struct ReadWidgets {
    Widget dialog = nullptr;
    Widget list = nullptr;    // the files read
    Widget box = nullptr;     // the file-selection box
    Widget menu = nullptr;
    Widget radio = nullptr;   // the data-source toggles
};
// A non-null dialog means the window has been built. Closing only hides it, so these widgets stay
// valid for the next opening.
ReadWidgets read_widgets;
// Borrowed from the caller of readDataWindow, not owned: the record must outlive its use here,
// though its texts are freed and replaced in place.
MxFileSelectData *read_data = nullptr;
// The window's own selector, once a data source was chosen.
int read_selector = WC_READ_MERG;

// The data sources by toggle code: selector and filter pattern.
struct ReadSource {
    int code;
    int selector;
    const char *label;
    const char *pattern;
};
// The code is what the toggle's callback receives, while the label is also the toggle's widget
// name. For example, code 2 gives WC_READ_NET, the toggle ".net" and the filter "*.net".
constexpr std::array<ReadSource, 4> read_sources{{{1, WC_READ_MERG, ".merg", "*.merg"},
                                                   {11, WC_READ_CLASS_FILE, ".cls", "*.clas"},
                                                   {2, WC_READ_NET, ".net", "*.net"},
                                                   {12, WC_READ_CONFIG, ".cfg", "*.cfg"}}};

// The number itself travels in the pointer, so read_client(10) must never be dereferenced. This
// differs from the model panel, whose tags point to an int.
int read_code_of(XtPointer client_data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(client_data)); }
XtPointer read_client(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }

// Null gives an empty string, not null. The memory comes from LibValloc because the record's texts
// are released with LibVfree.
char *read_copy(const char *text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    auto *copy = static_cast<char *>(LibValloc(n + 1));
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

// A compound-string resource of the box as text (empty when unset).
std::string read_box_text(const char *resource) {
    XmString value = nullptr;
    XtVaGetValues(read_widgets.box, resource, &value, nullptr);
    char *text = value ? MxCvtXmStringToChar(value) : nullptr;
    std::string out = text ? text : "";
    XtFree(text);
    // Motif hands out a fresh copy of the file-selection box's string resources, so it has to be
    // freed here.
    if (value) XmStringFree(value);
    return out;
}

// Null means "*". The pattern is set before the search because a search with a null mask uses the
// box's current directory and pattern.
void read_search(const char *pattern) {
    if (!read_widgets.box) return;
    XmString s = XmStringCreateLocalized(const_cast<char *>(pattern ? pattern : "*"));
    XtVaSetValues(read_widgets.box, XmNpattern, s, nullptr);
    XmFileSelectionDoSearch(read_widgets.box, nullptr);
    XmStringFree(s);
}

// The files read so far: each path once, at the end.
void read_list_file(const char *path) {
    // Until the window has been built there is no list, and the call returns before touching the
    // panel entries or the report types.
    if (!read_widgets.list || !path || !*path) return;
    XmString item = XmStringCreateLocalized(const_cast<char *>(path));
    if (!XmListItemExists(read_widgets.list, item)) XmListAddItemUnselected(read_widgets.list, item, 0);
    XmStringFree(item);
    // These are the same entries as kMdlPanelEntries in the model panel, so a change belongs in
    // both. They are enabled for a path that is already listed too.
    for (int tag : {7, 11, 12, 14, 15})
        if (component[tag].widget) XtSetSensitive(component[tag].widget, True);
    RptSetReportTypes(0);
}

// The source toggles and the box's filter show what the record will read.
void read_show_source() {
    // A record without a selector counts as WC_READ_MERG. The value is also copied into
    // read_selector, so that read_keep_selector can later point the record at a cell that agrees
    // with the toggles.
    const int selector = read_data && read_data->selector ? *read_data->selector : WC_READ_MERG;
    read_selector = selector;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(read_widgets.radio, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // Each toggle is set or cleared explicitly: with WC_READ_NET, ".net" goes on and the other
    // three go off. The last False suppresses the value-changed callback, which would otherwise
    // overwrite the record's selector and pattern.
    for (Cardinal i = 0; i < count; ++i)
        for (const ReadSource &s : read_sources)
            if (std::strcmp(XtName(children[i]), s.label) == 0)
                XmToggleButtonSetState(children[i], s.selector == selector ? True : False, False);
    // With no pattern in the record, the box keeps the filter it already has.
    if (read_data && read_data->pattern && *read_data->pattern) read_search(read_data->pattern);
}

// A record cleared while the window was up (Define Data clears the pane's
// records) reads what the window's source toggle shows.
void read_keep_selector(Widget, XtPointer, XtPointer) {
    if (read_data && !read_data->selector) read_data->selector = &read_selector;
}

// The window closes whether or not the restore succeeded, and without the node selection that code
// 10 performs.
void read_restore_and_close(Widget w, XtPointer, XtPointer) {
    ReadActivateCb(w, read_client(5), nullptr);
    MxCloseWindow(w, read_widgets.dialog, nullptr);
}

// Needs read_data set, since its texts are read without a null check. The widgets are made from
// top to bottom because each is attached to the one above it.
void read_build(Widget parent) {
    XmString title = XmStringCreateLocalized(const_cast<char *>("Workload Data Import"));
    Widget dialog = XmCreateFormDialog(parent, const_cast<char *>("read"), nullptr, 0);
    XtVaSetValues(dialog, XmNautoUnmanage, False, XmNdialogTitle, title, nullptr);
    XmStringFree(title);
    read_widgets.dialog = dialog;

    static const WcMenuItem file_items[] = {
        {"Restore", 'R', "Ctrl<Key>r:", read_restore_and_close, nullptr},
        {"Apply", 'A', "Ctrl<Key>a:", ReadActivateCb, read_client(4)},
        {"Filter", 'F', "Ctrl<Key>f:", ReadActivateCb, read_client(3)},
        {"Close", 'C', "Ctrl<Key>z:", ReadActivateCb, read_client(10)},
    };
    const WcMenu menus[] = {{"File", 'F', file_items}, {"Help", 'H', WcHelpItems("CWHVOG")}};
    read_widgets.menu = WcMenuBar(dialog, "read_menu", menus, true);

    Widget source = XtVaCreateManagedWidget("Data Source:", xmLabelWidgetClass, dialog, XmNtopAttachment,
                                            XmATTACH_WIDGET, XmNtopWidget, read_widgets.menu, XmNtopOffset, 14,
                                            XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10, nullptr);
    Widget radio = XmCreateRadioBox(dialog, const_cast<char *>("Radio"), nullptr, 0);
    XtVaSetValues(radio, XmNorientation, XmHORIZONTAL, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                  read_widgets.menu, XmNtopOffset, 5, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, source,
                  XmNleftOffset, 10, nullptr);
    for (const ReadSource &s : read_sources) {
        // The label is passed as the widget name, which Motif shows as the default text and
        // read_show_source later compares with XtName.
        Widget toggle = XtVaCreateManagedWidget(s.label, xmToggleButtonWidgetClass, radio, XmNset,
                                                s.code == 1 ? True : False, nullptr);
        XtAddCallback(toggle, XmNvalueChangedCallback, readSourceToggleCb, read_client(s.code));
    }
    XtManageChild(radio);
    read_widgets.radio = radio;

    Widget files_label = XtVaCreateManagedWidget("Files Read", xmLabelWidgetClass, dialog, XmNtopAttachment,
                                                 XmATTACH_WIDGET, XmNtopWidget, radio, XmNtopOffset, 8,
                                                 XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10, nullptr);
    // Used twice: two entries for the list, then at most five for the box. A new resource must
    // keep within the eight.
    Arg args[8];
    Cardinal n = 0;
    XtSetArg(args[n], XmNvisibleItemCount, 3); ++n;
    XtSetArg(args[n], XmNselectionPolicy, XmEXTENDED_SELECT); ++n;
    read_widgets.list = XmCreateScrolledList(dialog, const_cast<char *>("list"), args, n);
    // XmCreateScrolledList returns the list inside a scrolled window, and that parent is the
    // form's child, so the attachments go on it.
    XtVaSetValues(XtParent(read_widgets.list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, files_label,
                  XmNleftAttachment, XmATTACH_FORM, XmNleftOffset, 10, XmNrightAttachment, XmATTACH_FORM,
                  XmNrightOffset, 10, nullptr);
    XtManageChild(read_widgets.list);

    XmString strings[5] = {XmStringCreateLocalized(const_cast<char *>("Apply")),
                           XmStringCreateLocalized(const_cast<char *>("Close")), nullptr, nullptr, nullptr};
    n = 0;
    XtSetArg(args[n], XmNokLabelString, strings[0]); ++n;
    XtSetArg(args[n], XmNcancelLabelString, strings[1]); ++n;
    // Null or empty texts are left out of the arguments, so the box falls back on its own
    // defaults.
    if (read_data->directory && *read_data->directory) {
        strings[2] = XmStringCreateLocalized(read_data->directory);
        XtSetArg(args[n], XmNdirectory, strings[2]); ++n;
    }
    if (read_data->selection && *read_data->selection) {
        strings[3] = XmStringCreateLocalized(read_data->selection);
        XtSetArg(args[n], XmNdirSpec, strings[3]); ++n;
    }
    if (read_data->pattern && *read_data->pattern) {
        strings[4] = XmStringCreateLocalized(read_data->pattern);
        XtSetArg(args[n], XmNpattern, strings[4]); ++n;
    }
    Widget box = XmCreateFileSelectionBox(dialog, const_cast<char *>("selectionbox"), args, n);
    // The box keeps its own copies, so the strings can go once it exists; slots for omitted texts
    // are still null.
    for (XmString s : strings)
        if (s) XmStringFree(s);
    read_widgets.box = box;
    XtVaSetValues(box, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, XtParent(read_widgets.list),
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                  XmATTACH_FORM, nullptr);
    if (Widget files = XmFileSelectionBoxGetChild(box, XmDIALOG_LIST))
        XtVaSetValues(files, XmNselectionPolicy, XmEXTENDED_SELECT, nullptr);
    // Xt runs callbacks in the order they were added, so the record has a selector again before
    // fileSelectCb sees it.
    XtAddCallback(box, XmNokCallback, read_keep_selector, nullptr);
    // The address of read_data is passed, not its value, so a record swapped in by a later
    // readDataWindow is the one used.
    XtAddCallback(box, XmNokCallback, fileSelectCb, &read_data);
    XtAddCallback(box, XmNcancelCallback, ReadActivateCb, read_client(10));
    XtAddCallback(box, XmNhelpCallback, MxHelpWindowCb, dialog);
    MxUnmanageWidget(XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    XtManageChild(box);
}

}  // namespace

void WcRegisterFilesReadList() { CsSetUpdateFileListHook(read_list_file); }

// A null record changes nothing and returns null. Once the dialog exists, parent is ignored and
// the window is refreshed from the new record and raised.
Widget readDataWindow(Widget parent, MxFileSelectData *record) {
    if (!record) return nullptr;
    read_data = record;
    if (read_widgets.dialog) {
        read_show_source();
        if (!XtIsManaged(read_widgets.dialog)) XtManageChild(read_widgets.dialog);
        MxRaiseWin(read_widgets.dialog);
        return read_widgets.dialog;
    }
    read_build(parent);
    XtManageChild(read_widgets.dialog);
    WcSetIcon(read_widgets.dialog);
    // The form's parent is the dialog shell made with it, and it is the shell that gets placed.
    MxPlaceWidgetCenter(parent, XtParent(read_widgets.dialog));
    return read_widgets.dialog;
}

// Shared by the File menu and the box's Close button: 3 filters, 4 applies, 5 restores and 10
// closes.
void ReadActivateCb(Widget w, XtPointer client_data, XtPointer) {
    if (!read_widgets.dialog) return;
    switch (read_code_of(client_data)) {
    // Filters by the record's pattern, not by text typed into the box since.
    case 3: read_search(read_data ? read_data->pattern : nullptr); break;
    case 4: {
        if (!read_data) break;
        read_keep_selector(w, nullptr, nullptr);
        const std::string directory = read_box_text(XmNdirectory), text = read_box_text(XmNdirSpec),
                          pattern = read_box_text(XmNpattern);
        // The old texts are freed here, so they must be null or LibValloc memory. Afterwards all
        // three are non-null, though possibly empty.
        LibVfree(&read_data->directory);
        LibVfree(&read_data->selection);
        LibVfree(&read_data->pattern);
        read_data->directory = read_copy(directory.c_str());
        read_data->selection = read_copy(text.c_str());
        read_data->pattern = read_copy(pattern.c_str());
        wcWriteFile(read_widgets.box, read_data, nullptr);
        break;
    }
    case 5: {
        Widget top = MxFindTopLevelWidget(w ? w : read_widgets.dialog);
        LibSetWindow(top);
        MxStartWatchCursor(top);
        if (CsReadCluster() == 1) LibMessage("MEM_DATA_RESTORED");
        MxStopWatchCursor(top);
        break;
    }
    case 10:
        if (cur_list && cur_list->nodes) {
            // Walks to the end of the node list, so with nodes A, B and C it is C whose view
            // object, if it has one, is passed to VwSelectionOneCb.
            CsNode *last = cur_list->nodes;
            while (last->Next()) last = last->Next();
            if (VwObject *object = last->view_object) VwSelectionOneCb(object->work_area, object, nullptr);
        }
        MxUnmanageWidget(read_widgets.dialog);
        break;
    default: break;
    }
}

void readSourceToggleCb(Widget, XtPointer client_data, XtPointer) {
    const int code = read_code_of(client_data);
    for (const ReadSource &s : read_sources) {
        if (s.code != code) continue;
        if (read_data) {
            // The record is pointed at this window's own cell, so a selector variable supplied by
            // the caller is left unwritten. Choosing code 12 stores WC_READ_CONFIG and the pattern
            // "*.cfg", then searches again; an unknown code changes nothing.
            read_selector = s.selector;
            read_data->selector = &read_selector;
            LibVfree(&read_data->pattern);
            read_data->pattern = read_copy(s.pattern);
        }
        read_search(s.pattern);
        return;
    }
}

// These three return null until readDataWindow has built the window, and stay non-null after it is
// closed.
Widget ReadWindow() { return read_widgets.dialog; }
Widget ReadFilesList() { return read_widgets.list; }
Widget ReadSelectionBox() { return read_widgets.box; }
