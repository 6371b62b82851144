/*
 * Turns an ESX record type and version text into a field layout, and writes the opening records of
 * a collector file from such layouts. EsxHead first describes the types to the file builder and
 * then writes the type 1 record. Both steps pass the same version text to EsxLayout, so the values
 * written fit the description that precedes them.
 */
#include "zkd_fixture_esx.h"

#include <stdexcept>

namespace vtest {

namespace {

// A match anywhere in the text counts; text with none of the three, such as "P820", selects the
// older layouts.
bool fixture_esx_new(const std::string &version) {
    return version.find("P930") != std::string::npos || version.find("P920") != std::string::npos ||
           version.find("P910") != std::string::npos;
}

}  // namespace

ZkdClassLayout EsxLayout(int type, const std::string &version) {
    constexpr ZkdWidth T = ZkdWidth::Text, L = ZkdWidth::I64, I = ZkdWidth::I32;
    const bool p930 = version.find("P930") != std::string::npos;
    const bool p920 = version.find("P920") != std::string::npos;
    switch (type) {
    case 1:
        return ZkdLayoutOfRuns(type, {{1, 1, L}, {2, 2, T}, {3, 3, I}, {4, 6, T}, {7, 7, I}, {8, 10, T}, {11, 14, I}});
    case 2: return ZkdLayoutOfRuns(type, {{1, 1, L}});
    case 3: case 17: return ZkdLayoutOfRuns(type, {{1, 6, L}});
    case 4: case 23: return ZkdLayoutOfRuns(type, {{1, 1, I}, {2, 3, L}});
    case 5: case 19: return ZkdLayoutOfRuns(type, {{1, 7, L}});
    case 6: case 18:
        return fixture_esx_new(version) ? ZkdLayoutOfRuns(type, {{1, 1, T}, {2, 15, L}})
                                        : ZkdLayoutOfRuns(type, {{1, 1, T}, {2, 5, L}});
    case 7: case 21:
        // P930 and P920 must be tested before fixture_esx_new, which also accepts them and would
        // cut both to 31 fields. P930 gets 50 fields, P920 47 and P910 31; older versions get 16,
        // with text in 15 and 16 instead of 1, 32 and 33.
        if (p930) return ZkdLayoutOfRuns(type, {{1, 1, T}, {2, 31, L}, {32, 33, T}, {34, 50, L}});
        if (p920) return ZkdLayoutOfRuns(type, {{1, 1, T}, {2, 31, L}, {32, 33, T}, {34, 47, L}});
        if (fixture_esx_new(version)) return ZkdLayoutOfRuns(type, {{1, 1, T}, {2, 31, L}});
        return ZkdLayoutOfRuns(type, {{1, 14, L}, {15, 16, T}});
    case 8: return ZkdLayoutOfRuns(type, {{1, 19, L}});
    case 9: return ZkdLayoutOfRuns(type, {{1, 12, L}});
    case 11: return ZkdLayoutOfRuns(type, {{1, 4, L}});
    case 12: case 24: return ZkdLayoutOfRuns(type, {{1, 2, T}, {3, 9, L}});
    case 13: case 29: return ZkdLayoutOfRuns(type, {{1, 1, T}, {2, 7, L}});
    case 15: case 25: return ZkdLayoutOfRuns(type, {{1501, 1501, T}, {1502, 1508, L}});
    case 16: case 26: return ZkdLayoutOfRuns(type, {{1, 8, L}});
    case 31: return ZkdLayoutOfRuns(type, {{1, p930 || p920 ? 37 : 36, L}});
    default: throw std::invalid_argument("no ESX class " + std::to_string(type));
    }
}

void EsxHead(ZkdFileBuilder &file, const EsxHeadOptions &o) {
    if (o.withVersionRecord) file.Version(o.versionRecord.empty() ? o.version : o.versionRecord);
    // Each number here needs a case in EsxLayout; adding 10 or 14 would throw.
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16, 17, 18, 19, 21, 23, 24, 25, 26, 29})
        file.DescribeAs(type, EsxLayout(type, o.version));
    // Older versions get no description of type 31, though EsxLayout would answer 36 fields for
    // them.
    if (fixture_esx_new(o.version)) file.DescribeAs(31, EsxLayout(31, o.version));
    file.Data(EsxLayout(1, o.version), {{1, o.memory},
                                        {2, "x86_64"},
                                        {3, o.cpuCount},
                                        {4, o.node},
                                        {5, o.version},
                                        {6, "Tezo Ruzidoz for ESX"},
                                        {7, o.gmtOffset},
                                        {8, o.system},
                                        {9, "5.5.0"},
                                        {10, o.node + ".example.com"},
                                        {11, o.summerTime},
                                        {12, 0},
                                        {13, o.interval},
                                        {14, o.peakRate}});
}

}  // namespace vtest
