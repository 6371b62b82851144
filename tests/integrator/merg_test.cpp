// The MERG file: header, declarations, record order, renumbered disks,
// texts that cannot break the planner's input, and whole-or-nothing writing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "di_reduce.h"
#include "integrator_fixture.h"
#include "lib_memory.h"

namespace {

class MergTest : public IntegratorTest {
  protected:
    void TearDown() override {
        DiFreeCmdLine(&request_);
        IntegratorTest::TearDown();
    }

    // A small reduced model: two processors, three disks met out of name
    // order, two processes, one of which never ran.
    void Model() {
        std::strcpy(merg_host_rec.node_name, "gamma");
        merg_host_rec.os_code = 10;
        merg_fid_rec.n_cpu = 2;
        merg_fid_rec.n_dc = 1;
        merg_fid_rec.period_start = 1000;
        merg_fid_rec.period_end = 4600;
        merg_cpu_rec[0].cpu_id = 0;
        merg_cpu_rec[1].cpu_id = 1;
        std::strcpy(merg_dc[0].collector_name, "Tezo Ruzidoz for Solaris");
        std::strcpy(merg_dc[0].data_file, "/data/a~b");
        for (const char *name : {"sd9", "sd1", "sd5"}) {
            MergDiskRec *d = nullptr;
            ASSERT_EQ(FindDisk(name, &d, 1), LIB_TREE_CREATED);
            std::strcpy(d->disk_name, name);
            d->io_total = 10;
        }
        MergProcRec *p = nullptr;
        ASSERT_EQ(FindSrcPid(42, &p, 1), LIB_TREE_CREATED);
        p->pid = 42;
        p->intervals = 3;
        std::strcpy(p->user_name, "root");
        std::strcpy(p->command, "awk {print $1~x}\\y\nsecond line");
        for (const char *name : {"sd5", "sd9"}) {
            MergPpdRec *ppd = nullptr;
            ASSERT_EQ(FindDestDisk(p, name, &ppd, 1), LIB_TREE_CREATED);
            FindDisk(name, &ppd->disk, 0);
        }
        MergProcRec *idle = nullptr;
        FindSrcPid(7, &idle, 1);
        idle->pid = 7;
    }

    std::string Write(const std::string &name) {
        DiFreeCmdLine(&request_);
        request_.merg_filename = static_cast<char *>(LibValloc(DI_PATH_SIZE));
        std::snprintf(request_.merg_filename, DI_PATH_SIZE, "%s", name.c_str());
        request_.start_seconds = 1000;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        result_ = WriteAscMerg(&request_);
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return result_ == 1 ? vtest::ReadFile(request_.merg_filename) : std::string();
    }

    // Logical records: physical lines joined where a line ends in '\'.
    static std::vector<std::string> Records(const std::string &text) {
        std::vector<std::string> records;
        std::string current;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\\') {
                current += line.substr(0, line.size() - 1);
                continue;
            }
            records.push_back(current + line);
            current.clear();
        }
        return records;
    }

    static std::vector<std::string> Fields(const std::string &record) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream in(record);
        while (std::getline(in, field, '~')) fields.push_back(field);
        if (!record.empty() && record.back() == '~') fields.push_back("");
        return fields;
    }

    DiCmdLine request_{};
    int result_ = 0;
    std::string out_, err_;
};

}  // namespace

TEST_F(MergTest, DeclarationsBreakAfterEighteenThenEveryNineteen) {
    for (int count : {18, 19, 37, 79, 80}) {
        std::vector<int> ids(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) ids[static_cast<std::size_t>(i)] = 1000 + i;
        std::FILE *file = std::tmpfile();
        ASSERT_EQ(ascWriteDescriptorRecord(file, 8, ids.data(), count), 1);
        std::rewind(file);
        std::vector<int> per_line;
        char line[4096];
        while (std::fgets(line, sizeof line, file)) {
            int n = 0;
            for (const char *c = line; *c; ++c) n += *c == '~';
            per_line.push_back(per_line.empty() ? n - 1 : n);   // the first line also holds the type
        }
        std::fclose(file);
        std::vector<int> expected;
        for (int left = count, first = 1; left > 0; first = 0) {
            const int take = std::min(left, first ? 18 : 19);
            expected.push_back(take);
            left -= take;
        }
        EXPECT_EQ(per_line, expected) << count;
    }
}

TEST_F(MergTest, ModelWrittenInRecordOrderWithDisksNumberedFromOne) {
    Model();
    vtest::TempDir dir;
    const std::string text = Write(dir.file("gamma.merg"));
    ASSERT_EQ(result_, 1) << err_;
    EXPECT_NE(out_.find("Writing MERG data to " + dir.file("gamma.merg")), std::string::npos);
    const std::vector<std::string> records = Records(text);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], "10~5~4~gamma");

    std::vector<std::string> declared, written;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::vector<std::string> f = Fields(records[i]);
        if (f[0] == "21") declared.push_back(f[1]);
        else written.push_back(f[0]);
    }
    EXPECT_EQ(declared, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "9", "20", "8", "23", "25", "26",
                                                  "27", "28", "22", "29", "30"}));
    // FID, HOST, DC, two CPUs, no server or adapter, three disks, the process
    // that ran with its two per-disk records.
    EXPECT_EQ(written, (std::vector<std::string>{"1", "3", "2", "4", "4", "7", "7", "7", "8", "23", "23"}));

    // Every record has as many values as its declaration names.
    std::map<std::string, std::size_t> widths;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::vector<std::string> f = Fields(records[i]);
        if (f[0] == "21") {
            widths[f[1]] = f.size() - 2;
        } else {
            EXPECT_EQ(f.size() - 1, widths[f[0]]) << records[i];
        }
    }
    EXPECT_EQ(widths["8"], 79u);
    EXPECT_EQ(widths["3"], 54u);
    EXPECT_EQ(widths["7"], 31u);

    const std::vector<std::string> fid = Fields(records[declared.size() + 1]);
    EXPECT_EQ(fid[3], "2");      // 106 processors
    EXPECT_EQ(fid[12], "3600");  // 119 elapsed seconds

    // Disks in name order numbered 1, 2, 3; the per-disk records use them.
    std::vector<std::string> disk_names, disk_numbers, ddest_disks;
    std::string process;
    for (const std::string &r : records) {
        const std::vector<std::string> f = Fields(r);
        if (f[0] == "7") {
            disk_numbers.push_back(f[11]);   // 331
            disk_names.push_back(f[26]);     // 345
        }
        if (f[0] == "23") ddest_disks.push_back(f[9]);
        if (f[0] == "8") process = r;
        if (f[0] == "2") {
            EXPECT_EQ(f[7], "/data/a^b");
        }
    }
    EXPECT_EQ(disk_names, (std::vector<std::string>{"sd1", "sd5", "sd9"}));
    EXPECT_EQ(disk_numbers, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ddest_disks, (std::vector<std::string>{"2", "3"}));
    // The command: '~' and '\' become '^', cut at its line end.
    const std::vector<std::string> pf = Fields(process);
    EXPECT_EQ(pf[1], "42");
    EXPECT_EQ(pf[5], "2");   // 405 per-disk records
    EXPECT_EQ(pf[47], "root");
    EXPECT_EQ(pf[48], "awk {print $1^x}^y");
    EXPECT_EQ(pf[49], "3");
}

TEST_F(MergTest, DefaultNameAndFailedWrites) {
    Model();
    vtest::TempDir dir;
    const std::string old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Write(".merg");
    std::filesystem::current_path(old_cwd);
    ASSERT_EQ(result_, 1) << err_;
    EXPECT_EQ(std::string(request_.merg_filename).rfind("gamma_", 0), 0u) << request_.merg_filename;
    EXPECT_TRUE(std::filesystem::exists(dir.file(request_.merg_filename)));

    // A folder that does not exist: the file cannot be opened; a failure, a
    // message and no file.
    Write(dir.file("missing/gamma.merg"));
    EXPECT_EQ(result_, 0);
    EXPECT_NE(err_.find("Cannot open file " + dir.file("missing/gamma.merg")), std::string::npos) << err_;
    // An existing file is replaced whole; no temporary file stays behind.
    vtest::WriteFile(dir.file("keep.merg"), "old");
    const mode_t mask = umask(022);
    Write(dir.file("keep.merg"));
    umask(mask);
    EXPECT_EQ(std::filesystem::status(dir.file("keep.merg")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    EXPECT_EQ(vtest::ReadFile(dir.file("keep.merg")).rfind("10~5~4~gamma\n", 0), 0u);
    int files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2);
}

TEST(AnalyzerProgram, ShippedSampleBecomesAMergFile) {
    vtest::TempDir dir;
    const std::string merg = dir.file("saturn.merg");
    auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix",
                           std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_saturn_2026Dec01.zkd-1", "-begin",
                           "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-merg", merg});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = vtest::ReadFile(merg);
    EXPECT_EQ(text.rfind("10~5~4~saturn\n", 0), 0u);
    // Four processors, two servers (the node and its disk controller), three
    // disks, one adapter and twelve processes over the 14100 s that the
    // sample's intervals cover of the four hours asked for.
    EXPECT_NE(text.find("\n1~512~1~4~2~3~0~1~12~0~0~0~14100~SUNOS~"), std::string::npos) << text.substr(0, 2000);
    // The processes' CPU seconds add up to the node's busy seconds.
    std::string joined = text;
    for (std::size_t at; (at = joined.find("\\\n")) != std::string::npos;) joined.erase(at, 2);
    double busy = 0, processes = 0;
    std::istringstream lines(joined);
    for (std::string line; std::getline(lines, line);) {
        std::vector<double> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '~');) f.push_back(std::atof(field.c_str()));
        if (line.rfind("4~", 0) == 0 && f.size() > 11) busy += f[3] + f[4] + f[9] + f[11];   // interrupt, system, user, nice
        if (line.rfind("8~", 0) == 0 && f.size() > 14) processes += f[14];
    }
    ASSERT_GT(busy, 0);
    EXPECT_NEAR(processes / busy, 1.0, 0.001);
    EXPECT_NE(text.find("~vi /home/alice/report^draft.txt~"), std::string::npos);
    EXPECT_EQ(text.find("report~draft"), std::string::npos);
    // The sample's disks read more than its processes asked for: no hits,
    // never a negative hit ratio.
    EXPECT_EQ(text.find("~-0.000000"), std::string::npos);
}

namespace {

// A series our own collector recorded on a Linux machine through its Solaris
// statistics layer: eight processors, per-processor records, disks, memory
// and running processes all come through the analyzer.
TEST(AnalyzerProgram, RecordedSeriesReportsTheMachine) {
    vtest::TempDir dir;
    const std::string merg = dir.file("vm.merg");
    const std::string report = dir.file("vm.txt");
    auto run = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix",
                           std::string(VANTREL_SOURCE_DIR) + "/data/sample/wqhsx_vm_2026Dec16.zkd-1", "-begin",
                           "16-Dec-2026:22:00", "-end", "16-Dec-2026:23:59", "-merg", merg, "-report", report});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = vtest::ReadFile(merg);
    EXPECT_EQ(text.rfind("10~5~4~vm\n", 0), 0u);
    EXPECT_NE(text.find("\n1~512~1~8~"), std::string::npos) << text.substr(0, 600);

    const std::string shown = vtest::ReadFile(report);
    EXPECT_NE(shown.find("CPU Type       :  i86pc-8"), std::string::npos) << shown.substr(0, 2000);
    for (int cpu = 0; cpu < 8; ++cpu)
        EXPECT_NE(shown.find("CPU  " + std::to_string(cpu) + "  Total"), std::string::npos) << cpu;
    EXPECT_NE(shown.find("Total Memory   :  24103"), std::string::npos);
    // Processes were measured (the count is the file's own, well above a handful).
    const auto at = shown.find("Processes      :  ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::atoi(shown.c_str() + at + 18), 50);
}

}  // namespace
