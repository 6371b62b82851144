// tezo_configure: the collector's settings in a question-and-answer dialogue.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "config_dialog.h"
#include "daemon_rules.h"

namespace {

// y/n questions: Enter keeps the default; '?' shows the help; other
// answers are refused.
enum class YesNo { Default, Yes, No };

// Only the first character of the answer decides, so "yes", "Y" and "yup" all count as yes.
// Default means the caller's current value stands: this function never learns what that value is,
// it only shows the prompt the caller built.
YesNo tezo_yes_no(ConfigInput &in, const std::string &prompt, const char *const *help) {
    for (;;) {
        std::printf("\n");
        const std::string a = in.Ask(prompt);
        const char c = a.empty() ? '\0' : a[0];
        if (c == '?') {
            // The help list ends with a null pointer, and the list itself may be null for a
            // question without help; '?' then prints nothing and the question is asked again.
            for (const char *const *h = help; h && *h; ++h) std::fputs(*h, stdout);
            continue;
        }
        if (c == '\0') return YesNo::Default;
        if (c == 'y' || c == 'Y') return YesNo::Yes;
        if (c == 'n' || c == 'N') return YesNo::No;
        std::fputs("yes or no response required. \n", stderr);
    }
}

char tezo_yn(int flag) { return flag ? 'y' : 'n'; }

// stat follows links, so a link to a directory counts as a directory, while a link to nothing does
// not.
bool tezo_is_dir(const char *path) {
    struct stat st{};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The install root's data directory, where the collector writes.
std::string tezo_root_data(const dc_cmdline &cmd) { return std::string(cmd.install_dir) + "/data"; }

// Whether two paths lead to one directory.
bool tezo_same_place(const std::string &a, const std::string &b) {
    // Equal text is accepted before realpath is tried, because realpath fails for a path that does
    // not exist yet. Two different spellings of a missing directory therefore count as different
    // places.
    if (a == b) return true;
    char ra[PATH_MAX], rb[PATH_MAX];
    // Both paths are resolved through their links: if /opt/vantrel/data is a link to /big/zkd, it
    // is the same place as the answer /big/zkd.
    return realpath(a.c_str(), ra) && realpath(b.c_str(), rb) && std::strcmp(ra, rb) == 0;
}

// What the root's data directory holds: the collector's files (named as they
// are, "*.zkd*") and the other entries (the installation's sample folder).
struct TezoDataEntries {
    std::vector<std::string> collector, other;
};

// A name counts as the collector's when ".zkd" occurs anywhere in it, as in "host.zkd1", and the
// entry is a regular file. A subdirectory with such a name goes to the other list and is moved
// rather than refused.
TezoDataEntries tezo_data_entries(const std::string &dir) {
    TezoDataEntries entries;
    std::error_code error;
    for (const auto &e : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = e.path().filename().string();
        std::error_code kind;
        if (e.is_regular_file(kind) && name.find(".zkd") != std::string::npos) entries.collector.push_back(name);
        else entries.other.push_back(name);
    }
    return entries;
}

// Whether the root's data directory can be made to lead to `dir`: it does
// already, or nothing stands in the way of a link there (no entry, a link, a
// directory without collector files whose other entries can move to `dir`).
// Otherwise `why` says what stands there.
bool tezo_data_linkable(const dc_cmdline &cmd, const std::string &dir, std::string *why) {
    // This function only looks and changes nothing, so it serves twice: while the question is
    // being asked, to refuse an answer early, and again in tezo_link_data_directory just before
    // the file system is changed.
    const std::string root_data = tezo_root_data(cmd);
    if (tezo_same_place(root_data, dir)) return true;
    struct stat st {};
    // lstat looks at the entry itself. With stat, a link would be judged by what it leads to, and
    // a link to nothing would look like no entry at all.
    if (lstat(root_data.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *why = ConfigFormat("cannot look at %s: %s \n", root_data.c_str(), std::strerror(errno));
        return false;
    }
    // A link holds no data of its own, so replacing it loses nothing, wherever it leads.
    if (S_ISLNK(st.st_mode)) return true;
    if (!S_ISDIR(st.st_mode)) {
        *why = ConfigFormat("%s is not a directory, so it cannot be linked to %s \n", root_data.c_str(), dir.c_str());
        return false;
    }
    const TezoDataEntries entries = tezo_data_entries(root_data);
    if (!entries.collector.empty()) {
        *why = ConfigFormat("%s holds collector files (%s), so it cannot be linked to %s: move them there, or "
                            "answer %s \n",
                            root_data.c_str(), entries.collector.front().c_str(), dir.c_str(), root_data.c_str());
        return false;
    }
    // Its other entries move to the directory answered and are found
    // through the link as before: none may meet an entry of the same name.
    for (const std::string &name : entries.other) {
        // symlink_status does not follow links, so even a dangling link of the same name in the
        // new directory counts as a clash. If the directory does not exist yet, every name is
        // reported as not found and the answer passes; the directory can then be created.
        std::error_code error;
        if (std::filesystem::symlink_status(std::filesystem::path(dir) / name, error).type() !=
            std::filesystem::file_type::not_found) {
            *why = ConfigFormat("%s holds %s, and so does %s: move one of them, or answer %s \n",
                                root_data.c_str(), name.c_str(), dir.c_str(), root_data.c_str());
            return false;
        }
    }
    return true;
}

// Moves an entry to another directory, on another file system too.
bool tezo_move(const std::filesystem::path &from, const std::filesystem::path &to, std::error_code &error) {
    // A rename is enough within one file system. Only the cross-device error leads on to copy and
    // delete; any other failure is returned with the source still in place.
    std::filesystem::rename(from, to, error);
    if (!error) return true;
    if (error != std::errc::cross_device_link) return false;
    error.clear();
    // The recursive option takes whole directories such as the sample folder, and copy_symlinks
    // keeps links as links instead of copying what they point to.
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    if (error) {
        // A partial copy is removed so that the name is free again at the destination. The source
        // has not been touched at this point, and the separate error code keeps the copy's failure
        // for the caller.
        std::error_code ignored;
        std::filesystem::remove_all(to, ignored);
        return false;
    }
    std::filesystem::remove_all(from, error);
    return !error;
}

// Moves named entries from one directory to another; on a failure the ones
// moved go back and `why` says what failed.
bool tezo_move_entries(const std::vector<std::string> &names, const std::string &from, const std::string &to,
                       std::string *why) {
    // Names are recorded only once their move has succeeded, so the way back covers exactly those.
    // With a, b and c, a failure on c moves a and b back.
    std::vector<std::string> moved;
    for (const std::string &name : names) {
        std::error_code error;
        if (tezo_move(std::filesystem::path(from) / name, std::filesystem::path(to) / name, error)) {
            moved.push_back(name);
            continue;
        }
        *why = ConfigFormat("cannot move %s/%s to %s: %s \n", from.c_str(), name.c_str(), to.c_str(),
                            error.message().c_str());
        for (const std::string &back : moved) {
            // The message in why already describes the first failure, so an error on the way back
            // must not replace it.
            std::error_code ignored;
            tezo_move(std::filesystem::path(to) / back, std::filesystem::path(from) / back, ignored);
        }
        return false;
    }
    return true;
}

// The data directory: a link is replaced by its target; a missing
// directory (or a link to nothing, which stays in place) is offered for
// creation. The answer must be one the root's data directory can be linked
// to (tezo_link_data_directory).
void tezo_data_directory(dc_cmdline *cmd, ConfigInput &in) {
    static const char *const help[] = {"\n", "    Enter path for data files. This path typically\n",
                                       "    resides on a high storage file system other then /usr\n",
                                       "    The data directory is then softlinked to /opt/vantrel/data\n", "\n",
                                       nullptr};
    // Replaces data_dir by its link target when the helper answers 1; otherwise the path stays as
    // it is. It runs before the loop so that the prompt offers the real directory, and after it
    // because the answer may itself be a link.
    auto resolve = [cmd] {
        char out[DC_PATH_SIZE];
        if (dc_resolve_softlink(cmd->data_dir, out, 0) == 1) std::snprintf(cmd->data_dir, sizeof cmd->data_dir, "%s", out);
    };
    resolve();
    for (;;) {
        std::printf("\n");
        const std::string a = in.Ask(ConfigFormat("Data Directory (path,?) [ %s ] : ", cmd->data_dir));
        if (!a.empty() && a[0] == '?') {
            for (const char *const *h = help; *h; ++h) std::fputs(*h, stdout);
            continue;
        }
        // The comparison is >= because the field also needs room for the terminating null; a path
        // that fills the whole field would otherwise be cut short and name another directory.
        if (a.size() >= sizeof cmd->data_dir) {
            std::fprintf(stderr, "the path is longer than %zu characters \n", sizeof cmd->data_dir - 1);
            continue;
        }
        const std::string chosen = a.empty() ? std::string(cmd->data_dir) : a;
        std::string why;
        // The check comes before data_dir is changed, so a refused answer leaves the old path as
        // the default of the next prompt.
        if (!tezo_data_linkable(*cmd, chosen, &why)) {
            std::fputs(why.c_str(), stderr);
            continue;
        }
        // From here data_dir holds the new answer, and the two ways back to the prompt below,
        // declining the creation and a failed mkdir, must restore this copy.
        char previous[DC_PATH_SIZE];
        std::snprintf(previous, sizeof previous, "%s", cmd->data_dir);
        std::snprintf(cmd->data_dir, sizeof cmd->data_dir, "%s", chosen.c_str());
        if (tezo_is_dir(cmd->data_dir)) break;
        std::printf("directory %s not found!\n", cmd->data_dir);
        const std::string c = in.Ask(ConfigFormat("Create %s ? (y/n) [y]:\n", cmd->data_dir));
        // Enter accepts the creation, as the [y] in the prompt says; any other answer that does
        // not start with y declines it.
        if (!c.empty() && c[0] != 'y' && c[0] != 'Y') {
            // Declined: the directory stays what it was.
            std::snprintf(cmd->data_dir, sizeof cmd->data_dir, "%s", previous);
            continue;
        }
        // A link to nothing: its target is made, the link stays.
        std::string target = cmd->data_dir;
        char link[DC_PATH_SIZE];
        // readlink does not terminate its result, hence the byte kept free for the null written
        // below. For a path that is simply missing it returns -1, and target stays the path
        // answered.
        const ssize_t n = readlink(cmd->data_dir, link, sizeof link - 1);
        if (n > 0) {
            link[n] = '\0';
            if (link[0] == '/') {
                target = link;
            } else {
                // A relative link counts from the directory that holds the link, not from the
                // current one. For /opt/a/data leading to ../big, the target becomes
                // /opt/a/../big; a link named without a slash counts from ".".
                const std::string dir = cmd->data_dir;
                const auto slash = dir.rfind('/');
                target = (slash == std::string::npos ? std::string(".") : dir.substr(0, slash)) + "/" + link;
            }
        }
        // mkdir makes one level only, so the parent must exist; if it does not, the error is shown
        // and the question is asked again.
        if (mkdir(target.c_str(), 0755) != 0) {
            std::fprintf(stderr, "mkdir failed : %s \n", std::strerror(errno));
            std::snprintf(cmd->data_dir, sizeof cmd->data_dir, "%s", previous);
            continue;
        }
        // The mode given to mkdir is reduced by the umask: with 077 the directory would end up as
        // 0700. chmod sets the full 0755 regardless.
        chmod(target.c_str(), 0755);
        break;
    }
    resolve();
    // The place itself, so that a relative answer names it from anywhere.
    char place[PATH_MAX];
    if (realpath(cmd->data_dir, place)) daemon_copy(cmd->data_dir, sizeof cmd->data_dir, place);
}

// The collector's rates, each asked within what the collector takes.
struct TezoRate {
    const char *prompt;        // with one %d: the rate
    const char *help;          // the help line
    const char *name;          // in the refusals
    const char *not_numeric;
    const char *unit;
    // A pointer to member lets the same loop read the current value for the prompt and store the
    // answer in the right field of cmd.
    int dc_cmdline::*member;
    int low, high;             // the range taken
    bool zero_off;             // 0 is taken too: it turns the rate off
};

// The questions are asked in the order of these rows. Only the peak rate has zero_off set, so it
// alone accepts 0.
constexpr TezoRate kTezoRates[] = {
    {"Dump Rate (sec) (n,?) [ %d ] : ", "    The rate to write data to disk in seconds, the default is 120\n",
     "Dump Rate", "Dump Rate must be numeric \n", "seconds", &dc_cmdline::write_rate, 1, DC_WRITE_RATE_MAX, false},
    {"Scan Rate (ms) [ %d ] : ", "    The rate to scan process in milliseconds, the default is 2000\n", "Scan Rate",
     "Scan rate must be numeric \n", "milliseconds", &dc_cmdline::scan_rate, DC_TICK_MS, DC_SCAN_RATE_MAX, false},
    {"Peak Rate (ms) [ %d ] : ", "    The rate to scan peak values in milliseconds, the default is 0\n", "Peak Rate",
     "Peak rate must be numeric \n", "milliseconds", &dc_cmdline::peak_rate, DC_TICK_MS, DC_PEAK_RATE_MAX, true},
};

// An empty string means the number is accepted; otherwise the text is the refusal to show. The
// checks go from the general to the exact: -5 for the peak rate gives "must be >= 0", 0 for the
// scan rate gives "must be > 0", and only a positive value below the row's low reaches the "at
// least" message.
std::string tezo_rate_refusal(const TezoRate &r, long long n) {
    if (r.zero_off && n == 0) return {};
    if (n < (r.zero_off ? 0 : 1)) return ConfigFormat("%s must be %s 0 \n", r.name, r.zero_off ? ">=" : ">");
    if (n < r.low)
        return ConfigFormat("%s must be %sat least %d %s \n", r.name, r.zero_off ? "0 or " : "", r.low, r.unit);
    if (n > r.high) return ConfigFormat("%s must be at most %d %s \n", r.name, r.high, r.unit);
    return {};
}

void tezo_rates(dc_cmdline *cmd, ConfigInput &in) {
    for (const TezoRate &r : kTezoRates) {
        // The array is rebuilt for each row because its middle line is the row's own help; it
        // lives until the ConfigAskNumber call below has returned.
        const char *const help[] = {"\n", r.help, "\n", nullptr};
        ConfigAskNumber(in,
                        {ConfigFormat(r.prompt, cmd->*r.member), "\n", help, r.not_numeric,
                         [&r](long long n) { return tezo_rate_refusal(r, n); }},
                        &(cmd->*r.member));
    }
}

// Days of data the collector keeps when it manages the retention itself; a
// negative count keeps everything.
constexpr int kTezoRetainMax = 99999;

void tezo_retain_days(dc_cmdline *cmd, ConfigInput &in) {
    static const char *const help[] = {"\n    The number of days to keep .zkd-n files\n",
                                       "    Use -1 to have never purge a zkd-n file\n", "    The default is 30\n",
                                       nullptr};
    std::printf("\n");
    ConfigAskNumber(in,
                    {ConfigFormat("Retain days (nn, ?)  [ %d ]  : ", cmd->retain), "", help,
                     "retain must be a number of days \n",
                     [](long long n) -> std::string {
                         // Zero is refused because it would be neither a number of days nor the
                         // negative value for keeping everything. Negative counts pass down to
                         // -99999, so -1 is accepted here.
                         if (n == 0) return "retain must be > 0 days \n";
                         if (n > kTezoRetainMax || n < -kTezoRetainMax)
                             return ConfigFormat("retain must be at most %d days \n", kTezoRetainMax);
                         return {};
                     }},
                    &cmd->retain);
}

}  // namespace

// Expects data_dir to exist already, which tezo_data_directory sees to by creating it if needed.
// On a false return, why holds a message ready to print.
bool tezo_link_data_directory(const dc_cmdline &cmd, std::string *why) {
    const std::string root_data = tezo_root_data(cmd);
    // Covers both an existing link to the right place and the answer being the root's own data
    // directory, where a link would lead to itself.
    if (tezo_same_place(root_data, cmd.data_dir)) return true;
    char target[PATH_MAX];
    // The link is made with the absolute, resolved path. A relative target would be read from the
    // install root instead of from where the program was run.
    if (!realpath(cmd.data_dir, target)) {
        *why = ConfigFormat("cannot find the data directory %s: %s \n", cmd.data_dir, std::strerror(errno));
        return false;
    }
    if (!tezo_data_linkable(cmd, target, why)) return false;
    struct stat st {};
    const bool present = lstat(root_data.c_str(), &st) == 0;
    bool done = false;
    if (present && S_ISLNK(st.st_mode)) {
        // The old link is replaced in one step: a collector starting now
        // finds one or the other.
        const std::string fresh = root_data + ".link" + std::to_string(getpid());
        // symlink fails if the name exists, so a leftover from an earlier process with the same id
        // is cleared first. Building the link under a name of its own and renaming it over the old
        // one means root_data never goes missing in between.
        unlink(fresh.c_str());
        done = symlink(target, fresh.c_str()) == 0 && rename(fresh.c_str(), root_data.c_str()) == 0;
        if (!done) unlink(fresh.c_str());
    } else {
        // A directory without collector files: what it holds (the
        // installation's samples) moves along and is found through the link.
        const std::vector<std::string> entries = present ? tezo_data_entries(root_data).other : std::vector<std::string>{};
        // Must come before the rmdir below, which removes only empty directories. If a move fails,
        // the entries already moved have been put back and root_data is still a directory.
        if (!tezo_move_entries(entries, root_data, target, why)) return false;
        // rmdir refuses a directory that has gained an entry since it was listed, so such a file
        // is not lost; the attempt then ends in the undo branch.
        done = (!present || rmdir(root_data.c_str()) == 0) && symlink(target, root_data.c_str()) == 0;
        if (!done) {
            // errno is kept because the undo calls below overwrite it, and the message after the
            // branches has to name the step that failed.
            const int failure = errno;
            std::string ignored;
            // Needed when rmdir succeeded but symlink did not: the entries need a directory to
            // return to. If rmdir was what failed, the directory is still there and this mkdir has
            // no effect.
            if (present) mkdir(root_data.c_str(), 0755);
            tezo_move_entries(entries, target, root_data, &ignored);
            errno = failure;
        } else if (!entries.empty()) {
            std::printf("\n    What %s held is moved to %s\n", root_data.c_str(), target);
        }
    }
    if (!done) {
        *why = ConfigFormat("cannot link %s to %s: %s \n", root_data.c_str(), target, std::strerror(errno));
        return false;
    }
    std::printf("\n    %s is linked to %s\n", root_data.c_str(), target);
    return true;
}

// Answers are written straight into cmd as they are given, so a second pass over the questions
// shows the first pass's answers as defaults. Nothing reaches the disk here except a data
// directory the user agreed to create.
int tezo_query_settings(dc_cmdline *cmd, ConfigInput &in) {
    static const char *const all_help[] = {"\n", "    Typically all classes of metrics are collected. \n",
                                           "    All Metrics are : \n", "        CPU \n", "        Disk\n",
                                           "        Memory\n", "        Processor\n", "        Network\n",
                                           "        File System\n", "\n", nullptr};
    const YesNo all = tezo_yes_no(in, ConfigFormat("Collect all metrics? (y,n, ?) [%c] : ", tezo_yn(cmd->collect_all)),
                                  all_help);
    // Enter means yes only if collect_all was already on. All the class flags are then set
    // together, so they agree with collect_all whatever they held before.
    if (all == YesNo::Yes || (all == YesNo::Default && cmd->collect_all)) {
        cmd->collect_all = cmd->cpu = cmd->disk = cmd->process = cmd->memory = cmd->network = cmd->filesys = 1;
        cmd->processor = 1;
    } else if (all == YesNo::Default) {
        cmd->collect_all = 0;
    } else {
        cmd->collect_all = 0;
        // Each row pairs a question with the flag in cmd that its answer sets, so a new class
        // needs a row here as well as in the assignment for all classes and in tezo_show_summary.
        struct {
            const char *prompt;
            int *flag;
        } classes[] = {
            {"Collect CPU metrics? (y/n) [%c] ? ", &cmd->cpu},
            {"Collect Per-Processor metrics? (y/n) [%c] ? ", &cmd->processor},
            {"Collect Memory/PF metrics? (y/n) [%c] ? ", &cmd->memory},
            {"Collect DISK metrics? (y/n) [%c] ? ", &cmd->disk},
            {"Collect Process metrics? (y/n) [%c] ? ", &cmd->process},
            {"Collect Networking metrics? (y/n) [%c] ? ", &cmd->network},
            {"Collect File system metrics? (y/n) [%c] ? ", &cmd->filesys},
        };
        for (auto &c : classes) {
            const std::string a = in.Ask(ConfigFormat(c.prompt, tezo_yn(*c.flag)));
            *c.flag = !a.empty() && (a[0] == 'y' || a[0] == 'Y');
        }
    }

    tezo_data_directory(cmd, in);
    tezo_rates(cmd, in);

    static const char *const retain_help[] = {
        "\n", "    NEVU Server is typically used to manage how long data files\n", "    are retained on the system.  \n\n",
        "    Answering yes will have tezo_ruzidoz NOT manage retention\n",
        "    thereby allowing NEVU Server to manage the data retention.\n\n",
        "    Answering no  will have tezo_ruzidoz manage retention.\n", "\n", nullptr};
    const YesNo server = tezo_yes_no(in, "Use NEVU Server to manage data file retention? (y,n,?) [y] : ", retain_help);
    if (server != YesNo::Default) cmd->retain = -1;
    if (server == YesNo::No) tezo_retain_days(cmd, in);
    static const char *const verbose_help[] = {"\n", "    Enable verbose logging.", nullptr};
    const YesNo v =
        tezo_yes_no(in, ConfigFormat("Verbose logging (y/n/?) [%c] : ", tezo_yn(cmd->verbose)), verbose_help);
    // Enter leaves the flag alone; otherwise the comparison stores 1 for yes and 0 for no.
    if (v != YesNo::Default) cmd->verbose = v == YesNo::Yes;
    const YesNo m = tezo_yes_no(
        in, ConfigFormat("Map Disknames to cXtYdZ format (y/n) [%c]? : ", tezo_yn(cmd->map_disknames)), nullptr);
    if (m != YesNo::Default) cmd->map_disknames = m == YesNo::Yes;
    return 1;
}

void tezo_show_summary(const dc_cmdline &cmd) {
    std::printf("\nSelected settings are as follows:\n\n");
    // With collect_all on, the fixed list is printed and the single flags are not consulted;
    // otherwise only the classes whose flag is set are listed.
    if (cmd.collect_all == 1) {
        std::printf("    Collect:         %s \n", "Cpu,Disk,Memory,Processor,Network,Process,FileSystem");
    } else {
        std::printf("    Collect:         \n");
        const std::pair<int, const char *> classes[] = {{cmd.cpu, "Cpu"},         {cmd.disk, "Disk"},
                                                        {cmd.process, "Process"}, {cmd.processor, "Processor"},
                                                        {cmd.network, "Network"}, {cmd.memory, "Memory"},
                                                        {cmd.filesys, "File System"}};
        for (const auto &[flag, name] : classes)
            if (flag) std::printf("                     %s \n", name);
    }
    std::printf("    Data Path:        %s\n", cmd.data_dir);
    // -1 is the value stored for keeping everything, so it is shown in words instead of as a count
    // of days.
    if (cmd.retain == -1) std::printf("    Retain:          No data purge\n");
    else std::printf("    Retain:          %d  days\n", cmd.retain);
    std::printf("    Scan Rate        %d  milliseconds\n", cmd.scan_rate);
    std::printf("    Peak Rate        %d  milliseconds\n", cmd.peak_rate);
    std::printf("    Dump Rate        %d  seconds\n", cmd.write_rate);
    std::printf("    Verbose Logging  %s \n", cmd.verbose ? "Yes" : "No");
}

int TezoConfigureMain(int argc, char **argv, FILE *input) {
    static dc_cmdline cmd;
    // The static object outlives a call, so it is reset here; without this, a second call in the
    // same process would start from the first one's settings.
    cmd = dc_cmdline{};
    dc_init_command_line(&cmd);
    ConfigOptions options;
    if (const int bad = ConfigParseOptions(argc, argv, "tezo_configure", &options)) return bad;
    if (options.in.empty()) options.in = cmd.settings_file;
    if (options.out.empty()) options.out = cmd.settings_file;
    std::printf("\n");
    std::printf("Tezo Ruzidoz configuration:\n\n");
    // The parse stands first in the condition because && stops at a false left side: with the two
    // swapped, the existing settings would be loaded only in verbose mode.
    if (dc_parse_startup_file(&cmd) && options.verbose)
        std::printf("Using existing configuration file ...\nConfig: %s  ...\n\n", options.out.c_str());
    // An update asks no questions and leaves the data link alone: it adjusts the paths for the new
    // root, writes the settings and ends.
    if (options.update) {
        if (!dc_update_paths(&cmd, options.update_root.c_str())) {
            std::fprintf(stderr, "error updating paths for new root %s \n", options.update_root.c_str());
            return 1;
        }
        if (!dc_write_settings_file(&cmd)) {
            std::fprintf(stderr, "error writing output to %s \n", options.out.c_str());
            return 1;
        }
        return 0;
    }
    std::printf("Welcome to the tezo_ruzidoz configuration program.\n");
    std::printf("For help press ? at any command prompt\n");
    ConfigInput in(input);
    // Linking and writing both come after this block, so leaving it early, by not keeping the
    // settings or by the input running out, changes neither the link nor the settings file. The
    // first is a normal end with 0, the second a failure with 1.
    try {
        const bool kept = ConfigDialogueKept(
            in, "\nKeep these settings? (y/n/q) [y]: ", true, [&] { tezo_query_settings(&cmd, in); }, [&] { tezo_show_summary(cmd); });
        if (!kept) return 0;
    } catch (const ConfigInputEnded &) {
        std::fprintf(stderr, "\ntezo_configure: the input ended before the dialogue was complete; "
                             "nothing was written.\n");
        return 1;
    }
    // The collector writes into the root's data directory: it leads to the
    // directory answered.
    if (std::string why; !tezo_link_data_directory(cmd, &why)) {
        std::fputs(why.c_str(), stderr);
        std::printf("\nTezo Ruzidoz initialization failed.\n\n");
        return 1;
    }
    if (!dc_write_settings_file(&cmd)) {
        std::fprintf(stderr, "Failed to write configuration file!\n%s\n", options.out.c_str());
        std::printf("\nTezo Ruzidoz initialization failed.\n\n");
        return 1;
    }
    std::printf("\nYour settings are stored in the following file:\n\n    %s\n", options.out.c_str());
    std::printf("\nTo modify these settings, execute image: \n\n    %s/bin/tezo_configure\n", cmd.install_dir);
    std::printf("\nTezo Ruzidoz initialization completed.\n\n");
    return 0;
}
