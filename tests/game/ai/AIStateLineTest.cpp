// A monster's line of the developer's "entityState" command: after its enemy
// and behaviour state it names the animation its torso plays, while it
// plays (a cycle always does), and nothing once a single play has run out.

#include <string>

#include "tests/game/ai/AICombatFixture.h"

namespace {

using aitest::AICombatWorld;

class AIStateLine : public AICombatWorld {
protected:
    std::string StateLine(const std::string& name) {
        TestHost().common.Clear();
        EXPECT_TRUE(commands.Run(("entityState " + name).c_str()));
        return Output();
    }
};

TEST_F(AIStateLine, AMonstersLineNamesWhatItsTorsoPlaysOnlyWhileItPlays) {
    AIProbe* ai = SpawnFighter(zkVec3(0, 0, 1), 0.0f, {{"name", "gunner"}});
    ASSERT_NE(ai, nullptr);
    Frame();
    const std::string resting = StateLine("gunner");
    ASSERT_NE(resting.find(" enemy none state "), std::string::npos) << resting;
    EXPECT_EQ(resting.find(" torso "), std::string::npos) << "its torso plays nothing yet: " << resting;

    ai->animator.PlayAnim(ANIMCHANNEL_TORSO, ai->animator.GetAnim("walk"), gameLocal.time, 0);
    Frame();
    const std::string playing = StateLine("gunner");
    EXPECT_NE(playing.find(" torso walk\n"), std::string::npos) << playing;

    const int end = ai->animator.CurrentAnim(ANIMCHANNEL_TORSO)->GetEndTime();
    ASSERT_GT(end, gameLocal.time) << "a single play ends";
    // A second of animation at most: a frame of the game past its end.
    constexpr int MOST_FRAMES = 120;
    for (int frame = 0; frame < MOST_FRAMES && gameLocal.time <= end; frame++) {
        Frame();
    }
    ASSERT_GT(gameLocal.time, end);
    const std::string played = StateLine("gunner");
    EXPECT_EQ(played.find(" torso "), std::string::npos) << "the play has run out: " << played;

    ai->animator.CycleAnim(ANIMCHANNEL_TORSO, ai->animator.GetAnim("idle"), gameLocal.time, 0);
    Frames(MOST_FRAMES);
    const std::string cycling = StateLine("gunner");
    EXPECT_NE(cycling.find(" torso idle\n"), std::string::npos) << "a cycle plays on: " << cycling;
}

}  // namespace
