/*
 * Talks to a loopback TCP port and reads the answers through one buffer. Fill() alone takes bytes
 * from the socket and appends them to pending_; the reading methods search that buffer and call
 * Fill() until they have what they want or their deadline passes. ReadToEnd() and ReadUntil() hand
 * over the whole buffer, while ReadPacket() takes just its packet and leaves later bytes for the
 * next call.
 */
#include "rta_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace vtest {

namespace {

// Never below 0, because poll() takes a negative timeout as endless.
int rta_client_left(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

RtaClient::RtaClient(int port, const char *from) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The local port stays 0, so the kernel picks one and only the address is fixed.
    if (bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RtaClient::~RtaClient() {
    if (fd_ >= 0) close(fd_);
}

bool RtaClient::Send(const std::string &text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // MSG_NOSIGNAL turns a closed peer into a false result instead of a SIGPIPE that would end
        // the test.
        const ssize_t n = send(fd_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

void RtaClient::ShutdownWrite() { shutdown(fd_, SHUT_WR); }

int RtaClient::Fill(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return -1;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // A reset counts as the end of the stream, like a recv() of 0.
    if (n < 0) return errno == ECONNRESET ? 0 : -1;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return n > 0 ? 1 : 0;
}

bool RtaClient::ReadToEnd(std::string &text, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int r = 1;
    while ((r = Fill(rta_client_left(end))) == 1) {
    }
    text = pending_;
    pending_.clear();
    return r == 0;
}

bool RtaClient::ReadUntil(std::string &text, const std::string &marker, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pending_.find(marker) == std::string::npos)
        if (Fill(rta_client_left(end)) != 1) break;
    text = pending_;
    pending_.clear();
    return text.find(marker) != std::string::npos;
}

bool RtaClient::ReadPacket(std::string &body, std::string &announced, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::string lead = " \nBUFFERSIZE=";
    std::size_t line_end;
    // The lead has a newline of its own at index 1, so the search starts behind its 13 characters.
    while ((line_end = pending_.find('\n', lead.size())) == std::string::npos)
        if (Fill(rta_client_left(end)) != 1) return false;
    if (pending_.compare(0, lead.size(), lead) != 0) return false;
    announced = pending_.substr(lead.size(), line_end - lead.size());
    const std::size_t size = std::strtoul(announced.c_str(), nullptr, 10);
    // With "000120" announced, line_end is 19 and 140 bytes are needed. Nothing is erased before
    // they are there, so a call that timed out can be repeated.
    while (pending_.size() < line_end + 1 + size)
        if (Fill(rta_client_left(end)) != 1) return false;
    body = pending_.substr(line_end + 1, size);
    pending_.erase(0, line_end + 1 + size);
    return true;
}

bool RtaClient::ClosedWithoutData(int timeout_ms) {
    const int r = Fill(timeout_ms);
    return r == 0 && pending_.empty();
}

}  // namespace vtest
