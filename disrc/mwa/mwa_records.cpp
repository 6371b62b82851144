// What the readers' module offers besides the conversion: the spacing of a
// file's stamps, a date text rewriter and record chains in insertion order.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lib_memory.h"
#include "mwa_convert.h"
#include "mwa_lines.h"

namespace {

// `untilDiffers`: read on to the first stamp that differs from the first.
int records_interval(FILE *file, std::int64_t *interval, bool untilDiffers) {
    if (!file || !interval) return 0;
    std::rewind(file);
    std::string line;
    for (int i = 0; i < 2; ++i) MwaReadLine(file, line);
    std::int64_t a = 0, b = 0;
    // The third line must carry a stamp. Without one, or in a file of headings alone, the interval
    // is 0 and the return is still 1.
    bool haveA = MwaReadLine(file, line) && MwaLineStamp(line, &a);
    b = a;
    if (haveA) {
        while (MwaReadLine(file, line)) {
            std::int64_t s = 0;
            if (!MwaLineStamp(line, &s)) continue;
            b = s;
            // With stamps 100, 100, 160 the plain form stops at the second line and gives 0, while
            // `untilDiffers` reads on and gives 60. If no other stamp follows, b still equals a
            // and the result is 0.
            if (!untilDiffers || s != a) break;
        }
    }
    *interval = haveA ? b - a : 0;
    std::rewind(file);
    return 1;
}

// Walks to the link that holds null and stores the record there, so an empty chain needs no case
// of its own. The record must not be in a chain yet: its next is cleared, which would cut off
// whatever followed it.
template <typename R> void records_append(R **chain, R *record) {
    if (!chain || !record) return;
    record->next = nullptr;
    R **end = chain;
    while (*end) end = &(*end)->next;
    *end = record;
}

template <typename R> void records_free(R **chain) {
    // The head moves on before the record is freed, since next lies inside the record. The loop
    // leaves the head null, so freeing the same lists again finds nothing.
    while (R *r = *chain) {
        *chain = r->next;
        LibVfree(&r);
    }
}

} // namespace

int is_record_within_time(const char *line, std::int64_t start, std::int64_t end) {
    return is_within_time(line, start, end);
}

int mwa_get_global_interval(FILE *file, std::int64_t *interval) { return records_interval(file, interval, false); }
int mwa_get_config_interval(FILE *file, std::int64_t *interval) { return records_interval(file, interval, false); }
int mwa_get_disk_interval(FILE *file, std::int64_t *interval) { return records_interval(file, interval, false); }
int mwa_get_network_interval(FILE *file, std::int64_t *interval) { return records_interval(file, interval, true); }
int mwa_get_volume_interval(FILE *file, std::int64_t *interval) { return records_interval(file, interval, true); }
int mwa_get_process_interval(FILE *file, std::int64_t *interval) { return records_interval(file, interval, true); }

// "05-Mar-2001:14:30:00" gives "3/05/2001 14:30" in slashed and "2001Mar05" in day. A text that
// cannot be split, or whose month is unknown, also returns 1 but leaves both buffers as they were;
// only a null text returns 0.
int ConvertTimeStr(const char *text, char *slashed, std::size_t slashedSize, char *day, std::size_t daySize) {
    if (!text) return 0;
    // day-month-year:hour:minute
    const std::string s = text;
    // Each search starts behind the previous separator, and a missing one passes npos along, so
    // the single test of c2 covers all four.
    const std::size_t d1 = s.find('-'), d2 = d1 == std::string::npos ? d1 : s.find('-', d1 + 1);
    const std::size_t c1 = d2 == std::string::npos ? d2 : s.find(':', d2 + 1);
    const std::size_t c2 = c1 == std::string::npos ? c1 : s.find(':', c1 + 1);
    if (c2 == std::string::npos) return 1;
    const std::string dd = s.substr(0, d1), mon = s.substr(d1 + 1, d2 - d1 - 1), year = s.substr(d2 + 1, c1 - d2 - 1);
    // The minute ends at a third colon if there is one, which drops the seconds; otherwise it runs
    // to the end of the text.
    const std::string hour = s.substr(c1 + 1, c2 - c1 - 1), minute = s.substr(c2 + 1, s.find(':', c2 + 1) - c2 - 1);
    if (dd.empty() || mon.empty() || year.empty() || hour.empty() || minute.empty()) return 1;
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int number = 0;
    for (int i = 0; i < 12; ++i)
        if (strcasecmp(mon.c_str(), months[i]) == 0) number = i + 1;
    if (number == 0) return 1;
    if (slashed && slashedSize)
        std::snprintf(slashed, slashedSize, "%d/%s/%s %s:%s", number, dd.c_str(), year.c_str(), hour.c_str(),
                      minute.c_str());
    if (day && daySize) std::snprintf(day, daySize, "%s%s%s", year.c_str(), mon.c_str(), dd.c_str());
    return 1;
}

// Clears the heads without freeing, so lists that still hold records must go through mwa_free_list
// first.
void mwa_init_list(MWA_RECORD_LISTS *lists) {
    if (lists) *lists = MWA_RECORD_LISTS{};
}

void mwa_free_list(MWA_RECORD_LISTS *lists) {
    if (!lists) return;
    records_free(&lists->global);
    records_free(&lists->process);
    records_free(&lists->disk);
    records_free(&lists->config);
    records_free(&lists->network);
    records_free(&lists->volume);
    records_free(&lists->cpu);
}

// A null list is passed on as a null chain: nothing is linked, and the record stays with the
// caller.
void add_global_record(MWA_RECORD_LISTS *l, MWA_GLOBAL_RECORD *r) { records_append(l ? &l->global : nullptr, r); }
void add_process_record(MWA_RECORD_LISTS *l, MWA_PROCESS_RECORD *r) { records_append(l ? &l->process : nullptr, r); }
void add_disk_record(MWA_RECORD_LISTS *l, MWA_DISK_RECORD *r) { records_append(l ? &l->disk : nullptr, r); }
void add_config_record(MWA_RECORD_LISTS *l, MWA_CONFIG_RECORD *r) { records_append(l ? &l->config : nullptr, r); }
void add_network_record(MWA_RECORD_LISTS *l, MWA_NETWORK_RECORD *r) { records_append(l ? &l->network : nullptr, r); }
void add_volume_record(MWA_RECORD_LISTS *l, MWA_VOLUME_RECORD *r) { records_append(l ? &l->volume : nullptr, r); }
