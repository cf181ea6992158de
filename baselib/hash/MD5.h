#ifndef BASELIB_HASH_MD5_H
#define BASELIB_HASH_MD5_H

#include <cstdint>

// The MD5 digest (RFC 1321) of length bytes, folded to 32 bits by xor of its
// four little-endian words. Declaration texts are checksummed with it, and the
// value is compared between runs and machines. length >= 0; data is not read
// when length is 0.
uint32_t BlockChecksumMD5(const unsigned char* data, int length);

#endif
