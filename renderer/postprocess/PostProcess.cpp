// Ambient occlusion, bloom with tone mapping and grading, and the CRT look.
// The bloom's glow is drawn at half resolution first, then one pass adds it
// to the scene and tone maps and grades the sum (a program that only adds it
// while tone mapping and grading are neutral). Within a view drawn into the
// window, ambient occlusion draws into an off-screen picture the bloom reads
// as its scene, which spares the bloom its own copy of the screen.

#include "renderer/postprocess/PostProcess.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>

#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/GLSLPrograms.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/RenderTexture.h"
#include "renderer/material/MaterialStage.h"

namespace {

enum postEffect_t { EFFECT_SSAO, EFFECT_BLOOM, EFFECT_CRT, EFFECT_BLOOM_RING, EFFECT_BLOOM_ADD, NUM_EFFECTS };
static_assert(NUM_EFFECTS == R_NUM_POST_PROCESS_PROGRAMS);

struct uniformDef_t {
    const char* name;
    int components;
};

struct effectDef_t {
    const char* programName;
    const uniformDef_t* uniforms;
    int numUniforms;
    const char* const* samplers;
    int numSamplers;
};

// Uniform order is the order of the index enums below.
const uniformDef_t SSAO_UNIFORMS[] = {
    {"invTexSize", 2},      {"projectionInfo", 4}, {"depthProjection", 2}, {"projectionScale", 1},
    {"ssaoRadius", 1},      {"ssaoBias", 1},       {"ssaoIntensity", 1},   {"ssaoPower", 1},
    {"ssaoMaxDistance", 1}, {"ssaoSampleCount", 1}, {"ssaoDebugView", 1},
};
enum ssaoUniform_t {
    SSAO_INV_TEX_SIZE, SSAO_PROJECTION_INFO, SSAO_DEPTH_PROJECTION, SSAO_PROJECTION_SCALE, SSAO_RADIUS, SSAO_BIAS,
    SSAO_INTENSITY, SSAO_POWER, SSAO_MAX_DISTANCE, SSAO_SAMPLE_COUNT, SSAO_DEBUG_VIEW
};

const uniformDef_t BLOOM_UNIFORMS[] = {
    {"ringOrigin", 2},     {"ringScale", 2},      {"bloomIntensity", 1}, {"bloomEnabled", 1},   {"toneMapEnabled", 1},
    {"hdrExposure", 1},    {"hdrWhitePoint", 1},  {"hdrLift", 1},        {"hdrPostGamma", 1},   {"hdrGain", 1},
    {"hdrVibrance", 1},    {"hdrSaturation", 1},  {"hdrContrast", 1},
};
enum bloomUniform_t {
    BLOOM_RING_ORIGIN, BLOOM_RING_SCALE, BLOOM_INTENSITY, BLOOM_ENABLED, BLOOM_TONE_MAP_ENABLED, BLOOM_EXPOSURE,
    BLOOM_WHITE_POINT, BLOOM_LIFT, BLOOM_POST_GAMMA, BLOOM_GAIN, BLOOM_VIBRANCE, BLOOM_SATURATION, BLOOM_CONTRAST
};

const uniformDef_t RING_UNIFORMS[] = {
    {"invTexSize", 2}, {"bloomThreshold", 1}, {"bloomSoftKnee", 1}, {"bloomRadius", 1},
};
enum ringUniform_t { RING_INV_TEX_SIZE, RING_THRESHOLD, RING_SOFT_KNEE, RING_RADIUS };

const uniformDef_t CRT_UNIFORMS[] = {
    {"invTexSize", 2}, {"crtAmount", 1},           {"scanlineStrength", 1}, {"maskStrength", 1},
    {"curvature", 1},  {"chromaticAberration", 1}, {"timeSeconds", 1},
};
enum crtUniform_t { CRT_INV_TEX_SIZE, CRT_AMOUNT, CRT_SCANLINES, CRT_MASK, CRT_CURVATURE, CRT_CHROMATIC, CRT_TIME };

const char* const SCENE_AND_DEPTH[] = {"Scene", "DepthBuffer"};
const char* const SCENE_ONLY[] = {"Scene"};
const char* const SCENE_AND_RING[] = {"Scene", "BloomRing"};

const effectDef_t EFFECTS[NUM_EFFECTS] = {
    {"vantrel_ssao.fs", SSAO_UNIFORMS, static_cast<int>(std::size(SSAO_UNIFORMS)), SCENE_AND_DEPTH, 2},
    {"vantrel_bloom.fs", BLOOM_UNIFORMS, static_cast<int>(std::size(BLOOM_UNIFORMS)), SCENE_AND_RING, 2},
    {"vantrel_crt.fs", CRT_UNIFORMS, static_cast<int>(std::size(CRT_UNIFORMS)), SCENE_ONLY, 1},
    {"vantrel_bloomring.fs", RING_UNIFORMS, static_cast<int>(std::size(RING_UNIFORMS)), SCENE_ONLY, 1},
    // The bloom's program while tone mapping and grading are neutral; of the bloom's uniforms it declares the glow's.
    {"vantrel_bloomadd.fs", BLOOM_UNIFORMS, static_cast<int>(std::size(BLOOM_UNIFORMS)), SCENE_AND_RING, 2},
};

// Grading tolerance: settings this close to neutral count as neutral.
constexpr float NEUTRAL_EPSILON = 0.001f;
constexpr float MIN_PROJECTION_SCALE = 0.00001f;
constexpr float SECONDS_PER_FRAME = 0.016666668f;
// Side of the back-buffer corner the level-load warm-up draws over.
constexpr int WARM_UP_SIZE = 16;

programStage_t programs[NUM_EFFECTS];
bool programsFilled[NUM_EFFECTS];

// The framebuffer over `_occludedScene`: ambient occlusion draws into it
// when the bloom follows, and the bloom reads it as its scene instead of
// copying the screen once more. It belongs to one GL context; the texture
// it was made over tells when the image got new storage.
zkRenderTexture* occludedTarget = nullptr;
unsigned int occludedTexture = 0;

void FillProgram(int effect) {
    const effectDef_t& def = EFFECTS[effect];
    programStage_t& stage = programs[effect];
    stage = programStage_t{};
    stage.hasGlslProgram = true;
    std::strncpy(stage.glslProgramName, def.programName, MAX_GLSL_PROGRAM_NAME - 1);
    stage.numShaderParms = def.numUniforms;
    for (int i = 0; i < def.numUniforms; i++) {
        std::strncpy(stage.shaderParmNames[i], def.uniforms[i].name, MAX_GLSL_PARM_NAME - 1);
        stage.shaderParmComponents[i] = def.uniforms[i].components;
        stage.shaderParmLocations[i] = -1;
    }
    stage.numShaderTextures = def.numSamplers;
    for (int i = 0; i < def.numSamplers; i++) {
        std::strncpy(stage.shaderTextureNames[i], def.samplers[i], MAX_GLSL_PARM_NAME - 1);
        stage.shaderTextureLocations[i] = -1;
    }
    programsFilled[effect] = true;
}

// The effect's program, built when needed; null when it cannot be had.
programStage_t* LoadedProgram(int effect) {
    if (!programsFilled[effect]) {
        FillProgram(effect);
    }
    return R_GLSL_LoadProgram(programs[effect]) ? &programs[effect] : nullptr;
}

void SetUniform(const programStage_t& program, int index, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f) {
    const int location = program.shaderParmLocations[index];
    if (location < 0) {
        return;
    }
    const float values[4] = {x, y, z, w};
    switch (program.shaderParmComponents[index]) {
        case 1: glApi.Uniform1fvARB(location, 1, values); break;
        case 2: glApi.Uniform2fvARB(location, 1, values); break;
        default: glApi.Uniform4fvARB(location, 1, values); break;
    }
}

// Binds the program and points each sampler it has at its texture unit.
void UseProgram(const programStage_t& program) {
    glApi.UseProgramObjectARB(program.glslProgramObject);
    for (int unit = 0; unit < program.numShaderTextures; unit++) {
        if (program.shaderTextureLocations[unit] >= 0) {
            glApi.Uniform1iARB(program.shaderTextureLocations[unit], unit);
        }
    }
}

bool Uploaded(const zkImage* image) {
    return image->opts.width >= 1 && image->opts.height >= 1;
}

float Flag(bool value) {
    return value ? 1.0f : 0.0f;
}

// A quad over `corner` of the viewport's unit square (x1, y1, x2, y2) with
// the texture rectangle `sampled` (s1, t1, s2, t2) on it.
void DrawQuad(const float corner[4], const float sampled[4]) {
    glApi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    glApi.Begin(GL_QUADS);
    glApi.TexCoord2f(sampled[0], sampled[1]);
    glApi.Vertex2f(corner[0], corner[1]);
    glApi.TexCoord2f(sampled[0], sampled[3]);
    glApi.Vertex2f(corner[0], corner[3]);
    glApi.TexCoord2f(sampled[2], sampled[3]);
    glApi.Vertex2f(corner[2], corner[3]);
    glApi.TexCoord2f(sampled[2], sampled[1]);
    glApi.Vertex2f(corner[2], corner[1]);
    glApi.End();
}

bool PostProcessAllowed() {
    return !r_skipPostProcess.GetBool() && glCaps.hasGLSL;
}

// A 3D main view: subviews, 2D views (no entities) and glow views get no effects.
const frameView_t* MainView3D() {
    const frameView_t* view = backEndContext.view;
    if (view == nullptr || view->isSubview || view->glowView || view->visibleEntities == nullptr) {
        return nullptr;
    }
    if (view->viewport.x2 < view->viewport.x1 || view->viewport.y2 < view->viewport.y1) {
        return nullptr;
    }
    return view;
}

int ViewportWidth(const frameView_t* view) {
    return view->viewport.x2 + 1 - view->viewport.x1;
}
int ViewportHeight(const frameView_t* view) {
    return view->viewport.y2 + 1 - view->viewport.y1;
}

// The effect covers the view's scissor rectangle, which becomes the active one.
void BeginOverViewScissor(const frameView_t* view) {
    const zkPixelRect& scissor = view->scissor;
    backEndContext.activeScissor = scissor;
    RB_PostProcessBegin(view->viewport.x1 + scissor.x1, view->viewport.y1 + scissor.y1, scissor.x2 + 1 - scissor.x1,
                        scissor.y2 + 1 - scissor.y1);
}

bool GradingActive() {
    return std::fabs(r_hdrLift.GetFloat()) > NEUTRAL_EPSILON ||
           std::fabs(r_hdrPostGamma.GetFloat() - 1.0f) > NEUTRAL_EPSILON ||
           std::fabs(r_hdrGain.GetFloat() - 1.0f) > NEUTRAL_EPSILON ||
           std::fabs(r_hdrVibrance.GetFloat()) > NEUTRAL_EPSILON ||
           std::fabs(r_hdrSaturation.GetFloat() - 1.0f) > NEUTRAL_EPSILON ||
           std::fabs(r_hdrContrast.GetFloat() - 1.0f) > NEUTRAL_EPSILON;
}

bool SSAOWanted() {
    return r_ssao.GetBool() && r_ssaoRadius.GetFloat() > 0.0f && r_ssaoIntensity.GetFloat() > 0.0f;
}

bool ToneMapOrGradingWanted() {
    return r_hdrToneMap.GetBool() || GradingActive();
}

bool BloomWanted() {
    return r_bloom.GetBool() || ToneMapOrGradingWanted();
}

// The bloom pass's program: with tone mapping and grading neutral, the one
// that only adds the glow (their curves would give each colour back, at the
// cost of working them out for every pixel).
int BloomEffect() {
    return ToneMapOrGradingWanted() ? EFFECT_BLOOM : EFFECT_BLOOM_ADD;
}

float CRTAmount() {
    return std::min(r_crtAmount.GetFloat(), 1.0f);
}

bool CRTWanted() {
    return r_crt.GetBool() && CRTAmount() > NEUTRAL_EPSILON;
}

// The image an effect reads on its second unit beside the scene copy: the
// depth copy, the bloom's glow, or none.
zkImage* SecondInput(int effect) {
    switch (effect) {
        case EFFECT_SSAO: return imageManager->currentDepthImage;
        case EFFECT_BLOOM:
        case EFFECT_BLOOM_ADD: return imageManager->bloomRingImage;
        default: return nullptr;
    }
}

// The second input copied at the size a frame copies it: the depth of the
// whole window, the glow at half the window's size.
void CopySecondInput(int effect, zkImage* image) {
    if (effect == EFFECT_SSAO) {
        image->CopyDepthbuffer(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    } else {
        image->CopyFramebuffer(0, 0, (glCaps.windowWidth + 1) / 2, (glCaps.windowHeight + 1) / 2);
    }
}

void BindSecondInput(zkImage* image) {
    GL_SelectTexture(1);
    if (image != nullptr) {
        image->Bind();
    } else {
        zkImage::BindNull();
    }
    GL_SelectTexture(0);
}

// One draw of the effect's program over the corner, from copies made as
// the effect makes them, so the driver meets the program in the state of
// its real use. The copies take the sizes a frame's do: the driver gives a
// copy new storage whenever its size changes, and a software driver clears
// that storage, which would otherwise fall to the first frame.
void WarmUpEffect(int effect) {
    const programStage_t* program = LoadedProgram(effect);
    zkImage* scene = imageManager->currentRenderImage;
    zkImage* second = SecondInput(effect);
    const bool needsSecond = effect == EFFECT_SSAO || effect == EFFECT_BLOOM || effect == EFFECT_BLOOM_ADD;
    if (program == nullptr || scene == nullptr || (needsSecond && second == nullptr)) {
        return;
    }
    scene->CopyFramebuffer(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    if (second != nullptr) {
        CopySecondInput(effect, second);
    }
    if (!Uploaded(scene) || (second != nullptr && !Uploaded(second))) {
        return;
    }
    RB_PostProcessBegin(0, 0, WARM_UP_SIZE, WARM_UP_SIZE);
    scene->Bind();
    if (second != nullptr) {
        BindSecondInput(second);
    }
    UseProgram(*program);
    RB_DrawPostProcessQuad(WARM_UP_SIZE, WARM_UP_SIZE, scene->opts.width, scene->opts.height);
    glApi.UseProgramObjectARB(0);
    if (second != nullptr) {
        BindSecondInput(nullptr);
    }
    RB_PostProcessEnd();
}

void SetSSAOUniforms(const programStage_t& program, const frameView_t* view, const zkImage* depth) {
    const float* p = view->projectionMatrix;
    const float width = static_cast<float>(depth->opts.width);
    const float height = static_cast<float>(depth->opts.height);
    SetUniform(program, SSAO_INV_TEX_SIZE, 1.0f / width, 1.0f / height);
    SetUniform(program, SSAO_PROJECTION_INFO, 1.0f / p[0], 1.0f / p[5], p[8], p[9]);
    SetUniform(program, SSAO_DEPTH_PROJECTION, p[10], p[14]);
    SetUniform(program, SSAO_PROJECTION_SCALE, height * 0.5f * std::fabs(p[5]));
    SetUniform(program, SSAO_RADIUS, r_ssaoRadius.GetFloat());
    SetUniform(program, SSAO_BIAS, r_ssaoBias.GetFloat());
    SetUniform(program, SSAO_INTENSITY, r_ssaoIntensity.GetFloat());
    SetUniform(program, SSAO_POWER, r_ssaoPower.GetFloat());
    SetUniform(program, SSAO_MAX_DISTANCE, r_ssaoMaxDistance.GetFloat());
    SetUniform(program, SSAO_SAMPLE_COUNT, static_cast<float>(std::clamp(r_ssaoSamples.GetInteger(), 4, 32)));
    SetUniform(program, SSAO_DEBUG_VIEW, Flag(r_ssaoDebug.GetBool()));
}

// Where the bloom's glow is drawn: the lower-left corner of the view's
// scissor rectangle, at half the rectangle's size (odd sizes round up).
struct ringPlace_t {
    int x;  // window pixels
    int y;
    int width;
    int height;
};

ringPlace_t RingPlace(const frameView_t* view) {
    const zkPixelRect& scissor = view->scissor;
    return {view->viewport.x1 + scissor.x1, view->viewport.y1 + scissor.y1, (scissor.x2 + 2 - scissor.x1) / 2,
            (scissor.y2 + 2 - scissor.y1) / 2};
}

void SetRingUniforms(const programStage_t& program, const zkImage* scene) {
    SetUniform(program, RING_INV_TEX_SIZE, 1.0f / static_cast<float>(scene->opts.width),
               1.0f / static_cast<float>(scene->opts.height));
    SetUniform(program, RING_THRESHOLD, r_bloomThreshold.GetFloat());
    SetUniform(program, RING_SOFT_KNEE, r_bloomSoftKnee.GetFloat());
    SetUniform(program, RING_RADIUS, r_bloomRadius.GetFloat());
}

// The glow of the bright parts around each pixel, a sum that changes slowly
// across the screen: drawn at half the scissor rectangle's resolution into
// the rectangle's corner, from the scene copy bound on unit 0, and copied
// into its own image; the bloom pass covers the whole rectangle after it.
// Null when it cannot be had.
zkImage* DrawBloomRing(const frameView_t* view, const zkImage* scene) {
    const programStage_t* program = LoadedProgram(EFFECT_BLOOM_RING);
    zkImage* ring = imageManager->bloomRingImage;
    if (program == nullptr || ring == nullptr) {
        return nullptr;
    }
    const zkPixelRect& scissor = view->scissor;
    const ringPlace_t place = RingPlace(view);
    const float viewWidth = static_cast<float>(ViewportWidth(view));
    const float viewHeight = static_cast<float>(ViewportHeight(view));
    const float sceneWidth = static_cast<float>(scene->opts.width);
    const float sceneHeight = static_cast<float>(scene->opts.height);
    UseProgram(*program);
    SetRingUniforms(*program, scene);
    const float corner[4] = {static_cast<float>(scissor.x1) / viewWidth, static_cast<float>(scissor.y1) / viewHeight,
                             static_cast<float>(scissor.x1 + place.width) / viewWidth,
                             static_cast<float>(scissor.y1 + place.height) / viewHeight};
    const float sampled[4] = {static_cast<float>(scissor.x1) / sceneWidth, static_cast<float>(scissor.y1) / sceneHeight,
                              static_cast<float>(scissor.x2 + 1) / sceneWidth,
                              static_cast<float>(scissor.y2 + 1) / sceneHeight};
    DrawQuad(corner, sampled);
    glApi.UseProgramObjectARB(0);
    ring->CopyFramebuffer(place.x, place.y, place.width, place.height);
    return Uploaded(ring) ? ring : nullptr;
}

// The glow's corner and scale in the scene copy's texture coordinates.
void SetRingPlaceUniforms(const programStage_t& program, const frameView_t* view, const zkImage* scene,
                          const zkImage* ring) {
    const zkPixelRect& scissor = view->scissor;
    const ringPlace_t place = RingPlace(view);
    const float sceneWidth = static_cast<float>(scene->opts.width);
    const float sceneHeight = static_cast<float>(scene->opts.height);
    SetUniform(program, BLOOM_RING_ORIGIN, static_cast<float>(scissor.x1) / sceneWidth,
               static_cast<float>(scissor.y1) / sceneHeight);
    SetUniform(program, BLOOM_RING_SCALE,
               sceneWidth * static_cast<float>(place.width) /
                   (static_cast<float>(scissor.x2 + 1 - scissor.x1) * static_cast<float>(ring->opts.width)),
               sceneHeight * static_cast<float>(place.height) /
                   (static_cast<float>(scissor.y2 + 1 - scissor.y1) * static_cast<float>(ring->opts.height)));
}

// `ring` is the glow drawn for this view, null without bloom.
void SetBloomUniforms(const programStage_t& program, const frameView_t* view, const zkImage* scene,
                      const zkImage* ring) {
    const bool bloom = ring != nullptr;
    if (bloom) {
        SetRingPlaceUniforms(program, view, scene, ring);
    }
    SetUniform(program, BLOOM_INTENSITY, bloom ? r_bloomIntensity.GetFloat() : 0.0f);
    SetUniform(program, BLOOM_ENABLED, Flag(bloom));
    SetUniform(program, BLOOM_TONE_MAP_ENABLED, Flag(r_hdrToneMap.GetBool()));
    SetUniform(program, BLOOM_EXPOSURE, r_hdrExposure.GetFloat());
    SetUniform(program, BLOOM_WHITE_POINT, r_hdrWhitePoint.GetFloat());
    SetUniform(program, BLOOM_LIFT, r_hdrLift.GetFloat());
    SetUniform(program, BLOOM_POST_GAMMA, r_hdrPostGamma.GetFloat());
    SetUniform(program, BLOOM_GAIN, r_hdrGain.GetFloat());
    SetUniform(program, BLOOM_VIBRANCE, r_hdrVibrance.GetFloat());
    SetUniform(program, BLOOM_SATURATION, r_hdrSaturation.GetFloat());
    SetUniform(program, BLOOM_CONTRAST, r_hdrContrast.GetFloat());
}

void SetCRTUniforms(const programStage_t& program, const zkImage* scene, float amount) {
    SetUniform(program, CRT_INV_TEX_SIZE, 1.0f / static_cast<float>(scene->opts.width),
               1.0f / static_cast<float>(scene->opts.height));
    SetUniform(program, CRT_AMOUNT, amount);
    SetUniform(program, CRT_SCANLINES, std::clamp(r_crtScanlineStrength.GetFloat(), 0.0f, 1.0f));
    SetUniform(program, CRT_MASK, std::clamp(r_crtMaskStrength.GetFloat(), 0.0f, 1.0f));
    SetUniform(program, CRT_CURVATURE, std::clamp(r_crtCurvature.GetFloat(), 0.0f, 0.25f));
    SetUniform(program, CRT_CHROMATIC, std::clamp(r_crtChromatic.GetFloat(), 0.0f, 8.0f));
    SetUniform(program, CRT_TIME, static_cast<float>(backEndContext.frameSerial) * SECONDS_PER_FRAME);
}

// The quad over the copied rectangle, then the program released and the 3D state back.
void FinishEffect(int width, int height, const zkImage* scene) {
    RB_DrawPostProcessQuad(width, height, scene->opts.width, scene->opts.height);
    glApi.UseProgramObjectARB(0);
}

void SetBoundFilter(GLint filter) {
    glApi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glApi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// FinishEffect for a program that reads `scene`, bound on unit 0, only at
// each pixel's own place. A copy of the rectangle's size is then read at its
// texels' centres, where its filtered value is the texel's own: the software
// driver reads one texel a pixel instead of four while the quad is drawn.
void FinishEffectReadingTexelCentres(int width, int height, const zkImage* scene) {
    const bool centres = scene->opts.width == width && scene->opts.height == height;
    if (centres) {
        SetBoundFilter(GL_NEAREST);
    }
    FinishEffect(width, height, scene);
    if (centres) {
        SetBoundFilter(GL_LINEAR);
    }
}

// The ambient occlusion program when the effect can draw over the view, null when not.
const programStage_t* OcclusionProgram(const frameView_t* view) {
    if (!PostProcessAllowed() || !SSAOWanted() || view == nullptr) {
        return nullptr;
    }
    if (imageManager->currentRenderImage == nullptr || imageManager->currentDepthImage == nullptr) {
        return nullptr;
    }
    if (std::fabs(view->projectionMatrix[0]) <= MIN_PROJECTION_SCALE ||
        std::fabs(view->projectionMatrix[5]) <= MIN_PROJECTION_SCALE) {
        return nullptr;
    }
    return LoadedProgram(EFFECT_SSAO);
}

// The bloom pass's program when the effect can draw over the view, null when not.
const programStage_t* BloomProgram(const frameView_t* view) {
    if (!PostProcessAllowed() || !BloomWanted() || view == nullptr || imageManager->currentRenderImage == nullptr) {
        return nullptr;
    }
    return LoadedProgram(BloomEffect());
}

// The scissor rectangle is the whole viewport: a picture drawn off screen
// over the viewport then stands for the screen inside the rectangle.
bool ScissorCoversViewport(const frameView_t* view) {
    const zkPixelRect& scissor = view->scissor;
    return scissor.x1 == 0 && scissor.y1 == 0 && scissor.x2 == view->viewport.x2 - view->viewport.x1 &&
           scissor.y2 == view->viewport.y2 - view->viewport.y1;
}

void ForgetOccludedTarget() {
    if (occludedTarget == nullptr) {
        return;
    }
    // Without a context the name died with it; the object only goes.
    if (!glCaps.glRunning) {
        occludedTarget->framebuffer = zkRenderTexture::NO_FRAMEBUFFER;
    }
    delete occludedTarget;
    occludedTarget = nullptr;
    occludedTexture = 0;
}

// The off-screen picture stored and read as a screen copy is: its storage
// made by a copy of the window rectangle it stands for, so it takes the
// copies' pixel layout (the window's; the software driver reads the layout
// an upload would pick more slowly), and the anisotropy the copies keep
// from the mipmapped placeholder they were made over, without which the
// driver filters on another path, a level apart here and there.
void StoreAsAScreenCopy(zkImage* image, int x, int y, int width, int height) {
    image->CopyFramebuffer(x, y, width, height);
    if (glCaps.hasAnisotropy) {
        glApi.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, R_MipmapAnisotropy());
    }
}

// `_occludedScene` over the window rectangle x, y, width, height with its
// framebuffer, made or remade when the image, its size or its storage
// changed; null without framebuffer objects. Needs the window bound.
zkRenderTexture* OccludedTarget(int x, int y, int width, int height) {
    zkImage* image = imageManager->occludedSceneImage;
    if (!glCaps.hasFramebufferObjects || image == nullptr || !image->IsResident()) {
        return nullptr;
    }
    if (occludedTarget != nullptr && occludedTarget->colorImages[0] != image) {
        ForgetOccludedTarget();
    }
    if (occludedTarget == nullptr) {
        occludedTarget = new zkRenderTexture(image, nullptr);
    }
    if (image->opts.width != width || image->opts.height != height || image->texnum != occludedTexture ||
        occludedTarget->framebuffer == zkRenderTexture::NO_FRAMEBUFFER) {
        StoreAsAScreenCopy(image, x, y, width, height);
        occludedTarget->InitRenderTexture();
        occludedTexture = image->texnum;
    }
    return occludedTarget;
}

// Where ambient occlusion can draw for the bloom to read: into the
// off-screen target while the view draws into the window over its whole
// viewport (no screenshot tile offset) with a GL context, the screen
// copies take the size asked for, and the bloom follows. Null where the
// effect must draw over the screen.
zkRenderTexture* TargetForBloom(const frameView_t* view, const programStage_t* bloom) {
    if (bloom == nullptr || backEndContext.currentRenderTexture != nullptr || !ScissorCoversViewport(view)) {
        return nullptr;
    }
    // Without a context (r_skipRenderContext) no framebuffer can be made.
    const int* offset = renderSystemLocal.tileOffset;
    if (offset[0] != 0 || offset[1] != 0 || R_LowResScreenCopies() || r_skipRenderContext.GetBool()) {
        return nullptr;
    }
    return OccludedTarget(view->viewport.x1, view->viewport.y1, ViewportWidth(view), ViewportHeight(view));
}

// 2D state for drawing over the whole of the target, which takes the draws.
void BeginInTarget(zkRenderTexture* target, int width, int height) {
    target->MakeCurrent();
    glApi.Viewport(0, 0, width, height);
    RB_PostProcessBegin(0, 0, width, height);
    glApi.Scissor(0, 0, width, height);
}

// The window back, with the view's viewport and (the whole viewport) scissor rectangle.
void BackToWindow(const frameView_t* view, int width, int height) {
    R_BindDefaultFramebuffer();
    glApi.Viewport(view->viewport.x1, view->viewport.y1, width, height);
    glApi.Scissor(view->viewport.x1, view->viewport.y1, width, height);
    backEndContext.activeScissor = view->scissor;
}

// Ambient occlusion from copies of the viewport's colour and depth, over
// the screen or, with `target`, into it. Returns the image holding the
// result when it went into the target, null otherwise.
zkImage* DrawOcclusion(const frameView_t* view, const programStage_t& program, zkRenderTexture* target) {
    RB_GLLogComment("---------- RB_STD_SSAO ----------\n");
    zkImage* scene = imageManager->currentRenderImage;
    zkImage* depth = imageManager->currentDepthImage;
    const int width = ViewportWidth(view);
    const int height = ViewportHeight(view);
    scene->CopyFramebuffer(view->viewport.x1, view->viewport.y1, width, height);
    depth->CopyDepthbuffer(view->viewport.x1, view->viewport.y1, width, height);
    if (!Uploaded(scene) || !Uploaded(depth)) {
        return nullptr;
    }
    const bool intoTarget = target != nullptr && scene->opts.width == width && scene->opts.height == height;
    if (intoTarget) {
        BeginInTarget(target, width, height);
    } else {
        BeginOverViewScissor(view);
    }
    scene->Bind();
    GL_SelectTexture(1);
    depth->Bind();
    GL_SelectTexture(0);
    UseProgram(program);
    SetSSAOUniforms(program, view, depth);
    FinishEffectReadingTexelCentres(width, height, scene);
    GL_SelectTexture(1);
    zkImage::BindNull();
    GL_SelectTexture(0);
    RB_PostProcessEnd();
    if (!intoTarget) {
        return nullptr;
    }
    BackToWindow(view, width, height);
    return target->colorImages[0];
}

// The bloom over the view from `scene`, the picture of the viewport made
// just before it, or from a new copy of the screen when it is null.
void DrawBloom(const frameView_t* view, const programStage_t& program, zkImage* scene) {
    RB_GLLogComment("---------- RB_STD_Bloom ----------\n");
    const int width = ViewportWidth(view);
    const int height = ViewportHeight(view);
    if (scene == nullptr) {
        scene = imageManager->currentRenderImage;
        scene->CopyFramebuffer(view->viewport.x1, view->viewport.y1, width, height);
        if (!Uploaded(scene)) {
            return;
        }
    }
    BeginOverViewScissor(view);
    scene->Bind();
    zkImage* ring = r_bloom.GetBool() ? DrawBloomRing(view, scene) : nullptr;
    scene->Bind();
    BindSecondInput(ring);
    UseProgram(program);
    SetBloomUniforms(program, view, scene, ring);
    FinishEffectReadingTexelCentres(width, height, scene);
    BindSecondInput(nullptr);
    RB_PostProcessEnd();
}

// Ambient occlusion drawn for the warm-up as a frame draws it for the
// bloom: from the window-sized copies into the window-sized target, so the
// driver meets that target too before the first frame.
void WarmUpOcclusionIntoTarget() {
    const programStage_t* program = LoadedProgram(EFFECT_SSAO);
    zkImage* scene = imageManager->currentRenderImage;
    zkImage* depth = imageManager->currentDepthImage;
    if (program == nullptr || scene == nullptr || depth == nullptr || !Uploaded(scene) || !Uploaded(depth)) {
        return;
    }
    zkRenderTexture* target = OccludedTarget(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    if (target == nullptr) {
        return;
    }
    target->MakeCurrent();
    RB_PostProcessBegin(0, 0, WARM_UP_SIZE, WARM_UP_SIZE);
    scene->Bind();
    BindSecondInput(depth);
    UseProgram(*program);
    RB_DrawPostProcessQuad(WARM_UP_SIZE, WARM_UP_SIZE, scene->opts.width, scene->opts.height);
    glApi.UseProgramObjectARB(0);
    BindSecondInput(nullptr);
    RB_PostProcessEnd();
    R_BindDefaultFramebuffer();
}

}  // namespace

programStage_t& R_PostProcessProgram(int effect) {
    if (!programsFilled[effect]) {
        FillProgram(effect);
    }
    return programs[effect];
}

void R_PrepareLevelPostProcess() {
    if (!glCaps.glRunning || !PostProcessAllowed()) {
        return;
    }
    const bool bloom = BloomWanted();
    const bool wanted[NUM_EFFECTS] = {SSAOWanted(), bloom && BloomEffect() == EFFECT_BLOOM, CRTWanted(),
                                      bloom && r_bloom.GetBool(), bloom && BloomEffect() == EFFECT_BLOOM_ADD};
    const auto start = std::chrono::steady_clock::now();
    R_BindDefaultFramebuffer();
    backEndContext.currentRenderTexture = nullptr;
    glApi.DrawBuffer(GL_BACK);
    glApi.ReadBuffer(GL_BACK);
    glApi.Viewport(0, 0, WARM_UP_SIZE, WARM_UP_SIZE);
    for (int effect = 0; effect < NUM_EFFECTS; effect++) {
        if (wanted[effect]) {
            WarmUpEffect(effect);
        }
    }
    if (wanted[EFFECT_SSAO] && bloom) {
        WarmUpOcclusionIntoTarget();
    }
    glApi.Viewport(0, 0, glCaps.windowWidth, glCaps.windowHeight);
    // The driver's building happens now, inside the load, not at the next swap.
    glApi.Finish();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    common->DeveloperPrintf("post-process programs ready in %i msec\n", static_cast<int>(elapsed.count()));
}

void RB_PostProcessBegin(int x, int y, int width, int height) {
    if (r_useScissor.GetBool()) {
        glApi.Scissor(x, y, width, height);
    }
    glApi.MatrixMode(GL_MODELVIEW);
    glApi.LoadIdentity();
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PushMatrix();
    glApi.LoadIdentity();
    glApi.Ortho(0, 1, 0, 1, -1, 1);
    GL_State(RSB_DEFAULT);
    GL_SetCullMode(CULLMODE_TWO_SIDED);
    GL_SelectTexture(0);
    zkImage::BindNull();
    glApi.Disable(GL_DEPTH_TEST);
    glApi.Disable(GL_STENCIL_TEST);
}

void RB_DrawPostProcessQuad(int width, int height, int uploadWidth, int uploadHeight) {
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float sampled[4] = {0.0f, 0.0f, static_cast<float>(width) / static_cast<float>(uploadWidth),
                              static_cast<float>(height) / static_cast<float>(uploadHeight)};
    DrawQuad(whole, sampled);
}

void RB_PostProcessEnd() {
    glApi.MatrixMode(GL_PROJECTION);
    glApi.PopMatrix();
    glApi.Enable(GL_DEPTH_TEST);
    glApi.Enable(GL_STENCIL_TEST);
    glApi.MatrixMode(GL_MODELVIEW);
    GL_SetCullMode(CULLMODE_FRONT_SIDED);
}

void RB_STD_SSAO() {
    const frameView_t* view = MainView3D();
    const programStage_t* program = OcclusionProgram(view);
    if (program != nullptr) {
        DrawOcclusion(view, *program, nullptr);
    }
}

void RB_STD_Bloom() {
    const frameView_t* view = MainView3D();
    const programStage_t* program = BloomProgram(view);
    if (program != nullptr) {
        DrawBloom(view, *program, nullptr);
    }
}

void RB_STD_ViewPostProcess() {
    const frameView_t* view = MainView3D();
    const programStage_t* occlusion = OcclusionProgram(view);
    const programStage_t* bloom = BloomProgram(view);
    zkImage* occluded = nullptr;
    if (occlusion != nullptr) {
        occluded = DrawOcclusion(view, *occlusion, TargetForBloom(view, bloom));
    }
    if (bloom != nullptr) {
        DrawBloom(view, *bloom, occluded);
    }
}

void R_ReleasePostProcessTargets() {
    ForgetOccludedTarget();
}

void RB_ApplyCRTToBackBuffer() {
    if (!PostProcessAllowed() || !r_crt.GetBool()) {
        return;
    }
    const float amount = CRTAmount();
    const int width = glCaps.windowWidth;
    const int height = glCaps.windowHeight;
    zkImage* scene = imageManager->currentRenderImage;
    if (amount <= NEUTRAL_EPSILON || width <= 0 || height <= 0 || scene == nullptr) {
        return;
    }
    const programStage_t* program = LoadedProgram(EFFECT_CRT);
    if (program == nullptr) {
        return;
    }
    RB_GLLogComment("---------- RB_ApplyCRTToBackBuffer ----------\n");
    R_BindDefaultFramebuffer();
    backEndContext.currentRenderTexture = nullptr;
    glApi.DrawBuffer(GL_BACK);
    glApi.ReadBuffer(GL_BACK);
    scene->CopyFramebuffer(0, 0, width, height);
    if (!Uploaded(scene)) {
        return;
    }
    // The last view may have left a smaller viewport (a crop or an aspect
    // region); the quad must cover the whole window it copied.
    glApi.Viewport(0, 0, width, height);
    RB_PostProcessBegin(0, 0, width, height);
    scene->Bind();
    UseProgram(*program);
    SetCRTUniforms(*program, scene, amount);
    FinishEffect(width, height, scene);
    RB_PostProcessEnd();
}
