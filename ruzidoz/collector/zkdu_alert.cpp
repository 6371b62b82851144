// The "<EVENT>" message to the real-time agent: one connection per alert.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rta_start.h"
#include "zkdu_events.h"
#include "zkdu_globals.h"
#include "zkdu_log.h"

namespace {

// Neither the connect nor a write may hold the collector's only thread for
// longer than this.
constexpr int kAlertTimeoutSeconds = 5;

sockaddr_in srvr_sock;

}  // namespace

int event_rta_port() {
    // The real-time agent of this install root listens on the port of its
    // settings file (RTA_PORT~), read at each alert so that a restarted agent
    // on another port is found; its built-in default otherwise.
    rta_cmdline rta{};
    rta_init_command_line(&rta);
    const std::string path = std::string(cmdline.settings_dir) + "/rta_" + cmdline.hostname + ".config";
    if (path.size() < sizeof rta.settings_file) {
        std::memcpy(rta.settings_file, path.c_str(), path.size() + 1);
        rta_parse_startup_file(&rta);
    }
    return rta.port > 0 ? rta.port : std::atoi(EVENT_RTA_PORT);
}

int CreateRTconnect(const char *address, int port) {
    in_addr converted{};
    if (inet_pton(AF_INET, address, &converted) != 1) {
        ZkduLog(1, "RTA-E-SOCKCONN: Error connect failed: (%s)\n", "invalid address");
        return -1;
    }
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        ZkduLog(1, "RTA-E-SOCKCREAT: Error creating iclient socket: (%s)\n", std::strerror(errno));
        return -1;
    }
    std::memset(&srvr_sock, 0, sizeof srvr_sock);
    srvr_sock.sin_family = AF_INET;
    srvr_sock.sin_port = htons(static_cast<uint16_t>(port));
    srvr_sock.sin_addr = converted;

    // Connect without blocking, then wait a bounded time for the answer.
    const int flags = fcntl(sock, F_GETFL, 0);
    fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(sock, reinterpret_cast<sockaddr *>(&srvr_sock), sizeof srvr_sock);
    int error = rc == 0 ? 0 : errno;
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{sock, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&p, 1, kAlertTimeoutSeconds * 1000);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            error = ETIMEDOUT;
        } else if (ready < 0) {
            error = errno;
        } else {
            socklen_t len = sizeof error;
            if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
        }
    }
    if (error != 0) {
        ZkduLog(1, "RTA-E-SOCKCONN: Error connect failed: (%s)\n", std::strerror(error));
        ::close(sock);
        return -1;
    }
    fcntl(sock, F_SETFL, flags);
    timeval limit{kAlertTimeoutSeconds, 0};
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return sock;
}

int SendData(int sock, const char *text, int /*flags*/) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::send(sock, text, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ZkduLog(1, "write to socket failed %s\n", std::strerror(n < 0 ? errno : EIO));
            return static_cast<int>(n);
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
    return 1;
}

int event_send_alert_To_rta(const char *alert) {
    const int port = event_rta_port();
    const int sock = CreateRTconnect(EVENT_RTA_ADDRESS, port);
    if (sock == -1) {
        ZkduLog(1, "SendAlertToRta:  error connecting to nevurta\n");
        return 0;
    }
    bool ok = true;
    if (SendData(sock, "<EVENT>\n", 0) != 1) {
        ZkduLog(1, "SendAlertToRta: send <EVENT> tag failed\n");
        ok = false;
    } else if (SendData(sock, alert, 0) != 1) {
        ZkduLog(1, "SendAlertToRta:  send <EVENT> data failed\n");
        ok = false;
    }
    if (::close(sock) != 0) {
        ZkduLog(1, "SendAlertToRta: close socket failed, %s\n", std::strerror(errno));
        ok = false;
    }
    return ok ? 1 : 0;
}
