// The cached GL state machine.

#include <algorithm>

#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystem.h"
#include "renderer/ViewRecords.h"

// Holds the cached copy of the driver state that the GL_ functions compare against. A direct glApi
// call that changes a cached setting leaves the copy stale, and later requests may then be
// skipped.
backEndContext_t backEndContext{};

namespace {

// These groups go to the driver in one call each, so a change to one bit resends its whole group.
constexpr int DEPTH_BITS = RSB_DEPTH_ALWAYS | RSB_DEPTH_EQUAL;
constexpr int BLEND_BITS = RSB_SRC_MASK | RSB_DST_MASK;
constexpr int MAX_ERRORS_DRAINED = 10;

// GL blend factors by the state word's source and destination nibbles;
// INVALID_FACTOR marks the values no factor has.
constexpr GLenum INVALID_FACTOR = 0xFFFFFFFFu;
// Entry 0 is GL_ONE here and GL_ZERO in the destination table, so a state word without blend bits
// draws opaque although GL_BLEND stays enabled.
constexpr GLenum SOURCE_FACTORS[16] = {
    GL_ONE,           GL_ZERO,           INVALID_FACTOR,        GL_DST_COLOR,   GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA,     GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,     GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
    GL_SRC_COLOR,     GL_ONE_MINUS_SRC_COLOR, INVALID_FACTOR,   INVALID_FACTOR, INVALID_FACTOR,
    INVALID_FACTOR,
};
constexpr GLenum DESTINATION_FACTORS[16] = {
    GL_ZERO,          INVALID_FACTOR,    GL_ONE,                GL_SRC_COLOR,   GL_ONE_MINUS_SRC_COLOR,
    GL_SRC_ALPHA,     GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,     GL_ONE_MINUS_DST_ALPHA, INVALID_FACTOR,
    INVALID_FACTOR,   INVALID_FACTOR,    INVALID_FACTOR,        INVALID_FACTOR, INVALID_FACTOR,
    INVALID_FACTOR,
};

GLenum SourceFactor(int bits) {
    const GLenum factor = SOURCE_FACTORS[bits & RSB_SRC_MASK];
    if (factor == INVALID_FACTOR) {
        common->Error("GL_State: invalid src blend state bits\n");
    }
    return factor;
}

GLenum DestinationFactor(int bits) {
    // The shift brings the destination bits down to a table index: 0x60 becomes 6, which is
    // GL_ONE_MINUS_SRC_ALPHA.
    const GLenum factor = DESTINATION_FACTORS[(bits & RSB_DST_MASK) >> 4];
    if (factor == INVALID_FACTOR) {
        common->Error("GL_State: invalid dst blend state bits\n");
    }
    return factor;
}

void ApplyAlphaTest(int bits) {
    switch (bits & RSB_ALPHA_MASK) {
        // With no alpha bits set the test is switched off, so its function need not be reset.
        case 0: glApi.Disable(GL_ALPHA_TEST); break;
        case RSB_ALPHA_EQ_ONE:
            glApi.Enable(GL_ALPHA_TEST);
            glApi.AlphaFunc(GL_EQUAL, 1.0f);
            break;
        case RSB_ALPHA_LT_HALF:
            glApi.Enable(GL_ALPHA_TEST);
            glApi.AlphaFunc(GL_LESS, 0.5f);
            break;
        case RSB_ALPHA_GE_HALF:
            glApi.Enable(GL_ALPHA_TEST);
            glApi.AlphaFunc(GL_GEQUAL, 0.5f);
            break;
        default: break;
    }
}

// The state bits say what not to write, so a set bit yields GL_FALSE and a word of 0 writes every
// channel.
GLboolean Writes(int bits, int channel) {
    return (bits & channel) != 0 ? GL_FALSE : GL_TRUE;
}

const char* ErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        // Null tells GL_CheckErrors to print the number instead of a name.
        default: return nullptr;
    }
}

bool IsMirrored() {
    return backEndContext.view != nullptr && backEndContext.view->isMirror;
}

}  // namespace

void GL_State(int stateBits) {
    glStateCache_t& cache = backEndContext.glStateCache;
    // All bits set counts every group as changed, so each section below runs when caching is off
    // or a full resend was requested.
    int changed = -1;
    if (!r_useStateCaching.GetBool() || cache.forceState) {
        // The request is used up here; the next call compares against the cache again.
        cache.forceState = false;
    } else {
        // XOR leaves just the bits that differ from the last applied word, and each section tests
        // its own group against them.
        changed = stateBits ^ cache.stateBits;
        if (changed == 0) {
            return;
        }
    }
    if ((changed & DEPTH_BITS) != 0) {
        GLenum func = GL_LEQUAL;
        // The equal bit wins if both depth bits are set, and neither bit means GL_LEQUAL.
        if ((stateBits & RSB_DEPTH_EQUAL) != 0) {
            func = GL_EQUAL;
        } else if ((stateBits & RSB_DEPTH_ALWAYS) != 0) {
            func = GL_ALWAYS;
        }
        glApi.DepthFunc(func);
    }
    if ((changed & BLEND_BITS) != 0) {
        const GLenum source = SourceFactor(stateBits);
        const GLenum destination = DestinationFactor(stateBits);
        glApi.BlendFunc(source, destination);
    }
    if ((changed & RSB_NO_DEPTH_WRITE) != 0) {
        glApi.DepthMask((stateBits & RSB_NO_DEPTH_WRITE) != 0 ? GL_FALSE : GL_TRUE);
    }
    if ((changed & RSB_NO_COLOR) != 0) {
        // glColorMask takes all four channels together, so each is worked out again from the new
        // word even if one changed.
        glApi.ColorMask(Writes(stateBits, RSB_NO_RED), Writes(stateBits, RSB_NO_GREEN), Writes(stateBits, RSB_NO_BLUE),
                        Writes(stateBits, RSB_NO_ALPHA));
    }
    if ((changed & RSB_WIREFRAME) != 0) {
        glApi.PolygonMode(GL_FRONT_AND_BACK, (stateBits & RSB_WIREFRAME) != 0 ? GL_LINE : GL_FILL);
    }
    if ((changed & RSB_ALPHA_MASK) != 0) {
        ApplyAlphaTest(stateBits);
    }
    // Stored after the driver calls, so the cache describes what was sent.
    cache.stateBits = stateBits;
}

void GL_SetCullMode(int cullMode) {
    glStateCache_t& cache = backEndContext.glStateCache;
    if (cullMode == cache.faceCulling) {
        return;
    }
    if (cullMode == CULLMODE_TWO_SIDED) {
        glApi.Disable(GL_CULL_FACE);
        cache.faceCulling = cullMode;
        return;
    }
    // Face culling is disabled only by the two-sided mode, so it needs enabling again only when
    // leaving that mode.
    if (cache.faceCulling == CULLMODE_TWO_SIDED) {
        glApi.Enable(GL_CULL_FACE);
    }
    if (cullMode == CULLMODE_BACK_SIDED) {
        // A mirrored view reverses the winding of every triangle on screen, so the face to cull is
        // swapped to keep the same surfaces visible.
        glApi.CullFace(IsMirrored() ? GL_FRONT : GL_BACK);
    } else {
        glApi.CullFace(IsMirrored() ? GL_BACK : GL_FRONT);
    }
    cache.faceCulling = cullMode;
}

void GL_SelectTexture(int unit) {
    glStateCache_t& cache = backEndContext.glStateCache;
    if (unit == cache.currentTexUnit) {
        return;
    }
    // The unit has to satisfy the reported limits and also fit the cache array, which GL_TexEnv
    // indexes with it. A refused unit leaves both driver and cache on the previous one.
    if (unit < 0 || unit >= glCaps.textureUnits || unit >= glCaps.textureImageUnits ||
        unit >= MAX_TEXTURE_UNIT_CACHE) {
        common->Warning("GL_SelectTexture: unit = %i", unit);
        return;
    }
    // The server unit governs binds and environments, the client unit governs texture coordinate
    // arrays. They move together so that one cached number describes both.
    glApi.ActiveTexture(GL_TEXTURE0_ARB + unit);
    glApi.ClientActiveTexture(GL_TEXTURE0_ARB + unit);
    RB_GLLogComment("glActiveTextureARB( %i );\nglClientActiveTextureARB( %i );\n", unit, unit);
    cache.currentTexUnit = unit;
}

void GL_TexEnv(int env) {
    // The environment mode belongs to a texture unit, so the cached value is looked up for the
    // selected one; call GL_SelectTexture first.
    textureUnitState_t& unit = backEndContext.glStateCache.units[backEndContext.glStateCache.currentTexUnit];
    if (env == unit.texEnv) {
        return;
    }
    unit.texEnv = env;
    switch (env) {
        case GL_ADD:
        case GL_REPLACE:
        case GL_MODULATE:
        case GL_DECAL:
        case GL_COMBINE_EXT: glApi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env); break;
        default: common->Error("GL_TexEnv: invalid env '%d' passed\n", env);
    }
}

void R_SetDefaultGLState() {
    RB_GLLogComment("--- R_SetDefaultGLState ---\n");
    glApi.ClearDepth(1.0);
    glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    glApi.EnableClientState(GL_VERTEX_ARRAY);
    glApi.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    glApi.DisableClientState(GL_COLOR_ARRAY);

    backEndContext.glStateCache = glStateCache_t{};
    // The fresh cache does not describe the driver, so the next GL_State must send everything. The
    // direct calls below set the same kinds of state without recording them.
    backEndContext.glStateCache.forceState = true;

    glApi.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glApi.Enable(GL_DEPTH_TEST);
    glApi.Enable(GL_BLEND);
    glApi.Enable(GL_SCISSOR_TEST);
    glApi.Enable(GL_CULL_FACE);
    glApi.Disable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glApi.Disable(GL_LIGHTING);
    glApi.Disable(GL_LINE_STIPPLE);
    glApi.Disable(GL_STENCIL_TEST);
    glApi.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glApi.DepthMask(GL_TRUE);
    glApi.DepthFunc(GL_ALWAYS);
    glApi.CullFace(GL_FRONT_AND_BACK);
    glApi.ShadeModel(GL_SMOOTH);
    if (r_useScissor.GetBool()) {
        glApi.Scissor(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    }
    // Texture environments and generation exist only on the fixed-function
    // units; past them the driver refuses the calls (GL_INVALID_ENUM and
    // GL_INVALID_OPERATION), so the walk stops at the lower count.
    int units = std::min(glCaps.textureUnits, MAX_TEXTURE_UNIT_CACHE);
    // A count of zero is taken as unknown and sets no limit. With 16 reported units and 4
    // fixed-function ones, the loop visits units 3 to 0.
    if (glCaps.fixedFunctionTextureUnits > 0) {
        units = std::min(units, glCaps.fixedFunctionTextureUnits);
    }
    // Counting down finishes on unit 0, which is then the active unit for whatever follows.
    for (int unit = units - 1; unit >= 0; unit--) {
        GL_SelectTexture(unit);
        for (GLenum coord : {GL_S, GL_T, GL_R, GL_Q}) {
            glApi.TexGeni(coord, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        }
        GL_TexEnv(GL_MODULATE);
        glApi.Disable(GL_TEXTURE_2D);
        if (glCaps.has3DTextures) {
            glApi.Disable(GL_TEXTURE_3D);
        }
        if (glCaps.hasCubeMaps) {
            glApi.Disable(GL_TEXTURE_CUBE_MAP);
        }
    }
}

void RB_Begin2D() {
    glApi.Viewport(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    if (r_useScissor.GetBool()) {
        glApi.Scissor(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    }
    glApi.MatrixMode(GL_PROJECTION);
    glApi.LoadIdentity();
    // Passing the height as bottom and 0 as top puts the origin in the upper left with y growing
    // downwards, in virtual screen units rather than window pixels.
    glApi.Ortho(0, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT, 0, 0, 1);
    glApi.MatrixMode(GL_MODELVIEW);
    glApi.LoadIdentity();
    GL_State(RSB_DEPTH_ALWAYS | RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA);
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    // The depth and stencil tests are not part of the cached state word. GL_State will not turn
    // them back on, so later drawing that needs them must enable them itself.
    glApi.Disable(GL_DEPTH_TEST);
    glApi.Disable(GL_STENCIL_TEST);
}

void RB_Set2DState() {
    RB_Begin2D();
}

void GL_CheckErrors() {
    // GL can hold several error flags, so one read is not enough. The limit ends the loop if
    // glGetError keeps reporting errors, as it may without a usable context.
    for (int i = 0; i < MAX_ERRORS_DRAINED; i++) {
        const GLenum error = glApi.GetError();
        if (error == GL_NO_ERROR) {
            return;
        }
        if (r_ignoreGLErrors.GetBool()) {
            // Ignored errors are still read, so they do not linger and turn up in a later check.
            continue;
        }
        if (const char* name = ErrorName(error)) {
            common->Printf("GL_CheckErrors: %s\n", name);
        } else {
            common->Printf("GL_CheckErrors: %i\n", static_cast<int>(error));
        }
    }
}

// The GL log is opened only by the window layer's logging switch, which is
// empty on this platform, so there is never a log to write to.
void RB_GLLogComment(const char*, ...) {}

void R_BindDefaultFramebuffer() {
    // Name 0 is the framebuffer the window system provides, so drawing goes to the window again.
    glApi.BindFramebuffer(GL_FRAMEBUFFER, 0);
}
