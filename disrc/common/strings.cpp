// Trimming, keyword abbreviations, character filters, digit runs and
// growable texts.
#include "lib_strings.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "lib_memory.h"

namespace {

// Null-checked C-string helpers that edit text in place or hand back heap blocks. The in-place
// functions only shorten or overwrite characters, so they need no extra room, while
// LibStrBufferAdd and LibAppendString build the result in a std::string first and let
// strings_store grow the caller's block. Both digit readers only find where the run lies and leave
// its value to strings_digit_value.
bool strings_is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool strings_is_digit(char c) { return c >= '0' && c <= '9'; }

// Value of a run of decimal digits, held at INT_MAX when it is too large.
int strings_digit_value(std::string_view digits) {
    // The wider type holds one step past the limit: at most INT_MAX * 10 + 9 is formed before the
    // test stops the loop. An empty run gives 0.
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

// A new heap copy of the text, for handing across the interface.
char *strings_new_copy(std::string_view text) {
    // Only the characters are copied, so the byte for the terminator has to come zeroed from
    // LibValloc.
    char *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

// Replaces *text with `joined`, growing the block to exactly its length.
void strings_store(char **text, const std::string &joined) {
    // The old size counts the terminator; a null *text counts as 0 bytes, which makes this the
    // first allocation.
    const std::size_t old_size = *text ? std::strlen(*text) + 1 : 0;
    *text = static_cast<char *>(LibVrealloc(*text, joined.size() + 1, old_size));
    std::memcpy(*text, joined.c_str(), joined.size() + 1);
}

}  // namespace

// Removes every space, inner ones too, but keeps tabs: "a b  c" becomes "abc" and 3 is returned.
// `out` never passes `in`, so no unread character is overwritten.
int LibTrimSpaces(char *text) {
    if (!text) return 0;
    char *out = text;
    for (const char *in = text; *in; ++in)
        if (*in != ' ') *out++ = *in;
    *out = '\0';
    return static_cast<int>(out - text);
}

int LibStrRemoveTrailBlanks(char *text) {
    if (!text) return 0;
    // Text made up of white space alone shrinks to the empty string; the test on len keeps the
    // index from going below 0.
    std::size_t len = std::strlen(text);
    while (len > 0 && strings_is_space(text[len - 1])) --len;
    text[len] = '\0';
    return 1;
}

int LibMatch(const char *text, const char *keyword, int min_len) {
    return text ? LibMatch(std::string_view(text), keyword, min_len) : 0;
}

// The text must be a case-sensitive prefix of the keyword with at least min_len characters. With
// "verbose" and 4, "verb" matches, while "ver" is too short and "verbosely" too long.
int LibMatch(std::string_view text, const char *keyword, int min_len) {
    if (!keyword) return 0;
    const std::string_view k(keyword);
    if (static_cast<long long>(text.size()) < min_len || text.size() > k.size()) return 0;
    return k.substr(0, text.size()) == text ? 1 : 0;
}

int lib_filter_buffer(char *text, const char *chars, char replacement) {
    if (!text || !chars) return 0;
    for (char *p = text; *p; ++p)
        if (std::strchr(chars, *p)) *p = replacement;
    return 1;
}

// The caller owns the result. Empty input gives null, but text whose characters are all filtered
// out gives an empty heap string.
char *LibStrFilter(const char *text, const char *chars) {
    if (!text || !chars || !*text) return nullptr;
    std::string kept;
    for (const char *p = text; *p; ++p)
        if (!std::strchr(chars, *p)) kept += *p;
    return strings_new_copy(kept);
}

int LibIsdigit(int c) { return c >= '0' && c <= '9' ? 1 : 0; }

int LibStrFillBuff(char *buffer, int count, char c) {
    if (!buffer) return 0;
    // A negative count is taken as 0. The buffer needs count + 1 bytes, the last for the
    // terminator.
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::memset(buffer, c, n);
    buffer[n] = '\0';
    return 1;
}

// Signs are not digits, so "12ab" gives 12 but "-5" gives 0.
int LibGetPrefixInteger(const char *text) {
    if (!text) return 0;
    const std::string_view t(text);
    std::size_t end = 0;
    while (end < t.size() && strings_is_digit(t[end])) ++end;
    return strings_digit_value(t.substr(0, end));
}

// Scans back from the end: "disk07" gives 7, and text without a final digit gives 0.
int LibGetSuffixInteger(const char *text) {
    if (!text) return 0;
    const std::string_view t(text);
    std::size_t start = t.size();
    while (start > 0 && strings_is_digit(t[start - 1])) --start;
    return strings_digit_value(t.substr(start));
}

int LibStrBufferAdd(char **text, const char *first, const char *second) {
    if (!text || !first) return 0;
    // Joined before reallocating: the additions may lie inside the text itself.
    std::string joined = *text ? *text : "";
    joined += first;
    if (second) joined += second;
    strings_store(text, joined);
    return 1;
}

int LibAppendString(char **list, const char *item) {
    if (!list || !item) return 0;
    std::string joined = *list ? *list : "";
    // A comma goes in only between entries: "a" or "a," plus "b" both give "a,b", and an empty
    // list gives "b".
    if (!joined.empty() && joined.back() != ',') joined += ',';
    joined += item;
    strings_store(list, joined);
    return 1;
}
