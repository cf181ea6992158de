// The monsters map's pod spawner in the engine with the real game module: it
// grows a pod under its arm's end while it plays its spawn animation, lets it
// drop to the floor 3.7 seconds later, flinches with its pain animation when
// it is hurt and takes no harm, and once the dropped pod is shot to pieces
// and gone it grows the next one after its spawn delay. Frames are counted
// with "wait"; the game time each look prints tells how far play went.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/generator/PodSpawnerModels.h"
#include "game/specific/scenery/Pod.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::After;
using processoutput::Between;
using processoutput::Tail;

const char* const SPAWNER = "func_pod_spawner";

// One look at the spawner and its pod: what the spawner plays and its health, where the pod is and whether it is
// hidden (no pod: none), and the game time of the look.
struct PodLook {
    std::string anim;
    int spawnerHealth = 0;
    bool pod = false;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool hidden = false;
    int timeMs = 0;
};

// The looks in the output, each the lines of "entityState" on the spawner and on its pod: the spawner's line, its
// count, the pod's line when there is one, and the closing count with the game time.
std::vector<PodLook> Looks(const std::string& output, const std::string& pod) {
    std::vector<PodLook> looks;
    const std::string pattern = std::string("^") + SPAWNER +
                                R"re(: wqPodSpawner origin \([^)]*\) health (-?\d+)(?: anim (\S+))?\n)re"
                                R"re(\.\.\.1 entities at game time \d+\n)re"
                                "(?:" + pod + R"re(: wqPod origin \((\S+) (\S+) (\S+)\) health -?\d+( hidden)?\n)?)re"
                                R"re(\.\.\.[01] entities at game time (\d+))re";
    for (const textpattern::groups_t& m : textpattern::FindAll(output, pattern, textpattern::lines_t::EACH_LINE)) {
        PodLook look;
        look.spawnerHealth = std::stoi(m[1]);
        look.anim = m[2];
        look.pod = !m[3].empty();
        if (look.pod) {
            look.x = std::stof(m[3]);
            look.y = std::stof(m[4]);
            look.z = std::stof(m[5]);
        }
        look.hidden = !m[6].empty();
        look.timeMs = std::stoi(m[7]);
        looks.push_back(look);
    }
    return looks;
}

// Where the spawner's model holds its pod in the bind pose: its "PodPosition" joint, from the model's mesh.
datasetvalues::mapPoint_t PodJoint() {
    const std::string mesh = datasetvalues::DataFile("models/demo/pod_spawner.md5mesh");
    textpattern::groups_t m;
    datasetvalues::mapPoint_t joint;
    EXPECT_TRUE(textpattern::Search(mesh, R"re("PodPosition"\s+\d+ \( (\S+) (\S+) (\S+) \))re", m))
        << "the pod spawner's mesh has no PodPosition joint";
    if (!m.empty()) {
        joint = {std::stof(m[1]), std::stof(m[2]), std::stof(m[3])};
    }
    return joint;
}

constexpr int LOOK_FRAMES = 5;
constexpr int LOOK_INTERVAL_MS = LOOK_FRAMES * 16 + 1;
constexpr int GROW_LOOKS = 120;
constexpr int REGROW_LOOKS = 120;

std::string Look(const std::string& pod) {
    return std::string("entityState ") + SPAWNER + "\nentityState " + pod + "\n";
}

std::string LookEvery(int looks, const std::string& pod) {
    std::string commands;
    for (int i = 0; i < looks; i++) {
        commands += "wait " + std::to_string(LOOK_FRAMES) + "\n" + Look(pod);
    }
    return commands;
}

// The first look from `from` on that passes the test; looks.size() when none does.
template <class Test>
size_t FirstLook(const std::vector<PodLook>& looks, size_t from, Test test) {
    while (from < looks.size() && !test(looks[from])) {
        from++;
    }
    return from;
}

TEST(GameProcessPods, TheMonstersMapsPodSpawnerGrowsDropsAndRegrowsItsPodAndOnlyFlinchesWhenHurt) {
    const std::string pod = datasetvalues::MapValue("monsters", SPAWNER, "spawn_name");
    ASSERT_FALSE(pod.empty()) << "the monsters map names its pod spawner's pods";
    const datasetvalues::mapPoint_t spawner = datasetvalues::MapOrigin("monsters", SPAWNER);
    const datasetvalues::mapPoint_t joint = PodJoint();
    const int spawnDelayMs =
        static_cast<int>(std::stof(datasetvalues::DefValue("props_game.def", SPAWNER, "spawndelay")) * 1000.0f);

    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    // A hit of the "damage" command takes one point from the pod, which one point bursts.
    const std::string growing = "god\nnotarget\nwait 10\necho grow\n" + Look(pod) + LookEvery(GROW_LOOKS, pod);
    const std::string hurting = "echo hurt\ndamage " + std::string(SPAWNER) + " 50\nwait 2\n" + Look(pod);
    const std::string recovering = "wait 60\necho healed\n" + Look(pod);
    const std::string shooting = "echo shot\ndamage " + pod + " 1\n" + LookEvery(REGROW_LOOKS, pod);
    const std::string commands = growing + hurting + recovering + shooting + "quit\n";
    demo.engine.WriteFile("base/pods_test.cfg", commands);
    const EngineRun run = demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap", "monsters", "+exec", "pods_test.cfg"},
        300);
    ASSERT_TRUE(processoutput::EndedCleanly(run));

    const std::vector<PodLook> grow = Looks(Between(run.output, "\ngrow", "\nhurt"), pod);
    ASSERT_EQ(grow.size(), static_cast<size_t>(GROW_LOOKS + 1)) << Tail(run.output);
    EXPECT_FALSE(grow.front().pod) << "a pod hangs there from the start";
    EXPECT_EQ(grow.front().anim, "idle");
    for (const PodLook& look : grow) {
        EXPECT_EQ(look.spawnerHealth, 0) << "at " << look.timeMs << " ms";
    }
    const size_t grown = FirstLook(grow, 0, [](const PodLook& look) { return look.pod; });
    ASSERT_LT(grown, grow.size()) << "the spawner grew no pod\n" << Tail(run.output);
    EXPECT_TRUE(grow[grown].hidden) << "a new pod is hidden for its first half second";
    EXPECT_EQ(grow[grown].anim, "spawn");
    const float heldX = spawner.x + joint.x;
    const float heldY = spawner.y + joint.y;
    const float restZ = spawner.z + joint.z;
    const size_t fallen = FirstLook(grow, grown, [&](const PodLook& look) { return look.z < restZ - 1.0f; });
    ASSERT_LT(fallen, grow.size()) << "the pod never dropped\n" << Tail(run.output);
    const size_t shown = FirstLook(grow, grown, [](const PodLook& look) { return !look.hidden; });
    ASSERT_LT(shown, fallen) << "the pod was never shown before it dropped";
    EXPECT_GT(grow[shown].z, restZ + POD_GROW_RISE / 2.0f) << "a pod first shows up high under the arm, still small";
    float lastZ = grow[shown].z;
    for (size_t i = grown; i < fallen; i++) {
        EXPECT_NEAR(grow[i].x, heldX, 1.0f) << "held under the arm's end at " << grow[i].timeMs << " ms";
        EXPECT_NEAR(grow[i].y, heldY, 1.0f) << "held under the arm's end at " << grow[i].timeMs << " ms";
        EXPECT_LE(grow[i].z, restZ + POD_GROW_RISE + 1.0f) << "held in the cap at " << grow[i].timeMs << " ms";
        if (i > shown) {
            // Once grown it sways with the arm's idle, half a unit either way.
            EXPECT_LE(grow[i].z, lastZ + 1.0f) << "the pod's joint only comes down while it grows";
            lastZ = grow[i].z;
        }
    }
    EXPECT_LE(grow[shown].timeMs - grow[grown].timeMs, wqPodSpawner::POD_SHOW_DELAY_MS + LOOK_INTERVAL_MS);
    EXPECT_GT(grow[fallen].timeMs - grow[grown].timeMs, wqPodSpawner::DROP_DELAY_MS - LOOK_INTERVAL_MS)
        << "dropped too early";
    EXPECT_LE(grow[fallen - 1].timeMs - grow[grown].timeMs, wqPodSpawner::DROP_DELAY_MS) << "held too long";
    const PodLook& landed = grow.back();
    ASSERT_TRUE(landed.pod) << "the dropped pod is gone before it was shot";
    // Upright or on its side, its origin is at most its radius (6) over the floor, and it has come to rest.
    EXPECT_LT(landed.z, spawner.z + 8.0f) << "the dropped pod lies on the floor";
    const PodLook& before = grow[grow.size() - 2];
    EXPECT_TRUE(before.x == landed.x && before.y == landed.y && before.z == landed.z) << "the dropped pod still moves";
    EXPECT_NEAR(landed.x, heldX, 8.0f) << "it fell below the arm's end";
    EXPECT_NEAR(landed.y, heldY, 8.0f) << "it fell below the arm's end";
    EXPECT_EQ(landed.anim, "idle") << "the spawn animation is over";

    const std::vector<PodLook> hurt = Looks(Between(run.output, "\nhurt", "\nhealed"), pod);
    ASSERT_EQ(hurt.size(), 1u) << Tail(run.output);
    EXPECT_EQ(hurt.front().anim, "pain") << "a hurt spawner flinches";
    EXPECT_EQ(hurt.front().spawnerHealth, 0) << "and takes no damage";
    const std::vector<PodLook> healed = Looks(Between(run.output, "\nhealed", "\nshot"), pod);
    ASSERT_EQ(healed.size(), 1u) << Tail(run.output);
    EXPECT_EQ(healed.front().anim, "idle") << "after its pain it idles again";

    const std::vector<PodLook> regrow = Looks(After(run.output, "\nshot"), pod);
    ASSERT_EQ(regrow.size(), static_cast<size_t>(REGROW_LOOKS)) << Tail(run.output);
    EXPECT_TRUE(regrow.front().pod && regrow.front().hidden) << "the shot pod bursts out of sight";
    const size_t gone = FirstLook(regrow, 0, [](const PodLook& look) { return !look.pod; });
    ASSERT_LT(gone, regrow.size()) << "the shot pod was never removed\n" << Tail(run.output);
    const size_t next = FirstLook(regrow, gone, [](const PodLook& look) { return look.pod; });
    ASSERT_LT(next, regrow.size()) << "no next pod grew once the first was gone\n" << Tail(run.output);
    const int waited = regrow[next].timeMs - regrow[gone - 1].timeMs;
    EXPECT_GE(waited, spawnDelayMs) << "the next pod grew before the spawn delay was over";
    EXPECT_LE(waited, spawnDelayMs + 2 * LOOK_INTERVAL_MS) << "the next pod grew late";
    EXPECT_TRUE(regrow[next].hidden);
    EXPECT_EQ(regrow[next].anim, "spawn");
    EXPECT_NEAR(regrow[next].x, heldX, 1.0f) << "the next pod hangs under the arm's end";
    EXPECT_GE(regrow[next].z, restZ) << "the next pod hangs under the arm's end";
}

}  // namespace
