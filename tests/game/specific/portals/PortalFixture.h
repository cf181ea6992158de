#ifndef TESTS_GAME_SPECIFIC_PORTALS_PORTALFIXTURE_H
#define TESTS_GAME_SPECIFIC_PORTALS_PORTALFIXTURE_H

// Two rooms on the engine's collision models: the trigger hall split by a
// wall at x -16..16, room A to the west, room B to the east. A linked pair
// of portals is spawned by the test: "portal_a" in room A and its buddy
// "portal_b" in room B, both facing +x, each driving a game portal of the
// render-world fake. Boxes of body contents stand in for crossing things.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/specific/player/Player.h"
#include "game/specific/portals/Portal.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"

namespace portaltest {

inline const char* const PORTAL_DEFS = R"(
entityDef portal_plain { "spawnclass" "wqPortal" "mins" "-4 -48 -64" "maxs" "4 48 64" }
entityDef portal_frame { "spawnclass" "wqPortalFrame" "mins" "-8 -8 -8" "maxs" "8 8 8" }
entityDef portal_artificial { "spawnclass" "wqArtificialPortal" }
)";

using KeyList = std::vector<std::pair<std::string, std::string>>;

// The render-world fake with game portals by name and the blocking bits each portal last received. Both rooms
// are one area, so that a player anywhere sees both portals (as through the open pair) and they stay awake.
class PortalRenderWorld : public OneAreaWorld {
public:
    std::map<std::string, int> gamePortals;
    std::map<int, int> portalStates;

    int FindGamePortal(const char* name) override {
        const auto found = gamePortals.find(name);
        return found != gamePortals.end() ? found->second : 0;
    }
    void SetPortalState(int portal, int blockBits) override {
        FakeRenderWorld::SetPortalState(portal, blockBits);
        portalStates[portal] = blockBits;
    }
    int GetPortalState(int portal) override {
        const auto found = portalStates.find(portal);
        return found != portalStates.end() ? found->second : 0;
    }
};

// Players get the game's standing box (the movement cvars' defaults), so they are as wide and tall as in play.
class PortalWorld : public triggertest::GameTriggerWorld, protected playertest::PlayerCVarDefaults {
protected:
    static constexpr int HANDLE_A = 3;
    static constexpr int HANDLE_B = 4;
    static zkVec3 OriginA() { return zkVec3(-300, 0, 80); }
    static zkVec3 OriginB() { return zkVec3(300, 0, 80); }

    void SetUp() override {
        triggertest::GameTriggerWorld::SetUp();
        decls.AddDefinitions(PORTAL_DEFS);
        portalWorld.gamePortals = {{"portal_a", HANDLE_A}, {"portal_b", HANDLE_B}};
    }

    void TearDown() override {
        gameLocal.numClients = 0;
        triggertest::GameTriggerWorld::TearDown();
    }

    // The two rooms with extra world brushes (written in world coordinates).
    void StartRooms(const std::string& extraBrushes = "") {
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".map",
                                      triggertest::TriggerMapText({}, "", BoxBrush(-16, -512, 0, 16, 512, 256) +
                                                                              extraBrushes));
        TestHost().fileSystem.AddFile(std::string(MAP_NAME) + ".script", triggertest::CALL_SCRIPT);
        StartGame();
        gameLocal.InitFromMap(MAP_NAME, &portalWorld, &soundWorld, false, false, 0);
        zkEvent::ServiceEvents();
    }

    // The running game saved and loaded again over the same map and render world.
    void SaveAndLoadRooms() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        const std::string bytes(file.GetDataPtr(), file.Length());
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(gameLocal.InitFromSaveGame(MAP_NAME, &portalWorld, &soundWorld, &in));
    }

    wqPortal* SpawnPortal(const char* name, const zkVec3& origin, const KeyList& keys = {}, float yaw = 0.0f) {
        zkDict args;
        args.Set("classname", "portal_plain");
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        args.Set("angle", std::to_string(yaw).c_str());
        for (const auto& [key, value] : keys) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqPortal::Type));
        return static_cast<wqPortal*>(ent);
    }

    // The linked pair, A the master; both linked after the post-spawn event.
    void SpawnPair(const KeyList& masterKeys = {}, const KeyList& slaveKeys = {}, float yawB = 0.0f) {
        KeyList keys = masterKeys;
        keys.emplace_back("buddy", "portal_b");
        portalA = SpawnPortal("portal_a", OriginA(), keys);
        portalB = SpawnPortal("portal_b", OriginB(), slaveKeys, yawB);
        zkEvent::ServiceEvents();
    }

    // Opens the pair from the master and runs the opening through.
    void OpenPair() {
        portalA->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        RunFor(wqPortal::PLAIN_OPEN_MS + 32);
        ASSERT_EQ(portalA->GetPortalState(), wqPortal::PORTAL_OPEN);
        ASSERT_EQ(portalB->GetPortalState(), wqPortal::PORTAL_OPEN);
    }

    void RunFor(int ms) { RunUntil(gameLocal.time + ms); }

    // A box of body contents 16 wide and 32 tall (origin at its feet) at the point.
    RecordingTarget* SpawnBox(const char* name, const zkVec3& at) { return SpawnToucher(name, "box_plain", at); }

    // A living game player in a free client slot at the point, counted among the clients (its view is the PVS).
    wqPlayer* SpawnGamePlayer(const char* name, const zkVec3& at) {
        int slot = 0;
        while (slot < MAX_CLIENTS && gameLocal.entities[slot] != nullptr) {
            slot++;
        }
        const std::string slotText = std::to_string(slot);
        auto* player = SpawnClass<wqPlayer>(
            {{"name", name}, {"scriptobject", "creature"}, {"spawn_entnum", slotText.c_str()},
             {"origin", at.ToString()}, {"model", "models/player"}, {"bone_hips", "hips"}, {"bone_chest", "chest"},
             {"bone_head", "head"}});
        player->health = 100;
        player->SetOrigin(at);
        gameLocal.numClients = std::max(gameLocal.numClients, slot + 1);
        return player;
    }

    static bool Near(const zkVec3& a, const zkVec3& b, float epsilon = 0.05f) {
        return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon;
    }

    static bool Watches(const wqPortal* portal, const zkEntity* ent) {
        const int handle = gameLocal.HandleOf(ent);
        for (int i = 0; i < portal->GetTouchingEntities().Num(); i++) {
            if (portal->GetTouchingEntities()[i].handle == handle) {
                return true;
            }
        }
        return false;
    }

    static float Parm(zkEntity* ent, int parm) { return ent->GetRenderEntity()->materialParms[parm]; }

    int PortalBits(int handle) const {
        const auto found = portalWorld.portalStates.find(handle);
        return found != portalWorld.portalStates.end() ? found->second : -1;
    }

    PortalRenderWorld portalWorld;
    wqPortal* portalA = nullptr;
    wqPortal* portalB = nullptr;
};

}  // namespace portaltest

#endif
