// The device model databases: storage controllers, adapters of each bus
// kind, disk servers, and bridges, routers and switches.
#include <cstring>
#include <string>
#include <vector>

#include "dba_reader.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"

// Loads eleven device tables, each from a file of its own, through one common reader. CsReadDB
// pairs each file word with the table and count it fills; CsReadDevData starts each record as a
// copy of a default entry, lets the KEY=value fields change it, and collects the results in a
// local vector. The global table is replaced only when the whole file has been read without a
// broken record. Slot 0 then receives the plain default entry.
DevModelEntry *dec_hsc_info = nullptr;
DevModelEntry *dec_disk_server = nullptr;
DevModelEntry *dec_gsmi_adapter = nullptr;
std::int64_t no_dec_hsc = 0, no_dec_disk_server = 0, no_dec_gsmi = 0;

namespace {

// Fields not named here start at zero. The same entry is the starting point of each record and the
// content of slot 0, so a change here affects both.
DevModelEntry devdb_default_entry() {
    DevModelEntry entry{};
    std::strcpy(entry.name, "Unknown Device Type");
    std::strcpy(entry.model, "UNKNOWN");
    std::strcpy(entry.vendor, "UNKNOWN");
    entry.bandwidth = 1000000.0;
    return entry;
}

// The first branch that matches takes the field, so the order of the tests counts. Numbers that
// are not above zero are ignored and leave the default standing.
void devdb_apply_key(DevModelEntry &entry, const std::string &field) {
    const auto eq = field.find('=');
    if (eq == std::string::npos) return;
    const std::string key = field.substr(0, eq);
    const std::string value = field.substr(eq + 1);
    if (DbaKeyMatches(key, "NAME", 4)) {
        const std::string text = DbaTrim(value);
        // Cuts the first and last character, taken to be quotes, without checking them: "ABC" in
        // quotes becomes ABC. A text shorter than two characters gives an empty name.
        DbaCopyText(entry.name, sizeof entry.name, text.size() >= 2 ? text.substr(1, text.size() - 2) : "");
    } else if (DbaKeyMatches(key, "CHANNEL_BW", 10)) {
        if (const double v = DbaDouble(value); v > 0) entry.channel_bw = v;
    } else if (DbaKeyMatches(key, "CHANNEL", 4)) {
        if (const long v = DbaLong(value); v > 0 && v <= INT32_MAX) entry.channels = static_cast<std::int32_t>(v);
    } else if (DbaKeyMatches(key, "RATIO", 4) || DbaKeyMatches(key, "BANDWIDTH", 4)) {
        if (const double v = DbaDouble(value); v > 0) entry.bandwidth = v;
    } else if (DbaKeyMatches(key, "LATENCY", 4)) {
        if (const double v = DbaDouble(value); v > 0) entry.latency = v;
    } else if (DbaKeyMatches(key, "VENDOR", 4)) {
        DbaCopyText(entry.vendor, sizeof entry.vendor, value);
    } else if (DbaKeyMatches(key, "CUTTHRU", 4)) {
        entry.cut_through = !value.empty() && value[0] == 'Y' ? 1 : 0;
    } else if (DbaKeyMatches(key, "TYPE", 4)) {
        if (value == "ROUTER") entry.kind = 3;
        else if (value == "BRIDGE") entry.kind = 2;
        else if (value == "BROUTER") entry.kind = 1;
    }
}

}  // namespace

// Returns 0 on a null argument, a file that does not open or a broken record, and in those cases
// leaves the table and count of the caller untouched. For the kind hsc it reads hsc.dba and looks
// for HSC_COUNT.
int CsReadDevData(const char *kind, DevModelEntry **table, std::int64_t *count) {
    if (!kind || !table || !count) return 0;
    const std::string word = DbaTrim(kind);
    const std::string path = DbaPath(word + ".dba");
    const std::string key = DbaUpper(word + "_COUNT");
    FILE *file = DbaOpen(path);
    if (!file) return 0;

    long declared = 0;
    if (!DbaFindCount(file, key.c_str(), &declared)) LibMessage("DEV_COUNT", key.c_str(), path.c_str());

    const DevModelEntry fallback = devdb_default_entry();
    std::vector<DevModelEntry> stored;
    std::vector<std::string> fields;
    // Numbers 0 to declared are accepted, which makes declared + 1 records if none repeats.
    // Repeated numbers can exceed that; the check in the loop then stops the reading and keeps
    // what is stored.
    const std::size_t room = static_cast<std::size_t>(declared) + 1;   // entries 1 to count + 1
    int result = 1;
    for (;;) {
        const DbaStatus status = DbaNextRecord(file, fields, path);
        if (status == DbaStatus::End) break;
        if (status == DbaStatus::Malformed) continue;   // its message named file and line
        if (status == DbaStatus::Broken) {
            LibMessage("DBA_BROKEN_RECORD", path.c_str());
            result = 0;
            break;
        }
        const long number = DbaLong(fields[0]);
        // Taken before the record is judged, so that the last number ends the loop even when its
        // model is UNKNOWN.
        const bool last = number == declared;
        if (number < 0 || number > declared) {
            LibMessage("DBA_BAD_RECORD", static_cast<int>(number), path.c_str());
        } else if (fields.size() >= 2 && fields[1] != "UNKNOWN") {
            if (stored.size() >= room) {
                LibMessage("DBA_BAD_RECORD", static_cast<int>(number), path.c_str());
                break;
            }
            DevModelEntry entry = fallback;
            // A record without a NAME key shows an empty name, not the text of the default entry.
            entry.name[0] = '\0';
            // Entries are packed in file order and UNKNOWN ones are left out, so the position in
            // the table may differ from the record number, which is kept here.
            entry.number = static_cast<std::int32_t>(number);
            DbaCopyText(entry.model, sizeof entry.model, fields[1]);
            // Without a known vendor the remaining fields are not read, and the entry keeps the
            // default figures.
            if (fields.size() >= 3 && fields[2] != "UNKNOWN") {
                DbaCopyText(entry.vendor, sizeof entry.vendor, fields[2]);
                for (std::size_t i = 3; i < fields.size(); ++i) devdb_apply_key(entry, fields[i]);
            }
            stored.push_back(entry);
        }
        if (last) break;
    }
    std::fclose(file);
    if (!result) return 0;
    // The store below needs a slot 0 even when no record was stored, so the loader must provide
    // one for an empty vector as well.
    LibDevTableLoad(table, count, stored.data(), static_cast<std::int64_t>(stored.size()));
    (*table)[0] = fallback;
    return 1;
}

int CsReadDB() {
    struct DevDatabase {
        const char *kind;
        DevModelEntry **table;
        std::int64_t *count;
    };
    const DevDatabase databases[] = {
        {"hsc", &dec_hsc_info, &no_dec_hsc},           {"ci", &dec_ci_adapter, &no_dec_ci},
        {"ni", &dec_ni_adapter, &no_dec_ni},           {"server", &dec_disk_server, &no_dec_disk_server},
        {"dssi", &dec_dssi_adapter, &no_dec_dssi},     {"fddi", &dec_fddi_adapter, &no_dec_fddi},
        {"scsi", &dec_scsi_adapter, &no_dec_scsi},     {"mc", &dec_mc_adapter, &no_dec_mc},
        {"fc", &dec_fc_adapter, &no_dec_fc},           {"gsmi", &dec_gsmi_adapter, &no_dec_gsmi},
        {"brs", &dec_brs_device, &no_dec_brs},
    };
    // Stops at the first database that fails. The tables before it are already loaded and stay so;
    // those after it are not touched.
    for (const DevDatabase &db : databases)
        if (!CsReadDevData(db.kind, db.table, db.count)) return 0;
    return 1;
}
