#ifndef BASELIB_SIMD_SIMDPROCESSOR_H
#define BASELIB_SIMD_SIMDPROCESSOR_H

// The bulk numeric loops of the library behind one abstract interface, so a
// processor-specific implementation could replace the generic one without
// touching any caller. Callers reach it only through `simdProcessor`.
//
// Calling conventions of every kernel: the caller owns every buffer; a kernel
// allocates nothing, keeps no pointer after it returns, validates nothing and
// reports nothing. Counts are signed 32-bit and never negative; index lists
// hold signed 32-bit indexes. Unless a kernel says otherwise it computes in
// single precision.
//
// The slot order below is fixed: never reorder, insert or remove an operation.

#include <cstdint>

class zkVec2;
class zkVec3;
class zkVec4;
class zkPlane;
class zkBounds;
class zkDrawVert;
class zkJointMat;
class zkJointQuat;
class zkVecX;
class zkMatX;
struct vertexWeight_t;
struct silhouetteEdge_t;
struct dominantTriangle_t;

class zkSIMDProcessor {
public:
    zkSIMDProcessor() = default;
    virtual ~zkSIMDProcessor() = default;                                                               // 0

    // The implementation's display name.
    virtual const char* GetName() const = 0;                                                            // 1

    // Element-wise arithmetic over float arrays, ascending i; dst may be a source.
    virtual void Add(float* dst, const float* src0, const float* src1, int count) = 0;                  // 2
    virtual void AddConstant(float* dst, float constant, const float* src, int count) = 0;              // 3
    virtual void Sub(float* dst, const float* src0, const float* src1, int count) = 0;                  // 4
    virtual void SubFromConstant(float* dst, float constant, const float* src, int count) = 0;          // 5
    virtual void Mul(float* dst, const float* src0, const float* src1, int count) = 0;                  // 6
    virtual void MulConstant(float* dst, float constant, const float* src, int count) = 0;              // 7
    virtual void Div(float* dst, const float* src0, const float* src1, int count) = 0;                  // 8
    virtual void DivConstant(float* dst, float constant, const float* src, int count) = 0;              // 9
    virtual void MulAdd(float* dst, const float* src0, const float* src1, int count) = 0;               // 10
    virtual void MulAddConstant(float* dst, float constant, const float* src, int count) = 0;           // 11
    virtual void MulSub(float* dst, const float* src0, const float* src1, int count) = 0;               // 12
    virtual void MulSubConstant(float* dst, float constant, const float* src, int count) = 0;           // 13

    // Dot products.
    virtual void DotSum(float& dot, const float* src0, const float* src1, int count) = 0;               // 14
    virtual void DotVec3Pairs(float* dst, const zkVec3* src0, const zkVec3* src1, int count) = 0;       // 15
    virtual void DotPlaneVerts(float* dst, const zkPlane& plane, const zkDrawVert* verts, int count) = 0;  // 16
    virtual void DotPlanePlanes(float* dst, const zkPlane& plane, const zkPlane* planes, int count) = 0;   // 17
    virtual void DotPlaneVec3s(float* dst, const zkPlane& plane, const zkVec3* src, int count) = 0;     // 18
    virtual void DotVecVerts(float* dst, const zkVec3& v, const zkDrawVert* verts, int count) = 0;     // 19
    virtual void DotVecPlanes(float* dst, const zkVec3& v, const zkPlane* planes, int count) = 0;      // 20
    virtual void DotVecVec3s(float* dst, const zkVec3& v, const zkVec3* src, int count) = 0;           // 21

    // Comparisons with a constant. The bit forms OR the result into bit `bit`
    // (0-7) of each byte and never clear anything.
    virtual void CompareGreaterBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) = 0;       // 22
    virtual void CompareGreater(uint8_t* dst, const float* src, float constant, int count) = 0;                       // 23
    virtual void CompareGreaterEqualBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) = 0;  // 24
    virtual void CompareGreaterEqual(uint8_t* dst, const float* src, float constant, int count) = 0;                  // 25
    virtual void CompareLessBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) = 0;          // 26
    virtual void CompareLess(uint8_t* dst, const float* src, float constant, int count) = 0;                          // 27
    virtual void CompareLessEqualBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) = 0;     // 28
    virtual void CompareLessEqual(uint8_t* dst, const float* src, float constant, int count) = 0;                     // 29

    // Minimum and maximum; the bounds start at 1e30 and -1e30.
    virtual void MinMaxIndexedVerts(zkVec3& min, zkVec3& max, const zkDrawVert* verts, const int* indexes, int count) = 0;  // 30
    virtual void MinMaxVerts(zkVec3& min, zkVec3& max, const zkDrawVert* verts, int count) = 0;         // 31
    virtual void MinMaxVec3(zkVec3& min, zkVec3& max, const zkVec3* src, int count) = 0;               // 32
    virtual void MinMaxVec2(zkVec2& min, zkVec2& max, const zkVec2* src, int count) = 0;               // 33
    virtual void MinMaxFloat(float& min, float& max, const float* src, int count) = 0;                 // 34

    // Clamps; dst may be src.
    virtual void Clamp(float* dst, const float* src, float min, float max, int count) = 0;              // 35
    virtual void ClampMin(float* dst, const float* src, float min, int count) = 0;                      // 36
    virtual void ClampMax(float* dst, const float* src, float max, int count) = 0;                      // 37

    // Memory; counts are bytes. CopyBytes regions must not overlap.
    virtual void CopyBytes(void* dst, const void* src, int count) = 0;                                  // 38
    virtual void FillBytes(void* dst, int value, int count) = 0;                                        // 39

    // Float storage that callers start on a 16-byte boundary; any address and count work.
    virtual void ZeroAligned(float* dst, int count) = 0;                                                // 40
    virtual void NegateAligned(float* dst, int count) = 0;                                              // 41
    virtual void CopyAligned(float* dst, const float* src, int count) = 0;                              // 42
    virtual void AddAligned(float* dst, const float* src0, const float* src1, int count) = 0;           // 43
    virtual void SubAligned(float* dst, const float* src0, const float* src1, int count) = 0;           // 44
    virtual void MulAligned(float* dst, const float* src, float constant, int count) = 0;               // 45
    virtual void AddAssignAligned(float* dst, const float* src, int count) = 0;                         // 46
    virtual void SubAssignAligned(float* dst, const float* src, int count) = 0;                         // 47
    virtual void MulAssignAligned(float* dst, float constant, int count) = 0;                           // 48

    // Variable-size matrix algebra.
    virtual void MatXMultiplyVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) = 0;               // 49
    virtual void MatXMultiplyAddVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) = 0;            // 50
    virtual void MatXMultiplySubVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) = 0;            // 51
    virtual void MatXTransposeMultiplyVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) = 0;      // 52
    virtual void MatXTransposeMultiplyAddVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) = 0;   // 53
    virtual void MatXTransposeMultiplySubVecX(zkVecX& dst, const zkMatX& mat, const zkVecX& vec) = 0;   // 54
    virtual void MatXMultiplyMatX(zkMatX& dst, const zkMatX& m1, const zkMatX& m2) = 0;                 // 55
    virtual void MatXTransposeMultiplyMatX(zkMatX& dst, const zkMatX& m1, const zkMatX& m2) = 0;        // 56
    virtual void MatXLowerTriangularSolve(const zkMatX& L, float* x, const float* b, int n, int skip) = 0;  // 57
    virtual void MatXLowerTriangularSolveTranspose(const zkMatX& L, float* x, const float* b, int n) = 0;  // 58
    // False on an exactly zero pivot.
    virtual bool MatXFactorLDLT(zkMatX& mat, zkVecX& invDiag, int n) = 0;                              // 59

    // Skeletal joints.
    virtual void BlendJoints(zkJointQuat* joints, const zkJointQuat* blendJoints, float lerp, const int* index, int numJoints) = 0;  // 60
    virtual void ConvertJointQuatsToJointMats(zkJointMat* jointMats, const zkJointQuat* jointQuats, int numJoints) = 0;  // 61
    virtual void ConvertJointMatsToJointQuats(zkJointQuat* jointQuats, const zkJointMat* jointMats, int numJoints) = 0;  // 62
    virtual void TransformJoints(zkJointMat* jointMats, const int* parents, int firstJoint, int lastJoint) = 0;     // 63
    virtual void UntransformJoints(zkJointMat* jointMats, const int* parents, int firstJoint, int lastJoint) = 0;   // 64
    virtual void MultiplyJointMats(zkJointMat* dst, const zkJointMat* src0, const zkJointMat* src1, int numJoints) = 0;  // 65

    // Vertex skinning; numWeights is not read. `base` holds four vectors per
    // vertex: position, normal, first tangent, second tangent.
    virtual void TransformVertsNew(zkDrawVert* verts, int numVerts, zkBounds& bounds, const zkJointMat* joints,
                                   const zkVec4* weights, const vertexWeight_t* index, int numWeights) = 0;        // 66
    virtual void TransformVertsAndTangents(zkDrawVert* verts, int numVerts, zkBounds& bounds, const zkJointMat* joints,
                                           const zkVec4* base, const vertexWeight_t* index, int numWeights) = 0;   // 67
    virtual void TransformVertsAndTangentsFast(zkDrawVert* verts, int numVerts, zkBounds& bounds, const zkJointMat* joints,
                                               const zkVec4* base, const vertexWeight_t* index, int numWeights) = 0;  // 68

    // Surfaces, lighting and shadow volumes. `planes` of the cull kernels
    // holds four (trace), six (decal) or two (overlay) planes.
    virtual void CullPointsForTrace(uint8_t* cullBits, uint8_t& totalOr, float radius, const zkPlane* planes,
                                    const zkDrawVert* verts, int numVerts) = 0;                                    // 69
    virtual void CullPointsForDecal(uint8_t* cullBits, const zkPlane* planes, const zkDrawVert* verts, int numVerts) = 0;  // 70
    virtual void CullPointsForOverlay(uint8_t* cullBits, zkVec2* texCoords, const zkPlane* planes,
                                      const zkDrawVert* verts, int numVerts) = 0;                                  // 71
    virtual void ComputeTrianglePlanes(zkPlane* planes, const zkDrawVert* verts, int numVerts, const int* indexes,
                                       int numIndexes) = 0;                                                        // 72
    virtual void ComputeTangents(zkPlane* planes, zkDrawVert* verts, int numVerts, const int* indexes, int numIndexes) = 0;  // 73
    virtual void ComputeTangentsFromDominantTris(zkDrawVert* verts, const dominantTriangle_t* dominantTris, int numVerts) = 0;  // 74
    virtual void NormalizeVertexTangents(zkDrawVert* verts, int numVerts) = 0;                                     // 75
    virtual void ComputeLightVectors(zkVec3* lightVectors, const zkVec3& lightOrigin, const zkDrawVert* verts,
                                     int numVerts, const int* indexes, int numIndexes) = 0;                        // 76
    virtual void ComputeSpecularTexCoords(zkVec4* texCoords, const zkVec3& lightOrigin, const zkVec3& viewOrigin,
                                          const zkDrawVert* verts, int numVerts, const int* indexes, int numIndexes) = 0;  // 77
    // Returns the number of vectors written to the shadow cache.
    virtual int BuildShadowCache(zkVec4* vertexCache, int* vertRemap, const zkVec3& lightOrigin,
                                 const zkDrawVert* verts, int numVerts) = 0;                                      // 78
    virtual int BuildVertexProgramShadowCache(zkVec4* vertexCache, const zkDrawVert* verts, int numVerts) = 0;   // 79
    virtual int CountFacingTris(const uint8_t* facing, int numTriangles) = 0;                                    // 80
    // May mark further triangles as facing.
    virtual int CountFacingTrisCulled(uint8_t* facing, int numTriangles, const int* indexes, const uint8_t* cullBits) = 0;  // 81
    // Both return the number of indexes written.
    virtual int BuildSilhouetteTris(int* silIndexes, const uint8_t* facing, const silhouetteEdge_t* silEdges,
                                    int numSilEdges) = 0;                                                          // 82
    virtual int BuildCapTris(int* indexes, const uint8_t* facing, const int* triIndexes, int numIndexes) = 0;     // 83

    // Sound. Mixing works on fixed blocks; numSamples of the mixers is not read.
    virtual void UpsamplePcm16To44k(float* dest, const int16_t* src, int numSamples, int rate, int numChannels) = 0;  // 84
    virtual void UpsampleFloatTo44k(float* dest, const float* const* src, int numSamples, int rate, int numChannels) = 0;  // 85
    virtual void MixTwoSpeakerMono(float* mixBuffer, const float* samples, int numSamples, const float lastV[2],
                                   const float currentV[2]) = 0;                                                   // 86
    virtual void MixTwoSpeakerAdd(float* mixBuffer, const float* samples) = 0;                                   // 87
    virtual void MixTwoSpeakerStereo(float* mixBuffer, const float* samples, int numSamples, const float lastV[2],
                                     const float currentV[2]) = 0;                                                 // 88
    virtual void MixSixSpeakerMono(float* mixBuffer, const float* samples, int numSamples, const float lastV[6],
                                   const float currentV[6]) = 0;                                                   // 89
    virtual void MixSixSpeakerAdd(float* mixBuffer, const float* samples) = 0;                                   // 90
    virtual void MixSixSpeakerStereo(float* mixBuffer, const float* samples, int numSamples, const float lastV[6],
                                     const float currentV[6]) = 0;                                                 // 91
    virtual void MixToSamples16(int16_t* samples, const float* mixBuffer, int numSamples) = 0;                   // 92

    // Skinning from weight index pairs (joint offset, last-weight flag); no bounds.
    virtual void TransformVertsWeighted(zkDrawVert* verts, int numVerts, const zkJointMat* joints, const zkVec4* weights,
                                        const int* index, int numWeights) = 0;                                     // 93

    // The processor feature identifier the implementation was built for.
    int features = 0;
};

// The processor every caller uses; null before zkSIMD::Init and after
// zkSIMD::Shutdown. Each deliverable has its own.
extern zkSIMDProcessor* simdProcessor;

#endif
