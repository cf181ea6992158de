// What a weapon on the server tells its clients: the reload news events and
// the skin event, each with its number and payload, and nothing when the
// game is not the server.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "tests/game/weapons/WeaponFixture.h"

namespace weapontest {
namespace {

// Keeps every reliable message the server sends.
class SentEvents : public zkNetworkSystem {
public:
    // The bytes are copied, because the buffer behind a zkBitMsg belongs to the sender and may be
    // gone after the call.
    std::vector<std::vector<uint8_t>> sent;
    // The three ways of sending end in the same list and the client number is dropped, so a test
    // sees that a message went out but not by which way or to whom.
    void ServerSendReliableMessage(int, const zkBitMsg& msg) override { Keep(msg); }
    void ServerSendReliableMessageExcluding(int, const zkBitMsg& msg) override { Keep(msg); }
    void ClientSendReliableMessage(const zkBitMsg& msg) override { Keep(msg); }

private:
    void Keep(const zkBitMsg& msg) {
        sent.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
};

struct SentEvent {
    int entitySpawnId;
    int eventId;
    int time;
    int payloadBytes;
    int payload;  // the first 32 bits when there are any
};

// Reads the fields back in the order of the message, skipping the leading byte. The const_cast is
// there because Init takes writable storage; nothing is written. SetSize is needed, since a
// message fresh from Init has no content to read.
SentEvent Decode(const std::vector<uint8_t>& bytes) {
    zkBitMsg in;
    in.Init(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    in.SetSize(static_cast<int>(bytes.size()));
    in.ReadBits(8);
    SentEvent event{};
    event.entitySpawnId = in.ReadBits(32);
    event.eventId = in.ReadBits(8);
    event.time = in.ReadBits(32);
    event.payloadBytes = in.ReadBits(8);
    // A payload shorter than four bytes is not read and payload stays 0; payloadBytes tells that
    // apart from a real 0.
    event.payload = event.payloadBytes >= 4 ? in.ReadBits(32) : 0;
    return event;
}

class WeaponServerEvents : public WeaponWorld {
protected:
    void SetUp() override {
        WeaponWorld::SetUp();
        networkSwap.Use(network);
    }
    void TearDown() override {
        // The swap is undone before the world is torn down, so the recorder sees none of the
        // teardown.
        networkSwap.Restore();
        WeaponWorld::TearDown();
    }

    // Members are destroyed in reverse order, so the recorder, declared first, outlives the swap
    // that was given it.
    SentEvents network;
    ScopedNetworkSystem networkSwap;
};

TEST_F(WeaponServerEvents, ReloadNewsAndTheSkinGoToTheClientsWithTheirNumbers) {
    WeaponProbe* gun = EquippedGun();
    gameLocal.isServer = true;
    gameLocal.isNewClientFrame = true;
    network.sent.clear();
    struct Case {
        const char* event;
        int expectedId;
        int expectedPayloadBytes;
    };
    const Case cases[] = {
        {"netReload", zkWeapon::EVENT_RELOAD, 0},
        {"netEndReload", zkWeapon::EVENT_ENDRELOAD, 0},
    };
    for (const Case& c : cases) {
        network.sent.clear();
        Call(gun, c.event);
        // ASSERT, because sent[0] is read next. The list was emptied for this case, so the message
        // is the event's own.
        ASSERT_EQ(network.sent.size(), 1u) << c.event;
        const SentEvent sent = Decode(network.sent[0]);
        EXPECT_EQ(sent.entitySpawnId, gameLocal.GetSpawnId(gun)) << c.event;
        EXPECT_EQ(sent.eventId, c.expectedId) << c.event;
        EXPECT_EQ(sent.time, gameLocal.time) << c.event;
        EXPECT_EQ(sent.payloadBytes, c.expectedPayloadBytes) << c.event;
    }

    network.sent.clear();
    gun->ProcessEvent(Event("<setSkin>"), -1);
    ASSERT_EQ(network.sent.size(), 1u);
    const SentEvent skin = Decode(network.sent[0]);
    EXPECT_EQ(skin.eventId, zkWeapon::EVENT_CHANGESKIN);
    EXPECT_EQ(skin.payloadBytes, 4);
    EXPECT_EQ(skin.payload, -1) << "no skin travels as -1";
    EXPECT_EQ(gun->GetSkin(), nullptr);
}

TEST_F(WeaponServerEvents, AGameThatIsNotTheServerSendsNothing) {
    WeaponProbe* gun = EquippedGun();
    gameLocal.isServer = false;
    network.sent.clear();
    for (const char* event : {"netReload", "netEndReload"}) {
        Call(gun, event);
    }
    gun->ProcessEvent(Event("<setSkin>"), -1);
    // One check covers the three events, as a message from any of them would stay in the list.
    EXPECT_TRUE(network.sent.empty());
}

}  // namespace
}  // namespace weapontest
