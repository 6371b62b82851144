// A network description file read into a small measured list: two nodes
// with a class each, then every record kind of the file.
#include <string>

#include "cs_model.h"
#include "cs_model_run.h"
#include "fuzz_common.h"
#include "lib_message.h"

namespace {

// Drops the message and returns 1, as the counting router of fuzz_common.h does.
int fuzz_net_quiet(void *, char *, const char *, LibMessageSeverity) { return 1; }

// Builds the list afresh for each input, so nodes and classes of an earlier input do not carry
// over into this one.
void fuzz_net_scenario() {
    CsModelReset();
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    for (const char *name : {"NODE1", "NODE2"}) {
        auto *node = static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, name, 0, 2, nullptr));
        // The parent goes in by address, so a copy is passed and node still points at the new
        // record for the lookup below.
        CsNode *owner = node;
        LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, "BATCH", 0, 2, nullptr);
        if (CsClass *cls = CsFind(node->classes, "BATCH")) cls->w.transactions = 50.0;
    }
    // Counted only after the loop, when both nodes and their classes are in the list.
    nhosts = LibCount(cur_list->nodes);
    nclass = LibCount(cur_list->class_defs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    LibSetMessageRouter(fuzz_net_quiet);
    const std::string path = vfuzz::WriteInput("net.cfg", data, size);
    try {
        fuzz_net_scenario();
        CmdReadNet(path.c_str());
    } catch (const vfuzz::Exit &) {
    }
    // Outside the try, so the store is emptied after an Exit as well.
    CsModelReset();
    return 0;
}
