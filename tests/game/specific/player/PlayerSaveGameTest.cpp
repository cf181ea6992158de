// The game player's saved rows beyond its damage and spirit state: a lit
// lighter comes back lit, the attackers, weapon locks and view values come
// back as they were and the game plays on, and a fire table naming an
// ammunition type out of range fails the load itself.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/PlayerWorldFixture.h"

namespace {

class PlayerSaveGame : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
    }

    wqPlayer* Loaded() const { return static_cast<wqPlayer*>(gameLocal.entities[0]); }

    // The little-endian bytes of the ints, as the raw fire table keeps them.
    static std::string IntBytes(std::initializer_list<int> values) {
        std::string bytes;
        for (int value : values) {
            char word[4];
            std::memcpy(word, &value, sizeof(word));
            bytes.append(word, sizeof(word));
        }
        return bytes;
    }

    playertest::PlayerCVarDefaults cvars;
    wqPlayer* player = nullptr;
};

TEST_F(PlayerSaveGame, TheGamesOwnRowsComeBackAndTheGamePlaysOn) {
    player->lighterTemperature = 0.25f;
    player->LighterOn();
    ASSERT_TRUE(player->IsLighterOn());
    player->attackerSlots[1] = {7, 1234, true};
    player->weaponsLocked = true;
    player->unlockedWeapons = 0x15;
    player->viewSensitivity = 0.75f;
    player->boundViewLimited = true;
    player->boundYawLimit = 45.0f;
    player->tunnelMode = true;
    player->scopeView = true;
    player->fireInfo[3] = {5, 10, 200, 2};
    player->cinematicFov.Init(100.0f, 50.0f, 50.0f, 400.0f, 90.0f, 60.0f);
    const std::string bytes = Save();

    ASSERT_EQ(LoadError(bytes), "");
    wqPlayer* loaded = Loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsLighterOn()) << "the light is in the render world again";
    EXPECT_EQ(renderWorld.lightDefs.count(loaded->lighterLight), 1u);
    EXPECT_FLOAT_EQ(loaded->lighterTemperature, 0.25f);
    EXPECT_EQ(loaded->attackerSlots[1].handle, 7);
    EXPECT_EQ(loaded->attackerSlots[1].time, 1234);
    EXPECT_TRUE(loaded->attackerSlots[1].shown);
    EXPECT_TRUE(loaded->weaponsLocked);
    EXPECT_EQ(loaded->unlockedWeapons, 0x15);
    EXPECT_FLOAT_EQ(loaded->viewSensitivity, 0.75f);
    EXPECT_TRUE(loaded->boundViewLimited);
    EXPECT_FLOAT_EQ(loaded->boundYawLimit, 45.0f);
    EXPECT_TRUE(loaded->tunnelMode);
    EXPECT_TRUE(loaded->scopeView);
    EXPECT_EQ(loaded->fireInfo[3].ammoType, 5);
    EXPECT_EQ(loaded->fireInfo[3].maxAmmo, 200);
    EXPECT_FLOAT_EQ(loaded->cinematicFov.GetDuration(), 400.0f);
    EXPECT_FLOAT_EQ(loaded->cinematicFov.GetEndValue(), 60.0f);

    for (int i = 0; i < 3; i++) {
        Frame();
    }
    EXPECT_EQ(Loaded(), loaded);
}

TEST_F(PlayerSaveGame, AFireTableNamingAnAmmunitionTypeOutOfRangeFailsTheLoad) {
    // Distinct counts mark the row in the saved bytes.
    player->fireInfo[14] = {9, 0x3C3C3C, 0x4D4D4D, 1};
    std::string bytes = Save();
    const std::string row = IntBytes({9, 0x3C3C3C, 0x4D4D4D, 1});
    const size_t at = bytes.find(row);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(LoadError(bytes), "") << "the untouched save loads";

    bytes.replace(at, 4, IntBytes({16}));
    const std::string error = LoadError(bytes);
    EXPECT_NE(error.find("ammunition type out of range"), std::string::npos) << error;

    bytes.replace(at, 4, IntBytes({-1}));
    EXPECT_NE(LoadError(bytes).find("ammunition type out of range"), std::string::npos);
}

}  // namespace
