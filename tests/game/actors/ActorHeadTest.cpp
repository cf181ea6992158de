// The actor's separate head, its eyes and blinking, the entities attached to
// its joints, what it passes on to them, possession, and all of it through a
// save. The walker model doubles as the head model: it has a "head" joint to
// hang from and joints of its own to copy onto.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/world/Light.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/entity/EntityChannels.h"
#include "game/entity/EntityScriptEvents.h"
#include "tests/game/actors/ActorFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/PlayingSound.h"

namespace actortest {

// An actor whose head, attachment and blink records a test may read.
class HeadProbe : public ActorProbe {
    // Makes the class known to the engine's type system by name, which is what the "spawnclass"
    // "HeadProbe" key of the head_probe definition relies on. It needs the matching
    // ZK_CLASS_DECLARATION below.
    ZK_CLASS_PROTOTYPE(HeadProbe)

public:
    int BlinkTime() const { return blinkTime; }
    // Copies the records out as plain {mod, from, to} triples in the actor's own order, so a test
    // can compare the whole list with == and also notice an extra or misplaced entry.
    std::vector<std::array<int, 3>> CopyJoints() const {
        std::vector<std::array<int, 3>> out;
        for (int i = 0; i < copyJoints.Num(); i++) {
            out.push_back({copyJoints[i].mod, copyJoints[i].from, copyJoints[i].to});
        }
        return out;
    }
    // Resolves the stored handles anew on each call, so the result shows the attachments as they
    // are now. Lamp allows for a null entry in this list.
    std::vector<zkEntity*> Attached() const {
        std::vector<zkEntity*> out;
        for (int i = 0; i < attachments.Num(); i++) {
            out.push_back(gameLocal.EntityForHandle(attachments[i].ent));
        }
        return out;
    }
    // The index is not checked here: a test must first establish how many attachments there are.
    int AttachedChannel(int i) const { return attachments[i].channel; }
};

// The event table is empty, so the events a test sends to a HeadProbe are those inherited through
// ActorProbe.
ZK_CLASS_DECLARATION(ActorProbe, HeadProbe)
ZK_END_CLASS

}  // namespace actortest

namespace {

using actortest::HeadProbe;

// The walker's head joint in its pose: the waist at 32, the head 24 above it.
const zkVec3 HEAD_JOINT_IN_MODEL(0, 0, 56);
// These three are positions in the WalkerJoints() table, counted from "origin" at 0. Adding or
// moving a joint there means changing them here, since no lookup by name ties them together.
constexpr int EYE_JOINT = 11;
constexpr int KNEE2_JOINT = 7;
constexpr int FOOT1_JOINT = 5;

class ActorHeadParts : public actortest::ActorWorld {
protected:
    // SetUp calls this after the world exists but before the tiny map starts, so the definitions
    // are in place for the spawns. "tail" is deliberately a joint the walker lacks, and probe_tag
    // has no "joint" at all, as it is spawned or bound on its own.
    void BeforeMap() override {
        decls.AddDefinitions(R"(
entityDef head_probe { "spawnclass" "HeadProbe" }
entityDef probe_lamp { "spawnclass" "zkLight" "joint" "waist" "origin" "0 4 0" "angles" "0 90 0" "light_radius" "32 32 32" }
entityDef probe_lamp_unjointed { "spawnclass" "zkLight" "joint" "tail" "light_radius" "32 32 32" }
entityDef probe_tag { "spawnclass" "zkLight" "light_radius" "8 8 8" }
)");
    }

    // A walker with the head probe's class and a head of its own unless the keys say otherwise.
    HeadProbe* SpawnHeaded(const Keys& extra = {}) {
        // Spawn applies the keys in order, so the caller's keys, appended last, win over these
        // defaults: {"model_head", ""} leaves the actor without a head model, and a NO_KEY value
        // removes the key set earlier.
        Keys keys = {{"classname", "head_probe"}, {"model_head", "walker"}, {"head_joint", "head"}, {"health", "100"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        // The cast holds as long as the classname stays head_probe; a caller that overrides
        // "classname" must name a definition whose class is a HeadProbe.
        return static_cast<HeadProbe*>(Spawn(keys));
    }

    // Gives back the text of the error the headed spawn raises, or "" if it succeeds, so comparing
    // with the expected message also fails when nothing was raised.
    std::string SpawnHeadedError(const Keys& extra) {
        Keys keys = {{"classname", "head_probe"}, {"model_head", "walker"}, {"head_joint", "head"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnError(keys);
    }

    // Returns the first light in attachment order, or nullptr if there is none. The head is in the
    // same list but is passed over by the type check.
    static zkLight* Lamp(HeadProbe* actor) {
        for (zkEntity* ent : actor->Attached()) {
            if (ent != nullptr && ent->IsType(zkLight::Type)) {
                return static_cast<zkLight*>(ent);
            }
        }
        return nullptr;
    }

    // Evaluates the joint at the current game time, so two calls are comparable only while
    // gameLocal.time stands still. A joint that can't be evaluated fails the test, but the caller
    // still gets a vector back.
    static zkVec3 WorldJoint(zkAnimatedEntity* ent, int joint) {
        zkVec3 origin;
        zkMat3 axis;
        EXPECT_TRUE(ent->GetJointWorldTransformAt(joint, gameLocal.time, origin, axis));
        return origin;
    }

    // The counterpart of WorldJoint that asks the animator alone, so where the entity stands and
    // how it is turned play no part in the result.
    static zkVec3 LocalJoint(zkAnimator& animator, int joint) {
        zkVec3 origin;
        zkMat3 axis;
        EXPECT_TRUE(animator.GetJointLocalTransform(joint, gameLocal.time, origin, axis));
        return origin;
    }

    // Compares row by row. The default tolerance suits axes computed along the same path; callers
    // pass a looser one where more rounding is expected.
    static bool SameAxis(const zkMat3& a, const zkMat3& b, float epsilon = 1e-4f) {
        return a[0].Compare(b[0], epsilon) && a[1].Compare(b[1], epsilon) && a[2].Compare(b[2], epsilon);
    }

    // The blink tests read 0 as "no animation on the eyelids", which is what they expect until
    // CheckBlink starts a blink.
    static int EyelidAnim(zkAnimator& animator) { return animator.CurrentAnim(ANIMCHANNEL_EYELIDS)->AnimNum(); }
};

// ---- the head ----

TEST_F(ActorHeadParts, TheHeadHangsFromItsJointTakesTheSoundsAndIsNamedAfterTheActor) {
    // The sound key is given to the actor alone, so finding it in the head's spawnArgs shows that
    // it was passed on. model_head, also set on the actor, serves as the opposite case.
    HeadProbe* actor = SpawnHeaded({{"snd_pain", "probe_pain"}});
    zkAFAttachment* head = actor->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->GetName(), "walker_head");
    EXPECT_EQ(head->GetBody(), actor);
    EXPECT_EQ(head->GetBindMaster(), actor);
    EXPECT_EQ(head->GetBindJoint(), actor->animator.GetJointHandle("head"));
    EXPECT_EQ(head->GetAttachJoint(), actor->animator.GetJointHandle("head")) << "no zone is called \"head\"";
    EXPECT_STREQ(head->spawnArgs.GetString("snd_pain"), "probe_pain");
    EXPECT_EQ(head->spawnArgs.FindKey("model_head"), nullptr) << "only the sound keys go over";
    // An ASSERT, because the next line reads attachment 0 and needs the list to hold exactly the
    // head.
    ASSERT_EQ(actor->Attached(), std::vector<zkEntity*>{head});
    EXPECT_EQ(actor->AttachedChannel(0), actor->animator.GetChannelForJoint(actor->animator.GetJointHandle("head")));
    EXPECT_EQ(actor->BlinkAnim(), head->animator.GetAnim("blink")) << "the head's animator blinks";
}

TEST_F(ActorHeadParts, TheHeadIdlesWithTheIdleAnimationOfItsOwnModel) {
    HeadProbe* actor = SpawnHeaded();
    zkAFAttachment* head = actor->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    const int idle = head->animator.GetAnim("idle");
    // Without a real "idle" the final comparison could hold with 0 on both sides and prove
    // nothing.
    ASSERT_NE(idle, 0);
    // Walking is started first so that an idle found afterwards must come from PlayIdleAnim and
    // not from what the head was already playing after its spawn.
    head->animator.PlayAnim(ANIMCHANNEL_ALL, head->animator.GetAnim("walk"), gameLocal.time, 0);
    head->PlayIdleAnim(0);
    EXPECT_EQ(head->animator.CurrentAnim(ANIMCHANNEL_ALL)->AnimNum(), idle);
}

TEST_F(ActorHeadParts, AMissingHeadJointAbandonsTheSpawn) {
    // The walker has no "neck" joint. The spawn raises an error instead of leaving out the head,
    // and the message names the joint, the key and the actor.
    EXPECT_EQ(SpawnHeadedError({{"head_joint", "neck"}}), "Joint 'neck' not found for 'head_joint' on 'walker'");
}

TEST_F(ActorHeadParts, NoHeadIsMadeInMultiplayerOrWithoutAHeadModel) {
    HeadProbe* bare = SpawnHeaded({{"model_head", ""}, {"name", "bare"}});
    EXPECT_EQ(bare->GetHeadEntity(), nullptr);
    EXPECT_TRUE(bare->Attached().empty());

    // The flag is up only during the spawn, because that is when the head is made or left out. It
    // is lowered before the checks, so a failing one can't leave the game in multiplayer.
    gameLocal.isMultiplayer = true;
    HeadProbe* networked = SpawnHeaded({{"name", "networked"}});
    gameLocal.isMultiplayer = false;
    EXPECT_EQ(networked->GetHeadEntity(), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("networked_head"), nullptr);
    EXPECT_EQ(networked->BlinkAnim(), networked->animator.GetAnim("blink")) << "the actor's own animator blinks";
}

// The offsets add up in model space before the scale applies to the sum. In the second row (0 0
// 56) + (1 2 3) = (1 2 59), doubled to (2 4 118), which puts the head at (102 54 118). In the
// third, (0 0 60) halved gives (100 50 30).
TEST_F(ActorHeadParts, TheHeadIsPlacedByScaleModelOffsetAndHeadOffset) {
    const struct {
        const char* scale;
        const char* headOffset;
        const char* modelOffset;
        float expectedScale;
        zkVec3 modelSpace;  // joint + model offset + head offset
    } cases[] = {
        {NO_KEY, NO_KEY, NO_KEY, 1.0f, HEAD_JOINT_IN_MODEL},
        {"2", "1 2 3", NO_KEY, 2.0f, HEAD_JOINT_IN_MODEL + zkVec3(1, 2, 3)},
        {"0.5", NO_KEY, "0 0 4", 0.5f, HEAD_JOINT_IN_MODEL + zkVec3(0, 0, 4)},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "placed" + std::to_string(n++);
        SCOPED_TRACE(name);
        // Rows with NO_KEY have that key left out of the spawn arguments altogether, which lets
        // one initializer serve all three cases.
        HeadProbe* actor = SpawnHeaded(
            {{"name", name}, {"origin", "100 50 0"}, {"scale", c.scale}, {"head_offset", c.headOffset}, {"offsetModel", c.modelOffset}});
        zkAFAttachment* head = actor->GetHeadEntity();
        ASSERT_NE(head, nullptr);
        const zkVec3 expected = zkVec3(100, 50, 0) + c.modelSpace * c.expectedScale;
        EXPECT_TRUE(head->GetPhysics()->GetOrigin().Compare(expected, 1e-3f))
            << head->GetPhysics()->GetOrigin().ToString() << " != " << expected.ToString();
        // Parameter 9 tells whether a scale was given and parameter 10 carries it. Without a
        // "scale" key both are expected to stay 0, not 1, even though the head is then placed at
        // full size.
        const bool scaled = std::string(c.scale) != NO_KEY;
        EXPECT_EQ(head->renderEntity.materialParms[9], scaled ? 1.0f : 0.0f);
        EXPECT_EQ(head->renderEntity.materialParms[10], scaled ? c.expectedScale : 0.0f);
    }
}

TEST_F(ActorHeadParts, TheHeadOffsetTurnsWithTheModel) {
    HeadProbe* actor = SpawnHeaded({{"origin", "100 50 0"}, {"angle", "90"}, {"head_offset", "1 2 3"}});
    const zkMat3& modelAxis = actor->renderEntity.axis;
    // If the actor were not turned, the expected position would be the same with or without the
    // rotation, and the test would pass without checking anything.
    ASSERT_FALSE(SameAxis(modelAxis, mat3Identity)) << "the model is turned";
    // Vector times matrix takes the summed offset from model space to world space. For a quarter
    // turn about z, (1 2 59) becomes (-2 1 59), so the head belongs at (98 51 59).
    const zkVec3 expected = zkVec3(100, 50, 0) + (HEAD_JOINT_IN_MODEL + zkVec3(1, 2, 3)) * modelAxis;
    EXPECT_TRUE(actor->GetHeadEntity()->GetPhysics()->GetOrigin().Compare(expected, 1e-3f))
        << actor->GetHeadEntity()->GetPhysics()->GetOrigin().ToString() << " != " << expected.ToString();
    EXPECT_TRUE(SameAxis(actor->GetHeadEntity()->GetPhysics()->GetAxis(), modelAxis));
}

TEST_F(ActorHeadParts, SettingTheHeadUpAgainReplacesIt) {
    HeadProbe* actor = SpawnHeaded();
    zkAFAttachment* first = actor->GetHeadEntity();
    ASSERT_NE(first, nullptr);
    // InitActorState can raise a game error, for instance if the head can't be made again.
    // Catching it here reports its text as an ordinary test failure.
    try {
        actor->InitActorState();
    } catch (const zkException& error) {
        FAIL() << error.error;
    }
    zkAFAttachment* second = actor->GetHeadEntity();
    ASSERT_NE(second, nullptr);
    int heads = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // IsType adds 1 for a head and 0 for anything else. Counting the whole spawned list
        // catches a first head that was merely forgotten by the actor but still lives in the
        // world.
        heads += ent->IsType(zkAFAttachment::Type);
    }
    EXPECT_EQ(heads, 1) << "the first head is gone";
    // Both heads would carry the name "walker_head", so the lookup must lead to the new one, and
    // the attachment list must not keep an entry for the old.
    EXPECT_EQ(gameLocal.FindEntity("walker_head"), second);
    EXPECT_EQ(actor->Attached(), std::vector<zkEntity*>{second});
}

// The eye offset is a sum of three parts: the eye in the head's own model (4 2 60), the model
// offset (0 0 2), and the head's place relative to the body (0 0 58), which already includes that
// offset. Together that is (4 2 120).
TEST_F(ActorHeadParts, TheEyesOfAHeadedActorSitAtTheHeadsEyeJoint) {
    HeadProbe* actor = SpawnHeaded({{"origin", "100 50 0"}, {"bone_leftEye", "eye"}, {"offsetModel", "0 0 2"}});
    zkAFAttachment* head = actor->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(actor->LeftEyeJoint(), head->animator.GetJointHandle("eye")) << "the head's own eye joint";
    // The head's eye in the head model, the model offset, and where the head hangs from the body.
    const zkVec3 eyeInHead(4, 2, 32 + 24 + 4);
    const zkVec3 headFromBody = head->GetPhysics()->GetOrigin() - actor->GetPhysics()->GetOrigin();
    // The measured distance goes into the expected value below, so it is first checked against
    // known numbers. Otherwise a misplaced head would shift both sides alike and go unnoticed.
    ASSERT_TRUE(headFromBody.Compare(HEAD_JOINT_IN_MODEL + zkVec3(0, 0, 2), 1e-3f)) << headFromBody.ToString();
    EXPECT_TRUE(actor->EyeOffset().Compare(eyeInHead + zkVec3(0, 0, 2) + headFromBody, 1e-3f))
        << actor->EyeOffset().ToString();
}

// ---- copied joints ----

TEST_F(ActorHeadParts, CopyJointKeysPickTheirKindAndSkipEmptyOrUnknownJoints) {
    // The joint in the key is the source on the actor, the value is the target on the head. The
    // five keys cover a world copy, a local copy, an empty target, an unknown source and an
    // unknown target.
    HeadProbe* actor = SpawnHeaded({{"copy_joint_world foot1", "eye"},
                                    {"copy_joint eye", "knee2"},
                                    {"copy_joint hip1", ""},
                                    {"copy_joint tail", "eye"},
                                    {"copy_joint knee1", "antenna"}});
    const std::vector<std::array<int, 3>> expected = {{JMOD_WORLD_OVERRIDE, FOOT1_JOINT, EYE_JOINT},
                                                      {JMOD_LOCAL_OVERRIDE, EYE_JOINT, KNEE2_JOINT}};
    EXPECT_EQ(actor->CopyJoints(), expected);
    // SetUp clears the host's log once the map runs, so the list holds what this spawn raised.
    // Comparing it whole also shows that the empty target is skipped without a warning. It has to
    // be read before the second spawn below.
    EXPECT_EQ(TestHost().common.warnings,
              (std::vector<std::string>{"Unknown copy_joint 'tail' on entity walker",
                                        "Unknown copy_joint 'antenna' on head of entity walker"}));

    // The copy key is valid here, with both joints present on the walker, so the missing head is
    // the only reason for the list to be empty.
    HeadProbe* headless = SpawnHeaded({{"name", "headless"}, {"model_head", ""}, {"copy_joint eye", "knee2"}});
    EXPECT_TRUE(headless->CopyJoints().empty()) << "no head, nothing to copy onto";
}

// The actor is both moved and turned so that a world copy which ignored the place or the axis of
// either entity would miss. The two copies go to different head joints and so don't disturb each
// other's check.
TEST_F(ActorHeadParts, SyncingCopiesLocalJointsAsTheyAreAndWorldJointsOntoTheSamePlace) {
    HeadProbe* actor = SpawnHeaded({{"origin", "40 -30 0"}, {"angle", "90"},
                                    {"copy_joint_world foot1", "eye"}, {"copy_joint eye", "knee2"}});
    zkAFAttachment* head = actor->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    Frame();
    const zkVec3 headEyeBefore = WorldJoint(head, EYE_JOINT);
    const zkVec3 footInWorld = WorldJoint(actor, FOOT1_JOINT);
    // The positions must differ by more than a unit beforehand, or the match after SyncHeadJoints
    // would say nothing about the copy.
    ASSERT_FALSE(headEyeBefore.Compare(footInWorld, 1.0f)) << "the head's eye starts elsewhere";

    actor->SyncHeadJoints();
    // The world copy passes through both entities' transforms and gets a tolerance of 1e-2. The
    // local one below is taken over unchanged and is held to 1e-4. In the joint table the eye is
    // offset (4 2 4) and knee2 (2 0 -14), so those two don't agree by chance.
    EXPECT_TRUE(WorldJoint(head, EYE_JOINT).Compare(footInWorld, 1e-2f))
        << WorldJoint(head, EYE_JOINT).ToString() << " != " << footInWorld.ToString();
    EXPECT_TRUE(LocalJoint(head->animator, KNEE2_JOINT).Compare(LocalJoint(actor->animator, EYE_JOINT), 1e-4f))
        << LocalJoint(head->animator, KNEE2_JOINT).ToString();
}

// ---- eyes ----

TEST_F(ActorHeadParts, BlinksComeAtSeededTimesWhileAliveAndFocusing) {
    // The rows stand for the game's defaults, an interval of zero width and a wide one. With "1"
    // and "1" the draw has no effect and the blink falls at 2000 + 1000 = 3000 exactly.
    const struct {
        const char* minSeconds;
        const char* maxSeconds;
    } cases[] = {{NO_KEY, NO_KEY}, {"1", "1"}, {"0.25", "3"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        HeadProbe* actor = SpawnHeaded({{"name", "blinker" + std::to_string(n++)},
                                        {"blink_min", c.minSeconds}, {"blink_max", c.maxSeconds}});
        zkAnimator& lids = actor->GetHeadEntity()->animator;
        gameLocal.time = 2000;
        // Draws the next random fraction and then puts the seed back, so that the event below
        // draws the same one and its result can be predicted. With 0.25 to 3 seconds and a draw of
        // 0.5, the blink comes at 2000 + 250 + 1375 = 3625. Nothing that uses gameLocal.random may
        // come between the restore and the event.
        const unsigned int seed = gameLocal.random;
        const float draw = gameLocal.RandomFraction();
        gameLocal.random = seed;
        actor->ProcessEvent(Event("enableEyeFocus"));
        const int interval = actor->BlinkMax() - actor->BlinkMin();
        const int scheduled = 2000 + actor->BlinkMin() + static_cast<int>(draw * static_cast<float>(interval));
        EXPECT_EQ(actor->BlinkTime(), scheduled);

        // Checks both sides of the boundary: nothing one millisecond early, a blink at the very
        // time.
        gameLocal.time = scheduled - 1;
        actor->CheckBlink();
        EXPECT_EQ(EyelidAnim(lids), 0) << "not yet";
        gameLocal.time = scheduled;
        actor->CheckBlink();
        EXPECT_EQ(EyelidAnim(lids), actor->BlinkAnim());
        // The blink has scheduled the next one, counted from the moment it happened. Its draw was
        // not predicted, so only the range is checked.
        EXPECT_GE(actor->BlinkTime(), scheduled + actor->BlinkMin());
        EXPECT_LE(actor->BlinkTime(), scheduled + actor->BlinkMax());
    }
}

// The flag stays up for the whole test, because the scheduling is under test here as well as the
// spawn. In multiplayer there is no separate head, so the eyelids are read from the actor's own
// animator.
TEST_F(ActorHeadParts, InMultiplayerTheNextBlinkStillComesWithinItsInterval) {
    gameLocal.isMultiplayer = true;
    HeadProbe* actor = SpawnHeaded({{"blink_min", "0.5"}, {"blink_max", "8"}});
    zkAnimator& lids = actor->animator;
    // A fixed starting seed makes the rounds repeatable, and eight of them try several draws
    // instead of one.
    gameLocal.multiplayerRandomSeed = 1;
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Rounds lie 10000 ms apart, more than the longest interval of 8000, so a time left from
        // the round before can't satisfy the checks. In the first round the blink must fall
        // between 2500 and 10000, and the check at 2499 must find closed nothing yet.
        gameLocal.time = 2000 + 10000 * i;
        actor->ProcessEvent(Event("enableEyeFocus"));
        EXPECT_GE(actor->BlinkTime(), gameLocal.time + 500);
        EXPECT_LE(actor->BlinkTime(), gameLocal.time + 8000);
        gameLocal.time += 499;
        actor->CheckBlink();
        EXPECT_EQ(EyelidAnim(lids), 0) << "blinked before the shortest interval";
    }
    gameLocal.isMultiplayer = false;
}

TEST_F(ActorHeadParts, TheDeadAndTheUnfocusedNeverBlink) {
    HeadProbe* actor = SpawnHeaded();
    zkAnimator& lids = actor->GetHeadEntity()->animator;
    actor->ProcessEvent(Event("enableEyeFocus"));
    // The clock is put past the scheduled blink, so that health alone can be what holds it back.
    gameLocal.time = actor->BlinkTime() + 1;

    actor->health = 0;
    actor->CheckBlink();
    EXPECT_EQ(EyelidAnim(lids), 0) << "dead";

    // Health is restored before focusing is turned off, which leaves focus as the only thing in
    // the way. The blink time is read again below so that the clock is past it once more.
    actor->health = 10;
    actor->ProcessEvent(Event("disableEyeFocus"));
    EXPECT_FALSE(actor->AllowEyeFocus());
    gameLocal.time = actor->BlinkTime() + 1;
    actor->CheckBlink();
    EXPECT_EQ(EyelidAnim(lids), 0) << "not focusing";

    // Turning focus back on schedules a new blink, and this one must show. It proves that the
    // zeros above came from the two conditions and not from eyelids that couldn't move.
    actor->ProcessEvent(Event("enableEyeFocus"));
    gameLocal.time = actor->BlinkTime();
    actor->CheckBlink();
    EXPECT_EQ(EyelidAnim(lids), actor->BlinkAnim()) << "focusing again";
}

// ---- attachments ----

TEST_F(ActorHeadParts, AnAttachedEntityHangsFromItsJointTurnedAndOffset) {
    // The actor itself is not turned, so the lamp's offset runs along the world axes. The lamp's
    // "angles" must turn only the lamp: applied to the offset too, they would take (0 4 0) to (-4
    // 0 0) and put it at (60 32 32).
    HeadProbe* actor = SpawnHeaded({{"origin", "64 32 0"}, {"def_attach", "probe_lamp"}});
    zkLight* lamp = Lamp(actor);
    ASSERT_NE(lamp, nullptr);
    const int waist = actor->animator.GetJointHandle("waist");
    EXPECT_EQ(lamp->GetBindMaster(), actor);
    EXPECT_EQ(lamp->GetBindJoint(), waist);
    EXPECT_EQ(actor->Attached().size(), 2u) << "the lamp and the head";
    EXPECT_EQ(actor->Attached()[0], lamp) << "attachments come before the head";
    // The waist at (0 0 32) and the lamp 4 along y from it, turned a quarter by its own "angles".
    EXPECT_TRUE(lamp->GetPhysics()->GetOrigin().Compare(zkVec3(64, 36, 32), 1e-3f))
        << lamp->GetPhysics()->GetOrigin().ToString();
    const zkMat3 expectedAxis = zkAngles(0, 90, 0).ToMat3();
    EXPECT_TRUE(SameAxis(lamp->GetPhysics()->GetAxis(), expectedAxis)) << lamp->GetPhysics()->GetAxis().ToString();
}

TEST_F(ActorHeadParts, BrokenAttachmentsAbandonTheSpawn) {
    // The two rows fail at different steps: finding the definition, and finding its joint on the
    // actor. The second message names the attached entity's class, not its definition.
    const struct {
        const char* def;
        const char* error;
    } cases[] = {
        {"no_such_def", "Couldn't spawn 'no_such_def' to attach to entity 'walker'"},
        {"probe_lamp_unjointed", "Joint 'tail' not found for attaching 'zkLight' on 'walker'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpawnHeadedError({{"def_attach", c.def}}), c.error);
    }
}

TEST_F(ActorHeadParts, HidingSwitchesAttachedLightsOffAndShowingOnAgain) {
    HeadProbe* actor = SpawnHeaded({{"def_attach", "probe_lamp"}});
    zkLight* lamp = Lamp(actor);
    ASSERT_NE(lamp, nullptr);
    // A light hanging from the lamp shares the team but not the master: it is left alone.
    zkDict args;
    args.Set("classname", "probe_tag");
    zkEntity* tag = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &tag));
    tag->Bind(lamp, true);
    auto* tagLight = static_cast<zkLight*>(tag);
    const int lit = lamp->GetLevels();
    // The lamp must start at its full level for the later comparison with lit to mean that showing
    // brought the light back.
    ASSERT_EQ(lamp->GetCurrentLevel(), lit);

    actor->Hide();
    EXPECT_TRUE(actor->IsHidden());
    EXPECT_TRUE(actor->GetHeadEntity()->IsHidden());
    EXPECT_TRUE(lamp->IsHidden());
    EXPECT_EQ(lamp->GetCurrentLevel(), 0);
    EXPECT_FALSE(tag->IsHidden());
    // The tag is bound to the lamp and not to the actor, so hiding the actor must leave both its
    // visibility and its level alone.
    EXPECT_EQ(tagLight->GetCurrentLevel(), tagLight->GetLevels());

    actor->Show();
    EXPECT_FALSE(actor->IsHidden());
    EXPECT_FALSE(actor->GetHeadEntity()->IsHidden());
    EXPECT_FALSE(lamp->IsHidden());
    EXPECT_EQ(lamp->GetCurrentLevel(), lit);
    // The light handle is looked at only after a frame has run, since Show restores the state and
    // the frame gives the light its chance to enter the render world. A handle of -1 means it has
    // none.
    Frame();
    EXPECT_NE(lamp->GetLightHandle(), -1) << "the shown lamp lights the world again";
}

TEST_F(ActorHeadParts, SkinsAndShaderParametersReachTheHeadToo) {
    HeadProbe* actor = SpawnHeaded();
    zkAFAttachment* head = actor->GetHeadEntity();
    // 0.75 has an exact float representation and is merely passed along, so exact comparison is
    // right here.
    actor->SetShaderParm(5, 0.75f);
    EXPECT_EQ(head->renderEntity.materialParms[5], 0.75f);
    EXPECT_EQ(actor->renderEntity.materialParms[5], 0.75f);
    // Only the pointer travels; nothing reads the skin here.
    static const int skinStandIn = 0;
    const auto* skin = reinterpret_cast<const zkDeclSkin*>(&skinStandIn);
    actor->SetSkin(skin);
    EXPECT_EQ(head->GetSkin(), skin);
    EXPECT_EQ(actor->GetSkin(), skin);
}

// Emitters that count their stops, lent to the game for one test and kept until its entities are gone.
class ActorHeadSounds : public ActorHeadParts {
protected:
    void SetUp() override {
        ActorHeadParts::SetUp();
        // The swap comes after the base SetUp, so the map starts with the game's own sound world
        // and that pointer is the one kept for TearDown.
        previousSounds = gameSoundWorld;
        gameSoundWorld = &sounds;
    }
    // Given back before the game shuts down: restored after it, the pointer would outlive this test's
    // sound world and the next test's shutdown would clear a freed one.
    void TearDown() override {
        gameSoundWorld = previousSounds;
        ActorHeadParts::TearDown();
    }

    // Starts a sound on the entity's voice channel, so that it has an emitter whose stops show.
    PlayingEmitter* Emitter(zkEntity* ent) {
        const size_t before = sounds.emitters.size();
        EXPECT_TRUE(ent->StartSoundShader(reinterpret_cast<const zkSoundShader*>(&voice.decl), SOUND_CHANNEL_VOICE,
                                          0, false, nullptr));
        EXPECT_EQ(sounds.emitters.size(), before + 1);
        return sounds.emitters.back().get();
    }

    PlayingSoundWorld sounds;
    zkSoundWorld* previousSounds = nullptr;
    const NamedDecl voice{"probe_voice", DECL_SOUND, 1, false};
};

TEST_F(ActorHeadSounds, StoppingTheVoiceChannelAlsoSilencesTheHeadAndOtherChannelsOnlyTheActor) {
    HeadProbe* actor = SpawnHeaded();
    zkAFAttachment* head = actor->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    PlayingEmitter* body = Emitter(actor);
    PlayingEmitter* face = Emitter(head);
    // The channel next to voice comes first and must stop on the body alone; voice must stop on
    // both. The counters are reset per row, so one row's stops don't carry over into the next.
    const struct {
        int channel;
        int headStops;
    } cases[] = {
        {SOUND_CHANNEL_VOICE + 1, 0},
        {SOUND_CHANNEL_VOICE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        body->stops = 0;
        face->stops = 0;
        actor->ProcessEvent(&EV_StopSound, c.channel, 0);
        EXPECT_EQ(body->stops, 1);
        EXPECT_EQ(face->stops, c.headStops);
    }
}

// ---- possession ----

TEST_F(ActorHeadParts, OnlyAnActorMarkedSoCanBePossessed) {
    // A missing key counts the same as "0": possession has to be granted explicitly.
    const struct {
        const char* value;
        bool possessable;
    } cases[] = {{NO_KEY, false}, {"0", false}, {"1", true}};
    int n = 0;
    for (const auto& c : cases) {
        HeadProbe* actor = SpawnHeaded({{"name", "possessable" + std::to_string(n++)}, {"canBePossessed", c.value}});
        EXPECT_EQ(actor->CanBePossessed(), c.possessable) << c.value;
    }
}

TEST_F(ActorHeadParts, ThePossessedVersionTakesTheActorsPlace) {
    HeadProbe* actor = SpawnHeaded({{"origin", "12.5 -7 0"}, {"angle", "90"}, {"possessedVersion", "probe_tag"}});
    // Kept in advance, because the actor may be gone by the time its slot is looked at and must
    // not be read then.
    const int number = actor->entityNumber;
    actor->SpawnPossessedVersion();
    zkEntity* possessed = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // The new entity is recognised by its definition name, as SpawnPossessedVersion hands
        // nothing back.
        if (std::string(ent->GetEntityDefName()) == "probe_tag") {
            possessed = ent;
        }
    }
    ASSERT_NE(possessed, nullptr);
    EXPECT_TRUE(possessed->GetPhysics()->GetOrigin().Compare(zkVec3(12.5f, -7, 0), 1e-3f));
    EXPECT_TRUE(SameAxis(possessed->GetPhysics()->GetAxis(), zkAngles(0, 90, 0).ToMat3(), 1e-2f));
    // The actor's removal is checked only after pending events have run. The empty slot then also
    // shows that the new entity took a slot of its own instead of the actor's.
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.entities[number], nullptr);
}

TEST_F(ActorHeadParts, AnEmptyPossessedVersionOnlyRemovesTheActor) {
    HeadProbe* actor = SpawnHeaded({{"possessedVersion", ""}});
    const int number = actor->entityNumber;
    int before = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        before++;
    }
    // Both counts are taken before events are serviced. Once they run, the actor leaves the list
    // and the totals would no longer be comparable.
    actor->SpawnPossessedVersion();
    int after = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        after++;
    }
    EXPECT_EQ(after, before) << "nothing spawned";
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.entities[number], nullptr);
}

// ---- through a save ----

// The head rebuilds its own combat model on restore, so hits on it still
// count as hits on the actor after a load.
TEST_F(ActorHeadParts, TheHeadsCombatModelComesBackFromASaveStillCountingAsTheActor) {
    HeadProbe* actor = SpawnHeaded();
    // The model is set and then linked before saving, so the linked state is part of what must
    // come back.
    actor->SetCombatModel();
    actor->LinkCombatModel();
    ASSERT_NE(actor->GetHeadEntity()->GetCombatModel(), nullptr);
    ASSERT_EQ(actor->GetHeadEntity()->GetCombatModel()->GetOwner(), actor);
    const std::string bytes = Save();

    ASSERT_EQ(LoadError(bytes), "");
    // Loading replaces the entities, so pointers from before the save are no longer usable and the
    // actor is looked up again by name.
    auto* loaded = static_cast<HeadProbe*>(gameLocal.FindEntity("walker"));
    ASSERT_NE(loaded, nullptr);
    const zkClipModel* body = loaded->GetCombatModel();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsLinked());
    zkAFAttachment* head = loaded->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    const zkClipModel* headModel = head->GetCombatModel();
    ASSERT_NE(headModel, nullptr);
    EXPECT_EQ(headModel->GetOwner(), loaded);
    EXPECT_TRUE(headModel->IsLinked());
    // Hiding and showing after the load checks that the actor still reaches the restored head's
    // model, beyond the two having been restored separately.
    loaded->Hide();
    EXPECT_FALSE(headModel->IsLinked()) << "hidden, the actor takes its head's model out too";
    loaded->Show();
    EXPECT_TRUE(headModel->IsLinked());
    Frame();
}

TEST_F(ActorHeadParts, HeadCopiesAttachmentsAndTheNextBlinkComeBackFromASave) {
    HeadProbe* actor = SpawnHeaded({{"def_attach", "probe_lamp"}, {"copy_joint eye", "knee2"}});
    actor->ProcessEvent(Event("enableEyeFocus"));
    // The expected values are copied out before saving, since the actor they come from doesn't
    // survive the load. The blink is compared as an absolute game time.
    const int blinkTime = actor->BlinkTime();
    const std::vector<std::array<int, 3>> copies = actor->CopyJoints();
    const std::string bytes = Save();

    ASSERT_EQ(LoadError(bytes), "");
    auto* loaded = static_cast<HeadProbe*>(gameLocal.FindEntity("walker"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->BlinkTime(), blinkTime);
    EXPECT_EQ(loaded->CopyJoints(), copies);
    zkAFAttachment* head = loaded->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->GetName(), "walker_head");
    zkLight* lamp = Lamp(loaded);
    ASSERT_NE(lamp, nullptr);
    // The order must survive as well: the lamp was attached before the head.
    EXPECT_EQ(loaded->Attached(), (std::vector<zkEntity*>{lamp, head}));

    // From here on the restored records are put to use: the attachment list to switch the lamp,
    // and the copy list to move the head's knee2 to the actor's eye.
    loaded->Hide();
    EXPECT_EQ(lamp->GetCurrentLevel(), 0);
    loaded->Show();
    EXPECT_EQ(lamp->GetCurrentLevel(), lamp->GetLevels());
    loaded->SyncHeadJoints();
    EXPECT_TRUE(LocalJoint(head->animator, KNEE2_JOINT).Compare(LocalJoint(loaded->animator, EYE_JOINT), 1e-4f));
    Frame();
}

}  // namespace
