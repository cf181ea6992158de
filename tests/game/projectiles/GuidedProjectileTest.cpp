// Guided projectiles in the hall: what the launch reads, the target a
// creature or a player hands it, the seek point, the turn limit, the wobble
// and its redraws, the burst, the flight axis, and the save record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/actors/Actor.h"
#include "game/projectiles/Projectile.h"
#include "game/ai/AI.h"
#include "game/specific/player/Player.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/support/PlayAfterLoad.h"

namespace {

// A guided projectile whose owner and state a test sets, as the game's launch would.
class SteeredProjectile : public zkGuidedProjectile {
    // The class has its own runtime type, so Launch can spawn it through SteeredProjectile::Type
    // and cast the result back to it.
    ZK_CLASS_PROTOTYPE(SteeredProjectile)

public:
    // Takes a spawn id, as GetSpawnId gives it, not a pointer. It must be set before the launch,
    // which asks the owner for the target.
    void SetOwnerHandle(int handle) { owner = handle; }
    void SetState(int newState) { state = newState; }
};

}  // namespace

ZK_CLASS_DECLARATION(zkGuidedProjectile, SteeredProjectile)
ZK_END_CLASS

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

// The world in which guided projectiles are launched and stepped by hand. Creature and Actor
// supply the shooters and the targets, Launch ties a projectile to its shooter, and a test then
// alternates Tick with Think to look at one frame of steering at a time. CenteredFrom repeats the
// game's random draws on a seed of its own, so a test can foretell the wobble.
class GuidedProjectiles : public MoverWorld {
protected:
    // A player aims from its eye, the standing view height above its feet.
    ScopedCVarValue viewHeight{pm_normalviewheight, 68};

    // The save test passes the same name to InitFromSaveGame; change both together.
    const char* MapName() const override { return "maps/hall"; }

    // A guided projectile at (0, 0, -60) flying along x at 100, launched by the owner.
    SteeredProjectile* Launch(const Keys& keys, zkEntity* shooter = nullptr, const char* name = "missile") {
        zkDict args;
        args.Set("name", name);
        args.Set("origin", "0 0 -60");
        args.Set("clipmodel", "models/test_box4");
        for (const auto& [key, value] : keys) {
            // Set after the defaults, so a test's key of the same name replaces the default.
            args.Set(key, value);
        }
        auto* missile = static_cast<SteeredProjectile*>(gameLocal.SpawnEntityType(SteeredProjectile::Type, &args));
        // The body needs its velocity before the launch, which reads the flight speed and angles
        // from it; the launch itself is given zero vectors.
        missile->GetRigidBody().SetLinearVelocity(zkVec3(100, 0, 0));
        missile->SetOwnerHandle(gameLocal.GetSpawnId(shooter));
        missile->LaunchWithDirection(vec3Zero, vec3Zero, vec3Zero, 0.0f, 1.0f, 1.0f);
        // Think steers only in this state, so without this line the projectile would keep its
        // first course in every test.
        missile->SetState(zkProjectile::LAUNCHED);
        return missile;
    }

    // A creature whose current enemy is the given entity.
    zkAI* Creature(const char* name, zkEntity* enemy) {
        auto* creature = static_cast<zkAI*>(SpawnClass(name, "zkAI", zkVec3(-100, 100, -100)));
        // The launch copies this enemy as the target, so it has to be set before the creature is
        // passed to Launch as the shooter.
        creature->enemy = gameLocal.HandleOf(enemy);
        return creature;
    }

    zkActor* Actor(const char* name, const zkVec3& origin, int health, int team = 0) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("spawnclass", "zkActor");
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        args.Set("scriptobject", "creature");
        args.Set("team", FormatTemp("%d", team));
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        auto* actor = static_cast<zkActor*>(ent);
        // Written after the spawn, so the test's number stands whatever health the spawn gave.
        actor->health = health;
        return actor;
    }

    // The generator's next centred draw from the seed, without touching the game's.
    static float CenteredFrom(unsigned int& seed) {
        // The seed moves on with each call and wraps as unsigned arithmetic does, so the order of
        // calls matters. The low 15 bits become a number from -1 up to, but not including, 1. From
        // 4321 the seed becomes 298447150, its low bits are 28974, and the draw is 2 * (0.8842 -
        // 0.5), about 0.768.
        seed = seed * 69069u + 1u;
        return 2.0f * (static_cast<float>(seed & 0x7FFF) / 32768.0f - 0.5f);
    }
};

TEST_F(GuidedProjectiles, TheLaunchTakesTheFlightFromTheBodyAndTheSteeringFromTheKeys) {
    SteeredProjectile* missile = Launch({});
    EXPECT_EQ(missile->GetFlightSpeed(), 100.0f);
    EXPECT_EQ(missile->GetFlightAngles(), zkAngles(0, 0, 0));
    EXPECT_EQ(missile->GetTurnMax(), 3.0f) << "180 degrees a second over 60 frames";
    EXPECT_FALSE(missile->SteeringEnded());
    EXPECT_EQ(missile->GetTarget(), nullptr);

    SteeredProjectile* slow = Launch({{"turn_max", "30"}}, nullptr, "slow");
    // 30 degrees a second over 60 frames is half a degree a frame.
    EXPECT_EQ(slow->GetTurnMax(), 0.5f);

    // A negative limit steers by a defined amount instead of breaking the limit's order.
    SteeredProjectile* odd = Launch({{"turn_max", "-60"}, {"random", "0 0 0"}}, nullptr, "odd");
    Tick();
    odd->Think();
    // The limit is -60 / 60 = -1 a frame. With no target and no wobble the seek point lies dead
    // ahead and no turn is wanted, yet the yaw moves by exactly +1; this pins which of the two
    // crossed bounds wins.
    EXPECT_EQ(odd->GetFlightAngles().yaw, 1.0f);
}

TEST_F(GuidedProjectiles, EachAngleTurnsAtMostTheTurnLimitPerFrame) {
    // Seen from the launch at (0, 0, -60) the mark is 90 degrees to the side and about 39 degrees
    // up. Both are well beyond the 15 degrees that five frames allow, so the limit is what decides
    // every frame.
    zkEntity* mark = SpawnClass("mark", "zkEntity", zkVec3(0, 100, 20));
    SteeredProjectile* missile = Launch({{"random", "0 0 0"}}, Creature("gunner", mark));
    ASSERT_EQ(missile->GetTarget(), mark);
    for (int frame = 1; frame <= 5; frame++) {
        Tick();
        missile->Think();
        EXPECT_NEAR(missile->GetFlightAngles().yaw, 3.0f * static_cast<float>(frame), 1e-4f) << frame;
        // Compared without its sign, so the test does not depend on which way pitch counts as up.
        EXPECT_NEAR(std::fabs(missile->GetFlightAngles().pitch), 3.0f * static_cast<float>(frame), 1e-4f) << frame;
        EXPECT_NEAR(missile->GetRigidBody().GetLinearVelocity().Length(), 100.0f, 1e-3f);
    }
}

TEST_F(GuidedProjectiles, TheModelsUpAxisPointsAlongTheFlight) {
    zkEntity* mark = SpawnClass("mark", "zkEntity", zkVec3(0, 100, -60));
    SteeredProjectile* missile = Launch({{"random", "0 0 0"}}, Creature("gunner", mark));
    Tick();
    missile->Think();
    const zkVec3 forward = missile->GetFlightAngles().ToForward();
    const zkMat3 flight = forward.ToMat3();
    const zkMat3& axis = missile->GetPhysics()->GetAxis();
    // The body's third axis takes the flight direction and its first the reversed up of the
    // flight. The minus sign keeps the axes right-handed; without it the model would be mirrored.
    EXPECT_EQ(axis[0], -flight[2]);
    EXPECT_EQ(axis[1], flight[1]);
    EXPECT_EQ(axis[2], forward);
}

TEST_F(GuidedProjectiles, TheWobbleIsDrawnPitchYawRollAndRedrawnAfterTwoHundredMilliseconds) {
    zkEntity* mark = SpawnClass("mark", "zkEntity", zkVec3(2000, 0, -60));
    // 6000 degrees a second is 100 a frame, far above any wobble here, so the turn limit does not
    // interfere.
    SteeredProjectile* missile = Launch({{"random", "4 6 8"}, {"turn_max", "6000"}}, Creature("gunner", mark));
    // Seeded after the launch, so the first draw in Think starts from this number. Both triples
    // come from one run of six draws, so an extra draw from the game's generator between them
    // would break the second comparison.
    gameLocal.random = 4321;
    unsigned int seed = 4321;
    zkAngles first;
    first.pitch = CenteredFrom(seed) * 4.0f;
    first.yaw = CenteredFrom(seed) * 6.0f;
    first.roll = CenteredFrom(seed) * 8.0f;
    zkAngles second;
    second.pitch = CenteredFrom(seed) * 4.0f;
    second.yaw = CenteredFrom(seed) * 6.0f;
    second.roll = CenteredFrom(seed) * 8.0f;
    Tick();
    const int drawnAt = gameLocal.time;
    missile->Think();
    EXPECT_EQ(missile->GetRandomAngles(), first);
    EXPECT_EQ(missile->GetNextRandomTime(), drawnAt + 200);
    // The clock is set by hand to hit the boundary: at exactly 200 ms the old wobble stays, at 201
    // it is redrawn.
    gameLocal.time = drawnAt + 200;
    missile->Think();
    EXPECT_EQ(missile->GetRandomAngles(), first) << "not before the time has passed";
    gameLocal.time = drawnAt + 201;
    missile->Think();
    EXPECT_EQ(missile->GetRandomAngles(), second);
}

TEST_F(GuidedProjectiles, AClampDistanceOfZeroOrLessGivesTheFullWobble) {
    for (const char* clamp : {"0", "-5", "100000"}) {
        SCOPED_TRACE(clamp);
        const std::string suffix = clamp;
        zkEntity* mark = SpawnClass(("mark" + suffix).c_str(), "zkEntity", zkVec3(2000, 0, -60));
        SteeredProjectile* missile = Launch({{"random", "10 0 0"}, {"turn_max", "6000"}, {"clamp_dist", clamp}},
                                            Creature(("gunner" + suffix).c_str(), mark), ("missile" + suffix).c_str());
        Tick();
        missile->Think();
        const float wobble = missile->GetRandomAngles().pitch;
        // A positive clamp distance scales the wobble by distance over clamp: a draw of 5 degrees
        // at 1990 units with a clamp of 100000 gives 5 * 0.0199, about 0.1. The draw is read back
        // from the missile, so no seed is needed.
        const float expected = std::atof(clamp) > 0.0f ? wobble * (1990.0f / 100000.0f) : wobble;
        // Dividing by a clamp distance of zero would show up here as an infinity or a NaN.
        EXPECT_TRUE(std::isfinite(missile->GetFlightAngles().pitch));
        EXPECT_NEAR(missile->GetFlightAngles().pitch, expected, 1e-3f);
        mark->PostEventMS(&EV_ImmediateRemove, 0);
        missile->PostEventMS(&EV_ImmediateRemove, 0);
        // Runs the two removals now, so the next pass starts without this mark and missile.
        zkEvent::ServiceEvents();
    }
}

TEST_F(GuidedProjectiles, InsideTheBurstDistanceTheSpeedRisesOnceAndSteeringEnds) {
    zkEntity* mark = SpawnClass("mark", "zkEntity", zkVec3(200, 0, -60));
    SteeredProjectile* missile =
        Launch({{"random", "0 0 0"}, {"burstMode", "1"}, {"burstDist", "150"}}, Creature("gunner", mark));
    Tick();
    missile->Think();
    EXPECT_FALSE(missile->SteeringEnded()) << "190 units away";
    // Puts the missile 100 units from the mark, inside the burst distance of 150. The speed then
    // goes from 100 to 125, a factor of 1.25.
    missile->GetRigidBody().SetOrigin(zkVec3(100, 0, -60));
    Tick();
    missile->Think();
    EXPECT_TRUE(missile->SteeringEnded());
    EXPECT_NEAR(missile->GetRigidBody().GetLinearVelocity().Length(), 125.0f, 1e-3f);
    const zkAngles atBurst = missile->GetFlightAngles();
    // The mark jumps far to the side, so a missile still steering would have to turn. A second
    // burst would raise the speed to 156.25.
    mark->GetPhysics()->SetOrigin(zkVec3(100, 300, -60));
    Tick();
    missile->Think();
    EXPECT_NEAR(missile->GetRigidBody().GetLinearVelocity().Length(), 125.0f, 1e-3f) << "once";
    EXPECT_EQ(missile->GetFlightAngles(), atBurst) << "flies straight from now on";

    SteeredProjectile* idle = Launch({{"random", "0 0 0"}}, Creature("other", mark), "idle");
    idle->SetState(zkProjectile::FIZZLED);
    idle->Think();
    EXPECT_EQ(idle->GetRigidBody().GetLinearVelocity(), zkVec3(100, 0, 0)) << "steers only when launched";
}

TEST_F(GuidedProjectiles, TheSeekPointIsTheEyeOfAnActorTheOriginOfAThingOrStraightAhead) {
    zkActor* runner = Actor("runner", zkVec3(50, 50, -100), 100);
    zkEntity* box = SpawnClass("box", "zkEntity", zkVec3(-30, 40, -50));
    zkEntity* gone = SpawnClass("gone", "zkEntity", zkVec3(30, 40, -50));
    zkVec3 seek;
    Launch({}, Creature("a", runner), "m1")->ComputeSeekPoint(seek);
    // The aim is 12 units below the eye itself.
    EXPECT_EQ(seek, runner->GetEyePosition() - zkVec3(0, 0, 12));
    Launch({}, Creature("b", box), "m2")->ComputeSeekPoint(seek);
    EXPECT_EQ(seek, zkVec3(-30, 40, -50));
    SteeredProjectile* lost = Launch({{"random", "0 0 0"}}, Creature("c", gone), "m3");
    // Removed after the launch, so the missile already held it as its target. It stood off the
    // flight line, so a missile still following it would yaw.
    gone->PostEventMS(&EV_ImmediateRemove, 0);
    zkEvent::ServiceEvents();
    lost->ComputeSeekPoint(seek);
    // (0, 0, -60) plus twice (100, 0, 0).
    EXPECT_EQ(seek, zkVec3(200, 0, -60)) << "its own position and twice its velocity";
    Tick();
    lost->Think();
    EXPECT_NEAR(lost->GetFlightAngles().yaw, 0.0f, 1e-4f) << "keeps flying straight";
}

TEST_F(GuidedProjectiles, APlayerNotAimingAtAnEnemyHandsOverItsHealthiestEnemy) {
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<zkPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(player, nullptr);
    SteeredProjectile* none = Launch({}, player, "none");
    EXPECT_EQ(none->GetTarget(), nullptr) << "no enemies";

    zkActor* weak = Actor("weak", zkVec3(100, 100, -100), 20);
    zkActor* strong = Actor("strong", zkVec3(100, 60, -100), 80);
    zkActor* hidden = Actor("hidden", zkVec3(100, 20, -100), 500);
    hidden->Hide();
    for (zkActor* enemy : {weak, strong, hidden}) {
        // A player's candidates come from this list, which the test fills by hand. The hidden
        // actor has the most health, so picking by health alone would choose it.
        enemy->EnemyNode().AddToEnd(player->EnemyList());
    }
    SteeredProjectile* missile = Launch({}, player, "missile");
    EXPECT_EQ(missile->GetTarget(), strong) << "the healthiest shown enemy";

    // Aiming at an actor: one of the player's own team is passed over, any other is kept.
    // The actors here have no body of their own: each gets a box in the player's line of sight.
    zkActor* mate = Actor("mate", zkVec3(0, -100, -100), 100, player->GetTeam());
    // The box is centred 68 units above the actor's origin, the view height set in the fixture, so
    // it lies at the level of the player's eye.
    auto mateBox = std::make_unique<LinkedBox>(mate, zkVec3(0, -100, -32), 16.0f, CONTENTS_BODY);
    EXPECT_EQ(Launch({}, player, "past the mate")->GetTarget(), strong);
    // The foe's box takes the same place, so the mate's must be gone first.
    mateBox.reset();
    zkActor* foe = Actor("foe", zkVec3(0, -100, -100), 100, player->GetTeam() + 1);
    LinkedBox foeBox(foe, zkVec3(0, -100, -32), 16.0f, CONTENTS_BODY);
    // The foe was never added to the enemy list, so it can be found only by the player's aim.
    EXPECT_EQ(Launch({}, player, "at the foe")->GetTarget(), foe);

    // The weak actor is the creature's enemy although a healthier one exists: health counts only
    // in a player's choice.
    SteeredProjectile* fromCreature = Launch({}, Creature("gunner", weak), "creature");
    EXPECT_EQ(fromCreature->GetTarget(), weak) << "a creature hands over its own enemy";
}

TEST_F(GuidedProjectiles, TheSaveKeepsTheSteeringAndAFrameFollows) {
    zkEntity* mark = SpawnClass("mark", "zkEntity", zkVec3(0, 100, -60));
    SteeredProjectile* missile =
        Launch({{"random", "1 2 3"}, {"turn_max", "120"}, {"burstMode", "1"}}, Creature("gunner", mark));
    Tick();
    missile->Think();
    const zkAngles angles = missile->GetFlightAngles();
    const zkAngles wobble = missile->GetRandomAngles();
    const int next = missile->GetNextRandomTime();
    // Kept in a named string, so the bytes outlive the memory file that reads them.
    const std::string bytes = Save();
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file));
    // Looked up by name again: pointers taken before the load are not used after it.
    auto* restored = static_cast<SteeredProjectile*>(gameLocal.FindEntity("missile"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetFlightAngles(), angles);
    EXPECT_EQ(restored->GetRandomAngles(), wobble);
    EXPECT_EQ(restored->GetNextRandomTime(), next);
    EXPECT_EQ(restored->GetTurnMax(), 2.0f);
    EXPECT_EQ(restored->GetFlightSpeed(), 100.0f);
    EXPECT_EQ(restored->GetTarget(), gameLocal.FindEntity("mark"));
    PlayAfterLoad();
    // The mark is 90 degrees to the side, so even with up to 3 degrees of wobble the frame turns
    // by the full limit of 120 / 60 = 2 degrees.
    EXPECT_NEAR(restored->GetFlightAngles().yaw, angles.yaw + 2.0f, 1e-4f) << "the frame after the load steers on";
}

}  // namespace
