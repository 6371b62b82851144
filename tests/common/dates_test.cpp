/*
 * Checks the date library's conversions between time texts, struct tm records and seconds,
 * together with its day lists, file-name stamps and stopwatch. Most expected values sit in tables
 * that a loop feeds to the library, printing the input when a check fails. The library keeps state
 * between calls, such as the last record parsed, so the fixture resets it before and after each
 * test. Where a result depends on local time, a ScopedTimeZone fixes the zone first. Texts and
 * lists that the library allocates go back through its own free functions.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib_dates.h"
#include "lib_memory.h"
#include "lib_strings.h"

namespace {

// POSIX zone rules, so the tests need no zone database.
constexpr const char *kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// The number in a POSIX zone rule is what must be added to local time to reach UTC, so it is
// positive west of Greenwich: EST5 means an offset of -18000 seconds.
constexpr const char *kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char *kOneHourWest = "<-01>1";

// Switches the process's time zone for the object's lifetime.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char *zone) {
        // The old value is copied before setenv runs, because the pointer from getenv may stop
        // being valid once the variable changes.
        if (const char *old = std::getenv("TZ")) {
            old_ = old;
            had_old_ = true;
        }
        setenv("TZ", zone, 1);
        // Makes the C library read the new value now; localtime_r, for one, need not look at TZ by
        // itself.
        tzset();
    }
    // Objects can be nested in one scope: they are destroyed in reverse order, so the inner one
    // brings back the outer one's zone, and the outer one the zone from before the test.
    ~ScopedTimeZone() {
        if (had_old_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    // A copy would restore the old zone a second time, at the end of its own lifetime.
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

  private:
    std::string old_;
    // Tells an unset TZ from one set to an empty text. old_ is empty in both cases, but only the
    // first must be unset again.
    bool had_old_ = false;
};

// Takes a string list over: its texts, the list itself freed.
std::vector<std::string> TakeList(char **list) {
    std::vector<std::string> texts;
    // Null becomes an empty vector, so a check made through this helper cannot tell the two apart;
    // where null itself is expected, the tests compare the pointer directly.
    if (!list) return texts;
    for (char **p = list; *p; ++p) texts.emplace_back(*p);
    LibStrListMemFree(&list);
    return texts;
}

// struct tm counts years from 1900 and months from 0, so Day(2012, 2, 22) holds 112, 1 and 22.
// Nothing is normalised here: a minute of 90 stays 90 until the library deals with it.
struct tm Day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 leaves mktime to work out whether summer time applies on that date. The zero from the
    // initialiser would claim that it does not.
    t.tm_isdst = -1;
    return t;
}

constexpr time_t kWinterNoonUtc = 1329912000;   // 22 Feb 2012 12:00:00 UTC
constexpr time_t kSummerNoonUtc = 1341144000;   // 1 Jul 2012 12:00:00 UTC

class DatesTest : public testing::Test {
  protected:
    void SetUp() override { LibDateResetState(); }
    // The clock is process-wide too: without the second call, a FakeClock set by one test would
    // still be in place for the next.
    void TearDown() override {
        LibDateResetState();
        LibSetDateClock(nullptr);
    }
};

// The offset is the zone's standard one on both dates: Berlin gives 3600 in July as well, although
// its clocks are then 7200 seconds ahead of UTC.
TEST_F(DatesTest, GmtOffsetLeavesSummerTimeOut) {
    struct Case {
        const char *zone;
        long winter, summer;
    } cases[] = {
        {"UTC0", 0, 0}, {kBerlin, 3600, 3600}, {kNewYork, -18000, -18000}, {kOneHourWest, -3600, -3600}};
    for (const Case &c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(LibDateGmtOff(&kWinterNoonUtc), c.winter) << c.zone;
        EXPECT_EQ(LibDateGmtOff(&kSummerNoonUtc), c.summer) << c.zone;
        // A collector in the same zone: the time stays as it is.
        EXPECT_EQ(LibDateAdjustTime(kSummerNoonUtc, c.summer, 1), kSummerNoonUtc) << c.zone;
    }
    EXPECT_EQ(LibDateGmtOff(nullptr), 0);

    ScopedTimeZone west(kOneHourWest);
    // The correction is the collector's offset minus the local one, 0 - (-3600), so an hour is
    // added. This zone has no summer time, and the last argument changes nothing.
    EXPECT_EQ(LibDateAdjustTime(kWinterNoonUtc, 0, 0), kWinterNoonUtc + 3600);
    EXPECT_EQ(LibDateAdjustTime(kWinterNoonUtc, 0, 1), kWinterNoonUtc + 3600);
}

// Case does not matter, and both the full name and its first three letters match, but two letters
// do not. Months count from 1 and weekdays from Sunday as 1, with -1 for no match. The two arrays
// count from 0, so December is month 12 but months[11].
TEST_F(DatesTest, MonthAndWeekdayNames) {
    struct Case {
        const char *name;
        int month, weekday;
    } cases[] = {{"FEBRUARY", 2, -1}, {"feb", 2, -1}, {"Feb", 2, -1}, {"Fe", -1, -1}, {"xyz", -1, -1},
                 {"dec", 12, -1},     {"sunday", -1, 1}, {"SAT", -1, 7}, {"Sn", -1, -1}, {"", -1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(LibGetMonth(c.name), c.month) << c.name;
        EXPECT_EQ(LibGetDayWeek(c.name), c.weekday) << c.name;
    }
    EXPECT_EQ(LibGetMonth(nullptr), -1);
    EXPECT_EQ(LibGetDayWeek(nullptr), -1);
    EXPECT_STREQ(months[11], "Dec");
    EXPECT_STREQ(w_days[0], "Sun");
}

TEST_F(DatesTest, ComposeParsesTheNumberedFormats) {
    struct Case {
        LibTimeFormatKind kind;
        const char *text;
        int answer;
        int mday, mon, year, hour, min, sec;
    } cases[] = {
        {LIB_TIME_DAY_SECONDS, "22-Feb-2012:17:30:00", 1, 22, 1, 112, 17, 30, 0},
        {LIB_TIME_DAY_MINUTES, "22-Feb-2012:17:30", 1, 22, 1, 112, 17, 30, 59},
        {LIB_TIME_CTIME, "Wed Feb 22 17:30:05 2012", 1, 22, 1, 112, 17, 30, 5},
        {LIB_TIME_MONTH_DAY, "feb 22 17:30:05 2012\n", 1, 22, 1, 112, 17, 30, 5},
        {LIB_TIME_CTIME_HMS, "Wed Feb 22 17:30:05 2012", 1, 22, 1, 112, 17, 30, 5},
        // Texts that do not fit their format are refused.
        {LIB_TIME_DAY_SECONDS, "22-Feb-2012:17:30", 0, 22, 1, 112, 17, 30, 59},
        {LIB_TIME_DAY_MINUTES, "22-Feb-2012:17:30:00", 0, 22, 1, 112, 17, 30, 59},
        {LIB_TIME_DAY_SECONDS, "22-Fxb-2012:17:30:00", 0, 22, 9, 99, 9, 9, 59},
        {LIB_TIME_DAY_SECONDS, "", 0, 9, 9, 99, 9, 9, 59},
    };
    for (const Case &c : cases) {
        // The record starts with values that differ from those in the texts, so a field the parser
        // leaves alone shows up: the minutes format names no seconds, and 59 survives. On a
        // refusal the fields converted so far stay: "22-Fxb-2012" sets the day to 22 but leaves
        // the month at 9.
        struct tm t = Day(1999, 10, 9, 9, 9, 59);
        t.tm_isdst = 0;
        EXPECT_EQ(LibComposeTimeStructFromString(&t, c.text, c.kind), c.answer) << c.text;
        EXPECT_EQ(t.tm_mday, c.mday) << c.text;
        EXPECT_EQ(t.tm_mon, c.mon) << c.text;
        EXPECT_EQ(t.tm_year, c.year) << c.text;
        // curr_tm is the library's own copy of the latest record. It is replaced even when the
        // text is refused, so it can hold a half-filled mix of old and new fields.
        EXPECT_EQ(curr_tm.tm_mday, c.mday) << "every record is kept: " << c.text;
        if (!c.answer) continue;   // how far into a refused time of day the parse got is the C library's
        EXPECT_EQ(t.tm_hour, c.hour) << c.text;
        EXPECT_EQ(t.tm_min, c.min) << c.text;
        EXPECT_EQ(t.tm_sec, c.sec) << c.text;
    }
}

TEST_F(DatesTest, UnparsedKindLeavesTheRecordButKeepsIt) {
    struct tm t = Day(2012, 2, 22, 17, 30, 0);
    // Neither this kind nor 77 selects a format, so nothing is converted, yet the caller's record
    // is still copied to curr_tm.
    EXPECT_EQ(LibComposeTimeStructFromString(&t, "22-Feb-2012:17:30:00", LIB_TIME_NONE), 0);
    EXPECT_EQ(LibComposeTimeStructFromString(&t, "22-Feb-2012:17:30:00", 77), 0);
    EXPECT_EQ(t.tm_isdst, -1);
    EXPECT_EQ(curr_tm.tm_mday, 22);
    EXPECT_EQ(curr_tm.tm_year, 112);

    EXPECT_EQ(LibStrptime(nullptr, "x", "%d"), 0);
    EXPECT_EQ(LibStrptime(&t, nullptr, "%d"), 0);
    EXPECT_EQ(LibStrptime(&t, "1", ""), 0);
}

TEST_F(DatesTest, TextsToSeconds) {
    ScopedTimeZone utc("UTC0");
    const time_t expected = 1329931800;   // 22 Feb 2012 17:30:00 UTC
    EXPECT_EQ(CvtVMSTimeStr("22-Feb-2012:17:30:00"), expected);
    // The zone word is passed over, not applied: 17:30 is read in the process's zone, here UTC.
    // Honouring CET would give 3600 seconds less.
    EXPECT_EQ(CvtUnixTimeStr("Wed Feb 22 17:30:00 CET 2012"), expected);
    // Failure is reported as 0, which is also the value of the epoch itself, so a caller cannot
    // tell the two apart.
    EXPECT_EQ(CvtVMSTimeStr("22-Feb-2012"), 0);
    EXPECT_EQ(CvtVMSTimeStr(nullptr), 0);
    EXPECT_EQ(LibStringToTimet("17:30:00", ""), 0);

    // Fields the format does not name come from the last time kept.
    struct tm t {};
    ASSERT_EQ(LibComposeTimeStructFromString(&t, "22-Feb-2012:17:30:00", LIB_TIME_DAY_SECONDS), 1);
    // "%X" names the time of day only. The date comes from the record the call above left in
    // curr_tm, and 18:00 is 1800 seconds after the 17:30 parsed there.
    EXPECT_EQ(LibStringToTimet("18:00:00", "%X"), expected + 1800);

    ScopedTimeZone berlin(kBerlin);
    // Berlin is two hours ahead of UTC in July, so 14:00 there is noon UTC. The text says nothing
    // of summer time; it has to follow from the date.
    EXPECT_EQ(CvtVMSTimeStr("01-Jul-2012:14:00:00"), kSummerNoonUtc);
}

TEST_F(DatesTest, FormatsIntoFixedRoom) {
    struct tm t = Day(2012, 2, 22, 17, 30, 0);
    char text[32];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(LibComposeTimeFromTimeStruct(&t, text), 1);
    EXPECT_STREQ(text, "22-Feb-2012:17:30:00");

    t.tm_year = 2012;   // a year given in full is made relative to 1900
    EXPECT_EQ(LibComposeTimeFromTimeStruct(&t, text), 1);
    EXPECT_EQ(t.tm_year, 112);
    EXPECT_STREQ(text, "22-Feb-2012:17:30:00");

    // A text longer than the room is cut, and nothing after it is touched.
    std::memset(text, 'x', sizeof text);
    // The year printed is -2000000 + 1900 = -1998100, four characters longer than "2012" and
    // enough to overrun the room.
    t.tm_year = -2000000;
    EXPECT_EQ(LibComposeTimeFromTimeStruct(&t, text), 1);
    EXPECT_EQ(std::strlen(text), LIB_DATE_TEXT_SIZE - 1);
    EXPECT_EQ(text[LIB_DATE_TEXT_SIZE], 'x');
    EXPECT_EQ(LibComposeTimeFromTimeStruct(nullptr, text), 0);

    t = Day(2012, 2, 22);
    char small[5];
    // A cut text counts as success here: five bytes hold "2012" and the closing zero. The C
    // library's strftime returns 0 in that case and leaves the buffer's contents unspecified.
    EXPECT_EQ(LibStrftime(small, sizeof small, "%Y-%m-%d", &t), 1);
    EXPECT_STREQ(small, "2012");
    EXPECT_EQ(LibStrftime(small, 0, "%Y", &t), 0);
    EXPECT_EQ(LibStrftime(small, sizeof small, "", &t), 0);
    EXPECT_EQ(LibStrftime(small, sizeof small, "%Y", nullptr), 0);
}

TEST_F(DatesTest, CompareAndSubtract) {
    struct tm a = Day(2012, 2, 22, 17, 30, 0);
    struct tm b = Day(2012, 2, 22, 17, 29, 0);
    EXPECT_EQ(LibCompareTimeStruct(&a, &b), 1);
    EXPECT_EQ(LibCompareTimeStruct(&b, &a), -1);
    EXPECT_EQ(LibCompareTimeStruct(&a, &a), 0);
    // The answer is in seconds, first record minus second.
    EXPECT_EQ(LibSubtractTimeStruct(&a, &b), 60);
    // 17:90 becomes 18:30, so a record handed to the comparison can come back changed.
    struct tm overflow = Day(2012, 2, 22, 17, 90, 0);   // normalised in place
    EXPECT_EQ(LibCompareTimeStruct(&overflow, &a), 1);
    EXPECT_EQ(overflow.tm_hour, 18);
    // Null gives 0, the same answer as for equal times.
    EXPECT_EQ(LibCompareTimeStruct(nullptr, &a), 0);

    EXPECT_EQ(LibMktime(nullptr), 0);
    struct tm copy {};
    EXPECT_EQ(LibDateCopyTm(&a, &copy), 1);
    EXPECT_EQ(copy.tm_mday, 22);
    EXPECT_EQ(LibDateCopyTm(nullptr, &copy), 0);
}

TEST_F(DatesTest, DayMonthYearTextsToUnixForm) {
    struct Case {
        const char *text;
        int answer;
        const char *out;
    } cases[] = {{"22-Feb-2012:17:30:00", 1, "22 Feb 2012 17:30:00"},
                 {"22-Feb-2012 17:30", 1, "22 Feb 2012 17:30"},
                 {"22-Feb-2012", 0, ""},
                 {"22-Feb-2012:", 0, ""},
                 {"22-Feb", 0, ""},
                 {"1-2-3-4:5", 0, ""}};
    for (const Case &c : cases) {
        // The buffer starts with junk to show that a refusal empties it, so that old text is not
        // mistaken for a result. A colon or a blank may stand before the time, and seconds missing
        // from the input are not added.
        char out[64] = "junk";
        EXPECT_EQ(LibConvertFormatVMSToUNIX(c.text, out), c.answer) << c.text;
        EXPECT_STREQ(out, c.out) << c.text;
    }
    char out[8] = "junk";
    EXPECT_EQ(LibConvertFormatVMSToUNIX(nullptr, out), 0);
    EXPECT_STREQ(out, "");
}

// Format and text are matched word by word. A text with too few words is refused before any field
// is set, so "22-Feb-2012" against the four-word format leaves the day at 9, while
// "22-Fxx-2012:17:30:00" has already stored 22 when it fails. A two-digit year such as 12 is read
// as 2012, and a time without seconds leaves tm_sec alone.
TEST_F(DatesTest, VmsParserWordByWord) {
    struct Case {
        const char *format, *text;
        int answer;
        int mday, mon, year, hour, min, sec, wday;
    } cases[] = {
        {"%d-%b-%Y:%X", "22-Feb-2012:17:30:00", 1, 22, 1, 112, 17, 30, 0, 9},
        {"%a %b %d %X %Y", "Wed Feb 22 17:30:05 2012\n", 1, 22, 1, 112, 17, 30, 5, 3},
        {"%e %b %Y", "5 mar 12", 1, 5, 2, 12, 9, 9, 9, 9},
        {"%d %b %Y %X", "5 mar 2012 7:15", 1, 5, 2, 112, 7, 15, 9, 9},
        // A word that does not convert stops the parse; earlier words stay.
        {"%d-%b-%Y:%X", "22-Fxx-2012:17:30:00", 0, 22, 9, 99, 9, 9, 9, 9},
        {"%d %b %Y", "32 Feb 2012", 0, 9, 9, 99, 9, 9, 9, 9},
        {"%d %b %Y %X", "5 Mar 2012 7:xx", 0, 5, 2, 112, 7, 9, 9, 9},
        {"%d-%b-%Y:%X", "22-Feb-2012", 0, 9, 9, 99, 9, 9, 9, 9},
        {"plain", "22 Feb 2012", 0, 9, 9, 99, 9, 9, 9, 9},
        {"%d", "", 0, 9, 9, 99, 9, 9, 9, 9},
    };
    for (const Case &c : cases) {
        struct tm t = Day(1999, 10, 9, 9, 9, 9);
        // 9 is no weekday, so an untouched field is easy to see. "Wed" sets 3, since struct tm
        // counts from Sunday as 0, unlike LibGetDayWeek, which starts at 1.
        t.tm_wday = 9;
        EXPECT_EQ(VMSstrptime(c.text, c.format, &t), c.answer) << c.text;
        EXPECT_EQ(t.tm_mday, c.mday) << c.text;
        EXPECT_EQ(t.tm_mon, c.mon) << c.text;
        EXPECT_EQ(t.tm_year, c.year) << c.text;
        EXPECT_EQ(t.tm_hour, c.hour) << c.text;
        EXPECT_EQ(t.tm_min, c.min) << c.text;
        EXPECT_EQ(t.tm_sec, c.sec) << c.text;
        EXPECT_EQ(t.tm_wday, c.wday) << c.text;
    }
    struct tm t {};
    EXPECT_EQ(VMSstrptime(nullptr, "%d", &t), 0);
    EXPECT_EQ(VMSstrptime("1", "%d", nullptr), 0);
}

// FakeClock takes no argument, so the time a test wants it to report has to be a global.
time_t fake_now = 0;
time_t FakeClock() { return fake_now; }

TEST_F(DatesTest, StopwatchCountsSecondsAndWholeMinutes) {
    LibSetDateClock(FakeClock);
    fake_now = 5000;
    EXPECT_EQ(LibDateTimeElapsed(0, 0), 5000) << "counts from zero until started";
    fake_now = 1000;
    // The first argument starts the count at the clock's present time; the second asks for minutes
    // in place of seconds.
    EXPECT_EQ(LibDateTimeElapsed(1, 0), 0);
    fake_now = 1119;
    // Minutes are rounded down: 1119 - 1000 is 119 seconds, still one minute, and one second later
    // it is two.
    EXPECT_EQ(LibDateTimeElapsed(0, 1), 1);
    EXPECT_EQ(LibDateTimeElapsed(0, 0), 119);
    fake_now = 1120;
    EXPECT_EQ(LibDateTimeElapsed(0, 1), 2);

    ScopedTimeZone utc("UTC0");
    fake_now = kWinterNoonUtc;
    // LibInitTm reads the same replaceable clock and breaks its time down in the local zone, which
    // is why UTC is set first.
    const struct tm *now = LibInitTm();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->tm_hour, 12);
    EXPECT_EQ(now->tm_mday, 22);
}

// Both end days count and the times of day do not: 28 Feb 09:00 to 1 Mar 00:00 gives three days,
// although 09:00 on the third lies past the end. A start day after the end day gives none. The
// texts are cut at nine characters, so "31.12.2012" comes out as "31.12.201".
TEST_F(DatesTest, DaysOfAPeriodByCalendarDay) {
    struct Case {
        const char *zone;
        struct tm start, end;
        const char *format;
        std::vector<std::string> days;
    } cases[] = {
        {"UTC0", Day(2012, 2, 22, 17, 30), Day(2012, 2, 22, 18, 0), "%Y%b%d", {"2012Feb22"}},
        {"UTC0", Day(2012, 2, 23), Day(2012, 2, 22), "%Y%b%d", {}},
        {"UTC0", Day(2012, 2, 28, 9), Day(2012, 3, 1), "%Y%b%d", {"2012Feb28", "2012Feb29", "2012Mar01"}},
        {"UTC0", Day(2012, 12, 31), Day(2013, 1, 1), "%d.%m.%Y", {"31.12.201", "01.01.201"}},
        // The summer-time changes: every day once, each at its own midnight.
        {kBerlin, Day(2012, 10, 27, 23), Day(2012, 10, 30), "%b%d %H", {"Oct27 00", "Oct28 00", "Oct29 00", "Oct30 00"}},
        {kBerlin, Day(2012, 3, 24), Day(2012, 3, 26, 12), "%Y%b%d", {"2012Mar24", "2012Mar25", "2012Mar26"}},
        {kNewYork, Day(2012, 11, 3), Day(2012, 11, 5), "%Y%b%d", {"2012Nov03", "2012Nov04", "2012Nov05"}},
    };
    for (const Case &c : cases) {
        ScopedTimeZone zone(c.zone);
        // Stepping by 86400 seconds would fail here. 28 Oct 2012 has 25 hours in Berlin, so its
        // midnight plus 24 hours is 23:00 on the same day, which would be listed twice.
        EXPECT_EQ(TakeList(LibDateIntvlToDateStrs(&c.start, &c.end, c.format)), c.days)
            << c.zone << " " << c.format;
    }

    // A stale summer-time flag on the start does not add the day before.
    ScopedTimeZone berlin(kBerlin);
    struct tm start = Day(2012, 2, 22);
    // With this flag mktime would take midnight in February as summer time, which is 23:00 on the
    // 21st, and the list would begin a day early.
    start.tm_isdst = 1;
    struct tm end = Day(2012, 2, 22);
    EXPECT_EQ(TakeList(LibDateIntvlToDateStrs(&start, &end, "%Y%b%d")), std::vector<std::string>{"2012Feb22"});
    EXPECT_EQ(LibDateIntvlToDateStrs(nullptr, &end, "%d"), nullptr);
    EXPECT_EQ(LibDateIntvlToDateStrs(&start, &end, nullptr), nullptr);
}

TEST_F(DatesTest, DailyFileNamesOfASeries) {
    ScopedTimeZone utc("UTC0");
    struct tm start = Day(2012, 2, 21, 8);
    struct tm end = Day(2012, 2, 23, 8);
    // The date already in the name is dropped, and the days of the period take its place between
    // the underscore and the dot.
    EXPECT_EQ(TakeList(LibDateGetFilenameStrs("dir/series_2012Feb22.ext", &start, &end)),
              (std::vector<std::string>{"dir/series_2012Feb21.ext", "dir/series_2012Feb22.ext",
                                        "dir/series_2012Feb23.ext"}));
    // The host part brings an underscore of its own, so the last one marks where the date begins.
    EXPECT_EQ(TakeList(LibDateGetFilenameStrs("/data/wqhsx_host_2012Feb22.zkd-1", &start, &start)),
              std::vector<std::string>{"/data/wqhsx_host_2012Feb21.zkd-1"});
    // A series needs an underscore, a dot after it and some text after the dot; these names each
    // lack at least one.
    for (const char *name : {"host.zkd-1", "wqhs_host", "a_b.", "a_"})
        EXPECT_EQ(LibDateGetFilenameStrs(name, &start, &end), nullptr) << name;
    EXPECT_EQ(LibDateGetFilenameStrs(nullptr, &start, &end), nullptr);

    // The three texts go in as leading part, date and ending. "%%" is accepted because it takes no
    // argument.
    EXPECT_EQ(TakeList(LibDateIntvlToFilenameStrs("b", "e", "%s-%s.%s%%", &start, &start)),
              std::vector<std::string>{"b-2012Feb21.e%"});
    // Name formats other than three texts are refused, never printed.
    for (const char *format : {"%s_%s", "%s_%s.%s.%s", "%s_%d.%s", "%s_%s.%", "%n%s%s%s"})
        EXPECT_EQ(LibDateIntvlToFilenameStrs("b", "e", format, &start, &end), nullptr) << format;
    EXPECT_EQ(LibDateIntvlToFilenameStrs(nullptr, "e", "%s_%s.%s", &start, &end), nullptr);
}

TEST_F(DatesTest, DateStamps) {
    ScopedTimeZone utc("UTC0");
    // The stamp is local time down to the minute, in memory the caller must free.
    char *stamp = LibGetFileStr(1329931800);
    EXPECT_STREQ(stamp, "2012Feb22_1730");
    LibVfree(&stamp);

    std::string cwd(4096, '\0');
    ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
    // Cuts the string at getcwd's closing zero; otherwise the expected paths below would carry the
    // rest of the 4096 bytes in their middle.
    cwd.resize(std::strlen(cwd.c_str()));
    const struct tm t = Day(2012, 2, 22, 17, 30, 12);
    char *path = LibDateFileFullPath("rpt", ".txt", &t);
    EXPECT_EQ(std::string(path), cwd + "/rpt_2012Feb22_1730.txt");
    LibVfree(&path);
    // With an empty leading text the underscore goes too. The record's 12 seconds do not appear in
    // either path.
    path = LibDateFileFullPath("", ".txt", &t);
    EXPECT_EQ(std::string(path), cwd + "/2012Feb22_1730.txt");
    LibVfree(&path);
    EXPECT_EQ(LibDateFileFullPath("rpt", ".txt", nullptr), nullptr);
}

}  // namespace
