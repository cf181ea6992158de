/*
 * Finds out what the GL driver can do, picks the window or full-screen size, and builds the gamma
 * ramp. R_DetectGLExtensions parses the version, loads the entry points and then fills glCaps by
 * searching the extension string and querying limits through glApi. It expects versionText and
 * extensionText to be set already and a context to be current. The mode functions read the size
 * cvars and write corrected values back, clearing the modified mark so that the correction does
 * not look like a user's change.
 */
#include "renderer/GLCaps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "sys/sdl/GLimp.h"

glCaps_t glCaps{};

// Indexed directly by r_mode, so the order of the rows is part of the meaning of a saved setting.
// NUM_VIDEO_MODES has to match when a row is added.
const vidMode_t videoModes[NUM_VIDEO_MODES] = {
    {"Mode  0: 1280x720 (16:9)", 1280, 720},   {"Mode  1: 1366x768 (16:9)", 1366, 768},
    {"Mode  2: 1600x900 (16:9)", 1600, 900},   {"Mode  3: 1920x1080 (16:9)", 1920, 1080},
    {"Mode  4: 1920x1200 (16:10)", 1920, 1200}, {"Mode  5: 2560x1080 (21:9)", 2560, 1080},
    {"Mode  6: 2560x1440 (16:9)", 2560, 1440}, {"Mode  7: 3440x1440 (21:9)", 3440, 1440},
    {"Mode  8: 3840x2160 (16:9)", 3840, 2160}, {"Mode  9: 5120x1440 (32:9)", 5120, 1440},
    {"Mode 10: 5120x2880 (16:9)", 5120, 2880},
};

namespace {

constexpr int MIN_WIDTH = 320;
constexpr int MIN_HEIGHT = 240;
constexpr int MAX_SIZE = 16384;
constexpr int GAMMA_ENTRIES = 256;
constexpr int MAX_GAMMA_ENTRY = 65535;
constexpr float LOD_BIAS_VERSION = 1.4f;
// Multisampling is core from this version on.
constexpr float MULTISAMPLE_VERSION = 1.3f;

// Clamps a size cvar; a changed value is written back without a modified mark.
int ClampedSize(zkCVar& cvar, int low) {
    // With a low bound of 320, a width of 100 becomes 320 and 20000 becomes 16384. A value already
    // in range leaves the cvar untouched, including its modified mark.
    const int value = cvar.GetInteger();
    const int clamped = std::clamp(value, low, MAX_SIZE);
    if (clamped != value) {
        cvar.SetInteger(clamped);
        cvar.ClearModified();
    }
    return clamped;
}

// The mode to use for `mode`, printing why it was changed.
int SanitizedMode(int mode) {
    // The two negative modes, -1 and -2, pass through unchanged; -3 and below become the desktop
    // mode, while 11 and above become mode 0.
    if (mode < MODE_DESKTOP) {
        common->Printf("^3R_GetModeInfo: r_mode %d is invalid, using desktop mode (-2)\n", mode);
        return MODE_DESKTOP;
    }
    if (mode >= NUM_VIDEO_MODES) {
        common->Printf("^3R_GetModeInfo: r_mode %d out of range, using mode 0 (%dx%d)\n", mode, videoModes[0].width,
                       videoModes[0].height);
        return 0;
    }
    return mode;
}

void DesktopSize(int& width, int& height) {
    width = GLimp_DesktopWidth();
    height = GLimp_DesktopHeight();
    // The fallbacks run in order: the desktop size, then the current window size, then mode 0. One
    // bad dimension discards the pair, so width and height always come from the same source.
    if (width <= 0 || height <= 0) {
        width = glCaps.windowWidth;
        height = glCaps.windowHeight;
    }
    if (width <= 0 || height <= 0) {
        common->Printf("^3R_GetModeInfo: unable to query desktop resolution, using mode 0 (%dx%d)\n",
                       videoModes[0].width, videoModes[0].height);
        width = videoModes[0].width;
        height = videoModes[0].height;
    }
}

bool HasExtension(const char* name) {
    return glCaps.extensionText != nullptr && std::strstr(glCaps.extensionText, name) != nullptr;
}

// Tests one name and prints the line saying whether it is used.
bool CheckExtension(const char* name) {
    if (HasExtension(name)) {
        common->Printf("...using %s\n", name);
        return true;
    }
    common->Printf("X..%s not found\n", name);
    return false;
}

int QueryInteger(GLenum name) {
    // GL leaves the output alone when it rejects a query, so the starting zero is what callers get
    // for an unsupported name.
    GLint value = 0;
    glApi.GetIntegerv(name, &value);
    return value;
}

void DetectLodBias() {
    // Texture LOD bias is core from OpenGL 1.4, so the extension string matters only for older
    // versions.
    if (glCaps.versionNumber >= LOD_BIAS_VERSION) {
        common->Printf("...using %s\n", "GL_1.4_texture_lod_bias");
        glCaps.hasLodBias = true;
    } else if (CheckExtension("GL_EXT_texture_lod")) {
        common->Printf("...using %s\n", "GL_1.4_texture_lod_bias");
        glCaps.hasLodBias = true;
    } else {
        common->Printf("X..%s not found\n", "GL_1.4_texture_lod_bias");
        glCaps.hasLodBias = false;
    }
}

void DetectGLSL() {
    // All four extensions are required. The loop stops at the first one absent, and later names
    // are then neither tested nor printed.
    for (const char* name : {"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader",
                             "GL_ARB_shading_language_100"}) {
        if (!CheckExtension(name)) {
            common->Printf("X..GLSL shader objects not found\n");
            glCaps.hasGLSL = false;
            return;
        }
    }
    common->Printf("...using GL_ARB shader objects + GLSL\n");
    glCaps.hasGLSL = true;
}

// What the image layer reads for its framebuffer objects, from the version
// and the extension string (GLEW's own flags say the same on a real context).
void DetectFramebufferSupport() {
    // versionNumber was narrowed to float from the parsed text, so a driver reporting 3.2 compares
    // equal to 3.2f and passes.
    glCaps.hasGL30 = glCaps.versionNumber >= 3.0f;
    glCaps.hasGL32 = glCaps.versionNumber >= 3.2f;
    glCaps.hasFramebufferObjects = glCaps.hasGL30 || HasExtension("GL_ARB_framebuffer_object");
    // Framebuffer objects from OpenGL 3.0 or the ARB extension include blitting, so the separate
    // EXT blit extension matters only without them.
    glCaps.hasFramebufferBlit = glCaps.hasFramebufferObjects || HasExtension("GL_EXT_framebuffer_blit");
    glCaps.hasMultisampleTextures = glCaps.hasGL32 || HasExtension("GL_ARB_texture_multisample");
    glCaps.hasMultisample = glCaps.versionNumber >= MULTISAMPLE_VERSION || HasExtension("GL_ARB_multisample");
}

}  // namespace

bool (*R_LoadGLEntryPoints)() = [] {
    // Must be set before glewInit, so that GLEW loads entry points even where the extension string
    // does not list them.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        return false;
    }
    // Binding comes after glewInit because the table copies pointers that GLEW has only just
    // filled in.
    R_BindGLTable();
    return true;
};

void R_SanitizeModeCvars() {
    const int mode = r_mode.GetInteger();
    const int sanitized = SanitizedMode(mode);
    if (sanitized != mode) {
        r_mode.SetInteger(sanitized);
        r_mode.ClearModified();
    }
    ClampedSize(r_windowWidth, MIN_WIDTH);
    ClampedSize(r_windowHeight, MIN_HEIGHT);
    ClampedSize(r_customWidth, MIN_WIDTH);
    ClampedSize(r_customHeight, MIN_HEIGHT);
}

void R_GetWindowedSize(int& width, int& height) {
    width = ClampedSize(r_windowWidth, MIN_WIDTH);
    height = ClampedSize(r_windowHeight, MIN_HEIGHT);
}

void R_GetModeInfo(int& width, int& height) {
    const int read = r_mode.GetInteger();
    const int mode = SanitizedMode(read);
    // The corrected mode is stored only if the cvar still holds the value that was judged.
    if (mode != read && r_mode.GetInteger() == read) {
        r_mode.SetInteger(mode);
        r_mode.ClearModified();
    }
    if (mode == MODE_DESKTOP) {
        DesktopSize(width, height);
    } else if (mode == MODE_CUSTOM) {
        width = ClampedSize(r_customWidth, MIN_WIDTH);
        height = ClampedSize(r_customHeight, MIN_HEIGHT);
    } else {
        // SanitizedMode leaves only 0 to 10 for this branch, so the index stays inside the table.
        width = videoModes[mode].width;
        height = videoModes[mode].height;
    }
}

void R_DetectGLExtensions() {
    // atof stops at the second dot or the first other character, so "4.6.0 Vendor" gives 4.6. A
    // null version text gives 0, which fails every version test.
    glCaps.versionNumber = static_cast<float>(std::atof(glCaps.versionText != nullptr ? glCaps.versionText : ""));
    common->Printf("Init Glew...\n");
    // The queries below go through glApi, whose pointers are set by this call.
    if (!R_LoadGLEntryPoints()) {
        common->FatalError("Failed to init glew!\n");
    }
    glCaps.hasMultitexture = CheckExtension("GL_ARB_multitexture");
    if (glCaps.hasMultitexture) {
        glCaps.textureUnits = MAX_REPORTED_TEXTURE_UNITS;
        glCaps.textureCoordUnits = QueryInteger(GL_MAX_TEXTURE_COORDS_ARB);
        glCaps.textureImageUnits = QueryInteger(GL_MAX_TEXTURE_IMAGE_UNITS_ARB);
    }
    glCaps.fixedFunctionTextureUnits = QueryInteger(GL_MAX_TEXTURE_UNITS);
    glCaps.hasEnvCombine = CheckExtension("GL_ARB_texture_env_combine");
    glCaps.hasCubeMaps = CheckExtension("GL_ARB_texture_cube_map");
    glCaps.hasEnvDot3 = CheckExtension("GL_ARB_texture_env_dot3");
    glCaps.hasEnvAdd = CheckExtension("GL_ARB_texture_env_add");
    glCaps.hasNonPowerOfTwo = CheckExtension("GL_ARB_texture_non_power_of_two");
    // Both are needed: the first offers the compressed upload calls, the second the S3TC formats.
    glCaps.hasCompressedTextures =
        CheckExtension("GL_ARB_texture_compression") && CheckExtension("GL_EXT_texture_compression_s3tc");
    glCaps.hasAnisotropy = CheckExtension("GL_EXT_texture_filter_anisotropic");
    if (glCaps.hasAnisotropy) {
        glApi.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &glCaps.maxAnisotropy);
        common->Printf("   maxTextureAnisotropy: %f\n", glCaps.maxAnisotropy);
    } else {
        // 1.0 is the GL value for no anisotropic filtering.
        glCaps.maxAnisotropy = 1.0f;
    }
    DetectLodBias();
    glCaps.hasSharedPalette = CheckExtension("GL_EXT_shared_texture_palette");
    glCaps.has3DTextures = CheckExtension("GL_EXT_texture3D");
    const bool stencilWrap = CheckExtension("GL_EXT_stencil_wrap");
    // Wrapping keeps stencil counts balanced past the limit. With 8 bits, 255 plus one wraps to 0
    // and minus one returns to 255, while the plain operation sticks at 255 and then drops to 254.
    renderSystemLocal.stencilOpIncrement = stencilWrap ? GL_INCR_WRAP_EXT : GL_INCR;
    renderSystemLocal.stencilOpDecrement = stencilWrap ? GL_DECR_WRAP_EXT : GL_DECR;
    glCaps.hasRegisterCombiners = CheckExtension("GL_NV_register_combiners");
    glCaps.hasTwoSidedStencil = CheckExtension("GL_EXT_stencil_two_side");
    // The ATI variant is looked up only as a substitute for the EXT one.
    if (!glCaps.hasTwoSidedStencil) {
        glCaps.hasAtiSeparateStencil = CheckExtension("GL_ATI_separate_stencil");
    }
    glCaps.hasAtiFragmentShader =
        CheckExtension("GL_ATI_fragment_shader") || CheckExtension("GL_ATI_text_fragment_shader");
    glCaps.hasVertexBuffers = CheckExtension("GL_ARB_vertex_buffer_object");
    glCaps.hasVertexPrograms = CheckExtension("GL_ARB_vertex_program");
    // When the cvar inhibits fragment programs, the extension is reported absent without being
    // looked up.
    glCaps.hasFragmentPrograms =
        r_inhibitFragmentProgram.GetBool() ? false : CheckExtension("GL_ARB_fragment_program");
    DetectGLSL();
    DetectFramebufferSupport();
    // These four are the minimum the renderer accepts; the other capabilities are recorded without
    // raising an error.
    if (!glCaps.hasMultitexture || !glCaps.hasEnvCombine || !glCaps.hasCubeMaps || !glCaps.hasEnvDot3) {
        common->Error("%s", common->GetLanguageDict().GetString("#str_06780"));
    }
    glCaps.hasDepthBounds = CheckExtension("EXT_depth_bounds_test");
}

void R_BuildGammaTable(uint16_t gammaTable[256]) {
    const float brightness = r_brightness.GetFloat();
    const float gamma = r_gamma.GetFloat();
    for (int i = 0; i < GAMMA_ENTRIES; i++) {
        // Brightness scales the index before gamma is applied: entry 200 at brightness 1.5 gives
        // 300, which is later limited to 255.
        const int j = static_cast<int>(static_cast<float>(i) * brightness);
        if (gamma == 1.0f) {
            // Multiplying by 257 spreads 8 bits exactly over 16: 255 gives 65535 and 128 gives
            // 32896.
            gammaTable[i] = static_cast<uint16_t>(257 * std::clamp(j, 0, 255));
            continue;
        }
        // The added 0.5 makes the later truncation round to nearest. With gamma 2 and j at 64, the
        // root of 64/255 is about 0.501, which gives entry 32832.
        const double scaled =
            std::pow(static_cast<double>(std::min(j, 255)) / 255.0, 1.0 / static_cast<double>(gamma)) *
                MAX_GAMMA_ENTRY +
            0.5;
        // A negative j, from a negative brightness, can make pow return NaN. It has to be caught
        // first, because clamp would pass it through and converting it to int is undefined.
        const int entry = std::isnan(scaled) ? 0 : static_cast<int>(std::clamp(scaled, 0.0, double(MAX_GAMMA_ENTRY)));
        gammaTable[i] = static_cast<uint16_t>(entry);
    }
}
