// Byte order of collector data files.
#include "zkd_format.h"

#include <cstring>
#include <strings.h>

namespace {

struct FormatPrefixOrder {
    const char *prefix;
    ZkdByteOrder order;
};

// Longest prefixes first: wqhsx_ must win over wqhs_.
constexpr FormatPrefixOrder kFormatPrefixes[] = {
    {"wqhsx_", ZKD_LITTLE_ENDIAN}, {"wqhs_", ZKD_BIG_ENDIAN},    {"wqhh_", ZKD_BIG_ENDIAN},
    {"wqha_", ZKD_BIG_ENDIAN},     {"wqhl_", ZKD_LITTLE_ENDIAN}, {"wqhv_", ZKD_LITTLE_ENDIAN},
};

}  // namespace

ZkdByteOrder ZkdByteOrderOfPath(const char *path) {
    if (!path) return ZKD_LITTLE_ENDIAN;
    const char *slash = std::strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    for (const FormatPrefixOrder &p : kFormatPrefixes)
        if (strncasecmp(base, p.prefix, std::strlen(p.prefix)) == 0) return p.order;
    return ZKD_LITTLE_ENDIAN;
}

int test_byte_order() {
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1 ? 0 : 1;
}

ZkdByteOrder ZkdHostByteOrder() { return test_byte_order() ? ZKD_BIG_ENDIAN : ZKD_LITTLE_ENDIAN; }
