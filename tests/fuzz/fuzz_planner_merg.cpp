// A MERG file through the planner's reader into an empty store, as the
// batch run loads a node: the header check, the whole read and the build of
// the measured node; then the count of its users the session takes. A read
// that refuses its file must say why.
//
// An input that begins with "D" damages a whole MERG file instead: the rest
// of the input is edits (vfuzz::Damaged). The file carries what the reader
// reads nothing of (a field no layout knows, a record of the network layers,
// a command longer than the room kept of it); damage only there must leave
// the measured node as the undamaged file gives it, or be refused with a
// message.
#include <cstdio>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model_files.h"
#include "di_refdb.h"
#include "fuzz_common.h"
#include "lib_message.h"

namespace {

const std::string &fuzz_merg_command() {
    static const std::string command = "/usr/bin/batch" + std::string(286, 'x');   // 300 characters; 256 are read
    return command;
}

std::string fuzz_merg_text() {
    return "10~5~4~hostA\n"
           "21~1~106~107~108~111~112~113~119\n"
           "21~3~174~204~211~224~999\n"
           "21~4~251~252~253~254\n"
           "21~7~321~322~323~325~326~327~332~345\n"
           "21~8~402~413~419~424~431~433~455\n"
           "21~25~520~521\n"
           "1~1~0~1~1~1~0~100\n"
           "3~11~hostA~262144~8192~0.125\n"
           "4~0~50~25~25\n"
           "7~600~200~0.5~0.4~8192~4096~0~/dev/dsk/c0t0d0\n"
           "8~0~5000~0~1048576~batch~12.5~" +
           fuzz_merg_command() +
           "\n"
           "25~1.5~2.5\n";
}

void fuzz_merg_reset() {
    CsMeasuredReset();
    CsModelReset();
    // The session's benchmark (the base file names it), as the planner
    // starts its session: a read that meets the processor database with
    // none chosen would choose one from what earlier inputs registered.
    current_benchmark = register_benchmark("SPECint2000");
}

// What the read built: the measured list as a base file writes it, and the
// measured processes; "" when the read was refused.
std::string fuzz_merg_model_of(const std::string &path) {
    fuzz_merg_reset();
    char name[128] = {};
    if (!LibReadCDMNodename(path.c_str(), name) || !CsReadCdm(path.c_str(), 0)) return {};
    std::string model = name;
    const std::string written = vfuzz::Scratch() + "/measured.base";
    if (global_list && CsWriteBase(written.c_str(), global_list)) model += vfuzz::ReadOutput(written);
    char figures[512];
    for (const CdmProc &p : cdm_procs) {
        std::snprintf(figures, sizeof figures, "%d %d %d %.17g %.17g %.17g %.17g %.17g %.17g %.17g %d %d %d\n",
                      p.process_number, p.process_type, p.class_number, p.response_time, p.cpu_time, p.working_set,
                      p.active_time, p.total_io, p.system_time, p.user_time, p.base_priority, p.priority,
                      p.start_time);
        model += figures + p.uid + "|" + p.gid + "|" + p.command + "\n";
        for (const std::vector<double> *v : {&p.io_count, &p.io_size, &p.reads})
            for (const double x : *v) {
                std::snprintf(figures, sizeof figures, "%.17g ", x);
                model += figures;
            }
        model += "\n";
    }
    for (const std::string &user : username) model += user + "\n";
    for (const std::string &image : image_list) model += image + "\n";
    return model;
}

const vfuzz::Undamaged &fuzz_good_merg() {
    static const vfuzz::Undamaged good = [] {
        vfuzz::Undamaged g;
        g.text = fuzz_merg_text();
        g.model = fuzz_merg_model_of(vfuzz::WriteText("whole.merg", g.text));
        if (g.model.empty()) vfuzz::Finding("the undamaged MERG file is refused");
        g.unread.assign(g.text.size(), false);
        auto mark = [&g](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) g.unread[i] = true;
        };
        const std::size_t unknown = g.text.find("~0.125\n") + 1;   // field 999 of the node record
        mark(unknown, unknown + 5);
        const std::size_t command = g.text.find(fuzz_merg_command());   // beyond the 256 characters kept
        mark(command + 256, command + fuzz_merg_command().size());
        const std::size_t osi = g.text.find("\n25~") + 4;   // the values of the network-layer record
        mark(osi, g.text.size() - 1);
        for (std::size_t i = 0; i < g.text.size(); ++i)
            if (g.text[i] == '~') g.unread[i] = false;
        return g;
    }();
    return good;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    vfuzz::Quiet();
    try {
        if (size > 0 && data[0] == 'D') {
            const vfuzz::Undamaged &good = fuzz_good_merg();
            const vfuzz::Damage damage =
                vfuzz::Damaged(good.text, good.unread, std::string_view("~\n\\\r", 4), data + 1, size - 1);
            vfuzz::CountMessages();
            const std::string model = fuzz_merg_model_of(vfuzz::WriteText("damaged.merg", damage.text));
            if (model.empty() && vfuzz::MessagesSaid() == 0) vfuzz::Finding("a damaged MERG file refused in silence");
            if (!model.empty() && damage.outside && model != good.model)
                vfuzz::Finding("damage where nothing is read changed the measured node");
        } else {
            const std::string path = vfuzz::WriteInput("node.merg", data, size);
            fuzz_merg_reset();
            vfuzz::CountMessages();
            char name[128] = {};
            if (LibReadCDMNodename(path.c_str(), name)) {
                vfuzz::MessagesSaid() = 0;
                if (!CsReadCdm(path.c_str(), 0) && vfuzz::MessagesSaid() == 0)
                    vfuzz::Finding("a MERG file refused in silence");
            }
            CsMergUserCount(path.c_str());
        }
    } catch (const vfuzz::Exit &) {
    }
    fuzz_merg_reset();
    return 0;
}
