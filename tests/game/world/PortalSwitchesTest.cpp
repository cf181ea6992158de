// Portal switches: func portals closing and opening their portal beside the
// separators' bits, vacuum separators, the one vacuum marker, the portal
// message a server sends, saves that bring back the saved bits (and refuse
// hostile ones), and the navigation portal and obstacle switches.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "framework/NetworkSystem.h"
#include "game/world/PortalSwitches.h"
#include "game/ai/AAS.h"
#include "game/ai/AASLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/net/NetworkState.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/AASWriter.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/ScopedNetworkSystem.h"

// Drives the portal and navigation switch entities through spawn, activation and save, then checks
// what they leave behind. PortalSwitches starts the map over PortalWorld, whose bits map is the
// shared state: the entities write it through SetPortalState and the tests read it, or set it by
// hand to stand for another writer. A save goes through LoadOverPortals, which turns a failed load
// into text to compare. NavigationSwitches has no render portals to look at; it builds a small
// area file instead and reads the travel flags, and for that it swaps the global manager declared
// here and puts it back afterwards.
extern zkAASFileManager* aasFileManager;

namespace {

// Two portals across the line of areas, at x = 100 and x = 300, keeping their blocking bits.
class PortalWorld : public FakeRenderWorld {
public:
    int NumPortals() const override { return 2; }
    // Takes the lower portal whose x lies within the bounds, ends included, and whose y span of
    // -64 to 64 they touch; z is not looked at. Bounds of 98 to 102 give portal 1, bounds of 198
    // to 202 give 0, which stands for no portal, so real portals count from 1.
    int FindPortal(const zkBounds& bounds) const override {
        for (int portal = 1; portal <= 2; portal++) {
            const float x = portal == 1 ? 100.0f : 300.0f;
            if (bounds.min.x <= x && bounds.max.x >= x && bounds.min.y <= 64.0f && bounds.max.y >= -64.0f) {
                return portal;
            }
        }
        return 0;
    }
    // Reading through operator[] adds a zero entry for a portal that was not there, so a missing
    // entry and a zero entry both mean nothing is blocked.
    int GetPortalState(int portal) override { return bits[portal]; }
    // The base class is called first, portal 0 included, so that its call list stays complete for
    // the tests that count calls. Portal 0 is not stored, because it is no real portal.
    void SetPortalState(int portal, int blockBits) override {
        FakeRenderWorld::SetPortalState(portal, blockBits);
        if (portal > 0) {
            bits[portal] = blockBits;
        }
    }
    std::map<int, int> bits;
};

// Keeps the reliable messages a server sends.
class SentMessages : public zkNetworkSystem {
public:
    // Takes its own copy of the bytes, so the message can still be read after the sender's buffer
    // is gone. The client number is ignored.
    void ServerSendReliableMessage(int, const zkBitMsg& msg) override {
        sent.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
    std::vector<std::vector<uint8_t>> sent;
};

class PortalSwitches : public MapLogicTest {
protected:
    // The area groups are set before InitFromMap gets the world, so they are in place when the
    // first entities spawn.
    void StartPortalMap(bool server = false) {
        StartGame();
        portals.areaGroups = {0, 0, 1, 1};
        gameLocal.InitFromMap("maps/tiny", &portals, &soundWorld, server, false, 0);
    }

    // The keys come by value, so the caller's list is left alone while the box is added. The box
    // reaches two units either way in x: at 100 it spans 98 to 102 and meets portal 1, at 200 it
    // meets neither.
    zkFuncPortal* FuncPortal(const char* origin, Keys keys = {}) {
        keys.push_back({"origin", origin});
        keys.push_back({"mins", "-2 -8 -8"});
        keys.push_back({"maxs", "2 8 8"});
        return SpawnClass<zkFuncPortal>(keys);
    }

    // Gives an empty string for a good load, "load refused" for a false return and the exception's
    // own text otherwise. The same PortalWorld is used again, so its old bits survive unless the
    // test clears them first.
    std::string LoadOverPortals(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            return gameLocal.InitFromSaveGame("maps/tiny", &portals, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // The game goes down while the recorder is still installed; only then is the former network
    // system put back.
    void TearDown() override {
        MapLogicTest::TearDown();
        networkSwap.Restore();
    }

    // Sends the server's reliable messages to the fixture's recorder until the test ends.
    void UseNetwork() {
        networkSwap.Use(network);
    }

    PortalWorld portals;
    SentMessages network;
    // Declared after the recorder, so it is destroyed before the object it was pointed at.
    ScopedNetworkSystem networkSwap;
};

TEST_F(PortalSwitches, AFuncPortalTogglesItsBitAndLeavesTheSeparatorsBits) {
    StartPortalMap();
    SpawnClass<zkLocationSeparatorEntity>({{"name", "sep"}, {"origin", "100 0 0"}});
    EXPECT_EQ(portals.bits[1], PORTAL_BLOCKLOCATION);
    // With start_on the portal is closed by the spawn itself, and its view bit has to join the
    // location bit the separator has already set.
    zkFuncPortal* door = FuncPortal("100 0 0", {{"start_on", "1"}});
    EXPECT_EQ(door->GetPortal(), 1);
    EXPECT_TRUE(door->IsClosed());
    EXPECT_EQ(portals.bits[1], PORTAL_BLOCKLOCATION | PORTAL_BLOCKVIEW);
    door->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portals.bits[1], PORTAL_BLOCKLOCATION);
    // Another writer adds a bit while the door is open. Closing must add the view bit to the bits
    // as they are now; a door that put back a state remembered from its spawn would lose the air
    // bit.
    portals.bits[1] |= PORTAL_BLOCKAIR;
    door->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portals.bits[1], PORTAL_BLOCKLOCATION | PORTAL_BLOCKAIR | PORTAL_BLOCKVIEW);
    EXPECT_EQ(portals.bits[2], 0) << "the other portal is untouched";

    // At 200 the box lies between the two portals, so the lookup gives 0. The call count is taken
    // after the spawn, so the comparison covers the activation alone.
    zkFuncPortal* nowhere = FuncPortal("200 0 0", {{"start_on", "1"}});
    EXPECT_EQ(nowhere->GetPortal(), 0);
    const size_t calls = portals.calls.size();
    nowhere->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portals.calls.size(), calls) << "a func portal without a portal ignores activations";
}

TEST_F(PortalSwitches, AVacuumSeparatorBlocksAirAndLocationsUntilActivated) {
    StartPortalMap();
    // A bit set beforehand shows that this separator overwrites the portal's state, where a func
    // portal merges its bit into it.
    portals.bits[2] = PORTAL_BLOCKVIEW;
    auto* vacuum = SpawnClass<zkVacuumSeparatorEntity>({{"name", "airlock"}, {"origin", "300 0 0"}});
    EXPECT_EQ(vacuum->GetPortal(), 2);
    EXPECT_EQ(portals.bits[2], PORTAL_BLOCKLOCATION | PORTAL_BLOCKAIR) << "replacing the other bits";
    vacuum->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portals.bits[2], 0);
    // A second activation must not block again: the separator opens once for good and does not
    // toggle as a func portal does.
    vacuum->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portals.bits[2], 0);
}

TEST_F(PortalSwitches, SeparatorsAwayFromEveryPortalWarnAndGoOnWithPortalZero) {
    StartPortalMap();
    const struct {
        bool vacuum;
        const char* warning;
    } cases[] = {
        {false, "LocationSeparator 'far_sep' didn't contact a portal"},
        {true, "VacuumSeparator 'far_sep' didn't contact a portal"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the last warning must come from this spawn.
        TestHost().common.warnings.clear();
        const Keys keys = {{"name", "far_sep"}, {"origin", "200 0 0"}};
        zkEntity* separator = c.vacuum ? static_cast<zkEntity*>(SpawnClass<zkVacuumSeparatorEntity>(keys))
                                       : static_cast<zkEntity*>(SpawnClass<zkLocationSeparatorEntity>(keys));
        ASSERT_FALSE(TestHost().common.warnings.empty());
        EXPECT_NE(TestHost().common.warnings.back().find(c.warning), std::string::npos)
            << TestHost().common.warnings.back();
        // Both cases use the same name, so the first entity has to go before the second is
        // spawned.
        delete separator;
    }
    // Either no entry or a zero entry passes, since merely asking for a portal's state creates a
    // zero one.
    EXPECT_TRUE(portals.bits.count(1) == 0 || portals.bits[1] == 0);
    EXPECT_TRUE(portals.bits.count(2) == 0 || portals.bits[2] == 0);
}

TEST_F(PortalSwitches, TheFirstVacuumMarkerNamesTheAreaAndASecondOnlyWarns) {
    StartPortalMap();
    // -1 means that no marker has named an area yet.
    ASSERT_EQ(gameLocal.vacuumArea, -1);
    SpawnClass<zkVacuumEntity>({{"origin", "250 10 0"}});
    EXPECT_EQ(gameLocal.vacuumArea, portals.PointInArea(zkVec3(250, 10, 0)));
    // The literal area guards the comparison above, which would also hold if both sides were wrong
    // in the same way.
    EXPECT_EQ(gameLocal.vacuumArea, 2);
    SpawnClass<zkVacuumEntity>({{"origin", "50 0 0"}});
    EXPECT_EQ(gameLocal.vacuumArea, 2);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("zkVacuumEntity::Spawn: multiple zkVacuumEntity in level"),
              std::string::npos);
}

TEST_F(PortalSwitches, AServerTellsTheClientsEveryPortalChange) {
    UseNetwork();
    StartPortalMap(true);
    // Drops whatever the map start sent, so that the count of one below belongs to the portal's
    // spawn. The recorder went in before the start because the map is already run as a server
    // there.
    network.sent.clear();
    FuncPortal("300 0 0", {{"start_on", "1"}});
    ASSERT_EQ(network.sent.size(), 1u);
    zkBitMsg in;
    in.Init(network.sent[0].data(), static_cast<int>(network.sent[0].size()));
    in.SetSize(static_cast<int>(network.sent[0].size()));
    // The fields are packed without names, so they must be read in the order and widths they were
    // written: 8 bits of message type, 32 bits of portal number, then PORTAL_STATE_BITS of
    // blocking bits.
    EXPECT_EQ(in.ReadBits(8), GAME_RELIABLE_MESSAGE_PORTAL);
    EXPECT_EQ(in.ReadBits(32), 2);
    EXPECT_EQ(in.ReadBits(PORTAL_STATE_BITS), PORTAL_BLOCKVIEW);
}

TEST_F(PortalSwitches, ARestoreSetsTheSavedBitsWhateverTheSpawnState) {
    StartPortalMap();
    SpawnClass<zkLocationSeparatorEntity>({{"origin", "100 0 0"}});
    zkFuncPortal* door = FuncPortal("100 0 0", {{"name", "door"}});
    door->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    SpawnClass<zkVacuumSeparatorEntity>({{"name", "airlock"}, {"origin", "300 0 0"}});
    // Air alone is a state the separator's spawn would not produce, since that sets location and
    // air. A load that just spawned things afresh would therefore be caught.
    portals.bits[2] = PORTAL_BLOCKAIR;
    const std::string saved = Save();
    // The render world outlives the load, so without this the old bits would still be there and
    // the checks below would prove nothing.
    portals.bits.clear();
    ASSERT_EQ(LoadOverPortals(saved), "");
    EXPECT_EQ(portals.bits[1], PORTAL_BLOCKLOCATION | PORTAL_BLOCKVIEW);
    EXPECT_EQ(portals.bits[2], PORTAL_BLOCKAIR);
    auto* back = static_cast<zkFuncPortal*>(gameLocal.FindEntity("door"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsClosed());
    // Opening the restored door takes away its view bit and leaves the location bit, which shows
    // that both the portal number and the closed state came back.
    back->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(portals.bits[1], PORTAL_BLOCKLOCATION);
    Frame();
}

TEST_F(PortalSwitches, AHostilePortalInASaveFailsTheLoad) {
    StartPortalMap();
    SpawnClass<zkVacuumSeparatorEntity>({{"name", "airlock"}, {"origin", "300 0 0"}});
    const std::string saved = Save();
    // The separator's record, the last thing spawned: portal 2, then its bits 6.
    const int record[2] = {2, PORTAL_BLOCKLOCATION | PORTAL_BLOCKAIR};
    // The two ints are searched for as raw bytes, portal first. The same bytes could turn up
    // earlier by chance, so the last match is taken, which is the separator's as it was spawned
    // last.
    const size_t at = saved.rfind(std::string(reinterpret_cast<const char*>(record), sizeof(record)));
    ASSERT_NE(at, std::string::npos);
    const struct {
        int offset;
        int value;
        const char* error;
    } cases[] = {
        {0, 99, "'airlock' has portal 99 with state 6 of 2 portals"},
        {4, 1 << 20, "'airlock' has portal 2 with state 1048576 of 2 portals"},
    };
    for (const auto& c : cases) {
        std::string hostile = saved;
        // Four bytes replace four bytes, so the length and everything behind them stay put and one
        // field alone is wrong. Each case starts from a new copy of the good save.
        hostile.replace(at + static_cast<size_t>(c.offset), 4, reinterpret_cast<const char*>(&c.value), 4);
        const std::string error = LoadOverPortals(hostile);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The navigation switches over a row of three areas: plain, cluster portal, obstacle.
class NavigationSwitches : public RealCollision<MapLogicTest> {
protected:
    void SetUp() override {
        RealCollision<MapLogicTest>::SetUp();
        savedManager = aasFileManager;
        aasFileManager = CollisionServiceAASFileManager();
    }
    // The manager goes back only after the map is down, so the navigation data is dismantled under
    // the manager it was loaded with.
    void TearDown() override {
        RealCollision<MapLogicTest>::TearDown();
        aasFileManager = savedManager;
    }

    // Areas count from 1 and are 64 units wide: area 1 covers x 0 to 64, area 2 (cluster portal)
    // 64 to 128 and area 3 (obstacle) 128 to 192. The text goes into the test file system first,
    // because Init reads it by name.
    zkAASLocal* StartWithRow() {
        StartTinyMap();
        zkAASWriter writer;
        const int contents[3] = {0, AAS_AREACONTENTS_CLUSTERPORTAL, AAS_AREACONTENTS_OBSTACLE};
        for (int i = 0; i < 3; i++) {
            writer.AddArea(zkVec3(i * 64.0f, 0, 0), zkVec3((i + 1) * 64.0f, 64, 128), zkAASWriter::WALK_AREA,
                           contents[i]);
        }
        writer.Connect(1, 2, 10);
        writer.Connect(2, 3, 10);
        TestHost().fileSystem.AddFile("maps/switches.aas48", writer.Text(0));
        auto* aas = new zkAASLocal;
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(aas->Init("maps/switches.aas48", 0));
        gameLocal.navigationAreas.Append(aas);
        return aas;
    }

    // From the origin at 96 the box spans x 36 to 156 and so overlaps all three areas. Which of
    // them switches is then decided by the area's contents flag and not by its place.
    template <class T>
    T* OverTheRow(const char* startOn) {
        return SpawnClass<T>({{"name", "switch"}, {"origin", "96 32 8"}, {"mins", "-60 -4 -4"}, {"maxs", "60 4 4"},
                              {"start_on", startOn}});
    }

    static bool Disabled(const zkAASLocal* aas, int area) { return (aas->AreaTravelFlags(area) & AAS_TFL_INVALID) != 0; }

    zkAASFileManager* savedManager = nullptr;
};

TEST_F(NavigationSwitches, EachSwitchesOnlyTheAreasOfItsOwnFlag) {
    zkAASLocal* aas = StartWithRow();
    auto* portal = OverTheRow<zkFuncAASPortal>("1");
    EXPECT_TRUE(portal->IsClosed());
    EXPECT_TRUE(Disabled(aas, 2)) << "the cluster portal area closes";
    EXPECT_FALSE(Disabled(aas, 3));
    EXPECT_FALSE(Disabled(aas, 1));
    portal->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(Disabled(aas, 2));
    // The obstacle takes the same name and the same box, so the portal has to be gone first.
    delete portal;

    auto* obstacle = OverTheRow<zkFuncAASObstacle>("0");
    EXPECT_FALSE(obstacle->IsObstacle());
    EXPECT_FALSE(Disabled(aas, 3)) << "free until activated";
    obstacle->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(Disabled(aas, 3));
    EXPECT_FALSE(Disabled(aas, 2));
}

TEST_F(NavigationSwitches, ARestoredSwitchKeepsItsState) {
    StartWithRow();
    auto* obstacle = OverTheRow<zkFuncAASObstacle>("0");
    obstacle->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    ASSERT_EQ(LoadError(Save()), "");
    // Looked up again by name, since the load replaces the entities and the old pointer must not
    // be used after it.
    auto* back = static_cast<zkFuncAASObstacle*>(gameLocal.FindEntity("switch"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsObstacle());
    Frame();
}

}  // namespace
