// Per-light interaction drawing with the ARB interaction programs.

#include "renderer/backend/ARB2Interactions.h"

#include <algorithm>
#include <cstring>

#include "baselib/math/DrawVert.h"
#include "renderer/BackEnd.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/ShadowsAndLightScale.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"

namespace {

// Adds each light of the view onto the frame: shadow volumes mark the stencil buffer first, then
// the lit surfaces are drawn with additive blending. RB_DrawLightInteractions hands each light
// that has lit surfaces to DrawOneLight, whose chains go to RB_DrawInteractionChain. That sets
// programs, attribute arrays and fixed texture units once, and RB_DrawOneInteraction then draws
// the single groups and relies on that setup. RB_DrawProgramInteractionStage draws with a
// material's own programs and has to put the shared setup back. State travels through
// backEndContext (current light, depth function, scissor) and boundInteractionFragment.
constexpr int UNIT_SPECULAR_TABLE = 6;
constexpr int UNIT_SPARE = 7;
constexpr int FIRST_EXTRA_FRAGMENT_MAP = 4;

// These numbers are part of the program text, where the texture coordinate is read as
// vertex.attrib[8], so they cannot change without the .vfp files.
enum interactionAttribute_t : int {
    ATTRIB_ST = 8,
    ATTRIB_TANGENT0 = 9,
    ATTRIB_TANGENT1 = 10,
    ATTRIB_NORMAL = 11,
};

bool LightIsAmbient() {
    return backEndContext.currentLight->lightShader->ambientLight;
}

// Depends on backEndContext.currentLight, so it has to be bound anew for every light and cannot be
// set once for the view.
zkImage* UnitZeroImage() {
    return LightIsAmbient() ? imageManager->ambientNormalMap : imageManager->normalCubeMapImage;
}

// A null image goes to BindNull instead of being skipped, so that the unit does not keep the image
// of an earlier draw.
void BindOnUnit(int unit, zkImage* image) {
    GL_SelectTexture(unit);
    if (image != nullptr) {
        image->Bind();
    } else {
        zkImage::BindNull();
    }
}

// The interaction fragment program bound since BindInteractionPrograms.
int boundInteractionFragment = 0;

// Has to run after other code has bound a fragment program: BindInteractionFragmentFor believes
// boundInteractionFragment and makes no GL call when the number matches.
void BindInteractionPrograms() {
    const bool test = r_testARBProgram.GetBool();
    glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB, test ? VPROG_TEST : VPROG_INTERACTION);
    boundInteractionFragment = test ? FPROG_TEST : FPROG_INTERACTION;
    glApi.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(boundInteractionFragment));
}

// The parameters are references to arrays, so sizeof(a) is all 32 bytes and not a pointer's size.
// The comparison is bitwise: 0.0 and -0.0 count as different, which merely keeps the general
// program in use.
bool SameMatrix(const float (&a)[2][4], const float (&b)[2][4]) {
    return std::memcmp(a, b, sizeof(a)) == 0;
}

// A surface without a specular map reads the black image, the same wherever it is read.
bool StagesShareOneMatrix(const surfaceLighting_t* lighting) {
    return SameMatrix(lighting->bumpTexMatrix, lighting->diffuseTexMatrix) &&
           (SameMatrix(lighting->specularTexMatrix, lighting->diffuseTexMatrix) ||
            lighting->specularMap == imageManager->blackImage);
}

// Where the three stages share one matrix their coordinates are equal, so the
// program that reads all three through the diffuse one draws the same picture.
void BindInteractionFragmentFor(const surfaceLighting_t* lighting) {
    if (boundInteractionFragment == FPROG_TEST) {
        return;
    }
    const int wanted =
        oneCoordInteractionLoaded && StagesShareOneMatrix(lighting) ? FPROG_INTERACTION_ONE_COORD : FPROG_INTERACTION;
    // Neighbouring surfaces that want the same variant cost no GL call.
    if (wanted != boundInteractionFragment) {
        boundInteractionFragment = wanted;
        glApi.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(wanted));
    }
}

// Light adds up: additive blend, depth tested against the depth fill, never written.
void SetInteractionDrawState() {
    // The depth function is read from the context because DrawOneLight changes it around the
    // translucent chain.
    GL_State(backEndContext.depthFuncBits | RSB_NO_DEPTH_WRITE | RSB_DST_ONE);
}

void SetEnv(GLenum target, int slot, const float* values) {
    glApi.ProgramEnvParameter4fvARB(target, static_cast<GLuint>(slot), values);
}

// The vertex program computes colour * scale + bias. A vertex colour of 0.25 gives 0.25 with
// SVC_MODULATE (1, 0), 0.75 with SVC_INVERSE_MODULATE (-1, 1) and 1 in any other mode (0, 1),
// which ignores the vertex colour.
void SetColourScaleAndBias(int vertexColorMode) {
    float scale = 0.0f, bias = 1.0f;
    if (vertexColorMode == SVC_MODULATE) {
        scale = 1.0f, bias = 0.0f;
    } else if (vertexColorMode == SVC_INVERSE_MODULATE) {
        scale = -1.0f, bias = 1.0f;
    }
    // The layout has to match what the loaded interaction.vfp reads, which DetectColorMode found
    // in its text: two whole vectors, or scale and bias as x and y of the first one.
    if (interactionColorMode == ICM_VECTOR) {
        const float scales[4] = {scale, scale, scale, scale};
        const float biases[4] = {bias, bias, bias, bias};
        SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_COLOUR_SCALE, scales);
        SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_COLOUR_BIAS, biases);
        return;
    }
    const float packed[4] = {scale, bias, 0.0f, 0.0f};
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_COLOUR_SCALE, packed);
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_COLOUR_BIAS, zero);
}

// The origins, light planes and the three stage matrices.
void SetGeometryEnv(const surfaceLighting_t* lighting) {
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_LIGHT_ORIGIN, lighting->lightOriginLocal);
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_VIEW_ORIGIN, lighting->viewOriginLocal);
    for (int i = 0; i < 4; i++) {
        const float plane[4] = {lighting->projectionPlanes[i][0], lighting->projectionPlanes[i][1],
                                lighting->projectionPlanes[i][2], lighting->projectionPlanes[i][3]};
        SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_LIGHT_PLANES + i, plane);
    }
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_BUMP_MATRIX, lighting->bumpTexMatrix[0]);
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_BUMP_MATRIX + 1, lighting->bumpTexMatrix[1]);
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_DIFFUSE_MATRIX, lighting->diffuseTexMatrix[0]);
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_DIFFUSE_MATRIX + 1, lighting->diffuseTexMatrix[1]);
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_SPECULAR_MATRIX, lighting->specularTexMatrix[0]);
    SetEnv(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_SPECULAR_MATRIX + 1, lighting->specularTexMatrix[1]);
}

// Needs a non-null ambientCache, which RB_DrawInteractionChain checks. Only the pointers are set
// here; the arrays themselves are enabled once for the whole chain.
void SetSurfaceArrays(const triSurface_t* tri) {
    const char* base = static_cast<const char*>(vertexCache.Position(tri->ambientCache));
    const GLsizei stride = sizeof(zkDrawVert);
    glApi.VertexPointer(3, GL_FLOAT, stride, base + offsetof(zkDrawVert, xyz));
    glApi.ColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(zkDrawVert, color));
    glApi.VertexAttribPointerARB(ATTRIB_NORMAL, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(zkDrawVert, normal));
    glApi.VertexAttribPointerARB(ATTRIB_TANGENT0, 3, GL_FLOAT, GL_FALSE, stride,
                                 base + offsetof(zkDrawVert, tangents));
    // The second tangent lies directly behind the first in the vertex, one zkVec3 further on.
    glApi.VertexAttribPointerARB(ATTRIB_TANGENT1, 3, GL_FLOAT, GL_FALSE, stride,
                                 base + offsetof(zkDrawVert, tangents) + sizeof(zkVec3));
    glApi.VertexAttribPointerARB(ATTRIB_ST, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(zkDrawVert, st));
}

void DrawChain(const viewSurface_t* chain) {
    RB_DrawInteractionChain(chain);
}

// Shadows go first because the lit surfaces are tested against the stencil they leave. The shadow
// program is enabled and bound on each call, since a drawn chain binds its own programs and
// disables vertex programs at its end.
void ShadowsThenSurfaces(const viewSurface_t* shadows, const viewSurface_t* lit, bool shadowProgram) {
    if (shadowProgram) {
        glApi.Enable(GL_VERTEX_PROGRAM_ARB);
        glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB, VPROG_STENCIL_SHADOW);
    }
    RB_StencilShadowPass(shadows);
    DrawChain(lit);
}

void PrepareStencilForLight(const visibleLight_t* light) {
    // With no shadow volumes the clear is saved: the test passes whatever values earlier lights
    // left in the stencil.
    if (light->globalShadowSurfaces == nullptr && light->localShadowSurfaces == nullptr) {
        glApi.StencilFunc(GL_ALWAYS, STENCIL_UNSHADOWED, 255);
        return;
    }
    backEndContext.activeScissor = light->scissor;
    // glClear obeys the scissor box, so just the light's rectangle is cleared. Its corners are
    // inclusive, hence the + 1: x1 = 10 and x2 = 19 make a width of 10. The rectangle is relative
    // to the viewport, whose origin is added.
    if (r_useScissor.GetBool()) {
        const zkPixelRect& viewport = backEndContext.view->viewport;
        glApi.Scissor(viewport.x1 + light->scissor.x1, viewport.y1 + light->scissor.y1,
                      light->scissor.x2 + 1 - light->scissor.x1, light->scissor.y2 + 1 - light->scissor.y1);
    }
    glApi.Clear(GL_STENCIL_BUFFER_BIT);
}

void DrawOneLight(const visibleLight_t* light) {
    PrepareStencilForLight(light);
    const bool shadowProgram = r_useShadowVertexProgram.GetBool();
    // The order decides who receives which shadow. Local lit surfaces are drawn when only the
    // global volumes are in the stencil; global lit surfaces follow after the local volumes were
    // added, with no clear in between.
    ShadowsThenSurfaces(light->globalShadowSurfaces, light->localLitSurfaces, shadowProgram);
    ShadowsThenSurfaces(light->localShadowSurfaces, light->globalLitSurfaces, shadowProgram);
    // An empty chain returns before it touches any state, so the shadow program can still be
    // enabled here.
    if (shadowProgram) {
        glApi.Disable(GL_VERTEX_PROGRAM_ARB);
    }
    if (!r_skipTranslucent.GetBool()) {
        // Translucent surfaces ignore the stencil, and they use less-or-equal because a surface
        // that left no depth of its own would fail an equal test. The equal test is put back for
        // the next light's chains.
        glApi.StencilFunc(GL_ALWAYS, STENCIL_UNSHADOWED, 255);
        backEndContext.depthFuncBits = RSB_DEPTH_LEQUAL;
        DrawChain(light->translucentLitSurfaces);
        backEndContext.depthFuncBits = RSB_DEPTH_EQUAL;
    }
}

}  // namespace

// The colour mode is a separate argument so that a program stage can pass its own mode instead of
// the one stored in the lighting.
void RB_SetInteractionProgramEnv(const surfaceLighting_t* lighting, int vertexColorMode) {
    SetGeometryEnv(lighting);
    SetColourScaleAndBias(vertexColorMode);
}

// Draws one bump/diffuse/specular group. Units 0 and 6, the vertex arrays, the blend state and the
// vertex program must already be set by the chain; units 1 to 5 are bound anew on each call.
void RB_DrawOneInteraction(surfaceLighting_t* lighting) {
    BindInteractionFragmentFor(lighting);
    SetGeometryEnv(lighting);
    if (r_testARBProgram.GetBool()) {
        SetEnv(GL_FRAGMENT_PROGRAM_ARB, ENV_FRAGMENT_TEST_LIGHT_ORIGIN, lighting->lightOriginLocal);
        SetEnv(GL_FRAGMENT_PROGRAM_ARB, ENV_FRAGMENT_TEST_VIEW_ORIGIN, lighting->viewOriginLocal);
    }
    SetColourScaleAndBias(lighting->vertexColorMode);
    SetEnv(GL_FRAGMENT_PROGRAM_ARB, ENV_FRAGMENT_DIFFUSE_COLOUR, lighting->diffuseTint);
    SetEnv(GL_FRAGMENT_PROGRAM_ARB, ENV_FRAGMENT_SPECULAR_COLOUR, lighting->specularTint);
    const float threshold[4] = {lighting->alphaTestThreshold, lighting->alphaTestThreshold,
                                lighting->alphaTestThreshold, lighting->alphaTestThreshold};
    SetEnv(GL_FRAGMENT_PROGRAM_ARB, ENV_FRAGMENT_ALPHA_THRESHOLD, threshold);
    // The unit numbers are those of the texture[n] reads in the program. R_OneCoordInteractionText
    // also counts on bump at 1 and specular at 5.
    BindOnUnit(1, lighting->bumpMap);
    BindOnUnit(2, lighting->falloffImage);
    BindOnUnit(3, lighting->projectionImage);
    BindOnUnit(4, lighting->diffuseMap);
    BindOnUnit(5, lighting->specularMap);
    RB_DrawIndexed(lighting->surface->geometry);
}

void RB_DrawProgramInteractionStage(surfaceLighting_t* lighting, const materialStage_t& stage, const float* registers,
                                    const float lightColor[4]) {
    const programStage_t* program = stage.programStage;
    // Returns before any state is changed, so there is nothing to restore.
    if (program == nullptr || program->fragmentProgram == 0) {
        return;
    }
    float colour[4];
    for (int i = 0; i < 4; i++) {
        // The register is clamped before the light colour is applied, so the product may exceed 1:
        // a register of 1.5 counts as 1.0, and with a light colour of 2.0 the result is 2.0, not
        // 3.0.
        colour[i] = std::clamp(registers[stage.color[i]], 0.0f, 1.0f) * lightColor[i];
    }
    // The stage chooses its blending, while depth writes stay off and the depth function is that
    // of the current chain.
    GL_State(stage.drawStateBits | backEndContext.depthFuncBits | RSB_NO_DEPTH_WRITE);
    glApi.BindProgramARB(GL_VERTEX_PROGRAM_ARB,
                         program->vertexProgram != 0 ? program->vertexProgram : VPROG_INTERACTION);
    glApi.BindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program->fragmentProgram);
    RB_SetInteractionProgramEnv(lighting, stage.vertexColor);
    SetEnv(GL_FRAGMENT_PROGRAM_ARB, ENV_FRAGMENT_DIFFUSE_COLOUR, colour);
    SetEnv(GL_FRAGMENT_PROGRAM_ARB, ENV_FRAGMENT_SPECULAR_COLOUR, colour);
    for (int j = 0; j < program->numVertexParms; j++) {
        // The parameter table holds register indices, not values; entry j becomes program.local[j]
        // of the vertex program.
        const float values[4] = {registers[program->vertexParms[j][0]], registers[program->vertexParms[j][1]],
                                 registers[program->vertexParms[j][2]], registers[program->vertexParms[j][3]]};
        glApi.ProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(j), values);
    }
    for (int j = 0; j < program->numFragmentParms; j++) {
        const float values[4] = {registers[program->fragmentParms[j][0]], registers[program->fragmentParms[j][1]],
                                 registers[program->fragmentParms[j][2]], registers[program->fragmentParms[j][3]]};
        glApi.ProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(j), values);
    }
    // Image 1 of the stage takes the place of the bump map, with a flat normal map where there is
    // none; lighting->bumpMap is not used here.
    zkImage* secondMap = program->numFragmentProgramImages > 1 ? program->fragmentProgramImages[1] : nullptr;
    BindOnUnit(0, UnitZeroImage());
    BindOnUnit(1, secondMap != nullptr ? secondMap : imageManager->flatNormalMap);
    BindOnUnit(2, lighting->falloffImage);
    BindOnUnit(3, lighting->projectionImage);
    BindOnUnit(4, imageManager->blackImage);
    BindOnUnit(5, imageManager->blackImage);
    BindOnUnit(UNIT_SPECULAR_TABLE, imageManager->specularTableImage);
    BindOnUnit(UNIT_SPARE, imageManager->blackImage);
    // Images from 4 up replace the default on the unit of their own number. With six images, 4 and
    // 5 take the place of black on units 4 and 5, and a null entry keeps the default.
    for (int j = FIRST_EXTRA_FRAGMENT_MAP; j < program->numFragmentProgramImages; j++) {
        if (program->fragmentProgramImages[j] != nullptr) {
            BindOnUnit(j, program->fragmentProgramImages[j]);
        }
    }
    RB_DrawIndexed(lighting->surface->geometry);
    // The chain set units 0 and 6, the programs and the blend state just once, so they are
    // restored for the surfaces that follow. Units 1 to 5 need nothing, because
    // RB_DrawOneInteraction rebinds them.
    BindOnUnit(UNIT_SPARE, nullptr);
    BindOnUnit(UNIT_SPECULAR_TABLE, imageManager->specularTableImage);
    BindOnUnit(0, UnitZeroImage());
    BindInteractionPrograms();
    SetInteractionDrawState();
}

void RB_DrawInteractionChain(const viewSurface_t* chain) {
    if (chain == nullptr) {
        return;
    }
    // Interactions only read the stencil. Saying so lets a driver test depth
    // before running the fragment program, which may discard: with stencil
    // writes on it has to shade every covered fragment first.
    glApi.StencilMask(0);
    SetInteractionDrawState();
    BindInteractionPrograms();
    glApi.Enable(GL_VERTEX_PROGRAM_ARB);
    glApi.Enable(GL_FRAGMENT_PROGRAM_ARB);
    for (const int attribute : {ATTRIB_ST, ATTRIB_TANGENT0, ATTRIB_TANGENT1, ATTRIB_NORMAL}) {
        glApi.EnableVertexAttribArrayARB(static_cast<GLuint>(attribute));
    }
    glApi.EnableClientState(GL_COLOR_ARRAY);
    BindOnUnit(0, UnitZeroImage());
    BindOnUnit(UNIT_SPECULAR_TABLE, imageManager->specularTableImage);

    for (const viewSurface_t* surface = chain; surface != nullptr; surface = surface->nextLightSurface) {
        // SetSurfaceArrays reads both pointers unchecked, so a surface without cached vertices is
        // left out.
        if (surface->geometry == nullptr || surface->geometry->ambientCache == nullptr) {
            continue;
        }
        SetSurfaceArrays(surface->geometry);
        RB_CreateSingleDrawInteractions(surface, RB_DrawOneInteraction);
    }

    for (const int attribute : {ATTRIB_ST, ATTRIB_TANGENT0, ATTRIB_TANGENT1, ATTRIB_NORMAL}) {
        glApi.DisableVertexAttribArrayARB(static_cast<GLuint>(attribute));
    }
    glApi.DisableClientState(GL_COLOR_ARRAY);
    for (int unit = UNIT_SPECULAR_TABLE; unit >= 1; unit--) {
        BindOnUnit(unit, nullptr);
    }
    // No unit has the number -1, so the select below cannot be mistaken for one already in effect.
    backEndContext.glStateCache.currentTexUnit = -1;
    GL_SelectTexture(0);
    glApi.Disable(GL_VERTEX_PROGRAM_ARB);
    glApi.Disable(GL_FRAGMENT_PROGRAM_ARB);
    // The mask also governs glClear. Left at 0, it would turn the next light's stencil clear and
    // shadow volumes into no-ops.
    glApi.StencilMask(255);
}

void RB_DrawLightInteractions() {
    if (r_interactionColorMode.IsModified()) {
        r_interactionColorMode.ClearModified();
        R_CheckInteractionColorMode();
    }
    GL_SelectTexture(0);
    // ARB_vertex_program lets generic attribute 8 share storage with texture coordinate set 0, so
    // the conventional array stays off while ATTRIB_ST is used.
    glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const visibleLight_t* light = backEndContext.view->visibleLights; light != nullptr; light = light->next) {
        // Set before anything is drawn, as UnitZeroImage looks at the current light.
        backEndContext.currentLight = light;
        const zkMaterial* shader = light->lightShader;
        if (shader->fogLight || shader->blendLight) {
            continue;
        }
        // Shadow volumes alone add no light, so a light with nothing to shine on is skipped before
        // its stencil work.
        if (light->localLitSurfaces == nullptr && light->globalLitSurfaces == nullptr &&
            light->translucentLitSurfaces == nullptr) {
            continue;
        }
        DrawOneLight(light);
    }
    glApi.StencilFunc(GL_ALWAYS, STENCIL_UNSHADOWED, 255);
    GL_SelectTexture(0);
    glApi.EnableClientState(GL_TEXTURE_COORD_ARRAY);
}
