// LibStrList: null-terminated arrays of separately allocated strings, their
// search, splitting into pieces and columns, and the report-row layout.
#include "lib_strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "lib_memory.h"

namespace {

// Room of one laid-out column, terminator included.
constexpr std::size_t kStrListFieldRoom = 128;

std::string strlist_upper(std::string_view text) {
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Any mode other than 0 accepts containment in either direction: entry "AB" matches text "ABC" and
// the reverse. An empty entry therefore matches every text.
bool strlist_matches(std::string_view entry, std::string_view text, int mode) {
    if (mode == 0) return entry == text;
    return entry.find(text) != std::string_view::npos || text.find(entry) != std::string_view::npos;
}

// Appends an entry already allocated to the list, growing it by one slot.
void strlist_append(char ***list, char *entry) {
    const auto n = static_cast<std::size_t>(LibStrListSize(*list));
    // The old size includes the null slot: a list of 3 entries grows from 4 slots to 5. A null
    // list starts with an old size of 0.
    const std::size_t old_bytes = *list ? LibCheckedMul(n + 1, sizeof(char *)) : 0;
    *list = static_cast<char **>(LibVrealloc(*list, LibCheckedMul(n + 2, sizeof(char *)), old_bytes));
    (*list)[n] = entry;
    (*list)[n + 1] = nullptr;
}

char *strlist_copy(std::string_view text, std::size_t room) {
    // Neither the terminator nor the unused room is written here, so this relies on LibValloc
    // returning zeroed memory.
    char *entry = static_cast<char *>(LibValloc(room + 1));
    std::memcpy(entry, text.data(), std::min(text.size(), room));
    return entry;
}

// Doubles every '%' so the text prints as itself through a format.
std::string strlist_escape_percent(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

// A '%' left without its twin by a cut, or by the separator written over
// its twin, would start a conversion when the row is printed.
void strlist_blank_lone_percents(std::string &field) {
    // Pairs are taken from left to right, so "%%%" becomes "%% ". Blanking instead of erasing
    // keeps the column's length.
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') continue;
        if (i + 1 < field.size() && field[i + 1] == '%')
            ++i;
        else
            field[i] = ' ';
    }
}

}  // namespace

int LibStrListSize(char *const *list) {
    int n = 0;
    if (list)
        while (list[n]) ++n;
    return n;
}

int LibStrListMaxStrLen(char *const *list) {
    std::size_t longest = 0;
    if (list)
        for (int i = 0; list[i]; ++i) longest = std::max(longest, std::strlen(list[i]));
    return static_cast<int>(longest);
}

int LibStrListAdd(char ***list, const char *text) {
    if (!list || !text) return 0;
    const std::string_view t(text);
    strlist_append(list, strlist_copy(t, t.size()));
    return 1;
}

// The entry gets len + 1 bytes even when the text is shorter, and longer text is cut. The text
// needs no terminator within its first len characters.
int LibStrListAddWithLen(char ***list, const char *text, int len) {
    if (!list || !text || len < 0) return 0;
    const auto room = static_cast<std::size_t>(len);
    strlist_append(list, strlist_copy(std::string_view(text, strnlen(text, room)), room));
    return 1;
}

int LibStrListMemFree(char ***list) {
    if (!list || !*list) return 0;
    // The entries go first, since the array holds the pointers needed to free them.
    for (char **entry = *list; *entry; ++entry) LibVfree(entry);
    LibVfree(list);
    return 1;
}

int LibStrListFindItem(char *const *list, const char *text, int mode) {
    if (!list || !text) return -1;
    for (int i = 0; list[i]; ++i)
        if (strlist_matches(list[i], text, mode)) return i;
    return -1;
}

int LibStrListFindItemIgnoreCase(char *const *list, const char *text, int mode) {
    if (!list || !text) return -1;
    // Folded once before the loop, as the same text is compared with each entry.
    const std::string upper_text = strlist_upper(text);
    for (int i = 0; list[i]; ++i)
        if (strlist_matches(strlist_upper(list[i]), upper_text, mode)) return i;
    return -1;
}

// Runs of delimiters count as one, so no piece is empty, and text made only of delimiters gives
// null. At most limit + 1 pieces are taken: "a,b,c,d" with limit 2 gives a, b and c.
LibStrList LibExtractSubstrs(const char *text, const char *delimiters, int limit) {
    if (!text || !delimiters || !*text || limit < 0) return nullptr;
    const std::string_view t(text);
    LibStrList pieces = nullptr;
    int taken = 0;
    std::size_t pos = t.find_first_not_of(delimiters);
    while (pos != std::string_view::npos && taken <= limit) {
        std::size_t end = t.find_first_of(delimiters, pos);
        if (end == std::string_view::npos) end = t.size();
        const std::string_view piece = t.substr(pos, end - pos);
        strlist_append(&pieces, strlist_copy(piece, piece.size()));
        ++taken;
        pos = t.find_first_not_of(delimiters, end);
    }
    return pieces;
}

LibStrList *LibStrListFormatFromList(char *const *list, const char *delimiters, int columns, int pad) {
    if (!list || !delimiters || columns <= 0) return nullptr;
    const auto ncols = static_cast<std::size_t>(columns);
    // One slot more than the columns, left null to end the array. A column that receives no entry
    // is null as well.
    auto *cols = static_cast<LibStrList *>(LibValloc(LibCheckedMul(ncols + 1, sizeof(LibStrList))));
    for (int i = 0; list[i]; ++i) {
        LibStrList pieces = LibExtractSubstrs(list[i], delimiters, columns);
        // A line without pieces adds nothing to any column, even with pad set.
        if (!pieces) continue;
        const auto npieces = static_cast<std::size_t>(LibStrListSize(pieces));
        // With pad, entry k of each column comes from the same line. Without it, "a" then "b c" in
        // two columns puts "c" at the top of the second, beside "a". Pieces beyond the last column
        // are ignored.
        for (std::size_t j = 0; j < ncols; ++j) {
            if (j < npieces)
                LibStrListAdd(&cols[j], pieces[j]);
            else if (pad)
                LibStrListAdd(&cols[j], "");
        }
        // The columns hold their own copies, so the pieces can go.
        LibStrListMemFree(&pieces);
    }
    return cols;
}

// Builds one row as a format string, with percent signs doubled. Returns 0 and leaves out
// untouched when a required pointer is null.
int LibStrFormatFromList(char *const *list, char separator, const int *widths, int extra, int max_width,
                         int prefix_mode, char *out, std::size_t out_size) {
    if (!list || !widths || !out) return 0;
    std::string row;
    long long running = 0;
    // A zero width ends the row like a null entry, so widths needs an element for each entry up to
    // that point.
    for (int i = 0; list[i] && widths[i] != 0 && running <= max_width; ++i) {
        std::string text = list[i];
        std::size_t percent_blank = 0;
        if (text.find('%') != std::string::npos) {
            text = strlist_escape_percent(text);
            if (text.size() > kStrListFieldRoom - 1) text.resize(kStrListFieldRoom - 1);
            // The stored field gets one more byte because a doubled percent sign prints as one
            // character; running counts printed width and leaves it out.
            percent_blank = 1;
        }
        if (i == 0 && prefix_mode != 0 && separator != '\0')
            text = (prefix_mode == 1 ? std::string(1, separator) : std::string{separator, ' '}) + text;
        const std::size_t prefix_len = (i == 0 && prefix_mode != 0 && separator != '\0') ? (prefix_mode == 1 ? 1 : 2) : 0;

        // The column's share of the printed row: prefix, text and fill.
        const long long column = std::max(0LL, static_cast<long long>(widths[i]) + extra);
        running += static_cast<long long>(prefix_len) + column;
        // A column that does not fit is dropped whole, with all after it: widths 10 and 10, extra
        // 1 and maximum 20 give 11, then 22, so only the first is laid out.
        if (running > max_width) break;

        const std::size_t field_len = std::min<std::size_t>(
            prefix_len + static_cast<std::size_t>(column) + percent_blank, kStrListFieldRoom - 1);
        std::string field = text.substr(0, field_len);
        field.resize(field_len, ' ');
        // Every column ends in the separator and a blank, also when its text
        // was cut.
        if (separator != '\0' && field.size() > 1) {
            // Text "abc" with width 5, extra 2 and separator '|' fills 7 characters: "abc", two
            // blanks, the separator and a blank.
            field[field.size() - 2] = separator;
            field.back() = ' ';
        }
        // Must follow the separator, which can overwrite half of a doubled percent sign.
        strlist_blank_lone_percents(field);
        row += field;
    }
    // Without a stated room the output holds the documented row: the maximum
    // width, one more per escaped column, and the terminator.
    const std::size_t room = out_size ? out_size - 1 : row.size();
    // A given out_size cuts the row to leave room for the terminator. With 0 the whole row is
    // copied, so out must hold row.size() + 1 bytes.
    const std::size_t n = std::min(row.size(), room);
    std::memcpy(out, row.data(), n);
    out[n] = '\0';
    return 1;
}
