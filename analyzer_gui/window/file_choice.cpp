// The file selections of the analyzer's window (data files of the sources,
// output names, the report viewer's Save As) and the two options dialogs.
#include <Xm/ToggleB.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <utility>

#include "di_driver.h"
#include "di_window.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_text.h"
#include "mx_lib.h"
#include "window_internal.h"
#include "zkd_platform.h"
#include "zkd_reader.h"

// Routes a browse request from its button to the place the chosen path belongs. The tag of the
// request is stored in di_data_selected before the selection opens, and diFileSelectedCb reads it
// back to pick the option field and widget to fill. Data files are checked first: diAcceptZkdFile
// opens the file through a reader, while diParseMwaFileName takes host and day from the name. Both
// outcomes feed the accepted flags that diUpdateSensitivity turns into usable buttons. The tag is
// a single shared variable, so it describes the latest selection opened.
int di_data_selected;

namespace {

// One record per browse purpose: report name, MERG name, Save As (with the
// analyze-options browses), the data files of sources 3 to 6, and one more
// that nothing opens.
enum : int { kChoiceReport, kChoiceMerg, kChoiceSaveAs, kChoiceAsi, kChoiceMwa, kChoiceZkd, kChoiceVms, kChoiceCount = 8 };
// The records outlive each call because MxSelectFile is handed their address and the callback gets
// it back later. Their texts are owned here and released by diFreeFileSelections.
std::array<MxFileSelectData, kChoiceCount> choice_records{};
std::array<bool, kChoiceCount> choice_set_up{};

// Frees the old text and stores a copy that includes the terminating null, so a record never
// points into a caller's temporary string.
void choice_text(char **slot, const std::string &text) {
    LibVfree(slot);
    *slot = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(*slot, text.c_str(), text.size() + 1);
}

void choice_selected(Widget dialog, MxFileSelectData *request, XtPointer call_data) {
    diFileSelectedCb(dialog, request, call_data);
}

// An unset variable and an empty one both come back as an empty string, which lets callers test
// for their fallback with empty() alone.
std::string choice_env(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Sets a purpose's record up (the first time, or every time when `always`)
// with its folder and pattern, and opens the selection.
void choice_open(Widget w, int index, bool always, const std::string &directory, const std::string &pattern) {
    MxFileSelectData &r = choice_records[index];
    if (!choice_set_up[index] || always) {
        // diFileSelectedCb ignores a request without a selector, so this pointer must be set
        // before the selection opens.
        r.selector = &di_data_selected;
        choice_text(&r.directory, directory);
        choice_text(&r.pattern, pattern);
        r.function = choice_selected;
        if (char *title = MxSelectFileTitle(w)) {
            // The title is copied into the record and the returned one freed, so the record owns
            // all its texts in the same way.
            choice_text(&r.title, title);
            LibVfree(&title);
        }
        // From now on a call without `always` keeps the folder and pattern, even if the
        // environment variables behind them have changed.
        choice_set_up[index] = true;
    }
    diSelectFileOpen(MxFindTopLevelWidget(w), &r);
}

std::string choice_base_name(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Answers null for a tag outside the table as well as for a widget that has not been created yet,
// such as one in an options dialog nobody has opened.
Widget choice_widget(int tag) { return tag >= 0 && tag < DI_WIN_TAGS ? di_win_widgets[tag] : nullptr; }

// Fetches an options dialog once, under the top-level widget of the caller.
// Its widgets (the tag ranges) get the hot-spot handlers then.
bool choice_fetch_dialog(Widget w, const char *name, int tag, std::initializer_list<std::pair<int, int>> ranges) {
    if (choice_widget(tag)) return true;
    Widget dialog = nullptr;
    // Without a calling widget the dialog is placed under the main window of component 0.
    if (!MxFetchWidgetWithParent(name, &dialog, MxFindTopLevelWidgetorForm(w ? w : component[0].main_window)))
        return false;
    // Creating the dialog may already have entered it in the table through DiCreateWidgetCb; that
    // entry is kept. The entry is also what makes the next call return early.
    if (!di_win_widgets[tag]) di_win_widgets[tag] = dialog;
    // This has to follow the fetch, because handlers are attached to widgets found in the table
    // and tags without a widget are passed over.
    for (const auto &[first, last] : ranges) diAddHotSpotHandlers(first, last);
    return true;
}

}  // namespace

void diFreeFileSelections() {
    for (MxFileSelectData &r : choice_records) MxFileSelectDataFree(&r);
    // The flags are cleared together with the records, so the next choice_open fills a record
    // again instead of opening one whose texts are gone.
    choice_set_up.fill(false);
}

int diSelectFileOpen(Widget w, MxFileSelectData *request) {
    if (!w) return 0;
    MxSelectFile(w, request);
    return 1;
}

int diFileSelectClose(Widget) {
    Widget dialog = MxFileSelectDialog();
    if (!dialog) return 0;
    MxSelectFileClose(dialog);
    return 1;
}

void diOpenDataSelection(Widget w, int tag) {
    // Set before the selection opens, since the callback learns from this tag what was being
    // chosen.
    di_data_selected = tag;
    const std::string root = di_opt.install_root;
    switch (tag) {
    case 59: choice_open(w, kChoiceAsi, false, choice_env("SYSMONDATAPATH"), "*"); break;
    case 65: {
        // This record is set up anew at each opening, so a folder change is picked up here, unlike
        // in the neighbouring cases.
        std::string dir = choice_env("MWDATAPATH");
        if (dir.empty()) dir = root + "/mwa";
        choice_open(w, kChoiceMwa, true, dir, "*.cfg");
        break;
    }
    case 71: {
        // The folder is the first non-empty one of ZKDUNIXDATAPATH, VANTREL_DATA and the install
        // root's data folder. With the first, the pattern stays empty; with either of the others
        // it is "*.zkd*". An install root of /opt/v and neither variable set gives /opt/v/data.
        std::string dir = choice_env("ZKDUNIXDATAPATH");
        std::string pattern;
        if (dir.empty()) {
            dir = choice_env("VANTREL_DATA");
            if (dir.empty()) dir = root + "/data";
            pattern = "*.zkd*";
        }
        choice_open(w, kChoiceZkd, false, dir, pattern);
        break;
    }
    case 77: choice_open(w, kChoiceVms, false, "WQH$PERF_DATA:", "*.ZKD"); break;
    case 93: choice_open(w, kChoiceSaveAs, false, "./", "*.log"); break;
    default: break;
    }
}

// Opens the file to learn its node and first time, then records file, host and period. Returns 1
// when the period could be set as well. On failure the accepted flag drops to 0 and the buttons
// are refreshed, so a file accepted earlier can no longer be run.
int diAcceptZkdFile(const char *path) {
    if (!path || !*path) return 0;
    char node[1025] = {};
    std::time_t first = 0;
    int opened = 0;
    // The reader follows the base name's prefix (DiSetPlatformFlags), never
    // a prefix elsewhere in the path.
    if (DiIsNtDataFile(path)) {
        DiSetPlatform(nullptr);
        opened = zkdNTGetCtxDataBasic(path, nullptr, node, &first) == 1;
    } else if (const ZkdPlatform *row = ZkdPlatformById(DiSetPlatformFlags(path)); row && row->reader.basic) {
        opened = row->reader.basic(path, node, &first) == 1;   // its reader says why not
    } else {
        // No collector whose node and day the window reads has such names.
        LibMessage("DI_NO_REDUCTION", path);
    }
    if (!opened) {
        di_zkd_accepted = 0;
        diUpdateSensitivity(nullptr);
        return 0;
    }
    di_opt.zkd_file = path;
    di_opt.zkd_host = node;
    // The fields show what the reader found, so the host comes from the data and not from the file
    // name.
    MxTextSetString(choice_widget(72), path);
    MxTextSetString(choice_widget(76), node);
    struct tm day {};
    localtime_r(&first, &day);
    char text[32] = {};
    // The day of the first data is written in the form diSetPeriodFromFileName parses. A first
    // time on 15 January 2003, local time, gives "_2003Jan15" in an English locale, and the period
    // becomes that whole day.
    std::strftime(text, sizeof text, "_%Y%b%d", &day);
    di_zkd_accepted = diSetPeriodFromFileName(text, &di_opt) ? 1 : 0;
    diUpdateSensitivity(nullptr);
    return di_zkd_accepted;
}

// Returns 1 when there is nothing to take: another source is selected, the field does not exist,
// it holds blanks, or it repeats the accepted file. Otherwise the result is that of
// diAcceptZkdFile.
int diTakeTypedZkdFile() {
    if (di_opt.data_source != DI_SOURCE_ZKD || !choice_widget(72)) return 1;
    char *text = MxTextGetString(choice_widget(72));
    std::string typed = text ? text : "";
    XtFree(text);
    const auto first = typed.find_first_not_of(" \t\n");
    // The field starts out holding one blank, so blanks count as nothing typed and not as a bad
    // name.
    if (first == std::string::npos) return 1;
    typed = typed.substr(first, typed.find_last_not_of(" \t\n") - first + 1);
    // The same path is tried again if it was not accepted last time; once accepted, it is not
    // reopened and the user's output names survive.
    if (typed == di_opt.zkd_file && di_zkd_accepted) return 1;
    MxStartWatchCursor(component[0].main_window);
    const int taken = diAcceptZkdFile(typed.c_str());
    MxStopWatchCursor(component[0].main_window);
    if (taken) diSetDefaultOutputNames(&di_opt, nullptr, 1);
    return taken;
}

// Checks the whole name before it changes anything, so a 0 leaves options, platform and host as
// they were. The name must be stem, "_mwa_", host, underscore, then a day such as 2003Jan15.
int diParseMwaFileName(DiWinOptions *options, const char *path, std::string *host) {
    if (!options || !path) return 0;
    // An export's name is its MeasureWare family's stem, "_mwa_", the host
    // and the day: the family rows of the platform table give the stems.
    const std::string full(path);
    const std::string base = choice_base_name(full);
    const ZkdPlatform *found = nullptr;
    std::string rest;
    for (int i = 0; const ZkdPlatform *row = ZkdPlatformAt(i); ++i) {
        // Where several rows share a code, just the row the code lookup returns is tried, so one
        // family is not compared repeatedly.
        if (!row->mwaCode || ZkdPlatformByMwaCode(row->mwaCode) != row) continue;
        const std::string prefix = ZkdPlatformStem(*row) + "_mwa_";
        if (base.rfind(prefix, 0) == 0) {
            found = row;
            rest = base.substr(prefix.size());
            break;
        }
    }
    if (!found) return 0;
    // The host ends at the first underscore. A remainder of "web1_2003Jan15" gives host "web1" and
    // date "2003Jan15"; "web_1_2003Jan15" is refused, because its date part would begin with
    // "1_20".
    const auto underscore = rest.find('_');
    if (underscore == std::string::npos || underscore == 0) return 0;
    const std::string name = rest.substr(0, underscore);
    const std::string date = rest.substr(underscore + 1);
    // Nine characters cover year, month name and day, so the substr calls below stay in range.
    // Whatever follows them, such as an extension, is ignored.
    if (date.size() < 9) return 0;
    const std::string year = date.substr(0, 4), month = date.substr(4, 3), day = date.substr(7, 2);
    const int month_index = diMonthOfName(month);
    // The digit tests also keep std::stoi below from throwing on text that is not a number.
    if (month_index < 0 || year.find_first_not_of("0123456789") != std::string::npos ||
        day.find_first_not_of("0123456789") != std::string::npos)
        return 0;

    DiSetPlatform(found);
    options->mwa_file = full;
    const auto slash = full.rfind('/');
    options->mwa_dir = slash == std::string::npos ? "." : full.substr(0, slash);
    options->mwa_host = name;
    if (host) *host = name;
    // For "2003Jan15" the texts run from "15-Jan-2003:00:00:00" to "15-Jan-2003:23:59:59".
    options->start_time_str = day + "-" + month + "-" + year + ":00:00:00";
    options->end_time_str = day + "-" + month + "-" + year + ":23:59:59";
    for (auto [time, hour, minute] : {std::tuple{&options->start_time, 0, 0}, std::tuple{&options->end_time, 23, 59}}) {
        *time = tm{};
        time->tm_year = std::stoi(year) - 1900;
        time->tm_mon = month_index;
        time->tm_mday = std::stoi(day);
        time->tm_hour = hour;
        time->tm_min = minute;
        // A value of -1 lets mktime work out daylight saving time for that day; mktime also fills
        // in the weekday and day of the year.
        time->tm_isdst = -1;
        std::mktime(time);
    }
    return 1;
}

// Acts on a completed selection. Surrounding blanks are trimmed, the path goes where the tag says,
// and the selection closes unless a data file was refused, so the user can pick another one
// straight away.
void diFileSelectedCb(Widget, MxFileSelectData *request, XtPointer) {
    if (!request || request->status != 0 || !request->selection || !request->selector) return;
    std::string path(request->selection);
    {
        const auto first = path.find_first_not_of(" \t\n");
        const auto last = path.find_last_not_of(" \t\n");
        path = first == std::string::npos ? std::string() : path.substr(first, last - first + 1);
    }
    bool stays = false;
    // The tag is copied because the steps after the switch still need to know which selection this
    // was.
    const int selected = di_data_selected;
    switch (selected) {
    case 21:
        MxTextSetString(choice_widget(22), path.c_str());
        if (Widget f = choice_widget(22)) XtSetSensitive(f, True);
        di_opt.report_filename = path;
        break;
    case 23:
        MxTextSetString(choice_widget(24), path.c_str());
        di_opt.merg_filename = path;
        break;
    case 151:
        MxTextSetString(choice_widget(150), path.c_str());
        di_opt.tabrpt_path = path;
        break;
    case 65: {
        MxStartWatchCursor(component[0].main_window);
        std::string host;
        // The parse fills di_opt, but the choosers are separate widgets, so the period has to be
        // copied into them afterwards. Flag 0 leaves the output names for the single update at the
        // end.
        if (diParseMwaFileName(&di_opt, path.c_str(), &host)) {
            MxTextSetString(choice_widget(66), path.c_str());
            MxTextSetString(choice_widget(70), host.c_str());
            DiSetTime(di_start_time, &di_opt.start_time, 0);
            DiSetTime(di_end_time, &di_opt.end_time, 0);
            di_mwa_accepted = 1;
        } else {
            stays = true;
        }
        MxStopWatchCursor(component[0].main_window);
        break;
    }
    case 71:
        MxStartWatchCursor(component[0].main_window);
        stays = !diAcceptZkdFile(path.c_str());
        MxStopWatchCursor(component[0].main_window);
        break;
    default: break;
    }
    diUpdateSensitivity(nullptr);
    if (stays) return;
    diFileSelectClose(nullptr);
    if (selected == 93) diSaveAsTabRpt(93, path.c_str());
    // The new host and start time replace both output names. This waits until the file has been
    // accepted, since the names are built from what acceptance stored.
    if (selected == 65 || selected == 71) diSetDefaultOutputNames(&di_opt, nullptr, 1);
}

// ---------------------------------------------------------- options dialogs

void diShowReduceOptions(const DiWinOptions *options) {
    if (!options) return;
    MxTextSetString(choice_widget(22), options->report_filename.c_str());
    MxTextSetString(choice_widget(24), options->merg_filename.c_str());
    Widget first = choice_widget(146), second = choice_widget(147);
    // Both toggles are cleared before one is set, so a source_choice other than 0 or 1 leaves
    // neither on. The last False keeps the toggles' own callbacks from running.
    if (first) XmToggleButtonSetState(first, False, False);
    if (second) XmToggleButtonSetState(second, False, False);
    if (options->source_choice == 0 && first) XmToggleButtonSetState(first, True, False);
    if (options->source_choice == 1 && second) XmToggleButtonSetState(second, True, False);
}

void diOpenOptionsDialog(Widget w, int tag) {
    if (tag == 139) {
        if (!choice_fetch_dialog(w, "redopt_dialog_unix", 133, {{21, 24}, {118, 120}, {133, 133}, {146, 147}}))
            return;
        Widget dialog = choice_widget(133);
        // The fields are refreshed just when the dialog is about to appear; asking for it while it
        // is up does not overwrite what the user is typing.
        if (!MxIsManaged(dialog)) {
            diShowReduceOptions(&di_opt);
            MxManageChild(dialog);
        }
    } else if (tag == 138) {
        if (!choice_fetch_dialog(w, "anopt_dialog", 134, {{134, 137}, {145, 145}, {150, 151}})) return;
        Widget dialog = choice_widget(134);
        if (!MxIsManaged(dialog)) MxManageChild(dialog);
    }
}

void DiReduceOptionsCb(Widget w, XtPointer tag_address, XtPointer) {
    // A missing tag becomes -1, which matches no case and so does nothing.
    const int tag = tag_address ? *static_cast<const int *>(tag_address) : -1;
    switch (tag) {
    case 21:
    case 23:
        MxStartWatchCursor(w);
        di_data_selected = tag;
        // Flag false keeps each record's folder and pattern after its first setup; report and MERG
        // names have separate records, so they do not disturb each other.
        choice_open(w, tag == 21 ? kChoiceReport : kChoiceMerg, false, "./", tag == 21 ? "*.proc" : "*.merg");
        MxStopWatchCursor(w);
        break;
    case 118: diShowReduceOptions(&di_initapp); break;
    case 119:
        MxUnmanageWidget(choice_widget(133));
        MxStopWatchCursor(w);
        break;
    case 120: MxUnmanageWidget(choice_widget(133)); break;
    default: break;
    }
}

void DiRivovavOptionsCb(Widget w, XtPointer tag_address, XtPointer) {
    const int tag = tag_address ? *static_cast<const int *>(tag_address) : -1;
    switch (tag) {
    case 135:
        // The request is filed under tag 93, so the callback sends the chosen path to
        // diSaveAsTabRpt.
        di_data_selected = 93;
        choice_open(w, kChoiceSaveAs, true, "./", "*.log");
        break;
    case 151:
        MxStartWatchCursor(w);
        di_data_selected = 151;
        // The Save As record is shared by the "*.log" and "*.rpt" requests, so it is set up again
        // here; otherwise the pattern of an earlier request would remain.
        choice_open(w, kChoiceSaveAs, true, "./", "*.rpt");
        MxStopWatchCursor(w);
        break;
    case 136:
    case 137: MxUnmanageWidget(choice_widget(134)); break;
    // Help: the dialog's own topic.
    case 145: MxHelpWindowCb(choice_widget(134) ? choice_widget(134) : w, nullptr, nullptr); break;
    default: break;
    }
}
