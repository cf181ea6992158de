// The demo hall's creatures in the engine with the real game module: the
// hawk charm brings the player's companion bird, which flies off its owner
// to the preferred perch; a wraith let out of its corner shows and flies; the
// mist marking its spawn point starts; the wall-walk plate powers up. The map
// script's report says where each is. A game saved with them all under way
// loads and saves again byte for byte. On the monsters map, the bird of a
// player whom two monsters fight flies at the farther one and turns it on
// itself until the attack ends.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::Between;
using processoutput::Tail;

// Every "demo: the wraith is at (x y z)" place in the text, in order.
std::vector<std::string> WraithPlaces(const std::string& text) {
    const std::string prefix = "demo: the wraith is at ";
    std::vector<std::string> places;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        places.push_back(text.substr(start, text.find('\n', start) - start));
    }
    return places;
}

TEST(GameProcessCreatures, TheBirdPerchesTheWraithFliesTheMistStartsAndThePlatePowersUp) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    // Reports before the creatures start, soon after, a little later, and once they have settled.
    const std::vector<std::string> args = {
        "+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10",
        "+echo", "creatures-before", "+trigger", "hall_creatures_report", "+wait", "2",
        "+give", "item_demo_hawk_charm", "+trigger", "hall_wraith_release", "+trigger", "hall_wallwalk", "+wait", "20",
        "+echo", "creatures-soon", "+trigger", "hall_creatures_report", "+wait", "10",
        "+echo", "creatures-later", "+trigger", "hall_creatures_report", "+wait", "300",
        "+echo", "creatures-settled", "+trigger", "hall_creatures_report", "+wait", "2",
        "+echo", "creatures-end", "+quit"};
    const EngineRun run = demo.engine.Run(args, 240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string before = Between(run.output, "creatures-before", "creatures-soon");
    const std::string soon = Between(run.output, "creatures-soon", "creatures-later");
    const std::string later = Between(run.output, "creatures-later", "creatures-settled");
    const std::string settled = Between(run.output, "creatures-settled", "creatures-end");
    ASSERT_FALSE(settled.empty()) << Tail(run.output);

    EXPECT_NE(before.find("demo: the hall wall-walk plate glows 0\n"), std::string::npos) << before;
    EXPECT_EQ(before.find("demo: the bird"), std::string::npos) << "no bird before the charm\n" << before;
    EXPECT_EQ(before.find("demo: the wraith"), std::string::npos) << before;

    EXPECT_NE(soon.find("demo: the wraith mist is on"), std::string::npos) << soon;
    const std::vector<std::string> soonPlaces = WraithPlaces(soon);
    const std::vector<std::string> laterPlaces = WraithPlaces(later);
    ASSERT_EQ(soonPlaces.size(), 1u) << "the wraith shows at once\n" << soon;
    ASSERT_EQ(laterPlaces.size(), 1u) << later;
    EXPECT_NE(soonPlaces[0], laterPlaces[0]) << "the wraith flies";

    EXPECT_NE(soon.find("demo: the bird is at"), std::string::npos) << "the charm brings the bird\n" << soon;
    EXPECT_NE(settled.find("demo: the bird perches on hall_perch"), std::string::npos) << settled;

    EXPECT_EQ(soon.find("demo: the hall wall-walk plate glows 0\n"), std::string::npos) << "the glow rises\n" << soon;
    EXPECT_NE(settled.find("demo: the hall wall-walk plate glows 1\n"), std::string::npos) << settled;
    EXPECT_EQ(run.output.find("demo_hawk"), std::string::npos) << "no complaint names the bird\n" << Tail(run.output);
}

// Saved with the wraith flying, the bird on its owner's shoulder and the plate mid-fade.
TEST(GameProcessCreatures, AGameSavedWithTheCreaturesUnderWayLoadsAndSavesAgainByteForByte) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10",
                                           "+give", "item_demo_hawk_charm", "+trigger", "hall_wraith_release",
                                           "+trigger", "hall_wallwalk", "+wait", "20", "+saveGame", "x",
                                           "+loadGame", "x", "+saveGame", "y", "+loadGame", "y", "+saveGame", "z",
                                           "+quit"},
                                          240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "Saved z")) << Tail(run.output);
    const std::string loaded = demo.Save("y");
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(demo.Save("x").size(), loaded.size());
    EXPECT_TRUE(loaded == demo.Save("z")) << "the loaded game writes the save it came from";
}

// The monsters map with every monster but the two given removed, the player (unhurt by their strikes) put where both
// see him and given the hawk charm, and a look every BIRD_LOOK_FRAMES frames at the two, the bird and the player.
constexpr int BIRD_LOOK_FRAMES = 15;
constexpr int BIRD_LOOKS = 80;
const char* const BIRD = "demo_hawk";

struct BirdLook {
    std::string enemy[2];
    processoutput::Place monster[2];
    processoutput::Place bird;
    processoutput::Place player;
};

std::vector<BirdLook> WatchTheBird(const std::string (&fighters)[2], std::string& output) {
    std::string file = "god\n" + datasetvalues::MonstersMapWithOnly({fighters[0], fighters[1]});
    // North-east of both, which face east on the map.
    file += "wait 5\nsetviewpos 1150 560 70 180\ngive item_demo_hawk_charm\n";
    for (int i = 0; i < BIRD_LOOKS; i++) {
        file += "wait " + std::to_string(BIRD_LOOK_FRAMES) + "\necho look " + std::to_string(i) + "\nentityState " +
                fighters[0] + "\nentityState " + fighters[1] + "\nentityState " + BIRD +
                "\nentityState player1\necho seen " + std::to_string(i) + "\n";
    }
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/bird_attack.cfg", file + "quit\n");
    const EngineRun run = demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+set", "g_monsters", "1", "+devmap", "monsters", "+exec", "bird_attack.cfg"},
        300);
    output = run.output;
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    std::vector<BirdLook> looks;
    for (int i = 0; i < BIRD_LOOKS; i++) {
        const std::string look = "look " + std::to_string(i) + " \n";
        const std::string seen = Between(run.output, look, "seen " + std::to_string(i) + " \n");
        BirdLook bird;
        for (int m = 0; m < 2; m++) {
            textpattern::groups_t state;
            if (textpattern::Search(seen, "\n" + fighters[m] + R"re(: [^\n]* enemy (\S+))re", state)) {
                bird.enemy[m] = state[1];
            }
            processoutput::OriginAfter(seen, look, fighters[m] + ": ", bird.monster[m]);
        }
        processoutput::OriginAfter(seen, look, std::string(BIRD) + ": ", bird.bird);
        processoutput::OriginAfter(seen, look, "player1: ", bird.player);
        looks.push_back(bird);
    }
    return looks;
}

float FlatDistance(const processoutput::Place& a, const processoutput::Place& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Two monsters that the bird may harry fight its owner: it flies at the one farther from him, which turns on the
// bird at the first strike; the other never does. When the attack ends the monster turns back to the player.
TEST(GameProcessCreatures, OnTheMonstersMapTheBirdStrikesTheFartherOfTwoMonstersFightingItsOwnerWhichTurnsOnIt) {
    const std::string fighters[2] = {"monster_demo_centurion", "monster_demo_keeper"};
    const std::map<std::string, datasetvalues::keys_t> definitions = datasetvalues::Definitions();
    for (const std::string& fighter : fighters) {
        const std::string def = datasetvalues::MapValue("monsters", fighter, "classname");
        ASSERT_EQ(definitions.count(def), 1u) << fighter;
        ASSERT_EQ(definitions.at(def).count("bHawkAttack"), 1u) << def << " is one the bird may harry";
        ASSERT_EQ(definitions.at(def).at("bHawkAttack"), "1") << def;
    }
    std::string output;
    const std::vector<BirdLook> looks = WatchTheBird(fighters, output);
    int fighting = -1;
    int struck = -1;
    int turnedBack = -1;
    for (int i = 0; i < BIRD_LOOKS; i++) {
        const BirdLook& look = looks[i];
        if (fighting < 0 && look.enemy[0] == "player1" && look.enemy[1] == "player1") {
            fighting = i;
        }
        for (int m = 0; m < 2; m++) {
            if (struck < 0 && look.enemy[m] == BIRD) {
                struck = i;
            }
        }
        if (struck >= 0 && turnedBack < 0 && i > struck && look.enemy[0] == "player1" &&
            look.enemy[1] == "player1") {
            turnedBack = i;
        }
    }
    ASSERT_GE(fighting, 0) << "both monsters take the player as their enemy\n" << Tail(output);
    ASSERT_GT(struck, fighting) << "the bird turned no monster on itself\n" << Tail(output);
    const BirdLook& before = looks[struck - 1];
    const int farther =
        FlatDistance(before.monster[0], before.player) > FlatDistance(before.monster[1], before.player) ? 0 : 1;
    EXPECT_EQ(looks[struck].enemy[farther], BIRD) << fighters[farther] << " was the farther from the player";
    EXPECT_EQ(looks[struck].enemy[1 - farther], "player1") << fighters[1 - farther] << " fights on";
    EXPECT_LT(FlatDistance(looks[struck].bird, looks[struck].monster[farther]), 150.0f) << "the bird struck it";
    EXPECT_GT(turnedBack, struck) << "the monster turned back to the player once the attack ended\n" << Tail(output);
    for (const BirdLook& look : looks) {
        EXPECT_NE(look.enemy[1 - farther], BIRD) << fighters[1 - farther] << " was never the bird's target";
    }
}

}  // namespace
