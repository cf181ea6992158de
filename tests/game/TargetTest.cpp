// Targets: global and entity shader parameters, the toggle, key values,
// the level end, removal at the next event service and the sound-class fade.

#include <gtest/gtest.h>

#include "game/Target.h"
#include "game/commands/SpawnCommands.h"
#include "game/standins/Player.h"
#include "tests/game/MapLogicFixture.h"

namespace {

using Targets = MapLogicTest;

// Activates without an activator; the cast gives the null argument the entity pointer type that
// the event takes.
void Activate(zkEntity* ent) { ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr)); }

TEST_F(Targets, TheGlobalShaderTimeReachesParameterElevenAndNotTwelve) {
    StartTinyMap();
    RunUntil(1000);
    // 11 is the highest index that must be written, and 12 is one step past it. Both targets are
    // activated before any check, so a stray write by the second would show in the checks below.
    for (const char* parm : {"11", "12"}) {
        auto* target = SpawnClass<zkTarget_SetGlobalShaderTime>({{"globalParm", parm}});
        Activate(target);
    }
    // Exact equality holds because no frame runs between the activation and the check; at 1000 ms
    // the value would be -1.
    EXPECT_EQ(gameLocal.globalShaderParams[11], -static_cast<float>(gameLocal.time) * 0.001f);
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(gameLocal.globalShaderParams[i], 0.0f) << i;
    }
}

// Starting from 0, the three activations must give 1, 0, 1 in parameter 3. Parameter 12 is set to
// 0.5, which is neither end of the toggle, so it must read 0.5 after each activation; checking
// inside the loop catches a value that changes and then comes back.
TEST_F(Targets, AShaderParmToggleSetsOneZeroOneAndNeverFlipsAHalf) {
    StartTinyMap();
    auto* victim = SpawnTarget("victim");
    auto* toggle = SpawnClass<zkTarget_SetShaderParm>(
        {{"target", "victim"}, {"toggle", "1"}, {"shaderParm3", "1"}, {"shaderParm12", "0.5"}});
    Frame();
    std::vector<float> seen;
    for (int i = 0; i < 3; i++) {
        Activate(toggle);
        seen.push_back(victim->renderEntity.materialParms[3]);
        EXPECT_EQ(victim->renderEntity.materialParms[12], 0.5f);
    }
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 0.0f, 1.0f}));
}

TEST_F(Targets, KeyValuesSplitAtTheFirstSemicolon) {
    StartTinyMap();
    auto* victim = SpawnTarget("victim");
    // The first value splits into the key colour and the text red;dark, so later semicolons belong
    // to the value. An empty key and a text without a semicolon set nothing, while emptied; sets
    // its key to an empty string.
    auto* setter = SpawnClass<zkTarget_SetKeyVal>({{"target", "victim"},
                                                   {"keyval1", "colour;red;dark"},
                                                   {"keyval2", ";ignored"},
                                                   {"keyval3", "nosemicolon"},
                                                   {"keyval4", "emptied;"}});
    // Given a value first, so that the setter has something to empty.
    victim->spawnArgs.Set("emptied", "full");
    Frame();
    Activate(setter);
    EXPECT_STREQ(victim->spawnArgs.GetString("colour"), "red;dark");
    EXPECT_EQ(victim->spawnArgs.FindKey("nosemicolon"), nullptr);
    EXPECT_EQ(victim->spawnArgs.FindKey(""), nullptr);
    // The default would come back if the key were gone, so an empty result shows that the key is
    // still there with an empty value.
    EXPECT_STREQ(victim->spawnArgs.GetString("emptied", "missing"), "");
}

TEST_F(Targets, TheLevelEndPrefersEndOfGameAndWithoutAMapPrintsAndChangesNothing) {
    StartTinyMap();
    // The first case carries a next map as well, to show that endOfGame wins over it. The last has
    // no keys, so it must leave the command alone and print the message looked for after the loop.
    const struct {
        std::vector<std::pair<const char*, const char*>> keys;
        const char* command;
    } cases[] = {
        {{{"endOfGame", "1"}, {"nextMap", "maps/two"}}, "disconnect"},
        {{{"nextMap", "maps/two"}}, "map maps/two"},
        {{{"nextMap", "maps/two"}, {"devmap", "1"}}, "devmap maps/two"},
        {{}, "unchanged"},
    };
    for (const auto& c : cases) {
        // Reset for each case, otherwise the case without keys would see the command left by the
        // case before it.
        gameLocal.pendingSessionCommand = "unchanged";
        Activate(SpawnClass<zkTarget_EndLevel>(c.keys));
        EXPECT_STREQ(gameLocal.pendingSessionCommand.c_str(), c.command);
    }
    EXPECT_NE(Output().find("zkTarget_SessionCommand::Event_Activate: no nextMap key\n"), std::string::npos);
}

TEST_F(Targets, RemovalWaitsForTheNextEventService) {
    StartTinyMap();
    SpawnTarget("doomed");
    auto* remover = SpawnClass<zkTarget_Remove>({{"name", "remover"}, {"target", "doomed"}});
    Frame();
    // Activation only schedules the removal, so both entities can still be found by name right
    // after it. The next frame services the events and removes the target and the remover itself.
    Activate(remover);
    EXPECT_NE(gameLocal.FindEntity("doomed"), nullptr) << "not inside the handler";
    EXPECT_NE(gameLocal.FindEntity("remover"), nullptr);
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("doomed"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("remover"), nullptr);
}

TEST_F(Targets, ASoundClassFadeWithoutKeysFadesClassZeroAndPostsNothing) {
    StartTinyMap();
    // Drops the calls recorded while the map started, so that the count below covers the fade
    // alone.
    soundWorld.calls.clear();
    auto* fade = SpawnClass<zkTarget_FadeSoundClass>({});
    Activate(fade);
    ASSERT_EQ(soundWorld.calls.size(), 1u);
    // A reverse search limited to position 0 tests for a prefix: the class must be 0, and the rest
    // of the recorded call is left open.
    EXPECT_EQ(soundWorld.calls[0].rfind("FadeSoundClasses 0 ", 0), 0u) << soundWorld.calls[0];
    // Two seconds of game time give a wrongly posted restore the chance to show up as a second
    // call.
    RunUntil(gameLocal.time + 2000);
    EXPECT_EQ(soundWorld.calls.size(), 1u) << "no restore without a duration";
}

TEST_F(Targets, ATipWithTheDefaultDistanceHidesAtTheFirstCheck) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    // No distance key is given, so the default distance decides what the first check does.
    auto* tip = SpawnClass<zkTarget_Tip>({{"mtr_override", "gui/key_use"}, {"text_tip", "Use it"},
                                          {"origin", "500 0 0"}});
    const int shownAt = gameLocal.time;
    Activate(tip);
    ASSERT_TRUE(player->IsTipVisible());
    // The two runs bracket the first check by 16 ms on each side: the tip must still be visible
    // just before the interval ends and be gone just after it.
    RunUntil(shownAt + zkTarget_Tip::CHECK_INTERVAL_MS - 16);
    EXPECT_TRUE(player->IsTipVisible()) << "not before the first check";
    RunUntil(shownAt + zkTarget_Tip::CHECK_INTERVAL_MS + 16);
    EXPECT_FALSE(player->IsTipVisible());
}

TEST_F(Targets, AButtonHeldTheFrameBeforeDoesNotCountAsAPress) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    SpawnTarget("door");
    auto* wait = SpawnClass<zkTarget_WaitForButton>({{"target", "door"}});
    Frame();
    Activate(wait);
    // The wait wants a fresh press: any button held in the frame before blocks it, even if it is a
    // different one from the button now down.
    player->oldButtons = 0x02;
    player->usercmd.buttons = 0x01;
    // Think is called directly, so it sees the button values set by hand here with no frame in
    // between.
    wait->Think();
    EXPECT_TRUE(mapLogicActivations.empty()) << "another button was held the frame before";
    player->oldButtons = 0;
    wait->Think();
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    // The accepted press is taken out of the user command, so code that reads the command later
    // does not act on it again.
    EXPECT_EQ(player->usercmd.buttons & 0x01, 0) << "the press is used up";
    wait->Think();
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "the wait is over";
}

TEST_F(Targets, GivenItemsAreNamedByTheProcessWideCounter) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    // The engine's definitions name their own class, as these do.
    decls.AddDefinitions(R"(entityDef item_cell { "classname" "item_cell" "spawnclass" "zkItem" }
                            entityDef item_key { "classname" "item_key" "spawnclass" "zkItem" })");
    // The third item names no definition. It must neither use up a number nor stop the two before
    // it from being given.
    auto* give = SpawnClass<zkTarget_Give>({{"item1", "item_cell"}, {"item2", "item_key"}, {"item3", "no_such_def"}});
    // The counter outlives a single test, so the expected names are worked out from its present
    // value and not from zero.
    const int first = zkTarget_Give::givenItemCount;
    const int carried = player->inventory.items.Num();
    Activate(give);
    Activate(give);
    // Two activations of two valid items make four: with a start of 7 the names would be
    // givenitem_7 to givenitem_10 and the counter would end at 11.
    EXPECT_EQ(zkTarget_Give::givenItemCount, first + 4);
    for (int n = first; n < first + 4; n++) {
        EXPECT_NE(gameLocal.FindEntity(FormatTemp("givenitem_%i", n)), nullptr) << n;
    }
    EXPECT_EQ(player->inventory.items.Num(), carried + 4) << "each item is given to the player";
}

}  // namespace
