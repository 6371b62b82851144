// A small client of the real-time agent's text-tag protocol: connects from
// a chosen local address, sends request text, reads replies and packets
// with bounded waits.
#pragma once

#include <string>

namespace vtest {

class RtaClient {
  public:
    // Connects to 127.0.0.1:port from the local address `from`.
    explicit RtaClient(int port, const char *from = "127.0.0.1");
    ~RtaClient();
    RtaClient(const RtaClient &) = delete;
    RtaClient &operator=(const RtaClient &) = delete;

    bool connected() const { return fd_ >= 0; }
    bool Send(const std::string &text);
    // Lets go of the sending side (the agent reads the end of the stream).
    void ShutdownWrite();
    // Everything up to the end of the stream; false when it did not end in
    // time (what came is kept in `text`).
    bool ReadToEnd(std::string &text, int timeout_ms = 15000);
    // Reads until `text` holds `marker` (or the stream ends or time runs out).
    bool ReadUntil(std::string &text, const std::string &marker, int timeout_ms = 15000);
    // One packet " \nBUFFERSIZE=nnnnnn\n<body>": the body, and the size
    // field as announced. False on a malformed start, an end or a timeout.
    bool ReadPacket(std::string &body, std::string &announced, int timeout_ms = 15000);
    // True when the stream ends within the time without a byte arriving.
    bool ClosedWithoutData(int timeout_ms = 15000);
    // Whether bytes were received that no call has consumed yet.
    bool HasPending() const { return !pending_.empty(); }
    int fd() const { return fd_; }

  private:
    // Reads more into pending_; 1 data, 0 end, -1 timeout or error.
    int Fill(int timeout_ms);
    int fd_ = -1;
    std::string pending_;
};

}  // namespace vtest
