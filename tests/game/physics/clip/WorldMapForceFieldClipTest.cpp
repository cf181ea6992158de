// The world map's game force field as the clip world sees it: the map's own
// floor and the field's own brush, spawned from the data set's definition. A
// player's box walking into it stops at its face while it is on, passes once
// it is switched off, and is stopped again when it is switched back on.

#include <gtest/gtest.h>

#include <string>

#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/specific/doors/GameForceField.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/DataSetText.h"

namespace {

class WorldMapForceField : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        const std::string world = DataSetFile("maps/world.map");
        std::string placed = MapEntityBlock(world, "\"name\" \"func_forcefield_game\"");
        ASSERT_NE(placed.find("brushDef3"), std::string::npos) << "the world map places the field with its brush";
        // No player comes near it here: kept awake as he would keep it.
        placed.insert(placed.find('\n') + 1, "\"neverDormant\" \"1\"\n");
        TestHost().fileSystem.AddFile("maps/fieldroom.map",
                                      "Version 3\n" + MapEntityBlock(world, "\"classname\" \"worldspawn\"") + "\n" + placed +
                                          "\n");
        decls.AddDefinitions("entityDef func_forcefield_game " +
                             DeclBlock(DataSetFile("def/world_game.def"), "entityDef", "func_forcefield_game"));
        StartGame();
        StartMap("maps/fieldroom");
        zkEntity* spawned = gameLocal.FindEntity("func_forcefield_game");
        ASSERT_TRUE(spawned != nullptr && spawned->IsType(wqForceField::Type));
        field = static_cast<wqForceField*>(spawned);
        walker.SetupBox(zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 72)));
        gameLocal.clip.TemporaryClipModel()->LoadModel(walker);
    }

    // A player's box walking west along the floor from east of the field to west of it.
    traceResult_t WalkThrough() const {
        const zkVec3 centre = field->GetPhysics()->GetOrigin();
        traceResult_t trace;
        gameLocal.clip.Translation(trace, centre + zkVec3(96, 0, 1), centre + zkVec3(-96, 0, 1),
                                   gameLocal.clip.TemporaryClipModel(), mat3Identity, CONTENTS_MASK_PLAYER_SOLID,
                                   nullptr);
        return trace;
    }

    void RunUntilState(int state) {
        for (int frames = 0; frames < 200 && field->GetState() != state; frames++) {
            Frame();
        }
        ASSERT_EQ(field->GetState(), state);
    }

    wqForceField* field = nullptr;
    zkTraceModel walker;
};

TEST_F(WorldMapForceField, APlayersBoxStopsAtTheFaceWhileOnPassesWhenOffAndIsStoppedOnceMoreWhenOn) {
    const zkPhysics* physics = field->GetPhysics();
    EXPECT_EQ(physics->GetContents(), wqForceField::SOLID_CONTENTS);
    ASSERT_TRUE(physics->GetClipModel()->IsLinked());
    const float face = physics->GetOrigin().x + physics->GetBounds().max.x;

    traceResult_t walk = WalkThrough();
    EXPECT_EQ(walk.c.entityNum, field->entityNumber) << "on: the field stops the walk";
    EXPECT_NEAR(walk.endpos.x, face + 16.0f, 0.5f);
    EXPECT_NE(walk.c.contents & CONTENTS_SOLID, 0) << "its brush's material";

    field->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunUntilState(wqForceField::OFF);
    EXPECT_EQ(physics->GetContents(), 0);
    walk = WalkThrough();
    EXPECT_EQ(walk.fraction, 1.0f) << "off: the walk passes; nothing else stands on the floor there";

    field->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunUntilState(wqForceField::FADING_IN);
    walk = WalkThrough();
    EXPECT_EQ(walk.c.entityNum, field->entityNumber) << "solid again from the start of its fade";
    EXPECT_NEAR(walk.endpos.x, face + 16.0f, 0.5f);
}

}  // namespace
