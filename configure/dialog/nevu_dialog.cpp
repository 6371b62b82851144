// nevu_configure: the agent's settings in a question-and-answer dialogue.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "config_dialog.h"

namespace {

// Sets up the agent's settings in one nevu_cmdline record, which NevuConfigureMain fills from the
// startup calls and a seed file, then either moves to a new root or puts through the dialogue, and
// finally writes. nevu_query_settings changes that record in place, so another round offers the
// previous round's answers as defaults. The seed has to be read before the questions, since its
// servers become the default offered, and it is removed only after a successful write. The list
// validators split on commas and refuse the whole list for one bad entry.
std::vector<std::string> nevu_split(const std::string &text) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream s(text);
    while (std::getline(s, part, ',')) parts.push_back(part);
    if (!text.empty() && text.back() == ',') parts.push_back("");
    return parts;
}

// Walks the text number by number, with i at the start of each. The loop admits i == size so that
// "1.2.3." comes round once more, finds no digit and is refused; an empty text fails the same way.
bool nevu_quad(const std::string &text) {
    int numbers = 0;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        // The length is tested before the conversion, so atoi sees three digits at most: 255
        // passes, 256 and 0001 do not.
        if (j == i || j - i > 3 || std::atoi(text.substr(i, j - i).c_str()) > 255) return false;
        ++numbers;
        if (j == text.size()) break;
        if (text[j] != '.') return false;
        i = j + 1;
    }
    // Catches well-formed texts of the wrong length, such as "1.2.3" or "1.2.3.4.5".
    return numbers == 4;
}

// The server list that admits this machine only.
constexpr const char *kNevuLoopback = "127.0.0.1";

// The most days of data the central server may have the agent keep.
constexpr int kNevuRetainMax = 99999;

void nevu_help(const char *const *lines) {
    // Stops at the null entry, so every help array passed here has to end with nullptr.
    for (; *lines; ++lines) std::fputs(*lines, stdout);
}

}  // namespace

bool ConfigValidServerList(const std::string &list) {
    if (list.empty()) return false;
    for (const std::string &a : nevu_split(list))
        if (!nevu_quad(a)) return false;
    return true;
}

bool ConfigValidAppData(const std::string &list, std::string *why) {
    if (list.empty()) return true;
    for (const std::string &p : nevu_split(list)) {
        struct stat st{};
        // stat comes after the tests on the text, and st is looked at only when stat succeeded. It
        // follows symbolic links, so a link to a directory is accepted. An empty entry, as in
        // "/a,,/b", is refused with an empty `why`.
        if (p.empty() || p[0] != '/' || p == "/" || stat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            if (why) *why = p;
            return false;
        }
    }
    return true;
}

// A remote setup is asked for retain days and schedule, any other for port and servers; the
// remaining questions are common to both. Answers go into *cmd as they are taken, not at the end,
// so a dialogue broken off midway leaves it partly changed. The result is always 1.
int nevu_query_settings(nevu_cmdline *cmd, ConfigInput &in) {
    if (cmd->remote) {
        std::printf("\n\n--------------------------------------------------------------------\nRemote Retain.\n");
        // An empty string means the number is taken. With 0 or 100000 the text is the refusal that
        // ConfigAskNumber prints before it asks again.
        const auto days = [](long long n) -> std::string {
            return n >= 1 && n <= kNevuRetainMax ? std::string()
                                                 : ConfigFormat("Retain days must be from 1 to %d\n", kNevuRetainMax);
        };
        ConfigAskNumber(in,
                        {ConfigFormat("Retain days [ %d ]  : ", cmd->retain_days), "", nullptr,
                         "Retain days must be a number\n", days},
                        &cmd->retain_days);
        for (;;) {
            std::string a =
                in.Ask(ConfigFormat("Retain schedule HH:MM [ %02d:%02d ]  : ", cmd->remote_hour, cmd->remote_minute));
            if (a.empty()) break;
            // parse_hour_min gets a writable, null-ended copy, so the answer itself stays
            // untouched.
            std::vector<char> text(a.begin(), a.end());
            text.push_back('\0');
            if (parse_hour_min(text.data(), cmd)) break;
            std::fputs("-schedule option must be in format,  HH:MM \n HH is 0 - 23  and MM is 0 - 59  \n", stderr);
        }
    } else {
        static const char *const port_help[] = {"\n    The NEVU Agent port is the TCPIP port to be used for\n",
                                                "    NEVU Agent to NEVU Server communications.\n",
                                                "    This MUST be common between the NEVU Server and the NEVU Agent\n\n",
                                                nullptr};
        std::printf("\n");
        // The prompt is formatted once, before the first try. It stays right through refusals
        // because ConfigAskNumber changes the port only when it takes an answer.
        ConfigAskNumber(in,
                        {ConfigFormat("Enter NEVU Agent Port (nn, ?) [ %d ] : ", cmd->port), "", port_help,
                         "The port must be a number from 1 to 65535\n",
                         [](long long n) -> std::string {
                             return n >= 1 && n <= 65535 ? std::string() : "The port must be a number from 1 to 65535\n";
                         }},
                        &cmd->port);
        static const char *const server_help[] = {
            "\n    The NEVU Server IP address is comma seperated list of IP addresses. \n",
            "    Any requests not originating from one of these addresses will be ignored.\n",
            "    To allow communication with any NEVU Server specify  0.0.0.0\n\n", nullptr};
        std::printf("\n");
        // Without a list of its own the agent admits this machine only: that
        // is the default offered, never the built-in text that admits anyone.
        const std::string current = cmd->nevuserver_given && cmd->nevuserver[0] ? cmd->nevuserver : kNevuLoopback;
        for (;;) {
            std::string a =
                in.Ask(ConfigFormat("Enter NEVU Server IP Address (n.n.n.n, ?) [ %s ] : ", current.c_str()));
            if (!a.empty() && a[0] == '?') {
                nevu_help(server_help);
                continue;
            }
            // Enter goes through the same checks as a typed list, so a default that fails them is
            // refused and the question comes again.
            if (a.empty()) a = current;
            // The size test leaves room for the ending null; without it snprintf would cut the
            // list short, perhaps in the middle of an address.
            if (!ConfigValidServerList(a) || a.size() >= sizeof cmd->nevuserver) {
                std::fputs("Invalid IP address format\n", stderr);
                continue;
            }
            if (a == "0.0.0.0" && a != current) {
                // Any peer may then connect: only on a confirmed answer.
                const std::string c = in.Ask("0.0.0.0 lets any NEVU Server connect. Allow any server? (y/n) [n] : ");
                // Enter counts as no here. Anything but y goes back to the server question with
                // the settings unchanged.
                if (c.empty() || (c[0] != 'y' && c[0] != 'Y')) continue;
            }
            std::snprintf(cmd->nevuserver, sizeof cmd->nevuserver, "%s", a.c_str());
            cmd->nevuserver_given = 1;   // the administrator's answer is written
            break;
        }
    }

    static const char *const verbose_help[] = {"\n    Verbose logging enables more detailed logging of events.\n",
                                               "    This can be useful for troubleshooting problems.\n\n", nullptr};
    std::printf("\n");
    for (;;) {
        const std::string a = in.Ask(ConfigFormat("Verbose logging (y,n,?) [%c]? : ", cmd->verbose == 1 ? 'y' : 'n'));
        // The null character stands for Enter, which leaves the verbose setting as it was.
        const char c = a.empty() ? '\0' : a[0];
        if (c == '?') {
            nevu_help(verbose_help);
            continue;
        }
        if (c == '\0') break;
        if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
            cmd->verbose = c == 'y' || c == 'Y';
            break;
        }
        std::fputs("yes or no response required. \n", stderr);
    }

    static const char *const appdata_help[] = {"\n    The AppData path field is a comma seperated list of paths \n",
                                               "    that the NEVU Agent will be allowed to access when transfering \n",
                                               "    application data files\n\n", nullptr};
    std::printf("\n");
    for (;;) {
        const std::string a = in.Ask(ConfigFormat("Enter AppData Path: (n, ?) [ %s ] : ", cmd->appdata_dir));
        // Enter keeps the current list without checking its directories again.
        if (a.empty()) break;
        if (a[0] == '?') {
            nevu_help(appdata_help);
            continue;
        }
        std::string why;
        if (!ConfigValidAppData(a, &why) || a.size() >= sizeof cmd->appdata_dir) {
            std::fprintf(stderr, "AppData paths must be existing absolute directories other than /: %s\n",
                         why.c_str());
            continue;
        }
        std::snprintf(cmd->appdata_dir, sizeof cmd->appdata_dir, "%s", a.c_str());
        break;
    }

    static const char *const compression_help[] = {
        "\n    The Compression Command specifies the command and inputs for   \n",
        "    compressing application data before it is transfered. It is in  \n",
        "    The filename will be substituted for the asterisk.\n\n", "    in the following format:   command * * \n",
        "    example:   gzip -c * > *.gz   \n", "    example:   zip -j -q *.zip * \n\n", nullptr};
    std::printf("\n");
    for (;;) {
        const std::string a =
            in.Ask(ConfigFormat("Enter Compression Command (n, ?) [ %s ] : ", cmd->compression_command));
        if (!a.empty() && a[0] == '?') {
            nevu_help(compression_help);
            continue;
        }
        // An empty answer is not stored, so Enter keeps the current command. Only '?' brings this
        // question back.
        if (!a.empty()) std::snprintf(cmd->compression_command, sizeof cmd->compression_command, "%s", a.c_str());
        break;
    }
    return 1;
}

// Only reads the settings, since ConfigDialogueKept may call it several times for one dialogue.
void nevu_show_summary(const nevu_cmdline &cmd) {
    std::printf("\nSelected settings are as follows:\n\n");
    std::printf("    Data Source:           %s \n", cmd.mwa_source == 1 ? "Measureware" : "Tezo Ruzidoz");
    std::printf("    NEVU Server:           %s \n", cmd.nevuserver);
    std::printf("    NEVU Port:             %d \n", cmd.port);
    std::printf("    Verbose Logging        %s \n", cmd.verbose ? "Yes" : "No");
    std::printf("    AppData Path:          %s \n", cmd.appdata_dir);
    std::printf("    Compression Command:   %s \n", cmd.compression_command);
}

int NevuConfigureMain(int argc, char **argv, FILE *input) {
    static nevu_cmdline cmd;
    // The record is static and would otherwise carry the settings of an earlier call in the same
    // process into this one.
    cmd = nevu_cmdline{};
    std::printf("\n");
    std::printf("NEVU Agent configuration:\n\n");
    nevu_init_command_line(&cmd);
    nevu_parse_startup_file(&cmd);
    // The seed file the installation leaves: the servers it registered.
    const std::string seed = ConfigFormat("%s/%s_NEVU.config", cmd.settings_dir, cmd.hostname);
    bool seeded = false;
    if (FILE *f = std::fopen(seed.c_str(), "r")) {
        char line[514] = "";
        // A length of 1 is a lone line end and gives no servers. Such a file does not count as a
        // seed, so consume_seed leaves it in place. Only the first line is read.
        if (std::fgets(line, sizeof line, f) && std::strlen(line) > 1) {
            std::string list = line;
            while (!list.empty() && (list.back() == '\n' || list.back() == '\r')) list.pop_back();
            // Replaces the server list the record held until now. Setting nevuserver_given as well
            // makes the dialogue offer this list instead of the loopback address.
            std::snprintf(cmd.nevuserver, sizeof cmd.nevuserver, "%s", list.c_str());
            cmd.nevuserver_given = 1;
            seeded = true;
        }
        std::fclose(f);
    }
    ConfigOptions options;
    if (const int bad = ConfigParseOptions(argc, argv, "nevu_configure", &options)) return bad;
    auto consume_seed = [&] {
        // Deleted only once the settings it gave are stored.
        if (seeded) std::remove(seed.c_str());
    };
    // An update asks nothing and does not read `input`. Either failure returns before
    // consume_seed, so the seed file is still there for another run.
    if (options.update) {
        if (!nevu_update_paths(&cmd, options.update_root.c_str())) {
            std::fprintf(stderr, "error updating paths for new root %s \n", options.update_root.c_str());
            return 1;
        }
        if (!nevu_write_settings_file(&cmd)) {
            std::fprintf(stderr, "error writing output to %s \n", cmd.settings_file);
            return 1;
        }
        consume_seed();
        return 0;
    }
    std::printf("Welcome to the nevuagent configuration program.\n");
    std::printf("For help press ? at any command prompt\n");
    ConfigInput in(input);
    try {
        // With `quit` false, q is answered with the yes-or-no refusal.
        const bool kept = ConfigDialogueKept(
            in, "\nKeep these settings? (y/n) [y]: ", false, [&] { nevu_query_settings(&cmd, in); }, [&] { nevu_show_summary(cmd); });
        if (!kept) return 0;
    } catch (const ConfigInputEnded &) {
        // The answers so far changed only the record in memory, so the settings file and the seed
        // file are as they were.
        std::fprintf(stderr, "\nnevu_configure: the input ended before the dialogue was complete; "
                             "nothing was written.\n");
        return 1;
    }
    // On failure the seed file stays, and the next run can offer its servers again.
    if (!nevu_write_settings_file(&cmd)) {
        std::fprintf(stderr, "Failed to write configuration file!\n%s\n", cmd.settings_file);
        std::printf("\nNEVU Agent initialization failed.\n\n");
        return 1;
    }
    consume_seed();
    std::printf("\nYour settings are stored in the following file:\n\n    %s\n", cmd.settings_file);
    std::printf("\nTo modify these settings, execute: \n\n    %s/nevu_configure\n", cmd.bin_dir);
    std::printf("\nNEVU Agent initialization completed.\n\n");
    return 0;
}
