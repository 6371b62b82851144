// The configuration programs run as a user would: answers on standard input
// (once under a pseudo-terminal), a temporary install root, and the
// settings files they write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "config_dialog.h"
#include "test_support.h"

namespace {

std::string Host() {
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    std::string host = name;
    return host.substr(0, host.find('.'));
}

std::string Slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string &path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

// An install root with its folders.
struct Root {
    Root() {
        for (const char *d : {"bin", "settings", "data", "tmp", "logs"}) mkdir(dir.file(d).c_str(), 0755);
    }
    std::string Settings(const std::string &name) const { return dir.file("settings/" + name); }
    std::string TezoFile() const { return Settings("tezo_" + Host() + ".config"); }
    std::string NevuFile() const { return Settings("nevu_" + Host() + ".config"); }
    vtest::RunResult Run(const char *program, const std::string &input, std::vector<std::string> args = {}) const {
        std::vector<std::string> argv = {vtest::BuiltProgram(program)};
        argv.insert(argv.end(), args.begin(), args.end());
        return vtest::Run(argv, input, {"VANTREL_LIBRARY=" + dir.path()});
    }
    vtest::TempDir dir;
};

const char *const kTezoDefaults =
    "WRITE_RATE~120\nPEAK_RATE~0\nSCAN_RATE~2000\nRETAIN~30\nPRIORITY~0\nVERBOSE~0\nUSER~root\n"
    "COLLECT_CPU~1\nCOLLECT_DISK~1\nCOLLECT_PROCESS~1\nCOLLECT_MEMORY~1\nCOLLECT_NET~1\nCOLLECT_NIC~1\n"
    "COLLECT_HBA~1\nCOLLECT_LPAR~0\nCOLLECT_FILESYS~1\nCOLLECT_PROCESSOR~1\nMAX_CPU~101\nMAP_DISKNAMES~1\n"
    "FILESYS_EXCLUDE~tmpfs,devfs,mntfs,lofs,ctfs,fd,proc,objfs\nAUGMENT_NETWORK~0\nAUGMENT_PROCESS~0\n";

TEST(TezoConfigure, EnterToEveryQuestionWritesTheDefaults) {
    Root root;
    const vtest::RunResult r = root.Run("tezo_configure", std::string(9, '\n'));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Tezo Ruzidoz initialization completed."), std::string::npos);
    EXPECT_EQ(Slurp(root.TezoFile()), kTezoDefaults);
}

TEST(TezoConfigure, AnswersChangeTheSettings) {
    Root root;
    // Not all metrics; CPU only; a scan rate with a letter is refused and
    // asked again; the collector keeps its files (n, then Enter: no purge).
    const std::string answers = "n\ny\nn\nn\nn\nn\nn\nn\n"   // all, then the seven classes
                                "\n\n15a\n\n\n"             // data, dump, scan (refused, kept), peak
                                "n\n\n"                      // retention: the collector's, days kept
                                "\n\n\n";                    // verbose, disk names, keep
    const vtest::RunResult r = root.Run("tezo_configure", answers);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("    Collect:         \n                     Cpu \n    Data Path:"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Scan rate must be numeric"), std::string::npos);
    EXPECT_NE(r.out.find("Retain:          No data purge"), std::string::npos);
    const std::string file = Slurp(root.TezoFile());
    EXPECT_NE(file.find("COLLECT_CPU~1\nCOLLECT_DISK~0\nCOLLECT_PROCESS~0\nCOLLECT_MEMORY~0\nCOLLECT_NET~0\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("COLLECT_FILESYS~0\nCOLLECT_PROCESSOR~0\n"), std::string::npos);
    EXPECT_NE(file.find("SCAN_RATE~2000\n"), std::string::npos);
    EXPECT_NE(file.find("RETAIN~-1\n"), std::string::npos);
}

TEST(TezoConfigure, QuitAndEndOfInputWriteNothing) {
    Root root;
    const vtest::RunResult quit = root.Run("tezo_configure", std::string(8, '\n') + "q\n");
    EXPECT_EQ(quit.status, 0);
    EXPECT_FALSE(Exists(root.TezoFile()));
    const vtest::RunResult ended = root.Run("tezo_configure", "\n\n\n");
    EXPECT_NE(ended.status, 0);
    EXPECT_NE(ended.err.find("nothing was written"), std::string::npos);
    EXPECT_FALSE(Exists(root.TezoFile()));
    // A refused keep answer repeats the question.
    const vtest::RunResult again = root.Run("tezo_configure", std::string(8, '\n') + "x\nq\n");
    EXPECT_NE(again.err.find("yes or no response required."), std::string::npos);
    EXPECT_EQ(again.status, 0);
}

TEST(TezoConfigure, MissingDataFoldersAreOfferedNeverUnlinked) {
    Root root;
    const std::string fresh = root.dir.file("fresh");
    const vtest::RunResult r = root.Run("tezo_configure", "\n" + fresh + "\ny\n" + std::string(7, '\n'));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("directory " + fresh + " not found!"), std::string::npos);
    struct stat st{};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    // A data folder that is a link to nothing: the link stays, its target is made.
    const std::string link = root.dir.file("datalink"), target = root.dir.file("target");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const vtest::RunResult l = root.Run("tezo_configure", "\n" + link + "\ny\n" + std::string(7, '\n'));
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(Exists(link));
    EXPECT_TRUE(Exists(target));
    // Declined: the question comes again.
    const vtest::RunResult declined =
        root.Run("tezo_configure", "\n" + root.dir.file("nope") + "\nn\n\n" + std::string(7, '\n'));
    EXPECT_EQ(declined.status, 0);
    EXPECT_FALSE(Exists(root.dir.file("nope")));
}

TEST(TezoConfigure, UpdateAndOptions) {
    Root root, second;
    const vtest::RunResult r = root.Run("tezo_configure", "", {"-upd", second.dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Slurp(second.TezoFile()).find("WRITE_RATE~120\n"), std::string::npos);
    const vtest::RunResult missing = root.Run("tezo_configure", "", {"-update", root.dir.file("none")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("error updating paths for new root"), std::string::npos);
    // "-up" is not long enough, and a value must follow.
    const vtest::RunResult unknown = root.Run("tezo_configure", "", {"-up", "x"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option -up"), std::string::npos);
    EXPECT_NE(unknown.out.find("usage: tezo_configure"), std::string::npos);
    const vtest::RunResult bare = root.Run("tezo_configure", "", {"-out"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("-out requires an argument"), std::string::npos);
}

std::size_t Count(const std::string &text, const std::string &what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// Every numeric answer is checked against what the collector takes before
// it is stored: numbers past an int, past the range or not numbers at all are
// refused and asked again, and Enter then keeps the value shown.
TEST(TezoConfigure, NumbersPastTheirRangeAreRefusedAndEnterKeepsTheDefault) {
    Root root;
    const std::string refused = "\n\n"                                   // all, data
                                "99999999999\n0\nabc\n214748365\n\n"   // dump: four refused, Enter
                                "50\n99999999999\n-3\n\n"              // scan
                                "50\n60001\n-1\n\n"                    // peak
                                "n\n0\n100000\n9x\n\n"                // retention: days refused, Enter
                                "\n\n\n";                               // verbose, disk names, keep
    const vtest::RunResult r = root.Run("tezo_configure", refused);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Count(r.out, "Dump Rate (sec) (n,?) [ 120 ] : "), 5u) << r.out;
    EXPECT_EQ(Count(r.out, "Scan Rate (ms) [ 2000 ] : "), 4u);
    EXPECT_EQ(Count(r.out, "Peak Rate (ms) [ 0 ] : "), 4u);
    EXPECT_EQ(Count(r.out, "Retain days (nn, ?)  [ -1 ]  : "), 4u);
    for (const char *message :
         {"Dump Rate must be numeric \n", "Dump Rate must be > 0 \n", "Dump Rate must be at most 214748364 seconds \n",
          "Scan Rate must be at least 100 milliseconds \n", "Scan Rate must be > 0 \n",
          "Peak Rate must be 0 or at least 100 milliseconds \n", "Peak Rate must be at most 60000 milliseconds \n",
          "Peak Rate must be >= 0 \n", "retain must be > 0 days \n", "retain must be at most 99999 days \n",
          "retain must be a number of days \n"})
        EXPECT_NE(r.err.find(message), std::string::npos) << message << r.err;
    // 99999999999 twice (dump and scan), never wrapped.
    EXPECT_EQ(Count(r.err, "must be numeric"), 3u) << r.err;
    const std::string file = Slurp(root.TezoFile());
    for (const char *line : {"WRITE_RATE~120\n", "SCAN_RATE~2000\n", "PEAK_RATE~0\n", "RETAIN~-1\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << file;

    // Answers within range are taken after refusals.
    const std::string taken = "\n\n99999999999\n300\n99\n100\n60001\n60000\nn\n-100000\n-7\n\n\n\n";
    const vtest::RunResult t = root.Run("tezo_configure", taken);
    ASSERT_EQ(t.status, 0) << t.out << t.err;
    const std::string second = Slurp(root.TezoFile());
    for (const char *line : {"WRITE_RATE~300\n", "SCAN_RATE~100\n", "PEAK_RATE~60000\n", "RETAIN~-7\n"})
        EXPECT_NE(second.find(line), std::string::npos) << line << second;
}

std::string UserName() {
    const passwd *pw = getpwuid(getuid());
    return pw ? pw->pw_name : "root";
}

std::string RealPath(const std::string &path) {
    char out[PATH_MAX];
    return realpath(path.c_str(), out) ? out : "";
}

bool IsLink(const std::string &path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The collector's data files in a folder.
std::vector<std::string> DataFiles(const std::string &dir) {
    std::vector<std::string> files;
    for (const std::string &name : vtest::DirNames(dir))
        if (name.find(".zkd-") != std::string::npos) files.push_back(name);
    return files;
}

// The data directory answered is where the collector started from the root
// writes: the root's data directory becomes a link to it, as the help says.
TEST(TezoConfigure, TheDataDirectoryAnsweredIsWhereTheCollectorWrites) {
    Root root;
    vtest::TempDir big;
    const std::string answers = "\n" + big.path() + "\n" + std::string(7, '\n');
    const vtest::RunResult r = root.Run("tezo_configure", answers);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("    Data Path:        " + RealPath(big.path()) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(root.dir.file("data") + " is linked to " + RealPath(big.path())), std::string::npos);
    ASSERT_TRUE(IsLink(root.dir.file("data")));
    EXPECT_EQ(RealPath(root.dir.file("data")), RealPath(big.path()));

    // The collector of this root, stopped by its pid.
    vtest::Background collector({vtest::BuiltProgram("tezo_ruzidoz"), "-nofork", "-user", UserName(), "-dump", "1"},
                                {"VANTREL_LIBRARY=" + root.dir.path()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (DataFiles(big.path()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(kill(collector.pid(), SIGTERM), 0);
    EXPECT_EQ(collector.Wait(), 0) << collector.out() << collector.err();
    EXPECT_EQ(DataFiles(big.path()).size(), 1u) << collector.out() << collector.err();

    // Asked again, another directory: the link is moved there.
    vtest::TempDir other;
    const vtest::RunResult again = root.Run("tezo_configure", "\n" + other.path() + "\n" + std::string(7, '\n'));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(RealPath(root.dir.file("data")), RealPath(other.path()));
    // Enter keeps the directory the link leads to.
    const vtest::RunResult kept = root.Run("tezo_configure", std::string(9, '\n'));
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_NE(kept.out.find("Data Directory (path,?) [ " + RealPath(other.path()) + " ] : "), std::string::npos);
    EXPECT_EQ(RealPath(root.dir.file("data")), RealPath(other.path()));
}

// A root whose data directory holds files cannot be linked elsewhere: the
// answer is refused with the reason and asked again; its files stay.
TEST(TezoConfigure, ADataDirectoryHoldingFilesIsNotReplaced) {
    Root root;
    vtest::WriteFile(root.dir.file("data/wqhsx_old_2012Feb22.zkd-1"), "old");
    vtest::TempDir big;
    const std::string answers = "\n" + big.path() + "\n\n" + std::string(7, '\n');
    const vtest::RunResult r = root.Run("tezo_configure", answers);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find(root.dir.file("data") + " holds collector files (wqhsx_old_2012Feb22.zkd-1), so it cannot "
                                                   "be linked to " + big.path()),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Count(r.out, "Data Directory (path,?) [ " + root.dir.file("data") + " ] : "), 2u) << r.out;
    EXPECT_FALSE(IsLink(root.dir.file("data")));
    EXPECT_EQ(vtest::ReadFile(root.dir.file("data/wqhsx_old_2012Feb22.zkd-1")), "old");
    EXPECT_TRUE(vtest::DirNames(big.path()).empty());
}

// A fresh install keeps its samples in the root's data directory, in a
// folder of their own: the directory answered is taken, on this file system
// or another, the samples move there and are found through the link as
// before. A folder of the same name there already is a reason to ask again.
TEST(TezoConfigure, AFreshInstallsDataDirectoryIsLinkedWithItsSamples) {
    struct stat tmp {}, shm {};
    const bool other_fs = stat("/tmp", &tmp) == 0 && stat("/dev/shm", &shm) == 0 && tmp.st_dev != shm.st_dev;
    for (const char *base : {"", "/dev/shm"}) {
        if (*base && !other_fs) continue;   // no second file system here
        SCOPED_TRACE(*base ? base : "the same file system");
        Root root;
        const std::string sample = root.dir.file("data/sample/wqhsx_saturn_2026Dec01.zkd-1");
        mkdir(root.dir.file("data/sample").c_str(), 0755);
        vtest::WriteFile(sample, "sample");
        std::optional<vtest::ScopedEnv> there;
        if (*base) there.emplace("TMPDIR", base);
        vtest::TempDir taken, big;
        there.reset();
        mkdir(taken.file("sample").c_str(), 0755);
        const std::string answers = "\n" + taken.path() + "\n" + big.path() + "\n" + std::string(7, '\n');
        const vtest::RunResult r = root.Run("tezo_configure", answers);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.err.find(root.dir.file("data") + " holds sample, and so does " + taken.path()), std::string::npos)
            << r.err;
        EXPECT_EQ(Count(r.out, "Data Directory (path,?) ["), 2u) << r.out;
        ASSERT_TRUE(IsLink(root.dir.file("data")));
        EXPECT_EQ(RealPath(root.dir.file("data")), RealPath(big.path()));
        EXPECT_EQ(vtest::ReadFile(big.file("sample/wqhsx_saturn_2026Dec01.zkd-1")), "sample");
        EXPECT_EQ(vtest::ReadFile(sample), "sample");   // through the link
        EXPECT_TRUE(vtest::DirNames(taken.file("sample")).empty());
        EXPECT_NE(Slurp(root.TezoFile()).find("WRITE_RATE~120\n"), std::string::npos);
    }
}

// ---- nevu_configure ----------------------------------------------------------------

void Seed(const Root &root, const std::string &text) {
    std::ofstream(root.Settings(Host() + "_NEVU.config")) << text;
}

TEST(NevuConfigure, TheSeedGivesTheServers) {
    Root root;
    Seed(root, "10.1.2.3,10.1.2.4\n");
    const vtest::RunResult r = root.Run("nevu_configure", std::string(6, '\n'));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string file = Slurp(root.NevuFile());
    EXPECT_NE(file.find("NEVUSERVER~10.1.2.3,10.1.2.4\n"), std::string::npos) << file;
    EXPECT_NE(file.find("NEVUAGENT_PORT~1661\n"), std::string::npos);
    // Nobody named a settings server: none is written (this machine only).
    EXPECT_EQ(file.find("SETTINGS_SERVER~"), std::string::npos) << file;
    EXPECT_FALSE(Exists(root.Settings(Host() + "_NEVU.config")));
    EXPECT_NE(r.out.find("NEVU Agent initialization completed."), std::string::npos);
}

// Enter to every question finishes the dialogue. Without a list of its own
// the agent is offered this machine only, and the file says so; a list an
// administrator wrote, "0.0.0.0" too, is kept as it stands.
TEST(NevuConfigure, EnterToEveryQuestionFinishesInTheFormOfTheSettings) {
    struct Case {
        const char *settings;   // the file before; null for none
        const char *offered;
        const char *written;
    };
    const Case cases[] = {
        {nullptr, "127.0.0.1", "NEVUSERVER~127.0.0.1\n"},
        {"NEVUAGENT_PORT~1700\n", "127.0.0.1", "NEVUSERVER~127.0.0.1\n"},
        {"NEVUSERVER~10.1.2.3\nSETTINGS_SERVER~10.1.2.9\n", "10.1.2.3", "NEVUSERVER~10.1.2.3\n"},
        {"NEVUSERVER~0.0.0.0\n", "0.0.0.0", "NEVUSERVER~0.0.0.0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings");
        Root root;
        if (c.settings) vtest::WriteFile(root.NevuFile(), c.settings);
        const vtest::RunResult r = root.Run("nevu_configure", std::string(6, '\n'));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(std::string("Enter NEVU Server IP Address (n.n.n.n, ?) [ ") + c.offered + " ] : "),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(Count(r.out, "Enter NEVU Server IP Address"), 1u) << r.out;
        EXPECT_NE(r.out.find("NEVU Agent initialization completed."), std::string::npos);
        const std::string file = Slurp(root.NevuFile());
        EXPECT_NE(file.find(c.written), std::string::npos) << file;
        const bool admitted_any = std::string(c.written).find("0.0.0.0") != std::string::npos;
        EXPECT_EQ(file.find("0.0.0.0") != std::string::npos, admitted_any) << file;
        if (c.settings && std::string(c.settings).find("SETTINGS_SERVER~10.1.2.9") != std::string::npos) {
            EXPECT_NE(file.find("SETTINGS_SERVER~10.1.2.9\n"), std::string::npos) << file;
        }
    }
}

TEST(NevuConfigure, RefusedAnswersAreAskedAgain) {
    Root root;
    Seed(root, "10.1.2.3\n");
    const std::string appdata = root.dir.file("data");
    const std::string answers = "0\n70000\nabc\n99999999999\n65000\n"                 // port
                                "10.1.2.x\n10.1.2.3;10.1.2.4\n300.1.1.1\n0.0.0.0\n\n"  // servers, no to any
                                "0.0.0.0\ny\n"                                        // any server, confirmed
                                "\n"                                                  // verbose
                                "/\n" + root.dir.file("missing") + "\n" + appdata + "\n"
                                "\n\n";
    const vtest::RunResult r = root.Run("nevu_configure", answers);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::size_t n = 0;
    for (std::size_t at = 0; (at = r.err.find("Invalid IP address format", at)) != std::string::npos; ++at) ++n;
    EXPECT_EQ(n, 3u) << r.err;
    EXPECT_NE(r.err.find("AppData paths must be"), std::string::npos);
    const std::string file = Slurp(root.NevuFile());
    EXPECT_NE(file.find("NEVUAGENT_PORT~65000\n"), std::string::npos) << file;
    EXPECT_NE(file.find("NEVUSERVER~0.0.0.0\n"), std::string::npos);
    EXPECT_NE(file.find("APP_DATA_DIR~" + appdata + "\n"), std::string::npos);
    // Without the seed's servers stored the seed would stay; here it is gone.
    EXPECT_FALSE(Exists(root.Settings(Host() + "_NEVU.config")));
}

TEST(NevuConfigure, TheEndOfInputKeepsTheSeed) {
    Root root;
    Seed(root, "10.1.2.3\n");
    const vtest::RunResult r = root.Run("nevu_configure", "\n");
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(Exists(root.NevuFile()));
    EXPECT_TRUE(Exists(root.Settings(Host() + "_NEVU.config")));
}

TEST(NevuConfigure, Update) {
    Root root, second;
    EXPECT_EQ(root.Run("nevu_configure", "", {"-update", second.dir.path()}).status, 0);
    const vtest::RunResult missing = root.Run("nevu_configure", "", {"-update", root.dir.file("none")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("error updating paths for new root " + root.dir.file("none")), std::string::npos);
}

TEST(NevuConfigure, ServerListsAndRemoteRetention) {
    for (const char *good : {"10.1.2.3", "10.1.2.3,10.1.2.4", "0.0.0.0", "255.255.255.255"})
        EXPECT_TRUE(ConfigValidServerList(good)) << good;
    for (const char *bad : {"", "10.1.2.x", "10.1.2.3;10.1.2.4", "300.1.1.1", "1.2.3", "1.2.3.4.5", "10.1.2.3,",
                            "1..2.3"})
        EXPECT_FALSE(ConfigValidServerList(bad)) << bad;

    nevu_cmdline cmd{};
    cmd.remote = 1;
    cmd.retain_days = 30;
    cmd.remote_hour = 1;
    cmd.remote_minute = 15;
    struct Case {
        const char *answers;
        int days, hour, minute;
    };
    // Refused days and schedules are asked again; Enter then keeps what was.
    const Case cases[] = {
        {"0\n100000\n99999999999\n45x\n\n24:00\n12:60\n4294967297:00\n1x:00\n01:15\n\n\n\n", 30, 1, 15},
        {"100000\n\n02:30\n\n\n\n", 30, 2, 30},
        {"45\n\n\n\n\n", 45, 2, 30},
    };
    for (const Case &c : cases) {
        FILE *in = fmemopen(const_cast<char *>(c.answers), std::strlen(c.answers), "r");
        ConfigInput input(in);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        nevu_query_settings(&cmd, input);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        std::fclose(in);
        EXPECT_EQ(cmd.retain_days, c.days) << c.answers;
        EXPECT_EQ(cmd.remote_hour, c.hour) << c.answers;
        EXPECT_EQ(cmd.remote_minute, c.minute) << c.answers;
        if (c.days == 30) {
            EXPECT_NE(err.find("Retain days must be from 1 to 99999"), std::string::npos) << err;
        }
        if (c.hour == 1) {
            EXPECT_NE(err.find("HH is 0 - 23"), std::string::npos);
        }
    }
}

// ---- Under a terminal ---------------------------------------------------------------

TEST(TezoConfigure, UnderATerminalEachPromptComesBeforeItsAnswer) {
    Root root;
    const std::string program = vtest::BuiltProgram("tezo_configure");
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VANTREL_LIBRARY", root.dir.path().c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string screen;
    // Reads until `text` shows after `from`; false after a bounded wait.
    auto wait_for = [&](const std::string &text, std::size_t from) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (screen.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return false;
            screen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    };
    const char *const prompts[] = {"Collect all metrics?", "Data Directory", "Dump Rate", "Scan Rate", "Peak Rate",
                                   "data file retention?", "Verbose logging", "Map Disknames", "Keep these settings?"};
    std::size_t from = 0;
    for (const char *prompt : prompts) {
        ASSERT_TRUE(wait_for(prompt, from)) << prompt << "\n" << screen;
        from = screen.find(prompt, from) + std::strlen(prompt);
        ASSERT_EQ(write(master, "\n", 1), 1);
    }
    EXPECT_TRUE(wait_for("initialization completed", from)) << screen;
    EXPECT_NE(screen.find("Selected settings are as follows:"), std::string::npos);
    wait_for("\x01never shown", 0);   // drain what is left until the program closes the terminal
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Slurp(root.TezoFile()), kTezoDefaults);
}

}  // namespace
