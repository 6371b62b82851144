// The Table windows of the assigned-class and class-profile editors on the
// sample's node saturn, under Xvfb and driven with XTest: rows pressed,
// keys typed, classes chosen and the dialogs' buttons pressed.
#include <gtest/gtest.h>

#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cs_measured.h"
#include "cs_model.h"
#include "cs_session.h"
#include "lib_settings.h"
#include "pl_class_tables.h"
#include "pl_table.h"
#include "planner_fixture.h"
#include "table_cells.h"

namespace {

using vtest::Messages;
using vtest::Reported;
using pltest::CellText;
using pltest::PressCell;

std::string FieldText(Widget field) {
    char *text = XmTextFieldGetString(field);
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

int ColumnOf(int type) {
    for (int c = 1; c <= wqh_table.column_count; ++c)
        if (wqh_table.column_types[c] == type) return c;
    return 0;
}


class ClassTablesWindow : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        PlannerWindowTest::SetUp();
        CpVeditTransaction = 1;
    }
    void Load(bool build_model) {
        ASSERT_TRUE(pltest::LoadSample(build_model));
        node = CsFind(cur_list->nodes, "saturn");
        ASSERT_NE(node, nullptr);
        Messages().clear();
    }

    CsNode *node = nullptr;
    pltest::WorkingFolder folder;
};

TEST_F(ClassTablesWindow, AssignedClassListsUsersAndReclassifiesTheNode) {
    Load(false);
    ASSERT_EQ(PlOpenTableWindow(EAC_TABLE_WINDOW, node, nullptr), 1);
    EXPECT_TRUE(Reported("EDIT_ASGN_CLS"));
    Widget table = eac_widgets[2];
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && CellText(table, 0, 1) == username[1]; }));
    EXPECT_EQ(EacUserCount(node), 12);
    EXPECT_EQ(eac_table.row_count, 12);
    EXPECT_EQ(CellText(table, 0, 0), "saturn");
    EXPECT_EQ(mxtest::ShellTitle(eac_widgets[0]), "Edit Assigned Class");

    // A press on a row shows that user; Down and Up move the row.
    PressCell(table, 2, 3);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return FieldText(eac_widgets[4]) == "3"; }));
    EXPECT_EQ(FieldText(eac_widgets[3]), username[3]);
    mxtest::PressKey("Down");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return FieldText(eac_widgets[4]) == "4"; }));
    mxtest::PressKey("Up");
    mxtest::PressKey("Up");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return FieldText(eac_widgets[4]) == "2"; }));
    EXPECT_EQ(current_user, 2);

    // A fractional count typed and applied keeps its whole part.
    XmTextFieldSetString(eac_widgets[6], const_cast<char *>(""));
    mxtest::Click(eac_widgets[6]);
    mxtest::TypeText("12.9");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return FieldText(eac_widgets[6]) == "12.9"; }));
    mxtest::Click(XtNameToWidget(eac_widgets[0], "eac_apply"));
    ASSERT_TRUE(mxtest::PumpUntil([&] { return Reported("RECLASS"); }));
    EXPECT_EQ(cdm_procs[2].transactions, 12.0);
    EXPECT_EQ(CellText(table, 3, 2), "     12");

    // Another class for user 2, then OK: the node is reclassified.
    const int old_number = cdm_procs[2].class_number;
    ASSERT_GE(old_number, 1);
    const int new_number = old_number == 1 ? 2 : 1;
    auto *target = static_cast<CsClass *>(LibFindRecord(node->classes, LIB_FIND_POSITION, new_number));
    ASSERT_NE(target, nullptr);
    const double users_before = target->w.user_count;
    Widget button = clswidgets[static_cast<std::size_t>(new_number)];
    // The item chosen as the pointer does (menus are not driven by XTest).
    XtVaSetValues(eac_widgets[5], XmNmenuHistory, button, nullptr);
    XmPushButtonCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    XtCallCallbacks(button, XmNactivateCallback, &cbs);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return Reported("MSG_USER_CHANGE"); }));
    EXPECT_TRUE(Reported("MSG_USER_CHANGE", target->name));
    EXPECT_EQ(cdm_procs[2].class_number, new_number);
    EXPECT_EQ(CellText(table, 2, 2), target->name);
    mxtest::Snap(eac_widgets[0], "planner_assigned_class_table");
    mxtest::Click(XtNameToWidget(eac_widgets[0], "eac_ok"));
    ASSERT_TRUE(mxtest::PumpUntil([&] { return !mxtest::IsShown(eac_widgets[0]); }));
    EXPECT_EQ(CsConfigModified(), 1);
    CsNode *measured = CsFind(CsFind(global_list, "MEASURED")->nodes, "saturn");
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(CsFind(measured->classes, target->name)->w.user_count, users_before + 1);
}

TEST_F(ClassTablesWindow, ClassProfileTypingMovesTheRowAndOkApplies) {
    Load(false);
    ASSERT_EQ(PlOpenTableWindow(WQH_TABLE_WINDOW, node, nullptr), 1);
    EXPECT_TRUE(Reported("EDIT_CLS_PROF", "saturn"));
    Widget table = wqh_widgets[2];
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && CellText(table, 0, 1) == "Oracle"; }));
    const int trans = ColumnOf(WQH_TRANS), arrival = ColumnOf(WQH_ARRIVAL), cpu = ColumnOf(WQH_CPU);
    ASSERT_EQ(wqh_table.column_types[trans], WQH_TRANS);
    ASSERT_EQ(wqh_table.column_types[arrival], WQH_ARRIVAL);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return CellText(table, trans, 0) == "Trans"; }));
    const double old_count = wqh_table.value_columns[trans][1];
    const double old_cpu = wqh_table.value_columns[cpu][1], old_rate = wqh_table.value_columns[arrival][1];
    ASSERT_GT(old_count, 0.0);

    // An integer column: the move into it puts the rounded value into the
    // edit text.
    PressCell(table, 1, 1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wqh_table.active_column == 1 && wqh_table.active_row == 1; }));
    while (wqh_table.column_types[wqh_table.first_visible_column + wqh_table.active_column - 1] != WQH_PRIORITY) {
        const int before = wqh_table.first_visible_column + wqh_table.active_column;
        mxtest::PressKey("Right");
        ASSERT_TRUE(mxtest::PumpUntil(
            [&] { return wqh_table.first_visible_column + wqh_table.active_column == before + 1; }));
    }
    EXPECT_EQ(std::string(wqh_table.edit_text).find('.'), std::string::npos) << wqh_table.edit_text;

    // Trans typed as twice the count: per-transaction figures halve, the
    // arrival rate doubles.
    for (int i = 0; i < 12; ++i) mxtest::PressKey("Left");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wqh_table.first_visible_column == 1; }));
    PressCell(table, trans, 1);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wqh_table.active_column == trans; }));
    for (int i = 0; i < 20; ++i) mxtest::PressKey("BackSpace");
    const std::string doubled = std::to_string(static_cast<long>(old_count * 2));
    mxtest::TypeText(doubled);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return std::string(wqh_table.edit_text) == doubled; }));
    const double count = std::strtod(doubled.c_str(), nullptr);
    EXPECT_DOUBLE_EQ(wqh_table.value_columns[trans][1], count);
    EXPECT_NEAR(wqh_table.value_columns[cpu][1], old_cpu * old_count / count, 1e-9);
    EXPECT_NEAR(wqh_table.value_columns[arrival][1], old_rate * count / old_count, 1e-9);
    // The row's other cells show the new figures once the active cell moves.
    const std::string rate = WqhCellText(WQH_ARRIVAL, old_rate * count / old_count, false);
    mxtest::PressKey("Down");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wqh_table.active_row == 2 && CellText(table, arrival, 1) == rate; }))
        << CellText(table, arrival, 1) << " " << rate;
    mxtest::Snap(wqh_widgets[0], "planner_class_profile_table");

    SetConfigModified(0);
    report_model_ok = 1;
    Widget dialog = wqh_widgets[0];
    mxtest::Click(XtNameToWidget(dialog, "wqh_ok"));
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wqh_widgets[0] == nullptr; }));
    EXPECT_TRUE(Reported("TRANSACTION_CHANGED", "Class Oracle"));
    EXPECT_EQ(CsConfigModified(), 1);
    EXPECT_EQ(report_model_ok, 0);
    EXPECT_DOUBLE_EQ(CsFind(node->classes, "Oracle")->w.transactions, count);
    EXPECT_EQ(wqh_table.column_count, -1);
}

// A cell takes one finite number in its column's range, typed whole: a
// refusal names the cell and the row and the model stay as they were; the
// change log of an accepted value reaches the session console, no box.
// A long row title ("class:subclass") is shown whole, not cut to a data
// column's width.
TEST_F(ClassTablesWindow, ClassProfileTitleColumnHoldsTheLongestRowTitle) {
    Load(false);
    const std::string longest = "daemons:Editors_and_Tools";
    CsClass *renamed = node->classes;
    ASSERT_NE(renamed, nullptr);
    // Renamed in place: the name is shared with the class's definition.
    ASSERT_LT(longest.size(), static_cast<std::size_t>(CS_LIST_NAME_ROOM));
    std::memcpy(renamed->name, longest.c_str(), longest.size() + 1);
    ASSERT_EQ(PlOpenTableWindow(WQH_TABLE_WINDOW, node, nullptr), 1);
    Widget table = wqh_widgets[2];
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && CellText(table, 0, 1) == longest; }));
    int width = 0;
    ASSERT_TRUE(TableGetColumnWidth(table, 0, &width));
    EXPECT_GT(width, TableTextWidth(table, longest, True));
    // The data columns keep their width (they may be filled after the
    // titles on a busy machine).
    int data_width = 0;
    ASSERT_TRUE(mxtest::PumpUntil([&] { return TableGetColumnWidth(table, 1, &data_width); }));
    EXPECT_LT(data_width, width);
    mxtest::Snap(XtParent(wqh_widgets[0]), "planner_class_profile_long_titles");
}

TEST_F(ClassTablesWindow, ClassProfileRefusesWhatIsNotANumberInRange) {
    Load(false);
    CsClass *oracle = CsFind(node->classes, "Oracle");
    ASSERT_NE(oracle, nullptr);
    const double mpl_before = oracle->w.mpl, users_before = oracle->w.user_count;
    ASSERT_EQ(PlOpenTableWindow(WQH_TABLE_WINDOW, node, nullptr), 1);
    Widget table = wqh_widgets[2];
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && CellText(table, 0, 1) == "Oracle"; }));
    const int mpl = ColumnOf(WQH_MPL);
    ASSERT_GT(mpl, 0);
    ASSERT_EQ(wqh_table.first_visible_column, 1);
    Widget shell = XtParent(wqh_widgets[0]);
    const auto notice = [shell] { return XtNameToWidget(shell, "*infobox"); };
    // Says what the open notice says and closes it with its OK.
    const auto take_notice = [&]() -> std::string {
        if (!mxtest::PumpUntil([&] { return notice() && mxtest::IsShown(notice()); })) return {};
        Widget box = notice();
        const std::string text = mxtest::LabelOf(XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL));
        XRaiseWindow(XtDisplay(box), XtWindow(XtParent(box)));
        mxtest::Click(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON));
        mxtest::PumpUntil([&] { return notice() == nullptr; });
        return text;
    };
    const auto type_into_mpl = [&](const std::string &text) {
        PressCell(table, mpl, 1);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return wqh_table.active_column == mpl && wqh_table.active_row == 1; }));
        for (int i = 0; i < 20; ++i) mxtest::PressKey("BackSpace");
        mxtest::TypeText(text);
        ASSERT_TRUE(mxtest::PumpUntil([&] { return CellText(table, mpl, 1) == text; })) << text;
    };
    const std::string shown_before = WqhCellText(WQH_MPL, mpl_before, false);

    struct Case {
        const char *typed;
        const char *ends_with;   // "Apply" or "Return"
        const char *refusal;
    } cases[] = {
        {"abc", "Apply", "MPL of Oracle: \"abc\" is not a number."},
        {"12abc", "Return", "MPL of Oracle: \"12abc\" is not a number."},
        {"-5", "Return", "MPL of Oracle: -5 is out of range: enter a number from 0 to 1e+16."},
        {"1e308", "Return", "MPL of Oracle: 1e308 is out of range: enter a number from 0 to 1e+16."},
    };
    for (const Case &c : cases) {
        Messages().clear();
        type_into_mpl(c.typed);
        if (std::string(c.ends_with) == "Apply")
            mxtest::Click(XtNameToWidget(wqh_widgets[0], "wqh_apply"));
        else
            mxtest::PressKey("Return");
        EXPECT_EQ(take_notice(), c.refusal) << c.typed;
        EXPECT_TRUE(mxtest::PumpUntil([&] { return CellText(table, mpl, 1) == shown_before; }))
            << c.typed << " shows " << CellText(table, mpl, 1);
        EXPECT_DOUBLE_EQ(wqh_table.value_columns[mpl][1], mpl_before) << c.typed;
        EXPECT_DOUBLE_EQ(oracle->w.mpl, mpl_before) << c.typed;
        EXPECT_DOUBLE_EQ(oracle->w.user_count, users_before) << c.typed;
        EXPECT_FALSE(Reported("PROFILE_CHANGED")) << c.typed;
    }

    // An accepted value: Apply stores it and logs the change in the console.
    pltest::PlannerMessages planner;
    const std::string console_before = pltest::ConsoleText();
    const double wanted = mpl_before + 3;
    const std::string typed = std::to_string(static_cast<int>(wanted));
    type_into_mpl(typed);
    mxtest::PressKey("Return");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return wqh_table.value_columns[mpl][1] == wanted; }));
    mxtest::Click(XtNameToWidget(wqh_widgets[0], "wqh_apply"));
    ASSERT_TRUE(mxtest::PumpUntil([&] { return oracle->w.mpl == wanted; }));
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(XtNameToWidget(component[0].shell, "*MessageDialog"), nullptr);
    const std::string console = pltest::ConsoleText().substr(console_before.size());
    EXPECT_NE(console.find("Class Oracle: MPL changed from"), std::string::npos) << console;
    mxtest::Click(XtNameToWidget(wqh_widgets[0], "wqh_cancel"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return wqh_widgets[0] == nullptr; }));
}

TEST_F(ClassTablesWindow, ClassProfileCpuRaisesUtilisationAndCancelChangesNothing) {
    Load(true);
    node = node_ptr && CsSameName(node_ptr->name, "saturn") ? node_ptr : CsFind(cur_list->nodes, "saturn");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    auto saturn_util = [] {
        CsNode *solved = CsFind(maplist ? maplist->nodes : cur_list->nodes, "saturn");
        return solved ? solved->cpu_util : -1.0;
    };
    const double before = saturn_util();
    ASSERT_GT(before, 0.0);

    // Cancel after an edit: the model keeps its figures.
    ASSERT_EQ(PlOpenTableWindow(WQH_TABLE_WINDOW, node, nullptr), 1);
    const int cpu = ColumnOf(WQH_CPU), trans = ColumnOf(WQH_ARRIVAL);
    int row = 0;
    for (int r = 1; r <= wqh_table.row_count && !row; ++r)
        if (wqh_table.value_columns[cpu][r] > 0 && wqh_table.value_columns[trans][r] > 0) row = r;
    ASSERT_GT(row, 0);
    const std::string name = wqh_table.row_titles[row];
    CsClass *cls = CsFind(node->classes, name.c_str());
    const double cpu_time = cls->w.cpu_time;
    wqh_table.value_columns[cpu][row] *= 1.5;
    mxtest::Click(XtNameToWidget(wqh_widgets[0], "wqh_cancel"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return wqh_widgets[0] == nullptr; }));
    EXPECT_EQ(cls->w.cpu_time, cpu_time);

    // OK after raising the class's CPU by half: the next solution shows
    // saturn busier.
    ASSERT_EQ(PlOpenTableWindow(WQH_TABLE_WINDOW, node, nullptr), 1);
    wqh_table.value_columns[cpu][row] *= 1.5;
    mxtest::Click(XtNameToWidget(wqh_widgets[0], "wqh_ok"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return wqh_widgets[0] == nullptr; }));
    EXPECT_TRUE(Reported("PROFILE_CHANGED", "Class " + name + ": CPU changed from"));
    EXPECT_GT(cls->w.cpu_time, cpu_time);
    ASSERT_EQ(CsRunAnalyticalModel(), 1);
    EXPECT_GT(saturn_util(), before);
}

// The class profile table opened without a class selection lists every
// class of the node in a list of its own dialog: a close destroys the
// dialog and the list with it, and every later opening lists the classes
// again in a list of the dialog it opens, whatever address that dialog has.
TEST_F(ClassTablesWindow, TheClassProfileTableOpensAgainAfterEveryClose) {
    Load(false);
    for (int round = 0; round < 40; ++round) {
        ASSERT_EQ(PlOpenTableWindow(WQH_TABLE_WINDOW, node, nullptr), 1) << round;
        Widget table = wqh_widgets[2];
        ASSERT_NE(table, nullptr) << round;
        ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && CellText(table, 0, 1) == "Oracle"; }))
            << round;
        Widget all = XtNameToWidget(wqh_widgets[0], "*AllClasses");
        ASSERT_NE(all, nullptr) << round;
        int items = 0;
        XtVaGetValues(all, XmNitemCount, &items, nullptr);
        int classes = 0;
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) ++classes;
        EXPECT_EQ(items, classes) << round;
        mxtest::Click(XtNameToWidget(wqh_widgets[0], "wqh_cancel"));
        ASSERT_TRUE(mxtest::PumpUntil([] { return wqh_widgets[0] == nullptr; })) << round;
    }
}

TEST_F(ClassTablesWindow, AssignedClassScrollsToTheLastUser) {
    Load(false);
    ASSERT_EQ(PlOpenTableWindow(EAC_TABLE_WINDOW, node, nullptr), 1);
    Widget table = eac_widgets[2];
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(table) && CellText(table, 0, 1) == username[1]; }));
    int columns = 0, rows = 0;
    TableGetSize(table, &columns, &rows);
    ASSERT_LE(rows, 12) << "never more rows than users, the header included";
    const int last = rows - 1;
    ASSERT_GT(last, 2);

    // A press in the header row does nothing.
    PressCell(table, 1, 0);
    mxtest::PumpPending();
    EXPECT_EQ(current_user, 1);
    // Down from the last row shown scrolls one user on.
    PressCell(table, 1, last);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return current_user == last; }));
    for (int u = last + 1; u <= 12; ++u) {
        mxtest::PressKey("Down");
        ASSERT_TRUE(mxtest::PumpUntil([&] { return current_user == u; })) << u;
    }
    EXPECT_EQ(FieldText(eac_widgets[3]), username[12]);
    EXPECT_EQ(CellText(table, 0, last), username[12]);
    EXPECT_EQ(eac_table.first_visible_row, 12 - last + 1);

    // The widget's scrolling one line up and back, as far as the users go.
    TableCallbackStruct call{};
    call.reason = TABLE_SCROLL_UP;
    EacTableActivateCb(table, nullptr, &call);
    EXPECT_EQ(eac_table.first_visible_row, 12 - last);
    EXPECT_EQ(CellText(table, 0, 1), username[static_cast<std::size_t>(12 - last)]);
    call.reason = TABLE_SCROLL_DOWN;
    EacTableActivateCb(table, nullptr, &call);
    EacTableActivateCb(table, nullptr, &call);
    EXPECT_EQ(eac_table.first_visible_row, 12 - last + 1);
    EXPECT_EQ(CellText(table, 0, last), username[12]);
}

TEST_F(ClassTablesWindow, WindowsRefuseToOpenWithoutWhatTheyShow) {
    Load(false);
    Widget places[MX_PAIRED_PLACES] = {};
    MxPairedSelection selection{{}, places};
    struct Case {
        bool node, nodes, classes;
        const char *key;
    };
    const Case cases[] = {
        {true, false, true, "NO_NODES"},
        {false, true, true, "NO_DATA"},
        {true, true, false, "NO_CLASSES"},
    };
    for (const Case &c : cases) {
        Messages().clear();
        node_ptr = c.node ? node : nullptr;
        EXPECT_EQ(MtfEditClassProfile(pltest::MainWindow(), c.nodes ? &selection : nullptr,
                                      c.classes ? &selection : nullptr),
                  0)
            << c.key;
        EXPECT_TRUE(Reported(c.key)) << c.key;
        EXPECT_EQ(wqh_widgets[2], nullptr) << c.key;
    }
    // The assigned-class window keeps its table from one opening to the
    // next (an earlier test's, where the program runs several): a refusal
    // builds none and leaves the one there alone.
    Messages().clear();
    node_ptr = nullptr;
    Widget table = eac_widgets[2];
    EXPECT_EQ(MtfEditAssignClass(pltest::MainWindow()), 0);
    EXPECT_TRUE(Reported("NO_DATA"));
    EXPECT_EQ(eac_widgets[2], table);
}

}  // namespace
