// The class, transaction, migration and subclass definition dialogs on the
// planner's windows, opened from a name field as the classification
// windows open them: values loaded, refused, and stored only by OK.
#include <gtest/gtest.h>

#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/RowColumn.h>
#include <Xm/SelectioB.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>

#include <string>
#include <vector>

#include "cs_model.h"
#include "cs_model_counts.h"
#include "lib_codes.h"
#include "lib_memory.h"
#include "model_builders.h"
#include "mx_lib.h"
#include "pl_definitions.h"
#include "pl_dialogs.h"
#include "planner_fixture.h"

namespace {

using pltest::Reported;

// Drives the definition dialogs through Motif widgets: a test puts records into cur_list, types a
// name into a text field, opens a dialog for that name, presses buttons and compares the widget
// texts with the stored records. The dialogs are reached through global widget structs, so they
// outlast a single call, and teardown has to take them down before the base fixture does its part.
// The class dialog comes first in the transaction and migration tests, because those two are
// opened from its dialog widget and show its class. Most presses run the button's callbacks
// directly, so their effect can be checked as soon as the call returns.
class DefinitionDialogs : public pltest::PlannerWindowTest {
  protected:
    // The base fixture has to run first, because the dialog made here hangs from its main window.
    void SetUp() override {
        PlannerWindowTest::SetUp();
        // The classification window's name field, in a dialog of its own.
        window_ = XmCreateFormDialog(pltest::MainWindow(), const_cast<char *>("Classification"), nullptr, 0);
        name_ = XtVaCreateManagedWidget("name", xmTextFieldWidgetClass, window_, nullptr);
        XtManageChild(window_);
    }
    void TearDown() override {
        // The class dialog and the filter editor are just unmanaged, since closing them keeps
        // their widgets. The subclass dialog goes through its own Cancel, which also sets its
        // global pointer back to null, so the next test does not find it still displayed.
        if (mtf_defcls_widgets.dialog) XtUnmanageChild(mtf_defcls_widgets.dialog);
        if (mtf_defsubcls_widgets.dialog) Press(mtf_defsubcls_widgets.cancel);
        if (Widget editor = DefClsFilterEditor()) XtUnmanageChild(editor);
        PlannerWindowTest::TearDown();
    }

    // The name reaches the dialog through the text field, not through the first argument, hence
    // the literal "ignored". The ASSERT ends this helper but not the calling test, so a dialog
    // that does not show also fails the checks after it.
    void OpenClass(const char *typed) {
        XmTextFieldSetString(name_, const_cast<char *>(typed));
        MtfDefClsCreate("ignored", name_);
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(mtf_defcls_widgets.dialog); }));
    }
    void OpenSubclass(const char *typed) {
        XmTextFieldSetString(name_, const_cast<char *>(typed));
        MtfSubClsCreate("ignored", name_);
        // Checked before the wait, which would otherwise hand a null widget to IsShown until it
        // timed out.
        ASSERT_NE(mtf_defsubcls_widgets.dialog, nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(mtf_defsubcls_widgets.dialog); }));
    }
    // Calls the activate callbacks at once with null call data, without the pointer or the event
    // loop. A callback that needed the event behind the press could not be tested this way.
    static void Press(Widget w) { XtCallCallbacks(w, XmNactivateCallback, nullptr); }
    static std::string Text(Widget w) {
        // XmTextFieldGetString returns an allocated copy that the caller must release with XtFree,
        // so the text is moved into a std::string first.
        char *text = XmTextFieldGetString(w);
        std::string out = text ? text : "";
        XtFree(text);
        return out;
    }
    static void SetText(Widget w, const std::string &text) { XmTextFieldSetString(w, const_cast<char *>(text.c_str())); }
    // An option menu remembers its last chosen button in XmNmenuHistory. The widget name of that
    // button stands for the choice, and a menu without one gives an empty string.
    static std::string Shown(Widget option) {
        Widget current = nullptr;
        XtVaGetValues(option, XmNmenuHistory, &current, nullptr);
        return current ? XtName(current) : "";
    }
    // The index is the filter's type. The tests here use 0 for images, 1 for UICs, 3 for users and
    // 5 for protocols.
    static Widget Filter(int type) { return filterlist_widgets[static_cast<std::size_t>(type)]; }
    static Widget FilterButton(int type) {
        // The button's widget name is its label without the last three characters. The leading "*"
        // lets XtNameToWidget find it at any depth below the dialog, and the result is null when
        // no widget has that name.
        const std::string label = kDefClsFilters[type].button;
        return XtNameToWidget(mtf_defcls_widgets.dialog, ("*" + label.substr(0, label.size() - 3)).c_str());
    }
    // Looks the definition up afresh at each call, so a test can ask for it after others were
    // deleted. An unknown name gives null.
    static CsClassDef *Def(const char *name) { return CsFind(cur_list->class_defs, name); }

    Widget window_ = nullptr, name_ = nullptr;
};

TEST_F(DefinitionDialogs, ClassValuesLoadAndOnlyOkStoresThem) {
    CsClassDef *batch = vtest::AddClassDef("Batch");
    batch->load_limit = 5.0;
    // Type 4 is the one shown as "Batch" and model type 16 the one shown as "Open" in the checks
    // below.
    batch->class_type = 4;
    batch->model_type = 16;
    DefsSetText(&batch->uics, "[1,2],[3,4]");
    DefsSetText(&batch->users, "alice,bob");
    // The empty text is what makes the dialog fill in its own seven protocols.
    DefsSetText(&batch->protocols, "");

    // The blanks around the name are dropped before the lookup, so " Batch " finds "Batch" and the
    // dialog shows it without them.
    OpenClass(" Batch ");
    EXPECT_EQ(mxtest::ShellTitle(mtf_defcls_widgets.dialog), "Define Classes");
    EXPECT_EQ(Text(mtf_defcls_widgets.name_text), "Batch");
    EXPECT_EQ(Text(mtf_defcls_widgets.limit_text), "5.00");
    EXPECT_EQ(Shown(mtf_defcls_widgets.type_option), "Batch");
    EXPECT_EQ(Shown(mtf_defcls_widgets.model_option), "Open");
    // A UIC has a comma of its own, so this list is cut after each "]": "[1,2],[3,4]" gives two
    // items, not four. The users below are cut at the commas.
    EXPECT_EQ(MxListItemTexts(Filter(1)), (std::vector<std::string>{"[1,2]", "[3,4]"}));
    EXPECT_EQ(MxListItemTexts(Filter(3)), (std::vector<std::string>{"alice", "bob"}));
    const std::vector<std::string> defaults{"NSP/DECNET", "OSI/DECNET", "SCS", "TCP/IP", "UDP/IP", "IPX/SPX", "LAT"};
    EXPECT_EQ(MxListItemTexts(Filter(5)), defaults);
    // The default protocols are the definition's at once, Cancel or not.
    EXPECT_STREQ(batch->protocols, "NSP/DECNET,OSI/DECNET,SCS,TCP/IP,UDP/IP,IPX/SPX,LAT");

    // Cancel stores nothing, and the next opening shows the stored values.
    SetText(mtf_defcls_widgets.limit_text, "7.5");
    // 7.5 stands in the field at this point. The record keeps 5.0, and because each opening loads
    // from the record, the field reads "5.00" again instead of the abandoned text.
    Press(mtf_defcls_widgets.cancel);
    EXPECT_FALSE(XtIsManaged(mtf_defcls_widgets.dialog));
    EXPECT_EQ(batch->load_limit, 5.0);
    EXPECT_STREQ(batch->protocols, "NSP/DECNET,OSI/DECNET,SCS,TCP/IP,UDP/IP,IPX/SPX,LAT");
    OpenClass("Batch");
    EXPECT_EQ(Text(mtf_defcls_widgets.limit_text), "5.00");

    mxtest::Snap(mtf_defcls_widgets.dialog, "planner_define_classes");

    // The UIC editor refuses a UIC without its comma.
    ASSERT_NE(FilterButton(1), nullptr);
    Press(FilterButton(1));
    Widget editor = DefClsFilterEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([editor] { return mxtest::IsShown(editor); }));
    EXPECT_EQ(mxtest::ShellTitle(editor), "UIC");
    MxPairedListBoxWidgets *box = DefClsFilterEditorWidgets();
    // The editor starts with the items of the dialog's list and works on a list of its own until
    // its OK.
    EXPECT_EQ(MxListItemTexts(box->left_list), (std::vector<std::string>{"[1,2]", "[3,4]"}));
    // The click gives the field the focus, and the keys then arrive as events. The wait below is
    // needed so that Add is not clicked while part of "[12]" is still on its way.
    mxtest::Click(box->input);
    mxtest::TypeText("[12]");
    ASSERT_TRUE(mxtest::PumpUntil([&] { return Text(box->input) == "[12]"; }));
    mxtest::Click(box->add);
    ASSERT_TRUE(mxtest::PumpUntil([] { return Reported("INVLD_UIC"); }));
    // The refused text adds no row, so the two loaded UICs are still alone in the list.
    EXPECT_EQ(MxListItemTexts(box->left_list).size(), 2u);
    // Surrounding blanks are trimmed here as well, so " [5,6] " becomes the third item "[5,6]".
    SetText(box->input, " [5,6] ");
    Press(box->add);
    SetText(box->input, "[1,2]");
    Press(box->add);   // held already
    EXPECT_EQ(MxListItemTexts(box->left_list), (std::vector<std::string>{"[1,2]", "[3,4]", "[5,6]"}));
    // A duplicate adds no row, yet the field is emptied as after a successful Add.
    EXPECT_EQ(Text(box->input), "");
    mxtest::Snap(editor, "planner_define_classes_filter_editor");
    // The editor's OK copies its three items to the class dialog's list and goes no further. It
    // takes the class dialog's own OK to write them to the record, so two confirmations lie
    // between the editor and the definition.
    Press(box->ok);
    EXPECT_FALSE(XtIsManaged(editor));
    EXPECT_EQ(MxListItemTexts(Filter(1)).size(), 3u);
    EXPECT_STREQ(batch->uics, "[1,2],[3,4]");   // not before OK

    // A text that is no number still replaces the limit: "abc" is stored as 0.0 and the old 5.0 is
    // lost. The transaction dialog treats a negative figure differently and keeps the old value.
    SetText(mtf_defcls_widgets.limit_text, "abc");
    Press(mtf_defcls_widgets.ok);
    EXPECT_STREQ(batch->uics, "[1,2],[3,4],[5,6]");
    EXPECT_STREQ(batch->users, "alice,bob");
    EXPECT_EQ(batch->load_limit, 0.0);   // not a number
    // Neither option menu was touched, so OK writes back the values that were loaded.
    EXPECT_EQ(batch->class_type, 4);
    EXPECT_EQ(batch->model_type, 16);
}

TEST_F(DefinitionDialogs, ProcessTypesBringTheirModelTypes) {
    CsClassDef *server = vtest::AddClassDef("Server");
    server->class_type = 7;
    server->model_type = 3;   // no button: kept unless a type is chosen
    // Type 7 is shown as "All". Model type 3 cannot be shown by any button, so OK has to leave the
    // stored number alone instead of storing whatever the menu displays.
    OpenClass("Server");
    EXPECT_EQ(Shown(mtf_defcls_widgets.type_option), "All");
    Press(mtf_defcls_widgets.ok);
    EXPECT_EQ(server->model_type, 3);

    OpenClass("Server");
    // The index into mtf_defcls_cltype is the button's place in the menu, not the class type it
    // stores: button 7 stores type 18, while type 7 is "All".
    Widget pcserver = mtf_defcls_cltype[7];
    EXPECT_STREQ(XtName(pcserver), "PCserver");
    Press(pcserver);
    // The second press shows that choosing the type again does not list its two images a second
    // time.
    Press(pcserver);
    EXPECT_EQ(Shown(mtf_defcls_widgets.model_option), "Multi-Threaded Server");
    EXPECT_EQ(MxListItemTexts(Filter(0)), (std::vector<std::string>{"PWRK$LMSRV.EXE", "PCFS_SERVER.EXE"}));
    // Choosing another process type moves the model type along with it. Going to button 0 and back
    // to button 7 ends with model type 8 and each image listed once.
    Press(mtf_defcls_cltype[0]);
    EXPECT_EQ(Shown(mtf_defcls_widgets.model_option), "Closed");
    Press(mtf_defcls_cltype[7]);
    Press(mtf_defcls_widgets.ok);
    EXPECT_EQ(server->class_type, 18);
    EXPECT_EQ(server->model_type, 8);
    EXPECT_STREQ(server->images, "PWRK$LMSRV.EXE,PCFS_SERVER.EXE");

    struct Case {
        int process, model;
    };
    // Types 10, 11 and 19 map to the same number, 18 maps to 8, and 4 and 6 share model type 16.
    // The failing process type is printed with the check.
    for (const Case c : {Case{1, 15}, Case{10, 10}, Case{11, 11}, Case{18, 8}, Case{19, 19}, Case{4, 16}, Case{6, 16}})
        EXPECT_EQ(DefClsDefaultModelType(c.process), c.model) << c.process;
}

TEST_F(DefinitionDialogs, ADefinitionGoneWhileOpenGetsNothing) {
    // "Keep" is there to catch a wrong write: if OK fell back to another definition, its limit
    // would turn from 1.0 into the typed 9.
    vtest::AddClassDef("Keep")->load_limit = 1.0;
    vtest::AddClassDef("Temp");
    OpenClass("Temp");
    SetText(mtf_defcls_widgets.limit_text, "9");
    // The record goes away while the dialog is still open on it. OK therefore has to find the
    // definition by the name shown and may not rely on a pointer taken at opening.
    ASSERT_EQ(LibDeleteClass(cur_list, "Temp"), 1);
    Press(mtf_defcls_widgets.ok);   // the name shown names nothing now
    EXPECT_FALSE(XtIsManaged(mtf_defcls_widgets.dialog));
    EXPECT_EQ(Def("Keep")->load_limit, 1.0);

    vtest::AddClassDef("Temp");
    OpenClass("Temp");
    LibDeleteClass(cur_list, "Temp");
    // Null stands for no class: the name is emptied and the menus go back to "Interactive" and
    // "Closed". OK with that empty name neither changes "Keep" nor adds a definition, so the count
    // stays at 1.
    ResetDefClsValues(nullptr);
    EXPECT_EQ(Text(mtf_defcls_widgets.name_text), "");
    EXPECT_EQ(Shown(mtf_defcls_widgets.type_option), "Interactive");
    EXPECT_EQ(Shown(mtf_defcls_widgets.model_option), "Closed");
    Press(mtf_defcls_widgets.ok);
    EXPECT_EQ(Def("Keep")->load_limit, 1.0);
    EXPECT_EQ(LibCount(cur_list->class_defs), 1);
    // The migration dialog has no class to show.
    MtfDefClsMigrateCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
    // The dialog may not have been created yet, or may be left over unmanaged from an earlier
    // opening. Both are fine as long as it is not on display.
    EXPECT_TRUE(!mtf_defmig_widgets.dialog || !XtIsManaged(mtf_defmig_widgets.dialog));
}

TEST_F(DefinitionDialogs, TransactionValuesAndNegativeOnesIgnored) {
    CsClassDef *web = vtest::AddClassDef("Web");
    web->userdef_cpu = 12.5;
    web->userdef_io = 3.0;
    OpenClass("Web");
    // The class is not passed along. The callback takes it from the open class dialog, as the
    // title with "Web" shows.
    MtfDefClsTransCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
    // A copy of this opening's handles. OK sets the global dialog pointer to null, and later lines
    // read the global struct again because a new opening fills it anew.
    DefTransWidgets t = mtf_deftrans_widgets;
    ASSERT_NE(t.dialog, nullptr);
    EXPECT_EQ(mxtest::ShellTitle(t.dialog), "Define Transaction <Web>");
    EXPECT_EQ(Text(t.cpu_text), "12.500");
    EXPECT_EQ(Text(t.io_text), "3.000");
    SetText(t.cpu_text, "20");
    // Each field is judged by itself: the 20 is stored, while -1 leaves the I/O figure at 3.0 and
    // does not hold back the other one.
    SetText(t.io_text, "-1");
    Press(t.ok);
    EXPECT_EQ(mtf_deftrans_widgets.dialog, nullptr);
    EXPECT_EQ(web->userdef_cpu, 20.0);
    EXPECT_EQ(web->userdef_io, 3.0);

    // Cancel stores nothing; the next opening shows the stored values.
    MtfDefClsTransCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
    EXPECT_EQ(Text(mtf_deftrans_widgets.cpu_text), "20.000");
    SetText(mtf_deftrans_widgets.cpu_text, "1");
    Press(mtf_deftrans_widgets.cancel);
    EXPECT_EQ(mtf_deftrans_widgets.dialog, nullptr);
    EXPECT_EQ(web->userdef_cpu, 20.0);
}

TEST_F(DefinitionDialogs, MigrationNamesAreMatchedInUpperCase) {
    // Room is made for two names before either is set. Entries count from 1, and that number is
    // what a class stores as its application, so "LEDGER" will be 2.
    LibAlphaTableAllocate(2);
    LibAlphaTableSet(1, {"PAYROLL", "", "", ""});
    LibAlphaTableSet(2, {"LEDGER", "", "", ""});
    CsClassDef *web = vtest::AddClassDef("Web");
    OpenClass("Web");
    MtfDefClsMigrateCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
    // A reference, unlike the copy in the transaction test: this dialog is hidden and shown again,
    // and m keeps naming the live struct over all three openings.
    DefMigWidgets &m = mtf_defmig_widgets;
    ASSERT_NE(m.dialog, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(m.dialog); }));
    EXPECT_EQ(mxtest::ShellTitle(m.dialog), "Alpha Migration <Web>");
    EXPECT_EQ(Text(m.text), "");
    EXPECT_EQ(Shown(m.option), "None");
    Press(m.ok);   // nothing typed: accepted at once
    EXPECT_FALSE(XtIsManaged(m.dialog));

    MtfDefClsMigrateCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
    Press(migrationwidgets[1]);
    // The blanks are trimmed and the letters raised, so "  ledger " matches the table's second
    // entry "LEDGER" and sets the application to 2.
    SetText(m.text, "  ledger ");
    Press(m.ok);
    EXPECT_FALSE(XtIsManaged(m.dialog));
    EXPECT_EQ(web->application, 2);
    EXPECT_EQ(web->migration_type, 1);

    // An unknown name: the type is stored, the application kept, the dialog
    // stays.
    MtfDefClsMigrateCb(mtf_defcls_widgets.dialog, nullptr, nullptr);
    EXPECT_EQ(Text(m.text), "LEDGER");
    EXPECT_EQ(Shown(m.option), "Vest");
    Press(migrationwidgets[3]);
    SetText(m.text, "nope");
    Press(m.ok);
    EXPECT_TRUE(Reported("BAD_MIGRATION_NAME", "NOPE"));
    EXPECT_TRUE(XtIsManaged(m.dialog));
    // The type is written before the name is checked, so a refused name leaves type 3 next to the
    // old application 2. Cancel afterwards does not bring the old type back.
    EXPECT_EQ(web->migration_type, 3);
    EXPECT_EQ(web->application, 2);
    Press(m.cancel);
    EXPECT_FALSE(XtIsManaged(m.dialog));
    // The name table is global and was filled by this test, so it is emptied here for the tests
    // that follow.
    LibResetAlphaTable();
}

TEST_F(DefinitionDialogs, SubclassImagesBecomeOneListOnOk) {
    ASSERT_EQ(loadSubclsFromFile(cur_list), 5);
    OpenSubclass("Editors");
    EXPECT_EQ(mxtest::ShellTitle(mtf_defsubcls_widgets.dialog), "Define Subclasses");
    EXPECT_EQ(Text(mtf_defsubcls_widgets.name_text), "Editors");
    MxPairedListBoxWidgets *box = DefSubClsListWidgets();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MxListItemTexts(box->left_list), (std::vector<std::string>{"EDT", "LSEDIT", "TPU"}));
    mxtest::Snap(mtf_defsubcls_widgets.dialog, "planner_define_subclasses");

    // A second opening only raises it.
    Widget dialog = mtf_defsubcls_widgets.dialog;
    // The field still holds "Editors". The unchanged dialog pointer shows that no second dialog
    // was built over the first, and the message names the window already on display.
    MtfSubClsCreate("ignored", name_);
    EXPECT_EQ(mtf_defsubcls_widgets.dialog, dialog);
    EXPECT_TRUE(Reported("WINDOW_IS_DISPLAYED", "DefineSubClasses"));

    // "TPU" is already listed, so the count stays at 3, but the field is cleared just as it is for
    // a new name.
    SetText(box->input, "TPU");
    Press(box->add);
    EXPECT_EQ(MxListItemTexts(box->left_list).size(), 3u);
    EXPECT_EQ(Text(box->input), "");
    SetText(box->input, "EVE");
    Press(box->add);
    Press(mtf_defsubcls_widgets.ok);
    EXPECT_EQ(mtf_defsubcls_widgets.dialog, nullptr);
    CsSubclassDef *editors = CsFind(cur_list->subclass_defs, "Editors");
    EXPECT_EQ(editors->image_count, 1);
    // Image lists are numbered from 1, so the joined text is in images[1]. A new name goes to the
    // end: "EDT,LSEDIT,TPU" plus "EVE".
    EXPECT_STREQ(editors->images[1], "EDT,LSEDIT,TPU,EVE");

    // Two image lists are shown together and become one.
    CsSubclassDef *utilities = CsFind(cur_list->subclass_defs, "Utilities");
    // Three pointers, because slot 0 is not used and two lists are wanted. The first text moves
    // over by its pointer, so just the old array is released and not the text itself.
    auto **images = static_cast<char **>(LibValloc(sizeof(char *) * 3));
    images[1] = utilities->images[1];
    LibVfree(&utilities->images);
    utilities->images = images;
    // "COPY" is in the first list already and "ZAP" is new, so nine names and two become ten. In
    // the joined text "ZAP" comes last, after the names of the first list.
    DefsSetText(&utilities->images[2], "ZAP,COPY");
    utilities->image_count = 2;
    OpenSubclass("Utilities");
    // The box is asked for again after each opening, because OK and Cancel take the subclass
    // dialog down and the earlier pointer belongs to the old one.
    box = DefSubClsListWidgets();
    EXPECT_EQ(MxListItemTexts(box->left_list).size(), 10u);
    Press(mtf_defsubcls_widgets.ok);
    EXPECT_EQ(utilities->image_count, 1);
    EXPECT_STREQ(utilities->images[1], "COPY,CREATE,DELETE,DIRECT,RENAME,SHOW,SET,SETP0,TYPE,ZAP");

    // An emptied list leaves no image list; Cancel stores nothing.
    OpenSubclass("Network");
    box = DefSubClsListWidgets();
    SetText(box->input, "");
    // False keeps the list from running its selection callbacks, so the selection alone is in
    // place when Remove is pressed and the field stays empty.
    XmListSelectPos(box->left_list, 1, False);
    Press(box->remove);
    EXPECT_EQ(MxListItemTexts(box->left_list).size(), 10u);
    Press(mtf_defsubcls_widgets.cancel);
    EXPECT_EQ(CsFind(cur_list->subclass_defs, "Network")->image_count, 1);
    OpenSubclass("Others");
    box = DefSubClsListWidgets();
    // A "*" in the field makes Remove empty the whole list, whatever is selected.
    SetText(box->input, "*");
    Press(box->remove);
    EXPECT_TRUE(MxListItemTexts(box->left_list).empty());
    Press(mtf_defsubcls_widgets.ok);
    // The count drops to 0. An empty list is not kept as one image list with an empty text.
    EXPECT_EQ(CsFind(cur_list->subclass_defs, "Others")->image_count, 0);

    // A name no definition has: OK stores nothing.
    OpenSubclass("Nobody");
    box = DefSubClsListWidgets();
    SetText(box->input, "X");
    Press(box->add);
    Press(mtf_defsubcls_widgets.ok);
    EXPECT_EQ(CsFind(cur_list->subclass_defs, "Nobody"), nullptr);
    EXPECT_EQ(nworkload, 5);
}

// The name prompt answered with the pointer: its OK or Cancel takes the
// prompt down from inside its own callback.
TEST_F(DefinitionDialogs, NamePromptAnswers) {
    struct Case {
        std::string typed;
        unsigned char button;
        std::string name;   // what the caller gets
        bool refused;
    };
    // The cases lie on both sides of the length rule: 31 characters pass and 40 are refused. An
    // empty answer is valid and replaces the old name, unlike Cancel, which leaves it.
    const Case cases[] = {
        {"Batch", XmDIALOG_OK_BUTTON, "Batch", false},
        {"", XmDIALOG_OK_BUTTON, "", false},
        {std::string(31, 'a'), XmDIALOG_OK_BUTTON, std::string(31, 'a'), false},
        {std::string(40, 'b'), XmDIALOG_OK_BUTTON, "kept", true},
        {"Other", XmDIALOG_CANCEL_BUTTON, "kept", false},
    };
    for (const Case &c : cases) {
        // Messages pile up over the rounds. Without this the last case would still see the
        // NAME_TOO_LONG of the 40-character name.
        pltest::Messages().clear();
        std::string name = "kept";
        // The prompt writes through the pointer to name, so name has to live until the prompt is
        // gone. The wait below sees to that before the round ends.
        Widget prompt = MxCreatePromptDialog(window_, "Class name", &name, unknownNameCb, unknownNameCancelCb, nullptr);
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([prompt] { return mxtest::IsShown(prompt); })) << c.typed;
        XmTextSetString(XmSelectionBoxGetChild(prompt, XmDIALOG_TEXT), const_cast<char *>(c.typed.c_str()));
        // A pointer click instead of Press, so the prompt is taken down while the event is still
        // being handled. MxReturnDialogWidget giving null is the sign that this is over.
        mxtest::Click(XmSelectionBoxGetChild(prompt, c.button));
        EXPECT_TRUE(mxtest::PumpUntil([] { return MxReturnDialogWidget() == nullptr; })) << c.typed;
        EXPECT_EQ(name, c.name) << c.typed;
        EXPECT_EQ(Reported("NAME_TOO_LONG"), c.refused) << c.typed;
    }
}

TEST_F(DefinitionDialogs, DiskListTakesLogicalDisksAtTheirIds) {
    CsNode *node = vtest::AddNode("vega", 10);
    for (const char *disk : {"vega_d1", "vega_d2", "vega_d3", "vega_d4"}) vtest::AddDiskOn(node, disk);
    CsFind(cur_list->disks, "vega_d3")->Disk()->diskset_size = -1;   // a member, not a logical disk
    Widget chosen = XmCreateList(window_, const_cast<char *>("chosen"), nullptr, 0);
    Widget fill = XmCreateList(window_, const_cast<char *>("fill"), nullptr, 0);
    // "vega_d2" is chosen already and "vega_d3" is ruled out by its diskset_size of -1, which
    // leaves d1 and d4 for the fill list.
    DefsListAppend(chosen, "vega_d2");
    LoadDiskList(chosen, fill, cur_list->disks);
    EXPECT_EQ(MxListItemTexts(fill), (std::vector<std::string>{"vega_d1", "vega_d4"}));
    LoadDiskList(chosen, fill, cur_list->disks);   // nothing twice
    EXPECT_EQ(MxListItemTexts(fill).size(), 2u);
}

}  // namespace
