// The game's lights: the alternate mode's shader parms on model and light,
// the emitter a sounding light lends every entity it targets, and the alarm
// light that rings on any activation and is silenced only by a player.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/GameEvents.h"
#include "game/specific/GameLights.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/PlayingSound.h"

namespace {

// An alarm light that records the sounds it starts and stops instead of playing them.
class SpyAlarm : public wqAlarmLight {
    ZK_CLASS_PROTOTYPE(SpyAlarm)

public:
    // Records one entry per start, such as "start snd_alarm@4 b": the sound key, the channel, and
    // " b" when broadcast. It returns true like a start that worked, and gives the length as 0
    // through a pointer that may be null.
    bool StartSound(const char* soundName, int channel, int, bool broadcast, int* length) override {
        if (length != nullptr) {
            *length = 0;
        }
        calls.push_back(std::string("start ") + soundName + "@" + std::to_string(channel) + (broadcast ? " b" : ""));
        return true;
    }
    void StopSound(int channel, bool broadcast) override {
        calls.push_back("stop @" + std::to_string(channel) + (broadcast ? " b" : ""));
    }

    std::vector<std::string> calls;
};

}  // namespace

// The class declaration ties SpyAlarm to wqAlarmLight, so events without a handler of its own run
// the alarm's code. That code then calls the two overrides above.
ZK_CLASS_DECLARATION(wqAlarmLight, SpyAlarm)
ZK_END_CLASS

namespace {

class GameLights : public MapLogicTest {
protected:
    // The parms live in two places, the model's render entity and the light's own parms. The tests
    // read both, because a change that reaches only one would leave model and light out of step.
    static float ModelParm(zkLight* light, int index) { return light->GetRenderEntity()->materialParms[index]; }
    static float LightParm(const zkLight* light, int index) { return light->GetLightParms().materialParms[index]; }
};

TEST_F(GameLights, TheAlternateModeSetsParm7AndRestartsTheTimeOnModelAndLight) {
    StartTinyMap();
    auto* light = SpawnClass<wqLight>({{"_color", "1 1 1"}});
    // The clock must have moved before the event. At time 0 the expected offset would be 0, and
    // the check could not tell a restarted time from an untouched parm.
    RunUntil(480);
    light->ProcessEvent(&EV_WqStartAltMode);
    // Read with no frame run since the event, so this is the time the light used. At 480 ms the
    // offset is -0.48.
    const float offset = -(gameLocal.time * 0.001f);
    EXPECT_NE(offset, 0.0f);
    for (int parm : {4, 7}) {
        const float expected = parm == 4 ? offset : 1.0f;
        EXPECT_FLOAT_EQ(ModelParm(light, parm), expected) << parm;
        EXPECT_FLOAT_EQ(LightParm(light, parm), expected) << parm;
    }
}

TEST_F(GameLights, ARingingAlarmIsSilencedByAPlayerOnly) {
    StartTinyMap();
    auto* alarm = SpawnClass<SpyAlarm>({{"snd_alarm", "alarm_loop"}});
    EXPECT_FALSE(alarm->IsRinging());
    EXPECT_EQ(ModelParm(alarm, 6), 1.0f);
    EXPECT_EQ(ModelParm(alarm, 7), 0.0f);
    EXPECT_EQ(LightParm(alarm, 6), 1.0f);
    EXPECT_EQ(LightParm(alarm, 7), 0.0f);
    gameLocal.SpawnPlayer(0);
    zkEntity* player = gameLocal.entities[0];
    ASSERT_TRUE(player != nullptr && player->IsType(wqPlayer::Type));
    auto* trigger = SpawnTarget("alarm_trigger");
    // The rows run in order on one alarm, and each starts from the state the row before left. A
    // second activation while ringing starts no second sound, and a null activator cannot silence
    // it. The player's activation stops channel 4 and drops parm 6 to 0, while parm 7 stays at 1.
    // The last row shows that a silenced alarm rings again, even without an activator.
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
        // Emptied before each activation, so the list compared below holds this step's calls
        // alone. A null sound in the row then means an empty list.
        alarm->calls.clear();
        alarm->ProcessEvent(&EV_Activate, step.activator);
        EXPECT_EQ(alarm->IsRinging(), step.ringing);
        EXPECT_EQ(ModelParm(alarm, 6), step.parm6);
        EXPECT_EQ(ModelParm(alarm, 7), step.parm7);
        EXPECT_EQ(LightParm(alarm, 6), step.parm6);
        EXPECT_EQ(LightParm(alarm, 7), step.parm7);
        EXPECT_EQ(alarm->calls, step.sound != nullptr ? std::vector<std::string>{step.sound}
                                                      : std::vector<std::string>{});
    }
}

TEST_F(GameLights, TheAlarmTakesNoDamageAndKeepsRingingThroughASave) {
    StartTinyMap();
    auto* alarm = SpawnClass<SpyAlarm>({});
    EXPECT_FALSE(alarm->entityFlags.takedamage);
    // The cast gives the event argument the entity pointer type; a bare nullptr has a type of its
    // own.
    alarm->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    zkFile_Memory file("save");
    {
        // The block ends the save before its bytes are read back below.
        zkSaveGame savefile(&file);
        alarm->Save(&savefile);
        savefile.Close();
    }
    auto* restored = SpawnClass<SpyAlarm>({});
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    restored->Restore(&restoring);
    // Restore must read exactly as many bytes as Save wrote. A field added to just one of them
    // shows up here as bytes left over or missing.
    EXPECT_EQ(restoring.BytesLeft(), 0);
    EXPECT_TRUE(restored->IsRinging());
}

class SoundingGameLights : public GameLights {
protected:
    void StartWithSounds() {
        StartGame();
        shaders.existing = {"machine_hum"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }
    // The base teardown runs while the shader table is still in place. The global pointer then
    // goes back to the fixture's usual table, since it must not outlive the shaders member it
    // points to.
    void TearDown() override {
        GameLights::TearDown();
        declManager = &decls;
    }

    SoundShaderDecls shaders;
    PlayingSoundWorld sounds;
};

TEST_F(SoundingGameLights, ASoundingLightLendsItsEmitterToEveryTargetAndASilentOneToNone) {
    StartWithSounds();
    auto* candle = SpawnClass<zkLight>({{"name", "hall_candle"}, {"s_shader", "machine_hum"}});
    auto* plain = SpawnClass<RecordingTarget>({{"name", "hall_plain"}, {"s_shader", "machine_hum"}});
    auto* lamp = SpawnClass<wqLight>(
        {{"name", "hall_lamp"}, {"s_shader", "machine_hum"}, {"target", "hall_candle"}, {"target1", "hall_plain"}});
    auto* silentTarget = SpawnClass<RecordingTarget>({{"name", "hall_quiet"}, {"s_shader", "machine_hum"}});
    auto* silent = SpawnClass<wqLight>({{"name", "hall_silent"}, {"target", "hall_quiet"}});
    ASSERT_NE(lamp->GetSoundEmitter(), nullptr);
    ASSERT_NE(plain->GetSoundEmitter(), nullptr);
    // Kept from before the frame, so the later checks compare identity: the same emitter, not
    // merely some emitter.
    zkSoundEmitter* quietEmitter = silentTarget->GetSoundEmitter();
    ASSERT_NE(quietEmitter, nullptr);
    // The hand-over happens in this frame. Before it the plain target still has its own emitter,
    // as asserted above; after it that emitter is gone and its render entity carries the lamp's.
    Frame();
    EXPECT_EQ(candle->GetParentLight(), lamp);
    EXPECT_EQ(plain->GetSoundEmitter(), nullptr) << "its own emitter is freed";
    EXPECT_EQ(plain->GetRenderEntity()->soundEmitter, lamp->GetSoundEmitter());
    EXPECT_EQ(silentTarget->GetSoundEmitter(), quietEmitter) << "a light without a sound lends nothing";
    // Sending the event by hand repeats the hand-over for the silent light, which must still leave
    // its target's emitter alone.
    silent->ProcessEvent(&EV_WqResetTargetHandles);
    EXPECT_EQ(silentTarget->GetSoundEmitter(), quietEmitter);
}

}  // namespace
