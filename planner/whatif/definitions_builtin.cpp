// The ready-made class and subclass definitions, the name prompt's
// callbacks, the disk selection list, and the selection-list texts that
// the definition dialogs split and join.
#include <Xm/DialogS.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <cstring>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "mx_lib.h"
#include "pl_definitions.h"

namespace {

// Which selection list of a class definition a built-in fills.
enum class BuiltinList { Nothing, Commands, Uids, Images };

// One row of a ready-made table. The text is read only when list names a selection list, so rows
// with Nothing can hold a null pointer there.
struct BuiltinClass {
    const char *name;
    int class_type;
    int model_type;
    double limit;
    BuiltinList list;
    const char *text;
    int catch_all;
};

// Stored whole as one comma-separated text. The blanks after some commas do no harm to
// DefsSplitList, which trims each item.
constexpr const char *kBuiltinDaemons =
    "*routed*,*nfsiod*,*osknmd*,*portmap*,*inetd*,*snmpd*,*_mib*,/usr/sbin/dna*,/usr/sbin/dns*,rpc.rquotad, "
    "*syslogd*,*binlogd*,*mountd*,/usr/sbin/cron,/sbin/init*,/usr/lbin/lpd*,/sbin/update,/sbin/vold*,bootpd,"
    "*pmgrd*,init,dna*,dns*,kloadsrv, knblink,nfsd,syslogd,binlogd,osaknmd,joind,/usr/sbin/joind,telnetd*,"
    "rlogind,lpd";
constexpr const char *kBuiltinPathworksImages = "PWRK$LMSRV.EXE,PCFS_SERVER.EXE";

constexpr BuiltinClass kBuiltinVms[] = {
    {"Small", 1, 15, 1.0, BuiltinList::Nothing, nullptr, 0},
    {"Medium", 1, 15, 5.0, BuiltinList::Nothing, nullptr, 0},
    {"Large", 1, 15, 0.0, BuiltinList::Nothing, nullptr, 0},
    {"Batch", 4, 16, 0.0, BuiltinList::Nothing, nullptr, 0},
    {"Others", 7, 16, 0.0, BuiltinList::Nothing, nullptr, 1},
};
constexpr BuiltinClass kBuiltinUnix[] = {
    {"daemons", 7, 16, 0.0, BuiltinList::Commands, kBuiltinDaemons, 0},
    {"cde", 7, 16, 0.0, BuiltinList::Commands, "*dtscreen*,*dtexec*,*dtwm*", 0},
    {"dc", 7, 16, 0.0, BuiltinList::Commands, "*zkdunix*,*tezo_ruzidoz*", 0},
    {"root", 7, 16, 0.0, BuiltinList::Uids, "root", 0},
    {"others", 7, 16, 0.0, BuiltinList::Nothing, nullptr, 1},
};
constexpr BuiltinClass kBuiltinPathworks[] = {
    {"PWClient", 17, 16, 1.0, BuiltinList::Nothing, nullptr, 0},
    {"PWServer", 18, 8, 1.0, BuiltinList::Images, kBuiltinPathworksImages, 0},
};

struct BuiltinSubclass {
    const char *name;
    const char *images;
};
constexpr BuiltinSubclass kBuiltinSubclasses[] = {
    {"Editors", "EDT,LSEDIT,TPU"},
    {"Utilities", "COPY,CREATE,DELETE,DIRECT,RENAME,SHOW,SET,SETP0,TYPE"},
    {"Compiles", "BASIC,BLISS,FORTRAN,LINK,MACRO,PASCAL,VAXC,CC"},
    {"Network", "FAL,LATCP,LATSYM,NCP,NETACP,NETSERVER,NM$DAEMON,NM$QUEMAN,NML,REMACP,RTPAD"},
    {"Others", "*"},
};

// Makes a block of at least CS_SELECTION_ROOM bytes, or one byte more than the text when that is
// longer. The closing zero is not copied, so the result relies on LibValloc handing out zeroed
// memory. The caller owns the block and releases it with LibVfree.
char *builtin_new_text(std::string_view text) {
    auto *out = static_cast<char *>(LibValloc(std::max<std::size_t>(CS_SELECTION_ROOM, text.size() + 1)));
    std::memcpy(out, text.data(), text.size());
    return out;
}

// Finds or adds the definition; only a new one takes the table's values.
CsClassDef *builtin_add_class(CsScenarioList *list, const BuiltinClass &c) {
    int created = 0;
    auto *def = static_cast<CsClassDef *>(
        LibAdd(&list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, c.name, 0, 0, &created));
    // A definition that already has this name goes back as it is, so loading the built-ins twice
    // does not reset its settings. A failed add returns null.
    if (!def || !created) return def;
    LibCreateClass(def);
    // The table's values go in after LibCreateClass so that they win over whatever it puts in the
    // same fields.
    def->class_type = c.class_type;
    def->model_type = c.model_type;
    def->load_limit = c.limit;
    def->catch_all = c.catch_all;
    switch (c.list) {
    case BuiltinList::Commands: DefsSetText(&def->commands, c.text); break;
    case BuiltinList::Uids: DefsSetText(&def->uids, c.text); break;
    case BuiltinList::Images: DefsSetText(&def->images, c.text); break;
    case BuiltinList::Nothing: break;
    }
    return def;
}

// Writes the same count to the global nclass and to the scenario's class_count, so it has to run
// after the last definition is added.
int builtin_count_classes(CsScenarioList *list) {
    nclass = LibCount(list->class_defs);
    list->class_count = nclass;
    return nclass;
}

}  // namespace

// Releases the old text before copying the new one, so the new text must not point into the text
// the slot holds now.
void DefsSetText(char **slot, std::string_view text) {
    if (!slot) return;
    LibVfree(slot);
    *slot = builtin_new_text(text);
}

// Line ends are stripped only at the back, blanks and tabs on both sides: "  a b\r\n" becomes "a
// b". A text of blanks and tabs alone gives an empty string.
std::string DefsTrim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// XmTextFieldGetString returns an allocated copy, which is freed here once its characters are in
// the string. A null widget gives an empty string, and XtFree accepts the null pointer.
std::string DefsTextOf(Widget text) {
    char *value = text ? XmTextFieldGetString(text) : nullptr;
    std::string out = value ? value : "";
    XtFree(value);
    return out;
}

// The search starts at the widget itself, so a dialog shell passed in is its own answer. The
// top-level widget serves when no ancestor is a dialog or transient shell.
Widget DefsDialogParent(Widget w) {
    for (Widget p = w; p; p = XtParent(p))
        if (XmIsDialogShell(p) || XtIsTransientShell(p)) return p;
    return MxFindTopLevelWidget(w);
}

// Keeps the order of first appearance and drops empty and repeated items: "a, b,,a" split at
// commas gives "a" and "b".
std::vector<std::string> DefsSplitList(std::string_view text, char delimiter) {
    std::vector<std::string> items;
    auto trim = [](std::string_view s) { return DefsTrim(s); };
    std::size_t at = 0;
    // The bound includes text.size() so that the piece after the last delimiter is handled too.
    // The step past the end then stops the loop, even for an empty text.
    while (at <= text.size()) {
        std::size_t end = text.find(delimiter, at);
        if (end == std::string_view::npos) end = text.size();
        std::string item(trim(text.substr(at, end - at)));
        // Bracketed items contain commas themselves, so they are split at the closing bracket,
        // which is put back here. In "[1,2],[3,4]" the second piece is ",[3,4": it loses its
        // leading comma and becomes "[3,4]".
        if (delimiter == ']' && !item.empty()) {
            if (item.front() == ',') item = trim(std::string_view(item).substr(1));
            if (!item.empty()) item += ']';
        }
        if (!item.empty() && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
        at = end + 1;
    }
    return items;
}

std::string DefsJoinList(const std::vector<std::string> &items) {
    std::string out;
    for (const std::string &item : items) {
        if (!out.empty()) out += ',';
        out += item;
    }
    return out;
}

// Takes the classes from the tables above and reads no file. Codes 1, 4 and 17 choose kBuiltinVms,
// any other code kBuiltinUnix. The result counts all class definitions of the list, not just the
// added ones.
int loadClassFromFile(CsScenarioList *list, int os_code) {
    if (!list) return 0;
    const bool vms = os_code == 1 || os_code == 4 || os_code == 17;
    if (vms)
        for (const BuiltinClass &c : kBuiltinVms) builtin_add_class(list, c);
    else
        for (const BuiltinClass &c : kBuiltinUnix) builtin_add_class(list, c);
    return builtin_count_classes(list);
}

int loadPathworks(CsScenarioList *list) {
    if (!list) return 0;
    CsClassDef *server = nullptr;
    // After the loop, server holds the definition of the last row, PWServer, so the order of the
    // table matters.
    for (const BuiltinClass &c : kBuiltinPathworks) server = builtin_add_class(list, c);
    if (server && server != list->class_defs) {
        // The record is taken out and the same pointer is inserted again next to the definition
        // that is now first. This needs the delete call to leave the record itself allocated.
        LibDeleteItem(CsHead(&list->class_defs), server, CLASSDEF_RECORD, 0);
        LibInsertItem(CsHead(&list->class_defs), list->class_defs, server);
    }
    // Moving the record changes positions, so numbering comes after it, and the total node's
    // classes are then reordered against the definitions.
    LibRenumber(list->class_defs);
    if (CsNode *total = list->total_node_record) LibReorderGenericList(list->class_defs, CsHead(&total->classes));
    return builtin_count_classes(list);
}

// Replaces the subclasses instead of adding to them: existing ones, edited or not, are deleted
// before the table is loaded.
int loadSubclsFromFile(CsScenarioList *list) {
    if (!list) return 0;
    // From the last to the first; one that cannot be found by its name is
    // unlinked all the same, so the list always ends empty.
    while (list->subclass_defs) {
        CsSubclassDef *last = list->subclass_defs;
        while (last->Next()) last = last->Next();
        // A copy, because the name belongs to the record that is about to be deleted.
        const std::string name = last->name ? last->name : "";
        // With duplicate names the search may return an earlier record. Deleting by name would
        // then remove the wrong one, so the last record is unlinked directly.
        if (name.empty() || CsFind(list->subclass_defs, name.c_str()) != last)
            LibDeleteItem(CsHead(&list->subclass_defs), last, SUBCLASSDEF_RECORD, 1);
        else
            LibDeleteSubClass(list, name.c_str());
    }
    for (const BuiltinSubclass &s : kBuiltinSubclasses) {
        int created = 0;
        auto *def = static_cast<CsSubclassDef *>(
            LibAdd(&list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, s.name, 0, 0, &created));
        if (!def || !created) continue;
        def->load_limit = 0.0;
        def->images = static_cast<char **>(LibValloc(sizeof(char *) * 2));
        // The image texts are placed from index 1, so an image_count of 1 refers to images[1] and
        // slot 0 is not filled here.
        def->images[1] = builtin_new_text(s.images);
        def->image_count = 1;
    }
    nworkload = LibRenumber(list->subclass_defs);
    list->subclass_count = nworkload;
    return nworkload;
}

// A name of exactly DEFS_NAME_MAX characters is accepted. A longer one brings up a message and
// leaves *name as it was.
bool DefsAcceptName(std::string_view typed, std::string *name) {
    if (typed.size() > DEFS_NAME_MAX) {
        const std::string text(typed);
        LibMessage("NAME_TOO_LONG", text.c_str(), static_cast<int>(DEFS_NAME_MAX));
        return false;
    }
    if (name) name->assign(typed);
    return true;
}

// The client data must be the std::string that receives the name, and it must outlive the prompt.
// A name that is too long leaves that string unchanged.
void unknownNameCb(Widget, XtPointer name, XtPointer) {
    char typed[1024] = {};
    MxReturnPromptInput(typed, sizeof typed);
    DefsAcceptName(typed, static_cast<std::string *>(name));
}

void unknownNameCancelCb(Widget, XtPointer, XtPointer) {}

void LoadDiskList(Widget chosen, Widget fill, CsDeviceRecord *disks) {
    if (!fill) return;
    for (CsDeviceRecord *disk = disks; disk; disk = disk->Next()) {
        if (!disk->name || !*disk->name) continue;
        // Only a record with disk data and a negative diskset_size is passed over; one without
        // disk data is still listed.
        if (disk->Disk() && disk->Disk()->diskset_size < 0) continue;
        if (chosen) {
            XmString item = XmStringCreateLocalized(disk->name);
            // The answer is kept in a variable so that the XmString can be freed before the loop
            // moves on.
            const bool held = XmListItemExists(chosen, item);
            XmStringFree(item);
            if (held) continue;
        }
        AddListboxEntry(fill, disk->name, disk->number);
    }
}
