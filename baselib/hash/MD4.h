#ifndef BASELIB_HASH_MD4_H
#define BASELIB_HASH_MD4_H

#include <cstdint>

// The MD4 digest (RFC 1320) of length bytes, folded to 32 bits by xor of its
// four little-endian words. Pack files are checksummed with it, and the value
// is compared between runs and machines. length >= 0; data is not read when
// length is 0.
uint32_t BlockChecksumMD4(const unsigned char* data, int length);

#endif
