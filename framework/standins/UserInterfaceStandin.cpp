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
};

zkUserInterfaceManagerStandin uiManagerStandin;

}  // namespace

zkUserInterfaceManager* uiManager = &uiManagerStandin;
