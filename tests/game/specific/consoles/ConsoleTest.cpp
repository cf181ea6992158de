// The console base: state written into all three GUIs, the "translationAlpha"
// fade the perch toggles, the perch itself, monsters using the console in
// timed cycles, its one GUI command, damage and a save with a frame after.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "game/props/Moveable.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/monsters/Hawk.h"
#include "tests/game/specific/consoles/ConsoleFixture.h"

namespace {

// The perch test tells its cases apart by these definition names, so the two plain entries differ
// in name alone. The third spawns a wqHawkTarget with "shouldSquawk" set, so a test can watch a
// GUI command take that flag away.
constexpr const char* PERCH_DEFS =
    "entityDef console_perch { \"spawnclass\" \"zkEntity\" }\n"
    "entityDef console_perch_squawk { \"spawnclass\" \"zkEntity\" }\n"
    "entityDef console_hawk_perch { \"spawnclass\" \"wqHawkTarget\" \"shouldSquawk\" \"1\" }\n";

class Consoles : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsoles({"console_hum", "console_swish"});
        shaders.AddDefinitions(PERCH_DEFS);
    }

    // A console with three GUIs and no perch, with the extra keys.
    wqConsole* SpawnConsole(Keys keys = {}) {
        // The defaults go in front of the caller's keys. "noHawkTarget" is needed because a
        // console with neither it nor "def_perch" raises a game error in its first frame. The
        // first console of a test is named "panel", and the save tests look it up by that name
        // after a load.
        keys.insert(keys.begin(), {{"gui", "guis/a.gui"}, {"gui2", "guis/b.gui"}, {"gui3", "guis/c.gui"},
                                   {"noHawkTarget", "1"}, {"name", NextName("panel")}});
        return SpawnClass<wqConsole>(keys);
    }

    // A monster that may use consoles.
    zkEntity* SpawnUser(const char* name, const char* canUse = "1") {
        // The console reads "CanUseConsole" from the monster's own spawn keys, so a plain zkEntity
        // can stand in for a monster. Passing "0" gives one that is refused even when the console
        // is free.
        return SpawnClass<zkEntity>({{"name", name}, {"CanUseConsole", canUse}});
    }
};

TEST_F(Consoles, TheColourAndEveryHelperWriteIntoAllThreeGuisAndMarkEachChanged) {
    // The three parts of "_color" land in gui_parm20, 21 and 22 in the order they are written. The
    // values differ, so a swapped pair would show.
    wqConsole* console = SpawnConsole({{"_color", "0.25 0.5 0.75"}});
    for (int slot = 0; slot < 3; slot++) {
        ConsoleGui* gui = Gui(console, slot);
        ASSERT_NE(gui, nullptr);
        EXPECT_FLOAT_EQ(gui->floats["gui_parm20"], 0.25f);
        EXPECT_FLOAT_EQ(gui->floats["gui_parm21"], 0.5f);
        EXPECT_FLOAT_EQ(gui->floats["gui_parm22"], 0.75f);
    }
    // Spawning has already written the colour and may have marked changes, so the count starts
    // from here. The string, the float and the bool then add one mark each, which gives before +
    // 3.
    const int before = Gui(console, 1)->stateChanges;
    console->SetGuiString("word", "seven");
    console->SetGuiFloat("level", 0.5f);
    console->SetGuiBool("lit", true);
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_EQ(Gui(console, slot)->strings["word"], "seven");
        EXPECT_FLOAT_EQ(Gui(console, slot)->floats["level"], 0.5f);
        EXPECT_TRUE(Gui(console, slot)->bools["lit"]);
    }
    EXPECT_EQ(Gui(console, 1)->stateChanges, before + 3) << "one change mark per write";
}

TEST_F(Consoles, ActivateChangesNothing) {
    wqConsole* console = SpawnConsole({{"target", "door"}});
    SpawnTarget("door");
    // The door is a real, collected target at this point. Without that, the empty activation list
    // below would hold even if the console did fire its targets.
    console->CollectTargets();
    const int changes = Gui(console)->stateChanges;
    const int flags = console->thinkFlags;
    // The cast gives the null activator the type of an entity pointer, which a bare nullptr does
    // not have.
    console->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    Frame();
    EXPECT_TRUE(mapLogicActivations.empty());
    EXPECT_EQ(Gui(console)->stateChanges, changes);
    EXPECT_EQ(console->thinkFlags, flags);
}

// The cases show that "translate" decides both effects. With "0" the sound argument is ignored
// along with the fade, and with "1" the fade runs either way while the argument chooses whether
// "snd_translate" is heard.
TEST_F(Consoles, HawkActionFadesOnlyWithTranslateAndReversesFromTheCurrentValue) {
    struct Case {
        const char* translate;
        int playSound;
        bool fades;
        int soundStarts;
    };
    for (const Case& c : {Case{"0", 1, false, 0}, Case{"1", 0, true, 0}, Case{"1", 1, true, 1}}) {
        SCOPED_TRACE(std::string("translate ") + c.translate + " sound " + std::to_string(c.playSound));
        wqConsole* console = SpawnConsole({{"translate", c.translate}, {"snd_translate", "console_swish"}});
        // A console may have no emitter before its first sound, so a missing one counts as zero
        // starts. The check uses the difference, which leaves out sounds that began at spawn.
        const int startsBefore = Emitter(console) != nullptr ? Emitter(console)->starts : 0;
        console->ProcessEvent(&EV_WqHawkaction, static_cast<zkEntity*>(nullptr), c.playSound);
        const int startsAfter = Emitter(console) != nullptr ? Emitter(console)->starts : 0;
        EXPECT_EQ(startsAfter - startsBefore, c.soundStarts);
        EXPECT_EQ((console->thinkFlags & wqConsole::THINK_TRANSLATION) != 0, c.fades);
        if (!c.fades) {
            EXPECT_EQ(console->GetTranslationState(), wqConsole::TRANSLATION_AT_ZERO);
            // The entry must be absent, not merely zero: a console that does not fade leaves
            // "translationAlpha" unwritten. Counting the key also avoids creating it, as reading
            // through the brackets of a standard map would.
            EXPECT_EQ(Gui(console)->floats.count("translationAlpha"), 0u);
            console->PostEventMS(&EV_Remove, 0);
            continue;
        }
        const int start = gameLocal.time;
        RunUntil(start + 500);
        const float halfway = Gui(console, 2)->floats["translationAlpha"];
        // The fade covers 0 to 1 in one second, so 500 ms gives about 0.5. The expected value uses
        // the time that really passed, since RunUntil moves in whole frames and can end a little
        // after the time asked for.
        EXPECT_NEAR(halfway, static_cast<float>(gameLocal.time - start) / 1000.0f, 0.02f);
        // The second hawk action turns the running fade round at once: the state is already
        // TRANSLATION_TO_ZERO before the next frame, while the value itself moves in that frame.
        console->ProcessEvent(&EV_WqHawkaction, static_cast<zkEntity*>(nullptr), 0);
        EXPECT_EQ(console->GetTranslationState(), wqConsole::TRANSLATION_TO_ZERO);
        Frame();
        EXPECT_LT(Gui(console)->floats["translationAlpha"], halfway) << "the fade turns back from where it stood";
        // A whole fade takes 1000 ms, so 1100 ms is enough from any turning point. Once the value
        // reaches zero the console also drops its think flag, so a finished fade costs no further
        // frames.
        RunUntil(gameLocal.time + 1100);
        EXPECT_FLOAT_EQ(Gui(console)->floats["translationAlpha"], 0.0f);
        EXPECT_EQ(console->GetTranslationState(), wqConsole::TRANSLATION_AT_ZERO);
        EXPECT_EQ(console->thinkFlags & wqConsole::THINK_TRANSLATION, 0);
        console->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(Consoles, AFadeOnAConsoleWithoutGuiNeverFinishes) {
    // There is no "gui" key here. After 2000 ms, twice the normal length, the state is still
    // TRANSLATION_TO_ONE and the think flag is still set, so this kind of console goes on
    // thinking. Code that waits for the end of a fade must allow for that.
    auto* console = SpawnClass<wqConsole>({{"translate", "1"}, {"noHawkTarget", "1"}});
    console->ProcessEvent(&EV_WqHawkaction, static_cast<zkEntity*>(nullptr), 0);
    RunUntil(gameLocal.time + 2000);
    EXPECT_NE(console->thinkFlags & wqConsole::THINK_TRANSLATION, 0);
    EXPECT_EQ(console->GetTranslationState(), wqConsole::TRANSLATION_TO_ONE);
}

// The squawking definition is chosen when the first GUI is interactive and "noHawkSquawk" is "0".
// Either a GUI that is not interactive or a "1" in that key gives the plain perch. "bindPerchSpot"
// separately decides whether the perch is bound to the console.
TEST_F(Consoles, ThePerchSpawnsBesideTheConsoleTargetingIt) {
    struct Case {
        const char* noHawkSquawk;
        bool interactive;
        const char* bindPerchSpot;
        const char* expectedDef;
        bool bound;
    };
    const Case cases[] = {
        {"0", false, "0", "console_perch", false},
        {"0", true, "1", "console_perch_squawk", true},
        {"1", true, "0", "console_perch", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        // Each case needs its own name, because the perch carries the console's name in its
        // "target" key and the consoles of earlier cases are still in the game.
        const std::string name = "perched" + std::to_string(index++);
        auto* console = SpawnClass<wqConsole>({{"name", name.c_str()}, {"gui", "guis/a.gui"}, {"origin", "100 0 0"},
                                               {"angle", "90"}, {"def_perch", "console_perch"},
                                               {"def_perchSquawk", "console_perch_squawk"},
                                               {"noHawkSquawk", c.noHawkSquawk}, {"offset_perch", "10 0 24"},
                                               {"offset_perchyaw", "45"}, {"bindPerchSpot", c.bindPerchSpot}});
        // This has to be set between the spawn and the first frame. The perch is made in that
        // frame, and the choice of its definition depends on the flag as it stands then.
        Gui(console)->interactive = c.interactive;
        Frame();
        zkEntity* perch = console->GetPerch();
        ASSERT_NE(perch, nullptr);
        EXPECT_STREQ(perch->spawnArgs.GetString("classname"), c.expectedDef);
        EXPECT_STREQ(perch->spawnArgs.GetString("target"), name.c_str());
        // The console stands at 100 0 0 and faces yaw 90, so its forward axis is +y. The offset 10
        // 0 24 therefore moves the perch to 100 10 24, and its yaw is 90 + 45 = 135.
        const zkVec3 origin = perch->GetPhysics()->GetOrigin();
        EXPECT_NEAR(origin.x, 100.0f, 0.01f) << "the offset's x runs along the console's forward axis";
        EXPECT_NEAR(origin.y, 10.0f, 0.01f);
        EXPECT_NEAR(origin.z, 24.0f, 0.01f);
        EXPECT_NEAR(perch->GetPhysics()->GetAxis().ToAngles().yaw, 135.0f, 0.1f);
        EXPECT_EQ(perch->GetBindMaster() == console, c.bound);
    }
}

TEST_F(Consoles, AnyGuiCommandSilencesTheBirdsPerch) {
    // The second word has no handler, so the perch must fall silent because a command arrived, not
    // because one was understood.
    const char* commands[] = {"setfont big", "word_no_handler_takes"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        auto* console = SpawnClass<wqConsole>(
            {{"name", NextName("squawker")}, {"gui", "guis/a.gui"}, {"def_perch", "console_hawk_perch"}});
        Frame();
        zkEntity* perch = console->GetPerch();
        // The type is checked before the cast below, since "def_perch" may name any class and
        // GetPerch returns a plain entity.
        ASSERT_TRUE(perch != nullptr && perch->IsType(wqHawkTarget::Type));
        auto* target = static_cast<wqHawkTarget*>(perch);
        ASSERT_TRUE(target->ShouldSquawk());
        GuiCommand(console, "");
        EXPECT_TRUE(target->ShouldSquawk()) << "no command, no change";
        GuiCommand(console, command);
        EXPECT_FALSE(target->ShouldSquawk());
    }
}

// A script may remove the perch on its own; the console then has none to silence, in play or in a save.
TEST_F(Consoles, APerchRemovedOnItsOwnLeavesTheConsoleWithoutOne) {
    auto* console =
        SpawnClass<wqConsole>({{"name", "orphaned"}, {"gui", "guis/a.gui"}, {"def_perch", "console_hawk_perch"}});
    Frame();
    ASSERT_NE(console->GetPerch(), nullptr);
    // The perch is deleted directly, without telling the console. GetPerch must then give null
    // rather than the old address, and the later command and save must both cope with that.
    delete console->GetPerch();
    EXPECT_EQ(console->GetPerch(), nullptr);
    GuiCommand(console, "setfont big");
    Frame();
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    // The console is looked up again by name because the load builds its entities anew. The
    // pointer from before the load is not used after this point.
    auto* restored = static_cast<wqConsole*>(gameLocal.FindEntity("orphaned"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetPerch(), nullptr);
    GuiCommand(restored, "setfont big");
    Frame();
}

// The perch is created in the first frame, not at spawn, so SpawnClass succeeds for "bare" and the
// error comes out of Frame.
TEST_F(Consoles, PerchingWithoutADefinitionIsAGameErrorAndNoHawkTargetSkipsIt) {
    SpawnClass<wqConsole>({{"name", "bare"}});
    try {
        Frame();
        FAIL() << "no game error";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("Need def_perch key on bare"), std::string::npos) << error.error;
    }
    auto* skipped = SpawnClass<wqConsole>({{"name", "skipped"}, {"noHawkTarget", "1"}});
    // This frame runs in the same game as the failed one, so it would also throw if the first
    // console raised its error a second time.
    EXPECT_NO_THROW(Frame());
    EXPECT_EQ(skipped->GetPerch(), nullptr);
}

TEST_F(Consoles, AMonsterUseFiresItsFirstTriggerInsideTheUseAndEndsAfterIt) {
    // The trigger wait of 5 s is longer than the use of 3 s, so left alone the trigger would come
    // after the use had ended. It is brought forward to 3000 - 32 = 2968 ms, and it fires in the
    // first frame past that time.
    wqConsole* console = SpawnConsole({{"ai_can_use", "1"}, {"ai_use_trigger_wait", "5"}, {"ai_use_time", "3"}});
    zkEntity* monster = SpawnUser("grunt");
    ASSERT_TRUE(console->CanUseConsole(monster));
    console->BeginAIUse(monster);
    const int start = gameLocal.time;
    EXPECT_EQ(console->GetAIUser(), monster);
    // The time limit makes a trigger that does not come fail the next assertion instead of looping
    // forever.
    while (Gui(console)->EventCount("AIUse") == 0 && gameLocal.time < start + 5000) {
        Frame();
    }
    ASSERT_EQ(Gui(console)->EventCount("AIUse"), 1);
    const int firstTrigger = Gui(console)->events.back().second - start;
    EXPECT_GT(firstTrigger, 2968);
    EXPECT_LE(firstTrigger, 2968 + 16) << "the trigger wait is pulled to 32 ms before the use's end";
    EXPECT_EQ(Gui(console, 1)->EventCount("AIUse"), 1) << "every GUI runs AIUse";
    RunUntil(start + 3100);
    EXPECT_EQ(console->GetAIUser(), nullptr);
    EXPECT_EQ(console->GetAIUseCount(), 1);
    EXPECT_EQ(console->thinkFlags & wqConsole::THINK_AI_USE, 0);
}

TEST_F(Consoles, RetriggersRepeatDuringOneUse) {
    // With no "ai_use_trigger_wait" the first trigger comes at once. Each wait must be exceeded,
    // so with 16 ms frames the gaps are 512 ms: triggers fall near 0, 512, 1024 and 1536 ms, and a
    // fifth near 2048 would come after the 2000 ms use.
    wqConsole* console = SpawnConsole({{"ai_can_use", "1"}, {"ai_use_time", "2"}, {"ai_use_retrigger_wait", "0.5"}});
    zkEntity* monster = SpawnUser("grunt");
    console->BeginAIUse(monster);
    const int start = gameLocal.time;
    RunUntil(start + 2100);
    const ConsoleGui* gui = Gui(console);
    ASSERT_EQ(gui->EventCount("AIUse"), 4) << "at once, then after each half second of the two";
    for (size_t i = 1; i < gui->events.size(); i++) {
        // Other GUI events may lie between two triggers, so a gap is measured just where two
        // "AIUse" entries are neighbours.
        if (gui->events[i].first == "AIUse" && gui->events[i - 1].first == "AIUse") {
            EXPECT_GT(gui->events[i].second - gui->events[i - 1].second, 500);
            EXPECT_LE(gui->events[i].second - gui->events[i - 1].second, 500 + 16);
        }
    }
}

TEST_F(Consoles, UsesAreLimitedAndOneMonsterAtATimeIsServed) {
    wqConsole* console = SpawnConsole({{"ai_can_use", "1"}, {"ai_use_time", "1"}, {"ai_max_uses", "2"},
                                       {"ai_reuse_wait", "0.5"}});
    zkEntity* first = SpawnUser("first");
    zkEntity* second = SpawnUser("second");
    zkEntity* unwilling = SpawnUser("unwilling", "0");
    EXPECT_FALSE(console->CanUseConsole(unwilling));
    // The flag is raised by hand so that its clearing after the second use can be put down to the
    // console.
    console->entityFlags.refreshReactions = true;

    console->BeginAIUse(first);
    const int start = gameLocal.time;
    Frame();
    EXPECT_FALSE(console->CanUseConsole(second)) << "one monster at a time";
    EXPECT_TRUE(console->CanUseConsole(first)) << "the user itself may ask again";
    console->BeginAIUse(second);
    EXPECT_EQ(console->GetAIUser(), first) << "a running use is left unchanged";
    RunUntil(start + 1100);
    EXPECT_EQ(console->GetAIUseCount(), 1);
    EXPECT_FALSE(console->CanUseConsole(second)) << "the reuse wait holds";
    // The reuse wait of 500 ms runs from the end of the first use at about 1000 ms. This brings
    // the clock to about 1600 ms after the start, past both together.
    RunUntil(gameLocal.time + 500);
    ASSERT_TRUE(console->CanUseConsole(second));
    EXPECT_TRUE(console->entityFlags.refreshReactions);
    console->BeginAIUse(second);
    RunUntil(gameLocal.time + 1100);
    EXPECT_EQ(console->GetAIUseCount(), 2);
    EXPECT_FALSE(console->entityFlags.refreshReactions) << "the last allowed use ends the console's offer";
    // Another 1000 ms is twice the reuse wait, so the refusals that follow come from "ai_max_uses"
    // and not from the wait.
    RunUntil(gameLocal.time + 1000);
    EXPECT_FALSE(console->CanUseConsole(first));
    EXPECT_FALSE(console->CanUseConsole(second));
}

TEST_F(Consoles, AConsoleMonstersMayNotUseRefusesEveryone) {
    // "ai_can_use" is left out, so the default is to refuse. A null monster gets the same answer
    // and need not be ruled out by the caller.
    wqConsole* console = SpawnConsole();
    EXPECT_FALSE(console->CanUseConsole(SpawnUser("grunt")));
    EXPECT_FALSE(console->CanUseConsole(nullptr));
}

// The handler takes "setfont" in any letter case and puts "fonts\" before the name. It stops at a
// semicolon, which stays for the next command. A bare "setfont" still counts as handled but sets
// no font, and a leading semicolon is used up even though the call returns false.
TEST_F(Consoles, SetfontReachesTheFirstGuiAndOtherWordsArePutBack) {
    wqConsole* console = SpawnConsole();
    struct Case {
        const char* text;
        bool handled;
        const char* nextWord;  // what the lexer reads after the call, "" for nothing
        std::vector<std::string> fonts;
    };
    const Case cases[] = {
        {"setfont arial", true, "", {"fonts\\arial"}},
        {"SETFONT mono ; next", true, ";", {"fonts\\mono"}},
        {"setfont", true, "", {}},
        {"nexttrack", false, "nexttrack", {}},
        {"; later", false, "later", {}},
        {"", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases share one console, so the fonts of the case before must go first.
        Gui(console)->fontPaths.clear();
        zkLexer lexer;
        lexer.LoadMemory(c.text, static_cast<int>(std::strlen(c.text)), "case", 1);
        EXPECT_EQ(console->HandleSingleGuiCommand(nullptr, &lexer), c.handled);
        zkToken next;
        EXPECT_EQ(lexer.ReadToken(&next) ? std::string(next.text.c_str()) : std::string(), c.nextWord);
        EXPECT_EQ(Gui(console)->fontPaths, c.fonts);
        EXPECT_TRUE(Gui(console, 1)->fontPaths.empty()) << "only the first GUI takes the font";
    }
}

// The flag falls when "ai_player_use_disable_msgs" is "1" and no monster is at the console. No
// frame runs between the monster's start and the player's command, so the 10 s use is certainly
// still going in the third case.
TEST_F(Consoles, ThePlayersUseClearsTheReactionFlagOnlyWhenAskedAndNoMonsterUsesIt) {
    struct Case {
        const char* disable;
        bool monsterUsing;
        bool refreshAfter;
    };
    for (const Case& c : {Case{"0", false, true}, Case{"1", false, false}, Case{"1", true, true}}) {
        wqConsole* console = SpawnConsole({{"ai_player_use_disable_msgs", c.disable}, {"ai_can_use", "1"},
                                           {"ai_use_time", "10"}});
        console->entityFlags.refreshReactions = true;
        if (c.monsterUsing) {
            console->BeginAIUse(SpawnUser("grunt"));
        }
        GuiCommand(console, "activate");
        EXPECT_EQ(console->entityFlags.refreshReactions, c.refreshAfter) << c.disable << " " << c.monsterUsing;
    }
}

// Damage, the "damaged" state and the "Death" event change with either setting. The key
// "ai_damage_disable_msgs" governs the reaction flag alone.
TEST_F(Consoles, KillingTheConsoleTellsItsGuis) {
    for (const char* disable : {"0", "1"}) {
        wqConsole* console = SpawnConsole({{"ai_damage_disable_msgs", disable}});
        EXPECT_TRUE(console->entityFlags.takedamage);
        console->entityFlags.refreshReactions = true;
        console->Killed(nullptr, nullptr, 10, zkVec3(1.0f, 0.0f, 0.0f), 0);
        EXPECT_FALSE(console->entityFlags.takedamage);
        EXPECT_EQ(console->entityFlags.refreshReactions, std::string(disable) == "0");
        for (int slot = 0; slot < 3; slot++) {
            EXPECT_TRUE(Gui(console, slot)->bools["damaged"]);
            EXPECT_EQ(Gui(console, slot)->EventCount("Death"), 1);
        }
    }
    EXPECT_FALSE(SpawnConsole({{"noDamage", "1"}})->entityFlags.takedamage);
}

// Whether the value is one of the game generator's draws between the two seeds.
bool IsDrawBetween(float value, unsigned int seedBefore, unsigned int seedAfter) {
    // The generator is stepped from the first seed until it meets the second, trying the low 15
    // bits of each seed as a fraction below 1. From seed 1 the next is 69070, whose low bits are
    // 3534, giving 3534 / 32768, about 0.108. Equal seeds mean no draw and give false. The exact
    // float comparison is sound because these fractions fit a float without rounding, and the
    // unsigned arithmetic wraps by definition.
    for (unsigned int seed = seedBefore; seed != seedAfter;) {
        seed = seed * 69069u + 1u;
        if (static_cast<float>(seed & 0x7fffu) / 32768.0f == value) {
            return true;
        }
    }
    return false;
}

TEST_F(Consoles, RandIsADrawOfTheGamesGeneratorEachFrame) {
    wqConsole* console = SpawnConsole({{"usesRand", "1"}});
    std::vector<float> values;
    for (int frame = 0; frame < 4; frame++) {
        // The seed is noted before each frame because other code may draw in the same frame. The
        // value has to be among that frame's draws, not necessarily the last one.
        const unsigned int before = gameLocal.random;
        Frame();
        ASSERT_EQ(Gui(console, 2)->floats.count("rand"), 1u);
        values.push_back(Gui(console, 2)->floats["rand"]);
        EXPECT_TRUE(IsDrawBetween(values.back(), before, gameLocal.random)) << values.back();
        // The first and third GUIs hold the same number, so the console draws once per frame and
        // shares the result.
        EXPECT_FLOAT_EQ(Gui(console)->floats["rand"], values.back());
    }
    EXPECT_NE(values[0], values[1]);
    EXPECT_FALSE(SpawnConsole()->thinkFlags & THINK_GENERAL) << "a console without rand or time events rests";
}

TEST_F(Consoles, TimeEventsAlwaysRunTheCommandsTheGuisReturn) {
    wqConsole* console = SpawnConsole({{"timeEventsAlways", "1"}, {"target", "door"}});
    SpawnTarget("door");
    console->CollectTargets();
    // The command waits in the second GUI, which shows that commands from GUIs after the first are
    // run as well. It is used up by the first frame, so the second frame fires nothing more.
    Gui(console, 1)->queuedCommands = "activate";
    Frame();
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"door by panel"}));
    Frame();
    EXPECT_EQ(mapLogicActivations.size(), 1u);
}

TEST_F(Consoles, GuiEventRunsTheNamedEventOnEveryGui) {
    wqConsole* console = SpawnConsole();
    console->ProcessEvent(&EV_WqGuiEvent, "flash");
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_EQ(Gui(console, slot)->EventCount("flash"), 1);
    }
}

TEST_F(Consoles, BecomingNonSolidClearsContentsAndClipMask) {
    wqConsole* console = SpawnConsole();
    GiveBox(console, zkBounds(zkVec3(-8.0f, -8.0f, 0.0f), zkVec3(8.0f, 8.0f, 16.0f)), 1);
    // The mask is given a value first, so that the zero checked below is the work of the event.
    console->GetPhysics()->SetClipMask(1);
    console->ProcessEvent(&EV_BecomeNonSolid);
    EXPECT_EQ(console->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(console->GetPhysics()->GetClipMask(), 0);
}

TEST_F(Consoles, ASavedConsoleKeepsItsFadeAndMonsterUseAndPlaysOn) {
    wqConsole* console = SpawnConsole({{"translate", "1"}, {"ai_can_use", "1"}, {"ai_use_time", "2"},
                                       {"ai_use_trigger_wait", "1"}});
    console->ProcessEvent(&EV_WqHawkaction, static_cast<zkEntity*>(nullptr), 0);
    console->BeginAIUse(SpawnUser("grunt"));
    // The save falls 300 ms in, with the fade near 0.3 and the trigger due at 1000 ms. Another
    // 1000 ms after the load completes the fade and passes the trigger but not the 2000 ms use,
    // which ends in the last stretch.
    RunUntil(gameLocal.time + 300);
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    auto* restored = static_cast<wqConsole*>(gameLocal.FindEntity("panel"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetTranslationState(), wqConsole::TRANSLATION_TO_ONE);
    ASSERT_NE(restored->GetAIUser(), nullptr);
    EXPECT_STREQ(restored->GetAIUser()->GetName(), "grunt");
    const int resumed = gameLocal.time;
    RunUntil(resumed + 1000);
    ASSERT_NE(Gui(restored), nullptr);
    EXPECT_FLOAT_EQ(Gui(restored)->floats["translationAlpha"], 1.0f);
    EXPECT_EQ(restored->GetTranslationState(), wqConsole::TRANSLATION_AT_ONE);
    EXPECT_EQ(Gui(restored)->EventCount("AIUse"), 1) << "the restored use fires its trigger";
    RunUntil(resumed + 2000);
    EXPECT_EQ(restored->GetAIUseCount(), 1);
}

TEST_F(Consoles, SavedMonsterUseWaitsAtTheIntLimitHoldTheConsoleInsteadOfWrappingRound) {
    // The three lengths are all different, so each can be told from the others among the bytes of
    // a save.
    constexpr int REUSE_MS = 750;
    constexpr int USE_MS = 1250;
    constexpr int TRIGGER_MS = 250;
    constexpr int FOREVER = std::numeric_limits<int>::max();
    wqConsole* console = SpawnConsole({{"ai_can_use", "1"}, {"ai_reuse_wait", "0.75"}, {"ai_use_time", "1.25"},
                                       {"ai_use_trigger_wait", "0.25"}});
    zkEntity* monster = SpawnUser("grunt");
    console->BeginAIUse(monster);
    RunUntil(gameLocal.time + USE_MS + 100);
    ASSERT_EQ(console->GetAIUseCount(), 1);
    // A finished use: the reuse wait is added to the time it ended.
    const std::string finished = Save();
    RunUntil(gameLocal.time + REUSE_MS + 100);
    ASSERT_TRUE(console->CanUseConsole(monster));
    console->BeginAIUse(monster);
    RunUntil(gameLocal.time + TRIGGER_MS + 100);
    ASSERT_EQ(console->GetAIUser(), monster);
    // A use running: its length is added to the time it started.
    const std::string running = Save();

    // The 750 ms wait becomes the largest int. A use that ended at 1360 would give 1360 +
    // 2147483647, which wraps to -2147482289 in 32 bits, a time long past, and the console would
    // wrongly accept the monster.
    ASSERT_EQ(LoadError(Patched(finished, REUSE_MS, LittleEndian(USE_MS), FOREVER)), "");
    Frame();
    auto* waiting = static_cast<wqConsole*>(gameLocal.FindEntity("panel"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->CanUseConsole(gameLocal.FindEntity("grunt"))) << "the reuse wait holds";

    ASSERT_EQ(LoadError(Patched(running, USE_MS, LittleEndian(TRIGGER_MS), FOREVER)), "");
    const int loaded = gameLocal.time;
    // The use had already run about 350 ms when it was saved, so another 1250 ms would have ended
    // it at its old length. The count stays at 1 because a use is counted when it finishes, not
    // when it begins.
    RunUntil(loaded + USE_MS);
    auto* busy = static_cast<wqConsole*>(gameLocal.FindEntity("panel"));
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(busy->GetAIUser(), nullptr) << "the use goes on";
    EXPECT_STREQ(busy->GetAIUser()->GetName(), "grunt");
    EXPECT_EQ(busy->GetAIUseCount(), 1);
}

}  // namespace
