// The auxiliary display panel: its buttons flip the page once per press,
// it is redrawn at most every 50 ms of game time, and counts are clamped.

#include <gtest/gtest.h>

#include <map>

#include "baselib/text/LangDict.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// A system with a panel that records what is drawn on it.
class PanelSys : public zkTestSys {
public:
    int buttons = 0;
    int presents = 0;
    std::vector<std::string> texts;  // of the last redraw

    bool IsAuxDisplayPresent() override { return true; }
    bool ReadAuxDisplayButtons(int* out) override {
        *out = buttons;
        return true;
    }
    void ClearAuxDisplay() override { texts.clear(); }
    void DrawAuxDisplayText(const char* text, int x, int y, const void*) override {
        texts.push_back(std::string(text) + " @" + std::to_string(x) + "," + std::to_string(y));
    }
    void PresentAuxDisplay(int) override { presents++; }
    void DrawAuxDisplayImage(int image, int, int, const float* values) override {
        imageAngles[image] = static_cast<int>(values[2]);
    }
    std::map<int, int> imageAngles;  // image number -> the angle it was last turned by
};

// A common object whose language table knows nothing, so texts show their identifiers.
class LanguageCommon : public zkTestCommon {
public:
    zkLangDict& GetLanguageDict() override { return language; }
    zkLangDict language;
};

class GameAuxDisplay : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        gameAPIImports_t imports{};
        imports.version = GAME_DLL_API_VERSION;
        imports.sys = &panel;
        imports.common = &languageCommon;
        imports.cmdSystem = &commands;
        imports.cvarSystem = &TestHost().cvarSystem;
        imports.fileSystem = &TestHost().fileSystem;
        imports.declManager = &decls;
        imports.collisionModelManager = &collision;
        GetGameAPI(&imports);
    }
    zkPlayer* StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        return gameLocal.GetLocalPlayer();
    }
    PanelSys panel;
    LanguageCommon languageCommon;
};

TEST_F(GameAuxDisplay, APressFlipsThePageOnceAndThePanelIsRedrawnEvery50Ms) {
    StartWithPlayer();
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    EXPECT_EQ(panel.presents, 3) << "redrawn at 16, 80 and 144 ms";
    EXPECT_FALSE(gameLocal.auxDisplayAmmoPage);

    panel.buttons = 1;
    Frame();
    Frame();
    EXPECT_TRUE(gameLocal.auxDisplayAmmoPage) << "a held button flips once";
    panel.buttons = 2;
    Frame();
    EXPECT_FALSE(gameLocal.auxDisplayAmmoPage) << "another button flips again";
    panel.buttons = 0;
    Frame();
    panel.buttons = 2;
    Frame();
    EXPECT_TRUE(gameLocal.auxDisplayAmmoPage) << "the same button after a release flips again";
}

// The status page shows the spirit the player has, the gravity marker
// turns with the player's up direction and the compass against the view.
TEST_F(GameAuxDisplay, TheStatusPageShowsSpiritGravityAndHeading) {
    decls.AddDefinitions(R"(entityDef ammo_types { "ammo_none" "0" "ammo_spiritpower" "9" })");
    auto* player = static_cast<wqPlayer*>(StartWithPlayer());
    ASSERT_TRUE(player->IsType(wqPlayer::Type));
    player->inventory.maxSpiritPower = 100;
    player->SetSpiritPower(40);
    // Drawn straight after the player's think has set its view.
    player->viewAngles.yaw = 30.0f;
    gameLocal.auxDisplayNextTime = gameLocal.time - 1;
    gameLocal.UpdateAuxDisplay();
    ASSERT_EQ(panel.texts.size(), 2u);
    EXPECT_EQ(panel.texts[1], "#str_4115440 @70,22");
    EXPECT_EQ(panel.imageAngles[2], 0) << "upright: the marker stays";
    EXPECT_EQ(panel.imageAngles[1], -30) << "the needle turns against the heading";

    // Standing on a wall: up points along x, the marker turns a quarter.
    player->cameraInterpolator.Reset(player->GetPhysics()->GetOrigin(), zkVec3(1, 0, 0), 68.0f);
    ASSERT_GT(player->GetOrientation()[2].x, 0.999f);
    gameLocal.auxDisplayNextTime = gameLocal.time - 1;
    gameLocal.UpdateAuxDisplay();
    EXPECT_EQ(panel.imageAngles[2], 90);
}

TEST_F(GameAuxDisplay, TheStatusPageClampsTheHealthAndTheAmmunitionPageShowsNoCounts) {
    zkPlayer* player = StartWithPlayer();
    struct Case {
        int health;
        const char* shown;
    };
    for (const Case& c : {Case{5000, "#str_41153999 @70,6"}, Case{-20, "#str_411530 @70,6"},
                          Case{73, "#str_4115373 @70,6"}}) {
        player->health = c.health;
        gameLocal.auxDisplayNextTime = 0;
        Frame();
        ASSERT_FALSE(panel.texts.empty());
        EXPECT_EQ(panel.texts[0], c.shown);
    }
    panel.buttons = 1;
    gameLocal.auxDisplayNextTime = 0;
    Frame();
    EXPECT_EQ(panel.texts, (std::vector<std::string>{"#str_41150#str_41152 @46,6", "#str_41151#str_41152 @46,22"}));

    // A held weapon gives its count; an alternate fire on the same ammunition gives none of its own.
    auto* weapon = static_cast<wqWeapon*>(gameLocal.SpawnEntityType(wqWeapon::Type));
    player->weapon = gameLocal.HandleOf(weapon);
    ASSERT_EQ(player->GetWeapon(), weapon);
    gameLocal.auxDisplayNextTime = 0;
    Frame();
    EXPECT_EQ(panel.texts, (std::vector<std::string>{"#str_411500 @46,6", "#str_41151#str_41152 @46,22"}));
}

}  // namespace
