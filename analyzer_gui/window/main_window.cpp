// The analyzer's main window: the widget table the UID file fills, the
// activation dispatcher, the initialisation, the data-source switch, the
// copies between the window and its option records and the sensitivity of
// its buttons.
#include <Xm/ToggleB.h>

#include <array>
#include <cstring>
#include <ctime>
#include <string>

#include "di_shared.h"
#include "di_window.h"
#include "lib_dates.h"
#include "mx_lib.h"
#include "window_internal.h"

// Builds the main window and connects its widgets to the option records. Creating a widget enters
// it in di_win_widgets by tag, and the rest of the code finds widgets there. Clicks arrive in
// DiActivateCb, source changes in DiChangeDataSourceCb, and the state of the buttons follows from
// di_opt.data_source and the accepted flags. diInitWindow runs once and needs its order: fetch the
// widgets, create the choosers, fill in the options, then manage one source panel.
Widget di_win_widgets[DI_WIN_TAGS];
// The start-up record feeds diBuildDefaults, the defaults are copied into di_opt, and di_opt is
// the record the window works on.
DiWinOptions di_opt, di_default_opt, di_initapp;
// Set once a file of that source has been accepted. After changing one of these, call
// diUpdateSensitivity, as the buttons do not follow by themselves.
int di_mwa_accepted, di_zkd_accepted;

namespace {

// The source panels in their order (sources 2 to 6) and what belongs to each.
struct MainSource {
    // The first number is matched against the tag of an activated source toggle; the panel, file
    // and host numbers are tags in di_win_widgets.
    int toggle;
    int source;
    int panel;
    int file_field;
    int host_field;
    // Pointers to members let diShowOptions and diGetWindowOptions serve any source with the same
    // lines, reading options->*s->file.
    std::string DiWinOptions::*file;
    std::string DiWinOptions::*host;
};

// In the fourth row, toggle 73 selects the collector source, shows panel 74, and uses field 72 for
// the file and 76 for the host. The panel tags must also stand in kPeriodPanels in period.cpp, or
// that source has no period of its own.
const std::array<MainSource, 5> main_sources{{
    {38, DI_SOURCE_HOST, 39, 37, 41, &DiWinOptions::ps_path, &DiWinOptions::ps_host},
    {61, DI_SOURCE_ASI, 62, 60, 64, &DiWinOptions::asi_path, &DiWinOptions::asi_host},
    {67, DI_SOURCE_MWA, 68, 66, 70, &DiWinOptions::mwa_file, &DiWinOptions::mwa_host},
    {73, DI_SOURCE_ZKD, 74, 72, 76, &DiWinOptions::zkd_file, &DiWinOptions::zkd_host},
    {79, DI_SOURCE_VMS, 80, 78, 82, &DiWinOptions::vms_path, &DiWinOptions::vms_host},
}};

constexpr int kMainUnmanagedAtStart[] = {144};

// The files accepted for sources 3 and 6: nothing in this program accepts
// one, so their rows of the sensitivity table never apply.
int main_asi_accepted, main_vms_accepted;
// Must name the panel that is managed, because a source change unmanages this one and saves the
// period under it.
int main_current_panel = 74;
bool main_initialised;
DiHotSpotHooks main_hot_spot;

// A source without a row gives null, and callers then leave the fields alone.
const MainSource *main_source_of(int data_source) {
    for (const MainSource &s : main_sources)
        if (s.source == data_source) return &s;
    return nullptr;
}

// Callbacks receive the address of an integer tag; a null address becomes -1, which no widget has.
int main_tag(XtPointer tag) { return tag ? *static_cast<const int *>(tag) : -1; }

Widget main_widget(int tag) { return tag >= 0 && tag < DI_WIN_TAGS ? di_win_widgets[tag] : nullptr; }

// Widgets not created yet are skipped, so this can run before the dialogs and menus exist.
void main_set_sensitive(std::initializer_list<int> tags, bool on) {
    for (int t : tags)
        if (Widget w = main_widget(t)) XtSetSensitive(w, on ? True : False);
}

std::string main_field_text(int tag) {
    char *text = MxTextGetString(main_widget(tag));
    // The text is copied before XtFree releases it, and a null result becomes an empty string.
    std::string value = text ? text : "";
    XtFree(text);
    return value;
}

void main_hot_spot_handler(Widget w, XtPointer tag, XEvent *event, Boolean *) {
    // Here the tag travels inside the pointer itself, unlike the activation callbacks, where the
    // pointer leads to the tag. Passing an address here would give a meaningless number.
    diProcessEvents(w, static_cast<int>(reinterpret_cast<intptr_t>(tag)), event);
}

void main_add_hot_spot(Widget w, int tag) {
    if (!w) return;
    XtAddEventHandler(w, KeyReleaseMask | ButtonReleaseMask | PointerMotionMask | PointerMotionHintMask, False,
                      main_hot_spot_handler, reinterpret_cast<XtPointer>(static_cast<intptr_t>(tag)));
}

void main_for_children(Widget w, void (*fn)(Widget, int), int tag) {
    if (!w) return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // Reaches direct children, not deeper ones. Each gets the parent's tag, so the parts of a
    // date-time chooser show the chooser's help.
    for (Cardinal i = 0; i < count; ++i) fn(children[i], tag);
}

// The start-up record's time text: with seconds, or (the command line's
// form) without them.
bool main_parse_time(const std::string &text, struct tm *time) {
    *time = tm{};
    time->tm_isdst = -1;
    // The form with seconds is tried first; the record is cleared before the second attempt so no
    // fields of a failed parse remain.
    if (LibComposeTimeStructFromString(time, text.c_str(), LIB_TIME_DAY_SECONDS)) return true;
    *time = tm{};
    time->tm_isdst = -1;
    return LibComposeTimeStructFromString(time, text.c_str(), LIB_TIME_DAY_MINUTES) != 0;
}

// Today at the given time of day.
struct tm main_today_at(int hour, int minute, int second) {
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return diDayAt(t.tm_year + 1900, t.tm_mon, t.tm_mday, hour, minute, second);
}

// Enter in the collector-file field takes the path typed as the file.
void main_typed_file_cb(Widget, XtPointer, XtPointer) {
    // Taking a file rewrites the source, host and period in di_opt, so Enter is ignored while work
    // is under way.
    if (!DiWorkUnderWay()) diTakeTypedZkdFile();
}

}  // namespace

void DiSetHotSpotHooks(const DiHotSpotHooks &hooks) { main_hot_spot = hooks; }

void DiCreateWidgetCb(Widget w, XtPointer tag, XtPointer) {
    const int t = main_tag(tag);
    // An out-of-range tag is dropped rather than written outside the table.
    if (t >= 0 && t < DI_WIN_TAGS) di_win_widgets[t] = w;
}

// Fills in the period where the start-up record leaves it open. No times give today from 00:00:00
// to 23:59:59; a start of 08:30 alone gives 08:30 to 08:30; an end alone starts at today's
// midnight. A text that cannot be parsed counts as not given.
void diBuildDefaults(const DiWinOptions &startup, DiWinOptions *defaults) {
    DiWinOptions &d = *defaults;
    d = DiWinOptions{};
    d.source_choice = startup.source_choice;
    const bool start_given = !startup.start_time_str.empty() && main_parse_time(startup.start_time_str, &d.start_time);
    if (!start_given) d.start_time = main_today_at(0, 0, 0);
    const bool end_given = !startup.end_time_str.empty() && main_parse_time(startup.end_time_str, &d.end_time);
    // Only a start: the period is that instant.
    if (!end_given) d.end_time = start_given ? d.start_time : main_today_at(23, 59, 59);
    // The texts are composed again from the parsed times, so text and time agree whichever form
    // the start-up text had.
    d.start_time_str = diComposeTime(&d.start_time);
    d.end_time_str = diComposeTime(&d.end_time);
    d.report_filename = startup.report_filename;
    d.merg_filename = startup.merg_filename;
    d.data_source = startup.data_source;
    // The window's file fields start with one blank.
    d.ps_path = d.mwa_file = d.zkd_file = d.vms_path = " ";
    d.install_root = startup.install_root;
}

void diInitWindow() {
    if (main_initialised || component[3].shell) return;
    // Set before the fetch, so a failed fetch is not attempted again by a later activation.
    main_initialised = true;
    // The table has to be emptied before the fetch, since the create callbacks fill it while the
    // widgets are made.
    for (Widget &w : di_win_widgets) w = nullptr;
    main_asi_accepted = main_vms_accepted = di_mwa_accepted = di_zkd_accepted = 0;
    di_opt.data_source = DI_SOURCE_ZKD;

    component[3].name = "di_main_window";
    if (!MxFetchTopLevelWidget("di_main_window", &component[3].widget, &component[3].shell, 0)) return;
    di_win_widgets[0] = component[3].widget;

    diBuildDefaults(di_initapp, &di_default_opt);
    // Comes before the options are shown, because showing them may reset the choosers to the saved
    // period. It also enters the choosers in the table as 18 and 17, which the tab groups and hot
    // spots below rely on.
    diCreateDateTimes(&di_default_opt);
    diCopyOptions(&di_opt, &di_default_opt);
    diShowOptions(&di_opt);
    if (Widget t = main_widget(73)) XmToggleButtonSetState(t, True, False);
    // Gives each source panel the period saved by diCreateDateTimes as its starting point, so it
    // cannot run earlier.
    diSaveSourcePeriod(-1);

    // The panels are all taken down before one is put up, so a single source's fields are visible.
    for (const MainSource &s : main_sources) MxUnmanageWidget(main_widget(s.panel));
    for (int t : kMainUnmanagedAtStart) MxUnmanageWidget(main_widget(t));
    main_current_panel = 74;
    MxManageChild(main_widget(74));
    diUpdateSensitivity(nullptr);
    if (Widget field = main_widget(72)) XtAddCallback(field, XmNactivateCallback, main_typed_file_cb, nullptr);

    for (int t : {59, 65, 71, 64, 70, 76})
        if (Widget w = main_widget(t)) MxAddTabGroupChildren(XtParent(w));
    MxAddTabGroupChildren(main_widget(18));
    MxAddTabGroupChildren(main_widget(17));
    for (int t : {4, 7})
        if (Widget w = main_widget(t)) MxAddTabGroupChildren(XtParent(w));

    // Hot-spot help: handlers only when its texts are there.
    if (main_hot_spot.load && main_hot_spot.load() == 1) {
        // Runs last because handlers go to widgets that exist by now; the choosers' children need
        // their own handlers to report motion inside them.
        for (int t = 0; t < DI_WIN_TAGS; ++t) main_add_hot_spot(di_win_widgets[t], t);
        main_for_children(main_widget(18), main_add_hot_spot, 18);
        main_for_children(main_widget(17), main_add_hot_spot, 17);
    }
}

// Used for dialogs fetched after the window. The upper bound is clipped to the table, but
// first_tag is used as given and must not be negative.
void diAddHotSpotHandlers(int first_tag, int last_tag) {
    if (!main_hot_spot.load || !main_hot_spot.show) return;
    for (int t = first_tag; t <= last_tag && t < DI_WIN_TAGS; ++t) main_add_hot_spot(di_win_widgets[t], t);
}

void DiActivateCb(Widget w, XtPointer tag_address, XtPointer) {
    const int tag = main_tag(tag_address);
    // Buttons that start work: their own button must be sensitive (a menu
    // accelerator reaches here too), and no other work may be under way.
    struct Gate {
        int tag;
        int button;
    };
    // Each pair is an activation tag and the button that decides for it. Tag 29 depends on button
    // 25 and tag 28 on button 27, so both routes to an action are blocked together.
    static constexpr Gate kGates[] = {{3, 3}, {4, 4}, {16, 16}, {25, 25}, {29, 25}, {27, 27}, {28, 27}};
    for (const Gate &g : kGates) {
        if (g.tag != tag) continue;
        if (DiWorkUnderWay()) return;
        // A button that does not exist does not block the action; one that exists must be
        // sensitive, and so must the widget that was activated.
        if (Widget b = main_widget(g.button); b && !XtIsSensitive(b)) return;
        if (w && !XtIsSensitive(w)) return;
    }
    switch (tag) {
    case 0: diInitWindow(); break;
    case 3:
    case 4: diRunCb(w, tag); break;
    case 5: diResetPeriod(1); break;
    case 7:
    // Control must not return from this call, as there is no break before the next case.
    case 8: diLeaveProgram();
    case 10:
        if (Widget t = main_widget(10)) di_period_follows = XmToggleButtonGetState(t) ? 1 : 0;
        break;
    case 15:
        // Going back to the defaults also replaces the source, file and host fields; showing them
        // afterwards brings the widgets into line.
        diCopyOptions(&di_opt, &di_default_opt);
        diShowOptions(&di_opt);
        break;
    case 16: diExtractMwa(w); break;
    case 25:
    case 29: diShowGraph(w); break;
    case 27:
    case 28:
        MxStartWatchCursor(w);
        diShowTabReport(w, tag);
        MxStopWatchCursor(w);
        break;
    case 59:
    case 65:
    case 71:
    case 77:
        MxStartWatchCursor(w);
        diOpenDataSelection(w, tag);
        MxStopWatchCursor(w);
        break;
    case 91:
    case 94:
        MxStartWatchCursor(w);
        diCloseTabRpt(tag);
        MxStopWatchCursor(w);
        break;
    case 92: diSaveTabRpt(tag, diCurrentReport().c_str()); break;
    case 93: diOpenDataSelection(w, tag); break;
    case 98: diTabRptSearchCb(w); break;
    case 138:
    case 139:
        MxStartWatchCursor(w);
        diOpenOptionsDialog(w, tag);
        MxStopWatchCursor(w);
        break;
    default: break;
    }
}

void DiChangeDataSourceCb(Widget w, XtPointer tag_address, XtPointer) {
    const int tag = main_tag(tag_address);
    const MainSource *source = nullptr;
    for (const MainSource &s : main_sources)
        if (s.toggle == tag) source = &s;
    // A tag that belongs to no source toggle changes nothing.
    if (!source) return;
    MxStartWatchCursor(w);
    di_opt.data_source = source->source;
    diUpdateSensitivity(w);
    MxManageChild(main_widget(source->panel));
    // Choosing the current source again leaves its period alone. Otherwise the choosers are saved
    // under the old panel before main_current_panel changes and the new period is loaded; in
    // another order one source's period would be stored as the other's.
    if (source->panel != main_current_panel) {
        MxUnmanageWidget(main_widget(main_current_panel));
        diSaveSourcePeriod(main_current_panel);
        main_current_panel = source->panel;
        diRestoreSourcePeriod(main_current_panel);
    }
    MxStopWatchCursor(w);
}

int diShowOptions(DiWinOptions *options) {
    if (!options) return 1;
    // The last False sets the toggle without running its callback, so showing the flag cannot
    // change it.
    if (Widget t = main_widget(10)) XmToggleButtonSetState(t, di_period_follows ? True : False, False);
    if (di_period_follows) diResetPeriod(0);
    if (const MainSource *s = main_source_of(options->data_source)) {
        // Empty values are not written, so a field keeps its text; this is why the defaults hold a
        // blank where a field is to be emptied.
        if (!(options->*s->host).empty()) MxTextSetString(main_widget(s->host_field), (options->*s->host).c_str());
        if (!(options->*s->file).empty()) MxTextSetString(main_widget(s->file_field), (options->*s->file).c_str());
    }
    return 1;
}

// Reads the choosers and the current source's host back into the record. The file field is not
// read here: a file enters the record through its own acceptance step.
int diGetWindowOptions(DiWinOptions *options) {
    if (!options) return 1;
    options->origin = 1;
    // Without a chooser the record keeps the time it had.
    if (di_start_time) {
        MxGetDateTime(di_start_time, &options->start_time);
        options->start_time_str = diComposeTime(&options->start_time);
    }
    if (di_end_time) {
        MxGetDateTime(di_end_time, &options->end_time);
        options->end_time_str = diComposeTime(&options->end_time);
    }
    if (const MainSource *s = main_source_of(options->data_source); s && main_widget(s->host_field))
        options->*s->host = main_field_text(s->host_field);
    return 1;
}

// Install root and time texts are copied when not empty, so a source without them does not erase
// the destination's. The times themselves are copied as they are. A null source changes nothing,
// and a null destination uses one static record that the next such call overwrites.
DiWinOptions *diCopyOptions(DiWinOptions *destination, const DiWinOptions *source) {
    static DiWinOptions made;   // the record answered for a null destination
    DiWinOptions *d = destination ? destination : &made;
    if (!source) return d;
    auto copy = [&](std::string DiWinOptions::*field) {
        if (!(source->*field).empty()) d->*field = source->*field;
    };
    copy(&DiWinOptions::install_root);
    copy(&DiWinOptions::start_time_str);
    copy(&DiWinOptions::end_time_str);
    // Names are copied as they are: an empty name in the source (the
    // defaults) clears the one made for a chosen file.
    d->merg_filename = source->merg_filename;
    d->report_filename = source->report_filename;
    d->start_time = source->start_time;
    d->end_time = source->end_time;
    d->source_choice = source->source_choice;
    d->data_source = source->data_source;
    for (auto field : {&DiWinOptions::ps_path, &DiWinOptions::ps_host, &DiWinOptions::asi_path,
                       &DiWinOptions::asi_host, &DiWinOptions::mwa_file, &DiWinOptions::mwa_host,
                       &DiWinOptions::zkd_file, &DiWinOptions::zkd_host})
        d->*field = source->*field;
    return d;
}

// Works from the selected source and its accepted flag, starting with everything off. An accepted
// collector file enables run, views and tabular reports; an accepted export enables extraction
// alone. Switching to a source without an accepted file therefore turns the buttons off.
void diUpdateSensitivity(Widget) {
    const int source = di_opt.data_source;
    bool run = false, view = false, tabular = false, extract = false;
    if (source == DI_SOURCE_HOST) {
        // The host-data request has no data source the integrator can run:
        // only the views.
        view = true;
    } else if (di_mwa_accepted && source == DI_SOURCE_MWA) {
        extract = true;
    } else if (di_zkd_accepted && source == DI_SOURCE_ZKD) {
        run = view = tabular = true;
    } else if (main_vms_accepted && source == DI_SOURCE_VMS) {
        view = tabular = true;
    } else if (main_asi_accepted && source == DI_SOURCE_ASI) {
        run = view = tabular = true;
    }
    // Button 4 is also what diStartTimeChangedCb checks before renaming outputs, so this state
    // reaches beyond appearance.
    main_set_sensitive({3, 4}, run);
    main_set_sensitive({25, 29, 5, 6}, view);
    main_set_sensitive({27, 28}, tabular);
    main_set_sensitive({16}, extract);
}

int diAddTabGroupChildren(Widget w) {
    return MxAddTabGroupChildren(w);
}

int diProcessEvents(Widget w, int tag, XEvent *event) {
    if (!w || !event) return 0;
    switch (event->type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
        if (tag == 99) MxProcessKeyEvent(w, event, [] { diTabRptSearchCb(nullptr); });
        // A widget that is not realized has no X window yet, and raising it would be an X error.
        if (Widget top = MxFindTopLevelWidget(w); top && XtWindow(top)) XRaiseWindow(XtDisplay(top), XtWindow(top));
        [[fallthrough]];
    case MotionNotify:
        // Tag 99 is left out here, and tag 0 too because the lookup needs positive ids. Widget 26
        // is the field that receives the help line.
        if (tag > 0 && tag != 99 && main_hot_spot.show) main_hot_spot.show(1, tag, main_widget(26));
        break;
    default: break;
    }
    return 0;
}
