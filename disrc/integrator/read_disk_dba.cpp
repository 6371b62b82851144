// The disk model database: model names, vendors and comments on first use,
// one model's parameters when first asked for.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dba_reader.h"
#include "di_refdb.h"
#include "lib_memory.h"
#include "lib_message.h"

// Keeps one table of disk models, filled in two stages. The first lookup reads the number, model,
// vendor and comment of each record; the parameters of a model are read by a separate search of
// the file when CsGetDiskRecord first needs them. The seek, latency and transfer getters go
// through that call, while the searches by name need only the list. Entry 0 is the default disk,
// so the searches start at 1 and return 0 when nothing matches.
DiskDbEntry *new_disk_db = nullptr;
int no_disks_indb = 0;

namespace {

std::string diskdb_path() { return DbaPath("disk.dba"); }

// Frees the old string first, so a pointer to it obtained earlier must not be used after the call.
void diskdb_set(char **slot, const std::string &text) {
    LibVfree(slot);
    *slot = DbaDup(text);
}

// The quoted text after NAME=" in a raw line, up to the next quote or the end.
bool diskdb_comment(const std::string &line, std::string *comment) {
    const auto at = line.find("NAME=\"");
    if (at == std::string::npos) return false;
    const auto start = at + 6;
    const auto end = line.find('"', start);
    *comment = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// The entry must have its parameters allocated before this is called, since they are dereferenced
// whatever the key.
void diskdb_apply_key(DiskDbEntry &entry, const std::string &field) {
    const auto eq = field.find('=');
    if (eq == std::string::npos) return;
    const std::string key = field.substr(0, eq);
    const std::string value = field.substr(eq + 1);
    DiskDbParams &params = *entry.params;
    if (DbaKeyMatches(key, "SEEK", 4)) {
        const double v = DbaDouble(value);
        // The file's figure is turned into its inverse: SEEK=2 gives 14.0 and SEEK=4 gives 7.0.
        // Zero and negative values are stored as they are, which avoids the division.
        params.seek = v > 0 ? 28.0 / v : v;
    } else if (DbaKeyMatches(key, "RPM", 3)) {
        const long rpm = DbaLong(value);
        params.rpm = static_cast<double>(rpm);
        // Half a turn in milliseconds: 60000 / rpm is a full turn, so 3600 gives 8.33 and 7200
        // gives 4.17. A speed of zero or less gives 0.0.
        params.latency = rpm > 0 ? 30000.0 / static_cast<double>(rpm) : 0.0;
    } else if (DbaKeyMatches(key, "XFER", 4)) {
        params.xfer = DbaDouble(value);
    } else if (DbaKeyMatches(key, "RPS", 3)) {
        params.rps = static_cast<std::int32_t>(DbaLong(value));
    } else if (DbaKeyMatches(key, "CAPACITY", 4)) {
        params.capacity = DbaDouble(value);
    } else if (DbaKeyMatches(key, "NAME", 4)) {
        // Drops the first and last character as quotes. This replaces the comment found by the
        // list reader, which sees only the first line of a record.
        diskdb_set(&entry.comment, value.size() >= 2 ? value.substr(1, value.size() - 2) : "");
    } else if (DbaKeyMatches(key, "CHANNEL", 4)) {
        // Known, and of no use to the disk model.
    } else if (DbaKeyMatches(key, "VENDOR", 4)) {
        diskdb_set(&entry.vendor, value);
    }
}

// Allocates the parameters without looking at the old pointer, so it is for entries that have
// none. The latency of 8.33 agrees with 3600 rpm and has to change along with it.
void diskdb_give_defaults(DiskDbEntry &entry) {
    diskdb_set(&entry.model, "UNKNOWN");
    diskdb_set(&entry.vendor, "UNKNOWN");
    diskdb_set(&entry.comment, "UNKNOWN");
    entry.params = static_cast<DiskDbParams *>(LibValloc(sizeof(DiskDbParams)));
    entry.params->rps = 1;
    entry.params->seek = 1.0;
    entry.params->latency = 8.33;
    entry.params->xfer = 1.22;
    entry.params->rpm = 3600.0;
}

// Reads the entry list: raw lines, so that the comment can be found in the
// line's text. Continuation lines belong to the record above them.
void diskdb_load_types(FILE *file, const std::string &path) {
    char line[LIB_LINE_SIZE];
    bool continuation = false;
    while (LibfReadLine(file, line, LIB_LINE_SIZE)) {
        const std::string text = DbaTrim(line);
        const bool was_continuation = continuation;
        // Determined before the skip, so that a continuation line that itself ends in a backslash
        // also hides the line after it.
        continuation = text.size() >= 1 && text.back() == '\\';
        if (was_continuation || text.empty() || text[0] == '!') continue;
        std::vector<std::string> fields;
        std::string rest = text;
        // Empty fields do not count towards the three, so 5::A:B gives 5, A and B, with A as model
        // and B as vendor.
        for (std::size_t start = 0; fields.size() < 3 && start <= rest.size();) {
            const auto colon = rest.find(':', start);
            std::string field = DbaTrim(rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (!field.empty()) fields.push_back(field);
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        if (fields.empty() || !std::isdigit(static_cast<unsigned char>(fields[0][0]))) continue;
        const long number = DbaLong(fields[0]);
        if (number < 0 || number > no_disks_indb) {
            LibMessage("DBA_BAD_RECORD", static_cast<int>(number), path.c_str());
            continue;
        }
        DiskDbEntry &entry = new_disk_db[number];
        diskdb_set(&entry.model, fields.size() > 1 ? fields[1] : "");
        diskdb_set(&entry.vendor, fields.size() > 2 ? fields[2] : "");
        std::string comment;
        if (diskdb_comment(text, &comment)) diskdb_set(&entry.comment, comment);
    }
}

// Loads the parameters of one entry: 1, 0 when the file cannot be read, -1
// when its record is missing or names another model.
int csLoadDiskData(int index) {
    const std::string path = diskdb_path();
    FILE *file = DbaOpen(path);
    if (!file) return 0;
    long count = 0;
    if (!DbaFindCount(file, "DISK_COUNT", &count)) LibMessage("UNDEFINED", "ERROR: Disk Count");
    std::vector<std::string> fields;
    bool found = false;
    for (;;) {
        const DbaStatus status = DbaNextRecord(file, fields, path);
        if (status == DbaStatus::End) break;
        if (status == DbaStatus::Malformed) continue;   // its message named file and line
        if (status == DbaStatus::Broken) {
            // The record keeps what stood before the missing continuation.
            found = !fields.empty() && DbaLong(fields[0]) == index;
            break;
        }
        const long number = DbaLong(fields[0]);
        if (number == index) {
            found = true;
            break;
        }
        // The highest number ends the search, so a record placed after it is not found here.
        if (number == no_disks_indb) break;
    }
    std::fclose(file);
    if (!found) {
        char text[LIB_LINE_SIZE + 64];
        std::snprintf(text, sizeof text, "DISK record %d   not found in database %s", index, path.c_str());
        LibMessage("UNDEFINED", text);
        return -1;
    }
    DiskDbEntry &entry = new_disk_db[index];
    // The file is opened anew for each model, so its record is checked against the model name the
    // list holds; figures of another model must not end up in this entry.
    if (fields.size() < 2 || !entry.model || fields[1] != entry.model) {
        LibMessage("UNDEFINED", "DISK DB data record mismatch");
        return -1;
    }
    // Once allocated, the parameters mark the entry as loaded, even if the record has no keys and
    // the loop below does nothing.
    if (!entry.params) entry.params = static_cast<DiskDbParams *>(LibValloc(sizeof(DiskDbParams)));
    for (std::size_t i = 3; i < fields.size(); ++i) diskdb_apply_key(entry, fields[i]);
    return 1;
}

// Creates the list on first use; afterwards the pointer that is no longer null stops a second
// reading.
bool diskdb_ready() { return new_disk_db || CsCreateDiskDbList(); }

}  // namespace

int CsCreateDiskDbList() {
    const std::string path = diskdb_path();
    // Without the database every disk is the default model (entry 0), as a
    // disk of a model the database does not list is.
    FILE *file = DbaOpenOrAssume(path, "every disk is taken as the default disk model UNKNOWN");
    if (!file) {
        no_disks_indb = 0;
        new_disk_db = static_cast<DiskDbEntry *>(LibValloc(sizeof(DiskDbEntry)));
        diskdb_give_defaults(new_disk_db[0]);
        return 1;
    }
    long count = 0;
    if (!DbaFindCount(file, "DISK_COUNT", &count)) LibMessage("UNDEFINED", "ERROR Disk Count");
    // Count and table must both be in place before the call to diskdb_load_types below.
    no_disks_indb = static_cast<int>(count);
    new_disk_db = static_cast<DiskDbEntry *>(
        LibValloc(LibCheckedMul(static_cast<std::size_t>(count) + 1, sizeof(DiskDbEntry))));
    diskdb_load_types(file, path);
    // The list reader sets only texts, so a record numbered 0 still has no parameters here and its
    // texts are replaced by UNKNOWN.
    if (!new_disk_db[0].params) diskdb_give_defaults(new_disk_db[0]);
    std::fclose(file);
    return 1;
}

// The result belongs to the table and holds until CsResetDiskDb. Null means an index out of range
// or parameters that could not be loaded; the getters for figures turn that into 0.0.
DiskDbParams *CsGetDiskRecord(int index) {
    if (!diskdb_ready()) return nullptr;
    if (index < 0 || index > no_disks_indb) return nullptr;
    DiskDbEntry &entry = new_disk_db[index];
    if (!entry.params && csLoadDiskData(index) != 1) return nullptr;
    return entry.params;
}

double LibGetDiskSeek(int index) {
    const DiskDbParams *params = CsGetDiskRecord(index);
    return params ? params->seek : 0.0;
}

double LibGetDiskLatency(int index) {
    const DiskDbParams *params = CsGetDiskRecord(index);
    return params ? params->latency : 0.0;
}

double LibGetDiskXfer(int index) {
    const DiskDbParams *params = CsGetDiskRecord(index);
    return params ? params->xfer : 0.0;
}

// Answers from the list without loading parameters. A VENDOR key read later by csLoadDiskData
// replaces this string, so the pointer should not be kept across a first CsGetDiskRecord for the
// same disk.
const char *LibGetDiskVendor(int index) {
    if (!diskdb_ready() || index < 0 || index > no_disks_indb) return nullptr;
    return new_disk_db[index].vendor;
}

const char *LibGetDiskType(int index) {
    if (!diskdb_ready() || index < 0 || index > no_disks_indb) return nullptr;
    return new_disk_db[index].model;
}

const char *LibGetDiskName(int index) {
    const DiskDbParams *params = CsGetDiskRecord(index);
    return params ? params->name : nullptr;
}

// Ignores case and compares at most the first 254 characters on both sides. The lowest matching
// entry wins.
int LibGetDiskID(const char *name) {
    if (!name || !diskdb_ready()) return 0;
    const std::string wanted = DbaUpper(std::string(name).substr(0, 254));
    for (int i = 1; i <= no_disks_indb; ++i) {
        const char *model = new_disk_db[i].model;
        if (model && DbaUpper(std::string(model).substr(0, 254)) == wanted) return i;
    }
    return 0;
}

// Exact and case-sensitive, unlike LibGetDiskID.
int LibGetDiskIDByComment(const char *text) {
    if (!text || !diskdb_ready()) return 0;
    for (int i = 1; i <= no_disks_indb; ++i) {
        const char *comment = new_disk_db[i].comment;
        if (comment && std::strcmp(comment, text) == 0) return i;
    }
    return 0;
}

// Each entry's strings and params->name go before the blocks that hold them, and the count is
// cleared last because it bounds the loop. The next lookup reads the file again.
void CsResetDiskDb() {
    if (new_disk_db) {
        for (int i = 0; i <= no_disks_indb; ++i) {
            DiskDbEntry &entry = new_disk_db[i];
            LibVfree(&entry.model);
            LibVfree(&entry.vendor);
            LibVfree(&entry.comment);
            if (entry.params) LibVfree(&entry.params->name);
            LibVfree(&entry.params);
        }
    }
    LibVfree(&new_disk_db);
    no_disks_indb = 0;
}
