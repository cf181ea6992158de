// What the parser derives after the stages: shorthands and implicit
// stages, interaction order, sidedness, coverage, sort, depth bits,
// overlays, editor images, the generated text of undefined materials, and
// what a parsed material owns and releases.

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "framework/CVarSystem.h"
#include "renderer/BackEnd.h"
#include "tests/renderer/material/MaterialFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

// One entry of a case table: a material body and the checks to run on its parsed form. Keeping
// both in one entry lets a lambda hold expectations that differ in kind from case to case.
struct MaterialCase {
    const char* body;
    std::function<void(const zkMaterial&)> check;
};

class MaterialConsistencyTest : public MaterialTest {
protected:
    // N is deduced from the array, so a new entry runs without a count to update. The ASSERT in
    // the loop returns from this helper alone and skips the remaining cases; a failed EXPECT
    // inside a check lets them go on.
    template <size_t N>
    void RunCases(const MaterialCase (&cases)[N]) {
        for (const MaterialCase& c : cases) {
            // Adds the body to the failure message, since the state check below is one line shared
            // by all the cases.
            SCOPED_TRACE(c.body);
            const zkMaterial& m = Parse(c.body);
            ASSERT_EQ(m.GetState(), DS_PARSED);
            c.check(m);
        }
    }

    // Flattens the stage list into words of the form "lighting:image", joined by single spaces, so
    // one string comparison covers stage count, order, lighting kind and image. The number is the
    // raw lighting value: the tests expect 0 for ambient, 1 for bump, 2 for diffuse and 3 for
    // specular. No stages give an empty string.
    static std::string Stages(const zkMaterial& m) {
        std::string text;
        for (int i = 0; i < m.GetNumStages(); i++) {
            text += (i > 0 ? " " : "") + std::to_string(m.GetStage(i)->lighting) + ":" + ImageOf(m.GetStage(i));
        }
        return text;
    }
};

// Missing partners are filled in by kind. Diffuse or specular without a bump map gets "_flat" as
// its bump stage, and a bump map alone gets "_white" as its diffuse stage. A bump map that already
// has a specular partner gets no diffuse, and a purely ambient material gets nothing added.
TEST_F(MaterialConsistencyTest, ShorthandsAndImplicitStagesMakeInteractions) {
    const struct {
        const char* body;
        const char* stages;  // lighting:image in the final order
    } cases[] = {
        {"{\n diffusemap textures/d\n specularmap textures/s\n}", "1:_flat 2:textures/d 3:textures/s"},
        {"{\n DiffuseMap textures/d\n}", "1:_flat 2:textures/d"},
        {"{\n bumpmap textures/b\n}", "1:textures/b 2:_white"},
        {"{\n bumpmap textures/b\n specularmap textures/s\n}", "1:textures/b 3:textures/s"},
        // A reflecting stage stands in for the diffuse one.
        {"{\n bumpmap textures/b\n { texGen reflect cubeMap env/e }\n}", "0:env/e 1:textures/b"},
        // The program continues over lines while a parenthesis is open.
        {"{\n bumpmap addnormals( textures/b,\n heightmap( textures/h, 4 ) )\n}",
         "1:addnormals( textures/b, heightmap( textures/h, 4)) 2:_white"},
        // With nothing on the line the program is read from the next one.
        {"{\n diffusemap\n textures/d\n}", "1:_flat 2:textures/d"},
        {"{ { map a } }", "0:a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const zkMaterial& m = Parse(c.body);
        // A defaulted material has stages of its own, so the state is settled first; otherwise a
        // parse error would show up as a puzzling stage list.
        ASSERT_EQ(m.GetState(), DS_PARSED);
        EXPECT_EQ(Stages(m), c.stages);
    }
}

// The material files the project ships parse without a default.
TEST_F(MaterialConsistencyTest, ShippedMaterialFilesParse) {
    const std::string files[] = {testenvironment::TestDataPath("engine/base/materials/renderer.mtr"),
                                 testenvironment::TestDataPath("../../data/base/materials/renderer.mtr")};
    // Both files are loaded under the same material path, so each pass starts with Reset, then
    // adds its text, and only then runs Init, which needs the file in place.
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::ifstream in(path);
        // A path that cannot be opened would give an empty text, and the failure would then look
        // like missing materials instead of a missing file.
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        Reset();
        AddFile("materials/renderer.mtr", text.str());
        declManagerLocal.Init();
        for (const char* name : {"_default", "lights/defaultPointLight", "lights/defaultProjectedLight"}) {
            // Passing true would let an undefined name receive the generated text, as
            // UndefinedMaterialsGetTheImplicitText shows, and a material dropped from the file
            // could go unnoticed.
            const zkMaterial* m = declManagerLocal.FindMaterial(name, false);
            ASSERT_NE(m, nullptr) << name;
            EXPECT_EQ(m->GetState(), DS_PARSED) << name;
            EXPECT_GE(m->GetNumStages(), 1) << name;
        }
        // Parsing may succeed and still complain, so the state checks above are not enough.
        EXPECT_TRUE(Warnings().empty());
    }
}

TEST_F(MaterialConsistencyTest, ShorthandTextThatDoesNotFitDefaults) {
    // With "textures/" in front the path has 9 + 1100 = 1109 characters. The whole material
    // defaults; it does not carry on with a shortened image name.
    const std::string longName(1100, 'x');
    const zkMaterial& m = Parse("{\n diffusemap textures/" + longName + "\n}");
    EXPECT_EQ(m.GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warned("diffusemap image program too long in 'm'"));
}

// Stages are ordered by lighting kind inside a group. In the second case s1 and d1 change places,
// but d2 stays behind b2 and does not mix with d1. In the third, d1 amb b d2 b2 becomes amb b b2
// d1 d2: as the group did not start with a bump stage, b2 opens no new group.
TEST_F(MaterialConsistencyTest, InteractionStagesSortWithinTheirGroups) {
    const struct {
        const char* body;
        const char* stages;
    } cases[] = {
        {"{ { blend specularmap map s } { blend diffusemap map d } { blend bumpmap map b } }", "1:b 2:d 3:s"},
        // Groups run from one bump stage to the next.
        {"{ { blend bumpmap map b1 } { blend specularmap map s1 } { blend diffusemap map d1 }"
         "  { blend bumpmap map b2 } { blend diffusemap map d2 } }",
         "1:b1 2:d1 3:s1 1:b2 2:d2"},
        // A group that starts with another kind runs to the end; equal kinds keep their order.
        {"{ { blend diffusemap map d1 } { map amb } { blend bumpmap map b } { blend diffusemap map d2 }"
         "  { blend bumpmap map b2 } }",
         "0:amb 1:b 1:b2 2:d1 2:d2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Stages(Parse(c.body)), c.stages);
    }
}

// Each body isolates one rule, so most differ from "{ { map a } }" by a single keyword. Compare a
// case with that plain opaque one to see what the keyword changes.
TEST_F(MaterialConsistencyTest, CoverageSortAndOverlaysFollowTheStages) {
    const MaterialCase cases[] = {
        {"{ }", [](const zkMaterial& m) {
             // Without stages there is nothing to cover what lies behind, so the material counts
             // as translucent, casts no shadow and refuses overlays, and its editor image falls
             // back to "_scratch".
             EXPECT_EQ(m.GetNumStages(), 0);
             EXPECT_EQ(m.coverage, MC_TRANSLUCENT);
             EXPECT_NE(m.materialFlags & MF_NOSHADOWS, 0);
             EXPECT_FLOAT_EQ(m.editorAlpha, 0.5f);
             EXPECT_FLOAT_EQ(m.sort, 4.0f);
             EXPECT_FALSE(m.allowOverlays);
             EXPECT_STREQ(m.ImageName(), "_scratch");
         }},
        {"{ { map a } }", [](const zkMaterial& m) {
             EXPECT_EQ(m.coverage, MC_OPAQUE);
             EXPECT_EQ(m.contentFlags, CONTENTS_SOLID | CONTENTS_OPAQUE);
             EXPECT_FLOAT_EQ(m.sort, 0.0f);
             EXPECT_TRUE(m.allowOverlays);
             // An equal depth test passes only where the same depth is already in the buffer, so
             // an opaque ambient stage relies on depth having been filled before it draws.
             EXPECT_EQ(m.GetStage(0)->drawStateBits, RSB_NO_DEPTH_WRITE | RSB_DEPTH_EQUAL);
             EXPECT_STREQ(m.ImageName(), "a");
         }},
        {"{ polygonOffset { map a } }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.sort, 2.0f); }},
        {"{ sort far { map a blend add } }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.sort, 3.0f); }},
        {"{ noimpact { map a } }", [](const zkMaterial& m) { EXPECT_FALSE(m.allowOverlays); }},
        {"{ forceOverlays { map a blend add } }", [](const zkMaterial& m) { EXPECT_TRUE(m.allowOverlays); }},
        {"{ guisurf entity2 }", [](const zkMaterial& m) {
             // The digit at the end of "entity2" selects the gui. The gui alone makes the material
             // drawn, although it has no stages.
             EXPECT_EQ(m.entityGui, 2);
             EXPECT_TRUE(m.IsDrawn());
             EXPECT_FALSE(m.allowOverlays);  // see-through without stages
         }},
        // Only a lone ambient stage's blend decides; lit stages make it opaque.
        {"{ { blend add map a } { blend diffusemap map d } }", [](const zkMaterial& m) {
             EXPECT_EQ(m.coverage, MC_OPAQUE);
             EXPECT_EQ(m.numAmbientStages, 1);
         }},
        {"{ translucent { map a } }", [](const zkMaterial& m) {
             // The same stage as in the plain opaque case, but the keyword takes away the equal
             // depth test, leaving only the bit that stops depth writes.
             EXPECT_NE(m.materialFlags & MF_NOSHADOWS, 0);
             EXPECT_EQ(m.contentFlags & CONTENTS_OPAQUE, 0);
             EXPECT_EQ(m.GetStage(0)->drawStateBits, RSB_NO_DEPTH_WRITE);
         }},
        // Reading the rendered frame makes a post-process: no depth bits at all.
        {"{ { map _currentRender } }", [](const zkMaterial& m) {
             EXPECT_FLOAT_EQ(m.sort, 100.0f);
             EXPECT_EQ(m.coverage, MC_TRANSLUCENT);
             EXPECT_EQ(m.GetStage(0)->drawStateBits, 0);
         }},
        {"{ sort portalSky { map _currentRender } }", [](const zkMaterial& m) {
             // An explicit sort wins over the post-process value of 100 that the same image brings
             // about in the case before, and the coverage stays opaque as well.
             EXPECT_FLOAT_EQ(m.sort, 1.0f);
             EXPECT_EQ(m.coverage, MC_OPAQUE);
         }},
        {"{ { glslProgram p\n shaderTexture frame _currentRender\n } }", [](const zkMaterial& m) {
             // A frame image bound through shaderTexture counts just like one named by map.
             EXPECT_FLOAT_EQ(m.sort, 100.0f);
         }},
        {"{ mirror { map a } }", [](const zkMaterial& m) { EXPECT_TRUE(m.hasSubview); }},
        {"{ twoSided { map a } }", [](const zkMaterial& m) {
             // With nothing but an ambient stage, culling is simply turned off and no extra
             // geometry is asked for.
             EXPECT_EQ(m.cullType, CT_TWO_SIDED);
             EXPECT_FALSE(m.ShouldCreateBackSides());
         }},
        {"{ twoSided\n bumpmap b\n}", [](const zkMaterial& m) {
             // A lit surface goes back to front-sided culling and asks for separate back sides
             // instead.
             EXPECT_EQ(m.cullType, CT_FRONT_SIDED);
             EXPECT_TRUE(m.ShouldCreateBackSides());
             EXPECT_NE(m.GetBumpStage(), nullptr);
         }},
        {"{ twoSided { texGen skybox map a } }", [](const zkMaterial& m) {
             // The skybox texgen asks for back sides too, here without a bump stage, so
             // GetBumpStage must cope with finding none.
             EXPECT_TRUE(m.ShouldCreateBackSides());
             EXPECT_EQ(m.GetBumpStage(), nullptr);
         }},
    };
    RunCases(cases);
}

// Three different texgens give one warning, not one for each mismatch. In the second body the
// plain stage between two skybox stages does not count as a difference.
TEST_F(MaterialConsistencyTest, DifferentTexGensWarnOnce) {
    Parse("{ { texGen skybox map a } { texGen normal map b } { texGen reflect map c } }");
    EXPECT_EQ(CountWarnings("material 'm' has multiple stages with a texgen"), 1);
    Parse("{ { texGen skybox map a } { map b } { texGen skybox map c } }");
    // This text is also part of the first warning, so a count of zero relies on the second Parse
    // having dropped the earlier warnings.
    EXPECT_EQ(CountWarnings("has multiple stages with a texgen"), 0);
}

TEST_F(MaterialConsistencyTest, TooManyStagesDefault) {
    std::string body = "{\n";
    // The <= makes one stage more than the limit, the smallest number that must fail.
    for (int i = 0; i <= MAX_SHADER_STAGES; i++) {
        body += "{ map a }\n";
    }
    const zkMaterial& m = Parse(body + "}");
    EXPECT_EQ(m.GetState(), DS_DEFAULTED);
    EXPECT_TRUE(Warned("material 'm' exceeded 256 stages"));
}

TEST_F(MaterialConsistencyTest, EditorImagesOnlyWhenFilesAreCopied) {
    const zkMaterial& off = Parse("{ qer_editorimage textures/ed\n { map a } }");
    EXPECT_EQ(off.editorImage, nullptr);

    // The cvar has to be set before the bodies are parsed, because parsing is when the editor
    // image is chosen.
    cvarSystem->SetString("fs_copyFiles", "1");
    // The order of preference is the named editor image, then the diffuse stage, then the ambient
    // stage, then "_default". In the second case "a" comes first in the text, yet "d" is chosen.
    const struct {
        const char* body;
        const char* image;
    } cases[] = {
        {"{ qer_editorimage textures/ed\n { map a } }", "textures/ed"},
        {"{ { map a } { blend diffusemap map d } }", "d"},
        {"{ { map a } }", "a"},
        {"{ }", "_default"},
    };
    for (const auto& c : cases) {
        const zkMaterial& m = Parse(c.body);
        ASSERT_NE(m.editorImage, nullptr) << c.body;
        EXPECT_STREQ(m.editorImage->name.c_str(), c.image) << c.body;
    }
}

TEST_F(MaterialConsistencyTest, UndefinedMaterialsGetTheImplicitText) {
    // The result is not used; the call is there for the declaration manager that the lookups below
    // go through.
    Parse("{ }");
    const zkMaterial* implicit = declManagerLocal.FindMaterial("textures/base/wall", true);
    ASSERT_NE(implicit, nullptr);
    EXPECT_NE(implicit->GetState(), DS_DEFAULTED);
    ASSERT_EQ(implicit->GetNumStages(), 1);
    // The generated text is judged by its outcome: one stage that shows the image named like the
    // material, clamped, alpha blended, with its first colour component read from parm0.
    const materialStage_t& stage = *implicit->GetStage(0);
    EXPECT_EQ(ImageOf(&stage), "textures/base/wall");
    EXPECT_EQ(stage.texture.image->repeat, IR_CLAMP);
    EXPECT_EQ(stage.color[0], EXP_REG_PARM0);
    EXPECT_EQ(stage.drawStateBits & (RSB_SRC_MASK | RSB_DST_MASK), RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA);

    // A name that cannot fit the generated text gives the default material.
    const std::string longName = "textures/" + std::string(1100, 'w');
    // The name has 9 + 1100 = 1109 characters. The lookup still returns a material, so callers get
    // something to draw instead of null.
    const zkMaterial* tooLong = declManagerLocal.FindMaterial(longName.c_str(), true);
    ASSERT_NE(tooLong, nullptr);
    EXPECT_EQ(tooLong->GetState(), DS_DEFAULTED);
    EXPECT_STREQ(tooLong->ImageName(), "_default");
}

// A recognisable non-null address. The tests only compare it, and it must not be dereferenced.
zkUserInterface* const FAKE_GUI = reinterpret_cast<zkUserInterface*>(0x1000);
// Written by FakeFindGui and read by the test. It outlives a single test, so clear it before use.
std::string guiAsked;

// Writes the call down as the name followed by a word for each flag that is true, so one string
// comparison shows the flags that were off as well. A call with name "x" and only load set records
// "x load".
zkUserInterface* FakeFindGui(const char* name, bool load, bool unique, bool fourth) {
    guiAsked = std::string(name) + (load ? " load" : "") + (unique ? " unique" : "") + (fourth ? " fourth" : "");
    return FAKE_GUI;
}

TEST_F(MaterialConsistencyTest, GuiSurfacesAskTheGuiManager) {
    // The hook must be in place before Parse, since guisurf asks for its gui while the text is
    // being read.
    R_FindGui = FakeFindGui;
    guiAsked.clear();
    const zkMaterial& m = Parse("{ guisurf guis/screens/a.gui }");
    EXPECT_EQ(guiAsked, "guis/screens/a.gui load");
    EXPECT_EQ(m.gui, FAKE_GUI);
    EXPECT_TRUE(m.IsDrawn());
}

TEST_F(MaterialConsistencyTest, ReferencesReachTheImages) {
    const zkMaterial& m = Parse("{ portalImage textures/p\n { map a } { map b } }");
    // Parse hands out a const reference, while AddReference changes the material's count.
    zkMaterial& material = const_cast<zkMaterial&>(m);
    // Stage images may already hold references, so their growth is measured from here. The second
    // stage is compared with the same starting count.
    const int before = m.GetStage(0)->texture.image->refCount;
    material.AddReference();
    material.AddReference();
    EXPECT_EQ(m.refCount, 2);
    EXPECT_EQ(m.GetStage(0)->texture.image->refCount, before + 2);
    EXPECT_EQ(m.GetStage(1)->texture.image->refCount, before + 2);
    EXPECT_EQ(m.portalImage->refCount, 2);
}

// Light falloff images clamp at their edges; portal images repeat. Both
// are the material's own, outside every stage.
TEST_F(MaterialConsistencyTest, FalloffAndPortalImagesKeepTheirSampling) {
    // The words after the portal image's name are dropped up to the end of the line. The single
    // stage counted below shows that they did not upset what follows.
    const zkMaterial& m = Parse("{ lightFalloffImage lights/falloff\n portalImage textures/p ignored words\n"
                                " { map a } }");
    ASSERT_EQ(m.GetState(), DS_PARSED);
    ASSERT_NE(m.lightFalloffImage, nullptr);
    EXPECT_STREQ(m.lightFalloffImage->name.c_str(), "lights/falloff");
    EXPECT_EQ(m.lightFalloffImage->repeat, IR_CLAMP);
    ASSERT_NE(m.portalImage, nullptr);
    EXPECT_STREQ(m.portalImage->name.c_str(), "textures/p");
    EXPECT_EQ(m.portalImage->repeat, IR_REPEAT);
    EXPECT_EQ(m.GetNumStages(), 1);
    // Without a name on its line it only warns.
    const zkMaterial& bare = Parse("{ portalImage\n { map a } }");
    EXPECT_EQ(bare.GetState(), DS_PARSED);
    EXPECT_EQ(bare.portalImage, nullptr);
    EXPECT_TRUE(Warned("missing parameter for 'portalImage' in 'm'"));
}

TEST_F(MaterialConsistencyTest, ReparsingReleasesWhatTheStagesOwned) {
    // Cinematics and program records are freed when the material parses
    // again and when it goes; the sanitizer run reports any that leak.
    const std::string text = "{ { videomap loop a.roq } { glslProgram p\n shaderParm x 1\n } { soundmap waveform } }";
    zkMaterial& material = const_cast<zkMaterial&>(Parse(text));
    // Each pass first checks that the last parse built the owned objects and then parses over
    // them, so the second pass proves that a reparse rebuilds them. The third set is left for
    // FreeData.
    for (int pass = 0; pass < 2; pass++) {
        ASSERT_EQ(material.GetNumStages(), 3);
        EXPECT_NE(material.GetStage(0)->texture.cinematic, nullptr);
        EXPECT_NE(material.GetStage(1)->programStage, nullptr);
        material.Parse(text.c_str(), static_cast<int>(text.size()));
    }
    EXPECT_EQ(material.MemorySize(), sizeof(zkMaterial));  // stages, ops and registers are not counted
    // FreeData must clear the pointers too, so that nothing later reaches the freed arrays through
    // them.
    material.FreeData();
    EXPECT_EQ(material.stages, nullptr);
    EXPECT_EQ(material.ops, nullptr);
}

}  // namespace
