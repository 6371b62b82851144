// Pieces the three daemons' settings share: the -collect word list, the
// early look for -rootdir, an unknown option that asks for the usage, and
// pointing the directories at a new installation root.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "daemon_rules.h"
#include "option_table.h"

// ---- -collect ------------------------------------------------------------------

// One word of -collect: it sets one class flag of the record to `value`;
// a row without a flag stands for all classes (what that means is the
// daemon's own).
template <typename Record>
struct CollectWord {
    const char *word;
    int minimum;
    int Record::*flag;
    int value;
};

// The first row whose word the text matches; null when none does.
template <typename Record>
const CollectWord<Record> *collect_find(std::span<const CollectWord<Record>> words, OptionCompare compare,
                                        const std::string &text) {
    for (const auto &w : words)
        if (compare(text.c_str(), w.word, w.minimum)) return &w;
    return nullptr;
}

// The value of -collect: a comma-separated list of words, each handled by
// `word` (false stops the list). A list of only commas is handed to `word`
// whole. collect_all is cleared first. 1 every word taken; 0 otherwise.
template <typename Record>
int collect_list(Record &record, OptionCursor &c, bool (*word)(Record &record, const std::string &text)) {
    const char *value = c.value(true);
    if (!value) {
        std::fputs("-collect option requires argument\n", stdout);
        return 0;
    }
    record.collect_all = 0;
    const std::string list(value);
    std::size_t words = 0;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        const std::string text = list.substr(at, end - at);
        at = end + 1;
        if (text.empty()) continue;
        ++words;
        if (!word(record, text)) return 0;
    }
    return words ? 1 : (word(record, list) ? 1 : 0);
}

// ---- Command line ----------------------------------------------------------------

// The value of the first argument that matches -rootdir, before the full
// parse. 1 found; 0 no -rootdir; -1 given without a value (said on standard
// error).
int settings_find_rootdir(char **argv, int argc, OptionCompare compare, int minimum, int &at);

// An argument no row takes: said on standard error; the usage is shown
// after the parse, which goes on.
template <typename Record>
int option_unknown_usage(Record &record, const char *argument) {
    std::fprintf(stderr, "Invalid option ---> %s\n", argument);
    record.usage = 1;
    return 1;
}

// The two banner lines of the agent and the real-time agent.
void settings_banner(const char *program);

// ---- Moving the installation ---------------------------------------------------------

// A directory of the record and the leaf it takes under the root.
template <typename Record, std::size_t Room>
using SettingsDir = std::pair<char (Record::*)[Room], const char *>;

// Points install_dir at `root` and each directory at root/leaf (its real
// path when that is a symbolic link). 1 done; 0 when the root is not there
// or a path does not fit, the record then unchanged.
template <typename Record, std::size_t Room>
int settings_update_paths(Record &record, const char *root, std::initializer_list<SettingsDir<Record, Room>> dirs) {
    struct stat info {};
    if (!root || stat(root, &info) != 0) return 0;
    Record next = record;
    if (!daemon_copy(next.install_dir, sizeof next.install_dir, root)) return 0;
    for (const auto &[member, leaf] : dirs) {
        char path[Room];
        if (!daemon_format(path, sizeof path, "%s/%s", root, leaf)) return 0;
        char real[Room];
        const int r = daemon_resolve_softlink(path, real, Room, 0);
        daemon_copy(next.*member, Room, r == 1 ? real : path);
    }
    record = next;
    return 1;
}

// ---- Option values ------------------------------------------------------------------

// A port number option: 1 to 65535, and it starts the daemon. 1 taken; 0
// missing or out of range (said).
int option_port(OptionCursor &c, int &start, int &dest, const char *option);

// A text value stored whole; a value beginning with '`' or too long is
// refused with a message. 1 stored; 0 refused.
int option_store_text(char *dest, std::size_t room, const char *option, const char *value);
