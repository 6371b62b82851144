// The MERG reader on the analyzer's own file of the shipped sample, on small
// hand-made files and on damaged copies.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "model_fixture.h"
#include "test_support.h"

namespace {

class MergReaderTest : public mtest::MeasuredTest {
  protected:
    static const std::string &SampleMerg() { return vtest::SampleMerg(); }

    std::string Write(const std::string &name, const std::string &text) {
        const std::string path = dir_.file(name);
        vtest::WriteFile(path, text);
        return path;
    }

    vtest::TempDir dir_;
};

// A small Solaris node: file counters, node, one processor, one disk and
// one process, as the analyzer declares them.
std::string SmallMerg(const std::string &extra_records = {}, const std::string &disk_name = "/dev/dsk/c0t0d0") {
    std::string text = "10~5~4~hostA\n";
    text += "21~1~106~107~108~111~112~113~119\n";
    text += "21~3~174~204~211~224\n";
    text += "21~4~251~252~253~254\n";
    text += "21~7~321~322~323~325~326~327~332~345\n";
    text += "21~8~402~413~419~424~431~433~455\n";
    text += "1~1~0~1~1~1~0~100\n";
    text += "3~11~hostA~262144~8192\n";
    text += "4~0~50~25~25\n";
    text += "7~600~200~0.5~0.4~8192~4096~0~" + disk_name + "\n";
    text += "8~0~5000~0~1048576~batch~12.5~/usr/bin/batch\n";
    text += extra_records;
    return text;
}

TEST_F(MergReaderTest, TheSampleLoads) {
    const std::string &path = SampleMerg();
    char name[128] = {};
    ASSERT_EQ(LibReadCDMNodename(path.c_str(), name), 1);
    EXPECT_STREQ(name, "saturn");
    ASSERT_EQ(CsReadCdm(path.c_str(), 0), 1);
    ASSERT_NE(global_list, nullptr);
    EXPECT_STREQ(global_list->name, "MEASURED");
    EXPECT_EQ(cur_list, global_list);
    EXPECT_EQ(global_list->state, 1);
    CsNode *node = CsFind(global_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ncpu, 4);
    EXPECT_EQ(node->process_count, 12);
    EXPECT_EQ(nprocrecs, 12);
    EXPECT_EQ(node->os_type, 10);   // the analyzer writes Solaris nodes as SunOS
    // The release is kept as the file gives it, not cut to its first nine characters.
    EXPECT_STREQ(node->os_version, "5.10 Generic_147");
    // The time the sample's intervals cover (14100 s of the four hours).
    EXPECT_DOUBLE_EQ(node->elapsed_time, 14100.0 * 1000.0);
    EXPECT_EQ(LibCount(node->disks), 3);
    EXPECT_EQ(max_clu_disk, 3);
    for (const char *disk : {"saturn_sd0", "saturn_sd1", "saturn_sd2"}) EXPECT_NE(CsFind(node->disks, disk), nullptr) << disk;
    CsNodeAdapter *adapter = CsFind(node->adapters, "saturn$scsi0");
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(node->adapter_counts[CS_BUS_SCSI], 1);
    const auto *net = static_cast<const CsNet *>(static_cast<const CsAdapter *>(adapter->link)->attach);
    ASSERT_NE(net, nullptr);
    EXPECT_STREQ(net->name, "saturn_SCSI-0");
    EXPECT_EQ(net->Net()->net_type, 6);
    // The disks are reached over the SCSI bus.
    EXPECT_EQ(CsFind(node->disks, "saturn_sd0")->owner, adapter->attach);
    EXPECT_GT(node->cpu_util, 0.0);
    EXPECT_LE(node->cpu_util, 100.0);
    int users = 0;
    for (int u = 1; u < max_user; ++u) users += !username[static_cast<std::size_t>(u)].empty();
    EXPECT_EQ(users, 12);
    EXPECT_EQ(username[12], "oracle");   // user field 11, plus one
    EXPECT_STREQ(GetNodeNameInMemory(), "saturn");

    // The same file again keeps one node record.
    ASSERT_EQ(CsReadCdm(path.c_str(), 0), 1);
    EXPECT_EQ(LibCount(global_list->nodes), 1);
    EXPECT_EQ(nhosts, 1);
}

TEST_F(MergReaderTest, DiskFiguresAndNames) {
    const std::string path = Write("hostA.merg", SmallMerg());
    ASSERT_EQ(CsReadCdm(path.c_str(), 0), 1);
    CsNode *node = CsFind(global_list->nodes, "hostA");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->bytes_per_page, 8192.0);
    EXPECT_DOUBLE_EQ(node->total_memory, 262144.0 * 16.0);
    CsNodeDisk *disk = CsFind(node->disks, "hostA_c0t0d0");
    ASSERT_NE(disk, nullptr);
    EXPECT_DOUBLE_EQ(disk->Io()->io_rate, 8.0);
    EXPECT_DOUBLE_EQ(disk->Io()->seek_time, 50.0);
    EXPECT_DOUBLE_EQ(disk->stats[0], 40.0);
    // Half the CPU idle on one processor over 100 s.
    EXPECT_DOUBLE_EQ(node->cpu_util, 50.0);
    const CdmProc &p = cdm_procs[1];
    EXPECT_EQ(username[1], "batch");
    EXPECT_DOUBLE_EQ(p.working_set, 2048.0);
    EXPECT_EQ(p.priority, 32);   // nice 0 maps to (20 - 0) x 32 / 20 = 32
    EXPECT_DOUBLE_EQ(p.response_time, 5000.0);
    EXPECT_DOUBLE_EQ(p.transactions, 1.0);
    EXPECT_EQ(image_list[1], "/usr/bin/batch");
}

TEST_F(MergReaderTest, HeadersOfOtherVersionsAreRefused) {
    for (const char *header : {"10~5~5~hostA\n", "10~6~1~hostA\n", "10~4~4~hostA\n", "11~5~4~hostA\n"}) {
        SCOPED_TRACE(header);
        std::string text = SmallMerg();
        text.replace(0, text.find('\n') + 1, header);
        mtest::Messages().clear();
        EXPECT_EQ(CsReadCdm(Write("v.merg", text).c_str(), 0), 0);
        EXPECT_TRUE(mtest::Reported("INVLD_MERG"));
        EXPECT_EQ(global_list, nullptr);
    }
    EXPECT_EQ(CsReadCdm(dir_.file("missing.merg").c_str(), 0), 0);
    EXPECT_TRUE(mtest::Reported("FILE_NOT_FOUND"));

    // A file that is there but cannot be read is not "not found": the
    // message says why (a folder; a link that leads round in a circle).
    std::filesystem::create_directory(dir_.file("folder.merg"));
    std::filesystem::create_symlink(dir_.file("loop.merg"), dir_.file("loop.merg"));
    for (const char *name : {"folder.merg", "loop.merg"}) {
        SCOPED_TRACE(name);
        mtest::Messages().clear();
        EXPECT_EQ(CsReadCdm(dir_.file(name).c_str(), 0), 0);
        EXPECT_FALSE(mtest::Reported("FILE_NOT_FOUND"));
        EXPECT_TRUE(mtest::Reported("MERG_UNREADABLE", dir_.file(name) + ": ")) << mtest::Messages().front().text;
    }
    EXPECT_TRUE(mtest::Reported("MERG_UNREADABLE", "Too many levels of symbolic links"));
}

// Every word is read as its field's kind and every record fills its line:
// damage names the line and the field, and the scenario stays as it was.
TEST_F(MergReaderTest, DamageIsNamedByLineAndField) {
    struct Case {
        const char *label;
        std::string text;
        const char *where;   // the place the message gives
    };
    auto replaced = [](std::string text, const std::string &from, const std::string &to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const Case cases[] = {
        {"a letter in a real", replaced(SmallMerg(), "7~600~200", "7~600~2O0"), "line 10, field 322: \"2O0\""},
        {"a letter in a whole number", replaced(SmallMerg(), "3~11~", "3~1l~"), "line 8, field 174: \"1l\""},
        {"a real where a whole number goes", replaced(SmallMerg(), "4~0~50", "4~0.5~50"), "line 9, field 251"},
        {"an empty number", replaced(SmallMerg(), "~8192~4096~0~", "~8192~~0~"), "line 10, field 327: \"\""},
        {"not a number at all", replaced(SmallMerg(), "4~0~50", "4~0~nan"), "line 9, field 252"},
        // A number ends where its word ends, not at a NUL byte inside it.
        {"a NUL inside a whole number", replaced(SmallMerg(), "3~11~", std::string("3~1\0" "1~", 6)),
         "line 8, field 174: \"1\\x001\" is not a whole number"},
        {"a NUL inside a real", replaced(SmallMerg(), "~5000~", std::string("~5\0" "00~", 6)),
         "line 11, field 413: \"5\\x0000\" is not a number"},
        {"a NUL inside a share", replaced(SmallMerg(), "~0.5~", std::string("~0\0" "5~", 5)),
         "line 10, field 323: \"0\\x005\" is not a number"},
        {"a NUL after a real", replaced(SmallMerg(), "~12.5~", std::string("~12.5\0~", 7)), "line 11, field 433"},
        {"blanks before a number", replaced(SmallMerg(), "~262144~", "~ 262144~"), "line 8, field 211"},
        {"a garbage line", replaced(SmallMerg(), "4~0~50~25~25", "#*garbage*#"), "line 9, the record type"},
        {"a record short of its declaration", replaced(SmallMerg(), "4~0~50~25~25", "4~0~50~25"),
         "line 9, record type 4: it carries 3 values where its declaration gives 4"},
        {"a record past its declaration", replaced(SmallMerg(), "4~0~50~25~25", "4~0~50~25~25~9"),
         "line 9, record type 4: it carries more values"},
        {"a record of an undeclared type with values", SmallMerg("40~1~2\n"), "line 12, record type 40"},
        {"a record type out of range", SmallMerg("140~1\n"), "line 12, the record type: 140"},
        {"a declaration ending in a separator", SmallMerg("21~9~371~\n"), "line 12, a declared identifier"},
        {"a declaration cut at the end of the file", SmallMerg("21~9~371"), "a declared identifier: the file ends"},
        {"a header with more values", replaced(SmallMerg(), "hostA\n", "hostA~x\n"), "line 1, the header"},
        {"a disk name the model cannot carry", SmallMerg({}, "/dev/dsk/c0t0d0="),
         "line 10, field 345: the name \"/dev/dsk/c0t0d0=\" holds '='"},
        {"a node name the model cannot carry", replaced(SmallMerg(), "3~11~hostA~", "3~11~host:A~"),
         "line 8, field 204: the name \"host:A\" holds ':' or '='"},
        {"more process records than the counters announce", SmallMerg("8~0~10~0~1~u2~1~/bin/x\n"),
         "line 7, field 111: the file counters announce 1 process records and the file holds 2"},
    };
    ASSERT_EQ(CsReadCdm(Write("good.merg", SmallMerg()).c_str(), 0), 1);
    const int nodes = LibCount(global_list->nodes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        mtest::Messages().clear();
        const std::string path = Write("bad.merg", c.text);
        EXPECT_EQ(CsReadCdm(path.c_str(), 0), 0);
        ASSERT_FALSE(mtest::Messages().empty());
        EXPECT_TRUE(mtest::Reported("MERG_DAMAGED", path + " is damaged: ")) << mtest::Messages().front().text;
        EXPECT_TRUE(mtest::Reported("MERG_DAMAGED", c.where)) << mtest::Messages().front().text;
        EXPECT_EQ(LibCount(global_list->nodes), nodes);
    }
}

// The counts a file announces hold it together: a process record's per-disk
// records (405) and the file's process records (111), so a file cut at the
// end of any line, or missing a line, fails.
TEST_F(MergReaderTest, AFileCutAtAnyLineEndFails) {
    const std::string sample = vtest::ReadFile(SampleMerg());
    std::vector<std::size_t> ends;
    for (std::size_t at = sample.find('\n'); at + 1 < sample.size(); at = sample.find('\n', at + 1))
        ends.push_back(at + 1);
    // Every line end from the counters record (type 1) on.
    const std::size_t counters = sample.find("\n1~");
    ASSERT_NE(counters, std::string::npos);
    int lines = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (ends[i] <= counters + 1) continue;
        SCOPED_TRACE("cut after line " + std::to_string(i + 1));
        mtest::Messages().clear();
        EXPECT_EQ(CsReadCdm(Write("cut.merg", sample.substr(0, ends[i])).c_str(), 0), 0);
        EXPECT_TRUE(mtest::Reported("MERG_DAMAGED")) << (mtest::Messages().empty() ? "" : mtest::Messages()[0].text);
        ++lines;
    }
    EXPECT_GT(lines, 100);
    // One process-disk record left out, anywhere.
    std::size_t dropped = 0;
    for (std::size_t at = sample.find("\n23~"); at != std::string::npos; at = sample.find("\n23~", at + 1)) {
        const std::size_t end = sample.find('\n', at + 1);
        mtest::Messages().clear();
        EXPECT_EQ(CsReadCdm(Write("gap.merg", sample.substr(0, at) + sample.substr(end)).c_str(), 0), 0);
        EXPECT_TRUE(mtest::Reported("MERG_DAMAGED", ", field 405: the process record announces "));
        ++dropped;
    }
    EXPECT_GT(dropped, 10u);
    ASSERT_EQ(CsReadCdm(Write("whole.merg", sample).c_str(), 0), 1);
}

// Every damaged copy fails with a message and leaves the scenario as it was.
TEST_F(MergReaderTest, DamagedFilesChangeNothing) {
    std::vector<std::pair<std::string, std::string>> cases;   // label, text
    const std::string sample = vtest::ReadFile(SampleMerg());
    for (double share : {0.02, 0.2, 0.35, 0.5, 0.65, 0.8, 0.97}) {
        std::size_t cut = static_cast<std::size_t>(static_cast<double>(sample.size()) * share);
        while (cut < sample.size() && (sample[cut - 1] == '\n' || sample[cut] == '\n')) ++cut;
        cases.emplace_back("cut at " + std::to_string(cut), sample.substr(0, cut));
    }
    std::string many_devices = "21~5~";
    for (int i = 0; i < 33; ++i) many_devices += "287~";
    many_devices += "284\n";
    cases.emplace_back("33 attached devices", SmallMerg(many_devices));
    cases.emplace_back("record type 100 declared", SmallMerg("21~100~401\n"));
    cases.emplace_back("negative record type", SmallMerg("-4~1~2~3~4\n"));
    cases.emplace_back("user beyond the count", SmallMerg("8~50~5000~0~1048576~late~1~/bin/late\n"));
    cases.emplace_back("disk beyond the count", SmallMerg("21~23~477~478~471\n23~0~9~5\n"));
    cases.emplace_back("image beyond the count", SmallMerg("21~20~651~650\n20~99~/bin/x\n"));
    std::string long_device = SmallMerg("21~5~283~284~286~287\n5~1~a0~SCSI~" + std::string(40, 'd') + "\n");
    cases.emplace_back("device name over 32 characters", long_device);
    std::string no_process = SmallMerg();
    no_process.erase(no_process.find("8~0~5000"));
    cases.emplace_back("no process data", no_process);
    std::string unknown_os = SmallMerg();
    unknown_os.replace(unknown_os.find("3~11~"), 5, "3~2~");
    cases.emplace_back("unknown OS", unknown_os);
    std::string zero = SmallMerg();
    zero.replace(zero.find("~100\n"), 5, "~0\n");
    cases.emplace_back("zero elapsed time", zero);
    std::string no_newline = SmallMerg();
    no_newline.pop_back();
    cases.emplace_back("no newline at the end", no_newline);

    // A good file first, so that an unchanged scenario is a loaded one.
    ASSERT_EQ(CsReadCdm(Write("good.merg", SmallMerg()).c_str(), 0), 1);
    const int nodes = LibCount(global_list->nodes);
    const int disks = LibCount(global_list->disks);
    const std::int16_t node = cur_node;
    const int users = max_user;
    for (const auto &[label, text] : cases) {
        SCOPED_TRACE(label);
        mtest::Messages().clear();
        EXPECT_EQ(CsReadCdm(Write("bad.merg", text).c_str(), 0), 0);
        EXPECT_FALSE(mtest::Messages().empty());
        EXPECT_EQ(LibCount(global_list->nodes), nodes);
        EXPECT_EQ(LibCount(global_list->disks), disks);
        EXPECT_EQ(nhosts, nodes);
        EXPECT_EQ(cur_node, node);
        EXPECT_EQ(max_user, users);
        EXPECT_EQ(CsFind(global_list->nodes, "saturn"), nullptr);
    }
}

// The lines of a text up to (not including) the first line that begins
// with `prefix`, and the text without its n-th such line.
std::string LinesBefore(const std::string &text, const std::string &prefix) {
    return text.substr(0, text.find("\n" + prefix) + 1);
}
std::string WithoutNth(const std::string &text, const std::string &prefix, int n) {
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i) at = text.find("\n" + prefix, at + 1);
    return text.substr(0, at + 1) + text.substr(text.find('\n', at + 1) + 1);
}

TEST_F(MergReaderTest, CutShortAndMissingPerDiskRecordsAreNamed) {
    const std::string sample = vtest::ReadFile(SampleMerg());
    // Cut before its first process record: the file, and the counters that
    // announce the processes it no longer holds.
    const std::string cut = LinesBefore(sample, "8~");
    const std::string cut_path = Write("cut.merg", cut);
    EXPECT_EQ(CsReadCdm(cut_path.c_str(), 0), 0);
    EXPECT_TRUE(mtest::Reported("MERG_DAMAGED", cut_path)) << mtest::Messages().back().text;
    EXPECT_TRUE(mtest::Reported("MERG_DAMAGED", "process records and the file holds 0"))
        << mtest::Messages().back().text;
    EXPECT_FALSE(mtest::Reported("FATBUG"));

    // A process record announces its per-disk records (405); one is gone.
    mtest::Messages().clear();
    const std::string missing = WithoutNth(sample, "23~", 1);
    ASSERT_NE(missing, sample);
    EXPECT_EQ(CsReadCdm(Write("missing.merg", missing).c_str(), 0), 0);
    EXPECT_TRUE(mtest::Reported("MERG_DAMAGED", "the process record announces 3 per-disk records and 2 follow it"))
        << (mtest::Messages().empty() ? "" : mtest::Messages().back().text);
    EXPECT_EQ(global_list ? LibCount(global_list->nodes) : 0, 0);

    mtest::Messages().clear();
    EXPECT_EQ(CsReadCdm(SampleMerg().c_str(), 0), 1);
}

TEST_F(MergReaderTest, ArraysRepeatsAndExtraWords) {
    // Field 429 seventeen times fills the process record's 17 reals in order;
    // 424 declared twice apart keeps the later value; a blank line is a
    // record of type 0.
    std::string text = "10~5~4~hostB\n21~1~106~108~111~119\n21~3~174~204~211\n"
                       "21~8~402~413~424~431~";
    for (int i = 0; i < 17; ++i) text += "429~";
    text += "424~433\n1~1~0~1~3600\n3~11~hostB~1000\n\n8~0~100~512~u~";
    for (int i = 1; i <= 17; ++i) text += std::to_string(i) + "~";
    text += "1024~1\n";
    const std::string path = Write("hostB.merg", text);
    ASSERT_EQ(CsReadCdm(path.c_str(), 0), 1);
    EXPECT_DOUBLE_EQ(cdm_procs[1].working_set, 2.0);   // 1024 / 512: the later 424
    EXPECT_EQ(username[1], "u");
}

TEST_F(MergReaderTest, FieldsReadAsTheLayoutGivesThem) {
    // The command (458), which the analyzer writes as a number, is read as a
    // text cut to its room of 32; the field 999, which no layout knows, is
    // read and dropped.
    const std::string command(40, 'c');
    const std::string text = "10~5~4~hostC\n21~1~106~108~111~119\n21~2~156\n21~3~174~204~211\n"
                             "21~8~402~413~431~999~458\n1~1~0~1~3600\n2~Vantrel\n3~11~hostC~1000\n"
                             "8~0~100~u~dropped~" +
                             command + "\n";
    const std::string path = Write("hostC.merg", text);
    ASSERT_EQ(CsReadCdm(path.c_str(), 0), 1);
    EXPECT_EQ(cdm_procs[1].command, command.substr(0, 32));
    EXPECT_EQ(username[1], "u");
}

TEST_F(MergReaderTest, LocatingTheCurrentNodesFiles) {
    const std::string merg = Write("hostA.merg", SmallMerg());
    CsNodeEntry(merg_list, 1) = dir_.file("hostA");
    cur_node = 1;
    std::string path, node;
    int number = 0;
    ASSERT_EQ(LibGetMergFile(path, node, number), 1);
    EXPECT_EQ(path, merg);
    EXPECT_EQ(node, "hostA");
    CsNodeEntry(merg_list, 1) = dir_.file("nothing");
    EXPECT_EQ(LibGetMergFile(path, node, number), 0);
    EXPECT_TRUE(mtest::Reported("NOOPEN"));

    CsNodeEntry(clas_list, 1) = merg;   // "x.merg" gets ".clas" added
    EXPECT_EQ(LibGetClasFile(path), 0);
    EXPECT_EQ(path, merg + ".clas");
    Write("hostA.merg.clas", "merg_file  hostA.merg\n");
    EXPECT_EQ(LibGetClasFile(path), 1);
}

}  // namespace
