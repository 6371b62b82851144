// Raw collector data files sent as they are, and the compression step of
// the application-data transfer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "agent_log.h"
#include "agent_run.h"
#include "agent_state.h"
#include "agent_summary.h"

namespace {

// Answers a request for raw data by reading a file name from the socket, taking its tail as a
// search text and sending each regular file whose name contains that text. process_rawdata_request
// leads to send_zkd_file, which checks the name, then to send_zkd_files_unix, which lists and
// sorts the matches and calls raw_send_one for each. On the wire a file is a 10-byte header of
// kind 3, its name and its contents; a header of kind 4 closes the series. compress_file stands
// apart: it builds and runs a shell command from a template.
constexpr int kRawNameMax = 127;
constexpr int kRawBlocksPerWrite = 64;   // blocks go out back to back

struct RawDirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

// Owns one descriptor and closes it on every return path of raw_send_one. A negative value from a
// failed open is held but not closed, and copying is disabled because two owners would close the
// same descriptor twice.
class RawFd {
  public:
    explicit RawFd(int fd) : fd_(fd) {}
    ~RawFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawFd(const RawFd &) = delete;
    RawFd &operator=(const RawFd &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// A collector file name: "wqh", then letters, digits, "_", "-" and ".".
bool raw_name_ok(const std::string &name) {
    // Five characters are the least because send_zkd_file skips the first four: "wqh_a" leaves
    // "a". A shorter name would leave an empty search text, which strstr finds in every entry.
    if (name.size() < 5 || name.compare(0, 3, "wqh") != 0) return false;
    // With "/" excluded, the name cannot contain a path.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// Reads exactly `count` bytes of a file; false on a short read.
bool raw_read(int fd, unsigned char *buffer, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, buffer + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before count bytes arrived, as when it was cut short after its
        // size was taken.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// One file of the series: its header, its name, its blocks. 0, 1 (read),
// 2 (send) or 4 (open).
int raw_send_one(int sock, int dir_fd, const std::string &dir, const std::string &name) {
    const std::string path = dir + "/" + name;
    // Opened relative to the listed directory and without following a link; the type is then
    // checked again on the open descriptor, since the entry may have changed after the listing.
    RawFd file(openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        agent_log("E-OPEN", "Unable to open %s", path.c_str());
        return AGENT_ERR_OPEN;
    }
    // The size is fixed here and announced in the header. Data appended later is not sent, and a
    // file that shrinks meanwhile ends in a read error.
    const long long size = static_cast<long long>(info.st_size);
    int blocks = 0, last = 0;
    // Below, blocks counts full AGENT_BUFFER_SIZE units and last is the number of bytes after
    // them.
    agent_block_split(size, AGENT_BUFFER_SIZE, blocks, last);
    const int name_length = static_cast<int>(name.size());
    agent_log("I-RAW", "sending packet %d %d %d %d\n", 3, blocks, last, name_length);
    unsigned char header[10];
    CreateZkdData(header, 3, blocks, last, name_length);
    Socket_writen(sock, header, 10);
    agent_log("I-RAW", "sending FNAME %s, %d\n", name.c_str(), name_length);
    Socket_writen(sock, name.data(), name_length);
    // One buffer serves all full writes and also the shorter tail.
    std::vector<unsigned char> chunk(static_cast<std::size_t>(kRawBlocksPerWrite) * AGENT_BUFFER_SIZE);
    long long sent = 0;
    for (int done = 0; done < blocks;) {
        // With 150 blocks the writes carry 64, 64 and 22 blocks.
        const int now = std::min(kRawBlocksPerWrite, blocks - done);
        const int bytes = now * AGENT_BUFFER_SIZE;
        if (!raw_read(file.get(), chunk.data(), static_cast<std::size_t>(bytes))) {
            agent_log("E-READ", "File read error : %s", std::strerror(errno));
            return AGENT_ERR_READ;
        }
        if (Socket_writen(sock, chunk.data(), bytes) != bytes) {
            agent_log("E-SEND-RAW", "Error sending packet %d of %d: %s", done + 1, blocks, std::strerror(errno));
            return AGENT_ERR_SEND;
        }
        done += now;
        sent += bytes;
    }
    // A zero tail writes nothing; the receiver has already seen last as 0 in the header.
    if (last > 0) {
        if (!raw_read(file.get(), chunk.data(), static_cast<std::size_t>(last))) {
            agent_log("E-READ", "file read error:  %s", std::strerror(errno));
            return AGENT_ERR_READ;
        }
        if (Socket_writen(sock, chunk.data(), last) != last) {
            agent_log("E-SEND", "Error sending packets: %s", std::strerror(errno));
            return AGENT_ERR_SEND;
        }
        sent += last;
    }
    agent_log("I-SENT", "RAW data file %s sent, (%lld bytes of %lld bytes)", path.c_str(), sent, size);
    return 0;
}

}  // namespace

int process_rawdata_request(AgentRequest &r) {
    if (r.cmd->verbose) agent_log("I-REQ_DATA", "Request for data from :%s", r.peer);
    return send_zkd_file(r);
}

int send_zkd_file(AgentRequest &r) {
    agent_log("I-REQ_RAW", "Data file request from %s", r.peer);
    const int length = Packet_CheckOPCODE(r.in + 2);
    agent_log("I-RAWDATA_NAMLEN", "data name len: %d", length);
    // Checked before the read, because length comes from the request and decides how much is
    // written into name.
    if (length < 1 || length > kRawNameMax) {
        agent_log("E-RAWDATA_NAME", "Refused data name length %d (1 to %d)", length, kRawNameMax);
        return AGENT_ERR_READ;
    }
    // One byte longer than the limit and zero-filled, so even a 127-character name stays
    // terminated.
    char name[kRawNameMax + 1] = {};
    const int got = Socket_readn(r.sock, name, length, r.cmd->verbose);
    // Kept across the deadline call, which may change errno before the failure is logged.
    const int error = errno;
    agent_wire_set_deadline(0);   // the request is in; the files follow
    errno = error;
    if (got != length) {
        agent_log("E-RAWDATA_READ", "Unable to read %s, %s", name, got < 0 ? std::strerror(errno) : "connection closed");
        return AGENT_ERR_READ;
    }
    agent_log("I-RAWDATA_FILE", "data filename: %s", name);
    if (r.cmd->verbose) agent_log("I-RAWDATA_FILE", "Requested file:  %s", name);
    if (!raw_name_ok(name)) {
        agent_log("E-RAWDATA_NAME", "Refused data file name %s: not a collector file name", name);
        return AGENT_ERR_READ;
    }
    // Passes on what follows the first four characters: "wqh_web1" searches for "web1".
    return send_zkd_files_unix(r.sock, name + 4, r.cmd->mwa_source, r.mode, r.cmd->verbose);
}

int send_zkd_files_unix(int sock, const char *match, int mwa_source, int mode, int verbose) {
    (void)mode;   // both modes send alike
    (void)verbose;
    const std::string dir = mwa_source ? nevu_cmd.mwa_dir : nevu_cmd.data_dir;
    std::unique_ptr<DIR, RawDirCloser> listing(opendir(dir.c_str()));
    if (!listing) {
        agent_log("E-OPENDIR", "Not able to open %s, %s", dir.c_str(), std::strerror(errno));
        return AGENT_ERR_NORAW;
    }
    // Only regular files directly in the directory, in name order.
    const int dir_fd = dirfd(listing.get());
    std::vector<std::string> names;
    while (const dirent *entry = readdir(listing.get())) {
        // The text may occur anywhere in the entry name, so one request can select several files.
        if (!std::strstr(entry->d_name, match)) continue;
        struct stat info {};
        if (fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            names.emplace_back(entry->d_name);
    }
    // readdir promises no order, so the names are collected first and sorted before anything is
    // sent.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        agent_log("E-OPEN", "Unable to open %s.zkd-1", match);
        return AGENT_ERR_NORAW;
    }
    // The first failure ends the series at once, and the closing header is then not sent.
    for (const std::string &name : names)
        if (const int result = raw_send_one(sock, dir_fd, dir, name); result != 0) return result;
    unsigned char end[10];
    CreateZkdData(end, 4, 0, 0, 0);
    Socket_writen(sock, end, 10);
    return 0;
}

// Returns RunCommand's answer: 1 means that the shell was started, not that the compression
// succeeded.
int compress_file(const char *command_template, const char *path, std::string &output_path) {
    output_path.clear();
    if (!path || !path[0] || !command_template || !command_template[0]) return 0;
    const std::string text = command_template;
    const std::size_t star = text.find("*.");
    if (star == std::string::npos) {
        agent_log("E-COMPRESS", "compression command doesnt contain an output file");
        return 0;
    }
    // The output extension runs from the dot to the next blank or the end of the template. For
    // "gzip -c * > *.gz" and path /tmp/a, output_path becomes /tmp/a.gz.
    const std::size_t ext_end = text.find(' ', star + 1);
    output_path = std::string(path) + text.substr(star + 1, ext_end == std::string::npos ? ext_end : ext_end - star - 1);
    struct stat info {};
    // lstat also reports a symbolic link whose target is missing, so such a name counts as taken.
    if (::lstat(output_path.c_str(), &info) == 0) {
        // Someone else's file is never overwritten or removed.
        agent_log("E-COMPRESS", "Output file %s is already there", output_path.c_str());
        return 0;
    }
    std::string shown, command;
    // Two texts are built: shown carries the plain path for the log, while command gets "$1" for
    // each star, so the shell takes the path as one argument and does not interpret its
    // characters.
    for (char c : text) {
        shown += c == '*' ? std::string(path) : std::string(1, c);
        command += c == '*' ? std::string("\"$1\"") : std::string(1, c);
    }
    agent_log("I-COMPRESS", "Running, %s", shown.c_str());
    std::string output;
    // The argument "sh" becomes $0, which makes path the $1 used in command.
    return RunCommand({"/bin/sh", "-c", command, "sh", path}, output);
}
