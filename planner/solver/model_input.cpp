// The model numbering over a scenario list's records and the model input:
// every centre's type, discipline and server count, and every model class's
// type, priority, population, rate, share and demands, with the I/O and
// message streams handed hop by hop to the submodels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "cs_model_input.h"
#include "cs_model_run.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_settings.h"

namespace {

// Only declared here, which is enough for the pointer below; the members are defined further down,
// beside the disk path that uses them.
struct InputDiskIndex;
// The disk index of the build in progress (CsModelIn), and its list.
const InputDiskIndex *input_disk_index = nullptr;
// The index counts only for the list it was built from: CsModelInDisks builds one of its own when
// this pointer differs from its list, and input_served_path then asks LibFindAdapter directly.
const CsScenarioList *input_disk_index_list = nullptr;
// Declared early because CsModelIn calls it, while its body needs the complete InputDiskIndex.
void input_run_workloads(CsScenarioList *list);

// The first `count` records of a chain, in order.
template <typename T>
std::vector<T *> input_first(T *first, int count) {
    // A count of 0 or less gives an empty vector, and a chain shorter than the count gives just
    // the records it has.
    std::vector<T *> out;
    for (T *r = first; r && static_cast<int>(out.size()) < count; r = r->Next()) out.push_back(r);
    return out;
}

// 0 stands for a missing class or definition; input_type_by_workload then makes the model class
// open.
int input_workload_type(const CsClass *cls) { return cls && cls->class_def ? cls->class_def->class_type : 0; }
// Here 0 matches no case in input_priority_and_type, so the type chosen from the workload stands.
int input_model_type(const CsClass *cls) { return cls && cls->class_def ? cls->class_def->model_type : 0; }

// Layout counts as the centre numbering reads them.
int input_base_p() { return 2 * nhosts + max_clu_adapter + 2; }

// A centre number outside the numbering or the tables is ignored, and the server count is raised
// to at least 1, so a node with 0 processors still gets one server.
void input_centre(int c, int type, int disc, int servers) {
    if (c < 1 || c > ncenter || c >= center_type.size()) return;
    center_type[c] = type;
    qdisc[c] = disc;
    nproc[c] = std::max(servers, 1);
}

// For these codes CsModelInDisks takes the plain service time and transfer size and a write factor
// of 1.0; the other codes go through the weighted functions.
bool input_is_vms(int os) { return os == 1 || os == 4 || os == 17; }

// A disk set by its own record: a type code or members.
bool input_is_disk_set(const CsDisk *disk) {
    return disk && disk->Disk() && (disk->Disk()->diskset_type != 0 || disk->Disk()->has_members);
}

// Walks each list in chain order, so the n-th record gets the n-th centre of its block. The demand
// code later finds the same centre through the record's position, so the lists must not be
// reordered between the two.
void input_setup_centres(CsScenarioList *list) {
    input_centre(1, CS_DELAY, CS_FCFS, 1);
    int h = 0;
    for (CsNode *node : input_first(list->nodes, nhosts)) {
        ++h;
        const bool multi = node->ncpu > 1;
        // A group node's processor becomes a delay centre, where work takes its time but does not
        // queue. Other nodes queue by priority, with one server or several by processor count.
        if (node->group)
            input_centre(CsCentreProcessor(h), CS_DELAY, CS_FCFS, node->ncpu);
        else
            input_centre(CsCentreProcessor(h), multi ? CS_MS : CS_LI, CS_PRIORITY, node->ncpu);
        // The serving centre has no exception for groups and is first come, first served, unlike
        // the processor centre above.
        input_centre(CsCentreServing(h), multi ? CS_MS : CS_LI, CS_FCFS, node->ncpu);
    }
    int a = 0;
    for (CsAdapter *adapter : input_first(list->adapters, max_clu_adapter)) {
        const auto *owner = static_cast<const CsNode *>(adapter->owner);
        // The group flag counts only when looking up the owner's name in the node list gives this
        // very record; an adapter of any other owner gets a queueing centre.
        const bool group = owner && CsFind(list->nodes, owner->name) == owner && owner->group;
        input_centre(CsCentreAdapter(++a), group ? CS_DELAY : CS_LI, CS_FCFS, 1);
    }
    int k = 0;
    for (CsNet *net : input_first(list->nets, max_clu_net)) {
        ++k;
        const bool ci = net->Net() && net->Net()->net_type == 1;
        // A net of type 1 gets two servers on its first and on its second centre, other nets one;
        // the delay centre between them never queues.
        input_centre(CsCentreNetFirst(k), ci ? CS_MS : CS_LI, CS_FCFS, ci ? 2 : 1);
        input_centre(CsCentreNetDelay(k), CS_DELAY, CS_FCFS, 1);
        input_centre(CsCentreNetSecond(k), ci ? CS_MS : CS_LI, CS_FCFS, ci ? 2 : 1);
    }
    int b = 0;
    for (CsBrouter *brouter : input_first(list->brouters, max_brouters)) {
        // A cut-through model adds its time without queueing; one without that property, or with
        // no model record, queues at a single server.
        const bool cut = brouter->Brouter() && LibGetBrsCutThru(brouter->Brouter()->brouter_model) != 0;
        input_centre(CsCentreBrouter(++b), cut ? CS_DELAY : CS_LI, CS_FCFS, 1);
    }
    // These centres are set by count rather than from records, as each one gets the same settings;
    // the channel centres below are done the same way.
    for (int s = 1; s <= max_clu_server; ++s) input_centre(CsCentreDiskServer(s), CS_LI, CS_FCFS, 1);
    int d = 0;
    for (CsDisk *disk : input_first(list->disks, max_clu_drives)) {
        // The name test finds the text anywhere in the name and leaves disk sets out, while the
        // vendor test below applies to sets too. Either one gives the centre 16 servers.
        const bool dga = disk->name && std::strstr(disk->name, "DGA") && !input_is_disk_set(disk);
        const bool emc = disk->Disk() && std::strstr(disk->Disk()->vendor, "EMC");
        input_centre(CsCentreDisk(++d), dga || emc ? CS_MS : CS_LI, CS_FCFS, dga || emc ? 16 : 1);
    }
    int w = 0;
    for (CsSserver *server : input_first(list->sservers, nsservers)) {
        const auto *runs_as = static_cast<const CsClass *>(server->attach);
        // This default holds only for a server attached to no class; an attached one has its type
        // replaced below.
        int type = server->Call() ? server->Call()->sserver_type : 2;
        int n = 1;
        if (runs_as) {
            const int model = input_model_type(runs_as);
            // The class's model type decides: 8 gives 1, 19 gives 3, anything else 2. The result
            // is written back to the call block, so the list itself is changed by a build.
            type = model == 8 ? 1 : model == 19 ? 3 : 2;
            if (server->Call()) server->Call()->sserver_type = type;
            // The class's multiprogramming level, rounded up, is the number of servers: 2.3 gives
            // 3, and 0.4 or 0 gives 1.
            n = std::max(1, static_cast<int>(std::ceil(runs_as->w.mpl)));
        }
        const int c = CsCentreSserver(++w);
        // Type 1 never makes callers wait for a free server. The others queue, by priority for
        // type 3 and in order of arrival for type 2.
        if (type == 1)
            input_centre(c, CS_DELAY, CS_FCFS, 1);
        else
            input_centre(c, n <= 1 ? CS_LI : CS_MS, type == 3 ? CS_PRIORITY : CS_FCFS, n);
    }
    for (int c = 1; c <= max_channel; ++c) input_centre(CsCentreChannel(c), CS_LI, CS_FCFS, 1);
    input_centre(CsCentreSystemLoad(), CS_DELAY, CS_FCFS, 1);
}

// Has to run before the workloads, because most demands are added into the cells and would pile up
// on those of the previous build.
void input_clear() {
    for (CsTable<double> *t : {&cl_services, &cl_visits, &cl_serial, &cl_wait, &cl_tpt, &cl_util})
        t->Fill(ncenter, nmodelclass, 0.0);
    for (int k = 0; k <= nmodelclass && k < cl_rt.size(); ++k) cl_rt[k] = 0.0;
    // One row and column more than the count, so that positions from 1 index directly: 3 gives a 4
    // by 4 table of zeros, and a negative count gives 1 by 1.
    const std::size_t b = static_cast<std::size_t>(std::max(max_brouters, 0)) + 1;
    matrix.assign(b, std::vector<int>(b, 0));
}

// Adds into one cell of the three tables.
void input_add(int c, int m, double svc, double vis, double ser) {
    // The amounts are totals per transaction (service times visits), which input_per_visit divides
    // by the visits at the end. A cell outside the tables drops the amount.
    const CsCells cells = CsCellsAt(c, m);
    if (!cells.valid()) return;
    *cells.svc += svc;
    *cells.vis += vis;
    *cells.ser += ser;
}

// The think time of a class with less than one process: the elapsed time
// its transactions do not spend responding, per transaction (never below 0).
double input_think_of_elapsed(const CsNode *node, const CsClass *cls, double trans) {
    // With 3600 elapsed, 100 transactions and a response time of 6, this is (3600 - 600) / 100 =
    // 30. Callers pass a transaction count above 0, so the division is defined.
    const double think = (node->elapsed_time - cls->response_time * trans) / trans;
    return think > 0.0 ? think : 0.0;
}

// An elapsed time of 0 gives a rate of 0 instead of a division by zero.
double input_rate(double trans, const CsNode *node) {
    return node->elapsed_time > 0.0 ? trans / node->elapsed_time : 0.0;
}

// Priority and model type, for the whole class and for a subclass.
void input_priority_and_type(int m, const CsWorkload &w, const CsClass *cls, double rate, double population) {
    // Rounds to the nearest level, then keeps it within the levels: 4.6 becomes 5, and a negative
    // priority ends at 0.
    double p = std::trunc(w.priority + 0.5);
    p = std::clamp(p, 0.0, static_cast<double>(CS_PRIORITY_LEVELS - 1));
    cl_pri[m] = static_cast<int>(p);
    // Runs after input_type_by_workload and overrides its type, rate and population for the model
    // types listed; for the rest only the priority is new.
    switch (input_model_type(cls)) {
    case 7: case 9: case 14: case 19:
        cl_type[m] = CS_SERVER_MT;
        cl_arr_rate[m] = rate;
        cl_mpl[m] = population;
        break;
    case 10: case 11:
        // These two take the highest level number whatever priority the workload record holds, and
        // are then treated as open classes like the cases below.
        cl_pri[m] = CS_PRIORITY_LEVELS - 1;
        [[fallthrough]];
    case 8: case 13: case 16:
        cl_type[m] = CS_OPEN;
        cl_arr_rate[m] = rate;
        cl_mpl[m] = 0.0;
        break;
    case 15:
        cl_type[m] = CS_CLOSED;
        cl_arr_rate[m] = rate;
        cl_mpl[m] = population;
        break;
    default: break;
    }
}

// Type by the workload type; `split` for a model class of one subclass.
void input_type_by_workload(int m, const CsClass *cls, double rate, bool split) {
    // Sets the type that input_priority_and_type may still replace. Closed and SERVER_MT classes
    // keep the population the caller stored; open classes have theirs set to 0.
    const int type = input_workload_type(cls);
    cl_arr_rate[m] = rate;
    if (type == 1) {
        cl_type[m] = CS_CLOSED;
    } else if (type == 4 && CpVbatchClose) {
        cl_type[m] = CS_SERVER_MT;
    } else if (split && (type == 7 || type == 19)) {
        // Workload types 7 and 19 become SERVER_MT only when the class is modelled by subclass; as
        // a whole class they are open.
        cl_type[m] = CS_SERVER_MT;
    } else {
        cl_type[m] = CS_OPEN;
        cl_mpl[m] = 0.0;
    }
}

// Processor and system-load demands of one model class.
void input_processor(int h, int m, const CsNode *node, const CsClass *cls, const CsWorkload &w) {
    // A twentieth of the demand is booked as visits, so input_per_visit arrives at 20 per visit: a
    // demand of 100 becomes 5 visits of 20. Serial equals visits, which makes the serial weight 1.
    const double d = CsUnnormalizeCpu(node, cls, w.cpu_time);
    input_add(CsCentreProcessor(h), m, d, d / 20.0, d / 20.0);
    // Workload type 10 puts the same demand on its own node's serving centre as well, where
    // CsUpdateMscpParams later reads its share and takes it off.
    if (input_workload_type(cls) == 10) input_add(CsCentreServing(h), m, d, d / 20.0, d / 20.0);
    input_add(CsCentreSystemLoad(), m, CsUnnormalizeCpu(node, cls, w.system_load) * w.locks, 1.0, 1.0);
}

void input_whole_class(CsScenarioList *list, int h, int j, CsNode *node, CsClass *cls) {
    // A number outside 1 to nmodelclass means that this class has no model class of its own, and
    // nothing is charged for it.
    const int m = cl_index(h, j, 0);
    if (m < 1 || m > nmodelclass) return;
    const CsWorkload &w = cls->w;
    tfreq[m] = 1.0;
    input_add(1, m, w.think_time, 1.0, 1.0);
    double population = w.mpl;
    cl_mpl[m] = w.mpl;
    // Less than one process cannot be a population, so it is raised to 1 and the idle time moves
    // into the think time. That value replaces the one added above instead of adding to it.
    if (w.mpl > 0.0 && w.mpl < 1.0) {
        cl_mpl[m] = population = 1.0;
        cl_services[1][m] = input_think_of_elapsed(node, cls, w.transactions);
    }
    const double rate = input_rate(w.transactions, node);
    // Order matters: the workload type gives the first answer and the model type may override it.
    // Both need the population stored before them.
    input_type_by_workload(m, cls, rate, false);
    input_priority_and_type(m, w, cls, rate, population);
    input_processor(h, m, node, cls, w);
    CsModelInDisks(list, node, cls, nullptr, m, 0);
    if (cls->sservers) CsModelInSservers(list, node, cls, nullptr, m, cl_services, cl_visits, cl_serial);
}

// Answers the model class of the last subclass with transactions.
int input_by_subclass(CsScenarioList *list, int h, int j, CsNode *node, CsClass *cls) {
    // The total runs over the whole chain, even past nworkload, so when subclasses are cut off the
    // shares of the modelled ones sum to less than 1.
    double total = 0.0;
    for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) total += sub->w.transactions;
    if (total == 0.0) total = 1.0;
    int last = 0, k = 0;
    for (CsSubclass *sub = cls->subclasses; sub && k < nworkload; sub = sub->Next()) {
        // Counts skipped subclasses too, since the model class is looked up by the subclass's
        // position in the chain.
        ++k;
        const double tk = sub->w.transactions;
        if (tk <= 0.0) continue;
        const int m = cl_index(h, j, k);
        if (m < 1 || m > nmodelclass) continue;
        last = m;
        // The share of the class's transactions: 30 of 120 gives 0.25, and a class level of 8 then
        // gives this subclass a population of 2.
        tfreq[m] = tk / total;
        input_add(1, m, cls->w.think_time, 1.0, 1.0);
        double population = cls->w.mpl * tfreq[m];
        if (cls->w.mpl > 0.0 && cls->w.mpl < 1.0) {
            // Below one process the class counts as a single one, split by share, so populations
            // here can be fractions. The think time is worked out from the whole class's
            // transactions and is the same for each subclass.
            population = tfreq[m];
            cl_services[1][m] = input_think_of_elapsed(node, cls, total);
        }
        cl_mpl[m] = population;
        const double rate = input_rate(tk, node);
        input_type_by_workload(m, cls, rate, true);
        input_priority_and_type(m, sub->w, cls, rate, population);
        input_processor(h, m, node, cls, sub->w);
        CsModelInDisks(list, node, cls, sub, m, 1);
        if (sub->sservers) CsModelInSservers(list, node, cls, sub, m, cl_services, cl_visits, cl_serial);
    }
    // Stays 0 when no subclass got a model class; the caller checks the range before using it for
    // the traffic.
    return last;
}

void input_workloads(CsScenarioList *list) {
    int h = 0;
    for (CsNode *node : input_first(list->nodes, nhosts)) {
        ++h;
        int j = 0;
        for (CsClass *cls : input_first(node->classes, nclass)) {
            ++j;
            const int type = input_workload_type(cls);
            if (type == 10 || type == 11) {
                // Workload types 10 and 11 are kept in the model even without transactions. The 1
                // is written into the record, so that the test below does not skip the class and
                // later readers see the same count.
                if (cls->w.transactions == 0.0) cls->w.transactions = 1.0;
                CsSubclass *last = cls->subclasses;
                while (last && last->next) last = last->Next();
                // Their last subclass gets the same treatment, as feedback_mscp_class takes the
                // last subclass's model class for such a class.
                if (last && last->w.transactions == 0.0) last->w.transactions = 1.0;
            }
            if (cls->w.transactions <= 0.0) continue;
            bool split = false;
            // One modelled subclass with transactions is enough to split the class. With nworkload
            // at 0 no subclass is looked at and the whole-class form is used.
            for (CsSubclass *sub : input_first(cls->subclasses, nworkload)) split |= sub->w.transactions > 0.0;
            int m = 0;
            if (split) {
                m = input_by_subclass(list, h, j, node, cls);
            } else {
                input_whole_class(list, h, j, node, cls);
                m = cl_index(h, j, 0);
            }
            // Traffic is recorded per class, not per subclass, so it is charged once: to the whole
            // class's model class, or to the last active subclass when split.
            if (cls->traffic && m >= 1 && m <= nmodelclass)
                CsModelInTraffic(list, node, cls, m, cl_services, cl_visits, cl_serial);
        }
    }
}

// Service per visit and serial weight per visit; SERVER_MT classes gather
// their residence as the starting response time.
void input_per_visit(int classes) {
    // Must run once, after every demand is in, because it turns totals into figures per visit in
    // place; a second run would divide again. A total service of 60 with 3 visits and a serial
    // total of 1.5 becomes 20 and 0.5.
    for (int c = 1; c <= ncenter; ++c)
        for (int k = 1; k <= classes; ++k) {
            const double v = cl_visits[c][k];
            // A cell without visits is left as it is, which also avoids dividing by zero.
            if (v <= 0.0) continue;
            cl_services[c][k] /= v;
            cl_serial[c][k] /= v;
            // Both factors are per visit by now, so the visits are multiplied back in once: 0.5 *
            // 3 * 20 adds 30 to the response time.
            if (cl_type[k] == CS_SERVER_MT) cl_rt[k] += cl_serial[c][k] * v * cl_services[c][k];
        }
}

}  // namespace

// ---------------------------------------------------------------------------

int CsCentreProcessor(int h) { return 1 + h; }
// Centre 1 is the think time, and the blocks follow it without gaps. With 2 hosts and 3 adapters
// the processors are 2 and 3, the serving centres 4 and 5, the adapters 6 to 8 and the system load
// 9.
int CsCentreServing(int h) { return nhosts + 1 + h; }
int CsCentreAdapter(int a) { return 2 * nhosts + 1 + a; }
int CsCentreSystemLoad() { return input_base_p(); }
// Each net has three centres, kept in three blocks of max_clu_net instead of side by side. With a
// base of 9 and 2 nets the first centres are 10 and 11, the delays 12 and 13, the second centres
// 14 and 15, and disk servers start at 16.
int CsCentreNetFirst(int k) { return input_base_p() + k; }
int CsCentreNetDelay(int k) { return input_base_p() + max_clu_net + k; }
int CsCentreNetSecond(int k) { return input_base_p() + 2 * max_clu_net + k; }
int CsCentreDiskServer(int s) { return input_base_p() + 3 * max_clu_net + s; }
// From here on each block starts where the previous one ends, so a change in any earlier count
// moves the later centres and the numbering has to be made again.
int CsCentreChannel(int c) { return CsCentreDiskServer(max_clu_server) + c; }
int CsCentreDisk(int d) { return CsCentreChannel(max_channel) + d; }
int CsCentreSserver(int w) { return CsCentreDisk(max_clu_drives) + w; }
int CsCentreBrouter(int b) { return CsCentreSserver(nsservers) + b; }

// Positions count from 1, and 0 means null or not in the chain. Records are compared by address,
// not by name.
int CsPositionOf(const LibStorageRecord *first, const LibStorageRecord *record) {
    int i = 0;
    for (const LibStorageRecord *r = first; r && record; r = r->next) {
        ++i;
        if (r == record) return i;
    }
    return 0;
}

// Gives the same positions as CsPositionOf, but walks the chain once. It is a snapshot: records
// added or moved later are not seen.
CsChainPositions::CsChainPositions(const LibStorageRecord *first) {
    int i = 0;
    for (const LibStorageRecord *r = first; r; r = r->next) at_.emplace(r, ++i);
}

int CsChainPositions::Of(const LibStorageRecord *record) const {
    const auto found = record ? at_.find(record) : at_.end();
    return found == at_.end() ? 0 : found->second;
}

CsCells CsCellsAt(int c, int m) {
    // Only the size of cl_visits is tested, so the service and serial tables must have the same
    // shape. The empty result is what input_add recognises as invalid.
    if (c < 1 || c > ncenter || m < 1 || m > nmodelclass || c >= cl_visits.rows() || m >= cl_visits.cols())
        return {};
    return CsCells{&cl_services[c][m], &cl_visits[c][m], &cl_serial[c][m]};
}

// Copies what the numbering needs into plain input records. A null list gives an input without
// nodes or disks.
int CsModelDecompose(CsScenarioList *list) {
    CsDecomposeInput input;
    input.batch_close = CpVbatchClose;
    if (list) {
        for (CsNode *node : input_first(list->nodes, nhosts)) {
            CsDecomposeNode &n = input.nodes.emplace_back();
            for (CsClass *cls : input_first(node->classes, nclass)) {
                // The default goes back into the record, because the build later reads the count
                // from there and must agree with the numbering on which classes are active.
                cls->w.transactions = CsDefaultTransactions(cls->w.transactions, cls->w.mpl, input_workload_type(cls));
                CsDecomposeClass &c = n.classes.emplace_back();
                c.trans = cls->w.transactions;
                c.mpl = cls->w.mpl;
                c.workload_type = input_workload_type(cls);
                c.model_type = input_model_type(cls);
                for (CsSubclass *sub : input_first(cls->subclasses, nworkload))
                    c.subclass_trans.push_back(sub->w.transactions);
            }
        }
        for (CsDisk *disk : input_first(list->disks, max_clu_drives)) {
            // The entry is made before the controller is looked at, so a disk without one still
            // holds its place and the disk positions stay in step with the list.
            CsDecomposeDisk &d = input.disks.emplace_back();
            const auto *controller = static_cast<const CsDeviceRecord *>(disk->owner);
            if (!controller) continue;
            d.server_is_net = controller->device_code == CS_DEV_NET;
            // Server 0 marks a disk that hangs directly on a net or whose controller is not in the
            // server list.
            d.server = d.server_is_net ? 0 : CsPositionOf(list->servers, controller);
            d.port = disk->Disk() ? disk->Disk()->channel : 0;
        }
    }
    return CsModelDecomposeFrom(input);
}

int CsModelIn(CsScenarioList *list) {
    if (!list) return 1;
    const auto counts = [] {
        return std::vector<int>{nhosts, max_clu_adapter, max_clu_net, max_clu_server, max_clu_drives, nsservers,
                                max_brouters};
    };
    // Taken before devices are attached, so the comparison below shows whether the numbering still
    // fits the list.
    const std::vector<int> sized = counts();
    LibAddAllDevicesOnNodeBuses(list);
    // Devices the attachment added (a serving node's controller) move the
    // centre numbering: number the network again.
    if (counts() != sized) CsModelDecompose(list);
    const CsDiskIndexScope index;
    CsCalcDiskServVzt(list);
    input_setup_centres(list);
    input_clear();
    if (network_change) CsDropNetRoutes(list);
    // Remembered before the workloads run, so the final division covers the model classes that
    // were numbered when the tables were cleared.
    const int classes = nmodelclass;
    input_run_workloads(list);
    // Cleared only now, so the next build keeps its routes unless something sets the flag again.
    network_change = 0;
    input_per_visit(classes);
    // Has to come after input_per_visit: it multiplies service by visits to get a server's own
    // demand and uses the starting response times gathered there.
    CsUpdateSserverParams(nullptr, list);
    return 1;
}

// ---------------------------------------------------------------------------
// The class paths.

namespace {

// One disk entry's I/O for one model class. The same values are handed to each hop on the way to
// the disk, so a hop differs only in the centre it charges.
struct InputStream {
    CsScenarioList *list;
    CsNode *node;         // the class's node
    int m;                // model class
    double v;             // I/O visits
    double z;             // transfer size (blocks)
    double y;             // serial fraction
    double locks;         // lock messages per I/O
    double r;             // read fraction
};

// An interconnect of one of these types is charged through the network submodel; on others
// input_served_path charges the bus and the adapters at both ends itself.
bool input_is_lan(int type) {
    return type == LIB_NET_FDDI || type == LIB_NET_ETHERNET || type == LIB_NET_TOKENRING || type == LIB_NET_POINT ||
           type == LIB_NET_FC;
}

// For these set types the path is charged once, for the set's own entry, by way of its first
// member.
bool input_controller_based(int type) {
    return type == 2 || type == 5 || type == 7 || type == 9 || type == 11 || type == 13 || type == 15;
}
// For these set types the set's own entry charges nothing. A nonzero code in neither list goes on
// along the path with the set's entry itself.
bool input_host_based_or_stripe(int type) {
    return type == 1 || type == 3 || type == 4 || type == 6 || type == 8 || type == 10 || type == 12;
}

// What the disk path asks of every entry, found once per build: the
// positions of disks and disk servers, the members of controller-based
// sets, the list's nets by name and, as they are asked for, each node's disk
// entries by name. Nothing of these changes while the build runs.
struct InputDiskIndex {
    CsChainPositions disks;
    CsChainPositions servers;
    LibNameIndex nets;
    std::unordered_set<const LibStorageRecord *> in_controller_set;
    mutable std::unordered_map<const CsNode *, LibNameIndex> node_disks;
    explicit InputDiskIndex(const CsScenarioList *list)
        : disks(list->disks), servers(list->servers), nets(list->nets) {
        // Records which disks are members of controller-based sets, by address, so that
        // CsModelInDisks can skip their path without searching the sets again for each entry.
        for (const CsDisk *d = list->disks; d; d = d->Next()) {
            if (!d->Disk() || !input_controller_based(d->Disk()->diskset_type)) continue;
            for (const CsDeviceRecord *cell = CsDiskMembers(d); cell; cell = cell->Next())
                in_controller_set.insert(cell->link);
        }
    }
    // Not copyable because last_disks points into this object's own map; a copy would keep
    // pointing into the original.
    InputDiskIndex(const InputDiskIndex &) = delete;
    InputDiskIndex &operator=(const InputDiskIndex &) = delete;
    // CsFind(node->disks, name). The entries of one class ask for the same
    // node one after the other, most often in the order of the node's own
    // entries: its index is kept at hand, with where the last name was found.
    CsNodeDisk *NodeDisk(const CsNode *node, const char *name) const {
        if (node != last_node || !last_disks) {
            auto at = node_disks.find(node);
            if (at == node_disks.end()) at = node_disks.emplace(node, LibNameIndex(node->disks)).first;
            // The cursor belongs to one node's index, so it goes back to 0 whenever the node
            // changes.
            last_node = node;
            last_disks = &at->second;
            last_cursor = 0;
        }
        return static_cast<CsNodeDisk *>(last_disks->FindFrom(name, &last_cursor));
    }
    mutable const CsNode *last_node = nullptr;
    mutable const LibNameIndex *last_disks = nullptr;   // stays where it is: the map's values do not move
    mutable std::size_t last_cursor = 0;
    // The list's net of the record's name. The entries of a node ask for
    // the same record one after the other: the last answer is kept.
    CsNet *Net(const LibStorageRecord *net) const {
        if (net != last_net_asked || !net_asked) {
            last_net_found = net && net->name ? static_cast<CsNet *>(nets.Find(net->name)) : nullptr;
            last_net_asked = net;
            // Tells "asked for null" apart from "never asked", since both leave last_net_asked
            // null. An answer of null is remembered too.
            net_asked = true;
        }
        return last_net_found;
    }
    mutable const LibStorageRecord *last_net_asked = nullptr;
    mutable CsNet *last_net_found = nullptr;
    mutable bool net_asked = false;
    // LibFindAdapter(node, bus). The entries of a class ask for the same
    // node and bus one after the other: the last answer is kept.
    CsNodeAdapter *Adapter(CsNode *node, const CsDeviceRecord *bus) const {
        if (node != last_adapter_node || bus != last_adapter_bus || !adapter_asked) {
            last_adapter_found = LibFindAdapter(node, bus);
            last_adapter_node = node;
            last_adapter_bus = bus;
            adapter_asked = true;
        }
        return last_adapter_found;
    }
    mutable const CsNode *last_adapter_node = nullptr;
    mutable const CsDeviceRecord *last_adapter_bus = nullptr;
    mutable CsNodeAdapter *last_adapter_found = nullptr;
    mutable bool adapter_asked = false;
};

// Messages and their mean size for a bus: the I/O itself on SCSI and FC,
// packets of the SCS protocol on the others.
void input_bus_messages(const InputStream &s, const CsNet *bus, double *messages, double *size) {
    // Turns blocks of 512 bytes into thousands of bytes: 8 blocks give 4.096.
    const double q = s.z * 0.512;
    const int type = bus && bus->Net() ? bus->Net()->net_type : 0;
    if (type == LIB_NET_SCSI || type == LIB_NET_FC) {
        *messages = s.v;
        *size = q;
        return;
    }
    *messages = getNetVzt(q, s.v, 1, s.locks, 1.0, type);
    *size = getAvePktSize(q, s.v, 1, s.locks, 1.0, type);
}

void input_bus(const InputStream &s, CsNet *bus, double messages, double size) {
    const int k = CsPositionOf(s.list->nets, bus);
    // The I/Os each message stands for: 10 I/Os sent as 40 messages give 0.25. No messages gives
    // 0.
    const double g = messages > 0.0 ? s.v / messages : 0.0;
    CsModelBus(bus, messages, size, s.y, g, CsCellsAt(CsCentreNetFirst(k), s.m), CsCellsAt(CsCentreNetDelay(k), s.m));
}

// A bus that carries a disk's transfers but adds no time to them. It keeps
// its type's speed, as one that is charged for them would.
void input_bus_transfers(const InputStream &s, CsNet *bus, double messages) {
    // The default speed is written into the net record, so whatever reads the bus later finds a
    // speed above 0 only if the default is one.
    if (bus->Net()->speed <= 0.0) bus->Net()->speed = CsDefaultNetSpeed(bus->Net()->net_type);
    input_add(CsCentreNetFirst(CsPositionOf(s.list->nets, bus)), s.m, 0.0, messages, messages * s.y);
}

void input_adapter(const InputStream &s, CsNodeAdapter *entry, double messages, double size, int direction) {
    // A missing adapter is accepted and charges nothing, so callers can pass a search result
    // straight in.
    if (!entry) return;
    const int a = CsPositionOf(s.list->adapters, entry->link);
    CsModelAdapter(entry, messages, size, s.y, CsCellsAt(CsCentreAdapter(a), s.m), direction, s.r);
}

// Matches by name, so a record of another kind that carries a node's name leads to that node; null
// means there is none.
CsNode *input_node_named(const CsScenarioList *list, const LibStorageRecord *record) {
    return record && record->name ? CsFind(list->nodes, record->name) : nullptr;
}

void input_network(const InputStream &s, CsNode *from, CsNode *to) {
    CsModelNetwork(s.list, from, to, s.m, 1, s.v, s.z * 0.512, s.y, s.locks, 1.0, cl_services, cl_visits, cl_serial,
                   s.r);
}

void input_mscp(const InputStream &s, CsNode *server) {
    const int h = CsPositionOf(s.list->nodes, server);
    if (h >= 1 && h <= nhosts) CsModelMSCP(server, s.z, s.v, s.y, CsCellsAt(CsCentreServing(h), s.m));
}

// The served path from the class's node towards the disk: direct
// attachment charges the node's adapter on the bus; a serving node charges
// that node's serving centre and the interconnect, and the walk goes on
// from it. A node met twice ends the walk.
void input_served_path(const InputStream &s, const LibStorageRecord *link, const LibStorageRecord *controller,
                       CsNet *bus, const char *disk_name, double messages, double size) {
    // The node the walk has reached. It starts at the class's node and moves to each serving node
    // in turn.
    CsNode *p = s.node;
    // The serving nodes passed through, the class's own node not among them
    // (most paths end at the node's own adapter and make no entry here).
    std::vector<const CsNode *> walked;
    // For a class on node A whose disk is served by B, the first pass charges B's serving centre
    // and the link from A to B. The second pass, with B's own entry naming the controller, charges
    // B's adapter and ends.
    while (link) {
        if (controller && CsSameName(link->name, controller->name)) {
            if (!bus) return;
            const bool indexed = input_disk_index && input_disk_index_list == s.list;
            if (CsNodeAdapter *own = indexed ? input_disk_index->Adapter(p, bus) : LibFindAdapter(p, bus)) {
                input_adapter(s, own, messages, size, 1);
                return;
            }
            // The node reached has no adapter on the disk's bus, so the first other node that has
            // one is taken as the server: its adapter, the network to it and its serving centre
            // are charged.
            for (CsNode *other = s.list->nodes; other; other = other->Next()) {
                if (CsSameName(other->name, s.node->name)) continue;
                CsNodeAdapter *entry = LibFindAdapter(other, bus);
                if (!entry) continue;
                input_adapter(s, entry, messages, size, 1);
                input_network(s, s.node, other);
                input_mscp(s, other);
                return;
            }
            return;
        }
        CsNode *server = input_node_named(s.list, link);
        // Without this test two nodes that each name the other as the disk's server would keep the
        // loop going for ever.
        if (!server || server == s.node || std::find(walked.begin(), walked.end(), server) != walked.end()) return;
        walked.push_back(server);
        input_mscp(s, server);
        CsNet *via = LibFindInterconnect(s.list, server, p);
        const int type = via && via->Net() ? via->Net()->net_type : 0;
        // With no direct interconnect, or a LAN, the network submodel finds and charges the way;
        // otherwise the bus and both adapters are charged here, the near one with direction 1 and
        // the far one with 0.
        if (!via || input_is_lan(type)) {
            input_network(s, p, server);
        } else {
            double n = 0.0, q = 0.0;
            input_bus_messages(s, via, &n, &q);
            input_bus(s, via, n, q);
            input_adapter(s, LibFindAdapter(p, via), n, q, 1);
            input_adapter(s, LibFindAdapter(server, via), n, q, 0);
        }
        // The next hop comes from the serving node's own entry for the disk. Without one the walk
        // ends, and what was charged so far stays.
        const CsNodeDisk *next = CsFind(server->disks, disk_name);
        if (!next) return;
        link = next->owner;
        p = server;
    }
}

}  // namespace

void CsModelInDisks(CsScenarioList *list, CsNode *node, CsClass *cls, CsSubclass *sub, int m, int flag) {
    if (!list || !node || !cls || (flag && !sub)) return;
    // Inside a build the shared index is used; a call from elsewhere gets a temporary one that
    // lasts for this call.
    std::optional<InputDiskIndex> own;
    if (!input_disk_index || input_disk_index_list != list) own.emplace(list);
    const InputDiskIndex &index = own ? *own : *input_disk_index;
    const CsWorkload &w = flag ? sub->w : cls->w;
    CsNodeDisk *entries = flag ? sub->disks : cls->disks;
    const double io = w.total_io + w.total_pf_io;
    // Lock messages are spread over the I/Os and grow with the number of hosts: 100 locks, 4 hosts
    // and 30 I/Os give 100 * 0.3 / 30 = 1 per I/O. Without I/O the figure is 0.
    const double locks = io > 0.0 && nhosts > 0 ? w.locks * (0.05 * nhosts + 0.1) / io : 0.0;
    // This factor is 1 with no buffer cache and falls towards 0 as the cache grows, for a positive
    // mem_v.
    const double x = std::exp(-node->buffer_cache_size * w.mem_v);
    const bool vms = input_is_vms(node->os_type);
    const double a = vms ? 1.0 : 1.0 - node->write_aggregation;
    for (CsNodeDisk *e = entries; e; e = e->Next()) {
        CsDisk *d = CsDiskOf(e, list->disks);
        if (!d || !d->Disk() || !e->Io()) continue;
        const double v = GetDiskVzt(e, entries, x, a, 1.0);
        const double t = vms ? CsDiskServ(e, list->disks) : CsGetDiskServWeighted(e, entries, x, a, 1.0);
        const double z = vms ? CsGetXferSize(e, list) : CsGetXferSizeWeighted(e, list, x, a, 1.0);
        double y = e->Io()->serial;
        if (v <= 0.0) continue;
        const int set_type = d->Disk()->diskset_type;
        // Served at its measured busy time per I/O, the disk's own figure
        // already holds its local path.
        const bool as_measured = CsDiskServedAsMeasured(*d->Disk());
        const CsCells disk_cells = CsCellsAt(CsCentreDisk(index.disks.Of(d)), m);
        CsNodeDisk *carrier = e;
        if (set_type == 0) {
            // The disk's cell is assigned, not added to, so it holds this entry's figures alone.
            // They are still totals, which input_per_visit divides later.
            if (disk_cells.valid()) {
                *disk_cells.vis = v;
                *disk_cells.svc = t * v;
                *disk_cells.ser = v * y;
            }
            const auto *controller = static_cast<CsDeviceRecord *>(d->owner);
            const int port = d->Disk()->channel;
            if (controller && controller->device_code == CS_DEV_SERVER && port >= 0 && port < CS_CHANNEL_PORTS) {
                const int s = index.servers.Of(controller);
                // A server that is not in the list, or a port without a channel, gives 0 and no
                // channel is charged.
                const int c = s >= 1 && s < channel_index.rows() ? channel_index[s][port] : 0;
                if (c > 0)
                    input_add(CsCentreChannel(c), m,
                              as_measured ? 0.0 : CsModelChannel(static_cast<CsServer *>(d->owner), port, z, v, 1.0),
                              v, v * y);
            }
            // The set's own entry charges the way to the controller, so a member going on here
            // would count it twice. Its disk and channel are already charged at this point.
            if (index.in_controller_set.count(d)) continue;
        } else {
            // A set has no time of its own at the disk centre; its members' entries carry it.
            if (disk_cells.valid()) *disk_cells.vis = *disk_cells.svc = *disk_cells.ser = 0.0;
            if (input_host_based_or_stripe(set_type)) continue;
            if (input_controller_based(set_type)) {
                const CsDeviceRecord *first = CsDiskMembers(d);
                // The first member's entry in the same list stands for the set on the path. If the
                // set has no members or the class has no entry for that one, the set's path is not
                // charged.
                carrier = first && first->link ? CsFind(entries, first->link->name) : nullptr;
                if (!carrier) continue;
                // A set without a serial fraction of its own is taken as fully serial.
                if (y == 0.0) y = 1.0;
            }
        }
        CsDisk *carried = carrier == e ? d : CsDiskOf(carrier, list->disks);
        const CsNodeDisk *node_entry = index.NodeDisk(node, carrier->name);
        LibStorageRecord *controller = carried ? carried->owner : nullptr;
        // The node's own entry says through whom this node reaches the disk and goes before the
        // disk's controller, which is used only when the entry names nobody.
        const LibStorageRecord *link = node_entry && node_entry->owner ? node_entry->owner : controller;
        const InputStream s{list, node, m, v, z, y, locks, w.read_share};
        // False only when the entry's disk is as measured and its carrier is too or has no disk
        // record. The server and bus then get visits but no service time, which would otherwise be
        // counted twice.
        const bool local_time =
            !(as_measured && (!carried || !carried->Disk() || CsDiskServedAsMeasured(*carried->Disk())));
        CsNet *bus = nullptr;
        if (const auto *ctl = static_cast<CsDeviceRecord *>(controller)) {
            if (ctl->device_code == CS_DEV_SERVER) {
                auto *server = static_cast<CsServer *>(controller);
                input_add(CsCentreDiskServer(index.servers.Of(server)), m,
                          local_time ? CsModelServer(server, z) * v : 0.0, v, y * v);
                bus = index.Net(server->attach);
            } else if (ctl->device_code == CS_DEV_NET) {
                bus = index.Net(controller);
            }
        }
        double messages = 0.0, size = 0.0;
        if (bus) {
            input_bus_messages(s, bus, &messages, &size);
            // On a point-to-point net the far end is a node, found by the controller's name or
            // else by the name of the controller's owner. The network submodel is charged instead
            // of the bus.
            if (bus->Net()->net_type == LIB_NET_POINT) {
                CsNode *far = input_node_named(list, controller);
                if (!far && controller) far = input_node_named(list, static_cast<CsDeviceRecord *>(controller)->owner);
                if (far) input_network(s, node, far);
            } else if (local_time) {
                input_bus(s, bus, messages, size);
            } else {
                input_bus_transfers(s, bus, messages);
            }
        }
        // A link that bears the class's own node name means the disk is local, and there is no
        // served path to walk.
        if (link && !CsSameName(link->name, node->name))
            input_served_path(s, link, controller, bus, carrier->name, messages, size);
    }
}

void CsModelInSservers(CsScenarioList *list, CsNode *node, CsClass *cls, CsSubclass *sub, int m,
                       CsTable<double> &services, CsTable<double> &visits, CsTable<double> &serial) {
    if (!list || !node || !cls) return;
    for (CsNodeSserver *entry = sub ? sub->sservers : cls->sservers; entry; entry = entry->Next()) {
        const CsCallBlock *call = entry->Call();
        auto *server = static_cast<CsSserver *>(entry->link);
        if (!call || !server) continue;
        // No service time is added for the server here; CsUpdateSserverParams fills it in from the
        // server class's response time or its own demand.
        const double s = call->sync_visits + call->async_visits;
        if (s <= 0.0) continue;
        const int c = CsCentreSserver(CsPositionOf(list->sservers, server));
        if (c >= 1 && c <= ncenter && c < visits.rows() && m < visits.cols()) {
            // Only synchronous calls hold the caller up. After input_per_visit the serial weight
            // is their share: 3 synchronous and 1 asynchronous call give 0.75.
            serial[c][m] += call->sync_visits;
            visits[c][m] += s;
        }
        auto *home = static_cast<CsNode *>(server->owner);
        // Calls to a server on the caller's own node send nothing over the network.
        if (!home || home == node || CsSameName(home->name, node->name)) continue;
        CsModelNetwork(list, node, home, m, call->protocol, s * call->tx_packets, call->tx_size, 1.0, 0.0, 0.0,
                       services, visits, serial, 0.0);
        // The reply takes the same direction of arguments as the request, from client to server
        // node; the last value, 1.0 instead of 0.0, is what marks it as data coming back.
        CsModelNetwork(list, node, home, m, call->protocol, s * call->rx_packets, call->rx_size, 1.0, 0.0, 0.0,
                       services, visits, serial, 1.0);
    }
}

void CsModelInTraffic(CsScenarioList *list, CsNode *node, CsClass *cls, int m, CsTable<double> &services,
                      CsTable<double> &visits, CsTable<double> &serial) {
    if (!list || !node || !cls) return;
    const std::vector<CsNode *> nodes = input_first(list->nodes, nhosts);
    for (const CsTraffic *t = cls->traffic; t; t = t->next) {
        // Protocol 1 is what input_network uses for disk I/O; traffic records that carry it are
        // not charged here.
        if (t->protocol == 1 || !t->destination) continue;
        CsNode *to = nullptr;
        for (CsNode *n : nodes)
            if (!to && CsSameName(n->name, t->destination)) to = n;
        // A destination that names no modelled node may name a software server, and the traffic
        // then goes to the node that owns it. If neither is found, the record charges nothing.
        if (!to)
            if (const CsSserver *server = CsFind(list->sservers, t->destination))
                to = static_cast<CsNode *>(server->owner);
        if (to)
            CsModelNetwork(list, node, to, m, t->protocol, t->packets, t->size, 1.0, 0.0, 0.0, services, visits,
                           serial, 0.0);
    }
}

namespace {

// The workloads of a build with its disk index.
void input_run_workloads(CsScenarioList *list) {
    // Lives only for this call, and the list must keep its disks, servers and nets unchanged while
    // it does.
    const InputDiskIndex index(list);
    input_disk_index = &index;
    input_disk_index_list = list;
    input_workloads(list);
    // Both pointers are reset because the index dies with this function; a later CsModelInDisks
    // call then builds its own.
    input_disk_index = nullptr;
    input_disk_index_list = nullptr;
}

}  // namespace
