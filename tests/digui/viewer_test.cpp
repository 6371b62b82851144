// Hot-spot help and the tabular report viewer.
#include "window_fixture.h"

#include <X11/extensions/XTest.h>
#include <Xm/Text.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lib_root.h"
#include "test_support.h"

namespace {

// The help file of a root of the test's own.
struct HotSpotCase {
    // Whole contents of the help file, one entry per line: window number, widget number and text,
    // parted by '|'.
    const char *file;
    int window;
    int widget;
    // Text expected from the lookup. A pair without a line expects the words "No entry" and the
    // pair itself, as in "No entry (1|42)".
    const char *shown;
};

TEST(HotSpotHelp, LookupByPairInFileOrder) {
    const std::string long_text(5000, 'h');
    // Two cases pin less obvious matching. "1|7|a|b" gives "b", since the text starts after the
    // later separator. With "11|7|x" ahead of "1|7|y", asking for 1|7 gives "x": the pair also
    // occurs inside "11|7", and the earlier line wins.
    const HotSpotCase cases[] = {
        {"1|7|Choose the data file\n", 1, 7, "Choose the data file"},
        {"1|7|a|b\n", 1, 7, "b"},
        {"11|7|x\n1|7|y\n", 1, 7, "x"},
        {"1|7|y\n", 1, 42, "No entry (1|42)"},
        {"1|7|y\n", 0, 7, "No entry (0|7)"},
    };
    for (const HotSpotCase &c : cases) {
        vtest::TempDir root;
        vtest::WriteFile(root.file("vantrel_hotspot.msg"), c.file);
        vtest::ScopedEnv env("VANTREL_LIBRARY", root.path().c_str());
        // The library root is remembered between calls, so a changed VANTREL_LIBRARY takes effect
        // only after this reset. Without it a case could read the help file of the root before it.
        LibResetRootCache();
        DiHotSpotHelp state;
        ASSERT_EQ(diHotSpotStoreFile(&state), 1) << c.file;
        state.window_id = c.window;
        state.widget_id = c.widget;
        diHotSpotLookup(&state);
        EXPECT_EQ(state.text, c.shown) << c.file;
    }
    // Lines have no length limit.
    vtest::TempDir root;
    vtest::WriteFile(root.file("vantrel_hotspot.msg"), "1|9|" + long_text + "\n");
    vtest::ScopedEnv env("VANTREL_LIBRARY", root.path().c_str());
    LibResetRootCache();
    DiHotSpotHelp state;
    ASSERT_EQ(diHotSpotStoreFile(&state), 1);
    state.window_id = 1, state.widget_id = 9;
    diHotSpotLookup(&state);
    EXPECT_EQ(state.text, long_text);
    // No file: nothing loaded.
    vtest::TempDir empty;
    vtest::ScopedEnv env2("VANTREL_LIBRARY", empty.path().c_str());
    LibResetRootCache();
    EXPECT_EQ(diHotSpotStoreFile(&state), 0);
    // The same state was loaded from the long line just above, so this also checks that a failed
    // load clears the flag rather than leaving the old one set.
    EXPECT_FALSE(state.loaded);
    // Forgets the temporary root, so that later tests look theirs up from the environment again.
    LibResetRootCache();
}

TEST(HotSpotHelp, TheShippedFileNamesEveryControlOfTheWindow) {
    DiHotSpotHelp state;
    ASSERT_EQ(diHotSpotStoreFile(&state), 1) << diHotSpotFile();
    // These tags are written out by hand. A control added to the window is not covered until its
    // tag is added here.
    for (int tag : {3, 4, 5, 7, 10, 15, 16, 21, 22, 23, 24, 25, 27, 38, 59, 61, 65, 67, 71, 72, 73, 76, 77, 79, 118,
                    119, 120, 135, 136, 137, 138, 139, 146, 147, 150, 151}) {
        state.window_id = 1, state.widget_id = tag;
        diHotSpotLookup(&state);
        // A miss is reported in the text and not by a return value, so only a text that begins
        // with "No entry" counts as one.
        EXPECT_EQ(state.text.rfind("No entry", 0), std::string::npos) << tag;
    }
}

class HotSpotWindow : public ditest::WindowTest {};

TEST_F(HotSpotWindow, PointerMotionShowsTheLineOfTheControlOnce) {
    Widget browse = di_win_widgets[71];
    DiHotSpotHelp lines;
    ASSERT_EQ(diHotSpotStoreFile(&lines), 1);
    lines.window_id = 1, lines.widget_id = 71;
    diHotSpotLookup(&lines);
    // Starting on another control gives the field a known text first, so the wait after the next
    // move can end only when the line for 71 has replaced it.
    ditest::PointerTo(di_win_widgets[76]);
    ASSERT_TRUE(mxtest::PumpUntil([] { return ditest::FieldText(26).find("host") != std::string::npos; }));
    ditest::PointerTo(browse);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return ditest::FieldText(26) == lines.text; })) << ditest::FieldText(26);
    // Staying on the control does not set the text again.
    MxTextSetString(di_win_widgets[26], "unchanged");
    // The faked motion takes screen coordinates, so the point 3,3 inside the button is translated
    // to the root window first. It still lies on the same control.
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, XtWindow(browse), DefaultRootWindow(display), 3, 3, &x, &y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    // The condition never holds, so this handles events for the full 300 ms and gives a handler
    // time to overwrite "unchanged" if it were going to.
    mxtest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(ditest::FieldText(26), "unchanged");
}

TEST(HotSpotWithoutFile, NoHandlersAndTheFieldStaysEmpty) {
    // The test needs a window opened while the root lacks the help file. Once an earlier test has
    // opened it in this process, that can no longer be arranged.
    if (ditest::WindowOpened()) GTEST_SKIP() << "the window of this program was opened with another root";
    vtest::TempDir root;
    // Only these two folders are copied. The window can open from them, and vantrel_hotspot.msg
    // stays out of the root.
    for (const char *folder : {"db", "gui"})
        std::filesystem::copy(vtest::StageRoot() + "/" + folder, root.file(folder),
                              std::filesystem::copy_options::recursive);
    vtest::ScopedEnv env("VANTREL_LIBRARY", root.path().c_str());
    LibResetRootCache();
    std::string error;
    ASSERT_TRUE(ditest::OpenWindow(&error)) << error;
    EXPECT_FALSE(di_hot_spot.loaded);
    ditest::PointerTo(di_win_widgets[76]);
    ditest::PointerTo(di_win_widgets[71]);
    mxtest::PumpUntil([] { return false; }, 500);
    EXPECT_EQ(ditest::FieldText(26), "");
    LibResetRootCache();
}

// The tabular report of the sample from 08:00 to 12:00, run in the window.
class ReportViewer : public ditest::WindowTest {
  protected:
    void SetUp() override {
        ditest::WindowTest::SetUp();
        ASSERT_TRUE(diAcceptZkdFile(ditest::SampleFile().c_str()));
        // The date comes from the accepted sample, so the file must be accepted before these
        // copies are taken. Only the time of day is changed.
        struct tm start = di_opt.start_time, end = di_opt.end_time;
        start.tm_hour = 8;
        end.tm_hour = 12, end.tm_min = 0, end.tm_sec = 0;
        DiSetTime(di_start_time, &start, 1);
        DiSetTime(di_end_time, &end, 0);
    }
    // Runs the report and waits for the viewer.
    void ShowReport() {
        ditest::Activate(27);
        ASSERT_TRUE(mxtest::PumpUntil([] { return diTabRptDialog() && mxtest::IsShown(diTabRptDialog()); }));
        // The name follows the start of the period: 01-Dec-2026 at 08:00 gives 2026Dec01_0800.
        report_ = dir_.file("saturn_2026Dec01_0800.log");
    }
    void Search(const std::string &word) {
        MxTextSetString(di_win_widgets[99], word.c_str());
        ditest::Activate(98);
    }
    // An offset from the start of the shown text, which the search test compares with offsets
    // found in the report file.
    XmTextPosition Cursor() { return XmTextGetInsertionPosition(di_win_widgets[97]); }
    vtest::TempDir dir_;
    // Declared after dir_, so the folder exists before it is entered and is left again before it
    // is removed.
    ditest::InDirectory in_{dir_.path()};
    std::string report_;
};

TEST_F(ReportViewer, ShowsTheReportOfTheRunWithItsNameAndPeriod) {
    ShowReport();
    EXPECT_EQ(mxtest::ShellTitle(diTabRptDialog()), "Tezo Rivovav Report");
    EXPECT_EQ(ditest::FieldText(96), report_);
    EXPECT_EQ(mxtest::LabelOf(di_win_widgets[95]), "From: Tue Dec 01 08:00:00 2026   To: Tue Dec 01 12:00:00 2026");
    ASSERT_TRUE(vtest::FileExists(report_));
    EXPECT_EQ(XtNameToWidget(component[0].main_window, "*MessageDialog"), nullptr);
    EXPECT_EQ(DiWipShell(), nullptr);

    vtest::TempDir batch;
    vtest::RunResult r = vtest::Run({vtest::BuiltProgram("tezo_rivovav"), "-zkdunix", ditest::SampleFile(), "-begin",
                                     "01-Dec-2026:08:00", "-end", "01-Dec-2026:12:00", "-tabrpt"},
                                    "", {"DISPLAY="}, batch.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> written = vtest::DirNames(batch.path());
    // The batch run names its own report. Exactly one entry in the fresh folder lets the test find
    // it without assuming the name.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(ditest::WithoutLine(vtest::ReadFile(report_), 2), ditest::WithoutLine(vtest::ReadFile(batch.file(written[0])), 2));

    // A second report while the viewer is up raises it.
    ditest::ClearSaid();
    ditest::Activate(27);
    EXPECT_TRUE(ditest::SaidKey("WINDOW_IS_DISPLAYED"));
}

TEST_F(ReportViewer, SearchWalksTheMatchesThenStartsAgain) {
    ShowReport();
    // A word of the report found exactly three times.
    const std::string text = vtest::ReadFile(report_);
    std::map<std::string, int> seen;
    std::istringstream words(text);
    std::string word, three;
    while (words >> word) ++seen[word];
    for (const auto &[w, n] : seen) {
        if (n != 3 || w.size() < 4) continue;
        int count = 0;
        // The first count took whole words, but the search also finds text inside longer words.
        // Counting again as a substring, one character on each time, rejects a word that occurs
        // elsewhere within another.
        for (auto at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) ++count;
        if (count == 3) {
            three = w;
            break;
        }
    }
    ASSERT_FALSE(three.empty());
    // File offsets serve as cursor positions because the viewer swaps each page break for one
    // newline, which keeps the length.
    const auto first = static_cast<XmTextPosition>(text.find(three));
    const auto second = static_cast<XmTextPosition>(text.find(three, first + 1));
    const auto third = static_cast<XmTextPosition>(text.find(three, second + 1));
    std::vector<XmTextPosition> steps;
    for (int i = 0; i < 5; ++i) {
        Search(three);
        steps.push_back(Cursor());
        if (i == 1) mxtest::Snap(diTabRptDialog(), "digui_report_viewer");
    }
    // The fourth search finds nothing further and leaves the cursor on the third match, without a
    // message. The fifth starts again from the top.
    EXPECT_EQ(steps, (std::vector<XmTextPosition>{first, second, third, third, first})) << three;
    EXPECT_TRUE(ditest::said.empty());

    // Return in the search field searches too.
    MxTextSetString(di_win_widgets[99], three.c_str());
    ditest::PointerTo(di_win_widgets[99]);
    XmProcessTraversal(di_win_widgets[99], XmTRAVERSE_CURRENT);
    mxtest::PumpPending();
    ditest::PressKey("Return");
    // The five searches ended on the first match, so one more from the keyboard must land on the
    // second.
    EXPECT_TRUE(mxtest::PumpUntil([&] { return Cursor() == second; }, 5000)) << Cursor();

    Search("no-such-text-in-any-report");
    EXPECT_TRUE(ditest::SaidKey("NOT_FOUND"));
    Search("");
    EXPECT_TRUE(ditest::SaidKey("INVLD_INPUT"));
}

TEST_F(ReportViewer, CloseDeletesOnlyAReportNobodyKept) {
    ShowReport();
    ditest::Activate(91);
    EXPECT_FALSE(vtest::FileExists(report_));
    EXPECT_FALSE(mxtest::IsShown(diTabRptDialog()));

    // The window manager's close is Close.
    ShowReport();
    // The close request goes to the shell, which is the parent of the dialog widget and owns the
    // window the window manager handles.
    ditest::SendWmDelete(display, XtWindow(XtParent(diTabRptDialog())));
    EXPECT_TRUE(mxtest::PumpUntil([&] { return !vtest::FileExists(report_); }));

    ShowReport();
    ditest::Activate(92);
    EXPECT_TRUE(ditest::SaidKey("FILE_WRITTEN"));
    ditest::Activate(91);
    EXPECT_TRUE(vtest::FileExists(report_));

    // Save As to its own name, written another way: nothing copied, kept.
    std::remove(report_.c_str());
    ShowReport();
    // The working directory is dir_, so this relative path names the report itself. The single
    // directory entry checked below shows that no second file was made.
    EXPECT_EQ(diSaveAsTabRpt(93, "./saturn_2026Dec01_0800.log"), 1);
    ditest::Activate(94);
    EXPECT_TRUE(vtest::FileExists(report_));
    EXPECT_EQ(vtest::DirNames(dir_.path()).size(), 1u);
}

TEST_F(ReportViewer, SaveAsCopiesBytesModeAndTimes) {
    std::remove(report_.c_str());
    ShowReport();
    ASSERT_EQ(::chmod(report_.c_str(), 0640), 0);
    // The first entry is the access time and the second the modification time. They differ, so a
    // copy that mixed them up would fail the check on st_mtim.
    const struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, report_.c_str(), times, 0), 0);
    // Through the Save As selection, typed.
    ditest::Activate(93);
    ASSERT_TRUE(ditest::ChooseByTyping(dir_.file("kept.log")));
    EXPECT_TRUE(ditest::SaidKey("FILE_WRITTEN"));
    EXPECT_EQ(vtest::ReadFile(dir_.file("kept.log")), vtest::ReadFile(report_));
    struct stat st {};
    ASSERT_EQ(::stat(dir_.file("kept.log").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions to compare.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    // A copy that cannot be written says so and keeps nothing: closing
    // still deletes the run's report.
    ditest::Activate(91);
    EXPECT_TRUE(vtest::FileExists(report_));   // kept by the Save As
    // The kept report is removed so that the next run writes its own, which nobody has saved yet.
    std::remove(report_.c_str());
    ShowReport();
    ditest::ClearSaid();
    // The folder "missing" does not exist, so the copy cannot be created.
    EXPECT_EQ(diSaveAsTabRpt(93, dir_.file("missing/kept.log").c_str()), 0);
    EXPECT_TRUE(ditest::SaidKey("NOWRITE"));
    EXPECT_FALSE(ditest::SaidKey("FILE_WRITTEN"));
    ditest::Activate(91);
    EXPECT_FALSE(vtest::FileExists(report_));
    // With no report on show, a log named in the options dialog keeps nothing.
    ditest::ClearSaid();
    // The viewer was closed just above, so there is no report to copy and the call returns 0.
    EXPECT_EQ(diSaveAsTabRpt(93, dir_.file("other.log").c_str()), 0);
    EXPECT_FALSE(ditest::SaidKey("FILE_WRITTEN"));
}

TEST_F(ReportViewer, AReportNamedInTheOptionsDialogIsNeverDeleted) {
    const std::string named = dir_.file("named.rpt");
    vtest::WriteFile(named, "a report of my own\n");
    ditest::Activate(138);
    ASSERT_TRUE(mxtest::PumpUntil([] { return di_win_widgets[134] && mxtest::IsShown(di_win_widgets[134]); }));
    ditest::Activate(151);
    ASSERT_TRUE(ditest::ChooseByTyping(named));
    EXPECT_EQ(ditest::FieldText(150), named);
    EXPECT_EQ(di_opt.tabrpt_path, named);
    ditest::Activate(136);
    // Shows the named file directly, without a run having written it. Close must then leave it
    // alone, though it was never saved from the viewer.
    diDisplayTabRpt(nullptr, named.c_str(), &di_opt.start_time, &di_opt.end_time);
    ditest::Activate(91);
    EXPECT_TRUE(vtest::FileExists(named));
}

}  // namespace

namespace {

// The report's page breaks are shown as the empty lines they stand for; the
// report file itself keeps them.
TEST_F(ReportViewer, PageBreaksAreShownAsEmptyLines) {
    const std::string path = dir_.file("paged.rpt");
    // The newline and the form feed after it are two characters, shown as two newlines: the first
    // ends the line, the second makes the empty one.
    vtest::WriteFile(path, "first page\n\fsecond page\n");
    ASSERT_EQ(diDisplayTabRpt(nullptr, path.c_str(), &di_opt.start_time, &di_opt.end_time), 1);
    char *all = XmTextGetString(di_win_widgets[97]);
    const std::string shown = all ? all : "";
    // The text widget hands out an allocated copy that the caller must free, so it is copied into
    // a string first.
    XtFree(all);
    EXPECT_EQ(shown, "first page\n\nsecond page\n");
    EXPECT_EQ(vtest::ReadFile(path), "first page\n\fsecond page\n");
    ditest::Activate(94);
}

}  // namespace
