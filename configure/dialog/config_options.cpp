// What both configuration programs share: reading answers, their options
// and the privilege hooks.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "config_dialog.h"
#include "daemon_rules.h"
#include "sol_platform.h"

// Supplies what the configuration programs share: text formatting, reading answers, repeated
// questions, option parsing and a switch for one privilege. Answers come in through
// ConfigInput::Ask, which ConfigAskNumber and ConfigDialogueKept call in loops; the
// ConfigInputEnded it throws is what gets out of those loops once the input is exhausted. Prompts
// and help go to standard output, refusals to standard error. ConfigParseOptions works apart from
// the dialogue and reports by its return value.
std::string ConfigFormat(const char *format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string ConfigInput::Ask(const std::string &prompt) {
    std::fputs(prompt.c_str(), stdout);
    std::fflush(stdout);
    char line[514];
    // Enter alone still reads a line end, so it comes back as "" rather than as the end of the
    // input.
    if (!std::fgets(line, sizeof line, in_)) throw ConfigInputEnded{};
    std::string answer = line;
    // A longer line: the rest is passed over.
    if (!answer.empty() && answer.back() != '\n') {
        // Without this the tail of a long line would answer the next question. A last line with no
        // line end also comes here; fgetc then meets EOF at once and the answer still counts.
        int ch;
        while ((ch = std::fgetc(in_)) != EOF && ch != '\n') {
        }
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    return answer;
}

// Changes the effective set only. priv_off leaves the permitted set alone, so a later priv_on can
// raise the privilege again.
int priv_on() {
    if (priv_set(PRIV_ON, PRIV_EFFECTIVE, PRIV_FILE_DAC_READ, nullptr) != 0) {
        std::fprintf(stderr, "nevuagent, privset enable  PRIV_FILE_DAC_READ failed, %s\n", std::strerror(errno));
        return -1;
    }
    return 0;
}

int priv_off() {
    if (priv_set(PRIV_OFF, PRIV_EFFECTIVE, PRIV_FILE_DAC_READ, nullptr) != 0) {
        std::fprintf(stderr, "nevuagent, privset disable  PRIV_FILE_DAC_READ failed, %s\n", std::strerror(errno));
        return -1;
    }
    return 0;
}

namespace {

void config_usage(const char *program) {
    std::printf("usage: %s [-in <file>] [-out <file>] [-update <install root>] [-verbose]\n", program);
}

}  // namespace

int ConfigParseOptions(int argc, char **argv, const char *program, ConfigOptions *options) {
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        std::string *value = nullptr;
        const char *name = nullptr;
        if (unix_option_compare_exclusive(word, "-in", 2)) {
            value = &options->in;
            name = "-in";
        } else if (unix_option_compare_exclusive(word, "-out", 3)) {
            value = &options->out;
            name = "-out";
        } else if (unix_option_compare_exclusive(word, "-update", 3)) {
            value = &options->update_root;
            name = "-update";
            // Kept apart from update_root, so an empty root given with -update still selects the
            // update.
            options->update = true;
        } else if (unix_option_compare_exclusive(word, "-verbose", 4)) {
            options->verbose = true;
            // Takes no value, so it skips the check for a following word.
            continue;
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n", program, word);
            config_usage(program);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s requires an argument\n", program, name);
            config_usage(program);
            return 2;
        }
        *value = argv[++i];
    }
    return 0;
}

void ConfigAskNumber(ConfigInput &in, const ConfigNumberQuestion &q, int *value) {
    for (;;) {
        std::fputs(q.before, stdout);
        const std::string a = in.Ask(q.prompt);
        if (a.empty()) return;
        if (a[0] == '?' && q.help) {
            for (const char *const *h = q.help; *h; ++h) std::fputs(*h, stdout);
            continue;
        }
        long long n = 0;
        // The int bounds make the later cast to int lossless. A '?' without help text also lands
        // here and is refused as not numeric.
        if (!daemon_parse_number(a, INT_MIN, INT_MAX, &n)) {
            std::fputs(q.not_numeric, stderr);
            continue;
        }
        if (const std::string why = q.refuse ? q.refuse(n) : std::string(); !why.empty()) {
            std::fputs(why.c_str(), stderr);
            continue;
        }
        *value = static_cast<int>(n);
        return;
    }
}

// Two loops: n leaves the inner one and runs the dialogue again, while an unclear answer only
// repeats the summary and the question. Enter counts as y, and q is an unclear answer unless
// `quit` is set.
bool ConfigDialogueKept(ConfigInput &in, const char *question, bool quit, const std::function<void()> &dialogue,
                        const std::function<void()> &summary) {
    for (;;) {
        dialogue();
        for (;;) {
            summary();
            const std::string a = in.Ask(question);
            const char c = a.empty() ? 'y' : a[0];
            if (c == 'y' || c == 'Y') return true;
            if (c == 'n' || c == 'N') break;
            if (quit && (c == 'q' || c == 'Q')) return false;
            std::fputs("yes or no response required. \n", stderr);
        }
    }
}
