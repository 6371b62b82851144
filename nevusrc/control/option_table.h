// The walk over an option table that every daemon's parser shares: the
// first row whose option the argument matches takes it.
#pragma once

#include <cstdio>
#include <cstring>
#include <span>

struct OptionCursor {
    char **argv;
    int argc;
    int index;   // the argument being handled; a row that takes a value moves past it

    const char *argument() const { return argv[index]; }
    // The next argument as the option's value, or null when there is none
    // (or, with refuse_dash, when it begins with '-').
    const char *value(bool refuse_dash) {
        if (index + 1 >= argc || !argv[index + 1]) return nullptr;
        const char *next = argv[index + 1];
        if (refuse_dash && next[0] == '-') return nullptr;
        ++index;
        return next;
    }
    // The same, with `missing` put on standard error when there is none.
    const char *value_or_say(bool refuse_dash, const char *missing) {
        const char *next = value(refuse_dash);
        if (!next) std::fputs(missing, stderr);
        return next;
    }
};

// A row's flag set to a fixed value; always taken.
inline int option_flag(int &flag, int value) {
    flag = value;
    return 1;
}

template <typename Record>
struct OptionRow {
    const char *name;
    int minimum;
    // 1 taken; 0 the parse fails (the row printed why).
    int (*apply)(Record &record, OptionCursor &cursor);
};

using OptionCompare = int (*)(const char *argument, const char *option, int minimum);

// Walks the arguments from the first. `unknown` handles an argument that no
// row takes (1 go on, 0 fail). Answers 1 when every argument was taken.
template <typename Record>
int option_walk(char **argv, int argc, Record &record, std::span<const OptionRow<Record>> rows,
                OptionCompare compare, int (*unknown)(Record &record, const char *argument)) {
    OptionCursor cursor{argv, argc, 1};
    for (; cursor.index < argc; ++cursor.index) {
        const char *argument = cursor.argument();
        const OptionRow<Record> *taken = nullptr;
        for (const auto &row : rows) {
            if (compare(argument, row.name, row.minimum)) {
                taken = &row;
                break;
            }
        }
        const int ok = taken ? taken->apply(record, cursor) : unknown(record, argument);
        if (!ok) return 0;
    }
    return 1;
}
