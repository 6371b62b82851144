// The planner's batch command line: options matched by their minimum
// abbreviation, and file arguments gathered into groups by their extension.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cs_session.h"
#include "lib_files.h"
#include "lib_message.h"
#include "lib_settings.h"

FILE *flog = nullptr;

namespace {

// What a value option does with its value.
enum class CmdValue { None, Text, Integer, Real };

enum class CmdAction {
    Script, Log, User, ModelSummary, ModelDetail, ClassSummary, ClassDetail, Base, Validation, Classify, Restore,
    MaxSteps, StepSize, SaturationName, NevuName, Threshold, Saturate,
};

struct CmdOption {
    const char *key;
    const char *alternative;   // the lower-case twin, or null
    int min_len;
    CmdValue value;
    CmdAction action;
};

// Tried in this order; the first key the word matches wins.
constexpr CmdOption cmd_options[] = {
    {"-SCR", "-scr", 4, CmdValue::Text, CmdAction::Script},
    {"-LOG", "-log", 4, CmdValue::Text, CmdAction::Log},
    {"-U", "-u", 2, CmdValue::Text, CmdAction::User},
    {"-MS", "-ms", 3, CmdValue::Text, CmdAction::ModelSummary},
    {"-MD", "-md", 3, CmdValue::Text, CmdAction::ModelDetail},
    {"-CS", "-cs", 3, CmdValue::Text, CmdAction::ClassSummary},
    {"-CD", "-cd", 3, CmdValue::Text, CmdAction::ClassDetail},
    {"-B", "-b", 2, CmdValue::Text, CmdAction::Base},
    {"-V", "-v", 2, CmdValue::Text, CmdAction::Validation},
    {"-c", nullptr, 2, CmdValue::None, CmdAction::Classify},
    {"-R", "-r", 2, CmdValue::Text, CmdAction::Restore},
    {"-maxstep", nullptr, 8, CmdValue::Integer, CmdAction::MaxSteps},
    {"-step", nullptr, 5, CmdValue::Integer, CmdAction::StepSize},
    {"-satfile", nullptr, 8, CmdValue::Text, CmdAction::SaturationName},
    {"-nevu", nullptr, 5, CmdValue::Text, CmdAction::NevuName},
    {"-hrth", nullptr, 5, CmdValue::Real, CmdAction::Threshold},
    {"-s", nullptr, 2, CmdValue::None, CmdAction::Saturate},
};

constexpr const char *cmd_usage[] = {
    "%% plan  [flag] ... file ..\n",
    "     -c          Stop after Classify\n",
    "     -s          Run saturation analysis\n",
    "     -g          Run Growth Analaysis\n",
    "     -R  [file]  Restore Memory file\n",
    "     -U   file   User summary filename\n",
    "     -MS  file   Model summary filename\n",
    "     -MD  file   Model detail filename\n",
    "     -CS  file   Class summary filename\n",
    "     -CD  file   Class detailed filename\n",
    "     -B   file   Base filename\n",
    "     -V   file   validation report filename\n",
    "     -SCR file   script filename\n",
    "     -LOG file   output log filename\n",
};

// The settings the command line gives win over the resource file, which is
// read after the parse: they are put again once it has been read.
std::optional<int> cmd_max_steps, cmd_step_size;

// The program's name and the first option of the last command line that
// only a batch mode uses, for CsBatchRequestReady.
std::string cmd_program, cmd_mode_option;

// The base files of -B (entry 0) and of .base groups (after it).
std::string cmd_base_option;
std::vector<std::string> cmd_base_group;

struct CmdParse {
    const char *program;
    int argc;
    char **argv;
    int ok = 1;
    bool satfile_given = false;   // -satfile names the saturation output, whatever .base group follows
    std::string needs_mode = {};  // the first option that only a batch mode uses

    void Refuse(const char *format, const char *word) {
        std::fprintf(stderr, format, program, word);
        ok = 0;
    }
};

bool cmd_is_extension(const char *extension, const char *lower, const char *upper) {
    return LibOptionCompare(extension, lower, 3) || LibOptionCompare(extension, upper, 3);
}

std::string cmd_stem(const char *word) {
    char stem[CS_NAME_MAX + 1];
    LibRemoveExtension(word, stem);
    return stem;
}

std::string cmd_without_suffix(const std::string &name) {
    char buffer[CS_NAME_MAX + 1];
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    LibRemoveSuffix(buffer);
    return buffer;
}

// The next free entry of a per-node table (entries from 1).
void cmd_append(std::vector<std::string> &table, const std::string &name) {
    int n = 1;
    while (!CsNodeEntry(table, n).empty()) ++n;
    CsNodeEntry(table, n) = name;
}

void cmd_apply(CmdParse &parse, const CmdOption &option, const char *word, const char *value) {
    switch (option.action) {
    case CmdAction::Script:
        script_rep_fname = value;
        tavmi_cmdline.mode = CS_MODE_SCRIPT;
        break;
    case CmdAction::Log: log_fname = value; break;   // opened once the whole line is taken
    case CmdAction::User: usr_rep_fname = value; break;
    case CmdAction::ModelSummary: mdsum_rep_fname = value; break;
    case CmdAction::ModelDetail: mddet_rep_fname = cmd_without_suffix(value); break;
    case CmdAction::ClassSummary: clsum_rep_fname = value; break;
    case CmdAction::ClassDetail: cldet_rep_fname = cmd_without_suffix(value); break;
    case CmdAction::Base:
        base_fname = value;
        cmd_base_option = value;
        break;
    case CmdAction::Validation: valid_rep_fname = value; break;
    case CmdAction::Classify: tavmi_cmdline.mode = CS_MODE_CLASSIFY; break;
    case CmdAction::Restore:
        restor_fname = value;
        restor = 1;
        break;
    case CmdAction::MaxSteps:
    case CmdAction::StepSize: {
        errno = 0;
        char *end = nullptr;
        const long number = std::strtol(value, &end, 10);
        if (end == value || *end || errno || number < INT_MIN || number > INT_MAX) {
            parse.Refuse("%s: command line qualifier value is not a whole number! (%s)\n", word);
            CsPrintUsage();
            return;
        }
        const bool steps = option.action == CmdAction::MaxSteps;
        // A step of 0 would solve the base load again at every step.
        if (!steps && number == 0) {
            parse.Refuse("%s: command line qualifier value must not be 0! (%s)\n", word);
            CsPrintUsage();
            return;
        }
        (steps ? cmd_max_steps : cmd_step_size) = static_cast<int>(number);
        LibPutResource("Model", steps ? "MaximumSteps" : "StepSize", static_cast<int>(number));
        break;
    }
    case CmdAction::SaturationName:
        satur_fname = value;
        parse.satfile_given = true;
        break;
    case CmdAction::NevuName: nevu_fname = value; break;
    case CmdAction::Threshold: {
        char *end = nullptr;
        const double number = std::strtod(value, &end);
        if (end == value || *end || !std::isfinite(number)) {
            parse.Refuse("%s: command line qualifier value is not a number! (%s)\n", word);
            CsPrintUsage();
            return;
        }
        hrth = static_cast<float>(number);
        break;
    }
    case CmdAction::Saturate: tavmi_cmdline.mode = CS_MODE_SATURATE; break;
    }
}

// Options whose value only a batch mode reads: given without a mode they
// would be passed over in silence.
bool cmd_needs_mode(CmdAction action) {
    switch (action) {
    case CmdAction::User:
    case CmdAction::ModelSummary:
    case CmdAction::ModelDetail:
    case CmdAction::ClassSummary:
    case CmdAction::ClassDetail:
    case CmdAction::Base:
    case CmdAction::Validation:
    case CmdAction::MaxSteps:
    case CmdAction::StepSize:
    case CmdAction::SaturationName:
    case CmdAction::Threshold: return true;
    default: return false;
    }
}

// Whether a word is a whole number or a number (a negative value of a
// numeric option starts with "-" too).
bool cmd_is_number(const char *word, CmdValue kind) {
    char *end = nullptr;
    if (kind == CmdValue::Integer)
        std::strtol(word, &end, 10);
    else
        std::strtod(word, &end);
    return end != word && *end == '\0';
}

// An option word at argv[i]; answers the index of the last word it used.
int cmd_option(CmdParse &parse, int i) {
    const char *word = parse.argv[i];
    for (const CmdOption &option : cmd_options) {
        if (!LibOptionCompare(word, option.key, option.min_len) &&
            !(option.alternative && LibOptionCompare(word, option.alternative, option.min_len)))
            continue;
        if (option.value == CmdValue::None) {
            cmd_apply(parse, option, word, nullptr);
            return i;
        }
        // The next word is the value unless it is another option (a
        // negative number is the value of a numeric option).
        const char *value = i + 1 < parse.argc ? parse.argv[i + 1] : nullptr;
        if (!value || (value[0] == '-' && (option.value == CmdValue::Text || !cmd_is_number(value, option.value)))) {
            parse.Refuse("%s: command line qualifier requires an argument! (%s)\n", word);
            CsPrintUsage();
            return i;
        }
        if (parse.needs_mode.empty() && cmd_needs_mode(option.action)) parse.needs_mode = word;
        if (std::strlen(value) > CS_NAME_MAX) {
            parse.Refuse("%s: command line qualifier value longer than 1023 characters! (%s)\n", word);
            return i + 1;
        }
        cmd_apply(parse, option, word, value);
        return i + 1;
    }
    parse.Refuse("%s: command line qualifier unknown! (%s)\n", word);
    CsPrintUsage();
    return i;
}

// A file argument at argv[i] with its extension; answers the index of the
// last word of its group. An option ends a group as it is: it is no file
// whose extension could be looked at.
int cmd_file(CmdParse &parse, int i, const char *extension) {
    if (cmd_is_extension(extension, "merg", "MERG")) {
        tavmi_cmdline.mode = CS_MODE_ANALYSE;
        force_class = 1;
        int j = i;
        char next[CS_NAME_MAX + 1];
        std::snprintf(next, sizeof next, "%s", extension);
        for (;;) {
            const char *member = parse.argv[j];
            if (std::strlen(member) > CS_NAME_MAX) {
                parse.Refuse("%s: file name longer than 1023 characters! (%s)\n", member);
            } else if (cmd_is_extension(next, "merg", "MERG")) {
                cmd_append(merg_list, member);
            } else if (cmd_is_extension(next, "cfg", "CFG")) {
                clcfg_rep_fname = member;
            } else if (cmd_is_extension(next, "base", "BASE")) {
                const std::string stem = cmd_stem(member);
                valid_rep_fname = stem + ".vald";
                mdsum_rep_fname = stem + ".pred";
                base_fname = member;
            } else {
                return j - 1;   // parsed again on its own
            }
            if (++j >= parse.argc || parse.argv[j][0] == '-') return j - 1;
            LibGetExtension(parse.argv[j], next);
        }
    }
    if (cmd_is_extension(extension, "clas", "CLAS")) {
        if (tavmi_cmdline.mode == CS_MODE_NONE) tavmi_cmdline.mode = CS_MODE_ANALYSE;
        force_class = 0;
        for (int j = i; j < parse.argc; ++j) {
            if (std::strlen(parse.argv[j]) > CS_NAME_MAX)
                parse.Refuse("%s: file name longer than 1023 characters! (%s)\n", parse.argv[j]);
            else
                cmd_append(clas_list, parse.argv[j]);
        }
        return parse.argc - 1;
    }
    if (cmd_is_extension(extension, "base", "BASE")) {
        if (tavmi_cmdline.mode != CS_MODE_SATURATE) tavmi_cmdline.mode = CS_MODE_MODEL;
        int j = i;
        char next[CS_NAME_MAX + 1];
        std::snprintf(next, sizeof next, "%s", extension);
        while (cmd_is_extension(next, "base", "BASE")) {
            const char *member = parse.argv[j];
            if (std::strlen(member) > CS_NAME_MAX) {
                parse.Refuse("%s: file name longer than 1023 characters! (%s)\n", member);
            } else {
                if (!parse.satfile_given) satur_fname = cmd_stem(member);
                base_fname = member;
                cmd_base_group.push_back(member);
            }
            if (++j >= parse.argc || parse.argv[j][0] == '-') return j - 1;
            LibGetExtension(parse.argv[j], next);
        }
        return j - 1;
    }
    return i;   // any other extension: skipped
}

}  // namespace

int LibOptionCompare(const char *word, const char *key, int min_len) {
    if (!word || !key) return 0;
    const std::size_t length = std::strlen(word);
    if (length < static_cast<std::size_t>(min_len < 0 ? 0 : min_len) || length > std::strlen(key)) return 0;
    return std::strncmp(word, key, length) == 0 ? 1 : 0;
}

int LibOptionValid(const char *word, const char *key) {
    return word && key && word[0] == key[0] ? 1 : 0;
}

int LibGetExtension(const char *path, char *extension) {
    extension[0] = '\0';
    if (!path) return 1;
    const char *dot = std::strrchr(path, '.');
    if (dot && dot > path)
        std::snprintf(extension, CS_NAME_MAX + 1, "%s", dot + 1);
    else
        LibMessage("NOOPEN", path);
    // Whether it could be read; asked without opening it (a FIFO named on
    // the command line would block the open).
    return access(path, R_OK) == 0 ? 0 : 1;
}

int LibRemoveExtension(const char *path, char *result) {
    std::snprintf(result, CS_NAME_MAX + 1, "%s", path ? path : "");
    if (char *dot = std::strrchr(result, '.')) *dot = '\0';
    return 1;
}

void CsPrintUsage() {
    for (const char *line : cmd_usage) std::fprintf(stderr, line, "");
}

int LibProcessUnixcommandLine(int argc, char **argv) {
    CmdParse parse{argc > 0 && argv[0] ? argv[0] : "tezo_planner", argc, argv};
    cmd_max_steps.reset();
    cmd_step_size.reset();
    cmd_base_option.clear();
    cmd_base_group.clear();
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (word[0] == '-') {
            i = cmd_option(parse, i);
            continue;
        }
        char extension[CS_NAME_MAX + 1];
        LibGetExtension(word, extension);
        if (!extension[0]) continue;   // reported: no extension
        i = cmd_file(parse, i, extension);
    }
    // -B names entry 0; a .base group fills the entries after it, or the
    // list from entry 0 when -B was not given, so that its files are read.
    if (!cmd_base_option.empty() || !cmd_base_group.empty()) {
        base_list.clear();
        if (!cmd_base_option.empty()) base_list.push_back(cmd_base_option);
        base_list.insert(base_list.end(), cmd_base_group.begin(), cmd_base_group.end());
        base_list.emplace_back();
    }
    cmd_program = parse.program;
    cmd_mode_option = parse.needs_mode;
    return parse.ok;
}

int CsBatchRequestReady() {
    auto refuse = [](const char *format, const std::string &word) {
        std::fprintf(stderr, format, cmd_program.c_str(), word.c_str());
        CsPrintUsage();
        return 0;
    };
    // Report and saturation options with no MERG, class or base model file
    // and no script to act on would do nothing.
    if (tavmi_cmdline.mode == CS_MODE_NONE && !cmd_mode_option.empty())
        return refuse("%s: command line qualifier needs a MERG, class or base model file, or -SCR! (%s)\n",
                      cmd_mode_option);
    if (tavmi_cmdline.mode == CS_MODE_SATURATE && (base_list.empty() || base_list.front().empty()))
        return refuse("%s: command line qualifier needs a base model file! (%s)\n", "-s");
    // Opened only now, so that a refused request leaves no log behind.
    if (!log_fname.empty()) CsOpenBatchLog(log_fname);
    return 1;
}

void CsApplyCommandLineSettings() {
    if (cmd_max_steps) LibPutResource("Model", "MaximumSteps", *cmd_max_steps);
    if (cmd_step_size) LibPutResource("Model", "StepSize", *cmd_step_size);
}
