// The tabular report's column engine: value formatting with units and the
// "***" of a missing value, group separators, framed table headers, table
// lines and page breaks.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "di_reports.h"
#include "lib_memory.h"
#include "lib_text.h"

// Turns typed values into fixed-width text for the tabular report and prints separators, framed
// headings and page breaks. A caller describes its columns in a TabTableCtx and makes a list of
// blank texts; the format functions then overwrite the texts by column index, adding units where
// there is room. tabreportTableLine joins such texts into one line and tabreportWriteLine prints
// it. The data list, its text length and the line count are shared, so the list must be made
// before any value is formatted into it.
TabTableCtx tr_file_info;
LibStrList tr_data_list = nullptr;
std::int32_t tr_line_no = 0;
std::uint64_t clarg_flags = 0;
char tr_os_name[81];
char tr_dc_name[81];
float tr_total_physmem = 0;
float tr_elapse = 1;

namespace {

constexpr int engine_line_room = 512;
int engine_data_len = 0;   // the length of every text of tr_data_list

// The first integer a "%d" scan finds, tried from every position.
int engine_format_number(const char *format) {
    // Trying each position lets the scan take a minus sign along: "%-10s" gives -10 and "%9.2f"
    // gives 9. The sign keeps the "***" mark on the same side as the column's values.
    for (const char *p = format; *p; ++p) {
        int n = 0;
        if (std::sscanf(p, "%d", &n) == 1) return n;
    }
    return 0;
}

// The first run of decimal digits read as a number.
int engine_format_digits(const char *format) {
    // Unlike engine_format_number this passes over a minus sign, so "%-10s" gives 10. A format
    // without digits gives 0.
    const char *p = format;
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    int n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) n = n * 10 + (*p++ - '0');
    return n;
}

std::string engine_printf(const char *format, const char *text) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, text);
    return buffer;
}

bool engine_has(const char *format, const char *letters) { return std::strpbrk(format, letters) != nullptr; }

}   // namespace

LibStrList tabreportDefineNameList(const TabColumnDef *columns) {
    if (!columns) return nullptr;
    LibStrList list = nullptr;
    // Stops at a null label, while tabreportDefineEntryLens stops at a width of 0, so a column
    // table has to end with an entry that has both.
    for (const TabColumnDef *c = columns; c->label; ++c) LibStrListAdd(&list, c->label);
    return list;
}

LibIntList tabreportDefineEntryLens(const TabColumnDef *columns) {
    if (!columns) return nullptr;
    LibIntList list = nullptr;
    for (const TabColumnDef *c = columns; c->width != 0; ++c) LibIntListAdd(&list, c->width, 0);
    return list;
}

int tabreportInitDataList(const char *fill, int length, int count) {
    if (length < 0) length = 0;
    // Remembered because tabreportFormatDataToList needs the room of the texts, and their present
    // length does not tell it.
    engine_data_len = length;
    const std::string text = fill ? std::string(fill).substr(0, static_cast<std::size_t>(length))
                                  : std::string(static_cast<std::size_t>(length), ' ');
    // Adds to the list without clearing it, so calling this twice without freeing the list puts
    // the new texts behind the old ones.
    for (int i = 0; i < count; ++i) LibStrListAddWithLen(&tr_data_list, text.c_str(), length);
    return 1;
}

int tabreportFormatData(const TabValue *value, const char *format, int width, char *target) {
    if (!value || !format || !target) return 0;
    std::string result;
    bool overflow = false;
    // The letters in the format decide which field of the value is read, and s is looked for
    // first. A value made for another kind of column would be read from the wrong field.
    if (engine_has(format, "s")) {
        std::string text = value->text ? std::string(value->text).substr(0, 80) : std::string();
        std::string upper = text;
        for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // UNKNOWN in any mix of case leaves the result empty, and an empty result becomes "***"
        // further down. Empty text under a plain "%s" ends the same way.
        if (upper != "UNKNOWN") result = engine_printf(format, text.c_str());
    } else if (engine_has(format, "dxX")) {
        if (value->integer == TAB_OVERFLOW) {
            overflow = true;
        } else if (value->integer != TAB_MISSING) {
            // The column's format, for a 64-bit integer.
            std::string wide = format;
            const auto conversion = wide.find_last_of("dxX");
            // Widens the conversion for a 64-bit argument: "%6d" becomes "%6lld". Without it
            // printf would read the argument with the wrong size.
            wide.insert(conversion, "ll");
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, wide.c_str(), static_cast<long long>(value->integer));
            result = buffer;
        }
    } else if (engine_has(format, "f")) {
        // An infinity or NaN has no digits to show, so it gets the overflow mark.
        if (!std::isfinite(value->number)) {
            overflow = true;
        } else if (static_cast<long long>(value->number) != TAB_MISSING) {
            char buffer[512];
            std::snprintf(buffer, sizeof buffer, format, static_cast<double>(value->number));
            result = buffer;
        }
    }
    // A number wider than its field cannot be cut to fit: it would print as
    // another number. The field shows the overflow mark. (A real may lose
    // decimals to its field, not digits before its point.)
    if (!result.empty() && !engine_has(format, "s") && width >= 0) {
        // For a real only the part before the point has to fit: 1234.56 in 6 places is cut to
        // 1234.5. The integer 1234567 in 5 places becomes "***".
        const std::size_t whole = engine_has(format, "f") ? result.find('.') : std::string::npos;
        if ((whole == std::string::npos ? result.size() : whole) > static_cast<std::size_t>(width)) overflow = true;
    }
    if (overflow) result.clear();
    if (result.empty()) {
        char star_format[32];
        // Gives the mark the column's own width and side, so "%6d" yields "%6s" and the stars
        // stand where the number would.
        std::snprintf(star_format, sizeof star_format, "%s%d%s", "%", engine_format_number(format), "s");
        result = engine_printf(star_format, "***");
    }
    // With a negative width this is the only limit, so target needs room for 81 characters
    // including the terminator.
    if (result.size() > 80) result.resize(80);
    if (width >= 0 && result.size() > static_cast<std::size_t>(width)) result.resize(static_cast<std::size_t>(width));
    std::memcpy(target, result.c_str(), result.size() + 1);
    return 1;
}

namespace {

// The units format of a column whose value text is `value_length` long.
int engine_units_format(const TabTableCtx *context, int index, int value_length, char *out) {
    if (!context || !out || index < 0 || !context->columns) return 0;
    const TabColumnDef &column = context->columns[index];
    if (!column.units || !column.units[0]) return 0;
    int n = 0;
    if (context->units_flag == 1) {
        const int f = engine_format_digits(column.format);
        const int d = value_length;
        const int u = static_cast<int>(std::strlen(column.units));
        // Without a width in the format, units are set off by at least one blank: 4096 with Bytes
        // gives a width of 6, hence "4096 Bytes". With a width, as in "%6d" and a unit of one
        // letter, the field is 2.
        if (f == 0) n = std::max(d + 2, u + 1);
        else n = std::max(2, std::min(d + 1, u + 1));
    }
    std::snprintf(out, 32, "%s%d%s", "%", n, "s");
    return 1;
}

// Formats the value by column `index` of the context into `target`, which
// holds `room` characters, and appends the column's units where they fit.
int engine_format_into(const TabValue *value, int index, TabTableCtx *context, char *target, int room) {
    const TabColumnDef &column = context->columns[index];
    // The smaller of the column's width and the text's room, so that neither the value nor its
    // units can run past the end of target. The callers have already checked the context, its
    // columns and the index.
    const int width = std::min(column.width, room);
    char value_text[256];
    const int done = tabreportFormatData(value, column.format, width, value_text);
    if (!done) return 0;
    std::strcpy(target, value_text);
    char units_format[32];
    if (engine_units_format(context, index, static_cast<int>(std::strlen(target)), units_format)) {
        const std::string units = engine_printf(units_format, column.units);
        // Units get only the places the value left free, so they may be cut: after 4 characters in
        // a width of 6, " MB" shrinks to " M".
        const int left = width - static_cast<int>(std::strlen(value_text));
        if (left > 0) std::strncat(target, units.c_str(), static_cast<std::size_t>(left));
    }
    return done;
}

constexpr int engine_with_list_room = 255;   // texts of tabreportInitDataListWithList

}   // namespace

int tabreportFormatDataUnits(const TabTableCtx *context, int index, char *out) {
    // Measures the text now in tr_data_list, so the value has to be formatted before its units
    // format is asked for. A missing list or text counts as length 0.
    const int d = context && index >= 0 && tr_data_list && index < LibStrListSize(tr_data_list) && tr_data_list[index]
                      ? static_cast<int>(std::strlen(tr_data_list[index]))
                      : 0;
    return engine_units_format(context, index, d, out);
}

int tabreportFormatDataToList(const TabValue *value, int index, TabTableCtx *context) {
    if (!context || index < 0 || !context->columns || !tr_data_list) return 0;
    if (index >= LibStrListSize(tr_data_list)) return 0;
    // The data texts hold engine_data_len characters; never write past them.
    return engine_format_into(value, index, context, tr_data_list[index], engine_data_len);
}

int tabreportInitDataListWithList(LibStrList *list, const int *lengths, int count) {
    if (!list || !lengths) return 0;
    for (int i = 0; i < count; ++i) {
        // At most 254, so that the text with its one extra blank is no longer than
        // engine_with_list_room.
        const int length = std::clamp(lengths[i], 0, 254);
        const std::string text(static_cast<std::size_t>(length) + 1, ' ');
        // Every text gets the same room, whatever its length, so that the
        // formatter can fill it up to that room.
        LibStrListAddWithLen(list, text.c_str(), engine_with_list_room);
    }
    return 1;
}

int tabreportFormatDataToListWithList(LibStrList list, const TabValue *value, int index, TabTableCtx *context) {
    if (!list || !context || index < 0 || !context->columns) return 0;
    if (index >= LibStrListSize(list)) return 0;
    return engine_format_into(value, index, context, list[index], engine_with_list_room);
}

int tabreportFormatByLabel(LibStrList names, const char *label, const TabValue &value) {
    const int index = LibStrListFindItem(names, label, 0);
    // A label that is not in the list writes nothing and gives 0, so a table may lack a column its
    // caller offers.
    if (index < 0) return 0;
    return tabreportFormatDataToList(&value, index, &tr_file_info);
}

int tabreportGroupSepar(std::FILE *file, int width, const char *title, int closing) {
    if (!file || !title) return 0;
    std::string line(static_cast<std::size_t>(std::clamp(width, 0, 26)), '=');
    line += ' ';
    if (closing) line += "End: ";
    line += title;
    line += ' ';
    // At width 80 the title "System/Server Configuration" makes a line of 55 characters and gets
    // 25 more signs. A title too long for the width is not cut.
    if (static_cast<int>(line.size()) < width) line.append(static_cast<std::size_t>(width) - line.size(), '=');
    std::fprintf(file, "%s\n\n", line.c_str());
    tr_line_no += 3;
    return 0;
}

int tabreportTableLine(char *const *texts, const int *widths, int spacing, char *out, std::size_t room) {
    if (!texts || !widths || !out || room == 0) return 0;
    char raw[engine_line_room * 2];
    if (!LibStrFormatFromList(texts, '|', widths, spacing, 80, 2, raw, sizeof raw)) {
        // Leaves an empty string behind, so a caller that ignores the 0 does not print old
        // contents of out.
        out[0] = '\0';
        return 0;
    }
    LibCopyText(out, room, raw);
    int length = 0;
    // Counts the printed length: tabreportWriteLine prints a doubled percent sign as one, so
    // "CPU%%" counts as 4. The two loops have to treat the pair alike, or rules and rows would
    // differ in width.
    for (const char *p = out; *p; ++p, ++length)
        if (p[0] == '%' && p[1] == '%') ++p;
    return length;
}

void tabreportWriteLine(std::FILE *file, const char *line) {
    if (!file || !line) return;
    for (const char *p = line; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') ++p;
        std::fputc(*p, file);
    }
    std::fputc('\n', file);
}

int tabreportTableHeader(std::FILE *file, LibStrList *rows, const int *widths, int spacing) {
    if (!file || !rows || !widths) return 0;
    int rule = 0;
    // rows is an array of text lists that ends with a null list.
    for (int r = 0; rows[r]; ++r) {
        char line[engine_line_room];
        const int length = tabreportTableLine(rows[r], widths, spacing, line, sizeof line);
        if (r == 0) {
            // The first row alone sets the width of the frame, so the others should be equally
            // long. A length of 41 gives a rule of 40: two corners and 38 dashes.
            rule = length - 1;
            std::fprintf(file, "+%s+\n", std::string(static_cast<std::size_t>(std::max(rule - 2, 0)), '-').c_str());
            ++tr_line_no;
        }
        tabreportWriteLine(file, line);
        ++tr_line_no;
    }
    std::fprintf(file, "|%s|\n", std::string(static_cast<std::size_t>(std::max(rule - 2, 0)), '-').c_str());
    ++tr_line_no;
    // Returned so that the caller can pass it to tabreportTableHeaderPage, which draws the closing
    // line with it.
    return rule;
}

void tabreportNewPage(std::FILE *file) {
    if (!file) return;
    std::fputc('\f', file);
    tr_line_no = 0;
}

int tabreportTableHeaderPage(TabTableCtx *context, LibStrList *rows, int rule_length) {
    // Acts when the count is an exact multiple of 63, and 0 is one too, so it needs to be asked
    // after each counted line.
    if (!context || !context->file || tr_line_no % 63 != 0) return 0;
    std::fprintf(context->file, "%s\n", std::string(static_cast<std::size_t>(std::max(rule_length, 0)), '-').c_str());
    tabreportNewPage(context->file);
    // The new page has reset the count and the heading moves it on from 0, so the next call does
    // not break the page again.
    return tabreportTableHeader(context->file, rows, context->widths, context->spacing);
}
