// The workload analysis pane under Xvfb: the Workload Data Import window
// reading the sample's MERG and class files, many files read in one
// callback or in the background with the progress window and its Cancel,
// the coefficients, the restore from the memory file, the base model, and
// the WC Editing panel's toggles.
#include <gtest/gtest.h>

#include <Xm/FileSB.h>
#include <Xm/MessageB.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cs_classify.h"
#include "cs_measured.h"
#include "cs_model.h"
#include "cs_model_counts.h"
#include "cs_session.h"
#include "lib_labels.h"
#include "pl_balance.h"
#include "pl_class_tables.h"
#include "pl_load_tables.h"
#include "xrt_graph.h"
#include "workload_fixture.h"

namespace {

using pltest::Messages;
using pltest::Reported;
using wctest::Items;

// Apply and Cancel clear the file list's selection, so a count of 0 shows that they were carried
// out.
int Selected(Widget list) {
    int count = 0;
    XtVaGetValues(list, XmNselectedItemCount, &count, nullptr);
    return count;
}

// The device form call is replaced in the constructor and put back in the destructor, so it is in
// force from before SetUp until after TearDown. The helpers drive the import window as a user
// would.
class ImportWindowTest : public wctest::WorkloadPaneTest {
  protected:
    // The device-type form a read would offer, counted instead of shown.
    static inline int forms_offered = 0;
    // The comma counts the call and then answers 0. The counter is static because a plain function
    // has no test object to count in.
    static int CountForm(const char *) { return ++forms_offered, 0; }
    ImportWindowTest() : previous_form_(WcSetDeviceFormCall(CountForm)) { forms_offered = 0; }
    ~ImportWindowTest() override { WcSetDeviceFormCall(previous_form_); }
    WcDeviceFormCall previous_form_;
    // The Read Data button opens the import window.
    void OpenImport() {
        // The read window is kept from one test to the next, so the folder it starts with can be
        // checked only when this press creates it.
        const bool made = ReadWindow() == nullptr;
        Press("workload_read_button");
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(ReadWindow()); }));
        if (made) {
            // A new read window lists the working folder.
            XmString value = nullptr;
            // Motif hands out a copy of a compound string, so the value is freed here, as is the
            // converted text.
            XtVaGetValues(Box(), XmNdirectory, &value, nullptr);
            char *text = MxCvtXmStringToChar(value);
            const std::string listed = text ? text : "";
            XtFree(text);
            XmStringFree(value);
            // Compares the folders themselves and not their spelling, so a trailing slash makes no
            // difference.
            EXPECT_TRUE(std::filesystem::equivalent(listed, Folder())) << listed;
        }
        wctest::ReadFrom(Folder());
        unsigned char policy = 0;
        XtVaGetValues(FileList(), XmNselectionPolicy, &policy, nullptr);
        ASSERT_EQ(policy, XmEXTENDED_SELECT) << "several files can be selected";
    }
    static Widget Box() { return ReadSelectionBox(); }
    static Widget FileList() { return XmFileSelectionBoxGetChild(Box(), XmDIALOG_LIST); }
    // Answers an empty string when there is no pattern, and frees both the compound string and its
    // converted text.
    static std::string Pattern() {
        XmString value = nullptr;
        XtVaGetValues(Box(), XmNpattern, &value, nullptr);
        char *text = MxCvtXmStringToChar(value);
        std::string out = text ? text : "";
        XtFree(text);
        XmStringFree(value);
        return out;
    }
    // The toggles have names such as ".cls". XtNameToWidget would read the dot as a separator, so
    // the child is found by comparing names. The wait's result is not checked; the callers look at
    // what the toggle changed.
    static void Source(const char *label) {
        mxtest::Click(wctest::ChildNamed(ReadWindow(), label));
        mxtest::PumpUntil([label] { return XmToggleButtonGetState(wctest::ChildNamed(ReadWindow(), label)); });
    }
    // Selects the files and presses the box's Apply.
    static void Apply(const std::vector<std::string> &names) {
        MxRaiseWin(ReadWindow());
        // Searches the folder again, so files written since the window opened are listed before
        // the selection is made.
        XmFileSelectionDoSearch(Box(), nullptr);
        // Each name must match exactly one item. The slash in front of the names keeps
        // "/saturn.merg" from matching a longer name that ends the same way.
        ASSERT_EQ(wctest::SelectEnding(FileList(), names), static_cast<int>(names.size()));
        mxtest::Click(XmFileSelectionBoxGetChild(Box(), XmDIALOG_OK_BUTTON));
        // The selection is cleared once the press is handled. The result is not checked, so a test
        // has to check what was read.
        mxtest::PumpUntil([] { return Selected(FileList()) == 0; });
        mxtest::PumpPending();
    }
    // Defined further down, after Hosts, which it uses.
    std::vector<std::string> StartBackgroundLoad();
    // Counts the matches instead of looking for one, so a file listed twice shows up as 2.
    static int Listed(const std::string &suffix) {
        const std::vector<std::string> items = Items(ReadFilesList());
        return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const std::string &item) {
            return item.size() >= suffix.size() && item.compare(item.size() - suffix.size(), suffix.size(), suffix) == 0;
        }));
    }
};

TEST_F(ImportWindowTest, SourcesShowTheirFilesAndTheSelectedMergFileIsReadOnce) {
    wctest::AddSampleClasses();
    wctest::CopySample(Folder(), "saturn");
    OpenImport();
    EXPECT_EQ(mxtest::ShellTitle(ReadWindow()), "Workload Data Import");
    EXPECT_EQ(Pattern(), "*.merg");
    struct Case {
        const char *toggle, *pattern;
        int selector;
    };
    // MERG comes last, so the window is reading MERG files again when the rest of the test applies
    // one.
    for (const Case &c : {Case{".cls", "*.clas", WC_READ_CLASS_FILE}, Case{".net", "*.net", WC_READ_NET},
                          Case{".cfg", "*.cfg", WC_READ_CONFIG}, Case{".merg", "*.merg", WC_READ_MERG}}) {
        Source(c.toggle);
        EXPECT_EQ(Pattern(), c.pattern) << c.toggle;
        ASSERT_NE(WcMergRecord()->selector, nullptr);
        EXPECT_EQ(*WcMergRecord()->selector, c.selector) << c.toggle;
    }

    // A name typed but not selected reads nothing.
    XmFileSelectionDoSearch(Box(), nullptr);
    XmTextFieldSetString(XmFileSelectionBoxGetChild(Box(), XmDIALOG_TEXT),
                         const_cast<char *>((Folder() + "/saturn.merg").c_str()));
    // The new search left nothing selected, so there is only the typed name to go by, and the
    // press must leave both the nodes and the list of read files empty.
    mxtest::Click(XmFileSelectionBoxGetChild(Box(), XmDIALOG_OK_BUTTON));
    mxtest::PumpPending();
    EXPECT_EQ(nhosts, 0);
    EXPECT_TRUE(Items(ReadFilesList()).empty());

    // The second read of the same file must take the place of the first: the file is still listed
    // once, not twice.
    for (int read = 1; read <= 2; ++read) {
        Apply({"/saturn.merg"});
        ASSERT_NE(cur_list, nullptr);
        CsNode *saturn = CsFind(cur_list->nodes, "saturn");
        ASSERT_NE(saturn, nullptr) << "read " << read;
        EXPECT_NE(saturn->view_object, nullptr) << "saturn is drawn in the network view";
        EXPECT_EQ(Listed("/saturn.merg"), 1) << "read " << read;
    }
    // No selection may stay behind in the record after the reads.
    EXPECT_EQ(WcMergRecord()->selection, nullptr);

    // Close selects the last node in the network view.
    Source(".cls");
    mxtest::Click(XmFileSelectionBoxGetChild(Box(), XmDIALOG_CANCEL_BUTTON));
    ASSERT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(ReadWindow()); }));
    // Checked first, because the next line compares the name as a string.
    ASSERT_NE(VwGetSelObject(), nullptr);
    EXPECT_STREQ(VwGetSelObject(), "saturn");

    // Opened again from the pane, the window reads MERG files and shows so.
    OpenImport();
    EXPECT_EQ(*WcMergRecord()->selector, WC_READ_MERG);
    EXPECT_TRUE(XmToggleButtonGetState(wctest::ChildNamed(ReadWindow(), ".merg")));
    EXPECT_FALSE(XmToggleButtonGetState(wctest::ChildNamed(ReadWindow(), ".cls")));
    EXPECT_EQ(Pattern(), "*.merg");
}

// A name typed into the selection reads that file or nothing: with another
// file still selected in the list, a missing name is "not found" and an
// unselected one is said; the selected file is not read in its place.
TEST_F(ImportWindowTest, ATypedNameIsNeverTakenForTheSelectedFile) {
    wctest::AddSampleClasses();
    wctest::CopySample(Folder(), "saturn");
    wctest::CopySample(Folder(), "venus");
    OpenImport();
    // Saturn is read properly once, so the node count of 1 below is a fixed point: a further node
    // would mean that another file had been read.
    Apply({"/saturn.merg"});
    ASSERT_EQ(nhosts, 1) << wctest::Said();
    // saturn's file is damaged since: reading it again would say so.
    vtest::WriteFile(Folder() + "/saturn.merg", "not a MERG file\n");
    // The text typed, the message key and the text it must carry. A bare name is completed with
    // the folder, so "nosuch.merg" is reported with its full path, just like the second case.
    struct Case {
        std::string typed, key, said;
    } cases[] = {
        {"nosuch.merg", "FILE_NOT_FOUND", Folder() + "/nosuch.merg"},
        {Folder() + "/nosuch.merg", "FILE_NOT_FOUND", Folder() + "/nosuch.merg"},
        {"venus.merg", "FILE_NOT_SELECTED", Folder() + "/venus.merg"},
    };
    for (const Case &c : cases) {
        Messages().clear();
        XmFileSelectionDoSearch(Box(), nullptr);
        ASSERT_EQ(wctest::SelectEnding(FileList(), {"/saturn.merg"}), 1);
        // Must come after SelectEnding, which writes the selected file's name into this same
        // field.
        XmTextFieldSetString(XmFileSelectionBoxGetChild(Box(), XmDIALOG_TEXT), const_cast<char *>(c.typed.c_str()));
        MxRaiseWin(ReadWindow());
        mxtest::Click(XmFileSelectionBoxGetChild(Box(), XmDIALOG_OK_BUTTON));
        ASSERT_TRUE(mxtest::PumpUntil([&] { return Reported(c.key); })) << c.typed << "\n" << wctest::Said();
        EXPECT_TRUE(Reported(c.key, c.said)) << wctest::Said();
        // This message would show that the damaged saturn file, still selected in the list, had
        // been read in place of the typed name.
        EXPECT_FALSE(Reported("MERG_DAMAGED")) << c.typed;
        EXPECT_EQ(nhosts, 1) << c.typed;
        EXPECT_EQ(Listed("/saturn.merg"), 1);
        EXPECT_EQ(Listed("/venus.merg"), 0);
    }
}

// Loading the MERG file leaves a class file beside it. The session is then emptied, so the node
// found at the end can have come from the class file alone.
TEST_F(ImportWindowTest, TheClassFileALoadWroteReadsTheNodeBack) {
    wctest::AddSampleClasses();
    std::string merg = wctest::CopySample(Folder(), "saturn");
    ASSERT_EQ(CsClassLoad(merg, 0), 1);
    ASSERT_TRUE(std::filesystem::exists(Folder() + "/saturn.clas"));
    // The class definitions are added again after this, since the window does not open without
    // them.
    pltest::EmptySession();
    wctest::AddSampleClasses();
    Messages().clear();
    OpenImport();
    Source(".cls");
    Apply({"/saturn.clas"});
    ASSERT_NE(CsFind(cur_list->nodes, "saturn"), nullptr) << wctest::Said();
    EXPECT_EQ(Listed("/saturn.clas"), 1);
}

// Two files are applied together and one is broken. The broken one must neither stop the other,
// nor be listed, nor count for the form, which is offered once.
TEST_F(ImportWindowTest, OnlyAMergFileReadIsFollowedByTheDeviceForm) {
    wctest::AddSampleClasses();
    wctest::CopySample(Folder(), "saturn");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the window lists it.
    std::ofstream(Folder() + "/broken.merg") << "not a MERG file\n";
    OpenImport();
    Apply({"/broken.merg", "/saturn.merg"});
    ASSERT_NE(CsFind(cur_list->nodes, "saturn"), nullptr) << wctest::Said();
    EXPECT_EQ(forms_offered, 1) << wctest::Said();
    EXPECT_EQ(Listed("/saturn.merg"), 1);
    EXPECT_EQ(Listed("/broken.merg"), 0);
}

TEST_F(ImportWindowTest, DefineDataWhileTheWindowIsUpLeavesItReadingItsSource) {
    wctest::AddSampleClasses();
    wctest::CopySample(Folder(), "saturn");
    OpenImport();
    Press("workload_define_button");
    ASSERT_TRUE(mxtest::PumpUntil([] { return ClassWindow() && mxtest::IsShown(ClassWindow()); }));
    // Define Data has cleared the record's selector, so the read that follows cannot take its
    // source from there and has to go by the window.
    ASSERT_EQ(WcMergRecord()->selector, nullptr);
    // Hidden so that it does not cover the import window's buttons.
    MxUnmanageWidget(ClassWindow());
    Apply({"/saturn.merg"});
    EXPECT_NE(CsFind(cur_list->nodes, "saturn"), nullptr) << wctest::Said();
    EXPECT_EQ(Listed("/saturn.merg"), 1);
}

// No class definitions are added here, and that is what the refusal depends on.
TEST_F(ImportWindowTest, WithoutClassDefinitionsTheWindowStaysShut) {
    Press("workload_read_button");
    ASSERT_TRUE(mxtest::PumpUntil([] { return Reported("NO_CLASSES"); }));
    // An earlier test may have created the window already, so hidden is as good as not created.
    EXPECT_TRUE(ReadWindow() == nullptr || !mxtest::IsShown(ReadWindow()));
}

// Copies of the sample named h00, h01, ...
std::vector<std::string> Hosts(const std::string &folder, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char host[16];
        // Two digits keep the names in order when sorted, h09 before h10, for up to 100 files.
        std::snprintf(host, sizeof host, "h%02d", i);
        // The host is renamed inside the copy too, so each file brings a node of its own and
        // nhosts counts the files read.
        wctest::CopySample(folder, host);
        names.push_back(std::string("/") + host + ".merg");
    }
    return names;
}

// Selects WC_BACKGROUND_FILES copies of the sample and presses the menu's
// Apply; answers their names.
std::vector<std::string> ImportWindowTest::StartBackgroundLoad() {
    wctest::AddSampleClasses();
    // Exactly the smallest number that is read in the background; one file fewer is read inside
    // the callback, as the next test shows.
    const std::vector<std::string> names = Hosts(Folder(), WC_BACKGROUND_FILES);
    OpenImport();
    XmFileSelectionDoSearch(Box(), nullptr);
    EXPECT_EQ(wctest::SelectEnding(FileList(), names), WC_BACKGROUND_FILES);
    // The client data 4 is the menu's Apply. When the call returns the load is under way, but no
    // file has been read yet.
    ReadActivateCb(nullptr, reinterpret_cast<XtPointer>(4), nullptr);
    return names;
}

// Answers the third value of the chart's first set, or 0 while the window, the graph or its data
// is missing, so it can be asked at any moment of a load.
float ChartPercent() {
    Widget graph = WcLoadState().progress_shell ? XtNameToWidget(WcLoadState().progress_shell, "*graph") : nullptr;
    XrtData *data = nullptr;
    if (graph) XtVaGetValues(graph, xrtData, &data, nullptr);
    return data ? data->Set(0)[2] : 0.0f;
}

// One file below the limit. The loop is not turned between the callback and the checks, so
// whatever they find was done within the call.
TEST_F(ImportWindowTest, FilesBelowTheLimitAreReadInTheCallback) {
    wctest::AddSampleClasses();
    const std::vector<std::string> names = Hosts(Folder(), WC_BACKGROUND_FILES - 1);
    OpenImport();
    XmFileSelectionDoSearch(Box(), nullptr);
    ASSERT_EQ(wctest::SelectEnding(FileList(), names), WC_BACKGROUND_FILES - 1);
    // The menu's Apply: every file is read before the callback returns.
    ReadActivateCb(nullptr, reinterpret_cast<XtPointer>(4), nullptr);
    EXPECT_EQ(nhosts, WC_BACKGROUND_FILES - 1) << wctest::Said();
    EXPECT_EQ(Items(ReadFilesList()).size(), names.size());
    // No background load was started, so there is nothing running and no progress window either.
    EXPECT_FALSE(WcLoadState().running);
    EXPECT_EQ(WcLoadState().progress_shell, nullptr);
}

// Follows a background load from start to end: nothing read at first, a second Apply refused
// midway, then progress step by step until the window goes away.
TEST_F(ImportWindowTest, ManyFilesAreReadOnePerIdleCallWithTheProgressWindow) {
    const std::vector<std::string> names = StartBackgroundLoad();
    ASSERT_TRUE(WcLoadState().running);
    // Files are read in idle calls, and the loop has not been turned since Apply.
    EXPECT_EQ(nhosts, 0);
    EXPECT_EQ(mxtest::ShellTitle(WcLoadState().progress_shell), "Read Multiple .merg Files");
    // Waits for the first file, so the load is well under way when the second Apply comes.
    ASSERT_TRUE(wctest::LoopUntil([] { return nhosts >= 1 && mxtest::IsShown(WcLoadState().progress_shell); }));
    mxtest::Snap(WcLoadState().progress_shell, "planner_read_progress");
    // A second Apply while the load runs is refused.
    ReadActivateCb(nullptr, reinterpret_cast<XtPointer>(4), nullptr);
    EXPECT_TRUE(Reported("LOAD_IN_PROGRESS"));

    // The largest value seen on the chart or in the load's own progress, both as percentages; it
    // must not go past 100 at any moment.
    float highest = 0.0f;
    int steps_seen = 0, last_next = 0;
    bool shown = false;
    // The condition is also the observer: LoopUntil calls it before each turn, so it sees the load
    // between one file and the next.
    ASSERT_TRUE(wctest::LoopUntil([&] {
        highest = std::max({highest, ChartPercent(), WcLoadState().progress * 100.0f});
        shown = shown || mxtest::IsShown(WcLoadState().progress_shell);
        // Works on a copy, so the checks of one pass all see the same state.
        const WcLoadStatus state = WcLoadState();
        if (state.next != last_next) {
            // One file per idle call: the nodes read follow the files.
            EXPECT_LE(nhosts, state.next);
            // More than one step seen proves that the load went back to the event loop between
            // files instead of reading them all in one call.
            ++steps_seen;
            last_next = state.next;
        }
        return !state.running;
    }));
    EXPECT_TRUE(shown);
    EXPECT_GT(steps_seen, 1);
    EXPECT_LE(highest, 100.0f);
    EXPECT_FLOAT_EQ(WcLoadState().progress, 1.0f);
    EXPECT_EQ(nhosts, WC_BACKGROUND_FILES);
    EXPECT_EQ(Items(ReadFilesList()).size(), names.size());
    // The progress window is hidden and not destroyed, so its shell can still be asked.
    EXPECT_FALSE(mxtest::IsShown(WcLoadState().progress_shell));
    // The background load offers no device-type form.
    EXPECT_EQ(forms_offered, 0);
}

TEST_F(ImportWindowTest, CancelKeepsTheFilesReadAndReadsNoMore) {
    StartBackgroundLoad();
    ASSERT_TRUE(WcLoadState().running);
    // Looked up once, before the loop is turned, and used for both the wait and the click.
    Widget cancel = XtNameToWidget(WcLoadState().progress_shell, "*Cancel");
    ASSERT_NE(cancel, nullptr);
    // At least two files are in and the button is visible, so the click comes in the middle of the
    // load.
    ASSERT_TRUE(wctest::LoopUntil([&] { return nhosts >= 2 && mxtest::IsShown(cancel); }));
    mxtest::Click(cancel);
    ASSERT_TRUE(wctest::LoopUntil([] { return !WcLoadState().running; }));
    const int read = nhosts;
    // No exact number is expected, because files may still be read between the click and its
    // handling.
    EXPECT_LT(read, WC_BACKGROUND_FILES);
    // A work procedure left behind by the load would get its chance in these turns and read
    // another file.
    for (int i = 0; i < 50; ++i) wctest::LoopOnce();
    EXPECT_EQ(nhosts, read);
    EXPECT_EQ(static_cast<int>(Items(ReadFilesList()).size()), read);
    EXPECT_FALSE(mxtest::IsShown(WcLoadState().progress_shell));
    // Cancel drops the selection as well, including the files that were not read.
    EXPECT_EQ(Selected(FileList()), 0);
}

// With the planner's own message output: 32 files, nothing waits for OK
// while they are read (what each read says goes to the session console),
// and Cancel pressed once ten are read ends the load there, the ten kept.
TEST_F(ImportWindowTest, ALongLoadSaysItsFilesInTheConsoleAndTakesCancel) {
    pltest::PlannerMessages planner;
    // The console keeps the text of earlier tests, so its state now is remembered and cut off at
    // the end.
    const std::string console_before = pltest::ConsoleText();
    // Counts the message boxes that come up; a single one would have held up the load.
    pltest::BoxesAnswered boxes;

    wctest::AddSampleClasses();
    const std::vector<std::string> names = Hosts(Folder(), 32);
    OpenImport();
    XmFileSelectionDoSearch(Box(), nullptr);
    ASSERT_EQ(wctest::SelectEnding(FileList(), names), 32);
    ReadActivateCb(nullptr, reinterpret_cast<XtPointer>(4), nullptr);
    ASSERT_TRUE(WcLoadState().running);
    Widget cancel = XtNameToWidget(WcLoadState().progress_shell, "*Cancel");
    ASSERT_NE(cancel, nullptr);
    // A turn reads at most one file, so this stops as soon as the tenth is in.
    ASSERT_TRUE(wctest::LoopUntil([&] { return nhosts >= 10; }));
    ASSERT_TRUE(mxtest::IsShown(cancel));
    // The click is made with the pointer, so the progress window must not lie under another one.
    XRaiseWindow(XtDisplay(cancel), XtWindow(WcLoadState().progress_shell));
    mxtest::Click(cancel);
    // The server has the click before the loop is turned again. The loop takes waiting events
    // ahead of idle work, so the load ends at ten files or, at the latest, eleven.
    XSync(XtDisplay(cancel), False);
    ASSERT_TRUE(wctest::LoopUntil([] { return !WcLoadState().running; }));
    const int read = nhosts;
    EXPECT_GE(read, 10);
    EXPECT_LE(read, 11);
    EXPECT_EQ(boxes.count(), 0);
    for (int i = 0; i < 50; ++i) wctest::LoopOnce();
    EXPECT_EQ(nhosts, read);
    EXPECT_EQ(static_cast<int>(Items(ReadFilesList()).size()), read);
    // Leaves just what this test added. The names start at h00, so h09 is the tenth file, which
    // was read before Cancel.
    const std::string console = pltest::ConsoleText().substr(console_before.size());
    EXPECT_NE(console.find("h09"), std::string::npos) << console;
}

using PaneTest = wctest::WorkloadPaneTest;

// A scale holds whole numbers that stand for tenths, so 25 sets the coefficient to 2.5.
TEST_F(PaneTest, EachScaleSetsItsCoefficient) {
    struct Case {
        const char *scale;
        int entry;
    };
    for (const Case &c : {Case{"workload_cpu_scale", 0}, Case{"workload_io_scale", 1}, Case{"workload_think_scale", 3}}) {
        Widget scale = pltest::Find(c.scale);
        ASSERT_NE(scale, nullptr) << c.scale;
        // Setting the value from the program does not call the callbacks, so they are called by
        // hand with the structure a user's change would bring.
        XmScaleSetValue(scale, 25);
        XmScaleCallbackStruct cbs{};
        cbs.reason = XmCR_VALUE_CHANGED;
        cbs.value = 25;
        XtCallCallbacks(scale, XmNvalueChangedCallback, &cbs);
        EXPECT_DOUBLE_EQ(coef[c.entry], 2.5) << c.scale;
    }
}

// Each tag fills in its own record. WC_READ_NET stands out: it prepares the base record with
// "*.base" and is the one of the three that also brings up the selection dialog.
TEST_F(PaneTest, FileTagsPrepareTheirRecordsAndDefineDataClearsThem) {
    struct Case {
        int tag;
        MxFileSelectData *record;
        const char *pattern;
        bool dialog;
    };
    for (const Case &c : {Case{WC_READ_MERG, WcMergRecord(), "*.merg", false},
                          Case{WC_READ_CLASS_FILE, WcClassFileRecord(), "*.clas", false},
                          Case{WC_READ_NET, WcBaseRecord(), "*.base", true}}) {
        // The callback takes the tag through a pointer, so it is given the address of a copy that
        // can be written to.
        int tag = c.tag;
        WCActivateCb(pltest::Find("workload_read_button"), &tag, nullptr);
        ASSERT_NE(c.record->selector, nullptr) << c.tag;
        // The selector is a pointer, so the tag behind it is compared and not the address.
        EXPECT_EQ(*c.record->selector, c.tag);
        EXPECT_STREQ(c.record->pattern, c.pattern);
        EXPECT_STREQ(c.record->title, "File Selection Window");
        EXPECT_EQ(c.record->function, wcWriteFile);
        EXPECT_EQ(MxFileSelectDialog() != nullptr, c.dialog) << c.tag;
    }
    // The dialog opened by the last case would otherwise stay up while the pane's button is
    // pressed.
    MxSelectFileClose(MxFileSelectDialog());
    Press("workload_define_button");
    ASSERT_TRUE(mxtest::PumpUntil([] { return ClassWindow() && mxtest::IsShown(ClassWindow()); }));
    // Define Data empties all three records, not just the one used last.
    for (MxFileSelectData *record : {WcMergRecord(), WcClassFileRecord(), WcBaseRecord()}) {
        EXPECT_EQ(record->selector, nullptr);
        EXPECT_EQ(record->pattern, nullptr);
    }
}

// Restoring takes two steps. CsRestoreMemoryFile takes in the memory file and adds no node yet, as
// the count of 0 shows; the pane's button then reads the files that the memory file names.
TEST_F(PaneTest, RestoreReadsTheFilesTheMemoryFileNames) {
    wctest::AddSampleClasses();
    std::string merg = wctest::CopySample(Folder(), "saturn");
    ASSERT_EQ(CsClassLoad(merg, 0), 1);
    const std::string memory = Folder() + "/restore.memory";
    ASSERT_EQ(CsStore(memory), 1);
    // Without this the node loaded above would still be there, and finding it at the end would
    // prove nothing.
    pltest::EmptySession();
    std::string name = memory;
    ASSERT_EQ(CsRestoreMemoryFile(name, 0), 1);
    ASSERT_EQ(nhosts, 0);
    Messages().clear();
    Press("workload_restore_button");
    ASSERT_TRUE(mxtest::PumpUntil([] { return Reported("MEM_DATA_RESTORED"); })) << wctest::Said();
    EXPECT_NE(CsFind(cur_list->nodes, "saturn"), nullptr);
}

TEST_F(PaneTest, BuildModelMakesTheBaseModelAndMarksTheScenarioChanged) {
    ASSERT_TRUE(pltest::LoadSample());
    // Cleared first, so the mark found afterwards can have come only from building the model.
    SetConfigModified(0);
    Press("workload_build_button");
    ASSERT_TRUE(mxtest::PumpUntil([] { return model_built == 1; })) << wctest::Said();
    EXPECT_TRUE(Reported("BASE_MODEL_BLT"));
    EXPECT_EQ(CsConfigModified(), 1);
    ASSERT_NE(cur_list, nullptr);
    // Building also switches the current scenario to the new one.
    EXPECT_STREQ(cur_list->name, "MODELED");
}

// The panel is hidden on Close and used again by later tests, so OpenPanel waits until it is shown
// and not merely created.
class WcEditingTest : public wctest::WorkloadPaneTest {
  protected:
    void OpenPanel() {
        Press("workload_modify_button");
        ASSERT_TRUE(mxtest::PumpUntil([] { return WcModifyPanel() && mxtest::IsShown(WcModifyPanel()); }));
    }
};

// The sample is not loaded here, so the panel has nothing to edit and says so.
TEST_F(WcEditingTest, WithoutDataThePanelStaysShut) {
    Press("workload_modify_button");
    ASSERT_TRUE(mxtest::PumpUntil([] { return Reported("NO_DATA"); }));
    EXPECT_TRUE(WcModifyPanel() == nullptr || !mxtest::IsShown(WcModifyPanel()));
}

TEST_F(WcEditingTest, TogglesFollowTheDataAndStaySetUntilClose) {
    ASSERT_TRUE(pltest::LoadSample());
    // These two checks secure the reason why toggles 3 and 4 are greyed below; if the sample ever
    // gained such data, the test would fail here first.
    ASSERT_EQ(nworkload, 0);
    ASSERT_EQ(cur_list->sservers, nullptr);
    OpenPanel();
    // Titled apart from the model pane's What-If Editing window.
    EXPECT_EQ(mxtest::ShellTitle(WcModifyPanel()), "WC Editing");
    EXPECT_FALSE(XtIsSensitive(WcModifyToggle(3))) << "no subclass definitions";
    EXPECT_FALSE(XtIsSensitive(WcModifyToggle(4))) << "no software servers";
    EXPECT_TRUE(XtIsSensitive(WcModifyToggle(1)));
    mxtest::Snap(WcModifyPanel(), "planner_wc_editing");

    // An editor that cannot open turns its toggle off again: the class
    // profile editor refuses while the disk balancing dialog is up.
    Messages().clear();
    ASSERT_EQ(createBalanceDisksDialog(WcModifyPanel()), 1) << wctest::Said();
    // The click sets the toggle and tries to open the editor; the refusal has to set it back.
    mxtest::Click(WcModifyToggle(2));
    mxtest::PumpPending();
    EXPECT_FALSE(XmToggleButtonGetState(WcModifyToggle(2))) << wctest::Said();
    // The dialog is described to get its shell, which is then closed so that it does not stand in
    // the way of the following clicks.
    BalDiskView disks{};
    ASSERT_TRUE(bdiskDescribe(&disks));
    bdiskFileMenuCb(disks.shell, reinterpret_cast<XtPointer>(6), nullptr);   // closed without applying
    mxtest::PumpPending();

    // A set toggle is not cleared by hand.
    XmToggleButtonSetState(WcModifyToggle(2), True, False);
    // The toggle was set with its callbacks held back, so no editor is open. A click would
    // normally clear it, and the panel must set it again.
    mxtest::Click(WcModifyToggle(2));
    mxtest::PumpPending();
    // Gives a later reset of the toggle time to happen before it is checked.
    for (int i = 0; i < 20; ++i) mxtest::PumpPending();
    EXPECT_TRUE(XmToggleButtonGetState(WcModifyToggle(2)));
    // The editors set their toggles through the panel.
    wcSetToggleValue(1, 1);
    EXPECT_TRUE(XmToggleButtonGetState(WcModifyToggle(1)));

    // Close turns every toggle off and hides the panel.
    Messages().clear();
    mxtest::Click(XtNameToWidget(WcModifyPanel(), "*Close"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(WcModifyPanel()); }));
    // The toggles can still be asked while the panel is hidden, because Close does not destroy it.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(XmToggleButtonGetState(WcModifyToggle(i))) << i;
}

// Loaded with true, the sample stands at the modeled scenario. Assigning classes works on the
// measured one only, so the toggle goes off again with a message that names the current scenario.
TEST_F(WcEditingTest, AssignedClassOutsideTheMeasuredScenarioSaysWhy) {
    ASSERT_TRUE(pltest::LoadSample(true));
    ASSERT_STREQ(cur_list->name, "MODELED");
    OpenPanel();
    Messages().clear();
    mxtest::Click(WcModifyToggle(1));
    ASSERT_TRUE(mxtest::PumpUntil([] { return Reported("ASSIGN_MEASURED_ONLY", "MODELED"); }));
    // The refusal must give the real reason and not complain about a missing profile.
    EXPECT_FALSE(Reported("NO_USER_PROFILE"));
    EXPECT_FALSE(XmToggleButtonGetState(WcModifyToggle(1)));
}

// Opens the first two table windows in turn from their buttons; the second must show the classes
// of saturn.
TEST_F(WcEditingTest, TableButtonsOpenTheTableWindowsOfTheNode) {
    ASSERT_TRUE(pltest::LoadSample());
    OpenPanel();
    mxtest::Click(XtNameToWidget(WcModifyPanel(), "*row1.table_button"));
    // The entry may be null until the window is first created, so it is tested before the window
    // is asked for.
    ASSERT_TRUE(mxtest::PumpUntil([] { return eac_widgets[0] && mxtest::IsShown(eac_widgets[0]); }));
    EXPECT_EQ(eac_table.row_count, 12);
    EXPECT_TRUE(Reported("EDIT_ASGN_CLS"));
    // Cancel: the dialog may stand over the panel.
    mxtest::Click(XtNameToWidget(eac_widgets[0], "eac_cancel"));
    // Waits until the dialog is gone, since it could cover the next button.
    ASSERT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(eac_widgets[0]); }));
    mxtest::Click(XtNameToWidget(WcModifyPanel(), "*row2.table_button"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return wqh_widgets[0] && mxtest::IsShown(wqh_widgets[0]); }));
    EXPECT_TRUE(Reported("EDIT_CLS_PROF", "saturn"));
    // One row for each of the sample's four classes. Titles count from 1, so the first class is at
    // index 1.
    ASSERT_EQ(wqh_table.row_count, 4);
    EXPECT_STREQ(wqh_table.row_titles[1], "Oracle");
}

TEST_F(WcEditingTest, TableButtonsOpenTheLoadWindowsAndCloseHidesThem) {
    ASSERT_TRUE(pltest::LoadSample());
    OpenPanel();
    // Nothing to show yet (no subclass definitions, no software servers):
    // each button is greyed with its toggle.
    auto sensitive = [](int row) {
        // Answers the toggle's state and the button's as a pair, so a row where the two disagree
        // fails the comparison.
        Widget button = XtNameToWidget(WcModifyPanel(), ("*row" + std::to_string(row) + ".table_button").c_str());
        Widget toggle = WcModifyToggle(row);
        EXPECT_NE(button, nullptr) << row;
        return std::pair{toggle && XtIsSensitive(toggle), button && XtIsSensitive(button)};
    };
    for (int row : {3, 4}) EXPECT_EQ(sensitive(row), std::pair(false, false)) << row;
    for (int row : {1, 2}) EXPECT_EQ(sensitive(row), std::pair(true, true)) << row;
    // A greyed button must ignore the click altogether, without even saying why the table is
    // empty.
    mxtest::Click(XtNameToWidget(WcModifyPanel(), "*row3.table_button"));
    mxtest::PumpPending();
    EXPECT_FALSE(Reported("NO_SUBCLASS"));

    // LibAdd adds the definition, and nworkload is raised by hand to match, as elsewhere in these
    // tests.
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "query", 0, 0, nullptr);
    nworkload = 1;
    vtest::AddSserverEverywhere("saturn$DB");
    // Shown again, the panel takes the new definitions in.
    Press("workload_modify_button");
    for (int row : {3, 4})
        EXPECT_TRUE(mxtest::PumpUntil([&] { return sensitive(row) == std::pair(true, true); })) << row;
    mxtest::Click(XtNameToWidget(WcModifyPanel(), "*row3.table_button"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return wm_widgets[1] && mxtest::IsShown(wm_widgets[1]); }));
    EXPECT_NE(wm_node, nullptr);
    // The new definition is the table's first column; column titles also count from 1.
    EXPECT_STREQ(wm_table.column_titles[1], "query");
    // The window may stand over the panel.
    XtCallCallbacks(XtNameToWidget(WcModifyPanel(), "*row4.table_button"), XmNactivateCallback, nullptr);
    ASSERT_TRUE(mxtest::PumpUntil([] { return esl_widgets[1] && mxtest::IsShown(esl_widgets[1]); }));
    // The table must open on the node that is current in the planner.
    EXPECT_EQ(esl_node, node_ptr);
    // The column title joins the software server and the subclass with a colon.
    EXPECT_STREQ(esl_table.column_titles[1], "saturn$DB:query");
    XtCallCallbacks(XtNameToWidget(WcModifyPanel(), "*Close"), XmNactivateCallback, nullptr);
    // Both windows were opened by buttons and not by toggles, and Close must hide them all the
    // same.
    ASSERT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(wm_widgets[1]) && !mxtest::IsShown(esl_widgets[1]); }));
}

// Close closes every editor its toggles opened, and each opens again after.
TEST_F(WcEditingTest, CloseClosesTheEditorsTheTogglesOpened) {
    // Xbae keeps the rendition it gives each table's cell editor.
    const mxtest::LeaksIgnored xbae;
    // The subclass definition and the software server added next are what make toggles 3 and 4
    // usable.
    ASSERT_TRUE(pltest::LoadSample());
    LibAdd(&cur_list, nullptr, nullptr, nullptr, SUBCLASSDEF_RECORD, "query", 0, 0, nullptr);
    nworkload = 1;
    vtest::AddSserverEverywhere("saturn$DB");
    OpenPanel();
    // Looks the editor up afresh each time, so a null answer after Close means it was destroyed
    // and not just hidden.
    const auto editor = [](const char *shell) { return XtNameToWidget(component[0].shell, shell); };
    // In the order of toggles 2, 3 and 4, so a toggle's shell is at index toggle - 2.
    const char *const shells[] = {"*wqhDialog_shell", "*wmDialog_shell", "*eslDialog_shell"};
    // The second round shows that Close left the toggles and editors in a state from which they
    // open again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int toggle = 2; toggle <= 4; ++toggle) {
            // The editor opened by the previous toggle may cover the panel, so it is raised before
            // every click.
            XRaiseWindow(XtDisplay(WcModifyPanel()), XtWindow(XtParent(WcModifyPanel())));
            mxtest::Click(WcModifyToggle(toggle));
            ASSERT_TRUE(mxtest::PumpUntil([&] { return editor(shells[toggle - 2]) != nullptr; }))
                << toggle << " " << wctest::Said();
        }
        XRaiseWindow(XtDisplay(WcModifyPanel()), XtWindow(XtParent(WcModifyPanel())));
        mxtest::Click(XtNameToWidget(WcModifyPanel(), "*Close"));
        ASSERT_TRUE(mxtest::PumpUntil([] { return !mxtest::IsShown(WcModifyPanel()); }));
        for (const char *shell : shells)
            EXPECT_TRUE(mxtest::PumpUntil([&] { return editor(shell) == nullptr; })) << shell << " still open";
        // Shows the panel again for the next round; after the last round it simply stays open.
        OpenPanel();
    }
}

TEST_F(PaneTest, ScreenshotOfThePaneAndTheImportWindow) {
    wctest::AddSampleClasses();
    wctest::CopySample(Folder(), "saturn");
    // This fixture has no OpenImport, so the button is pressed and the window awaited here.
    Press("workload_read_button");
    ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(ReadWindow()); }));
    mxtest::Snap(ReadWindow(), "planner_import_window");
}

}  // namespace
