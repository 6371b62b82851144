// Dates and times: GMT offsets, broken-down times, time texts in the C
// locale, date stamps and the daily lists of a period.
#include "lib_dates.h"

#include <locale.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib_memory.h"
#include "lib_strings.h"

// Converts between clock seconds, struct tm and text, and turns a start and an end day into lists
// of day texts or file names. Values parsed through LibStrptimeSave are kept in curr_tm, which
// LibStringToTimet later uses as its starting point, so its results depend on earlier calls.
// Formatting runs through dates_format, parsing through LibStrptime or the word-by-word
// VMSstrptime. The present time comes from dates_now, which LibSetDateClock can redirect. Text
// buffers and lists handed back are allocated and pass to the caller.
const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const w_days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The last value saved by LibStrptimeSave; it supplies the fields that a later format in
// LibStringToTimet does not mention.
struct tm curr_tm = {};

namespace {

time_t dates_stopwatch_start = 0;
LibDateClock dates_clock = nullptr;

struct DatesKindFormat {
    LibTimeFormatKind kind;
    const char *format;
};

constexpr DatesKindFormat dates_kind_formats[] = {
    {LIB_TIME_CTIME, "%a %b %d %X %Y"},
    {LIB_TIME_DAY_SECONDS, "%d-%b-%Y:%X"},
    {LIB_TIME_MONTH_DAY, "%b %d %X %Y"},
    {LIB_TIME_DAY_MINUTES, "%d-%b-%Y:%R"},
    {LIB_TIME_CTIME_HMS, "%a %b %d %H:%M:%S %Y"},
};

constexpr const char *dates_vms_format = "%d-%b-%Y:%X";
// Fits "%Y%b%d", as in "2024Jan05"; longer day texts are cut to this length.
constexpr std::size_t dates_day_text_max = 9;      // characters of one day text
constexpr std::size_t dates_stamp_size = 65;       // LibGetFileStr
constexpr std::size_t dates_full_path_size = 1025; // LibDateFileFullPath

time_t dates_now() { return dates_clock ? dates_clock() : std::time(nullptr); }

// Time texts always use the C locale's names, whatever the program's locale.
locale_t dates_c_locale() {
    // Created on first use and kept for the life of the process, so callers must not free it. If
    // newlocale fails this stays null, and the callers fall back to the plain functions in the
    // program's own locale.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c_locale;
}

// strftime answers 0 both when the room is too small and when the text is
// empty, so the room grows a few times before the text is taken as empty.
std::string dates_format(const char *format, const struct tm *time) {
    std::string out;
    // Tries rooms of 128, 1024, 8192 and 65536 characters; a text that does not fit the last one
    // comes back empty.
    for (std::size_t room = 128; room <= 65536; room *= 8) {
        out.assign(room, '\0');
        const locale_t c_locale = dates_c_locale();
        const std::size_t n = c_locale ? strftime_l(out.data(), room, format, time, c_locale)
                                       : strftime(out.data(), room, format, time);
        if (n > 0) {
            out.resize(n);
            return out;
        }
    }
    return {};
}

void dates_copy_cut(char *destination, std::size_t room, std::string_view text) {
    if (room == 0) return;
    // Keeps one place for the terminator: with room 65, a text of 65 or more characters is cut to
    // 64. The copy is a memcpy, so text must not overlap the destination.
    const std::size_t n = text.size() < room ? text.size() : room - 1;
    std::memcpy(destination, text.data(), n);
    destination[n] = '\0';
}

// The buffer has the full room whatever the text's length, and the caller releases it with
// LibVfree.
char *dates_new_text(std::size_t room, std::string_view text) {
    auto *copy = static_cast<char *>(LibValloc(room));
    dates_copy_cut(copy, room, text);
    return copy;
}

// Compares just the first three characters, ignoring case, and answers a position counted from 1:
// "january" gives 1 in months, while "Ja" is too short and gives -1.
int dates_find_name(const char *name, const char *const *names, int count) {
    if (!name || strnlen(name, 3) < 3) return -1;
    for (int i = 0; i < count; ++i)
        if (strncasecmp(name, names[i], 3) == 0) return i + 1;
    return -1;
}

const char *dates_kind_format(LibTimeFormatKind kind) {
    for (const DatesKindFormat &entry : dates_kind_formats)
        if (entry.kind == kind) return entry.format;
    return nullptr;
}

// Pieces of `text` between runs of the delimiter characters; leading and
// trailing delimiters give no empty piece.
std::vector<std::string_view> dates_split(std::string_view text, std::string_view delimiters) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(delimiters, pos)) != std::string_view::npos) {
        std::size_t end = text.find_first_of(delimiters, pos);
        if (end == std::string_view::npos) end = text.size();
        pieces.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return pieces;
}

// A whole word as a decimal number within [low, high].
bool dates_number(std::string_view word, int low, int high, int &value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    // Requiring the parse to end at the word's end rejects "7x", while "07" gives 7. Numbers too
    // large for int arrive as an error, and value is left untouched on any failure.
    if (error != std::errc() || end != word.data() + word.size() || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

// One VMSstrptime conversion applied to one word.
bool dates_apply_conversion(char conversion, std::string_view word, struct tm *time) {
    int value = 0;
    switch (conversion) {
    case 'X': {
        const auto parts = dates_split(word, ":");
        // The parts pair with hour, minute and second in order, and missing ones keep their old
        // value: "14:30" leaves tm_sec alone.
        int *fields[] = {&time->tm_hour, &time->tm_min, &time->tm_sec};
        // Seconds go up to 61 to admit leap seconds.
        const int highs[] = {23, 59, 61};
        if (parts.empty() || parts.size() > 3) return false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!dates_number(parts[i], 0, highs[i], value)) return false;
            *fields[i] = value;
        }
        return true;
    }
    case 'Y':
        if (!dates_number(word, 0, INT_MAX, value)) return false;
        // Turns a full year into the count from 1900 that struct tm holds: 2024 % 1900 is 124,
        // 1998 gives 98. Smaller values such as 98 are taken as counted from 1900 already.
        time->tm_year = value >= 1000 ? value % 1900 : value;
        return true;
    case 'a': {
        // The view need not end in a terminator, so a std::string copy is made for the C-style
        // lookup.
        const int day = dates_find_name(std::string(word).c_str(), w_days, 7);
        if (day < 0) return false;
        // The lookup counts from 1, struct tm from 0: "Sun" is found as 1 and stored as 0.
        time->tm_wday = day - 1;
        return true;
    }
    case 'b': {
        const int month = dates_find_name(std::string(word).c_str(), months, 12);
        if (month < 0) return false;
        time->tm_mon = month - 1;
        return true;
    }
    case 'd':
    case 'e':
        if (!dates_number(word, 1, 31, value)) return false;
        time->tm_mday = value;
        return true;
    // An unknown conversion uses up its word without storing anything, which keeps later words
    // lined up with their conversions.
    default:
        return true;
    }
}

// Fills a name format of exactly three "%s" (and "%%") with the texts; false
// for any other format.
bool dates_fill_name(std::string_view format, const char *const texts[3], std::string &out) {
    out.clear();
    int used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A '%' as the last character has no conversion letter, so the format is refused.
        if (++i == format.size()) return false;
        if (format[i] == '%') out += '%';
        else if (format[i] == 's' && used < 3) out += texts[used++];
        else return false;
    }
    return used == 3;
}

}  // namespace

// Reads the UTC fields as if they were local standard time and takes the difference, so the result
// is positive east of Greenwich. One hour east, time 0 breaks down to 00:00, which as local time
// is -3600, giving 0 - (-3600) = 3600.
long LibDateGmtOff(const time_t *time) {
    if (!time) return 0;
    struct tm reading {};
    if (!gmtime_r(time, &reading)) return 0;
    // Summer time is switched off for the conversion, so the answer is the zone's standard offset
    // even for a summer date.
    reading.tm_isdst = 0;
    const time_t as_local = mktime(&reading);
    return static_cast<long>(*time - as_local);
}

// Moves a time from the local standard offset to the given one: with offset 7200 and a local
// offset of 3600, it adds 3600 seconds. The third argument has no effect.
time_t LibDateAdjustTime(time_t time, long offset, int) { return time + offset - LibDateGmtOff(&time); }

// Copies the nine standard C fields one by one; platform extras such as the zone name are not
// carried over. With a null argument nothing is changed and the answer is 0.
int LibDateCopyTm(const struct tm *source, struct tm *destination) {
    if (!source || !destination) return 0;
    destination->tm_sec = source->tm_sec;
    destination->tm_min = source->tm_min;
    destination->tm_hour = source->tm_hour;
    destination->tm_mday = source->tm_mday;
    destination->tm_mon = source->tm_mon;
    destination->tm_year = source->tm_year;
    destination->tm_wday = source->tm_wday;
    destination->tm_yday = source->tm_yday;
    destination->tm_isdst = source->tm_isdst;
    return 1;
}

struct tm *LibInitTm() {
    const time_t now = dates_now();
    // Points to the C library's shared storage: a later localtime call may overwrite it, and it
    // must not be freed.
    return localtime(&now);
}

// A nonzero start sets the stopwatch and answers 0; a later call with start 0 reads it without
// stopping it.
long LibDateTimeElapsed(int start, int minutes) {
    const time_t now = dates_now();
    if (start) {
        dates_stopwatch_start = now;
        return 0;
    }
    const long seconds = static_cast<long>(now - dates_stopwatch_start);
    // Whole minutes, rounded towards zero: 125 seconds give 2.
    return minutes ? seconds / 60 : seconds;
}

// Answers 1 to 12, not the 0 to 11 of tm_mon, and -1 for an unknown name.
int LibGetMonth(const char *name) { return dates_find_name(name, months, 12); }

int LibGetDayWeek(const char *name) { return dates_find_name(name, w_days, 7); }

// As with mktime itself, the caller's struct is normalised in place.
time_t LibMktime(struct tm *time) { return time ? mktime(time) : 0; }

// Unlike strftime, answers 1 even when the text was cut to size - 1 characters or came out empty;
// 0 means unusable arguments.
int LibStrftime(char *buffer, std::size_t size, const char *format, const struct tm *time) {
    if (!buffer || !time || !format || !*format || size == 0) return 0;
    dates_copy_cut(buffer, size, dates_format(format, time));
    return 1;
}

int LibStrptime(struct tm *time, const char *text, const char *format) {
    if (!time || !text || !format || !*text || !*format) return 0;
    const locale_t c_locale = dates_c_locale();
    const char *rest = c_locale ? strptime_l(text, format, time, c_locale) : strptime(text, format, time);
    // Lets a later mktime work out whether summer time applies. This happens before the failure
    // test, so a failed parse changes the struct too.
    time->tm_isdst = -1;
    if (!rest) return 0;
    while (std::isspace(static_cast<unsigned char>(*rest))) ++rest;
    // Trailing white space is accepted; anything else left over makes the parse fail although the
    // fields are already set.
    return *rest == '\0' ? 1 : 0;
}

int LibStrptimeSave(struct tm *time, const char *text, const char *format) {
    const int result = LibStrptime(time, text, format);
    // Saved whatever the result, so after a failed parse curr_tm holds the struct as the parse
    // left it.
    LibDateCopyTm(time, &curr_tm);
    return result;
}

int LibComposeTimeStructFromString(struct tm *time, const char *text, LibTimeFormatKind kind) {
    const char *format = dates_kind_format(kind);
    if (!format) {
        // An unknown kind still saves the caller's struct, as a known one would.
        LibDateCopyTm(time, &curr_tm);
        return 0;
    }
    return LibStrptimeSave(time, text, format);
}

// The buffer must hold LIB_DATE_TEXT_SIZE characters. The caller's struct may change as well: a
// tm_year of 2024 is rewritten to 124 before formatting.
int LibComposeTimeFromTimeStruct(struct tm *time, char *buffer) {
    if (!time || !buffer) return 0;
    if (time->tm_year >= 1000) time->tm_year %= 1900;
    dates_copy_cut(buffer, LIB_DATE_TEXT_SIZE, dates_format(dates_vms_format, time));
    return 1;
}

time_t LibStringToTimet(const char *text, const char *format) {
    if (!text || !format || !*text || !*format) return 0;
    // Works on a copy, so curr_tm fills the fields the format leaves out and is not itself altered
    // by the parse.
    struct tm parsed = curr_tm;
    if (!LibStrptime(&parsed, text, format)) return 0;
    return mktime(&parsed);
}

// Takes texts such as "05-Jan-2024:14:30:00" and reads them as local time.
time_t CvtVMSTimeStr(const char *text) { return LibStringToTimet(text, dates_vms_format); }

time_t CvtUnixTimeStr(const char *text) { return LibStringToTimet(text, "%a %b %d %X %Z %Y"); }

// Answers -1, 0 or 1 by order in time. Both structs are normalised by mktime, so out-of-range
// fields compare correctly but come back rewritten.
int LibCompareTimeStruct(struct tm *first, struct tm *second) {
    if (!first || !second) return 0;
    const time_t a = mktime(first);
    const time_t b = mktime(second);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Seconds from second to first, positive when first is the later; both structs are normalised as
// in LibCompareTimeStruct.
int LibSubtractTimeStruct(struct tm *first, struct tm *second) {
    if (!first || !second) return 0;
    const time_t a = mktime(first);
    const time_t b = mktime(second);
    return static_cast<int>(a - b);
}

// Turns "05-Jan-2024:14:30:00" into "05 Jan 2024 14:30:00". The destination needs room for the
// text and its terminator, and must not be the text itself, because its first character is cleared
// before the text is read.
int LibConvertFormatVMSToUNIX(const char *text, char *destination) {
    if (!destination) return 0;
    destination[0] = '\0';
    if (!text) return 0;
    const std::string_view whole(text);
    const auto pieces = dates_split(whole, "-");
    if (pieces.size() != 3) return 0;
    const std::string_view third = pieces[2];
    const auto sub = dates_split(third, ": ");
    // At least one more part must follow the year; this also guarantees that the position computed
    // below lies inside the third piece.
    if (sub.size() < 2) return 0;
    const std::string_view year = sub[0];
    // The rest of the third piece after the year and its one separator.
    const std::size_t rest_at = static_cast<std::size_t>(year.data() - third.data()) + year.size() + 1;
    const std::string_view rest = third.substr(rest_at);
    std::string out;
    out.reserve(whole.size());
    out.append(pieces[0]).append(" ").append(pieces[1]).append(" ").append(year).append(" ").append(rest);
    // Never longer than the text: every piece and separator came from it.
    std::memcpy(destination, out.c_str(), out.size() + 1);
    return 1;
}

// Pairs the words of the text with the conversions of the format by position and ignores surplus
// on either side, so "05 Jan" is accepted for a longer list and sets just the day and month.
int VMSstrptime(const char *text, const char *format, struct tm *time) {
    if (!text || !format || !time) return 0;
    std::vector<char> conversions;
    if (!std::strchr(format, '%')) return 0;
    // The first character after '%' is the conversion: "%d-%b-%Y:%X" splits into "d-", "b-", "Y:"
    // and "X", giving d, b, Y, X. The separators are dropped, since words are split at blanks.
    for (std::string_view piece : dates_split(format, "%")) conversions.push_back(piece.front());

    std::string copy(text);
    // Removes one closing character that is not a digit, such as a newline.
    if (!copy.empty() && !std::isdigit(static_cast<unsigned char>(copy.back()))) copy.pop_back();
    if (std::strcmp(format, dates_vms_format) == 0) {
        // A text that cannot be converted leaves this form empty, so no words are found below and
        // the answer is 0.
        std::string unix_form(copy.size() + 1, '\0');
        LibConvertFormatVMSToUNIX(copy.c_str(), unix_form.data());
        copy.assign(unix_form.c_str());
    }

    const auto words = dates_split(copy, " ");
    if (words.empty()) return 0;
    for (std::size_t i = 0; i < words.size() && i < conversions.size(); ++i) {
        std::string_view word = words[i];
        while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.remove_suffix(1);
        if (!dates_apply_conversion(conversions[i], word, time)) return 0;
    }
    return 1;
}

// Gives a local-time stamp such as "2024Jan05_1430", or an empty text when the time cannot be
// broken down. The caller releases it with LibVfree.
char *LibGetFileStr(time_t time) {
    struct tm local {};
    if (!localtime_r(&time, &local)) return dates_new_text(dates_stamp_size, "");
    return dates_new_text(dates_stamp_size, dates_format("%Y%b%d_%H%M", &local));
}

char *LibDateFileFullPath(const char *prefix, const char *suffix, const struct tm *time) {
    if (!time) return nullptr;
    // mktime normalises its argument, so it is given a copy and the caller's struct stays as it
    // was.
    struct tm copy = *time;
    char *stamp = LibGetFileStr(mktime(&copy));
    char cwd[4096];
    std::string path = getcwd(cwd, sizeof cwd) ? cwd : ".";
    path += '/';
    // The prefix is joined with an underscore but the suffix is added as it stands, so it must
    // bring its own dot: "run" and ".log" give "run_2024Jan05_1430.log" under the current
    // directory.
    if (prefix && *prefix) path.append(prefix).append("_");
    path.append(stamp).append(suffix ? suffix : "");
    LibVfree(&stamp);
    return dates_new_text(dates_full_path_size, path);
}

char **LibDateIntvlToDateStrs(const struct tm *start, const struct tm *end, const char *format) {
    if (!start || !end || !format) return nullptr;
    // The first day from its midnight, the last to 23:59 of its day. The
    // summer-time flag is left to the conversion: a stale flag would move
    // midnight into the day before.
    struct tm first = *start;
    first.tm_hour = 0;
    first.tm_min = 0;
    first.tm_isdst = -1;
    struct tm last = *end;
    last.tm_hour = 23;
    last.tm_min = 59;
    last.tm_isdst = -1;
    // Besides testing the start, this normalises it, so the fields used for stepping are a real
    // calendar date.
    if (mktime(&first) == -1) return nullptr;
    const time_t last_second = mktime(&last);

    // Step by calendar day, not by 86400 seconds, so that a day of 23 or 25
    // hours is listed exactly once.
    char **list = nullptr;
    for (int offset = 0;; ++offset) {
        struct tm day {};
        day.tm_year = first.tm_year;
        day.tm_mon = first.tm_mon;
        // May run past the month's end; mktime carries it over, so January 32 becomes February 1.
        day.tm_mday = first.tm_mday + offset;
        day.tm_min = first.tm_min;
        day.tm_sec = first.tm_sec;
        day.tm_isdst = -1;
        const time_t second = mktime(&day);
        // From January 30 to February 2 the offsets 0 to 3 are listed; February 3 at midnight lies
        // past 23:59 of the last day and ends the loop. A start after the end adds nothing and
        // gives a null list.
        if (second == -1 || second >= last_second) break;
        std::string text = dates_format(format, &day);
        if (text.size() > dates_day_text_max) text.resize(dates_day_text_max);
        LibStrListAdd(&list, text.c_str());
    }
    return list;
}

char **LibDateIntvlToFilenameStrs(const char *base, const char *extension, const char *name_format,
                                  const struct tm *start, const struct tm *end) {
    if (!base || !extension || !name_format) return nullptr;
    std::string name;
    const char *const probe[3] = {"", "", ""};
    // A trial run with empty texts refuses a bad format before any list is built, which is why the
    // result is not tested again in the loop.
    if (!dates_fill_name(name_format, probe, name)) return nullptr;

    char **days = LibDateIntvlToDateStrs(start, end, "%Y%b%d");
    if (!days) return nullptr;
    char **names = nullptr;
    for (char **day = days; *day; ++day) {
        const char *const texts[3] = {base, *day, extension};
        dates_fill_name(name_format, texts, name);
        LibStrListAdd(&names, name.c_str());
    }
    LibStrListMemFree(&days);
    return names;
}

// Replaces what stands between the last '_' and the last '.' by each day: "node_2024Jan05.log"
// gives the base "node" and the extension "log", hence "node_2024Jan06.log" for the next day. Null
// if either mark is missing or ends the name.
char **LibDateGetFilenameStrs(const char *file_name, const struct tm *start, const struct tm *end) {
    if (!file_name) return nullptr;
    const std::string_view name(file_name);
    const std::size_t dot = name.rfind('.');
    const std::size_t underscore = name.rfind('_');
    if (dot == std::string_view::npos || dot + 1 >= name.size()) return nullptr;
    if (underscore == std::string_view::npos || underscore + 1 >= name.size()) return nullptr;
    const std::string base(name.substr(0, underscore));
    const std::string extension(name.substr(dot + 1));
    return LibDateIntvlToFilenameStrs(base.c_str(), extension.c_str(), "%s_%s.%s", start, end);
}

// Leaves an installed clock in place; that is undone through LibSetDateClock.
void LibDateResetState() {
    curr_tm = {};
    dates_stopwatch_start = 0;
}

// Hands back the former clock so that a caller can restore it; null returns to the system time.
LibDateClock LibSetDateClock(LibDateClock clock) {
    const LibDateClock old = dates_clock;
    dates_clock = clock;
    return old;
}
