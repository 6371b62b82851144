// Alert definitions and checks: the server's definitions per client, the
// check of every definition against the metric tree each alert interval,
// the alerts queued when a condition has held long enough (and the notice
// when it stops holding), and the <ALERTS> reply.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rta_agent.h"
#include "rta_alerts.h"
#include "rta_requests.h"

// Turns each client's condition texts into definitions bound to metric tree leaves, tests them and
// queues the results as alerts until that client fetches them. rtal_expdef_action fills
// Expdef_list, rtal_checkexp reads each bound metric and passes the outcome to CheckForAlert,
// which keeps the running state in the definition and puts copies on Alert_list, and
// rtal_getalert_action empties that list per client. A definition only borrows its leaf's
// description, while a queued alert owns a copy and outlives the leaf. Where both lists are
// locked, expdef_mutex comes first and alert_mutex second.
std::vector<std::unique_ptr<ExceptionObject>> Expdef_list;   // guarded by expdef_mutex
std::vector<std::unique_ptr<ExceptionObject>> Alert_list;    // guarded by alert_mutex

namespace {

// Time comes through a pointer so that RtaSetAlertClock can replace it; hold times and alert times
// are both taken from here, so they stay comparable.
time_t (*alert_clock)() = [] { return time(nullptr); };

// The environment is read at each call and only the exact text "1" turns the detail on; it adds
// log lines and has no effect on which alerts are raised.
bool alert_detail() {
    const char *v = std::getenv("RTA_VERBOSE_ALERTS");
    return v && std::strcmp(v, "1") == 0;
}

// The array size is deduced from the destination, so a text too long for its field is cut to N - 1
// characters and the result is terminated in every case. A pointer does not compile here, which
// keeps the size from being lost.
template <std::size_t N>
void alert_copy(char (&dest)[N], std::string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// The fields of one definition line, split at "::"; the description is the
// rest of the line after the sixth separator, line end included.
struct AlertFields {
    std::string exp_name, metric_name, condition, description;
    double limit = 0;
    int hours = 0, minutes = 0;
};

// For "high::cpu->util::>::90::0::5::CPU busy" the loop cuts six parts, giving limit 90, hours 0
// and minutes 5, and leaves "CPU busy" as the rest. Since cutting stops after six, a "::" inside
// the description stays part of it.
AlertFields alert_parse(const std::string &line) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (parts.size() < 6) {
        const std::size_t sep = line.find("::", at);
        if (sep == std::string::npos) break;
        parts.push_back(line.substr(at, sep - at));
        at = sep + 2;
    }
    std::string rest = line.substr(std::min(at, line.size()));
    AlertFields f;
    if (parts.size() < 6) {
        // Fewer separators: the last field runs to the line end.
        std::string last = rest;
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
        // "high::cpu->util::>::90::0::5" has five separators, so the loop yields five parts and
        // the "5" is added here as the sixth, with an empty description. The line end is stripped
        // first because this field would otherwise carry it.
        parts.push_back(last);
        rest.clear();
    }
    // Missing fields become empty texts, which the number conversions below read as 0, so a short
    // line still yields a complete set of fields.
    parts.resize(6);
    f.exp_name = parts[0];
    f.metric_name = parts[1];
    f.condition = parts[2];
    f.limit = std::strtod(parts[3].c_str(), nullptr);
    f.hours = static_cast<int>(std::strtol(parts[4].c_str(), nullptr, 10));
    f.minutes = static_cast<int>(std::strtol(parts[5].c_str(), nullptr, 10));
    // The description is capped at 255 characters here, before alert_copy fits it to its field.
    f.description = rest.substr(0, 255);
    return f;
}

// Builds a definition that has not been satisfied yet. The metric pointer is borrowed from the
// tree and not copied, so callers look the leaf up and call this under tree_mutex. The name is
// passed separately because a wildcard line stores the leaf's own name, not the pattern.
std::unique_ptr<ExceptionObject> alert_definition(const AlertFields &f, const char *client, MetricDescription *metric,
                                                  std::string_view metric_name) {
    auto def = std::make_unique<ExceptionObject>();
    alert_copy(def->exp_name, f.exp_name);
    alert_copy(def->metric_name, metric_name);
    alert_copy(def->description, f.description);
    alert_copy(def->condition, f.condition);
    alert_copy(def->client, client);
    def->hours = f.hours;
    def->minutes = f.minutes;
    // Kept in seconds to compare directly with clock differences: 1 hour and 30 minutes give 3600
    // + 1800 = 5400. With 0 the first check that holds already raises the alert.
    def->duration = f.hours * 3600 + f.minutes * 60;
    def->limit = f.limit;
    // 1 means the next long enough hold raises an alert; CheckForAlert sets it to 0 once raised
    // and back to 1 when the condition ends.
    def->armed = 1;
    def->metric = metric;
    return def;
}

// Carries the definition's fields, the limit and the results through the single void pointer that
// a tree visitor receives.
struct AlertLeafWalk {
    const AlertFields *fields;
    const char *client;
    std::size_t room;   // definitions the client may still be given
    bool full;          // a leaf found no room
    std::vector<std::unique_ptr<ExceptionObject>> made;
};

// A visitor cannot stop the traversal, so once full is set the remaining calls return at once.
// Exactly reaching the room is allowed; only one more node with a description sets full.
void alert_leaf(treeNode *node, void *argument) {
    auto *walk = static_cast<AlertLeafWalk *>(argument);
    if (!node->desc || walk->full) return;
    if (walk->made.size() >= walk->room) {
        walk->full = true;
        return;
    }
    walk->made.push_back(alert_definition(*walk->fields, walk->client, node->desc, node->desc->name));
}

// Reads the value of one metric: the sum over its instances. False when the
// definition is not to be evaluated.
bool alert_value(const MetricDescription *m, double &value) {
    // Two instances with the values 30 and 45 give 75, and it is this sum that the limit is
    // compared with.
    value = 0.0;
    bool last_had_record = false;
    void *data = nullptr;
    for (int more = rta_list::GetFirstItem(m->instances, &data); more && data;
         more = rta_list::GetNextItem(m->instances, &data)) {
        const auto *base = static_cast<const MetricBase *>(data);
        last_had_record = base->record != nullptr;
        if (!base->record) {
            RTDCAppendLog("NEVURTA-E-NODAT: NULL base for %s, skipping it...\n", m->name);
            continue;
        }
        // value_field is a byte position in the record, and the value type decides how many bytes
        // are read there. The values are copied out with memcpy because the position need not be
        // aligned for the type.
        const char *at = static_cast<const char *>(base->record) + m->value_field;
        switch (m->value_type) {
        case RT_INT:
        case RT_HEX: {
            int32_t v;
            std::memcpy(&v, at, sizeof v);
            value += v;
            break;
        }
        case RT_LONG:
        case RT_LONGLONG: {
            int64_t v;
            std::memcpy(&v, at, sizeof v);
            value += static_cast<double>(v);
            break;
        }
        case RT_DOUBLE: {
            double v;
            std::memcpy(&v, at, sizeof v);
            value += v;
            break;
        }
        case RT_FLOAT: {
            float v;
            std::memcpy(&v, at, sizeof v);
            value += v;
            break;
        }
        case RT_SHORT: {
            int16_t v;
            std::memcpy(&v, at, sizeof v);
            value += v;
            break;
        }
        // These types have no numeric value to sum, so they add nothing but are still known types
        // and do not reach the log line below.
        case RT_STRING:
        case RT_KEY_INT:
        case RT_KEY_STRING:
        case RT_KEY_HEX:
            break;
        default:
            RTDCAppendLog("rtal_checkexp: unknown data type \n");
            break;
        }
    }
    // Key rows, whose kind is not 1, are not evaluated, and neither is a metric without instances,
    // since the flag then keeps its initial false.
    return m->kind == 1 && last_had_record;
}

// Queues a copy of a definition (alert_mutex held by the caller or not).
bool alert_queue(const ExceptionObject &def) {
    // The copy is made before alert_mutex is taken, so the lock covers just the append.
    std::unique_ptr<ExceptionObject> alert;
    if (!AllocateExceptionObject(def, alert)) return false;
    std::lock_guard lock(alert_mutex);
    Alert_list.push_back(std::move(alert));
    return true;
}

}  // namespace

// A null clock puts the system time back.
void RtaSetAlertClock(time_t (*clock)()) {
    alert_clock = clock ? clock : [] { return time(nullptr); };
}

// Both locks are held together so that no check can queue an alert between the two clears.
void RtaResetAlerts() {
    std::lock_guard e(expdef_mutex);
    std::lock_guard a(alert_mutex);
    Expdef_list.clear();
    Alert_list.clear();
}

// Makes the entry for the alert queue. The average, extremes and alert time of the definition are
// kept as the result, while the counters of the running hold are cleared.
int AllocateExceptionObject(const ExceptionObject &def, std::unique_ptr<ExceptionObject> &out) {
    out = std::make_unique<ExceptionObject>(def);
    out->satisfied = 0;
    out->last_time = 0;
    out->owned_metric.reset();
    out->metric = nullptr;
    if (def.metric) {
        // The description is copied because the tree may free the leaf while the alert still waits
        // for its client. Pointing metric at the owned copy lets readers use the same field for
        // definitions and alerts.
        out->owned_metric = std::make_unique<MetricDescription>(*def.metric);
        out->owned_metric->instances = nullptr;   // the copy names the metric; it holds no values
        out->metric = out->owned_metric.get();
    }
    return 1;
}

// Written out because the owned_metric pointer cannot be copied; it starts empty here and metric
// still points where the source's does until AllocateExceptionObject replaces it. A field added to
// the type must be added here too, or copies lose its value.
ExceptionObject::ExceptionObject(const ExceptionObject &o)
    : metric(o.metric), hours(o.hours), minutes(o.minutes), duration(o.duration), satisfied(o.satisfied),
      armed(o.armed), first_time(o.first_time), alert_time(o.alert_time), last_time(o.last_time), average(o.average),
      minimum(o.minimum), maximum(o.maximum), sum(o.sum), limit(o.limit), minimum_set(o.minimum_set) {
    std::memcpy(exp_name, o.exp_name, sizeof exp_name);
    std::memcpy(metric_name, o.metric_name, sizeof metric_name);
    std::memcpy(description, o.description, sizeof description);
    std::memcpy(condition, o.condition, sizeof condition);
    std::memcpy(client, o.client, sizeof client);
}

// Reads definition lines up to the closing tag, binding each to one leaf or, with "*", to the
// leaves below a prefix. Returns true when definitions were put in place, even if a failed search
// ended the request early, and false when the client's earlier list was left as it was.
bool rtal_expdef_action(RtaLineReader &in, const char *client) {
    // The request's definitions are gathered first and put in place of the
    // client's earlier ones at the end; a refused request leaves those.
    std::vector<std::unique_ptr<ExceptionObject>> made;
    bool refused = false;
    // Puts the gathered definitions in place of the client's earlier ones.
    const auto take = [&] {
        // Removal and insertion happen under one lock, so a check sees either the old set or the
        // new one. The new definitions start with fresh counters, so a hold that was running
        // begins again; alerts already queued stay.
        std::lock_guard lock(expdef_mutex);
        if (verbose_flag) RTDCAppendLog("NEVURTA-I-EXPDEF:    remove all entries from existing expdef list\n");
        std::erase_if(Expdef_list, [&](const auto &d) { return std::strcmp(d->client, client) == 0; });
        for (auto &d : made) Expdef_list.push_back(std::move(d));
    };
    if (verbose_flag) RTDCAppendLog("NEVURTA-I-EXPDEF:    parse new list\n");
    std::string line;
    bool ended = false;
    while (!refused && in.ReadLine(line, 512)) {
        if (line.find("</EXPDEF>") != std::string::npos) {
            ended = true;
            break;
        }
        if (verbose_flag) RTDCAppendLog("NEVURTA-I-EXPDEF:    read: %s\n", line.c_str());
        const AlertFields f = alert_parse(line);
        // Without a "*" the name must match one node, and the definition keeps the name as the
        // client wrote it.
        if (f.metric_name.find('*') == std::string::npos) {
            if (verbose_flag) RTDCAppendLog("%-20s add  '%s' to expdef list\n", "NEVURTA-I-EXPDEF:", f.metric_name.c_str());
            // Tested before the search, so made never grows past the limit; the subtraction that
            // computes the room for a wildcard relies on this.
            if (made.size() >= RTA_DEFINITIONS_PER_CLIENT) {
                refused = true;
                break;
            }
            // The leaf is found and the definition stored under tree_mutex, so
            // the leaf cannot go in between.
            std::lock_guard tree(tree_mutex);
            treeNode *node = nullptr;
            if (!SearchDescriptionLocked(f.metric_name.c_str(), Metric_Tree, &node)) {
                RTDCAppendLog(" Expdef Action : search for %s failed\n", f.metric_name.c_str());
                // tree_mutex is still held here and take locks expdef_mutex, which follows the
                // tree, expdef order. What was gathered before the failed name replaces the
                // client's earlier definitions.
                take();   // the rest of the request is not taken
                return true;
            }
            if (verbose_flag)
                RTDCAppendLog(" Expdef Action: search for  %s returned  %s \n", f.metric_name.c_str(), node->desc->name);
            made.push_back(alert_definition(f, client, node->desc, f.metric_name));
            continue;
        }
        if (verbose_flag) RTDCAppendLog("NEVURTA-I-EXPDEF:   add %s (NOT leaf)\n", f.metric_name.c_str());
        std::vector<std::string> pieces;
        CreateTokenList(f.metric_name, pieces);
        // The prefix grows piece by piece until a "*" is met. "host->process->*" starts with
        // "host", becomes "host->process" at the second piece, and the third then adds what lies
        // below that node.
        std::string prefix = (!pieces.empty() && pieces[0] != "*") ? pieces[0] : "";
        for (std::size_t i = 1; i < pieces.size() && !refused; ++i) {
            if (pieces[i] != "*") {
                prefix += "->" + pieces[i];
                continue;
            }
            // An empty prefix names the root: every leaf of the tree.
            std::lock_guard tree(tree_mutex);
            treeNode *node = nullptr;
            if (prefix.empty()) {
                node = Metric_Tree;
            } else {
                // A leading "*" leaves the prefix empty, so the next piece makes it "->cpu"; the
                // arrow is cut off and the search gets "cpu".
                const std::string path = prefix.rfind("->", 0) == 0 ? prefix.substr(2) : prefix;
                if (!SearchDescriptionLocked(path.c_str(), Metric_Tree, &node)) {
                    RTDCAppendLog(" Expdef Action : search for %s failed\n", path.c_str());
                    take();
                    return true;
                }
            }
            // The walk starts at the child, so the node named by the prefix gets no definition
            // itself. The room is what this request has left, shared by all its lines.
            AlertLeafWalk walk{&f, client, RTA_DEFINITIONS_PER_CLIENT - made.size(), false, {}};
            if (node) TraverseTree(node->child, alert_leaf, &walk);
            refused = walk.full;
            for (auto &d : walk.made) made.push_back(std::move(d));
        }
    }
    // Three endings meet here: an error other than the size limit returns with nothing changed,
    // the size limit becomes a refusal with its own log text, and a stop without error takes what
    // was gathered even if no closing tag came.
    if (!refused && !ended && in.error() != 0) {
        // Cut short by the connection's limits: nothing of it is taken (the
        // caller says why), except past the size limit, which is refused.
        if (in.error() != EMSGSIZE) return false;
        refused = true;
    }
    if (refused) {
        if (in.error() == EMSGSIZE)
            RTDCAppendLog("NEVURTA-E-EXPDEF:    <EXPDEF> from %s refused: longer than %zu bytes\n", client,
                          RTA_REQUEST_BYTES);
        else
            RTDCAppendLog("NEVURTA-E-EXPDEF:    <EXPDEF> from %s refused: more than %zu definitions\n", client,
                          RTA_DEFINITIONS_PER_CLIENT);
        return false;
    }
    take();
    if (verbose_flag) RTDCAppendLog("NEVURTA-I-EXPDEF:   Finished Processing <EXPDEF>\n");
    return true;
}

// Counts under the lock and logs after it, so the log write does not hold up the checks.
void log_expdef_taken(const char *client, std::size_t request_bytes) {
    std::size_t kept = 0, all = 0;
    {
        std::lock_guard lock(expdef_mutex);
        all = Expdef_list.size();
        for (const auto &d : Expdef_list) kept += std::strcmp(d->client, client) == 0;
    }
    RTDCAppendLog("%-18s <EXPDEF> from %s: %zu definitions kept (%zu bytes), %zu of all clients\n",
                  "NEVURTA-I-EXPDEF:", client, kept, request_bytes, all);
}

// The leaf's name is preferred over the stored one, and the whole list is logged under
// expdef_mutex because both the entries and their borrowed descriptions are read.
void log_expdef_list(int log) {
    if (!log) return;
    RTDCAppendLog("%-18s ---- EXECEPTION DEFINITION LIST ----\n", "NEVURTA-I-TAGMON:");
    {
        std::lock_guard lock(expdef_mutex);
        for (const auto &d : Expdef_list)
            RTDCAppendLog("%-18s  %s, %s,\n\t\t\t\t%s, limit: %f, duration: %d\n", "NEVURTA-I-EXPDEF:", d->exp_name,
                          d->metric ? d->metric->name : d->metric_name, d->condition, d->limit, d->duration);
    }
    RTDCAppendLog("%-18s ---- END EXECEPTION DEFINITION LIST ----\n", "NEVURTA-I-TAGMON:");
}

void log_alert_list(int log) {
    if (!log) return;
    RTDCAppendLog("%-18s ---- ALERTS LIST ----\n", "NEVURTA-I-TAGMON:");
    {
        std::lock_guard lock(alert_mutex);
        for (const auto &a : Alert_list) {
            RTDCAppendLog("%-18s : %s, %s,\n\t\t\t\t%s, %s\n", "NEVURTA-I-ALERT:", a->client, a->exp_name,
                          a->metric ? a->metric->name : a->metric_name, a->description);
            RTDCAppendLog("%-18s : %s, %s,\n\t\t\t\tlimit: %f, ave: %f, min: %f max: %f\n", "NEVURTA-I-ALERT1:",
                          a->exp_name, a->condition, a->limit, a->average, a->minimum, a->maximum);
        }
    }
    RTDCAppendLog("%-18s ---- END ALERTS LIST ----\n", "NEVURTA-I-TAGMON:");
}

// Returns 1 when definitions exist, 0 when the peer was asked for them and -1 when the write
// failed. Definitions of any client count. Without always, existing definitions are not reported
// to the peer at all.
int rtal_expdef_check_defs(int fd, int always) {
    bool exist;
    {
        // The answer is taken under the lock and written after it, so a slow peer cannot block the
        // alert check.
        std::lock_guard lock(expdef_mutex);
        exist = !Expdef_list.empty();
    }
    if (exist && !always) return 1;
    if (!RtaWriteAll(fd, exist ? "<OK_EXP>\n" : "<GETEXP>\n")) {
        RTDCAppendLog("%-18s <GETEXP> tag send failed: %s\n", "NEVURTA-I-TAGFAIL:", std::strerror(errno));
        return -1;
    }
    if (exist)
        RTDCAppendLog("%-18s send <OK_EXP>\n", "NEVURTA-I-TAG:");
    else
        RTDCAppendLog("%-18s send <GETEXP> for expection defs.\n", "NEVURTA-I-TAG:");
    return exist ? 1 : 0;
}

// Moves one definition through its states: not holding, holding, raised, and back. The caller
// holds expdef_mutex, as the counters have no lock of their own. With a duration of 120 s and
// checks every 60 s reading 90, 95 and 100, the third check finds 120 s elapsed and queues an
// alert with average 285 / 3 = 95.
int CheckForAlert(int held, ExceptionObject &def, double value) {
    const bool detail = alert_detail();
    const bool talk = detail || verbose_flag;
    const time_t now = alert_clock();
    if (talk)
        RTDCAppendLog("CheckForAlert  %s,  statistifed = %d,  value = %0.2f, ACTIVE = %d \n", def.metric_name, held,
                      value, def.armed);
    const char *tree_name = def.metric ? def.metric->name : def.metric_name;
    if (held) {
        if (talk) RTDCAppendLog("CheckForAlert  %s, Satisfied, intervals  %d  \n", def.metric_name, def.satisfied);
        // A count of 0 marks the start of a new hold, and the duration is measured from this time.
        if (def.satisfied == 0) {
            def.first_time = now;
            if (talk)
                RTDCAppendLog("CheckForAlert: %s,  Satisfied,   first interval, started: %ld\n", def.exp_name,
                              static_cast<long>(now));
        }
        def.last_time = now;
        ++def.satisfied;
        def.sum += value;
        if (value > def.maximum) def.maximum = value;
        // The minimum has a flag of its own: 0 is a real minimum.
        if (!def.minimum_set || value < def.minimum) {
            def.minimum = value;
            def.minimum_set = true;
        }
        if (detail) {
            RTDCAppendLog("CheckAlert: %s, intervals: %d * rtal_invterval = %d,  time: %ld,  ACTIVE = %d\n",
                          def.exp_name, def.satisfied, rtal_intvl.load(), static_cast<long>(def.last_time), def.armed);
            RTDCAppendLog("CheckAlert: %s, Active seconds: %d, duration required %d,  ACTIVE = %d\n", def.exp_name,
                          static_cast<int>(def.last_time - def.first_time), def.duration, def.armed);
        }
        // Elapsed clock time decides, not the number of checks, so a changed interval or a skipped
        // check does not shift the required duration. The armed test limits a hold to one alert,
        // however long it goes on.
        if (def.last_time - def.first_time >= def.duration && def.armed == 1) {
            if (detail)
                RTDCAppendLog("NEVURTA-I-CHECKALERT:  %s: ACTIVE, Satisfied: TRUE, value: %f \n", tree_name, value);
            // Cleared before the copy is queued; the result fields must also be set before it,
            // since the alert keeps the values of that moment.
            def.armed = 0;
            def.alert_time = now;
            def.average = def.sum / def.satisfied;
            if (talk) RTDCAppendLog("RTA-I-ADDALERT:  Add Alert %s\n", tree_name);
            if (!alert_queue(def)) {
                RTDCAppendLog("NEVURTA-E-ALLOC: Failed to allocate alert %s\n", def.exp_name);
                // Arming again lets the next check that still holds try once more.
                def.armed = 1;
                return 0;
            }
            if (talk) RTDCAppendLog("RTA-I-ADDALERT:  Added Alert %s\n", tree_name);
            return 1;
        }
        if (talk) RTDCAppendLog("RTA-I-ALERT:  %s ALERT not ADDED duration or ALREADY SENT\n", tree_name);
        return 1;
    }
    if (talk) RTDCAppendLog("CheckForAlert  %s, NOT statistifed \n", def.metric_name);
    // A raised alert has stopped holding, so the client gets a second entry as the notice. Its
    // average and extremes cover the whole hold, including checks after the alert was raised, but
    // not the value that ended it.
    if (def.armed == 0) {
        if (detail) RTDCAppendLog("CheckForAlert  %s,  statistifed=0, SENT, Resetting.. \n", def.metric_name);
        def.alert_time = now;
        def.average = def.sum / (def.satisfied ? def.satisfied : 1);
        if (!alert_queue(def)) {
            RTDCAppendLog("CheckForAlert, AllocateExceptionObject failed\n");
            return 0;
        }
        if (detail)
            RTDCAppendLog("CheckForAlert  %s,  statistifed=0, RAISED, AddtoList.. ave: %f \n", def.metric_name,
                          def.average);
        def.armed = 1;
        def.first_time = 0;
        def.last_time = 0;
    } else if (detail) {
        RTDCAppendLog("CheckForAlert  %s,  NOT SATISTIFIED, NOT RAISED,\n", def.metric_name);
    }
    // Reached by both cases: a hold that ends before its duration is forgotten entirely, so its
    // seconds do not count towards the next one.
    def.satisfied = 0;
    def.sum = def.average = def.minimum = def.maximum = 0;
    def.minimum_set = false;
    if (verbose_flag) RTDCAppendLog("CheckForAlert  %s,  reset... \n", def.metric_name);
    return 1;
}

// Holds expdef_mutex for the whole pass, so definitions cannot be dropped or replaced while their
// metrics are read. Returns 0 when there are none and 1 after a pass, whatever the checks found.
int rtal_checkexp() {
    if (verbose_flag)
        RTDCAppendLog("%-20s  Checking events for alerts...(interval: %d)\n", "NEVURTA-I-CHKEXP:", rtal_intvl.load());
    std::lock_guard lock(expdef_mutex);
    if (Expdef_list.empty()) {
        if (verbose_flag) RTDCAppendLog("NEVURTA-E-CHECKEXP: No exception definitions\n");
        return 0;
    }
    for (auto &d : Expdef_list) {
        if (!d->metric) continue;
        double value = 0;
        // A skipped definition keeps its state: the missing value neither ends a running hold nor
        // adds to its count.
        if (!alert_value(d->metric, value)) continue;
        const std::string_view c = d->condition;
        int held;
        if (c == ">") held = value > d->limit;
        else if (c == "<") held = value < d->limit;
        else if (c == ">=") held = value >= d->limit;
        else if (c == "<=") held = value <= d->limit;
        else if (c == "==") held = value == d->limit;
        else if (c == "!=") held = value != d->limit;
        else {
            RTDCAppendLog("NEVU-E-CHECKEXP: Unknown condition: %s \n", d->condition);
            continue;
        }
        CheckForAlert(held, *d, value);
    }
    return 1;
}

// Fields are joined by "::" in the order name, metric, condition, limit, average, minimum,
// maximum, time, description. The free text comes last, so a "::" in it cannot shift the other
// fields.
std::string RtaAlertLine(const ExceptionObject &a) {
    char when[64];
    struct tm local {};
    localtime_r(&a.alert_time, &local);
    std::strftime(when, sizeof when, "%d-%b-%Y %H:%M", &local);
    char line[1024];
    std::snprintf(line, sizeof line, "%s::%s::%s::%f::%f::%f::%f::%s::%s\n", a.exp_name,
                  a.metric ? a.metric->name : a.metric_name, a.condition, a.limit, a.average, a.minimum, a.maximum,
                  when, a.description);
    return line;
}

// Returns 1 when everything was written and -1 on a failed write. The opening tag is sent before
// the queue is touched, so a failure there leaves the alerts in place.
int rtal_getalert_action(int fd, const char *client) {
    if (verbose_flag) RTDCAppendLog("%-18s <ALERTS> sending tag\n", "NEVURTA-I-TAG:");
    if (!RtaWriteAll(fd, "<ALERTS>\n")) {
        RTDCAppendLog("%-18s <ALERTS> tag send failed: %s\n", "NEVURTA-I-TAGFAIL:", std::strerror(errno));
        return -1;
    }
    if (verbose_flag) RTDCAppendLog("%-18s <ALERTS> tag sent\n", "NEVURTA-I-TAG:");
    // This client's alerts leave the queue while they are written, so a
    // slow reader never holds it; what could not be sent goes back in front.
    std::vector<std::unique_ptr<ExceptionObject>> mine;
    {
        std::lock_guard lock(alert_mutex);
        for (auto it = Alert_list.begin(); it != Alert_list.end();) {
            // erase returns the entry after the removed one, so the iterator advances only in the
            // other branch. The order within mine stays that of the queue.
            if (std::strcmp((*it)->client, client) == 0) {
                mine.push_back(std::move(*it));
                it = Alert_list.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const std::string line = RtaAlertLine(*mine[i]);
        RTDCAppendLog("NEVU-I-ALRTSENT: Alert SENT\n%s\n", line.c_str());
        if (!RtaWriteAll(fd, line)) {
            RTDCAppendLog("NEVURTA-E-WRITE: write socket failed: <ALERT>: %s\n", std::strerror(errno));
            std::lock_guard lock(alert_mutex);
            // If the second of three alerts fails, i is 1 and the second and third go back ahead
            // of whatever was queued meanwhile, so the client still gets them in order. The first
            // was written and is freed on return.
            Alert_list.insert(Alert_list.begin(), std::make_move_iterator(mine.begin() + static_cast<long>(i)),
                              std::make_move_iterator(mine.end()));
            return -1;
        }
    }
    // A client without alerts still gets the opening and closing tags, so it can tell an empty
    // answer from a broken one.
    if (!RtaWriteAll(fd, "</ALERTS>\n")) {
        RTDCAppendLog("NEVURTA-E-WRITE: write socket failed </ALERT>: %s\n", std::strerror(errno));
        return -1;
    }
    if (verbose_flag) RTDCAppendLog("%-18s </ALERTS> tag sent\n", "NEVURTA-I-TAG:");
    return 1;
}

// Drops definitions silently, with no last alert. The arrow added to the path keeps "cpu" from
// matching "cpu2->util", and a metric named exactly by the path is kept.
void RtaDropExpdefsUnder(const char *path) {
    const std::string below = std::string(path) + "->";
    std::lock_guard lock(expdef_mutex);
    std::erase_if(Expdef_list,
                  [&](const auto &d) { return d->metric && std::string_view(d->metric->name).starts_with(below); });
}

// Removes the definitions bound to this leaf and queues a last alert for each, whether or not its
// duration was reached. It must run while the leaf still exists, because queueing copies the
// description.
void RtaFinalAlertsFor(const MetricDescription *leaf) {
    std::lock_guard lock(expdef_mutex);
    // The predicate also does the queueing, which works because erase_if calls it exactly once for
    // each element.
    std::erase_if(Expdef_list, [&](const auto &d) {
        if (d->metric != leaf) return false;
        d->alert_time = alert_clock();
        // Avoids a division by zero for a definition that is not holding; its sum is 0 then, so
        // the average is 0 / 1 = 0. The changed count does not matter afterwards, as the
        // definition is erased.
        if (d->satisfied == 0) d->satisfied = 1;
        d->average = d->sum / d->satisfied;
        alert_queue(*d);
        return true;
    });
}
