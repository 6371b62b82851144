// The base model file: the writer and the section writers it shares with the
// configuration file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_message.h"
#include "lib_wholefile.h"
#include "model_file_internal.h"

// --- Field writer --------------------------------------------------------------------------

void MfOut::Separator() {
    // The colon goes in front of a field, so the last field of a record has none after it. Break
    // has already written one, which is why the first field on a new line goes without: NAME=a, a
    // Break and NCPU=2 give "NAME=a:\" and then "NCPU=2".
    if (!line_start_) std::fputc(':', file_);
    line_start_ = false;
}

// An empty value leaves the whole key out, while Real and Int write their key even for zero. A
// record whose NAME is empty thus lacks a key that MfCheckBaseWhole requires, and the file would
// be refused when read. The length is passed to the format because a string_view need not end in a
// null.
MfOut &MfOut::Text(const char *key, std::string_view value) {
    if (value.empty()) return *this;
    Separator();
    std::fprintf(file_, "%s=%.*s", key, static_cast<int>(value.size()), value.data());
    return *this;
}

// The format is handed to fprintf as it stands, so it must take exactly one double.
MfOut &MfOut::Real(const char *key, double value, const char *format) {
    Separator();
    std::fprintf(file_, "%s=", key);
    std::fprintf(file_, format, value);
    return *this;
}

MfOut &MfOut::Int(const char *key, long value) {
    Separator();
    std::fprintf(file_, "%s=%ld", key, value);
    return *this;
}

MfOut &MfOut::Break() {
    std::fputs(":\\\n", file_);
    line_start_ = true;
    return *this;
}

void MfOut::End(const VwGuiGeometry *geometry) { writeGeometry(file_, geometry); }

// Ends the record in either case, so nothing may be added to it afterwards. The windows share one
// continuation line, the first without a leading colon: two of them give ":\" and then
// "WIN=1:...:HEIGHT=90:WIN=2:...".
void writeGeometry(FILE *file, const VwGuiGeometry *geometry) {
    if (!geometry) {
        std::fputc('\n', file);
        return;
    }
    std::fputs(":\\\n", file);
    for (const VwGuiGeometry *g = geometry; g; g = g->next)
        std::fprintf(file, "%sWIN=%d:X=%d:Y=%d:WIDTH=%d:HEIGHT=%d", g == geometry ? "" : ":", g->view_id, g->x, g->y,
                     g->width, g->height);
    std::fputc('\n', file);
}

namespace {

// Gives an empty string for a missing record or name, so the result can go to "%s" directly, and
// Text leaves the key out.
const char *writer_name(const LibStorageRecord *record) { return record && record->name ? record->name : ""; }

// The node a device belongs to, when the record's owner is a node of the list.
const CsNode *writer_node_of(const CsScenarioList *list, const LibStorageRecord *owner) {
    for (const CsNode *node = list->nodes; node; node = node->Next())
        if (node == owner) return node;
    return nullptr;
}

// An owner that is null or no node of this list keeps the record; it is dropped only when its node
// is found and not active. Comparing pointers first means that an owner of another kind is not
// read as a node.
bool writer_node_kept(const CsScenarioList *list, const LibStorageRecord *owner, bool all_nodes) {
    if (all_nodes) return true;
    const CsNode *node = writer_node_of(list, owner);
    return !node || MfNodeActive(node);
}

// A disk is left out with its server's inactive ESX node.
bool writer_disk_kept(const CsScenarioList *list, const CsDisk *disk, bool all_nodes) {
    if (all_nodes) return true;
    const auto *server = static_cast<const CsDeviceRecord *>(disk->owner);
    // A disk without an owner, or one that hangs on a net instead of a server, belongs to no
    // single node and is kept.
    return !server || server->device_code != CS_DEV_SERVER || writer_node_kept(list, server->owner, false);
}

// Goes from a node's or class's entry to the record it is linked to, or stays at the entry when
// there is no link. Entries of different nodes for one disk can so be compared by pointer.
const CsDeviceRecord *writer_top(const CsDeviceRecord *entry) {
    return entry && entry->link ? static_cast<const CsDeviceRecord *>(entry->link) : entry;
}

// The disks that are members of a typed disk set: their class demands are
// the set's.
std::set<const CsDeviceRecord *> writer_set_members(const CsScenarioList *list) {
    std::set<const CsDeviceRecord *> members;
    for (const CsDisk *disk = list->disks; disk; disk = disk->Next())
        if (disk->Disk() && disk->Disk()->diskset_type != 0)
            for (const CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next())
                if (cell->link) members.insert(static_cast<const CsDeviceRecord *>(cell->link));
    return members;
}

// Writes the second and last line of a disk row; the caller has written the first, ending in "\".
// The entry must have an I/O block, which writer_has_io makes sure of. The five figures are
// written even when zero, because the reader requires each of these keys.
void writer_io_line(FILE *file, const CsNodeDisk *entry) {
    const CsIoBlock *io = entry->Io();
    std::fprintf(file, "IOVZT=%f:IOSIZE=%f:READ=%f:PFIOVZT=%f:PFIOSIZE=%f\n", io->io_visits, io->io_size,
                 io->read_fraction, io->pf_visits, io->pf_io_size);
}

void writer_call_line(FILE *file, const CsNodeSserver *entry) {
    const CsCallBlock *c = entry->Call();
    char protocol[64] = {};
    LibDecodeProtocol(c->protocol, protocol);
    std::fprintf(file, "SYVZT=%f:ASYVZT=%f:TX_PACKETS=%f:TX_SIZE=%f:RX_PACKETS=%f:RX_SIZE=%f:PROTOCOL=%s\n",
                 c->sync_visits, c->async_visits, c->tx_packets, c->tx_size, c->rx_packets, c->rx_size, protocol);
}

// A class with no population and no CPU demand is left out of the file;
// one that is written is written whole, its disk, traffic and server rows
// with it, so that reading the file back gives the class it was.
bool writer_class_written(const CsClass *cls) { return cls->w.mpl > 0.0 || cls->w.cpu_time > 0.0; }

// Classes have entries for their node's disks whether they use them or not. Rows without visits
// can be left out, since createAllLocalStructures makes the entries again on reading.
bool writer_has_io(const CsNodeDisk *entry) {
    return entry->Io() && (entry->Io()->io_visits != 0.0 || entry->Io()->pf_visits != 0.0);
}

bool writer_has_calls(const CsNodeSserver *entry) {
    return entry->Call() && (entry->Call()->sync_visits != 0.0 || entry->Call()->async_visits != 0.0);
}

// An arrival rate as "%f" writes it where that reads back as the rate (the
// rates people type), else to ten significant figures: a measured rate is
// transactions over the measured seconds, and six decimals would lose most
// of a rare class's (one transaction in a day is 0.0000116 a second, and
// one in a month would read back as none).
std::string writer_rate(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", rate);
    // The test is relative, so small rates are held to the same precision as large ones. 0.5
    // passes as "0.500000", while 1/86400 would become "0.000012", almost 4 percent off, and is
    // written as "1.157407407e-05". Zero passes because the comparison allows equality.
    if (std::abs(std::strtod(text, nullptr) - rate) <= 1e-9 * std::abs(rate)) return text;
    std::snprintf(text, sizeof text, "%.10g", rate);
    return text;
}

// Writes the continuation lines of a class or subclass record, the last one without a "\", which
// ends the record. The caller writes the line that names the node and class. Both rate arguments
// receive the same arrival rate from the callers here.
void writer_workload_lines(FILE *file, const CsWorkload &w, double users_rate, double arrival, bool istack,
                           bool subclass) {
    // An istack class is written with a rate of 1, so its CPU time is multiplied by the real rate
    // below to keep the CPU use per second: 0.02 seconds at 5 a second becomes 0.1 at 1 a second.
    // Its line carries no GROWTH.
    if (istack)
        std::fprintf(file, "USERS=%f:MPL=%f:THINK=%f:ARRIVAL_RATE=1.000:\\\n", w.user_count, w.mpl, w.think_time);
    else
        std::fprintf(file, "USERS=%f:MPL=%f:THINK=%f:ARRIVAL_RATE=%s:GROWTH=%f:\\\n", w.user_count, w.mpl,
                     w.think_time, writer_rate(arrival).c_str(), w.growth);
    std::fprintf(file, "CPU_TIME=%f:TOTIO=%f:PAGEFAULT=%f:TOTPFIO=%f:\\\n", istack ? w.cpu_time * users_rate : w.cpu_time,
                 w.total_io, w.page_faults, w.total_pf_io);
    std::fprintf(file, "LOCKS=%f:PRIORITY=%f:BASE_PRIORITY=%f:\\\n", w.locks, w.priority, w.base_priority);
    std::fprintf(file, "SYSTEM_LOAD=%f:STATIC_LOAD=%f:\\\n", w.system_load, w.static_load);
    // The two formats differ in MEMV alone: a class's is written with "%e", which keeps a very
    // small figure. 0.0000002 comes out as 2.000000e-07, where "%f" would give 0.000000. A figure
    // added here has to go into both formats.
    std::fprintf(file, subclass ? "WORKING_SET=%f:PRIVATE=%f:GLOBAL=%f:MEMA=%f:MEMB=%f:MEMC=%f:MEMD=%f:MEMV=%f:GBLOVLP=%f\n"
                                : "WORKING_SET=%f:PRIVATE=%f:GLOBAL=%f:MEMA=%f:MEMB=%f:MEMC=%f:MEMD=%f:MEMV=%e:GBLOVLP=%f\n",
                 w.working_set, w.private_pages, w.global_pages, w.mem_a, w.mem_b, w.mem_c, w.mem_d, w.mem_v,
                 w.global_overlap);
}

}  // namespace

// --- Sections shared with the configuration file -------------------------------------------

void MfWriteNet(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Net Records");
    char type[64] = {};
    for (CsNet *net = list->nets; net; net = net->Next()) {
        const CsNetBlock *n = net->Net();
        LibDecodeNetTypeCode(n->net_type, type);
        // Stands in for a missing speed in the division only; SPEED itself is written as it is.
        // Traffic of 2.5 on a net of speed 10 gives a LOAD of 25 percent.
        const double speed = n->speed > 0.0 ? n->speed : 1.0;
        MfOut(file, "NET")
            .Text("NAME", writer_name(net))
            .Text("TYPE", type)
            .Real("SPEED", n->speed)
            .Real("LENGTH", n->length)
            .Int("NODES", n->attached_nodes)
            .Real("LOAD", n->traffic * 100.0 / speed)
            .Real("THRESHOLD", n->threshold)
            .Text("VENDOR", n->vendor)
            .End(net->geometry);
    }
}

void MfWriteBrouter(FILE *file, CsScenarioList *list) {
    MfHeading(file, "BRouter Records");
    char model[256] = {};
    for (CsBrouter *b = list->brouters; b; b = b->Next()) {
        LibDecodeBrsType(b->Brouter()->brouter_model, model);
        MfOut(file, "BROUTER")
            .Text("NAME", writer_name(b))
            .Text("MODEL", model)
            .Text("VENDOR", b->Brouter()->vendor)
            .End(b->geometry);
    }
}

void MfWriteAdapter(FILE *file, CsScenarioList *list, bool all_nodes) {
    MfHeading(file, "Adapter Records");
    char model[256] = {}, type[64] = {};
    for (CsAdapter *a = list->adapters; a; a = a->Next()) {
        if (!writer_node_kept(list, a->owner, all_nodes)) continue;
        const auto *net = static_cast<const CsNet *>(a->attach);
        const int net_type = net && net->Net() ? net->Net()->net_type : 0;
        LibDecodeAdapterType(a->Adapter()->adapter_type, net_type, model);
        // Cleared for each adapter, since one without a net does not decode a type and would
        // otherwise be written with the CLASS of the adapter before it.
        type[0] = '\0';
        if (net) LibDecodeNetTypeCode(net_type, type);
        // TYPE holds the adapter's own type and CLASS the type of its net; CPU and BUS name the
        // node and the net it joins. An adapter without a node or net simply lacks those keys,
        // which are not required on reading.
        MfOut(file, "ADAPTER")
            .Text("NAME", writer_name(a))
            .Text("TYPE", model)
            .Text("CPU", writer_name(a->owner))
            .Text("BUS", writer_name(net))
            .Text("CLASS", type)
            .Text("VENDOR", a->Adapter()->vendor)
            .End();
    }
}

// The bridge or router has to be the first field, because the reader takes the fields of a CONNECT
// record by place. One that is joined to no net still gets its record.
void MfWriteConnect(FILE *file, CsScenarioList *list) {
    MfHeading(file, "LAN/BRouter Connectivity Records");
    for (CsBrouter *b = list->brouters; b; b = b->Next()) {
        MfOut out(file, "CONNECT");
        out.Text("BROUTER", writer_name(b));
        // BUS is repeated, once for each net that is connected, in the order of the list.
        for (CsNet *net = list->nets; net; net = net->Next())
            if (SPNIsConnected(b, b->connections, net, net->connections)) out.Text("BUS", writer_name(net));
        out.End();
    }
}

void MfWriteServer(FILE *file, CsScenarioList *list, bool all_nodes) {
    MfHeading(file, "Server Records");
    for (CsServer *s = list->servers; s; s = s->Next()) {
        if (!writer_node_kept(list, s->owner, all_nodes)) continue;
        MfOut(file, "SERVER")
            .Text("NAME", writer_name(s))
            .Text("TYPE", s->Server()->server_model)
            .Text("CPU", writer_name(s->owner))
            .Text("BUS", writer_name(s->attach))
            .Int("NO_CHANNEL", s->Server()->channels)
            .Text("VENDOR", s->Server()->vendor)
            .End(s->geometry);
    }
}

void MfWriteDiskSet(FILE *file, CsScenarioList *list) {
    MfHeading(file, "DiskSet Records");
    char type[64] = {};
    for (CsDisk *d = list->disks; d; d = d->Next()) {
        const CsDiskBlock *b = d->Disk();
        // Plain disks have a set type of 0 and are passed over here; a set also has its DISK
        // record, written by writeDiskRecords.
        if (!b || b->diskset_type == 0) continue;
        LibDecodeDiskSetType(b->diskset_type, type);
        MfOut out(file, "DISKSET");
        out.Text("NAME", MfDiskName(d->name)).Text("TYPE", type).Int("SIZE", b->diskset_size);
        // CHUNK_SIZE is not required on reading, so it is left out when there is none. SIZE comes
        // from the stored figure and not from counting the MEMBER keys that follow.
        if (b->chunk_size > 0) out.Int("CHUNK_SIZE", b->chunk_size);
        for (const CsDeviceRecord *cell = CsDiskMembers(d); cell; cell = cell->Next())
            if (cell->link) out.Text("MEMBER", MfDiskName(cell->link->name));
        out.End(d->geometry);
    }
}

// Writes no heading, so that each caller can put its own above the records.
void MfWriteSserver(FILE *file, CsScenarioList *list, bool all_nodes) {
    char type[64] = {};
    for (CsSserver *s = list->sservers; s; s = s->Next()) {
        if (!writer_node_kept(list, s->owner, all_nodes)) continue;
        LibDecodeServerType(s->Call()->sserver_type, type);
        MfOut(file, "SSERVER")
            .Text("NAME", writer_name(s))
            .Text("TYPE", type)
            .Text("NODE", writer_name(s->owner))
            .Text("CLASS", writer_name(s->attach))
            .End();
    }
}

// Writes two-line rows under whatever heading the caller has written. A class that
// writer_class_written leaves out gets no rows here either, so no row refers to a class the file
// does not have.
void MfWriteClassSserverDemands(FILE *file, CsScenarioList *list) {
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!writer_class_written(cls)) continue;
            for (CsNodeSserver *e = cls->sservers; e; e = e->Next()) {
                if (!writer_has_calls(e)) continue;
                std::fprintf(file, "WORKLOAD:CPU=%s:CLASS=%s:SSERVER=%s:\\\n", writer_name(node), writer_name(cls),
                             writer_name(e));
                writer_call_line(file, e);
            }
        }
}

// Finds who serves a disk to a node that does not reach it directly; an empty result means that no
// record is needed. Take a disk whose server hangs on net N, and entries without a server of their
// own: a node with an adapter on N gives an empty string, and a node without one gives the name of
// the first other node that has such an adapter.
std::string MfServedDiskServer(CsScenarioList *list, CsNode *node, CsNodeDisk *entry, bool skip_unserved) {
    const auto *disk = static_cast<const CsDisk *>(writer_top(entry));
    const auto *serving = static_cast<const CsDeviceRecord *>(entry->owner);
    // With skip_unserved, an entry without a serving record is given up at once, so the search
    // along the bus runs only for entries that have one.
    if (skip_unserved && !serving) return {};
    const auto *server = disk ? static_cast<const CsDeviceRecord *>(disk->owner) : nullptr;
    // A serving record that differs from the disk's own server wins over anything the bus could
    // tell.
    if (serving && !CsSameName(serving->name, writer_name(server)) && serving->name) return serving->name;
    // The bus the disk hangs on: its server when that is a net, else the
    // server's net.
    const CsDeviceRecord *bus = nullptr;
    if (server) bus = server->device_code == CS_DEV_NET ? server : static_cast<const CsDeviceRecord *>(server->attach);
    if (!bus) return {};
    // A node with its own adapter on the bus reaches the disk without help from another.
    if (LibFindAdapter(node, bus)) return {};
    for (CsNode *other = list->nodes; other; other = other->Next())
        if (!CsSameName(other->name, node->name) && LibFindAdapter(other, bus)) return writer_name(other);
    // Reached when no node has an adapter on the bus. The disk's own server is named only if the
    // entry has no serving record; otherwise the two carry the same name and nothing needs to be
    // said.
    if (!serving && server) return writer_name(server);
    return {};
}

// --- Base file sections ---------------------------------------------------------------------

void writeNetRecords(FILE *file, CsScenarioList *list) { MfWriteNet(file, list); }
void writeBrouterRecords(FILE *file, CsScenarioList *list) { MfWriteBrouter(file, list); }
// With false, the adapters, servers and software servers of inactive nodes stay out of the base
// file, just as writeCpuRecords leaves out the nodes themselves. Otherwise the file would name
// nodes it has no CPU record for.
void writeAdapterRecords(FILE *file, CsScenarioList *list) { MfWriteAdapter(file, list, false); }
void writeConnectRecords(FILE *file, CsScenarioList *list) { MfWriteConnect(file, list); }
void writeServerRecords(FILE *file, CsScenarioList *list) { MfWriteServer(file, list, false); }
void writeDiskSetRecords(FILE *file, CsScenarioList *list) { MfWriteDiskSet(file, list); }

// A record runs over several lines, and each Break has to be followed by at least one field. Keys
// that depend on the system, such as FREELIM or BYTESPERPAGE, are not required on reading, so one
// kind of node may lack them.
void writeCpuRecords(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Cpu Records");
    char os[64] = {};
    for (CsNode *node = list->nodes; node; node = node->Next()) {
        if (!MfNodeActive(node)) continue;
        const char *model = nullptr;
        LibGetCpuDbData(node->os_type, node->cpu_model, CPUDB_MODEL, &model);
        LibDecodeOSName(node->os_type, os);
        const double *m = node->memory_block;
        // A node without a memory block gets zeros, so its record still has the same keys as the
        // others.
        auto block = [m](int i) { return m ? m[i] : 0.0; };
        // The measured period: a node read from a file keeps it apart from
        // the one second its figures are then given.
        const double elapsed = node->measured_elapsed_time > 0.0 ? node->measured_elapsed_time : node->elapsed_time;
        MfOut out(file, "CPU");
        out.Text("NAME", writer_name(node))
            .Int("GROUP", node->group)
            .Text("TYPE", model ? model : "")
            .Text("OS", os)
            .Text("VERSION", node->os_version)
            .Break()
            .Int("NCPU", node->ncpu)
            .Real("TOTAL_MEMORY", node->total_memory)
            .Real("PAGED_MEMORY", node->paged_memory)
            .Real("ELAPSED_TIME", elapsed)
            .Break()
            .Real("FREE_PAGES", node->free_pages)
            .Real("MOD_PAGES", node->mod_pages)
            .Real("SYS_WS", node->sys_ws)
            .Break();
        if (CsIsVms(node->os_type)) {
            out.Real("FREELIM", block(CS_MEM_FREELIM))
                .Real("MPW_LIMIT", block(CS_MEM_MPW_LIMIT))
                .Real("SCS_MAXMSG", block(CS_MEM_SCS_MAXMSG))
                .Break()
                .Real("LOCKDIRWT", block(CS_MEM_LOCKDIRWT))
                .Real("QUANTUM", node->quantum)
                .Real("SEC_CACHE_SIZE", node->sec_cache_size)
                .Break();
        } else {
            out.Real("GWSO", node->gwso).Real("MEM_E", node->mem_e).Break();
        }
        // These four are written whatever the operating system, because the reader refuses a CPU
        // record that lacks any of them.
        out.Real("BUFFER_CACHE_SIZE", node->buffer_cache_size)
            .Real("WRITE_AGGREGATION", node->write_aggregation)
            .Real("GWSO", node->gwso)
            .Real("MEM_E", node->mem_e)
            .Break();
        if (!CsIsVms(node->os_type)) out.Real("BYTESPERPAGE", node->bytes_per_page).Break();
        out.Real("INTERRUPT_CPU", node->interrupt_cpu)
            .Real("MPSYNCH", node->mpsynch)
            .Real("OVERHEAD", node->overhead)
            .End(node->geometry);
    }
}

void writeDiskRecords(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Disk Records");
    for (CsDisk *d = list->disks; d; d = d->Next()) {
        if (!writer_disk_kept(list, d, false)) continue;
        const CsDiskBlock *b = d->Disk();
        const char *type = LibGetDiskType(b->disk_type);
        // SEEK is written as a ratio to the seek time the database gives for the disk type: 12
        // against 8 is written as 1.5. When the database gives none, the divisor is 1 and the
        // disk's own figure goes in unchanged.
        const double db_seek = LibGetDiskSeek(b->disk_type);
        MfOut out(file, "DISK");
        out.Text("NAME", MfDiskName(d->name))
            .Text("TYPE", type ? type : "")
            .Real("SEEK", CsGetSeek(d) / (db_seek > 0.0 ? db_seek : 1.0))
            .Real("HDA_CACHE", b->io.hda_cache);
        // Written only for an unmodelled disk type whose mechanics are not the defaults. For other
        // disks the key is absent, not 0.
        if (CsDiskUnmodelled(b->disk_type) && !b->default_mechanics) out.Int("MEASURED_SERVICE", 1);
        // SERVER names whatever the disk hangs on, which may be a net as well as a server.
        out.Text("SERVER", writer_name(d->owner))
            .Int("CHANNEL", b->channel)
            .Text("VENDOR", b->vendor)
            .End(d->geometry);
    }
}

void writeClassRecords(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Class Records");
    bool any_active = false;
    for (CsNode *node = list->nodes; node && !any_active; node = node->Next())
        for (CsClass *cls = node->classes; cls && !any_active; cls = cls->Next()) any_active = MfClassActive(cls);
    char type[64] = {}, model[64] = {}, growth[64] = {}, migrate[64] = {};
    for (CsClassDef *def = list->class_defs; def; def = def->Next()) {
        // Definitions of class type 6 or model type 19 are dropped only when no class on any node
        // is active; a single active class keeps them all.
        if ((def->class_type == 6 || def->model_type == 19) && !any_active) continue;
        LibDecodeType(def->class_type, type);
        LibDecodeType(def->model_type, model);
        LibDecodeGrowthType(def->growth_type, growth);
        LibDecodeMigrationType(def->migration_type, migrate);
        MfOut out(file, "CLASS");
        out.Text("NAME", writer_name(def))
            .Text("TYPE", type)
            .Text("ATTRIBUTE", model)
            .Real("LOAD_LIMIT", def->load_limit)
            .Real("GROWTH", def->growth)
            .Break()
            .Text("GROWTH_TYPE", growth)
            .Text("MIGRATE_TYPE", migrate);
        // Application numbers count from 1, and 0 stands for none. The upper bound and the null
        // test keep the look-up inside a table that may not be loaded.
        if (def->application > 0 && def->application <= no_alphas && alpha_appl_type)
            out.Text("APPLN_NAME", alpha_appl_type[def->application]);
        out.Real("USERDEF_CPU", def->userdef_cpu).Real("USERDEF_IO", def->userdef_io);
        const std::pair<const char *, const char *> lists[] = {
            {"IMAGE", def->images}, {"USER", def->users}, {"ACCOUNT", def->accounts},
            {"PROCNAME", def->procnames}, {"UIC", def->uics}, {"PROTOCOL", def->protocols},
        };
        for (const auto &[key, text] : lists)
            if (text && *text) {
                // Each list gets a line of its own in the form KEY:text, printed past MfOut.
                // Images "a" and users "b" give "IMAGE:a:\" and then "USER:b". MfOut still thinks
                // it is at a line start afterwards, so a Text or Int added after this loop would
                // run into the list without a colon.
                out.Break();
                std::fprintf(file, "%s:%s", key, text);
            }
        out.End();
    }
}

void writeSubclassRecords(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Subclass Records");
    for (CsSubclassDef *def = list->subclass_defs; def; def = def->Next())
        MfOut(file, "SUBCLASS").Text("NAME", writer_name(def)).End();
}

void writeServedDiskRecords(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Served Disk Records");
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsNodeDisk *entry = node->disks; entry; entry = entry->Next()) {
            const char *name = writer_name(entry);
            // Disks whose name begins with DSA or contains $DGA get no record, whoever serves
            // them.
            if (std::strncmp(name, "DSA", 3) == 0 || std::strstr(name, "$DGA")) continue;
            const std::string server = MfServedDiskServer(list, node, entry, false);
            if (server.empty()) continue;
            const auto *disk = static_cast<const CsDisk *>(writer_top(entry));
            MfOut(file, "SERVED_DISK")
                .Text("NODE", writer_name(node))
                .Text("NAME", MfDiskName(name))
                .Text("SERVER", server)
                .Text("VENDOR", disk && disk->Disk() ? disk->Disk()->vendor : "")
                .End(entry->geometry);
        }
}

void writeSserverRecords(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Software Server Records");
    MfWriteSserver(file, list, false);
}

// Goes through the nodes and classes once for each section, so that the class figures stand in the
// file before the disk, traffic and software server rows. The same test on the class in each pass
// keeps the sections in step.
void writeWorkloadData(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Workload Data");
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!writer_class_written(cls)) continue;
            const bool istack = cls->class_def && cls->class_def->model_type == 10;
            std::fprintf(file, "WORKLOAD:CPU=%s:CLASS=%s:\\\n", writer_name(node), writer_name(cls));
            writer_workload_lines(file, cls->w, cls->arrival_rate, cls->arrival_rate, istack, false);
            if (!CsIsVms(node->os_type)) {
                // Figures for the reader of the file; the planner skips them. The
                // model keeps no system-call, NFS or terminal counts: they read 0.
                std::fprintf(file, "READSYS=%f:WRITESYS=%f:OTHERSYS=%f:\\\n", 0.0, 0.0, 0.0);
                // These two lines form a record of their own. The reader lets a READSYS line pass
                // only when its single continuation line begins with NFS_OPS, so a further line or
                // another order would get the file refused.
                std::fprintf(file, "NFS_OPS=%f:TERMINAL_READS=%f:CACHE_HIT_RATIO=%f\n", 0.0, 0.0, cls->w.cache_hit_ratio);
            }
        }
    const std::set<const CsDeviceRecord *> members = writer_set_members(list);
    MfHeading(file, "NODE CLASS DISK Data", true);
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!writer_class_written(cls)) continue;
            for (CsNodeDisk *e = cls->disks; e; e = e->Next()) {
                // The entry is followed to its disk before the look-up, because the set holds the
                // disks themselves and not the entries of a node or class.
                if (members.count(writer_top(e)) || !writer_has_io(e)) continue;
                std::fprintf(file, "WORKLOAD:CPU=%s:CLASS=%s:DISK=%s:\\\n", writer_name(node), writer_name(cls),
                             MfDiskName(e->name).c_str());
                writer_io_line(file, e);
            }
        }
    MfHeading(file, "NODE CLASS NETWORK TRAFFIC Data", true);
    char protocol[64] = {};
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!writer_class_written(cls)) continue;
            for (CsTraffic *t = cls->traffic; t; t = t->next) {
                // Traffic is left out only when both figures are zero; one of them is enough for a
                // row. DESTINATION may be empty, since the reader does not require it.
                if (t->packets == 0.0 && t->size == 0.0) continue;
                LibDecodeProtocol(t->protocol, protocol);
                std::fprintf(file, "WORKLOAD:SOURCE=%s:SOURCE_CLASS=%s:DESTINATION=%s:\\\n", writer_name(node),
                             writer_name(cls), t->destination ? t->destination : "");
                std::fprintf(file, "PROTOCOL=%s:SIZE=%f:PACKETS=%f\n", protocol, t->size, t->packets);
            }
        }
    MfHeading(file, "NODE CLASS SSERVER Data", true);
    MfWriteClassSserverDemands(file, list);
}

void writeSubclassWorkloadData(FILE *file, CsScenarioList *list) {
    MfHeading(file, "Subclass Workload Data");
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!writer_class_written(cls)) continue;
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
                // Each subclass of a written class is written, even one without any demand of its
                // own: the test is made on the class.
                std::fprintf(file, "WORKLOAD:CPU=%s:CLASS=%s:SUBCLASS=%s:\\\n", writer_name(node), writer_name(cls),
                             writer_name(sub));
                // The istack form is not used for subclasses, so their CPU time is written
                // unscaled beside the real arrival rate.
                writer_workload_lines(file, sub->w, sub->arrival_rate, sub->arrival_rate, false, true);
            }
        }
    MfHeading(file, "NODE SUBCLASS DISK Data", true);
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!writer_class_written(cls)) continue;
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                for (CsNodeDisk *e = sub->disks; e; e = e->Next()) {
                    if (!writer_has_io(e)) continue;
                    std::fprintf(file, "WORKLOAD:CPU=%s:CLASS=%s:SUBCLASS=%s:DISK=%s:\\\n", writer_name(node),
                                 writer_name(cls), writer_name(sub), MfDiskName(e->name).c_str());
                    writer_io_line(file, e);
                }
        }
    MfHeading(file, "NODE SUBCLASS SSERVER Data", true);
    for (CsNode *node = list->nodes; node; node = node->Next())
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            if (!writer_class_written(cls)) continue;
            for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next())
                for (CsNodeSserver *e = sub->sservers; e; e = e->Next()) {
                    if (!writer_has_calls(e)) continue;
                    std::fprintf(file, "WORKLOAD:CPU=%s:CLASS=%s:SUBCLASS=%s:SSERVER=%s:\\\n", writer_name(node),
                                 writer_name(cls), writer_name(sub), writer_name(e));
                    writer_call_line(file, e);
                }
        }
}

// Has to be the last record: the reader refuses a file that has none, and one in which anything
// follows it.
void writeBenchmarkRecord(FILE *file, CsScenarioList * /*list*/) {
    char name[256] = {};
    LibDecodeBenchmarkName(current_benchmark, name);
    std::fprintf(file, "BENCHMARK:%s\n", name);
}

// Returns 1 when the file was written and 0 when it was not, with a message if the file could not
// be opened or completed. The sections must keep this order in one respect: nodes, nets, servers,
// disks and classes come before SERVED_DISK, SSERVER and WORKLOAD, at the first of which the
// reader builds its per-node records.
int CsWriteBase(const char *file, CsScenarioList *list) {
    if (!file || !list) return 0;
    LibWholeFile out;
    if (!out.Open(file)) {
        LibMessage("NOOPEN", file);
        return 0;
    }
    FILE *f = out.file();
    std::fputs("!\n! Model File Version 1.2\n!\nMODEL:VERSION=V1.2\n", f);
    writeNetRecords(f, list);
    writeBrouterRecords(f, list);
    writeCpuRecords(f, list);
    writeAdapterRecords(f, list);
    writeConnectRecords(f, list);
    writeServerRecords(f, list);
    writeDiskRecords(f, list);
    writeDiskSetRecords(f, list);
    writeClassRecords(f, list);
    writeSubclassRecords(f, list);
    writeServedDiskRecords(f, list);
    writeSserverRecords(f, list);
    writeWorkloadData(f, list);
    writeSubclassWorkloadData(f, list);
    writeBenchmarkRecord(f, list);
    // The list counts as unmodified only after Commit has succeeded, so a failed write leaves the
    // mark that there are changes to save.
    if (!out.Commit()) {
        LibMessage("NOWRITE", file);
        return 0;
    }
    list->modified = 0;
    return 1;
}

// The "MODELED" list is looked for only to prove that there is a base model. What gets written is
// cur_list, which may be another scenario.
int LibPutBaseFile(const char *file) {
    const CsScenarioList *modeled = nullptr;
    for (const CsScenarioList *l = global_list; l && !modeled; l = l->Next())
        if (CsSameName(l->name, "MODELED")) modeled = l;
    if (!modeled || !cur_list) {
        LibMessage("NO_BASE");
        return 0;
    }
    LibMessage("WRITING_BASE");
    if (!CsWriteBase(file, cur_list)) return 0;
    LibMessage("BASE_MODEL_WRITTEN", file);
    return 1;
}
