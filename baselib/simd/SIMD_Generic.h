/*
 * Declares the scalar processor that callers reach through zkSIMDProcessor pointers and that
 * testSIMD uses as the yardstick for the current processor. Control goes from a virtual call
 * straight into one loop over the caller's buffers, and results come back through dst pointers,
 * references or a return value. No call prepares another, except where a kernel reads what dst
 * already holds, as MulAdd and the Bit compares do. In the element-wise kernels a count of zero or
 * less leaves dst untouched. Changing the rounding or summing order of a kernel here changes the
 * reference itself.
 */
#ifndef BASELIB_SIMD_SIMD_GENERIC_H
#define BASELIB_SIMD_SIMD_GENERIC_H

// The one implementation of zkSIMDProcessor: plain scalar loops whose results
// are the reference definitions of the kernels. It owns no memory; every
// kernel works only on the buffers its caller passes. The kernels are spread
// over one source file per group.

#include "baselib/simd/SIMDProcessor.h"

// The class declares no fields, so kernels hand nothing to each other except through the caller's
// buffers. Keep override on each kernel: if a signature drifts from the base class the build then
// fails, instead of quietly adding an unrelated overload.
class zkSIMD_Generic : public zkSIMDProcessor {
public:
    // Returns a string literal, which the caller must not free.
    const char* GetName() const override;

    // Array kernels (SIMD_GenericArray.cpp).
    void Add(float* dst, const float* src0, const float* src1, int count) override;
    void AddConstant(float* dst, float constant, const float* src, int count) override;
    void Sub(float* dst, const float* src0, const float* src1, int count) override;
    // The constant is the left operand: constant 10 and src 3 give 7.
    void SubFromConstant(float* dst, float constant, const float* src, int count) override;
    void Mul(float* dst, const float* src0, const float* src1, int count) override;
    void MulConstant(float* dst, float constant, const float* src, int count) override;
    void Div(float* dst, const float* src0, const float* src1, int count) override;
    // Divides the constant by each element, so constant 1 yields reciprocals. A zero in src gives
    // an infinity, or NaN if the constant is zero too.
    void DivConstant(float* dst, float constant, const float* src, int count) override;
    // dst is an input as well and must be filled beforehand: dst 1, src0 2 and src1 3 leave 7.
    void MulAdd(float* dst, const float* src0, const float* src1, int count) override;
    // Rounds differently from MulAdd. With dst -1 and both constant and src 1 + 2^-12, the result
    // is 2^-11 + 2^-24, whereas MulAdd would lose the 2^-24 when it rounds the product to float.
    void MulAddConstant(float* dst, float constant, const float* src, int count) override;
    // Subtracts the product from dst, not the reverse: dst 10, src0 2 and src1 3 leave 4.
    void MulSub(float* dst, const float* src0, const float* src1, int count) override;
    void MulSubConstant(float* dst, float constant, const float* src, int count) override;
    // Needs a count of zero or more. Each product is rounded to float before it joins a double
    // sum. With count 12 the first four products seed the sums and one pass takes products 4 to
    // 11; with count 11 no pass runs and DotSumTail gets the remaining seven.
    void DotSum(float& dot, const float* src0, const float* src1, int count) override;
    void DotVec3Pairs(float* dst, const zkVec3* src0, const zkVec3* src1, int count) override;
    // Plane (0, 0, 1) with d = -5 and a vertex at z = 8 give 3; points on the side the normal
    // faces come out positive.
    void DotPlaneVerts(float* dst, const zkPlane& plane, const zkDrawVert* verts, int count) override;
    // A four-component product, so the two d values are multiplied together rather than added.
    void DotPlanePlanes(float* dst, const zkPlane& plane, const zkPlane* planes, int count) override;
    void DotPlaneVec3s(float* dst, const zkPlane& plane, const zkVec3* src, int count) override;
    void DotVecVerts(float* dst, const zkVec3& v, const zkDrawVert* verts, int count) override;
    // Treats v as a point and adds each plane's d, unlike DotVecVerts and DotVecVec3s, which have
    // no such term.
    void DotVecPlanes(float* dst, const zkVec3& v, const zkPlane* planes, int count) override;
    void DotVecVec3s(float* dst, const zkVec3& v, const zkVec3* src, int count) override;
    // bit is a position, not a mask: 3 sets the value 8. It must be 0 to 7, as higher bits are cut
    // off by the byte store. Clear dst before the first call; up to eight tests can then share one
    // byte.
    void CompareGreaterBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) override;
    // Overwrites the whole byte, so bits gathered earlier by the Bit forms are lost.
    void CompareGreater(uint8_t* dst, const float* src, float constant, int count) override;
    void CompareGreaterEqualBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) override;
    void CompareGreaterEqual(uint8_t* dst, const float* src, float constant, int count) override;
    void CompareLessBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) override;
    void CompareLess(uint8_t* dst, const float* src, float constant, int count) override;
    void CompareLessEqualBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) override;
    // Not the complement of CompareGreater when src holds NaN: both then store 0.
    void CompareLessEqual(uint8_t* dst, const float* src, float constant, int count) override;
    // Indexes are used as given and must lie inside verts; repeated ones do no harm. With count 0
    // min is 1e30 and max -1e30, an inverted box that callers can recognise by min > max.
    void MinMaxIndexedVerts(zkVec3& min, zkVec3& max, const zkDrawVert* verts, const int* indexes, int count) override;
    void MinMaxVerts(zkVec3& min, zkVec3& max, const zkDrawVert* verts, int count) override;
    void MinMaxVec3(zkVec3& min, zkVec3& max, const zkVec3* src, int count) override;
    void MinMaxVec2(zkVec2& min, zkVec2& max, const zkVec2* src, int count) override;
    void MinMaxFloat(float& min, float& max, const float* src, int count) override;
    // With min 5 and max 2, an input of 1 becomes 5 while 3 becomes 2.
    void Clamp(float* dst, const float* src, float min, float max, int count) override;
    void ClampMin(float* dst, const float* src, float min, int count) override;
    void ClampMax(float* dst, const float* src, float max, int count) override;
    // count is in bytes, and the ranges must not overlap because memcpy does the work. CopyAligned
    // counts floats and allows overlap.
    void CopyBytes(void* dst, const void* src, int count) override;
    // Only the low eight bits of value are used: 0x1FF fills with 0xFF.
    void FillBytes(void* dst, int value, int count) override;
    void ZeroAligned(float* dst, int count) override;
    // Zero becomes negative zero, which still compares equal to zero.
    void NegateAligned(float* dst, int count) override;
    void CopyAligned(float* dst, const float* src, int count) override;
    void AddAligned(float* dst, const float* src0, const float* src1, int count) override;
    void SubAligned(float* dst, const float* src0, const float* src1, int count) override;
    void MulAligned(float* dst, const float* src, float constant, int count) override;
    void AddAssignAligned(float* dst, const float* src, int count) override;
    void SubAssignAligned(float* dst, const float* src, int count) override;
    void MulAssignAligned(float* dst, float constant, int count) override;

    // Matrix kernels (SIMD_GenericMatrix.cpp).
    void MatXMultiplyVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) override;
    void MatXMultiplyAddVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) override;
    void MatXMultiplySubVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) override;
    void MatXTransposeMultiplyVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) override;
    void MatXTransposeMultiplyAddVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) override;
    void MatXTransposeMultiplySubVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) override;
    void MatXMultiplyMatX(zkMatX& dst, const zkMatX& m1, const zkMatX& m2) override;
    void MatXTransposeMultiplyMatX(zkMatX& dst, const zkMatX& m1, const zkMatX& m2) override;
    void MatXLowerTriangularSolve(const zkMatX& L, float* x, const float* b, int n, int skip) override;
    void MatXLowerTriangularSolveTranspose(const zkMatX& L, float* x, const float* b, int n) override;
    bool MatXFactorLDLT(zkMatX& mat, zkVecX& invDiag, int n) override;

    // Joint and skinning kernels (SIMD_GenericSkinning.cpp).
    void BlendJoints(zkJointQuat* joints, const zkJointQuat* blendJoints, float lerp, const int* index,
                     int numJoints) override;
    void ConvertJointQuatsToJointMats(zkJointMat* jointMats, const zkJointQuat* jointQuats, int numJoints) override;
    // testSIMD compares quaternions component by component within 1e-4. Since q and -q describe
    // the same rotation but differ there, another processor must also arrive at the same sign.
    void ConvertJointMatsToJointQuats(zkJointQuat* jointQuats, const zkJointMat* jointMats, int numJoints) override;
    // Rewrites jointMats in place. testSIMD passes firstJoint 1 and lastJoint 1024 with 1025
    // matrices, so lastJoint is the index of the final joint, not a count.
    void TransformJoints(zkJointMat* jointMats, const int* parents, int firstJoint, int lastJoint) override;
    void UntransformJoints(zkJointMat* jointMats, const int* parents, int firstJoint, int lastJoint) override;
    void MultiplyJointMats(zkJointMat* dst, const zkJointMat* src0, const zkJointMat* src1, int numJoints) override;
    // Entries in index hold byte offsets, not element numbers: jointOffset is the joint number
    // times sizeof(zkJointMat). For two weights per vertex testSIMD sets nextVertexOffset to two
    // entries on the first and one on the second, so either leads to the next vertex.
    void TransformVertsNew(zkDrawVert* verts, int numVerts, zkBounds& bounds, const zkJointMat* joints,
                           const zkVec4* weights, const vertexWeight_t* index, int numWeights) override;
    // testSIMD accepts positions within 0.1 here, against 0.5 for TransformVertsNew; bounds take
    // no part in its verdict.
    void TransformVertsAndTangents(zkDrawVert* verts, int numVerts, zkBounds& bounds, const zkJointMat* joints,
                                   const zkVec4* base, const vertexWeight_t* index, int numWeights) override;
    void TransformVertsAndTangentsFast(zkDrawVert* verts, int numVerts, zkBounds& bounds, const zkJointMat* joints,
                                       const zkVec4* base, const vertexWeight_t* index, int numWeights) override;

    // Surface, lighting and shadow-volume kernels (SIMD_GenericSurface.cpp).
    void CullPointsForTrace(uint8_t* cullBits, uint8_t& totalOr, float radius, const zkPlane* planes,
                            const zkDrawVert* verts, int numVerts) override;
    void CullPointsForDecal(uint8_t* cullBits, const zkPlane* planes, const zkDrawVert* verts, int numVerts) override;
    void CullPointsForOverlay(uint8_t* cullBits, zkVec2* texCoords, const zkPlane* planes,
                              const zkDrawVert* verts, int numVerts) override;
    void ComputeTrianglePlanes(zkPlane* planes, const zkDrawVert* verts, int numVerts, const int* indexes,
                               int numIndexes) override;
    void ComputeTangents(zkPlane* planes, zkDrawVert* verts, int numVerts, const int* indexes, int numIndexes) override;
    void ComputeTangentsFromDominantTris(zkDrawVert* verts, const dominantTriangle_t* dominantTris,
                                         int numVerts) override;
    void NormalizeVertexTangents(zkDrawVert* verts, int numVerts) override;
    void ComputeLightVectors(zkVec3* lightVectors, const zkVec3& lightOrigin, const zkDrawVert* verts,
                             int numVerts, const int* indexes, int numIndexes) override;
    void ComputeSpecularTexCoords(zkVec4* texCoords, const zkVec3& lightOrigin, const zkVec3& viewOrigin,
                                  const zkDrawVert* verts, int numVerts, const int* indexes, int numIndexes) override;
    int BuildShadowCache(zkVec4* vertexCache, int* vertRemap, const zkVec3& lightOrigin,
                         const zkDrawVert* verts, int numVerts) override;
    int BuildVertexProgramShadowCache(zkVec4* vertexCache, const zkDrawVert* verts, int numVerts) override;
    int CountFacingTris(const uint8_t* facing, int numTriangles) override;
    // facing is writable here, whereas CountFacingTris can only read it.
    int CountFacingTrisCulled(uint8_t* facing, int numTriangles, const int* indexes, const uint8_t* cullBits) override;
    int BuildSilhouetteTris(int* silIndexes, const uint8_t* facing, const silhouetteEdge_t* silEdges,
                            int numSilEdges) override;
    int BuildCapTris(int* indexes, const uint8_t* facing, const int* triIndexes, int numIndexes) override;

    // Sound kernels (SIMD_GenericSound.cpp).
    void UpsamplePcm16To44k(float* dest, const int16_t* src, int numSamples, int rate, int numChannels) override;
    void UpsampleFloatTo44k(float* dest, const float* const* src, int numSamples, int rate, int numChannels) override;
    void MixTwoSpeakerMono(float* mixBuffer, const float* samples, int numSamples, const float lastV[2],
                           const float currentV[2]) override;
    void MixTwoSpeakerAdd(float* mixBuffer, const float* samples) override;
    void MixTwoSpeakerStereo(float* mixBuffer, const float* samples, int numSamples, const float lastV[2],
                             const float currentV[2]) override;
    // The [6] is not enforced, since array parameters decay to pointers; a shorter array would
    // still compile.
    void MixSixSpeakerMono(float* mixBuffer, const float* samples, int numSamples, const float lastV[6],
                           const float currentV[6]) override;
    // Takes no sample count, so caller and kernel must agree on a fixed length.
    void MixSixSpeakerAdd(float* mixBuffer, const float* samples) override;
    void MixSixSpeakerStereo(float* mixBuffer, const float* samples, int numSamples, const float lastV[6],
                             const float currentV[6]) override;
    void MixToSamples16(int16_t* samples, const float* mixBuffer, int numSamples) override;

    // Joint and skinning kernels (SIMD_GenericSkinning.cpp).
    void TransformVertsWeighted(zkDrawVert* verts, int numVerts, const zkJointMat* joints,
                                const zkVec4* weights, const int* index, int numWeights) override;
};

#endif
