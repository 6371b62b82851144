// The configuration programs' dialogues: questions on standard output,
// answers one line each from an input stream, and the two programs' mains.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "nevu_start.h"
#include "zkdu_start.h"

// The input ended before the dialogue was complete.
struct ConfigInputEnded {};

// Answers read one line at a time; every prompt is flushed before the read.
class ConfigInput {
  public:
    explicit ConfigInput(FILE *in) : in_(in) {}
    // Shows the prompt and answers the line without its line end. Throws
    // ConfigInputEnded at the end of the input.
    std::string Ask(const std::string &prompt);

  private:
    FILE *in_;
};

// A question whose answer is a number.
struct ConfigNumberQuestion {
    std::string prompt;                    // shown before each answer
    const char *before = "";               // printed before each prompt
    const char *const *help = nullptr;     // lines shown for '?' (null ends them); none: '?' is not a number
    const char *not_numeric = "";          // the refusal of an answer that is not a whole number
    // The refusal of a whole number ("" when it is taken).
    std::function<std::string(long long)> refuse;
};
// Asks until an answer is taken: Enter keeps *value, a taken number replaces
// it. An answer that is not a whole number within an int, or that `refuse`
// refuses, is refused on standard error and the question comes again with
// *value unchanged, so that Enter then keeps it.
void ConfigAskNumber(ConfigInput &in, const ConfigNumberQuestion &question, int *value);

// Runs the dialogue, shows the summary and asks `question` until the
// settings are kept (true) or, where `quit` allows it, q gives up (false);
// n runs the dialogue again.
bool ConfigDialogueKept(ConfigInput &in, const char *question, bool quit, const std::function<void()> &dialogue,
                        const std::function<void()> &summary);

// printf into a string.
std::string ConfigFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The dialogues (1) and summaries.
int tezo_query_settings(dc_cmdline *cmd, ConfigInput &in);
void tezo_show_summary(const dc_cmdline &cmd);
// Makes the install root's data directory, where the collector writes, lead
// to the settings' data directory: nothing to do when it does already; else
// a symbolic link there takes the place of no entry, an older link or a
// directory without collector files (what that holds, the installation's
// samples, moves to the settings' data directory first). False (and `why`
// says why) when collector files or anything else stand there, or the link
// cannot be made.
bool tezo_link_data_directory(const dc_cmdline &cmd, std::string *why);
int nevu_query_settings(nevu_cmdline *cmd, ConfigInput &in);
void nevu_show_summary(const nevu_cmdline &cmd);

// A server list: comma-separated dotted quads of numbers 0 to 255.
bool ConfigValidServerList(const std::string &list);
// An application-data list: comma-separated existing absolute directories
// other than "/"; "" is valid (no access). On refusal `why` says which entry.
bool ConfigValidAppData(const std::string &list, std::string *why);

// The options of both programs: -in (2), -out (3), -update (3) and
// -verbose (4), each longer than its minimum.
struct ConfigOptions {
    std::string in, out, update_root;
    bool update = false;
    bool verbose = false;
};
// 0, or (after the message and the usage) 2 for an unknown word or a
// missing value.
int ConfigParseOptions(int argc, char **argv, const char *program, ConfigOptions *options);

// The programs, reading their answers from `in`; answer the exit status.
int TezoConfigureMain(int argc, char **argv, FILE *in);
int NevuConfigureMain(int argc, char **argv, FILE *in);

// The privilege hooks of the process lookup.
int priv_on();
int priv_off();
