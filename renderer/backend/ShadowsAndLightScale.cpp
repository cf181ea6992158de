// Stencil shadow volumes, the light-scale pass and the glow blur.

#include "renderer/backend/ShadowsAndLightScale.h"

#include <algorithm>
#include <cmath>

#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/Image.h"

namespace {

constexpr int SURF_VIEW_IN_SHADOW = 1;
// With GL_GEQUAL the reference is compared against the stored value, so a pixel whose count is 128
// or lower passes and one raised to 129 is rejected as shadowed.
constexpr int STENCIL_LIT_REFERENCE = 128;
constexpr float LIGHT_SCALE_TOLERANCE = 0.01f;
constexpr float MIN_GLOW_ALPHA = 0.001f;

bool UsesDepthBounds() {
    return glCaps.hasDepthBounds && r_useDepthBoundsTest.GetBool();
}

// Two draws of the volume, with front-sided and then back-sided culling,
// each with its stencil operations on depth fail and on depth pass.
void DrawWithEachCulling(const triSurface_t* tri, const shadowDrawChoice_t& choice, GLenum frontSidedFail,
                         GLenum frontSidedPass, GLenum backSidedFail, GLenum backSidedPass) {
    // The middle operation runs when the depth test fails and the last when it passes. The first
    // never runs during the shadow pass, because RB_StencilShadowPass sets the stencil function to
    // GL_ALWAYS.
    glApi.StencilOp(GL_KEEP, frontSidedFail, frontSidedPass);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
    RB_DrawShadowIndexed(tri, choice.numIndexes);
    glApi.StencilOp(GL_KEEP, backSidedFail, backSidedPass);
    GL_SetCullMode(CULLMODE_BACK_SIDED);
    RB_DrawShadowIndexed(tri, choice.numIndexes);
}

// A volume the view may be inside counts the faces behind the scene, a
// depth-fail draw per face orientation, and then takes the depth-pass
// draws every volume takes. With wrapping stencil operations each
// fragment's depth-pass steps undo each other modulo 256, so the depth-fail
// draws alone leave the same stencil at half the fill and vertex work;
// saturating operations do not cancel, so they keep all four draws.
void DrawVolumeWithStencil(const triSurface_t* tri, const shadowDrawChoice_t& choice) {
    const GLenum increment = static_cast<GLenum>(renderSystemLocal.stencilOpIncrement);
    const GLenum decrement = static_cast<GLenum>(renderSystemLocal.stencilOpDecrement);
    if (!choice.external) {
        // Both operations must wrap for the shortcut to hold. With saturating ones, a pixel at 255
        // crossed in front by both face orientations goes 254, 255, 255, 254 over the four draws,
        // so the depth-pass steps do not cancel.
        if (increment == GL_INCR_WRAP_EXT && decrement == GL_DECR_WRAP_EXT) {
            DrawWithEachCulling(tri, choice, decrement, GL_KEEP, increment, GL_KEEP);
            return;
        }
        DrawWithEachCulling(tri, choice, decrement, decrement, increment, increment);
    }
    // Depth-pass counting: a scene point between the two faces passes only the nearer one and goes
    // from 128 to 129, while a point behind both gets one step each way and returns to 128.
    DrawWithEachCulling(tri, choice, GL_KEEP, increment, GL_KEEP, decrement);
}

// Draws a volume in a debug colour instead of counting it. In mode 3 red marks a volume that is
// not external. In the other modes an infinite cap plane takes precedence, then which caps were
// dropped; plain green is the full, finite index set.
void ShowVolumeColour(const triSurface_t* tri, const shadowDrawChoice_t& choice) {
    float r = 0.1f, g = 1.0f, b = 0.1f;
    const bool all = choice.numIndexes == tri->numIndexes;
    if (r_showShadows.GetInteger() == 3) {
        if (!choice.external) {
            r = 1.0f, g = 0.1f, b = 0.1f;
        }
    } else if ((tri->capPlaneBits & CAP_PLANE_BITS_INFINITE) != 0) {
        r = 1.0f, g = all ? 0.1f : 0.4f, b = 0.1f;
    } else if (!all) {
        const bool withoutFrontCap = choice.numIndexes == tri->shadowIndexesWithoutFrontCap;
        r = withoutFrontCap ? 0.1f : 0.6f, g = 1.0f, b = withoutFrontCap ? 0.6f : 0.1f;
    }
    // Compensates for RB_STD_LightScale, which multiplies the frame by this factor: at a factor of
    // 2, a channel of 1.0 is written as 0.5 and scaled back up.
    const float scale = 1.0f / backEndContext.overBrightFactor;
    glApi.Color3f(r * scale, g * scale, b * scale);
    glApi.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glApi.Disable(GL_STENCIL_TEST);
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    RB_DrawShadowIndexed(tri, choice.numIndexes);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
    glApi.Enable(GL_STENCIL_TEST);
}

// Covers the view only under a 0 to 1 orthographic projection. The corners run clockwise, so the
// caller has to select two-sided culling first.
void FullScreenQuad() {
    glApi.Begin(GL_QUADS);
    glApi.Vertex2f(0.0f, 0.0f);
    glApi.Vertex2f(0.0f, 1.0f);
    glApi.Vertex2f(1.0f, 1.0f);
    glApi.Vertex2f(1.0f, 0.0f);
    glApi.End();
}

// Undoes RB_GlowBeginOrtho. PopMatrix acts on the current matrix stack, so projection has to be
// selected before it. The modelview matrix was never pushed and stays at identity.
void EndGlowOrtho() {
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PopMatrix();
    glApi.Enable(GL_DEPTH_TEST);
    glApi.Enable(GL_STENCIL_TEST);
    glApi.MatrixMode(GL_MODELVIEW);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}

// The floor of one keeps the texel size in RB_GlowBlur from dividing by zero.
int UploadWidth(const zkImage* image) {
    return std::max(1, static_cast<int>(image->opts.width));
}

}  // namespace

// Picks how many of the volume's indexes to draw and whether depth-pass counting is enough. It
// starts from the full set with external false, which is also the result for setting 0; setting 2
// drops both caps but leaves external false.
shadowDrawChoice_t RB_ChooseShadowIndexes(const viewSurface_t* surface, const visibleLight_t* light) {
    const triSurface_t* tri = surface->geometry;
    shadowDrawChoice_t choice{tri->numIndexes, false};
    switch (std::clamp(r_useExternalShadows.GetInteger(), 0, 2)) {
        case 0: break;
        case 2: choice.numIndexes = tri->shadowIndexesWithoutCaps; break;
        default:
            // With the flag clear, the view is treated as outside the volume, where depth-pass
            // counting needs neither cap.
            if ((surface->surfaceFlags & SURF_VIEW_IN_SHADOW) == 0) {
                choice = {tri->shadowIndexesWithoutCaps, true};
            } else if (!light->viewInLightVolume && (tri->capPlaneBits & CAP_PLANE_BITS_INFINITE) == 0) {
                // One shared bit is enough: view bits 5 and cap bits 4 give 4, so only the front
                // cap is dropped. With no shared bit both caps go.
                const bool facesView = (light->shadowPlaneViewBits & tri->capPlaneBits) != 0;
                choice = {facesView ? tri->shadowIndexesWithoutFrontCap : tri->shadowIndexesWithoutCaps, true};
            }
            break;
    }
    // A volume counts as external only if indexes were really left out. If the reduced count
    // equals the full one, say 600 and 600, it falls back to depth-fail counting.
    choice.external = choice.external && choice.numIndexes != tri->numIndexes;
    return choice;
}

void RB_T_DrawShadowVolume(const viewSurface_t* surface) {
    const triSurface_t* tri = surface->geometry;
    const visibleLight_t* light = backEndContext.currentLight;
    // The light origin is needed in the entity's own space, so it is converted when the entity
    // differs from the active one. This comes before the vertex cache check, so a surface without
    // vertices does not skip the upload.
    if (renderSystemLocal.backEndUsesVertexPrograms && r_useShadowVertexProgram.GetBool() &&
        surface->entity != backEndContext.activeEntity) {
        const zkVec3 origin = RB_WorldPointToLocal(surface->entity->modelMatrix, light->worldOrigin);
        const float local[4] = {origin.x, origin.y, origin.z, 0.0f};
        glApi.ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, ENV_VERTEX_LIGHT_ORIGIN, local);
    }
    if (tri->shadowVertexCache == nullptr) {
        return;
    }
    // Shadow vertices are four floats each, hence the 16-byte stride.
    glApi.VertexPointer(4, GL_FLOAT, 16, vertexCache.Position(tri->shadowVertexCache));
    const shadowDrawChoice_t choice = RB_ChooseShadowIndexes(surface, light);
    if (UsesDepthBounds()) {
        // Rejects fragments where the depth already in the buffer lies outside this surface's
        // range. The test itself is switched on once, by RB_StencilShadowPass, under the same
        // condition.
        glApi.DepthBoundsEXT(surface->scissor.zmin, surface->scissor.zmax);
    }
    if (r_showShadows.GetInteger() == 0) {
        DrawVolumeWithStencil(tri, choice);
    } else {
        ShowVolumeColour(tri, choice);
    }
}

// Sets the state shared by all volumes, draws the chain, then leaves the stencil test ready for
// lighting. With shadows off or an empty chain it returns before touching any GL state.
void RB_StencilShadowPass(const viewSurface_t* chain) {
    if (!r_shadows.GetBool() || chain == nullptr) {
        return;
    }
    RB_GLLogComment("---------- RB_StencilShadowPass ----------\n");
    zkImage::BindNull();
    // The volumes supply positions only, so the texture coordinate array must not be read while
    // they are drawn.
    glApi.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    const int show = r_showShadows.GetInteger();
    if (show == 0) {
        GL_State(RSB_NO_DEPTH_WRITE | RSB_NO_COLOR);
    } else if (show == 2) {
        GL_State(RSB_NO_DEPTH_WRITE | RSB_DST_ONE);
    } else {
        GL_State(RSB_WIREFRAME | RSB_DEPTH_ALWAYS);
    }
    const bool offset = r_shadowPolygonFactor.GetFloat() != 0.0f || r_shadowPolygonOffset.GetFloat() != 0.0f;
    if (offset) {
        // The offset is negated, so a positive setting pulls the volumes towards the viewer; the
        // factor is passed unchanged.
        glApi.PolygonOffset(r_shadowPolygonFactor.GetFloat(), -r_shadowPolygonOffset.GetFloat());
        glApi.Enable(GL_POLYGON_OFFSET_FILL);
    }
    // The stencil test lets everything through here, so the depth test alone decides which
    // operation counts a fragment.
    glApi.StencilFunc(GL_ALWAYS, 1, 255);
    const bool depthBounds = UsesDepthBounds();
    if (depthBounds) {
        glApi.Enable(GL_DEPTH_BOUNDS_TEST_EXT);
    }
    RB_ForEachSurfaceChain(chain, RB_T_DrawShadowVolume);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
    if (offset) {
        glApi.Disable(GL_POLYGON_OFFSET_FILL);
    }
    if (depthBounds) {
        glApi.Disable(GL_DEPTH_BOUNDS_TEST_EXT);
    }
    glApi.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // From here on only pixels with a count of at most 128 pass, and the keep operations stop
    // later draws from changing the counts.
    glApi.StencilFunc(GL_GEQUAL, STENCIL_LIT_REFERENCE, 255);
    glApi.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void RB_STD_LightScale() {
    RB_GLLogComment("---------- RB_STD_LightScale ----------\n");
    const frameView_t* view = backEndContext.view;
    if (r_useScissor.GetBool()) {
        // The view's scissor is relative to its viewport and its upper bounds are inclusive: x1 =
        // 0 and x2 = 639 give a width of 640.
        glApi.Scissor(view->viewport.x1 + view->scissor.x1, view->viewport.y1 + view->scissor.y1,
                      view->scissor.x2 + 1 - view->scissor.x1, view->scissor.y2 + 1 - view->scissor.y1);
        backEndContext.activeScissor = view->scissor;
    }
    // Acts on whichever matrix is current, so modelview must be selected on entry; the function
    // selects it again before returning.
    glApi.LoadIdentity();
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PushMatrix();
    glApi.LoadIdentity();
    glApi.Ortho(0, 1, 0, 1, -1, 1);
    GL_State(RSB_SRC_DST_COLOR | RSB_DST_SRC_COLOR);
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    zkImage::BindNull();
    glApi.Disable(GL_DEPTH_TEST);
    glApi.Disable(GL_STENCIL_TEST);
    const float target = backEndContext.overBrightFactor;
    // Each quad at most doubles the frame (result = 2 x source x destination).
    for (float f = 1.0f; std::fabs(f - target) > LIGHT_SCALE_TOLERANCE;) {
        const float c = std::min(1.0f, target / f * 0.5f);
        glApi.Color3f(c, c, c);
        FullScreenQuad();
        f *= c * 2.0f;
    }
    glApi.PopMatrix();
    glApi.Enable(GL_DEPTH_TEST);
    glApi.MatrixMode(GL_MODELVIEW);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}

// Prepares a unit-square projection for RB_DrawGlowQuad. It pushes the projection matrix, so each
// call needs one matching EndGlowOrtho.
void RB_GlowBeginOrtho() {
    const frameView_t* view = backEndContext.view;
    glApi.Viewport(view->viewport.x1, view->viewport.y1, view->viewport.x2 + 1 - view->viewport.x1,
                   view->viewport.y2 + 1 - view->viewport.y1);
    glApi.Scissor(view->viewport.x1 + view->scissor.x1, view->viewport.y1 + view->scissor.y1,
                  view->scissor.x2 + 1 - view->scissor.x1, view->scissor.y2 + 1 - view->scissor.y1);
    backEndContext.activeScissor = view->scissor;
    glApi.MatrixMode(GL_MODELVIEW);
    glApi.LoadIdentity();
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PushMatrix();
    glApi.LoadIdentity();
    glApi.Ortho(0, 1, 0, 1, -4, 1);
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    // With the array off, the constant colour set by RB_GlowBlur supplies each quad's weight.
    glApi.DisableClientState(GL_COLOR_ARRAY);
    glApi.Disable(GL_DEPTH_TEST);
    glApi.Disable(GL_STENCIL_TEST);
    // Clears unit 1 so that only unit 0 contributes, and leaves unit 0 selected for the source
    // image's bind.
    GL_SelectTexture(1);
    zkImage::BindNull();
    GL_SelectTexture(0);
    GL_TexEnv(GL_MODULATE);
}

// The position shifts but the texture coordinates do not, so the whole image moves by x and y in
// fractions of the view.
void RB_DrawGlowQuad(float x, float y) {
    glApi.Begin(GL_QUADS);
    glApi.TexCoord2f(0.0f, 0.0f);
    glApi.Vertex2f(x, y);
    glApi.TexCoord2f(1.0f, 0.0f);
    glApi.Vertex2f(x + 1.0f, y);
    glApi.TexCoord2f(1.0f, 1.0f);
    glApi.Vertex2f(x + 1.0f, y + 1.0f);
    glApi.TexCoord2f(0.0f, 1.0f);
    glApi.Vertex2f(x, y + 1.0f);
    glApi.End();
}

// Sums shifted, fading copies of the source in the framebuffer and copies the result into the
// destination, overwriting what the view's scissored area held. A null image returns before any
// state changes.
void RB_GlowBlur(zkImage* source, zkImage* destination, bool horizontal) {
    if (source == nullptr || destination == nullptr) {
        return;
    }
    const int steps = std::clamp(r_glowSteps.GetInteger(), 0, 256);
    float alpha = std::clamp(r_glowAlpha.GetFloat(), 0.0f, 8.0f);
    const float change = std::clamp(r_glowAlphaChange.GetFloat(), 0.0f, 8.0f);
    const float texel = 1.0f / static_cast<float>(UploadWidth(source));

    RB_GlowBeginOrtho();
    source->Bind();
    // The first quad replaces the old pixels, because the destination factor is zero; the later
    // ones add to it.
    GL_State(RSB_DEPTH_ALWAYS | RSB_SRC_SRC_ALPHA | RSB_DST_ZERO);
    glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    RB_DrawGlowQuad(0.0f, 0.0f);
    if (steps > 1 && alpha > 0.0f) {
        GL_State(RSB_DEPTH_ALWAYS | RSB_SRC_SRC_ALPHA | RSB_DST_ONE);
        // Each pass adds one copy on either side. With 4 steps, alpha 0.5 and change 0.5, the
        // pairs sit 1, 2 and 3 texels out at 0.5, 0.25 and 0.125. If change is 1 or more alpha
        // never fades, and the step count ends the loop.
        for (int i = 1; alpha > MIN_GLOW_ALPHA; i++) {
            const float offset = static_cast<float>(i) * texel;
            glApi.Color4f(1.0f, 1.0f, 1.0f, alpha);
            RB_DrawGlowQuad(horizontal ? offset : 0.0f, horizontal ? 0.0f : offset);
            RB_DrawGlowQuad(horizontal ? -offset : 0.0f, horizontal ? 0.0f : -offset);
            if (i + 1 >= steps) {
                break;
            }
            alpha *= change;
        }
    }
    glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    const frameView_t* view = backEndContext.view;
    // The sum exists only in the framebuffer, so it is captured here; the inclusive viewport
    // bounds again need the added one.
    destination->CopyFramebuffer(view->viewport.x1, view->viewport.y1, view->viewport.x2 + 1 - view->viewport.x1,
                                 view->viewport.y2 + 1 - view->viewport.y1);
    EndGlowOrtho();
}
