// The animated entity: its model from a model definition or a plain render
// model, joints in world space and in any anim, animation servicing, and
// the damage-effect event a server sends it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "game/entity/AnimatedEntity.h"
#include "game/entity/EntitySpawnKeys.h"
#include "game/anim/Animator.h"
#include "game/gamesys/Event.h"
#include "game/anim/Anim.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// An animated entity that drives its channels through its animator, as the game's animated entities do.
class ChannelProbe : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(ChannelProbe)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Gives the same animator for every channel number. This is what lets the channel lookups work
    // on the probe, while a plain zkAnimatedEntity answers that it has no channel.
    zkAnimator* GetChannelAnimator(int) override { return &animator; }
};

}  // namespace

ZK_CLASS_DECLARATION(zkAnimatedEntity, ChannelProbe)
ZK_END_CLASS

namespace animtest {
namespace {

constexpr float EPSILON = 1e-3f;

// "idle" leads to "gesture", which has the number 3, while "walk" leads to "nowhere", which has no
// number. The channel test needs both, and an anim the definition does not mention.
const char* const FIGURE_DEF =
    "{ mesh models/figure.md5mesh\n"
    "  anim walk models/walk.md5anim\n"
    "  anim idle models/idle.md5anim\n"
    "  channel2num gesture 3\n"
    "  channel4anim idle gesture\n"
    "  channel4anim walk nowhere\n"
    "}";

// Entity definitions have indexes; every type counts as holding plenty of declarations.
class IndexedDecls : public AnimDecls {
public:
    // Sets the upper bound for declaration indexes: in the damage-effect test the index 9999 lies
    // beyond 64 and is refused, while the bullet's own index has to lie below it.
    int GetNumDecls(zkDeclType) override { return 64; }
};

bool Near(const zkVec3& a, const zkVec3& b) { return (a - b).Length() < EPSILON; }

class AnimatedEntityTest : public AnimTest {
protected:
    // Points the global declManager at decls2 before anything is looked up or spawned.
    // "models/crate" is added without joints to serve as the plain render model. The final check
    // on 12 joints matters because the tests use fixed joint numbers and treat 12 as the first one
    // out of range.
    void SetUp() override {
        AnimTest::SetUp();
        declManager = &decls2;
        decls2.AddDefinitions(ReadTestData("game/def/test.def"));
        decls2.AddDefinitions(ReadTestData("game/def/damage.def"));
        const AnimSpec walk = MakeTwelveJointAnim(25, 0.0f, 32.0f);
        AddMesh("models/figure.md5mesh", walk.joints);
        AddMesh("models/crate", {});
        AddAnimFile("models/walk.md5anim", walk);
        AddAnimFile("models/idle.md5anim", MakeTwelveJointAnim(25, 2.0f, 0.0f));
        decls2.AddModelDef("figure", FIGURE_DEF);
        StartTinyMap();
        ent = Spawn("figure");
        ASSERT_EQ(ent->GetRenderEntity()->numJoints, 12);
    }
    // decls2 is a member of this fixture, so the global pointer has to go back to animDecls before
    // the fixture is destroyed.
    void TearDown() override {
        decls2.modelDefs.clear();
        declManager = &animDecls;
        AnimTest::TearDown();
    }
    // Spawns by type with nothing but a model key, so no entity definition is involved. The cast
    // matches the type that is passed.
    static zkAnimatedEntity* Spawn(const char* model) {
        zkDict args;
        args.Set("model", model);
        return static_cast<zkAnimatedEntity*>(gameLocal.SpawnEntityType(zkAnimatedEntity::Type, &args));
    }
    // Walks the linked list of effects on the entity. The tests set its head to null before each
    // case, so the count covers that case alone.
    int SmokeCount() const {
        int count = 0;
        for (auto* effect = ent->damageEffects; effect != nullptr; effect = effect->next) {
            count++;
        }
        return count;
    }

    IndexedDecls decls2;
    zkAnimatedEntity* ent = nullptr;
};

TEST_F(AnimatedEntityTest, AModelDefinitionGivesJointsAndTheCallbackAndKeepsAChosenSkin) {
    // Any distinct address will do as a skin here. It is only stored and compared, and must never
    // be read as a zkDeclSkin.
    const auto* skin = reinterpret_cast<const zkDeclSkin*>(&decls2);
    ent->SetSkin(skin);
    ent->SetModel("figure");
    const renderEntity_t* render = ent->GetRenderEntity();
    EXPECT_EQ(render->skinOverride, skin);
    EXPECT_EQ(render->modelCallback, &zkEntity::ModelCallback);
    EXPECT_EQ(render->numJoints, ent->animator.NumJoints());
    EXPECT_NE(render->joints, nullptr);
    EXPECT_EQ(ent->GetAnimator(), &ent->animator);
}

// The spawn-key reader picks a model definition's mesh and skin before a
// render model of the same name, and falls back to that render model when
// the definition has no mesh.
TEST_F(AnimatedEntityTest, SpawnKeysTakeADefinitionsMeshAndSkinBeforeARenderModel) {
    decls2.skins["skins/definition"] = 1;
    decls2.skins["skins/chosen"] = 2;
    decls2.AddModelDef("skinned", "{ mesh models/figure.md5mesh\n  skin skins/definition\n}");
    decls2.AddModelDef("meshless", "{ skin skins/definition\n}");
    // These render models carry the same names as the two definitions. That makes the order of
    // lookup visible: "skinned" must give the definition's mesh, while "meshless" must give the
    // render model and still take the definition's skin.
    AddMesh("skinned", {});
    AddMesh("meshless", {});
    const zkRenderModel* figureMesh = models.FindModel("models/figure.md5mesh");
    const zkDeclSkin* definitionSkin = decls2.FindSkin("skins/definition", true);
    const zkDeclSkin* chosenSkin = decls2.FindSkin("skins/chosen", true);
    struct Case {
        const char* label;
        const char* model;
        const char* skin;
        const zkRenderModel* expectedModel;
        const zkDeclSkin* expectedSkin;
    };
    const Case cases[] = {
        {"the definition's mesh and skin", "skinned", "", figureMesh, definitionSkin},
        {"a skin key wins over the definition's", "skinned", "skins/chosen", figureMesh, chosenSkin},
        {"a definition without a mesh falls back to the render model", "meshless", "", models.FindModel("meshless"),
         definitionSkin},
        {"a plain render model has no skin", "models/crate", "", models.FindModel("models/crate"), nullptr},
        {"a name that is nothing gives no model", "nothing", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        zkDict args;
        args.Set("model", c.model);
        args.Set("skin", c.skin);
        renderEntity_t render;
        SpawnArgsToRenderEntity(args, render);
        EXPECT_EQ(render.hModel, c.expectedModel) << c.label;
        EXPECT_EQ(render.skinOverride, c.expectedSkin) << c.label;
        // Without a model there is nothing to take bounds from, so both corners must be zero.
        if (c.expectedModel == nullptr) {
            EXPECT_EQ(render.bounds.min, vec3Zero) << c.label;
            EXPECT_EQ(render.bounds.max, vec3Zero) << c.label;
        }
    }
}

TEST_F(AnimatedEntityTest, APlainModelDropsJointBindsButKeepsOriginBinds) {
    zkEntity* onJoint = SpawnNamed("onJoint");
    zkEntity* onOrigin = SpawnNamed("onOrigin");
    // Bound by the name of joint 3, while the other entity is bound to the entity itself. Both
    // have the same master, so only the kind of bind can explain the different outcome.
    onJoint->BindToJoint(ent, ent->animator.GetJointName(3), true);
    onOrigin->Bind(ent, true);
    ASSERT_EQ(onJoint->GetBindMaster(), ent);

    // The new model has no joints, so a bind to joint 3 no longer has anything to follow and is
    // dropped. A bind to the origin does not depend on joints and stays.
    ent->SetModel("models/crate");
    EXPECT_EQ(onJoint->GetBindMaster(), nullptr);
    EXPECT_EQ(onOrigin->GetBindMaster(), ent);
    const renderEntity_t* render = ent->GetRenderEntity();
    EXPECT_EQ(render->numJoints, 0);
    EXPECT_EQ(render->modelCallback, nullptr);
    EXPECT_NE(render->hModel, nullptr);
    zkVec3 origin;
    zkMat3 axis;
    EXPECT_FALSE(ent->GetJointWorldTransformAt(3, gameLocal.time, origin, axis));
}

TEST_F(AnimatedEntityTest, JointsInWorldSpaceFollowTheEntity) {
    gameLocal.time = 200;
    ent->SetOrigin(zkVec3(100.0f, 50.0f, 0.0f));
    ent->SetAxis(zkAngles(0.0f, 90.0f, 0.0f).ToMat3());
    ent->animator.PlayAnim(ANIMCHANNEL_ALL, 1, 0, 0);
    zkVec3 local;
    zkMat3 localAxis;
    ASSERT_TRUE(ent->animator.GetJointTransform(5, 200, local, localAxis));
    zkVec3 world;
    zkMat3 worldAxis;
    // The entity's axis is applied before its origin is added. With the entity at (100, 50, 0) and
    // a yaw of 90, a joint at (10, 4, 5) in the model lands at (96, 60, 5) in the world.
    ASSERT_TRUE(ent->GetJointWorldTransformAt(5, 200, world, worldAxis));
    // A quarter turn about z: model x becomes world y.
    EXPECT_TRUE(Near(world, zkVec3(100.0f - local.y, 50.0f + local.x, local.z)));
    EXPECT_TRUE(Near(worldAxis[0], localAxis[0] * ent->GetAxis()));

    zkVec3 untouched(7.0f, 7.0f, 7.0f);
    // With 12 joints the valid numbers are 0 to 11, so both 99 and -1 are refused.
    EXPECT_FALSE(ent->GetJointWorldTransformAt(99, 200, untouched, worldAxis));
    EXPECT_FALSE(ent->GetJointWorldTransformAt(-1, 200, untouched, worldAxis));
}

TEST_F(AnimatedEntityTest, AJointInAnyAnimMatchesWhatTheAnimatorPlays) {
    gameLocal.time = 300;
    const int idle = ent->animator.GetAnim("idle");
    // The anim starts at time 100 and is sampled at 300, so it has played for 200 milliseconds.
    // That is the anim time asked for below, and it is what makes the two results comparable.
    ent->animator.PlayAnim(ANIMCHANNEL_ALL, idle, 100, 0);
    zkVec3 played;
    zkMat3 playedAxis;
    ASSERT_TRUE(ent->animator.GetJointTransform(6, 300, played, playedAxis));
    zkVec3 asked;
    zkMat3 askedAxis;
    ASSERT_TRUE(ent->GetJointTransformForAnim(6, idle, 200, asked, askedAxis));
    EXPECT_TRUE(Near(asked, played));
    for (int r = 0; r < 3; r++) {
        EXPECT_TRUE(Near(askedAxis[r], playedAxis[r])) << r;
    }
    const int numJoints = ent->animator.NumJoints();
    // The joint count is itself the first number out of range. Anim 0 stands for no anim, so it
    // fails even with a valid joint.
    EXPECT_FALSE(ent->GetJointTransformForAnim(numJoints, idle, 200, asked, askedAxis));
    EXPECT_FALSE(ent->GetJointTransformForAnim(-1, idle, 200, asked, askedAxis));
    EXPECT_FALSE(ent->GetJointTransformForAnim(0, 0, 200, asked, askedAxis)) << "no anim";
}

TEST_F(AnimatedEntityTest, AHiddenEntityMovesItsBoundsWithTheAnimation) {
    gameLocal.previousTime = 0;
    gameLocal.time = 16;
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, ent->animator.GetAnim("walk"), 0, 0);
    ent->Hide();
    // The first update at time 16 gives the bounds to compare with. They are copied by value,
    // because the next update changes the render entity in place.
    ent->UpdateAnimation();
    const zkBounds before = ent->GetRenderEntity()->bounds;
    gameLocal.previousTime = 16;
    gameLocal.time = 500;
    ent->UpdateAnimation();
    EXPECT_NE(ent->GetRenderEntity()->bounds.max.x, before.max.x) << "the walk moves the origin joint along x";
}

TEST_F(AnimatedEntityTest, ChannelsForAnimsComeFromTheModelDefinition) {
    zkDict args;
    args.Set("model", "figure");
    auto* probe = static_cast<ChannelProbe*>(gameLocal.SpawnEntityType(ChannelProbe::Type, &args));
    EXPECT_STREQ(probe->GetChannelNameForAnim("idle"), "gesture");
    EXPECT_EQ(probe->GetChannelForAnim("idle"), 3);
    // The number 0 covers both a channel name without a number and an anim with no channel at all.
    // GetChannelNameForAnim tells the second case apart by returning null, and an unknown channel
    // name gives -1 from GetChannelByName.
    EXPECT_EQ(probe->GetChannelForAnim("walk"), 0) << "a channel name with no number";
    EXPECT_EQ(probe->GetChannelNameForAnim("run"), nullptr);
    EXPECT_EQ(probe->GetChannelForAnim("run"), 0);
    EXPECT_EQ(probe->GetChannelByName("nothing"), -1);
    // Without a channel animator every entity answers "none".
    EXPECT_EQ(ent->GetChannelNameForAnim("idle"), nullptr);
    EXPECT_EQ(ent->GetChannelByName("gesture"), -1);
    EXPECT_FALSE(ent->UpdateAnimationFrame(ent->GetRenderEntity(), nullptr));

    gameLocal.time = 40;
    probe->animator.PlayAnim(ANIMCHANNEL_ALL, 1, 0, 0);
    EXPECT_TRUE(probe->UpdateAnimationFrame(probe->GetRenderEntity(), nullptr)) << "the frame is built";
    gameLocal.cinematicActive = true;
    gameLocal.cinematicSkipRequested = true;
    // Time moves on so that the refusal comes from the skipped cinematic and cannot be explained
    // by a frame already built for time 40. The two flags are global and are put back afterwards.
    gameLocal.time = 80;
    EXPECT_FALSE(probe->UpdateAnimationFrame(probe->GetRenderEntity(), nullptr)) << "a cinematic being skipped";
    gameLocal.cinematicActive = false;
    gameLocal.cinematicSkipRequested = false;
}

TEST_F(AnimatedEntityTest, ScriptEventsModifyAndReportJoints) {
    gameLocal.time = 100;
    const zkVec3 pos(1.0f, 2.0f, 3.0f);
    const zkEventArg posArgs[] = {zkEventArg(5), zkEventArg(static_cast<int>(JMOD_WORLD)), zkEventArg(pos)};
    ASSERT_TRUE(ent->ProcessEventArgs(zkEventDef::FindEvent("setJointPos"), 3, posArgs));
    ASSERT_EQ(ent->animator.JointMods().Num(), 1);
    EXPECT_EQ(ent->animator.JointMods()[0]->pos, zkVec3(1.0f, 2.0f, 3.0f));
    const zkVec3 angles(0.0f, 90.0f, 0.0f);
    const zkEventArg angleArgs[] = {zkEventArg(6), zkEventArg(static_cast<int>(JMOD_LOCAL)), zkEventArg(angles)};
    ASSERT_TRUE(ent->ProcessEventArgs(zkEventDef::FindEvent("setJointAngle"), 3, angleArgs));
    // The second entry belongs to joint 6. Its angles hold a yaw of 90, which turns the first row
    // of the matrix from (1, 0, 0) to (0, 1, 0).
    EXPECT_TRUE(Near(ent->animator.JointMods()[1]->mat[0], zkVec3(0.0f, 1.0f, 0.0f)));
    // Clearing joint 5 must leave the change on joint 6, so one entry remains until
    // clearAllJoints.
    ASSERT_TRUE(ent->ProcessEvent(zkEventDef::FindEvent("clearJoint"), 5));
    EXPECT_EQ(ent->animator.JointMods().Num(), 1);
    ASSERT_TRUE(ent->ProcessEvent(zkEventDef::FindEvent("clearAllJoints")));
    EXPECT_EQ(ent->animator.JointMods().Num(), 0);

    // Each event that returns something writes to this one place, so a result has to be read
    // before the next event is sent. A joint handle comes back as a float too, and a vector takes
    // up three floats in a row.
    const float* returned = gameLocal.program.GetReturnDef()->value.floatPtr;
    ASSERT_TRUE(ent->ProcessEvent(zkEventDef::FindEvent("getJointHandle"), ent->animator.GetJointName(4)));
    EXPECT_EQ(returned[0], 4.0f);
    // Moves the entity off the world origin, so that a joint position returned in model space
    // would not match the world position.
    ent->SetOrigin(zkVec3(10.0f, 0.0f, 0.0f));
    zkVec3 origin;
    zkMat3 axis;
    ASSERT_TRUE(ent->GetJointWorldTransformAt(4, 100, origin, axis));
    ASSERT_TRUE(ent->ProcessEvent(zkEventDef::FindEvent("getJointPos"), 4));
    EXPECT_TRUE(Near(zkVec3(returned[0], returned[1], returned[2]), origin));
    TestHost().common.Clear();
    // Joint 40 is past the 12 joints. The event still counts as processed: it prints a message and
    // returns a zero vector over the position left by the event before.
    ASSERT_TRUE(ent->ProcessEvent(zkEventDef::FindEvent("getJointAngle"), 40));
    EXPECT_NE(Output().find("Joint # 40 out of range on entity"), std::string::npos);
    EXPECT_EQ(zkVec3(returned[0], returned[1], returned[2]), vec3Zero);
}

// The event a server sends for a damage effect on a joint.
std::string EventBytes(int joint, const zkVec3& origin, int damageDef, int material) {
    // The fields must keep the order and widths the receiver reads: 16 bits of joint, three 32-bit
    // origin parts, two 24-bit directions and two 32-bit indexes. That is 16 + 96 + 48 + 64 = 224
    // bits, or 28 bytes, which fits the buffer. The buffer is static and reused by each call, so
    // the result is returned as a copy.
    static uint8_t buffer[64];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    // A negative width writes a signed number, so that joint -2 arrives as -2 and not as a large
    // positive one.
    msg.WriteBits(joint, -16);
    for (int i = 0; i < 3; i++) {
        // Sends the exact bits of the float, which lets a test pass on infinity or a value that is
        // no number, and compare a received origin for equality.
        msg.WriteBits(std::bit_cast<int>(origin[i]), 32);
    }
    msg.WriteBits(DirToBits(zkVec3(0.0f, 0.0f, 1.0f), 24), 24);
    msg.WriteBits(DirToBits(zkVec3(1.0f, 0.0f, 0.0f), 24), 24);
    msg.WriteBits(damageDef, 32);
    msg.WriteBits(material, 32);
    return std::string(reinterpret_cast<const char*>(buffer), msg.GetSize());
}

// Takes the bytes by value because the message needs a buffer it may write to, and this copy lives
// until the event has been handled. Init sets only the capacity; SetSize says how many of the
// bytes hold data to read.
bool Receive(zkEntity* ent, std::string bytes) {
    zkBitMsg msg;
    msg.Init(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    return ent->ClientReceiveEvent(zkAnimatedEntity::EVENT_ADD_DAMAGE_EFFECT, gameLocal.time, msg);
}

TEST_F(AnimatedEntityTest, ADamageEffectFromTheServerIsCheckedBeforeItIsLookedUp) {
    const zkDecl* bullet = declManager->FindType(DECL_ENTITYDEF, "damage_bullet", false);
    ASSERT_NE(bullet, nullptr);
    // Gives the local client a material table with a single entry that maps 0 to 0. Material 0 is
    // therefore known, while 1 and 1 << 30 lie past its end.
    gameLocal.clientDeclRemap[gameLocal.localClientNum][DECL_MATERIAL].Clear();
    gameLocal.clientDeclRemap[gameLocal.localClientNum][DECL_MATERIAL].Append(0);
    const struct {
        int joint;
        int damageDef;
        int material;
        int smokes;
    } cases[] = {
        {3, bullet->GetIndex(), 0, 1},
        {12, bullet->GetIndex(), 0, 0},       // past the joints
        {-2, bullet->GetIndex(), 0, 0},
        {3, 9999, 0, 0},                      // no such damage def
        {3, -5, 0, 0},
        {3, bullet->GetIndex(), 1, 0},        // a material the server never mapped
        {3, bullet->GetIndex(), 1 << 30, 0},
    };
    for (const auto& c : cases) {
        TestHost().common.Clear();
        ent->damageEffects = nullptr;
        // The event is reported as handled even when its contents are refused. The refusal shows
        // only in the printed message and in the missing effect.
        EXPECT_TRUE(Receive(ent, EventBytes(c.joint, zkVec3(1.0f, 2.0f, 3.0f), c.damageDef, c.material)));
        EXPECT_EQ(SmokeCount(), c.smokes) << c.joint << " " << c.damageDef << " " << c.material;
        if (c.smokes == 0) {
            EXPECT_NE(Output().find("zkAnimatedEntity::ClientReceiveEvent"), std::string::npos);
        } else {
            EXPECT_EQ(ent->damageEffects->jointNum, c.joint);
            EXPECT_EQ(ent->damageEffects->localOrigin, zkVec3(1.0f, 2.0f, 3.0f));
            // The entity still points at the freed effect after this. The head is set to null at
            // the start of the next pass and again after the loop, before anything can walk the
            // list.
            delete ent->damageEffects;
        }
    }
    ent->damageEffects = nullptr;
}

// A place of the effect that is no number, infinite or absurd fails the read with the game error of a bad
// snapshot; a sound one starts the effect on its joint.
TEST_F(AnimatedEntityTest, ADamageEffectPlaceThatIsNoUsableNumberFailsTheSnapshot) {
    const zkDecl* bullet = declManager->FindType(DECL_ENTITYDEF, "damage_bullet", false);
    ASSERT_NE(bullet, nullptr);
    gameLocal.clientDeclRemap[gameLocal.localClientNum][DECL_MATERIAL].Clear();
    gameLocal.clientDeclRemap[gameLocal.localClientNum][DECL_MATERIAL].Append(0);
    const struct {
        zkVec3 origin;
        bool refused;
    } cases[] = {
        {zkVec3(1.0f, 2.0f, 3.0f), false},
        {zkVec3(std::nanf(""), 2.0f, 3.0f), true},
        {zkVec3(1.0f, -INFINITY, 3.0f), true},
        {zkVec3(1.0f, 2.0f, 1e30f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin.ToString());
        ent->damageEffects = nullptr;
        // Runs the read and gives back the text of the error it raised, or an empty string if
        // there was none, so that accepted and refused cases go through the same path.
        const std::string error =
            SnapshotReadError([&] { Receive(ent, EventBytes(3, c.origin, bullet->GetIndex(), 0)); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // The error must come before an effect is linked in, so a refused read leaves the
            // entity as it was.
            EXPECT_EQ(ent->damageEffects, nullptr);
            continue;
        }
        EXPECT_EQ(error, "");
        ASSERT_NE(ent->damageEffects, nullptr);
        // Exact equality is right here, since the origin travels as raw float bits and is not
        // rounded on the way.
        EXPECT_EQ(ent->damageEffects->localOrigin, c.origin);
        delete ent->damageEffects;
    }
    ent->damageEffects = nullptr;
}

}  // namespace
}  // namespace animtest
