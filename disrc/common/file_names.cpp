// File names: suffixes, directory and version parts, path splitting.
#include "lib_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "lib_memory.h"
#include "lib_text.h"

namespace {

// Takes file names apart and adds, removes or compares suffixes, for both slash paths and names
// with a bracketed directory and a ';' version. The trimming functions share names_strip, and the
// suffix checks share names_lower_suffix. Functions that write into a caller's buffer do not know
// its size, so the caller must provide enough room.
constexpr std::size_t names_fname_room = 1024;   // LibTrimFname's string

// A copy of at most LIB_FILENAME_MAX characters of the name, in a buffer
// LibTrim can work on.
std::string names_copy(const char *name) {
    const std::size_t len = strnlen(name, LIB_FILENAME_MAX);
    return std::string(name, len);
}

void names_trim(std::string &text) {
    // LibTrim works in the buffer and its result is used as the new length.
    text.resize(LibTrim(text.data()));
}

std::string names_lower(std::string_view text) {
    std::string lower(text);
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The name's suffix lower-cased, or false when it has none.
bool names_lower_suffix(const char *name, std::string &suffix) {
    // The last dot counts and stays in the suffix: "A.B.TXT" gives ".txt".
    const char *dot = std::strrchr(name, '.');
    if (!dot) return false;
    suffix = names_lower(dot);
    return true;
}

// Trim, drop what precedes `cut` (the last '/' or the first ']') and the
// version part from the first ';', trimming after each step.
std::string names_strip(const char *name, bool at_last_slash) {
    std::string text = names_copy(name);
    names_trim(text);
    const std::size_t cut = at_last_slash ? text.rfind('/') : text.find(']');
    if (cut != std::string::npos) {
        text.erase(0, cut + 1);
        names_trim(text);
    }
    const std::size_t version = text.find(';');
    if (version != std::string::npos) {
        text.erase(version);
        names_trim(text);
    }
    return text;
}

}  // namespace

// Appends the suffix in place when the name has none, so the buffer needs room for both.
void LibPutSuffix(char *name, const char *suffix) {
    if (!name || !suffix) return;
    const std::size_t len = std::strlen(name);
    // Walk back to the first '.', ']' or '\'; a '.' in the first position
    // also counts.
    std::size_t stop = len;
    // For "a.b/c" the walk stops at the dot, but the '/' after it has a character behind it, so
    // the dot is not a suffix and the new one is appended.
    for (std::size_t i = len; i-- > 1;) {
        if (name[i] == '.' || name[i] == ']' || name[i] == '\\') {
            stop = i;
            break;
        }
    }
    if (stop == len && len > 0 && name[0] == '.') stop = 0;
    bool has_suffix = stop < len && name[stop] == '.';
    // A '/' with something after it means the dot belongs to a directory.
    for (std::size_t j = stop + 1; has_suffix && j + 1 < len; ++j)
        if (name[j] == '/') has_suffix = false;
    if (!has_suffix) std::memcpy(name + len, suffix, std::strlen(suffix) + 1);
}

void LibRemoveSuffix(char *name) {
    if (!name) return;
    char *dot = std::strrchr(name, '.');
    // A ']' after the dot means that it lies in the directory part, so "[A.B]FILE" stays whole.
    if (dot && !std::strchr(dot, ']')) *dot = '\0';
}

int LibTrimFilename(const char *source, char *destination) {
    if (!source || !destination) return 0;
    // The result is built in a separate string first, which lets LibRemovePath pass the same
    // buffer as source and destination.
    const std::string text = names_strip(source, true);
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return 1;
}

int LibRemovePath(char *name) { return LibTrimFilename(name, name); }

char *LibTrimFname(const char *name) {
    if (!name) return nullptr;
    const std::string text = names_strip(name, false);
    if (text.empty()) return nullptr;
    // The room is fixed, so LIB_FILENAME_MAX, which limits the text, has to stay below it.
    auto *copy = static_cast<char *>(LibValloc(names_fname_room));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

int LibProcessFilename(const char *name, char *destination, const char *default_suffix) {
    if (!name || !destination) return 0;
    const std::size_t len = std::strlen(name);
    // memmove allows destination and name to be the same buffer.
    std::memmove(destination, name, len + 1);
    // A dot in first place does not count, so ".login" still receives the default suffix.
    const bool has_dot = len > 1 && std::strchr(name + 1, '.');
    if (!has_dot && default_suffix) std::memcpy(destination + len, default_suffix, std::strlen(default_suffix) + 1);
    return 1;
}

int LibParseDirName() { return 1; }

// Copies what stands before the first ']' and answers that character, or 0 when there is none. No
// terminator is written; ending the text is left to the caller.
int formatDir(const char *text, char *destination) {
    if (!text || !destination) return 0;
    const char *bracket = std::strchr(text, ']');
    const std::size_t n = bracket ? static_cast<std::size_t>(bracket - text) : std::strlen(text);
    std::memcpy(destination, text, n);
    return bracket ? ']' : 0;
}

// Just the name is lower-cased, so suffix must be given in lower case with its dot: ".txt" matches
// "A.TXT", ".TXT" does not.
int LibCheckFilenameSuffix(const char *name, const char *suffix) {
    if (!name || !suffix) return 0;
    std::string own;
    if (!names_lower_suffix(name, own)) return 0;
    return own == suffix ? 1 : 0;
}

int LibCheckFilenameSuffixSubstr(const char *name, const char *text) {
    if (!name || !text) return 0;
    std::string own;
    if (!names_lower_suffix(name, own)) return 0;
    // Finds the text anywhere in the suffix: "log" matches "run.log1".
    return own.find(text) != std::string::npos ? 1 : 0;
}

// Points into the name at the dot itself, so it lives no longer than the name.
char *LibGetFileSuffix(char *name) { return name ? std::strrchr(name, '.') : nullptr; }

const char *LibGetFileSuffix(const char *name) { return name ? std::strrchr(name, '.') : nullptr; }

char *LibFileFromFilePath(char *path) {
    return const_cast<char *>(LibFileFromFilePath(static_cast<const char *>(path)));
}

const char *LibFileFromFilePath(const char *path) {
    if (!path || !*path) return nullptr;
    const char *slash = std::strrchr(path, '/');
    // A path ending in '/' gives an empty text, not null.
    return slash ? slash + 1 : path;
}

char *LibDirFromFilePath(const char *path) {
    if (!path) return nullptr;
    const char *slash = std::strrchr(path, '/');
    // "/a/b.c" gives "/a"; a path without a slash, or with its sole slash in front, gives an empty
    // text. The terminator again relies on zero-filled memory from LibValloc.
    const std::size_t n = slash ? static_cast<std::size_t>(slash - path) : 0;
    auto *dir = static_cast<char *>(LibValloc(n + 1));
    std::memcpy(dir, path, n);
    return dir;
}
