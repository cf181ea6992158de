// Stand-in GUI manager: loads no GUI. "ui_aspectCorrection" is read by the
// loading screen and the input layer.

#include "framework/standins/UserInterfaceStandin.h"

#include "framework/CVar.h"

zkCVar ui_aspectCorrection("ui_aspectCorrection", "1", CVAR_GUI | CVAR_BOOL,
                           "preserve classic 4:3 layout for 2D UI (menu, HUD, console, loading/init); 0 = stretch "
                           "to full 2D viewport");

namespace {

class zkUserInterfaceManagerStandin : public zkUserInterfaceManager {
public:
    void Init() override {}
    void Shutdown() override {}
    void ListGuis() override {}
    void Reload(bool) override {}
};

zkUserInterfaceManagerStandin uiManagerStandin;
// A count and not a flag, so that nested draws can each raise and lower it.
int worldSurfaceDrawingCount = 0;

}  // namespace

zkUserInterfaceManager* uiManager = &uiManagerStandin;

// True, true, false leaves 1, so the outer draw still counts. A surplus false at 0 changes
// nothing, so the next true gives 1 and not 0.
void SetGuiWorldSurfaceDrawing(bool raise) {
    if (raise) {
        worldSurfaceDrawingCount++;
    } else if (worldSurfaceDrawingCount > 0) {
        worldSurfaceDrawingCount--;
    }
}

// Above 0 while at least one raise has not been taken back.
int GuiWorldSurfaceDrawingCount() {
    return worldSurfaceDrawingCount;
}
