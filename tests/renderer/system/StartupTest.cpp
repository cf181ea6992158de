/*
 * Checks how the renderer settles its start-up state: the window size from r_mode and the size
 * cvars, the gamma ramp, and the capabilities read from the GL version and extension strings. The
 * mode and gamma tests set cvars, call the renderer's function and compare the sizes, table
 * entries or printed lines. The extension tests feed a version and an extension string through
 * Detect, which puts both into glCaps before detection runs, and then read the flags and the lines
 * kept by a test console. The entry-point loader is a global that is swapped for a stub during
 * those tests and put back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/text/LangDict.h"
#include "renderer/GLTable.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

class Modes : public RendererTest {};

TEST_F(Modes, OutOfRangeModesFallBackWithAPrintedLine) {
    // The field stored is the value r_mode must have after the call, which differs from mode when
    // the call corrects it. A null line means that nothing at all may be printed.
    struct Case {
        int mode;
        int width, height;
        int stored;
        const char* line;
    };
    glCaps.windowWidth = 1111;    // the last resort of the desktop size
    glCaps.windowHeight = 555;
    const Case cases[] = {
        {11, 1280, 720, 0, "^3R_GetModeInfo: r_mode 11 out of range, using mode 0 (1280x720)"},
        {3, 1920, 1080, 3, nullptr},
        {10, 5120, 2880, 10, nullptr},
    };
    // Mode 10 is the last one in the table and is accepted silently. 11 is the first past the end:
    // it yields the size of mode 0 and r_mode is rewritten to 0.
    for (const Case& c : cases) {
        TestHost().common.Clear();
        cvars->SetInteger("r_mode", c.mode);
        int width = 0;
        int height = 0;
        R_GetModeInfo(width, height);
        EXPECT_EQ(width, c.width) << c.mode;
        EXPECT_EQ(height, c.height) << c.mode;
        EXPECT_EQ(cvars->GetInteger("r_mode"), c.stored) << c.mode;
        if (c.line != nullptr) {
            EXPECT_TRUE(Printed(c.line)) << TestHost().common.Output();
        } else {
            EXPECT_EQ(TestHost().common.Output(), "");
        }
    }
    // A negative value that is no special mode goes to -2, the desktop, not to mode 0. The desktop
    // size depends on the machine, so it is only checked to be positive.
    cvars->SetInteger("r_mode", -5);
    int width = 0;
    int height = 0;
    R_GetModeInfo(width, height);
    EXPECT_TRUE(Printed("^3R_GetModeInfo: r_mode -5 is invalid, using desktop mode (-2)"));
    EXPECT_EQ(cvars->GetInteger("r_mode"), -2);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST_F(Modes, SizesAreClampedAndWrittenBackWithoutAModifiedMark) {
    struct Case {
        const char* cvar;
        int value;
        int clamped;
    };
    // Widths are held to 320 .. 16384 and heights to 240 .. 16384. The last case is already in
    // range and must pass through untouched.
    for (const Case& c : {Case{"r_windowWidth", 100, 320}, Case{"r_windowWidth", 20000, 16384},
                          Case{"r_windowHeight", 10, 240}, Case{"r_customWidth", -4, 320},
                          Case{"r_customHeight", 99999, 16384}, Case{"r_windowWidth", 1024, 1024}}) {
        cvars->SetInteger(c.cvar, c.value);
        zkCVar* cvar = cvars->Find(c.cvar);
        cvar->ClearModified();
        // The mark is set on purpose before the call, so that both outcomes can be told apart: a
        // cvar that is rewritten ends without the mark, and one left alone keeps it. 100 becomes
        // 320 with the mark gone, while 1024 stays marked.
        cvar->SetModified();
        R_SanitizeModeCvars();
        EXPECT_EQ(cvars->GetInteger(c.cvar), c.clamped) << c.cvar << " " << c.value;
        EXPECT_EQ(cvar->IsModified(), c.value == c.clamped) << c.cvar << " " << c.value;
    }
    // Mode -1 takes the custom size. Reading the mode applies the same limits, so a height of 100
    // comes back as 240 and the width of 2000 is kept.
    cvars->SetInteger("r_mode", -1);
    cvars->SetInteger("r_customWidth", 2000);
    cvars->SetInteger("r_customHeight", 100);
    int width = 0;
    int height = 0;
    R_GetModeInfo(width, height);
    EXPECT_EQ(width, 2000);
    EXPECT_EQ(height, 240);
}

TEST_F(Modes, ListModesPrintsTheTableAndTheSpecialModes) {
    // The commands have to be registered before Run can find them.
    R_InitCommands();
    Run("listModes");
    const std::string output = TestHost().common.Output();
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the output begins with the line.
    EXPECT_EQ(output.rfind("\nMode  0: 1280x720 (16:9)\n", 0), 0u) << output;
    EXPECT_NE(output.find("Mode 10: 5120x2880 (16:9)\nMode -2: native desktop fullscreen resolution\n"),
              std::string::npos);
    EXPECT_NE(output.find("use listDisplayModes to inspect native monitor modes.\n\n"), std::string::npos);
}

TEST_F(Modes, VidRestartDoesNothingWithoutGL) {
    R_InitCommands();
    Run("vid_restart");
    // The counter would go up on a real restart; with no GL running it has to stay at 0.
    EXPECT_EQ(renderSystemLocal.vidRestartCount, 0);
}

class Gamma : public RendererTest {};

TEST_F(Gamma, TheRampFollowsGammaAndBrightness) {
    uint16_t table[256];
    R_BuildGammaTable(table);
    EXPECT_EQ(table[0], 0);
    // With neutral settings entry i is i * 257, which spreads 0 .. 255 over the full 16 bits: 255
    // * 257 = 65535.
    EXPECT_EQ(table[1], 257);
    EXPECT_EQ(table[255], 65535);

    cvars->SetFloat("r_brightness", 2.0f);
    R_BuildGammaTable(table);
    // Brightness 2 doubles the input: 127 becomes 254, still in range. From 128 on it would be 256
    // or more, and the entry is held at 65535 instead of wrapping.
    EXPECT_EQ(table[127], 257 * 254);
    for (int i = 128; i < 256; i++) {
        EXPECT_EQ(table[i], 65535) << i;
    }

    // Brightness goes back to 1 so that gamma acts alone. Gamma bends only the middle of the ramp;
    // both ends stay at 0 and 65535.
    cvars->SetFloat("r_brightness", 1.0f);
    cvars->SetFloat("r_gamma", 2.0f);
    R_BuildGammaTable(table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[64], 32832);    // sqrt(64 / 255) * 65535 + 0.5
    EXPECT_EQ(table[255], 65535);
}

// The extension lines come from the extension string the driver reports.
class Extensions : public RendererTest {
protected:
    // Adds a language dictionary to the test console, because the failing start-up test expects a
    // language key in its error.
    class LanguageCommon : public zkTestCommon {
    public:
        zkLangDict& GetLanguageDict() override { return language; }
        zkLangDict language;
    };

    void SetUp() override {
        RendererTest::SetUp();
        // The global console now points at a member of the fixture, so the printed lines can be
        // searched and the pointer is good for as long as the test runs.
        common = &languageCommon;
        savedLoader = R_LoadGLEntryPoints;
        // Detection loads the entry points through this pointer. The stub reports success without
        // a driver, and the saved loader goes back in TearDown.
        R_LoadGLEntryPoints = [] { return true; };
        // The limits the recorder answers when detection asks for them. They differ where
        // possible, so a value stored in the wrong field shows.
        gl.integers[GL_MAX_TEXTURE_COORDS_ARB] = 8;
        gl.integers[GL_MAX_TEXTURE_IMAGE_UNITS_ARB] = 32;
        gl.integers[GL_MAX_TEXTURE_UNITS] = 8;
        gl.floats[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16.0f;
    }
    void TearDown() override {
        R_LoadGLEntryPoints = savedLoader;
        RendererTest::TearDown();
    }
    void Detect(const char* version, const std::string& extensions) {
        // glCaps keeps only a pointer to the text. The copy in the fixture keeps that pointer good
        // after a temporary argument is gone.
        extensionText = extensions;
        glCaps.versionText = version;
        glCaps.extensionText = extensionText.c_str();
        R_DetectGLExtensions();
    }
    // Matches whole lines, not parts of them, among everything printed since the lines were last
    // cleared.
    bool Said(const std::string& line) const {
        for (const std::string& printed : languageCommon.lines) {
            if (printed == line) {
                return true;
            }
        }
        return false;
    }

    // The names that every successful start here has. The trailing space lets a test append more
    // names directly.
    static constexpr const char* REQUIRED =
        "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_cube_map GL_ARB_texture_env_dot3 ";
    LanguageCommon languageCommon;
    GLRecorder gl;
    std::string extensionText;
    bool (*savedLoader)() = nullptr;
};

TEST_F(Extensions, FoundNamesSetTheirFlagsAndPrintUsingLines) {
    Detect("4.5 (Compatibility Profile) Mesa",
           std::string(REQUIRED) +
               "GL_EXT_texture_filter_anisotropic GL_ARB_texture_compression GL_EXT_texture_compression_s3tc "
               "GL_EXT_stencil_wrap GL_EXT_stencil_two_side GL_ARB_vertex_buffer_object GL_ARB_vertex_program "
               "GL_ARB_fragment_program GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader "
               "GL_ARB_shading_language_100 GL_EXT_depth_bounds_test");
    // The number is taken from the front of the text, and the words after it are ignored.
    EXPECT_FLOAT_EQ(glCaps.versionNumber, 4.5f);
    EXPECT_TRUE(glCaps.hasMultitexture);
    // textureUnits ends at 16 although 32 image units are reported; textureImageUnits keeps the
    // full 32.
    EXPECT_EQ(glCaps.textureUnits, 16);
    EXPECT_EQ(glCaps.textureCoordUnits, 8);
    EXPECT_EQ(glCaps.textureImageUnits, 32);
    EXPECT_EQ(glCaps.fixedFunctionTextureUnits, 8);
    EXPECT_TRUE(glCaps.hasCompressedTextures);
    EXPECT_FLOAT_EQ(glCaps.maxAnisotropy, 16.0f);
    EXPECT_TRUE(glCaps.hasLodBias);
    EXPECT_TRUE(glCaps.hasTwoSidedStencil);
    EXPECT_FALSE(glCaps.hasAtiSeparateStencil);
    EXPECT_TRUE(glCaps.hasGLSL);
    EXPECT_TRUE(glCaps.hasDepthBounds);
    // No framebuffer extension is in the list above, so this flag and hasGL32 follow from version
    // 4.5.
    EXPECT_TRUE(glCaps.hasFramebufferObjects);
    EXPECT_TRUE(glCaps.hasGL32);
    EXPECT_EQ(renderSystemLocal.stencilOpIncrement, GL_INCR_WRAP_EXT);
    EXPECT_TRUE(Said("...using GL_ARB shader objects + GLSL"));
    EXPECT_TRUE(Said("   maxTextureAnisotropy: 16.000000"));
    EXPECT_FALSE(Said("X..GL_ATI_separate_stencil not found")) << "not tested with two-sided stencil";
}

TEST_F(Extensions, WithoutDot3StartUpFailsAfterTheGLSLLines) {
    try {
        Detect("2.1", "GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_texture_cube_map");
        FAIL() << "a context without dot3 must not start";
    } catch (const zkException& error) {
        // The fixture's dictionary has no entries, so the error text is the bare key.
        EXPECT_STREQ(error.error, "#str_06780");
    }
    EXPECT_TRUE(Said("X..GL_ARB_texture_env_dot3 not found"));
    EXPECT_TRUE(Said("X..GL_ARB_shader_objects not found"));
    EXPECT_TRUE(Said("X..GLSL shader objects not found"));
    EXPECT_FALSE(Said("X..EXT_depth_bounds_test not found")) << "depth bounds are tested after the check";
    // Without the stencil wrap extension the plain increment is used. In the same way the
    // anisotropy stays at 1 although the recorder would answer 16.
    EXPECT_EQ(renderSystemLocal.stencilOpIncrement, GL_INCR);
    EXPECT_FLOAT_EQ(glCaps.maxAnisotropy, 1.0f);
}

TEST_F(Extensions, LodBiasComesFromTheVersionBeforeTheExtension) {
    // Version 1.4 is enough on its own, and the extension is then not even looked up.
    Detect("1.4 Mesa", REQUIRED);
    EXPECT_TRUE(glCaps.hasLodBias);
    EXPECT_TRUE(Said("...using GL_1.4_texture_lod_bias"));
    EXPECT_FALSE(Said("X..GL_EXT_texture_lod not found"));

    languageCommon.lines.clear();
    // Below 1.4 the extension is tested and prints its own line; the common line follows as well,
    // whichever source supplied the feature.
    Detect("1.3", std::string(REQUIRED) + "GL_EXT_texture_lod");
    EXPECT_TRUE(glCaps.hasLodBias);
    EXPECT_TRUE(Said("...using GL_EXT_texture_lod")) << "the extension's own test line";
    EXPECT_TRUE(Said("...using GL_1.4_texture_lod_bias"));

    languageCommon.lines.clear();
    Detect("1.3", REQUIRED);
    EXPECT_FALSE(glCaps.hasLodBias);
    EXPECT_TRUE(Said("X..GL_1.4_texture_lod_bias not found"));
    EXPECT_TRUE(Said("X..GL_EXT_texture_lod not found"));
}

TEST_F(Extensions, MultisamplingComesFromTheVersionOrTheExtension) {
    struct multisampleCase_t {
        const char* version;
        const char* extra;
        bool offered;
    };
    const multisampleCase_t cases[] = {
        {"1.2", "", false},
        {"1.2", "GL_ARB_multisample", true},
        {"1.3", "", true},
        {"4.5 Mesa", "", true},
    };
    for (const multisampleCase_t& c : cases) {
        // Starts from the opposite of the expected answer, so detection must write the flag in
        // both directions and a leftover from the previous case cannot pass.
        glCaps.hasMultisample = !c.offered;
        Detect(c.version, std::string(REQUIRED) + c.extra);
        EXPECT_EQ(glCaps.hasMultisample, c.offered) << c.version << " " << c.extra;
    }
}

TEST_F(Extensions, CompressionNeedsBothNamesAndFragmentProgramsCanBeInhibited) {
    cvars->SetBool("r_inhibitFragmentProgram", true);
    // S3TC is listed without GL_ARB_texture_compression, so it is never looked up and prints no
    // line. The fragment program name is present, yet the cvar keeps both its flag and its line
    // away.
    Detect("3.0", std::string(REQUIRED) + "GL_EXT_texture_compression_s3tc GL_ARB_fragment_program");
    EXPECT_FALSE(glCaps.hasCompressedTextures);
    EXPECT_FALSE(Said("X..GL_EXT_texture_compression_s3tc not found"));
    EXPECT_FALSE(glCaps.hasFragmentPrograms);
    EXPECT_FALSE(Said("...using GL_ARB_fragment_program"));
    EXPECT_TRUE(glCaps.hasFramebufferObjects);
    // Version 3.0 brings framebuffer objects but is below 3.2.
    EXPECT_FALSE(glCaps.hasGL32);
}

TEST_F(Extensions, AFailedGLEWStartIsFatal) {
    R_LoadGLEntryPoints = [] { return false; };
    glCaps.versionText = "4.5";
    glCaps.extensionText = REQUIRED;
    // A failed loader raises the fatal error type, unlike the missing dot3 extension, which raises
    // zkException. The line checked next shows that loading had begun.
    EXPECT_THROW(R_DetectGLExtensions(), zkTestFatalError);
    EXPECT_TRUE(Said("Init Glew..."));
}

}  // namespace
