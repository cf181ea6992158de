// Stand-in session: no menus, no maps, no game tics.

#include "framework/standins/SessionStandin.h"

namespace {

class zkSessionStandin : public zkSession {
public:
    void Init() override {}
    void Shutdown() override {}
    void Stop() override {}
    void Frame() override {}
    void UpdateScreen(bool) override {}
    void UpdateLoadingProgress() override {}
    bool ProcessEvent(const zkSysEvent*) override { return false; }
    void StartMenu(bool) override {}
    void RunMenuEvents() override {}
};

zkSessionStandin sessionStandin;

}  // namespace

zkSession* session = &sessionStandin;
