/*
 * Builds a log in memory, one byte string per section, and puts a line with the section sizes in
 * front when the bytes are asked for. Records get their body from body_of and their 16 leading
 * bytes from Head, and land at the end of the last section started. StandardLog drives the same
 * writer to make a fixed log, in which the records with data come after the id and scale lists
 * that describe their cells.
 */
#include "mw_log_fixture.h"

#include <fstream>
#include <stdexcept>

namespace mwfix {

namespace {

void put32(std::string &out, std::int32_t v) {
    // The cast to unsigned keeps the shifts well defined for negative values: -1 gives four bytes
    // of FF. 18000, which is 0x4650, gives 00 00 46 50.
    const auto u = static_cast<std::uint32_t>(v);
    out.push_back(static_cast<char>(u >> 24));
    out.push_back(static_cast<char>(u >> 16));
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u));
}

std::string body_of(const std::vector<Cell> &cells) {
    std::string body;
    for (const Cell &c : cells) {
        if (c.width == 0) {
            put32(body, c.number);
        } else {
            // Cut first, then padded, so that a text takes up exactly its width whatever its
            // length: "DSK" in 4 becomes "DSK" and one blank, and an empty text in 100 becomes 100
            // blanks.
            std::string t = c.text.substr(0, static_cast<std::size_t>(c.width));
            t.resize(static_cast<std::size_t>(c.width), ' ');
            body += t;
        }
    }
    return body;
}

}  // namespace

LogWriter &LogWriter::Section() {
    sections_.emplace_back();
    return *this;
}

LogWriter &LogWriter::Head(std::int32_t length, std::int32_t type, std::time_t t) {
    // back() on an empty vector is undefined, so a first record without Section() opens one here.
    if (sections_.empty()) Section();
    std::string &s = sections_.back();
    put32(s, length);
    put32(s, type);
    put32(s, static_cast<std::int32_t>(t));
    put32(s, 0);
    return *this;
}

LogWriter &LogWriter::Raw(const std::string &bytes) {
    if (sections_.empty()) Section();
    sections_.back() += bytes;
    return *this;
}

LogWriter &LogWriter::Record(std::int32_t type, std::time_t t, const std::vector<Cell> &cells) {
    const std::string body = body_of(cells);
    // The length counts the head as well: three ids make a body of 12 bytes and a length of 28.
    Head(static_cast<std::int32_t>(body.size() + 16), type, t);
    return Raw(body);
}

LogWriter &LogWriter::Title(std::int32_t gmt, std::int32_t summer, const std::string &node,
                            const std::string &version, std::time_t t) {
    return Record(-1, t,
                  {Int(0), Int(0), Int(gmt), Int(summer), Text(node, 40), Text(version, 16), Text("title", 72),
                   Text("", 100)});
}

LogWriter &LogWriter::IdList(const std::vector<std::int32_t> &ids) {
    std::vector<Cell> cells;
    for (std::int32_t id : ids) cells.push_back(Int(id));
    return Record(-2, 0, cells);
}

LogWriter &LogWriter::ScaleList(const std::vector<std::int32_t> &scales) {
    std::vector<Cell> cells;
    for (std::int32_t s : scales) cells.push_back(Int(s));
    return Record(-3, 0, cells);
}

LogWriter &LogWriter::FirstLine(const std::string &line) {
    first_line_ = line;
    own_line_ = true;
    return *this;
}

std::string LogWriter::Bytes() const {
    std::string line;
    if (own_line_) {
        // Written as it is, with no line break added; the caller has to include one if the line
        // needs it.
        line = first_line_;
    } else {
        // The sizes leave out this line itself: sections of 260 and 84 bytes give "260~84".
        // Without sections only the line break remains.
        for (std::size_t i = 0; i < sections_.size(); ++i)
            line += (i ? "~" : "") + std::to_string(sections_[i].size());
        line += "\n";
    }
    for (const std::string &s : sections_) line += s;
    return line;
}

void LogWriter::Write(const std::string &path) const {
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = Bytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

LogWriter StandardLog(std::time_t base, const StandardOptions &o) {
    LogWriter w;
    // Section 0: title, configuration, GLOBAL.
    w.Section().Title(18000, 0, o.title_node, o.version, base);
    // Ids, scales and the cells of the next record match by position, 12 of each here; a change to
    // one list needs the same change in the others.
    w.IdList({10001, 10006, 13010, 13011, 13012, 13013, 13014, 13015, 13016, 13017, 13301, 13020});
    w.ScaleList({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1});
    w.Record(4, base,
             {Text("CFG", 4), Int(static_cast<std::int32_t>(base)), Text("hpnode.example.com", 40),
              Text(o.version, 24), Int(7), Text(o.os_name, 12), Text("B.11.11", 12), Text("U", 12),
              Text("9000/800", 12), Int(o.cpu_count), Int(2048000), Int(204800)});
    // The 0 in third place has no cell in the records, so 14 ids stand over 13 cells: the third
    // cell, sys, falls on 10111 and the fourth, user10, on 10113 with scale 10.
    std::vector<std::int32_t> gids = {10001, 10006, 0,     10111, 10113, 10115, 10117,
                                      10119, 10121, 10123, 10127, 10310, 10320, 10321};
    std::vector<std::int32_t> gscales = {0, 0, 0, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    if (o.extra_global_id) {
        gids.push_back(o.extra_global_id);
        gscales.push_back(1);
    }
    w.IdList(gids).ScaleList(gscales);
    auto global = [&](std::time_t t, int sys, int user10, int nice, int real, int csw, int intr, int idle,
                      int active, int kernel, int free) {
        std::vector<Cell> cells = {Text("GBL", 4), Int(static_cast<std::int32_t>(t)), Int(sys), Int(user10),
                                   Int(nice),       Int(real),  Int(csw),  Int(intr),  Int(idle),
                                   Int(0),          Int(active), Int(kernel), Int(free)};
        // Keeps the record in step with the lists, which grew by one id and one scale above.
        if (o.extra_global_id) cells.push_back(Int(1));
        w.Record(1, t, cells);
    };
    global(base, 99, 990, 9, 9, 9, 9, 9, 90, 9, 1);
    global(base + 300, 30, 1500, 15, 3, 6, 9, 87, 70, 5, 10);
    global(base + 600, 60, 900, 0, 0, 0, 0, 150, 50, 10, 20);
    if (o.trap_after_global) w.Head(16 + 4, 5, base + 900).Raw("trap");

    // Section 1: DISK DEVICE.
    w.Section().IdList({10001, 10006, 14012, 14224, 14226, 14255, 14297, 14298});
    w.ScaleList({0, 0, 0, 1, 1, 1, 1, 1});
    auto disk = [&](std::time_t t, const char *name, int reads, int writes, int total, int busy, int service) {
        w.Record(7, t,
                 {Text("DSK", 4), Int(static_cast<std::int32_t>(t)), Text(name, 40), Int(reads), Int(writes),
                  Int(total), Int(busy), Int(service)});
    };
    // disk.1 has reads and writes with a total of 0, disk.2 only a total, so both forms occur. The
    // last record, at base + 900, lies after the last GLOBAL one at base + 600.
    disk(base + 300, "disk.1", 3000, 1500, 0, 40, 7);
    disk(base + 300, "disk.2", 0, 0, 600, 10, 3);
    disk(base + 600, "disk.1", 600, 300, 0, 20, 5);
    disk(base + 900, "disk.1", 3000, 3000, 0, 90, 9);

    // Section 2: PROCESS.
    w.Section().IdList({10006, 12012, 12016, 12014, 12010, 12013, 12017, 12007, 12111, 12113, 12102, 12230, 12232,
                        12316, 12315, 12310, 12311});
    // 17 scales for 17 ids and 17 cells. These records start with the time and have no tag text
    // before it; pageins2 falls on 12316, the one id with scale 2.
    w.ScaleList({0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1});
    auto proc = [&](std::time_t t, const char *command, const char *user, int pid, int priority, int seconds,
                    int usr, int sys, int total, int reads, int writes, int pageins2, int minor, int rss, int vss) {
        w.Record(3, t,
                 {Int(static_cast<std::int32_t>(t)), Text(command, 16), Text(user, 16), Text("dba", 4), Int(pid),
                  Int(1), Int(priority), Int(seconds), Int(usr), Int(sys), Int(total), Int(reads), Int(writes),
                  Int(pageins2), Int(minor), Int(rss), Int(vss)});
    };
    proc(base + 300, "dbserver", "oracle", 100, 20, 300, 30, 10, 0, 2, 1, 1, 1, 1000, 3000);
    proc(base + 300, "httpd", "www", 200, 10, 0, 0, 0, 12, 0, 0, 0, 0, 2000, 4000);
    proc(base + 300, "kernel idle", "root", 0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    proc(base + 300, "kernel idle", "root", 0, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    proc(base + 600, "dbserver", "oracle", 100, 30, 300, 15, 5, 0, 0, 0, 0, 0, 3000, 5000);
    proc(base + 600, "httpd", "www", 200, 10, 300, 0, 15, 0, 0, 0, 0, 0, 2000, 4000);

    // Section 3: LVOLUME, and the kinds that are read and not kept.
    w.Section().IdList({10001, 10006, 15026, 15282, 15284}).ScaleList({0, 0, 0, 1, 1});
    w.Record(8, base + 300, {Text("LV", 4), Int(static_cast<std::int32_t>(base + 300)), Text("/dev/vg00/lvol1", 20),
                             Int(4), Int(6)});
    // A second pair of lists inside the section: the records from here on have three cells and go
    // by these ids, no longer by the LVOLUME ones.
    w.IdList({10001, 10006, 10007}).ScaleList({0, 0, 0});
    w.Record(2, base + 300, {Text("APP", 4), Int(static_cast<std::int32_t>(base + 300)), Int(1)});
    w.Record(111, base + 300, {Text("NIF", 4), Int(static_cast<std::int32_t>(base + 300)), Int(1)});
    return w;
}

}  // namespace mwfix
