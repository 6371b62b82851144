// The session memory file: the nodes with their MERG and class files, the
// workload coefficients and the class and subclass definitions a session
// keeps for the next one (and that the analyser and the summary builder
// read on the measured hosts).
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "lib_strings.h"
#include "lib_text.h"
#include "lib_wholefile.h"

namespace {

// A list shorter than this is written on one line; longer lists in chunks
// of at most this many characters, cut at commas.
constexpr std::size_t memory_chunk = 100;
// Longer lines are no line this format writes: they are left out.
constexpr std::size_t memory_line_room = 65536;

// Lines that start with a semicolon are skipped by memory_parse, so this rule and the shorter one
// can change without any effect on what is read back.
const char *memory_rule = "; --------------------------------------\n";
const char *memory_short_rule = "; ----------------------------------\n";

// The name comes from the effective user id, not from the environment. A user without a password
// entry, or with an empty name there, gets the fixed word "user", so the result is never empty.
std::string memory_login() {
    if (const passwd *entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    return "user";
}

// The common shape of a definition line: keyword padded to 26 columns, number, value in quotes.
// The reader ends a value at the first quote after the opening one, so the value itself must not
// hold one. Null is written as an empty pair of quotes.
void memory_text(FILE *file, const char *keyword, int number, const char *value) {
    std::fprintf(file, "%-26s %2d %s%s%s\n", keyword, number, "\"", value ? value : "", "\"");
}

// The value is rounded to four decimals, so 12.5 is written as "12.5000", and anything finer is
// lost between one session and the next. It stands in quotes because memory_parse takes the number
// of such a line from the value text.
void memory_number(FILE *file, const char *keyword, int number, double value) {
    std::fprintf(file, "%-26s %2d %s%-.4f%s\n", keyword, number, "\"", value, "\"");
}

void memory_integer(FILE *file, const char *keyword, int number, int value) {
    std::fprintf(file, "%-26s %2d %s%d%s\n", keyword, number, "\"", value, "\"");
}

// A comma-separated list: one line when short, else chunks that the reader
// joins again with commas. An element too long for a chunk is written whole.
void memory_list(FILE *file, const char *keyword, int number, const char *list, bool trailing_blank) {
    // A null list counts as an empty one and still gives a line with empty quotes, which
    // memory_append ignores on reading.
    const std::string text = list ? list : "";
    if (text.size() < memory_chunk) {
        // The blank wanted by trailing_blank appears in this short form alone. It stands behind
        // the closing quote, where the version 1 reader has already ended the value.
        std::fprintf(file, trailing_blank ? "%-26s %2d %s%s%s \n" : "%-26s %2d %s%s%s\n", keyword, number, "\"",
                     text.c_str(), "\"");
        return;
    }
    std::size_t position = 0;
    // Each turn writes one piece and steps over the comma behind it. With commas at offsets 40, 95
    // and 120 in a list of 150 characters, the first line takes offsets 0 to 94, position becomes
    // 96, and the 54 characters left go out as the last line.
    while (position < text.size()) {
        const std::size_t left = text.size() - position;
        if (left < memory_chunk) {
            memory_text(file, keyword, number, text.substr(position).c_str());
            return;
        }
        // One character more than a chunk is searched, so that a comma right behind 100 full
        // characters still allows a chunk of exactly 100. The result counts from position, not
        // from the start of the text.
        std::size_t cut = text.substr(position, memory_chunk + 1).rfind(',');
        if (cut == std::string::npos) {
            // No comma within reach means that the element is longer than a chunk. The cut then
            // moves on to the next comma, or to the end of the text. The find result is absolute
            // and is made relative to position here.
            cut = text.find(',', position);
            cut = cut == std::string::npos ? left : cut - position;
        }
        memory_text(file, keyword, number, text.substr(position, cut).c_str());
        // The comma is dropped, since memory_append puts one back between two pieces. When the cut
        // was the whole rest, position ends one past the size, which also ends the loop.
        position += cut + 1;
    }
}

std::string memory_upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string memory_trim(std::string text) {
    // LibTrim gets a writable, zero-terminated buffer, so the text is copied into one first. The
    // result ends at the first zero byte; lines from CsReadMemoryLine hold none, because it turns
    // unprintable characters into blanks.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    LibTrim(buffer.data());
    return buffer.data();
}

// Splits at white space alone; quotes have no meaning here. A quoted value with blanks comes out
// as several words, which is why memory_parse goes back to the whole line for version 1.
std::vector<std::string> memory_words(const std::string &line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A selection text of a definition: kept with at least the room every
// writer of these texts assumes.
void memory_set_text(char **owner, const std::string &text) {
    // The extra byte is for the terminator. The copy below does not write it, so the code depends
    // on LibValloc handing out zeroed memory.
    const std::size_t room = std::max<std::size_t>(CS_SELECTION_ROOM, text.size() + 1);
    auto *copy = static_cast<char *>(LibValloc(room));
    std::memcpy(copy, text.data(), text.size());
    LibVfree(owner);
    *owner = copy;
}

// Joins the pieces that memory_list wrote on several lines: "A,B" followed by "C" gives "A,B,C".
// An empty item changes nothing, and a comma already at the end is not doubled. Repeated items are
// kept as they come.
void memory_append(char **owner, const std::string &item) {
    if (item.empty()) return;
    std::string text = *owner ? *owner : "";
    if (!text.empty() && text.back() != ',') text += ',';
    text += item;
    memory_set_text(owner, text);
}

// The growth values the memory files read gave their class definitions, by
// class name: they outlast a base model read after the memory file, whose
// definitions are those of the base file.
std::vector<std::pair<std::string, double>> memory_growths;
// The definitions whose class_growth the file being read set.
std::vector<CsClassDef *> memory_growth_defs;

// Gives the head of the scenario lists and makes a list called MEASURED when there is none.
// cur_list is set only if it was null, so a current list chosen earlier stays. The result can
// still be null if the list could not be made.
CsScenarioList *memory_first_list() {
    if (!global_list) {
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
        if (!cur_list) cur_list = global_list;
    }
    return global_list;
}

template <typename Def>
Def *memory_new_unnamed(Def **head, int kind) {
    // The number is taken while the chain holds only the older definitions. The name is left for
    // CsNameUnnamedClasses, which runs after the last line has been read.
    const int number = LibGetMaxId(*head) + 1;
    auto *def = static_cast<Def *>(LibAllocStorage(CsHead(head), kind, 0, 0));
    if (def) def->number = number;
    return def;
}

// The definition at a position of the first list's chain; the next one is
// made when the number is one above the count. Null for any other number.
template <typename Def>
Def *memory_at(Def **head, int kind, int number) {
    // With three definitions in the chain, numbers 1 to 3 find one, 4 makes the fourth, and 0 or 5
    // give null. The lookup goes by place in the chain, so it fits the numbers in the file because
    // the writers renumber the chain before they write.
    const int count = LibCount(*head);
    if (number < 1 || number > count + 1) return nullptr;
    if (number <= count) return static_cast<Def *>(LibFindRecord(*head, LIB_FIND_POSITION, number));
    return memory_new_unnamed(head, kind);
}

// One class keyword of the reader: its minimum letters and what it sets.
enum class MemKind { Coef, SubCoef, Benchmark, Skip, ClassName, ClassNumber, ClassInt, ClassType, ClassPtype,
                     // ClassName and the kinds starting with Sub are finished in the first switch
                     // of memory_apply. The other kinds starting with Class share one lookup of
                     // their definition by number and are handled in the second.
                     ClassGrowthType, ClassMigration, ClassApplication, ClassList, SubName, SubLimit, SubImage };

// The pointers to members let one kind serve many fields: memory_apply reaches the right field
// through the row, without a case for each keyword. A row fills only what its kind uses and leaves
// the rest zero or null.
struct MemKeyword {
    const char *key;
    int min_len;
    MemKind kind;
    int index;                       // coefficient index
    double CsClassDef::*number;      // ClassNumber
    char *CsClassDef::*list;         // ClassList
};

// CsRestoreDefinitions stops at the first row that matches, so a new key must not be one that an
// earlier row already accepts. Keys are in lower case because memory_parse lowers the keyword. The
// coefficient indexes must agree with those used in CsStoreClassDefinitions and
// CsStoreSubclassDefinitions.
const MemKeyword memory_keywords[] = {
    {"cpu", 3, MemKind::Coef, 0, nullptr, nullptr},
    {"io", 2, MemKind::Coef, 1, nullptr, nullptr},
    {"resp", 4, MemKind::Coef, 2, nullptr, nullptr},
    {"think", 5, MemKind::Coef, 3, nullptr, nullptr},
    {"ws", 2, MemKind::Coef, 4, nullptr, nullptr},
    {"pf", 2, MemKind::Coef, 5, nullptr, nullptr},
    {"benchmark", 5, MemKind::Benchmark, 0, nullptr, nullptr},
    {"no_class", 8, MemKind::Skip, 0, nullptr, nullptr},
    {"scpu", 4, MemKind::SubCoef, 0, nullptr, nullptr},
    {"sio", 3, MemKind::SubCoef, 1, nullptr, nullptr},
    {"sresp", 5, MemKind::SubCoef, 2, nullptr, nullptr},
    {"sthink", 6, MemKind::SubCoef, 3, nullptr, nullptr},
    {"sws", 3, MemKind::SubCoef, 4, nullptr, nullptr},
    {"spf", 3, MemKind::SubCoef, 5, nullptr, nullptr},
    {"no_sub_class", 12, MemKind::Skip, 0, nullptr, nullptr},
    {"class_name", 10, MemKind::ClassName, 0, nullptr, nullptr},
    {"class_limit", 10, MemKind::ClassNumber, 0, &CsClassDef::load_limit, nullptr},
    {"class_type", 10, MemKind::ClassType, 0, nullptr, nullptr},
    {"class_ptype", 11, MemKind::ClassPtype, 0, nullptr, nullptr},
    {"class_userdef_cpu", 16, MemKind::ClassNumber, 0, &CsClassDef::userdef_cpu, nullptr},
    {"class_userdef_io", 16, MemKind::ClassNumber, 0, &CsClassDef::userdef_io, nullptr},
    {"class_alpha_migration_type", 16, MemKind::ClassMigration, 0, nullptr, nullptr},
    {"class_alpha_application", 16, MemKind::ClassApplication, 0, nullptr, nullptr},
    {"class_user", 10, MemKind::ClassList, 0, nullptr, &CsClassDef::users},
    {"class_account", 13, MemKind::ClassList, 0, nullptr, &CsClassDef::accounts},
    {"class_uic", 9, MemKind::ClassList, 0, nullptr, &CsClassDef::uics},
    {"class_procname", 14, MemKind::ClassList, 0, nullptr, &CsClassDef::procnames},
    {"class_protocol", 14, MemKind::ClassList, 0, nullptr, &CsClassDef::protocols},
    {"class_uid", 9, MemKind::ClassList, 0, nullptr, &CsClassDef::uids},
    {"class_gid", 9, MemKind::ClassList, 0, nullptr, &CsClassDef::gids},
    {"class_command", 13, MemKind::ClassList, 0, nullptr, &CsClassDef::commands},
    {"class_growth", 12, MemKind::ClassNumber, 0, &CsClassDef::growth, nullptr},
    {"class_catch_all", 15, MemKind::ClassInt, 0, nullptr, nullptr},
    {"class_growth_type", 16, MemKind::ClassGrowthType, 0, nullptr, nullptr},
    {"class_image", 11, MemKind::ClassList, 0, nullptr, &CsClassDef::images},
    {"class_volume", 11, MemKind::ClassList, 0, nullptr, &CsClassDef::volumes},
    {"class_node", 10, MemKind::ClassList, 0, nullptr, &CsClassDef::node_names},
    {"sub_class_name", 14, MemKind::SubName, 0, nullptr, nullptr},
    {"sub_load_limit", 14, MemKind::SubLimit, 0, nullptr, nullptr},
    {"sub_class_image", 15, MemKind::SubImage, 0, nullptr, nullptr},
};

// Images are counted from 1 and slot 0 carries no image. With two images the new array has four
// slots, 0 to 3, and the new text goes into slot 3.
void memory_add_image(CsSubclassDef *def, const std::string &image) {
    const int count = def->image_count > 0 && def->images ? def->image_count : 0;
    auto **images = static_cast<char **>(LibValloc(sizeof(char *) * static_cast<std::size_t>(count + 2)));
    for (int i = 0; i <= count && def->images; ++i) images[i] = def->images[i];
    // memory_set_text frees what the slot held before, so the slot has to be null first.
    images[count + 1] = nullptr;
    memory_set_text(&images[count + 1], image);
    // Only the old pointer array is freed. The texts it pointed to now belong to the new array and
    // must not be freed here.
    LibVfree(&def->images);
    def->images = images;
    def->image_count = count + 1;
}

// One line taken apart. The second word is kept three ways because its role depends on the
// keyword: definition number, coefficient, or benchmark name. The value is the text behind it,
// also kept as a number.
struct MemoryLine {
    std::string keyword;
    int number = 0;
    double second = 0.0;
    std::string second_word;
    std::string value;
    double value_number = 0.0;
};

// Carries out one parsed line on the first scenario list. The lines build on each other: a
// class_name line adds a definition, and the lines after it reach that definition by number. A
// number that fits no definition gives a message and the line is dropped.
void memory_apply(const MemKeyword &key, const MemoryLine &line, int read_no) {
    CsScenarioList *first = memory_first_list();
    if (!first) return;
    auto bad_number = [&] { LibMessage("MEMORY_BAD_NUMBER", line.number, read_no, line.keyword.c_str()); };
    switch (key.kind) {
    // A coefficient stands directly behind its keyword, so it is taken from the second word and
    // not from the value, which holds the remark at the end of the line.
    case MemKind::Coef: coef[key.index] = line.second; return;
    case MemKind::SubCoef: sub_coef[key.index] = line.second; return;
    case MemKind::Benchmark:
        // A benchmark name that gives no positive code leaves the current benchmark as it was.
        if (const int code = LibEncodeBenchmarkName(line.second_word.c_str()); code > 0) current_benchmark = code;
        return;
    // The counts in the file are not used; CsRestoreDefinitions counts the chains itself at the
    // end.
    case MemKind::Skip: return;
    case MemKind::ClassName: {
        CsClassDef *def = nullptr;
        // The number on the line plays no part here. A line with an empty name still makes a
        // definition, so that the numbers on the following lines keep pointing at the right place.
        if (!line.value.empty()) {
            int created = 0;
            def = static_cast<CsClassDef *>(LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD,
                                                   line.value.c_str(), 0, 0, &created));
        } else {
            def = memory_new_unnamed(&first->class_defs, CLASSDEF_RECORD);
        }
        if (def) LibCreateClass(def);
        return;
    }
    case MemKind::SubName: {
        CsSubclassDef *def = nullptr;
        if (!line.value.empty()) {
            int created = 0;
            def = static_cast<CsSubclassDef *>(LibAdd(&global_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD,
                                                      line.value.c_str(), 0, 0, &created));
        } else {
            def = memory_new_unnamed(&first->subclass_defs, SUBCLASSDEF_RECORD);
        }
        (void)def;
        return;
    }
    case MemKind::SubLimit:
    case MemKind::SubImage: {
        // Tested before the lookup, so that an empty image line neither makes a subclass nor
        // reports a bad number.
        if (key.kind == MemKind::SubImage && line.value.empty()) return;
        CsSubclassDef *def = memory_at(&first->subclass_defs, SUBCLASSDEF_RECORD, line.number);
        if (!def) return bad_number();
        if (key.kind == MemKind::SubLimit)
            def->load_limit = line.value_number;
        else
            memory_add_image(def, line.value);
        return;
    }
    default: break;
    }
    // Only kinds that change an existing or next class get this far; the others have returned
    // above.
    CsClassDef *def = memory_at(&first->class_defs, CLASSDEF_RECORD, line.number);
    if (!def) return bad_number();
    switch (key.kind) {
    case MemKind::ClassNumber:
        def->*key.number = line.value_number;
        // Only the pointer is noted now. The name may still be missing at this point, so
        // CsRestoreDefinitions pairs name and growth after the unnamed classes have been named.
        if (key.number == &CsClassDef::growth) memory_growth_defs.push_back(def);
        break;
    case MemKind::ClassInt:
        // Converting a double outside the int range is undefined, hence the clamp before the cast.
        def->catch_all = static_cast<int>(std::clamp(line.value_number, double(INT_MIN), double(INT_MAX)));
        break;
    case MemKind::ClassType: def->class_type = LibEncodeType(line.value.c_str()); break;
    case MemKind::ClassPtype: def->model_type = LibEncodeType(line.value.c_str()); break;
    case MemKind::ClassGrowthType: def->growth_type = LibEncodeGrowthType(line.value.c_str()); break;
    case MemKind::ClassMigration: def->migration_type = LibEncodeMigrationType(line.value.c_str()); break;
    case MemKind::ClassApplication: def->application = LibEncodeApplicationName(line.value.c_str()); break;
    case MemKind::ClassList:
        LibCreateClass(def);
        // A list may span several lines with the same keyword and number; each one adds its piece
        // to the end.
        memory_append(&(def->*key.list), line.value);
        break;
    default: break;
    }
}

// The words of a definition line; false for a line without a keyword.
bool memory_parse(const std::string &raw, int version, int &previous_number, MemoryLine &out) {
    const std::string line = memory_trim(raw);
    const std::vector<std::string> words = memory_words(line);
    if (words.empty()) return false;
    std::string keyword = words[0];
    for (char &c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Both comment forms count only at the start of the line. A semicolon further on stays part of
    // the text.
    if (keyword.rfind(";", 0) == 0 || keyword.rfind("/*", 0) == 0) return false;
    out = MemoryLine{};
    out.keyword = keyword;
    if (words.size() > 1) {
        out.second_word = words[1];
        out.second = std::strtod(words[1].c_str(), nullptr);
        // A second word that is not a number gives 0, which memory_at refuses. A fraction is cut
        // off, so 2.9 becomes 2, and the clamp keeps the cast within the int range.
        const double whole = std::clamp(out.second, double(INT_MIN), double(INT_MAX));
        out.number = static_cast<int>(whole);
    }
    // Version 1 values may contain blanks and are cut from the line itself. For another version,
    // or a file without a version line, the third word is the value just as it stands.
    if (version == 1) {
        if (words.size() > 1) {
            // The text after the blank that follows the second word.
            std::size_t at = line.find(words[0]) + words[0].size();
            // The search for the second word starts behind the keyword, since the same characters
            // may also occur inside the keyword.
            at = line.find(words[1], at) + words[1].size();
            // Exactly one blank is skipped, so blanks at the start of an unquoted value are kept.
            // The line class_user 2 "A B,C" gives number 2 and the value A B,C once the quotes are
            // taken off.
            if (at < line.size()) ++at;
            std::string value = at < line.size() ? line.substr(at) : std::string();
            if (!value.empty() && value.front() == '"') value.erase(0, 1);
            if (const std::size_t quote = value.find('"'); quote != std::string::npos) value.resize(quote);
            out.value = value;
        }
    } else if (words.size() > 2) {
        out.value = words[2];
    }
    // A line without a value takes the number of the last line that had one, and its own number is
    // not remembered. previous_number belongs to the caller and so lives on from line to line.
    if (out.value.empty())
        out.number = previous_number;
    else
        previous_number = out.number;
    out.value_number = std::strtod(out.value.c_str(), nullptr);
    return true;
}

// Gives every definition whose name is null, empty or all blanks a name made of the prefix and a
// running number. The number counts the names given, not the place in the chain: if the second and
// fifth classes lack one, they become UNKCLASS1 and UNKCLASS2. Only a null name causes a message.
template <typename Def>
void memory_name_unnamed(Def *first, const char *missing, const char *prefix) {
    int running = 0;
    for (Def *def = first; def; def = def->Next()) {
        if (!def->name) {
            LibMessage("UNDEFINED", missing);
            def->name = static_cast<char *>(LibValloc(CS_LIST_NAME_ROOM));
        }
        const char *name = def->name;
        // The leading blanks cover the whole name only if it is empty or all blanks; any other
        // name is kept.
        if (std::strspn(name, " ") != std::strlen(name)) continue;
        const std::string text = prefix + std::to_string(++running);
        LibVfree(&def->name);
        def->name = static_cast<char *>(LibValloc(std::max<std::size_t>(CS_LIST_NAME_ROOM, text.size() + 1)));
        std::memcpy(def->name, text.data(), text.size());
    }
}

}  // namespace

// CsStore and CsRestoreMemoryFile both fall back on this name, so a session finds what the same
// user stored before. With no prefix set and no known login it is vantrel_user.memory. No
// directory is added here.
std::string CsDefaultMemoryName() {
    return std::string(sw_prefix ? sw_prefix : "vantrel_") + memory_login() + ".memory";
}

// Returns 1 when the file was written with class definitions. A 0 means either that it could not
// be written, which also gives a message, or that it was written but there were no classes. For
// node origin 8 nothing is written or reset, and the result is 1.
int CsStore(const std::string &name) {
    if (cur_list && cur_list->nodes && cur_list->nodes->node_origin == 8) return 1;
    restor_fname.clear();
    satur_fname.clear();
    nevu_fname.clear();
    hrth = 2.5f;
    const std::string file = name.empty() ? CsDefaultMemoryName() : name;
    restor_fname = file;
    LibWholeFile out;
    if (!out.Open(file)) {
        LibMessage("NOWRITE", file.c_str());
        return 0;
    }
    const int result = CsStoreHeader(out.file());
    // The results of the single writes are not looked at, so Commit is the one check after Open,
    // and it has to follow the last write.
    if (!out.Commit()) {
        LibMessage("NOWRITE", file.c_str());
        return 0;
    }
    return result;
}

// Writes the lines in the order in which CsRestoreMemoryFile reads them: version, keyword, node
// count, three lines for each node, then the definitions. The result tells only whether class
// definitions were written; that of the subclasses is dropped.
int CsStoreHeader(FILE *file) {
    int count = 0;
    // With hosts known, the count is the number of MERG entries that are filled. The loop below
    // writes entries 1 to count, so the filled ones are expected to come first.
    if (nhosts > 0) {
        for (int i = 1; i <= nhosts; ++i)
            if (!CsNodeEntry(merg_list, i).empty()) ++count;
    } else {
        count = std::max(0, std::atoi(CsNodeEntry(node_list, 0).c_str()));
        // Entry 0 holds the count as text, so the list has one entry fewer than its size. A larger
        // count is cut down to what the list holds.
        count = std::min(count, static_cast<int>(node_list.size()) - 1);
    }
    std::fprintf(file, "WQH_MEMORY_VERSION  %d\n", 1);
    std::fprintf(file, "WQH_WORKLOAD_DEFINITIONS\n%d\n", count);
    for (int i = 1; i <= count; ++i)
        std::fprintf(file, "%s\n%s\n%s\n", CsNodeEntry(node_list, i).c_str(), CsNodeEntry(merg_list, i).c_str(),
                     CsNodeEntry(clas_list, i).c_str());
    std::fputs(memory_rule, file);
    const int classes = CsStoreClassDefinitions(file);
    CsStoreSubclassDefinitions(file);
    return classes;
}

// Without a current list or without classes nothing is written, not even the coefficients, and the
// result is 0.
int CsStoreClassDefinitions(FILE *file) {
    CsClassDef *defs = cur_list ? cur_list->class_defs : nullptr;
    if (!defs) return 0;
    // The numbers written below are read back as places in the chain, so the chain is renumbered
    // before the first line goes out.
    nclass = LibRenumber(defs);
    // One buffer serves all the decode calls. This works because each result is printed before the
    // next call; two decode calls in one statement would share the same text.
    char name[256];
    std::fprintf(file, "cpu       %-.4f      ; CPU coefficient\n", coef[0]);
    std::fprintf(file, "benchmark %s        ; CPU rating benchmark\n", LibDecodeBenchmarkName(current_benchmark, name));
    std::fprintf(file, "io        %-.4f      ; IO coefficient\n", coef[1]);
    std::fprintf(file, "resp      %-.4f      ; RESPONSE TIME coefficient\n", coef[2]);
    std::fprintf(file, "think     %-.4f      ; THINK TIME coefficient\n", coef[3]);
    std::fprintf(file, "ws        %-.4f      ; WORKING SET coefficient\n", coef[4]);
    std::fprintf(file, "pf        %-.4f      ; PF coefficient\n", coef[5]);
    std::fputs(memory_short_rule, file);
    std::fprintf(file, ";\nno_class           %-4d      ; no of classes\n;\n", nclass);
    const bool alpha = alpha_appl_type != nullptr && no_alphas > 0;
    for (CsClassDef *def = defs; def; def = def->Next()) {
        const int n = def->number;
        memory_text(file, "class_name", n, def->name);
        memory_number(file, "class_limit", n, def->load_limit);
        memory_text(file, "class_type", n, LibDecodeType(def->class_type, name));
        memory_text(file, "class_ptype", n, LibDecodeType(def->model_type, name));
        memory_number(file, "class_growth", n, def->growth);
        memory_text(file, "class_growth_type", n, LibDecodeGrowthType(def->growth_type, name));
        memory_number(file, "class_userdef_cpu", n, def->userdef_cpu);
        memory_number(file, "class_userdef_io", n, def->userdef_io);
        memory_integer(file, "class_catch_all", n, def->catch_all);
        if (alpha) {
            memory_text(file, "class_alpha_migration_type", n, LibDecodeMigrationType(def->migration_type, name));
            // The upper bound is included, so alpha_appl_type needs no_alphas + 1 entries. A code
            // outside the range is written as an empty name.
            const bool known = def->application >= 0 && def->application <= no_alphas;
            memory_text(file, "class_alpha_application", n, known ? alpha_appl_type[def->application] : "");
        }
        memory_list(file, "class_user", n, def->users, true);
        memory_list(file, "class_account", n, def->accounts, false);
        memory_list(file, "class_uic", n, def->uics, false);
        memory_list(file, "class_procname", n, def->procnames, false);
        memory_list(file, "class_image", n, def->images, false);
        memory_list(file, "class_volume", n, def->volumes, false);
        memory_list(file, "class_node", n, def->node_names, false);
        // These four lists get a line only when they are set, while the lists above are written
        // even when empty.
        if (def->protocols) memory_list(file, "class_protocol", n, def->protocols, false);
        if (def->uids) memory_list(file, "class_uid", n, def->uids, false);
        if (def->gids) memory_list(file, "class_gid", n, def->gids, false);
        if (def->commands) memory_list(file, "class_command", n, def->commands, false);
    }
    return 1;
}

// Works like the class writer, including the renumbering first. The narrower columns do no harm,
// because the reader splits at white space.
int CsStoreSubclassDefinitions(FILE *file) {
    CsSubclassDef *defs = cur_list ? cur_list->subclass_defs : nullptr;
    if (!defs) return 0;
    nworkload = LibRenumber(defs);
    std::fputs(";                       Sub class related info\n", file);
    std::fprintf(file, "scpu      %-.4f      ; Image: CPU coefficient\n", sub_coef[0]);
    std::fprintf(file, "sio       %-.4f      ; Image: IO coefficient\n", sub_coef[1]);
    std::fprintf(file, "sresp     %-.4f      ; Image: RESPONSE TIME coefficient\n", sub_coef[2]);
    std::fprintf(file, "sthink    %-.4f      ; Image: THINK TIME coefficient\n", sub_coef[3]);
    std::fprintf(file, "sws       %-.4f      ; Image: WORKING SET coefficient\n", sub_coef[4]);
    std::fprintf(file, "spf       %-.4f      ; Image: PF coefficient\n", sub_coef[5]);
    std::fputs(memory_short_rule, file);
    std::fprintf(file, ";\nno_sub_class %-4d      ; no of sub classes\n", nworkload);
    for (CsSubclassDef *def = defs; def; def = def->Next()) {
        std::fprintf(file, "sub_class_name     %2d %s%s%s\n", def->number, "\"", def->name ? def->name : "", "\"");
        std::fprintf(file, "sub_load_limit     %2d %s%-.4f%s\n", def->number, "\"", def->load_limit, "\"");
        // Images start at slot 1. An empty slot is left out, so the images behind it move up when
        // the file is read again.
        for (int i = 1; def->images && i <= def->image_count; ++i)
            if (def->images[i])
                std::fprintf(file, "sub_class_image    %2d %s%s%s\n", def->number, "\"", def->images[i], "\"");
    }
    return 1;
}

// Gives the next line that is not empty, without its line end, and returns 0 only at the end of
// the file. A last line without a line end still counts. A line of blanks is not empty here and is
// returned.
int CsReadMemoryLine(FILE *file, std::string &line) {
    for (;;) {
        line.clear();
        int c = 0;
        bool any = false, too_long = false;
        while ((c = std::fgetc(file)) != EOF) {
            any = true;
            if (c == '\n') break;
            if (line.size() >= memory_line_room) {
                // The rest of a line that is too long is read and thrown away up to its end, so
                // the next turn starts on a fresh line. Exactly 65536 characters still pass.
                too_long = true;
                continue;
            }
            // Tabs, carriage returns and other unprintable characters become blanks, so later
            // steps can rely on printable text without zero bytes.
            line.push_back(std::isprint(c) ? static_cast<char>(c) : ' ');
        }
        if (!any) return 0;
        if (too_long) {
            LibMessage("MEMORY_LONG_LINE", static_cast<int>(memory_line_room));
            continue;
        }
        if (!line.empty()) return 1;
    }
}

// An empty name is replaced by the default one, and the caller gets it back through the reference.
// The result is 0 if the file cannot be opened or holds fewer than two usable lines.
int CsRestoreMemoryFile(std::string &name, int /*unused*/) {
    if (name.empty()) name = CsDefaultMemoryName();
    FILE *file = std::fopen(name.c_str(), "r");
    if (!file) return 0;
    std::string line;
    if (!CsReadMemoryLine(file, line)) {
        std::fclose(file);
        return 0;
    }
    line = memory_upper(memory_trim(line));
    int version = 0;
    // Only the first 17 letters are compared, so the last letter of the word may differ. Without
    // this line the version stays 0, but the first line has been used up all the same.
    if (line.rfind(std::string("WQH_MEMORY_VERSION").substr(0, 17), 0) == 0) {
        const std::vector<std::string> words = memory_words(line);
        version = words.size() > 1 ? std::atoi(words[1].c_str()) : 0;
    }
    if (!CsReadMemoryLine(file, line)) {
        std::fclose(file);
        return 0;
    }
    line = memory_upper(memory_trim(line));
    const bool keyword = line == "TAVMI_RIVOVAV" || line == "WQH_WORKLOAD_DEFINITIONS";
    // The files the command line named stay: MERG files being classified,
    // and class files of a batch run.
    const bool keep_lists = force_class || (!is_interactive && !CsNodeEntry(clas_list, 1).empty());
    int result = 0;
    // When the lists stay, the count and the node lines are not stored. They pass through the
    // definition reader, which ignores a line that matches no keyword.
    if (keyword && keep_lists)
        result = CsRestoreDefinitions(file, version);
    else
        result = CsRestoreWorkloadFiles(file, version);
    std::fclose(file);
    if (result) update_graphic = 0;
    return result;
}

// Reads the count and then three lines for each node, in the order CsStoreHeader writes them, and
// goes on with the definitions from there. A count that is no number gives 0 nodes.
int CsRestoreWorkloadFiles(FILE *file, int version) {
    std::string line;
    if (!CsReadMemoryLine(file, line)) return 0;
    const std::string count_text = memory_trim(line);
    CsNodeEntry(node_list, 0) = count_text;
    const long count = std::strtol(count_text.c_str(), nullptr, 10);
    int read = 0;
    for (long i = 1; i <= count && i < INT_MAX; ++i) {
        std::string entry[3];
        bool complete = true;
        for (std::string &text : entry)
            if (!(complete = CsReadMemoryLine(file, text) != 0)) break;
        // A node whose three lines are not all there is dropped as a whole. If the count says 5
        // and the file ends within the fourth node, entry 0 becomes "3".
        if (!complete) break;
        read = static_cast<int>(i);
        CsNodeEntry(node_list, read) = memory_trim(entry[0]);
        CsNodeEntry(merg_list, read) = memory_trim(entry[1]);
        CsNodeEntry(clas_list, read) = memory_trim(entry[2]);
    }
    // A count the file does not hold is no count of its entries.
    if (read < count) CsNodeEntry(node_list, 0) = std::to_string(read);
    return CsRestoreDefinitions(file, version);
}

// Reads definition lines up to the end of the file and then brings the shared state into line with
// them. It returns 1 even when no line was recognised.
int CsRestoreDefinitions(FILE *file, int version) {
    std::string raw;
    int previous_number = 0, read_no = 0;
    memory_growth_defs.clear();
    while (CsReadMemoryLine(file, raw)) {
        // Counts the lines read by this function, comments included. It starts after the header
        // and passes over empty lines, so the number in a message is not the line number in the
        // file.
        ++read_no;
        MemoryLine line;
        if (!memory_parse(raw, version, previous_number, line)) continue;
        for (const MemKeyword &key : memory_keywords) {
            if (!LibMatch(line.keyword.c_str(), key.key, key.min_len)) continue;
            memory_apply(key, line, read_no);
            break;
        }
    }
    // Has to come before the growth values are kept, because they are stored under the class name.
    CsNameUnnamedClasses();
    for (const CsClassDef *def : memory_growth_defs) {
        const std::string name = def->name ? def->name : "";
        auto same = [&](const auto &entry) { return xstrcasecmp(entry.first.c_str(), name.c_str()) == 0; };
        // An older value for the same name, whatever its case, is removed first, so each name has
        // one entry and the last value read wins.
        std::erase_if(memory_growths, same);
        memory_growths.emplace_back(name, def->growth);
    }
    // The pointers are dropped here and only names and values are kept, so later changes to the
    // definitions cannot leave stale pointers behind.
    memory_growth_defs.clear();
    CsScenarioList *first = memory_first_list();
    nclass = LibRenumber(first->class_defs);
    nworkload = LibRenumber(cur_list ? cur_list->subclass_defs : nullptr);
    // Both point at the chain of the first list itself, not at a copy, so a change made through
    // one shows in all of them.
    measclass = first->class_defs;
    mapclass = first->class_defs;
    return 1;
}

// Puts the remembered growth values back on the classes of a list, matched by name, and then has
// CsSpreadClassGrowth carry them on. Names the list does not have are passed over, and classes
// without a remembered value keep their own. A null list gives 0.
int CsApplyMemoryGrowth(CsScenarioList *list) {
    if (!list) return 0;
    for (const auto &[name, growth] : memory_growths)
        if (CsClassDef *def = CsFind(list->class_defs, name.c_str())) def->growth = growth;
    return CsSpreadClassGrowth(list);
}

// Until this is called, the growth values of every memory file read so far stay in force for
// CsApplyMemoryGrowth.
void CsForgetMemoryGrowth() {
    memory_growths.clear();
    memory_growth_defs.clear();
}

// Looks only at the first scenario list, since that is where memory_apply puts its definitions. It
// returns 1 even when there was nothing to name.
int CsNameUnnamedClasses() {
    if (!global_list) return 1;
    memory_name_unnamed(global_list->class_defs, "Class name not found in memory file", "UNKCLASS");
    memory_name_unnamed(global_list->subclass_defs, "Subclass name not found in memory file", "UNKSUBCLASS");
    return 1;
}
