// Edits of a MERG file's text for the what-if tests.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace wtest {

// The MERG text with continuation lines joined and the fields of the disk
// record of `disk` (field 345) set as given.
inline std::string WithDiskFields(const std::string &merg, const std::string &disk,
                           const std::vector<std::pair<int, std::string>> &fields) {
    std::string text;
    for (std::size_t i = 0; i < merg.size(); ++i) {
        if (merg[i] == '\\' && i + 1 < merg.size() && merg[i + 1] == '\n') {
            ++i;
            continue;
        }
        text += merg[i];
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto split = [](const std::string &line) {
        std::vector<std::string> words;
        std::string word;
        std::istringstream s(line);
        while (std::getline(s, word, '~')) words.push_back(word);
        if (!line.empty() && line.back() == '~') words.emplace_back();
        return words;
    };
    std::vector<std::string> ids;
    for (const std::string &line : lines)
        if (line.rfind("21~7~", 0) == 0) ids = split(line.substr(5));
    auto position = [&](int id) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == std::to_string(id)) return i + 1;
        return std::size_t{0};
    };
    std::string out;
    for (std::string &line : lines) {
        if (line.rfind("7~", 0) == 0) {
            std::vector<std::string> words = split(line);
            if (words.size() > position(345) && words[position(345)] == disk) {
                for (const auto &[id, value] : fields) words.at(position(id)) = value;
                line.clear();
                for (std::size_t i = 0; i < words.size(); ++i) line += (i ? "~" : "") + words[i];
            }
        }
        out += line + "\n";
    }
    return out;
}

// The shipped sample's MERG text with the disks sd0 and sd2 of a known model
// (disk database index 3) and sd1 of a model no database knows.
inline std::string SampleWithOneUnknownDisk(const std::string &sample) {
    std::string text = WithDiskFields(sample, "sd0", {{333, "3"}});
    text = WithDiskFields(text, "sd2", {{333, "3"}});
    return WithDiskFields(text, "sd1", {{333, "0"}, {346, "QX9000"}});
}

}  // namespace wtest
