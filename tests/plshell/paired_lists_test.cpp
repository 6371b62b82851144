// Paired list boxes in the planner's windows under Xvfb: the slots of the
// parts a box was built with, items moved with the pointer, the input row,
// and the dual dialog whose two pairs keep to themselves.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/TextF.h>

#include <string>
#include <vector>

#include "pl_dialogs.h"
#include "planner_fixture.h"

namespace {

// Builds paired list boxes in their several forms, drives them with faked pointer and key input,
// and reads the lists back to see where the items went. A test reaches a box's widgets through the
// record that box.Widgets() returns, and the free functions fill, click and read a list given its
// widget. Clicks travel through the X server, so a test waits with PumpUntil for the selection or
// item count to change before it compares contents. Dialogs that must be on screen go through
// Show, which also records them for TearDown; the test of the slots destroys its own.
class PlannerPairedLists : public pltest::PlannerWindowTest {
  protected:
    void TearDown() override {
        // A dialog's form sits in a shell of its own, so the shell is destroyed and takes the form
        // with it. A form without such a shell is destroyed by itself.
        for (Widget w : made_)
            if (w) XtDestroyWidget(XtIsShell(XtParent(w)) ? XtParent(w) : w);
        mxtest::PumpPending();
        pltest::PlannerWindowTest::TearDown();
    }
    // Shows a box built as a dialog and waits for it.
    Widget Show(Widget form) {
        // Recorded before the wait, so TearDown destroys the dialog even when it never appears.
        made_.push_back(form);
        // Managing the child of a Motif dialog shell is what pops the shell up.
        XtManageChild(form);
        EXPECT_TRUE(mxtest::PumpUntil([form] { return mxtest::IsShown(XtParent(form)); }));
        // Faked clicks land on whichever window is topmost at that point of the screen, so the
        // dialog must lie above the others.
        XRaiseWindow(display, XtWindow(XtParent(form)));
        mxtest::PumpPending();
        return form;
    }
    std::vector<Widget> made_;
};

void Fill(Widget list, const std::vector<std::string> &items) {
    // The tests count on the items standing in the order given: after saturn, mars, venus, pluto,
    // item 2 is mars.
    for (const std::string &item : items) AddListboxEntry(list, item.c_str(), 0);
}

std::vector<std::string> Items(Widget list) {
    XmStringTable table = nullptr;
    int count = 0;
    // Motif hands out the list's own item table here, not a copy, so the table must not be freed;
    // only the converted texts below are.
    XtVaGetValues(list, XmNitems, &table, XmNitemCount, &count, nullptr);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        char *text = MxCvtXmStringToChar(table[i]);
        // An item without text still yields an entry, so the size of the result equals the list's
        // item count. XtFree accepts the null.
        out.push_back(text ? text : "");
        XtFree(text);
    }
    return out;
}

int SelectedCount(Widget list) {
    int count = 0;
    XtVaGetValues(list, XmNselectedItemCount, &count, nullptr);
    return count;
}

// A click of button 1 on the list's item at `position` (from 1), with
// Control held to add it to the selection. XTest clicks follow each other
// faster than a hand's: the list takes a click as the second of a double
// click only within 1 ms, and the server holds each press 10 ms back.
void ClickItem(Widget list, int position, bool control) {
    XtVaSetValues(list, XmNdoubleClickInterval, 1, nullptr);
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    // This fails for an item that does not exist or is scrolled out of view. The ASSERT then
    // leaves ClickItem only: the calling test runs on without the click.
    ASSERT_TRUE(XmListPosToBounds(list, position, &x, &y, &width, &height));
    int root_x = 0, root_y = 0;
    Window child = 0;
    // The bounds are relative to the list's window, while the faked motion needs root coordinates;
    // the middle of the item is aimed at.
    XTranslateCoordinates(display, XtWindow(list), DefaultRootWindow(display), x + width / 2, y + height / 2, &root_x,
                          &root_y, &child);
    const KeyCode control_key = XKeysymToKeycode(display, XK_Control_L);
    XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
    // Control goes down before the button and comes up after it, so the button events carry the
    // modifier and later clicks do not.
    if (control) XTestFakeKeyEvent(display, control_key, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, 10);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    if (control) XTestFakeKeyEvent(display, control_key, False, CurrentTime);
    // The server has taken the requests when this returns, but the list acts only once its events
    // are dispatched, so callers still have to pump.
    XSync(display, False);
}

TEST_F(PlannerPairedLists, ABoxHasTheSlotsOfThePartsItWasBuiltWith) {
    const struct {
        int input, buttons;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto &c : cases) {
        // A failure in case "10" is one with the input row and without the buttons.
        SCOPED_TRACE(std::to_string(c.input) + std::to_string(c.buttons));
        MxPairedListBox box{};
        // The last three arguments ask for the input row, a dialog shell and the buttons. The
        // middle one stays 1 in this loop and is 0 for the inline form below.
        Widget form = MxPairedListBoxCreate(pltest::MainWindow(), &box, "CpuModels", "CPU Models", "Selected",
                                            "Unselected", c.input, 1, c.buttons);
        ASSERT_NE(form, nullptr);
        const MxPairedListBoxWidgets *r = box.Widgets();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->form, form);
        EXPECT_FALSE(XtIsManaged(form));   // the caller manages it
        EXPECT_EQ(mxtest::ShellTitle(form), "CPU Models");
        // The title went to the shell, so no title widget exists, and the "A title" given further
        // down has no label to change.
        EXPECT_EQ(r->title, nullptr);
        EXPECT_EQ(r->unused, nullptr);
        for (Widget w : {r->left_label, r->right_label, r->left_list, r->right_list, r->left_arrow, r->right_arrow}) {
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(XtIsManaged(w));
        }
        EXPECT_STREQ(XtName(r->left_list), "LeftList");
        EXPECT_STREQ(XtName(r->right_list), "RightList");
        EXPECT_STREQ(XtName(r->left_arrow), "LeftArrow");
        EXPECT_STREQ(XtName(r->right_arrow), "RightArrow");
        EXPECT_EQ(mxtest::LabelOf(r->left_label), "Selected");
        EXPECT_EQ(mxtest::LabelOf(r->right_label), "Unselected");
        // Comparing the presence with the flag checks both ways: with 1 all four widgets must
        // exist, with 0 none may.
        for (Widget w : {r->input_label, r->input, r->add, r->remove}) EXPECT_EQ(w != nullptr, c.input == 1);
        for (Widget w : {r->ok, r->close, r->help}) EXPECT_EQ(w != nullptr, c.buttons == 1);
        // XtVaGetValues writes as many bytes as the resource has, so the variable must have the
        // resource's exact type: unsigned char for the policy, int for the count.
        unsigned char policy = 0;
        int visible = 0;
        XtVaGetValues(r->left_list, XmNselectionPolicy, &policy, XmNvisibleItemCount, &visible, nullptr);
        EXPECT_EQ(policy, XmEXTENDED_SELECT);
        EXPECT_EQ(visible, 10);

        // Labels: null texts and parts the box lacks are left alone.
        MxPairedListBoxSetLabels(&box, nullptr, "Others", "A title", "Model:");
        EXPECT_EQ(mxtest::LabelOf(r->left_label), "Selected");
        EXPECT_EQ(mxtest::LabelOf(r->right_label), "Others");
        EXPECT_EQ(r->title, nullptr);
        if (c.input) {
            EXPECT_EQ(mxtest::LabelOf(r->input_label), "Model:");
        }
        EXPECT_EQ(MxPairedListBoxSetLabels(nullptr, "x", "y", "z", "w"), nullptr);
        XtDestroyWidget(XtParent(form));
    }
    // A form (not a dialog) of its own size.
    MxPairedListBox box{};
    Widget form = MxPairedListBoxCreate(pltest::MainWindow(), &box, "Inline", nullptr, "L", "R", 0, 0, 0);
    Dimension width = 0, height = 0;
    XtVaGetValues(form, XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 255);
    // There is no shell in between here, so the form itself is what gets destroyed.
    EXPECT_EQ(XtParent(form), pltest::MainWindow());
    XtDestroyWidget(form);
}

TEST_F(PlannerPairedLists, SeveralSelectedItemsMoveTogetherOnOneClickOfAnArrow) {
    MxPairedListBox box{};
    Show(MxPairedListBoxCreate(pltest::MainWindow(), &box, "Choose", "Choose Nodes", "Selected", "Unselected", 1, 1,
                               1));
    const MxPairedListBoxWidgets *r = box.Widgets();
    Fill(r->left_list, {"saturn", "mars", "venus", "pluto"});
    Fill(r->right_list, {"earth"});
    // Lets the lists take in their new items before ClickItem asks where those stand.
    mxtest::PumpPending();
    ClickItem(r->left_list, 2, false);
    // The plain click selected mars alone; this one adds pluto and leaves venus between them
    // unselected.
    ClickItem(r->left_list, 4, true);
    ASSERT_TRUE(mxtest::PumpUntil([r] { return SelectedCount(r->left_list) == 2; }));
    mxtest::Snap(r->form, "planner_paired_list_box");
    mxtest::Click(r->right_arrow);
    ASSERT_TRUE(mxtest::PumpUntil([r] { return Items(r->right_list).size() == 3; }));
    EXPECT_EQ(Items(r->left_list), (std::vector<std::string>{"saturn", "venus"}));
    // Moved items go behind earth and keep their order among themselves.
    EXPECT_EQ(Items(r->right_list), (std::vector<std::string>{"earth", "mars", "pluto"}));

    // Back with the left arrow: before the item selected on the left.
    ClickItem(r->right_list, 1, false);
    // This click on venus chooses the place, not an item to move: earth, selected on the right,
    // goes in front of it.
    ClickItem(r->left_list, 2, false);
    ASSERT_TRUE(mxtest::PumpUntil([r] { return SelectedCount(r->left_list) == 1; }));
    mxtest::Click(r->left_arrow);
    ASSERT_TRUE(mxtest::PumpUntil([r] { return Items(r->left_list).size() == 3; }));
    EXPECT_EQ(Items(r->left_list), (std::vector<std::string>{"saturn", "earth", "venus"}));
    EXPECT_EQ(Items(r->right_list), (std::vector<std::string>{"mars", "pluto"}));

    // The input row adds typed names with the callback its caller gives Add.
    XtAddCallback(r->add, XmNactivateCallback, InsertInLeftListCB, &box);
    mxtest::Click(r->input);
    mxtest::TypeText("jupiter");
    // The keys arrive one by one, so the wait is for the whole word. Each poll gets a fresh copy
    // of the text and frees it.
    ASSERT_TRUE(mxtest::PumpUntil([r] {
        char *text = XmTextFieldGetString(r->input);
        const bool typed = text && std::string(text) == "jupiter";
        XtFree(text);
        return typed;
    }));
    mxtest::Click(r->add);
    ASSERT_TRUE(mxtest::PumpUntil([r] { return Items(r->left_list).size() == 4; }));
    EXPECT_EQ(Items(r->left_list).back(), "jupiter");
    char *left = XmTextFieldGetString(r->input);
    // Adding a name also empties the field for the next one.
    EXPECT_STREQ(left, "");
    XtFree(left);
}

TEST_F(PlannerPairedLists, TheDualDialogsPairsMoveItemsOnlyWithinThemselves) {
    MxPairedListBox upper{}, lower{};
    Widget dialog = MxDualPairedListboxCreate(pltest::MainWindow(), "Edit Class Profile Customization", &upper, &lower);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(XtIsManaged(dialog));
    const MxPairedListBoxWidgets *u = upper.Widgets();
    const MxPairedListBoxWidgets *l = lower.Widgets();
    // Both records name the same form, so destroying the dialog ends both pairs.
    EXPECT_EQ(u->form, dialog);
    EXPECT_EQ(l->form, dialog);
    EXPECT_EQ(mxtest::LabelOf(u->left_label), "Selected Classes");
    EXPECT_EQ(mxtest::LabelOf(u->right_label), "Unselected Classes");
    EXPECT_EQ(mxtest::LabelOf(l->left_label), "Selected Subclasses");
    EXPECT_EQ(mxtest::LabelOf(l->right_label), "Unselected Subclasses");
    // The single button row belongs to the lower pair's record; code that wants OK must look
    // there.
    EXPECT_EQ(u->ok, nullptr);
    EXPECT_NE(l->ok, nullptr);
    EXPECT_NE(l->close, nullptr);
    EXPECT_NE(l->help, nullptr);
    Show(dialog);
    EXPECT_EQ(mxtest::ShellTitle(dialog), "Edit Class Profile Customization");

    MxPairedListBoxSetLabels(&upper, "Selected", "Unselected", nullptr, nullptr);
    MxPairedListBoxSetLabels(&lower, "Selected", "Unselected", nullptr, nullptr);
    Fill(u->left_list, {"Oracle", "Web", "Batch"});
    Fill(l->left_list, {"Oracle.a", "Oracle.b"});
    mxtest::PumpPending();
    mxtest::Snap(dialog, "planner_dual_paired_list");
    // Where and how large it was made, also once filled.
    XWindowAttributes shown{};
    XGetWindowAttributes(display, XtWindow(XtParent(dialog)), &shown);
    EXPECT_EQ(shown.width, 420);
    EXPECT_EQ(shown.height, 520);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent window, which may be a window
    // manager's frame, so the shell's corner is translated to root coordinates.
    XTranslateCoordinates(display, XtWindow(XtParent(dialog)), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 400);
    ClickItem(u->left_list, 1, false);
    ClickItem(u->left_list, 3, true);
    ClickItem(l->left_list, 2, false);
    // Both pairs hold a selection at once, so the arrow click that follows would show up in the
    // lower lists if it reached them.
    ASSERT_TRUE(mxtest::PumpUntil([u, l] { return SelectedCount(u->left_list) == 2 && SelectedCount(l->left_list) == 1; }));
    mxtest::Click(u->right_arrow);
    ASSERT_TRUE(mxtest::PumpUntil([u] { return Items(u->right_list).size() == 2; }));
    EXPECT_EQ(Items(u->left_list), (std::vector<std::string>{"Web"}));
    EXPECT_EQ(Items(u->right_list), (std::vector<std::string>{"Oracle", "Batch"}));
    EXPECT_EQ(Items(l->left_list), (std::vector<std::string>{"Oracle.a", "Oracle.b"}));
    EXPECT_TRUE(Items(l->right_list).empty());

    // Oracle.b is still selected from before the upper pair's move, so no new click on the list is
    // needed.
    mxtest::Click(l->right_arrow);
    ASSERT_TRUE(mxtest::PumpUntil([l] { return Items(l->right_list).size() == 1; }));
    EXPECT_EQ(Items(l->left_list), (std::vector<std::string>{"Oracle.a"}));
    EXPECT_EQ(Items(l->right_list), (std::vector<std::string>{"Oracle.b"}));
    EXPECT_EQ(Items(u->right_list), (std::vector<std::string>{"Oracle", "Batch"}));
    mxtest::Snap(dialog, "planner_dual_paired_list_moved");
}

TEST_F(PlannerPairedLists, TheClassDefinitionBoxSitsInItsCallersFormAndARebuildKeepsTheRecord) {
    Widget dialog = XmCreateFormDialog(pltest::MainWindow(), const_cast<char *>("Define Subclasses"), nullptr, 0);
    Widget above = XtVaCreateManagedWidget("Subclass", xmTextFieldWidgetClass, dialog, XmNtopAttachment,
                                           XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, nullptr);
    MxPairedListBox box{};
    // Getting the dialog back shows that the lists were put straight into the caller's form, with
    // no form of their own.
    ASSERT_EQ(MxPLBCreateClsDef(dialog, above, &box, "unused", "unused", "Members", "Processes", 0), dialog);
    const MxPairedListBoxWidgets *record = box.Widgets();
    EXPECT_EQ(record->form, dialog);
    for (Widget w : {record->left_label, record->right_label, record->left_list, record->right_list,
                     record->left_arrow, record->right_arrow, record->input_label, record->input, record->add,
                     record->remove}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(XtIsManaged(w));
    }
    for (Widget w : {record->ok, record->close, record->help, record->title}) EXPECT_EQ(w, nullptr);
    unsigned char attachment = 0;
    Widget top = nullptr;
    // The label hangs from the widget passed as the one above, which keeps the lists below the
    // caller's field.
    XtVaGetValues(record->left_label, XmNtopAttachment, &attachment, XmNtopWidget, &top, nullptr);
    EXPECT_EQ(attachment, XmATTACH_WIDGET);
    EXPECT_EQ(top, above);
    Show(dialog);
    Fill(record->left_list, {"oracle", "ora_pmon"});
    ClickItem(record->left_list, 1, false);
    ASSERT_TRUE(mxtest::PumpUntil([record] { return SelectedCount(record->left_list) == 1; }));
    mxtest::Click(record->right_arrow);
    ASSERT_TRUE(mxtest::PumpUntil([record] { return Items(record->right_list).size() == 1; }));
    mxtest::Snap(dialog, "planner_class_definition_lists");

    // Built again for the same handle: the same record, the new widgets,
    // and the callbacks the handle holds reach them.
    MxPairedListBox again = box;
    Widget left_before = record->left_list;
    MxPairedListBoxCreate(pltest::MainWindow(), &box, "Again", "Again", "A", "B", 0, 1, 0);
    // The first dialog was recorded by Show and still exists, so the second needs its own entry to
    // be destroyed.
    made_.push_back(box.Widgets()->form);
    EXPECT_EQ(box.Widgets(), record);
    EXPECT_EQ(again.Widgets(), record);
    EXPECT_NE(record->left_list, left_before);
    // Slots of parts the new box lacks are cleared rather than left pointing at the first box's
    // input row.
    EXPECT_EQ(record->input, nullptr);
}

}  // namespace
