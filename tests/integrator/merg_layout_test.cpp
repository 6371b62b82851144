// The MERG layout tables: a written file read back by field identifier
// through its own declarations gives every value of the model, field by
// field; the tables agree with the declarations written; the reader keeps
// to what a file declares.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "di_reduce.h"
#include "integrator_fixture.h"
#include "lib_memory.h"
#include "di_merg_layout.h"

namespace {

// Element k of a row lies k strides past the row's offset: with a stride of 8, k = 2 is 16 bytes
// on. The record must be the model struct that the row's layout describes, as the untyped pointer
// lets nothing check it.
unsigned char *At(void *record, const MergField &f, int k) {
    return static_cast<unsigned char *>(record) + f.offset + f.stride * static_cast<std::size_t>(k);
}

// Gives every field that the table locates in the record a value of its
// own: integers id * 100 + k, reals id + 0.25 + k, texts "t<id>_<k>".
void Fill(const MergLayout &layout, void *record) {
    // Rows with a source the switch does not name, such as Zero, have no member to set, so the
    // record keeps what it held there.
    for (const MergField &f : layout.fields)
        for (int k = 0; k < f.count; ++k) {
            unsigned char *at = At(record, f, k);
            switch (f.from) {
            case MergFrom::I64: {
                // Identifier 343 with k = 1 gives 34301, so a value read from a wrong field or a
                // wrong element shows up by its number. The type of v must have the member's
                // width, since memcpy writes sizeof v bytes.
                const std::int64_t v = f.id * 100 + k;
                std::memcpy(at, &v, sizeof v);
                break;
            }
            case MergFrom::I32: {
                const std::int32_t v = f.id * 100 + k;
                std::memcpy(at, &v, sizeof v);
                break;
            }
            case MergFrom::F64:
            case MergFrom::WordsReal: {
                // The quarter is exact in binary and takes two decimals, so the trip through
                // decimal text does not blur it.
                const double v = f.id + 0.25 + k;
                std::memcpy(at, &v, sizeof v);
                break;
            }
            case MergFrom::Text:
                // The stride is the room of one text element, so a long text is cut there and
                // cannot run into the next element.
                std::snprintf(reinterpret_cast<char *>(at), f.stride, "t%d_%d", f.id, k);
                break;
            default:
                break;
            }
        }
}

// How often the identifier appears in the layout before row `row`.
int EarlierAppearances(const MergLayout &layout, std::size_t row) {
    int n = 0;
    // Sums the counts of the earlier rows with this identifier, not the number of such rows. If
    // one earlier row of 424 has count 1, the later row's first value is occurrence 1.
    for (std::size_t i = 0; i < row; ++i)
        if (layout.fields[i].id == layout.fields[row].id) n += layout.fields[i].count;
    return n;
}

// Every value of the record, looked up by its identifier, against the model
// record the table points at. Derived values are checked by name below.
void ExpectRoundTrip(const DiMergRecord &r, const MergLayout &layout, void *record) {
    SCOPED_TRACE("record type " + std::to_string(r.type) + " on line " + std::to_string(r.line));
    // Without a declaration the record's values have no identifiers and no lookup below could
    // work. The assertion leaves only this function, so the caller goes on to its next record.
    ASSERT_NE(r.ids, nullptr) << "undeclared";
    // The lookups below would not notice surplus values at the end of a record; the width does.
    EXPECT_EQ(static_cast<int>(r.values.size()), layout.width());
    for (std::size_t row = 0; row < layout.fields.size(); ++row) {
        const MergField &f = layout.fields[row];
        for (int k = 0; k < f.count; ++k) {
            // k counts within one row, while the reader counts an identifier's occurrences over
            // the whole record, so rows that share an identifier need the earlier ones added.
            const int occurrence = EarlierAppearances(layout, row) + k;
            SCOPED_TRACE("field " + std::to_string(f.id) + " #" + std::to_string(occurrence));
            const std::string *v = r.value(f.id, occurrence);
            // Must stop here on a missing value, as the next check dereferences v.
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(MergValueIsKind(*v, f.kind)) << *v;
            const unsigned char *at = At(record, f, k);
            switch (f.from) {
            case MergFrom::I64: {
                std::int64_t x;
                std::memcpy(&x, at, sizeof x);
                // The fallback of -1 differs from what Fill gives, so a value that could not be
                // read does not pass for a match.
                EXPECT_EQ(r.integer(f.id, occurrence, -1), x);
                break;
            }
            case MergFrom::I32: {
                std::int32_t x;
                std::memcpy(&x, at, sizeof x);
                EXPECT_EQ(r.integer(f.id, occurrence, -1), x);
                break;
            }
            case MergFrom::F64:
            case MergFrom::WordsReal: {
                double x;
                std::memcpy(&x, at, sizeof x);
                // Reals went through decimal text, so they are compared within a tolerance and not
                // bit by bit.
                EXPECT_NEAR(r.real(f.id, occurrence, -1), x, 1e-6);
                break;
            }
            case MergFrom::Text:
                // The writer replaces characters that have a meaning in the file, so the model's
                // text gets the same treatment before the comparison: "/data/a~b\c" is expected as
                // "/data/a^b^c".
                EXPECT_EQ(r.text(f.id, occurrence), DiMergText(reinterpret_cast<const char *>(at)));
                break;
            case MergFrom::Zero:
                // A Zero row takes nothing from the model: its value is an empty text or a numeric
                // 0, depending on the kind declared.
                if (f.kind == MergKind::Text) EXPECT_EQ(*v, "");
                else EXPECT_EQ(r.real(f.id, occurrence, -1), 0.0);
                break;
            default:
                break;
            }
        }
    }
}

// Model fills the global records and the keyed trees, and Write then sends them to a file and
// reads that file back. Tests call them in this order.
class MergLayoutTest : public IntegratorTest {
  protected:
    void TearDown() override {
        DiFreeCmdLine(&request_);
        IntegratorTest::TearDown();
    }

    // A model whose every table field holds a value of its own.
    void Model() {
        Fill(*MergLayoutOf(1), &merg_fid_rec);
        // Set after Fill, which puts identifier-based numbers into the counts too. The counts have
        // to agree with the records filled below: one data file, two processors and one adapter.
        merg_fid_rec.n_dc = 1;
        merg_fid_rec.n_cpu = 2;
        merg_fid_rec.n_adapter = 1;
        merg_fid_rec.n_image = 0;
        merg_fid_rec.period_start = 1000;
        // 4600 - 1000 gives the 3600 seconds that field 119 must show.
        merg_fid_rec.period_end = 4600;
        merg_fid_rec.elapsed = 0;   // no reduction ran: the writer takes the period
        Fill(*MergLayoutOf(3), &merg_host_rec);
        merg_host_rec.os_code = 10;
        std::strcpy(merg_host_rec.node_name, "delta");
        Fill(*MergLayoutOf(2), &merg_dc[0]);
        // Holds both characters the file format reserves, the field separator '~' and the line
        // continuation '\'.
        std::strcpy(merg_dc[0].data_file, "/data/a~b\\c");
        for (int i = 0; i < 2; ++i) Fill(*MergLayoutOf(4), &merg_cpu_rec[i]);
        // Fill gave both processors the same values; the number is what tells the second from the
        // first.
        merg_cpu_rec[1].cpu_id = 1;
        Fill(*MergLayoutOf(5), &merg_adapter[0]);

        MergServerRec *server = nullptr;
        // Expecting LIB_TREE_CREATED also proves that the tree held no such server beforehand, so
        // nothing from another test is mixed in.
        ASSERT_EQ(FindServer("delta", &server, 1), LIB_TREE_CREATED);
        Fill(*MergLayoutOf(6), server);
        std::strcpy(server->server_name, "delta");
        std::strcpy(server->server_type, "EFX");   // with server_word_b set: "<word_b>$name"

        // Created against name order, so that the file shows whether disks are written and
        // numbered by key: sd1 must come out as 1 and sd2 as 2.
        for (const char *name : {"sd2", "sd1"}) {
            MergDiskRec *d = nullptr;
            ASSERT_EQ(FindDisk(name, &d, 1), LIB_TREE_CREATED);
            Fill(*MergLayoutOf(7), d);
            std::strcpy(d->disk_name, name);
        }
        MergProcRec *p = nullptr;
        ASSERT_EQ(FindSrcPid(42, &p, 1), LIB_TREE_CREATED);
        Fill(*MergLayoutOf(8), p);
        p->pid = 42;
        p->intervals = 3;
        p->user_name[0] = '\0';   // the uid stands in for it
        p->uid = 501;
        // The group keeps the name that Fill gave it, so this number must not be written: field
        // 457 is expected as 0, while the user without a name has 501 in field 456.
        p->gid = 20;
        std::strcpy(p->command, "");
        std::strcpy(p->command_full, "/usr/bin/long~command");
        for (const char *name : {"sd2"}) {
            MergPpdRec *ppd = nullptr;
            ASSERT_EQ(FindDestDisk(p, name, &ppd, 1), LIB_TREE_CREATED);
            Fill(*MergLayoutOf(23), ppd);
            // Linked after Fill and by lookup only (last argument 0), so the per-disk record
            // points at the model's own sd2. Through it the record gets that disk's number in the
            // file, 2.
            FindDisk(name, &ppd->disk, 0);
        }
    }

    bool Write(const std::string &name, DiMergFile *file) {
        // request_ keeps this buffer until TearDown. Call Write once per test: a second call would
        // replace the pointer before the first buffer is released.
        request_.merg_filename = static_cast<char *>(LibValloc(DI_PATH_SIZE));
        std::snprintf(request_.merg_filename, DI_PATH_SIZE, "%s", name.c_str());
        request_.start_seconds = 1000;
        request_.gui_mode = 1;
        if (WriteAscMerg(&request_) != 1) return false;
        std::string error;
        const bool read = MergReadFile(name.c_str(), file, &error);
        // Checked here as well as returned, because only here is the reader's message at hand to
        // print.
        EXPECT_TRUE(read) << error;
        return read;
    }

    DiCmdLine request_{};
};

}  // namespace

TEST_F(MergLayoutTest, WrittenFileReadsBackFieldByField) {
    Model();
    vtest::TempDir dir;
    DiMergFile file;
    ASSERT_TRUE(Write(dir.file("delta.merg"), &file));
    EXPECT_EQ(file.major, MERG_FORMAT_MAJOR);
    EXPECT_EQ(file.minor, MERG_FORMAT_MINOR);
    EXPECT_EQ(file.node, "delta");

    // The declarations are the tables'.
    for (const MergLayout *layout : MergDeclaredLayouts(false)) {
        // Asserted first, since operator[] would add an empty entry for a missing type and the
        // next line would dereference it.
        ASSERT_TRUE(file.declarations.count(layout->type)) << layout->type;
        EXPECT_EQ(*file.declarations[layout->type], layout->declared_ids()) << layout->name;
    }

    std::vector<const DiMergRecord *> cpus, disks, per_disk;
    std::map<int, const DiMergRecord *> first;
    for (const DiMergRecord &r : file.records) {
        // emplace does not replace an entry, so this keeps the first record of each type. Types
        // with several records are collected in the vectors.
        first.emplace(r.type, &r);
        if (r.type == 4) cpus.push_back(&r);
        if (r.type == 7) disks.push_back(&r);
        if (r.type == 23) per_disk.push_back(&r);
    }
    ASSERT_EQ(cpus.size(), 2u);
    ASSERT_EQ(disks.size(), 2u);
    ASSERT_EQ(per_disk.size(), 1u);
    // Looking up a missing type with first[...] would insert a null pointer, which is dereferenced
    // below.
    ASSERT_TRUE(first.count(1) && first.count(2) && first.count(3) && first.count(5) && first.count(6) &&
                first.count(8));

    // Model keeps no pointers, so the records are looked up again, without creating them. They are
    // read as they stand after the write.
    MergServerRec *server = nullptr;
    FindServer("delta", &server, 0);
    MergDiskRec *sd1 = nullptr, *sd2 = nullptr;
    FindDisk("sd1", &sd1, 0);
    FindDisk("sd2", &sd2, 0);
    MergProcRec *p = nullptr;
    FindSrcPid(42, &p, 0);
    ASSERT_TRUE(server && sd1 && sd2 && p);
    MergPpdRec *ppd = nullptr;
    FindDestDisk(p, "sd2", &ppd, 0);
    ASSERT_NE(ppd, nullptr);

    ExpectRoundTrip(*first[1], *MergLayoutOf(1), &merg_fid_rec);
    ExpectRoundTrip(*first[3], *MergLayoutOf(3), &merg_host_rec);
    ExpectRoundTrip(*first[2], *MergLayoutOf(2), &merg_dc[0]);
    ExpectRoundTrip(*cpus[0], *MergLayoutOf(4), &merg_cpu_rec[0]);
    ExpectRoundTrip(*cpus[1], *MergLayoutOf(4), &merg_cpu_rec[1]);
    ExpectRoundTrip(*first[5], *MergLayoutOf(5), &merg_adapter[0]);
    ExpectRoundTrip(*first[6], *MergLayoutOf(6), server);
    ExpectRoundTrip(*disks[0], *MergLayoutOf(7), sd1);   // key order
    ExpectRoundTrip(*disks[1], *MergLayoutOf(7), sd2);
    ExpectRoundTrip(*first[8], *MergLayoutOf(8), p);
    ExpectRoundTrip(*per_disk[0], *MergLayoutOf(23), ppd);

    // The identifiers name the model members the MERG file is made of.
    const DiMergRecord &fid = *first[1];
    // Fill and ExpectRoundTrip both go by the tables, so a row that points at the wrong member
    // would agree with itself. These checks name the member and the identifier independently of
    // the tables.
    EXPECT_EQ(fid.integer(106), 2);
    EXPECT_EQ(fid.integer(119), 3600);    // elapsed, set by the writer
    EXPECT_EQ(fid.text(117), merg_fid_rec.os_word);
    const DiMergRecord &host = *first[3];
    EXPECT_EQ(host.integer(174), 10);
    EXPECT_DOUBLE_EQ(host.real(177), merg_host_rec.mem_free);
    EXPECT_DOUBLE_EQ(host.real(186), merg_host_rec.legacy_rates[5]);
    // With -1 as the fallback, 0.0 can only come from a value that is in the record.
    EXPECT_EQ(host.real(197, 0, -1), 0.0);
    EXPECT_EQ(host.text(204), "delta");
    EXPECT_EQ(host.integer(207), merg_host_rec.host_counts[2]);
    EXPECT_DOUBLE_EQ(host.real(224), merg_host_rec.page_size);
    EXPECT_EQ(first[2]->text(157), "/data/a^b^c");
    EXPECT_EQ(cpus[1]->integer(251), 1);
    EXPECT_DOUBLE_EQ(cpus[0]->real(259), merg_cpu_rec[0].user);
    EXPECT_EQ(first[5]->text(284), merg_adapter[0].adapter_name);
    EXPECT_EQ(first[5]->text(289), merg_adapter[0].adapter_text);
    // Occurrences count from 0, so 31 asks for the 32nd value of the identifier.
    EXPECT_EQ(first[5]->text(287, 31), merg_adapter[0].attached[31]);
    EXPECT_EQ(first[6]->text(305), std::to_string(server->server_word_b) + "$delta");
    EXPECT_EQ(disks[0]->text(345), "sd1");
    EXPECT_EQ(disks[0]->integer(331), 1);   // renumbered in writing order
    EXPECT_EQ(disks[1]->integer(331), 2);
    EXPECT_EQ(disks[1]->integer(342), sd2->disk_words[9]);
    EXPECT_EQ(disks[1]->integer(343, 1), sd2->disk_words[11]);
    const DiMergRecord &proc = *first[8];
    EXPECT_EQ(proc.integer(401), 42);
    EXPECT_EQ(proc.integer(405), 1);        // per-disk records
    EXPECT_DOUBLE_EQ(proc.real(414), p->cpu_seconds);
    // Identifier 424 appears twice in the process record, and both occurrences carry the same
    // member.
    EXPECT_DOUBLE_EQ(proc.real(424, 0), p->rss);
    EXPECT_DOUBLE_EQ(proc.real(424, 1), p->rss);
    EXPECT_DOUBLE_EQ(proc.real(420, 1), p->vss);
    EXPECT_EQ(proc.text(455), "/usr/bin/long^command");
    EXPECT_EQ(proc.integer(456), 501);
    EXPECT_EQ(proc.integer(457), 0);        // the group has its name
    EXPECT_DOUBLE_EQ(proc.real(461), p->first_seen);
    const DiMergRecord &dd = *per_disk[0];
    EXPECT_EQ(dd.integer(470), 42);
    EXPECT_EQ(dd.integer(477), p->proc_number);
    EXPECT_EQ(dd.integer(478), 2);           // sd2's number in this file
    EXPECT_DOUBLE_EQ(dd.real(471), ppd->io_count);
}

TEST_F(MergLayoutTest, TablesMatchTheWrittenDeclarations) {
    // Written out as numbers, not derived from the tables, so a field added or dropped by accident
    // fails here. A deliberate change to a table needs its width changed too.
    const std::map<int, int> widths = {{1, 16}, {2, 7},  {3, 54},  {4, 18},  {5, 40},  {6, 7},  {7, 31},  {9, 2},
                                       {20, 2}, {8, 79}, {23, 9},  {25, 73}, {26, 17}, {27, 21}, {28, 5}, {22, 3},
                                       {29, 45}, {30, 9}, {32, 4}, {31, 19}, {33, 5},  {34, 8},  {35, 36}};
    for (const auto &[type, width] : widths) {
        ASSERT_NE(MergLayoutOf(type, true), nullptr) << type;
        // Type 8 has two forms: the flag is false for it here, giving 79 values, and true below,
        // giving 49.
        EXPECT_EQ(MergLayoutOf(type, type != 8)->width(), width) << type;
    }
    EXPECT_EQ(MergLayoutOf(8, true)->width(), 49);
    EXPECT_EQ(MergLayoutOf(36)->width(), 5);   // the planner's device types: never declared by the writer
    EXPECT_EQ(MergLayoutOf(37), nullptr);
    std::vector<int> order;
    for (const MergLayout *l : MergDeclaredLayouts(false)) order.push_back(l->type);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9, 20, 8, 23, 25, 26, 27, 28, 22, 29, 30}));
    order.clear();
    for (const MergLayout *l : MergDeclaredLayouts(true)) order.push_back(l->type);
    // The flag adds 32, 31, 33, 34 and 35 after 23, making 23 layouts out of 18; the others keep
    // their order.
    EXPECT_EQ(order,
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9, 20, 8, 23, 32, 31, 33, 34, 35, 25, 26, 27, 28, 22, 29, 30}));
    EXPECT_STREQ(MergLayoutOf(8, true)->name, "vPROCRecord");
    // Kept in a variable because both iterators below must come from the same vector. Its tail
    // holds the second 424 and 420.
    const std::vector<int> proc = MergLayoutOf(8)->declared_ids();
    EXPECT_EQ(std::vector<int>(proc.end() - 8, proc.end()), (std::vector<int>{424, 420, 456, 457, 458, 459, 460, 461}));
}

// The planner's MERG reader finds a field by its identifier alone
// (MergFieldOf): every field of every layout, read-only ones included, is
// found as its row with its own record type, so a field added
// to a table is read by the planner without a change there.
TEST(MergFieldOf, FindsEveryFieldOfEveryLayoutByIdentifier) {
    std::map<int, int> type_of;
    // Covers types 0 to 99 and skips those without a layout; a layout numbered 100 or more would
    // need a higher bound.
    for (int type = 0; type < 100; ++type)
        for (const bool vms : {false, true}) {
            const MergLayout *layout = MergLayoutOf(type, vms);
            if (!layout) continue;
            for (const auto fields : {layout->fields, layout->read_only})
                for (const MergField &f : fields) {
                    // emplace leaves an existing entry alone, so at->second is the type that first
                    // used the identifier. Repeats within a type, or in its other vms form, pass;
                    // use by a second type fails.
                    const auto [at, fresh] = type_of.emplace(f.id, type);
                    EXPECT_EQ(at->second, type) << "identifier " << f.id << " in two record types";
                    // An identifier a table repeats (the process record's
                    // 420 and 424) is found as its first row.
                    const MergField *first =
                        &*std::find_if(fields.begin(), fields.end(), [&](const MergField &g) { return g.id == f.id; });
                    int found_type = -1;
                    // Compares addresses, not contents. This needs fields to be a view of the
                    // table's rows, not a copy, and, as MergFieldOf takes no vms flag, both forms
                    // of a layout to share the rows they have in common.
                    EXPECT_EQ(MergFieldOf(f.id, &found_type), first) << f.id;
                    EXPECT_EQ(found_type, type) << f.id;
                }
        }
    // Fields only a reader expects, texts cut to their room, and identifiers
    // no layout knows.
    const struct {
        int id, type, room;
    } cases[] = {{115, 1, 0}, {221, 3, 0}, {287, 5, 32}, {458, 8, 32}, {672, 22, 0}, {729, 29, 0}, {954, 36, 128}};
    for (const auto &c : cases) {
        int type = -1;
        const MergField *f = MergFieldOf(c.id, &type);
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(f->room, c.room) << c.id;
    }
    for (const int unknown : {0, 99, 1220, 999})
        EXPECT_EQ(MergFieldOf(unknown), nullptr) << unknown;
    // MergFieldOf finds 221 above because it covers the read-only rows too; a layout's own find
    // does not.
    EXPECT_EQ(MergLayoutOf(3)->find(221), nullptr);   // read-only: never declared or written
}

TEST(MergReader, MapsValuesThroughTheFilesOwnDeclarations) {
    // A file that declares its fields in another order, a record type it does
    // not declare, a short record and a continued line.
    const std::string text =
        "10~5~4~node\n"
        "21~2~157~151\n"
        "2~/data/x~\\\n7\n"
        "36~disk model~3\n"
        "21~4~251~252\n"
        "4~3\n";
    DiMergFile file;
    std::string error;
    ASSERT_TRUE(MergReadText(text, &file, &error)) << error;
    // The header and the two declarations are not kept as records, which leaves types 2, 36 and 4.
    ASSERT_EQ(file.records.size(), 3u);
    // The declaration puts 157 before 151, so the value after the continuation, 7, belongs to 151.
    EXPECT_EQ(file.records[0].integer(151), 7);
    EXPECT_EQ(file.records[0].text(157), "/data/x");
    // A continued record has the number of its first physical line.
    EXPECT_EQ(file.records[0].line, 3);
    EXPECT_EQ(file.records[1].type, 36);
    // An undeclared type is no error: its record is kept, but with no identifiers, so lookups in
    // it give null.
    EXPECT_EQ(file.records[1].ids, nullptr);
    EXPECT_EQ(file.records[1].value(1), nullptr);
    EXPECT_EQ(file.records[2].integer(251), 3);
    EXPECT_EQ(file.records[2].value(252), nullptr);   // the record is short
    EXPECT_EQ(file.records[2].real(252, 0, -1.0), -1.0);
    EXPECT_EQ(file.records[2].line, 7);

    EXPECT_FALSE(MergReadText("", &file, &error));
    // A text has to open with a record of type 10; the message gives the line that breaks the
    // rule.
    EXPECT_FALSE(MergReadText("11~5~4~node\n", &file, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    // Here the declared type is not a number; in the next declaration it is the second identifier,
    // and after that the type of a data record.
    EXPECT_FALSE(MergReadText("10~5~4~n\n21~x~1\n", &file, &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(MergReadText("10~5~4~n\n21~1~104~abc\n", &file, &error));
    EXPECT_FALSE(MergReadText("10~5~4~n\nabc~1\n", &file, &error));
    EXPECT_FALSE(MergReadFile("/no/such/file.merg", &file, &error));
    EXPECT_TRUE(MergValueIsKind("-12", MergKind::Int));
    EXPECT_FALSE(MergValueIsKind("1.5", MergKind::Int));
    EXPECT_TRUE(MergValueIsKind("1.500000", MergKind::Real));
    // An empty value is not a number, so a numeric field left blank fails the kind check.
    EXPECT_FALSE(MergValueIsKind("", MergKind::Real));
}
