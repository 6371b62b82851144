// The agent's wire pieces on their own: packet layouts, the peer lists,
// log lines and the block transfers over a socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "agent_client.h"
#include "agent_log.h"
#include "agent_state.h"
#include "agent_purge.h"
#include "agent_summary.h"
#include "agent_wire.h"
#include "test_support.h"

namespace {

// Takes the length explicitly because packets are full of zero bytes, at which a plain C string
// would end.
std::string Bytes(const unsigned char *b, int n) { return std::string(reinterpret_cast<const char *>(b), n); }

TEST(AgentWire, PacketLayouts) {
    unsigned char b[AGENT_BUFFER_SIZE];
    // The builders differ in their arguments, so each is wrapped in a lambda without captures,
    // which converts to the plain function pointer; it returns the packet's length.
    struct Case {
        const char *name;
        int (*build)(unsigned char *b);
        const char *expected;
    };
    // Numbers go out low byte first: the 300 of DCSTAT is 0x012C and appears as 2C 01. In INF the
    // block count takes four bytes and the size of the last block two, so 2 and 56 become 02 00 00
    // 00 and 38 00.
    const Case cases[] = {
        {"VERS", [](unsigned char *b) { return Packet_CreateVERS(b, 6, 0); }, "0A 00 06 00 00 00 00 00"},
        {"OS", [](unsigned char *b) { return Packet_CreateOS(b, 4); }, "04 00 00 00"},
        {"MEMACK", [](unsigned char *b) { return Packet_CreateMEMACK(b, 9); }, "00 09 00 09 00 00 00 00 00 00"},
        {"ERR", [](unsigned char *b) { return Packet_CreateERR(b, 10); }, "05 00 0A 00 00 00 00 00"},
        {"ERR2", [](unsigned char *b) { return Packet_CreateERR2(b, 0, 2); }, "05 00 00 00 02 00 00 00"},
        {"DCSTAT", [](unsigned char *b) { return Packet_CreateDCSTAT(b, 3, 300, 4, 0); },
         "0B 00 03 00 2C 01 04 00 00 00"},
        {"STARTSTOP", [](unsigned char *b) { return Packet_CreateSTARTSTOP(b, 4); }, "08 00 04 00"},
        {"INF", [](unsigned char *b) { return Packet_CreateINF(b, 2, 56); }, "06 00 02 00 00 00 38 00"},
        {"raw header", [](unsigned char *b) { return CreateZkdData(b, 3, 2, 56, 27); },
         "03 00 02 00 00 00 38 00 1B 00"},
        {"String", [](unsigned char *b) { return Packet_CreateString(b, AGENT_BUFFER_SIZE, "910", 3); },
         "0C 00 03 00 00 00 00 00 39 31 30"},
    };
    for (const Case &c : cases) {
        // The buffer is reused and prefilled, so a byte that a builder counts but forgets to write
        // shows up as EE instead of a lucky zero.
        std::memset(b, 0xEE, sizeof b);
        const int n = c.build(b);
        EXPECT_EQ(vtest::Hex(Bytes(b, n)), c.expected) << c.name;
    }
    // A text longer than the buffer is cut to it.
    EXPECT_EQ(Packet_CreateString(b, 20, "0123456789abcdefghij", 20), 20);

    char text[40];
    MapErrorStatus(text, 12);
    EXPECT_STREQ(text, "RAW data file not found");
    MapErrorStatus(text, 4);
    EXPECT_STREQ(text, "Unknown code");

    // A text field filled to its last byte still reads as a terminated text.
    unsigned char field[37];
    std::memset(field, 'A', sizeof field);
    // One byte more than the field: 37 characters without a terminator need a 38th place for it.
    char tag[38];
    Packet_CheckString(field, tag, 37);
    EXPECT_EQ(std::string(tag), std::string(37, 'A'));
}

TEST(AgentWire, RegisteredServerLists) {
    struct Case {
        const char *peer;
        const char *list;
        int admitted;
    };
    const Case cases[] = {
        {"10.9.9.9", "0.0.0.0", 1},          {"10.1.1.1", "10.1.1.1,10.1.1.2", 1},
        {"10.1.1.2", "10.1.1.1,10.1.1.2", 1}, {"10.1.1.3", "10.1.1.1,10.1.1.2", 0},
        {"10.1.1.1", "10.1.1.12", 0},         {"10.1.1.1", "0.0.0.0,10.1.1.1", 1},
        {"10.1.1.2", "0.0.0.0,10.1.1.1", 0},  {"10.1.1.1", " 10.1.1.1", 0},
        {"10.1.1.1", "", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(validateConsole(c.peer, c.list), c.admitted) << c.peer << " / " << c.list;

    // The built-in default admits loopback only; what an administrator
    // wrote is taken as it stands.
    nevu_init_command_line(&nevu_cmd);
    EXPECT_TRUE(agent_peer_registered("127.0.0.1"));
    EXPECT_FALSE(agent_peer_registered("127.0.0.2"));
    nevu_cmd.nevuserver_given = 1;
    EXPECT_TRUE(agent_peer_registered("127.0.0.2"));
    std::strcpy(nevu_cmd.nevuserver, "");
    EXPECT_TRUE(agent_peer_registered("127.0.0.1"));
    EXPECT_FALSE(agent_peer_registered("10.0.0.1"));
    EXPECT_FALSE(agent_peer_settings("127.0.0.2"));
}

// Gives each test a connected socket pair: fds_[0] is handed to the agent's functions, and fds_[1]
// to an AgentClient where a peer is needed. The command line, log path and waits are globals, so
// SetUp puts them in a known state.
class AgentTransfer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0);
        // The server list tests change this same global; without the reset their values would
        // carry over into these.
        nevu_init_command_line(&nevu_cmd);
        std::snprintf(logfile, sizeof logfile, "%s", dir_.file("agent.log").c_str());
        agent_wire_set_wait(10, 3);
    }
    void TearDown() override {
        if (fds_[0] >= 0) close(fds_[0]);
        // The waits outlive the fixture, so the larger values are put back for tests that run
        // later in the same process.
        agent_wire_set_wait(2000, 60);
    }
    vtest::TempDir dir_;
    // TearDown also runs when SetUp fails; -1 keeps it from closing a descriptor that was never
    // opened.
    int fds_[2] = {-1, -1};
};

TEST_F(AgentTransfer, LogLinesKeepTheirCodeField) {
    write_to_log("I-SENT", "text", 1);
    write_to_log("I-PERF_FINDMEM", "long", 1);
    write_to_log("", "plain", 0);
    const std::string log = vtest::ReadFile(logfile);
    // The time is the 24 characters of asctime, its day padded with a space. A short code is
    // filled up with spaces, while I-PERF_FINDMEM is too long for the field and is neither cut nor
    // run into the text.
    const std::regex expected(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4},  NEVUAGENT-I-SENT,        text\n"
        ".{24},  NEVUAGENT-I-PERF_FINDMEM,  long\nplain\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST_F(AgentTransfer, FilesGoOutInBlocks) {
    vtest::AgentClient peer(vtest::AgentClient::Adopt{fds_[1]});
    struct Case {
        int size;
        int blocks;
        int last;
    };
    // A block carries 522 bytes. The header gives the full blocks and the rest: 523 is 1 and 1,
    // 1044 is 2 and 0, 1100 is 2 and 56. An exact multiple thus has a rest of 0, like the empty
    // file.
    for (const Case c : {Case{0, 0, 0}, Case{523, 1, 1}, Case{1044, 2, 0}, Case{1100, 2, 56}}) {
        std::string content;
        // The pattern repeats after 182 bytes, which does not divide 522, so a block sent twice or
        // out of order changes the text. It also reaches byte 0x80, first at i = 77, which has to
        // pass unaltered.
        for (int i = 0; i < c.size; ++i) content += static_cast<char>('a' + i % 26 + (i % 7 == 0 ? 6 : 0));
        const std::string path = dir_.file("file" + std::to_string(c.size));
        vtest::WriteFile(path, content);
        unsigned char block[AGENT_BUFFER_SIZE];
        EXPECT_EQ(send_ascii_file(fds_[0], &nevu_cmd, path.c_str(), block, AGENT_BUFFER_SIZE), 0);
        std::string got;
        int blocks = -1, last = -1;
        // All cases share one connection that stays open, so the reader knows the end of a file
        // only from the header's counts; a wrong count would spoil the next case too.
        ASSERT_TRUE(peer.ReadInfFile(got, &blocks, &last));
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(got, content);
    }
    unsigned char block[AGENT_BUFFER_SIZE];
    // The result is 1, yet a header still goes out. It has the same zero counts as an empty file,
    // so the peer isn't left waiting, and only the result and the log tell the two apart.
    EXPECT_EQ(send_ascii_file(fds_[0], &nevu_cmd, dir_.file("missing").c_str(), block, AGENT_BUFFER_SIZE), 1);
    EXPECT_EQ(vtest::Hex(peer.Read(8)), "06 00 00 00 00 00 00 00");
    const std::string log = vtest::ReadFile(logfile);
    EXPECT_NE(log.find("I-SENT,        File (" + dir_.file("file0") + ") transfered. (0 of 0 bytes)"), std::string::npos);
    EXPECT_NE(log.find("W-OPEN"), std::string::npos);
}

TEST_F(AgentTransfer, ReceivedFileReplacesTheTargetOnlyWhenComplete) {
    const std::string target = dir_.file("nevu_host.memory");
    vtest::WriteFile(target, "old");
    unsigned char header[AGENT_BUFFER_SIZE], reply[AGENT_BUFFER_SIZE];
    {
        vtest::AgentClient peer(vtest::AgentClient::Adopt{fds_[1]});
        const std::string body(600, 'x');
        // One full block and a rest of 78 bytes: 522 + 78 = 600.
        ASSERT_TRUE(peer.Send(vtest::Le16(6) + vtest::Le32(1) + vtest::Le16(78) + body));
        EXPECT_EQ(receive_ascii_file(fds_[0], &nevu_cmd, target.c_str(), "127.0.0.1", header, reply, 1, 9), 0);
        // The acknowledgement carries the 9 passed as the last argument.
        EXPECT_EQ(vtest::Hex(peer.Read(10)), "00 09 00 09 00 00 00 00 00 00");
        EXPECT_EQ(vtest::ReadFile(target), body);
    }
    // A fresh pair is needed because the first peer is gone with its scope; SetUp's descriptors
    // can't serve a second transfer.
    close(fds_[0]);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_), 0);
    {
        // The peer closes after the header: the old file stays.
        vtest::AgentClient peer(vtest::AgentClient::Adopt{fds_[1]});
        // Announces a full block of 522 bytes but delivers three.
        ASSERT_TRUE(peer.Send(vtest::Le16(6) + vtest::Le32(1) + vtest::Le16(0) + "abc"));
        peer.ShutdownSend();
        EXPECT_EQ(receive_ascii_file(fds_[0], &nevu_cmd, target.c_str(), "127.0.0.1", header, reply, 1, 9), 1);
    }
    EXPECT_EQ(vtest::ReadFile(target), std::string(600, 'x'));
    int files = 0;
    // Everything except the log is counted. Only the target may be there, so a partial file left
    // beside it would make this 2.
    for (const auto &e : std::filesystem::directory_iterator(dir_.path())) files += e.path().filename() != "agent.log";
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

}  // namespace

namespace {

// Each `*` in the template stands for the file name. Put into a shell command unquoted, "a
// b;c.log" would split at the space and end the command at the semicolon.
TEST_F(AgentTransfer, CompressionKeepsAFileNameOneWord) {
    const std::string file = dir_.file("a b;c.log");
    vtest::WriteFile(file, "some application data\n");
    std::string out;
    ASSERT_EQ(compress_file("gzip -c * > *.gz", file.c_str(), out), 1);
    EXPECT_EQ(out, file + ".gz");
    const vtest::RunResult r = vtest::Run({"/bin/gzip", "-dc", out});
    EXPECT_EQ(r.out, "some application data\n");
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a b;c.log", "a b;c.log.gz", "agent.log"}));
    // An output file already there is neither overwritten nor removed.
    vtest::WriteFile(out, "someone's");
    // Returns 0 for failure where the first run gave 1.
    EXPECT_EQ(compress_file("gzip -c * > *.gz", file.c_str(), out), 0);
    EXPECT_EQ(vtest::ReadFile(out), "someone's");
    EXPECT_EQ(compress_file("gzip *", file.c_str(), out), 0);
}

TEST(AgentNames, TimeTextsAndDataFileNames) {
    EXPECT_TRUE(agent_time_text_ok("21-Feb-2012:00:00"));
    // The text has a fixed width of 17 characters. These miss it by a short day, a short minute,
    // wrong separators, a trailing character and a sign inside the month.
    for (const char *bad : {"1-Feb-2012:00:00", "21-Feb-2012:00:0", "21/Feb/2012:00:00", "21-Feb-2012:00:00x",
                            "21-F/b-2012:00:00", ""})
        EXPECT_FALSE(agent_time_text_ok(bad)) << bad;
    char date[16], stamp[32];
    // Day and year change places and the month is recased, FEB to Feb; formatFileTime below keeps
    // the case as given and adds hour and minute.
    formatDataFileTime("21-FEB-2012:00:00", date, 1);
    formatFileTime("21-FEB-2012:13:45", stamp);
    EXPECT_STREQ(date, "2012Feb21");
    EXPECT_STREQ(stamp, "2012FEB21_1345");
    struct Case {
        const char *os;
        const char *name;
    };
    // Two systems begin with Solaris, and only the x86 one gets wqhsx. OpenVMS differs in shape:
    // no prefix, and the ending .pmd.
    for (const Case c : {Case{"Solaris x86 5.10", "wqhsx_alpha_2012Feb21.zkd-1"},
                         Case{"Solaris 10", "wqhs_alpha_2012Feb21.zkd-1"},
                         Case{"VMware ESX 4.1", "wqhv_alpha_2012Feb21.zkd-1"}, Case{"", "wqhsx_alpha_2012Feb21.zkd-1"},
                         Case{"Windows", "wqh_alpha_2012Feb21.zkd-1"}, Case{"OpenVMS", "alpha_2012Feb21.pmd"}})
        EXPECT_EQ(agent_data_file_name("alpha", "2012Feb21", c.os), c.name) << c.os;
    EXPECT_TRUE(agent_host_text_ok("web-2.example_x"));
    EXPECT_FALSE(agent_host_text_ok("../x"));
    EXPECT_FALSE(agent_host_text_ok(""));
}

}  // namespace

namespace {

TEST_F(AgentTransfer, LogPurgeKeepsOtherHostsAndYoungLogs) {
    // Six days, one more than the limit of 5 passed to the purge below.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 6);
    struct File {
        const char *name;
        bool old;
        bool kept;
    };
    // The host has to match as far as its underscore, so web2 survives a purge for web. The ending
    // must match as well, and a file that is just written stays.
    const File files[] = {
        {"nevu_web_2026Dec01.log", true, false}, {"rta_web_2026Dec01.log", true, false},
        {"wqhsx_web_2026Dec01.log", true, false}, {"nevu_web2_2026Dec01.log", true, true},
        {"nevu_web_2026Dec16.log", false, true},  {"nevu_web_2026Dec01.txt", true, true},
    };
    for (const File &f : files) {
        vtest::WriteFile(dir_.file(f.name), "x");
        if (f.old) std::filesystem::last_write_time(dir_.file(f.name), old);
    }
    // The 1 means success and is no count: three files go in this run.
    EXPECT_EQ(purge_log_file(dir_.path().c_str(), "web", ".log", 5, 0), 1);
    for (const File &f : files) EXPECT_EQ(vtest::FileExists(dir_.file(f.name)), f.kept) << f.name;
    EXPECT_EQ(purge_log_file(dir_.file("missing").c_str(), "web", ".log", 5, 0), 0);
}

}  // namespace
