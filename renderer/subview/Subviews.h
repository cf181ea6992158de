#ifndef RENDERER_SUBVIEW_SUBVIEWS_H
#define RENDERER_SUBVIEW_SUBVIEWS_H

// Surfaces that show another view of the world: mirrors, portals to a remote
// camera, skybox portals, and material stages filled with a rendered picture
// (mirror, x-ray, portal, skybox and remote-camera render maps). After a view
// is sorted, each such surface is tested exactly against the view, its
// subview's camera derived and the subview rendered through the same front
// end; a render map is then captured into its image.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

struct frameView_t;
struct triSurface_t;
struct viewSurface_t;

// An origin with three axes, the frames a mirror maps between.
struct orientation_t {
    zkVec3 origin;
    zkMat3 axis;
};

// Renders the subviews of the current view's surfaces; true when any was rendered.
bool R_CreateSubviews();
bool R_CreateSurfaceSubview(viewSurface_t* surface);

frameView_t* R_MirrorView(const viewSurface_t* surface);
frameView_t* R_RemoteCameraView(const viewSurface_t* surface);
frameView_t* R_PortalView(const viewSurface_t* surface);

// Components along the surface axes become components along the camera
// axes; a point also moves from the surface origin to the camera origin.
zkVec3 R_MirrorPoint(const zkVec3& point, const orientation_t& surface, const orientation_t& camera);
zkVec3 R_MirrorVector(const zkVec3& vector, const orientation_t& surface, const orientation_t& camera);
// The plane of the first triangle, in the surface's local space.
zkPlane R_PlaneForSurface(const triSurface_t* tri);

// True when the surface cannot be seen in the current view; otherwise the
// device-space bounds (x and y in -1..1) of its visible part.
bool R_CullSurfaceExact(const viewSurface_t* surface, zkBounds& deviceBounds);

#endif
