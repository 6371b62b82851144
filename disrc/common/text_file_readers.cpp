// Word and line readers of text files, and words of a line already read.
#include "lib_textfile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lib_memory.h"

namespace {

// Takes words, lines and continued records from open files, and picks numbered words out of lines
// in memory. The typed word readers convert what LibfGetAsciiWord leaves in dest, and the line
// searches call LibfReadLine from the current file position until a line fits. For a continued
// record, LibfGetNewData reads the first piece and LibfGetMoreData each further one. The backslash
// at the end of the caller's buffer tells them whether more follows, so the buffer must hold a
// string before the first call and stay unchanged between calls.
bool textfile_ends_with_backslash(const char *text) {
    const std::size_t len = std::strlen(text);
    return len > 0 && text[len - 1] == '\\';
}

// The quoted text of a catalogue line: after the key and the blanks or tabs
// that end it, an opening double quote is skipped and the text runs up to
// the closing one, a tab or the line end. False when the line has no
// separator after its key, or nothing after the separator.
bool textfile_quoted_text(std::string_view line, std::string_view &text) {
    const std::size_t separator = line.find_first_of(" \t");
    if (separator == std::string_view::npos) return false;
    std::size_t start = line.find_first_not_of(" \t", separator);
    if (start == std::string_view::npos || line[start] == '\n' || line[start] == '\r') return false;
    if (line[start] == '"') ++start;
    // Spaces do not end the text, even without quotes: key "CPU time" and key CPU time both give
    // CPU time. A pair of quotes with nothing between them gives an empty text and still true.
    std::size_t end = line.find_first_of("\"\t\n", start);
    if (end == std::string_view::npos) end = line.size();
    text = line.substr(start, end - start);
    return true;
}

// A decimal number at the start of a word, as the C conversions read it;
// false when the word does not begin with one.
bool textfile_leading_long(const char *word, long &value) {
    char *end = nullptr;
    value = std::strtol(word, &end, 10);
    // strtol leaves `end` at the start of the word when it converted nothing. Characters after the
    // number are accepted: "12ab" gives 12.
    return end != word;
}

// Where long is wider than int, a plain cast would change the number; here 3000000000 becomes
// 2147483647.
int textfile_clamp_int(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// Reads up to and including one delimiter or newline. Neighbouring delimiters are not merged: with
// "," the input "a,,b" gives "a", then an empty word, then "b".
int LibfGetAsciiWord(FILE *file, const char *delimiters, char *dest, std::size_t room) {
    if (!dest || room == 0) return 0;
    dest[0] = '\0';
    if (!file) return 0;
    if (!delimiters) delimiters = "";
    std::size_t n = 0;
    bool at_end = false;
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF) {
            at_end = true;
            break;
        }
        // A backslash is dropped together with the character after it, so a backslash at a line
        // end joins the two lines: "ab", backslash, newline, "cd" reads as "abcd".
        if (c == '\\') {
            c = std::fgetc(file);
            // In a CR LF file the line end after the backslash is two characters, and both have to
            // go.
            if (c == '\r') c = std::fgetc(file);
            if (c == EOF) {
                at_end = true;
                break;
            }
            continue;
        }
        // NUL bytes must be dropped before the strchr below, which would find the terminator of
        // `delimiters` and end the word there.
        if (c == '\r' || c == '\0') continue;
        if (c == '\n' || std::strchr(delimiters, c)) break;
        // Characters beyond the room are still read but not stored, so the next call starts after
        // the delimiter and not inside this word.
        if (n + 1 < room) dest[n++] = static_cast<char>(c);
    }
    dest[n] = '\0';
    // The result is 0 at the end of the file even when dest holds a last word that no delimiter
    // closed.
    return at_end ? 0 : 1;
}

// Judges by dest and not by the reader's result, so the last word of a file is still returned.
// Null can mean an empty field as well as the end of the file.
char *LibfGetAsciiString(FILE *file, const char *delimiters, char *dest, std::size_t room) {
    LibfGetAsciiWord(file, delimiters, dest, room);
    return dest && dest[0] ? dest : nullptr;
}

// A field that does not begin with a number gives 0, the same as a field holding 0.
long LibfGetAsciiLong(FILE *file, const char *delimiters, char *dest, std::size_t room) {
    LibfGetAsciiWord(file, delimiters, dest, room);
    long value = 0;
    return dest && textfile_leading_long(dest, value) ? value : 0;
}

double LibfGetAsciiDouble(FILE *file, const char *delimiters, char *dest, std::size_t room) {
    LibfGetAsciiWord(file, delimiters, dest, room);
    return dest && dest[0] ? std::strtod(dest, nullptr) : 0.0;
}

// Compares the first word as a number, so "007 x" is found for 7. The buffer needs LIB_LINE_SIZE
// bytes; it holds the matching line on success and the last line read otherwise.
int LibfGetKeyLine(FILE *file, int number, char *buffer) {
    if (!file || !buffer) return 0;
    // LibGetAsciiWord clears LIB_LINE_SIZE bytes of its destination, so a smaller array would be
    // overrun.
    char word[LIB_LINE_SIZE];
    while (LibfReadLine(file, buffer, LIB_LINE_SIZE)) {
        LibGetAsciiWord(buffer, " \t", word);
        long value = 0;
        if (textfile_leading_long(word, value) && value == number) return 1;
    }
    return 0;
}

// Finds a line whose text is `first` and then, further down, one whose text is `second`, which is
// left in the buffer. With a null or empty `second` the first match is enough.
int LibfGetStrLine(FILE *file, const char *first, const char *second, char *buffer) {
    if (!file || !first || !buffer) return 0;
    const std::string_view want_first(first);
    const std::string_view want_second(second ? second : "");
    bool first_found = false;
    while (LibfReadLine(file, buffer, LIB_LINE_SIZE)) {
        const char lead = buffer[0];
        // Empty lines, indented lines and those starting with '!' are passed over; any other line
        // without a text after its key ends the search with 0.
        if (lead == '\0' || lead == ' ' || lead == '!' || lead == '\n') continue;
        std::string_view text;
        if (!textfile_quoted_text(buffer, text)) return 0;
        if (!first_found) {
            if (text != want_first) continue;
            if (want_second.empty()) return 1;
            first_found = true;
        } else if (text == want_second) {
            return 1;
        }
    }
    return 0;
}

int LibfGetNewData(FILE *file, char *buffer, int size) {
    if (!file || !buffer || size < 2) return 0;
    if (textfile_ends_with_backslash(buffer)) {
        // Drop the continuation lines still pending behind the last record.
        do {
            if (!LibfReadLine(file, buffer, size)) return 0;
            // Trimming also removes the newline, without which the backslash would not be the last
            // character and the loop would stop too early.
            LibTrim(buffer);
        } while (textfile_ends_with_backslash(buffer));
    }
    if (!LibfReadLine(file, buffer, size)) return 0;
    LibTrim(buffer);
    return 1;
}

// Each piece replaces the one before it, so the caller has to use the buffer before asking for
// more. The result is 0 once the piece held has no backslash at its end.
int LibfGetMoreData(FILE *file, char *buffer, int size) {
    if (!file || !buffer || size < 2 || !textfile_ends_with_backslash(buffer)) return 0;
    if (!LibfReadLine(file, buffer, size)) return 0;
    LibTrim(buffer);
    return 1;
}

char *LibStrFileToBuffer(const char *path) {
    if (!path) return nullptr;
    FILE *file = std::fopen(path, "r");
    if (!file) return nullptr;
    std::string text;
    char piece[4096];
    std::size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) text.append(piece, got);
    std::fclose(file);

    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A carriage return goes only before a newline or at the very end: "a\r\nb\r" becomes
        // "a\nb", while one inside a line stays.
        const bool line_end_cr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n');
        if (!line_end_cr) kept += text[i];
    }
    // An empty file gives null, just like one that cannot be opened.
    if (kept.empty()) return nullptr;
    char *copy = static_cast<char *>(LibValloc(kept.size() + 1));
    std::memcpy(copy, kept.data(), kept.size());
    return copy;
}

// Words count from 1, and a smaller n gives the first. Returns the word's offset in the text, or
// -1: for "alpha beta" and n = 2, dest gets "beta" and the result is 6.
int LibGetNthAsciiWord(const char *text, const char *delimiters, int n, char *dest, std::size_t room) {
    if (dest && room) dest[0] = '\0';
    if (!text || !delimiters || !dest || room == 0) return -1;
    const std::string_view t(text);
    std::size_t pos = t.find_first_not_of(delimiters);
    for (int word = 1; pos != std::string_view::npos; ++word) {
        std::size_t end = t.find_first_of(delimiters, pos);
        if (end == std::string_view::npos) end = t.size();
        if (word >= n) {
            // A word too long for dest is cut, but the offset returned is still that of the whole
            // word.
            const std::size_t len = std::min(end - pos, room - 1);
            std::memcpy(dest, text + pos, len);
            dest[len] = '\0';
            return static_cast<int>(pos);
        }
        pos = t.find_first_not_of(delimiters, end);
    }
    return -1;
}

int LibGetNthAsciiWordLast(const char *text, char *dest, std::size_t room) {
    if (dest && room) dest[0] = '\0';
    if (!text || !dest || room == 0) return -1;
    const std::string_view t(text);
    // Two blank-separated words, then the text up to the next double quote.
    std::size_t pos = 0;
    for (int word = 0; word < 2; ++word) {
        pos = t.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos) return -1;
        pos = t.find(' ', pos);
        // The second word must be followed by a space, so a line that ends with it gives -1. Tabs
        // do not separate words here.
        if (pos == std::string_view::npos) return -1;
    }
    pos = t.find_first_not_of(' ', pos);
    // Skips the opening quote. For 12 cpu "CPU time" the quote is at 7, so the text starts at 8
    // and 8 is returned.
    if (pos != std::string_view::npos) pos = t.find_first_not_of('"', pos);
    if (pos == std::string_view::npos) return -1;
    std::size_t end = t.find('"', pos);
    if (end == std::string_view::npos) end = t.size();
    const std::size_t len = std::min(end - pos, room - 1);
    std::memcpy(dest, text + pos, len);
    dest[len] = '\0';
    return static_cast<int>(pos);
}

// A missing word and one that is not a number both give 0.
int LibGetNthAsciiInt(const char *text, int n) {
    char word[LIB_LINE_SIZE];
    if (LibGetNthAsciiWord(text, " \t", n, word) < 0) return 0;
    long value = 0;
    return textfile_leading_long(word, value) ? textfile_clamp_int(value) : 0;
}
