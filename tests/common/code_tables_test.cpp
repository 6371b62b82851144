/*
 * Checks the translations between names and numeric codes, and the device and migration tables
 * filled at run time. The fixed translations run through lists of cases by way of expect_encodes
 * and expect_decodes, or through local loops where the encoder also rewrites the caller's text.
 * The adapter, bridge and migration tests first ask the empty tables, then load a few rows and
 * look them up by position counted from 1. Those tables are global, so the fixture resets them
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib_codes.h"

namespace {

class CodeTables : public ::testing::Test {
  protected:
    // Resetting on both sides keeps a test independent of what ran before it, and leaves no loaded
    // rows behind for others.
    void SetUp() override {
        LibResetDeviceTables();
        LibResetAlphaTable();
    }
    void TearDown() override {
        LibResetDeviceTables();
        LibResetAlphaTable();
    }
};

DevModelEntry model(const char *name, const char *vendor = "", int number = 1) {
    // The entry is zeroed and strncpy stops one byte short of each field, so long names are cut
    // but stay terminated.
    DevModelEntry entry{};
    std::strncpy(entry.model, name, sizeof entry.model - 1);
    std::strncpy(entry.vendor, vendor, sizeof entry.vendor - 1);
    entry.number = number;
    return entry;
}

using Encoder = int (*)(const char *);
using Decoder = char *(*)(int, char *);

// A null name is allowed and stands for the null-pointer case.
struct EncodeCase {
    const char *name;
    int want;
};
struct DecodeCase {
    int code;
    const char *want;
};

void expect_encodes(Encoder encode, const std::vector<EncodeCase> &cases) {
    // Streaming a null char pointer is not defined, so the failure text names it instead.
    for (const EncodeCase &c : cases) EXPECT_EQ(encode(c.name), c.want) << (c.name ? c.name : "null");
}

void expect_decodes(Decoder decode, const std::vector<DecodeCase> &cases) {
    for (const DecodeCase &c : cases) {
        // Filled beforehand, so that a decoder which writes nothing is caught. The decoder must
        // also answer the very buffer it was given.
        char buffer[64] = "junk";
        EXPECT_EQ(decode(c.code, buffer), buffer);
        EXPECT_STREQ(buffer, c.want) << c.code;
    }
}

TEST_F(CodeTables, WorkloadTypes) {
    // Case is ignored and names may be shortened, but each needs a minimum length: "inter" gives 1
    // while "int" falls to 7, and "virtual cp" gives 19 while "virtual c" does not. Extra letters,
    // as in "interactives", are no match. Unknown, empty and null names all give 7.
    expect_encodes(LibEncodeType, {{"INTERACTIVE", 1}, {"inter", 1}, {"int", 7}, {"unknown", 7},
                                   {"interactives", 7}, {"open-gmpl", 13}, {"open", 16}, {"OPE", 7},
                                   {"transaction-gmpl", 14}, {"transaction", 9}, {"fnvz", 9},
                                   {"fnvz-gmpl", 14}, {"virtual c", 7}, {"virtual cp", 19},
                                   {"Virtual Machine", 6}, {"mul", 8}, {"sin", 7}, {"pc_serv", 18},
                                   {"", 7}, {nullptr, 7}});
    expect_decodes(LibDecodeType, {{1, "Interactive"}, {8, "Multi-Threaded Server"}, {19, "Virtual CPU"},
                                   {13, "Open-gmpl"}, {18, "Pc_Server"}, {12, "All"}, {0, "All"}, {99, "All"}});
    // Every display name encodes back to its code.
    for (int code = 1; code <= 19; ++code) {
        // Code 12 decodes to "All", the same text that codes outside the table get, so it is left
        // out of the round trip.
        if (code == 12) continue;
        char name[64];
        LibDecodeType(code, name);
        EXPECT_EQ(LibEncodeType(name), code) << name;
    }
}

TEST_F(CodeTables, ServerTypesLowerCaseTheCallersText) {
    struct Case {
        const char *name;
        int want;
        const char *after;
    } cases[] = {{"MULTITHREAD", 1, "multithread"}, {"M", 1, "m"}, {"S", 0, "s"},
                 {"SingleThread", 2, "singlethread"}, {"Virtual CPU", 3, "virtual cpu"}, {"x", 0, "x"}};
    for (const Case &c : cases) {
        // The encoder changes its argument in place, so it needs a writable copy; a string literal
        // must not be passed.
        char text[32];
        std::strcpy(text, c.name);
        // "M" is enough for code 1, but "S" gives 0. The text is put in lower case even when no
        // type matches, as "x" and "S" show.
        EXPECT_EQ(LibEncodeServerType(text), c.want) << c.name;
        EXPECT_STREQ(text, c.after);
    }
    EXPECT_EQ(LibEncodeServerType(nullptr), 0);
    expect_decodes(LibDecodeServerType, {{1, "Multithread"}, {2, "Singlethread"}, {3, "Virtual CPU"},
                                         {0, "Unknown"}, {4, "Unknown"}});
}

TEST_F(CodeTables, Benchmarks) {
    // An exact year wins over a shortened one: "specint2006" is 10, while "specint200", which also
    // begins it, gives 8. "spec" alone is too short to choose and gives 0.
    expect_encodes(LibEncodeBenchmarkName, {{"VUPS", 1}, {"mip", 2}, {"SPECmark", 3}, {"specint92", 4},
                                            {"specint200", 8}, {"specint2006", 10}, {"SPECintRate2000", 12},
                                            {"specintrate2006", 13}, {"specfp200", 9}, {"tps", 14},
                                            {"spec", 0}, {"", 0}});
    // Code 11 has no name of its own and decodes to "none" like 0.
    expect_decodes(LibDecodeBenchmarkName, {{1, "VUPS"}, {12, "SPECintRate2000"}, {9, "SPECfp2000"},
                                            {14, "TPS"}, {11, "none"}, {0, "none"}});
}

TEST_F(CodeTables, DiskSetTypes) {
    // Unknown names give -1 here and not 0, because 0 is the valid code of "none". Decoding loses
    // the difference, since -1 also becomes "None".
    expect_encodes(LibEncodeDiskSetType, {{"cbv", 2}, {"CB", -1}, {"raid01/hb", 8}, {"hbvs", 1},
                                          {"str", 3}, {"none", 0}, {"RAID0/H", -1}, {"raid6/cb", 15},
                                          {"", -1}});
    expect_decodes(LibDecodeDiskSetType, {{0, "None"}, {16, "None"}, {-1, "None"}, {3, "Stripe"},
                                          {2, "CBVS"}, {15, "RAID6/CB"}});
}

TEST_F(CodeTables, MigrationAndGrowth) {
    // The fallback is 4, apart from 0 for "NONE". Lower-case "recompile" gets it, whereas "R"
    // gives 2.
    expect_encodes(LibEncodeMigrationType, {{"R", 2}, {"recompile", 4}, {"NONE", 0}, {"V", 1},
                                            {"OPT", 3}, {"", 4}, {"NONEX", 4}});
    expect_decodes(LibDecodeMigrationType, {{0, "NONE"}, {3, "OPTIMIZE"}, {4, "UNKNOWN"}, {-1, "UNKNOWN"}});
    // Surrounding blanks and line ends are dropped and case is ignored; 2 stands for anything not
    // recognised, the empty text included.
    expect_encodes(LibEncodeGrowthType, {{"  linear \n", 0}, {"c", 1}, {"Compound", 1}, {"exp", 2},
                                         {"", 2}});
    expect_decodes(LibDecodeGrowthType, {{0, "Linear"}, {1, "Compound"}, {2, "Unknown"}});
}

TEST_F(CodeTables, OperatingSystems) {
    // Names are found inside longer version texts, so the order of the tests matters: "SunOS 5.10
    // Solaris" contains both words and must give 10, while "Solaris 10" gives 11. Likewise
    // "axpvms" and "IA64VMS" must not end up with the code of "OpenVMS".
    expect_encodes(LibEncodeOSName,
                   {{"SunOS 5.10 Solaris", 10}, {"Solaris 10", 11}, {"axpvms", 4}, {"Linux 2.6", 16},
                    {"VMware ESX", 18}, {"IBMSharedPool", 19}, {"SunZONE", 20}, {"Undefined", 0},
                    {"OpenVMS", 1}, {"IA64VMS", 17}, {"OSF1", 3}, {"osf", 3}, {"AIX", 8}, {"HP-UX", 9},
                    {"HPUX", 9}, {"DYNIX/ptx", 12}, {"DC/OSX", 13}, {"IRIX64", 14}, {"Windows", 0}, {"", 0},
                    {nullptr, 0}});
    expect_decodes(LibDecodeOSName, {{21, "OS_UNDEFINED"}, {-1, "OS_UNDEFINED"}, {0, "OS_UNDEFINED"},
                                     {11, "SUNSOLARIS"}, {7, "OSF"}, {19, "IBMSharedPool"}, {20, "SUNZONE"}});
    // Every name of the table but "OSF" encodes back to its own code.
    for (int code = 0; code < LIB_OS_COUNT; ++code) {
        // "OSF" at code 7 encodes to 3, the code it shares with "OSF1".
        if (code == 7) continue;
        EXPECT_EQ(LibEncodeOSName(os_table[code]), code) << os_table[code];
    }
}

TEST_F(CodeTables, Protocols) {
    struct Case {
        const char *name;
        int want;
        const char *after;
    } cases[] = {{"tcp", 4, "TCP"}, {"T", 0, "T"}, {"ALL", 13, "ALL"}, {"udp/ip", 5, "UDP/IP"},
                 {"ipx/ncp", 10, "IPX/NCP"}, {"decnet", 2, "DECNET"}, {"bogus", 0, "BOGUS"}, {"", 0, ""}};
    for (const Case &c : cases) {
        // A writable copy again: this encoder puts the text in upper case in place, even for an
        // unknown name such as "bogus".
        char text[32];
        std::strcpy(text, c.name);
        EXPECT_EQ(LibEncodeProtocol(text), c.want) << c.name;
        EXPECT_STREQ(text, c.after);
    }
    EXPECT_EQ(LibEncodeProtocol(nullptr), 0);
    expect_decodes(LibDecodeProtocol, {{0, "OTHER"}, {14, "OTHER"}, {-3, "OTHER"}, {4, "TCP/IP"}, {13, "ALL"}});
    // The entry after the last protocol is null, so the table can also be walked without its
    // count.
    EXPECT_EQ(protocol_table[LIB_PROTOCOL_COUNT], nullptr);
    EXPECT_STREQ(brouter_table[21], "GIGASWITCH");
}

// Stands in for a network record; the decoder reads only net_type from it.
struct FakeNet {
    int net_type;
};

TEST_F(CodeTables, NetTypes) {
    // Case counts here, so "ethernet" gives 0. Shortened names need enough letters: "ETHER" gives
    // 4, "ETHE" gives 0.
    expect_encodes(LibEncodeNetType, {{"ETHERNET", 4}, {"ETHER", 4}, {"ETHE", 0}, {"ethernet", 0},
                                      {"CI", 1}, {"MC", 9}, {"TOKE", 7}, {"SCSI", 6}, {"DSSI", 2},
                                      {"FC", 11}, {"GSMI", 10}, {"POINT", 8}, {"FDDI", 3}, {"", 0},
                                      {nullptr, 0}});
    expect_decodes(LibDecodeNetTypeCode, {{1, "CI"}, {4, "ETHERNET"}, {8, "POINT"}, {11, "FC"}, {5, "UNKNOWN"},
                                          {0, "UNKNOWN"}});
    char buffer[16] = "junk";
    const FakeNet fddi{3};
    EXPECT_EQ(LibDecodeNetType(&fddi, buffer), buffer);
    EXPECT_STREQ(buffer, "FDDI");
    // The cast gives the null pointer a type, which a bare nullptr lacks. The call answers null
    // and still empties the buffer, so no old text remains.
    EXPECT_EQ(LibDecodeNetType(static_cast<const FakeNet *>(nullptr), buffer), nullptr);
    EXPECT_STREQ(buffer, "");
}

TEST_F(CodeTables, AdaptersBeforeAndAfterLoading) {
    char model_name[64], network[64];
    // Nothing loaded: every table entry is unknown, the fixed types are not.
    struct Case {
        int index, type;
        const char *model, *network;
    } empty_cases[] = {{1, 1, "UNKNOWN", "CI"},   {1, 4, "UNKNOWN", "ETHERNET"}, {0, 7, "DEQRA", "TOKENRING"},
                       {3, 10, "GSMI", "GSMI"},   {1, 8, "NONE", "WAN"},        {1, 5, "UNKNOWN", "-"},
                       {1, 99, "UNKNOWN", "-"}};
    for (const Case &c : empty_cases) {
        // Types without a known network, such as 5 and 99, must leave this mark untouched.
        std::strcpy(network, "-");
        EXPECT_EQ(LibDecodeAdapterTypeFull(c.index, c.type, model_name, network), model_name);
        EXPECT_STREQ(model_name, c.model) << c.type;
        EXPECT_STREQ(network, c.network) << c.type;
    }

    const DevModelEntry ci[] = {model("CIXCD"), model("CIPCA")};
    // The second entry has an empty model name, so it has to decode to "UNKNOWN" although its
    // index is within the table.
    const DevModelEntry ni[] = {model("DE500"), model("")};
    const DevModelEntry fc[] = {model("KGPSA")};
    LibDevTableLoad(&dec_ci_adapter, &no_dec_ci, ci, 2);
    LibDevTableLoad(&dec_ni_adapter, &no_dec_ni, ni, 2);
    LibDevTableLoad(&dec_fc_adapter, &no_dec_fc, fc, 1);
    // Indexes count from 1: 1 and 2 reach the two loaded CI models, while -1, 0 and 3 give
    // "UNKNOWN". Type 7 keeps its fixed name without a loaded table.
    struct Loaded {
        int index, type;
        const char *want;
    } loaded_cases[] = {{1, 1, "CIXCD"}, {2, 1, "CIPCA"}, {3, 1, "UNKNOWN"}, {-1, 1, "UNKNOWN"},
                        {0, 1, "UNKNOWN"}, {1, 4, "DE500"}, {2, 4, "UNKNOWN"}, {1, 11, "KGPSA"},
                        {1, 6, "UNKNOWN"}, {1, 7, "DEQRA"}};
    for (const Loaded &c : loaded_cases) {
        EXPECT_STREQ(LibDecodeAdapterType(c.index, c.type, model_name), c.want) << c.index << "/" << c.type;
    }
    // The count covers the loaded models only; slot 0 is extra and holds the "UNKNOWN" entry, with
    // a bandwidth of its own.
    EXPECT_EQ(no_dec_ci, 2);
    EXPECT_STREQ(dec_ci_adapter[0].model, "UNKNOWN");
    EXPECT_EQ(dec_ci_adapter[0].bandwidth, 1000000.0);
}

TEST_F(CodeTables, BridgesAndRouters) {
    char buffer[64];
    EXPECT_EQ(LibEncodeBrouter("DECNIS600"), 0);   // nothing loaded
    EXPECT_STREQ(LibDecodeBrouter(1, buffer), "UNKNOWN");

    // The rows test different lookups: the same model from two vendors, a row whose number is 0,
    // and a row without a model name.
    const DevModelEntry brs[] = {model("DECNIS600", "DEC", 1), model("CISCO_AGS", "Cisco", 0),
                                 model("DECNIS600", "Other", 3), model("", "DEC", 4)};
    LibDevTableLoad(&dec_brs_device, &no_dec_brs, brs, 4);
    // With flag 0 the answer is the row's position, or 0 for no match. A null or empty vendor
    // accepts any, so "DECNIS600" alone finds row 1, and vendor "Other" leads to row 3. With flag
    // 1 both cases answer 2, the position of the row numbered 0, whatever names are given.
    struct Case {
        int flag;
        const char *vendor, *name;
        int want;
    } cases[] = {{0, nullptr, "DECNIS600", 1}, {0, nullptr, "decnis600", 0}, {0, nullptr, "CISCO_AGS", 2},
                 {0, "Other", "DECNIS600", 3}, {0, "Nobody", "DECNIS600", 0}, {0, "", "CISCO_AGS", 2},
                 {0, nullptr, nullptr, 0},     {1, nullptr, nullptr, 2},      {1, "DEC", "DECNIS600", 2}};
    for (const Case &c : cases)
        EXPECT_EQ(LibMapBridgeRouterSwitch(c.flag, c.vendor, c.name), c.want) << c.flag << " " << c.name;
    EXPECT_EQ(LibEncodeBrouter("CISCO_AGS"), 2);
    EXPECT_EQ(LibEncodeBrouter(nullptr), 0);
    EXPECT_STREQ(LibDecodeBrouter(3, buffer), "DECNIS600");
    EXPECT_STREQ(LibDecodeBrsType(2, buffer), "CISCO_AGS");
    EXPECT_STREQ(LibDecodeBrsType(4, buffer), "UNKNOWN");   // empty model name
    EXPECT_STREQ(LibDecodeBrsType(5, buffer), "UNKNOWN");   // beyond the table
}

TEST_F(CodeTables, AlphaMigrationTable) {
    // The answer for no match is one more than the number of rows, so an empty table gives 1, and
    // three rows give 4 further down.
    EXPECT_EQ(GetAlphaMatch("", "", "", ""), 1);
    EXPECT_EQ(LibEncodeApplicationName("DATABASE"), 0);   // no table loaded

    LibAlphaTableAllocate(3);
    ASSERT_EQ(LibAlphaTableSet(1, {"DATABASE", "VEST", "VAX6000", "AXP3000"}), 1);
    ASSERT_EQ(LibAlphaTableSet(2, {"COMPILER", "RECOMPILE", "VAX6000", "AXP 3000"}), 1);
    // Null texts are accepted when a row is set.
    ASSERT_EQ(LibAlphaTableSet(3, {"DATABASE", "RECOMPILE", nullptr, nullptr}), 1);
    // Rows run from 1 to the allocated 3; setting row 4 or 0 is refused with 0.
    EXPECT_EQ(LibAlphaTableSet(4, {"X", "", "", ""}), 0);
    EXPECT_EQ(LibAlphaTableSet(0, {"X", "", "", ""}), 0);
    EXPECT_STREQ(alpha_appl_type[0], "");

    // Empty or null criteria match any row and the first fitting row wins. "DATABASE" alone gives
    // 1, but with "RECOMPILE" it gives 3, because row 1 has "VEST". "AXP 3000" skips row 1, which
    // is spelled without the blank. Case counts, so "database" gives 4.
    struct Case {
        const char *appl, *path, *source, *dest;
        int want;
    } cases[] = {{"DATABASE", "", "", "", 1},        {"DATABASE", "RECOMPILE", "", "", 3},
                 {"", "", "", "AXP 3000", 2},        {"database", "", "", "", 4},
                 {"COMPILER", "VEST", "", "", 4},    {"", "", "", "", 1},
                 {nullptr, "RECOMPILE", nullptr, nullptr, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(GetAlphaMatch(c.appl, c.path, c.source, c.dest), c.want) << (c.appl ? c.appl : "null");

    // Unlike GetAlphaMatch, this lookup drops surrounding blanks and ignores case, and answers 0
    // when nothing fits. "database" stands in rows 1 and 3, and the first is taken.
    expect_encodes(LibEncodeApplicationName,
                   {{" compiler\t", 2}, {"database", 1}, {"UNKNOWN", 0}, {"", 0}, {"   ", 0}, {nullptr, 0}});
}

}  // namespace
