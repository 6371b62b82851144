// Case, trimming, tokens and keyword lines.
#include "lib_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Edits C strings in place, splits tokens off them and reads lines from files. LibfReadLine
// delivers one line per call with its line end reduced to a newline; LibfGetKeyWordLine builds on
// it, taking the first word with LibGetAsciiWord and upper-casing it with LibUCase. LibGetToken
// keeps its place in the caller's cursor, so repeated calls walk through one writable text.
bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

bool is_trailing_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::size_t LibCopyText(char *dest, std::size_t room, std::string_view text) {
    if (!dest || room == 0) return 0;
    const std::size_t n = std::min(text.size(), room - 1);
    // An empty view may have a null data pointer, which must not reach memcpy.
    if (n) std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
    return n;
}

void LibChompCarriageReturn(char *line) {
    if (!line) return;
    std::size_t len = std::strlen(line);
    // "ab\r\n" becomes "ab\n"; the branch below covers a last line that ends in a carriage return
    // without a newline.
    if (len >= 2 && line[len - 2] == '\r' && line[len - 1] == '\n') {
        line[len - 2] = '\n';
        line[len - 1] = '\0';
    } else if (len >= 1 && line[len - 1] == '\r') {
        line[len - 1] = '\0';
    }
}

// ASCII only, whatever locale a program has switched to.
int LibUCase(char *text) {
    if (!text) return 0;
    for (char *p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return 1;
}

int LibLCase(char *text) {
    if (!text) return 0;
    for (char *p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return 1;
}

// Strips blanks and tabs in front, and at the end newlines and carriage returns as well. "  ab \n"
// has first = 2 and last = 4, so "ab" is left and 2 returned.
int LibTrim(char *text) {
    if (!text) return 0;
    const std::string_view view(text);
    std::size_t first = 0;
    while (first < view.size() && is_blank_or_tab(view[first])) ++first;
    if (first == view.size()) {
        text[0] = '\0';
        return 0;
    }
    std::size_t last = view.size();
    while (last > first && is_trailing_space(view[last - 1])) --last;
    const std::size_t len = last - first;
    // Source and destination overlap, which memcpy does not allow.
    std::memmove(text, text + first, len);
    text[len] = '\0';
    return static_cast<int>(len);
}

void LibGetAsciiWord(const char *text, const char *delimiters, char *dest) {
    if (!dest) return;
    // dest must have LIB_LINE_SIZE bytes whatever the word's length; this clearing also supplies
    // the terminator.
    std::memset(dest, 0, LIB_LINE_SIZE);
    if (!text || !delimiters) return;
    std::string_view view(text);
    const std::size_t start = view.find_first_not_of(delimiters);
    if (start == std::string_view::npos) return;
    std::size_t end = view.find_first_of(delimiters, start);
    if (end == std::string_view::npos) end = view.size();
    const std::size_t len = std::min<std::size_t>(end - start, LIB_LINE_SIZE - 1);
    std::memcpy(dest, text + start, len);
}

// Always returns 1, so the caller has to look at dest to see whether anything was read.
int LibGetToken(char **cursor, char *dest, char delimiter) {
    if (!dest) return 1;
    dest[0] = '\0';
    if (!cursor || !*cursor) return 1;
    char *p = *cursor;
    // Trims the remaining text itself, so the cursor must point to writable memory.
    LibTrim(p);
    // Steps over the one delimiter at which the last call stopped. With ',' the text "a,,b" gives
    // "a", an empty token, then "b".
    if (*p == delimiter && delimiter != '\0') ++p;
    std::size_t n = 0;
    while (*p && *p != delimiter && *p != '\t' && *p != '\n' && n < LIB_LINE_SIZE - 1)
        dest[n++] = *p++;
    dest[n] = '\0';
    *cursor = p;
    return 1;
}

int LibfReadLine(FILE *file, char *buffer, int size) {
    if (!file || !buffer || size < 2) return 0;
    if (!std::fgets(buffer, size, file)) return 0;
    const std::size_t len = std::strlen(buffer);
    if (len > 0 && buffer[len - 1] != '\n') {
        // Longer than the buffer: the rest of the line is not a line of its own.
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {
        }
    }
    LibChompCarriageReturn(buffer);
    return 1;
}

// Only the word from the file is upper-cased, so `key` must be given in capitals. The word is a
// copy, and the line in the buffer keeps its case.
int LibfGetKeyWordLine(FILE *file, const char *key, char *buffer) {
    if (!file || !key || !buffer) return 0;
    char word[LIB_LINE_SIZE];
    while (LibfReadLine(file, buffer, LIB_LINE_SIZE)) {
        LibGetAsciiWord(buffer, " \t", word);
        LibUCase(word);
        if (std::strcmp(word, key) == 0) return 1;
    }
    return 0;
}
