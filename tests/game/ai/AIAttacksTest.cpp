// The AI's attacks: projectile kinds and the current kind, launching with
// its defaults, spread, aim error and attack cone, where a launch starts
// inside the body, the launch points animations declare, melee and direct
// damage, the muzzle flash and the game errors of bad definitions.

#include <cmath>

#include "framework/DeclManager.h"
#include "game/GameCVars.h"
#include "game/physics/clip/ClipModel.h"
#include "game/player/Player.h"
#include "game/specific/ai/MonsterAI.h"
#include "sound/SoundShader.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/ai/AICombatFixture.h"
#include "tests/game/support/MonsterScriptFields.h"
#include "tests/game/support/MultiplayerSeed.h"
#include "tests/game/support/SaveBytes.h"

// Gives the AIProbe subclass of zkAI its class record, then drives fighters through spawn keys,
// direct calls and game frames. A spawn measures the fighter's projectile; a launch turns the
// facing or the target into an erred direction and fires what is held or newly made; a melee name
// set by BeginAttack stays pending until a hit clears it. The tests read the results back from the
// probe's fields, the victims' health and the projectiles alive in the world. Two fixtures share
// the combat world: one tests the attack calls themselves, the other the route from a played
// animation or a player's deed to the monster's reaction. Expected aim depends on the game time,
// so it has to be computed in the same frame as the launch.
ZK_CLASS_DECLARATION(zkAI, AIProbe)
ZK_END_CLASS

std::string AIProbe::DeclName(const zkSoundShader* shader) {
    return reinterpret_cast<const zkDecl*>(shader)->GetName();
}

namespace {

using aitest::AICombatWorld;

class AIAttacks : public AICombatWorld {
protected:
    // The forward vector the aim error gives a shot launched now along the angles.
    static zkVec3 ErredForward(const zkAI* ai, float pitch, float yaw, float accuracy) {
        // The error is a function of entity number and game time alone, with no random draw, so a
        // test can predict a shot exactly. Entity 2 at time 1000 gives t = (994 + 1000) * 0.001 =
        // 1.994. Two AIs firing in one frame get different phases through the 497 factor, while
        // one AI gets the same error however often it is asked within a frame.
        const float t = (static_cast<float>(ai->entityNumber) * 497.0f + static_cast<float>(gameLocal.time)) * 0.001f;
        // Accuracy is the largest error in degrees on pitch and on yaw: 7 keeps both within 7
        // degrees of the angles, 0 leaves them exact. The different sine rates keep the two errors
        // from rising and falling together.
        return zkAngles(pitch + std::sin(t * 5.1f) * accuracy, yaw + std::sin(t * 6.7f) * accuracy, 0.0f).ToForward();
    }

    // Callers take the dot product of this with another direction as the cosine of the angle
    // between them, so the speed must not enter into it.
    static zkVec3 FlightDirection(const zkProjectile* shot) {
        return Direction(shot->GetPhysics()->GetLinearVelocity());
    }

    // The flash is on for the whole test; the flash test overrides it with 0 in a scope of its own
    // to cover the other setting.
    ScopedCVarValue flashes{g_muzzleFlash, 1};
    ScopedCVarValue noTrajectoryDebug{ai_debugTrajectory, 0};
};

// List indices count only the names that have a definition. Here ai_heavy_shot is 0, no_such_def
// takes no slot, and ai_shot, the fighter's default, becomes 1 rather than 2.
TEST_F(AIAttacks, TheCurrentProjectileIsMeasuredFromItsDefinition) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"def_projectileInfo", "ai_heavy_shot,no_such_def,ai_shot"}});
    ASSERT_EQ(ai->ProjectileInfos().Num(), 2) << "a name without a definition is skipped";
    EXPECT_EQ(ai->ProjectileInfos()[0].def, gameLocal.FindEntityDefDict("ai_heavy_shot", false));
    EXPECT_FLOAT_EQ(ai->ProjectileInfos()[0].speed, 300.0f);
    EXPECT_EQ(ai->defaultProjectileIndex, 1);
    EXPECT_EQ(ai->projectileDef, gameLocal.FindEntityDefDict("ai_shot", false));
    EXPECT_FLOAT_EQ(ai->projectileSpeed, 600.0f);
    // A 4-unit box standing on its base has its far corners at (2, 2, 4) from the origin, so the
    // radius is sqrt(4 + 4 + 16) = sqrt(24), about 4.9. It is measured from the origin, not from
    // the middle of the box.
    EXPECT_NEAR(ai->projectileRadius, std::sqrt(24.0f), 1e-3f) << "the farthest corner of the 4-unit box on its base";
    EXPECT_EQ(ai->pendingProjectile, 0);
    EXPECT_TRUE(LiveProjectiles().empty()) << "the measuring projectiles are gone";

    ai->SetActiveProjectile(0);
    EXPECT_FLOAT_EQ(ai->projectileSpeed, 300.0f);
    // FindProjectileInfo turns a definition into its list index, here 1, which is what
    // SetActiveProjectile takes.
    ai->SetActiveProjectile(ai->FindProjectileInfo(gameLocal.FindEntityDefDict("ai_shot", false)));
    EXPECT_FLOAT_EQ(ai->projectileSpeed, 600.0f);
}

// A missile made for a later launch is still held over a save: the load measures the kinds with projectiles
// of its own, and the next launch fires the held missile.
TEST_F(AIAttacks, AMissileHeldForLaterIsStillHeldAfterTheLoadAndFiredByTheNextLaunch) {
    // With kinds listed the load has two projectiles to measure; with an empty list it has only
    // the fighter's own. The held missile has to survive either way.
    for (const char* kinds : {"ai_heavy_shot,ai_shot", ""}) {
        SCOPED_TRACE(kinds);
        // Both passes use the names gunner and held_shot, so the first pass's entities must be
        // gone before the second spawns its own.
        gameLocal.MapClear(true);
        AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"name", "gunner"}, {"def_projectileInfo", kinds}});
        // CreateProjectile without a launch leaves the missile pending on the AI. That is the
        // state the save has to carry.
        zkProjectile* held = ai->CreateProjectile(ai->Origin() + zkVec3(0, 0, 40), zkVec3(1, 0, 0));
        ASSERT_NE(held, nullptr);
        held->SetName("held_shot");
        Frame();
        const std::string bytes = SaveGameBytes();
        ASSERT_EQ(LoadGameBytes("maps/hall", &renderWorld, &soundWorld, bytes), "") << Output();

        // The pointers taken before the save belong to the world the load replaced, so both
        // entities are found again by name.
        auto* loaded = static_cast<zkAI*>(gameLocal.FindEntity("gunner"));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->ProjectileInfos().Num(), kinds[0] != '\0' ? 2 : 0);
        zkEntity* kept = gameLocal.FindEntity("held_shot");
        ASSERT_NE(kept, nullptr) << "the held missile is still in the world";
        EXPECT_EQ(loaded->PendingProjectile(), kept) << "and still held";
        EXPECT_EQ(LiveProjectiles().size(), 1u) << "no measuring projectile is left behind";
        Frames(3);
        // A launch takes the pending missile before making another one. Getting the same entity
        // back, with one projectile still alive, shows that none was made beside it.
        EXPECT_EQ(loaded->LaunchProjectile("", nullptr, false, nullptr), kept) << "the next launch fires it";
        EXPECT_EQ(loaded->pendingProjectile, 0);
        EXPECT_EQ(LiveProjectiles().size(), 1u);
        const zkVec3 start = kept->GetPhysics()->GetOrigin();
        Frames(3);
        EXPECT_GT((kept->GetPhysics()->GetOrigin() - start).Length(), 10.0f) << "and it flies";
    }
}

// The fighter's own projectile, ai_shot, is missing from its list, which gives the default index
// -1. With that index a launch ignores the kind it is asked for: ai_heavy_shot is requested, and
// is in the list, yet ai_shot flies at its own 600.
TEST_F(AIAttacks, AnAIWhoseDefaultIsNoKindOfItsListNeverSwitches) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"def_projectileInfo", "ai_heavy_shot"}});
    ASSERT_EQ(ai->defaultProjectileIndex, -1);
    EXPECT_FLOAT_EQ(ai->projectileSpeed, 600.0f) << "measured apart from the list";
    zkProjectile* shot = ai->LaunchProjectile("", nullptr, false, gameLocal.FindEntityDefDict("ai_heavy_shot", false));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetEntityDefName(), std::string("ai_shot"));
    EXPECT_NEAR(shot->GetPhysics()->GetLinearVelocity().Length(), 600.0f, 1e-2f);
}

TEST_F(AIAttacks, ALaunchFiresTheCountAlongTheErredAimAndSpreadsOnlyWhenAsked) {
    const struct {
        const char* what;
        AIWorld::Keys keys;
        int count;
        float accuracy;
        bool parallel;
    } cases[] = {
        {"defaults: one shot, accuracy 7", {}, 1, 7.0f, true},
        {"three without spread fly one way", {{"num_projectiles", "3"}}, 3, 7.0f, true},
        {"exact aim", {{"attack_accuracy", "0"}}, 1, 0.0f, true},
        {"a spread scatters", {{"num_projectiles", "4"}, {"projectile_spread", "20"}}, 4, 7.0f, false},
    };
    // The fighters of earlier cases stay in the world, so each case gets a lane of its own, 200
    // units on.
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(-600, y, 1), 0.0f, c.keys);
        y += 200.0f;
        Frame();
        // Shots from earlier cases may still be flying. The ones at index before and later belong
        // to this case, which relies on LiveProjectiles listing the newest last.
        const size_t before = LiveProjectiles().size();
        // This must stay in the same frame as the launch: a Frame() in between would move the game
        // time, and with it the aim error.
        const zkVec3 expected = ErredForward(ai, 0.0f, ai->currentYaw, c.accuracy);
        zkProjectile* last = ai->LaunchProjectile("", nullptr, false, nullptr);
        ASSERT_NE(last, nullptr);
        const std::vector<zkProjectile*> shots = LiveProjectiles();
        ASSERT_EQ(shots.size(), before + static_cast<size_t>(c.count));
        // A launch of several projectiles returns only the last one made.
        EXPECT_EQ(shots.back(), last);
        for (size_t i = before; i < shots.size(); i++) {
            EXPECT_EQ(shots[i]->GetState(), zkProjectile::LAUNCHED);
            // For two unit vectors this is the cosine of the angle between them. The 1e-4
            // tolerance below allows about 0.8 degrees.
            const float agreement = FlightDirection(shots[i]) * expected;
            if (c.parallel) {
                EXPECT_NEAR(agreement, 1.0f, 1e-4f) << i;
            } else {
                // The spread is 20 degrees about the erred aim; the extra half degree absorbs
                // rounding.
                EXPECT_GT(agreement, std::cos(20.5f * 0.017453292f)) << "inside the spread cone " << i;
            }
        }
        if (!c.parallel) {
            // Shots inside the cone could still all fly one way. A cosine below 0.99999 means that
            // the first two are more than about a quarter of a degree apart.
            EXPECT_LT(FlightDirection(shots[before]) * FlightDirection(shots[before + 1]), 0.99999f);
        }
        EXPECT_EQ(ai->lastAttackTime, gameLocal.time);
        EXPECT_EQ(ai->pendingProjectile, 0);
    }
}

// The fighter faces yaw 0 and attack_cone limits the aim to that many degrees on either side. The
// target at (-300, 40) lies at about 172 degrees and is shot at along 70; the one at (100, 300)
// lies at about 72 and is cut to 30; the one at (300, 50), at about 9.5, is inside 70 and is aimed
// at directly.
TEST_F(AIAttacks, ATargetOutsideTheConeIsShotAtTheConesEdge) {
    const struct {
        zkVec3 target;
        const char* cone;
        float yaw;
    } cases[] = {
        {zkVec3(-300, 40, 0), "70", 70.0f},    // behind to the left
        {zkVec3(-300, -40, 0), "70", -70.0f},  // behind to the right
        {zkVec3(100, 300, 0), "30", 30.0f},
        {zkVec3(300, 50, 0), "70", std::atan2(50.0f, 300.0f) * 57.29578f},  // inside: aimed straight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.ToString());
        AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"attack_accuracy", "0"}, {"attack_cone", c.cone}});
        zkActor* target = SpawnTarget(c.target + zkVec3(0, 0, 1));
        Frame();
        zkProjectile* shot = ai->LaunchProjectile("", target, true, nullptr);
        ASSERT_NE(shot, nullptr);
        // Yaws are compared in the 0 to 360 range, so an edge of -70 has to be written as 290
        // first.
        EXPECT_NEAR(FlightDirection(shot).ToYaw(), zkAngles(0, c.yaw, 0).Normalize360().yaw, 1.0f);
        // The cases share the same spawn point, so the shot, the target and the fighter have to be
        // gone before the next case fills it.
        delete shot;
        delete target;
        delete ai;
    }
}

TEST_F(AIAttacks, TheLaunchStartsInsideTheBodyOrAtItsCentre) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    const zkBounds body = ai->GetPhysics()->GetAbsBounds();
    const zkVec3 centre = (body.min + body.max) * 0.5f;
    // This box reaches 2 units each way, so the region where its centre may start is the body
    // drawn in by 2 on every side. That is where the + 2 and - 2 in the expected points come from.
    const zkBounds small(zkVec3(-2, -2, -2), zkVec3(2, 2, 2));
    // At 120 units across, this box cannot fit in the body, so no shrunk region exists and the
    // body's centre is used wherever the muzzle is.
    const zkBounds huge(zkVec3(-60, -60, -60), zkVec3(60, 60, 60));
    const struct {
        const char* what;
        zkVec3 muzzle;
        zkBounds projectile;
        zkVec3 start;
    } cases[] = {
        {"a projectile larger than the body", centre + zkVec3(30, 0, 0), huge, centre},
        {"a muzzle inside the shrunk body", centre + zkVec3(5, 3, 0), small, centre + zkVec3(5, 3, 0)},
        {"a muzzle behind enters the shrunk body", centre + zkVec3(-40, 0, 0), small,
         zkVec3(body.min.x + 2, centre.y, centre.z)},
        {"a muzzle in front starts on the shrunk body's front", centre + zkVec3(40, 0, 0), small,
         zkVec3(body.max.x - 2, centre.y, centre.z)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const zkVec3 start = ai->LaunchStart(c.muzzle, c.projectile);
        EXPECT_NEAR((start - c.start).Length(), 0.0f, 1e-3f) << start.ToString();
    }

}

// The ballistic model is made on demand: none exists after the spawn, and the first aim at a
// target builds it. The current model and the entry in the list are one and the same pointer, so
// code that frees or replaces one of them has to deal with the other.
TEST_F(AIAttacks, EachKindBuildsOneBallisticClipModelWhenFirstNeeded) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"def_projectileInfo", "ai_shot,ai_heavy_shot"}});
    zkActor* target = SpawnTarget(zkVec3(300, 0, 1));
    EXPECT_EQ(ai->ProjectileClipModel(), nullptr);
    zkVec3 dir;
    EXPECT_TRUE(ai->ComputeAimDirection(ai->GetEyePosition(), target, ai, dir));
    zkClipModel* first = ai->ProjectileClipModel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ai->ProjectileInfos()[0].clipModel, first);
    // The model is sized from the measured projectile radius, so the radius has to be known before
    // the model is built.
    EXPECT_NEAR(first->GetBounds().max.x, ai->projectileRadius, 1e-4f);
    ai->BuildProjectileClipModel();
    EXPECT_EQ(ai->ProjectileClipModel(), first) << "built once";

    ai->SetActiveProjectile(1);
    // Switching to a kind not yet aimed with clears the current model instead of keeping the
    // previous kind's, which would have the wrong size.
    EXPECT_EQ(ai->ProjectileClipModel(), nullptr);
    ai->BuildProjectileClipModel();
    EXPECT_EQ(ai->ProjectileInfos()[1].clipModel, ai->ProjectileClipModel());
    ai->SetActiveProjectile(0);
    EXPECT_EQ(ai->ProjectileClipModel(), first) << "switching back reuses the kind's model";
}

// The fighters face yaw 90, which is +y. A null target makes the call return false but still fills
// dir with the facing, so a caller can shoot ahead. Having no projectile fails too, even with a
// valid target.
TEST_F(AIAttacks, AimingWithoutATargetOrProjectileLooksAheadAndFails) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 90.0f);
    AIProbe* unarmed = SpawnFighter(zkVec3(200, 0, 1), 90.0f, {{"def_projectile", ""}});
    zkActor* target = SpawnTarget(zkVec3(0, 300, 1));
    zkVec3 dir;
    EXPECT_FALSE(ai->ComputeAimDirection(ai->GetEyePosition(), nullptr, ai, dir));
    EXPECT_NEAR(dir * zkVec3(0, 1, 0), 1.0f, 1e-4f);
    EXPECT_FALSE(unarmed->ComputeAimDirection(unarmed->GetEyePosition(), target, unarmed, dir));
    EXPECT_TRUE(ai->ComputeAimDirection(ai->GetEyePosition(), target, ai, dir));
    EXPECT_GT(dir * zkVec3(0, 1, 0), 0.99f);
}

// An empty def_projectile is a warning and a null result, not a game error like the bad names in
// the next test, so code that uses the returned projectile has to check it.
TEST_F(AIAttacks, WithoutAProjectileALaunchWarnsAndGivesNothing) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"def_projectile", ""}});
    EXPECT_EQ(ai->LaunchProjectile("", nullptr, false, nullptr), nullptr);
    EXPECT_TRUE(Warned(std::string(ai->GetName()) + " (combat_monster) doesn't have a projectile specified"));
    EXPECT_TRUE(LiveProjectiles().empty());
}

TEST_F(AIAttacks, BadDefinitionsAndNamesAreGameErrors) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    const struct {
        const char* what;
        std::function<void()> action;
        std::string error;
    } cases[] = {
        {"a class that cannot spawn",
         [&] {
             // The bad definition is put in by hand after the spawn, because spawning already
             // makes a projectile to measure and would meet the bad definition there.
             ai->projectileDef = gameLocal.FindEntityDefDict("ai_no_class", false);
             ai->CreateProjectile(vec3Zero, zkVec3(1, 0, 0));
         },
         "Could not spawn entityDef 'ai_no_class'"},
        {"no projectile class",
         [&] {
             ai->projectileDef = gameLocal.FindEntityDefDict("ai_not_projectile", false);
             ai->CreateProjectile(vec3Zero, zkVec3(1, 0, 0));
         },
         "'zkEntity' is not an zkProjectile"},
        {"an unknown muzzle joint", [&] { ai->LaunchProjectile("barrel", nullptr, false, nullptr); },
         "Unknown joint 'barrel' on combat_monster"},
        {"an unknown melee", [&] { ai->AttackMelee("melee_none"); }, "Unknown melee 'melee_none'"},
        {"an unknown damage", [&] { ai->DirectDamage("damage_none", ai); },
         std::string("Unknown damage def 'damage_none' on '") + ai->GetName() + "'"},
        {"a launch from a joint the model lacks",
         [&] { SpawnAI(zkVec3(300, 0, 1), 0.0f, {{"classname", "combat_monster"}, {"model", "ai_badgun"}}); },
         "Invalid joint 'muzzle' on 'launch_missile' frame command on frame 0 of model 'models/walker.md5mesh'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole error text is compared, so rewording a message in the game breaks this table.
        EXPECT_EQ(GameError(c.action), c.error);
        // Puts the working projectile back, so that a later case such as the unknown joint fails
        // for its own reason and not for the definition left by an earlier one.
        ai->projectileDef = gameLocal.FindEntityDefDict("ai_shot", false);
    }
    Frame();
    EXPECT_EQ(LiveProjectiles().size(), 0u) << "no half-made projectile is left behind";
}

// launchOffsets is indexed by animation number and is as long as NumAnims(). Only the animation
// with a launch command has a position; the other slots, slot 0 included, hold zero, so the
// numbers can be used as they come from GetAnim.
TEST_F(AIAttacks, AnimationsThatLaunchRecordTheJointsModelPosition) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    const int shoot = ai->animator.GetAnim("shoot");
    ASSERT_GT(shoot, 0);
    ASSERT_EQ(ai->launchOffsets.Num(), ai->animator.NumAnims());
    for (int i = 0; i < ai->launchOffsets.Num(); i++) {
        const zkVec3 expected = i == shoot ? zkVec3(4, 2, 60) : vec3Zero;
        EXPECT_NEAR((ai->launchOffsets[i] - expected).Length(), 0.0f, 1e-3f) << i;
    }
}

// A hit needs a set enemy within reach. In the first case the victim stands 40 units away, as near
// as in the hits, but is not the enemy, so the bite misses. A hit takes 5 from 100 health and
// stamps lastAttackTime; a miss leaves both alone.
TEST_F(AIAttacks, AMeleeHitsOnlyAnEnemyInReachAndSoundsEitherWay) {
    const struct {
        const char* what;
        const char* def;
        bool hasEnemy;
        float enemyDistance;
        bool hit;
        const char* sound;
    } cases[] = {
        {"no enemy misses", "melee_bite", false, 40.0f, false, "bite_miss"},
        {"an enemy out of reach", "melee_bite", true, 400.0f, false, "bite_miss"},
        {"an enemy in reach", "melee_bite", true, 40.0f, true, "bite_hit"},
        {"no sounds defined", "melee_quiet", true, 40.0f, true, nullptr},
    };
    // Lanes 250 units apart keep the fighters and victims left over from earlier cases away from
    // the current pair.
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(-300, y, 1));
        zkActor* victim = SpawnVictim(zkVec3(-300 + c.enemyDistance, y, 1));
        y += 250.0f;
        if (c.hasEnemy) {
            ai->SetEnemy(victim);
        }
        // Drops sounds recorded before the attack, so that the counts below cover the attack
        // alone.
        ai->sounds.clear();
        EXPECT_EQ(ai->AttackMelee(c.def), c.hit);
        EXPECT_EQ(victim->health, c.hit ? 95 : 100);
        EXPECT_EQ(ai->SoundsOn(27), c.sound != nullptr ? 1 : 0);
        if (c.sound != nullptr) {
            EXPECT_EQ(ai->sounds.back().name, c.sound);
        }
        EXPECT_EQ(ai->lastAttackTime, c.hit ? gameLocal.time : 0);
    }
}

// DirectDamage has no reach test: the victim stands 200 units away and is still hurt. A hit also
// clears the pending attack name, which keeps one BeginAttack from doing damage twice.
TEST_F(AIAttacks, DirectDamageHurtsWhatTakesDamageAndEndsTheAttack) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    zkActor* victim = SpawnVictim(zkVec3(200, 0, 1));
    ai->BeginAttack("melee_bite");
    ai->DirectDamage("melee_bite", victim);
    EXPECT_EQ(victim->health, 95);
    EXPECT_EQ(ai->attack, zkStr(""));
    EXPECT_EQ(ai->sounds.back().name, "bite_hit");

    ai->BeginAttack("melee_bite");
    // With takedamage off the same call counts as a miss: health stays at 95 from the first hit,
    // the miss sound plays and the attack remains pending.
    victim->entityFlags.takedamage = false;
    ai->DirectDamage("melee_bite", victim);
    EXPECT_EQ(victim->health, 95);
    EXPECT_EQ(ai->attack, zkStr("melee_bite")) << "a miss keeps the attack";
    EXPECT_EQ(ai->sounds.back().name, "bite_miss");
}

// Nothing here calls the melee directly: BeginAttack only names the attack, and the frame's own
// move step strikes once the enemy is in reach. That has to hold in each of the four move modes,
// standing still included.
TEST_F(AIAttacks, AMovingAIStrikesItsEnemyOnContactWithItsPendingAttack) {
    const struct {
        const char* what;
        int moveType;
        float enemyDistance;
        bool hit;
    } cases[] = {
        {"walking, in reach", MOVEMODE_ANIM, 40.0f, true},
        {"sliding, in reach", MOVEMODE_SLIDE, 40.0f, true},
        {"flying, in reach", MOVEMODE_FLY, 40.0f, true},
        {"standing, in reach", MOVEMODE_STATIC, 40.0f, true},
        {"walking, out of reach", MOVEMODE_ANIM, 400.0f, false},
        {"flying, out of reach", MOVEMODE_FLY, 400.0f, false},
        {"standing, out of reach", MOVEMODE_STATIC, 400.0f, false},
    };
    float y = -600.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIProbe* ai = SpawnFighter(zkVec3(-300, y, 1));
        zkActor* victim = SpawnVictim(zkVec3(-300 + c.enemyDistance, y, 1));
        y += 250.0f;
        ai->SetMoveType(c.moveType);
        ai->SetEnemy(victim);
        ai->BeginAttack("melee_bite");
        Frame();
        EXPECT_EQ(victim->health, c.hit ? 95 : 100);
        EXPECT_EQ(ai->attack, zkStr(c.hit ? "" : "melee_bite")) << "a hit ends the attack";
        // The victim is still in reach for this second frame. The health stays at 95 because the
        // first hit emptied the attack name; out of reach the name simply waits.
        Frame();
        EXPECT_EQ(victim->health, c.hit ? 95 : 100) << "one attack strikes once";
    }
}

// flashTime is given in seconds and kept in milliseconds, so 0.1 becomes 100. A handle of -1 means
// that no light is in the world.
TEST_F(AIAttacks, TheMuzzleFlashLightLivesForItsTime) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f,
                               {{"flashTime", "0.1"}, {"flashColor", "1 0.5 0.25"}, {"flashOffset", "8 0 0"},
                                {"flashRadius", "40 40 40"}});
    EXPECT_EQ(ai->muzzleFlashTime, 100);
    EXPECT_EQ(ai->MuzzleFlashLight().radiusExtents, zkVec3(40, 40, 40));
    EXPECT_FLOAT_EQ(ai->MuzzleFlashLight().materialParms[1], 0.5f);
    EXPECT_EQ(ai->MuzzleFlashHandle(), -1);
    const int start = gameLocal.time;
    // A yaw of 90 turns the offset (8, 0, 0) into (0, 8, 0), so a flash at (10, 20, 30) has its
    // light at (10, 28, 30).
    const zkMat3 turned = zkAngles(0, 90, 0).ToMat3();
    ai->CreateMuzzleFlash(zkVec3(10, 20, 30), turned);
    ASSERT_NE(ai->MuzzleFlashHandle(), -1);
    EXPECT_NEAR((ai->MuzzleFlashLight().origin - zkVec3(10, 28, 30)).Length(), 0.0f, 1e-3f)
        << "the offset turns with the axis";
    EXPECT_EQ(ai->muzzleFlashEnd, start + 100);
    // The light has to be there at the start of every frame before the end time and gone once the
    // time reaches it, so the loop checks before it steps.
    while (gameLocal.time < start + 100) {
        EXPECT_NE(ai->MuzzleFlashHandle(), -1) << gameLocal.time - start;
        Frame();
    }
    EXPECT_EQ(ai->MuzzleFlashHandle(), -1);

    // The earlier light has run out by now, so a handle of -1 after the call shows that the
    // switched-off setting kept a new one from being made.
    ScopedCVarValue off{g_muzzleFlash, 0};
    ai->CreateMuzzleFlash(zkVec3(10, 20, 30), turned);
    EXPECT_EQ(ai->MuzzleFlashHandle(), -1);
}

// The range is half open: -1 may occur, 1 may not. Several flashes are made because a single draw
// could land inside by chance.
TEST_F(AIAttacks, InMultiplayerTheMuzzleFlashDiversityStaysInMinusOneToOne) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        ai->CreateMuzzleFlash(zkVec3(10, 20, 30), mat3Identity);
        EXPECT_GE(ai->GetRenderEntity()->materialParms[5], -1.0f);
        EXPECT_LT(ai->GetRenderEntity()->materialParms[5], 1.0f);
    }
}

// The game's monsters: their animations' launch frames reach the monster
// class, which fires its projectile at its enemy. (The shot meets a body
// through the renderer's model trace, which the fake render world lacks; the
// grunt process test sees its damage land.)
class GameMonsterAttacks : public AICombatWorld {
protected:
    // Defines the script object that the spawn keys below name. Its init does nothing, so the
    // script adds no behaviour of its own to what the tests start.
    std::string ExtraScript() const override {
        return "object game_fighter {\n" + monsterscript::Declarations() + "    void init();\n};\n"
               "void game_fighter::init() { }\n";
    }

    playertest::PlayerCVarDefaults playerDefaults;
};

TEST_F(GameMonsterAttacks, TheShootAnimationsLaunchFrameFiresTheShotAtTheEnemyPlayer) {
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    player->GetPhysics()->SetOrigin(zkVec3(300, 0, 1));
    zkAI* ai = nullptr;
    // A spawn that fails leaves ai null and its message in error, so the error has to be checked
    // before ai is used.
    const std::string error = GameError([&] {
        ai = SpawnAI(zkVec3(0, 0, 1), 0.0f,
                     {{"spawnclass", "wqMonsterAI"}, {"scriptobject", "game_fighter"}, {"model", "ai_gunner"},
                      {"def_projectile", "ai_hurting_shot"}, {"attack_accuracy", "0"}});
    });
    ASSERT_EQ(error, "");
    ASSERT_TRUE(ai->IsType(wqMonsterAI::Type));
    ai->SetEnemy(player);
    // Frames with an enemy but no animation come first: still having no shot shows that the
    // animation, not the enemy, causes the one below.
    Frames(2);
    ASSERT_TRUE(LiveProjectiles().empty());

    ai->animator.PlayAnim(ANIMCHANNEL_TORSO, ai->animator.GetAnim("shoot"), gameLocal.time, 0);
    Frames(10);
    const std::vector<zkProjectile*> shots = LiveProjectiles();
    ASSERT_EQ(shots.size(), 1u) << "the launch frame fires one shot";
    EXPECT_EQ(shots[0]->GetOwner(), ai);
    EXPECT_EQ(shots[0]->GetEntityDefName(), std::string("ai_hurting_shot"));
    const zkVec3 flight = shots[0]->GetPhysics()->GetLinearVelocity();
    // The player stands straight along +x. An x share above 0.9 keeps the flight within about 26
    // degrees of that line.
    EXPECT_GT(flight.x, 0.9f * flight.Length()) << "it flies at the player";
}

// A player flying through walls is no one to react to; on foot he is fought on sight, when he hurts or
// when he wakes the monster.
TEST_F(GameMonsterAttacks, AMonsterIgnoresAPlayerInNoClipAndFightsHimOnFoot) {
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1));
    // The expected reactions hold for a player of another team, so this has to be true before they
    // mean anything.
    ASSERT_NE(player->GetTeam(), ai->GetTeam());
    EXPECT_EQ(ai->ReactionTo(player), REACTION_DAMAGE | REACTION_ACTIVATE | REACTION_SIGHT);
    player->noclip = true;
    EXPECT_EQ(ai->ReactionTo(player), 0);
    // Activation and hostility are separate: the call still marks the monster as activated, but
    // with no reaction to the player it sets no enemy.
    ai->Activate(player);
    EXPECT_TRUE(ai->AI_ACTIVATED.Get());
    EXPECT_EQ(ai->GetEnemy(), nullptr) << "waking it does not make him the enemy";
}

// Out of sight the animation's frame commands run only for a monster allowed to move while hidden.
TEST_F(GameMonsterAttacks, AHiddenMonsterRunsItsFrameCommandsOnlyWhenAllowedToMoveHidden) {
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    player->GetPhysics()->SetOrigin(zkVec3(300, 0, 1));
    // The forbidden case goes first, so its expected count of zero cannot be upset by a shot from
    // the allowed one.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        zkAI* ai = nullptr;
        const std::string error = GameError([&] {
            ai = SpawnAI(zkVec3(0, allowed ? 100.0f : -100.0f, 1), 0.0f,
                         {{"spawnclass", "wqMonsterAI"}, {"scriptobject", "game_fighter"}, {"model", "ai_gunner"},
                          {"def_projectile", "ai_hurting_shot"}, {"attack_accuracy", "0"}});
        });
        ASSERT_EQ(error, "");
        ai->SetEnemy(player);
        Frames(2);
        // The monster is hidden only after it has its enemy and has run two frames, so the two
        // passes differ in nothing but the permission and the spawn position.
        ai->Hide();
        ai->ProcessEvent(zkEventDef::FindEvent("allowHiddenMovement"), allowed ? 1 : 0);
        ai->animator.PlayAnim(ANIMCHANNEL_TORSO, ai->animator.GetAnim("shoot"), gameLocal.time, 0);
        Frames(10);
        EXPECT_EQ(LiveProjectiles().size(), allowed ? 1u : 0u);
        for (zkProjectile* shot : LiveProjectiles()) {
            delete shot;
        }
        // A monster left from the first pass would still be in the world during the second, whose
        // count must cover its own monster alone.
        delete ai;
    }
}

}  // namespace
