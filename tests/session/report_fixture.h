// A "MODELED" list for the model and class report tests, built record by
// record through the store, with the report settings at their defaults and
// helpers that write a report or catch a section's text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "model_builders.h"
#include "report_print.h"
#include "session_fixture.h"
#include "session_parts.h"
#include "lib_settings.h"
#include "test_support.h"

namespace rtest {

class ReportTest : public stest::SessionTest {
  protected:
    void SetUp() override {
        stest::SessionTest::SetUp();
        NewModeledList();
        LibPutResource("Report", "ReportWidth", 80);
        LibPutResource("Main", "ReportDiskMember", 0);
        view_report = 0;
        TERMINAL = 0;
    }
    void NewModeledList() {
        LibAdd(&global_list, nullptr, nullptr, nullptr, LIST_RECORD, "MODELED", 0, 1, nullptr);
        cur_list = global_list;
    }
    // A new model holding one node "node" with one class "ONLINE".
    CsClass *FreshNodeWithClass(int os) {
        CsModelReset();
        NewModeledList();
        CsNode *node = Node("node", os);
        ClassDef("ONLINE");
        return ClassOn(node, "ONLINE");
    }
    // A software server on the node that runs as the class.
    CsSserver *Sserver(CsNode *node, CsClass *cls, const char *name) { return vtest::AddServingSserver(node, cls, name); }
    CsNode *Node(const char *name, int os) { return vtest::AddModeledNode(name, os); }
    CsClassDef *ClassDef(const char *name, int type = 1) {
        CsClassDef *def = vtest::AddClassDef(name);
        def->class_type = type;
        return def;
    }
    CsClass *ClassOn(CsNode *node, const char *name) { return vtest::AddClassOn(node, name); }
    CsNodeDisk *DiskOn(CsNode *node, const char *name) {
        CsNodeDisk *disk = vtest::AddDiskOn(node, name);
        max_clu_drives = LibCount(cur_list->disks);
        return disk;
    }
    // Sets the utilisation, queue and throughput of a list-level disk, its
    // entry on the node and the class's entry.
    void DiskFigures(CsNode *node, CsClass *cls, const char *name, double u, double t) {
        for (CsDeviceRecord *r : {static_cast<CsDeviceRecord *>(CsFind(cur_list->disks, name)),
                                  static_cast<CsDeviceRecord *>(CsFind(node->disks, name)),
                                  static_cast<CsDeviceRecord *>(CsFind(cls->disks, name))}) {
            ASSERT_NE(r, nullptr) << name;
            r->stats[0] = u;
            r->stats[1] = u / 100.0;
            r->stats[2] = t;
        }
    }
    std::string Write(CsNode *node, int mask, bool model = true) {
        const std::string path = dir_.file(model ? "_cluster.pred" : "_cluster.wand");
        const int done = model ? CsWriteModel(path.c_str(), cur_list, node, nullptr, mask)
                               : CsWriteWan(path.c_str(), cur_list, node, nullptr, mask);
        EXPECT_EQ(done, 1);
        return vtest::ReadFile(path);
    }
    std::string Capture(const std::function<void(FILE *)> &print) {
        char *buffer = nullptr;
        std::size_t size = 0;
        FILE *file = open_memstream(&buffer, &size);
        print(file);
        std::fclose(file);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }
    // The text after the line of a section's page title.
    static std::string After(const std::string &text, const std::string &title) {
        const std::size_t at = text.find(title);
        if (at == std::string::npos) return "<no " + title + ">";
        return text.substr(text.find('\n', at) + 1);
    }
    vtest::TempDir dir_;
};

}  // namespace rtest
