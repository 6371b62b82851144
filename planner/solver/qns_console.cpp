// The solver console: a small command language that builds a queueing
// network by hand in the solver arrays, solves it with CsTransform and
// prints the class and centre table. Interactive at the "QNS> " prompt, or
// one-shot from a command file.
//
// Command words and keyword arguments are matched without regard to case;
// file names keep the case they were given in.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cs_solver.h"
#include "lib_text.h"
#include "lib_wholefile.h"

namespace {

// Sizes the console accepts: every chain adds a plane of centres x chains to
// the Linearizer tables, so the counts are kept within a few hundred MB.
constexpr int kQnsMaxClasses = 128;
constexpr int kQnsMaxCenters = 1024;
// Speeds are stored at indexes 1 to the processor count, so the highest count is one below the
// size of the table.
constexpr int kQnsMaxProcessors = CS_SPEED_ENTRIES - 1;
// Priority levels count from 0, which makes the highest one a step below the number of levels.
constexpr int kQnsMaxPriority = CS_PRIORITY_LEVELS - 1;
constexpr int kQnsMaxReadDepth = 8;
constexpr int kQnsLineSize = 1024;   // at most 1023 characters of a line are kept

// These codes link the command table to the switch in qns_run_line. QNS_EMPTY and QNS_UNKNOWN have
// no table row; CsQnsCommand returns them for a missing word and for one that matches nothing.
enum QnsCode : int {
    QNS_EMPTY = -1,
    QNS_QUIT = 0,
    QNS_READ = 1,
    QNS_WRITE = 2,
    QNS_CLASS = 3,
    QNS_CLTYPE = 4,
    QNS_CNTYPE = 5,
    QNS_NCLASS = 6,
    QNS_NCENTER = 7,
    QNS_ARRIVAL_RATE = 8,
    QNS_USERS = 9,
    QNS_CENTER = 10,
    QNS_SCHEDULE = 11,
    QNS_PLEVEL = 12,
    QNS_PROCESSOR = 13,
    QNS_LOADINGS = 14,
    QNS_PERFORMANCE = 15,
    QNS_SERVICE_TIME = 16,
    QNS_VISIT_RATIO = 17,
    QNS_LIST = 18,
    QNS_EFFECTIVE_RATES = 24,
    QNS_UNKNOWN = 999,
};

// A word matches a row when it is a leading part of name and has at least min letters. With min 2,
// "cl" selects class, while "clt" can only be cltype.
struct QnsKeyword {
    const char *name;
    int min;
    int code;
};

// The first matching row wins.
constexpr QnsKeyword qns_commands[] = {
    {"quit", 1, QNS_QUIT},
    {"exit", 2, QNS_QUIT},
    {"read", 1, QNS_READ},
    {"write", 1, QNS_WRITE},
    {"class", 2, QNS_CLASS},
    {"cltype", 3, QNS_CLTYPE},
    {"cntype", 3, QNS_CNTYPE},
    {"nclass", 3, QNS_NCLASS},
    {"ncenter", 3, QNS_NCENTER},
    {"arrival_rate", 3, QNS_ARRIVAL_RATE},
    {"users", 3, QNS_USERS},
    {"center", 3, QNS_CENTER},
    {"schedule", 3, QNS_SCHEDULE},
    {"plevel", 3, QNS_PLEVEL},
    {"processor", 4, QNS_PROCESSOR},
    {"loadings", 4, QNS_LOADINGS},
    {"performance", 4, QNS_PERFORMANCE},
    {"service_time", 4, QNS_SERVICE_TIME},
    {"visit_ratio", 4, QNS_VISIT_RATIO},
    {"list", 2, QNS_LIST},
    {"effective_rates", 3, QNS_EFFECTIVE_RATES},
};

// The server names differ only after "server_", so their minimum lengths reach past that point:
// "server_s" and "server_m" are enough, and "server_cp" is the shortest form of the third.
constexpr QnsKeyword qns_class_types[] = {
    {"open", 2, CS_OPEN},           {"closed", 3, CS_CLOSED},        {"server_st", 8, CS_SERVER_ST},
    {"server_mt", 8, CS_SERVER_MT}, {"server_cpu", 9, CS_SERVER_CPU},
};
// "delay" and "is" are two names for one type; a model file is written with DELAY for both.
constexpr QnsKeyword qns_center_types[] = {
    {"delay", 2, CS_DELAY}, {"is", 2, CS_DELAY}, {"li", 2, CS_LI}, {"ms", 2, CS_MS}, {"ld", 2, CS_LD},
};
constexpr QnsKeyword qns_schedules[] = {
    {"fcfs", 3, CS_FCFS}, {"priority", 3, CS_PRIORITY}, {"pdist", 3, CS_PDIST}, {"lcfs", 3, CS_LCFS},
};

// One instance serves the whole console. The network itself lives in the solver arrays, and this
// holds only what the commands need between lines.
struct QnsState {
    // Numbers start at 1. Zero means that no single class is selected, which some commands take as
    // all classes and others refuse. The same holds for cur_center.
    int cur_class = 0;
    int cur_center = 0;
    FILE *in = nullptr;    // replies and interactive commands (stdin when null)
    FILE *out = nullptr;   // messages and the console's report (stdout when null)
    // Counts the command files now being read, one inside the other.
    int read_depth = 0;
};
QnsState qns;

// The fallback is chosen at each call, so the console works without any stream having been set.
FILE *qns_in() { return qns.in ? qns.in : stdin; }
FILE *qns_out() { return qns.out ? qns.out : stdout; }

// One message as one line of the console's output.
void qns_say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void qns_say(const char *format, ...) {
    char text[kQnsLineSize * 2];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a message that would overflow the buffer, so a very long file name shortens
    // the text rather than running past its end.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    FILE *out = qns_out();
    std::fputs(text, out);
    const std::size_t n = std::strlen(text);
    // Callers may end a message with a newline or leave it out; one is added only when the last
    // character is not a newline already.
    if (n == 0 || text[n - 1] != '\n') std::fputc('\n', out);
    std::fflush(out);
}

// Reads one line into `line` (at most 1023 characters kept, the rest of a
// longer line dropped) without its line end. False at the end of the input.
bool qns_read_line(FILE *file, char *line) {
    if (!std::fgets(line, kQnsLineSize, file)) return false;
    std::size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') {
        line[--n] = '\0';
    } else {
        int ch;
        // Without this the tail of a long line would be read as the next command. A line of
        // exactly 1023 characters also comes here: its newline is still unread and is consumed at
        // once.
        while ((ch = std::fgetc(file)) != EOF && ch != '\n') {
        }
    }
    LibChompCarriageReturn(line);
    return true;
}

// Returns the code of the matching row, or -1 for an empty word, one that is too short, or one
// that fits no name. Callers can test for a negative result because no table code is negative.
int qns_match(std::string_view word, const QnsKeyword *table, std::size_t count) {
    if (word.empty()) return -1;
    // Lower-casing works in place, so it is done on a copy and the caller's word stays as typed.
    std::string lower(word);
    LibLCase(lower.data());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = table[i].name;
        // The upper length check refuses words that run past the name, so "readx" does not pass as
        // read.
        if (lower.size() >= static_cast<std::size_t>(table[i].min) && lower.size() <= name.size() &&
            name.compare(0, lower.size(), lower) == 0)
            return table[i].code;
    }
    return -1;
}

template <std::size_t N>
int qns_match(std::string_view word, const QnsKeyword (&table)[N]) {
    return qns_match(word, table, N);
}

// The whole text must be a number: "12x" is refused. On failure value is left alone, which lets
// callers keep an earlier setting.
bool qns_parse_int(const std::string &text, int *value) {
    if (text.empty()) return false;
    // strtol reports overflow through errno but does not clear it, so an old error would otherwise
    // make a good number fail.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The limit of one thousand million either way fits an int, so the narrowing below loses
    // nothing.
    if (errno != 0 || *end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    *value = static_cast<int>(v);
    return true;
}

bool qns_parse_double(const std::string &text, double *value) {
    if (text.empty()) return false;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod accepts "inf" and "nan" and turns 1e999 into infinity; the finite check keeps all of
    // these out of the solver arrays.
    if (*end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Prompts with `prompt` and reads a reply; false when the reply is empty.
bool qns_ask(const char *prompt, std::string *reply) {
    FILE *out = qns_out();
    std::fputs(prompt, out);
    std::fflush(out);
    char line[kQnsLineSize];
    // End of input looks like an empty reply. The prompting commands then keep their old values,
    // so their loops run to the end instead of waiting for more.
    if (!qns_read_line(qns_in(), line)) return false;
    LibTrim(line);
    *reply = line;
    return !reply->empty();
}

// ---------------------------------------------------------------------------
// Output files are written whole: into a temporary file beside the target,
// renamed over it at the end.

struct QnsOutput {
    // Borrowed either from whole or from the console stream, so it must not be closed through this
    // pointer.
    FILE *file = nullptr;
    LibWholeFile whole;   // open unless the output is the console
};

bool qns_is_console_name(const std::string &name) { return name.empty() || name == "TT:"; }

bool qns_open_output(const std::string &name, QnsOutput *output) {
    if (qns_is_console_name(name)) {
        output->file = qns_out();
        return true;
    }
    if (!output->whole.Open(name)) return false;
    output->file = output->whole.file();
    return true;
}

// Every successful qns_open_output needs this call. A console stream is only flushed and stays
// open, while a file reaches its final name here, so the result tells whether the output was
// really written.
bool qns_close_output(QnsOutput *output) {
    output->file = nullptr;
    if (!output->whole.is_open()) {
        std::fflush(qns_out());
        return true;
    }
    return output->whole.Commit();
}

// ---------------------------------------------------------------------------
// Network building.

// Grows the arrays to the console's counts; classes and centres that come
// into being get their defaults (a CLOSED class of priority 0, an FCFS
// single-server queue) and every class a serial weight of 1 at every centre.
void qns_grow(int classes, int centers) {
    // The old counts must be saved before the globals change, since the loops below use them to
    // tell new entries from existing ones.
    const int old_classes = nclass;
    const int old_centers = ncenter;
    nclass = classes;
    ncenter = centers;
    nmodelclass = nchain = nclass;
    // The arrays need room for the new counts before the defaults are stored. They are indexed
    // from 1, hence the extra element for ch_mem.
    CsModelAlloc(ncenter, nclass, nclass, model_last_centers, last_nmodelclass, model_last_classes);
    ch_mem.Grow(nclass + 1);
    CsRaiseHighWaterMarks();

    for (int k = old_classes + 1; k <= nclass; ++k) {
        cl_type[k] = CS_CLOSED;
        cl_pri[k] = 0;
        cl_mpl[k] = 0.0;
        cl_arr_rate[k] = 0.0;
        tfreq[k] = 1.0;
    }
    for (int c = old_centers + 1; c <= ncenter; ++c) {
        nproc[c] = 1;
        center_type[c] = CS_LI;
        qdisc[c] = CS_FCFS;
        for (int i = 0; i < CS_SPEED_ENTRIES; ++i) speed[c][i] = 0.0;
    }
    for (int c = 1; c <= ncenter; ++c) {
        for (int k = 1; k <= nclass; ++k) {
            // Pairs that existed before keep their loadings. Going from 2 to 3 classes with 4
            // centres fills only class 3 at centres 1 to 4; a new centre gets an entry for every
            // class.
            if (c <= old_centers && k <= old_classes) continue;
            cl_visits[c][k] = 0.0;
            cl_services[c][k] = 0.0;
            cl_serial[c][k] = 1.0;
        }
    }
}

// Every class its own chain, the closed ones first, and the solution.
void qns_solve() {
    // This has to come first: it sets nmodelclass, nchain and nclosed, which are passed to the
    // solver on the next line.
    CsQnsPrepareSolution();
    const CsConvergence solved = CsTransform(nullptr, nmodelclass, nchain, nclosed, ncenter);
    if (!solved.converged)
        qns_say("WARNING: the solution stopped at its iteration limit before it converged (%ld core iterations); "
                "its figures are not settled\n",
                solved.iterations);
}

}  // namespace

// Renumbers the chains from the present class types on every call, so type changes made since the
// last solution take effect without any further step.
void CsQnsPrepareSolution() {
    nmodelclass = nchain = nclass;
    ch_mem.Grow(nclass + 1);
    int chain = 0;
    // Anything that is not OPEN counts as closed here, the server types included. For OPEN,
    // CLOSED, OPEN this pass gives class 2 chain 1 and sets nclosed to 1; the next pass gives
    // classes 1 and 3 chains 2 and 3.
    for (int k = 1; k <= nclass; ++k)
        if (cl_type[k] != CS_OPEN) ch_mem[k] = ++chain;
    nclosed = chain;
    for (int k = 1; k <= nclass; ++k)
        if (cl_type[k] == CS_OPEN) ch_mem[k] = ++chain;
    for (int k = 1; k <= nclass; ++k) tfreq[k] = 1.0;
    CsModelAlloc(ncenter, nclass, nchain, model_last_centers, last_nmodelclass, model_last_classes);
    CsRaiseHighWaterMarks();
    sat_flag = 0;
}

namespace {

// Solves and writes the report to the named file (the console for none or
// "TT:"). 0 when the file cannot be written.
int qns_performance(const std::string &name) {
    QnsOutput output;
    // Opening before solving means that a name that cannot be opened is reported without running
    // the solver.
    if (!qns_open_output(name, &output)) {
        qns_say("ERROR: Cannot open file %s \n", name.c_str());
        return 0;
    }
    qns_solve();
    CsQnsReport(output.file, nclass, ncenter);
    // Writing can still fail at the final commit, so the report counts as done only after this
    // succeeds.
    if (!qns_close_output(&output)) {
        qns_say("ERROR: Cannot open file %s \n", name.c_str());
        return 0;
    }
    return 1;
}

// A class or centre number argument, checked against its count.
bool qns_number_arg(const std::string &arg, int count, bool is_class, int *value) {
    // value is assigned only after every check has passed, so a refused number leaves the current
    // selection as it was.
    int n = 0;
    if (!qns_parse_int(arg, &n)) {
        qns_say("ERROR: Unknown or Ambiguous parameter");
        return false;
    }
    if (count <= 0) {
        qns_say(is_class ? "ERROR: Class Not Defined" : "ERROR: Center Not Defined");
        return false;
    }
    // Zero is accepted on purpose: CLASS 0 or CENTER 0 drops the selection, and commands such as
    // CLTYPE then apply to all entries.
    if (n < 0 || n > count) {
        qns_say(is_class ? "ERROR: Class number must be in the range 0-%d" : "ERROR: Center number must be in the range 0-%d",
                count);
        return false;
    }
    *value = n;
    return true;
}

// With an argument this sets the type of the current class, or of every class when none is
// selected. Without one it prints the type, which needs a current class.
void qns_cmd_cltype(const std::string &arg) {
    if (nclass <= 0) return qns_say("ERROR: Classes not defined");
    if (!arg.empty()) {
        const int type = qns_match(arg, qns_class_types);
        if (type < 0) return qns_say("ERROR: Unknown or Ambiguous parameter");
        for (int k = 1; k <= nclass; ++k)
            if (qns.cur_class == 0 || qns.cur_class == k) cl_type[k] = type;
        return;
    }
    if (qns.cur_class == 0) return qns_say("ERROR: No Current Class");
    switch (cl_type[qns.cur_class]) {
    case CS_OPEN: return qns_say("Class Type is OPEN");
    case CS_CLOSED: return qns_say("Class Type is CLOSE");
    case CS_SERVER_ST: return qns_say("Class Type is SERVER_ST");
    case CS_SERVER_MT: return qns_say("Class Type is SERVER_MT");
    case CS_SERVER_CPU: return qns_say("Class Type is SERVER_CPU");
    default: return qns_say("ERROR: Unknown Class Type");
    }
}

// Works on centres as qns_cmd_cltype does on classes: an argument sets one or all, and no argument
// prints the current one.
void qns_cmd_cntype(const std::string &arg) {
    if (ncenter <= 0) return qns_say("ERROR: Centers not defined");
    if (!arg.empty()) {
        const int type = qns_match(arg, qns_center_types);
        if (type < 0) return qns_say("ERROR: Unknown or Ambiguous parameter");
        for (int c = 1; c <= ncenter; ++c)
            if (qns.cur_center == 0 || qns.cur_center == c) center_type[c] = type;
        return;
    }
    if (qns.cur_center == 0) return qns_say("ERROR: No Current center");
    switch (center_type[qns.cur_center]) {
    case CS_DELAY: return qns_say("center Type is DELAY");
    case CS_LI: return qns_say("center Type is LI");
    case CS_MS: return qns_say("center Type is MS");
    case CS_LD: return qns_say("center Type is LD");
    default: return qns_say("ERROR: Unknown center Type");
    }
}

void qns_cmd_count(const std::string &arg, bool classes) {
    if (arg.empty()) return qns_say("ERROR: Arguments missing");
    int n = 0;
    if (!qns_parse_int(arg, &n)) return qns_say("ERROR: Unknown or Ambiguous parameter");
    const int limit = classes ? kQnsMaxClasses : kQnsMaxCenters;
    if (n > limit)
        return qns_say(classes ? "ERROR: Number of classes must be in the range 1-%d"
                               : "ERROR: Number of centers must be in the range 1-%d",
                       limit);
    // The network only grows. A count at or below the present one changes nothing, so NCLASS 2
    // after NCLASS 5 leaves five classes.
    if (classes && n > nclass) qns_grow(n, ncenter);
    if (!classes && n > ncenter) qns_grow(nclass, n);
}

// ARRIVAL_RATE and USERS: the rate of an OPEN class, the population of a
// CLOSED one.
void qns_cmd_load(const std::string &arg, bool rate) {
    if (nclass <= 0) return qns_say("ERROR: Class Not Defined");
    const int type = rate ? CS_OPEN : CS_CLOSED;
    // A reference picks the array once, so the code below serves both commands and writes straight
    // into the solver's data.
    CsVector<double> &value = rate ? cl_arr_rate : cl_mpl;
    const char *negative = rate ? "ERROR: Negative arrival rate found" : "ERROR: Negative number of job found";
    // With no class selected the argument is not used. Each class of the matching type is prompted
    // for in turn, and an empty or refused reply keeps its old value.
    if (qns.cur_class == 0) {
        for (int k = 1; k <= nclass; ++k) {
            if (cl_type[k] != type) continue;
            char prompt[128];
            std::snprintf(prompt, sizeof prompt, rate ? "CLASS %d  ARRIVAL RATE = (%f) " : "CLASS %d  USERS = (%f) ",
                          k, value[k]);
            std::string reply;
            // Replies come from the console's input stream even when the command itself was read
            // from a command file.
            if (!qns_ask(prompt, &reply)) continue;
            double v = 0.0;
            if (!qns_parse_double(reply, &v)) qns_say("ERROR: Unknown or Ambiguous parameter");
            else if (v < 0.0) qns_say("%s", negative);
            else value[k] = v;
        }
        return;
    }
    const int k = qns.cur_class;
    if (arg.empty()) {
        if (cl_type[k] != type) return qns_say(rate ? "ERROR: Class type not transaction" : "ERROR: Class type not CLOSED");
        return qns_say(rate ? "CLASS %d  ARRIVAL RATE = %f \n " : "CLASS %d  USERS = %f \n ", k, value[k]);
    }
    double v = 0.0;
    if (!qns_parse_double(arg, &v)) return qns_say("ERROR: Unknown or Ambiguous parameter");
    if (v < 0.0) return qns_say("%s", negative);
    // Giving a load to the current class also fixes its type: USERS 5 on an OPEN class makes it
    // CLOSED with a population of 5.
    cl_type[k] = type;
    value[k] = v;
}

void qns_cmd_schedule(const std::string &arg) {
    // Unlike CNTYPE, this command has no form for all centres, so a current centre is required
    // both to set and to print.
    if (qns.cur_center == 0) return qns_say("ERROR: No current center");
    if (!arg.empty()) {
        const int disc = qns_match(arg, qns_schedules);
        if (disc < 0) return qns_say("ERROR: Unknown or Ambiguous parameter");
        qdisc[qns.cur_center] = disc;
        return;
    }
    switch (qdisc[qns.cur_center]) {
    case CS_FCFS: return qns_say("schedule type is FCFS");
    case CS_PRIORITY: return qns_say("schedule type is PRIORITY");
    case CS_PDIST: return qns_say("schedule type is PRIORITY DISTRIBUTION");
    case CS_LCFS: return qns_say("schedule type is LCFS");
    default: return qns_say("ERROR: Center type is Unknown");
    }
}

// A priority level reply or argument; false (with the message) when refused.
bool qns_priority_value(const std::string &text, int *value) {
    // Both ways of setting a priority pass through here, so a level is stored only when it lies
    // between 0 and kQnsMaxPriority.
    int v = 0;
    if (!qns_parse_int(text, &v)) {
        qns_say("ERROR: Unknown or Ambiguous parameter");
        return false;
    }
    if (v < 0) {
        qns_say("ERROR: Negative priority  found");
        return false;
    }
    if (v > kQnsMaxPriority) {
        qns_say("ERROR: Priority level must be in the range 0-%d", kQnsMaxPriority);
        return false;
    }
    *value = v;
    return true;
}

void qns_cmd_plevel(const std::string &arg) {
    if (nclass <= 0) return qns_say("ERROR: Class Not Defined");
    // Without a current class every class is prompted for, whatever its type. The stored level is
    // shown in brackets and stays when the reply is empty or refused.
    if (qns.cur_class == 0) {
        for (int k = 1; k <= nclass; ++k) {
            char prompt[128];
            std::snprintf(prompt, sizeof prompt, "CLASS %d  PRIORITY LEVEL = (%d) ", k, cl_pri[k]);
            std::string reply;
            int v = 0;
            if (qns_ask(prompt, &reply) && qns_priority_value(reply, &v)) cl_pri[k] = v;
        }
        return;
    }
    int v = 0;
    if (!arg.empty() && qns_priority_value(arg, &v)) cl_pri[qns.cur_class] = v;
}

void qns_cmd_processor(const std::string &arg) {
    if (arg.empty()) return qns_say("ERROR: Arguments missing");
    if (qns.cur_center == 0) return qns_say("ERROR: No Current Center");
    int n = 0;
    // A failed parse leaves n at 0 and gives the same message as a number out of range.
    if (!qns_parse_int(arg, &n) || n < 1 || n > kQnsMaxProcessors)
        return qns_say("ERROR: Number of processors must be in the range 1-%d", kQnsMaxProcessors);
    const int c = qns.cur_center;
    nproc[c] = n;
    // One server is a single queue as it stands; more make a multi-server
    // centre. So a model file read back keeps the centre types it was
    // written with.
    if (n > 1) center_type[c] = CS_MS;
    // With i jobs present, i processors work, up to n: four processors get speeds 1, 2, 3 and 4.
    // Entries above n are not touched.
    for (int i = 1; i <= n; ++i) speed[c][i] = i;
}

// A service time or visit count; false (with the message) when refused.
bool qns_loading_value(const std::string &text, bool service, double *value) {
    // Zero is allowed for both quantities, while negative and non-finite numbers are refused. As
    // value is set only on success, callers can store it whenever this returns true.
    double v = 0.0;
    if (!qns_parse_double(text, &v)) {
        qns_say("ERROR: Unknown or ambiguos arguments");
        return false;
    }
    if (v < 0.0) {
        qns_say(service ? "ERROR: Negative Service time found" : "ERROR: Negative visit ratio found");
        return false;
    }
    *value = v;
    return true;
}

void qns_cmd_loadings() {
    if (ncenter <= 0) return qns_say("ERROR: Centers not defined");
    if (nclass <= 0) return qns_say("ERROR: Classes not defined");
    // Visits each pair of centre and class that fits the current selection. With 2 centres, 3
    // classes and nothing selected that makes 6 pairs and 12 prompts; an empty reply leaves the
    // figure shown in brackets.
    for (int c = 1; c <= ncenter; ++c) {
        if (qns.cur_center != 0 && qns.cur_center != c) continue;
        for (int k = 1; k <= nclass; ++k) {
            if (qns.cur_class != 0 && qns.cur_class != k) continue;
            std::fprintf(qns_out(), "CENTER %d CLASS %d\n", c, k);
            char prompt[128];
            std::string reply;
            double v = 0.0;
            std::snprintf(prompt, sizeof prompt, "SERVICES = (%f) ", cl_services[c][k]);
            if (qns_ask(prompt, &reply) && qns_loading_value(reply, true, &v)) cl_services[c][k] = v;
            std::snprintf(prompt, sizeof prompt, "VISIT COUNT = (%f) ", cl_visits[c][k]);
            if (qns_ask(prompt, &reply) && qns_loading_value(reply, false, &v)) cl_visits[c][k] = v;
        }
    }
}

void qns_cmd_loading(const std::string &arg, bool service) {
    if (arg.empty()) return qns_say("ERROR: Unknown or ambiguos arguments");
    // This form sets a single cell, so it needs both a current class and a current centre;
    // LOADINGS is the one that covers several.
    if (qns.cur_class == 0) return qns_say("ERROR: Class Not Defined");
    if (qns.cur_center == 0) return qns_say("ERROR: Center Not Defined");
    double v = 0.0;
    if (!qns_loading_value(arg, service, &v)) return;
    (service ? cl_services : cl_visits)[qns.cur_center][qns.cur_class] = v;
}

// The words of a command line: up to three, split at blanks and tabs.
std::vector<std::string> qns_words(const char *line) {
    std::vector<std::string> words;
    const char *p = line;
    // The limit keeps long lines cheap to split: only the command and its first argument are used,
    // and whatever follows on the line is ignored.
    while (*p && words.size() < 3) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        const char *start = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        words.emplace_back(start, p);
    }
    return words;
}

// Runs one command line. False when it asks to leave (QUIT or EXIT).
bool qns_run_line(const char *line, bool in_file) {
    // Most outcomes return true, including errors and unknown words, so a bad line does not end
    // the session or the command file.
    const std::vector<std::string> words = qns_words(line);
    if (words.empty()) return true;
    // File names keep their case; everything else is compared in capitals.
    const std::string name_arg = words.size() > 1 ? words[1] : std::string();
    // Two copies of the argument are kept, since upper-casing the only one would change the names
    // handed to READ, WRITE and PERFORMANCE.
    std::string arg = name_arg;
    LibUCase(arg.data());

    switch (CsQnsCommand(words[0].c_str())) {
    case QNS_EMPTY: return true;
    case QNS_QUIT: return false;
    case QNS_READ:
        if (name_arg.empty()) qns_say("ERROR: Arguments missing");
        else CsQnsReadFile(name_arg.c_str());
        return true;
    case QNS_WRITE:
        if (name_arg.empty()) qns_say("ERROR: Arguments missing");
        else CsQnsWriteFile(name_arg.c_str());
        return true;
    case QNS_CLASS:
        // The result is not needed: a refused number has been reported already and leaves
        // cur_class unchanged. Without an argument the number is printed only for lines from a
        // command file.
        if (!arg.empty()) qns_number_arg(arg, nclass, true, &qns.cur_class);
        else if (in_file) qns_say("cur_class is %d\n", qns.cur_class);
        return true;
    case QNS_CLTYPE: qns_cmd_cltype(arg); return true;
    case QNS_CNTYPE: qns_cmd_cntype(arg); return true;
    case QNS_NCLASS: qns_cmd_count(arg, true); return true;
    case QNS_NCENTER: qns_cmd_count(arg, false); return true;
    case QNS_ARRIVAL_RATE: qns_cmd_load(arg, true); return true;
    case QNS_USERS: qns_cmd_load(arg, false); return true;
    case QNS_CENTER:
        if (!arg.empty()) qns_number_arg(arg, ncenter, false, &qns.cur_center);
        else if (in_file) qns_say("cur_center is %d\n", qns.cur_center);
        return true;
    case QNS_SCHEDULE: qns_cmd_schedule(arg); return true;
    case QNS_PLEVEL: qns_cmd_plevel(arg); return true;
    case QNS_PROCESSOR: qns_cmd_processor(arg); return true;
    case QNS_LOADINGS: qns_cmd_loadings(); return true;
    // A given name gets the suffix ".RPT", while no name stays empty and sends the report to the
    // console.
    case QNS_PERFORMANCE: qns_performance(name_arg.empty() ? std::string() : name_arg + ".RPT"); return true;
    case QNS_SERVICE_TIME: qns_cmd_loading(arg, true); return true;
    case QNS_VISIT_RATIO: qns_cmd_loading(arg, false); return true;
    case QNS_LIST: CsQnsHelp(); return true;
    // Accepted without any action, so that a model file with this line can be read. PROCESSOR,
    // which stands before it there, has already set the speeds.
    case QNS_EFFECTIVE_RATES: return true;
    default: qns_say("Unknown Command"); return true;
    }
}

// The model file name: the given name without its suffix, then ".mod". Only
// the last part of a path can carry a suffix.
std::string qns_model_file_name(const std::string &name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    // "net.old" becomes "net.mod", but "a.b/net" becomes "a.b/net.mod" because its dot belongs to
    // the directory. A dot right after the slash starts a name, so "dir/.net" becomes
    // "dir/.net.mod".
    const bool has_suffix = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (has_suffix ? name.substr(0, dot) : name) + ".mod";
}

// The words written here must be ones that qns_center_types accepts, as the model file is read
// back through CNTYPE. A type without a case is written as LI.
const char *qns_center_type_word(int type) {
    switch (type) {
    case CS_DELAY: return "DELAY";
    case CS_MS: return "MS";
    case CS_LD: return "LD";
    default: return "LI";
    }
}

// Each word has to match a row of qns_schedules, for the same reason.
const char *qns_schedule_word(int disc) {
    switch (disc) {
    case CS_PRIORITY: return "PRIORITY";
    case CS_PDIST: return "PDIST";
    case CS_LCFS: return "LCFS";
    default: return "FCFS";
    }
}

// These words go through qns_class_types on reading; CLOSED also stands for any type without a
// case.
const char *qns_class_type_word(int type) {
    switch (type) {
    case CS_OPEN: return "OPEN";
    case CS_SERVER_MT: return "SERVER_MT";
    case CS_SERVER_ST: return "SERVER_ST";
    case CS_SERVER_CPU: return "SERVER_CPU";
    default: return "CLOSED";
    }
}

// Writes the model as console commands, so CsQnsReadFile can load it. The order matters: the
// counts come first because CENTER and CLASS refuse numbers above them, and each selection comes
// before the lines that act on it.
void qns_write_model(FILE *f) {
    std::fprintf(f, "NCLASS %d\n", nclass);
    std::fprintf(f, "NCENTER %d\n", ncenter);
    for (int c = 1; c <= ncenter; ++c) {
        std::fprintf(f, "CENTER %d\n", c);
        std::fprintf(f, "CNTYPE %s\n", qns_center_type_word(center_type[c]));
        std::fprintf(f, "SCHED %s\n", qns_schedule_word(qdisc[c]));
        std::fprintf(f, "PROCESSOR %d\n", nproc[c]);
        if (nproc[c] > 1) {
            std::fputs("EFFECTIVE_RATES ", f);
            // The second bound keeps the index inside the speed table even if nproc holds more
            // than the console itself would accept.
            for (int i = 1; i <= nproc[c] && i < CS_SPEED_ENTRIES; ++i) std::fprintf(f, "%f ", speed[c][i]);
            std::fputc('\n', f);
        }
    }
    for (int k = 1; k <= nclass; ++k) {
        std::fprintf(f, "CLASS %d\n", k);
        std::fprintf(f, "PLEVEL %d\n", cl_pri[k]);
        std::fprintf(f, "CLTYPE %s\n", qns_class_type_word(cl_type[k]));
        if (cl_type[k] == CS_OPEN) std::fprintf(f, "ARRIVAL_RATE %f\n", cl_arr_rate[k]);
        else std::fprintf(f, "USERS %f\n", cl_mpl[k]);
    }
    for (int c = 1; c <= ncenter; ++c) {
        for (int k = 1; k <= nclass; ++k) {
            // Both selections are repeated for each pair, because SERVICE_TIME and VISIT_RATIO
            // store into the cell of the current centre and class.
            std::fprintf(f, "CENTER %d\n", c);
            std::fprintf(f, "CLASS %d\n", k);
            std::fprintf(f, "SERVICE_TIME  %f\n", cl_services[c][k]);
            std::fprintf(f, "VISIT_RATIO  %f\n", cl_visits[c][k]);
        }
    }
}

void qns_interactive() {
    char line[kQnsLineSize];
    for (;;) {
        std::fputs("QNS>  ", qns_out());
        std::fflush(qns_out());
        // The loop ends at the end of input just as it does on QUIT, so piped input needs no
        // closing command.
        if (!qns_read_line(qns_in(), line)) break;
        LibTrim(line);
        if (!qns_run_line(line, false)) break;
    }
}

}  // namespace

// Null and empty words are told apart from unknown ones, because a blank command is passed over
// silently while an unknown one gets a message.
int CsQnsCommand(const char *word) {
    if (!word || !*word) return QNS_EMPTY;
    const int code = qns_match(word, qns_commands);
    return code < 0 ? QNS_UNKNOWN : code;
}

// Returns 1 once the file has been opened and read, even if some of its commands were refused; 0
// means it could not be opened or was nested too deeply.
int CsQnsReadFile(const char *name) {
    // Stops a file that reads itself, directly or through others: eight levels may be open at
    // once, and the ninth is refused with a message.
    if (qns.read_depth >= kQnsMaxReadDepth) {
        qns_say("ERROR: Command files nested too deeply at %s", name);
        return 0;
    }
    FILE *file = std::fopen(name, "r");
    if (!file) {
        qns_say("ERROR:  cannot open file %s", name);
        return 0;
    }
    ++qns.read_depth;
    char line[kQnsLineSize];
    while (qns_read_line(file, line)) {
        LibTrim(line);
        // QUIT ends only the file it stands in. The READ that started it still returns true, so
        // the calling file or the prompt goes on with its next line.
        if (!qns_run_line(line, true)) break;
    }
    --qns.read_depth;
    std::fclose(file);
    return 1;
}

int CsQnsWriteFile(const char *name) {
    // The message and the open call both use the name with its suffix, so the user sees the file
    // that is really written. A null name is treated as empty.
    const std::string path = qns_model_file_name(name ? name : "");
    QnsOutput output;
    if (!qns_open_output(path, &output)) {
        qns_say("ERROR: Cannot open file %s \n", path.c_str());
        return 0;
    }
    qns_write_model(output.file);
    if (!qns_close_output(&output)) {
        qns_say("ERROR: Cannot open file %s \n", path.c_str());
        return 0;
    }
    qns_say("WRITE COMPLETE on %s\n", path.c_str());
    return 1;
}

// Prints what the arrays hold and solves nothing, so a solution has to come first for the result
// columns to match the inputs.
void CsQnsReport(FILE *f, int classes, int centers) {
    std::fputs("Class      mpl          arr_rate\n", f);
    std::fputs("_____      ___          ________\n", f);
    for (int k = 1; k <= classes; ++k) std::fprintf(f, " %2d      %8.4f      %8.4f \n", k, cl_mpl[k], cl_arr_rate[k]);
    std::fputs("\n\nCl      Cn      V           S           R             U           Q          X   \n", f);
    std::fputs("--      ---    ------     ------      ------      ------      ------      ------\n", f);
    for (int k = 1; k <= classes; ++k) {
        for (int c = 1; c <= centers; ++c) {
            // The arrays are indexed by centre first, although the table runs by class. The R
            // column is cl_wait times the visits: a wait of 0.05 with 4 visits prints 0.2000.
            std::fprintf(f, " %2d     %2d  %10.4f   %10.4f  %10.4f  %10.4f    %10.4f   %10.4f \n", k, c,
                         cl_visits[c][k], cl_services[c][k], cl_wait[c][k] * cl_visits[c][k], cl_util[c][k],
                         cl_qlen[c][k], cl_tpt[c][k]);
        }
    }
}

void CsQnsHelp() {
    qns_say("QUIT\t\tEXIT\t\tREAD\t\tWRITE");
    qns_say("CLASS\t\tCLTYPE\t\tCENTER\t\tCNTYPE");
    qns_say("NCLASS        NCENTER         ARRIVAL_RATE    USERS");
    qns_say("SCHEDULE\tPLEVEL\t\tPROCESSOR\tLOADINGS");
    qns_say("PERFORMANCE\tSERVICE_TIME\tVISIT_RATIO\tLIST");
    qns_say("EFFECTIVE_RATES");
}

void CsQnsSetStreams(FILE *in, FILE *out) {
    // The streams remain the caller's: they are not closed here and must stay open while the
    // console uses them. Passing null goes back to stdin or stdout.
    qns.in = in;
    qns.out = out;
}

void CsQnsResetState() {
    // Clears the selection and the nesting count only; the streams and the network in the solver
    // arrays stay as they are.
    qns.cur_class = 0;
    qns.cur_center = 0;
    qns.read_depth = 0;
}

// Without an input name this runs the prompt and returns 1 when it ends. With one it runs the
// command file, then solves and reports, so the file needs no PERFORMANCE line of its own.
int Driver(const char *input_name, const char *output_name) {
    qns.cur_class = 0;
    qns.cur_center = 0;
    if (!input_name || !*input_name) {
        qns_interactive();
        return 1;
    }
    // Only a file that cannot be read stops here. Refused commands inside it do not, and the
    // network is solved as far as it was built.
    if (!CsQnsReadFile(input_name)) return 0;
    return qns_performance(output_name ? output_name : "");
}
