// Stand-in session: no menus, no maps, no game tics. Asked for the main
// menu it says there is none; the engine keeps running its frames, and the
// commands of the command line still run. Without a console or a menu to
// take them, pressed keys run their bindings. Each screen update brackets an
// empty frame, so the window is cleared and presented every frame.

#include "framework/standins/SessionStandin.h"

#include "framework/Common.h"
#include "framework/console/Console.h"
#include "framework/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "renderer/RenderSystem.h"
#include "sys/sdl/InputEvents.h"

namespace {

class zkSessionStandin : public zkSession {
public:
    void Init() override {}
    void Shutdown() override {}
    void Stop() override {}
    void Frame() override {}
    void UpdateScreen(bool outOfSequence) override {
        // A print during the frame asks for another one: it draws nothing.
        if (drawingScreen) {
            return;
        }
        drawingScreen = true;
        if (outOfSequence) {
            Sys_SetMouseGrab(false);
        }
        renderSystem->BeginFrame(renderSystem->GetScreenWidth(), renderSystem->GetScreenHeight());
        // No game view or menu yet: the console fills the screen.
        if (console != nullptr) {
            console->Draw(true);
        }
        renderSystem->EndFrame(nullptr, nullptr);
        drawingScreen = false;
    }
    void UpdateLoadingProgress() override {}
    bool ProcessEvent(const zkSysEvent* event) override {
        if (event->type != SE_KEY || event->value2 == 0) {
            return false;
        }
        return keyInput->RunKeyBinding(event->value);
    }
    void StartMenu(bool) override { common->Printf("session: the main menu is not built yet\n"); }
    void RunMenuEvents() override {}
    bool IsMenuActive() const override { return false; }
    zkUserInterface* GetActiveMenu() override { return nullptr; }
    void SelectActiveSoundWorld() override {}

private:
    bool drawingScreen = false;
};

zkSessionStandin sessionStandin;

}  // namespace

zkSession* session = &sessionStandin;
