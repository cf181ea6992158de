#include "baselib/simd/SIMD_Generic.h"

#include "baselib/core/Lib.h"

// The sound kernels are not built yet; nothing calls them before they are.

namespace {

[[noreturn]] void NotBuiltYet(const char* name) {
    zkLib::FatalError("zkSIMD_Generic::%s: not built yet", name);
}

}  // namespace

void zkSIMD_Generic::UpsamplePcm16To44k(float*, const int16_t*, int, int, int) {
    NotBuiltYet("UpsamplePcm16To44k");
}

void zkSIMD_Generic::UpsampleFloatTo44k(float*, const float* const*, int, int, int) {
    NotBuiltYet("UpsampleFloatTo44k");
}

void zkSIMD_Generic::MixTwoSpeakerMono(float*, const float*, int, const float[2], const float[2]) {
    NotBuiltYet("MixTwoSpeakerMono");
}

void zkSIMD_Generic::MixTwoSpeakerAdd(float*, const float*) {
    NotBuiltYet("MixTwoSpeakerAdd");
}

void zkSIMD_Generic::MixTwoSpeakerStereo(float*, const float*, int, const float[2], const float[2]) {
    NotBuiltYet("MixTwoSpeakerStereo");
}

void zkSIMD_Generic::MixSixSpeakerMono(float*, const float*, int, const float[6], const float[6]) {
    NotBuiltYet("MixSixSpeakerMono");
}

void zkSIMD_Generic::MixSixSpeakerAdd(float*, const float*) {
    NotBuiltYet("MixSixSpeakerAdd");
}

void zkSIMD_Generic::MixSixSpeakerStereo(float*, const float*, int, const float[6], const float[6]) {
    NotBuiltYet("MixSixSpeakerStereo");
}

void zkSIMD_Generic::MixToSamples16(int16_t*, const float*, int) {
    NotBuiltYet("MixToSamples16");
}
