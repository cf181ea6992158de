// Moving and turning entities onto the joints of animated entities, and the
// errors a bad joint move stops with.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/math/Angles.h"
#include "framework/decl/types/DeclFX.h"
#include "game/entity/AnimatedEntity.h"
#include "game/entity/EntityFx.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "game/world/Light.h"
#include "game/gamesys/Event.h"
#include "game/specific/entity/FxInfo.h"
#include "tests/support/TestHost.h"

namespace animtest {
namespace {

constexpr float EPSILON = 1e-3f;

const char* const FIGURE_DEF =
    "{ mesh models/figure.md5mesh\n"
    "  anim walk models/walk.md5anim\n"
    "}";

bool Near(const zkVec3& a, const zkVec3& b) { return (a - b).Length() < EPSILON; }

class EntityJointsTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec walk = MakeTwelveJointAnim(25, 0.0f, 32.0f);
        AddMesh("models/figure.md5mesh", walk.joints);
        AddAnimFile("models/walk.md5anim", walk);
        animDecls.AddModelDef("figure", FIGURE_DEF);
        StartTinyMap();
        gameLocal.time = 100;
        master = Figure("master", zkVec3(100.0f, 20.0f, 0.0f), 45.0f);
        joint = master->animator.GetJointName(5);
    }
    static zkAnimatedEntity* Figure(const char* name, const zkVec3& origin, float yaw) {
        zkDict args;
        args.Set("model", "figure");
        args.Set("name", name);
        args.Set("spawnclass", "zkAnimatedEntity");
        auto* ent = static_cast<zkAnimatedEntity*>(gameLocal.SpawnEntityType(zkAnimatedEntity::Type, &args));
        ent->SetOrigin(origin);
        ent->SetAxis(zkAngles(0.0f, yaw, 0.0f).ToMat3());
        return ent;
    }
    static zkVec3 JointInWorld(zkAnimatedEntity* ent, const char* name) {
        zkVec3 offset;
        zkMat3 axis;
        ent->animator.GetJointTransform(ent->animator.GetJointHandle(name), gameLocal.time, offset, axis);
        return ent->GetOrigin() + offset * ent->GetAxis();
    }
    std::string ErrorOf(const std::function<void()>& move) {
        TestHost().common.Clear();
        EXPECT_THROW(move(), zkException);
        return Output();
    }

    // An entity bound to the master by its spawn keys, once its spawn bind has run.
    static zkEntity* SpawnBound(const char* name, std::initializer_list<std::pair<const char*, const char*>> keys) {
        zkDict args;
        args.Set("classname", "light");
        args.Set("name", name);
        args.Set("bind", "master");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        zkEvent::ServiceEvents();
        return ent;
    }

    zkAnimatedEntity* master = nullptr;
    const char* joint = nullptr;
};

TEST_F(EntityJointsTest, WeightsPickWhichAxesMoveOntoTheJoint) {
    zkEntity* mover = SpawnNamed("mover");
    mover->SetOrigin(zkVec3(5.0f, 6.0f, 7.0f));
    const zkMat3 axisBefore = mover->GetAxis();
    mover->MoveToJointWeighted(master, joint, zkVec3(1.0f, 0.0f, 1.0f));
    const zkVec3 target = JointInWorld(master, joint);
    EXPECT_TRUE(Near(mover->GetOrigin(), zkVec3(target.x, 6.0f, target.z)));
    EXPECT_EQ(mover->GetAxis()[0], axisBefore[0]) << "the axis stays";
    mover->MoveToJointWeighted(master, joint, zkVec3(0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(mover->GetOrigin().y, 0.5f * 6.0f + 0.5f * target.y, EPSILON);
}

TEST_F(EntityJointsTest, AJointMovedOntoAnotherSitsTheOffsetBelowItWhateverTheTurn) {
    zkAnimatedEntity* own = Figure("own", zkVec3(-40.0f, 0.0f, 10.0f), 130.0f);
    const char* ownJoint = own->animator.GetJointName(7);
    own->MoveJointToJointOffset(ownJoint, master, joint, zkVec3(0.0f, 0.0f, 8.0f));
    EXPECT_TRUE(Near(JointInWorld(own, ownJoint), JointInWorld(master, joint) - zkVec3(0.0f, 0.0f, 8.0f)));
    own->MoveJointToJoint(ownJoint, master, joint);
    EXPECT_TRUE(Near(JointInWorld(own, ownJoint), JointInWorld(master, joint)));
}

TEST_F(EntityJointsTest, AligningTakesTheJointsAxisInTheWorld) {
    zkEntity* mover = SpawnNamed("mover");
    mover->SetOrigin(zkVec3(1.0f, 2.0f, 3.0f));
    mover->AlignToJoint(master, joint);
    zkVec3 offset;
    zkMat3 axis;
    master->animator.GetJointTransform(master->animator.GetJointHandle(joint), gameLocal.time, offset, axis);
    const zkMat3 expected = axis * master->GetAxis();
    for (int r = 0; r < 3; r++) {
        EXPECT_TRUE(Near(mover->GetAxis()[r], expected[r])) << r;
    }
    EXPECT_EQ(mover->GetOrigin(), zkVec3(1.0f, 2.0f, 3.0f));
}

TEST_F(EntityJointsTest, BadMovesStopWithTheirOwnMessagesAndMoveNothing) {
    zkEntity* plain = SpawnNamed("plain");
    plain->spawnArgs.Set("spawnclass", "zkLight");
    plain->SetOrigin(zkVec3(9.0f, 9.0f, 9.0f));
    const char* const missing = "no_such_joint";
    const struct {
        std::function<void()> move;
        const char* message;
    } cases[] = {
        {[&] { master->MoveToJointWeighted(master, joint, zkVec3(1, 1, 1)); }, "Tried to move an object to itself."},
        {[&] { master->AlignToJoint(master, joint); }, "Tried to align an object to itself."},
        {[&] { master->MoveToJointWeighted(plain, joint, zkVec3(1, 1, 1)); },
         "Tried to move master (zkAnimatedEntity) to a joint on non animated entity plain (zkLight)\n"},
        {[&] { master->AlignToJoint(plain, joint); },
         "Tried to align master (zkAnimatedEntity) to a joint on non animated entity plain (zkLight)\n"},
        {[&] { plain->MoveJointToJoint(joint, master, joint); },
         "Tried to move via a joint from a non animated entity plain (zkLight) to\n"},
        {[&] { plain->MoveToJointWeighted(master, missing, zkVec3(1, 1, 1)); }, "Bone  'no_such_joint' not found."},
        {[&] { master->MoveJointToJoint(joint, Figure("other", vec3Zero, 0.0f), missing); },
         "Bone 'no_such_joint'  not found."},
        {[&] { master->MoveJointToJoint(missing, Figure("other2", vec3Zero, 0.0f), joint); },
         "Bone 'no_such_joint' not  found."},
        {[&] { plain->AlignToJoint(master, missing); }, "Bone  'no_such_joint'  not found."},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ErrorOf(c.move).find(c.message), std::string::npos) << c.message;
    }
    EXPECT_EQ(plain->GetOrigin(), zkVec3(9.0f, 9.0f, 9.0f));
}

// An effect bound to a joint by its description starts on that joint, wherever it was spawned.
TEST_F(EntityJointsTest, AnEffectBoundToAJointIsMovedOntoItFirst) {
    animDecls.AddDefinitions("entityDef func_fx { \"spawnclass\" \"wqEntityFx\" }\n");
    wqFxInfo info;
    info.SetBindEntity(master);
    info.SetBindJoint(joint);
    zkEntity* fx = master->SpawnFx("fx/none", zkVec3(-300.0f, 40.0f, 12.0f), mat3Identity, &info, false);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(Near(fx->GetOrigin(), JointInWorld(master, joint)));
    EXPECT_EQ(fx->GetBindMaster(), master);
    EXPECT_EQ(fx->GetBindJoint(), master->animator.GetJointHandle(joint));
}

// An effect whose declaration names a joint starts bound to that joint, also when it is started bound to the
// entity, as frame commands and the "startFx" event start theirs; on an entity without a skeleton it starts at
// the entity.
TEST_F(EntityJointsTest, AnEffectDeclaredOnAJointStaysOnTheJointWhenStartedBound) {
    NamedDeclBase base("fx/on_joint", DECL_FX, 0, false);
    zkDeclFX decl;
    decl.base = &base;
    const std::string text =
        std::string("fx fx/on_joint { bindto \"") + joint + "\" { delay 0 duration 1 sound \"snd_test_hum\" } }";
    ASSERT_TRUE(decl.Parse(text.c_str(), static_cast<int>(text.size())));
    animDecls.effects["fx/on_joint"] = &decl;
    for (const bool bind : {true, false}) {
        zkEntityFx* fx = zkEntityFx::StartFx("fx/on_joint", nullptr, nullptr, master, bind);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->GetBindMaster(), master) << bind;
        EXPECT_EQ(fx->GetBindJoint(), master->animator.GetJointHandle(joint)) << bind;
        EXPECT_TRUE(Near(fx->GetOrigin(), JointInWorld(master, joint))) << bind;
        delete fx;
    }
    zkDict args;
    args.Set("classname", "light");
    args.Set("name", "unjointed");
    args.Set("origin", "-50 10 4");
    zkEntity* lamp = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &lamp));
    zkEntityFx* fx = zkEntityFx::StartFx("fx/on_joint", nullptr, nullptr, lamp, true);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->GetBindMaster(), lamp) << "without a skeleton: bound to the entity";
    EXPECT_EQ(fx->GetBindJoint(), -1);
    EXPECT_TRUE(Near(fx->GetOrigin(), lamp->GetOrigin())) << "at the entity, not at the world's origin";
    delete fx;
    animDecls.effects.clear();
}

// A spawn bind moves the entity onto one joint, turns it to another's axis, then binds it to a
// third, in that order.
TEST_F(EntityJointsTest, ASpawnBindMovesAlignsThenBindsToItsJoints) {
    const char* head = master->animator.GetJointName(5);
    const char* hand = master->animator.GetJointName(7);
    zkEntity* rider = SpawnBound("rider", {{"moveToJoint", head}, {"alignToJoint", hand}, {"bindToJoint", head}});
    EXPECT_TRUE(Near(rider->GetOrigin(), JointInWorld(master, head)));
    zkVec3 offset;
    zkMat3 axis;
    master->animator.GetJointTransform(master->animator.GetJointHandle(hand), gameLocal.time, offset, axis);
    const zkMat3 expected = axis * master->GetAxis();
    for (int r = 0; r < 3; r++) {
        EXPECT_TRUE(Near(rider->GetAxis()[r], expected[r])) << r;
    }
    EXPECT_EQ(rider->GetBindMaster(), master);
    EXPECT_EQ(rider->GetBindJoint(), master->animator.GetJointHandle(head));
}

// A joint bind to a joint the master lacks, or in a bind anim it lacks, stops the map; a bind
// anim it has poses the master in that anim's first frame and rebuilds its frame afterwards.
TEST_F(EntityJointsTest, ASpawnBindToAMissingJointOrBindAnimIsAGameError) {
    const struct {
        const char* name;
        const char* bindAnim;
        const char* joint;
        const char* message;
    } cases[] = {
        {"lost", nullptr, "no_such_joint", "Joint 'no_such_joint' not found for bind on 'lost'"},
        {"unposed", "no_such_anim", joint, "Anim 'no_such_anim' not found for bind on 'unposed'"},
    };
    for (const auto& c : cases) {
        if (c.bindAnim != nullptr) {
            master->spawnArgs.Set("bindanim", c.bindAnim);
        }
        EXPECT_NE(ErrorOf([&] { SpawnBound(c.name, {{"bindToJoint", c.joint}}); }).find(c.message),
                  std::string::npos)
            << c.message;
        EXPECT_EQ(gameLocal.FindEntity(c.name)->GetBindMaster(), nullptr) << c.name;
    }
    master->spawnArgs.Set("bindanim", "walk");
    master->animator.ClearForceUpdate();
    zkEntity* rider = SpawnBound("posed", {{"bindToJoint", joint}});
    EXPECT_EQ(rider->GetBindMaster(), master);
    EXPECT_TRUE(master->animator.ForceUpdateSet()) << "the master's own frame comes back next time";
}

// A map whose bind key names no entity leaves the entity where it is, unbound
// and without a word, even when it also asks for a joint.
TEST_F(EntityJointsTest, ASpawnBindToAMasterThatIsNotThereDoesNothingQuietly) {
    TestHost().common.Clear();
    TestHost().common.warnings.clear();
    zkEntity* stray = SpawnBound("stray", {{"bind", "nobody"}, {"bindToJoint", joint}});
    EXPECT_EQ(stray->GetBindMaster(), nullptr);
    EXPECT_EQ(stray->GetTeamMaster(), nullptr);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_EQ(Output(), "");
}

// A script bind to a joint the master lacks binds plainly with a warning; a
// master without a skeleton warns and leaves the entity unbound, its earlier
// bind gone too; a negative body still binds to that body after its warning.
TEST_F(EntityJointsTest, JointAndBodyBindsThatCannotBeMetWarnAndBindAsFarAsTheyCan) {
    zkEntity* plain = SpawnNamed("plain");
    zkEntity* rider = SpawnNamed("rider");
    const struct {
        const char* what;
        std::function<void()> bind;
        zkEntity* master;
        int joint;
        int body;
        const char* warning;
    } cases[] = {
        {"a master without a skeleton", [&] { rider->BindToJoint(plain, joint, true); }, nullptr, -1, -1,
         "zkEntity::BindToJoint: entity 'plain' cannot support skeletal models."},
        {"a joint the master lacks", [&] { rider->BindToJoint(master, "no_such_joint", true); }, master, -1, -1,
         "zkEntity::BindToJoint: joint 'no_such_joint' not found on entity 'master'."},
        {"a negative body", [&] { rider->BindToBody(master, -2, true); }, master, -1, -2,
         "zkEntity::BindToBody: body '-2' not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rider->BindToJoint(master, joint, true);
        ASSERT_EQ(rider->GetBindMaster(), master);
        TestHost().common.warnings.clear();
        c.bind();
        EXPECT_EQ(rider->GetBindMaster(), c.master);
        if (c.master != nullptr) {
            EXPECT_EQ(rider->GetBindJoint(), c.joint);
            EXPECT_EQ(rider->GetBindBody(), c.body);
        }
        ASSERT_EQ(TestHost().common.warnings.size(), 1u);
        EXPECT_NE(TestHost().common.warnings[0].find(c.warning), std::string::npos) << TestHost().common.warnings[0];
    }
}

// A snapshot may name a joint the master's model does not have (nine bits reach joint 511): the
// bind keeps the number it was sent, and the entity follows the master itself, not an undefined
// transform, until a joint of that number exists.
TEST_F(EntityJointsTest, ASnapshotBindToAJointTheMasterLacksFollowsTheMaster) {
    zkEntity* rider = SpawnNamed("rider");
    const zkVec3 start = rider->GetOrigin();
    SnapshotBuffer word;
    word.Writing().WriteBits(master->entityNumber | 1 << 13 | 300 << 15, 24);
    rider->ReadBindFromSnapshot(word.Reading());
    ASSERT_EQ(rider->GetBindMaster(), master);
    EXPECT_EQ(rider->GetBindJoint(), 300);
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    master->ComputeRenderTransform(masterOrigin, masterAxis);
    zkVec3 origin;
    zkMat3 axis;
    EXPECT_TRUE(rider->GetMasterTransform(origin, axis));
    EXPECT_TRUE(Near(origin, masterOrigin));
    for (int r = 0; r < 3; r++) {
        EXPECT_TRUE(Near(axis[r], masterAxis[r])) << r;
    }
    master->SetOrigin(master->GetOrigin() + zkVec3(0.0f, 0.0f, 16.0f));
    rider->GetPhysics()->Evaluate(16, gameLocal.time + 16);
    EXPECT_TRUE(Near(rider->GetPhysics()->GetOrigin(), start + zkVec3(0.0f, 0.0f, 16.0f)));
}

}  // namespace
}  // namespace animtest
