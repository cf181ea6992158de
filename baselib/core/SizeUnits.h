#ifndef BASELIB_CORE_SIZEUNITS_H
#define BASELIB_CORE_SIZEUNITS_H

// Byte counts are printed in kilobytes and megabytes of 1024 and 1024 * 1024
// bytes. A count in a wide or floating type stays in that type when divided.
constexpr int BYTES_PER_KB = 1024;
constexpr int BYTES_PER_MB = BYTES_PER_KB * BYTES_PER_KB;

#endif
