// The game monster's movement, piloting and perception on the AI hall:
// flying with and without goal seeking, zipping near the enemy past
// monster-clip, attack points above the enemy, wandering around home, the
// turn questions, hearing within the monster's range, sight from a vehicle,
// looking that holds and that gives up on a wall, the sound joint and a
// monster driving the test craft.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "game/actors/AFEntity.h"
#include "game/gamesys/Event.h"
#include "game/script/Program.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/entity/GameEvents.h"
#include "game/gamesys/Utils.h"
#include "tests/game/ai/AIFixture.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"
#include "tests/game/support/GameFakes.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

// The mover's keys are the baseline the tests override one at a time. Its size of 32 32 72 is the
// box the zip tests reckon with, and the zero bob strength keeps bobbing out of the compared fly
// velocities. The shield doubles as blocker, monster-clip box and bind master.
constexpr const char* MOVER_DEFS = R"(
entityDef test_mover {
    "spawnclass" "wqMonsterAI"
    "scriptobject" "mover"
    "model" "ai_walker"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "fly_bob_strength" "0"
}
entityDef test_portal { "spawnclass" "wqPortal" "mins" "-4 -48 -64" "maxs" "4 48 64" }
entityDef test_shield { "spawnclass" "zkEntity" "mins" "-16 -16 0" "maxs" "16 16 72" }
entityDef test_earring { "spawnclass" "zkEntity" }
)";

// Every function body is empty, so the script issues no moves, looks or attacks of its own, and
// what a test observes comes from its own calls. The object still has to declare the states and
// the fields that the monster code looks up.
std::string MoverScript() {
    return "object mover {\n" + monsterscript::Declarations() +
           "    void init(); void state_Idle(); void state_Nothing(); void state_VehicleCombat();\n"
           "    void Torso_Vehicle(); void Legs_Vehicle();\n};\n"
           "void mover::init() { }\nvoid mover::state_Idle() { }\nvoid mover::state_Nothing() { }\n"
           "void mover::state_VehicleCombat() { }\nvoid mover::Torso_Vehicle() { }\nvoid mover::Legs_Vehicle() { }\n";
}

// The vector lies as three floats in a row in the program's return slot. That slot is shared by
// all events, so read it before the next ProcessEvent that returns something.
zkVec3 ReturnedVector() {
    const float* slot = gameLocal.program.GetReturnDef()->value.floatPtr;
    return zkVec3(slot[0], slot[1], slot[2]);
}

// The slot holds the entity number plus one, which leaves 0 free for "none": a stored 5 means
// entities[4], and 0 gives null.
zkEntity* ReturnedEntity() {
    const int number = *gameLocal.program.GetReturnDef()->value.intPtr;
    return number > 0 ? gameLocal.entities[number - 1] : nullptr;
}

// The check is an EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
// An unknown name is reported and null is still returned.
const zkEventDef* Event(const char* name) {
    const zkEventDef* def = zkEventDef::FindEvent(name);
    EXPECT_NE(def, nullptr) << name;
    return def;
}

// An entity for an argument that may be null.
zkEventArg EntityArg(zkEntity* ent) { return zkEventArg(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(ent)); }

// Integers come back in the slot as floats, so the value is read as a float and then converted;
// reading the bits of 1.0f as an int would give a huge number.
int ReturnedInt() { return static_cast<int>(*gameLocal.program.GetReturnDef()->value.floatPtr); }

// While it lives, the entity lies in one area that a player watches.
class WatchedFromOneArea {
public:
    // The current render world is saved before it is replaced. The entity's remembered areas are
    // dropped after the swap, so that they are worked out again in the new world and match area 0,
    // which the player's view is built from.
    explicit WatchedFromOneArea(zkEntity* ent) : saved(gameRenderWorld) {
        gameRenderWorld = &world;
        ent->InvalidatePVSAreas();
        const int area = 0;
        gameLocal.playerPVS = gameLocal.pvs.SetupCurrentPVSFromAreas(&area, 1);
    }
    // Undoes the constructor: the view handle is freed, then set to -1 so that nothing takes the
    // freed handle for a live one, and the former render world comes back before the member world
    // is destroyed.
    ~WatchedFromOneArea() {
        gameLocal.pvs.FreeCurrentPVS(gameLocal.playerPVS);
        gameLocal.playerPVS.i = -1;
        gameRenderWorld = saved;
    }

private:
    // Held by value, so it lives exactly as long as the global pointer refers to it.
    OneAreaWorld world;
    zkRenderWorld* saved;
};

// Two render areas split at x 0, the west one (0) with one portal into the east one (1).
class TwoRoomWorld : public FakeRenderWorld {
public:
    // The plane x 0 itself counts as east: a point at -200 is in area 0, one at 0 or 100 is in
    // area 1.
    int PointInArea(const zkVec3& point) const override { return point.x < 0.0f ? 0 : 1; }
    // The east room reports no portals, so a search that starts there finds no way out.
    int NumPortalsInArea(int area) override { return area == 0 ? 1 : 0; }
    // The exit is zeroed first, and then only the two areas and the handle are filled in. The
    // portal index is ignored, as area 0 has just one.
    areaExit_t GetPortal(int area, int) override {
        areaExit_t exit{};
        exit.areas[0] = area;
        exit.areas[1] = 1;
        exit.portalHandle = 1;
        return exit;
    }
};

// Each test calls StartHall itself, because some pass a wall to it. SetUp therefore only registers
// definitions and the script, which must be in place by then.
class MonsterMovement : public aitest::AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        decls.AddDefinitions(MOVER_DEFS);
        decls.AddDefinitions(vehicletest::VEHICLE_DEFS);
        // The hall's own script is kept and the mover object is appended to it, since the mover
        // definition names that script object.
        TestHost().fileSystem.AddFile("maps/hall.script", std::string(aitest::HALL_SCRIPT) + MoverScript());
        // The list is static and outlives a test, so entries left by an earlier one would
        // otherwise still be in it.
        wqMonsterAI::monsterList.Clear();
    }

    // The extra keys follow the classname in the list. The cast is unchecked: if the EXPECT fails,
    // the pointer must not be trusted as a wqMonsterAI.
    wqMonsterAI* SpawnMover(const zkVec3& at, float yaw = 0.0f, const Keys& extra = {}) {
        Keys keys = {{"classname", "test_mover"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        zkAI* ai = SpawnAI(at, yaw, keys);
        EXPECT_TRUE(ai != nullptr && ai->IsType(wqMonsterAI::Type));
        return static_cast<wqMonsterAI*>(ai);
    }

    // A box of monster-clip: stops monsters only; the zip test looks for it.
    zkEntity* MonsterClip(const zkVec3& mins, const zkVec3& maxs) {
        // Spawned at the zero origin, so the mins and maxs given are also its world coordinates.
        zkEntity* clip =
            SpawnOf<zkEntity>("test_shield", vec3Zero, {{"mins", mins.ToString()}, {"maxs", maxs.ToString()}});
        // Replaces the contents the entity spawned with, leaving monster-clip as the only kind it
        // blocks.
        clip->GetPhysics()->SetContents(CONTENTS_MONSTERCLIP);
        return clip;
    }

    // T must fit the spawnclass of the definition, for the cast at the end is static and checks
    // nothing.
    template <class T>
    T* SpawnOf(const char* classname, const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", classname);
        // The running counter gives every entity its own name: thing0, thing1 and so on.
        args.Set("name", ("thing" + std::to_string(spawned++)).c_str());
        args.Set("origin", at.ToString());
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        // Stays null when the spawn fails, and that null is what the caller then receives.
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<T*>(ent);
    }

    // A flyer hovering at the height with a foe on the floor at the point.
    wqMonsterAI* FlyerFacing(const zkVec3& at, const zkVec3& foeAt, const Keys& extra = {}) {
        // The view starts at yaw 0. The foe is kept in a member because only the flyer is
        // returned, and some tests have to delete both.
        wqMonsterAI* flyer = SpawnMover(at, 0.0f, extra);
        flyer->SetMoveType(MOVEMODE_FLY);
        foe = SpawnTarget(foeAt, {{"team", "0"}});
        flyer->SetEnemy(foe);
        return flyer;
    }

    // Moves in the horizontal plane only, keeping the height of the center. Yaw 180 at range 700
    // around (0, 0, 1) gives (-700, 0, 1); yaw 225 gives about (-495, -495, 1).
    static zkVec3 Around(const zkVec3& center, float yaw, float range) {
        return center + zkAngles(0.0f, yaw, 0.0f).ToForward() * range;
    }

    // The target that FlyerFacing spawned last; each call overwrites it without deleting the one
    // before.
    zkActor* foe = nullptr;
};

// ---- flying ----

TEST_F(MonsterMovement, AFlyerSeeksItsGoalOnlyWithoutTheNoSeekFlag) {
    StartHall();
    // The velocity one fly step leaves, and the one the speed adjustment alone would leave.
    struct Result {
        zkVec3 flown;
        zkVec3 speedOnly;
    };
    // The parameter y keeps the two flyers and their routes apart: one flies from -500 toward
    // -300, the other from 290 toward 490.
    auto flyOneFrame = [&](bool noSeek, float y) {
        wqMonsterAI* flyer = SpawnMover(zkVec3(-400, y, 100), 0.0f, {{"fly_speed", "400"}});
        flyer->SetMoveType(MOVEMODE_FLY);
        const zkVec3 given(100, 0, 0);
        flyer->GetAIPhysics().SetLinearVelocity(given);
        // The goal lies 200 units along y while the given velocity runs along x, so any steering
        // shows as a sideways part that the speed adjustment cannot account for.
        EXPECT_TRUE(flyer->MoveToPosition(zkVec3(-400, y + 200, 100), false));
        Result result{vec3Zero, given};
        // Works on a copy, before FlyMove changes the flyer, so the reference value comes from the
        // same starting state as the real step.
        flyer->AdjustFlySpeed(result.speedOnly);
        flyer->AI_FLY_NO_SEEK.Set(noSeek);
        flyer->FlyMove();
        result.flown = flyer->GetAIPhysics().GetLinearVelocity();
        return result;
    };
    const Result seeking = flyOneFrame(false, -500);
    const Result coasting = flyOneFrame(true, 290);
    // Subtracting the adjusted velocity removes what both flights have in common and leaves the
    // steering: more than 10 units when seeking, next to nothing when not.
    EXPECT_GT((seeking.flown - seeking.speedOnly).Length(), 10.0f) << "the seek steers toward the route";
    EXPECT_NEAR((coasting.flown - coasting.speedOnly).Length(), 0.0f, 1e-3f)
        << "no seek: the given velocity is kept but for the speed adjustment";
}

// ---- zipping ----

TEST_F(MonsterMovement, AZipLandsAtTheFirstClearPointAroundTheEnemy) {
    const zkVec3 foeAt(0, 0, 1);
    // The first try (straight back from the enemy, yaw 180) lies in monster-clip; the second, at 225, is clear.
    StartHall();
    // The box covers x -740 to -660 and y -40 to 40, and so contains the first candidate at (-700,
    // 0). The second, near (-495, -495), is far outside it.
    MonsterClip(zkVec3(-740, -40, 0), zkVec3(-660, 40, 100));
    wqMonsterAI* flyer = FlyerFacing(zkVec3(-200, 0, 1), foeAt);
    // A velocity other than zero, so that the zero expected after the zip shows that the zip
    // cleared it.
    flyer->GetAIPhysics().SetLinearVelocity(zkVec3(30, 40, 0));
    flyer->ProcessEvent(&EV_MonsterAI_FlyZip);
    // The landing point is a quarter unit above the candidate: the enemy stands at height 1, so
    // the flyer ends at 1.25.
    const zkVec3 expected = Around(foeAt, 225.0f, 700.0f) + zkVec3(0, 0, 0.25f);
    EXPECT_NEAR((flyer->Origin() - expected).Length(), 0.0f, 0.01f) << flyer->Origin().ToString();
    EXPECT_EQ(flyer->GetAIPhysics().GetLinearVelocity(), vec3Zero);
    // With both vectors of unit length their product is the cosine of the angle between them, and
    // 1 means that the view points straight at the enemy.
    zkVec3 toFoe = foeAt - flyer->Origin();
    toFoe.Normalize();
    EXPECT_NEAR(flyer->GetViewAxis()[0] * toFoe, 1.0f, 1e-4f) << "it faces the enemy";
}

// Each case takes away one condition of the zip and leaves the others fulfilled, so a move can be
// traced to the check that failed to stop it.
TEST_F(MonsterMovement, AZipWithoutAClearReachablePointOrWithoutCauseStaysPut) {
    StartHall();
    const struct {
        const char* what;
        Keys keys;
        bool flying;
        bool withFoe;
    } cases[] = {
        {"every candidate outside the navigation", {{"zip_range", "2000"}}, true, true},
        {"no enemy", {}, true, false},
        {"not a flyer", {}, false, true},
    };
    // The movers are not deleted between cases; steps of 300 along y keep them out of each other's
    // way.
    float y = -400.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wqMonsterAI* mover = SpawnMover(zkVec3(-200, y, 1), 0.0f, c.keys);
        mover->SetMoveType(c.flying ? MOVEMODE_FLY : MOVEMODE_ANIM);
        if (c.withFoe) {
            mover->SetEnemy(SpawnTarget(zkVec3(0, y, 1), {{"team", "0"}}));
        }
        // Compared exactly and not within a tolerance, since a refused zip must not touch the
        // origin at all.
        const zkVec3 start = mover->Origin();
        mover->ProcessEvent(&EV_MonsterAI_FlyZip);
        EXPECT_EQ(mover->Origin(), start);
        y += 300.0f;
    }
}

// The landing yaw reveals which box was used: 225 means that the first candidate was found
// blocked, 180 that it was free.
TEST_F(MonsterMovement, TheZipBoxComesFromMinsAndMaxsOrFromSize) {
    // A monster-clip pillar beside the first candidate: the 32-unit box of "size" reaches it, a narrow one does not.
    StartHall();
    // The pillar begins at y 10. Around the candidate at (-700, 0) the box of 32 reaches y 16 and
    // touches it, while the box of mins and maxs ends at y 4 and passes.
    MonsterClip(zkVec3(-740, 10, 0), zkVec3(-700, 50, 100));
    const zkVec3 foeAt(0, 0, 1);
    const struct {
        const char* what;
        Keys keys;
        float landingYaw;
    } cases[] = {
        {"size 32 reaches the pillar", {}, 225.0f},
        {"mins and maxs win over size", {{"mins", "-4 -4 0"}, {"maxs", "4 4 72"}}, 180.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wqMonsterAI* flyer = FlyerFacing(zkVec3(-200, 0, 1), foeAt, c.keys);
        flyer->ProcessEvent(&EV_MonsterAI_FlyZip);
        const zkVec3 expected = Around(foeAt, c.landingYaw, 700.0f) + zkVec3(0, 0, 0.25f);
        EXPECT_NEAR((flyer->Origin() - expected).Length(), 0.0f, 0.01f) << flyer->Origin().ToString();
        // Both go before the next round, which spawns a new pair at the same two points.
        delete flyer;
        delete foe;
    }
}

// ---- attack points ----

TEST_F(MonsterMovement, AttackPointsCircleTheEnemyAboveItAndOneIsPickedByTheGameRandom) {
    StartHall();
    const zkVec3 foeAt(0, 0, 1);
    wqMonsterAI* flyer = FlyerFacing(zkVec3(-100, 0, 1), foeAt, {{"attack_range", "500"}, {"attack_z", "100"}});
    // Tries start straight back (180) and turn by 45; the try whose next yaw is 180 (at 135) is skipped.
    std::vector<zkVec3> expected;
    // The order matters as well as the values, because the expected pick is an index into this
    // list.
    for (float yaw : {180.0f, 225.0f, 270.0f, 315.0f, 360.0f, 45.0f, 90.0f}) {
        expected.push_back(Around(foeAt, yaw, 500.0f) + zkVec3(0, 0, 100));
    }
    for (int round = 0; round < 12; round++) {
        // The seed is taken before the event and put back after it, so the draw below repeats the
        // one the event made. With seven points a draw of 16 picks index 2, yaw 270. Both leave
        // the generator one draw further on, so the rounds differ.
        const unsigned int seed = gameLocal.random;
        flyer->ProcessEvent(&EV_MonsterAI_GetAttackPoint);
        const zkVec3 got = ReturnedVector();
        gameLocal.random = seed;
        const zkVec3 pick = expected[gameLocal.RandomInt() % static_cast<int>(expected.size())];
        EXPECT_NEAR((got - pick).Length(), 0.0f, 0.01f) << "round " << round << ": " << got.ToString();
    }
}

// A script receives the zero vector in place of a point, so it has to test for that before flying
// there.
TEST_F(MonsterMovement, AttackPointsAreZeroWithoutAnEnemyOrWhenAllAreBlocked) {
    StartHall();
    const zkVec3 foeAt(0, 0, 1);
    wqMonsterAI* lone = SpawnMover(zkVec3(-100, 300, 1));
    lone->ProcessEvent(&EV_MonsterAI_GetAttackPoint);
    EXPECT_EQ(ReturnedVector(), vec3Zero) << "no enemy";
    // Only the height differs from the test with seven good points in what is decisive here: at
    // 401 no candidate can be kept.
    wqMonsterAI* high = FlyerFacing(zkVec3(-100, 0, 1), foeAt, {{"attack_z", "400"}});
    high->ProcessEvent(&EV_MonsterAI_GetAttackPoint);
    EXPECT_EQ(ReturnedVector(), vec3Zero) << "every point above the ceiling has no navigation area";
}

TEST_F(MonsterMovement, ADamageableBodyLinkedAsMinusOneBlocksAnAttackPoint) {
    StartHall();
    const zkVec3 foeAt(0, 0, 1);
    wqMonsterAI* flyer =
        FlyerFacing(zkVec3(-100, 0, 1), foeAt, {{"attack_range", "500"}, {"attack_z", "100"}});
    // Shields on every point but the one straight back (yaw 180).
    for (float yaw : {225.0f, 270.0f, 315.0f, 360.0f, 45.0f, 90.0f}) {
        zkEntity* shield = SpawnOf<zkEntity>("test_shield", Around(foeAt, yaw, 500.0f) + zkVec3(0, 0, 100));
        // The blocker is set up as something that can be hurt and has body contents, the kind
        // named in the test's title.
        shield->entityFlags.takedamage = true;
        shield->GetPhysics()->SetContents(CONTENTS_BODY);
        zkClipModel* model = shield->GetPhysics()->GetClipModel();
        // Links the same clip model again at its present place, but under the id -1. A search that
        // took -1 for "nothing there" would overlook the shield.
        model->Link(gameLocal.clip, shield, -1, model->GetOrigin(), model->GetAxis());
    }
    // With one point left the random pick has no choice. Four rounds make it unlikely that an
    // overlooked shield goes unnoticed.
    for (int round = 0; round < 4; round++) {
        flyer->ProcessEvent(&EV_MonsterAI_GetAttackPoint);
        EXPECT_NEAR((ReturnedVector() - (Around(foeAt, 180.0f, 500.0f) + zkVec3(0, 0, 100))).Length(), 0.0f, 0.01f);
    }
}

// ---- wandering ----

TEST_F(MonsterMovement, WanderingPicksItsDirectionTowardARandomPointAroundHome) {
    StartHall();
    wqMonsterAI* roamer = SpawnMover(zkVec3(0, 0, 1), 0.0f, {{"wander_radius", "500"}});
    Frames(2);
    // Set by hand, so the center of the random goal is known exactly and does not depend on where
    // the monster settled.
    roamer->wanderHome = zkVec3(0, 0, 1);
    const zkVec3 farEast(700, 0, 1);
    // A fixed seed makes the draws repeatable; the same number is set again before the calculation
    // by hand.
    gameLocal.random = 12345;
    ASSERT_TRUE(roamer->PickMoveDirection(farEast));
    // Saved now, as is the generator state, because the second PickMoveDirection on the same
    // monster overwrites it.
    const float wanderYaw = roamer->move.wanderYaw;
    const unsigned int after = gameLocal.random;

    // The same draws by hand: three for the vector, then the base's own.
    gameLocal.random = 12345;
    // Only x and y of the vector are used, so the goal keeps the height of home, yet the third
    // number is still drawn and counts for the state compared below.
    const zkVec3 r = wqUtils::RandomVector();
    const zkVec3 goal = roamer->wanderHome + zkVec3(r.x * 500.0f, r.y * 500.0f, 0.0f);
    // The qualified name goes past the override, so the base gets this goal unchanged.
    ASSERT_TRUE(roamer->zkAI::PickMoveDirection(goal));
    EXPECT_EQ(roamer->move.wanderYaw, wanderYaw);
    // An equal state proves that the override made as many draws as the calculation by hand, not
    // just that it reached the same direction.
    EXPECT_EQ(gameLocal.random, after);

    // Without a radius the goal given is the goal used.
    wqMonsterAI* homebody = SpawnMover(zkVec3(0, 300, 1));
    Frames(2);
    gameLocal.random = 12345;
    ASSERT_TRUE(homebody->PickMoveDirection(zkVec3(700, 300, 1)));
    // From (0, 300) to (700, 300) the heading is exactly 0, so any random shift of the goal would
    // show.
    EXPECT_EQ(homebody->move.wanderYaw, 0.0f) << "straight east";
}

// ---- the turn questions ----

TEST_F(MonsterMovement, TheTurnDirectionTellsCounterClockwiseWithinAHalfTurnOnA35990Circle) {
    StartHall();
    // Used in radians here, as converted degrees are subtracted from it. A raw difference over a
    // half turn is expected as this circle less the difference: facing 0 with the point at 270
    // gives W less 270 degrees, roughly 90, clockwise.
    constexpr float W = wqMonsterAI::TURN_DIRECTION_CIRCLE;
    const float d2r = zkMath::DEG2RAD;
    const struct {
        float facing;
        float pointYaw;
        bool ccw;
        float angle;
    } cases[] = {
        {0.0f, 90.0f, true, 90.0f * d2r},
        {0.0f, 270.0f, false, W - 270.0f * d2r},
        {0.0f, 200.0f, false, W - 200.0f * d2r},
        {350.0f, 10.0f, true, W - (350.0f - 10.0f) * d2r},
        {90.0f, 45.0f, false, 45.0f * d2r},
        {90.0f, 180.0f, true, 90.0f * d2r},
        // Points in the eighth just clockwise of the x axis, seen from views on either side of it.
        {350.0f, 340.0f, false, 10.0f * d2r},
        {320.0f, 350.0f, true, 30.0f * d2r},
        {10.0f, 340.0f, false, 30.0f * d2r},
    };
    // One monster serves all cases, since each sets its whole facing anew.
    wqMonsterAI* turner = SpawnMover(zkVec3(0, 0, 1));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.facing) + " to " + std::to_string(c.pointYaw));
        // The yaw and the view axis are set together so that they agree, whichever of them the
        // calculation reads.
        turner->currentYaw = c.facing;
        turner->SetViewAxis(zkAngles(0.0f, c.facing, 0.0f).ToMat3());
        // No case expects a negative angle, so an output that was never written fails the check.
        float angle = -1.0f;
        EXPECT_EQ(turner->GetTurnDirection(Around(turner->Origin(), c.pointYaw, 200.0f), angle), c.ccw);
        EXPECT_NEAR(angle, c.angle, 2e-3f);
    }
}

// The target at (200, 100) lies at about 26.6 degrees, between the two limits asked: 30 accepts it
// and 20 does not.
TEST_F(MonsterMovement, FacingTheEnemyComparesTheYawWithTheAngle) {
    StartHall();
    wqMonsterAI* watcher = SpawnMover(zkVec3(0, 0, 1));
    watcher->ProcessEvent(&EV_MonsterAI_FacingEnemy, 30.0f);
    EXPECT_EQ(ReturnedInt(), 0) << "no enemy";
    zkActor* target = SpawnTarget(zkVec3(200, 100, 1), {{"team", "0"}});  // about 26.6 degrees left
    watcher->SetEnemy(target);
    watcher->currentYaw = 0.0f;
    watcher->ProcessEvent(&EV_MonsterAI_FacingEnemy, 30.0f);
    EXPECT_EQ(ReturnedInt(), 1);
    watcher->ProcessEvent(&EV_MonsterAI_FacingEnemy, 20.0f);
    EXPECT_EQ(ReturnedInt(), 0);
    watcher->turn_rate = 0.0f;
    EXPECT_TRUE(watcher->FacingEnemy(1.0f)) << "a monster that cannot turn always faces";
    // The turn rate has to be given back first, or the zero rate would make the next question true
    // whatever the yaw.
    watcher->turn_rate = 360.0f;
    // From 350 to 26.6 the raw difference is about 323 degrees, the short way about 37, which is
    // just inside the limit of 40.
    watcher->currentYaw = 350.0f;
    EXPECT_TRUE(watcher->FacingEnemy(40.0f)) << "the difference is taken the short way round";
}

TEST_F(MonsterMovement, APointIsReachableOnlyInsideTheNavigation) {
    StartHall();
    wqMonsterAI* walker = SpawnMover(zkVec3(0, 0, 1));
    EXPECT_TRUE(walker->IsPointReachable(zkVec3(500, -500, 1)));
    EXPECT_FALSE(walker->IsPointReachable(zkVec3(1500, 0, 1)));
}

// ---- perception ----

TEST_F(MonsterMovement, AnEnemyOutOfSightIsHeardOnlyAsTheAlertEntityWithinTheHearingRange) {
    // A wall between monster and enemy.
    StartHall(BoxBrush(-16, -400, 0, 16, 400, 256));
    // Monster and enemy stand 400 units apart, so a range of 600 covers the distance and 300 does
    // not.
    const struct {
        const char* what;
        const char* range;
        bool alert;
        bool heard;
    } cases[] = {
        {"alert within range", "600", true, true},
        {"alert beyond range", "300", true, false},
        {"within range but quiet", "600", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wqMonsterAI* listener = SpawnMover(zkVec3(-200, 0, 1), 0.0f, {{"hearing_range", c.range}});
        zkActor* noisy = SpawnTarget(zkVec3(200, 0, 1), {{"team", "0"}});
        listener->SetEnemy(noisy);
        // A stale position far from the enemy, so that a change to the enemy's origin can only
        // come from the update.
        listener->visibleEnemyPos = zkVec3(-600, -600, 1);
        // The alert entity is stored as a handle, and 0 stands for none.
        gameLocal.alertEntity = c.alert ? gameLocal.HandleOf(noisy) : 0;
        // The alert must still be running when the update reads it; 16 ms ahead is one frame.
        gameLocal.alertExpireTime = gameLocal.time + 16;
        listener->UpdateEnemyPosition();
        EXPECT_FALSE(listener->AI_ENEMY_VISIBLE.Get());
        // Hearing writes the enemy's position although the enemy stays unseen, which is why the
        // visible flag is checked on its own.
        EXPECT_EQ(listener->visibleEnemyPos == noisy->GetPhysics()->GetOrigin(), c.heard);
        {
            // The block limits how long the player's view exists: the first question is asked with
            // it, the second after its destructor has run. Everything else is unchanged, so a null
            // the second time is due to the view alone.
            WatchedFromOneArea watched(listener);
            listener->ProcessEvent(Event("heardSound"), 0);
            EXPECT_EQ(ReturnedEntity() == noisy, c.heard);
        }
        listener->ProcessEvent(Event("heardSound"), 0);
        EXPECT_EQ(ReturnedEntity(), nullptr) << "no player's view holds the monster";
        delete listener;
        delete noisy;
    }
}

// The wall closes the direct line, so sight can come only by way of a portal.
TEST_F(MonsterMovement, AMonsterThatSeesPortalsSeesThroughOneInItsAreaAndAimsAtIt) {
    StartHall(BoxBrush(-16, -700, 0, 16, 700, 256));
    // The rooms are a local object, so the global pointer must be put back before the function
    // ends. The loop uses EXPECT and no ASSERT, which would return early and skip that.
    zkRenderWorld* saved = gameRenderWorld;
    TwoRoomWorld rooms;
    gameRenderWorld = &rooms;
    const struct {
        const char* what;
        const char* seesPortals;
        // The seer at x -200 is in area 0. A portal at -100 shares that area, one at 100 lies in
        // area 1.
        float portalX;
        bool sees;
    } cases[] = {
        {"a portal in its own area", "1", -100.0f, true},
        {"the portal lies beyond the wall", "1", 100.0f, false},
        {"blind to portals", "0", -100.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wqMonsterAI* seer = SpawnMover(zkVec3(-200, 0, 1), 0.0f, {{"can_see_portals", c.seesPortals}});
        zkActor* hidden = SpawnTarget(zkVec3(200, 0, 1), {{"team", "0"}});
        zkEntity* portal = SpawnOf<zkEntity>("test_portal", zkVec3(c.portalX, 300, 64));
        // Starts as neither 0 nor the portal's handle, so both results checked below must have
        // been written by the search.
        seer->shootTarget = 12345;
        EXPECT_EQ(seer->CanSee(hidden, false), c.sees);
        if (c.sees) {
            EXPECT_EQ(seer->shootTarget, gameLocal.HandleOf(portal));
        } else if (c.seesPortals[0] == '1') {
            EXPECT_EQ(seer->shootTarget, 0) << "the search starts by clearing the shoot target";
        }
        // Removed in every round, as a portal left in the seer's area would give the later cases a
        // way to see.
        delete portal;
        delete hidden;
        delete seer;
    }
    gameRenderWorld = saved;
}

TEST_F(MonsterMovement, APilotSeesFromItsVehicleAndAPilotedEnemyIsSeenAsItsVehicle) {
    StartHall();
    wqMonsterAI* pilot = SpawnMover(zkVec3(0, 0, 1));
    // The craft is spawned above the monster, which then boards it through the same event that
    // scripts use.
    auto* craft = SpawnOf<TestCraft>("test_craft", zkVec3(0, 0, 100));
    craft->ProcessEvent(&EV_WqGetIn, pilot);
    ASSERT_TRUE(pilot->InVehicle());
    zkActor* target = SpawnTarget(zkVec3(400, 0, 1), {{"team", "0"}});
    EXPECT_TRUE(pilot->CanSee(target, false)) << "its own craft does not block the view";
    // Nothing but the target's visibility changes between the two questions.
    target->Hide();
    EXPECT_FALSE(pilot->CanSee(target, false)) << "hidden";
}

// A pilot's own script keeps running; the empty state is for a pilot the vehicle's script events control.
TEST_F(MonsterMovement, OnlyAPilotUnderTheVehiclesScriptControlTakesTheEmptyState) {
    StartHall();
    // Cuts the object name off the state's full name: "mover::state_Idle" becomes "state_Idle". A
    // name without "::" is returned whole, and a missing ideal state gives an empty string.
    const auto stateName = [](const wqMonsterAI* monster) {
        const std::string full = monster->IdealState() != nullptr ? monster->IdealState()->name.c_str() : "";
        const size_t separator = full.find("::");
        return separator == std::string::npos ? full : full.substr(separator + 2);
    };
    for (const bool scripted : {false, true}) {
        const float y = scripted ? 400.0f : 0.0f;
        wqMonsterAI* pilot = SpawnMover(zkVec3(0, y, 1));
        auto* craft = SpawnOf<TestCraft>("test_craft", zkVec3(0, y, 100));
        Frames(2);
        // Both pilots begin in the idle state, so the one that ends in the empty state must have
        // been moved there by boarding.
        pilot->SetState(wqMonsterAI::IDLE_STATE);
        // The two ways in differ in who holds control: the craft's event sets the pilot's control
        // flag, while EnterVehicle, called directly, leaves it clear.
        if (scripted) {
            craft->ProcessEvent(&EV_WqGetIn, pilot);
        } else {
            pilot->EnterVehicle(craft);
        }
        ASSERT_TRUE(pilot->InVehicle());
        EXPECT_EQ(pilot->pilotInterface.GetControlFlag(), scripted);
        // Time for a change of state to happen, and for a wrong one to show in the pilot that
        // should stay idle.
        Frames(10);
        EXPECT_EQ(stateName(pilot), scripted ? wqMonsterAI::EMPTY_STATE : wqMonsterAI::IDLE_STATE)
            << (scripted ? "getIn" : "own entry");
    }
}

TEST_F(MonsterMovement, APilotsMovesAndTurnsBecomeTheVehiclesTargets) {
    StartHall();
    wqMonsterAI* pilot = SpawnMover(zkVec3(0, 0, 1));
    const zkVec3 there(300, 200, 50);
    // The same order is given on foot first, as a contrast to the one given from the craft.
    EXPECT_TRUE(pilot->MoveToPosition(there, false));
    EXPECT_EQ(pilot->move.command, MOVE_TO_POSITION) << "on foot it walks";
    // Ends the walk before boarding. Otherwise the command would still read MOVE_TO_POSITION, and
    // the check for MOVE_NONE would say nothing about the second order.
    pilot->StopMove(MOVERESULT_DONE);
    auto* craft = SpawnOf<TestCraft>("test_craft", zkVec3(0, 0, 100));
    craft->ProcessEvent(&EV_WqGetIn, pilot);
    ASSERT_TRUE(pilot->IsPiloting());
    EXPECT_TRUE(pilot->MoveToPosition(there, false));
    EXPECT_EQ(pilot->move.command, MOVE_NONE) << "the craft moves, not the legs";
    // The goal is handed on unchanged and at full rate, whereas a turn below is passed on at half
    // rate.
    EXPECT_EQ(pilot->pilotInterface.GetThrustTarget(), there);
    EXPECT_EQ(pilot->pilotInterface.GetThrustRate(), 1.0f);
    const zkVec3 look(-100, 400, 80);
    EXPECT_TRUE(pilot->TurnTowardPoint(look));
    EXPECT_EQ(pilot->pilotInterface.GetOrientTarget(), look);
    EXPECT_EQ(pilot->pilotInterface.GetOrientRate(), 0.5f);
}

// ---- looking ----

TEST_F(MonsterMovement, ALookOfMinusOneHoldsUntilTheNextLookCommand) {
    StartHall();
    wqMonsterAI* looker = SpawnMover(zkVec3(0, 0, 1));
    zkActor* mark = SpawnTarget(zkVec3(0, 300, 1));
    looker->ProcessEvent(Event("lookAt"), EntityArg(mark), -1.0f);
    // The -1 is stored as it is and not added to the current time, which would give a moment
    // already past.
    EXPECT_EQ(looker->lookUntilTime, -1);
    // At 16 ms a frame this is 3200 ms, long enough for an end time reckoned from the -1 to have
    // passed.
    Frames(200);
    const zkVec3 eye = looker->GetEyePosition();
    // The focus is the mark's eye moved against gravity by the looker's own eye offset, so a
    // positive offset raises it.
    EXPECT_EQ(looker->LookFocus(eye, looker->ViewAxisInWorld()), mark->GetEyePosition() -
                                                                 mark->GetPhysics()->GetGravityNormal() *
                                                                     looker->eyeVerticalOffset)
        << "still looking after 3.2 s";
    looker->ProcessEvent(Event("lookAt"), EntityArg(mark), 1.0f);
    EXPECT_EQ(looker->lookUntilTime, gameLocal.time + 1000);
    // 70 frames are 1120 ms, just past the look of 1000 ms.
    Frames(70);
    // Without a target the focus is a point 512 units ahead of the eye along the view. The other
    // look tests use the same point to recognize "straight ahead".
    EXPECT_EQ(looker->LookFocus(eye, looker->ViewAxisInWorld()), eye + looker->ViewAxisInWorld()[0] * 512.0f)
        << "a timed look ends";
}

TEST_F(MonsterMovement, AMonsterOnAWallLooksStraightAheadNeverAtItsFocus) {
    StartHall();
    wqMonsterAI* looker = SpawnMover(zkVec3(0, 0, 1));
    zkActor* mark = SpawnTarget(zkVec3(0, 300, 1));
    // No frame runs in this test, so the look of ten seconds stays active and cannot explain a
    // focus that is straight ahead.
    looker->ProcessEvent(Event("lookAt"), EntityArg(mark), 10.0f);
    const zkVec3 eye = looker->GetEyePosition();
    const zkMat3 axis = looker->ViewAxisInWorld();
    EXPECT_NE(looker->LookFocus(eye, axis), eye + axis[0] * 512.0f) << "upright it looks at the mark";
    // Gravity along x makes the floor a wall for this monster; eye and axis are the values taken
    // before, so only gravity differs.
    looker->GetAIPhysics().SetGravity(zkVec3(1066.0f, 0.0f, 0.0f));
    EXPECT_EQ(looker->LookFocus(eye, axis), eye + axis[0] * 512.0f);
    // Normal gravity returns first, so the next result depends on the two look switches alone.
    looker->GetAIPhysics().SetGravity(zkVec3(0.0f, 0.0f, -1066.0f));
    looker->ProcessEvent(&EV_MonsterAI_DisableHeadlook);
    looker->ProcessEvent(&EV_MonsterAI_DisableEyelook);
    EXPECT_EQ(looker->LookFocus(eye, axis), eye + axis[0] * 512.0f) << "neither head nor eye look";
    looker->ProcessEvent(&EV_MonsterAI_EnableEyelook);
    EXPECT_NE(looker->LookFocus(eye, axis), eye + axis[0] * 512.0f) << "eye look alone is enough";
}

TEST_F(MonsterMovement, TheLookOffsetTurnsTheHeadGoal) {
    StartHall();
    // A yaw limit of 75 leaves room for the 30 degrees of offset, which would otherwise be cut
    // short.
    wqMonsterAI* looker = SpawnMover(zkVec3(0, 0, 1), 0.0f, {{"look_max", "80 75 0"}});
    zkActor* mark = SpawnTarget(zkVec3(400, 0, 1));
    looker->jointControlEnabled = true;
    looker->ProcessEvent(Event("lookAt"), EntityArg(mark), -1.0f);
    looker->UpdateJointControllers();
    // The goal with no offset is kept as the base, so the final check measures only what the
    // offset adds.
    const zkAngles straight = looker->headGoalAngles;
    const zkVec3 offset(0.0f, 30.0f, 0.0f);
    looker->ProcessEvent(&EV_MonsterAI_SetLookOffset, &offset);
    looker->ProcessEvent(Event("lookAt"), EntityArg(mark), -1.0f);
    looker->headAlignForcedUntil = gameLocal.time + 1000;
    looker->UpdateJointControllers();
    EXPECT_NEAR(looker->headGoalAngles.yaw, straight.yaw + 30.0f, 0.5f);
}

// ---- drawing while bound ----

TEST_F(MonsterMovement, ABoundMonsterTurnsWithItsMasterOnlyWhenOrientedOrWithTheBindAxis) {
    StartHall();
    // A quarter turn puts the master's forward vector at right angles to the rider's own. Their
    // product is then 0 instead of 1, so the cases cannot be confused.
    const zkMat3 turned = zkAngles(0.0f, 90.0f, 0.0f).ToMat3();
    const struct {
        const char* what;
        Keys keys;
        bool followsMaster;
    } cases[] = {
        {"plain: its own view", {}, false},
        {"bind_orient", {{"bind_orient", "1"}}, true},
        {"bind_axis", {{"bind_axis", "1"}}, true},
    };
    float y = -300.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zkEntity* master = SpawnOf<zkEntity>("test_shield", zkVec3(300, y, 1));
        master->GetPhysics()->SetAxis(turned);
        wqMonsterAI* rider = SpawnMover(zkVec3(300, y, 100), 0.0f, c.keys);
        // The bind call is the same in all cases, so a difference in the drawn axis comes from the
        // spawn keys.
        rider->Bind(master, false);
        zkVec3 origin;
        zkMat3 axis;
        rider->ComputeRenderTransform(origin, axis);
        // The monster's own axis is its view axis combined with the axis of its physics, the
        // result expected when the master is ignored.
        const zkMat3 own = rider->GetViewAxis() * rider->GetPhysics()->GetAxis();
        EXPECT_NEAR(axis[0] * (c.followsMaster ? turned[0] : own[0]), 1.0f, 1e-4f);
        EXPECT_NEAR((origin - rider->GetPhysics()->GetOrigin()).Length(), 0.0f, 1e-3f) << "no model offset";
        y += 300.0f;
    }
}

TEST_F(MonsterMovement, AfterAPhysicsStepAPilotTakesItsVehiclesAxisAndARiderOnlyRefreshes) {
    StartHall();
    const zkMat3 turned = zkAngles(0.0f, 90.0f, 0.0f).ToMat3();
    wqMonsterAI* pilot = SpawnMover(zkVec3(0, 0, 1));
    auto* craft = SpawnOf<TestCraft>("test_craft", zkVec3(0, 0, 100));
    craft->ProcessEvent(&EV_WqGetIn, pilot);
    ASSERT_TRUE(pilot->InVehicle());
    // Turned only after boarding, so the pilot cannot have taken this axis when it got in.
    craft->GetPhysics()->SetAxis(turned);
    pilot->UpdateFromPhysics(false);
    EXPECT_NEAR(pilot->GetPhysics()->GetAxis()[0] * turned[0], 1.0f, 1e-4f);

    zkEntity* master = SpawnOf<zkEntity>("test_shield", zkVec3(300, 0, 1));
    // The model offset other than zero would show a slide or a turn if the master's rotation were
    // worked into it.
    wqMonsterAI* rider =
        SpawnMover(zkVec3(300, 0, 100), 0.0f, {{"offsetModel", "4 0 0"}, {"look_max", "80 75 0"}});
    rider->Bind(master, false);
    // The mark is a quarter turn to the rider's left, so a head that follows it gets a clearly
    // positive yaw.
    zkActor* mark = SpawnTarget(zkVec3(300, 400, 100));
    rider->jointControlEnabled = true;
    rider->ProcessEvent(Event("lookAt"), EntityArg(mark), -1.0f);
    // Taken before the master turns, to prove afterwards that the turn did not reach the rider.
    const zkMat3 own = rider->GetPhysics()->GetAxis();
    master->GetPhysics()->SetAxis(turned);
    for (const bool moveBack : {false, true}) {
        SCOPED_TRACE(moveBack);
        // Reset in each round, so the yaw above 10 must come from this call and not from the round
        // before.
        rider->headGoalAngles = zkAngles(0.0f, 0.0f, 0.0f);
        rider->UpdateFromPhysics(moveBack);
        EXPECT_EQ(rider->GetPhysics()->GetAxis(), own) << "only a pilot takes the master's axis";
        EXPECT_EQ(rider->GetModelOffset(), zkVec3(4, 0, 0)) << "the master's turn never slides the model";
        EXPECT_GT(rider->headGoalAngles.yaw, 10.0f) << "the head turned toward the mark in the same step";
    }
}

TEST_F(MonsterMovement, ABoundMonsterPlacesItsHeadOnItsBodyBeforeItIsDrawn) {
    StartHall();
    zkEntity* master = SpawnOf<zkEntity>("test_shield", zkVec3(0, 0, 1));
    wqMonsterAI* rider =
        SpawnMover(zkVec3(0, 0, 100), 0.0f, {{"model_head", "ai_gunner"}, {"head_joint", "head"}});
    zkAFAttachment* head = rider->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    // The distance from body to head while the two still fit together; the later checks measure
    // any departure from it.
    const zkVec3 headOnBody = head->GetPhysics()->GetOrigin() - rider->GetPhysics()->GetOrigin();
    rider->Bind(master, false);
    // The body moves along with its master; the head, placed only by its own think, stays behind.
    rider->GetPhysics()->SetOrigin(zkVec3(200, 0, 99));
    // Proves that the head really was left behind; without this the check after
    // UpdateModelTransform could pass without the head having been moved.
    ASSERT_GT((head->GetPhysics()->GetOrigin() - rider->GetPhysics()->GetOrigin() - headOnBody).Length(), 100.0f);
    rider->UpdateModelTransform();
    EXPECT_NEAR((head->GetPhysics()->GetOrigin() - rider->GetPhysics()->GetOrigin() - headOnBody).Length(), 0.0f,
                0.5f);

    // Unbound, the head is left to its own think.
    wqMonsterAI* walker =
        SpawnMover(zkVec3(0, 300, 100), 0.0f, {{"model_head", "ai_gunner"}, {"head_joint", "head"}});
    zkAFAttachment* ownHead = walker->GetHeadEntity();
    ASSERT_NE(ownHead, nullptr);
    const zkVec3 before = ownHead->GetPhysics()->GetOrigin();
    walker->GetPhysics()->SetOrigin(zkVec3(200, 300, 100));
    walker->UpdateModelTransform();
    // Compared exactly: for an unbound monster the call must not touch the head, even though the
    // body is 200 units away.
    EXPECT_EQ(ownHead->GetPhysics()->GetOrigin(), before);
}

// ---- earrings ----

// Once spawned, a monster with a head hangs the earring definition twice from its head, at the left and the
// right earring joint, following the head without turning with it; a monster without a head wears none.
TEST_F(MonsterMovement, EarringsHangFromTheHeadsTwoEarringJoints) {
    StartHall();
    // Two different joints are named, so swapped or doubled earrings can be told apart.
    const Keys earrings = {{"def_earring", "test_earring"}, {"earringboneL", "head"}, {"earringboneR", "eye"}};
    Keys withHead = {{"model_head", "ai_walker"}, {"head_joint", "head"}};
    withHead.insert(withHead.end(), earrings.begin(), earrings.end());
    wqMonsterAI* dressed = SpawnMover(zkVec3(0, 0, 1), 0.0f, withHead);
    // Has the earring keys but no head, and should add nothing to the count below.
    SpawnMover(zkVec3(0, 300, 1), 0.0f, earrings);
    zkAFAttachment* head = dressed->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    Frame();
    std::vector<zkEntity*> worn;
    // Goes through all spawned entities, as the monster offers no list of its earrings here. The
    // order of the list matters: the first one found is checked against the left joint, the second
    // against the right.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (std::string(ent->spawnArgs.GetString("classname")) == "test_earring") {
            worn.push_back(ent);
        }
    }
    // An ASSERT, because the loop below indexes the two joint names by the position in this list.
    ASSERT_EQ(worn.size(), 2u) << "two on the head, none on the headless monster";
    const char* const joints[] = {"head", "eye"};
    for (size_t i = 0; i < worn.size(); i++) {
        SCOPED_TRACE(joints[i]);
        EXPECT_EQ(worn[i]->GetBindMaster(), head);
        EXPECT_EQ(worn[i]->GetBindJoint(), head->animator.GetJointHandle(joints[i]));
        // The bind carries the position of the joint but not its rotation.
        EXPECT_FALSE(worn[i]->entityFlags.bindOriented);
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        ASSERT_TRUE(head->GetJointWorldTransformByName(joints[i], jointOrigin, jointAxis));
        EXPECT_NEAR((worn[i]->GetPhysics()->GetOrigin() - jointOrigin).Length(), 0.0f, 0.5f);
    }
}

// ---- sound ----

TEST_F(MonsterMovement, TheSoundComesFromTheSoundJointOnlyWhenSwitchedOnAndPresent) {
    StartHall();
    wqMonsterAI* singer = SpawnMover(zkVec3(0, 0, 1), 0.0f, {{"sound_joint", "head"}});
    zkVec3 actorOrigin;
    zkMat3 actorAxis;
    // The qualified call gives the plain actor's answer, the one the monster must fall back on.
    singer->zkActor::GetSoundOrigin(actorOrigin, actorAxis);
    zkVec3 origin;
    zkMat3 axis;
    ASSERT_TRUE(singer->GetSoundOrigin(origin, axis));
    EXPECT_EQ(origin, actorOrigin) << "off: the actor's origin";
    singer->ProcessEvent(&EV_MonsterAI_SoundOnModel);
    ASSERT_TRUE(singer->GetSoundOrigin(origin, axis));
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    // The joint is compared just as the animator reports it, without the entity's origin or axis
    // being applied.
    singer->animator.GetJointTransform(singer->animator.GetJointHandle("head"), gameLocal.time, jointOrigin,
                                       jointAxis);
    EXPECT_EQ(origin, jointOrigin);
    wqMonsterAI* mute = SpawnMover(zkVec3(0, 300, 1), 0.0f, {{"sound_joint", "nosuchjoint"}});
    mute->ProcessEvent(&EV_MonsterAI_SoundOnModel);
    // The base answer is fetched again, because this is another monster at another place.
    mute->zkActor::GetSoundOrigin(actorOrigin, actorAxis);
    ASSERT_TRUE(mute->GetSoundOrigin(origin, axis));
    EXPECT_EQ(origin, actorOrigin) << "no such joint: the actor's origin";
}

}  // namespace
