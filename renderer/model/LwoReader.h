#ifndef RENDERER_MODEL_LWOREADER_H
#define RENDERER_MODEL_LWOREADER_H

// The primitive reads of LightWave files: big-endian integers, floats,
// variable-size indices (VX), padded strings (S0) and raw bytes, from an open
// file (zkLwoReader) or from a chunk already read into memory
// (zkLwoBufferReader).
//
// The file reader counts the bytes it consumed since the last ResetCount, so
// chunk readers can tell whether a chunk held what they read. A short read
// marks the count failed; every later read then answers 0 or null without
// touching the file, until the next reset. Lengths from the file are checked
// against the bytes the file still holds before anything is allocated, so a
// hostile length costs a clean failure rather than a huge allocation.
//
// The buffer reader never reads past its buffer: a read that would sets its
// overrun flag and answers 0 or null.

#include <cstdint>

class zkFile;

class zkLwoReader {
public:
    explicit zkLwoReader(zkFile* file) : file(file) {}

    void ResetCount() {
        count = 0;
        failed = false;
    }
    long long Count() const { return count; }
    bool Failed() const { return failed; }
    zkFile* File() const { return file; }
    long long Tell() const;
    // Moves forward by length bytes; false (and the count failed) when the
    // file does not hold them.
    bool Skip(long long length);

    uint8_t U1();
    uint16_t U2();
    int16_t I2() { return static_cast<int16_t>(U2()); }
    uint32_t U4();
    float F4();
    int VX();
    // A heap copy of the padded string, or null for the empty string.
    char* S0();
    // A heap copy of length bytes (null for 0); a negative length or one
    // beyond the end of the file fails.
    void* Bytes(long long length);
    // Bytes(length) with a terminating zero after them, for byte runs that
    // are used as text.
    char* Text(long long length);

private:
    zkFile* file;
    long long count = 0;
    bool failed = false;

    // Reads exactly length bytes or fails the count.
    bool ReadExact(void* buffer, int length);
    long long Remaining() const;
};

class zkLwoBufferReader {
public:
    zkLwoBufferReader(const uint8_t* data, long long size) : data(data), size(size) {}

    long long Position() const { return position; }
    long long Remaining() const { return size - position; }
    bool Overrun() const { return overrun; }

    uint16_t U2();
    int16_t I2() { return static_cast<int16_t>(U2()); }
    uint32_t U4();
    float F4();
    int VX();
    // A heap copy of the padded string, or null for the empty string. A
    // string that runs to the end of the buffer without a terminator is
    // taken up to there and terminated.
    char* S0();

private:
    const uint8_t* data;
    long long size;
    long long position = 0;
    bool overrun = false;

    bool Take(int length);
};

// Floats too small to be normal read as 0.
float LwoFlushDenormal(float value);

// A cleared heap array of count elements; null when count is not positive
// or the array would not fit one heap request.
void* LwoClearedArray(long long count, long long elementSize);

#endif
