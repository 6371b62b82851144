// Shared pieces of the settings and control tests: an install root in a
// temporary folder and the host name the daemons use.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace ctest_support {

inline std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    if (char *dot = std::strchr(name, '.')) *dot = '\0';
    return name;
}

// An install root with its folders and the staged catalogues.
class InstallRoot {
  public:
    InstallRoot() {
        for (const char *sub : {"bin", "settings", "tmp", "logs", "data"})
            std::filesystem::create_directories(dir_.path() + "/" + sub);
        std::filesystem::create_directory_symlink(vtest::StageRoot() + "/db", dir_.path() + "/db");
    }
    const std::string &path() const { return dir_.path(); }
    std::string at(const std::string &relative) const { return dir_.path() + "/" + relative; }

  private:
    vtest::TempDir dir_;
};

// argv for the parsers: argv[0] is the program.
class Args {
  public:
    Args(std::initializer_list<std::string> words) : words_(words) {
        words_.insert(words_.begin(), "program");
        for (std::string &w : words_) pointers_.push_back(w.data());
        pointers_.push_back(nullptr);
    }
    char **argv() { return pointers_.data(); }
    int argc() const { return static_cast<int>(words_.size()); }

  private:
    std::vector<std::string> words_;
    std::vector<char *> pointers_;
};

}  // namespace ctest_support
