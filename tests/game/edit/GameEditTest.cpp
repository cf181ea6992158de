// The edit interface, called through the base interface as a tool would:
// entity operations, unique names and the level map file, which the first
// map operation parses again with its brushes.

#include <gtest/gtest.h>

#include <memory>

#include "baselib/mapfile/MapFile.h"
#include "game/edit/GameEdit.h"
#include "game/edit/EditEntities.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

class GameEdit : public CommandTest {
protected:
    zkGameEdit* edit = &gameEditLocal;
};

TEST_F(GameEdit, UniqueNamesSkipTakenOnes) {
    StartWithPlayer();
    // Numbering starts at 0 and takes the first free number: with light_0 and light_1 taken the
    // result is light_2, while an unused base name gets _0.
    Spawn("light", "light_0");
    Spawn("light", "light_1");
    EXPECT_STREQ(edit->MakeUniqueEntityName("light"), "light_2");
    EXPECT_STREQ(edit->MakeUniqueEntityName("fresh"), "fresh_0");
}

TEST_F(GameEdit, SpawnArgsDeleteEmptyValuesWhileMapArgsStoreThem) {
    StartWithPlayer();
    zkEntity* crate = gameLocal.FindEntity("crate0");
    // One set of changes goes through both calls, so the different fate of the empty "model" value
    // comes from the calls and not from the data.
    zkDict change;
    change.Set("model", "");
    change.Set("skin", "rusty");
    edit->EntitySetSpawnArgs(crate, &change);
    EXPECT_EQ(crate->spawnArgs.FindKey("model"), nullptr);
    EXPECT_STREQ(crate->spawnArgs.GetString("skin"), "rusty");

    // Written as "CRATE0" and read back as "crate0": map entity names are matched without regard
    // to case.
    edit->MapSetEntityArgs("CRATE0", change);
    const zkDict* mapArgs = edit->MapEntityArgs("crate0");
    ASSERT_NE(mapArgs, nullptr);
    // The key itself is looked up because GetString alone would not tell an empty value from a
    // missing key.
    ASSERT_NE(mapArgs->FindKey("model"), nullptr);
    EXPECT_STREQ(mapArgs->GetString("model"), "");
    EXPECT_STREQ(mapArgs->GetString("skin"), "rusty");
    // A null entity is accepted: setting does nothing and reading gives null.
    edit->EntitySetSpawnArgs(nullptr, &change);
    EXPECT_EQ(edit->EntitySpawnArgs(nullptr), nullptr);
}

TEST_F(GameEdit, TheFirstMapOperationParsesTheSourceAgainWithItsPrimitives) {
    StartWithPlayer();
    ASSERT_NE(gameLocal.mapFile, nullptr);
    EXPECT_FALSE(gameLocal.mapFile->HasPrimitiveData());
    // Kept only to compare addresses. The next map operation replaces gameLocal.mapFile, so this
    // pointer must not be followed after it.
    const zkMapFile* loaded = gameLocal.mapFile;
    ASSERT_NE(edit->MapEntityArgs("lamp"), nullptr);
    EXPECT_NE(gameLocal.mapFile, loaded);
    ASSERT_TRUE(gameLocal.mapFile->HasPrimitiveData());
    const zkMapFile* parsed = gameLocal.mapFile;
    edit->MapShiftEntity("lamp", zkVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(gameLocal.mapFile, parsed) << "later edits reuse the parsed file";

    EXPECT_TRUE(edit->MapWriteFile("maps/edited"));
    // Parses the written file into a separate zkMapFile, so the checks see what was saved and not
    // the map in memory. The lamp's x of 61 includes the shift by 1 made above.
    zkMapFile written;
    ASSERT_TRUE(written.Parse("maps/edited", true));
    EXPECT_GT(written.GetEntity(0)->GetNumPrimitives(), 0) << "brushes are written too";
    EXPECT_STREQ(written.FindEntity("lamp")->epairs.GetString("origin"), "61 0 32");
    // A name that climbs out with ".." or starts at the root is refused.
    EXPECT_FALSE(edit->MapWriteFile("../outside"));
    EXPECT_FALSE(edit->MapWriteFile("/tmp/rooted"));
}

TEST_F(GameEdit, MapQueriesCollectAndFindByClass) {
    StartWithPlayer();
    const char* values[8];
    // Equal values are not merged, so two crates with one model give two entries. The last
    // argument caps the count, as the call with 1 shows.
    EXPECT_EQ(edit->MapCollectKeyValues("model", values, 8), 2) << "one value per entity that uses it";
    EXPECT_STREQ(values[0], "models/crate");
    EXPECT_STREQ(values[1], "models/crate");
    EXPECT_EQ(edit->MapCollectKeyValues("model", values, 1), 1);

    zkDict added;
    added.Set("classname", "speaker");
    added.Set("name", "s1");
    added.Set("soundgroup", "Hall");
    const int index = edit->MapAppendEntity(&added);
    EXPECT_EQ(index, gameLocal.mapFile->GetNumEntities() - 1);
    // Class and sound group are both matched without case: "SPEAKER" finds "speaker" and "hall"
    // finds "Hall".
    EXPECT_EQ(edit->MapFindEntitiesByClass("SPEAKER", "hall", values, 8), 1);
    EXPECT_STREQ(values[0], "s1");
    EXPECT_EQ(edit->MapFindEntitiesByClass("speaker", "cellar", values, 8), 0);

    // The speaker was added without an origin, so the shift starts from zero and the key is
    // created. Numbers are written without trailing zeros, hence "-2".
    edit->MapShiftEntity("s1", zkVec3(1.5f, -2.0f, 0.25f));
    EXPECT_STREQ(edit->MapEntityArgs("s1")->GetString("origin"), "1.5 -2 0.25");
    edit->MapDeleteEntity("s1");
    EXPECT_EQ(edit->MapEntityArgs("s1"), nullptr);
}

TEST_F(GameEdit, WithoutAMapSourceMapOperationsDoNothing) {
    StartGame();
    const char* values[2];
    // With no map source, queries answer null or 0 and writing answers false, even when given a
    // null name.
    EXPECT_EQ(edit->MapEntityArgs("lamp"), nullptr);
    EXPECT_EQ(edit->MapCollectKeyValues("model", values, 2), 0);
    EXPECT_FALSE(edit->MapWriteFile(nullptr));
    EXPECT_FALSE(edit->HasLocalPlayer());
}

TEST_F(GameEdit, SelectionListsAndClearsThroughTheEditEntities) {
    zkPlayer* player = StartWithPlayer();
    zkEntity* crate = gameLocal.FindEntity("crate0");
    zkEntity* lamp = gameLocal.FindEntity("lamp");
    edit->SelectEntity(lamp);
    edit->SelectEntity(crate);
    // The second selection of the same crate must not add it again, so the list holds two entities
    // and not three.
    edit->SelectEntity(crate);
    zkEntity* list[4] = {};
    ASSERT_EQ(edit->ListSelectedEntities(list, 4), 2);
    EXPECT_EQ(gameLocal.editEntities->NumSelected(), 2) << "listed once";
    EXPECT_EQ(edit->ListSelectedEntities(list, 1), 1);
    edit->ClearSelection();
    EXPECT_EQ(edit->ListSelectedEntities(list, 4), 0);
    EXPECT_EQ(gameLocal.editEntities->NumSelected(), 0);

    ASSERT_TRUE(edit->HasLocalPlayer());
    player->viewAngles.yaw = 30.0f;
    zkAngles angles;
    edit->LocalPlayerViewAngles(angles);
    EXPECT_FLOAT_EQ(angles.yaw, 30.0f);
    zkVec3 eye;
    edit->LocalPlayerEyePosition(eye);
    // The eye position is the physics origin raised by the eye height.
    EXPECT_FLOAT_EQ(eye.z, player->GetPhysics()->GetOrigin().z + player->GetEyeHeight());
}

}  // namespace
