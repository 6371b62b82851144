// The Define Classification and Define Subclasses windows under Xvfb: new,
// rename, delete and reorder change the definitions and the list, the name
// prompt's Cancel, saving and importing the definitions through a memory
// file (an unreadable one keeps them), and the definitions frozen once
// measured data is read.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <Xm/List.h>
#include <Xm/SelectioB.h>
#include <Xm/TextF.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "pl_dialogs.h"
#include "workload_fixture.h"

namespace {

using pltest::Messages;
using pltest::Reported;
using wctest::Items;

// The fixture behind these tests drives the class window in two ways: Button clicks a real button
// with the pointer, while Act calls the window's activate callback with a numeric code. Results
// are read back from both sides, the definition chain under cur_list through Definitions() and the
// visible list through Items(List()), and the two should agree. List, Field and Button look their
// widgets up in the live window, so a test calls Open() before using them.
class ClassificationTest : public wctest::WorkloadPaneTest {
  protected:
    // Presses the button on the workload pane and pumps events until the class window exists and
    // is shown, since clicks and widget lookups need it on screen.
    void Open() {
        Press("workload_define_button");
        ASSERT_TRUE(mxtest::PumpUntil([] { return ClassWindow() && mxtest::IsShown(ClassWindow()); }));
    }
    static Widget List() { return XmSelectionBoxGetChild(ClassSelectionBox(), XmDIALOG_LIST); }
    static Widget Field() { return XmSelectionBoxGetChild(ClassSelectionBox(), XmDIALOG_TEXT); }
    // XmTextFieldGetString hands over an allocated string, so the text is copied into a
    // std::string before XtFree releases it.
    static std::string FieldText() {
        char *text = XmTextFieldGetString(Field());
        std::string out = text ? text : "";
        XtFree(text);
        return out;
    }
    // A button of the window's bottom row, pressed with the pointer.
    static void Button(const char *name) {
        Widget button = wctest::ChildNamed(XtNameToWidget(ClassWindow(), "*btnrc"), name);
        ASSERT_NE(button, nullptr) << name;
        // The counter is static because the lambda has to convert to a plain XtCallbackProc and so
        // cannot capture anything. Its value carries over between calls, which is why a press is
        // recognised by a rise above the value saved in before.
        static int pressed = 0;
        const XtCallbackProc count = [](Widget, XtPointer, XtPointer) { ++pressed; };
        const int before = pressed;
        // Xt runs callbacks in the order they were added, so count comes after those already on
        // the button, and a rise in pressed means they have been run.
        XtAddCallback(button, XmNactivateCallback, count, nullptr);
        mxtest::Click(button);
        const bool done = mxtest::PumpUntil([before] { return pressed > before; });
        // Taken off before the assertion, which may return early. A callback left behind would
        // pile up, and the next click on the same button would count twice.
        XtRemoveCallback(button, XmNactivateCallback, count, nullptr);
        ASSERT_TRUE(done) << name;
    }
    static void Type(const std::string &name) { XmTextFieldSetString(Field(), const_cast<char *>(name.c_str())); }
    static void Select(const std::string &name) {
        // Motif's list keeps a few bytes of some selections for good.
        mxtest::LeaksIgnored ignored;
        XmString item = XmStringCreateLocalized(const_cast<char *>(name.c_str()));
        // True asks the list to run its selection callback, as a user's pick would. A Motif
        // selection box then copies the picked item into its text field, so tests that need other
        // text in the field call Type after Select.
        XmListSelectItem(List(), item, True);
        XmStringFree(item);
    }
    // Returns the position of the first selected item, counted from 1 as Motif does, or 0 when
    // nothing is selected. The count is checked first because XmListGetSelectedPos allocates an
    // array only when there is a selection; that array is the caller's to free.
    static int SelectedPos() {
        int count = 0;
        XtVaGetValues(List(), XmNselectedItemCount, &count, nullptr);
        if (!count) return 0;
        int *positions = nullptr;
        XmListGetSelectedPos(List(), &positions, &count);
        const int pos = positions[0];
        XtFree(reinterpret_cast<char *>(positions));
        return pos;
    }
    // The class definitions in list order, with their numbers checked.
    static std::vector<std::string> Definitions() {
        std::vector<std::string> names;
        int number = 0;
        // Each definition's number must equal its place in the chain, so three definitions carry
        // 1, 2 and 3, and nclass must match the last one. Because every test reads the names
        // through here, a delete or reorder that failed to renumber shows up too. Without a
        // cur_list the result is empty and nclass must be 0.
        for (const CsClassDef *d = cur_list ? cur_list->class_defs : nullptr; d; d = d->Next()) {
            names.emplace_back(d->name);
            EXPECT_EQ(d->number, ++number) << d->name;
        }
        EXPECT_EQ(nclass, number);
        return names;
    }
    // The code travels as the callback's client data, widened to pointer size by the cast. Codes
    // used here include 2 for New, 3 for Delete, 9 for Reorder, 10 to save, 11 to import and 15
    // for the subclass window. Pending events are handled before returning so the caller sees the
    // result.
    static void Act(int code) {
        ClassActivateCb(ClassWindow(), reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)), nullptr);
        mxtest::PumpPending();
    }
    using Names = std::vector<std::string>;
};

TEST_F(ClassificationTest, NewRenameAndDeleteChangeTheDefinitionsAndTheList) {
    Open();
    EXPECT_EQ(mxtest::ShellTitle(ClassWindow()), "Define Classification");
    Type("Online");
    Button("New");
    Type("Batch");
    Button("New");
    Type("Night");
    Button("New");
    EXPECT_EQ(Definitions(), (Names{"Online", "Batch", "Night"}));
    EXPECT_EQ(Items(List()), (Names{"Online", "Batch", "Night"}));
    mxtest::Snap(ClassWindow(), "planner_classification");
    const CsClassDef *online = CsFind(cur_list->class_defs, "Online");
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->class_type, 7);
    EXPECT_EQ(online->model_type, 16);

    // New with an empty field takes the selected name, which exists; the
    // menu's New adds nothing and says nothing.
    Type("");
    Select("Online");
    // Picking the item also filled the field, so it is emptied again. Only the list selection is
    // then left for New to take its name from.
    Type("");
    Button("New");
    EXPECT_TRUE(Reported("NAME_DEV_EXISTS", "Online"));
    Messages().clear();
    Type("Online");
    Act(2);
    EXPECT_TRUE(Messages().empty()) << wctest::Said();
    EXPECT_EQ(Definitions(), (Names{"Online", "Batch", "Night"}));

    struct RenameCase {
        const char *selected, *typed;
        Names after;
        const char *field;
    };
    // The rows build on each other: the second selects the "Bulk" that the first produced from
    // "Batch". Both concern position 2, which must stay selected. In the second row the
    // definitions stay as they were while the field keeps the typed "Online".
    for (const RenameCase &c : {RenameCase{"Batch", "Bulk", {"Online", "Bulk", "Night"}, "Bulk"},
                                // To a name in the list: nothing changes.
                                RenameCase{"Bulk", "Online", {"Online", "Bulk", "Night"}, "Online"}}) {
        Select(c.selected);
        Type(c.typed);
        Button("Rename");
        EXPECT_EQ(Definitions(), c.after) << c.typed;
        EXPECT_EQ(Items(List()), c.after) << c.typed;
        EXPECT_EQ(SelectedPos(), 2) << c.typed;
        EXPECT_EQ(FieldText(), c.field) << c.typed;
    }

    // Deleting selects the entry above; deleting the first leaves none.
    struct DeleteCase {
        const char *name;
        Names after;
        int selected;
        const char *field;
    };
    // From Online, Bulk, Night, deleting Night at position 3 moves the selection to Bulk at 2.
    // Deleting Online at position 1 has no entry above, so the position is 0 and the field is
    // empty although Bulk remains. Bulk's number must then drop from 2 to 1, which Definitions()
    // checks.
    for (const DeleteCase &c : {DeleteCase{"Night", {"Online", "Bulk"}, 2, "Bulk"},
                                DeleteCase{"Online", {"Bulk"}, 0, ""}}) {
        Select(c.name);
        Button("Delete");
        EXPECT_EQ(Definitions(), c.after) << c.name;
        EXPECT_EQ(Items(List()), c.after) << c.name;
        EXPECT_EQ(SelectedPos(), c.selected) << c.name;
        EXPECT_EQ(FieldText(), c.field) << c.name;
    }
    Type("Nobody");
    Button("Delete");
    EXPECT_TRUE(Reported("CANT_FIND_CLS_DEF", "Nobody"));
    EXPECT_EQ(Definitions(), (Names{"Bulk"}));
}

TEST_F(ClassificationTest, CancelInTheNamePromptChangesNothing) {
    Open();
    Type("Online");
    Button("New");
    Type("");
    // New falls back on the selected name when the field is empty, so the selection has to go as
    // well before the prompt will ask for a name.
    XmListDeselectAllItems(List());
    Messages().clear();
    // The Cancel click is arranged before New is pressed, because the prompt can appear while
    // Button is still pumping events for that press.
    mxtest::WhenReady([] { return prompt_dialog_box && mxtest::IsShown(prompt_dialog_box); },
                      [] { mxtest::Click(XmSelectionBoxGetChild(prompt_dialog_box, XmDIALOG_CANCEL_BUTTON)); });
    Button("New");
    ASSERT_TRUE(mxtest::PumpUntil([] { return Reported("ENTER_NAME"); }));
    EXPECT_EQ(Definitions(), (Names{"Online"}));
}

TEST_F(ClassificationTest, ReorderPutsTheSelectedFirstInTheirOrder) {
    for (const char *name : {"A", "B", "C"}) vtest::AddClassDef(name);
    Open();
    struct Case {
        Names moved;   // into "Selected", one by one
        Names after;
    };
    // The first row confirms the dialog without moving a name and must leave the order alone,
    // which also gives the second row A, B, C to start from. Moving C, A, B in that order then
    // makes C number 1, A number 2 and B number 3.
    for (const Case &c : {Case{{}, {"A", "B", "C"}}, Case{{"C", "A", "B"}, {"C", "A", "B"}}}) {
        Messages().clear();
        Button("Reorder...");
        EXPECT_TRUE(Reported("REORDER_LIST", "classes"));
        ASSERT_NE(ClassReorderDialog(), nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(ClassReorderDialog()); }));
        // Looked up afresh in every round, since the previous dialog is gone once OK has been
        // handled.
        Widget selected = XtNameToWidget(ClassReorderDialog(), "*LeftList");
        Widget unselected = XtNameToWidget(ClassReorderDialog(), "*RightList");
        ASSERT_NE(selected, nullptr);
        ASSERT_NE(unselected, nullptr);
        for (const std::string &name : c.moved) {
            // Clears earlier selections so that the arrow moves one name at a time and the order
            // of moves is the order under test.
            XmListDeselectAllItems(unselected);
            XmString item = XmStringCreateLocalized(const_cast<char *>(name.c_str()));
            XmListSelectItem(unselected, item, False);
            XmStringFree(item);
            mxtest::Click(XtNameToWidget(ClassReorderDialog(), "*LeftArrow"));
            // The element's index in the contiguous vector plus one: after C the left list must
            // hold 1 name, after A 2 and after B 3. Waiting for that size keeps the next selection
            // from starting before this move is done.
            const std::size_t want = &name - c.moved.data() + 1;
            ASSERT_TRUE(mxtest::PumpUntil([&] { return Items(selected).size() == want; })) << name;
        }
        mxtest::Click(XtNameToWidget(ClassReorderDialog(), "*OK"));
        ASSERT_TRUE(mxtest::PumpUntil([] { return ClassReorderDialog() == nullptr; }));
        EXPECT_EQ(Definitions(), c.after);
        EXPECT_EQ(Items(List()), c.after);
    }
}

TEST_F(ClassificationTest, SavedDefinitionsImportBackAndAnUnreadableFileKeepsThem) {
    for (const char *name : {"Online", "Batch"}) vtest::AddClassDef(name, "");
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "fast", 0, 0, nullptr);
    // The subclass definition was added directly to the library, so its count is set by hand to
    // match.
    nworkload = 1;
    Open();
    const std::string memory = Folder() + "/defs.memory";
    Act(10);
    ASSERT_NE(MxFileSelectDialog(), nullptr);
    mxtest::ConfirmFileSelection(MxFileSelectDialog(), memory);
    EXPECT_TRUE(Reported("WRITING_MEM"));
    ASSERT_TRUE(std::filesystem::exists(memory));

    // Added after the save, so a successful import has something to remove: three definitions must
    // go back to the two in the file.
    Type("Extra");
    Button("New");
    ASSERT_EQ(Definitions(), (Names{"Online", "Batch", "Extra"}));
    struct Case {
        std::string file;
        const char *said;
        Names after;
    };
    // The unreadable file comes first, while "Extra" is still there to show that nothing was
    // dropped. The import that follows replaces the definitions and removes it.
    for (const Case &c : {Case{Folder() + "/missing.memory", "NOREAD", {"Online", "Batch", "Extra"}},
                          Case{memory, "READING_MEM", {"Online", "Batch"}}}) {
        Messages().clear();
        Act(11);
        ASSERT_NE(MxFileSelectDialog(), nullptr) << c.file;
        mxtest::ConfirmFileSelection(MxFileSelectDialog(), c.file);
        EXPECT_TRUE(Reported(c.said)) << c.file << "\n" << wctest::Said();
        EXPECT_EQ(Definitions(), c.after) << c.file;
        EXPECT_EQ(Items(List()), c.after) << c.file;
        ASSERT_NE(cur_list->subclass_defs, nullptr) << c.file;
        EXPECT_STREQ(cur_list->subclass_defs->name, "fast");
        // Still 1 after the good import, so "fast" was replaced or kept and not counted a second
        // time.
        EXPECT_EQ(nworkload, 1);
    }
    if (MxFileSelectDialog()) MxSelectFileClose(MxFileSelectDialog());
}

TEST_F(ClassificationTest, AMemoryFilePathOfAnyLengthSavesAndImports) {
    vtest::AddClassDef("Online", "");
    Open();
    // The pieces add up to 560 characters even before the test folder's own path, while each
    // single name stays below the usual 255-byte limit of a file system.
    const std::string folder = Folder() + "/" + std::string(200, 'a') + "/" + std::string(200, 'b');
    std::filesystem::create_directories(folder);
    const std::string memory = folder + "/" + std::string(150, 'c') + ".memory";
    ASSERT_GT(memory.size(), 512u);
    Act(10);
    mxtest::ConfirmFileSelection(MxFileSelectDialog(), memory);
    ASSERT_TRUE(std::filesystem::exists(memory)) << wctest::Said();
    Type("Extra");
    Button("New");
    Act(11);
    mxtest::ConfirmFileSelection(MxFileSelectDialog(), memory);
    EXPECT_EQ(Definitions(), (Names{"Online"})) << wctest::Said();
    if (MxFileSelectDialog()) MxSelectFileClose(MxFileSelectDialog());
}

TEST_F(ClassificationTest, TheDeleteKeysInTheListDelete) {
    for (const char *name : {"A", "B", "C"}) vtest::AddClassDef(name);
    Open();
    struct Case {
        KeySym key;
        Names after;
    };
    // The list shrinks from row to row: Delete takes C, the keypad's Delete takes B, and BackSpace
    // must leave A in place.
    for (const Case &c : {Case{XK_Delete, {"A", "B"}}, Case{XK_KP_Delete, {"A"}}, Case{XK_BackSpace, {"A"}}}) {
        Select(Items(List()).back());
        // The key event is built by hand and passed straight to the handler, so neither keyboard
        // focus nor the event queue plays a part. The handler gets a keycode, as from the server,
        // so the keysym is first mapped through the display's keyboard table.
        XKeyEvent event{};
        event.type = KeyRelease;
        event.display = XtDisplay(List());
        event.window = XtWindow(List());
        event.keycode = XKeysymToKeycode(event.display, c.key);
        Boolean go_on = True;
        keyProcessClassCb(List(), const_cast<char *>("CLS"), reinterpret_cast<XEvent *>(&event), &go_on);
        mxtest::PumpPending();
        EXPECT_EQ(Definitions(), c.after) << XKeysymToString(c.key);
    }
}

TEST_F(ClassificationTest, OnceDataIsReadTheDefinitionsAreFrozen) {
    ASSERT_TRUE(pltest::LoadSample());
    Open();
    const Names before = Definitions();
    struct Case {
        int code;
        const char *what;
    };
    for (const Case &c : {Case{2, "Edit > New"}, Case{3, "Delete"}, Case{11, "Import"}, Case{5, "Use Defaults"},
                          Case{9, "Reorder"}}) {
        // Cleared for each code, so that every action has to give the refusal itself and cannot
        // pass on the message of the one before.
        Messages().clear();
        // Gives New a name to work with, so an empty field is not what stops it.
        Type("Fresh");
        Act(c.code);
        EXPECT_TRUE(Reported("NO_DEFINITIONS_CHANGE")) << c.what;
        EXPECT_EQ(Definitions(), before) << c.what;
    }
    // The New button takes only a listed name, which exists.
    Messages().clear();
    Type("Web");
    Button("New");
    EXPECT_TRUE(Reported("NAME_DEV_EXISTS", "Web"));
    EXPECT_EQ(Definitions(), before);
}

// The subclasses of every class record of every node follow the new order
// of the definitions, found by name, also once data is read.
TEST_F(ClassificationTest, SubclassReorderReordersEveryClassRecord) {
    CsNode *saturn = vtest::AddNode("saturn", 11);
    CsNode *venus = vtest::AddNode("venus", 11);
    for (const char *name : {"Online", "Batch"}) vtest::AddClassDef(name);
    for (const char *name : {"fast", "slow", "bulk"})
        LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, name, 0, 0, nullptr);
    nworkload = 3;
    auto add = [](CsNode *node, const char *cls_name, const Names &subclasses) {
        // Reuses the node's class record if it has one and otherwise creates it, then appends the
        // subclasses in the order given.
        CsClass *cls = CsFind(node->classes, cls_name);
        if (!cls) cls = vtest::AddClassOn(node, cls_name);
        ASSERT_NE(cls, nullptr);
        for (const std::string &sub : subclasses)
            LibAdd(&cur_list, nullptr, nullptr, CsHead(&cls->subclasses), SUBCLASS_RECORD, sub.c_str(), 0, 0, nullptr);
    };
    // The records deliberately hold the names in different orders. Reversing by position would
    // turn fast, slow, bulk into the wanted bulk, slow, fast, but would turn Batch's slow, bulk,
    // fast into fast, bulk, slow; only matching by name gets every record right.
    add(saturn, "Online", {"fast", "slow", "bulk"});
    add(saturn, "Batch", {"slow", "bulk", "fast"});
    add(venus, "Online", {"bulk", "fast", "slow"});
    ASSERT_GT(nhosts, 0);
    Open();
    Act(15);
    ASSERT_TRUE(mxtest::PumpUntil([] { return SubclassWindow() && mxtest::IsShown(SubclassWindow()); }));
    SubClassActivateCb(SubclassWindow(), reinterpret_cast<XtPointer>(9), nullptr);
    EXPECT_TRUE(Reported("REORDER_LIST", "subclasses"));
    ASSERT_NE(ClassReorderDialog(), nullptr);
    Widget selected = XtNameToWidget(ClassReorderDialog(), "*LeftList");
    for (const char *name : {"bulk", "slow", "fast"}) {
        XmString item = XmStringCreateLocalized(const_cast<char *>(name));
        // Position 0 appends at the end, so the left list reads bulk, slow, fast. The name is also
        // deleted from the right list, as a move with the arrow would leave it in one list only.
        // Motif lists copy their items, so the string can be freed afterwards.
        XmListAddItemUnselected(selected, item, 0);
        XmListDeleteItem(XtNameToWidget(ClassReorderDialog(), "*RightList"), item);
        XmStringFree(item);
    }
    // Applies the order by calling the callback directly with code 12 rather than clicking in the
    // dialog, so both lists must be filled before this.
    subclassReorderCb(nullptr, reinterpret_cast<XtPointer>(12), nullptr);
    const Names order{"bulk", "slow", "fast"};
    Names defs;
    for (const CsSubclassDef *d = cur_list->subclass_defs; d; d = d->Next()) defs.emplace_back(d->name);
    EXPECT_EQ(defs, order);
    for (CsNode *node : {saturn, venus})
        for (CsClass *cls = node->classes; cls; cls = cls->Next()) {
            // A class record without subclasses has no order to compare.
            if (!cls->subclasses) continue;
            Names subs;
            for (const CsSubclass *s = cls->subclasses; s; s = s->Next()) subs.emplace_back(s->name);
            EXPECT_EQ(subs, order) << node->name << " " << cls->name;
        }
    EXPECT_EQ(Items(XmSelectionBoxGetChild(SubclassSelectionBox(), XmDIALOG_LIST)), order);
}

TEST_F(ClassificationTest, TheSubclassWindowAddsSubclassDefinitions) {
    Open();
    Act(15);
    ASSERT_TRUE(mxtest::PumpUntil([] { return SubclassWindow() && mxtest::IsShown(SubclassWindow()); }));
    EXPECT_EQ(mxtest::ShellTitle(SubclassWindow()), "Define Subclasses");
    Widget field = XmSelectionBoxGetChild(SubclassSelectionBox(), XmDIALOG_TEXT);
    for (const char *name : {"fast", "slow"}) {
        XmTextFieldSetString(field, const_cast<char *>(name));
        // Code 16 adds the name now in the field, so the field is set before each call. After both
        // passes nworkload must be 2 and the list must show the names in the order typed.
        SubClassActivateCb(SubclassWindow(), reinterpret_cast<XtPointer>(16), nullptr);
    }
    EXPECT_EQ(nworkload, 2);
    EXPECT_EQ(Items(XmSelectionBoxGetChild(SubclassSelectionBox(), XmDIALOG_LIST)), (Names{"fast", "slow"}));
    mxtest::Snap(SubclassWindow(), "planner_subclasses");
}

}  // namespace
