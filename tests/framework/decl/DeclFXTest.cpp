// FX decls: action keywords, light sharing, axes, precaching, errors and the
// list and print formats.

#include <string>
#include <vector>

#include "framework/decl/types/DeclFX.h"
#include "framework/decl/types/DeclMediaHooks.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// A global, because the model hook is a plain function pointer with no state of its own.
std::vector<std::string> models;

void RecordModel(const char* name) {
    models.push_back(name);
}

class DeclFXs : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        models.clear();
        // The hook has to be in place before Load, since models are precached while the decl is
        // parsed.
        declPrecacheModel = RecordModel;
    }
    void TearDown() override {
        // The pointer is global; left set, it would keep recording for tests that have nothing to
        // do with this fixture.
        declPrecacheModel = nullptr;
        DeclTest::TearDown();
    }
    // The text must define an fx named f, the name looked up at the end. If it were missing, the
    // lookup would return a default one.
    const zkDeclFX* Load(const std::string& text) {
        AddFile("fx/f.fx", text);
        Start();
        declManagerLocal.AddDeclFolder("fx", ".fx", DECL_FX);
        return static_cast<const zkDeclFX*>(declManagerLocal.FindType(DECL_FX, "f", true));
    }
};

TEST_F(DeclFXs, LightActionsAndSharedLights) {
    const zkDeclFX* fx = Load(
        "fx f { { name \"glow\" light lights/round, 1, 0.5, 0, 300 fadeIn 0.25 }\n"
        "{ uselight glow duration 2 }\n"
        "{ uselight nobody }\n"
        "{ name \"GLOW\" light lights/square, 0, 1, 0, 50 }\n"
        "{ uselight glow } }");
    ASSERT_EQ(fx->events.Num(), 5);
    // The values after the light's material are red, green, blue and radius, so "1, 0.5, 0, 300"
    // gives the colour (1, 0.5, 0) and radius 300.
    const fxAction_t& light = fx->events[0];
    EXPECT_EQ(light.type, FX_LIGHT);
    EXPECT_STREQ(light.data.c_str(), "lights/round");
    EXPECT_EQ(light.lightColor, zkVec3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(light.lightRadius, 300.0f);
    EXPECT_EQ(light.fadeInTime, 0.25f);
    EXPECT_NE(declManagerLocal.FindMaterial("lights/round", false), nullptr);

    // A uselight action copies type, colour and radius from the action it names and stores that
    // action's index in sibling. Its own keywords, here the duration, still apply.
    const fxAction_t& shared = fx->events[1];
    EXPECT_EQ(shared.sibling, 0);
    EXPECT_EQ(shared.type, FX_LIGHT);
    EXPECT_EQ(shared.lightColor, zkVec3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(shared.lightRadius, 300.0f);
    EXPECT_EQ(shared.duration, 2.0f);

    // An unknown name leaves sibling at -1 and the light values empty, but the action stays in the
    // list, so the indexes of later ones don't shift.
    EXPECT_EQ(fx->events[2].sibling, -1);
    EXPECT_EQ(fx->events[2].lightRadius, 0.0f);
    // The last earlier action of that name, whatever its letter case.
    EXPECT_EQ(fx->events[4].sibling, 3);
    EXPECT_EQ(fx->events[4].lightRadius, 50.0f);
    EXPECT_EQ(fx->events[4].lightColor, zkVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(fx->GetState(), DS_PARSED);
}

TEST_F(DeclFXs, TimingPlacementAndFlags) {
    const zkDeclFX* fx = Load(
        "fx f { { delay 3 random 1, 2 } { random 1, 2 delay 3 } { useAxis 2 } { useAxis BOUNCE } { useAxis wobble }"
        " { axis 0, 0, 0 } { angle 0, 90, 0 } { axis 0, 0, 5 offset 1, 2, 3 scale 2, 3 rotate 45 }"
        " { shake 1, 2, 3, 1, 4 noshadows ignoreMaster particleTrackVelocity trackorigin 1 fire \"next\" } }");
    ASSERT_EQ(fx->events.Num(), 9);
    // The order of keywords matters: random sets the delay back to 0, so a delay written before it
    // is lost, while one written after it stays.
    EXPECT_EQ(fx->events[0].delay, 0.0f);
    EXPECT_EQ(fx->events[0].random2, 2.0f);
    EXPECT_EQ(fx->events[1].delay, 3.0f);
    EXPECT_EQ(fx->events[1].random1, 1.0f);
    // An axis can be given by number or by name, so 2 and BOUNCE mean the same. An unknown word
    // quietly becomes the current axis.
    EXPECT_EQ(fx->events[2].useAxis, FX_AXIS_BOUNCE);
    EXPECT_EQ(fx->events[3].useAxis, FX_AXIS_BOUNCE);
    EXPECT_EQ(fx->events[4].useAxis, FX_AXIS_CURRENT);

    // A zero vector can't be given length 1, so it stays zero, yet the action still counts as
    // having an explicit axis.
    EXPECT_EQ(fx->events[5].dir, zkVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(fx->events[5].explicitAxis);
    // A yaw of 90 degrees turns the forward direction from +X to +Y. The comparison has a
    // tolerance because the result comes from sine and cosine.
    EXPECT_TRUE(fx->events[6].dir.Compare(zkVec3(0.0f, 1.0f, 0.0f), 1e-6f));
    const fxAction_t& up = fx->events[7];
    // The direction is scaled to length 1, so (0, 0, 5) becomes (0, 0, 1). It is also the first
    // row of the axis, and the other rows must be perpendicular to it and of length 1.
    EXPECT_EQ(up.dir, zkVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(up.axis[0], up.dir);
    EXPECT_NEAR(up.axis[1] * up.axis[0], 0.0f, 1e-6f);
    EXPECT_NEAR(up.axis[2].Length(), 1.0f, 1e-6f);
    EXPECT_EQ(up.offset, zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(up.rotate, 45.0f);

    const fxAction_t& shake = fx->events[8];
    EXPECT_EQ(shake.type, FX_SHAKE);
    // Of "1, 2, 3, 1, 4" the second number is the amplitude, the fourth the falloff switch and the
    // fifth the impulse.
    EXPECT_EQ(shake.shakeAmplitude, 2.0f);
    EXPECT_TRUE(shake.shakeFalloff);
    EXPECT_EQ(shake.shakeImpulse, 4.0f);
    EXPECT_TRUE(shake.noShadows && shake.ignoreMaster && shake.particleTrackVelocity && shake.trackOrigin);
    EXPECT_STREQ(shake.fire.c_str(), "next");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(DeclFXs, KindsPrecacheWhatTheyName) {
    const zkDeclFX* fx = Load(
        "fx f { { particle smoke.prt } { decal scorch } { sound boom } { launch rocket } { shockwave wave }"
        " { attachlight flare } { attachentity gib.lwo } { name \"m\" model ship.lwo } { useModel m }"
        " { model first.lwo sound second } }");
    ASSERT_EQ(fx->events.Num(), 10);
    // These are the expected types by action index. The last action names a model and then a
    // sound, and the later keyword decides both type and data.
    const int kinds[] = {FX_PARTICLE, FX_DECAL, FX_SOUND, FX_LAUNCH, FX_SHOCKWAVE,
                         FX_ATTACHLIGHT, FX_ATTACHENTITY, FX_MODEL, FX_MODEL, FX_SOUND};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(fx->events[i].type, kinds[i]) << i;
    }
    EXPECT_EQ(fx->events[8].sibling, 7);
    EXPECT_STREQ(fx->events[9].data.c_str(), "second");
    // The lookups with false create nothing, so a result shows that the parse itself had asked for
    // the decl: a material for decal and attachlight, an entityDef for launch and shockwave.
    EXPECT_NE(declManagerLocal.FindMaterial("scorch", false), nullptr);
    EXPECT_NE(declManagerLocal.FindMaterial("flare", false), nullptr);
    EXPECT_NE(declManagerLocal.FindSoundShader("boom", false), nullptr);
    EXPECT_NE(declManagerLocal.FindType(DECL_ENTITYDEF, "rocket", false), nullptr);
    EXPECT_NE(declManagerLocal.FindType(DECL_ENTITYDEF, "wave", false), nullptr);
    // Particles and attached entities go through the model hook as well, and useModel passes on
    // the word it was given. The model that lost to a later sound is still recorded, in parse
    // order.
    EXPECT_EQ(models, (std::vector<std::string>{"smoke.prt", "gib.lwo", "ship.lwo", "m", "first.lwo"}));
}

TEST_F(DeclFXs, BadTokensWarnAndLexerErrorsFailButKeepTheActions) {
    // An unknown word outside or inside an action only warns. The duration after "wobble 3" is
    // still read, and so is the joint after the action.
    const zkDeclFX* fx = Load("fx f { stray { wobble 3 duration 2 } bindto \"hand\" }");
    EXPECT_TRUE(Warned("FX File: bad token"));
    EXPECT_EQ(fx->GetState(), DS_PARSED);
    ASSERT_EQ(fx->events.Num(), 1);
    EXPECT_EQ(fx->events[0].duration, 2.0f);
    EXPECT_STREQ(fx->joint.c_str(), "hand");

    // Shutting the manager down ends the life of the first decl, so fx must not be used below this
    // line. The files are cleared because the second Load writes the same path.
    declManagerLocal.Shutdown();
    TestHost().fileSystem.Clear();
    const zkDeclFX* broken = Load("fx f { { size x } { offset 1 2, 3 } { duration 4 } }");
    EXPECT_TRUE(Warned("FX decl 'f' had a parse error"));
    // Unlike a beam with a lexer error, the fx keeps the actions it has read, including the one
    // after the faults.
    ASSERT_EQ(broken->events.Num(), 3);
    // The missing comma is reported as an error, but all three numbers are still taken.
    EXPECT_EQ(broken->events[1].offset, zkVec3(1.0f, 2.0f, 3.0f));
}

TEST_F(DeclFXs, ListAndPrintFormats) {
    Load("fx f { { light white, 1, 1, 1, 10 } { delay 1 } { sound hit } }");
    ClearOutput();
    Run("listFX\n");
    // The stage count includes the action that has only a delay, while the print below has a line
    // for just the two actions with a type.
    EXPECT_NE(Output().find("f, 3 stages\n"), std::string::npos) << Output();
    ClearOutput();
    Run("printFX f\n");
    EXPECT_NE(Output().find("3 events\nFX_LIGHT white\nFX_SOUND hit\n"), std::string::npos) << Output();

    const zkDeclFX* missing = static_cast<const zkDeclFX*>(declManagerLocal.FindType(DECL_FX, "missing", true));
    // The default fx is not empty: it has one action with the data "_default" that lasts 5
    // seconds.
    ASSERT_EQ(missing->events.Num(), 1);
    EXPECT_EQ(missing->events[0].duration, 5.0f);
    EXPECT_STREQ(missing->events[0].data.c_str(), "_default");
}

}  // namespace
