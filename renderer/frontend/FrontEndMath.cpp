// Matrices, transforms, box culling and screen rectangles for the front end.

#include "renderer/frontend/FrontEndMath.h"

#include <cstdint>

#include "baselib/math/Math.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/world/RenderWorldLocal.h"

// Supplies the front end with matrix building, point and plane transforms, box culling and the
// step from projected bounds to pixels. Points are row vectors, so a product applies its left
// matrix first, and the inverse transforms simply use the transposed rotation. Culling goes from a
// bounding sphere to the eight corners, as far as r_useCulling allows. The pixel and debug
// functions read the current view from renderSystemLocal, while the plain matrix functions depend
// on nothing but their arguments.
const float R_FLIP_MATRIX[16] = {
    0.0f, 0.0f, -1.0f, 0.0f,   //
    -1.0f, 0.0f, 0.0f, 0.0f,   //
    0.0f, 1.0f, 0.0f, 0.0f,    //
    0.0f, 0.0f, 0.0f, 1.0f,
};

namespace {

// RGBA values. The length must stay a power of two that matches the mask in R_DebugColour.
constexpr float DEBUG_COLOURS[8][4] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.6f, 0.0f, 0.6f, 1.0f},
};

// Window depth 0..1 of an eye-space depth under the projection; 0 behind the eye.
float WindowDepth(float depth, const float projection[16]) {
    // The eye looks down -Z, so a distance in front of it enters the projection as a negative z.
    const float clipZ = -depth * projection[10] + projection[14];
    const float clipW = -depth * projection[11] + projection[15];
    // Catches depths at or behind the eye before the division.
    if (clipW <= 0.0f) {
        return 0.0f;
    }
    // Maps device depth -1..1 to 0..1; a clipZ of 0 gives 0.5.
    return clipZ / clipW * 0.5f + 0.5f;
}

}  // namespace

// The axis vectors become rows 0 to 2 and the origin row 3, so local (1,0,0) lands at origin +
// axis[0].
void R_BuildModelMatrix(const zkMat3& axis, const zkVec3& origin, float out[16]) {
    for (int row = 0; row < 3; row++) {
        out[row * 4 + 0] = axis[row].x;
        out[row * 4 + 1] = axis[row].y;
        out[row * 4 + 2] = axis[row].z;
        out[row * 4 + 3] = 0.0f;
    }
    out[12] = origin.x;
    out[13] = origin.y;
    out[14] = origin.z;
    out[15] = 1.0f;
}

// Applies a first and b second to a row vector. The result is written while the inputs are still
// being read, so out must not be the same array as a or b.
void R_MultiplyMatrix4(const float a[16], const float b[16], float out[16]) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            out[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                             a[i * 4 + 3] * b[3 * 4 + j];
        }
    }
}

// in and out must be different arrays, since elements are overwritten as the loop goes.
void R_TransposeMatrix4(const float in[16], float out[16]) {
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            out[j * 4 + i] = in[i * 4 + j];
        }
    }
}

void R_LocalPointToWorld(const float m[16], const zkVec3& local, zkVec3& out) {
    out.x = local.x * m[0] + local.y * m[4] + local.z * m[8] + m[12];
    out.y = local.x * m[1] + local.y * m[5] + local.z * m[9] + m[13];
    out.z = local.x * m[2] + local.y * m[6] + local.z * m[10] + m[14];
}

// Subtracts the translation and then takes dot products with the axis rows. This inverts
// R_LocalPointToWorld only when the axes are orthonormal; a scaled matrix would need a true
// inverse.
void R_WorldPointToLocal(const float m[16], const zkVec3& world, zkVec3& out) {
    const zkVec3 t(world.x - m[12], world.y - m[13], world.z - m[14]);
    out.x = t.x * m[0] + t.y * m[1] + t.z * m[2];
    out.y = t.x * m[4] + t.y * m[5] + t.z * m[6];
    out.z = t.x * m[8] + t.y * m[9] + t.z * m[10];
}

// For directions: the translation is left out, so moving the entity does not change the result.
void R_WorldVectorToLocal(const float m[16], const zkVec3& world, zkVec3& out) {
    out.x = world.x * m[0] + world.y * m[1] + world.z * m[2];
    out.y = world.x * m[4] + world.y * m[5] + world.z * m[6];
    out.z = world.x * m[8] + world.y * m[9] + world.z * m[10];
}

// Rotates the normal, then shifts d by the origin along the new normal. With no rotation and
// origin (10,0,0), the local plane x = 5 (a 1, d -5) gets d = -5 - 10 = -15, which is x = 15.
void R_LocalPlaneToWorld(const float m[16], const zkPlane& plane, zkPlane& out) {
    const zkVec3 normal(plane.a * m[0] + plane.b * m[4] + plane.c * m[8],
                        plane.a * m[1] + plane.b * m[5] + plane.c * m[9],
                        plane.a * m[2] + plane.b * m[6] + plane.c * m[10]);
    out = zkPlane(normal, plane.d - (normal.x * m[12] + normal.y * m[13] + normal.z * m[14]));
}

// The reverse of R_LocalPlaneToWorld, with the shift taken along the world normal: d -15 and
// origin (10,0,0) give -15 + 10 = -5.
void R_WorldPlaneToLocal(const float m[16], const zkPlane& plane, zkPlane& out) {
    const zkVec3 normal(plane.a * m[0] + plane.b * m[1] + plane.c * m[2],
                        plane.a * m[4] + plane.b * m[5] + plane.c * m[6],
                        plane.a * m[8] + plane.b * m[9] + plane.c * m[10]);
    out = zkPlane(normal, plane.d + (plane.a * m[12] + plane.b * m[13] + plane.c * m[14]));
}

// Keeps the eye-space result as well as the clip-space one. The local point has an implied w of 1,
// hence the bare translation term.
void R_ModelToClip(const zkVec3& local, const float modelView[16], const float projection[16], float eye[4],
                   float clip[4]) {
    for (int i = 0; i < 4; i++) {
        eye[i] = local.x * modelView[i] + local.y * modelView[4 + i] + local.z * modelView[8 + i] + modelView[12 + i];
    }
    for (int i = 0; i < 4; i++) {
        clip[i] = eye[0] * projection[i] + eye[1] * projection[4 + i] + eye[2] * projection[8 + i] +
                  eye[3] * projection[12 + i];
    }
}

void R_ClipToDevice(const float clip[4], const frameView_t*, zkVec3& out) {
    // clip[3] must not be zero. The view argument plays no part in the result.
    const float invW = 1.0f / clip[3];
    out.x = clip[0] * invW;
    out.y = clip[1] * invW;
    out.z = clip[2] * invW;
}

void R_WorldToDeviceCoords(const zkVec3& world, zkVec3& out) {
    const frameView_t* view =
        renderSystemLocal.currentView != nullptr ? renderSystemLocal.currentView : renderSystemLocal.mainView;
    float eye[4];
    float clip[4];
    R_ModelToClip(world, view->worldEntity.modelViewMatrix, view->projectionMatrix, eye, clip);
    out.x = clip[0] / clip[3];
    out.y = clip[1] / clip[3];
    // Unlike x and y, which run -1..1, depth is returned as 0..1: z = -w gives 0 and z = w gives
    // 1.
    out.z = (clip[3] + clip[2]) / (2.0f * clip[3]);
}

// Returns true only when the box is surely outside one plane. A sphere round the box is tried
// first because it needs one transform instead of eight; what it cannot reject goes on to the
// corner test.
bool R_CullBoxLocal(const zkBounds& bounds, const float modelMatrix[16], int numPlanes, const zkPlane* planes) {
    if (r_useCulling.GetInteger() != 0 && planes != nullptr && modelMatrix != nullptr) {
        const zkVec3 localCentre = (bounds.min + bounds.max) * 0.5f;
        // Measured in local space but compared with world distances, so the matrix must not scale.
        // A box from -1 to 1 on each axis has radius 1.73 and is culled at distance 2 outside a
        // plane.
        const float radius = (localCentre - bounds.min).Length();
        zkVec3 centre;
        R_LocalPointToWorld(modelMatrix, localCentre, centre);
        for (int i = 0; i < numPlanes; i++) {
            if (planes[i].Distance(centre) > radius) {
                return true;
            }
        }
    }
    return R_CullBoxCorners(bounds, modelMatrix, numPlanes, planes);
}

bool R_CullBoxCorners(const zkBounds& bounds, const float modelMatrix[16], int numPlanes, const zkPlane* planes) {
    // The corner test needs r_useCulling at 2 or more; at 1 only the sphere test applies. Unusable
    // arguments count as not culled, which keeps the box visible.
    if (r_useCulling.GetInteger() < 2 || numPlanes < 1 || numPlanes > 6 || planes == nullptr ||
        modelMatrix == nullptr) {
        return false;
    }
    zkVec3 corners[8];
    for (int i = 0; i < 8; i++) {
        // The bits of i choose min or max for each axis: i = 5 is binary 101, giving max x, min y,
        // max z.
        const zkVec3 local((i & 1) ? bounds.max.x : bounds.min.x, (i & 2) ? bounds.max.y : bounds.min.y,
                           (i & 4) ? bounds.max.z : bounds.min.z);
        R_LocalPointToWorld(modelMatrix, local, corners[i]);
    }
    for (int p = 0; p < numPlanes; p++) {
        bool anyInside = false;
        for (int i = 0; i < 8 && !anyInside; i++) {
            // One corner strictly inside settles the plane; a corner exactly on it counts as
            // outside.
            anyInside = planes[p].Distance(corners[i]) < 0.0f;
        }
        // All corners must be outside the same plane. A box outside the frustum but beyond no
        // single plane is kept.
        if (!anyInside) {
            renderSystemLocal.frameCounters.boxCullOut++;
            return true;
        }
    }
    renderSystemLocal.frameCounters.boxCullIn++;
    return false;
}

// A pixel coordinate held in a short: frustum bounds of a volume reaching
// behind the eye can be far outside any screen (or not a number), so the
// value saturates instead of overflowing the conversion.
static short PixelCoordinate(float value) {
    // Written as a negated comparison so that NaN, which fails every comparison, ends up here too.
    if (!(value > -32768.0f)) {
        return -32768;
    }
    if (value > 32767.0f) {
        return 32767;
    }
    return static_cast<short>(static_cast<int>(value));
}

void R_PixelRectFromFrustumBounds(const zkBounds& bounds, zkPixelRect& rect) {
    const frameView_t* view = renderSystemLocal.currentView;
    const float w = static_cast<float>(view->viewport.x2 - view->viewport.x1);
    const float h = static_cast<float>(view->viewport.y2 - view->viewport.y1);
    // Projected y grows to the left while pixels grow to the right, so the maximum y gives the
    // left edge. For w = 640, max.y = 0.5 gives x1 = 160 and min.y = -0.5 gives x2 = 480.
    rect.x1 = PixelCoordinate(w * (1.0f - bounds.max.y) * 0.5f);
    rect.x2 = PixelCoordinate(w * (1.0f - bounds.min.y) * 0.5f);
    rect.y1 = PixelCoordinate(h * (bounds.min.z + 1.0f) * 0.5f);
    rect.y2 = PixelCoordinate(h * (bounds.max.z + 1.0f) * 0.5f);
    // zmin and zmax are left untouched when the test is off, so the caller has to set them
    // beforehand, for instance with Clear.
    if (r_useDepthBoundsTest.GetBool()) {
        rect.zmin = WindowDepth(bounds.min.x, view->projectionMatrix);
        rect.zmax = WindowDepth(bounds.max.x, view->projectionMatrix);
    }
}

const float* R_DebugColour(int colourIndex) {
    // The mask also keeps negative indexes in range: 9 gives entry 1 and -1 gives entry 7.
    return DEBUG_COLOURS[colourIndex & 7];
}

void R_ShowPixelRect(const zkPixelRect& rect, int colourIndex) {
    const frameView_t* view = renderSystemLocal.currentView;
    if (rect.IsEmpty() || view == nullptr || view->renderWorld == nullptr) {
        return;
    }
    const float* c = R_DebugColour(colourIndex);
    view->renderWorld->DebugScreenRect(zkVec4(c[0], c[1], c[2], c[3]), rect, view, 0);
}

float R_ApproxDistance(const zkVec3& a, const zkVec3& b) {
    // The length is computed as squared * 1/sqrt(squared), so its precision is that of RSqrt.
    const zkVec3 delta = a - b;
    const float squared = delta.LengthSqr();
    return squared * zkMath::RSqrt(squared);
}
