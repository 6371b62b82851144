// The Device Statistics window without a display: the rows a record shows
// and their texts, the masks by view, the attribute labels' texts, the
// names of the OS and disk-set menus, the lists of the type forms, and
// applying edits to the model (every change checked before any is made).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_session.h"
#include "di_refdb.h"
#include "lib_codes.h"
#include "lib_settings.h"
#include "model_builders.h"
#include "pl_view.h"
#include "view_fixture.h"

namespace {

using vtest::Reported;

// A mask holds one bit per row in 32-bit words, so row 34 is bit 2 of word 1. The rows come out in
// ascending order, and the expected lists in the tests must be written that way too.
std::vector<int> RowsOf(const VwMask &mask) {
    std::vector<int> rows;
    for (int r = 0; r < VW_ATTRIBUTES; ++r)
        if (mask[static_cast<std::size_t>(r / 32)] & (1u << (r % 32))) rows.push_back(r);
    return rows;
}

// "caption=value" of each line of the items, headings as "[text]" and
// separators as "--".
std::vector<std::string> Lines(const VwStatsObject &stats) {
    // A caption yields no line of its own: it is held until a value item follows and is joined to
    // it there. It is not cleared afterwards, so several values behind one caption would all carry
    // it.
    std::vector<std::string> lines;
    std::string caption;
    for (const VwStatsItem &item : stats.items) {
        switch (item.item_type) {
        case VW_ITEM_HEADING: lines.push_back("[" + item.text + "]"); break;
        case VW_ITEM_SEPARATOR: lines.push_back("--"); break;
        case VW_ITEM_CAPTION: caption = item.text; break;
        default: lines.push_back(caption + "=" + item.text); break;
        }
    }
    return lines;
}

// The tests share the global stats_obj: Show fills it from a record, Type alters single items of
// it, and VwApplyStatsItems then writes the changes back. Type and apply therefore act on whatever
// record was shown last.
class StatsItemsTest : public vwtest::StoreViewTest {
  protected:
    // The base class goes first. The modified flag is cleared last, so that nothing done during
    // the setup can leave it raised for the tests that read it.
    void SetUp() override {
        StoreViewTest::SetUp();
        LibResourceDefaults();
        // Views are numbered from 1, hence the loop bounds. With the customized masks emptied, the
        // row lists expected below do not depend on a user's selection of rows.
        for (int v = 1; v <= VW_VIEWS; ++v) DrawLib[static_cast<std::size_t>(v)].customize_masks = {};
        stats_obj = VwStatsObject{};
        SetConfigModified(0);
    }
    // The items are dropped before the base class tears down. The disk and CPU databases, which
    // one of the tests loads, are reset afterwards so that the next test does not find them
    // filled.
    void TearDown() override {
        stats_obj = VwStatsObject{};
        StoreViewTest::TearDown();
        CsResetDiskDb();
        CsResetCpuDb();
    }
    // The window's items for the record as the view shows it.
    static std::vector<std::string> Show(LibStorageRecord *record, int kind, int view) {
        // VwStatsMask takes the view before the kind, while Show itself takes the kind before the
        // view; both are plain ints, so the compiler won't notice a swap.
        VwBuildStatsItems(&stats_obj, VwStatsMask(view, kind), record, kind);
        return Lines(stats_obj);
    }
    // Types a text into a row's value item.
    static void Type(int row, const std::string &text) {
        // Caption, heading and separator items are passed over, so the text lands in the first
        // item that holds a value for the row.
        for (VwStatsItem &item : stats_obj.items)
            if (item.attribute == row && item.item_type != VW_ITEM_CAPTION && item.item_type != VW_ITEM_HEADING &&
                item.item_type != VW_ITEM_SEPARATOR) {
                item.text = text;
                // The flag is set by hand as no widget is there to do it; the text alone would not
                // mark the item as edited.
                item.changed = true;
                return;
            }
        // A row that the current mask doesn't show is a mistake in the test itself. It is recorded
        // as a failure instead of leaving the edit silently undone.
        ADD_FAILURE() << "no item of row " << row;
    }
};

TEST_F(StatsItemsTest, MasksByViewAndKind) {
    // The expected rows depend on these scopes. With the I/O scope in the system view an adapter
    // gets rows 64 to 67 besides 0 and 11, while in the secondary I/O view it has just 0 and 11.
    DrawLib[VW_SYSTEM_VIEW].scope = VW_SCOPE_SYSTEMS | VW_SCOPE_IO;
    DrawLib[VW_IO_VIEW].scope = VW_SCOPE_IO;
    struct Case {
        int view, kind;
        std::vector<int> rows;
    };
    // Each list is the complete mask, so a row too many fails as well as one missing. The empty
    // list is a real expectation: that kind has no rows in the client/server view.
    const Case cases[] = {
        {VW_NETWORK_VIEW, VW_MAINFRAME, {0, 3, 4, 5, 6, 32, 34, 59, 64, 65, 66, 67, 73}},
        {VW_NETWORK_VIEW, VW_ETHERNET, {0, 8, 51, 52, 53, 54, 62, 64, 65, 66, 67, 68}},
        // A storage controller of the network view takes the system view's rows too.
        {VW_NETWORK_VIEW, VW_HSC, {0, 7, 64, 65, 66, 67, 68}},
        {VW_IO_VIEW, VW_DISK, {0, 13, 14, 15, 16, 42, 43, 45, 46, 60, 64, 65, 66, 67, 68, 74, 75}},
        // The system view with its I/O scope merges the I/O view's node rows.
        {VW_SYSTEM_VIEW, VW_WORKSTATION, {0, 3, 4, 5, 6, 32, 34, 59, 64, 65, 66, 67, 73}},
        {VW_SYSTEM_VIEW, VW_ADAPTER, {0, 11, 64, 65, 66, 67}},
        {VW_SECONDARY_IO_VIEW, VW_ADAPTER, {0, 11}},
        {VW_NETWORK_VIEW, VW_PC_GROUP, {0, 17, 34, 66, 67}},
        {VW_CLIENT_SERVER_VIEW, VW_SSERVER, {}},
        {VW_IO_VIEW, VW_MAINFRAME, {0, 3, 4, 5, 6, 69, 70, 71, 72}},
    };
    for (const Case &c : cases) EXPECT_EQ(RowsOf(VwStatsMask(c.view, c.kind)), c.rows) << c.view << " " << c.kind;
    struct Group {
        int kind, group;
    };
    // Several kinds share a group, such as disk and tape in 4. The object gets nothing but its
    // kind here, so the group has to follow from the kind alone.
    for (Group g : {Group{VW_ETHERNET, 0}, {VW_CHANNEL, 0}, {VW_HSC, 2}, {VW_KIND_10, 5}, {VW_DISK, 4},
                    {VW_TAPE, 4}, {VW_BROUTER, 3}, {VW_MAINFRAME, 1}, {VW_SSERVER, 1}}) {
        VwObject object;
        object.kind = g.kind;
        EXPECT_EQ(VwGetMaskType(&object), g.group) << g.kind;
    }
}

TEST_F(StatsItemsTest, NodeLinesInMegabytesAndTheirOsNames) {
    CsNode *venus = vtest::AddNode("venus", 11);
    // Memory is stored in units of which 2048 make a megabyte, so 8192 must be shown as 4.000.
    venus->total_memory = 8192;
    venus->ncpu = 2;
    venus->node_users = 12.5;
    venus->cpu_util = 42.125;
    std::snprintf(venus->os_version, sizeof venus->os_version, "%s", "5.10");
    const std::vector<std::string> lines = Show(venus, VW_MAINFRAME, VW_NETWORK_VIEW);
    // The first four lines are compared as a block, which fixes their order; the lines after them
    // are mostly looked up wherever they stand.
    const std::vector<std::string> head(lines.begin(), lines.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::string>{"[Device Data]", "Name=venus", "OS=Sun Solaris", "OS Version=5.10"}));
    auto has = [&](const std::string &line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // Figures have three decimals and are padded to six characters: 4 becomes " 4.000" with a
    // leading blank, 12.5 becomes "12.500". The blank is part of the expected text.
    for (const char *line : {"Number Of CPUs=2", "Memory Size (MB)= 4.000", "Number Of Users=12.500", "--",
                             "[Output Statistics]", "Utilization (%)=42.125"})
        EXPECT_TRUE(has(line)) << line;
    EXPECT_EQ(lines.back(), "Memory Util (%)= 0.000");
    // Value items of the output group are read-only, the others editable.
    for (const VwStatsItem &item : stats_obj.items)
        if (item.item_type != VW_ITEM_CAPTION && item.item_type != VW_ITEM_HEADING &&
            item.item_type != VW_ITEM_SEPARATOR) {
            // Rows from 64 up are results of the model and have state 0, which is read-only; the
            // rows below 64 that a node shows have state 1.
            EXPECT_EQ(item.state, item.attribute >= 64 ? 0 : 1) << item.attribute;
        }

    struct Os {
        int code;
        const char *shown;
    };
    // The mapping from code to text is not one to one: 10 and 11 both give Sun Solaris, and the
    // unknown code 99 falls back to the same text as 2.
    for (Os os : {Os{3, "HP Tru64 UNIX"}, {10, "Sun Solaris"}, {11, "Sun Solaris"}, {1, "OpenVMS VAX"},
                  {17, "OpenVMS IA64"}, {16, "Linux"}, {18, "ESX"}, {15, "Windows NT Intel"}, {2, "OpenVMS Alpha"},
                  {99, "OpenVMS Alpha"}}) {
        // The text is asked for directly from the record, so the window's items need not be
        // rebuilt for each code.
        venus->os_type = os.code;
        EXPECT_EQ(VwStatsValueText(venus, VW_MAINFRAME, 3), os.shown) << os.code;
    }
    // Every menu name stands for its own code; other texts for none.
    for (const char *name : vw_os_menu_names) EXPECT_STREQ(VwOsMenuName(VwOsCodeOfName(name)), name);
    // Names can be recognized without being the text shown for their code: "Digital Unix" gives 3,
    // which the table above shows as HP Tru64 UNIX. "LINUX" shows that case doesn't matter.
    EXPECT_EQ(VwOsCodeOfName("Digital Unix"), 3);
    EXPECT_EQ(VwOsCodeOfName("SunOS"), 11);
    EXPECT_EQ(VwOsCodeOfName("LINUX"), 16);
    EXPECT_EQ(VwOsCodeOfName("Plan 9"), 0);
    // A missing name gives -1 and an unknown one 0, so a caller can tell the two apart.
    EXPECT_EQ(VwOsCodeOfName(nullptr), -1);
    // A PC group counts clients.
    EXPECT_EQ(VwStatsCaption(venus, VW_PC_GROUP, 34), "No of Clients");
    EXPECT_EQ(VwStatsCaption(venus, VW_MAINFRAME, 34), "Number Of Users");
}

TEST_F(StatsItemsTest, DiskLinesInsideAndOutsideADiskSet) {
    CsNode *venus = vtest::AddNode("venus", 11);
    vtest::AddDiskOn(venus, "d1");
    vtest::AddDiskOn(venus, "set0");
    vtest::AddDiskOn(venus, "d2");
    CsDisk *d1 = CsFind(cur_list->disks, "d1");
    CsDisk *set = CsFind(cur_list->disks, "set0");
    CsDisk *d2 = CsFind(cur_list->disks, "d2");
    ASSERT_TRUE(d1 && set && d2);
    // The master comes first and the new member second. Type and chunk size are then set on the
    // master only, so whatever d2 shows of them later must have been taken from there.
    ASSERT_EQ(LibDisksetAdd(set, d2), 1);
    set->Disk()->diskset_type = 3;
    set->Disk()->chunk_size = 64;
    DrawLib[VW_IO_VIEW].scope = VW_SCOPE_IO;

    // Outside a set: no chunk size; the type "None".
    std::vector<std::string> lines = Show(d1, VW_DISK, VW_IO_VIEW);
    // The lambda holds a reference to lines, so it looks into the current list each time lines is
    // assigned anew below.
    auto has = [&](const std::string &line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("Diskset Type=None"));
    EXPECT_TRUE(has("Mscp Servers=venus"));
    EXPECT_TRUE(has("Node View=Global"));
    // rfind with position 0 can match at the start of the text only, which makes it a test for a
    // prefix.
    for (const std::string &line : lines) EXPECT_EQ(line.rfind("Chunk Size", 0), std::string::npos) << line;
    // Its items: option menus for the set type, scope and server, a type
    // button for the disk type.
    std::vector<std::pair<int, int>> kinds;
    // Captions carry the same row number as their values and have to be skipped, or each row would
    // appear twice in the list.
    for (const VwStatsItem &item : stats_obj.items)
        if (item.attribute >= 13 && item.attribute <= 16 && item.item_type != VW_ITEM_CAPTION)
            kinds.emplace_back(item.attribute, item.item_type);
    EXPECT_EQ(kinds, (std::vector<std::pair<int, int>>{{13, VW_ITEM_OPTION},
                                                       {14, VW_ITEM_TYPE_BUTTON},
                                                       {15, VW_ITEM_OPTION},
                                                       {16, VW_ITEM_OPTION}}));

    // A member shows its master's type and chunk.
    lines = Show(d2, VW_DISK, VW_IO_VIEW);
    EXPECT_TRUE(has("Diskset Type=Stripe"));
    EXPECT_TRUE(has("Chunk Size (blks)=64"));
    // The same items are reused by order for the next record.
    const VwStatsItem *first = &stats_obj.items.front();
    Show(d1, VW_DISK, VW_IO_VIEW);
    // The address is compared, not the content: rebuilding for another record must fill the
    // existing items again rather than create new ones, even though d1 has no chunk size line and
    // d2 has one.
    EXPECT_EQ(&stats_obj.items.front(), first);

    // Without a serving server neither scope nor server lines.
    d1->owner = nullptr;
    lines = Show(d1, VW_DISK, VW_IO_VIEW);
    for (const std::string &line : lines) {
        EXPECT_EQ(line.rfind("Node View", 0), std::string::npos);
        EXPECT_EQ(line.rfind("Mscp Servers", 0), std::string::npos);
    }
}

TEST_F(StatsItemsTest, NetLinesOfEachType) {
    CsNode *venus = vtest::AddNode("venus", 11);
    // Adding an adapter that names a net also creates the net, which is why lan0 can be found
    // right after this without having been added itself.
    ASSERT_EQ(LibAddAdapter(venus, "venus$eth0", nullptr, "lan0", LIB_NET_ETHERNET), 1);
    CsNet *net = CsFind(cur_list->nets, "lan0");
    ASSERT_NE(net, nullptr);
    net->Net()->speed = 100.0;
    net->Net()->attached_nodes = 1;
    net->Net()->length = 2.5;
    struct Case {
        int type;
        const char *name;
        const char *length_caption;
    };
    const Case cases[] = {{LIB_NET_ETHERNET, "ETHERNET", "Wire Length (km)"}, {LIB_NET_FDDI, "FDDI", "Wire Length (km)"},
                          {LIB_NET_TOKENRING, "TOKENRING", "Wire Length (km)"}, {LIB_NET_CI, "CI", "Wire Length (km)"},
                          {LIB_NET_POINT, "POINT", "Propagation (ms)"},         {LIB_NET_SCSI, "SCSI", "Wire Length (km)"},
                          {LIB_NET_FC, "FC", "Wire Length (km)"}};
    // The kind passed to Show stays VW_ETHERNET throughout; the name and the length caption have
    // to come from net_type in the record.
    for (const Case &c : cases) {
        net->Net()->net_type = c.type;
        const std::vector<std::string> lines = Show(net, VW_ETHERNET, VW_NETWORK_VIEW);
        // The first nine lines are fixed in text and order. The tenth is checked apart because its
        // caption varies: a POINT net shows the same stored 2.5 as a propagation time in
        // milliseconds instead of a length.
        const std::vector<std::string> data(lines.begin(), lines.begin() + 9);
        EXPECT_EQ(data, (std::vector<std::string>{"[Device Data]", "Name=lan0", std::string("Type=") + c.name, "--",
                                                  "[Input Statistics]", "Total Nodes=1", "Base Load (Mb/sec)= 0.000",
                                                  "Bandwidth (Mb/sec)=100.000", "Threshold (%)= 0.000"}))
            << c.name;
        EXPECT_EQ(lines[9], std::string(c.length_caption) + "= 2.500") << c.name;
    }
    // The net type is shown, never edited in place; the figures are edited.
    for (const VwStatsItem &item : stats_obj.items) {
        // The items examined here are those left by the last case of the loop above.
        if (item.item_type == VW_ITEM_CAPTION || item.item_type == VW_ITEM_HEADING) continue;
        if (item.attribute == 8) {
            EXPECT_EQ(item.item_type, VW_ITEM_TEXT);
            EXPECT_EQ(item.state, 0);
        } else if (item.attribute >= 51 && item.attribute <= 62) {
            EXPECT_EQ(item.state, 1) << item.attribute;
        }
    }
    // A typed bus type among those a bus may take.
    Show(net, VW_ETHERNET, VW_NETWORK_VIEW);
    // The function gets a text and no net, so the window must have been built for the net
    // beforehand. Surrounding blanks and lower case are accepted, and the net, last set to FC,
    // changes at once without an apply.
    EXPECT_EQ(VwMotifValidateNetType(" scsi ", nullptr), 1);
    EXPECT_EQ(net->Net()->net_type, LIB_NET_SCSI);
    // TOKENRING can be displayed, as the cases above show, but it can't be typed for this net. The
    // refusal leaves the type at the SCSI set just before.
    EXPECT_EQ(VwMotifValidateNetType("TOKENRING", nullptr), 0);
    EXPECT_TRUE(Reported("UNKNOWN_NET_TYPE"));
    EXPECT_EQ(net->Net()->net_type, LIB_NET_SCSI);

    // A bridge/router's packet rate has no field in the model: read-only,
    // and a change typed into it is not applied.
    auto *bridge =
        static_cast<CsBrouter *>(LibAdd(&cur_list, nullptr, nullptr, nullptr, BROUTER_RECORD, "br0", 0, 0, nullptr));
    ASSERT_NE(bridge, nullptr);
    Show(bridge, VW_BROUTER, VW_NETWORK_VIEW);
    bool seen = false;
    for (VwStatsItem &item : stats_obj.items)
        if (item.attribute == 55 && item.item_type == VW_ITEM_TEXT) {
            seen = true;
            EXPECT_EQ(item.state, 0);
            // The change is forced into the item although its state is 0, which shows that the
            // apply itself ignores this row and does not lean on the window to block typing.
            item.text = "12";
            item.changed = true;
        }
    EXPECT_TRUE(seen);
    // Adding the bridge may have touched the flag. Cleared here, it speaks for the apply alone.
    SetConfigModified(0);
    // An ignored change is no refusal: the answer is still 1, with the configuration left
    // unmodified.
    EXPECT_EQ(VwApplyStatsItems(&stats_obj), 1);
    EXPECT_EQ(CsConfigModified(), 0);
}

TEST(StatsLabels, AttributeTexts) {
    struct Case {
        double results[5];
        int attribute;
        const char *text;
    };
    // Attributes 1 to 4 read results[attribute - 1]. The response time in results[3] is in
    // milliseconds and switches to seconds only above 1000: 1500 gives "1.50 s", while exactly
    // 1000 stays "1000.00 ms". Attribute 5 shows the type name with a trailing blank, and 7 falls
    // back to "0.00".
    const Case cases[] = {
        {{42.5, 1.25, 30.0, 1500.0, 2.0}, 1, "42.50 %"},  {{42.5, 1.25, 30.0, 1500.0, 2.0}, 2, "1.25"},
        {{42.5, 1.25, 30.0, 1500.0, 2.0}, 3, "30.00 /s"}, {{42.5, 1.25, 30.0, 1500.0, 2.0}, 4, "1.50 s"},
        {{0, 0, 0, 1000.0, 0}, 4, "1000.00 ms"},          {{0, 0, 0, 12.345, 0}, 4, "12.35 ms"},
        {{0, 0, 0, 0, 0}, 5, "RZ26 "},                    {{0, 0, 0, 0, 0}, 7, "0.00"},
    };
    for (const Case &c : cases) EXPECT_EQ(VwAttributeLabelText(c.results, c.attribute, "RZ26"), c.text) << c.text;
    // Without results the text is a bare "0.00", even for attribute 1, which otherwise ends in a
    // percent sign.
    EXPECT_EQ(VwAttributeLabelText(nullptr, 1, ""), "0.00");
}

TEST_F(StatsItemsTest, DisksetMenuAndItsChecks) {
    EXPECT_EQ(vw_diskset_menu_names.front(), std::string("None"));
    // Every name offered in the menu must be one that the encoder knows, or choosing it would give
    // an invalid type.
    for (const char *name : vw_diskset_menu_names) EXPECT_GE(LibEncodeDiskSetType(name), 0) << name;
    struct Case {
        int type, members, answer;
        const char *key;
    };
    // The second figure is the number of members, with -1 standing for a disk that is itself a
    // member. Type 0 is "None": it is refused for a master with 2 members and allowed for a disk
    // with 0.
    const Case cases[] = {{-1, 0, 0, "INVALID_DISKTYPE"}, {3, -1, 0, "ONLY_MASTER_TYPE"},
                          {0, 2, 0, "MASTER_TYPE_NONE"},  {5, 2, 1, ""},
                          {0, 0, 1, ""}};
    for (const Case &c : cases) {
        // Messages pile up across the cases; without clearing them, an earlier case's message
        // could satisfy a later check.
        vtest::Messages().clear();
        EXPECT_EQ(CanChangeDisksetType(c.type, c.members), c.answer) << c.type << " " << c.members;
        if (*c.key) {
            EXPECT_TRUE(Reported(c.key)) << c.key;
        } else {
            EXPECT_TRUE(vtest::Messages().empty());
        }
    }
}

TEST_F(StatsItemsTest, TypeFormsOfferEveryEntryAndFindTypedModels) {
    struct Table {
        int kind;
        const DevModelEntry *table;
        std::int64_t count;
    };
    const Table tables[] = {{2, dec_hsc_info, no_dec_hsc},       {5, dec_ci_adapter, no_dec_ci},
                            {6, dec_dssi_adapter, no_dec_dssi},   {7, dec_fddi_adapter, no_dec_fddi},
                            {8, dec_ni_adapter, no_dec_ni},       {10, dec_mc_adapter, no_dec_mc},
                            {11, dec_scsi_adapter, no_dec_scsi},  {12, dec_brs_device, no_dec_brs},
                            {13, dec_gsmi_adapter, no_dec_gsmi},  {14, dec_fc_adapter, no_dec_fc}};
    for (const Table &t : tables) {
        ASSERT_GT(t.count, 0) << t.kind;
        // The tables are counted from 1, so the entry at index count is the last valid one and not
        // one past the end. Looking for it catches a list that stops an entry short.
        const DevModelEntry &last = t.table[t.count];
        const std::vector<std::string> vendors = VwDeviceVendors(t.kind);
        ASSERT_NE(std::find(vendors.begin(), vendors.end(), last.vendor), vendors.end()) << t.kind;
        const std::vector<std::string> models = VwDeviceModels(t.kind, last.vendor);
        ASSERT_FALSE(models.empty());
        EXPECT_EQ(models.front(), "UNKNOWN");
        // The form shows "model -- name", or the model alone when the name is empty.
        const std::string text = *last.name ? std::string(last.model) + " -- " + last.name : last.model;
        EXPECT_NE(std::find(models.begin(), models.end(), text), models.end()) << t.kind << " " << text;
    }
    // The disk database and a CPU database.
    ASSERT_EQ(CsCreateDiskDbList(), 1);
    // The disk database is counted from 1 as well, and is indexed only after CsCreateDiskDbList
    // has filled it.
    const DiskDbEntry &disk = new_disk_db[no_disks_indb];
    const std::vector<std::string> disks = VwDeviceModels(3, disk.vendor ? disk.vendor : "");
    const std::string disk_text =
        disk.comment && *disk.comment ? std::string(disk.model) + " -- " + disk.comment : disk.model;
    EXPECT_NE(std::find(disks.begin(), disks.end(), disk_text), disks.end()) << disk_text;
    // The CPU list depends on the operating system: 11 is the OS code for which the vendor
    // information is set and the list created, and it also indexes the database and its count.
    VwSetVendorCpuInfo(11);
    ASSERT_EQ(CsCreateCpuList(11), 1);
    const CpuDbEntry &cpu = new_cpu_db[11][cpu_db_count[11]];
    const std::vector<std::string> cpus = VwDeviceModels(1, cpu.second ? cpu.second : "");
    // Only the start of the text is compared, so whatever the form adds behind the model name
    // doesn't matter here.
    EXPECT_NE(std::find_if(cpus.begin(), cpus.end(),
                           [&](const std::string &t) { return t.rfind(cpu.model, 0) == 0; }),
              cpus.end());
    // Nothing for kind 4 or outside the kinds.
    EXPECT_TRUE(VwDeviceModels(4, "").empty());
    EXPECT_TRUE(VwDeviceVendors(15).empty());

    const std::vector<std::string> list = {"UNKNOWN", "RZ26 -- 1 GB disk", "RZ28", "RA92"};
    // Matching is by prefix and ignores case, and the first hit wins: "rz2" fits entries 1 and 2
    // and gives 1. An empty text gives -1, although as a prefix it would fit every entry.
    EXPECT_EQ(VwFirstMatching(list, "rz2"), 1);
    EXPECT_EQ(VwFirstMatching(list, "RZ28"), 2);
    EXPECT_EQ(VwFirstMatching(list, "ra"), 3);
    EXPECT_EQ(VwFirstMatching(list, "x"), -1);
    EXPECT_EQ(VwFirstMatching(list, ""), -1);
}

TEST_F(StatsItemsTest, ApplyStoresTheChangedValues) {
    CsNode *venus = vtest::AddNode("venus", 11);
    venus->total_memory = 8192;
    Show(venus, VW_MAINFRAME, VW_NETWORK_VIEW);
    // The blanks around the number must be dropped. The 4.5 megabytes are stored as 4.5 * 2048 =
    // 9216, whereas the 300 typed into row 59 is stored unscaled.
    Type(32, " 4.5 ");
    Type(4, "V5.11");
    Type(3, "Linux");
    Type(59, "300");
    // Set to 1 beforehand so that the 0 afterwards proves that an applied change withdraws it.
    report_model_ok = 1;
    EXPECT_EQ(VwApplyStatsItems(&stats_obj), 1);
    EXPECT_EQ(report_model_ok, 0);
    EXPECT_EQ(venus->total_memory, 4.5 * 2048);
    EXPECT_STREQ(venus->os_version, "V5.11");
    EXPECT_EQ(venus->os_type, 16);
    EXPECT_EQ(venus->buffer_cache_size, 300.0);
    EXPECT_EQ(CsConfigModified(), 1);

    // Rename: the record's name; the disk server of the node's name too.
    vtest::AddController(venus);
    Show(venus, VW_MAINFRAME, VW_NETWORK_VIEW);
    Type(0, "jupiter");
    EXPECT_EQ(VwApplyStatsItems(&stats_obj), 1);
    EXPECT_STREQ(venus->name, "jupiter");
    // The server is looked up by the new name, so it is found only if the rename reached the
    // server list along with the node.
    EXPECT_NE(CsFind(cur_list->servers, "jupiter"), nullptr);
}

TEST_F(StatsItemsTest, ARefusedFieldAppliesNothing) {
    CsNode *venus = vtest::AddNode("venus", 11);
    venus->total_memory = 8192;
    vtest::AddDiskOn(venus, "d1");
    CsDisk *d1 = CsFind(cur_list->disks, "d1");
    struct Case {
        const char *what;
        LibStorageRecord *record;
        int kind;
        int row;
        std::string text;
        const char *key;
    };
    // The rows fail for different reasons: text that is blank or too long, numbers with a tail or
    // out of range (a service time of 0, a read fraction of 1.5), and well-formed values that the
    // model refuses, such as a name already in use.
    const Case cases[] = {
        {"an empty field", venus, VW_MAINFRAME, 59, "  ", "INVLD_INPUT"},
        {"no number", venus, VW_MAINFRAME, 59, "12x", "PINVDINP"},
        {"a negative real", venus, VW_MAINFRAME, 59, "-3", "PINVDINP"},
        {"an unknown OS", venus, VW_MAINFRAME, 3, "Plan 9", "UNKNOWN_OS"},
        {"a long OS version", venus, VW_MAINFRAME, 4, "V5.11-patched-long", "VW_TEXT_TOO_LONG"},
        {"a user count on a node without users", venus, VW_MAINFRAME, 34, "20", "CANT_ADD_USERS"},
        {"a disk renamed like a node", d1, VW_DISK, 0, "venus", "DEV_EXISTS"},
        {"a name beyond the store's room", d1, VW_DISK, 0, std::string(200, 'x'), "VW_TEXT_TOO_LONG"},
        {"an empty name", d1, VW_DISK, 0, " ", "INVLD_INPUT"},
        {"a service time with a tail", d1, VW_DISK, 45, "12abc", "PINVDINP"},
        {"a service time of 0", d1, VW_DISK, 45, "0", "PINVDINP"},
        {"a read fraction above 1", d1, VW_DISK, 46, "1.5", "PINVDINP"},
        {"an unknown disk type", d1, VW_DISK, 14, "NO-SUCH-DISK", "UNKNOWN_DISK"},
    };
    DrawLib[VW_IO_VIEW].scope = VW_SCOPE_IO;
    for (const Case &c : cases) {
        vtest::Messages().clear();
        SetConfigModified(0);
        Show(c.record, c.kind, c.kind == VW_DISK ? VW_IO_VIEW : VW_NETWORK_VIEW);
        // A valid change beside the refused one.
        Type(0, c.kind == VW_DISK && c.row != 0 ? "d9" : c.row == 0 ? c.text : "mars");
        // Where row 0 itself is under test, its text has been typed already and there is no second
        // change. Otherwise the valid new name stands beside the refused value and must not be
        // applied either.
        if (c.row != 0) Type(c.row, c.text);
        // Memory and OS are read before the apply, so the comparison holds whatever the node had
        // at that point.
        const double memory = venus->total_memory;
        const int os = venus->os_type;
        // The valid rename to "mars" or "d9" is what makes this strict: applying field by field
        // would change the name before reaching the refused row.
        EXPECT_EQ(VwApplyStatsItems(&stats_obj), 0) << c.what;
        EXPECT_TRUE(Reported(c.key)) << c.what;
        EXPECT_STREQ(venus->name, "venus") << c.what;
        EXPECT_STREQ(d1->name, "d1") << c.what;
        EXPECT_EQ(venus->total_memory, memory) << c.what;
        EXPECT_EQ(venus->os_type, os) << c.what;
        EXPECT_EQ(CsConfigModified(), 0) << c.what;
    }
}

TEST_F(StatsItemsTest, ServiceTimeAndUsersGoThroughTheModel) {
    CsNode *venus = vtest::AddNode("venus", 11);
    vtest::AddDiskOn(venus, "d1");
    CsDisk *d1 = CsFind(cur_list->disks, "d1");
    DrawLib[VW_IO_VIEW].scope = VW_SCOPE_IO;
    Show(d1, VW_DISK, VW_IO_VIEW);
    Type(45, "20");
    EXPECT_EQ(VwApplyStatsItems(&stats_obj), 1);
    // The service time is read back through the model's own function and not from a field, hence
    // the small tolerance.
    EXPECT_NEAR(CsGetDiskServ(d1, cur_list->disks), 20.0, 0.01);
    EXPECT_EQ(CsConfigModified(), 1);

    // The node needs users before their number can be changed; on one without users the same edit
    // is refused with CANT_ADD_USERS.
    venus->node_users = 10;
    Show(venus, VW_MAINFRAME, VW_NETWORK_VIEW);
    Type(34, "25");
    EXPECT_EQ(VwApplyStatsItems(&stats_obj), 1);
    EXPECT_EQ(venus->node_users, 25.0);
}


TEST_F(StatsItemsTest, TheServingServerInGlobalAndNodeScope) {
    CsNode *venus = vtest::AddNode("venus", 4);
    vtest::AddDiskOn(venus, "d1");
    CsDisk *d1 = CsFind(cur_list->disks, "d1");
    auto *other = static_cast<CsServer *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "hsc9", 0, 0, nullptr));
    ASSERT_TRUE(d1 && other);
    LibStorageRecord *own = d1->owner;
    ASSERT_NE(own, nullptr);
    // Global scope offers the disk's own server only.
    EXPECT_EQ(VwServerChoices("d1", nullptr, 1), std::vector<LibStorageRecord *>{own});
    DrawLib[VW_IO_VIEW].scope = VW_SCOPE_IO;
    Show(d1, VW_DISK, VW_IO_VIEW);
    vw_global_scope = 1;
    // The chosen server is passed as a record in the global optserver, besides the text typed into
    // row 16. Both are set after Show.
    optserver = other;
    Type(16, "hsc9");
    EXPECT_EQ(VwApplyStatsItems(&stats_obj), 1);
    EXPECT_EQ(d1->owner, other);

    // Venus's scope: its entry of the disk takes its (new) entry of another
    // server; the scenario's disk keeps its server.
    auto *third = static_cast<CsServer *>(
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SERVER_RECORD, "hsc8", 0, 0, nullptr));
    ASSERT_NE(third, nullptr);
    // Venus must not know hsc8 yet, so that the entry found after the apply can only have been
    // made by it.
    ASSERT_EQ(CsFind(venus->servers, "hsc8"), nullptr);
    Show(d1, VW_DISK, VW_IO_VIEW);
    vw_global_scope = 0;
    // With the global scope off, this node decides whose view of the disk is edited.
    vw_scope_node = venus;
    optserver = third;
    Type(16, "hsc8");
    EXPECT_EQ(VwApplyStatsItems(&stats_obj), 1);
    const CsNodeDisk *entry = CsFind(venus->disks, "d1");
    const CsNodeServer *server_entry = CsFind(venus->servers, "hsc8");
    ASSERT_TRUE(entry && server_entry);
    // The node's disk entry must point to the node's own server entry, not to the scenario's
    // server record in third.
    EXPECT_EQ(entry->owner, server_entry);
    // The node keeps a count beside the list of its server entries, and adding an entry has to
    // raise both.
    EXPECT_EQ(venus->server_entry_count, LibCount(venus->servers));
    EXPECT_EQ(d1->owner, other);
    // These globals outlive the test and the fixture here does not reset them, so they are put
    // back by hand.
    vw_global_scope = 1;
    vw_scope_node = nullptr;
    optserver = nullptr;
}

TEST_F(StatsItemsTest, DiskSetTypesOfAMasterAndAMember) {
    CsNode *venus = vtest::AddNode("venus", 11);
    vtest::AddDiskOn(venus, "set0");
    vtest::AddDiskOn(venus, "d2");
    CsDisk *set = CsFind(cur_list->disks, "set0");
    CsDisk *d2 = CsFind(cur_list->disks, "d2");
    ASSERT_EQ(LibDisksetAdd(set, d2), 1);
    set->Disk()->diskset_type = 3;
    // The set must count at least one member, or the change to "None" in the first case would be
    // allowed.
    ASSERT_GE(set->Disk()->diskset_size, 1);
    DrawLib[VW_IO_VIEW].scope = VW_SCOPE_IO;
    struct Case {
        CsDisk *disk;
        const char *type;
        int answer;
        const char *key;
        // The type expected on the master after the case, also where the member d2 is the disk
        // shown.
        int stored;
    };
    // The order matters because the set is shared: the first three cases expect the type to remain
    // 3, and the last one changes it to 12.
    const Case cases[] = {
        {set, "None", 0, "MASTER_TYPE_NONE", 3},
        {d2, "HBVS", 0, "ONLY_MASTER_TYPE", 3},
        {set, "Stripe", 1, "", 3},            // unchanged: nothing to check
        {set, "RAID5/HB", 1, "", 12},
    };
    for (const Case &c : cases) {
        vtest::Messages().clear();
        Show(c.disk, VW_DISK, VW_IO_VIEW);
        Type(13, c.type);
        EXPECT_EQ(VwApplyStatsItems(&stats_obj), c.answer) << c.type;
        if (*c.key) {
            EXPECT_TRUE(Reported(c.key)) << c.type;
        }
        EXPECT_EQ(set->Disk()->diskset_type, c.stored) << c.type;
    }
}


// A node 40 pixels square at (100, 100) with a bus below it, a disk to its
// right and a bus above it, each joined at a point of its edge.
TEST(StatsAdapters, TheConnectionAtTheEdgeUnderThePointer) {
    vwtest::Records records;
    vwtest::Table table;
    VwObject *node = records.Make(VW_MAINFRAME, "n1");
    VwObject *below = records.Make(VW_ETHERNET, "lan");
    VwObject *right = records.Make(VW_HSC, "hsc");
    VwObject *above = records.Make(VW_FDDI, "ring");
    // The objects are inserted at (0, 0) first and given their final places afterwards by writing
    // the coordinates directly.
    for (VwObject *o : {node, below, right, above}) VwInsertObject(o, table.get(), 0, 0);
    auto place = [](VwObject *o, int x, int y, int x2, int y2) {
        o->x = x, o->y = y, o->x2 = x2, o->y2 = y2, o->width = x2 - x, o->height = y2 - y;
    };
    place(node, 100, 100, 140, 140);
    place(below, 50, 200, 300, 210);
    place(right, 200, 100, 240, 140);
    place(above, 50, 20, 300, 30);
    VwConnectionObj *down = VwAllocateConnectionObj(node, below);
    *down = {125, 140, 125, 200, node, below, nullptr};
    VwConnectionObj *side = VwAllocateConnectionObj(node, right);
    *side = {140, 118, 200, 118, node, right, nullptr};
    // Here the node is the second object, so its end of the line is the second point, (112, 100).
    // In the other two connections it is the first, and both ways round must be found.
    VwConnectionObj *up = VwAllocateConnectionObj(above, node);
    *up = {112, 30, 112, 100, above, node, nullptr};
    struct Case {
        const char *where;
        int x, y;   // in the node's button
        VwConnectionObj *picked;
    };
    // The pointer is relative to the node's corner at (100, 100). So (24, 35) is (124, 135): 5
    // pixels above the bottom edge and 1 beside the line at x = 125. At (2, 35) the edge is as
    // near but the line is 23 pixels away, and (20, 20) is 20 pixels from every edge.
    const Case cases[] = {
        {"5 pixels inside the bottom edge, by the line down", 24, 35, down},
        {"the bottom edge far from the line", 2, 35, nullptr},
        {"the right edge by the line to the right", 36, 20, side},
        {"the top edge by the line up", 13, 3, up},
        {"the middle", 20, 20, nullptr},
    };
    for (const Case &c : cases) {
        XButtonEvent event{};
        event.x = c.x;
        event.y = c.y;
        EXPECT_EQ(VwGetAdapter(node, &event), c.picked) << c.where;
    }
    // Only nodes have adapters.
    XButtonEvent event{};
    // This is the position that picked the line down when asked of the node. The bus is joined by
    // that same line, yet the answer must be null.
    event.x = 24;
    event.y = 35;
    EXPECT_EQ(VwGetAdapter(below, &event), nullptr);
}

}  // namespace
