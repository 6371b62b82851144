// The Parameters window in the planner's windows under Xvfb: what each
// section shows, how OK, Apply and Cancel store the fields, and that one
// window is up at a time.
#include <gtest/gtest.h>

#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib_root.h"
#include "lib_settings.h"
#include "pl_dialogs.h"
#include "planner_fixture.h"

namespace {

// Opens the Parameters window on one section after another, edits its fields through their
// widgets, and compares the stored CpV settings before and after OK, Apply or Cancel. The helpers
// find a setting by the key on its label, since in ParamsWindowList() the value item comes right
// after the label item. The window and the settings are global: a null ParamsWindow().dialog tells
// a test that the window has closed, and the defaults are restored around each test. Open must
// come before the helpers, and the items they find are not to be kept beyond the closing, when the
// list is gone.
class PlannerParams : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        pltest::PlannerWindowTest::SetUp();
        // The tests compare with the default values, such as 95 for CpVcpuThreshold, so these have
        // to be in place before a window is built.
        LibResourceDefaults();
    }
    void TearDown() override {
        if (ParamsWindow().dialog) ParamsCloseCb(nullptr, nullptr, nullptr);
        mxtest::PumpPending();
        // Settings outlive the window, so a stored 70 for the CPU threshold would otherwise reach
        // whatever runs next in this process.
        LibResourceDefaults();
        pltest::PlannerWindowTest::TearDown();
    }
    static void Open(int type) {
        // The call also returns 1 when it merely raises a window already up, so the previous one
        // must be closed first to get the section asked for.
        EXPECT_EQ(BringUpParamsWindow(pltest::MainWindow(), type), 1);
        ASSERT_NE(ParamsWindow().dialog, nullptr);
        ASSERT_TRUE(mxtest::PumpUntil([] { return mxtest::IsShown(XtParent(ParamsWindow().dialog)); }));
        XRaiseWindow(display, XtWindow(XtParent(ParamsWindow().dialog)));
    }
    // The keys the window shows, in order.
    static std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (const ParamWindowItem &item : ParamsWindowList()->items)
            if (item.kind == PARAM_LABEL) labels.push_back(mxtest::LabelOf(item.first));
        return labels;
    }
    // The value item of the setting shown under that key.
    static ParamWindowItem *Value(const std::string &key) {
        ParamWindowList *list = ParamsWindowList();
        for (auto at = list->items.begin(); at != list->items.end(); ++at)
            if (at->kind == PARAM_LABEL && mxtest::LabelOf(at->first) == key) return &*std::next(at);
        // Field, Type, Choose and ColumnOf use the result at once, so they may only be given keys
        // the open section shows.
        return nullptr;
    }
    static std::string Field(const std::string &key) {
        char *text = XmTextGetString(Value(key)->first);
        std::string out = text ? text : "";
        XtFree(text);
        return out;
    }
    static void Type(const std::string &key, const std::string &text) {
        // Replaces the whole text and runs the field's value-changed callbacks, as typing would.
        XmTextSetString(Value(key)->first, const_cast<char *>(text.c_str()));
    }
    static void Choose(const std::string &key, bool value) {
        ParamWindowItem *item = Value(key);
        // A yes/no setting has two toggles, the first for yes and the second for no. The last True
        // makes the toggle run its callbacks as a real click does.
        XmToggleButtonSetState(value ? item->first : item->second, True, True);
    }
    static Widget Button(const char *name) { return XtNameToWidget(ParamsWindow().buttons, name); }
    // The name of the column (row-column "rc1" or "rc2") a value sits in.
    static std::string ColumnOf(const std::string &key) {
        // Climbs from the value to the nearest enclosing column; a value in neither column gives
        // an empty string.
        Widget w = Value(key)->first;
        while (w && std::string(XtName(w)) != "rc1" && std::string(XtName(w)) != "rc2") w = XtParent(w);
        return w ? XtName(w) : "";
    }
};

TEST_F(PlannerParams, EachSectionShowsItsOwnSettingsAndOnlyThose) {
    const struct {
        int type;
        const char *title;
        std::vector<std::string> keys;
    } sections[] = {
        {1, "General Parameters",
         {"ClickInterval", "StudyName", "ReportDiskMember", "EditTransaction", "Automatic Class Creation",
          "ShowStatsAfterAdd"}},
        {2, "Statistics Parameters", {}},
        {3, "Characterization Parameters", {"DivideTransient", "TransientLast"}},
        {4, "Model Parameters",
         {"CompoundGrowth", "BatchClose", "AutoValidate", "CpuThreshold", "DiskThreshold", "BusThreshold",
          "AdapterThreshold", "HscThreshold", "BrouterThreshold", "SserverThreshold", "MaximumSteps", "StepSize",
          "StepLabel"}},
        {10, "Model Parameters", {}},
        {7, "Default Header", {}},
    };
    for (const auto &s : sections) {
        SCOPED_TRACE(s.type);
        Open(s.type);
        EXPECT_EQ(mxtest::ShellTitle(ParamsWindow().dialog), s.title);
        if (s.type == 10) {
            // Only the number is compared, and it is that of the keys listed for section 4: 13.
            EXPECT_EQ(Labels().size(), 13u);   // the saturation group again
        } else {
            EXPECT_EQ(Labels(), s.keys);
        }
        // The scrolled window shows its list form's whole width: 5 pixels
        // more (or the width the button row asks for when that is more);
        // a taller list gets the vertical bar's room beside it too.
        Dimension list_width = 0, list_height = 0, scrolled_width = 0, form_width = 0, clip_width = 0,
                  clip_height = 0;
        Widget clip = nullptr;
        XtVaGetValues(ParamsWindow().list_form, XmNwidth, &list_width, XmNheight, &list_height, nullptr);
        XtVaGetValues(ParamsWindow().scrolled_window, XmNwidth, &scrolled_width, XmNclipWindow, &clip, nullptr);
        XtVaGetValues(clip, XmNwidth, &clip_width, XmNheight, &clip_height, nullptr);
        XtVaGetValues(XtParent(ParamsWindow().scrolled_window), XmNwidth, &form_width, nullptr);
        // The clip window is the part of the list that can be seen, so a list higher than it needs
        // the vertical bar.
        const bool tall = list_height > clip_height;
        EXPECT_EQ(tall, s.type == 4 || s.type == 10);
        if (!tall) {
            // With a list 300 wide in a form 400 wide this is max(305, 390) = 390; in a form 300
            // wide it is max(305, 290) = 305.
            EXPECT_EQ(scrolled_width, std::max(list_width + 5, form_width - 10));
        }
        // Checked for tall lists as well: the vertical bar must not cover part of the columns.
        EXPECT_GE(clip_width, list_width);
        if (s.type == 1) {
            EXPECT_EQ(Field("ClickInterval"), "250");
            EXPECT_EQ(Field("StudyName"), std::string(sw_long_name));
            EXPECT_TRUE(XmToggleButtonGetState(Value("Automatic Class Creation")->first));
            EXPECT_FALSE(XmToggleButtonGetState(Value("Automatic Class Creation")->second));
            EXPECT_EQ(ColumnOf("EditTransaction"), "rc1");
            EXPECT_EQ(ColumnOf("StudyName"), "rc2");
            mxtest::Snap(ParamsWindow().dialog, "planner_general_parameters");
        }
        if (s.type == 4) mxtest::Snap(ParamsWindow().dialog, "planner_model_parameters");
        // Each section has to be closed before the next Open, which would otherwise raise this one
        // and leave its section showing.
        mxtest::Click(Button("Cancel"));
        ASSERT_TRUE(mxtest::PumpUntil([] { return ParamsWindow().dialog == nullptr; }));
        EXPECT_EQ(ParamsWindowList(), nullptr);
    }
}

TEST_F(PlannerParams, AFieldThatFailsItsRuleIsNamedAndNothingIsStored) {
    // The texts sit just outside each rule: a minus where only positive values go, two signs where
    // one is allowed, a letter after a digit, and a label of nothing but blanks. The label has no
    // "expected" text, hence the null rule.
    const struct {
        const char *key, *text, *message, *rule;
    } cases[] = {
        {"DiskThreshold", "-5", "INVDINP", "positive integer"},
        {"MaximumSteps", "+-3", "INVDINP", "positive integer"},
        {"StepSize", "1x", "INVDINP", "integer"},
        {"StepLabel", "   ", "INVDSTRING", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // The wait below ends at the first message, so one left from the previous case would end
        // it too early.
        pltest::Messages().clear();
        Open(4);
        // Fields before the bad one and after it change too.
        Choose("CompoundGrowth", true);
        Type("CpuThreshold", "70");
        Type(c.key, c.text);
        // StepLabel comes last in the section, so "Users" is a good change after the bad field.
        // When StepLabel is itself the bad field, its bad text is kept.
        Type("StepLabel", std::string(c.key) == "StepLabel" ? c.text : "Users");
        mxtest::Click(Button("OK"));
        ASSERT_TRUE(mxtest::PumpUntil([] { return !pltest::Messages().empty(); }));
        EXPECT_TRUE(pltest::Reported(c.message, c.key)) << pltest::Messages()[0].text;
        if (c.rule) {
            EXPECT_TRUE(pltest::Reported(c.message, std::string("expected: ") + c.rule));
        }
        // The window stays; every setting is as it was.
        EXPECT_NE(ParamsWindow().dialog, nullptr);
        // CompoundGrowth and CpuThreshold hold good values and stand before the bad field, yet
        // they are unchanged too: nothing is stored until every field has passed.
        EXPECT_EQ(CpVcompoundGrowth, 0);
        EXPECT_EQ(CpVcpuThreshold, 95);
        EXPECT_EQ(CpVdiskThreshold, 80);
        EXPECT_EQ(CpVmaxSteps, 100);
        EXPECT_EQ(CpVstepSize, 25);
        EXPECT_STREQ(CpVstepLabel, "Step");
        // The refused OK left the window up, and the next case's Open needs it gone.
        ParamsCloseCb(nullptr, nullptr, nullptr);
        mxtest::PumpPending();
    }
}

TEST_F(PlannerParams, ValuesAreStoredOnlyByApplyOrOkAndCancelStoresNothing) {
    Open(4);
    Widget cpu = Value("CpuThreshold")->first;
    // Emptied first, so that the typed keys alone make up the text the wait looks for.
    XmTextSetString(cpu, const_cast<char *>(""));
    // Gives the field the keyboard focus, without which the typed keys would go elsewhere.
    XmProcessTraversal(cpu, XmTRAVERSE_CURRENT);
    mxtest::PointerTo(cpu);
    mxtest::Click(cpu);
    mxtest::TypeText("+70");
    ASSERT_TRUE(mxtest::PumpUntil([] { return Field("CpuThreshold") == "+70"; }));
    Type("StepSize", "-3");
    Type("MaximumSteps", "");
    Type("StepLabel", "  Users  ");
    Choose("CompoundGrowth", true);
    mxtest::PumpPending();
    // Nothing stored while the window is up; Cancel keeps it so.
    EXPECT_EQ(CpVcpuThreshold, 95);
    mxtest::Click(Button("Cancel"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return ParamsWindow().dialog == nullptr; }));
    EXPECT_EQ(CpVcpuThreshold, 95);
    EXPECT_EQ(CpVstepSize, 25);
    EXPECT_EQ(CpVcompoundGrowth, 0);
    EXPECT_STREQ(CpVstepLabel, "Step");

    // Apply stores and keeps the window; OK stores and closes it.
    Open(4);
    // Typed again because Cancel threw the first edits away and the new window was filled from the
    // stored settings.
    Type("StepSize", "-3");
    Type("MaximumSteps", "");
    Type("StepLabel", "  Users  ");
    EXPECT_EQ(ParamsApplyCb(ParamsWindow().dialog, nullptr, nullptr), 1);
    // StepSize takes any integer, so -3 is stored here, whereas DiskThreshold refuses -5.
    EXPECT_EQ(CpVstepSize, -3);
    EXPECT_EQ(CpVmaxSteps, 0);   // an empty field is 0
    // Blanks around the label are dropped before it is stored.
    EXPECT_STREQ(CpVstepLabel, "Users");
    EXPECT_NE(ParamsWindow().dialog, nullptr);
    // A single leading plus is accepted and the number stored without it: "+70" becomes 70.
    Type("CpuThreshold", "+70");
    Choose("CompoundGrowth", true);
    Choose("BatchClose", true);
    mxtest::Click(Button("OK"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return ParamsWindow().dialog == nullptr; }));
    EXPECT_EQ(CpVcpuThreshold, 70);
    EXPECT_EQ(CpVcompoundGrowth, 1);
    EXPECT_EQ(CpVbatchClose, 1);
    // No message at all means that neither Apply nor OK found a field to refuse, the empty one
    // included.
    EXPECT_TRUE(pltest::Messages().empty());

    // The window shows what is stored when it opens again.
    Open(1);
    Type("StudyName", "Capacity 2025");
    Choose("ShowStatsAfterAdd", true);
    mxtest::Click(Button("OK"));
    ASSERT_TRUE(mxtest::PumpUntil([] { return ParamsWindow().dialog == nullptr; }));
    EXPECT_STREQ(CpVstudyName, "Capacity 2025");
    EXPECT_EQ(CpVshowStatsAfterAdd, 1);
    Open(1);
    // Read from a newly built window, so the text can only have come from the stored setting.
    EXPECT_EQ(Field("StudyName"), "Capacity 2025");
    EXPECT_TRUE(XmToggleButtonGetState(Value("ShowStatsAfterAdd")->first));
}

TEST_F(PlannerParams, ASecondSectionWhileOneIsUpRaisesItAndChangesNothing) {
    Open(1);
    Widget dialog = ParamsWindow().dialog;
    // A change is marked on its setting (the window clears the marks when
    // it is built).
    LibResourceEntry *entries = nullptr;
    ASSERT_GT(LibGetResourceTable("main", &entries), 0);
    EXPECT_EQ(entries[1].spare, 0);
    Type("StudyName", "Other");
    // The mark is set as soon as the text changes, before anything is stored. Entry 1 is
    // StudyName, the second key of the General section.
    EXPECT_EQ(entries[1].spare, 1);

    // The result is 1 although no Model section appears; only the message tells the caller that
    // the earlier window was raised.
    EXPECT_EQ(BringUpParamsWindow(pltest::MainWindow(), 4), 1);
    EXPECT_TRUE(pltest::Reported("WINDOW_IS_DISPLAYED", "Parameters"));
    EXPECT_EQ(ParamsWindow().dialog, dialog);
    EXPECT_EQ(mxtest::ShellTitle(dialog), "General Parameters");
    EXPECT_EQ(Labels().front(), "ClickInterval");
    // The edit not yet stored survives the second call, so the window was not rebuilt.
    EXPECT_EQ(Field("StudyName"), "Other");

    // The window manager's close is Cancel.
    mxtest::SendWmDelete(display, XtWindow(XtParent(dialog)));
    ASSERT_TRUE(mxtest::PumpUntil([] { return ParamsWindow().dialog == nullptr; }));
    EXPECT_STREQ(CpVstudyName, sw_long_name);
    // The message about the window already being up is still held here and would fail the check
    // for none at the end.
    pltest::Messages().clear();
    Open(4);
    EXPECT_EQ(mxtest::ShellTitle(ParamsWindow().dialog), "Model Parameters");
    EXPECT_TRUE(pltest::Messages().empty());
}

}  // namespace
