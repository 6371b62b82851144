// Update packages: the checksum against a published AES-128 vector, and the
// exchange with a real agent (a fake `at` in the install root's bin).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "agent_client.h"
#include "agent_fixture.h"
#include "agent_update.h"

using atest::AgentRoot;
using atest::RunningAgent;
using vtest::AgentClient;
namespace fs = std::filesystem;

namespace {

// Writes the block over the filler from offset `at`. Size 820 at 816 leaves room for exactly four
// bytes of "abcd"; with 900 there are 68 filler bytes after a 16-byte block. An offset past the
// size throws out_of_range.
std::string Bytes(std::size_t size, std::size_t at, const std::string &block) {
    std::string data(size, 'x');
    data.replace(at, block.size(), block);
    return data;
}

TEST(AgentUpdate, ChecksumIsAesOfOneBlock) {
    vtest::TempDir dir;
    const std::string key = "000102030405060708090A0B0C0D0E0F", zero_iv(32, '0');
    // The length has to be given: the text starts with a zero byte, and a string built from the
    // bare literal would stop there and be empty.
    const std::string plain("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16);
    // The block sits at 816 to 831 with filler on both sides, so the expected digits come out only
    // if exactly these 16 bytes are read.
    vtest::WriteFile(dir.file("a"), Bytes(900, 816, plain));
    // Each cipher byte becomes three decimal digits with its leading zeros kept: 0x69 gives 105
    // and 0x04 gives 004, so 16 bytes make 48 digits.
    std::string digits;
    ASSERT_TRUE(agent_update_checksum(dir.file("a").c_str(), key.c_str(), zero_iv.c_str(), digits));
    // FIPS-197 C.1: 69c4e0d86a7b0430d8cdb78070b4c55a.
    EXPECT_EQ(digits, "105196224216106123004048216205183128112180197090");

    // 820 bytes: bytes 816 to 819 and zeros; 800 bytes: a zero block.
    std::string short_digits, padded_digits;
    vtest::WriteFile(dir.file("b"), Bytes(820, 816, "abcd"));
    // Spells out the twelve zeros that file b lacks after byte 819; equal digits show that a short
    // block is padded with zeros and not refused.
    vtest::WriteFile(dir.file("c"), Bytes(832, 816, std::string("abcd") + std::string(12, '\0')));
    agent_update_checksum(dir.file("b").c_str(), key.c_str(), zero_iv.c_str(), short_digits);
    agent_update_checksum(dir.file("c").c_str(), key.c_str(), zero_iv.c_str(), padded_digits);
    EXPECT_EQ(short_digits, padded_digits);
    vtest::WriteFile(dir.file("d"), std::string(800, 'y'));
    vtest::WriteFile(dir.file("e"), std::string(0, 'y'));
    std::string small, empty;
    agent_update_checksum(dir.file("d").c_str(), key.c_str(), zero_iv.c_str(), small);
    agent_update_checksum(dir.file("e").c_str(), key.c_str(), zero_iv.c_str(), empty);
    EXPECT_EQ(small, empty);
    // One byte of key instead of 16 must be reported as a failure, not filled up.
    EXPECT_FALSE(agent_update_checksum(dir.file("a").c_str(), "00", zero_iv.c_str(), digits));
}

// Each test gets its own install root and a running agent. The fake `at` schedules nothing and
// only writes its arguments to tmp/at-args, so the presence of that file tells whether the agent
// tried to schedule.
class AgentUpdatePackage : public ::testing::Test {
  protected:
    void SetUp() override {
        vtest::WriteFile(root_.at("bin/at"), "#!/bin/sh\necho \"$@\" > \"$VANTREL_LIBRARY/tmp/at-args\"\n");
        chmod(root_.at("bin/at").c_str(), 0755);
        agent_ = std::make_unique<RunningAgent>(root_, true);
        ASSERT_TRUE(agent_->started()) << agent_->failure();
    }
    // A gzipped tar made by python's tarfile, members as named.
    std::string Package(const std::string &member, const std::string &script = "echo updated\n") {
        // A second call in one test overwrites the same archive. It is built in work_, apart from
        // the install root, so whatever turns up below the root came from the agent.
        const std::string out = work_.file("update.tar.gz");
        vtest::WriteFile(work_.file("script"), script);
        const vtest::RunResult r = vtest::Run(
            {"/usr/bin/python3", "-c",
             "import sys, tarfile\nwith tarfile.open(sys.argv[1], 'w:gz') as t: t.add(sys.argv[2], arcname=sys.argv[3])",
             out, work_.file("script"), member});
        EXPECT_EQ(r.status, 0) << r.err;
        return out;
    }
    std::string Checksum(const std::string &path) {
        // Room for 32 hex digits and the terminator.
        char key[33], iv[33];
        Rijndael_Set_Key(key);
        Rijndael_Set_IV(iv);
        std::string digits;
        agent_update_checksum(path.c_str(), key, iv, digits);
        return digits;
    }
    // The whole exchange: what the agent answered.
    std::string Send(const std::string &words, const std::string &package = {}) {
        AgentClient client(agent_->port());
        client.SendExtended("<UPDATE_DATA>", "<UPDATE_DATA> " + words);
        std::string reply = client.Read(8);   // the status packet
        EXPECT_EQ(reply, std::string(8, '\0'));
        // Both answers can be told apart by four bytes: "OK\r\n" is complete, while "FAIL" still
        // has its line end to come, which ReadToClose adds. The package goes out only after OK;
        // sending it after a refusal would break the exchange.
        const std::string first = client.Read(4);
        if (first == "OK\r\n") client.Send(package);
        return first + client.ReadToClose();
    }
    std::string Target() const { return root_.at("updates"); }

    AgentRoot root_;
    vtest::TempDir work_;
    // Declared last and so destroyed first: the agent ends while its root directory still exists.
    std::unique_ptr<RunningAgent> agent_;
};

TEST_F(AgentUpdatePackage, AcceptedPackageIsUnpackedAndScheduled) {
    const std::string package = Package("update/update.sh");
    const std::string data = vtest::ReadFile(package);
    const std::string words =
        "update.tar.gz " + std::to_string(data.size()) + " " + Checksum(package) + " " + Target();
    EXPECT_EQ(Send(words, data), "OK\r\nPASS\r\n");
    const std::string script = Target() + "/update/runupdate.sh";
    struct stat info {};
    ASSERT_EQ(stat(script.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0744u);
    const std::string log = root_.at("logs/update.log");
    // The member is run through sh, so it needs no execute bit of its own; both its output streams
    // are appended to the update log.
    EXPECT_EQ(vtest::ReadFile(script), "#!/bin/sh\ncd " + Target() + "/update\nsh " + Target() + "/update/update.sh 1>>" +
                                           log + " 2>>" + log + "\ndate 1>>" + log + "\n");
    EXPECT_EQ(vtest::ReadFile(root_.at("tmp/at-args")), "-f " + script + " now\n");
    EXPECT_FALSE(fs::exists(Target() + "/update.tar.gz"));
    EXPECT_FALSE(fs::exists(Target() + "/update.tar"));
}

TEST_F(AgentUpdatePackage, RefusedPackagesScheduleNothing) {
    struct Case {
        const char *what;
        std::string member;
        bool right_checksum;
    };
    for (const Case &c : {Case{"wrong checksum", "update/update.sh", false}, Case{"member outside", "../evil", true},
                          Case{"not an archive", "", true}}) {
        SCOPED_TRACE(c.what);
        std::string package = c.member.empty() ? work_.file("garbage.gz") : Package(c.member);
        if (c.member.empty()) {
            // A well-formed gzip file whose content is no tar archive. Its checksum is right, so
            // the refusal has to come from the unpacking.
            vtest::WriteFile(work_.file("garbage"), std::string(2000, 'g'));
            vtest::Run({"/bin/gzip", "-f", work_.file("garbage")});
        }
        const std::string data = vtest::ReadFile(package);
        // 48 digits are the proper length, so the request line is accepted and the mismatch shows
        // only once the data has arrived.
        const std::string sum = c.right_checksum ? Checksum(package) : std::string(48, '1');
        EXPECT_EQ(Send("update.tar.gz " + std::to_string(data.size()) + " " + sum + " " + Target(), data),
                  "OK\r\nFAIL\r\n");
        EXPECT_FALSE(fs::exists(root_.at("tmp/at-args")));
        // Where "../evil" would land if it were unpacked relative to the updates directory.
        EXPECT_FALSE(fs::exists(root_.at("evil")));
        EXPECT_FALSE(fs::exists(Target() + "/update.tar.gz"));
    }
    // Refused before anything is received.
    const std::string sum(48, '1');
    // Each line breaks one rule: a path in the name, a target elsewhere, a target that climbs out,
    // no target, a size with a letter, a size one byte over 2^30. The answer is FAIL with no OK
    // before it.
    for (const std::string &words : {"../x 10 " + sum + " " + Target(), "update.tar.gz 10 " + sum + " /tmp/x",
                                     "update.tar.gz 10 " + sum + " " + Target() + "/../x",
                                     "update.tar.gz 10 " + sum, "update.tar.gz 1x " + sum + " " + Target(),
                                     "update.tar.gz 1073741825 " + sum + " " + Target()})   // past 1 GiB
        EXPECT_EQ(Send(words), "FAIL\r\n") << words;
}

}  // namespace
