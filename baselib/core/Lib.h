#ifndef BASELIB_CORE_LIB_H
#define BASELIB_CORE_LIB_H

// The base library's static facade: the one place where base-library code
// meets its host. Each deliverable links its own copy, so each has its own
// host pointers and byte-order table.

#include <cstdint>

#define ZK_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))

class zkSys;
class zkCommon;
class zkCVarSystem;
class zkFileSystem;

// The byte-order table, written by zkLib::InitByteOrder in this order.
// Little-endian entries are identities, big-endian entries reverse bytes.
struct zkByteOrderTable {
    int16_t (*BigEndianInt16)(int16_t value);
    int16_t (*LittleEndianInt16)(int16_t value);
    int32_t (*BigEndianInt32)(int32_t value);
    int32_t (*LittleEndianInt32)(int32_t value);
    float (*BigEndianFloat)(float value);
    float (*LittleEndianFloat)(float value);
    void (*BigEndianRevBytes)(void* buffer, int elementSize, int elementCount);
    void (*LittleEndianRevBytes)(void* buffer, int elementSize, int elementCount);
    void (*LittleEndianBitField)(void* buffer, int size);
    // Splits the low 24 bits of the value into four 6-bit values.
    void (*IntToSixtets)(uint8_t* out, int value);
    // Joins four 6-bit values back into 24 bits.
    int (*SixtetsToInt)(const uint8_t* in);
};

class zkLib {
public:
    // Set by the host before Init; the base library never owns them.
    static zkSys* sys;
    static zkCommon* common;
    static zkCVarSystem* cvarSystem;
    static zkFileSystem* fileSystem;

    static zkByteOrderTable byteOrder;

    // The host's count of completed frames, stored after every frame.
    static int baseFrameNumber;

    // Start-up, called once by the host after it set the four pointers and
    // before any other base-library service: byte order, SIMD processor,
    // math functions, polynomial self-test, dictionary pools.
    static void Init();
    // Shut-down at exit: dictionary pools, SIMD processor, heap. Afterwards
    // the host only frees memory it still holds.
    static void ShutDown();

    // Installs the byte-order table; the first step of Init.
    static void InitByteOrder();

    // The reporting operations format into 1024 bytes (longer text is cut to
    // 1023 characters) and hand the text to the host's common object.
    [[noreturn]] static void Error(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);
    [[noreturn]] static void FatalError(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);
    static void Warning(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);
    // Forwards unformatted to the host's VPrintf; does nothing without a host.
    static void Printf(const char* fmt, ...) ZK_PRINTF_FORMAT(1, 2);

    static constexpr int MESSAGE_BUFFER_SIZE = 1024;
};

// Callable forms of three byte-order entries; every other conversion is
// reached through zkLib::byteOrder.
float BigEndianFloat(float value);
void BigEndianRevBytes(void* buffer, int elementSize, int elementCount);
void LittleEndianBitField(void* buffer, int size);

#endif
