#include "baselib/simd/SIMD.h"

#include "baselib/core/Lib.h"
#include "baselib/simd/SIMD_Generic.h"
#include "sys/Sys.h"

zkSIMDProcessor* simdProcessor = nullptr;
zkSIMD_Generic* zkSIMD::generic = nullptr;

void zkSIMD::Init() {
    generic = new zkSIMD_Generic;
    generic->features = CPUID_GENERIC;  // what the system layer reports for a generic processor
    simdProcessor = generic;
}

// forceGeneric cannot change the choice: the generic processor is the only one.
void zkSIMD::InitProcessor(const char* module, bool /*forceGeneric*/) {
    const int cpuid = zkLib::sys->GetProcessorFeatures();

    zkSIMDProcessor* const selected = generic;
    if (selected != simdProcessor) {
        simdProcessor = selected;
        zkLib::Printf("%s using %s for SIMD processing\n", module, simdProcessor->GetName());
    }

    if (cpuid & CPUID_FTZ) {
        zkLib::sys->SetFlushToZero(true);
        zkLib::Printf("enabled Flush-To-Zero mode\n");
    }
    if (cpuid & CPUID_DAZ) {
        zkLib::sys->SetDenormalsAreZero(true);
        zkLib::Printf("enabled Denormals-Are-Zero mode\n");
    }
}

void zkSIMD::Shutdown() {
    delete generic;
    generic = nullptr;
    simdProcessor = nullptr;
}
