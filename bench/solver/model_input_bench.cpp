// Times the model build of a generated scenario: the numbering, the memory
// submodel and the model input with its disk, network and served paths.
//
//   model_input_bench [nodes [classes [disks [builds]]]]
//
// Every node has its own controller with `disks` disks (one of them a
// stripe set of two of the others), `classes` classes doing I/O to every
// disk, an Ethernet adapter on its own net; the nets are joined in a line
// by bridges, and every class of a node sends traffic to the next node, so
// each build routes across the bridges.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cs_model_input.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"

namespace {

int bench_arg(int argc, char **argv, int i, int fallback) {
    return argc > i ? std::max(1, std::atoi(argv[i])) : fallback;
}

void bench_build(int nodes, int classes, int disks) {
    LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MEASURED", 0, 1, nullptr);
    cur_list = global_list;
    for (int j = 1; j <= classes; ++j) {
        auto *def = static_cast<CsClassDef *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, CLASSDEF_RECORD,
                                                      ("class" + std::to_string(j)).c_str(), 0, 0, nullptr));
        def->class_type = 4;
        def->model_type = 16;
    }
    nclass = classes;
    std::vector<CsNode *> all;
    for (int h = 1; h <= nodes; ++h) {
        const std::string name = "node" + std::to_string(h);
        auto *node = static_cast<CsNode *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, CPU_RECORD, name.c_str(), 0, 11, nullptr));
        node->elapsed_time = 3600000.0;
        node->ncpu = 4;
        node->total_memory = 1e6;
        all.push_back(node);
        LibAddAdapter(node, ("ni" + name).c_str(), nullptr, ("net" + name).c_str(), LIB_NET_ETHERNET);
        // Classes first: the disks added after them get class entries.
        for (int j = 1; j <= classes; ++j) {
            CsNode *owner = node;
            LibAdd(&cur_list, &owner, nullptr, nullptr, CLASS_RECORD, ("class" + std::to_string(j)).c_str(), 0, 11,
                   nullptr);
        }
        auto *controller = static_cast<CsServer *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, name.c_str(), 0, 0, nullptr));
        controller->owner = node;
        for (int d = 1; d <= disks; ++d)
            LibAddDisk(name.c_str(), name.c_str(), (name + "disk" + std::to_string(d)).c_str(), 1);
        if (disks >= 3) {
            CsDisk *set = CsFind(cur_list->disks, (name + "disk1").c_str());
            LibDisksetAdd(set, CsFind(cur_list->disks, (name + "disk2").c_str()));
            LibDisksetAdd(set, CsFind(cur_list->disks, (name + "disk3").c_str()));
            set->Disk()->diskset_type = 3;
        }
    }
    nhosts = nodes;
    for (int h = 1; h < nodes; ++h) {
        const std::string name = "br" + std::to_string(h);
        auto *br = static_cast<CsBrouter *>(
            LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, name.c_str(), 0, 8, nullptr));
        int status = 0;
        ConnectBrouterNet(br, CsFind(cur_list->nets, ("net" + std::string(all[h - 1]->name)).c_str()), &status);
        ConnectBrouterNet(br, CsFind(cur_list->nets, ("net" + std::string(all[h]->name)).c_str()), &status);
    }
    for (int h = 0; h < nodes; ++h) {
        CsNode *node = all[static_cast<std::size_t>(h)];
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            cls->w.transactions = 1000.0;
            cls->w.cpu_time = 50.0;
            cls->w.mpl = 2.0;
            cls->w.working_set = 1000.0;
            for (CsNodeDisk *e = cls->disks; e; e = e->Next()) {
                e->Io()->io_visits = 2.0;
                e->Io()->io_size = 16.0;
                e->Io()->read_fraction = 0.7;
            }
            if (h + 1 < nodes) {
                auto *t = static_cast<CsTraffic *>(LibValloc(sizeof(CsTraffic)));
                const std::string to = all[static_cast<std::size_t>(h + 1)]->name;
                t->destination = static_cast<char *>(LibValloc(to.size() + 1));
                std::memcpy(t->destination, to.c_str(), to.size());
                t->protocol = 4;
                t->packets = 3.0;
                t->size = 2.0;
                cls->traffic = t;
            }
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    const int nodes = bench_arg(argc, argv, 1, 20);
    const int classes = bench_arg(argc, argv, 2, 10);
    const int disks = bench_arg(argc, argv, 3, 20);
    const int builds = bench_arg(argc, argv, 4, 20);
    CsReadDB();   // the adapters' default models
    bench_build(nodes, classes, disks);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < builds; ++i) {
        CsModelDecompose(cur_list);
        CsModelMemory(cur_list);
        CsModelIn(cur_list);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / builds;
    std::printf("model build: %d nodes, %d classes, %d disks each: %d centres, %d model classes, %.2f ms a build\n",
                nodes, classes, disks, ncenter, nmodelclass, ms);
    CsModelReset();
    CsSolverReset();
    return 0;
}
