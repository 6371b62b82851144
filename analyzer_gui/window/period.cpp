// The period of the analyzer's window: the two date-time choosers, the
// saved file period that Reset Period restores, one period per data
// source, the day taken from a data file, and the default output names.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "di_window.h"
#include "lib_dates.h"
#include "mx_lib.h"
#include "window_internal.h"
#include "xrt_tools.h"

// Holds the choosers, the period of the accepted file and one remembered period per source. An
// accepted file's day goes into period_saved and the options, and reaches the choosers to stay
// while di_period_follows is set. Default output names are built from the host and the start time,
// so a change of start can rename them. diCreateDateTimes must run first, then
// diSaveSourcePeriod(-1), before periods are swapped between panels.
Widget di_start_time, di_end_time;
// When nonzero, the choosers take a file's period and a source's remembered one; when zero, they
// keep what they show.
int di_period_follows = 1;

namespace {

struct PeriodPair {
    struct tm start;
    struct tm end;
};

PeriodPair period_saved;                  // the saved file period
// Empty until diSaveSourcePeriod(-1) fills it and again after diFreeSourcePeriods; saving and
// restoring do nothing in that state.
std::vector<PeriodPair> period_sources;   // one per source panel
// The position in this list is the index into period_sources, and the tags must match the panels
// in main_sources.
constexpr int kPeriodPanels[] = {39, 62, 68, 74, 80};

int period_panel_index(int panel_tag) {
    for (int i = 0; i < static_cast<int>(std::size(kPeriodPanels)); ++i)
        if (kPeriodPanels[i] == panel_tag) return i;
    return -1;
}

}  // namespace

// Takes the full year and a month counted from 0. mktime normalises impossible days instead of
// refusing them: 30 February 2003 comes back as 2 March 2003.
struct tm diDayAt(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    std::mktime(&t);
    return t;
}

// Compares without regard to case, so "Jan" and "JAN" give 0; a name of another length or spelling
// gives -1.
int diMonthOfName(const std::string &name) {
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (name.size() != 3) return -1;
    std::string lower;
    for (unsigned char c : name) lower += static_cast<char>(std::tolower(c));
    for (int i = 0; i < 12; ++i)
        if (lower == months[i]) return i;
    return -1;
}

std::string diComposeTime(struct tm *time) {
    char text[LIB_DATE_TEXT_SIZE] = {};
    LibComposeTimeFromTimeStruct(time, text);
    return text;
}

namespace {

bool period_digits(const std::string &text) {
    // An empty part counts as no number, which is how a missing day is caught before std::stoi.
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

void period_warn_file_name() {
    MtDisplayMessageDialog(component[0].main_window, "Selection Time Period WARNING",
                           "Error Setting Time Period from Filename\n     filename format: yyyymmmdd\n");
}

// A host name from a data file becomes part of a file name: it must not
// lead out of the working directory.
std::string period_safe_host(const std::string &host) {
    std::string safe = host;
    for (char &c : safe)
        if (c == '/') c = '_';
    return safe;
}

std::string period_cwd() {
    std::vector<char> room(4096);
    while (!getcwd(room.data(), room.size())) {
        // The buffer doubles from 4096 bytes while the path does not fit. After a failure at 2
        // MiB, or on another error, the answer is "." and names become relative.
        if (errno != ERANGE || room.size() > (1u << 20)) return ".";
        room.resize(room.size() * 2);
    }
    return room.data();
}

}  // namespace

// Returns 0 without a chooser or time. A nonzero flag also rebuilds both output names from this
// time, once the chooser has taken it.
int DiSetTime(Widget chooser, struct tm *time, int flag) {
    if (!chooser || !time) return 0;
    // The period of any file the user names can be shown, however old.
    MxDateTimeOfferYear(chooser, time->tm_year);
    const int result = MxSetDateTime(chooser, time);
    if (flag && result) diSetDefaultOutputNames(&di_opt, time, 1);
    return result;
}

void diResetPeriod(int flag) {
    // The flag goes with the start alone, since the output names depend on the start; passing it
    // twice would build names from the end time.
    DiSetTime(di_start_time, &period_saved.start, flag);
    DiSetTime(di_end_time, &period_saved.end, 0);
}

void diCreateDateTimes(DiWinOptions *options) {
    if (!options) return;
    // The start chooser gets a change callback and the end chooser none, again because names
    // follow the start.
    if (Widget start_box = di_win_widgets[20])
        di_start_time = MxCreateDateTime(start_box, "Start Time", nullptr, nullptr, diStartTimeChangedCb);
    if (Widget end_box = di_win_widgets[19])
        di_end_time = MxCreateDateTime(end_box, "End Time", nullptr, nullptr, nullptr);
    di_win_widgets[18] = di_start_time;
    di_win_widgets[17] = di_end_time;
    DiSetTime(di_start_time, &options->start_time, 0);
    DiSetTime(di_end_time, &options->end_time, 0);
    // Until a file is accepted, Reset Period returns to this start-up period.
    period_saved = {options->start_time, options->end_time};
    MxManageChild(di_start_time);
    MxManageChild(di_end_time);
}

void diSaveSourcePeriod(int panel_tag) {
    if (panel_tag == -1) {
        period_sources.assign(std::size(kPeriodPanels), period_saved);
        return;
    }
    const int i = period_panel_index(panel_tag);
    // Guards against an unknown panel and against a list that is not filled.
    if (i < 0 || i >= static_cast<int>(period_sources.size())) return;
    MxGetDateTime(di_start_time, &period_sources[i].start);
    MxGetDateTime(di_end_time, &period_sources[i].end);
}

void diRestoreSourcePeriod(int panel_tag) {
    if (!di_period_follows) return;
    const int i = period_panel_index(panel_tag);
    if (i < 0 || i >= static_cast<int>(period_sources.size())) return;
    // Restoring the start rebuilds the output names for the source now selected, so
    // di_opt.data_source must already be the new one.
    DiSetTime(di_start_time, &period_sources[i].start, 1);
    DiSetTime(di_end_time, &period_sources[i].end, 0);
}

void diFreeSourcePeriods() { period_sources.clear(); }

// Takes the day after the last underscore and makes it the whole-day period. "_2003Jan15" gives 15
// January 2003, 00:00:00 to 23:59:59. Without an underscore it returns 0 silently; a malformed day
// also brings up the warning.
int diSetPeriodFromFileName(const char *text, DiWinOptions *options) {
    if (!text || !options) return 0;
    const char *underscore = std::strrchr(text, '_');
    if (!underscore) return 0;
    const std::string day_text(underscore + 1);
    const std::string year = day_text.substr(0, 4);
    // The length tests keep substr from throwing on a short text; the missing part stays empty and
    // fails the check below.
    const std::string month = day_text.size() >= 7 ? day_text.substr(4, 3) : std::string();
    const std::string day = day_text.size() >= 9 ? day_text.substr(7, 2) : std::string();
    const int month_index = diMonthOfName(month);
    if (month_index < 0 || year.size() != 4 || !period_digits(year) || !period_digits(day)) {
        period_warn_file_name();
        return 0;
    }
    const int y = std::stoi(year);
    const int d = std::stoi(day);
    const struct tm previous_start = options->start_time;
    const struct tm previous_end = options->end_time;

    struct tm start = diDayAt(y, month_index, d, 0, 0, 0);
    DiSetTime(di_start_time, &start, 0);
    // The file's period is saved whether or not the choosers follow, so Reset Period can still
    // fetch it after the earlier times are put back.
    period_saved.start = start;
    if (!di_period_follows) {
        struct tm shown = previous_start;
        DiSetTime(di_start_time, &shown, 0);
    }
    options->start_time = start;
    options->start_time_str = diComposeTime(&options->start_time);

    struct tm end = diDayAt(y, month_index, d, 23, 59, 59);
    int result = DiSetTime(di_end_time, &end, 0);
    period_saved.end = end;
    if (!di_period_follows) {
        struct tm shown = previous_end;
        result = DiSetTime(di_end_time, &shown, 0);
    }
    options->end_time = end;
    options->end_time_str = diComposeTime(&options->end_time);
    // The result of the last setting of the end chooser; diAcceptZkdFile uses it to decide whether
    // the file counts as accepted.
    return result;
}

// A nonzero flag replaces both names; with 0 just the empty ones are filled, and a name the user
// chose stays. Returns 0 when nothing was made.
int diSetDefaultOutputNames(DiWinOptions *options, struct tm *time, int flag) {
    if (!options) return 0;
    Widget report_field = di_win_widgets[22];
    Widget merg_field = di_win_widgets[24];
    // The names live in the record; the reduce-options dialog's fields show
    // them once the dialog exists.
    if (flag) {
        MxTextSetString(report_field, "");
        MxTextSetString(merg_field, "");
    }
    const bool report_empty = flag || options->report_filename.empty();
    const bool merg_empty = flag || options->merg_filename.empty();
    if (!report_empty && !merg_empty) return 0;

    std::string host;
    switch (options->data_source) {
    case DI_SOURCE_HOST: host = options->ps_host; break;
    case DI_SOURCE_ASI: host = options->asi_host; break;
    case DI_SOURCE_MWA: host = options->mwa_host; break;
    case DI_SOURCE_ZKD: host = options->zkd_host; break;
    case DI_SOURCE_VMS: host = options->vms_host; break;
    default: return 0;
    }
    // A single blank stands for an empty window field, so no name is built from it.
    if (host.empty() || host == " ") return 0;

    struct tm when {};
    if (time) when = *time;
    else MxGetDateTime(di_start_time, &when);
    // The daylight saving setting is worked out again for this day, as the given time may carry
    // one from elsewhere.
    when.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&when);
    struct tm local {};
    localtime_r(&seconds, &local);
    char suffix[64] = {};
    LibStrftime(suffix, sizeof suffix, "_%Y%b%d_%H%M", &local);

    // In /data/work, host web1 and a start of 15 January 2003 00:00 give the stem
    // /data/work/web1_2003Jan15_0000, and the two names differ in their ending.
    const std::string stem = period_cwd() + "/" + period_safe_host(host) + suffix;
    if (report_empty) {
        options->report_filename = stem + ".proc";
        MxTextSetString(report_field, options->report_filename.c_str());
    }
    if (merg_empty) {
        options->merg_filename = stem + ".merg";
        MxTextSetString(merg_field, options->merg_filename.c_str());
    }
    return 1;
}

void diStartTimeChangedCb(Widget, XtPointer, XtPointer) {
    Widget run = di_win_widgets[4];
    // While the run button is off there is no accepted file to name outputs for, so a changed
    // start leaves the names alone.
    if (!run || !XtIsSensitive(run)) return;
    struct tm start {};
    MxGetDateTime(di_start_time, &start);
    diSetDefaultOutputNames(&di_opt, &start, 1);
}
