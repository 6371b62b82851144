// The Model Data import/export dialog in the planner's windows under Xvfb:
// its mode by the loaded hosts, its Mode menu reached with the pointer, and
// Apply, which keeps the dialog when the request's callback failed.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/List.h>
#include <Xm/Text.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cs_model_counts.h"
#include "lib_memory.h"
#include "pl_dialogs.h"
#include "planner_fixture.h"
#include "test_support.h"

namespace {

// The request keeps plain pointers beyond SetUp, when the std::string passed here is long gone, so
// it needs copies of its own. The extra byte is for the closing null.
char *Copy(const std::string &text) {
    auto *copy = static_cast<char *>(LibValloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// What the request's callback saw, and whether it succeeds (closing the
// box, as the model panel's does after a read or write that worked).
struct Applied {
    int code = 0;
    std::string directory, selection, pattern;
};
// These three stand outside the fixture because the callbacks are plain functions and cannot reach
// its members. SetUp resets them, so no test sees the counts of the one before.
std::vector<Applied> applied;
bool apply_succeeds = false;
int menu_refreshes = 0;

// Null pointers in the request are noted as 0 or as empty text. The mode is read through the
// selector at the time of the call, so it is the one in force when Apply was pressed. The record
// is made before the box closes.
void FakeWrite(Widget box, MxFileSelectData *request, XtPointer) {
    applied.push_back({request->selector ? *request->selector : 0, request->directory ? request->directory : "",
                       request->selection ? request->selection : "", request->pattern ? request->pattern : ""});
    if (apply_succeeds) MxSelectFileClose(box);
}

void CountRefresh() { ++menu_refreshes; }

// The code travels in the pointer value itself and points at nothing. The step through intptr_t
// widens the int to the size of a pointer first.
XtPointer Code(int code) { return reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(code)); }

class PlannerImpexp : public pltest::PlannerWindowTest {
  protected:
    // Three files match "*.base" and notes.txt does not, so a list of three items shows that the
    // pattern was applied.
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        for (const char *name : {"a.base", "b.base", "c.base", "notes.txt"}) vtest::WriteFile(dir_.file(name), "x\n");
        MxFileSelectDataInit(&request_);
        request_.directory = Copy(dir_.path());
        request_.pattern = Copy("*.base");
        request_.function = FakeWrite;
        applied.clear();
        apply_succeeds = false;
        menu_refreshes = 0;
        PlSetWorkloadMenuRefresh(CountRefresh);
    }
    // The order matters. Xt may put off a destroy until events are handled, so they are pumped
    // while request_ is still whole; then impexp_data lets go of it, and only then are its strings
    // freed. The first check is needed because a dialog closed by a successful Apply has already
    // emptied its slot.
    void TearDown() override {
        if (impexp_widgets[IMPEXP_DIALOG]) XtDestroyWidget(XtParent(impexp_widgets[IMPEXP_DIALOG]));
        mxtest::PumpPending();
        impexp_data = nullptr;
        PlSetWorkloadMenuRefresh(nullptr);
        MxFileSelectDataFree(&request_);
        pltest::PlannerWindowTest::TearDown();
    }
    // Opens the dialog with that many measured hosts and waits for it.
    void Open(int hosts) {
        nhosts = hosts;
        CreateImpexpWindow(pltest::MainWindow(), &request_);
        ASSERT_NE(Dialog(), nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([this] { return mxtest::IsShown(XtParent(Dialog())); }));
        // Clicks are made with the pointer, so the dialog has to lie above the planner's other
        // windows.
        XRaiseWindow(display, XtWindow(XtParent(Dialog())));
    }
    // Read from the slot at each call, so it turns null once the dialog is destroyed; the Apply
    // test waits for that.
    static Widget Dialog() { return impexp_widgets[IMPEXP_DIALOG]; }
    static Widget Box() { return impexp_widgets[IMPEXP_BOX]; }
    static Widget Files() { return XmFileSelectionBoxGetChild(Box(), XmDIALOG_LIST); }
    static unsigned char Policy() {
        // XtVaGetValues writes through the address with the size of the resource, so the variable
        // must have exactly its type: unsigned char here, int for the counts below.
        unsigned char policy = 0;
        XtVaGetValues(Files(), XmNselectionPolicy, &policy, nullptr);
        return policy;
    }
    // List positions count from 1, so 1 means that the list is not scrolled.
    static int Top() {
        int top = 0;
        XtVaGetValues(Files(), XmNtopItemPosition, &top, nullptr);
        return top;
    }
    static int Selected() {
        int count = 0;
        XtVaGetValues(Files(), XmNselectedItemCount, &count, nullptr);
        return count;
    }
    static bool Sensitive(int slot) { return XtIsSensitive(impexp_widgets[slot]); }

    vtest::TempDir dir_;
    MxFileSelectData request_{};
};

// Goes through import with no hosts, a switch to export, Close, reopening with one host, and
// reopening with none. Code 107 goes with import and 108 with export throughout.
TEST_F(PlannerImpexp, ItsModeFollowsTheLoadedHostsAndReopeningResetsTheListButNotTheEntries) {
    Open(0);
    EXPECT_EQ(mxtest::ShellTitle(Dialog()), "File Selection: Model Data Import");
    EXPECT_EQ(impexp_code, 107);
    EXPECT_EQ(Policy(), XmEXTENDED_SELECT);   // several base files at once
    EXPECT_EQ(impexp_data, &request_);
    // The entry of the mode in force is the one that cannot be chosen.
    EXPECT_FALSE(Sensitive(IMPEXP_READ_FILE));
    EXPECT_TRUE(Sensitive(IMPEXP_WRITE_FILE));
    XmString s = nullptr;
    // Motif hands out a copy of the pattern, so the compound string and the text made from it are
    // both freed here, each with its own call.
    XtVaGetValues(Box(), XmNpattern, &s, nullptr);
    char *pattern = MxCvtXmStringToChar(s);
    EXPECT_STREQ(pattern, "*.base");
    XtFree(pattern);
    XmStringFree(s);
    int items = 0;
    XtVaGetValues(Files(), XmNitemCount, &items, nullptr);
    EXPECT_EQ(items, 3);
    mxtest::Snap(Dialog(), "planner_impexp_dialog");

    // Write File, a selection and a scrolled list; then Close.
    ImpexpActivateCb(Dialog(), Code(IMPEXP_WRITE), nullptr);
    EXPECT_EQ(impexp_code, 108);
    EXPECT_EQ(mxtest::ShellTitle(Dialog()), "Model Data Export");
    EXPECT_TRUE(Sensitive(IMPEXP_READ_FILE));
    EXPECT_FALSE(Sensitive(IMPEXP_WRITE_FILE));
    // Selects and scrolls to the second item, so that both states differ from what reopening must
    // restore: nothing selected and item 1 on top.
    XmListSelectPos(Files(), 2, True);
    XmListSetPos(Files(), 2);
    ASSERT_EQ(Selected(), 1);
    mxtest::Click(XmFileSelectionBoxGetChild(Box(), XmDIALOG_CANCEL_BUTTON));
    ASSERT_TRUE(mxtest::PumpUntil([] { return !XtIsManaged(Dialog()); }));
    // Close only unmanages the dialog. Its widget is kept to show that the next Open brings back
    // the same one and does not build another.
    Widget built = Dialog();

    // Reopened with hosts loaded: the same dialog, export, one file at a
    // time, the list from its top with nothing selected; the entries as
    // they were left.
    Open(1);
    EXPECT_EQ(Dialog(), built);
    EXPECT_EQ(mxtest::ShellTitle(Dialog()), "Model Data Export");
    EXPECT_EQ(impexp_code, 108);
    EXPECT_EQ(Policy(), XmBROWSE_SELECT);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Top(), 1);
    EXPECT_TRUE(Sensitive(IMPEXP_READ_FILE));
    EXPECT_FALSE(Sensitive(IMPEXP_WRITE_FILE));

    // And without hosts again: import, whatever the entries say.
    ImpexpActivateCb(Dialog(), Code(IMPEXP_READ), nullptr);
    // Read and then Write leave the entries as in export. The reopening below sets title, code and
    // list policy to import but does not touch the entries, so Read File stays the one that can be
    // chosen.
    ImpexpActivateCb(Dialog(), Code(IMPEXP_WRITE), nullptr);
    Open(0);
    EXPECT_EQ(mxtest::ShellTitle(Dialog()), "File Selection: Model Data Import");
    EXPECT_EQ(impexp_code, 107);
    EXPECT_EQ(Policy(), XmEXTENDED_SELECT);
    EXPECT_TRUE(Sensitive(IMPEXP_READ_FILE));
    EXPECT_FALSE(Sensitive(IMPEXP_WRITE_FILE));
    // A null request changes nothing.
    EXPECT_EQ(CreateImpexpWindow(pltest::MainWindow(), nullptr), pltest::MainWindow());
    EXPECT_EQ(impexp_data, &request_);
}

TEST_F(PlannerImpexp, TheModeMenuHangsFromTheMenuBarWhereThePointerReachesIt) {
    Open(0);
    Widget mode = XtNameToWidget(impexp_widgets[IMPEXP_MENU_BAR], "Mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mxtest::LabelOf(mode), "Mode");
    for (const char *name : {"File", "Help"}) EXPECT_NE(XtNameToWidget(impexp_widgets[IMPEXP_MENU_BAR], name), nullptr);
    Widget help = nullptr;
    XtVaGetValues(impexp_widgets[IMPEXP_MENU_BAR], XmNmenuHelpWidget, &help, nullptr);
    // Motif sets the menu bar's help widget apart at the far end, so the bar has to name this
    // button.
    EXPECT_EQ(help, XtNameToWidget(impexp_widgets[IMPEXP_MENU_BAR], "Help"));
    mxtest::Click(mode);
    Widget write = impexp_widgets[IMPEXP_WRITE_FILE];
    // The entry's parent is the menu pane and the pane's parent is the menu shell. A click before
    // that shell is shown would miss the entry.
    ASSERT_TRUE(mxtest::PumpUntil([write] { return mxtest::IsShown(XtParent(XtParent(write))); }));
    mxtest::Snap(XtParent(write), "planner_impexp_mode_menu");
    mxtest::Click(write);
    // The click is handled in the event loop, so the new code is waited for and not read at once.
    ASSERT_TRUE(mxtest::PumpUntil([] { return impexp_code == 108; }));
    EXPECT_EQ(mxtest::ShellTitle(Dialog()), "Model Data Export");
    EXPECT_FALSE(Sensitive(IMPEXP_WRITE_FILE));
    // The entries carry their mnemonics and accelerator texts.
    KeySym mnemonic = 0;
    XmString accelerator = nullptr;
    // The accelerator text comes as a copy to be freed, while the mnemonic is a plain KeySym
    // value.
    XtVaGetValues(write, XmNmnemonic, &mnemonic, XmNacceleratorText, &accelerator, nullptr);
    char *text = MxCvtXmStringToChar(accelerator);
    EXPECT_EQ(mnemonic, static_cast<KeySym>('W'));
    EXPECT_STREQ(text, "Ctrl<key>w:");
    XtFree(text);
    XmStringFree(accelerator);
}

TEST_F(PlannerImpexp, ApplyKeepsTheDialogWhenTheCallbackFailedAndDestroysItWhenItWorked) {
    // Each round ends with the dialog destroyed, so the next Open builds a new one and the widgets
    // below have to be fetched again.
    for (const int hosts : {1, 0}) {
        SCOPED_TRACE(hosts ? "export" : "import");
        applied.clear();
        apply_succeeds = false;
        Open(hosts);
        Widget text = XmFileSelectionBoxGetChild(Box(), XmDIALOG_TEXT);
        // No such file exists, so the name can reach the callback only through the text field and
        // not from the list.
        const std::string chosen = dir_.file("new.base");
        XmTextSetString(text, const_cast<char *>(chosen.c_str()));
        Widget apply = XmFileSelectionBoxGetChild(Box(), XmDIALOG_OK_BUTTON);
        EXPECT_EQ(mxtest::LabelOf(apply), "Apply");
        mxtest::Click(apply);
        ASSERT_TRUE(mxtest::PumpUntil([] { return applied.size() == 1; }));
        EXPECT_EQ(applied[0].code, hosts ? 108 : 107);
        EXPECT_EQ(applied[0].selection, chosen);
        EXPECT_EQ(applied[0].pattern, "*.base");
        // The request's selector points at the dialog's own mode variable, which is how FakeWrite
        // came to note 107 or 108.
        EXPECT_EQ(request_.selector, &impexp_code);
        // The callback failed: the dialog stays for another choice.
        mxtest::PumpPending();
        // Events are pumped first because a destroy may be delayed; checked at once, a dialog
        // about to go would still look alive.
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_TRUE(XtIsManaged(Dialog()));

        apply_succeeds = true;
        mxtest::Click(apply);
        ASSERT_TRUE(mxtest::PumpUntil([] { return Dialog() == nullptr; }));
        // One record is from the failed press and one from this press. The refresh count is not
        // cleared between rounds: it is 0 after the export and 1 after the import, so neither the
        // export nor the import's failed press added to it.
        EXPECT_EQ(applied.size(), 2u);
        // An import refills the views' workload menus.
        EXPECT_EQ(menu_refreshes, hosts ? 0 : 1);
        EXPECT_EQ(XtNameToWidget(pltest::MainWindow(), "*ImpExpData"), nullptr);
    }
}

}  // namespace
