// The CSV files and the OpenVMS-style report file: created empty and
// reported as written without content.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "di_cmdline.h"
#include "di_reports.h"
#include "test_support.h"

namespace {

TEST(CsvFiles, CreatedEmptyForEveryCsvKindOnly) {
    vtest::TempDir dir;
    std::string io = dir.file("io.csv"), pf = dir.file("pf.csv"), other = dir.file("other.csv");
    // The old content shows that an existing file is emptied, not merely left in place.
    vtest::WriteFile(io, "old content");
    // The list is built from its end, as each element points to the next. The third has a kind
    // that is not CSV and must be passed over.
    flElement third{other.data(), 0x1000, nullptr};
    flElement second{pf.data(), DI_CSV_PAGE_FAULT, &third};
    flElement first{io.data(), DI_CSV_IO, &second};
    DiOptions options{};
    options.file_list = &first;
    options.data_source = 2;
    EXPECT_EQ(1, diCSV(&options, nullptr));
    EXPECT_EQ("", vtest::ReadFile(io));
    EXPECT_TRUE(vtest::FileExists(pf));
    EXPECT_FALSE(vtest::FileExists(other));

    options.data_source = 3;   // no reader for it
    EXPECT_EQ(0, diCSV(&options, nullptr));
    EXPECT_TRUE(vtest::FileExists(io));
}

TEST(CsvFiles, VmsReportFileIsEmptyAndRefusesOtherData) {
    vtest::TempDir dir;
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof old));
    // With no file list the report gets a fixed name in the current directory, so the test moves
    // into its temporary one.
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    DiOptions options{};
    options.data_source = 5;
    EXPECT_EQ(0, diTabularReportForVMS(&options));
    EXPECT_EQ("", vtest::ReadFile(dir.file("cp_rivovav.rpt")));
    std::string named = dir.file("vms.rpt");
    flElement element{named.data(), 0x1000, nullptr};
    options.file_list = &element;
    options.data_source = 6;
    EXPECT_EQ(1, diTabularReportForVMS(&options));
    EXPECT_TRUE(vtest::FileExists(named));
    // The working directory belongs to the whole process; it is put back for later tests and so
    // that the temporary directory is no longer in use.
    ASSERT_EQ(0, chdir(old));
}

}   // namespace
