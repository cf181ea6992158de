#ifndef TESTS_FRAMEWORK_SESSION_SESSIONFIXTURE_H
#define TESTS_FRAMEWORK_SESSION_SESSIONFIXTURE_H

// A session over the doubles of SessionDoubles.h. GUIs are real: the GUI
// manager reads them from the test host's in-memory files, named by
// SessionGuiNames.h.

#include <gtest/gtest.h>

#include "baselib/text/LangDict.h"
#include "engine/session/SessionGuiNames.h"
#include "tests/framework/session/SessionDoubles.h"
#include "tests/ui/window/WindowFixture.h"
#include "ui/UserInterfaceManagerLocal.h"

// The test host's common object with a language table (that knows no texts,
// so identifiers stand for themselves) and a modal frame the test scripts.
class SessionCommon : public zkTestCommon {
public:
    zkLangDict& GetLanguageDict() override { return languages; }
    void ModalFrame(bool, bool) override {
        modalFrames++;
        if (onModalFrame) {
            onModalFrame(modalFrames);
        }
    }
    zkLangDict languages;
    int modalFrames = 0;
    std::function<void(int)> onModalFrame;
};

constexpr const char* PLAIN_GUI = "windowDef Desktop { rect 0,0,640,480 }\n";
constexpr const char* MENU_GUI = "windowDef Desktop { rect 0,0,640,480 menugui 1 }\n";

class SessionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        saved = {common, renderSystem, soundSystem, console, usercmdGen, game, fileSystem};
        testCommon.developer = true;
        common = &testCommon;
        renderSystem = &render;
        soundSystem = &sound;
        console = &fakeConsole;
        usercmdGen = &commands;
        game = &stubGame;
        fileSystem = &TestHost().fileSystem;
        render.log = &log;
        sound.log = &log;
        stubGame.log = &log;
        cvarSystem->SetBool("g_levelloadmusic", false);
        // The single-player game module is bound: maps start without an engine reload.
        cvarSystem->SetString("com_activeGameModule", "game");
        AddSessionGuis();
        RestartDecls();
        subject = std::make_unique<zkSessionLocal>();
        subject->SetPlatform(&clock);
    }
    void TearDown() override {
        if (subject != nullptr) {
            subject->Shutdown();
            subject.reset();
        }
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        common = saved.common;
        renderSystem = saved.renderSystem;
        soundSystem = saved.soundSystem;
        console = saved.console;
        usercmdGen = saved.usercmdGen;
        game = saved.game;
        fileSystem = saved.fileSystem;
        WindowTest::TearDown();
    }

    // The session's GUI files: the menus are menu GUIs; the message box,
    // subtitles, save notice and the loading screen are plain ones, which a
    // level load frees unless something holds them.
    void AddSessionGuis() {
        for (const char* name : {sessionGui::MAIN_MENU, sessionGui::RESTART, sessionGui::GAME_OVER,
                                 sessionGui::TAKE_NOTES, sessionGui::INTRO}) {
            AddFile(name, MENU_GUI);
        }
        for (const char* name : {sessionGui::MESSAGE_BOX, sessionGui::SUBTITLES, sessionGui::SAVE_NOTICE,
                                 sessionGui::LOADING_GENERIC}) {
            AddFile(name, PLAIN_GUI);
        }
        AddFile("materials/session.mtr",
                "gfx/wipes/fade { { blend blend map _white } }\n"
                "gfx/wipes/fade_blend { { blend blend map _white } }\n");
    }
    // Reads the decl files again (after a test added some), with map declarations under "def".
    void RestartDecls() {
        declManagerLocal.Shutdown();
        declManagerLocal.Init();
        declManagerLocal.AddDeclFolder("def", ".def", DECL_MAPDEF);
    }
    void Start() { subject->Init(); }
    // Starts the session and loads a map through the console command.
    void StartOnMap(const char* map) {
        Start();
        AddFile(std::string("maps/") + map + ".map", "Version 2\n");
        Run((std::string("map ") + map).c_str());
    }
    bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    // Index of the first log entry, or -1.
    int LogIndex(const std::string& entry) const {
        const auto found = std::find(log.begin(), log.end(), entry);
        return found == log.end() ? -1 : static_cast<int>(found - log.begin());
    }
    // A file was written under "savegames/".
    bool SavedAnything() const {
        for (const std::string& path : TestHost().fileSystem.Paths()) {
            if (path.rfind("savegames/", 0) == 0) {
                return true;
            }
        }
        return false;
    }
    bool PrintedText(const std::string& fragment) const {
        return testCommon.Output().find(fragment) != std::string::npos;
    }
    // Advances the clock by tics without running a frame.
    void Advance(int tics) {
        clock.tic += tics;
        clock.ms += tics * 16;
        clock.eventMs += tics * 16;
    }

    struct {
        zkCommon* common;
        zkRenderSystem* renderSystem;
        zkSoundSystem* soundSystem;
        zkConsole* console;
        zkUsercmdGen* usercmdGen;
        zkGame* game;
        zkFileSystem* fileSystem;
    } saved{};
    std::vector<std::string> log;
    SessionCommon testCommon;
    FakeSessionPlatform clock;
    SessionRenderSystem render;
    FakeSoundSystem sound;
    FakeConsole fakeConsole;
    FakeUsercmdGen commands;
    StubGame stubGame;
    std::unique_ptr<zkSessionLocal> subject;
};

#endif
