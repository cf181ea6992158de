// Force fields: the state sequence (on, fading out, off, clearing, fading
// in), an activation rate of 0 that never finishes, clearing pushes along
// the thinnest axis and giving up after its attempts, the shuttle field's
// fade and contents, loads, and snapshots that drop states out of range
// and values that are not finite.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/props/Moveable.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/doors/GameForceField.h"
#include "renderer/material/Material.h"
#include "tests/game/specific/doors/DoorFixture.h"

namespace {

class GameForceFields : public DoorWorld {
protected:
    wqForceField* SpawnField(Keys keys, const char* mins = "-32 -4 0", const char* maxs = "32 4 64") {
        keys.push_back({"mins", mins});
        keys.push_back({"maxs", maxs});
        keys.push_back({"neverDormant", "1"});
        keys.push_back({"snd_loop", "ff_loop"});
        keys.push_back({"snd_stop", "ff_stop"});
        keys.push_back({"snd_start", "ff_start"});
        keys.push_back({"snd_impulse", "ff_impulse"});
        return SpawnClass<wqForceField>(keys);
    }

    // Frames until the state is reached; the frames it took, or -1.
    int FramesUntilState(const wqForceField* field, int state, int limit = 200) {
        for (int frames = 0; frames <= limit; frames++) {
            if (field->GetState() == state) {
                return frames;
            }
            Frame();
        }
        return -1;
    }
};

TEST_F(GameForceFields, ASwitchedFieldFadesOutHidesClearsAndFadesBackIn) {
    wqForceField* field =
        SpawnField({{"name", "field"}, {"activationRate", "5"}, {"deactivationRate", "10"}, {"isSimpleBox", "1"}});
    EXPECT_EQ(field->GetState(), wqForceField::ON) << "a field starts on";
    EXPECT_EQ(field->GetPhysics()->GetContents(), wqForceField::SOLID_CONTENTS);
    EXPECT_EQ(Starts(field, "ff_loop", wqForceField::LOOP_CHANNEL), 1);
    Frame();
    Activate(field, nullptr);
    EXPECT_EQ(field->GetState(), wqForceField::FADING_OUT);
    EXPECT_EQ(Starts(field, "ff_stop", 0), 1);
    EXPECT_EQ(FramesUntilState(field, wqForceField::OFF), 7) << "1 - 7 x 0.16 reaches 0";
    EXPECT_TRUE(field->IsHidden());
    EXPECT_EQ(field->GetPhysics()->GetContents(), 0);
    EXPECT_FALSE(field->IsActive());

    Activate(field, nullptr);
    EXPECT_EQ(field->GetState(), wqForceField::CLEARING);
    EXPECT_EQ(FramesUntilState(field, wqForceField::FADING_IN), 1) << "nothing inside: solid at once";
    EXPECT_EQ(field->GetPhysics()->GetContents(), wqForceField::SOLID_CONTENTS);
    EXPECT_FALSE(field->IsHidden());
    EXPECT_EQ(Starts(field, "ff_start", 0), 1);
    EXPECT_GT(FramesUntilState(field, wqForceField::ON), 0);
    EXPECT_GE(Parm(field, 4), 1.0f);
    EXPECT_EQ(Starts(field, "ff_loop", wqForceField::LOOP_CHANNEL), 2);
    Frame();
    EXPECT_EQ(field->thinkFlags & THINK_TICKER, 0) << "an idle field stops ticking";
}

TEST_F(GameForceFields, AnActivationRateOfZeroStaysFadingInSolidButInvisible) {
    wqForceField* field = SpawnField({{"name", "field"}, {"deactivationRate", "100"}});
    Frame();
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::OFF), 1);
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::FADING_IN), 1);
    RunFor(5000);
    EXPECT_EQ(field->GetState(), wqForceField::FADING_IN);
    EXPECT_LE(Parm(field, 4), 0.0f);
    EXPECT_EQ(field->GetPhysics()->GetContents(), wqForceField::SOLID_CONTENTS);
}

TEST_F(GameForceFields, ThePushAxisIsTheThinnestAndATieKeepsTheEarlier) {
    const struct {
        const char* mins;
        const char* maxs;
        int axis;
    } cases[] = {
        {"-4 -32 0", "4 32 64", 0}, {"-32 -4 0", "32 4 64", 1}, {"-32 -32 0", "32 32 8", 2},
        {"-4 -4 0", "4 4 64", 0},   {"-32 -4 0", "32 4 8", 1},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        wqForceField* field = SpawnField({{"origin", zkVec3(x, 0, 0).ToString()}}, c.mins, c.maxs);
        x += 200.0f;
        EXPECT_EQ(field->PushAxis(), c.axis) << c.mins << " " << c.maxs;
    }
}

TEST_F(GameForceFields, ClearingPushesWhatIsInsideAndGivesUpAfterItsAttempts) {
    wqForceField* field = SpawnField({{"name", "field"}, {"deactivationRate", "100"}, {"applyImpulseAttempts", "3"},
                                      {"forceMagnitude", "0"}});
    Frame();
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::OFF), 1);
    auto* body = SpawnClass<RecordingTarget>({{"name", "stuck"}, {"origin", "0 0 32"}});
    GiveBox(body, zkBounds(zkVec3(-2, -2, -2), zkVec3(2, 2, 2)), CONTENTS_SOLID);
    Activate(field, nullptr);
    EXPECT_EQ(FramesUntilState(field, wqForceField::FADING_IN), 3) << "solid after the third push anyway";
    EXPECT_EQ(field->GetPushTicksLeft(), 0);
}

TEST_F(GameForceFields, AShuttleFieldBlocksOnlyWhileOnAndAZeroFadeSwitchesOnTheNextTick) {
    auto* field = SpawnClass<wqShuttleForceField>(
        {{"name", "shuttle"}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"}, {"fade_duration", "0.5"}, {"neverDormant", "1"}});
    EXPECT_EQ(field->GetState(), wqForceField::ON);
    EXPECT_EQ(field->GetPhysics()->GetContents(), wqShuttleForceField::BLOCKING_CONTENTS);
    Frame();
    Activate(field, nullptr);
    EXPECT_EQ(field->GetState(), wqForceField::FADING_OUT);
    RunFor(256);
    EXPECT_NEAR(Parm(field, 4), 0.5f, 0.04f);
    RunFor(300);
    EXPECT_EQ(field->GetState(), wqForceField::OFF);
    EXPECT_EQ(field->GetPhysics()->GetContents(), 0);

    auto* quick = SpawnClass<wqShuttleForceField>(
        {{"name", "quick"}, {"origin", "300 0 0"}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"}, {"neverDormant", "1"}});
    Activate(quick, nullptr);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), wqShuttleForceField::BLOCKING_CONTENTS) << "until the fade ends";
    Frame();
    EXPECT_EQ(quick->GetState(), wqForceField::OFF);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), 0);
    Activate(quick, nullptr);
    EXPECT_EQ(quick->GetState(), wqForceField::FADING_IN);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), 0) << "not blocking while it fades in";
    Frame();
    EXPECT_EQ(quick->GetState(), wqForceField::ON);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), wqShuttleForceField::BLOCKING_CONTENTS);
}

TEST_F(GameForceFields, AFieldSavedWhileFadingOutFinishesAfterALoad) {
    wqForceField* field =
        SpawnField({{"name", "field"}, {"deactivationRate", "2"}, {"isSimpleBox", "1"}, {"undamageFadeRate", "1"}});
    Frame();
    field->ApplyImpulse(nullptr, 0, zkVec3(0, 0, 32), zkVec3(0, 10, 0));
    Activate(field, nullptr);
    RunFor(160);
    const float level = Parm(field, 4);
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<wqForceField*>(gameLocal.FindEntity("field"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetState(), wqForceField::FADING_OUT);
    EXPECT_TRUE(back->IsFlaring());
    EXPECT_EQ(back->GetPhysics()->GetContents(), wqForceField::SOLID_CONTENTS) << "the simple box is its physics again";
    EXPECT_NEAR(Parm(back, 4), level, 1e-6f);
    RunFor(1000);
    EXPECT_EQ(back->GetState(), wqForceField::OFF);
    EXPECT_EQ(back->GetPhysics()->GetContents(), 0);
}

TEST_F(GameForceFields, SnapshotsRoundTripAndDropStatesOutOfRangeAndValuesThatAreNotFinite) {
    wqForceField* server = SpawnField({{"name", "server"}, {"deactivationRate", "3"}});
    wqForceField* client = SpawnField({{"name", "client"}, {"origin", "300 0 0"}});
    Frame();
    Activate(server, nullptr);
    RunFor(64);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetState(), wqForceField::FADING_OUT);
    EXPECT_EQ(Parm(client, 4), Parm(server, 4));

    ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
        client->GetPhysics()->WriteToSnapshot(msg);
        msg.WriteBits(1, 1);
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(FloatBits(std::nanf("")), 32);
        }
        msg.WriteBits(0, 32);
        msg.WriteBits(wqForceField::SOLID_CONTENTS, 32);
        msg.WriteBits(FloatBits(INFINITY), 32);
        msg.WriteBits(0, 32);
        msg.WriteBits(15, 4);
        msg.WriteBits(0, 1);
        msg.WriteBits(FloatBits(std::nanf("")), 32);
        msg.WriteBits(FloatBits(0.5f), 32);
    });
    EXPECT_EQ(client->GetState(), wqForceField::FADING_OUT) << "state 15 is dropped";
    EXPECT_TRUE(std::isfinite(client->GetGlowLevel()));
    EXPECT_TRUE(std::isfinite(Parm(client, 4)));
    EXPECT_EQ(Parm(client, 7), 0.5f);
    RunFor(500);
    EXPECT_TRUE(std::isfinite(Parm(client, 4)));

    auto* shuttle = SpawnClass<wqShuttleForceField>({{"name", "shuttle"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    ReadRawSnapshot(*shuttle, [&](zkBitMsgDelta& msg) {
        msg.WriteBits(0, 32);
        msg.WriteBits(0, 32);
        msg.WriteBits(0, 8);
        msg.WriteBits(FloatBits(std::nanf("")), 32);
        msg.WriteBits(FloatBits(INFINITY), 32);
        msg.WriteBits(FloatBits(0.0f), 32);
        msg.WriteBits(FloatBits(1.0f), 32);
        msg.WriteBits(FloatBits(1.0f), 32);
        msg.WriteBits(FloatBits(0.0f), 32);
    });
    EXPECT_EQ(shuttle->GetState(), wqForceField::ON) << "state 0 is not a shuttle field state";
    EXPECT_EQ(shuttle->GetPhysics()->GetContents(), 0);
    EXPECT_TRUE(std::isfinite(shuttle->GetFade().startTime));
    EXPECT_TRUE(std::isfinite(shuttle->GetFade().duration));
    Frame();
}

TEST_F(GameForceFields, SwitchingOffLetsStuckShotsGoAndSetsOffStickyGrenadesAFifthOfASecondLater) {
    wqForceField* field = SpawnField({{"name", "field"}, {"deactivationRate", "10"}, {"isSimpleBox", "1"}});
    auto* sticky = static_cast<zkProjectile*>(StuckShot("shot_sticky", field));
    auto* arrow = static_cast<zkProjectile*>(StuckShot("shot_arrow", field));
    Frame();
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::OFF), 7);
    EXPECT_EQ(sticky->GetBindMaster(), nullptr);
    EXPECT_EQ(arrow->GetBindMaster(), nullptr) << "an arrow is only let go";
    EXPECT_NE(sticky->GetState(), zkProjectile::EXPLODED);
    RunFor(150);
    EXPECT_NE(sticky->GetState(), zkProjectile::EXPLODED) << "not before 0.2 s";
    RunFor(100);
    EXPECT_EQ(sticky->GetState(), zkProjectile::EXPLODED);
    EXPECT_NE(arrow->GetState(), zkProjectile::EXPLODED);
}

}  // namespace
