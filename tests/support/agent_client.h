// A small client of the agent's protocol for tests and benchmarks: it
// connects from a chosen loopback address, sends 40-byte and extended
// requests and reads replies, INF-framed files and raw-data series. Every
// read is bounded in time.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vtest {

// A 40-byte request with its fields in the host's byte order.
class AgentPacket {
  public:
    explicit AgentPacket(int opcode);
    AgentPacket &Put16(int offset, int value);
    AgentPacket &Put32(int offset, int value);
    AgentPacket &PutText(int offset, const std::string &text);   // cut to the 40 bytes
    const std::string &bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// The bytes of a 16-bit and a 32-bit field in the host's byte order.
std::string Le16(int value);
std::string Le32(int value);
// Text as hexadecimal byte pairs ("0A 00 06 00"), for readable failures.
std::string Hex(const std::string &bytes);

class AgentClient {
  public:
    // Connects to 127.0.0.1:port from `from` (a local address, port 0).
    explicit AgentClient(int port, const std::string &from = "127.0.0.1");
    // Takes over a connected descriptor (one end of a socket pair).
    struct Adopt {
        int fd;
    };
    explicit AgentClient(Adopt adopt) : fd_(adopt.fd) {}
    ~AgentClient();
    AgentClient(const AgentClient &) = delete;
    AgentClient &operator=(const AgentClient &) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool Send(const std::string &bytes);
    bool Send(const AgentPacket &packet) { return Send(packet.bytes()); }
    // Opcode 254: the tag, the length (the payload's own when -1) and the
    // payload.
    bool SendExtended(const std::string &tag, const std::string &payload, int announced = -1);
    // Half-closes the sending side.
    void ShutdownSend();

    // Reads `count` bytes; fewer when the agent closed or the time ran out.
    std::string Read(std::size_t count, int timeout_ms = 20000);
    // Reads until the agent closes the connection (or the time runs out:
    // then `closed` is false).
    std::string ReadToClose(int timeout_ms = 20000, bool *closed = nullptr);
    // An INF header and the file behind it. False when the framing is cut.
    bool ReadInfFile(std::string &content, int *blocks = nullptr, int *last = nullptr, int timeout_ms = 20000);
    // Raw-data headers and files until the end header. False when cut.
    bool ReadRawSeries(std::vector<std::pair<std::string, std::string>> &files);

  private:
    int fd_ = -1;
};

}  // namespace vtest
