// Application data: date layouts, the registered-directory check and the
// <APPDATA> exchange with a real agent.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "agent_appdata.h"
#include "agent_client.h"
#include "agent_fixture.h"

using atest::AgentRoot;
using atest::RunningAgent;
using vtest::AgentClient;
using vtest::Hex;
namespace fs = std::filesystem;

namespace {

// Checks how application files are chosen by date and directory and how the agent sends them. The
// first two tests call the date and path functions directly; the others start a forking agent on a
// temporary root and talk to it over a client connection. Request builds the fixed-width payload,
// and ReadNamedFile takes one name and one file off the reply. Settings and date layouts have to
// be written before the agent starts, because the RunningAgent constructor writes the settings
// file and launches the program.
TEST(AgentAppdata, DateLayouts) {
    // The formatting calls below take no date, so they depend on the day parsed here; a failure
    // has to stop the test.
    ASSERT_EQ(date_GetDateTime_NEVU_FORMAT("05-Feb-2012:10:00"), 1);
    struct Case {
        const char *layout;
        const char *day;
    };
    // The letter case of the month part sets the case of the output, a single D drops the leading
    // zero, and words after the layout are ignored.
    for (const Case c : {Case{"YYYYMmmDD", "2012Feb05"}, Case{"YYYYMmmD", "2012Feb5"}, Case{"DD-mmm-YYYY", "05-feb-2012"},
                         Case{"D_MMM_YYYY", "5_FEB_2012"}, Case{"YYYY_MM_DD", "2012_02_05"},
                         Case{"YYYYMMDD trailing words", "20120205"}, Case{"DDMMYYYY", "05022012"},
                         Case{"no layout", ""}}) {
        std::string day;
        date_GetFormattedDate(c.layout, day);
        EXPECT_EQ(day, c.day) << c.layout;
    }
    EXPECT_EQ(date_GetDateTime_NEVU_FORMAT("05-Feb"), 0);
}

TEST(AgentAppdata, RegisteredDirectoriesAreRealPaths) {
    vtest::TempDir dir;
    fs::create_directories(dir.file("logs"));
    fs::create_directories(dir.file("other"));
    // The list mixes a missing directory, a blank after the comma and a trailing slash, none of
    // which may spoil the match.
    const std::string list = "/no/such, " + dir.file("logs") + "/";
    EXPECT_EQ(appdata_validate_path(list.c_str(), dir.file("logs"), 0), 1);
    EXPECT_EQ(appdata_validate_path(list.c_str(), dir.file("logs/."), 0), 1);
    // The text begins with a registered directory but resolves to its sibling, so a plain prefix
    // comparison would wrongly accept it.
    EXPECT_EQ(appdata_validate_path(list.c_str(), dir.file("logs/../other"), 0), 0);
    EXPECT_EQ(appdata_validate_path(list.c_str(), dir.file("LOGS"), 0), 0);
    EXPECT_EQ(appdata_validate_path(list.c_str(), dir.file("other"), 0), 0);
}

// The <APPDATA> payload.
std::string Request(const std::string &start, int purge, int append_time, int append_suffix, const std::string &suffix,
                    const std::string &spec) {
    std::string p = start;
    // The 17 characters of a start such as 05-Feb-2012:00:00 gain one NUL. With three 2-byte
    // numbers and the 12-byte suffix, the spec begins at offset 36.
    p.resize(18, '\0');
    p += vtest::Le16(purge) + vtest::Le16(append_time) + vtest::Le16(append_suffix);
    std::string s = suffix;
    s.resize(12, '\0');
    return p + s + spec;
}

// One file of the reply: its String packet and the file behind it. False
// when the framing is cut.
bool ReadNamedFile(AgentClient &client, std::string &name, std::string &content) {
    const std::string head = client.Read(8);
    if (head.size() != 8 || Hex(head.substr(0, 2)) != "0C 00") return false;
    // The third byte is the name's length; the cast keeps lengths above 127 from turning negative.
    name = client.Read(static_cast<unsigned char>(head[2]));
    return client.ReadInfFile(content);
}

TEST(AgentAppdata, FilesOfTheDayAreSent) {
    AgentRoot root;
    const std::string apps = root.at("apps");
    fs::create_directories(apps);
    fs::create_directories(root.at("other"));
    const std::map<std::string, std::string> files = {
        {"app_20120205.txt", "first file\n"}, {"app.05-Feb-2012", std::string(1100, 'q')}, {"app_2012Feb05.txt", "no"}};
    for (const auto &[name, content] : files) vtest::WriteFile(apps + "/" + name, content);
    // A file of the right name and day lies here, so the refusals below come from the directory
    // and not from a lack of matches.
    vtest::WriteFile(root.at("other/app_20120205.txt"), "other");
    // Only these two layouts are known to the agent, so app_2012Feb05.txt must not be sent
    // although it names the same day.
    vtest::WriteFile(root.at("settings/date_formats.txt"), "YYYYMMDD\nDD-Mmm-YYYY\n");
    root.settings = "APP_DATA_DIR~" + apps + "\n";
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();

    AgentClient client(agent.port());
    client.SendExtended("<APPDATA>", Request("05-Feb-2012:00:00", -1, 1, 0, "", apps + "/app"));
    // The third byte is the result, 0 here, and the fifth is the number of files that follow.
    EXPECT_EQ(Hex(client.Read(8)), "05 00 00 00 02 00 00 00");
    // Collecting into a map keeps the test independent of the order in which the files arrive.
    std::map<std::string, std::string> got;
    for (int i = 0; i < 2; ++i) {
        std::string name, content;
        ASSERT_TRUE(ReadNamedFile(client, name, content));
        got[name] = content;
    }
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"app_20120205.txt", "first file\n"},
                                                       {"app.05-Feb-2012", std::string(1100, 'q')}}));
    bool closed = false;
    // Nothing may follow the second file, and the agent has to close the connection itself.
    EXPECT_EQ(client.ReadToClose(20000, &closed), "");
    EXPECT_TRUE(closed);

    // Not registered, through ".." or plainly; a pattern empty before "*".
    for (const std::string &spec : {root.at("other/app"), apps + "/../other/app"}) {
        AgentClient refused(agent.port());
        refused.SendExtended("<APPDATA>", Request("05-Feb-2012:00:00", -1, 1, 0, "", spec));
        EXPECT_EQ(Hex(refused.ReadToClose()), "05 00 11 00 00 00 00 00") << spec;
    }
    EXPECT_TRUE(root.WaitForLog("E-APPDATA_INVALID_PATH"));
    AgentClient everything(agent.port());
    everything.SendExtended("<APPDATA>", Request("05-Feb-2012:00:00", 0, 0, 0, "", apps + "/*"));
    EXPECT_EQ(Hex(everything.ReadToClose()), "05 00 09 00 00 00 00 00");
    // None of the requests, refused or served, may have removed a file.
    for (const auto &[name, content] : files) EXPECT_TRUE(vtest::FileExists(apps + "/" + name)) << name;
}

TEST(AgentAppdata, CompressedFilesAndAnOutputInTheWay) {
    AgentRoot root;
    const std::string apps = root.at("apps");
    fs::create_directories(apps);
    // The blank in the name checks that the compression command receives it as one word.
    vtest::WriteFile(apps + "/app one.log", "application log\n");
    root.settings = "APP_DATA_DIR~" + apps + "\nCOMPRESSION_COMMAND~gzip -c * > *.gz\n";
    RunningAgent agent(root, true);
    ASSERT_TRUE(agent.started()) << agent.failure();
    {
        AgentClient client(agent.port());
        client.SendExtended("<APPDATA>", Request("05-Feb-2012:00:00", -1, 0, 1, ".log", apps + "/app*.log"));
        EXPECT_EQ(Hex(client.Read(8)), "05 00 00 00 01 00 00 00");
        std::string name, content;
        ASSERT_TRUE(ReadNamedFile(client, name, content));
        EXPECT_EQ(name, "app one.log.gz");
        vtest::WriteFile(root.at("got.gz"), content);
        EXPECT_EQ(vtest::Run({"/bin/gzip", "-dc", root.at("got.gz")}).out, "application log\n");
        // Reading up to the close lets the agent finish its work before the check that the copy is
        // gone.
        client.ReadToClose();
    }
    EXPECT_FALSE(vtest::FileExists(apps + "/app one.log.gz")) << "the compressed copy is removed after it was sent";
    // Someone's file where the compressed copy would go (it is chosen too):
    // the request fails with 19 and the file is kept.
    vtest::WriteFile(apps + "/app one.log.gz", "keep me");
    AgentClient client(agent.port());
    client.SendExtended("<APPDATA>", Request("05-Feb-2012:00:00", -1, 0, 1, ".log", apps + "/app*.log"));
    const std::string reply = client.ReadToClose();
    EXPECT_EQ(Hex(reply.substr(0, 8)), "05 00 00 00 02 00 00 00");
    // Guards the substr below, whose start would wrap around for a reply under 8 bytes; 16 covers
    // the opening record and the closing one.
    ASSERT_GE(reply.size(), 16u);
    // The opening record had already announced two files, so the failure arrives as a last record:
    // 0x13 is 19.
    EXPECT_EQ(Hex(reply.substr(reply.size() - 8)), "05 00 13 00 00 00 00 00");
    EXPECT_EQ(vtest::ReadFile(apps + "/app one.log.gz"), "keep me");
}

}  // namespace
