// The session's side of the async client, and the browser words the
// session's menus use.

#include "engine/network/ClientHost.h"

#include "engine/network/AsyncClient.h"
#include "engine/network/ServerBrowser.h"
#include "engine/session/SessionLocal.h"
#include "sound/SoundSystem.h"
#include "sys/info/SystemInfo.h"
#include "ui/UserInterface.h"

namespace {

constexpr const char* NETWORK_MENU = "guis/netmenu.gui";

// Holds no data of its own: each call reads the session globals when it is made, so they need to
// exist only by the first call, not when this object is built.
class zkSessionClientHost : public zkClientHost {
public:
    // Returned by reference, as are the next two, so whatever the client writes lands directly in
    // the session's spawnInfo, with no copy to send back.
    zkDict& ServerInfo() override { return sessionLocal.spawnInfo.serverInfo; }
    zkDict& SyncedCVars() override { return sessionLocal.spawnInfo.syncCvars; }
    // clientNum indexes the array as it stands, so it must be a valid client slot.
    zkDict& UserInfo(int clientNum) override { return sessionLocal.spawnInfo.clientUserInfo[clientNum]; }
    void StopSession() override { session->Stop(); }
    void StartMainMenu() override { session->StartMenu(false); }
    void ExecuteMapChange(bool noFadeWipe) override { sessionLocal.ExecuteMapChange(noFadeWipe); }
    void SetGUI(zkUserInterface* gui, menuCommandHandler_t handler) override { session->SetGUI(gui, handler); }
    const char* MessageBox(messageBoxType_t type, const char* message, const char* title, bool wait,
                           const char* fireCommand) override {
        // The session's box takes two more arguments than this interface offers; fixing them here
        // keeps them out of the client's calls.
        return session->MessageBox(type, message, title, wait, fireCommand, nullptr, true);
    }
    void CloseMessageBox() override { session->CloseMessageBox(); }
    void ShowDownloadProgress(zkBackgroundDownload* download, const char* title, int progressFrom,
                              int progressTo) override {
        session->ShowDownloadProgress(download, title, progressFrom, progressTo);
    }
    zkUserInterface* NetworkMenu() override {
        // Without a user interface manager the answer is null instead of a call through a null
        // pointer, so callers must handle null.
        return userInterfaceManager != nullptr ? userInterfaceManager->FindGui(NETWORK_MENU, true, false, true)
                                               : nullptr;
    }
    void MuteSound() override { soundSystem->SetMute(true); }
    int Milliseconds() override { return Sys_Milliseconds(); }
};

// Some words go to the client itself and the rest to its server list, which is fetched anew on
// each call and never kept here.
class zkClientServerBrowser : public zkServerBrowser {
public:
    void GetNETServers() override { asyncClient->GetNETServers(); }
    void NetScan() override { asyncClient->GetServerList().NetScan(); }
    void ApplyFilter() override { asyncClient->GetServerList().ApplyFilter(); }
    void SetSorting(int key) override { asyncClient->GetServerList().SetSorting(key); }
    void GUIUpdateSelected() override { asyncClient->GetServerList().GUIUpdateSelected(); }
    void SendVersionCheck(bool fromMenu) override { asyncClient->SendVersionCheck(fromMenu); }
    void GUIConfig(zkUserInterface* gui, const char* listName) override {
        asyncClient->GetServerList().GUIConfig(gui, listName);
    }
    void KeepAliveWhileLoading() override { asyncClient->KeepAliveWhileLoading(); }
};

zkSessionClientHost sessionClientHost;
zkClientServerBrowser clientServerBrowser;

}  // namespace

// An address of a static object is a constant initialiser, so this is set before dynamic
// initialisers elsewhere run. The object is not heap memory and must never be deleted.
zkClientHost* clientHost = &sessionClientHost;
zkServerBrowser* serverBrowser = &clientServerBrowser;
