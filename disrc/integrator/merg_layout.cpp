// The MERG layout tables (di_merg_layout.h): one table per record type, in the
// order of their declarations, and the reader that maps a file's
// values to field identifiers through its declarations.
#include "di_merg_layout.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "di_model.h"

namespace {

// Describes each record type as a row table and parses MERG text into records whose values are
// looked up by field identifier. MergReadFile loads the bytes and passes them to MergReadText,
// which joins continued lines, checks the header, then stores declarations and data records in the
// order they appear. A record's identifiers come from the declaration read before it in the same
// text, not from the tables here, so a file may order its fields differently. The tables serve the
// layout queries: widths, declared identifiers, and lookup by type or by identifier. Numbers are
// converted when a value is asked for, apart from the record types, versions and identifiers
// needed while reading.
constexpr MergKind kInt = MergKind::Int;
constexpr MergKind kReal = MergKind::Real;
constexpr MergKind kText = MergKind::Text;
// The break column has no effect on reading: the reader joins lines wherever a '\' ends one,
// whatever the row says.
constexpr MergBreak kNone = MergBreak::None;
constexpr MergBreak kBefore = MergBreak::BeforeSeparator;
constexpr MergBreak kAfter = MergBreak::AfterSeparator;

// Offset and size of a model record's member (an array's element for
// `member[i]`).
#define MERG_AT(Rec, member) offsetof(Rec, member), sizeof(Rec::member)

// Row order is the declaration order, because declared_ids() walks the rows as they stand.
// Identifiers therefore need not ascend: 119 comes between 114 and 117 here. Sorting the rows
// would change the position of every value that follows a moved one.
constexpr MergField merg_fid_fields[] = {
    {104, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, fid_format)},
    {105, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_dc)},
    {106, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_cpu)},
    {107, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_server)},
    {108, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_disk)},
    {109, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_diskset)},
    {110, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_adapter)},
    {111, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_process)},
    {112, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, n_image)},
    {113, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, image_flag)},
    {114, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, fid_spare)},
    {119, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergFidRec, elapsed)},
    {117, kText, 1, kNone, MergFrom::Text, MERG_AT(MergFidRec, os_word), 16},
    {118, kText, 1, kNone, MergFrom::Text, MERG_AT(MergFidRec, os_type_text), 16},
    {120, kText, 1, kAfter, MergFrom::Text, MERG_AT(MergFidRec, fid_text_a), 32},
    {121, kText, 1, kNone, MergFrom::Text, MERG_AT(MergFidRec, fid_text_b), 32},
};

// Counters a reader accepts after 114 that the writer does not write.
constexpr MergField merg_fid_read_only[] = {
    {115, kInt, 1, kNone, MergFrom::None, 0, 0},
    {116, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// Each row gives identifier, kind, repeat count, break, source, then the offset and size of the
// record member. Text rows add one more number at the end. Offset and size must match the member
// type that the source column names, since the offset alone carries no type.
constexpr MergField merg_dc_fields[] = {
    {151, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDcRec, samples)},
    {152, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDcRec, dc_word_a)},
    {153, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDcRec, dc_word_b)},
    {154, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDcRec, dc_word_c)},
    {155, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDcRec, dc_word_d)},
    {156, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDcRec, collector_name), 32},
    {157, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDcRec, data_file), 256},
};

// Identifiers 181 to 196 follow legacy_rates[0] to [15], so the index is the identifier less 181.
// Row 197 has no member behind it, yet it has to stay: it holds a position in the declaration, and
// without it the text fields from 198 on would each move one place. The gap between 219 and 222 is
// covered by the read-only table that follows.
constexpr MergField merg_host_fields[] = {
    {171, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_word_a)},
    {172, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_word_b)},
    {173, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_word_c)},
    {174, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, os_code)},
    {175, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rate_a)},
    {176, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rate_b)},
    {177, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, mem_free)},
    {178, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, mem_inactive)},
    {179, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rate_c)},
    {180, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rate_d)},
    {181, kReal, 1, kAfter, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[0])},
    {182, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[1])},
    {183, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[2])},
    {184, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[3])},
    {185, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[4])},
    {186, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[5])},
    {187, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[6])},
    {188, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[7])},
    {189, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[8])},
    {190, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[9])},
    {191, kReal, 1, kAfter, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[10])},
    {192, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[11])},
    {193, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[12])},
    {194, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[13])},
    {195, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[14])},
    {196, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, legacy_rates[15])},
    {197, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {198, kText, 1, kAfter, MergFrom::Text, MERG_AT(MergHostRec, cpu_type), 32},
    {199, kText, 1, kNone, MergFrom::Text, MERG_AT(MergHostRec, host_text_a), 8},
    {200, kText, 1, kNone, MergFrom::Text, MERG_AT(MergHostRec, os_name), 32},
    {201, kText, 1, kNone, MergFrom::Text, MERG_AT(MergHostRec, os_version), 16},
    {202, kText, 1, kNone, MergFrom::Text, MERG_AT(MergHostRec, host_text_b), 32},
    {203, kText, 1, kNone, MergFrom::Text, MERG_AT(MergHostRec, full_node_name), 32},
    {204, kText, 1, kNone, MergFrom::Text, MERG_AT(MergHostRec, node_name), 32},
    {205, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_counts[0])},
    {206, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_counts[1])},
    {207, kInt, 1, kAfter, MergFrom::I64, MERG_AT(MergHostRec, host_counts[2])},
    {208, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_counts[3])},
    {209, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_counts[4])},
    {210, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, host_counts[5])},
    {211, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergHostRec, mem_pages)},
    {212, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rates_b[0])},
    {213, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rates_b[1])},
    {214, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rates_b[2])},
    {215, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rates_b[3])},
    {216, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, mem_paged)},
    {217, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, mem_active_total)},
    {218, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rates_c[0])},
    {219, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, host_rates_c[1])},
    {222, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, mem_active)},
    {223, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, mem_buffer_cache)},
    {224, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, page_size)},
    {225, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, read_hit_ratio)},
    {226, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergHostRec, write_hit_ratio)},
};

// Two OpenVMS node figures a reader accepts that the writer does not write.
constexpr MergField merg_host_read_only[] = {
    {220, kReal, 1, kNone, MergFrom::None, 0, 0},
    {221, kReal, 1, kNone, MergFrom::None, 0, 0},
};

// Row 260 takes up a position without a model member, between user at 259 and nice at 261. Several
// members have neutral names, so the identifier is the dependable key when matching a row to a
// value in a file.
constexpr MergField merg_cpu_fields[] = {
    {251, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergCpuRec, cpu_id)},
    {252, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, idle)},
    {253, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, interrupt)},
    {254, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, system)},
    {255, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_zero_a)},
    {256, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_zero_b)},
    {257, kReal, 1, kAfter, MergFrom::F64, MERG_AT(MergCpuRec, cpu_rate_a)},
    {258, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_rate_b)},
    {259, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, user)},
    {260, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {261, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, nice)},
    {262, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_rate_c)},
    {263, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_stat_a)},
    {264, kReal, 1, kAfter, MergFrom::F64, MERG_AT(MergCpuRec, cpu_stat_b)},
    {265, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_rate_d)},
    {266, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_rate_e)},
    {267, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_rate_f)},
    {268, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergCpuRec, cpu_stat_c)},
};

// The row for 288 comes first and 289 stands before 287, so that the repeated field is last.
// Identifier 287 is declared 32 times, its offset being that of the first element of attached and
// its size that of one element. The layout is therefore 8 + 32 = 40 values wide although it has 9
// rows.
constexpr MergField merg_adapter_fields[] = {
    {288, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergAdapterRec, adapter_number)},
    {281, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergAdapterRec, adapter_kind)},
    {282, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergAdapterRec, adapter_word_b)},
    {283, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergAdapterRec, adapter_word_c)},
    {284, kText, 1, kNone, MergFrom::Text, MERG_AT(MergAdapterRec, adapter_name), 16},
    {285, kText, 1, kNone, MergFrom::Text, MERG_AT(MergAdapterRec, adapter_model), 64},
    {286, kText, 1, kNone, MergFrom::Text, MERG_AT(MergAdapterRec, adapter_type), 8},
    {289, kText, 1, kNone, MergFrom::Text, MERG_AT(MergAdapterRec, adapter_text), 64},
    {287, kText, 32, kNone, MergFrom::Text, MERG_AT(MergAdapterRec, attached[0]), 32},
};

// Row 305 is marked Derived with offset and size 0, so its value cannot be fetched from the record
// through the row. Code that walks the rows must look at the source column before it uses an
// offset, as 0 is also the valid offset of a first member.
constexpr MergField merg_server_fields[] = {
    {301, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergServerRec, server_number)},
    {302, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergServerRec, server_word_a)},
    {303, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergServerRec, server_word_b)},
    {304, kText, 1, kNone, MergFrom::Text, MERG_AT(MergServerRec, server_type), 64},
    {305, kText, 1, kNone, MergFrom::Derived, 0, 0, 32},
    {306, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergServerRec, adapter_number)},
    {307, kText, 1, kNone, MergFrom::Text, MERG_AT(MergServerRec, server_text), 64},
};

// There is no row for disk_words[4]. Up to 337 the index is the identifier less 334, and from 338
// on it is the identifier less 333, so 337 is element 3 and 338 is element 5. Identifier 343 is
// declared twice starting at disk_words[10], which makes the layout 31 values wide with 30 rows.
constexpr MergField merg_disk_fields[] = {
    {321, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, io_total)},
    {322, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, pf_io)},
    {323, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, reads_total)},
    {324, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, service_sum)},
    {325, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, busy_sum)},
    {326, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, xfer_size)},
    {327, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, pf_xfer_size)},
    {328, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergDiskRec, samples)},
    {329, kInt, 1, kAfter, MergFrom::I64, MERG_AT(MergDiskRec, disk_word_a)},
    {330, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_word_b)},
    {331, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_number)},
    {332, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, server_number)},
    {333, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_type)},
    {334, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[0])},
    {335, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[1])},
    {336, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[2])},
    {337, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[3])},
    {338, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[5])},
    {339, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[6])},
    {340, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[7])},
    {341, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[8])},
    {342, kInt, 1, kNone, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[9])},
    {343, kInt, 2, kAfter, MergFrom::I64, MERG_AT(MergDiskRec, disk_words[10])},
    {344, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDiskRec, disk_text_a), 8},
    {345, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDiskRec, disk_name), 64},
    {346, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDiskRec, disk_desc_a), 64},
    {347, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDiskRec, disk_text_b), 16},
    {348, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDiskRec, disk_text_c), 16},
    {349, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDiskRec, disk_text_d), 32},
    {350, kText, 1, kNone, MergFrom::Text, MERG_AT(MergDiskRec, disk_desc_b), 64},
};

// Rows marked None name no model member, but they count in width() and declared_ids() like the
// others.
constexpr MergField merg_diskset_fields[] = {
    {371, kInt, 1, kNone, MergFrom::None, 0, 0},
    {372, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// The number, 651, is declared before the text, 650, so the positions run against the order of the
// identifiers. Neither row has a member offset.
constexpr MergField merg_image_name_fields[] = {
    {651, kInt, 1, kNone, MergFrom::Derived, 0, 0},
    {650, kText, 1, kNone, MergFrom::Derived, 0, 0, 64},
};

// The OpenVMS process record (vPROC) is the first kVmsProcRows rows.
constexpr MergField merg_proc_fields[] = {
    {401, kInt, 1, kNone, MergFrom::I32, MERG_AT(MergProcRec, pid)},
    {402, kInt, 1, kNone, MergFrom::I32, MERG_AT(MergProcRec, proc_number)},
    {403, kInt, 1, kNone, MergFrom::Zero, 0, 0},
    {404, kInt, 1, kNone, MergFrom::I32, MERG_AT(MergProcRec, proc_spare)},
    {405, kInt, 1, kNone, MergFrom::Derived, 0, 0},
    {406, kInt, 1, kNone, MergFrom::Zero, 0, 0},
    {407, kInt, 1, kNone, MergFrom::Zero, 0, 0},
    {408, kInt, 1, kNone, MergFrom::Zero, 0, 0},
    {409, kReal, 1, kBefore, MergFrom::WordsReal, MERG_AT(MergProcRec, proc_words[0])},
    {410, kReal, 1, kNone, MergFrom::WordsReal, MERG_AT(MergProcRec, proc_words[2])},
    {411, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, weight)},
    {412, kReal, 1, kNone, MergFrom::WordsReal, MERG_AT(MergProcRec, proc_words_b[0])},
    {413, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, elapsed_ms)},
    {414, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, cpu_seconds)},
    {415, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rate_b)},
    {416, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, io_total)},
    {417, kReal, 1, kAfter, MergFrom::F64, MERG_AT(MergProcRec, pf_total)},
    {418, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rate_a)},
    {419, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, priority_sum)},
    {420, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, vss)},
    {421, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {422, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {423, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {424, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, rss)},
    {425, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {426, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {427, kText, 1, kBefore, MergFrom::Zero, 0, 0, 16},
    {428, kText, 1, kNone, MergFrom::Text, MERG_AT(MergProcRec, group_name), 16},
    {429, kInt, 17, kNone, MergFrom::Zero, 0, 0},
    {430, kInt, 1, kNone, MergFrom::I32, MERG_AT(MergProcRec, ppid)},
    {431, kText, 1, kNone, MergFrom::Text, MERG_AT(MergProcRec, user_name), 32},
    {455, kText, 1, kNone, MergFrom::Derived, 0, 0, 256},
    {432, kInt, 1, kNone, MergFrom::I32, MERG_AT(MergProcRec, intervals)},
    {433, kReal, 1, kBefore, MergFrom::F64, MERG_AT(MergProcRec, cpu_time)},
    {434, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rate_c)},
    {435, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, faults)},
    {436, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, page_ins)},
    {437, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, page_outs)},
    {438, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates[0])},
    {439, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates[1])},
    {440, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates[2])},
    {441, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates[3])},
    {442, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates[4])},
    {443, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates[5])},
    {444, kReal, 1, kAfter, MergFrom::F64, MERG_AT(MergProcRec, proc_zero_a)},
    {445, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_zero_b)},
    {446, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, io_count)},
    {447, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, bytes)},
    {448, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, read_hits)},
    {449, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, read_misses)},
    {450, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates_b[0])},
    {451, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates_b[1])},
    {452, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates_b[2])},
    {453, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates_b[3])},
    {454, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, proc_rates_b[4])},
    {424, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, rss)},
    {420, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, vss)},
    {456, kInt, 1, kBefore, MergFrom::Derived, 0, 0},
    {457, kInt, 1, kNone, MergFrom::Derived, 0, 0},
    {458, kInt, 1, kNone, MergFrom::Zero, 0, 0, 32},
    {459, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, sys_cpu)},
    {460, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, user_cpu)},
    {461, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergProcRec, first_seen)},
};

// The first 33 rows end with identifier 432. A row added or removed at or above that one means
// changing this count too, or the OpenVMS layout would gain or lose a field at its end. Those rows
// make 49 values, because 429 repeats 17 times; the full table has 63 rows and 79 values.
// Identifiers 424 and 420 occur again below the cut, so they have a second occurrence in the full
// layout only.
constexpr std::size_t kVmsProcRows = 33;

// Identifier 477 is declared second, ahead of 471. The rows for 470, 477 and 478 are Derived and
// the one for 474 is Zero, so these four have no offset into MergPpdRec.
constexpr MergField merg_ppd_fields[] = {
    {470, kInt, 1, kNone, MergFrom::Derived, 0, 0},
    {477, kInt, 1, kNone, MergFrom::Derived, 0, 0},
    {471, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergPpdRec, io_count)},
    {472, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergPpdRec, pf_io)},
    {473, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergPpdRec, reads)},
    {474, kReal, 1, kNone, MergFrom::Zero, 0, 0},
    {475, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergPpdRec, xfer_bytes)},
    {476, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergPpdRec, xfer_size)},
    {478, kInt, 1, kNone, MergFrom::Derived, 0, 0},
};

// The five tables from here to merg_pwrk_rt_fields belong to types 31 to 35, which
// MergDeclaredLayouts includes only when asked for OpenVMS. Their rows are all marked None, so
// they describe positions and kinds and tie nothing to a model record.
constexpr MergField merg_pwrk_cache_fields[] = {
    {831, kInt, 1, kNone, MergFrom::None, 0, 0},
    {832, kInt, 1, kNone, MergFrom::None, 0, 0},
    {833, kInt, 1, kNone, MergFrom::None, 0, 0},
    {834, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// Identifier 802 is the single text field here; the other 18 rows are integers.
constexpr MergField merg_pwrk_client_fields[] = {
    {801, kInt, 1, kNone, MergFrom::None, 0, 0},
    {802, kText, 1, kNone, MergFrom::None, 0, 0, 32},
    {803, kInt, 1, kNone, MergFrom::None, 0, 0},
    {804, kInt, 1, kNone, MergFrom::None, 0, 0},
    {805, kInt, 1, kNone, MergFrom::None, 0, 0},
    {806, kInt, 1, kNone, MergFrom::None, 0, 0},
    {807, kInt, 1, kNone, MergFrom::None, 0, 0},
    {808, kInt, 1, kNone, MergFrom::None, 0, 0},
    {809, kInt, 1, kNone, MergFrom::None, 0, 0},
    {810, kInt, 1, kNone, MergFrom::None, 0, 0},
    {811, kInt, 1, kNone, MergFrom::None, 0, 0},
    {812, kInt, 1, kNone, MergFrom::None, 0, 0},
    {813, kInt, 1, kNone, MergFrom::None, 0, 0},
    {814, kInt, 1, kNone, MergFrom::None, 0, 0},
    {815, kInt, 1, kNone, MergFrom::None, 0, 0},
    {816, kInt, 1, kNone, MergFrom::None, 0, 0},
    {817, kInt, 1, kNone, MergFrom::None, 0, 0},
    {818, kInt, 1, kNone, MergFrom::None, 0, 0},
    {819, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// Five integers, 841 to 845, each declared once, so a value's position is its identifier less 841.
constexpr MergField merg_pwrk_wkld_fields[] = {
    {841, kInt, 1, kNone, MergFrom::None, 0, 0},
    {842, kInt, 1, kNone, MergFrom::None, 0, 0},
    {843, kInt, 1, kNone, MergFrom::None, 0, 0},
    {844, kInt, 1, kNone, MergFrom::None, 0, 0},
    {845, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// Eight integers, 851 to 858, in ascending order without gaps.
constexpr MergField merg_pwrk_queue_fields[] = {
    {851, kInt, 1, kNone, MergFrom::None, 0, 0},
    {852, kInt, 1, kNone, MergFrom::None, 0, 0},
    {853, kInt, 1, kNone, MergFrom::None, 0, 0},
    {854, kInt, 1, kNone, MergFrom::None, 0, 0},
    {855, kInt, 1, kNone, MergFrom::None, 0, 0},
    {856, kInt, 1, kNone, MergFrom::None, 0, 0},
    {857, kInt, 1, kNone, MergFrom::None, 0, 0},
    {858, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// A run of 36 integers, 861 to 896, without gaps or repeats: the position of a value is its
// identifier less 861.
constexpr MergField merg_pwrk_rt_fields[] = {
    {861, kInt, 1, kNone, MergFrom::None, 0, 0},
    {862, kInt, 1, kNone, MergFrom::None, 0, 0},
    {863, kInt, 1, kNone, MergFrom::None, 0, 0},
    {864, kInt, 1, kNone, MergFrom::None, 0, 0},
    {865, kInt, 1, kNone, MergFrom::None, 0, 0},
    {866, kInt, 1, kNone, MergFrom::None, 0, 0},
    {867, kInt, 1, kNone, MergFrom::None, 0, 0},
    {868, kInt, 1, kNone, MergFrom::None, 0, 0},
    {869, kInt, 1, kNone, MergFrom::None, 0, 0},
    {870, kInt, 1, kNone, MergFrom::None, 0, 0},
    {871, kInt, 1, kNone, MergFrom::None, 0, 0},
    {872, kInt, 1, kNone, MergFrom::None, 0, 0},
    {873, kInt, 1, kNone, MergFrom::None, 0, 0},
    {874, kInt, 1, kNone, MergFrom::None, 0, 0},
    {875, kInt, 1, kNone, MergFrom::None, 0, 0},
    {876, kInt, 1, kNone, MergFrom::None, 0, 0},
    {877, kInt, 1, kNone, MergFrom::None, 0, 0},
    {878, kInt, 1, kNone, MergFrom::None, 0, 0},
    {879, kInt, 1, kNone, MergFrom::None, 0, 0},
    {880, kInt, 1, kNone, MergFrom::None, 0, 0},
    {881, kInt, 1, kNone, MergFrom::None, 0, 0},
    {882, kInt, 1, kNone, MergFrom::None, 0, 0},
    {883, kInt, 1, kNone, MergFrom::None, 0, 0},
    {884, kInt, 1, kNone, MergFrom::None, 0, 0},
    {885, kInt, 1, kNone, MergFrom::None, 0, 0},
    {886, kInt, 1, kNone, MergFrom::None, 0, 0},
    {887, kInt, 1, kNone, MergFrom::None, 0, 0},
    {888, kInt, 1, kNone, MergFrom::None, 0, 0},
    {889, kInt, 1, kNone, MergFrom::None, 0, 0},
    {890, kInt, 1, kNone, MergFrom::None, 0, 0},
    {891, kInt, 1, kNone, MergFrom::None, 0, 0},
    {892, kInt, 1, kNone, MergFrom::None, 0, 0},
    {893, kInt, 1, kNone, MergFrom::None, 0, 0},
    {894, kInt, 1, kNone, MergFrom::None, 0, 0},
    {895, kInt, 1, kNone, MergFrom::None, 0, 0},
    {896, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// Identifiers 524, 525 and 526 are used twice in one record, so a lookup needs the occurrence as
// well. Occurrence 0 of 524 is osis_values[4], and occurrences 1 to 32 are the osis_list_a block.
// Occurrence 0 of 525 is osis_values[5] and occurrence 1 is osis_tail[0]. With both blocks of 32
// the width is 7 + 32 + 2 + 32 = 73. find(524) gives the first of its rows, the one with a count
// of 1.
constexpr MergField merg_osi_session_fields[] = {
    {520, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_values[0])},
    {521, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_values[1])},
    {522, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_values[2])},
    {523, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_values[3])},
    {524, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_values[4])},
    {525, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_values[5])},
    {526, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_values[6])},
    {524, kReal, 32, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_list_a[0])},
    {525, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_tail[0])},
    {526, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_tail[1])},
    {527, kReal, 32, kNone, MergFrom::F64, MERG_AT(MergOsiSessionRec, osis_list_b[0])},
};

// The array index is the identifier less 540 throughout, so 556 is osit_values[16].
constexpr MergField merg_osi_transport_fields[] = {
    {540, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[0])},
    {541, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[1])},
    {542, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[2])},
    {543, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[3])},
    {544, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[4])},
    {545, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[5])},
    {546, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[6])},
    {547, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[7])},
    {548, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[8])},
    {549, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[9])},
    {550, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[10])},
    {551, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[11])},
    {552, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[12])},
    {553, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[13])},
    {554, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[14])},
    {555, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[15])},
    {556, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiTransportRec, osit_values[16])},
};

// The array index is the identifier less 570, from osin_values[0] up to osin_values[20] at 590.
constexpr MergField merg_osi_network_fields[] = {
    {570, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[0])},
    {571, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[1])},
    {572, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[2])},
    {573, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[3])},
    {574, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[4])},
    {575, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[5])},
    {576, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[6])},
    {577, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[7])},
    {578, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[8])},
    {579, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[9])},
    {580, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[10])},
    {581, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[11])},
    {582, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[12])},
    {583, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[13])},
    {584, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[14])},
    {585, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[15])},
    {586, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[16])},
    {587, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[17])},
    {588, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[18])},
    {589, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[19])},
    {590, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiNetworkRec, osin_values[20])},
};

// Five values, with the identifier less 600 as the array index.
constexpr MergField merg_osi_data_link_fields[] = {
    {600, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiDataLinkRec, osidl_values[0])},
    {601, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiDataLinkRec, osidl_values[1])},
    {602, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiDataLinkRec, osidl_values[2])},
    {603, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiDataLinkRec, osidl_values[3])},
    {604, kReal, 1, kNone, MergFrom::F64, MERG_AT(MergOsiDataLinkRec, osidl_values[4])},
};

// The text row gives no final number, unlike the other text rows in these tables, so the field
// keeps the default that MergField sets for it.
constexpr MergField merg_image_array_fields[] = {
    {670, kInt, 1, kNone, MergFrom::None, 0, 0},
    {671, kInt, 1, kNone, MergFrom::None, 0, 0},
    {672, kText, 1, kNone, MergFrom::None, 0, 0},
};

// Rows 701 to 729 match 401 to 429 of the process table in kind and repeat count: eight integers,
// eighteen reals, two texts, then an integer declared 17 times. The difference is that nothing
// here is tied to a model member. The width is 28 + 17 = 45.
constexpr MergField merg_image_stat_fields[] = {
    {701, kInt, 1, kNone, MergFrom::None, 0, 0},
    {702, kInt, 1, kNone, MergFrom::None, 0, 0},
    {703, kInt, 1, kNone, MergFrom::None, 0, 0},
    {704, kInt, 1, kNone, MergFrom::None, 0, 0},
    {705, kInt, 1, kNone, MergFrom::None, 0, 0},
    {706, kInt, 1, kNone, MergFrom::None, 0, 0},
    {707, kInt, 1, kNone, MergFrom::None, 0, 0},
    {708, kInt, 1, kNone, MergFrom::None, 0, 0},
    {709, kReal, 1, kNone, MergFrom::None, 0, 0},
    {710, kReal, 1, kNone, MergFrom::None, 0, 0},
    {711, kReal, 1, kNone, MergFrom::None, 0, 0},
    {712, kReal, 1, kNone, MergFrom::None, 0, 0},
    {713, kReal, 1, kNone, MergFrom::None, 0, 0},
    {714, kReal, 1, kNone, MergFrom::None, 0, 0},
    {715, kReal, 1, kNone, MergFrom::None, 0, 0},
    {716, kReal, 1, kNone, MergFrom::None, 0, 0},
    {717, kReal, 1, kNone, MergFrom::None, 0, 0},
    {718, kReal, 1, kNone, MergFrom::None, 0, 0},
    {719, kReal, 1, kNone, MergFrom::None, 0, 0},
    {720, kReal, 1, kNone, MergFrom::None, 0, 0},
    {721, kReal, 1, kNone, MergFrom::None, 0, 0},
    {722, kReal, 1, kNone, MergFrom::None, 0, 0},
    {723, kReal, 1, kNone, MergFrom::None, 0, 0},
    {724, kReal, 1, kNone, MergFrom::None, 0, 0},
    {725, kReal, 1, kNone, MergFrom::None, 0, 0},
    {726, kReal, 1, kNone, MergFrom::None, 0, 0},
    {727, kText, 1, kNone, MergFrom::None, 0, 0, 16},
    {728, kText, 1, kNone, MergFrom::None, 0, 0, 16},
    {729, kInt, 17, kNone, MergFrom::None, 0, 0},
};

// Follows merg_ppd_fields row by row with 300 added to the identifier, including the early place
// of 777, which corresponds to 477.
constexpr MergField merg_image_ddest_fields[] = {
    {770, kInt, 1, kNone, MergFrom::None, 0, 0},
    {777, kInt, 1, kNone, MergFrom::None, 0, 0},
    {771, kReal, 1, kNone, MergFrom::None, 0, 0},
    {772, kReal, 1, kNone, MergFrom::None, 0, 0},
    {773, kReal, 1, kNone, MergFrom::None, 0, 0},
    {774, kReal, 1, kNone, MergFrom::None, 0, 0},
    {775, kReal, 1, kNone, MergFrom::None, 0, 0},
    {776, kReal, 1, kNone, MergFrom::None, 0, 0},
    {778, kInt, 1, kNone, MergFrom::None, 0, 0},
};

// The planner's device-type record: written by the planner's device-type
// form, never by the analyzer.
constexpr MergField merg_device_type_fields[] = {
    {950, kText, 1, kNone, MergFrom::None, 0, 0, 64},
    {951, kText, 1, kNone, MergFrom::None, 0, 0, 16},
    {952, kText, 1, kNone, MergFrom::None, 0, 0, 16},
    {953, kText, 1, kNone, MergFrom::None, 0, 0, 128},
    {954, kText, 1, kNone, MergFrom::None, 0, 0, 128},
};

#undef MERG_AT

// The order of the rows matters twice. MergDeclaredLayouts returns the layouts in this order,
// which is not the order of the type numbers: 20 stands before 8, and 32 before 31. MergFieldOf
// also scans in this order, so an identifier used in two layouts would be credited to the earlier
// one. Type numbers must stay unique, since MergLayoutOf stops at the first match. Rows with three
// entries leave read_only at its default.
constexpr MergLayout merg_layouts[] = {
    {1, "FIDRecord", merg_fid_fields, merg_fid_read_only},
    {2, "DCRecord", merg_dc_fields},
    {3, "HOSTRecord", merg_host_fields, merg_host_read_only},
    {4, "CPURecord", merg_cpu_fields},
    {5, "ADAPRecord", merg_adapter_fields},
    {6, "SERVRecord", merg_server_fields},
    {7, "DISKRecord", merg_disk_fields},
    {9, "DSETRecord", merg_diskset_fields},
    {20, "IMGIDRecord", merg_image_name_fields},
    {8, "uPROCRecord", merg_proc_fields},
    {23, "DDESTRecord", merg_ppd_fields},
    {32, "PWRKCacheRecord", merg_pwrk_cache_fields},
    {31, "PWRKClientRecord", merg_pwrk_client_fields},
    {33, "PWRKWkldRecord", merg_pwrk_wkld_fields},
    {34, "PWRKQueueRecord", merg_pwrk_queue_fields},
    {35, "PWRKRTRecord", merg_pwrk_rt_fields},
    {25, "OSISRecord", merg_osi_session_fields},
    {26, "OSITRecord", merg_osi_transport_fields},
    {27, "OSINRecord", merg_osi_network_fields},
    {28, "OSIDLRecord", merg_osi_data_link_fields},
    {22, "IMGIDARRYRecord", merg_image_array_fields},
    {29, "IMGSTATRecord", merg_image_stat_fields},
    {30, "IMGDDESTRecord", merg_image_ddest_fields},
    {36, "DEVTYPERecord", merg_device_type_fields},
};

// A view of the leading rows of the process table, not a copy, so a field pointer obtained through
// it equals the one obtained through uPROCRecord. It shares type 8 with that layout and is
// therefore kept out of merg_layouts, where a lookup by type could reach just one of the two.
constexpr MergLayout merg_vms_proc_layout{8, "vPROCRecord",
                                          std::span<const MergField>(merg_proc_fields).first(kVmsProcRows)};

// The bounds are inclusive and cover the five PWRK layouts. A new type given a number in this
// range would drop out of the declarations for other systems.
bool merg_is_vms_only(int type) { return type >= 31 && type <= 35; }
// Declared by the planner's device-type form when it appends records.
bool merg_is_planners(int type) { return type == 36; }

// --- Reading ------------------------------------------------------------------

// Logical records of the text: physical lines joined where one ends in '\'
// (the '\' and the line end dropped), each with the line it starts on.
struct MergLine {
    std::string text;
    int line;
};

std::vector<MergLine> merg_logical_lines(const std::string &text) {
    std::vector<MergLine> lines;
    std::string current;
    int number = 0, first = 1;
    bool open = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line may lack a line end. Its end is then the size of the text, and moving one
        // past it ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string physical = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // The '\r' has to go before the test for '\'. In text with CR LF line ends the '\' would
        // otherwise not be the last character, and the continuation would be missed.
        if (!physical.empty() && physical.back() == '\r') physical.pop_back();
        // While a continuation is open the starting number is left alone, so the record keeps the
        // number of its first line.
        if (!open) first = number;
        if (!physical.empty() && physical.back() == '\\') {
            physical.pop_back();
            current += physical;
            open = true;
            continue;
        }
        current += physical;
        open = false;
        // An empty line after a continued one closes the record: "a\", an empty line and "b" give
        // the two records "a" and "b".
        if (!current.empty()) lines.push_back({current, first});
        current.clear();
    }
    // Reached with text left over when the final line ended in '\' and nothing followed. What was
    // collected is still delivered as a record.
    if (!current.empty()) lines.push_back({current, first});
    return lines;
}

// Splits at each '~' and keeps empty words, because the position of a word decides which field it
// belongs to: "8~~5" gives "8", "" and "5". A '~' at the end adds one empty word. The result has
// at least one element even for an empty record, and MergReadText relies on this when it reads the
// first word without checking the size.
std::vector<std::string> merg_split(const std::string &record) {
    std::vector<std::string> values;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = record.find('~', at);
        values.push_back(record.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return values;
}

// A word of a number holds the number alone: it ends where the word ends,
// and whatever else the word holds (blanks before it, a NUL byte after it,
// which would end the C text early) makes the word no number.
bool merg_number_word(const std::string &text) {
    // strtoll and strtod skip leading white space by themselves, so the first character is tested
    // here. Trailing characters are caught by the callers, which compare the stop position with
    // the end of the word.
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text.front()));
}

// Accepts a decimal integer with an optional sign that fills the whole word. "12x" and "12.0" fail
// because parsing stops early, and a number too large for long long fails through errno. On
// failure *value is left as it was, so callers may preset it.
bool merg_integer(const std::string &text, long long *value) {
    if (!merg_number_word(text)) return false;
    // A successful strtoll does not clear errno, so an error left by an earlier call would
    // otherwise make a good number fail.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The stop position is compared with the string's own size, not with the terminating NUL. A
    // word with a NUL inside it stops short of that size and is refused.
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    *value = v;
    return true;
}

// Applies the same whole-word rule to reals. "1e3" gives 1000, while "1e999" is refused as out of
// range. strtod also understands words such as "inf" and "nan", and the isfinite test turns those
// away, so a caller that gets true has a finite number. *value is written on success only.
bool merg_real(const std::string &text, double *value) {
    if (!merg_number_word(text)) return false;
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::string merg_where(int line) { return "line " + std::to_string(line); }

}  // namespace

// Counts values, not rows: a row with a count of 32 adds 32. The read-only fields are left out, so
// a record that carries them has more values than this.
int MergLayout::width() const {
    int n = 0;
    for (const MergField &f : fields) n += f.count;
    return n;
}

// Repeats each identifier as often as its count, so the result has width() entries and entry i
// names the value at position i. For the adapter layout that is 288, 281 and so on, ending in 32
// copies of 287.
std::vector<int> MergLayout::declared_ids() const {
    std::vector<int> ids;
    for (const MergField &f : fields) ids.insert(ids.end(), static_cast<std::size_t>(f.count), f.id);
    return ids;
}

// Returns the first row with the identifier and does not look in read_only. On the HOSTRecord
// layout find(220) is therefore null, while MergFieldOf(220) does find the field.
const MergField *MergLayout::find(int id) const {
    for (const MergField &f : fields)
        if (f.id == id) return &f;
    return nullptr;
}

// The vms flag matters for type 8 alone. Types 31 to 35 are found whatever the flag says, and so
// is the planner's type 36; leaving those out is done by MergDeclaredLayouts. The result points to
// static data and must not be freed. An unknown type gives null.
const MergLayout *MergLayoutOf(int type, bool vms) {
    if (type == 8 && vms) return &merg_vms_proc_layout;
    for (const MergLayout &layout : merg_layouts)
        if (layout.type == type) return &layout;
    return nullptr;
}

// Finds an identifier without knowing its record type, by binary search in an index built on the
// first call. Read-only fields are included. When the identifier is unknown the result is null and
// *type keeps its old value; type itself may be null if the caller does not need it.
const MergField *MergFieldOf(int id, int *type) {
    struct Entry {
        int id, type;
        const MergField *field;
    };
    // Every identifier of every layout once, sorted by identifier.
    static const std::vector<Entry> index = [] {
        std::vector<Entry> entries;
        // Each layout's own fields are taken before its read-only ones, and an identifier already
        // present is skipped. For 524, which has two rows in the OSI session table, the index thus
        // holds the row for osis_values[4]. The OpenVMS process layout needs no pass of its own,
        // because its rows are the first rows of uPROCRecord.
        for (const MergLayout &layout : merg_layouts)
            for (const auto fields : {layout.fields, layout.read_only})
                for (const MergField &f : fields)
                    if (std::none_of(entries.begin(), entries.end(), [&](const Entry &e) { return e.id == f.id; }))
                        entries.push_back({f.id, layout.type, &f});
        // The search below depends on this order. Since each identifier is entered once, no two
        // entries compare equal and the result of the sort is fully determined.
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.id < b.id; });
        return entries;
    }();
    const auto it =
        std::lower_bound(index.begin(), index.end(), id, [](const Entry &e, int key) { return e.id < key; });
    // lower_bound stops at the first identifier not less than the one sought, so a hit has to be
    // confirmed. Looking for 100 stops at 104, which is not a match.
    if (it == index.end() || it->id != id) return nullptr;
    if (type) *type = it->type;
    return it->field;
}

// Lists the layouts that the analyzer declares, in table order. Of the 24 rows, 23 remain for
// OpenVMS and 18 for other systems, where the five PWRK layouts drop out as well.
std::vector<const MergLayout *> MergDeclaredLayouts(bool vms) {
    std::vector<const MergLayout *> order;
    for (const MergLayout &layout : merg_layouts) {
        if ((merg_is_vms_only(layout.type) && !vms) || merg_is_planners(layout.type)) continue;
        // The OpenVMS process layout takes the place of uPROCRecord at the same position, so type
        // 8 appears exactly once in either list.
        order.push_back(layout.type == 8 && vms ? &merg_vms_proc_layout : &layout);
    }
    return order;
}

// Finds the position of an identifier in the record's declaration and returns the word at that
// position. Occurrences count from 0. The result is null when the record had no declaration, when
// the identifier is not declared that often, or when the record is shorter than its declaration.
// The pointer leads into values, so it lasts only as long as that vector is left unchanged.
const std::string *DiMergRecord::value(int id, int occurrence) const {
    if (!ids) return nullptr;
    int seen = 0;
    for (std::size_t i = 0; i < ids->size(); ++i) {
        if ((*ids)[i] != id) continue;
        // With identifiers 524, 525, 524 and occurrence 1, the first 524 compares 0 < 1 and is
        // passed over, leaving seen at 1. The second compares 1 < 1, which is false, so position 2
        // is returned.
        if (seen++ < occurrence) continue;
        // Values may be fewer than identifiers, because the reader does not compare the two
        // lengths.
        return i < values.size() ? &values[i] : nullptr;
    }
    return nullptr;
}

// The fallback stands for an absent value as well as for a word that is not a whole integer, such
// as an empty one or "3.5". A caller that must tell these cases apart has to use value() and
// MergParseInteger.
long long DiMergRecord::integer(int id, int occurrence, long long fallback) const {
    const std::string *v = value(id, occurrence);
    long long n = 0;
    return v && merg_integer(*v, &n) ? n : fallback;
}

// Works like integer() with the rule for reals, so "12" is accepted here and gives 12.0, whereas
// integer() would refuse "12.0".
double DiMergRecord::real(int id, int occurrence, double fallback) const {
    const std::string *v = value(id, occurrence);
    double d = 0;
    return v && merg_real(*v, &d) ? d : fallback;
}

// A missing field and a field that is present but empty both give an empty string; value() tells
// them apart by returning null for the missing one.
std::string DiMergRecord::text(int id, int occurrence) const {
    const std::string *v = value(id, occurrence);
    return v ? *v : std::string();
}

// Tests a word without keeping the number. An integer also passes as Real, but "12.0" does not
// pass as Int, and Text accepts every word, even an empty one.
bool MergValueIsKind(const std::string &text, MergKind kind) {
    long long n = 0;
    double d = 0;
    switch (kind) {
    case MergKind::Int: return merg_integer(text, &n);
    case MergKind::Real: return merg_real(text, &d);
    case MergKind::Text: return true;
    }
    // Reached only by a kind outside the three enumerators.
    return false;
}

// Lets code outside this source apply the same whole-word rule as the reader, since merg_integer
// is local to it. value must not be null, and it is untouched when the result is false.
bool MergParseInteger(const std::string &text, long long *value) { return merg_integer(text, value); }

bool MergParseReal(const std::string &text, double *value) { return merg_real(text, value); }

// Reads a header, then declarations and data records, and stops at the first malformed line with
// its number in the error. *file is reset at the start and filled as lines are read, so after a
// failure it may hold the records before the bad line; callers should rely on it only when the
// result is true. Types unknown to the layout tables are kept like the others, and neither the
// kind nor the number of values is checked here.
bool MergReadText(const std::string &text, DiMergFile *file, std::string *error) {
    std::string scratch;
    // Points a null error at a local string, so that each failure below can assign its message
    // without a test.
    if (!error) error = &scratch;
    if (!file) {
        *error = "no file record";
        return false;
    }
    *file = DiMergFile{};
    const std::vector<MergLine> lines = merg_logical_lines(text);
    // Text made up of blank lines also ends here, since blank lines yield no records. From here on
    // lines[0] exists.
    if (lines.empty()) {
        *error = "empty file: no MERG header";
        return false;
    }
    const std::vector<std::string> header = merg_split(lines[0].text);
    long long type = 0, major = 0, minor = 0;
    // Needs four words: the header type, the major and minor version, and the node. Further words
    // are ignored. The size is tested first, so the later words are not read when the header is
    // too short.
    if (header.size() < 4 || !merg_integer(header[0], &type) || type != MERG_HEADER_TYPE ||
        !merg_integer(header[1], &major) || !merg_integer(header[2], &minor)) {
        *error = merg_where(lines[0].line) + ": not a MERG header";
        return false;
    }
    file->major = static_cast<int>(major);
    file->minor = static_cast<int>(minor);
    // The node is kept as the raw word and may be empty; it is not checked like the numbers before
    // it.
    file->node = header[3];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> values = merg_split(lines[i].text);
        long long record_type = 0;
        // Every later line must begin with a number. An empty first word, as in "~5", is refused
        // here as well.
        if (!merg_integer(values[0], &record_type)) {
            *error = merg_where(lines[i].line) + ": record type \"" + values[0] + "\" is not a number";
            return false;
        }
        // A declaration consists of the declaration type, the type being declared and then its
        // field identifiers. It describes records that follow and is not itself added to
        // file->records.
        if (record_type == MERG_DECLARATION_TYPE) {
            long long declared = 0;
            if (values.size() < 2 || !merg_integer(values[1], &declared)) {
                *error = merg_where(lines[i].line) + ": declaration without a record type";
                return false;
            }
            // Each declaration gets a new list, shared by the records that refer to it. Records
            // read earlier keep the list that was in force for them when the same type is declared
            // again.
            auto ids = std::make_shared<std::vector<int>>();
            // Words 0 and 1 are the two type numbers. A declaration with nothing after them is
            // accepted and gives an empty list, so no lookup in its records finds a value.
            for (std::size_t k = 2; k < values.size(); ++k) {
                long long id = 0;
                if (!merg_integer(values[k], &id)) {
                    *error = merg_where(lines[i].line) + ": field identifier \"" + values[k] + "\" is not a number";
                    return false;
                }
                ids->push_back(static_cast<int>(id));
            }
            // Replaces the previous declaration of this type, if there was one; it does not add to
            // it.
            file->declarations[static_cast<int>(declared)] = std::move(ids);
            continue;
        }
        DiMergRecord record;
        record.type = static_cast<int>(record_type);
        record.line = lines[i].line;
        // The type word is removed so that values[i] belongs to identifier i of the declaration.
        // Without this each lookup would return the word one place too early.
        values.erase(values.begin());
        record.values = std::move(values);
        const auto found = file->declarations.find(record.type);
        // Only declarations further up in the text are known at this point. A record that comes
        // before its declaration keeps ids unset, and value() then returns null for every
        // identifier, although the raw words are still in values.
        if (found != file->declarations.end()) record.ids = found->second;
        file->records.push_back(std::move(record));
    }
    return true;
}

bool MergReadFile(const char *path, DiMergFile *file, std::string *error) {
    std::string scratch;
    // The local string is needed even when the caller wants no message, because the failure path
    // after MergReadText reads *error back.
    if (!error) error = &scratch;
    // Binary mode passes '\r' and NUL bytes through unchanged, and the text functions above deal
    // with both.
    FILE *in = path ? std::fopen(path, "rb") : nullptr;
    if (!in) {
        *error = std::string("cannot open ") + (path ? path : "(no name)") + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, so the stream is asked which it
    // was. This must happen before fclose, after which the stream can no longer be used.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    // Text read before the error is discarded and not parsed, because a cut-off file could
    // otherwise pass as a shorter valid one.
    if (failed) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    if (!MergReadText(text, file, error)) {
        *error = std::string(path) + ": " + *error;
        return false;
    }
    return true;
}
