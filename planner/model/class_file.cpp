// The class file: which class each measured user of a node belongs to, and
// the MERG file the node came from.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cs_classify.h"
#include "di_refdb.h"
#include "lib_settings.h"
#include "cs_model_internal.h"
#include "lib_message.h"
#include "lib_wholefile.h"

namespace {

// Reads, writes and checks class files, whose lines hold a keyword, a class name and arguments.
// Reading runs from cls_read_lines through cls_split to cls_apply and cls_user, which store class
// numbers in cdm_procs; CsWriteCls goes the other way. CsReadCls and CsCheckCls share cls_read,
// and cls_check_users tells it whether to store results or just test them. Class definitions must
// be loaded first, in measclass or global_list. The functions after the class file readers
// validate single values: a UIC, a CPU count and a disk server type.
inline constexpr int CLS_PER_LINE = 11;

bool cls_ends_with(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string cls_lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct ClsLine {
    std::string keyword, name, rest;
    bool comment = false;
};

// For "user_class BATCH  1 [4-6]" the keyword is "user_class", the name "BATCH" and the rest "1
// [4-6]". Only leading blanks are cut from the rest. A blank line has an empty keyword and so
// counts as a comment, which spares the callers a test of their own.
ClsLine cls_split(const std::string &line) {
    ClsLine out;
    std::istringstream in(line);
    in >> out.keyword >> out.name;
    std::getline(in, out.rest);
    const auto first = out.rest.find_first_not_of(" \t");
    out.rest = first == std::string::npos ? std::string() : out.rest.substr(first);
    out.comment = out.keyword.empty() || out.keyword[0] == ';' || out.keyword.rfind("/*", 0) == 0;
    return out;
}

// Appends to `lines`, and tries a null path as an empty name. The carriage return is cut because
// it would otherwise stick to the last word of a line; text past 1024 characters is dropped.
bool cls_read_lines(const char *path, std::vector<std::string> &lines) {
    std::ifstream in(path ? path : "");
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.substr(0, 1024));
    }
    return true;
}

// While a class file is only checked (against a MERG file not yet loaded),
// the user count to check against; -1 otherwise.
int cls_check_users = -1;

// Users are numbered from 1 and index cdm_procs directly, so the highest usable number is one
// below its size.
int cls_users(const CsNode *node) {
    if (cls_check_users >= 0) return cls_check_users;
    return node ? std::min(node->process_count, static_cast<int>(cdm_procs.size()) - 1) : 0;
}

const char *cls_class_name(int number) {
    const CsClassDef *def = static_cast<const CsClassDef *>(LibFindRecord(measclass, LIB_FIND_NUMBER, number));
    return def && def->name ? def->name : "";
}

// One user number checked (and, with `assign`, given the class).
bool cls_user(int v, int n, const CsNode *node, bool assign, bool force) {
    if (v < 1 || v > cls_users(node)) {
        LibMessage("USER_OUT_RANGE", v);
        return false;
    }
    // In a check the number was tested against cls_check_users, not against the size of cdm_procs,
    // so the code must leave before indexing that table.
    if (!assign || cls_check_users >= 0) return true;
    CdmProc &p = cdm_procs[static_cast<std::size_t>(v)];
    // An earlier class stays unless `force` is set, and that still counts as success. With user 5
    // in class A, a plain 5 on a line for B is reported and stays in A, while [5-5] is reported
    // and moves to B.
    if (p.class_number >= 1) {
        LibMessage("USER_ASSIGNED", v, cls_class_name(p.class_number));
        if (!force) return true;
    }
    // The swapper is accepted but gets no class here; CsClassify sets and clears its number
    // itself.
    if (v != swapper_num) p.class_number = n;
    return true;
}

// Takes plain numbers and [first-last] ranges, and stops at the first bad word. Users handled
// before that word keep the class they were given.
bool cls_apply(const std::string &arguments, int n, const CsNode *node) {
    std::istringstream words(arguments);
    std::string word;
    while (words >> word) {
        if (word[0] == '$' || word.rfind("..", 0) == 0) break;
        if (word[0] == '/' && word.back() == '*') break;
        if (word.front() == '[' && word.back() == ']') {
            // In "[4-6]" the dash is at 2, so `a` is one character from position 1, "4", and `b`
            // is one character from position 3, "6". Without a dash both stay empty and the word
            // is refused.
            const auto dash = word.find('-');
            const std::string a = dash == std::string::npos ? std::string() : word.substr(1, dash - 1);
            const std::string b = dash == std::string::npos ? std::string() : word.substr(dash + 1, word.size() - dash - 2);
            if (a.empty() || b.empty()) {
                LibMessage("INVLD_RANGE", word.c_str());
                return false;
            }
            const int first = std::atoi(a.c_str()), last = std::atoi(b.c_str());
            // Both ends are tested before the loop assigns anything, so a range running past the
            // last user changes nobody.
            if (!cls_user(first, n, node, false, false) || !cls_user(last, n, node, false, false)) return false;
            for (int v = first; v <= last; ++v)
                if (!cls_user(v, n, node, true, true)) return false;
            continue;
        }
        // A word that is no number becomes 0 through atoi, which the lower bound of 1 in cls_user
        // refuses.
        if (!cls_user(std::atoi(word.c_str()), n, node, true, false)) return false;
    }
    return true;
}

}  // namespace

int CsWriteCls(const char *path, int /*unused*/) {
    // Without a name there is no file: never a hidden ".clas" in the folder
    // the program runs in.
    if (!path || !*path || !node_ptr) return 0;
    std::string target = path;
    if (!cls_ends_with(target, ".clas")) target += ".clas";
    CsNode *node = node_ptr;
    std::string text = "merg_file  " + CsNodeEntry(merg_list, node->number) + "\n\n";
    text += "/* User classification by user numbers \n";
    int position = 1;
    for (CsClassDef *def = measclass ? measclass : (global_list ? global_list->class_defs : nullptr); def;
         def = def->Next(), ++position) {
        // With an empty name the first user number would be read back as the class name. The
        // definition itself is therefore renamed by position, such as CLASS3 for the third.
        if (def->name && !def->name[0]) std::snprintf(def->name, CS_LIST_NAME_ROOM, "CLASS%d", position);
        int on_line = 0;
        for (int u = 1; u <= cls_users(node); ++u) {
            if (cdm_procs[static_cast<std::size_t>(u)].class_number != def->number) continue;
            if (on_line == 0) {
                char head[2200];
                std::snprintf(head, sizeof head, "%-10s %-10s", "user_class", def->name ? def->name : "");
                text += head;
            }
            char number[32];
            std::snprintf(number, sizeof number, " %4d", u);
            text += number;
            // Resetting the count makes the next user start a line with its own user_class head:
            // 25 users come out as 11, 11 and 3. After exactly 11 users no further newline is
            // added.
            if (++on_line == CLS_PER_LINE) {
                text += "\n";
                on_line = 0;
            }
        }
        if (on_line) text += "\n";
    }
    return LibWriteWholeFile(target, text) ? 1 : 0;
}

namespace {

// Works through the lines in order and returns 0 at the first error, without undoing what earlier
// lines stored.
int cls_read(const char *path) {
    CsNode *node = node_ptr;
    if (!measclass && global_list) measclass = global_list->class_defs;
    if (!measclass) {
        LibMessage("NO_CLASSES");
        return 0;
    }
    std::vector<std::string> lines;
    if (!cls_read_lines(path, lines)) {
        LibMessage("NOOPEN", path ? path : "");
        return 0;
    }
    int limit = nclass;
    std::string last_name;
    for (const std::string &line : lines) {
        const ClsLine l = cls_split(line);
        if (l.comment) continue;
        const std::string keyword = cls_lower(l.keyword);
        if (keyword == "merg_file") {
            if (cls_check_users < 0) CsNodeEntry(merg_list, cur_node) = l.name;
            continue;
        }
        last_name = l.name;
        // The lookup comes before the keyword is judged, so n_class and class_load lines must name
        // a known class too, and an unknown name is reported ahead of an unknown keyword.
        const CsClassDef *def = CsFind(measclass, l.name.c_str());
        if (!def) {
            LibMessage("UNKNOWN_CLASS", l.name.c_str());
            return 0;
        }
        const int n = def->number;
        if (keyword == "user_class") {
            if (n < 0 || n > limit) {
                LibMessage("CLS_OUT_RANGE", n, limit);
                LibMessage("USER_OUT_RANGE", n);
                return 0;
            }
            if (!cls_apply(l.rest, n, node)) {
                LibMessage("READ_CLS_FAIL", path);
                return 0;
            }
        } else if (keyword == "n_class") {
            // The number of the named class becomes the limit: naming class 3 admits numbers 0 to
            // 3 on later lines. When nclass is 0 the limit starts at 0, so this line has to
            // precede user_class lines with higher numbers.
            limit = n;
            if (limit > nclass && nclass > 0) {
                LibMessage("NO_EXPAND_CLS");
                return 0;
            }
        } else if (keyword == "class_name") {
            auto *named = const_cast<CsClassDef *>(def);
            if (cls_check_users < 0) std::snprintf(named->name, CS_LIST_NAME_ROOM, "%s", l.rest.c_str());
        } else if (keyword == "class_load") {
            if (n < 0 || n > limit) {
                LibMessage("CLS_OUT_RANGE", n, limit);
                LibMessage("READ_CLS_FAIL", path);
                return 0;
            }
        } else {
            LibMessage("ILGL_CLS_VAR");
            return 0;
        }
    }
    if (limit <= 0) {
        LibMessage("UNKNOWN_CLASS", last_name.c_str());
        return 0;
    }
    if (nworkload > 0 && cls_check_users < 0) CsAssignSubClass(node);
    return 1;
}

}  // namespace

int CsReadCls(const char *path) { return cls_read(path); }

int CsCheckCls(const char *path, int users) {
    // A negative count would read as "not checking" and let cls_read store its results, so it is
    // raised to 0.
    cls_check_users = std::max(users, 0);
    const int result = cls_read(path);
    // Without this reset, later calls of CsReadCls would test the file but assign no user.
    cls_check_users = -1;
    return result;
}

// Returns 1 for a good file, 2 without definitions, 3 if it cannot be opened, 4 for an unknown
// class and 5 for a mismatch in the number of classes. `merg` holds the MERG name after 1 but the
// unknown class name after 4.
int CsReadCLASValid(const char *path, std::string &merg) {
    const CsClassDef *defs = measclass ? measclass : (global_list ? global_list->class_defs : nullptr);
    if (!defs) return 2;
    std::vector<std::string> lines;
    if (!cls_read_lines(path, lines)) return 3;
    int count = 0;
    const CsClassDef *last = nullptr;
    for (const std::string &line : lines) {
        const ClsLine l = cls_split(line);
        if (l.comment) continue;
        const CsClassDef *def = CsFind(const_cast<CsClassDef *>(defs), l.name.c_str());
        if (def) {
            if (!last) {
                count = 1;
            } else if (def != last) {
                // The count rises with each change of class from one line to the next, so the
                // order A, A, B, A counts 3.
                if (count > nclass) return 5;
                ++count;
            }
            last = def;
            continue;
        }
        if (cls_lower(l.keyword) == "merg_file") {
            merg = l.name;
            continue;
        }
        // With nclass at 4, an unknown name after 2 counted classes gives 4, since 3 is below 4;
        // after 3 it gives 5.
        if (count + 1 < nclass) {
            merg = l.name;
            return 4;
        }
        return 5;
    }
    return 1;
}

char *LibGetMergFromCls(const char *path) {
    if (!(measclass || (global_list && global_list->class_defs))) {
        LibMessage("NO_CLASSES");
        return nullptr;
    }
    std::vector<std::string> lines;
    if (!cls_read_lines(path, lines)) {
        LibMessage("NOOPEN", path ? path : "", 1);
        return nullptr;
    }
    for (const std::string &line : lines) {
        const ClsLine l = cls_split(line);
        if (l.keyword.rfind("merg", 0) == 0) return CsNewName(l.name.c_str(), 1);
    }
    return nullptr;
}

int LibValidCLASFile(const char *path, std::string &merg) {
    std::string text;
    switch (CsReadCLASValid(path, text)) {
    // The caller's string is replaced on success only; on failure the text just goes into the
    // message.
    case 1: merg = text; return 1;
    case 2: LibMessage("NO_CLASSES", text.c_str()); return 0;
    case 3: LibMessage("NOOPEN", path ? path : ""); return 0;
    case 4: LibMessage("UNKNOWN_CLASS", text.c_str()); return 0;
    case 5: LibMessage("INCONSISCLASS", text.c_str()); return 0;
    default: return 0;
    }
}

int LibValidUIC(char *text) {
    if (!text) return 0;
    std::string trimmed = text;
    const auto first = trimmed.find_first_not_of(" \t");
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first, trimmed.find_last_not_of(" \t") - first + 1);
    // Trimmed text is never longer than the input, so it fits back into the caller's buffer. It is
    // written back even when the form is then refused.
    std::snprintf(text, trimmed.size() + 1, "%s", trimmed.c_str());
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']' &&
                   trimmed.find(',') != std::string::npos
               ? 1
               : 0;
}

namespace {

// `count` is the last index, not the number of entries. `first` decides whether entry 0 may match,
// and `index` is set on a match only.
bool cls_in_table(const DevModelEntry *table, std::int64_t count, int first, const std::string &model, int *index) {
    if (!table) return false;
    for (std::int64_t i = first; i <= count; ++i)
        if (CsSameName(table[i].model, model.c_str())) {
            if (index) *index = static_cast<int>(i);
            return true;
        }
    return false;
}

}  // namespace

int LibValidMaxCpu(char *text, const char *model, int os_type) {
    if (!text || !LibValidNumber(text)) {
        LibMessage("INT_EXPECT");
        return 0;
    }
    const int index = LibFindCpuInDatabase(model, 0, os_type);
    const int maximum = CsCpuCountLimit(os_type, index > 0 ? index : 0);
    if (LibValidRange(text, 1, maximum)) return 1;
    LibMessage("INVLD_NUM_CPU", maximum);
    return 0;
}

int LibValidDiskServerType(std::string &name, const char *type) {
    if (!cur_list || !type) return 0;
    const std::string kind = type;
    if (CsFind(cur_list->nodes, name.c_str())) return kind == "VAX" ? 1 : 0;
    CsServer *server = CsFind(cur_list->servers, name.c_str());
    if (server && std::string(server->Server()->server_model) == "VAX") return kind == "VAX" ? 1 : 0;
    if (!server) return 0;
    CsServerBlock *block = server->Server();
    // This must be known before the model is overwritten below, because the server counts of the
    // nodes change only when the server turns into a controller or stops being one.
    const bool was_controller = cls_in_table(dec_hsc_info, no_dec_hsc, 0, block->server_model, nullptr);
    if (kind.rfind("HS", 0) == 0) {
        if (!cls_in_table(dec_hsc_info, no_dec_hsc, 1, kind, nullptr)) return 0;
        // A new controller is counted by the nodes other than its owner: with nodes 1 to 3 and
        // owner 2, nodes 1 and 3 each gain one.
        if (!was_controller)
            for (CsNode *node = cur_list->nodes; node; node = node->Next())
                if (!server->owner || node->number != server->owner->number) ++node->server_count;
    } else {
        int index = 0;
        if (!cls_in_table(dec_disk_server, no_dec_disk_server, 0, kind, &index) || index <= 0) return 0;
        if (was_controller) {
            for (CsNode *node = cur_list->nodes; node; node = node->Next())
                if (node != node_ptr) --node->server_count;
        } else if (node_ptr) {
            server->owner = node_ptr;
        }
        name = server->name;
    }
    // Reached only once the type has been accepted, so a refused type leaves the stored model as
    // it was.
    std::snprintf(block->server_model, sizeof block->server_model, "%s", kind.c_str());
    return 1;
}
