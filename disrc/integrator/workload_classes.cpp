// Workload classes from the workload memory file, the built-in Unix
// classes, and the pattern matching that assigns a process to a class.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "di_classes.h"
#include "lib_memory.h"
#include "lib_strings.h"
#include "lib_text.h"
#include "lib_textfile.h"

// Builds a linked list of workload classes, from a memory file or from the built-in table, and
// finds the first class whose pattern lists accept a process. A new list is built completely
// before it replaces this head, and the old one goes to classes_retired. The assign functions
// don't read this global: they walk the list they are given and answer a position in it, so the
// order of classes decides which one wins. An empty pattern list sets no condition.
UserClassDef *class_list = nullptr;
// Changes only when a memory file that was taken holds a class with a positive class_catch_all.
UserClassDef *other_class = nullptr;

namespace {

// A class's pattern lists, each a block of its own.
std::array<char **, 11> classes_lists_of(UserClassDef *c) {
    // CreateNewClass allocates and the retired lists' destructor frees exactly what is named here,
    // so a new list field in UserClassDef has to be added here too.
    return {&c->user, &c->account, &c->image, &c->uic, &c->procname, &c->protocol,
            &c->uid,  &c->gid,     &c->command, &c->node, &c->volume};
}

// Lists replaced by a later read stay allocated while the program runs
// (callers may still hold their classes); they are kept here, and freed as
// the program ends, when nobody reads a class any more.
struct RetiredClassLists {
    std::vector<UserClassDef *> lists;
    RetiredClassLists() = default;
    RetiredClassLists(const RetiredClassLists &) = delete;
    RetiredClassLists &operator=(const RetiredClassLists &) = delete;
    ~RetiredClassLists() {
        for (UserClassDef *c : lists) {
            while (c) {
                // The link is read before LibVfree(&c), since the node that holds it is gone
                // afterwards.
                UserClassDef *next = c->next;
                for (char **list : classes_lists_of(c)) LibVfree(list);
                LibVfree(&c);
                c = next;
            }
        }
    }
};

// The function-local static is built at the first call and destroyed at program exit, which is
// when the kept lists are freed.
std::vector<UserClassDef *> &classes_retired() {
    static RetiredClassLists retired;
    return retired.lists;
}

char *classes_empty_list() { return static_cast<char *>(LibValloc(1024)); }

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// above 127 can have.
std::string classes_upper(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Tests one pattern, where a star counts only as the first or last character; a star elsewhere is
// compared literally. The order of the tests matters, because a pattern with stars at both ends
// would also pass the single-star tests.
bool classes_match_one(std::string_view pattern, std::string_view text, bool cut_extensions) {
    const std::size_t n = pattern.size();
    if (n >= 1 && pattern.front() == '*' && pattern.back() == '*') {
        // A lone "*" has one character that is both front and back; its inner part is empty, and
        // an empty string is found in any text.
        const std::string_view inner = n >= 2 ? pattern.substr(1, n - 2) : std::string_view();
        return text.find(inner) != std::string_view::npos;
    }
    if (n >= 1 && pattern.back() == '*') return text.substr(0, n - 1) == pattern.substr(0, n - 1);
    if (n >= 1 && pattern.front() == '*') {
        const std::string_view suffix = pattern.substr(1);
        // The text must be longer than the suffix, so the leading star stands for at least one
        // character: "*lpd" takes "xlpd" but not "lpd".
        return suffix.size() < text.size() && text.substr(text.size() - suffix.size()) == suffix;
    }
    // Reached only by patterns without a star at either end. "LOGIN.EXE" has nine characters and a
    // dot at index 5, so it is cut to "LOGIN"; the text is expected to come without its extension.
    if (cut_extensions && n >= 4 && pattern[n - 4] == '.') pattern = pattern.substr(0, n - 4);
    return pattern == text;
}

// Answers true as soon as one pattern of the comma-separated list matches. Blanks around a comma
// are not removed and count as part of the pattern.
bool classes_list_matches(const char *list, std::string_view text, bool cut_extensions, bool fold_case) {
    // A null or empty list is no restriction, so a class is held back only by the lists it fills
    // in.
    if (!list || !list[0]) return true;
    // Both sides are copied, so folding never touches the caller's strings; the pattern views
    // below point into this copy.
    const std::string patterns = fold_case ? classes_upper(list) : std::string(list);
    const std::string subject = fold_case ? classes_upper(text) : std::string(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = patterns.find(',', start);
        const std::string_view pattern =
            std::string_view(patterns).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (classes_match_one(pattern, subject, cut_extensions)) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

// The words of a line, split at blanks.
std::vector<std::string> classes_words(const std::string &line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Version 1: the text after the blank that follows the second word, without
// its opening double quote and up to the next double quote.
std::string classes_value_v1(const std::string &line) {
    // For the line class_command = "a b" x, the two passes skip the keyword and the equals sign,
    // and the result is a b. Unlike the word split used for other versions, this keeps blanks
    // inside the value.
    std::size_t i = 0;
    for (int word = 0; word < 2; ++word) {
        while (i < line.size() && line[i] == ' ') ++i;
        while (i < line.size() && line[i] != ' ') ++i;
    }
    if (i < line.size()) ++i;   // the blank after the second word
    std::string value = line.substr(std::min(i, line.size()));
    if (!value.empty() && value[0] == '"') value.erase(0, 1);
    const auto quote = value.find('"');
    if (quote != std::string::npos) value.resize(quote);
    return value;
}

char **classes_list_field(UserClassDef *c, const std::string &keyword) {
    struct Entry {
        const char *keyword;
        char *UserClassDef::*field;
    };
    static const Entry entries[] = {
        {"class_user", &UserClassDef::user},         {"class_account", &UserClassDef::account},
        {"class_uic", &UserClassDef::uic},           {"class_procname", &UserClassDef::procname},
        {"class_protocol", &UserClassDef::protocol}, {"class_uid", &UserClassDef::uid},
        {"class_gid", &UserClassDef::gid},           {"class_command", &UserClassDef::command},
        {"class_image", &UserClassDef::image},       {"class_volume", &UserClassDef::volume},
        {"class_node", &UserClassDef::node},
    };
    // The keyword must already be in lower case. The answer is the address of the field, not its
    // value, so that classes_append can change the pointer itself.
    for (const Entry &e : entries)
        if (keyword == e.keyword) return &(c->*e.field);
    return nullptr;
}

// Repeated lines add up: class_user lines with smith and then jones leave "smith,jones", the form
// classes_list_matches splits. The list is passed by address so that the buffer can be replaced
// when it grows.
void classes_append(char **list, const std::string &value) {
    if (!*list) *list = classes_empty_list();
    if (**list) LibStrBufferAdd(list, ",", value.c_str());
    else LibStrBufferAdd(list, value.c_str(), nullptr);
}

// One line of a memory file as the class reader takes it: without its end,
// characters other than letters, digits, punctuation and blanks made blanks.
std::string classes_clean(std::string line) {
    for (char &ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && !std::ispunct(c) && c != ' ') ch = ' ';
    }
    return line;
}

// Reads the class lines; answers the first class made, or null.
UserClassDef *restoreUserClassDef(const std::vector<std::string> &lines, int version, UserClassDef **catch_all) {
    // Keeps the class being filled in last; each class_name line closes it and starts the next,
    // and every other keyword applies to it.
    UserClassDef *first = nullptr, *last = nullptr;
    for (const std::string &raw : lines) {
        char buffer[1024];
        // LibTrim works in place on a C string, hence the copy. DiRestoreMemoryFile limits lines
        // to 1023 characters, so nothing is cut off here.
        std::snprintf(buffer, sizeof buffer, "%s", raw.c_str());
        LibTrim(buffer);
        const std::string line = buffer;
        if (line.empty()) continue;
        const std::vector<std::string> words = classes_words(line);
        if (words.empty()) continue;
        std::string keyword = words[0];
        for (char &c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (keyword.rfind(";", 0) == 0 || keyword.rfind("/*", 0) == 0) continue;
        // In versions other than 1 the value is the third word alone, so it ends at the first
        // blank.
        const std::string value = version == 1 ? classes_value_v1(line) : (words.size() > 2 ? words[2] : "");
        if (keyword == "class_name") {
            UserClassDef *c = CreateNewClass(value.c_str());
            if (last) {
                last->next = c;
                c->previous = last;
                // Numbers rise by one along the list, which lets classes_fallback answer a default
                // class's number where the searches answer a position.
                c->number = last->number + 1;
            } else {
                first = c;
            }
            last = c;
            continue;
        }
        if (!last) continue;   // class lines before the first class
        if (keyword == "class_limit" || keyword == "class_limi") last->limit = std::strtod(value.c_str(), nullptr);
        else if (keyword == "class_type") last->type = EncodeType(value.c_str());
        else if (keyword == "class_growth") last->growth = std::strtod(value.c_str(), nullptr);
        else if (keyword == "class_catch_all") {
            last->catch_all = static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
            // If several classes are marked, the last one in the file is kept.
            if (last->catch_all > 0) *catch_all = last;
        } else if (char **list = classes_list_field(last, keyword)) {
            // Keywords that are not known fall through the whole chain and are ignored.
            classes_append(list, value);
        }
    }
    return first;
}

}  // namespace

// Answers 1 with the next line that is not empty, or 0 at the end or for a null argument. The
// buffer must hold at least 1024 characters. A line of blanks alone still counts as a line.
int readLine(FILE *file, char *buffer) {
    if (!file || !buffer) return 0;
    while (true) {
        if (!LibfReadLine(file, buffer, 1024)) return 0;
        std::size_t n = std::strlen(buffer);
        while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(buffer[i]);
            if (!std::isalnum(c) && !std::ispunct(c) && c != ' ') buffer[i] = ' ';
        }
        if (n > 0) return 1;
    }
}

// Accepts a type word in any case or shortened: "b" and "BATCH" both give 4. Null, empty, unknown
// or overlong words give DI_PTYPE_ANY, which DiAssignToClassVMS takes as no restriction.
int EncodeType(const char *text) {
    std::string word = text ? text : "";
    for (char &c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Type {
        const char *word;
        std::size_t minimum;
        int code;
    };
    // The minimum of 2 keeps "i" for interactive; "is" is the shortest form that reaches istack.
    static const Type types[] = {{"interactive", 1, 1}, {"subprocess", 1, 2}, {"detached", 1, 3},
                                 {"batch", 1, 4},       {"network", 1, 5},    {"istack", 2, 10},
                                 {"mscp", 1, 11}};
    for (const Type &t : types)
        if (word.size() >= t.minimum && word.size() <= std::strlen(t.word) &&
            std::string_view(t.word).substr(0, word.size()) == word)
            return t.code;
    return DI_PTYPE_ANY;
}

// A name too long for its field is cut. The new class is not linked to anything; the caller sets
// next, previous and number.
UserClassDef *CreateNewClass(const char *name) {
    auto *c = static_cast<UserClassDef *>(LibValloc(sizeof(UserClassDef)));
    if (name) std::snprintf(c->name, sizeof c->name, "%s", name);
    for (char **list : classes_lists_of(c)) *list = classes_empty_list();
    return c;
}

// Answers 1 when the file gave at least one class and the list was replaced, otherwise 0 with
// class_list and other_class unchanged.
int DiRestoreMemoryFile(const char *path) {
    if (!path) return 0;
    FILE *file = std::fopen(path, "r");
    if (!file) return 0;
    // The file is read whole, bounded, before anything changes: a line that
    // cannot be taken (a NUL byte, longer than its buffer) or a class line
    // without its value refuses the file with a message naming the line,
    // and the classes stay as they were.
    constexpr std::size_t limit = 1023;
    LibLineReader reader(file, limit);
    std::vector<std::string> lines;
    // Runs parallel to lines. Blank lines are dropped from both, so an index no longer tells the
    // place in the file and the message needs the stored number.
    std::vector<long> numbers;
    std::string line;
    LibLineStatus status;
    bool refused = false;
    while ((status = reader.Next(line)) != LibLineStatus::End) {
        if (status != LibLineStatus::Text) {
            LibReportBadLine(path, reader.number(), status, limit);
            refused = true;
            break;
        }
        line = classes_clean(line);
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        lines.push_back(line);
        numbers.push_back(reader.number());
    }
    std::fclose(file);
    if (refused || lines.size() < 2) return 0;
    // Starts after the version line and the heading. "class_user =" has two words and refuses the
    // file; "class_user = smith" has three and passes.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> words = classes_words(lines[i]);
        std::string keyword = words.empty() ? std::string() : words[0];
        for (char &c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (keyword.rfind("class_", 0) == 0 && words.size() < 3) {
            LibReportBadLine(path, numbers[i], LibLineStatus::Text, limit, "has no value");
            return 0;
        }
    }
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s", lines[0].c_str());
    int version = 0;
    LibTrim(buffer);
    LibUCase(buffer);
    if (std::strncmp(buffer, "WQH_MEMORY_VERSION", 17) == 0) {
        const std::vector<std::string> words = classes_words(buffer);
        version = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
    }
    // lines[1] is the definitions heading.
    UserClassDef *catch_all = nullptr;
    UserClassDef *first =
        restoreUserClassDef(std::vector<std::string>(lines.begin() + 2, lines.end()), version, &catch_all);
    if (!first) return 0;
    // The old list is retired only now that the new one is known to have a class.
    if (class_list) classes_retired().push_back(class_list);
    class_list = first;
    if (catch_all) other_class = catch_all;
    return 1;
}

// Replaces class_list with the five built-in classes and answers the last one, "others", which a
// caller can pass on as the default class.
UserClassDef *DiConstructDefaultClassesUNIX() {
    struct Builtin {
        const char *name;
        char *UserClassDef::*list;
        const char *patterns;
    };
    // Order matters: a process of root running /usr/sbin/cron fits both daemons and root, and
    // becomes daemons because that comes first.
    static const Builtin builtins[] = {
        {"daemons", &UserClassDef::command,
         "*routed*,*nfsiod*,*osknmd*,*portmap*,*inetd*,*snmpd*,*_mib*,/usr/sbin/dna*,\t/usr/sbin/dns*,rpc.rquotad,"
         " *syslogd*,*binlogd*,*mountd*,/usr/sbin/cron,\t/sbin/init*,/usr/lbin/lpd*,/sbin/update,/sbin/vold*,"
         "bootpd,*pmgrd*,\tinit,dna*,dns*,kloadsrv, knblink,nfsd,syslogd,binlogd,osaknmd,joind,/usr/sbin/joind,"
         "telnetd*,rlogind,lpd"},
        {"cde", &UserClassDef::command, "*dtscreen*,*dtexec*,*dtwm*"},
        {"dc", &UserClassDef::command, "*zkdunix*,*diva*"},
        {"root", &UserClassDef::uid, "root"},
        {"others", nullptr, nullptr},
    };
    UserClassDef *first = nullptr, *last = nullptr;
    for (const Builtin &b : builtins) {
        UserClassDef *c = CreateNewClass(b.name);
        // The class without patterns keeps empty lists, so it matches any process and has to stay
        // last, or the classes after it would never be reached.
        if (b.list) classes_append(&(c->*b.list), b.patterns);
        else c->catch_all = 1;
        if (last) {
            last->next = c;
            c->previous = last;
        } else {
            first = c;
        }
        last = c;
    }
    if (class_list) classes_retired().push_back(class_list);
    class_list = first;
    return last;
}

int assignString(char *text, const char *list, int cut_extensions, int fold_case) {
    // This folds the caller's own buffer, so text must be writable and stays changed after the
    // call.
    if (fold_case && text) LibUCase(text);
    return classes_list_matches(list, text ? text : "", cut_extensions != 0, fold_case != 0) ? 1 : 0;
}

int assignImageVMS(const char *image, const char *list, int fold_case) {
    // A process without an image passes whatever the list says.
    if (!image || !image[0]) return 1;
    std::string_view name = image;
    // The cuts go from the outside in: "DISK:[DIR]LOGIN.EXE;3" becomes "[DIR]LOGIN.EXE;3", then
    // "LOGIN.EXE;3", then "LOGIN". Patterns lose their extension in classes_match_one, so both
    // sides compare as bare names.
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
    if (const auto bracket = name.rfind(']'); bracket != std::string_view::npos) name = name.substr(bracket + 1);
    if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return classes_list_matches(list, name, true, fold_case != 0) ? 1 : 0;
}

// Splits "[1,4]" into "1" and "4"; the brackets are optional and text after the closing one is
// dropped. Without a comma it answers 0 and leaves both outputs untouched.
int parseUIC(const char *text, char *group, std::size_t group_size, char *member, std::size_t member_size) {
    std::string t = text ? text : "";
    if (!t.empty() && t.front() == '[') t.erase(0, 1);
    if (const auto close = t.find(']'); close != std::string::npos) t.resize(close);
    const auto comma = t.find(',');
    if (comma == std::string::npos) return 0;
    std::snprintf(group, group_size, "%s", t.substr(0, comma).c_str());
    std::snprintf(member, member_size, "%s", t.substr(comma + 1).c_str());
    return 1;
}

int assignUICString(const char *uic, const char *list) {
    if (!list || !list[0]) return 1;
    char group[256], member[256];
    if (!parseUIC(classes_upper(uic ? uic : "").c_str(), group, sizeof group, member, sizeof member)) return 0;
    const std::string patterns = list;
    // Entries contain commas themselves, so the list is walked from bracket to bracket instead of
    // being split at commas. For [1,4] and the list "[200,*],[1,*]", the first entry fails on the
    // group and the second matches.
    std::size_t open = patterns.find('[');
    while (open != std::string::npos) {
        const std::size_t close = patterns.find(']', open);
        const std::string pattern = classes_upper(patterns.substr(open, close == std::string::npos ? std::string::npos
                                                                                                   : close - open + 1));
        char pg[256], pm[256];
        // An entry without a comma ends the search as no match, even if later entries would fit.
        if (!parseUIC(pattern.c_str(), pg, sizeof pg, pm, sizeof pm)) return 0;
        const bool any_group = std::strcmp(pg, "*") == 0;
        const bool any_member = std::strcmp(pm, "*") == 0;
        // Group and member are compared as text, not as numbers, and a star counts only when it is
        // the whole part.
        if ((any_group || std::strcmp(pg, group) == 0) && (any_member || std::strcmp(pm, member) == 0)) return 1;
        if (close == std::string::npos) return 0;
        open = patterns.find('[', close);
    }
    return 0;
}

namespace {

// Used when no class matched. Without a default class it answers the last position, 4 for five
// classes, and -1 for an empty list, so callers must be ready for a negative result.
int classes_fallback(const UserClassDef *classes, const UserClassDef *default_class) {
    if (default_class) return default_class->number;
    int count = 0;
    for (const UserClassDef *c = classes; c; c = c->next) ++count;
    return count - 1;
}

}  // namespace

// Case counts here, unlike in DiAssignToClassVMS. The user name is tested against the uid list,
// where the built-in root class has its pattern. With the built-in classes, root running "vi"
// gives 3 and smith running "vi" gives 4.
int DiAssignToClassUNIX(const UserClassDef *classes, const UserClassDef *default_class, const char *user,
                        const char *command) {
    int position = 0;
    const std::string_view u = user ? user : "";
    const std::string_view cmd = command ? command : "";
    for (const UserClassDef *c = classes; c; c = c->next, ++position)
        if (classes_list_matches(c->uid, u, false, false) && classes_list_matches(c->command, cmd, false, false))
            return position;
    return classes_fallback(classes, default_class);
}

// Every condition must hold for a class to be taken, and the first such class wins. Null strings
// are treated as empty, which still fail a list that asks for a name.
int DiAssignToClassVMS(const UserClassDef *classes, const UserClassDef *default_class, int process_type,
                       int uic_group, int uic_member, const char *user, const char *process_name,
                       const char *account, const char *image, const char *node, const char *const *volumes,
                       int volume_count) {
    char uic[64];
    // UIC parts are written in octal without leading zeros, so group 8 and member 4 become
    // "[10,4]"; patterns must use the same form.
    std::snprintf(uic, sizeof uic, "[%o,%o]", static_cast<unsigned>(uic_group), static_cast<unsigned>(uic_member));
    int position = 0;
    for (const UserClassDef *c = classes; c; c = c->next, ++position) {
        if (c->type != DI_PTYPE_ANY && c->type != process_type) continue;
        if (!classes_list_matches(c->user, user ? user : "", false, true)) continue;
        if (!classes_list_matches(c->account, account ? account : "", false, true)) continue;
        if (!classes_list_matches(c->procname, process_name ? process_name : "", false, true)) continue;
        if (!classes_list_matches(c->node, node ? node : "", false, true)) continue;
        if (!assignImageVMS(image, c->image, 1)) continue;
        if (!assignUICString(uic, c->uic)) continue;
        bool volume_ok = !c->volume || !c->volume[0];
        // One matching volume is enough. The scan ends at the first null or empty name, and a
        // class with a volume list rejects a process that has no volumes.
        for (int i = 0; !volume_ok && volumes && i < volume_count && volumes[i] && volumes[i][0]; ++i)
            volume_ok = classes_list_matches(c->volume, volumes[i], true, true);
        if (volume_ok) return position;
    }
    return classes_fallback(classes, default_class);
}
