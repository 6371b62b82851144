// Node questions and orders: version texts, free space, the configuration
// report, the collector status and start of a node, the ESX settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "agent_client.h"
#include "agent_fixture.h"
#include "agent_node.h"
#include "sol_platform.h"

using atest::AgentRoot;
using atest::HostName;
using atest::RunningAgent;
using vtest::AgentClient;
using vtest::AgentPacket;
using vtest::Hex;
namespace fs = std::filesystem;

namespace {

std::string AskTag(int port, const std::string &tag, const std::string &payload) {
    AgentClient client(port);
    EXPECT_TRUE(client.SendExtended(tag, payload));
    bool closed = false;
    std::string reply = client.ReadToClose(30000, &closed);
    EXPECT_TRUE(closed);
    return reply;
}

std::string Fields(std::initializer_list<std::string> values) {
    std::string payload;
    for (const std::string &v : values) {
        std::string field = v;
        field.resize(64, '\0');
        payload += field;
    }
    return payload;
}

const std::string kAccepted(8, '\0');

TEST(AgentNode, FixedAnswersAndFreeSpace) {
    AgentRoot root;
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    const int port = agent.port();
    struct Case {
        const char *tag;
        const char *text;
    };
    for (const Case c : {Case{"GET_AGENT_VERSION", "V10.0-001"}, Case{"GET_AGENT_RELEASE", "910"},
                         Case{"GET_AGENT_OS", "Sun Solaris X86"}}) {
        std::string expected = c.text;
        expected.resize(32, '\0');
        EXPECT_EQ(AskTag(port, c.tag, ""), kAccepted + expected) << c.tag;
    }
    EXPECT_TRUE(root.WaitForLog("I-GET_RELEASE,  Returning:  V10.0-001"));

    struct statvfs info {};
    ASSERT_EQ(statvfs(root.path().c_str(), &info), 0);
    const long expected_mb =
        static_cast<long>(static_cast<float>(info.f_bavail) * static_cast<float>(info.f_frsize) / 1024.0f) / 1000;
    const std::string reply = AskTag(port, "<DISKSPACE>", root.path());
    ASSERT_EQ(reply.size(), 40u);
    EXPECT_NEAR(std::atol(reply.c_str() + 8), expected_mb, 50) << "other programs write on this disk meanwhile";
    const std::string missing = root.at("no/such/folder");
    std::string unknown = "Unknown";
    unknown.resize(32, '\0');
    EXPECT_EQ(AskTag(port, "<DISKSPACE>", missing), kAccepted + unknown);
    EXPECT_FALSE(fs::exists(root.at("no")));
}

TEST(AgentNode, ConfigurationReport) {
    AgentRoot root;
    vtest::WriteFile(root.at("bin/nevurta"), "#!/bin/sh\nexit 0\n");
    chmod(root.at("bin/nevurta").c_str(), 0755);
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    AgentClient client(agent.port());
    client.Send(AgentPacket(15));
    std::string report;
    ASSERT_TRUE(client.ReadInfFile(report));
    SolUtsname names{};
    sol_uname(&names);
    const std::string expected_start = "<CONFIG>\nConfigVersion:1\n<SYSTEM>\nSystemName:" + std::string(names.nodename) + "\n";
    EXPECT_EQ(report.rfind(expected_start, 0), 0u) << report;
    for (const std::string &line :
         {"\nSystemProcessorCount:" + std::to_string(sol_sysconf(_SC_NPROCESSORS_CONF)) + "\n",
          std::string("\nSystemVendor:Sun\n"), std::string("\n<ENDSYSTEM>\n<VANTREL>\nCollectorName:Tezo Ruzidoz\n"),
          std::string("\nAgentVersion:V10.0-001:Feb 23 2012\n"), std::string("\nRealtimeInstalled:1\n"),
          "\nAgentPort:" + std::to_string(agent.port()) + "\n",
          // No list written: the agent admits loopback alone, and says so.
          std::string("\nAgentNevuServer:127.0.0.1\n")})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
    const std::string end = "<ENDVANTREL>\n<ENDCONFIG>\n";
    EXPECT_EQ(report.substr(report.size() - end.size()), end);
    // The report of the start stays; the request's own file is removed
    // after it was sent.
    client.ReadToClose();
    EXPECT_TRUE(vtest::FileExists(root.at("tmp/nevu_sysconf_" + HostName() + ".dat")));
    for (const auto &e : fs::directory_iterator(root.at("tmp")))
        EXPECT_EQ(e.path().filename().string().rfind("nevu_sysconf_" + HostName() + "_", 0), std::string::npos)
            << e.path();
}

TEST(AgentNode, CollectorOfANode) {
    AgentRoot root;
    const std::string host = HostName();
    vtest::WriteFile(root.at("settings/tezo_" + host + ".config"), "WRITE_RATE~150\nPEAK_RATE~5000\n");
    const std::string esx_settings = root.at("settings/tezo_esx.config");
    vtest::WriteFile(esx_settings,
                     "HOSTNAME~esx1\nHOST_IP~10.0.0.9\nWRITE_RATE~300\nPEAK_RATE~0\nRETAIN~30\nUSERNAME~admin\n"
                     "SCAN_RATE~20\nCOLLECT_CPU~1\nCOLLECT_PROCESSOR~0\nCOLLECT_PROCESS~1\nDATA_DIR~/srv/esx data\n"
                     "JAVAHOME~/opt/java\n");
    vtest::WriteFile(root.at("bin/tezo_ruzidoz_esx"), "#!/bin/sh\ntouch \"$VANTREL_LIBRARY/tmp/esx-started\"\n");
    chmod(root.at("bin/tezo_ruzidoz_esx").c_str(), 0755);
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    const int port = agent.port();

    EXPECT_EQ(Hex(AskTag(port, "DCSTAT_NODE", Fields({host, "Solaris x86", ""}))),
              Hex(kAccepted) + " 0B 00 05 00 96 00 05 00 05 00");
    EXPECT_EQ(Hex(AskTag(port, "DCSTAT_NODE", Fields({"../x", "", ""}))), Hex(kAccepted));

    const std::string reply = AskTag(port, "DCSTART_NODE", Fields({"esx1", "VMware ESX 4.1", "10.0.0.9", "90", "10"}));
    EXPECT_EQ(reply.size(), 16u);
    EXPECT_EQ(Hex(reply.substr(0, 8)), Hex(kAccepted));
    EXPECT_EQ(Hex(reply.substr(12)), "00 00 00 00");
    EXPECT_TRUE(vtest::FileExists(root.at("tmp/esx-started")));
    struct stat info {};
    ASSERT_EQ(stat(esx_settings.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string written = vtest::ReadFile(esx_settings);
    for (const char *line : {"HOSTNAME~esx1\n", "WRITE_RATE~90\n", "PEAK_RATE~10000\n", "SCAN_RATE~20\n",
                             "COLLECT_CPU~1\n", "COLLECT_PROCESSOR~0\n", "COLLECT_PROCESS~1\n",
                             "DATA_DIR~/srv/esx data\n", "JAVAHOME~/opt/java\n", "USERNAME~admin\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
}

TEST(AgentNode, EsxPasswordsComeBackUnchanged) {
    for (const char *clear : {"pass word~", "~~ ~", "plain", "\x01\x7f\xe9x"}) {
        char scrambled[64];
        encode(clear, scrambled);
        EXPECT_EQ(std::strlen(scrambled), std::strlen(clear));
        if (std::strcmp(clear, "plain") == 0) {
            EXPECT_STRNE(scrambled, clear);
        }
        decode(scrambled);
        EXPECT_STREQ(scrambled, clear);
    }
    vtest::TempDir dir;
    dc_esx_cmdline esx{};
    std::snprintf(esx.settings_file, sizeof esx.settings_file, "%s", dir.file("tezo_esx.config").c_str());
    std::strcpy(esx.password, "se~cret pw");
    std::strcpy(esx.hostname, "esx2");
    esx.write_rate = 120;
    ASSERT_EQ(dc_write_settings_file_esx(&esx), 1);
    EXPECT_EQ(vtest::ReadFile(esx.settings_file).find("se~cret"), std::string::npos);
    dc_esx_cmdline back{};
    std::strcpy(back.settings_file, esx.settings_file);
    ASSERT_EQ(dc_parse_startup_file_esx(&back), 1);
    EXPECT_STREQ(back.password, "se~cret pw");
    EXPECT_STREQ(back.hostname, "esx2");
    EXPECT_EQ(back.write_rate, 120);
}

// A new retention from the settings server changes the RETAIN line alone:
// the user's comments and the order of the lines stay, the file stays private.
TEST(AgentNode, EsxSettingsChangeOnlyTheLinesTheServerChanged) {
    vtest::TempDir dir;
    const std::string path = dir.file("tezo_esx.config");
    const std::string before = "# the lab's host\r\nHOSTNAME~esx3\r\nWRITE_RATE~120\n# keep a week\nRETAIN~7\n"
                               "PASSWD~x\nCOLLECT_CPU~1\n";
    vtest::WriteFile(path, before);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    dc_esx_cmdline esx{};
    std::snprintf(esx.settings_file, sizeof esx.settings_file, "%s", path.c_str());
    ASSERT_EQ(dc_parse_startup_file_esx(&esx), 1);
    EXPECT_EQ(compare_dc_settings_esx(&esx, 120, -1, 7), 0) << "nothing changed, nothing written";
    EXPECT_EQ(vtest::ReadFile(path), before);
    ASSERT_EQ(compare_dc_settings_esx(&esx, 120, -1, 14), 1);
    std::string expected = before;
    expected.replace(expected.find("RETAIN~7"), 8, "RETAIN~14");
    EXPECT_EQ(vtest::ReadFile(path), expected);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
