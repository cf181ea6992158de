// The material-wide keywords: each case is a material body and what the
// parsed record must hold; broken bodies must give the default material.

#include <functional>
#include <string>

#include "framework/decl/DeclManagerLocal.h"
#include "framework/decl/DeclTable.h"
#include "renderer/material/Material.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Turns short material bodies into declarations and compares the parsed record with hand-written
// expectations. Rows pair a body with a callback; the test loops hand the body to Parse, check the
// declaration state, and then let the callback inspect the material. Parse rebuilds the
// declarations for every row, so a row must be checked before the next one is parsed, and no row
// sees another's settings. A separate test feeds in bodies that cannot be parsed and checks that
// the default material takes their place.
struct GeneralCase {
    const char* body;
    std::function<void(const zkMaterial&)> check;
};

// Adds a single material "m" to the plain declaration fixture; the image manager is not started
// here, unlike in MaterialTest.
class MaterialGeneralTest : public DeclTest {
protected:
    // Writes a fresh file and loads it: the body "{ sort 12.5 }" becomes "m { sort 12.5 }" after
    // the table "ramp", which the turbulent deform looks up by name. Reset and AddFile come before
    // Init, so the manager starts with just this file. The result is dereferenced unchecked
    // because a broken body still yields a material, in the state DS_DEFAULTED. The returned
    // reference must not be kept across another Parse.
    const zkMaterial& Parse(const std::string& body) {
        Reset();
        AddFile("materials/g.mtr", "table ramp { { 0, 1 } }\nm " + body + "\n");
        declManagerLocal.Init();
        return *declManagerLocal.FindMaterial("m", false);
    }
};

TEST_F(MaterialGeneralTest, KeywordsSetTheirFields) {
    const GeneralCase cases[] = {
        {"{ polygonOffset\n }", [](const zkMaterial& m) {
             // The newline in this body leaves the keyword without a value on its line, which
             // gives the offset 1. A word on the same line would be taken as the value, as the
             // "bogus" row shows.
             EXPECT_FLOAT_EQ(m.polygonOffset, 1.0f);
             EXPECT_NE(m.materialFlags & MF_POLYGONOFFSET, 0);
         }},
        {"{ polygonOffset 3.5 }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.polygonOffset, 3.5f); }},
        // A word that is no number gives 0 and is consumed, not read as a keyword.
        {"{ polygonOffset bogus }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.polygonOffset, 0.0f); }},
        {"{ sort 12.5 }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.sort, 12.5f); }},
        {"{ sort Decal }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.sort, 2.0f); }},
        {"{ sort postProcess }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.sort, 100.0f); }},
        {"{ sort portalSky }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.sort, 1.0f); }},
        {"{ sort nearest }", [](const zkMaterial& m) { EXPECT_FLOAT_EQ(m.sort, 7.0f); }},
        {"{ mirror }", [](const zkMaterial& m) {
             EXPECT_FLOAT_EQ(m.sort, -3.0f);
             EXPECT_EQ(m.coverage, MC_OPAQUE);
         }},
        {"{ translucent }", [](const zkMaterial& m) { EXPECT_EQ(m.coverage, MC_TRANSLUCENT); }},
        {"{ translucent forceOpaque }", [](const zkMaterial& m) { EXPECT_EQ(m.coverage, MC_OPAQUE); }},
        {"{ DECAL_MACRO }", [](const zkMaterial& m) {
             // One macro word sets all of these. The flag words are compared whole rather than bit
             // by bit, so a stray extra flag fails as well, and the contents must lose even the
             // solid bit.
             EXPECT_FLOAT_EQ(m.polygonOffset, 1.0f);
             EXPECT_EQ(m.surfaceFlags, SURF_DISCRETE);
             EXPECT_EQ(m.contentFlags, 0);
             EXPECT_FLOAT_EQ(m.sort, 2.0f);
             EXPECT_EQ(m.materialFlags, MF_POLYGONOFFSET | MF_NOSHADOWS);
             EXPECT_EQ(m.coverage, MC_TRANSLUCENT);
         }},
        {"{ skyboxportal ignored words\n }", [](const zkMaterial& m) {
             // The words after the keyword are dropped up to the end of the line. The closing
             // brace therefore has to stand on the next line.
             EXPECT_EQ(m.portalKind, 2);
             EXPECT_FLOAT_EQ(m.sort, -3.0f);
             EXPECT_EQ(m.surfaceFlags, SURF_DISCRETE);
             EXPECT_EQ(m.contentFlags, CONTENTS_OPAQUE);  // a portal is opaque; "discrete" removed solid
             EXPECT_NE(m.materialFlags & MF_NOSHADOWS, 0);
         }},
        {"{ portalDistanceNear 100 portalDistanceFar 200.5 }", [](const zkMaterial& m) {
             EXPECT_FLOAT_EQ(m.portalDistanceNear, 100.0f);
             EXPECT_FLOAT_EQ(m.portalDistanceFar, 200.5f);
         }},
        {"{ noShadows noSelfShadow noPortalFog forceShadows }", [](const zkMaterial& m) {
             // Exact equality shows that the four bits simply add up: forceShadows does not cancel
             // the noShadows written before it.
             EXPECT_EQ(m.materialFlags, MF_NOSHADOWS | MF_NOSELFSHADOW | MF_NOPORTALFOG | MF_FORCESHADOWS);
         }},
        {"{ fogLight blendLight ambientLight noFog unsmoothedTangents suppressInSubview portalSky noOverlays }",
         [](const zkMaterial& m) {
             EXPECT_TRUE(m.fogLight && m.blendLight && m.ambientLight && m.noFog && m.unsmoothedTangents);
             EXPECT_TRUE(m.suppressInSubview && m.portalSky);
             EXPECT_FALSE(m.allowOverlays);
         }},
        {"{ qer_editorimage textures/a.tga extra words\n description \"two words\" }", [](const zkMaterial& m) {
             // The rest of the editor image line is skipped. If "extra" were read as a keyword, it
             // would be unknown and the material would be defaulted.
             EXPECT_STREQ(m.editorImageName.c_str(), "textures/a.tga");
             EXPECT_STREQ(m.description.c_str(), "two words");
         }},
        {"{ spectrum 7 }", [](const zkMaterial& m) { EXPECT_EQ(m.spectrum, 7); }},
        {"{ renderbump size 256 256 models/a.lwo\n }", [](const zkMaterial& m) {
             // Everything up to the end of the line is kept as one string, not just the first
             // word.
             EXPECT_STREQ(m.renderBump.c_str(), "size 256 256 models/a.lwo");
         }},
        {"{ guide wall ( a ( b ) c ) playerclip }", [](const zkMaterial& m) {
             // The parenthesised list is skipped with its nesting counted. Stopping at the first
             // ")" would leave "c" to be read as an unknown keyword; instead "playerclip" is the
             // next keyword and adds its bit to the solid one.
             EXPECT_EQ(m.contentFlags, CONTENTS_SOLID | CONTENTS_PLAYERCLIP);
         }},
        {"{ sky notfix overlay_macro seeThru lightWholeMesh materialImage x.tga }",
         [](const zkMaterial& m) { EXPECT_EQ(m.GetState(), DS_PARSED); }},
        {"{ decalInfo 5 , 0.3 }", [](const zkMaterial& m) {
             // Times are written in seconds and stored in milliseconds, so 5 becomes 5000. In the
             // form with a comma the second number is the fade value, and the fade time stays 0.
             EXPECT_EQ(m.decalStayTime, 5000);
             EXPECT_EQ(m.decalFadeTime, 0);
             EXPECT_FLOAT_EQ(m.decalFadeValue, 0.3f);
         }},
        {"{ decalInfo 2.5 1 ( 1 0.5 0 1 ) ( 0 0 0.25 0 ) }", [](const zkMaterial& m) {
             // Without the comma the second number is the fade time, 1 becoming 1000, and the two
             // bracketed lists are the start and end colours.
             EXPECT_EQ(m.decalStayTime, 2500);
             EXPECT_EQ(m.decalFadeTime, 1000);
             EXPECT_FLOAT_EQ(m.decalStartColor[1], 0.5f);
             EXPECT_FLOAT_EQ(m.decalEndColor[2], 0.25f);
         }},
        // Times beyond the int range saturate instead of overflowing.
        {"{ decalInfo 1e30 , 0 }", [](const zkMaterial& m) { EXPECT_EQ(m.decalStayTime, 2147483647); }},
        {"{ materialType rock }", [](const zkMaterial& m) { EXPECT_NE(m.GetMaterialType(), nullptr); }},
        // The first "forcefield" row wins: a content bit, no surface type.
        {"{ forcefield }", [](const zkMaterial& m) {
             EXPECT_EQ(m.contentFlags, CONTENTS_SOLID | CONTENTS_FORCEFIELD);
             EXPECT_EQ(m.surfaceFlags & SURF_TYPE_MASK, 0);
         }},
        // Water clears the solid bit whatever came before it.
        {"{ solid water }", [](const zkMaterial& m) { EXPECT_EQ(m.contentFlags, CONTENTS_WATER); }},
        // A surface type replaces the one before it; flag bits add up.
        {"{ metal slick wood ladder }", [](const zkMaterial& m) {
             EXPECT_EQ(m.surfaceFlags, 4 | SURF_SLICK | SURF_LADDER);
             EXPECT_EQ(m.contentFlags, CONTENTS_SOLID);
         }},
        {"{ forcefield_nobullets }", [](const zkMaterial& m) {
             // Unlike plain "forcefield", this word sets a surface type and leaves the solid bit
             // out of the contents.
             EXPECT_EQ(m.surfaceFlags, 11);
             EXPECT_EQ(m.contentFlags, CONTENTS_FORCEFIELD);
         }},
        // "matter_" names a surface parameter by the word after it, in any case;
        // an empty or unknown word is ignored.
        {"{ Matter_Stone matter_ matter_nothing }", [](const zkMaterial& m) {
             EXPECT_EQ(m.surfaceFlags, 2);
             EXPECT_EQ(m.contentFlags, CONTENTS_SOLID);
         }},
        {"{ matter_water }", [](const zkMaterial& m) { EXPECT_EQ(m.contentFlags, CONTENTS_WATER); }},
    };
    for (const GeneralCase& c : cases) {
        // Names the body in any failure message, since the callbacks of all rows share one test.
        SCOPED_TRACE(c.body);
        const zkMaterial& material = Parse(c.body);
        EXPECT_EQ(material.GetState(), DS_PARSED);
        c.check(material);
    }
}

// Deform kinds are plain numbers, and deformRegisters holds register indices, not values. A
// constant argument gets a register whose value can be read straight after parsing, while time and
// the parms refer to registers filled in at evaluation. Time is register 0 and parm0 is register
// 1, so parm3 is register 4.
TEST_F(MaterialGeneralTest, DeformsSetTheirKindAndRegisters) {
    const GeneralCase cases[] = {
        {"{ deform sprite }", [](const zkMaterial& m) {
             EXPECT_EQ(m.deform, 1);
             EXPECT_EQ(m.cullType, CT_TWO_SIDED);
             EXPECT_NE(m.materialFlags & MF_NOSHADOWS, 0);
         }},
        {"{ deform beam }", [](const zkMaterial& m) { EXPECT_EQ(m.deform, 2); }},
        {"{ deform flare parm0 * 2 }", [](const zkMaterial& m) {
             EXPECT_EQ(m.deform, 3);
             // parm0 varies, so the product cannot be folded: one operation is emitted, and the
             // deform points at that operation's result register.
             EXPECT_EQ(m.numOps, 1);
             EXPECT_EQ(m.deformRegisters[0], m.ops[0].c);
         }},
        {"{ deform corona\n }", [](const zkMaterial& m) {
             EXPECT_EQ(m.deform, 4);
             // With no argument on the line the size falls back to a constant 1.
             EXPECT_FLOAT_EQ(m.expressionRegisters[m.deformRegisters[0]], 1.0f);
         }},
        {"{ deform corona 0.5 }", [](const zkMaterial& m) {
             EXPECT_FLOAT_EQ(m.expressionRegisters[m.deformRegisters[0]], 0.5f);
         }},
        {"{ deform jitter time\n }", [](const zkMaterial& m) {
             EXPECT_EQ(m.deform, 0);
             EXPECT_EQ(m.ConstantRegisters(), nullptr);  // the discarded term still counts as varying
         }},
        {"{ deform expand 4 }", [](const zkMaterial& m) { EXPECT_EQ(m.deform, 5); }},
        {"{ deform move time }", [](const zkMaterial& m) {
             EXPECT_EQ(m.deform, 6);
             EXPECT_EQ(m.deformRegisters[0], 0);
         }},
        {"{ deform eyeBall }", [](const zkMaterial& m) { EXPECT_EQ(m.deform, 7); }},
        {"{ deform turbulent ramp time 2 parm3 }", [](const zkMaterial& m) {
             EXPECT_EQ(m.deform, 10);
             // The table is dereferenced on the next line, so a failed lookup has to end the
             // callback here.
             ASSERT_NE(m.deformTable, nullptr);
             EXPECT_STREQ(m.deformTable->GetName(), "ramp");
             EXPECT_EQ(m.deformRegisters[0], 0);
             EXPECT_EQ(m.deformRegisters[2], 4);
         }},
    };
    for (const GeneralCase& c : cases) {
        SCOPED_TRACE(c.body);
        const zkMaterial& material = Parse(c.body);
        EXPECT_EQ(material.GetState(), DS_PARSED);
        c.check(material);
    }
}

// Covers an unknown keyword, a missing argument, an unknown deform and a body whose closing brace
// never comes. A null warning means that no particular text is checked for that row.
TEST_F(MaterialGeneralTest, BrokenBodiesGiveTheDefaultMaterial) {
    const struct {
        const char* body;
        const char* warning;
    } cases[] = {
        {"{ bogus solid }", "unknown general material parameter 'bogus' in 'm'"},
        {"{ sort\n }", "missing sort parameter"},
        {"{ deform wobble }", "Bad deform type 'wobble'"},
        {"{ solid", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const zkMaterial& material = Parse(c.body);
        EXPECT_EQ(material.GetState(), DS_DEFAULTED);
        // The default text, re-parsed: solid, no deform, one blended stage
        // of the default image, so translucent and sorted as such.
        EXPECT_EQ(material.contentFlags, CONTENTS_SOLID);
        // The parser may have filled in fields before it met the error, so these checks also show
        // that nothing of the failed attempt is left. In the "bogus" row, for instance, the solid
        // bit comes from the default text.
        EXPECT_EQ(material.deform, 0);
        EXPECT_EQ(material.GetNumStages(), 1);
        EXPECT_EQ(material.coverage, MC_TRANSLUCENT);
        EXPECT_FLOAT_EQ(material.sort, 4.0f);
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning));
        }
    }
}

}  // namespace
