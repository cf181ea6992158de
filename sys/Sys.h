#ifndef SYS_SYS_H
#define SYS_SYS_H

// System services of the platform layer, shared with the game module. The
// game module calls this interface by slot, so the order below, placeholders
// included, is a binary contract: never reorder, insert or remove a slot.
// The interface has no virtual destructor on purpose (slot 0 is a print);
// nobody deletes the object through it.

#include <cstdarg>
#include <cstdint>

struct zkSysEvent;

// The high-resolution counter of this platform counts nanoseconds.
constexpr double SYS_HIGHRES_COUNTER_HZ = 1e9;

// Processor feature bits reported by zkSys::GetProcessorFeatures.
enum zkCpuFeature : int {
    CPUID_NONE = 0x0,
    CPUID_UNSUPPORTED = 0x1,   // the processor is not supported
    CPUID_GENERIC = 0x2,       // unrecognised processor
    CPUID_INTEL = 0x4,         // what automatic detection reports
    CPUID_AMD = 0x8,
    CPUID_MMX = 0x10,
    CPUID_3DNOW = 0x20,
    CPUID_SSE = 0x40,
    CPUID_SSE2 = 0x80,
    CPUID_SSE3 = 0x100,
    CPUID_HTT = 0x1000,        // hyper-threading
    CPUID_FTZ = 0x4000,        // flush-to-zero usable (never set by this system layer)
    CPUID_DAZ = 0x8000,        // denormals-are-zero usable (never set by this system layer)
};

class zkSys {
public:
    virtual void DebuggerPrintf(const char* fmt, ...) __attribute__((format(printf, 2, 3))) = 0;  // 0
    virtual void DebuggerVPrintf(const char* fmt, va_list args) = 0;                               // 1
    // Counter ticks at SYS_HIGHRES_COUNTER_HZ.
    virtual double GetHighResCounter() = 0;                                                         // 2
    virtual double GetProcessorHz() = 0;                                                            // 3
    virtual int GetProcessorFeatures() = 0;                                                         // 4
    virtual const char* GetProcessorName() = 0;                                                     // 5
    virtual const char* GetFpuStateText() = 0;                                                      // 6
    virtual bool QueryFpuStatus() = 0;                                                              // 7
    virtual void SetFlushToZero(bool enable) = 0;                                                   // 8
    virtual void SetDenormalsAreZero(bool enable) = 0;                                              // 9
    virtual void SetFpuExceptions() = 0;                                                            // 10
    virtual bool LockMemory(void* address, int size) = 0;                                           // 11
    virtual bool UnlockMemory(void* address, int size) = 0;                                         // 12
    virtual void ReservedVoid13() = 0;                                                              // 13
    virtual const char* ReservedText14() = 0;                                                       // 14
    virtual const char* ReservedText15() = 0;                                                       // 15
    virtual void ReservedVoid16() = 0;                                                              // 16
    virtual void* DLL_Load(const char* path) = 0;                                                   // 17
    virtual void* DLL_GetProcAddress(void* module, const char* symbol) = 0;                         // 18
    virtual void DLL_Unload(void* module) = 0;                                                      // 19
    virtual void DLL_BuildFileName(const char* baseName, char* out, int outSize) = 0;               // 20
    virtual zkSysEvent* MakeMouseButtonEvent(zkSysEvent* out, int button, bool down) = 0;           // 21
    virtual zkSysEvent* MakeMouseMoveEvent(zkSysEvent* out, int dx, int dy) = 0;                    // 22
    virtual void OpenURL(const char* url, bool doExit) = 0;                                         // 23
    virtual void LaunchProcess(const char* path, bool doExit) = 0;                                  // 24
    virtual bool ReservedBool25() = 0;                                                              // 25
    virtual void ReservedVoid26() = 0;                                                              // 26
    virtual bool IsAuxDisplayPresent() = 0;                                                         // 27
    virtual void ResetAuxDisplay(int a, int b, int c, int d, int e) = 0;                            // 28
    virtual bool ReadAuxDisplayButtons(int* out) = 0;                                               // 29
    virtual void ClearAuxDisplay() = 0;                                                             // 30
    virtual void PresentAuxDisplay(int page) = 0;                                                   // 31
    virtual void ReservedVoid32() = 0;                                                              // 32
    virtual void DrawAuxDisplayText(const char* text, int x, int y, const void* style) = 0;         // 33
    virtual void DrawAuxDisplayImage(int image, int x, int y, const float* values) = 0;             // 34
    virtual int GetMilliseconds() = 0;                                                              // 35

protected:
    ~zkSys() = default;
};

// Kinds of network address. The network layers name the same values
// differently: the UDP ports say NA_LOCAL, NA_BCAST and NA_IPV4, the
// asynchronous networking NA_LOOPBACK, NA_BROADCAST and NA_IP.
enum netAddressType_t : int {
    NA_BAD = 0,                    // no address
    NA_LOOPBACK = 1,               // this machine: any address that is 127.0.0.1
    NA_LOCAL = NA_LOOPBACK,
    NA_BROADCAST = 2,              // every host of the local network
    NA_BCAST = NA_BROADCAST,
    NA_IP = 3,                     // an IPv4 host and port
    NA_IPV4 = NA_IP,
    NA_BOT = 4,                    // the pseudo-address of a bot's client slot; nothing is sent to it
};
using netAdrType = netAddressType_t;

// A network address, read and written field by field by the bit messages.
struct netAddress_t {
    int type;        // 4: netAddressType_t
    uint8_t ip[4];   // 4: IPv4 address bytes in network order
    uint16_t port;   // 2: host order (+2 padding)
};
using netAdr = netAddress_t;
static_assert(sizeof(netAddress_t) == 12);

#endif
