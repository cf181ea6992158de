// Mirrors, portals, remote cameras and render-map stages.

#include "renderer/subview/Subviews.h"

#include <algorithm>
#include <cmath>

#include "baselib/geometry/Winding.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/ViewRecords.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "renderer/world/RenderDefinitions.h"

namespace {

// Gives surfaces of the current view whose material shows another picture their own nested view,
// and renders it through R_ProcessView. R_CreateSubviews walks the surfaces, and
// R_CreateSurfaceSubview drops those that are culled, already being shown further up the chain or
// left without a scissor. A portal material is then drawn straight into the current viewport,
// while render-map stages are drawn into a crop and captured into an image. The view builders
// start from a frame-memory copy of the current view, overwrite what differs, and return null when
// there is nothing to show. Culling, scissor and parent links all read
// renderSystemLocal.currentView, so it must be the view that owns the surface.
constexpr int SUBVIEW_DIRECT_PORTAL = 1;
constexpr int SUBVIEW_SKYBOX_PORTAL = 2;
// A mirror's view starts its area search this far in front of the glass.
constexpr float MIRROR_AREA_OFFSET = 16.0f;
// The portal plane: 16 units in front of the entity for a primary view, 4
// behind it inside a subview.
constexpr float PORTAL_PRIMARY_OFFSET = 16.0f;
constexpr float PORTAL_SUBVIEW_OFFSET = 4.0f;
constexpr float EXACT_CLIP_EPSILON = 0.1f;
constexpr int FRUSTUM_SIDE_PLANES = 4;

frameView_t* CurrentView() {
    return renderSystemLocal.currentView;
}

// Null both for a surface without an entity and for an entity without a definition. Two such
// surfaces compare equal in AlreadyInSubviewChain, which leaves the geometry to tell them apart.
const zkRenderEntityLocal* SurfaceEntityDef(const viewSurface_t* surface) {
    return surface->entity != nullptr ? surface->entity->entity : nullptr;
}

const renderViewParms_t* RemoteView(const viewSurface_t* surface) {
    const zkRenderEntityLocal* def = SurfaceEntityDef(surface);
    return def != nullptr ? def->stored.remoteCameraView : nullptr;
}

// A frame-memory copy of the current view made into a subview.
frameView_t* CopyCurrentView() {
    // Whatever a caller does not overwrite is inherited from the current view, including isMirror,
    // the clip planes and the parent links.
    auto* view = static_cast<frameView_t*>(R_FrameAlloc(sizeof(frameView_t)));
    *view = *CurrentView();
    view->renderView.viewNumber = 0;
    view->isSubview = true;
    return view;
}

// Normalises, snapping a normal that lies on an axis exactly onto it.
zkVec3 FixedNormal(zkVec3 normal) {
    normal.Normalize();
    for (int axis = 0; axis < 3; axis++) {
        const float a = normal[(axis + 1) % 3];
        const float b = normal[(axis + 2) % 3];
        // With both other components zero, rounding in Normalize can still leave the third just
        // short of one: (0, 0, -0.9999999) becomes (0, 0, -1).
        if (a == 0.0f && b == 0.0f) {
            normal[axis] = normal[axis] > 0.0f ? 1.0f : -1.0f;
        } else if (std::fabs(normal[axis]) == 1.0f) {
            // The opposite case: in (1, 0.00001, 0) the length rounds to 1, so the tiny remainder
            // survives Normalize and is dropped here.
            normal[(axis + 1) % 3] = 0.0f;
            normal[(axis + 2) % 3] = 0.0f;
        }
    }
    return normal;
}

// The mirrored camera placed through both frames.
void MirrorCamera(frameView_t* view, const frameView_t* current, const orientation_t& surface,
                  const orientation_t& camera) {
    // The origin goes through the frames' origins and axes, the view axes through the axes only,
    // since a direction must not be moved.
    view->renderView.viewOrigin = R_MirrorPoint(current->renderView.viewOrigin, surface, camera);
    for (int row = 0; row < 3; row++) {
        view->renderView.viewAxis[row] = R_MirrorVector(current->renderView.viewAxis[row], surface, camera);
    }
}

// The scissor of a subview: the surface's device bounds in the current
// viewport, one pixel wider on every side, within the current scissor.
// Like the scissor it becomes, it is relative to the viewport.
bool SubviewScissor(const zkBounds& device, zkPixelRect& rect) {
    const frameView_t* current = CurrentView();
    const zkPixelRect& viewport = current->viewport;
    const int width = viewport.x2 - viewport.x1 + 1;
    const int height = viewport.y2 - viewport.y1 + 1;
    const auto toPixels = [](int size, float coordinate) {
        // Maps device -1..1 to 0..size. In a 640 pixel wide viewport, device -0.5..0.5 gives
        // 160..480, which the extra pixel on each side widens to 159..481.
        return static_cast<int>(static_cast<float>(size) * 0.5f * (coordinate + 1.0f));
    };
    const zkPixelRect& bound = current->scissor;
    rect = zkPixelRect{};
    rect.x1 = static_cast<short>(std::max(toPixels(width, device.min.x) - 1, static_cast<int>(bound.x1)));
    rect.x2 = static_cast<short>(std::min(toPixels(width, device.max.x) + 1, static_cast<int>(bound.x2)));
    rect.y1 = static_cast<short>(std::max(toPixels(height, device.min.y) - 1, static_cast<int>(bound.y1)));
    rect.y2 = static_cast<short>(std::min(toPixels(height, device.max.y) + 1, static_cast<int>(bound.y2)));
    rect.zmin = 0.0f;
    rect.zmax = 1.0f;
    // The edges are inclusive, so x1 == x2 is still one column of pixels; only crossed edges mean
    // that nothing is left to draw.
    return rect.x1 <= rect.x2 && rect.y1 <= rect.y2;
}

// Whether the surface (same geometry, same entity definition) already made
// the current view or one of the views above it.
bool AlreadyInSubviewChain(const viewSurface_t* surface) {
    // The walk starts at the current view itself, so a mirror is not drawn inside its own
    // reflection. With two facing mirrors A and B, the view made by A may open B, but the view B
    // makes there refuses A, which ends the recursion.
    for (const frameView_t* view = CurrentView(); view != nullptr; view = view->parentView) {
        const viewSurface_t* maker = view->parentSurface;
        if (maker != nullptr && maker->geometry == surface->geometry &&
            SurfaceEntityDef(maker) == SurfaceEntityDef(surface)) {
            return true;
        }
    }
    return false;
}

// Draws the subview directly in the current view's viewport, without a crop or an image. Material
// kinds other than the two portal ones are treated as mirrors. Returns false when the builder has
// no view to offer.
bool RenderPortalSubview(viewSurface_t* surface, const zkPixelRect& scissor) {
    frameView_t* current = CurrentView();
    frameView_t* view = nullptr;
    switch (surface->material->portalKind) {
        case SUBVIEW_DIRECT_PORTAL: view = R_PortalView(surface); break;
        case SUBVIEW_SKYBOX_PORTAL: view = R_RemoteCameraView(surface); break;
        default:
            view = R_MirrorView(surface);
            if (view != nullptr) {
                // Two reflections cancel out: R_MirrorView returns true here, so a mirror seen in
                // a mirror ends up false and one seen in an unmirrored view stays true.
                view->isMirror = view->isMirror != current->isMirror;
            }
            break;
    }
    if (view == nullptr) {
        return false;
    }
    // The parent links must be set before R_ProcessView, because AlreadyInSubviewChain follows
    // them for surfaces found inside the new view. Until then they still hold the links copied
    // from the current view.
    view->parentView = current;
    view->parentSurface = surface;
    // A skybox portal is not confined to the bounds of the surface that opened it; it fills the
    // whole scissor of the current view.
    view->scissor = surface->material->portalKind == SUBVIEW_SKYBOX_PORTAL ? current->scissor : scissor;
    R_ProcessView(view);
    return true;
}

// The view a render-map stage shows, or null; `flipsMirror` tells whether
// the mirror rule applies to it.
frameView_t* RenderMapView(const materialStage_t& stage, const viewSurface_t* surface, bool& flipsMirror) {
    flipsMirror = false;
    switch (stage.texture.dynamic) {
        case DI_MIRROR_RENDER:
            flipsMirror = true;
            return R_MirrorView(surface);
        case DI_XRAY_RENDER: {
            // The camera stays exactly where it is; only the flag makes this view differ from the
            // current one.
            frameView_t* view = CopyCurrentView();
            view->isXray = true;
            flipsMirror = true;
            return view;
        }
        case DI_PORTAL_RENDER: return R_PortalView(surface);
        case DI_SKYBOX_RENDER: return R_RemoteCameraView(surface);
        case DI_REMOTE_RENDER: {
            const renderViewParms_t* remote = RemoteView(surface);
            if (remote == nullptr) {
                return nullptr;
            }
            frameView_t* view = CopyCurrentView();
            // Takes over all of the remote camera's parameters, whereas R_RemoteCameraView takes
            // only its origin and keeps the current view axes.
            view->renderView = *remote;
            // The assignment above replaced the zero set by CopyCurrentView with the remote
            // camera's own number.
            view->renderView.viewNumber = 0;
            view->areaSearchOrigin = remote->viewOrigin;
            return view;
        }
        default: return nullptr;
    }
}

// The image a rendered stage is captured into.
zkImage* RenderMapImage(materialStage_t& stage) {
    // Mirror and x-ray stages are pointed at their shared scratch image each time. Other stages
    // keep an image they already have and fall back to the scratch image only when they have none;
    // the choice is stored in the stage.
    switch (stage.texture.dynamic) {
        case DI_MIRROR_RENDER: stage.texture.image = imageManager->scratchImage; break;
        case DI_XRAY_RENDER: stage.texture.image = imageManager->scratchImage2; break;
        default:
            if (stage.texture.image == nullptr) {
                stage.texture.image = imageManager->scratchImage;
            }
            break;
    }
    return stage.texture.image;
}

// Renders one stage's picture and captures it. The order is fixed: the viewport is computed inside
// the crop, the capture reads what R_ProcessView rendered, and UnCrop comes last to balance
// CropRenderSize.
void RenderMapStage(materialStage_t& stage, viewSurface_t* surface) {
    frameView_t* current = CurrentView();
    bool flipsMirror = false;
    frameView_t* view = RenderMapView(stage, surface, flipsMirror);
    // Leaving before the crop keeps the crops balanced. The frame stamp is untouched too, so
    // another surface with the same material can still supply the picture in this frame.
    if (view == nullptr) {
        return;
    }
    renderSystemLocal.CropRenderSize(stage.texture.width, stage.texture.height, true, false);
    view->renderView.x = 0;
    view->renderView.y = 0;
    // A render-map view covers the whole virtual screen of its crop.
    view->renderView.width = static_cast<int>(zkRenderSystem::SCREEN_WIDTH);
    view->renderView.height = static_cast<int>(zkRenderSystem::SCREEN_HEIGHT);
    view->viewport = R_ViewToCropViewport(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT);
    view->scissor = zkPixelRect{};
    // The scissor is relative to the viewport and inclusive, so it starts at 0 and a viewport
    // spanning 0..255 gives x2 = 255.
    view->scissor.x2 = static_cast<short>(view->viewport.x2 - view->viewport.x1);
    view->scissor.y2 = static_cast<short>(view->viewport.y2 - view->viewport.y1);
    view->scissor.zmax = 1.0f;
    view->parentView = current;
    view->parentSurface = surface;
    if (flipsMirror) {
        view->isMirror = view->isMirror != current->isMirror;
    }
    R_ProcessView(view);
    // This stamp makes R_CreateSurfaceSubview skip the stage for other surfaces that share the
    // material during the same frame.
    stage.texture.dynamicFrameCount = renderSystemLocal.frameSerial;
    R_CaptureRenderToImage(RenderMapImage(stage));
    renderSystemLocal.UnCrop();
}

}  // namespace

// Measures the point along the surface frame's axes and rebuilds it from the same distances along
// the camera frame's axes. With both origins at zero and only axis 0 reversed, from (1, 0, 0) to
// (-1, 0, 0), the point (5, 2, 0) becomes (-5, 2, 0).
zkVec3 R_MirrorPoint(const zkVec3& point, const orientation_t& surface, const orientation_t& camera) {
    const zkVec3 local = point - surface.origin;
    zkVec3 out = camera.origin;
    for (int i = 0; i < 3; i++) {
        out += camera.axis[i] * (local * surface.axis[i]);
    }
    return out;
}

// The same change of frame as R_MirrorPoint without the origins, for directions such as the view
// axes.
zkVec3 R_MirrorVector(const zkVec3& vector, const orientation_t& surface, const orientation_t& camera) {
    zkVec3 out(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; i++) {
        out += camera.axis[i] * (vector * surface.axis[i]);
    }
    return out;
}

// Uses the first triangle alone, so the surface must be flat and have at least three indexes. The
// normal points to the same side as the one R_CullSurfaceExact uses for its facing test.
zkPlane R_PlaneForSurface(const triSurface_t* tri) {
    const zkVec3& p0 = tri->verts[tri->indexes[0]].xyz;
    const zkVec3& p1 = tri->verts[tri->indexes[1]].xyz;
    const zkVec3& p2 = tri->verts[tri->indexes[2]].xyz;
    const zkVec3 normal = FixedNormal((p0 - p1).Cross(p2 - p1));
    // The offset makes normal * p + d zero for points on the plane; R_MirrorView relies on that
    // sign to find the plane's origin.
    return zkPlane(normal, -(normal * p1));
}

// Reflects the current camera in the surface's plane. The surface must have an entity, whose
// matrix takes the plane and the search point to world space.
frameView_t* R_MirrorView(const viewSurface_t* surface) {
    const frameView_t* current = CurrentView();
    frameView_t* view = CopyCurrentView();
    view->isMirror = true;

    const zkPlane localPlane = R_PlaneForSurface(surface->geometry);
    zkPlane plane;
    R_LocalPlaneToWorld(surface->entity->modelMatrix, localPlane, plane);
    const zkVec3 normal = plane.Normal();

    orientation_t surfaceFrame;
    // The point of the plane nearest to the world origin: normal (0, 0, 1) with d = -64 gives (0,
    // 0, 64). Any point on the plane would reflect the same way.
    surfaceFrame.origin = normal * -plane.d;
    surfaceFrame.axis[0] = normal;
    // For a vertical normal the formula below would give a zero vector, which cannot be
    // normalised. Any direction within the plane serves, since both frames share axes 1 and 2.
    if (normal.x == 0.0f && normal.y == 0.0f) {
        surfaceFrame.axis[1] = zkVec3(1.0f, 0.0f, 0.0f);
    } else {
        surfaceFrame.axis[1] = zkVec3(-normal.y, normal.x, 0.0f);
        surfaceFrame.axis[1].Normalize();
    }
    surfaceFrame.axis[2] = surfaceFrame.axis[0].Cross(surfaceFrame.axis[1]);
    orientation_t cameraFrame = surfaceFrame;
    // Reversing just the normal axis is what turns the change of frame into a reflection.
    cameraFrame.axis[0] = -normal;
    MirrorCamera(view, current, surfaceFrame, cameraFrame);

    const zkBounds& bounds = surface->geometry->bounds;
    // The reflected eye lies behind the glass, so it cannot serve as the start of the area search.
    // The middle of the bounds is pushed out along the normal in the entity's space, then taken to
    // world space.
    const zkVec3 inFront = (bounds.min + bounds.max) * 0.5f + localPlane.Normal() * MIRROR_AREA_OFFSET;
    R_LocalPointToWorld(surface->entity->modelMatrix, inFront, view->areaSearchOrigin);
    // Drops a clip plane copied from the current view, for instance when the mirror is seen
    // through a portal.
    view->numClipPlanes = 0;
    return view;
}

// Moves the camera to the remote origin but keeps the current view axes, so the picture turns with
// the viewer. Null without a remote camera.
frameView_t* R_RemoteCameraView(const viewSurface_t* surface) {
    const renderViewParms_t* remote = RemoteView(surface);
    if (remote == nullptr) {
        return nullptr;
    }
    frameView_t* view = CopyCurrentView();
    view->renderView.viewOrigin = remote->viewOrigin;
    view->areaSearchOrigin = remote->viewOrigin;
    return view;
}

// Places the camera relative to the remote view as the viewer stands relative to the portal
// entity. Null when there is no remote camera, the portal is shut or too far away, or the viewer
// is on the wrong side.
frameView_t* R_PortalView(const viewSurface_t* surface) {
    const renderViewParms_t* remote = RemoteView(surface);
    if (remote == nullptr) {
        return nullptr;
    }
    const frameView_t* current = CurrentView();
    const zkMaterial* material = surface->material;
    // Dereferencing is fine here because RemoteView returned a camera, which it finds only through
    // this same definition.
    const renderEntity_t& entity = SurfaceEntityDef(surface)->stored;
    const zkVec3& viewOrigin = current->renderView.viewOrigin;
    const int reg = material->portalRegister;
    if (reg >= 0 && reg < material->numRegisters && surface->registers != nullptr) {
        const float distance = surface->registers[reg];
        // The register holds the portal's range. The cast truncates towards zero, so -1 shuts the
        // portal, while -0.5 becomes 0 and, like 0 itself, means no distance limit.
        if (static_cast<int>(distance) < 0) {
            return nullptr;
        }
        if (distance > 0.0f && (viewOrigin - entity.origin).Length() > distance) {
            return nullptr;
        }
    }
    // With the entity at x = 0 and its axis 0 along +x, the plane stands at x = -16 for a primary
    // view, so a viewer at x = -10 still sees through. In a subview it stands at x = 4 and the eye
    // must be beyond that.
    const zkVec3 planePoint = current->isSubview ? entity.origin + entity.axis[0] * PORTAL_SUBVIEW_OFFSET
                                                 : entity.origin - entity.axis[0] * PORTAL_PRIMARY_OFFSET;
    if (!((viewOrigin - planePoint) * entity.axis[0] > 0.0f)) {
        return nullptr;
    }
    frameView_t* view = CopyCurrentView();
    view->numClipPlanes = 1;
    // A viewer 100 units in front of the portal puts the new eye 100 units behind the remote
    // origin. This plane through that origin, facing along the remote view, separates what lies
    // between the two from the scene to be shown.
    view->clipPlanes[0] = zkPlane(remote->viewAxis[0], -(remote->viewOrigin * remote->viewAxis[0]));

    orientation_t surfaceFrame;
    surfaceFrame.origin = entity.origin;
    surfaceFrame.axis = entity.axis;
    orientation_t cameraFrame;
    cameraFrame.origin = remote->viewOrigin;
    // Reversing two axes is a half turn about the third, not a reflection. Handedness is kept, so
    // a portal view leaves isMirror as it was copied.
    cameraFrame.axis[0] = -remote->viewAxis[0];
    cameraFrame.axis[1] = -remote->viewAxis[1];
    cameraFrame.axis[2] = remote->viewAxis[2];
    MirrorCamera(view, current, surfaceFrame, cameraFrame);
    view->areaSearchOrigin = remote->viewOrigin;
    return view;
}

// Returns true when the surface cannot be seen. Only after a false result does deviceBounds hold
// the device-space bounds of its visible part, which SubviewScissor then needs.
bool R_CullSurfaceExact(const viewSurface_t* surface, zkBounds& deviceBounds) {
    const frameView_t* view = CurrentView();
    const triSurface_t* tri = surface->geometry;
    const visibleEntity_t* space = surface->entity;
    deviceBounds.Clear();

    // A bit survives only if every vertex is outside that same clip plane. Vertices with bits 1
    // and 2 lie on opposite sides and give 0, so the surface may still cross the view. Without
    // vertices all bits remain and the surface is culled.
    int outsideAll = ~0;
    for (int i = 0; i < tri->numVerts; i++) {
        float eye[4];
        float clip[4];
        R_ModelToClip(tri->verts[i].xyz, space->modelViewMatrix, view->projectionMatrix, eye, clip);
        int bits = 0;
        bits |= clip[0] >= clip[3] ? 1 : 0;
        bits |= clip[0] <= -clip[3] ? 2 : 0;
        bits |= clip[1] >= clip[3] ? 4 : 0;
        bits |= clip[1] <= -clip[3] ? 8 : 0;
        bits |= clip[2] >= clip[3] ? 16 : 0;
        bits |= clip[2] <= -clip[3] ? 32 : 0;
        outsideAll &= bits;
    }
    if (outsideAll != 0) {
        return true;
    }

    zkVec3 localViewer;
    R_WorldPointToLocal(space->modelMatrix, view->renderView.viewOrigin, localViewer);
    // The facing test is left out while a GUI is being drawn.
    const bool checkFacing = renderSystemLocal.guiNestingDepth == 0;
    for (int i = 0; i + 2 < tri->numIndexes; i += 3) {
        const zkVec3* corners[3] = {&tri->verts[tri->indexes[i]].xyz, &tri->verts[tri->indexes[i + 1]].xyz,
                                    &tri->verts[tri->indexes[i + 2]].xyz};
        if (checkFacing) {
            const zkVec3 d1 = *corners[1] - *corners[0];
            const zkVec3 d2 = *corners[2] - *corners[0];
            // One triangle seen from behind or edge-on rejects the whole surface, which suits flat
            // surfaces, whose triangles all face the same way.
            if (d2.Cross(d1) * (*corners[0] - localViewer) >= 0.0f) {
                return true;
            }
        }
        zkFixedWinding winding;
        winding.numPoints = 3;
        for (int c = 0; c < 3; c++) {
            zkVec3 world;
            R_LocalPointToWorld(space->modelMatrix, *corners[c], world);
            winding.p[c] = zkVec5(world, zkVec2(0.0f, 0.0f));
        }
        // Clipping comes before projection, because corners behind the eye would land at
        // meaningless device coordinates. It also limits the bounds to the part inside the four
        // side planes.
        for (int plane = 0; plane < FRUSTUM_SIDE_PLANES && winding.numPoints > 0; plane++) {
            winding.ClipInPlace(-view->frustumPlanes[plane], EXACT_CLIP_EPSILON, false);
        }
        for (int p = 0; p < winding.numPoints; p++) {
            zkVec3 device;
            R_WorldToDeviceCoords(winding.p[p].ToVec3(), device);
            deviceBounds.AddPoint(device);
        }
    }
    // Still cleared when each triangle was clipped away entirely, which the vertex test above can
    // miss.
    return deviceBounds.IsCleared();
}

// Returns true when a portal view was rendered or the render-map stages were gone through, even if
// each stage was skipped.
bool R_CreateSurfaceSubview(viewSurface_t* surface) {
    if (r_skipSubviews.GetInteger() != 0) {
        return false;
    }
    zkBounds device;
    // The cull must run first, as it fills the bounds the scissor is built from.
    if (R_CullSurfaceExact(surface, device) || AlreadyInSubviewChain(surface)) {
        return false;
    }
    zkPixelRect scissor;
    if (!SubviewScissor(device, scissor)) {
        return false;
    }
    const zkMaterial* material = surface->material;
    // A material with this sort takes the portal path alone; its stages are not looked at for
    // render maps.
    if (material->sort == zkMaterial::SORT_SUBVIEW) {
        return RenderPortalSubview(surface, scissor);
    }
    // Render-map stages belong to the material: each one is rendered once a frame.
    auto* stages = const_cast<materialStage_t*>(material->GetStage(0));
    for (int i = 0; i < material->GetNumStages(); i++) {
        materialStage_t& stage = stages[i];
        if (stage.texture.dynamic == DI_STATIC || stage.texture.dynamicFrameCount == renderSystemLocal.frameSerial) {
            continue;
        }
        // A render map without a size has no picture to render; cropping to
        // it would abandon the frame in the middle of this view.
        if (stage.texture.width < 1 || stage.texture.height < 1) {
            continue;
        }
        // Render maps seen inside render maps nest their crops: past the
        // deepest one the render system has, the stage keeps its last picture.
        if (renderSystemLocal.currentRenderCrop >= MAX_RENDER_CROPS - 1) {
            continue;
        }
        RenderMapStage(stage, surface);
    }
    return true;
}

bool R_CreateSubviews() {
    if (r_skipSubviews.GetInteger() != 0) {
        return false;
    }
    // The pointer is kept for the whole loop while the helpers ask for the current view again each
    // time, so R_ProcessView has to leave the current view as it found it.
    const frameView_t* view = CurrentView();
    bool rendered = false;
    for (int i = 0; i < view->numSurfaces; i++) {
        viewSurface_t* surface = view->surfaces[i];
        if (surface->material == nullptr || !surface->material->hasSubview) {
            continue;
        }
        // The call stands on the right of |=, so it runs for each surface even after one has
        // already rendered; a short-circuiting || would stop at the first.
        rendered |= R_CreateSurfaceSubview(surface);
    }
    return rendered;
}
