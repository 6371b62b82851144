// A stand-in for the real-time agent's alert port: accepts connections on
// 127.0.0.1 and keeps what each one carried until it closed. Port 0 takes a
// free port (see port()).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Accepts loopback TCP connections on a background thread and stores the text of each one as a
// message, even when it is empty. The constructor binds, listens and starts the thread, so check
// ok() before using port(). Connections are served one at a time, and a message appears only once
// its connection has ended. The mutex guards the stored messages, which callers receive as copies.
class AlertListener {
  public:
    explicit AlertListener(int port = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && listen(fd_, 8) == 0;
        socklen_t len = sizeof addr;
        // With port 0 the kernel picks the port during bind, so the number has to be read back
        // from the socket.
        if (ok_ && getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len) == 0) port_ = ntohs(addr.sin_port);
        if (ok_) thread_ = std::thread([this] { Serve(); });
    }
    ~AlertListener() {
        stop_ = true;
        // Join before closing, because Serve still uses fd_ until it sees stop_.
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    bool ok() const { return ok_; }
    int port() const { return port_; }
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // Waits up to `seconds` for at least `count` messages.
    std::vector<std::string> WaitFor(std::size_t count, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (messages().size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return messages();
    }

  private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms limit lets the loop notice stop_ while no client connects.
            if (poll(&p, 1, 50) <= 0) continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string text;
            char buf[512];
            for (;;) {
                pollfd q{c, POLLIN, 0};
                // Three seconds of silence also ends a message, and what was read so far is kept.
                if (poll(&q, 1, 3000) <= 0) break;
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                text.append(buf, static_cast<std::size_t>(n));
            }
            ::close(c);
            std::lock_guard lock(mutex_);
            messages_.push_back(text);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> messages_;
};
