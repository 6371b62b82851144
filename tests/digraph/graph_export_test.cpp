// The graph window's File menu on the sample's CPU graph: CSV of the points
// shown, SYLK of every point, JPEG and XWD pictures, and the graph settings
// file exported and imported again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <X11/IntrinsicP.h>
#include <Xm/FileSB.h>
#include <Xm/Label.h>
#include <Xm/ToggleB.h>

#include <sstream>
#include <string>
#include <vector>

#include "di_export.h"
#include "di_graph_window.h"
#include "graph_fixture.h"
#include "lib_dates.h"
#include "mx_lib.h"
#include "test_support.h"
#include "window_fixture.h"
#include "xrt_graph.h"

namespace {

using vtest::Lines;

// Pads to at least seven characters with three decimals, so 5.25 becomes two blanks and "5.250",
// while 12345.678 runs wider and is not cut. The tests compare whole cells, so these leading
// blanks are part of what the export has to write.
std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%7.3f", value);
    return text;
}

// A point counts minutes from the graph's time base. With the base at 08:00, point 120 reads
// 10:00:00. The %X part follows the locale in force.
std::string PointTime(int point) { return diLocalTimeText(diSlotToTime(point), "%m/%d/%Y %X"); }

// The sample's CPU graph shown.
class GraphExport : public digraphtest::GraphWindow {
  protected:
    void SetUp() override {
        digraphtest::GraphWindow::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before the window is opened.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Open());
    }
    void TearDown() override {
        // A test that stops between opening a selector and confirming it leaves the dialog up. It
        // goes first, while the graph window it was opened from still exists.
        if (Widget dialog = diCurrentFileSelector()) diDestroyDialogCb(dialog, nullptr, nullptr);
        digraphtest::GraphWindow::TearDown();
    }

    // Chooses a File menu item and confirms the file name in its selector.
    static void SaveAs(const char *item, const std::string &path) {
        // The leading asterisk in the item name matches at any depth below the shell, so the menus
        // in between need not be spelled out.
        Widget button = XtNameToWidget(di_graph_win.shell, item);
        ASSERT_NE(button, nullptr) << item;
        XtCallCallbacks(button, XmNactivateCallback, nullptr);
        Widget dialog = diCurrentFileSelector();
        ASSERT_NE(dialog, nullptr) << item;
        mxtest::ConfirmFileSelection(dialog, path);
        // The dialog goes whatever happened.
        EXPECT_EQ(diCurrentFileSelector(), nullptr);
    }
};

TEST_F(GraphExport, CsvHoldsTheHeaderAndThePointsShown) {
    const DiChartData *chart = di_graph_win.set->current->chart_data;
    const int n = chart->npoints;
    // The checks below read point 120 and show points 60 to 119, which must be a real part of the
    // chart for the second save to differ from the first.
    ASSERT_GT(n, 200);
    vtest::TempDir dir;
    const std::string path = dir.file("cpu.csv");
    ditest::ClearSaid();
    SaveAs("*Save_ascii_button", path);
    EXPECT_TRUE(ditest::SaidKey("FILE_WRITTEN"));
    const std::vector<std::string> lines = Lines(vtest::ReadFile(path));
    // Seven header lines come first, so point i stands at lines[7 + i].
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(7 + n));
    // A header line is a line of its own, without the empty cells of its row.
    EXPECT_EQ(lines[0], "Vantrel Rivovav Graph");
    // rfind with position 0 is a prefix test. The end time depends on how many points the sample
    // holds, so the text stops before it.
    EXPECT_EQ(lines[1].rfind("Time Period: From Tue Dec 01 08:00 UTC 2026 To Tue Dec 01 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Data File: " + ditest::SampleFile());
    EXPECT_EQ(lines[3], "Host: saturn");
    EXPECT_EQ(lines[4], "Main Overlay: Overall");
    EXPECT_EQ(lines[5], "Additional Overlay:  ");
    EXPECT_EQ(lines[6], "Time," + di_graph_win.set->current->trace_names[0]);
    EXPECT_EQ(lines[7], "12/01/2026 08:00:00," + Number(chart->Set(0)[0]));
    EXPECT_EQ(lines[7 + 120], PointTime(120) + "," + Number(chart->Set(0)[120]));

    // Scrolled to a later hour: exactly its points, the file before kept.
    diShowRange(di_graph_win.set->current, 60, 60);
    SaveAs("*Save_ascii_button", path);
    const std::vector<std::string> shown = Lines(vtest::ReadFile(path));
    // First point 60 and a count of 60 give points 60 to 119. The end in the header is the last
    // point itself, 09:59, not 10:00.
    ASSERT_EQ(shown.size(), 7u + 60u);
    EXPECT_EQ(shown[1], "Time Period: From Tue Dec 01 09:00 UTC 2026 To Tue Dec 01 09:59 UTC 2026");
    EXPECT_EQ(shown[7], "12/01/2026 09:00:00," + Number(chart->Set(0)[60]));
    EXPECT_EQ(shown.back(), PointTime(119) + "," + Number(chart->Set(0)[119]));
    // The second save went to the same path, so the first file must now be the .bak, line for
    // line.
    EXPECT_EQ(Lines(vtest::ReadFile(path + ".bak")), lines);

    // SYLK holds every point whatever is shown.
    SaveAs("*Save_sylk_button", dir.file("cpu.slk"));
    const std::string sylk = vtest::ReadFile(dir.file("cpu.slk"));
    EXPECT_NE(sylk.find("C;Y8;X1;K\"12/01/2026 08:00:00\""), std::string::npos);
    // SYLK rows count from 1 and the header takes seven, so point i is in row 8 + i and the last
    // point, n - 1, in row 7 + n.
    EXPECT_NE(sylk.find("C;Y" + std::to_string(7 + n) + ";X1;K\"" + PointTime(n - 1) + "\""), std::string::npos);
}

TEST_F(GraphExport, StackedTracesExportTheirOwnValues) {
    // A lambda cannot name itself, so it is passed in as self to recurse. An entry with an empty
    // code ends each menu array, and a null submenu ends the search of that branch at once. The
    // first match in depth-first order is returned.
    const auto find = [](const auto &self, GraphMenu *menu) -> GraphDescriptor * {
        for (GraphMenu *e = menu; e && !e->code.empty(); ++e) {
            if (e->descriptor && e->descriptor->title == "Overall CPU Utilization By Mode") return e->descriptor;
            if (GraphDescriptor *d = self(self, e->submenu)) return d;
        }
        return nullptr;
    };
    GraphDescriptor *by_mode = find(find, di_graph_win.set->menu_root);
    ASSERT_NE(by_mode, nullptr);
    diMainGraphCb(nullptr, by_mode, nullptr);
    // Read after the callback, because choosing another graph changes which descriptor is current.
    const DiChartData *chart = di_graph_win.set->current->chart_data;
    ASSERT_GE(chart->nsets, 2);
    // In mode 0 the sets are stacked, each holding its own trace plus those after it. The
    // subtraction below depends on that.
    ASSERT_EQ(di_graph_win.set->stack_mode, 0);
    vtest::TempDir dir;
    SaveAs("*Save_ascii_button", dir.file("mode.csv"));
    const std::vector<std::string> lines = Lines(vtest::ReadFile(dir.file("mode.csv")));
    ASSERT_GT(lines.size(), 7u + 120u);
    std::string expected = PointTime(120);
    for (int j = 0; j < chart->nsets; ++j) {
        // A trace's own value is its set less the next one, and the last set has nothing to take
        // off. Stacked values 60, 50 and 30 give 10, 20 and 30.
        const float next = j + 1 < chart->nsets ? chart->Set(j + 1)[120] : 0.0f;
        expected += "," + Number(chart->Set(j)[120] - next);
    }
    EXPECT_EQ(lines[7 + 120], expected);
}

// The header's overlay line names the overlay shown, and only that: stacking
// and unstacking change nothing of it.
TEST_F(GraphExport, TheOverlayLineNamesTheOverlayShown) {
    vtest::TempDir dir;
    const auto overlay_line = [&] {
        SaveAs("*Save_ascii_button", dir.file("o.csv"));
        // Each call saves over the same file and reads the sixth header line. With at(), a file
        // that is too short throws instead of being read past its end.
        return Lines(vtest::ReadFile(dir.file("o.csv"))).at(5);
    };
    // The class test accepts subclasses, so asking for the label class also finds push buttons and
    // toggles.
    Widget unstack = digraphtest::FindLabelled(di_graph_win.shell, "Unstack Graph", xmLabelWidgetClass);
    ASSERT_NE(unstack, nullptr);
    digraphtest::Choose(unstack);
    EXPECT_EQ(overlay_line(), "Additional Overlay:  ");
    ASSERT_TRUE(digraphtest::ChooseToggle(di_graph_win.shell, "By Mode"));
    ASSERT_TRUE(digraphtest::ChooseToggle(di_graph_win.shell, "CPU Active"));
    EXPECT_EQ(overlay_line(), "Additional Overlay: CPU Active");
    Widget stack = digraphtest::FindLabelled(di_graph_win.shell, "Stack Graph", xmLabelWidgetClass);
    ASSERT_NE(stack, nullptr);
    digraphtest::Choose(stack);
    EXPECT_EQ(overlay_line(), "Additional Overlay: CPU Active");
}

TEST_F(GraphExport, FailedSaveSaysNowriteAndLeavesTheOldFile) {
    vtest::TempDir dir;
    vtest::WriteFile(dir.file("plain"), "not a folder\n");
    ditest::ClearSaid();
    // A regular file stands where a folder is needed, so opening fails even for root, which a
    // read-only folder would not ensure.
    SaveAs("*Save_ascii_button", dir.file("plain/cpu.csv"));
    EXPECT_TRUE(ditest::SaidKey("NOWRITE"));
    EXPECT_FALSE(ditest::SaidKey("FILE_WRITTEN"));

    // A picture that cannot be written whole: the old file stays, no backup.
    const std::string path = dir.file("cpu.jpg");
    vtest::WriteFile(path, "old picture\n");
    // Forgets the NOWRITE of the first save, which would otherwise satisfy the check below.
    ditest::ClearSaid();
    {
        const vtest::FileSizeLimit limit(64);
        SaveAs("*Save_jpeg_button", path);
    }
    EXPECT_TRUE(ditest::SaidKey("NOWRITE"));
    EXPECT_FALSE(ditest::SaidKey("FILE_WRITTEN"));
    EXPECT_EQ(vtest::ReadFile(path), "old picture\n");
    // The whole listing is compared, so a leftover partial file or a .bak would show up here.
    EXPECT_EQ(vtest::DirNames(dir.path()), (std::vector<std::string>{"cpu.jpg", "plain"}));

    // A name that is a folder is no file.
    ditest::ClearSaid();
    SaveAs("*Save_ascii_button", dir.path() + "/");
    EXPECT_TRUE(ditest::SaidKey("INVLD_FILE_SEL"));
    EXPECT_FALSE(ditest::SaidKey("FILE_WRITTEN"));
}

TEST_F(GraphExport, JpegAndXwdPicturesHaveTheChartsSize) {
    Widget graph = di_graph_win.graph;
    const std::string size = std::to_string(graph->core.width) + "x" + std::to_string(graph->core.height);
    vtest::TempDir dir;
    struct Case {
        const char *item, *file, *format;
    };
    for (const Case &c : {Case{"*Save_jpeg_button", "cpu.jpg", "JPEG"}, Case{"*Save_xwd_button", "cpu.xwd", "XWD"}}) {
        SaveAs(c.item, dir.file(c.file));
        // An outside program reads the picture back, so the check covers the format and the pixel
        // size, not just that a file exists.
        const vtest::RunResult identify =
            vtest::Run({vtest::FindInPath("identify"), "-format", "%m %wx%h", dir.file(c.file)});
        EXPECT_EQ(identify.out, std::string(c.format) + " " + size) << c.item << ": " << identify.err;
    }
}

TEST_F(GraphExport, ExportedInTheGreyThemeAndImportedAfterTheWhiteTheme) {
    vtest::TempDir dir;
    const std::string path = dir.file("grey.dat");
    ASSERT_EQ(di_graph_settings.bg, "Grey");
    // A settings file is readable by all whatever the umask.
    const mode_t mask = umask(077);
    SaveAs("*ES_button", path);
    umask(mask);
    EXPECT_NE(vtest::ReadFile(path).find("COLOR_BG~Grey\n"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Another theme, then the file imported through the File menu.
    Widget white = digraphtest::MenuItem(di_graph_win.shell, {"Options", "Themes", "White theme"});
    ASSERT_NE(white, nullptr);
    digraphtest::Choose(white);
    char *bg = nullptr;
    XtVaGetValues(di_graph_win.graph, xrtBackgroundColor, &bg, nullptr);
    // The theme must really have changed, or finding Grey after the import would prove nothing.
    ASSERT_STREQ(bg, "White");
    const auto import = [](const std::string &file) {
        Widget item = XtNameToWidget(di_graph_win.shell, "*IS_button");
        ASSERT_NE(item, nullptr);
        XtCallCallbacks(item, XmNactivateCallback, nullptr);
        Widget dialog = MxFileSelectDialog();
        ASSERT_NE(dialog, nullptr);
        mxtest::ConfirmFileSelection(dialog, file, "");
    };
    ditest::ClearSaid();
    import(path);
    std::string said;
    EXPECT_TRUE(ditest::SaidKey("GENERAL_WARNING", &said));
    // Success and failure are both reported under GENERAL_WARNING, so the text is what tells them
    // apart.
    EXPECT_EQ(said, "Graph Settings file " + path + " imported.");
    EXPECT_EQ(di_graph_settings.bg, "Grey");
    EXPECT_EQ(di_graph_settings.dataarea_bg, "DarkGrey");
    // The stored settings and the live chart are checked separately, since the import has to reach
    // both.
    XtVaGetValues(di_graph_win.graph, xrtBackgroundColor, &bg, nullptr);
    EXPECT_STREQ(bg, "Grey");
    XtVaGetValues(di_graph_win.graph, xrtDataAreaBackgroundColor, &bg, nullptr);
    EXPECT_STREQ(bg, "DarkGrey");

    // A file without settings changes nothing and says so.
    vtest::WriteFile(dir.file("empty.dat"), "nothing here\n");
    ditest::ClearSaid();
    import(dir.file("empty.dat"));
    EXPECT_TRUE(ditest::SaidKey("GENERAL_WARNING", &said));
    EXPECT_EQ(said, "Unable to import graph settings file,  " + dir.file("empty.dat"));
    EXPECT_EQ(di_graph_settings.bg, "Grey");
}

}  // namespace
