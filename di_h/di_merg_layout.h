// The MERG file's layout: one table per record type, the one home of what
// every record carries (ARCHITECTURE "One home for each shared fact").
//
// A row is a field: its identifier, its kind, how many values it carries (an
// identifier carrying several values is declared once per value), where the
// writer breaks the physical line before it, and where the analysis model
// keeps its value. The MERG writer (merg_writer.cpp) prints the declarations
// (type 21 records) and the data records from the same rows, so the two
// cannot drift apart; the planner's MERG reader maps the values of a record
// to field identifiers through the file's own declarations (MergReadText)
// and takes each field's kind and text room from these rows (MergFieldOf).
//
// File syntax: one record per logical line, values separated by
// '~', the first value the record type; a physical line ending in '\'
// continues on the next one. The first line is the header
// "10~<major>~<minor>~<node name>". Integers are decimal, reals "%f", texts
// cut at their first line end with '~' and '\' replaced by '^'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class MergKind : unsigned char { Int, Real, Text };

// Where the writer finds a field's value in the analysis model (di_model.h).
enum class MergFrom : unsigned char {
    None,       // a record this program does not write (declared only)
    Zero,       // always 0, 0.0 or an empty text
    I64,        // a std::int64_t member at `offset` of the record
    I32,        // a std::int32_t member
    F64,        // a double member
    Text,       // a char array member of `stride` bytes
    WordsReal,  // two std::int32_t words whose eight bytes are a double
    Derived,    // worked out by the writer from the record and its context
};

// Where the writer puts "\\\n" around the separator before a field's value:
// "...\\\n~value" (BeforeSeparator) or "...~\\\nvalue" (AfterSeparator).
enum class MergBreak : unsigned char { None, BeforeSeparator, AfterSeparator };

struct MergField {
    int id;
    MergKind kind;
    int count;            // values carried; the identifier is declared once per value
    MergBreak line_break; // before the first of its values
    MergFrom from;
    std::size_t offset;   // of the first value in the model record
    std::size_t stride;   // bytes from one value to the next (a text's room)
    int room = 0;         // characters of its text a reader keeps (0: all)
};

struct MergLayout {
    int type;
    const char *name;     // the record name the declarations give ("FIDRecord")
    std::span<const MergField> fields;
    // Fields a reader accepts in a record of this type that the writer
    // neither declares nor writes (they read as 0 from its files).
    std::span<const MergField> read_only = {};

    // Values a record of this type carries (the declared identifiers).
    int width() const;
    // The identifiers as declared, each repeated once per value.
    std::vector<int> declared_ids() const;
    // The field of an identifier, or null.
    const MergField *find(int id) const;
};

// Format of the header line: "10~5~4~<node>".
inline constexpr int MERG_HEADER_TYPE = 10;
inline constexpr int MERG_FORMAT_MAJOR = 5;
inline constexpr int MERG_FORMAT_MINOR = 4;
inline constexpr int MERG_DECLARATION_TYPE = 21;

// The layout of a record type; `vms` picks the OpenVMS process layout
// (vPROC) for type 8. Null for a type no table describes.
const MergLayout *MergLayoutOf(int type, bool vms = false);
// Every layout in the order the writer declares them;
// the OpenVMS file-server types only for `vms`. Not the planner's
// device-type record 36, which the planner declares when it appends one.
std::vector<const MergLayout *> MergDeclaredLayouts(bool vms);
// The field of an identifier in whichever record type's layout holds it
// (no identifier belongs to two types; read-only fields included; the first
// row of one a table repeats), and that type in *type; null for an
// identifier no layout knows.
const MergField *MergFieldOf(int id, int *type = nullptr);

// --- Reading ------------------------------------------------------------------

// One data record: its type and its values (the type itself not among them),
// mapped to identifiers through the declaration the file gave for the type.
struct DiMergRecord {
    int type = 0;
    int line = 0;                               // physical line it starts on
    std::vector<std::string> values;
    std::shared_ptr<const std::vector<int>> ids; // null: the type was not declared

    // The value of the n-th appearance of the identifier (0 the first), or
    // null when the declaration lacks it or the record is shorter.
    const std::string *value(int id, int occurrence = 0) const;
    // The value read as the kind says; `fallback` when absent or not a
    // number of that kind.
    long long integer(int id, int occurrence = 0, long long fallback = 0) const;
    double real(int id, int occurrence = 0, double fallback = 0.0) const;
    std::string text(int id, int occurrence = 0) const;
};

struct DiMergFile {
    int major = 0, minor = 0;
    std::string node;
    std::map<int, std::shared_ptr<const std::vector<int>>> declarations;
    std::vector<DiMergRecord> records;   // data records in file order
};

// Reads the text of a MERG file. False with a message in *error (naming the
// line) when the header is missing or malformed, or a declaration names a
// type or identifier that is not a number; records of undeclared types are
// kept without identifiers.
bool MergReadText(const std::string &text, DiMergFile *file, std::string *error);
bool MergReadFile(const char *path, DiMergFile *file, std::string *error);

// True when the text is a value of the kind ("%lld", "%f", any text).
bool MergValueIsKind(const std::string &text, MergKind kind);
// The whole text read as a value of its kind: a decimal integer of the
// 64-bit range, or a finite real number (leading blanks allowed, nothing
// after the number). False, *value untouched, for anything else.
bool MergParseInteger(const std::string &text, long long *value);
bool MergParseReal(const std::string &text, double *value);
