// Stand-in session: no menus, no maps, no game tics. Asked for the main
// menu it says there is none; the engine keeps running its frames, and the
// commands of the command line still run.

#include "framework/standins/SessionStandin.h"

#include "framework/Common.h"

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
    void StartMenu(bool) override { common->Printf("session: the main menu is not built yet\n"); }
    void RunMenuEvents() override {}
};

zkSessionStandin sessionStandin;

}  // namespace

zkSession* session = &sessionStandin;
