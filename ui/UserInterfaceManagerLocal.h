#ifndef UI_USERINTERFACEMANAGERLOCAL_H
#define UI_USERINTERFACEMANAGERLOCAL_H

// The GUI manager: owns every loaded GUI and the device context they all
// draw through, shares non-interactive GUIs between their users and frees
// what a level load no longer asks for. One static object; the engine
// reaches it through userInterfaceManager.

#include <unordered_set>

#include "baselib/containers/List.h"
#include "ui/GuiCanvas.h"
#include "ui/Rectangle.h"
#include "ui/UserInterface.h"

class zkUserInterfaceLocal;

class zkUserInterfaceManagerLocal : public zkUserInterfaceManager {
public:
    static constexpr int PRECACHE_LINE_SIZE = 1024;

    zkUserInterfaceManagerLocal();
    ~zkUserInterfaceManagerLocal() override;

    void Init() override;
    // Shutdown, EndLevelLoad, Reload and DeAlloc free or rebuild GUIs. A GUI
    // script can ask for any of them through "consolecmd"; while one runs
    // they wait until the script's GUI call has returned.
    void Shutdown() override;
    bool Touch(const char* name) override;
    void WritePrecacheCommands(zkFile* file) override;
    void SetSize(float width, float height) override;
    void BeginLevelLoad() override;
    void EndLevelLoad() override;
    void Reload(bool all) override;
    void ListGuis() const override;
    bool CheckGui(const char* name) const override;
    zkUserInterface* Alloc() const override;
    void DeAlloc(zkUserInterface* gui) override;
    zkUserInterface* FindGui(const char* name, bool loadIfMissing, bool wantPrivateCopy, bool forceShared) override;
    zkListGUI* AllocListGUI() const override;
    void FreeListGUI(zkListGUI* list) override;
    virtual zkUserInterface* FindSecondaryGui(const char* name);

    // A GUI that engine code holds outside the level's lookups (the
    // session's loading screen, say): level loads leave it alone while pinned.
    static void PinGui(zkUserInterface* gui, bool pinned);

    // --- for the GUIs ---
    // Adds a GUI that finished its first load; a GUI already listed stays once.
    static void Register(zkUserInterfaceLocal* gui);
    static void RegisterDemoGui(zkUserInterfaceLocal* gui);
    static zkRectangle& VirtualScreen();
    zkGuiCanvas& GetDC() { return deviceContext; }
    int GuiCount() const { return guiList.Num(); }
    zkUserInterfaceLocal* GetGui(int index) const { return guiList[index]; }

private:
    // The GUIs that material declarations show on a surface.
    static std::unordered_set<const zkUserInterface*> MaterialGuis();
    static void RunDeferredWork();
    void ReloadNow(bool all);
    void EndLevelLoadNow();
    void ShutdownNow();
    void FreeDoomedGuis();

    zkRectangle virtualScreen;
    zkGuiCanvas deviceContext;
    zkList<zkUserInterfaceLocal*> guiList;
    zkList<zkUserInterfaceLocal*> demoGuiList;
    bool reloadPending = false;
    bool reloadAllPending = false;
    bool endLevelLoadPending = false;
    bool shutdownPending = false;
    // Taken off guiList by DeAlloc while a script ran; deleted once it returns.
    zkList<zkUserInterfaceLocal*> doomedGuis;
};

extern zkUserInterfaceManagerLocal uiManagerLocal;

#endif
