/*
 * Answers the session interface as if no game, menu or message box were active, and keeps no state
 * between calls. Starting a menu or setting a GUI therefore leaves IsMenuActive false and
 * GetActiveMenu null.
 */
#ifndef TESTS_SUPPORT_NULLSESSION_H
#define TESTS_SUPPORT_NULLSESSION_H

// A session whose every operation does nothing, for tests that record the
// few calls they care about by overriding them.

#include "engine/session/Session.h"

class zkNullSession : public zkSession {
public:
    void Init() override {}
    void Shutdown() override {}
    void Stop() override {}
    void UpdateScreen(bool) override {}
    void UpdateLoadingProgress() override {}
    void BeginLoadingProgress(int) override {}
    void AddLoadingProgress(int) override {}
    void FinishLoadingProgress() override {}
    void Frame() override {}
    bool IsMultiplayer() override { return false; }
    bool IsLoadingSaveGame() const override { return false; }
    bool IsMenuActive() const override { return false; }
    zkUserInterface* GetActiveMenu() override { return nullptr; }
    // False reports the event as not handled, so a caller that passes unhandled events on will do
    // so here.
    bool ProcessEvent(const zkSysEvent*) override { return false; }
    void StartMenu(bool) override {}
    void SetGUI(zkUserInterface*, menuCommandHandler_t) override {}
    void RunMenuEvents() override {}
    // Returns at once without waiting for an answer, and the null result carries no text.
    const char* MessageBox(messageBoxType_t, const char*, const char*, bool, const char*, const char*,
                           bool) override {
        return nullptr;
    }
    void CloseMessageBox() override {}
    void ShowDownloadProgress(zkBackgroundDownload*, const char*, int, int) override {}
    void SelectActiveSoundWorld() override {}
    void AddTimeHitch(int) override {}
    // An empty string rather than null, so callers can compare or copy the name without a null
    // check.
    const char* GetCurrentMapName() override { return ""; }
    int GetSaveGameVersion() override { return 0; }
};

#endif
