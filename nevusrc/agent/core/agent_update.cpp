// Update packages. Everything the request names is checked before it
// reaches a path; gunzip, tar and at run with separate arguments; the
// archive's members must all lie under update/; any failure answers FAIL
// and schedules nothing.
#include "agent_update.h"

#include <fcntl.h>
#include <limits.h>
#include <nettle/aes.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "agent_control.h"
#include "agent_log.h"
#include "agent_run.h"
#include "agent_state.h"
#include "daemon_rules.h"

namespace {

// Takes one update request from the socket to a scheduled script. process_update_request checks
// the peer, and lib_process_update_request checks the request's words, answers OK, receives the
// package below the install root and compares its checksum. update_install then unpacks it and
// hands a small wrapper script to at. A final PASS or FAIL goes to the peer before the package is
// deleted. Each stage starts when the one before it succeeded, and progress is written to the log
// file the caller names.
constexpr int kUpdateBlock = 4096;
// The largest update package taken (1 GiB); a larger one is refused.
constexpr long long kUpdateMostBytes = 1LL << 30;

// The built-in key and IV (the defaults of UPDATE_KEY~ and UPDATE_IV~).
constexpr unsigned char kUpdateKey[16] = {0x56, 0x41, 0x4e, 0x54, 0x52, 0x45, 0x4c, 0x2d,
                                          0x55, 0x50, 0x44, 0x41, 0x54, 0x45, 0x31, 0x30};
constexpr unsigned char kUpdateIv[16] = {0x13, 0x57, 0x9b, 0xdf, 0x02, 0x46, 0x8a, 0xce,
                                         0xf1, 0xe2, 0xd3, 0xc4, 0xb5, 0xa6, 0x97, 0x88};

// The update code's own log lines: "<time>, <text>".
void update_log(const char *log_path, const std::string &text) {
    // Opened afresh for each line, so no descriptor is held between calls; a log that cannot be
    // opened drops the line without stopping the update.
    const int fd = ::open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char stamp[64];
    gettimestamp(stamp);
    const std::string line = std::string(stamp) + ", " + text + "\n";
    // The line goes out in one write on an O_APPEND descriptor, which puts it at the end of a log
    // that others may also be writing.
    ssize_t ignored = ::write(fd, line.data(), line.size());
    (void)ignored;
    ::close(fd);
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
std::string update_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string update_format(const char *format, ...) {
    // Longer results are cut to 2047 characters, which matters for log lines that quote a whole
    // request.
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Needs 33 bytes of text: the last of the 16 rounds writes two digits at offset 30 and the
// terminator at 32.
void update_hex(const unsigned char *bytes, char *text) {
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02X", bytes[i]);
}

// Takes exactly 32 digits in either case and builds each byte from two of them: "4f" gives 4 * 16
// + 15 = 79. After false, bytes may be partly filled and must not be used.
bool update_unhex(const char *text, unsigned char *bytes) {
    if (!text || std::strlen(text) != 32) return false;
    for (int i = 0; i < 16; ++i) {
        unsigned value = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = text[2 * i + j];
            // The cast to unsigned char is needed because the character tests are undefined for
            // negative char values.
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                           ? c - '0'
                                                           : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    return true;
}

// A setting of the agent's settings file, or empty.
std::string update_setting(const char *key) {
    std::vector<std::string> lines;
    if (!daemon_read_lines(nevu_cmd.settings_file, lines)) return {};
    std::string value;
    for (const std::string &line : lines) {
        // The loop runs on after a match, so when a key appears more than once the last line wins.
        std::size_t at = 0;
        if (daemon_key_in_line(line, key, true, at)) value = line.substr(at);
    }
    return value;
}

// An absent, empty or malformed setting falls back to the built-in value, because update_unhex
// refuses anything but 32 digits. The text is rebuilt from the bytes, so a key set in lower case
// comes out in upper case.
void update_text(const char *key, const unsigned char *builtin, char *text) {
    const std::string set = update_setting(key);
    unsigned char bytes[16];
    update_hex(update_unhex(set.c_str(), bytes) ? bytes : builtin, text);
}

// The slash is not among the accepted characters, so an accepted word stays a single path
// component. With first_alnum the word also cannot start with "-", which a program could take for
// an option, or be "." or "..".
bool update_word_ok(const std::string &w, bool first_alnum) {
    if (w.empty() || (first_alnum && !std::isalnum(static_cast<unsigned char>(w[0])))) return false;
    for (char c : w)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

// "/" and components of letters, digits, ".", "-", "_", none "." or "..".
bool update_dir_form_ok(const std::string &d) {
    if (d.size() < 2 || d[0] != '/' || d.back() == '/') return false;
    // Walks the components after the leading slash. For "/opt/nevu" it takes "opt" at 1 and "nevu"
    // at 5, then at becomes 10, past the size of 9, and the loop ends. A doubled slash gives an
    // empty part and is refused.
    std::size_t at = 1;
    while (at <= d.size()) {
        std::size_t end = d.find('/', at);
        if (end == std::string::npos) end = d.size();
        const std::string part = d.substr(at, end - at);
        if (part.empty() || part == "." || part == ".." || !update_word_ok(part, false)) return false;
        at = end + 1;
    }
    return true;
}

// The directory, as far as it exists, resolves inside the install root.
bool update_dir_inside_root(const std::string &d) {
    // Resolves symbolic links on both sides before comparing, since a path that looks right as
    // text may lead elsewhere through a link.
    char resolved[PATH_MAX];
    if (!::realpath(nevu_cmd.install_dir, resolved)) return false;
    const std::string root = resolved;
    // The directory may not have been created yet, so the search climbs to the nearest parent that
    // exists: for /opt/nevu/a/b with only /opt/nevu present, that is /opt/nevu.
    std::filesystem::path existing = d;
    while (!existing.empty() && !std::filesystem::exists(existing)) existing = existing.parent_path();
    if (!::realpath(existing.c_str(), resolved)) return false;
    const std::string real = resolved;
    // The slash after the root matters: with root /opt/nevu it keeps /opt/nevu2 from passing as a
    // match. The root itself is accepted only as the parent of something still to be created, so a
    // request naming the root as its directory is refused.
    if (real != root && real.rfind(root + "/", 0) != 0) return false;
    // What does not exist yet lies below that, by the form check.
    return real != root || d.size() > existing.string().size();
}

// Every member lies under update/, none absolute or with a ".." part.
bool update_members_ok(const std::string &listing) {
    std::istringstream lines(listing);
    std::string member;
    // Counts the non-empty lines, so an archive that lists nothing is refused rather than passed
    // as having no bad member.
    int count = 0;
    while (std::getline(lines, member)) {
        if (member.empty()) continue;
        ++count;
        // The slash in the prefix separates "update/x" from "updates/x", which is refused.
        if (member != "update/" && member != "update" && member.rfind("update/", 0) != 0) return false;
        // Splits the member at its slashes, so "update/../x" is caught while a name such as
        // "update/a..b" passes.
        std::istringstream parts(member);
        std::string part;
        while (std::getline(parts, part, '/'))
            if (part == "..") return false;
    }
    return count > 0;
}

// A program of the update: the install root's bin, else the system's.
std::string update_program(const char *name, const char *system_path) {
    const std::string own = std::string(nevu_cmd.install_dir) + "/bin/" + name;
    struct stat info {};
    // A file of that name under the install root is enough to be chosen; if it cannot be run,
    // update_step reports the failure.
    return ::stat(own.c_str(), &info) == 0 ? own : agent_system_path(system_path);
}

// Receives exactly `size` bytes into the package (emptied first); 1 all
// arrived, 0 the transfer was cut short, -1 the file cannot be made.
int receive_bin_file(const char *log_path, int sock, const std::string &path, long long size) {
    // O_TRUNC drops what an earlier transfer left under this name, and O_NOFOLLOW makes the open
    // fail if the name is a symbolic link instead of writing through it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        update_log(log_path, update_format("Unable to open file %s : %s", path.c_str(), std::strerror(errno)));
        return -1;
    }
    std::vector<char> block(kUpdateBlock);
    long long left = size;
    int complete = 1;
    while (left > 0) {
        // The last read asks for just what is left, so nothing after the package is taken from the
        // socket: 10000 bytes arrive as 4096, 4096 and 1808.
        const int want = static_cast<int>(std::min<long long>(left, kUpdateBlock));
        const int got = Socket_readn(sock, block.data(), want, 0);
        // A failed write marks the package incomplete but the reading goes on, so the peer can
        // finish sending before it gets its answer.
        if (got > 0 && ::write(fd, block.data(), static_cast<std::size_t>(got)) != got) complete = 0;
        // Socket_readn comes back short when the peer closed the connection and with -1 on
        // failure; neither leaves anything more to read.
        if (got != want) {
            complete = 0;
            break;
        }
        left -= got;
    }
    // Some write errors are reported only at close, so its result counts towards completeness.
    if (::close(fd) != 0) complete = 0;
    return complete;
}

// Runs one step; false (logged) when it could not run or failed.
bool update_step(const char *log_path, const std::vector<std::string> &argv, std::string *output = nullptr) {
    std::string captured;
    const int status = agent_run_checked(argv, captured);
    // The captured output is handed over even when the step failed; callers look at the result
    // first.
    if (output) *output = captured;
    if (status == 0) return true;
    update_log(log_path, update_format("<UPDATE_DATA> %s failed (status %d)", agent_command_text(argv).c_str(), status));
    return false;
}

// Unpacks the checked package and schedules its script; false on any failure.
bool update_install(const char *log_path, const char *log_dir, const std::string &dir, const std::string &name,
                    std::string &archive) {
    std::string package = dir + "/" + name;
    if (const auto gz = name.find(".gz"); gz != std::string::npos) {
        const std::vector<std::string> gunzip{update_program("gunzip", "/usr/bin/gunzip"), "-f", package};
        update_log(log_path, update_format("<UPDATE_DATA> got compressed file, %s ", agent_command_text(gunzip).c_str()));
        // Set before gunzip runs, so the caller can delete the unpacked archive even when this or
        // a later step fails. The name is cut at ".gz": "p.tar.gz" gives "p.tar".
        archive = dir + "/" + name.substr(0, gz);
        if (!update_step(log_path, gunzip)) return false;
        package = archive;
    }
    const std::string tar = update_program("tar", "/bin/tar");
    std::string listing;
    // The members are listed and checked before anything is extracted, so a refused package leaves
    // the old update directory untouched.
    if (!update_step(log_path, {tar, "-tf", package}, &listing)) return false;
    if (!update_members_ok(listing)) {
        update_log(log_path, "<UPDATE_DATA> package holds members outside update/, refused");
        return false;
    }
    const std::string patch = dir + "/update";
    std::error_code ignored;
    // Clears the tree of an earlier update, whose files would otherwise mix with the new ones.
    // This has to come before the extraction.
    std::filesystem::remove_all(patch, ignored);
    const std::vector<std::string> untar{tar, "-xf", package, "-C", dir, "--no-same-owner"};
    update_log(log_path, update_format("<UPDATE_DATA> checksum ok, untar update file..., %s",
                                       agent_command_text(untar).c_str()));
    if (!update_step(log_path, untar)) return false;
    update_log(log_path, update_format("<UPDATE_DATA> chdir to patchdir..., %s", patch.c_str()));
    struct stat info {};
    // lstat does not follow links, so an "update" that is a symbolic link is refused along with a
    // missing one.
    if (::lstat(patch.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    const std::string update_log_path = std::string(log_dir) + "/update.log";
    // Creates or empties the log here, because the script only appends to it; a log that cannot be
    // opened stops the update before anything is scheduled.
    const int log_fd = ::open(update_log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log_fd < 0) {
        update_log(log_path, update_format("Error opening log file for update, %s", update_log_path.c_str()));
        return false;
    }
    ::close(log_fd);
    // The wrapper is written after unpacking and replaces any runupdate.sh the package brought.
    // Its paths stand unquoted in the shell text; update_dir_form_ok has already limited the
    // characters of the directory part.
    const std::string script = patch + "/runupdate.sh";
    const std::string text = "#!/bin/sh\ncd " + patch + "\nsh " + patch + "/update.sh 1>>" + update_log_path +
                             " 2>>" + update_log_path + "\ndate 1>>" + update_log_path + "\n";
    ::unlink(script.c_str());
    if (!daemon_write_whole(script.c_str(), text) || ::chmod(script.c_str(), 0744) != 0) {
        update_log(log_path, update_format("Error run update script  %s", script.c_str()));
        return false;
    }
    // at queues the script and returns, so success here means that the update was scheduled, not
    // that update.sh has run.
    const std::vector<std::string> at{update_program("at", "/usr/bin/at"), "-f", script, "now"};
    update_log(log_path, update_format("Executing %s", agent_command_text(at).c_str()));
    return update_step(log_path, at);
}

}  // namespace

// The text buffer must hold 33 bytes. The key is looked up in the settings file on each call, so a
// changed setting applies to the next package.
int Rijndael_Set_Key(char *text) {
    update_text("UPDATE_KEY~", kUpdateKey, text);
    return 1;
}

// Looked up apart from the key, so a configured key can go together with the built-in IV, or the
// other way round.
int Rijndael_Set_IV(char *text) {
    update_text("UPDATE_IV~", kUpdateIv, text);
    return 1;
}

// Encrypts one 16-byte block of the file and writes each of the 16 result bytes as three decimal
// digits, which gives the 48 digits.
bool agent_update_checksum(const char *path, const char *key_hex, const char *iv_hex, std::string &digits) {
    unsigned char key[16], iv[16];
    if (!update_unhex(key_hex, key) || !update_unhex(iv_hex, iv)) return false;
    FILE *file = std::fopen(path, "rbe");
    if (!file) return false;
    // The block the last of 52 reads of 16 bytes delivered.
    unsigned char block[16];
    // For a file of 832 bytes or more the block holds bytes 816 to 831. With 820 bytes the last
    // read delivers 4, and the memset before it leaves the other 12 at zero rather than holding
    // bytes of the previous read.
    for (int i = 0; i < 52; ++i) {
        std::memset(block, 0, sizeof block);
        if (std::fread(block, 1, sizeof block, file) == 0) break;   // the rest of the reads deliver nothing
    }
    std::fclose(file);
    for (int i = 0; i < 16; ++i) block[i] ^= iv[i];   // CBC, one block
    aes128_ctx ctx;
    aes128_set_encrypt_key(&ctx, key);
    unsigned char out[16];
    aes128_encrypt(&ctx, sizeof out, out, block);
    digits.clear();
    char three[8];
    for (unsigned char b : out) {
        // The fixed width keeps the digits aligned: a byte of 7 becomes "007", so the digits of
        // byte n start at 3 * n.
        std::snprintf(three, sizeof three, "%03u", static_cast<unsigned>(b));
        digits += three;
    }
    return true;
}

int Rijndael_Checksum_File(const char *path, const char *checksum) {
    char key[33], iv[33];
    Rijndael_Set_Key(key);
    Rijndael_Set_IV(iv);
    std::string digits;
    if (!agent_update_checksum(path, key, iv, digits)) return 0;
    // The length test comes first because compare reads 16 characters of the text. These cover the
    // first five result bytes and one digit of the sixth; characters after them are not looked at.
    return std::strlen(checksum) >= 16 && digits.compare(0, 16, checksum, 16) == 0 ? 1 : 0;
}

long sendBytes(const char *log_path, int sock, const char *bytes, long count) {
    // Socket_writen returns the full count or the failing send's result, so one comparison covers
    // success and failure.
    const int sent = Socket_writen(sock, bytes, static_cast<int>(count));
    if (sent == count) return count;
    update_log(log_path, update_format("sendBytes failure. (sent %d of %ld bytes): %s", sent, count, std::strerror(errno)));
    return -1;
}

int lib_process_update_request(int sock, const char *log_path, const char *log_dir, const char *request) {
    update_log(log_path, update_format("<UPDATE_DATA>: Input line \" %s \" \n", request));
    std::istringstream in(request);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        if (!(words.empty() && w == "<UPDATE_DATA>")) words.push_back(w);
    if (words.size() < 4)
        update_log(log_path, update_format("<UPDATE_DATA> request missing qualifers, got %zu of 4\n", words.size()));
    // Missing words become empty strings, which the checks below refuse, and words after the
    // fourth are dropped.
    words.resize(4);
    // The references are bound after the resize, which may move the strings.
    const std::string &name = words[0], &size_text = words[1], &checksum = words[2], &dir = words[3];
    update_log(log_path, update_format("<UPDATE_DATA> parameters  '%s'   '%s'  '%s'   '%s'", name.c_str(),
                                       size_text.c_str(), checksum.c_str(), dir.c_str()));
    // A package is at most kUpdateMostBytes: a request's size is bounded.
    const bool size_ok = !size_text.empty() && size_text.size() <= 10 &&
                         size_text.find_first_not_of("0123456789") == std::string::npos &&
                         std::atoll(size_text.c_str()) <= kUpdateMostBytes;
    // These checks come before the first reply and before anything is created on disk. The
    // ten-digit limit in size_ok fits the largest size, 1073741824, and keeps atoll far from
    // overflow.
    if (!update_word_ok(name, true) || !size_ok || checksum.empty() || !update_dir_form_ok(dir) ||
        !update_dir_inside_root(dir)) {
        update_log(log_path, "<UPDATE_DATA> request refused");
        sendBytes(log_path, sock, "FAIL\r\n", 6);
        return 0;
    }
    update_log(log_path, "<UPDATE_DATA> return OK ack\n");
    // The peer waits for this before it sends the package; if it cannot be sent, the request ends
    // with nothing created.
    if (sendBytes(log_path, sock, "OK\r\n", 4) < 0) return 0;
    std::error_code error;
    // A failure here is not tested on its own: it shows when receive_bin_file cannot make the
    // package.
    std::filesystem::create_directories(dir, error);
    ::chmod(dir.c_str(), 0744);
    ::unlink((dir + "/update.tar").c_str());
    update_log(log_path, update_format("<UPDATE_DATA> recieve %s into %s ...", name.c_str(), dir.c_str()));
    const std::string package = dir + "/" + name;
    const int received = receive_bin_file(log_path, sock, package, std::atoll(size_text.c_str()));
    if (received < 0) {
        update_log(log_path, "receive_bin_file failed for autoupdate\n");
        return 0;
    }
    update_log(log_path, "<UPDATE_DATA> received file, validate checksum...");
    // The checksum is computed only for a package that arrived whole.
    bool pass = received == 1 && Rijndael_Checksum_File(package.c_str(), checksum.c_str()) == 1;
    std::string archive;
    if (pass) {
        update_log(log_path, "Checksum PASS, update proceeding");
        pass = update_install(log_path, log_dir, dir, name, archive);
    } else {
        update_log(log_path, received == 1 ? "Checksum FAIL, update aborting" : "Package cut short, update aborting");
    }
    // PASS tells the peer that the script was queued; its outcome goes to update.log.
    sendBytes(log_path, sock, pass ? "PASS\r\n" : "FAIL\r\n", 6);
    update_log(log_path, update_format(" delete %s", package.c_str()));
    ::unlink(package.c_str());
    // Non-empty only for a compressed package. ENOENT counts as deleted, since gunzip may have
    // failed before it made the file. The unpacked update directory stays, because the queued
    // script runs from it.
    if (!archive.empty()) {
        if (::unlink(archive.c_str()) == 0 || errno == ENOENT) update_log(log_path, update_format(" delete %s", archive.c_str()));
        else update_log(log_path, update_format(" delete %s, failed, %s", archive.c_str(), std::strerror(errno)));
    }
    return pass ? 1 : 0;
}

// The peer is checked before the payload is parsed, so a refused server gets FAIL and nothing it
// named is looked at.
int process_update_request(AgentRequest &r) {
    // Packages are taken only from a server allowed to change settings.
    if (!agent_peer_settings(r.peer)) {
        agent_log("W-UPDATE_UNAUTH", "Update package refused, %s is not a settings server", r.peer);
        sendBytes(logfile, r.sock, "FAIL\r\n", 6);
        return 0;
    }
    return lib_process_update_request(r.sock, logfile, r.cmd->log_dir, r.payload);
}

void agent_update_protect_settings() {
    // Without a key or IV of its own the file keeps its mode.
    if (update_setting("UPDATE_KEY~").empty() && update_setting("UPDATE_IV~").empty()) return;
    struct stat info {};
    // The mask 077 covers the group and other permissions: 0644 leaves 044 and is changed to 0600,
    // while 0400 leaves 0 and stays as it is.
    if (::stat(nevu_cmd.settings_file, &info) == 0 && (info.st_mode & 077) != 0) {
        ::chmod(nevu_cmd.settings_file, 0600);
        agent_log("W-SETTINGS_MODE", "%s holds the update key: made readable by its owner only",
                  nevu_cmd.settings_file);
    }
}
