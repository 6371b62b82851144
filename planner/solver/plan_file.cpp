// The plan file for the central server, written from the step history of a
// batch saturation run.
#include <cstdio>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_saturation.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "lib_wholefile.h"

namespace {

// A class slot of a node: its printed name and whether it is a subclass.
struct PlanSlot {
    std::string name;
    bool subclass;
};

// Every later use of a slot index relies on this order, because slot_at reads the recorded figures
// of a step at the same position. A class with subclasses yields one slot per subclass and none
// for itself: class A with subclasses x and y gives "A:x" and "A:y".
std::vector<PlanSlot> plan_slots(const CsNode *node) {
    std::vector<PlanSlot> slots;
    for (const CsClass *cls = node->classes; cls; cls = cls->Next()) {
        const std::string cname = cls->name ? cls->name : "";
        if (!cls->subclasses) {
            slots.push_back({cname, false});
            continue;
        }
        for (const CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
            slots.push_back({cname + ":" + (sub->name ? sub->name : ""), true});
    }
    return slots;
}

// Returns the head of the node's list for one group. CS_SAT_CS has no case of its own and reaches
// sservers through the default, as would any group number not named here.
const CsDeviceRecord *plan_entries(const CsNode *node, int group) {
    switch (group) {
    case CS_SAT_DISK: return node->disks;
    case CS_SAT_CTRL: return node->servers;
    case CS_SAT_ADPT: return node->adapters;
    case CS_SAT_NET: return node->nets;
    case CS_SAT_BRS: return node->brouters;
    default: return node->sservers;
    }
}

bool plan_disk_set(const CsDeviceRecord *entry) {
    // Both the link and the disk behind it may be null; such an entry counts as an ordinary disk
    // and keeps its rows.
    const auto *disk = static_cast<const CsDeviceRecord *>(entry->link);
    return disk && disk->Disk() && disk->Disk()->has_members;
}

int plan_threshold(const char *key) {
    // The zero start gives a defined result even if the lookup leaves the variable alone.
    int value = 0;
    LibGetResource("Model", key, &value);
    return value;
}

// The percent rise of the response time per unit of load between two steps;
// 0 where either difference has nothing to divide by.
double plan_slope(double r0, double r1, double l0, double l1) {
    // Response times 1.0 and 1.5 at loads 10 and 20 give a rise of 50 percent over 10 units, so
    // 5.0. The zero results keep the knee search below from dividing by zero.
    if (r0 == 0.0 || l1 == l0) return 0.0;
    return ((r1 - r0) * 100.0 / r0) / (l1 - l0);
}

}  // namespace

// Returns 1 only after the file is committed. No file name, no usable step, a failed open and a
// failed commit all return 0, the last two with a message.
int CsWritePlanFile(CsScenarioList *list) {
    if (nevu_fname.empty()) return 0;
    auto &h = sat_history;
    std::vector<CsSatStep *> steps;
    std::vector<double> loads;
    for (int s = 0; s < h.stepIndex && s < static_cast<int>(h.stepTag.size()); ++s) {
        // The tag is a position in h.steps and h.stepArray, so the steps come out in tag order,
        // not storage order. Both vectors grow together: steps[i] and loads[i] describe the same
        // step.
        const int tag = h.stepTag[s];
        if (tag < 0 || tag >= static_cast<int>(h.steps.size())) continue;
        steps.push_back(&h.steps[tag]);
        loads.push_back(h.stepArray[tag]);
    }
    // From here on there is at least one step, which steps[0], loads[0] and loads[n - 1] depend
    // on.
    if (steps.empty()) return 0;
    // The result points into sat_history itself, so writing through it changes the history. It is
    // null when the step holds no such node or slot, and each caller has to test for that.
    auto slot_at = [&](std::size_t s, std::size_t node, std::size_t slot) -> std::vector<double> * {
        auto &nodes = steps[s]->nodes;
        if (node >= nodes.size() || slot >= nodes[node].slots.size()) return nullptr;
        return &nodes[node].slots[slot];
    };
    std::vector<const CsNode *> nodes;
    // A node's position in this list is its index in every step's nodes. A null list gives no
    // nodes, and the file then holds just the header, the loads and the thresholds.
    for (const CsNode *node = list ? list->nodes : nullptr; node; node = node->Next()) nodes.push_back(node);

    // Times relative to the base response time, then the cut at the first
    // step whose response time falls below 0.99 of the base.
    std::size_t n = steps.size();
    for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
        const std::size_t count = plan_slots(nodes[ni]).size();
        for (std::size_t k = 0; k < count; ++k) {
            auto *base = slot_at(0, ni, k);
            if (!base) continue;
            // The base is copied because the loop starts at step 0 and divides the base by itself.
            // Response times 0.2 and 0.3 become 1.0 and 1.5. Slots without a positive base stay
            // unscaled.
            const double b = (*base)[CS_SAT_RESP];
            if (b <= 0.0) continue;
            for (std::size_t s = 0; s < steps.size(); ++s)
                if (auto *v = slot_at(s, ni, k)) {
                    (*v)[CS_SAT_RESP] /= b;
                    for (int q = CS_SAT_CPU_SERV; q < CS_SAT_QUANTITIES; ++q) (*v)[q] /= b;
                }
        }
    }
    for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
        const std::size_t count = plan_slots(nodes[ni]).size();
        for (std::size_t k = 0; k < count; ++k) {
            auto *base = slot_at(0, ni, k);
            if (!base || (*base)[CS_SAT_RESP] <= 0.0) continue;
            // All slots share n, so each one can only shorten the range further. Relative times
            // 1.0, 1.2, 0.9 cut n to 2. The scan starts at step 1, which keeps n at 1 or more.
            for (std::size_t s = 1; s < n; ++s) {
                auto *v = slot_at(s, ni, k);
                if (v && (*v)[CS_SAT_RESP] < 0.99) {
                    n = s;
                    break;
                }
            }
        }
    }
    // The cut is stored in the shared history before the file is opened, so it stays in force even
    // when the write fails.
    h.stepIndex = static_cast<int>(n);

    const std::string path = nevu_fname + ".plan";
    LibWholeFile out;
    if (!out.Open(path)) {
        LibMessage("NOOPEN", path.c_str());
        return 0;
    }
    FILE *f = out.file();
    std::fprintf(f, "ISSUEDTO,VANTREL\nPLANNER-VERSION V1.0\nDATA_START\n");
    // The load record gives the first and last kept loads, then every kept load: 0, 10, 20 print
    // as 0, 20, 0, 10, 20 with four decimals.
    std::fprintf(f, "%d,%.4f,%.4f", 200, loads[0], loads[n - 1]);
    for (std::size_t s = 0; s < n; ++s) std::fprintf(f, ",%.4f", loads[s]);
    std::fputc('\n', f);

    // Indexed by quantity number, so the entries must stay in the order of the CS_SAT_ quantity
    // constants.
    static constexpr int slot_codes[CS_SAT_QUANTITIES] = {300, 400, 500, 600, 601, 602, 603, 604, 605, 606,
                                                          607, 608, 609, 610, 611, 612, 613, 614, 615};
    for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
        const auto slots = plan_slots(nodes[ni]);
        for (std::size_t k = 0; k < slots.size(); ++k) {
            auto *base = slot_at(0, ni, k);
            // Response times are already relative here, so a slot that is printed shows 1.0000 at
            // its first step.
            if (!base || (*base)[CS_SAT_THRUPUT] <= 0.0 || (*base)[CS_SAT_RESP] <= 0.0) continue;
            for (int q = 0; q < CS_SAT_QUANTITIES; ++q) {
                std::fprintf(f, "%d,%s,%s", slot_codes[q], nodes[ni]->name, slots[k].name.c_str());
                for (std::size_t s = 0; s < n; ++s) {
                    auto *v = slot_at(s, ni, k);
                    std::fprintf(f, ",%.4f", v ? (*v)[q] : 0.0);
                }
                std::fputc('\n', f);
            }
        }
    }

    auto node_value = [&](std::size_t s, std::size_t ni, bool memory) {
        const auto &ns = steps[s]->nodes;
        if (ni >= ns.size()) return 0.0;
        return memory ? ns[ni].memUtil : ns[ni].cpuUtil;
    };
    for (const bool memory : {false, true})
        for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
            // The first step alone decides whether a node gets a row.
            if (node_value(0, ni, memory) == 0.0) continue;
            std::fprintf(f, "%d,%s,%s", memory ? 706 : 700, nodes[ni]->name, memory ? "MEMORY" : "CPU");
            for (std::size_t s = 0; s < n; ++s) std::fprintf(f, ",%.4f", node_value(s, ni, memory));
            std::fputc('\n', f);
        }
    // The code is added to 700 for utilisation and 800 for rate, so disks print as 701 and 801.
    // Memory already uses 706 above, and no group may take code 6.
    struct PlanGroup {
        int group;
        int code;
        const char *label;
    };
    static constexpr PlanGroup groups[] = {{CS_SAT_DISK, 1, "DISK"},    {CS_SAT_CTRL, 2, "CONTROLLER"},
                                           {CS_SAT_ADPT, 4, "ADAPTER"}, {CS_SAT_NET, 5, "NETWORK"},
                                           {CS_SAT_BRS, 7, "BROUTER"},  {CS_SAT_CS, 8, "SOFTWARESERVER"}};
    for (const bool rate : {false, true})
        for (const auto &g : groups)
            for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
                std::size_t pos = 0;
                // Entries are recorded by list position, so pos must advance for skipped devices
                // too. Keeping it in the loop header makes each continue count the device it
                // passes over.
                for (const CsDeviceRecord *e = plan_entries(nodes[ni], g.group); e; e = e->Next(), ++pos) {
                    if (g.group == CS_SAT_DISK && plan_disk_set(e)) continue;
                    auto value = [&](std::size_t s) {
                        const auto &ns = steps[s]->nodes;
                        if (ni >= ns.size() || pos >= ns[ni].entries[g.group].size()) return 0.0;
                        const CsSatEntry &entry = ns[ni].entries[g.group][pos];
                        return rate ? entry.rate : entry.util;
                    };
                    if (value(0) == 0.0) continue;
                    std::fprintf(f, "%d,%s,%s,%s", (rate ? 800 : 700) + g.code, nodes[ni]->name, g.label,
                                 e->name ? e->name : "");
                    for (std::size_t s = 0; s < n; ++s) std::fprintf(f, ",%.4f", value(s));
                    std::fputc('\n', f);
                }
            }

    const double hooks_hrth = CsSaturationKneeSlope();
    for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
        const auto slots = plan_slots(nodes[ni]);
        for (std::size_t k = 0; k < slots.size(); ++k) {
            auto *base = slot_at(0, ni, k);
            if (!base || (*base)[CS_SAT_RESP] <= 0.0) continue;
            auto resp = [&](std::size_t s) {
                auto *v = slot_at(s, ni, k);
                return v ? (*v)[CS_SAT_RESP] : 0.0;
            };
            // The search stops at the step before the first rise steeper than the threshold, so i
            // names the last load ahead of the knee. Without a knee it becomes the last kept step.
            std::size_t i = 0;
            bool knee = false;
            for (; i + 1 < n; ++i)
                if (plan_slope(resp(i), resp(i + 1), loads[i], loads[i + 1]) > hooks_hrth) {
                    knee = true;
                    break;
                }
            if (!knee) i = n - 1;
            const double load = loads[i];
            // Headroom is the added load as a share of the total: a load of 25 gives 100 * (1 -
            // 100 / 125) = 20, and a load of 100 gives 50.
            double headroom = 100.0 + load > 0.0 ? 100.0 * (1.0 - 100.0 / (100.0 + load)) : 0.0;
            if (knee && load <= 0.0) headroom = 0.0;
            // A subclass that never reaches a knee is reported with full headroom, while a whole
            // class keeps the figure from its last load.
            if (!knee && slots[k].subclass) headroom = 100.0;
            std::fprintf(f, "%d,%s,%s,%.4f,%.4f,%.4f\n", 900, nodes[ni]->name, slots[k].name.c_str(), hooks_hrth,
                         load, headroom);
        }
    }
    std::fprintf(f, "%d,%d,%d,%d,%d,%d,%d,%d\n", 901, plan_threshold("CpuThreshold"), plan_threshold("DiskThreshold"),
                 plan_threshold("HscThreshold"), plan_threshold("AdapterThreshold"), plan_threshold("BusThreshold"),
                 plan_threshold("BrouterThreshold"), plan_threshold("SserverThreshold"));
    std::fprintf(f, "DATA_END\n");
    if (!out.Commit()) {
        LibMessage("NOWRITE", path.c_str());
        return 0;
    }
    return 1;
}
