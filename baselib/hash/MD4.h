#ifndef BASELIB_HASH_MD4_H
#define BASELIB_HASH_MD4_H

#include <cstdint>

#include "baselib/hash/BlockDigest.h"

// The MD4 digest (RFC 1320) of length bytes, folded to 32 bits by xor of its
// four little-endian words. Pack files are checksummed with it, and the value
// is compared between runs and machines. length >= 0; data is not read when
// length is 0.
uint32_t BlockChecksumMD4(const unsigned char* data, int length);

// The same checksum of bytes that come in pieces, such as a large file read a
// buffer at a time: Folded() equals BlockChecksumMD4 of the pieces joined.
class zkStreamChecksumMD4 : public zkBlockDigest::Folder {
public:
    zkStreamChecksumMD4();
};

#endif
