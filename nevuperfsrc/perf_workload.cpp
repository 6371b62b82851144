// The workload memory file as the summary builder reads it: the list sizes,
// the detail selections and the workload classes; the five default classes
// when the file gives none; the classes' disks.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_strings.h"
#include "lib_text.h"
#include "perf_builder.h"

namespace {

// Reads a line-oriented text file into a linked list of workload classes and a few settings, then
// builds per-slot arrays for the classes. PerfReadWorkloadFile takes the version from the first
// line, passes over the second and hands the rest to PerfRestoreUserClassDef; when no class comes
// out, PerfAllocateDefaultClasses builds the list instead. Both routes end in PerfAllocateClasses,
// which refills class_data from the list. addDiskToClass has to follow that, once system_disks is
// filled, and markActiveClassDisks comes last, because each works on what the earlier one left in
// the context.
constexpr std::size_t wl_line_room = 4096;

// The next line that holds anything: line end removed, unprintable
// characters turned into blanks. False at the end of the file.
bool wl_read_line(FILE *file, std::string &line) {
    char buffer[wl_line_room + 1];
    while (std::fgets(buffer, sizeof buffer, file)) {
        line = buffer;
        // A line longer than the room: the rest is passed over.
        if (!line.empty() && line.back() != '\n') {
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        // Tabs count as unprintable here and become blanks too.
        for (char &c : line)
            if (!std::isalnum(static_cast<unsigned char>(c)) && !std::ispunct(static_cast<unsigned char>(c)) &&
                c != ' ')
                c = ' ';
        // Only a line with no characters is skipped; one made of blanks is returned and still
        // counts as a line for the caller.
        if (!line.empty()) return true;
    }
    return false;
}

std::string wl_trim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Splits at runs of blanks and tabs, so no word is empty. Quotes have no meaning here: class_user
// 1 "a b" gives four words.
std::vector<std::string> wl_words(const std::string &text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto start = text.find_first_not_of(" \t", pos);
        if (start == std::string::npos) break;
        const auto end = text.find_first_of(" \t", start);
        words.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        pos = end == std::string::npos ? text.size() : end;
    }
    return words;
}

// A new keyword needs a value here, a row in wl_keywords and a case in PerfRestoreUserClassDef: in
// the first switch if it works without a class, in the second if it changes the current class.
enum class WlKey {
    ClassName, ClassLimit, AllProcess, AllDisk, NoDisk, NoProc, TopProc, TopDisk, ClassType, ClassUser,
    ClassAccount, ClassUic, ClassProcname, ClassProtocol, ClassUid, ClassGid, ClassCommand, ClassGrowth,
    ClassCatchAll, ClassImage,
};

struct WlKeyword {
    const char *name;
    // Counted in characters. Each row but class_limit asks for the full length of its name;
    // class_limit has 11 characters and a minimum of 10, so class_limi is enough.
    int minimum;
    WlKey key;
};

// Tested in this order; a keyword matches a name it begins, with at least
// the minimum length.
const WlKeyword wl_keywords[] = {
    {"class_name", 10, WlKey::ClassName},       {"class_limit", 10, WlKey::ClassLimit},
    {"allprocess", 10, WlKey::AllProcess},      {"alldisk", 7, WlKey::AllDisk},
    {"no_disk", 7, WlKey::NoDisk},              {"no_proc", 7, WlKey::NoProc},
    {"topproc", 7, WlKey::TopProc},             {"topdisk", 7, WlKey::TopDisk},
    {"class_type", 10, WlKey::ClassType},       {"class_user", 10, WlKey::ClassUser},
    {"class_account", 13, WlKey::ClassAccount}, {"class_uic", 9, WlKey::ClassUic},
    {"class_procname", 14, WlKey::ClassProcname}, {"class_protocol", 14, WlKey::ClassProtocol},
    {"class_uid", 9, WlKey::ClassUid},          {"class_gid", 9, WlKey::ClassGid},
    {"class_command", 13, WlKey::ClassCommand}, {"class_growth", 12, WlKey::ClassGrowth},
    {"class_catch_all", 15, WlKey::ClassCatchAll}, {"class_image", 11, WlKey::ClassImage},
};

// Appends a value to a selection list, reporting the list's room with the
// verbose flag (the room grows by 4096 characters at a time).
void wl_select_append(std::string &list, const std::string &value, const char *kind, int verbose) {
    if (!list.empty()) list += ',';
    list += value;
    if (verbose) {
        // A list of 10 characters reports a room of 4096, one of exactly 4096 reports 8192. The
        // figure is only printed; the string manages its own memory.
        const std::size_t room = (list.size() / wl_line_room + 1) * wl_line_room;
        std::printf("readdotmem:  %s LIST  malloc = %zu   required = %zu   : %s \n", kind, room, list.size(),
                    list.c_str());
    }
}

// Appends at the tail, so the list keeps the order of creation. The number continues from the last
// class, while the first class keeps the one it got from CreateNewClass.
UserClassDef *wl_new_class(const char *name, UserClassDef **head) {
    UserClassDef *c = CreateNewClass(name);
    UserClassDef *last = *head;
    while (last && last->next) last = last->next;
    if (last) {
        last->next = c;
        c->previous = last;
        c->number = last->number + 1;
    } else {
        *head = c;
    }
    return c;
}

}  // namespace

// Reads from the file's current position to its end and returns 1 only if a class_name line was
// met. Settings are stored even when the result is 0. New classes go behind those already in
// *head, and catch_all may be null.
int PerfRestoreUserClassDef(FILE *file, PerfWorkloadSettings *settings, UserClassDef **head,
                            UserClassDef **catch_all, int version, int verbose) {
    if (!file || !settings || !head) return 0;
    UserClassDef *current = nullptr;
    bool created = false;
    std::string line;
    while (wl_read_line(file, line)) {
        const std::string text = wl_trim(line);
        const std::vector<std::string> words = wl_words(text);
        if (words.empty()) continue;
        std::string keyword = words[0];
        for (char &c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (keyword.empty() || keyword[0] == ';' || keyword.rfind("/*", 0) == 0) continue;
        // A missing or non-numeric second word gives 0, which switches the all_ settings off and
        // sets the top lists to 10.
        const int count = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
        std::string value;
        // Version 1 takes what follows the first quote, less a quote at the very end, so a value
        // may hold blanks: class_user 1 "a b" gives a b. Other versions take the third word as it
        // stands.
        if (version == 1) {
            if (const auto quote = text.find('"'); quote != std::string::npos) {
                value = text.substr(quote + 1);
                if (!value.empty() && value.back() == '"') value.pop_back();
            }
        } else if (words.size() > 2) {
            value = words[2];
        }
        const double number = value.empty() ? 0.0 : std::strtod(value.c_str(), nullptr);

        const WlKeyword *match = nullptr;
        for (const auto &k : wl_keywords)
            if (LibMatch(keyword.c_str(), k.name, k.minimum)) {
                match = &k;
                break;
            }
        if (!match) continue;
        // Cases that leave with continue need no current class; the others go on to the second
        // switch, behind the test for one.
        switch (match->key) {
        case WlKey::ClassName:
            current = wl_new_class(value.c_str(), head);
            created = true;
            continue;
        case WlKey::AllProcess: settings->all_process = count == 1 ? 1 : 0; continue;
        case WlKey::AllDisk: settings->all_disk = count == 1 ? 1 : 0; continue;
        case WlKey::NoDisk:
            if (count >= 1) {
                std::string disks = value;
                // Only a version 1 value can hold blanks: "sda, sdb" becomes sda,sdb.
                std::erase(disks, ' ');
                wl_select_append(settings->selected_disks, disks, "DISK", verbose);
            }
            continue;
        case WlKey::NoProc:
            if (count >= 1) wl_select_append(settings->selected_procs, value, "PROC", verbose);
            continue;
        case WlKey::TopProc: settings->wl_top_proc = count < 1 ? 10 : count; continue;
        case WlKey::TopDisk: settings->wl_top_disk = count < 1 ? 10 : count; continue;
        default: break;
        }
        if (!current) continue;   // class lines before the first class
        switch (match->key) {
        // Numbers on class lines come from the value, not from the second word; an empty value
        // counts as 0.
        case WlKey::ClassLimit: current->limit = number; break;
        case WlKey::ClassType: current->type = EncodeType(value.c_str()); break;
        case WlKey::ClassUser: LibAppendString(&current->user, value.c_str()); break;
        case WlKey::ClassAccount: LibAppendString(&current->account, value.c_str()); break;
        case WlKey::ClassUic: LibAppendString(&current->uic, value.c_str()); break;
        case WlKey::ClassProcname: LibAppendString(&current->procname, value.c_str()); break;
        case WlKey::ClassProtocol: LibAppendString(&current->protocol, value.c_str()); break;
        case WlKey::ClassUid: LibAppendString(&current->uid, value.c_str()); break;
        case WlKey::ClassGid: LibAppendString(&current->gid, value.c_str()); break;
        case WlKey::ClassCommand: LibAppendString(&current->command, value.c_str()); break;
        case WlKey::ClassImage: LibAppendString(&current->image, value.c_str()); break;
        case WlKey::ClassGrowth: current->growth = number; break;
        case WlKey::ClassCatchAll:
            current->catch_all = static_cast<std::int32_t>(number);
            // A later class with a positive value replaces the earlier one here, though both keep
            // their own catch_all field.
            if (number > 0 && catch_all) *catch_all = current;
            break;
        default: break;
        }
    }
    return created ? 1 : 0;
}

// Rebuilds class_data from scratch, which also drops the disks added by addDiskToClass. slot_count
// must be final by now, as it sizes the arrays. The entries only point at the definitions, so the
// list has to outlive them.
int PerfAllocateClasses(PerfSummaryContext *ctx) {
    if (!ctx) return 0;
    ctx->class_data.clear();
    // Cast directly, a negative count would become a huge size, so it is taken as no slots.
    const auto n = static_cast<std::size_t>(ctx->slot_count < 0 ? 0 : ctx->slot_count);
    for (UserClassDef *c = ctx->workload.classes; c; c = c->next) {
        PerfClassData data;
        data.def = c;
        for (auto &array : data.arrays) array.assign(n, 0.0f);
        ctx->class_data.push_back(std::move(data));
    }
    ctx->class_count = static_cast<int>(ctx->class_data.size());
    return 1;
}

int PerfAllocateDefaultClasses(PerfSummaryContext *ctx) {
    if (!ctx) return 0;
    // Ties a class name to the text field that receives its patterns. The pointer to member lets
    // one loop fill command for some rows and uid for another; a null list marks the catch-all
    // class.
    struct Builtin {
        const char *name;
        char *UserClassDef::*list;
        const char *patterns;
    };
    static const Builtin builtins[] = {
        {"daemons", &UserClassDef::command,
         "*routed*,*nfsiod*,*osknmd*,*portmap*,*inetd*,*snmpd*,*_mib*,/usr/sbin/dna*,   /usr/sbin/dns*,rpc.rquotad, "
         "*syslogd*,*binlogd*,*mountd*,/usr/sbin/cron,   /sbin/init*,/usr/lbin/lpd*,/sbin/update,/sbin/vold*,"
         "bootpd,*pmgrd*,  init,dna*,dns*,kloadsrv, knblink,nfsd,syslogd,binlogd,osaknmd,joind,/usr/sbin/joind,"
         "telnetd*,rlogind,lpd"},
        {"cde", &UserClassDef::command, "*dtscreen*,*dtexec*,*dtwm*"},
        {"dc", &UserClassDef::command, "*zkdunix*"},
        {"root", &UserClassDef::uid, "root"},
        {"others", nullptr, nullptr},
    };
    for (const Builtin &b : builtins) {
        UserClassDef *c = wl_new_class(b.name, &ctx->workload.classes);
        if (b.list) LibAppendString(&(c->*b.list), b.patterns);
        else c->catch_all = 1;
    }
    return PerfAllocateClasses(ctx);
}

// Returns the number of classes from either source. A null path, a file that cannot be opened and
// a file without classes all lead to the default classes.
int PerfReadWorkloadFile(PerfSummaryContext *ctx, const char *path, int verbose) {
    if (!ctx) return 0;
    FILE *file = path ? std::fopen(path, "r") : nullptr;
    int restored = 0;
    if (file) {
        std::string line;
        if (wl_read_line(file, line)) {
            std::string first = wl_trim(line);
            // Upper case lets the keyword match however it is written: wqh_memory_version 1 gives
            // version 1. Without the keyword the version stays 0.
            for (char &c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            int version = 0;
            if (first.rfind("WQH_MEMORY_VERSION", 0) == 0) {
                const auto words = wl_words(first);
                version = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
            }
            if (wl_read_line(file, line))
                restored = PerfRestoreUserClassDef(file, &ctx->workload, &ctx->workload.classes,
                                                   &ctx->workload.catch_all_class, version, verbose);
        }
        std::fclose(file);
    }
    if (restored) {
        // The file's list sizes count only together with its classes; with the default classes
        // both sizes become PERF_DEFAULT_TOP.
        ctx->top_disk_count = ctx->workload.wl_top_disk;
        ctx->top_proc_count = ctx->workload.wl_top_proc;
        PerfAllocateClasses(ctx);
        if (verbose) std::fputs("Memory file restored. \n", stdout);
        return ctx->class_count;
    }
    if (verbose) std::fputs("Memory file read FAILED! Using default classification.\n", stdout);
    ctx->top_proc_count = ctx->top_disk_count = PERF_DEFAULT_TOP;
    PerfAllocateDefaultClasses(ctx);
    return ctx->class_count;
}

// Gives every class its own entry, with zero totals, for every disk known at this moment: 5
// classes and 3 disks make 15 entries. It appends without looking, so a second call with no
// PerfAllocateClasses in between lists the disks twice.
int addDiskToClass(PerfSummaryContext *ctx) {
    if (!ctx) return 0;
    for (auto &cls : ctx->class_data)
        for (const auto &disk : ctx->system_disks) {
            PerfClassDisk d;
            d.name = disk.name.substr(0, 127);
            d.totals.assign(static_cast<std::size_t>(ctx->slot_count < 0 ? 0 : ctx->slot_count), 0.0);
            cls.disks.push_back(std::move(d));
        }
    return 1;
}

// Flags are set here but not cleared, and writeClassRecord writes only flagged disks, so
// system_disks must carry its active marks before the call.
int markActiveClassDisks(PerfSummaryContext *ctx) {
    if (!ctx) return 0;
    for (auto &cls : ctx->class_data)
        for (auto &d : cls.disks)
            for (const auto &disk : ctx->system_disks)
                if (disk.active == 1 && disk.name == d.name) d.active = 1;
    return 1;
}
