// The view's lights: per-view records cached on the light definitions,
// material evaluation and removal of lights that draw nothing, scissor
// rectangles, and the trim of shadow lists once surfaces are known.

#include <algorithm>
#include <cstdlib>

#include "baselib/geometry/Winding.h"
#include "framework/Common.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"

namespace {

// A view origin this close to every light plane counts as inside the light.
constexpr float LIGHT_INSIDE_EPSILON = 32.0f;
// Stage colours below this count as black. It is compared with each channel on its own, so three
// faint channels do not add up to a visible one.
constexpr float STAGE_COLOUR_FLOOR = 0.001f;
constexpr float CLIPPED_SCISSOR_EPSILON = 0.1f;
// Smallest w the clipped path divides by, so that a point left on the eye plane by the clipping
// tolerance cannot cause a division by zero.
constexpr float MIN_CLIP_W = 0.01f;
// Six set bits, one for each shadow plane: 1+2+4+8+16+32 = 63.
constexpr int ALL_SHADOW_PLANES = 63;

// Window position of a clip-space point, clamped to the view's scissor.
void AddWindowPoint(zkPixelRect& rect, const float clip[4]) {
    const frameView_t* view = renderSystemLocal.currentView;
    // The perspective divide needs a non-zero w. Both callers see to that first: one raises w to
    // MIN_CLIP_W, the other leaves its loop when w is 1 or less.
    const float ndcX = clip[0] / clip[3];
    const float ndcY = clip[1] / clip[3];
    // Maps -1..1 to 0..width relative to the viewport's corner. With x1 = 0 and x2 = 639, ndcX = 0
    // gives 319.5. The clamp below keeps far off-screen points from stretching the rectangle past
    // the view's scissor.
    float x = static_cast<float>(view->viewport.x2 - view->viewport.x1) * (ndcX + 1.0f) * 0.5f;
    float y = static_cast<float>(view->viewport.y2 - view->viewport.y1) * (ndcY + 1.0f) * 0.5f;
    x = std::clamp(x, static_cast<float>(view->scissor.x1), static_cast<float>(view->scissor.x2));
    y = std::clamp(y, static_cast<float>(view->scissor.y1), static_cast<float>(view->scissor.y2));
    rect.AddPoint(x, y);
}

// False when no counting stage of the material gives any colour: the light draws nothing.
bool LightStagesDraw(const zkMaterial* shader, float* registers) {
    // Stops at the first stage that gives colour, so registers used only by later stages keep
    // their evaluated values. A material with no stages, or with all its conditions at zero, gives
    // false.
    for (int s = 0; s < shader->GetNumStages(); s++) {
        const materialStage_t* stage = shader->GetStage(s);
        if (registers[stage->conditionRegister] == 0.0f) {
            continue;
        }
        // Writes the zero back into the registers, which PrepareLight has already stored on the
        // visible light, so later readers see the floored colour too. The floor is applied to all
        // three channels before any of them is tested.
        for (int c = 0; c < 3; c++) {
            float& colour = registers[stage->color[c]];
            if (colour < STAGE_COLOUR_FLOOR) {
                colour = 0.0f;
            }
        }
        for (int c = 0; c < 3; c++) {
            if (registers[stage->color[c]] > 0.0f) {
                return true;
            }
        }
    }
    return false;
}

bool LightSuppressedInView(const renderLightParms_t& parms) {
    if (r_skipSuppress.GetBool()) {
        return false;
    }
    const int viewNumber = R_SuppressViewNumber();
    // An ID of 0 means no restriction. In a subview R_SuppressViewNumber gives 0, so a light
    // hidden in view 3 does show there, while a light meant only for view 3 does not, because 3
    // differs from 0.
    return (parms.lightHiddenInViewID != 0 && parms.lightHiddenInViewID == viewNumber) ||
           (parms.lightOnlyInViewID != 0 && parms.lightOnlyInViewID != viewNumber);
}

// Moves the light's shadow origin randomly for soft-shadow sampling: each
// view takes a point within the radius of the light's own origin, so that
// the samples do not wander off view after view.
void JitterLightOrigin(zkRenderLightLocal* light) {
    const float radius = r_lightSourceRadius.GetFloat();
    // Starts from the light's own origin and not from globalLightOrigin, which still holds the
    // point an earlier view may have chosen.
    const zkVec3 centre = R_LightGlobalOrigin(light);
    // The axes are drawn independently. The low 12 random bits run from 0 to 4095, so 0 gives
    // centre - radius and 4095 gives centre + radius.
    for (int i = 0; i < 3; i++) {
        light->globalLightOrigin[i] =
            centre[i] + radius * (2.0f * static_cast<float>(std::rand() & 0xfff) / 4095.0f - 1.0f);
    }
}

void AddPrelightShadows(visibleLight_t* visible) {
    const zkRenderLightLocal* light = visible->light;
    const zkRenderModel* model = light->stored.prelightModel;
    if (model == nullptr || !r_useOptimizedShadows.GetBool()) {
        return;
    }
    if (model->NumSurfaces() == 0) {
        common->Error("no surfs in prelight model '%s'", model->Name());
    }
    // The prelight shadow volume is read from the model's first surface alone; further surfaces
    // are ignored.
    triSurface_t* tri = model->Surface(0)->geometry;
    if (tri == nullptr || tri->shadowVertexes == nullptr) {
        common->Error("R_AddLightSurfaces: prelight model '%s' without shadowVertexes", model->Name());
    }
    const frameView_t* view = renderSystemLocal.currentView;
    // The bounds are tested in the world entity's space against five view planes. Culling comes
    // before the cache allocations so that a volume out of view costs no cache memory.
    if (r_useShadowCulling.GetBool() &&
        R_CullBoxLocal(tri->bounds, view->worldEntity.modelMatrix, 5, view->frustumPlanes)) {
        return;
    }
    if (tri->shadowVertexCache == nullptr) {
        vertexCache.Alloc(tri->shadowVertexes, tri->numVerts * static_cast<int>(sizeof(shadowVertex_t)),
                          &tri->shadowVertexCache);
        // Without cached vertices there is nothing to draw, so the volume is left out for this
        // view. As the pointer stays null, the next call tries the allocation again.
        if (tri->shadowVertexCache == nullptr) {
            return;
        }
    }
    // The index cache is optional. If this allocation leaves the pointer null, the surface is
    // still linked, with its indexes reachable through the geometry.
    if (r_useIndexBuffers.GetBool() && tri->indexVertexCache == nullptr) {
        vertexCache.Alloc(tri->indexes, tri->numIndexes * static_cast<int>(sizeof(int)), &tri->indexVertexCache,
                          true);
    }
    // Runs for old and new cache blocks alike, since a block allocated in an earlier frame must be
    // marked as used again in this one.
    vertexCache.Touch(tri->shadowVertexCache);
    if (tri->indexVertexCache != nullptr) {
        vertexCache.Touch(tri->indexVertexCache);
    }
    auto* surface = static_cast<viewSurface_t*>(R_FrameAllocZeroed(sizeof(viewSurface_t)));
    surface->geometry = tri;
    surface->entity = &view->worldEntity;
    surface->scissor = visible->scissor;
    surface->surfaceFlags = 1;
    // Pushed at the head of the global shadow chain, ahead of whatever is linked there already.
    // The record lives in frame memory, so the chain must not be kept beyond the frame.
    surface->nextLightSurface = visible->globalShadowSurfaces;
    visible->globalShadowSurfaces = surface;
}

// Evaluates the light's material; false when the light must leave the view.
bool PrepareLight(visibleLight_t* visible) {
    zkRenderLightLocal* light = visible->light;
    const zkMaterial* shader = light->lightShader;
    if (shader == nullptr) {
        common->Error("R_AddLightSurfaces: NULL lightShader");
    }
    // Tested before the material is evaluated, so a suppressed light allocates no registers.
    if (LightSuppressedInView(light->stored)) {
        return false;
    }
    const frameView_t* view = renderSystemLocal.currentView;
    // Four bytes for each float register, with room for at least one so that the request is never
    // for zero bytes.
    auto* registers = static_cast<float*>(R_FrameAlloc(std::max(shader->numRegisters, 1) * 4));
    // Must be set before EvaluateRegisters, which takes these parms as input; a material that
    // fades with distance would otherwise use the value from the last evaluation.
    light->stored.materialParms[SHADER_PARM_DISTANCE] =
        R_ApproxDistance(view->renderView.viewOrigin, light->globalLightOrigin);
    const materialViewParms_t viewParms = R_MaterialViewParms(view);
    shader->EvaluateRegisters(registers, light->stored.materialParms, &viewParms, light->stored.soundEmitter);
    visible->registers = registers;
    // Fog and blend lights stay in the view whatever their stage colours are. For them
    // LightStagesDraw is not run, so their registers are not floored either.
    return shader->fogLight || shader->blendLight || LightStagesDraw(shader, registers);
}

}  // namespace

materialViewParms_t R_MaterialViewParms(const frameView_t* view) {
    materialViewParms_t parms{};
    parms.time = view->renderView.viewTimeMs;
    for (int i = 0; i < MAX_GLOBAL_SHADER_PARMS; i++) {
        parms.globalParms[i] = view->renderView.materialParms[i];
    }
    return parms;
}

int R_SuppressViewNumber() {
    const frameView_t* view = renderSystemLocal.currentView;
    // Gives 0 when there is no current view or the view is a subview. LightSuppressedInView relies
    // on 0 matching no real view ID.
    return view == nullptr || view->isSubview ? 0 : view->renderView.viewNumber;
}

// Returns the light's record for the current view and creates it on first request. The light
// caches the pointer together with the view serial, so repeated calls in one view share one record
// and the light is linked into the view's list once.
visibleLight_t* R_GetVisibleLight(zkRenderLightLocal* light) {
    static_assert(sizeof(light->viewCount) == sizeof(int));
    frameView_t* view = renderSystemLocal.currentView;
    // The serial must match before viewLight may be used: a pointer from an earlier view can refer
    // to frame memory that has since been reused.
    if (light->viewCount == renderSystemLocal.viewSerial && light->viewLight != nullptr) {
        return light->viewLight;
    }
    light->viewCount = renderSystemLocal.viewSerial;
    auto* visible = static_cast<visibleLight_t*>(R_FrameAllocZeroed(sizeof(visibleLight_t)));
    visible->light = light;
    visible->scissor.Clear();
    const zkVec3& viewOrigin = view->renderView.viewOrigin;
    // The frustum planes face outward, so a positive distance is outside. An origin 20 units
    // beyond one plane still counts as inside, and one 40 units beyond does not.
    visible->viewInLightVolume = true;
    for (int i = 0; i < 6; i++) {
        if (light->frustum[i].Distance(viewOrigin) > LIGHT_INSIDE_EPSILON) {
            visible->viewInLightVolume = false;
        }
    }
    // Only the first four view planes are tested, so the light's origin must be on the inner side
    // of each of them; a distance of exactly zero passes.
    visible->globalOriginInView = true;
    for (int i = 0; i < 4; i++) {
        if (view->frustumPlanes[i].Distance(light->globalLightOrigin) > 0.0f) {
            visible->globalOriginInView = false;
        }
    }
    // With the view inside the light all six bits are set. Otherwise the loop below sets them
    // singly: if frustums 0 and 2 qualify, the result is 1 | 4 = 5.
    visible->shadowPlaneViewBits = visible->viewInLightVolume ? ALL_SHADOW_PLANES : 0;
    if (!visible->viewInLightVolume) {
        // The far planes the view is near enough to need the volumes' caps.
        for (int i = 0; i < light->shadowFrustumCount; i++) {
            if (light->shadowFrustums[i].planes[5].Distance(viewOrigin) < LIGHT_INSIDE_EPSILON) {
                visible->shadowPlaneViewBits |= 1 << i;
            }
        }
    }
    visible->worldOrigin = light->globalLightOrigin;
    visible->pointShape = light->stored.pointShape;
    visible->parallel = light->stored.parallel;
    visible->radiusExtents = light->stored.radiusExtents;
    for (int i = 0; i < 4; i++) {
        visible->projectionPlanes[i] = light->lightProject[i];
    }
    visible->fogBoundaryPlane = light->frustum[5];
    visible->frustumTris = light->frustumTris;
    visible->lightShader = light->lightShader;
    visible->falloffImage = light->falloffImage;
    // Linked at the head, so the list runs from the light found last to the one found first.
    visible->next = view->visibleLights;
    view->visibleLights = visible;
    light->viewLight = visible;
    return visible;
}

// Projects the light's faces after clipping them to the view, so no point behind the eye is ever
// divided by its w. This costs more than projecting the raw vertices but gives a tight rectangle
// when the light reaches past the viewer.
zkPixelRect R_LightScissorRectClipped(const visibleLight_t* visible) {
    const frameView_t* view = renderSystemLocal.currentView;
    const zkRenderLightLocal* light = visible->light;
    zkPixelRect rect;
    rect.Clear();
    for (int i = 0; i < 6; i++) {
        // Keeps only the faces whose inner side is turned to the viewer. In a closed convex volume
        // these cover the same screen area as the whole volume, so the other faces would add
        // nothing.
        if (light->frustum[i].Distance(view->renderView.viewOrigin) >= 0.0f || light->frustumWindings[i] == nullptr) {
            continue;
        }
        zkFixedWinding face;
        // Clipping changes the winding in place, so it works on a copy and the light's own winding
        // stays whole for other views.
        face = *light->frustumWindings[i];
        bool left = face.numPoints > 0;
        for (int p = 0; p < 5 && left; p++) {
            // View planes face outward while the clip keeps the front side, hence the minus. The
            // loop ends as soon as nothing of the face is left.
            left = face.ClipInPlace(-view->frustumPlanes[p], CLIPPED_SCISSOR_EPSILON, false);
        }
        for (int v = 0; left && v < face.numPoints; v++) {
            float eye[4];
            float clip[4];
            R_ModelToClip(zkVec3(face.p[v].x, face.p[v].y, face.p[v].z), view->worldEntity.modelViewMatrix,
                          view->projectionMatrix, eye, clip);
            clip[3] = std::max(clip[3], MIN_CLIP_W);
            AddWindowPoint(rect, clip);
        }
    }
    rect.Expand();
    return rect;
}

// Chooses between three ways to bound the light on screen: a projected box for point lights,
// projected frustum vertices for the rest, and clipped faces when the cvar asks for them or a
// vertex comes too near the eye.
zkPixelRect R_LightScissorRect(const visibleLight_t* visible) {
    const frameView_t* view = renderSystemLocal.currentView;
    const zkRenderLightLocal* light = visible->light;
    zkPixelRect rect;
    rect.Clear();
    if (light->stored.pointShape) {
        const zkBox box(light->stored.origin, light->stored.radiusExtents, light->stored.axis);
        zkBounds projected;
        // When the box does not project into the view, the rectangle is returned as cleared, and
        // the caller's intersection then leaves no area.
        if (view->frustumVolume.ProjectBox(box, projected)) {
            R_PixelRectFromFrustumBounds(projected, rect);
        }
        return rect;
    }
    const int clipped = r_useClippedLightScissors.GetInteger();
    if (clipped == 2) {
        return R_LightScissorRectClipped(visible);
    }
    const triSurface_t* tri = light->frustumTris;
    for (int v = 0; tri != nullptr && v < tri->numVerts; v++) {
        float eye[4];
        float clip[4];
        R_ModelToClip(tri->verts[v].xyz, view->worldEntity.modelViewMatrix, view->projectionMatrix, eye, clip);
        // A vertex at or behind the eye would project wrongly: x = 10 with w = -5 gives -2, on the
        // opposite side of the screen. One such vertex spoils the whole rectangle, so the points
        // gathered so far are dropped for the clipped result (setting 1) or the full viewport.
        if (clip[3] <= 1.0f) {
            if (clipped == 1) {
                return R_LightScissorRectClipped(visible);
            }
            rect.x1 = 0;
            rect.y1 = 0;
            // The rectangle is relative to the viewport, so it starts at 0 and its last pixel is
            // width - 1.
            rect.x2 = static_cast<short>(view->viewport.x2 - view->viewport.x1 - 1);
            rect.y2 = static_cast<short>(view->viewport.y2 - view->viewport.y1 - 1);
            return rect;
        }
        AddWindowPoint(rect, clip);
    }
    rect.Expand();
    return rect;
}

// Runs over the lights already linked into the view. PrepareLight decides which ones stay; those
// then get their scissor, their interactions and lastly their prelight shadows, which take a copy
// of the finished scissor.
void R_AddLightSurfaces() {
    frameView_t* view = renderSystemLocal.currentView;
    visibleLight_t** link = &view->visibleLights;
    // Walks the address of the link rather than the node, so the head and the middle of the list
    // are unlinked in the same way.
    while (*link != nullptr) {
        visibleLight_t* visible = *link;
        zkRenderLightLocal* light = visible->light;
        if (!PrepareLight(visible)) {
            // Nothing later may take the light for one seen in this view.
            light->viewCount = -1;
            *link = visible->next;
            continue;
        }
        // Advanced here, before the later continue, so that a light skipped there stays in the
        // list and the loop still moves on.
        link = &visible->next;
        if (r_useLightScissors.GetBool()) {
            const zkPixelRect rect = R_LightScissorRect(visible);
            // The intersection can only shrink the scissor the record already holds. A left edge
            // of 100 against 140 gives 140, and a right edge of 500 against 420 gives 420.
            visible->scissor.x1 = std::max(visible->scissor.x1, rect.x1);
            visible->scissor.y1 = std::max(visible->scissor.y1, rect.y1);
            visible->scissor.x2 = std::min(visible->scissor.x2, rect.x2);
            visible->scissor.y2 = std::min(visible->scissor.y2, rect.y2);
            if (r_showLightScissors.GetBool()) {
                R_ShowPixelRect(visible->scissor, light->index);
            }
        }
        // The origin must move before the interactions are created, since they take the light with
        // its current globalLightOrigin.
        if (r_lightSourceRadius.GetFloat() != 0.0f) {
            JitterLightOrigin(light);
        }
        R_CreateLightInteractions(light);
        renderSystemLocal.frameCounters.viewLights++;
        if (light->lightShader->fogLight && light->frustumTris != nullptr) {
            triSurface_t* volume = light->frustumTris;
            // A fog light's frustum is itself drawn as geometry and needs cached vertices. If they
            // cannot be built, the light keeps its interactions but gets no prelight shadows.
            if (volume->ambientCache == nullptr && !R_BuildAmbientCache(volume, false)) {
                continue;
            }
            vertexCache.Touch(volume->ambientCache);
        }
        AddPrelightShadows(visible);
    }
}

namespace {

// Crops each volume of the chain to the rectangle the light's surfaces that
// read its shadow cover. A volume left with an empty rectangle shadows no
// lit pixel: it leaves the chain, for a scissor of negative size is refused
// by GL and the volume would fill the previous volume's rectangle instead.
void TrimShadowChain(viewSurface_t** chain, const zkPixelRect& litRect) {
    while (*chain != nullptr) {
        viewSurface_t* volume = *chain;
        // The scissor is cropped in the volume itself, which is why a chain must be trimmed
        // against its complete rectangle in one pass.
        volume->scissor.Intersect(litRect);
        if (volume->scissor.IsEmpty()) {
            *chain = volume->nextLightSurface;
        } else {
            chain = &volume->nextLightSurface;
        }
    }
}

}  // namespace

// Has to run after all lit surfaces are linked to their lights: shadows are dropped or cropped by
// what those surfaces cover, so a surface added later could fall outside the scissor.
void R_TrimViewLights() {
    frameView_t* view = renderSystemLocal.currentView;
    for (visibleLight_t* light = view->visibleLights; light != nullptr; light = light->next) {
        // Shadows matter only where something is lit. This step does not depend on the cvar tested
        // below.
        if (light->localLitSurfaces == nullptr && light->globalLitSurfaces == nullptr &&
            light->translucentLitSurfaces == nullptr) {
            light->localShadowSurfaces = nullptr;
            light->globalShadowSurfaces = nullptr;
        }
    }
    if (!r_useShadowSurfaceScissor.GetBool()) {
        return;
    }
    for (visibleLight_t* light = view->visibleLights; light != nullptr; light = light->next) {
        if (!R_MaterialCastsShadows(light->lightShader)) {
            continue;
        }
        // One rectangle grows through three stages, and the order is the point. With global
        // surfaces at x 100..200, local ones at 180..300 and translucent ones at 50..90, local
        // shadows are cropped to 100..200, global shadows to 100..300 and the light itself to
        // 50..300.
        zkPixelRect rect;
        rect.Clear();
        for (const viewSurface_t* s = light->globalLitSurfaces; s != nullptr; s = s->nextLightSurface) {
            rect.Union(s->scissor);
        }
        // Local shadows are read by the global lit surfaces alone, so they are trimmed before the
        // local ones join the rectangle. With no global lit surfaces the rectangle is still
        // cleared and the chain empties.
        TrimShadowChain(&light->localShadowSurfaces, rect);
        for (const viewSurface_t* s = light->localLitSurfaces; s != nullptr; s = s->nextLightSurface) {
            rect.Union(s->scissor);
        }
        TrimShadowChain(&light->globalShadowSurfaces, rect);
        // Translucent surfaces read neither shadow chain, so they widen only the light's own
        // scissor.
        for (const viewSurface_t* s = light->translucentLitSurfaces; s != nullptr; s = s->nextLightSurface) {
            rect.Union(s->scissor);
        }
        light->scissor.Intersect(rect);
    }
}
