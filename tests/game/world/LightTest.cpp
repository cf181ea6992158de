// Lights: counted level steps, breaking and the broken shape, fades, script parameters, the
// errors of bad keys, what a save and a snapshot carry, the light the
// render world receives, precomputed shadow models, sound emitters shared
// with the lights a light targets and the sound that switching silences.

#include <gtest/gtest.h>

#include <cstdint>

#include "baselib/core/Exception.h"
#include "baselib/message/BitMsg.h"
#include "game/GameCVars.h"
#include "game/world/Light.h"
#include "game/edit/GameEdit.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/PlayingSound.h"
#include "tests/game/support/ScopedModels.h"

namespace {

using Lights = MapLogicTest;

// A name nobody registered is recorded as a test failure here but does not end the test, because a
// function that returns a value cannot use ASSERT. The caller then gets null, and the printed name
// says which lookup missed.
const zkEventDef* Event(const char* name) {
    const zkEventDef* ev = zkEventDef::FindEvent(name);
    EXPECT_NE(ev, nullptr) << name;
    return ev;
}


// Parameters 0 to 2 of the light hold its colour after scaling by level or fade. The fade tests
// use white lights, so the red channel alone tells how far a fade has come: 1 is full and 0 is
// black.
float Red(const zkLight* light) { return light->GetLightParms().materialParms[0]; }

// With "count" 2 it takes two activations to move one level. The colour is the key's colour times
// level over levels, so red goes 0.9 * 2/3 = 0.6, 0.9 * 1/3 = 0.3, then 0. The step after level 0
// wraps to level 3 and the full 0.9.
TEST_F(Lights, CountedActivationsStepThroughTheLevelsAndBackToFull) {
    StartTinyMap();
    auto* light = SpawnClass<zkLight>({{"levels", "3"}, {"count", "2"}, {"_color", "0.9 0.6 0.3"}});
    const struct {
        int level;
        float red;
    } afterEachPair[] = {{2, 0.6f}, {1, 0.3f}, {0, 0.0f}, {3, 0.9f}};
    for (const auto& step : afterEachPair) {
        // Read again for each pair, so the check after the odd activation compares with the level
        // the previous pair left, not with the level at spawn.
        const int levelBefore = light->GetCurrentLevel();
        light->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        EXPECT_EQ(light->GetCurrentLevel(), levelBefore) << "an odd activation does nothing";
        light->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        EXPECT_EQ(light->GetCurrentLevel(), step.level);
        EXPECT_NEAR(Red(light), step.red, 1e-6f);
        EXPECT_NEAR(light->renderEntity.materialParms[0], step.red, 1e-6f) << "the fixture shares the colour";
    }
}

// The "break" key makes the first activation break the light in place of toggling it. Material
// parameter 7 is the state that shows this: it becomes 1 in both the light and the fixture's
// render entity, while the level stays 1.
TEST_F(Lights, BreakTakesTheFirstCountedActivationThenTheLightToggles) {
    StartTinyMap();
    auto* target = SpawnTarget("after_break");
    auto* light = SpawnClass<zkLight>({{"break", "1"}, {"mtr_broken", "lights/none"}, {"target", "after_break"}});
    Frame();
    // The recording target is also passed as the activator. The single activation counted below
    // comes from the light's "target" key, since passing an entity as activator does not activate
    // it.
    light->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(target));
    EXPECT_EQ(light->GetLightParms().materialParms[7], 1.0f) << "broken";
    EXPECT_EQ(light->renderEntity.materialParms[7], 1.0f);
    EXPECT_EQ(light->GetCurrentLevel(), 1) << "breaking does not toggle";
    EXPECT_EQ(light->GetLightParms().lightMaterial, nullptr) << "an unknown broken material leaves none";
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "the break activates the targets";
    light->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(light->GetCurrentLevel(), 0) << "the next one toggles";
}

// Breaking changes three things that the cases tell apart: the model drawn, the shape used for
// collision and the contents that make the shape solid.
TEST_F(Lights, ABrokenLightShowsItsBrokenModelSolidUnlessNonsolidOrHidesItsModel) {
    // Both names are given to the collision fixture as well as to the render models below, because
    // the test checks the drawn model and the clip model separately.
    collision.models.insert({"models/test_box4", "models/test_box8"});
    StartTinyMap();
    ScopedModels models;
    const auto* whole = models.Add("models/test_box4");
    const auto* broken = models.Add("models/test_box8");
    // A "broken" model replaces the drawn model, and also the clip model unless "nonsolid" is set.
    // With "hideModelOnBreak" nothing is drawn and the contents drop to 0, yet the old clip model
    // stays in place. Without any of these keys the light keeps its whole model and stays solid.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        const zkRenderModel* model;
        const char* clipModel;
        int contents;
    } cases[] = {
        {"porch_lamp", {{"broken", "models/test_box8"}}, broken, "models/test_box8", CONTENTS_SOLID},
        {"porch_ghost", {{"broken", "models/test_box8"}, {"nonsolid", "1"}}, broken, "models/test_box4", 0},
        {"porch_bulb", {{"hideModelOnBreak", "1"}}, nullptr, "models/test_box4", 0},
        {"porch_stub", {}, whole, "models/test_box4", CONTENTS_SOLID},
    };
    for (const auto& c : cases) {
        auto keys = c.keys;
        // The shared keys go in after the case's own. "health" makes the light breakable by
        // damage, which needs a model, so the two keys belong together; the last check of the loop
        // shows that a broken light no longer takes damage.
        keys.insert(keys.end(), {{"name", c.name}, {"model", "models/test_box4"}, {"health", "5"}});
        auto* light = SpawnClass<zkLight>(keys);
        // Proves the light starts out whole, so the model found after the break is a result of the
        // break and not of spawning.
        ASSERT_EQ(light->GetRenderEntity()->hModel, whole) << c.name;
        light->BecomeBroken(nullptr);
        EXPECT_EQ(light->GetRenderEntity()->hModel, c.model) << c.name;
        const zkClipModel* clip = light->GetPhysics()->GetClipModel();
        // The asserts stop the test before a null clip or collision model would be dereferenced by
        // the name comparison.
        ASSERT_NE(clip, nullptr) << c.name;
        ASSERT_NE(clip->GetCollisionModel(), nullptr) << c.name;
        EXPECT_STREQ(clip->GetCollisionModel()->GetName(), c.clipModel) << c.name;
        EXPECT_EQ(light->GetPhysics()->GetContents(), c.contents) << c.name;
        EXPECT_FALSE(light->entityFlags.takedamage) << c.name;
    }
    // Runs one frame with all four broken lights in the map, including the one left with a null
    // render model, so presenting them is exercised too.
    Frame();
}

TEST_F(Lights, AFadeBegunMidFadeStartsFromTheFadedColour) {
    StartTinyMap();
    auto* light = SpawnClass<zkLight>({{"_color", "1 1 1"}, {"neverDormant", "1"}});
    light->ProcessEvent(Event("fadeOutLight"), 0.5f);
    // 250 ms is half of the 0.5 second fade. The frame that reaches it need not land exactly on
    // that time, so the checks accept any value strictly between black and full instead of 0.5.
    RunUntil(gameLocal.time + 250);
    const float halfWay = Red(light);
    EXPECT_GT(halfWay, 0.0f);
    EXPECT_LT(halfWay, 1.0f);
    light->ProcessEvent(Event("fadeInLight"), 0.5f);
    Frame();
    // One frame into a half-second fade from black would still be far below the halfway colour.
    // Being at or above it therefore shows that the second fade took the current colour as its
    // start.
    EXPECT_GE(Red(light), halfWay) << "starts from where the first fade was, not from black";
    EXPECT_LT(Red(light), 1.0f);
    // 600 ms is more than the 500 ms fade, so the light must have reached its exact end colour and
    // cleared its fading state, not merely come close.
    RunUntil(gameLocal.time + 600);
    EXPECT_FLOAT_EQ(Red(light), 1.0f);
    EXPECT_FALSE(light->IsFading());
}

TEST_F(Lights, BadKeysAndIndexesStopTheMap) {
    StartTinyMap();
    // Zero levels are refused at spawn, as is "health" without a "model". The expected texts stop
    // at '#', so the checks do not depend on which entity number the light was given.
    const struct {
        std::vector<std::pair<const char*, const char*>> keys;
        const char* error;
    } cases[] = {
        {{{"name", "dim"}, {"levels", "0"}}, "Invalid light level set on entity #"},
        {{{"name", "bulb"}, {"health", "10"}}, "Breakable light without a model set on entity #"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(SpawnClass<zkLight>(c.keys), zkException);
        EXPECT_NE(TestHost().common.errors.back().find(c.error), std::string::npos) << TestHost().common.errors.back();
    }
    auto* light = SpawnClass<zkLight>({});
    // 13 and -1 are the nearest indexes outside the range on either side. Index 12 is then
    // accepted further down, which pins the valid range at 0 to 12.
    for (int index : {13, -1}) {
        EXPECT_THROW(light->ProcessEvent(Event("setLightParm"), index, 1.0f), zkException);
        EXPECT_NE(TestHost().common.errors.back().find(FormatTemp("shader parm index (%d) out of range", index)),
                  std::string::npos);
    }
    light->ProcessEvent(Event("setLightParm"), 12, 5.0f);
    EXPECT_EQ(light->GetLightParms().materialParms[12], 5.0f);
}

TEST_F(Lights, TheRenderWorldReceivesTheParsedLightAtTheFirstPresent) {
    StartTinyMap();
    auto* light = SpawnClass<zkLight>({{"origin", "10 0 0"}, {"light", "200"}, {"_color", "0.5 0.5 0.5"}});
    // -1 means the light has no definition in the render world yet. Spawning alone parses the
    // keys; the first frame adds the definition and gives the light its handle.
    EXPECT_EQ(light->GetLightHandle(), -1);
    Frame();
    ASSERT_GE(light->GetLightHandle(), 0);
    const renderLightParms_t& pushed = renderWorld.lightDefs.at(light->GetLightHandle());
    // A single number in the "light" key is used as the radius on all three axes, so "200" becomes
    // 200 200 200.
    EXPECT_EQ(pushed.radiusExtents, zkVec3(200, 200, 200));
    EXPECT_EQ(pushed.origin, zkVec3(10, 0, 0));
    EXPECT_EQ(pushed.materialParms[1], 0.5f);
    // No frame runs between the event and the check, so setRadius has to push the changed light to
    // the render world within the call. The same holds for Off below.
    light->ProcessEvent(Event("setRadius"), 64.0f);
    EXPECT_EQ(renderWorld.lightDefs.at(light->GetLightHandle()).radiusExtents, zkVec3(64, 64, 64));
    light->ProcessEvent(Event("Off"));
    EXPECT_EQ(renderWorld.lightDefs.at(light->GetLightHandle()).materialParms[0], 0.0f);
    // The handle is copied first because the light cannot be asked for it after the delete.
    // Destroying the light must free its render world definition, or the light would go on shining
    // without an owner.
    const int handle = light->GetLightHandle();
    delete light;
    EXPECT_EQ(renderWorld.lightDefCalls.back(), "free " + std::to_string(handle));
}

// The two lights differ in their "light" radius, 128 against 300, so a radius of 128 on the client
// can come only from the snapshot and not from the client's own keys.
TEST_F(Lights, ASnapshotKeepsTheLevelTheServerSent) {
    StartTinyMap();
    auto* server = SpawnClass<zkLight>({{"levels", "3"}, {"_color", "1 0.5 0"}, {"light", "128"}});
    auto* client = SpawnClass<zkLight>({{"levels", "3"}, {"_color", "1 0.5 0"}, {"light", "300"}});
    // Without a "count" key a single activation steps one level down, here from 3 to 2.
    server->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    ASSERT_EQ(server->GetCurrentLevel(), 2);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetCurrentLevel(), 2) << "two of three, not full";
    // Full red is 1, so level 2 of 3 gives 2/3. The tolerance is one step of an 8-bit colour
    // channel, and 2/3 itself falls on step 170 of 255.
    EXPECT_NEAR(Red(client), 2.0f / 3.0f, 1.0f / 255.0f);
    EXPECT_NEAR(client->GetLightParms().radiusExtents.x, 128.0f, 0.5f);
    server->ProcessEvent(Event("Off"));
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetCurrentLevel(), 0);
    EXPECT_EQ(Red(client), 0.0f);
}

// A map's time offset and state parameters far past their fields are sent held at the fields' ends.
TEST_F(Lights, ASnapshotHoldsParametersPastTheirFieldsAtTheFieldsEnds) {
    StartTinyMap();
    // Parameter 4 travels in a signed 32-bit range and parameter 7 in a signed 16-bit one. Values
    // beyond these are held at the nearest end, and fractions are cut toward zero, so -12.75
    // arrives as -12 and not -13. INT32_MAX has no exact float, hence the cast, which gives
    // 2147483648.
    const struct {
        const char* timeOffset;
        const char* state;
        float sentTimeOffset;
        float sentState;
    } cases[] = {
        {"1e12", "1e12", static_cast<float>(INT32_MAX), 32767.0f},
        {"-1e12", "-1e12", static_cast<float>(INT32_MIN), -32768.0f},
        {"-12.75", "-3.5", -12.0f, -3.0f},
    };
    for (const auto& c : cases) {
        auto* server = SpawnClass<zkLight>({{"shaderParm4", c.timeOffset}, {"shaderParm7", c.state}});
        // The client spawns with neither key, so what it holds after the snapshot is what the
        // server's light sent.
        auto* client = SpawnClass<zkLight>({});
        CarrySnapshot(*server, *client);
        EXPECT_EQ(client->GetLightParms().materialParms[4], c.sentTimeOffset) << c.timeOffset;
        EXPECT_EQ(client->GetLightParms().materialParms[7], c.sentState) << c.state;
    }
}

// The light has neither a model nor "health", yet the event still breaks it: parameter 7 becomes 1
// and it takes no damage afterwards.
TEST_F(Lights, AClientBreaksOnTheNetEventWithoutDamagingAround) {
    StartTinyMap();
    auto* light = SpawnClass<zkLight>({{"def_damage", "damage_generic"}});
    unsigned char storage[8];
    zkBitMsg msg;
    // Nothing is written to the message. The event number alone tells the client to break the
    // light, and the handler returns true to say that it took the event.
    msg.Init(storage, sizeof(storage));
    EXPECT_TRUE(light->ClientReceiveEvent(zkLight::EVENT_BECOMEBROKEN, gameLocal.time, msg));
    EXPECT_EQ(light->GetLightParms().materialParms[7], 1.0f);
    EXPECT_FALSE(light->entityFlags.takedamage);
}

TEST_F(Lights, ALightComesBackFromASaveMidFadeAndAHostileLevelFailsTheLoad) {
    StartTinyMap();
    // Seven levels and one activation leave level 6. That makes the saved pair 7, 6, which the
    // second half of the test looks for in the raw bytes.
    auto* light = SpawnClass<zkLight>({{"name", "porch"}, {"levels", "7"}, {"_color", "1 1 1"}, {"neverDormant", "1"}});
    light->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    light->ProcessEvent(Event("fadeOutLight"), 1.0f);
    // Lets the fade move on from its start, so the save holds a light in the middle of a fade and
    // the colour compared after the load is an intermediate one.
    Frame();
    const float red = Red(light);
    const std::string saved = Save();
    ASSERT_EQ(LoadError(saved), "");
    // The load builds its own entities, so the light is found again by name and the pointer from
    // before the load is not used any more.
    auto* back = static_cast<zkLight*>(gameLocal.FindEntity("porch"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLevels(), 7);
    EXPECT_EQ(back->GetCurrentLevel(), 6);
    EXPECT_FLOAT_EQ(Red(back), red);
    EXPECT_TRUE(back->IsFading());
    // 1100 ms covers the whole one-second fade, however much of it had already run when the game
    // was saved.
    RunUntil(gameLocal.time + 1100);
    EXPECT_EQ(Red(back), 0.0f) << "the restored fade runs to its end";

    // levels 7 and currentLevel 6 side by side: a level above the count is refused.
    const int fields[2] = {7, 6};
    // The save is searched for the eight bytes of both ints as they lie in memory. This works
    // because the light writes the two values next to each other.
    const size_t at = saved.find(std::string(reinterpret_cast<const char*>(fields), sizeof(fields)));
    ASSERT_NE(at, std::string::npos);
    std::string hostile = saved;
    const int tooHigh = 9;
    // Four bytes past the match is the second int, the current level. It is overwritten with one
    // of the same size, so the rest of the save keeps its place and the load gets as far as the
    // level check.
    hostile.replace(at + 4, 4, reinterpret_cast<const char*>(&tooHigh), 4);
    const std::string error = LoadError(hostile);
    EXPECT_NE(error.find("light 'porch' has level 9 of 7"), std::string::npos) << error;
}

// The patched start time is so far back that the length of the fade no longer fits an int. With an
// end near 1500, the distance from INT32_MIN is about 2147485148, above the largest int,
// 2147483647.
TEST_F(Lights, AFadeFromADamagedSaveWithTimesAnIntApartStillRunsToItsEnd) {
    StartTinyMap();
    auto* light = SpawnClass<zkLight>({{"name", "porch"}, {"_color", "1 1 1"}, {"neverDormant", "1"}});
    RunUntil(500);
    light->ProcessEvent(Event("fadeOutLight"), 1.0f);
    // No frame has run since the event, so the game time is still the start of the fade and its
    // end is 1000 ms later. The save stores the two side by side.
    const int times[2] = {gameLocal.time, gameLocal.time + 1000};
    std::string saved = Save();
    const size_t at = saved.find(std::string(reinterpret_cast<const char*>(times), sizeof(times)));
    ASSERT_NE(at, std::string::npos);
    const int farBack = INT32_MIN;
    saved.replace(at, 4, reinterpret_cast<const char*>(&farBack), 4);
    ASSERT_EQ(LoadError(saved), "");
    auto* back = static_cast<zkLight*>(gameLocal.FindEntity("porch"));
    ASSERT_NE(back, nullptr);
    // One frame after the load the fade must still be running: the huge distance from its start
    // must not be taken for a finished fade.
    Frame();
    EXPECT_TRUE(back->IsFading());
    RunUntil(gameLocal.time + 1100);
    EXPECT_EQ(Red(back), 0.0f) << "the fade still ends";
    EXPECT_FALSE(back->IsFading());
}

TEST_F(Lights, TheModulesEditObjectStartsTheMaterialAtTheGameTime) {
    StartTinyMap();
    // The game time must be well past zero here, or the expected offset could not be told from a
    // parameter that was never set.
    RunUntil(2500);
    zkDict args;
    args.Set("light", "64");
    renderLightParms_t light;
    gameEditLocal.SpawnArgsToRenderLight(&args, &light);
    EXPECT_EQ(light.radiusExtents, zkVec3(64, 64, 64));
    // Parameter 4 is the negated game time in seconds, about -2.5 here. Added to the material's
    // clock it makes an animated material begin at zero when the light is made.
    EXPECT_EQ(light.materialParms[4], -static_cast<float>(gameLocal.time) / 1000.0f);
    EXPECT_NE(light.materialParms[4], 0.0f);
}

// The shadow model is found by the light's name behind the prefix "_prelight_". A light without
// such a model, like the shed, simply has none.
TEST_F(Lights, ANamedLightTakesItsShadowModelAndALoadWithoutItWarnsOrStopsADeveloper) {
    StartTinyMap();
    ScopedModels models;
    const auto* shadow = models.Add("_prelight_porch");
    auto* porch = SpawnClass<zkLight>({{"name", "porch"}});
    auto* shed = SpawnClass<zkLight>({{"name", "shed"}});
    EXPECT_EQ(porch->GetLightParms().prelightModel, shadow);
    EXPECT_EQ(shed->GetLightParms().prelightModel, nullptr);
    const std::string saved = Save();
    ASSERT_EQ(LoadError(saved), "");
    auto* back = static_cast<zkLight*>(gameLocal.FindEntity("porch"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLightParms().prelightModel, shadow) << "found again at the restore";

    // Hiding the model makes the lookup at the next restore fail, although the save was written
    // while the model was there. The same save is loaded twice below, once for each value of the
    // cvar.
    models.Hide("_prelight_porch");
    const char* missing = "zkLight::Restore: prelightModel '_prelight_porch' not found";
    {
        // The inner block ends the life of this value before the other one is set, so the two
        // scoped changes do not overlap. With developer 0 the load succeeds with a warning and the
        // light comes back without a shadow model.
        ScopedCVarValue quiet(developer, 0);
        ASSERT_EQ(LoadError(saved), "");
        EXPECT_NE(TestHost().common.warnings.back().find(missing), std::string::npos);
        auto* without = static_cast<zkLight*>(gameLocal.FindEntity("porch"));
        ASSERT_NE(without, nullptr);
        EXPECT_EQ(without->GetLightParms().prelightModel, nullptr);
        Frame();
    }
    ScopedCVarValue loud(developer, 1);
    // With developer 1 the same missing model makes the load itself fail, and the message is now
    // the load's error.
    EXPECT_NE(LoadError(saved).find(missing), std::string::npos);
}

// Lights whose sound plays on emitters the test can see.
class SoundingLights : public MapLogicTest {
protected:
    // The declarations are replaced after StartGame and before the map is loaded, so the map and
    // its lights look up their sound shaders and definitions here. Passing `sounds` to the map is
    // what makes the emitters ones the test can inspect.
    void StartWithSounds() {
        StartGame();
        shaders.existing = {"machine_hum"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }
    // The fixture is torn down while the global still points at the declarations the map was
    // loaded with. The global goes back to the fixture's own afterwards, before `shaders` is
    // destroyed with this object.
    void TearDown() override {
        MapLogicTest::TearDown();
        declManager = &decls;
    }

    SoundShaderDecls shaders;
    PlayingSoundWorld sounds;
};

TEST_F(SoundingLights, ALightWithASoundLendsItsEmitterToTheLightsItTargets) {
    StartWithSounds();
    // Targets are named before the lights that target them spawn, as a map's are collected after all spawned.
    auto* candle = SpawnClass<zkLight>({{"name", "candle"}, {"s_shader", "machine_hum"}});
    SpawnTarget("plain");
    // One target is a light and the other a plain entity, so lending must pass over targets that
    // are not lights.
    auto* chandelier = SpawnClass<zkLight>(
        {{"name", "chandelier"}, {"s_shader", "machine_hum"}, {"target", "candle"}, {"target1", "plain"}});
    // The opposite case: the targeting light has no sound, so the wick must keep its own emitter
    // and gain no parent.
    auto* wick = SpawnClass<zkLight>({{"name", "wick"}, {"s_shader", "machine_hum"}});
    auto* silent = SpawnClass<zkLight>({{"name", "silent"}, {"target", "wick"}});
    ASSERT_NE(chandelier->GetSoundEmitter(), nullptr);
    ASSERT_NE(candle->GetSoundEmitter(), nullptr);
    Frame();
    EXPECT_EQ(candle->GetParentLight(), chandelier);
    EXPECT_EQ(candle->GetSoundEmitter(), nullptr) << "its own emitter is freed";
    Frame();  // the borrowing light shows the lent emitter from its next present
    EXPECT_EQ(candle->GetLightParms().soundEmitter, chandelier->GetSoundEmitter());
    EXPECT_EQ(candle->GetRenderEntity()->soundEmitter, chandelier->GetSoundEmitter());
    ASSERT_GE(candle->GetLightHandle(), 0);
    // The render world's copy is checked too, since it is updated separately from the light's own
    // parameters.
    EXPECT_EQ(renderWorld.lightDefs.at(candle->GetLightHandle()).soundEmitter, chandelier->GetSoundEmitter());
    EXPECT_EQ(silent->GetSoundEmitter(), nullptr);
    EXPECT_EQ(wick->GetParentLight(), nullptr) << "a light without a sound lends nothing";
    EXPECT_EQ(wick->GetLightParms().soundEmitter, wick->GetSoundEmitter());
}

TEST_F(SoundingLights, SwitchingOffSilencesThePlayingSoundAndSwitchingOnStartsItAgain) {
    StartWithSounds();
    auto* hum = SpawnClass<zkLight>({{"name", "hum"}, {"s_shader", "machine_hum"}});
    auto* waiting = SpawnClass<zkLight>({{"name", "waiting"}, {"s_shader", "machine_hum"}, {"s_waitfortrigger", "1"}});
    Frame();
    auto* emitter = static_cast<PlayingEmitter*>(hum->GetSoundEmitter());
    ASSERT_NE(emitter, nullptr);
    ASSERT_TRUE(emitter->playing) << "a sound that waits for no trigger starts with the light";
    hum->Off();
    EXPECT_FALSE(emitter->playing);
    // Starts are counted from here, so the checks do not depend on how often the sound was started
    // while the map came up.
    const int startsWhileOff = emitter->starts;
    hum->On();
    EXPECT_TRUE(emitter->playing) << "the sound the switch stopped comes back";
    EXPECT_EQ(emitter->starts, startsWhileOff + 1);
    hum->On();
    EXPECT_EQ(emitter->starts, startsWhileOff + 1) << "a light already on with its sound starts no second one";

    // Set by hand to stand for a sound that ran out. The light restarts a sound on On only if its
    // last Off actually stopped one.
    emitter->playing = false;  // the sound ended by itself
    hum->Off();
    hum->On();
    EXPECT_FALSE(emitter->playing) << "switching off stopped nothing, so switching on restarts nothing";

    // The emitter is fetched at each call because the waiting light may have none before it is
    // switched on; a missing emitter counts as not playing.
    const auto waitingPlays = [&] {
        const auto* waitingEmitter = static_cast<const PlayingEmitter*>(waiting->GetSoundEmitter());
        return waitingEmitter != nullptr && waitingEmitter->playing;
    };
    EXPECT_FALSE(waitingPlays());
    waiting->On();
    EXPECT_TRUE(waitingPlays()) << "a sound waiting for a trigger starts when the light is switched on";
}

}  // namespace
