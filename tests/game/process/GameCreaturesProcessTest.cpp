// The demo hall's creatures in the engine with the real game module: the
// hawk charm brings the player's companion bird, which flies off its owner
// to the preferred perch; a wraith let out of its corner shows and flies; the
// mist marking its spawn point starts; the wall-walk plate powers up. The map
// script's report says where each is. A game saved with them all under way
// loads and saves again byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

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

}  // namespace
