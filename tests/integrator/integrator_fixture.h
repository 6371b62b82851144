// A clean integrator state per test, and an install root of the test's own
// when it needs databases other than the installed ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "di_model.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "lib_root.h"
#include "test_support.h"

// The keys of a tree, in its order.
inline std::vector<std::string> KeysInOrder(Tnode **tree) {
    std::vector<std::string> keys;
    BtreeTraverse(
        tree,
        [](Tnode *node, void *arg) {
            static_cast<std::vector<std::string> *>(arg)->emplace_back(static_cast<const char *>(node->key));
            return 1;
        },
        &keys);
    return keys;
}

class IntegratorTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override {
        ResetAll();
        env_.reset();
        LibResetRootCache();
    }

    static void ResetAll() {
        CsResetDiskDb();
        CsResetCpuDb();
        LibResetDeviceTables();
        LibDevTableFree(&dec_hsc_info, &no_dec_hsc);
        LibDevTableFree(&dec_disk_server, &no_dec_disk_server);
        LibDevTableFree(&dec_gsmi_adapter, &no_dec_gsmi);
        LibResetAlphaTable();
        initInfoDI(1);
        initDI();
        for (MergAdapterRec &a : merg_adapter) a = MergAdapterRec{};
    }

    // Points the install root at a fresh folder with an empty db folder.
    void UseOwnRoot() {
        dir_ = std::make_unique<vtest::TempDir>();
        std::filesystem::create_directories(dir_->path() + "/db");
        // Messages still come from the installed catalogue.
        std::filesystem::copy_file(vtest::StageRoot() + "/db/vantrel_messages.msg",
                                   dir_->path() + "/db/vantrel_messages.msg");
        env_ = std::make_unique<vtest::ScopedEnv>("VANTREL_LIBRARY", dir_->path().c_str());
        LibResetRootCache();
    }

    void WriteDb(const std::string &name, const std::string &text) {
        vtest::WriteFile(dir_->path() + "/db/vantrel_" + name, text);
    }

    // A copy of text in memory the command line owns (freed by DiFreeCmdLine).
    static char *Copy(const std::string &text) {
        auto *copy = static_cast<char *>(LibValloc(text.size() + 1));
        std::memcpy(copy, text.c_str(), text.size());
        return copy;
    }

    // Runs a step of the analyzer with its standard output and error captured.
    template <class Step>
    static int Captured(Step &&step, std::string &out, std::string &err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int r = step();
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return r;
    }

    // The model's process of a collector pid, its disk of a name; null when none.
    static MergProcRec *Process(std::int64_t pid) {
        MergProcRec *p = nullptr;
        FindSrcPid(pid, &p, 0);
        return p;
    }
    static MergDiskRec *Disk(const char *name) {
        MergDiskRec *d = nullptr;
        FindDisk(name, &d, 0);
        return d;
    }

    std::unique_ptr<vtest::TempDir> dir_;
    std::unique_ptr<vtest::ScopedEnv> env_;
};
