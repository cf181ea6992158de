// The monsters map's boss creature fought by a player who stands off from it,
// in the engine with the real game module: once it has seen him it sweeps
// its two arm lasers up to him, closing in to a few paces, and they hurt him
// from there; then it recharges, its two rechargers flying out of it to its
// sides, each fed by a beam from its gun, and back in hiding once the
// recharge ends. A recharger killed during a recharge kills its gun: the
// gun's burst beams fire, and the dead gun goes on zapping with them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::Between;
using processoutput::Tail;

const char* const BOSS = "monster_demo_boss_creature";
const char* const RECHARGER = "monster_demo_boss_recharger";
const char* const LASERS_ON = "the boss creature's lasers are on";
const char* const RECHARGING = "the boss creature recharges its guns";
// Game frames between two looks, and the most looks a run takes: a laser phase, a recharge and the next laser phase
// fit in them with room to spare.
constexpr int LOOK_FRAMES = 10;
constexpr int LOOKS = 60;
// How far east of the boss the player stands, facing it: out of reach of anything but its lasers. The boss walks
// up to its firing distance, and no closer.
constexpr float STAND_OFF = 300.0f;
constexpr float FIRING_DISTANCE = 256.0f;
constexpr float FRAME_SECONDS = 0.016f;
// How near a flyer comes to the point it is sent to, across: its move ends once the point lies within this of it.
constexpr float REACH = 16.0f;

struct Point {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

float Distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
float FlatDistance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Beam {
    Point origin;
    bool on = false;
    Point target;
};

struct Recharger {
    std::string name;
    Point origin;
    int health = 0;
    bool hidden = false;
};

// What one look saw, and what the boss's script said since the look before (for the first look, a frame after the
// player is put in place, since the commands began).
struct Look {
    Point boss;
    Point player;
    int playerHealth = 0;
    std::vector<Beam> beams;
    std::vector<Recharger> rechargers;
    std::string printed;
};

Point PointOf(const std::string& x, const std::string& y, const std::string& z) {
    return {std::stof(x), std::stof(y), std::stof(z)};
}

Look ReadLook(const std::string& text) {
    Look look;
    textpattern::groups_t m;
    if (textpattern::Search(text, std::string("\n") + BOSS + R"re(: \S+ origin \((\S+) (\S+) (\S+)\))re", m)) {
        look.boss = PointOf(m[1], m[2], m[3]);
    }
    if (textpattern::Search(text, R"re(\nplayer1: \S+ origin \((\S+) (\S+) (\S+)\) health (-?\d+))re", m)) {
        look.player = PointOf(m[1], m[2], m[3]);
        look.playerHealth = std::stoi(m[4]);
    }
    const std::string beamLine =
        R"re(^wqBeamSystem\S*: \S+ origin \((\S+) (\S+) (\S+)\) [^\n]*beam (on|off) target \((\S+) (\S+) (\S+)\))re";
    for (const textpattern::groups_t& b : textpattern::FindAll(text, beamLine, textpattern::lines_t::EACH_LINE)) {
        look.beams.push_back({PointOf(b[1], b[2], b[3]), b[4] == "on", PointOf(b[5], b[6], b[7])});
    }
    for (const textpattern::groups_t& r : textpattern::FindAll(
             text, R"re(^(\S*boss_recharger\S*): \S+ origin \((\S+) (\S+) (\S+)\) health (-?\d+)( hidden)?)re",
             textpattern::lines_t::EACH_LINE)) {
        look.rechargers.push_back({r[1], PointOf(r[2], r[3], r[4]), std::stoi(r[5]), !r[6].empty()});
    }
    return look;
}

// Every monster of the monsters map but the boss removed, and the bodies and mines lying in the room; then the player
// put STAND_OFF east of the boss, facing it (west), and LOOKS looks taken, each a listing of the boss, the player,
// the beams and the rechargers, LOOK_FRAMES apart. The commands given run just before the look of that number.
std::vector<Look> Fight(bool god, int commandsLook, const std::string& commands, std::string& output) {
    const datasetvalues::mapPoint_t boss = datasetvalues::MapOrigin("monsters", BOSS);
    std::string file = (god ? "god\n" : "") + datasetvalues::MonstersMapWithOnly({BOSS});
    file += "wait 5\nsetviewpos " + std::to_string(boss.x + STAND_OFF) + " " + std::to_string(boss.y) + " 70 180\n";
    for (int i = 0; i < LOOKS; i++) {
        if (i == commandsLook) {
            file += commands;
        }
        file += "wait " + std::to_string(i == 0 ? 1 : LOOK_FRAMES) + "\necho look " + std::to_string(i) +
                "\nentityState " + BOSS + "\nentityState player1\nentityState wqBeamSystem*\n"
                "entityState wqMonsterAI_monster_demo_boss_recharger_*\necho seen " + std::to_string(i) + "\n";
    }
    file += "echo looks done\nquit\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/boss_fight.cfg", file);
    const EngineRun run = demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap", "monsters", "+exec", "boss_fight.cfg"},
        300);
    output = run.output;
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    std::vector<Look> looks;
    for (int i = 0; i < LOOKS; i++) {
        const std::string look = "look " + std::to_string(i) + " \n";
        Look seen = ReadLook(Between(run.output, look, "seen " + std::to_string(i) + " \n"));
        seen.printed = Between(run.output, i == 0 ? "execing boss_fight.cfg" : "seen " + std::to_string(i - 1) + " \n",
                               look);
        looks.push_back(seen);
    }
    return looks;
}

// The first look at or after `from` whose printed text holds the line; -1 without one.
int FirstLookSaying(const std::vector<Look>& looks, const std::string& line, int from = 0) {
    for (int i = from; i < static_cast<int>(looks.size()); i++) {
        if (looks[i].printed.find(line) != std::string::npos) {
            return i;
        }
    }
    return -1;
}

// Whether a beam is on and reaches a point on the player's body (within his 32-unit width, up to his height).
bool BeamReaches(const Beam& beam, const Point& player) {
    return beam.on && FlatDistance(beam.target, player) < 24.0f && beam.target.z > player.z &&
           beam.target.z < player.z + 72.0f;
}

TEST(GameProcessBoss, TheBossCreaturesLasersReachAPlayerStandingOffAndHurtHimThenItsRechargersFeedItsGuns) {
    std::string output;
    const std::vector<Look> looks = Fight(false, -1, "", output);
    const int lasers = FirstLookSaying(looks, LASERS_ON);
    ASSERT_GE(lasers, 0) << "the boss never lit its lasers\n" << Tail(output);
    const int recharge = FirstLookSaying(looks, RECHARGING, lasers);
    ASSERT_GT(recharge, lasers) << "the laser phase never ended in a recharge\n" << Tail(output);
    const int nextLasers = FirstLookSaying(looks, LASERS_ON, recharge);
    ASSERT_GT(nextLasers, recharge) << "the recharge never ended\n" << Tail(output);

    // The laser phase: the boss closes in no nearer than its firing distance, a laser reaches the player, and he is
    // hurt.
    bool reached = false;
    for (int i = lasers; i < recharge; i++) {
        EXPECT_GT(FlatDistance(looks[i].boss, looks[i].player), FIRING_DISTANCE - 40.0f) << "look " << i;
        for (const Beam& beam : looks[i].beams) {
            reached = reached || BeamReaches(beam, looks[i].player);
        }
    }
    EXPECT_TRUE(reached) << "no laser reached the player\n" << Tail(output);
    EXPECT_LT(looks[recharge].playerHealth, datasetvalues::DefInt("player.def", zkGameLocal::PLAYER_CLASS, "health"))
        << "the lasers left him unhurt";
    EXPECT_GT(looks[recharge].playerHealth, 0);

    // The recharge: both rechargers fly out of the boss to their places at its sides, one on each, and hover there;
    // (once the recharge beams start) a beam feeds each; after it they are back in hiding.
    Point offset;
    ASSERT_EQ(std::sscanf(datasetvalues::DefValue("monsters_demo.def", BOSS, "healer_offset").c_str(), "%f %f %f",
                          &offset.x, &offset.y, &offset.z),
              3);
    const float place = std::hypot(offset.x, offset.y);
    const float flown = std::stof(datasetvalues::DefValue("monsters_demo.def", RECHARGER, "fly_speed")) *
                        static_cast<float>(LOOK_FRAMES) * FRAME_SECONDS;
    std::vector<bool> fed(2, false);
    std::vector<int> arrived(2, -1);
    for (int i = recharge; i < nextLasers; i++) {
        const Look& recharging = looks[i];
        ASSERT_EQ(recharging.rechargers.size(), 2u) << Tail(output);
        std::vector<float> sides(2, 0.0f);
        for (size_t r = 0; r < 2; r++) {
            const Recharger& recharger = recharging.rechargers[r];
            const float out = FlatDistance(recharger.origin, recharging.boss);
            EXPECT_FALSE(recharger.hidden) << "look " << i << ": " << recharger.name;
            if (i == recharge) {
                EXPECT_LT(out, place - REACH) << recharger.name << " sets out from the boss";
            } else {
                EXPECT_LE(std::fabs(out - FlatDistance(looks[i - 1].rechargers[r].origin, looks[i - 1].boss)),
                          flown + 4.0f)
                    << "look " << i << ": " << recharger.name << " flies, no faster than its speed";
            }
            if (arrived[r] < 0 && std::fabs(out - place) <= REACH) {
                arrived[r] = i;
            }
            if (arrived[r] >= 0) {
                EXPECT_LE(std::fabs(out - place), REACH) << "look " << i << ": " << recharger.name << " stays there";
                sides[r] = recharger.origin.y - recharging.boss.y;
            }
            EXPECT_GE(recharger.origin.z, recharging.boss.z) << "look " << i << ": " << recharger.name << " hovers";
            for (const Beam& beam : recharging.beams) {
                fed[r] = fed[r] || (beam.on && FlatDistance(beam.target, recharger.origin) < 1.0f);
            }
        }
        if (arrived[0] >= 0 && arrived[1] >= 0) {
            EXPECT_LT(sides[0] * sides[1], 0.0f) << "look " << i << ": the two stand on opposite sides of the boss";
        }
    }
    for (size_t r = 0; r < 2; r++) {
        EXPECT_GT(arrived[r], recharge) << "recharger " << r << " reached its place in the recharge\n" << Tail(output);
    }
    EXPECT_TRUE(fed[0] && fed[1]) << "a beam feeds each recharger\n" << Tail(output);
    for (const Recharger& recharger : looks[nextLasers].rechargers) {
        EXPECT_TRUE(recharger.hidden) << recharger.name << " back in hiding";
    }
}

// The fight again with the player out of harm's way, and in a second run the same fight with the first recharger
// killed once the recharge has brought it out: its gun fires all its burst beams at once, and once they end it goes
// on zapping with them, each zap shorter than the burst.
TEST(GameProcessBoss, ARechargerKilledInARechargeKillsItsGunWhichBurstsAndGoesOnZapping) {
    std::string output;
    const std::vector<Look> first = Fight(true, -1, "", output);
    const int recharge = FirstLookSaying(first, RECHARGING, FirstLookSaying(first, LASERS_ON));
    ASSERT_GT(recharge, 0) << Tail(output);
    ASSERT_EQ(first[recharge].rechargers.size(), 2u) << Tail(output);
    const Recharger victim = first[recharge].rechargers.front();
    ASSERT_FALSE(victim.hidden) << victim.name;

    const std::vector<Look> looks = Fight(true, recharge + 1, "damage " + victim.name + " 1000\n", output);
    ASSERT_EQ(FirstLookSaying(looks, RECHARGING, FirstLookSaying(looks, LASERS_ON)), recharge) << Tail(output);
    const int burstBeams = datasetvalues::DefInt("monsters_demo.def", BOSS, "num_burst_beams");
    const float burstLength = std::stof(datasetvalues::DefValue("monsters_demo.def", BOSS, "beam_length"));
    const float zapLength = std::stof(datasetvalues::DefValue("monsters_demo.def", BOSS, "zap_length"));
    ASSERT_GT(burstLength - zapLength, 20.0f) << "a burst and a zap are told apart by their length";
    int mostBursting = 0;
    int zaps = 0;
    for (int i = recharge + 1; i < LOOKS; i++) {
        int bursting = 0;
        for (const Beam& beam : looks[i].beams) {
            const float length = Distance(beam.origin, beam.target);
            bursting += beam.on && std::fabs(length - burstLength) < 5.0f ? 1 : 0;
            zaps += beam.on && std::fabs(length - zapLength) < 3.0f ? 1 : 0;
        }
        mostBursting = std::max(mostBursting, bursting);
        for (const Recharger& recharger : looks[i].rechargers) {
            if (recharger.name == victim.name) {
                EXPECT_LE(recharger.health, 0) << "look " << i;
            }
        }
    }
    EXPECT_EQ(mostBursting, burstBeams) << "every burst beam of the dead gun fires\n" << Tail(output);
    EXPECT_GT(zaps, 0) << "the dead gun zaps\n" << Tail(output);
}

}  // namespace
