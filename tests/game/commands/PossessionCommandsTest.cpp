// Commands whose work waits for systems not built yet: each says so in one
// line and changes nothing, rather than doing nothing silently or printing
// a result it did not compute.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/player/Player.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

using StandInCommands = CommandTest;

TEST_F(StandInCommands, EachSaysInOneLineWhatIsNotBuilt) {
    StartWithPlayer();
    struct Case {
        std::string line;
        std::string printed;
    };
    const Case cases[] = {
        {"possessPlayer", "possessPlayer: possession is not built yet; the player is unchanged\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.line), c.printed) << c.line;
    }
    EXPECT_FALSE(gameLocal.IsLocalPlayerPossessed());
}

}  // namespace
