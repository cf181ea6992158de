#ifndef TESTS_BASELIB_MODULE_ISOLATIONLIBRARYPROBES_H
#define TESTS_BASELIB_MODULE_ISOLATIONLIBRARYPROBES_H

// Probes into the isolation module's library start-up, dictionaries and
// string pools. Every operation runs the module's own copy of the base
// library.

class zkDict;
class zkSIMDProcessor;
class zkStrPool;

struct isolationLibraryProbes_t {
    // The module's library start-up and shut-down.
    void (*Init)();
    void (*ShutDown)();
    // The module's current SIMD processor.
    zkSIMDProcessor* (*SimdProcessor)();
    // Dictionaries created and destroyed by the module.
    zkDict* (*NewDict)();
    void (*DeleteDict)(zkDict* dict);
    void (*Set)(zkDict* dict, const char* key, const char* value);
    // dict = *other, dict->SetDefaults(other), dict->TransferKeyValues(*other), run by the module.
    void (*Assign)(zkDict* dict, const zkDict* other);
    void (*SetDefaults)(zkDict* dict, const zkDict* other);
    void (*Transfer)(zkDict* dict, zkDict* other);
    // The module's key and value pools.
    const zkStrPool* (*KeyPool)();
    const zkStrPool* (*ValuePool)();
};

#endif
