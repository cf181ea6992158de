/*
 * Checks the registration of the renderer's console variables: that each name exists, how many
 * there are of each type and flag, how values are held to their ranges and what the console offers
 * as completions. RENDERER_CVARS is the reference list. Count looks its names up in the variable
 * system and tallies their flags, while Completions gathers what the system offers for a typed
 * text. Adding, removing or retyping a variable therefore means changing the list, the expected
 * totals or both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/decl/DeclManagerLocal.h"
#include "tests/renderer/RendererFixture.h"

namespace {

// Every renderer cvar by area, as the configuration documents them.
const char* const RENDERER_CVARS[] = {
    "r_mode", "r_customWidth", "r_customHeight", "r_windowWidth", "r_windowHeight", "r_fullscreen",
    "r_fullscreenDesktop", "r_borderless", "r_displayRefresh", "r_swapInterval", "r_multiSamples",
    "r_msaaAlphaToCoverage", "r_msaaResolveDepth", "r_brightness", "r_gamma", "r_glDriver", "r_screenFraction",
    "r_renderer", "r_cgFragmentProfile", "r_cgVertexProfile", "r_inhibitFragmentProgram", "r_testARBProgram",
    "r_shaderLevel", "r_interactionColorMode", "r_useTripleTextureARB", "r_useNV20MonoLights",
    "r_useCombinerDisplayLists", "r_useShadowVertexProgram", "r_useFragmentProgramMaterials",
    "r_useConstantMaterials", "r_useVertexBuffers", "r_useIndexBuffers", "r_vertexBufferMegs", "r_useStateCaching",
    "r_useSmp", "r_ignoreGLErrors", "r_finish", "r_frontBuffer", "r_logFile", "r_bloom", "r_bloomIntensity",
    "r_bloomRadius", "r_bloomSoftKnee", "r_bloomThreshold", "r_crt", "r_crtAmount", "r_crtChromatic",
    "r_crtCurvature", "r_crtMaskStrength", "r_crtScanlineStrength", "r_glowAlpha", "r_glowAlphaChange",
    "r_glowSteps", "r_glowStrength", "r_hdrToneMap", "r_hdrExposure", "r_hdrWhitePoint", "r_hdrContrast",
    "r_hdrGain", "r_hdrLift", "r_hdrPostGamma", "r_hdrSaturation", "r_hdrVibrance", "r_ssao", "r_ssaoBias",
    "r_ssaoIntensity", "r_ssaoMaxDistance", "r_ssaoPower", "r_ssaoRadius", "r_ssaoSamples", "r_ssaoDebug",
    "r_postAA", "r_skipPostProcess", "cl_gunfov", "cl_gunfov_adjust", "r_znear", "r_useInfiniteFarZ",
    "r_useFrustumFarDistance", "r_jitter", "r_clear", "r_lockSurfaces", "r_subviewOnly", "r_lightScale",
    "r_lightDetailLevel", "r_lightSourceRadius", "r_lightAllBackFaces", "r_forceAmbient", "r_materialOverride",
    "r_flareSize", "r_shadows", "r_shadowPolygonFactor", "r_shadowPolygonOffset", "r_offsetfactor", "r_offsetunits",
    "r_useTurboShadow", "r_useTwoSidedStencil", "r_useExternalShadows", "r_useOptimizedShadows",
    "r_useShadowCulling", "r_useShadowProjectedCull", "r_useShadowSurfaceScissor", "r_useSilRemap",
    "r_useDepthBoundsTest", "r_orderIndexes", "r_useCulling", "r_useEntityCulling", "r_useLightCulling",
    "r_useInteractionCulling", "r_useInteractionScissors", "r_useInteractionTable", "r_useLightPortalFlow",
    "r_useLightScissors", "r_useClippedLightScissors", "r_useEntityScissors", "r_useScissor", "r_usePortals",
    "r_portalsDistanceCull", "r_useNodeCommonChildren", "r_usePreciseTriangleInteractions", "r_useEntityCallbacks",
    "r_checkBounds", "image_highQualityCompression", "preLoad_Images", "r_mergeModelSurfaces", "r_slopNormal",
    "r_slopTexCoord", "r_slopVertex", "r_useCachedDynamicModels", "r_useDeferredTangents", "kfx_frameCounters",
    "kfx_respectConnectedArea", "kfx_useFrustumCull", "r_singleArea", "r_singleEntity", "r_singleLight",
    "r_singleSurface", "r_singleTriangle", "r_skipAmbient", "r_skipBackEnd", "r_skipBlendLights", "r_skipBump",
    "r_skipCopyTexture", "r_skipDeforms", "r_skipDiffuse", "r_skipDynamicTextures", "r_skipFogLights",
    "r_skipFrontEnd", "r_skipGuiShaders", "r_skipInteractions", "r_skipLightScale", "r_skipNewAmbient",
    "r_skipOverlays", "r_skipParticles", "r_skipROQ", "r_skipRender", "r_skipRenderContext", "r_skipSky",
    "r_skipSpecular", "r_skipSubviews", "r_skipSuppress", "r_skipTranslucent", "r_skipUpdates", "r_showAlloc",
    "r_showCull", "r_showDefs", "r_showDemo", "r_showDepth", "r_showDominantTri", "r_showDynamic", "r_showEdges",
    "r_showEntityScissors", "r_showImages", "r_showIntensity", "r_showInteractionFrustums",
    "r_showInteractionScissors", "r_showInteractions", "r_showLightCount", "r_showLightScale",
    "r_showLightScissors", "r_showLights", "r_showMemory", "r_showNormals", "r_showOverDraw", "r_showPortals",
    "r_showPrimitives", "r_showShadowCount", "r_showShadows", "r_showSilhouette", "r_showSkel", "r_showSmp",
    "r_showSurfaceInfo", "r_showSurfaces", "r_showTangentSpace", "r_showTexturePolarity", "r_showTextureVectors",
    "r_showTrace", "r_showTris", "r_showUnsmoothedTangents", "r_showUpdates", "r_showVertexCache",
    "r_showVertexColor", "r_showViewEntitys", "r_jointNameOffset", "r_jointNameScale", "r_debugArrowStep",
    "r_debugLineDepthTest", "r_debugLineWidth", "r_debugPolygonFilled", "r_debugRenderToTexture", "r_testGamma",
    "r_testGammaBias", "r_testStepGamma", "r_forceLoadImages", "r_ignore", "r_ignore2", "r_demonstrateBug",
};

// The totals can only see variables named in RENDERER_CVARS. One that is registered but not listed
// changes no count, so a new variable has to be added to the list before the totals cover it.
class RendererCVars : public RendererTest {
protected:
    struct Counts {
        // The four type counts should add up to total, while archived and renderer cut across the
        // types and overlap them.
        int total, bools, integers, floats, strings, archived, renderer;
    };
    Counts Count() const {
        Counts counts{};
        for (const char* name : RENDERER_CVARS) {
            zkCVar* cvar = cvars->Find(name);
            // A missing name is reported and skipped, so one run names all the missing ones
            // instead of stopping at the first or reading through a null pointer.
            if (cvar == nullptr) {
                ADD_FAILURE() << name << " is not registered";
                continue;
            }
            const int flags = cvar->GetFlags();
            counts.total++;
            // Each comparison adds 0 or 1, whatever bit the flag uses.
            counts.bools += (flags & CVAR_BOOL) != 0;
            counts.integers += (flags & CVAR_INTEGER) != 0;
            counts.floats += (flags & CVAR_FLOAT) != 0;
            // A string has no type flag of its own: it is recognised by having none of the other
            // three.
            counts.strings += (flags & (CVAR_BOOL | CVAR_INTEGER | CVAR_FLOAT)) == 0;
            counts.archived += (flags & CVAR_ARCHIVE) != 0;
            counts.renderer += (flags & CVAR_RENDERER) != 0;
            EXPECT_NE(flags & CVAR_STATIC, 0) << name;
        }
        return counts;
    }
    // The text is the variable's name followed by a space, and each completion comes back as the
    // whole line, name included.
    std::vector<std::string> Completions(const char* text) {
        // Collected::Add is passed without an object, yet the results are read from this local, so
        // the local has to exist before the call. A new one for each call keeps the results of
        // separate calls apart.
        Collected collected;
        cvars->CompleteValueArgs(text, Collected::Add);
        return collected.Items();
    }
};

TEST_F(RendererCVars, EveryVariableIsRegisteredOnceWithItsType) {
    const Counts counts = Count();
    // The types below account for every name: 109 + 49 + 46 + 12 = 216. Retyping a variable lowers
    // one count and raises another while the total stays, so both numbers need changing.
    EXPECT_EQ(counts.total, 216);
    // r_debugLineWidth is an integer 1..10: as a bool no width above 1 could be set.
    EXPECT_EQ(counts.bools, 109);
    EXPECT_EQ(counts.integers, 49);
    EXPECT_EQ(counts.floats, 46);
    EXPECT_EQ(counts.strings, 12);
    EXPECT_EQ(counts.archived, 66);
    // Two of the listed names do not carry the renderer flag, so this is 214 and not the total.
    EXPECT_EQ(counts.renderer, 214);
    EXPECT_NE(cvars->Find("preLoad_Images")->GetFlags() & CVAR_SYSTEM, 0);
}

TEST_F(RendererCVars, DefaultsAndRangesHold) {
    // The defaults are compared as text, so a number written differently would fail even with an
    // equal value.
    EXPECT_STREQ(cvars->Find("r_singleEntity")->GetString(), "-1");
    EXPECT_STREQ(cvars->Find("r_mode")->GetString(), "-2");
    EXPECT_STREQ(cvars->Find("r_clear")->GetString(), "2");
    struct Case {
        const char* name;
        const char* value;
        const char* expected;
    };
    // A number outside its range is moved to the nearest bound, not refused: 40 becomes 10 and -7
    // becomes -2, while a value too low, such as 2 samples, is raised to 4. Values inside the
    // range and plain text come back unchanged, including the three numbers of r_clear.
    for (const Case& c : {Case{"r_debugLineWidth", "7", "7"}, Case{"r_debugLineWidth", "40", "10"},
                          Case{"r_gamma", "9", "3"}, Case{"r_useInteractionScissors", "-7", "-2"},
                          Case{"r_ssaoSamples", "2", "4"}, Case{"r_renderer", "arb2", "arb2"},
                          Case{"r_clear", "0.5 0.25 1", "0.5 0.25 1"}}) {
        cvars->SetString(c.name, c.value);
        EXPECT_STREQ(cvars->GetString(c.name), c.expected) << c.name << " " << c.value;
    }
}

TEST_F(RendererCVars, ValueCompletionsFollowRangesAndLists) {
    // The comparison includes the order, so rearranging the list of renderer names fails here as
    // well.
    EXPECT_EQ(Completions("r_renderer "),
              (std::vector<std::string>{"r_renderer best", "r_renderer arb", "r_renderer arb2", "r_renderer Cg",
                                        "r_renderer exp", "r_renderer nv10", "r_renderer nv20", "r_renderer r200"}));
    // An integer range is offered one value at a time from the lowest to the highest, negative
    // ones included: -2 to 2 makes five lines.
    EXPECT_EQ(Completions("r_useInteractionScissors "),
              (std::vector<std::string>{"r_useInteractionScissors -2", "r_useInteractionScissors -1",
                                        "r_useInteractionScissors 0", "r_useInteractionScissors 1",
                                        "r_useInteractionScissors 2"}));
    const std::vector<std::string> samples = Completions("r_ssaoSamples ");
    // Both ends of the range are offered, so 4 to 32 gives 32 - 4 + 1 = 29 values. The size must
    // be asserted first, since front and back on an empty vector are undefined.
    ASSERT_EQ(samples.size(), 29u);
    EXPECT_EQ(samples.front(), "r_ssaoSamples 4");
    EXPECT_EQ(samples.back(), "r_ssaoSamples 32");
    EXPECT_EQ(Completions("r_showTrace "),
              (std::vector<std::string>{"r_showTrace 0", "r_showTrace 1", "r_showTrace 2"}));
    // An on/off variable is completed with the digits 0 and 1, not with words.
    EXPECT_EQ(Completions("r_finish "), (std::vector<std::string>{"r_finish 0", "r_finish 1"}));
    EXPECT_TRUE(Completions("r_znear ").empty());
}

TEST_F(RendererCVars, TheMaterialOverrideCompletesMaterialNames) {
    UseTestFileSystem();
    // The files have to be in place before Init, which is when the declaration manager gets to see
    // them. The skin is there to show that a declaration of another type is left out.
    TestHost().fileSystem.AddFile("materials/override.mtr", "textures/alpha { }\ntextures/beta { }\n");
    TestHost().fileSystem.AddFile("skins/override.skin", "skins/gamma { }\n");
    declManagerLocal.Init();
    const std::vector<std::string> names = Completions("r_materialOverride ");
    // The names are already copied into strings of their own, so the manager can be shut down
    // before they are examined. Doing it here also keeps these declarations from reaching later
    // tests.
    declManagerLocal.Shutdown();
    // Each name is searched for on its own, so the test depends neither on the order of the
    // completions nor on there being no other materials.
    EXPECT_NE(std::find(names.begin(), names.end(), "r_materialOverride textures/alpha"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "r_materialOverride textures/beta"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "r_materialOverride skins/gamma"), names.end())
        << "only materials are offered";
}

}  // namespace
