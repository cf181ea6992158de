// Map saving on the fixture world (the written map parses back with the
// same entities and keys) and the view notes that record, show and erase
// notes bound to view positions.

#include <gtest/gtest.h>

#include <memory>

#include "baselib/mapfile/MapFile.h"
#include "game/physics/Physics_Parametric.h"
#include "game/actors/AFEntity.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/commands/CommandFixture.h"
#include "tests/game/support/HudDouble.h"

namespace {

class MapSaveCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The ragdoll definitions name a figure that these assets supply, so they have to be in
        // place before a test spawns one. They are removed before the base teardown, in the
        // reverse order.
        figures.Install();
    }

    void TearDown() override {
        figures.Remove();
        CommandTest::TearDown();
    }

    figuretest::FigureAssets figures{&decls};

    // The map file as written, parsed again.
    std::unique_ptr<zkMapFile> Written(const char* name = "maps/tiny") {
        auto map = std::make_unique<zkMapFile>();
        EXPECT_TRUE(map->Parse(name, true)) << name;
        return map;
    }
};

TEST_F(MapSaveCommands, SaveLightsNamesNewLightsAndTheMapParsesBack) {
    StartWithPlayer();
    Spawn("light", "extraA", "1 2 3");
    Spawn("light", "extraB", "4 5 6");
    Spawn("light", "DW_box", "7 8 9");
    // The lamp is already in the map, so its entry is updated in place. The two colour keys differ
    // in how they are treated: "_color" is written and "editor_color" is left out.
    gameLocal.FindEntity("lamp")->spawnArgs.Set("editor_color", "1 0 0");
    gameLocal.FindEntity("lamp")->spawnArgs.Set("_color", "0 1 0");
    // Counted from the file before saving. Of the three new lights two are added, so the count may
    // grow by exactly two.
    const int entitiesBefore = Written()->GetNumEntities();

    EXPECT_EQ(Run("saveLights"), "writing maps/tiny.map...\n");
    ASSERT_NE(gameLocal.FindEntity("light_0"), nullptr) << "the live light takes its new map name";
    ASSERT_NE(gameLocal.FindEntity("light_1"), nullptr);
    // The old name is gone from the game as well, so a later save finds the light under the name
    // it has in the map and need not add it again.
    EXPECT_EQ(gameLocal.FindEntity("extraA"), nullptr);

    const auto map = Written();
    EXPECT_EQ(map->GetNumEntities(), entitiesBefore + 2) << "DW_box is never saved";
    const zkMapEntity* first = map->FindEntity("light_0");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->epairs.GetString("classname"), "light");
    EXPECT_STREQ(first->epairs.GetString("origin"), "1 2 3");
    const zkMapEntity* lamp = map->FindEntity("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->epairs.GetString("_color"), "0 1 0");
    EXPECT_EQ(lamp->epairs.FindKey("editor_color"), nullptr);
    // Entity 0 is the world itself. Its brushes are not touched by saving lights, but they pass
    // through the writer and the parser.
    EXPECT_GT(map->GetEntity(0)->GetNumPrimitives(), 0) << "the re-parsed map keeps its brushes";
}

TEST_F(MapSaveCommands, SaveMoveablesRefusesWhileOneMovesAndOtherwiseWritesOriginAndRotation) {
    StartWithPlayer();
    zkEntity* crate = Spawn("moveable_crate", "box1", "10 0 0");
    zkPhysics_Parametric moving;  // activated when installed: not at rest
    moving.SetSelf(crate);
    // The moveable now uses a physics object on this test's stack that is not at rest, which is
    // enough to refuse the whole save.
    crate->SetPhysics(&moving);
    TestHost().common.Clear();
    EXPECT_EQ(Run("saveMoveables"), "^3WARNING: ^1map not saved because the moveable entity box1 is not at rest\n");
    EXPECT_EQ(gameLocal.FindEntity("moveable_crate_0"), nullptr) << "nothing is renamed or written";

    // Gives the crate its own physics object back, which is at rest. It also has to happen before
    // the local one goes out of scope.
    crate->SetPhysics(nullptr);
    crate->GetPhysics()->SetOrigin(zkVec3(10.5f, 0.0f, 1.0f));
    // The argument names the map to write, so the result is read from maps/copy. The entity is
    // renamed in the game just as in a save without a name.
    Run("saveMoveables copy");
    const auto map = Written("maps/copy");
    const zkMapEntity* saved = map->FindEntity("moveable_crate_0");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(crate, gameLocal.FindEntity("moveable_crate_0"));
    EXPECT_STREQ(saved->epairs.GetString("origin"), "10.5 0 1");
    zkMat3 rotation;
    // Read as a matrix and compared by value, so the test does not depend on how the numbers are
    // written.
    ASSERT_TRUE(saved->epairs.GetMatrix("rotation", nullptr, rotation));
    EXPECT_TRUE(rotation.Compare(mat3Identity)) << saved->epairs.GetString("rotation");
}

TEST_F(MapSaveCommands, SaveParticlesOnlyUpdatesExistingMapEntities) {
    StartWithPlayer();
    zkEntity* crate = gameLocal.FindEntity("crate0");
    // In this name ".prt" starts at position 5, so the entity counts as a particle. It is also in
    // the map already, and so its model and origin are written.
    crate->spawnArgs.Set("model", "smoke.prt");
    crate->GetPhysics()->SetOrigin(zkVec3(1.0f, 2.0f, 3.0f));
    zkEntity* loose = Spawn("plain", "loose");
    // This is a particle too, but the map has no entity of this name, so nothing is added for it.
    loose->spawnArgs.Set("model", "fire.prt");
    zkEntity* leading = gameLocal.FindEntity("lamp");
    leading->spawnArgs.Set("model", ".prt_first");
    Run("saveParticles");
    const auto map = Written();
    EXPECT_STREQ(map->FindEntity("crate0")->epairs.GetString("model"), "smoke.prt");
    EXPECT_STREQ(map->FindEntity("crate0")->epairs.GetString("origin"), "1 2 3");
    EXPECT_EQ(map->FindEntity("lamp")->epairs.FindKey("model"), nullptr) << "\".prt\" at 0 is ignored";
    EXPECT_EQ(map->FindEntity("loose"), nullptr);
}

TEST_F(MapSaveCommands, SaveRagdollsCopiesThePoseAndBindKeys) {
    StartWithPlayer();
    zkEntity* body = Spawn("ragdoll_body", "corpse", "5 5 5");
    // The words after "bindConstraint" are free, so these keys have to be found by their prefix
    // and copied under their full name.
    body->spawnArgs.Set("bindConstraint bind1", "ballAndSocket chest joint");
    body->spawnArgs.Set("bind", "worldspawn");
    zkPhysics_Parametric moving;  // activated when installed: not at rest
    moving.SetSelf(body);
    moving.SetOrigin(body->GetPhysics()->GetOrigin());  // installing a physics object does not move the body
    body->SetPhysics(&moving);
    Run("saveRagdolls");
    // Unlike saveMoveables, which gives up on an entity in motion, this command warns and goes on
    // to write it.
    EXPECT_EQ(TestHost().common.warnings.back(), "the articulated figure for entity corpse is not at rest")
        << "the figure is saved all the same";
    const auto map = Written();
    const zkMapEntity* saved = map->FindEntity("ragdoll_body_0");
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->epairs.GetString("bindConstraint bind1"), "ballAndSocket chest joint");
    EXPECT_STREQ(saved->epairs.GetString("bind"), "worldspawn");
    const zkAFBody* chest = static_cast<zkAFEntity_Base*>(body)->GetAF()->GetPhysics()->FindBody("chest");
    // The key is "body" followed by the body's name, and the value starts with the origin. The
    // three nested searches find the third blank, and the text before it is the three numbers of
    // the origin.
    const std::string pose = saved->epairs.GetString("body chest");
    EXPECT_EQ(pose.substr(0, pose.find(' ', pose.find(' ', pose.find(' ') + 1) + 1)),
              std::string(chest->current->worldOrigin.ToString(8)))
        << "the body's origin leads its pose: " << pose;
}

TEST_F(MapSaveCommands, SaveSelectedNeedsASelectionAndMapNamesMayNotLeaveTheBaseFolder) {
    zkPlayer* player = StartWithPlayer();
    EXPECT_EQ(Run("saveSelected"),
              "no entity selected, set g_dragShowSelection 1 to show the current selection\n");
    // The selection is set directly on the player's drag entity, which is where the command looks
    // for what to save.
    player->dragEntity.SetSelected(Spawn("moveable_crate", "picked", "3 3 3"));
    EXPECT_EQ(Run("saveSelected"), "writing maps/tiny.map...\n");
    EXPECT_NE(Written()->FindEntity("moveable_crate_0"), nullptr) << "saved under its new map name";

    // The number of files is taken before the refused name, so a file written anywhere, even
    // outside the folder, would change it.
    const int files = static_cast<int>(TestHost().fileSystem.Paths().size());
    Run("saveSelected ../../escape");
    EXPECT_EQ(static_cast<int>(TestHost().fileSystem.Paths().size()), files);
    EXPECT_NE(TestHost().common.warnings.back().find("not a path below the base folder"), std::string::npos);
}

// --- view notes ---

// The notes show on the player's HUD.
class ViewNotes : public CommandTest {
protected:
    zkPlayer* StartWithHud() {
        zkPlayer* player = StartWithPlayer();
        // The HUD belongs to the fixture, so it is still there when the game is shut down in the
        // teardown.
        player->hud = &hud;
        return player;
    }
    HudDouble hud;
    // The notes are placed at the player's eye, the standing view height above its feet.
    ScopedCVarValue viewHeight{pm_normalviewheight, 68};
};

TEST_F(ViewNotes, RecordedNotesShowInTurnAndTheExtraCallHidesThem) {
    zkPlayer* player = StartWithHud();
    // File and title are given but no text, and the command then prints nothing.
    EXPECT_EQ(Run("recordViewNotes viewnotes/maps/tiny/comments title"), "") << "fewer than three arguments";
    player->GetPhysics()->SetOrigin(zkVec3(10.0f, 0.0f, 0.0f));
    // The quotes make the text a single argument. The shown name drops the leading "viewnotes/",
    // and the height is 0 at the feet plus 68 for the eye. This note and the next, whose file name
    // has no extension, end up in the same file, since the walk below shows both.
    Run("recordViewNotes viewnotes/maps/tiny/comments.x first \"a note\"");
    EXPECT_EQ(std::string(player->hud->GetStateString("viewcomments")),
              "maps/tiny/comments.x -- Loc: 10 0 68\na note");
    player->GetPhysics()->SetOrigin(zkVec3(20.0f, 0.0f, 0.0f));
    Run("recordViewNotes viewnotes/maps/tiny/comments second other");

    // Moves the player away from both notes, so x being 10 after the first call proves that
    // showing a note takes the player to it.
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, 0.0f));
    Run("showViewNotes");
    EXPECT_STREQ(player->hud->GetStateString("viewcomments"), "first: a note");
    EXPECT_FLOAT_EQ(player->GetPhysics()->GetOrigin().x, 10.0f);
    Run("showViewNotes");
    EXPECT_STREQ(player->hud->GetStateString("viewcomments"), "second: other");
    // Both notes have been shown, so this call clears the text and tells the HUD to hide it. The
    // call after it starts again at the first note.
    Run("showViewNotes");
    EXPECT_STREQ(player->hud->GetStateString("viewcomments"), "");
    EXPECT_EQ(hud.events.back(), "hideViewComments");
    Run("showViewNotes");
    EXPECT_STREQ(player->hud->GetStateString("viewcomments"), "first: a note") << "the walk starts over";
}

TEST_F(ViewNotes, EraseRemovesEveryCopyOfTheShownNoteThroughATemporaryFile) {
    zkPlayer* player = StartWithHud();
    // The first and the last note have the same text with another between them, so erasing has to
    // go through the whole file and not stop at the first match.
    for (const char* line : {"recordViewNotes viewnotes/maps/tiny/comments dup same",
                             "recordViewNotes viewnotes/maps/tiny/comments keep this",
                             "recordViewNotes viewnotes/maps/tiny/comments dup same"}) {
        Run(line);
    }
    Run("showViewNotes");
    ASSERT_STREQ(player->hud->GetStateString("viewcomments"), "dup: same");
    TestHost().common.Clear();
    EXPECT_EQ(Run("eraseViewNote"), "^3WARNING: ^1Found note more than once...\n\nRemoved note.\n");
    EXPECT_EQ(TestHost().common.warnings, (std::vector<std::string>{"Found note more than once...\n"}));
    const std::string text = TestHost().fileSystem.Contents("base/viewnotes/maps/tiny/comments.txt");
    EXPECT_EQ(text.find("dup: same"), std::string::npos);
    // The note between the two copies has to survive with its tab and its line ends unchanged.
    EXPECT_NE(text.find("\"comments\"\t\"keep: this\"\r\n\r\n"), std::string::npos) << text;
    EXPECT_FALSE(TestHost().fileSystem.HasFile("base/viewnotes/maps/tiny/comments.txt.tmp"));

    // The note to erase is identified by the text on the HUD. With that text empty there is
    // nothing to look for, so the command warns.
    player->hud->SetStateString("viewcomments", "");
    Run("eraseViewNote");
    EXPECT_EQ(TestHost().common.warnings.back(), "No currently displayed comment.\n");
}

TEST_F(ViewNotes, NoteNamesThatClimbOutOfTheNotesFolderAreRefused) {
    StartWithPlayer();
    const size_t files = TestHost().fileSystem.Paths().size();
    // Recording and showing both take a file name, so both have to refuse one that climbs. The
    // count of files shows that nothing was written.
    Run("recordViewNotes ../../x title text");
    Run("showViewNotes ../../../y");
    EXPECT_EQ(TestHost().fileSystem.Paths().size(), files);
    EXPECT_NE(TestHost().common.warnings.back().find("refused"), std::string::npos);
    // This name is allowed but has no file, which gives a plain message and not a refusal.
    EXPECT_EQ(Run("showViewNotes other"), "No view notes for maps/tiny\n");
}

}  // namespace
