// The sphere boss in the AI hall: its flight circle handed out in turn and
// wrapping at the first missing index, far nodes, the enemy's trail of fixed
// length and shots that lag it, the shield of its invulnerable phase with
// the listed damage only flinching it, the coarse arrival, its scripted
// death, clouds, what it saves, its damped flight and facing, and its
// straight flight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/projectiles/Projectile.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/SphereBoss.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

namespace {

// Spawns sphere bosses from these definitions in the AI hall and drives them mostly by hand,
// through direct calls and processed events, so that a test controls the moment at which a sample,
// a hit or a turn happens. Answers that the boss gives to its script arrive in the script
// program's shared return slot, from which the fixture reads them back as entities. Tests that
// depend on timing, such as the lagging trail and the straight flight, run whole frames instead.
// Test tables that spawn a boss per row shift it along x to keep the rows apart.
constexpr const char* BOSS_DEFS = R"(
entityDef test_boss {
    "spawnclass" "wqSphereBoss"
    "scriptobject" "sphereboss"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
    "fx_shield_impact" "fx/shield"
    "snd_shield_impact" "boss_shield"
}
entityDef test_node { "spawnclass" "wqAINode" }
entityDef test_cloud { "spawnclass" "zkEntity" }
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef damage_mine { "damage" "40" }
)";

// Both script objects of the fixture are built from these two lists. The boss looks its fields up
// by name when it spawns, and a missing one ends the spawn with an error.
const std::vector<std::string> BOSS_FIELDS = {"boolean AI_FACE_ENEMY", "boolean AI_CAN_DAMAGE"};
const std::vector<std::string> BOSS_STATES = {"state_Pain", "state_SphereDeath", "state_Killed"};

class SphereBoss : public monstertest::MonsterClassWorld {
protected:
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(BOSS_DEFS);
    }

    // The second object gets the same lists, but passes AI_FACE_ENEMY as the name to leave out. It
    // exists only for the test of the missing-field error.
    std::string ExtraScript() const override {
        return monstertest::ScriptObject("sphereboss", BOSS_FIELDS, BOSS_STATES) +
               monstertest::ScriptObject("sphereboss_noface", BOSS_FIELDS, BOSS_STATES, "AI_FACE_ENEMY");
    }

    wqSphereBoss* SpawnBoss(const zkVec3& at = zkVec3(0, 0, 100), const Keys& extra = {}) {
        return SpawnMonster<wqSphereBoss>("test_boss", at, 0.0f, extra);
    }

    // The boss finds circle nodes by the number in their key, so spawn order does not matter: a
    // test may spawn node 2 before node 0.
    zkEntity* Node(int index, const zkVec3& at) {
        return SpawnPlain("test_node", at, {{"circle_node", "1"}, {"circle_node_index", std::to_string(index)}});
    }

    // The return slot holds the entity number plus one, with zero for no entity: a 5 means
    // entities[4]. The slot belongs to the whole program, so read it straight after the event,
    // before another script return replaces it.
    static zkEntity* Returned() {
        const int number = *gameLocal.program.GetReturnDef()->value.intPtr;
        return number > 0 ? gameLocal.entities[number - 1] : nullptr;
    }

    // Cuts the name after its last colon, so "sphereboss::state_Pain" gives "state_Pain". A name
    // without a colon comes back whole, and an actor without a state gives an empty string.
    static std::string StateName(const zkActor* actor) {
        // The state's name without its object's.
        const std::string name = actor->CurrentState() != nullptr ? actor->CurrentState()->name.c_str() : "";
        return name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
    }
};

TEST_F(SphereBoss, AMissingFieldNamesItAndTheObject) {
    EXPECT_EQ(SpawnError({{"classname", "test_boss"}, {"scriptobject", "sphereboss_noface"}}),
              "Missing 'AI_FACE_ENEMY' field in script object 'sphereboss_noface'");
}

// In the second row index 1 is missing, so the search wraps to 0 on each call and node 2 is never
// handed out. In the third, the call after node 2 finds no 3, wraps to 0 and finds nothing there
// either, hence the second -1.
TEST_F(SphereBoss, TheCircleRunsInTurnAndWrapsAtTheFirstMissingIndex) {
    const struct {
        std::vector<int> nodes;
        std::vector<int> handedOut;
    } cases[] = {
        {{0, 1, 2}, {0, 1, 2, 0, 1}},
        {{2, 0}, {0, 0, 0}},
        // Without a node 0 the first call finds nothing at 0; the next ones walk on from there.
        {{1, 2}, {-1, 1, 2, -1}},
    };
    float x = -400.0f;
    for (const auto& c : cases) {
        wqSphereBoss* boss = SpawnBoss(zkVec3(x, 0, 100));
        // Slots are addressed by circle index, not by order of spawning. Indexes without a node
        // stay null, and a null slot is harmless in the delete loop below.
        std::vector<zkEntity*> nodes(4, nullptr);
        for (const int index : c.nodes) {
            nodes[index] = Node(index, zkVec3(x, 200.0f + 50.0f * index, 100));
        }
        // Asking without an enemy must not use up a step: the index stays at -1, so the first call
        // with an enemy still starts at node 0.
        boss->ProcessEvent(&EV_SphereBoss_GetCircleNode);
        EXPECT_EQ(Returned(), nullptr) << "no enemy, no circle";
        EXPECT_EQ(boss->CircleNodeIndex(), -1);
        boss->SetEnemy(SpawnVictim(zkVec3(x, -300, 1)));
        for (const int expected : c.handedOut) {
            boss->ProcessEvent(&EV_SphereBoss_GetCircleNode);
            EXPECT_EQ(Returned(), expected >= 0 ? nodes[expected] : nullptr) << expected;
        }
        // Rows reuse the same indexes, so nodes left standing would spoil the next row. Node 1 of
        // the first row, for example, would fill the gap that the second row needs.
        for (zkEntity* node : nodes) {
            delete node;
        }
        x += 300.0f;
    }
}

TEST_F(SphereBoss, AFarNodeIsOneOfThoseBeyondTheDistance) {
    wqSphereBoss* boss = SpawnBoss(zkVec3(0, 0, 100), {{"node_dist", "300"}});
    // Of the three entities one is only 100 units away, one is 500 away and carries the key, and
    // the last is 600 away without the key. Only the middle one meets both conditions. They are
    // plain entities, so the key decides and not the class.
    SpawnPlain("test_cloud", zkVec3(100, 0, 100), {{"ainode", "1"}});
    zkEntity* far = SpawnPlain("test_cloud", zkVec3(500, 0, 100), {{"ainode", "1"}});
    SpawnPlain("test_cloud", zkVec3(600, 0, 100));
    // Repeating the call gives a pick that varies between calls the chance to show a wrong
    // candidate.
    for (int i = 0; i < 5; i++) {
        boss->Event_GetCombatNode();
        EXPECT_EQ(Returned(), far);
    }
}

TEST_F(SphereBoss, TheTrailKeepsTenEntriesAndRepeatsTheNewestWithoutAnEnemy) {
    wqSphereBoss* boss = SpawnBoss();
    ASSERT_EQ(boss->TargetHistory().Num(), 10);
    // Spawning alone already queues the first sample, so the trail runs without any call from a
    // test.
    EXPECT_EQ(zkEvent::NumQueuedEvents(boss, &EV_SphereBoss_UpdateTarget), 1);
    zkActor* foe = SpawnVictim(zkVec3(300, 0, 1));
    boss->SetEnemy(foe);
    // The queued sample is cancelled before one is processed by hand. Since each sample queues the
    // next, leaving the old one would make the count below two instead of one.
    boss->CancelEvents(&EV_SphereBoss_UpdateTarget);
    boss->ProcessEvent(&EV_SphereBoss_UpdateTarget);
    // New entries go in at the end: index 9 is the newest and index 0 the oldest. After one sample
    // the entry before it still holds the zero vector it started with.
    EXPECT_EQ(boss->TargetHistory()[9], foe->GetPhysics()->GetOrigin());
    EXPECT_EQ(boss->TargetHistory()[8], vec3Zero);
    EXPECT_EQ(zkEvent::NumQueuedEvents(boss, &EV_SphereBoss_UpdateTarget), 1) << "it samples again";
    boss->ClearEnemy();
    for (int i = 0; i < 3; i++) {
        boss->CancelEvents(&EV_SphereBoss_UpdateTarget);
        boss->ProcessEvent(&EV_SphereBoss_UpdateTarget);
    }
    EXPECT_EQ(boss->TargetHistory().Num(), 10);
    // The one real sample has moved from index 9 to 6, and the three samples without an enemy put
    // copies of it at 7, 8 and 9. The length stays ten throughout.
    for (int i = 6; i < 10; i++) {
        EXPECT_EQ(boss->TargetHistory()[i], foe->GetPhysics()->GetOrigin()) << i;
    }
}

// A zero sampling period sampled again inside the frame that sampled, until the event queue gave up on
// the map; the period becomes a frame, with one warning.
TEST_F(SphereBoss, TheTrailIsSampledAtMostOncePerFrameWhateverItsPeriod) {
    // The name is fixed because the expected warning quotes it. The replacement period, 0.016
    // seconds, is one frame of 16 ms.
    SpawnBoss(zkVec3(0, 0, 100), {{"name", "orb"}, {"target_period", "0"}});
    const std::string warning = "Entity 'orb': key 'target_period' is 0, below 0.016; 0.016 is used";
    const auto& warnings = TestHost().common.warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1);
    for (int frame = 0; frame < 4; frame++) {
        ASSERT_NO_THROW(Frame());
    }
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1) << "warned once";
}

TEST_F(SphereBoss, ShotsWithALaggingTargetGoWhereTheEnemyWasASecondBefore) {
    wqSphereBoss* boss = SpawnBoss(zkVec3(0, -300, 100), {{"lag_target", "1"}, {"attack_accuracy", "0"}});
    zkActor* foe = SpawnVictim(zkVec3(-300, 200, 1));
    boss->SetEnemy(foe);
    std::vector<std::pair<int, zkVec3>> path;
    const int start = gameLocal.time;
    // Two seconds are 125 frames, more than the 1120 ms that ten samples need at most, so none of
    // the starting zero vectors is left in the trail.
    while (gameLocal.time < start + 2000) {
        // Moving five units each frame makes every recorded place different. The exact comparison
        // below can then match the oldest entry to a single time.
        foe->SetOrigin(foe->GetPhysics()->GetOrigin() + zkVec3(5, 0, 0));
        path.emplace_back(gameLocal.time, foe->GetPhysics()->GetOrigin());
        Frames(1);
    }
    const zkVec3 lagged = boss->TargetHistory()[0];
    int seenAt = -1;
    for (const auto& [time, where] : path) {
        seenAt = where == lagged ? time : seenAt;
    }
    ASSERT_GE(seenAt, 0) << "the oldest entry is a place the enemy stood";
    // A 0.1 s period samples every 7th 16 ms frame: ten samples span 1008 to 1120 ms.
    EXPECT_GE(gameLocal.time - seenAt, 900);
    EXPECT_LE(gameLocal.time - seenAt, 1150);

    const size_t before = LiveProjectiles().size();
    // The launch is given the enemy itself as its target, yet the shot must head for the oldest
    // entry. The enemy has since moved some 315 to 350 units on, far outside the 0.999 bound,
    // which allows about 2.6 degrees.
    ASSERT_NE(boss->LaunchProjectile("eye", foe, false, nullptr), nullptr);
    ASSERT_EQ(LiveProjectiles().size(), before + 1);
    zkProjectile* shot = LiveProjectiles().back();
    const zkVec3 toLagged = Direction(lagged - shot->GetPhysics()->GetOrigin());
    EXPECT_GT(Direction(shot->GetPhysics()->GetLinearVelocity()) * toLagged, 0.999f);
}

TEST_F(SphereBoss, TheShieldBouncesHitsAndListedDamageOnlyFlinches) {
    // A shield is up while canDamage is false and the boss lists at least one damage. Listed
    // damage then costs no health but still causes pain. The list ends at the first empty key, so
    // in the third row mineDamage2 is never read. With an empty list the hit goes through: 100 - 7
    // = 93.
    const struct {
        const char* what;
        Keys keys;
        bool canDamage;
        const char* damage;
        bool fromShot;
        int health;
        bool pain;
        bool shotRemoved;
    } cases[] = {
        {"rocket on the shield", {{"mineDamage1", "damage_mine"}}, false, "damage_7", true, 100, false, true},
        {"mine on the shield", {{"mineDamage1", "damage_mine"}}, false, "damage_mine", true, 100, true, true},
        {"listed after a gap", {{"mineDamage1", ""}, {"mineDamage2", "damage_mine"}}, false, "damage_mine", true, 100,
         false, true},
        {"no listed damage", {}, false, "damage_7", true, 93, true, false},
        {"vulnerable", {{"mineDamage1", "damage_mine"}}, true, "damage_7", true, 93, false, false},
    };
    float x = -400.0f;
    for (const auto& c : cases) {
        wqSphereBoss* boss = SpawnBoss(zkVec3(x, 0, 100), c.keys);
        x += 200.0f;
        boss->AI_CAN_DAMAGE.Set(c.canDamage);
        const zkScriptFunction* before = boss->CurrentState();
        // Damage is called directly below, so this shot never has to fly into the boss. It serves
        // as the inflictor whose removal is checked.
        zkEntity* shot = SpawnPlain("ai_shot", zkVec3(x, -100, 100));
        zkActor* shooter = SpawnVictim(zkVec3(x, -300, 1));
        boss->Damage(shot, shooter, zkVec3(0, 1, 0), c.damage, 1.0f, -1);
        EXPECT_EQ(boss->health, c.health) << c.what;
        // Pain counts only when the hit changed the state, so a boss that was already in that
        // state before the hit would not pass.
        EXPECT_EQ(boss->CurrentState() != before && StateName(boss) == "state_Pain", c.pain) << c.what;
        // Removal is only queued at this point and the entity still exists, so the test looks for
        // the pending event.
        EXPECT_EQ(zkEvent::NumQueuedEvents(shot, &EV_ImmediateRemove), c.shotRemoved ? 1 : 0) << c.what;
    }
}

// The test is made per axis and not by distance: (0, -64, 64) is about 90 units away and counts as
// reached, while 70 along one axis does not. The limit lies between 64 and 70.
TEST_F(SphereBoss, ArrivesWithinSixtyButNotSeventyUnits) {
    wqSphereBoss* boss = SpawnBoss();
    const zkVec3& at = boss->GetPhysics()->GetOrigin();
    const struct {
        zkVec3 offset;
        bool reached;
    } cases[] = {{zkVec3(60, 0, 0), true},   {zkVec3(70, 0, 0), false}, {zkVec3(0, -64, 64), true},
                 {zkVec3(0, 0, -70), false}, {zkVec3(40, 40, 40), true}};
    for (const auto& c : cases) {
        EXPECT_EQ(boss->ReachedPos(at + c.offset, MOVE_TO_POSITION), c.reached) << c.offset.ToString();
    }
}

// Each frame the speed loses its share of the damping read from the key at that moment, then eases a frame's
// share toward the move speed and no further; with no move speed it only slows, and standing still it stays.
TEST_F(SphereBoss, ItsFlightDampsByTheKeyOfTheMomentAndEasesTowardTheMoveSpeed) {
    wqSphereBoss* boss = SpawnBoss();
    // First row: damping takes 100 * 0.01 * 0.016, leaving 99.984, then 1.6 percent of the gap to
    // 200 is added, giving about 101.58. In the second, 300 is above the move speed and is brought
    // down to 200 at once. In the third, damping leaves 84 and easing toward zero takes 1.344
    // more.
    const struct {
        const char* damping;
        zkVec3 velocity;
        float moveSpeed;
        float speed;
    } cases[] = {
        {"0.01", zkVec3(0, 100, 0), 200.0f, 99.984f + (200.0f - 99.984f) * 0.016f},
        {"0.01", zkVec3(0, 0, -300), 200.0f, 200.0f},
        {"10", zkVec3(100, 0, 0), 0.0f, 84.0f - 84.0f * 0.016f},
        {"0", zkVec3(0, 0, 0), 50.0f, 0.0f},  // no heading to ease along
    };
    for (const auto& c : cases) {
        // The key changes on a boss that has already spawned, so a damping value stored at spawn
        // would fail from the third row on.
        boss->spawnArgs.Set("fly_dampening", c.damping);
        boss->move.speed = c.moveSpeed;
        zkVec3 velocity = c.velocity;
        boss->AdjustFlySpeed(velocity);
        EXPECT_NEAR(velocity.Length(), c.speed, 0.01f) << c.damping << " " << c.velocity.ToString();
        // A zero velocity has no direction, and normalizing it would divide by zero.
        if (c.velocity.Length() > 0.0f) {
            const zkVec3 along = velocity / velocity.Length();
            EXPECT_NEAR(along * (c.velocity / c.velocity.Length()), 1.0f, 1e-4f) << "the heading is kept";
        }
    }
}

// Told to face the enemy, the sphere turns to it whatever its flight; otherwise it turns into its flight.
TEST_F(SphereBoss, FacingTheEnemyOverridesTurningIntoItsFlight) {
    wqSphereBoss* boss = SpawnBoss(zkVec3(0, 0, 100));
    zkActor* foe = SpawnVictim(zkVec3(0, 300, 1));
    boss->SetEnemy(foe);
    boss->move.speed = 100.0f;
    boss->GetPhysics()->SetLinearVelocity(zkVec3(-100, 0, 0));
    boss->AI_FACE_ENEMY.Set(true);
    boss->FlyTurn();
    // The enemy stands along +y, which is yaw 90, while the flight goes along -x, which is yaw
    // 180.
    EXPECT_NEAR(boss->idealYaw, 90.0f, 0.5f);
    boss->AI_FACE_ENEMY.Set(false);
    boss->FlyTurn();
    // Yaw 180 and -180 are the same heading, so the sign is dropped before comparing.
    EXPECT_NEAR(std::fabs(NormalizeYaw180(boss->idealYaw)), 180.0f, 0.5f);
}

TEST_F(SphereBoss, ItsDeathIsTheScriptsAndHappensOnce) {
    wqSphereBoss* boss = SpawnBoss();
    boss->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    EXPECT_TRUE(boss->AI_DEAD.Get());
    EXPECT_EQ(StateName(boss), "state_SphereDeath");
    EXPECT_FALSE(boss->IsActiveAF()) << "no ragdoll";
    // Another state is set by hand to give the second kill something to overwrite. Without it the
    // boss would be in state_SphereDeath whether or not the kill ran twice.
    boss->SetState("state_Pain");
    boss->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    EXPECT_EQ(StateName(boss), "state_Pain") << "a dead boss dies once";
}

TEST_F(SphereBoss, CloudsSpinAndGoBackToTheirOwnValue) {
    zkEntity* cloud = SpawnPlain("test_cloud", zkVec3(0, 300, 200), {{"name", "cloud_a"}, {"shaderparm4", "0.25"}});
    // The second cloud key names no entity, and the events must work regardless. Spinning writes
    // spin_value into material parameter 5; stopping restores 0.25, which the cloud spawned with
    // under the key shaderparm4, one number lower than the array index.
    wqSphereBoss* boss = SpawnBoss(zkVec3(0, 0, 100), {{"cloud1", "cloud_a"}, {"cloud2", "no_such_cloud"},
                                                        {"spin_parm", "5"}, {"spin_value", "0.75"}});
    boss->ProcessEvent(&EV_SphereBoss_SpinClouds, 1.0f);
    EXPECT_FLOAT_EQ(cloud->GetRenderEntity()->materialParms[5], 0.75f);
    boss->ProcessEvent(&EV_SphereBoss_SpinClouds, 0.0f);
    EXPECT_FLOAT_EQ(cloud->GetRenderEntity()->materialParms[5], 0.25f);
    boss->ProcessEvent(&EV_SphereBoss_SetSeekScale, 3.0f);
    EXPECT_EQ(boss->fly_seek_scale, 3.0f);
}

TEST_F(SphereBoss, TheTrailIsSavedAndABadLengthFailsTheLoad) {
    wqSphereBoss* boss = SpawnBoss();
    boss->SetEnemy(SpawnVictim(zkVec3(300, 0, 1)));
    boss->ProcessEvent(&EV_SphereBoss_UpdateTarget);
    // With no node 0 in the map this call finds nothing but still moves the boss's own index on.
    // The loaded copy is back at -1 and so starts its circle from the beginning.
    boss->ProcessEvent(&EV_SphereBoss_GetCircleNode);
    wqSphereBoss* copy = SpawnBoss(zkVec3(300, 300, 100));
    EXPECT_EQ(CarrySave(boss, copy), 0);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(copy->TargetHistory()[i], boss->TargetHistory()[i]) << i;
    }
    EXPECT_EQ(copy->CircleNodeIndex(), -1);
    Frames(2);

    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        // A trail length of a million stands where the fixed ten is expected. The load has to stop
        // with a game error.
        savefile.WriteInt(1000000);
        savefile.WriteInt(0);
        savefile.Close();
    }
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    // The qualified name calls this class's own Restore without virtual dispatch, so it reads the
    // two integers above from the start of the stream.
    EXPECT_NE(GameError([&] { copy->wqSphereBoss::Restore(&restoring); }), "");
}

// Flying straight at a point: the path move stops, the straight move flies there and ends reached.
TEST_F(SphereBoss, ADirectMoveReplacesThePathMoveAndArrives) {
    wqSphereBoss* boss = SpawnBoss(zkVec3(-200, 0, 1), {{"fly_speed", "150"}, {"fly_bob_strength", "0"}});
    Frames(3);
    boss->SetMoveType(MOVEMODE_FLY);
    // A path move must be under way first, or the test could not show that the direct move
    // replaces it.
    ASSERT_TRUE(boss->MoveToPosition(zkVec3(200, 200, 1), false));
    Frame();
    // The offset is 150 units long (120 along x, 90 up), about a second of flight at fly_speed
    // 150. The limit of 600 frames, 9.6 seconds, only ends a flight that never arrives.
    const zkVec3 point = boss->Origin() + zkVec3(120, 0, 90);
    boss->ProcessEvent(&EV_SphereBoss_DirectMoveToPosition, point);
    EXPECT_EQ(boss->move.command, MOVE_TO_POSITION_DIRECT);
    EXPECT_EQ(boss->move.destination, point);
    const int frames = FramesUntilStopped(boss, 600);
    ASSERT_LE(frames, 600) << boss->Origin().ToString();
    EXPECT_EQ(boss->move.status, MOVERESULT_DONE);
    EXPECT_TRUE(boss->ReachedPos(point, MOVE_TO_POSITION_DIRECT)) << boss->Origin().ToString();
}

// A fight: the boss, shielded, takes a shooter's shots without harm, then fires back at it.
TEST_F(SphereBoss, AShieldedBossShrugsOffAShooterAndFiresBack) {
    wqSphereBoss* boss = SpawnBoss(zkVec3(0, 0, 150), {{"mineDamage1", "damage_mine"}});
    AIProbe* shooter = SpawnFighter(zkVec3(-300, 0, 1));
    boss->SetEnemy(shooter);
    // Each volley would cost 7 health without the shield, 21 in all. The frames between volleys
    // let the boss run its own thinking after a hit.
    for (int volley = 0; volley < 3; volley++) {
        zkProjectile* shot = shooter->LaunchProjectile("eye", boss, false, nullptr);
        ASSERT_NE(shot, nullptr);
        boss->Damage(shot, shooter, zkVec3(1, 0, 0), "damage_7", 1.0f, -1);
        Frames(10);
    }
    EXPECT_EQ(boss->health, 100);
    const size_t before = LiveProjectiles().size();
    EXPECT_NE(boss->LaunchProjectile("eye", shooter, false, nullptr), nullptr);
    EXPECT_EQ(LiveProjectiles().size(), before + 1);
}

}  // namespace
