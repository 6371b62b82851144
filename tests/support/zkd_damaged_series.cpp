// The damaged Solaris series of the bad-input tests.
#include "zkd_damaged_series.h"

#include "test_support.h"

namespace vtest {

namespace {

// A process record whose command text states more characters than its
// record holds.
std::string damaged_lying_text(const ZkdFileBuilder &f) {
    std::string payload = f.Payload(SolarisLayout(4), {{402, 300}, {415, "xy"}, {421, "ora"}});
    // The text is stored as a length byte and its characters, so these three bytes locate it.
    // Changing the 2 to 200 leaves the payload's size as it was while the text claims to run on
    // beyond it.
    const auto at = payload.find(std::string("\x02xy", 3));
    payload[at] = static_cast<char>(200);
    return payload;
}

}  // namespace

std::time_t DamagedSeriesAt(int day, int hour, int minute, int second) {
    return LocalTime(2026, 12, day, hour, minute, second);
}

// Appends one interval's four records. The index varies the figures: i = 3 writes 240 for field
// 101, 1003 for 341 and 13 for 413. A non-null `last` receives the file offset at which the fourth
// record starts.
void DamagedSeriesDump(ZkdFileBuilder &f, std::time_t when, int i, std::int64_t *last) {
    f.Data(SolarisLayout(7), {{701, static_cast<std::int64_t>(when)}});
    f.Data(SolarisLayout(1), {{101, 60 * (i + 1)}, {102, 3}});
    f.Data(SolarisLayout(3), {{303, 8192}, {341, 1000 + i}});
    if (last) *last = static_cast<std::int64_t>(f.size());
    f.Data(SolarisLayout(4), {{402, 100}, {413, 10 + i}, {415, "db"}, {421, "ora"}, {422, 60}});
}

// Writes two files that follow each other over midnight: 19 dumps from 23:40 to 23:58, then 20
// from 0:00 to 0:19. The offset answered is where the damaged record starts, or -1 when the damage
// chosen adds none.
DamagedSeries WriteDamagedSeries(const std::string &dir, SeriesDamage damage) {
    DamagedSeries s;
    s.first = dir + "/wqhsx_alpha_2026Dec01.zkd-1";
    s.second = dir + "/wqhsx_alpha_2026Dec02.zkd-1";
    ZkdFileBuilder a(ZKD_LITTLE_ENDIAN);
    SolarisHead(a, {.node = "alpha", .interval = 60, .cpuCount = 2});
    for (int i = 0; i < 19; ++i) {
        // The bad record goes between the dumps of 23:49 and 23:50, so whole records stand on both
        // sides of it.
        if (i == 10) {
            s.offset = static_cast<std::int64_t>(a.size());
            switch (damage) {
            case SeriesDamage::TextPastRecord: a.Record(4, damaged_lying_text(a)); break;
            case SeriesDamage::Length4: a.RecordWithLength(4, 1, ""); break;
            case SeriesDamage::Length8: a.RecordWithLength(8, 1, ""); break;
            case SeriesDamage::Length2G: a.RecordWithLength(0x7fffffff, 1, a.I64(5) + a.I64(6)); break;
            default: s.offset = -1; break;
            }
        }
        DamagedSeriesDump(a, DamagedSeriesAt(1, 23, 40 + i), i);
    }
    ZkdFileBuilder b(ZKD_LITTLE_ENDIAN);
    SolarisHead(b, {.node = "alpha", .interval = 60, .cpuCount = 2});
    for (int i = 0; i < 20; ++i) DamagedSeriesDump(b, DamagedSeriesAt(2, 0, i), i);
    // The last record of a file cut short: the collector stopped while
    // writing it.
    if (damage == SeriesDamage::TornFirst) {
        // An extra dump at 23:59 carries the tear. Its first three records stay whole; the five
        // bytes come off the fourth, whose start is the offset kept.
        DamagedSeriesDump(a, DamagedSeriesAt(1, 23, 59), 19, &s.offset);
        a.Truncate(a.size() - 5);
    }
    if (damage == SeriesDamage::TornLast) {
        DamagedSeriesDump(b, DamagedSeriesAt(2, 0, 20), 20, &s.offset);
        b.Truncate(b.size() - 5);
    }
    a.Save(s.first);
    b.Save(s.second);
    return s;
}

// Four intervals with the same figures, at minutes 1 to 4, come before the tail, which is appended
// unchanged. A caller's bad lines thus always follow well-formed ones.
std::string NtSeriesText(const std::string &tail) {
    auto mark = [](int minute) { return "1~x~10~" + std::to_string(minute) + "~0\n"; };
    const std::string cpu = "2~238\n5~142~144~696~698\n4~0~12\n6~360~120~24~12\n3\n";
    std::string text = "<HEADER>~x~x~winbox~60~5000~x~2026~12~1~10~0~0\n<CONFIG>\n"
                       "<SYS>~winbox~Windows~5.2~x~x~x86~x~x~1~1023\n<ENDCONFIG>\n";
    for (int minute = 1; minute <= 4; ++minute) text += mark(minute) + cpu;
    return text + tail;
}

}  // namespace vtest
