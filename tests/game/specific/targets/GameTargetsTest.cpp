// The game's targets: each relay's effect on its targets or its activator,
// the timed ones (pattern, subtitle, earthquake) over frames, the guarded
// ones (autosave title and arguments, the level end's map name), and the
// targets that keep state through a save.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "framework/CmdSystem.h"
#include "game/GameCVars.h"
#include "game/movers/Door.h"
#include "game/world/Light.h"
#include "game/world/Trigger.h"
#include "game/physics/Physics.h"
#include "renderer/material/Material.h"
#include "game/script/ScriptTypes.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/targets/GameTargets.h"
#include "tests/game/specific/targets/TargetsFixture.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

using targetstest::GuiFiles;
using targetstest::TargetsTest;

class GameTargets : public TargetsTest {};

// Keeps each command buffered as arguments, one word per argument.
class ArgsRecorder : public FakeCmdSystem {
public:
    // One entry per command. Word 0 is the command's own name, so a savegame with its title makes
    // an entry of two words.
    std::vector<std::vector<std::string>> commands;

    // Only the argument form is caught here, and each word is copied into a string so that it
    // outlives args. Commands sent as text don't reach this list, which lets the autosave test
    // tell the two forms apart.
    void BufferCommandArgs(zkCmdExecution, const zkCmdArgs& args) override {
        std::vector<std::string> words;
        for (int i = 0; i < args.Argc(); i++) {
            words.emplace_back(args.Argv(i));
        }
        commands.push_back(words);
    }
};

// Each character of the pattern takes one step, counted from the activation: an x fires the
// targets when its step comes due and an o lets the step pass. In "oox" at 0.25 s the x has index
// 2, so it fires at 2 * 250 = 500 ms. In "xqx" the q ends the run with a warning, so the x after
// it, due at 1000 ms, never fires.
TEST_F(GameTargets, APatternFiresOnEachXAndStopsAtAStrangeCharacter) {
    const struct {
        const char* pattern;
        const char* step;
        // Expected firing times in milliseconds after the activation, in order. The number of
        // entries is checked too, so an extra firing fails the case.
        std::vector<int> offsets;
        bool warns;
    } cases[] = {
        {"xxo", "0.5", {0, 500}, false},
        {"xqx", "0.5", {0}, true},
        {"oox", "0.25", {500}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The activation log is shared by all cases. The scan below starts from index 0, so
        // entries left by an earlier case would be counted as firings of this one.
        mapLogicActivations.clear();
        SpawnTarget("beat");
        auto* relay = SpawnClass<wqTarget_PatternRelay>({{"target", "beat"}, {"pattern", c.pattern}, {"timestep", c.step}});
        Frame();
        // Taken after the spawn and its frame, so only warnings raised by the activation and the
        // steps after it are counted.
        const size_t mark = TestHost().common.warnings.size();
        const int start = gameLocal.time;
        Activate(relay);
        std::vector<int> offsets;
        size_t seen = 0;
        // The window spans three steps of 0.5 s, the longest run in the table. It goes on after
        // the last expected firing, so an x that should have been cut off would still be seen.
        while (gameLocal.time <= start + 1500) {
            Frame();
            // Reads only the entries added during the frame just run and stamps them with that
            // frame's time. The log itself isn't asked for a time, hence the tolerance of one
            // frame below.
            for (; seen < mapLogicActivations.size(); seen++) {
                offsets.push_back(gameLocal.time - start);
            }
        }
        // Frames are 16 ms apart; an activation lands in the frame its time falls in.
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (size_t i = 0; i < offsets.size(); i++) {
            EXPECT_NEAR(offsets[i], c.offsets[i], 16) << i;
        }
        const std::vector<std::string> warnings = WarningsSince(mark);
        EXPECT_EQ(!warnings.empty(), c.warns);
        if (c.warns) {
            EXPECT_NE(warnings[0].find("unrecognized pattern character: q"), std::string::npos) << warnings[0];
        }
        // The removal is posted, so the frame after it is needed to carry it out. The next case
        // spawns its own "beat" and must not meet this one under the same name.
        gameLocal.FindEntity("beat")->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(GameTargets, ASkinTargetTogglesItsTargetsBackToTheirDefaultLook) {
    // Registers the skin with the test's declarations before anything looks it up. Without it the
    // search below would have no such skin to find, and the later comparisons would have no
    // pointer to compare with.
    animDecls.skins["skins/rusty"] = 1;
    RecordingTarget* plain = SpawnTarget("plain");
    auto* skin = SpawnClass<wqTarget_SetSkin>({{"target", "plain"}, {"skinName", "skins/rusty"}});
    // Tests that give a relay a target key run a frame between spawning and activating. Relays
    // without targets, such as the subtitle, are activated straight away.
    Frame();
    const zkDeclSkin* rusty = declManager->FindSkin("skins/rusty", false);
    ASSERT_NE(rusty, nullptr);
    Activate(skin);
    EXPECT_EQ(plain->GetSkin(), rusty);
    Activate(skin);
    EXPECT_EQ(plain->GetSkin(), nullptr) << "the second activation returns the default look";
    Activate(skin);
    EXPECT_EQ(plain->GetSkin(), rusty);
}

// With toggle set, a parameter of exactly 0 or 1 flips after each use. The flipped value is
// written back to the relay's own spawn key, which so holds what the next activation will apply.
TEST_F(GameTargets, LightParametersToggleBetweenZeroAndOneAndColourEveryTarget) {
    auto* light = SpawnClass<zkLight>({{"name", "parm_lamp"}, {"light_radius", "64 64 64"}});
    RecordingTarget* plain = SpawnTarget("plain");
    auto* parms = SpawnClass<wqTarget_SetLightParm>({{"target", "parm_lamp"},
                                                     {"target1", "plain"},
                                                     {"_color", "0.5 0.25 1"},
                                                     {"toggle", "1"},
                                                     {"shaderParm3", "1"},
                                                     {"shaderParm12", "0.5"},
                                                     {"shaderParm13", "1"}});
    Frame();
    std::vector<float> seen;
    for (int i = 0; i < 3; i++) {
        Activate(parms);
        seen.push_back(light->GetLightParms().materialParms[3]);
        EXPECT_EQ(light->GetLightParms().materialParms[12], 0.5f) << "a value other than 0 or 1 never flips";
    }
    // Traced through the key: it starts at 1, so the light gets 1 and the key becomes 0; then the
    // light gets 0 and the key becomes 1; then the light gets 1 and the key ends at 0. That last
    // write is what the string check below reads.
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 0.0f, 1.0f}));
    EXPECT_STREQ(parms->spawnArgs.GetString("shaderParm3"), "0.000000");
    zkVec4 colour;
    plain->GetColor4(colour);
    EXPECT_EQ(zkVec3(colour.x, colour.y, colour.z), zkVec3(0.5f, 0.25f, 1.0f)) << "every target takes the colour";
    EXPECT_EQ(plain->renderEntity.materialParms[3], 1.0f) << "only lights take the parameters";
}

// Centring overrides xpos: the key says 120, yet the HUD gets 0, while ypos passes through
// unchanged. A second activation while the text is up must push back the pending removal, not add
// another one.
TEST_F(GameTargets, ASubtitleCentresAtZeroAndASecondOneKeepsItUpForItsFullDuration) {
    auto* subtitle = SpawnClass<wqTarget_Subtitle>({{"xpos", "120"}, {"ypos", "300"}, {"centered", "1"},
                                                    {"text_subtitle", "The hatch is sealed"}, {"duration", "1"}});
    const int first = gameLocal.time;
    Activate(subtitle);
    EXPECT_EQ(hud.ints["subtitlex"], 0);
    EXPECT_EQ(hud.ints["subtitley"], 300);
    EXPECT_EQ(hud.ints["subtitlecentered"], 1);
    EXPECT_EQ(hud.strings["subtitletext"], "The hatch is sealed");
    EXPECT_EQ(hud.events, (std::vector<std::string>{"DisplaySubtitle"}));
    // Well inside the first second, so the first removal, due at 1000 ms, is still pending when
    // the second activation comes. The new one is due at about 1600 ms.
    RunUntil(first + 600);
    const int second = gameLocal.time;
    Activate(subtitle);
    // Past the first deadline but before the second. The two events at this point are the two
    // DisplaySubtitle calls; a third would mean that the old removal still ran.
    RunUntil(first + 1100);
    EXPECT_EQ(hud.events.size(), 2u) << "the first duration no longer ends it";
    // The duration of 1000 ms plus one 16 ms frame, since the removal can only run in the frame
    // that reaches its time.
    RunUntil(second + 1016);
    ASSERT_EQ(hud.events.size(), 3u);
    EXPECT_EQ(hud.events[2], "RemoveSubtitle");

    auto* offCentre = SpawnClass<wqTarget_Subtitle>({{"xpos", "120"}, {"centered", "0"}});
    Activate(offCentre);
    EXPECT_EQ(hud.ints["subtitlex"], 120);
}

// The relay's own locked value is what an unlocked door receives; a locked door gets 0 whatever
// its former value was. With 2, the open door goes from 0 to 2 and the shut one from 1 to 0 in the
// same activation.
TEST_F(GameTargets, ALockTargetSwapsEachDoorsStateAndLockedZeroOnlyUnlocks) {
    auto door = [this](const char* name, const char* locked) {
        return SpawnClass<zkDoor>({{"name", name}, {"locked", locked}, {"mins", "-31 -3 0"}, {"maxs", "31 3 62"},
                                   {"time", "1"}, {"neverDormant", "1"}});
    };
    zkDoor* open = door("open_door", "0");
    zkDoor* shut = door("shut_door", "1");
    RecordingTarget* other = SpawnTarget("other");
    auto* swap = SpawnClass<wqTarget_LockDoor>({{"target", "open_door"}, {"target1", "shut_door"}, {"target2", "other"},
                                                {"locked", "2"}});
    // Starts from the state the swap leaves behind: the first use finds the door at 2 and unlocks
    // it, the second finds it at 0. A plain swap would lock it again at that point, but the value
    // it has to give is 0.
    auto* unlockOnly = SpawnClass<wqTarget_LockDoor>({{"target", "open_door"}, {"locked", "0"}});
    Frame();
    Activate(swap);
    EXPECT_EQ(open->IsLocked(), 2);
    EXPECT_EQ(shut->IsLocked(), 0);
    // The third target isn't a door. The relay must pass it by without leaving a locked key in its
    // spawn arguments.
    EXPECT_EQ(other->spawnArgs.FindKey("locked"), nullptr);
    Activate(unlockOnly);
    EXPECT_EQ(open->IsLocked(), 0);
    Activate(unlockOnly);
    EXPECT_EQ(open->IsLocked(), 0) << "a lock value of 0 never locks";
}

// The relays for visibility and reactions act within the activation, so their effects are checked
// at once. Those that switch a trigger post an event, and the contents change only when the events
// are serviced.
TEST_F(GameTargets, SimpleRelaysShowHideSwitchReactionsAndTriggers) {
    RecordingTarget* a = SpawnTarget("a");
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"name", "t"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    auto* hide = SpawnClass<wqTarget_Hide>({{"target", "a"}});
    // No entity is named "missing". The first target must still be shown.
    auto* show = SpawnClass<wqTarget_Show>({{"target", "a"}, {"target1", "missing"}});
    auto* on = SpawnClass<wqTarget_EnableReactions>({{"target", "a"}});
    auto* off = SpawnClass<wqTarget_DisableReactions>({{"target", "a"}});
    auto* disable = SpawnClass<wqTarget_Disable>({{"target", "t"}});
    auto* enable = SpawnClass<wqTarget_Enable>({{"target", "t"}});
    Frame();
    Activate(hide);
    EXPECT_TRUE(a->IsHidden());
    Activate(show);
    EXPECT_FALSE(a->IsHidden()) << "a missing target is skipped";
    Activate(on);
    EXPECT_TRUE(a->entityFlags.refreshReactions);
    Activate(off);
    EXPECT_FALSE(a->entityFlags.refreshReactions);

    Activate(disable);
    EXPECT_NE(trigger->GetPhysics()->GetContents(), 0) << "the switch is posted, not run at once";
    // Runs the posted switch without a whole frame, so nothing else in the world gets to think
    // between the two contents checks.
    zkEvent::ServiceEvents();
    EXPECT_EQ(trigger->GetPhysics()->GetContents(), 0);
    Activate(enable);
    zkEvent::ServiceEvents();
    EXPECT_EQ(trigger->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
}

TEST_F(GameTargets, TheOverlayGuiTogglesOnTheLocalPlayer) {
    GuiFiles guis;
    auto* show = SpawnClass<wqTarget_DisplayGui>({{"gui_overlay", "guis/briefing.gui"}});
    Activate(show);
    ASSERT_NE(player->overlayGui, nullptr);
    EXPECT_EQ(player->overlayGui, guis.Gui("guis/briefing.gui"));
    Activate(show);
    EXPECT_EQ(player->overlayGui, nullptr) << "a second activation removes it";
    // The overlay is already gone here, so this checks that a relay without a GUI name doesn't
    // bring one up.
    Activate(SpawnClass<wqTarget_DisplayGui>({}));
    EXPECT_EQ(player->overlayGui, nullptr) << "without a name nothing is shown";
}

// The title comes from the language string #str_00838, used as a format, and the name from
// text_savename. A format with a second placeholder, a placeholder other than %s or a lone percent
// sign is dropped with a warning and the name alone becomes the title. An empty name also warns,
// but the format is still used: "Checkpoint: %s" gives "Checkpoint: ".
TEST_F(GameTargets, TheAutosaveTitleIsOneArgumentAndAnUnusableFormatIsNotUsed) {
    const struct {
        const char* format;
        const char* name;
        std::vector<std::string> words;
        bool warns;
    } cases[] = {
        {"Checkpoint: %s", "Hangar", {"savegame", "Checkpoint: Hangar"}, false},
        {"Checkpoint: %s", "x\"; quit; \"", {"savegame", "Checkpoint: x\"; quit; \""}, false},
        {"%s at %s", "Hangar", {"savegame", "Hangar"}, true},
        {"%d saves", "Hangar", {"savegame", "Hangar"}, true},
        {"Checkpoint: %s", "", {"savegame", "Checkpoint: "}, true},
        // Read as printf reads it: "%%" is a percent sign, and a format without "%s" leaves the name out.
        {"100%% sure: %s", "Hangar", {"savegame", "100% sure: Hangar"}, false},
        {"Autosave", "Hangar", {"savegame", "Autosave"}, false},
        {"Checkpoint %", "Hangar", {"savegame", "Hangar"}, true},
        // A language without the string has no title to give.
        {nullptr, "Hangar", {"savegame", "Hangar"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format != nullptr ? c.format : "(none)") + " / " + c.name);
        // For the case without a format the entry is empty, so the file still loads as a valid
        // dictionary that merely lacks the string.
        const std::string entry = c.format != nullptr ? std::string("\"#str_00838\" \"") + c.format + "\"" : "";
        TestHost().fileSystem.AddFile("strings/autosave.lang", "{ " + entry + " }");
        zkLangDict language;
        ASSERT_TRUE(language.Load("strings/autosave.lang"));
        // The global now points at a local of this loop pass, as cmdSystem does below. Both must
        // be put back before the pass ends, or they would point at destroyed objects.
        TestHost().common.languageDict = &language;
        ArgsRecorder recorder;
        zkCmdSystem* bound = cmdSystem;
        cmdSystem = &recorder;
        auto* save = SpawnClass<wqTarget_Autosave>({});
        // Set after the spawn, so the expected titles come out only if the relay reads the name
        // when it is activated.
        save->spawnArgs.Set("text_savename", c.name);
        const size_t mark = TestHost().common.warnings.size();
        Activate(save);
        // Both globals are restored ahead of the checks because a failing ASSERT returns from the
        // test at once and would skip anything placed after it.
        TestHost().common.languageDict = nullptr;
        cmdSystem = bound;
        ASSERT_EQ(recorder.commands.size(), 1u);
        // Comparing whole words shows that the title stays a single argument: spaces, quotes and
        // semicolons in the name neither split it nor start another command.
        EXPECT_EQ(recorder.commands[0], c.words);
        EXPECT_EQ(!WarningsSince(mark).empty(), c.warns);
        EXPECT_TRUE(recorder.buffered.empty()) << "no command text is built from the name";
    }
}

// A map may lie in a sub-folder, as the map command finds maps/<folder>/<name>.map; its loading
// GUI is named after the map alone.
TEST_F(GameTargets, TheLevelEndPreparesTheMapsGuiAndRefusesANameThatIsNotAPlainMap) {
    GuiFiles guis;
    // Lists the one map GUI that exists for this test. Maps named hangar get it, in a folder or
    // not, while deck and level2 have none and fall back to the shared loading.gui.
    guis.files = {"guis/map/hangar.gui"};
    const struct {
        const char* nextMap;
        const char* gui;
        const char* command;
    } cases[] = {
        {"hangar", "guis/map/hangar.gui", "map hangar"},
        {"deck", "guis/map/loading.gui", "map deck"},
        {"game/level2", "guis/map/loading.gui", "map game/level2"},
        {"game/hangar", "guis/map/hangar.gui", "map game/hangar"},
        {"deck; quit", nullptr, "unchanged"},
        {"game/../deck", nullptr, "unchanged"},
        {"../deck", nullptr, "unchanged"},
        {"/deck", nullptr, "unchanged"},
        {"game//deck", nullptr, "unchanged"},
        {"game/", nullptr, "unchanged"},
        {"game\\deck", nullptr, "unchanged"},
        {"", nullptr, "unchanged"},
        {"\"deck\"", nullptr, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nextMap);
        guis.guis.clear();
        // A marker that no accepted name produces. If it is still there after the activation, the
        // refused name has left the pending command alone.
        gameLocal.pendingSessionCommand = "unchanged";
        Activate(SpawnClass<wqTarget_EndLevel>({{"nextMap", c.nextMap}}), player);
        EXPECT_STREQ(gameLocal.pendingSessionCommand.c_str(), c.command);
        if (c.gui == nullptr) {
            // A refused name must be turned down before any GUI is asked for, not only before the
            // command is set.
            EXPECT_TRUE(guis.guis.empty());
            continue;
        }
        RecordingGui* gui = guis.Gui(c.gui);
        ASSERT_NE(gui, nullptr);
        EXPECT_TRUE(gui->bools["showddainfo"]);
        // One entry, so the GUI is told of its new state exactly once, with the current game time.
        EXPECT_EQ(gui->stateChanges, (std::vector<int>{gameLocal.time}));
    }
}

// The shared loading GUI learns the next map's friendly name from its map declaration, and only the map's.
TEST_F(GameTargets, TheLoadingGuiTakesTheFriendlyNameOfTheMapsDeclaration) {
    // Three situations follow: hangar has a declaration with a name, deck has one without, and
    // "unlisted" has none. For "game/hangar.map" the folder and the extension are both dropped
    // before the declaration is looked up.
    animDecls.AddDefinitions("mapDef hangar { \"name\" \"The Hangar\" }\nmapDef deck { }\n");
    GuiFiles guis;
    const struct {
        const char* nextMap;
        const char* friendly;  // null: the state is not set
    } cases[] = {
        {"game/hangar.map", "The Hangar"},
        {"deck", ""},
        {"unlisted", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nextMap);
        guis.guis.clear();
        Activate(SpawnClass<wqTarget_EndLevel>({{"nextMap", c.nextMap}}), player);
        RecordingGui* gui = guis.Gui("guis/map/loading.gui");
        ASSERT_NE(gui, nullptr);
        if (c.friendly == nullptr) {
            // Counts the key instead of reading it, since operator[] on the map would insert an
            // empty string. That would hide the difference between a name set to empty, as for
            // deck, and one never set.
            EXPECT_EQ(gui->strings.count("friendlyname"), 0u);
        } else {
            EXPECT_EQ(gui->strings["friendlyname"], c.friendly);
        }
    }
}

// Ending the level also ends the possession: health is set to a fixed value whatever it was
// before, spirit power drops to zero, and the map change still goes ahead.
TEST_F(GameTargets, TheLevelEndBringsAPossessedPlayerBack) {
    player->possessed = true;
    player->health = 7;
    gameLocal.pendingSessionCommand = "unchanged";
    Activate(SpawnClass<wqTarget_EndLevel>({{"nextMap", "deck"}}), player);
    EXPECT_FALSE(player->IsPossessed());
    EXPECT_EQ(player->health, wqTarget_EndLevel::POSSESSION_END_HEALTH);
    EXPECT_EQ(player->GetSpiritPower(), 0);
    EXPECT_STREQ(gameLocal.pendingSessionCommand.c_str(), "map deck");
}

// The volume reaches 64 units from the origin, so the player at 0 is inside and the one at x = 600
// is outside. Interpolation type 0 means that smoothing is off; 1 is the type both players have
// once the shaking is over.
TEST_F(GameTargets, AnEarthquakeStopsCameraSmoothingOnlyForPlayersInsideUntilItEnds) {
    gameLocal.numClients = 2;
    wqPlayer* outside = playertest::SpawnedPlayer(1);
    ASSERT_NE(outside, nullptr);
    player->SetOrigin(zkVec3(0, 0, 0));
    outside->SetOrigin(zkVec3(600, 0, 0));
    auto* tremor = SpawnClass<wqTarget_Earthquake>({{"mins", "-64 -64 -64"}, {"maxs", "64 64 64"},
                                                   {"shake_time", "1.9"}, {"shake_severity", "2"}});
    EXPECT_EQ(tremor->GetShakeTime(), 1900) << "whole milliseconds";
    // Without a clip model of its own the entity's physics answers with the world's default one.
    EXPECT_EQ(tremor->GetPhysics()->GetClipModel(), gameLocal.clip.DefaultClipModel()) << "the field takes the volume";
    ASSERT_NE(tremor->GetForceField().GetClipModel(), nullptr);
    Frame();
    const int start = gameLocal.time;
    Activate(tremor);
    EXPECT_EQ(player->cameraInterpolator.GetInterpolationType(), 0);
    EXPECT_NE(outside->cameraInterpolator.GetInterpolationType(), 0);
    RunUntil(start + 1808);
    EXPECT_NE(tremor->thinkFlags & THINK_GENERAL, 0) << "still shaking after 1.8 s";
    // The shake time of 1900 ms plus one frame of 16 ms. By then the relay must have restored the
    // cameras and stopped its own thinking.
    RunUntil(start + 1916);
    EXPECT_EQ(player->cameraInterpolator.GetInterpolationType(), 1);
    EXPECT_EQ(outside->cameraInterpolator.GetInterpolationType(), 1);
    EXPECT_EQ(tremor->thinkFlags & THINK_GENERAL, 0);

    // A time below one second guards the conversion: cut to whole seconds before scaling, 0.5
    // would become 0 instead of 500 ms.
    auto* brief = SpawnClass<wqTarget_Earthquake>({{"mins", "-64 -64 -64"}, {"maxs", "64 64 64"},
                                                  {"shake_time", "0.5"}, {"shake_severity", "2"}});
    EXPECT_EQ(brief->GetShakeTime(), 500) << "half a second still shakes";
}

// An earthquake saved while idle still shakes after the load: its field keeps the volume and the torque.
TEST_F(GameTargets, AnEarthquakeKeepsItsVolumeAndTimeThroughASave) {
    player->SetOrigin(zkVec3(0, 0, 0));
    SpawnClass<wqTarget_Earthquake>({{"name", "tremor"}, {"mins", "-64 -64 -64"}, {"maxs", "64 64 64"},
                                     {"shake_time", "0.5"}, {"shake_severity", "2"}});
    Frame();
    ASSERT_EQ(SaveAndLoad(), "");
    // Looked up by name, because a pointer taken before the load would belong to the old game's
    // entities.
    auto* tremor = static_cast<wqTarget_Earthquake*>(gameLocal.FindEntity("tremor"));
    ASSERT_NE(tremor, nullptr);
    EXPECT_EQ(tremor->GetShakeTime(), 500);
    ASSERT_NE(tremor->GetForceField().GetClipModel(), nullptr);
    const zkBounds& volume = tremor->GetForceField().GetClipModel()->GetBounds();
    EXPECT_EQ(volume.min, zkVec3(-64, -64, -64));
    EXPECT_EQ(volume.max, zkVec3(64, 64, 64));
    EXPECT_EQ(tremor->GetPhysics()->GetClipModel(), gameLocal.clip.DefaultClipModel());
    // Places the player inside the loaded volume again, so that the activation has someone to act
    // on.
    player->SetOrigin(zkVec3(0, 0, 0));
    const int start = gameLocal.time;
    Activate(tremor);
    EXPECT_EQ(player->cameraInterpolator.GetInterpolationType(), 0);
    RunUntil(start + 516);
    EXPECT_EQ(player->cameraInterpolator.GetInterpolationType(), 1);
}

// Each relay is activated once by an entity that isn't a player and once by nobody. Getting
// through the loop is itself part of the test, as the weapon relay has no check of its own
// afterwards.
TEST_F(GameTargets, PlayerTargetsIgnoreAMonsterActivator) {
    RecordingTarget* monsterStandIn = SpawnTarget("creature");
    auto* anim = SpawnClass<wqTarget_PlayWeaponAnim>({});
    auto* vehicle = SpawnClass<wqTarget_ControlVehicle>({{"target", "nothing"}});
    auto* rail = SpawnClass<wqTarget_AttachToRail>({{"target", "nothing"}});
    Frame();
    // The casts give the braced list a single element type, which the loop needs because the three
    // pointers have different classes.
    for (zkEntity* target : {static_cast<zkEntity*>(anim), static_cast<zkEntity*>(vehicle), static_cast<zkEntity*>(rail)}) {
        Activate(target, monsterStandIn);
        Activate(target, nullptr);
    }
    // A player may have no vehicle interface at all, which counts as having no vehicle, just like
    // an interface with none attached.
    EXPECT_EQ(player->GetVehicleInterface() != nullptr ? player->GetVehicleInterface()->GetVehicle() : nullptr,
              nullptr);
}

TEST_F(GameTargets, FollowPathNamesTheMissingFunction) {
    SpawnClass<RecordingTarget>({{"name", "walker"}, {"scriptobject", "creature"}});
    auto* follow = SpawnClass<wqTarget_FollowPath>({{"name", "route"}, {"target", "walker"}, {"call", "no_such"}});
    Frame();
    // The activation is expected to raise a game error, and its text is compared in full: it must
    // name the function, the entity it was sought on and the relay that asked for it.
    EXPECT_EQ(GameError([&] { Activate(follow); }),
              "Function 'no_such' not found on entity 'walker' for function call from 'route'");
}

// A monster already on a path is left to it: the warning names it, and
// neither its path key nor its script is touched.
TEST_F(GameTargets, FollowPathSendsAMonsterOnItsWayUnlessItIsAlreadyFollowingAPath) {
    // The script object joins the shared monster declarations with a counter of its own. Each call
    // of follow adds one to follows, so the test can count the calls made by the relay.
    const std::string script = "object follower {\n" + monsterscript::Declarations() +
                               "    float follows; void init(); void follow(); };\n"
                               "void follower::init() { }\n"
                               "void follower::follow() { follows = follows + 1; }\n";
    ASSERT_TRUE(gameLocal.program.CompileSource("follow_test", script.c_str(), false));
    ScopedCVarValue monstersOn{g_monsters, 1};
    auto* walker = SpawnClass<wqMonsterAI>({{"name", "walker"}, {"scriptobject", "follower"}, {"health", "100"}});
    auto* follow = SpawnClass<wqTarget_FollowPath>(
        {{"name", "route"}, {"target", "walker"}, {"call", "follow"}, {"alt_path", "north"}});
    Frame();
    // Reads the script variable's current bytes on each call, so it can be used before and after
    // an activation. The variable is reached through raw storage, hence the copy into a float.
    const auto follows = [&] {
        float value = -1.0f;
        std::memcpy(&value, walker->scriptObject.GetVariable("follows", KIND_FLOAT), sizeof(value));
        return value;
    };
    // Later checks compare with this reading, so they don't depend on the value the counter starts
    // with.
    const float before = follows();
    Activate(follow);
    EXPECT_EQ(follows(), before + 1.0f);
    EXPECT_STREQ(walker->spawnArgs.GetString("alt_path"), "north");

    walker->AI_FOLLOWING_PATH.Set(true);
    // Changed to a different value on purpose: had it stayed "north", an overwritten key on the
    // walker would look the same as an untouched one.
    follow->spawnArgs.Set("alt_path", "south");
    const size_t mark = TestHost().common.warnings.size();
    Activate(follow);
    EXPECT_EQ(WarningsSince(mark), std::vector<std::string>{"wqTarget_FollowPath walker already following path"});
    EXPECT_EQ(follows(), before + 1.0f);
    EXPECT_STREQ(walker->spawnArgs.GetString("alt_path"), "north");
}

TEST_F(GameTargets, SkinAndPatternKeepTheirSpawnValuesThroughASave) {
    SpawnClass<wqTarget_SetSkin>({{"name", "skinner"}, {"skinName", "skins/rusty"}});
    SpawnClass<wqTarget_PatternRelay>({{"name", "relay"}, {"timestep", "0.25"}});
    Frame();
    ASSERT_EQ(SaveAndLoad(), "");
    zkEntity* skinner = gameLocal.FindEntity("skinner");
    zkEntity* relay = gameLocal.FindEntity("relay");
    ASSERT_NE(skinner, nullptr);
    ASSERT_NE(relay, nullptr);
    // The restored members, not the spawn keys, drive the next activation: change the keys first.
    relay->spawnArgs.Set("timestep", "5");
    relay->spawnArgs.Set("pattern", "ox");
    SpawnTarget("beat");
    relay->spawnArgs.Set("target", "beat");
    // The target key was set after the spawn and the load, so the target list has to be built
    // again by hand, and only once "beat" exists.
    relay->CollectTargets();
    const int start = gameLocal.time;
    Activate(relay);
    // Drops whatever the activation itself may have logged, leaving only firings from the frames
    // that follow.
    mapLogicActivations.clear();
    // An x in second place comes due one step after the start: 250 ms with the saved step of 0.25
    // s, 5000 ms with the 5 now in the key. A window of 300 ms tells the two apart.
    RunUntil(start + 300);
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "the restored step is 0.25 s";
}

}  // namespace
