// GLSL programs: the order in which source pairs are searched, and building,
// failing and retrying a stage's program around video restarts.

#include <cstring>
#include <string>
#include <vector>

#include "renderer/backend/GLSLPrograms.h"
#include "renderer/material/MaterialStage.h"
#include "tests/renderer/backend/BackEndFixture.h"

namespace {

// Each test works on one stage called "glow" with two float parameters and one texture. GoogleTest
// makes a new fixture per test, so the stage's object names and attempt flag start at zero.
// R_GLSL_LoadProgram is then judged by the stage's fields, the recorded gl.calls and the warnings.
class GLSLProgramTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        glCaps.hasGLSL = true;
        stage.hasGlslProgram = true;
        std::strcpy(stage.glslProgramName, "glow");
        stage.numShaderParms = 2;
        std::strcpy(stage.shaderParmNames[0], "strength");
        // No test gives this name a location, so it stands for a parameter the linked program does
        // not have.
        std::strcpy(stage.shaderParmNames[1], "unused");
        stage.numShaderTextures = 1;
        std::strcpy(stage.shaderTextureNames[0], "frame");
    }
    // Each file's text holds its own path, so a test can tell which source reached which shader.
    void AddPair(const std::string& vertex, const std::string& fragment) {
        AddFile(vertex, "void main() { /* " + vertex + " */ }");
        AddFile(fragment, "void main() { /* " + fragment + " */ }");
    }
    // Folds the search result into one string, so a table row can expect either a pair of paths or
    // "none".
    static std::string Found(const char* name) {
        glslSources_t sources;
        if (!R_GLSL_FindSources(name, sources)) {
            return "none";
        }
        return sources.vertexPath + " " + sources.fragmentPath;
    }

    programStage_t stage{};
};

TEST_F(GLSLProgramTest, SourcePairsAreSearchedInOrder) {
    struct searchCase_t {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* expected;
    };
    // Two rows store the losing pair first ("fx" and "fx.glsl" with .glslvp files), so the result
    // must come from the search order and not from the order the files were added. The last row
    // has its files outside glprogs, where a name without a folder is not looked for.
    const std::vector<searchCase_t> cases = {
        {"vantrel_bloom.fs", {{"glprogs/vantrel_bloom.vs", "glprogs/vantrel_bloom.fs"}},
         "glprogs/vantrel_bloom.vs glprogs/vantrel_bloom.fs"},
        // Without an extension: .vs/.fs before .glslvp/.glslfp before .vp/.fp.
        {"fx", {{"glprogs/fx.vp", "glprogs/fx.fp"}, {"glprogs/fx.glslvp", "glprogs/fx.glslfp"}},
         "glprogs/fx.glslvp glprogs/fx.glslfp"},
        {"fx", {{"glprogs/fx.vp", "glprogs/fx.fp"}}, "glprogs/fx.vp glprogs/fx.fp"},
        // ".glsl" tries the base's .glslvp pair before its .vs pair.
        {"fx.glsl", {{"glprogs/fx.vs", "glprogs/fx.fs"}, {"glprogs/fx.glslvp", "glprogs/fx.glslfp"}},
         "glprogs/fx.glslvp glprogs/fx.glslfp"},
        {"fx.vp", {{"glprogs/fx.vp", "glprogs/fx.fp"}}, "glprogs/fx.vp glprogs/fx.fp"},
        {"fx.FP", {{"glprogs/fx.vp", "glprogs/fx.FP"}}, "glprogs/fx.vp glprogs/fx.FP"},
        // A vertex file without its fragment file moves on to the next pair.
        {"fx", {{"glprogs/fx.vs", "glprogs/none.fs"}, {"glprogs/fx.vp", "glprogs/fx.fp"}},
         "glprogs/fx.vp glprogs/fx.fp"},
        // A folder already given is kept, backslashes become slashes.
        {"GLPROGS\\fx.vs", {{"GLPROGS/fx.vs", "GLPROGS/fx.fs"}}, "GLPROGS/fx.vs GLPROGS/fx.fs"},
        {"fx", {{"fx.vs", "fx.fs"}}, "none"},
    };
    for (const searchCase_t& c : cases) {
        // Files left from an earlier row would answer a later one: glprogs/fx.glslvp from the
        // second row would win over the .vp pair expected in the third.
        TestHost().fileSystem.Clear();
        for (const auto& pair : c.files) {
            AddPair(pair.first, pair.second);
        }
        EXPECT_EQ(Found(c.name), c.expected) << c.name;
    }
    EXPECT_EQ(R_GLSL_ProgramPath("a\\b.vs"), "glprogs/a/b.vs");
}

TEST_F(GLSLProgramTest, ALinkedProgramResolvesItsUniformsAndIsBuiltOncePerRestart) {
    AddPair("glprogs/glow.vs", "glprogs/glow.fs");
    // Names missing from this map resolve to -1, as "unused" does below.
    gl.uniformLocations = {{"strength", 4}, {"frame", 2}};
    ASSERT_TRUE(R_GLSL_LoadProgram(stage));
    EXPECT_EQ(gl.shaderTexts, (std::vector<std::string>{"void main() { /* glprogs/glow.vs */ }",
                                                        "void main() { /* glprogs/glow.fs */ }"}));
    // The recorded GL numbers objects from 1 in order of creation: vertex shader, fragment shader,
    // then program.
    EXPECT_EQ(stage.glslVertexShader, 1u);
    EXPECT_EQ(stage.glslFragmentShader, 2u);
    EXPECT_EQ(stage.glslProgramObject, 3u);
    EXPECT_EQ(stage.shaderParmLocations[0], 4);
    EXPECT_EQ(stage.shaderParmLocations[1], -1);
    EXPECT_EQ(stage.shaderTextureLocations[0], 2);
    EXPECT_NE(Output().find("Loaded GLSL program 'glow' (glprogs/glow.vs, glprogs/glow.fs)\n"), std::string::npos);

    gl.Clear();
    // At an unchanged restart count the earlier result is returned without a single GL call.
    EXPECT_TRUE(R_GLSL_LoadProgram(stage));
    EXPECT_TRUE(gl.calls.empty());

    // After a video restart the old objects go and new ones are made.
    renderSystemLocal.vidRestartCount++;
    EXPECT_TRUE(R_GLSL_LoadProgram(stage));
    EXPECT_TRUE(gl.Made("glDetachObjectARB(3, 1)"));
    EXPECT_TRUE(gl.Made("glDeleteObjectARB(3)"));
    // Numbering goes on after the first build: the new shaders take 4 and 5, so the program is 6.
    EXPECT_EQ(stage.glslProgramObject, 6u);
    R_GLSL_FreeProgram(stage);
}

// A full restart makes a new context: the old objects died with the old one, and their names may already be
// the new context's, so they are forgotten, never deleted; a partial restart keeps them to delete.
TEST_F(GLSLProgramTest, ObjectsOfAContextThatIsGoneAreForgottenNotDeleted) {
    AddPair("glprogs/glow.vs", "glprogs/glow.fs");
    ASSERT_TRUE(R_GLSL_LoadProgram(stage));
    ASSERT_EQ(stage.glslProgramObject, 3u);

    glCaps.contextSerial++;
    // The two counters do different work: the new context serial marks the stored names as dead,
    // and the new restart count makes the next load build again instead of returning the earlier
    // result.
    renderSystemLocal.vidRestartCount++;
    gl.Clear();
    EXPECT_TRUE(R_GLSL_LoadProgram(stage));
    EXPECT_EQ(gl.Count("glDeleteObjectARB"), 0);
    EXPECT_EQ(gl.Count("glDetachObjectARB"), 0);
    EXPECT_NE(stage.glslProgramObject, 0u);

    // Only the context serial moves here, so freeing has to notice the lost context by itself: it
    // zeroes the three names and makes no delete call.
    glCaps.contextSerial++;
    gl.Clear();
    R_GLSL_FreeProgram(stage);
    EXPECT_EQ(gl.Count("glDeleteObjectARB"), 0);
    EXPECT_EQ(stage.glslProgramObject, 0u);
    EXPECT_EQ(stage.glslVertexShader, 0u);
    EXPECT_EQ(stage.glslFragmentShader, 0u);
}

TEST_F(GLSLProgramTest, MissingSourcesWarnOnceUntilTheNextRestart) {
    EXPECT_FALSE(R_GLSL_LoadProgram(stage));
    // The first failure is remembered, so the second call fails without searching its way to
    // another warning.
    EXPECT_FALSE(R_GLSL_LoadProgram(stage));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Couldn't find GLSL sources for program 'glow'");
    // Sources are found before any shader object is created, so a missing file leaves nothing to
    // free.
    EXPECT_EQ(gl.Count("glCreateShaderObjectARB"), 0);

    // The new restart count is what allows another search, which now finds the pair.
    renderSystemLocal.vidRestartCount++;
    AddPair("glprogs/glow.vs", "glprogs/glow.fs");
    EXPECT_TRUE(R_GLSL_LoadProgram(stage));
    R_GLSL_FreeProgram(stage);
}

TEST_F(GLSLProgramTest, CompileAndLinkFailuresReportTheLogAndFreeEveryObject) {
    AddPair("glprogs/glow.vs", "glprogs/glow.fs");
    struct failureCase_t {
        unsigned object;
        unsigned status;
        const char* what;
    };
    // Objects are numbered vertex 1, fragment 2, program 3 within a try.
    const std::vector<failureCase_t> cases = {
        {1, GL_OBJECT_COMPILE_STATUS_ARB, "vertex shader compile"},
        {2, GL_OBJECT_COMPILE_STATUS_ARB, "fragment shader compile"},
        {3, GL_OBJECT_LINK_STATUS_ARB, "program link"},
    };
    for (const failureCase_t& c : cases) {
        // Clearing the flag allows a new try at the same restart count, and resetting the last
        // name makes the objects 1, 2 and 3 again, which the table relies on.
        stage.glslAttempted = false;
        gl.lastObjectName = 0;
        gl.Clear();
        TestHost().common.Clear();
        // Only the named object reports a zero status, so the link case gets past both compiles
        // first.
        gl.objectParameters = {{{c.object, c.status}, 0}};
        gl.infoLog = "0:1: syntax error";
        EXPECT_FALSE(R_GLSL_LoadProgram(stage)) << c.what;
        ASSERT_EQ(Warnings().size(), 1u) << c.what;
        EXPECT_EQ(Warnings()[0], std::string("GLSL ") + c.what + " error in 'glow':\n0:1: syntax error");
        EXPECT_TRUE(gl.Made("glDeleteObjectARB(1)")) << c.what;
        EXPECT_TRUE(gl.Made("glDeleteObjectARB(2)")) << c.what;
        // Both shaders are deleted even when the vertex shader fails, but the program is deleted
        // only after a link failure: with a failed compile there is no object 3.
        EXPECT_EQ(gl.Made("glDeleteObjectARB(3)"), c.object == 3) << c.what;
        EXPECT_EQ(stage.glslProgramObject, 0u);
        // Not retried at the same restart count.
        gl.Clear();
        EXPECT_FALSE(R_GLSL_LoadProgram(stage));
        EXPECT_TRUE(gl.calls.empty());
    }
    // GL counts the terminating null in the log length, so a length of 1 is an empty log and the
    // message says so instead of ending in a blank line.
    gl.objectParameters = {{{1, GL_OBJECT_COMPILE_STATUS_ARB}, 0}, {{1, GL_OBJECT_INFO_LOG_LENGTH_ARB}, 1}};
    stage.glslAttempted = false;
    gl.lastObjectName = 0;
    TestHost().common.Clear();
    EXPECT_FALSE(R_GLSL_LoadProgram(stage));
    EXPECT_EQ(Warnings().at(0), "GLSL vertex shader compile error in 'glow' (no info log)");
}

TEST_F(GLSLProgramTest, WithoutGLSLSupportNothingIsBuilt) {
    glCaps.hasGLSL = false;
    AddPair("glprogs/glow.vs", "glprogs/glow.fs");
    EXPECT_FALSE(R_GLSL_LoadProgram(stage));
    // The try is recorded even though it stopped before any GL call.
    EXPECT_TRUE(stage.glslAttempted);
    EXPECT_TRUE(gl.calls.empty());
    stage.hasGlslProgram = false;
    glCaps.hasGLSL = true;
    EXPECT_FALSE(R_GLSL_LoadProgram(stage));
}

}  // namespace
