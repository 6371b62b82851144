// The main window in this process: its state at start, the choice of a
// collector file, the data sources and their periods, Reset.
#include "window_fixture.h"

#include <Xm/FileSB.h>
#include <Xm/TextF.h>
#include <Xm/PushB.h>
#include <Xm/ToggleB.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "di_driver.h"
#include "di_shared.h"
#include "test_support.h"
#include "zkd_fixture.h"
#include "zkd_platform.h"

namespace {

using ditest::ChooserText;
using ditest::FieldText;
using ditest::Sensitive;

// The local day in the form ChooserText gives, so the two compare as strings: on 1 December 2026,
// "23:59" becomes "01-Dec-2026 23:59".
std::string TodayAt(const char *time_of_day) {
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    char day[32];
    std::strftime(day, sizeof day, "%d-%b-%Y ", &t);
    return std::string(day) + time_of_day;
}

std::string Cwd() {
    char here[PATH_MAX] = {};
    return getcwd(here, sizeof here) ? here : "";
}

// The last True makes the toggle call its value-changed callbacks; without it the button would
// look set while the panels and the period stayed as they were.
void ChooseSource(int toggle) {
    XmToggleButtonSetState(di_win_widgets[toggle], True, True);
    mxtest::PumpPending();
}

class AnalyzerWindow : public ditest::WindowTest {};

// These checks read the state the opening left, and SetUp does not restore it. Run after a test
// that chose a file, they would fail: button 4, for one, stays sensitive even through Reset.
TEST_F(AnalyzerWindow, StartsOnTheCollectorFileWithNothingToRun) {
    // rfind with position 0 can match at the very start and nowhere else, so this tests a prefix
    // and leaves the rest of the title free.
    EXPECT_EQ(mxtest::ShellTitle(component[3].shell).rfind("Tezo Rivovav", 0), 0u);
    EXPECT_TRUE(XtIsManaged(di_win_widgets[74]));
    for (int panel : {39, 62, 68, 80}) EXPECT_FALSE(XtIsManaged(di_win_widgets[panel])) << panel;
    EXPECT_FALSE(XtIsManaged(di_win_widgets[144]));
    EXPECT_TRUE(XmToggleButtonGetState(di_win_widgets[73]));
    // A single space, not an empty string, stands for "no collector file" in the field as in the
    // option record.
    EXPECT_EQ(FieldText(72), " ");
    EXPECT_EQ(ChooserText(di_start_time), TodayAt("00:00"));
    EXPECT_EQ(ChooserText(di_end_time), TodayAt("23:59"));
    for (int tag : {3, 4, 25, 29, 5, 6, 27, 28, 16}) EXPECT_FALSE(Sensitive(tag)) << tag;
    EXPECT_EQ(di_opt.data_source, DI_SOURCE_ZKD);
    // A second initialisation changes nothing.
    Widget window = di_win_widgets[0];
    ditest::Activate(0);
    // The callback gets its tag through a pointer to an int, here without a widget or call data.
    int zero = 0;
    DiActivateCb(nullptr, &zero, nullptr);
    EXPECT_EQ(di_win_widgets[0], window);
    mxtest::Snap(component[3].widget, "digui_main_window");
}

TEST_F(AnalyzerWindow, ChoosingTheSampleTakesItsHostDayAndNames) {
    // Opens the file-selection dialog that ChooseByTyping then waits for.
    ditest::Activate(71);
    ASSERT_TRUE(ditest::ChooseByTyping(ditest::SampleFile()));
    EXPECT_EQ(FieldText(76), "saturn");
    EXPECT_EQ(FieldText(72), ditest::SampleFile());
    EXPECT_EQ(di_opt.zkd_host, "saturn");
    EXPECT_EQ(ChooserText(di_start_time), "01-Dec-2026 00:00");
    EXPECT_EQ(ChooserText(di_end_time), "01-Dec-2026 23:59");
    // Output names are made of the working directory, the host, the start day and the start time:
    // 00:00 gives _0000 here, and the move to 09:00 further down gives _0900.
    EXPECT_EQ(di_opt.report_filename, Cwd() + "/saturn_2026Dec01_0000.proc");
    EXPECT_EQ(di_opt.merg_filename, Cwd() + "/saturn_2026Dec01_0000.merg");
    for (int tag : {3, 4, 25, 29, 5, 27, 28}) EXPECT_TRUE(Sensitive(tag)) << tag;
    EXPECT_FALSE(Sensitive(16));
    EXPECT_EQ(solaris, 1);

    // The reduce-options dialog shows the names; a start time chosen in the
    // chooser remakes them.
    ditest::Activate(139);
    // The null check comes first because the dialog may have no widget until it has been asked
    // for.
    ASSERT_TRUE(mxtest::PumpUntil([] { return di_win_widgets[133] && mxtest::IsShown(di_win_widgets[133]); }));
    EXPECT_EQ(FieldText(22), di_opt.report_filename);
    EXPECT_EQ(FieldText(24), di_opt.merg_filename);
    mxtest::Snap(di_win_widgets[133], "digui_reduce_options");
    // A copy of the chosen start keeps the file's day, so the hour is all that differs in the
    // remade name.
    struct tm nine = di_opt.start_time;
    nine.tm_hour = 9;
    DiSetTime(di_start_time, &nine, 1);
    EXPECT_EQ(FieldText(24), Cwd() + "/saturn_2026Dec01_0900.merg");
    // Closing unmanages the dialog but leaves its widget in the table, which is why the next line
    // can still ask about it.
    ditest::Activate(120);
    EXPECT_FALSE(XtIsManaged(di_win_widgets[133]));

    // Reset: the record is the default again; the file stays accepted.
    ditest::Activate(15);
    EXPECT_EQ(di_opt.zkd_file, " ");
    EXPECT_TRUE(di_opt.merg_filename.empty());
    EXPECT_TRUE(Sensitive(4));
}

// A Solaris collector file of 22 February 2012, ten minutes of one node.
std::string WriteOldDay(const vtest::TempDir &dir) {
    vtest::ZkdFileBuilder f(ZKD_LITTLE_ENDIAN);
    vtest::SolarisHead(f, {.node = "oldnode", .interval = 60, .cpuCount = 2});
    // Both ends count: m from 0 to 10 gives eleven samples, 60 seconds apart as the head states,
    // from 10:00 to 10:10. The times are local, so the day the chooser shows does not hang on the
    // time zone.
    for (int m = 0; m <= 10; ++m) {
        f.Data(vtest::SolarisLayout(7), {{701, static_cast<std::int64_t>(vtest::LocalTime(2012, 2, 22, 10, m))}});
        f.Data(vtest::SolarisLayout(1), {{101, 2400}, {102, 1200}, {103, 8400}});
    }
    const std::string path = dir.file("wqhsx_oldnode_2012Feb22.zkd-1");
    f.Save(path);
    return path;
}

// However old a file the user names, its day is the period shown and it can
// be run: chosen with Browse, or named on the command line.
TEST_F(AnalyzerWindow, AFileOfAnyYearGivesItsDay) {
    vtest::TempDir dir;
    const std::string old = WriteOldDay(dir);
    ditest::Activate(71);
    ASSERT_TRUE(ditest::ChooseByTyping(old));
    EXPECT_EQ(FieldText(76), "oldnode");
    EXPECT_EQ(ChooserText(di_start_time), "22-Feb-2012 00:00");
    EXPECT_EQ(ChooserText(di_end_time), "22-Feb-2012 23:59");
    for (int tag : {4, 25, 27}) EXPECT_TRUE(Sensitive(tag)) << tag;
    // Two ways a complaint could show: a recorded message, or a box anywhere below the main
    // window, which the leading * searches at any depth.
    EXPECT_FALSE(ditest::SaidKey("BAD_TIME_STAMP"));
    EXPECT_EQ(XtNameToWidget(component[0].main_window, "*MtMessageDialog"), nullptr);
    // The year menu offers the file's year among its own, in order.
    Widget year_menu = nullptr;
    // An option menu holds its entries in a separate pulldown, reached through XmNsubMenuId; the
    // entries are that menu's children, named by their year.
    XtVaGetValues(XtNameToWidget(di_start_time, "YearOptionMenu"), XmNsubMenuId, &year_menu, nullptr);
    ASSERT_NE(year_menu, nullptr);
    EXPECT_NE(XtNameToWidget(year_menu, "2012"), nullptr);
    WidgetList years = nullptr;
    Cardinal count = 0;
    XtVaGetValues(year_menu, XmNchildren, &years, XmNnumChildren, &count, nullptr);
    // More than one entry shows that the menu's own years are still there; 2012 as the first child
    // shows that the file's year went in ahead of them, not at the end.
    ASSERT_GT(count, 1u);
    EXPECT_EQ(std::string(XtName(years[0])), "2012");

    // Named on the command line, with a period of its own or without.
    ASSERT_TRUE(diAcceptZkdFile(ditest::SampleFile().c_str()));
    // The copy's name says 3 March 2011 while its samples are of 22 February 2012, so the day
    // shown tells which of the two was used.
    const std::string other = dir.file("wqhsx_oldnode_2011Mar03.zkd-1");
    std::filesystem::copy_file(old, other);
    DiCmdLine request{};
    request.flags = DI_FLAG_ZKDUNIX;
    request.zkdunix_path = const_cast<char *>(other.c_str());
    DiTakeStartupRequest(request);
    DiApplyStartupPresets();
    EXPECT_EQ(FieldText(76), "oldnode");
    // The day of its first dump, whatever its name says.
    EXPECT_EQ(ChooserText(di_start_time), "22-Feb-2012 00:00");
    EXPECT_TRUE(Sensitive(4));
    // A period given with the file wins over the file's day, even where it lies outside the
    // samples, as 2011 does here.
    char begin[] = "03-Mar-2011:08:00", end[] = "03-Mar-2011:09:30";
    request.start_time_str = begin;
    request.end_time_str = end;
    DiTakeStartupRequest(request);
    // diBuildDefaults turns the startup period into the default one, so it has to run after the
    // request is taken and before the presets are applied.
    diBuildDefaults(di_initapp, &di_default_opt);
    DiApplyStartupPresets();
    EXPECT_EQ(ChooserText(di_start_time), "03-Mar-2011 08:00");
    EXPECT_EQ(ChooserText(di_end_time), "03-Mar-2011 09:30");
    EXPECT_FALSE(ditest::SaidKey("BAD_TIME_STAMP"));
    // An empty request and rebuilt defaults go back in, because the process is shared: a later
    // Reset would otherwise bring up the period of 2011.
    DiTakeStartupRequest(DiCmdLine{});
    diBuildDefaults(di_initapp, &di_default_opt);
}

TEST_F(AnalyzerWindow, ThePlatformFollowsTheBaseNameNotTheFolder) {
    vtest::TempDir dir;
    // The folder bears the AIX prefix and the file in it has none. A search through the whole path
    // would choose AIX; the base name alone ends at Tru64.
    const std::string folder = dir.file("wqha_x");
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(ditest::SampleFile(), folder + "/saturn.zkd-1");
    diAcceptZkdFile((folder + "/saturn.zkd-1").c_str());
    ASSERT_NE(di_platform, nullptr);
    EXPECT_EQ(di_platform->id, ZKD_PLATFORM_TRU64);
    EXPECT_EQ(aix, 0);
    // The AIX prefix in its own name does choose the AIX reader.
    std::filesystem::copy_file(ditest::SampleFile(), dir.file("wqha_saturn_2026Dec01.zkd-1"));
    diAcceptZkdFile(dir.file("wqha_saturn_2026Dec01.zkd-1").c_str());
    EXPECT_EQ(aix, 1);
}

TEST_F(AnalyzerWindow, EachSourceKeepsItsPeriodAndResetRestoresTheDefaults) {
    ASSERT_TRUE(diAcceptZkdFile(ditest::SampleFile().c_str()));
    struct tm start = di_opt.start_time, end = di_opt.end_time;
    // The accepted file gave 00:00 to 23:59, so the start needs just a new hour, while the end
    // must have its minutes cleared too: 12:00, not 12:59.
    start.tm_hour = 8;
    end.tm_hour = 12, end.tm_min = 0;
    DiSetTime(di_start_time, &start, 0);
    DiSetTime(di_end_time, &end, 0);

    ChooseSource(67);
    EXPECT_TRUE(XtIsManaged(di_win_widgets[68]));
    EXPECT_FALSE(XtIsManaged(di_win_widgets[74]));
    EXPECT_EQ(di_opt.data_source, DI_SOURCE_MWA);
    EXPECT_FALSE(Sensitive(4));
    const std::string mwa_start = ChooserText(di_start_time);
    EXPECT_EQ(mwa_start, TodayAt("00:00"));
    // A period unlike both today and the collector file's: 3 December 08:00 must come back for
    // toggle 67, and 1 December 08:00 for toggle 73.
    struct tm other = start;
    other.tm_mday = 3;
    DiSetTime(di_start_time, &other, 0);

    ChooseSource(73);
    EXPECT_EQ(ChooserText(di_start_time), "01-Dec-2026 08:00");
    EXPECT_EQ(ChooserText(di_end_time), "01-Dec-2026 12:00");
    EXPECT_TRUE(Sensitive(4));
    ChooseSource(67);
    EXPECT_EQ(ChooserText(di_start_time), "03-Dec-2026 08:00");
    ChooseSource(73);

    // Host data: views only, no run (its request has no data source).
    ChooseSource(38);
    EXPECT_FALSE(Sensitive(4));
    EXPECT_FALSE(Sensitive(27));
    EXPECT_TRUE(Sensitive(25));
    ChooseSource(73);

    // Reset Period puts the file's day back.
    ditest::Activate(5);
    EXPECT_EQ(ChooserText(di_start_time), "01-Dec-2026 00:00");
    EXPECT_EQ(ChooserText(di_end_time), "01-Dec-2026 23:59");
    // Reset reaches further than the period: the source, the period's text and the host must match
    // the default record again.
    ditest::Activate(15);
    EXPECT_EQ(di_opt.data_source, DI_SOURCE_ZKD);
    EXPECT_EQ(di_opt.start_time_str, di_default_opt.start_time_str);
    EXPECT_EQ(di_opt.zkd_host, "");
}

TEST_F(AnalyzerWindow, FileNamesWithABadDayAndMeasureWareNames) {
    // A text without '_' says nothing; a month that is no month warns.
    EXPECT_EQ(diSetPeriodFromFileName("nounderscore", &di_opt), 0);
    // Both calls return 0, so the warning box is what tells a bad month from a text with no day in
    // it.
    EXPECT_EQ(diSetPeriodFromFileName("_2026Mon01", &di_opt), 0);
    ASSERT_TRUE(mxtest::PumpUntil([] {
        Widget d = XtNameToWidget(component[0].main_window, "*MtMessageDialog");
        return d && mxtest::IsShown(d);
    }));
    Widget warning = XtNameToWidget(component[0].main_window, "*MtMessageDialog");
    EXPECT_EQ(mxtest::ShellTitle(warning), "Selection Time Period WARNING");
    // The box sits in a dialog shell of its own, and destroying that shell removes both. Left
    // alone, it would be found by the next test that looks for a message box.
    XtDestroyWidget(XtParent(warning));

    struct Case {
        const char *path;
        int accepted;
        const char *host;
        const char *dir;
        int platform;
    };
    // The accepted names give host, folder and platform, with "." as the folder of a bare name.
    // The third path has the prefix and "mwa" in its folder but not in its base name; the fourth
    // has no day. For refused names the last three columns are not read.
    const Case cases[] = {
        {"/mw/wqhs_mwa_beta_2012Feb29.cfg", 1, "beta", "/mw", ZKD_PLATFORM_SOLARIS},
        {"wqhh_mwa_gamma_2026Dec01.cfg", 1, "gamma", ".", ZKD_PLATFORM_HPUX},
        {"/mw/wqhs_mwa_x/plain.cfg", 0, "", "", -1},
        {"/mw/wqhl_mwa_nodate.cfg", 0, "", "", -1},
    };
    for (const Case &c : cases) {
        // A fresh record for each name, so nothing parsed from the one before can satisfy the
        // checks.
        DiWinOptions o;
        std::string host;
        EXPECT_EQ(diParseMwaFileName(&o, c.path, &host), c.accepted) << c.path;
        if (!c.accepted) continue;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(o.mwa_dir, c.dir);
        EXPECT_EQ(di_platform->id, c.platform);
    }
    DiWinOptions o;
    std::string host;
    // A leap day, to show that the day survives the conversion: the period starts on the 29th at
    // 00:00:00 and its end, in hour 23, is still on the 29th.
    ASSERT_EQ(diParseMwaFileName(&o, "/mw/wqhs_mwa_beta_2012Feb29.cfg", &host), 1);
    EXPECT_EQ(o.start_time_str, "29-Feb-2012:00:00:00");
    EXPECT_EQ(o.end_time.tm_hour, 23);
    EXPECT_EQ(o.end_time.tm_mday, 29);
}

TEST_F(AnalyzerWindow, TheDefaultPeriodFromTheCommandLine) {
    struct Case {
        const char *begin;
        const char *end;
        const char *start_text;
        const char *end_text;
    };
    // Missing seconds are filled in, so 08:00 becomes 08:00:00, while given ones such as :30 are
    // kept. Without an end, the end equals the start.
    const Case cases[] = {
        {"01-Dec-2026:08:00", "01-Dec-2026:12:00", "01-Dec-2026:08:00:00", "01-Dec-2026:12:00:00"},
        {"01-Dec-2026:08:00:30", "", "01-Dec-2026:08:00:30", "01-Dec-2026:08:00:30"},   // only a start
    };
    for (const Case &c : cases) {
        DiWinOptions startup, defaults;
        startup.start_time_str = c.begin;
        startup.end_time_str = c.end;
        startup.data_source = DI_SOURCE_ZKD;
        diBuildDefaults(startup, &defaults);
        EXPECT_EQ(defaults.start_time_str, c.start_text) << c.begin;
        EXPECT_EQ(defaults.end_time_str, c.end_text) << c.begin;
        EXPECT_EQ(defaults.zkd_file, " ");
        EXPECT_EQ(defaults.data_source, DI_SOURCE_ZKD);
    }
}

TEST_F(AnalyzerWindow, AnUnknownLabelFontIsSaidAndTheNextOneUsed) {
    // The variable holds this pattern until `font` goes out of scope. A font that cannot be had
    // does not make diInitFonts fail: it returns 1, and both the label font and the report font
    // must still be there.
    vtest::ScopedEnv font("VANTREL_LABEL_FONT", "-nobody-nofont-medium-r-normal--99-*");
    ASSERT_EQ(diInitFonts(), 1);
    std::string text;
    EXPECT_TRUE(ditest::SaidKey("UNDEFINED", &text));
    EXPECT_EQ(text.find("Unable to get VANTREL_LABEL_FONT") != std::string::npos, true) << text;
    EXPECT_NE(label_fontstruct, nullptr);
    EXPECT_NE(report_fontlist, nullptr);
}

TEST_F(AnalyzerWindow, CloseHidesTheWindowOfTheButton) {
    // A shell apart from the main window, since CloseCb is handed nothing but the button and must
    // find the window to hide from it. The main window has to stay shown.
    Widget shell = XtVaAppCreateShell("separate", nullptr, applicationShellWidgetClass, display, XmNwidth, 120,
                                      XmNheight, 60, nullptr);
    Widget button = XtVaCreateManagedWidget("close", xmPushButtonWidgetClass, shell, nullptr);
    XtRealizeWidget(shell);
    ASSERT_TRUE(mxtest::PumpUntil([&] { return mxtest::IsShown(shell); }));
    CloseCb(button, nullptr, nullptr);
    EXPECT_TRUE(mxtest::PumpUntil([&] { return !mxtest::IsShown(shell); }));
    EXPECT_TRUE(mxtest::IsShown(component[3].shell));
    // Closing hid the shell without destroying it, so the test removes it itself.
    XtDestroyWidget(shell);
}

TEST_F(AnalyzerWindow, NamesFromAHostStayInTheWorkingDirectory) {
    DiWinOptions o;
    o.data_source = DI_SOURCE_ZKD;
    o.zkd_host = "../../etc/x";
    struct tm t {};
    // tm_year counts from 1900 and tm_mon from 0, so 126, 11, 1 is 1 December 2026; -1 leaves
    // daylight saving to be worked out.
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 1, t.tm_isdst = -1;
    ASSERT_EQ(diSetDefaultOutputNames(&o, &t, 1), 1);
    // The slashes of the host become underscores, so "../../etc/x" turns into ".._.._etc_x". The
    // dots can stay: with no slash after them they are part of a plain file name and lead to no
    // other folder.
    EXPECT_EQ(o.merg_filename, Cwd() + "/.._.._etc_x_2026Dec01_0000.merg");
    // No host: no names.
    DiWinOptions none;
    none.data_source = DI_SOURCE_ZKD;
    EXPECT_EQ(diSetDefaultOutputNames(&none, &t, 1), 0);
    EXPECT_TRUE(none.merg_filename.empty());
}

}  // namespace

namespace {

// Switching from one data source's panel to another's leaves the window as
// large as it was: a smaller panel leaves room, it does not shrink it.
TEST_F(AnalyzerWindow, SwitchingTheDataSourceKeepsTheWindowsSize) {
    Widget shell = component[3].shell;
    ASSERT_NE(shell, nullptr);
    // Starts from a known source, so the size measured does not depend on what an earlier test
    // left chosen.
    ChooseSource(73);
    mxtest::PumpPending();
    Dimension width = 0, height = 0;
    XtVaGetValues(shell, XmNwidth, &width, XmNheight, &height, nullptr);
    // Goes through the other four sources and back to the first, comparing with the size at the
    // start each time, so small changes cannot add up unseen.
    for (int toggle : {67, 61, 38, 79, 73}) {
        SCOPED_TRACE(toggle);
        ChooseSource(toggle);
        mxtest::PumpPending();
        Dimension w = 0, h = 0;
        XtVaGetValues(shell, XmNwidth, &w, XmNheight, &h, nullptr);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        if (toggle == 67) mxtest::Snap(shell, "main_window_measureware");
    }
}

}  // namespace

// The Browse dialog of the collector file opens wide enough for the paths of
// collector files, and its two lists keep even shares of their row through
// the folders a user enters.
TEST_F(AnalyzerWindow, TheBrowseDialogKeepsRoomForBothLists) {
    vtest::TempDir dir;
    // The folders differ in what they hold, long and short names of files and of folders, so the
    // two lists would ask for different widths as the user moves between them.
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory(dir.file("sub/a_folder_with_a_rather_long_name"));
    std::filesystem::create_directory(dir.file("files"));
    std::filesystem::copy_file(ditest::SampleFile(), dir.file("files/wqhsx_saturn_2026Dec01.zkd-1"));
    std::filesystem::copy_file(ditest::SampleFile(), dir.file("files/wqhsx_a_much_longer_node_name_2026Dec01.zkd-1"));
    vtest::ScopedEnv data("ZKDUNIXDATAPATH", dir.path().c_str());
    // The click below is a real pointer event and goes to whatever window lies on top at that
    // place, so the main window is raised first.
    XRaiseWindow(XtDisplay(di_win_widgets[71]), XtWindow(component[3].shell));
    mxtest::PumpPending();
    ditest::Click(di_win_widgets[71]);
    ASSERT_TRUE(mxtest::PumpUntil([] { return MxFileSelectDialog() && mxtest::IsShown(MxFileSelectDialog()); }));
    Widget d = MxFileSelectDialog();
    // The parents are measured because a list sits inside a scrolled window, and that is what
    // takes up the share of the row.
    Widget dirs = XtParent(XmFileSelectionBoxGetChild(d, XmDIALOG_DIR_LIST));
    Widget files = XtParent(XmFileSelectionBoxGetChild(d, XmDIALOG_LIST));
    Widget files_label = XmFileSelectionBoxGetChild(d, XmDIALOG_LIST_LABEL);
    // Widths may differ by 2 pixels, the folder list must be wider than 150, and the label must
    // start where the file list does: 240 and 241 pass, 240 and 245 do not. The subtraction is
    // done in int, so a narrower first list gives a negative number and not a huge one.
    auto even = [&] {
        Dimension a = 0, b = 0;
        Position bx = 0, lx = 0;
        XtVaGetValues(dirs, XmNwidth, &a, nullptr);
        XtVaGetValues(files, XmNwidth, &b, nullptr);
        XtVaGetValues(files, XmNx, &bx, nullptr);
        XtVaGetValues(files_label, XmNx, &lx, nullptr);
        return std::abs(a - b) <= 2 && a > 150 && lx == bx;
    };
    // The dialog's width at opening, which must stay the same through the folders entered below.
    Dimension width = 0;
    XtVaGetValues(XtParent(d), XmNwidth, &width, nullptr);
    EXPECT_GE(width, 500);
    EXPECT_TRUE(mxtest::PumpUntil(even));

    // Folders entered through the filter, as a user types it.
    Widget filter = XmFileSelectionBoxGetChild(d, XmDIALOG_FILTER_TEXT);
    // "sub" comes twice so that the lists are also checked on the way back from the folder of long
    // file names.
    for (const char *folder : {"sub", "files", "sub"}) {
        SCOPED_TRACE(folder);
        ditest::Click(filter);
        XmTextFieldSetString(filter, const_cast<char *>(""));
        ditest::TypeText(dir.file(folder) + "/*");
        ditest::Click(XmFileSelectionBoxGetChild(d, XmDIALOG_APPLY_BUTTON));
        // Waits for the dialog to report the new folder before measuring; the old layout was even
        // already and would pass at once. The directory string and its converted text are both the
        // caller's to free, on every round of the wait.
        ASSERT_TRUE(mxtest::PumpUntil([&] {
            XmString shown = nullptr;
            XtVaGetValues(d, XmNdirectory, &shown, nullptr);
            char *text = MxCvtXmStringToChar(shown);
            const bool there = text && std::string(text).find(folder) != std::string::npos;
            XtFree(text);
            XmStringFree(shown);
            return there;
        }));
        EXPECT_TRUE(mxtest::PumpUntil(even));
        Dimension now = 0;
        XtVaGetValues(XtParent(d), XmNwidth, &now, nullptr);
        EXPECT_EQ(now, width);
    }
    mxtest::Snap(XtParent(d), "digui_browse_dialog");
    // Waits until the shared dialog has gone, so that a later test's Browse does not meet this
    // one.
    ditest::Click(XmFileSelectionBoxGetChild(d, XmDIALOG_CANCEL_BUTTON));
    EXPECT_TRUE(mxtest::PumpUntil([] { return MxFileSelectDialog() == nullptr; }));
}
