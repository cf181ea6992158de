/*
 * Drives portals in a small test world through linking, opening and closing, sparks, distance
 * checks, movement, snapshots and saves. A test first calls StartRooms, then spawns portals, sends
 * them events such as EV_Activate and runs frames, and at last reads back portal state, render
 * portal bits and shader parms. Linking waits in queued events, so a test that spawns its portals
 * by hand services the events before it looks at partners. The tests share the fixture's portalA
 * and portalB and the global gameLocal, whose clock moves on as frames run. Sound needs a
 * recording world, which a second fixture near the end adds.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/specific/portals/PortalFixture.h"
#include "tests/game/specific/world/RecordingSound.h"
#include "tests/game/support/PlayingSound.h"

using portaltest::PortalWorld;

namespace {

// A snapshot message of the portal's fields, read back by the portal.
void ReadSnapshot(wqPortal& portal, const zkVec3& gravity, int master, int state, float spark = 2.0f,
                  float timeOffset = 1.5f) {
    // The message works in this buffer, and a new call starts it afresh. One message takes 3 x 32
    // bits of gravity, 3 x 32 for master, spark and time offset, and 4 of state: 196 bits, under
    // 25 bytes.
    static uint8_t storage[256];
    zkBitMsg msg;
    msg.Init(storage, sizeof(storage));
    zkBitMsgDelta writing;
    writing.InitWriting(nullptr, nullptr, &msg);
    // Order and widths here must match what ReadFromSnapshot takes, or later fields come out of
    // the wrong bits. Floats travel as their raw bit patterns, so a NaN or an infinity reaches the
    // portal unchanged.
    for (float f : {gravity.x, gravity.y, gravity.z}) {
        writing.WriteBits(std::bit_cast<int>(f), 32);
    }
    writing.WriteBits(master, 32);
    writing.WriteBits(std::bit_cast<int>(spark), 32);
    writing.WriteBits(std::bit_cast<int>(timeOffset), 32);
    // Four bits are enough for the known states and also for 7, which a test below sends as an
    // unknown one.
    writing.WriteBits(state, 4);
    // Reading has to start again from the first bit, where gravity.x was written.
    msg.RestartReading();
    zkBitMsgDelta reading;
    reading.InitReading(nullptr, nullptr, &msg);
    portal.ReadFromSnapshot(reading);
}

}  // namespace

// ---------------------------------------------------------------------------
// Linking

TEST_F(PortalWorld, BuddyLinksMasterAndSlaveBothWays) {
    StartRooms();
    SpawnPair();
    ASSERT_EQ(portalA->GetSlavePortals().Num(), 1);
    // The master keeps its slaves as entity handles, while GetMasterPortal and GetPartner give
    // pointers, hence the HandleOf on this side.
    EXPECT_EQ(portalA->GetSlavePortals()[0], gameLocal.HandleOf(portalB));
    EXPECT_EQ(portalB->GetMasterPortal(), portalA);
    // The link has a direction: only the slave has a master. GetPartner hides that direction and
    // works from both ends.
    EXPECT_EQ(portalA->GetMasterPortal(), nullptr);
    EXPECT_EQ(portalA->GetPartner(), portalB);
    EXPECT_EQ(portalB->GetPartner(), portalA);
    EXPECT_STREQ(portalB->spawnArgs.GetString("cameraTarget"), "portal_a");
}

// The old key is still honoured: it gives a warning that names the portal, then links just as
// 'buddy' does.
TEST_F(PortalWorld, PartnerKeyWarnsAndStillLinks) {
    StartRooms();
    portalA = SpawnPortal("portal_a", OriginA(), {{"partner", "portal_b"}});
    portalB = SpawnPortal("portal_b", OriginB());
    // portal_a was spawned before portal_b existed. The link is made here, once both are there, so
    // the spawn order of a pair doesn't matter.
    zkEvent::ServiceEvents();
    EXPECT_NE(Output().find("Portal portal_a has 'partner' key.  Please change this to 'buddy'"), std::string::npos);
    EXPECT_EQ(portalB->GetMasterPortal(), portalA);
    EXPECT_EQ(portalA->GetPartner(), portalB);
}

// With the key on both ends neither portal could be told to be the master, so linking stops with a
// game error in place of picking one.
TEST_F(PortalWorld, BuddyKeyOnBothPortalsIsAGameError) {
    StartRooms();
    SpawnPortal("portal_a", OriginA(), {{"buddy", "portal_b"}});
    SpawnPortal("portal_b", OriginB(), {{"buddy", "portal_a"}});
    try {
        // The spawns stand outside the try because they must succeed; the error has to come from
        // the queued linking.
        zkEvent::ServiceEvents();
        // FAIL records the failure and returns from the test, so the handler below sees just the
        // game's own exception.
        FAIL() << "no game error";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("Portals portal_a and portal_b both have 'buddy' key set.  Use only "
                                                "on master"),
                  std::string::npos)
            << error.error;
    }
}

// A buddy that is no portal becomes the partner, the place looked at, but it isn't entered as a
// slave.
TEST_F(PortalWorld, NonPortalBuddyIsOnlyACameraAndNothingCrosses) {
    StartRooms();
    RecordingTarget* camera = SpawnTarget("camera_spot");
    camera->SetOrigin(OriginB());
    // startActive leaves the portal open with no activation, which is why the single EV_Activate
    // below closes it.
    portalA = SpawnPortal("portal_a", OriginA(), {{"buddy", "camera_spot"}, {"startActive", "1"}});
    zkEvent::ServiceEvents();
    EXPECT_EQ(portalA->GetPartner(), camera);
    EXPECT_EQ(portalA->GetSlavePortals().Num(), 0);
    // Opening and closing alone.
    portalA->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_CLOSING);
}

// These two keys together make the link one-way: portal_a has portal_b as its partner, while
// portal_b gets neither partner nor master.
TEST_F(PortalWorld, MonsterPortalWithCloseDelayIsNotLookedBackThrough) {
    StartRooms();
    portalB = SpawnPortal("portal_b", OriginB());
    portalA = SpawnPortal("portal_a", OriginA(), {{"buddy", "portal_b"}, {"monsterportal", "1"}, {"closeDelay", "2"}});
    zkEvent::ServiceEvents();
    EXPECT_EQ(portalA->GetPartner(), portalB);
    EXPECT_EQ(portalB->GetPartner(), nullptr);
    EXPECT_EQ(portalB->GetMasterPortal(), nullptr);
}

// ---------------------------------------------------------------------------
// Opening and closing

TEST_F(PortalWorld, ActivatingTheSlaveRunsThePairFromTheMasterWithPlainTimings) {
    StartRooms();
    SpawnPair();
    // Closed means three things at once: the render portal blocks everything, the entity is hidden
    // and its contents are 0. Opening must undo them all, and closing must bring them back.
    EXPECT_EQ(PortalBits(HANDLE_A), wqPortal::BLOCK_ALL);
    EXPECT_EQ(PortalBits(HANDLE_B), wqPortal::BLOCK_ALL);
    EXPECT_TRUE(portalA->IsHidden());
    EXPECT_EQ(portalA->GetPhysics()->GetContents(), 0);

    const int start = gameLocal.time;
    // Sent to the slave on purpose. No frame runs before the checks, so both portals must change
    // state, unblock and become solid within this one call.
    portalB->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_OPENING);
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_OPENING);
    EXPECT_EQ(PortalBits(HANDLE_A), 0);
    EXPECT_EQ(PortalBits(HANDLE_B), 0);
    EXPECT_EQ(portalA->GetPhysics()->GetContents(), CONTENTS_SOLID);
    // The state is checked one 16 ms frame on either side of the deadline. With an opening of 500
    // ms that is 484 ms, still opening, and 516 ms, open.
    RunUntil(start + wqPortal::PLAIN_OPEN_MS - 16);
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_OPENING);
    RunUntil(start + wqPortal::PLAIN_OPEN_MS + 16);
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_OPEN);
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_OPEN);
    EXPECT_FALSE(portalA->IsHidden());

    const int closing = gameLocal.time;
    portalA->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    // Activation while closing does nothing.
    portalB->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_CLOSING);
    RunUntil(closing + wqPortal::PLAIN_CLOSE_MS - 16);
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_CLOSING);
    RunUntil(closing + wqPortal::PLAIN_CLOSE_MS + 16);
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_EQ(PortalBits(HANDLE_A), wqPortal::BLOCK_ALL);
    EXPECT_TRUE(portalB->IsHidden());
    EXPECT_EQ(portalB->GetPhysics()->GetContents(), 0);
    // A finished closing leaves shader parm 7 at 1. Sparks write their frame number to the same
    // parm, so its value has to be read together with the portal's state.
    EXPECT_EQ(Parm(portalA, 7), 1.0f);
}

// Closed while still opening, the pair goes straight on to closed: the end of the opening, still due, neither
// opens it on the way nor fires its opened targets.
TEST_F(PortalWorld, APortalClosedWhileOpeningGoesStraightToClosed) {
    StartRooms();
    SpawnTarget("on_opened");
    SpawnPair({{"targetOpened", "on_opened"}});
    const int start = gameLocal.time;
    portalA->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    // 304 ms is 19 frames of 16 ms, well short of the 500 ms that a plain opening takes.
    RunUntil(start + 304);
    ASSERT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_OPENING);
    const int closing = gameLocal.time;
    // Activating during the opening turns it into a closing, and it may come through either portal
    // of the pair; here the slave passes it on.
    portalB->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    for (wqPortal* portal : {portalA, portalB}) {
        ASSERT_EQ(portal->GetPortalState(), wqPortal::PORTAL_CLOSING);
    }
    // The end of the opening falls due at start + 500 ms, some 196 ms after the closing began.
    // Looking after each frame catches a portal that turns open even for one frame.
    while (gameLocal.time < closing + wqPortal::PLAIN_CLOSE_MS - 16) {
        Frame();
        for (wqPortal* portal : {portalA, portalB}) {
            ASSERT_EQ(portal->GetPortalState(), wqPortal::PORTAL_CLOSING) << portal->GetName() << " at "
                                                                          << gameLocal.time - start << " ms";
        }
    }
    RunUntil(closing + wqPortal::PLAIN_CLOSE_MS + 16);
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_TRUE(mapLogicActivations.empty());
}

// A key counts when the prefix is followed by nothing or by a number: targetOpening and
// targetOpened2 fire, targetOpenedX doesn't.
TEST_F(PortalWorld, StateTargetsFireByPrefixAndNumberOnly) {
    StartRooms();
    SpawnTarget("on_opening");
    SpawnTarget("on_opened");
    SpawnTarget("on_closed");
    SpawnTarget("not_a_target");
    SpawnPair({{"targetOpening", "on_opening"},
               {"targetOpened2", "on_opened"},
               {"targetClosed", "on_closed"},
               {"targetOpenedX", "not_a_target"}});
    OpenPair();
    // The list shows the order as well: the opening target fires before the opened one. Both name
    // portal_a, the portal that carries the keys.
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"on_opening by portal_a", "on_opened by portal_a"}));
    portalA->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(wqPortal::PLAIN_CLOSE_MS + 32);
    EXPECT_EQ(mapLogicActivations.back(), "on_closed by portal_a");
    // Three activations in all, so no target fired twice and not_a_target stayed quiet through the
    // whole cycle.
    EXPECT_EQ(mapLogicActivations.size(), 3u);
}

TEST_F(PortalWorld, WithoutARenderPortalNothingTouchesPortalState) {
    StartRooms();
    // Portals find their render portal by name in this table, so it has to be emptied before the
    // pair is spawned.
    portalWorld.gamePortals.clear();
    SpawnPair({{"distanceCull", "100"}});
    OpenPair();
    EXPECT_EQ(portalA->GetPortalHandle(), 0);
    EXPECT_TRUE(portalWorld.portalStates.empty());
    // With a render portal, a cull distance and no player near would mean culled, as a later test
    // shows. With handle 0 there is nothing to block, and the portal doesn't count as culled.
    EXPECT_FALSE(portalA->IsCulled());
}

TEST_F(PortalWorld, CloseDelayClosesAndRemoveOnCloseRemoves) {
    StartRooms();
    SpawnPair({{"closeDelay", "1"}, {"remove_on_close", "1"}});
    // The handle is taken while the portal exists. After its removal portalA no longer points to a
    // live entity, so the check must go through the handle.
    const int handleA = gameLocal.HandleOf(portalA);
    OpenPair();
    // closeDelay is in seconds: 1 gives 1000 ms open, then the closing time, then four frames to
    // spare for the removal.
    RunFor(1000 + wqPortal::PLAIN_CLOSE_MS + 64);
    EXPECT_EQ(gameLocal.EntityForHandle(handleA), nullptr);
    // remove_on_close was given to portal_a alone, so its slave closes with it but stays in the
    // world.
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_CLOSED);
    // The removed portal left its render portal blocked.
    EXPECT_EQ(PortalBits(HANDLE_A), wqPortal::BLOCK_ALL);
}

// Without spark times the next spark would come inside the frame that sparked, nine times in ten
// again and again: it waits at least a frame. Each spark leaves its 100 ms end queued, so at one spark
// a frame no more than seven ends are ever waiting.
TEST_F(PortalWorld, APortalWithoutSparkTimesSparksAtMostOnceAFrame) {
    StartRooms();
    portalA = SpawnPortal("portal_a", OriginA(), {{"glowPortal", "1"}, {"startActive", "1"}, {"sparkTimeMin", "0"},
                                                  {"sparkTimeRnd", "0"}});
    int mostEnds = 0;
    for (int frame = 0; frame < 80; frame++) {
        ASSERT_NO_THROW(Frame());
        // Exactly one next spark is waiting after a frame: a spark queues its successor once, and
        // never two of them.
        EXPECT_EQ(zkEvent::NumQueuedEvents(portalA, &EV_WqPortalSpark), 1) << "after frame " << frame;
        mostEnds = std::max(mostEnds, zkEvent::NumQueuedEvents(portalA, &EV_WqPortalSparkEnd));
    }
    EXPECT_GT(mostEnds, 0) << "it sparked";
    // Integer division gives 100 / 16 = 6, plus one for the spark of the current frame: 7 ends at
    // most.
    EXPECT_LE(mostEnds, 100 / USERCMD_MSEC + 1);
}

TEST_F(PortalWorld, SparkFramesFollowTheCountAndAHiddenPortalStops) {
    StartRooms();
    // With at least 5 s between ordinary sparks, the events sent by hand below decide what the
    // parm shows.
    portalA = SpawnPortal("portal_a", OriginA(), {{"glowPortal", "1"}, {"startActive", "1"}, {"sparkTimeMin", "5"}});
    portalA->ProcessEvent(&EV_WqPortalSpark);
    // Shader parm 7 carries the spark's frame, 1 here, and the spark's end puts it back to 0.
    EXPECT_EQ(Parm(portalA, 7), 1.0f);
    portalA->ProcessEvent(&EV_WqPortalSparkEnd);
    EXPECT_EQ(Parm(portalA, 7), 0.0f);

    // The count is read from the spawn args at each spark, so a change made after spawning takes
    // effect at once.
    portalA->spawnArgs.Set("sparkCount", "3");
    for (int i = 0; i < 20; i++) {
        portalA->ProcessEvent(&EV_WqPortalSpark);
        const float frame = Parm(portalA, 7);
        EXPECT_TRUE(frame == 1.0f || frame == 2.0f || frame == 3.0f) << frame;
    }
    // A count of -3 must give frames 1 to 3, just as 3 does. If it were clamped or treated as no
    // count, frame 1 would come every time, which the flag below would show.
    portalA->spawnArgs.Set("sparkCount", "-3");
    bool beyondTheFirst = false;
    for (int i = 0; i < 20; i++) {
        portalA->ProcessEvent(&EV_WqPortalSpark);
        const float frame = Parm(portalA, 7);
        EXPECT_TRUE(frame == 1.0f || frame == 2.0f || frame == 3.0f) << frame;
        beyondTheFirst = beyondTheFirst || frame != 1.0f;
    }
    EXPECT_TRUE(beyondTheFirst) << "a negative count still draws among its frames";
    portalA->Hide();
    // The sparks sent by hand left a next one queued. It is cancelled so that what follows comes
    // from the hidden portal's own spark event.
    portalA->CancelEvents(&EV_WqPortalSpark);
    // A value other than 0 is put in first, so that the 0 found afterwards must have been written
    // by the event.
    portalA->SetShaderParm(7, 2.0f);
    portalA->ProcessEvent(&EV_WqPortalSpark);
    EXPECT_EQ(Parm(portalA, 7), 0.0f);
    // Six seconds outlast the 5 s minimum; the parm is still 0 at the end of them.
    RunFor(6000);
    EXPECT_EQ(Parm(portalA, 7), 0.0f);
}

// The multiplayer frame generator reads from -1 to 1: drawn from it, a spark would come quick (0.2 s) far more
// often than one time in ten, and its first delay could be negative. The sparks draw 0..1 fractions of the game's
// generator in every game.
TEST_F(PortalWorld, InMultiplayerSparksStillDrawFractionsOfTheGamesGenerator) {
    StartRooms();
    gameLocal.isMultiplayer = true;
    // Without a render portal of its name it skips the distance toggle a multiplayer glow portal has.
    portalA = SpawnPortal("solo", OriginA(), {{"glowPortal", "1"}, {"startActive", "1"}, {"sparkTimeMin", "5"}});
    // The portal started active and already has a spark queued. Dropping it leaves the one sent
    // below as the sole source of the next delay.
    portalA->CancelEvents(&EV_WqPortalSpark);
    // The game generator's next fraction is well above the quick spark's chance ...
    unsigned int seed = 1;
    // Tries seeds until the first fraction drawn is above 0.5. A quick spark comes one time in
    // ten, so such a draw is sure to give the long delay.
    for (;; seed++) {
        gameLocal.random = seed;
        if (gameLocal.RandomFraction() > 0.5f) {
            break;
        }
    }
    // The trial draw moved the generator on, so the seed is put back and the spark draws that same
    // fraction again.
    gameLocal.random = seed;
    // ... while the multiplayer one's next value is about -0.5.
    gameLocal.multiplayerRandomSeed = 1;
    portalA->ProcessEvent(&EV_WqPortalSpark);
    ASSERT_EQ(Parm(portalA, 7), 1.0f);
    // By 250 ms this spark, 100 ms long, has ended. A quick one at 200 ms would still be lit until
    // 300 ms and would show as 1.
    RunFor(250);
    EXPECT_EQ(Parm(portalA, 7), 0.0f) << "the next spark is 5 s away, not a quick one at 0.2 s";
    gameLocal.isMultiplayer = false;
}

// ---------------------------------------------------------------------------
// Distance toggle and cull

TEST_F(PortalWorld, DistanceToggleOpensByThePartnersDistanceAndClosesWhenAway) {
    // The toggle measures from the partner too, so someone standing at the far side opens the
    // portal that has the key.
    StartRooms();
    SpawnPair({{"distanceToggle", "200"}});
    // 150 units from portal_b, inside the toggle distance of 200.
    wqPlayer* player = SpawnGamePlayer("player1", OriginB() + zkVec3(150, 0, 0));
    RunFor(32);
    EXPECT_NE(portalA->GetPortalState(), wqPortal::PORTAL_CLOSED);
    // The partner opens only through its own check, which it does not have.
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_CLOSED);
    RunFor(wqPortal::PLAIN_OPEN_MS + 32);
    ASSERT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_OPEN);

    // From portal_b this is sqrt(200² + 300²), about 361 units, so beyond 200. The portal closes
    // at its next check without an activation.
    player->SetOrigin(OriginB() + zkVec3(-200, 300, 0));
    RunFor(32);
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_CLOSING);

    // A dead player counts for nothing.
    RunFor(wqPortal::PLAIN_CLOSE_MS + 32);
    // Health goes to 0 before the move. In the other order a living player would stand 50 units
    // from portal_a, well within 200.
    player->health = 0;
    player->SetOrigin(OriginA() + zkVec3(50, 0, 0));
    RunFor(64);
    EXPECT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_CLOSED);
}

// Being near isn't enough to lift the cull: the portal must also have left its closed state,
// otherwise the render portal stays blocked.
TEST_F(PortalWorld, DistanceCullBlocksWithNoPlayerAndReopensOnlyWhileOpen) {
    StartRooms();
    SpawnPair({{"distanceCull", "300"}});
    RunFor(32);
    EXPECT_TRUE(portalA->IsCulled());
    EXPECT_EQ(PortalBits(HANDLE_A), wqPortal::BLOCK_ALL);

    wqPlayer* player = SpawnGamePlayer("player1", OriginA() + zkVec3(100, 0, 0));
    RunFor(32);
    // Closed: it stays culled.
    EXPECT_TRUE(portalA->IsCulled());
    // The player is already 100 units away, within 300, so opening is the last condition missing
    // and the next check lifts the cull.
    portalA->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(32);
    EXPECT_FALSE(portalA->IsCulled());
    EXPECT_EQ(PortalBits(HANDLE_A), 0);

    // Far from both portals of the pair.
    player->SetOrigin(OriginA() + zkVec3(100, 450, 0));
    RunFor(32);
    EXPECT_TRUE(portalA->IsCulled());
    EXPECT_EQ(PortalBits(HANDLE_A), wqPortal::BLOCK_ALL);
}

// Without a distanceCull key the distance is shaderParm5 plus 4, so 600 gives 604. What counts is
// whether the key is present: an explicit 0 stays 0 and isn't replaced by the default.
TEST_F(PortalWorld, AbsentCullKeyDefaultsFromShaderParmFive) {
    StartRooms();
    wqPortal* withParm = SpawnPortal("portal_a", OriginA(), {{"shaderParm5", "600"}});
    wqPortal* explicitKey = SpawnPortal("portal_b", OriginB(), {{"shaderParm5", "600"}, {"distanceCull", "0"}});
    EXPECT_EQ(withParm->GetDistanceCull(), 604.0f);
    EXPECT_EQ(explicitKey->GetDistanceCull(), 0.0f);
}

// ---------------------------------------------------------------------------
// Views, gravity, collision hooks

TEST_F(PortalWorld, RenderViewLooksFromTheFrontOfTheBounds) {
    StartRooms();
    SpawnPair({}, {}, 90.0f);
    const renderViewParms_t* view = portalB->GetRenderView();
    // mins.x is -4: the view moves 4 along the first axis row, which faces +y at yaw 90.
    EXPECT_TRUE(Near(view->viewOrigin, OriginB() + zkVec3(0, 4, 0))) << view->viewOrigin.ToString();
}

// The rooms have no render models, so the portal's render entity (what it hands the render world) is checked.
TEST_F(PortalWorld, AnOpenPortalInViewCarriesItsPartnersViewOnItsRenderEntity) {
    StartRooms();
    SpawnPair();
    RunFor(32);
    // The pointer stays null until a player can see the portal, even though the partner is already
    // linked.
    EXPECT_EQ(portalA->GetRenderEntity()->remoteCameraView, nullptr) << "no player, nothing in view";
    SpawnGamePlayer("player1", OriginA() + zkVec3(100, 0, 0));
    OpenPair();
    RunFor(32);
    const renderViewParms_t* remote = portalA->GetRenderEntity()->remoteCameraView;
    ASSERT_NE(remote, nullptr);
    // This compares pointers, not contents: the render entity refers to the partner's own view.
    EXPECT_EQ(remote, portalB->GetRenderView());
    // The remote view is the partner's, from just in front of its bounds.
    EXPECT_TRUE(Near(remote->viewOrigin, OriginB() + zkVec3(4, 0, 0))) << remote->viewOrigin.ToString();
}

TEST_F(PortalWorld, CollisionHooksPassEverythingButGamePortalMasksAndNoPortalEntities) {
    StartRooms();
    SpawnPair();
    RecordingTarget* box = SpawnBox("box", OriginA() + zkVec3(20, 0, -60));
    // True means the mover may pass and the portal is no obstacle. The pair is still closed here,
    // so the answer comes from the mask and the entity rather than from the portal's state.
    EXPECT_TRUE(portalA->CheckPortalClip(box->GetPhysics()->GetClipModel(), CONTENTS_SOLID));
    EXPECT_TRUE(portalA->CheckPortalClip(nullptr, CONTENTS_SOLID));
    // The same box with the portal mask added to its contents is stopped, so a trace that wants to
    // hit portals has to ask for them.
    EXPECT_FALSE(portalA->CheckPortalClip(box->GetPhysics()->GetClipModel(),
                                          CONTENTS_SOLID | wqPortal::CONTENTS_GAME_PORTAL_MASK));
    // noPortal overrides the mask: the solid trace that passed above is now refused for this
    // entity.
    box->entityFlags.noPortal = true;
    EXPECT_FALSE(portalA->CheckPortalClip(box->GetPhysics()->GetClipModel(), CONTENTS_SOLID));
}

TEST_F(PortalWorld, AMoveThroughTheOpenPortalStartsWatchingTheMover) {
    StartRooms();
    SpawnPair();
    OpenPair();
    RecordingTarget* box = SpawnBox("box", OriginA() + zkVec3(40, 0, -40));
    // The trace runs from 40 units before the portal to 40 behind it. The box itself isn't moved,
    // so the trace alone must be enough to start the watching.
    traceResult_t trace;
    gameLocal.clip.Translation(trace, box->GetPhysics()->GetOrigin(), OriginA() + zkVec3(-40, 0, -40),
                               box->GetPhysics()->GetClipModel(), mat3Identity, CONTENTS_SOLID, box);
    // The portal is not a hit: the move went through it and the portal watches the box.
    EXPECT_EQ(trace.fraction, 1.0f);
    EXPECT_TRUE(Watches(portalA, box));
}

TEST_F(PortalWorld, ResetGravityTakesTheWorldsAndSnapshotsKeepSaneValues) {
    StartRooms();
    SpawnPair();
    // An unusual upward gravity is set first, so that the reset has something to change.
    portalA->SetGravity(zkVec3(0, 0, 5));
    portalA->ProcessEvent(&EV_ResetGravity);
    EXPECT_EQ(portalA->GetGravity(), gameLocal.GetGravity());

    // Snapshot from a server: an unknown state and a master that is no portal are dropped.
    RecordingTarget* stranger = SpawnTarget("stranger");
    // A rejected field keeps its old value without spoiling the rest: master and state stay as
    // they were, while the gravity and the default spark of 2 from the same message are taken.
    ReadSnapshot(*portalB, zkVec3(0, 0, -1), gameLocal.HandleOf(stranger), 7);
    EXPECT_EQ(portalB->GetGravity(), zkVec3(0, 0, -1));
    EXPECT_EQ(portalB->GetMasterPortal(), portalA);
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_EQ(Parm(portalB, 7), 2.0f);

    // Sane values are taken; an open state received by a closed portal plays its opening.
    ReadSnapshot(*portalB, zkVec3(0, 0, -300), gameLocal.HandleOf(portalA), wqPortal::PORTAL_OPEN);
    EXPECT_EQ(portalB->GetGravity(), zkVec3(0, 0, -300));
    EXPECT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_OPENING);
}

// A gravity, spark or time offset that is no number, infinite or absurd fails the read with the game error of a
// bad snapshot; sound ones, a time offset from late in a long map among them, are taken and the pair plays on.
TEST_F(PortalWorld, ASnapshotFloatThatIsNoUsableNumberFailsTheRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Sound rows and refused rows go through the same pair one after another. An offset of minus
    // two billion has to pass while a spark of 1e30 must not, so a limit can't simply refuse large
    // numbers.
    const struct {
        const char* name;
        zkVec3 gravity;
        float spark;
        float timeOffset;
        bool refused;
    } cases[] = {
        {"sound values", zkVec3(0, 0, -300), 2.0f, 1.5f, false},
        {"a time offset late in a long map", zkVec3(0, 0, -300), 2.0f, -2.0e9f, false},
        {"a gravity that is no number", zkVec3(nan, 0, -1), 2.0f, 1.5f, true},
        {"an infinite gravity", zkVec3(0, -inf, 0), 2.0f, 1.5f, true},
        {"an absurd spark", zkVec3(0, 0, -300), 1e30f, 1.5f, true},
        {"a time offset that is no number", zkVec3(0, 0, -300), 2.0f, nan, true},
    };
    StartRooms();
    SpawnPair();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Yields the text of the game error, or an empty string when the read went through. The
        // portal's current state is sent back to it, so the read starts no opening or closing.
        const std::string error = SnapshotReadError(
            [&] { ReadSnapshot(*portalB, c.gravity, gameLocal.HandleOf(portalA), portalB->GetPortalState(), c.spark,
                               c.timeOffset); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // For a refused row the error is the whole result; which fields had been stored by
            // then isn't checked.
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(portalB->GetGravity(), c.gravity);
        EXPECT_EQ(Parm(portalB, 7), c.spark);
        EXPECT_EQ(Parm(portalB, MATERIALPARM_TIMEOFFSET), c.timeOffset);
        Frame();
        EXPECT_EQ(portalB->GetMasterPortal(), portalA) << "the pair plays on";
    }
}

// The helper at the top writes its message by hand. Here the portal writes its own, so a field
// added to or moved in just one of WriteToSnapshot and ReadFromSnapshot shows up.
TEST_F(PortalWorld, SnapshotWrittenByOnePortalReadsBackIntoAnother) {
    StartRooms();
    SpawnPair();
    portalB->SetGravity(zkVec3(0, -50, 0));
    static uint8_t storage[256];
    zkBitMsg msg;
    msg.Init(storage, sizeof(storage));
    zkBitMsgDelta writing;
    writing.InitWriting(nullptr, nullptr, &msg);
    portalB->WriteToSnapshot(writing);
    msg.RestartReading();
    zkBitMsgDelta reading;
    reading.InitReading(nullptr, nullptr, &msg);
    // portal_c has no buddy, so a master of portalA can only have come out of the message.
    wqPortal* other = SpawnPortal("portal_c", zkVec3(200, 200, 80));
    other->ReadFromSnapshot(reading);
    EXPECT_EQ(other->GetGravity(), zkVec3(0, -50, 0));
    EXPECT_EQ(other->GetMasterPortal(), portalA);
}

// ---------------------------------------------------------------------------
// Save and restore

TEST_F(PortalWorld, SaveAndLoadKeepsTheLinkStateAndRenderPortals) {
    StartRooms();
    SpawnPair({{"distanceCull", "5000"}, {"closeDelay", "3"}});
    OpenPair();
    RecordingTarget* box = SpawnBox("box", OriginA() + zkVec3(20, 0, -60));
    // The touching entity and the odd gravity are set so that the load has values to restore which
    // a freshly spawned portal wouldn't have.
    portalA->AddTouchingEntity(box);
    portalA->SetGravity(zkVec3(0, 0, -200));
    SaveAndLoadRooms();

    // Loading builds the entities anew, so the portals are looked up by name and the pointers from
    // before the save are no longer used.
    auto* a = static_cast<wqPortal*>(gameLocal.FindEntity("portal_a"));
    auto* b = static_cast<wqPortal*>(gameLocal.FindEntity("portal_b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetPortalState(), wqPortal::PORTAL_OPEN);
    EXPECT_EQ(b->GetMasterPortal(), a);
    ASSERT_EQ(a->GetSlavePortals().Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(a->GetSlavePortals()[0]), b);
    EXPECT_EQ(a->GetGravity(), zkVec3(0, 0, -200));
    EXPECT_EQ(a->GetCloseDelay(), 3.0f);
    EXPECT_EQ(a->GetDistanceCull(), 5000.0f);
    EXPECT_EQ(a->GetTouchingEntities().Num(), 1);
    // No player is near: the cull had blocked the render portal, and the load keeps it blocked.
    EXPECT_TRUE(a->IsCulled());
    EXPECT_EQ(PortalBits(HANDLE_A), wqPortal::BLOCK_ALL);

    // Play on: the pair still closes together.
    a->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(wqPortal::PLAIN_CLOSE_MS + 32);
    EXPECT_EQ(a->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_EQ(b->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_EQ(PortalBits(HANDLE_B), wqPortal::BLOCK_ALL);
}

TEST_F(PortalWorld, ArtificialPortalBlocksSightAndSoundSeparately) {
    StartRooms();
    // The render portal must be listed under the entity's name before the spawn, as it is looked
    // up by that name. The 7 is just the handle whose bits are checked below.
    portalWorld.gamePortals["shutter"] = 7;
    zkDict args;
    args.Set("classname", "portal_artificial");
    args.Set("name", "shutter");
    zkEntity* ent = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    EXPECT_EQ(PortalBits(7), wqArtificialPortal::BLOCK_SIGHT | wqArtificialPortal::BLOCK_SOUND);
    // The first argument is sight and the second sound, and 1 lets it through: (1, 0) leaves only
    // sound blocked, (0, 1) only sight, and (1, 1) clears both bits.
    ent->ProcessEvent(&EV_WqSetPortalState, 1, 0);
    EXPECT_EQ(PortalBits(7), wqArtificialPortal::BLOCK_SOUND);
    ent->ProcessEvent(&EV_WqSetPortalState, 0, 1);
    EXPECT_EQ(PortalBits(7), wqArtificialPortal::BLOCK_SIGHT);
    SaveAndLoadRooms();
    EXPECT_EQ(PortalBits(7), wqArtificialPortal::BLOCK_SIGHT);
    // Looked up again by name, since ent belongs to the world before the load.
    gameLocal.FindEntity("shutter")->ProcessEvent(&EV_WqSetPortalState, 1, 1);
    EXPECT_EQ(PortalBits(7), 0);
}

// Solid straight after spawning with no activation, unlike a closed portal, whose contents are 0.
TEST_F(PortalWorld, PortalFrameIsSolid) {
    StartRooms();
    zkDict args;
    args.Set("classname", "portal_frame");
    zkEntity* ent = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
    EXPECT_EQ(ent->GetPhysics()->GetContents(), CONTENTS_SOLID);
}

namespace {

// The portals with sound shaders for their keys and an emitter that records what each starts and stops.
class GlowPortals : public PortalWorld {
protected:
    void SetUp() override {
        PortalWorld::SetUp();
        shaders.existing = {"portal_open", "portal_loop", "portal_close"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        shaders.AddDefinitions(triggertest::TRIGGER_DEFS);
        shaders.AddDefinitions(portaltest::PORTAL_DEFS);
        // This one object answers for the sound shaders and the entity definitions alike, which is
        // why both are loaded into it. It is installed after the base SetUp so that the base can't
        // replace it.
        declManager = &shaders;
    }

    void TearDown() override {
        // The recording world is a member of this fixture. The global goes back to the base
        // fixture's world first, so the base TearDown doesn't work on the recording one.
        gameSoundWorld = &soundWorld;
        PortalWorld::TearDown();
    }

    // Both kinds get the same sound keys, so when a plain portal stays silent the reason is
    // glowPortal and not a missing sound.
    wqPortal* SpawnSounding(const char* name, const zkVec3& at, bool glow) {
        return SpawnPortal(name, at,
                           {{"glowPortal", glow ? "1" : "0"},
                            {"snd_open", "portal_open"},
                            {"snd_loop", "portal_loop"},
                            {"snd_close", "portal_close"},
                            {"sparkTimeMin", "5"}});
    }

    // The cast holds only for entities whose emitter came from the recording world, so that world
    // must be in place before they are spawned. The result may be null.
    static const RecordingEmitter* Emitter(const zkEntity* ent) {
        return static_cast<const RecordingEmitter*>(ent->GetSoundEmitter());
    }
    // An entity without an emitter has started nothing, so it gives an empty list and callers need
    // no null check.
    static std::vector<std::string> Starts(const zkEntity* ent) {
        return Emitter(ent) != nullptr ? Emitter(ent)->starts : std::vector<std::string>{};
    }

    SoundShaderDecls shaders;
    RecordingSoundWorld recording;
};

// A glow portal sounds its opening, its loop once open and its closing (after
// stopping the loop), stays awake only while it moves, and without open and
// close animations finishes each on the next frames; a plain portal is silent.
TEST_F(GlowPortals, AGlowPortalSoundsEachStageAndStaysAwakeOnlyWhileItMoves) {
    StartRooms();
    // Has to come before the spawns, so that the portals get emitters that record.
    gameSoundWorld = &recording;
    wqPortal* glow = SpawnSounding("glow", OriginA(), true);
    wqPortal* plain = SpawnSounding("plain", OriginB(), false);
    zkEvent::ServiceEvents();
    ASSERT_EQ(glow->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_TRUE(Starts(glow).empty());

    // Both are activated at the same moment, so the checks 32 ms later show the glow portal done
    // and the plain one still under way.
    for (wqPortal* portal : {glow, plain}) {
        portal->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    }
    EXPECT_EQ(glow->GetPortalState(), wqPortal::PORTAL_OPENING);
    EXPECT_TRUE(glow->entityFlags.neverDormant) << "awake while it opens";
    EXPECT_EQ(Parm(glow, 7), 0.0f);
    EXPECT_EQ(Starts(glow), std::vector<std::string>{"portal_open@0/0"});
    RunFor(32);
    EXPECT_EQ(glow->GetPortalState(), wqPortal::PORTAL_OPEN) << "no opening animation to wait for";
    EXPECT_EQ(plain->GetPortalState(), wqPortal::PORTAL_OPENING) << "a plain portal takes 500 ms";
    EXPECT_FALSE(glow->entityFlags.neverDormant);
    EXPECT_EQ(Starts(glow), (std::vector<std::string>{"portal_open@0/0", "portal_loop@0/0"}));
    EXPECT_EQ(zkEvent::NumQueuedEvents(glow, &EV_WqPortalSpark), 1) << "its sparks begin";

    glow->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(glow->GetPortalState(), wqPortal::PORTAL_CLOSING);
    EXPECT_TRUE(glow->entityFlags.neverDormant);
    ASSERT_NE(Emitter(glow), nullptr);
    EXPECT_NE(std::find(Emitter(glow)->stops.begin(), Emitter(glow)->stops.end(), 0), Emitter(glow)->stops.end())
        << "the loop is stopped";
    // The closing sound is the newest start, so the loop wasn't started again after it was
    // stopped.
    EXPECT_EQ(Starts(glow).back(), "portal_close@0/0");
    RunFor(32);
    EXPECT_EQ(glow->GetPortalState(), wqPortal::PORTAL_CLOSED);
    EXPECT_TRUE(glow->IsHidden());
    EXPECT_FALSE(glow->entityFlags.neverDormant);
    EXPECT_EQ(Parm(glow, 7), 1.0f);

    // The plain portal has already had 32 + 32 ms, so this brings it to about 564 ms, past the 500
    // it needs.
    RunFor(wqPortal::PLAIN_OPEN_MS);
    EXPECT_EQ(plain->GetPortalState(), wqPortal::PORTAL_OPEN);
    EXPECT_TRUE(Starts(plain).empty()) << "a plain portal has no sounds";
}

}  // namespace

