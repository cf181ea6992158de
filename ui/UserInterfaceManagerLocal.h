#ifndef UI_USERINTERFACEMANAGERLOCAL_H
#define UI_USERINTERFACEMANAGERLOCAL_H

// The GUI manager: owns every loaded GUI and the device context they all
// draw through, shares non-interactive GUIs between their users and frees
// what a level load no longer asks for. One static object; the engine
// reaches it through userInterfaceManager.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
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
    // A GUI took a new name: a listed one is found under it from now on.
    static void Renamed(zkUserInterfaceLocal* gui);
    static void RegisterDemoGui(zkUserInterfaceLocal* gui);
    static zkRectangle& VirtualScreen();
    zkGuiCanvas& GetDC() { return deviceContext; }
    int GuiCount() const { return guiList.Num(); }
    zkUserInterfaceLocal* GetGui(int index) const { return guiList[index]; }

private:
    // A listed GUI's rank in list order (ranks only grow along the list) and
    // the name key it is indexed under.
    struct zkListing {
        uint64_t rank;
        std::string key;
    };
    using zkGuisByRank = std::map<uint64_t, zkUserInterfaceLocal*>;

    // The GUIs that material declarations show on a surface.
    static std::unordered_set<const zkUserInterface*> MaterialGuis();
    static void RunDeferredWork();
    void ReloadNow(bool all);
    void EndLevelLoadNow();
    void ShutdownNow();
    void FreeDoomedGuis();
    // The first listed GUI of that name, or null.
    zkUserInterfaceLocal* FirstListedNamed(const char* name) const;
    // The index follows guiList: a GUI is indexed when it is appended and
    // unindexed when it leaves the list.
    void Index(zkUserInterfaceLocal* gui);
    // Also takes the GUI off the demo list: it is about to be freed.
    void Unindex(zkUserInterfaceLocal* gui);
    // A listed GUI replayed from a demo is in both lists but freed once,
    // as a listed one.
    void DropDemoEntry(zkUserInterfaceLocal* gui);
    void AddKey(zkUserInterfaceLocal* gui, zkListing& listing);
    void DropKey(const zkListing& listing);
    // Position in guiList by rank, without walking the list; -1 when not listed.
    int ListPosition(const zkUserInterfaceLocal* gui) const;

    zkRectangle virtualScreen;
    zkGuiCanvas deviceContext;
    // In the order the GUIs were first loaded, never one twice; a level
    // load asks for hundreds by name, so they are indexed as well.
    zkList<zkUserInterfaceLocal*> guiList;
    std::unordered_map<const zkUserInterfaceLocal*, zkListing> listings;
    std::unordered_map<std::string, zkGuisByRank> guisByKey;
    uint64_t nextRank = 0;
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
