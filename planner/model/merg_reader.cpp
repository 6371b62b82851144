// The MERG reader: the header check, the words of the '~'-separated file,
// the declarations that say which fields each record type carries, the
// staging of every value through the analyzer's MERG layout (di_merg_layout.h:
// each identifier's record type, value count and text room), and the checks
// that a file must pass as a whole before any of it reaches the model.
#include <initializer_list>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cs_measured.h"
#include "di_merg_layout.h"
#include "lib_message.h"
#include "merg_internal.h"

int nprocrecs = 0, old_ver = 0, config_desc_exists = 0;
CsNode *measnode = nullptr;
CsServer *measserver = nullptr;
CsDisk *measdisk = nullptr;
CsClassDef *measclass = nullptr;

namespace {

inline constexpr std::size_t READER_WORD_ROOM = 1023;
inline constexpr int READER_TYPES = 100;
inline constexpr int READER_DECLARE = 21;
inline constexpr int READER_MAJOR = 5;

std::string reader_last_node;

// Words of a MERG file: a word ends at '~', at a newline or at the end of
// the file; a backslash drops the character after it (so "\" at a line end
// continues the word on the next line); carriage returns are dropped. Each
// word knows the physical line it began on and what ended it.
class ReaderWords {
  public:
    explicit ReaderWords(std::string_view text) : text_(text) {}

    // The next word; false when it ended at the end of the file.
    bool Next(std::string &word) {
        word.clear();
        begin_line_ = line_;
        bool begun = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '\\') {
                while (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
                if (pos_ < text_.size() && text_[pos_++] == '\n') ++line_;
                while (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
                continue;
            }
            if (c == '\r') continue;
            if (!begun) begin_line_ = line_;
            begun = true;
            if (c == '~' || c == '\n') {
                line_ += c == '\n';
                end_ = c;
                return true;
            }
            if (word.size() < READER_WORD_ROOM + 1) word += c;
        }
        end_ = '\0';
        return false;
    }
    // The physical line (from 1) the last word began on.
    int Line() const { return begin_line_; }
    // What ended the last word: '~', '\n', or '\0' for the end of the file.
    char End() const { return end_; }
    bool AtEnd() const { return pos_ >= text_.size(); }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1, begin_line_ = 1;
    char end_ = '\0';
};

long long reader_integer(const std::string &word) { return std::strtoll(word.c_str(), nullptr, 10); }

// Where a field's values are staged: the layout's field, the staging record
// (the record type that holds it; image statistics 29 and image disk 30
// stage in the process and process-disk records 8 and 23) and its place
// there (the image fields 7xx take the places of 4xx).
struct ReaderRow {
    const MergField *field = nullptr;   // null: an identifier no layout knows
    int record = 0;
    int place = 0;
};

ReaderRow reader_row(int id) {
    int type = 0;
    const MergField *field = MergFieldOf(id, &type);
    // The network-layer records 25 to 28 are not read (their tables repeat
    // identifiers): their values are dropped like unknown ones.
    if (!field || (type >= 25 && type <= 28)) return {};
    if (type == 29) return {field, 8, id - 300};
    if (type == 30) return {field, 23, id - 300};
    return {field, type, id};
}

struct ReaderField {
    ReaderRow row;   // row.field null: read and dropped
    int index;       // position within an array field
};

class ReaderFailure {
  public:
    std::string key;
    std::string what;
};

[[noreturn]] void reader_damaged(const std::string &what) { throw ReaderFailure{"MERG_DAMAGED", what}; }

// Damage at a place of the file: its line and the field ("field 433",
// "record type 8", "the record type").
[[noreturn]] void reader_damaged_at(int line, const std::string &field, const std::string &what) {
    reader_damaged("line " + std::to_string(line) + ", " + field + ": " + what);
}

std::string reader_field(int id) { return "field " + std::to_string(id); }

// A word as a message shows it: at most 40 characters, a byte that is no
// printable character as "\xNN" (a NUL would end the message there).
std::string reader_quoted(const std::string &word) {
    std::string shown = "\"";
    for (std::size_t i = 0; i < word.size() && i < 40; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown + (word.size() > 40 ? "...\"" : "\"");
}

// The whole file; false with errno set when it cannot be opened or read.
bool reader_read_file(const char *path, std::string &text) {
    std::FILE *in = path ? std::fopen(path, "rb") : nullptr;
    if (!in) return false;
    text.clear();
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
    const int failed = std::ferror(in) ? (errno ? errno : EIO) : 0;
    std::fclose(in);
    errno = failed;
    return failed == 0;
}

// A file that cannot be read: "not found" only when it is not there.
void reader_report_unreadable(const char *path, int error) {
    if (error == ENOENT) LibMessage("FILE_NOT_FOUND", path ? path : "");
    else LibMessage("MERG_UNREADABLE", path ? path : "", std::strerror(error ? error : EIO));
}

// A value checked against its field's kind: a number field holds a whole
// number of that kind (a field with a text room is read as a text too, such
// as the command, 458, which the analyzer writes as a number).
MergValue reader_value_of(const MergField &def, const std::string &word, int line) {
    MergValue value;
    if (def.kind == MergKind::Int && def.room == 0 && !MergParseInteger(word, &value.i))
        reader_damaged_at(line, reader_field(def.id), reader_quoted(word) + " is not a whole number");
    if (def.kind == MergKind::Int && def.room > 0 && !MergParseInteger(word, &value.i)) value.i = 0;
    if (def.kind == MergKind::Real && !MergParseReal(word, &value.r))
        reader_damaged_at(line, reader_field(def.id), reader_quoted(word) + " is not a number");
    return value;
}

// A record type or identifier word: a whole number.
long long reader_number_word(const std::string &word, int line, const char *what) {
    long long v = 0;
    if (!MergParseInteger(word, &v)) reader_damaged_at(line, what, reader_quoted(word) + " is not a number");
    return v;
}

// Parses a whole file into its records; throws ReaderFailure on damage.
// Every record stands on its own line and carries exactly the values its
// declaration gives, each of its field's kind; the counts the file
// announces (the per-disk records of each process, 405, and the process
// records of the file, 111) match the records that follow; the last record
// ends with its line.
class ReaderParse {
  public:
    ReaderParse(std::string_view text, bool image_pass, MergFile &file)
        : words_(text), image_pass_(image_pass), file_(file) {
        staging_[5][288] = {MergValue{-1, -1.0, {}}};
        staging_[6][306] = {MergValue{-1, -1.0, {}}};
    }

    void Run() {
        Header();
        while (!words_.AtEnd()) {
            words_.Next(word_);
            const int line = words_.Line();
            if (words_.End() == '\0') reader_damaged_at(line, "the record type", "the file ends inside a record");
            if (word_.empty() && words_.End() == '\n') continue;   // a blank line
            const long long type = reader_number_word(word_, line, "the record type");
            if (type < 0 || type >= READER_TYPES)
                reader_damaged_at(line, "the record type", std::to_string(type) + " is not a record type");
            if (type == READER_DECLARE) Declaration(line);
            else Record(static_cast<int>(type), line);
        }
        ClosePerDisk();
        if (processes_announced_ >= 0 && processes_ != processes_announced_)
            reader_damaged_at(counters_line_, reader_field(111),
                              "the file counters announce " + std::to_string(processes_announced_) +
                                  " process records and the file holds " + std::to_string(processes_));
    }

  private:
    // "10~<major>~<minor>~<node name>" on a line of its own.
    void Header() {
        long long marker = 0, major = 0, minor = 0;
        words_.Next(word_);
        if (!MergParseInteger(word_, &marker) || marker != 10) throw ReaderFailure{"INVLD_MERG", ""};
        words_.Next(word_);
        if (!MergParseInteger(word_, &major)) throw ReaderFailure{"INVLD_MERG", ""};
        words_.Next(word_);
        if (!MergParseInteger(word_, &minor)) throw ReaderFailure{"INVLD_MERG", ""};
        file_.major = static_cast<int>(major);
        file_.minor = static_cast<int>(minor);
        const bool whole = words_.Next(word_);
        if (!whole || words_.End() != '\n')
            reader_damaged_at(1, "the header",
                              whole ? "it carries more than four values" : "the file ends inside the header");
        old_ver = file_.minor == 1 ? 1 : 0;
    }

    // "21~<type>~<id>~<id>...": the fields of a record type, appended to
    // what earlier declarations of the type gave.
    void Declaration(int line) {
        if (words_.End() != '~') reader_damaged_at(line, "a declaration", "no record type is declared");
        words_.Next(word_);
        const long long type = reader_number_word(word_, line, "the declared record type");
        if (type < 0 || type >= READER_TYPES)
            reader_damaged_at(line, "the declared record type", "declaration of record type " + std::to_string(type));
        auto &chain = chains_[static_cast<std::size_t>(type)];
        while (words_.End() == '~') {
            words_.Next(word_);
            const long long id = reader_number_word(word_, words_.Line(), "a declared identifier");
            if (id < 100 || id > INT32_MAX)
                reader_damaged_at(words_.Line(), "a declared identifier",
                                  std::to_string(id) + " is not a field identifier");
            const ReaderRow row = reader_row(static_cast<int>(id));
            int index = 0;
            if (row.field && !chain.empty() && chain.back().row.field == row.field) index = chain.back().index + 1;
            if (row.field && index >= row.field->count)
                reader_damaged("field " + std::to_string(id) + " declared more than " +
                               std::to_string(row.field->count) + " times");
            chain.push_back({row, index});
        }
        if (words_.End() == '\0')
            reader_damaged_at(words_.Line(), "a declared identifier", "the file ends inside a declaration");
    }

    // One value of a record's line; false when the line ended before it.
    bool NextValue(const std::string &where) {
        if (words_.End() != '~') return false;
        words_.Next(word_);
        if (words_.End() == '\0') reader_damaged_at(words_.Line(), where, "the file ends inside the record");
        if (word_.size() > READER_WORD_ROOM) reader_damaged("a value longer than 1023 characters");
        return true;
    }

    void Record(int type, int line) {
        if (type != 23) ClosePerDisk();
        const bool image = type == 29 || type == 30;
        const auto &chain = chains_[static_cast<std::size_t>(type)];
        // A type-29 record of a file up to version 5.4 carries four more
        // words after its declared fields.
        const std::size_t extra = type == 29 && file_.major <= 5 && file_.minor <= 4 ? 4 : 0;
        const std::size_t expected = chain.size() + extra;
        const std::string record_type = "record type " + std::to_string(type);
        std::size_t carried = 0;
        auto too_few = [&] {
            reader_damaged_at(words_.Line(), record_type,
                              "it carries " + std::to_string(carried) + " values where its declaration gives " +
                                  std::to_string(expected));
        };
        long long per_disk = -1;
        for (const ReaderField &field : chain) {
            const MergField *def = field.row.field;
            if (!NextValue(def ? reader_field(def->id) : record_type)) too_few();
            ++carried;
            if (!def) continue;   // an identifier no layout knows: dropped
            MergValue value = reader_value_of(*def, word_, words_.Line());
            if (type == 8 && def->id == 405) per_disk = Count(value.i, 405);
            if (type == 1 && def->id == 111) {
                processes_announced_ = Count(value.i, 111);
                counters_line_ = words_.Line();
            }
            if (!image_pass_ || image) Stage(field, *def, std::move(value));
        }
        for (std::size_t i = 0; i < extra; ++i, ++carried)
            if (!NextValue(record_type)) too_few();
        if (words_.End() == '~')
            reader_damaged_at(words_.Line(), record_type,
                              "it carries more values than the " + std::to_string(expected) + " its declaration gives");
        if (type == 8) {
            ++processes_;
            per_disk_line_ = line;
            per_disk_announced_ = per_disk;
            per_disk_seen_ = 0;
        } else if (type == 23) {
            ++per_disk_seen_;
        }
        if (image_pass_ == image && type > 0) Keep(type, line);
    }

    long long Count(long long value, int id) const {
        if (value < 0) reader_damaged_at(words_.Line(), reader_field(id), "a count of " + std::to_string(value));
        return value;
    }

    // The value into its place of the staging record, its text cut to the
    // field's room.
    void Stage(const ReaderField &field, const MergField &def, MergValue value) {
        const auto room = static_cast<std::size_t>(def.room);
        if (def.id == 287 && word_.size() > room) reader_damaged("an attached device name longer than 32 characters");
        value.t = room > 0 ? word_.substr(0, room) : word_;
        auto &slot = staging_[field.row.record][field.row.place];
        if (slot.size() < static_cast<std::size_t>(def.count)) slot.resize(static_cast<std::size_t>(def.count));
        slot[static_cast<std::size_t>(field.index)] = std::move(value);
    }

    // The completed record, as its staging record stands now.
    void Keep(int type, int line) {
        const int stage = type == 29 ? 8 : type == 30 ? 23 : type;
        MergRecord record;
        record.type = type;
        record.line = line;
        record.values = staging_[stage];
        record.counters = counters_;
        record.collection = collection_;
        if (type == 1) counters_ = static_cast<int>(file_.records.size());
        if (type == 2) collection_ = static_cast<int>(file_.records.size());
        file_.records.push_back(std::move(record));
    }

    // The per-disk records that followed the last process record against
    // the number it announced.
    void ClosePerDisk() {
        if (per_disk_announced_ >= 0 && per_disk_seen_ != per_disk_announced_)
            reader_damaged_at(per_disk_line_, reader_field(405),
                              "the process record announces " + std::to_string(per_disk_announced_) +
                                  " per-disk records and " + std::to_string(per_disk_seen_) + " follow it");
        per_disk_announced_ = -1;
        per_disk_seen_ = 0;
    }

    ReaderWords words_;
    bool image_pass_;
    MergFile &file_;
    std::string word_;
    std::array<std::vector<ReaderField>, READER_TYPES> chains_;
    std::map<int, MergStaging> staging_;
    int counters_ = -1, collection_ = -1;
    long long processes_ = 0, processes_announced_ = -1;
    int counters_line_ = 0;
    int per_disk_line_ = 0;
    long long per_disk_announced_ = -1, per_disk_seen_ = 0;
};

void reader_parse(std::string_view text, bool image_pass, MergFile &file) { ReaderParse(text, image_pass, file).Run(); }

// The texts that become names of the model's records: none holds a
// character its record cannot carry ('=' in any name, ':' in a node,
// adapter, bus or server name).
void reader_check_names(const MergRecord &r) {
    struct Name {
        int type, id;
        const char *refused;
    };
    static const Name names[] = {{3, 204, ":="}, {5, 284, ":="}, {5, 286, ":="}, {6, 305, ":="}, {7, 345, "="}};
    for (const Name &n : names) {
        if (r.type != n.type) continue;
        const std::string text = MergText(r, n.id);
        if (text.find_first_of(n.refused) != std::string::npos)
            reader_damaged_at(r.line, reader_field(n.id),
                              "the name " + reader_quoted(text) + " holds '" + n.refused[0] +
                                  (n.refused[1] ? std::string("' or '") + n.refused[1] : std::string()) +
                                  "', which the model cannot carry");
    }
}

// What the builders will need, checked before anything is built: every
// record has a node to attach to, the node's OS and period are usable, its
// names can be carried, and every user, disk, image and client number lies
// within what is sized.
void reader_check(const MergFile &file, bool image_pass) {
    MergBuild probe{file};
    bool have_node = false;
    int os = 0;
    long long users = 0, disks = 0, images = 0, clients = -1;
    int processes = 0;
    auto in_range = [](long long value, long long size, const char *what) {
        if (value < 0 || value >= size) reader_damaged(std::string(what) + " " + std::to_string(value) + " out of range");
    };
    for (const MergRecord &r : file.records) {
        reader_check_names(r);
        const MergRecord *counters = probe.Counters(r);
        if (r.type == 1) {
            images = std::max(MergInt(r, 111), MergInt(r, 112)) + 2;
            continue;
        }
        if (r.type == 2 || r.type == 36) continue;
        if (r.type == 3) {
            os = static_cast<int>(MergInt(r, 174));
            if (!MergKnownOs(os)) throw ReaderFailure{"FATBUG", "Unknown OS"};
            if (MergElapsed(probe, r) <= 0.0) throw ReaderFailure{"FATBUG", "Zero Elapse Time"};
            users = (counters ? std::max(MergInt(*counters, 111), 0LL) : 0) + 2;
            disks = (counters ? std::max(MergInt(*counters, 108), 0LL) : 0) + 2;
            have_node = true;
            continue;
        }
        if (!have_node && !image_pass) {
            if (r.type == 4 || r.type == 5 || r.type == 6 || r.type == 7 || r.type == 8 || r.type == 9 ||
                r.type == 20 || r.type == 22 || r.type == 23 || (r.type >= 31 && r.type <= 33))
                reader_damaged("record " + std::to_string(r.type) + " before the node record");
            continue;
        }
        switch (r.type) {
        case 8:
            in_range(MergUser(MergInt(r, 402), os), users, "user number");
            ++processes;
            break;
        case 20: in_range(MergInt(r, 651), images, "image number"); break;
        case 22: in_range(MergUser(MergInt(r, 671), os), users, "user number"); break;
        case 23:
            in_range(MergUser(MergInt(r, 477), os), users, "user number");
            in_range(MergInt(r, 478), disks, "disk number");
            break;
        case 32: clients = MergInt(r, 834) + 1; break;
        case 31:
            if (clients >= 0) in_range(MergInt(r, 801), clients, "client number");
            break;
        default: break;
        }
    }
    if (!image_pass && processes < 1) throw ReaderFailure{"NO_PROCESSES", ""};
}

// The number of the file's last line: where a file cut short ends.
long reader_last_line(std::string_view text) {
    long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++lines;
    return lines;
}

void reader_report(const ReaderFailure &failure, const MergFile &file, std::string_view text) {
    if (failure.key == "NO_PROCESSES")
        LibMessage("MERG_DAMAGED", file.path.c_str(),
                   ("it ends at line " + std::to_string(reader_last_line(text)) + " before any process record").c_str());
    else if (failure.key == "INVLD_MERG")
        LibMessage("INVLD_MERG", file.major, file.minor, READER_MAJOR);
    else if (failure.key == "FATBUG")
        LibMessage("FATBUG", failure.what.c_str());
    else
        LibMessage(failure.key.c_str(), file.path.c_str(), failure.what.c_str());
}

int reader_load(const std::string &text, const char *path, int image_pass, const char *node_name) {
    MergFile file;
    file.path = path ? path : "";
    try {
        reader_parse(text, image_pass != 0, file);
        reader_check(file, image_pass != 0);
    } catch (const ReaderFailure &failure) {
        reader_report(failure, file, text);
        return 0;
    }
    if (!global_list) LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    measlist = global_list;
    CsScenarioList *saved_cur = cur_list;
    cur_list = measlist;
    MergBuild build{file};
    build.image_pass = image_pass != 0;
    if (build.image_pass) {
        build.node = node_name ? CsFind(measlist->nodes, node_name) : node_ptr;
        if (!build.node) {
            cur_list = saved_cur;
            LibMessage("NODE_NOT_FOUND", node_name ? node_name : "");
            return 0;
        }
    }
    nprocrecs = 0;
    for (const MergRecord &record : file.records) {
        const int built = MergBuildRecord(build, record);
        if (record.type == 8 && built) ++nprocrecs;
    }
    if (build.image_pass) {
        cur_list = saved_cur;
        return 1;
    }
    mergFinishNode(build);
    cur_list = global_list;
    cur_list->state = 1;
    if (build.node) LibRenumber(build.node->servers);
    if (!measnode) measnode = cur_list->nodes;
    if (!measserver) measserver = cur_list->servers;
    if (!measdisk) measdisk = cur_list->disks;
    if (!measclass) measclass = cur_list->class_defs;
    dirty_model = 1;
    return 1;
}

const MergValue *reader_value(const MergRecord &record, int id, int index) {
    const ReaderRow row = reader_row(id);
    if (!row.field) return nullptr;
    const auto it = record.values.find(row.place);
    if (it == record.values.end() || index < 0 || static_cast<std::size_t>(index) >= it->second.size())
        return nullptr;
    return &it->second[static_cast<std::size_t>(index)];
}

}  // namespace

long long MergInt(const MergRecord &record, int id, int index) {
    const MergValue *value = reader_value(record, id, index);
    return value ? value->i : 0;
}

double MergReal(const MergRecord &record, int id, int index) {
    const MergValue *value = reader_value(record, id, index);
    return value ? value->r : 0.0;
}

std::string MergText(const MergRecord &record, int id, int index) {
    const MergValue *value = reader_value(record, id, index);
    return value ? value->t : std::string();
}

int MergCount(const MergRecord &record, int id) {
    const ReaderRow row = reader_row(id);
    const auto it = row.field ? record.values.find(row.place) : record.values.end();
    return it == record.values.end() ? 0 : static_cast<int>(it->second.size());
}

int readVersion(const char *path, int *major, int *minor, char * /*work*/, char *name, int *marker) {
    std::FILE *file = path ? std::fopen(path, "r") : nullptr;
    if (!file) {
        reader_report_unreadable(path, path ? errno : ENOENT);
        return 0;
    }
    char head[4096] = {};
    const std::size_t got = std::fread(head, 1, sizeof head - 1, file);
    const int error = std::ferror(file) ? (errno ? errno : EIO) : 0;
    std::fclose(file);
    if (error) {
        reader_report_unreadable(path, error);
        return 0;
    }
    ReaderWords words(std::string_view(head, got));
    std::string word;
    words.Next(word);
    const long long mark = reader_integer(word);
    int ma = 0, mi = 0;
    if (mark == 10) {
        words.Next(word);
        ma = static_cast<int>(reader_integer(word));
        words.Next(word);
        mi = static_cast<int>(reader_integer(word));
    }
    // Version 5 is the only one there is a reader for.
    if (mark != 10 || ma < READER_MAJOR || ma > READER_MAJOR || mi < 0) {
        LibMessage("INVLD_MERG", ma, mi, READER_MAJOR);
        return 0;
    }
    words.Next(word);
    if (major) *major = ma;
    if (minor) *minor = mi;
    if (marker) *marker = static_cast<int>(mark);
    if (name) std::snprintf(name, 128, "%s", word.c_str());
    return 1;
}

int LibReadCDMNodename(const char *path, char *name) {
    char buffer[128] = {};
    int major = 0, minor = 0, marker = 0;
    if (!readVersion(path, &major, &minor, nullptr, buffer, &marker)) return 0;
    if (!buffer[0]) {
        LibMessage("INVLD_MERG", major, minor, READER_MAJOR);
        return 0;
    }
    if (name) std::strcpy(name, buffer);
    return 1;
}

int CsReadCdm(const char *path, int /*pass_on*/) {
    measlist = global_list;
    char name[128] = {};
    int major = 0, minor = 0, marker = 0;
    if (!readVersion(path, &major, &minor, nullptr, name, &marker)) return 0;
    if (minor < 1 || minor > 4) {
        LibMessage("INVLD_MERG", major, minor, READER_MAJOR);
        return 0;
    }
    std::string text;
    if (!reader_read_file(path, text)) {
        reader_report_unreadable(path, errno);
        return 0;
    }
    const int result = reader_load(text, path, 0, nullptr);
    if (measlist) {
        int logical = 0;
        for (CsDisk *disk = measlist->disks; disk; disk = disk->Next()) logical += disk->Disk()->diskset_size != -1;
        max_clu_disk = measlist->disk_count = logical;
    }
    return result;
}

int CsReadMerg(FILE *file, int /*pass_on*/, int image_pass, const char *node) {
    if (!file) return 0;
    std::string text;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    return reader_load(text, "", image_pass, node);
}

const char *GetNodeNameInMemory() { return reader_last_node.c_str(); }

int CsMergUserCount(const char *path) {
    std::string text;
    if (!path || !reader_read_file(path, text)) return -1;
    MergFile file;
    const int saved_old_ver = old_ver;
    int count = -1;
    try {
        reader_parse(text, false, file);
        reader_check(file, false);
        for (const MergRecord &record : file.records)
            if (record.type == 1) count = static_cast<int>(MergInt(record, 111));
    } catch (const ReaderFailure &) {
        count = -1;
    }
    old_ver = saved_old_ver;
    return count;
}

void CsSetNodeNameInMemory(const std::string &name) { reader_last_node = name; }

void CsMeasuredReset() {
    CsFreeCdmProcRecords();
    image_list.clear();
    for (auto *table : {&node_list, &merg_list, &clas_list, &node_name}) table->clear();
    nevu_fname.clear();
    std::fill(std::begin(coef), std::end(coef), 0.0);
    nprocrecs = old_ver = config_desc_exists = 0;
    measnode = nullptr;
    measserver = nullptr;
    measdisk = nullptr;
    measclass = nullptr;
    swapper_num = 0;
    reader_last_node.clear();
    pwrk_pc_clients.clear();
    pwrk_client_count = 0;
    pwrk_xfer_size = 0;
    std::fill(std::begin(pwrk_cache), std::end(pwrk_cache), 0.0);
    current_domain = "Global";
}
