/*
 * Turns threshold and state rules into alert lines for the real-time agent. event_load_evntdef
 * parses the rule file into Evntdef_list; for a dump, event_checkEvents looks up services, files,
 * processes and mounts itself, while the two Event_Match functions compare values their callers
 * have sampled. These routes meet in event_occured, which keeps a record per object, counter and
 * instance in EventList, counts how long the condition has held and sends a line once the duration
 * is reached. The sent flag in the definition then blocks repeats until a check finds the
 * condition gone or changed.
 */
#include "zkdu_events.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "findproc.h"
#include "lib_text.h"
#include "sol_platform.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"

extern char **environ;

ItemList *Evntdef_list = nullptr;
ItemList *EventList = nullptr;
// Modification time of the rule file last loaded. Zero makes the next event_reload_evntdef_file
// load the file, since its time then counts as newer.
std::time_t eventdef_file_mtime = 0;
// Set when a loaded definition names a logical disk with a colon; while it is 0, event_checkEvents
// does not build the mapped-drive list.
int have_mapdrives = 0;

namespace {

// The mapped-drive list of one check.
struct EventMapDrive {
    std::string mount_point;
    int status;
};
// Filled before event_checkEvents walks the definitions and emptied after the walk, so
// event_CheckMapDrives has entries to compare only during that walk.
std::vector<EventMapDrive> event_map_drives;

// Seconds the status program may take before it is given up.
int event_svcs_seconds = 10;

// Cuts an overlong text instead of rejecting it, and terminates the result in every case. The text
// must not come from a null pointer, because building a string_view from one is undefined.
template <std::size_t N>
void event_copy(char (&dest)[N], std::string_view text, std::size_t limit = N - 1) {
    const std::size_t n = std::min({text.size(), limit, N - 1});
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

bool event_is_logical_disk_kind(const char *kind) {
    return std::strcmp(kind, "LOGICALDISK") == 0 || std::strcmp(kind, "LOGICAL DISK") == 0;
}

// Counting up: service and up/down records; every other record counts down.
bool event_counts_up(const evntdef_record *r) { return r->service || r->updown; }

// The comparison is exact and case-sensitive. The name, condition and limit of a definition play
// no part in the key.
bool event_same_key(const evntdef_record *a, const evntdef_record *b) {
    return std::strcmp(a->object, b->object) == 0 && std::strcmp(a->counter, b->counter) == 0 &&
           std::strcmp(a->instance, b->instance) == 0;
}

std::string event_time_text(std::time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, "%d-%b-%Y %H:%M", &local);
    return text;
}

// Cuts a text at the first occurrence of `mark`.
void event_cut_at(char *text, const char *mark) {
    if (char *at = std::strstr(text, mark)) *at = '\0';
}

// Removes the final "/" of a path longer than one character.
void event_drop_final_slash(char *text) {
    const std::size_t n = std::strlen(text);
    if (n > 1 && text[n - 1] == '/') text[n - 1] = '\0';
}

}  // namespace

std::string event_definition_path(const dc_cmdline *cmd) {
    return std::string(cmd->settings_dir) + "/eventdef_" + cmd->hostname + ".dat";
}

// Builds one definition and appends it to Evntdef_list, which holds the pointer from then on.
// Returns 0 if the allocation or the append fails, and leaves nothing allocated in that case. The
// calloc keeps each flag the kind does not set at zero, which matters because event_checkEvents
// picks its check by these flags.
int event_add_evntdef(const char *exp_name, const char *object, const char *counter, const char *instance,
                      const char *condition, float limit, int duration, const char *unit, const char *kind,
                      const char *state) {
    auto *def = static_cast<evntdef_record *>(std::calloc(1, sizeof(evntdef_record)));
    if (!def) return 0;
    event_copy(def->exp_name, exp_name);
    event_copy(def->object, object);
    event_copy(def->counter, counter);
    event_copy(def->instance, instance);
    ZkduVerbose(0, "Add EVENT_DEF for %s %s %s %s %s %f %d \n", exp_name, object, counter, instance, condition,
                limit, duration);
    // The Event_Match functions compare object with exactly "Process" and "LogicalDisk", so the
    // upper-case spellings are converted here. This has to precede the METRIC branch below, which
    // tests for "LogicalDisk" as well.
    if (std::strcmp(def->object, "PROCESS") == 0) event_copy(def->object, "Process");
    else if (std::strcmp(def->object, "LOGICAL DISK") == 0) event_copy(def->object, "LogicalDisk");
    event_copy(def->condition, condition);
    def->limit = limit;
    def->duration = duration;
    def->unit_factor = 1.0f;
    def->alerted_seconds = 0.0f;
    def->measured_value = 0.0f;
    event_copy(def->unit, unit);
    // Event_MatchFSAndSendExceptions computes free space in KB and multiplies it by this factor:
    // 2048 KB times 0.000976563 is about 2.0 MB. With "%" the factor stays 1 and the percent flag
    // selects another formula.
    if (std::strcmp(def->unit, "MB") == 0) def->unit_factor = 0.000976563f;
    else if (std::strcmp(def->unit, "GB") == 0) def->unit_factor = 0.000000954f;
    else if (std::strcmp(def->unit, "%") == 0) def->percent = 1;
    event_copy(def->kind, kind);
    event_copy(def->state, state);
    // The kind tests below and the later ones on the record compare with upper-case words, so the
    // conversion must come first.
    if (def->kind[0]) LibUCase(def->kind);
    if (def->state[0]) LibUCase(def->state);
    def->countdown = def->duration;

    if (std::strcmp(def->kind, "SERVICE") == 0) {
        def->service = 1;
        def->countdown = 0;
    } else if (std::strcmp(def->kind, "FILE") == 0) {
        def->file = 1;
        def->countdown = def->duration;
    } else if (std::strcmp(def->kind, "PROCESS") == 0) {
        def->updown = 1;
        def->countdown = 0;
        event_cut_at(def->object, ".EXE");
    } else if (event_is_logical_disk_kind(def->kind)) {
        // Mount points are compared without a final slash: "/export/" has n = 8 and becomes
        // "/export", while "/" stays whole. A rule path without "->" puts the same text in object
        // and counter, so the counter is cut at the same position.
        const std::size_t n = std::strlen(def->object);
        if (n > 1 && def->object[n - 1] == '/') {
            def->object[n - 1] = '\0';
            if (std::strlen(def->counter) >= n) def->counter[n - 1] = '\0';
        }
        // Such a definition carries updown as well, set a few lines below; event_checkEvents
        // therefore tests mapped_drive first.
        if (std::strchr(def->object, ':')) {
            def->mapped_drive = 1;
            have_mapdrives = 1;
        }
        LibTrim(def->object);
        def->updown = 1;
        def->countdown = 0;
    } else if (std::strcmp(def->kind, "METRIC") == 0) {
        event_cut_at(def->instance, ".EXE");
        if (std::strcmp(def->object, "LogicalDisk") == 0) {
            // The instance is later compared with the mount point by strcmp, so a final slash or
            // surrounding blanks would prevent a match.
            event_drop_final_slash(def->instance);
            LibTrim(def->instance);
        }
    }
    def->sent = 0;
    if (AppendToList(&Evntdef_list, def) != LIST_OK) {
        std::free(def);
        return 0;
    }
    return 1;
}

// Replaces Evntdef_list with the rules in the file and returns 1 if at least one was added,
// otherwise 0. For example, "Busy::Process->db->CPU::>=::90::0::10::%::METRIC::" has eight
// separators and yields the name Busy, the condition >=, the limit 90, the unit % and the kind
// METRIC.
int event_load_evntdef_file(dc_cmdline *cmd) {
    have_mapdrives = 0;
    const std::string path = event_definition_path(cmd);
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file) {
        ZkduLog(1, "W-EXPDEF-OPEN   : Unable to open: %s\n", path.c_str());
        return 0;
    }
    // Done only after the file has been opened, so a file that cannot be read leaves the previous
    // list in place.
    if (Evntdef_list) {
        ZkduVerbose(1, "Deleting the Event Definition List \n");
        DestroyList(&Evntdef_list);
    }
    ZkduVerbose(1, "Creating the Event Definition List \n");
    CreateList(&Evntdef_list);

    int added = 0;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file)) {
        const std::string_view line(buffer);
        std::string fields[9];
        int separators = 0;
        std::size_t pos = 0;
        for (std::size_t at; (at = line.find("::", pos)) != std::string_view::npos; pos = at + 2) {
            // Separators beyond the array are still counted but not stored, which keeps the index
            // within the nine fields.
            if (separators <= 8) fields[separators] = std::string(line.substr(pos, at - pos));
            ++separators;
        }
        if (separators < 5) continue;
        // The loop stores only text that is followed by a separator. The ninth field ends at the
        // line end instead, so it is taken here, without its newline.
        if (separators == 8) {
            std::string_view last = line.substr(pos);
            while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.remove_suffix(1);
            fields[8] = std::string(last);
        }
        // The path: object, instance and counter joined by "->".
        std::vector<std::string> parts;
        // "Process->db->CPU" gives object Process, instance db and counter CPU. With two parts the
        // instance is empty; with one part object and counter are equal.
        std::size_t from = 0;
        for (std::size_t at; (at = fields[1].find("->", from)) != std::string::npos; from = at + 2)
            parts.push_back(fields[1].substr(from, at - from));
        parts.push_back(fields[1].substr(from));
        auto cut = [](std::string text, std::size_t n) { return text.size() > n ? text.substr(0, n) : text; };
        const std::string object = cut(parts.front(), 127);
        const std::string counter = cut(parts.back(), 127);
        const std::string instance = parts.size() >= 3 ? cut(parts[1], 127) : std::string();
        // Hours and minutes become seconds: "1" and "30" give 3600 + 1800 = 5400. An empty or
        // non-numeric field counts as 0.
        const int duration = std::atoi(fields[4].c_str()) * 3600 + std::atoi(fields[5].c_str()) * 60;
        if (event_add_evntdef(cut(fields[0], 127).c_str(), object.c_str(), counter.c_str(), instance.c_str(),
                              cut(fields[2], 11).c_str(), std::strtof(fields[3].c_str(), nullptr), duration,
                              cut(fields[6], 31).c_str(), cut(fields[7], 31).c_str(), cut(fields[8], 11).c_str()))
            added = 1;
    }
    std::fclose(file);
    return added;
}

void event_load_evntdef(dc_cmdline *cmd) {
    const std::string path = event_definition_path(cmd);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        event_flag = event_load_evntdef_file(cmd);
        // This is the time read before the load, so an edit made during the load in a later second
        // still looks newer to event_reload_evntdef_file.
        eventdef_file_mtime = st.st_mtime;
    } else {
        ZkduVerbose(1, "I-ALERT_DETAILS   :MISSING       %s  %s \n", "FILE", path.c_str());
    }
}

// Loads again only when the file's time is strictly later than the remembered one. A missing or
// unchanged file leaves the definitions as they are, and the current event_flag is returned either
// way.
int event_reload_evntdef_file(dc_cmdline *cmd) {
    const std::string path = event_definition_path(cmd);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && st.st_mtime > eventdef_file_mtime) {
        event_flag = event_load_evntdef_file(cmd);
        eventdef_file_mtime = st.st_mtime;
    }
    return event_flag;
}

// The result still belongs to EventList and must not be used after event_delete_exception has
// removed that key.
evntdef_record *event_get_exception(const evntdef_record *def) {
    if (!EventList || !def) return nullptr;
    for (ListItem *item = EventList->first; item; item = item->next) {
        auto *record = static_cast<evntdef_record *>(item->data);
        if (event_same_key(record, def)) return record;
    }
    return nullptr;
}

// Starts the count for a condition and stores the record in EventList. Returns null when the list
// already holds EVENT_MAX_EXCEPTIONS entries or memory runs out; event_occured then returns 0
// without sending.
evntdef_record *event_add_exception(const evntdef_record *def, int dump) {
    if (EventList && GetListCount(EventList) >= EVENT_MAX_EXCEPTIONS) return nullptr;
    auto *record = static_cast<evntdef_record *>(std::calloc(1, sizeof(evntdef_record)));
    if (!record) {
        ZkduLog(1, "add_event, malloc failed, returning...\n");
        return nullptr;
    }
    std::memcpy(record->exp_name, def->exp_name, sizeof record->exp_name);
    std::memcpy(record->object, def->object, sizeof record->object);
    std::memcpy(record->counter, def->counter, sizeof record->counter);
    std::memcpy(record->instance, def->instance, sizeof record->instance);
    std::memcpy(record->condition, def->condition, sizeof record->condition);
    std::memcpy(record->unit, def->unit, sizeof record->unit);
    std::memcpy(record->kind, def->kind, sizeof record->kind);
    std::memcpy(record->state, def->state, sizeof record->state);
    record->limit = def->limit;
    record->duration = def->duration;
    record->last_dump = dump;
    // The direction is derived from the kind again, since the flags are not copied from the
    // definition. Services, processes and logical disks count up from 0; files and metrics count
    // down from the duration.
    if (std::strcmp(record->kind, "SERVICE") == 0) {
        record->service = 1;
        record->countdown = 0;
    } else if (std::strcmp(record->kind, "PROCESS") == 0 || event_is_logical_disk_kind(record->kind)) {
        record->updown = 1;
        record->countdown = 0;
    } else {
        record->countdown = record->duration;
    }
    ZkduVerbose(0, "Add EVENT for %s %s %s %s %s %f %d \n", record->exp_name, record->object, record->counter,
                record->instance, record->condition, record->limit, record->duration);
    if (!EventList) {
        ZkduVerbose(0, "Creating the EventList...\n");
        CreateList(&EventList);
    }
    if (AppendToList(&EventList, record) != LIST_OK) {
        std::free(record);
        return nullptr;
    }
    return record;
}

// Removes the records with the same object and counter whose instance is equal or empty. The
// argument itself is normally among them, so the caller's pointer is dead afterwards.
int event_delete_exception(evntdef_record *record) {
    if (!record || !EventList) return 0;
    // Copy the key first: the record itself may be among those removed.
    const std::string object = record->object, counter = record->counter, instance = record->instance;
    for (ListItem *item = EventList->first; item;) {
        // The successor is read before the removal, because the current item may be gone after it.
        ListItem *next = item->next;
        auto *r = static_cast<evntdef_record *>(item->data);
        if (object == r->object && counter == r->counter && (r->instance[0] == '\0' || instance == r->instance)) {
            RemoveFromList(EventList, r);
            std::free(r);
        }
        item = next;
    }
    return 1;
}

// Returns to the state before any load. With the time back at 0, the next
// event_reload_evntdef_file reads the file again even if it has not changed.
void event_reset() {
    DestroyList(&Evntdef_list);
    DestroyList(&EventList);
    eventdef_file_mtime = 0;
    have_mapdrives = 0;
    event_flag = 0;
    event_map_drives.clear();
}

// Builds the line for the agent, always with eight fields. With a state, the condition, limit and
// value are left empty but keep their separators, so the time is the fifth field in both forms.
// The measured value comes from the definition, because the checks store it there and not in the
// record.
std::string event_alert_line(const evntdef_record *record, const evntdef_record *def, std::time_t start,
                             const char *state) {
    const std::string when = event_time_text(start);
    char line[2600];
    if (!state || state[0] == '\0')
        std::snprintf(line, sizeof line, "%s::%s::%0.2f::%0.2f::%s::%s::%s::%s\n", record->exp_name,
                      record->condition, static_cast<double>(record->limit),
                      static_cast<double>(def->measured_value), when.c_str(), def->unit, def->kind, "");
    else
        std::snprintf(line, sizeof line, "%s::::::::%s::%s::%s::%s\n", record->exp_name, when.c_str(), def->unit,
                      def->kind, state);
    return line;
}

// Callers invoke this at each dump where the condition holds; a missed dump is how the function
// learns of an interruption. If last_dump is 7, a call at dump 8 continues the count and a call at
// dump 9 starts it afresh. Returns 1 once the occurrence is recorded, whether or not an alert went
// out, and 0 if no record could be made.
int event_occured(evntdef_record *def, int dump, std::time_t now, const char *state) {
    evntdef_record *record = event_get_exception(def);
    if (!record) {
        record = event_add_exception(def, dump);
        if (!record) return 0;
    } else if (dump > record->last_dump + 1) {
        // Stale: the condition was absent at one dump or more since the
        // record's last occurrence, so its count starts again.
        event_delete_exception(record);
        record = event_add_exception(def, dump);
        if (!record) return 0;
    }
    record->last_dump = dump;

    const int interval = cmdline.write_rate;
    const bool up = event_counts_up(record);
    bool ready;
    // With a duration of 600 and a write_rate of 300, the upward count goes 300, 600 and the
    // downward count 300, 0. Both are ready at the second dump, and both give a start time 600
    // seconds before now.
    if (up) {
        record->countdown += interval;
        ready = record->countdown >= record->duration;
    } else {
        record->countdown -= interval;
        ready = record->countdown <= 0;
    }
    if (!ready) {
        ZkduVerbose(1, "I-FND_EXP :Event_ExceptionOccured: CountDown = %d, dumpInt=%d\n", record->countdown,
                    dump_intvl);
        return 1;
    }
    if (def->sent) {
        ZkduVerbose(1, "I-ALREADY_SENT : event_occured: Already sent to RTA...: %s, duration %ld\n",
                    record->exp_name, static_cast<long>(record->alerted_seconds + record->duration));
    } else {
        // The condition has held for the time counted so far: the count
        // itself going up, the distance from the duration going down.
        const std::time_t start = now - (up ? record->countdown : record->duration - record->countdown);
        const std::string line = event_alert_line(record, def, start, state);
        ZkduLog(1, "I-SEND_ALRT :event_Occured: SendAlertToRTA...: %s", line.c_str());
        // The flag is set only after a successful send. After a failure it stays 0, and another
        // attempt follows when the restarted count is full again.
        if (event_send_alert_To_rta(line.c_str()) == 1) def->sent = 1;
    }
    record->alerted_seconds += static_cast<float>(record->duration);
    // Begins the next full period, which also spaces out the "already sent" messages while the
    // condition lasts.
    record->countdown = up ? 0 : record->duration;
    return 1;
}

// ---- Mount table -----------------------------------------------------------

namespace {

// Undoes the octal escapes (\040 and the like) of a mount-table field.
std::string event_unescape_mount(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[i + 3]))) {
            // The digits are read as base 8: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
            // Advancing by 3 here plus the loop's own step passes over all four characters.
            out.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

// Returns false only when neither table can be opened, so true with an empty list is possible. The
// vector is cleared first in either case.
bool ZkduReadMountTable(std::vector<ZkduMount> &mounts) {
    mounts.clear();
    FILE *file = std::fopen(SolPath("/etc/mnttab").c_str(), "r");
    if (!file) file = std::fopen(SolPath("/proc/self/mounts").c_str(), "r");
    if (!file) return false;
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
        std::istringstream in(line);
        ZkduMount m;
        if (!(in >> m.special >> m.mount_point >> m.fstype)) continue;
        // Unescaping must follow the split into words; a decoded space in a path would otherwise
        // break the field in two.
        m.special = event_unescape_mount(m.special);
        m.mount_point = event_unescape_mount(m.mount_point);
        mounts.push_back(std::move(m));
    }
    std::fclose(file);
    return true;
}

// Returns 1 if the name is a mount point, -1 if it is not and 0 if the table cannot be read. The
// comparison is exact, which is why event_add_evntdef strips the final slash.
int event_FindLogicalDisk(const char *name) {
    std::vector<ZkduMount> mounts;
    if (!ZkduReadMountTable(mounts)) {
        ZkduLog(1, " Unable to read /etc/mnttab\n ");
        return 0;
    }
    for (const ZkduMount &m : mounts) {
        if (m.mount_point == name) {
            ZkduVerbose(1, "I-FND-MATCH :event_FindLogicalDisk: file system  %s  found\n ", name);
            return 1;
        }
    }
    return -1;
}

int event_EnumerateMapDrives() {
    event_map_drives.clear();
    std::vector<ZkduMount> mounts;
    if (!ZkduReadMountTable(mounts)) {
        ZkduLog(1, " Unable to read /etc/mnttab\n ");
        return 0;
    }
    for (const ZkduMount &m : mounts) {
        if (event_map_drives.size() >= EVENT_MAX_MAPDRIVES) break;
        // The substring test also accepts types such as nfs4. "autofs" does not contain "nfs" and
        // needs its own test.
        const bool nfs = m.fstype.find("nfs") != std::string::npos && !m.mount_point.empty();
        const bool autofs = m.fstype.find("autofs") != std::string::npos;
        if (nfs || autofs) event_map_drives.push_back({m.mount_point, 1});
    }
    return 1;
}

// ---- Checks ----------------------------------------------------------------

int event_checkEvents(int dump, std::time_t now) {
    // The list has to exist before the walk below, because event_CheckMapDrives only searches it
    // and does not read the mount table itself.
    if (have_mapdrives) {
        ZkduLog(1, "I-ENUM_MAPDISK: CheckEvents Enumerate MapDrives...\n");
        event_EnumerateMapDrives();
    }
    if (Evntdef_list) {
        for (ListItem *item = Evntdef_list->first; item; item = item->next) {
            auto *def = static_cast<evntdef_record *>(item->data);
            // METRIC definitions have none of these flags and are passed over here; the
            // Event_Match functions handle them when values arrive.
            if (def->service) event_check_service_state(def, dump, now);
            else if (def->file) event_check_file_state(def, dump, now);
            else if (def->mapped_drive) event_CheckMapDrives(def, dump, now);
            else if (def->updown) event_check_updown_state(def, dump, now);
        }
    }
    event_map_drives.clear();
    return 1;
}

// Returns 1 if the process or mount was found and 0 otherwise. Once an alert has been sent,
// event_occured is no longer called for the outage, so nothing more is counted until the object
// has been seen again.
int event_check_updown_state(evntdef_record *def, int dump, std::time_t now) {
    ZkduVerbose(1, "I-ALERT_CHECK :CheckUpDown:  %s \n", def->object);
    const bool process = std::strcmp(def->kind, "PROCESS") == 0;
    const char *label = process ? "Process" : event_is_logical_disk_kind(def->kind) ? "LogicalDisk" : "";
    const bool there = process ? findproc_nopid(def->object, verbose_flag) != -1
                               : event_FindLogicalDisk(def->object) == 1;
    if (there) {
        ZkduVerbose(1, "I-ALERT_DETAILS  :RUNNING  %s  %s \n", label, def->object);
        // Lets the next outage raise a new alert. The old record stays in EventList, and its age
        // makes event_occured restart the count.
        def->sent = 0;
        return 1;
    }
    ZkduVerbose(1, "I-ALERT_DETAILS: DOWN, %s %s ...\n", label, def->object);
    if (def->sent == 0) event_occured(def, dump, now, "DOWN");
    else ZkduVerbose(1, "I-ALREADY_SENT : event_occured: Already sent to RTA...: %s, %s \n", label, def->object);
    return 0;
}

std::string event_svcs_program() {
    const std::string local = std::string(cmdline.install_dir) + "/bin/svcs";
    // Without the test for an empty install_dir, the path would be "/bin/svcs" and could pick up a
    // system program as the local one.
    if (cmdline.install_dir[0] && access(local.c_str(), X_OK) == 0) return local;
    return "/usr/bin/svcs";
}

void EventSetSvcsTimeout(int seconds) { event_svcs_seconds = seconds > 0 ? seconds : 10; }

// Runs the status program for one service and reduces its output to a number: 1 for online, 0 for
// offline, disabled or maintenance, -1 for any other word or no state line, and -2 when the status
// could not be obtained. Callers must keep -2 apart from -1, since only the latter means the
// service is missing.
int GetServiceStatus(const char *name) {
    // A name that could pass for an option of the status program is refused.
    if (!name || name[0] == '\0' || name[0] == '-') {
        ZkduLog(1, "I-ALERT_DETAILS : service name %s refused\n", name ? name : "");
        return -2;
    }
    const std::string program = event_svcs_program();
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy made on descriptor
    // 1 does not inherit that flag and survives the exec.
    if (pipe2(out, O_CLOEXEC) != 0) {
        ZkduLog(1, "I-ALERT_DETAILS : unable to run %s: %s\n", program.c_str(), std::strerror(errno));
        return -2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The name is passed as a single argument without a shell, so blanks and special characters in
    // it are not interpreted.
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(name), nullptr};
    pid_t child = -1;
    const int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc). No child
    // exists to be waited for in this case.
    if (rc != 0) {
        ::close(out[0]);
        ZkduLog(1, "I-ALERT_DETAILS : unable to run %s: %s\n", program.c_str(), std::strerror(rc));
        return -2;
    }
    std::string output;
    bool timed_out = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(event_svcs_seconds);
    // Reads until end of file or the deadline. End of file can arrive only because the parent has
    // already closed its own write end of the pipe.
    for (;;) {
        // The remaining time is computed anew on each pass, so interrupted calls or output
        // arriving in small pieces cannot extend the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timed_out = ready == 0;
            break;
        }
        char chunk[1024];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past 1 MiB the data is still read but dropped; if reading stopped, the child could block
        // on a full pipe.
        if (output.size() < 1 << 20) output.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // The kill must come before waitpid, which would otherwise block for as long as the child
    // keeps running. The wait is needed in both cases to reap the child.
    if (timed_out) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) {
        ZkduLog(1, "I-ALERT_DETAILS : %s %s did not answer in %d seconds\n", program.c_str(), name,
                event_svcs_seconds);
        return -2;
    }
    // Exit code 127 without output is the usual sign that the program could not be executed. It
    // must not be mistaken for a missing service.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && output.empty()) {
        ZkduLog(1, "I-ALERT_DETAILS : unable to run %s\n", program.c_str());
        return -2;
    }
    // The first word of the last line that is not a heading wins. After a "STATE" heading, a
    // "disabled" line and an "online" line, the state is "online" and the result 1.
    std::string state;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 1023) line.resize(1023);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first.find("STATE") != std::string::npos) continue;
        state = first;
    }
    if (state == "online") return 1;
    if (state == "offline" || state == "disabled" || state == "maintenance") return 0;
    return -1;
}

// An unknown status changes nothing in the definition but still leaves a gap in the count: down at
// dump 4, unknown at 5 and down at 6 makes event_occured start again, as 6 > 4 + 1.
int event_check_service_state(evntdef_record *def, int dump, std::time_t now) {
    ZkduVerbose(1, "I-ALERT_CHECK :Event_Check_Service_State: service %s\n", def->object);
    switch (GetServiceStatus(def->object)) {
    case 0:
        ZkduVerbose(1, "I-ALERT_DETAILS : %s service is not running \n", def->object);
        if (event_occured(def, dump, now, "DOWN") < 1)
            ZkduLog(1, "I-ALERT_DETAILS : ERROR raising exception on  %s  DOWN\n", def->object);
        break;
    case -1:
        ZkduVerbose(1, "I-ALERT_DETAILS : %s service is Missing \n", def->object);
        if (event_occured(def, dump, now, "MISSING") < 1)
            ZkduLog(1, "I-ALERT_DETAILS : error raising exception on  %s  MISSING\n", def->object);
        break;
    case 1:
        ZkduVerbose(1, "I-ALERT_DETAILS : %s service is running \n", def->object);
        def->sent = 0;
        break;
    default:
        // The status is unknown: neither an alert nor an all-clear.
        ZkduVerbose(1, "I-ALERT_DETAILS : %s service state unknown \n", def->object);
        break;
    }
    return 1;
}

// A file can raise two sorts of alert, one for its size and one for its absence, but there is only
// one sent flag. The missing flag records which of them sent refers to, so a change from one to
// the other can raise a new alert.
int event_check_file_state(evntdef_record *def, int dump, std::time_t now) {
    ZkduVerbose(1, "I-ALERT_CHECK :event_Check_File_State: called for file %s\n", def->object);
    bool fired = false;
    struct stat st {};
    if (stat(def->object, &st) == 0) {
        ZkduVerbose(1, "I-ALERT_DETAILS   :FOUND       %s  %s \n", "FILE", def->object);
        // The alert already sent was about the absence. The file is back, so a size alert must be
        // free to go out.
        if (def->sent && def->missing) def->sent = 0;
        def->missing = 0;
        const float value = static_cast<float>(st.st_size) * def->unit_factor;
        if (std::strcmp(def->condition, ">=") == 0) {
            if (value > def->limit) {
                def->measured_value = value;
                event_occured(def, dump, now, "");
                fired = true;
            }
        } else if (std::strcmp(def->condition, "<") == 0) {
            if (value < def->limit) {
                def->measured_value = value;
                event_occured(def, dump, now, "");
                fired = true;
            }
        }
    } else {
        // The alert already sent was about the size. Clearing sent before the call below lets the
        // MISSING alert through.
        if (def->sent && !def->missing) {
            def->missing = 1;
            def->sent = 0;
        }
        ZkduVerbose(1, "I-ALERT_DETAILS   :MISSING       %s  %s \n", "FILE", def->object);
        event_occured(def, dump, now, "MISSING");
        // Marks the alert just sent as one about the absence. Without it, the next dump would take
        // it for a size alert, clear sent and alert again.
        if (def->sent && !def->missing) def->missing = 1;
        fired = true;
    }
    // Reached with fired false when the file exists and its size breaks no rule, which ends the
    // alert.
    if (def->sent && !fired) def->sent = 0;
    return 1;
}

int event_CheckMapDrives(evntdef_record *def, int dump, std::time_t now) {
    ZkduVerbose(1, "I-ALERT_CHECK :event_CheckMapDrives:  %s, n_map_drives = %d \n", def->object,
                static_cast<int>(event_map_drives.size()));
    for (const EventMapDrive &drive : event_map_drives) {
        if (drive.mount_point != def->object) continue;
        ZkduVerbose(1, "I-ALERT_MATCH_MAP:event_CheckMapDrives:  matched %s, status= %d\n",
                    drive.mount_point.c_str(), drive.status);
        if (drive.status != 0) {
            ZkduLog(1, "I-ALERT_RAISED : DOWN, %s,  status %d\n", def->object, drive.status);
            event_occured(def, dump, now, "DOWN");
        } else {
            ZkduLog(1, "I-MAP_OK :UP, %s .. \n", def->object);
        }
    }
    return 1;
}

namespace {

// The threshold rule shared by the two matches: ">=" fires at or above the
// limit, any other condition below it; otherwise the alert is cleared.
void event_threshold(evntdef_record *def, double value, int dump, std::time_t now) {
    const bool fires = std::strcmp(def->condition, ">=") == 0 ? value >= def->limit : value < def->limit;
    if (fires) {
        // Must be stored before the call, because event_alert_line reads the value from the
        // definition.
        def->measured_value = static_cast<float>(value);
        event_occured(def, dump, now, "");
    } else {
        // Only the flag is cleared; the record in EventList remains, and its old last_dump
        // restarts the count at the next crossing.
        def->sent = 0;
    }
}

}  // namespace

// Checks one sampled file system against each LogicalDisk definition whose instance is exactly
// this mount point. Returns 1 in every case, including null arguments or no definitions, so the
// result says nothing about alerts.
int Event_MatchFSAndSendExceptions(const char *mount_point, const struct statvfs *fs, int dump, std::time_t now) {
    if (!Evntdef_list || !mount_point || !fs) return 1;
    for (ListItem *item = Evntdef_list->first; item; item = item->next) {
        auto *def = static_cast<evntdef_record *>(item->data);
        if (std::strcmp(def->object, "LogicalDisk") != 0 || std::strcmp(def->instance, mount_point) != 0) continue;
        // In percent, 25000 available of 100000 blocks gives 25.0, and the zero test avoids a
        // division by zero. Otherwise 524288 blocks of 4096 bytes are 2097152 KB, or about 2048
        // with the unit MB.
        double value;
        if (def->percent)
            value = (fs->f_bavail == 0 || fs->f_blocks == 0)
                        ? 0.0
                        : static_cast<double>(fs->f_bavail) * 100.0 / static_cast<double>(fs->f_blocks);
        else
            value = static_cast<double>(fs->f_bavail) * static_cast<double>(fs->f_frsize) / 1024.0 *
                    def->unit_factor;
        event_threshold(def, value, dump, now);
    }
    return 1;
}

int Event_MatchMatricAndSendExceptions(const char *process_name, double value, int dump, std::time_t now) {
    if (!Evntdef_list || !process_name) return 1;
    for (ListItem *item = Evntdef_list->first; item; item = item->next) {
        auto *def = static_cast<evntdef_record *>(item->data);
        // The instance may be any part of the process name: "ora" matches "oracle", and an empty
        // instance matches every name. For a "%" rule, a value of 0.25 is then compared as 25.
        if (std::strcmp(def->object, "Process") != 0 || !std::strstr(process_name, def->instance)) continue;
        // A share of the machine's CPU: a rule in "%" compares percentages.
        event_threshold(def, def->percent ? value * 100.0 : value * def->unit_factor, dump, now);
    }
    return 1;
}
