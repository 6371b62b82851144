/*
 * Builds synthetic performance-export text for three Unix families and reads converted binary
 * files back into records a test can inspect. On the writing side, per-class line builders produce
 * comma-separated rows, and WriteDay repeats them over one day and stores them under names made by
 * ExportFile. On the reading side, ReadConverted walks length-prefixed big-endian records, and its
 * result is queried by record type. Decoding depends on order: a header record lists the field ids
 * of its class, and later data records of that class are decoded with that list. The family must
 * match the data, since it selects both column positions and field tables.
 */
#include "mwa_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "test_support.h"
#include "zkd_writer.h"

namespace mwatest {

namespace {

// A line of `count` fields, all "0", with the tag and stamp in place.
std::vector<std::string> Fields(const char *tag, std::int64_t stamp, int count) {
    std::vector<std::string> f(static_cast<std::size_t>(count), "0");
    f[0] = tag;
    f[1] = std::to_string(stamp);
    return f;
}

// Takes 1-based field numbers, so field 9 is written to index 8. A number outside the line makes
// at() throw instead of silently lengthening the row.
void Set(std::vector<std::string> &f, int field, const std::string &value) {
    f.at(static_cast<std::size_t>(field - 1)) = value;
}

// Uses the stream's default six significant digits without trailing zeros: 12.5 gives "12.5", and
// 1234567.0 would become "1.23457e+06".
std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Values are joined without quoting, so a comma inside one would shift the fields after it.
std::string Join(const std::vector<std::string> &f) {
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    return line;
}

// Month is 1 to 12 and indexes the table directly. Year 2024, month 1, day 5 gives "2024Jan05".
std::string DayText(int year, int month, int day) {
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%s%02d", year, months[month - 1], day);
    return text;
}

// The same type number can mean different classes: 6 is the interval class on HP and AIX but the
// machine class on Sun, and 8 is the reverse pairing with the network class on Sun. Numbers not
// listed for a family give nullptr, which ReadConverted reports as an unknown field once a header
// names one.
const ClassFieldDef *TableOf(Family f, int type) {
    switch (f) {
    case Family::Hp:
        switch (type) {
        case 1:
            return CPUClass_HPUX;
        case 2:
            return DiskClass_HPUX;
        case 3:
            return MetricClass_HPUX;
        case 4:
            return ProcessClass_HPUX;
        case 5:
            return ConfigClass_HPUX;
        case 6:
            return IntervalClass_HPUX;
        case 8:
            return MachineClass_HPUX;
        case 9:
            return FsStatClass_HPUX;
        case 11:
            return NetClass_HPUX11;
        }
        break;
    case Family::Sun:
        switch (type) {
        case 1:
            return CPUClass_SUN;
        case 2:
            return DiskClass_SUN;
        case 3:
            return MetricClass_SUN;
        case 4:
            return ProcessClass_SUN;
        case 5:
            return ConfigClass_SUN;
        case 6:
            return MachineClass_SUN;
        case 7:
            return IntervalClass_SUN;
        case 8:
            return NetClass_SUN;
        case 12:
            return FsStatClass_SUN;
        }
        break;
    case Family::Aix:
        switch (type) {
        case 1:
            return CPUClass_AIX;
        case 2:
            return DiskClass_AIX;
        case 3:
            return MetricClass_AIX;
        case 4:
            return ProcessClass_AIX;
        case 5:
            return ConfigClass_AIX;
        case 6:
            return IntervalClass_AIX;
        case 7:
            return NetClass_AIX;
        case 8:
            return MachineClass_AIX;
        case 9:
            return FsStatClass_AIX;
        }
        break;
    }
    return nullptr;
}

} // namespace

const char *ExportPrefix(Family f) { return f == Family::Hp ? "wqhh_mwa" : f == Family::Sun ? "wqhs_mwa" : "wqha_mwa"; }
const char *OutputPrefix(Family f) { return f == Family::Hp ? "wqhh" : f == Family::Sun ? "wqhs" : "wqha"; }
const char *SystemName(Family f) { return f == Family::Hp ? "HP-UX" : f == Family::Sun ? "SunOS" : "AIX"; }

// The broken-down time is converted as UTC by timegm, so the stamp does not vary with the time
// zone of the machine running the tests. The tm structure counts years from 1900 and months from
// 0, hence the two adjustments.
std::int64_t WallStamp(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&tm));
}

// Line length and column positions differ by family, but system comes just before user in all
// three: fields 8 and 9 on HP, 7 and 8 on the others. Unset columns stay "0".
std::string GlobLine(Family f, std::int64_t stamp, double user, double system, double idle, double memoryPct) {
    switch (f) {
    case Family::Hp: {
        auto g = Fields("GLOB", stamp, 73);
        Set(g, 9, Num(user)), Set(g, 8, Num(system)), Set(g, 14, Num(idle)), Set(g, 48, Num(memoryPct));
        Set(g, 66, "7");
        return Join(g);
    }
    case Family::Sun: {
        auto g = Fields("GLOB", stamp, 43);
        Set(g, 8, Num(user)), Set(g, 7, Num(system)), Set(g, 10, Num(idle)), Set(g, 29, Num(memoryPct));
        return Join(g);
    }
    case Family::Aix: {
        auto g = Fields("GLOB", stamp, 38);
        Set(g, 8, Num(user)), Set(g, 7, Num(system)), Set(g, 9, Num(idle)), Set(g, 26, Num(memoryPct));
        return Join(g);
    }
    }
    return {};
}

// Fields 1 to 15 are laid out alike in all families; after that the columns diverge, since HP
// lines have 62 fields and the others 24. The two fault arguments carry the HP field numbers, and
// land in the last two fields, 23 and 24, elsewhere.
std::string ProcLine(Family f, std::int64_t stamp, int pid, const std::string &command, const std::string &user,
                     std::int64_t cpuUser, std::int64_t cpuSystem, std::int64_t faults39, std::int64_t faults40) {
    const bool hp = f == Family::Hp;
    auto p = Fields("PROC", stamp, hp ? 62 : 24);
    Set(p, 5, std::to_string(pid));
    Set(p, 6, "1");
    Set(p, 7, command);
    Set(p, 8, "100");
    Set(p, 9, "2");
    Set(p, 10, "pts");
    Set(p, 11, user);
    Set(p, 12, "20");
    Set(p, 13, "a");
    Set(p, 14, "b");
    Set(p, 15, std::to_string(cpuSystem));
    Set(p, hp ? 18 : 17, std::to_string(cpuUser));
    Set(p, hp ? 37 : 21, "8192");
    Set(p, hp ? 39 : 23, std::to_string(faults39));
    Set(p, hp ? 40 : 24, std::to_string(faults40));
    return Join(p);
}

std::string DiskLine(Family f, std::int64_t stamp, int number, const std::string &name, std::int64_t reads) {
    if (f == Family::Hp) {
        auto d = Fields("DISK", stamp, 20);
        Set(d, 4, std::to_string(number));
        Set(d, 5, name);
        Set(d, 6, "lvm");
        Set(d, 12, std::to_string(reads)); // dsk_12
        Set(d, 13, "1");                   // dsk_13
        Set(d, 17, "9");                   // dsk_17
        Set(d, 19, "4");                   // dsk_19
        return Join(d);
    }
    auto d = Fields("DISK", stamp, 10);
    Set(d, 4, std::to_string(number));
    Set(d, 5, name);
    Set(d, 8, std::to_string(reads)); // dsk_09
    Set(d, 10, "4");                  // dsk_19
    return Join(d);
}

std::string ConfLine(Family f, std::int64_t stamp, const std::string &node, int cpus, std::int64_t memory,
                     const std::string &system) {
    // These 17 fields are common to all families; the processor count is field 10 and the memory
    // size field 15. An empty system argument falls back to the family's own name, so a caller can
    // pass another name to create a mismatch.
    std::vector<std::string> c = {"CONF",
                                  std::to_string(stamp),
                                  node,
                                  "MeasureWare C.03.10",
                                  "0",
                                  system.empty() ? SystemName(f) : system,
                                  "x",
                                  "B.11.11",
                                  "U",
                                  std::to_string(cpus),
                                  "0",
                                  "9000/800",
                                  "0",
                                  "0",
                                  std::to_string(memory),
                                  "0",
                                  "0"};
    // The tail brings the line to 25 fields on HP and 21 on the others.
    if (f == Family::Hp) {
        for (const char *v : {"0", "0", "0", "0", "0", "t1", "t2", "t3"}) c.emplace_back(v);
    } else {
        for (const char *v : {"0", "0", "t1", "t2"}) c.emplace_back(v);
    }
    return Join(c);
}

// This row has the same six fields in every family, and its tag keeps a trailing space.
std::string CpuLine(std::int64_t stamp, int cpu, double user, double system) {
    return Join({"CPU ", std::to_string(stamp), "0", std::to_string(cpu), Num(user), Num(system)});
}

std::string ExportFile(const std::string &dir, Family f, const std::string &host, const std::string &day,
                       const std::string &extension) {
    return dir + "/" + ExportPrefix(f) + "_" + host + "_" + day + "." + extension;
}

std::string WriteDay(const std::string &dir, const DayOptions &o) {
    const std::string day = DayText(o.year, o.month, o.day);
    const std::int64_t t0 = WallStamp(o.year, o.month, o.day);
    std::string gbl, prc, dsk, cpu;
    // Stamps mark interval ends: 288 steps of 300 seconds make 86400, so the first sample is at
    // 00:05 and the last at midnight of the following day.
    for (int k = 1; k <= 288; ++k) {
        const std::int64_t t = t0 + 300 * k;
        gbl += GlobLine(o.family, t, o.user, o.system, o.idle) + "\n";
        prc += ProcLine(o.family, t, 1234, "oracle", "dba") + "\n";
        prc += ProcLine(o.family, t, 77, "sshd", "root") + "\n";
        dsk += DiskLine(o.family, t, 1, "c0t0d0", 30) + "\n";
        for (int c = 0; c < o.cpus; ++c) cpu += CpuLine(t, c, 12.5, 3.5) + "\n";
    }
    // Each export file starts with these two lines before its data.
    const std::string heading = "heading line one\nheading line two\n";
    auto file = [&](const char *ext) { return ExportFile(dir, o.family, o.host, day, ext); };
    // Removing the file matters when a directory is reused, as one left by an earlier call would
    // otherwise still be found. The result of remove is ignored, so an absent file is fine.
    if (o.withGlobal)
        vtest::WriteFile(file("gbl"), heading + gbl);
    else
        std::remove(file("gbl").c_str());
    vtest::WriteFile(file("prc"), heading + prc);
    vtest::WriteFile(file("dsk"), heading + dsk);
    if (o.withCpuLines) vtest::WriteFile(file("cpu"), heading + cpu);
    if (o.withConfig)
        vtest::WriteFile(file("cfg"), heading + ConfLine(o.family, t0, o.host, o.cpus, 1048576, o.system_name) + "\n");
    else
        std::remove(file("cfg").c_str());
    return day;
}

int ConvertedFile::Count(int type) const {
    int n = 0;
    for (const Record &r : records) n += r.type == type;
    return n;
}

// The pointer refers into records, so it is valid only while this object lives and its vector is
// not changed. The same holds for the pointers from All.
const Record *ConvertedFile::First(int type) const {
    for (const Record &r : records)
        if (r.type == type) return &r;
    return nullptr;
}

std::vector<const Record *> ConvertedFile::All(int type) const {
    std::vector<const Record *> all;
    for (const Record &r : records)
        if (r.type == type) all.push_back(&r);
    return all;
}

// Stops at the first malformed record, sets error and returns the records decoded up to there. A
// file that cannot be opened reads as an empty one, giving no records and no error.
ConvertedFile ReadConverted(const std::string &path, Family f) {
    ConvertedFile file;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u = [&](std::size_t at) { return reinterpret_cast<const unsigned char *>(bytes.data() + at); };
    file.magic = bytes.compare(0, 4, "P720") == 0;
    std::size_t at = file.magic ? 4 : 0;
    std::map<int, std::vector<std::int32_t>> headers;
    while (at + 8 <= bytes.size()) {
        // The length counts the whole record, including these eight bytes of length and type.
        const auto length = static_cast<std::int32_t>(ZkdLoad32(u(at), ZKD_BIG_ENDIAN));
        const auto type = static_cast<std::int32_t>(ZkdLoad32(u(at + 4), ZKD_BIG_ENDIAN));
        // The signed test has to come first: a negative length would turn huge in the cast.
        // Rejecting values under 8 also ensures that each pass moves forward.
        if (length < 8 || at + static_cast<std::size_t>(length) > bytes.size()) {
            file.error = "bad length at " + std::to_string(at);
            return file;
        }
        Record r;
        r.type = type;
        const std::size_t end = at + static_cast<std::size_t>(length);
        // Multiples of 100 are headers, so 1100 describes class 11. Other multiples of ten below
        // 130 are scale lists, such as 110. Type 100 meets both tests and is treated as a header.
        const bool header = type >= 100 && type % 100 == 0, scale = type >= 10 && type < 130 && type % 10 == 0;
        if (header || scale) {
            for (std::size_t p = at + 8; p + 4 <= end; p += 4)
                r.list.push_back(static_cast<std::int32_t>(ZkdLoad32(u(p), ZKD_BIG_ENDIAN)));
            // A later header for the same class replaces the earlier one for the records that
            // follow.
            if (header) headers[type / 100] = r.list;
        } else {
            const ClassFieldDef *table = TableOf(f, type);
            std::size_t p = at + 8;
            // Values carry no ids of their own, so their order comes from the header. Without a
            // preceding header the list is empty, and only a bare eight-byte record passes the
            // length check below.
            for (const std::int32_t id : headers[type]) {
                // The table ends at a row whose fieldId is zero, which is how an id it lacks is
                // detected.
                const ClassFieldDef *row = table;
                while (row && row->fieldId && row->fieldId != id) ++row;
                if (!row || !row->fieldId) {
                    file.error = "unknown field " + std::to_string(id);
                    return file;
                }
                Value v;
                if (row->typeCode == ZKD_TYPE_TEXT) {
                    // Text is stored as one length byte followed by that many characters.
                    const std::size_t n = *u(p);
                    v.text = bytes.substr(p + 1, n);
                    p += 1 + n;
                } else if (row->typeCode == ZKD_TYPE_INT32) {
                    v.number = static_cast<std::int32_t>(ZkdLoad32(u(p), ZKD_BIG_ENDIAN));
                    p += 4;
                } else {
                    // Type codes other than text and 32-bit integer are read as eight bytes.
                    v.number = static_cast<std::int64_t>(ZkdLoad64(u(p), ZKD_BIG_ENDIAN));
                    p += 8;
                }
                r.fields[id] = v;
            }
            // The decoded widths must add up to the stated length. A 32-bit number and the text
            // "sda" need 8 + 4 + 1 + 3 = 16 bytes.
            if (p != end) {
                file.error = "record of type " + std::to_string(type) + " does not match its header";
                return file;
            }
        }
        file.records.push_back(std::move(r));
        at = end;
    }
    // One to seven bytes left over cannot hold a record start, so they are reported, though the
    // records already read are kept.
    if (at != bytes.size()) file.error = "trailing bytes";
    return file;
}

} // namespace mwatest
