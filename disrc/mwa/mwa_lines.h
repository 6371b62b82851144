// Reading export lines: whole lines of any length, and a line's stamp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mwa_convert.h"

// One whole line without its end; false at the end of the file.
inline bool MwaReadLine(FILE *file, std::string &line) {
    line.clear();
    char piece[MWA_LINE_SIZE];
    while (std::fgets(piece, sizeof piece, file)) {
        line += piece;
        if (line.back() == '\n') break;
    }
    if (line.empty()) return false;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
}

// Field 2 of a line as read (empty fields do not count); false without one.
inline bool MwaLineStamp(std::string_view line, std::int64_t *stamp) {
    int n = 0;
    while (!line.empty()) {
        const std::size_t comma = line.find(',');
        const std::string_view piece = line.substr(0, comma);
        if (!piece.empty() && ++n == 2) {
            *stamp = std::strtoll(std::string(piece).c_str(), nullptr, 10);
            return true;
        }
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    return false;
}
