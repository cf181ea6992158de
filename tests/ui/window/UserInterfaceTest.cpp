// Loading GUIs through the manager: placeholders, reloads, sharing, level
// loads and pins, deferred rebuilds, state traces and the list GUI.

#include <vector>

#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/files/DemoFile.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/material/Material.h"
#include "baselib/core/Exception.h"
#include "tests/support/TestHost.h"
#include "tests/ui/window/WindowFixture.h"
#include "ui/ListGUILocal.h"
#include "ui/UserInterfaceManagerLocal.h"

namespace {

// Loads GUI files held by the test file system through the one global manager and checks which
// GUIs it lists, shares, rebuilds and frees. A typical test adds files, loads them, acts through
// the manager or an input event, and then reads the list, the GUI's state or the captured console
// output. Manager, cvars, commands and the declaration manager are process-wide, so whatever a
// test changes there has to be put back. The list GUI tests build on the same fixture and read
// rows back as state keys.
constexpr const char STATIC_GUI[] = "windowDef Desktop { rect 0,0,640,480 text \"hello\" }\n";
// The onAction script is what makes this GUI interactive, and so copied rather than shared;
// STATIC_GUI has no script and is shared. Tests choose between the two for that difference.
constexpr const char BUTTON_GUI[] =
    "windowDef Desktop { rect 0,0,640,480\n"
    "  windowDef B { rect 0,0,100,100 onAction { set \"gui::pressed\" 1 ; } }\n"
    "}\n";

class UserInterfaceTest : public WindowTest {
protected:
    // Frees from the front until the list is empty; DeAlloc shortens the list at once, so the loop
    // ends. GUIs go before the base fixture is torn down, and the debug cvar returns to 0 so that
    // no later test sees its traces.
    void TearDown() override {
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        cvarSystem->SetInteger("gui_debugScript", 0);
        WindowTest::TearDown();
    }
    // The three flags mean: load the file if no match is listed, do not demand a private copy, and
    // do not share an interactive GUI. Loading a shareable GUI again returns the same pointer with
    // one more reference.
    zkUserInterfaceLocal* Load(const char* path) {
        return static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, false, false));
    }
    // The fields that are not set stay zero. In a key event value is the key and value2 tells a
    // press (1) from a release (0).
    zkSysEvent Key(int key, bool down) {
        zkSysEvent event{};
        event.type = SE_KEY;
        event.value = key;
        event.value2 = down ? 1 : 0;
        return event;
    }
    zkTestCommon& Common() { return TestHost().common; }
};

TEST_F(UserInterfaceTest, AMissingFileLoadsAPlaceholderAndAnEmptyPathFails) {
    // Alloc alone does not list the GUI; a load that succeeds does. A missing file counts as
    // success, an empty path does not.
    zkUserInterface* gui = userInterfaceManager->Alloc();
    EXPECT_FALSE(gui->InitFromFile(""));
    EXPECT_EQ(uiManagerLocal.GuiCount(), 0);
    Common().Clear();
    ASSERT_TRUE(gui->InitFromFile("guis/missing.gui"));
    ASSERT_EQ(Common().warnings.size(), 1u);
    EXPECT_NE(Common().warnings[0].find("Couldn't load gui: 'guis/missing.gui'"), std::string::npos)
        << Common().warnings[0];
    ASSERT_NE(gui->GetDesktop(), nullptr);
    EXPECT_STREQ(gui->GetDesktop()->text.GetText(), "Invalid GUI: guis/missing.gui");
    // The load itself writes this text into the state, whatever the file holds. The name key is
    // left unset for a placeholder, unlike for a file that was found.
    EXPECT_STREQ(gui->GetStateString("text"), "Test Text!");
    EXPECT_STREQ(gui->GetStateString("name", "<none>"), "<none>");
    // Now that it is listed, TearDown frees the GUI and the test must not delete it.
    EXPECT_EQ(uiManagerLocal.GuiCount(), 1);
}

TEST_F(UserInterfaceTest, ManagerLoadsTakeAMissingFileAsAPlaceholderButRefuseAnEmptyName) {
    EXPECT_EQ(userInterfaceManager->FindGui("", true, false, false), nullptr);
    EXPECT_FALSE(userInterfaceManager->Touch(""));
    EXPECT_EQ(uiManagerLocal.GuiCount(), 0);

    zkUserInterface* found = userInterfaceManager->FindGui("guis/absent.gui", true, false, false);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetDesktop()->text.GetText(), "Invalid GUI: guis/absent.gui");
    // Touch succeeds for a missing file too, and its placeholder is listed like any other GUI.
    EXPECT_TRUE(userInterfaceManager->Touch("guis/gone.gui"));
    EXPECT_EQ(uiManagerLocal.GuiCount(), 2);

    // Freeing a GUI the manager does not hold leaves its list alone.
    zkUserInterface* stray = userInterfaceManager->Alloc();
    userInterfaceManager->DeAlloc(stray);
    EXPECT_EQ(uiManagerLocal.GuiCount(), 2);
    // DeAlloc ignored the unlisted GUI, so it still belongs to the test.
    delete stray;
}

TEST_F(UserInterfaceTest, AReloadKeepsWhatTheGameWrote) {
    AddFile("guis/hud.gui", STATIC_GUI);
    zkUserInterfaceLocal* gui = Load("guis/hud.gui");
    ASSERT_NE(gui, nullptr);
    EXPECT_STREQ(gui->GetStateString("name"), "guis/hud.gui");
    gui->SetStateString("health", "73");
    gui->SetStateString("text", "changed");
    // With true the reload takes files whatever their timestamps; this file has not changed since
    // it was loaded.
    userInterfaceManager->Reload(true);
    EXPECT_STREQ(gui->GetStateString("health"), "73");
    // Keys the game added survive, but text is written again by each load, so the game's own value
    // for it is lost.
    EXPECT_STREQ(gui->GetStateString("text"), "Test Text!");
    EXPECT_EQ(uiManagerLocal.GuiCount(), 1);
}

TEST_F(UserInterfaceTest, NonInteractiveGuisAreSharedAndInteractiveOnesCopied) {
    AddFile("guis/static.gui", STATIC_GUI);
    AddFile("guis/button.gui", BUTTON_GUI);
    zkUserInterfaceLocal* first = Load("guis/static.gui");
    EXPECT_EQ(Load("guis/static.gui"), first);
    // Names are matched without regard to case. This third load brings the reference count to 3.
    EXPECT_EQ(Load("GUIS/Static.gui"), first);
    EXPECT_EQ(first->GetRefCount(), 3);

    zkUserInterfaceLocal* a = Load("guis/button.gui");
    zkUserInterfaceLocal* b = Load("guis/button.gui");
    EXPECT_TRUE(a->IsInteractive());
    EXPECT_NE(a, b);
    // The last flag shares even an interactive GUI and picks the first one listed under the name.
    EXPECT_EQ(userInterfaceManager->FindGui("guis/button.gui", true, false, true), a);

    // The second flag forces a new GUI although a shareable one is listed, and leaves that one's
    // reference count alone.
    zkUserInterface* privateCopy = userInterfaceManager->FindGui("guis/static.gui", true, true, false);
    EXPECT_NE(privateCopy, first);
    EXPECT_TRUE(privateCopy->IsUniqued());
    EXPECT_EQ(first->GetRefCount(), 3);
    const int loaded = uiManagerLocal.GuiCount();
    AddFile("guis/other.gui", STATIC_GUI);
    // Without the load flag this is a pure lookup: the file exists, but no GUI of that name is
    // listed.
    EXPECT_EQ(userInterfaceManager->FindGui("guis/other.gui", false, false, false), nullptr);
    EXPECT_EQ(uiManagerLocal.GuiCount(), loaded) << "nothing loaded";
}

// Interactive copies of one file share a name; each lookup that may share
// takes the first listed one, whatever went before it.
TEST_F(UserInterfaceTest, SharedLookupsTakeTheFirstListedGuiOfANameThroughRemovals) {
    AddFile("guis/panel.gui", BUTTON_GUI);
    AddFile("guis/static.gui", STATIC_GUI);
    zkUserInterfaceLocal* a = Load("guis/panel.gui");
    zkUserInterfaceLocal* other = Load("guis/static.gui");
    zkUserInterfaceLocal* b = Load("guis/panel.gui");
    zkUserInterfaceLocal* c = Load("guis/panel.gui");
    ASSERT_TRUE(a != b && b != c && a != c);
    // A lookup that cannot load, so that asking does not itself change the list. Its odd case
    // checks the name match as well.
    auto shared = [] { return userInterfaceManager->FindGui("GUIS/Panel.GUI", false, false, true); };
    EXPECT_EQ(shared(), a);
    userInterfaceManager->DeAlloc(a);
    userInterfaceManager->DeAlloc(a);  // not listed any more: ignored
    EXPECT_EQ(shared(), b);
    EXPECT_EQ(userInterfaceManager->FindGui("guis/panel.gui", false, false, false), nullptr)
        << "the first one is interactive: no later one is looked at";
    // A level that asks for c and the static GUI only frees b.
    userInterfaceManager->BeginLevelLoad();
    // Loading again adds the reference that keeps this GUI over the level load.
    EXPECT_EQ(Load("guis/static.gui"), other);
    // Loading the panel by name would make a fourth copy, as it is interactive, so c gets its
    // reference directly. b has none and goes.
    c->AddRef();
    userInterfaceManager->EndLevelLoad();
    EXPECT_EQ(shared(), c);
    ASSERT_EQ(uiManagerLocal.GuiCount(), 2);
    EXPECT_EQ(uiManagerLocal.GetGui(0), other);
    EXPECT_EQ(uiManagerLocal.GetGui(1), c);
    userInterfaceManager->DeAlloc(c);
    EXPECT_EQ(userInterfaceManager->FindGui("guis/panel.gui", false, false, true), nullptr);
    EXPECT_EQ(Load("guis/static.gui"), other);
}

// Freeing from the front, the middle and the back keeps the others in their
// order, and each one still frees and pins by itself afterwards.
TEST_F(UserInterfaceTest, FreeingGuisKeepsTheOthersInOrderAndReachable) {
    const char* const names[] = {"guis/f0.gui", "guis/f1.gui", "guis/f2.gui", "guis/f3.gui", "guis/f4.gui"};
    std::vector<zkUserInterfaceLocal*> guis;
    for (const char* name : names) {
        AddFile(name, STATIC_GUI);
        guis.push_back(Load(name));
    }
    // Middle, then front, then back of five. The two left over, f1 and f3, move to positions 0 and
    // 1, and later lookups by name or pointer have to follow them there.
    userInterfaceManager->DeAlloc(guis[2]);
    userInterfaceManager->DeAlloc(guis[0]);
    userInterfaceManager->DeAlloc(guis[4]);
    ASSERT_EQ(uiManagerLocal.GuiCount(), 2);
    EXPECT_EQ(uiManagerLocal.GetGui(0), guis[1]);
    EXPECT_EQ(uiManagerLocal.GetGui(1), guis[3]);
    // Pinning has to find the GUI in the list, at the position it moved to.
    zkUserInterfaceManagerLocal::PinGui(guis[3], true);
    EXPECT_TRUE(guis[3]->IsPinned());
    userInterfaceManager->DeAlloc(guis[1]);
    ASSERT_EQ(uiManagerLocal.GuiCount(), 1);
    EXPECT_EQ(uiManagerLocal.GetGui(0), guis[3]);
    EXPECT_EQ(userInterfaceManager->FindGui(names[3], false, false, false), guis[3]);
    EXPECT_EQ(userInterfaceManager->FindGui(names[1], false, false, false), nullptr);
    zkUserInterfaceManagerLocal::PinGui(guis[3], false);
    // A GUI that is not listed is not pinned.
    zkUserInterfaceLocal stray;
    zkUserInterfaceManagerLocal::PinGui(&stray, true);
    EXPECT_FALSE(stray.IsPinned());
}

// A listed GUI loaded again from another file is found under its new name
// only, behind GUIs of that name listed before it; reloads list no GUI twice.
TEST_F(UserInterfaceTest, AListedGuiLoadedFromAnotherFileIsFoundUnderItsNewName) {
    AddFile("guis/old.gui", STATIC_GUI);
    AddFile("guis/new.gui", STATIC_GUI);
    zkUserInterfaceLocal* earlier = Load("guis/new.gui");
    zkUserInterfaceLocal* moved = Load("guis/old.gui");
    // Loading into a listed GUI renames it in place: it keeps position 1 and the count stays 2.
    // The old name must stop finding it.
    ASSERT_TRUE(moved->InitFromFile("guis/new.gui"));
    userInterfaceManager->Reload(true);
    ASSERT_EQ(uiManagerLocal.GuiCount(), 2);
    EXPECT_EQ(uiManagerLocal.GetGui(1), moved);
    EXPECT_EQ(userInterfaceManager->FindGui("guis/old.gui", false, false, false), nullptr);
    EXPECT_EQ(userInterfaceManager->FindGui("guis/new.gui", false, false, false), earlier);
    // Once the earlier holder of the name is gone, the renamed GUI is the first match.
    userInterfaceManager->DeAlloc(earlier);
    EXPECT_EQ(userInterfaceManager->FindGui("guis/NEW.gui", false, false, false), moved);
}

TEST_F(UserInterfaceTest, AQuietReloadTakesOnlyNewerFiles) {
    AddFile("guis/a.gui", STATIC_GUI, 10);
    AddFile("guis/b.gui", STATIC_GUI, 10);
    Load("guis/a.gui");
    Load("guis/b.gui");
    // Both files were loaded at time 10. b is now newer than its GUI and a is not, and the exact
    // output below shows that a was not touched.
    TestHost().fileSystem.SetTimestamp("guis/b.gui", 11);
    Common().Clear();
    userInterfaceManager->Reload(false);
    EXPECT_EQ(Common().Output(), "reloading guis/b.gui.\n");
}

TEST_F(UserInterfaceTest, ListingShowsSizesCountsAndTotals) {
    Common().Clear();
    userInterfaceManager->ListGuis();
    EXPECT_EQ(Common().Output(),
              "\n   size   refs   name\n===========\n  0 total Guis ( 0 copies, 0 unique ), 0.00 total Mbytes");
    AddFile("guis/static.gui", STATIC_GUI);
    AddFile("guis/button.gui", BUTTON_GUI);
    Load("guis/static.gui");
    Load("guis/button.gui");
    Common().Clear();
    userInterfaceManager->ListGuis();
    const std::string out = Common().Output();
    // A shareable GUI is listed as a copy and an interactive one as unique. The searches start at
    // the reference count, which leaves the size in front of it unchecked.
    EXPECT_NE(out.find("   1 (copy) guis/static.gui ( 0 transitions )\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   1 (unique) guis/button.gui ( 0 transitions )\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  2 total Guis ( 1 copies, 1 unique )"), std::string::npos) << out;
}

// Every listed GUI in load order, touched GUIs too; a line too long for the
// line buffer is cut to fit it.
TEST_F(UserInterfaceTest, PrecacheCommandsTouchEveryListedGuiInLoadOrder) {
    AddFile("guis/a.gui", STATIC_GUI);
    AddFile("guis/b.gui", BUTTON_GUI);
    Load("guis/a.gui");
    ASSERT_TRUE(userInterfaceManager->Touch("guis/b.gui"));
    // The name alone fills the line buffer, so the line with its command word in front is certain
    // to overflow it.
    const std::string longName = "guis/" + std::string(zkUserInterfaceManagerLocal::PRECACHE_LINE_SIZE, 'x');
    // No such file exists, so a placeholder is listed, and placeholders are written out too.
    Load(longName.c_str());
    // Drops the missing-file warning, so that the output compared below holds the commands alone.
    Common().Clear();
    zkFile* f = zkLib::fileSystem->OpenFileWrite("precache.cfg");
    userInterfaceManager->WritePrecacheCommands(f);
    zkLib::fileSystem->CloseFile(f);
    // One place of the buffer goes to the terminating zero. The newline lies past the cut and is
    // lost, which is why the expected text ends without one.
    const std::string cut = ("touchGui " + longName).substr(0, zkUserInterfaceManagerLocal::PRECACHE_LINE_SIZE - 1);
    const std::string expected = "touchGui guis/a.gui\ntouchGui guis/b.gui\n" + cut;
    EXPECT_EQ(Common().Output(), expected);
    // Formatted file text ends its lines with a carriage return and a newline.
    EXPECT_EQ(TestHost().fileSystem.Contents("precache.cfg"),
              "touchGui guis/a.gui\r\ntouchGui guis/b.gui\r\n" + cut);
}

TEST_F(UserInterfaceTest, LevelLoadsFreeUnaskedGuisButKeepMenusAndPinnedOnes) {
    AddFile("guis/level.gui", STATIC_GUI);
    AddFile("guis/menu.gui", "windowDef Desktop { rect 0,0,640,480 menugui 1 }\n");
    AddFile("guis/loading.gui", "windowDef Desktop { rect 0,0,640,480 text \"loading\" }\n");
    Load("guis/level.gui");
    Load("guis/menu.gui");
    zkUserInterfaceLocal* held = Load("guis/loading.gui");
    zkUserInterfaceManagerLocal::PinGui(held, true);
    // Two rounds, since a GUI could survive the first by a reference left over from its load.
    // Nobody asks for the pinned GUI in either.
    for (int level = 0; level < 2; level++) {
        userInterfaceManager->BeginLevelLoad();
        userInterfaceManager->EndLevelLoad();
    }
    ASSERT_EQ(uiManagerLocal.GuiCount(), 2);
    EXPECT_STREQ(uiManagerLocal.GetGui(0)->Name(), "guis/menu.gui");
    EXPECT_EQ(uiManagerLocal.GetGui(1), held);
    // Still usable after both level loads.
    held->Redraw(100);
    // The redraw writes the cursor position into the state, so a value here shows that the kept
    // GUI really ran.
    EXPECT_STREQ(held->GetStateString("mousex"), "0");
    // Without the pin the next level load frees it, and the menu alone is left.
    zkUserInterfaceManagerLocal::PinGui(held, false);
    userInterfaceManager->BeginLevelLoad();
    userInterfaceManager->EndLevelLoad();
    EXPECT_EQ(uiManagerLocal.GuiCount(), 1);
}

// The declarations as a level load sees them: materials, some showing a GUI.
class MaterialDecls : public zkTestDeclManager {
public:
    // Other types report no declarations, so a walk over them ends before DeclByIndex could return
    // null.
    int GetNumDecls(zkDeclType type) override {
        return type == DECL_MATERIAL ? static_cast<int>(materials.size()) : 0;
    }
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool) override {
        return type == DECL_MATERIAL ? &materials[static_cast<size_t>(index)] : nullptr;
    }
    // Two default materials, whose gui pointers the tests set. The pointer DeclByIndex hands out
    // goes into this vector, so it must not grow during a level load.
    std::vector<zkMaterial> materials = std::vector<zkMaterial>(2);
};

TEST_F(UserInterfaceTest, ALevelLoadKeepsAGuiThatAMaterialShows) {
    AddFile("guis/screen.gui", STATIC_GUI);
    AddFile("guis/other.gui", STATIC_GUI);
    zkUserInterfaceLocal* screen = Load("guis/screen.gui");
    Load("guis/other.gui");
    MaterialDecls decls;
    decls.materials[1].gui = screen;
    zkDeclManager* saved = declManager;
    // Swapped in for the level load only and put back before the assertions: a failing ASSERT
    // returns at once and would leave the global pointing at a dead local.
    declManager = &decls;
    userInterfaceManager->BeginLevelLoad();
    userInterfaceManager->EndLevelLoad();
    declManager = saved;
    // The manager still owns the GUI, so the pointer is taken out before the materials are
    // destroyed.
    decls.materials[1].gui = nullptr;
    ASSERT_EQ(uiManagerLocal.GuiCount(), 1);
    EXPECT_EQ(uiManagerLocal.GetGui(0), screen);
    EXPECT_EQ(screen->GetRefCount(), 0) << "held by the material, not counted";
}

// Freed GUIs between kept ones of every kind: the kept ones close up in their order.
TEST_F(UserInterfaceTest, ALevelLoadKeepsAskedShownAndPinnedGuisInTheirOrder) {
    // g1 is asked for again, g3 and g6 are shown by materials and g5 is pinned. g0, g2 and g4 have
    // nothing to keep them and are freed from between the others.
    const char* const names[] = {"guis/g0.gui", "guis/g1.gui", "guis/g2.gui", "guis/g3.gui",
                                 "guis/g4.gui", "guis/g5.gui", "guis/g6.gui"};
    std::vector<zkUserInterfaceLocal*> guis;
    for (const char* name : names) {
        AddFile(name, STATIC_GUI);
        guis.push_back(Load(name));
    }
    MaterialDecls decls;
    // The materials name g6 before g3, so the order checked below can only come from the list.
    decls.materials[0].gui = guis[6];
    decls.materials[1].gui = guis[3];
    zkUserInterfaceManagerLocal::PinGui(guis[5], true);
    zkDeclManager* saved = declManager;
    declManager = &decls;
    userInterfaceManager->BeginLevelLoad();
    EXPECT_EQ(Load(names[1]), guis[1]) << "asked for again by the new level";
    userInterfaceManager->EndLevelLoad();
    declManager = saved;
    decls.materials[0].gui = nullptr;
    decls.materials[1].gui = nullptr;
    zkUserInterfaceManagerLocal::PinGui(guis[5], false);
    const std::vector<zkUserInterfaceLocal*> expected = {guis[1], guis[3], guis[5], guis[6]};
    std::vector<zkUserInterfaceLocal*> listed;
    for (int i = 0; i < uiManagerLocal.GuiCount(); i++) {
        listed.push_back(uiManagerLocal.GetGui(i));
    }
    EXPECT_EQ(listed, expected);
    // The level load started its count again at zero; the one reference is the load made in
    // between.
    EXPECT_EQ(guis[1]->GetRefCount(), 1);
    // The list still takes new GUIs after the last kept one.
    AddFile("guis/next.gui", STATIC_GUI);
    zkUserInterfaceLocal* next = Load("guis/next.gui");
    // Four kept and one new make five, with the new one at index 4.
    ASSERT_EQ(uiManagerLocal.GuiCount(), 5);
    EXPECT_EQ(uiManagerLocal.GetGui(4), next);
}

TEST_F(UserInterfaceTest, ARebuildForgetsTheWaitingBindWindow) {
    AddFile("guis/bind.gui", BUTTON_GUI);
    zkUserInterfaceLocal* gui = Load("guis/bind.gui");
    // The GUI remembers a window inside its current tree. The reload destroys that tree, so the
    // pointer has to be cleared with it.
    gui->SetPendingBindWindow(gui->GetDesktop()->FindChildByName("B"));
    userInterfaceManager->Reload(true);
    EXPECT_EQ(gui->GetPendingBindWindow(), nullptr);
    const zkSysEvent press = Key('a', true);
    // With no bind waiting the key goes through ordinary handling, which has no command to return.
    EXPECT_STREQ(gui->HandleEvent(&press, 10), "");
}

TEST_F(UserInterfaceTest, AKeyPressEndsTheBindWaitAndAReleaseGoesToTheDesktop) {
    AddFile("guis/bind.gui", "windowDef Desktop { rect 0,0,640,480 onESC { set \"gui::esc\" 1 ; } "
                             "windowDef B { rect 0,0,10,10 } }\n");
    zkUserInterfaceLocal* gui = Load("guis/bind.gui");
    gui->SetPendingBindWindow(gui->GetDesktop()->FindChildByName("B"));
    const zkSysEvent release = Key(K_ESCAPE, false);
    gui->HandleEvent(&release, 10);
    // The release of the key that started a bind arrives first in practice, so it must not end the
    // wait.
    EXPECT_NE(gui->GetPendingBindWindow(), nullptr);
    const zkSysEvent press = Key(K_ESCAPE, true);
    // This press is used up by the bind: the wait ends and onESC does not run. The same press sent
    // once more reaches the desktop and sets the key.
    gui->HandleEvent(&press, 20);
    EXPECT_EQ(gui->GetPendingBindWindow(), nullptr);
    EXPECT_STREQ(gui->GetStateString("esc", "<none>"), "<none>");
    gui->HandleEvent(&press, 30);
    EXPECT_STREQ(gui->GetStateString("esc"), "1");
}

// Stands in for a console command. The script passes an argument, which is ignored here.
void ReloadAll(const zkCmdArgs&) {
    userInterfaceManager->Reload(true);
}

TEST_F(UserInterfaceTest, AReloadAskedForByAScriptWaitsUntilTheEventReturns) {
    cmdSystem->AddCommand("reloadGuis", ReloadAll, CMD_FL_RENDERER, "reloads guis");
    AddFile("guis/reload.gui", "windowDef Desktop { rect 0,0,640,480\n"
                               "  windowDef B { rect 0,0,100,100\n"
                               "    onAction { consolecmd \"reloadGuis all\" ; set \"gui::after\" 1 ; }\n"
                               "  }\n"
                               "}\n");
    zkUserInterfaceLocal* gui = Load("guis/reload.gui");
    // Kept for comparison only; after the reload it points at a window that has been destroyed and
    // must not be followed.
    const zkWindow* before = gui->GetDesktop();
    gui->SetCursor(50.0f, 50.0f);
    const zkSysEvent press = Key(K_MOUSE1, true);
    gui->HandleEvent(&press, 100);
    cmdSystem->RemoveCommand("reloadGuis");
    // The set comes after the reload command in the same script. It still ran, and its value
    // outlived the rebuild.
    EXPECT_STREQ(gui->GetStateString("after"), "1");
    EXPECT_NE(gui->GetDesktop(), before);
    EXPECT_NE(gui->GetDesktop()->FindChildByName("B"), nullptr);
}

// The deferred reload meets a GUI file that no longer parses: its error
// unwinds out of the GUI call that ran the script, as it would out of the
// console command, and the GUIs stay usable.
TEST_F(UserInterfaceTest, AScriptAskedReloadOfABrokenGuiRaisesTheLoadErrorToTheCaller) {
    cmdSystem->AddCommand("reloadGuis", ReloadAll, CMD_FL_RENDERER, "reloads guis");
    AddFile("guis/reload.gui", "windowDef Desktop { rect 0,0,640,480\n"
                               "  windowDef B { rect 0,0,100,100 onAction { consolecmd \"reloadGuis all\" ; } }\n"
                               "}\n");
    AddFile("guis/later.gui", STATIC_GUI);
    zkUserInterfaceLocal* gui = Load("guis/reload.gui");
    zkUserInterfaceLocal* later = Load("guis/later.gui");
    // Changed after both GUIs were loaded, so the reload is the first to read the broken text. The
    // GUI whose script asks for the reload has a good file itself.
    AddFile("guis/later.gui", "windowDef Desktop { rect 0,0,640,480 }\nbogus\n");
    gui->SetCursor(50.0f, 50.0f);
    const zkSysEvent press = Key(K_MOUSE1, true);
    try {
        gui->HandleEvent(&press, 100);
        ADD_FAILURE() << "the broken file was accepted";
    } catch (const zkException& e) {
        // The error names the other GUI's file, although it comes out of this GUI's event call.
        EXPECT_STREQ(e.error, "Parsing gui guis/later.gui invalid token bogus\n");
    }
    cmdSystem->RemoveCommand("reloadGuis");
    // The failed load leaves the GUI marked as loading; a later reload that parses clears the
    // mark.
    EXPECT_TRUE(later->IsLoading());
    AddFile("guis/later.gui", STATIC_GUI);
    userInterfaceManager->Reload(true);
    EXPECT_FALSE(later->IsLoading());
    // The script runs again and asks for another reload, this time with good files, so a deferred
    // request still works after the error.
    gui->HandleEvent(&press, 200);
    EXPECT_EQ(uiManagerLocal.GuiCount(), 2);
}

// The GUI a script frees itself from, and what the manager held when the
// script's command ran.
zkUserInterfaceLocal* scriptedGui = nullptr;
// Set by the commands below; -1 means that no command ran, which no real count can equal.
int guisWhileScriptRan = -1;

// A console command gets nothing but its arguments, so the GUI to free comes from a global.
void FreeScriptedGui(const zkCmdArgs&) {
    userInterfaceManager->DeAlloc(scriptedGui);
    guisWhileScriptRan = uiManagerLocal.GuiCount();
}

// No GUI is asked for between the two calls, so a level load frees both once it takes effect.
void LoadNextLevel(const zkCmdArgs&) {
    userInterfaceManager->BeginLevelLoad();
    userInterfaceManager->EndLevelLoad();
    guisWhileScriptRan = uiManagerLocal.GuiCount();
}

void ShutDownGuis(const zkCmdArgs&) {
    userInterfaceManager->Shutdown();
    guisWhileScriptRan = uiManagerLocal.GuiCount();
}

// A script freeing its own GUI through a console command: the event, the
// script's remaining commands and the tick all still run in live windows
// (the sanitizer build sees any use after free); the GUI goes once the
// event has returned.
TEST_F(UserInterfaceTest, FreeingAskedForByAScriptWaitsUntilTheEventReturns) {
    struct Case {
        const char* label;
        void (*command)(const zkCmdArgs&);
        // DeAlloc drops the count from 2 to 1 at once and leaves the unrelated GUI. The other two
        // still show 2 while the script runs, and 0 once the event has returned.
        int guisWhileRunning;
        int guisAfter;
    };
    // Two GUIs are loaded: the scripted one and an unrelated one.
    const Case cases[] = {
        {"DeAlloc", FreeScriptedGui, 1, 1},
        {"EndLevelLoad", LoadNextLevel, 2, 0},
        {"Shutdown", ShutDownGuis, 2, 0},
    };
    AddFile("guis/freed.gui", "windowDef Desktop { rect 0,0,640,480\n"
                              "  windowDef B { rect 0,0,100,100\n"
                              "    onAction { consolecmd \"freeMe\" ; set \"gui::after\" 1 ; set \"B::visible\" 0 ; }\n"
                              "  }\n"
                              "}\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The script's command name stays the same while the function behind it changes, so one
        // GUI file serves all three cases.
        cmdSystem->AddCommand("freeMe", c.command, CMD_FL_RENDERER, "frees the scripted gui");
        // Loaded anew for each case, because the previous one freed it.
        scriptedGui = Load("guis/freed.gui");
        ASSERT_NE(scriptedGui, nullptr);
        AddFile("guis/other.gui", STATIC_GUI);
        Load("guis/other.gui");
        guisWhileScriptRan = -1;
        scriptedGui->SetCursor(50.0f, 50.0f);
        const zkSysEvent press = Key(K_MOUSE1, true);
        scriptedGui->HandleEvent(&press, 100);
        cmdSystem->RemoveCommand("freeMe");
        // DeAlloc takes the GUI off the list at once, so it can no longer be
        // found; the level load and shutdown leave everything in place until
        // the script has finished.
        EXPECT_EQ(guisWhileScriptRan, c.guisWhileRunning);
        EXPECT_EQ(uiManagerLocal.GuiCount(), c.guisAfter);
        EXPECT_EQ(uiManagerLocal.FindGui("guis/freed.gui", false, false, true), nullptr);
        // The DeAlloc case leaves the unrelated GUI behind, which would spoil the counts of the
        // next case.
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
    }
}

TEST_F(UserInterfaceTest, AnInvalidTopLevelTokenRaisesTheLoadError) {
    AddFile("guis/bad.gui", "windowDef Desktop { rect 0,0,640,480 }\nbogus\n");
    zkUserInterface* gui = userInterfaceManager->Alloc();
    try {
        gui->InitFromFile("guis/bad.gui");
        // Reached only if nothing was thrown. It records a failure without returning, so the GUI
        // is still deleted below.
        ADD_FAILURE() << "the invalid token was accepted";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "Parsing gui guis/bad.gui invalid token bogus\n");
    }
    EXPECT_EQ(uiManagerLocal.GuiCount(), 0);
    // The load threw before the GUI was listed, so neither the manager nor TearDown frees it.
    delete gui;
}

TEST_F(UserInterfaceTest, TheCursorIsClampedToTheScreen) {
    AddFile("guis/static.gui", STATIC_GUI);
    zkUserInterfaceLocal* gui = Load("guis/static.gui");
    zkSysEvent move{};
    move.type = SE_MOUSE;
    // Mouse events carry relative movement, here far past the top left corner.
    move.value = -2000;
    move.value2 = -2000;
    gui->HandleEvent(&move, 0);
    EXPECT_FLOAT_EQ(gui->CursorX(), 0.0f);
    EXPECT_FLOAT_EQ(gui->CursorY(), 0.0f);
    // From the clamped 0 a move of 10 lands on 10: the overshoot of the first move is not
    // remembered.
    move.value = 10;
    move.value2 = 10;
    gui->HandleEvent(&move, 0);
    EXPECT_FLOAT_EQ(gui->CursorX(), 10.0f);
    EXPECT_FLOAT_EQ(gui->CursorY(), 10.0f);
}

TEST_F(UserInterfaceTest, StateTracesFollowTheChangeRules) {
    AddFile("guis/static.gui", STATIC_GUI);
    zkUserInterfaceLocal* gui = Load("guis/static.gui");
    cvarSystem->SetInteger("gui_debugScript", 4);
    Common().Clear();
    // A missing key already reads as false, so this is no change and leaves no trace. Setting a
    // missing key to true further down does.
    gui->SetStateBool("flag", false);
    gui->SetStateString("word", "Abc");
    // Differing in case alone, this is not traced, but the new spelling is stored all the same.
    gui->SetStateString("word", "ABC");
    EXPECT_EQ(Common().Output(), "GUI: state word = \"Abc\" (was \"\") gui=guis/static.gui\n");
    EXPECT_STREQ(gui->GetStateString("word"), "ABC");
    Common().Clear();
    gui->SetStateBool("other", true);
    EXPECT_EQ(Common().Output(), "GUI: state other = 1 (was 0) gui=guis/static.gui\n");
}

TEST_F(UserInterfaceTest, NonInteractiveStateOverridesScripts) {
    AddFile("guis/button.gui", BUTTON_GUI);
    zkUserInterfaceLocal* gui = Load("guis/button.gui");
    ASSERT_TRUE(gui->IsInteractive());
    gui->SetStateString("noninteractive", "1");
    // The state key is taken up by this call; writing it is the first of two steps.
    gui->StateChanged(0);
    EXPECT_FALSE(gui->IsInteractive());
}

TEST_F(UserInterfaceTest, AForcedAspectSetsTheVirtualScreenAndSetSizeNeedsBothSides) {
    // The virtual screen is shared by the whole process, so it is saved here and restored at the
    // end.
    const zkRectangle saved = zkUserInterfaceManagerLocal::VirtualScreen();
    AddFile("guis/wide.gui", "windowDef Desktop { rect 0,0,800,600 forceaspectwidth 800 forceaspectheight 600 }\n");
    zkUserInterfaceLocal* gui = Load("guis/wide.gui");
    gui->Redraw(10);
    EXPECT_FLOAT_EQ(zkUserInterfaceManagerLocal::VirtualScreen().w, 800.0f);
    EXPECT_FLOAT_EQ(zkUserInterfaceManagerLocal::VirtualScreen().h, 600.0f);
    // A width of 0 leaves the virtual screen's width at 800, while the drawing context still takes
    // the height of 480.
    userInterfaceManager->SetSize(0.0f, 480.0f);
    EXPECT_FLOAT_EQ(zkUserInterfaceManagerLocal::VirtualScreen().w, 800.0f);
    EXPECT_FLOAT_EQ(uiManagerLocal.GetDC().GetVirtualHeight(), 480.0f);
    userInterfaceManager->SetSize(saved.w, saved.h);
}

TEST_F(UserInterfaceTest, RedrawTracesAreAtLeast250MsecApart) {
    AddFile("guis/static.gui", STATIC_GUI);
    zkUserInterfaceLocal* gui = Load("guis/static.gui");
    // The last trace time is process-wide: start well past any earlier run.
    static int base = 1 << 24;
    // Each further run in the same process starts 65536 later, so its first redraw is well over
    // 250 after the last trace.
    base += 1 << 16;
    cvarSystem->SetInteger("gui_debugScript", 5);
    auto traces = [&] {
        int count = 0;
        for (const std::string& line : Common().lines) {
            // rfind with position 0 can match at the start of the line only, which makes it a
            // prefix test.
            count += line.rfind("GUI: redraw gui=guis/static.gui", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    Common().Clear();
    gui->Redraw(base);
    // 249 after the first trace is too soon. The redraw at 499 is measured from that first trace,
    // as the one between left none.
    gui->Redraw(base + 249);
    EXPECT_EQ(traces(), 1);
    gui->Redraw(base + 499);
    EXPECT_EQ(traces(), 2);
}

TEST_F(UserInterfaceTest, TimeEventCommandsOfAnActiveGuiArriveWithTheNextEvent) {
    AddFile("guis/cmd.gui", "windowDef Desktop { rect 0,0,640,480\n"
                            "  onTime 0 { set \"cmd\" \"play\" ; }\n"
                            "}\n");
    zkUserInterfaceLocal* gui = Load("guis/cmd.gui");
    gui->Activate(true, 0);
    EXPECT_TRUE(gui->IsActive());
    // The time script runs during this redraw, which has no way to return a command, so the
    // command waits in the GUI.
    gui->Redraw(100);
    const zkSysEvent press = Key('a', true);
    // The waiting command comes out joined with a separator, although the key press itself
    // produced nothing.
    EXPECT_STREQ(gui->HandleEvent(&press, 120), " ; play");
    // Delivered once.
    EXPECT_STREQ(gui->HandleEvent(&press, 140), "");
}

TEST_F(UserInterfaceTest, OnInitRunsAtTheFirstRedrawUnlessASaveIsLoading) {
    AddFile("guis/init.gui", "windowDef Desktop { rect 0,0,640,480 onInit { set \"gui::inited\" 1 ; }\n"
                             "  windowDef C { onInit { set \"gui::child\" 1 ; } } }\n");
    for (const bool loadingSave : {false, true}) {
        SCOPED_TRACE(loadingSave);
        testSession.loadingSave = loadingSave;
        // A private copy for each pass, so that state written by the first one cannot be seen in
        // the second.
        zkUserInterface* gui = userInterfaceManager->FindGui("guis/init.gui", true, true);
        ASSERT_NE(gui, nullptr);
        gui->GetDesktop()->RunOnInit();
        // The default tells a script that did not run from one that did. The child's script
        // follows the same rule as the desktop's.
        EXPECT_STREQ(gui->GetStateString("inited", "<none>"), loadingSave ? "<none>" : "1");
        EXPECT_STREQ(gui->GetStateString("child", "<none>"), loadingSave ? "<none>" : "1");
    }
}

TEST_F(UserInterfaceTest, AGuiWhoseLoadRaisesAnErrorIsFreed) {
    // The stray word after the desktop's block is an error of the whole file;
    // the leak check of the test run sees a GUI that is not freed.
    AddFile("guis/broken.gui", "windowDef Desktop { rect 0,0,640,480 windowDef A { } } stray\n");
    // Both ways into a load are tried, since each creates a GUI that has to be freed when the
    // parser throws.
    EXPECT_THROW(userInterfaceManager->FindGui("guis/broken.gui", true, false, false), zkException);
    EXPECT_THROW(userInterfaceManager->Touch("guis/broken.gui"), zkException);
    EXPECT_EQ(uiManagerLocal.GuiCount(), 0);
}

TEST_F(UserInterfaceTest, AGuiWhoseReloadRaisesAnErrorStaysListedAndIdleUntilAGoodReload) {
    AddFile("guis/edit.gui", STATIC_GUI, 10);
    zkUserInterfaceLocal* gui = Load("guis/edit.gui");
    ASSERT_NE(gui, nullptr);
    gui->Redraw(100);
    ASSERT_EQ(gui->GetTime(), 100);

    // The timestamp of 11 is what makes the quiet reload pick the broken file up.
    AddFile("guis/edit.gui", std::string(STATIC_GUI) + "stray\n", 11);
    EXPECT_THROW(userInterfaceManager->Reload(false), zkException);
    ASSERT_EQ(uiManagerLocal.GuiCount(), 1);
    EXPECT_EQ(uiManagerLocal.GetGui(0), gui);
    gui->Redraw(200);
    // The redraw at 200 returned without taking the time over, so the GUI still reports 100.
    EXPECT_EQ(gui->GetTime(), 100) << "a GUI left loading neither runs nor draws";

    // Newer again than the version that failed, so the quiet reload tries it.
    AddFile("guis/edit.gui", STATIC_GUI, 12);
    userInterfaceManager->Reload(false);
    gui->Redraw(300);
    EXPECT_EQ(gui->GetTime(), 300);
    EXPECT_STREQ(gui->GetDesktop()->text.GetText(), "hello");
}

// A demo carries a GUI's state and cursor; a GUI read from one is found by
// the name in its state. Listed GUIs replayed from a demo are in both lists:
// freeing one leaves no trace in the demo list, and shutdown frees each once.
TEST_F(UserInterfaceTest, DemoGuisAreFoundByTheirSavedNameAndFreedOnce) {
    // Demos are written through the engine's file system.
    struct TestFiles {
        // Member initialisers run before the constructor's body, so this holds the old file system
        // before it is replaced.
        zkFileSystem* saved = fileSystem;
        TestFiles() { fileSystem = &TestHost().fileSystem; }
        // Runs on every way out of the test, including an ASSERT that returns early.
        ~TestFiles() { fileSystem = saved; }
    } testFiles;
    AddFile("guis/screen.gui", STATIC_GUI);
    AddFile("guis/other.gui", STATIC_GUI);
    zkUserInterfaceLocal* recorded = Load("guis/screen.gui");
    ASSERT_NE(recorded, nullptr);
    recorded->SetStateString("score", "42");
    recorded->SetCursor(120.0f, 90.0f);
    // One record for each read below: one for the recorded GUI, two for the replayed one and one
    // for the other.
    constexpr int RECORDS = 4;
    {
        // The inner scope ends the writing file before the same path is opened for reading.
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForWriting("demos/gui.demo"));
        for (int i = 0; i < RECORDS; i++) {
            recorded->WriteToDemoFile(&demo);
        }
    }
    zkDemoFile demo;
    ASSERT_TRUE(demo.OpenForReading("demos/gui.demo"));
    recorded->ReadFromDemoFile(&demo);
    auto* replay = new zkUserInterfaceLocal;  // the manager owns it once read
    replay->ReadFromDemoFile(&demo);
    // Reading a second record must not enter the GUI in the demo list twice, or the shutdown would
    // free it twice.
    replay->ReadFromDemoFile(&demo);
    zkUserInterfaceLocal* other = Load("guis/other.gui");
    // The record replaces this GUI's state, its name included, so the demo list knows it as
    // screen.gui and not as other.gui.
    other->ReadFromDemoFile(&demo);
    demo.Close();

    EXPECT_STREQ(replay->Name(), "guis/screen.gui");
    EXPECT_STREQ(replay->GetStateString("score"), "42");
    EXPECT_FLOAT_EQ(replay->CursorX(), 120.0f);
    EXPECT_FLOAT_EQ(replay->CursorY(), 90.0f);
    // No file was loaded into this GUI by the test; the demo read gave it a desktop.
    ASSERT_NE(replay->GetDesktop(), nullptr);
    EXPECT_NE(replay->GetDesktop()->GetFlags() & WINFLAG_DESKTOP, 0);
    // All three demo GUIs carry this name now, and the one read first is found first.
    EXPECT_EQ(uiManagerLocal.FindSecondaryGui("GUIS/Screen.gui"), recorded);
    EXPECT_EQ(uiManagerLocal.FindSecondaryGui("guis/other.gui"), nullptr);
    // Listed in both places, so it has to leave both; the next GUI of that name is then the
    // replayed one.
    userInterfaceManager->DeAlloc(recorded);
    EXPECT_EQ(uiManagerLocal.FindSecondaryGui("guis/screen.gui"), replay);
    userInterfaceManager->Shutdown();
    EXPECT_EQ(uiManagerLocal.GuiCount(), 0);
    EXPECT_EQ(uiManagerLocal.FindSecondaryGui("guis/screen.gui"), nullptr);
}

// --- list GUI ---

class ListGuiTest : public UserInterfaceTest {
protected:
    void SetUp() override {
        UserInterfaceTest::SetUp();
        AddFile("guis/list.gui", STATIC_GUI);
        gui = Load("guis/list.gui");
        // Binds the list to the GUI: its rows appear as maps_item_0, maps_item_1 and so on.
        list.Config(gui, "maps");
    }
    const char* Item(int row) { return gui->GetStateString(FormatTemp("maps_item_%i", row), "<none>"); }

    zkUserInterfaceLocal* gui = nullptr;
    zkListGUILocal list;
};

TEST_F(ListGuiTest, AddReplacesByIdentifierAndDelMovesLaterRowsUp) {
    list.Add(5, "a");
    list.Add(7, "b");
    // Identifier 5 is already in row 0, so its text changes there and the count stays 2.
    list.Add(5, "c");
    EXPECT_EQ(list.Num(), 2);
    EXPECT_STREQ(Item(0), "c");
    EXPECT_STREQ(Item(1), "b");
    EXPECT_TRUE(list.Del(5));
    EXPECT_FALSE(list.Del(5));
    EXPECT_STREQ(Item(0), "b");
    // The row that became free is written as empty rather than removed, so the GUI does not go on
    // showing its old text.
    EXPECT_STREQ(Item(1), "");
    list.Add(9, "x");
    EXPECT_STREQ(Item(1), "x");
    list.Clear();
    EXPECT_STREQ(Item(0), "");
    EXPECT_STREQ(Item(1), "");
    EXPECT_EQ(list.PublishedCount(), 0);
}

TEST_F(ListGuiTest, SelectionMapsRowsToIdentifiers) {
    list.Add(5, "first");
    list.Add(7, "second");
    // Room for three characters and the terminator: second is cut to sec. The zz shows that the
    // buffer is emptied when nothing is selected.
    char text[4] = "zz";
    EXPECT_EQ(list.GetSelection(text, sizeof(text)), -1);
    EXPECT_STREQ(text, "");
    gui->SetStateInt("maps_sel_0", 1);
    EXPECT_EQ(list.GetSelection(text, sizeof(text)), 7);
    EXPECT_STREQ(text, "sec");
    // Reading the selection also publishes the identifier of the selected row, not its number.
    EXPECT_STREQ(gui->GetStateString("maps_selid_0"), "7");
    // Two rows exist, 0 and 1, so row 2 counts as no selection. A null buffer of size 0 asks for
    // the identifier alone.
    gui->SetStateInt("maps_sel_0", 2);
    EXPECT_EQ(list.GetSelection(nullptr, 0), -1);
}

TEST_F(ListGuiTest, ANewlyBoundGuiGetsEveryRowWithTheNextChange) {
    list.Add(1, "a");
    list.Add(2, "b");
    list.Add(3, "c");
    EXPECT_TRUE(list.Del(2));
    auto* other = static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui("guis/list.gui", true, true));
    ASSERT_NE(other, gui);
    list.Config(other, "maps");
    // Adds one row, yet all three have to reach the new GUI, which has seen none of the earlier
    // changes.
    list.Add(4, "d");
    const char* expected[] = {"a", "c", "d"};
    for (int row = 0; row < 3; row++) {
        EXPECT_STREQ(other->GetStateString(FormatTemp("maps_item_%i", row), "<none>"), expected[row]) << row;
        // The old GUI keeps what it had when the list moved on: a, c and the row that the removal
        // emptied.
        EXPECT_STREQ(Item(row), row < 2 ? expected[row] : "") << row;
    }
}

// Counts how often the GUI is told its state changed.
class CountingDesktop : public zkWindow {
public:
    using zkWindow::zkWindow;
    // Counts and then passes the call on, so the windows are still refreshed as usual.
    void StateChanged(bool redraw) override {
        refreshes++;
        zkWindow::StateChanged(redraw);
    }
    int refreshes = 0;
};

TEST_F(ListGuiTest, AFillRefreshesTheGuiOnceBeforeItsNextUse) {
    // A local GUI that the manager does not list, so neither the manager nor TearDown frees it.
    zkUserInterfaceLocal counted;
    auto* counting = new CountingDesktop(&counted);
    counting->SetFlag(WINFLAG_DESKTOP);
    counted.SetDesktop(counting);
    list.Config(&counted, "maps");
    for (int row = 0; row < 500; row++) {
        list.Add(1000 + row, FormatTemp("map %i", row));
    }
    // Identifier 1250 is in row 250. Removing it moves 251 .. 499 up by one, so identifier 1499 is
    // now in row 498, where the next line replaces its text.
    EXPECT_TRUE(list.Del(1000 + 250));
    list.Add(1000 + 499, "last");
    // The rows are in the state at once; the refresh waits for the next use.
    EXPECT_STREQ(counted.GetStateString("maps_item_0"), "map 0");
    EXPECT_STREQ(counted.GetStateString("maps_item_250"), "map 251");
    EXPECT_STREQ(counted.GetStateString("maps_item_498"), "last");
    EXPECT_STREQ(counted.GetStateString("maps_item_499"), "");
    // Over 500 changes have been made, but they only marked the GUI; refreshing for each would
    // cost a walk over its windows every time.
    EXPECT_EQ(counting->refreshes, 0);
    EXPECT_TRUE(counted.StateChangePending());
    counted.Redraw(10);
    EXPECT_EQ(counting->refreshes, 1);
    EXPECT_FALSE(counted.StateChangePending());
    const zkSysEvent press = Key(K_ENTER, true);
    counted.HandleEvent(&press, 20);
    // Nothing changed since the redraw, so the event finds no refresh to make up for.
    EXPECT_EQ(counting->refreshes, 1);
    // Identifiers map to their rows after the removal moved them up.
    counted.SetStateInt("maps_sel_0", 250);
    // Row 250 holds identifier 1251 since the removal.
    EXPECT_EQ(list.GetSelection(nullptr, 0), 1000 + 251);
    list.Add(1000 + 251, "replaced");
    EXPECT_STREQ(counted.GetStateString("maps_item_250"), "replaced");
    EXPECT_EQ(list.Num(), 499);
    // The list belongs to the fixture and outlives the local GUI, so it has to let go of it here.
    list.Shutdown();
}

TEST_F(ListGuiTest, PublishingFollowsTheSwitch) {
    // While switched off, rows are kept in the list but not written to the state; switching on
    // writes them at once, without a further change.
    list.SetStateChanges(false);
    list.Add(1, "hidden");
    EXPECT_STREQ(Item(0), "<none>");
    list.SetStateChanges(true);
    EXPECT_STREQ(Item(0), "hidden");
}

TEST_F(UserInterfaceTest, ItsCVarsCarryTheirDefaultsFlagsAndDescriptions) {
    struct Expected {
        const char* name;
        const char* value;
        int flags;
        const char* description;
    } expected[] = {
        {"gui_debugScript", "0", CVAR_INTEGER | CVAR_GUI,
         "log gui script execution details (0=off, 1=key events, 2=verbose, 3=sets/transitions/cmds, 4=state "
         "changes, 5=redraw trace)"},
        {"ui_aspectCorrection", "1", CVAR_BOOL | CVAR_GUI | CVAR_ARCHIVE,
         "preserve classic 4:3 layout for 2D UI (menu, HUD, console, loading/init); 0 = stretch to full 2D "
         "viewport"},
    };
    for (const Expected& e : expected) {
        const zkCVar* cvar = cvarSystem->Find(e.name);
        ASSERT_NE(cvar, nullptr) << e.name;
        // gui_debugScript is changed by other tests, so finding 0 here relies on TearDown having
        // reset it.
        EXPECT_STREQ(cvar->GetString(), e.value) << e.name;
        // The masked flags are left out of the comparison because they are not part of the
        // expected sets; a cvar that was set during the run, for one, may be marked as modified.
        EXPECT_EQ(cvar->GetFlags() & ~(CVAR_MODIFIED | CVAR_CHEAT | CVAR_STATIC), e.flags) << e.name;
        EXPECT_STREQ(cvar->GetDescription(), e.description) << e.name;
    }
}

}  // namespace
