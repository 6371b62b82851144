// The ESX collector's settings file: read, merged, written (0600, it holds
// the ESX account's password, scrambled).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "agent_files.h"
#include "agent_log.h"
#include "agent_node.h"
#include "daemon_rules.h"

namespace {

// Keeps the ESX collector's settings in step between a dc_esx_cmdline and a keyed text file.
// kEsxKeys ties each key to its field and serves both reading and the rewriting of single lines.
// The password is clear in memory and scrambled in the file: the reader passes it through decode,
// the writer through encode. compare_dc_settings_esx merges newly requested intervals into the
// loaded settings and stores just the changed lines, falling back to a complete write by
// dc_write_settings_file_esx when the file does not exist.
constexpr int kEsxScrambleOffset = 29;
constexpr int kEsxFirst = ' ', kEsxCount = 95;   // blank to tilde

using EsxKey = DaemonKey<dc_esx_cmdline>;

// The template takes the bound from the field's own array, so it cannot disagree with the
// declaration. The flag is set only when daemon_set_text accepts the value; fields without a flag
// pass null.
template <std::size_t N>
void esx_text(char (&dest)[N], int *given, const DaemonKeyLine &line) {
    if (daemon_set_text(dest, N, line) && given) *given = 1;
}

void esx_int(int &dest, const DaemonKeyLine &line) { dest = line.number; }

// Looked for in this order; the first key found anywhere in a line takes it.
const EsxKey kEsxKeys[] = {
    {"LOG_DIR~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.log_dir, &c.log_dir_given, l); }},
    {"INSTALL_DIR~", false,
     [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.install_dir, &c.install_dir_given, l); }},
    {"DATA_DIR~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.data_dir, &c.data_dir_given, l); }},
    {"HOSTNAME~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.hostname, nullptr, l); }},
    {"USERNAME~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.username, &c.username_given, l); }},
    {"PASSWD~", false,
     [](dc_esx_cmdline &c, const DaemonKeyLine &l) {
         // decode works in place, so it gets a copy and the line read stays as it was. The copy
         // lives until the lambda ends, which covers its use in the rebuilt key line.
         std::string clear(l.value);
         decode(clear.data());
         esx_text(c.password, &c.password_given, DaemonKeyLine{l.key, clear, l.number, l.path});
     }},
    {"CLASSPATH~", false,
     [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.classpath, &c.classpath_given, l); }},
    {"JAVAHOME~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.javahome, &c.javahome_given, l); }},
    {"HOST_IP~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_text(c.host_ip, nullptr, l); }},
    {"RETAIN~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.retain, l); }},
    {"VERBOSE~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.verbose, l); }},
    {"SCAN_RATE~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.scan_rate, l); }},
    {"WRITE_RATE~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.write_rate, l); }},
    {"PEAK_RATE~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.peak_rate, l); }},
    {"COLLECT_CPU~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.cpu, l); }},
    {"COLLECT_DISK~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.disk, l); }},
    {"COLLECT_FILESYS~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.filesys, l); }},
    {"COLLECT_PROCESSOR~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.processor, l); }},
    {"COLLECT_PROCESS~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.process, l); }},
    {"COLLECT_MEMORY~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.memory, l); }},
    {"COLLECT_NET~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.network, l); }},
    {"COLLECT_NIC~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.nic, l); }},
    {"COLLECT_HBA~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.hba, l); }},
    {"COLLECT_LPAR~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.lpar, l); }},
    {"AUGMENT_NETWORK~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.augment_network, l); }},
    {"AUGMENT_PROCESS~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.augment_process, l); }},
    {"PRIORITY~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.priority, l); }},
    {"APPEND_DATA_FILES~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.append, l); }},
    {"MAP_DISKNAMES~", false, [](dc_esx_cmdline &c, const DaemonKeyLine &l) { esx_int(c.map_disknames, l); }},
};

}  // namespace

// Rotates each character from blank to tilde by 29 places within those 95. 'A' is place 33, moves
// to 62 and becomes '^'; 'z' is place 90, reaches 119, wraps to 24 and becomes '8'. The length
// stays the same, so output needs room for the password and its terminator. The result is always
// 1.
int encode(const char *password, char *output) {
    std::size_t n = 0;
    for (; password[n]; ++n) {
        // Without the cast, bytes above 127 would be negative where char is signed. They lie
        // outside the range and are copied unchanged, as are control characters.
        const int c = static_cast<unsigned char>(password[n]);
        output[n] = c >= kEsxFirst && c < kEsxFirst + kEsxCount
                        ? static_cast<char>(kEsxFirst + (c - kEsxFirst + kEsxScrambleOffset) % kEsxCount)
                        : password[n];
    }
    output[n] = '\0';
    return 1;
}

// Reverses encode in place. The count is added before the remainder is taken so that it cannot be
// negative: '8' is place 24, 24 - 29 + 95 gives 90, which is 'z' again.
void decode(char *text) {
    for (char *p = text; *p; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (c >= kEsxFirst && c < kEsxFirst + kEsxCount)
            *p = static_cast<char>(kEsxFirst + (c - kEsxFirst - kEsxScrambleOffset + kEsxCount) % kEsxCount);
    }
}

// Returns 1 when at least one key was matched, otherwise 0.
int dc_parse_startup_file_esx(dc_esx_cmdline *cmd) {
    const int matched = daemon_read_keyed_file<dc_esx_cmdline>(cmd->settings_file, kEsxKeys, *cmd);
    // Derived after the read from six of the flags. Process, NIC, HBA and LPAR collection do not
    // count towards it, so collect_all can be set while those are off.
    cmd->collect_all = cmd->cpu && cmd->disk && cmd->filesys && cmd->processor && cmd->memory && cmd->network;
    return matched > 0 ? 1 : 0;
}

int dc_write_settings_file_esx(dc_esx_cmdline *cmd) {
    // The same size as the password field is enough, since encode adds no characters.
    char scrambled[sizeof cmd->password];
    encode(cmd->password, scrambled);
    // The complete text is collected first and handed over in one piece, so a failed write does
    // not leave a half-written settings file.
    std::string text;
    daemon_line(text, "HOSTNAME", cmd->hostname);
    daemon_line(text, "HOST_IP", cmd->host_ip);
    daemon_line(text, "WRITE_RATE", cmd->write_rate);
    daemon_line(text, "PEAK_RATE", cmd->peak_rate);
    daemon_line(text, "RETAIN", cmd->retain);
    daemon_line(text, "PRIORITY", cmd->priority);
    daemon_line(text, "VERBOSE", cmd->verbose);
    daemon_line(text, "USERNAME", cmd->username);
    daemon_line(text, "PASSWD", scrambled);
    daemon_line(text, "JAVAHOME", cmd->javahome);
    daemon_line(text, "CLASSPATH", cmd->classpath);
    // The rest of what the file held is kept.
    daemon_line(text, "SCAN_RATE", cmd->scan_rate);
    // These names go to daemon_line without the tilde that the keys in kEsxKeys carry. A new
    // setting needs an entry in both places, or it is lost when the file is written anew.
    const std::pair<const char *, int> flags[] = {
        {"COLLECT_CPU", cmd->cpu},         {"COLLECT_DISK", cmd->disk},         {"COLLECT_FILESYS", cmd->filesys},
        {"COLLECT_PROCESSOR", cmd->processor}, {"COLLECT_PROCESS", cmd->process}, {"COLLECT_MEMORY", cmd->memory},
        {"COLLECT_NET", cmd->network},     {"COLLECT_NIC", cmd->nic},           {"COLLECT_HBA", cmd->hba},
        {"COLLECT_LPAR", cmd->lpar},       {"AUGMENT_NETWORK", cmd->augment_network},
        {"AUGMENT_PROCESS", cmd->augment_process}, {"APPEND_DATA_FILES", cmd->append},
        {"MAP_DISKNAMES", cmd->map_disknames},
    };
    for (const auto &[key, value] : flags) daemon_line(text, key, value);
    // The directories are written only if they were given, so a value that merely sits in the
    // structure does not become a fixed setting.
    if (cmd->install_dir_given) daemon_line(text, "INSTALL_DIR", cmd->install_dir);
    if (cmd->data_dir_given) daemon_line(text, "DATA_DIR", cmd->data_dir);
    if (cmd->log_dir_given) daemon_line(text, "LOG_DIR", cmd->log_dir);
    // It holds the account's password: 0600 from its first byte.
    if (!agent_write_private(cmd->settings_file, text)) {
        std::fprintf(stderr, "failed to open %s \n", cmd->settings_file);
        return 0;
    }
    return 1;
}

// Returns 1 only when something changed and was stored; 0 covers no change, a refusal and a failed
// write alike.
int compare_dc_settings_esx(dc_esx_cmdline *cmd, int dump, int peak_ms, int retain) {
    // Tests the interval already loaded, not the requested one: below 60 nothing is merged, even
    // if dump is valid.
    if (cmd->write_rate < 60) {
        agent_log("I-SETERR", "data collector settings problem, interval < 60,  %d\n", cmd->write_rate);
        return 0;
    }
    bool changed = false;
    // Updates one field and reports whether it did. Unwanted and equal values leave it alone: with
    // 300 loaded, a dump of 120 is taken, 30 is ignored because it is below 60, and 300 changes
    // nothing. A negative peak or retain likewise means keep the present value. The log line comes
    // before the assignment because it shows both values.
    auto take = [&changed](int &field, int value, bool wanted, const char *what) {
        if (!wanted || value == field) return false;
        agent_log("I-COMPARE", "data collector settings modified: %s from %d to %d", what, field, value);
        field = value;
        changed = true;
        return true;
    };
    std::vector<DaemonKeyValue> values;
    // Called after take, so the field passed in already holds the new value. These keys carry the
    // tilde, matching kEsxKeys.
    const auto note = [&values](const char *key, int value) { values.push_back({key, std::to_string(value)}); };
    if (take(cmd->write_rate, dump, dump >= 60, "dump interval")) note("WRITE_RATE~", cmd->write_rate);
    if (take(cmd->peak_rate, peak_ms, peak_ms >= 0, "peak interval")) note("PEAK_RATE~", cmd->peak_rate);
    if (take(cmd->retain, retain, retain >= 0, "retain")) note("RETAIN~", cmd->retain);
    if (!changed) return 0;
    agent_log("I-SETTINGS", "data collector settings scan rate = %d  dump_rate = %d  peak_rate = %d", cmd->scan_rate,
              cmd->write_rate, cmd->peak_rate);
    // Only the changed lines change: the user's comments and every other
    // line stay, and the file keeps the password's private mode.
    if (daemon_rewrite_keyed_file<dc_esx_cmdline>(cmd->settings_file, kEsxKeys, values, 0600)) return 1;
    // Only a missing file is created from the full settings. After another error the file is left
    // as it is, although cmd already holds the new values.
    if (errno == ENOENT) return dc_write_settings_file_esx(cmd);
    agent_log("I-SETERR", "data collector settings not written to %s: %s", cmd->settings_file, std::strerror(errno));
    return 0;
}
