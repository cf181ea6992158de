// One view through the front end: matrices, frustum and projection, the
// flood through portals, the surfaces of lights, entities and effects, the
// sort, and the draw-view command.

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/math/Random.h"
#include "engine/session/Session.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderCommands.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/subview/Subviews.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

// Turns a prepared view into draw commands. R_ProcessView makes the view the renderer's current
// one, derives its matrices and frustum, gathers lights and surfaces through calls that take no
// view argument, sorts the surfaces, creates subviews and queues the draw. One view can be built
// while another is half done, so the current view and sort bias are saved on entry and put back on
// both ways out. R_RequeueLockedView bypasses this path and replays a kept view from a new
// viewpoint.
unsigned int jitterSeed = 0;

// The renderer's own linear-congruential generator: a fraction in [0, 1).
float JitterFraction() {
    jitterSeed = jitterSeed * zkRandom::MULTIPLIER + 1u;
    // Unsigned arithmetic wraps, so the sequence runs on without overflow. The low 15 bits over
    // 32768 stay below 1: from seed 0 the first step gives 1/32768, and the largest result is
    // 32767/32768.
    return static_cast<float>(jitterSeed & 0x7fff) / 32768.0f;
}

// Read by both the frustum and the projection matrix, so the two agree on where the view begins.
float NearDistance(const frameView_t* view) {
    float zNear = r_znear.GetFloat();
    if (view->renderView.nearClipQuarter) {
        zNear *= 0.25f;
    }
    return zNear;
}

// Shrinks the far plane to the farthest light volume or entity box in view.
void ConstrainViewFrustum(frameView_t* view) {
    zkBounds bounds;
    bounds.Clear();
    for (const visibleLight_t* light = view->visibleLights; light != nullptr; light = light->next) {
        if (light->frustumTris != nullptr) {
            bounds.AddPoint(light->frustumTris->bounds.min);
            bounds.AddPoint(light->frustumTris->bounds.max);
        }
    }
    for (const visibleEntity_t* entity = view->visibleEntities; entity != nullptr; entity = entity->next) {
        if (entity->entity == nullptr) {
            continue;
        }
        zkBounds world;
        // Light bounds go in as they stand, but an entity's box is in its own space and must be
        // placed by origin and axis first.
        world.FromTransformedBounds(entity->entity->linkedBounds, entity->entity->stored.origin,
                                    entity->entity->stored.axis);
        bounds.AddPoint(world.min);
        bounds.AddPoint(world.max);
    }
    // Nothing in view: cleared bounds have no depth to fit to.
    if (!bounds.IsCleared()) {
        view->frustumVolume.FitFarToBounds(bounds);
    }
    const float forcedFar = r_useFrustumFarDistance.GetFloat();
    if (forcedFar > 0.0f) {
        zkFrustum& frustum = view->frustumVolume;
        // Width and height scale with the distance, which keeps the field of view: a far plane at
        // 1000 with farLeft 500, forced to 200, gets farLeft 100. The forced value replaces the
        // fitted one whether it is nearer or farther.
        const float scale = forcedFar / frustum.farDist;
        frustum.farLeft *= scale;
        frustum.farUp *= scale;
        frustum.farDist = forcedFar;
        frustum.invFarDist = 1.0f / forcedFar;
    }
}

bool SortKeyLess(const viewSurface_t* a, const viewSurface_t* b) {
    return a->sortKey < b->sortKey;
}

// What a view built while another is being built (a subview, or a GUI's 3D
// window drawn onto one of its surfaces) hands back to it when done.
struct enclosingView_t {
    frameView_t* view;  // null for a primary view
    float sortBias;     // keeps the order in which the enclosing view adds its surfaces
};

enclosingView_t EnterView(frameView_t* view) {
    const enclosingView_t enclosing{renderSystemLocal.currentView, renderSystemLocal.viewSortBias};
    renderSystemLocal.currentView = view;
    // The new view starts its bias from zero; the enclosing view's value waits in the returned
    // record.
    renderSystemLocal.viewSortBias = 0.0f;
    return enclosing;
}

void LeaveView(const enclosingView_t& enclosing) {
    renderSystemLocal.currentView = enclosing.view;
    // After a primary view there is nothing to resume, so the bias stays as it is until the next
    // EnterView clears it.
    if (enclosing.view != nullptr) {
        renderSystemLocal.viewSortBias = enclosing.sortBias;
    }
}

}  // namespace

void R_SeedJitter(unsigned int seed) {
    jitterSeed = seed;
}

void R_BuildViewMatrix(frameView_t* view) {
    visibleEntity_t& world = view->worldEntity;
    world = visibleEntity_t{};
    world.modelMatrix[0] = 1.0f;
    world.modelMatrix[5] = 1.0f;
    world.modelMatrix[10] = 1.0f;
    const zkVec3& origin = view->renderView.viewOrigin;
    const zkMat3& axis = view->renderView.viewAxis;
    float viewer[16];
    for (int row = 0; row < 3; row++) {
        viewer[row * 4 + 0] = axis[0][row];
        viewer[row * 4 + 1] = axis[1][row];
        viewer[row * 4 + 2] = axis[2][row];
        viewer[row * 4 + 3] = 0.0f;
    }
    // The rotation alone would leave the viewer off centre; these dot products bring the view
    // origin to zero. With an unrotated axis and origin (10, 0, 0), viewer[12] is -10.
    viewer[12] = -(origin * axis[0]);
    viewer[13] = -(origin * axis[1]);
    viewer[14] = -(origin * axis[2]);
    viewer[15] = 1.0f;
    R_MultiplyMatrix4(viewer, R_FLIP_MATRIX, world.modelViewMatrix);
}

// Works on the current view, so EnterView must have run first.
void R_BuildViewFrustum() {
    frameView_t* view = renderSystemLocal.currentView;
    const renderViewParms_t& rv = view->renderView;
    const zkMat3& axis = rv.viewAxis;
    const float a = zkMath::DEG2RAD * rv.fov_horizontal * 0.5f;
    const float b = zkMath::DEG2RAD * rv.fov_y * 0.5f;
    const zkVec3 normals[5] = {
        axis[0] * std::sin(a) + axis[1] * std::cos(a), axis[0] * std::sin(a) - axis[1] * std::cos(a),
        axis[0] * std::sin(b) + axis[2] * std::cos(b), axis[0] * std::sin(b) - axis[2] * std::cos(b),
        axis[0],
    };
    for (int i = 0; i < 5; i++) {
        // The table's normals point into the view and are negated here, so a point in view has
        // negative distances. With a 90 degree field of view, a point 10 units straight ahead is
        // about -7.07 from a side plane.
        const zkVec3 normal = -normals[i];
        view->frustumPlanes[i] = zkPlane(normal, -(rv.viewOrigin * normal));
    }
    zkFrustum& frustum = view->frustumVolume;
    frustum.origin = rv.viewOrigin;
    frustum.axis = axis;
    frustum.nearDist = NearDistance(view);
    frustum.farDist = VIEW_FRUSTUM_FAR;
    frustum.farLeft = VIEW_FRUSTUM_FAR * std::tan(zkMath::DEG2RAD * rv.fov_horizontal * 0.5f);
    frustum.farUp = VIEW_FRUSTUM_FAR * std::tan(zkMath::DEG2RAD * rv.fov_y * 0.5f);
    frustum.invFarDist = 1.0f / VIEW_FRUSTUM_FAR;
}

void R_BuildProjectionMatrix(frameView_t* view) {
    const float zNear = NearDistance(view);
    float ymax = zNear * std::tan(view->renderView.fov_y * zkMath::PI / 360.0f);
    float ymin = -ymax;
    float xmax = zNear * std::tan(view->renderView.fov_horizontal * zkMath::PI / 360.0f);
    float xmin = -xmax;
    const float width = xmax - xmin;
    const float height = ymax - ymin;
    if (r_jitter.GetBool()) {
        const float jx = JitterFraction();
        const float jy = JitterFraction();
        const float pixelsWide = static_cast<float>(view->viewport.x2 - view->viewport.x1 + 1);
        const float pixelsHigh = static_cast<float>(view->viewport.y2 - view->viewport.y1 + 1);
        // Both edges move by the same amount, so width and height stay as computed and the image
        // shifts by a fraction of a pixel: with 640 pixels and jx 0.5, m[8] becomes 1/640, which
        // is half a pixel in clip units.
        xmin += width * jx / pixelsWide;
        xmax += width * jx / pixelsWide;
        ymin += height * jy / pixelsHigh;
        ymax += height * jy / pixelsHigh;
    }
    float* m = view->projectionMatrix;
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f * zNear / width;
    m[8] = (xmax + xmin) / width;
    m[5] = 2.0f * zNear / height;
    m[9] = (ymax + ymin) / height;
    // An infinite far plane; -0.999 keeps depth off the far clip.
    m[10] = -0.999f;
    m[11] = -1.0f;
    m[14] = -2.0f * zNear;
}

void R_ProcessView(frameView_t* view) {
    if (view->renderView.width < 1 || view->renderView.height < 1) {
        return;
    }
    const zkScopedViewSerial serial;
    const enclosingView_t enclosing = EnterView(view);

    R_BuildViewMatrix(view);
    R_BuildViewFrustum();
    R_BuildProjectionMatrix(view);
    if (view->renderWorld != nullptr) {
        R_FloodViewAreas(view->renderWorld);
    }
    ConstrainViewFrustum(view);

    R_AddLightSurfaces();
    R_AddEntitySurfaces();
    R_AddEffectSurfaces();
    R_TrimViewLights();

    // Equal keys only come from float rounding; a stable sort keeps the order of addition.
    std::stable_sort(view->surfaces, view->surfaces + view->numSurfaces, SortKeyLess);

    // R_CreateSubviews stands first in the test so that it runs whatever the cvar says. With
    // r_subviewOnly set, a view that made subviews is not queued itself.
    if (R_CreateSubviews() && r_subviewOnly.GetBool()) {
        LeaveView(enclosing);
        return;
    }
    // A recorded demo gets every definition this view shows, subviews included.
    if (session != nullptr && session->demoWriter != nullptr && view->renderWorld != nullptr) {
        view->renderWorld->WriteViewDefinitions(view);
    }
    R_QueueDrawView(view);
    LeaveView(enclosing);
}

void R_RenderView(frameView_t* view) {
    R_ProcessView(view);
}

void R_RequeueLockedView(frameView_t* newView) {
    R_BuildViewMatrix(newView);
    frameView_t* locked = renderSystemLocal.lockedViewCmd.view;
    if (locked == nullptr) {
        return;
    }
    // Surfaces, culling and projection stay as they were when the view was locked; the model-view
    // matrices alone follow the new viewpoint. worldEntity has to be replaced before the loop,
    // which multiplies by it.
    locked->worldEntity = newView->worldEntity;
    for (visibleEntity_t* entity = locked->visibleEntities; entity != nullptr; entity = entity->next) {
        R_MultiplyMatrix4(entity->modelMatrix, locked->worldEntity.modelViewMatrix, entity->modelViewMatrix);
    }
    auto* command = R_QueueCommand<drawViewCmd_t>(RCMD_DRAW_VIEW);
    command->view = locked;
}
