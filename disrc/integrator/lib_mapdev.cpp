// Mapping a vendor and product text, or a numeric code, to a model of the
// device tables or the disk table, and the properties of bridge, router and
// switch models.
#include <algorithm>
#include <cstring>
#include <string>

#include "dba_reader.h"
#include "di_refdb.h"
#include "lib_codes.h"

namespace {

// Matches normalised texts against the rows of a table and returns the row's index. Both searches
// start at entry 1, so 0 is free to mean no match. The adapter and server calls share one search
// that tries the texts first and a numeric code second; disks have their own, which loads the list
// on demand and has no code to fall back on. The bridge, router and switch getters only check an
// index and read one field.
constexpr std::size_t kMapTextRoom = 127;

// text must not be null, since its length is taken first. The cut to 127 characters comes before
// the trim, so leading blanks use up part of that room.
std::string mapdev_norm(const char *text) {
    std::string copy(text, std::min(std::strlen(text), kMapTextRoom));
    return DbaTrim(DbaUpper(copy));
}

// The model has to occur inside the product text, so "ab12" is found in "XY AB12 REV 3". A blank
// model is refused because an empty string would be found in every product.
bool mapdev_product_holds(const std::string &product, const char *model) {
    if (!model) return false;
    const std::string wanted = mapdev_norm(model);
    return !wanted.empty() && product.find(wanted) != std::string::npos;
}

enum class MapdevCode { RecordNumber, Fddi, Ni };

// The first fitting row wins, so table order matters: model AB1 placed before AB12 also takes
// product AB12. A vendor that fits no row is not retried without the vendor; the code decides
// next.
int mapdev_map(const DevModelEntry *table, std::int64_t count, MapdevCode rule, int code, const char *vendor,
               const char *product) {
    // A missing table counts as empty, so no loop below indexes it.
    if (!table) count = 0;
    const bool have_vendor = vendor && *vendor;
    if (product) {
        const std::string want_product = mapdev_norm(product);
        if (have_vendor) {
            const std::string want_vendor = mapdev_norm(vendor);
            for (std::int64_t i = 1; i <= count; ++i)
                if (mapdev_norm(table[i].vendor) == want_vendor && mapdev_product_holds(want_product, table[i].model))
                    return static_cast<int>(i);
        } else {
            for (std::int64_t i = 1; i <= count; ++i)
                if (mapdev_product_holds(want_product, table[i].model)) return static_cast<int>(i);
        }
    }
    if (code == 0) return 0;
    switch (rule) {
    case MapdevCode::RecordNumber:
        for (std::int64_t i = 1; i <= count; ++i)
            if (table[i].number == code) return static_cast<int>(i);
        return 0;
    case MapdevCode::Fddi:
        if (code != 43) return 0;
        for (std::int64_t i = 1; i <= count; ++i)
            if (table[i].number == 12) return static_cast<int>(i);
        return 0;
    case MapdevCode::Ni: {
        // The position of a code gives the row: 29 is fourth, so the result is 4 if the table has
        // that many rows, else 0. The order here must therefore follow the order of the table.
        static const int codes[] = {14, 22, 25, 29, 33, 24, 31, 34, 36, 35, 40};
        for (int p = 0; p < 11; ++p)
            if (codes[p] == code) return p + 1 <= count ? p + 1 : 0;
        return 0;
    }
    }
    return 0;
}

bool mapdev_brs_index(int index) { return dec_brs_device && index >= 0 && index <= no_dec_brs; }

}  // namespace

int LibMapNI(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_ni_adapter, no_dec_ni, MapdevCode::Ni, code, vendor, product);
}
int LibMapCI(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_ci_adapter, no_dec_ci, MapdevCode::RecordNumber, code, vendor, product);
}
int LibMapMC(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_mc_adapter, no_dec_mc, MapdevCode::RecordNumber, code, vendor, product);
}
int LibMapDSSI(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_dssi_adapter, no_dec_dssi, MapdevCode::RecordNumber, code, vendor, product);
}
int LibMapSCSI(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_scsi_adapter, no_dec_scsi, MapdevCode::RecordNumber, code, vendor, product);
}
int LibMapFC(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_fc_adapter, no_dec_fc, MapdevCode::RecordNumber, code, vendor, product);
}
int LibMapGSMI(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_gsmi_adapter, no_dec_gsmi, MapdevCode::RecordNumber, code, vendor, product);
}
int LibMapFDDI(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_fddi_adapter, no_dec_fddi, MapdevCode::Fddi, code, vendor, product);
}
int LibMapServer(int code, const char *vendor, const char *product) {
    return mapdev_map(dec_disk_server, no_dec_disk_server, MapdevCode::RecordNumber, code, vendor, product);
}

int LibMapDisk(int disk_index, const char *vendor, const char *product) {
    // A positive index counts as already mapped and is returned without a look at the list.
    if (disk_index > 0) return disk_index;
    if (!new_disk_db && !CsCreateDiskDbList()) return 0;
    if (!product) return 0;
    const std::string want_product = mapdev_norm(product);
    const bool have_vendor = vendor && *vendor;
    const std::string want_vendor = have_vendor ? mapdev_norm(vendor) : std::string();
    for (int i = 1; i <= no_disks_indb; ++i) {
        const DiskDbEntry &entry = new_disk_db[i];
        // Entries lacking either text are passed over, as mapdev_norm cannot take null.
        if (!entry.model || !entry.vendor) continue;
        if (have_vendor && mapdev_norm(entry.vendor) != want_vendor) continue;
        if (mapdev_product_holds(want_product, entry.model)) return i;
    }
    return 0;
}

// An index outside 0 to no_dec_brs gives 0, which a caller cannot tell from a stored value of 0.
int LibGetBrsCutThru(int index) { return mapdev_brs_index(index) ? dec_brs_device[index].cut_through : 0; }
int LibGetBrsType(int index) { return mapdev_brs_index(index) ? dec_brs_device[index].kind : 0; }
double LibGetBrsLatency(int index) { return mapdev_brs_index(index) ? dec_brs_device[index].latency : 0.0; }
double LibGetBrsBandwidth(int index) { return mapdev_brs_index(index) ? dec_brs_device[index].bandwidth : 0.0; }
