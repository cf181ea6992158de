#ifndef TESTS_ENGINE_NETWORK_CLIENTTESTSUPPORT_H
#define TESTS_ENGINE_NETWORK_CLIENTTESTSUPPORT_H

// Doubles for the async client (no test framework, so the fuzz target uses
// them too): a session whose boxes answer at once on a clock the caller
// drives, a user-command source that numbers its commands, and a game that
// reads the stub server's snapshot byte and counts predictions.

#include <functional>
#include <string>
#include <vector>

#include "engine/network/ClientHost.h"
#include "framework/input/UsercmdGenLocal.h"
#include "tests/engine/network/ServerDoubles.h"

class ClockClientHost : public zkClientHost {
public:
    struct box_t {
        int type;
        std::string message;
        std::string title;
    };

    zkDict& ServerInfo() override { return serverInfo; }
    zkDict& SyncedCVars() override { return synced; }
    zkDict& UserInfo(int clientNum) override { return userInfo[clientNum]; }
    void StopSession() override { stops++; }
    void StartMainMenu() override { mainMenus++; }
    void ExecuteMapChange(bool noFadeWipe) override { mapChanges.push_back(noFadeWipe); }
    void SetGUI(zkUserInterface* gui, menuCommandHandler_t handler) override {
        guiSet = gui;
        guiHandler = handler;
    }
    const char* MessageBox(messageBoxType_t type, const char* message, const char* title, bool,
                           const char*) override {
        boxes.push_back({type, message != nullptr ? message : "", title != nullptr ? title : ""});
        if (whileBoxIsOpen) {
            whileBoxIsOpen();
        }
        return answer;
    }
    void CloseMessageBox() override { closes++; }
    void ShowDownloadProgress(zkBackgroundDownload*, const char* title, int from, int to) override {
        progress.push_back(std::string(title) + " " + std::to_string(from) + "-" + std::to_string(to));
    }
    zkUserInterface* NetworkMenu() override { return nullptr; }
    void MuteSound() override { mutes++; }
    int Milliseconds() override {
        now = ClockServerHost::Later(now, step);
        return now;
    }

    zkDict serverInfo;
    zkDict synced;
    zkDict userInfo[MAX_ASYNC_CLIENTS];
    int now = 500000;
    int step = 5;
    int stops = 0;
    int mainMenus = 0;
    int closes = 0;
    int mutes = 0;
    std::vector<bool> mapChanges;
    std::vector<box_t> boxes;
    std::vector<std::string> progress;
    zkUserInterface* guiSet = nullptr;
    menuCommandHandler_t guiHandler = nullptr;
    // What every box answers: null is "no" or "cancel".
    const char* answer = nullptr;
    // Runs in every box, as the world goes on while a user reads it.
    std::function<void()> whileBoxIsOpen;
};

// Each built command is numbered in its yaw, so a command can be traced from
// the client's ring to the server's.
class NumberingUsercmdGen : public zkUsercmdGenLocal {
public:
    userCommand_t BuildCurrentCmd() override {
        userCommand_t cmd{};
        cmd.viewAngles[1] = static_cast<int16_t>(++built);
        cmd.forwardmove = 10;
        return cmd;
    }
    int built = 0;
};

// Reads the stub server's one snapshot byte, as a game reads its part.
class ClientSideGame : public RecordingGame {
public:
    void ClientReadSnapshot(int, int sequence, int frame, int, int, int aheadOfServer, const zkBitMsg& msg) override {
        snapshotBytes.push_back(const_cast<zkBitMsg&>(msg).ReadBits(8));
        lastSequence = sequence;
        lastFrame = frame;
        lastAhead = aheadOfServer;
    }
    gameFrameResult_t ClientPrediction(int, const userCommand_t*, int) override {
        predictions++;
        return gameFrameResult_t{};
    }
    void ClientProcessReliableMessage(int, const zkBitMsg&) override { reliables++; }
    bool ClientApplySnapshot(int, int) override { return true; }

    std::vector<int> snapshotBytes;
    int lastSequence = -1;
    int lastFrame = 0;
    int lastAhead = 0;
    int predictions = 0;
    int reliables = 0;
};

#endif
