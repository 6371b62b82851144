// Byte order of collector data files.
#include "zkd_format.h"

#include <cstring>

#include "zkd_platform.h"

// A name that matches no prefix gets the Tru64 row, so it reads as little-endian.
ZkdByteOrder ZkdByteOrderOfPath(const char *path) {
    const ZkdPlatform *row = ZkdPlatformOfFile(path);
    return row ? row->order : ZKD_LITTLE_ENDIAN;
}

// Answers 0 on a little-endian host, where the 16-bit 1 keeps its 1 in the first byte.
int test_byte_order() {
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1 ? 0 : 1;
}

ZkdByteOrder ZkdHostByteOrder() { return test_byte_order() ? ZKD_BIG_ENDIAN : ZKD_LITTLE_ENDIAN; }
