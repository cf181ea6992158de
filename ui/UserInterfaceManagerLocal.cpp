/*
 * Keeps the list of loaded GUIs, finds or loads them by name, and reloads or frees them, mainly
 * around level loads. The list holds their order, while two indexes reach the same GUIs by pointer
 * and by lower-case name, so additions and removals must change all three together. Work that
 * would free or rebuild GUIs while a script guard is alive is noted as a flag or a doomed entry,
 * and is carried out when the outermost guard ends. The static methods act on the one global
 * manager.
 */
#include "ui/UserInterfaceManagerLocal.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "baselib/core/SizeUnits.h"
#include "baselib/file/File.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "baselib/core/Lib.h"
#include "framework/FileSystem.h"
#include "engine/session/Session.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialHooks.h"
#include "ui/ListGUILocal.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

zkUserInterfaceManagerLocal uiManagerLocal;
zkUserInterfaceManager* userInterfaceManager = &uiManagerLocal;

namespace {


// Equal keys exactly for the names that compare equal ignoring case.
std::string NameKey(const char* name) {
    // Only A to Z are folded, whatever the locale: "Guis/Main.gui" gives "guis/main.gui". Slashes
    // and backslashes stay different. The name must not be null; FirstListedNamed tests that
    // before it calls.
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

// A plain function, so that Init can hand it to the renderer through R_FindGui.
zkUserInterface* FindGuiForMaterial(const char* name, bool load, bool unique, bool forceShared) {
    return uiManagerLocal.FindGui(name, load, unique, forceShared);
}

void ListGuis_f(const zkCmdArgs&) {
    userInterfaceManager->ListGuis();
}

void ReloadGuis_f(const zkCmdArgs& args) {
    // Any other argument, or none, reloads only the GUIs whose files have a newer time stamp.
    if (zkStr::CompareNoCase(args.Argv(1), "all") == 0) {
        common->Printf("Reloading all gui files...\n");
        userInterfaceManager->Reload(true);
    } else {
        common->Printf("Checking for changed gui files...\n");
        userInterfaceManager->Reload(false);
    }
}

void TouchGui_f(const zkCmdArgs& args) {
    const char* name = args.Argv(1);
    if (name[0] == '\0') {
        common->Printf("USAGE: touchGui <guiName>\n");
        return;
    }
    common->Printf("touchGui %s\n", name);
    if (session != nullptr) {
        session->UpdateScreen(true);
    }
    userInterfaceManager->Touch(name);
}

}  // namespace

zkUserInterfaceManagerLocal::zkUserInterfaceManagerLocal() : virtualScreen(0.0f, 0.0f, 640.0f, 480.0f) {
    guiList.SetGranularity(16);
    demoGuiList.SetGranularity(16);
    // From here on new GUIs draw through this manager's context, though Init must still set that
    // context up.
    zkUserInterfaceLocal::sharedCanvas = &deviceContext;
    zkGuiScriptGuard::onIdle = RunDeferredWork;
}

zkUserInterfaceManagerLocal::~zkUserInterfaceManagerLocal() {
    // A guard that ends later must not call into a manager that is gone.
    zkGuiScriptGuard::onIdle = nullptr;
}

void zkUserInterfaceManagerLocal::Init() {
    virtualScreen = zkRectangle(0.0f, 0.0f, 640.0f, 480.0f);
    deviceContext.Init();
    R_FindGui = FindGuiForMaterial;
    cmdSystem->AddCommand("listGuis", ListGuis_f, CMD_FL_RENDERER, "lists guis");
    cmdSystem->AddCommand("reloadGuis", ReloadGuis_f, CMD_FL_RENDERER, "reloads guis");
    cmdSystem->AddCommand("touchGui", TouchGui_f, CMD_FL_RENDERER, "touches a gui");
}

void zkUserInterfaceManagerLocal::Shutdown() {
    // A live guard means that GUI code is still running further up the call stack, so freeing its
    // windows has to wait.
    if (zkGuiScriptGuard::Busy()) {
        shutdownPending = true;
        return;
    }
    ShutdownNow();
}

void zkUserInterfaceManagerLocal::ShutdownNow() {
    // Doomed GUIs have already left guiList, so the loops below do not meet them again.
    FreeDoomedGuis();
    for (int i = 0; i < guiList.Num(); i++) {
        // A GUI can be on both lists. Taking it off the demo list before the delete keeps the
        // second loop from deleting it again.
        DropDemoEntry(guiList[i]);
        delete guiList[i];
    }
    for (int i = 0; i < demoGuiList.Num(); i++) {
        delete demoGuiList[i];
    }
    guiList.Clear();
    listings.clear();
    guisByKey.clear();
    demoGuiList.Clear();
    // Everything these flags asked for concerned GUIs that are now freed.
    reloadPending = false;
    reloadAllPending = false;
    endLevelLoadPending = false;
    shutdownPending = false;
    deviceContext.Shutdown();
}

bool zkUserInterfaceManagerLocal::Touch(const char* name) {
    // Freed when the load fails or an error unwinds it; a loaded GUI is listed.
    std::unique_ptr<zkUserInterface> gui(Alloc());
    const bool loaded = gui->InitFromFile(name, true, true);
    if (loaded) {
        // A successful load has registered the GUI, so the manager's list owns it from here.
        gui.release();
    }
    return loaded;
}

void zkUserInterfaceManagerLocal::WritePrecacheCommands(zkFile* file) {
    for (int i = 0; i < guiList.Num(); i++) {
        char line[PRECACHE_LINE_SIZE];
        // Each line is a touchGui command, so running the file's lines loads the same GUIs again
        // through Touch.
        std::snprintf(line, sizeof(line), "touchGui %s\n", guiList[i]->Name());
        common->Printf("%s", line);
        file->Printf("%s", line);
    }
}

void zkUserInterfaceManagerLocal::SetSize(float width, float height) {
    // Sizes of zero or less leave the virtual screen as it is, but are still passed on to the
    // device context.
    if (width > 0.0f && height > 0.0f) {
        virtualScreen = zkRectangle(0.0f, 0.0f, width, height);
    }
    deviceContext.SetVirtualSize(width, height);
}

void zkUserInterfaceManagerLocal::BeginLevelLoad() {
    for (int i = 0; i < guiList.Num(); i++) {
        zkUserInterfaceLocal* gui = guiList[i];
        zkWindow* desktop = gui->GetDesktop();
        const bool menu = desktop != nullptr && (desktop->GetFlags() & WINFLAG_MENUGUI) != 0;
        // Counts drop to zero here and rise again as the level asks for its GUIs; EndLevelLoadNow
        // frees those still at zero. A count of 3 becomes 0, then 1 when FindGui shares the GUI
        // once, and it is kept. Menus and pinned GUIs keep their counts.
        if (!menu && !gui->IsPinned()) {
            gui->ClearRefs();
        }
    }
}

std::unordered_set<const zkUserInterface*> zkUserInterfaceManagerLocal::MaterialGuis() {
    std::unordered_set<const zkUserInterface*> shown;
    if (declManager == nullptr) {
        // Without a declaration manager the set is empty, and only references and pins keep a GUI.
        return shown;
    }
    const int count = declManager->GetNumDecls(DECL_MATERIAL);
    for (int i = 0; i < count; i++) {
        const auto* material = dynamic_cast<const zkMaterial*>(declManager->DeclByIndex(DECL_MATERIAL, i, false));
        if (material != nullptr && material->gui != nullptr) {
            shown.insert(material->gui);
        }
    }
    return shown;
}

void zkUserInterfaceManagerLocal::EndLevelLoad() {
    if (zkGuiScriptGuard::Busy()) {
        endLevelLoadPending = true;
        return;
    }
    EndLevelLoadNow();
}

// The materials are read once for the whole list, and the kept GUIs close
// up in one pass: a level holds hundreds of GUIs and thousands of materials.
void zkUserInterfaceManagerLocal::EndLevelLoadNow() {
    const std::unordered_set<const zkUserInterface*> shown = MaterialGuis();
    const int count = guiList.Num();
    int kept = 0;
    for (int i = 0; i < count; i++) {
        zkUserInterfaceLocal* gui = guiList[i];
        // A material may point at a GUI that was not asked for during this load, so its pointer
        // counts as a use even at zero references.
        if (gui->GetRefCount() != 0 || gui->IsPinned() || shown.count(gui) != 0) {
            // kept never passes i, so no unread entry is overwritten. With A, B, C and B unused, C
            // moves to index 1 and the tail is cut to two entries. The survivors keep their order,
            // which ListPosition depends on.
            guiList[kept++] = gui;
        } else {
            // Unindex works without guiList, which is half rewritten at this point, and comes
            // before the delete because the indexes still hold the pointer.
            Unindex(gui);
            delete gui;
        }
    }
    while (guiList.Num() > kept) {
        guiList.RemoveIndex(guiList.Num() - 1);
    }
}

void zkUserInterfaceManagerLocal::Reload(bool all) {
    if (zkGuiScriptGuard::Busy()) {
        reloadPending = true;
        // A waiting full reload is not weakened by a later request for changed files only.
        reloadAllPending = reloadAllPending || all;
        return;
    }
    ReloadNow(all);
}

// Flags are cleared before the work runs: a reload runs GUI code of its own,
// and the guards there end at depth zero and call back in here.
void zkUserInterfaceManagerLocal::RunDeferredWork() {
    zkUserInterfaceManagerLocal& manager = uiManagerLocal;
    // Shutting down comes first, since it frees the GUIs that the other tasks would work on.
    if (manager.shutdownPending) {
        manager.ShutdownNow();
        return;
    }
    manager.FreeDoomedGuis();
    if (manager.reloadPending) {
        const bool all = manager.reloadAllPending;
        manager.reloadPending = false;
        manager.reloadAllPending = false;
        manager.ReloadNow(all);
    }
    if (manager.endLevelLoadPending) {
        manager.endLevelLoadPending = false;
        manager.EndLevelLoadNow();
    }
}

void zkUserInterfaceManagerLocal::FreeDoomedGuis() {
    while (doomedGuis.Num() > 0) {
        zkUserInterfaceLocal* gui = doomedGuis[doomedGuis.Num() - 1];
        // Taken off the list before the delete, so a nested call cannot find the same pointer
        // again.
        doomedGuis.RemoveIndex(doomedGuis.Num() - 1);
        delete gui;
    }
}

void zkUserInterfaceManagerLocal::ReloadNow(bool all) {
    for (int i = 0; i < guiList.Num(); i++) {
        zkUserInterfaceLocal* gui = guiList[i];
        long long stamp = 0;
        if (!all) {
            if (zkLib::fileSystem == nullptr) {
                continue;
            }
            zkLib::fileSystem->ReadFile(gui->Name(), nullptr, &stamp);
            // The stamp stays 0 unless the call sets it, so a file that gives none is not
            // reloaded. With a stored stamp of 100, a stamp of 200 reloads and another 100 does
            // not.
            if (stamp <= gui->GetTimeStamp()) {
                continue;
            }
        }
        // The name is copied: loading replaces it.
        const zkStr name = gui->Name();
        // Loads into the same object, so pointers held elsewhere stay valid; only the window tree
        // is new.
        gui->InitFromFile(name.c_str(), true, true);
        common->Printf("reloading %s.\n", name.c_str());
    }
}

void zkUserInterfaceManagerLocal::ListGuis() const {
    common->Printf("\n   size   refs   name\n");
    double total = 0.0;
    int copies = 0;
    int unique = 0;
    for (int i = 0; i < guiList.Num(); i++) {
        zkUserInterfaceLocal* gui = guiList[i];
        // The size adds up the object itself, its dictionary, a name too long for the inline
        // buffer, and the window tree.
        size_t size = sizeof(zkUserInterfaceLocal) + gui->State().GetMemoryUsed();
        size += gui->NameHeapSize();
        zkWindow* desktop = gui->GetDesktop();
        if (desktop != nullptr) {
            size += desktop->TreeMemorySize();
        }
        const bool interactive = gui->IsInteractive();
        // Counted by interactivity, not by the uniqued flag: FindGui does not share an interactive
        // GUI unless it is forced to.
        interactive ? unique++ : copies++;
        common->Printf("%6.1fk %4i (%s) %s ( %i transitions )\n", static_cast<float>(size) / BYTES_PER_KB,
                       gui->GetRefCount(), interactive ? "unique" : "copy", gui->Name(),
                       desktop != nullptr ? desktop->NumTransitions() : 0);
        total += static_cast<double>(size);
    }
    common->Printf("===========\n  %i total Guis ( %i copies, %i unique ), %.2f total Mbytes", guiList.Num(), copies,
                   unique, total * (1.0 / BYTES_PER_MB));
}

bool zkUserInterfaceManagerLocal::CheckGui(const char* name) const {
    zkFile* file = zkLib::fileSystem->OpenFileRead(name, true, nullptr);
    if (file == nullptr) {
        return false;
    }
    zkLib::fileSystem->CloseFile(file);
    return true;
}

zkUserInterface* zkUserInterfaceManagerLocal::Alloc() const {
    return new zkUserInterfaceLocal;
}

void zkUserInterfaceManagerLocal::DeAlloc(zkUserInterface* gui) {
    // The position is looked up before Unindex, because the search needs the listing. A pointer
    // that is not listed is left alone and not deleted.
    const int index = ListPosition(static_cast<zkUserInterfaceLocal*>(gui));
    if (index < 0) {
        return;
    }
    zkUserInterfaceLocal* doomed = guiList[index];
    Unindex(doomed);
    guiList.RemoveIndex(index);
    if (zkGuiScriptGuard::Busy()) {
        // The GUI can no longer be found from now on, but its memory stays until the outermost
        // guard ends.
        doomedGuis.Append(doomed);
        return;
    }
    delete doomed;
}

// Shares the listed GUI when forceShared is set, or when no private copy is wanted and it is not
// interactive; otherwise a new one is loaded. With loadIfMissing false the result is null even if
// a GUI of the name exists but may not be shared. A shared GUI gains a reference, say from 1 to 2,
// while a new one starts with its own.
zkUserInterface* zkUserInterfaceManagerLocal::FindGui(const char* name, bool loadIfMissing, bool wantPrivateCopy,
                                                      bool forceShared) {
    // Only the first listed GUI of the name may be shared.
    zkUserInterfaceLocal* listed = FirstListedNamed(name);
    if (listed != nullptr && (forceShared || (!wantPrivateCopy && !listed->IsInteractive()))) {
        listed->AddRef();
        return listed;
    }
    if (!loadIfMissing) {
        return nullptr;
    }
    std::unique_ptr<zkUserInterface> gui(Alloc());
    if (!gui->InitFromFile(name, true, true)) {
        return nullptr;
    }
    // forceShared outranks the wish for a private copy here too, so the new GUI is not marked as
    // unique.
    gui->SetUniqued(forceShared ? false : wantPrivateCopy);
    return gui.release();
}

zkListGUI* zkUserInterfaceManagerLocal::AllocListGUI() const {
    return new zkListGUILocal;
}

void zkUserInterfaceManagerLocal::FreeListGUI(zkListGUI* list) {
    delete list;
}

zkUserInterface* zkUserInterfaceManagerLocal::FindSecondaryGui(const char* name) {
    // Demo GUIs have a list of their own and are not found through the name index unless they are
    // also listed.
    for (int i = 0; i < demoGuiList.Num(); i++) {
        if (zkStr::CompareNoCase(demoGuiList[i]->Name(), name) == 0) {
            return demoGuiList[i];
        }
    }
    return nullptr;
}

void zkUserInterfaceManagerLocal::PinGui(zkUserInterface* gui, bool pinned) {
    auto* local = static_cast<zkUserInterfaceLocal*>(gui);
    // The pointer is looked up before it is followed, so a GUI that is no longer listed is
    // ignored.
    if (uiManagerLocal.listings.count(local) != 0) {
        local->SetPinned(pinned);
    }
}

void zkUserInterfaceManagerLocal::Register(zkUserInterfaceLocal* gui) {
    // InitFromFile calls this on every load; a reloaded GUI is already listed and must not be
    // added twice.
    if (uiManagerLocal.listings.count(gui) == 0) {
        uiManagerLocal.guiList.Append(gui);
        uiManagerLocal.Index(gui);
    }
}

void zkUserInterfaceManagerLocal::Renamed(zkUserInterfaceLocal* gui) {
    zkUserInterfaceManagerLocal& manager = uiManagerLocal;
    const auto found = manager.listings.find(gui);
    if (found != manager.listings.end()) {
        // The listing still holds the old key, which the GUI itself has already lost. The rank
        // stays, so a renamed GUI keeps its age among others of its new name.
        manager.DropKey(found->second);
        manager.AddKey(gui, found->second);
    }
}

zkUserInterfaceLocal* zkUserInterfaceManagerLocal::FirstListedNamed(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const auto found = guisByKey.find(NameKey(name));
    // DropKey removes emptied entries, so a name that is found has at least one GUI.
    return found != guisByKey.end() ? found->second.begin()->second : nullptr;
}

void zkUserInterfaceManagerLocal::Index(zkUserInterfaceLocal* gui) {
    zkListing& listing = listings[gui];
    // Ranks are not reused: after 0, 1 and 2, with 1 removed, the next GUI gets 3. That keeps the
    // ranks in guiList rising.
    listing.rank = nextRank++;
    AddKey(gui, listing);
}

void zkUserInterfaceManagerLocal::Unindex(zkUserInterfaceLocal* gui) {
    const auto found = listings.find(gui);
    if (found != listings.end()) {
        // The listing holds the key and rank that DropKey needs, so it is erased afterwards. The
        // entry in guiList is left to the caller.
        DropKey(found->second);
        listings.erase(found);
    }
    DropDemoEntry(gui);
}

void zkUserInterfaceManagerLocal::DropDemoEntry(zkUserInterfaceLocal* gui) {
    const int index = demoGuiList.FindIndex(gui);
    if (index >= 0) {
        demoGuiList.RemoveIndex(index);
    }
}

void zkUserInterfaceManagerLocal::AddKey(zkUserInterfaceLocal* gui, zkListing& listing) {
    // The key is stored because the name may change before DropKey needs it. GUIs of the same name
    // share one entry and are told apart by rank.
    listing.key = NameKey(gui->Name());
    guisByKey[listing.key].emplace(listing.rank, gui);
}

// A name no listed GUI has any more leaves no empty entry behind.
void zkUserInterfaceManagerLocal::DropKey(const zkListing& listing) {
    // The result is used without a test, so the listing must have gone through AddKey before.
    const auto found = guisByKey.find(listing.key);
    found->second.erase(listing.rank);
    if (found->second.empty()) {
        guisByKey.erase(found);
    }
}

// guiList runs in rank order: appends take the next rank and removals keep
// the order of the rest.
int zkUserInterfaceManagerLocal::ListPosition(const zkUserInterfaceLocal* gui) const {
    const auto found = listings.find(gui);
    if (found == listings.end()) {
        return -1;
    }
    const uint64_t rank = found->second.rank;
    // A GUI with a listing is also in guiList, so the list has a first element here.
    zkUserInterfaceLocal* const* first = &guiList[0];
    // Binary search by rank: with ranks 0, 2, 5 and 9, looking for 5 stops at index 2. The at()
    // call throws for a GUI without a listing, so the list and the index must agree whenever this
    // runs.
    zkUserInterfaceLocal* const* place = std::partition_point(
        first, first + guiList.Num(), [this, rank](const zkUserInterfaceLocal* listed) {
            return listings.at(listed).rank < rank;
        });
    return static_cast<int>(place - first);
}

void zkUserInterfaceManagerLocal::RegisterDemoGui(zkUserInterfaceLocal* gui) {
    // Demo playback may register the same GUI many times; a second entry would make ShutdownNow
    // delete it twice.
    if (uiManagerLocal.demoGuiList.FindIndex(gui) < 0) {
        uiManagerLocal.demoGuiList.Append(gui);
    }
}

zkRectangle& zkUserInterfaceManagerLocal::VirtualScreen() {
    // Handed out by reference, and zkUserInterfaceLocal::Redraw writes to it when a GUI forces its
    // aspect.
    return uiManagerLocal.virtualScreen;
}
