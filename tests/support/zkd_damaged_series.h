// A two-day Solaris series (wqhsx_alpha, 1 Dec 2026 23:40 to 2 Dec 00:20,
// one dump a minute) damaged each way a collector file can be: the last
// record of either file cut short (a torn tail, not damage), or a record
// that lies about its length or its text in the middle of the first file.
// The analyzer, the summary builder and the graph generator read it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "zkd_fixture.h"

namespace vtest {

enum class SeriesDamage { None, TornLast, TornFirst, TextPastRecord, Length4, Length8, Length2G };

struct DamagedSeries {
    std::string first, second;   // the two days' files
    std::int64_t offset = -1;    // of the damaged or torn record, when there is one
};

// A period over both files.
inline constexpr const char *kDamagedSeriesBegin = "01-Dec-2026:23:40";
inline constexpr const char *kDamagedSeriesEnd = "02-Dec-2026:00:40";

// Local time on a day of December 2026.
std::time_t DamagedSeriesAt(int day, int hour, int minute, int second = 30);

// One dump of the series at `when`: interval, CPU, metric and one process
// record; *last (when given) the offset of its last record.
void DamagedSeriesDump(ZkdFileBuilder &f, std::time_t when, int i, std::int64_t *last = nullptr);

// The series in `dir`, damaged as asked.
DamagedSeries WriteDamagedSeries(const std::string &dir, SeriesDamage damage);

// A Windows NT collector text file (wqh_winbox_2026Dec01_1.zkd, from 10:00
// on 1 Dec 2026): one processor at 30 % user and 10 % privileged time
// through four intervals, then `tail`, as it stands.
inline constexpr const char *kNtSeriesName = "wqh_winbox_2026Dec01_1.zkd";
std::string NtSeriesText(const std::string &tail);

}  // namespace vtest
