// A small module linked with its own copy of the base library and built with
// the game module's visibility and binding rules.

#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"
#include "tests/baselib/module/IsolationModuleApi.h"

namespace {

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

isolationModuleAPI_t api = {ISOLATION_MODULE_API_VERSION, GetCommon, SetCommon, ByteOrderTable, Print,
                            FormatTempBuffer};

}  // namespace

extern "C" __attribute__((visibility("default"))) isolationModuleAPI_t* GetGameAPI(int version) {
    return version == ISOLATION_MODULE_API_VERSION ? &api : nullptr;
}
