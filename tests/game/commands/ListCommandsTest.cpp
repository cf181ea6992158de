// Listing and inspection commands: entity lists and their filters, spawn
// arguments, definitions, animations, play time, sizes, localised texts and
// the navigation walk.

#include <gtest/gtest.h>

#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "tests/game/commands/CommandFixture.h"
#include "tests/game/support/QuietGui.h"

namespace {

using ListCommands = CommandTest;

TEST_F(ListCommands, ListEntitiesJoinsItsArgumentsIntoOneCaseSensitivePattern) {
    StartWithPlayer();
    Spawn("light", "lightA");
    Spawn("light", "Lightb");
    // The two words are joined to "light*", which matches lightA and, as case counts, not Lightb.
    // Taken alone, the word "light" would match neither name.
    const std::string output = Run("listEntities light *");
    EXPECT_NE(output.find(" Num  EntityDef            Class                Name\n"), std::string::npos);
    EXPECT_NE(output.find("lightA\n"), std::string::npos);
    EXPECT_EQ(output.find("Lightb"), std::string::npos);
    EXPECT_NE(output.find("...1 entities\n"), std::string::npos) << output;
}

TEST_F(ListCommands, ActiveEntitiesMarkTheDormantOnes) {
    zkPlayer* player = StartWithPlayer();
    player->entityFlags.isDormant = true;
    const std::string output = Run("listActiveEntities");
    // The minus sign after the colon is the mark of a dormant entity. The player was made dormant
    // above and is still listed.
    EXPECT_NE(output.find("   0:-player_vider         wqPlayer             player1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("active entities\n"), std::string::npos);
}

// A monster's line carries its enemy and behaviour state, a player's its gravity, its weapon slot and the
// ammunition it holds by name (only the types it has any of; a type the table does not name by its number), a
// hidden entity says so; the pattern is matched as listEntities matches it.
TEST_F(ListCommands, EntityStateShowsWhereEachMatchingEntityIsAndWhatItHasLeft) {
    // Gives ammunition type 3 a name and leaves type 5 without one. The 7 rounds of type 3 are
    // therefore printed as "ammo_bolts=7" and the 2 of type 5 as "5=2".
    decls.AddDefinitions(R"(entityDef ammo_types { "ammo_bolts" "3" })");
    zkPlayer* player = StartWithPlayer();
    zkEntity* imp = Spawn("monster_imp", "imp", "16 -32 8");
    Spawn("monster_imp", "other", "0 0 0");
    imp->health = 35;
    player->health = 61;
    player->currentWeapon = 2;
    player->inventory.ammo[3] = 7;
    player->inventory.ammo[5] = 2;
    player->GetPhysics()->SetGravity(zkVec3(0, 250, -50));
    const std::string monster = Run("entityState imp");
    // Position 0 means the output begins with this entity's line. The height is left open, so the
    // test does not depend on where the monster rests after spawning.
    EXPECT_EQ(monster.find("imp: zkAI origin (16 -32 "), 0u) << monster;
    EXPECT_NE(monster.find(") health 35 enemy none state none\n...1 entities at game time "), std::string::npos) << monster;
    const std::string carried = Run("entityState player1");
    const std::string held = " health 61 gravity (0 250 -50) weapon 2 ammo ammo_bolts=7 5=2\n...1 entities at ";
    EXPECT_NE(carried.find(held), std::string::npos) << carried;
    // A pattern without a match still prints the closing count, so zero entities can be told from
    // a command that did nothing.
    EXPECT_EQ(Run("entityState nobody"), "...0 entities at game time " + std::to_string(gameLocal.time) + "\n");
    const std::string every = Run("entityState");
    // Without a pattern all entities are listed. The leading line break shows that this one starts
    // a line of its own.
    EXPECT_NE(every.find("\nother: zkAI origin (0 0 "), std::string::npos) << every;
    imp->entityFlags.hidden = true;
    // The word stands between the health and the enemy, and is missing from the line checked
    // earlier, when the monster was still visible.
    EXPECT_NE(Run("entityState imp").find(") health 35 hidden enemy none"), std::string::npos);
}

// A GUI whose state the test writes.
class StateGui : public QuietGui {
public:
    // The command reads a GUI's variables through this call, so whatever a test puts in the
    // dictionary is what gets printed.
    const zkDict& State() const override { return dict; }
    zkDict dict;
};

// An entity's GUIs follow its line, each by its number with its state variables quoted in the state's order: quotes,
// backslashes and line ends in a value are escaped, so the line stays one line; a line longer than one print of the
// game holds is printed whole.
TEST_F(ListCommands, EntityStateAddsTheStateOfEachGuiOfTheEntity) {
    StartWithPlayer();
    zkEntity* console = Spawn("light", "console", "0 0 0");
    StateGui first;
    // The value is 2, a quote, 3, a line end and a backslash. It is printed with an escape for
    // each of the last three special characters, so the line end becomes a backslash and the
    // letter n.
    first.dict.Set("keypad", "2\"3\n\\");
    first.dict.Set("atmax", "0");
    StateGui third;
    third.dict.Set("credits", "18");
    console->renderEntity.gui[0] = &first;
    // Slot 1 stays empty. The printed number is the slot plus one, so this GUI is gui3 and not
    // gui2: an empty slot is passed over but still counts.
    console->renderEntity.gui[2] = &third;
    const std::string shown = Run("entityState console");
    // The GUIs live on this test's stack while the entity lives on until the map ends, so the
    // pointers are taken out as soon as the output is read.
    console->renderEntity.gui[0] = nullptr;
    console->renderEntity.gui[2] = nullptr;
    EXPECT_NE(shown.find(" health 0 gui1 \"keypad\"=\"2\\\"3\\n\\\\\" \"atmax\"=\"0\" gui3 \"credits\"=\"18\"\n...1 "),
              std::string::npos)
        << shown;

    const std::string name(40, 'n');
    const std::string value(60, 'v');
    // A pair takes 106 characters plus the digits of its number, with the blank before it counted.
    // Ten pairs of 107 and thirty of 108 make 4310, which is above the 4000 checked below.
    for (int i = 0; i < 40; i++) {
        first.dict.Set((name + std::to_string(i)).c_str(), value.c_str());
    }
    console->renderEntity.gui[0] = &first;
    const std::string longLine = Run("entityState console");
    console->renderEntity.gui[0] = nullptr;
    const std::string lastPair = "\"" + name + "39\"=\"" + value + "\"\n...1 entities";
    EXPECT_GT(longLine.size(), 4000u);
    EXPECT_NE(longLine.find(lastPair), std::string::npos) << longLine;
    // The first line end of the output has to be the one after the last pair. A line printed in
    // pieces with breaks between them would have an earlier one.
    EXPECT_EQ(longLine.find('\n'), longLine.find(lastPair) + lastPair.find('\n'));
}

// In a match a player's line ends with the scoreboard's state while his scoreboard is up, and never otherwise.
TEST_F(ListCommands, EntityStateAddsTheScoreboardOfAPlayerWhoseScoreboardIsUp) {
    StartWithPlayer();
    StateGui board;
    board.dict.Set("player1", "Alpha");
    board.dict.Set("rank1", "1");
    // Puts the shared game state back however the test ends. It is declared after the board and so
    // destroyed before it, which means the global pointer is cleared while the board still exists.
    struct restore_t {
        ~restore_t() {
            multiplayerGuis.scoreboardGui = nullptr;
            gameLocal.isMultiplayer = false;
            gameLocal.multiplayerGame.clientStates[0].scoreboardShown = false;
        }
    } restore;
    multiplayerGuis.scoreboardGui = &board;
    gameLocal.isMultiplayer = true;
    mpClientState& client = gameLocal.multiplayerGame.clientStates[0];
    const std::string rows = " scoreboard \"player1\"=\"Alpha\" \"rank1\"=\"1\"\n...1 ";
    client.scoreboardShown = true;
    const std::string shown = Run("entityState player1");
    EXPECT_NE(shown.find(rows), std::string::npos) << shown;
    // The match and the GUI stay as they were and only this flag changes, so the flag alone
    // decides whether the rows are printed.
    client.scoreboardShown = false;
    EXPECT_EQ(Run("entityState player1").find(" scoreboard"), std::string::npos) << "the scoreboard is down";
}

TEST_F(ListCommands, SpawnArgsAndDefinitionsPrintTheirPairs) {
    StartWithPlayer();
    EXPECT_EQ(Run("listSpawnArgs nobody"), "entity not found\n");
    EXPECT_NE(Run("listSpawnArgs crate0").find("\"model\"  ^7\"models/crate\"\n"), std::string::npos);
    EXPECT_EQ(Run("dict"), "Usage: Dict <classname> [key]\n");
    EXPECT_EQ(Run("dict nothing_here"), "Unknown entity definition: nothing_here\n");
    EXPECT_EQ(Run("dict plain model"), FormatTemp("  %30s %s\n", "model", "models/plain"));
    // The definition exists but the key does not: that prints nothing, whereas an unknown
    // definition gets a message.
    EXPECT_EQ(Run("dict plain missing"), "");
    const std::string every = Run("dict plain a b");
    EXPECT_EQ(every, Run("dict plain")) << "three arguments print every pair";
    EXPECT_NE(every.find(FormatTemp("  %30s %s\n", "spawnclass", "zkEntity")), std::string::npos);
}

TEST_F(ListCommands, ListAnimsOfADefinitionWithoutAModelDefinitionListsNone) {
    StartWithPlayer();
    EXPECT_EQ(Run("listAnims nothing_here"), "Entitydef 'nothing_here' not found\n");
    // The definition names a model that has no animations of its own, which counts as an empty
    // list and not as an error.
    EXPECT_EQ(Run("listAnims plain"), "----------------\n0 anims\n");
    // The player is an animated entity: its animator counts with the memory of its body's five joints.
    EXPECT_EQ(Run("listAnims"),
              "\n0 memory used in 0 anims\n0 memory used in 0 joint names\n240 memory used in 1 entity animators\n");
}

TEST_F(ListCommands, PlayTimePrintsHoursAndTwoDigitMinutesAndSeconds) {
    StartWithPlayer();
    // With the start at -1 the result comes from the accumulated time alone. That is in
    // milliseconds: 3725 seconds are one hour, two minutes and five seconds. The hour is not
    // padded.
    gameLocal.playTimeStart = -1;
    gameLocal.playTimeAccumulated = 3725 * 1000;
    EXPECT_EQ(Run("playTime"), "1:02:05\n");
}

TEST_F(ListCommands, EntitySizeWritesItsTabRuns) {
    StartWithPlayer();
    const std::string output = Run("entitysize");
    // Finding the text at position 0 means the output starts with it. The number is taken from
    // sizeof, so the test holds for any layout of the type.
    EXPECT_EQ(output.rfind(FormatTemp("Sizeof(zkDict):\t\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkDict))), 0), 0u);
    EXPECT_NE(output.find("Sizeof(renderEntity_t):\t\t\t\t\t"), std::string::npos);
    EXPECT_NE(output.find(FormatTemp("Number entities:  %d\n", gameLocal.entitySlotsUsed)), std::string::npos);
    // The total is the number of slots in use times the size of the base entity, so the larger
    // size of derived entities is not part of it.
    EXPECT_NE(output.find(FormatTemp("Total mem cost:   %d\n",
                                     gameLocal.entitySlotsUsed * static_cast<int>(sizeof(zkEntity)))),
              std::string::npos);
}

TEST_F(ListCommands, TestIdNeverUsesTheLanguageTextAsAFormat) {
    StartWithPlayer();
    zkLangDict language;
    // The dictionary is local to this test. The pointer is taken out again before the first
    // ASSERT, which could leave the test early.
    TestHost().common.languageDict = &language;
    const int linesBefore = gameLocal.multiplayerGame.chatLineCount;
    const zkStr picked = language.AddString("%s picked %s up");
    const zkStr percent = language.AddString("100%d %n %s");
    EXPECT_EQ(Run("testid"), "usage: testid <string id>\n");
    // The prefix is cut off, so the command gets the bare number and has to add the prefix itself.
    // The next call passes prefix and number as two words, which have to be joined.
    Run("testid " + std::string(picked.c_str() + zkLangDict::ID_PREFIX_LENGTH));
    Run("testid #str_ " + std::string(percent.c_str() + zkLangDict::ID_PREFIX_LENGTH));
    TestHost().common.languageDict = nullptr;
    const zkMultiplayerGame& rules = gameLocal.multiplayerGame;
    ASSERT_EQ(rules.chatLineCount, linesBefore + 2);
    EXPECT_STREQ(rules.ChatLine(1), "<nothing> picked <nothing> up");
    // Used as a format, "%n" would write through an argument that was not passed. The "%s" in this
    // text is not replaced either, so the text is taken whole or not at all.
    EXPECT_STREQ(rules.ChatLine(0), "100%d %n %s") << "any other conversion leaves the text as it is";
}

TEST_F(ListCommands, MapNameAndFixedTextCodes) {
    StartWithPlayer();
    EXPECT_EQ(Run("getmapname"), "maps/tiny\n");
    EXPECT_EQ(Run("testtext"), "Usage: testtext <text>\n");
    EXPECT_EQ(Run("testtext abc"), "abc\n");
}

TEST_F(ListCommands, GetBindsListsWhatIsBoundToTheEntityAndIsSilentForAnUnknownOne) {
    StartWithPlayer();
    zkEntity* crate = gameLocal.FindEntity("crate0");
    ASSERT_NE(crate, nullptr);
    Spawn("light", "first")->Bind(crate, true);
    // Bound with the other value of the flag, to show that both kinds of binding are listed. The
    // light on crate1 must not be counted.
    Spawn("light", "second")->Bind(crate, false);
    Spawn("light", "elsewhere")->Bind(gameLocal.FindEntity("crate1"), true);
    EXPECT_EQ(Run("getbinds"), "Usage: getbinds <entityname>\n");
    EXPECT_EQ(Run("getbinds nobody"), "");
    EXPECT_EQ(Run("getbinds crate0"),
              "  first bound (zkLight)\n  second bound (zkLight)\n2 entities bound to crate0\n");
    // An entity with nothing bound to it gets a count of 0, while an unknown name prints nothing.
    EXPECT_EQ(Run("getbinds lamp"), "0 entities bound to lamp\n");
}

TEST_F(ListCommands, NextAASReportsWhenNoNavigationIsLoaded) {
    StartWithPlayer();
    EXPECT_EQ(Run("nextaas"), "No aas found for any monsters\n");
    // The number in the message is the value of the cvar, so the expected text is built from it
    // and does not rely on a default.
    EXPECT_EQ(Run("aasStats"), FormatTemp("No aas #%d loaded\n", aas_test.GetInteger()));
    EXPECT_EQ(Run("checkNodes"), "No aas48 found on this map\n");
}

}  // namespace
