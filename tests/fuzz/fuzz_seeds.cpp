// Writes the seed corpora of the fuzz targets from the test fixtures: a
// collector file of each platform as the reader tests build them, the NT
// text file, a MeasureWare export day, and small texts for the other
// readers. Usage: fuzz_seeds <folder>; makes <folder>/<target>/.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "mwa_fixture.h"
#include "sample_files.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_fixture_esx.h"
#include "zkd_fixture_unix.h"

namespace {

using vtest::ZkdFileBuilder;

std::string root;

std::string Seed(const std::string &target, const std::string &name) {
    std::filesystem::create_directories(root + "/" + target);
    return root + "/" + target + "/" + name;
}

std::time_t At(int minute) { return vtest::LocalTime(2012, 2, 22, 10, minute, 30); }

void Collectors() {
    ZkdFileBuilder sol(ZKD_BIG_ENDIAN);
    vtest::SolarisHead(sol);
    for (int i = 0; i < 3; ++i) {
        sol.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(At(i))}});
        sol.Data(vtest::SolarisLayout(1), {{101, 60 * (i + 1)}, {102, 3}});
        sol.Data(vtest::SolarisLayout(3), {{303, 8192}, {341, 1000 + i}});
        sol.Data(vtest::SolarisLayout(4), {{402, 100}, {413, 10 + i}, {415, "db"}, {421, "ora"}, {422, 60}});
        sol.Data(vtest::SolarisLayout(2), {{201, "sd0"}, {202, 600}});
    }
    sol.Save(Seed("fuzz_collector_solaris", "three_dumps"));

    auto unix_body = [](int type, const char *disk) {
        return [type, disk](ZkdFileBuilder &f, int) { f.Data(type == 0 ? vtest::AixLayout(2) : vtest::HpuxLayout(2),
                                                             {{201, disk}, {202, 600}}); };
    };
    vtest::AixDumps(Seed("fuzz_collector_aix", "three_dumps"), At(0), 3, {}, unix_body(0, "hdisk0"), 60);
    vtest::HpuxDumps(Seed("fuzz_collector_hpux", "three_dumps"), At(0), 3, {}, unix_body(1, "c0t0d0"), 60);
    vtest::LinuxDumps({}, At(0), 3, [](ZkdFileBuilder &, int) {}).Save(Seed("fuzz_collector_linux", "three_dumps"));
    vtest::Tru64Dumps({}, At(0), 3, [](ZkdFileBuilder &, int) {}).Save(Seed("fuzz_collector_tru64", "three_dumps"));
    ZkdFileBuilder esx(ZKD_LITTLE_ENDIAN);
    vtest::EsxHead(esx);
    for (int i = 0; i < 3; ++i) esx.Data(vtest::EsxLayout(2), {{1, static_cast<std::int64_t>(At(i))}});
    esx.Save(Seed("fuzz_collector_esx", "three_dumps"));

    vtest::TempDir nt;
    std::filesystem::copy_file(vtest::WriteNtWinboxFile(nt.path()), Seed("fuzz_nt_text", "winbox"),
                               std::filesystem::copy_options::overwrite_existing);
}

void Exports() {
    vtest::TempDir dir;
    mwatest::WriteDay(dir.path(), {.family = mwatest::Family::Sun, .cpus = 2, .withCpuLines = true});
    std::string joined;
    for (const char *ext : {"gbl", "prc", "dsk", "net", "vol", "cfg", "cpu"}) {
        const std::string file = mwatest::ExportFile(dir.path(), mwatest::Family::Sun, "mwhost", "2011Mar07", ext);
        std::string text = vtest::FileExists(file) ? vtest::ReadFile(file) : std::string();
        // The first hours only: the seed stays small.
        std::size_t cut = 0;
        for (int lines = 0; lines < 30 && cut != std::string::npos; ++lines) cut = text.find('\n', cut + 1);
        if (cut != std::string::npos) text.resize(cut + 1);
        joined += text + "\n@@\n";
    }
    vtest::WriteFile(Seed("fuzz_mwa_export", "solaris_day"), joined);
}

// The collector-file seeds again for the targets that read a whole day as
// a program does (exporter, graph generator): a first byte that picks the
// platform's prefix (fuzz_common.h) and, for the graph, a second that picks
// the graph; and the collector file of the reproducers, of an unknown
// collector version.
void Programs() {
    const std::pair<const char *, int> platforms[] = {{"solaris", 0}, {"aix", 1}, {"hpux", 2},
                                                      {"linux", 3},   {"tru64", 4}, {"esx", 5}};
    auto seed = [](const std::string &name, int pick, const std::string &file) {
        vtest::WriteFile(Seed("fuzz_export", name), std::string(1, static_cast<char>(pick)) + file);
        vtest::WriteFile(Seed("fuzz_graph", name), std::string(1, static_cast<char>(pick)) + '\0' + file);
    };
    for (const auto &[platform, pick] : platforms)
        seed(std::string(platform) + "_three_dumps", pick,
             vtest::ReadFile(Seed("fuzz_collector_" + std::string(platform), "three_dumps")));
    const std::string repro = std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/";
    seed("unknown_version", 6, vtest::ReadFile(repro + "wqhsx_node_2012Feb22.zkd-1"));
}

// The MERG file the analyzer writes of the shipped sample (when the
// analyzer is built beside the seed writer) and a small one with a per-disk
// record; the MeasureWare export set of the reproducers in the export
// target's form.
void Reproducers() {
    vtest::WriteFile(Seed("fuzz_planner_merg", "small"),
                     "10~5~4~hostA\n21~1~106~108~111~119\n21~3~174~204~211~224\n21~4~251~252~253~254\n"
                     "21~7~321~322~323~325~326~327~331~345\n21~8~402~405~413~419~424~431~433~455\n"
                     "21~23~470~477~471~472~473~474~475~476~478\n1~1~1~1~100\n3~11~hostA~262144~8192\n"
                     "4~0~50~25~25\n7~600~200~0.5~0.4~8192~4096~1~/dev/dsk/c0t0d0\n"
                     "8~0~1~5000~0~1048576~batch~12.5~/usr/bin/batch\n23~7~0~600~0~200~0~4915200~8192~1\n");
    // Damage of the target's own whole file (an input beginning with "D"):
    // a figure of an unknown field, the command past its room, a figure read.
    vtest::WriteFile(Seed("fuzz_planner_merg", "damaged_unread"), std::string("D\xc0\x00\x00\x80\x01!", 7));
    vtest::WriteFile(Seed("fuzz_planner_merg", "damaged_figure"), std::string("D\xa0\x00\x00", 4));
    const std::string &merg = vtest::SampleMerg();
    if (vtest::FileExists(merg) && !vtest::ReadFile(merg).empty())
        vtest::WriteFile(Seed("fuzz_planner_merg", "sample"), vtest::ReadFile(merg));

    // cfg, gbl, prc, dsk, net, each after the text FUZZ-NEXT-FILE.
    const std::string set = vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/mwa_export_set");
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = set.find("FUZZ-NEXT-FILE", at);
        parts.push_back(set.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 14;
    }
    parts.resize(5);
    // The target's order: gbl, prc, dsk, net, vol, cfg, cpu.
    vtest::WriteFile(Seed("fuzz_mwa_export", "nine_thousand_processors"),
                     parts[1] + "\n@@\n" + parts[2] + "\n@@\n" + parts[3] + "\n@@\n" + parts[4] + "\n@@\n\n@@\n" +
                         parts[0] + "\n@@\n");
}

void Texts() {
    vtest::WriteFile(Seed("fuzz_memory_file", "two_classes"),
                     "WQH_WORKLOAD_DEFINITIONS\n1\nnode\nnode.merg\nnode.cls\n2\nDB\nUSER\noracle,ora*\nBATCH\n"
                     "IMAGE\nsort,awk\n");
    vtest::WriteFile(Seed("fuzz_settings", "resources"),
                     "Cp.analyzer.verbose:\tTrue\nCp.analyzer.interval:\t300\nCp.analyzer.classes:\tDB,BATCH\n"
                     "USER~root\nRTA_PORT~2101\n");
    vtest::WriteFile(Seed("fuzz_regex", "stars"), "a*a*b\naaaab\n");
    vtest::WriteFile(Seed("fuzz_regex", "groups"), "^\\(ab*\\)x\\1$\nabbxabb\n");
    vtest::WriteFile(Seed("fuzz_regex", "class"), "[^0-9][a-z]*.\\.c$\nx_file.c\n");
    vtest::WriteFile(Seed("fuzz_solver_console", "two_classes"),
                     "NCLASS\n2\nNCENTER\n2\nCLASS\n1\nUSERS\n5\nCENTER\n1\nSERVICE_TIME\n0.1\nVISIT_RATIO\n1\n"
                     "PERFORMANCE\nTT:\nLIST\nQUIT\n");
    vtest::WriteFile(Seed("fuzz_mwa_binlog", "empty"), "");
    // A whole base file; and damage of the target's own whole file (an
    // input beginning with "D"): a "\\" ending the comment before the
    // traffic record, and the NFS_OPS line (both once took in the next
    // record unseen), figures read.
    vtest::WriteFile(Seed("fuzz_model_files", "one_batch"),
                     vtest::ReadFile(std::string(VANTREL_SOURCE_DIR) + "/tests/data/repro/c3-one-batch.base"));
    vtest::WriteFile(Seed("fuzz_model_files", "damaged_comment"), std::string("D\xc0\x0e\\", 4));
    vtest::WriteFile(Seed("fuzz_model_files", "damaged_readsys"), std::string("D\x78\x0b\\", 4));
    vtest::WriteFile(Seed("fuzz_model_files", "damaged_figures"), std::string("D\x00\x08.\x40\x06-", 7));
    vtest::WriteFile(Seed("fuzz_net_description", "every_record"),
                     "! a network\nVERSION=V1.1\nNET:NAME=LAN1:TYPE=ETHERNET:\\\nSPEED=10:LOAD=20:THRES=60\n"
                     "NET:NAME=LAN2:TYPE=FDDI\nBROUT:NAME=BR1:TYPE=BRIDGE:MODEL=X\nCONN:BROUT=BR1:NET=LAN1:NET=LAN2\n"
                     "ADAP:NAME=EA:TYPE=HME:CPU=NODE1:BUS=LAN1\nADAP:NAME=EB:CPU=NODE2:\\\nBUS=LAN2\n"
                     "WORK:SOUR=NODE:CLAS=BATCH:DEST=SRV1:PROTO=TCP:SIZ=1.5:PACK=100\nWORK:DEST=SRV2\n");
    vtest::WriteFile(Seed("fuzz_planner_memory", "two_classes"),
                     "WQH_MEMORY_VERSION  1\nWQH_WORKLOAD_DEFINITIONS\n1\nsaturn\nsaturn.merg\nsaturn.clas\n"
                     "; --------------------------------------\ncpu       1.0000      ; CPU coefficient\n"
                     "benchmark SPECint2000        ; CPU rating benchmark\n;\nno_class           2         ;\n"
                     "class_name                  1 \"DB\"\nclass_limit                 1 \"2.5000\"\n"
                     "class_user                  1 \"oracle,ora*\" \nclass_name                  2 \"\"\n"
                     "class_command               2 \"sort,awk\"\nno_sub_class 1         ;\n"
                     "sub_class_name      1 \"IMG\"\nsub_load_limit      1 \"1.0000\"\n"
                     "sub_class_image     1 \"sort\"\n");
    vtest::WriteFile(Seed("fuzz_planner_script", "commands"),
                     "! a what-if\nmodify node vm1 ncpu 4\nmodify node \"vm2\" memory 512\nadd node new1\n"
                     "virtualize vm1 on host1 VCPU 2 ENTITLEMENT 50 CAPPED\naddnload disks d1 d2\n"
                     "removeguest vm1 from host1\nmoveguest vm2 to host1\ncloneguest vCPU_vm1 as c1 on host1\nexit\n");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    root = argv[1];
    Collectors();
    Exports();
    Texts();
    Programs();
    Reproducers();
    return 0;
}
