// The date-time chooser: a weekday label and option menus for day, month,
// year, hour and minute in one row.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "lib_message.h"
#include "mx_lib.h"

namespace {

// Builds a row of Motif option menus for a date and time, reads the choice into a struct tm and
// sets the menus from one. Menu entries keep their number in XmNuserData, so reading a menu means
// taking the number of its current entry. Getter, setter and weekday refresh find the menus by
// their place among the chooser's children, so the creation order must stay label, day, month,
// year, hour, minute. Picking a day, month or year recomputes the weekday through MxGetDateTime.
constexpr int kDateYears = 9;
// The years a chooser may be given beyond the ones it starts with.
constexpr int kDateLowestYear = 1970, kDateHighestYear = 9999;
const char *const kDateMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kDateWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Keeps its value until the next MxCreateDateTime call, so code that runs later cannot count on it
// for its own chooser.
XtCallbackProc date_activate;  // the caller's function of the chooser being built
XmString date_weekday_strings[7];

void date_make_weekdays() {
    // The first slot stands for all seven: once it is filled, later choosers share the same
    // strings.
    if (date_weekday_strings[0]) return;
    for (int i = 0; i < 7; ++i) date_weekday_strings[i] = XmStringCreateLocalized(const_cast<char *>(kDateWeekdays[i]));
}

// Children of the chooser: exactly the label and the five menus.
bool date_children(Widget chooser, WidgetList *children) {
    // The pulldown panes are created under the chooser too, but their shells are popup children
    // and do not show up in XmNchildren, so the count stays six. The list belongs to the widget
    // and must not be freed.
    Cardinal count = 0;
    XtVaGetValues(chooser, XmNchildren, children, XmNnumChildren, &count, nullptr);
    return count == 6;
}

int date_entry_value(Widget entry) {
    XtPointer value = nullptr;
    XtVaGetValues(entry, XmNuserData, &value, nullptr);
    return static_cast<int>(reinterpret_cast<intptr_t>(value));
}

int date_user_value(Widget option_menu) {
    Widget current = nullptr;
    // With no current entry the result is 0, which is also a real value for month, hour and
    // minute.
    XtVaGetValues(option_menu, XmNmenuHistory, &current, nullptr);
    return current ? date_entry_value(current) : 0;
}

// The place of a full year among the year menu's entries; -1 when it has none.
int date_year_position(Widget year_menu, int full_year) {
    Widget pane = nullptr;
    // Searched by stored year, because MxDateTimeOfferYear can leave gaps between entries, and a
    // position computed from the first year would then be off.
    XtVaGetValues(year_menu, XmNsubMenuId, &pane, nullptr);
    WidgetList entries = nullptr;
    Cardinal count = 0;
    if (pane) XtVaGetValues(pane, XmNchildren, &entries, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        if (date_entry_value(entries[i]) == full_year) return static_cast<int>(i);
    return -1;
}

void date_update_weekday(Widget chooser) {
    WidgetList children = nullptr;
    if (!date_children(chooser, &children)) return;
    struct tm t {};
    // The mktime call in MxGetDateTime works out tm_wday and rolls impossible dates over: 31 Feb
    // 2023 gives Friday, the weekday of 3 Mar 2023. The menus stay as chosen.
    MxGetDateTime(chooser, &t);
    if (t.tm_wday >= 0 && t.tm_wday < 7) XtVaSetValues(children[0], XmNlabelString, date_weekday_strings[t.tm_wday], nullptr);
}

// Day, month and year entries: the weekday first, then the caller.
void date_weekday_cb(Widget w, XtPointer chooser, XtPointer call_data) {
    date_update_weekday(static_cast<Widget>(chooser));
    (void)w;
    (void)call_data;
}

// An entry's value is first_value plus its index, while chosen is an index: for the days,
// first_value 1 and chosen 0 select 01. The option menu is returned unmanaged.
Widget date_menu(Widget chooser, const char *menu_name, const char *pane_name, int columns, int entries,
                 int first_value, bool weekday, int chosen) {
    Widget pane = XmCreatePulldownMenu(chooser, const_cast<char *>(pane_name), nullptr, 0);
    // With horizontal orientation XmNnumColumns counts rows: 60 minutes with 6 give rows of ten,
    // 24 hours with 4 give rows of six.
    XtVaSetValues(pane, XmNpacking, XmPACK_COLUMN, XmNnumColumns, columns, XmNorientation, XmHORIZONTAL,
                  XmNborderWidth, 0, XmNmarginWidth, 0, XmNmarginHeight, 0, nullptr);
    Widget initial = nullptr;
    for (int i = 0; i < entries; ++i) {
        const int value = first_value + i;
        char text[16];
        // The pane name picks the text form, so renaming a pane in MxCreateDateTime changes what
        // its entries show.
        if (std::strcmp(pane_name, "MonthMenu") == 0)
            std::snprintf(text, sizeof text, "%s", kDateMonths[i]);
        else if (std::strcmp(pane_name, "YearMenu") == 0)
            std::snprintf(text, sizeof text, "%04d", value);
        else
            std::snprintf(text, sizeof text, "%02d", value);
        Widget button = MxCreateUserDataButton(pane, text, value);
        // Xt runs callbacks in the order they were added, so the weekday label is current by the
        // time the caller's function runs.
        if (weekday) XtAddCallback(button, XmNactivateCallback, date_weekday_cb, chooser);
        if (date_activate) XtAddCallback(button, XmNactivateCallback, date_activate, nullptr);
        XtManageChild(button);
        if (i == chosen) initial = button;
    }
    Arg args[6];
    Cardinal n = 0;
    XtSetArg(args[n], XmNsubMenuId, pane); ++n;
    XtSetArg(args[n], XmNmenuHistory, initial); ++n;
    XtSetArg(args[n], XmNmarginHeight, 0); ++n;
    XtSetArg(args[n], XmNmarginWidth, 0); ++n;
    XtSetArg(args[n], XmNmarginTop, 0); ++n;
    XtSetArg(args[n], XmNmarginBottom, 0); ++n;
    return XmCreateOptionMenu(chooser, const_cast<char *>(menu_name), args, n);
}

}  // namespace

// Both ends count from 1900 and belong to the interval, which closes with next year. In 2024 with
// years 9, first is 124 - 7 = 117 and last is 125, so 2017 to 2025.
int MxSetYearInterval(int years, int *first, int *last) {
    if (!first || !last) return 0;
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    if (!localtime_r(&now, &local)) {
        *first = *last = 0;
        return 0;
    }
    *first = local.tm_year - (years - 2);
    *last = local.tm_year + 1;
    return 1;
}

Widget MxCreateUserDataButton(Widget pane, const char *name, int value) {
    if (!pane || !name) return nullptr;
    return XtVaCreateWidget(name, xmPushButtonWidgetClass, pane, XmNuserData,
                            reinterpret_cast<XtPointer>(static_cast<intptr_t>(value)), nullptr);
}

Widget MxCreateDateTime(Widget parent, const char *name, XtPointer, XtPointer, XtCallbackProc activate) {
    if (!parent || !name) return nullptr;
    // Has to be set before the date_menu calls, which read it for their entries. A null also
    // clears the function left by an earlier chooser.
    date_activate = activate;
    date_make_weekdays();
    Widget chooser = XtVaCreateWidget(name, xmRowColumnWidgetClass, parent, XmNmarginWidth, 0, XmNmarginHeight, 0,
                                      XmNentryAlignment, XmALIGNMENT_CENTER, XmNorientation, XmHORIZONTAL,
                                      XmNpacking, XmPACK_TIGHT, XmNspacing, 0, XmNtopAttachment, XmATTACH_FORM,
                                      XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                      XmNrightAttachment, XmATTACH_FORM, XmNtopOffset, 0, XmNbottomOffset, 0,
                                      XmNleftOffset, 0, XmNrightOffset, 0, nullptr);
    // The fixed width keeps the menus from shifting when the weekday name changes.
    Widget weekday = XtVaCreateWidget("WeekDayLabel", xmLabelWidgetClass, chooser, XmNlabelString,
                                      date_weekday_strings[0], XmNwidth, 50, XmNrecomputeSize, False, nullptr);
    int first = 0, last = 0;
    MxSetYearInterval(kDateYears, &first, &last);
    Widget children[6];
    children[0] = weekday;
    children[1] = date_menu(chooser, "DayOptionMenu", "DayMenu", 5, 31, 1, true, 0);
    children[2] = date_menu(chooser, "MonthOptionMenu", "MonthMenu", 4, 12, 0, true, 11);
    // Month values start at 0 as in tm_mon, so 11 is Dec.
    children[3] = date_menu(chooser, "YearOptionMenu", "YearMenu", 3, kDateYears, first + 1900, true, kDateYears - 2);
    // Index kDateYears - 2 is the current year, since the interval ends one year after it: in 2024
    // the entries start at 2017 and index 7 is 2024.
    children[4] = date_menu(chooser, "HourOptionMenu", "HourMenu", 4, 24, 0, false, 7);
    children[5] = date_menu(chooser, "MinuteOptionMenu", "MinuteMenu", 6, 60, 0, false, 7);
    // The six children are managed together, but the chooser itself is returned unmanaged for the
    // caller to manage.
    XtManageChildren(children, 6);
    return chooser;
}

// Returns the chooser in every case, so the result does not tell whether time was filled. On a
// null time or an unexpected child count nothing is written.
Widget MxGetDateTime(Widget chooser, struct tm *time) {
    if (!chooser || !time) return chooser;
    WidgetList children = nullptr;
    if (!date_children(chooser, &children)) return chooser;
    int year = date_user_value(children[3]);
    // Turns the full year of the entry into the count struct tm uses: 2024 becomes 124.
    if (year > 999) year %= 1900;
    *time = tm{};
    time->tm_sec = 0;
    time->tm_mday = date_user_value(children[1]);
    time->tm_mon = date_user_value(children[2]);
    time->tm_year = year;
    time->tm_hour = date_user_value(children[4]);
    time->tm_min = date_user_value(children[5]);
    // -1 lets mktime decide about daylight saving. mktime also normalizes the fields, so 31 Apr
    // comes back as 1 May.
    time->tm_isdst = -1;
    std::mktime(time);
    return chooser;
}

// Returns 0 only when a field has no matching entry; null arguments and an unexpected child count
// give 1. Fields that fit are set even when another one fails.
int MxSetDateTime(Widget chooser, struct tm *time) {
    if (!chooser || !time) return 1;
    WidgetList children = nullptr;
    if (!date_children(chooser, &children)) return 1;
    // The year may come in full or counted from 1900: 2024 and 124 both lead to the entry 2024.
    const int year = time->tm_year > 999 ? time->tm_year % 1900 : time->tm_year;
    // Slot 0 stands for the weekday label, which the loop skips. Day 15 sits at position 14; a day
    // of 0 gives -1 and fails the range check below.
    const int positions[6] = {0, time->tm_mday - 1, time->tm_mon, date_year_position(children[3], year + 1900),
                              time->tm_hour, time->tm_min};
    bool failed = false;
    for (int i = 1; i <= 5; ++i) {
        Widget pane = nullptr;
        XtVaGetValues(children[i], XmNsubMenuId, &pane, nullptr);
        WidgetList entries = nullptr;
        Cardinal count = 0;
        if (pane) XtVaGetValues(pane, XmNchildren, &entries, XmNnumChildren, &count, nullptr);
        if (positions[i] >= 0 && static_cast<Cardinal>(positions[i]) < count) {
            XtVaSetValues(children[i], XmNmenuHistory, entries[positions[i]], nullptr);
            MxSetOptionMenuLabel(children[i], nullptr);
        } else {
            MxSetOptionMenuLabel(children[i], "");
            failed = true;
        }
    }
    // Setting XmNmenuHistory runs no activate callbacks, so the weekday has to be refreshed here.
    date_update_weekday(chooser);
    if (!failed) return 1;
    // asctime adds 1900 itself, so a full year is reduced first. This changes the caller's struct.
    if (time->tm_year > 999) time->tm_year %= 1900;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%s", std::asctime(time));
    stamp[std::strcspn(stamp, "\n")] = '\0';
    LibMessage("BAD_TIME_STAMP", stamp);
    return 0;
}

// Adds a year to the menu without choosing it. 1 means the menu has the year, whether it was added
// now or was there before.
int MxDateTimeOfferYear(Widget chooser, int year) {
    WidgetList children = nullptr;
    if (!chooser || !date_children(chooser, &children)) return 0;
    const int full = year > 999 ? year : year + 1900;
    if (full < kDateLowestYear || full > kDateHighestYear) return 0;
    Widget pane = nullptr;
    XtVaGetValues(children[3], XmNsubMenuId, &pane, nullptr);
    if (!pane) return 0;
    WidgetList entries = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XmNchildren, &entries, XmNnumChildren, &count, nullptr);
    // Ends up just past the last smaller year, which keeps the entries ascending: among 2017 to
    // 2025, 2010 goes to 0 and 2030 to 9.
    Cardinal at = 0;
    for (Cardinal i = 0; i < count; ++i) {
        const int value = date_entry_value(entries[i]);
        if (value == full) return 1;
        if (value < full) at = i + 1;
    }
    // The new entry does what the others do: the weekday, then the caller's function.
    XtCallbackList actions = nullptr;
    // Taken from a sibling and not from date_activate, which may by now hold the function of
    // another chooser.
    if (count > 0) XtVaGetValues(entries[0], XmNactivateCallback, &actions, nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "%04d", full);
    Widget button = XtVaCreateWidget(text, xmPushButtonWidgetClass, pane, XmNuserData,
                                     reinterpret_cast<XtPointer>(static_cast<intptr_t>(full)), XmNpositionIndex,
                                     static_cast<short>(at), nullptr);
    if (actions) XtAddCallbacks(button, XmNactivateCallback, actions);
    else XtAddCallback(button, XmNactivateCallback, date_weekday_cb, chooser);
    XtManageChild(button);
    return 1;
}

Widget MxCreateDateTimeWithLabel(Widget parent, const char *label, int inner_spacing, int outer_spacing) {
    if (!parent || !label) return nullptr;
    Widget form = XtVaCreateManagedWidget("main_form", xmFormWidgetClass, parent, nullptr);
    Widget main_rc = XtVaCreateManagedWidget(
        "main_rc", xmRowColumnWidgetClass, form, XmNmarginWidth, 0, XmNmarginHeight, 0, XmNspacing, outer_spacing,
        XmNentryAlignment, XmALIGNMENT_CENTER, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget time_rc = XtVaCreateManagedWidget("time_rc", xmRowColumnWidgetClass, main_rc, XmNorientation, XmHORIZONTAL,
                                             XmNpacking, XmPACK_TIGHT, XmNmarginWidth, 0, XmNmarginHeight, 0,
                                             XmNspacing, inner_spacing, XmNentryAlignment, XmALIGNMENT_CENTER, nullptr);
    // No XmNlabelString is given, so the label shows its widget name, which is the label text.
    XtVaCreateManagedWidget(label, xmLabelWidgetClass, time_rc, XmNheight, 30, XmNwidth, 85, XmNalignment,
                            XmALIGNMENT_BEGINNING, XmNrecomputeSize, False, nullptr);
    Widget frame = XtVaCreateManagedWidget("time_frame", xmFrameWidgetClass, time_rc, XmNshadowType,
                                           XmSHADOW_ETCHED_IN, XmNmarginWidth, outer_spacing / 2, XmNmarginHeight,
                                           outer_spacing / 2, nullptr);
    Widget time_form = XtVaCreateManagedWidget("time_form", xmFormWidgetClass, frame, nullptr);
    // The containers around it are managed but the chooser is not, so the caller has to manage the
    // returned widget. With a null function its entries only refresh the weekday.
    return MxCreateDateTime(time_form, label, nullptr, nullptr, nullptr);
}
