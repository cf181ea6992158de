// Beams pairing up and following each other, liquids ignoring touches, and
// radio chatter raising and dropping the player's HUD chatter, with what
// snapshots and saves carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/world/Beam.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundShader.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/HudDouble.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/support/NullSoundEmitter.h"

namespace {

// An emitter whose every sound lasts the length given, noting the channels started.
class TimedEmitter : public zkNullSoundEmitter {
public:
    explicit TimedEmitter(int lengthMs) : length(lengthMs) {}
    // The shader, volume and shake arguments go unread: whatever is started, the caller gets the
    // constructor's length in milliseconds back. Both vectors grow by one on each call, so index i
    // in one belongs to index i in the other.
    int StartSound(const zkSoundShader*, int channel, float, int flags, bool) override {
        channels.push_back(channel);
        soundFlags.push_back(flags);
        return length;
    }

    int length;
    std::vector<int> channels;
    std::vector<int> soundFlags;  // one per start, beside its channel
};

// A sound world whose sounds last two seconds.
class TwoSecondSounds : public FakeSoundWorld {
public:
    zkSoundEmitter* AllocSoundEmitter() override {
        // The vector owns the emitters and the caller gets a bare pointer. Growing the vector
        // moves the owning pointers, not the emitters, so pointers handed out earlier stay good
        // and a test can still read an emitter's notes after the sound was started.
        emitters.push_back(std::make_unique<TimedEmitter>(2000));
        return emitters.back().get();
    }
    std::vector<std::unique_ptr<TimedEmitter>> emitters;
};

// Every sound shader asked for exists.
class EverySound : public FakeDeclManager {
public:
    const zkSoundShader* FindSoundShader(const char* name, bool) override {
        // Indexing the map inserts an empty entry for a new name, so made.size() below already
        // counts it: the first name gets 1, the second 2. A name asked for again gets the
        // declaration made the first time.
        auto& decl = made[name];
        if (!decl) {
            decl = std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(made.size()), false);
        }
        return reinterpret_cast<const zkSoundShader*>(&decl->decl);
    }
    std::map<std::string, std::unique_ptr<NamedDecl>> made;
};

// The test framework builds a new fixture for each test, so the HUD's events and the sound world's
// emitters start out empty. Being members, they are destroyed only after TearDown has run, so they
// are still there while the game shuts down.
class Beams : public MapLogicTest {
protected:
    // The keys are taken by value, so the name and origin added here do not reach the caller's
    // list.
    zkBeam* Beam(const char* name, const char* origin, Keys keys = {}) {
        keys.push_back({"name", name});
        keys.push_back({"origin", origin});
        return SpawnClass<zkBeam>(keys);
    }

    static zkVec3 End(const zkBeam* beam) { return beam->GetBeamEnd(); }

    zkPlayer* PlayerWithHud() {
        gameLocal.SpawnPlayer(0);
        zkPlayer* player = gameLocal.GetLocalPlayer();
        // An ASSERT cannot stand here, because it returns without a value and this method has to
        // return the player.
        EXPECT_NE(player, nullptr);
        player->hud = &hud;
        return player;
    }

    // The HUD the player is given: it records the radio's named events.
    HudDouble hud;

    // The game shuts down with the declarations it ran on, then the fixture's come back.
    void TearDown() override {
        MapLogicTest::TearDown();
        declManager = &decls;
    }

    TwoSecondSounds twoSecondSounds;
    EverySound everySound;
};

TEST_F(Beams, TheFirstBeamDrawsToTheSecondAndFollowsItUntilItGoes) {
    StartTinyMap();
    zkBeam* far = Beam("far", "200 0 32");
    zkBeam* near = Beam("near", "10 0 32", {{"target", "far"}, {"width", "6"}});
    EXPECT_TRUE(near->IsHidden()) << "hidden until paired";
    Frame();
    EXPECT_FALSE(near->IsHidden());
    EXPECT_TRUE(far->IsHidden()) << "the far end draws nothing itself";
    EXPECT_EQ(near->GetTarget(), far);
    EXPECT_EQ(far->GetMaster(), near);
    EXPECT_EQ(End(near), zkVec3(200, 0, 32));
    EXPECT_EQ(near->renderEntity.materialParms[zkBeam::SHADERPARM_BEAM_WIDTH], 6.0f);

    // Nothing tells the near beam of the move; its end changes because the next frame reads the
    // target's origin again.
    far->SetOrigin(zkVec3(180, 40, 32));
    Frame();
    EXPECT_EQ(End(near), zkVec3(180, 40, 32)) << "the far end follows the target";

    delete far;
    Frame();
    EXPECT_TRUE(near->IsHidden()) << "a beam whose target went hides";
}

TEST_F(Beams, AStartOffBeamWaitsForItsActivationAndSetsTheEndAtOnce) {
    StartTinyMap();
    Beam("far", "0 90 0");
    zkBeam* near = Beam("near", "0 0 0", {{"target", "far"}, {"start_off", "1"}});
    // This frame would show an ordinary beam, as in the test before; with start_off set the beam
    // stays hidden through it.
    Frame();
    EXPECT_TRUE(near->IsHidden());
    near->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(near->IsHidden());
    // No frame has run since the activation, so the end must have been set by the activation
    // itself. The second activation below hides the beam again.
    EXPECT_EQ(End(near), zkVec3(0, 90, 0));
    near->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(near->IsHidden());
}

TEST_F(Beams, ABeamTargetingNoBeamStopsTheMap) {
    StartTinyMap();
    SpawnTarget("not_a_beam");
    Beam("lonely", "0 0 0", {{"target", "not_a_beam"}});
    try {
        // Spawning the beam does not look for its target; that waits in the event queue. Running
        // the queue directly brings the exception out here, and the line after is reached only if
        // nothing was thrown.
        zkEvent::ServiceEvents();
        ADD_FAILURE() << "matched";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Could not find valid beam target for 'lonely'");
    }
}

TEST_F(Beams, ASnapshotCarriesTheFarEndAndASaveThePair) {
    StartTinyMap();
    Beam("far", "64 64 0");
    zkBeam* near = Beam("near", "0 0 0", {{"target", "far"}});
    // This beam has no target of its own, so the far end it shows afterwards can only have come
    // from the snapshot.
    zkBeam* client = Beam("client", "0 0 0");
    Frame();
    CarrySnapshot(*near, *client);
    EXPECT_EQ(End(client), zkVec3(64, 64, 0));

    ASSERT_EQ(LoadError(Save()), "");
    // The entities are looked up by name after the load, and the pointers from before it are not
    // used again. The end is compared before any frame runs, so it comes from the save and not
    // from a fresh think.
    auto* back = static_cast<zkBeam*>(gameLocal.FindEntity("near"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTarget(), gameLocal.FindEntity("far"));
    EXPECT_EQ(back->GetTarget()->GetMaster(), back);
    EXPECT_EQ(End(back), zkVec3(64, 64, 0));
    Frame();
}

TEST_F(Beams, ASaveNamingAnotherEntityAsTheTargetLeavesTheBeamWithoutOne) {
    StartTinyMap();
    zkBeam* far = Beam("far", "64 64 0");
    Beam("near", "0 0 0", {{"target", "far"}});
    RecordingTarget* other = SpawnTarget("not_a_beam");
    Frame();
    const std::string saved = Save();
    // The place to change is found by its bytes: the far beam's handle followed by a zero int,
    // eight bytes in all. The search string is built with an explicit size because the bytes
    // contain zeros, which would otherwise end it early.
    const int record[2] = {gameLocal.HandleOf(far), 0};
    const size_t at = saved.find(std::string(reinterpret_cast<const char*>(record), sizeof(record)));
    ASSERT_NE(at, std::string::npos);
    std::string hostile = saved;
    const int otherHandle = gameLocal.HandleOf(other);
    // Only the four bytes of the handle are replaced, so the save keeps its length and everything
    // after them stays where it was.
    hostile.replace(at, 4, reinterpret_cast<const char*>(&otherHandle), 4);
    ASSERT_EQ(LoadError(hostile), "");
    auto* back = static_cast<zkBeam*>(gameLocal.FindEntity("near"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(gameLocal.FindEntity("not_a_beam"), nullptr);
    // This rules out a handle that names nothing: the entity is there under that handle, so the
    // missing target below is due to its not being a beam.
    ASSERT_EQ(gameLocal.HandleOf(gameLocal.FindEntity("not_a_beam")), otherHandle) << "the handle names it";
    EXPECT_EQ(back->GetTarget(), nullptr);
    // Set by hand so that the frame reaches the beam's thinking whatever the load left active.
    back->BecomeActive(THINK_GENERAL);
    Frame();
    EXPECT_TRUE(back->IsHidden()) << "a beam without a target hides";
}

TEST_F(Beams, ALiquidSpawnsAndIgnoresTouches) {
    StartTinyMap();
    auto* liquid = SpawnClass<zkLiquid>({{"name", "pool"}});
    auto* swimmer = SpawnTarget("swimmer");
    const zkVec3 before = swimmer->GetPhysics()->GetOrigin();
    traceResult_t trace{};
    // Without this check the test would also pass if the event had no handler at all.
    EXPECT_TRUE(liquid->RespondsTo(EV_Touch));
    liquid->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(swimmer), &trace);
    EXPECT_EQ(swimmer->GetPhysics()->GetOrigin(), before);
    EXPECT_TRUE(mapLogicActivations.empty());
    ASSERT_EQ(LoadError(Save()), "");
    EXPECT_NE(gameLocal.FindEntity("pool"), nullptr);
}

TEST_F(Beams, RadioChatterIsUpForItsTimeThenDownWithTheTargetsFired) {
    StartTinyMap();
    zkPlayer* player = PlayerWithHud();
    SpawnTarget("next_line");
    const struct {
        const char* time;
        int upMs;
    } cases[] = {{nullptr, 5000}, {"1.5", 1500}};
    for (const auto& c : cases) {
        Keys keys = {{"target", "next_line"}};
        if (c.time != nullptr) {
            keys.push_back({"time", c.time});
        }
        auto* radio = SpawnClass<zkFuncRadioChatter>(keys);
        // The radio of the first case stays in the map and both share one HUD and one target, so
        // the records are emptied before each activation.
        hud.events.clear();
        mapLogicActivations.clear();
        radio->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        EXPECT_EQ(hud.events, std::vector<std::string>{"radioChatterUp"});
        const int up = gameLocal.time;
        // For a time of 1.5 the chatter must still be up at 1480 ms and down by 1500; without the
        // key the same pair is 4980 and 5000.
        RunUntil(up + c.upMs - 20);
        EXPECT_EQ(hud.events.size(), 1u);
        RunUntil(up + c.upMs);
        EXPECT_EQ(hud.events, (std::vector<std::string>{"radioChatterUp", "radioChatterDown"}));
        // The activation named no activator, yet the target is fired in the local player's name.
        EXPECT_EQ(mapLogicActivations, std::vector<std::string>{std::string("next_line by ") + player->GetName()});
    }
}

TEST_F(Beams, RadioChatterWithASoundIsUpForTheSoundsLengthAndAMargin) {
    // This manager takes the place of the fixture's, so it needs the entity definitions too, and
    // it must be in place before the game starts.
    everySound.AddDefinitions(ReadTestData("game/def/test.def"));
    declManager = &everySound;
    StartGame();
    gameLocal.InitFromMap("maps/tiny", &renderWorld, &twoSecondSounds, false, false, 0);
    zkPlayer* player = PlayerWithHud();
    auto* radio = SpawnClass<zkFuncRadioChatter>({{"snd_radiochatter", "radio_call"}, {"time", "9"}});
    radio->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    // The sound's 2000 ms plus a margin of 150 ms give 2.15 seconds; the "time" key of 9 gives way
    // to them.
    EXPECT_FLOAT_EQ(radio->GetTime(), 2.15f);
    bool radioChannel = false;
    // The test does not know which emitter belongs to the radio, so it looks through all of them
    // for a start on the radio channel.
    for (const auto& emitter : twoSecondSounds.emitters) {
        for (size_t i = 0; i < emitter->channels.size(); i++) {
            if (emitter->channels[i] == zkFuncRadioChatter::SOUND_CHANNEL_RADIO) {
                radioChannel = true;
                EXPECT_NE(emitter->soundFlags[i] & SSF_GLOBAL, 0) << "heard everywhere";
            }
        }
    }
    EXPECT_TRUE(radioChannel) << "played on the radio channel";
    const int up = gameLocal.time;
    // The two checks lie 10 ms either side of the 2150 ms at which the chatter should drop.
    RunUntil(up + 2140);
    EXPECT_EQ(hud.events.size(), 1u);
    RunUntil(up + 2160);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"radioChatterUp", "radioChatterDown"}));
}

TEST_F(Beams, RadioChatterWithoutAPlayerDoesNothingAndASaveKeepsItsTime) {
    StartTinyMap();
    auto* radio = SpawnClass<zkFuncRadioChatter>({{"name", "radio"}, {"time", "3.25"}});
    // No player was spawned in this test, so there is none to fall back on for the null activator;
    // no event to lower the chatter is queued either.
    radio->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(zkEvent::NumQueuedEvents(radio, &EV_ResetRadioHud), 0);
    ASSERT_EQ(LoadError(Save()), "");
    auto* back = static_cast<zkFuncRadioChatter*>(gameLocal.FindEntity("radio"));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->GetTime(), 3.25f);
}

}  // namespace
