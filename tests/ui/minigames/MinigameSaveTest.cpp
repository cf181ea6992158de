// Damaged save records of all three games: every byte of a game's part of
// a record turned over, and the record cut short at many lengths. Each
// such record must be refused or restore a game whose own save restores
// again; nothing may be read outside what was restored.

#include <functional>
#include <string>

#include "tests/ui/minigames/SSDFixture.h"
#include "ui/minigames/GameBearShootWindow.h"
#include "ui/minigames/GameBustOutWindow.h"

namespace {

class MinigameSaveTest : public SSDTest {
protected:
    // Runs a game for a while, then tries every damaged form of its save.
    void Check(zkWindow* played, const std::function<zkWindow*()>& makeFresh) {
        const std::string base = [&] {
            zkWindow plain(&gui);
            plain.SetName("g");
            return Save(&plain);
        }();
        const std::string saved = Save(played);
        ASSERT_GT(saved.size(), base.size());

        int refused = 0;
        int restored = 0;
        auto attempt = [&](const std::string& bytes) {
            SSD_ResetProgramState();
            zkWindow* fresh = makeFresh();
            Restore(fresh, bytes);
            if (fresh->SaveReadFailed()) {
                refused++;
                return;
            }
            restored++;
            const std::string again = Save(fresh);
            zkWindow* replay = makeFresh();
            Restore(replay, again);
            EXPECT_FALSE(replay->SaveReadFailed());
        };
        for (size_t i = base.size(); i < saved.size(); i++) {
            std::string bad = saved;
            bad[i] = static_cast<char>(bad[i] ^ 0xff);
            attempt(bad);
        }
        for (size_t length = base.size(); length < saved.size(); length += 5) {
            attempt(saved.substr(0, length));
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(restored, 0);
    }
    // A window of that definition keyword, new for each attempt.
    zkWindow* Fresh(const char* keyword) {
        NewDesktop();
        EXPECT_TRUE(Load(std::string("windowDef Desktop { ") + keyword + " g { levelcount 1 weaponCount 1 } }"));
        return Win("g");
    }
};

TEST_F(MinigameSaveTest, BearShootRefusesOrRestoresEveryDamagedRecord) {
    auto* played = dynamic_cast<zkGameBearShootWindow*>(Fresh("gameBearShootDef"));
    played->LookupWinVar("onNewGame", false, nullptr)->Set("1");
    Step(played, 1000);
    played->LookupWinVar("onFire", false, nullptr)->Set("1");
    for (int i = 0; i < 10; i++) {
        Step(played, 1000 + i * 16);
    }
    Check(played, [&] { return Fresh("gameBearShootDef"); });
}

TEST_F(MinigameSaveTest, BustOutRefusesOrRestoresEveryDamagedRecord) {
    auto* played = dynamic_cast<zkGameBustOutWindow*>(Fresh("gameBustOutDef"));
    played->LookupWinVar("onNewGame", false, nullptr)->Set("1");
    Step(played, 1000);
    zkSysEvent click{SE_KEY, 187, 1, 0, nullptr};
    bool update = false;
    played->HandleEvent(&click, &update);
    for (int i = 0; i < 10; i++) {
        Step(played, 1000 + i * 16);
    }
    Check(played, [&] { return Fresh("gameBustOutDef"); });
}

TEST_F(MinigameSaveTest, SSDRefusesOrRestoresEveryDamagedRecord) {
    auto* played = dynamic_cast<zkGameSSDWindow*>(Fresh("gameSSDDef"));
    Begin(played);
    gui.SetCursor(300.0f, 200.0f);
    for (int i = 0; i < 3; i++) {
        Step(played, 0);
        Click(played, 187);
    }
    Check(played, [&] { return Fresh("gameSSDDef"); });
}

}  // namespace
