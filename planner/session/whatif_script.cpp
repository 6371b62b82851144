// What-if scripts: model commands run one line at a time on the model store;
// the first error ends the script.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cs_session.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "session_parts.h"

namespace {

// Lines longer than this are refused.
constexpr std::size_t script_line_room = 8191;

// One script run: the file, the line being read and the error that ended it.
struct Script {
    // Named in the error texts, so the user can tell which script stopped.
    std::string path;
    int line = 0;

    // Formats the error with the line number first and the path second, so a format must hold %d
    // before %s. It returns 0, the failure result of the command functions, which lets them report
    // and stop with one return statement. A text beyond 2047 characters is cut.
    int Fail(const char *format) {
        char text[2048];
        std::snprintf(text, sizeof text, format, line, path.c_str());
        LibMessage("UNDEFINED", text);
        return 0;
    }
    // For texts that are complete already or name a guest, disk or node. Returns 0 for the same
    // reason as Fail.
    int FailText(const std::string &text) {
        LibMessage("UNDEFINED", text.c_str());
        return 0;
    }
};

// A cursor over one script line. The words are not copied: they point into the line's own buffer,
// where getNextWord writes terminators, so the buffer must be writable and outlive the words. At
// the end of the line position becomes null, and further calls to Next keep returning null.
struct Words {
    char *position;
    const char *Next() {
        char *word = nullptr;
        position = position ? getNextWord(position, &word) : nullptr;
        return word;
    }
};

// Keywords match in either case. A null word, meaning the line has ended, matches nothing, so
// callers can pass words.Next() straight in.
bool script_is(const char *word, const char *keyword) { return word && xstrcasecmp(word, keyword) == 0; }

// A whole number (with an optional sign), or false.
bool script_integer(const char *word, long &value) {
    // A quoted empty word ("") arrives as an empty string, not as null, so both are turned away.
    if (!word || !*word) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise spoil a good number.
    errno = 0;
    char *end = nullptr;
    value = std::strtol(word, &end, 10);
    // The whole word must be used up: "12" passes, while "12x" fails although value already holds
    // 12. Callers therefore use value only after a true result.
    return end != word && *end == '\0' && errno == 0;
}

// Accepts what strtod accepts, including exponents such as "1.5e3" and the word "nan". Sign and
// range are left to the callers.
bool script_real(const char *word, double &value) {
    if (!word || !*word) return false;
    char *end = nullptr;
    value = std::strtod(word, &end);
    return end != word && *end == '\0';
}

// A null list and a null or empty name all give null, so callers need one test to cover them.
CsNode *script_node(CsScenarioList *list, const char *name) {
    return list && name && *name ? CsFind(list->nodes, name) : nullptr;
}

// The class record itself stays on the node. A user_count of 0 is what script_moveguest and
// script_cloneguest take as "this guest does not run here".
void script_zero_load(CsClass *cls) {
    cls->w.mpl = cls->w.locks = cls->w.cpu_time = cls->w.transactions = cls->w.user_count = 0.0;
}

// Takes a guest class's software-server, disk-server and disk entries away.
void script_detach_entries(CsClass *cls) {
    // The lists are freed while their heads are still known. The heads are cleared afterwards, so
    // later walks such as script_vcpu_entry find an empty list rather than freed records.
    LibFreeStorage(CsHead(&cls->sservers), NODE_SSERVER_RECORD);
    LibFreeStorage(CsHead(&cls->servers), NODE_SERVER_RECORD);
    LibFreeStorage(CsHead(&cls->disks), NODE_DISK_RECORD);
    cls->sservers = nullptr;
    cls->servers = nullptr;
    cls->disks = nullptr;
}

// A class's software-server entry for the virtual CPU V: named V, or the
// host's server "<host>$V".
CsNodeSserver *script_vcpu_entry(CsClass *cls, const std::string &v) {
    // The host part of a name is ignored: for v "vCPU_web", both "vCPU_web" and "hostA$vCPU_web"
    // match, in either case. The first match in the list wins.
    for (CsNodeSserver *entry = cls->sservers; entry; entry = entry->Next()) {
        const std::string name = entry->name ? entry->name : "";
        if (xstrcasecmp(name.c_str(), v.c_str()) == 0) return entry;
        // The last '$' is the separator, so a host name that itself contains '$' still splits
        // correctly.
        const std::size_t dollar = name.rfind('$');
        if (dollar != std::string::npos && xstrcasecmp(name.c_str() + dollar + 1, v.c_str()) == 0) return entry;
    }
    return nullptr;
}

// Moves (or, for a clone, copies) a guest's load from a class on its source
// node to the target class on the destination: the guest's workload and
// disk figures, and its virtual CPU: the source's vCPU class and entry are
// named `source_v`, the destination's vCPU class, server and entry
// `target_v` (the same name when a guest moves).
int script_place_guest(Script &s, CsNode *source, CsClass *guest, CsNode *dest, CsClass *target,
                       const std::string &source_v, const std::string &target_v, bool move) {
    // From here to the disk check this function only looks things up. A guest that cannot be
    // placed is thus refused before its source or destination records are changed.
    CsNodeSserver *entry = script_vcpu_entry(guest, source_v);
    CsClass *source_vcpu = CsFind(source->classes, source_v.c_str());
    if (!entry || !source_vcpu || !entry->Call()) return s.Fail("Source vCPU node defined, line %d, of %s");
    CsClass *dest_vcpu = CsFind(dest->classes, target_v.c_str());
    // The server named V, or as the model store names a node's servers
    // "<destination>$V"; a guest placed by virtualize moves the one its
    // entry stands for ("<host>$V" of its present host).
    CsSserver *server = CsFind(global_list->sservers, target_v.c_str());
    // With destination "hostB" and target_v "vCPU_web" this looks for "hostB$vCPU_web".
    if (!server) server = CsFind(global_list->sservers, (std::string(dest->name) + "$" + target_v).c_str());
    // Last resort, for moves only: a clone must not take over the server that its original still
    // uses. The loop has no break, so the last server that matches by link or name is kept.
    if (!server && move)
        for (CsSserver *candidate = global_list->sservers; candidate; candidate = candidate->Next())
            if (entry->link == candidate || xstrcasecmp(candidate->name, entry->name) == 0) server = candidate;
    if (!dest_vcpu || !server || !server->Call())
        return s.FailText("Guest " + std::string(guest->name) + ": its virtual CPU records are missing on " +
                          dest->name + ", line " + std::to_string(s.line) + ", of " + s.path);
    // Every disk entry of the guest needs its place on the destination.
    for (CsNodeDisk *disk = guest->disks; disk; disk = disk->Next())
        if (!CsFind(target->disks, disk->name))
            return s.FailText("Disk " + std::string(disk->name) + " is not on node " + dest->name + ", line " +
                              std::to_string(s.line) + ", of " + s.path);

    // These figures are read before anything is written, because a move clears the source's vCPU
    // class two lines further on.
    const double syvzt = entry->Call()->sync_visits;
    const double cpu = source_vcpu->w.cpu_time, mpl = source_vcpu->w.mpl;
    if (move) script_zero_load(source_vcpu);

    // The guest's own figures come first. The disk figures follow by name, since the target keeps
    // its own disk entries. The check above has refused a guest with a disk the target lacks, so
    // the search below is not tested again.
    copyClassValues(target, guest);
    for (CsNodeDisk *disk = guest->disks; disk; disk = disk->Next()) {
        CsNodeDisk *copy = CsFind(target->disks, disk->name);
        // When either side has no I/O record, the target entry keeps the figures it had.
        if (copy->Io() && disk->Io()) {
            copy->Io()->io_visits = disk->Io()->io_visits;
            copy->Io()->pf_visits = disk->Io()->pf_visits;
            copy->Io()->io_size = disk->Io()->io_size;
            copy->Io()->pf_io_size = disk->Io()->pf_io_size;
            copy->Io()->read_fraction = disk->Io()->read_fraction;
        }
    }
    // Ties the server to its new place: dest owns it and the destination's vCPU class is attached.
    // For a server found through the guest's old entry, this is the step that takes it away from
    // the former host.
    server->Call()->sserver_type = 3;
    server->owner = dest;
    server->attach = dest_vcpu;
    // The source's mpl is used for both fields, so an mpl of 2 gives an mpl of 2 and a user_count
    // of 2. The values replace what the class held and are not added to it.
    dest_vcpu->w.mpl = dest_vcpu->w.user_count = mpl;
    dest_vcpu->w.cpu_time = cpu;
    dest_vcpu->w.priority = dest_vcpu->w.base_priority = 10.0;
    dest_vcpu->w.locks = 1.0;

    // An entry from an earlier placement is reused, whichever host its name mentions. Otherwise
    // one is added to the target's list under the server's name.
    CsNodeSserver *dest_entry = script_vcpu_entry(target, target_v);
    if (!dest_entry) {
        // LibAdd takes the node by address, so it is given a local variable instead of the
        // parameter dest.
        CsNode *owner = dest;
        dest_entry = static_cast<CsNodeSserver *>(LibAdd(&global_list, &owner, nullptr, CsHead(&target->sservers),
                                                         NODE_SSERVER_RECORD, server->name, 0, 0, nullptr));
    }
    if (!dest_entry || !dest_entry->Call()) {
        LibMessage("ERROR_ADD", "Sserver", target_v.c_str());
        return 0;
    }
    dest_entry->Call()->sync_visits = syvzt;
    // The guest is cleared last because its disk list and its entry are read above. After the
    // detach, entry points to freed storage and must not be used. A clone skips this, leaving the
    // original running.
    if (move) {
        script_zero_load(guest);
        script_detach_entries(guest);
    }
    return 1;
}

// Syntax: read base, then file names up to the end of the line. The names replace base_list before
// the read starts, so the list keeps them even when the read fails.
int script_read(Script &s, Words &words) {
    if (!script_is(words.Next(), "base")) return s.Fail("Script syntax error, line %d, of %s");
    std::vector<std::string> names;
    while (const char *name = words.Next()) names.emplace_back(name);
    base_list = names;
    // An empty string closes the list after the last name, so "read base a b" gives three
    // elements: "a", "b" and "".
    base_list.emplace_back();
    if (!CsReadBaseFiles(base_list)) return s.Fail("Model file read error, line %d, of %s");
    // Runs only after a successful read, on the model that is then current.
    CsApplyMemoryGrowth(cur_list);
    return 1;
}

// Syntax: write base, then one name; further words are ignored. With no current model the command
// fails with the same message as a failed write.
int script_write(Script &s, Words &words) {
    if (!script_is(words.Next(), "base")) return s.Fail("Script syntax error, line %d, of %s");
    const char *name = words.Next();
    if (!name || !*name) return s.Fail("Script syntax error, line %d, of %s");
    if (!cur_list || !CsWriteBase(name, cur_list)) return s.Fail("Model write error, line %d, of %s");
    LibMessage("BASE_MODEL_WRITTEN", name);
    return 1;
}

// Syntax: modify node, then node name, attribute and value, as in "modify node web1 ncpu 4". One
// attribute is changed per line, and the node is looked up in cur_list.
int script_modify(Script &s, Words &words) {
    if (!script_is(words.Next(), "node")) return s.Fail("Script syntax error, line %d, of %s");
    const char *name = words.Next();
    if (!name) return s.Fail("Script syntax error, line %d, of %s");
    CsNode *node = script_node(cur_list, name);
    if (!node) {
        LibMessage("NODE_NOT_FOUND", name);
        return 0;
    }
    const char *attribute = words.Next();
    if (!attribute) return s.Fail("Script syntax error, line %d, of %s");
    // Tested before the value is fetched, so a misspelt attribute is reported as such even when
    // its value is missing too.
    const bool known = script_is(attribute, "cpumodel") || script_is(attribute, "ncpu") ||
                       script_is(attribute, "memory") || script_is(attribute, "os");
    // An attribute the command does not know (a typing slip) would leave
    // the node as it was while the run looked successful.
    if (!known) {
        LibMessage("SCRIPT_UNKNOWN_ATTRIBUTE", attribute, s.line, s.path.c_str());
        return 0;
    }
    const char *value = words.Next();
    if (!value) return s.Fail("Script syntax error, line %d, of %s");
    if (script_is(attribute, "cpumodel")) {
        // The lookup depends on the node's present os_type, so a script that changes both should
        // set the os first. An empty name gives code 0 and is refused below.
        const int code = *value ? LibGetCpuDbCpuId(node->os_type, value) : 0;
        if (code <= 0) return s.Fail("CPU model name error, line %d, of %s");
        CsChangeCpuModel(node, code);
    } else if (script_is(attribute, "ncpu")) {
        long count = 0;
        // The upper bound is tested while the count is still a long; where long is wider than int,
        // 3000000000 is refused here rather than cut by the cast.
        if (!script_integer(value, count) || count < 1 || count > INT_MAX)
            return s.Fail("Illegal CPU count error, line %d, of %s");
        node->ncpu = static_cast<int>(count);
    } else if (script_is(attribute, "memory")) {
        double mb = 0.0;
        // The test is made on the float that will be stored: 1e-50 is positive as a double but
        // becomes 0 as a float, and is refused. The negated comparison also refuses "nan", which
        // compares false with everything.
        if (!script_real(value, mb) || !(static_cast<float>(mb) > 0.0f))
            return s.Fail("Illegal memory size error, line %d, of %s");
        // A value of 1024 is stored as 2097152. The ememory option of virtualize uses the same
        // factor.
        node->total_memory = static_cast<float>(mb) * 2048.0;
    } else {
        // Only "os" can reach this branch, because the test of known has turned other attributes
        // away. A new attribute needs both that test and a branch here.
        const int os = *value ? LibEncodeOSName(value) : 0;
        if (os <= 0) return s.Fail("O/S name error, line %d, of %s");
        node->os_type = os;
    }
    return 1;
}

int script_add(Script &s, Words &words) {
    // This text has no placeholders for line and path, hence FailText instead of Fail.
    if (!script_is(words.Next(), "node")) return s.FailText("Script syntax error in add statement");
    const char *name = words.Next();
    if (!name || !*name) return s.Fail("Script syntax error, line %d, of %s");
    // Refuses a duplicate before the model is enlarged.
    if (script_node(cur_list, name)) return s.Fail("Node already defined error, line %d, of %s");
    // The count passed is one above the present one: with 3 hosts it is 4. nhosts is not changed
    // here.
    if (!LibExpandNewNode(name, nhosts + 1)) return s.Fail("Node add failure, line %d, of %s");
    return 1;
}

int script_addnload(Script &s, Words &words) {
    const char *kind = words.Next();
    if (!script_is(kind, "disk") && !script_is(kind, "disks")) return s.Fail("Script syntax error, line %d, of %s");
    std::vector<std::string> disks;
    // Quoted empty names are dropped. The list may end up empty and is still passed on, and the
    // command itself then reports success.
    while (const char *name = words.Next())
        if (*name) disks.emplace_back(name);
    CsAddAndBalanceDisks(disks);
    return 1;
}

int script_virtualize(Script &s, Words &words) {
    const char *vm_name = words.Next();
    if (!vm_name) return s.Fail("Script syntax error, line %d, of %s");
    CsNode *vm = script_node(cur_list, vm_name);
    if (!vm) return s.Fail("Node not defined error, line %d, of %s");
    if (!script_is(words.Next(), "on")) return s.Fail("Script syntax error, line %d, of %s");
    const char *host_name = words.Next();
    if (!host_name) return s.Fail("Script syntax error, line %d, of %s");
    CsNode *host = script_node(cur_list, host_name);
    if (!host) return s.Fail("Node not defined error, line %d, of %s");
    // Used when the options are left out: one vCPU, full entitlement, not capped.
    long vcpu = 1, entitlement = 100;
    int capped = 0;
    // Options may come in any order, and a repeated one overrides the earlier value. The three
    // with a value take the next word, whatever it is: in "vcpu capped" the word "capped" is read
    // as the count and refused.
    while (const char *option = words.Next()) {
        if (script_is(option, "vcpu")) {
            const char *value = words.Next();
            if (!value) return s.Fail("Script syntax error, no VCPU value, line %d, of %s");
            if (!script_integer(value, vcpu) || vcpu < 0 || vcpu > 32)
                return s.Fail("Illegal VCPU count error, line %d, of %s");
        } else if (script_is(option, "entitlement")) {
            const char *value = words.Next();
            if (!value) return s.Fail("Script syntax error,no ENTITLEMENT value, line %d, of %s");
            if (!script_integer(value, entitlement) || entitlement < 0 || entitlement > 100)
                return s.Fail("Illegal ENTITLEMENT error, line %d, of %s");
        } else if (script_is(option, "ememory")) {
            const char *value = words.Next();
            if (!value) return s.Fail("Script syntax error,no EMEMORY value, line %d, of %s");
            double mb = 0.0;
            // Written as a negated comparison so that "nan" is refused along with zero and
            // negative sizes.
            if (!script_real(value, mb) || !(mb > 0.0)) return s.Fail("Illegal EMEMORY error, line %d, of %s");
            // Stored on the node at once, so the new size is in place when CsVirtualize runs
            // below.
            vm->total_memory = mb * 2048.0;
        } else if (script_is(option, "capped")) {
            capped = 1;
        } else {
            return s.Fail("Script syntax error, line %d, of %s");
        }
    }
    // The range checks above, 0 to 32 and 0 to 100, make both conversions exact.
    if (!CsVirtualize(vm, host, static_cast<int>(vcpu), static_cast<double>(entitlement), capped)) {
        char text[2048];
        std::snprintf(text, sizeof text, "Failed to create VM %s on host %s.", vm_name, host_name);
        return s.FailText(text);
    }
    return 1;
}

// Syntax: moveguest, guest name, an optional "from" with a node, then "to" with a node. Unlike
// virtualize, it looks up nodes in global_list.
int script_moveguest(Script &s, Words &words) {
    const char *vm = words.Next();
    const char *keyword = words.Next();
    if (!vm || !keyword) return s.Fail("Script syntax error, line %d, of %s");
    std::string source_name;
    if (script_is(keyword, "from")) {
        const char *name = words.Next();
        if (!name) return s.Fail("Script syntax error, line %d, of %s");
        source_name = name;
        keyword = words.Next();
    }
    if (!script_is(keyword, "to")) return s.Fail("Script syntax error, line %d, of %s");
    const char *dest_name = words.Next();
    if (!dest_name) return s.Fail("Script syntax error, line %d, of %s");
    // script_node gives null for a null list, so once this test is passed the loop below can use
    // global_list without a check.
    CsNode *dest = script_node(global_list, dest_name);
    if (!dest) {
        char text[2048];
        std::snprintf(text, sizeof text, "Host, %s, not found", dest_name);
        return s.FailText(text);
    }
    CsNode *source = nullptr;
    CsClass *guest = nullptr;
    // Stops at the first node where the guest has users. The destination is skipped, since a guest
    // already there needs no move, and with "from" so are the nodes of other names.
    for (CsNode *node = global_list->nodes; node && !guest; node = node->Next()) {
        if (node == dest || (!source_name.empty() && xstrcasecmp(node->name, source_name.c_str()) != 0)) continue;
        CsClass *cls = CsFind(node->classes, vm);
        if (cls && cls->w.user_count > 0.0) {
            source = node;
            guest = cls;
        }
    }
    // Finding nothing to move is not an error: a guest that runs nowhere else, or a class that is
    // not of type 6, leaves the model unchanged and the script goes on. Type 6 is what
    // script_cloneguest gives its guests.
    if (!guest || !guest->class_def || guest->class_def->class_type != 6) return 1;
    CsClass *target = CsFind(dest->classes, guest->name);
    if (!target)
        return s.FailText("Guest " + std::string(vm) + ": no class of that name on " + dest->name + ", line " +
                          std::to_string(s.line) + ", of " + s.path);
    // Built from the class's stored name and not from the word in the script. A move keeps this
    // name on both sides, so it is passed twice.
    const std::string v = std::string("vCPU_") + guest->name;
    return script_place_guest(s, source, guest, dest, target, v, v, true);
}

// Without "from" the guest is cleared on every node of global_list. Not finding it is no error.
int script_removeguest(Script &s, Words &words) {
    const char *vm = words.Next();
    if (!vm) return s.Fail("Script syntax error, line %d, of %s");
    std::string host;
    if (const char *keyword = words.Next(); script_is(keyword, "from")) {
        const char *name = words.Next();
        if (!name) return s.Fail("Script syntax error, line %d, of %s");
        host = name;
    }
    const std::string vcpu = std::string("vcpu_") + vm;
    for (CsNode *node = global_list ? global_list->nodes : nullptr; node; node = node->Next()) {
        if (!host.empty() && xstrcasecmp(node->name, host.c_str()) != 0) continue;
        if (CsClass *cls = CsFind(node->classes, vm)) {
            // The guest's class loses its load and its entries, while its vCPU class below loses
            // only its load. Neither class record is deleted.
            script_zero_load(cls);
            script_detach_entries(cls);
        }
        if (CsClass *cls = CsFind(node->classes, vcpu.c_str())) script_zero_load(cls);
    }
    return 1;
}

// Syntax: cloneguest, class, "as" new name, "on" host. The words are checked through to the host
// before the first record is added, so a syntax error leaves the model unchanged.
int script_cloneguest(Script &s, Words &words) {
    const char *class_name = words.Next();
    if (!class_name) return s.Fail("Script syntax error, line %d, of %s");
    CsClassDef *source_def = global_list ? CsFind(global_list->class_defs, class_name) : nullptr;
    if (!source_def) {
        LibMessage("ERROR_ADD", "class", class_name);
        return 0;
    }
    if (!script_is(words.Next(), "as")) return s.Fail("Script syntax error, line %d, of %s");
    const char *name = words.Next();
    if (!name || !*name || !script_is(words.Next(), "on")) return s.Fail("Script syntax error, line %d, of %s");
    const char *host_name = words.Next();
    if (!host_name) return s.Fail("Script syntax error, line %d, of %s");
    CsNode *host = script_node(cur_list, host_name);
    if (!host) return s.Fail("Node not defined error, line %d, of %s");

    int created = 0;
    auto *def = static_cast<CsClassDef *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, name, 0, 0, &created));
    if (!def) {
        LibMessage("ERROR_ADD", "class", name);
        return 0;
    }
    // LibAdd can return a record without having created it, which means the name is taken. The
    // flag is what tells the two cases apart, and an existing class must not be turned into a
    // guest.
    if (!created) return s.Fail("VM already define error, line %d, of %s");
    ++nclass;
    // The type that script_moveguest asks for, so a clone can be moved later.
    def->class_type = 6;
    def->model_type = 16;
    def->load_limit = source_def->load_limit;
    def->catch_all = source_def->catch_all;
    const std::string v = std::string("vCPU_") + name;
    auto *vdef = static_cast<CsClassDef *>(
        LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, v.c_str(), 0, 0, &created));
    if (!vdef) {
        LibMessage("ERROR_ADD", "class", v.c_str());
        return 0;
    }
    // A vCPU definition that already exists is accepted, unlike the guest's own, but it must not
    // be counted twice. Its types are set in either case.
    if (created) ++nclass;
    vdef->class_type = 16;
    vdef->model_type = 19;
    CsNode *owner = host;
    // For host "hostA" and clone "web2" this is "hostA$vCPU_web2", the second form
    // script_place_guest searches for.
    const std::string server_name = std::string(host->name) + "$" + v;
    auto *server = static_cast<CsSserver *>(
        LibAdd(&global_list, &owner, nullptr, nullptr, SSERVER_RECORD, server_name.c_str(), 0, 0, &created));
    if (!server) {
        LibMessage("ERROR_ADD", "Sserver", server_name.c_str());
        return 0;
    }
    if (created) ++nsservers;
    // Every node gets its records of the new definitions.
    for (CsNode *node = global_list->nodes; node; node = node->Next()) {
        // Giving each node both classes lets a later moveguest find its target class on any
        // destination. The results are not tested here; the lookup after the loop checks the class
        // needed now.
        CsNode *at = node;
        LibAdd(&global_list, &at, nullptr, nullptr, CLASS_RECORD, name, 0, node->os_type, nullptr);
        LibAdd(&global_list, &at, nullptr, nullptr, CLASS_RECORD, v.c_str(), 0, node->os_type, nullptr);
    }
    CsClass *target = CsFind(host->classes, name);
    if (!target) return s.FailText("Class " + std::string(name) + " could not be made on " + host->name);
    for (CsNode *node = global_list->nodes; node; node = node->Next()) {
        CsClass *guest = CsFind(node->classes, class_name);
        // Nodes where the original has no load are passed over. If it runs nowhere, the clone is
        // still defined, only without load.
        if (!guest || guest->w.user_count == 0.0) continue;
        // The host may itself be the source, because guest and clone have different class names.
        // When the original runs on several nodes, each is placed on the same target in turn.
        if (!script_place_guest(s, node, guest, host, target, std::string("vCPU_") + class_name, v, false)) return 0;
    }
    return 1;
}

// Runs one line, with the cursor handed on just after the command word. Returns 1 to go on and 0
// to end the script. The word "exit" does not get here, as CsRunScript handles it.
int script_line(Script &s, char *text) {
    Words words{text};
    const char *command = words.Next();
    // Blank lines and lines whose first word starts with '!' count as done.
    if (!command || command[0] == '!') return 1;
    if (script_is(command, "read")) return script_read(s, words);
    if (script_is(command, "write")) return script_write(s, words);
    if (script_is(command, "modify")) return script_modify(s, words);
    if (script_is(command, "add")) return script_add(s, words);
    if (script_is(command, "addnload")) return script_addnload(s, words);
    if (script_is(command, "virtualize")) return script_virtualize(s, words);
    if (script_is(command, "moveguest")) return script_moveguest(s, words);
    if (script_is(command, "removeguest")) return script_removeguest(s, words);
    if (script_is(command, "cloneguest")) return script_cloneguest(s, words);
    // A command the script does not know would leave the model as it was
    // while the run looked successful.
    LibMessage("SCRIPT_UNKNOWN_COMMAND", command, s.line, s.path.c_str());
    return 0;
}

}  // namespace

// Cuts the next word out of the text in place and returns where to go on, or null when no word is
// left. From the text add "web 1" it yields add, then web 1 without the quotes. Only spaces
// separate words; a tab is part of a word.
char *getNextWord(char *position, char **word) {
    *word = nullptr;
    if (!position) return nullptr;
    while (*position == ' ') ++position;
    if (*position == '\0' || *position == '\n') return nullptr;
    // A quote counts only at the start of a word. Inside one it is an ordinary character.
    const bool quoted = *position == '"';
    if (quoted) ++position;
    *word = position;
    while (*position && *position != '\n' && (quoted ? *position != '"' : *position != ' ')) ++position;
    // The word ran to the end of the line, as does one whose closing quote is absent. Returning
    // the terminator itself, and not the place after it, keeps the next call inside the buffer.
    if (*position == '\0' || *position == '\n') {
        *position = '\0';
        return position;
    }
    *position = '\0';
    // Steps over the space or closing quote that was just overwritten.
    return position + 1;
}

// Orders like strcasecmp but accepts null: two nulls are equal, and a null sorts after any string.
int xstrcasecmp(const char *a, const char *b) {
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    for (;; ++a, ++b) {
        // tolower is undefined for negative values, which a plain char above 127 may have, hence
        // the cast to unsigned char.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // A terminator in only one string is a difference: "web" against "WEB2" gives 0 - 50 =
        // -50. When both end together the result is 0.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int xstrncasecmp(const char *a, const char *b, int count) {
    // Comparing no characters gives equality, even when one pointer is null.
    if (count <= 0) return 0;
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    for (int i = 0; i < count; ++i, ++a, ++b) {
        // The comparison stops at a terminator, so strings shorter than count are not read past
        // their end.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

// Returns a pointer into text at the first match, or null. Either argument being null gives null.
const char *xstrcasestr(const char *text, const char *pattern) {
    if (!text || !pattern) return nullptr;
    const std::size_t length = std::strlen(pattern);
    for (; *text; ++text)
        if (xstrncasecmp(text, pattern, static_cast<int>(length)) == 0) return text;
    // An empty pattern matches at the start of any text. The loop does that for a text with
    // characters; an empty text never enters it and is answered here.
    return length == 0 ? text : nullptr;
}

// Returns 1 when the script reached its end or an "exit" line, and 0 when it could not be opened
// or a line failed. Changes made by earlier lines are not undone.
int CsRunScript(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file) {
        LibMessage("NOOPEN", path.c_str());
        return 0;
    }
    Script s{path};
    std::string line;
    int result = 1;
    // c carries over from the inner loop: a last line without a newline is still run, and the
    // outer loop then ends because c is EOF.
    for (int c = 0; result && c != EOF;) {
        line.clear();
        // Separates a blank line, which counts as a line, from the end of the file, where nothing
        // was read at all.
        bool any = false;
        while ((c = std::fgetc(file)) != EOF) {
            any = true;
            if (c == '\n') break;
            // Keeps at most 8192 characters, one more than allowed, which is enough to show that
            // the line is too long. The rest is read but not stored.
            if (line.size() <= script_line_room) line.push_back(static_cast<char>(c));
        }
        if (!any) break;
        ++s.line;
        if (line.size() > script_line_room) {
            result = s.Fail("Script line too long, line %d, of %s");
            break;
        }
        // Allows for files with CR LF line ends. The length was tested before this, so the CR
        // counts towards the limit.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Words probe{line.data()};
        // The copy must be taken before probe.Next(), which writes a terminator after the first
        // word of line. The command needs the whole text.
        std::string copy = line;
        const char *first = probe.Next();
        // Ends the script at once with result still 1.
        if (first && script_is(first, "exit")) break;
        result = script_line(s, copy.data());
    }
    // The breaks above all lead here, so the file is closed after an error as well.
    std::fclose(file);
    return result;
}
