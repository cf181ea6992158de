// GUI scripts: statements read from text, fixed up against a window tree
// and run into command texts, state, cvars, sounds and console commands;
// if/else, reading errors, a list destroyed by its own statement, and the
// save record of script state.

#include <cstring>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "framework/CmdSystem.h"
#include "framework/standins/GameSoundWorldStandin.h"
#include "renderer/BackEnd.h"
#include "renderer/ViewRecords.h"
#include "renderer/cinematic/Cinematic.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialStage.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/ui/window/WindowFixture.h"

namespace {

// Records the sounds played directly.
class RecordingSoundWorld : public zkNullSoundWorld {
public:
    // Name and channel of each sound, in the order played.
    std::vector<std::pair<std::string, int>> played;

    int PlayShaderDirectly(const char* name, int channel) override {
        played.emplace_back(name, channel);
        return 0;
    }
};

// Console commands are plain functions without an object to write to, so their record is a static
// one. It outlives each test, and SetUp() has to empty it.
std::vector<std::string>& RanCommands() {
    static std::vector<std::string> ran;
    return ran;
}

void RecordCommand(const zkCmdArgs& args) {
    // Joins all words from the command name to the last argument, so "record now" is kept whole.
    RanCommands().push_back(args.Args(0, -1, false));
}

// The list that the command "destroyList" deletes.
zkScriptList*& TargetList() {
    static zkScriptList* target = nullptr;
    return target;
}

// Clearing the pointer makes a second call harmless, since deleting null does nothing.
void DestroyTargetList(const zkCmdArgs&) {
    delete TargetList();
    TargetList() = nullptr;
}

// A cinematic that records what its material asks of it.
class RecordingCinematic : public zkCinematic {
public:
    int AnimationLength() override { return 1000; }
    // Returns an empty frame; only the time asked for matters to the tests.
    cinematicFrame_t ImageForTime(int milliseconds) override {
        asked.push_back(milliseconds);
        return {};
    }
    void ResetTime(int time) override { resets.push_back(time); }
    std::vector<int> asked;
    std::vector<int> resets;
};

// Scripts run on a focusable window named "button" at GUI time 3000. Run() is the usual way in: it
// parses a block, fixes it up, runs it and returns the command text it left. Tests that need only
// the parsing or the fix-up use SetScript() or ParseScript() directly.
class ScriptCommandTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RanCommands().clear();
        savedSoundWorld = gameSoundWorld;
        gameSoundWorld = &sounds;
        // Registered under the name that endGame issues, so the test can see that command arrive.
        cmdSystem->AddCommand("disconnect", RecordCommand, 0, "");
        cmdSystem->AddCommand("record", RecordCommand, 0, "");
        button = AddWindow("button");
        button->SetFlag(WINFLAG_FOCUSABLE);
        gui.SetTime(3000);
    }
    void TearDown() override {
        // The recording world is a member of this fixture, so the global must stop pointing to it
        // before the fixture goes away.
        gameSoundWorld = savedSoundWorld;
        WindowTest::TearDown();
    }
    // Runs one script block as the button's onAction and returns its command text.
    std::string Run(const std::string& block) {
        // Commands are appended to the pending text, so what an earlier run left has to go first.
        button->PendingCommand() = "";
        SetScript(button, ON_ACTION, block);
        button->RunScript(ON_ACTION);
        return button->PendingCommand().c_str();
    }

    RecordingSoundWorld sounds;
    zkSoundWorld* savedSoundWorld = nullptr;
    zkWindow* button = nullptr;
};

TEST_F(ScriptCommandTest, StatementsBecomeCommandTextsAndState) {
    // In a "set cmd" the first word stays bare and each further one is quoted. Commands are joined
    // with " ; ", and runScript adds that separator even to an empty text. Command words ignore
    // case, and the last statement needs no ";" of its own.
    const struct {
        const char* block;
        const char* commands;
        const char* stateKey;  // checked when not null
        const char* stateValue;
    } cases[] = {
        {"{ set cmd a b c ; }", "a \"b\" \"c\"", nullptr, nullptr},
        {"{ set cmd one ; SET CMD two }", "one ; two", nullptr, nullptr},
        {"{ set \"gui::n\" 4 ; }", "", "n", "4"},
        {"{ inc \"gui::n\" 2 ; }", "", "n", "3.5"},
        {"{ inc \"gui::n\" 0.25 ; }", "", "n", "1.75"},
        {"{ runScript doIt ; }", " ; runScript doIt", nullptr, nullptr},
        {"{ set cmd first ; runScript doIt ; }", "first ; runScript doIt", nullptr, nullptr},
        {"{ set \"gui::copy\" \"gui::n\" ; }", "", "copy", "1.5"},
        {"{ set cmd \"$button::text\" ; }", "", nullptr, nullptr},  // an empty text
    };
    for (const auto& c : cases) {
        // Bound parameters read the state when they are fixed up.
        gui.GetStateDict().Set("n", "1.5");
        // The key is back at 1.5 for each case, so the two inc results are 1.5 + 2 = 3.5 and 1.5 +
        // 0.25 = 1.75 and don't build on each other.
        EXPECT_EQ(Run(c.block), c.commands) << c.block;
        if (c.stateKey != nullptr) {
            EXPECT_STREQ(gui.GetStateDict().GetString(c.stateKey), c.stateValue) << c.block;
        }
    }
}

TEST_F(ScriptCommandTest, SetTakesTheVariableFromItsExpression) {
    zkParser src("2", 1, "entry", GUI_LEXER_FLAGS);
    button->GetRegisterSet().AddReg("textscale", RegType_Float, &src, button, &button->textScale);
    SetScript(button, ON_ACTION, "{ set textscale 5 ; }");
    ASSERT_FALSE(button->GetRegisterSet().FindReg("textscale")->enabled);  // fix-up took it over
    // Switched on again to test the second safeguard alone: running the set clears the variable's
    // flag, and that must stop the expression even with its binding enabled.
    button->GetRegisterSet().FindReg("textscale")->enabled = true;
    button->RunScript(ON_ACTION);
    EXPECT_FALSE(button->textScale.IsExprDriven());
    button->EvalRegs(-1, true);
    // The expression would have put 2 back.
    EXPECT_FLOAT_EQ(static_cast<float>(button->textScale), 5.0f);

    // A colour component takes its colour over too.
    Run("{ set forecolor_w 0.5 ; }");
    EXPECT_FALSE(button->foreColor.IsExprDriven());
    // Only the fourth component changes; the others keep their value of 1.
    EXPECT_STREQ(button->foreColor.GetText(), "1 1 1 0.5");
}

TEST_F(ScriptCommandTest, EngineFacingCommandsReachCvarsSoundsAndTheConsole) {
    Run("{ endGame ; }");
    EXPECT_TRUE(cvarSystem->GetBool("g_nightmare"));
    EXPECT_TRUE(RanCommands().empty());  // appended, not run
    // endGame leaves its command in the buffer, so nothing is recorded until the buffer is run.
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(RanCommands(), std::vector<std::string>{"disconnect"});

    RanCommands().clear();
    Run("{ consolecmd \"record now\" ; }");
    EXPECT_EQ(RanCommands(), std::vector<std::string>{"record now"});  // at once

    Run("{ localSound \"guisounds/click\" ; }");
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_EQ(sounds.played[0].first, "guisounds/click");
    EXPECT_EQ(sounds.played[0].second, -1);
    // The recorder itself still exists, so an unchanged count shows that nothing was played.
    // TearDown() puts the global back.
    gameSoundWorld = nullptr;
    Run("{ localSound \"guisounds/click\" ; }");  // no world: nothing to play in
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(ScriptCommandTest, WindowCommandsActOnTheNamedWindows) {
    zkWindow* other = AddWindow("other");
    other->SetFlag(WINFLAG_FOCUSABLE);
    Run("{ setFocus other ; }");
    EXPECT_EQ(desktop->GetFocusedChild(), other);

    Run("{ showCursor 0 ; }");
    // The cursor is a matter of the whole GUI, so the flag changes on the desktop and not on the
    // button that ran the script. The flag means hidden: 0 sets it and 1 clears it.
    EXPECT_NE(desktop->GetFlags() & WINFLAG_NOCURSOR, 0u);
    Run("{ showCursor 1 ; }");
    EXPECT_EQ(desktop->GetFlags() & WINFLAG_NOCURSOR, 0u);

    // Of these values only "1" leaves the GUI interactive; "2" is not treated like "1".
    const struct {
        const char* value;
        bool interactive;
    } interactive[] = {{"1", true}, {"0", false}, {"2", false}};
    for (const auto& c : interactive) {
        Run(std::string("{ nonInteractive ") + c.value + " ; }");
        EXPECT_EQ(gui.IsInteractive(), c.interactive) << c.value;
    }

    auto* list = new zkScriptList;
    zkParser src("{ set cmd heard ; }", 19, "s", GUI_LEXER_FLAGS);
    other->ParseScript(&src, *list);
    // The event is stored as "Ping" and called as "ping" and "PING" below, so event names ignore
    // case.
    other->AddNamedEvent("Ping", list);
    // The part before "::" names the window, and the rest is the event.
    Run("{ namedevent \"other::ping\" ; }");
    EXPECT_STREQ(other->PendingCommand().c_str(), "heard");
    Run("{ namedevent PING ; }");  // through the GUI to the whole tree
    // Run() clears only the button's pending text, so the second event adds to what the first one
    // left here.
    EXPECT_STREQ(other->PendingCommand().c_str(), "heard ; heard");
    Run("{ namedevent \"::Ping\" ; }");  // a leading separator is part of the name
    EXPECT_STREQ(other->PendingCommand().c_str(), "heard ; heard");

    Run("{ setlightcolor forecolor ; }");
    // The GUI keeps a pointer to the variable, not a copy of the colour. The name is looked up
    // from the window that runs the script.
    EXPECT_EQ(gui.lightColorVar, &button->foreColor);
}

TEST_F(ScriptCommandTest, TimeAndTransitionCommands) {
    Run("{ resetTime 500 ; }");
    // The time line is the GUI time less the given time, 3000 - 500 = 2500, so the window's own
    // time now reads 500.
    EXPECT_EQ(button->timeLine, 2500);
    zkWindow* other = AddWindow("other");
    other->noTime = true;
    Run("{ resetTime other 100 ; }");
    // With two parameters the first names the window: 3000 - 100 = 2900. Resetting also lets a
    // stopped window's time run again, hence the noTime check.
    EXPECT_EQ(other->timeLine, 2900);
    EXPECT_FALSE(other->noTime);
    // A value that no reset at time 3000 would be likely to produce by accident.
    button->timeLine = 7;
    Run("{ resetTime ; }");  // no time given: nothing happens
    EXPECT_EQ(button->timeLine, 7);

    // The parameters are the variable, the start, the end, the duration and the share of it spent
    // accelerating. The share for slowing down is left out and counts as 0.
    Run("{ transition rect \"0 0 10 10\" \"$other::rect\" 200 0.5 ; }");
    ASSERT_EQ(button->TransitionCount(), 1);
    const zkWindowTransition& tr = button->GetTransition(0);
    EXPECT_EQ(tr.target, &button->rect);
    // A time in milliseconds, 200 * 0.5 = 100, not the share as written.
    EXPECT_EQ(tr.accelTime, 100.0f);
    EXPECT_EQ(tr.decelTime, 0.0f);
    EXPECT_EQ(tr.phaseType, TRANSITION_ACCELERATING);
    EXPECT_NE(button->GetFlags() & WINFLAG_TRANSITIONING, 0u);
    // The transition takes the rect over from its expression, or the next evaluation would
    // overwrite the moving value.
    EXPECT_FALSE(button->rect.IsExprDriven());
    Run("{ stoptransitions button ; }");
    EXPECT_EQ(button->TransitionCount(), 0);

    // Drops earlier output, so the warning can only come from the next script.
    TestHost().common.Clear();
    // The name is found, but it is a string variable and can't be moved between two vectors, so no
    // transition is added.
    Run("{ transition text \"0 0 0 0\" \"1 1 1 1\" 200 ; }");
    EXPECT_TRUE(Warned("Bad transition in gui guis/test.gui in window button"));
    EXPECT_EQ(button->TransitionCount(), 0);
}

TEST_F(ScriptCommandTest, IfStatementsNeedTheWindowsExpressionsToRun) {
    gui.GetStateDict().Set("flag", "1");
    EXPECT_EQ(Run("{ if (\"gui::flag\" == 1) { set cmd yes ; } else { set cmd no ; } }"), "yes");
    gui.GetStateDict().Set("flag", "0");
    // With the flag at 0 the first condition fails, and the else branch is itself an if statement
    // with its own condition.
    EXPECT_EQ(Run("{ if (\"gui::flag\" == 1) { set cmd yes ; } else if (1) { set cmd chained ; } }"), "chained");

    // A window without any operation runs neither branch.
    zkWindow* plain = AddWindow("plain");
    auto* list = new zkScriptList;
    // Built by hand so that the condition is a bare constant register and the window gets no
    // operation.
    auto* statement = new zkScriptStatement;
    // The condition is true, so an empty command text below can't be put down to a false one.
    statement->conditionReg = plain->expressionConstant(1.0f);
    statement->ifList = new zkScriptList;
    list->Append(statement);
    zkParser src("{ set cmd ran ; }", 17, "s", GUI_LEXER_FLAGS);
    plain->ParseScript(&src, *statement->ifList);
    plain->SetScript(ON_ACTION, list);
    // The script was put together without the SetScript() helper, so its parameters have to be
    // fixed up here before it runs.
    desktop->FixupParms();
    plain->RunScript(ON_ACTION);
    EXPECT_STREQ(plain->PendingCommand().c_str(), "");
}

TEST_F(ScriptCommandTest, ReadingReportsUnknownCommandsCountsAndTheEnd) {
    // The read column is what ParseScript() returns. An unknown command or a wrong parameter count
    // only warns, and reading goes on; a stray "{" or a missing "}" ends it with false. The
    // warnings are matched as printed, spelling included.
    const struct {
        const char* block;
        const char* warning;
        bool read;
    } cases[] = {
        {"{ nosuch 1 ; }", "Uknown script call nosuch", true},
        {"{ inc x ; }", "incorrect number of parameters for script inc", true},
        {"{ set cmd x }", nullptr, true},  // "}" ends the statement
        {"{ { } }", "Unexpected {", false},
        {"{ set cmd x ;", "Unexpected end of file", false},
    };
    for (const auto& c : cases) {
        TestHost().common.Clear();
        zkScriptList list;
        zkParser src(c.block, static_cast<int>(std::strlen(c.block)), "s", GUI_LEXER_FLAGS);
        EXPECT_EQ(button->ParseScript(&src, list), c.read) << c.block;
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning)) << c.block << ": " << TestHost().common.Output();
        }
        // A statement that drew a warning is still in the list.
        EXPECT_GE(list.Num(), c.read ? 1 : 0) << c.block;
    }
    // Kept statements with too few parameters do nothing.
    EXPECT_EQ(Run("{ inc ; set ; transition a ; namedevent ; }"), "");
}

TEST_F(ScriptCommandTest, AListDestroyedByItsOwnStatementStops) {
    cmdSystem->AddCommand("destroyList", DestroyTargetList, 0, "");
    // The list is never given to the button, so the command is the only thing that deletes it.
    auto* list = new zkScriptList;
    zkParser src("{ set cmd before ; consolecmd destroyList ; set cmd after ; }", 59, "s", GUI_LEXER_FLAGS);
    button->ParseScript(&src, *list);
    // Needed because this list does not go through the SetScript() helper.
    list->FixupParms(button);
    TargetList() = list;
    // Counted before the run, since the list can't be asked for anything afterwards.
    const int live = zkScriptList::LiveCount();
    // The second statement deletes the list while it is executing. Execute() must notice and
    // return without touching the list again, so the third statement never runs.
    list->Execute(button);
    EXPECT_STREQ(button->PendingCommand().c_str(), "before");
    // One list fewer: it is gone, and nothing else was freed or left behind.
    EXPECT_EQ(zkScriptList::LiveCount(), live - 1);
}

TEST_F(ScriptCommandTest, ScriptStateSavesOwnedParametersAndConditions) {
    SetScript(button, ON_ACTION, "{ if (1) { localSound a ; } transition rect \"1 2 3 4\" \"5 6 7 8\" 10 ; }");
    zkScriptList* list = button->GetScript(ON_ACTION);
    zkFile_Memory out("save");
    list->WriteToSaveGame(&out);
    const std::vector<char> bytes(out.GetDataPtr(), out.GetDataPtr() + out.Length());
    // The if-list's statement (its condition, then its owned parameter:
    // flag, length, "a"), the if-statement's condition, then the
    // transition's condition and its own parameters: two vectors and the
    // time text.
    EXPECT_EQ(bytes.size(), 4u + (1 + 4 + 1) + 4 + 4 + 17 + 17 + (1 + 4 + 2));

    zkFile_Memory in("load", bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(list->ReadFromSaveGame(&in));
    // One byte less cuts into the time text at the very end, so a loader that doesn't check its
    // last read would accept it.
    zkFile_Memory cut("load", bytes.data(), static_cast<int>(bytes.size()) - 1);
    EXPECT_FALSE(list->ReadFromSaveGame(&cut));
    // The nested statement takes 4 + 6 = 10 bytes, so the if statement's condition starts at byte
    // 10. Conditions come from the definition, and a record that names another register belongs to
    // a different script.
    std::vector<char> otherCondition = bytes;
    otherCondition[10] = 0x55;  // the if-statement's condition register
    zkFile_Memory wrong("load", otherCondition.data(), static_cast<int>(otherCondition.size()));
    EXPECT_FALSE(list->ReadFromSaveGame(&wrong));
}


// A common object with a language table.
class LanguageCommon : public zkTestCommon {
public:
    zkLangDict& GetLanguageDict() override { return table; }
    zkLangDict table;
};

TEST_F(ScriptCommandTest, LanguageIdentifiersBecomeTheirTexts) {
    LanguageCommon language;
    common = &language;
    // The table makes up the identifier, so the test relies only on its prefix.
    const std::string id = language.table.AddString("Hello there");
    ASSERT_EQ(id.compare(0, 5, "#str_"), 0);

    Run("{ set \"gui::greeting\" \"" + id + "\" ; }");
    // The state receives the translated text, not the identifier.
    EXPECT_STREQ(gui.GetStateDict().GetString("greeting"), "Hello there");

    // A new text binding translates; entries that rebind it do not.
    const std::string quoted = "\"" + id + "\"";  // '#' would start a directive
    zkParser first(quoted.c_str(), static_cast<int>(quoted.size()), "entry", GUI_LEXER_FLAGS);
    button->GetRegisterSet().AddReg("text", RegType_String, &first, button, &button->text);
    EXPECT_STREQ(button->text.GetText(), "Hello there");
    // The same identifier again under the same name. This time the binding exists already, and the
    // text keeps the identifier as written.
    zkParser second(quoted.c_str(), static_cast<int>(quoted.size()), "entry", GUI_LEXER_FLAGS);
    button->GetRegisterSet().AddReg("text", RegType_String, &second, button, &button->text);
    EXPECT_STREQ(button->text.GetText(), id.c_str());
}


TEST_F(ScriptCommandTest, FixupLoadsWhatCommandsWillUseAndWarnsAboutBadTargets) {
    // Sounds that a command text plays come with the GUI.
    ASSERT_EQ(declManagerLocal.FindType(DECL_SOUND, "menu_beep", false), nullptr);
    SetScript(button, ON_ACTION, "{ set cmd \"play menu_beep ; play\" ; }");
    // The script is never run in this test, so the sound was loaded by the fix-up alone. The
    // second "play" has no name after it and must do no harm.
    EXPECT_NE(declManagerLocal.FindType(DECL_SOUND, "menu_beep", false), nullptr);

    // Materials set on a background get the GUI sort.
    SetScript(button, ON_ACTION, "{ set background \"textures/panel\" ; }");
    const zkMaterial* panel = declManagerLocal.FindMaterial("textures/panel", false);
    ASSERT_NE(panel, nullptr);
    // The sort is set at fix-up too, before the background variable has received the material.
    EXPECT_EQ(panel->sort, -2.0f);

    TestHost().common.Clear();
    // Both targets are looked up at fix-up, so the warnings appear although the script never runs.
    SetScript(button, ON_ACTION, "{ setlightcolor nothing ; transition nowhere \"0 0 0 0\" \"1 1 1 1\" 10 ; }");
    EXPECT_TRUE(Warned("Window button in gui guis/test.gui: setLightColor command does not specify a valid var "
                       "nothing"));
    EXPECT_TRUE(Warned("Window button in gui guis/test.gui: a transition does not have a valid destination var "
                       "nowhere"));
    TestHost().common.Clear();
    // One parameter is too few for a transition, which has its own warning apart from the unknown
    // target.
    SetScript(button, ON_ACTION, "{ transition rect ; }");
    EXPECT_TRUE(Warned("Window button in gui guis/test.gui has a bad transition definition"));
}

TEST_F(ScriptCommandTest, TransitionsFromAnotherWindowsRectMoveIntoTheDestinationFrame) {
    zkWindow* left = AddWindow("left");
    // Only the position of the parents matters to the conversion, so they have no size.
    left->rect = zkRectangle(100, 50, 0, 0);
    zkWindow* source = AddWindow("source", left);
    source->rect = zkRectangle(10, 20, 30, 40);
    zkWindow* right = AddWindow("right");
    right->rect = zkRectangle(300, 5, 0, 0);
    zkWindow* moving = AddWindow("moving", right);
    // A window's rect is relative to its parent, and source and moving have different parents. The
    // start value therefore has to be converted, or the window would begin in the wrong place.
    SetScript(moving, ON_ACTION, "{ transition rect \"$source::rect\" \"1 2 3 4\" 100 ; }");
    moving->RunScript(ON_ACTION);
    ASSERT_EQ(moving->TransitionCount(), 1);
    const zkWindowTransition& tr = moving->GetTransition(0);
    EXPECT_EQ(tr.target, &moving->rect);
    // (10, 20) in left's frame is (110, 70) on the screen and (-190, 65) in right's.
    EXPECT_EQ(tr.startValue.x, -190.0f);
    EXPECT_EQ(tr.startValue.y, 65.0f);
    // Width and height are the same in every frame, so only x and y are converted.
    EXPECT_EQ(tr.startValue.z, 30.0f);
    // The end value was written as plain numbers and is taken as it stands.
    EXPECT_EQ(tr.endValue.w, 4.0f);
}

TEST_F(ScriptCommandTest, TracesFollowTheDebugLevel) {
    cvarSystem->SetInteger("gui_debugScript", 3, 0);
    TestHost().common.Clear();
    Run("{ set cmd go ; set \"gui::x\" 5 ; inc \"gui::x\" 1 ; namedevent ping ; }");
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find("GUI: cmd \"go\" (caller=button gui=guis/test.gui)"), std::string::npos) << output;
    EXPECT_NE(output.find("GUI: set x = 5 (caller=button gui=guis/test.gui)"), std::string::npos) << output;
    // Only the start of the line is matched; the value after the arrow is left open.
    EXPECT_NE(output.find("GUI: inc x by 1 -> "), std::string::npos) << output;
    EXPECT_NE(output.find("GUI: namedEvent 'ping'"), std::string::npos) << output;
    // The cvar is global, so it goes back to 0, which also lets the check below show that level 0
    // prints nothing.
    cvarSystem->SetInteger("gui_debugScript", 0, 0);
    TestHost().common.Clear();
    Run("{ set cmd go ; }");
    EXPECT_EQ(TestHost().common.Output(), "");
}

// The background's video restarts at the GUI's time on "resetCinematics"
// and "resetVideo", and a redraw advances it.
TEST_F(ScriptCommandTest, BackgroundVideosRestartAndAdvanceWithTheWindow) {
    AddFile("materials/video.mtr", "guis/video { { videomap loop missing } }\n");
    // The declarations are read again from scratch so that the manager picks up the material file
    // just added.
    declManagerLocal.Shutdown();
    declManagerLocal.Init();
    const zkMaterial* video = declManagerLocal.FindMaterial("guis/video", false);
    ASSERT_NE(video, nullptr);
    auto& stage = const_cast<materialStage_t&>(*video->GetStage(0));
    ASSERT_NE(stage.texture.cinematic, nullptr);
    // Frees the cinematic that the material made for itself before the recorder takes its slot.
    delete stage.texture.cinematic;
    // Allocated with new because the material deletes it in the end.
    auto* cinematic = new RecordingCinematic;
    stage.texture.cinematic = cinematic;  // the material frees it

    button->ApplyParsedState();  // as a parsed window, the background variable names its material
    Run("{ set background \"guis/video\" ; }");
    gui.SetTime(3200);
    Run("{ resetCinematics ; }");
    // The video is told the GUI time of the command, 3200, and not 0.
    EXPECT_EQ(cinematic->resets, std::vector<int>{3200});
    gui.SetTime(3500);
    // Here the script runs on the desktop and names the button, so the reset reaches a window
    // other than the caller.
    SetScript(desktop, ON_ACTION, "{ resetVideo button ; }");
    desktop->RunScript(ON_ACTION);
    EXPECT_EQ(cinematic->resets, (std::vector<int>{3200, 3500}));

    // An empty view is in place for the two StateChanged() calls and is taken out again before it
    // goes out of scope.
    frameView_t backEndView{};
    backEndContext.view = &backEndView;
    button->StateChanged(false);
    EXPECT_TRUE(cinematic->asked.empty()) << "only a redraw advances the video";
    button->StateChanged(true);
    backEndContext.view = nullptr;
    EXPECT_EQ(cinematic->asked.size(), 1u);
}

TEST_F(ScriptCommandTest, CaptureVideoAndEvaluationCommands) {
    zkWindow* holder = AddWindow("holder");
    // The button doesn't hold the capture itself, yet its script must be able to release it for
    // the whole desktop.
    desktop->SetCapture(holder);
    Run("{ resetCapture ; }");
    EXPECT_EQ(desktop->GetCaptureChild(), nullptr);
    // The holder's own flag has to be cleared along with the desktop's pointer, or the two would
    // disagree.
    EXPECT_EQ(holder->GetFlags() & WINFLAG_HAS_CAPTURE, 0u);

    // The result shows when the entry was last evaluated: a tenth of the GUI time at that moment.
    zkParser src("time / 10", 9, "entry", GUI_LEXER_FLAGS);
    holder->GetRegisterSet().AddReg("textscale", RegType_Float, &src, holder, &holder->textScale);
    gui.SetTime(4000);
    // The window is searched from the caller's subtree.
    SetScript(desktop, ON_ACTION, "{ resetVideo holder ; }");
    desktop->RunScript(ON_ACTION);
    // resetVideo also evaluates the window's registers, 4000 / 10 = 400, without an EvalRegs()
    // call in the test.
    EXPECT_FLOAT_EQ(static_cast<float>(holder->textScale), 400.0f);
    gui.SetTime(5000);
    auto* list = new zkScriptList;
    zkParser script("{ evalRegs ; }", 14, "s", GUI_LEXER_FLAGS);
    // No fix-up follows, because evalRegs takes no parameters that would need one.
    holder->ParseScript(&script, *list);
    holder->SetScript(ON_ACTION, list);
    holder->RunScript(ON_ACTION);
    // 5000 / 10 = 500, so the command evaluated the window that ran it at the new time.
    EXPECT_FLOAT_EQ(static_cast<float>(holder->textScale), 500.0f);
}

}  // namespace
