// The agent protocol client of the tests.
#include "agent_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vtest {

namespace {

// `width` can be 4 at most, as the copy reads from a four-byte value. Width 2 keeps the low half:
// 254 gives FE 00, 65542 gives 06 00.
std::string client_le(std::uint32_t value, int width) {
    std::string out(static_cast<std::size_t>(width), '\0');
    std::memcpy(out.data(), &value, static_cast<std::size_t>(width));   // the host's order (little-endian here)
    return out;
}

// Copying the bytes out allows an unaligned offset; the caller makes sure that two bytes are
// there. The result is signed: FF FF reads as -1.
int client_le16(const std::string &b, std::size_t at) {
    std::int16_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
int client_le32(const std::string &b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

}  // namespace

std::string Le16(int value) { return client_le(static_cast<std::uint32_t>(value), 2); }
std::string Le32(int value) { return client_le(static_cast<std::uint32_t>(value), 4); }

std::string Hex(const std::string &bytes) {
    std::string out;
    char two[4];
    // The unsigned type keeps a byte such as FF at 255; as a negative char it would print as eight
    // digits and be cut to three.
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02X", c);
        if (!out.empty()) out += ' ';
        out += two;
    }
    return out;
}

AgentPacket::AgentPacket(int opcode) : bytes_(40, '\0') { Put16(0, opcode); }

AgentPacket &AgentPacket::Put16(int offset, int value) {
    // Two bytes replace two, which keeps the packet at 40. The offset can be 38 at most: at 39 a
    // single byte would give way to two.
    bytes_.replace(static_cast<std::size_t>(offset), 2, Le16(value));
    return *this;
}

AgentPacket &AgentPacket::Put32(int offset, int value) {
    bytes_.replace(static_cast<std::size_t>(offset), 4, Le32(value));
    return *this;
}

AgentPacket &AgentPacket::PutText(int offset, const std::string &text) {
    const std::size_t room = 40 - static_cast<std::size_t>(offset);
    bytes_.replace(static_cast<std::size_t>(offset), std::min(room, text.size()), text.substr(0, room));
    return *this;
}

AgentClient::AgentClient(int port, const std::string &from) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // Binding first fixes the source address the agent sees. If either call fails, fd_ goes back
    // to -1, which connected() reports and the destructor skips.
    if (bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

AgentClient::~AgentClient() {
    if (fd_ >= 0) close(fd_);
}

bool AgentClient::Send(const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only a part, so the next pass goes on from `done`. MSG_NOSIGNAL makes a
        // closed peer a false result instead of a SIGPIPE.
        const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AgentClient::SendExtended(const std::string &tag, const std::string &payload, int announced) {
    AgentPacket p(254);
    // 37 characters from offset 2 end at byte 38, so byte 39 stays zero behind the longest tag.
    p.PutText(2, tag.substr(0, 37));
    // An announced length may differ from the payload's, so a test can send a request whose
    // framing is wrong.
    const int length = announced < 0 ? static_cast<int>(payload.size()) : announced;
    return Send(p.bytes() + Le16(length) + payload);
}

void AgentClient::ShutdownSend() { shutdown(fd_, SHUT_WR); }

std::string AgentClient::Read(std::size_t count, int timeout_ms) {
    std::string out;
    // The deadline is set once, so data trickling in cannot stretch the wait; a poll that fails or
    // times out returns to the check against it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char chunk[65536];
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait{fd_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
        // Asking for no more than is missing leaves later bytes in the socket for the next Read;
        // the readers of a header and then its content depend on this.
        const ssize_t n = recv(fd_, chunk, std::min(sizeof chunk, count - out.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
}

std::string AgentClient::ReadToClose(int timeout_ms, bool *closed) {
    std::string out;
    if (closed) *closed = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char chunk[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return out;
        pollfd wait{fd_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        // An error such as a reset counts as closed too.
        if (n <= 0) {
            if (closed) *closed = true;
            return out;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

bool AgentClient::ReadInfFile(std::string &content, int *blocks, int *last, int timeout_ms) {
    const std::string header = Read(8, timeout_ms);
    if (header.size() != 8 || client_le16(header, 0) != 6) return false;
    const int b = client_le32(header, 2);
    const int l = client_le16(header, 6);
    if (blocks) *blocks = b;
    if (last) *last = l;
    // Two blocks and a last part of 100 make 2 * 522 + 100 = 1144 bytes. `blocks` and `last` are
    // already set, even if the content then comes short.
    const std::size_t size = static_cast<std::size_t>(b) * 522 + static_cast<std::size_t>(l);
    content = Read(size, timeout_ms);
    return content.size() == size;
}

// A file comes as a 10-byte header of kind 3, its name and its data; kind 4 ends the series. Files
// read before a cut stay in `files`, and each Read has its own time limit.
bool AgentClient::ReadRawSeries(std::vector<std::pair<std::string, std::string>> &files) {
    for (;;) {
        const std::string header = Read(10);
        if (header.size() != 10) return false;
        const int kind = client_le16(header, 0);
        if (kind == 4) return true;
        if (kind != 3) return false;
        const std::size_t size =
            static_cast<std::size_t>(client_le32(header, 2)) * 522 + static_cast<std::size_t>(client_le16(header, 6));
        const std::size_t name_length = static_cast<std::size_t>(client_le16(header, 8));
        std::string name = Read(name_length);
        std::string data = Read(size);
        if (name.size() != name_length || data.size() != size) return false;
        files.emplace_back(std::move(name), std::move(data));
    }
}

}  // namespace vtest
