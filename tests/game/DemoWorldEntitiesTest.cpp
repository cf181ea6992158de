// The demo data set's markers and small world entities: the room locations,
// the vault trigger that sends the player back to the hall, and the plaster
// room's earthquake switch, spawned from the demo map by their definitions.

#include <gtest/gtest.h>

#include <string>

#include "game/GameLocal.h"
#include "game/PlayerStart.h"
#include "game/Shaking.h"
#include "game/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/standins/Player.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// The definition text with its escaped quotes made plain ones, which the fake declaration manager reads.
std::string WithoutEscapedQuotes(std::string text) {
    // The search resumes at the place just replaced, which holds an apostrophe and so cannot match
    // again. A text such as say \"hi\" comes out as say 'hi', one character shorter for each pair.
    for (size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at)) {
        text.replace(at, 2, "'");
    }
    return text;
}

class DemoWorldEntities : public CollisionWorldTest {
protected:
    // The definitions, the map and the scripts are all registered before the game and the map
    // start, so that StartMap finds them. The map file carries its extension, while StartMap takes
    // the name without it.
    void SetUp() override {
        CollisionWorldTest::SetUp();
        for (const char* def : {"world", "player", "aas", "maps", "logic", "doors", "markers"}) {
            decls.AddDefinitions(WithoutEscapedQuotes(ReadTestData(std::string("../../data/base/def/") + def + ".def")));
        }
        TestHost().fileSystem.AddFile("maps/demo.map", ReadTestData("../../data/base/maps/demo.map"));
        for (const char* script : {"script/vesk_main.script", "script/tolm_defs.script"}) {
            TestHost().fileSystem.AddFile(script, ReadTestData(std::string("../../data/base/") + script));
        }
        StartGame();
        StartMap("maps/demo");
        // Client 0 is spawned by hand after the map has started; the tests that use the player
        // assert that it is not null.
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
    }

    zkPlayer* player = nullptr;
};

TEST_F(DemoWorldEntities, EachRoomHasItsLocationMarker) {
    for (const char* room : {"Hall", "Plaster_room", "Vault"}) {
        const zkEntity* marker = gameLocal.FindEntity(room);
        ASSERT_NE(marker, nullptr) << room;
        ASSERT_TRUE(marker->IsType(zkLocationEntity::Type)) << room;
        // The same string is the marker's entity name and the location it must report, compared
        // with case.
        EXPECT_STREQ(static_cast<const zkLocationEntity*>(marker)->GetLocation(), room);
    }
}

TEST_F(DemoWorldEntities, TheVaultTriggerSendsThePlayerBackToTheHall) {
    ASSERT_NE(player, nullptr);
    zkEntity* trigger = gameLocal.FindEntity("vault_return_trigger");
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(gameLocal.FindEntity("hall_return")->IsType(zkPlayerStart::Type));
    Frame();
    trigger->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    // The end time is fixed once and Frame() moves the clock, so the loop needs no step of its
    // own. With frames of 16 ms it would run four.
    for (const int fired = gameLocal.time + 64; gameLocal.time < fired;) {
        Frame();
    }
    // Both values are exact floats, so any sideways drift after the teleport fails the test. The
    // height is not compared.
    EXPECT_EQ(player->GetPhysics()->GetOrigin().x, 288.0f);
    EXPECT_EQ(player->GetPhysics()->GetOrigin().y, 320.0f);
}

TEST_F(DemoWorldEntities, TheEarthquakeSwitchShakesThePlasterRoomForTwoSeconds) {
    ASSERT_NE(player, nullptr);
    auto* tremor = static_cast<zkEarthQuake*>(gameLocal.FindEntity("plaster_tremor"));
    ASSERT_NE(tremor, nullptr);
    ASSERT_TRUE(tremor->IsType(zkEarthQuake::Type));
    Frame();
    gameLocal.FindEntity("tremor_switch")->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    for (const int fired = gameLocal.time + 64; gameLocal.time < fired;) {
        Frame();
    }
    // A shake of 2000 ms begun at activation has at most 1936 ms left after the loop, so the upper
    // bound leaves room for a start up to 64 ms late.
    EXPECT_GT(tremor->GetShakeStopTime(), gameLocal.time);
    EXPECT_LE(tremor->GetShakeStopTime(), gameLocal.time + 2000);
    EXPECT_GT(tremor->GetNextTriggerTime(), gameLocal.time) << "locked out until its wait has passed";
}

}  // namespace
