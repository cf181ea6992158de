// Frame commands fired by an animator playing on an entity: the order across
// a cycle and its wrap, and "direct_damage" reaching the entity's two-argument
// event with no entity first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/input/UsercmdGen.h"
#include "game/anim/Animator.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/anim/AnimFixture.h"

namespace {

// The event as the entity classes that take contact damage declare it.
const zkEventDef EV_TestDirectDamage("directDamage", "es");

std::vector<std::string> damages;

// An entity that notes what its direct-damage event receives.
class DamageProbe : public zkEntity {
    ZK_CLASS_PROTOTYPE(DamageProbe)
public:
    void Event_DirectDamage(zkEntity* victim, const char* damageDef) {
        damages.push_back((victim != nullptr ? std::string(victim->name.c_str()) : "null") + " " + damageDef);
    }
};

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, DamageProbe)
    ZK_EVENT(EV_TestDirectDamage, DamageProbe::Event_DirectDamage)
ZK_END_CLASS

namespace animtest {
namespace {

constexpr int TIC_MS = USERCMD_MSEC;

class AnimatorFrameCommandTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        damages.clear();
        const AnimSpec walk = MakeWalk(10, 64.0f);
        AddMesh("models/walker.md5mesh", walk.joints);
        AddAnimFile("models/walk.md5anim", walk);
    }

    void TearDown() override {
        animator.FreeData();
        // The map's end frees the entities; the animator must not reach them afterwards.
        animator.SetEntity(nullptr);
        delete probe;
        AnimTest::TearDown();
    }

    // Plays the model definition's "walk" on an entity from `start`, one tic
    // of game time after another up to `end`, as the entity's think does.
    void Play(zkEntity* ent, const std::string& body, bool cycle, int start, int end) {
        animDecls.AddModelDef("walker", "{ mesh models/walker.md5mesh anim walk models/walk.md5anim {\n" + body +
                                            "\n} }");
        animator.SetEntity(ent);
        ASSERT_NE(animator.SetModel("walker"), nullptr) << Output();
        const int walk = animator.GetAnim("walk");
        ASSERT_NE(walk, 0);
        if (cycle) {
            animator.CycleAnim(ANIMCHANNEL_ALL, walk, start, 0);
        } else {
            animator.PlayAnim(ANIMCHANNEL_ALL, walk, start, 0);
        }
        for (int time = start; time < end; time += TIC_MS) {
            animator.ServiceAnims(time, time + TIC_MS);
        }
    }

    zkAnimator animator;
    DamageProbe* probe = nullptr;
};

// Ten frames at 24 per second make a 375 ms pass; the last frame's commands
// run as the cycle wraps, right before the first frame's.
TEST_F(AnimatorFrameCommandTest, ACyclingAnimFiresItsCommandsInFrameOrderAcrossTheWrap) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("walker");
    commands.buffered.clear();
    Play(ent,
         "frame 5 recordDemo f5a\n frame 3 recordDemo f3\n frame 5 recordDemo f5b\n"
         "frame 10 recordDemo f10\n frame 1 recordDemo f1\n frame 2 recordDemo f2",
         true, 1000, 1000 + 375 + 100);
    EXPECT_EQ(commands.buffered,
              (std::vector<std::string>{"recordDemo f1", "recordDemo f2", "recordDemo f3", "recordDemo f5a",
                                        "recordDemo f5b", "recordDemo f10", "recordDemo f1", "recordDemo f2",
                                        "recordDemo f3"}));
}

TEST_F(AnimatorFrameCommandTest, ASinglePlayFiresEachCommandOnceAndStopsAtItsEnd) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("walker");
    commands.buffered.clear();
    Play(ent, "frame 1 recordDemo f1\n frame 10 recordDemo f10", false, 1000, 2000);
    EXPECT_EQ(commands.buffered, (std::vector<std::string>{"recordDemo f1", "recordDemo f10"}));
}

// The command names only the damage definition; the event's entity argument
// gets no entity rather than the game stopping on the argument count.
TEST_F(AnimatorFrameCommandTest, DirectDamageSendsNoEntityAndTheDamageDefinition) {
    StartTinyMap();
    probe = new DamageProbe;
    probe->name = "probe";
    animDecls.AddDefinitions("entityDef damage_punch { \"damage\" \"10\" }\n");
    Play(probe, "frame 2 direct_damage damage_punch", false, 1000, 1200);
    EXPECT_EQ(damages, (std::vector<std::string>{"null damage_punch"}));
}

}  // namespace
}  // namespace animtest
