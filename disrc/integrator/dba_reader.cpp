// The reference databases' shared syntax.
#include "dba_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_text.h"
#include "lib_textfile.h"

// Finds and opens a text database, reads its count and splits its records into strings that the
// small helpers at the end convert. The FILE's position is the state that the reading calls share:
// DbaFindCount stops just after the count line and DbaNextRecord reads on from wherever the last
// call stopped. Both openers hand the FILE to the caller, and nothing here closes it.
std::string DbaPath(const std::string &name) {
    char root_dir[LIB_ROOT_SIZE] = {};
    LibGetLibrary64(root_dir);
    return std::string(root_dir) + "db/" + sw_prefix + name;
}

FILE *DbaOpen(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file) {
        // Copied before any message goes out, because later calls may change errno or reuse
        // strerror's buffer.
        const std::string why = std::strerror(errno);
        LibMessage("NOOPEN", path.c_str());
        LibMessage("FATAL_OPEN", path.c_str(), why.c_str());
    }
    return file;
}

FILE *DbaOpenOrAssume(const std::string &path, const char *assumed) {
    static std::set<std::string> dba_warned;
    FILE *file = std::fopen(path.c_str(), "r");
    // The && keeps successful opens out of the set, so a path that opens now and fails later still
    // gets its one warning.
    if (!file && dba_warned.insert(path).second) {
        const std::string why = std::strerror(errno);
        LibMessage("DBA_ASSUMED", path.c_str(), why.c_str(), assumed);
    }
    return file;
}

bool DbaFindCount(FILE *file, const char *key, long *count) {
    char line[LIB_LINE_SIZE];
    *count = 0;
    if (!LibfGetKeyWordLine(file, key, line)) return false;
    char word[LIB_LINE_SIZE];
    LibGetNthAsciiWord(line, " \t", 2, word);
    // Text that is no number gives 0 and strtol saturates on overflow, so the limits below catch
    // both: "-5" becomes 0, "250000" becomes 100000.
    long value = std::strtol(word, nullptr, 10);
    if (value < 0) value = 0;
    if (value > DBA_MAX_COUNT) value = DBA_MAX_COUNT;
    *count = value;
    return true;
}

namespace {

// Appends the fields of one line; false when a "\" field stands anywhere but
// last. *continued says whether the line ended in one.
bool dba_split_line(const char *line, std::vector<std::string> &fields, bool *continued) {
    *continued = false;
    std::vector<std::string> parts;
    const char *start = line;
    for (const char *p = line;; ++p) {
        // The terminator counts as a separator too, so the last field is stored before the loop
        // ends: "7: disk a ::\" gives "7", "disk a" and "\".
        if (*p == ':' || *p == '\0') {
            std::string field = DbaTrim(std::string(start, static_cast<std::size_t>(p - start)));
            if (!field.empty()) parts.push_back(std::move(field));
            if (*p == '\0') break;
            start = p + 1;
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "\\") {
            // Fields before the misplaced "\" are already appended, so the caller is left with a
            // partial record.
            if (i + 1 != parts.size()) return false;
            *continued = true;
            return true;
        }
        fields.push_back(parts[i]);
    }
    return true;
}

// `line` must have room for LIB_LINE_SIZE characters, as no size is passed.
bool dba_read_line(FILE *file, char *line) {
    if (!LibfReadLine(file, line, LIB_LINE_SIZE)) return false;
    LibTrim(line);
    return true;
}

// The line number (from 1) of the byte at `offset`; the file's position is
// kept. Counted only for a message, so the file is read again from its start.
long dba_line_of(FILE *file, long offset) {
    const long here = std::ftell(file);
    long line = 1;
    if (offset > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        for (long at = 0; at < offset; ++at) {
            const int c = std::fgetc(file);
            if (c == EOF) break;
            if (c == '\n') ++line;
        }
    }
    std::fseek(file, here, SEEK_SET);
    return line;
}

}  // namespace

DbaStatus DbaNextRecord(FILE *file, std::vector<std::string> &fields, const std::string &path) {
    fields.clear();
    char line[LIB_LINE_SIZE];
    long start = 0;
    do {
        // Taken before each read, so it ends up at the record's first line, which the message
        // names even when continuation lines follow.
        start = std::ftell(file);
        if (!dba_read_line(file, line)) return DbaStatus::End;
    } while (line[0] == '\0' || line[0] == '!');
    bool continued = false;
    if (!dba_split_line(line, fields, &continued)) return DbaStatus::Broken;
    while (continued) {
        // Continuation lines are not tested for comments: an empty one ends the record, and one
        // starting with "!" is split into fields.
        if (!dba_read_line(file, line)) return DbaStatus::Broken;
        if (!dba_split_line(line, fields, &continued)) return DbaStatus::Broken;
    }
    // Every record begins with its number.
    const std::string number = fields.empty() ? std::string() : fields[0];
    // Index where the digits must start: "+12" gives 1 and passes, "-" gives 1 and fails on its
    // size before it is indexed. Only that one character is tested, so "12abc" passes.
    const std::size_t digit = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    if (number.size() <= digit || !std::isdigit(static_cast<unsigned char>(number[digit]))) {
        const std::string where = std::to_string(dba_line_of(file, start));
        LibMessage("DBA_MALFORMED", where.c_str(), path.c_str());
        fields.clear();
        return DbaStatus::Malformed;
    }
    return DbaStatus::Record;
}

long DbaLong(const std::string &text) { return std::strtol(text.c_str(), nullptr, 10); }

double DbaDouble(const std::string &text) { return std::strtod(text.c_str(), nullptr); }

// With keyword "SERVER" and minimum 3, "SER" matches, "SE" is too short and "SERVERS" too long.
bool DbaKeyMatches(const std::string &key, const char *keyword, std::size_t minimum) {
    const std::size_t len = std::strlen(keyword);
    return key.size() >= minimum && key.size() <= len && std::strncmp(key.c_str(), keyword, key.size()) == 0;
}

void DbaCopyText(char *dest, std::size_t room, const std::string &text) {
    // `room` must be at least 1, or room - 1 wraps around. A text of exactly `room` characters
    // loses its last one to the terminator.
    const std::size_t n = text.size() < room ? text.size() : room - 1;
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

char *DbaDup(const std::string &text) {
    auto *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size());
    return copy;
}

std::string DbaTrim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank text must leave here, since npos is no usable start for substr.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string DbaUpper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
