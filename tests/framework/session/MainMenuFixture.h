#ifndef TESTS_FRAMEWORK_SESSION_MAINMENUFIXTURE_H
#define TESTS_FRAMEWORK_SESSION_MAINMENUFIXTURE_H

// A started session on its main menu, with recording doubles for what the
// menu's words reach: the command buffer (recorded, then run), the server
// browser and update check, the menu's named events, a sound system with a
// chosen EFX answer, and a file system whose files live in game folders
// ("base/savegames/x.save") with mods and map declarations.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/CmdSystemLocal.h"
#include "engine/network/ServerBrowser.h"
#include "framework/filesystem/FileSystemCVars.h"
#include "tests/framework/session/SessionFixture.h"

// Every command text buffered, as "now <text>", "insert <text>" or "append <text>".
class RecordingCmdSystem : public zkCmdSystemLocal {
public:
    void BufferCommandText(zkCmdExecution exec, const char* text) override {
        static const char* const modes[] = {"now ", "insert ", "append "};
        if (log != nullptr) {
            log->push_back(modes[exec] + std::string(text));
        }
        zkCmdSystemLocal::BufferCommandText(exec, text);
    }
    std::vector<std::string>* log = nullptr;
};

// The browser and update words the menu sends; the start-up configuration
// and the loading keep-alive are not menu words and are not recorded.
class RecordingServerBrowser : public zkServerBrowser {
public:
    void GetNETServers() override { log->push_back("scan request"); }
    void NetScan() override { log->push_back("scan refresh"); }
    void ApplyFilter() override { log->push_back("scan filter"); }
    void SetSorting(int column) override { log->push_back("scan sort " + std::to_string(column)); }
    void GUIUpdateSelected() override { log->push_back("scan show"); }
    void SendVersionCheck(bool fromMenu) override {
        log->push_back(std::string("version check ") + (fromMenu ? "forced" : "plain"));
    }
    void GUIConfig(zkUserInterface*, const char*) override {}
    void KeepAliveWhileLoading() override {}
    std::vector<std::string>* log = nullptr;
};

// The main menu, recording its named events.
class RecordingMenu : public zkUserInterfaceLocal {
public:
    void HandleNamedEvent(const char* eventName) override {
        log->push_back(std::string("event ") + eventName);
        zkUserInterfaceLocal::HandleNamedEvent(eventName);
    }
    std::vector<std::string>* log = nullptr;
};

class MenuSoundSystem : public FakeSoundSystem {
public:
    int IsEFXAvailable() override { return efxAnswer; }
    void* GetOpenALDevice() override { return device; }
    int efxAnswer = 0;
    void* device = nullptr;
};

// Files are stored under their game folder; a read without a folder looks
// through "fs_game", "baseve", "base" and then the bare path; writes go to "base".
class FolderedFileSystem : public zkTestFileSystem {
public:
    zkFileList* ListFiles(const char* relativePath, const char* extension, bool sort, bool fullRelativePath,
                          const char* gameDir) override {
        const std::string path = gameDir != nullptr ? std::string(gameDir) + "/" + relativePath : relativePath;
        return zkTestFileSystem::ListFiles(path.c_str(), extension, sort, fullRelativePath, nullptr);
    }
    zkFile* OpenFileRead(const char* relativePath, bool allowCopyFiles, const char* gameDir) override {
        if (gameDir != nullptr) {
            return zkTestFileSystem::OpenFileRead((std::string(gameDir) + "/" + relativePath).c_str(),
                                                  allowCopyFiles, nullptr);
        }
        for (const char* folder : {cvarSystem->GetString("fs_game"), DEFAULT_GAME_DIR, "base"}) {
            if (folder[0] != '\0' && HasFile(std::string(folder) + "/" + relativePath)) {
                return OpenFileRead(relativePath, allowCopyFiles, folder);
            }
        }
        return zkTestFileSystem::OpenFileRead(relativePath, allowCopyFiles, nullptr);
    }
    zkFile* OpenFileWrite(const char* relativePath, const char* basePath) override {
        return zkTestFileSystem::OpenFileWrite((std::string("base/") + relativePath).c_str(), basePath);
    }
    const char* RelativePathToOSPath(const char* relativePath, const char*) override {
        return BuildOSPath(nullptr, "base", relativePath);
    }
    const char* BuildOSPath(const char*, const char* game, const char* relativePath) override {
        osPath = std::string(OS_ROOT) + game + "/" + relativePath;
        return osPath.c_str();
    }
    zkModList* ListMods() override {
        auto* list = new zkModList;
        for (const auto& [folder, description] : mods) {
            list->mods.Append(folder.c_str());
            list->descriptions.Append(description.c_str());
        }
        return list;
    }
    int GetNumMaps() override { return static_cast<int>(maps.size()); }
    const zkDict* GetMapDecl(int index) override {
        return index >= 0 && index < GetNumMaps() ? &maps[index] : nullptr;
    }
    void FindMapScreenshot(const char* path, char* buffer, int size) override {
        std::snprintf(buffer, static_cast<size_t>(size), "levelshots/%s", path);
    }

    std::vector<std::pair<std::string, std::string>> mods;
    std::vector<zkDict> maps;

private:
    std::string osPath;
};

class MainMenuTest : public SessionTest {
protected:
    MainMenuTest() {
        auto recording = std::make_unique<RecordingCmdSystem>();
        recordingCommands = recording.get();
        FrameworkTest::commands = std::move(recording);
    }
    void SetUp() override {
        SessionTest::SetUp();
        savedBrowser = serverBrowser;
        serverBrowser = &browser;
        browser.log = &words;
        soundSystem = &menuSound;
        menuSound.log = &log;
        BeforeStart();
        Start();
        originalMenu = subject->mainMenuGui;
        menu.log = &words;
        menu.InitFromFile(sessionGui::MAIN_MENU);
        subject->mainMenuGui = &menu;
        subject->mapListGui->Config(&menu, sessionGui::MAP_LIST);
        recordingCommands->log = &words;
        subject->SetGUI(&menu, nullptr);
        words.clear();
    }
    void TearDown() override {
        recordingCommands->log = nullptr;
        if (subject != nullptr) {
            subject->activeMenu = nullptr;
            subject->mainMenuGui = originalMenu;
        }
        serverBrowser = savedBrowser;
        cvarSystem->SetInteger("net_serverDedicated", 0);
        SessionTest::TearDown();
    }
    // Called before the session starts: tests add files and decls here.
    virtual void BeforeStart() {}

    void Words(const char* text) { subject->RunMainMenuCommand(text); }
    RecordingSoundWorld* MenuSounds() { return static_cast<RecordingSoundWorld*>(subject->uiSoundWorld); }
    std::string MenuState(const char* key) { return menu.GetStateString(key); }
    // Answers every waiting message box with the button on its second modal
    // frame (the first ignores clicks), recording its message and title.
    void AnswerBoxWith(const char* button) {
        testCommon.modalFrames = 0;
        testCommon.onModalFrame = [this, button](int frame) {
            ASSERT_LT(frame, 100) << "a message box was never answered";
            if (subject->messageBoxOpen && !subject->messageBoxFirstFrame) {
                boxMessages.push_back(subject->messageBoxGui->GetStateString(sessionGui::MSG_MESSAGE));
                boxTitles.push_back(subject->messageBoxGui->GetStateString(sessionGui::MSG_TITLE));
                subject->HandleMsgCommands(button);
            }
        };
    }

    // What the words reached, in order: buffered commands, browser and update requests, menu events.
    std::vector<std::string> words;
    std::vector<std::string> boxMessages;
    std::vector<std::string> boxTitles;
    RecordingCmdSystem* recordingCommands = nullptr;
    RecordingServerBrowser browser;
    MenuSoundSystem menuSound;
    // Reading its file hands it to the GUI manager, which frees it with the others.
    RecordingMenu& menu = *new RecordingMenu;
    zkUserInterface* originalMenu = nullptr;
    zkServerBrowser* savedBrowser = nullptr;
};

#endif
