#ifndef RENDERER_FRONTEND_FRONTENDMATH_H
#define RENDERER_FRONTEND_FRONTENDMATH_H

// The front end's matrix, transform and culling operations. Matrices are
// float[16], row-major with the translation in row 3: a point p becomes
// x' = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], and so on per column.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"
#include "renderer/PixelRect.h"

struct frameView_t;

// World (looking down +X, Z up) to GL (looking down -Z).
extern const float R_FLIP_MATRIX[16];

void R_BuildModelMatrix(const zkMat3& axis, const zkVec3& origin, float out[16]);
void R_MultiplyMatrix4(const float a[16], const float b[16], float out[16]);
void R_TransposeMatrix4(const float in[16], float out[16]);
void R_LocalPointToWorld(const float matrix[16], const zkVec3& local, zkVec3& out);
void R_WorldPointToLocal(const float matrix[16], const zkVec3& world, zkVec3& out);
void R_WorldVectorToLocal(const float matrix[16], const zkVec3& world, zkVec3& out);
void R_LocalPlaneToWorld(const float matrix[16], const zkPlane& plane, zkPlane& out);
void R_WorldPlaneToLocal(const float matrix[16], const zkPlane& plane, zkPlane& out);
void R_ModelToClip(const zkVec3& local, const float modelView[16], const float projection[16], float eye[4],
                   float clip[4]);
void R_ClipToDevice(const float clip[4], const frameView_t* view, zkVec3& out);
// Through the current view, or the main view when none is current.
void R_WorldToDeviceCoords(const zkVec3& world, zkVec3& out);

// Planes face out: a point is inside when its distance is negative.
bool R_CullBoxLocal(const zkBounds& bounds, const float modelMatrix[16], int numPlanes, const zkPlane* planes);
bool R_CullBoxCorners(const zkBounds& bounds, const float modelMatrix[16], int numPlanes, const zkPlane* planes);

// Bounds in the current view frustum's projection space to pixels; the
// depth range is taken from the eye depths when depth bounds are in use.
void R_PixelRectFromFrustumBounds(const zkBounds& bounds, zkPixelRect& rect);
// Queues a non-empty rectangle in one of eight debug colours.
void R_ShowPixelRect(const zkPixelRect& rect, int colourIndex);
// The eight debug colours, indexed by colourIndex & 7.
const float* R_DebugColour(int colourIndex);

// Distance through one Newton step of the bit-trick inverse square root.
float R_ApproxDistance(const zkVec3& a, const zkVec3& b);

#endif
