// The mutilated human in the AI hall: which part a hit tears off and the
// skin that shows the losses, the head blown off by heavy damage whatever
// the chance, frozen and dead monsters keeping their limbs, stuck shots
// dropped, fellows called to the enemy, binds dropped, pods kicked and
// hurt, whom it attacks, the saved losses, and a fight with a shooter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actors/AFEntity.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/MutilatedHuman.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// Drives a mutilated human through damage, events, kicks and a save, and reads the results back
// from its lost-limb mask, its skin, the debris in the world and its script flags. The monster
// definition ties each damage zone to a joint of the model, so a hit on a joint number picks the
// part. Its health of 1000 lets it outlive the hits of a test. The debris and props have no
// gravity, so a velocity read after a tear or a kick is the one they were given.
constexpr const char* MUTILATED_DEFS = R"(
entityDef test_mutilated {
    "spawnclass" "wqMutilatedHuman"
    "scriptobject" "mutilated"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "1000"
    "def_projectile" "ai_shot"
    "damage_zone left_arm" "hip1"
    "damage_zone right_arm" "hip2"
    "damage_zone chest" "waist"
    "damage_zone head" "head"
    "def_debris_arm" "limb_debris"
    "def_debris_chest" "limb_debris"
    "def_debris_head" "limb_debris"
    "bone_arm_left" "hip1"
    "bone_arm_right" "hip2"
    "bone_chest" "waist"
    "bone_head" "head"
    "debris_arm_velocity" "100 0 50"
    "damage_skin" "skins/mutilated"
    "kick_damage" "damage_kick"
}
entityDef limb_debris { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-4 -4 -4" "maxs" "4 4 4" }
entityDef test_pod { "spawnclass" "wqPod" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-8 -8 0" "maxs" "8 8 16" "health" "50" }
entityDef test_crate { "spawnclass" "wqMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-8 -8 0" "maxs" "8 8 16" "health" "50" }
entityDef damage_kick { "damage" "9" }
entityDef damage_monsterfall { "damage" "0" }
entityDef damage_heavy { "damage" "70" }
entityDef damage_light { "damage" "69" }
entityDef damage_frost { "damage" "5" "ice" "1" }
entityDef func_fx { "spawnclass" "zkEntity" }
)";

// This boolean is in both script objects; the one built with the field's name as a fourth argument
// lacks it.
const std::vector<std::string> MUTILATED_FIELDS = {"boolean AI_LIMB_FELL"};

// Joint numbers of the walker, which are the hit locations of its damage zones.
constexpr int WAIST = 1;
// The left arm's joint, which counts as 1 in the lost-limb mask.
constexpr int HIP1 = 2;
// The right arm's joint, which counts as 2; the waist stands for the chest and counts as 12.
constexpr int HIP2 = 6;
// The head's joint. Losing the head leaves the mask unchanged, so tests must look at the head
// entity and the debris instead.
constexpr int HEAD = 10;

// The AI hall with the mutilated human's definitions, skins and script objects added. By default
// its monsters lose a limb on every eligible hit, so a test about chance or damage has to override
// that key.
class MutilatedHuman : public monstertest::MonsterClassWorld {
protected:
    // The base set-up must come first, because the definitions are added to the declarations it
    // prepares.
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(MUTILATED_DEFS);
        // A skin's name is the "damage_skin" key followed by the mask in decimal: both arms give 1
        // + 2 = 3, hence "skins/mutilated3".
        for (const char* skin : {"skins/mutilated1", "skins/mutilated2", "skins/mutilated3", "skins/mutilated12",
                                 "skins/mutilated13", "skins/mutilated15"}) {
            combatDecls.skins[skin] = 1;
        }
    }

    // The second object leaves out AI_LIMB_FELL, so spawning a monster with it must fail with an
    // error naming the field.
    std::string ExtraScript() const override {
        return monstertest::ScriptObject("mutilated", MUTILATED_FIELDS, {"state_Killed"}) +
               monstertest::ScriptObject("mutilated_nolimb", MUTILATED_FIELDS, {}, "AI_LIMB_FELL");
    }

    // The extra keys go after the default chance of 1. Tests that pass their own chance rely on
    // the later of two equal keys winning.
    wqMutilatedHuman* SpawnMutilated(const zkVec3& at = zkVec3(0, 0, 1), const Keys& extra = {}) {
        Keys keys = {{"chanceLimbsWillFallOff", "1"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnMonster<wqMutilatedHuman>("test_mutilated", at, 0.0f, keys);
    }

    // A hit without inflictor or attacker, travelling along +x at full damage scale. The location
    // is a joint number, not a zone name.
    static void Hit(wqMutilatedHuman* monster, int location, const char* damageDef = "damage_1") {
        monster->Damage(nullptr, nullptr, zkVec3(1, 0, 0), damageDef, 1.0f, location);
    }

    // Counts limb debris in the whole world, not for one monster, so a test with several monsters
    // has to compare against a count taken earlier.
    static int Debris() { return CountOfClassName("limb_debris"); }

    static const zkDeclSkin* Skin(const char* name) { return declManager->FindSkin(name, false); }
};

TEST_F(MutilatedHuman, AMissingLimbFieldNamesItAndTheObject) {
    EXPECT_EQ(SpawnError({{"classname", "test_mutilated"}, {"scriptobject", "mutilated_nolimb"}}),
              "Missing 'AI_LIMB_FELL' field in script object 'mutilated_nolimb'");
}

// The steps build on each other, so their order matters: the mask goes 0, 1, 1, 1 + 2 = 3, 3 + 12
// = 15, 15. A repeated hit on a lost part must change neither the mask nor the debris count.
TEST_F(MutilatedHuman, EachPartFallsOnceAndTheSkinShowsTheLosses) {
    wqMutilatedHuman* monster = SpawnMutilated();
    const struct {
        int location;
        int lost;
        const char* skin;
        int debris;
    } steps[] = {
        {HIP1, 1, "skins/mutilated1", 1},   {HIP1, 1, "skins/mutilated1", 1},
        {HIP2, 3, "skins/mutilated3", 2},   {WAIST, 15, "skins/mutilated15", 3},
        {WAIST, 15, "skins/mutilated15", 3},
    };
    for (const auto& step : steps) {
        Hit(monster, step.location);
        EXPECT_EQ(monster->LostLimbs(), step.lost) << step.location;
        EXPECT_EQ(monster->GetSkin(), Skin(step.skin)) << step.skin;
        EXPECT_EQ(Debris(), step.debris) << step.location;
    }
    EXPECT_TRUE(monster->AI_LIMB_FELL.Get());
}

// The chest takes two bits, 4 and 8, which do not overlap the arms' 1 and 2. That is why chest and
// arms together give 15 in the test above.
TEST_F(MutilatedHuman, TheChestAloneAddsTwelve) {
    wqMutilatedHuman* monster = SpawnMutilated();
    Hit(monster, WAIST);
    EXPECT_EQ(monster->LostLimbs(), 12);
    EXPECT_EQ(monster->GetSkin(), Skin("skins/mutilated12"));
}

TEST_F(MutilatedHuman, TheArmFliesOffTheJointWithTheKeysVelocityInTheMonstersAxes) {
    wqMutilatedHuman* monster = SpawnMonster<wqMutilatedHuman>("test_mutilated", zkVec3(0, 0, 1), 90.0f,
                                                               {{"chanceLimbsWillFallOff", "1"}});
    Frames(1);
    Hit(monster, HIP1);
    zkEntity* arm = nullptr;
    // Walks all spawned entities and keeps the last match. A single hit was made, so there is one
    // piece of debris to find.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        arm = std::string(ent->spawnArgs.GetString("classname", "")) == "limb_debris" ? ent : arm;
    }
    ASSERT_NE(arm, nullptr);
    zkVec3 joint;
    zkMat3 jointAxis;
    ASSERT_TRUE(monster->GetJointWorldTransformByName("hip1", joint, jointAxis));
    EXPECT_TRUE(arm->GetPhysics()->GetOrigin().Compare(joint, 0.5f)) << arm->GetPhysics()->GetOrigin().ToString();
    // Facing +y: forward 100 is +y, up 50 is +z.
    const zkVec3 velocity = arm->GetPhysics()->GetLinearVelocity();
    // No frame runs between the hit and this reading, so it is the launch velocity: the key "100 0
    // 50" turned by the monster's yaw of 90 degrees becomes (0, 100, 50).
    EXPECT_NEAR(velocity.x, 0.0f, 0.5f);
    EXPECT_NEAR(velocity.y, 100.0f, 0.5f);
    EXPECT_NEAR(velocity.z, 50.0f, 0.5f);
}

// Chances of 1 and 0 leave nothing to the draw and pin both ends; the even chance is then checked
// for repeatability only, not for a particular outcome.
TEST_F(MutilatedHuman, TheChanceDecidesAndAPinnedSeedDecidesAlike) {
    const struct {
        const char* chance;
        int lost;
    } cases[] = {{"1", 1}, {"0", 0}};
    float x = 0.0f;
    for (const auto& c : cases) {
        wqMutilatedHuman* monster = SpawnMutilated(zkVec3(x, 300, 1), {{"chanceLimbsWillFallOff", c.chance}});
        x += 100.0f;
        Hit(monster, HIP1);
        EXPECT_EQ(monster->LostLimbs(), c.lost) << c.chance;
        // Compares two truths: the skin for a lost left arm must be shown exactly when the arm is
        // lost.
        EXPECT_EQ(monster->GetSkin() == Skin("skins/mutilated1"), c.lost == 1) << c.chance;
    }
    // An even chance: the same seed gives the same outcome for each of a row of monsters.
    std::vector<int> first;
    // Each round spawns six new monsters, since a lost arm cannot fall twice. The second row
    // stands 300 units from the first, so the rows do not overlap.
    for (int round = 0; round < 2; round++) {
        gameLocal.random = 2024;
        std::vector<int> outcome;
        for (int i = 0; i < 6; i++) {
            wqMutilatedHuman* monster = SpawnMutilated(zkVec3(-500.0f + 120.0f * static_cast<float>(i),
                                                              -500.0f + 300.0f * static_cast<float>(round), 1),
                                                       {{"chanceLimbsWillFallOff", "0.5"}});
            // Seeded again right before the hit, so that draws made while spawning cannot shift
            // the result. Monster i gets 2024 + i in both rounds, which makes the two lists
            // comparable.
            gameLocal.random = 2024u + static_cast<unsigned int>(i);
            Hit(monster, HIP1);
            outcome.push_back(monster->LostLimbs());
        }
        if (round == 0) {
            first = outcome;
        } else {
            EXPECT_EQ(outcome, first);
        }
    }
}

// With the chance at 0 only the amount of damage can tear the head. The two definitions enclose
// the threshold: 70 tears it off, 69 does not.
TEST_F(MutilatedHuman, HeavyDamageToTheHeadTearsItWhateverTheChance) {
    const struct {
        const char* damage;
        bool torn;
    } cases[] = {{"damage_heavy", true}, {"damage_light", false}};
    float x = 0.0f;
    for (const auto& c : cases) {
        // The head is a separate entity only when "model_head" and "head_joint" are given; without
        // them there would be nothing to hide.
        wqMutilatedHuman* monster = SpawnMutilated(
            zkVec3(x, -300, 1), {{"chanceLimbsWillFallOff", "0"}, {"model_head", "ai_walker"}, {"head_joint", "head"}});
        x += 100.0f;
        zkEntity* head = monster->GetHeadEntity();
        ASSERT_NE(head, nullptr);
        // Debris from the first case is still in the world during the second, so the difference is
        // what counts.
        const int before = Debris();
        Hit(monster, HEAD, c.damage);
        // A torn head is hidden rather than removed, so the pointer stays usable here.
        EXPECT_EQ(head->IsHidden(), c.torn) << c.damage;
        EXPECT_EQ(Debris() - before, c.torn ? 1 : 0) << c.damage;
        EXPECT_EQ(monster->LostLimbs(), 0) << "the head has no bit";
    }
}

// The chance is 1, so an ordinary hit on this joint would cost the arm. The "ice" key of the
// damage is what must prevent it.
TEST_F(MutilatedHuman, FrozenMonstersKeepTheirLimbs) {
    wqMutilatedHuman* monster = SpawnMutilated();
    Hit(monster, HIP1, "damage_frost");
    EXPECT_EQ(monster->LostLimbs(), 0);
    EXPECT_EQ(Debris(), 0);
}

TEST_F(MutilatedHuman, ADeadMonsterTearsNothingButStillDropsItsStuckShots) {
    wqMutilatedHuman* monster = SpawnMutilated();
    Hit(monster, HIP1);
    ASSERT_TRUE(monster->AI_LIMB_FELL.Get());
    monster->AI_DEAD.Set(true);
    // The first hit may have queued a drop of its own. Clearing it makes the count of 1 below
    // belong to the hit on the dead monster.
    monster->CancelEvents(&EV_Mutilated_DropProjectiles);
    Hit(monster, HIP2);
    EXPECT_EQ(monster->LostLimbs(), 1);
    EXPECT_EQ(zkEvent::NumQueuedEvents(monster, &EV_Mutilated_DropProjectiles), 1);
}

TEST_F(MutilatedHuman, StuckShotsFallOffAndGoLaterWhileOtherBindsStay) {
    wqMutilatedHuman* monster = SpawnMutilated();
    zkEntity* shot = SpawnPlain("ai_shot", zkVec3(0, 0, 40));
    zkEntity* crate = SpawnPlain("func_fx", zkVec3(0, 0, 50));
    shot->Bind(monster, false);
    crate->Bind(monster, false);
    monster->ProcessEvent(&EV_Mutilated_DropProjectiles);
    EXPECT_FALSE(shot->IsBound());
    EXPECT_TRUE(shot->IsHidden());
    // The removal is only queued, so the shot still exists and can be inspected after the event.
    EXPECT_EQ(zkEvent::NumQueuedEvents(shot, &EV_ImmediateRemove), 1);
    EXPECT_TRUE(crate->IsBound());

    // Dropping binds lets go of the crate but not of shots or the head.
    zkEntity* second = SpawnPlain("ai_shot", zkVec3(0, 0, 40));
    second->Bind(monster, false);
    monster->ProcessEvent(&EV_Mutilated_DropBinds);
    EXPECT_FALSE(crate->IsBound());
    EXPECT_TRUE(second->IsBound());
}

// The caller reaches fellows through its target list. The three entries differ in one respect
// each: a visible fellow, a hidden one, and a monster of another class.
TEST_F(MutilatedHuman, AlertingCallsOnlyLiveVisibleFellowsItTargets) {
    wqMutilatedHuman* fellow = SpawnMutilated(zkVec3(200, 0, 1));
    wqMutilatedHuman* hidden = SpawnMutilated(zkVec3(200, 200, 1));
    hidden->Hide();
    zkAI* stranger = SpawnAI(zkVec3(200, -200, 1));
    wqMutilatedHuman* caller = SpawnMutilated(zkVec3(0, 0, 1));
    for (zkEntity* ent : {static_cast<zkEntity*>(fellow), static_cast<zkEntity*>(hidden),
                          static_cast<zkEntity*>(stranger)}) {
        caller->targets.Append(gameLocal.HandleOf(ent));
    }
    caller->ProcessEvent(&EV_Mutilated_AlertFriends);
    // The first alert runs without an enemy and must leave the fellow alone; the second, with one
    // set, hands that enemy over.
    EXPECT_EQ(fellow->GetEnemy(), nullptr) << "no enemy to call them to";
    zkActor* foe = SpawnVictim(zkVec3(-200, 0, 1));
    caller->SetEnemy(foe);
    caller->ProcessEvent(&EV_Mutilated_AlertFriends);
    EXPECT_EQ(fellow->GetEnemy(), foe);
    EXPECT_EQ(hidden->GetEnemy(), nullptr);
    EXPECT_EQ(stranger->GetEnemy(), nullptr);
}

TEST_F(MutilatedHuman, APodInTheWayIsKickedAndHurtOtherPropsOnlyKicked) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1), {{"kick_force", "4096"}});
    zkEntity* pod = SpawnPlain("test_pod", zkVec3(30, 0, 1));
    zkEntity* crate = SpawnPlain("test_crate", zkVec3(30, 100, 1));
    ASSERT_NE(pod, nullptr);
    ASSERT_NE(crate, nullptr);
    const int podHealth = pod->health;
    const int crateHealth = crate->health;
    monster->HandleBlocker(pod);
    // The "damage_kick" definition takes 9, so the pod goes from 50 to 41. The crate has the same
    // health but must keep all of it.
    EXPECT_EQ(pod->health, podHealth - 9);
    EXPECT_GT(pod->GetPhysics()->GetLinearVelocity().LengthSqr(), 0.0f);
    monster->HandleBlocker(crate);
    EXPECT_EQ(crate->health, crateHealth);
    EXPECT_GT(crate->GetPhysics()->GetLinearVelocity().LengthSqr(), 0.0f);
}

// The expected values are combinations of reaction bits, with 0 for no reaction at all. An actor
// of the enemy team gives 0 without the notarget flag and 3 with it, while an enemy monster gives
// 7.
TEST_F(MutilatedHuman, AttacksByTeamRankAndHurt) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1), {{"team", "1"}});
    const struct {
        const char* what;
        Keys keys;
        bool ai;
        bool hidden;
        int reaction;
    } cases[] = {
        {"enemy monster", {{"team", "2"}}, true, false, 7},
        {"enemy actor", {{"team", "2"}}, false, false, 0},
        {"enemy actor, no target", {{"team", "2"}, {"notarget", "1"}}, false, false, 3},
        {"never target", {{"team", "2"}, {"never_target", "1"}}, true, false, 0},
        {"hidden", {{"team", "2"}}, true, true, 0},
        {"friend", {{"team", "1"}}, true, false, 0},
    };
    float y = -300.0f;
    for (const auto& c : cases) {
        zkActor* other = c.ai ? static_cast<zkActor*>(SpawnAI(zkVec3(300, y, 1), 0.0f, c.keys))
                              : SpawnTarget(zkVec3(300, y, 1), c.keys);
        y += 100.0f;
        // The case is recognised by the words "no target" in its label, so rewording the label
        // would drop the flag. "never target" does not match.
        if (std::string(c.what).find("no target") != std::string::npos) {
            other->entityFlags.notarget = true;
        }
        if (c.hidden) {
            other->Hide();
        }
        EXPECT_EQ(monster->ReactionTo(other), c.reaction) << c.what;
    }
    // With a rank it attacks friends below it.
    monster = SpawnMutilated(zkVec3(-100, 300, 1), {{"team", "1"}, {"rank", "2"}});
    zkActor* low = SpawnAI(zkVec3(-300, 0, 1), 0.0f, {{"team", "1"}, {"rank", "1"}});
    zkActor* high = SpawnAI(zkVec3(-300, 100, 1), 0.0f, {{"team", "1"}, {"rank", "3"}});
    EXPECT_EQ(monster->ReactionTo(low), 1);
    EXPECT_EQ(monster->ReactionTo(high), 0);
}

TEST_F(MutilatedHuman, TheLossesAreSaved) {
    wqMutilatedHuman* monster = SpawnMutilated();
    Hit(monster, HIP2);
    Hit(monster, WAIST);
    wqMutilatedHuman* copy = SpawnMutilated(zkVec3(200, 0, 1));
    // Carries the first monster's saved state into a fresh one that has lost nothing, so the 14
    // below (2 for the right arm plus 12 for the chest) can only come from the save.
    EXPECT_EQ(CarrySave(monster, copy), 0);
    EXPECT_EQ(copy->LostLimbs(), 14);
    Hit(copy, HIP2);
    EXPECT_EQ(copy->LostLimbs(), 14) << "a lost arm does not fall again after a load";
    // Runs the loaded monster for two frames, to show that it can go on thinking with the restored
    // state.
    Frames(2);
}

// A fight: a shooter's shots hit the monster's arm until it falls; the monster keeps fighting.
TEST_F(MutilatedHuman, AShooterTakesItsArmOffInAFight) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1), {{"chanceLimbsWillFallOff", "0.5"}});
    AIProbe* shooter = SpawnFighter(zkVec3(-300, 0, 1));
    monster->SetEnemy(shooter);
    // Seeded after both spawns, so the number of hits needed does not depend on draws made while
    // spawning.
    gameLocal.random = 7;
    int hits = 0;
    const std::string error = GameError([&] {
        // The limit keeps a run of bad draws from looping for ever. Twenty hits of 7 take 140 at
        // most, so the monster cannot die before the arm falls.
        while (monster->LostLimbs() == 0 && hits < 20) {
            monster->Damage(shooter, shooter, zkVec3(1, 0, 0), "damage_7", 1.0f, HIP1);
            hits++;
            Frames(1);
        }
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(monster->LostLimbs(), 1) << hits << " hits";
    // Holds only if nothing but the counted hits has hurt the monster during the frames in
    // between.
    EXPECT_EQ(monster->health, 1000 - 7 * hits);
    EXPECT_FALSE(monster->AI_DEAD.Get());
}

TEST_F(MutilatedHuman, ItsWalkStrikesOnlyAnEnemyInsideItsMeleeBox) {
    ExpectContactBiteOnlyInsideTheMeleeBox([&](const zkVec3& at) { return SpawnMutilated(at); });
}

// Every kick of an obstacle draws once from the game's random generator; the pod's damage draws too.
TEST_F(MutilatedHuman, ABlockingPropIsKickedOnceAndAPodTwice) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1));
    // Away from the monster, so that no kick finds another prop in reach.
    zkEntity* crate = SpawnPlain("test_crate", zkVec3(300, -300, 1));
    zkEntity* pod = SpawnPlain("test_pod", zkVec3(300, 300, 1));
    zkEntity* otherPod = SpawnPlain("test_pod", zkVec3(-300, 300, 1));
    // The monster needs a move under way before something can block it.
    ASSERT_TRUE(monster->MoveToPosition(zkVec3(300, 0, 1), false));
    unsigned int before = gameLocal.random;
    // A separate pod is hurt to measure how many draws the damage makes. The expected count then
    // follows the damage code, and the pod under test stays untouched.
    otherPod->Damage(monster, monster, vec3Zero, "damage_kick", 1.0f, -1);
    const int damageDraws = RandomDrawsSince(before);
    const struct {
        zkEntity* blocker;
        // The crate costs one draw for its single kick. The pod costs two for its two kicks, plus
        // those of one damage.
        int draws;
    } cases[] = {{crate, 1}, {pod, 2 + damageDraws}};
    for (const auto& c : cases) {
        // Taken anew for each blocker, so the draws of the crate's kick are not counted for the
        // pod.
        before = gameLocal.random;
        EXPECT_TRUE(monster->ReactToAnimMoveBlocker(c.blocker));
        EXPECT_EQ(RandomDrawsSince(before), c.draws) << c.blocker->GetName();
    }
}

// The kick: every pushable prop in the box just ahead and the one named go away from the monster at
// the force, lifted by half of it and turned aside by at most half of it; what is behind stays.
TEST_F(MutilatedHuman, AKickSendsThePropsAheadAndTheNamedOneAwayAtItsForce) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1));
    zkEntity* ahead = SpawnPlain("test_crate", zkVec3(30, 0, 1));
    zkEntity* behind = SpawnPlain("test_crate", zkVec3(-100, 0, 1));
    zkEntity* named = SpawnPlain("test_crate", zkVec3(300, 300, 1));
    // The kick normalises with the fast inverse square root, good to about 0.2 %.
    constexpr float KICK_TOLERANCE = 0.4f;
    // The unit vector from the monster to a prop, the direction in which a kick should send it.
    auto away = [&](const zkEntity* prop) {
        zkVec3 dir = prop->GetPhysics()->GetOrigin() - monster->GetPhysics()->GetOrigin();
        dir.Normalize();
        return dir;
    };
    const zkVec3 aheadDir = away(ahead);
    const zkVec3 namedDir = away(named);
    monster->KickObstacles(zkVec3(1, 0, 0), 100.0f, named);
    const zkVec3 aheadVelocity = ahead->GetPhysics()->GetLinearVelocity();
    // Ahead lies straight along +x at the monster's height, so its direction is (1, 0, 0) and a
    // force of 100 gives about 100 in x, up to 50 either way in y, and 50 in z.
    EXPECT_NEAR(aheadVelocity.x, aheadDir.x * 100.0f, KICK_TOLERANCE) << "straight away from the monster";
    EXPECT_LE(std::fabs(aheadVelocity.y), 50.0f + KICK_TOLERANCE);
    EXPECT_NEAR(aheadVelocity.z, (aheadDir.z + 0.5f) * 100.0f, KICK_TOLERANCE);
    EXPECT_EQ(behind->GetPhysics()->GetLinearVelocity(), vec3Zero);
    const zkVec3 namedVelocity = named->GetPhysics()->GetLinearVelocity();
    // The sideways turn is at right angles to the diagonal, so it adds to x what it takes from y
    // and cancels in the sum. Only the push away remains: 2 × 0.707 × 100, about 141.
    EXPECT_NEAR(namedVelocity.x + namedVelocity.y, (namedDir.x + namedDir.y) * 100.0f, KICK_TOLERANCE) << "along the diagonal";
    EXPECT_GT(namedVelocity.x + namedVelocity.y, 140.0f);
    EXPECT_NEAR(namedVelocity.z, (namedDir.z + 0.5f) * 100.0f, KICK_TOLERANCE);
}

TEST_F(MutilatedHuman, InMultiplayerAKickStillTurnsAPropAsideByAtMostHalfTheForce) {
    wqMutilatedHuman* monster = SpawnMutilated(zkVec3(0, 0, 1));
    zkEntity* ahead = SpawnPlain("test_crate", zkVec3(30, 0, 1));
    // Set up after the spawns and undone when the test ends, so only the kicks run under the
    // multiplayer seed.
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Clears the last kick's velocity, so each round measures one kick alone. No frame runs,
        // so the crate stays within reach for all eight.
        ahead->GetPhysics()->SetLinearVelocity(vec3Zero);
        monster->KickObstacles(zkVec3(1, 0, 0), 100.0f, nullptr);
        EXPECT_LE(std::fabs(ahead->GetPhysics()->GetLinearVelocity().y), 50.0f + 0.4f);
    }
}

}  // namespace
