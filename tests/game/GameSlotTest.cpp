// The engine calls the game object by slot: every operation stays where the
// binding expects it.

#include <gtest/gtest.h>

#include "baselib/containers/Dict.h"
#include "game/GameLocal.h"
#include "tests/support/VtableIndex.h"

namespace {

// Compares where chosen virtual methods sit in the table with the slot numbers the engine calls,
// so moving one of them fails here. Slots up to 42 are read through zkGame and those from 43 on
// through zkGameLocal, whose own virtuals follow the interface's. A virtual inserted ahead of a
// checked one shifts it and the later ones.
TEST(GameSlotTest, TheGameInterfaceKeepsItsOrder) {
    EXPECT_EQ(VtableIndex(&zkGame::Init), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkGame::Shutdown), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkGame::SetClientUserInfo), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkGame::InitFromMap), TableIndexOfSlot(10));
    EXPECT_EQ(VtableIndex(&zkGame::RunFrame), TableIndexOfSlot(16));
    EXPECT_EQ(VtableIndex(&zkGame::ServerAdmitClient), TableIndexOfSlot(21));
    EXPECT_EQ(VtableIndex(&zkGame::ClientPrediction), TableIndexOfSlot(32));
    EXPECT_EQ(VtableIndex(&zkGame::Slot33), TableIndexOfSlot(33));
    EXPECT_EQ(VtableIndex(&zkGame::GetTimeMs), TableIndexOfSlot(34));
    EXPECT_EQ(VtableIndex(&zkGame::ResetPlayTime), TableIndexOfSlot(42));
    EXPECT_EQ(VtableIndex(&zkGameLocal::UpdateAuxDisplay), TableIndexOfSlot(43));
    EXPECT_EQ(VtableIndex(&zkGameLocal::QueueClientReliableMessage), TableIndexOfSlot(44));
    EXPECT_EQ(VtableIndex(&zkGameLocal::RadiusDamage), TableIndexOfSlot(47));
    EXPECT_EQ(VtableIndex(&zkGameLocal::SpawnMapEntities), TableIndexOfSlot(54));
}

TEST(GameSlotTest, OnlyMultiplayerSkipsEntitiesMarkedNotMultiplayer) {
    zkDict marked;
    marked.Set("not_multiplayer", "1");
    const zkDict plain;
    // Clear leaves the game in single player, so the marked entity is kept until the flag is set.
    gameLocal.Clear();
    EXPECT_FALSE(gameLocal.ShouldSkipMapEntity(marked));
    gameLocal.isMultiplayer = true;
    EXPECT_TRUE(gameLocal.ShouldSkipMapEntity(marked));
    EXPECT_FALSE(gameLocal.ShouldSkipMapEntity(plain));
    // gameLocal is a global, so the multiplayer flag must not reach the next test.
    gameLocal.Clear();
}

}  // namespace
