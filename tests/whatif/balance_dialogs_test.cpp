// The load balancing dialogs on the planner's windows: pending disk moves
// and edits applied whole, the disk dialog on the solved sample (a drag
// with the pointer, an even split, the save questions before a model run
// and before "Global Scope"), the user dialog's operations and its table
// window on two nodes.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cs_classify.h"
#include "cs_model.h"
#include "cs_session.h"
#include "di_export.h"
#include "model_builders.h"
#include "mx_lib.h"
#include "pl_balance.h"
#include "pl_devices.h"
#include "pl_whatif.h"
#include "planner_fixture.h"
#include "sample_files.h"
#include "table_ranges.h"
#include "test_support.h"
#include "xrt_graph.h"
#include "xrt_table.h"
#include "xrt_tools.h"

namespace {

using pltest::Messages;
using pltest::Reported;

// Index of the first message of the key whose text holds `part`; -1 none.
int MessageIndex(const std::string &key, const std::string &part = {}) {
    // Gives the position in recording order, so two results can be compared to tell which message
    // was reported first. The edit test uses this to check that the size message comes before the
    // visit message.
    for (std::size_t i = 0; i < Messages().size(); ++i)
        if (Messages()[i].key == key && Messages()[i].text.find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// The widget of that name in the application, or null.
Widget Anywhere(const char *pattern) { return XtNameToWidget(component[0].shell, pattern); }

// Selects the item of a list (only it) and runs nothing else.
void SelectOnly(Widget list, const char *text) {
    XmListDeselectAllItems(list);
    XmString s = XmStringCreateLocalized(const_cast<char *>(text));
    // The False keeps the list's selection callbacks from running. A test therefore has to call
    // the dialog's update or draw callback itself before the chart follows the new selection.
    XmListSelectItem(list, s, False);
    XmStringFree(s);
}

// A drag with the first button from the middle of a bar to `value`, through XTest.
void DragBar(Widget graph, int set, int point, double value) {
    Display *d = XtDisplay(graph);
    // Waiting events are handled before the layout is read, so that the rectangle belongs to the
    // chart as it now stands on the screen.
    mxtest::PumpPending();
    XrtRect bar;
    // A failed ASSERT in a helper returns from the helper alone. The calling test goes on, and
    // what it checks next then sees a chart that was not dragged.
    ASSERT_TRUE(XrtGraphLayout(graph).BarRect(0, set, point, &bar));
    XrtMapResult map;
    map.x = 0;
    map.y = value;
    // Turns the target value into a pixel row on the chart's first y scale. Only pix_y is used
    // afterwards; the pointer's column comes from the bar, so the x of 0 has no effect.
    XrtUnmap(graph, 1, &map);
    auto move = [&](int x, int y) {
        mxtest::PointerAt(graph, x, y);
        mxtest::PumpPending();
    };
    const int x = bar.x + bar.width / 2;
    // Starts two pixels below the top edge, so that the press lands inside the bar and not on its
    // border.
    const int y0 = bar.y + 2;
    // XTest events go to the window that is under the pointer, so the window holding the chart
    // must not be covered by another one.
    XRaiseWindow(d, XtWindow(XtParent(XtParent(graph))));
    move(x, y0);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    // Waits until the server has taken the button event; only then can the pump that follows find
    // what it caused.
    XSync(d, False);
    mxtest::PumpPending();
    // Moves in four equal steps, so the chart sees motion between press and release. From y0 = 100
    // to pix_y = 180 the stops are 120, 140, 160 and 180; the multiplication comes before the
    // division, so the last step lands exactly on the target.
    for (int i = 1; i <= 4; ++i) move(x, y0 + (map.pix_y - y0) * i / 4);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    mxtest::PumpPending();
}

// Starts editing a cell and puts the text in its field (not yet committed).
bool TypeInto(Widget table, int row, int column, const char *text) {
    // Starts at -1, a cell no caller asks for, so an unset position cannot be taken for the wanted
    // one.
    int r = -1, c = -1;
    // A refused edit keeps the editor in its cell.
    const bool there = XrtTblGetCurrentCell(table, &r, &c) && r == row && c == column && XrtTblGetTextField(table);
    // Traverses only when the editor is not already in the cell. After a refused edit the field is
    // still open there and is simply used again.
    if (!there && !XrtTblTraverseToCell(table, row, column)) return false;
    // The text field may only be ready after more events have run, so this polls until the current
    // cell is the wanted one and has a field.
    if (!mxtest::PumpUntil([&] {
            int r = -1, c = -1;
            return XrtTblGetCurrentCell(table, &r, &c) && r == row && c == column && XrtTblGetTextField(table);
        }))
        return false;
    // Writes the field directly, without key events. The cell keeps its old value until the caller
    // commits with XrtTblCommitEdit.
    XtVaSetValues(XrtTblGetTextField(table), XmNvalue, text, nullptr);
    return true;
}

// The open print dialog offers `name`; its OK, pressed in a fresh folder,
// writes that file there.
void ExpectPrinted(const char *name) {
    mxtest::PumpPending();
    Widget text = Anywhere("*fileText");
    ASSERT_NE(text, nullptr);
    char *value = XmTextFieldGetString(text);
    EXPECT_STREQ(value, name);
    XtFree(value);
    // Climbs from the name field to the dialog's shell, which is needed to raise the window, to
    // find its OK button and to destroy it at the end.
    Widget shell = text;
    while (!XtIsShell(shell)) shell = XtParent(shell);
    const vtest::TempDir dir;
    const std::filesystem::path back = std::filesystem::current_path();
    // The offered name has no folder, so the file lands in the current one. Up to the change back
    // only EXPECT is used, never ASSERT, so a failed check cannot leave the process in the
    // temporary folder for the tests that follow.
    std::filesystem::current_path(dir.path());
    EXPECT_TRUE(mxtest::PumpUntil([shell] { return mxtest::IsShown(shell); }));
    XRaiseWindow(XtDisplay(shell), XtWindow(shell));
    mxtest::Click(XtNameToWidget(shell, "*OK_button"));
    mxtest::PumpUntil([&] { return std::filesystem::exists(dir.file(name)); });
    // Goes back before the end of the function, where the temporary folder's object is destroyed.
    std::filesystem::current_path(back);
    EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
    // The dialog may have gone away on OK. If its field can still be found it is destroyed here,
    // so that a later search by name does not find the old one.
    if (Anywhere("*fileText")) XtDestroyWidget(shell);
}

// Presses the OK ("Yes") or Cancel ("No") button of the open save question
// with the pointer; the answer takes the question down.
void Answer(bool yes) {
    Widget dialog = Anywhere("*savedialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([dialog] { return mxtest::IsShown(dialog); }));
    // The message box is a child of its dialog shell, and it is the shell's window that has to be
    // raised for the pointer click to reach the button.
    XRaiseWindow(XtDisplay(dialog), XtWindow(XtParent(dialog)));
    mxtest::Click(XmMessageBoxGetChild(dialog, yes ? XmDIALOG_OK_BUTTON : XmDIALOG_CANCEL_BUTTON));
    // Waits for the question to be gone altogether, not just hidden. The tests read the outcome
    // right after this call, and a second question is looked up by the same name.
    ASSERT_TRUE(mxtest::PumpUntil([] { return Anywhere("*savedialog") == nullptr; }));
}

// How many texts are written on the chart.
int ValueTexts(Widget graph) {
    // The handles come as an array ended by a null pointer. The loop also copes with a null array,
    // and XtFree accepts null, so a chart without texts counts as 0. Only the array is released
    // here.
    XrtTextHandle *handles = XrtGetTextHandles(graph);
    int n = 0;
    for (XrtTextHandle *h = handles; h && *h; ++h) ++n;
    XtFree(reinterpret_cast<char *>(handles));
    return n;
}

// Records the model panel's toggle calls while it lives.
struct MdlToggles {
    // The hook lambda captures nothing, so the calls it sees go into this static list, which all
    // recorders share. The constructor empties it, and a test has to read it before it makes
    // another recorder.
    static std::vector<std::pair<int, int>> &Calls() {
        static std::vector<std::pair<int, int>> calls;
        return calls;
    }
    MdlToggles() {
        Calls().clear();
        // Keeps the hook that was set before, so that the destructor can put it back. Each
        // recorder sits in a block of its own, which ends the recording as soon as the close has
        // been checked.
        old = PlSetMdlToggleHook([](int which, int value) { Calls().emplace_back(which, value); });
    }
    ~MdlToggles() { PlSetMdlToggleHook(old); }
    PlToggleHook old = nullptr;
};
using ToggleCalls = std::vector<std::pair<int, int>>;

// Utilisation spread of the scenario's disks: largest less smallest.
double DiskSpread() {
    // Start values beyond any utilisation, so the first disk replaces both. With no disks the
    // result would be -2e300, so callers need a loaded scenario. The figures are those of the last
    // solution: pending or applied moves show here only after the model has run.
    double lo = 1e300, hi = -1e300;
    for (CsDisk *d = cur_list->disks; d; d = d->Next()) {
        lo = std::min(lo, d->stats[0]);
        hi = std::max(hi, d->stats[0]);
    }
    return hi - lo;
}

// These tests open no dialog. They call the record, apply and discard functions directly on the
// scenario in cur_list and look at the reported messages.
class BalanceModelTest : public pltest::PlannerWindowTest {};

TEST_F(BalanceModelTest, MovesApplyWholeOrNotAtAll) {
    ASSERT_TRUE(pltest::LoadSample(true));
    CsNode *node = cur_list->nodes;
    ASSERT_NE(node, nullptr);
    CsClass *cls = node->classes;
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls->disks, nullptr);
    ASSERT_NE(cls->disks->Next(), nullptr);
    const std::string d0 = cls->disks->name, d1 = cls->disks->Next()->name;
    // Taken before anything is recorded; both the refused and the accepted list are measured
    // against these two visit counts.
    const double before0 = cls->disks->Io()->io_visits, before1 = cls->disks->Next()->Io()->io_visits;

    std::vector<BalDiskMove> moves;
    ASSERT_TRUE(bdiskRecordMove(moves, node->name, cls->name, d0, d1, 0, 0.5, 1));
    ASSERT_TRUE(bdiskRecordMove(moves, node->name, cls->name, d1, d0, 0, 0.5, 1));
    // Both moves were valid when recorded, and a move holds its disks by number. Spoiling only the
    // second one shows that the first, sound move is not carried out either.
    moves[1].to_disk = 9999;   // a disk that went away before Apply
    Messages().clear();
    EXPECT_FALSE(bdiskApplyMoves(moves));
    EXPECT_TRUE(Reported("FATBUG", "DISK_RECORD not found"));
    EXPECT_FALSE(Reported("MSG_DISK_ACT_DONE"));
    // The list is emptied after a failed Apply too, so the moves cannot be applied a second time.
    EXPECT_TRUE(moves.empty());
    // Compared exactly, without a tolerance: a refused list must not have written to the visits at
    // all, not even to add and take away the same amount.
    EXPECT_EQ(cls->disks->Io()->io_visits, before0);
    EXPECT_EQ(cls->disks->Next()->Io()->io_visits, before1);

    // Unknown workloads are refused when recorded.
    Messages().clear();
    EXPECT_FALSE(bdiskRecordMove(moves, node->name, "NoSuchClass", d0, d1, 0, 0.5, 1));
    EXPECT_TRUE(Reported("FATBUG", "CLASS_RECORD not found"));
    EXPECT_FALSE(bdiskRecordMove(moves, std::string(cls->name) + ":nosub", cls->name, d0, d1, 0, 0.5, 1));

    // A sound list moves the load.
    ASSERT_TRUE(bdiskRecordMove(moves, node->name, cls->name, d0, d1, 0, 1.0, 1));
    Messages().clear();
    EXPECT_TRUE(bdiskApplyMoves(moves));
    EXPECT_TRUE(Reported("MSG_DISK_ACT_DONE"));
    // With 1.0 where the earlier moves had 0.5, all visits leave the first disk. It ends at 0 and
    // the second holds the sum of both former counts.
    EXPECT_NEAR(cls->disks->Io()->io_visits, 0.0, 1e-9);
    EXPECT_NEAR(cls->disks->Next()->Io()->io_visits, before0 + before1, 1e-6);
}

TEST_F(BalanceModelTest, AVisitWhereThereWasNoneGetsASizeFirst) {
    ASSERT_TRUE(pltest::LoadSample(true));
    CsNode *node = cur_list->nodes;
    CsClass *cls = node->classes;
    CsNodeDisk *entry = cls->disks;
    ASSERT_NE(entry, nullptr);
    // Sets up an entry with neither visits nor a size. Visits alone would then describe I/Os of
    // zero size, which is the case this test is about.
    entry->Io()->io_visits = 0;
    entry->Io()->io_size = 0;
    entry->Io()->read_fraction = 0.5;
    std::vector<BalDiskEdit> edits;
    bdiskRecordEdit(edits, node->name, cls->name, entry, BDISK_READ, 0.5);   // equal: no change
    bdiskRecordEdit(edits, node->name, cls->name, entry, BDISK_VISIT, 7);
    bdiskRecordEdit(edits, node->name, cls->name, entry, BDISK_VISIT, 2);   // replaces the 7
    // Three calls leave two edits: the read fraction, recorded although it equals the stored
    // value, and one visit edit that holds 2. A later edit of the same field takes the place of
    // the earlier one.
    ASSERT_EQ(edits.size(), 2u);
    Messages().clear();
    EXPECT_TRUE(bdiskApplyEdits(edits));
    EXPECT_TRUE(edits.empty());
    EXPECT_DOUBLE_EQ(entry->Io()->io_visits, 2);
    // Nobody typed a size. Applying the visit edit filled in 4.0 because the entry's size was 0
    // while its visits became nonzero.
    EXPECT_DOUBLE_EQ(entry->Io()->io_size, 4.0);
    const int size = MessageIndex("DISKLOAD_CHANGE", "Disk I/O Size");
    const int visit = MessageIndex("DISKLOAD_CHANGE", "Disk Visit");
    ASSERT_GE(size, 0);
    ASSERT_GE(visit, 0);
    // The size has to be reported, and so set, before the visits that depend on it.
    EXPECT_LT(size, visit);
    // Exactly two changes are reported: the size that was filled in and the visits. The read
    // fraction edit changed nothing and so gives no message, and the replaced 7 leaves no trace.
    EXPECT_EQ(std::count_if(Messages().begin(), Messages().end(),
                            [](const auto &m) { return m.key == "DISKLOAD_CHANGE"; }),
              2);
}

TEST_F(BalanceModelTest, AMoveToADiskTheNodeLacksGivesItTheDiskAtOnce) {
    CsNode *a = vtest::AddNode("alpha", 1);
    CsNode *b = vtest::AddNode("beta", 1);
    vtest::AddClassDef("Online");
    vtest::AddClassOn(a, "Online");
    vtest::AddClassOn(b, "Online");
    vtest::AddDiskOn(a, "d0");
    vtest::AddDiskOn(b, "d2");
    CsClass *online = CsFind(a->classes, "Online");
    // Brings the workload's disk list on alpha in line with the node's, so that "Online" has a d0
    // there for the move to take load from.
    CsEqualizeDisks(&online->disks, a->disks, 0, 1);
    ASSERT_EQ(CsFind(a->disks, "d2"), nullptr);

    std::vector<BalDiskMove> moves;
    ASSERT_TRUE(bdiskRecordMove(moves, "alpha", "Online", "d0", "d2", 0, 0.5, 1));
    // Recording alone already changes the scenario. d2, until now known only on beta, is added to
    // alpha and to the workload there before anything is applied, while the move itself stays
    // pending.
    EXPECT_NE(CsFind(a->disks, "d2"), nullptr);
    EXPECT_NE(CsFind(online->disks, "d2"), nullptr);
    ASSERT_EQ(moves.size(), 1u);
    // The node was given by name but is kept by its number in the move.
    EXPECT_EQ(moves[0].node, a->number);
    // Dropping the moves keeps the disk.
    Messages().clear();
    bdiskDiscardMoves(moves);
    EXPECT_TRUE(Reported("MSG_DISK_ACT_QUIT"));
    EXPECT_NE(CsFind(a->disks, "d2"), nullptr);
    // A disk the scenario does not have is refused.
    EXPECT_FALSE(bdiskRecordMove(moves, "alpha", "Online", "d0", "d9", 0, 0.5, 1));
    EXPECT_TRUE(Reported("FATBUG", "DISK_RECORD not found"));
    EXPECT_FALSE(bdiskRecordMove(moves, "nowhere", "Online", "d0", "d2", 0, 0.5, 1));
    EXPECT_TRUE(Reported("FATBUG", "CPU_RECORD not found"));
    // Discarding emptied the list and neither refused call added to it, so a refusal leaves
    // nothing behind for a later Apply.
    EXPECT_TRUE(moves.empty());
}

class BalanceDisksTest : public pltest::PlannerWindowTest {
  protected:
    void TearDown() override {
        // bdiskDescribe is false when no dialog is open, so a test may close it itself. The dialog
        // must go before the base class takes down the planner windows it was opened on.
        if (bdiskDescribe(&view_)) bdiskFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(6), nullptr);
        pltest::PlannerWindowTest::TearDown();
    }
    void Open() {
        ASSERT_TRUE(pltest::LoadSample(true));
        ASSERT_EQ(createBalanceDisksDialog(pltest::MainWindow()), 1);
        // view_ is a copy of the dialog's state at the time of the call. It has to be described
        // again after each action that changes moves, edits or the chart, or a test would look at
        // old figures. The wait for the graph matters to tests that use the pointer.
        ASSERT_TRUE(mxtest::PumpUntil([this] { return bdiskDescribe(&view_) && mxtest::IsShown(view_.graph); }));
    }
    void ShowNode(const char *node) {
        SelectOnly(view_.node_list, node);
        // The selection ran no callback, so the update is called by hand. It rebuilds the view for
        // the chosen node, which is why view_ is read again before returning.
        bdiskUpdateViewCb(nullptr, nullptr, nullptr);
        mxtest::PumpPending();
        ASSERT_TRUE(bdiskDescribe(&view_));
    }
    BalDiskView view_{};
};

TEST_F(BalanceDisksTest, ADragMovesLoadAndBalanceViewEvensTheDisks) {
    Open();
    ShowNode(cur_list->nodes->name);
    EXPECT_EQ(view_.node, std::string(cur_list->nodes->name));
    ASSERT_NE(view_.shown, nullptr);
    std::string disks;
    for (const std::string &d : view_.disks) disks += d + " ";
    for (const char *disk : {"saturn_sd0", "saturn_sd1", "saturn_sd2"})
        EXPECT_NE(std::find(view_.disks.begin(), view_.disks.end(), disk), view_.disks.end()) << disk << ": " << disks;
    // The chart has one set per workload and one point per disk, in the order of the two name
    // lists. The indices found below are used on those lists too.
    EXPECT_EQ(view_.workloads.size(), static_cast<std::size_t>(view_.shown->nsets));
    mxtest::Snap(view_.shell, "balance_disks_chart");

    // The bar holding the most is dragged down to half.
    int set = 0, point = 0;
    for (int s = 0; s < view_.shown->nsets; ++s)
        for (int p = 0; p < view_.shown->npoints; ++p)
            if (view_.shown->Set(s)[p] > view_.shown->Set(set)[point]) set = s, point = p;
    // Saved as a number, since the drag changes the chart's data and view_.shown is read anew
    // afterwards.
    const float top = view_.shown->Set(set)[point];
    ASSERT_GT(top, 0);
    // The I/Os move: each disk shows them at its own time per I/O, so what
    // the bars show divided by those times stays.
    CsNode *shown_node = bdiskFindNode(view_.node);
    // The times per I/O are looked up once, before the drag, for the one workload that is dragged,
    // in the order of the chart's points.
    std::vector<double> costs;
    for (const std::string &d : view_.disks)
        costs.push_back(bdiskServiceTime(bdiskFindEntry(shown_node, view_.workloads[static_cast<std::size_t>(set)], d), d));
    // Divides each bar by its disk's time per I/O. Bars of 20 at 10 and 10 at 5 make 2 + 2 = 4
    // I/Os; moving one I/O gives bars of 10 and 15, or 1 + 3 = 4 again, although the bars now add
    // up to 25 and not 30. The lambda reads view_, so view_ must be described again before the
    // second call.
    auto io = [&] {
        double sum = 0;
        for (int p = 0; p < view_.shown->npoints; ++p) sum += view_.shown->Set(set)[p] / costs[static_cast<std::size_t>(p)];
        return sum;
    };
    const double total = io();
    // The last True runs the toggle's callbacks as a real press would. The move message checked
    // after the drag is expected with this toggle on.
    XmToggleButtonSetState(XtNameToWidget(view_.shell, "*Write_Actions_button"), True, True);
    Messages().clear();
    DragBar(view_.graph, set, point, top / 2);
    EXPECT_TRUE(Reported("DISKLOAD_MOVE", view_.disks[point]));
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_LT(view_.shown->Set(set)[point], top);
    EXPECT_NEAR(io(), total, total * 1e-4);
    EXPECT_GT(view_.moves, 0);

    // The spread of the solved model, which the pending drag has not changed. It is compared again
    // after the moves are applied and the model is solved.
    const double spread = DiskSpread();
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    // Balance View evens out each workload by itself, so the bars of a set are compared with that
    // set's first bar and not with other sets.
    for (int s = 0; s < view_.shown->nsets; ++s)
        for (int p = 1; p < view_.shown->npoints; ++p)
            EXPECT_NEAR(view_.shown->Set(s)[p], view_.shown->Set(s)[0], 1e-3) << s << " " << p;
    Messages().clear();
    {
        // Closing switches the model panel's "Disk Load" toggle off.
        const MdlToggles toggles;
        // Menu code 7 applies the pending moves and closes the dialog. Code 5, used in other
        // tests, applies and leaves it open.
        bdiskFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(7), nullptr);
        EXPECT_EQ(MdlToggles::Calls(), (ToggleCalls{{3, 0}}));
    }
    EXPECT_FALSE(bdiskDescribe(&view_));
    EXPECT_TRUE(Reported("MSG_DISK_ACT_DONE"));
    EXPECT_FALSE(Reported("FATBUG"));
    // Applying changes the I/O visits but not the solved utilisations, so the model has to run
    // before the spread can be compared.
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    EXPECT_LT(DiskSpread(), spread);
}

// Saturn's disks typed where the measured data could not say (two models,
// one disk left unknown), and one of them made twice as fast: Balance View
// shows every disk as busy as the others, the faster one taking more I/Os,
// and the model solved after the moves gives each disk what the chart
// showed.
TEST_F(BalanceDisksTest, BalanceViewOfTypedDisksGivesWhatTheChartShows) {
    ASSERT_TRUE(pltest::LoadSample(false));
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(saturn, nullptr);
    UnkdevRow sd0{"saturn_sd0", "DISK"}, sd2{"saturn_sd2", "DISK"};
    // The types are applied before the base model is built, so that the model is made with them.
    ASSERT_TRUE(unkdevApplyType(saturn, sd0, 3, "DEC", "RZ28"));
    ASSERT_TRUE(unkdevApplyType(saturn, sd2, 3, "Seagate", "ST336753LC"));
    {
        const pltest::WorkingFolder here;
        ASSERT_EQ(CsBaseModel(), 1);
    }
    CsDisk *fast = CsFind(cur_list->disks, "saturn_sd2");
    ASSERT_NE(fast, nullptr);
    // Half the present service time makes the disk twice as fast. The analytical run that follows
    // brings the utilisations up to date, so that "before" already counts the faster disk.
    ASSERT_EQ(LibAdjustDiskServ(CsGetDiskServ(fast, cur_list->disks) / 2, "saturn_sd2"), 1);
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    // Looks the disk up at each call, so it gives the figures of the latest solution. The result
    // of CsFind is used unchecked, so the name must be a disk of saturn.
    auto busy = [&](const std::string &disk) { return CsFind(saturn->disks, disk.c_str())->stats[0]; };
    double before = 0;
    for (const char *d : {"saturn_sd0", "saturn_sd1", "saturn_sd2"}) before += busy(d);

    ASSERT_EQ(createBalanceDisksDialog(pltest::MainWindow()), 1);
    ASSERT_TRUE(mxtest::PumpUntil([this] { return bdiskDescribe(&view_) && mxtest::IsShown(view_.graph); }));
    ShowNode("saturn");
    ASSERT_EQ(view_.disks.size(), 3u);
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    ASSERT_NE(view_.shown, nullptr);
    // Adds up the workloads' bars for each disk, as the model gives one figure for the whole disk.
    // Suppose times per I/O of 10, 10 and 5 and two I/Os on each disk: 20 + 20 + 10 = 50. Evened
    // out, the six I/Os go 1.5, 1.5 and 3, each disk is at 15 and the total falls to 45. That is
    // why three times the first disk must be below the old total.
    std::vector<double> promised(view_.disks.size(), 0.0);
    for (int s = 0; s < view_.shown->nsets; ++s)
        for (int p = 0; p < view_.shown->npoints; ++p) {
            EXPECT_NEAR(view_.shown->Set(s)[p], view_.shown->Set(s)[0], 1e-3) << s << " " << p;
            promised[static_cast<std::size_t>(p)] += view_.shown->Set(s)[p];
        }
    // The fast disk serves more of the I/Os at the same utilisation, so the
    // disks together are less busy than before.
    EXPECT_LT(promised[0] * 3, before - 1.0);

    bdiskFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(7), nullptr);
    ASSERT_FALSE(bdiskDescribe(&view_));
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    // The dialog is closed by now, yet view_ still holds the disk names from before; the failed
    // describe call is relied on to leave them in place. One unit of difference is allowed between
    // chart and solution.
    for (std::size_t p = 0; p < promised.size(); ++p)
        EXPECT_NEAR(busy(view_.disks[p]), promised[p], 1.0) << view_.disks[p];
    EXPECT_FALSE(Reported("FATBUG"));
}

TEST_F(BalanceDisksTest, GlobalScopeMovesApplyOnEveryNode) {
    Open();
    // The dialog starts on "Global Scope", so no node is chosen here. The moves made below then
    // cover all the nodes at once.
    ASSERT_EQ(view_.node, "Global Scope");
    ASSERT_NE(view_.shown, nullptr);
    const double spread = DiskSpread();
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    ASSERT_GT(view_.moves, 0);
    Messages().clear();
    bdiskFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(5), nullptr);
    EXPECT_TRUE(Reported("MSG_DISK_ACT_DONE"));
    EXPECT_FALSE(Reported("FATBUG"));
    ASSERT_TRUE(bdiskDescribe(&view_));
    // Applying hands the moves to the model and empties the pending list, while the dialog stays
    // open.
    EXPECT_EQ(view_.moves, 0);
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    EXPECT_LT(DiskSpread(), spread);
}

TEST_F(BalanceDisksTest, WorkloadsWithoutLoadShowNoBars) {
    ASSERT_TRUE(pltest::LoadSample(true));
    // The loads are set to zero before the dialog is created, which is why this test does not use
    // Open(). It is the figures of each workload's disk entries that are cleared, not those of the
    // disks themselves.
    for (CsNode *n = cur_list->nodes; n; n = n->Next())
        for (CsClass *c = n->classes; c; c = c->Next())
            for (CsNodeDisk *e = c->disks; e; e = e->Next()) e->stats[0] = 0;
    ASSERT_EQ(createBalanceDisksDialog(pltest::MainWindow()), 1);
    ASSERT_TRUE(bdiskDescribe(&view_));
    ShowNode(cur_list->nodes->name);
    // With nothing to draw there is no data set at all, so shown must be checked for null before
    // its sets are read. The chart explains itself in its two footer lines.
    EXPECT_EQ(view_.shown, nullptr);
    char **footer = nullptr;
    XtVaGetValues(view_.graph, xrtFooterStrings, &footer, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_STREQ(footer[0], "No Data to Balance");
    EXPECT_STREQ(footer[1], "Make Another Selection...");
    // Nothing to split.
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_EQ(view_.moves, 0);
}

TEST_F(BalanceDisksTest, GraphPropertiesDrawTheValues) {
    Open();
    ShowNode(cur_list->nodes->name);
    auto texts = [this] { return ValueTexts(view_.graph); };
    EXPECT_EQ(texts(), 0);   // off when the dialog opens
    // Runs the button's callbacks directly; the pointer is not needed, as the press itself is not
    // what is tested.
    XtCallCallbacks(XtNameToWidget(view_.shell, "*Properties_button"), XmNactivateCallback, nullptr);
    Widget yes = Anywhere("*PropDialog_shell*valuesDrawn*yes");
    ASSERT_NE(yes, nullptr);
    // The planners' properties dialog, without a chart-type panel while the
    // balancing dialog is open.
    EXPECT_EQ(Anywhere("*PropDialog_shell*gt_bar"), nullptr);
    EXPECT_NE(Anywhere("*PropDialog_shell*threeD"), nullptr);
    XmToggleButtonSetState(yes, True, True);
    EXPECT_GT(texts(), 0);
    // Kept through a rebuilt chart and a drag.
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
    EXPECT_GT(texts(), 0);
    ASSERT_TRUE(bdiskDescribe(&view_));
    ASSERT_NE(view_.shown, nullptr);
    int set = 0, point = 0;
    for (int s = 0; s < view_.shown->nsets; ++s)
        for (int p = 0; p < view_.shown->npoints; ++p)
            if (view_.shown->Set(s)[p] > view_.shown->Set(set)[point]) set = s, point = p;
    // Dragging redraws the bars, and the texts drawn on them have to come back with the new
    // values.
    DragBar(view_.graph, set, point, view_.shown->Set(set)[point] / 2);
    EXPECT_GT(texts(), 0);
    XmToggleButtonSetState(Anywhere("*PropDialog_shell*valuesDrawn*no"), True, True);
    EXPECT_EQ(texts(), 0);
}

TEST_F(BalanceDisksTest, TheUidWindowIsTheParent) {
    ASSERT_TRUE(pltest::LoadSample(true));
    Widget parent = nullptr;
    Messages().clear();
    // Fetches the dialog's parent from the compiled interface description instead of using the
    // main window. The parent is not managed, and the dialog has to open on it all the same.
    ASSERT_EQ(MxFetchWidgetWithParent("BalanceDiskWindow", &parent, pltest::MainWindow()), 1);
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(Reported("UNDEFINED"));
    EXPECT_FALSE(XtIsManaged(parent));
    ASSERT_EQ(createBalanceDisksDialog(parent), 1);
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_EQ(mxtest::ShellTitle(view_.shell), "Disk Load Balancing");
    EXPECT_TRUE(Reported("MSG_DISTRIB_DISK"));
    // A second one is refused; the open one is raised.
    EXPECT_EQ(createBalanceDisksDialog(parent), 0);
}

TEST_F(BalanceDisksTest, TheDiskListSortsByAColumnLabelAndPrintWritesTheChart) {
    Open();
    auto names = [this] {
        std::vector<std::string> out;
        // The row count is asked for at each call, so the lambdas keep working on a list that has
        // been sorted or filled again.
        const int rows = XrtTblGetCellValues(view_.disk_list).rows;
        for (int r = 0; r < rows; ++r) out.push_back(XrtTblCellText(view_.disk_list, r, 0));
        return out;
    };
    auto utils = [this] {
        std::vector<double> out;
        const int rows = XrtTblGetCellValues(view_.disk_list).rows;
        // std::stod skips leading blanks and stops after the number, so the padding of a cell does
        // no harm. It throws on a cell without a number.
        for (int r = 0; r < rows; ++r) out.push_back(std::stod(XrtTblCellText(view_.disk_list, r, 1)));
        return out;
    };
    // At first by utilisation, highest first.
    std::vector<double> u = utils();
    // Walking backwards in rising order means falling order from the top, so ties are allowed.
    EXPECT_TRUE(std::is_sorted(u.rbegin(), u.rend()));
    // Passes the list the same record a finished press on a column label would bring: the label
    // row, the column, and a select type that tells it from a press on a cell.
    auto click_label = [this](int column) {
        XrtTblCallbackStruct cb{};
        cb.reason = XRTTBL_REASON_SELECT_END;
        cb.row = XRTTBL_LABEL;
        cb.column = column;
        cb.select_type = XRTTBL_SELECT_COLUMN_LABEL;
        XtCallCallbacks(view_.disk_list, xrtTblSelectCallback, &cb);
    };
    click_label(0);
    std::vector<std::string> n = names();
    EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
    // The press on the label sorts and then leaves nothing selected, so the column does not stay
    // highlighted.
    EXPECT_TRUE(XrtTblGetSelectedRanges(view_.disk_list).empty());
    click_label(1);
    u = utils();
    EXPECT_TRUE(std::is_sorted(u.rbegin(), u.rend()));

    bdiskFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(3), nullptr);
    ExpectPrinted("bal_disk_graph.ps");
}

TEST_F(BalanceDisksTest, PendingMovesAskToSaveBeforeARunAndBeforeGlobalScope) {
    Open();
    ShowNode(cur_list->nodes->name);
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    ASSERT_GT(view_.moves, 0);

    // The run callback is a plain function pointer, so its lambda can capture nothing and counts
    // in a static. It is set to 0 separately because a static keeps its value when the tests are
    // repeated in one process.
    static int runs = 0;
    runs = 0;
    unsigned char answer = 0;
    // With moves pending the call does not wait for the user. It puts up the question, sets answer
    // to 1 and returns 0; the callback that was handed over is run later, once the question is
    // answered.
    EXPECT_EQ(sendtoDiskLoadWindow(view_.shell, 0, &answer, [](Widget, XtPointer, XtPointer) { ++runs; },
                                   pltest::MainWindow(), nullptr),
              0);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(runs, 0);
    Messages().clear();
    Answer(true);
    // "Yes" applies the moves first and then starts the run that was held back, exactly once.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Reported("MSG_DISK_ACT_DONE"));
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_EQ(view_.moves, 0);
    // Nothing pending: no question.
    EXPECT_EQ(sendtoDiskLoadWindow(view_.shell, 0, &answer, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(answer, 0);
    // The same call with 1 as its second argument returns 1. The table test makes it after a
    // solved run, before it asks for the chart again.
    EXPECT_EQ(sendtoDiskLoadWindow(view_.shell, 1, &answer, nullptr, nullptr, nullptr), 1);

    // Moves on a node, then "Global Scope": the question first; "No" drops them.
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    ASSERT_GT(view_.moves, 0);
    SelectOnly(view_.node_list, "Global Scope");
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
    mxtest::PumpPending();
    Widget asking = Anywhere("*savedialog");
    ASSERT_NE(asking, nullptr);
    // Its Help explains the question.
    ASSERT_TRUE(mxtest::PumpUntil([asking] { return mxtest::IsShown(asking); }));
    XRaiseWindow(XtDisplay(asking), XtWindow(XtParent(asking)));
    mxtest::Click(XmMessageBoxGetChild(asking, XmDIALOG_HELP_BUTTON));
    // MxCreateHelpWindow is called at each poll and again for the text, so this counts on getting
    // the one existing help window back and not a new one.
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(MxCreateHelpWindow(nullptr)); }));
    char *help = MxTextGetString(MxCreateHelpWindow(nullptr));
    // rfind with position 0 can only match at the very start, so this checks that the help text
    // begins with the heading. A null text is replaced first, since std::string cannot be built
    // from it.
    EXPECT_EQ(std::string(help ? help : "").rfind(" Save Data\n", 0), 0u) << (help ? help : "");
    XtFree(help);
    Messages().clear();
    Answer(false);
    EXPECT_TRUE(Reported("MSG_DISK_ACT_QUIT"));
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_EQ(view_.moves, 0);
    // "No" drops the moves but still carries out the change of view that raised the question.
    EXPECT_EQ(view_.node, "Global Scope");

    // Closing the question's window through the window manager answers "No"
    // and the run goes on.
    bdiskBalanceViewCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    ASSERT_GT(view_.moves, 0);
    EXPECT_EQ(sendtoDiskLoadWindow(view_.shell, 0, &answer, [](Widget, XtPointer, XtPointer) { ++runs; },
                                   pltest::MainWindow(), nullptr),
              0);
    Widget question = Anywhere("*savedialog");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(question); }));
    Messages().clear();
    // The close request goes to the window of the shell around the message box, as this is the
    // window the window manager knows.
    mxtest::SendWmDelete(XtDisplay(question), XtWindow(XtParent(question)));
    ASSERT_TRUE(mxtest::PumpUntil([] { return Anywhere("*savedialog") == nullptr; }));
    // One run came from the "Yes" above and one from this closed question. The question before
    // "Global Scope" had no run to hold back and added none.
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(Reported("MSG_DISK_ACT_QUIT"));
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_EQ(view_.moves, 0);
}

TEST_F(BalanceDisksTest, TheTableRefusesBadCellsAndStoresEdits) {
    Open();
    bdiskViewTableCb(nullptr, nullptr, nullptr);
    ShowNode(cur_list->nodes->name);
    // 1 stands for the table and 0 for the chart. The view stays on the table when another node is
    // shown.
    ASSERT_EQ(view_.view, 1);
    ASSERT_FALSE(view_.disks.empty());
    ASSERT_TRUE(mxtest::PumpUntil([this] { return mxtest::IsShown(view_.table); }));
    mxtest::Snap(view_.shell, "balance_disks_table");
    // The table's validate callback with a changed cell's text.
    struct Case {
        const char *text;
        bool accepted;
        const char *notice;
    } cases[] = {
        {"12345678901234567", false, "Balance Disk Load Table Information"},
        {"abc", false, "Input Information"},
        {"-3", true, nullptr},
    };
    // A validate callback gets the new text in value and answers through the same record: it
    // clears doit to refuse, or puts another text in value to correct it. Both flags start as
    // True, so a refusal can only come from the dialog.
    for (const Case &c : cases) {
        XrtTblCallbackStruct cb{};
        cb.reason = XRTTBL_REASON_VALIDATE_CELL;
        cb.row = 0;
        cb.column = 0;
        cb.value = c.text;
        cb.doit = True;
        cb.valid = True;
        XtCallCallbacks(view_.table, xrtTblValidateCellCallback, &cb);
        EXPECT_EQ(static_cast<bool>(cb.doit), c.accepted) << c.text;
        Widget notice = Anywhere("*infobox");
        if (c.notice) {
            ASSERT_NE(notice, nullptr) << c.text;
            EXPECT_EQ(mxtest::ShellTitle(notice), c.notice);
        } else {
            // A negative number is not refused but turned into 0, so the -3 is accepted and
            // becomes "0.00".
            EXPECT_STREQ(cb.value, "0.00");
        }
        // Removed at once; otherwise the search in the next round would find this notice again and
        // a missing one would go unnoticed.
        if (notice) XtDestroyWidget(XtParent(notice));
        mxtest::PumpPending();
    }
    ASSERT_TRUE(bdiskDescribe(&view_));
    // Of the three texts only the accepted one was recorded.
    EXPECT_EQ(view_.edits, 1);

    // A rebuilt table shows the pending edit; its ASCII save writes the
    // title, the workloads and the disks.
    bdiskUpdateViewCb(nullptr, nullptr, nullptr);
    // A rebuilt cell is padded to a fixed width, unlike the bare "0.00" that the validate callback
    // handed back.
    EXPECT_EQ(XrtTblCellText(view_.table, 0, 0), "  0.00");
    const vtest::TempDir dir;
    const std::string path = dir.file("diskload.csv");
    bdiskSaveCb(view_.shell, reinterpret_cast<XtPointer>(0), nullptr);
    mxtest::PumpPending();
    ASSERT_NE(diCurrentFileSelector(), nullptr);
    mxtest::ConfirmFileSelection(diCurrentFileSelector(), path);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return std::filesystem::exists(path); }));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    for (const char *part : {"Disk Load Entry Form", "Classname", "Oracle", "saturn_sd0", "0.00"})
        EXPECT_NE(text.str().find(part), std::string::npos) << part << "\n" << text.str();

    // Applied edits keep the chart away until the model has run.
    Messages().clear();
    bdiskFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(5), nullptr);
    EXPECT_TRUE(Reported("DISKLOAD_CHANGE", "Disk Visit"));
    bdiskViewGraphCb(nullptr, nullptr, nullptr);
    Widget notice = Anywhere("*infobox");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(notice), "Data Previously Saved");
    XtDestroyWidget(XtParent(notice));
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_EQ(view_.view, 1);
    // The chart shows solved figures, which applied edits have made out of date. It takes both the
    // run and the call with 1 that tells the dialog about it before the change to the chart is let
    // through.
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    unsigned char answer = 0;
    EXPECT_EQ(sendtoDiskLoadWindow(view_.shell, 1, &answer, nullptr, nullptr, nullptr), 1);
    bdiskViewGraphCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(bdiskDescribe(&view_));
    EXPECT_EQ(view_.view, 0);
    EXPECT_TRUE(mxtest::PumpUntil([this] { return mxtest::IsShown(view_.graph); }));
}

// Two nodes with the classes "Web" (30 users on alpha, 0 on beta, 15 on
// gamma) and "Batch" (4 on alpha only), and a class without users.
class BalanceUsersTest : public pltest::PlannerWindowTest {
  protected:
    // Makes three nodes, with the classes on each. The order in which they are added gives the
    // points 0, 1 and 2 of the chart and the columns of the table.
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        CsNode *nodes[] = {vtest::AddNode("alpha", 1), vtest::AddNode("beta", 1), vtest::AddNode("gamma", 1)};
        vtest::AddClassDef("Web");
        vtest::AddClassDef("Batch");
        vtest::AddClassDef("Idle");
        const double web[] = {30, 0, 15}, batch[] = {4, 0, 0};
        for (int i = 0; i < 3; ++i) {
            CsClass *w = vtest::AddClassOn(nodes[i], "Web");
            w->w.user_count = web[i];
            // Ten transactions for each user, so alpha gets 300, beta 0 and gamma 150. "Batch"
            // gets only a user count and "Idle" nothing of its own.
            w->w.transactions = web[i] * 10;
            w->w.cpu_time = 20;
            CsClass *b = vtest::AddClassOn(nodes[i], "Batch");
            b->w.user_count = batch[i];
            vtest::AddClassOn(nodes[i], "Idle");
        }
    }
    void TearDown() override {
        // Code 6 closes without applying, so ending a test does not change the model any further.
        if (buserDescribe(&view_)) buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(6), nullptr);
        pltest::PlannerWindowTest::TearDown();
    }
    void Open() {
        // Static, so that the address handed to the dialog stays valid after Open() has returned.
        static int lists = 0;
        ASSERT_EQ(createBalanceUsersDialog(pltest::MainWindow(), &lists, &lists), 1);
        ASSERT_TRUE(mxtest::PumpUntil([this] { return buserDescribe(&view_) && mxtest::IsShown(view_.graph); }));
    }
    static CsClass *On(const char *node, const char *cls) {
        // The node is used without a check, so the name has to be one of those made in SetUp. An
        // unknown class gives back what CsFind returns.
        return CsFind(CsFind(cur_list->nodes, node)->classes, cls);
    }
    void Operation(int code) {
        // Passes the code in place of the pointer that a menu entry hands its callback. The step
        // through intptr_t makes the number as wide as a pointer before the cast.
        buserOperationCb(nullptr, reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)), nullptr);
    }
    // Presses the bar of a class (set) on a node (point) with the pointer.
    void PressBar(int set, int point, double to_value = -1) {
        ASSERT_TRUE(buserDescribe(&view_));
        // A negative to_value stands for the bar's own height: the drag then ends about where it
        // began and acts as a plain press. view_ is described before, so the height is the current
        // one, and after, so the caller sees the result.
        DragBar(view_.graph, set, point, to_value < 0 ? view_.shown->Set(set)[point] : to_value);
        ASSERT_TRUE(buserDescribe(&view_));
    }
    BalUserView view_{};
};

TEST_F(BalanceUsersTest, ClassesWithoutUsersAreLeftOutAndBalanceEvensAClass) {
    Open();
    ASSERT_NE(view_.shown, nullptr);
    // Only "Web" and "Batch" are drawn, as sets 0 and 1. The numbering follows the drawn classes,
    // so a class left out would shift those after it.
    EXPECT_EQ(view_.shown->nsets, 2);   // "Idle" has no users anywhere
    EXPECT_EQ(view_.shown->npoints, 3);
    EXPECT_EQ(mxtest::LabelOf(view_.last_change), "   0.0 %");
    mxtest::Snap(view_.shell, "balance_users_chart");

    Operation(BUSER_BALANCE);
    PressBar(0, 0);
    // Web has 30 + 0 + 15 = 45 users, which makes 15 on each of the three nodes. Unlike adding,
    // balancing also gives users to beta, which had none.
    for (int p = 0; p < 3; ++p) EXPECT_NEAR(view_.shown->Set(0)[p], 15, 1e-4);
    // One action per node is recorded, even for gamma, which had 15 already.
    EXPECT_EQ(view_.actions, 3);
    Messages().clear();
    {
        // Closing switches the model panel's "User Load" toggle off.
        const MdlToggles toggles;
        buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(7), nullptr);
        EXPECT_EQ(MdlToggles::Calls(), (ToggleCalls{{2, 0}}));
    }
    EXPECT_TRUE(Reported("MSG_ACTIONS_DONE"));
    // The even counts are in the model itself once the dialog has been closed with code 7.
    for (const char *node : {"alpha", "beta", "gamma"}) EXPECT_NEAR(On(node, "Web")->w.user_count, 15, 1e-6) << node;
}

TEST_F(BalanceUsersTest, TheChartStartsWithItsValuesWhichThePropertiesDialogRemoves) {
    Open();
    ASSERT_NE(view_.shown, nullptr);
    // This chart starts with its values drawn, whereas the disk chart starts without them.
    EXPECT_GT(ValueTexts(view_.graph), 0);
    XtCallCallbacks(XtNameToWidget(view_.shell, "*Properties_button"), XmNactivateCallback, nullptr);
    Widget no = Anywhere("*PropDialog_shell*valuesDrawn*no");
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(Anywhere("*PropDialog_shell*gt_bar"), nullptr);
    XmToggleButtonSetState(no, True, True);
    EXPECT_EQ(ValueTexts(view_.graph), 0);
    // A redrawn chart stays without them.
    buserDrawGraphCb(nullptr, nullptr, nullptr);
    ASSERT_TRUE(buserDescribe(&view_));
    ASSERT_NE(view_.shown, nullptr);
    EXPECT_EQ(ValueTexts(view_.graph), 0);
}

TEST_F(BalanceUsersTest, AddByValueOnlyWhereTheClassHasUsersAndCancelLeavesTheModel) {
    Open();
    Operation(BUSER_ADD_VALUE);
    buserWriteActionsCb(XtNameToWidget(view_.shell, "*Write_Actions_button"), nullptr, nullptr);
    XmToggleButtonSetState(XtNameToWidget(view_.shell, "*Write_Actions_button"), True, True);
    Messages().clear();
    PressBar(0, 0, 35);
    // Fetched after PressBar, which has described the view again; a pointer taken before the drag
    // could point to old data.
    const float *web = view_.shown->Set(0);
    EXPECT_GT(web[0], 30);
    // The drop is only as exact as a pixel, so the amount is not checked against 5. What must hold
    // is that gamma gains the same as alpha: at 35 on alpha, gamma would have 20. Beta has no
    // users and stays at 0, so two actions are recorded.
    EXPECT_NEAR(web[2] - 15, web[0] - 30, 1e-3);
    EXPECT_EQ(web[1], 0);
    EXPECT_EQ(view_.actions, 2);
    EXPECT_TRUE(Reported("USERLOAD_ADD", "alpha"));
    EXPECT_TRUE(Reported("USERLOAD_ADD", "gamma"));
    EXPECT_FALSE(Reported("USERLOAD_ADD", "beta"));
    EXPECT_NE(mxtest::LabelOf(view_.last_change), "   0.0 %");

    Messages().clear();
    buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(6), nullptr);
    EXPECT_TRUE(Reported("MSG_ACTIONS_QUIT"));
    EXPECT_FALSE(buserDescribe(&view_));
    // The additions lived only in the dialog. Closing with code 6 leaves the model's counts
    // exactly as they were.
    EXPECT_DOUBLE_EQ(On("alpha", "Web")->w.user_count, 30);
    EXPECT_DOUBLE_EQ(On("gamma", "Web")->w.user_count, 15);
}

TEST_F(BalanceUsersTest, TheTableWindowChangesCellsAndSavesThem) {
    // Xbae keeps 8 bytes of a matrix it makes past the matrix's end.
    const mxtest::LeaksIgnored xbae;
    Open();
    XmToggleButtonSetState(view_.view_table, True, True);
    // view_.table is null until the toggle has opened the table window, so it is checked before
    // the widget is used.
    ASSERT_TRUE(mxtest::PumpUntil([this] { return buserDescribe(&view_) && view_.table && mxtest::IsShown(view_.table); }));
    Widget table = view_.table;
    EXPECT_EQ(XrtTblCellText(table, 0, 0), "30.00");
    mxtest::Snap(XtParent(XtParent(XtParent(table))), "balance_users_table");

    // Typing where the class has no users leaves 0.
    ASSERT_TRUE(TypeInto(table, 0, 1, "40"));
    // The commit itself succeeds: the 40 is not refused with a notice but replaced by 0. No action
    // is recorded, since the cell ends as it began.
    EXPECT_TRUE(XrtTblCommitEdit(table));
    EXPECT_EQ(XrtTblCellText(table, 0, 1), "0.00");
    ASSERT_TRUE(buserDescribe(&view_));
    EXPECT_EQ(view_.actions, 0);

    // Add Value 3 over the Web row: the 0 cell stays 0.
    XrtTblSelectRange(table, {0, 0, 0, 2}, false);
    // A text that is no number is refused as a whole: false, a notice, and cells left alone. The
    // next call with 3 therefore makes 33 out of 30.
    EXPECT_FALSE(buserTableAmount(BUSER_TBL_ADD_VALUE, "three"));
    Widget refused = Anywhere("*infobox");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(refused), "Input Information");
    XtDestroyWidget(XtParent(refused));
    EXPECT_TRUE(buserTableAmount(BUSER_TBL_ADD_VALUE, "3"));
    EXPECT_EQ(XrtTblCellText(table, 0, 0), "33.00");
    EXPECT_EQ(XrtTblCellText(table, 0, 1), "0.00");
    EXPECT_EQ(XrtTblCellText(table, 0, 2), "18.00");
    // Sub Percent 150 empties the selection.
    XrtTblSelectRange(table, {1, 0, 1, 0}, false);
    // 150 percent of 4 is 6, which would leave -2; the result stops at 0.
    EXPECT_TRUE(buserTableAmount(BUSER_TBL_SUB_PERCENT, "150"));
    EXPECT_EQ(XrtTblCellText(table, 1, 0), "0.00");
    // Balance over one column changes nothing; over two rows and three columns each row evens out.
    XrtTblSelectRange(table, {0, 0, 1, 0}, false);
    Messages().clear();
    buserTableBalanceCb(nullptr, nullptr, nullptr);
    EXPECT_TRUE(Reported("MSG_BALUSER"));
    EXPECT_EQ(XrtTblCellText(table, 0, 0), "33.00");
    // The range reads first row, first column, last row, last column. The Web row holds 33, 0 and
    // 18, together 51, so each cell becomes 17. The Batch row was emptied above and evens out at
    // 0.
    XrtTblSelectRange(table, {0, 0, 1, 2}, false);
    buserTableBalanceCb(nullptr, nullptr, nullptr);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(XrtTblCellText(table, 0, c), "17.00") << c;
        EXPECT_EQ(XrtTblCellText(table, 1, c), "0.00") << c;
    }
    // No selection: the notice.
    XrtTblClearSelection(table);
    buserTableBalanceCb(nullptr, nullptr, nullptr);
    Widget notice = Anywhere("*infobox");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(notice), "Modify Table Info.");
    XtDestroyWidget(XtParent(notice));

    // The ASCII save: title, labels and cells, read back equal.
    const vtest::TempDir dir;
    const std::string path = dir.file("userload.csv");
    Widget save = XtNameToWidget(XrtGetShell(table), "*Save_ascii_button");
    ASSERT_NE(save, nullptr);
    XtCallCallbacks(save, XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    Widget selector = diCurrentFileSelector();
    ASSERT_NE(selector, nullptr);
    mxtest::ConfirmFileSelection(selector, path);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return std::filesystem::exists(path); }));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string csv = text.str();
    // Looks for the parts one by one, so the test does not depend on separators or on the order of
    // the lines.
    for (const char *part : {"UserLoad Table", "Classname", "alpha", "beta", "gamma", "Web", "Batch", "17.00"})
        EXPECT_NE(csv.find(part), std::string::npos) << part << "\n" << csv;

    // Closing the window clears the toggle.
    buserTableMenuCb(table, reinterpret_cast<XtPointer>(4), nullptr);
    mxtest::PumpPending();
    ASSERT_TRUE(buserDescribe(&view_));
    // The window can be closed from its own menu, and the main dialog has to follow: no table
    // widget is left and its toggle is off, so the next press opens the table again.
    EXPECT_EQ(view_.table, nullptr);
    EXPECT_FALSE(XmToggleButtonGetState(view_.view_table));

    // Close applies: the Web users follow.
    buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(7), nullptr);
    for (const char *node : {"alpha", "beta", "gamma"}) EXPECT_NEAR(On(node, "Web")->w.user_count, 17, 1e-4) << node;
}

TEST_F(BalanceUsersTest, AnEmptyChartLeavesOneBlankCellInTheTable) {
    const mxtest::LeaksIgnored xbae;   // see TheTableWindowChangesCellsAndSavesThem
    Open();
    XmToggleButtonSetState(view_.view_table, True, True);
    ASSERT_TRUE(mxtest::PumpUntil([this] { return buserDescribe(&view_) && view_.table && mxtest::IsShown(view_.table); }));
    // Choosing only a class that the chart leaves out gives an empty chart while the table is
    // open, and the table has to shrink along with it.
    SelectOnly(view_.workload_list, "Idle");   // a class without users
    buserDrawGraphCb(nullptr, nullptr, nullptr);
    mxtest::PumpPending();
    ASSERT_TRUE(buserDescribe(&view_));
    EXPECT_EQ(view_.shown, nullptr);
    char **footer = nullptr;
    XtVaGetValues(view_.graph, xrtFooterStrings, &footer, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_STREQ(footer[0], "No Data to Graph");
    const XrtTblCellValueBlock cells = XrtTblGetCellValues(view_.table);
    // The table keeps one blank cell instead of going down to no rows and columns.
    EXPECT_EQ(cells.rows, 1);
    EXPECT_EQ(cells.columns, 1);
    EXPECT_EQ(XrtTblCellText(view_.table, 0, 0), "");
    // Nothing picked, nothing typed: no action.
    EXPECT_EQ(view_.actions, 0);

    // With no node chosen at all the redraw is answered by a notice, unlike a choice that merely
    // holds no users.
    XmListDeselectAllItems(view_.node_list);
    buserDrawGraphCb(nullptr, nullptr, nullptr);
    Widget notice = Anywhere("*infobox");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(notice), "Balance Userload Information");
    XtDestroyWidget(XtParent(notice));
}

TEST_F(BalanceUsersTest, ABarPressMovesTheTableToItsCell) {
    const mxtest::LeaksIgnored xbae;   // see TheTableWindowChangesCellsAndSavesThem
    Open();
    XmToggleButtonSetState(view_.view_table, True, True);
    ASSERT_TRUE(mxtest::PumpUntil([this] { return buserDescribe(&view_) && view_.table && mxtest::IsShown(view_.table); }));
    // Selects cells first, so that the later check for an empty selection shows that the press on
    // the bar removed it.
    XrtTblSelectRange(view_.table, {0, 0, 1, 2}, false);
    Operation(BUSER_BALANCE);
    // Set 0 and point 2 are Web on gamma, so the table goes to row 0, column 2: sets are rows and
    // points are columns.
    PressBar(0, 2);
    int row = -1, column = -1;
    EXPECT_TRUE(XrtTblGetCurrentCell(view_.table, &row, &column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 2);
    EXPECT_TRUE(XrtTblGetSelectedRanges(view_.table).empty());
    // The balanced row shows in the table too.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(XrtTblCellText(view_.table, 0, c), "15.00") << c;
    // Return in the cell's field ends the edit there.
    XtCallCallbacks(XrtTblGetTextField(view_.table), XmNactivateCallback, nullptr);
    EXPECT_TRUE(XrtTblGetCurrentCell(view_.table, &row, &column));
    EXPECT_EQ(column, 2);
}

TEST_F(BalanceUsersTest, PrintWritesTheChart) {
    Open();
    buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(3), nullptr);
    ExpectPrinted("bal_user_graph.ps");
}

TEST_F(BalanceUsersTest, OneDialogAtATimeAndTheDiskDialogWaits) {
    Open();
    static int lists = 0;
    EXPECT_EQ(createBalanceUsersDialog(pltest::MainWindow(), &lists, &lists), 0);
    Messages().clear();
    // The disk dialog does not open while the user dialog is up, and the message names the window
    // to be closed first.
    EXPECT_EQ(createBalanceDisksDialog(pltest::MainWindow()), 0);
    EXPECT_TRUE(Reported("CLOSE_TABLE", "User Load Graph"));
    buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(6), nullptr);
    Messages().clear();
    // Without its first list the dialog is refused as having no nodes, although the scenario holds
    // three.
    EXPECT_EQ(createBalanceUsersDialog(pltest::MainWindow(), nullptr, &lists), 0);
    EXPECT_TRUE(Reported("NO_NODES"));
}

// The sample's node "saturn" and a copy of it renamed "uranus", both
// measured over the same hours, modelled and solved.
class BalanceUsersTwoNodesTest : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        std::ifstream in(vtest::SampleMerg());
        std::stringstream text;
        text << in.rdbuf();
        const std::string saturn = dir_.file("saturn.merg"), uranus = dir_.file("uranus.merg");
        // The unnamed stream is destroyed at the end of the statement, which writes out and closes
        // the file before CsClassLoad reads it below.
        std::ofstream(saturn) << text.str();
        // Replaces the name wherever it occurs, so names built from it, such as those of the
        // disks, change too and the two nodes share none of them. All the measured figures stay
        // equal.
        std::ofstream(uranus) << std::regex_replace(text.str(), std::regex("saturn"), "uranus");
        for (const auto &[name, users] : {std::pair{"Oracle", "oracle"}, std::pair{"Web", "webservd"},
                                           std::pair{"Batch", "batch"}, std::pair{"Rest", ""}})
            vtest::AddClassDef(name, users);
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        // The load stands before the && so that the second file is read even if the first one
        // failed; loaded_ keeps the failure.
        for (std::string file : {saturn, uranus}) loaded_ = CsClassLoad(file, 0) == 1 && loaded_;
        // The model is built only if both files were loaded. Failures are kept in loaded_, and the
        // test asserts it as its first step.
        loaded_ = loaded_ && CsBaseModel() == 1;
        std::filesystem::current_path(here);
    }
    void TearDown() override {
        if (buserDescribe(&view_)) buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(6), nullptr);
        pltest::PlannerWindowTest::TearDown();
    }
    // A member, so the folder and its files last as long as the test and not just through SetUp.
    vtest::TempDir dir_;
    bool loaded_ = true;
    BalUserView view_{};
};

TEST_F(BalanceUsersTwoNodesTest, DistributedUsersMoveProcessorLoadOnTheNextSolution) {
    ASSERT_TRUE(loaded_);
    CsNode *saturn = CsFind(cur_list->nodes, "saturn");
    CsNode *uranus = CsFind(cur_list->nodes, "uranus");
    ASSERT_NE(saturn, nullptr);
    ASSERT_NE(uranus, nullptr);
    // Kept as plain numbers, since the nodes' own figures are overwritten by the next solution.
    const double cpu_saturn = saturn->cpu_util, cpu_uranus = uranus->cpu_util;
    ASSERT_GT(cpu_saturn, 0);
    EXPECT_NEAR(cpu_saturn, cpu_uranus, cpu_saturn * 1e-6);

    static int lists = 0;
    ASSERT_EQ(createBalanceUsersDialog(pltest::MainWindow(), &lists, &lists), 1);
    ASSERT_TRUE(mxtest::PumpUntil([this] { return buserDescribe(&view_) && mxtest::IsShown(view_.graph); }));
    ASSERT_NE(view_.shown, nullptr);
    ASSERT_EQ(view_.shown->npoints, 2);
    // The class with the most users on saturn gives half of them to uranus.
    int set = 0;
    // Point 0 is saturn, the node loaded first, so the largest class is judged by its users there.
    for (int s = 1; s < view_.shown->nsets; ++s)
        if (view_.shown->Set(s)[0] > view_.shown->Set(set)[0]) set = s;
    const float users = view_.shown->Set(set)[0];
    ASSERT_GT(users, 0);
    buserOperationCb(nullptr, reinterpret_cast<XtPointer>(BUSER_DISTRIBUTE), nullptr);
    XmToggleButtonSetState(XtNameToWidget(view_.shell, "*Write_Actions_button"), True, True);
    Messages().clear();
    DragBar(view_.graph, set, 0, users / 2);
    EXPECT_TRUE(Reported("USERLOAD_MOVE", "saturn"));
    ASSERT_TRUE(buserDescribe(&view_));
    EXPECT_LT(view_.shown->Set(set)[0], users);
    // Distributing moves users and creates none. Both nodes started with the same count: 10 and 10
    // would become 5 and 15, and the sum stays at twice the old count.
    EXPECT_NEAR(view_.shown->Set(set)[0] + view_.shown->Set(set)[1], 2 * users, users * 1e-3);
    EXPECT_GT(view_.actions, 0);

    Messages().clear();
    buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(7), nullptr);
    EXPECT_TRUE(Reported("MSG_ACTIONS_DONE"));
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    // The nodes are looked up again after the run instead of relying on the pointers taken before
    // it.
    saturn = CsFind(cur_list->nodes, "saturn");
    uranus = CsFind(cur_list->nodes, "uranus");
    EXPECT_LT(saturn->cpu_util, cpu_saturn);
    EXPECT_GT(uranus->cpu_util, cpu_uranus);
}

}  // namespace

namespace {

// The largest user count a cell takes keeps the chart within its window; a
// count past any scale (a model edited before cells were checked, or
// infinite) still opens the window, laid out without an overflow.
TEST_F(BalanceUsersTest, UserCountsPastAnyScaleOpenTheWindow) {
    for (double users : {kTblLargest, 1e308, std::numeric_limits<double>::infinity()}) {
        // Set in the model before the dialog opens, because the chart is built from the model's
        // counts at that time.
        On("alpha", "Web")->w.user_count = users;
        Open();
        mxtest::PumpPending();
        EXPECT_TRUE(mxtest::IsShown(view_.graph)) << users;
        const XrtLayout &layout = XrtGraphLayout(view_.graph);
        EXPECT_GE(layout.plot.height, 10) << users;
        // Only the largest count a cell accepts must keep the plot inside the graph. For the two
        // larger ones it is enough that the window opens and the plot is at least 10 pixels high.
        // The exact comparison works because the value is an unchanged copy.
        if (users == kTblLargest) {
            EXPECT_LE(layout.plot.y + layout.plot.height, layout.graph.y + layout.graph.height) << users;
        }
        // Only one user dialog can be open at a time, so it is closed before the next round calls
        // Open() again.
        buserFileMenuCb(view_.shell, reinterpret_cast<XtPointer>(6), nullptr);
        mxtest::PumpPending();
    }
}

}  // namespace
