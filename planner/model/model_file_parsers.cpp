// The record parsers of the base model and configuration files: each takes
// one line of its record and stores what its keys name into cur_list.
#include <cstring>

#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "lib_message.h"
#include "model_file_internal.h"

// Turns the records of a model file into the linked records of cur_list. MfParseRecord resets the
// shared MfReader, sends each line to the parser of its kind, and the parser walks the line's keys
// with MfWalk. NAME finds or adds the current record and the keys after it fill that record, so
// NAME has to come first. References are looked up by name, so a record must come after those it
// names. The first failure marks the reader as failed, and the remaining keys and lines are then
// passed over.
void MfReader::Fail(const std::string &reason) {
    // Only the first failure is reported, so errors that follow from it do not hide the cause.
    if (failed) return;
    failed = true;
    MfDamaged(path, line, reason);
}

namespace {

using Fields = std::vector<std::string_view>;

std::string parse_text(std::string_view value) { return std::string(value); }

// A text that is no number gives 0, since MfNumber leaves `v` alone when it fails.
double parse_number(std::string_view value) {
    double v = 0.0;
    MfNumber(value, &v);
    return v;
}

// Out-of-range conversion to int is undefined, so the value is held at 2000000000 either way: 5e9
// becomes 2000000000, and 3.9 is cut to 3.
int parse_int(double v) {
    if (v > 2e9) return 2000000000;
    if (v < -2e9) return -2000000000;
    return static_cast<int>(v);
}

// The copy gives CsFind a terminated text; the view is a piece of a longer line.
template <typename T>
T *parse_find(T *first, std::string_view name) {
    const std::string text(name);
    return CsFind(first, text.c_str());
}

// A disk or disk entry by name: the files write ":" in disk names as "-",
// so a name not found as it stands is looked for as written.
template <typename T>
T *parse_find_disk(T *first, std::string_view name) {
    if (T *found = parse_find(first, name)) return found;
    // With "D1:" in the model and "D1-" in the file, the exact search fails and this one succeeds,
    // because MfDiskName turns the model's name into the written form. The exact search goes first
    // so that a disk really named "D1-" is preferred.
    for (T *d = first; d; d = d->Next())
        if (d->name && MfDiskName(d->name) == name) return d;
    return nullptr;
}

// Finds or adds a list-level record by name; null after "ERROR_ADD".
template <typename T>
T *parse_add(MfReader &r, int kind, std::string_view name, const char *label, int *created) {
    const std::string text(name);
    *created = 0;
    auto *record = static_cast<T *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, kind, text.c_str(), 0, 0, created));
    // A failed add is reported twice over, as its own message and as damage at the current line,
    // and it stops the read. Callers may store the null result, because the failed flag keeps
    // later keys from using it.
    if (!record) {
        LibMessage("ERROR_ADD", label, text.c_str());
        r.Fail(std::string("the ") + label + " " + text + " cannot be added");
    }
    return record;
}

void parse_missing(MfReader &r, const char *what, std::string_view name) {
    r.Fail(std::string("names the ") + what + " " + std::string(name) + ", which the model does not hold");
}

// The common keys of a device record: VENDOR into its vendor text, the
// geometry keys into its saved geometry. True when the key was one of them.
bool parse_common(const MfKey *key, std::string_view value, CsDeviceRecord *record, char *vendor,
                  std::size_t room, MfGeometryLine &geometry) {
    // The answer is true even if nothing was stored. The caller must then leave the key alone,
    // since VENDOR's code 8 could be taken for an own key of the record.
    if (!MfIsCommonKey(key)) return false;
    // Without a record the vendor pointer is null as well, so this test has to come before either
    // is used.
    if (!record) return true;
    if (key->code == MF_KEY_VENDOR)
        MfCopyText(vendor, room, value);
    else
        geometry.Apply(record, key->code, parse_number(value));
    return true;
}

// --- NET ------------------------------------------------------------------------------------

void parse_net(MfReader &r, std::string_view line) {
    // The geometry state is made anew for each line, so X, Y, WIDTH and HEIGHT need their WIN on
    // the same line.
    MfGeometryLine geometry;
    MfWalk(MF_NET, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        // The current record is read again at every key because NAME may have set it a moment ago
        // on this very line.
        auto *net = static_cast<CsNet *>(r.current);
        if (parse_common(key, value, net, net ? net->Net()->vendor : nullptr, CS_TEXT_ROOM, geometry)) return;
        if (key->code == 1) {
            int created = 0;
            r.current = parse_add<CsNet>(r, NET_RECORD, value, "Net", &created);
            return;
        }
        // Keys that come before NAME have no record to go to and are dropped.
        if (!net) return;
        CsNetBlock *n = net->Net();
        switch (key->code) {
        case 2: {
            const std::string text = parse_text(value);
            n->net_type = LibEncodeNetType(text.c_str());
            break;
        }
        // SPEED must come before LOAD, which is turned back into traffic with the speed known by
        // then. A speed of 10 and a load of 25 give 2.5; a speed of 0 counts as 1 and gives 0.25.
        case 3: n->speed = parse_number(value); break;
        case 4: n->attached_nodes = parse_int(parse_number(value)); break;
        case 5: n->threshold = parse_number(value); break;
        // The load is written as a percentage of the speed, a speed of 0
        // counting as 1: read back the same way, so it keeps its value.
        case 6: n->traffic = parse_number(value) * (n->speed > 0.0 ? n->speed : 1.0) / 100.0; break;
        case 7: n->length = parse_number(value); break;
        default: break;
        }
    });
}

// --- BROUTER -------------------------------------------------------------------------------

void parse_brouter(MfReader &r, std::string_view line) {
    MfGeometryLine geometry;
    MfWalk(MF_BROUTER, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        auto *b = static_cast<CsBrouter *>(r.current);
        if (parse_common(key, value, b, b ? b->Brouter()->vendor : nullptr, CS_TEXT_ROOM, geometry)) return;
        if (key->code == 1) {
            int created = 0;
            b = parse_add<CsBrouter>(r, BROUTER_RECORD, value, "Bridge/Router", &created);
            r.current = b;
            if (b) b->Brouter()->spare = 8;
            return;
        }
        if (!b) return;
        const std::string text = parse_text(value);
        if (key->code == 2) {
            static const char *const words[] = {"BROUTER", "BRIDGE", "ROUTER", "SWITCH"};
            for (int i = 0; i < 4; ++i)
                if (text == words[i]) b->Brouter()->brouter_type = i + 1;
        } else if (key->code == 3) {
            b->Brouter()->brouter_model = LibMapBridgeRouterSwitch(0, nullptr, text.c_str());
        }
    });
    // This runs after each line and derives the type from the model, so the model decides the type
    // that stays, whatever TYPE has set.
    if (auto *b = static_cast<CsBrouter *>(r.current)) b->Brouter()->brouter_type = LibGetBrsType(b->Brouter()->brouter_model);
}

// --- CPU -------------------------------------------------------------------------------------

void parse_cpu(MfReader &r, std::string_view line) {
    MfGeometryLine geometry;
    // The processor can be looked up only once the operating system is known. With OS before TYPE
    // on the line, TYPE does the lookup at once; otherwise TYPE is held in pending_type until
    // VERSION.
    bool os_on_line = false;
    MfWalk(MF_CPU, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        auto *node = static_cast<CsNode *>(r.current);
        if (MfIsCommonKey(key)) {
            // A node takes the geometry keys but not VENDOR.
            if (!node || key->code == MF_KEY_VENDOR) return;
            // A configuration file always brings its geometry. A base file does so unless the
            // reader was told to ignore it.
            if (!r.ignore_cpu_geometry || r.config) geometry.Apply(node, key->code, parse_number(value));
            return;
        }
        if (key->code == 1) {
            int created = 0;
            const std::string name(value);
            node = static_cast<CsNode *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, name.c_str(), 0, 0, &created));
            r.current = node;
            if (!node) {
                LibMessage("WARN_ADD_NODE", name.c_str());
                r.Fail("the node " + name + " cannot be added");
                return;
            }
            if (created) {
                // Only a node that was really added is counted, so naming a known node again
                // leaves the count right.
                ++nhosts;
                if (r.config) {
                    // A node the configuration brings gets its own disk controller.
                    auto *server = static_cast<CsServer *>(
                        LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, name.c_str(), 0, 0, nullptr));
                    if (server) {
                        MfCopyText(server->Server()->host_kind, sizeof server->Server()->host_kind, "CPU");
                        server->owner = node;
                    }
                } else {
                    node->node_origin = 8;
                }
            }
            // A base read sets this for each node it names, whether new or known. A configuration
            // read leaves the node's time as it is.
            if (!r.config) node->elapsed_time = 1000.0;
            return;
        }
        if (!node) return;
        // Keys that hold text give 0 here; those with a case in the next switch return before the
        // number matters.
        const double v = key->number ? parse_number(value) : 0.0;
        switch (key->code) {
        // The group is stored ahead of the test below, so it is also taken from a configuration
        // file and may be 0.
        case 30: node->group = parse_int(v); return;
        case 2:
            if (os_on_line) {
                const std::string name(value);
                // A negative answer of the lookup is stored as 0, the value that the VERSION case
                // treats as no model yet.
                node->cpu_model = std::max(0, LibGetCpuDbCpuId(node->os_type, name.c_str()));
            } else {
                r.pending_type = std::string(value);
            }
            return;
        case 4: {
            const std::string name(value);
            node->os_type = LibEncodeOSName(name.c_str());
            MfCopyText(node->os_name, sizeof node->os_name, value);
            // This is only the default for the operating system. BYTESPERPAGE replaces it,
            // provided it comes after OS; placed before, it would be overwritten here.
            node->bytes_per_page = CsIsClusterOs(node->os_type) ? 512.0 : 8192.0;
            os_on_line = true;
            return;
        }
        case 5:
            MfCopyText(node->os_version, sizeof node->os_version, value);
            // In "TYPE=A:OS=B:VERSION=C" the type waits, OS sets os_type, and the lookup happens
            // here. A model already found is kept. The three keys must share a line, because the
            // waiting type is cleared before each CPU line.
            if (node->cpu_model == 0 && !r.pending_type.empty())
                node->cpu_model = std::max(0, LibGetCpuDbCpuId(node->os_type, r.pending_type.c_str()));
            return;
        default: break;
        }
        // The configuration file carries the node's identity only.
        if (r.config || v <= 0.0) return;
        // The node may have no memory block, so the four keys stored in it test for it first.
        double *block = node->memory_block;
        switch (key->code) {
        case 6: node->ncpu = parse_int(v); break;
        case 7: node->total_memory = v; break;
        case 8: node->paged_memory = v; break;
        case 26: node->measured_elapsed_time = v; break;
        case 9: node->free_pages = v; break;
        case 10: node->mod_pages = v; break;
        case 11: node->sys_ws = v; break;
        case 12: if (block) block[CS_MEM_FREELIM] = v; break;
        case 13: if (block) block[CS_MEM_MPW_LIMIT] = v; break;
        case 14: if (block) block[CS_MEM_SCS_MAXMSG] = v; break;
        case 15: if (block) block[CS_MEM_LOCKDIRWT] = v; break;
        case 16: node->quantum = v; break;
        case 17: node->sec_cache_size = v; break;
        case 18: node->interrupt_cpu = v; break;
        case 19: node->mpsynch = v; break;
        case 20: node->overhead = v; break;
        case 24: node->gwso = v; break;
        // From here on, classes and subclasses read from workload records start with coefficients
        // copied from above them. The flag belongs to the read, not to this node, and no parser
        // clears it.
        case 21: node->mem_b = v; r.node_coefficients = true; break;
        case 22: node->mem_c = v; break;
        case 23: node->mem_d = v; break;
        case 25: node->mem_e = v; break;
        case 29: node->mem_v = v; break;
        case 27: node->buffer_cache_size = v; break;
        case 28: node->bytes_per_page = v; break;
        case 31: node->write_aggregation = v; break;
        default: break;
        }
    });
}

// --- ADAPTER -----------------------------------------------------------------------------

void parse_adapter(MfReader &r, std::string_view line) {
    MfWalk(MF_ADAPTER, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        auto *a = static_cast<CsAdapter *>(r.current);
        if (key->code == 1) {
            int created = 0;
            r.current = parse_add<CsAdapter>(r, ADAPTER_RECORD, value, "Adapter", &created);
            return;
        }
        if (!a) return;
        switch (key->code) {
        // The adapter's type depends on the kind of net it is attached to, so the text waits for
        // BUS. It is kept over the lines of the record.
        case 2: r.pending_type = std::string(value); break;
        case 3: {
            CsNode *node = parse_find(cur_list->nodes, value);
            // Nodes are looked up, not added, so the CPU record must have been read before.
            if (!node) return parse_missing(r, "node", value);
            a->owner = node;
            break;
        }
        case 4: {
            CsNet *net = parse_find(cur_list->nets, value);
            if (!net) return parse_missing(r, "net", value);
            a->attach = net;
            // Needs both the net and the TYPE text, so TYPE has to come before BUS. Without it an
            // empty text is encoded.
            a->Adapter()->adapter_type = LibEncodeAdapterType(r.pending_type.c_str(), net->Net()->net_type);
            break;
        }
        // Only the presence of the key counts; its value is not looked at.
        case 5: a->device_code = CS_DEV_ADAPTER; break;
        case 8: MfCopyText(a->Adapter()->vendor, sizeof a->Adapter()->vendor, value); break;
        default: break;
        }
    });
}

// --- CONNECT (fields by place: the bridge/router, then its nets) ----------------------------

void parse_connect(MfReader &r, std::string_view line, bool first_line) {
    // In "NAME=B1:NET=N1:NET=N2:\" the fields are NAME, B1, NET, N1, NET, N2 and "\". Every second
    // field is a name and the words between are not checked. The "\" falls on a place that the
    // loop steps over.
    const Fields fields = MfFields(line);
    // A continuation line has no bridge/router in front, so its first net is field 1. On the first
    // line the nets begin at field 3.
    std::size_t i = 1;
    if (first_line) {
        if (fields.size() < 2) return;
        r.current = parse_find(cur_list->brouters, fields[1]);
        if (!r.current) return parse_missing(r, "bridge/router", fields[1]);
        i = 3;
    }
    auto *b = static_cast<CsBrouter *>(r.current);
    if (!b) return;
    for (; i < fields.size() && !r.failed; i += 2) {
        CsNet *net = parse_find(cur_list->nets, fields[i]);
        if (!net) return parse_missing(r, "net", fields[i]);
        // A pair that is already connected is passed over, so the same connection named twice is
        // made only once.
        if (!SPNIsConnected(b, b->connections, net, net->connections)) {
            int status = 0;
            ConnectBrouterNet(b, net, &status);
        }
    }
}

// --- SERVER -------------------------------------------------------------------------------

void parse_server(MfReader &r, std::string_view line) {
    MfGeometryLine geometry;
    MfWalk(MF_SERVER, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        auto *s = static_cast<CsServer *>(r.current);
        if (parse_common(key, value, s, s ? s->Server()->vendor : nullptr, CS_TEXT_ROOM, geometry)) return;
        if (key->code == 1) {
            int created = 0;
            r.current = parse_add<CsServer>(r, SERVER_RECORD, value, " Server", &created);
            return;
        }
        if (!s) return;
        CsServerBlock *b = s->Server();
        switch (key->code) {
        case 2: {
            // Seven characters are kept, just enough for "UNKNOWN" to be recognised.
            const std::string model(value.substr(0, 7));
            MfCopyText(b->server_model, sizeof b->server_model, model);
            // The host kind is derived from the model: "UNKNOWN" gives "KD", a model beginning
            // with "HS" gives "HS", and any other is its own kind. parse_disk later compares this
            // kind with "DSSI".
            const char *kind = model == "UNKNOWN" ? "KD" : model.rfind("HS", 0) == 0 ? "HS" : model.c_str();
            MfCopyText(b->host_kind, sizeof b->host_kind, kind);
            break;
        }
        case 3: {
            CsNode *node = parse_find(cur_list->nodes, value);
            // A server that names an unknown node or net stops the read, so no server is left with
            // half its links.
            if (!node) return parse_missing(r, "node", value);
            s->owner = node;
            break;
        }
        case 4: {
            CsNet *net = parse_find(cur_list->nets, value);
            if (!net) return parse_missing(r, "net", value);
            s->attach = net;
            break;
        }
        case 5: b->channels = parse_int(parse_number(value)); break;
        default: break;
        }
    });
}

// --- DISK ------------------------------------------------------------------------------------

void parse_disk(MfReader &r, std::string_view line) {
    MfGeometryLine geometry;
    std::string type;
    // Type and seek are only collected during the walk, because the seek can be worked out only
    // when the disk type is known. The keys of one line may so come in either order.
    bool type_seen = false, seek_seen = false, as_measured = false;
    double seek = 0.0;
    MfWalk(MF_DISK, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        auto *d = static_cast<CsDisk *>(r.current);
        if (MfIsCommonKey(key) && key->code != MF_KEY_VENDOR) {
            if (d) geometry.Apply(d, key->code, parse_number(value));
            return;
        }
        if (key->code == 1) {
            int made = 0;
            // The search goes before the add and also compares written forms. Adding "D1-" at once
            // could put a second disk beside the model's "D1:".
            r.current = parse_find_disk(cur_list->disks, value);
            if (!r.current) r.current = parse_add<CsDisk>(r, DISK_RECORD, value, "Disk", &made);
            // Kept in the reader for parse_disk_config, which runs after the last line of the
            // record.
            r.record_created = made != 0;
            return;
        }
        if (!d) return;
        CsDiskBlock *b = d->Disk();
        switch (key->code) {
        case 2: type = std::string(value); type_seen = true; break;
        case 3: seek = parse_number(value); seek_seen = true; break;
        case 10: b->io.hda_cache = parse_number(value); break;
        case 11: as_measured = parse_number(value) != 0.0; break;
        case 4: {
            // The name may be a server's or a net's. Servers are searched first, so a server wins
            // when both carry the name.
            LibStorageRecord *server = parse_find(cur_list->servers, value);
            if (!server) server = parse_find(cur_list->nets, value);
            // A disk behind a server of host kind "DSSI" whose model does not begin with "HS" is
            // attached to that server's net instead of the server.
            if (auto *s = static_cast<CsServer *>(server); s && s->device_code == CS_DEV_SERVER &&
                                                             std::strcmp(s->Server()->host_kind, "DSSI") == 0 &&
                                                             std::strncmp(s->Server()->server_model, "HS", 2) != 0)
                server = s->attach;
            // A name found in neither list is no error here: the disk keeps the owner it had.
            if (!server) break;
            if (d->owner != server) {
                // Only a disk that already had an owner counts as moved. A first owner leaves no
                // old path to remove.
                r.server_changed = d->owner != nullptr;
                d->owner = server;
            }
            break;
        }
        case 5: b->channel = parse_int(parse_number(value)); break;
        case 8: MfCopyText(b->vendor, sizeof b->vendor, value); break;
        default: break;
        }
    });
    auto *d = static_cast<CsDisk *>(r.current);
    if (!d || r.failed) return;
    // The type has to be set before the seek below, which depends on it. Without TYPE on this
    // line, the disk's present type is used.
    if (type_seen) d->Disk()->disk_type = LibFindDiskInDatabase(type.c_str(), 0);
    if (seek_seen) {
        // Without a seek divisor the value is the seek time itself. A disk
        // without a model of its own is served at its measured time only
        // where the file says its seek holds that time.
        const double k = LibGetDiskSeek(d->Disk()->disk_type);
        // With a factor of 2 from the disk type, a SEEK of 3.5 gives a seek time of 7; with a
        // factor of 0 it stays 3.5.
        d->Disk()->io.seek_time = seek * (k > 0.0 ? k : 1.0);
        // A disk without a model gets false when MEASURED_SERVICE is on this line and not 0, and
        // true otherwise. A disk with a model always gets false. Without SEEK on the line the
        // field is not touched.
        d->Disk()->default_mechanics = CsDiskUnmodelled(d->Disk()->disk_type) && !as_measured;
    }
}

// A configuration's disks: a disk without a server takes the list's first;
// a new disk is given to every node; a disk whose server changed is no
// longer served through the old path.
void parse_disk_config(CsDisk *d, bool created, bool server_changed) {
    // If the list has no server either, the owner stays null, which is why the call below tests
    // it.
    if (!d->owner) d->owner = cur_list->servers;
    if (created) {
        for (CsNode *node = cur_list->nodes; node; node = node->Next())
            LibAddDisk(node->name, d->owner ? d->owner->name : nullptr, d->name, 1);
    } else if (server_changed) {
        // The entries stay and lose only their serving path; nodes without an entry for the disk
        // need nothing.
        for (CsNode *node = cur_list->nodes; node; node = node->Next())
            if (CsNodeDisk *entry = CsFind(node->disks, d->name)) entry->owner = nullptr;
    }
}

// --- DISKSET --------------------------------------------------------------------------------

void parse_diskset(MfReader &r, std::string_view line) {
    MfGeometryLine geometry;
    MfWalk(MF_DISKSET, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        auto *set = static_cast<CsDisk *>(r.current);
        if (parse_common(key, value, set, set ? set->Disk()->vendor : nullptr, CS_TEXT_ROOM, geometry)) return;
        if (key->code == 1) {
            // A set is never created here. It must already stand in the disk list, so its DISK
            // record has to come first.
            r.current = parse_find_disk(cur_list->disks, value);
            if (!r.current) {
                const std::string name(value);
                LibMessage("ERROR_ADD", "DiskSet", name.c_str());
                parse_missing(r, "disk", value);
            }
            return;
        }
        if (!set) return;
        CsDiskBlock *b = set->Disk();
        switch (key->code) {
        case 2: {
            const std::string name(value);
            b->diskset_type = LibEncodeDiskSetType(name.c_str());
            break;
        }
        case 6: b->diskset_size = parse_int(parse_number(value)); break;
        case 7: b->chunk_size = parse_int(parse_number(value)); break;
        case 8: {
            // Members are looked up in the same way as the set, so their DISK records must come
            // before this one too.
            CsDisk *member = parse_find_disk(cur_list->disks, value);
            if (!member) return parse_missing(r, "disk", value);
            bool listed = false;
            for (CsDeviceRecord *cell = CsDiskMembers(set); cell && !listed; cell = cell->Next())
                listed = CsSameName(cell->name, member->name);
            // A member already listed, or the set itself, is left out before anything is moved.
            // Otherwise a repeated MEMBER key would move the demands again, and a set could
            // contain itself.
            if (listed || member == set) break;
            if (r.config) {
                // The member's demands become the set's, at every subclass and
                // then whatever the class holds beyond its subclasses.
                if (CsNode *total = cur_list->total_node_record)
                    for (CsClass *cls = total->classes; cls; cls = cls->Next()) {
                        for (CsSubclass *sub = cls->subclasses; sub; sub = sub->Next()) {
                            double share = 1.0;
                            CsMoveDisk(member->name, set->name, cls->number, sub->number, share, 0);
                        }
                        double share = 1.0;
                        CsMoveDisk(member->name, set->name, cls->number, 0, share, 0);
                    }
            }
            CsAppendMemberCell(set, member);
            if (!member->attach) member->Disk()->diskset_size = -1;
            if (r.config) {
                CsAddMemberQlen(set, cur_list->disks, 1);
                // The member's demands now belong to the set, so it keeps no rate of its own.
                member->Disk()->io.io_rate = 0.0;
            }
            break;
        }
        default: break;
        }
    });
}

// --- SERVED_DISK ------------------------------------------------------------------------------

void parse_served_disk(MfReader &r, std::string_view line) {
    // The three names are collected first, because the server and disk entries can be made only
    // when the node is known. The keys may therefore stand in any order.
    std::string node_name, disk_name, server_name;
    MfWalk(MF_SERVED_DISK, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || MfIsCommonKey(key)) return;
        if (key->code == 9) node_name = std::string(value);
        if (key->code == 1) disk_name = std::string(value);
        if (key->code == 4) server_name = std::string(value);
    });
    CsNode *node = CsFind(cur_list->nodes, node_name.c_str());
    if (!node) return parse_missing(r, "node", node_name);
    CsDisk *disk = parse_find_disk(cur_list->disks, disk_name);
    if (!disk) {
        LibMessage("ERROR_ADD", "Served Disk", disk_name.c_str());
        return parse_missing(r, "disk", disk_name);
    }
    // Finds the node's entry for a disk or adds one, so a disk served twice does not get two
    // entries.
    auto entry_of = [&](CsDisk *d) {
        CsNodeDisk *entry = CsFind(node->disks, d->name);
        if (!entry) entry = CsAddEntry(node, &node->disks, nullptr, NODE_DISK_RECORD, d->name, node->os_type, nullptr);
        return entry;
    };
    CsNodeDisk *entry = entry_of(disk);
    // Stays null when the record names no server.
    CsNodeServer *serving = nullptr;
    if (!server_name.empty()) {
        serving = CsFind(node->servers, server_name.c_str());
        if (!serving)
            serving = CsAddEntry(node, &node->servers, nullptr, NODE_SERVER_RECORD, server_name.c_str(), node->os_type,
                                 nullptr);
    }
    // Without a server name the entry keeps the owner it has.
    if (entry && serving) entry->owner = serving;
    // For a disk set the members need entries at the node as well. Members that already have one
    // are left alone, with their owner; new ones take the serving server, or null when none was
    // named.
    if (disk->Disk()->diskset_type != 0)
        for (CsDeviceRecord *cell = CsDiskMembers(disk); cell; cell = cell->Next())
            if (cell->link && !CsFind(node->disks, cell->link->name))
                if (CsNodeDisk *member = entry_of(static_cast<CsDisk *>(cell->link))) member->owner = serving;
    // Runs last, when the node's disk and server entries are complete.
    CsEqualizeClasses(node);
}

// --- CLASS and SUBCLASS ------------------------------------------------------------------------

void parse_class_text(char **slot, std::string_view value) {
    // The old text is freed first, so a key that is repeated replaces the earlier value and does
    // not add to it.
    LibVfree(slot);
    *slot = CsNewName(std::string(value).c_str(), CS_SELECTION_ROOM);
}

void parse_class(MfReader &r, std::string_view line) {
    MfWalk(MF_CLASS, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed) return;
        auto *def = static_cast<CsClassDef *>(r.current);
        if (key->code == 1) {
            int created = 0;
            r.current = parse_add<CsClassDef>(r, CLASSDEF_RECORD, value, "class", &created);
            // A class that was already known must not be counted again.
            if (created) ++nclass;
            return;
        }
        if (!def) return;
        const std::string text(value);
        switch (key->code) {
        case 2: def->class_type = LibEncodeType(text.c_str()); break;
        case 3: def->model_type = LibEncodeType(text.c_str()); break;
        case 5: def->load_limit = parse_number(value); break;
        case 6: def->growth = parse_number(value); break;
        case 7: def->growth_type = LibEncodeGrowthType(text.c_str()); break;
        case 10: def->userdef_cpu = parse_number(value); break;
        case 11: def->userdef_io = parse_number(value); break;
        case 8: def->application = LibEncodeApplicationName(text.c_str()); break;
        case 9: def->migration_type = LibEncodeMigrationType(text.c_str()); break;
        // These keys hold selection texts, which the class definition owns as separate
        // allocations.
        case 13: parse_class_text(&def->accounts, value); break;
        case 14: parse_class_text(&def->uics, value); break;
        case 15: parse_class_text(&def->procnames, value); break;
        case 16: parse_class_text(&def->images, value); break;
        case 12: parse_class_text(&def->users, value); break;
        case 4: parse_class_text(&def->protocols, value); break;
        default: break;
        }
    });
}

void parse_subclass(MfReader &r, std::string_view line) {
    // The table is the same for CLASS and SUBCLASS records. Of its keys only NAME has an effect
    // here; the others are matched and passed over.
    MfWalk(MF_CLASS, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || r.failed || key->code != 1) return;
        int created = 0;
        r.current = parse_add<CsSubclassDef>(r, SUBCLASSDEF_RECORD, value, " Subclass", &created);
        if (created) ++nworkload;
    });
}

// --- SSERVER -----------------------------------------------------------------------------------

void parse_sserver(MfReader &r, std::string_view line) {
    std::string name, type, node_name, class_name;
    MfWalk(MF_SSERVER, line, [&](const MfKey *key, std::string_view, std::string_view value, bool has) {
        if (!has || MfIsCommonKey(key)) return;
        switch (key->code) {
        case 1: name = std::string(value); break;
        case 2: type = std::string(value); break;
        case 3: node_name = std::string(value); break;
        case 4: class_name = std::string(value); break;
        default: break;
        }
    });
    // Without a name there is nothing to add, and the record is dropped without an error.
    if (name.empty()) return;
    CsNode *node = nullptr;
    CsClass *cls = nullptr;
    // Node and class are both optional, but a name that is given must be found.
    if (!node_name.empty() && !(node = CsFind(cur_list->nodes, node_name.c_str())))
        return parse_missing(r, "node", node_name);
    // The class is searched among the classes of the named node, so CLASS without NODE ends as a
    // missing class.
    if (!class_name.empty() && !(node && (cls = CsFind(node->classes, class_name.c_str()))))
        return parse_missing(r, "class", class_name);
    // LibAdd takes the address of a pointer. Handing it a copy leaves `node` unchanged for the
    // assignments below.
    CsNode *owner = node;
    auto *serves = reinterpret_cast<LibStorageRecord *>(cls);
    int created = 0;
    auto *server = static_cast<CsSserver *>(LibAdd(&cur_list, node ? &owner : nullptr, nullptr, cls ? &serves : nullptr,
                                                   SSERVER_RECORD, name.c_str(), 0, 0, &created));
    if (!server) {
        LibMessage("ERROR_ADD", "Sserver", name.c_str());
        return r.Fail("the software server " + name + " cannot be added");
    }
    if (created) ++nsservers;
    if (node) server->owner = node;
    if (cls) server->attach = cls;
    if (!type.empty()) server->Call()->sserver_type = LibEncodeServerType(type.data());
}

// --- WORKLOAD ----------------------------------------------------------------------------------

CsWorkload *parse_target(MfReader &r, double **arrival) {
    // In subclass mode a missing subclass gives null and does not fall back to the class, so
    // figures meant for a subclass cannot land in its class. The arrival rate comes back
    // separately because it stands beside the workload block, not in it.
    if (r.subclass_mode && r.sub) {
        *arrival = &r.sub->arrival_rate;
        return &r.sub->w;
    }
    if (!r.subclass_mode && r.cls) {
        *arrival = &r.cls->arrival_rate;
        return &r.cls->w;
    }
    return nullptr;
}

void parse_copy_seek(CsNodeDisk *entry) {
    const auto *disk = static_cast<const CsDisk *>(entry->link);
    // An entry may have no disk linked to it; its seek figures then stay as they are.
    if (!disk || !disk->Disk()) return;
    entry->Io()->seek_time = disk->Disk()->io.seek_time;
    entry->Io()->hda_cache = disk->Disk()->io.hda_cache;
}

void parse_workload(MfReader &r, std::string_view line) {
    // The keys act as steps down a path kept in the reader: node, class, subclass, then disk or
    // software server. Each figure goes to whatever was chosen last, on this line or an earlier
    // one of the record, so the order of the keys carries the meaning.
    MfWalk(MF_WORKLOAD, line, [&](const MfKey *key, std::string_view field, std::string_view value, bool has) {
        if (!has || r.failed) return;
        const std::string text(value);
        switch (key->code) {
        case 1:
        case 27:
            // A new node drops everything chosen below it, so a later key cannot write into the
            // class or disk of the node before.
            r.node = CsFind(cur_list->nodes, text.c_str());
            r.cls = nullptr;
            r.sub = nullptr;
            r.disk = nullptr;
            r.sserver = nullptr;
            r.traffic = nullptr;
            if (!r.node) parse_missing(r, "node", value);
            return;
        case 2:
        case 28: {
            if (!r.node) return parse_missing(r, "node", "");
            r.cls = CsFind(r.node->classes, text.c_str());
            r.sub = nullptr;
            // Naming a class leaves subclass and software server mode, so figures that follow
            // belong to the class itself.
            r.subclass_mode = r.sserver_mode = false;
            if (!r.cls) return parse_missing(r, "class", value);
            if (key->code == 28) {
                // The new entry goes to the end of the chain, which keeps the traffic in the
                // file's order.
                CsTraffic **slot = &r.cls->traffic;
                while (*slot) slot = &(*slot)->next;
                *slot = static_cast<CsTraffic *>(LibValloc(sizeof(CsTraffic)));
                r.traffic = *slot;
            } else if (r.node_coefficients) {
                // The class starts with its node's coefficients. MEMB, MEMC, MEMD and GBLOVLP
                // further on in the record overwrite them.
                r.cls->w.mem_b = r.node->mem_b;
                r.cls->w.mem_c = r.node->mem_c;
                r.cls->w.mem_d = r.node->mem_d;
                r.cls->w.global_overlap = r.node->gwso;
            }
            return;
        }
        case 33:
            if (!r.cls) return parse_missing(r, "class", "");
            // The structures are allocated at the first SUBCLASS key of a read and only once; the
            // lookup below depends on them.
            if (!r.subclass_structs) {
                allocateSclassStruct(text.c_str(), 0);
                r.subclass_structs = true;
            }
            r.subclass_mode = true;
            r.sub = CsFind(r.cls->subclasses, text.c_str());
            if (!r.sub) return parse_missing(r, "subclass", value);
            if (r.node_coefficients) {
                // The class's values as they stand now are copied, so the class's own coefficients
                // must come before its first SUBCLASS key to be passed on.
                r.sub->w.mem_b = r.cls->w.mem_b;
                r.sub->w.mem_c = r.cls->w.mem_c;
                r.sub->w.mem_d = r.cls->w.mem_d;
                r.sub->w.global_overlap = r.cls->w.global_overlap;
            }
            return;
        case 3: {
            // Disks are searched in the subclass or the class, by mode. An entry is never made
            // here; the class must already have it.
            CsNodeDisk *entries = r.subclass_mode ? (r.sub ? r.sub->disks : nullptr) : (r.cls ? r.cls->disks : nullptr);
            r.disk = parse_find_disk(entries, value);
            if (!r.disk) parse_missing(r, "disk", value);
            return;
        }
        case 34: {
            // From now on PROTOCOL, the sizes, the packets and the visits go to the software
            // server instead of the traffic entry, until a class is named.
            r.sserver_mode = true;
            CsNodeSserver **head = r.subclass_mode ? (r.sub ? &r.sub->sservers : nullptr)
                                                   : (r.cls ? &r.cls->sservers : nullptr);
            if (!head || !r.node) return parse_missing(r, "class", "");
            r.sserver = CsFind(*head, text.c_str());
            if (!r.sserver) {
                CsNode *owner = r.node;
                // The count afterwards is the length of the list, but never less than before: with
                // 3 before and 4 in the list it becomes 4.
                const int before = nsservers;
                r.sserver = static_cast<CsNodeSserver *>(LibAdd(&cur_list, &owner, nullptr, CsHead(head),
                                                                NODE_SSERVER_RECORD, text.c_str(), 0, 0, nullptr));
                nsservers = std::max(before, LibCount(cur_list->sservers));
            }
            if (!r.sserver) parse_missing(r, "software server", value);
            return;
        }
        case 29:
            if (!r.traffic) return parse_missing(r, "class", "");
            // DESTINATION belongs to the traffic entry opened by SOURCE_CLASS, and repeating it
            // replaces the text.
            LibVfree(&r.traffic->destination);
            r.traffic->destination = CsNewName(text.c_str(), 56);
            return;
        default: break;
        }
        const double v = key->number ? parse_number(value) : 0.0;
        // Disk demands.
        if (key->code >= 22 && key->code <= 26) {
            if (!r.disk) return parse_missing(r, "disk", "");
            CsIoBlock *io = r.disk->Io();
            switch (key->code) {
            // Visits make the disk count for this class, so its seek time and cache share are
            // copied from the disk record. DISK records must therefore be read before the
            // workloads.
            case 22: io->io_visits = v; parse_copy_seek(r.disk); break;
            case 23: io->io_size = v; break;
            case 24: io->read_fraction = v; break;
            case 25: io->pf_visits = v; parse_copy_seek(r.disk); break;
            case 26: io->pf_io_size = v; break;
            default: break;
            }
            return;
        }
        // Software-server demands and traffic.
        if (key->code == 30 || key->code == 31 || key->code == 32 || (key->code >= 35 && key->code <= 38) ||
            (key->code >= 43 && key->code <= 46)) {
            // These two keys are known and their numbers are checked, but nothing is stored.
            if (key->code == 37 || key->code == 38) return;
            CsCallBlock *call = r.sserver_mode && r.sserver ? r.sserver->Call() : nullptr;
            // In software server mode a server must have been chosen; otherwise a traffic entry
            // must be open. Without either the figure has no place and the read stops.
            if (r.sserver_mode ? !call : !r.traffic) return parse_missing(r, r.sserver_mode ? "software server" : "traffic", field);
            switch (key->code) {
            case 30: {
                std::string protocol = text;
                const int code = LibEncodeProtocol(protocol.data());
                (call ? call->protocol : r.traffic->protocol) = code;
                break;
            }
            case 31:
            // A traffic entry has a single size and a single packet count. SIZE, TX_SIZE and
            // RX_SIZE all write that size, and the last one stays; a software server keeps sent
            // and received apart.
            case 43: (call ? call->tx_size : r.traffic->size) = v; break;
            case 32:
            case 44: (call ? call->tx_packets : r.traffic->packets) = v; break;
            case 45: (call ? call->rx_size : r.traffic->size) = v; break;
            case 46: (call ? call->rx_packets : r.traffic->packets) = v; break;
            // Visits exist only for a software server, so in a traffic entry they are passed over.
            case 35: if (call) call->sync_visits = v; break;
            case 36: if (call) call->async_visits = v; break;
            default: break;
            }
            return;
        }
        // Workload figures of the class or subclass.
        double *arrival = nullptr;
        // Every key not dealt with above is a figure of the class or subclass.
        CsWorkload *w = parse_target(r, &arrival);
        if (!w) return parse_missing(r, "class", field);
        switch (key->code) {
        case 4: w->user_count = v; break;
        case 5: w->mpl = v; break;
        case 6: w->think_time = v; break;
        // The rate is stored twice, and TRANS replaces only the second copy: ARRIVAL_RATE=5
        // followed by TRANS=7 leaves an arrival rate of 5 and 7 transactions.
        case 7: *arrival = v; w->transactions = v; break;
        case 48: w->growth = v; break;
        case 8: w->cpu_time = v; break;
        case 9: w->total_io = v; break;
        case 10: w->page_faults = v; break;
        case 11: w->total_pf_io = v; break;
        case 12: w->locks = v; break;
        case 13: w->priority = v; break;
        case 14: w->base_priority = v; break;
        case 15: w->system_load = v; break;
        case 16: w->static_load = v; break;
        case 17: w->working_set = v; break;
        case 18: w->private_pages = v; break;
        case 19: w->global_pages = v; break;
        case 20: w->mem_a = v; break;
        case 39: w->mem_b = v; break;
        case 40: w->mem_c = v; break;
        case 41: w->mem_d = v; break;
        case 47: w->mem_v = v; break;
        case 42: w->global_overlap = v; break;
        case 21: w->transactions = v; break;
        default: break;
        }
    });
}

}  // namespace

void MfParseRecord(MfReader &r, const MfRecord &record) {
    r.current = nullptr;
    // These flags describe one record alone; left over from the last disk, they would make the
    // configuration step below treat this one as new or moved.
    r.record_created = r.server_changed = false;
    r.pending_type.clear();
    r.line = record.line;
    // Each workload record has to name its own node and class. Without this reset its figures
    // could go to those of the record before.
    if (record.code == MF_WORKLOAD) {
        r.subclass_mode = r.sserver_mode = false;
        r.node = nullptr;
        r.cls = nullptr;
        r.sub = nullptr;
        r.disk = nullptr;
        r.sserver = nullptr;
        r.traffic = nullptr;
    }
    if (record.code == MF_BENCHMARK) {
        // The rest of the line is taken whole, not split into fields, so the name may contain ":"
        // or "=".
        std::string_view name = record.lines.empty() ? std::string_view() : std::string_view(record.lines[0]);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        // A "\" that ends the line is the continuation mark and no part of the name.
        if (!name.empty() && name.back() == '\\') name.remove_suffix(1);
        r.benchmark_name = std::string(name);
        r.benchmark = LibEncodeBenchmarkName(r.benchmark_name.c_str());
        return;
    }
    bool first = true;
    for (const std::string &line : record.lines) {
        // The line number is left at the failing line, so the reader still tells where it stopped.
        if (r.failed) return;
        switch (record.code) {
        case MF_NET: parse_net(r, line); break;
        case MF_BROUTER: parse_brouter(r, line); break;
        // A processor type waits only within its own line, whereas an adapter's type is kept for
        // the whole record.
        case MF_CPU: r.pending_type.clear(); parse_cpu(r, line); break;
        case MF_ADAPTER: parse_adapter(r, line); break;
        case MF_CONNECT: parse_connect(r, line, first); break;
        case MF_SERVER: parse_server(r, line); break;
        case MF_DISK: parse_disk(r, line); break;
        case MF_DISKSET: parse_diskset(r, line); break;
        // The whole served disk must stand on the first line, since its names are collected from
        // one line. Further lines are passed over; the same holds for SSERVER.
        case MF_SERVED_DISK: if (first) parse_served_disk(r, line); break;
        case MF_CLASS: parse_class(r, line); break;
        case MF_SUBCLASS: parse_subclass(r, line); break;
        case MF_SSERVER: if (first) parse_sserver(r, line); break;
        case MF_WORKLOAD: parse_workload(r, line); break;
        // A record of unknown code is passed over without an error.
        default: return;
        }
        first = false;
        // Keeps the number that Fail reports in step with the line being parsed.
        ++r.line;
    }
    // The configuration step waits for the whole record, since the server may be named on a later
    // line than the disk.
    if (record.code == MF_DISK && r.config && !r.failed && r.current)
        parse_disk_config(static_cast<CsDisk *>(r.current), r.record_created, r.server_changed);
}

int parseNetRecord(const char *text, CsNet **current) {
    if (!text || !current) return 0;
    MfReader r;
    r.current = *current;
    parse_net(r, text);
    *current = static_cast<CsNet *>(r.current);
    return r.failed ? 0 : 1;
}

// Works like parseNetRecord, but the reader is new at each call, so a waiting TYPE is lost when
// the call ends. TYPE and BUS must therefore stand in the same text.
int parseAdapterRecords(const char *text, CsAdapter **current) {
    if (!text || !current) return 0;
    MfReader r;
    r.current = *current;
    parse_adapter(r, text);
    *current = static_cast<CsAdapter *>(r.current);
    return r.failed ? 0 : 1;
}
