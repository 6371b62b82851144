// The file list of a period and the conversion of collector times, shared by
// every reader.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "zkd_reader_framework.h"

namespace {

constexpr const char *kFilesMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool files_exists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "<base>_<YYYY><Mon><DD>.<ext>" for every local calendar day from start to
// end, from a series stem "<base>_<anything>.<ext>"; empty when the stem
// lacks those parts.
std::vector<std::string> files_day_stems(const std::string &stem, std::time_t start, std::time_t end) {
    std::vector<std::string> days;
    const std::size_t dot = stem.rfind('.');
    const std::size_t underscore = stem.rfind('_');
    if (dot == std::string::npos || dot + 1 >= stem.size() || underscore == std::string::npos ||
        underscore + 1 >= stem.size())
        return days;
    const std::string base = stem.substr(0, underscore);
    const std::string ext = stem.substr(dot + 1);
    std::tm day{}, last{};
    if (!localtime_r(&start, &day) || !localtime_r(&end, &last)) return days;
    auto key = [](const std::tm &t) { return (t.tm_year * 12 + t.tm_mon) * 32 + t.tm_mday; };
    day.tm_hour = 12;   // midday: calendar stepping never trips over a clock change
    day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    while (key(day) <= key(last) && days.size() < 100000) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d%s%02d", day.tm_year + 1900, kFilesMonths[day.tm_mon], day.tm_mday);
        days.push_back(base + "_" + text + "." + ext);
        ++day.tm_mday;
        day.tm_isdst = -1;
        std::mktime(&day);
    }
    return days;
}

}  // namespace

std::vector<std::string> ZkdPeriodFileList(const char *path, std::time_t start, std::time_t end) {
    std::vector<std::string> files;
    if (!path) return files;
    const std::string p(path);
    // The series' stem: the path cut after the suffix's first character that
    // is not a letter or digit ('/d/x_2012Feb22.zkd-1' gives '/d/x_2012Feb22.zkd-').
    const std::size_t dot = p.rfind('.');
    if (dot == std::string::npos) return files;
    std::size_t i = dot + 1;
    while (i < p.size() && std::isalnum(static_cast<unsigned char>(p[i]))) ++i;
    if (i >= p.size()) return files;
    const std::size_t cut = p.rfind(p[i]);
    const std::string stem = p.substr(0, cut + 1);
    for (const std::string &day : files_day_stems(stem, start, end)) {
        const std::size_t slash = day.rfind('/');
        const std::size_t baseLength = day.size() - (slash == std::string::npos ? 0 : slash + 1);
        for (int n = 1;; ++n) {
            std::string candidate = day + std::to_string(n);
            // Collector file names are longer than 10 characters.
            if (baseLength + std::to_string(n).size() <= 10 || !files_exists(candidate)) break;
            files.push_back(std::move(candidate));
        }
    }
    return files;
}

std::time_t ZkdAdjustTime(std::time_t t, std::int64_t gmtOffset, int) {
    std::tm gmt{};
    if (!gmtime_r(&t, &gmt)) return t + gmtOffset;
    gmt.tm_isdst = 0;
    const std::time_t asLocal = std::mktime(&gmt);
    const std::time_t localOffset = asLocal == static_cast<std::time_t>(-1) ? 0 : t - asLocal;
    return t + gmtOffset - localOffset;
}
