// Force fields: the state sequence (on, fading out, off, clearing, fading
// in), an activation rate of 0 that never finishes, clearing pushes along
// the thinnest axis and giving up after its attempts, the shuttle field's
// fade and contents, loads, and snapshots that drop states out of range
// and values that are not finite.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "game/props/Moveable.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/doors/GameForceField.h"
#include "renderer/material/Material.h"
#include "tests/game/specific/doors/DoorFixture.h"

namespace {

// Fields are spawned into the empty map, switched with Activate, stepped in 16 ms frames and
// judged by their state, clip contents, sound starts and material parameters. Parameter 4 shows
// how far the field has faded, parameter 7 its flare, and both are read from the render entity.
// Rates count per second, so a rate of 10 takes 0.16 off the level each frame. For snapshots, one
// real server-to-client copy sets the starting point, then SentField and SentShuttleField write
// messages by hand so that single values can be spoiled before the field reads them.
class GameForceFields : public DoorWorld {
protected:
    // The key list is taken by value, so the keys added here stay out of the caller's list. The
    // four sound names have to be among the shaders DoorWorld declares as existing, since Starts
    // counts them by name.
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
        // The state is tested before each frame, so a field already in the state gives 0 and one
        // that changes on the next tick gives 1. Callers that want proof of a wait must ask for
        // more than 0, which also rules out the -1 of a timeout.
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
    // At a rate of 10 the level falls by 0.16 a frame: six frames leave 0.04 and the seventh
    // passes 0, hence the 7 below. The rate of 5 for fading in is half as fast, and there the test
    // asks only that it takes some frames.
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

    // The same event that switched the field off now switches it on, because what Activate does
    // depends on the current state. From OFF it goes through CLEARING first, so the contents come
    // back only once the space has been checked.
    Activate(field, nullptr);
    EXPECT_EQ(field->GetState(), wqForceField::CLEARING);
    EXPECT_EQ(FramesUntilState(field, wqForceField::FADING_IN), 1) << "nothing inside: solid at once";
    EXPECT_EQ(field->GetPhysics()->GetContents(), wqForceField::SOLID_CONTENTS);
    EXPECT_FALSE(field->IsHidden());
    EXPECT_EQ(Starts(field, "ff_start", 0), 1);
    EXPECT_GT(FramesUntilState(field, wqForceField::ON), 0);
    EXPECT_GE(Parm(field, 4), 1.0f);
    // The count is over the life of the emitter: one start at spawn and a second when the field is
    // fully on again. A loop restarted during the fade would make it 3.
    EXPECT_EQ(Starts(field, "ff_loop", wqForceField::LOOP_CHANNEL), 2);
    // One more frame runs after ON is reached before the ticker flag is checked.
    Frame();
    EXPECT_EQ(field->thinkFlags & THINK_TICKER, 0) << "an idle field stops ticking";
}

TEST_F(GameForceFields, AnActivationRateOfZeroStaysFadingInSolidButInvisible) {
    // No activationRate is given, which stands for the rate of 0. The deactivationRate of 100
    // takes 1.6 off the level in one frame, so the field is off after a single tick and the test
    // gets to the fade in quickly.
    wqForceField* field = SpawnField({{"name", "field"}, {"deactivationRate", "100"}});
    Frame();
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::OFF), 1);
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::FADING_IN), 1);
    // Five seconds is over 300 frames, enough for even a small rate to show. The level stays at 0
    // or below while the contents are already solid, since contents are set on entering FADING_IN
    // and do not wait for the level.
    RunFor(5000);
    EXPECT_EQ(field->GetState(), wqForceField::FADING_IN);
    EXPECT_LE(Parm(field, 4), 0.0f);
    EXPECT_EQ(field->GetPhysics()->GetContents(), wqForceField::SOLID_CONTENTS);
}

TEST_F(GameForceFields, ThePushAxisIsTheThinnestAndATieKeepsTheEarlier) {
    // The first three boxes are 8 units thin along x, y and z in turn. The last two are ties: 8 x
    // 8 x 64 gives x over y, and 64 x 8 x 8 gives y over z, so a later axis must be strictly
    // thinner to win.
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
        // Fields stand 200 apart and are at most 64 wide, so none overlaps another.
        x += 200.0f;
        EXPECT_EQ(field->PushAxis(), c.axis) << c.mins << " " << c.maxs;
    }
}

TEST_F(GameForceFields, ClearingPushesWhatIsInsideAndGivesUpAfterItsAttempts) {
    // A forceMagnitude of 0 makes each push move nothing, so the body stays inside and uses up all
    // three attempts.
    wqForceField* field = SpawnField({{"name", "field"}, {"deactivationRate", "100"}, {"applyImpulseAttempts", "3"},
                                      {"forceMagnitude", "0"}});
    Frame();
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::OFF), 1);
    // The body is put in only once the field is off and has no contents. Its box reaches 2 units
    // from 0 0 32, well within the field's 8 unit thickness, so clearing finds it on each tick.
    auto* body = SpawnClass<RecordingTarget>({{"name", "stuck"}, {"origin", "0 0 32"}});
    GiveBox(body, zkBounds(zkVec3(-2, -2, -2), zkVec3(2, 2, 2)), CONTENTS_SOLID);
    Activate(field, nullptr);
    EXPECT_EQ(FramesUntilState(field, wqForceField::FADING_IN), 3) << "solid after the third push anyway";
    EXPECT_EQ(field->GetPushTicksLeft(), 0);
}

TEST_F(GameForceFields, AShuttleFieldBlocksOnlyWhileOnAndAZeroFadeSwitchesOnTheNextTick) {
    // A shuttle field fades by a duration in seconds instead of a rate per second, so the keys are
    // written out here and not taken from SpawnField.
    auto* field = SpawnClass<wqShuttleForceField>(
        {{"name", "shuttle"}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"}, {"fade_duration", "0.5"}, {"neverDormant", "1"}});
    EXPECT_EQ(field->GetState(), wqForceField::ON);
    EXPECT_EQ(field->GetPhysics()->GetContents(), wqShuttleForceField::BLOCKING_CONTENTS);
    Frame();
    Activate(field, nullptr);
    EXPECT_EQ(field->GetState(), wqForceField::FADING_OUT);
    RunFor(256);
    // 256 ms of a 500 ms fade leaves a level of about 0.49. The tolerance of 0.04 covers a frame
    // more or less, as one frame is worth 0.032.
    EXPECT_NEAR(Parm(field, 4), 0.5f, 0.04f);
    RunFor(300);
    EXPECT_EQ(field->GetState(), wqForceField::OFF);
    EXPECT_EQ(field->GetPhysics()->GetContents(), 0);

    // Without fade_duration the fade has no length, but the state still changes on a tick and not
    // inside the event. That is why each Activate below is checked once before and once after a
    // frame.
    auto* quick = SpawnClass<wqShuttleForceField>(
        {{"name", "quick"}, {"origin", "300 0 0"}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"}, {"neverDormant", "1"}});
    Activate(quick, nullptr);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), wqShuttleForceField::BLOCKING_CONTENTS) << "until the fade ends";
    Frame();
    EXPECT_EQ(quick->GetState(), wqForceField::OFF);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), 0);
    Activate(quick, nullptr);
    EXPECT_EQ(quick->GetState(), wqForceField::FADING_IN);
    // Blocking differs by direction: the contents stay during FADING_OUT but are held back during
    // FADING_IN, unlike the plain field, which is solid as soon as it starts to fade in.
    EXPECT_EQ(quick->GetPhysics()->GetContents(), 0) << "not blocking while it fades in";
    Frame();
    EXPECT_EQ(quick->GetState(), wqForceField::ON);
    EXPECT_EQ(quick->GetPhysics()->GetContents(), wqShuttleForceField::BLOCKING_CONTENTS);
}

TEST_F(GameForceFields, AFieldSavedWhileFadingOutFinishesAfterALoad) {
    wqForceField* field =
        SpawnField({{"name", "field"}, {"deactivationRate", "2"}, {"isSimpleBox", "1"}, {"undamageFadeRate", "1"}});
    Frame();
    // The hit comes before the switch so that a flare and a fade are both under way in the save.
    // At an undamageFadeRate of 1 the flare lasts about a second, so it is still going after the
    // 160 ms below.
    field->ApplyImpulse(nullptr, 0, zkVec3(0, 0, 32), zkVec3(0, 10, 0));
    Activate(field, nullptr);
    RunFor(160);
    // The level is copied before the save, at roughly 0.68 after ten frames of 0.032, and the
    // checks after the load go through the entity looked up by name, not the old pointer.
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

// What a server sends of a force field after its physics, laid out as the field writes it.
struct SentField {
    // The defaults are values a read accepts, and they are distinct where tests look for them:
    // glowLevel comes back through GetGlowLevel as 0.25 and glow through material parameter 7 as
    // 0.5.
    float rates[3] = {1.0f, 3.0f, 1.0f};
    float glowLevel = 0.25f;
    int state = wqForceField::FADING_OUT;
    float fade = 0.5f;
    float glow = 0.5f;

    // Order and widths must match what the field reads, because a snapshot carries no field names:
    // one width changed here shifts every value after it. The physics part is written by the field
    // given, so the message starts with a valid block for it.
    void Write(wqForceField& field, zkBitMsgDelta& msg) const {
        field.GetPhysics()->WriteToSnapshot(msg);
        msg.WriteBits(1, 1);
        for (float rate : rates) {
            // Floats go out as their raw 32 bits, which lets a NaN or an infinity arrive
            // unchanged.
            msg.WriteBits(FloatBits(rate), 32);
        }
        msg.WriteBits(0, 32);
        msg.WriteBits(wqForceField::SOLID_CONTENTS, 32);
        msg.WriteBits(FloatBits(glowLevel), 32);
        msg.WriteBits(0, 32);
        // Four bits hold 0 to 15, so a state beyond the known ones can be sent without disturbing
        // the bits that follow.
        msg.WriteBits(state, 4);
        msg.WriteBits(0, 1);
        msg.WriteBits(FloatBits(fade), 32);
        msg.WriteBits(FloatBits(glow), 32);
    }
};

// What a server sends of a shuttle's force field, laid out as it writes it.
struct SentShuttleField {
    float fade[4] = {0.0f, 1000.0f, 0.0f, 1.0f};  // start time, duration, start and end level
    float level = 1.0f;
    float glow = 0.0f;

    // Unlike SentField this starts without a physics block. The same rule on order and widths
    // holds.
    void Write(zkBitMsgDelta& msg) const {
        msg.WriteBits(0, 32);
        msg.WriteBits(0, 32);
        msg.WriteBits(0, 8);
        for (float value : fade) {
            msg.WriteBits(FloatBits(value), 32);
        }
        msg.WriteBits(FloatBits(level), 32);
        msg.WriteBits(FloatBits(glow), 32);
    }
};

TEST_F(GameForceFields, SnapshotsRoundTripAndDropStatesOutOfRangeAndValuesThatAreNotFinite) {
    wqForceField* server = SpawnField({{"name", "server"}, {"deactivationRate", "3"}});
    wqForceField* client = SpawnField({{"name", "client"}, {"origin", "300 0 0"}});
    Frame();
    Activate(server, nullptr);
    RunFor(64);
    // The client has no deactivationRate of its own. It is left in FADING_OUT here, which is the
    // state that must survive the message with state 15 below.
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetState(), wqForceField::FADING_OUT);
    // Exact equality is meant: the level travels as whole float bits, not rounded.
    EXPECT_EQ(Parm(client, 4), Parm(server, 4));

    SentField sent;
    sent.state = 15;
    ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) { sent.Write(*client, msg); });
    EXPECT_EQ(client->GetState(), wqForceField::FADING_OUT) << "state 15 is dropped";
    EXPECT_EQ(client->GetGlowLevel(), 0.25f);
    EXPECT_EQ(Parm(client, 7), 0.5f);
    RunFor(500);
    EXPECT_TRUE(std::isfinite(Parm(client, 4)));

    auto* shuttle = SpawnClass<wqShuttleForceField>({{"name", "shuttle"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    ReadRawSnapshot(*shuttle, [&](zkBitMsgDelta& msg) { SentShuttleField().Write(msg); });
    EXPECT_EQ(shuttle->GetState(), wqForceField::ON) << "state 0 is not a shuttle field state";
    // The contents fall to 0 and the duration becomes 1000, so the rest of the message was applied
    // although its state was not.
    EXPECT_EQ(shuttle->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(shuttle->GetFade().duration, 1000.0f);
    Frame();
}

// A rate, level, glow or fade value that is no number, infinite or absurd fails the read with the game error of
// a bad snapshot; sound values, a fade started late in a long map among them, are taken and the fields play on.
TEST_F(GameForceFields, ASnapshotFloatThatIsNoUsableNumberFailsTheRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::function<void(SentField&, SentShuttleField&)> set;
        bool refused;
    } cases[] = {
        {"sound values", [](SentField&, SentShuttleField&) {}, false},
        {"a fade started late in a long map", [](SentField&, SentShuttleField& s) { s.fade[0] = 2.0e9f; }, false},
        {"a rate that is no number", [&](SentField& f, SentShuttleField&) { f.rates[1] = nan; }, true},
        {"an infinite glow level", [&](SentField& f, SentShuttleField&) { f.glowLevel = inf; }, true},
        {"an absurd fade parameter", [](SentField& f, SentShuttleField&) { f.fade = 1e30f; }, true},
        {"a glow that is no number", [&](SentField& f, SentShuttleField&) { f.glow = nan; }, true},
        {"a shuttle fade time that is no number", [&](SentField&, SentShuttleField& s) { s.fade[0] = nan; }, true},
        {"an infinite shuttle fade", [&](SentField&, SentShuttleField& s) { s.fade[1] = inf; }, true},
        {"an absurd shuttle level", [](SentField&, SentShuttleField& s) { s.level = -1e30f; }, true},
    };
    wqForceField* field = SpawnField({{"name", "field"}});
    auto* shuttle = SpawnClass<wqShuttleForceField>({{"name", "shuttle"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh messages for each row keep one row's bad value out of the next.
        SentField sent;
        SentShuttleField sentShuttle;
        c.set(sent, sentShuttle);
        std::string error =
            SnapshotReadError([&] { ReadRawSnapshot(*field, [&](zkBitMsgDelta& msg) { sent.Write(*field, msg); }); });
        // Both reads are joined into one text: a refused row spoils one of the two messages and
        // needs the error from either, while an accepted row needs both to be silent.
        error += SnapshotReadError([&] { ReadRawSnapshot(*shuttle, [&](zkBitMsgDelta& m) { sentShuttle.Write(m); }); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(field->GetGlowLevel(), 0.25f);
        EXPECT_EQ(Parm(field, 7), 0.5f);
        // 2.0e9 is exactly representable as a float, so the start time can be compared without a
        // tolerance.
        EXPECT_EQ(shuttle->GetFade().startTime, sentShuttle.fade[0]);
        Frame();
        EXPECT_TRUE(std::isfinite(Parm(field, 4)));
        EXPECT_TRUE(std::isfinite(Parm(shuttle, 4)));
    }
}

TEST_F(GameForceFields, SwitchingOffLetsStuckShotsGoAndSetsOffStickyGrenadesAFifthOfASecondLater) {
    wqForceField* field = SpawnField({{"name", "field"}, {"deactivationRate", "10"}, {"isSimpleBox", "1"}});
    // Both shots are bound to the field before it is switched, so the release at OFF can be seen
    // as a bind master that has become null.
    auto* sticky = static_cast<zkProjectile*>(StuckShot("shot_sticky", field));
    auto* arrow = static_cast<zkProjectile*>(StuckShot("shot_arrow", field));
    Frame();
    Activate(field, nullptr);
    ASSERT_EQ(FramesUntilState(field, wqForceField::OFF), 7);
    EXPECT_EQ(sticky->GetBindMaster(), nullptr);
    EXPECT_EQ(arrow->GetBindMaster(), nullptr) << "an arrow is only let go";
    EXPECT_NE(sticky->GetState(), zkProjectile::EXPLODED);
    // 150 ms and then 100 ms more put the checks on either side of the 200 ms delay, with several
    // frames to spare on both.
    RunFor(150);
    EXPECT_NE(sticky->GetState(), zkProjectile::EXPLODED) << "not before 0.2 s";
    RunFor(100);
    EXPECT_EQ(sticky->GetState(), zkProjectile::EXPLODED);
    EXPECT_NE(arrow->GetState(), zkProjectile::EXPLODED);
}

}  // namespace
