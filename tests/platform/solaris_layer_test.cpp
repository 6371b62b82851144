/*
 * Checks a layer that answers Solaris-style process, system, kernel-memory and privilege calls,
 * first against a small tree of files and then against the running machine. The fixture writes the
 * tree into a temporary directory before it points the layer there with SolSetRoot, so the calls
 * under test read those files. Root, release name and privileges belong to the whole process, so
 * tests set them at their start or put them back at their end. Some fixture tests rewrite one file
 * and read again, which works because each test builds its own tree.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sol_platform.h"
#include "test_support.h"
#include "zkdu_kernel.h"

namespace {

// A machine described by files: two processes, four processors, 2 GB.
class FixtureRoot : public testing::Test {
  protected:
    // The tree holds one odd case for each reader: 4242 has no cmdline, 77 has a stat line that
    // cannot be parsed, "self" is not a number, and process 5 does not exist at all.
    void SetUp() override {
        const std::string root = dir.path();
        for (const char *sub : {"/proc/1", "/proc/4242", "/proc/77", "/proc/self", "/sys/devices/system/cpu/cpu0",
                                "/sys/devices/system/cpu/cpu1", "/sys/devices/system/cpu/cpu2",
                                "/sys/devices/system/cpu/cpu3", "/sys/devices/system/cpu/cpufreq", "/dev"})
            std::filesystem::create_directories(root + sub);
        vtest::WriteFile(root + "/proc/1/stat", "1 (init) S 0 1 1 0 -1\n");
        // The length is given because the text holds null characters, at which a plain C string
        // would stop: 10 characters, a null, 6 characters and a null make 18.
        vtest::WriteFile(root + "/proc/1/cmdline", std::string("/sbin/init\0splash\0", 18));
        // A name with blanks and a parenthesis, longer than the system keeps.
        vtest::WriteFile(root + "/proc/4242/stat", "4242 (tezo ruzidoz) x) R 17 4242 4242 0\n");
        vtest::WriteFile(root + "/proc/4242/status", "Name:\ttezo\nUid:\t1001\t1001\t1001\t1001\n");
        vtest::WriteFile(root + "/proc/77/stat", "garbage without a name\n");
        vtest::WriteFile(root + "/proc/meminfo", "MemTotal:        2097152 kB\nMemFree:  100 kB\n");
        SolSetRoot(root.c_str());
    }
    // Runs before the member dir is destroyed, so the layer has left the tree and closed its
    // kernel file by the time the directory goes.
    void TearDown() override {
        SolSetRoot("");
        CloseKernel();
    }
    vtest::TempDir dir;
};

// A name runs from the first parenthesis of the stat line to the last one. For 4242 that gives
// "tezo ruzidoz) x", exactly 15 characters and so uncut, and the parent 17 is the second field
// after it, behind the state R.
TEST_F(FixtureRoot, ProcessRecordsReadFromTheTree) {
    psinfo_t info{};
    ASSERT_EQ(sol_read_psinfo(1, &info), 0);
    EXPECT_EQ(info.pr_pid, 1);
    EXPECT_EQ(info.pr_ppid, 0);
    EXPECT_STREQ(info.pr_fname, "init");
    // The null between the arguments reads as a blank, and the one that ends the list leaves no
    // blank behind.
    EXPECT_STREQ(info.pr_psargs, "/sbin/init splash");
    EXPECT_EQ(info.pr_zoneid, GLOBAL_ZONEID);

    ASSERT_EQ(sol_read_psinfo(4242, &info), 0);
    EXPECT_STREQ(info.pr_fname, "tezo ruzidoz) x");
    EXPECT_EQ(info.pr_ppid, 17);
    EXPECT_EQ(info.pr_uid, 1001u);
    EXPECT_STREQ(info.pr_psargs, "tezo ruzidoz) x");   // no argument list: the name

    // Cleared first, so that EIO can only come from the failed read below. A process that exists
    // but cannot be parsed gives EIO, a missing one ENOENT.
    errno = 0;
    EXPECT_EQ(sol_read_psinfo(77, &info), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(sol_read_psinfo(5, &info), -1);
    EXPECT_EQ(errno, ENOENT);

    std::vector<pid_t> pids;
    ASSERT_EQ(sol_list_pids(pids), 0);
    // A directory is listed in no fixed order, hence the sort. Process 77 is in the list although
    // its record cannot be read, since the listing goes by the directory's name.
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<pid_t>{1, 77, 4242}));   // "self" is no process id
}

// The record without its argument list, then the list alone, make the
// whole record.
TEST_F(FixtureRoot, ArgumentListReadApart) {
    // Process 1 has an argument list and 4242 has none, so the second round shows that the
    // separate read falls back to the name just as the whole read does.
    for (const pid_t pid : {1, 4242}) {
        psinfo_t whole{}, parts{};
        ASSERT_EQ(sol_read_psinfo(pid, &whole), 0);
        ASSERT_EQ(sol_read_psinfo_noargs(pid, &parts), 0);
        EXPECT_STREQ(parts.pr_psargs, "") << pid;
        ASSERT_EQ(sol_read_psargs(pid, &parts), 0);
        EXPECT_STREQ(parts.pr_psargs, whole.pr_psargs) << pid;
        EXPECT_STREQ(parts.pr_fname, whole.pr_fname) << pid;
        EXPECT_EQ(parts.pr_ppid, whole.pr_ppid) << pid;
        EXPECT_EQ(parts.pr_uid, whole.pr_uid) << pid;
    }
    psinfo_t info{};
    EXPECT_EQ(sol_read_psinfo_noargs(77, &info), -1);
    EXPECT_EQ(sol_read_psinfo_noargs(5, &info), -1);
}

TEST_F(FixtureRoot, NamesAreCutToFifteenCharacters) {
    vtest::WriteFile(dir.path() + "/proc/1/stat", "1 (a_name_of_twenty_chars) S 0\n");
    psinfo_t info{};
    ASSERT_EQ(sol_read_psinfo(1, &info), 0);
    // The first 15 characters are "a_name_of_", which is 10, and "twent", which is 5.
    EXPECT_STREQ(info.pr_fname, "a_name_of_twent");
}

TEST_F(FixtureRoot, SystemFacts) {
    // The directory cpufreq begins like cpu0 to cpu3 but is no processor; counting by the prefix
    // alone would give 5.
    EXPECT_EQ(GetNoCPUs(), 4);
    // 2 GB in 4 KB pages: the product is formed in 64 bits.
    EXPECT_EQ(sol_sysconf(_SC_PHYS_PAGES), 524288);
    // The answer is in kilobytes, the same number as in the MemTotal line.
    EXPECT_EQ(GetPhyMem(), 2097152);
    EXPECT_STRNE(GetPlatform(), "");
}

// An offset in the image serves as the kernel address, so GetKByte(16) reads image[16].
TEST_F(FixtureRoot, KernelMemoryFromAFixtureFile) {
    std::string image(2048, '\0');
    image[16] = static_cast<char>(0xFF);
    // The low byte comes first, so 0x34 and 0x12 read as 0x1234. The bytes after them are zero,
    // which is why the wider reads give the same number.
    image[32] = 0x34;
    image[33] = 0x12;
    std::memcpy(&image[100], "kstat", 5);
    vtest::WriteFile(dir.path() + "/dev/kmem", image);
    ASSERT_EQ(OpenKernel(), 1);
    EXPECT_EQ(GetKByte(16), 255u);
    EXPECT_EQ(GetKShort(32), 0x1234u);
    EXPECT_EQ(GetKInt(32), 0x1234);
    EXPECT_EQ(GetKLong64(32), 0x1234);
    // A string must end within the 1,024 bytes read.
    const char *text = GetKString(100);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "kstat");
    // The read at 100 covers bytes 100 to 1123, and this is the last of them. With it non-zero the
    // answer is null, even though the zero at 105 still ends "kstat".
    image[100 + 1023] = 'x';
    vtest::WriteFile(dir.path() + "/dev/kmem", image);
    CloseKernel();
    ASSERT_EQ(OpenKernel(), 1);
    EXPECT_EQ(GetKString(100), nullptr);
    EXPECT_EQ(GetKByte(1u << 20), 0u);   // past the end: a failed read answers 0
}

// Expects a machine where kernel memory cannot be opened: positions and numbers then read as 0.
TEST(SolarisLayer, KernelMemoryFailsCleanlyOnThisMachine) {
    SolSetRoot("");
    EXPECT_EQ(OpenKernel(), 0);
    EXPECT_EQ(Position(0), 0);
    EXPECT_EQ(GetKInt(0), 0);
    // Filled beforehand, so that a failed GetKData shows by leaving all eight bytes as they were.
    char buffer[8] = "abcdefg";
    GetKData(0, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abcdefg");
    testing::internal::CaptureStdout();
    EXPECT_LT(kernlist(nl), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nlist failed on  /dev/ksyms: "), std::string::npos);
}

TEST(SolarisLayer, AnswersOnThisMachine) {
    SolSetRoot("");
    psinfo_t info{};
    ASSERT_EQ(sol_read_psinfo(getpid(), &info), 0);
    EXPECT_EQ(info.pr_pid, getpid());
    EXPECT_EQ(info.pr_ppid, getppid());
    EXPECT_EQ(info.pr_uid, getuid());
    // Holds only while the test program runs under the name test_platform. Its 13 characters are
    // below the limit of 15.
    EXPECT_EQ(std::string(info.pr_fname), std::string("test_platform").substr(0, 15));
    std::vector<pid_t> pids;
    ASSERT_EQ(sol_list_pids(pids), 0);
    EXPECT_NE(std::find(pids.begin(), pids.end(), getpid()), pids.end());
    EXPECT_GE(GetNoCPUs(), 1);
    EXPECT_GT(GetPhyMem(), 0);
    EXPECT_EQ(getzoneid(), 0);
}

TEST(SolarisLayer, ReleaseIsTheLayersNotTheKernels) {
    SolUtsname names{};
    ASSERT_EQ(sol_uname(&names), 0);
    EXPECT_STREQ(names.sysname, "SunOS");
    EXPECT_STREQ(names.release, "5.10");
    SolSetRelease("5.8");
    ASSERT_EQ(sol_uname(&names), 0);
    EXPECT_STREQ(names.release, "5.8");
    // Null brings the default back, which also leaves 5.10 in place for the tests that follow.
    SolSetRelease(nullptr);
    EXPECT_STREQ(SolGetRelease(), "5.10");
}

TEST(SolarisLayer, PrivilegeSets) {
    SolResetPrivileges();
    priv_set_t *set = priv_str_to_set("basic,proc_owner", ",", nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(priv_ismember(set, "proc_fork"), 1);
    EXPECT_EQ(priv_ismember(set, PRIV_PROC_OWNER), 1);
    EXPECT_EQ(priv_ismember(set, PRIV_SYS_DEVICES), 0);
    EXPECT_EQ(priv_addset(set, "no_such_privilege"), -1);
    priv_freeset(set);
    const char *end = nullptr;
    // On an unknown name no set is returned, so there is none to free, and end points into the
    // input at the name that was refused.
    EXPECT_EQ(priv_str_to_set("basic,bogus", ",", &end), nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(end, "bogus");
}

TEST(SolarisLayer, CollectorPrivilegesRiseAndFallWithinItsSet) {
    SolResetPrivileges();
    priv_init();
    priv_set_t *effective = priv_allocset();
    ASSERT_EQ(priv_off(), 0);
    getppriv(PRIV_EFFECTIVE, effective);
    EXPECT_EQ(priv_ismember(effective, PRIV_PROC_OWNER), 0);
    ASSERT_EQ(priv_on(), 0);
    // The set is filled by getppriv and does not follow later changes, so it is fetched again
    // after priv_on.
    getppriv(PRIV_EFFECTIVE, effective);
    for (const char *name : {PRIV_FILE_DAC_READ, PRIV_FILE_DAC_SEARCH, PRIV_PROC_OWNER, PRIV_PROC_SETID,
                             PRIV_SYS_DEVICES, PRIV_PROC_ZONE})
        EXPECT_EQ(priv_ismember(effective, name), 1) << name;
    // file_dac_write is asked for but never in the collector's set.
    EXPECT_EQ(priv_ismember(effective, PRIV_FILE_DAC_WRITE), 0);
    EXPECT_EQ(priv_set(PRIV_ON, PRIV_EFFECTIVE, PRIV_FILE_DAC_WRITE, nullptr), -1);
    EXPECT_EQ(errno, EPERM);
    priv_freeset(effective);
    SolResetPrivileges();
}

TEST(SolarisLayer, CollectorAllocations) {
    // Starts as an address that no allocation returns, so reading byte 63 below depends on the
    // call having stored its own pointer.
    void *block = reinterpret_cast<void *>(1);
    ASSERT_EQ(zkdu_alloc64(64, &block), 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char *>(block)[63], 0);
    std::free(block);
    void *other = zkdu_alloc32(16);
    ASSERT_NE(other, nullptr);
    std::free(other);
}

}  // namespace
