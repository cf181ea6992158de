#ifndef TESTS_GAME_SPECIFIC_HANDS_HANDSFIXTURE_H
#define TESTS_GAME_SPECIFIC_HANDS_HANDSFIXTURE_H

// A player on the tiny map holding a weapon, with hand definitions over a
// skeletal model "hand" whose anims have known lengths ("raise", "putaway"
// and "press" 250 ms, "idle" 1000 ms), a model "hand_bare" without anims,
// and a model "stick" with the nine stick positions, each three synced anims.

#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/specific/hands/Hand.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/anim/AnimFixture.h"

namespace handstest {

constexpr int RAISE_MS = 250;
constexpr int PUTAWAY_MS = 250;
constexpr int PRESS_MS = 250;
constexpr int IDLE_MS = 1000;

const char* const HAND_DEFS = R"(
entityDef hand_low { "spawnclass" "wqHand" "model" "hand" "priority" "1" }
entityDef hand_low_other { "spawnclass" "wqHand" "model" "hand" "priority" "1" }
entityDef hand_mid { "spawnclass" "wqHand" "model" "hand" "priority" "2" }
entityDef hand_high { "spawnclass" "wqHand" "model" "hand" "priority" "3" }
entityDef hand_replace { "spawnclass" "wqHand" "model" "hand" "priority" "2" "replace_previous" "1" }
entityDef hand_aside { "spawnclass" "wqHand" "model" "hand" "priority" "2" "lower_weapon" "0" "aside_weapon" "1" "handedness" "1" }
entityDef hand_bare { "spawnclass" "wqHand" "model" "hand_bare" "priority" "2" }
entityDef hand_gui { "spawnclass" "wqGuiHand" "model" "hand" "priority" "1" }
entityDef hand_gui_bare { "spawnclass" "wqGuiHand" "model" "hand_bare" "priority" "1" }
entityDef hand_stick { "spawnclass" "wqControlHand" "model" "stick" "priority" "2" }
entityDef not_a_hand { "spawnclass" "zkEntity" }
entityDef hands_craft { "spawnclass" "TriggerTestVehicle" "mins" "-16 -16 0" "maxs" "16 16 32" "nodrop" "1" }
)";

// The weapon's script object as far as hands, the weapon archive and the
// player's cinematics use it: the request flags and the states they hand the
// weapon over to, each doing nothing but the raise, which counts itself, and
// the destructor, which says so on the developer console.
const char* const HANDS_WEAPON_SCRIPT = R"(
object hands_weapon {
    boolean WEAPON_ATTACK;
    boolean WEAPON_RELOAD;
    boolean WEAPON_RAISEWEAPON;
    boolean WEAPON_LOWERWEAPON;
    float nextAttack;
    boolean WEAPON_ALTATTACK;
    boolean WEAPON_ASIDEWEAPON;
    boolean WEAPON_ALTMODE;
    float raises;
    void init();
    void destroy();
    void Idle();
    void Aside();
    void PutAside();
    void Down();
    void Raise();
    void NewRaise();
    void EnterCinematic();
    void ExitCinematic();
};
void hands_weapon::init() {}
void hands_weapon::destroy() { sys.println("hands weapon script ended"); }
void hands_weapon::Idle() {}
void hands_weapon::Aside() {}
void hands_weapon::PutAside() {}
void hands_weapon::Down() {}
void hands_weapon::Raise() { raises = raises + 1; }
void hands_weapon::NewRaise() {}
void hands_weapon::EnterCinematic() {}
void hands_weapon::ExitCinematic() {}
)";

// What a weapon's declaration and script set, reached for the hands' tests.
struct HandsWeapon : wqWeapon {
    static void SetHandedness(wqWeapon* weapon, int value) { weapon->*(&HandsWeapon::handedness) = value; }
    static void SetStatus(wqWeapon* weapon, int value) { weapon->*(&HandsWeapon::status) = value; }
    static void SetAnimDoneTime(wqWeapon* weapon, int value) { weapon->*(&HandsWeapon::animDoneTime) = value; }
};

// A ready weapon with the hands' script object, of this handedness.
inline wqWeapon* SpawnHandsWeapon(int handedness) {
    // Under "script/", so a saved game names a file its restore may compile again.
    TestHost().fileSystem.AddFile("script/hands_weapon.script", HANDS_WEAPON_SCRIPT);
    if (gameLocal.program.FindTypeByName("hands_weapon") == nullptr) {
        EXPECT_TRUE(gameLocal.program.CompileSource("script/hands_weapon.script", HANDS_WEAPON_SCRIPT, true));
    }
    auto* weapon = static_cast<wqWeapon*>(gameLocal.SpawnEntityType(wqWeapon::Type));
    weapon->SetScriptObject("hands_weapon");
    HandsWeapon::SetHandedness(weapon, handedness);
    HandsWeapon::SetStatus(weapon, wqWeapon::WP_READY);
    return weapon;
}

// A request flag of the weapon's script; false when it is not bound.
inline bool WeaponFlag(const wqWeapon* weapon, const char* name) {
    const uint8_t* data = weapon->scriptObject.GetVariable(name, KIND_BOOLEAN);
    return data != nullptr && *data != 0;
}

inline void ClearWeaponFlag(const wqWeapon* weapon, const char* name) {
    if (uint8_t* data = weapon->scriptObject.GetVariable(name, KIND_BOOLEAN); data != nullptr) {
        *data = 0;
    }
}

// Teaches the test actors' script object the bound states that a living
// actor enters when a bind controller takes it; before the map starts.
inline void AddBoundStatesToCreatureScript() {
    std::string script = ReadTestData("game/script/vesk_main.script");
    const std::string declared = "    void state_Killed();\n";
    const size_t at = script.find(declared);
    ASSERT_NE(at, std::string::npos);
    script.insert(at + declared.size(), "    void Legs_Bound();\n    void Torso_Bound();\n");
    script += "\nvoid creature::Legs_Bound() {\n}\n\nvoid creature::Torso_Bound() {\n}\n";
    TestHost().fileSystem.AddFile(zkGameLocal::MAIN_SCRIPT, script);
}

const char* const STICK_POSITIONS[] = {
    "bottom_backward", "bottom_center", "bottom_forward", "center_backward", "center_center",
    "center_forward",  "top_backward",  "top_center",     "top_forward",
};

class HandsTest : public animtest::AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        struct animFile_t {
            const char* name;
            int lengthMs;
        };
        const animFile_t anims[] = {{"raise", RAISE_MS}, {"putaway", PUTAWAY_MS}, {"press", PRESS_MS},
                                    {"idle", IDLE_MS}};
        std::string def = "{ mesh models/hand.md5mesh\n";
        for (const animFile_t& anim : anims) {
            const std::string path = std::string("models/hand_") + anim.name + ".md5anim";
            AddAnimFile(path, animtest::MakeWalk(anim.lengthMs * 24 / 1000 + 1, 0.0f));
            def += std::string("  anim ") + anim.name + " " + path + "\n";
        }
        std::string stick = "{ mesh models/hand.md5mesh\n";
        for (const char* position : STICK_POSITIONS) {
            std::string files;
            for (const char* side : {"left", "mid", "right"}) {
                const std::string path = std::string("models/stick_") + position + "_" + side + ".md5anim";
                AddAnimFile(path, animtest::MakeWalk(25, 0.0f));
                files += (files.empty() ? "" : ", ") + path;
            }
            stick += std::string("  anim ") + position + " " + files + "\n";
        }
        AddMesh("models/hand.md5mesh", animtest::MakeWalk(2, 0.0f).joints);
        animDecls.AddDefinitions(HAND_DEFS);
        animDecls.AddModelDef("hand", def + "}");
        animDecls.AddModelDef("hand_bare", "{ mesh models/hand.md5mesh\n}");
        animDecls.AddModelDef("stick", stick + "}");
    }

    void TearDown() override {
        animDecls.modelDefs.clear();
        AnimTest::TearDown();
    }

    // Starts the tiny map with a player holding weapon 1 (handedness 2, idle).
    void Begin() {
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
        weapon = SpawnHandsWeapon(2);
        ASSERT_NE(weapon, nullptr);
        player->weapon = gameLocal.HandleOf(weapon);
        player->currentWeapon = player->idealWeapon = 1;
    }

    void RunFor(int ms) {
        const int until = gameLocal.time + ms;
        while (gameLocal.time < until) {
            Frame();
        }
    }

    wqHand* Add(const char* def, bool immediate = false) { return wqHand::AddHand(player, def, immediate); }
    wqHand* Top() const { return HandAt(player->hand); }
    wqHand* Next() const { return HandAt(player->nextHand); }
    static wqHand* HandAt(int handle) {
        zkEntity* ent = gameLocal.EntityForHandle(handle);
        return ent != nullptr && ent->IsType(wqHand::Type) ? static_cast<wqHand*>(ent) : nullptr;
    }
    static bool Exists(int handle) { return gameLocal.EntityForHandle(handle) != nullptr; }
    static int Handle(const zkEntity* ent) { return gameLocal.HandleOf(ent); }
    static int CurrentAnim(zkEntity* ent, int channel = 0) {
        const zkAnimBlend* blend = ent->GetAnimator()->CurrentAnim(channel);
        return blend != nullptr ? blend->AnimNum() : 0;
    }
    static int Anim(zkEntity* ent, const char* name) { return ent->GetAnimator()->GetAnim(name); }
    static bool WarnedWith(const char* text) {
        for (const std::string& warning : TestHost().common.warnings) {
            if (warning.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    playertest::PlayerCVarDefaults cvars;
    wqPlayer* player = nullptr;
    wqWeapon* weapon = nullptr;
};

}  // namespace handstest

#endif
