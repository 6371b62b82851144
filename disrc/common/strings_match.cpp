// Regular-expression matching of names against pattern lists.
#include "lib_strings.h"

#include <string>
#include <string_view>

#include "lib_regex.h"

int LibMatchExp(const char *pattern, const char *text) {
    if (!pattern || !text) return 0;
    // A compilation error leaves no valid pattern, which the matcher answers
    // for itself; its message is not needed here.
    _re_comp(pattern);
    return _re_exec(text);
}

int LibMatchImageString(int first, int last, char **entries, const char *name) {
    if (!entries || !name) return 0;
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
        const char *entry = entries[i];
        if (!entry || !*entry) continue;
        if (std::string_view(entry) == "*") return 1;
        std::string words = entry;
        for (char &c : words)
            if (c == ',') c = ' ';
        std::size_t pos = words.find_first_not_of(" \t");
        while (pos != std::string::npos) {
            std::size_t end = words.find_first_of(" \t", pos);
            if (end == std::string::npos) end = words.size();
            const std::string word = words.substr(pos, end - pos);
            if (const int answer = LibMatchExp(word.c_str(), name)) return answer;
            pos = words.find_first_not_of(" \t", end);
        }
    }
    return 0;
}
