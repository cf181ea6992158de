// The game-state record that ends every snapshot, read by a client: the
// shader parameters the server's game holds, checked as numbers, and a
// snapshot that ends before the record.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/player/Player.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// A client that has just heard from its server.
class FreshNetwork : public zkNetworkSystem {
public:
    int ClientGetTimeSinceLastPacket() override { return 0; }
};

class SnapshotGameState : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        networkSwap.Use(network);
    }
    void TearDown() override {
        networkSwap.Restore();
        GameWorldTest::TearDown();
    }

    // A listen server on the tiny map with client 0 entered.
    void StartServer() {
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &soundWorld, true, false, 0);
        gameLocal.serverInfo.Set("si_maxPlayers", "4");
        gameLocal.ServerClientConnect(0, "guid0");
        gameLocal.ServerClientEnter(0);
    }

    // The client's read of the server's snapshot of that sequence; the game error it raises, "" when it reads.
    std::string ReadServerSnapshot(int sequence) {
        gameLocal.isServer = true;
        gameLocal.isClient = false;
        static uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        unsigned char inPVS[4] = {};
        gameLocal.ServerWriteSnapshot(0, sequence, msg, inPVS, MAX_CLIENTS);
        return SnapshotReadError(
            [&] { gameLocal.ClientReadSnapshot(0, sequence, sequence, USERCMD_MSEC * sequence, 0, 0, msg); });
    }

    FreshNetwork network;
    ScopedNetworkSystem networkSwap;
};

// A shader parameter the server's game holds reaches the client's game, which
// plays a frame with it; one that is no number, infinite or absurdly large
// fails the read with the game error of a bad snapshot.
TEST_F(SnapshotGameState, AShaderParameterThatIsNoUsableNumberIsRefusedAndASoundOnePlaysOn) {
    StartServer();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        int index;
        float value;
        bool refused;
    } cases[] = {
        {"a fraction", 0, 0.25f, false},
        {"seconds since a trigger, long ago", zkGameLocal::GLOBAL_SHADER_PARAM_COUNT - 1, -3.5e6f, false},
        {"a value that is no number", 3, nan, true},
        {"an infinite value", zkGameLocal::GLOBAL_SHADER_PARAM_COUNT - 1, -inf, true},
        {"an absurdly large value", 5, 1e30f, true},
    };
    int sequence = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameLocal.globalShaderParams[c.index] = c.value;
        const std::string error = ReadServerSnapshot(sequence);
        if (c.refused) {
            EXPECT_NE(error.find("ClientReadSnapshot: snapshot value"), std::string::npos) << error;
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            // Refused: the server writes the next snapshot against the last one the client took.
            gameLocal.FreeSnapshotsBefore(0, sequence + 1);
            gameLocal.globalShaderParams[c.index] = 0.0f;
            sequence++;
            continue;
        }
        ASSERT_EQ(error, "");
        ASSERT_TRUE(gameLocal.ClientApplySnapshot(0, sequence));
        ASSERT_TRUE(gameLocal.ServerApplySnapshot(0, sequence));
        const int before = gameLocal.time;
        userCommand_t cmds[MAX_CLIENTS] = {};
        gameLocal.ClientPrediction(0, cmds, 0);
        EXPECT_EQ(gameLocal.time, before + USERCMD_MSEC) << "the client played a frame";
        EXPECT_EQ(gameLocal.globalShaderParams[c.index], c.value);
        sequence++;
    }
}

// A snapshot cut after its entity list and PVS words, or inside them, fails
// with an error of its own instead of reading its game state from past its
// end; the whole snapshot reads.
TEST_F(SnapshotGameState, ASnapshotThatEndsBeforeItsGameStateFailsWithItsOwnError) {
    StartServer();
    const struct {
        const char* name;
        int pvsWords;
        bool withRecord;
    } cases[] = {
        {"whole", ENTITY_PVS_WORDS, true},
        {"cut after its PVS words", ENTITY_PVS_WORDS, false},
        {"cut inside its PVS words", ENTITY_PVS_WORDS / 2, false},
    };
    int sequence = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameLocal.FreeClientNetState(0);
        static uint8_t buffer[MAX_GAME_MESSAGE_SIZE];
        zkBitMsg msg;
        msg.Init(buffer, sizeof(buffer));
        msg.WriteBits(0, 16);
        msg.WriteBits(GAME_STATE_ENTITY, SNAPSHOT_ENTITY_NUMBER_BITS);
        for (int i = 0; i < c.pvsWords; i++) {
            msg.WriteDelta(0, 0, 32);
        }
        if (c.withRecord) {
            zkBitMsgDelta record;
            record.InitWriting(nullptr, nullptr, &msg);
            static_cast<zkPlayer*>(gameLocal.entities[0])->WritePlayerStateToSnapshot(record);
            for (float param : gameLocal.globalShaderParams) {
                record.WriteDeltaBits(0, FloatBits(param), FLOAT_BITS);
            }
            gameLocal.multiplayerGame.WriteToSnapshot(record);
        }
        const std::string error = SnapshotReadError(
            [&] { gameLocal.ClientReadSnapshot(0, sequence, sequence, USERCMD_MSEC * sequence, 0, 0, msg); });
        if (c.withRecord) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find("ClientReadSnapshot: snapshot ends before its game state"), std::string::npos)
                << error;
        }
        gameLocal.FreeSnapshotsBefore(0, sequence + 1);
        sequence++;
    }
}

}  // namespace
