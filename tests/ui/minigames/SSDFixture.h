#ifndef TESTS_UI_MINIGAMES_SSDFIXTURE_H
#define TESTS_UI_MINIGAMES_SSDFIXTURE_H

// An SSD window read from a definition with two levels and two weapons,
// the program-wide pools and random seed reset around every test, and
// helpers that put entities into pool slots by hand.

#include <string>

#include "sys/events/SysEvent.h"
#include "tests/ui/minigames/MinigameFixture.h"
#include "ui/minigames/GameSSDWindow.h"
#include "ui/minigames/SSDEntities.h"

class SSDTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        SSD_ResetProgramState();
        LoadSSD("");
    }
    void TearDown() override {
        MinigameTest::TearDown();
        SSD_ResetProgramState();
    }
    // Two SSD windows ("ssd" and "fresh") with the standard data and extra keys.
    void LoadSSD(const std::string& extra) {
        NewDesktop();
        const std::string block = "levelcount 2\n"
                                  "weaponCount 2\n"
                                  "leveldata01 \"100 4\"\n"
                                  "leveldata02 \"200 6\"\n"
                                  "asteroiddata01 \"5 10 100 200 1 3 100000 200000 10 20 100\"\n"
                                  "astronautdata01 \"5 8 0 1 100000 200000 5 500 -500\"\n"
                                  "powerupdata01 \"4 8 0 1 100000 200000\"\n"
                                  "weapondata01 \"1000 10 16\"\n"
                                  "weapondata02 \"3000 50.9 32.5\"\n" +
                                  extra;
        ASSERT_TRUE(Load("windowDef Desktop { rect 0, 0, 640, 480\n"
                         "  gameSSDDef ssd { rect 0, 0, 640, 480\n" + block + "}\n"
                         "  gameSSDDef fresh { rect 0, 0, 640, 480\n" + block + "}\n"
                         "}\n"));
        game = dynamic_cast<zkGameSSDWindow*>(Win("ssd"));
        fresh = dynamic_cast<zkGameSSDWindow*>(Win("fresh"));
        ASSERT_NE(game, nullptr);
        ASSERT_NE(fresh, nullptr);
    }
    void Set(zkWindow* window, const char* var) { window->LookupWinVar(var, false, nullptr)->Set("1"); }
    // Starts the next level and runs its first step.
    void Begin(zkGameSSDWindow* window) {
        Set(window, "beginLevel");
        Step(window, 0);
    }
    void Click(zkWindow* window, int key) {
        zkSysEvent event{SE_KEY, key, 1, 0, nullptr};
        bool update = false;
        window->HandleEvent(&event, &update);
    }
    // A free slot of that pool, set up as a live entity of the window.
    template <class T>
    T* Put(int type, zkGameSSDWindow* window, const zkVec3& position, float hitRadius) {
        for (int slot = 0; slot < PoolSize(type); slot++) {
            SSDEntity* e = FindPoolEntity(type, slot);
            if (!e->inUse) {
                e->ResetFields();
                e->slot = slot;
                e->type = type;
                e->window = window;
                e->position = position;
                e->size = zkVec2(100.0f, 100.0f);
                e->hitRadius = hitRadius;
                e->inUse = true;
                window->AddEntity(e);
                return static_cast<T*>(e);
            }
        }
        return nullptr;
    }

    zkGameSSDWindow* game = nullptr;
    zkGameSSDWindow* fresh = nullptr;
};

#endif
