/*
 * Builds collector data files for tests and turns a parsed context back into text. A class layout,
 * taken from a field table or from runs of field ids, drives both the header and scale records and
 * the data payloads, so a record matches its description when both use the same layout. The
 * platform head writers append the version, the descriptions and then the configuration record to
 * one ZkdFileBuilder; dump records follow, and Save puts the collected bytes on disk. The Windows
 * NT file takes another path: it is plain text assembled as a string. ZkdDumpContext works in the
 * other direction and prints the lists of a context in a fixed order, so that two readings can be
 * compared as strings.
 */
#include "zkd_fixture.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>

#include "test_support.h"
#include "zkd_writer.h"

namespace vtest {

// Both ends of a run are included: {202, 205, L} adds the four fields 202, 203, 204 and 205. Runs
// are expanded in the order given, and that order becomes the file order of the fields. A run
// whose last id is below its first adds nothing.
ZkdClassLayout ZkdLayoutOfRuns(int type, std::initializer_list<ZkdFieldRun> runs) {
    ZkdClassLayout layout;
    layout.type = type;
    for (const ZkdFieldRun &r : runs)
        for (int id = r.first; id <= r.last; ++id) layout.fields.push_back({id, r.width});
    return layout;
}

// The table ends at the first row with field id 0, so that row must be there. A null table gives a
// layout with the type set and no fields.
ZkdClassLayout ZkdLayoutFromTable(int type, const ClassFieldDef *table) {
    ZkdClassLayout layout;
    layout.type = type;
    for (const ClassFieldDef *row = table; row && row->fieldId != 0; ++row) {
        // Type codes other than int32 and text fall through to eight bytes, so a new narrower code
        // would need its own branch here.
        const ZkdWidth w = row->typeCode == ZKD_TYPE_INT32 ? ZkdWidth::I32
                           : row->typeCode == ZKD_TYPE_TEXT ? ZkdWidth::Text
                                                            : ZkdWidth::I64;
        layout.fields.push_back({row->fieldId, w});
    }
    return layout;
}

// The cast to unsigned keeps the bit pattern, so -1 is stored as four FF bytes in either byte
// order.
std::string ZkdFileBuilder::I32(std::int32_t v) const {
    unsigned char b[4];
    ZkdStore32(b, static_cast<std::uint32_t>(v), order_);
    return std::string(reinterpret_cast<char *>(b), 4);
}

std::string ZkdFileBuilder::I64(std::int64_t v) const {
    unsigned char b[8];
    ZkdStore64(b, static_cast<std::uint64_t>(v), order_);
    return std::string(reinterpret_cast<char *>(b), 8);
}

// Text longer than 255 characters is cut, because the length has to fit its single byte: 300
// characters give a length byte of 255 and the first 255 characters. An empty text is one zero
// byte. There is no terminator or padding, so the fields after a text start at offsets that depend
// on its length.
std::string ZkdFileBuilder::Text(std::string_view text) {
    const std::size_t n = text.size() > 255 ? 255 : text.size();
    std::string field(1, static_cast<char>(n));
    field.append(text.data(), n);
    return field;
}

// The stated length covers the record head as well as the payload. For Version("P730") the payload
// is 5 bytes (length byte and four characters), so the length is 5 + ZKD_RECORD_HEAD.
ZkdFileBuilder &ZkdFileBuilder::Record(int type, const std::string &payload) {
    return RecordWithLength(static_cast<std::int64_t>(payload.size()) + ZKD_RECORD_HEAD, type, payload);
}

// The length is written as given and never compared with the payload, which is what lets a test
// state a false one.
ZkdFileBuilder &ZkdFileBuilder::RecordWithLength(std::int64_t length, int type, const std::string &payload) {
    // Going through uint32 keeps the low 32 bits instead of rejecting a large value: a length of
    // 2147483648 is stored as the bit pattern 0x80000000, which reads as a negative int32.
    bytes_ += I32(static_cast<std::int32_t>(static_cast<std::uint32_t>(length)));
    bytes_ += I32(type);
    bytes_ += payload;
    return *this;
}

// Appends without a record head, so the caller is responsible for whatever framing the bytes need.
ZkdFileBuilder &ZkdFileBuilder::Bytes(const std::string &raw) {
    bytes_ += raw;
    return *this;
}

ZkdFileBuilder &ZkdFileBuilder::Version(std::string_view text) { return Record(ZKD_VERSION_RECORD, Text(text)); }

// The payload is one four-byte integer per entry with no count, so the number of entries follows
// from the record length. Scale records have the same shape and go through here too.
ZkdFileBuilder &ZkdFileBuilder::Header(int type, const std::vector<int> &ids) {
    std::string payload;
    for (int id : ids) payload += I32(id);
    return Record(type, payload);
}

ZkdFileBuilder &ZkdFileBuilder::Scale(int type, const std::vector<int> &scales) { return Header(type, scales); }

ZkdFileBuilder &ZkdFileBuilder::Describe(const ZkdClassLayout &layout, int scale) {
    return DescribeAs(layout.type, layout, scale);
}

// The type argument decides the record numbers and layout.type is ignored. For type 17 with the
// fields of class 1, the header is record 1700 and the scale record 170. Both lists have one entry
// per field, in layout order, so position n in one belongs to position n in the other.
ZkdFileBuilder &ZkdFileBuilder::DescribeAs(int type, const ZkdClassLayout &layout, int scale) {
    std::vector<int> ids;
    for (const ZkdField &f : layout.fields) ids.push_back(f.id);
    Header(100 * type, ids);
    return Scale(10 * type, std::vector<int>(ids.size(), scale));
}

// Works in two passes: the first checks the named ids and indexes their values, the second walks
// the layout and writes the fields in file order. The order in which a caller names fields
// therefore has no effect on the bytes. A field named twice takes the later value.
std::string ZkdFileBuilder::Payload(const ZkdClassLayout &layout,
                                    std::initializer_list<std::pair<int, ZkdValue>> values) const {
    // Holds pointers into the caller's initializer list, which stays alive for the whole call, so
    // the values need no copying.
    std::map<int, const ZkdValue *> named;
    for (const auto &[id, value] : values) {
        bool known = false;
        for (const ZkdField &f : layout.fields) known = known || f.id == id;
        // Throwing here keeps a mistyped id from silently becoming a field of 0.
        if (!known) throw std::invalid_argument("no field " + std::to_string(id) + " in class " + std::to_string(layout.type));
        named[id] = &value;
    }
    std::string payload;
    for (const ZkdField &f : layout.fields) {
        const auto it = named.find(f.id);
        const ZkdValue *v = it == named.end() ? nullptr : it->second;
        // The width in the layout decides how a value is written, not the kind of value passed: a
        // number given for a text field writes an empty text, and a text given for a numeric field
        // writes 0. A value for a four-byte field is narrowed to its low 32 bits.
        switch (f.width) {
        case ZkdWidth::I32: payload += I32(v ? static_cast<std::int32_t>(v->number) : 0); break;
        case ZkdWidth::I64: payload += I64(v ? v->number : 0); break;
        case ZkdWidth::Text: payload += Text(v ? v->text : std::string()); break;
        }
    }
    return payload;
}

ZkdFileBuilder &ZkdFileBuilder::Data(const ZkdClassLayout &layout,
                                     std::initializer_list<std::pair<int, ZkdValue>> values) {
    return DataAs(layout.type, layout, values);
}

// Only the fields of the layout are used; the record gets the type passed in. This is how one
// layout serves both a class and its peak twin.
ZkdFileBuilder &ZkdFileBuilder::DataAs(int type, const ZkdClassLayout &layout,
                                       std::initializer_list<std::pair<int, ZkdValue>> values) {
    return Record(type, Payload(layout, values));
}

// Replaces an existing file. Binary mode matters because a text stream on some platforms would
// expand each 0x0A byte and shift what follows it.
void ZkdFileBuilder::Save(const std::string &path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes_;
    // A failed open leaves the stream in a failed state and the insertion then writes nothing, so
    // this test covers that case too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

// Pairs each base type with its peak twin, where it has one. The numbering is not the one in
// fixture_base_type: here 23 is the twin of 6 and 22 the twin of 8, while there 23 belongs to 8.
const ClassFieldDef *fixture_solaris_table(int type) {
    switch (type) {
    case 1: case 17: return CPUClass_SUN;
    case 2: case 18: return DiskClass_SUN;
    case 3: case 19: return MetricClass_SUN;
    case 4: case 21: return ProcessClass_SUN;
    case 5: return ConfigClass_SUN;
    case 6: case 23: return MachineClass_SUN;
    case 7: return IntervalClass_SUN;
    case 8: case 22: return NetClass_SUN;
    case 12: case 24: return FsStatClass_SUN;
    case 13: case 29: return HBAClass_UNIX;
    case 15: case 25: return NICClass_UNIX;
    case 16: case 26: return SysStatClass;
    default: throw std::invalid_argument("no Solaris class " + std::to_string(type));
    }
}

}  // namespace

// The result keeps the requested type: SolarisLayout(17) has the fields of class 1 but type 17, so
// Data writes it as a type 17 record.
ZkdClassLayout SolarisLayout(int type) { return ZkdLayoutFromTable(type, fixture_solaris_table(type)); }

// The type is not checked; any number is combined with the measured process fields. Callers pass 4
// or 21.
ZkdClassLayout SolarisMeasuredProcessLayout(int type) { return ZkdLayoutFromTable(type, ProcessClassMeasured_SUN); }

// With versionRecord off, the version text still appears in configuration field 501. Data records
// added later must use the layouts described here; with measuredProcesses set, that means
// SolarisMeasuredProcessLayout for types 4 and 21.
void SolarisHead(ZkdFileBuilder &file, const SolarisHeadOptions &o) {
    if (o.versionRecord) file.Version(o.version);
    for (int type : {5, 1, 2, 3, 4, 6, 7, 8, 12, 15, 13, 16, 17, 18, 19, 21, 23, 22, 24, 25, 26, 29})
        file.DescribeAs(type, o.measuredProcesses && (type == 4 || type == 21) ? SolarisMeasuredProcessLayout(type)
                                                                                : SolarisLayout(type));
    // Field 505 stands before 504 here without harm, since Payload writes in table order. Fields
    // of the table that are not named become 0 or an empty text, and a named id that the table
    // lacks throws.
    file.Data(SolarisLayout(5), {{501, o.version},
                                 {502, "Tezo Ruzidoz for Solaris"},
                                 {503, o.memoryKB},
                                 {505, o.cpuCount},
                                 {504, "SUNW,Sun-Fire-V240"},
                                 {506, o.node},
                                 {507, o.gmtOffset},
                                 {508, "SunOS"},
                                 {509, "5.9 Generic"},
                                 {510, o.node + ".example.com"},
                                 {511, "192.0.2.7"},
                                 {512, o.summerTime},
                                 {513, 500},
                                 {514, o.interval},
                                 {515, o.peakRate}});
}

namespace {

constexpr ZkdWidth W4 = ZkdWidth::I32;
constexpr ZkdWidth W8 = ZkdWidth::I64;
constexpr ZkdWidth WT = ZkdWidth::Text;

// Needs at least one character before the suffix: "P730_64" is wide, "P730" and a bare "_64" are
// not.
bool fixture_wide(std::string_view version) {
    return version.size() > 3 && version.substr(version.size() - 3) == "_64";
}

// Maps a peak twin to its base class for AIX and HP-UX. Type 22 is left out because its base
// differs: AixLayout replaces it with 7 and HpuxLayout with 11 before calling. Other numbers come
// back unchanged, so an unknown type reaches the throwing default of the caller's switch.
int fixture_base_type(int type) {
    switch (type) {
    case 17: return 1;
    case 18: return 2;
    case 19: return 3;
    case 21: return 4;
    case 23: return 8;
    case 24: return 9;
    case 25: return 15;
    case 26: return 16;
    case 29: return 13;
    case 31: return 14;
    default: return type;
    }
}

// Compares prefixes, so "P730_64" is level 730 like "P730". A version that matches none of them,
// the empty one included, counts as 300; callers therefore replace an empty version first.
int fixture_aix_level(std::string_view v) {
    if (v.starts_with("P910")) return 910;
    if (v.starts_with("P730")) return 730;
    if (v.starts_with("P720")) return 720;
    return 300;
}

}  // namespace

// The levels build on each other: P300 gives 9 types, P720 adds type 15 for 10, P730 adds 14 more
// for 24, and P910 adds type 12 for 25. The order is the order in which the head describes them.
std::vector<int> AixTypes(std::string_view version) {
    const int level = fixture_aix_level(version.empty() ? "P910" : version);
    std::vector<int> types = {5, 6, 1, 2, 3, 4, 7, 8, 9};
    if (level >= 720) types.push_back(15);
    if (level >= 730)
        for (int t : {13, 14, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 29, 31}) types.push_back(t);
    if (level >= 910) types.push_back(12);
    return types;
}

// Two things shape a layout: the level, which changes the fields of classes 1, 5 and 8, and the
// _64 suffix, which widens the fields marked L from four to eight bytes. The class is not checked
// against AixTypes, so class 12 can be laid out even for a version that does not list it.
ZkdClassLayout AixLayout(int type, std::string_view version) {
    if (version.empty()) version = "P910";
    const bool wide = fixture_wide(version);
    const bool p730 = fixture_aix_level(version) >= 730;
    const ZkdWidth L = wide ? W8 : W4;
    ZkdClassLayout l;
    switch (fixture_base_type(type == 22 ? 7 : type)) {
    // From P730 on the class has 17 fields that are eight bytes wide whatever the suffix; before
    // that it has 9, whose width follows the suffix.
    case 1: l = p730 ? ZkdLayoutOfRuns(type, {{101, 117, W8}}) : ZkdLayoutOfRuns(type, {{101, 109, L}}); break;
    case 2: l = ZkdLayoutOfRuns(type, {{201, 201, WT}, {202, 205, L}, {206, 218, W8}}); break;
    case 3: l = ZkdLayoutOfRuns(type, {{301, 310, W4}, {311, 316, L}}); break;
    case 4: l = ZkdLayoutOfRuns(type, {{401, 406, W4}, {407, 416, L}, {417, 418, W4}, {419, 420, WT}}); break;
    case 5:
        // Field 515 exists from P730 on; naming it in a record of an earlier version makes Payload
        // throw.
        l = ZkdLayoutOfRuns(type, {{501, 502, WT}, {503, 503, L}, {504, 505, WT}, {506, 506, W4}, {507, 507, WT},
                                  {508, 508, W4}, {509, 511, WT}, {512, p730 ? 515 : 514, W4}});
        break;
    case 6: l = ZkdLayoutOfRuns(type, {{601, 601, L}}); break;
    case 7: l = ZkdLayoutOfRuns(type, {{701, 797, L}}); break;
    case 8:
        l = p730 ? ZkdLayoutOfRuns(type, {{801, 801, W4}, {802, 813, W8}})
                 : ZkdLayoutOfRuns(type, {{801, 801, W4}, {802, 810, L}});
        break;
    case 9: l = ZkdLayoutOfRuns(type, {{901, 902, WT}, {903, 909, W4}}); break;
    case 12: l = ZkdLayoutOfRuns(type, {{1, 26, W8}}); break;
    case 13: l = ZkdLayoutOfRuns(type, {{1, 1, WT}, {2, 7, W8}}); break;
    case 14: l = ZkdLayoutOfRuns(type, {{1, 1, WT}, {2, 7, W4}, {8, 50, W8}}); break;
    case 15: l = ZkdLayoutOfRuns(type, {{1501, 1501, WT}, {1502, 1508, W8}}); break;
    case 16: l = ZkdLayoutOfRuns(type, {{1, 8, W8}}); break;
    default: throw std::invalid_argument("no AIX class " + std::to_string(type));
    }
    l.type = type;
    return l;
}

// Starts from the 8 types shared by the versions and returns early for the older ones. V530 ends
// with 9 and P730 with 23. V51, P720 and P730 are matched as prefixes, but V520, V525 and V530
// must match exactly. A version not mentioned here gets 10 types, up to type 11.
std::vector<int> HpuxTypes(std::string_view version) {
    if (version.empty()) version = "P730";
    std::vector<int> types = {5, 6, 8, 1, 2, 3, 4, 7};
    if (version.starts_with("V51") || version == "V525" || version == "V520") return types;
    types.push_back(9);
    if (version == "V530") return types;
    types.push_back(11);
    if (version.starts_with("P720") || version.starts_with("P730")) types.push_back(15);
    if (version.starts_with("P730"))
        for (int t : {13, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 29}) types.push_back(t);
    return types;
}

// Apart from the default for an empty version, only the _64 suffix affects the layout. Classes 12
// and 14, which AIX has, throw here.
ZkdClassLayout HpuxLayout(int type, std::string_view version) {
    if (version.empty()) version = "P730";
    const bool wide = fixture_wide(version);
    ZkdClassLayout l;
    switch (fixture_base_type(type == 22 ? 11 : type)) {
    case 1: l = ZkdLayoutOfRuns(type, {{101, 116, W4}}); break;
    case 2:
        // Widening is not uniform: 205 and 206 take eight bytes in both forms, so the narrow form
        // needs a run of its own between the four-byte ones. Classes 3 and 4 likewise keep some
        // four-byte fields in the wide form.
        l = wide ? ZkdLayoutOfRuns(type, {{201, 201, WT}, {202, 208, W8}})
                 : ZkdLayoutOfRuns(type, {{201, 201, WT}, {202, 204, W4}, {205, 206, W8}, {207, 208, W4}});
        break;
    case 3:
        l = wide ? ZkdLayoutOfRuns(type,
                                   {{301, 301, W8}, {302, 302, W4}, {303, 323, W8}, {324, 325, W4}, {326, 328, W8}})
                 : ZkdLayoutOfRuns(type, {{301, 301, W8}, {302, 328, W4}});
        break;
    case 4:
        l = wide ? ZkdLayoutOfRuns(type,
                                   {{401, 405, W4}, {406, 414, W8}, {415, 415, W4}, {416, 416, W8}, {417, 418, WT}})
                 : ZkdLayoutOfRuns(type, {{401, 416, W4}, {417, 418, WT}});
        break;
    case 5:
        l = ZkdLayoutOfRuns(type, {{501, 502, WT}, {503, 503, W8}, {504, 505, WT}, {506, 506, W4}, {507, 507, WT},
                                  {508, 508, W4}, {509, 511, WT}, {512, 515, W4}});
        break;
    case 6: l = ZkdLayoutOfRuns(type, {{601, 601, wide ? W8 : W4}}); break;
    case 7: l = ZkdLayoutOfRuns(type, {{701, 765, W4}}); break;
    case 8: l = ZkdLayoutOfRuns(type, {{801, 812, W4}}); break;
    case 9: l = ZkdLayoutOfRuns(type, {{901, 902, WT}, {903, 909, W4}}); break;
    // Type 11 carries ids from 1001 to 1100, not 1101 onwards, so the ids cannot be derived from
    // the type number.
    case 11: l = ZkdLayoutOfRuns(type, {{1001, 1100, W4}}); break;
    case 13: l = ZkdLayoutOfRuns(type, {{1, 1, WT}, {2, 7, W8}}); break;
    case 15: l = ZkdLayoutOfRuns(type, {{1501, 1501, WT}, {1502, 1508, W8}}); break;
    case 16: l = ZkdLayoutOfRuns(type, {{1, 8, W8}}); break;
    default: throw std::invalid_argument("no HP-UX class " + std::to_string(type));
    }
    l.type = type;
    return l;
}

namespace {

// Shared by AIX and HP-UX, which differ in the type list, the layout function and the collector
// text. The version must already be resolved: it is written as text into the version record and
// field 501, where an empty string would not be replaced by a default.
void fixture_unix_head(ZkdFileBuilder &file, const UnixHeadOptions &o, const std::string &version,
                       const std::vector<int> &types, ZkdClassLayout (*layout)(int, std::string_view),
                       const char *collector) {
    if (o.versionRecord) file.Version(version);
    for (int type : types) file.DescribeAs(type, layout(type, version));
    const ZkdClassLayout cfg = layout(5, version);
    // The named ids stop at 514, the last one that the AIX layout has before P730, so this one
    // list fits each version without Payload throwing.
    file.Data(cfg, {{501, version},
                    {502, collector},
                    {503, o.memoryKB},
                    {504, "9000/800"},
                    {505, "192.0.2.9"},
                    {506, o.cpuCount},
                    {507, o.node},
                    {508, o.gmtOffset},
                    {509, "UX"},
                    {510, "11.11"},
                    {511, o.node + ".example.com"},
                    {512, o.summerTime},
                    {513, 500},
                    {514, o.interval}});
    (void)o.peakRate;
}

}  // namespace

// The default is settled here, once, so that the version text, the type list and the layouts
// agree.
void AixHead(ZkdFileBuilder &file, const UnixHeadOptions &o) {
    const std::string version = o.version.empty() ? "P910" : o.version;
    fixture_unix_head(file, o, version, AixTypes(version), AixLayout, "Tezo Ruzidoz for AIX");
}

void HpuxHead(ZkdFileBuilder &file, const UnixHeadOptions &o) {
    const std::string version = o.version.empty() ? "P730" : o.version;
    fixture_unix_head(file, o, version, HpuxTypes(version), HpuxLayout, "Tezo Ruzidoz for HP-UX");
}

namespace {

// Writes the head, then the dumps, then saves. `newest` has to equal the default that write_head
// uses for an empty version; otherwise the interval records could have a different width from the
// one the head describes. Field 601, for instance, is four bytes for P730 and eight for P730_64.
void fixture_unix_dumps(const std::string &path, std::time_t first, int count, const UnixHeadOptions &head,
                        const ZkdDumpBody &dump, int step,
                        void (*write_head)(ZkdFileBuilder &, const UnixHeadOptions &),
                        ZkdClassLayout (*layout)(int, std::string_view), const char *newest) {
    ZkdFileBuilder f(ZKD_BIG_ENDIAN);
    write_head(f, head);
    const std::string version = head.version.empty() ? newest : head.version;
    // With step 60 and count 3 the interval records carry first, first + 60 and first + 120. A
    // count of 0 leaves a file with just the head.
    AppendDumps(f, layout(6, version), 601, first, count, step, [&](ZkdFileBuilder &b, int i) {
        // An empty std::function throws when called, so this test lets a caller pass none and get
        // interval records alone.
        if (dump) dump(b, i);
    });
    f.Save(path);
}

}  // namespace

void AixDumps(const std::string &path, std::time_t first, int count, const UnixHeadOptions &head,
              const ZkdDumpBody &dump, int step) {
    fixture_unix_dumps(path, first, count, head, dump, step, AixHead, AixLayout, "P910");
}

void HpuxDumps(const std::string &path, std::time_t first, int count, const UnixHeadOptions &head,
               const ZkdDumpBody &dump, int step) {
    fixture_unix_dumps(path, first, count, head, dump, step, HpuxHead, HpuxLayout, "P730");
}

// Five time marks, 10:01 to 10:05, bound four identical process blocks. The counters are sums over
// the 12 samples of an interval: 600 / 12 = 50 % user and 120 / 12 = 10 % system. A change to the
// number of samples would have to change these counters too.
std::string WriteNtWinboxFile(const std::string &dir) {
    auto mark = [](int minute) { return "1~x~10~" + std::to_string(minute) + "~0\n"; };
    const std::string process = "2~230\n5~142~144~784~684\n4~sqlservr~12\n6~600~120~120~0\n3\n";
    std::string text = "<HEADER>~x~x~winbox~60~5000~x~2026~12~1~10~0~0\n<CONFIG>\n"
                       "<SYS>~winbox~Windows~5.2~x~x~x86~x~x~2~1023\n<ENDCONFIG>\n";
    for (int minute = 1; minute <= 4; ++minute) text += mark(minute) + process;
    // The closing mark has no process block after it; it bounds the fourth interval.
    text += mark(5);
    const std::string path = dir + "/wqh_winbox_2026Dec01_1.zkd";
    WriteFile(path, text);
    return path;
}

// std::tm counts years from 1900 and months from 0, so December 2026 becomes 126 and 11. Values
// out of range are normalised by mktime: minute 65 is five past the next hour. The result depends
// on the time zone of the process.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value makes mktime work out whether summer time applies; 0 would shift summer
    // dates by the offset in zones that have it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace vtest

namespace vtest {

namespace {

// Collects the text of a dump in `out`. Line opens a record, and the Num, Text and Stamp calls
// after it append to that same line, so Line has to come first.
struct FixtureDump {
    std::string out;
    // The newline goes before each record but the first, so the finished text has no trailing
    // newline.
    void Line(const char *what) { out += std::string(out.empty() ? "" : "\n") + what + ":"; }
    void Num(const char *name, double v) {
        char b[64];
        // Nine significant digits are enough to give two different float values different text; a
        // number with more digits is rounded to nine.
        std::snprintf(b, sizeof b, " %s=%.9g", name, v);
        out += b;
    }
    // A null pointer prints as (null) and an empty text as '', so the two stay distinguishable.
    // Building a std::string from a null pointer would be undefined, hence the test.
    void Text(const char *name, const char *t) { out += std::string(" ") + name + "='" + (t ? t : "(null)") + "'"; }
    void Stamp(const ZkdTimeStamp &ts) { Num("time", static_cast<double>(ts.seconds)); }
};

// Prints one line per node in list order, and nothing for a null list. CPU and machine lists share
// this node type, so `what` is what tells their lines apart.
void fixture_mac(FixtureDump &d, const char *what, const ZkdCtxMac *m) {
    for (; m; m = m->next) {
        d.Line(what);
        d.Num("cpu", m->cpuId);
        d.Num("usr", m->userTime);
        d.Num("sys", m->systemTime);
        d.Num("wait", m->waitTime);
        d.Num("idle", m->idleTime);
        d.Num("rd", m->readCallRate);
        d.Num("wr", m->writeCallRate);
        d.Num("fork", m->forkCallRate);
        d.Num("exec", m->execCallRate);
        d.Num("sysc", m->systemCallRate);
        d.Num("runq", m->runQueueRate);
        d.Num("pswch", m->processSwitchRate);
        d.Num("ld1", m->loadAverage1);
        d.Num("ld5", m->loadAverage5);
        d.Num("ld15", m->loadAverage15);
        d.Stamp(m->recordTime);
    }
}

void fixture_dsk(FixtureDump &d, const char *what, const ZkdCtxDsk *k) {
    for (; k; k = k->next) {
        d.Line(what);
        d.Text("name", k->diskName);
        d.Text("mapped", k->mappedName);
        d.Num("r", k->readRate);
        d.Num("w", k->writeRate);
        d.Num("io", k->ioRate);
        d.Num("rb", k->readBytesRate);
        d.Num("wb", k->writeBytesRate);
        d.Num("busy", k->busyFraction);
        d.Num("q", k->queueLength);
        d.Num("svc", k->serviceTime);
        d.Num("resp", k->responseTime);
        d.Stamp(k->recordTime);
    }
}

// The metric is a single record, not a list, so a null test takes the place of the loop.
void fixture_met(FixtureDump &d, const char *what, const ZkdCtxMet *m) {
    if (!m) return;
    d.Line(what);
    d.Num("swapUsed", m->swapUsed);
    d.Num("swapFree", m->swapFree);
    d.Num("free", m->freeMemory);
    d.Num("bread", m->blockReads);
    d.Num("bwrite", m->blockWrites);
    d.Num("lread", m->logicalReads);
    d.Num("lwrite", m->logicalWrites);
    d.Num("rawr", m->rawReads);
    d.Num("raww", m->rawWrites);
    d.Num("pgin", m->pageInRate);
    d.Num("pgout", m->pageOutRate);
    d.Num("pgsin", m->pagesInRate);
    d.Num("pgsout", m->pagesOutRate);
    d.Num("maj", m->majorFaultRate);
    d.Num("cow", m->cowFaultRate);
    d.Num("prot", m->protFaultRate);
    d.Num("slock", m->softLockRate);
    d.Num("kas", m->kernelAsFaultRate);
    d.Num("zfod", m->zfodRate);
    d.Num("hat", m->hatFaultRate);
    d.Num("as", m->asFaultRate);
    d.Num("swin", m->swapInRate);
    d.Num("swout", m->swapOutRate);
    d.Stamp(m->recordTime);
}

void fixture_proc(FixtureDump &d, const char *what, const ZkdCtxProc *p) {
    for (; p; p = p->next) {
        d.Line(what);
        d.Num("pid", p->pid);
        d.Num("ppid", p->parentPid);
        d.Num("uid", p->uid);
        d.Text("cmd", p->command);
        d.Text("user", p->userName);
        d.Text("proj", p->projectText);
        d.Text("tty", p->ttyName);
        d.Num("rss", static_cast<double>(p->residentSizeKB));
        d.Num("vsz", static_cast<double>(p->virtualSizeKB));
        d.Num("ucpu", p->userCpuSeconds);
        d.Num("scpu", p->systemCpuSeconds);
        d.Num("tcpu", p->trapCpuSeconds);
        d.Num("bri", p->blockReadRate);
        d.Num("bwo", p->blockWriteRate);
        d.Num("minf", p->minorFaultRate);
        d.Num("majf", p->majorFaultRate);
        d.Num("ioch", p->ioCharRate);
        d.Num("sysc", p->systemCallRate);
        d.Num("swap", p->swapRate);
        d.Num("secs", p->intervalSeconds);
        d.Num("pri", p->priority);
        d.Stamp(p->recordTime);
    }
}

}  // namespace

// The order of sections is fixed and list nodes are not sorted, so two contexts with the same
// records in a different order give different text. Parts that are null leave no line, so a
// missing record shows up as a missing line.
std::string ZkdDumpContext(const ZkdDataContext &ctx) {
    FixtureDump d;
    d.Line("context");
    d.Text("node", ctx.nodeName);
    d.Num("start", static_cast<double>(ctx.intervalStart));
    d.Num("end", static_cast<double>(ctx.intervalEnd));
    d.Num("gmt", ctx.gmtOffset);
    d.Num("summer", ctx.summerTime);
    if (const ZkdCtxCfg *c = ctx.config) {
        d.Line("config");
        // The first entry spells out std::pair and thereby fixes the element type; the braced
        // entries after it convert to that type, so it has to stay first in the list.
        for (auto [n, t] : {std::pair{"sys", c->systemName}, {"rel", c->osRelease}, {"node", c->nodeName},
                            {"host", c->hostName}, {"ip", c->ipAddress}, {"plat", c->platform},
                            {"coll", c->collectorName}, {"ver", c->collectorVersion}})
            d.Text(n, t);
        d.Num("cpus", c->cpuCount);
        d.Num("mem", c->memorySize);
        d.Num("page", c->pageSize);
        d.Num("intvl", c->intervalLength);
        d.Num("peak", static_cast<double>(c->peakRate));
        d.Num("offset", static_cast<double>(c->timeOffset));
        d.Stamp(c->recordTime);
    }
    fixture_mac(d, "cpu", ctx.cpuList);
    fixture_mac(d, "cpuPeak", ctx.cpuPeakList);
    fixture_mac(d, "machine", ctx.machineList);
    fixture_mac(d, "machinePeak", ctx.machinePeakList);
    fixture_dsk(d, "disk", ctx.diskList);
    fixture_dsk(d, "diskPeak", ctx.diskPeakList);
    fixture_met(d, "metric", ctx.metric);
    fixture_met(d, "metricPeak", ctx.metricPeak);
    fixture_proc(d, "process", ctx.processList);
    fixture_proc(d, "processPeak", ctx.processPeakList);
    for (const ZkdCtxNet *n : {ctx.net, ctx.netPeak}) {
        if (!n) continue;
        d.Line(n == ctx.net ? "net" : "netPeak");
        // Slot k is printed under its field id, 801 + k, so slot 0 is 801 and slot 12 is 813.
        // Slots holding 0 are left out, and a record of zeros still shows its bare label.
        for (int k = 0; k < ZKD_NET_SLOTS; ++k)
            if (n->slots[k] != 0) d.Num(std::to_string(801 + k).c_str(), n->slots[k]);
    }
    // Ordinary and peak entries both print as "fs", the ordinary list first. The adapter lists
    // below do the same under their own labels.
    for (const ZkdCtxFileSys *f : {ctx.fileSysList, ctx.fileSysPeakList}) {
        for (; f; f = f->next) {
            d.Line("fs");
            d.Text("name", f->fileSystemName);
            d.Text("mount", f->mountPoint);
            for (auto [n, v] : {std::pair{"bsize", f->blockSize}, {"blocks", f->totalBlocks}, {"free", f->freeBlocks},
                                {"avail", f->availableBlocks}, {"files", f->totalFiles}, {"ffree", f->freeFiles},
                                {"fsize", f->fileSize}})
                d.Num(n, static_cast<double>(v));
        }
    }
    for (const ZkdCtxNIC *n : {ctx.nicList, ctx.nicPeakList}) {
        for (; n; n = n->next) {
            d.Line("nic");
            d.Text("name", n->nicName);
            // The values share the name "v", so their position on the line identifies them;
            // reordering this list changes the meaning of the output.
            for (float v : {n->inPacketRate, n->inByteRate, n->inErrorRate, n->outPacketRate, n->outByteRate,
                            n->outErrorRate, n->collisionRate})
                d.Num("v", v);
        }
    }
    for (const ZkdCtxHBA *h : {ctx.hbaList, ctx.hbaPeakList}) {
        for (; h; h = h->next) {
            d.Line("hba");
            d.Text("name", h->hbaName);
            for (float v : {h->hbaValue1, h->hbaValue2, h->hbaValue3, h->hbaValue4, h->hbaValue5, h->hbaValue6})
                d.Num("v", v);
        }
    }
    for (const ZkdCtxSysStat *s : {ctx.sysStat, ctx.sysStatPeak}) {
        if (!s) continue;
        // Comparing the pointer with ctx.sysStat picks the label, as in the network loop above.
        d.Line(s == ctx.sysStat ? "sysstat" : "sysstatPeak");
        for (auto [n, v] : {std::pair{"cpu", s->cpuUtil}, {"runq", s->runQueue}, {"mem", s->memUtil},
                            {"io", s->ioRate}, {"pf", s->pageFaultRate}, {"pfio", s->pageFaultIoRate},
                            {"procs", s->processCount}})
            d.Num(n, v);
    }
    return d.out;
}

}  // namespace vtest
