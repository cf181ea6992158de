// Targets: global and entity shader parameters, the toggle, key values,
// the level end and session commands, removal at the next event service,
// damage, colour and light fades, models, object functions and the
// sound-class fade.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "baselib/core/Exception.h"
#include "game/GameCVars.h"
#include "game/world/Light.h"
#include "game/world/Target.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/GuiManagerDouble.h"
#include "tests/game/support/ScopedModels.h"

namespace {

using Targets = MapLogicTest;

// Returns a copy, so a colour taken before a load or a deletion stays usable afterwards.
zkVec4 Colour(const zkEntity* ent) {
    zkVec4 colour;
    ent->GetColor4(colour);
    return colour;
}

// Fades interpolate in floats, so components are compared within a tolerance, and a failure names
// the component and the moment.
void ExpectColourNear(const zkVec4& seen, const zkVec4& expected, const char* when) {
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(seen[i], expected[i], 1e-4f) << when << ", component " << i;
    }
}

// Eleven is the last parameter the target accepts; asking for twelve must write nothing.
TEST_F(Targets, TheGlobalShaderTimeReachesParameterElevenAndNotTwelve) {
    StartTinyMap();
    // At time zero the offset would be zero too and could not be told from an unset parameter.
    RunUntil(1000);
    for (const char* parm : {"11", "12"}) {
        auto* target = SpawnClass<zkTarget_SetGlobalShaderTime>({{"globalParm", parm}});
        Activate(target);
    }
    // The value is the negated time in seconds, about -1 after 1000 ms. Added to the running clock
    // it gives zero at the moment of activation.
    EXPECT_EQ(gameLocal.globalShaderParams[11], -static_cast<float>(gameLocal.time) * 0.001f);
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(gameLocal.globalShaderParams[i], 0.0f) << i;
    }
}

// The first activation writes the keys' values, and later ones flip a value of 1 to 0 and back.
// 0.5 is neither, so parameter 12 stays as it is while parameter 3 goes 1, 0, 1.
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

// Text before the first semicolon is the key and all the rest the value, so "colour;red;dark" sets
// "colour" to "red;dark". An entry with an empty key or without a semicolon is skipped, but an
// empty value is valid and is stored.
TEST_F(Targets, KeyValuesSplitAtTheFirstSemicolon) {
    StartTinyMap();
    auto* victim = SpawnTarget("victim");
    auto* setter = SpawnClass<zkTarget_SetKeyVal>({{"target", "victim"},
                                                   {"keyval1", "colour;red;dark"},
                                                   {"keyval2", ";ignored"},
                                                   {"keyval3", "nosemicolon"},
                                                   {"keyval4", "emptied;"}});
    // Filled beforehand, so that "emptied;" has something to overwrite.
    victim->spawnArgs.Set("emptied", "full");
    Frame();
    Activate(setter);
    EXPECT_STREQ(victim->spawnArgs.GetString("colour"), "red;dark");
    EXPECT_EQ(victim->spawnArgs.FindKey("nosemicolon"), nullptr);
    EXPECT_EQ(victim->spawnArgs.FindKey(""), nullptr);
    // The default "missing" would come back if the key were gone, so this tells an empty value
    // from a deleted key.
    EXPECT_STREQ(victim->spawnArgs.GetString("emptied", "missing"), "");
}

TEST_F(Targets, AKeyBeginningWithGuiAlsoSetsThatStateOnEveryGuiOfTheTarget) {
    StartTinyMap();
    RunUntil(500);
    auto* victim = SpawnTarget("victim");
    // The GUIs sit in slots 0 and 2 with slot 1 left empty: a search that stopped at the first
    // empty slot would miss the third.
    RecordingGui first;
    RecordingGui third;
    victim->renderEntity.gui[0] = &first;
    victim->renderEntity.gui[2] = &third;
    // The prefix is "gui_" with the underscore. "guiless" begins with "gui" alone, so it ends up
    // in the spawn args but not in the GUIs, while "GUI_Lamp" passes an empty string on.
    auto* setter = SpawnClass<zkTarget_SetKeyVal>({{"target", "victim"},
                                                   {"keyval1", "gui_door;open"},
                                                   {"keyval2", "GUI_Lamp;"},
                                                   {"keyval3", "guiless;plain"}});
    Frame();
    Activate(setter);
    EXPECT_STREQ(victim->spawnArgs.GetString("gui_door"), "open");
    EXPECT_STREQ(victim->spawnArgs.GetString("guiless"), "plain");
    for (const RecordingGui* gui : {&first, &third}) {
        EXPECT_EQ(gui->strings, (std::map<std::string, std::string>{{"gui_door", "open"}, {"GUI_Lamp", ""}}))
            << "the prefix is matched in any case; other keys stay off the GUIs";
        ASSERT_FALSE(gui->stateChanges.empty()) << "the GUI re-evaluates";
        // The GUI is told of the change with the game time of the activation.
        EXPECT_EQ(gui->stateChanges.front(), gameLocal.time);
    }
    // The GUIs are locals of this test, so the entity, which outlives them, must not keep pointers
    // to them.
    victim->renderEntity.gui[0] = nullptr;
    victim->renderEntity.gui[2] = nullptr;
}

// The keys have an order of precedence: "endOfGame" wins over "nextMap", and "devmap" only changes
// which command loads the next map.
TEST_F(Targets, TheLevelEndPrefersEndOfGameAndWithoutAMapPrintsAndChangesNothing) {
    StartTinyMap();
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
        // A marker set before each case, so that a target that issues no command can be told from
        // one that issues an empty command.
        gameLocal.pendingSessionCommand = "unchanged";
        Activate(SpawnClass<zkTarget_EndLevel>(c.keys));
        EXPECT_STREQ(gameLocal.pendingSessionCommand.c_str(), c.command);
    }
    EXPECT_NE(Output().find("zkTarget_SessionCommand::Event_Activate: no nextMap key\n"), std::string::npos);
}

// The target removes its targets and itself, but through posted events. Deleting inside the
// handler would pull entities away from under the code that is still running.
TEST_F(Targets, RemovalWaitsForTheNextEventService) {
    StartTinyMap();
    SpawnTarget("doomed");
    auto* remover = SpawnClass<zkTarget_Remove>({{"name", "remover"}, {"target", "doomed"}});
    Frame();
    Activate(remover);
    EXPECT_NE(gameLocal.FindEntity("doomed"), nullptr) << "not inside the handler";
    EXPECT_NE(gameLocal.FindEntity("remover"), nullptr);
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("doomed"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("remover"), nullptr);
}

TEST_F(Targets, ASoundClassFadeWithoutKeysFadesClassZeroAndPostsNothing) {
    StartTinyMap();
    // Drops whatever the map start sent to the sound world, so the count below covers the fade
    // alone.
    soundWorld.calls.clear();
    auto* fade = SpawnClass<zkTarget_FadeSoundClass>({});
    Activate(fade);
    ASSERT_EQ(soundWorld.calls.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the values after the class number are left open.
    EXPECT_EQ(soundWorld.calls[0].rfind("FadeSoundClasses 0 ", 0), 0u) << soundWorld.calls[0];
    // Two seconds give a delayed second fade time to show up, if one had been posted.
    RunUntil(gameLocal.time + 2000);
    EXPECT_EQ(soundWorld.calls.size(), 1u) << "no restore without a duration";
}

// Complements the timing test with an actual player distance: the target lies at 500 0 0 and has
// no "tip_distance", so the first check hides it.
TEST_F(Targets, ATipWithTheDefaultDistanceHidesAtTheFirstCheck) {
    const ScopedCVarValue tips(g_tips, 1);
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    auto* tip = SpawnClass<zkTarget_Tip>({{"mtr_override", "gui/key_use"}, {"text_tip", "Use it"},
                                          {"origin", "500 0 0"}});
    const int shownAt = gameLocal.time;
    Activate(tip);
    ASSERT_TRUE(player->IsTipVisible());
    // One 16 ms frame on either side of the interval pins the check to its time without relying on
    // an exact frame boundary.
    RunUntil(shownAt + zkTarget_Tip::CHECK_INTERVAL_MS - 16);
    EXPECT_TRUE(player->IsTipVisible()) << "not before the first check";
    RunUntil(shownAt + zkTarget_Tip::CHECK_INTERVAL_MS + 16);
    EXPECT_FALSE(player->IsTipVisible());
}

// A press counts only when no button at all was down in the frame before. With 0x02 held earlier
// and 0x01 down now the target keeps waiting, although 0x01 itself is new.
TEST_F(Targets, AButtonHeldTheFrameBeforeDoesNotCountAsAPress) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    SpawnTarget("door");
    auto* wait = SpawnClass<zkTarget_WaitForButton>({{"target", "door"}});
    Frame();
    Activate(wait);
    player->oldButtons = 0x02;
    player->usercmd.buttons = 0x01;
    // Think is called directly, because a full frame could replace the button states set by hand.
    wait->Think();
    EXPECT_TRUE(mapLogicActivations.empty()) << "another button was held the frame before";
    player->oldButtons = 0;
    wait->Think();
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    // The bit is cleared from the player's command, so the press that opened the door does not
    // also trigger something else.
    EXPECT_EQ(player->usercmd.buttons & 0x01, 0) << "the press is used up";
    wait->Think();
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "the wait is over";
}

// Two of the three items exist, and the target is activated twice, so the counter rises by 2 * 2 =
// 4. The unknown definition uses up no number and stops nothing.
TEST_F(Targets, GivenItemsAreNamedByTheProcessWideCounter) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    // The engine's definitions name their own class, as these do.
    decls.AddDefinitions(R"(entityDef item_cell { "classname" "item_cell" "spawnclass" "zkItem"
                                                  "inv_icon" "guis/cell" "forcePickup" "1" }
                            entityDef item_key { "classname" "item_key" "spawnclass" "zkItem"
                                                 "inv_icon" "guis/key" "forcePickup" "1" })");
    auto* give = SpawnClass<zkTarget_Give>({{"item1", "item_cell"}, {"item2", "item_key"}, {"item3", "no_such_def"}});
    // The counter is static and is not reset between tests, so the names are worked out from its
    // value at this point.
    const int first = zkTarget_Give::givenItemCount;
    const int carried = player->inventory.pickupItemNames.Num();
    Activate(give);
    Activate(give);
    EXPECT_EQ(zkTarget_Give::givenItemCount, first + 4);
    for (int n = first; n < first + 4; n++) {
        EXPECT_NE(gameLocal.FindEntity(FormatTemp("givenitem_%i", n)), nullptr) << n;
    }
    EXPECT_EQ(player->inventory.pickupItemNames.Num(), carried + 4) << "each item is given to the player";
}

TEST_F(Targets, DamageHitsEveryLiveTargetAsInflictorAndAttackerWithTheNamedDef) {
    StartTinyMap();
    // The default comes from the data set: a target naming no damage must not stop the game there.
    const std::string generic = DeclBlock(DataSetFile("def/damage.def"), "entityDef", "damage_generic");
    ASSERT_NE(generic, "") << "the data set defines the damage a damage target deals by default";
    decls.AddDefinitions("entityDef damage_generic " + generic + R"(
                          entityDef damage_sting { "damage" "7" })");
    // The amount is read from the parsed definition, so a change to the game's data does not break
    // the expectation.
    const int genericDamage = gameLocal.FindEntityDefDict("damage_generic", false)->GetInt("damage");
    // With no damage the health would stay at 100, and the first case would pass without proving a
    // hit.
    ASSERT_GT(genericDamage, 0);
    const struct {
        Keys keys;
        const char* def;
        int health;
    } cases[] = {
        {{}, "damage_generic", 100 - genericDamage},
        {{{"def_damage", "damage_sting"}}, "damage_sting", 93},
    };
    for (const auto& c : cases) {
        auto* first = SpawnTarget("first");
        auto* second = SpawnTarget("second");
        auto* gone = SpawnTarget("gone");
        for (zkEntity* victim : {static_cast<zkEntity*>(first), static_cast<zkEntity*>(second)}) {
            victim->entityFlags.takedamage = true;
            victim->health = 100;
        }
        // The case's own keys are const, so the three targets are added to a copy.
        Keys keys = c.keys;
        keys.push_back({"target", "first"});
        // The entity that will be missing is listed between the two live ones, so the loop over
        // the targets has to step over a gap and carry on.
        keys.push_back({"target1", "gone"});
        keys.push_back({"target2", "second"});
        auto* hurt = SpawnClass<zkTarget_Damage>(keys);
        Frame();
        // Deleted after the frame and before the activation, so the target meets an entry whose
        // entity no longer exists.
        delete gone;
        Activate(hurt);
        for (zkEntity* victim : {static_cast<zkEntity*>(first), static_cast<zkEntity*>(second)}) {
            EXPECT_EQ(victim->health, c.health) << c.def;
            EXPECT_STREQ(victim->lastDamageDef.c_str(), c.def);
            // The damage target counts as the attacker, not the entity that activated it. Scale 1
            // leaves the defined damage unchanged: 100 - 7 = 93 for damage_sting.
            EXPECT_EQ(victim->lastDamageAttacker, hurt);
            EXPECT_EQ(victim->lastDamageScale, 1.0f);
            EXPECT_EQ(victim->lastDamageDir, vec3Zero);
        }
        // The next case spawns entities with the same names, so these have to go first.
        delete first;
        delete second;
        delete hurt;
    }
}

TEST_F(Targets, ASessionCommandTargetHandsItsTextToTheSession) {
    StartTinyMap();
    const struct {
        Keys keys;
        const char* command;
    } cases[] = {
        {{{"command", "map maps/two"}}, "map maps/two"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // Without a "command" key the pending text must become empty, so it starts out as
        // something else.
        gameLocal.pendingSessionCommand = "before";
        Activate(SpawnClass<zkTarget_SessionCommand>(c.keys));
        EXPECT_STREQ(gameLocal.pendingSessionCommand.c_str(), c.command);
    }
}

// A light keeps shader parameters of its own besides those of its render entity. Both must get the
// offset, or the light and its visible model would run on different times.
TEST_F(Targets, TheShaderTimeReachesEntitiesAndTheLightsOwnParameter) {
    StartTinyMap();
    auto* plain = SpawnTarget("plain");
    auto* lamp = SpawnClass<zkLight>({{"name", "bulb"}});
    auto* clock = SpawnClass<zkTarget_SetShaderTime>({{"target", "plain"}, {"target1", "bulb"}});
    RunUntil(1500);
    Activate(clock);
    const float offset = -static_cast<float>(gameLocal.time) * 0.001f;
    // Guards the comparisons below, which untouched parameters would also pass if the offset were
    // zero.
    ASSERT_NE(offset, 0.0f);
    EXPECT_EQ(plain->renderEntity.materialParms[MATERIALPARM_TIMEOFFSET], offset);
    EXPECT_EQ(lamp->renderEntity.materialParms[MATERIALPARM_TIMEOFFSET], offset);
    EXPECT_EQ(lamp->GetLightParms().materialParms[MATERIALPARM_TIMEOFFSET], offset);
}

// The fade starts from the colour the target has at activation and ends at the fader's own
// "_color". Half-way from white to (0, 0.5, 1) that is about (0.5, 0.75, 1).
TEST_F(Targets, AnEntityFadeRunsFromTheTargetsColourToItsOwnAndComesBackFromASave) {
    StartTinyMap();
    auto* victim = SpawnTarget("victim");
    victim->SetColor4(zkVec4(1.0f, 1.0f, 1.0f, 1.0f));
    auto* fade = SpawnClass<zkTarget_FadeEntity>(
        {{"name", "fader"}, {"target", "victim"}, {"_color", "0 0.5 1"}, {"fadetime", "1"}, {"neverDormant", "1"}});
    Frame();
    // Read back from the fader, so the expectation uses the colour the entity really holds. As a
    // copy it also survives the load.
    const zkVec4 end = Colour(fade);
    const int started = gameLocal.time;
    Activate(fade);
    EXPECT_TRUE(fade->cinematic);
    RunUntil(started + 500);
    // Time moves in whole frames and need not stop at exactly 500 ms, so the fraction is worked
    // out from the time reached.
    const float f = static_cast<float>(gameLocal.time - started) / 1000.0f;
    ExpectColourNear(Colour(victim), zkVec4(1.0f, 1.0f, 1.0f, 1.0f) + (end - zkVec4(1.0f, 1.0f, 1.0f, 1.0f)) * f,
                     "half-way");

    // Saved in mid-fade: the start colour, the start time and the thinking state must all return
    // for the fade to finish on time.
    ASSERT_EQ(LoadError(Save()), "");
    zkEntity* back = gameLocal.FindEntity("victim");
    ASSERT_NE(back, nullptr);
    RunUntil(started + 1000);
    ExpectColourNear(Colour(back), end, "the restored fade reaches the end colour");
    EXPECT_EQ(gameLocal.FindEntity("fader")->thinkFlags & THINK_GENERAL, 0) << "and stops";
}

// Without "fadetime" the duration is zero, so there is nothing to interpolate: the first think
// sets the end colour and stops. A fader without targets does not begin to think at all.
TEST_F(Targets, AnEntityFadeOfNoTimeSetsTheEndColourOnTheFirstFrameAndWithoutTargetsDoesNothing) {
    StartTinyMap();
    auto* victim = SpawnTarget("victim");
    victim->SetColor4(zkVec4(1.0f, 1.0f, 1.0f, 1.0f));
    auto* fade = SpawnClass<zkTarget_FadeEntity>({{"target", "victim"}, {"_color", "0.25 0 0"}, {"neverDormant", "1"}});
    // Has a colour but no target, so activating it must not start a fade.
    auto* idle = SpawnClass<zkTarget_FadeEntity>({{"_color", "0 0 0"}, {"neverDormant", "1"}});
    Frame();
    Activate(fade);
    Activate(idle);
    EXPECT_FALSE(idle->cinematic);
    EXPECT_EQ(idle->thinkFlags & THINK_GENERAL, 0);
    Frame();
    ExpectColourNear(Colour(victim), Colour(fade), "first frame");
    EXPECT_EQ(fade->thinkFlags & THINK_GENERAL, 0);
}

TEST_F(Targets, LightFadesReachEveryLightAndNameTheOtherTargets) {
    StartTinyMap();
    auto* lamp = SpawnClass<zkLight>({{"name", "bulb"}, {"_color", "1 1 1"}, {"neverDormant", "1"}});
    SpawnTarget("plain");
    // The non-light comes first in the list, which shows that it is reported by name and the fade
    // still goes on to the light behind it.
    auto* out = SpawnClass<zkTarget_LightFadeOut>(
        {{"name", "dimmer"}, {"target", "plain"}, {"target1", "bulb"}, {"fadetime", "0.5"}});
    auto* in = SpawnClass<zkTarget_LightFadeIn>({{"name", "brightener"}, {"target", "bulb"}, {"fadetime", "0.5"}});
    auto* none = SpawnClass<zkTarget_LightFadeOut>({{"name", "aimless"}, {"fadetime", "0.5"}});
    Frame();
    // An unaimed fade is tried first, while the light is still at rest, so a fade started by
    // mistake would be noticed.
    Activate(none);
    EXPECT_FALSE(lamp->IsFading());
    Activate(out);
    EXPECT_NE(Output().find("'dimmer' targets non-light 'plain'"), std::string::npos) << Output();
    // 600 ms are enough for the 500 ms fade to finish and for a few frames more.
    RunUntil(gameLocal.time + 600);
    EXPECT_EQ(lamp->GetLightParms().materialParms[0], 0.0f) << "faded out";
    // The light is dark by now, so reaching 1 again shows that fading in returns to the light's
    // own "_color".
    Activate(in);
    RunUntil(gameLocal.time + 600);
    EXPECT_FLOAT_EQ(lamp->GetLightParms().materialParms[0], 1.0f) << "faded in";
}

TEST_F(Targets, ASetModelTargetPrecachesAtSpawnAndGivesEveryTargetTheModel) {
    StartTinyMap();
    ScopedModels scoped;
    const auto* crate = scoped.Add("models/crate");
    auto* victim = SpawnTarget("victim");
    // Cleared so that the load found below must come from spawning the setter.
    collision.calls.clear();
    auto* setter = SpawnClass<zkTarget_SetModel>({{"target", "victim"}, {"newmodel", "models/crate"}});
    // The collision model is asked for at spawn, ahead of the activation that first uses the
    // model.
    EXPECT_NE(std::find(collision.calls.begin(), collision.calls.end(), "LoadModel models/crate precache"),
              collision.calls.end());
    Frame();
    // Spawning the setter must not change the victim; the model arrives with the activation.
    ASSERT_EQ(victim->renderEntity.hModel, nullptr);
    Activate(setter);
    EXPECT_EQ(victim->renderEntity.hModel, crate);
    EXPECT_EQ(crate->resets, 1);
    // "newmodel" is read at each activation, so changing the key after the spawn takes effect.
    setter->spawnArgs.Set("newmodel", "");
    Activate(setter);
    EXPECT_EQ(victim->renderEntity.hModel, nullptr) << "an empty name clears the model";
    // The victim is deleted while the scoped models still exist, since those go at the end of this
    // test.
    delete victim;
}

TEST_F(Targets, AnObjectFunctionRunsAtOnceOnEveryScriptedTargetAndBadFunctionsStopTheMap) {
    StartTinyMap();
    // poke takes no argument and is what a target can call; tug takes one and serves the error
    // case below.
    ASSERT_TRUE(gameLocal.program.CompileSource("target_test",
                                                "object poked { float pokes; void poke(); void tug(float hard); };\n"
                                                "void poked::poke() { pokes = pokes + 1; }\n"
                                                "void poked::tug(float hard) { pokes = hard; }\n",
                                                false));
    auto* scripted = SpawnClass<RecordingTarget>({{"name", "scripted"}, {"scriptobject", "poked"}});
    SpawnTarget("plain");
    // The plain target has no script object and is listed first, so it has to be skipped for the
    // scripted one to be reached.
    auto* caller = SpawnClass<zkTarget_CallObjectFunction>(
        {{"name", "caller"}, {"target", "plain"}, {"target1", "scripted"}, {"call", "poke"}});
    Frame();
    const auto pokes = [&] {
        float value = -1.0f;
        // The script variable is raw memory, so its bytes are copied into a float instead of
        // reading it through a cast pointer.
        std::memcpy(&value, scripted->scriptObject.GetVariable("pokes", KIND_FLOAT), sizeof(value));
        return value;
    };
    // Compared with the value before the call, so the variable's starting value does not matter.
    const float before = pokes();
    Activate(caller);
    EXPECT_EQ(pokes(), before + 1.0f) << "inside the handler; the plain target is skipped";

    const struct {
        const char* call;
        const char* error;
    } errors[] = {
        {"missing", "Function 'missing' not found on entity 'scripted' for function call from 'caller'"},
        {"tug", "Function 'tug' on entity 'scripted' has the wrong number of parameters for function call from "
                "'caller'"},
    };
    // The function is looked up by name when the target fires, so one caller can serve both cases
    // with a changed "call" key.
    for (const auto& e : errors) {
        caller->spawnArgs.Set("call", e.call);
        EXPECT_EQ(GameError([&] { Activate(caller); }), e.error);
    }
}

}  // namespace
