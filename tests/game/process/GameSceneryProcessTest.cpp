// The demo map's floating mine in the engine with the real game module: it
// spawns from its entity definition, and triggered from the console it
// bursts, leaving its debris spawner with the shards it threw, while the
// mine itself stays (hidden) to float back later. The plaster room's tremor,
// set off with the player in the room, tosses the crate on the room's shelf.
// The consoles map's egg breaks open seven seconds into play (five before it
// hatches, two of hatching) and leaves its afterbirth; its egg spawner,
// triggered, lays an egg that does the same seven seconds later; its
// gibbable, triggered, bursts and is gone; its vomiter, woken by its trigger,
// erupts and throws its shards clear of itself, and killed wakes no more; its
// two headed figures wear their heads and keep them as they drop. The
// world map's fixed pod, set off beside the player, hides at once, hurts him a
// quarter of a second later with its burst and is gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "framework/input/UsercmdGen.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

TEST(GameProcessScenery, TheDemoMapsMineBurstsIntoShardsWhenTriggered) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+trigger",
                                      "plaster_mine", "+wait", "5", "+remove", "wqDebrisSpawner", "+remove", "wqMine",
                                      "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "Triggered 1 entities")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqDebrisSpawner entities removed")) << "the burst is under way\n" << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqMine entities removed")) << "the mine waits to come back\n" << run.output;
    EXPECT_EQ(run.output.find("mine_demo"), std::string::npos) << "no complaint names the mine\n" << run.output;
}

// The tremor shakes as loud as the sound system says and pushes what is near: the shelf's crate flies up. The
// sound system mixes on its own clock, which a loaded machine may leave behind the game's fixed tics, so it is
// told to report a steady amplitude (the mix's own amplitude has its tests with the sound system), and the crate
// is watched for the tremor's whole two seconds of game time.
TEST(GameProcessScenery, ThePlasterRoomsTremorTossesTheCrateOnItsShelf) {
    constexpr int LOOKS = 30;
    DemoEngine demo;
    std::string commands = "setviewpos 640 192 0 0\nwait 10\necho look_still\nentityState shelf_crate_1\n"
                           "trigger plaster_tremor\n";
    for (int look = 0; look < LOOKS; look++) {
        commands += "wait 4\necho look_" + std::to_string(look) + "\nentityState shelf_crate_1\n";
    }
    demo.engine.WriteFile("base/tremor.cfg", commands + "echo tremor_done\nquit\n");
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "s_constantAmplitude", "0.5",
                                           "+devmap", "demo", "+wait", "10", "+exec", "tremor.cfg"});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_NE(run.output.rfind("tremor_done"), std::string::npos) << run.output;
    processoutput::Place still;
    ASSERT_TRUE(processoutput::OriginAfter(run.output, "\nlook_still", "shelf_crate_1: ", still)) << run.output;
    float highest = still.z;
    for (int look = 0; look < LOOKS; look++) {
        processoutput::Place seen;
        const std::string marker = "\nlook_" + std::to_string(look);
        ASSERT_TRUE(processoutput::OriginAfter(run.output, marker, "shelf_crate_1: ", seen)) << marker;
        highest = std::max(highest, seen.z);
    }
    EXPECT_GT(highest, still.z + 16.0f) << "the tremor tossed the crate up\n" << processoutput::Tail(run.output);
}

// One look at the consoles map's eggs: the game time, whether the map's egg and the laid one are there, and how many
// afterbirths (the eggs' debris spawners) are under way.
struct EggLook {
    int timeMs = -1;
    bool mapEgg = false;
    bool laidEgg = false;
    int afterbirths = 0;
};

EggLook EggLookAfter(const std::string& output, const std::string& marker) {
    const std::string section = processoutput::Between(output, marker + " \n", "\nlook_");
    EggLook look;
    look.mapEgg = section.find("\nmoveable_egg: wqEgg ") != std::string::npos;
    look.laidEgg = std::regex_search(section, std::regex("\nwqEgg_moveable_egg_\\d+: wqEgg "));
    const std::regex afterbirth("\nwqDebrisSpawner_debris_mine_demo_\\d+: wqDebrisSpawner ");
    look.afterbirths = static_cast<int>(
        std::distance(std::sregex_iterator(section.begin(), section.end(), afterbirth), std::sregex_iterator()));
    std::smatch time;
    if (std::regex_search(section, time, std::regex("entities at game time (\\d+)"))) {
        look.timeMs = std::stoi(time[1]);
    }
    return look;
}

TEST(GameProcessScenery, TheConsolesMapsEggsBreakOpenSevenSecondsAfterTheyAreLaidAndItsGibbableBursts) {
    // Five seconds before the egg starts to hatch and two of hatching, as its definition gives.
    constexpr int HATCH_MS = 7000;
    constexpr int MARGIN_MS = 100;
    constexpr int LOOKS = 24;
    const std::string eggs = "entityState moveable_egg\nentityState wqEgg_moveable_egg_*\n"
                             "entityState wqDebrisSpawner_debris_mine_demo_*\n";
    std::string commands = "wait 10\necho look_start\n" + eggs + "entityState func_gibbable\n" +
                           "trigger func_egg_spawner\ntrigger func_gibbable\n" +
                           "wait 20\necho look_laid\n" + eggs + "entityState func_gibbable\n";
    for (int look = 0; look < LOOKS; look++) {
        commands += "wait 30\necho look_" + std::to_string(look) + "\n" + eggs;
    }
    DemoEngine demo;
    demo.engine.WriteFile("base/eggs.cfg", commands + "echo look_end\nquit\n");
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run =
        demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+wait", "10", "+exec", "eggs.cfg"});
    ASSERT_TRUE(processoutput::EndedCleanly(run)) << processoutput::Tail(run.output);
    ASSERT_NE(run.output.find("look_end"), std::string::npos) << processoutput::Tail(run.output);

    const EggLook start = EggLookAfter(run.output, "look_start");
    const EggLook laid = EggLookAfter(run.output, "look_laid");
    ASSERT_GE(start.timeMs, 0) << run.output;
    ASSERT_LT(laid.timeMs, HATCH_MS - MARGIN_MS) << "the looks begin before the map's egg hatches";
    EXPECT_TRUE(start.mapEgg && !start.laidEgg && start.afterbirths == 0) << run.output;
    EXPECT_TRUE(laid.mapEgg && laid.laidEgg) << "the triggered spawner lays an egg\n" << run.output;
    EXPECT_NE(processoutput::Between(run.output, "look_start \n", "\nlook_laid").find("\nfunc_gibbable: wqGibbable "),
              std::string::npos)
        << run.output;
    EXPECT_EQ(processoutput::Between(run.output, "look_laid \n", "\nlook_0").find("\nfunc_gibbable: wqGibbable "),
              std::string::npos)
        << "the triggered gibbable burst and is gone\n" << run.output;

    bool mapEggBroken = false;
    bool laidEggBroken = false;
    for (int i = 0; i < LOOKS; i++) {
        SCOPED_TRACE("look " + std::to_string(i));
        const EggLook look = EggLookAfter(run.output, "look_" + std::to_string(i));
        ASSERT_GE(look.timeMs, 0) << run.output;
        // The map's egg was spawned with the map, before the first look; the laid one between the first two.
        if (look.timeMs < HATCH_MS - MARGIN_MS) {
            EXPECT_TRUE(look.mapEgg) << "the map's egg is whole until it hatches, at " << look.timeMs;
        }
        if (look.timeMs > laid.timeMs + HATCH_MS + MARGIN_MS) {
            EXPECT_FALSE(look.mapEgg || look.laidEgg) << "both eggs have broken open by " << look.timeMs;
        } else if (look.timeMs > HATCH_MS + MARGIN_MS) {
            EXPECT_FALSE(look.mapEgg) << "the map's egg has broken open by " << look.timeMs;
        }
        if (look.timeMs < start.timeMs + HATCH_MS - MARGIN_MS) {
            EXPECT_TRUE(look.laidEgg) << "the laid egg is whole until it hatches, at " << look.timeMs;
        }
        if (!mapEggBroken && !look.mapEgg) {
            mapEggBroken = true;
            EXPECT_GE(look.afterbirths, 1) << "the map's egg left its afterbirth, at " << look.timeMs;
        }
        if (!laidEggBroken && !look.laidEgg) {
            laidEggBroken = true;
            EXPECT_GE(look.afterbirths, 1) << "the laid egg left its afterbirth, at " << look.timeMs;
        }
    }
    EXPECT_TRUE(mapEggBroken && laidEggBroken) << processoutput::Tail(run.output);
}

TEST(GameProcessScenery, TheWorldMapsFixedPodSetOffBesideThePlayerHidesHurtsHimWithItsBurstAndGoes) {
    float pod[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::MapValue("world", "func_fixed_pod", "origin").c_str(), "%f %f %f", &pod[0],
                          &pod[1], &pod[2]),
              3);
    // 48 units east of the pod, within its burst's 96, facing it, his eyes at 70.
    const std::string place =
        processoutput::StandAt(pod[0] + 48.0f, pod[1], 180);
    const std::string look = "entityState func_fixed_pod\nentityState player1\n";
    // Looks at once, within the quarter second before the burst, past it and past the pod's half-second end.
    const std::string commands = place + "wait 10\necho look_before\n" + look + "trigger func_fixed_pod\n" +
                                 "echo look_set_off\n" + look + "wait 5\necho look_waiting\n" + look +
                                 "wait 40\necho look_after\n" + look + "echo look_end\nquit\n";
    DemoEngine demo;
    demo.engine.WriteFile("base/pod.cfg", commands);
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run =
        demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "world", "+wait", "10", "+exec", "pod.cfg"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_NE(run.output.find("look_end"), std::string::npos) << processoutput::Tail(run.output);
    const auto section = [&run](const char* from, const char* to) {
        return processoutput::Between(run.output, std::string(from) + " \n", std::string("\n") + to);
    };
    const std::string before = section("look_before", "look_set_off");
    const std::string setOff = section("look_set_off", "look_waiting");
    const std::string waiting = section("look_waiting", "look_after");
    const std::string after = section("look_after", "look_end");
    const std::regex shown("\nfunc_fixed_pod: wqFixedPod origin \\([^)]*\\) health -?\\d+\n");
    const std::regex hidden("\nfunc_fixed_pod: wqFixedPod origin \\([^)]*\\) health -?\\d+ hidden\n");
    EXPECT_TRUE(std::regex_search(before, shown)) << before;
    EXPECT_TRUE(std::regex_search(setOff, hidden)) << "the burst hides the pod at once\n" << setOff;
    EXPECT_TRUE(std::regex_search(waiting, hidden)) << waiting;
    EXPECT_EQ(after.find("func_fixed_pod:"), std::string::npos) << "the pod is gone\n" << after;

    const int healthBefore = processoutput::HealthAfter(run.output, "look_before");
    ASSERT_GT(healthBefore, 0) << before;
    EXPECT_EQ(processoutput::HealthAfter(run.output, "look_waiting"), healthBefore) << "the burst hurts a little later";
    const int healthAfter = processoutput::HealthAfter(run.output, "look_after");
    EXPECT_LT(healthAfter, healthBefore) << "the burst hurts the player beside the pod\n" << after;
    EXPECT_GT(healthAfter, 0) << after;
}

// One look at the consoles map's vomiter: the game time, its health and the animation it plays, and where each of
// the shards it threw is, by name.
struct VomiterLook {
    int timeMs = -1;
    int health = 0;
    std::string anim;
    std::map<std::string, processoutput::Place> shards;
};

VomiterLook VomiterLookAfter(const std::string& output, const std::string& marker) {
    const std::string section = processoutput::Between(output, marker + " \n", "\nlook_");
    VomiterLook look;
    std::smatch match;
    if (std::regex_search(section, match,
                          std::regex("\nfunc_vomiter: wqVomiter origin \\([^)]*\\) health (-?\\d+)( anim (\\w+))?"))) {
        look.health = std::stoi(match[1]);
        look.anim = match[3];
    }
    const std::regex shard("\n(wqMoveable_vomiter_demo_shard_\\d+): wqMoveable origin \\((\\S+) (\\S+) (\\S+)\\)");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), shard); it != std::sregex_iterator(); ++it) {
        look.shards[(*it)[1]] = {std::stof((*it)[2]), std::stof((*it)[3]), std::stof((*it)[4])};
    }
    if (std::regex_search(section, match, std::regex("entities at game time (\\d+)"))) {
        look.timeMs = std::stoi(match[1]);
    }
    return look;
}

// Where the looks of a run say the vomiter's shards were, each shard's sightings in look order.
std::map<std::string, std::vector<processoutput::Place>> ShardPaths(const std::vector<VomiterLook>& looks) {
    std::map<std::string, std::vector<processoutput::Place>> paths;
    for (const VomiterLook& look : looks) {
        for (const auto& [name, place] : look.shards) {
            paths[name].push_back(place);
        }
    }
    return paths;
}

float HorizontalDistance(const processoutput::Place& a, const processoutput::Place& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A player who steps into the consoles map's vomiter trigger wakes the vomiter: within its delay it erupts,
// playing its spew, and throws its shards up from over its head; they fly clear of its body and come to rest on
// the floor around it, none held in it or in one another. Killed, it wakes no more.
TEST(GameProcessScenery, TheConsolesMapsVomiterWokenByItsTriggerEruptsAndItsShardsFlyFreeUntilItIsKilled) {
    constexpr int LOOKS = 90;
    constexpr int DEAD_LOOKS = 48;
    constexpr int LOOK_FRAMES = 10;
    constexpr int LOOK_MS = LOOK_FRAMES * USERCMD_MSEC;
    // Where a shard at rest on the floor has its origin, at most; how far a shard falls, at most, in a look's time.
    constexpr float ON_THE_FLOOR_Z = 16.0f;
    constexpr float FALL_IN_A_LOOK = 16.0f;
    const auto defFloat = [](const char* key) {
        return std::stof(datasetvalues::DefValue("props_game.def", "func_vomiter", key));
    };
    // The vomiter's body reaches its box's half width from its middle; a shard flies at most its fastest for a look.
    float bodyMax[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::DefValue("props_game.def", "func_vomiter", "maxs").c_str(), "%f %f %f",
                          &bodyMax[0], &bodyMax[1], &bodyMax[2]),
              3);
    const float bodyRadius = std::min(bodyMax[0], bodyMax[1]);
    const float flightInALook = defFloat("maxMovableVel") * static_cast<float>(LOOK_MS) / 1000.0f;
    float origin[3] = {};
    ASSERT_EQ(std::sscanf(datasetvalues::MapValue("consoles", "func_vomiter", "origin").c_str(), "%f %f %f",
                          &origin[0], &origin[1], &origin[2]),
              3);
    const processoutput::Place vomiter{origin[0], origin[1], origin[2]};
    const std::string look = "entityState func_vomiter\nentityState wqMoveable_vomiter_demo_shard_*\n";
    const auto looks = [&look](const std::string& prefix, int count) {
        std::string text;
        for (int i = 0; i < count; i++) {
            text += "wait " + std::to_string(LOOK_FRAMES) + "\necho " + prefix + std::to_string(i) + "\n" + look;
        }
        return text;
    };
    // Into the trigger south of it for a few frames, then away, out of the shards' way; once they have come down,
    // killed (a point of damage a hit, as many hits as it has health), and into its trigger again.
    std::string kill;
    for (int hit = 0; hit < static_cast<int>(defFloat("health")); hit++) {
        kill += "damage func_vomiter 1\n";
    }
    const std::string intoTrigger = "setviewpos " + std::to_string(vomiter.x) + " 620 70 90\nwait 5\n";
    const std::string away = "setviewpos " + std::to_string(vomiter.x) + " 400 70 90\n";
    const std::string commands = "wait 10\necho look_before\n" + look + intoTrigger + "echo look_woken\n" + look +
                                 away + looks("look_", LOOKS) + kill + intoTrigger +
                                 "echo look_killed\n" + look + away + looks("look_dead_", DEAD_LOOKS) +
                                 "echo look_end\nquit\n";
    DemoEngine demo;
    demo.engine.WriteFile("base/vomiter.cfg", commands);
    demo.engine.LeaveOutLoadingPauses();
    // With developer warnings: a shard spawned in something solid says so.
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "developer", "1", "+devmap",
                                           "consoles", "+wait", "10", "+exec", "vomiter.cfg"});
    ASSERT_TRUE(processoutput::EndedCleanly(run)) << processoutput::Tail(run.output);
    ASSERT_NE(run.output.find("look_end"), std::string::npos) << processoutput::Tail(run.output);

    const VomiterLook before = VomiterLookAfter(run.output, "look_before");
    const VomiterLook woken = VomiterLookAfter(run.output, "look_woken");
    ASSERT_GE(woken.timeMs, 0) << run.output;
    EXPECT_EQ(before.health, static_cast<int>(defFloat("health"))) << "the vomiter has its definition's health";
    EXPECT_EQ(before.anim, "idle") << run.output;
    EXPECT_TRUE(before.shards.empty() && woken.shards.empty()) << "shards before the eruption\n" << run.output;
    std::vector<VomiterLook> seen;
    int eruptedMs = -1;
    for (int i = 0; i < LOOKS; i++) {
        seen.push_back(VomiterLookAfter(run.output, "look_" + std::to_string(i)));
        ASSERT_GE(seen.back().timeMs, 0) << "look " << i << "\n" << run.output;
        if (eruptedMs < 0 && seen.back().anim == "spew") {
            eruptedMs = seen.back().timeMs;
        }
        if (eruptedMs < 0) {
            EXPECT_TRUE(seen.back().shards.empty()) << "a shard before the eruption, look " << i;
        }
    }
    ASSERT_GE(eruptedMs, 0) << "the woken vomiter never erupted\n" << processoutput::Tail(run.output);
    // The eruption comes its random delay (between the two delays, a tenth of a second more) after the wake, which
    // came within the frames in the trigger before the woken look; the looks see it within one look's time.
    EXPECT_GE(eruptedMs - woken.timeMs, static_cast<int>(defFloat("minDelay") * 1000.0f) - LOOK_MS);
    EXPECT_LE(eruptedMs - woken.timeMs, static_cast<int>((defFloat("maxDelay") + 0.1f) * 1000.0f) + LOOK_MS);

    const auto paths = ShardPaths(seen);
    EXPECT_GE(paths.size(), static_cast<size_t>(defFloat("numMovables"))) << "a burst threw fewer shards";
    for (const auto& [name, path] : paths) {
        const processoutput::Place& first = path.front();
        const processoutput::Place& last = path.back();
        EXPECT_TRUE(HorizontalDistance(first, vomiter) < flightInALook && first.z > vomiter.z - FALL_IN_A_LOOK)
            << name << " first seen at " << first.x << " " << first.y << " " << first.z << ", not from over the head";
        EXPECT_LT(last.z, ON_THE_FLOOR_Z) << name << " did not come down to the floor: " << last.z;
        EXPECT_GT(HorizontalDistance(last, vomiter), bodyRadius)
            << name << " rests in the vomiter's body, at " << last.x << " " << last.y << " " << last.z;
    }
    EXPECT_EQ(run.output.find("in solid"), std::string::npos)
        << "a shard was thrown into something solid\n" << processoutput::Tail(run.output);

    const VomiterLook killed = VomiterLookAfter(run.output, "look_killed");
    EXPECT_LE(killed.health, 0) << "the vomiter was not killed";
    for (int i = 0; i < DEAD_LOOKS; i++) {
        const VomiterLook dead = VomiterLookAfter(run.output, "look_dead_" + std::to_string(i));
        ASSERT_GE(dead.timeMs, 0) << "dead look " << i;
        EXPECT_NE(dead.anim, "spew") << "the dead vomiter erupted at " << dead.timeMs;
        for (const auto& [name, place] : dead.shards) {
            EXPECT_EQ(paths.count(name), 1u) << "the dead vomiter threw " << name << " at " << dead.timeMs;
        }
    }
}
// One "entityState" line of the entity of that name after the marker: its class, where it is, and whether it is
// hidden; an empty class when there is none.
struct EntityLook {
    std::string className;
    processoutput::Place origin;
    bool hidden = false;
};

EntityLook EntityLookAfter(const std::string& output, const std::string& marker, const std::string& name) {
    const std::string section = processoutput::Between(output, marker + " \n", "\nlook_");
    EntityLook look;
    const std::regex line("\n" + name + ": (\\w+) origin \\((\\S+) (\\S+) (\\S+)\\) health -?\\d+( hidden)?");
    std::smatch match;
    if (std::regex_search(section, match, line)) {
        look.className = match[1];
        look.origin = {std::stof(match[2]), std::stof(match[3]), std::stof(match[4])};
        look.hidden = match[5].matched;
    }
    return look;
}

float Distance(const processoutput::Place& a, const processoutput::Place& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The consoles map's two headed figures (the engine's and the game's) each wear the walker's head, an entity of
// its own hung on the figure's head joint: it is there and shown as the map starts, and it comes down with the
// figure as the figure drops and slumps on the floor, keeping its place on the figure.
TEST(GameProcessScenery, TheConsolesMapsHeadedFiguresWearTheirHeadsOnTheirHeadJoints) {
    // From its hips a standing figure's head joint is 26 units up; the figure drops at least this far in the run.
    constexpr float HEAD_REACH = 32.0f;
    constexpr float DROP = 20.0f;
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+wait", "2",
                                           "+echo", "look_start", "+entityState", "func_af_head*", "+wait", "180",
                                           "+echo", "look_fallen", "+entityState", "func_af_head*", "+echo",
                                           "look_end", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run)) << processoutput::Tail(run.output);
    for (const std::string figure : {"func_af_head", "func_af_head_game"}) {
        const EntityLook body = EntityLookAfter(run.output, "look_start", figure);
        const EntityLook head = EntityLookAfter(run.output, "look_start", figure + "_head");
        ASSERT_FALSE(body.className.empty()) << figure << "\n" << run.output;
        ASSERT_EQ(head.className, "zkAFAttachment") << figure << " has no head\n" << run.output;
        EXPECT_FALSE(head.hidden) << figure;
        const float reach = Distance(head.origin, body.origin);
        EXPECT_LT(reach, HEAD_REACH) << figure << "'s head is not on the figure";
        const EntityLook fallenBody = EntityLookAfter(run.output, "look_fallen", figure);
        const EntityLook fallenHead = EntityLookAfter(run.output, "look_fallen", figure + "_head");
        ASSERT_EQ(fallenHead.className, "zkAFAttachment") << figure << "\n" << run.output;
        EXPECT_FALSE(fallenHead.hidden) << figure;
        EXPECT_LT(fallenBody.origin.z, body.origin.z - DROP) << figure << " did not drop";
        EXPECT_LT(fallenHead.origin.z, head.origin.z - DROP) << figure << "'s head stayed up";
        EXPECT_NEAR(Distance(fallenHead.origin, fallenBody.origin), reach, 2.0f)
            << figure << "'s head left its place on the figure";
    }
}
}  // namespace
