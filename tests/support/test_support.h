// Helpers shared by the test programs: temporary folders, environment
// variables, files and running the suite's programs as a user would.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace vtest {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Sets (or with a null value unsets) an environment variable for the
// object's lifetime.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    std::string name_;
    std::string old_;
    bool had_old_ = false;
};

void WriteFile(const std::string &path, const std::string &content);
std::string ReadFile(const std::string &path);
// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string &text);
bool FileExists(const std::string &path);
// Compares `actual` with the golden file at `relative` below the source
// tree (tests/<folder>/golden/...); with VANTREL_UPDATE_GOLDEN set the file
// is rewritten first (review the difference before committing).
void ExpectGolden(const std::string &relative, const std::string &actual);

// The staged install root the tests run against (no trailing slash).
std::string StageRoot();
// A file kept with the tests (tests/data/...).
std::string DataFile(const std::string &relative);
// A program built in the build tree, by its target name.
std::string BuiltProgram(const std::string &name);

// A TCP port of 127.0.0.1 that was free a moment ago (bound to port 0, then
// let go): for a daemon's -port, never a fixed number.
int FreeLoopbackPort();

// Opens `count` connections to 127.0.0.1:port all at once (connects that do
// not wait) and waits at most `timeout_ms` for them: the number established.
// Every socket is handed back in `fds`, established or not; the caller
// closes them. A server whose listen queue is too short leaves connects
// waiting for the retry of their first packet, a second or more.
int ConnectAtOnce(int port, int count, int timeout_ms, std::vector<int> &fds);

struct RunResult {
    int status = -1;      // exit status, or 128 + signal
    std::string out;      // standard output
    std::string err;      // standard error
};

// Runs a program with argv (no shell), feeding `input` on its standard
// input, with extra environment assignments ("NAME=value") on top of ours.
// The program's full path found along PATH, or the name itself.
std::string FindInPath(const std::string &name);

RunResult Run(const std::vector<std::string> &argv, const std::string &input = {},
              const std::vector<std::string> &env = {}, const std::string &cwd = {});

// Runs the programs at the same time (each as Run does) and answers their
// results in the order given.
std::vector<RunResult> RunTogether(const std::vector<std::vector<std::string>> &argvs,
                                   const std::vector<std::string> &env = {}, const std::string &cwd = {});

// The names in a folder (no "." or ".."), sorted.
std::vector<std::string> DirNames(const std::string &path);

// Lowers the file-size limit (RLIMIT_FSIZE) of this process and of every
// program it starts for the object's lifetime: the full-disk stand-in that
// works for the superuser too. SIGXFSZ keeps its disposition, so a program
// that does not guard against it is killed by it, as it would be in use.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  private:
    rlimit old_{};
};

// A program that keeps running (a daemon started in the foreground): started
// with argv (no shell) and extra environment assignments, its standard
// output and error kept in files; stopped by its process id. The object
// kills a program that is still running when it goes.
class Background {
  public:
    Background(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});
    ~Background();
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;
    int pid() const { return pid_; }
    // The exit status (128 + signal), or -1 when it has not ended in time.
    int Wait(int timeout_ms = 10000);
    std::string out() const;
    std::string err() const;

  private:
    int pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    TempDir files_;
};

// The superuser writes anywhere: while an object lives, this process's
// file-permission overrides are out of force, so a read-only folder holds
// for it as for anyone (the permitted set keeps them for later).
class NoPermissionOverrides {
  public:
    NoPermissionOverrides();
    ~NoPermissionOverrides();
    NoPermissionOverrides(const NoPermissionOverrides &) = delete;
    NoPermissionOverrides &operator=(const NoPermissionOverrides &) = delete;
};
// Puts the overrides out of force (false) or back (true).
void SetFilePermissionOverrides(bool on);

}  // namespace vtest
