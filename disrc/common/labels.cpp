// The label catalogue: label texts, label keys and help pages.
#include "lib_labels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lib_message.h"
#include "lib_root.h"
#include "lib_textfile.h"

namespace {

struct LabelsFileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using LabelsFile = std::unique_ptr<FILE, LabelsFileCloser>;

// Opens the catalogue, reporting "NOREAD" with its path when it cannot.
LabelsFile labels_open() {
    char path[LIB_ROOT_SIZE + 64];
    LibDbFilePath(path, sizeof path, "labels.msg");
    LabelsFile file(std::fopen(path, "r"));
    if (!file) LibMessage("NOREAD", path);
    return file;
}

void labels_copy_out(char *buffer, std::size_t room, const char *text) {
    const std::size_t len = std::min(std::strlen(text), room - 1);
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
}

// Finds the line of `label` in the window `title` (the title line itself
// when `label` is empty), reporting "NO_LABEL_NO" with `missing` when absent.
bool labels_find_line(const char *title, const char *label, const char *missing, char *line) {
    LabelsFile file = labels_open();
    if (!file) return false;
    if (LibfGetStrLine(file.get(), title, label ? label : "", line)) return true;
    LibMessage("NO_LABEL_NO", missing);
    return false;
}

}  // namespace

int LibGetLabelString(const char *key, char *buffer, std::size_t room) {
    if (!key || !buffer || room == 0) return 0;
    LabelsFile file = labels_open();
    if (!file) return 0;
    char line[LIB_LINE_SIZE];
    if (!LibfGetKeyWordLine(file.get(), key, line)) {
        LibMessage("NO_LABEL_NO", key);
        return 0;
    }
    // The key, then the text after the opening double quote up to the
    // closing one, a tab or the line end.
    char word[LIB_LINE_SIZE], text[LIB_LINE_SIZE];
    char *cursor = line;
    LibGetToken(&cursor, word, ' ');
    LibGetToken(&cursor, text, '"');
    labels_copy_out(buffer, room, text);
    return 1;
}

int LibGetLabelConstant(const char *title, char *buffer, const char *label, std::size_t room) {
    if (!title || !buffer || room == 0) return 0;
    char line[LIB_LINE_SIZE];
    const char *missing = label && *label ? label : title;
    if (!labels_find_line(title, label, missing, line)) return 0;
    char key[LIB_LINE_SIZE];
    LibGetAsciiWord(line, " \t", key);
    labels_copy_out(buffer, room, key);
    return 1;
}

int LibGetLabelHTML(const char *title, char *buffer, const char *label, std::size_t room) {
    if (!title || !buffer || room == 0) return 0;
    char line[LIB_LINE_SIZE];
    if (!labels_find_line(title, label, title, line)) return 0;
    // Key, label text, then what follows the label's closing double quote.
    char key[LIB_LINE_SIZE], text[LIB_LINE_SIZE], page[LIB_LINE_SIZE];
    char *cursor = line;
    LibGetToken(&cursor, key, ' ');
    LibGetToken(&cursor, text, '"');
    LibGetToken(&cursor, page, '"');
    labels_copy_out(buffer, room, page);
    return 1;
}
