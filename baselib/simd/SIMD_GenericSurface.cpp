#include "baselib/simd/SIMD_Generic.h"

#include "baselib/core/Lib.h"

// The surface, lighting and shadow-volume kernels are not built yet; nothing calls them before they are.

namespace {

[[noreturn]] void NotBuiltYet(const char* name) {
    zkLib::FatalError("zkSIMD_Generic::%s: not built yet", name);
}

}  // namespace

void zkSIMD_Generic::CullPointsForTrace(uint8_t*, uint8_t&, float, const zkPlane*, const zkDrawVert*, int) {
    NotBuiltYet("CullPointsForTrace");
}

void zkSIMD_Generic::CullPointsForDecal(uint8_t*, const zkPlane*, const zkDrawVert*, int) {
    NotBuiltYet("CullPointsForDecal");
}

void zkSIMD_Generic::CullPointsForOverlay(uint8_t*, zkVec2*, const zkPlane*, const zkDrawVert*, int) {
    NotBuiltYet("CullPointsForOverlay");
}

void zkSIMD_Generic::ComputeTrianglePlanes(zkPlane*, const zkDrawVert*, int, const int*, int) {
    NotBuiltYet("ComputeTrianglePlanes");
}

void zkSIMD_Generic::ComputeTangents(zkPlane*, zkDrawVert*, int, const int*, int) {
    NotBuiltYet("ComputeTangents");
}

void zkSIMD_Generic::ComputeTangentsFromDominantTris(zkDrawVert*, const dominantTriangle_t*, int) {
    NotBuiltYet("ComputeTangentsFromDominantTris");
}

void zkSIMD_Generic::NormalizeVertexTangents(zkDrawVert*, int) {
    NotBuiltYet("NormalizeVertexTangents");
}

void zkSIMD_Generic::ComputeLightVectors(zkVec3*, const zkVec3&, const zkDrawVert*, int, const int*, int) {
    NotBuiltYet("ComputeLightVectors");
}

void zkSIMD_Generic::ComputeSpecularTexCoords(zkVec4*, const zkVec3&, const zkVec3&, const zkDrawVert*, int,
                                              const int*, int) {
    NotBuiltYet("ComputeSpecularTexCoords");
}

int zkSIMD_Generic::BuildShadowCache(zkVec4*, int*, const zkVec3&, const zkDrawVert*, int) {
    NotBuiltYet("BuildShadowCache");
}

int zkSIMD_Generic::BuildVertexProgramShadowCache(zkVec4*, const zkDrawVert*, int) {
    NotBuiltYet("BuildVertexProgramShadowCache");
}

int zkSIMD_Generic::CountFacingTris(const uint8_t*, int) {
    NotBuiltYet("CountFacingTris");
}

int zkSIMD_Generic::CountFacingTrisCulled(uint8_t*, int, const int*, const uint8_t*) {
    NotBuiltYet("CountFacingTrisCulled");
}

int zkSIMD_Generic::BuildSilhouetteTris(int*, const uint8_t*, const silhouetteEdge_t*, int) {
    NotBuiltYet("BuildSilhouetteTris");
}

int zkSIMD_Generic::BuildCapTris(int*, const uint8_t*, const int*, int) {
    NotBuiltYet("BuildCapTris");
}
