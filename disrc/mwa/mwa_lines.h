// Reading export lines: whole lines of any length, and a line's stamp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "mwa_convert.h"

// One whole line without its end (LF, CR LF); false at the end of the file.
// Bytes are kept as read: a NUL byte stays in the line (MwaLineHasNul).
// getdelim takes the stream's lock once a line, not once a byte.
inline bool MwaReadLine(FILE *file, std::string &line) {
    line.clear();
    char *raw = nullptr;
    std::size_t room = 0;
    const ssize_t got = ::getdelim(&raw, &room, '\n', file);
    const std::unique_ptr<char, void (*)(void *)> hold(raw, std::free);
    if (got <= 0) return false;
    std::size_t length = static_cast<std::size_t>(got);
    if (raw[length - 1] == '\n') --length;
    while (length > 0 && raw[length - 1] == '\r') --length;
    line.assign(raw, length);
    return true;
}

inline bool MwaLineHasNul(const std::string &line) { return line.find('\0') != std::string::npos; }

// Whether the last line tokenized held a number too large for its field
// (reset by every tokenizer call).
bool MwaTokenOverflow();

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
