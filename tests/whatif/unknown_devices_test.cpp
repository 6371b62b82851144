// The devices of a node without a known type on the sample's MERG file:
// which are listed, a type applied to the model, and the device type
// records appended to the file and read back, without a display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "di_merg_layout.h"
#include "di_refdb.h"
#include "model_fixture.h"
#include "pl_devices.h"
#include "merg_edit.h"
#include "test_support.h"

namespace {

using mtest::Reported;

class UnknownDevices : public mtest::MeasuredTest {
  protected:
    void SetUp() override {
        MeasuredTest::SetUp();
        ASSERT_EQ(CsReadDB(), 1);   // the device databases, as the planner loads them
        // sd0 and sd2 are typed (disk database index 3); sd1 is not.
        path_ = dir_.file("saturn.merg");
        vtest::WriteFile(path_, wtest::SampleWithOneUnknownDisk(vtest::ReadFile(vtest::SampleMerg())));
    }

    CsNode *Read() {
        config_desc_exists = 0;
        EXPECT_EQ(CsReadCdm(path_.c_str(), 0), 1);
        return CsFind(global_list->nodes, "saturn");
    }
    // The listed rows of a class.
    static std::vector<std::string> Named(const std::vector<UnkdevRow> &rows, const char *cls) {
        std::vector<std::string> names;
        for (const UnkdevRow &row : rows)
            if (row.device_class == cls) names.push_back(row.name);
        return names;
    }

    vtest::TempDir dir_;
    std::string path_;
};

TEST_F(UnknownDevices, AppendedRecordsTypeTheDiskOnTheNextReading) {
    CsNode *node = Read();
    ASSERT_NE(node, nullptr);
    std::vector<UnkdevRow> rows = unkdevListDevices(node);
    // The sample's processor and adapter are of no model the databases know.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "saturn");
    EXPECT_EQ(rows[0].device_class, "CPU");
    EXPECT_EQ(rows[1].name, "saturn_sd1");
    EXPECT_EQ(rows[1].device_class, "DISK");
    EXPECT_EQ(rows[2].name, "saturn$scsi0");
    EXPECT_EQ(rows[2].device_class, "SCSIAdapter");
    for (const UnkdevRow &row : rows) {
        EXPECT_EQ(row.vendor, "Unknown");
        EXPECT_EQ(row.type, "Unknown");
    }
    const std::size_t disk_row = 1;
    EXPECT_EQ(config_desc_exists, 0);

    // Typed in lower case, held upper case by the database.
    EXPECT_TRUE(unkdevApplyType(node, rows[disk_row], 3, "Seagate", "st39102lw -- Cheetah 9LP"));
    EXPECT_EQ(rows[disk_row].type, "ST39102LW");
    EXPECT_EQ(rows[disk_row].vendor, "Seagate");
    EXPECT_TRUE(Reported("WQH_DEV_DEFINED", "saturn_sd1"));
    auto *disk = static_cast<CsDisk *>(CsFind(node->disks, "saturn_sd1")->link);
    EXPECT_EQ(disk->Disk()->disk_type, LibGetDiskID("ST39102LW"));
    EXPECT_STREQ(disk->Disk()->vendor, "Seagate");

    // Rows left "Unknown" are not written: the declaration and one record.
    const std::string before = vtest::ReadFile(path_);
    ASSERT_EQ(unkdevAppendRecords(path_, rows, true), 1);
    EXPECT_TRUE(Reported("UPDATED_MERG", path_));
    std::string after = vtest::ReadFile(path_);
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    EXPECT_EQ(after.substr(before.size()), "21~36~950~951~952~953~954\n36~saturn_sd1~DISK~~Seagate~ST39102LW\n");
    // The processor and the adapter typed too, appended again without a
    // declaration.
    ASSERT_TRUE(unkdevApplyType(node, rows[0], 1, "Sun", "Sun-Fire-V440 -- Sun Fire V440"));
    ASSERT_TRUE(unkdevApplyType(node, rows[2], 11, "NCR", "53C94"));
    ASSERT_EQ(unkdevAppendRecords(path_, {rows[0], rows[2]}, false), 1);
    const std::string last = vtest::ReadFile(path_);
    EXPECT_EQ(last.substr(after.size()), "36~saturn~CPU~~Sun~Sun-Fire-V440\n36~saturn$scsi0~SCSIAdapter~~NCR~53C94\n");

    DiMergFile file;
    std::string error;
    ASSERT_TRUE(MergReadFile(path_.c_str(), &file, &error)) << error;
    std::vector<const DiMergRecord *> typed;
    for (const DiMergRecord &r : file.records)
        if (r.type == 36) typed.push_back(&r);
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[0]->text(950), "saturn_sd1");
    EXPECT_EQ(typed[0]->text(951), "DISK");
    EXPECT_EQ(typed[0]->text(952), "");
    EXPECT_EQ(typed[0]->text(953), "Seagate");
    EXPECT_EQ(typed[0]->text(954), "ST39102LW");

    // The next reading types the disk: it is listed no more, and a further
    // append writes records only.
    CsMeasuredReset();
    CsModelReset();
    node = Read();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(config_desc_exists, 1);
    // Nothing is left to list: the form would not open.
    EXPECT_TRUE(unkdevListDevices(node).empty());
    EXPECT_GT(node->cpu_model, 0);
    EXPECT_GT(static_cast<CsDisk *>(CsFind(node->disks, "saturn_sd1")->link)->Disk()->disk_type, 0);
}

TEST_F(UnknownDevices, ADiskServersTypeIsReadBack) {
    CsNode *node = Read();
    ASSERT_NE(node, nullptr);
    auto *server = static_cast<CsServer *>(node->servers->link);
    const std::string name = server->name;
    const std::string measured = server->Server()->server_model;
    server->Server()->server_model[0] = '\0';
    std::vector<UnkdevRow> rows = unkdevListDevices(node);
    auto row = std::find_if(rows.begin(), rows.end(), [](const UnkdevRow &r) { return r.device_class == "HSC"; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->name, name);
    ASSERT_TRUE(unkdevApplyType(node, *row, 2, "DEC", "HSJ50 -- StorageWorks"));
    EXPECT_STREQ(server->Server()->server_model, "HSJ50");
    EXPECT_STREQ(server->Server()->vendor, "DEC");
    ASSERT_EQ(unkdevAppendRecords(path_, {*row}, true), 1);
    EXPECT_NE(vtest::ReadFile(path_).find("36~" + name + "~HSC~~DEC~HSJ50\n"), std::string::npos);

    CsMeasuredReset();
    CsModelReset();
    node = Read();
    ASSERT_NE(node, nullptr);
    server = static_cast<CsServer *>(node->servers->link);
    EXPECT_NE(measured, "HSJ50");
    EXPECT_STREQ(server->Server()->server_model, "HSJ50");
    EXPECT_STREQ(server->Server()->vendor, "DEC");
    EXPECT_STREQ(server->Server()->host_kind, "HS");
}

TEST_F(UnknownDevices, AFailedAppendLeavesTheFileAsItWas) {
    CsNode *node = Read();
    ASSERT_NE(node, nullptr);
    std::vector<UnkdevRow> rows = {{"saturn_sd1", "DISK", "Seagate", "ST39102LW"}};
    const std::string before = vtest::ReadFile(path_);
    {
        // A file that cannot grow: the full disk's stand-in.
        vtest::FileSizeLimit limit(before.size());
        EXPECT_EQ(unkdevAppendRecords(path_, rows, true), 0);
    }
    EXPECT_TRUE(Reported("NOWRITE", path_));
    EXPECT_EQ(vtest::ReadFile(path_), before);
    EXPECT_EQ(vtest::DirNames(dir_.path()), std::vector<std::string>{"saturn.merg"});
    {
        // A read-only folder: no new file can be made beside the old one.
        mtest::Messages().clear();
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
        vtest::NoPermissionOverrides as_anyone;
        EXPECT_EQ(unkdevAppendRecords(path_, rows, true), 0);
    }
    ::chmod(dir_.path().c_str(), 0755);
    EXPECT_TRUE(Reported("NOWRITE", path_));
    EXPECT_EQ(vtest::ReadFile(path_), before);
    EXPECT_EQ(vtest::DirNames(dir_.path()), std::vector<std::string>{"saturn.merg"});
    EXPECT_EQ(unkdevAppendRecords(dir_.file("missing.merg"), rows, true), 0);
    EXPECT_TRUE(Reported("NOWRITE", "missing.merg"));
}

TEST_F(UnknownDevices, NamesFollowTheMergTextRule) {
    Read();
    const std::vector<UnkdevRow> rows = {
        {"disk~one", "DISK", "Ven\\dor", "ST39102LW"},
        {"saturn_sd2", "DISK", "Seagate", "Unknown"},
        {"saturn_sd0", "DISK", "", "ST39102LW"},
        {"saturn", "CPU", "Sun", "Unknown model"},
    };
    const std::string before = vtest::ReadFile(path_);
    ASSERT_EQ(unkdevAppendRecords(path_, rows, false), 1);
    EXPECT_EQ(vtest::ReadFile(path_).substr(before.size()), "36~disk^one~DISK~~Ven^dor~ST39102LW\n");
}

TEST_F(UnknownDevices, SelectionsOfOneClassOnly) {
    const std::vector<UnkdevRow> rows = {{"n", "CPU"}, {"d1", "DISK"}, {"d2", "DISK"}, {"a", "SCSIAdapter"}};
    struct Case {
        std::vector<int> selected;
        int code;
        bool refused;
    };
    for (const Case &c : {Case{{0}, 1, false}, Case{{1, 2}, 3, false}, Case{{3}, 11, false},
                          Case{{0, 1}, -1, true}, Case{{2, 3}, -1, true}, Case{{}, -1, false}}) {
        mtest::Messages().clear();
        EXPECT_EQ(unkdevSelectionCode(rows, c.selected), c.code);
        EXPECT_EQ(Reported("DEVICE_CLASS_SELECT"), c.refused);
    }
    for (int i = 0; dev_type[i]; ++i) EXPECT_EQ(unkdevClassCode(dev_type[i]), dev_const[i]);
    EXPECT_EQ(unkdevClassCode("TAPE"), -1);
    EXPECT_STREQ(unkdevAdapterClass(7), "ETHERNETAdapter");
    EXPECT_EQ(unkdevAdapterClass(3), nullptr);
}

TEST_F(UnknownDevices, ChoosingTheSameCpuTwiceDoesNotCompound) {
    CsNode *node = Read();
    ASSERT_NE(node, nullptr);
    vtest::AddClassDef("Work");
    CsClass *cls = vtest::AddClassOn(node, "Work");
    cls->w.cpu_time = 10.0;
    ASSERT_EQ(node->cpu_model, 0);
    auto rating = [&](const char *model) {
        const CsCpuNode cpu{node->os_type, LibGetCpuModel(node->os_version, model, -1, node->name, node->os_type)};
        return LibNormalizeCpu(&cpu, 1.0);
    };
    const CsCpuNode unknown{node->os_type, 0};
    const double base = LibNormalizeCpu(&unknown, 1.0);
    ASSERT_GT(base, 0.0);
    // The measured node's model declared: its processor time is kept (the
    // normalised figure follows the rating), and the user is told.
    UnkdevRow row{"saturn", "CPU"};
    mtest::Messages().clear();
    ASSERT_TRUE(unkdevApplyType(node, row, 1, "Sun", "Sun-Fire-V440"));
    EXPECT_TRUE(Reported("CPU_MODEL_DECLARED", "saturn"));
    const double once = cls->w.cpu_time;
    const int chosen = node->cpu_model;
    EXPECT_GT(chosen, 0);
    EXPECT_NEAR(once, 10.0 * rating("Sun-Fire-V440") / base, 1e-9);
    EXPECT_NEAR(CsUnnormalizeCpu(node, cls, once), 10.0 / base, 1e-9);
    ASSERT_TRUE(unkdevApplyType(node, row, 1, "Sun", "Sun-Fire-V440"));
    EXPECT_DOUBLE_EQ(cls->w.cpu_time, once);
    EXPECT_EQ(node->cpu_model, chosen);
    // Another model: the normalised demand stays, its time goes by the
    // ratings.
    mtest::Messages().clear();
    ASSERT_TRUE(unkdevApplyType(node, row, 1, "Sun", "Sun-Fire-V240"));
    EXPECT_FALSE(Reported("CPU_MODEL_DECLARED"));
    EXPECT_DOUBLE_EQ(cls->w.cpu_time, once);
    EXPECT_NEAR(CsUnnormalizeCpu(node, cls, once), 10.0 / base * rating("Sun-Fire-V440") / rating("Sun-Fire-V240"),
                1e-9);
    const int now = node->cpu_model;

    mtest::Messages().clear();
    UnkdevRow other{"saturn", "CPU"};
    EXPECT_FALSE(unkdevApplyType(node, other, 1, "Sun", "no-such-cpu"));
    EXPECT_TRUE(Reported("WQH_UNKNOWN_DEV", "no-such-cpu"));
    EXPECT_EQ(other.type, "Unknown");
    EXPECT_EQ(node->cpu_model, now);

    // An adapter of no known model: listed by its bus, typed in lower case.
    auto *adapter = static_cast<CsAdapter *>(CsFind(node->adapters, "saturn$scsi0")->link);
    std::vector<UnkdevRow> rows = unkdevListDevices(node);   // the disk, the adapter
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].device_class, "SCSIAdapter");
    EXPECT_FALSE(unkdevApplyType(node, rows[1], 11, "DEC", "KZ-NONE"));
    EXPECT_TRUE(Reported("WQH_UNKNOWN_DEV", "KZ-NONE"));
    EXPECT_TRUE(unkdevApplyType(node, rows[1], 11, "DEC", "kzpba -- Ultra Wide SCSI for PCI"));
    EXPECT_EQ(rows[1].type, "kzpba");   // as typed: the adapter tables ignore case
    EXPECT_EQ(adapter->Adapter()->adapter_type, 3);
    EXPECT_STREQ(adapter->Adapter()->vendor, "DEC");
}

}  // namespace
