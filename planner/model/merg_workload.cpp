// MERG record builders of the node and its workload: the file counters, the
// node, its processors, the per-user process records and their disk I/O,
// the image names and numbers, the image pass and the file-server figures.
#include <initializer_list>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_files.h"
#include "lib_message.h"
#include "lib_settings.h"
#include "merg_internal.h"

// MergBuildRecord hands record types 5, 6, 7, 9 and 36 to these five, and only once build.node is
// set, so they may rely on a node being there.
int merg_read_adapter(MergBuild &build, const MergRecord &r);
int merg_read_server(MergBuild &build, const MergRecord &r);
int merg_read_disk(MergBuild &build, const MergRecord &r);
int merg_read_diskset(MergBuild &build, const MergRecord &r);
int merg_read_device_type(MergBuild &build, const MergRecord &r);

namespace {

// Strips blanks and tabs at both ends; a text of nothing else comes back empty, so callers can
// test the result with empty().
std::string workload_trim(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The cast to unsigned char is needed because toupper is undefined for a negative char, which
// bytes above 0x7f can be.
std::string workload_upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Names the same codes that MergKnownOs accepts, so a node record that passed reader_check gets a
// name here and not null. A new OS code has to go into both.
const char *workload_os_display(int os) {
    switch (os) {
    case 1: return "OpenVMS VAX";
    case 4: return "OpenVMS Alpha";
    case 17: return "OpenVMS IA64";
    case 16: return "Linux";
    case 3: return "Hewlett-Packard Tru64 UNIX";
    case 8: return "IBM AIX";
    case 9: return "HP-UX";
    case 11: return "Sun Solaris";
    case 10: return "SunOS";
    case 12: return "Sequent DYNIX/ptx";
    case 13: return "Pyramid/SNI DC/OSx";
    case 14: return "IRIX";
    case 5: return "Windows NT Alpha";
    case 15: return "MS Windows Intel";
    case 18: return "ESX(i)";
    default: return nullptr;
    }
}

// Returns a pointer into cdm_procs itself, so what a builder writes through it stays; null for a
// number outside the table, which the builders answer by skipping the record.
CdmProc *workload_user(long long u) {
    return u >= 0 && static_cast<std::size_t>(u) < cdm_procs.size() ? &cdm_procs[static_cast<std::size_t>(u)]
                                                                      : nullptr;
}

// Cuts the text to room - 1 characters and always ends it with a NUL.
void workload_copy(char *target, std::size_t room, const std::string &text) {
    std::snprintf(target, room, "%s", text.c_str());
}

// Sizes image_list from the larger of fields 111 and 112, plus two. With 111 = 40 and 112 = 25 it
// gets 42 entries, the text "40" in entry 0, and image numbers up to 41 fit. This is the bound
// reader_check applies to field 651, so the two must change together.
int workload_counts(const MergRecord &r) {
    const long long n = std::max(MergInt(r, 111), MergInt(r, 112));
    image_list.assign(static_cast<std::size_t>(std::max(n, 0LL)) + 2, std::string());
    image_list[0] = std::to_string(n);
    if (MergInt(r, 113) == 0 && nworkload > 0) LibMessage("NO_IMAGE_DATA");
    return 1;
}

// Files the upper-cased name under its image number. It needs the list workload_counts has sized;
// an empty name or a number outside the list leaves the list as it was.
int workload_image_name(const MergRecord &r) {
    char name[1024] = {};
    const std::string text = workload_trim(MergText(r, 650));
    LibTrimFilename(text.c_str(), name);
    const std::string upper = workload_upper(name);
    const long long index = MergInt(r, 651);
    if (upper.empty() || index < 0 || static_cast<std::size_t>(index) >= image_list.size()) return 0;
    image_list[static_cast<std::size_t>(index)] = upper;
    return 1;
}

// Finds or adds the node and fills it from the type-3 record and the file counters. build.node is
// set only at the end, or cleared when the add fails, and MergBuildRecord uses it to decide
// whether the records that follow are built at all.
int workload_node(MergBuild &build, const MergRecord &r) {
    // A file server's client table belongs to its own node's file.
    pwrk_pc_clients.clear();
    pwrk_client_count = 0;
    pwrk_xfer_size = 0;
    const MergRecord *counters = build.Counters(r);
    // The name is cut to 32 characters; a record without one gets a name from the current host
    // count, "NODE2" when nhosts is 2.
    std::string name = MergText(r, 204).substr(0, 32);
    if (name.empty()) name = "NODE" + std::to_string(nhosts);
    const int os = static_cast<int>(MergInt(r, 174));
    LibMessage("READING_MERG", workload_os_display(os), build.file.major, build.file.minor, name.c_str());

    int created = 0;
    auto *node = static_cast<CsNode *>(
        LibAdd(&measlist, nullptr, nullptr, nullptr, CPU_RECORD, name.c_str(), 0, os, &created));
    if (!node) {
        LibMessage("ADD_NODE");
        build.node = nullptr;
        return 0;
    }
    build.new_node = created != 0;
    // A node that was already in the list starts again from zero, because workload_cpu adds to the
    // cpu_util it finds; without this a second reading would pile onto the first.
    if (!created) {
        node->cpu_util = node->rate2 = 0.0;
        node->server_entry_count = 0;
        for (int k = 0; k < CS_BUS_KINDS; ++k)
            if (k != CS_BUS_SPARE) node->adapter_counts[k] = 0;
    }
    // Keeps the record's own text, not the "NODEn" made up above, so GetNodeNameInMemory gives an
    // empty string for a nameless node.
    CsSetNodeNameInMemory(MergText(r, 204));
    if (MergVms(os)) {
        const std::string text = MergText(r, 200);
        workload_copy(node->os_name, sizeof node->os_name,
                      !text.empty() ? text : os == 1 ? "VMS" : os == 4 ? "AXPVMS" : "IA64VMS");
    } else {
        char decoded[64] = {};
        LibDecodeOSName(os, decoded);
        workload_copy(node->os_name, sizeof node->os_name, decoded);
    }
    node->os_type = os;
    const double elapsed = MergElapsed(build, r);
    node->elapsed_time = node->measured_elapsed_time = node->mem_e = elapsed;
    // MergElapsed gives milliseconds, so the limit is 15 minutes. A shorter measurement is
    // reported but still read.
    if (elapsed < 900000.0) LibMessage("SHORT_DATA");
    // Counted afresh from the list instead of incremented, so reading a known node again does not
    // count it twice.
    nhosts = LibCount(measlist->nodes);
    measlist->node_count = nhosts;
    node_ptr = node;
    CsNodeEntry(node_name, node->number) = name;
    workload_copy(node->os_version, sizeof node->os_version, workload_trim(MergText(r, 201)));

    if (MergVms(os)) {
        // Memory is held in units of 512 bytes whatever the machine's page. OS code 1 already
        // counts in such pages; the others here have pages of 8192 bytes, so 1000 pages become
        // 16000.
        const double scale = os == 1 ? 1.0 : 16.0;
        node->bytes_per_page = 512.0;
        node->total_memory = MergReal(r, 175) * scale;
        node->paged_memory = MergReal(r, 176) * scale;
    } else {
        const double page = MergReal(r, 224);
        // A record without a page size is taken to have pages of 8192 bytes. The next line
        // converts to 512-byte units: 65536 pages of 4096 bytes become 524288.
        node->bytes_per_page = page > 0.0 ? page : 8192.0;
        node->total_memory = MergInt(r, 211) * node->bytes_per_page / 512.0;
    }
    if (node->total_memory <= 0.0) node->total_memory = 1.0;
    if (counters) {
        node->ncpu = static_cast<int>(MergInt(*counters, 106));
        node->server_entry_count = static_cast<int>(MergInt(*counters, 107));
        node->disk_counter_b = node->disk_entry_count = static_cast<int>(MergInt(*counters, 108));
        node->process_count = static_cast<int>(MergInt(*counters, 111));
        node->node_users = node->process_count;
    }
    node->node_state = node->node_origin = CS_NODE_MEASURED;
    node->cpu_model = LibGetCpuModel(node->os_version, MergText(r, 198).c_str(), static_cast<int>(MergInt(r, 173)),
                                     MergText(r, 202).c_str(), os);
    if (MergVms(os)) {
        const double scale = os == 1 ? 1.0 : 16.0;
        double *block = node->memory_block;
        block[0] = MergReal(r, 179) * scale;
        block[1] = MergReal(r, 180) * scale;
        block[2] = MergReal(r, 197);
        block[3] = MergReal(r, 196);
        // These fields fill memory_block[4] to [13] in this order, which is not that of their
        // numbers: 182 goes to 4, 193 to 6, 184 to 8 and 192 to 13. They are stored unscaled,
        // unlike entries 0 and 1.
        const int more[] = {182, 183, 193, 194, 184, 185, 186, 190, 191, 192};
        for (int i = 0; i < 10; ++i) block[4 + i] = MergReal(r, more[i]);
        node->sys_ws = MergReal(r, 181);
        node->free_pages = MergReal(r, 177) * scale;
        node->mod_pages = MergReal(r, 178) * scale;
        node->buffer_cache_size = MergReal(r, 223) * scale;
        node->write_aggregation = node->read_hit_ratio = 0.0;
        node->quantum = MergReal(r, 195);
        node->extra_figures[0] = MergReal(r, 221);
        node->extra_figures[1] = MergReal(r, 220);
        // Memory that is not paged is added to the system's share: 131072 in total with 120000
        // paged adds 11072. With no paged figure the whole memory would be added, hence the test.
        if (node->paged_memory > 0.0) node->sys_ws += node->total_memory - node->paged_memory;
    } else {
        const double b = node->bytes_per_page / 512.0;
        // The page count passes through a float, so above 2^24 it may be rounded: 16777217 becomes
        // 16777216. As total_memory is replaced here, the floor of 1.0 has to be applied again.
        const double pages = static_cast<float>(MergInt(r, 211));
        node->total_memory = pages * b;
        if (node->total_memory <= 0.0) node->total_memory = 1.0;
        // What is left of the pages after the four other uses, in 512-byte units. With 211 =
        // 100000, 177 = 20000, 222 = 50000, 178 = 5000, 223 = 10000 and pages of 4096 bytes, 15000
        // remain, which is 120000 units.
        node->sys_ws = (MergInt(r, 211) - MergReal(r, 177) - MergReal(r, 222) - MergReal(r, 178) - MergReal(r, 223)) * b;
        node->free_pages = MergReal(r, 177) * b;
        node->mod_pages = MergReal(r, 178) * b;
        node->buffer_cache_size = MergReal(r, 223) * b;
        node->read_hit_ratio = MergReal(r, 225);
        node->write_aggregation = MergReal(r, 226);
        node->sec_cache_size = 0.0;
        // Without field 222 its share is still inside the remainder, so only a fifth is kept: in
        // the example above 65000 pages are left, 520000 units, of which 104000 count.
        if (MergReal(r, 222) <= 0.0) node->sys_ws *= 0.2;
    }
    CsAlloc(node);
    build.node = node;
    return 1;
}

// Folds one processor record into the node's average utilisation and derives cpu_expansion from
// it. workload_process reads cpu_expansion, so the processor records have to come before the
// process records.
int workload_cpu(MergBuild &build, const MergRecord &r) {
    CsNode *node = build.node;
    const double e = node->elapsed_time;
    int n = node->ncpu;
    const double u = node->cpu_util;
    build.cpu_expansion = 0.0;
    double busy = 0.0;
    const double others = MergReal(r, 253) + MergReal(r, 258) + MergReal(r, 254) + MergReal(r, 255) +
                          MergReal(r, 256) + MergReal(r, 259) + MergReal(r, 257);
    if (!MergVms(node->os_type)) {
        // Only proportions count here: field 252 is the part that is not busy. With 252 = 750, the
        // others adding up to 250 and an elapsed time of 1000000 ms, this processor adds 250000
        // ms.
        const double s = MergReal(r, 252) + others;
        if (s <= 0.0) return 0;
        busy = u * n * e / 100.0 + e * (1.0 - MergReal(r, 252) / s);
    } else {
        // The stored percentage is turned back into busy milliseconds of all processors before
        // this one is added. With two processors and 1000000 ms, a first record of 400000 gives 20
        // percent; a second of 600000 makes 400000 + 600000, or 50 percent.
        busy = u * n * e / 100.0 + others;
    }
    if (n < 1) n = 1;
    double b = busy / n;
    // Equals e / (e - b), the stretch of CPU time through waiting: 2.0 at half load. At full load
    // or beyond the divisor would be zero or negative, so a very large number stands in. The test
    // has to see b before the next line caps it.
    build.cpu_expansion = b < e ? 1.0 + b / (e - b) : 99999999.0;
    b = std::min(b, e);
    node->interrupt_cpu = MergReal(r, 253);
    node->mpsynch = MergReal(r, 258);
    node->cpu_util = e > 0.0 ? b / e * 100.0 : 0.0;
    return 1;
}

// Tells whether the collection record's text names a collector whose process texts are used. Three
// names must match exactly, "ASI" as a prefix, and the listed words anywhere; case matters
// throughout.
bool workload_collector_texts(const std::string &kind) {
    if (kind == "Accounting" || kind == "Snapshot" || kind == "hstps" || kind.rfind("ASI", 0) == 0) return true;
    for (const char *word : {"UNIX", "SCOPE/UX", "SOLARIS", "Windows", "Tezo", "Vantrel"})
        if (kind.find(word) != std::string::npos) return true;
    return false;
}

// Fills the user's slot in cdm_procs and, at the same index, the name tables. Raw figures are
// taken by OS family first, then response and think time are made to fit the active time, and CPU
// time is normalised last.
int workload_process(MergBuild &build, const MergRecord &r) {
    CsNode *node = build.node;
    const int os = node->os_type;
    const long long u = MergUser(MergInt(r, 402), os);
    CdmProc *p = workload_user(u);
    if (!p) return 0;
    const auto index = static_cast<std::size_t>(u);
    const double e = node->elapsed_time;
    const std::string command = workload_trim(MergText(r, 455));
    std::string class_name = command;
    const bool esx_auto = os == 18 && CpVautoClass;
    // The node name keeps the same command on two nodes in separate classes; the string also goes
    // into image_list below and becomes the new class's user selection.
    if (esx_auto) class_name = command + "@" + node->name;

    const MergRecord *counters = build.Counters(r);
    const MergRecord *collection = build.Collection(r);
    if (!MergVms(os)) {
        if (collection && workload_collector_texts(MergText(*collection, 156))) {
            p->uid = workload_trim(MergText(r, 431));
            p->gid = workload_trim(MergText(r, 428));
            p->command = workload_trim(MergText(r, 458));
            // The file's process CPU times are seconds; the record, like
            // the user profile that prints it, holds milliseconds.
            p->system_time = MergReal(r, 459) * 1000.0;
            p->user_time = MergReal(r, 460) * 1000.0;
            p->start_time = static_cast<int>(MergReal(r, 461));
        }
        const std::string image = esx_auto ? class_name : command;
        if (!image.empty() && index < image_list.size()) image_list[index] = image;
        p->process_number = static_cast<int>(MergInt(r, 402));
        p->process_type = 1;
        username[index] = MergText(r, 431).substr(0, 13);
        // No transaction count is read for these systems, so a process is one transaction lasting
        // its whole active time. The transactions test further down therefore takes its first
        // branch for them, and think time comes out as zero.
        p->transactions = 1.0;
        p->think_time = 0.0;
        p->response_time = p->active_time = std::min(MergReal(r, 413), e);
        // Converted to 512-byte pages and split by fixed shares: 4194304 gives 8192, of which
        // 7372.8 are private and 819.2 global.
        p->working_set = MergReal(r, 424) / 512.0;
        p->private_pages = 0.9 * p->working_set;
        p->global_pages = 0.1 * p->working_set;
        p->cpu_time = MergReal(r, 433) * 1000.0;
        p->page_faults = MergReal(r, 435);
        p->total_pf_io = MergReal(r, 436);
        double priority = MergReal(r, 419);
        // Outside the two Windows codes a smaller number means a higher priority, so the scale is
        // turned round onto 0 to 32: 0 becomes 32, 10 becomes 16 and 20 becomes 0. Negative values
        // would pass 32 and are clamped.
        if (os != 5 && os != 15) priority = (20.0 - priority) * 32.0 / 20.0;
        priority = std::clamp(priority, 0.0, 32.0);
        p->base_priority = p->priority = static_cast<int>(priority);
        p->cache_hits = MergReal(r, 448) + MergReal(r, 450);
        p->cache_misses = MergReal(r, 449) + MergReal(r, 451);
    } else {
        p->process_number = static_cast<int>(MergInt(r, 401));
        p->process_type = static_cast<int>(MergInt(r, 404));
        username[index] = workload_trim(MergText(r, 427)).substr(0, 13);
        if (username[index] == "<system>" || username[index] == "SWAPPER") swapper_num = static_cast<int>(u);
        account[index] = workload_trim(MergText(r, 428)).substr(0, 9);
        procname[index] = command.substr(0, 16);
        char text[64];
        // Both parts are written in octal: 407 = 8 and 408 = 64 give "[10,100]".
        std::snprintf(text, sizeof text, "[%llo,%llo]", static_cast<unsigned long long>(MergInt(r, 407)),
                      static_cast<unsigned long long>(MergInt(r, 408)));
        uic[index] = text;
        const double scale = os == 1 ? 1.0 : 16.0;
        p->response_time = MergReal(r, 413);
        p->transactions = MergReal(r, 411);
        p->cpu_time = MergReal(r, 414);
        p->total_io = MergReal(r, 416);
        p->total_pf_io = MergReal(r, 417);
        p->page_faults = MergReal(r, 415);
        p->working_set = MergReal(r, 424) * scale;
        p->private_pages = MergReal(r, 425) * scale;
        p->global_pages = MergReal(r, 426) * scale;
        p->active_time = MergReal(r, 410);
        p->think_time = MergReal(r, 412);
        p->base_priority = static_cast<int>(MergReal(r, 418));
        p->priority = static_cast<int>(MergReal(r, 419));
    }
    // Entry 0 holds the totals over all disks, which workload_process_disk adds to, so it must be
    // cleared before the per-disk records follow.
    p->io_count[0] = p->pf_count[0] = 0.0;
    if (!MergVms(os)) {
        p->images.assign(2, CdmImage{});
        // The single image carries the user's own index, under which the command was put in
        // image_list above.
        p->images[1] = CdmImage{static_cast<int>(u), 0, 0};
    } else {
        const long long count = MergInt(r, 406);
        // Entry 0 is left unused, as every loop over images starts at 1: a count of 3 makes four
        // entries. workload_image_ids fills them, so it has to run after this record. The cap
        // bounds what a huge count can allocate.
        p->images.assign(static_cast<std::size_t>(count > 0 ? std::min(count, 100000LL) : 0) + 1, CdmImage{});
    }
    const bool image_data = counters && MergInt(*counters, 113) != 0;
    if (p->transactions > 0.0) {
        // Response time cannot exceed active time, and the rest is think time: 600000 active with
        // 200000 response leaves 400000.
        p->response_time = std::min(p->response_time, p->active_time);
        p->think_time = std::max(p->active_time - p->response_time, 0.0);
    } else {
        // No transactions were recorded, so response time is estimated from CPU time: 300 ms at an
        // expansion of 2 gives 600. If the record has no response time but more than 500 ms of
        // CPU, the whole active time is used. Either way the elapsed time is the limit.
        const double x = build.cpu_expansion * MergReal(r, 414);
        p->response_time = p->response_time <= 0.0 && MergReal(r, 414) > 500.0 ? p->active_time : x;
        p->response_time = std::min(p->response_time, e);
        // A process that used no CPU is taken as idle for the whole measurement: class 0, every
        // load figure zero.
        if (p->response_time <= 0.0 || x <= 0.0) {
            p->class_number = 0;
            p->think_time = e;
            p->cpu_time = p->response_time = p->transactions = p->page_faults = p->total_io = 0.0;
        } else {
            // With image data at hand the count starts at zero, because workload_image_stat adds
            // one for each active image record that has no transactions of its own. Otherwise the
            // process counts as one transaction.
            if (image_data && nworkload > 0 && image_list.size() > 1 && p->images.size() > 1) {
                p->transactions = 0.0;
                p->think_time = 0.0;
            } else {
                p->transactions = 1.0;
            }
            if (p->process_type == 1) {
                // As long as the class number stays below 1, workload_image_subclass returns null
                // for this process and its image records are skipped.
                p->class_number = -2;
                p->process_number = -p->process_number;
                p->transactions = 0.0;
            }
            p->think_time = std::max(p->active_time - p->response_time, 0.0);
        }
    }
    const CsCpuNode cpu{node->os_type, node->cpu_model};
    // Done after the branches above, which compare measured times. workload_image_stat normalises
    // field 714 the same way, which keeps process and image figures on one scale.
    p->cpu_time = LibNormalizeCpu(&cpu, p->cpu_time);
    if (esx_auto) {
        ++nclass;
        auto *def = static_cast<CsClassDef *>(
            LibAdd(&global_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD, class_name.c_str(), 0, 0, nullptr));
        if (def) {
            LibCreateClass(def);
            def->class_type = 6;
            def->model_type = 16;
            def->load_limit = MergInt(r, 430);
            std::snprintf(def->users, CS_SELECTION_ROOM, "%s", class_name.c_str());
        }
        p->process_type = 6;
    }
    return 1;
}

// Field 672 is a text of numbers parted by white space, dealt out to entries 1 onwards. With two
// images announced, "12 7 30" sets 12 and 7 and drops 30; reading also stops at the first word
// that is no number.
int workload_image_ids(MergBuild &build, const MergRecord &r) {
    CdmProc *p = workload_user(MergUser(MergInt(r, 671), build.node->os_type));
    if (!p) return 0;
    std::istringstream numbers(MergText(r, 672));
    long long number = 0;
    for (std::size_t i = 1; i < p->images.size() && numbers >> number; ++i) {
        // An image number the image list cannot hold names no image.
        p->images[i].image = number >= 0 && static_cast<std::size_t>(number) < image_list.size()
                                 ? static_cast<int>(number)
                                 : 0;
    }
    return 1;
}

int workload_process_disk(MergBuild &build, const MergRecord &r) {
    const int os = build.node->os_type;
    CdmProc *p = workload_user(MergUser(MergInt(r, 477), os));
    const long long d = MergInt(r, 478);
    if (!p || d < 0 || static_cast<std::size_t>(d) >= p->io_count.size()) return 0;
    const auto i = static_cast<std::size_t>(d);
    p->io_count[i] = MergReal(r, 471);
    p->pf_count[i] = MergReal(r, 472);
    // The totals grow with each disk record and replace what the process record gave for total_io
    // and total_pf_io. Entry 0 is the running sum, so the disks may come in any order.
    p->io_count[0] += p->io_count[i];
    p->pf_count[0] += p->pf_count[i];
    p->total_io = p->io_count[0];
    p->total_pf_io = p->pf_count[0];
    if (!MergVms(os)) {
        // Sizes are brought to 512-byte units here; in the other branch they are stored as they
        // come.
        p->io_size[i] = MergReal(r, 475) / 512.0;
        p->pf_size[i] = MergReal(r, 476) / 512.0;
        p->reads[i] = MergReal(r, 473);
    } else {
        p->pf_size[i] = MergReal(r, 476);
        p->io_size[i] = MergReal(r, 475);
        // The paging count is taken out of the reads, never below zero: 473 = 500 and 472 = 120
        // leave 380.
        p->reads[i] = std::max(MergReal(r, 473) - MergReal(r, 472), 0.0);
    }
    return 1;
}

// The subclass record that an image record's user and image lead to, or
// null (the record is then skipped).
CsSubclass *workload_image_subclass(MergBuild &build, const MergRecord &r, int user_id, int image_id) {
    // The path runs from the user to its class, then through the user's image entries to a
    // subclass number, and by that to the record. It needs the class and subclass numbers assigned
    // before the image pass; zero in either ends the search.
    CdmProc *p = workload_user(MergInt(r, user_id));
    if (!p || p->class_number < 1 || p->class_number > nclass) return nullptr;
    auto *cls = static_cast<CsClass *>(LibFindRecord(build.node->classes, LIB_FIND_NUMBER, p->class_number));
    if (!cls) return nullptr;
    const long long image = MergInt(r, image_id);
    for (std::size_t i = 1; i < p->images.size(); ++i) {
        if (p->images[i].image != image) continue;
        const int s = p->images[i].subclass;
        if (s < 1 || s > nworkload) return nullptr;
        return static_cast<CsSubclass *>(LibFindRecord(cls->subclasses, LIB_FIND_NUMBER, s));
    }
    return nullptr;
}

// Adds one image record to its subclass. The fields are running sums over many records, several of
// them weighted, so none is an average by itself.
int workload_image_stat(MergBuild &build, const MergRecord &r) {
    CsSubclass *sub = workload_image_subclass(build, r, 701, 702);
    if (!sub) return 0;
    // Indexing without a check is allowed here because a non-null subclass means workload_user has
    // already accepted this number.
    CdmProc &p = cdm_procs[static_cast<std::size_t>(MergInt(r, 701))];
    const double e = build.node->elapsed_time;
    double f = MergReal(r, 713), g = MergReal(r, 712), t = MergReal(r, 711);
    const bool active = MergReal(r, 714) > 0.0 || MergReal(r, 716) > 0.0 || MergReal(r, 717) > 0.0;
    // An image that did work but ended no transaction counts as one, lasting at most the image's
    // own active time and the elapsed time. With 711 = 0, 713 = 0, 714 = 50 and 710 = 120000, f
    // becomes 120000 and t becomes 1.
    if (t <= 0.0 && active) {
        if (f <= 0.0 || f > MergReal(r, 710)) f = MergReal(r, 710);
        p.transactions += 1.0;
        f = std::min(f, e);
        t = 1.0;
    } else if (t <= 0.0) {
        f = g = t = 0.0;
    }
    const CsCpuNode cpu{build.node->os_type, build.node->cpu_model};
    const double normal = LibNormalizeCpu(&cpu, MergReal(r, 714));
    // The part of the measurement the image was present, used to weight its memory: 120000 of
    // 1200000 ms is 0.1, so 5000 private pages add 500.
    const double share = e > 0.0 ? f / e : 0.0;
    CsWorkload &w = sub->w;
    w.user_count += 1.0;
    sub->response_time += f;
    w.think_time += g;
    w.cpu_time += normal;
    w.page_faults += MergReal(r, 715);
    w.transactions += t;
    w.mpl += e > 0.0 ? MergReal(r, 710) / e : 0.0;
    w.private_pages += MergReal(r, 725) * share;
    w.global_pages += MergReal(r, 726) * share;
    w.working_set += (MergReal(r, 725) + MergReal(r, 726)) * share;
    w.memory_mpl += share;
    w.memory_mpl_2 += share;
    // Priorities are weighted by normalised CPU time, the same amounts summed in w.cpu_time, so
    // dividing the two gives the average. An image without a priority takes that of its process.
    w.priority += (MergReal(r, 719) > 0.0 ? MergReal(r, 719) : p.priority) * normal;
    w.base_priority += p.base_priority * normal;
    return 1;
}

int workload_image_disk(MergBuild &build, const MergRecord &r) {
    CsSubclass *sub = workload_image_subclass(build, r, 770, 777);
    if (!sub) return 0;
    auto *disk = static_cast<CsNodeDisk *>(LibFindRecord(sub->disks, LIB_FIND_NUMBER, static_cast<int>(MergInt(r, 778))));
    if (!disk || !disk->Io()) return 0;
    const double io = MergReal(r, 771), pf = MergReal(r, 772), reads = MergReal(r, 773) - pf;
    CsWorkload &w = sub->w;
    w.total_io += io;
    w.total_pf_io += pf;
    // Sizes are summed times their I/O counts: 10 transfers of size 8 and 30 of size 16 add up to
    // 560, which over 40 transfers is 14. The per-disk block below keeps the same kind of sums.
    w.io_size += MergReal(r, 775) * io;
    w.pf_io_size += MergReal(r, 776) * pf;
    w.read_share += reads;
    w.locks += io + pf;
    CsIoBlock *block = disk->Io();
    block->io_visits += io;
    block->pf_visits += pf;
    block->io_size += io * MergReal(r, 775);
    block->pf_io_size += pf * MergReal(r, 776);
    block->read_fraction += reads;
    return 1;
}

// Record 32 sizes the client table that record 31 fills, so it has to come first; until then the
// table is empty, as workload_node clears it, and client records are skipped.
int workload_server_figures(const MergRecord &r) {
    switch (r.type) {
    case 32: {
        for (int i = 0; i < 3; ++i) pwrk_cache[i] = static_cast<double>(MergInt(r, 831 + i));
        // The clamp bounds the table at 2^20 clients, whatever the file says. One entry more is
        // made so that the count itself is a valid client number: 5 clients give entries 0 to 5,
        // matching the range in reader_check.
        pwrk_client_count = static_cast<int>(std::clamp(MergInt(r, 834), 0LL, 1LL << 20));
        pwrk_pc_clients.assign(static_cast<std::size_t>(pwrk_client_count) + 1, {});
        return 1;
    }
    case 31: {
        const long long c = MergInt(r, 801);
        if (c < 0 || static_cast<std::size_t>(c) >= pwrk_pc_clients.size()) return 0;
        PwrkClient &client = pwrk_pc_clients[static_cast<std::size_t>(c)];
        client.name = MergText(r, 802).substr(0, 32);
        // A counter's slot is its id less 803, so 819 lands in slot 16; the skipped ids 809 and
        // 812 leave slots 6 and 9 unwritten and do not shift the others.
        for (int id = 803; id <= 819; ++id)
            if (id != 809 && id != 812) client.counters[static_cast<std::size_t>(id - 803)] = MergInt(r, id);
        return 1;
    }
    case 33: pwrk_xfer_size = MergInt(r, 845); return 1;
    default: return 0;
    }
}

}  // namespace

// reader_check refuses a file whose node record has any other code, before anything is built.
bool MergKnownOs(int os) {
    return os == 1 || os == 4 || os == 17 || os == 3 || os == 5 || (os >= 8 && os <= 16) || os == 18;
}

// The elapsed time in milliseconds. It is 0 without file counters, and reader_check refuses a node
// whose result is not positive.
double MergElapsed(const MergBuild &build, const MergRecord &node_record) {
    const MergRecord *counters = build.Counters(node_record);
    if (!counters) return 0.0;
    const long long seconds = MergInt(*counters, 119);
    const int os = static_cast<int>(MergInt(node_record, 174));
    // When the seconds are missing, the two time stamps are subtracted; they count units of 100
    // nanoseconds, so a difference of 9000000000 divided by 10000 is 900000 ms, or 15 minutes.
    if (MergVms(os) && seconds == 0)
        return static_cast<double>(MergInt(*counters, 116) - MergInt(*counters, 115)) / 10000.0;
    return static_cast<double>(seconds) * 1000.0;
}

// Sends a record to its builder and returns 0 for one that was skipped; reader_load counts the
// process records that return nonzero in nprocrecs. The image pass takes only types 29 and 30,
// since the node and its processes must already stand.
int MergBuildRecord(MergBuild &build, const MergRecord &record) {
    if (build.image_pass) {
        if (!build.node) return 0;
        return record.type == 29 ? workload_image_stat(build, record)
               : record.type == 30 ? workload_image_disk(build, record)
                                   : 0;
    }
    switch (record.type) {
    case 1: return workload_counts(record);
    case 3: return workload_node(build, record);
    case 36: return build.node ? merg_read_device_type(build, record) : 0;
    default: break;
    }
    // File counters and node records are handled above because they need no node. Everything below
    // does, and is dropped if the last node could not be added.
    if (!build.node) return 0;
    switch (record.type) {
    case 4: return workload_cpu(build, record);
    case 5: return merg_read_adapter(build, record);
    case 6: return merg_read_server(build, record);
    case 7: return merg_read_disk(build, record);
    case 8: return workload_process(build, record);
    case 9: return merg_read_diskset(build, record);
    case 20: return workload_image_name(record);
    case 22: return workload_image_ids(build, record);
    case 23: return workload_process_disk(build, record);
    case 31:
    case 32:
    case 33: return workload_server_figures(record);
    default: return 0;
    }
}
