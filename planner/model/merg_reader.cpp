// The MERG reader: the header check, the words of the '~'-separated file,
// the declarations that say which fields each record type carries, the
// staging of every value through the analyzer's MERG layout (di_merg_layout.h:
// each identifier's record type, value count and text room), and the checks
// that a file must pass as a whole before any of it reaches the model.
#include <initializer_list>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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
// continues the word on the next line); carriage returns are dropped.
class ReaderWords {
  public:
    explicit ReaderWords(std::string_view text) : text_(text) {}

    // The next word; false when it ended at the end of the file.
    bool Next(std::string &word) {
        word.clear();
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '\\') {
                while (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
                if (pos_ < text_.size()) ++pos_;
                while (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
                continue;
            }
            if (c == '\r') continue;
            if (c == '~' || c == '\n') return true;
            if (word.size() < READER_WORD_ROOM + 1) word += c;
        }
        return false;
    }
    std::size_t Offset() const { return pos_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

long long reader_integer(const std::string &word) { return std::strtoll(word.c_str(), nullptr, 10); }
double reader_real(const std::string &word) { return std::strtod(word.c_str(), nullptr); }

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

bool reader_read_file(const char *path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Parses a whole file into its records; throws ReaderFailure on damage.
// Answers false when the file ends inside a record.
bool reader_parse(std::string_view text, bool image_pass, MergFile &file) {
    ReaderWords words(text);
    std::string word;
    std::string name;
    words.Next(word);
    const long long marker = reader_integer(word);
    words.Next(word);
    file.major = static_cast<int>(reader_integer(word));
    words.Next(word);
    file.minor = static_cast<int>(reader_integer(word));
    words.Next(name);
    if (marker != 10) throw ReaderFailure{"INVLD_MERG", ""};
    old_ver = file.minor == 1 ? 1 : 0;

    std::array<std::vector<ReaderField>, READER_TYPES> chains;
    std::map<int, MergStaging> staging;
    staging[5][288] = {MergValue{-1, -1.0, {}}};
    staging[6][306] = {MergValue{-1, -1.0, {}}};
    int counters = -1, collection = -1, previous = -1;

    bool more = words.Next(word);
    bool pending = more;
    while (pending) {
        long long v = reader_integer(word);
        if (v == READER_DECLARE) {
            if (!words.Next(word)) return true;
            const long long type = reader_integer(word);
            if (type < 0 || type >= READER_TYPES)
                reader_damaged("declaration of record type " + std::to_string(type));
            auto &chain = chains[static_cast<std::size_t>(type)];
            while ((more = words.Next(word))) {
                const long long id = reader_integer(word);
                if (id < 100) break;
                const ReaderRow row = reader_row(static_cast<int>(id));
                int index = 0;
                if (row.field && !chain.empty() && chain.back().row.field == row.field) index = chain.back().index + 1;
                if (row.field && index >= row.field->count)
                    reader_damaged("field " + std::to_string(id) + " declared more than " +
                                   std::to_string(row.field->count) + " times");
                chain.push_back({row, index});
            }
            pending = more;
            continue;
        }
        int type = 0;
        if (v < 0) reader_damaged("record type " + std::to_string(v));
        if (v < 100) {
            type = static_cast<int>(v);
        } else {
            if (previous < 0) reader_damaged("values before any record type");
            type = previous;
        }
        const bool image = type == 29 || type == 30;
        for (const ReaderField &field : chains[static_cast<std::size_t>(type)]) {
            if (!words.Next(word)) return false;
            if (word.size() > READER_WORD_ROOM) reader_damaged("a value longer than 1023 characters");
            const MergField *def = field.row.field;
            if (!def || (image_pass && !image)) continue;
            // The value as the field's kind reads it, and its text cut to the
            // field's room (a value the writer gives as a number may be read
            // as a text, such as the command, 458).
            MergValue value;
            switch (def->kind) {
            case MergKind::Int: value.i = reader_integer(word); break;
            case MergKind::Real: value.r = reader_real(word); break;
            case MergKind::Text: break;
            }
            const auto room = static_cast<std::size_t>(def->room);
            if (def->id == 287 && word.size() > room)
                reader_damaged("an attached device name longer than 32 characters");
            value.t = room > 0 ? word.substr(0, room) : word;
            auto &slot = staging[field.row.record][field.row.place];
            if (slot.size() < static_cast<std::size_t>(def->count)) slot.resize(static_cast<std::size_t>(def->count));
            slot[static_cast<std::size_t>(field.index)] = std::move(value);
        }
        if (type == 29 && file.major <= 5 && file.minor <= 4)
            for (int extra = 0; extra < 4; ++extra)
                if (!words.Next(word)) return false;
        if (image_pass == image && type > 0) {
            const int stage = type == 29 ? 8 : type == 30 ? 23 : type;
            MergRecord record;
            record.type = type;
            record.values = staging[stage];
            record.counters = counters;
            record.collection = collection;
            if (type == 1) counters = static_cast<int>(file.records.size());
            if (type == 2) collection = static_cast<int>(file.records.size());
            file.records.push_back(std::move(record));
        }
        previous = type;
        more = words.Next(word);
        pending = more;
    }
    return true;
}

// What the builders will need, checked before anything is built: every
// record has a node to attach to, the node's OS and period are usable, and
// every user, disk, image and client number lies within what is sized.
void reader_check(const MergFile &file, bool image_pass) {
    MergBuild probe{file};
    bool have_node = false;
    int os = 0;
    long long users = 0, disks = 0, images = 0, clients = -1;
    int processes = 0;
    // The process whose per-disk records are being counted: its number, how
    // many it announces (405) and how many followed.
    long long process = -1, announced = 0, per_disk = 0;
    auto per_disk_done = [&] {
        if (process >= 0 && per_disk < announced)
            reader_damaged("process " + std::to_string(process) + " announces " + std::to_string(announced) +
                           " per-disk records but " + std::to_string(per_disk) + " follow it");
    };
    auto in_range = [](long long value, long long size, const char *what) {
        if (value < 0 || value >= size) reader_damaged(std::string(what) + " " + std::to_string(value) + " out of range");
    };
    for (const MergRecord &r : file.records) {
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
            per_disk_done();
            process = MergInt(r, 402);
            announced = MergInt(r, 405);
            per_disk = 0;
            break;
        case 20: in_range(MergInt(r, 651), images, "image number"); break;
        case 22: in_range(MergUser(MergInt(r, 671), os), users, "user number"); break;
        case 23:
            in_range(MergUser(MergInt(r, 477), os), users, "user number");
            in_range(MergInt(r, 478), disks, "disk number");
            if (MergInt(r, 477) == process) ++per_disk;
            break;
        case 32: clients = MergInt(r, 834) + 1; break;
        case 31:
            if (clients >= 0) in_range(MergInt(r, 801), clients, "client number");
            break;
        default: break;
        }
    }
    if (!image_pass) per_disk_done();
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
        if (!reader_parse(text, image_pass != 0, file)) {
            LibMessage("MERG_DAMAGED", file.path.c_str(),
                       ("the file ends inside a record at line " + std::to_string(reader_last_line(text))).c_str());
            return 0;
        }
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
        LibMessage("FILE_NOT_FOUND", path ? path : "");
        return 0;
    }
    char head[4096] = {};
    const std::size_t got = std::fread(head, 1, sizeof head - 1, file);
    std::fclose(file);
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
        LibMessage("FILE_NOT_FOUND", path);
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
        if (reader_parse(text, false, file)) {
            reader_check(file, false);
            for (const MergRecord &record : file.records)
                if (record.type == 1) count = static_cast<int>(MergInt(record, 111));
        }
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
