// Writes MW binary logs for the tests: a first line of section sizes, then
// big-endian records (16-byte head: length, type, time, 0; then the body).
// Sections are built one after the other; the writer computes their sizes.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace mwfix {

// One field of a body: a big-endian 32-bit integer, or a text padded with
// blanks to its width.
struct Cell {
    std::int32_t number = 0;
    std::string text;
    int width = 0;   // 0: integer
};
inline Cell Int(std::int32_t v) { return Cell{v, {}, 0}; }
inline Cell Text(const std::string &s, int width) { return Cell{0, s, width}; }

class LogWriter {
  public:
    // Starts a new section; records go into the last section started.
    LogWriter &Section();
    // A title record: GMT offset (minus the zone's offset), summer-time
    // flag, node name and version text.
    LogWriter &Title(std::int32_t gmt, std::int32_t summer, const std::string &node, const std::string &version,
                     std::time_t t = 0);
    LogWriter &IdList(const std::vector<std::int32_t> &ids);
    LogWriter &ScaleList(const std::vector<std::int32_t> &scales);
    // A record of `type` whose body is the cells in order.
    LogWriter &Record(std::int32_t type, std::time_t t, const std::vector<Cell> &cells);
    // A head with any length, and any bytes, for damaged logs.
    LogWriter &Head(std::int32_t length, std::int32_t type, std::time_t t);
    LogWriter &Raw(const std::string &bytes);
    // The first line to write instead of the sizes ("" keeps the sizes).
    LogWriter &FirstLine(const std::string &line);

    std::string Bytes() const;
    void Write(const std::string &path) const;

  private:
    std::vector<std::string> sections_;
    std::string first_line_;
    bool own_line_ = false;
};

// The test log: node "hpnode" (HP-UX, 2 processors, 2048 MB), the version
// "UX B.02.02", and data at base + 0, 300, 600 and 900 seconds.
// Sections: 0 title, configuration and GLOBAL; 1 DISK DEVICE; 2 PROCESS;
// 3 LVOLUME, APPLICATION and NETIF.
struct StandardOptions {
    std::string version = "UX B.02.02";
    std::string title_node = "hpnode";
    std::string os_name = "HP-UX";
    std::int32_t cpu_count = 2;
    // A record of an unknown type at the end of the GLOBAL section, which a
    // pass reads only when it does not skip the rest of the section.
    bool trap_after_global = false;
    std::int32_t extra_global_id = 0;   // an id appended to the GLOBAL list
};
LogWriter StandardLog(std::time_t base, const StandardOptions &options = {});

}  // namespace mwfix
