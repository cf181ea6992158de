#ifndef TESTS_GAME_SPECIFIC_SPIRIT_SPIRITFIXTURE_H
#define TESTS_GAME_SPECIFIC_SPIRIT_SPIRITFIXTURE_H

// The out-of-body map: the trigger hall (floor at z 0, player start at
// (-400, 0, 1)) with a safe resurrection volume around the start that sends
// players to "safe_spot", a safe death volume, a spirit bridge slab 80
// above the floor and a spirit secret, the death world's named entities as
// recording targets (they note every "activate"), and a player whose keys
// name the test's proxies, wraiths and damage definitions. Frames run the
// whole game frame; the clock can also be stepped with the queue serviced.

#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"
#include "game/specific/spirit/SafeVolumes.h"
#include "game/specific/spirit/SpiritBridge.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"

namespace spirittest {

inline const char* const SPIRIT_DEFS = R"(
entityDef ammo_types { "ammo_none" "0" "ammo_rifle" "1" "ammo_spiritpower" "2" }
entityDef recorder { "spawnclass" "RecordingTarget" }
entityDef proxy_spirit { "spawnclass" "wqSpiritProxy" "scriptobject" "creature" "spiritBlendTime" "400" }
entityDef proxy_death { "spawnclass" "wqDeathProxy" "scriptobject" "creature" }
entityDef proxy_deathwalk { "spawnclass" "wqDeathWalkProxy" "scriptobject" "creature" "bodyMoveScale" "512" }
entityDef proxy_possessed { "spawnclass" "wqPossessedProxy" "scriptobject" "creature" }
entityDef proxy_mp_death { "spawnclass" "wqMPDeathProxy" "scriptobject" "creature" }
entityDef not_a_proxy { "spawnclass" "zkEntity" }
entityDef volume_resurrection { "spawnclass" "wqSafeResurrectionVolume" }
entityDef volume_death { "spawnclass" "wqSafeDeathVolume" }
entityDef spirit_bridge { "spawnclass" "wqSpiritBridge" }
entityDef spirit_secret { "spawnclass" "wqSpiritSecret" }
entityDef wraith_death { "spawnclass" "wqDeathWraith" "scriptobject" "creature" "size" "32 32 72" "health" "20" }
entityDef monster_possessed_vider { "spawnclass" "wqPossessedVider" "scriptobject" "creature" "size" "32 32 72" }
entityDef damage_spirit { "damage" "10" }
entityDef damage_tiny { "damage" "1" }
entityDef damage_when_spirit { "damage" "0" "damageWhenSpirit" "4" }
entityDef damage_spirit_fractions { "damage" "7.5" "damageWhenSpirit" "1.6" }
entityDef damage_immune { "damage" "50" }
entityDef damage_really_kill { "damage" "30" "reallyKill" "1" }
entityDef damage_spirit_cost { "damage" "7" "spiritDamage" "1" }
entityDef damage_soft_fall { "damage" "5" }
entityDef damage_hard_fall { "damage" "15" }
entityDef damage_fatal_fall { "damage" "1000" }
entityDef damage_telefrag { "damage" "1000" }
entityDef damage_suicide { "damage" "1000" }
)";

// Where the hall's pieces stand.
inline zkBounds SafeBox() { return zkBounds(zkVec3(-480, -80, 0), zkVec3(-320, 80, 120)); }
inline zkBounds DeathBox() { return zkBounds(zkVec3(100, -50, 0), zkVec3(200, 50, 100)); }
inline zkBounds BridgeBox() { return zkBounds(zkVec3(250, -64, 80), zkVec3(450, 64, 96)); }
inline zkBounds SecretBox() { return zkBounds(zkVec3(-100, 300, 0), zkVec3(-80, 400, 100)); }
inline zkVec3 SafeSpot() { return zkVec3(-150, -300, 1); }

inline std::string RecorderEntity(const std::string& name, const zkVec3& origin, const std::string& extra = "") {
    return "{\n\"classname\" \"recorder\"\n\"name\" \"" + name + "\"\n\"origin\" \"" + origin.ToString() + "\"\n" +
           extra + "}\n";
}

// A brush entity of solid surfaces; the entity's own contents decide what it stops.
inline std::string SolidPiece(const std::string& classname, const std::string& name, const zkBounds& box,
                              const std::string& extra) {
    const zkVec3 centre = (box.min + box.max) * 0.5f;
    const zkBounds local(box.min - centre, box.max - centre);
    return Entity("\"classname\" \"" + classname + "\"\n\"name\" \"" + name + "\"\n\"model\" \"" + name +
                      "\"\n\"origin\" \"" + centre.ToString() + "\"\n" + extra,
                  BoxBrush(local.min.x, local.min.y, local.min.z, local.max.x, local.max.y, local.max.z,
                           "textures/wall"));
}

// The death world's named entities; those the test leaves out are missing from the map.
inline std::string DeathWorldEntities(const std::vector<std::string>& leaveOut = {}) {
    const struct {
        const char* name;
        zkVec3 origin;
        const char* extra;
    } entities[] = {
        {"dw_justdied", zkVec3(0, 0, 200), ""},
        {"dw_floatingBodyMarker", zkVec3(0, 200, 100), "\"angles\" \"0 90 0\"\n"},
        {"dw_deathWalkPlayerStartManager", zkVec3(0, -200, 10), "\"target\" \"dw_start_a\"\n"},
        {"dw_start_a", zkVec3(50, -200, 10), ""},
        {"dw_DeathWalkEntered", zkVec3(10, 0, 200), ""},
        {"dw_deathWalkSuccess", zkVec3(20, 0, 200), ""},
        {"dw_DeathWalkExited", zkVec3(30, 0, 200), ""},
        {"sw_spiritWalkEntered", zkVec3(40, 0, 200), ""},
        {"sw_spiritWalkExited", zkVec3(50, 0, 200), ""},
    };
    std::string text;
    for (const auto& e : entities) {
        bool skipped = false;
        for (const std::string& name : leaveOut) {
            skipped |= name == e.name;
        }
        if (!skipped) {
            text += RecorderEntity(e.name, e.origin, e.extra);
        }
    }
    return text + RecorderEntity("safe_spot", SafeSpot(), "\"angles\" \"0 90 0\"\n");
}

class SpiritWorld : public triggertest::GameTriggerWorld, protected playertest::PlayerCVarDefaults {
protected:
    void SetUp() override {
        triggertest::GameTriggerWorld::SetUp();
        decls.AddDefinitions(SPIRIT_DEFS);
        mapLogicActivations.clear();
    }

    // Starts the hall with the volumes, bridge and secret, the death world's entities, the extra entities'
    // text and a player.
    wqPlayer* StartSpiritMap(const std::vector<std::string>& leaveOut = {},
                             const std::vector<std::pair<std::string, std::string>>& resurrectionKeys = {
                                 {"target", "safe_spot"}},
                             const std::string& extraEntities = "", const std::string& extraScript = "") {
        const std::vector<triggertest::mapTrigger_t> brushes = {
            {"volume_resurrection", "safezone", SafeBox(), resurrectionKeys},
            {"volume_death", "deathzone", DeathBox(), {{"allowSpiritWalkTouch", "1"}}},
        };
        StartTriggerMap(brushes, DeathWorldEntities(leaveOut) + SolidPiece("spirit_bridge", "bridge", BridgeBox(), "") +
                                     SolidPiece("spirit_secret", "secret", SecretBox(), "\"start_off\" \"1\"\n") +
                                     extraEntities,
                        "", extraScript);
        player = playertest::SpawnedPlayer(0);
        EXPECT_NE(player, nullptr);
        if (player != nullptr) {
            ArmPlayer(*player);
        }
        return player;
    }

    // The keys of the player the out-of-body code reads.
    static void ArmPlayer(wqPlayer& p) {
        const std::pair<const char*, const char*> keys[] = {
            {"def_spiritProxy", "proxy_spirit"},
            {"def_possessedProxy", "proxy_possessed"},
            {"def_deathProxy", "proxy_death"},
            {"def_deathWalkProxy", "proxy_deathwalk"},
            {"def_deathWraith", "wraith_death"},
            {"damageScaleInSpirit", "1"},
            {"immunityspirit", "damage_immune"},
            {"immunityspirit_b", "damage_other_immune"},
            {"def_damageSoftFall", "damage_soft_fall"},
            {"def_damageHardFall", "damage_hard_fall"},
            {"def_damageFatalFall", "damage_fatal_fall"},
            {"deathWraithPowerAmount", "500"},
            {"deathWalkDeathPowerIncreaseRate", "0.1"},
            {"deathWalk_firstTimeDelay", "200"},
            {"minResurrectHealth", "50"},
        };
        for (const auto& [key, value] : keys) {
            p.spawnArgs.Set(key, value);
        }
        p.inventory.maxSpiritPower = 100;
        p.SetSpiritPower(40);
    }

    // Frames until the clock has moved on by the time.
    void RunFor(int ms) {
        const int end = gameLocal.time + ms;
        while (gameLocal.time < end) {
            Frame();
        }
    }

    wqSpiritProxy* Proxy() const {
        zkEntity* ent = gameLocal.EntityForHandle(player->spiritProxy);
        return ent != nullptr && ent->IsType(wqSpiritProxy::Type) ? static_cast<wqSpiritProxy*>(ent) : nullptr;
    }

    static int Activations(const std::string& target) {
        int count = 0;
        for (const std::string& line : mapLogicActivations) {
            count += line.rfind(target + " by ", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    static int CountOf(const zkTypeRecord& type) {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            count += ent->IsType(type) ? 1 : 0;
        }
        return count;
    }

    // Entities whose removal is queued still count until the queue runs; this runs it.
    static void Settle() { zkEvent::ServiceEvents(); }

    wqPlayer* player = nullptr;
};

}  // namespace spirittest

#endif
