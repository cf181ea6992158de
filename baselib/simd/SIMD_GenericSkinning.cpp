// Joint and skinning kernels of the generic processor: pose blending,
// conversions between joint quaternions and joint matrices, moving joints
// between parent-relative and model space, and vertex skinning.
//
// A joint matrix is an affine transform with an implied fourth row
// (0, 0, 0, 1); applied to a four-vector (x, y, z, w) it gives
// m[r][0]·x + m[r][1]·y + m[r][2]·z + m[r][3]·w, so w scales the translation.
// Joint references in the skinning records are byte offsets into the joint
// array, not joint numbers.

#include "baselib/simd/SIMD_Generic.h"

#include <cmath>
#include <cstdint>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Matrix.h"
#include "baselib/simd/KernelRecords.h"

namespace {


const zkJointMat& JointAt(const zkJointMat* joints, int32_t byteOffset) {
    return *reinterpret_cast<const zkJointMat*>(reinterpret_cast<const uint8_t*>(joints) + byteOffset);
}

const vertexWeight_t* Advance(const vertexWeight_t* record, int32_t bytes) {
    return reinterpret_cast<const vertexWeight_t*>(reinterpret_cast<const uint8_t*>(record) + bytes);
}

// The joint matrix applied to the four-vector v.
zkVec3 Apply(const float* m, const zkVec4& v) {
    return zkVec3(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                  m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                  m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w);
}

// out = a · b with the implied fourth row; out may not alias a or b.
void MultiplyJoint(float* out, const zkJointMat& a, const zkJointMat& b) {
    for (int r = 0; r < zkJointMat::ROWS; r++) {
        for (int c = 0; c < zkJointMat::COLUMNS; c++) {
            float value = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            if (c == zkJointMat::COLUMNS - 1) {
                value += a[r][3];
            }
            out[r * zkJointMat::COLUMNS + c] = value;
        }
    }
}

// Widens the bounds by one component without branches: with m the midpoint
// of the old bound and p, the new bound is m -/+ |old - m|.
void GrowBound(float& low, float& high, float p) {
    const float lowMid = (low + p) * 0.5f;
    low = lowMid - std::fabs(low - lowMid);
    const float highMid = (high + p) * 0.5f;
    high = highMid + std::fabs(high - highMid);
}

void GrowBounds(zkBounds& bounds, const zkVec3& p) {
    for (int axis = 0; axis < 3; axis++) {
        GrowBound(bounds.min[axis], bounds.max[axis], p[axis]);
    }
}

// The bounds start as a point at the origin, so they always contain it.
void ZeroBounds(zkBounds& bounds) {
    bounds = boundsZero;
}

// A base vertex of the tangent skinning kernels: four vectors in bind space.
struct BaseVertex {
    zkVec4 position;
    zkVec4 normal;
    zkVec4 tangents[2];
};
static_assert(sizeof(BaseVertex) == 64);

void SkinWithMatrix(zkDrawVert& vert, const float* m, const zkVec4* base) {
    const BaseVertex& bind = *reinterpret_cast<const BaseVertex*>(base);
    vert.xyz = Apply(m, bind.position);
    vert.normal = Apply(m, bind.normal);
    vert.tangents[0] = Apply(m, bind.tangents[0]);
    vert.tangents[1] = Apply(m, bind.tangents[1]);
}

}  // namespace

void zkSIMD_Generic::BlendJoints(zkJointQuat* joints, const zkJointQuat* blendJoints, const float lerp,
                                 const int* index, const int numJoints) {
    for (int i = 0; i < numJoints; i++) {
        const int j = index[i];
        joints[j].q.Slerp(joints[j].q, blendJoints[j].q, lerp);
        joints[j].t.Lerp(joints[j].t, blendJoints[j].t, lerp);
    }
}

void zkSIMD_Generic::ConvertJointQuatsToJointMats(zkJointMat* jointMats, const zkJointQuat* jointQuats,
                                                  const int numJoints) {
    for (int i = 0; i < numJoints; i++) {
        const zkMat3 m = jointQuats[i].q.ToMat3();
        const zkVec3& t = jointQuats[i].t;
        for (int r = 0; r < zkJointMat::ROWS; r++) {
            jointMats[i][r][0] = m[0][r];
            jointMats[i][r][1] = m[1][r];
            jointMats[i][r][2] = m[2][r];
            jointMats[i][r][3] = t[r];
        }
    }
}

void zkSIMD_Generic::ConvertJointMatsToJointQuats(zkJointQuat* jointQuats, const zkJointMat* jointMats,
                                                  const int numJoints) {
    for (int i = 0; i < numJoints; i++) {
        // Only q and t: the fourth float carries nothing and stays as it was.
        const zkJointQuat converted = jointMats[i].ToJointQuat();
        jointQuats[i].q = converted.q;
        jointQuats[i].t = converted.t;
    }
}

void zkSIMD_Generic::TransformJoints(zkJointMat* jointMats, const int* parents, const int firstJoint,
                                     const int lastJoint) {
    for (int i = firstJoint; i <= lastJoint; i++) {
        float result[zkJointMat::FLOATS];
        MultiplyJoint(result, jointMats[parents[i]], jointMats[i]);
        for (int k = 0; k < zkJointMat::FLOATS; k++) {
            jointMats[i].mat[k] = result[k];
        }
    }
}

void zkSIMD_Generic::UntransformJoints(zkJointMat* jointMats, const int* parents, const int firstJoint,
                                       const int lastJoint) {
    for (int i = lastJoint; i >= firstJoint; i--) {
        const zkJointMat& P = jointMats[parents[i]];
        zkJointMat& J = jointMats[i];
        for (int r = 0; r < zkJointMat::ROWS; r++) {
            J[r][3] -= P[r][3];
        }
        for (int c = 0; c < zkJointMat::COLUMNS; c++) {
            const float j0 = J[0][c];
            const float j1 = J[1][c];
            const float j2 = J[2][c];
            for (int r = 0; r < zkJointMat::ROWS; r++) {
                J[r][c] = P[0][r] * j0 + P[1][r] * j1 + P[2][r] * j2;
            }
        }
    }
}

void zkSIMD_Generic::MultiplyJointMats(zkJointMat* dst, const zkJointMat* src0, const zkJointMat* src1,
                                       const int numJoints) {
    for (int i = 0; i < numJoints; i++) {
        float result[zkJointMat::FLOATS];
        MultiplyJoint(result, src0[i], src1[i]);
        for (int k = 0; k < zkJointMat::FLOATS; k++) {
            dst[i].mat[k] = result[k];
        }
    }
}

void zkSIMD_Generic::TransformVertsNew(zkDrawVert* verts, const int numVerts, zkBounds& bounds,
                                       const zkJointMat* joints, const zkVec4* weights, const vertexWeight_t* index,
                                       const int /*numWeights*/) {
    ZeroBounds(bounds);
    int k = 0;
    for (int v = 0; v < numVerts; v++) {
        zkVec3 position = Apply(JointAt(joints, index[k].jointOffset).mat, weights[k]);
        while (index[k].nextVertexOffset != VERTEX_WEIGHT_BYTES) {
            k++;
            position += Apply(JointAt(joints, index[k].jointOffset).mat, weights[k]);
        }
        k++;
        verts[v].xyz = position;
        GrowBounds(bounds, position);
    }
}

void zkSIMD_Generic::TransformVertsAndTangents(zkDrawVert* verts, const int numVerts, zkBounds& bounds,
                                               const zkJointMat* joints, const zkVec4* base,
                                               const vertexWeight_t* index, const int /*numWeights*/) {
    ZeroBounds(bounds);
    const vertexWeight_t* record = index;
    for (int v = 0; v < numVerts; v++) {
        float blended[zkJointMat::FLOATS];
        const float* first = JointAt(joints, record->jointOffset).mat;
        for (int e = 0; e < zkJointMat::FLOATS; e++) {
            blended[e] = record->weight * first[e];
        }
        while (record->nextVertexOffset != VERTEX_WEIGHT_BYTES) {
            record++;
            const float* joint = JointAt(joints, record->jointOffset).mat;
            for (int e = 0; e < zkJointMat::FLOATS; e++) {
                blended[e] += record->weight * joint[e];
            }
        }
        record++;
        SkinWithMatrix(verts[v], blended, base + v * 4);
        GrowBounds(bounds, verts[v].xyz);
    }
}

void zkSIMD_Generic::TransformVertsAndTangentsFast(zkDrawVert* verts, const int numVerts, zkBounds& bounds,
                                                   const zkJointMat* joints, const zkVec4* base,
                                                   const vertexWeight_t* index, const int /*numWeights*/) {
    ZeroBounds(bounds);
    const vertexWeight_t* record = index;
    for (int v = 0; v < numVerts; v++) {
        SkinWithMatrix(verts[v], JointAt(joints, record->jointOffset).mat, base + v * 4);
        record = Advance(record, record->nextVertexOffset);
        GrowBounds(bounds, verts[v].xyz);
    }
}

void zkSIMD_Generic::TransformVertsWeighted(zkDrawVert* verts, const int numVerts, const zkJointMat* joints,
                                            const zkVec4* weights, const int* index, const int /*numWeights*/) {
    int k = 0;
    for (int v = 0; v < numVerts; v++) {
        zkVec3 position = Apply(JointAt(joints, index[k * 2]).mat, weights[k]);
        while (index[k * 2 + 1] == 0) {
            k++;
            position += Apply(JointAt(joints, index[k * 2]).mat, weights[k]);
        }
        k++;
        verts[v].xyz = position;
    }
}
