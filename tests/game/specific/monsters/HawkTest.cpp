// The companion bird in the out-of-body hall: the perch it picks by
// distance and priority, its flight from the owner's shoulder to a perch
// and home again when the perch is switched off or a gravity zone turns the
// owner, a script's call, the squawk interval, the perch point's word to its
// targets, and the attack that draws one of two monsters away from the owner
// and hands it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/text/CmdArgs.h"
#include "game/GameCVars.h"
#include "game/commands/SpecificCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/zones/GravityZones.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// The two hawk definitions differ in the fixed "name" of the second, which makes two birds alive
// at once ask for the same entity name. func_fx is a bare entity so that the attack trail can
// spawn and its spawn arguments be read back.
constexpr const char* HAWK_DEFS = R"(
entityDef test_hawk { "spawnclass" "wqHawk" "scriptobject" "creature" "size" "8 8 8" }
entityDef test_named_hawk { "spawnclass" "wqHawk" "scriptobject" "creature" "size" "8 8 8" "name" "named_bird" }
entityDef test_perch { "spawnclass" "wqHawkTarget" }
entityDef test_soul { "spawnclass" "wqItemSoul" }
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef test_harried_monster {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "creature"
    "size" "32 32 72"
    "health" "50"
    "bHawkAttack" "1"
}
)";

// The hall's render areas: the fake world puts no bounds in any area, so no
// entity would ever be in the player's PVS. Here everything lies in the
// player's area 0 except what stands wholly beyond y = 400, which lies in
// area 1, closed off from it.
class HallAreas : public FakeRenderWorld {
public:
    // The limit lies between the offsets the tests use along y: perches 100 units to the side of
    // the player stay in area 0, the one at 420 falls into area 1.
    static constexpr float UNSEEN_Y = 400.0f;

    // The lower edge of the box decides, so a box that straddles the limit still counts as seen: y
    // from 390 to 410 gives area 0, y from 401 up gives area 1. It writes at most one area, and
    // with no room in the array it writes nothing and returns 0.
    int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const override {
        if (maxAreas < 1) {
            return 0;
        }
        areas[0] = bounds.min.y > UNSEEN_Y ? 1 : 0;
        return 1;
    }
};

// Every test starts on a fresh spirit map with a player, the hall's areas in place and bird
// attacks switched on. The helpers spawn birds, perches and monsters around that player and run
// frames until something is seen to happen.
class Hawk : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        decls.AddDefinitions(HAWK_DEFS);
        // The definitions must be known before anything spawns from them, and the areas are
        // swapped only once the map has entities to refresh. A failed start returns from here,
        // with the render world pointer not yet swapped.
        ASSERT_NE(StartSpiritMap(), nullptr);
        UseHallAreas();
        Frame();
    }

    void TearDown() override {
        // hallAreas is a member of this fixture, so the global pointer must not outlive it. The
        // test for equality leaves the pointer alone when SetUp stopped before the swap or
        // something else has replaced it since.
        if (gameRenderWorld == &hallAreas) {
            gameRenderWorld = &renderWorld;
        }
        SpiritWorld::TearDown();
    }

    // A load starts the map over on the fixture's own render world.
    void SaveAndLoad() {
        SpiritWorld::SaveAndLoad();
        UseHallAreas();
    }

    void UseHallAreas() {
        gameRenderWorld = &hallAreas;
        // Entities that spawned under the previous render world may still hold the areas it gave
        // them. Throwing those away makes the next PVS question go through BoundsInAreas above.
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            ent->InvalidatePVSAreas();
        }
    }

    // The player's PVS exists only inside a frame; the searches called from here see it as a frame does.
    void FindPerchInFrame(wqHawk* hawk, wqHawkTarget* forced = nullptr) {
        gameLocal.SetupPlayerPVS();
        hawk->FindPerch(nullptr, forced, false);
        gameLocal.FreePlayerPVS();
    }

    bool FindEnemyInFrame(wqHawk* hawk) {
        gameLocal.SetupPlayerPVS();
        // The answer is kept in a local so that the PVS is freed on the way out whatever was
        // found. Each setup here is paired with one free.
        const bool found = hawk->FindEnemy();
        gameLocal.FreePlayerPVS();
        return found;
    }

    zkEntity* SpawnDef(const char* classname, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("origin", at.ToString());
        // The extra keys go in last, so a test can override what is set above, the origin
        // included.
        for (const auto& [key, value] : extra) {
            args.Set(key, value);
        }
        zkEntity* ent = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. After a failure the caller may get a null pointer.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << classname;
        return ent;
    }

    // The player's bird, sitting on its owner.
    wqHawk* GiveBird(const Keys& extra = {}) {
        zkEntity* ent = SpawnDef("test_hawk", player->GetPhysics()->GetOrigin(), extra);
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqHawk::Type));
        auto* hawk = static_cast<wqHawk*>(ent);
        // The player finds its bird through this handle, and the reset works on the owner set just
        // before it, so the order matters. A bird the player already has is not removed here: a
        // test that calls this repeatedly removes the old one itself.
        player->hawk = gameLocal.HandleOf(hawk);
        hawk->SetOwner(player);
        hawk->ResetToOwner();
        return hawk;
    }

    wqHawkTarget* SpawnPerch(const zkVec3& offsetFromEye, const Keys& extra = {}) {
        // Offsets count from the eyes, not from the feet, so that the distances written in the
        // tests are the ones the perch search compares with its radius.
        zkEntity* ent = SpawnDef("test_perch", player->GetEyePosition() + offsetFromEye, extra);
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqHawkTarget::Type));
        return static_cast<wqHawkTarget*>(ent);
    }

    // Frames until the bird is in the state or the time is up; whether it got there.
    bool RunUntilState(const wqHawk* hawk, int state, int ms) {
        const int end = gameLocal.time + ms;
        // The state is looked at before each frame, so a bird already there costs no time, and
        // once more after the loop, so a state reached in the last frame still counts. With 16 ms
        // frames a limit of 1100 ms is 69 frames. A state entered and left within one frame goes
        // unnoticed.
        while (gameLocal.time < end && hawk->State() != state) {
            Frame();
        }
        return hawk->State() == state;
    }

    // Counts the events of one kind still waiting for this entity. The tests compare it with
    // exactly 1 to catch a repeating check that was posted twice as well as one that was lost.
    static int Queued(const zkEntity* ent, const zkEventDef& ev) { return zkEvent::NumQueuedEvents(ent, &ev); }

    // Frames until the bird squawks again (its flash time changes), at most 11 s; the ms waited.
    int WaitForNextSquawk(const wqHawk* hawk) {
        const int before = gameLocal.time;
        // The bird writes the time of its squawk into this parm in seconds. Whole milliseconds are
        // compared, so two squawks differ here as soon as they fall in different frames.
        const auto flash = [hawk] { return static_cast<int>(hawk->renderEntity.materialParms[4] * 1000.0f); };
        const int squawks = flash();
        int waited = 0;
        // The cap lies above the 10100 ms the callers accept, so a bird that never squawks fails
        // their upper limit instead of looping forever.
        while (flash() == squawks && waited < 11000) {
            Frame();
            waited = gameLocal.time - before;
        }
        return waited;
    }

    HallAreas hallAreas;
    // The test program's cvars read 0 until set; the game's default lets the bird attack.
    ScopedCVarValue attacksOn{ai_hawkAttack, 1};
};

TEST_F(Hawk, ItStartsOnItsOwnersShoulderHiddenAndHarmless) {
    wqHawk* hawk = GiveBird();
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_ON_OWNER);
    EXPECT_EQ(hawk->Owner(), player);
    EXPECT_TRUE(hawk->IsHidden());
    EXPECT_EQ(hawk->GetBindMaster(), player);
    EXPECT_FALSE(hawk->entityFlags.takedamage);
    EXPECT_TRUE(hawk->entityFlags.notarget);
    EXPECT_EQ(hawk->GetPhysics()->GetContents(), 0);
    // Spawning and the reset to the owner must together leave one pending check of each kind. A
    // second one would start a parallel chain and double the rate of the checks.
    EXPECT_EQ(Queued(hawk, EV_Hawk_CheckForTarget), 1);
    EXPECT_EQ(Queued(hawk, EV_Hawk_CheckForEnemy), 1);
    const int health = hawk->health;
    hawk->Damage(player, player, vec3Zero, "damage_spirit", 1.0f, -1);
    EXPECT_EQ(hawk->health, health) << "the bird takes no damage";
}

// A map may place the bird with no owner: it never collides, so it must not fall either (it fell out of the world).
TEST_F(Hawk, ABirdPlacedWithoutAnOwnerStaysWhereItWasPlaced) {
    zkEntity* bird = SpawnDef("test_hawk", player->GetPhysics()->GetOrigin() + zkVec3(96.0f, 0.0f, 48.0f));
    ASSERT_TRUE(bird != nullptr && bird->IsType(wqHawk::Type));
    const zkVec3 placed = bird->GetPhysics()->GetOrigin();
    // Thirty frames of 16 ms are about half a second, long enough for a fall to show in the exact
    // comparison of positions below.
    for (int i = 0; i < 30; i++) {
        Frame();
    }
    EXPECT_EQ(static_cast<wqHawk*>(bird)->Owner(), nullptr);
    EXPECT_TRUE(bird->IsHidden());
    EXPECT_EQ(bird->GetPhysics()->GetOrigin(), placed)
        << "the bird moved to " << bird->GetPhysics()->GetOrigin().ToString();
}

TEST_F(Hawk, TheCharmThatMeetsTheHawkRequirementBringsOneBird) {
    player->spawnArgs.Set("def_hawkpower", "test_hawk");
    player->spawnArgs.Set("requirement_hawk", "bird charm");
    zkDict pebble;
    pebble.Set("inv_name", "pebble");
    // An item with the wrong name goes first, to show that the name decides and not the mere act
    // of receiving something.
    player->GiveInventoryItem(&pebble);
    EXPECT_EQ(gameLocal.EntityForHandle(player->hawk), nullptr) << "the requirement is not met yet";
    zkDict charm;
    charm.Set("inv_name", "bird charm");
    player->GiveInventoryItem(&charm);
    zkEntity* bird = gameLocal.EntityForHandle(player->hawk);
    ASSERT_TRUE(bird != nullptr && bird->IsType(wqHawk::Type));
    EXPECT_EQ(static_cast<wqHawk*>(bird)->Owner(), player);
    EXPECT_EQ(static_cast<wqHawk*>(bird)->State(), wqHawk::HAWK_ON_OWNER);
    // With the charm already carried the requirement stays met at every further pick-up, so this
    // one would bring a second bird if the existing one were not looked for.
    player->GiveInventoryItem(&pebble);
    EXPECT_EQ(gameLocal.EntityForHandle(player->hawk), bird) << "a bird already there is kept";
}

// A respawn carries the charm over from the player's persistent information (a save fills it), so the
// bird is given again while the old one's removal still waits for the next event service.
TEST_F(Hawk, ARespawnedPlayerGetsAFreshBirdOfTheSameNameAndTheOldOneGoes) {
    player->spawnArgs.Set("def_hawkpower", "test_named_hawk");
    player->spawnArgs.Set("requirement_hawk", "bird charm");
    zkDict charm;
    charm.Set("inv_name", "bird charm");
    player->GiveInventoryItem(&charm);
    const zkEntity* oldBird = gameLocal.EntityForHandle(player->hawk);
    ASSERT_NE(oldBird, nullptr);
    // The number is kept because the entity behind the pointer is deleted before the checks at the
    // end, when the pointer may no longer be followed.
    const int oldNumber = oldBird->entityNumber;
    gameLocal.GetPersistentClientInfo(player->entityNumber);

    EXPECT_NO_THROW(player->SpawnToPoint(player->GetPhysics()->GetOrigin(), player->viewAngles))
        << "the new bird's name is not the old one's";
    // This frame services the removal posted during the respawn. Until then both birds exist, and
    // the old one still holds its entity slot.
    Frame();

    const zkEntity* bird = gameLocal.EntityForHandle(player->hawk);
    ASSERT_TRUE(bird != nullptr && bird->IsType(wqHawk::Type));
    EXPECT_NE(bird->entityNumber, oldNumber) << "the bird is a new one";
    // The new bird was spawned while the old one still occupied this slot, so it had to take
    // another number and the old slot must now be empty.
    EXPECT_EQ(gameLocal.entities[oldNumber], nullptr) << "the old bird is gone";
    EXPECT_EQ(gameLocal.FindEntity("named_bird"), bird);
    EXPECT_EQ(static_cast<const wqHawk*>(bird)->Owner(), player);
}

TEST_F(Hawk, ThePerchIsTheBestScoreInsideTheSearchRadius) {
    wqHawk* hawk = GiveBird();
    struct Case {
        const char* name;
        std::vector<std::pair<zkVec3, const char*>> perches;  // offset from the eyes, "priority"
        int expected;                                         // index, -1 for none
    };
    // The results fit a score of distance times weight, lowest wins, with a limit of 250 and
    // weights 2, 1 and 0 for priorities 0, 1 and 2. A default perch at 130 scores 260 and is out,
    // a priority 1 perch at 240 scores 240 and is in, and a priority 2 perch scores 0 at whatever
    // distance.
    const Case cases[] = {
        {"a priority 1 perch beats a default one at the same distance",
         {{zkVec3(100, 0, 0), "0"}, {zkVec3(0, 100, 0), "1"}}, 1},
        {"priority 2 scores 0 and beats every nearer one", {{zkVec3(200, 0, 0), "2"}, {zkVec3(20, 0, 0), "1"}}, 0},
        {"equal scores go to the later perch", {{zkVec3(100, 0, 0), "1"}, {zkVec3(-100, 0, 0), "1"}}, 1},
        {"a default perch counts only within 125", {{zkVec3(130, 0, 0), "0"}}, -1},
        {"a priority 1 perch counts within 250", {{zkVec3(240, 0, 0), "1"}}, 0},
        {"a perch outside the player's PVS is never taken", {{zkVec3(0, 100, 0), "1"}, {zkVec3(0, 420, 0), "2"}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<wqHawkTarget*> spawned;
        for (const auto& [offset, priority] : c.perches) {
            spawned.push_back(SpawnPerch(offset, {{"priority", priority}}));
        }
        FindPerchInFrame(hawk);
        EXPECT_EQ(hawk->PerchTarget(), c.expected < 0 ? nullptr : spawned[c.expected]) << c.name;
        // Perches of one case would compete in the next, so they are removed and the removal is
        // run before going on. The empty list checked after the loop depends on this too.
        for (wqHawkTarget* perch : spawned) {
            perch->PostEventMS(&EV_ImmediateRemove, 0);
        }
        Settle();
    }
    EXPECT_EQ(gameLocal.hawkTargets.Num(), 0) << "a removed perch leaves the game's list";
}

TEST_F(Hawk, SpiritWalkingIgnoresPerchesMarkedForTheBody) {
    wqHawk* hawk = GiveBird();
    wqHawkTarget* perch = SpawnPerch(zkVec3(50, 0, 0), {{"notInSpiritWalk", "1"}, {"priority", "1"}});
    FindPerchInFrame(hawk);
    EXPECT_EQ(hawk->PerchTarget(), perch);
    player->StartSpiritWalk(false, true);
    ASSERT_TRUE(player->IsSpiritWalking());
    // The perch has not moved and at 50 units is well inside the reach, so only the spirit walk
    // can explain that it is no longer taken.
    FindPerchInFrame(hawk);
    EXPECT_EQ(hawk->PerchTarget(), nullptr);
    FindPerchInFrame(hawk, perch);
    EXPECT_EQ(hawk->PerchTarget(), perch) << "a forced perch is taken without a search";
}

TEST_F(Hawk, ABirdPerchedForTheBodyFliesHomeWhenItsOwnerLeavesTheBody) {
    wqHawk* hawk = GiveBird();
    SpawnPerch(zkVec3(100, 0, 0), {{"notInSpiritWalk", "1"}, {"priority", "1"}});
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 7000));
    // The result is ignored on purpose: the call spends 1100 ms, more than the one second between
    // perch checks. Had a check sent the bird off, the loop would have stopped at HAWK_FLYING and
    // the next line would fail.
    RunUntilState(hawk, wqHawk::HAWK_FLYING, 1100);
    ASSERT_EQ(hawk->State(), wqHawk::HAWK_PERCHED) << "it stays while its owner is in the body";
    player->StartSpiritWalk(false, true);
    ASSERT_TRUE(player->IsSpiritWalking());
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_FLYING, 1100)) << "the next perch check sends it off";
    EXPECT_EQ(hawk->PerchTarget(), nullptr);
    EXPECT_TRUE(RunUntilState(hawk, wqHawk::HAWK_ON_OWNER, 8000)) << "to its owner";
}

TEST_F(Hawk, ItFliesToANearbyPerchAndHomeWhenThePerchIsSwitchedOff) {
    wqHawk* hawk = GiveBird();
    wqHawkTarget* perch = SpawnPerch(zkVec3(100, 0, 0), {{"priority", "1"}});
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_FLYING, 1100)) << "the perch check finds it after a second";
    EXPECT_FALSE(hawk->IsHidden());
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 6000));
    EXPECT_EQ(hawk->PerchTarget(), perch);
    EXPECT_LT((hawk->GetPhysics()->GetOrigin() - hawk->TargetPoint()).Length(), 0.01f);
    EXPECT_FLOAT_EQ(hawk->renderEntity.materialParms[5], 1.0f);
    // The check must go on while the bird sits, since it is what notices a perch that is switched
    // off or no longer allowed.
    EXPECT_EQ(Queued(hawk, EV_Hawk_CheckForTarget), 1);

    // A zero state switches the perch off but does not tell the bird. The bird learns of it at its
    // next check, up to a second later, hence the 1100 ms below.
    perch->ProcessEvent(&EV_HawkTarget_SetPerchState, 0.0f);
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_FLYING, 1100)) << "it leaves within checkTargetTime";
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_ON_OWNER, 8000)) << "and lands on its owner";
    EXPECT_TRUE(hawk->IsHidden());
    EXPECT_EQ(hawk->PerchTarget(), nullptr);
}

// A script may remove a perch point the bird sits on or flies to: the bird forgets it at once and goes home,
// rather than keep a perch that no longer exists.
TEST_F(Hawk, APerchRemovedUnderTheBirdSendsItHome) {
    for (const bool perched : {true, false}) {
        SCOPED_TRACE(perched ? "perched" : "on the way");
        wqHawk* hawk = GiveBird();
        wqHawkTarget* perch = SpawnPerch(zkVec3(100, 0, 0), {{"priority", "1"}});
        // A bird bound for HAWK_PERCHED passes through HAWK_FLYING, so waiting for the earlier
        // state stops it just after take-off, with the perch as its goal but not yet reached.
        ASSERT_TRUE(RunUntilState(hawk, perched ? wqHawk::HAWK_PERCHED : wqHawk::HAWK_FLYING, 7000));
        ASSERT_EQ(hawk->PerchTarget(), perch);
        perch->PostEventMS(&EV_ImmediateRemove, 0);
        Settle();
        EXPECT_EQ(hawk->PerchTarget(), nullptr);
        EXPECT_EQ(hawk->State(), wqHawk::HAWK_FLYING);
        ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_ON_OWNER, 8000)) << "and lands on its owner";
        // The next round calls GiveBird again, so this bird has to be gone first.
        hawk->PostEventMS(&EV_ImmediateRemove, 0);
        Settle();
    }
}

TEST_F(Hawk, ACalledHawkGoesWhereItIsSentAndStaysUntilReleased) {
    wqHawk* hawk = GiveBird();
    // At 400 units a default perch is far beyond the 125 within which the search would take one,
    // so reaching it proves that the call bypasses the search.
    wqHawkTarget* far = SpawnPerch(zkVec3(400, 0, 0));
    const zkEventArg scales[] = {zkEventArg(2.0f), zkEventArg(1.0f), zkEventArg(1.0f)};
    ASSERT_TRUE(far->ProcessEventArgs(&EV_HawkTarget_CallHawk, 3, scales));
    EXPECT_TRUE(hawk->IsCalled());
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_FLYING);
    EXPECT_EQ(hawk->PerchTarget(), far) << "far outside the search, yet the goal";
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 8000));
    // Two seconds let about two perch checks come round. For a bird that was not called, the first
    // of them would find the perch out of reach and send it off.
    RunFor(2000);
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_PERCHED) << "the perch checks leave a called bird alone";
    far->ProcessEvent(&EV_HawkTarget_ReleaseHawk);
    EXPECT_FALSE(hawk->IsCalled());
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_FLYING, 1100)) << "released, the perch is out of reach";
}

TEST_F(Hawk, APerchPointTellsThoseOfItsTargetsThatListenOfLandingAndLeaving) {
    wqHawk* hawk = GiveBird();
    zkEntity* soul = SpawnDef("test_soul", zkVec3(0, 0, 50), {{"name", "soul"}});
    zkEntity* deaf = SpawnDef("recorder", zkVec3(0, 50, 50), {{"name", "deaf"}});
    wqHawkTarget* perch = SpawnPerch(zkVec3(60, 0, 0), {{"target", "soul"}, {"target2", "deaf"}});
    // Target names are turned into entities only after spawning, so the perch's list is filled
    // once pending events have run.
    Settle();
    ASSERT_EQ(perch->targets.Num(), 2);
    // Both calls are made directly and no frame runs before the counts: the events are posted, not
    // delivered at once, and a frame would consume them.
    perch->HawkLanded(hawk);
    perch->HawkLeft(hawk);
    EXPECT_EQ(Queued(soul, EV_Hawk_Hawkaction), 2) << "a landing and a leaving";
    EXPECT_EQ(Queued(deaf, EV_Hawk_Hawkaction), 0) << "a class without a handler is sent nothing";
}

TEST_F(Hawk, ABirdLandingBesideASoulCollectsItForItsOwnerOnce) {
    wqHawk* hawk = GiveBird();
    const zkVec3 away = player->GetPhysics()->GetOrigin() + zkVec3(-200, 0, 0);  // out of the player's touch
    zkEntity* soul = SpawnDef("test_soul", away,
                              {{"name", "soul"}, {"inv_carry", "1"}, {"inv_name", "bird soul"}});
    SpawnPerch(zkVec3(100, 0, 0), {{"priority", "1"}, {"target", "soul"}});
    auto carried = [this] {
        int count = 0;
        // Items are counted by name, as the player may carry others, and a soul collected twice
        // shows up as two entries.
        for (int i = 0; i < player->inventory.items.Num(); i++) {
            count += zkStr::Compare(player->inventory.items[i]->GetString("inv_name"), "bird soul") == 0 ? 1 : 0;
        }
        return count;
    };
    // A collected soul may be deleted, so it is followed by handle: the lookup yields null once
    // the entity is gone, where the pointer would dangle.
    const int soulHandle = gameLocal.HandleOf(soul);
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 7000));
    // The perch posts its word to the soul when the bird lands, so the soul acts on it only when
    // events are next serviced.
    Frame();
    EXPECT_EQ(carried(), 1) << "the landing collects the soul";
    const zkEntity* left = gameLocal.EntityForHandle(soulHandle);
    EXPECT_TRUE(left == nullptr || left->IsHidden()) << "a collected soul goes";

    zkEntity* second = SpawnDef("test_soul", away + zkVec3(0, -100, 0), {{"inv_carry", "1"}, {"inv_name", "bird soul"}});
    // The last argument is 1 for a landing and 0 for a leaving. Both are delivered with no frame
    // between them, so the collected soul still exists when the second arrives and must itself
    // refuse to be given again.
    second->ProcessEvent(&EV_Hawk_Hawkaction, static_cast<zkEntity*>(hawk), 1);
    second->ProcessEvent(&EV_Hawk_Hawkaction, static_cast<zkEntity*>(hawk), 0);
    EXPECT_EQ(carried(), 2) << "landing and leaving before the soul goes collect it once";

    zkEntity* ownerless = SpawnDef("test_hawk", away + zkVec3(0, 100, 0));
    zkEntity* third = SpawnDef("test_soul", away + zkVec3(0, -150, 0), {{"inv_carry", "1"}, {"inv_name", "bird soul"}});
    third->ProcessEvent(&EV_Hawk_Hawkaction, ownerless, 1);
    third->ProcessEvent(&EV_Hawk_Hawkaction, static_cast<zkEntity*>(player), 1);
    EXPECT_EQ(carried(), 2) << "a bird with no owner, or no bird, collects nothing";
    EXPECT_FALSE(third->IsHidden());
}

TEST_F(Hawk, APerchPointIsUnseenAndTouchesNothing) {
    // Priority 5 is clamped to 2, whose weight is 0. Were it not, a weight falling with the
    // priority would go below zero and the perch would beat every properly marked one.
    wqHawkTarget* perch = SpawnPerch(zkVec3(60, 0, 0), {{"priority", "5"}});
    EXPECT_EQ(perch->PriorityWeight(), 0) << "the weight is clamped to 0..2";
    EXPECT_TRUE(perch->IsValidPerch());
    perch->ProcessEvent(&EV_HawkTarget_SetPerchState, 0.0f);
    EXPECT_FALSE(perch->IsValidPerch());
    EXPECT_TRUE(perch->IsHidden());
    EXPECT_EQ(perch->GetPhysics()->GetContents(), 0);
}

TEST_F(Hawk, APerchedHawkSquawksEveryFiveToTenSecondsWhileTheOwnerIsAway) {
    wqHawk* hawk = GiveBird();
    wqHawkTarget* perch = SpawnPerch(zkVec3(100, 0, 0), {{"priority", "1"}, {"shouldSquawk", "1"}});
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 7000));
    // The landing posts the first squawk, so the first wait measured below begins at about the
    // moment of landing.
    EXPECT_EQ(Queued(hawk, EV_Hawk_PerchSquawk), 1);
    for (int i = 0; i < 3; i++) {
        const int waited = WaitForNextSquawk(hawk);
        // The 100 ms on either side of five and ten seconds take up the rounding to whole frames.
        EXPECT_GE(waited, 4900) << "squawk " << i;
        EXPECT_LE(waited, 10100) << "squawk " << i;
    }
    EXPECT_EQ(hawk->PerchTarget(), perch);
}

TEST_F(Hawk, InMultiplayerThePerchedHawkStillWaitsFiveToTenSecondsBetweenSquawks) {
    wqHawk* hawk = GiveBird();
    SpawnPerch(zkVec3(100, 0, 0), {{"priority", "1"}, {"shouldSquawk", "1"}});
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 7000));
    gameLocal.multiplayerRandomSeed = 1;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        // The squawk already waiting would fire first and cut the measured time short. With it
        // gone, the only one to come is the one the forced squawk posts.
        hawk->CancelEvents(&EV_Hawk_PerchSquawk);
        {
            // Multiplayer holds only while the event picks its next interval, as that is where the
            // random number is drawn. The frames that wait for the squawk run outside this scope.
            const ScopedMultiplayerSeed multiplayer(gameLocal.multiplayerRandomSeed);
            hawk->ProcessEvent(&EV_Hawk_PerchSquawk);
        }
        const int waited = WaitForNextSquawk(hawk);
        EXPECT_GE(waited, 4900);
        EXPECT_LE(waited, 10100);
    }
}

// A zero check or squawk period came round again inside the frame that ran it, until the event queue
// gave up on the map; the period becomes a frame, with one warning naming the entity and the key.
TEST_F(Hawk, ZeroPeriodsOfTheBirdAndItsPerchAreOneFrameAndWarnedOnce) {
    // Each case sets one period to zero, two on the bird and one on the perch. The names differ
    // from case to case, so a warning left over from an earlier one cannot be counted for another.
    const struct {
        Keys bird;
        Keys perch;
        const char* warning;
    } cases[] = {
        {{{"name", "bird_a"}, {"checkTargetTime", "0"}}, {{"name", "branch_a"}},
         "Entity 'bird_a': key 'checkTargetTime' is 0, below 0.016; 0.016 is used"},
        {{{"name", "bird_b"}, {"checkEnemyTime", "0"}}, {{"name", "branch_b"}},
         "Entity 'bird_b': key 'checkEnemyTime' is 0, below 0.016; 0.016 is used"},
        {{{"name", "bird_c"}}, {{"name", "branch_c"}, {"shouldSquawk", "1"}, {"squawkFrequency", "0"}},
         "Entity 'branch_c': key 'squawkFrequency' is 0, below 0.016; 0.016 is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        wqHawk* hawk = GiveBird(c.bird);
        Keys perchKeys = {{"priority", "1"}};
        perchKeys.insert(perchKeys.end(), c.perch.begin(), c.perch.end());
        wqHawkTarget* perch = SpawnPerch(zkVec3(100, 0, 0), perchKeys);
        ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 7000));
        // With a period of one frame, a repeating check falls due again in each of these frames.
        // An event that came round within its own frame would make the frame throw.
        for (int frame = 0; frame < 4; frame++) {
            ASSERT_NO_THROW(Frame());
        }
        const auto& warnings = TestHost().common.warnings;
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), c.warning), 1);
        // Clearing the handle lets go of the bird before the next round gives the player another,
        // and both entities are removed so that neither takes part in that round.
        player->hawk = 0;
        hawk->PostEventMS(&EV_Remove, 0);
        perch->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(Hawk, ALoneMonsterIsLeftAloneAndOneOfTwoIsDrawnAwayAndHandedBack) {
    // A chance of 1 makes the strike certain to draw the monster, and three seconds of attack fit
    // inside the 4000 ms allowed for its end below.
    wqHawk* hawk = GiveBird({{"attackChance", "1"}, {"attackTime", "3"}});
    const zkVec3 base = player->GetPhysics()->GetOrigin();
    auto* near = static_cast<wqMonsterAI*>(SpawnDef("test_harried_monster", base + zkVec3(200, 0, 0)));
    near->SetEnemy(player);
    EXPECT_FALSE(FindEnemyInFrame(hawk)) << "a lone monster is never attacked";
    // From the player this one stands about 412 units away (400 ahead and 100 aside) against 200
    // for the first, so there is a clear farther one to choose.
    auto* far = static_cast<wqMonsterAI*>(SpawnDef("test_harried_monster", base + zkVec3(400, 100, 0)));
    far->SetEnemy(player);
    ASSERT_TRUE(FindEnemyInFrame(hawk));
    EXPECT_EQ(hawk->AttackTarget(), far) << "the farther one";

    hawk->ProcessEvent(&EV_Hawk_CheckForEnemy);
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_ATTACKING);
    EXPECT_FLOAT_EQ(hawk->renderEntity.materialParms[7], 1.0f) << "the trail glows";
    // The landing had queued a check, so a count of zero means that the attack also took that one
    // out of the queue.
    EXPECT_EQ(Queued(hawk, EV_Hawk_CheckForEnemy), 0) << "no further checks during the attack";
    int waited = 0;
    while (far->GetEnemy() != hawk && waited < 3000) {
        Frame();
        waited += 16;
    }
    EXPECT_EQ(far->GetEnemy(), hawk) << "a strike with chance 1 draws the monster";
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_FLYING, 4000)) << "the attack ends in the flight home";
    EXPECT_TRUE(hawk->IsReturning());
    EXPECT_EQ(far->GetEnemy(), player) << "the monster turns back to the owner";
    EXPECT_FLOAT_EQ(hawk->renderEntity.materialParms[7], 0.0f);
}

// The trail starts turned the way the bird faces, streaming out behind it, not along the world's axes.
TEST_F(Hawk, TheAttackTrailStartsTurnedTheWayTheBirdFaces) {
    player->SetViewAngles(zkAngles(0.0f, 90.0f, 0.0f));
    wqHawk* hawk = GiveBird({{"fx_attackTrail", "fx/trail"}});
    // The bird turns a little each frame, so the test waits for it. Row 0 of the axis is the
    // forward direction: a yaw of 90 degrees points it along y, and 0.99 is within about 8 degrees
    // of that.
    for (int i = 0; i < 120 && hawk->GetAxis()[0].y < 0.99f; i++) {
        Frame();
    }
    ASSERT_GT(hawk->GetAxis()[0].y, 0.99f) << "on the shoulder it turns to face the way its owner does";
    const zkVec3 base = player->GetPhysics()->GetOrigin();
    // Two monsters are needed, since a lone one is never attacked.
    for (const zkVec3& at : {base + zkVec3(200, 0, 0), base + zkVec3(300, 100, 0)}) {
        static_cast<wqMonsterAI*>(SpawnDef("test_harried_monster", at))->SetEnemy(player);
    }
    ASSERT_TRUE(FindEnemyInFrame(hawk));
    hawk->ProcessEvent(&EV_Hawk_CheckForEnemy);
    ASSERT_EQ(hawk->State(), wqHawk::HAWK_ATTACKING);
    zkEntity* trail = hawk->AttackTrail();
    ASSERT_NE(trail, nullptr);
    zkMat3 rotation;
    // The default is the identity matrix, whose first row is (1, 0, 0). A trail spawned without
    // the key would therefore fail both checks below instead of passing by accident.
    trail->spawnArgs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", rotation);
    EXPECT_NEAR(rotation[0].y, 1.0f, 0.01f) << rotation[0].ToString();
    EXPECT_NEAR(rotation[0].x, 0.0f, 0.01f) << rotation[0].ToString();
}

// A strike is followed by a second of straight flight: no turn until it is over, the speed rising from
// nothing over its first half. This bird has no strike animation, so the straight flight starts at once.
TEST_F(Hawk, AfterAStrikeTheBirdFliesStraightForASecondBeforeItTurnsAgain) {
    // Eight seconds keep the attack going past the approach and the second of straight flight, so
    // the turn checked at the end still belongs to the attack.
    wqHawk* hawk = GiveBird({{"attackChance", "1"}, {"attackTime", "8"}});
    const zkVec3 base = player->GetPhysics()->GetOrigin();
    for (const zkVec3& at : {base + zkVec3(200, 0, 0), base + zkVec3(400, 100, 0)}) {
        static_cast<wqMonsterAI*>(SpawnDef("test_harried_monster", at))->SetEnemy(player);
    }
    ASSERT_TRUE(FindEnemyInFrame(hawk));
    hawk->ProcessEvent(&EV_Hawk_CheckForEnemy);
    ASSERT_EQ(hawk->State(), wqHawk::HAWK_ATTACKING);
    auto* target = static_cast<wqMonsterAI*>(hawk->AttackTarget());
    for (int waited = 0; target->GetEnemy() != hawk && waited < 3000; waited += 16) {
        Frame();
    }
    ASSERT_EQ(target->GetEnemy(), hawk) << "the strike";
    EXPECT_FALSE(hawk->IsLunging());
    EXPECT_FLOAT_EQ(hawk->StraightTimer(), 1.0f);
    // Taken in the frame of the strike, before any of the straight flight has run, so every later
    // frame is compared with the direction the bird struck in.
    const zkVec3 heading = hawk->GetViewAxis()[0];
    zkVec3 last = hawk->GetPhysics()->GetOrigin();
    float lastStep = 0.0f;
    int frames = 0;
    while (hawk->StraightTimer() > 0.0f && frames < 100) {
        Frame();
        frames++;
        EXPECT_TRUE(hawk->GetViewAxis()[0].Compare(heading, 1e-4f)) << "frame " << frames;
        const float step = (hawk->GetPhysics()->GetOrigin() - last).Length();
        // The step may stay equal once full speed is reached but must not shrink. The small
        // allowance covers rounding in the positions.
        EXPECT_GE(step + 1e-3f, lastStep) << "frame " << frames;
        lastStep = step;
        last = hawk->GetPhysics()->GetOrigin();
    }
    // One second divided by 0.016 is 62.5, so the timer is still above zero after 62 frames and
    // runs out in the 63rd.
    EXPECT_EQ(frames, 63) << "one second of 16 ms frames";
    EXPECT_NEAR(lastStep, 8.5f, 0.5f) << "full speed at the end";
    ASSERT_EQ(hawk->State(), wqHawk::HAWK_ATTACKING);
    Frame();
    Frame();
    EXPECT_FALSE(hawk->GetViewAxis()[0].Compare(heading, 1e-4f)) << "past the monster it turns back toward it";
}

TEST_F(Hawk, SwitchingAttacksOffStopsTheChecksUntilTheNextLanding) {
    // This nested value hides the fixture's 1 for the length of the test and is undone first when
    // the test ends.
    ScopedCVarValue off{ai_hawkAttack, 0};
    wqHawk* hawk = GiveBird();
    hawk->ProcessEvent(&EV_Hawk_CheckForEnemy);
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_ON_OWNER);
    EXPECT_EQ(Queued(hawk, EV_Hawk_CheckForEnemy), 1) << "only the check posted at the landing";
    Frame();
    // Moving the clock on by five seconds makes the waiting check overdue, so Settle runs it
    // without hundreds of frames in between.
    gameLocal.time += 5000;
    Settle();
    EXPECT_EQ(Queued(hawk, EV_Hawk_CheckForEnemy), 0) << "it does not post itself again";
}

TEST_F(Hawk, APerchedHawkComesBackFromALoadAndKeepsPerching) {
    wqHawk* hawk = GiveBird({{"name", "bird"}});
    wqHawkTarget* perch = SpawnPerch(zkVec3(100, 0, 0), {{"priority", "1"}, {"name", "perch"}});
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 7000));
    const zkVec3 at = hawk->GetPhysics()->GetOrigin();
    (void)perch;
    SaveAndLoad();
    // The load builds the entities anew, so pointers from before it are dead. The bird and its
    // perch were given names at spawn to be found again here.
    zkEntity* bird = gameLocal.FindEntity("bird");
    ASSERT_TRUE(bird != nullptr && bird->IsType(wqHawk::Type));
    auto* loaded = static_cast<wqHawk*>(bird);
    EXPECT_EQ(loaded->State(), wqHawk::HAWK_PERCHED);
    EXPECT_EQ(loaded->PerchTarget(), gameLocal.FindEntity("perch"));
    EXPECT_EQ(loaded->Owner(), gameLocal.GetLocalPlayer());
    RunFor(500);
    EXPECT_EQ(loaded->State(), wqHawk::HAWK_PERCHED);
    EXPECT_LT((loaded->GetPhysics()->GetOrigin() - at).Length(), 0.01f);
}

TEST_F(Hawk, WhileItsOwnerRidesItHopsBetweenPerchesInTenTimesTheReach) {
    wqHawk* hawk = GiveBird();
    zkEntity* ride = SpawnDef("vehicle_buggy", player->GetPhysics()->GetOrigin(), {{"name", "ride"}});
    // A default perch counts within 125 units, which ten times the reach makes 1250. At 600 this
    // one is out of the question on foot and well inside while riding.
    wqHawkTarget* perch = SpawnPerch(zkVec3(600, 0, 0));
    player->EnterVehicle(ride);
    ASSERT_TRUE(player->InVehicle());
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_VEHICLE);
    EXPECT_TRUE(hawk->IsHidden());
    Frame();
    EXPECT_EQ(hawk->PerchTarget(), perch) << "600 units away: inside ten times the default reach";
    EXPECT_FALSE(hawk->IsHidden());
    EXPECT_LT((hawk->GetPhysics()->GetOrigin() - hawk->TargetPoint()).Length(), 0.01f) << "it jumps, no flight";
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_VEHICLE);
    // The states after entering and leaving are checked without a frame in between, because the
    // player tells the bird directly.
    player->ExitVehicle(ride);
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_ON_OWNER);
    EXPECT_TRUE(hawk->IsHidden());
}

// A pull other than straight down sends a perched bird home only inside a gravity zone: an owner whose
// gravity is turned without one (walking a wall) keeps its bird where it sits.
TEST_F(Hawk, OnlyAGravityZoneThatTurnsItsOwnerSendsAPerchedBirdHome) {
    wqHawk* hawk = GiveBird();
    wqHawkTarget* perch = SpawnPerch(zkVec3(100, 0, 0), {{"priority", "1"}});
    ASSERT_TRUE(RunUntilState(hawk, wqHawk::HAWK_PERCHED, 7000));
    const zkVec3 sideways(500, 0, 0);
    for (int frame = 0; frame < 10; frame++) {
        // The pull is set again before every frame so that the bird sees its owner turned in each
        // of them, with no zone there to keep it so.
        player->SetGravity(sideways);
        Frame();
    }
    ASSERT_NE(player->GetPhysics()->GetGravityNormal(), zkVec3(0, 0, -1)) << "the owner's pull stays turned";
    // Shows that no zone touches the player yet, which makes the zone spawned below the only
    // difference between the two halves.
    ASSERT_FALSE(player->TestBodyBounds());
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_PERCHED);
    EXPECT_EQ(hawk->PerchTarget(), perch);
    EXPECT_FALSE(hawk->IsReturning());

    zkDict args;
    args.Set("gravity", "500 0 0");
    zkEntity* zone = gameLocal.SpawnEntityType(wqGravityZone::Type, &args);
    ASSERT_NE(zone, nullptr);
    zone->SetOrigin(player->GetPhysics()->GetOrigin());
    // The box reaches 2048 units each way from the player, so the owner stays inside it for the
    // rest of the test.
    zone->GetPhysics()->SetClipBox(zkBounds(zkVec3(-2048, -2048, -2048), zkVec3(2048, 2048, 2048)), 1.0f);
    zone->GetPhysics()->SetContents(0x1000);
    player->SetGravity(sideways);
    ASSERT_TRUE(player->TestBodyBounds());
    // A single frame is enough: the zone sends the bird home without waiting for the next perch
    // check, which may be up to a second away.
    Frame();
    EXPECT_TRUE(hawk->IsReturning());
    EXPECT_EQ(hawk->PerchTarget(), nullptr);
    EXPECT_TRUE(RunUntilState(hawk, wqHawk::HAWK_ON_OWNER, 4000)) << "and lands on its owner";
    // The perch is still valid and in reach, so a bird that went on perching under the turned pull
    // would be leaving again.
    RunFor(500);
    EXPECT_EQ(hawk->State(), wqHawk::HAWK_ON_OWNER) << "and stays there while the zone holds the owner";
}

TEST_F(Hawk, ToggleHawkTargetsShowsEveryPerchPointAndHidesThemAgain) {
    const std::vector<wqHawkTarget*> perches = {SpawnPerch(zkVec3(100, 0, 0)), SpawnPerch(zkVec3(0, 100, 0))};
    // The command takes no on or off argument and flips what it did last, so the first call shows
    // the perches and the second hides them again.
    for (bool shown : {true, false}) {
        ToggleHawkTargets_f(zkCmdArgs("toggleHawkTargets", false));
        for (const wqHawkTarget* perch : perches) {
            EXPECT_EQ(perch->IsHidden(), !shown);
        }
    }
}

TEST_F(Hawk, FarFromItsGoalEachStepIsTenTimesAsLong) {
    wqHawk* hawk = GiveBird();
    // With no perch chosen the owner is the goal, so the height set next is the distance that
    // decides the length of the step.
    hawk->StartFlying();
    hawk->SetOrigin(player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 3000));
    const zkVec3 before = hawk->GetPhysics()->GetOrigin();
    // Called directly instead of through a frame, so the distance measured is exactly one step: 70
    // units from 3000 away, against 7 from 1000 away below. The change lies somewhere between the
    // two.
    hawk->FlyMove();
    EXPECT_NEAR((hawk->GetPhysics()->GetOrigin() - before).Length(), 70.0f, 1.0f);
    hawk->SetOrigin(player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 1000));
    const zkVec3 nearer = hawk->GetPhysics()->GetOrigin();
    hawk->FlyMove();
    EXPECT_NEAR((hawk->GetPhysics()->GetOrigin() - nearer).Length(), 7.0f, 1.0f);
}

}  // namespace
