// The proximity door: the opening fraction stepping toward how near the
// nearest player is, the full opening and its sound, holding still, closing
// and hurting what is caught, locks, spirit walkers, monsters, its sections
// (sliding and swinging), a load, and snapshots with hostile values.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/specific/doors/ProxDoor.h"
#include "game/specific/entity/SpawnKeys.h"
#include "renderer/material/Material.h"
#include "tests/game/specific/doors/DoorFixture.h"

// Counts how often a mover said this entity blocks it.
class DoorwayBarrel : public zkEntity {
    ZK_CLASS_PROTOTYPE(DoorwayBarrel)

public:
    void BlockedByMover(zkEntity* mover) override {
        (void)mover;
        blocked++;
    }
    // The door reports each frame in which it catches the barrel, so this grows by the frame and
    // not by the close.
    int blocked = 0;
};

ZK_CLASS_DECLARATION(zkEntity, DoorwayBarrel)
ZK_END_CLASS

namespace {

// The most the opening may change in one frame, in either direction.
constexpr float STEP = wqProxDoor::STEP;

// Every door here has the same reach and distances, so an expected opening follows from the
// player's distance alone. A test needs a touch on the trigger clip to set a door tracking, then
// frames with the player held in place.
class ProxDoors : public DoorWorld {
protected:
    // Trigger reach 100, opening from 80 units in, complete 20 units from the door: full opening 0.75.
    wqProxDoor* SpawnDoor(Keys keys, const char* origin = "0 0 0") {
        keys.push_back({"origin", origin});
        keys.push_back({"mins", "-32 -4 0"});
        keys.push_back({"maxs", "32 4 64"});
        keys.push_back({"neverDormant", "1"});
        keys.push_back({"trigger_distance", "100"});
        keys.push_back({"movement_distance", "80"});
        keys.push_back({"stop_distance", "20"});
        keys.push_back({"snd_opening", "prox_opening"});
        keys.push_back({"snd_closing", "prox_closing"});
        keys.push_back({"snd_fullyopened", "prox_full"});
        keys.push_back({"snd_closed", "prox_closed"});
        keys.push_back({"snd_locked", "door_locked"});
        return SpawnClass<wqProxDoor>(keys);
    }

    // One frame with the player held where the test wants it (the empty map has no floor).
    void FrameAt(zkEntity* ent, const zkVec3& where) {
        ent->SetOrigin(where);
        // Otherwise the speed of his fall would build up from frame to frame and carry him away
        // from the spot within the frame.
        ent->GetPhysics()->SetLinearVelocity(vec3Zero);
        Frame();
    }

    // Spawns the player, places him and only then delivers the touch, so the door starts tracking
    // with him at his final distance. Call it once per test, as it spawns a new "walker" each
    // time.
    wqPlayer* Approach(wqProxDoor* door, const zkVec3& where) {
        wqPlayer* player = SpawnGamePlayer("walker");
        player->SetOrigin(where);
        Touch(door, player, wqProxDoor::TRIGGER_CLIP_ID);
        return player;
    }
};

TEST_F(ProxDoors, TheOpeningStepsTowardHowNearThePlayerIsAndHoldsThere) {
    // The target is (80 - distance) / 80: 40 units give 0.5 and 60 give 0.25. At 10 units the
    // formula would give 0.875, but the opening ends at the stop distance, (80 - 20) / 80 = 0.75.
    const struct {
        float distance;
        float target;
        int finalSoundState;
    } cases[] = {
        {40.0f, 0.5f, wqProxDoor::SOUND_STOPPED},
        {10.0f, 0.75f, wqProxDoor::SOUND_FULLY_OPEN},  // nearer than the stop distance: the full opening
        {60.0f, 0.25f, wqProxDoor::SOUND_STOPPED},
    };
    wqPlayer* player = SpawnGamePlayer("walker");
    float x = 0.0f;
    for (const auto& c : cases) {
        wqProxDoor* door = SpawnDoor({}, zkVec3(x, 0, 0).ToString());
        const zkVec3 where(x, -c.distance, 0);
        // The doors stand 1000 units apart, far beyond their reach of 100, so the player counts
        // for one door at a time.
        x += 1000.0f;
        player->SetOrigin(where);
        Touch(door, player, wqProxDoor::TRIGGER_CLIP_ID);
        ASSERT_EQ(door->GetDoorState(), wqProxDoor::TRACKING);
        float previous = 0.0f;
        for (int frame = 0; frame < 120; frame++) {
            FrameAt(player, where);
            const float now = door->GetProximity();
            // Checked in each frame: the opening may not rise by more than a step nor pass its
            // target, not even briefly.
            EXPECT_LE(now - previous, STEP + 1e-6f) << c.distance << " frame " << frame;
            EXPECT_LE(now, c.target + 1e-6f);
            previous = now;
        }
        EXPECT_NEAR(door->GetProximity(), c.target, 1e-4f) << c.distance;
        EXPECT_EQ(door->GetSoundState(), c.finalSoundState) << c.distance;
        // Both sides of the comparison come from the same literal 0.75f, so the exact test picks
        // out the full opening reliably.
        EXPECT_EQ(Starts(door, "prox_full", wqProxDoor::END_CHANNEL), c.target == 0.75f ? 1 : 0)
            << "the full opening sounds once";
        EXPECT_EQ(Starts(door, "prox_closing", wqProxDoor::MOVE_CHANNEL), 1) << "one motion sound while it rises";
    }
}

// The player leaves and the door closes on a barrel. Damage and the blocked call may begin only
// once the opening has fallen below 0.25, and must then go on in each frame until it is shut.
TEST_F(ProxDoors, WhenEveryoneLeavesItClosesAStepAFrameHurtingWhatIsCaughtBelowAQuarter) {
    wqProxDoor* door = SpawnDoor({{"name", "slider"}, {"damageType", "damage_proxcrush"}, {"damage", "2"}});
    const zkVec3 near(0, -30, 0);
    wqPlayer* player = Approach(door, near);
    for (int frame = 0; frame < 80; frame++) {
        FrameAt(player, near);
    }
    // (80 - 30) / 80 = 0.625, well above the quarter, so the closing has a stretch in which
    // nothing may be hurt.
    ASSERT_NEAR(door->GetProximity(), 0.625f, 1e-5f);
    // Put in place only after the door has opened, so that nothing is in the way while it rises.
    auto* barrel = SpawnClass<DoorwayBarrel>({{"name", "barrel"}, {"origin", "0 0 8"}});
    GiveBox(barrel, zkBounds(zkVec3(-4, -4, -4), zkVec3(4, 4, 4)), CONTENTS_SOLID);
    barrel->health = 100;
    barrel->entityFlags.takedamage = true;

    player->SetOrigin(zkVec3(0, -1000, 0));
    int frames = 0;
    float previous = door->GetProximity();
    int blockedAbove = -1;
    // The cap on frames ends the loop if the door never closes; the state check below then reports
    // it.
    while (door->GetDoorState() != wqProxDoor::CLOSED && frames < 200) {
        FrameAt(player, zkVec3(0, -1000, 0));
        frames++;
        const float now = door->GetProximity();
        // A frame may leave the opening alone, lower it by exactly one step, or take the short
        // last step that ends at 0.
        EXPECT_TRUE(now == previous || std::fabs(previous - now - STEP) < 1e-5f || now == 0.0f) << frames;
        // "previous" is the opening before this frame, so the variable ends up with the count
        // after the last frame that began at a quarter or more.
        if (previous >= 0.25f) {
            blockedAbove = barrel->blocked;
        }
        previous = now;
    }
    EXPECT_EQ(door->GetDoorState(), wqProxDoor::CLOSED);
    EXPECT_EQ(door->GetProximity(), 0.0f);
    EXPECT_EQ(blockedAbove, 0) << "nothing is hurt while the opening is a quarter or more";
    // This count follows from the step size and from starting at 0.625, so changing either the
    // step or the player's distance changes it.
    EXPECT_EQ(barrel->blocked, 21) << "each frame from below 0.25 down to 0";
    EXPECT_LT(barrel->health, 100) << "damageType scaled by damage";
    EXPECT_EQ(Starts(door, "prox_closed", wqProxDoor::END_CHANNEL), 1);
    EXPECT_EQ(door->GetSoundState(), wqProxDoor::SOUND_CLOSED);
    EXPECT_EQ(door->thinkFlags & THINK_TICKER, 0) << "a closed door stops updating";
}

// Touches the lock clip and the trigger clip in each frame for 15 seconds. The first may sound the
// lock only every ten seconds, and the second must not set the door tracking.
TEST_F(ProxDoors, ALockedDoorNeverOpensAndSoundsTheLockEveryTenSeconds) {
    wqProxDoor* door = SpawnDoor({{"name", "slider"}, {"startlocked", "1"}});
    EXPECT_EQ(Parm(door, 7), 2.0f);
    wqPlayer* player = SpawnGamePlayer("walker");
    const zkVec3 near(0, -10, 0);
    const int start = gameLocal.time;
    while (gameLocal.time < start + 15000) {
        // He is put back before the touches, so they are delivered with him at the door and not
        // where the last frame left him.
        player->SetOrigin(near);
        Touch(door, player, wqProxDoor::LOCKED_CLIP_ID);
        Touch(door, player, wqProxDoor::TRIGGER_CLIP_ID);
        FrameAt(player, near);
    }
    EXPECT_EQ(Starts(door, "door_locked", 0), 2) << "at 0 and 10 seconds";
    EXPECT_EQ(door->GetProximity(), 0.0f);
    EXPECT_NE(door->GetDoorState(), wqProxDoor::TRACKING);
    EXPECT_TRUE(door->IsNavigationBlocked());

    door->SetLocked(0);
    EXPECT_EQ(Parm(door, 7), 1.0f);
    // Unlocking must set the door tracking by itself: no further touch follows, and one frame
    // later it has begun to open.
    EXPECT_EQ(door->GetDoorState(), wqProxDoor::TRACKING);
    FrameAt(player, near);
    EXPECT_GT(door->GetProximity(), 0.0f) << "unlocked it follows the player";
}

// The first activation locks and the second unlocks. The plain door gets the same first activation
// without the key and must stay unlocked.
TEST_F(ProxDoors, ALockTriggerTogglesTheLockAndOthersIgnoreActivation) {
    wqProxDoor* toggled = SpawnDoor({{"name", "toggled"}, {"locktrigger", "1"}});
    wqProxDoor* plain = SpawnDoor({{"name", "plain"}}, "500 0 0");
    Activate(toggled, nullptr);
    Activate(plain, nullptr);
    EXPECT_TRUE(toggled->IsLocked());
    EXPECT_FALSE(plain->IsLocked());
    // Locking sends the door into closing even though it was never opened.
    EXPECT_EQ(toggled->GetDoorState(), wqProxDoor::CLOSING);
    EXPECT_TRUE(toggled->IsNavigationBlocked());
    Activate(toggled, nullptr);
    EXPECT_FALSE(toggled->IsLocked());
    EXPECT_EQ(toggled->GetDoorState(), wqProxDoor::TRACKING);
    // The navigation areas follow the lock: blocked with the first activation, free again with the
    // second.
    EXPECT_FALSE(toggled->IsNavigationBlocked());
}

// The spirit walk flag is set directly and the same approach is made to both doors, so only the
// key can explain the difference.
TEST_F(ProxDoors, ASpiritWalkerMovesOnlyADoorThatAllowsSpiritWalkTouch) {
    wqPlayer* player = SpawnGamePlayer("walker");
    player->spiritWalking = true;
    float x = 0.0f;
    for (const char* allow : {"0", "1"}) {
        wqProxDoor* door =
            SpawnDoor({{"allowSpiritWalkTouch", allow}}, zkVec3(x, 0, 0).ToString());
        const zkVec3 near(x, -40, 0);
        x += 1000.0f;
        player->SetOrigin(near);
        Touch(door, player, wqProxDoor::TRIGGER_CLIP_ID);
        for (int frame = 0; frame < 5; frame++) {
            FrameAt(player, near);
        }
        // Compares two truths, so it fails both when the forbidding door moves and when the
        // allowing one stays shut.
        EXPECT_EQ(door->GetProximity() > 0.0f, std::string(allow) == "1") << allow;
    }
}

// Without the key's permission the areas are blocked from the spawn on, and opening for a player
// does not free them. The second door shows the default: its areas are free even while it is
// closed.
TEST_F(ProxDoors, WithoutOpenForMonstersTheNavigationAreasStayBlockedEvenWhileOpen) {
    wqProxDoor* door = SpawnDoor({{"name", "slider"}, {"openForMonsters", "0"}});
    EXPECT_TRUE(door->IsNavigationBlocked());
    const zkVec3 near(0, -40, 0);
    wqPlayer* player = Approach(door, near);
    FrameAt(player, near);
    EXPECT_GT(door->GetProximity(), 0.0f);
    EXPECT_TRUE(door->IsNavigationBlocked());

    wqProxDoor* open = SpawnDoor({{"name", "open"}}, "500 0 0");
    EXPECT_FALSE(open->IsNavigationBlocked());
}

TEST_F(ProxDoors, SectionsSlideAndSwingWithTheOpening) {
    // Four sections are asked for but only two can be made: doorobject3 has no key and doorobject4
    // names something that fails to spawn.
    wqProxDoor* door = SpawnDoor({{"name", "pair"}, {"num_doorobjs", "4"}, {"doorobject1", "prox_slide"},
                                  {"doorobject2", "prox_swing"}, {"doorobject4", "prox_plain"}},
                                 "100 0 0");
    EXPECT_NE(Output().find("failed to find doorobject3"), std::string::npos);
    EXPECT_NE(Output().find("failed to spawn doorobject4"), std::string::npos);
    ASSERT_EQ(door->GetSections().Num(), 2) << "the door keeps working without the failed ones";
    // The door keeps handles, not pointers, and the list holds only the sections that worked, so
    // index 1 is doorobject2.
    auto* slide = static_cast<wqProxDoorTranslator*>(gameLocal.EntityForHandle(door->GetSections()[0]));
    auto* swing = static_cast<wqProxDoorRotator*>(gameLocal.EntityForHandle(door->GetSections()[1]));
    ASSERT_TRUE(slide != nullptr && slide->IsType(wqProxDoorTranslator::Type));
    ASSERT_TRUE(swing != nullptr && swing->IsType(wqProxDoorRotator::Type));
    zkEntity* hinge = swing->GetRotMaster();
    ASSERT_NE(hinge, nullptr);
    // The hinge stands 32 units along x from the door's origin at 100, hence 132.
    EXPECT_TRUE(hinge->GetPhysics()->GetOrigin().Compare(zkVec3(132, 0, 0), 0.01f));
    EXPECT_EQ(swing->GetBindMaster(), hinge);

    slide->SetProximity(0.5f);
    swing->SetProximity(1.0f);
    Frame();
    // Half open the slide has risen 32 units, so a full opening would lift it by 64.
    EXPECT_TRUE(slide->GetPhysics()->GetOrigin().Compare(zkVec3(100, 0, 32), 0.01f));
    const zkVec3 forward = hinge->GetPhysics()->GetAxis()[0];
    EXPECT_TRUE(forward.Compare(zkVec3(0, -1, 0), 0.001f)) << "a quarter turn about z: " << forward.ToString();
    // The swing's origin lay 32 units to the -x side of the hinge, at (-32, 0) from it. The
    // quarter turn that takes +x to -y takes this to (0, 32), hence 132, 32, 0.
    EXPECT_TRUE(swing->GetPhysics()->GetOrigin().Compare(zkVec3(132, 32, 0), 0.05f))
        << "the bound section swings with its hinge: " << swing->GetPhysics()->GetOrigin().ToString();
}

// Removing a door removes its sections too, which would otherwise stand solid where it was.
TEST_F(ProxDoors, ARemovedDoorTakesItsSectionsWithIt) {
    wqProxDoor* door = SpawnDoor({{"name", "pair"}, {"num_doorobjs", "2"}, {"doorobject1", "prox_slide"},
                                  {"doorobject2", "prox_swing"}},
                                 "100 0 0");
    // A copy of the list, because the door's own list goes with the door.
    const zkList<int> sections = door->GetSections();
    ASSERT_EQ(sections.Num(), 2);
    delete door;
    // Gives the removal of the sections a frame to take effect before their handles are checked.
    Frame();
    for (int i = 0; i < sections.Num(); i++) {
        EXPECT_EQ(gameLocal.EntityForHandle(sections[i]), nullptr) << "section " << i;
    }
}

// A client's sections arrive without a place: each waits for its door's
// snapshot, then stands where the door is, and a swing's hinge builds itself
// from the swing's keys exactly as the server's hinge was spawned, rounding
// included, since the hinge's snapshot carries no place of its own.
TEST_F(ProxDoors, OnAClientTheSectionsPlaceThemselvesOnTheDoorAndTheHingeAsTheServersWas) {
    wqProxDoor* server = SpawnDoor({{"name", "server"}, {"num_doorobjs", "1"}, {"doorobject1", "prox_swing_fine"}},
                                   "100 0 0");
    ASSERT_EQ(server->GetSections().Num(), 1);
    auto* serverSwing = static_cast<wqProxDoorRotator*>(gameLocal.EntityForHandle(server->GetSections()[0]));
    ASSERT_TRUE(serverSwing != nullptr && serverSwing->IsType(wqProxDoorRotator::Type));
    auto* serverHinge = static_cast<wqProxDoorRotMaster*>(serverSwing->GetRotMaster());
    ASSERT_NE(serverHinge, nullptr);

    wqProxDoor* client = SpawnDoor({{"name", "client"}}, "100 0 0");
    // A deliberately wrong place, so that a section that never placed itself on the door would be
    // noticed.
    zkDict away;
    away.Set("origin", "-300 40 8");
    auto* slide = static_cast<wqProxDoorTranslator*>(gameLocal.SpawnObject("prox_slide", &away));
    auto* swing = static_cast<wqProxDoorRotator*>(gameLocal.SpawnObject("prox_swing_fine", &away));
    ASSERT_TRUE(slide != nullptr && swing != nullptr);
    // The owners form a chain: slide and swing wait for the door, and the hinge waits for the
    // swing.
    slide->SetOwner(client);
    swing->SetOwner(client);
    swing->Unbind();
    auto* hinge = SpawnClass<wqProxDoorRotMaster>({{"origin", "-300 40 8"}});
    hinge->SetOwner(swing);

    // The first round must do nothing, as the door has received no snapshot and its place is not
    // yet known.
    slide->ClientPredictionThink();
    swing->ClientPredictionThink();
    hinge->ClientPredictionThink();
    EXPECT_FALSE(slide->IsPlaced() || swing->IsPlaced() || hinge->IsPlaced()) << "the door has no snapshot yet";

    CarrySnapshot(*server, *client);
    slide->ClientPredictionThink();
    // The swing thinks before its hinge: it stores the door's origin in its own keys, and the
    // hinge then builds itself from those keys in the same round.
    swing->ClientPredictionThink();
    hinge->ClientPredictionThink();
    ASSERT_TRUE(slide->IsPlaced() && swing->IsPlaced() && hinge->IsPlaced());
    EXPECT_TRUE(slide->GetInitialOrigin().Compare(zkVec3(100, 0, 0), 0.001f)) << slide->GetInitialOrigin().ToString();
    EXPECT_TRUE(VectorKey(swing->spawnArgs, "origin").Compare(zkVec3(100, 0, 0), 0.001f)) << "kept in its keys";
    // Held to 1e-4 rather than the usual 0.01, since client and server must round alike; the angle
    // below must even match exactly.
    EXPECT_TRUE(hinge->GetPhysics()->GetOrigin().Compare(serverHinge->GetPhysics()->GetOrigin(), 1e-4f))
        << hinge->GetPhysics()->GetOrigin().ToString(4) << " against "
        << serverHinge->GetPhysics()->GetOrigin().ToString(4);
    EXPECT_TRUE(hinge->GetRotVector().Compare(serverHinge->GetRotVector(), 1e-5f))
        << hinge->GetRotVector().ToString(4) << " against " << serverHinge->GetRotVector().ToString(4);
    EXPECT_EQ(hinge->GetRotAngle(), serverHinge->GetRotAngle());

    slide->SetProximity(0.5f);
    EXPECT_TRUE(slide->GetPhysics()->GetOrigin().Compare(zkVec3(100, 0, 32), 0.01f)) << "it slides from the door";
    // Moves the placed hinge off and lets it think again. If it placed itself a second time it
    // would return to the door.
    hinge->SetOrigin(zkVec3(-300, 40, 8));
    hinge->ClientPredictionThink();
    EXPECT_TRUE(hinge->GetPhysics()->GetOrigin().Compare(zkVec3(-300, 40, 8), 0.01f)) << "placed once only";
}

TEST_F(ProxDoors, ADoorSavedHalfOpenComesBackHalfOpenAndCloses) {
    wqProxDoor* door = SpawnDoor({{"name", "slider"}, {"num_doorobjs", "1"}, {"doorobject1", "prox_slide"}});
    const zkVec3 near(0, -40, 0);
    wqPlayer* player = Approach(door, near);
    for (int frame = 0; frame < 10; frame++) {
        FrameAt(player, near);
    }
    const float opening = door->GetProximity();
    // Makes sure that the door really is part way open before the save; at 40 units it is heading
    // for 0.5.
    ASSERT_GT(opening, 0.1f);
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<wqProxDoor*>(gameLocal.FindEntity("slider"));
    ASSERT_NE(back, nullptr);
    // Compared exactly and before any frame runs, since a frame would already move the opening on.
    EXPECT_EQ(back->GetProximity(), opening);
    EXPECT_EQ(back->GetSections().Num(), 1);
    ASSERT_NE(back->GetTriggerClip(), nullptr);
    EXPECT_EQ(back->GetTriggerClip()->GetId(), wqProxDoor::TRIGGER_CLIP_ID);
    zkEntity* walker = gameLocal.FindEntity("walker");
    ASSERT_NE(walker, nullptr);
    // Moves the loaded player out of reach; the door then has to close from the restored opening
    // without a new touch.
    walker->SetOrigin(zkVec3(0, -1000, 0));
    ASSERT_TRUE(RunUntilTrue([&] { return back->GetDoorState() == wqProxDoor::CLOSED; }, 3000));
    EXPECT_EQ(back->GetProximity(), 0.0f);
}

// A door state or opening out of range must leave the client's value as it was, while an unusable
// number must fail the whole read.
TEST_F(ProxDoors, ASnapshotCarriesTheStateAndDropsStatesAndOpeningsOutOfRange) {
    wqProxDoor* server = SpawnDoor({{"name", "server"}});
    wqProxDoor* client = SpawnDoor({{"name", "client"}}, "500 0 0");
    const zkVec3 near(0, -40, 0);
    wqPlayer* player = Approach(server, near);
    for (int frame = 0; frame < 10; frame++) {
        FrameAt(player, near);
    }
    CarrySnapshot(*server, *client);
    EXPECT_TRUE(client->HasSnapshot());
    EXPECT_EQ(client->GetDoorState(), wqProxDoor::TRACKING);
    EXPECT_EQ(client->GetProximity(), server->GetProximity());

    // An opening outside 0..1 is dropped; one that is no usable number fails the read with the game error of a
    // bad snapshot.
    const float held = client->GetProximity();
    const struct {
        float value;
        bool refused;
    } cases[] = {{-0.5f, false}, {3.0f, false}, {std::nanf(""), true}, {INFINITY, true}, {-1e30f, true}};
    // -0.5 and 3 are ordinary numbers outside 0..1 and are dropped. NaN, infinity and -1e30 are
    // refused with an error instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
                // The bind and physics parts are written by the client itself and so read back
                // cleanly. After them come the section count 0, the state 200, the opening in 32
                // bits and one last bit, in the order the door reads them.
                client->WriteBindToSnapshot(msg);
                client->GetPhysics()->WriteToSnapshot(msg);
                msg.WriteBits(0, 8);
                msg.WriteBits(200, 8);
                msg.WriteBits(FloatBits(c.value), 32);
                msg.WriteBits(0, 1);
            });
        });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(client->GetDoorState(), wqProxDoor::TRACKING) << "state 200 is dropped";
        EXPECT_EQ(client->GetProximity(), held);
    }
    Frame();
}

// The message stops after the physics part. The section count comes before the opening, so it is
// handled before the read fails, and a count of all ones must come out as no sections, not as 255.
TEST_F(ProxDoors, ASnapshotThatEndsBeforeTheSectionCountCarriesNoSections) {
    wqProxDoor* server = SpawnDoor({{"name", "server"}});
    wqProxDoor* client = SpawnDoor({{"name", "client"}}, "500 0 0");
    CarrySnapshot(*server, *client);
    ASSERT_EQ(client->GetSections().Num(), server->GetSections().Num());
    // Past its end the message reads all ones: no sections, and an opening that is no number, which fails the
    // read with the game error of a bad snapshot.
    const std::string error = SnapshotReadError([&] {
        // The opening then reads as 32 one bits, which as an IEEE float is a NaN: the exponent is
        // all ones and the fraction is not zero.
        ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
            client->WriteBindToSnapshot(msg);
            client->GetPhysics()->WriteToSnapshot(msg);
        });
    });
    EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
    EXPECT_EQ(client->GetSections().Num(), 0);
    // The client door must still get through a frame after the failed read.
    Frame();
}

}  // namespace
