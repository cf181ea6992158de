// Actor senses: the field of view with its unlimited vertical vision, sight
// lines blocked by the tiny map's block, aiming, where sounds and the view
// come from, the navigation location, and the enemy queries over the
// enemy list.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/physics/Physics_Static.h"
#include "tests/game/actors/ActorDamageFixture.h"

namespace {

using actortest::HurtProbe;
using actortest::HurtWorld;

// Pi / 180: the factor that turns degrees into the radians std::cos and std::sin take, so 90
// becomes about 1.5708.
constexpr float DEG = 0.017453292f;

int Joint(HurtProbe* actor, const char* name) { return actor->GetAnimator()->GetJointHandle(name); }

// Yaw runs from +x towards +y and the result has no height: AtYaw(90, 100) is about (0, 100, 0). A
// negative distance points the opposite way, so AtYaw(0, -200) is (-200, 0, 0).
zkVec3 AtYaw(float degrees, float distance) {
    return zkVec3(std::cos(degrees * DEG) * distance, std::sin(degrees * DEG) * distance, 0.0f);
}

// The field of view is kept as text because it goes in as a spawn key; the point is relative to
// the eye so that the eye height cancels out.
struct ViewCase {
    const char* fov;
    zkVec3 offsetFromEye;
    bool inView;
};

// A field of view of 90 allows 45 degrees to either side, measured after the height is dropped.
// The point at yaw 30 raised by 500 is about 80 degrees off the view line in space, yet only 30
// across, so it is in view. A point straight overhead has no direction across: it fails at 90 but
// passes at 270, which fits a dot of 0 held against cos 45 = 0.707 and cos 135 = -0.707. With 0
// there is no limit, even behind or below.
TEST_F(HurtWorld, TheFieldOfViewIsLimitedAcrossGravityOnly) {
    const std::vector<ViewCase> cases = {
        {"90", AtYaw(30, 100), true},
        {"90", AtYaw(-30, 100), true},
        {"90", AtYaw(60, 100), false},
        {"90", AtYaw(180, 100), false},
        {"90", AtYaw(30, 100) + zkVec3(0, 0, 500), true},
        {"90", zkVec3(0, 0, 100), false},
        {"270", zkVec3(0, 0, 100), true},
        {"0", AtYaw(180, 100), true},
        {"0", zkVec3(0, 0, -100), true},
    };
    // No viewer is removed between the cases, so the counter gives each one a name of its own.
    int n = 0;
    for (const ViewCase& c : cases) {
        HurtProbe* actor = SpawnHurt({{"name", "viewer" + std::to_string(n++)}, {"fov", c.fov}, {"eye_height", "50"}});
        const zkVec3 point = actor->GetEyePosition() + c.offsetFromEye;
        EXPECT_EQ(actor->IsInFieldOfView(point), c.inView) << c.fov << " " << c.offsetFromEye.ToString(0);
    }
}

TEST_F(HurtWorld, TheFieldOfViewTurnsWithTheViewAxis) {
    HurtProbe* actor = SpawnHurt({{"eye_height", "50"}});
    // The point is fixed in the world before the turn: at first it lies 90 degrees to the left,
    // and after the yaw of 90 it is dead ahead.
    const zkVec3 left = actor->GetEyePosition() + AtYaw(90, 100);
    EXPECT_FALSE(actor->IsInFieldOfView(left));
    actor->SetAxis(zkAngles(0, 90, 0).ToMat3());
    EXPECT_TRUE(actor->IsInFieldOfView(left));
}

// The actor stands west of the block (x 0..400, z 0..64) looking east.
TEST_F(HurtWorld, SightIsBlockedByTheWorldAndNeverReachesHiddenEntities) {
    HurtProbe* actor = SpawnHurt({{"eye_height", "20"}});
    zkEntity* open = SpawnPlain("open");
    open->SetOrigin(actor->GetEyePosition() + AtYaw(20, 100));
    zkEntity* behindBlock = SpawnPlain("behind");
    // At x 500 this lies past the block's far side at 400, and z 28 is below its top at 64, so the
    // block cuts the sight line.
    behindBlock->SetOrigin(zkVec3(500, 32, 28));
    zkEntity* behindActor = SpawnPlain("behind_actor");
    behindActor->SetOrigin(actor->GetEyePosition() + AtYaw(180, 100));

    EXPECT_TRUE(actor->CanSee(open, true));
    // Passing false leaves the field of view out of the question, so only the blocked line can
    // give this answer. The same switch makes the entity behind the actor visible two lines on.
    EXPECT_FALSE(actor->CanSee(behindBlock, false));
    EXPECT_FALSE(actor->CanSee(behindActor, true)) << "out of the field of view";
    EXPECT_TRUE(actor->CanSee(behindActor, false));
    // The entity does not move, so hiding alone turns the earlier yes into a no, even with the
    // field of view ignored.
    open->Hide();
    EXPECT_FALSE(actor->CanSee(open, false));
}

TEST_F(HurtWorld, SightLinesEndAtAnActorsEyesAndMayStopOnTheTargetItself) {
    HurtProbe* watcher = SpawnHurt({{"eye_height", "100"}});
    // With the origin at z 8, the eyes are at z 108, well above the block's top at 64.
    HurtProbe* tall = SpawnHurt({{"name", "tall"}, {"eye_height", "100"}, {"origin", "500 32 8"}});
    // The post shares the tall actor's spot; only the point aimed at differs, the eyes of an actor
    // against the origin of a plain entity at z 8.
    zkEntity* post = SpawnPlain("post");
    post->SetOrigin(zkVec3(500, 32, 8));
    EXPECT_TRUE(watcher->CanSee(tall, false)) << "the eyes look over the block";
    EXPECT_FALSE(watcher->CanSee(post, false)) << "the origin is behind it";

    zkEntity* solid = SpawnPlain("solid");
    solid->SetOrigin(watcher->GetEyePosition() + AtYaw(0, -200));
    // The box encloses the very origin the sight line is aimed at, so the trace ends 8 units short
    // of it. That hit has to count as sight, since what it struck is the target.
    GiveBox(solid, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)));
    EXPECT_TRUE(watcher->CanSee(solid, false)) << "the trace stops on the target";
}

TEST_F(HurtWorld, AimingUsesTheAimOffsetElseTheEyesTurnedWithTheView) {
    HurtProbe* plain = SpawnHurt({{"eye_height", "40"}});
    zkVec3 aim;
    plain->GetAimPosition(aim);
    EXPECT_EQ(aim, plain->GetPhysics()->GetOrigin() + zkVec3(0, 0, 40));

    HurtProbe* offset = SpawnHurt({{"name", "offset"}, {"offset_aim", "10 0 5"}});
    // A yaw of 90 turns the aim offset (10, 0, 5) into (0, 10, 5); the height stays. The
    // comparison below has a tolerance because the rotated values carry rounding.
    offset->SetAxis(zkAngles(0, 90, 0).ToMat3());
    offset->GetAimPosition(aim);
    const zkVec3 expected = offset->GetPhysics()->GetOrigin() + zkVec3(0, 10, 5);
    EXPECT_LT((aim - expected).Length(), 1e-3f) << aim.ToString(3);

    zkVec3 head;
    zkVec3 chest;
    // The aim targets are worked out for the place given here, not for where the actor stands, so
    // the head is this point raised by the eye height of 40.
    const zkVec3 seen(100, 0, 0);
    plain->GetAimTargets(seen, head, chest);
    EXPECT_EQ(head, zkVec3(100, 0, 40));
    const zkBounds& bounds = plain->GetPhysics()->GetBounds();
    // The chest is halfway between the head and the centre of the bounds moved to the seen place:
    // with a centre 36 high and the head at 40 it would be at 38.
    EXPECT_EQ(chest, (head + seen + (bounds.min + bounds.max) * 0.5f) * 0.5f);
}

TEST_F(HurtWorld, SoundsComeFromTheSoundJointElseFromTheEyes) {
    HurtProbe* eyes = SpawnHurt({{"eye_height", "40"}});
    zkVec3 origin;
    zkMat3 axis;
    EXPECT_TRUE(eyes->GetSoundOrigin(origin, axis));
    EXPECT_EQ(origin, zkVec3(0, 0, 40));
    EXPECT_EQ(axis, mat3Identity);

    HurtProbe* jointed = SpawnHurt({{"name", "jointed"}, {"sound_bone", "head"}, {"offsetModel", "0 0 3"}});
    // The turn sets the view axis apart from the joint's own axis. It must show in the returned
    // axis only: the expected origin is the joint's position without any rotation by it.
    jointed->SetAxis(zkAngles(0, 45, 0).ToMat3());
    zkVec3 head;
    zkMat3 headAxis;
    ASSERT_TRUE(jointed->GetAnimator()->GetJointTransform(Joint(jointed, "head"), gameLocal.time, head, headAxis));
    EXPECT_TRUE(jointed->GetSoundOrigin(origin, axis));
    EXPECT_EQ(origin, head + zkVec3(0, 0, 3)) << "the joint in model space, moved by the model offset";
    EXPECT_EQ(axis, jointed->GetAxis()) << "not the joint's axis";
}

TEST_F(HurtWorld, TheRenderViewLooksFromTheEyesAlongTheViewAxis) {
    HurtProbe* actor = SpawnHurt({{"eye_height", "40"}});
    // Any yaw other than 0 will do: it makes a view left at the identity axis fail.
    actor->SetAxis(zkAngles(0, 30, 0).ToMat3());
    const renderViewParms_t* view = actor->GetRenderView();
    EXPECT_EQ(view->viewOrigin, actor->GetEyePosition());
    EXPECT_EQ(view->viewAxis, actor->GetAxis());
}

// Static physics without gravity.
class FloatingPhysics : public zkPhysics_Static {
public:
    // A zero vector has no direction, so "against gravity" yields no up for the eyes.
    const zkVec3& GetGravityNormal() const override { return vec3Zero; }
};

TEST_F(HurtWorld, WithoutGravityTheEyeOffsetFollowsThePhysicsUpAxis) {
    HurtProbe* actor = SpawnHurt({{"eye_height", "40"}});
    FloatingPhysics floating;
    floating.SetOrigin(zkVec3(10, 20, 30));
    // A roll of 90 tips the up axis away from world z, so an offset that simply went along z would
    // fail.
    floating.SetAxis(zkAngles(0, 0, 90).ToMat3());
    actor->SetPhysics(&floating);
    const zkVec3 eyePosition = actor->GetEyePosition();
    const zkVec3 eyeOffset = actor->GetEyeOffset();
    // The physics object lives on this test's stack, so it is detached from the actor before it
    // goes away. Both eye values are read beforehand because they depend on it.
    actor->SetPhysics(nullptr);
    floating.SetSelf(nullptr);
    // The position and the offset part ways here: 40 times a zero normal adds nothing to the
    // origin, while the offset still has its full length along the physics' up axis.
    EXPECT_EQ(eyePosition, zkVec3(10, 20, 30));
    const zkVec3 up = zkAngles(0, 0, 90).ToMat3()[2] * 40.0f;
    EXPECT_LT((eyeOffset - up).Length(), 1e-4f) << eyeOffset.ToString(3);
}

TEST_F(HurtWorld, WithoutNavigationTheActorIsInNoArea) {
    HurtProbe* actor = SpawnHurt({{"origin", "-100 32 30"}});
    // Neither starting value is a possible answer, so the checks show that the call wrote both.
    zkVec3 position(1, 2, 3);
    int area = -1;
    actor->GetAASLocation(nullptr, position, area);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(position, actor->GetPhysics()->GetOrigin()) << "no floor within reach";
}

// ---- enemies ----

class Enemies : public HurtWorld {
protected:
    // The target and enemies named enemy0.. linked in order, with the given healths and x positions.
    void Hunt(const std::vector<std::pair<int, float>>& healthAndX) {
        // The target's name is fixed and the vector is only appended to, so a test calls this
        // once.
        target = SpawnHurt({{"name", "target"}});
        for (size_t i = 0; i < healthAndX.size(); i++) {
            HurtProbe* enemy = SpawnHurt({{"name", "enemy" + std::to_string(i)},
                                          {"origin", FormatTemp("%f 32 8", healthAndX[i].second)}});
            enemy->health = healthAndX[i].first;
            // Appending keeps the list in the order of the vector, so enemies[i] is also the i-th
            // in the list; the tie checks rely on that.
            enemy->EnemyNode().AddToEnd(target->EnemyList());
            enemies.push_back(enemy);
        }
    }

    // The event's answer: the returned entity number is one above the slot, 0 for none.
    zkEntity* NextEnemy(zkEntity* from) {
        // The argument may be null, as scripts pass it.
        const zkEventArg arg('E', reinterpret_cast<intptr_t>(from));
        target->ProcessEventArgs(Event("nextEnemy"), 1, &arg);
        // The entity in slot 0 comes back as 1, which keeps it apart from the 0 that means none.
        const int returned = *gameLocal.program.GetReturnDef()->value.intPtr;
        return returned > 0 ? gameLocal.entities[returned - 1] : nullptr;
    }

    HurtProbe* target = nullptr;
    std::vector<HurtProbe*> enemies;
};

TEST_F(Enemies, TheHealthiestAndClosestVisibleEnemyWinAndTheFirstWinsTies) {
    // The two healths of 80 make the tie once the 90 is hidden. The point at x -225 is 25 from
    // both -200 and -250. The point at x -490 is 10 from the hidden enemy at -500, but the answer
    // is the one at -300, 190 away.
    Hunt({{50, -300}, {80, -200}, {80, -250}, {90, -500}});
    EXPECT_EQ(target->GetHealthiestEnemy(), enemies[3]);
    enemies[3]->Hide();
    EXPECT_EQ(target->GetHealthiestEnemy(), enemies[1]) << "ties go to the first";
    EXPECT_EQ(target->ClosestEnemyToPoint(zkVec3(-225, 32, 8)), enemies[1]) << "ties go to the first";
    EXPECT_EQ(target->ClosestEnemyToPoint(zkVec3(-490, 32, 8)), enemies[0]) << "the hidden one does not count";
    // Hiding does not unlink them, so the null answers below come from a list that still has four
    // entries.
    for (HurtProbe* enemy : enemies) {
        enemy->Hide();
    }
    EXPECT_EQ(target->GetHealthiestEnemy(), nullptr);
    EXPECT_EQ(target->ClosestEnemyToPoint(zkVec3(0, 0, 0)), nullptr);
}

TEST_F(Enemies, NextEnemyReturnsAVisibleGivenEnemyElseTheNextVisibleOne) {
    Hunt({{50, -300}, {60, -200}, {70, -250}});
    EXPECT_EQ(NextEnemy(nullptr), enemies[0]);
    EXPECT_EQ(NextEnemy(target), enemies[0]) << "the target itself starts at the first";
    EXPECT_EQ(NextEnemy(enemies[1]), enemies[1]);
    enemies[1]->Hide();
    // A hidden enemy keeps its place in the list, so the search can go on from it.
    EXPECT_EQ(NextEnemy(enemies[1]), enemies[2]);
    enemies[2]->Hide();
    // The search stops at the end of the list and does not wrap round to the first enemy, which is
    // still visible.
    EXPECT_EQ(NextEnemy(enemies[1]), nullptr);
}

TEST_F(Enemies, TheEnemyEventsCountOnlyVisibleEnemies) {
    Hunt({{50, -300}, {60, -200}});
    const auto returnedEntity = [] {
        const int returned = *gameLocal.program.GetReturnDef()->value.intPtr;
        return returned > 0 ? gameLocal.entities[returned - 1] : nullptr;
    };
    target->ProcessEvent(Event("hasEnemies"));
    EXPECT_EQ(ReturnedFloat(), 1.0f);
    // x -290 is 10 from the first enemy and 90 from the second, so the second can only win once
    // the first is hidden.
    target->ProcessEvent(Event("closestEnemyToPoint"), zkVec3(-290, 32, 8));
    EXPECT_EQ(returnedEntity(), enemies[0]);

    enemies[0]->Hide();
    target->ProcessEvent(Event("closestEnemyToPoint"), zkVec3(-290, 32, 8));
    EXPECT_EQ(returnedEntity(), enemies[1]);
    target->ProcessEvent(Event("hasEnemies"));
    EXPECT_EQ(ReturnedFloat(), 1.0f);

    enemies[1]->Hide();
    target->ProcessEvent(Event("hasEnemies"));
    EXPECT_EQ(ReturnedFloat(), 0.0f) << "hidden enemies are no enemies";
    target->ProcessEvent(Event("closestEnemyToPoint"), zkVec3(-290, 32, 8));
    EXPECT_EQ(returnedEntity(), nullptr);
}

TEST_F(Enemies, NextEnemyRefusesNonActorsAndStrangers) {
    Hunt({{50, -300}});
    // This one is an actor but was never linked into the target's list, whereas the rock is no
    // actor at all; each must fail with its own message.
    HurtProbe* stranger = SpawnHurt({{"name", "stranger"}});
    const struct {
        zkEntity* from;
        const char* error;
    } cases[] = {
        {SpawnPlain("rock"), "'rock' cannot be an enemy"},
        {stranger, "'stranger' is not in 'target' enemy list"},
    };
    for (const auto& c : cases) {
        try {
            NextEnemy(c.from);
            ADD_FAILURE() << c.error;
        } catch (const zkException& error) {
            // Searching for the text instead of comparing it whole allows the exception to carry
            // more around it.
            EXPECT_NE(std::string(error.error).find(c.error), std::string::npos) << error.error;
        }
    }
}

}  // namespace
