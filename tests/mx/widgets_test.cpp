// Fetching, placement, texts, menus, timers, the date chooser, lists, help
// and file selection on a private X server.
#include <gtest/gtest.h>

#include <Xm/BulletinB.h>
#include <Xm/FileSB.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Text.h>

#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "lib_memory.h"
#include "lib_message.h"
#include "lib_root.h"
#include "mx_fixture.h"
#include "test_support.h"

namespace {

using mxtest::IsShown;
using mxtest::LabelOf;
using mxtest::PumpUntil;
using mxtest::ShellTitle;

// The tests share one process, display and component table through SetUp. Windows they open are
// not destroyed at the end, and global settings such as the message target or font_dpi must be put
// back by the test that changes them.
class Widgets : public mxtest::MotifTest {
  protected:
    // A fresh form in a shell of its own, shown.
    Widget NewWindow(const char *name, int width = 300, int height = 200) {
        Widget shell = XtVaAppCreateShell(name, nullptr, applicationShellWidgetClass, display, XmNwidth, width,
                                          XmNheight, height, XmNtitle, name, nullptr);
        Widget form = XtVaCreateManagedWidget("form", xmFormWidgetClass, shell, XmNwidth, width, XmNheight, height,
                                              nullptr);
        XtRealizeWidget(shell);
        // Tests read geometry and window places after this, which are settled once the shell is
        // viewable.
        PumpUntil([&] { return IsShown(shell); });
        return form;
    }
};

TEST_F(Widgets, FetchesTheUidWindowIntoItsOwnShell) {
    // Both start null: a null variable is what the fetch fills, and a null shell asks for a shell
    // of its own.
    Widget widget = nullptr, shell = nullptr;
    ASSERT_EQ(MxFetchTopLevelWidget("MxPairedSelectionWidget", &widget, &shell, 1), 1);
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(shell, nullptr);
    Dimension width = 0, height = 0;
    XtVaGetValues(shell, XmNwidth, &width, XmNheight, &height, nullptr);
    // The shell already has the UID window's size before it is realized, so it opens at 460 by 330
    // at once.
    EXPECT_EQ(width, 460);
    EXPECT_EQ(height, 330);
    EXPECT_TRUE(XtIsManaged(widget));
    // The fetch manages the contents but leaves the shell unrealized; showing it is the caller's
    // step.
    XtRealizeWidget(shell);
    EXPECT_TRUE(PumpUntil([&] { return IsShown(shell); }));
    mxtest::Snap(shell, "paired_selection_fetched");

    // A set variable is not fetched again.
    EXPECT_EQ(MxFetchWidget("MxPairedSelectionWidget", &widget), 0);

    // An unknown name is reported and fails.
    LibSetUI(LIB_UI_TERMINAL);
    // In terminal mode the message goes to stderr, where it can be captured; in Motif mode it
    // would become a dialog. The mode goes back to Motif afterwards for the tests that follow.
    testing::internal::CaptureStderr();
    Widget missing = nullptr;
    EXPECT_EQ(MxFetchWidget("NoSuchWidget", &missing), 0);
    // The search text has to match the library's message letter by letter.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could no fetch widget NoSuchWidget"), std::string::npos);
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(Widgets, SetupFunctionShowsATitledWindowOnce) {
    // A zeroed entry has neither widget nor shell, which is how the library sees a window not
    // loaded yet.
    MxComponent entry{};
    MxSetupFunction(&entry, "MxPairedSelectionWidget", "Nodes of the study");
    ASSERT_NE(entry.shell, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return IsShown(entry.shell); }));
    EXPECT_EQ(ShellTitle(entry.shell), "Nodes of the study");

    // The window stands where its UID source places it (x 100, y 100), its
    // contents at the shell's corner.
    int root_x = -1, root_y = -1, inner_x = -1, inner_y = -1;
    Window child = 0;
    // Asks the server where the window's corner (0, 0) lies on the root, independently of the
    // positions Xt has on record, which are checked further down.
    ASSERT_TRUE(XTranslateCoordinates(display, XtWindow(entry.shell), DefaultRootWindow(display), 0, 0, &root_x,
                                      &root_y, &child));
    EXPECT_EQ(root_x, 100);
    EXPECT_EQ(root_y, 100);
    ASSERT_TRUE(XTranslateCoordinates(display, XtWindow(entry.widget), XtWindow(entry.shell), 0, 0, &inner_x,
                                      &inner_y, &child));
    EXPECT_EQ(inner_x, 0);
    EXPECT_EQ(inner_y, 0);
    Position x = 0, y = 0;
    XtVaGetValues(entry.shell, XmNx, &x, XmNy, &y, nullptr);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    Widget first = entry.widget;
    // Loading into a filled entry answers 0 and keeps the widget, so a window can be asked for
    // again without a second copy.
    EXPECT_EQ(MxLoadWindow(&entry, "MxPairedSelectionWidget"), 0);
    EXPECT_EQ(entry.widget, first);
}

TEST_F(Widgets, TopLevelWindowOpensWhereItsUidFilePlacesIt) {
    // The creation counts carry on from earlier tests, so growth by one is checked rather than a
    // fixed number.
    const int windows_before = mxtest::created[1], labels_before = mxtest::created[2];
    MxComponent entry{};
    MxLoadWindow(&entry, "MxTestPlacedWindow");
    ASSERT_NE(entry.shell, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return IsShown(entry.shell); }));
    int x = -1, y = -1;
    Window child = 0;
    ASSERT_TRUE(
        XTranslateCoordinates(display, XtWindow(entry.shell), DefaultRootWindow(display), 0, 0, &x, &y, &child));
    EXPECT_EQ(x, 137);
    EXPECT_EQ(y, 61);
    // A window manager is told the position was asked for.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, XtWindow(entry.shell), &hints, &supplied));
    // Either flag will do: one marks a position the user chose, the other one the program chose.
    // Without them a window manager is free to place the window itself.
    EXPECT_NE(hints.flags & (USPosition | PPosition), 0) << hints.flags;
    Dimension width = 0, height = 0;
    XtVaGetValues(entry.shell, XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 120);
    // The window and its parts were made once: their creation callbacks ran once.
    EXPECT_EQ(mxtest::created[1], windows_before + 1);
    EXPECT_EQ(mxtest::created[2], labels_before + 1);
    mxtest::Snap(entry.shell, "placed_window");

    // Fetched below a parent that is already there, a window keeps to it.
    Widget form = NewWindow("placed_host");
    // The parent is not null here, so the fetch uses it instead of making a shell, and the
    // variable must come back unchanged.
    Widget inner = nullptr, parent = form;
    ASSERT_EQ(MxFetchTopLevelWidget("MxTestPlacedWindow", &inner, &parent, 1), 1);
    EXPECT_EQ(parent, form);
    EXPECT_EQ(XtParent(inner), form);
}

// Checks the attachments of a form's column of widgets when a frame takes the place of one or is
// put between two. The positions are checked as well, since right attachments alone would not
// prove that the form was laid out again.
TEST_F(Widgets, SelectionFrameReplacesAWidgetAndIsInsertedBetweenTwo) {
    Widget form = NewWindow("frames", 400, 400);
    auto button = [&](const char *name) {
        // With XmNrecomputeSize False the button keeps its height of 30 whatever its label would
        // need, so the sums below are exact.
        return XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, form, XmNheight, 30, XmNrecomputeSize, False,
                                       XmNleftAttachment, XmATTACH_FORM, nullptr);
    };
    Widget old_part = button("old_part");
    XtVaSetValues(old_part, XmNtopAttachment, XmATTACH_FORM, nullptr);
    Widget below = button("below");
    // This link to old_part has to be turned to the new frame, or `below` would hang on an
    // unmanaged widget.
    XtVaSetValues(below, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, old_part, nullptr);
    PumpUntil([&] { return IsShown(below); });

    const int frames_before = mxtest::created[3];
    Widget frame = nullptr;
    // The frame takes over old_part's top attachment to the form, and `below` is attached to the
    // frame in its stead.
    EXPECT_STREQ(ReplaceSelectionFrame("MxTestSelectionFrame", &frame, old_part, below), "MxTestSelectionFrame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(XtParent(frame), form);
    EXPECT_FALSE(XtIsManaged(old_part));
    EXPECT_TRUE(XtIsManaged(frame));
    EXPECT_EQ(mxtest::created[3], frames_before + 1);
    unsigned char attachment = 0;
    Widget top_widget = nullptr;
    XtVaGetValues(frame, XmNtopAttachment, &attachment, nullptr);
    EXPECT_EQ(attachment, XmATTACH_FORM);
    XtVaGetValues(below, XmNtopAttachment, &attachment, XmNtopWidget, &top_widget, nullptr);
    EXPECT_EQ(attachment, XmATTACH_WIDGET);
    EXPECT_EQ(top_widget, frame);
    ASSERT_TRUE(PumpUntil([&] { return IsShown(frame); }));
    Position frame_y = -1, below_y = -1;
    Dimension frame_height = 0;
    XtVaGetValues(frame, XmNy, &frame_y, XmNheight, &frame_height, nullptr);
    XtVaGetValues(below, XmNy, &below_y, nullptr);
    EXPECT_EQ(frame_y, 0);
    EXPECT_EQ(frame_height, 90);
    // Traced: the frame starts at 0 and is 90 high, so `below` moves to 90.
    EXPECT_EQ(below_y, frame_y + frame_height);
    mxtest::Snap(form, "selection_frame_replaced");

    // A known frame is only shown again, not fetched a second time.
    XtUnmanageChild(frame);
    XtManageChild(old_part);
    ReplaceSelectionFrame("MxTestSelectionFrame", &frame, old_part, below);
    EXPECT_EQ(mxtest::created[3], frames_before + 1);
    EXPECT_TRUE(XtIsManaged(frame));
    EXPECT_FALSE(XtIsManaged(old_part));

    // Inserted between two widgets: below the first, above the second,
    // with the height it was fetched with.
    Widget host = NewWindow("insert_host", 400, 400);
    Widget above = XtVaCreateManagedWidget("above", xmPushButtonWidgetClass, host, XmNheight, 30, XmNrecomputeSize,
                                           False, XmNtopAttachment, XmATTACH_FORM, nullptr);
    Widget under = XtVaCreateManagedWidget("under", xmPushButtonWidgetClass, host, XmNheight, 30, XmNrecomputeSize,
                                           False, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, above, nullptr);
    Widget inserted = nullptr;
    // Unlike the replacement this keeps both neighbours managed and changes only what `under`
    // hangs on.
    EXPECT_STREQ(InsertSelectionFrame("MxTestSelectionFrame", &inserted, above, under), "MxTestSelectionFrame");
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(XtParent(inserted), host);
    EXPECT_TRUE(XtIsManaged(inserted));
    XtVaGetValues(inserted, XmNtopAttachment, &attachment, XmNtopWidget, &top_widget, nullptr);
    EXPECT_EQ(attachment, XmATTACH_WIDGET);
    EXPECT_EQ(top_widget, above);
    XtVaGetValues(under, XmNtopWidget, &top_widget, nullptr);
    EXPECT_EQ(top_widget, inserted);
    ASSERT_TRUE(PumpUntil([&] { return IsShown(inserted); }));
    Position above_y = -1, inserted_y = -1, under_y = -1;
    Dimension above_height = 0, inserted_height = 0;
    XtVaGetValues(above, XmNy, &above_y, XmNheight, &above_height, nullptr);
    XtVaGetValues(inserted, XmNy, &inserted_y, XmNheight, &inserted_height, nullptr);
    XtVaGetValues(under, XmNy, &under_y, nullptr);
    EXPECT_EQ(inserted_height, 90);
    // Traced: `above` covers 0 to 30, the frame follows at 30 with its height of 90, and `under`
    // comes to lie at 120.
    EXPECT_EQ(inserted_y, above_y + above_height);
    EXPECT_EQ(under_y, inserted_y + inserted_height);
    mxtest::Snap(host, "selection_frame_inserted");

    // Nothing to work on: the name comes back and nothing is made.
    Widget none = nullptr;
    // A null first neighbour is enough to stop either function; `none` has to stay null because
    // nothing may be fetched.
    EXPECT_STREQ(InsertSelectionFrame("MxTestSelectionFrame", &none, nullptr, under), "MxTestSelectionFrame");
    EXPECT_STREQ(ReplaceSelectionFrame("MxTestSelectionFrame", &none, nullptr, under), "MxTestSelectionFrame");
    EXPECT_EQ(none, nullptr);
}

TEST_F(Widgets, PairedSelectionMovesEntries) {
    Widget form = NewWindow("selection_host");
    // Called directly as a callback with null client and call data; the result is left in the
    // global selection_widgets.
    CreateSelectionCb(form, nullptr, nullptr);
    MxPairedSelection *s = selection_widgets;
    ASSERT_NE(s, nullptr);
    // Place 8 is left out of the check on purpose of the list; the other places from 0 to 11 must
    // be filled.
    for (int place : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) EXPECT_NE(s->widgets[place], nullptr) << place;
    EXPECT_EQ(LabelOf(s->widgets[1]), "Node Selection");
    EXPECT_EQ(LabelOf(s->widgets[2]), "Selected Node(s)");
    EXPECT_EQ(LabelOf(s->widgets[3]), "Unselected Node(s)");
    Widget left = s->widgets[4], right = s->widgets[5];
    for (const char *n : {"alpha", "bravo", "charlie"}) AddListboxEntry(left, n, 0);
    for (const char *n : {"x1", "x2", "x3", "x4"}) AddListboxEntry(right, n, 0);
    // A name already in the list is not added again, so the count stays at 3 instead of 4.
    AddListboxEntry(left, "alpha", 0);
    EXPECT_EQ(MxCountSelectionList(s), 3);

    // Nothing selected: nothing moves.
    EXPECT_EQ(MoveItemsBetweenLists(left, right, 1, 0, 0), 0);

    // Two selected entries go before the destination's selected third entry.
    XmListSelectPos(left, 1, False);
    // Under multiple selection, selecting the third entry adds to the selection of the first
    // instead of replacing it. The policy is changed between the two calls, and the first
    // selection has to survive that.
    XtVaSetValues(left, XmNselectionPolicy, XmMULTIPLE_SELECT, nullptr);
    XmListSelectPos(left, 3, False);
    XmListSelectPos(right, 3, False);
    ActivateListLeftToRightCB(nullptr, s, nullptr);
    // Traced: alpha and charlie leave the left list in their order and go before x3, the selected
    // entry on the right. Only bravo is left behind.
    EXPECT_EQ(MxListItemTexts(right), (std::vector<std::string>{"x1", "x2", "alpha", "charlie", "x3", "x4"}));
    EXPECT_EQ(MxCountSelectionList(s), 1);

    ActivateListRightToLeftAllCB(nullptr, s, nullptr);
    // The six entries on the right join bravo, which makes 7.
    EXPECT_EQ(MxCountSelectionList(s), 7);

    // Typed names join the left list once.
    EXPECT_EQ(MxSelectionGetText(s), nullptr);
    MxTextSetString(s->widgets[9], "delta");
    // The second round types the same name again: the count goes from 7 to 8 once, and the field
    // is emptied even though the duplicate was not added.
    InsertInLeftListCB(nullptr, s, nullptr);
    MxTextSetString(s->widgets[9], "delta");
    InsertInLeftListCB(nullptr, s, nullptr);
    EXPECT_EQ(MxCountSelectionList(s), 8);
    char *typed = MxTextGetString(s->widgets[9]);
    EXPECT_STREQ(typed, "");
    XtFree(typed);
}

TEST_F(Widgets, ListScrollsAndLoadsRecords) {
    Widget form = NewWindow("lists");
    Arg args[1];
    // The number of visible rows decides the scroll position checked below, so it is fixed at
    // creation.
    XtSetArg(args[0], XmNvisibleItemCount, 10);
    Widget list = XmCreateScrolledList(form, const_cast<char *>("list"), args, 1);
    XtManageChild(list);
    for (int i = 1; i <= 11; ++i) AddListboxEntry(list, ("row" + std::to_string(i)).c_str(), 0);
    AddListboxEntry(list, "row12", 12);
    int top = 0, selected_count = 0;
    XtVaGetValues(list, XmNtopItemPosition, &top, XmNselectedItemCount, &selected_count, nullptr);
    // Traced: 12 rows with 10 visible can show row 12 only from row 3 on, since 12 - 10 + 1 = 3.
    EXPECT_EQ(top, 3);
    EXPECT_EQ(selected_count, 1);

    LibStorageRecord records[3] = {};
    char a[] = "first", b[] = "", c[] = "third";
    // The records form a list linked both ways, with the text in the third field and a number in
    // the fourth.
    records[0] = {&records[1], nullptr, a, 1};
    records[1] = {&records[2], &records[0], b, 2};
    records[2] = {nullptr, &records[1], c, 2};
    LoadWidgetList(list, &records[0]);
    // Loading replaces the twelve rows. The record with the empty text is skipped, and of the two
    // that remain only "first", whose number is 1, comes up selected.
    EXPECT_EQ(MxListItemTexts(list), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(MxListItemTexts(list, true), (std::vector<std::string>{"first"}));
    EXPECT_TRUE(MxListItemTexts(nullptr).empty());
    int count = 0;
    // The length limits the comparison to five characters, so "thirdXXX" removes "third" and one
    // entry remains.
    RemoveListboxEntry(list, "thirdXXX", 5);
    XtVaGetValues(list, XmNitemCount, &count, nullptr);
    EXPECT_EQ(count, 1);
}

// The expected places assume a screen of 1280 by 1024, the size of the private X server.
TEST_F(Widgets, PlacementCentresAndGoesNegativeForLargeWindows) {
    Widget form = NewWindow("placed", 280, 100);
    ASSERT_EQ(MxPlaceTopLevelWidget(form, 2, 2), 1);
    Position x = 0, y = 0;
    XtVaGetValues(XtParent(form), XmNx, &x, XmNy, &y, nullptr);
    // Traced: (1280 - 280) / 2 gives 500 and (1024 - 100) / 2 gives 462. The shell is moved, not
    // the form inside it, hence XtParent.
    EXPECT_EQ(x, (1280 - 280) / 2);
    EXPECT_EQ(y, (1024 - 100) / 2);
    XtVaSetValues(form, XmNwidth, 1500, nullptr);
    XtVaSetValues(XtParent(form), XmNwidth, 1500, nullptr);
    MxPlaceTopLevelWidget(form, 2, 2);
    XtVaGetValues(XtParent(form), XmNx, &x, nullptr);
    // Traced: (1280 - 1500) / 2 is -110. The place is not cut off at 0, so a window wider than the
    // screen stays centred.
    EXPECT_LT(x, 0);
    EXPECT_EQ(MxPlaceTopLevelWidget(nullptr, 2, 2), 0);

    // A form would set the button's place from its attachments; a bulletin board leaves the x and
    // y it is given.
    Widget board = XtVaCreateManagedWidget("board", xmBulletinBoardWidgetClass, form, nullptr);
    Widget button = XtVaCreateManagedWidget("b", xmPushButtonWidgetClass, board, XmNwidth, 80, XmNheight, 20,
                                            XmNrecomputeSize, False, nullptr);
    // With no reference widget the button is centred on the screen size: (1280 - 80) / 2 is 600
    // and (1024 - 20) / 2 is 502.
    ASSERT_EQ(MxPlaceWidgetCenter(nullptr, button), 1);
    XtVaGetValues(button, XmNx, &x, XmNy, &y, nullptr);
    EXPECT_EQ(x, (1280 - 80) / 2);
    EXPECT_EQ(y, (1024 - 20) / 2);
    EXPECT_EQ(MxPlaceWidgetCenter(nullptr, nullptr), 0);
}

TEST_F(Widgets, WindowIsManagedWarnsWithTheName) {
    Widget form = NewWindow("params_host");
    Widget params = XtVaCreateManagedWidget("Params", xmPushButtonWidgetClass, form, nullptr);
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    // The leading asterisk lets the name match at any depth below the form; the message shows the
    // name without it.
    EXPECT_EQ(MxWindowIsManaged(form, "*Params", 1, 1), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_NE(err.find("The window Params is already displayed"), std::string::npos) << err;
    XtUnmanageChild(params);
    // A widget that exists but is unmanaged does not count as displayed.
    EXPECT_EQ(MxWindowIsManaged(form, "*Params", 0, 0), 0);
    // The removal acts on a managed widget only: here it answers 0 and the name can still be
    // found, and after managing the widget it answers 1.
    EXPECT_EQ(MxRemoveNameToDialog(form, "*Params"), 0);
    EXPECT_NE(XtNameToWidget(form, "*Params"), nullptr);
    XtManageChild(params);
    EXPECT_EQ(MxRemoveNameToDialog(form, "*Params"), 1);
}

TEST_F(Widgets, CompoundStringsAndTitles) {
    XmString two = MxStringSegmentsCreate("A^^B^", "^", MxGetCharSet());
    ASSERT_NE(two, nullptr);
    // Traced: "A^^B^" splits into A, an empty piece, B and another empty piece. Empty pieces add
    // no line, so two are left.
    EXPECT_EQ(XmStringLineCount(two), 2);
    char *text = MxCvtXmStringToChar(two);
    // The break between the two lines becomes a space in the plain text.
    EXPECT_STREQ(text, "A B");
    XtFree(text);
    XmStringFree(two);
    // Separators alone leave no piece at all, so the result is null, the same as for a null text;
    // callers have to expect it.
    EXPECT_EQ(MxStringSegmentsCreate("^^^", "^", MxGetCharSet()), nullptr);
    EXPECT_EQ(MxStringSegmentsCreate(nullptr, "^", MxGetCharSet()), nullptr);

    Widget form = NewWindow("titles");
    Widget button = XtVaCreateManagedWidget("Report.log", xmPushButtonWidgetClass, form, nullptr);
    char *title = MxWindowTitle(button, "Viewer", 0);
    // The widget's name is cut at its dot, "Report.log" to "Report". The last argument decides
    // which comes first: 0 puts the name before the word, 1 after it.
    EXPECT_STREQ(title, "Report Viewer");
    // Titles are released with LibVfree, which takes the variable's address, while text read from
    // widgets goes back through XtFree. The two must not be mixed.
    LibVfree(&title);
    title = MxWindowTitle(button, "Viewer", 1);
    EXPECT_STREQ(title, "Viewer Report");
    LibVfree(&title);

    MxSetLabelText(button, "Open...");
    char *file_title = MxSelectFileTitle(button);
    // The dots at the end of the button label are dropped from the title.
    EXPECT_STREQ(file_title, "File Selection: Open");
    LibVfree(&file_title);
}

TEST_F(Widgets, TextSearchLoadAndSave) {
    Widget form = NewWindow("texts");
    Widget text = XtVaCreateManagedWidget("text", xmTextWidgetClass, form, XmNeditMode, XmMULTI_LINE_EDIT, nullptr);
    MxTextSetString(text, "one two three two");
    XmTextPosition position = 10, last = -1;
    ASSERT_EQ(MxTextSearch(text, "two", &position, &last, 1), 1);
    // Traced: counting from 0, the second "two" starts at 14 and the search from 10 finds it. The
    // position returned is one past that start, so that a repeated search moves on to the next
    // match.
    EXPECT_EQ(position, 15);
    EXPECT_EQ(last, -1);
    position = 16;
    ASSERT_EQ(MxTextSearch(text, "one", &position, &last, 0), 1);
    EXPECT_EQ(position, 1);  // found behind: the last occurrence in the text
    // The search from 16 finds nothing ahead and takes the match at 0, which gives 1 by the same
    // rule; `last` is then 17, the length of the text.
    EXPECT_EQ(last, 17);
    // An empty search text finds nothing, rather than matching everywhere.
    EXPECT_EQ(MxTextSearch(text, "", &position, &last, 0), 0);

    vtest::TempDir dir;
    ASSERT_EQ(MxWriteFromBuffer(dir.file("out.txt").c_str(), text), 1);
    EXPECT_EQ(vtest::ReadFile(dir.file("out.txt")), "one two three two");
    vtest::WriteFile(dir.file("in.txt"), "line 1\nline 2\n");
    MxClearText(text);
    ASSERT_EQ(MxReadIntoBuffer(dir.file("in.txt").c_str(), text), 1);
    char *all = MxTextGetString(text);
    // Reading into the buffer puts a line break before the file's contents, even in a text that
    // was just cleared.
    EXPECT_STREQ(all, "\nline 1\nline 2\n");
    XtFree(all);
    ASSERT_EQ(MxFileToWidget(dir.file("in.txt").c_str(), text), 1);
    // A file that cannot be read answers 0 and leaves the text empty, so the contents of the file
    // before it are not shown in its place.
    EXPECT_EQ(MxFileToWidget(dir.file("missing.txt").c_str(), text), 0);
    EXPECT_EQ(XmTextGetLastPosition(text), 0);

    // A push button stands in for a widget that is not a text: setting must answer 0 and reading
    // must give null.
    Widget field = XtVaCreateManagedWidget("label", xmPushButtonWidgetClass, form, nullptr);
    EXPECT_EQ(MxTextSetString(field, "x"), 0);
    EXPECT_EQ(MxTextGetString(field), nullptr);
}

TEST_F(Widgets, MenusFromItemArrays) {
    Widget form = NewWindow("menus");
    Widget bar = XmCreateMenuBar(form, const_cast<char *>("bar"), nullptr, 0);
    Widget pane = XmCreatePulldownMenu(bar, const_cast<char *>("pane"), nullptr, 0);
    // Captures nothing, so it converts to the plain function pointer that Xt callbacks are.
    auto noop = [](Widget, XtPointer, XtPointer) {};
    MxMenuItem view[1];
    MxSetMenu(&view[0], "Zoom", noop, nullptr, 'Z', nullptr, 0, nullptr);
    MxMenuItem items[4];
    MxSetMenu(&items[0], "Open", noop, nullptr, 'O', nullptr, 0, nullptr);
    // An item without a label becomes a separator in the menu.
    MxSetMenu(&items[1], nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
    MxSetMenu(&items[2], "Save", noop, nullptr, 0, nullptr, 0, nullptr);
    // An item with a submenu needs no callback of its own; the last argument names the submenu and
    // its title.
    MxSetMenu(&items[3], "More", nullptr, nullptr, 'M', view, 1, "View");
    // The widget of the last item comes back, here the cascade button "More", through which the
    // submenu is found below.
    Widget last = MxCreateMenu(nullptr, pane, items, 4);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(XtName(last), "More");
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(XtName(children[1]), "separator");
    Widget sub = nullptr;
    XtVaGetValues(last, XmNsubMenuId, &sub, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(XtName(sub), "View");
    XtVaGetValues(sub, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // One item gives three children: the title, a separator and then Zoom.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(XtName(children[0]), "View");
    EXPECT_STREQ(XtName(children[1]), "separator");

    MxLabelTextData request{};
    // The prefix is the stem of the widget names: "host" gives host_rc, host_label and host_text.
    std::snprintf(request.prefix, sizeof request.prefix, "host");
    request.columns = 12;
    ASSERT_EQ(MxCreateLabelTextRC(form, &request), 1);
    EXPECT_STREQ(XtName(request.rc), "host_rc");
    EXPECT_STREQ(XtName(request.label), "host_label");
    EXPECT_STREQ(XtName(request.text), "host_text");
    // The row is created unmanaged; the caller decides when it appears.
    EXPECT_FALSE(XtIsManaged(request.rc));
}

TEST_F(Widgets, OptionMenuEntriesByLabel) {
    Widget form = NewWindow("options");
    Widget pane = XmCreatePulldownMenu(form, const_cast<char *>("choices"), nullptr, 0);
    Arg args[1];
    XtSetArg(args[0], XmNsubMenuId, pane);
    Widget option = XmCreateOptionMenu(form, const_cast<char *>("option"), args, 1);
    XtManageChild(option);
    // The menu pane has no entries yet, so the lookup has to cope with an empty one.
    EXPECT_EQ(MxGetOptMenuItem(option, "Linear"), nullptr);
    Widget linear = MxCreateOptWidgetNoFont(pane, "Linear", nullptr, nullptr);
    Widget compound = MxCreateOptWidget(pane, "Compound", nullptr, nullptr);
    EXPECT_EQ(MxGetOptMenuItem(option, "Compound"), compound);
    EXPECT_EQ(MxOptMenuItemExists(option, "Linear"), 1);
    EXPECT_EQ(MxOptMenuItemExists(option, "Step"), 0);
    // The number travels in the user data, stored in the pointer itself and not behind it. The
    // entry is created unmanaged.
    Widget valued = MxCreateWidget(pane, "Valued", 42);
    XtPointer value = nullptr;
    XtVaGetValues(valued, XmNuserData, &value, nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(value), 42);
    EXPECT_FALSE(XtIsManaged(valued));

    XtVaSetValues(option, XmNmenuHistory, linear, nullptr);
    // Changes the text on the option button alone. The chosen entry stays Linear, as the history
    // shows, so a menu can look blank without losing its choice.
    ASSERT_EQ(MxSetOptionMenuLabel(option, ""), 1);
    EXPECT_EQ(LabelOf(XmOptionButtonGadget(option)), "");
    Widget current = nullptr;
    XtVaGetValues(option, XmNmenuHistory, &current, nullptr);
    EXPECT_EQ(current, linear);
    // A null label means the label of the chosen entry, which brings "Linear" back.
    MxSetOptionMenuLabel(option, nullptr);
    EXPECT_EQ(LabelOf(XmOptionButtonGadget(option)), "Linear");
    EXPECT_EQ(MxSetOptionMenuLabel(nullptr, "x"), 0);
}

// At namespace scope so that an action without captures can count in it.
int return_presses = 0;

TEST_F(Widgets, OnlyAPressOfReturnRunsTheAction) {
    Widget form = NewWindow("keys");
    // Builds key events by hand with only the fields the lookup needs; the keycode is looked up on
    // this server, as keycodes differ between keymaps.
    auto event_for = [](KeySym sym, int type) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = display;
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        return e;
    };
    auto action = [] { ++return_presses; };
    XEvent press = event_for(XK_Return, KeyPress);
    XEvent release = event_for(XK_Return, KeyRelease);
    XEvent enter = event_for(XK_KP_Enter, KeyPress);
    XEvent other = event_for(XK_a, KeyPress);
    // The answer is 0 even when the action ran, so it cannot tell whether Return was pressed.
    EXPECT_EQ(MxProcessKeyEvent(form, &press, action), 0);
    MxProcessKeyEvent(form, &release, action);
    MxProcessKeyEvent(form, &enter, action);
    MxProcessKeyEvent(form, &other, action);
    MxProcessKeyEvent(nullptr, &press, action);
    // Five calls, one count: the release, the keypad's Enter, another key and the call without a
    // widget leave the action alone.
    EXPECT_EQ(return_presses, 1);
    EXPECT_EQ(MxGetKeyEvent(form, &press.xkey), static_cast<KeySym>(XK_Return));
}

TEST_F(Widgets, StopwatchMessageReportsTheSeconds) {
    std::time_t start = 0;
    // The first call finds 0 and stores the present time; a call with a time set reports the
    // seconds since then and puts 0 back, ready for the next measurement.
    timer("reduction", &start);
    EXPECT_NE(start, 0);
    // Moves the start back three seconds instead of sleeping for them.
    start -= 3;
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStdout();
    timer("reduction", &start);
    const std::string out = testing::internal::GetCapturedStdout();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_NE(out.find("reduction: 3 seconds elapsed"), std::string::npos) << out;
    EXPECT_EQ(start, 0);
}

// A dialog for MxForceUpdate: realized but not yet shown.
Widget hidden_dialog(Widget parent, const char *name) {
    Widget dialog = XmCreateMessageDialog(parent, const_cast<char *>(name), nullptr, 0);
    // Realizing the dialog's shell creates its window without showing it; the rescue timer below
    // needs that window to map.
    XtRealizeWidget(XtParent(dialog));
    return dialog;
}

// Client data of a timer. It lives on the test's stack, so its timer must have fired or been
// removed before the test returns.
struct ForceUpdateTimer {
    Widget dialog;
    bool fired = false;
};

// Shows the dialog from inside the event loop that waits for it.
void force_update_show(XtPointer data, XtIntervalId *) {
    auto *t = static_cast<ForceUpdateTimer *>(data);
    t->fired = true;
    XtManageChild(t->dialog);
}

// Ends a wait that went wrong: maps the dialog's window directly.
void force_update_rescue(XtPointer data, XtIntervalId *) {
    auto *t = static_cast<ForceUpdateTimer *>(data);
    t->fired = true;
    XMapWindow(XtDisplay(t->dialog), XtWindow(XtParent(t->dialog)));
}

TEST_F(Widgets, ForceUpdateWaitsForTheDialogUnlessItsWindowIsIconified) {
    EXPECT_EQ(MxForceUpdate(nullptr), 0);

    // The dialog shows while MxForceUpdate waits for it.
    Widget form = NewWindow("force_shown");
    ForceUpdateTimer shown{hidden_dialog(form, "shown_dialog")};
    // MxForceUpdate has to dispatch events while it waits, or this timer would not fire and the
    // dialog would never come up.
    XtIntervalId show = XtAppAddTimeOut(app_context, 100, force_update_show, &shown);
    ForceUpdateTimer rescue_shown{shown.dialog};
    // Keeps a failure from hanging the test: after ten seconds the window is mapped anyway, and
    // the `fired` flag shows that the wait did not end by itself.
    XtIntervalId rescue = XtAppAddTimeOut(app_context, 10000, force_update_rescue, &rescue_shown);
    EXPECT_EQ(MxForceUpdate(shown.dialog), 1);
    EXPECT_TRUE(shown.fired);
    EXPECT_TRUE(IsShown(XtParent(shown.dialog)));
    EXPECT_FALSE(rescue_shown.fired);
    // A timeout that has fired is gone and its id must not be removed, hence the test.
    if (!rescue_shown.fired) XtRemoveTimeOut(rescue);
    if (!shown.fired) XtRemoveTimeOut(show);

    // With its window iconified (here: withdrawn, there being no window
    // manager) it returns at once although the dialog never shows.
    Widget iconified = NewWindow("force_iconified");
    Widget shell = XtParent(iconified);
    // Unmaps the window while the widget stays realized and managed, which is the state of an
    // iconified window.
    XtUnmapWidget(shell);
    XSync(display, False);
    ASSERT_FALSE(IsShown(shell));
    ForceUpdateTimer rescue_iconified{hidden_dialog(iconified, "never_shown")};
    rescue = XtAppAddTimeOut(app_context, 10000, force_update_rescue, &rescue_iconified);
    // The answer is 1 here as well, so it says that the call went through and not that the dialog
    // is visible.
    EXPECT_EQ(MxForceUpdate(rescue_iconified.dialog), 1);
    EXPECT_FALSE(rescue_iconified.fired);
    EXPECT_FALSE(IsShown(XtParent(rescue_iconified.dialog)));
    if (!rescue_iconified.fired) XtRemoveTimeOut(rescue);
}

std::string watch_calls;

TEST_F(Widgets, WatchCursorReachesTheProgramsOwnWindows) {
    Widget form = NewWindow("watched");
    // The previous hook is kept and put back below, because the hook is shared by the whole
    // process.
    MxWatchCursorHook old = MxSetWatchCursorHook([](int busy) { watch_calls += busy ? "start " : "stop "; });
    MxStartWatchCursor(form);
    MxStopWatchCursor(form);
    MxStartWatchCursor(nullptr);  // nothing to watch over: nothing happens
    MxStopWatchCursor(nullptr);
    MxSetWatchCursorHook(old);
    // One start and one stop: the calls with a null widget did not reach the hook.
    EXPECT_EQ(watch_calls, "start stop ");
    watch_calls.clear();
}

int timer_calls = 0;

TEST_F(Widgets, TimerStopsWhenItsWidgetIsUnmanagedOrDestroyed) {
    Widget form = NewWindow("timers");
    Widget button = XtVaCreateManagedWidget("tick", xmPushButtonWidgetClass, form, nullptr);
    MxTimerSet(button, 5, [] { ++timer_calls; });
    // Two calls prove that the timer repeats and does not fire just once.
    ASSERT_TRUE(PumpUntil([] { return timer_calls >= 2; }));
    XtUnmanageChild(button);
    // The condition stays false, so this dispatches events for 60 ms, enough for a dozen ticks of
    // 5 ms. A tick already under way can end before the count is taken; the second wait then has
    // to add nothing.
    PumpUntil([] { return false; }, 60);
    const int after = timer_calls;
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(timer_calls, after);

    Widget doomed = XtVaCreateManagedWidget("doomed", xmPushButtonWidgetClass, form, nullptr);
    timer_calls = 0;
    MxTimerSet(doomed, 5, [] { ++timer_calls; });
    ASSERT_TRUE(PumpUntil([] { return timer_calls >= 1; }));
    // The timer must notice the destruction itself: a later tick that touched the widget would use
    // freed memory.
    XtDestroyWidget(doomed);
    PumpUntil([] { return false; }, 60);
    const int gone = timer_calls;
    PumpUntil([] { return false; }, 60);
    EXPECT_EQ(timer_calls, gone);
}

TEST_F(Widgets, DateChooserDefaultsAndNormalisation) {
    // Uses a wide, low window because the chooser's six parts stand in one row.
    Widget form = NewWindow("dates", 420, 40);
    Widget chooser = MxCreateDateTime(form, "start", nullptr, nullptr, nullptr);
    ASSERT_NE(chooser, nullptr);
    XtManageChild(chooser);
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(chooser, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // The children are, in order, the weekday label and the menus for day, month, year, hour and
    // minute; the indices below count on that order.
    ASSERT_EQ(count, 6u);
    auto shown = [&](int i) { return LabelOf(XmOptionButtonGadget(children[i])); };
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // Without a time to start from the chooser shows fixed values, 1 December at 07:07, but takes
    // the year from the clock. The weekday label is not worked out from that date.
    EXPECT_EQ(LabelOf(children[0]), "Sun");
    EXPECT_EQ(shown(1), "01");
    EXPECT_EQ(shown(2), "Dec");
    EXPECT_EQ(shown(3), std::to_string(local.tm_year + 1900));
    EXPECT_EQ(shown(4), "07");
    EXPECT_EQ(shown(5), "07");
    mxtest::Snap(chooser, "date_chooser");

    struct tm t {};
    // June has 30 days, so the 31st is carried over to 1 July, as mktime does. Hour and minute are
    // not touched by it.
    t.tm_mday = 31;
    t.tm_mon = 5;  // June
    t.tm_year = local.tm_year;
    t.tm_hour = 13;
    t.tm_min = 45;
    ASSERT_EQ(MxSetDateTime(chooser, &t), 1);
    struct tm back {};
    MxGetDateTime(chooser, &back);
    EXPECT_EQ(back.tm_mday, 1);
    EXPECT_EQ(back.tm_mon, 6);  // July
    EXPECT_EQ(back.tm_hour, 13);
    EXPECT_EQ(back.tm_min, 45);
    EXPECT_EQ(back.tm_sec, 0);
    struct tm check = back;
    // Leaves it to mktime whether summer time applies, so the weekday is compared with one worked
    // out independently.
    check.tm_isdst = -1;
    std::mktime(&check);
    EXPECT_EQ(back.tm_wday, check.tm_wday);

    // A full year outside the menu: blank year, the rest kept, reported.
    struct tm early {};
    early.tm_mday = 3;
    early.tm_mon = 1;
    // Given as a full year, while the tm convention counts from 1900; the chooser takes both.
    // Eight years back lies before the first year of the menu.
    early.tm_year = local.tm_year + 1900 - 8;
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MxSetDateTime(chooser, &early), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_NE(err.find("cannot be shown"), std::string::npos) << err;
    // The caller's struct is changed to years since 1900 even when the call fails: 2016 would come
    // back as 116.
    EXPECT_EQ(early.tm_year, local.tm_year - 8);
    EXPECT_EQ(shown(3), "");
    EXPECT_EQ(shown(1), "03");
    EXPECT_EQ(shown(2), "Feb");
}

// Counts the calls of the chooser's activation callback, which captures nothing; tests set it to 0
// before they count.
int date_activations = 0;

// A chooser in a window of its own whose entries count their activations,
// and its six children.
Widget CountingChooser(Widget form, const char *name, WidgetList *children) {
    Widget chooser = MxCreateDateTime(form, name, nullptr, nullptr,
                                      [](Widget, XtPointer, XtPointer) { ++date_activations; });
    if (!chooser) return nullptr;
    XtManageChild(chooser);
    Cardinal count = 0;
    XtVaGetValues(chooser, XmNchildren, children, XmNnumChildren, &count, nullptr);
    // Any other number of children gives null, so the tests stop at their first check instead of
    // reading a wrong child.
    return count == 6 ? chooser : nullptr;
}

TEST_F(Widgets, DateChooserLeapDayAndItsEntries) {
    WidgetList children = nullptr;
    Widget chooser = CountingChooser(NewWindow("date_entries", 420, 40), "entries", &children);
    ASSERT_NE(chooser, nullptr);

    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // Goes back from this year to the nearest leap year, by the full rule for centuries: 2026
    // leads to 2024.
    int leap = local.tm_year + 1900;
    while (leap % 4 != 0 || (leap % 100 == 0 && leap % 400 != 0)) --leap;  // within the menu's eight years
    struct tm t {};
    t.tm_mday = 29;
    t.tm_mon = 1;
    t.tm_year = leap - 1900;
    ASSERT_EQ(MxSetDateTime(chooser, &t), 1);
    struct tm back {};
    MxGetDateTime(chooser, &back);
    // The 29th of February has to stay as it is in a leap year; a wrong month length would turn it
    // into 1 March.
    EXPECT_EQ(back.tm_mday, 29);
    EXPECT_EQ(back.tm_mon, 1);
    EXPECT_EQ(back.tm_year, leap - 1900);

    // Picks an entry of one of the five menus as the user would.
    auto choose = [&](int menu, const char *entry) {
        Widget pane = nullptr;
        XtVaGetValues(children[menu], XmNsubMenuId, &pane, nullptr);
        Widget button = XtNameToWidget(pane, entry);
        // ASSERT_NE returns from the lambda alone, not from the test around it.
        ASSERT_NE(button, nullptr) << entry;
        // Calling the callback does not move the menu's choice, so the history is set first, in
        // the order Motif keeps for a real pick.
        XtVaSetValues(children[menu], XmNmenuHistory, button, nullptr);
        XtCallCallbacks(button, XmNactivateCallback, nullptr);
    };
    // A marker no weekday can match: as long as it stands, the label has not been rewritten.
    MxSetLabelText(children[0], "???");
    date_activations = 0;
    choose(4, "13");  // an hour: the weekday label is left alone
    choose(5, "30");  // a minute
    EXPECT_EQ(LabelOf(children[0]), "???");
    EXPECT_EQ(date_activations, 2);
    choose(1, "01");  // a day: the weekday follows the date
    EXPECT_EQ(date_activations, 3);
    struct tm first {};
    // Choosing day 1 leaves February and the leap year in place, so the weekday expected is that
    // of 1 February.
    first.tm_mday = 1;
    first.tm_mon = 1;
    first.tm_year = leap - 1900;
    first.tm_isdst = -1;
    std::mktime(&first);
    const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    EXPECT_EQ(LabelOf(children[0]), weekdays[first.tm_wday]);
    MxGetDateTime(chooser, &back);
    // The hour and minute picked earlier have to survive the change of day.
    EXPECT_EQ(back.tm_hour, 13);
    EXPECT_EQ(back.tm_min, 30);
}

// A year offered to the chooser joins its year menu in order and acts as
// the others do; years it has, or from before 1970, add nothing.
TEST_F(Widgets, DateChooserTakesTheYearsOfferedToIt) {
    WidgetList children = nullptr;
    Widget chooser = CountingChooser(NewWindow("date_years", 420, 40), "years", &children);
    ASSERT_NE(chooser, nullptr);
    Widget pane = nullptr;
    XtVaGetValues(children[3], XmNsubMenuId, &pane, nullptr);
    // Reads the entry names anew at each call, as an added year changes the pane's list of
    // children.
    auto years = [pane] {
        WidgetList entries = nullptr;
        Cardinal n = 0;
        XtVaGetValues(pane, XmNchildren, &entries, XmNnumChildren, &n, nullptr);
        std::vector<std::string> names;
        for (Cardinal i = 0; i < n; ++i) names.push_back(XtName(entries[i]));
        return names;
    };
    const std::vector<std::string> before = years();
    // Nine entries at the start, the earliest first; `first` is the base for the years worked out
    // below.
    ASSERT_EQ(before.size(), 9u);
    const int first = std::stoi(before.front());

    // A year already there answers 1 although nothing is added; 0 is kept for years that are
    // refused, such as 1969 and 10000.
    EXPECT_EQ(MxDateTimeOfferYear(chooser, first + 3), 1);       // one it has
    EXPECT_EQ(MxDateTimeOfferYear(chooser, 1969), 0);            // before any collector
    EXPECT_EQ(MxDateTimeOfferYear(chooser, 10000), 0);
    EXPECT_EQ(years(), before);
    // Traced: 2012 - 1900 is 112, too small for a full year, so it is read as years since 1900 and
    // becomes the entry 2012.
    EXPECT_EQ(MxDateTimeOfferYear(chooser, 2012 - 1900), 1);     // years since 1900
    EXPECT_EQ(MxDateTimeOfferYear(chooser, first + 20), 1);
    // The order must be by year and not by time of arrival: 2012 goes before the nine entries and
    // first + 20 after them.
    std::vector<std::string> after = {"2012"};
    after.insert(after.end(), before.begin(), before.end());
    after.push_back(std::to_string(first + 20));
    EXPECT_EQ(years(), after);

    struct tm t {};
    t.tm_mday = 22;
    t.tm_mon = 1;
    t.tm_year = 2012;   // a full year is taken too
    ASSERT_EQ(MxSetDateTime(chooser, &t), 1);
    struct tm back {};
    MxGetDateTime(chooser, &back);
    // Whichever form went in, the year comes out counted from 1900: 2012 gives 112.
    EXPECT_EQ(back.tm_year, 112);
    EXPECT_EQ(back.tm_mday, 22);
    EXPECT_EQ(LabelOf(XmOptionButtonGadget(children[3])), "2012");
    // 22 February 2012 was a Wednesday.
    EXPECT_EQ(LabelOf(children[0]), "Wed");

    // Chosen from the menu, the new entry updates the weekday and calls the caller.
    Widget later = XtNameToWidget(pane, std::to_string(first + 20).c_str());
    ASSERT_NE(later, nullptr);
    date_activations = 0;
    XtVaSetValues(children[3], XmNmenuHistory, later, nullptr);
    XtCallCallbacks(later, XmNactivateCallback, nullptr);
    // The added entry carries the caller's callback too, and one pick calls it once.
    EXPECT_EQ(date_activations, 1);
    MxGetDateTime(chooser, &back);
    EXPECT_EQ(back.tm_year, first + 20 - 1900);
    const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    EXPECT_EQ(LabelOf(children[0]), weekdays[back.tm_wday]);
}

TEST_F(Widgets, LabelledDateChooserAndColoursAndFonts) {
    Widget form = NewWindow("labelled", 520, 60);
    Widget chooser = MxCreateDateTimeWithLabel(form, "Start Time", 4, 6);
    ASSERT_NE(chooser, nullptr);
    EXPECT_STREQ(XtName(chooser), "Start Time");
    EXPECT_NE(XtNameToWidget(form, "*time_frame"), nullptr);
    EXPECT_EQ(MxCreateDateTimeWithLabel(nullptr, "x", 0, 0), nullptr);

    Widget button = XtVaCreateManagedWidget("colours", xmPushButtonWidgetClass, form, nullptr);
    Pixel fg = 0, bg = 0, fg2 = 0, bg2 = 0;
    XtVaGetValues(button, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    MxToggleBackground(button);
    XtVaGetValues(button, XmNforeground, &fg2, XmNbackground, &bg2, nullptr);
    // Foreground and background are exchanged, so a second toggle would bring the first look back.
    EXPECT_EQ(fg2, bg);
    EXPECT_EQ(bg2, fg);
    const Pixel gray = MxCreatePixel(display, "gray", 0);
    MxSetColor(button, gray);
    XtVaGetValues(button, XmNbackground, &bg2, nullptr);
    EXPECT_EQ(bg2, gray);

    // A font that cannot be loaded gives a width of 8 instead of an error, so layout sums still
    // have a usable number.
    EXPECT_EQ(MxGetPixelWidth("-nosuchfoundry-nosuchfamily-*", display), 8);
    const int dpi = MxGetFontDpi(display);
    EXPECT_TRUE(dpi == 75 || dpi == 100) << dpi;

    MxDrawArea area{};
    Widget drawn = button;
    // Answers the address of the area it was given and fills it in place. The graphics context is
    // made here and has to be freed by the caller.
    ASSERT_EQ(MxSetupDrawArea(&area, nullptr, &drawn), &area);
    EXPECT_NE(area.gc, nullptr);
    EXPECT_EQ(area.foreground, blackpixel);
    XFreeGC(display, area.gc);
}

TEST_F(Widgets, HelpTopicsFromTheHelpFile) {
    vtest::TempDir dir;
    Widget form = NewWindow("help_host");
    Widget text = XtVaCreateManagedWidget("t", xmTextWidgetClass, form, XmNeditMode, XmMULTI_LINE_EDIT, nullptr);
    ASSERT_EQ(CsWriteHelp("MX_SESSION_SAVE", text), 1);
    char *all = MxTextGetString(text);
    // rfind with position 0 tests whether the text begins with this. The heading stands first,
    // with a space before it.
    EXPECT_EQ(std::string(all).rfind(" Save\nWrites the session messages", 0), 0u) << all;
    // The marker that opens a topic in the help file must not show up in the text.
    EXPECT_EQ(std::string(all).find("CP_HELP"), std::string::npos);
    XtFree(all);

    // The window's help topic through the label catalogue.
    Widget shell = XtParent(form);
    // The part in angle brackets is not looked up: the help that opens is the one for "Session
    // Messages".
    XtVaSetValues(shell, XmNtitle, "Session Messages <main>", nullptr);
    MxHelpWindowCb(form, nullptr, nullptr);
    // Gives the text widget in which the topic was just shown, so its contents can be read and its
    // shell found by climbing the parents.
    Widget help = MxCreateHelpWindow(nullptr);
    ASSERT_NE(help, nullptr);
    all = MxTextGetString(help);
    EXPECT_EQ(std::string(all).rfind(" Session Messages\nThe Session Messages window", 0), 0u) << all;
    XtFree(all);
    Widget help_shell = help;
    while (!XtIsShell(help_shell)) help_shell = XtParent(help_shell);
    EXPECT_TRUE(PumpUntil([&] { return IsShown(help_shell); }));
    mxtest::Snap(help_shell, "help_window");

    char name[128];
    MxHelpWindowName("  I/O Configuration of node alpha", name, sizeof name);
    // The blanks in front and the part from " of node" on are left out, so one topic serves the
    // window of any node.
    EXPECT_STREQ(name, "I/O Configuration");
    // The program's own name, without anything after it, is handed back as it is.
    MxHelpWindowName(sw_full_name, name, sizeof name);
    EXPECT_STREQ(name, sw_full_name);
}

TEST_F(Widgets, HelpTopicContinuesAtTheNextLineOfItsKeyAndEndsAtAnother) {
    vtest::TempDir root_dir;
    ::mkdir(root_dir.file("db").c_str(), 0755);
    // A help file made to measure: one key before the topic, two blocks of the topic in a row, a
    // key that differs in case, and the topic once more.
    vtest::WriteFile(root_dir.file("db/vantrel_text.hlp"),
                     "CP_HELP TOPIC_B Before\n"
                     "not of A\n"
                     "CP_HELP TOPIC_A First heading\n"
                     "a line\n"
                     "CP_HELP TOPIC_A Second heading\n"
                     "  indented line\n"
                     "CP_HELP topic_a Not the same key\n"
                     "lower case\n"
                     "CP_HELP TOPIC_A After another key\n");
    // The library takes its messages from the same root, so they are copied to the temporary one
    // as well.
    vtest::WriteFile(root_dir.file("db/vantrel_messages.msg"),
                     vtest::ReadFile(vtest::StageRoot() + "/db/vantrel_messages.msg"));
    vtest::ScopedEnv root("VANTREL_LIBRARY", root_dir.path().c_str());
    // The root is cached, so a changed environment variable has no effect until the cache is
    // dropped.
    LibResetRootCache();
    Widget form = NewWindow("help_continued");
    Widget text = XtVaCreateManagedWidget("t", xmTextWidgetClass, form, XmNeditMode, XmMULTI_LINE_EDIT, nullptr);
    ASSERT_EQ(CsWriteHelp("TOPIC_A", text), 1);
    char *all = MxTextGetString(text);
    // Traced: reading starts at the first TOPIC_A line, and the second adds its heading and lines.
    // topic_a is another key, since case counts, and ends the topic, so "After another key" is not
    // reached. Indents are kept.
    EXPECT_STREQ(all, " First heading\na line\n Second heading\n  indented line\n");
    XtFree(all);
    LibResetRootCache();
}

TEST_F(Widgets, PlannerMainWindowHelpFollowsItsShownPane) {
    // Entries 20 to 22 are the three panes of the planner's main window.
    Widget form = NewWindow("panes");
    Widget panes[3];
    for (int i = 0; i < 3; ++i) {
        // Created unmanaged; the loop below then manages one pane at a time, or none.
        panes[i] = XtVaCreateWidget(("pane" + std::to_string(i)).c_str(), xmFormWidgetClass, form, nullptr);
        component[20 + i].widget = panes[i];
    }
    char name[128];
    // The title is the same in all cases, so the different answers can come from the managed pane
    // alone.
    const std::string title = std::string("  ") + sw_full_name + " <study>";
    struct {
        int managed;  // -1: none
        const char *expected;
    } cases[] = {{0, "Main Window"}, {1, "Model Menu"}, {2, "Workload Analysis Menu"}, {-1, sw_full_name}};
    // The loop sets the state of every pane for each case, so no case depends on the one before
    // it.
    for (const auto &c : cases) {
        for (int i = 0; i < 3; ++i) {
            if (i == c.managed)
                XtManageChild(panes[i]);
            else
                XtUnmanageChild(panes[i]);
        }
        MxHelpWindowName(title.c_str(), name, sizeof name);
        EXPECT_STREQ(name, c.expected) << c.managed;
    }
    // The component table outlives the test, so the entries are cleared. The call after this
    // checks that a null entry counts as not managed and falls back to the program's name.
    for (int i = 0; i < 3; ++i) component[20 + i].widget = nullptr;
    MxHelpWindowName(title.c_str(), name, sizeof name);  // entries without a widget: not managed
    EXPECT_STREQ(name, sw_full_name);
}

TEST_F(Widgets, VersionBoxSizeFollowsFontResolution) {
    Widget form = NewWindow("version_host");
    // font_dpi is shared by the whole process; the value found at the start is put back after the
    // loop.
    const int saved = font_dpi;
    Widget boxes[2] = {};
    for (int dpi : {100, 75}) {
        font_dpi = dpi;
        Widget text = MxCreateVersionBox("version_host", form);
        ASSERT_NE(text, nullptr);
        Widget box = XtParent(text);
        // The 100 dpi box goes to index 0 and the 75 dpi box to index 1.
        boxes[dpi == 100 ? 0 : 1] = box;
        Dimension width = 0, height = 0;
        XtVaGetValues(box, XmNwidth, &width, XmNheight, &height, nullptr);
        // The box is larger at 100 dpi, where the same text takes more pixels: 500 by 180 against
        // 380 by 165.
        EXPECT_EQ(width, dpi == 100 ? 500 : 380);
        EXPECT_EQ(height, dpi == 100 ? 180 : 165);
        if (dpi == 100) {
            InsertInBuffer(text, "   Tezo Performance Suite\n");
            PumpUntil([&] { return IsShown(box); });
            mxtest::Snap(box, "version_box");
        }
    }
    font_dpi = saved;

    // Two requests, two boxes; each Close takes its own box away.
    ASSERT_NE(boxes[0], boxes[1]);
    EXPECT_TRUE(XtIsManaged(boxes[0]));
    EXPECT_TRUE(XtIsManaged(boxes[1]));
    // Both boxes have a button named Close, so it is looked up below its own box; the first box
    // has to stay managed.
    XtCallCallbacks(XtNameToWidget(boxes[1], "Close"), XmNactivateCallback, nullptr);
    mxtest::PumpPending();
    EXPECT_TRUE(XtIsManaged(boxes[0]));
    EXPECT_FALSE(XtIsManaged(boxes[1]));
}

int selections_seen = 0;
// Starts at -1, which is neither of the two results expected below, so a handler that was not
// called shows up.
int last_status = -1;

TEST_F(Widgets, FileSelectionSharedDialogAndFolderRefused) {
    Widget form = NewWindow("selector");
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("a.merg"), "x");
    MxFileSelectData first{}, second{};
    MxFileSelectDataInit(&first);
    MxFileSelectDataInit(&second);
    auto handler = [](Widget, MxFileSelectData *r, XtPointer) {
        ++selections_seen;
        last_status = r->status;
    };
    first.function = handler;
    second.function = handler;
    // This selector makes `second` a request for several files, while `first` has none and takes a
    // single one. The request holds its address, so the variable has to live as long as the
    // request is used.
    int code = 107;
    second.selector = &code;
    // Allocated with LibValloc because the request owns its title and MxFileSelectDataFree gives
    // it back at the end.
    second.title = static_cast<char *>(LibValloc(32));
    std::snprintf(second.title, 32, "Model files");

    MxSelectFile(form, &first);
    Widget dialog = MxFileSelectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ShellTitle(dialog), "File Selection");
    EXPECT_EQ(fileSelectIsSingle(dialog), 1);
    MxSelectFile(form, &second, 0);  // the form callers use
    // One dialog serves both requests: its title and mode are set anew for whichever was shown
    // last.
    EXPECT_EQ(MxFileSelectDialog(), dialog);
    EXPECT_EQ(ShellTitle(dialog), "Model files");
    EXPECT_EQ(fileSelectIsSingle(dialog), 0);

    // Confirming fills the request shown last only.
    XmFileSelectionBoxCallbackStruct cbs{};
    cbs.reason = XmCR_OK;
    // The folder itself is passed as the chosen file, to see how each kind of request treats it.
    cbs.value = XmStringCreateLocalized(const_cast<char *>(dir.path().c_str()));
    cbs.dir = XmStringCreateLocalized(const_cast<char *>(dir.path().c_str()));
    XtCallCallbacks(dialog, XmNokCallback, &cbs);
    EXPECT_STREQ(second.selection, dir.path().c_str());
    EXPECT_EQ(first.selection, nullptr);
    EXPECT_EQ(last_status, 0);  // several files allowed: a folder is accepted

    MxSelectFile(form, &first);
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    // The same data again, but now for the request that takes one file: status 1 means refused.
    XtCallCallbacks(dialog, XmNokCallback, &cbs);
    const std::string err = testing::internal::GetCapturedStderr();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_EQ(last_status, 1);
    EXPECT_NE(err.find("is a directory"), std::string::npos) << err;

    // A folder whose name ends like a data file, so a check of the name alone would let it
    // through.
    const std::string merg_folder = dir.file("folder.merg");
    ::mkdir(merg_folder.c_str(), 0755);
    // The callback data owns its string here, so the old one is freed before another takes its
    // place.
    XmStringFree(cbs.value);
    cbs.value = XmStringCreateLocalized(const_cast<char *>(merg_folder.c_str()));
    LibSetUI(LIB_UI_TERMINAL);
    testing::internal::CaptureStderr();
    XtCallCallbacks(dialog, XmNokCallback, &cbs);
    testing::internal::GetCapturedStderr();
    LibSetUI(LIB_UI_MOTIF);
    EXPECT_EQ(last_status, 1);

    XmStringFree(cbs.value);
    cbs.value = XmStringCreateLocalized(const_cast<char *>(dir.file("a.merg").c_str()));
    XtCallCallbacks(dialog, XmNokCallback, &cbs);
    // A real file in the same folder is accepted, which shows that a refusal does not stick to the
    // request.
    EXPECT_EQ(last_status, 0);

    // A typed folder that is not there is said and refused, for an output
    // file and for any other.
    for (const char *name : {"/no such folder/a.merg", "/no such folder/data.zkd-1"}) {
        XmStringFree(cbs.value);
        cbs.value = XmStringCreateLocalized(const_cast<char *>((dir.path() + name).c_str()));
        LibSetUI(LIB_UI_TERMINAL);
        testing::internal::CaptureStderr();
        XtCallCallbacks(dialog, XmNokCallback, &cbs);
        const std::string said = testing::internal::GetCapturedStderr();
        LibSetUI(LIB_UI_MOTIF);
        EXPECT_EQ(last_status, 1) << name;
        EXPECT_NE(said.find("Cannot use the directory " + dir.path() + "/no such folder"), std::string::npos) << said;
    }
    XmStringFree(cbs.value);
    XmStringFree(cbs.dir);

    // Cancel destroys; the next request builds it anew.
    XtCallCallbacks(dialog, XmNcancelCallback, nullptr);
    EXPECT_EQ(MxFileSelectDialog(), nullptr);
    MxSelectFile(form, &first);
    EXPECT_NE(MxFileSelectDialog(), nullptr);
    MxSelectFileClose(MxFileSelectDialog());

    MxFileSelectDataFree(&first);
    MxFileSelectDataFree(&second);
    // Freeing a request twice must do no harm, which works because the first call sets the
    // pointers to null.
    MxFileSelectDataFree(&second);
    EXPECT_EQ(second.title, nullptr);
}

TEST_F(Widgets, ReportOutputGoesToFileOrViewer) {
    Widget form = NewWindow("report");
    Widget text = XtVaCreateManagedWidget("report_text", xmTextWidgetClass, form, XmNeditMode, XmMULTI_LINE_EDIT,
                                          nullptr);
    MxSetReportWidget(text);
    vtest::ScopedEnv direct("WQH_REPORT", nullptr);
    vtest::TempDir dir;
    FILE *file = std::fopen(dir.file("r.txt").c_str(), "w");
    ASSERT_NE(file, nullptr);
    // With view_report at 0 the text goes straight to the file; with 1 it is gathered in a buffer
    // for the report widget.
    view_report = 0;
    WriteOutBuffer(file, 0, "piece");
    std::fclose(file);
    EXPECT_EQ(vtest::ReadFile(dir.file("r.txt")), "piece");

    view_report = 1;
    // One character less than 2048, the most the buffer holds back: the widget stays empty after
    // this write.
    const std::string big(2047, 'a');
    WriteOutBuffer(nullptr, 0, big.c_str());
    EXPECT_EQ(XmTextGetLastPosition(text), 0);
    WriteOutBuffer(nullptr, 0, "b");
    // Traced: "b" no longer fits, so the 2047 characters go to the widget and "b" waits in the
    // buffer.
    EXPECT_EQ(XmTextGetLastPosition(text), 2047);
    WriteOutBuffer(nullptr, 0, std::string(2048, 'c').c_str());
    // Traced: a piece of 2048 is too long to be held back, so the waiting "b" goes out first and
    // the piece follows at once, 4096 in all.
    EXPECT_EQ(XmTextGetLastPosition(text), 2047 + 1 + 2048);
    WriteLeftoutBuffer(nullptr);
    // The buffer is empty at this point, so writing the rest adds nothing.
    EXPECT_EQ(XmTextGetLastPosition(text), 2047 + 1 + 2048);
    WriteOutBuffer(nullptr, 0, "tail");
    WriteLeftoutBuffer(nullptr);
    // Traced: "tail" waits in the buffer until the rest is written out, which brings 4096 to 4100.
    // A report that leaves out this last call would lose its end.
    EXPECT_EQ(XmTextGetLastPosition(text), 2047 + 1 + 2048 + 4);
    view_report = 0;
    // Both settings are global, so they are reset and later output does not go to this test's
    // widget.
    MxSetReportWidget(nullptr);
}

}  // namespace
