// The demo data set's doors and movers: the hall door's two pieces, the vault
// platform and the bobbing block spawn from the demo map as their classes,
// and the door opens on "activate".

#include <gtest/gtest.h>

#include <string>

#include "game/movers/Door.h"
#include "game/GameLocal.h"
#include "game/movers/PeriodicMovers.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/DataSetText.h"

namespace {

class DemoDoors : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        for (const char* def : {"world", "player", "aas", "maps", "logic", "doors", "markers"}) {
            decls.AddDefinitions(WithoutEscapedQuotes(ReadTestData(std::string("../../data/base/def/") + def + ".def")));
        }
        TestHost().fileSystem.AddFile("maps/demo.map", ReadTestData("../../data/base/maps/demo.map"));
        for (const char* script : {zkGameLocal::MAIN_SCRIPT, "script/tolm_defs.script"}) {
            TestHost().fileSystem.AddFile(script, ReadTestData(std::string("../../data/base/") + script));
        }
    }
};

TEST_F(DemoDoors, TheHallDoorIsOnePairThatOpensOnActivation) {
    StartGame();
    StartMap("maps/demo");
    auto* south = static_cast<zkDoor*>(gameLocal.FindEntity("hall_door_south"));
    auto* north = static_cast<zkDoor*>(gameLocal.FindEntity("hall_door_north"));
    ASSERT_NE(south, nullptr) << Output();
    ASSERT_TRUE(south->IsType(zkDoor::Type));
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->GetMoveMaster(), south);
    EXPECT_TRUE(gameLocal.FindEntity("vault_lift")->IsType(zkPlat::Type));
    EXPECT_TRUE(gameLocal.FindEntity("plaster_bobber")->IsType(zkBobber::Type));
    EXPECT_EQ(south->GetPosition2().y - south->GetPosition1().y, -32.0f) << "into the wall, clear of the doorway";
    EXPECT_EQ(north->GetPosition2().y - north->GetPosition1().y, 32.0f);
    // No player looks at the door here: it is kept awake.
    south->SetNeverDormant(true);
    north->SetNeverDormant(true);
    Frame();
    south->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    for (const int opened = gameLocal.time + 16 + 512; gameLocal.time < opened;) {
        Frame();
    }
    EXPECT_EQ(north->GetMoverState(), zkMover_Binary::MOVER_POS2);
    EXPECT_EQ(north->GetPhysics()->GetOrigin().y, 240.0f);
}

}  // namespace
