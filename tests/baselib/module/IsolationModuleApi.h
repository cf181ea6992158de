#ifndef TESTS_BASELIB_MODULE_ISOLATIONMODULEAPI_H
#define TESTS_BASELIB_MODULE_ISOLATIONMODULEAPI_H

// What the isolation test module hands back through its one export: probes
// into its own copy of the base library's globals.

#include "tests/baselib/module/IsolationLibraryProbes.h"

class zkCommon;

struct isolationModuleAPI_t {
    int version;
    // The module's own zkLib::common.
    zkCommon* (*GetCommon)();
    // Sets the module's own zkLib::common.
    void (*SetCommon)(zkCommon* common);
    // Address of the module's own byte-order table.
    const void* (*ByteOrderTable)();
    // Prints through the module's zkLib::Printf.
    void (*Print)(const char* text);
    // Formats the text through the module's FormatTemp and returns the
    // module's buffer that received it.
    const char* (*FormatTempBuffer)(const char* text);
    // The module's library start-up, dictionaries and string pools.
    const isolationLibraryProbes_t* library;
};

constexpr int ISOLATION_MODULE_API_VERSION = 1;

using GetIsolationAPI_t = isolationModuleAPI_t* (*)(int version);

#endif
