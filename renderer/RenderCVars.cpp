// The renderer's console variables, declared once here so that their
// number, types, defaults and completions can be read in one place. The
// code that reads a variable reaches it through RenderCVars.h.

#include "renderer/RenderCVars.h"

#include "framework/CmdSystem.h"
#include "framework/decl/Decl.h"

namespace {

// Plain R sets no type bit. It serves variables whose value is text, such as r_renderer and
// r_clear; the next three constants add exactly one type bit each.
constexpr int R = CVAR_RENDERER;
constexpr int RB = CVAR_RENDERER | CVAR_BOOL;
constexpr int RI = CVAR_RENDERER | CVAR_INTEGER;
constexpr int RF = CVAR_RENDERER | CVAR_FLOAT;
// Kept out of the type shorthands so that each declaration shows whether it is archived: r_gamma
// combines RF | A, while r_showTris has RI alone.
constexpr int A = CVAR_ARCHIVE;

// The nullptr marks the end, because the array reaches the constructor as a bare pointer without a
// length; new names go before it. r_renderer uses this array both as its value list and as the
// template argument of its completion, so one edit updates both. A template argument of this kind
// needs static storage, so the array can't move into a function.
const char* rendererValues[] = {"best", "arb", "arb2", "Cg", "exp", "nv10", "nv20", "r200", nullptr};

// Adapts the general declaration completion to the two-parameter form a variable accepts, by
// fixing the declaration type to materials. cmdSystem is read when the function runs, not when its
// address is passed to the constructor of r_materialOverride.
void CompleteMaterialName(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_MATERIAL);
}

// A completion is a plain function with no room for data, so the bounds are template arguments and
// each range is its own instantiation. Being constexpr, these pointers are set before any variable
// below is constructed.
constexpr argCompletion_t Complete0To1 = IntegerRangeArgCompletion<0, 1>;
constexpr argCompletion_t Complete0To2 = IntegerRangeArgCompletion<0, 2>;
// Completion and limits are separate arguments that nothing ties together. r_shaderLevel passes
// 0.0f, 3.0f and then this constant; widening such a range to 4 means changing both.
constexpr argCompletion_t Complete0To3 = IntegerRangeArgCompletion<0, 3>;

}  // namespace

// Window, video mode and display.
zkCVar r_mode("r_mode", "-2", RI | A, "video mode number (-2 = native desktop, -1 = custom width/height)");
// These variables are namespace-scope objects built during static initialisation. The order
// between source files is unspecified, so a static initialiser elsewhere must not read one. The
// C++ name and the quoted name are also independent: renaming one leaves the other as it was.
zkCVar r_customWidth("r_customWidth", "1920", RI | A, "custom screen width. set r_mode to -1 to activate");
zkCVar r_customHeight("r_customHeight", "1080", RI | A, "custom screen height. set r_mode to -1 to activate");
zkCVar r_windowWidth("r_windowWidth", "1280", RI | A, "windowed mode width");
zkCVar r_windowHeight("r_windowHeight", "720", RI | A, "windowed mode height");
zkCVar r_fullscreen("r_fullscreen", "1", RB | A, "0 = windowed, 1 = full screen");
// Works together with r_fullscreen and r_mode. By the descriptions, the defaults 1, 1 and -2 give
// desktop full screen, so the custom 1920 by 1080 takes effect only after this is set to 0 and
// r_mode to -1.
zkCVar r_fullscreenDesktop(
    "r_fullscreenDesktop", "1", RB | A,
    "1 = native desktop fullscreen, 0 = exclusive mode using r_mode/r_customWidth/r_customHeight");
zkCVar r_borderless("r_borderless", "0", RB | A, "1 = borderless window mode when r_fullscreen is 0");
// Limits are passed as floats even for an integer variable, since the constructor has one form of
// range for both number types.
zkCVar r_displayRefresh("r_displayRefresh", "0", RI | CVAR_NOCHEAT,
                        "optional display refresh rate option for vid mode", 0.0f, 200.0f);
zkCVar r_swapInterval("r_swapInterval", "0", RI | A, "changes wglSwapIntarval");
zkCVar r_multiSamples("r_multiSamples", "0", RI | A, "number of antialiasing samples");
zkCVar r_msaaAlphaToCoverage("r_msaaAlphaToCoverage", "1", RB | A,
                             "enable alpha-to-coverage for perforated materials on MSAA render targets");
zkCVar r_msaaResolveDepth("r_msaaResolveDepth", "0", RB | A, "resolve depth when blitting MSAA render targets");
zkCVar r_brightness("r_brightness", "1", RF | A, "changes gamma tables", 0.5f, 2.0f);
// The lower limit keeps zero out. Code that takes 1 / gamma gets 2 at the bottom of the range and
// about 0.33 at the top, never a division by zero.
zkCVar r_gamma("r_gamma", "1", RF | A, "changes gamma tables", 0.5f, 3.0f);
zkCVar r_glDriver("r_glDriver", "", R, "\"opengl32\", etc.");
zkCVar r_screenFraction("r_screenFraction", "100", RI,
                        "for testing fill rate, the resolution of the entire screen can be changed");

// Rendering path, GPU programs and buffers.
zkCVar r_renderer("r_renderer", "best", R | A, "hardware specific renderer path to use", rendererValues,
                  StringListArgCompletion<rendererValues>);
// Unlike r_renderer, the two profile variables have no value list and no completion. The names in
// their descriptions are hints, and code reading them has to deal with other text.
zkCVar r_cgFragmentProfile("r_cgFragmentProfile", "best", R | A, "arbfp1, fp30");
zkCVar r_cgVertexProfile("r_cgVertexProfile", "best", R | A, "arbvp1, vp20, vp30");
zkCVar r_inhibitFragmentProgram("r_inhibitFragmentProgram", "0", RB, "ignore the fragment program extension");
zkCVar r_testARBProgram("r_testARBProgram", "0", RB, "experiment with vertex/fragment programs");
zkCVar r_shaderLevel("r_shaderLevel", "0", RI | A, "level of shaders to use", 0.0f, 3.0f, Complete0To3);
// The mode decides how the constants are laid out: two components of one program environment
// register, or two whole registers. The vertex program that runs must be written for the same
// layout.
zkCVar r_interactionColorMode("r_interactionColorMode", "0", RI | A,
                              "interaction vertex-color mode: 0 = auto, 1 = packed env16.xy, 2 = vector env16/env17",
                              0.0f, 2.0f, Complete0To2);
zkCVar r_useTripleTextureARB("r_useTripleTextureARB", "1", RB,
                             "cards with 3+ texture units do a two pass instead of three pass");
zkCVar r_useNV20MonoLights("r_useNV20MonoLights", "1", RI, "use pass optimization for mono lights");
zkCVar r_useCombinerDisplayLists("r_useCombinerDisplayLists", "1", RB | CVAR_NOCHEAT,
                                 "put all nvidia register combiner programming in display lists");
zkCVar r_useShadowVertexProgram("r_useShadowVertexProgram", "1", RB,
                                "do the shadow projection in the vertex program on capable cards");
zkCVar r_useFragmentProgramMaterials("r_useFragmentProgramMaterials", "1", R | A,
                                     "enable fragment-program material conditions");
zkCVar r_useConstantMaterials("r_useConstantMaterials", "1", RB, "use pre-calculated material registers if possible");
// An integer with limits 0 and 1 instead of a bool, which lets it carry a range and a completion
// like the mode variables do.
zkCVar r_useVertexBuffers("r_useVertexBuffers", "1", RI, "use ARB_vertex_buffer_object for vertexes", 0.0f, 1.0f,
                          Complete0To1);
// Separate from the vertex switch, and off by default while that one is on. The two kinds of data
// can therefore live in different places: vertexes in a buffer object and indexes in client
// memory.
zkCVar r_useIndexBuffers("r_useIndexBuffers", "0", RI | A, "use ARB_vertex_buffer_object for indexes", 0.0f, 1.0f,
                         Complete0To1);
// In units of 1024 * 1024 bytes, 32 gives 33554432. No limits are declared, and 2048 would already
// overflow a signed 32-bit byte count, so convert to a wider type before multiplying.
zkCVar r_vertexBufferMegs("r_vertexBufferMegs", "32", RI, "megabytes of the vertex cache's dynamic buffers");
// Setting this to 0 is a quick test when drawing goes wrong: if the fault disappears, the cached
// state and the real GL state have drifted apart.
zkCVar r_useStateCaching("r_useStateCaching", "1", RB, "avoid redundant state changes in GL_*() calls");
zkCVar r_useSmp("r_useSmp", "0", RB | A, "use SMP rendering");
zkCVar r_ignoreGLErrors("r_ignoreGLErrors", "1", RB, "ignore GL errors");
// glFinish returns only when all earlier commands are complete, so the CPU and GPU no longer
// overlap. Turning it on changes frame timings as well as order.
zkCVar r_finish("r_finish", "0", RB, "force a call to glFinish() every frame");
zkCVar r_frontBuffer("r_frontBuffer", "0", RB, "draw to front buffer for debugging");
// A frame count, not a switch: 1 asks for a single frame and 10 for ten.
zkCVar r_logFile("r_logFile", "0", RI, "number of frames to emit GL logs");

// Post-processing.
zkCVar r_bloom("r_bloom", "1", RB | A, "enable bloom post-process");
zkCVar r_bloomIntensity("r_bloomIntensity", "0.45", RF | A, "bloom contribution scale", 0.0f, 4.0f);
zkCVar r_bloomRadius("r_bloomRadius", "1.35", RF | A, "bloom sample radius scale", 0.1f, 8.0f);
zkCVar r_bloomSoftKnee("r_bloomSoftKnee", "0.15", RF | A, "bloom soft threshold knee", 0.0f, 1.0f);
// The upper limit goes past 1, the largest value a normalised colour channel can hold. Thresholds
// above 1 make sense only for colour buffers that store brighter values.
zkCVar r_bloomThreshold("r_bloomThreshold", "0.72", RF | A, "bloom bright-pass threshold", 0.0f, 2.0f);
// The switch is separate from the strengths below it, so turning the effect off and on again keeps
// their archived settings.
zkCVar r_crt("r_crt", "0", RB | A, "enable CRT monitor post-process");
zkCVar r_crtAmount("r_crtAmount", "1.0", RF | A, "overall blend amount for the CRT monitor post-process", 0.0f,
                   1.0f);
zkCVar r_crtChromatic("r_crtChromatic", "1.35", RF | A,
                      "channel convergence offset in pixel units for the CRT monitor post-process", 0.0f, 8.0f);
zkCVar r_crtCurvature("r_crtCurvature", "0.01", RF | A, "screen curvature amount for the CRT monitor post-process",
                      0.0f, 0.25f);
zkCVar r_crtMaskStrength("r_crtMaskStrength", "0.35", RF | A,
                         "phosphor mask intensity for the CRT monitor post-process", 0.0f, 1.0f);
zkCVar r_crtScanlineStrength("r_crtScanlineStrength", "0.55", RF | A,
                             "scanline intensity for the CRT monitor post-process", 0.0f, 1.0f);
zkCVar r_glowAlpha("r_glowAlpha", "0.55", RF | A, "start alpha used when blurring the glow texture", 0.0f, 4.0f);
zkCVar r_glowAlphaChange("r_glowAlphaChange", "0.85", RF | A, "alpha change used when blurring the glow texture",
                         0.0f, 4.0f);
// Zero is within the limits, so a loop over the steps may run no times, and code that divides by
// the step count has to check first.
zkCVar r_glowSteps("r_glowSteps", "8", RI | A, "steps used when blurring the glow texture", 0.0f, 256.0f);
zkCVar r_glowStrength("r_glowStrength", "0.5", RF | A, "strength when drawing the final glow texture on screen",
                      0.0f, 4.0f);
zkCVar r_hdrToneMap("r_hdrToneMap", "0", RB | A, "enable HDR tonemapping and color correction pass");
zkCVar r_hdrExposure("r_hdrExposure", "1.0", RF | A, "HDR tone mapping exposure", 0.1f, 8.0f);
// Filmic curves are commonly scaled by dividing by the curve's value at the white point. The
// minimum of 1 keeps that divisor away from zero.
zkCVar r_hdrWhitePoint("r_hdrWhitePoint", "6.0", RF | A, "filmic white point used by HDR tonemapping", 1.0f, 16.0f);
zkCVar r_hdrContrast("r_hdrContrast", "1.0", RF | A, "post-process contrast", 0.1f, 3.0f);
// Gain, contrast, saturation and post gamma are neutral at 1, and lift and vibrance at 0, which
// are also their defaults. A new control added to this pass should start neutral too, or enabling
// the pass would alter the picture by that amount.
zkCVar r_hdrGain("r_hdrGain", "1.0", RF | A, "post-process gain applied after HDR tonemapping", 0.5f, 2.0f);
zkCVar r_hdrLift("r_hdrLift", "0.0", RF | A, "post-process shadow lift applied after HDR tonemapping", -0.25f,
                 0.25f);
zkCVar r_hdrPostGamma("r_hdrPostGamma", "1.0", RF | A, "post-process gamma curve applied after HDR tonemapping",
                      0.5f, 2.5f);
zkCVar r_hdrSaturation("r_hdrSaturation", "1.0", RF | A, "post-process saturation", 0.0f, 2.0f);
zkCVar r_hdrVibrance("r_hdrVibrance", "0.0", RF | A, "post-process vibrance that favors muted colors", -1.0f, 1.0f);
zkCVar r_ssao("r_ssao", "1", RB | A, "enable screen-space ambient occlusion");
// Bias, radius and maximum distance share the same view-space unit, so a change of world scale has
// to reach all three. With the defaults the bias is 2 / 36, about 6 percent of the radius.
zkCVar r_ssaoBias("r_ssaoBias", "2.0", RF | A, "SSAO horizon bias in view-space units", 0.0f, 32.0f);
zkCVar r_ssaoIntensity("r_ssaoIntensity", "1.35", RF | A, "SSAO darkening strength", 0.0f, 4.0f);
zkCVar r_ssaoMaxDistance("r_ssaoMaxDistance", "220.0", RF | A, "fade SSAO out past this view-space distance", 16.0f,
                         4096.0f);
// Used as an exponent on a value from 0 to 1, numbers above 1 darken the middle and leave the ends
// alone: 0.5 to the power 1.6 is about 0.33.
zkCVar r_ssaoPower("r_ssaoPower", "1.6", RF | A, "SSAO response curve", 0.1f, 4.0f);
zkCVar r_ssaoRadius("r_ssaoRadius", "36.0", RF | A, "SSAO sampling radius in view-space units", 4.0f, 256.0f);
// The minimum of 4 also keeps an average over the samples from dividing by zero. This range is
// used once, so its completion is instantiated here and not named at the top.
zkCVar r_ssaoSamples("r_ssaoSamples", "20", RI | A, "number of SSAO spiral samples", 4.0f, 32.0f,
                     IntegerRangeArgCompletion<4, 32>);
zkCVar r_ssaoDebug("r_ssaoDebug", "0", RB, "visualize SSAO only");
zkCVar r_postAA("r_postAA", "0", RI | A, "post AA mode: 0 = off, 1 = SMAA 1x", 0.0f, 1.0f, Complete0To1);
zkCVar r_skipPostProcess("r_skipPostProcess", "0", RB, "skip all post-process renderings");

// View, projection and frame.
zkCVar cl_gunfov("cl_gunfov", "0", RF | A | CVAR_NOCHEAT,
                 "first-person weapon FOV override (0 = follow current view FOV)", 0.0f, 179.0f);
// Has meaning only when cl_gunfov is nonzero, as 0 there stands for no override and not for an
// angle. The limit of 179 on that variable stays below 180, where the tangent of the half angle
// has no finite value.
zkCVar cl_gunfov_adjust("cl_gunfov_adjust", "1", RB | A | CVAR_NOCHEAT,
                        "when cl_gunfov is set, keep weapon FOV aspect-correct across screen ratios");
// The near distance must stay positive, because a perspective projection with its near plane at
// zero loses all depth information. The minimum of 0.001 guards that.
zkCVar r_znear("r_znear", "3.0", RF, "near Z clip plane distance", 0.001f, 200.0f);
// With the far plane at infinity, the usual GL projection gives a window depth of 1 - near /
// distance. At a near distance of 3, a point 6 away gets 0.5 and one 300 away 0.99, so most of the
// depth range is spent close to the eye.
zkCVar r_useInfiniteFarZ("r_useInfiniteFarZ", "1", RB, "use the no-far-clip-plane trick");
// A distance in spite of the name: 1 doesn't merely switch it on, it asks for a far distance of
// one unit. Only 0 means that nothing is forced.
zkCVar r_useFrustumFarDistance("r_useFrustumFarDistance", "0", RF,
                               "if != 0 force the view frustum far distance to this distance");
zkCVar r_jitter("r_jitter", "0", RB, "randomly subpixel jitter the projection matrix");
// Has no integer flag because the value may be one number or three separated by spaces. Reading it
// as a number alone would lose the custom colour.
zkCVar r_clear("r_clear", "2", R, "force screen clear every frame, 1 = purple, 2 = black, 'r g b' = custom");
zkCVar r_lockSurfaces("r_lockSurfaces", "0", RB,
                      "allow moving the view point without changing the composition of the scene, including culling");
zkCVar r_subviewOnly("r_subviewOnly", "0", RB, "1 = don't render main view, allowing subviews to be debugged");

// Lighting and materials.
zkCVar r_lightScale("r_lightScale", "2", RF, "all light intensities are multiplied by this");
zkCVar r_lightDetailLevel("r_lightDetailLevel", "0", RF | A, "minimum light detail level to render", 0.0f, 10.0f);
zkCVar r_lightSourceRadius("r_lightSourceRadius", "0", RF, "for soft-shadow sampling");
zkCVar r_lightAllBackFaces("r_lightAllBackFaces", "0", RB, "light all the back faces, even when they would be shadowed");
zkCVar r_forceAmbient("r_forceAmbient", "0", RF | A, "force ambient lighting level");
// The completion function directly follows the description here, which is the constructor form
// without limits; a name has no range.
zkCVar r_materialOverride("r_materialOverride", "", R, "overrides all materials", CompleteMaterialName);
zkCVar r_flareSize("r_flareSize", "1", RF, "scale the flare deforms from the material def");

// Shadows.
zkCVar r_shadows("r_shadows", "1", RB | A, "enable shadows");
zkCVar r_shadowPolygonFactor("r_shadowPolygonFactor", "0", RF, "scale value for stencil shadow drawing");
// With glPolygonOffset the shift is factor * slope + units * the smallest resolvable depth step. A
// factor of 0 and -1 units move a surface one step nearer, whatever its slope.
zkCVar r_shadowPolygonOffset("r_shadowPolygonOffset", "-1", RF,
                             "bias value added to depth test for stencil shadow drawing");
zkCVar r_offsetfactor("r_offsetfactor", "0", RF, "polygon offset parameter");
// By the same formula, -600 units with a factor of 0 is a constant shift of 600 steps, about
// 0.000036 of the depth range if one step is 1 / 2^24.
zkCVar r_offsetunits("r_offsetunits", "-600", RF, "polygon offset parameter");
zkCVar r_useTurboShadow("r_useTurboShadow", "1", RB,
                        "use the infinite projection with W technique for dynamic shadows");
zkCVar r_useTwoSidedStencil("r_useTwoSidedStencil", "1", RB, "do stencil shadows in one pass with different ops on each side");
zkCVar r_useExternalShadows("r_useExternalShadows", "1", RI,
                            "1 = skip drawing caps when outside the light volume, 2 = force to no caps for testing",
                            0.0f, 2.0f, Complete0To2);
zkCVar r_useOptimizedShadows("r_useOptimizedShadows", "1", RB, "use the dmap generated static shadow volumes");
zkCVar r_useShadowCulling("r_useShadowCulling", "1", RB, "try to cull shadows from partially visible lights");
zkCVar r_useShadowProjectedCull("r_useShadowProjectedCull", "1", RB,
                                "discard triangles outside light volume before shadowing");
zkCVar r_useShadowSurfaceScissor("r_useShadowSurfaceScissor", "1", RB,
                                 "scissor shadows by the scissor rect of the interaction surfaces");
// A vertex is duplicated where texture coordinates differ, so an edge along a texture seam looks
// like two open edges. Matching by position joins them again and avoids false silhouette edges: a
// cube stored with 24 vertexes has only 8 positions.
zkCVar r_useSilRemap("r_useSilRemap", "1", RB, "consider verts with the same XYZ, but different ST the same for shadows");
// The test compares the depth already in the buffer with a range, which is what zmin and zmax in
// zkPixelRect describe. Pixels whose visible surface lies outside that range skip the stencil
// work.
zkCVar r_useDepthBoundsTest("r_useDepthBoundsTest", "1", RB, "use depth bounds test to reduce shadow fill");
zkCVar r_orderIndexes("r_orderIndexes", "1", RB, "perform index reorganization to optimize vertex use");

// Culling, portals, scissors and interactions.
zkCVar r_useCulling("r_useCulling", "2", RI, "0 = none, 1 = sphere, 2 = sphere + box", 0.0f, 2.0f, Complete0To2);
zkCVar r_useEntityCulling("r_useEntityCulling", "1", RB, "0 = none, 1 = box");
zkCVar r_useLightCulling("r_useLightCulling", "3", RI,
                         "0 = none, 1 = box, 2 = exact clip of polyhedron faces, 3 = also areas", 0.0f, 3.0f,
                         Complete0To3);
zkCVar r_useInteractionCulling("r_useInteractionCulling", "1", RB, "1 = cull interactions");
// Limits and completion both start at -2. A reader testing for "on" has to choose deliberately,
// since > 0 and != 0 give different answers for -1 and -2.
zkCVar r_useInteractionScissors(
    "r_useInteractionScissors", "2", RI,
    "1 = use a custom scissor rectangle for each shadow interaction, 2 = also crop using portal scissors", -2.0f, 2.0f,
    IntegerRangeArgCompletion<-2, 2>);
// Trades memory for lookup time, and the size grows with the product of both counts. For example,
// 4096 entities and 500 lights with 8-byte pointers take about 16 MB.
zkCVar r_useInteractionTable("r_useInteractionTable", "1", RB,
                             "create a full entityDefs * lightDefs table to make finding interactions faster");
zkCVar r_useLightPortalFlow("r_useLightPortalFlow", "1", RB, "use a more precise area reference determination");
zkCVar r_useLightScissors("r_useLightScissors", "1", RB, "1 = use custom scissor rectangle for each light");
zkCVar r_useClippedLightScissors(
    "r_useClippedLightScissors", "1", RI,
    "0 = full screen when near clipped, 1 = exact when near clipped, 2 = exact always", 0.0f, 2.0f, Complete0To2);
zkCVar r_useEntityScissors("r_useEntityScissors", "0", RB, "1 = use custom scissor rectangle for each entity");
// zkPixelRect holds inclusive pixels while glScissor takes a size, so a conversion adds one: x1 =
// 10 and x2 = 19 make a width of 10.
zkCVar r_useScissor("r_useScissor", "1", RB, "scissor clip as portals and lights are processed");
zkCVar r_usePortals("r_usePortals", "1", RB, " 1 = use portals to perform area culling, otherwise draw everything");
zkCVar r_portalsDistanceCull("r_portalsDistanceCull", "1", RB,
                             "enable distance-cull checks using portal fade cull ranges");
zkCVar r_useNodeCommonChildren("r_useNodeCommonChildren", "1", RB, "stop pushing reference bounds early when possible");
zkCVar r_usePreciseTriangleInteractions("r_usePreciseTriangleInteractions", "0", RB,
                                        "1 = do winding clipping to determine if each ambiguous tri should be lit");
// Deferring a callback saves its work for entities that never come into view. With 0 the work
// happens at the update, which makes it easier to trace back to its caller.
zkCVar r_useEntityCallbacks("r_useEntityCallbacks", "1", RB,
                            "if 0, issue the callback immediately at update time, rather than defering");
zkCVar r_checkBounds("r_checkBounds", "0", RB, "compare all surface bounds with precalculated ones");
// Both names share one string with a space as the separator, so a mesh name that contains a space
// can't be given here.
zkCVar r_playerMeshNames("r_playerMeshNames", "", R,
                         "the player's body and head mesh names, separated by a space, that traces skipping the player pass by");

// Images and models, read by the image and model code.
zkCVar image_highQualityCompression("image_highQualityCompression", "0", CVAR_BOOL,
                                    "Use high quality (slow) compression");
// Neither this nor image_highQualityCompression has CVAR_RENDERER set, so code that picks
// variables by that flag passes over both.
zkCVar preLoad_Images("preLoad_Images", "1", CVAR_SYSTEM | CVAR_BOOL, "preload images during beginlevelload");
zkCVar r_mergeModelSurfaces("r_mergeModelSurfaces", "1", RB, "combine model surfaces with the same material");
zkCVar r_slopNormal("r_slopNormal", "0.02", R, "merge normals that dot less than this");
// Measured in texture space, so its effect depends on the image: 0.001 is about one texel on an
// image 1024 wide and about four at 4096.
zkCVar r_slopTexCoord("r_slopTexCoord", "0.001", R, "merge texture coordinates this far apart");
zkCVar r_slopVertex("r_slopVertex", "0.01", R, "merge xyz coordinates this far apart");
zkCVar r_useCachedDynamicModels("r_useCachedDynamicModels", "1", RB, "cache snapshots of dynamic models");
zkCVar r_useDeferredTangents("r_useDeferredTangents", "1", RB, "defer tangents calculations after deform");

// Effects.
zkCVar kfx_frameCounters(
    "kfx_frameCounters", "0", RI,
    "temporary KFX counters: 0=off, 1=spawn/service/render summary, 2=include drop-stage counts");
zkCVar kfx_respectConnectedArea("kfx_respectConnectedArea", "0", RB,
                                "if 1, cull effect defs when parms.inConnectedArea is false (legacy portal gating)");
// Both effect culling tests are off by default, unlike r_useEntityCulling and r_useLightCulling,
// so neither rejects an effect until it is asked for.
zkCVar kfx_useFrustumCull("kfx_useFrustumCull", "0", RB, "cull effect defs against the view frustum");

// Suppression switches.
zkCVar r_singleArea("r_singleArea", "0", RB, "only draw the portal area the view is actually in");
// Zero is a valid index, so -1 stands for "no filter" in the entity, light and surface variables.
// They are independent and can be combined: entity 12 with surface 0 leaves one surface of one
// entity.
zkCVar r_singleEntity("r_singleEntity", "-1", RI, "suppress all but one entity");
zkCVar r_singleLight("r_singleLight", "-1", RI, "suppress all but one light");
zkCVar r_singleSurface("r_singleSurface", "-1", RI, "suppress all but one surface on each entity");
zkCVar r_singleTriangle("r_singleTriangle", "0", RB, "only draw a single triangle per primitive");
zkCVar r_skipAmbient("r_skipAmbient", "0", RB, "bypasses all non-interaction drawing");
zkCVar r_skipBackEnd("r_skipBackEnd", "0", RB, "don't draw anything");
zkCVar r_skipBlendLights("r_skipBlendLights", "0", RB, "skip all blend lights");
zkCVar r_skipBump("r_skipBump", "0", RB | A, "uses a flat surface instead of the bump map");
zkCVar r_skipCopyTexture("r_skipCopyTexture", "0", RB, "do all rendering, but don't actually copyTexSubImage2D");
zkCVar r_skipDeforms("r_skipDeforms", "0", RB, "leave all deform materials in their original state");
zkCVar r_skipDiffuse("r_skipDiffuse", "0", RB, "use black for diffuse");
zkCVar r_skipDynamicTextures("r_skipDynamicTextures", "0", RB, "don't dynamically create textures");
zkCVar r_skipFogLights("r_skipFogLights", "0", RB, "skip all fog lights");
// Together with r_skipBackEnd this helps to find which half of the renderer costs the time: switch
// off one at a time and compare the frame times.
zkCVar r_skipFrontEnd("r_skipFrontEnd", "0", RB, "bypasses all front end work, but 2D gui rendering still draws");
// The adjacent string literals join into a single description. A comma between them would turn the
// second into a separate argument, and the space before the closing quote keeps the words apart.
zkCVar r_skipGuiShaders("r_skipGuiShaders", "0", RI,
                        "1 = skip all gui elements on surfaces, 2 = skip drawing but still handle events, "
                        "3 = draw but skip events",
                        0.0f, 3.0f, Complete0To3);
zkCVar r_skipInteractions("r_skipInteractions", "0", RB, "skip all light/surface interaction drawing");
zkCVar r_skipLightScale("r_skipLightScale", "0", RB,
                        "don't do any post-interaction light scaling, makes things dim on low-dynamic range cards");
zkCVar r_skipNewAmbient("r_skipNewAmbient", "0", RB | A, "bypasses all vertex/fragment program ambient drawing");
zkCVar r_skipOverlays("r_skipOverlays", "0", RB, "skip overlay surfaces");
zkCVar r_skipParticles("r_skipParticles", "0", RI, "1 = skip all particle systems", 0.0f, 1.0f, Complete0To1);
zkCVar r_skipROQ("r_skipROQ", "0", RB, "skip ROQ decoding");
zkCVar r_skipRender("r_skipRender", "0", RB, "skip 3D rendering, but pass 2D");
zkCVar r_skipRenderContext("r_skipRenderContext", "0", RB, "NULL the rendering context during backend 3D rendering");
zkCVar r_skipSky("r_skipSky", "0", RB, "skip sky rendering");
// The only variable here that carries CVAR_CHEAT; r_skipBump and r_skipDiffuse beside it don't.
// Copying this line for a new switch would copy that flag as well.
zkCVar r_skipSpecular("r_skipSpecular", "0", RB | A | CVAR_CHEAT, "use black for specular1");
zkCVar r_skipSubviews("r_skipSubviews", "0", RI, "1 = don't render any gui elements on surfaces");
zkCVar r_skipSuppress("r_skipSuppress", "0", RB, "ignore the per-view suppressions");
zkCVar r_skipTranslucent("r_skipTranslucent", "0", RB, "skip the translucent interaction rendering");
zkCVar r_skipUpdates("r_skipUpdates", "0", RB,
                     "1 = don't accept any entity or light updates, making everything static");

// Diagnostic display and reports.
zkCVar r_showAlloc("r_showAlloc", "0", RB, "report alloc/free counts");
zkCVar r_showCull("r_showCull", "0", RB, "report sphere and box culling stats");
zkCVar r_showDefs("r_showDefs", "0", RB, "report the number of modeDefs and lightDefs in view");
zkCVar r_showDemo("r_showDemo", "0", RB, "report reads and writes to the demo file");
zkCVar r_showDepth("r_showDepth", "0", RB, "display the contents of the depth buffer and the depth range");
zkCVar r_showDominantTri("r_showDominantTri", "0", RB, "draw lines from vertexes to center of dominant triangles");
zkCVar r_showDynamic("r_showDynamic", "0", RB, "report stats on dynamic surface generation");
zkCVar r_showEdges("r_showEdges", "0", RB, "draw the sil edges");
zkCVar r_showEntityScissors("r_showEntityScissors", "0", RB, "show entity scissor rectangles");
zkCVar r_showImages("r_showImages", "0", RI,
                    "1 = show all images instead of rendering, 2 = show in proportional size", 0.0f, 2.0f,
                    Complete0To2);
zkCVar r_showIntensity("r_showIntensity", "0", RB,
                       "draw the screen colors based on intensity, red = 0, green = 128, blue = 255");
zkCVar r_showInteractionFrustums(
    "r_showInteractionFrustums", "0", RI,
    "1 = show a frustum for each interaction, 2 = also draw lines to light origin, 3 = also draw entity bbox", 0.0f,
    3.0f, Complete0To3);
zkCVar r_showInteractionScissors(
    "r_showInteractionScissors", "0", RI,
    "1 = show screen rectangle which contains the interaction frustum, 2 = also draw construction lines", 0.0f, 2.0f,
    Complete0To2);
zkCVar r_showInteractions("r_showInteractions", "0", RB, "report interaction generation activity");
zkCVar r_showLightCount(
    "r_showLightCount", "0", RI,
    "1 = colors surfaces based on light count, 2 = also count everything through walls, 3 = also print overdraw",
    0.0f, 3.0f, Complete0To3);
zkCVar r_showLightScale("r_showLightScale", "0", RB, "report the scale factor applied to drawing for overbrights");
zkCVar r_showLightScissors("r_showLightScissors", "0", RB, "show light scissor rectangles");
// The modes add up: 3 includes the planes of 2 and the numbers of 1. A test for drawing planes
// therefore has to be >= 2, not == 2.
zkCVar r_showLights("r_showLights", "0", RI,
                    "1 = just print volumes numbers, highlighting ones covering the view, 2 = also draw planes of "
                    "each volume, 3 = also draw edges of each volume",
                    0.0f, 3.0f, Complete0To3);
zkCVar r_showMemory("r_showMemory", "0", RB, "print frame memory utilization");
// A float, so 0.5 is a valid setting. Reading it as an integer would truncate that to 0 and turn
// the display off.
zkCVar r_showNormals("r_showNormals", "0", RF, "draws wireframe normals");
// These modes behave like bits: 1 is geometry, 2 is light interactions, and 3 = 1 | 2 is both. A
// test with >= 2 alone would miss that 2 leaves geometry out.
zkCVar r_showOverDraw(
    "r_showOverDraw", "0", RI,
    "1 = geometry overdraw, 2 = light interaction overdraw, 3 = geometry and light interaction overdraw", 0.0f, 3.0f,
    Complete0To3);
zkCVar r_showPortals("r_showPortals", "0", RB, "draw portal outlines in color based on passed / not passed");
zkCVar r_showPrimitives("r_showPrimitives", "0", RI, "report drawsurf/index/vertex counts");
// The modes mix two questions. From 2 upwards the count is printed, while 3 and 4 also choose
// which kind of shadow is counted, so 4 prints a count for static shadows alone.
zkCVar r_showShadowCount("r_showShadowCount", "0", RI,
                         "colors screen based on shadow volume depth complexity, >= 2 = print overdraw count based "
                         "on stencil index values, 3 = only show turboshadows, 4 = only show static shadows",
                         0.0f, 4.0f, IntegerRangeArgCompletion<0, 4>);
zkCVar r_showShadows("r_showShadows", "0", RI, "1 = visualize the stencil shadow volumes, 2 = draw filled in", 0.0f,
                     3.0f, Complete0To3);
zkCVar r_showSilhouette("r_showSilhouette", "0", RB, "highlight edges that are casting shadow planes");
// The modes replace each other and don't add up: 1 keeps the model, 2 drops it, and 3 leaves only
// the joints. Compare with ==, or the model would reappear at higher settings.
zkCVar r_showSkel("r_showSkel", "0", RI,
                  "draw the skeleton when model animates, 1 = draw model with skeleton, 2 = draw skeleton only, "
                  "3 = draw joints only",
                  0.0f, 3.0f, Complete0To3);
zkCVar r_showSmp("r_showSmp", "0", RB, "show which end (front or back) is blocking");
zkCVar r_showSurfaceInfo("r_showSurfaceInfo", "0", RB, "show surface material name under crosshair");
zkCVar r_showSurfaces("r_showSurfaces", "0", RB, "report surface/light/shadow counts");
zkCVar r_showTangentSpace("r_showTangentSpace", "0", RI,
                          "shade triangles by tangent space, 1 = use 1st tangent vector, 2 = use 2nd tangent vector, "
                          "3 = use normal vector",
                          0.0f, 3.0f, Complete0To3);
zkCVar r_showTexturePolarity("r_showTexturePolarity", "0", RB, "shade triangles by texture area polarity");
zkCVar r_showTextureVectors("r_showTextureVectors", "0", RF, " if > 0 draw each triangles texture (tangent) vectors");
// Has a completion but no limits, so the console can suggest values while the declaration itself
// sets no minimum or maximum. r_showTris below passes both.
zkCVar r_showTrace("r_showTrace", "0", RI, "show the intersection of an eye trace with the world", Complete0To2);
zkCVar r_showTris("r_showTris", "0", RI,
                  "enables wireframe rendering of the world, 1 = only draw visible ones, 2 = draw all front facing, "
                  "3 = draw all",
                  0.0f, 3.0f, Complete0To3);
zkCVar r_showUnsmoothedTangents("r_showUnsmoothedTangents", "0", RB,
                                "if 1, put all nvidia register combiner programming in display lists");
zkCVar r_showUpdates("r_showUpdates", "0", RB, "report entity and light updates and ref counts");
zkCVar r_showVertexCache("r_showVertexCache", "0", RI, "report the vertex cache's use each frame");
zkCVar r_showVertexColor("r_showVertexColor", "0", RB, "draws all triangles with the solid vertex color");
zkCVar r_showViewEntitys("r_showViewEntitys", "0", RI,
                         "1 = displays the bounding boxes of all view models, 2 = print index numbers");
zkCVar r_jointNameOffset("r_jointNameOffset", "0.5", RF, "offset of joint names when r_showskel is set to 1");
// The offset and the size place the joint names that r_showSkel draws; neither has a display of
// its own.
zkCVar r_jointNameScale("r_jointNameScale", "0.02", RF, "size of joint names when r_showskel is set to 1");
// The step sets how many lines form the cone: 360 / 120 gives 3, and 45 would give 8. Zero is
// within the limits, so a loop that advances an angle by this value has to handle it or it would
// never reach 360.
zkCVar r_debugArrowStep("r_debugArrowStep", "120", RI | A, "step size of arrow cone line rotation in degrees", 0.0f,
                        120.0f);
zkCVar r_debugLineDepthTest("r_debugLineDepthTest", "0", RB | A, "perform depth test on debug lines");
// An integer, not a bool: a bool is stored as 0 or 1, which would make every
// width above 1 unreachable.
zkCVar r_debugLineWidth("r_debugLineWidth", "1", RI | A, "width of debug lines", 1.0f, 10.0f);
zkCVar r_debugPolygonFilled("r_debugPolygonFilled", "1", RB, "draw a filled polygon");
zkCVar r_debugRenderToTexture("r_debugRenderToTexture", "0", RI, "print the render commands of each frame");
zkCVar r_testGamma("r_testGamma", "0", RF, "if > 0 draw a grid pattern to test gamma levels", 0.0f, 195.0f);
zkCVar r_testGammaBias("r_testGammaBias", "0", RF, "if > 0 draw a grid pattern to test gamma levels");
zkCVar r_testStepGamma("r_testStepGamma", "0", RF, "if > 0 draw a grid pattern to test gamma levels");
zkCVar r_forceLoadImages("r_forceLoadImages", "0", RB | A, "draw all images to screen after registration");

// Development.
zkCVar r_ignore("r_ignore", "0", R, "used for random debugging without defining new vars");
// Two scratch variables allow two values to be changed independently during an experiment. They
// have no type flag, so the text can be read as whatever type the experiment needs.
zkCVar r_ignore2("r_ignore2", "0", R, "used for random debugging without defining new vars");
zkCVar r_demonstrateBug("r_demonstrateBug", "0", RB, "used during development to show IHV's their problems");
