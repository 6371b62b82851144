// The MeasureWare source: an export chosen in the window and extracted into
// a collector data file, behind the progress dialog.
#include "window_fixture.h"

#include <Xm/ToggleB.h>

#include <string>

#include "di_driver.h"
#include "mwa_fixture.h"
#include "test_support.h"
#include "zkd_platform.h"

namespace {

// Counts the progress dialogs made. The dialog is already gone when the test can look, so this is
// the evidence that it was there. Nothing resets it, so the count runs for the whole process.
int extract_dialogs;
// Counts, then hands on to the usual creator, so the extraction still runs behind a real dialog.
void extract_count_create(DiWipState *state) {
    ++extract_dialogs;
    DiCreateWIPDialog(state);
}

class MeasureWareSource : public ditest::WindowTest {};

TEST_F(MeasureWareSource, AnExportIsChosenAndExtractedIntoACollectorFile) {
    vtest::TempDir dir;
    mwatest::DayOptions day;
    day.family = mwatest::Family::Sun;
    day.host = "beta";
    day.year = 2026, day.month = 12, day.day = 1;
    mwatest::WriteDay(dir.path(), day);
    const std::string cfg = mwatest::ExportFile(dir.path(), day.family, "beta", "2026Dec01", "cfg");
    ASSERT_TRUE(vtest::FileExists(cfg)) << cfg;

    // The second True asks Motif to run the toggle's value-changed callbacks, as a user's press
    // would.
    XmToggleButtonSetState(di_win_widgets[67], True, True);
    // Set before the chooser is opened by the next line.
    vtest::ScopedEnv folder("MWDATAPATH", dir.path().c_str());
    ditest::Activate(65);
    ASSERT_TRUE(ditest::ChooseByTyping(cfg));
    EXPECT_EQ(ditest::FieldText(66), cfg);
    EXPECT_EQ(ditest::FieldText(70), "beta");
    EXPECT_EQ(ditest::ChooserText(di_start_time), "01-Dec-2026 00:00");
    EXPECT_EQ(ditest::ChooserText(di_end_time), "01-Dec-2026 23:59");
    EXPECT_EQ(di_platform->id, ZKD_PLATFORM_SOLARIS);
    EXPECT_TRUE(ditest::Sensitive(16));
    // With an export chosen but not yet extracted, only the extract button 16 is usable out of
    // those checked here.
    for (int tag : {3, 4, 27, 25}) EXPECT_FALSE(ditest::Sensitive(tag)) << tag;
    EXPECT_EQ(di_opt.merg_filename.find("beta_2026Dec01_0000.merg") != std::string::npos, true)
        << di_opt.merg_filename;

    DiSetWipHooks(extract_count_create, DiUpdateWIPDialog);
    ditest::Activate(16);
    DiRegisterWip();
    EXPECT_EQ(extract_dialogs, 1);
    EXPECT_EQ(DiWipShell(), nullptr);
    ASSERT_FALSE(di_opt.zkd_file.empty());
    // rfind from position 0 answering 0 means "starts with": the folder, host and day are fixed,
    // the rest of the name is left open.
    EXPECT_EQ(di_opt.zkd_file.rfind(dir.path() + "/wqhs_beta_2026Dec01", 0), 0u) << di_opt.zkd_file;
    EXPECT_TRUE(vtest::FileExists(di_opt.zkd_file));
    // The export's field stays; the collector-file field names the new file,
    // which that source then reads.
    EXPECT_EQ(ditest::FieldText(66), cfg);
    EXPECT_EQ(ditest::FieldText(72), di_opt.zkd_file);
    const std::string converted = di_opt.zkd_file;
    // Switches to the collector-file source. Taking the text of field 72 must succeed and leave
    // the path the extraction stored unchanged.
    XmToggleButtonSetState(di_win_widgets[73], True, True);
    EXPECT_EQ(diTakeTypedZkdFile(), 1);
    EXPECT_EQ(di_opt.zkd_file, converted);
}

TEST_F(MeasureWareSource, AGraphRequestCarriesTheSourceAndPeriod) {
    // Static because the hook is a lambda without captures, which can reach only such variables.
    // The request's strings are compared inside the hook, and just the plain numbers are copied
    // out.
    static DiCmdLine seen;
    static int calls;
    // Starts from the hooks in force, so that only the graph hook is replaced.
    DiWindowHooks hooks = DiGetWindowHooks();
    hooks.graph = [](Widget, DiCmdLine *request) {
        ++calls;
        seen.flags = request->flags;
        seen.gui_mode = request->gui_mode;
        EXPECT_STREQ(request->start_time_str, "01-Dec-2026:00:00:00");
        EXPECT_STREQ(request->zkdunix_path, ditest::SampleFile().c_str());
        EXPECT_NE(request->start_time, nullptr);
    };
    DiSetWindowHooks(hooks);
    ASSERT_TRUE(diAcceptZkdFile(ditest::SampleFile().c_str()));
    ditest::Activate(25);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.flags, static_cast<std::uint64_t>(DI_FLAG_ZKDUNIX));
    EXPECT_EQ(seen.gui_mode, 0);
    // No graph while the button is insensitive.
    XtSetSensitive(di_win_widgets[25], False);
    ditest::Activate(25);
    EXPECT_EQ(calls, 1);
}

}  // namespace
