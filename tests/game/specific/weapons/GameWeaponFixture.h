#ifndef TESTS_GAME_SPECIFIC_WEAPONS_GAMEWEAPONFIXTURE_H
#define TESTS_GAME_SPECIFIC_WEAPONS_GAMEWEAPONFIXTURE_H

// The game's weapon in the gun room (a stone wall across the room at x
// -70..-60, the player's start 30 units short of it), with the test gun's
// four-joint view model and the game weapon definitions and script objects
// of tests/data/game/gameweapon. The player holds "weaponobj_gun" as weapon
// 1 and "weaponobj_double" as weapon 2.

#include <gtest/gtest.h>

#include <string>

#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/weapons/WeaponFixture.h"

namespace gameweapontest {

class GameWeaponWorld : public CollisionWorldTest {
protected:
    static constexpr int SHELLS = 1;
    static constexpr int CELLS = 2;

    void SetUp() override {
        TestHost().fileSystem.AddFile("materials/weapon.mtr", "textures/stonewall { stone }\n");
        CollisionWorldTest::SetUp();
        gunDecls.AddDefinitions(ReadTestData("game/def/test.def"));
        gunDecls.AddDefinitions(ReadTestData("game/gameweapon/gameweapon.def"));
        previousDecls = declManager;
        previousModels = renderModelManager;
        declManager = &gunDecls;
        renderModelManager = &models;
        animManager.Shutdown();
        TestHost().fileSystem.AddFile("maps/gunroom.map", weapontest::GunRoomMap());
        TestHost().fileSystem.AddFile("maps/gunroom.script", MapScript());
        models.models["models/gun.md5mesh"] =
            std::make_unique<animtest::SkeletonModel>("models/gun.md5mesh", weapontest::GunAnim(2).joints);
        TestHost().fileSystem.AddFile("models/gun_still.md5anim", weapontest::GunAnim(2).Text());
        TestHost().fileSystem.AddFile("models/gun_second.md5anim", weapontest::GunAnim(25).Text());
        gunDecls.AddModelDef("gun",
                             "{ mesh models/gun.md5mesh anim idle models/gun_still.md5anim"
                             " anim raise models/gun_second.md5anim anim lower models/gun_still.md5anim }");
        StartGame();
        StartMap("maps/gunroom");
        gameLocal.SpawnPlayer(0);
        player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
        player->spawnArgs.Set("def_weapon1", "weaponobj_gun");
        player->spawnArgs.Set("def_weapon2", "weaponobj_double");
        TestHost().common.Clear();
    }

    void TearDown() override {
        gameLocal.isMultiplayer = false;
        gameLocal.isClient = false;
        gameLocal.isServer = false;
        gameLocal.isNewClientFrame = true;
        gameLocal.localClientNum = 0;
        gameLocal.MapClear(true);
        gunDecls.modelDefs.clear();
        animManager.Shutdown();
        declManager = previousDecls;
        renderModelManager = previousModels;
        CollisionWorldTest::TearDown();
        for (const char* file : {"maps/gunroom.map", "maps/gunroom.script", "materials/weapon.mtr",
                                 "models/gun_still.md5anim", "models/gun_second.md5anim"}) {
            TestHost().fileSystem.RemoveFile(file);
        }
    }

    // The gun room's script: the test weapons' script objects.
    virtual std::string MapScript() const { return ReadTestData("game/gameweapon/gameweapon.script"); }

    // A weapon of the definition, spawned and not yet owned.
    wqWeapon* SpawnWeapon(const char* defName, const char* name = "gun") {
        zkDict args;
        args.Set("classname", defName);
        args.Set("name", name);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<wqWeapon*>(ent);
    }

    // An entity of the definition centred on the point: "aim_portal" (an open portal) or "aim_body", each 8 units
    // deep and 96 wide.
    static zkEntity* SpawnInTheWay(const char* defName, const zkVec3& at) {
        zkDict args;
        args.Set("classname", defName);
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // Owned by the player and set up from its definition, as the player's weapon creation does.
    wqWeapon* OwnedWeapon(const char* defName, const char* name = "gun") {
        wqWeapon* gun = SpawnWeapon(defName, name);
        gun->SetOwner(player);
        gun->SetupWeapon(defName);
        return gun;
    }

    float ScriptFloat(const zkEntity* ent, const char* field) const {
        float value = -1.0f;
        if (const uint8_t* data = ent->scriptObject.GetVariable(field, KIND_FLOAT); data != nullptr) {
            std::memcpy(&value, data, sizeof(value));
        }
        return value;
    }
    int ScriptBool(const zkEntity* ent, const char* field) const {
        const uint8_t* data = ent->scriptObject.GetVariable(field, KIND_BOOLEAN);
        return data != nullptr ? *data : -1;
    }

    // One game frame: time moves on 16 ms, the posted events run and the weapon's update runs.
    void Frame(wqWeapon* gun) {
        gameLocal.time += 16;
        zkEvent::ServiceEvents();
        gun->UpdateScript(true);
    }

    static const zkEventDef* Event(const char* name) {
        const zkEventDef* def = zkEventDef::FindEvent(name);
        EXPECT_NE(def, nullptr) << name;
        return def;
    }
    static float ReturnedFloat() { return *gameLocal.program.GetReturnDef()->value.floatPtr; }
    // Events answer strings in their own return slot, not in the float one.
    static std::string ReturnedString() { return gameLocal.program.GetReturnStringDef()->value.stringPtr; }

    template <class F>
    static std::string ErrorOf(F call) {
        try {
            call();
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    weapontest::GunDecls gunDecls;
    animtest::SkeletonModels models;
    zkDeclManager* previousDecls = nullptr;
    zkRenderModelManager* previousModels = nullptr;
    wqPlayer* player = nullptr;
};

}  // namespace gameweapontest

#endif
