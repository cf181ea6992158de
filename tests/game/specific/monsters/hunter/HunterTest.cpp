// The hunter's class, spawn, death, enemy switching and saved state; its
// cover and sight positions among AI nodes and sampled points; pairing,
// backup, rush and retreat counting, escape portals and reactions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/entity/EntityFx.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Program.h"
#include "tests/game/specific/monsters/hunter/HunterFixture.h"
#include "tests/game/support/SaveBytes.h"

namespace {

using huntertest::HunterWorld;

// West of the wall, so nothing east of it is in its sight.
const zkVec3 ENEMY_WEST(-520, 100, 1);
// The line from ENEMY_WEST to here meets the wall's west face, x -200, at about y 66, well inside
// the 300 units the wall reaches to either side, so a hunter at this spot starts out hidden from
// that enemy.
const zkVec3 HUNTER_AT(40, 40, 1);

// Gives the tests a short suite name. GoogleTest builds a new fixture object for each test, so
// SetUp adds the definitions again and tests share no hunters through it.
class Hunter : public HunterWorld {};

// ---- class, spawn and death ----

TEST_F(Hunter, AMissingFieldNamesItAndTheObject) {
    // The extra key overrides the definition's own "scriptobject". hunter_noshotblock has the same
    // fields and states as hunter except AI_SHOTBLOCK, so the error can concern no other field.
    EXPECT_EQ(SpawnError({{"classname", "test_hunter"}, {"scriptobject", "hunter_noshotblock"}}),
              "Missing 'AI_SHOTBLOCK' field in script object 'hunter_noshotblock'");
}

// The delay is cut to whole seconds, not rounded: "2.5" gives 2000 ms. Both spawning and Show
// start the wait from the current game time.
TEST_F(Hunter, FlashlightDelayCountsWholeSecondsFromSpawnAndShow) {
    const struct {
        const char* delay;
        int expectedMs;
    } cases[] = {{"2.5", 2000}, {"0", 0}, {"3", 3000}};
    for (const auto& c : cases) {
        const int spawnTime = gameLocal.time;
        wqHunterSimple* hunter = SpawnHunter(HUNTER_AT, {{"flashlight_delay", c.delay}});
        EXPECT_EQ(hunter->flashlightReadyTime, spawnTime + c.expectedMs) << c.delay;
        EXPECT_EQ(hunter->flashlightLength, 90.0f);
        // Moves the clock on before Hide and Show, so a ready time left over from the spawn would
        // no longer match the expected one.
        Frame();
        hunter->Hide();
        hunter->Show();
        EXPECT_EQ(hunter->flashlightReadyTime, gameLocal.time + c.expectedMs) << c.delay;
        // Removal is an event, so it needs the frame that follows. After it, the next case can
        // spawn its hunter at the same place.
        hunter->PostEventMS(&EV_ImmediateRemove, 0);
        Frame();
    }
}

// The plain damage has to come first: nothing in the test clears AI_KNOCKBACK again, so the other
// order could not show that ordinary damage leaves it false. The damage time is kept in seconds,
// while gameLocal.time counts milliseconds.
TEST_F(Hunter, KnockbackDamageSetsItsFlagAndTheDamageTime) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    hunter->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_1", 1.0f, -1);
    EXPECT_FALSE(hunter->AI_KNOCKBACK.Get());
    EXPECT_FLOAT_EQ(hunter->AI_LAST_DAMAGE_TIME.Get(), static_cast<float>(gameLocal.time) * 0.001f);
    hunter->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_knock", 1.0f, -1);
    EXPECT_TRUE(hunter->AI_KNOCKBACK.Get());
}

TEST_F(Hunter, ASecondDeathOnlyMarksTheDamage) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    hunter->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    ASSERT_TRUE(hunter->AI_DEAD.Get());
    // The flashlight effect and its flag are set by hand after the first death. If the second call
    // ran the whole death again, it would switch the light off and both values would change.
    zkEntity* light = SpawnPlain("test_fx", HUNTER_AT);
    hunter->flashlightFx = gameLocal.HandleOf(light);
    hunter->flashlightOn = true;
    // Cleared so that the true value read below can only come from the second call.
    hunter->AI_DAMAGE.Set(false);
    hunter->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    EXPECT_TRUE(hunter->AI_DAMAGE.Get());
    EXPECT_TRUE(hunter->flashlightOn) << "the flashlight is not switched off again";
    EXPECT_EQ(hunter->flashlightFx, gameLocal.HandleOf(light));
}

// Monsters hear an alert within their own hearing range, so even a zero radius alerts them.
TEST_F(Hunter, DeathMakesTheEnemyTheAlertWithTheRadiusEvenZero) {
    // The first case has no key and shows the default radius of 800. The last shows that an
    // explicit 0 is kept and does not fall back to that default.
    const struct {
        Keys keys;
        float radius;
    } cases[] = {{{}, 800.0f}, {{{"death_alert_radius", "300"}}, 300.0f}, {{{"death_alert_radius", "0"}}, 0.0f}};
    float y = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        // Lets the alert of the previous round run out. Without this, GetAlertEntity could still
        // answer with the earlier enemy, and the check after the death would prove less.
        Frames(2);
        ASSERT_EQ(gameLocal.GetAlertEntity(), nullptr) << "the last alert is over";
        wqHunterSimple* hunter = SpawnHunter(HUNTER_AT + zkVec3(0, y, 0), c.keys);
        zkActor* foe = SpawnVictim(ENEMY_WEST + zkVec3(0, y, 0));
        // Moves the next pair 100 units along y, clear of the bodies that earlier rounds leave in
        // the hall.
        y += 100.0f;
        // Killed gets neither an inflictor nor an attacker below, so the enemy set here is the one
        // source from which the alert can take its entity.
        hunter->SetEnemy(foe);
        hunter->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
        EXPECT_EQ(gameLocal.GetAlertEntity(), foe);
        EXPECT_EQ(gameLocal.alertValue, c.radius);
    }
}

TEST_F(Hunter, DeathRemovesBoundEffectsButThoseMadeToOutliveTheirMaster) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    zkEntity* plain = SpawnPlain("test_fx", HUNTER_AT);
    zkEntity* lasting = SpawnPlain("test_fx", HUNTER_AT);
    zkEntity* notFx = SpawnPlain("test_portal", HUNTER_AT);
    // Set before the binding and the death, since this flag is the one difference between the two
    // effects: both are unbound, but this one must still exist a frame later.
    lasting->entityFlags.noRemoveWhenUnbound = true;
    for (zkEntity* ent : {plain, lasting, notFx}) {
        ent->Bind(hunter, false);
    }
    // The handle is taken while the entity still exists. After the next frame the pointer may no
    // longer be used, but the handle can still be looked up and then gives null.
    const int plainHandle = gameLocal.HandleOf(plain);
    hunter->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    // Unbinding happens within Killed itself, so it can be checked at once. The removal takes
    // effect with the next frame, which is why existence is checked after Frame.
    EXPECT_FALSE(plain->IsBound());
    EXPECT_FALSE(lasting->IsBound());
    EXPECT_TRUE(notFx->IsBoundTo(hunter)) << "only effects are let go";
    Frame();
    EXPECT_EQ(gameLocal.EntityForHandle(plainHandle), nullptr);
    EXPECT_NE(gameLocal.EntityForHandle(gameLocal.HandleOf(lasting)), nullptr);
}

// A rush or retreat check period under a frame would run the check again inside the frame that ran
// it, until the event queue gave up on the map: each becomes a frame, with one warning.
TEST_F(Hunter, RushAndRetreatChecksRunAtMostOnceAFrameWhateverTheirPeriod) {
    wqHunterSimple* hunter =
        SpawnHunter(HUNTER_AT, {{"name", "stalker"}, {"rush_freq", "0"}, {"retreat_freq", "0.0005"}});
    for (int frame = 0; frame < 4; frame++) {
        ASSERT_NO_THROW(Frame());
        // One queued event after the frame means that the check has posted its successor exactly
        // once: none would mean that it had stopped, two that it had doubled.
        EXPECT_EQ(zkEvent::NumQueuedEvents(hunter, &EV_Hunter_CheckRush), 1) << frame;
        EXPECT_EQ(zkEvent::NumQueuedEvents(hunter, &EV_Hunter_CheckRetreat), 1) << frame;
    }
    const auto& warnings = TestHost().common.warnings;
    for (const char* warning : {"Entity 'stalker': key 'rush_freq' is 0, below 0.016; 0.016 is used",
                                "Entity 'stalker': key 'retreat_freq' is 0.0005, below 0.016; 0.016 is used"}) {
        // The count is taken after four frames of checks, so it also shows that the warning is not
        // repeated each time the check posts itself again.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1) << warning;
    }
}

TEST_F(Hunter, AcquiringChoosesTheCombatStateAndNoActorKeepsTheEnemy) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    zkActor* foe = SpawnVictim(ENEMY_WEST);
    hunter->AcquireEnemy(foe);
    EXPECT_EQ(hunter->GetEnemy(), foe);
    EXPECT_EQ(hunter->IdealState(), hunter->scriptObject.GetFunction("state_Combat"));
    // Moves the hunter out of the combat state first, so that the next call has to choose
    // state_Combat again for the check to hold.
    hunter->SetStateFunction(hunter->scriptObject.GetFunction("state_PortalAttack"));
    hunter->AI_ENEMY_DEAD.Set(true);
    // A null actor leaves the current enemy in place but still clears AI_ENEMY_DEAD and chooses
    // the combat state. Callers therefore can't use it to drop an enemy.
    hunter->AcquireEnemy(nullptr);
    EXPECT_EQ(hunter->IdealState(), hunter->scriptObject.GetFunction("state_Combat"));
    EXPECT_EQ(hunter->GetEnemy(), foe);
    EXPECT_FALSE(hunter->AI_ENEMY_DEAD.Get()) << "the enemy's death is forgotten all the same";
    hunter->AI_DEAD.Set(true);
    hunter->AI_ENEMY_DEAD.Set(true);
    hunter->AcquireEnemy(nullptr);
    EXPECT_TRUE(hunter->AI_ENEMY_DEAD.Get()) << "a dead hunter changes nothing of its enemy";
}

TEST_F(Hunter, WithoutALaserDeclarationTheLaserEventsDoNothing) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    EXPECT_EQ(hunter->laserBeam, 0);
    hunter->ProcessEvent(zkEventDef::FindEvent("laserOn"));
    // An enemy and two frames give a laser something to aim at and time to be updated, so the null
    // beam at the end covers thinking as well as the two events.
    hunter->SetEnemy(SpawnVictim(ENEMY_WEST));
    Frames(2);
    hunter->ProcessEvent(zkEventDef::FindEvent("laserOff"));
    EXPECT_EQ(hunter->LaserBeam(), nullptr);
    EXPECT_EQ(hunter->kickAngles.pitch, 0.0f);
}

TEST_F(Hunter, SaveAndRestoreCarryTheStateAndResetTheCountersAndTexts) {
    wqHunterSimple* from = SpawnHunter(HUNTER_AT);
    wqAINode* node = SpawnNode(zkVec3(100, 100, 1), "n1");
    // These fields get values a newly spawned hunter would not have by chance, so finding them in
    // the second hunter shows that they came through the save.
    from->coverPoints.Append(gameLocal.HandleOf(node));
    from->kickVelocity = zkAngles(3, 2, 1);
    from->nextVoiceTime = 777;
    from->failSafePosition = zkVec3(5, 6, 7);
    from->lastEnemyDistance = 321.0f;
    wqHunterSimple* to = SpawnHunter(zkVec3(-40, -40, 1));
    // The target is given leftovers on purpose. The restore must wipe the toggle, the counters and
    // both texts, or the loaded hunter would go on from what it held before.
    to->missToggle = true;
    to->rushCount = 4;
    to->retreatCount = 2;
    to->actionText = "hiding";
    to->voiceText = "over_here";
    EXPECT_EQ(CarrySave(from, to), 0);
    EXPECT_EQ(to->coverPoints.Num(), 1);
    EXPECT_EQ(to->coverPoints[0], gameLocal.HandleOf(node));
    EXPECT_EQ(to->kickVelocity.yaw, 2.0f);
    EXPECT_EQ(to->nextVoiceTime, 777);
    EXPECT_EQ(to->failSafePosition, zkVec3(5, 6, 7));
    EXPECT_EQ(to->lastEnemyDistance, 321.0f);
    EXPECT_FALSE(to->missToggle);
    EXPECT_EQ(to->rushCount, 0);
    EXPECT_EQ(to->retreatCount, 0);
    EXPECT_EQ(to->actionText.Length(), 0);
    EXPECT_EQ(to->voiceText.Length(), 0);
    // Running frames after the restore shows that the hunter can still think with the restored
    // values, not merely that the fields compare equal.
    Frames(2);
    EXPECT_EQ(to->health, 100) << "the restored hunter thinks on";
}

// What the hunter adds to a monster's debug print: its partner, whether it may move, its turn rate and, when it
// has cover points, each one that still exists and whether a path leads there.
TEST_F(Hunter, ItsDebugPrintNamesThePartnerAndWhichCoverPointsItCanReach) {
    const auto printed = [this](const wqHunterSimple* hunter) {
        // Output grows with each print, so the length noted beforehand cuts off earlier text and
        // leaves just what this call added.
        const size_t before = Output().size();
        hunter->PrintDebugInfo();
        return Output().substr(before);
    };
    wqHunterSimple* lone = SpawnHunter(zkVec3(-40, -40, 1), {{"name", "lone"}});
    const std::string alone = printed(lone);
    EXPECT_NE(alone.find("  Ally: none\n  Allow Movement: yes\n  Turn rate : "), std::string::npos) << alone;
    // The heading is left out altogether when there are no cover points; it is not printed above
    // an empty list.
    EXPECT_EQ(alone.find("Cover Points"), std::string::npos) << alone;

    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    // Set on this side alone, without pairing the two through FindAlly, since the print needs
    // nothing but a handle it can turn into a name.
    hunter->ally = gameLocal.HandleOf(lone);
    hunter->allowMove = false;
    // Three kinds of point: one on the ground that a path reaches, one 5000 units up that none
    // does, and one whose entity is removed before the print, so that its handle stays in the list
    // but leads nowhere.
    for (const auto& [name, at] : {std::pair{"ground", zkVec3(100, 100, 1)}, {"aloft", zkVec3(100, 100, 5000)},
                                   {"gone", zkVec3(-100, 100, 1)}}) {
        hunter->coverPoints.Append(gameLocal.HandleOf(SpawnNode(at, name)));
    }
    gameLocal.FindEntity("gone")->PostEventMS(&EV_ImmediateRemove, 0);
    Frame();
    const std::string paired = printed(hunter);
    EXPECT_NE(paired.find("  Ally: lone\n  Allow Movement: no\n  Turn rate : "), std::string::npos) << paired;
    // The points appear in the order in which they were appended, and the colour code and spacing
    // of the two results are part of the expected text.
    EXPECT_NE(paired.find("  Cover Points:\n    ground: ^2 REACHABLE\n    aloft: ^1NOT REACHABLE\n"),
              std::string::npos)
        << paired;
    EXPECT_EQ(paired.find("gone"), std::string::npos) << paired;
}

// A pair in a fight through a whole saved game: the load writes the save it came from, the pair, its node, its
// laser and its enemy come back, and the periodic rush check and the script variables work on after the load.
TEST_F(Hunter, AFightingPairSavedAndLoadedGoesOnAsSaved) {
    SpawnNode(zkVec3(100, 100, 1), "cover");
    // A rush_freq of 0 is raised to one check a frame, which the steps after the load rely on:
    // with a longer period, five frames would not give the four approaches that a rush takes.
    wqHunterSimple* first = SpawnHunter(HUNTER_AT, {{"name", "first"}, {"target", "cover"}, {"rush_freq", "0"},
                                                    {"def_beamLaser", "laser"}, {"laser_bone", "eye"}});
    wqHunterSimple* second = SpawnHunter(zkVec3(40, -200, 1), {{"name", "second"}});
    zkActor* foe = SpawnVictim(zkVec3(-500, 40, 1), {{"name", "foe"}});
    first->SetEnemy(foe);
    second->SetEnemy(foe);
    // The post-spawn work turns the "target" key into the cover point that is looked for after the
    // load, so it has to run before the save.
    Settle();
    ASSERT_EQ(first->FindAlly(), second);
    first->kickVelocity = zkAngles(3, 2, 1);
    first->nextVoiceTime = gameLocal.time + 5000;
    const auto load = [this](const std::string& bytes) {
        // The engine loads into a fresh render world, whose handles count from the start again.
        renderWorld.renderEntities = 0;
        // Reset together with renderEntities before each load, so that the handles stored by two
        // loads of the same bytes can agree and the saves made from them can be compared.
        renderWorld.renderLights = 0;
        return LoadGameBytes("maps/hall", &renderWorld, &soundWorld, bytes);
    };
    ASSERT_EQ(load(SaveGameBytes()), "") << Output();
    // The comparison starts from the first save written after a load, not from the one written by
    // the running game. It asks that a further load and save change nothing.
    const std::string loadedSave = SaveGameBytes();
    ASSERT_EQ(load(loadedSave), "") << Output();
    const std::string again = SaveGameBytes();
    // This mismatch has no end check for a shorter second range in its result, so it serves to
    // locate the difference; the comparison below decides, and it also catches unequal lengths.
    const auto differ = std::mismatch(again.begin(), again.end(), loadedSave.begin(), loadedSave.end());
    EXPECT_TRUE(again == loadedSave) << "the loaded game writes the save it came from; first difference at byte "
                                     << (differ.first - again.begin()) << " of " << again.size();

    // Looked up by name after the load, since the pointers taken before it belong to the game that
    // was replaced and must not be used any more.
    auto* loaded = static_cast<wqHunterSimple*>(gameLocal.FindEntity("first"));
    auto* partner = static_cast<wqHunterSimple*>(gameLocal.FindEntity("second"));
    zkEntity* enemy = gameLocal.FindEntity("foe");
    ASSERT_TRUE(loaded != nullptr && partner != nullptr && enemy != nullptr);
    EXPECT_EQ(loaded->GetAllyEntity(), partner);
    EXPECT_EQ(partner->GetAllyEntity(), loaded);
    EXPECT_EQ(loaded->GetEnemy(), enemy);
    ASSERT_EQ(loaded->coverPoints.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(loaded->coverPoints[0]), gameLocal.FindEntity("cover"));
    // An assertion that stops the test, because the next line follows the pointer. The beam must
    // exist again and be bound to the loaded hunter, or it would not move with it.
    ASSERT_NE(loaded->LaserBeam(), nullptr);
    EXPECT_TRUE(loaded->LaserBeam()->IsBoundTo(loaded));
    EXPECT_EQ(loaded->kickVelocity.yaw, 2.0f);
    EXPECT_GT(loaded->nextVoiceTime, gameLocal.time);

    // The enemy closes in a step every frame: the rush check, posted before the save, counts every step.
    for (int step = 1; step <= 5; step++) {
        // For a hunter still at x 40 the steps leave 230, 220, 210, 200 and 190 units, each nearer
        // than the last and under 400. The fourth such approach raises AI_ENEMY_RUSH.
        enemy->SetOrigin(zkVec3(-200.0f + 10.0f * static_cast<float>(step), 40, 1));
        Frame();
    }
    EXPECT_GE(loaded->rushCount, 4);
    EXPECT_TRUE(loaded->AI_ENEMY_RUSH.Get());
    // The flag and the time are fields of the script object, so this damage shows that the loaded
    // hunter's variables are tied to the loaded object and can be written again.
    loaded->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_knock", 1.0f, -1);
    EXPECT_TRUE(loaded->AI_KNOCKBACK.Get());
    EXPECT_GT(loaded->AI_LAST_DAMAGE_TIME.Get(), 0.0f);
}

TEST_F(Hunter, AHostileCoverCountFailsTheLoad) {
    wqHunterSimple* from = SpawnHunter(HUNTER_AT);
    wqHunterSimple* to = SpawnHunter(zkVec3(-40, -40, 1));
    for (const int count : {-1, 1000000}) {
        // An empty list puts the count at the very end of the saved bytes, which is what lets the
        // patch below find it without knowing the rest of the layout.
        from->coverPoints.Clear();
        zkFile_Memory file("save");
        {
            zkSaveGame savefile(&file);
            // The qualified call runs this class's Save whatever the object's dynamic type, and
            // the Restore below is called in the same way, so both sides cover the same fields.
            from->wqHunterSimple::Save(&savefile);
            savefile.Close();
        }
        // The count is the last int before the (empty) list.
        std::string bytes(file.GetDataPtr(), static_cast<size_t>(file.Length()));
        std::memcpy(&bytes[bytes.size() - sizeof(int)], &count, sizeof(int));
        zkFile_Memory reading("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restoring(&reading);
        // Neither count fits the data: one is negative, and the other promises a million handles
        // where no bytes follow. Both must end in a game error and not in a filled list.
        EXPECT_NE(GameError([&] { to->wqHunterSimple::Restore(&restoring); }), "") << count;
    }
}

// ---- cover and sight positions ----

TEST_F(Hunter, NoEnemyFindsNothing) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    SpawnNode(zkVec3(140, 140, 1), "n1");
    Settle();
    for (const char* query : {"getCoverNode", "getCoverPoint", "getSightNode", "getNearSightPoint"}) {
        // The zero vector is the answer for "nothing found". CallVector fills the return slot with
        // -1 beforehand, so a zero here was written by the event and is not a leftover.
        EXPECT_EQ(CallVector(hunter, query), vec3Zero) << query;
    }
}

TEST_F(Hunter, WithoutNavigationNoPointIsFound) {
    // The same cover_range and enemy do give a point in CoverRangeZeroSamplesTheOwnOriginRaised,
    // so the changed "use_aas" key accounts for the zero here.
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT, {{"use_aas", ""}, {"cover_range", "0"}});
    hunter->SetEnemy(SpawnVictim(ENEMY_WEST));
    EXPECT_EQ(CallVector(hunter, "getCoverPoint"), vec3Zero);
    EXPECT_EQ(CallVector(hunter, "getNearSightPoint"), vec3Zero);
}

TEST_F(Hunter, EqualCoverNodesGiveTheLaterOneAndClaimIt) {
    // Both nodes are 100 units off in x and 100 in y from the hunter, about 141 units each, so
    // distance can't decide between them. The tie goes to the one later in coverPoints.
    wqAINode* first = SpawnNode(zkVec3(140, 140, 1), "first");
    wqAINode* second = SpawnNode(zkVec3(140, -60, 1), "second");
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    Settle();
    // Checked after the post-spawn work has run, so that the two appended nodes are the whole list
    // and their order is known.
    ASSERT_EQ(hunter->coverPoints.Num(), 0) << "fallback nodes need the \"ainode\" key";
    hunter->coverPoints.Append(gameLocal.HandleOf(first));
    hunter->coverPoints.Append(gameLocal.HandleOf(second));
    hunter->SetEnemy(SpawnVictim(ENEMY_WEST));
    hunter->AI_ENEMY_VISIBLE.Set(true);
    EXPECT_EQ(CallVector(hunter, "getCoverNode"), zkVec3(140, -60, 1));
    EXPECT_EQ(second->claimedBy, gameLocal.HandleOf(hunter));
    EXPECT_EQ(first->claimedBy, 0);
}

TEST_F(Hunter, ANodeClaimedByALiveHunterIsNeverGivenUntilThatHunterDies) {
    wqAINode* node = SpawnNode(zkVec3(140, 140, 1), "only");
    wqHunterSimple* first = SpawnHunter(HUNTER_AT);
    wqHunterSimple* second = SpawnHunter(zkVec3(40, 200, 1));
    zkActor* foe = SpawnVictim(ENEMY_WEST);
    for (wqHunterSimple* hunter : {first, second}) {
        hunter->coverPoints.Append(gameLocal.HandleOf(node));
        hunter->SetEnemy(foe);
        hunter->AI_ENEMY_VISIBLE.Set(true);
    }
    // The second hunter asks first and so holds the claim. From here on the first hunter is
    // refused the node although it would suit it just as well.
    EXPECT_EQ(CallVector(second, "getCoverNode"), zkVec3(140, 140, 1));
    EXPECT_EQ(CallVector(first, "getCoverNode"), vec3Zero);
    EXPECT_EQ(CallVector(first, "getSightNode"), vec3Zero) << "claimed nodes are skipped by every node query";
    // Health alone is lowered, without Killed, so nothing tidies up the claim. The next query has
    // to see for itself that the claimant is dead and then replaces the claim with its own.
    second->health = 0;
    EXPECT_EQ(CallVector(first, "getCoverNode"), zkVec3(140, 140, 1));
    EXPECT_EQ(node->claimedBy, gameLocal.HandleOf(first));
}

TEST_F(Hunter, ANodeCloseToTheEnemyIsNoCoverWhateverItHides) {
    // The node hides behind the wall in both cases; only the enemy's distance to it differs.
    const struct {
        zkVec3 enemy;
        bool given;
    } cases[] = {{zkVec3(-320, 100, 1), false}, {zkVec3(-520, 100, 1), true}};
    int round = 0;
    for (const auto& c : cases) {
        round++;
        // The nodes of the first round stay in the hall, so the second round needs names of its
        // own.
        wqAINode* near = SpawnNode(zkVec3(-170, 100, 1), round == 1 ? "near1" : "near2");
        wqAINode* far = SpawnNode(zkVec3(300, 0, 1), round == 1 ? "far1" : "far2");
        // At y 120 and 200 the near node is about 211 and 233 units away, the far one about 286
        // and 328. The far node can therefore win only when the near one is refused.
        wqHunterSimple* hunter = SpawnHunter(HUNTER_AT + zkVec3(0, 80.0f * static_cast<float>(round), 0));
        hunter->coverPoints.Append(gameLocal.HandleOf(near));
        hunter->coverPoints.Append(gameLocal.HandleOf(far));
        hunter->SetEnemy(SpawnVictim(c.enemy));
        hunter->AI_ENEMY_VISIBLE.Set(true);
        EXPECT_EQ(CallVector(hunter, "getCoverNode"), c.given ? zkVec3(-170, 100, 1) : zkVec3(300, 0, 1))
            << c.enemy.x;
    }
}

TEST_F(Hunter, ANodeInTheEnemysSightIsNoCoverButASightNode) {
    // Node and enemy both stand at x -400, so the line between them runs beside the wall. They are
    // 400 units apart, more than the 350 accepted in the test above, so it is sight and not
    // nearness that rules this node out.
    wqAINode* open = SpawnNode(zkVec3(-400, 300, 1), "open");
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    hunter->coverPoints.Append(gameLocal.HandleOf(open));
    hunter->SetEnemy(SpawnVictim(zkVec3(-400, -100, 1)));
    hunter->AI_ENEMY_VISIBLE.Set(true);
    EXPECT_EQ(CallVector(hunter, "getCoverNode"), vec3Zero);
    EXPECT_EQ(CallVector(hunter, "getSightNode"), zkVec3(-400, 300, 1));
    EXPECT_EQ(open->claimedBy, 0) << "a sight node is not claimed";
}

TEST_F(Hunter, CoverRangeZeroSamplesTheOwnOriginRaised) {
    // With a radius of 0 the sampled circle shrinks to the hunter's own position, which makes the
    // answer predictable: same x and y, raised by 35 units.
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT, {{"cover_range", "0"}});
    zkActor* foe = SpawnVictim(ENEMY_WEST);
    hunter->SetEnemy(foe);
    const zkVec3 origin = hunter->GetPhysics()->GetOrigin();
    const zkVec3 point = CallVector(hunter, "getCoverPoint");
    EXPECT_EQ(point.x, origin.x);
    EXPECT_EQ(point.y, origin.y);
    EXPECT_NEAR(point.z, origin.z + 35.0f, 0.5f);
    // Now on the hunter's side of the wall, so the same point is no longer hidden and nothing else
    // is left to offer.
    foe->SetOrigin(zkVec3(300, 300, 1));
    EXPECT_EQ(CallVector(hunter, "getCoverPoint"), vec3Zero) << "in the enemy's sight";
}

// A hunter on a wall whose up is the world's +y: its body stands out along +y, so placed at the point it
// would overlap a body beside it in y that the world-aligned box would miss.
TEST_F(Hunter, APointWhereTheBodyWouldOverlapADamageableOneIsNoCoverOnAWallToo) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT, {{"cover_range", "0"}});
    hunter->SetEnemy(SpawnVictim(ENEMY_WEST));
    const zkVec3 origin = hunter->GetPhysics()->GetOrigin();
    // Parked well away at first, so that the query before it moves shows the point to be good in
    // itself.
    zkActor* bystander = SpawnVictim(zkVec3(300, 300, 1));
    // The body test concerns entities that take damage, so without this flag the zero answers
    // below would say nothing about the overlap.
    ASSERT_TRUE(bystander->entityFlags.takedamage);
    // The rows are a right-handed frame whose up is +y. The 72 units of the hunter's height then
    // run from origin.y to origin.y + 72, while its world z extent is just its width.
    zkMat3 wall;
    wall[0] = zkVec3(1, 0, 0);
    wall[1] = zkVec3(0, 0, -1);
    wall[2] = zkVec3(0, 1, 0);
    hunter->GetPhysics()->SetAxis(wall);
    EXPECT_NE(CallVector(hunter, "getCoverPoint"), vec3Zero) << "nobody in the way";
    // Beside the body along +y, clear of the world-aligned box around the point (y within 16 of the origin).
    bystander->SetOrigin(zkVec3(origin.x, origin.y + 80.0f, 1));
    // Confirms that the two bodies really overlap in this pose. A zero answer without that could
    // have another cause.
    ASSERT_NE(hunter->GetPhysics()->ClipContents(bystander->GetPhysics()->GetClipModel()), 0);
    EXPECT_EQ(CallVector(hunter, "getCoverPoint"), vec3Zero);
    // Upright again, the body reaches 16 units along y, so the bystander is brought in to 30,
    // where the two overlap once more.
    hunter->GetPhysics()->SetAxis(mat3Identity);
    bystander->SetOrigin(zkVec3(origin.x, origin.y + 30.0f, 1));
    ASSERT_NE(hunter->GetPhysics()->ClipContents(bystander->GetPhysics()->GetClipModel()), 0);
    EXPECT_EQ(CallVector(hunter, "getCoverPoint"), vec3Zero) << "upright as well";
}

TEST_F(Hunter, CoverPointsLieOnTheCircleAwayFromTheEnemy) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    hunter->SetEnemy(SpawnVictim(ENEMY_WEST));
    const zkVec3 point = CallVector(hunter, "getCoverPoint");
    ASSERT_NE(point, vec3Zero);
    // No "cover_range" is given here, so 200 is the default radius. The 35 subtracted from z is
    // the same raise as in the zero-range test; without it the length would come out too long.
    EXPECT_NEAR((point - HUNTER_AT - zkVec3(0, 0, 35)).Length(), 200.0f, 0.5f);
}

// The hunter draws one of the points that see the enemy: each seed of the table draws a point of its own, so
// the points checked do not hang on what drew from the game's generator before.
TEST_F(Hunter, NearSightPointsSeeTheEnemy) {
    using huntertest::WALL_EAST_X;
    using huntertest::WALL_HALF_LENGTH;
    // With "attack_z" at 0 the points lie at the hunter's own height, so the plain distance below
    // has to equal the attack range.
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT, {{"attack_range", "300"}, {"attack_z", "0"}});
    zkActor* foe = SpawnVictim(ENEMY_WEST);
    hunter->SetEnemy(foe);
    constexpr unsigned int SEEDS = 32;
    for (unsigned int seed = 0; seed < SEEDS; seed++) {
        // Set before each query, since a draw moves the generator on and the point would otherwise
        // depend on the rounds before.
        gameLocal.random = seed;
        const zkVec3 point = CallVector(hunter, "getNearSightPoint");
        ASSERT_NE(point, vec3Zero) << "seed " << seed;
        EXPECT_NEAR((point - HUNTER_AT).Length(), 300.0f, 0.5f) << "seed " << seed;
        // A point east of the wall sees the enemy only past one of the wall's ends; from inside the wall or west
        // of it the line never enters it through its east face.
        const float t = (point.x - WALL_EAST_X) / (point.x - ENEMY_WEST.x);
        // Example of a point that must not be given: (40, 340) has t = 224 / 560 = 0.4 and crosses
        // the wall's east face at y 340 - 96 = 244, within its 300, so the wall blocks it. The
        // division is sound because points 300 units from x 40 never come near the enemy's x of
        // -520.
        const float crossing = point.y + (ENEMY_WEST.y - point.y) * t;
        EXPECT_TRUE(point.x <= WALL_EAST_X || std::fabs(crossing) > WALL_HALF_LENGTH)
            << "seed " << seed << ": " << point.ToString();
    }
}

TEST_F(Hunter, TargetedNodesKeepTheHunterFromTheFallback) {
    SpawnNode(zkVec3(700, 700, 1), "farnode");
    // A plain entity carrying the "ainode" key: the fallback goes by that key and not by the
    // class, which is also why it passes over "farnode".
    zkEntity* marked = SpawnPlain("test_portal", zkVec3(100, 100, 1), {{"ainode", "1"}});
    wqHunterSimple* targeting = SpawnHunter(HUNTER_AT, {{"target", "farnode"}});
    wqHunterSimple* plain = SpawnHunter(zkVec3(-40, -40, 1));
    Settle();
    // Exactly one point: the targeted node, though it is far off, and not the nearer marked entity
    // as well.
    ASSERT_EQ(targeting->coverPoints.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(targeting->coverPoints[0])->GetName(), std::string("farnode"));
    ASSERT_EQ(plain->coverPoints.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(plain->coverPoints[0]), marked);
}

// ---- partners, backup and threat ----

TEST_F(Hunter, HuntersOfOneEnemyPairUpWithin1500Units) {
    const struct {
        float half;
        bool paired;
    } cases[] = {{750.0f, true}, {750.5f, false}};
    // Halves of 750 put the pair exactly 1500 units apart, which still counts; 750.5 makes it
    // 1501, which does not.
    for (const auto& c : cases) {
        wqHunterSimple* west = SpawnHunter(zkVec3(-c.half, 0, 1));
        wqHunterSimple* east = SpawnHunter(zkVec3(c.half, 0, 1));
        zkActor* foe = SpawnVictim(zkVec3(0, 300, 1));
        west->SetEnemy(foe);
        east->SetEnemy(foe);
        west->ProcessEvent(zkEventDef::FindEvent("getAlly"));
        EXPECT_EQ(ReturnedEntity(), c.paired ? east : nullptr) << c.half;
        // The partner is checked too, since a successful search writes the pairing on both
        // hunters.
        EXPECT_EQ(east->GetAllyEntity(), c.paired ? west : nullptr) << c.half;
        for (zkEntity* ent :
             {static_cast<zkEntity*>(west), static_cast<zkEntity*>(east), static_cast<zkEntity*>(foe)}) {
            // All three go before the next round, or a leftover hunter with the same enemy could
            // be found as a partner instead.
            ent->PostEventMS(&EV_ImmediateRemove, 0);
        }
        Frame();
    }
}

TEST_F(Hunter, ANamedAllyWithAPartnerSendsTheHunterToTheMonsterList) {
    wqHunterSimple* taken = SpawnHunter(zkVec3(0, 200, 1), {{"name", "taken"}});
    wqHunterSimple* partner = SpawnHunter(zkVec3(0, 300, 1));
    wqHunterSimple* free = SpawnHunter(zkVec3(0, -200, 1));
    wqHunterSimple* seeker = SpawnHunter(zkVec3(0, 0, 1), {{"ally", "taken"}});
    zkActor* foe = SpawnVictim(ENEMY_WEST);
    for (wqHunterSimple* hunter : {taken, partner, free, seeker}) {
        hunter->SetEnemy(foe);
    }
    // Paired by hand so that the named ally is already taken when the seeker asks. The partner is
    // taken as well, which leaves "free" as the one hunter in the list to choose.
    taken->ally = gameLocal.HandleOf(partner);
    partner->ally = gameLocal.HandleOf(taken);
    EXPECT_EQ(seeker->FindAlly(), free);
    EXPECT_EQ(free->GetAllyEntity(), seeker);
    EXPECT_EQ(taken->GetAllyEntity(), partner);
    // The partner's death frees the named one, which then pairs with no questions asked.
    seeker->ally = 0;
    // Both sides are cleared, so "free" is available again at the same 200 units as the named
    // ally. That the search returns "taken" shows that the name goes first.
    free->ally = 0;
    partner->PostEventMS(&EV_ImmediateRemove, 0);
    Frame();
    EXPECT_EQ(seeker->FindAlly(), taken);
}

TEST_F(Hunter, BackupComesOnlyThroughAPortalSquad) {
    for (const char* portal : {"0", "1"}) {
        AIProbe* squad = SpawnFighter(zkVec3(500, 500, 1), 0.0f, {{"name", "squad"}, {"portal", portal}});
        wqHunterSimple* hunter = SpawnHunter(HUNTER_AT, {{"backup", "squad"}});
        // The squad's activation is read after a frame has run, as the delay of 0 still goes
        // through the event queue.
        hunter->ProcessEvent(zkEventDef::FindEvent("callBackup"), 0.0f);
        Frame();
        EXPECT_EQ(squad->AI_ACTIVATED.Get(), std::string(portal) == "1") << portal;
        // Both go before the next round, which spawns another entity named "squad" for its hunter
        // to find.
        squad->PostEventMS(&EV_ImmediateRemove, 0);
        hunter->PostEventMS(&EV_ImmediateRemove, 0);
        Frame();
    }
}

TEST_F(Hunter, RushIsReportedOnTheFourthApproachNearerThan400) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 0, 1));
    zkActor* foe = SpawnVictim(zkVec3(-500, 0, 1));
    hunter->SetEnemy(foe);
    const zkEventDef* rush = zkEventDef::FindEvent("<checkRush>");
    const zkEventDef* retreat = zkEventDef::FindEvent("<checkRetreat>");
    // This first check notes the 500 units and counts nothing. The four below then find 390, 380,
    // 370 and 360, and the flag rises with the fourth. No frame runs in between, so the hunter
    // stays put and the distances are exact.
    hunter->ProcessEvent(rush);
    const float steps[] = {-390, -380, -370, -360};
    for (int i = 0; i < 4; i++) {
        foe->SetOrigin(zkVec3(steps[i], 0, 1));
        hunter->ProcessEvent(rush);
        EXPECT_EQ(hunter->rushCount, i + 1);
        EXPECT_EQ(hunter->AI_ENEMY_RUSH.Get(), i == 3) << "check " << i + 1;
    }
    // 365 is farther than the 360 noted last: the retreat check counts it, and the rush check
    // after it drops its count to 0 and clears the flag.
    foe->SetOrigin(zkVec3(-365, 0, 1));
    hunter->ProcessEvent(retreat);
    EXPECT_EQ(hunter->retreatCount, 1) << "compared with the distance of the last rush check";
    hunter->ProcessEvent(rush);
    EXPECT_FALSE(hunter->AI_ENEMY_RUSH.Get());
    EXPECT_EQ(hunter->rushCount, 0);
}

TEST_F(Hunter, EscapePortalsAreFakeWithoutABuddy) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 0, 1), {{"portal_skin", "blue"}});
    hunter->ProcessEvent(zkEventDef::FindEvent("escapePortal"));
    ASSERT_EQ(CountOfClassName("test_fakeportal"), 1);
    EXPECT_EQ(CountOfClassName("test_portal"), 0);
    zkEntity* portal = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // Keeps the last match in the list. As the count above is exactly one, that is the portal
        // the event made.
        portal = std::string(ent->spawnArgs.GetString("classname", "")) == "test_fakeportal" ? ent : portal;
    }
    ASSERT_NE(portal, nullptr);
    EXPECT_STREQ(portal->spawnArgs.GetString("skin", ""), "blue");
    EXPECT_STREQ(portal->spawnArgs.GetString("gamePortalName", ""), hunter->GetName());
    // The hunter stands at the origin with yaw 0, so this puts the portal 40 units ahead of it.
    EXPECT_NEAR(portal->GetPhysics()->GetOrigin().x, 40.0f, 0.01f);

    SpawnPlain("test_portal", zkVec3(600, 600, 1), {{"name", "buddy"}});
    // Changed after the spawn, and it still takes effect, so the key is read when the event runs.
    hunter->spawnArgs.Set("portal_buddy", "buddy");
    hunter->ProcessEvent(zkEventDef::FindEvent("escapePortal"));
    // The buddy is itself a test_portal, so two means that one new real portal was made.
    EXPECT_EQ(CountOfClassName("test_portal"), 2);
}

TEST_F(Hunter, AnUnknownReactionEffectWarns) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    hunter->ProcessEvent(zkEventDef::FindEvent("findReaction"), "nonsense");
    EXPECT_EQ(WarningCount("unknown effect 'nonsense' requested from FindReaction"), 1);
    // ReturnedEntity reads a number one above the entity's index, so 0 stands for no entity. The
    // unknown name gives that and a warning, not an error.
    EXPECT_EQ(ReturnedEntity(), nullptr);
}

TEST_F(Hunter, TheEnemyPortalIsFollowedOnlyWhenNotPathing) {
    wqHunterSimple* hunter = SpawnHunter(HUNTER_AT);
    zkEntity* portal = SpawnPlain("test_portal", zkVec3(300, 0, 1));
    const zkEventDef* enemyPortal = zkEventDef::FindEvent("<enemyPortal>");
    hunter->ProcessEvent(enemyPortal, portal);
    // A refused portal leaves the handle at 0. The three calls use the same portal, so the enemy
    // and AI_PATHING alone decide which one is taken.
    EXPECT_EQ(hunter->enemyPortal, 0) << "no enemy";
    hunter->SetEnemy(SpawnVictim(ENEMY_WEST));
    hunter->AI_PATHING.Set(true);
    hunter->ProcessEvent(enemyPortal, portal);
    EXPECT_EQ(hunter->enemyPortal, 0);
    hunter->AI_PATHING.Set(false);
    hunter->ProcessEvent(enemyPortal, portal);
    EXPECT_EQ(hunter->enemyPortal, gameLocal.HandleOf(portal));
    EXPECT_EQ(hunter->IdealState(), hunter->scriptObject.GetFunction("state_PortalAttack"));
    hunter->ProcessEvent(zkEventDef::FindEvent("getEnemyPortal"));
    EXPECT_EQ(ReturnedEntity(), portal);
}

TEST_F(Hunter, ItsWalkStrikesOnlyAnEnemyInsideItsMeleeBox) {
    // The helper chooses the places itself, so it is handed a way to spawn a hunter at a given
    // point and not a finished one.
    ExpectContactBiteOnlyInsideTheMeleeBox([&](const zkVec3& at) { return SpawnHunter(at); });
}


TEST_F(Hunter, ItsWalkKeepsWhereObstacleAvoidanceLedItAndIgnoresTheModifier) {
    wqHunterSimple* plain = SpawnHunter(zkVec3(-300, -200, 1));
    wqHunterSimple* shrunk = SpawnHunter(zkVec3(-300, 200, 1));
    shrunk->GetRenderEntity()->materialParms[10] = 0.5f;
    const float plainStride = WalkedDistance(plain);
    // Without this, two hunters that did not move at all would pass the comparison of strides.
    ASSERT_GT(plainStride, 1.0f);
    EXPECT_NEAR(WalkedDistance(shrunk), plainStride, 0.01f) << "the model modifier does not shorten the stride";
    EXPECT_NE(plain->avoidDestination, vec3Zero);
    EXPECT_GT(plain->avoidDestination.x, plain->GetPhysics()->GetOrigin().x) << "ahead, toward the goal";
}

TEST_F(Hunter, ItsSlideLeavesTheWalksAvoidanceDestinationAlone) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(-300, -200, 1));
    // Lets the post-spawn work and the first thinks pass before the move type is changed by hand.
    Frames(3);
    hunter->move.type = MOVEMODE_SLIDE;
    const zkVec3 start = hunter->GetPhysics()->GetOrigin();
    ASSERT_TRUE(hunter->MoveToPosition(start + zkVec3(400, 0, 0), false));
    Frames(5);
    // Guards the check after it: had the move fallen back to another type, an untouched
    // destination would say nothing about sliding.
    EXPECT_EQ(hunter->move.type, MOVEMODE_SLIDE);
    EXPECT_EQ(hunter->avoidDestination, vec3Zero) << "only the walk notes where it went around obstacles";
}

}  // namespace
