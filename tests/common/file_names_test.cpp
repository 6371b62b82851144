/*
 * Checks how the file library takes names apart and puts them together, lists directories, judges
 * permissions and keeps linked lists of named elements. The name tests work on plain texts, while
 * the listing, permission-by-path and open tests use real files in a vtest::TempDir. Both slash
 * paths and bracketed directories with version numbers occur, and some functions treat the two
 * forms differently. Texts and lists that the library allocates are copied or compared and then
 * freed through its own functions, whereas results that point into the caller's text are only
 * compared.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib_files.h"
#include "lib_memory.h"
#include "lib_strings.h"
#include "lib_root.h"
#include "test_support.h"

namespace {

// A directory is read in no set order, so the names are sorted before they are compared. Null
// gives an empty vector.
std::vector<std::string> TakeSortedList(char **list) {
    std::vector<std::string> texts;
    if (!list) return texts;
    for (char **p = list; *p; ++p) texts.emplace_back(*p);
    LibStrListMemFree(&list);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Null turns into "<null>", which keeps it apart from an empty text. The copy is made before the
// library's memory is freed.
std::string TakeText(char *text) {
    std::string copy = text ? text : "<null>";
    LibVfree(&text);
    return copy;
}

// The first function wants the whole suffix, the second only a piece of it, and both ignore case:
// ".zkd" is not the suffix of "a.zkd-1" but is contained in it.
TEST(FileNames, SuffixTests) {
    struct Case {
        const char *name, *suffix;
        int equals, contains;
    } cases[] = {{"DATA.TXT", ".txt", 1, 1}, {"DATA.TXT", ".tx", 0, 1},   {"DATA.TXT", "tx", 0, 1},
                 {"data", ".txt", 0, 0},     {"a.b.zkd-1", ".zkd-1", 1, 1}, {"a.zkd-1", ".zkd", 0, 1},
                 {"x.Zkd-2", ".zkd", 0, 1},  {"x.dat", ".zkd", 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(LibCheckFilenameSuffix(c.name, c.suffix), c.equals) << c.name << " " << c.suffix;
        EXPECT_EQ(LibCheckFilenameSuffixSubstr(c.name, c.suffix), c.contains) << c.name << " " << c.suffix;
    }
    EXPECT_EQ(LibCheckFilenameSuffix(nullptr, ".txt"), 0);
    EXPECT_EQ(LibCheckFilenameSuffixSubstr("a.txt", nullptr), 0);
}

// A suffix is added only where the name has none, and a dot inside a directory part does not
// count: "[dir.sub]name" gets one, "report.txt" does not. A name that begins with a dot or ends in
// a slash stays as it is.
TEST(FileNames, PutAndRemoveSuffix) {
    struct Case {
        const char *name, *with_suffix;
    } puts[] = {{"report", "report.rpt"},       {"report.txt", "report.txt"}, {"../out/report", "../out/report.rpt"},
                {"dir.d/", "dir.d/"},           {".profile", ".profile"},      {"[dir.sub]name", "[dir.sub]name.rpt"},
                {"a.b\\c", "a.b\\c.rpt"},       {"", ".rpt"}};
    for (const Case &c : puts) {
        // The functions change the name in place, so the table's text is copied into a buffer with
        // room for the added suffix.
        char name[64];
        std::snprintf(name, sizeof name, "%s", c.name);
        LibPutSuffix(name, ".rpt");
        EXPECT_STREQ(name, c.with_suffix) << c.name;
    }

    // The second member holds the expected result here, not a name with a suffix. Only the last
    // suffix goes, so "a.b.c" becomes "a.b", and ".x" becomes empty.
    Case removes[] = {{"a.b.c", "a.b"}, {"[dir.x]name", "[dir.x]name"}, {"name", "name"}, {".x", ""}};
    for (const Case &c : removes) {
        char name[64];
        std::snprintf(name, sizeof name, "%s", c.name);
        LibRemoveSuffix(name);
        EXPECT_STREQ(name, c.with_suffix) << c.name;
    }

    // The rule differs from LibPutSuffix in two ways: a leading dot is no suffix, so ".hidden"
    // gets one added, while a dot in a directory does count, so "d.x/out" is left alone.
    Case processed[] = {{"out", "out.merg"}, {"out.rpt", "out.rpt"}, {".hidden", ".hidden.merg"}, {"d.x/out", "d.x/out"}};
    for (const Case &c : processed) {
        char out[64] = "junk";
        EXPECT_EQ(LibProcessFilename(c.name, out, ".merg"), 1);
        EXPECT_STREQ(out, c.with_suffix) << c.name;
    }
}

// Blanks at the ends and the version after the semicolon go in both forms. LibTrimFilename also
// drops a slash path but keeps a bracketed directory; LibTrimFname does the reverse and gives null
// when nothing is left after the bracket.
TEST(FileNames, DirectoryAndVersionParts) {
    struct Case {
        const char *name, *trimmed, *fname;
    } cases[] = {{" /usr/bin/ls;2 ", "ls", "/usr/bin/ls"},
                 {"/ls", "ls", "/ls"},
                 {"ls", "ls", "ls"},
                 {"[dir.sub]file.dat;3", "[dir.sub]file.dat", "file.dat"},
                 {"[dir]", "[dir]", nullptr},
                 {"  /x/ \t; 7", "", "/x/"}};
    for (const Case &c : cases) {
        char out[64] = "junk";
        EXPECT_EQ(LibTrimFilename(c.name, out), 1);
        EXPECT_STREQ(out, c.trimmed) << c.name;
        char *fname = LibTrimFname(c.name);
        if (c.fname) EXPECT_STREQ(fname, c.fname) << c.name;
        else EXPECT_EQ(fname, nullptr) << c.name;
        LibVfree(&fname);

        char in_place[64];
        std::snprintf(in_place, sizeof in_place, "%s", c.name);
        // Working in place gives the same result as LibTrimFilename with a separate buffer.
        EXPECT_EQ(LibRemovePath(in_place), 1);
        EXPECT_STREQ(in_place, c.trimmed);
    }
    // A name past the limit is handled up to the limit only.
    const std::string long_name = "/" + std::string(2000, 'n');
    // The buffer has room for the whole name, so a missed limit would show as a wrong length and
    // not as a write past the end.
    std::vector<char> out(long_name.size() + 1, 'x');
    EXPECT_EQ(LibTrimFilename(long_name.c_str(), out.data()), 1);
    EXPECT_EQ(std::strlen(out.data()), static_cast<std::size_t>(LIB_FILENAME_MAX - 1));

    char dir[16] = "";
    // The closing bracket comes back as the answer. Only the first eight characters of the buffer
    // are compared, so nothing is checked about what follows them.
    EXPECT_EQ(formatDir("[dir.sub]file", dir), ']');
    EXPECT_EQ(std::string(dir, 8), "[dir.sub");
    EXPECT_EQ(LibParseDirName(), 1);
}

// The suffix starts at the last dot of the whole path, even one in a directory, so "d.x/" gives
// ".x/". The directory comes without its slash, which makes "/a" and "file" both give an empty
// text.
TEST(FileNames, PathSplitting) {
    struct Case {
        const char *path, *file, *dir, *suffix;
    } cases[] = {{"/data/a.zkd-1", "a.zkd-1", "/data", ".zkd-1"},
                 {"/a", "a", "", nullptr},
                 {"file", "file", "", nullptr},
                 {"d.x/", "", "d.x", ".x/"},
                 {"", nullptr, "", nullptr}};
    for (const Case &c : cases) {
        const char *file = LibFileFromFilePath(c.path);
        if (c.file) EXPECT_STREQ(file, c.file) << c.path;
        else EXPECT_EQ(file, nullptr) << c.path;
        EXPECT_EQ(TakeText(LibDirFromFilePath(c.path)), c.dir) << c.path;
        const char *suffix = LibGetFileSuffix(c.path);
        if (c.suffix) EXPECT_STREQ(suffix, c.suffix) << c.path;
        else EXPECT_EQ(suffix, nullptr) << c.path;
    }
    char path[] = "/data/x.zkd-1";
    // File name and suffix are pointers into the caller's path, not copies, so they last only as
    // long as that text and must not be freed.
    EXPECT_EQ(LibGetFileSuffix(path), path + 7);
    EXPECT_EQ(LibFileFromFilePath(path), path + 6);
    EXPECT_EQ(LibFileFromFilePath(static_cast<const char *>(nullptr)), nullptr);
    EXPECT_EQ(LibDirFromFilePath(nullptr), nullptr);
}

class DirFiles : public testing::Test {
  protected:
    // The names differ in suffix, in case and in length, so that each filter has something to
    // leave out: "a.zkd-1" has 7 characters and "short" has 5, both under the limit of 10 used
    // below.
    void SetUp() override {
        for (const char *name : {"x_2012Feb22.zkd-1", "y_2012Feb22.Zkd-2", "a.zkd-1", "x_2012Feb22.dat",
                                 "no_suffix_at_all", "short"})
            vtest::WriteFile(dir_.file(name), "x");
    }
    std::string P(const char *name) const { return dir_.file(name); }
    vtest::TempDir dir_;
};

TEST_F(DirFiles, ListsBySuffixAndLength) {
    // A string literal must not be written to, so a library that changed the case of the suffix in
    // place would fail here.
    const char *upper = ".ZKD";   // the caller's suffix stays as it is
    // The third argument chooses the match: 1 accepts a suffix that contains the text, 0 wants the
    // whole suffix. The last one is the least length of a name.
    EXPECT_EQ(TakeSortedList(LibGetDirFiles(dir_.path().c_str(), upper, 1, 10)),
              (std::vector<std::string>{P("x_2012Feb22.zkd-1"), P("y_2012Feb22.Zkd-2")}));
    EXPECT_STREQ(upper, ".ZKD");

    EXPECT_EQ(TakeSortedList(LibGetDirFiles(dir_.path().c_str(), ".zkd-1", 0, 10)),
              std::vector<std::string>{P("x_2012Feb22.zkd-1")});
    // Without a suffix, names are chosen by length alone, so one with no dot is listed too.
    EXPECT_EQ(TakeSortedList(LibGetDirFiles(dir_.path().c_str(), nullptr, 0, 10)),
              (std::vector<std::string>{P("no_suffix_at_all"), P("x_2012Feb22.dat"), P("x_2012Feb22.zkd-1"),
                                        P("y_2012Feb22.Zkd-2")}));
    // "." and ".." are names like any other.
    const auto all = TakeSortedList(LibGetDirFiles(dir_.path().c_str(), nullptr, 0, 0));
    // Six files from SetUp plus the two directory entries.
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(all.front(), P("."));

    EXPECT_EQ(LibGetDirFiles(dir_.path().c_str(), ".none", 1, 0), nullptr);
    EXPECT_EQ(LibGetDirFiles(P("missing").c_str(), nullptr, 0, 0), nullptr);
    EXPECT_EQ(LibGetDirFiles(nullptr, nullptr, 0, 0), nullptr);
    // "file" has no directory part, so this is an empty text, not null, and it must still be freed
    // after the listing refuses it.
    char *no_dir = LibDirFromFilePath("file");
    EXPECT_EQ(LibGetDirFiles(no_dir, nullptr, 0, 0), nullptr);
    LibVfree(&no_dir);
}

TEST_F(DirFiles, PermissionsAndSizes) {
    int file_wanted = 1;
    // The answer is null when access is allowed, otherwise an allocated word for what was refused.
    // A missing path leaves file_wanted as it was, since nothing is known about its kind.
    EXPECT_EQ(TakeText(LibDirPermission(P("missing").c_str(), 0, &file_wanted)), "Directory/File");
    EXPECT_EQ(file_wanted, 1);
    EXPECT_EQ(TakeText(LibDirPermission(nullptr, 0, &file_wanted)), "Directory/File");

    const std::string ro_dir = P("ro");
    ASSERT_EQ(mkdir(ro_dir.c_str(), 0500), 0);
    // The owner can read this directory, so the refusal comes from the missing write bit, although
    // the second argument is 0. For a plain file 0 asks for reading and 1 for writing.
    EXPECT_EQ(TakeText(LibDirPermission(ro_dir.c_str(), 0, &file_wanted)), "Directory");
    EXPECT_EQ(file_wanted, 0);
    chmod(ro_dir.c_str(), 0700);
    file_wanted = 1;
    EXPECT_EQ(LibDirPermission(dir_.path().c_str(), 1, &file_wanted), nullptr);
    // A path that turns out to be a directory clears the flag even when access is granted.
    EXPECT_EQ(file_wanted, 0);

    const std::string file = P("short");
    EXPECT_EQ(LibDirPermission(file.c_str(), 1, &file_wanted), nullptr);
    chmod(file.c_str(), 0444);
    EXPECT_EQ(LibDirPermission(file.c_str(), 0, nullptr), nullptr);
    EXPECT_EQ(TakeText(LibDirPermission(file.c_str(), 1, nullptr)), "File");
    chmod(file.c_str(), 0200);
    EXPECT_EQ(TakeText(LibDirPermission(file.c_str(), 0, nullptr)), "File");
    chmod(file.c_str(), 0600);

    EXPECT_EQ(LibGetFileSize(file.c_str()), 1);
    vtest::WriteFile(file, std::string(5000, 'z'));
    EXPECT_EQ(LibGetFileSize(file.c_str()), 5000);
    // A file that cannot be found has size 0, the same as an empty one.
    EXPECT_EQ(LibGetFileSize(P("missing").c_str()), 0);
    EXPECT_EQ(LibGetFileSize(""), 0);
    EXPECT_EQ(LibGetFileSize(nullptr), 0);
}

// Made-up stat records cover owners that a test could not give to real files without special
// rights. An answer of 1 means refused. Root passes on the other user's files where the bits for
// others are missing, so those expected values depend on who runs the test.
TEST(FileNames, PermissionRule) {
    const bool root = geteuid() == 0;
    const uid_t me = geteuid();
    // Differs from the process's own user, root or not, so the rows with this owner take the path
    // for other people's files.
    const uid_t other = me + 1;
    struct Case {
        mode_t mode;
        uid_t owner;
        int read_denied, write_denied;
    } cases[] = {
        {0600, me, 0, 0},
        {0400, me, 0, 1},
        {0066, me, 1, 1},           // the owner's bit is always needed
        {0644, other, 0, root ? 0 : 1},
        {0640, other, root ? 0 : 1, root ? 0 : 1},
        {0666, other, 0, 0},
    };
    for (const Case &c : cases) {
        struct stat status {};
        status.st_mode = S_IFREG | c.mode;
        status.st_uid = c.owner;
        EXPECT_EQ(LibDirPermissionRd(&status), c.read_denied) << std::oct << c.mode;
        EXPECT_EQ(LibDirPermissionWt(&status), c.write_denied) << std::oct << c.mode;
    }
    // Null counts as not refused, so these calls do not show that a file exists.
    EXPECT_EQ(LibDirPermissionRd(nullptr), 0);
    EXPECT_EQ(LibDirPermissionWt(nullptr), 0);
    EXPECT_EQ(LibDirUidCheck(nullptr), 0);
}

TEST(FileNames, OpenTestReportsUnlessQuiet) {
    vtest::TempDir dir;
    const std::string present = dir.file("present");
    vtest::WriteFile(present, "x");
    LibResetRootCache();
    EXPECT_EQ(LibOpenFile(present.c_str(), "r", 0), 1);

    const std::string missing = dir.file("missing");
    // Only one capture of stderr can be active in googletest, so each is read back before the next
    // begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(LibOpenFile(missing.c_str(), "r", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LibOpenFile(missing.c_str(), "r", 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot open file " + missing), std::string::npos);
    EXPECT_EQ(LibOpenFile(nullptr, "r", 1), 0);
}

TEST(FileLists, NewestFirst) {
    // The list starts as a null head, which the first insertion fills in.
    flElement *list = nullptr;
    ASSERT_NE(flAllocateAndInsertElement(&list, "a", 1), nullptr);
    ASSERT_NE(flAllocateAndInsertElement(&list, "b", 2), nullptr);
    ASSERT_NE(flAllocateAndInsertElement(&list, "c", 1), nullptr);
    EXPECT_EQ(flAllocateAndInsertElement(&list, "", 4), nullptr);
    EXPECT_EQ(flAllocateAndInsertElement(nullptr, "d", 4), nullptr);
    EXPECT_STREQ(list->name, "c");

    ASSERT_NE(flFindElement(list, 1), nullptr);
    // New elements go in front and the search stops at the first match, so "c" hides "a", which
    // has the same value 1.
    EXPECT_STREQ(flFindElement(list, 1)->name, "c");
    EXPECT_STREQ(flFindElement(list, 2)->name, "b");
    EXPECT_EQ(flFindElement(list, 3), nullptr);
    EXPECT_EQ(flFindElement(nullptr, 1), nullptr);

    flElement *plain = flAllocElement();
    // Needs more than 32 bits; cut to 32 it would be 0 and the search below would miss it.
    plain->value = 1LL << 40;
    EXPECT_EQ(flInsertElement(&list, plain), 1);
    // The very same element is found, so the list has taken it over without copying it.
    EXPECT_EQ(flFindElement(list, 1LL << 40), plain);
    // Without a list the insertion is refused. The element stays in the first list, which frees it
    // below.
    EXPECT_EQ(flInsertElement(nullptr, plain), 0);

    flFreeList(&list);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
