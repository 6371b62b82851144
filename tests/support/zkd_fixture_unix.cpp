/*
 * Chooses field layouts for Linux and Tru64 record types by collector version, and builds test
 * files from them. A head function describes the types its version has, with type 5 first, and
 * then writes the type 5 record using the same layout. LinuxDumps and Tru64Dumps create a
 * little-endian builder, write the head and append the timed type 9 records after it. The layout
 * version in the options drives all of this; the version text is only a value written to the file.
 */
#include "zkd_fixture_unix.h"

#include <stdexcept>

namespace vtest {

namespace {

constexpr ZkdWidth W4 = ZkdWidth::I32;
constexpr ZkdWidth W8 = ZkdWidth::I64;
constexpr ZkdWidth WT = ZkdWidth::Text;

// Being noreturn, it can end the default branch of a layout function that must otherwise return a
// value.
[[noreturn]] void fixture_no_class(const char *platform, int type) {
    throw std::invalid_argument(std::string("no ") + platform + " class " + std::to_string(type));
}

}  // namespace

ZkdClassLayout LinuxLayout(int type, int version, bool is64) {
    const bool peak = type >= 17;
    // Peak types keep 4-byte fields even in a 64-bit file: with version 300 and is64 set, fields
    // 202 to 205 take 8 bytes in type 2 but 4 in type 18. Runs that name W8 directly ignore both
    // conditions.
    const ZkdWidth L = is64 && !peak ? W8 : W4;   // the long fields
    switch (type) {
    case 1:
    case 17:
        // The versions are compared for equality because the newer layout is the shorter one: 730
        // ends at field 109, 720 at 112. Any other version falls through to the four fields 101 to
        // 104.
        if (version == 730) return ZkdLayoutOfRuns(type, {{101, 109, W8}});
        if (version == 720) return ZkdLayoutOfRuns(type, {{101, 112, W8}});
        return ZkdLayoutOfRuns(type, {{101, 104, L}});
    case 2:
    case 18:
        // From 720 on, type 2 has fields 206 to 216 in place of 202 to 205, while its peak twin 18
        // keeps the old numbers. Values written for one therefore don't fit the other.
        if (version >= 720 && !peak) return ZkdLayoutOfRuns(type, {{201, 201, WT}, {206, 216, W8}});
        return ZkdLayoutOfRuns(type, {{201, 201, WT}, {202, 205, L}});
    case 3:
    case 19: return ZkdLayoutOfRuns(type, {{301, 311, L}});
    case 4:
    case 21:
        // Only a 64-bit type 4 comes here, since L is W4 for type 21. Fields 401 to 406 and 411
        // stay at 4 bytes while the other numeric ones widen, and field 418 is absent from both
        // forms.
        if (L == W8)
            return ZkdLayoutOfRuns(type, {{401, 406, W4}, {407, 410, W8}, {411, 411, W4}, {412, 413, WT},
                                       {414, 417, W8}, {419, 428, W8}});
        return ZkdLayoutOfRuns(type, {{401, 411, W4}, {412, 413, WT}, {414, 417, W4}, {419, 428, W4}});
    case 5: {
        ZkdClassLayout l = ZkdLayoutOfRuns(type, {{501, 501, W4}, {502, 502, WT}, {503, 503, W4}, {504, 506, WT},
                                               {507, 507, W4}, {508, 510, WT}, {511, 513, W4}});
        // Field 514 is skipped. LinuxHead supplies a value for 515 under the same version test, so
        // the two conditions must change together.
        if (version >= 720) l.fields.push_back({515, W4});
        return l;
    }
    case 7: return ZkdLayoutOfRuns(type, {{701, 701, W4}, {702, 703, WT}});
    case 8:
    case 23:
        // As with type 1, 730 has fewer fields than 720, and both use 8 bytes whatever is64 says.
        if (version == 730) return ZkdLayoutOfRuns(type, {{801, 801, W4}, {802, 810, W8}});
        if (version == 720) return ZkdLayoutOfRuns(type, {{801, 801, W4}, {802, 812, W8}});
        return ZkdLayoutOfRuns(type, {{801, 801, W4}, {802, 806, L}});
    case 9: return ZkdLayoutOfRuns(type, {{901, 901, L}});
    case 11:
    case 22: return ZkdLayoutOfRuns(type, {{1101, 1161, L}});
    case 13:
    case 29: return ZkdLayoutOfRuns(type, {{1, 1, WT}, {2, 7, W8}});
    case 14:
    case 24: return ZkdLayoutOfRuns(type, {{1401, 1402, WT}, {1403, 1409, L}});
    case 15:
    case 25: return ZkdLayoutOfRuns(type, {{1501, 1501, WT}, {1502, 1508, W8}});
    case 16:
    case 26: return ZkdLayoutOfRuns(type, {{1, 8, W8}});
    default: fixture_no_class("Linux", type);
    }
}

void LinuxHead(ZkdFileBuilder &file, const LinuxHeadOptions &o) {
    // An empty text leaves the version record out altogether; it does not fall back to the version
    // option.
    if (!o.versionRecord.empty()) file.Version(o.versionRecord);
    // The list grows with the version: 300 describes 10 types, 720 adds type 15 for 11, and 730
    // adds 12 more for 23. The peak types appear only at 730.
    std::vector<int> types = {5, 1, 2, 3, 4, 7, 8, 9, 11, 14};
    if (o.layoutVersion >= 720) types.push_back(15);
    if (o.layoutVersion >= 730)
        for (int t : {13, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 29}) types.push_back(t);
    for (int t : types) file.DescribeAs(t, LinuxLayout(t, o.layoutVersion, o.is64), 0);
    const ZkdClassLayout cfg = LinuxLayout(5, o.layoutVersion, o.is64);
    if (o.layoutVersion >= 720)
        file.Data(cfg, {{501, o.memoryKB}, {502, "x86_64"}, {503, o.cpuCount}, {504, o.node}, {505, o.version},
                        {506, "Linux collector"}, {507, o.gmtOffset}, {508, "Linux"}, {509, "5.10.0"},
                        {510, o.node + ".example.com"}, {511, o.summerTime}, {512, 0}, {513, o.interval},
                        {515, 5}});
    else
        file.Data(cfg, {{501, o.memoryKB}, {502, "x86_64"}, {503, o.cpuCount}, {504, o.node}, {505, o.version},
                        {506, "Linux collector"}, {507, o.gmtOffset}, {508, "Linux"}, {509, "2.6.32"},
                        {510, o.node + ".example.com"}, {511, o.summerTime}, {512, 0}, {513, o.interval}});
}

ZkdClassLayout Tru64Layout(int type, int version) {
    switch (type) {
    case 1:
    case 17: return ZkdLayoutOfRuns(type, {{101, 108, W4}});
    case 2:
    case 18: return ZkdLayoutOfRuns(type, {{201, 201, WT}, {202, 207, W8}});
    case 3:
    case 19: return ZkdLayoutOfRuns(type, {{301, 302, W4}, {303, 330, W8}, {331, 332, W4}, {333, 334, W8}});
    case 4:
    case 21:
        // From 720 on, the runs go by width instead of field number: text first, then 8-byte, then
        // 4-byte fields. Fields 416 and 421 exist only in the older form.
        if (version >= 720)
            return ZkdLayoutOfRuns(type, {{411, 411, WT}, {418, 418, WT}, {407, 410, W8}, {412, 415, W8},
                                       {417, 417, W8}, {401, 406, W4}, {419, 420, W4}});
        return ZkdLayoutOfRuns(type, {{401, 406, W4}, {407, 410, W8}, {411, 411, WT}, {412, 417, W8},
                                   {418, 418, WT}, {419, 420, W4}, {421, 421, WT}});
    case 5: {
        ZkdClassLayout l = ZkdLayoutOfRuns(type, {{501, 501, W4}, {503, 503, W4}, {502, 502, WT}, {504, 506, WT},
                                               {507, 507, W4}, {508, 510, WT}, {511, 513, W4}});
        // Field 515 starts at 730 here, against 720 for Linux; Tru64Head tests the same limit
        // before giving it a value.
        if (version >= 730) l.fields.push_back({515, W4});
        return l;
    }
    case 6: return ZkdLayoutOfRuns(type, {{601, 602, WT}});
    case 7: return ZkdLayoutOfRuns(type, {{701, 703, WT}});
    case 8:
    case 23: return ZkdLayoutOfRuns(type, {{801, 803, W4}, {804, 808, W8}, {809, 809, W4}});
    case 9: return ZkdLayoutOfRuns(type, {{901, 901, W4}});
    case 11:
    case 22: return ZkdLayoutOfRuns(type, {{1101, 1177, W4}});
    case 12:
    case 24: return ZkdLayoutOfRuns(type, {{1201, 1202, WT}, {1203, 1208, W4}});
    case 15:
    case 25: return ZkdLayoutOfRuns(type, {{1501, 1501, WT}, {1502, 1508, W8}});
    case 16:
    case 26: return ZkdLayoutOfRuns(type, {{1, 8, W8}});
    default: fixture_no_class("Tru64", type);
    }
}

void Tru64Head(ZkdFileBuilder &file, const Tru64HeadOptions &o) {
    // The version tests add up: 510 describes 10 types, 530 adds type 12, 720 adds type 15, and
    // 730 brings the total to 22. No version record is written here.
    std::vector<int> types = {5, 1, 2, 3, 4, 6, 7, 8, 9, 11};
    if (o.layoutVersion >= 530) types.push_back(12);
    if (o.layoutVersion >= 720) types.push_back(15);
    if (o.layoutVersion >= 730)
        for (int t : {16, 17, 18, 19, 21, 22, 23, 24, 25, 26}) types.push_back(t);
    for (int t : types) file.DescribeAs(t, Tru64Layout(t, o.layoutVersion), 0);
    const ZkdClassLayout cfg = Tru64Layout(5, o.layoutVersion);
    if (o.layoutVersion >= 730)
        file.Data(cfg, {{501, 4096000}, {502, "AlphaServer"}, {503, o.cpuCount}, {504, o.node}, {505, o.version},
                        {506, "Tru64 collector"}, {507, o.gmtOffset}, {508, o.systemName}, {509, o.release},
                        {510, o.node + ".example.com"}, {511, o.summerTime}, {512, 0}, {513, o.interval},
                        {515, 5}});
    else
        file.Data(cfg, {{501, 4096000}, {502, "AlphaServer"}, {503, o.cpuCount}, {504, o.node}, {505, o.version},
                        {506, "Tru64 collector"}, {507, o.gmtOffset}, {508, o.systemName}, {509, o.release},
                        {510, o.node + ".example.com"}, {511, o.summerTime}, {512, 0}, {513, o.interval}});
}

// The type 9 layout must come from the same options as the head, because field 901 is 8 bytes wide
// with is64 and 4 without. The step does not set field 513, so a caller passing a step of 300 also
// sets the interval option if the two are to agree.
ZkdFileBuilder LinuxDumps(const LinuxHeadOptions &o, std::time_t first, int count, const ZkdDumpBody &dump,
                          int step) {
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    LinuxHead(f, o);
    AppendDumps(f, LinuxLayout(9, o.layoutVersion, o.is64), 901, first, count, step, dump);
    return f;
}

// Field 901 is 4 bytes wide in every Tru64 version. With a count of 3 and a step of 60, the
// records fall at first, first + 60 and first + 120.
ZkdFileBuilder Tru64Dumps(const Tru64HeadOptions &o, std::time_t first, int count, const ZkdDumpBody &dump,
                          int step) {
    ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    Tru64Head(f, o);
    AppendDumps(f, Tru64Layout(9, o.layoutVersion), 901, first, count, step, dump);
    return f;
}

}  // namespace vtest
