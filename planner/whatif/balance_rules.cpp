// The balancing dialogs' rules without a display: spreading a dragged
// bar's change over its row, the moves and actions that make the committed
// figures follow the shown ones, the even split, the table's amount
// operations and cell check, and the pending disk moves and edits and user
// actions applied to the model.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "lib_message.h"
#include "lib_settings.h"
#include "pl_balance.h"
#include "table_ranges.h"
#include "xrt_table.h"

namespace {

float rules_floor0(float v) { return v < 0.0f ? 0.0f : v; }

// Message for a lookup that should have succeeded. The functions that call it then return false,
// so callers can stop before changing anything.
void rules_fatbug(const char *what) {
    const std::string text = std::string("Balance Disk Error, ") + what + " not found";
    LibMessage("FATBUG", text.c_str());
}

}  // namespace

namespace {

// The cost of one unit of load at each place: a disk's time per I/O. Without
// costs (or for a place without a positive one) every place costs 1.
double rules_cost(const std::vector<double> &costs, std::size_t i) {
    // An index past the end of costs falls back to 1, so an empty vector makes loads and counts
    // the same. The result is above zero and can be used as a divisor.
    return i < costs.size() && costs[i] > 0.0 ? costs[i] : 1.0;
}

// Spreads on a row of counts (I/Os, not their utilisation).
bool rules_spread(std::vector<double> &row, int pick, double d) {
    // The row must hold at least two places, since the negative branch divides by n - 1;
    // balSpreadDelta checks this and the range of pick.
    const int n = static_cast<int>(row.size());
    bool changed = false;
    auto floor0 = [](double v) { return v < 0.0 ? 0.0 : v; };
    if (d < 0) {
        // A falling bar hands each other place an equal share until it is empty, so later places
        // may get less or nothing. With {10, 0, 0}, pick 0 and d = -6 the share is 3 and the row
        // becomes {4, 3, 3}; with d = -30 the first receiver takes all 10 and the loop stops.
        const double share = -d / (n - 1);
        for (int i = 0; i < n; ++i) {
            if (i == pick) continue;
            const double give = std::min(share, floor0(row[pick]));
            if (give <= 0) break;
            row[i] += give;
            row[pick] -= give;
            changed = true;
        }
        return changed;
    }
    // A rising bar takes equally from the places that still hold something. With {0, 1, 9}, pick 0
    // and d = 6 the first pass asks 3 of each and gets 1 and 3, leaving {4, 0, 6}; the second
    // takes the missing 2 from the last place, giving {6, 0, 4}. The tolerance relative to d keeps
    // a rounding residue from starting another pass.
    double left = d;
    // Every pass either covers what is left or empties at least one bar.
    for (int pass = 0; pass < n && left > 1e-9 * d; ++pass) {
        int holders = 0;
        for (int i = 0; i < n; ++i) holders += i != pick && row[i] > 0;
        if (holders == 0) break;
        const double share = left / holders;
        for (int i = 0; i < n; ++i) {
            if (i == pick || row[i] <= 0) continue;
            const double give = std::min(share, row[i]);
            // Writes an exact zero when a place gives everything, so the next pass no longer
            // counts it as a holder.
            row[i] = give >= row[i] ? 0.0 : row[i] - give;
            row[pick] += give;
            left -= give;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

bool balSpreadDelta(std::vector<float> &row, int pick, double d, const std::vector<double> &costs) {
    const int n = static_cast<int>(row.size());
    // On false the row is left exactly as it came in, both here and when rules_spread finds
    // nothing to move.
    if (n < 2 || pick < 0 || pick >= n || d == 0.0) return false;
    // The I/Os move; each place shows them at its own cost.
    std::vector<double> counts(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) counts[i] = row[i] / rules_cost(costs, i);
    // d is in the picked place's shown units, so it is divided by that place's cost. With costs
    // {2, 4}, row {10, 20}, pick 0 and d = 4, the counts {5, 5} become {7, 3} and the row shows
    // {14, 12}: the total of I/Os is kept, not the total shown.
    if (!rules_spread(counts, pick, d / rules_cost(costs, static_cast<std::size_t>(pick)))) return false;
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<float>(counts[i] * rules_cost(costs, i));
    return true;
}

std::vector<BalShift> bdiskCommitShifts(std::vector<float> &committed, const std::vector<float> &shown, int pick,
                                        const std::vector<double> &costs) {
    // The shifts are meant to be applied in the order returned, and committed is brought up to
    // shown along the way, so a second call with the same row yields nothing for the places
    // handled.
    std::vector<BalShift> shifts;
    const int n = static_cast<int>(std::min(committed.size(), shown.size()));
    if (pick < 0 || pick >= n) return shifts;
    // Fractions are of the I/Os a place holds; amounts what the receiving
    // place shows.
    auto count = [&](float value, int i) { return rules_floor0(value) / rules_cost(costs, static_cast<std::size_t>(i)); };
    const double old_value = rules_floor0(committed[pick]);
    const double new_value = rules_floor0(shown[pick]);
    // A picked place that held nothing, or did not change, produces no shifts and leaves committed
    // untouched.
    if (old_value == 0 || new_value == old_value) return shifts;
    committed[pick] = static_cast<float>(new_value);
    if (new_value < old_value) {
        // Each fraction is taken of what the picked place still holds after the earlier shifts,
        // not of its starting load. From {10, 0, 0} to {4, 3, 3} at cost 1, the first shift is
        // 3/10 = 0.3 and the second 3/7, about 0.43, which again moves 3.
        double remaining = old_value / rules_cost(costs, static_cast<std::size_t>(pick));
        for (int i = 0; i < n; ++i) {
            if (i == pick) continue;
            if (remaining <= 0) break;
            const double gain = count(shown[i], i) - count(committed[i], i);
            if (gain != 0)
                shifts.push_back({pick, i, std::min(1.0, gain / remaining),
                                  gain * rules_cost(costs, static_cast<std::size_t>(i))});
            remaining -= gain;
            committed[i] = rules_floor0(shown[i]);
        }
        return shifts;
    }
    // Here every other place is its own source, so the fraction is of that place's own count and
    // the shifts do not depend on each other: going from 8 to 6 gives 2/8 = 0.25. A place that
    // held nothing has nothing to give and is skipped.
    for (int i = 0; i < n; ++i) {
        const double before = count(committed[i], i);
        if (i == pick || before == 0) continue;
        const double loss = before - count(shown[i], i);
        if (loss != 0)
            shifts.push_back({i, pick, std::min(1.0, loss / before),
                              loss * rules_cost(costs, static_cast<std::size_t>(pick))});
        committed[i] = rules_floor0(shown[i]);
    }
    return shifts;
}

// Finds the level L at which the counts L / cost add up to the I/Os present. For row {12, 0} with
// costs {2, 4} there are 6 I/Os and a capacity of 0.5 + 0.25, so L is 8: 4 I/Os at cost 2 and 2 at
// cost 4 both show 8. An empty row gives 0.
double bdiskBalancedLevel(const std::vector<float> &row, const std::vector<double> &costs) {
    double counts = 0.0, capacity = 0.0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        counts += rules_floor0(row[i]) / rules_cost(costs, i);
        capacity += 1.0 / rules_cost(costs, i);
    }
    return capacity > 0.0 ? counts / capacity : 0.0;
}

// Works in two rounds: everything is gathered on place 0, then each other place is given its share
// from there. The row itself is not changed, so the caller has to update its own figures.
std::vector<BalShift> bdiskBalanceShifts(const std::vector<float> &row, const std::vector<double> &costs) {
    std::vector<BalShift> shifts;
    const int n = static_cast<int>(row.size());
    if (n < 2) return shifts;
    const double first_cost = rules_cost(costs, 0);
    // Running count of the I/Os on place 0, which the second round needs to turn shares into
    // fractions.
    double first = rules_floor0(row[0]) / first_cost;
    for (int i = 1; i < n; ++i) {
        const double count = rules_floor0(row[i]) / rules_cost(costs, static_cast<std::size_t>(i));
        shifts.push_back({i, 0, 1.0, count * first_cost});
        first += count;
    }
    // Each place gets the I/Os that make it as busy as every other.
    const double level = bdiskBalancedLevel(row, costs);
    for (int i = n - 1; i >= 1; --i) {
        const double share = level / rules_cost(costs, static_cast<std::size_t>(i));
        // The fraction is of what place 0 holds at that moment. With 9 I/Os over three equal
        // places, the first share is 3/9 and the next 3/6, which leaves 3 on place 0. With no load
        // at all both fraction and amount are 0.
        const double fraction = first > 0.0 ? std::min(1.0, share / first) : 0.0;
        shifts.push_back({0, i, fraction, first > 0.0 ? level : 0.0});
        first -= first * fraction;
    }
    return shifts;
}

// Returns 0 when the text is accepted, 1 when it is longer than max_length and 2 when it is not a
// valid signed number. A max_length of 0 means no limit, and value is written only on 0. A
// negative number is accepted but stored as 0.
int balCheckCellText(const char *text, std::size_t max_length, double *value) {
    if (!text) text = "";
    if (max_length > 0 && std::strlen(text) > max_length) return 1;
    double v = 0;
    if (!tblRefusal(text, kTblSigned, &v).empty()) return 2;
    *value = v < 0 ? 0 : v;
    return 0;
}

std::vector<BalUserShift> buserCommitShifts(std::vector<float> &committed, const std::vector<float> &shown, int pick,
                                            int operation) {
    std::vector<BalUserShift> shifts;
    const int n = static_cast<int>(std::min(committed.size(), shown.size()));
    // The add operations change each place by itself, so no users are taken from another place.
    // Such a shift has the same source and target and carries a signed difference; pick is not
    // used.
    if (operation == BUSER_ADD_PERCENT || operation == BUSER_ADD_VALUE) {
        for (int i = 0; i < n; ++i) {
            if (shown[i] == committed[i]) continue;
            shifts.push_back({i, i, static_cast<double>(shown[i]) - committed[i]});
            committed[i] = shown[i];
        }
        return shifts;
    }
    if (pick < 0 || pick >= n) return shifts;
    for (int i = 0; i < n; ++i) {
        const double h = static_cast<double>(rules_floor0(shown[i])) - rules_floor0(committed[i]);
        if (h == 0) continue;
        // The direction follows the sign, so the amount is positive: a place that gained got its
        // users from pick, one that lost gave them to pick. The picked place gets no shift of its
        // own, only its committed figure is updated.
        if (i != pick) shifts.push_back(h > 0 ? BalUserShift{pick, i, h} : BalUserShift{i, pick, -h});
        committed[i] = shown[i];
    }
    return shifts;
}

// Sets the picked bar to value and lets the rest of the row follow, either by the same amount or
// by the same ratio. With {10, 20, 0}, pick 0 and value 15, adding a value gives {15, 25, 0} and
// scaling gives {15, 30, 0}.
void buserDragRow(std::vector<float> &row, int pick, double value, int operation) {
    const int n = static_cast<int>(row.size());
    if (pick < 0 || pick >= n) return;
    const double cur = row[pick];
    const double d = value - cur;
    // A bar at zero cannot be dragged: the ratio below would divide by it, and adding a value
    // leaves zero places alone as well.
    if (cur == 0 || d == 0) return;
    if (operation == BUSER_ADD_VALUE) {
        for (float &v : row)
            if (v != 0) v = rules_floor0(static_cast<float>(v + d));
        return;
    }
    // Any operation other than BUSER_ADD_VALUE scales the row. The picked bar is set from cur + d
    // rather than through the ratio, so it lands on the dragged value without the ratio's
    // rounding.
    const double r = d / cur;
    for (int i = 0; i < n; ++i)
        row[i] = rules_floor0(static_cast<float>(i == pick ? cur + d : row[i] * (1 + r)));
}

// Evens out the users by the same gather and hand-out as the disk balance, but with absolute
// amounts. For {6, 2, 1} the mean is 3: 2 and 1 go to place 0, then 3 go to each of the other two
// and 3 remain.
std::vector<BalUserShift> buserBalanceShifts(std::vector<float> &committed, std::vector<float> &shown) {
    std::vector<BalUserShift> shifts;
    const int n = static_cast<int>(std::min(committed.size(), shown.size()));
    if (n < 2) return shifts;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += shown[i];
    const float mean = static_cast<float>(sum / n);
    for (int i = 0; i < n; ++i) shown[i] = mean;
    // Must run before committed is overwritten, since the amounts gathered are the old committed
    // figures while the mean comes from the shown ones.
    for (int i = 1; i < n; ++i)
        if (committed[i] > 0) shifts.push_back({i, 0, committed[i]});
    committed[0] = mean;
    for (int i = 1; i < n; ++i) {
        shifts.push_back({0, i, mean});
        committed[i] = mean;
    }
    return shifts;
}

// Gives the new figure for one table cell y. With 10 percent, 50 becomes 55 or 45. The value
// operations leave a zero cell at zero, a result below zero becomes 0 (3 minus 5), and an unknown
// operation returns y with the same floor.
double buserAmountResult(int operation, double amount, double y) {
    double v = y;
    switch (operation) {
    case BUSER_TBL_ADD_PERCENT: v = y * (1 + amount / 100); break;
    case BUSER_TBL_SUB_PERCENT: v = y * (1 - amount / 100); break;
    case BUSER_TBL_ADD_VALUE: v = y == 0 ? 0 : y + amount; break;
    case BUSER_TBL_SUB_VALUE: v = y == 0 ? 0 : y - amount; break;
    default: break;
    }
    return v < 0 ? 0 : v;
}

// Unlike the cell check, a negative amount is kept as typed, so adding it lowers a figure. On
// false amount is not written.
bool buserParseAmount(const char *text, double *amount) {
    double v = 0;
    if (!tblRefusal(text, kTblSigned, &v).empty()) return false;
    *amount = v;
    return true;
}

// ------------------------------------------------------------ disk changes

const char *bdiskMetricTitle(int metric) {
    // An unknown metric yields an empty title rather than a null pointer, so the result can go
    // straight into a message.
    switch (metric) {
    case BDISK_UTIL: return "% Disk Utilization";
    case BDISK_PF_UTIL: return "% Disk PF Utilization";
    case BDISK_VISIT: return "Disk Visit";
    case BDISK_PF_VISIT: return "Disk PF Visit";
    case BDISK_IO_SIZE: return "Disk I/O Size";
    case BDISK_PF_SIZE: return "Disk PF Size";
    case BDISK_READ: return "Disk Read Ratio";
    default: return "";
    }
}

namespace {

// Points into the entry's I/O block so that callers can read or write the figure in place. The two
// utilisation metrics have no field there and give null, as does an entry without a block.
double *rules_attribute(CsNodeDisk *entry, int metric) {
    CsIoBlock *io = entry ? entry->Io() : nullptr;
    if (!io) return nullptr;
    switch (metric) {
    case BDISK_VISIT: return &io->io_visits;
    case BDISK_PF_VISIT: return &io->pf_visits;
    case BDISK_IO_SIZE: return &io->io_size;
    case BDISK_PF_SIZE: return &io->pf_io_size;
    case BDISK_READ: return &io->read_fraction;
    default: return nullptr;
    }
}

}  // namespace

double bdiskEntryValue(const CsNodeDisk *entry, int metric) {
    if (!entry) return 0;
    const CsIoBlock *io = entry->Io();
    // Comes before the check on the I/O block because utilisation is held in the entry's own stats
    // and does not need one.
    if (metric == BDISK_UTIL) return entry->stats[0];
    if (!io) return 0;
    if (metric == BDISK_PF_UTIL) {
        const double visits = io->io_visits + io->pf_visits;
        // Page faults get the part of the utilisation that matches their part of the visits: 40
        // percent busy with 3 ordinary and 1 page fault visit gives 10. The tests also keep the
        // division away from zero.
        return io->pf_visits > 0 && visits > 0 ? entry->stats[0] * io->pf_visits / visits : 0;
    }
    // The cast only lets the shared lookup be reused; nothing is written through the pointer.
    const double *v = rules_attribute(const_cast<CsNodeDisk *>(entry), metric);
    return v ? *v : 0;
}

// Tries the workload's own time first, then the time of the scenario's disk with that name, then
// 1. The entry's time counts only if it has visits and is positive. The result is above zero and
// so fits as a cost in the spreading functions.
double bdiskServiceTime(CsNodeDisk *entry, std::string_view disk) {
    CsDisk *disks = cur_list ? cur_list->disks : nullptr;
    if (entry && entry->Io() && entry->Io()->io_visits + entry->Io()->pf_visits > 0.0)
        if (const double own = CsGetDiskServ(entry, disks); own > 0.0) return own;
    CsDisk *list_disk = disks ? CsFind(disks, std::string(disk).c_str()) : nullptr;
    const double time = list_disk ? CsGetDiskServ(list_disk, disks) : 0.0;
    return time > 0.0 ? time : 1.0;
}

// More than a lookup: it also writes the GlobalScope setting to match the name, even when no node
// of that name exists. Without a current scenario the setting is left as it was.
CsNode *bdiskFindNode(std::string_view name) {
    if (!cur_list) return nullptr;
    const std::string text(name);
    if (name == BDISK_GLOBAL) {
        LibPutResource("Model", "GlobalScope", 1);
        return cur_list->total_node_record;
    }
    LibPutResource("Model", "GlobalScope", 0);
    return CsFind(cur_list->nodes, text.c_str());
}

bool bdiskFindWorkload(CsNode *node, std::string_view workload, CsClass **cls, CsSubclass **sub) {
    *cls = nullptr;
    *sub = nullptr;
    if (!node) {
        rules_fatbug("CPU_RECORD");
        return false;
    }
    // The workload is written as class or class:subclass. Without a colon substr takes the whole
    // text as the class name, and sub stays null to mean the whole class. If only the subclass is
    // missing, cls is already set although the result is false.
    const std::size_t colon = workload.find(':');
    const std::string class_name(workload.substr(0, colon));
    *cls = CsFind(node->classes, class_name.c_str());
    if (!*cls) {
        rules_fatbug("CLASS_RECORD");
        return false;
    }
    if (colon == std::string_view::npos) return true;
    const std::string sub_name(workload.substr(colon + 1));
    *sub = CsFind((*cls)->subclasses, sub_name.c_str());
    if (!*sub) {
        rules_fatbug("SUBCLASS_RECORD");
        return false;
    }
    return true;
}

// Splits the workload as bdiskFindWorkload does, but a missing node, class, subclass or disk just
// gives null without a message.
CsNodeDisk *bdiskFindEntry(CsNode *node, std::string_view workload, std::string_view disk) {
    if (!node) return nullptr;
    const std::size_t colon = workload.find(':');
    const std::string class_name(workload.substr(0, colon));
    CsClass *cls = CsFind(node->classes, class_name.c_str());
    if (!cls) return nullptr;
    const std::string disk_name(disk);
    if (colon == std::string_view::npos) return CsFind(cls->disks, disk_name.c_str());
    const std::string sub_name(workload.substr(colon + 1));
    CsSubclass *sub = CsFind(cls->subclasses, sub_name.c_str());
    return sub ? CsFind(sub->disks, disk_name.c_str()) : nullptr;
}

namespace {

// Gives a real node the scenario disk, with entries in every class and
// subclass, when it does not have it yet.
void rules_reach_disk(CsNode *node, CsDisk *disk) {
    if (!node || !disk || CsFind(node->disks, disk->name)) return;
    const char *server = nullptr;
    if (disk->owner && disk->owner->name) {
        // The owning server is passed on only if this node has one of the same name; otherwise the
        // disk is added without a server.
        CsNodeServer *own = CsFind(node->servers, disk->owner->name);
        if (own) server = own->name;
    }
    const std::string node_name(node->name);
    const std::string server_name(server ? server : "");
    LibAddDisk(node_name.c_str(), server ? server_name.c_str() : nullptr, disk->name, 0);
    // Runs after LibAddDisk because the classes and subclasses are matched against the node's own
    // disk list, which must hold the new disk by then.
    for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
        CsEqualizeServers(&cls->servers, node->servers, 1);
        CsEqualizeDisks(&cls->disks, node->disks, 0, 1);
        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
            CsEqualizeServers(&sub->servers, node->servers, 1);
            CsEqualizeDisks(&sub->disks, node->disks, 0, 1);
        }
    }
}

}  // namespace

bool bdiskRecordMove(std::vector<BalDiskMove> &moves, std::string_view node_name, std::string_view workload,
                     std::string_view from_disk, std::string_view to_disk, int page_fault, double fraction,
                     double amount) {
    CsNode *node = bdiskFindNode(node_name);
    CsClass *cls = nullptr;
    CsSubclass *sub = nullptr;
    // Also covers a missing scenario: bdiskFindNode then returns null and this check fails, so
    // cur_list can be used below.
    if (!bdiskFindWorkload(node, workload, &cls, &sub)) return false;
    const std::string from(from_disk), to(to_disk);
    CsDisk *source = CsFind(cur_list->disks, from.c_str());
    CsDisk *target = CsFind(cur_list->disks, to.c_str());
    if (!source || !target) {
        rules_fatbug("DISK_RECORD");
        return false;
    }
    const bool global = node_name == BDISK_GLOBAL;
    BalDiskMove move;
    // Number 0 stands for Global Scope, which rules_resolve and bdiskApplyMoves test for. Likewise
    // a subclass number of 0 means the whole class.
    move.node = global ? 0 : node->number;
    move.from_disk = source->number;
    move.to_disk = target->number;
    move.class_number = cls->number;
    move.subclass_number = sub ? sub->number : 0;
    move.page_fault = page_fault;
    move.fraction = fraction;
    // The names are kept beside the numbers so that rules_resolve can tell when a number has come
    // to belong to another disk.
    move.from_name = from;
    move.to_name = to;
    move.workload = std::string(workload);
    move.amount = amount;
    moves.push_back(std::move(move));
    // Done when the move is recorded, not when it is applied, because rules_resolve refuses a move
    // on a real node that lacks either disk.
    if (!global) rules_reach_disk(node, target);
    return true;
}

namespace {

// What a move works on, resolved before anything changes.
struct RulesResolved {
    CsNode *node;
    CsDisk *from, *to;
};

// Looks everything up again by number, since the model may have changed after the move was
// recorded. It changes nothing in the model, so a false result leaves it intact.
bool rules_resolve(const BalDiskMove &m, RulesResolved *r) {
    if (!cur_list) {
        rules_fatbug("CPU_RECORD");
        return false;
    }
    r->node = m.node == 0 ? cur_list->total_node_record
                          : static_cast<CsNode *>(LibFindRecord(cur_list->nodes, LIB_FIND_NUMBER, m.node));
    if (!r->node) {
        rules_fatbug("CPU_RECORD");
        return false;
    }
    // Global Scope works on every node: each must hold the class.
    std::vector<CsNode *> nodes{r->node};
    if (m.node == 0)
        for (CsNode *n = cur_list->nodes; n; n = n->Next()) nodes.push_back(n);
    for (CsNode *n : nodes) {
        auto *cls = static_cast<CsClass *>(LibFindRecord(n->classes, LIB_FIND_NUMBER, m.class_number));
        if (!cls) {
            rules_fatbug("CLASS_RECORD");
            return false;
        }
        if (m.subclass_number && !LibFindRecord(cls->subclasses, LIB_FIND_NUMBER, m.subclass_number)) {
            rules_fatbug("SUBCLASS_RECORD");
            return false;
        }
    }
    r->from = static_cast<CsDisk *>(LibFindRecord(cur_list->disks, LIB_FIND_NUMBER, m.from_disk));
    r->to = static_cast<CsDisk *>(LibFindRecord(cur_list->disks, LIB_FIND_NUMBER, m.to_disk));
    // Both number and name must still agree; a disk that merely has the recorded number is
    // refused.
    if (!r->from || !r->to || !CsSameName(r->from->name, m.from_name.c_str()) ||
        !CsSameName(r->to->name, m.to_name.c_str())) {
        rules_fatbug("DISK_RECORD");
        return false;
    }
    // Only a single node is checked for both disks; for Global Scope it is enough that the
    // scenario has them.
    if (m.node != 0 && (!CsFind(r->node->disks, r->from->name) || !CsFind(r->node->disks, r->to->name))) {
        rules_fatbug("DISK_RECORD");
        return false;
    }
    return true;
}

}  // namespace

bool bdiskApplyMoves(std::vector<BalDiskMove> &moves) {
    if (moves.empty()) return false;
    std::vector<RulesResolved> resolved(moves.size());
    // All moves are resolved before the first is applied. One that fails drops the whole list, so
    // a set of moves is not left half done.
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (!rules_resolve(moves[i], &resolved[i])) {
            moves.clear();
            return false;
        }
    // The recorded order matters: a fraction from the shift functions refers to what the earlier
    // moves left on the source disk.
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const BalDiskMove &m = moves[i];
        // CsMoveDisk is not given a node, so node_ptr and the GlobalScope setting are set for each
        // move before the call.
        node_ptr = resolved[i].node;
        LibPutResource("Model", "GlobalScope", m.node == 0 ? 1 : 0);
        double fraction = m.fraction;
        CsMoveDisk(m.from_name.c_str(), m.to_name.c_str(), m.class_number, m.subclass_number, fraction,
                   m.page_fault ? 1 : 0);
    }
    moves.clear();
    LibMessage("MSG_DISK_ACT_DONE");
    return true;
}

void bdiskDiscardMoves(std::vector<BalDiskMove> &moves) {
    // With nothing pending there is no message either.
    if (moves.empty()) return;
    moves.clear();
    LibMessage("MSG_DISK_ACT_QUIT");
}

void bdiskRecordEdit(std::vector<BalDiskEdit> &edits, std::string_view node, std::string_view workload,
                     CsNodeDisk *entry, int metric, double value) {
    // Keeps one edit per entry and metric: a later value replaces the earlier one in place. Edits
    // refer to entries by pointer, so the entries must outlive the list.
    for (BalDiskEdit &e : edits)
        if (e.entry == entry && e.metric == metric) {
            e.value = value;
            return;
        }
    edits.push_back({std::string(node), std::string(workload), entry, metric, value});
}

// The pointer returned leads into the vector and holds only until edits are added or cleared.
const BalDiskEdit *bdiskFindEdit(const std::vector<BalDiskEdit> &edits, const CsNodeDisk *entry, int metric) {
    for (const BalDiskEdit &e : edits)
        if (e.entry == entry && e.metric == metric) return &e;
    return nullptr;
}

namespace {

void rules_change(const BalDiskEdit &e, int metric, double *field, double value) {
    // The old figure is turned into text before the field is overwritten, so the message can show
    // both values.
    const std::string old_text = std::to_string(*field), new_text = std::to_string(value);
    LibMessage("DISKLOAD_CHANGE", bdiskMetricTitle(metric), old_text.c_str(), new_text.c_str(), e.node.c_str(),
               e.workload.c_str(), e.entry->name ? e.entry->name : "");
    *field = value;
}

void rules_apply_edit(const BalDiskEdit &e) {
    double *field = rules_attribute(e.entry, e.metric);
    // Skips metrics without a field, such as utilisation, and values that are already in place, so
    // neither produces a change message.
    if (!field || *field == e.value) return;
    // Visits that start from zero need a size. With visits 0 and size 0, an edit to 2 visits first
    // sets the matching size to 4.0 and then the visits to 2, each with its own message.
    if ((e.metric == BDISK_VISIT || e.metric == BDISK_PF_VISIT) && *field <= 0 && e.value > 0) {
        const int size_metric = e.metric == BDISK_VISIT ? BDISK_IO_SIZE : BDISK_PF_SIZE;
        double *size = rules_attribute(e.entry, size_metric);
        if (size && *size <= 0) rules_change(e, size_metric, size, 4.0);
    }
    rules_change(e, e.metric, field, e.value);
}

}  // namespace

bool bdiskApplyEdits(std::vector<BalDiskEdit> &edits) {
    if (edits.empty()) return false;
    // Sizes go first so that a size the user entered is in place before the visits are applied;
    // otherwise the default of 4.0 would be written and reported before it. Within each pass the
    // recorded order is kept.
    for (const BalDiskEdit &e : edits)
        if (e.metric == BDISK_IO_SIZE || e.metric == BDISK_PF_SIZE) rules_apply_edit(e);
    for (const BalDiskEdit &e : edits)
        if (e.metric != BDISK_IO_SIZE && e.metric != BDISK_PF_SIZE) rules_apply_edit(e);
    edits.clear();
    // True means there were edits pending, not that a figure changed.
    return true;
}

void buserApplyActions(std::vector<BalUserAction> &actions) {
    if (!actions.empty()) LibMessage("MSG_ACTIONS_DONE");
    // An action with the same source and target node passes 0 as the last argument and one between
    // two nodes passes 1. Actions run in list order, so users gathered on a node by one action are
    // there for the next.
    for (const BalUserAction &a : actions)
        CsMoveUser(a.from_node, a.to_node, a.class_number, a.users, a.from_node == a.to_node ? 0 : 1);
    actions.clear();
}
