// Dates and times: the local offset from GMT, broken-down times, the numbered
// time-text formats, date stamps for file names and the lists of days and of
// daily file names that a period covers.
//
// Month and weekday names are always those of the C locale ("Jan", "Sun"),
// whatever locale the program has switched to. Times are seconds since 1970
// in a 64-bit time_t; broken-down times are the system's struct tm.
#pragma once

#include <cstddef>
#include <ctime>

static_assert(sizeof(time_t) == 8, "times are 64-bit seconds since 1970");

// LibTimeFormatKind: the formats of LibComposeTimeStructFromString.
enum : int {
    LIB_TIME_CTIME = 0,       // "%a %b %d %X %Y"
    LIB_TIME_DAY_SECONDS = 1, // "%d-%b-%Y:%X"
    LIB_TIME_MONTH_DAY = 2,   // "%b %d %X %Y"
    LIB_TIME_DAY_MINUTES = 3, // "%d-%b-%Y:%R"
    LIB_TIME_NONE = 4,        // not parsed (as is any number not listed)
    LIB_TIME_CTIME_HMS = 5,   // "%a %b %d %H:%M:%S %Y"
};
using LibTimeFormatKind = int;

// "Jan" to "Dec" and "Sun" to "Sat".
extern const char *const months[12];
extern const char *const w_days[7];

// The last broken-down time LibStrptimeSave stored (all zero at start);
// LibStringToTimet parses on top of a copy of it.
extern struct tm curr_tm;

// Seconds by which local standard time is ahead of GMT at *time (negative
// west of Greenwich); summer time is not included. 0 for a null address or a
// time that cannot be broken down.
long LibDateGmtOff(const time_t *time);

// time + offset - LibDateGmtOff(time): a collector time with the collector's
// GMT offset made local. The summer-time flag does not change the result.
time_t LibDateAdjustTime(time_t time, long offset, int summer_time);

// Copies the nine fields; 1, or 0 when either record is null.
int LibDateCopyTm(const struct tm *source, struct tm *destination);

// The current local time in the system's shared static record, which the
// next conversion overwrites.
struct tm *LibInitTm();

// Stopwatch. With `start` set stores the current time as the start and
// answers 0; otherwise the whole seconds since the start (zero until first
// started), or whole minutes (cut toward zero) when `minutes` is set.
long LibDateTimeElapsed(int start, int minutes);

// 1..12 for a name whose first three letters are a month's in any case, 1..7
// (Sunday first) for a weekday; -1 otherwise (also for null).
int LibGetMonth(const char *name);
int LibGetDayWeek(const char *name);

// Local time of the record in seconds, normalising it in place; 0 for null.
time_t LibMktime(struct tm *time);

// Formats the time into at most `size` bytes with the terminator; a longer
// text is cut. 1, or 0 when buffer, time or format is null, the format is
// empty or the size is 0.
int LibStrftime(char *buffer, std::size_t size, const char *format, const struct tm *time);

// Parses the text by the format into the record (fields the format does not
// name keep their values) and sets the summer-time flag to -1. 1 when the
// whole text fits the format (trailing white space allowed); 0 when it does
// not (the fields parsed so far are set) or an argument is null or empty.
int LibStrptime(struct tm *time, const char *text, const char *format);

// LibStrptime, then copies the record into curr_tm, also when refused.
int LibStrptimeSave(struct tm *time, const char *text, const char *format);

// LibStrptimeSave with the format of the kind; an unknown kind (4 among
// them) answers 0 with the record unchanged, which is still copied.
int LibComposeTimeStructFromString(struct tm *time, const char *text, LibTimeFormatKind kind);

// Room of the text LibComposeTimeFromTimeStruct writes, terminator included.
inline constexpr std::size_t LIB_DATE_TEXT_SIZE = 22;

// Writes the time as "%d-%b-%Y:%X" into `buffer` (LIB_DATE_TEXT_SIZE bytes,
// cut to fit). A year field of 1000 or more is first reduced modulo 1900 in
// the caller's record. 1, or 0 when either is null.
int LibComposeTimeFromTimeStruct(struct tm *time, char *buffer);

// Seconds of the text parsed by the format on top of a copy of curr_tm; 0
// when the text or the format is null or empty, or the text does not fit.
time_t LibStringToTimet(const char *text, const char *format);
time_t CvtVMSTimeStr(const char *text);    // "%d-%b-%Y:%X"
time_t CvtUnixTimeStr(const char *text);   // "%a %b %d %X %Z %Y"

// By local time in seconds, normalising both records: -1 first earlier, 0
// equal, 1 later. 0 when either is null.
int LibCompareTimeStruct(struct tm *first, struct tm *second);
// first - second in seconds; 0 when either is null.
int LibSubtractTimeStruct(struct tm *first, struct tm *second);

// Rewrites '22-Feb-2012:17:30:00' as '22 Feb 2012 17:30:00'. The result is
// never longer than the text, so a destination with room for the text is
// enough. 1, or 0 with an empty destination when the text is not of that
// shape or the text is null.
int LibConvertFormatVMSToUNIX(const char *text, char *destination);

// Parses a text by a format of conversions separated by single characters
// (%d %e %b %a %Y %X; other letters skip their word) into the record, word by
// word. 1 when the text gave at least one word and every word converted; 0
// otherwise (the fields converted before the first bad word are set).
int VMSstrptime(const char *text, const char *format, struct tm *time);

// New 65-byte string with the local time as "%Y%b%d_%H%M" (2012Feb22_1730).
char *LibGetFileStr(time_t time);

// New 1025-byte path "<current dir>/<prefix>_<stamp><suffix>", or
// "<current dir>/<stamp><suffix>" for a null or empty prefix, the stamp being
// LibGetFileStr of the time; null when the time is null.
char *LibDateFileFullPath(const char *prefix, const char *suffix, const struct tm *time);

// New string list with one text per calendar day from the start day to the
// end day, each formatted by the format and cut to 9 characters; null when an
// argument is null or there is no day.
char **LibDateIntvlToDateStrs(const struct tm *start, const struct tm *end, const char *format);

// New string list with one name per day, made by the name format from base,
// day text ("%Y%b%d") and extension. The name format takes exactly three
// "%s" (and "%%"); any other format gives null, as do a null base, extension
// or format.
char **LibDateIntvlToFilenameStrs(const char *base, const char *extension, const char *name_format,
                                  const struct tm *start, const struct tm *end);

// The daily files of the period in the series of `file_name`: the base is the
// name up to its last '_', the extension what follows its last '.'; both must
// exist and be followed by at least one character. Null otherwise.
char **LibDateGetFilenameStrs(const char *file_name, const struct tm *start, const struct tm *end);

// Tests: forget curr_tm and the stopwatch start, and read "now" from a clock
// of the test's own (null restores the system clock). Answers the old clock.
using LibDateClock = time_t (*)();
void LibDateResetState();
LibDateClock LibSetDateClock(LibDateClock clock);
