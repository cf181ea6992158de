// The game's lights: the alternate mode's shader parms on model and light,
// the emitter a sounding light lends every entity it targets, and the alarm
// light that rings on any activation and is silenced only by a player; the
// lamp figure that owns its light, hurt only at the light's joint.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/world/GameLights.h"
#include "game/specific/player/Player.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/PlayingSound.h"

namespace {

// An alarm light that records the sounds it starts and stops instead of playing them.
class SpyAlarm : public wqAlarmLight {
    // Matched by ZK_CLASS_DECLARATION further down, which names wqAlarmLight as the parent, so
    // SpyAlarm can go through SpawnClass like any game class.
    ZK_CLASS_PROTOTYPE(SpyAlarm)

public:
    // Each start becomes one line of text: channel 4 broadcast gives "start snd_alarm@4 b", and
    // without broadcast the " b" is left off. The unnamed third argument is not recorded.
    bool StartSound(const char* soundName, int channel, int, bool broadcast, int* length) override {
        // A caller may pass null when it does not want the length. Otherwise 0 is written, so it
        // does not go on with an unset number.
        if (length != nullptr) {
            *length = 0;
        }
        calls.push_back(std::string("start ") + soundName + "@" + std::to_string(channel) + (broadcast ? " b" : ""));
        // Reports success, so the alarm carries on as if the sound were playing.
        return true;
    }
    // Written in the same form as a start but without a name, since a stop is given only its
    // channel: "stop @4 b".
    void StopSound(int channel, bool broadcast) override {
        calls.push_back("stop @" + std::to_string(channel) + (broadcast ? " b" : ""));
    }

    // Kept in call order. A test that checks single steps has to clear it before each of them.
    std::vector<std::string> calls;
};

}  // namespace

// No events stand between the two macros, so SpyAlarm adds none of its own and EV_Activate reaches
// the handler it inherits. The unnamed namespace is closed around the declaration and opened again
// after it.
ZK_CLASS_DECLARATION(wqAlarmLight, SpyAlarm)
ZK_END_CLASS

namespace {

class GameLights : public MapLogicTest {
protected:
    // The drawn model and the light it casts hold separate parm arrays. A change made to one alone
    // would leave the two out of step, so the tests read both.
    static float ModelParm(zkLight* light, int index) { return light->GetRenderEntity()->materialParms[index]; }
    static float LightParm(const zkLight* light, int index) { return light->GetLightParms().materialParms[index]; }
};

TEST_F(GameLights, TheAlternateModeSetsParm7AndRestartsTheTimeOnModelAndLight) {
    StartTinyMap();
    auto* light = SpawnClass<wqLight>({{"_color", "1 1 1"}});
    // Moves the clock off zero. At time 0 the offset would be 0 as well, and a parm 4 that was
    // never written could pass for a restarted one.
    RunUntil(480);
    light->ProcessEvent(&EV_WqStartAltMode);
    // Minus the current time in seconds, so a shader that adds it to the game time starts again
    // from zero: at 480 ms it is -0.48.
    const float offset = -(gameLocal.time * 0.001f);
    EXPECT_NE(offset, 0.0f);
    // Parm 4 takes the time offset and parm 7 the switch value 1, on the model and on the light
    // alike.
    for (int parm : {4, 7}) {
        const float expected = parm == 4 ? offset : 1.0f;
        EXPECT_FLOAT_EQ(ModelParm(light, parm), expected) << parm;
        EXPECT_FLOAT_EQ(LightParm(light, parm), expected) << parm;
    }
}

TEST_F(GameLights, ARingingAlarmIsSilencedByAPlayerOnly) {
    StartTinyMap();
    auto* alarm = SpawnClass<SpyAlarm>({{"snd_alarm", "alarm_loop"}});
    // The state before any activation: silent, with parm 6 at 1 and parm 7 at 0. The first row of
    // the table below has to raise parm 7.
    EXPECT_FALSE(alarm->IsRinging());
    EXPECT_EQ(ModelParm(alarm, 6), 1.0f);
    EXPECT_EQ(ModelParm(alarm, 7), 0.0f);
    EXPECT_EQ(LightParm(alarm, 6), 1.0f);
    EXPECT_EQ(LightParm(alarm, 7), 0.0f);
    gameLocal.SpawnPlayer(0);
    // The player spawned as number 0 sits in entity slot 0. Its type is asserted first, because
    // the silencing row proves nothing with another kind of entity.
    zkEntity* player = gameLocal.entities[0];
    ASSERT_TRUE(player != nullptr && player->IsType(wqPlayer::Type));
    auto* trigger = SpawnTarget("alarm_trigger");
    // The rows run in order on one alarm, each starting from the state the row before left. A
    // second activation while ringing starts no second sound. The player's row stops it and drops
    // parm 6 to 0 while parm 7 stays 1, and the last row shows that a silenced alarm can ring
    // again, even without an activator.
    const struct {
        zkEntity* activator;
        bool ringing;
        float parm6;
        float parm7;
        const char* sound;
    } steps[] = {
        {trigger, true, 1.0f, 1.0f, "start snd_alarm@4 b"},
        {trigger, true, 1.0f, 1.0f, nullptr},
        {nullptr, true, 1.0f, 1.0f, nullptr},
        {player, false, 0.0f, 1.0f, "stop @4 b"},
        {nullptr, true, 1.0f, 1.0f, "start snd_alarm@4 b"},
    };
    for (const auto& step : steps) {
        // Drops the calls of earlier rows, so the comparison below sees this activation alone.
        alarm->calls.clear();
        alarm->ProcessEvent(&EV_Activate, step.activator);
        EXPECT_EQ(alarm->IsRinging(), step.ringing);
        EXPECT_EQ(ModelParm(alarm, 6), step.parm6);
        EXPECT_EQ(ModelParm(alarm, 7), step.parm7);
        EXPECT_EQ(LightParm(alarm, 6), step.parm6);
        EXPECT_EQ(LightParm(alarm, 7), step.parm7);
        // A null sound stands for an empty list, so a needless restart or stop fails the row too.
        EXPECT_EQ(alarm->calls, step.sound != nullptr ? std::vector<std::string>{step.sound}
                                                      : std::vector<std::string>{});
    }
}

TEST_F(GameLights, TheAlarmTakesNoDamageAndKeepsRingingThroughASave) {
    StartTinyMap();
    auto* alarm = SpawnClass<SpyAlarm>({});
    EXPECT_FALSE(alarm->entityFlags.takedamage);
    // The cast gives the null an entity pointer's type, which the event's argument needs. An alarm
    // rings without an activator as well.
    alarm->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    zkFile_Memory file("save");
    {
        // The inner scope ends the save object before its bytes are read back.
        zkSaveGame savefile(&file);
        alarm->Save(&savefile);
        savefile.Close();
    }
    // A new alarm starts out silent, so its ringing after Restore can only have come from the
    // save.
    auto* restored = SpawnClass<SpyAlarm>({});
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    restored->Restore(&restoring);
    // Nothing left over means Restore read as many bytes as Save wrote. Were the two to differ,
    // whatever follows in a real save would be read from the wrong place.
    EXPECT_EQ(restoring.BytesLeft(), 0);
    EXPECT_TRUE(restored->IsRinging());
}

class SoundingGameLights : public GameLights {
protected:
    // The order matters: the declarations must be complete and declManager must point at them
    // before InitFromMap, so that the map and the entities spawned later find "machine_hum".
    void StartWithSounds() {
        StartGame();
        shaders.existing = {"machine_hum"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }
    // The base tears down while declManager still points at shaders. Only then does the global go
    // back to decls, since shaders dies with this fixture and would leave it dangling.
    void TearDown() override {
        GameLights::TearDown();
        declManager = &decls;
    }

    SoundShaderDecls shaders;
    // Handed to InitFromMap as the game's sound world, which gives the entities emitters to
    // compare.
    PlayingSoundWorld sounds;
};

TEST_F(SoundingGameLights, ASoundingLightLendsItsEmitterToEveryTargetAndASilentOneToNone) {
    StartWithSounds();
    // Both targets have a sound of their own, so a borrowed emitter can be told from one they
    // started with.
    auto* candle = SpawnClass<zkLight>({{"name", "hall_candle"}, {"s_shader", "machine_hum"}});
    auto* plain = SpawnClass<RecordingTarget>({{"name", "hall_plain"}, {"s_shader", "machine_hum"}});
    auto* lamp = SpawnClass<wqLight>(
        {{"name", "hall_lamp"}, {"s_shader", "machine_hum"}, {"target", "hall_candle"}, {"target1", "hall_plain"}});
    auto* silentTarget = SpawnClass<RecordingTarget>({{"name", "hall_quiet"}, {"s_shader", "machine_hum"}});
    // Has a target but no s_shader, so it has no emitter to lend.
    auto* silent = SpawnClass<wqLight>({{"name", "hall_silent"}, {"target", "hall_quiet"}});
    ASSERT_NE(lamp->GetSoundEmitter(), nullptr);
    ASSERT_NE(plain->GetSoundEmitter(), nullptr);
    // Remembered to show later that the very same emitter is kept, not merely that there is one.
    zkSoundEmitter* quietEmitter = silentTarget->GetSoundEmitter();
    ASSERT_NE(quietEmitter, nullptr);
    // The lending happens within this frame: plain still has its own emitter in the assertions
    // above and has lost it in those below.
    Frame();
    EXPECT_EQ(candle->GetParentLight(), lamp);
    EXPECT_EQ(plain->GetSoundEmitter(), nullptr) << "its own emitter is freed";
    // The lamp's emitter is only borrowed: it shows on the render entity, while GetSoundEmitter,
    // which gives the entity's own, stays null.
    EXPECT_EQ(plain->GetRenderEntity()->soundEmitter, lamp->GetSoundEmitter());
    EXPECT_EQ(silentTarget->GetSoundEmitter(), quietEmitter) << "a light without a sound lends nothing";
    // Asks the silent light to hand out its handles once more, and the target's emitter must still
    // be untouched.
    silent->ProcessEvent(&EV_WqResetTargetHandles);
    EXPECT_EQ(silentTarget->GetSoundEmitter(), quietEmitter);
}

// A lamp on the three-joint figure ("origin", "body", "head") with its light hung on "head".
class LightFixtures : public GameLights {
protected:
    // The shaders and the damage definition are filled in before assets.Install, and all of it
    // stands before the game starts and the map loads.
    void SetUp() override {
        GameLights::SetUp();
        shaders.existing = {"machine_hum"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        shaders.AddDefinitions("entityDef damage_lamp { \"damage\" \"5\" }");
        assets.Install();
        // The skin that SpawnLamp names as skin_destroyed has to be known here, or the lamp could
        // not change to it when killed.
        assets.decls.skins["skins/lamp_broken"] = 1;
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }
    // The saved world and the assets go before the base teardown, and declManager is set back last
    // because shaders is about to be destroyed.
    void TearDown() override {
        saveGameWorld = {};
        assets.Remove();
        GameLights::TearDown();
        declManager = &decls;
    }

    // Extra keys come after the defaults and win over them: with health "100" a hit of 5 leaves
    // 95. The default health of 5 equals the damage of damage_lamp, so one hit kills a plain lamp.
    wqLightFixture* SpawnLamp(const Keys& extra = {}) {
        Keys keys = {{"name", "desk_lamp"},   {"model", "figure"}, {"articulatedFigure", "figure"},
                     {"health", "5"},    {"skin_destroyed", "skins/lamp_broken"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnClass<wqLightFixture>(keys);
    }
    // The light is an entity of its own, bound to the lamp after both have spawned. The lamp is
    // not told of it and finds it by its own search, so call Settle before relying on GetLight.
    zkLight* HangLight(wqLightFixture* lamp, const Keys& keys) {
        auto* light = SpawnClass<zkLight>(keys);
        light->Bind(lamp, true);
        return light;
    }
    // Runs past the fixture's 10 ms search for its light.
    void Settle() { RunUntil(gameLocal.time + 32); }

    SoundShaderDecls shaders;
    PlayingSoundWorld sounds;
    // Given the address of shaders, which is declared above it and so is built earlier and
    // destroyed later.
    figuretest::FigureAssets assets{&shaders};
};

TEST_F(LightFixtures, TheLampTakesItsLightsColourAndJointAndShieldsTheLight) {
    wqLightFixture* lamp = SpawnLamp();
    zkLight* light = HangLight(lamp, {{"name", "bulb"}, {"bindToJoint", "head"}, {"_color", "0.5 0.25 1"}});
    EXPECT_EQ(lamp->GetLight(), nullptr) << "found only after 10 ms";
    Settle();
    EXPECT_EQ(lamp->GetLight(), light);
    // The joint comes from the light's bindToJoint key; the lamp itself names none.
    EXPECT_EQ(lamp->GetLightJoint(), lamp->animator.GetJointHandle("head"));
    // -1 means no joint. Without this check the line above would also pass if "head" were found on
    // neither side.
    EXPECT_NE(lamp->GetLightJoint(), -1);
    // The light cannot be hurt by itself; damage goes through the lamp.
    EXPECT_FALSE(light->entityFlags.takedamage);
    zkVec3 colour;
    lamp->GetColorVec3(colour);
    EXPECT_TRUE(colour.Compare(zkVec3(0.5f, 0.25f, 1.0f), 1e-5f)) << colour.ToString(3);
}

TEST_F(LightFixtures, OnlyAHitAtTheLightsJointOrAnywhereHurtsTheLamp) {
    wqLightFixture* lamp = SpawnLamp({{"health", "100"}});
    HangLight(lamp, {{"name", "bulb"}, {"bindToJoint", "head"}});
    Settle();
    const int head = lamp->GetLightJoint();
    // Health carries over from row to row: 100 falls to 95 at the joint and to 90 for location -1,
    // stays at 90 for joints 0 and 1, then falls to 85 at the joint again.
    const struct {
        int location;
        int healthAfter;
    } hits[] = {{head, 95}, {-1, 90}, {0, 90}, {1, 90}, {head, 85}};
    for (const auto& hit : hits) {
        lamp->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_lamp", 1.0f, hit.location);
        EXPECT_EQ(lamp->health, hit.healthAfter) << "location " << hit.location;
    }
}

TEST_F(LightFixtures, ALampWithoutAJointOrWithoutALightTakesNoDamage) {
    wqLightFixture* jointless = SpawnLamp({{"name", "jointless"}, {"health", "100"}});
    // Without bindToJoint the light is still found, but it gives the lamp no joint.
    HangLight(jointless, {{"name", "loose_bulb"}});
    wqLightFixture* dark = SpawnLamp({{"name", "dark"}, {"health", "100"}});
    Settle();
    EXPECT_NE(jointless->GetLight(), nullptr);
    EXPECT_EQ(dark->GetLight(), nullptr);
    for (wqLightFixture* lamp : {jointless, dark}) {
        EXPECT_EQ(lamp->GetLightJoint(), -1);
        // Location -1 hurts a lamp that has a joint. Here it does nothing, although it equals the
        // -1 that GetLightJoint returns.
        for (int location : {-1, 0, 2}) {
            lamp->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_lamp", 1.0f, location);
        }
        EXPECT_EQ(lamp->health, 100) << lamp->GetName();
    }
}

TEST_F(LightFixtures, KillingTheLampBreaksItsLightAndTakesTheDestroyedSkin) {
    wqLightFixture* lamp = SpawnLamp();
    zkLight* light = HangLight(lamp, {{"name", "bulb"}, {"bindToJoint", "head"}});
    Settle();
    // A clock well past zero makes the time offset in parm 4 differ from an untouched 0.
    RunUntil(480);
    EXPECT_EQ(light->GetLightParms().materialParms[7], 0.0f);
    // Health 5 less damage 5 leaves 0, which is enough to kill.
    lamp->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_lamp", 1.0f, lamp->GetLightJoint());
    EXPECT_LE(lamp->health, 0);
    EXPECT_EQ(light->GetLightParms().materialParms[7], 1.0f) << "the light is broken";
    // Needed beside the next line, where two null skins would compare equal.
    EXPECT_NE(lamp->GetSkin(), nullptr);
    EXPECT_EQ(lamp->GetSkin(), declManager->FindSkin("skins/lamp_broken", false));
    EXPECT_FLOAT_EQ(lamp->GetRenderEntity()->materialParms[7], 1.0f);
    // No frame runs after the hit, so gameLocal.time is still the moment of death that the offset
    // was taken from.
    EXPECT_FLOAT_EQ(lamp->GetRenderEntity()->materialParms[4], -(gameLocal.time * 0.001f));
    EXPECT_NE(gameLocal.time, 0);
}

TEST_F(LightFixtures, AnUnboundLightKeepsItsOwnSoundAndSurvivesTheLampsDeath) {
    wqLightFixture* lamp = SpawnLamp();
    zkLight* light = HangLight(lamp, {{"name", "bulb"}, {"bindToJoint", "head"}});
    const zkSoundShader* hum = shaders.FindSoundShader("machine_hum", false);
    // Lamp and light each start a sound, so the emitter on the render entity tells whose is in
    // use.
    light->StartSoundShader(hum, 0, 0, false, nullptr);
    lamp->StartSoundShader(hum, 0, 0, false, nullptr);
    Settle();
    ASSERT_NE(lamp->GetSoundEmitter(), nullptr);
    ASSERT_NE(light->GetSoundEmitter(), nullptr);
    // THINK_PRESENT is set first so that the direct call below has something to present; the
    // render entity is then refreshed without running a frame.
    lamp->BecomeActive(THINK_PRESENT);
    lamp->PresentRenderEntity();
    EXPECT_EQ(lamp->GetRenderEntity()->soundEmitter, light->GetSoundEmitter()) << "the hanging light's sound";
    // The lamp has to notice the loss of its light at the next present and fall back to its own
    // emitter.
    light->Unbind();
    lamp->BecomeActive(THINK_PRESENT);
    lamp->PresentRenderEntity();
    EXPECT_EQ(lamp->GetRenderEntity()->soundEmitter, lamp->GetSoundEmitter()) << "its own once the light is loose";
    // The lamp still takes this hit after the light came loose, unlike one that never had a light.
    lamp->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_lamp", 1.0f, -1);
    EXPECT_LE(lamp->health, 0);
    EXPECT_EQ(light->GetLightParms().materialParms[7], 0.0f) << "a loose light is not broken";
    EXPECT_NE(lamp->GetSkin(), nullptr);
}

TEST_F(LightFixtures, HidingAndShowingTheLampSwitchesItsLightAndRemovingItRemovesTheLight) {
    wqLightFixture* lamp = SpawnLamp();
    zkLight* light = HangLight(lamp, {{"name", "bulb"}, {"bindToJoint", "head"}});
    Settle();
    // The light must be lit beforehand, or the level of 0 after hiding would prove nothing.
    ASSERT_GT(light->GetCurrentLevel(), 0);
    lamp->ProcessEvent(&EV_Hide);
    EXPECT_TRUE(lamp->IsHidden());
    EXPECT_EQ(light->GetCurrentLevel(), 0);
    lamp->ProcessEvent(&EV_Show);
    EXPECT_FALSE(lamp->IsHidden());
    EXPECT_GT(light->GetCurrentLevel(), 0);
    // The light outlives the delete itself and is gone after the next frame. It is looked up by
    // name because the light pointer must not be used past that frame.
    delete lamp;
    EXPECT_NE(gameLocal.FindEntity("bulb"), nullptr);
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("bulb"), nullptr) << "the light goes with its lamp";
}

TEST_F(LightFixtures, ALoadedSaveKeepsTheLampsLightAndJoint) {
    wqLightFixture* lamp = SpawnLamp({{"health", "100"}});
    HangLight(lamp, {{"name", "bulb"}, {"bindToJoint", "head"}});
    Settle();
    // Kept as a plain number, since the lamp it was read from does not outlast the load.
    const int joint = lamp->GetLightJoint();
    ASSERT_EQ(LoadError(Save()), "");
    // Entities are looked up by name again, as pointers from before the load are stale.
    auto* back = static_cast<wqLightFixture*>(gameLocal.FindEntity("desk_lamp"));
    ASSERT_TRUE(back != nullptr && back->IsType(wqLightFixture::Type));
    EXPECT_EQ(back->GetLight(), gameLocal.FindEntity("bulb"));
    EXPECT_EQ(back->GetLightJoint(), joint);
    Frame();
    back->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_lamp", 1.0f, joint);
    EXPECT_EQ(back->health, 95) << "the restored lamp is hurt at the restored joint";
}

}  // namespace
