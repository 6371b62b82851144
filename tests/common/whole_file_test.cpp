// The whole-file writer: a target is replaced whole or left as it was, and no
// temporary file outlives a failed or abandoned write.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_wholefile.h"
#include "test_support.h"

namespace {

// Lists every name in the directory, hidden ones included, so comparing with a list of expected
// names also proves that no temporary file is left. The names are sorted because a directory
// iterator promises no order.
std::vector<std::string> Entries(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the permission bits and drops the file type. The structure starts zeroed, so a file that
// cannot be examined gives mode 0 instead of a random value.
mode_t ModeOf(const std::string &path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(WholeFile, CommitReplacesTheTargetWithTheUmaskMode) {
    vtest::TempDir dir;
    const std::string target = dir.file("out.txt");
    vtest::WriteFile(target, "old contents that are longer\n");
    // With this mask a file created with 0666 ends up as 0640, the mode expected below. The mask
    // belongs to the whole process, so the old one is put back after the commit.
    const mode_t mask = umask(027);
    LibWholeFile out;
    ASSERT_TRUE(out.Open(target));
    EXPECT_EQ(vtest::ReadFile(target), "old contents that are longer\n");   // untouched until the commit
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. A temporary name beginning with the target's full path also lies in the target's
    // directory, where a rename can replace the target in one step.
    EXPECT_EQ(out.temp_name().rfind(target + ".", 0), 0u);
    // Printing to the stream and calling Write go to the same file, and their order is kept.
    std::fprintf(out.file(), "new %d\n", 1);
    EXPECT_TRUE(out.Write("second line\n"));
    ASSERT_TRUE(out.Commit()) << out.error_text();
    umask(mask);
    EXPECT_EQ(vtest::ReadFile(target), "new 1\nsecond line\n");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(WholeFile, GivenModeAndTheOneCallForm) {
    vtest::TempDir dir;
    ASSERT_TRUE(LibWriteWholeFile(dir.file("secret"), "key~1\n", 0600));
    EXPECT_EQ(ModeOf(dir.file("secret")), 0600u);
    EXPECT_EQ(vtest::ReadFile(dir.file("secret")), "key~1\n");
    // An empty text makes an empty file.
    ASSERT_TRUE(LibWriteWholeFile(dir.file("empty"), ""));
    EXPECT_TRUE(vtest::FileExists(dir.file("empty")));
    EXPECT_EQ(vtest::ReadFile(dir.file("empty")), "");
}

TEST(WholeFile, AbandonedFileIsRemovedAndTheTargetKept) {
    vtest::TempDir dir;
    const std::string target = dir.file("report");
    vtest::WriteFile(target, "previous\n");
    {
        // The inner block ends the object's life without a commit, so its destructor has to remove
        // the temporary file. Until then the directory holds two names, the target and the
        // temporary file.
        LibWholeFile out;
        ASSERT_TRUE(out.Open(target));
        out.Write("half of a report");
        EXPECT_EQ(Entries(dir.path()).size(), 2u);
    }
    EXPECT_EQ(vtest::ReadFile(target), "previous\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"report"});
    LibWholeFile out;
    ASSERT_TRUE(out.Open(target));
    out.Discard();
    EXPECT_FALSE(out.is_open());
    // After Discard there is nothing left to commit, so the call fails and must not touch the
    // target.
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"report"});
}

TEST(WholeFile, MissingDirectoryCannotBeOpened) {
    vtest::TempDir dir;
    LibWholeFile out;
    EXPECT_FALSE(out.Open(dir.file("missing/out.txt")));
    EXPECT_EQ(out.error(), ENOENT);
    EXPECT_FALSE(out.Open(""));
    EXPECT_FALSE(out.Write("x"));
    int error = 0;
    // Starts as true so that the check below proves the function sets it. It separates a file that
    // could not be opened from one that failed later.
    bool opened = true;
    EXPECT_FALSE(LibWriteWholeFile(dir.file("missing/out.txt"), "x", LibWholeFile::kUmaskMode, &error, &opened));
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(Entries(dir.path()).empty());
}

TEST(WholeFile, ReadOnlyDirectoryLeavesNothing) {
    // Permission bits do not hold back the superuser, so the expected EACCES would not come.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders; see FullDiskStandIn...";
    vtest::TempDir dir;
    const std::string sub = dir.file("ro");
    std::filesystem::create_directory(sub);
    chmod(sub.c_str(), 0555);
    LibWholeFile out;
    EXPECT_FALSE(out.Open(sub + "/out.txt"));
    EXPECT_EQ(out.error(), EACCES);
    chmod(sub.c_str(), 0755);
    EXPECT_TRUE(Entries(sub).empty());
}

TEST(WholeFile, FullDiskStandInFailsTheCommitAndLeavesNothing) {
    vtest::TempDir dir;
    const std::string target = dir.file("big.merg");
    vtest::WriteFile(target, "the old file\n");
    // The text is 64 KiB against a limit of 4096 bytes, so it cannot be written whole and the
    // system reports EFBIG. The limit lives in the inner block and is gone before the target and
    // directory are checked.
    const std::string text(64 * 1024, 'x');
    {
        vtest::FileSizeLimit limit(4096);
        LibWholeFile out;
        ASSERT_TRUE(out.Open(target));
        out.Write(text);   // buffered: the failure may show only at the commit
        EXPECT_FALSE(out.Commit());
        EXPECT_EQ(out.error(), EFBIG) << out.error_text();
        int error = 0;
        EXPECT_FALSE(LibWriteWholeFile(target, text, LibWholeFile::kUmaskMode, &error));
        EXPECT_EQ(error, EFBIG);
    }
    EXPECT_EQ(vtest::ReadFile(target), "the old file\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"big.merg"});
}

TEST(WholeFile, SymlinkAtTheTargetIsReplacedNotFollowed) {
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("elsewhere"), "must stay\n");
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("out"));
    // The commit must replace the link as a directory entry. Writing through it would change
    // "elsewhere" and leave the link in place.
    ASSERT_TRUE(LibWriteWholeFile(dir.file("out"), "written\n"));
    EXPECT_EQ(vtest::ReadFile(dir.file("elsewhere")), "must stay\n");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("out")));
    EXPECT_EQ(vtest::ReadFile(dir.file("out")), "written\n");
}

TEST(WholeFile, CommitUnderAnotherNameOfTheSameDirectory) {
    vtest::TempDir dir;
    LibWholeFile out;
    ASSERT_TRUE(out.Open(dir.file("planned")));
    out.Write("day\n");
    // The name given here takes the place of the one passed to Open, so "planned" never comes into
    // being.
    ASSERT_TRUE(out.Commit(dir.file("final")));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"final"});
}

TEST(WholeFile, LongBaseNameStillGetsATemporaryFile) {
    vtest::TempDir dir;
    // File names are usually limited to 255 bytes, so 252 characters leave too little room for a
    // dot and a unique ending. The temporary name then starts with ".vantrel." instead, still in
    // the target's directory.
    const std::string target = dir.file(std::string(252, 'n'));
    LibWholeFile out;
    ASSERT_TRUE(out.Open(target)) << out.error_text();
    EXPECT_EQ(out.temp_name().rfind(dir.path() + "/.vantrel.", 0), 0u) << out.temp_name();
    out.Write("x");
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(vtest::ReadFile(target), "x");
}

TEST(WholeFile, WritersRacingForOneTargetEachLeaveAWholeFile) {
    vtest::TempDir dir;
    const std::string target = dir.file("shared.txt");
    std::vector<pid_t> children;
    for (int w = 0; w < 4; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child does all its work here and leaves through _exit; returning from the body would
        // make it carry on with the parent's test run. The codes 1 and 2 tell a failed open from a
        // failed commit.
        if (pid == 0) {
            const std::string line = "writer " + std::to_string(w) + "\n";
            for (int round = 0; round < 50; ++round) {
                LibWholeFile out;
                if (!out.Open(target)) _exit(1);
                for (int i = 0; i < 200; ++i) out.Write(line);
                if (!out.Commit()) _exit(2);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    // All writers must have ended before the target is read and the directory checked for
    // leftovers.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = vtest::ReadFile(target);
    // A line such as "writer 2\n" has 9 characters, so one whole file is 200 * 9 = 1800 bytes.
    // Every line must equal the first: whichever writer came last, the file may not mix two of
    // them. The writer number must stay a single digit for this arithmetic.
    ASSERT_EQ(text.size() % 9, 0u);
    ASSERT_EQ(text.size(), 200u * 9u);
    for (std::size_t at = 0; at < text.size(); at += 9) EXPECT_EQ(text.compare(at, 9, text, 0, 9), 0);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"shared.txt"});
}

TEST(WholeFile, CommitKeepingBackupKeepsTheReplacedFileOnlyOnceTheNewOneIsWhole) {
    vtest::TempDir dir;
    const std::string target = dir.file("data.csv"), backup = target + ".bak";

    // No file to replace: none kept.
    LibWholeFile first;
    ASSERT_TRUE(first.Open(target));
    ASSERT_TRUE(first.Write("one\n"));
    // Starts as true so that the false expected below must come from the commit.
    bool kept = true;
    ASSERT_TRUE(first.CommitKeepingBackup(backup, &kept));
    EXPECT_FALSE(kept);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"data.csv"});

    // Replacing: the old content goes to the backup, an older backup with it.
    vtest::WriteFile(backup, "older backup\n");
    LibWholeFile second;
    ASSERT_TRUE(second.Open(target));
    ASSERT_TRUE(second.Write("two\n"));
    EXPECT_EQ(vtest::ReadFile(backup), "older backup\n");   // nothing moves before the commit
    ASSERT_TRUE(second.CommitKeepingBackup(backup, &kept));
    EXPECT_TRUE(kept);
    EXPECT_EQ(vtest::ReadFile(target), "two\n");
    EXPECT_EQ(vtest::ReadFile(backup), "one\n");

    // A write that fails: the target and its backup stay as they were.
    {
        // Eight bytes are far too few for the 4096 written. The flag is still true from the commit
        // before, so the check also shows that a failed commit resets it.
        const vtest::FileSizeLimit limit(8);
        LibWholeFile third;
        ASSERT_TRUE(third.Open(target));
        third.Write(std::string(4096, 'x'));
        EXPECT_FALSE(third.CommitKeepingBackup(backup, &kept));
        EXPECT_FALSE(kept);
    }
    EXPECT_EQ(vtest::ReadFile(target), "two\n");
    EXPECT_EQ(vtest::ReadFile(backup), "one\n");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"data.csv", "data.csv.bak"}));
}

// A fatal exit (LibFatalExit, or exit() from anywhere) while files are being
// written leaves neither their temporary files nor a target; files already
// committed stay. A child made by fork leaves its parent's files alone.
TEST(WholeFile, FatalExitRemovesTheFilesStillBeingWritten) {
    // Both ways out must give the same result, each in a child of its own, since the process under
    // test does not survive.
    for (const bool fatal : {true, false}) {
        SCOPED_TRACE(fatal ? "LibFatalExit" : "exit");
        vtest::TempDir dir;
        vtest::WriteFile(dir.file("report"), "previous\n");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // These objects are still alive when the child exits, and std::exit does not run the
            // destructors of local objects. The removal therefore cannot depend on them.
            LibWholeFile done, open_a, open_b;
            // The codes 90 and 91 mark a failed preparation and stay distinct from the 3 that the
            // exit under test must deliver.
            if (!done.Open(dir.file("done.csv")) || !done.Write("whole\n") || !done.Commit()) _exit(90);
            if (!open_a.Open(dir.file("report")) || !open_b.Open(dir.file("d.dmp"))) _exit(91);
            open_a.Write("half of a report");
            if (fatal) LibFatalExit(3);
            std::exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"done.csv", "report"}));
        EXPECT_EQ(vtest::ReadFile(dir.file("report")), "previous\n");
    }

    vtest::TempDir dir;
    LibWholeFile mine;
    ASSERT_TRUE(mine.Open(dir.file("mine.txt")));
    // The child gets a copy of the parent's memory, including whatever is recorded about the open
    // file. Its removal call must still leave the file on disk, and the parent then commits it
    // normally.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LibWholeFileRemoveTemporaries();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Cutting off the directory and its slash leaves the bare name, as Entries returns it.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{mine.temp_name().substr(dir.path().size() + 1)});
    ASSERT_TRUE(mine.Write("kept\n"));
    ASSERT_TRUE(mine.Commit()) << mine.error_text();
    EXPECT_EQ(vtest::ReadFile(dir.file("mine.txt")), "kept\n");

    // In this process the removal takes the file; the object then fails
    // its commit and goes quietly.
    LibWholeFile abandoned;
    ASSERT_TRUE(abandoned.Open(dir.file("late.txt")));
    LibWholeFileRemoveTemporaries();
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"mine.txt"});
    EXPECT_FALSE(abandoned.Commit());
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"mine.txt"});
}

// A program ended by a signal that a user, a terminal or a closed pipe sends
// (a run stopped with ^C, a killed one) removes its temporary files too and
// still ends by that signal: the target stays as it was. A signal the
// program ignores stays ignored, and one it handles keeps its handler.
TEST(WholeFile, EndingSignalsRemoveTheFilesStillBeingWritten) {
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signal));
        vtest::TempDir dir;
        vtest::WriteFile(dir.file("report"), "previous\n");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The default action of SIGQUIT may write a core file; a limit of 0 prevents that.
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            // A child inherits ignored signals, for instance SIGHUP under nohup. The default is
            // restored before any file is opened, since an ignored signal would stay ignored and
            // raise would return.
            std::signal(signal, SIG_DFL);
            LibWholeFile open_a, open_b;
            if (!open_a.Open(dir.file("report")) || !open_b.Open(dir.file("d.dmp"))) _exit(91);
            open_a.Write("half of a report");
            std::raise(signal);
            // Reached only if the signal did not end the process; the parent would then see an
            // ordinary exit instead of a signal.
            _exit(92);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"report"});
        EXPECT_EQ(vtest::ReadFile(dir.file("report")), "previous\n");
    }

    vtest::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Both settings are made before the first Open, so that opening files meets an ignored
        // signal and a handled one and has to leave them as they are.
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGTERM, [](int) { _exit(7); });
        LibWholeFile out;
        if (!out.Open(dir.file("kept.txt")) || !out.Write("whole\n")) _exit(91);
        std::raise(SIGHUP);   // ignored: the file is written on
        if (!out.Commit()) _exit(92);
        LibWholeFile late;
        if (!late.Open(dir.file("late.txt"))) _exit(93);
        std::raise(SIGTERM);   // the program's own handler, which keeps what it keeps
        _exit(94);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The 7 comes from the program's own handler and proves that it was not replaced.
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(vtest::ReadFile(dir.file("kept.txt")), "whole\n");
    const std::vector<std::string> names = Entries(dir.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "kept.txt");
    // The handler leaves through _exit, which runs no exit handlers or destructors, so the
    // temporary file of "late.txt" is expected to remain. It sorts after "kept.txt", which fixes
    // the two positions.
    EXPECT_EQ(names[1].rfind("late.txt.", 0), 0u) << names[1];
}
