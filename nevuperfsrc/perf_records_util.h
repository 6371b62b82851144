// Small helpers of the per-platform record families: printing a record line
// from a row of values, reading the configuration's memory figures, and the
// clamps the savers share.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <system_error>

#include "perf_context.h"
#include "zkd_context.h"

// The line being formatted, emptied (one buffer, reused line after line).
inline std::string &PerfLineBuffer() {
    thread_local std::string line;
    line.clear();
    return line;
}

// Appends a number as std::to_chars writes it (a double in fixed notation
// with a precision has printf's "%.Nf" digits).
template <typename V, typename... How>
inline void PerfAppend(std::string &line, V value, How... how) {
    char number[400];   // the widest double in fixed notation with 9 decimals
    const auto [end, error] = std::to_chars(number, number + sizeof number, value, how...);
    if (error == std::errc()) line.append(number, end);
}

// The digits after the point of a conversion "~%.Nf" or "~%0.Nf" (N one
// digit); -1 for any other conversion.
inline int PerfFixedPrecision(const char *conv) {
    if (!conv || conv[0] != '~' || conv[1] != '%') return -1;
    const char *p = conv + 2;
    if (*p == '0') ++p;
    if (p[0] != '.' || p[1] < '0' || p[1] > '9' || p[2] != 'f' || p[3] != '\0') return -1;
    return p[1] - '0';
}

// Writes "code~v1~v2...\n", every value with `conv` (a printf conversion for
// one double, "~" included, e.g. "~%0.3f"). 1 when every piece was written.
// The common fixed-point conversions are formatted here, with the digits
// printf gives (std::to_chars is specified as printf in the C locale), and
// the line goes out in one write.
template <typename T>
inline int PerfWriteRow(FILE *file, int code, const char *conv, const T *values, int count) {
    if (!file) return 0;
    const int precision = PerfFixedPrecision(conv);
    if (precision < 0) {
        bool ok = std::fprintf(file, "%d", code) > 0;
        for (int k = 0; k < count; ++k) ok = std::fprintf(file, conv, static_cast<double>(values[k])) > 0 && ok;
        ok = std::fputc('\n', file) != EOF && ok;
        return ok ? 1 : 0;
    }
    std::string &line = PerfLineBuffer();
    PerfAppend(line, code);
    for (int k = 0; k < count; ++k) {
        line += '~';
        PerfAppend(line, static_cast<double>(values[k]), std::chars_format::fixed, precision);
    }
    line += '\n';
    return std::fwrite(line.data(), 1, line.size(), file) == line.size() ? 1 : 0;
}

// "code~text1~text2...~v1~v2...\n" with every value as "%.Nf" of
// `precision` N (a missing text is empty); 1 when written.
inline int PerfWriteTexts(FILE *file, int code, std::initializer_list<const char *> texts, int precision,
                          std::initializer_list<double> values) {
    if (!file) return 0;
    std::string &line = PerfLineBuffer();
    PerfAppend(line, code);
    for (const char *text : texts) {
        line += '~';
        line += text ? text : "";
    }
    for (double value : values) {
        line += '~';
        PerfAppend(line, value, std::chars_format::fixed, precision);
    }
    line += '\n';
    return std::fwrite(line.data(), 1, line.size(), file) == line.size() ? 1 : 0;
}

// "code~name~value\n" (the lines of the top lists); 1 when written.
inline int PerfWriteNamed(FILE *file, int code, const char *name, double value, int precision) {
    return PerfWriteTexts(file, code, {name}, precision, {value});
}

inline int PerfWriteList(FILE *file, int code, const char *conv, std::initializer_list<double> values) {
    return PerfWriteRow(file, code, conv, values.begin(), static_cast<int>(values.size()));
}

// Copies the values into slot s of a per-slot table, as many as it holds.
template <typename T>
inline void PerfStoreRow(PerfSlotTable<T> &table, int s, std::initializer_list<double> values) {
    if (!table.has(s)) return;
    T *row = table.at(s);
    int k = 0;
    for (double v : values) {
        if (k >= table.width) break;
        row[k++] = static_cast<T>(v);
    }
}

// Slot s of a table: the row, or null when the table does not hold the slot
// or holds fewer than `needed` values a slot.
template <typename T>
inline const T *PerfRow(const PerfSlotTable<T> &table, int s, int needed = 1) {
    return table.has(s) && table.width >= needed ? table.at(s) : nullptr;
}

inline double PerfAtLeastZero(double v) { return v < 0 ? 0.0 : v; }

// Truncated to an int; a value beyond its range (from a damaged record) gives
// 0 rather than an undefined conversion.
inline int PerfToInt(double v) { return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : 0; }

// Memory figures of the configuration: MB per page (k) and memory size in MB
// (M); from the data context's configuration, else what the summary context
// kept of it.
struct PerfMemoryConfig {
    double mb_per_page;
    double memory_mb;
};

inline PerfMemoryConfig PerfMemoryConfigOf(const ZkdDataContext *data, const PerfSummaryContext *ctx) {
    double page = ctx ? ctx->page_size : 0;
    double memory = ctx ? ctx->memory_mb : 0;
    if (data && data->config) {
        if (data->config->pageSize > 0) page = data->config->pageSize;
        memory = data->config->memorySize;
    }
    return {page / 1048576.0, memory};
}

// Memory in use as a percentage of M with `free_mb` free; 0 when M is not
// above 0.
inline double PerfMemoryInUse(double free_mb, double memory_mb) {
    return memory_mb > 0 ? 100.0 - free_mb / memory_mb * 100.0 : 0.0;
}
