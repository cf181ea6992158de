// Fog lights, blend lights and the glow overlay.

#include <cstring>

#include "baselib/math/DrawVert.h"
#include "renderer/BackEnd.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/DrawView.h"
#include "renderer/backend/ShaderPasses.h"
#include "renderer/backend/ShadowsAndLightScale.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"

// Registered with the common cvars (it is archived with them).
extern zkCVar r_skipGlowOverlay;

namespace {

// Draws fog and blend lights over the lit scene with generated texture coordinates, and adds the
// blurred glow on top. RB_STD_FogAllLights puts each light in backEndContext.currentLight, and the
// passes and the blend callback read it from there; the fog pass also leaves its world planes in
// fogPlanes for its callback. The callbacks turn world planes into model space when the entity
// changes. RB_DrawGlowOverlay runs apart from this: it saves the frame, renders the glow view over
// it, blurs that and puts both together.
constexpr float FOG_DISTANCE_SCALE = -0.001f;
constexpr float FOG_ENTER_SCALE = 0.001f;
// Added to both fog-enter coordinates, the surface's T and the view's S, so a point on the
// boundary plane gets 0.5078125 on either axis. With a unit normal, a point 100 units along it
// gets 0.1 more.
constexpr float FOG_ENTER_OFFSET = 0.5078125f;

// Fog planes in world space: 0 distance, 2 fog-enter height, 3 the view's
// offset across the fog boundary.
zkPlane fogPlanes[4];

// Acts on the texture unit that is selected at the time, so callers select the unit first.
void SetObjectPlane(GLenum coord, const zkPlane& plane) {
    const float values[4] = {plane[0], plane[1], plane[2], plane[3]};
    glApi.TexGenfv(coord, GL_OBJECT_PLANE, values);
}

// GL takes object planes in the space of the vertexes, so the planes are converted once per entity
// and kept for its following surfaces. The test reads activeEntity but does not set it here; that
// is left to the walk over the chain.
void RB_T_FogSurface(const viewSurface_t* surface) {
    const visibleEntity_t* entity = surface->entity;
    if (entity != backEndContext.activeEntity) {
        zkPlane local = RB_WorldPlaneToLocal(entity->modelMatrix, fogPlanes[0]);
        local[3] += 0.5f;
        GL_SelectTexture(0);
        SetObjectPlane(GL_S, local);
        // A plane with a zero normal gives the same value at every vertex: T stays at 0.5, the
        // middle of the fog image, and S alone varies with distance.
        SetObjectPlane(GL_T, zkPlane(0.0f, 0.0f, 0.0f, 0.5f));
        local = RB_WorldPlaneToLocal(entity->modelMatrix, fogPlanes[2]);
        local[3] += FOG_ENTER_OFFSET;
        GL_SelectTexture(1);
        SetObjectPlane(GL_T, local);
        // This plane also has no normal, so S on unit 1 is the view's own height value for the
        // whole surface, while T follows the surface's height.
        SetObjectPlane(GL_S, RB_WorldPlaneToLocal(entity->modelMatrix, fogPlanes[3]));
        GL_SelectTexture(0);
    }
    RB_DrawTriSurfaceCallback(surface);
}

// Projects the light's image on unit 0 and its falloff on unit 1. The planes depend on both light
// and entity, so they are rebuilt when the entity changes; the texture coordinate arrays are off
// and the vertex array supplies positions alone.
void RB_T_BlendLightSurface(const viewSurface_t* surface) {
    const visibleEntity_t* entity = surface->entity;
    if (entity != backEndContext.activeEntity) {
        const visibleLight_t* light = backEndContext.currentLight;
        zkPlane planes[4];
        for (int i = 0; i < 4; i++) {
            planes[i] = RB_WorldPlaneToLocal(entity->modelMatrix, light->projectionPlanes[i]);
        }
        GL_SelectTexture(0);
        SetObjectPlane(GL_S, planes[0]);
        SetObjectPlane(GL_T, planes[1]);
        // Q divides S and T for each fragment, which is what makes the image spread out from the
        // light.
        SetObjectPlane(GL_Q, planes[2]);
        GL_SelectTexture(1);
        SetObjectPlane(GL_S, planes[3]);
        GL_SelectTexture(0);
    }
    const triSurface_t* tri = surface->geometry;
    if (tri->ambientCache != nullptr) {
        // Positions come first in either kind of vertex, so both caches serve; the shadow vertexes
        // are 16 bytes apart.
        glApi.VertexPointer(3, GL_FLOAT, sizeof(zkDrawVert), vertexCache.Position(tri->ambientCache));
    } else if (tri->shadowVertexCache != nullptr) {
        glApi.VertexPointer(3, GL_FLOAT, 16, vertexCache.Position(tri->shadowVertexCache));
    }
    RB_DrawIndexed(tri);
}

// Blends the fog colour over the surfaces in the light's chains, then over the far side of the fog
// volume, so that places with no surface inside the fog are covered too. Needs the light's frustum
// in the vertex cache and at least one stage for the colour, and otherwise draws nothing.
void RB_FogPass(const viewSurface_t* globalChain, const viewSurface_t* localChain) {
    RB_GLLogComment("---------- RB_FogPass ----------\n");
    const visibleLight_t* light = backEndContext.currentLight;
    const frameView_t* view = backEndContext.view;
    if (light->frustumTris == nullptr || light->frustumTris->ambientCache == nullptr) {
        return;
    }
    // The fog colour is the first stage's: a fog material without stages has none.
    if (light->lightShader->GetNumStages() == 0) {
        return;
    }
    // Zeroed first, so that it forms a chain of one surface. It uses the world entity because the
    // frustum's vertexes are treated as world-space points.
    viewSurface_t volume{};
    volume.geometry = light->frustumTris;
    volume.entity = &view->worldEntity;
    volume.scissor = view->scissor;

    const materialStage_t& stage = *light->lightShader->GetStage(0);
    const float* registers = light->registers;
    const float colour[4] = {registers[stage.color[0]], registers[stage.color[1]], registers[stage.color[2]],
                             registers[stage.color[3]]};
    glApi.Color3f(colour[0], colour[1], colour[2]);
    GL_State(RSB_DEPTH_EQUAL | RSB_NO_DEPTH_WRITE | RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA);

    // The stage's alpha doubles as a fog distance when it is above 1. For 1000, b is -0.0005; a
    // point 1000 units ahead has eye Z -1000, giving 0.5, and the callback's added 0.5 brings S to
    // 1.0. With an alpha of 1 or less the same point is reached at 500 units.
    const float b = colour[3] <= 1.0f ? FOG_DISTANCE_SCALE : -0.5f / colour[3];
    const float* mv = view->worldEntity.modelViewMatrix;
    // The third row of the column-major model-view matrix yields eye-space Z, which is negative
    // ahead of the viewer; the negative b turns it into a growing distance.
    fogPlanes[0] = zkPlane(b * mv[2], b * mv[6], b * mv[10], b * mv[14]);

    GL_SelectTexture(0);
    imageManager->fogImage->Bind();
    glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    glApi.Enable(GL_TEXTURE_GEN_S);
    glApi.Enable(GL_TEXTURE_GEN_T);
    glApi.TexCoord2f(0.5f, 0.5f);

    GL_SelectTexture(1);
    imageManager->fogEnterImage->Bind();
    glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    glApi.Enable(GL_TEXTURE_GEN_S);
    glApi.Enable(GL_TEXTURE_GEN_T);
    const zkPlane& boundary = light->fogBoundaryPlane;
    fogPlanes[2] = zkPlane(FOG_ENTER_SCALE * boundary[0], FOG_ENTER_SCALE * boundary[1], FOG_ENTER_SCALE * boundary[2],
                           FOG_ENTER_SCALE * boundary[3]);
    const zkVec3& origin = view->renderView.viewOrigin;
    // The viewer's own position run through the fog-enter plane, with the same offset as the
    // surfaces get.
    const float s = fogPlanes[2][0] * origin.x + fogPlanes[2][1] * origin.y + fogPlanes[2][2] * origin.z +
                    fogPlanes[2][3] + FOG_ENTER_OFFSET;
    fogPlanes[3] = zkPlane(0.0f, 0.0f, 0.0f, s);
    glApi.MultiTexCoord2f(GL_TEXTURE1_ARB, s, FOG_ENTER_OFFSET);

    RB_ForEachSurfaceChain(globalChain, RB_T_FogSurface);
    RB_ForEachSurfaceChain(localChain, RB_T_FogSurface);

    // The volume's faces were never put in the depth buffer, so the equal test is dropped. Drawing
    // the back faces keeps the fog visible when the viewer stands inside the volume, and surfaces
    // in front of them still hide them.
    GL_State(RSB_NO_DEPTH_WRITE | RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA);
    GL_SetCullMode(CULLMODE_BACK_SIDED);
    RB_ForEachSurfaceChain(&volume, RB_T_FogSurface);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);

    // Unit 1 is cleaned up before unit 0, so the function ends with unit 0 selected, as the other
    // passes expect. Coordinate generation left on would override the texture coordinates of later
    // draws.
    GL_SelectTexture(1);
    glApi.Disable(GL_TEXTURE_GEN_S);
    glApi.Disable(GL_TEXTURE_GEN_T);
    zkImage::BindNull();
    GL_SelectTexture(0);
    glApi.Disable(GL_TEXTURE_GEN_S);
    glApi.Disable(GL_TEXTURE_GEN_T);
}

// Draws both chains once for each active stage of the light's material. Coordinate generation is
// set up once for all stages; the image, blend state, matrix and colour change with each one.
void RB_BlendLight(const viewSurface_t* globalChain, const viewSurface_t* localChain) {
    if (globalChain == nullptr || r_skipBlendLights.GetBool()) {
        return;
    }
    RB_GLLogComment("---------- RB_BlendLight ----------\n");
    const visibleLight_t* light = backEndContext.currentLight;
    GL_SelectTexture(1);
    glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    glApi.Enable(GL_TEXTURE_GEN_S);
    // T across the middle row of the falloff image, clear of its border.
    glApi.MultiTexCoord2f(GL_TEXTURE1_ARB, 0.0f, 0.5f);
    if (light->falloffImage != nullptr) {
        light->falloffImage->Bind();
    }
    GL_SelectTexture(0);
    glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    glApi.Enable(GL_TEXTURE_GEN_S);
    glApi.Enable(GL_TEXTURE_GEN_T);
    glApi.Enable(GL_TEXTURE_GEN_Q);

    const zkMaterial* shader = light->lightShader;
    const float* registers = light->registers;
    for (int i = 0; i < shader->GetNumStages(); i++) {
        const materialStage_t& stage = *shader->GetStage(i);
        if (registers[stage.conditionRegister] == 0.0f) {
            continue;
        }
        // The equal test keeps the light on the surfaces already in the depth buffer, whatever
        // depth bits the stage itself has.
        GL_State(stage.drawStateBits | RSB_DEPTH_EQUAL | RSB_NO_DEPTH_WRITE);
        GL_SelectTexture(0);
        if (stage.texture.image != nullptr) {
            stage.texture.image->Bind();
        }
        if (stage.texture.hasMatrix) {
            RB_LoadStageTextureMatrix(registers, stage.texture);
        }
        const float colour[4] = {registers[stage.color[0]], registers[stage.color[1]], registers[stage.color[2]],
                                 registers[stage.color[3]]};
        glApi.Color4fv(colour);
        RB_ForEachSurfaceChain(globalChain, RB_T_BlendLightSurface);
        RB_ForEachSurfaceChain(localChain, RB_T_BlendLightSurface);
        // The texture matrix stays in GL, so without the reset a following stage that has none
        // would use this one's.
        if (stage.texture.hasMatrix) {
            glApi.MatrixMode(GL_TEXTURE);
            glApi.LoadIdentity();
            glApi.MatrixMode(GL_MODELVIEW);
        }
    }
    GL_SelectTexture(1);
    glApi.Disable(GL_TEXTURE_GEN_S);
    zkImage::BindNull();
    GL_SelectTexture(0);
    glApi.Disable(GL_TEXTURE_GEN_S);
    glApi.Disable(GL_TEXTURE_GEN_T);
    glApi.Disable(GL_TEXTURE_GEN_Q);
}

// Whether any surface of the view has a glow stage. Without one the glow
// view is black, its blur is black and the composite gives back the frame
// unchanged: the two screen copies, the glow render and the thirty-odd
// full-screen blur quads would change nothing on the screen.
bool ViewHasGlowStage(const frameView_t* view) {
    for (int i = 0; i < view->numSurfaces; i++) {
        const zkMaterial* material = view->surfaces[i]->material;
        for (int stage = 0; material != nullptr && stage < material->GetNumStages(); stage++) {
            // A glow stage counts even when its condition register is zero this frame; the cost is
            // then an overlay that adds black.
            if (material->GetStage(stage)->glowStage) {
                return true;
            }
        }
    }
    return false;
}

void CopyViewport(zkImage* image) {
    const zkPixelRect& viewport = backEndContext.view->viewport;
    image->CopyFramebuffer(viewport.x1, viewport.y1, viewport.x2 + 1 - viewport.x1, viewport.y2 + 1 - viewport.y1);
}

}  // namespace

void RB_STD_FogAllLights() {
    RB_GLLogComment("---------- RB_STD_FogAllLights ----------\n");
    // The stencil buffer still holds shadow results, which must not cut holes in the fog. The test
    // is switched on again after the last light.
    glApi.Disable(GL_STENCIL_TEST);
    for (const visibleLight_t* light = backEndContext.view->visibleLights; light != nullptr; light = light->next) {
        backEndContext.currentLight = light;
        if (light->lightShader->fogLight) {
            RB_FogPass(light->globalLitSurfaces, light->localLitSurfaces);
            glApi.Disable(GL_STENCIL_TEST);
        } else if (light->lightShader->blendLight) {
            RB_BlendLight(light->globalLitSurfaces, light->localLitSurfaces);
            glApi.Disable(GL_STENCIL_TEST);
        }
    }
    glApi.Enable(GL_STENCIL_TEST);
}

// The order is fixed: the frame must be copied before the glow render overwrites it, and the glow
// must be copied before the frame is drawn back. Subviews and glow views are left out.
void RB_DrawGlowOverlay() {
    const frameView_t* view = backEndContext.view;
    if (view == nullptr || view->isSubview || view->glowView || view->visibleEntities == nullptr) {
        return;
    }
    if (r_skipGlowOverlay.GetBool() || r_glowStrength.GetFloat() <= 0.0f || !ViewHasGlowStage(view)) {
        return;
    }
    zkImage* accum = imageManager->accumImage;
    zkImage* screen = imageManager->glowScreenImage;
    zkImage* composite = imageManager->glowCompositeImage;
    if (accum == nullptr || screen == nullptr || composite == nullptr || view->viewport.x2 < view->viewport.x1 ||
        view->viewport.y2 < view->viewport.y1) {
        return;
    }
    RB_GLLogComment("---------- RB_DrawGlowOverlay ----------\n");
    CopyViewport(accum);

    // A copy on the stack that shares the surface list with the real view but has the glow flag
    // set. backEndContext points at it only during the glow render and must be set back before
    // this function returns.
    frameView_t glowView = *view;
    glowView.glowView = true;
    // The glow render sets its own depth function bits, so the outer view's are kept and put back.
    const int savedDepthFunc = backEndContext.depthFuncBits;
    backEndContext.view = &glowView;
    if (glowView.numSurfaces > 0) {
        RB_STD_DrawGlowView();
    }
    backEndContext.depthFuncBits = savedDepthFunc;
    backEndContext.view = view;

    CopyViewport(screen);
    RB_GlowBlur(screen, composite, true);
    RB_GlowBlur(composite, composite, false);

    RB_GlowBeginOrtho();
    // One and zero replace the glow picture with the saved frame; one and one then add the blurred
    // glow. A frame value of 0.3 and a blur of 0.4 at strength 0.5 end as 0.3 + 0.2 = 0.5.
    GL_State(RSB_DEPTH_ALWAYS | RSB_SRC_ONE | RSB_DST_ZERO);
    accum->Bind();
    glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    RB_DrawGlowQuad(0.0f, 0.0f);
    GL_State(RSB_DEPTH_ALWAYS | RSB_SRC_ONE | RSB_DST_ONE);
    composite->Bind();
    const float strength = r_glowStrength.GetFloat();
    glApi.Color4f(strength, strength, strength, strength);
    RB_DrawGlowQuad(0.0f, 0.0f);
    glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Takes off the projection that the ortho set-up pushed, then turns the tests and culling back
    // to what the rest of the view expects.
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PopMatrix();
    glApi.Enable(GL_DEPTH_TEST);
    glApi.Enable(GL_STENCIL_TEST);
    glApi.MatrixMode(GL_MODELVIEW);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}
