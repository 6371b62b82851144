// The 49 procedure names the planner's UID files may bind, in their
// registered order. The shell binds the support library's and its own;
// the configuration view and the what-if windows fill theirs with one
// PlFillProcedures call each. A name nobody filled is bound to a procedure
// that says so (UNDEFINED with the name), so a UID file never refers to a
// name Mrm does not know.
#include <array>
#include <string>
#include <utility>

#include "cs_session.h"
#include "di_shared.h"
#include "lib_message.h"
#include "pl_shell.h"

namespace {

// A name's position is its identity in this code: the stubs, args and filled share the same index.
// CP_REGISTERED_NAMES has to match the list exactly. A name too many does not compile, and a name
// too few leaves a null pointer at the end, which IndexOf would then compare.
constexpr std::array<const char *, CP_REGISTERED_NAMES> kProcedureNames = {
    "MainActivateCb",            "MainCreateCb",          "MainExposeCb",
    "CustomizeCb",               "CloseCb",               "VwViewCloseCb",
    "CloseOneUpCb",              "MxHelpContextCb",       "MxHelpWindowCb",
    "MxHelpHelpCb",              "MxHelpVersionCb",       "MxHelpOverviewCb",
    "MxHelpGlossaryCb",          "UnmanageCb",            "QuitCb",
    "CreateSelectionCb",         "MxCreatePSWCB",         "VwCreateCustomizeButtonCb",
    "VwPostCustomizeMenuCb",     "VwCreateNodeMenuCb",    "VwUpdateCustomizeOptionCb",
    "WCActivateCb",              "MDLCreateCb",           "MdlPushbActivateCb",
    "MdlCreateWidgetCb",         "BalUserCreateCb",       "BalUserActivateCb",
    "BalDiskCreateCb",           "BalDiskActivateCb",     "DistribDiskCreateCb",
    "DistribDiskActivateCb",     "WqhCreateCb",           "WqhActivateCb",
    "EacCreateCb",               "EacActivateCb",         "RptCustomizeCb",
    "RptDisplayCb",              "RptActivateCb",         "RptCascadeCb",
    "RptCreateWidgetCb",         "ReportNodeOptionCb",    "VwCreateViewWidget",
    "VwOptionCb",                "VwPopupSoftwareServerWindowCb", "VwStatsCreateCb",
    "VwStatsApplyCb",            "VwStatsAccptCb",        "VwStatsCloseCb",
    "VwDisplayAttributesCb",
};

// There is one function per name because an Xt callback is not told under which name it was bound.
// The index is fixed as a template argument instead: procedures_undefined<4> reports CloseCb.
template <std::size_t N>
void procedures_undefined(Widget, XtPointer, XtPointer) {
    LibMessage("UNDEFINED", kProcedureNames[N]);
}

// Expands the indexes into an array with stub N at position N, which keeps the stubs in step with
// the names without a second list to maintain.
template <std::size_t... N>
constexpr std::array<XtCallbackProc, sizeof...(N)> procedures_stubs(std::index_sequence<N...>) {
    return {procedures_undefined<N>...};
}

constexpr auto kProceduresUndefined = procedures_stubs(std::make_index_sequence<CP_REGISTERED_NAMES>());

// "QuitCb" leaves the planner (asking to save first when there is work).
void procedures_quit(Widget, XtPointer, XtPointer) { CpQuit(0); }
void procedures_paired_selection(Widget w, XtPointer place, XtPointer call_data) { MxCreatePSWCB(w, place, call_data); }

// args is what Mrm receives, and filled tells which entries have a real procedure. The constructor
// first puts a stub in each entry and then lays the shell's own procedures over them, so no entry
// is left with a null value.
struct ProceduresTable {
    std::array<MrmRegisterArg, CP_REGISTERED_NAMES> args{};
    std::array<bool, CP_REGISTERED_NAMES> filled{};

    ProceduresTable() {
        for (std::size_t i = 0; i < args.size(); ++i) {
            args[i].name = const_cast<char *>(kProcedureNames[i]);
            args[i].value = reinterpret_cast<XtPointer>(kProceduresUndefined[i]);
        }
        const PlProcedure own[] = {
            {"CloseCb", CloseCb},
            {"MxHelpContextCb", MxHelpContextCb},
            {"MxHelpWindowCb", MxHelpWindowCb},
            {"MxHelpHelpCb", MxHelpHelpCb},
            {"MxHelpVersionCb", MxHelpVersionCb},
            {"MxHelpOverviewCb", MxHelpOverviewCb},
            {"MxHelpGlossaryCb", MxHelpGlossaryCb},
            {"QuitCb", procedures_quit},
            {"CreateSelectionCb", CreateSelectionCb},
            {"MxCreatePSWCB", procedures_paired_selection},
        };
        for (const PlProcedure &p : own) Fill(p);
    }

    int IndexOf(std::string_view name) const {
        for (std::size_t i = 0; i < kProcedureNames.size(); ++i)
            if (name == kProcedureNames[i]) return static_cast<int>(i);
        return -1;
    }

    // Replaces the stub of one name; a later fill of the same name replaces the earlier one. A
    // null name, a null procedure or a name not in the list changes nothing and gives false.
    bool Fill(const PlProcedure &p) {
        const int i = p.name && p.procedure ? IndexOf(p.name) : -1;
        if (i < 0) return false;
        args[static_cast<std::size_t>(i)].value = reinterpret_cast<XtPointer>(p.procedure);
        filled[static_cast<std::size_t>(i)] = true;
        return true;
    }
};

// The table is built at the first call, so it is ready for whichever caller comes first, even one
// that runs during static initialization.
ProceduresTable &procedures_table() {
    static ProceduresTable table;
    return table;
}

}  // namespace

// A refused entry is reported and skipped, and the others are still filled. The answer counts the
// accepted ones, so a result below the size of the span means that something was refused.
int PlFillProcedures(std::span<const PlProcedure> procedures) {
    int count = 0;
    for (const PlProcedure &p : procedures) {
        if (procedures_table().Fill(p)) {
            ++count;
        } else {
            const std::string text = std::string("No registered procedure name ") + (p.name ? p.name : "(none)");
            LibMessage("FATBUG", text.c_str());
        }
    }
    return count;
}

std::span<const MrmRegisterArg> PlRegisteredNames() { return procedures_table().args; }

// False both for a name outside the list and for a listed name that still has its stub.
bool PlProcedureFilled(std::string_view name) {
    const int i = procedures_table().IndexOf(name);
    return i >= 0 && procedures_table().filled[static_cast<std::size_t>(i)];
}

// Hands Mrm the values as they stand at this moment. Fills have to come before it, or the stubs
// are what gets registered, and the call itself has to come before any widget that names these
// procedures is fetched.
void PlRegisterNames() {
    auto &args = procedures_table().args;
    MrmRegisterNames(args.data(), static_cast<MrmCount>(args.size()));
}
