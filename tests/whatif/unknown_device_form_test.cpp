// The "Device type selection" form on the planner's windows: the sample's
// MERG file with one disk of no known model read as the workload panel
// reads it, rows selected, a type chosen in a type form of the test's own
// (the configuration view's form is swapped out), and the append.
#include <gtest/gtest.h>

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>

#include <functional>
#include <string>
#include <vector>

#include "cs_measured.h"
#include "cs_model.h"
#include "merg_edit.h"
#include "mx_lib.h"
#include "pl_definitions.h"
#include "pl_devices.h"
#include "planner_fixture.h"
#include "sample_files.h"
#include "test_support.h"
#include "xrt_table.h"

namespace {

using pltest::Reported;

// The test's type selection form: a list of types and a vendor menu of one
// vendor, its OK and Cancel calling the form's callbacks.
struct TypeForm {
    Widget form = nullptr, list = nullptr, ok = nullptr, cancel = nullptr;
    // The device class code the planner passes in: 3 for a disk, as the first test checks.
    int code = 0;
    std::string title;
};
// Filled anew by each TestTypeForm call and read by the tests, which press its OK button directly.
// Its widgets exist only after "SpecifyType" has been pressed.
TypeForm type_form;
// Read when the form is built, so a change made while a type form is up shows only after the next
// press of "SpecifyType".
std::vector<std::string> offered_types;
std::string offered_vendor = "Seagate";

// Stands in for the configuration view's form through the hook set in SetUp. It hands back the
// list and the vendor menu through its out parameters, since the planner reads the choice from
// those widgets, and hooks the planner's own callbacks to its buttons.
Widget TestTypeForm(Widget parent, int code, const char *title, XtCallbackList ok, XtCallbackList cancel,
                    Widget *list, Widget *vendor_menu) {
    // The form dialog has a shell of its own as parent, so destroying the shell removes both.
    // Without this each press of "SpecifyType" would leave one more dialog behind.
    if (type_form.form) XtDestroyWidget(XtParent(type_form.form));
    type_form = {};
    type_form.code = code;
    type_form.title = title;
    type_form.form = XmCreateFormDialog(parent, const_cast<char *>("VTypeForm"), nullptr, 0);
    Widget pulldown = XmCreatePulldownMenu(type_form.form, const_cast<char *>("pmenu"), nullptr, 0);
    XmString vendor = XmStringCreateLocalized(const_cast<char *>(offered_vendor.c_str()));
    Widget button = XtVaCreateManagedWidget("vendor", xmPushButtonWidgetClass, pulldown, XmNlabelString, vendor,
                                            nullptr);
    XmStringFree(vendor);
    Arg args[2];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    // Makes the one vendor the menu's current choice, so "Seagate" can be read from it without any
    // click on the menu.
    XtSetArg(args[1], XmNmenuHistory, button);
    *vendor_menu = XmCreateOptionMenu(type_form.form, const_cast<char *>("VendorOpt"), args, 2);
    XtManageChild(*vendor_menu);
    type_form.list = XmCreateScrolledList(type_form.form, const_cast<char *>("selList"), nullptr, 0);
    for (const std::string &type : offered_types) {
        XmString item = XmStringCreateLocalized(const_cast<char *>(type.c_str()));
        // Position 0 adds at the end of the list, which keeps the order of offered_types.
        XmListAddItem(type_form.list, item, 0);
        XmStringFree(item);
    }
    // The list sits inside a scrolled window, and that window is the form's child. The attachments
    // must therefore go on the list's parent, here and for the buttons below.
    XtVaSetValues(XtParent(type_form.list), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, *vendor_menu, nullptr);
    XtManageChild(type_form.list);
    *list = type_form.list;
    type_form.ok = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, type_form.form, XmNtopAttachment,
                                           XmATTACH_WIDGET, XmNtopWidget, XtParent(type_form.list), nullptr);
    type_form.cancel = XtVaCreateManagedWidget("Cancel", xmPushButtonWidgetClass, type_form.form, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, XtParent(type_form.list),
                                               XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, type_form.ok, nullptr);
    XtAddCallbacks(type_form.ok, XmNactivateCallback, ok);
    XtAddCallbacks(type_form.cancel, XmNactivateCallback, cancel);
    XtManageChild(type_form.form);
    return type_form.form;
}

// Each test starts with its own copy of the MERG file read into the model, so appends never touch
// the sample. The first row is the CPU, the second the disk saturn_sd1, the third the adapter.
class UnknownDeviceForm : public pltest::PlannerWindowTest {
  protected:
    void SetUp() override {
        PlannerWindowTest::SetUp();
        path_ = dir_.file("saturn.merg");
        vtest::WriteFile(path_, wtest::SampleWithOneUnknownDisk(vtest::ReadFile(vtest::SampleMerg())));
        // The hook is global to the process, so the former one is kept and put back in TearDown.
        old_call_ = MxSetUnknownDeviceTypeForm(TestTypeForm);
        // Forgets the widgets of an earlier test, so that TestTypeForm does not try to destroy a
        // form through an old pointer.
        type_form = {};
        offered_types = {"ST39102LW -- Cheetah 9LP", "st318404lc -- Cheetah 36", "QX9000 -- not in the database"};
        // Cleared before each reading, so that a 1 afterwards can only mean that this file
        // declares the device type record.
        config_desc_exists = 0;
        ASSERT_EQ(CsReadCdm(path_.c_str(), 0), 1);
        ASSERT_NE(node_ptr, nullptr);
        ASSERT_STREQ(node_ptr->name, "saturn");
    }
    void TearDown() override {
        MxSetUnknownDeviceTypeForm(old_call_);
        PlannerWindowTest::TearDown();
    }

    static Widget Form() { return MxUnknownDeviceForm(); }
    static Widget Table() { return Form() ? XtNameToWidget(Form(), "*DeviceList") : nullptr; }
    // Needs the form to be up; unlike Table, it does not check for that.
    static Widget Button(const char *name) { return XtNameToWidget(Form(), (std::string("*") + name).c_str()); }
    static bool Sensitive(const char *name) { return XtIsSensitive(Button(name)); }

    // Selects the rows as a pointer drag over cells would and ends the
    // selection.
    static void SelectRows(std::vector<int> rows) {
        Widget table = Table();
        // The ranges below are added to the selection, so rows of an earlier call would otherwise
        // stay in it.
        XrtTblClearSelection(table);
        // Only the cell in column 1 is selected. The form's callback widens it to the whole row:
        // row 1 becomes the range 1, 0 to 1, 3.
        for (const int row : rows) XrtTblSelectRange(table, {row, 1, row, 1}, true);
        XrtTblCallbackStruct cbs{};
        cbs.reason = XRTTBL_REASON_SELECT_END;
        cbs.row = rows.empty() ? 0 : rows.front();
        cbs.doit = True;
        XtCallCallbacks(table, xrtTblSelectCallback, &cbs);
    }
    // The text must equal a list item in full, description included. Selecting with False runs no
    // list callback, so the choice takes effect only through OK.
    static void ChooseType(const std::string &type) {
        XmString item = XmStringCreateLocalized(const_cast<char *>(type.c_str()));
        XmListSelectItem(type_form.list, item, False);
        XmStringFree(item);
        XtCallCallbacks(type_form.ok, XmNactivateCallback, nullptr);
    }
    static std::string Cell(int row, int column) { return XrtTblCellText(Table(), row, column); }
    // Runs `steps` once the form is up; answers whether the form opened
    // and was closed again.
    static bool RunForm(const std::string &path, std::function<void()> steps) {
        bool ran = false;
        // Queued before the form is created, because the create call returns only when the form is
        // gone. The steps must therefore close it themselves.
        mxtest::WhenReady([] { return Form() && mxtest::IsShown(Form()); },
                          [&] {
                              ran = true;
                              steps();
                          });
        const int opened = MxCreateUnknownDeviceForm(path.c_str());
        // Checking `ran` as well catches a form that came and went without the steps being run.
        return opened == 1 && ran && !Form();
    }

    vtest::TempDir dir_;
    std::string path_;
    UnkdevTypeFormCall old_call_ = nullptr;
};

TEST_F(UnknownDeviceForm, ATypeChosenAndAppendedTypesTheDiskNextTime) {
    const std::string before = vtest::ReadFile(path_);
    ASSERT_TRUE(RunForm(path_, [&] {
        EXPECT_EQ(mxtest::ShellTitle(Form()), "Device type selection for node: saturn");
        const std::vector<std::vector<std::string>> rows = {{"saturn", "CPU", "Unknown", "Unknown"},
                                                            {"saturn_sd1", "DISK", "Unknown", "Unknown"},
                                                            {"saturn$scsi0", "SCSIAdapter", "Unknown", "Unknown"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(Cell(r, c), rows[r][c]) << r << " " << c;
        EXPECT_FALSE(Sensitive("SpecifyType"));

        // A CPU row and a disk row together: refused.
        SelectRows({0, 1});
        EXPECT_TRUE(Reported("DEVICE_CLASS_SELECT"));
        EXPECT_FALSE(Sensitive("SpecifyType"));

        SelectRows({1});
        ASSERT_TRUE(Sensitive("SpecifyType"));
        // The selection now covers all four columns, though SelectRows marked a single cell.
        EXPECT_EQ(XrtTblGetSelectedRanges(Table()), (std::vector<XrtTblRange>{{1, 0, 1, 3}}));
        mxtest::Snap(Form(), "planner_unknown_devices");
        XtCallCallbacks(Button("SpecifyType"), XmNactivateCallback, nullptr);
        ASSERT_NE(type_form.form, nullptr);
        EXPECT_EQ(type_form.code, 3);
        EXPECT_EQ(type_form.title, "Disk");

        // OK without a choice: the form stays up.
        XtCallCallbacks(type_form.ok, XmNactivateCallback, nullptr);
        EXPECT_TRUE(Reported("NO_SELECT"));
        // A type the database lacks changes nothing; one typed in lower
        // case is applied in the database's spelling.
        ChooseType("QX9000 -- not in the database");
        EXPECT_TRUE(Reported("WQH_UNKNOWN_DEV", "QX9000"));
        EXPECT_EQ(Cell(1, 3), "Unknown");
        // Pressing again builds a fresh type form, so type_form.ok and the list are new widgets
        // from here on.
        XtCallCallbacks(Button("SpecifyType"), XmNactivateCallback, nullptr);
        // Only the part before " -- " is the type: "st318404lc" is looked up and the cell shows
        // "ST318404LC".
        ChooseType("st318404lc -- Cheetah 36");
        EXPECT_EQ(Cell(1, 2), "Seagate");
        EXPECT_EQ(Cell(1, 3), "ST318404LC");
        EXPECT_FALSE(XtIsManaged(type_form.form));
        mxtest::Click(Button("Append"));
    }));
    EXPECT_TRUE(Reported("UPDATED_MERG", path_));
    const std::string after = vtest::ReadFile(path_);
    // The old content must be an unchanged prefix, which shows that the append rewrote nothing.
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    // First the declaration of record 36 with its five fields, then one record for the disk with
    // field 952 empty. The CPU and the adapter are still "Unknown" and get no record.
    EXPECT_EQ(after.substr(before.size()), "21~36~950~951~952~953~954\n36~saturn_sd1~DISK~~Seagate~ST318404LC\n");

    // Read again: the disk is typed and only the CPU and adapter are left.
    pltest::EmptySession();
    // The session was emptied first, so the disk's type can now come only from the appended
    // record.
    config_desc_exists = 0;
    ASSERT_EQ(CsReadCdm(path_.c_str(), 0), 1);
    EXPECT_EQ(config_desc_exists, 1);
    const std::vector<UnkdevRow> left = unkdevListDevices(node_ptr);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].device_class, "CPU");
    EXPECT_EQ(left[1].device_class, "SCSIAdapter");
}

TEST_F(UnknownDeviceForm, DeclineAndAFailedAppendLeaveTheFile) {
    const std::string before = vtest::ReadFile(path_);
    ASSERT_TRUE(RunForm(path_, [&] {
        SelectRows({1});
        XtCallCallbacks(Button("SpecifyType"), XmNactivateCallback, nullptr);
        ChooseType("ST39102LW -- Cheetah 9LP");
        EXPECT_EQ(Cell(1, 3), "ST39102LW");
        {
            // The limit equals the present size, so not one byte can be added. The block ends it
            // before the form is used further.
            vtest::FileSizeLimit limit(before.size());
            XtCallCallbacks(Button("Append"), XmNactivateCallback, nullptr);
        }
        EXPECT_TRUE(Reported("NOWRITE", path_));
        ASSERT_NE(Form(), nullptr);   // the form stays
        mxtest::Click(Button("Decline"));
    }));
    EXPECT_EQ(vtest::ReadFile(path_), before);
    // The type applied stays in the model.
    auto *disk = static_cast<CsDisk *>(CsFind(node_ptr->disks, "saturn_sd1")->link);
    // Declining gives up the file append only; a type is applied to the model as soon as it is
    // chosen.
    EXPECT_GT(disk->Disk()->disk_type, 0);

    // The window manager's close acts as "Do not append".
    ASSERT_TRUE(RunForm(path_, [&] {
        // The close message goes to the dialog's shell, which owns the window manager's window,
        // not to the form inside it.
        Widget shell = XtParent(Form());
        mxtest::SendWmDelete(XtDisplay(shell), XtWindow(shell));
    }));
    EXPECT_EQ(vtest::ReadFile(path_), before);
}

TEST_F(UnknownDeviceForm, ANodeWithEveryTypeKnownGetsNoForm) {
    // Zero stands for an unknown model, so a number above zero in each of the three devices
    // empties the list.
    node_ptr->cpu_model = 1;
    static_cast<CsDisk *>(CsFind(node_ptr->disks, "saturn_sd1")->link)->Disk()->disk_type = 3;
    static_cast<CsAdapter *>(CsFind(node_ptr->adapters, "saturn$scsi0")->link)->Adapter()->adapter_type = 1;
    // With nothing to list the call returns 0 at once, so no steps need to be queued to close a
    // form.
    EXPECT_EQ(MxCreateUnknownDeviceForm(path_.c_str()), 0);
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(unkdevColumnWidths(650), 130);
}

}  // namespace
