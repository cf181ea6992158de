// A small module linked with its own copy of the base library and built with
// the game module's visibility and binding rules.

#include "baselib/containers/Dict.h"
#include "baselib/core/Lib.h"
#include "baselib/simd/SIMDProcessor.h"
#include "baselib/text/Str.h"
#include "tests/baselib/module/IsolationModuleApi.h"

namespace {

// Lets a host reach a module's private copy of the base library. The host calls the one exported
// function, GetGameAPI, and gets a static table of function pointers; a call through it runs
// module code on module globals, such as zkLib::common. A second table, reached through the first,
// covers start-up, dictionaries and string pools.
zkCommon* GetCommon() {
    return zkLib::common;
}

void SetCommon(zkCommon* common) {
    zkLib::common = common;
}

const void* ByteOrderTable() {
    return &zkLib::byteOrder;
}

void Print(const char* text) {
    zkLib::Printf("%s", text);
}

const char* FormatTempBuffer(const char* text) {
    return FormatTemp("%s", text);
}

// --- library start-up, dictionaries and string pools ---

zkSIMDProcessor* SimdProcessor() {
    return simdProcessor;
}

zkDict* NewDict() {
    return new zkDict;
}

void DeleteDict(zkDict* dict) {
    delete dict;
}

void SetPair(zkDict* dict, const char* key, const char* value) {
    dict->Set(key, value);
}

void Assign(zkDict* dict, const zkDict* other) {
    *dict = *other;
}

void SetDefaults(zkDict* dict, const zkDict* other) {
    dict->SetDefaults(other);
}

void Transfer(zkDict* dict, zkDict* other) {
    dict->TransferKeyValues(*other);
}

// Stores one pair in a local dictionary and asks that pair's key for its pool, so the result is
// the pool this module's zkDict uses.
const zkStrPool* KeyPool() {
    zkDict probe;
    probe.Set("pool probe", "");
    return probe.GetPair(0)->key->GetPool();
}

const zkStrPool* ValuePool() {
    zkDict probe;
    probe.Set("pool probe", "");
    return probe.GetPair(0)->value->GetPool();
}

// Entries are matched to fields by position. Assign and SetDefaults share a signature, so swapping
// them would still compile.
const isolationLibraryProbes_t libraryProbes = {zkLib::Init, zkLib::ShutDown, SimdProcessor, NewDict,
                                                DeleteDict,  SetPair,         Assign,        SetDefaults,
                                                Transfer,    KeyPool,         ValuePool};

isolationModuleAPI_t api = {ISOLATION_MODULE_API_VERSION, GetCommon, SetCommon, ByteOrderTable, Print,
                            FormatTempBuffer, &libraryProbes};

}  // namespace

extern "C" __attribute__((visibility("default"))) isolationModuleAPI_t* GetGameAPI(int version) {
    return version == ISOLATION_MODULE_API_VERSION ? &api : nullptr;
}
