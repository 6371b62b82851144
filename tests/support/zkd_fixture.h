// Collector data files for tests: any platform's record numbering, either
// byte order, well-formed or lying, from a few lines of test code.
//
//   vtest::ZkdFileBuilder f(ZKD_BIG_ENDIAN);
//   vtest::SolarisHead(f, {.node = "alpha", .interval = 60});
//   f.Data(vtest::SolarisLayout(7), {{701, t0}});
//   f.Data(vtest::SolarisLayout(1), {{101, 600}, {102, 300}});
//   f.Save(dir.file("wqhs_alpha_2012Feb22.zkd-1"));
//
// A class layout lists the fields of a data record in file order; the
// builder writes its header and scale records (Describe) and its data records
// (Data), filling fields a test does not name with 0 or an empty text.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zkd_context.h"
#include "zkd_format.h"

namespace vtest {

enum class ZkdWidth { I32, I64, Text };

struct ZkdField {
    int id;
    ZkdWidth width;
};

// One class of a platform: its data record type and its fields in file order.
struct ZkdClassLayout {
    int type = 0;
    std::vector<ZkdField> fields;
};

// Fields `first` to `last`, each of `width`.
struct ZkdFieldRun {
    int first, last;
    ZkdWidth width;
};

// The layout of a class whose fields are runs of consecutive ids.
ZkdClassLayout ZkdLayoutOfRuns(int type, std::initializer_list<ZkdFieldRun> runs);

// Layout of a writer's field table (type codes 0 int32, 1, 2 and 4 eight
// bytes, 3 text).
ZkdClassLayout ZkdLayoutFromTable(int type, const ClassFieldDef *table);

// A field's value: a number or a text.
struct ZkdValue {
    ZkdValue(std::int64_t v) : number(v) {}   // NOLINT: implicit on purpose
    ZkdValue(int v) : number(v) {}            // NOLINT
    ZkdValue(const char *t) : text(t), isText(true) {}   // NOLINT
    ZkdValue(std::string t) : text(std::move(t)), isText(true) {}   // NOLINT
    std::int64_t number = 0;
    std::string text;
    bool isText = false;
};

class ZkdFileBuilder {
  public:
    explicit ZkdFileBuilder(ZkdByteOrder order) : order_(order) {}

    // Payload pieces in the builder's byte order.
    std::string I32(std::int32_t v) const;
    std::string I64(std::int64_t v) const;
    // A length byte and the text (at most 255 characters).
    static std::string Text(std::string_view text);

    // A record of the type with its length computed.
    ZkdFileBuilder &Record(int type, const std::string &payload);
    // A record head that states any length, followed by the payload as given.
    ZkdFileBuilder &RecordWithLength(std::int64_t length, int type, const std::string &payload);
    ZkdFileBuilder &Bytes(const std::string &raw);

    ZkdFileBuilder &Version(std::string_view text);
    ZkdFileBuilder &Header(int type, const std::vector<int> &ids);
    ZkdFileBuilder &Scale(int type, const std::vector<int> &scales);
    // Header (100 x type) and scale (10 x type) records of a class, every
    // scale `scale`.
    ZkdFileBuilder &Describe(const ZkdClassLayout &layout, int scale = 1);
    // Header and scale records of the class under another type (a peak twin).
    ZkdFileBuilder &DescribeAs(int type, const ZkdClassLayout &layout, int scale = 1);
    // A data record of the class (or of `type`, a peak twin): named fields take
    // their values, the others 0 or "". Throws on an unknown field id.
    ZkdFileBuilder &Data(const ZkdClassLayout &layout, std::initializer_list<std::pair<int, ZkdValue>> values);
    ZkdFileBuilder &DataAs(int type, const ZkdClassLayout &layout,
                           std::initializer_list<std::pair<int, ZkdValue>> values);
    // The payload of such a record, for building damaged copies.
    std::string Payload(const ZkdClassLayout &layout, std::initializer_list<std::pair<int, ZkdValue>> values) const;

    const std::string &bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    void Truncate(std::size_t size) { bytes_.resize(size); }
    void Save(const std::string &path) const;
    ZkdByteOrder order() const { return order_; }

  private:
    ZkdByteOrder order_;
    std::string bytes_;
};

// Appends `count` interval records of `layout` whose time field `timeField`
// runs `step` seconds apart from `first`, each followed by what
// `body(file, i)` writes for dump i.
template <typename Body>
void AppendDumps(ZkdFileBuilder &file, const ZkdClassLayout &layout, int timeField, std::time_t first, int count,
                 int step, Body body) {
    for (int i = 0; i < count; ++i) {
        file.Data(layout, {{timeField, static_cast<std::int64_t>(first + i * step)}});
        body(file, i);
    }
}

// ---- Solaris collector files -------------------------------------------------

// The layout of a Solaris class by its data record type (peak twins give their
// base class's fields under their own type), as the collector writes it; the
// process record without (or with) what the collector measures beyond the
// older layouts (427 to 429, ProcessClassMeasured_SUN).
ZkdClassLayout SolarisLayout(int type);
ZkdClassLayout SolarisMeasuredProcessLayout(int type = 4);

struct SolarisHeadOptions {
    std::string version = "P730";
    std::string node = "node";
    int gmtOffset = 0;
    int summerTime = 0;
    int interval = 60;          // configuration field 514
    int peakRate = 0;           // 515
    int cpuCount = 2;
    std::int64_t memoryKB = 1048576;
    bool versionRecord = true;
    bool measuredProcesses = false;   // process records in SolarisMeasuredProcessLayout
};

// Version record, the header and scale records of every class and peak twin
// the collector writes, and the configuration record.
void SolarisHead(ZkdFileBuilder &file, const SolarisHeadOptions &options = {});

// ---- AIX and HP-UX collector files -------------------------------------------

// The layout of an AIX class by its data record type as the collector of the
// version ("P910", "P730_64", "P300", ...) writes it; peak twins give their
// base class's fields under their own type.
ZkdClassLayout AixLayout(int type, std::string_view version = "P910");
// The same for HP-UX ("P730", "P720_64", "V530", ...); type 7 is the 10.20
// network form, 11 and 22 the HP-UX 11 form.
ZkdClassLayout HpuxLayout(int type, std::string_view version = "P730");
// The data record types a version's collector writes.
std::vector<int> AixTypes(std::string_view version);
std::vector<int> HpuxTypes(std::string_view version);

struct UnixHeadOptions {
    std::string version{};      // empty: the platform's newest
    std::string node = "node";
    int gmtOffset = 0;          // 508
    int summerTime = 0;         // 512
    int interval = 60;          // 514
    int peakRate = 0;           // 515
    int cpuCount = 2;           // 506
    std::int64_t memoryKB = 1048576;   // 503
    bool versionRecord = true;
};

// Version record, the header and scale records of every class the version
// writes, and the configuration record (version text first).
void AixHead(ZkdFileBuilder &file, const UnixHeadOptions &options = {});
void HpuxHead(ZkdFileBuilder &file, const UnixHeadOptions &options = {});

// What a test writes after an interval record: the records of dump i.
using ZkdDumpBody = std::function<void(ZkdFileBuilder &file, int i)>;

// A big-endian file of the AIX or HP-UX collector saved as `path`: its head,
// then `count` dumps `step` seconds apart from `first`, each an interval
// record (type 6) and what `dump` writes.
void AixDumps(const std::string &path, std::time_t first, int count, const UnixHeadOptions &head,
              const ZkdDumpBody &dump, int step);
void HpuxDumps(const std::string &path, std::time_t first, int count, const UnixHeadOptions &head,
               const ZkdDumpBody &dump, int step);

// ---- Windows NT collector files ---------------------------------------------------

// A text file of the NT collector in `dir` (wqh_winbox_2026Dec01_1.zkd):
// node winbox, 60-second intervals of 12 samples from 1 December 2026 10:00,
// four intervals of one process (sqlservr) at 50 % user and 10 % system (its
// counters summed over the 12 samples). Answers its path.
std::string WriteNtWinboxFile(const std::string &dir);

// Every record of a context as text, one line per record, for comparing two
// readings and for messages of failed checks.
std::string ZkdDumpContext(const ZkdDataContext &ctx);

// Seconds since 1970 of a local calendar time.
std::time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace vtest
