// The demo player's warning of low health in the engine with the real game
// module, on the demo map: at full health no heartbeat plays; hurt below 25,
// the sound his definition names for it starts on his low-health channel and
// keeps going; healed, it stops. Frames are counted with "wait", never time.

#include <gtest/gtest.h>

#include <string>

#include "game/GameLocal.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

using processoutput::HealthAfter;
using processoutput::Tail;

// From full health (100) down to 20, below the warning's 25.
constexpr int WOUND = 80;
// Frames for the HUD's next updates to notice the change of health.
constexpr int NOTICE_FRAMES = 30;
// The player's low-health channel.
constexpr int LOW_HEALTH_CHANNEL = 8;

std::string Look(const std::string& label) { return "echo " + label + "\nentityState player1\n"; }

// The text the engine printed between the echoes of the two labels.
std::string Between(const std::string& output, const std::string& from, const std::string& to) {
    const size_t begin = output.find("\n" + from);
    const size_t end = begin == std::string::npos ? std::string::npos : output.find("\n" + to, begin + 1);
    if (end == std::string::npos) {
        ADD_FAILURE() << "no echo of " << from << " followed by one of " << to;
        return "";
    }
    return output.substr(begin, end - begin);
}

TEST(GameProcessHud, BelowTwentyFiveHealthTheHeartbeatPlaysUntilThePlayerIsHealed) {
    const std::string wait = "wait " + std::to_string(NOTICE_FRAMES) + "\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/lowhealth.cfg", "wait 60\n" + Look("calm") + wait + Look("still_calm") +
                                                    "damage player1 " + std::to_string(WOUND) + "\n" + wait +
                                                    Look("hurt") + wait + Look("still_hurt") + "give health\n" +
                                                    wait + Look("healed") + "quit\n");
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "s_noSound", "0", "+set",
                                           "s_showStartSound", "1", "+devmap", "demo", "+exec", "lowhealth.cfg"},
                                          120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_EQ(HealthAfter(run.output, "calm"), 100) << Tail(run.output);
    ASSERT_EQ(HealthAfter(run.output, "hurt"), 100 - WOUND) << Tail(run.output);
    const std::string onChannel = ":" + std::to_string(LOW_HEALTH_CHANNEL) + "): ";
    EXPECT_EQ(Between(run.output, "calm", "still_calm").find(onChannel), std::string::npos)
        << "a sound on the low-health channel at full health";
    // What started on the channel once hurt: the sound's name, up to the printed start's next ": ".
    const std::string hurt = Between(run.output, "still_calm", "hurt");
    const size_t start = hurt.find("StartSound(");
    const size_t channel = start == std::string::npos ? start : hurt.find(onChannel, start);
    ASSERT_NE(channel, std::string::npos) << "nothing played once hurt below 25:\n" << hurt;
    const size_t nameAt = channel + onChannel.size();
    const std::string heartbeat = hurt.substr(nameAt, hurt.find(": ", nameAt) - nameAt);
    EXPECT_EQ(heartbeat, datasetvalues::DefValue("player.def", zkGameLocal::PLAYER_CLASS, "snd_lowhealth"));
    EXPECT_EQ(Between(run.output, "hurt", "still_hurt").find(heartbeat), std::string::npos)
        << "the heartbeat was started again or stopped while the player stayed hurt";
    const std::string healed = Between(run.output, "still_hurt", "healed");
    EXPECT_NE(healed.find(onChannel + heartbeat + "\n"), std::string::npos)
        << "the heartbeat went on after healing:\n" << healed;
    EXPECT_GE(HealthAfter(run.output, "healed"), 25) << Tail(run.output);
}

}  // namespace
