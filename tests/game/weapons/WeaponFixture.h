#ifndef TESTS_GAME_WEAPONFIXTURE_H
#define TESTS_GAME_WEAPONFIXTURE_H

// A weapon world: the closed room on the real collision model manager, a
// stone wall across it at x -70..-60, a player at the start 30 units short
// of it, and the test gun of tests/data/game/weapon: a four-joint view model
// with its animations, the weapon, projectile, brass, melee and damage
// definitions, the ammunition table and the "weapon_tester" script object.
// The probe weapon takes up its owner as the player's weapon handling
// would, and records the sounds it starts.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/anim/AnimManager.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/physics/RoomMap.h"
#include "tests/game/support/NamedDecl.h"

namespace weapontest {

struct SoundStart {
    std::string shader;
    int channel;
    bool broadcast;
};

class WeaponProbe : public zkWeapon {
    ZK_CLASS_PROTOTYPE(WeaponProbe)

public:
    // What the player's weapon handling does when it takes the weapon up:
    // the owner, the definition, the script object and its links.
    void Equip(zkPlayer* player) {
        SetOwner(player);
        SetWeaponDef(GetEntityDefName());
        scriptObject.SetType(spawnArgs.GetString("scriptobject"));
        LinkScriptVariables();
        scriptLinked = true;
    }
    // Runs the script object's function on the weapon's thread until it first waits or ends.
    void RunState(const char* name) {
        thread->CallFunction(this, scriptObject.GetFunction(name), true);
        thread->Execute();
    }
    bool StartSoundShader(const zkSoundShader* shader, int channel, int, bool broadcast, int*) override {
        sounds.push_back({shader != nullptr ? shader->GetName() : "", channel, broadcast});
        return true;
    }
    float ScriptFloat(const char* field) const {
        float value = -1.0f;
        if (const uint8_t* data = scriptObject.GetVariable(field, KIND_FLOAT); data != nullptr) {
            std::memcpy(&value, data, sizeof(value));
        }
        return value;
    }
    // The script boolean's byte, -1 when the object lacks it.
    int ScriptBool(const char* field) const {
        const uint8_t* data = scriptObject.GetVariable(field, KIND_BOOLEAN);
        return data != nullptr ? *data : -1;
    }
    void SetScriptBool(const char* field, bool value) { *scriptObject.GetVariable(field, KIND_BOOLEAN) = value; }

    std::vector<SoundStart> sounds;

    using zkWeapon::ammoClip;
    using zkWeapon::ammoRequired;
    using zkWeapon::ammoType;
    using zkWeapon::animBlendFrames;
    using zkWeapon::animDoneTime;
    using zkWeapon::barrelJointView;
    using zkWeapon::brassDelay;
    using zkWeapon::brassDict;
    using zkWeapon::clipSize;
    using zkWeapon::ejectJointView;
    using zkWeapon::flashJointView;
    using zkWeapon::flashJointWorld;
    using zkWeapon::guiLightHandle;
    using zkWeapon::idealState;
    using zkWeapon::isFiring;
    using zkWeapon::kickEndTime;
    using zkWeapon::launchTime;
    using zkWeapon::lightOn;
    using zkWeapon::LinkScriptVariables;
    using zkWeapon::meleeDefName;
    using zkWeapon::meleeDistance;
    using zkWeapon::muzzleFlash;
    using zkWeapon::muzzleFlashEnd;
    using zkWeapon::muzzleFlashHandle;
    using zkWeapon::muzzleKickMaxTime;
    using zkWeapon::muzzleKickTime;
    using zkWeapon::muzzleOrigin;
    using zkWeapon::nextStrikeTime;
    using zkWeapon::nozzleGlowHandle;
    using zkWeapon::PendingProjectile;
    using zkWeapon::playerViewAxis;
    using zkWeapon::playerViewOrigin;
    using zkWeapon::powerAmmo;
    using zkWeapon::projectileDict;
    using zkWeapon::scriptLinked;
    using zkWeapon::SetWeaponDef;
    using zkWeapon::silentFire;
    using zkWeapon::status;
    using zkWeapon::strikePos;
    using zkWeapon::strikeTime;
    using zkWeapon::thread;
    using zkWeapon::viewWeaponAxis;
    using zkWeapon::viewWeaponOrigin;
    using zkWeapon::worldModel;
    using zkWeapon::worldMuzzleFlash;
    using zkWeapon::worldMuzzleFlashHandle;
};

// A projectile that records how the weapon created and launched it.
class LoggedProjectile : public zkProjectile {
    ZK_CLASS_PROTOTYPE(LoggedProjectile)

public:
    void CreateWithDirection(zkEntity* newOwner, const zkVec3& start, const zkVec3& dir) override {
        createdBy = newOwner;
        createStart = start;
        createDir = dir;
    }
    void LaunchWithDirection(const zkVec3& start, const zkVec3& dir, const zkVec3& push, float timeSinceFire,
                             float launch, float damage) override {
        launched++;
        launchStart = start;
        launchDir = dir;
        pushVelocity = push;
        fuseOffset = timeSinceFire;
        launchPower = launch;
        damagePower = damage;
    }

    zkEntity* createdBy = nullptr;
    zkVec3 createStart = vec3Zero;
    zkVec3 createDir = vec3Zero;
    int launched = 0;
    zkVec3 launchStart = vec3Zero;
    zkVec3 launchDir = vec3Zero;
    zkVec3 pushVelocity = vec3Zero;
    float fuseOffset = 0.0f;
    float launchPower = 0.0f;
    float damagePower = 0.0f;
};

// A static target that takes damage and notes the last blow and push.
class StruckTarget : public zkEntity {
    ZK_CLASS_PROTOTYPE(StruckTarget)

public:
    // A solid 16-unit box.
    void Spawn() {
        GetPhysics()->SetClipBox(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)), 1.0f);
        GetPhysics()->SetContents(1);
        entityFlags.takedamage = true;
    }
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName, float scale,
                int location) override {
        (void)location;
        blows++;
        lastInflictor = inflictor;
        lastAttacker = attacker;
        lastDir = dir;
        lastDamage = damageDefName;
        lastScale = scale;
    }
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3& impulse) override { lastImpulse = impulse; }

    int blows = 0;
    zkEntity* lastInflictor = nullptr;
    zkEntity* lastAttacker = nullptr;
    zkVec3 lastDir = vec3Zero;
    std::string lastDamage;
    float lastScale = 0.0f;
    zkVec3 lastImpulse = vec3Zero;
};

// The fixture's definitions, the gun's model definitions and a sound shader
// for every name asked, so that the sounds a weapon starts are known by name,
// and the materials a test adds.
class GunDecls : public animtest::AnimDecls {
public:
    const zkSoundShader* FindSoundShader(const char* name, bool) override {
        auto& decl = sounds[name];
        if (!decl) {
            decl = std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(sounds.size()), false);
        }
        return reinterpret_cast<const zkSoundShader*>(&decl->decl);
    }
    // Materials a test made itself, by name; other names find none.
    const zkMaterial* FindMaterial(const char* name, bool makeDefault) override {
        animtest::AnimDecls::FindMaterial(name, makeDefault);
        const auto found = materials.find(name);
        return found != materials.end() ? found->second : nullptr;
    }

    std::map<std::string, const zkMaterial*> materials;

private:
    std::map<std::string, std::unique_ptr<NamedDecl>> sounds;
};

// The gun's joints: origin, the barrel 16 ahead, the flash 4 beyond it, the eject port beside.
inline animtest::AnimSpec GunAnim(int numFrames) {
    struct joint_t {
        const char* name;
        int parent;
        zkVec3 offset;
    };
    const joint_t joints[] = {{"origin", -1, zkVec3(0, 0, 0)},
                              {"barrel", 0, zkVec3(16, 0, 0)},
                              {"flash", 1, zkVec3(4, 0, 0)},
                              {"eject", 0, zkVec3(6, -2, 2)}};
    animtest::AnimSpec spec;
    for (const joint_t& joint : joints) {
        spec.joints.push_back({joint.name, joint.parent, 0, 0});
        zkJointQuat base{};
        base.q.Set(0, 0, 0, 1);
        base.t = joint.offset;
        spec.baseFrame.push_back(base);
    }
    for (int f = 0; f < numFrames; f++) {
        spec.frames.emplace_back();
    }
    return spec;
}

// The wall of stone that melee strikes reach from the player's start.
inline std::string GunRoomMap() {
    return "Version 3\n" +
           Entity("\"classname\" \"worldspawn\"\n",
                  ClosedRoomBrushes() + BoxBrush(-70, -128, -128, -60, 128, 128, "textures/stonewall")) +
           Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-100 -100 -100\"\n", "");
}

class WeaponWorld : public CollisionWorldTest {
protected:
    void SetUp() override {
        // The collision service reads the materials when it starts.
        TestHost().fileSystem.AddFile("materials/weapon.mtr", "textures/stonewall { stone }\n");
        CollisionWorldTest::SetUp();
        gunDecls.AddDefinitions(ReadTestData("game/def/test.def"));
        gunDecls.AddDefinitions(ReadTestData("game/weapon/weapon.def"));
        previousDecls = declManager;
        previousModels = renderModelManager;
        declManager = &gunDecls;
        renderModelManager = &models;
        animManager.Shutdown();
        TestHost().fileSystem.AddFile("maps/gunroom.map", GunRoomMap());
        TestHost().fileSystem.AddFile("maps/gunroom.script", ReadTestData("game/weapon/weapon.script"));
        models.models["models/gun.md5mesh"] =
            std::make_unique<animtest::SkeletonModel>("models/gun.md5mesh", GunAnim(2).joints);
        TestHost().fileSystem.AddFile("models/gun_still.md5anim", GunAnim(2).Text());
        TestHost().fileSystem.AddFile("models/gun_second.md5anim", GunAnim(25).Text());
        TestHost().fileSystem.AddFile("models/gun_quick.md5anim", GunAnim(7).Text());
        gunDecls.AddModelDef("gun",
                             "{ mesh models/gun.md5mesh anim idle models/gun_still.md5anim"
                             " anim raise models/gun_second.md5anim anim lower models/gun_second.md5anim"
                             " anim fire models/gun_quick.md5anim anim reload models/gun_second.md5anim }");
        gunDecls.AddModelDef("gun_world", "{ mesh models/gun.md5mesh anim fire models/gun_quick.md5anim }");
        StartGame();
        StartMap("maps/gunroom");
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        TestHost().common.Clear();
    }

    void TearDown() override {
        gameLocal.isMultiplayer = false;
        gameLocal.isClient = false;
        gameLocal.isServer = false;
        gameLocal.localClientNum = 0;
        // The entities go while their model definitions and animations are there.
        gameLocal.MapClear(true);
        gunDecls.modelDefs.clear();
        animManager.Shutdown();
        declManager = previousDecls;
        renderModelManager = previousModels;
        CollisionWorldTest::TearDown();
        for (const char* file : {"maps/gunroom.map", "maps/gunroom.script", "materials/weapon.mtr",
                                 "models/gun_still.md5anim", "models/gun_second.md5anim", "models/gun_quick.md5anim"}) {
            TestHost().fileSystem.RemoveFile(file);
        }
    }

    // The test gun spawned from its definition, not yet taken up.
    WeaponProbe* SpawnGun(const char* defName = "weapon_tester", const char* name = "gun") {
        zkDict args;
        args.Set("classname", defName);
        args.Set("name", name);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<WeaponProbe*>(ent);
    }

    // The gun in the player's hands with its script constructed, shells in the
    // inventory and the view at the player's eye looking along +x.
    WeaponProbe* EquippedGun(int shells = 50, const char* name = "gun") {
        WeaponProbe* gun = SpawnGun("weapon_tester", name);
        gun->Equip(player);
        gun->animator.CycleAnim(0, gun->animator.GetAnim("idle"), gameLocal.time, 0, nullptr);
        gun->RunScriptConstructor();
        player->inventory.ammo[SHELLS] = shells;
        gun->playerViewOrigin = player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 64);
        gun->playerViewAxis = mat3Identity;
        gun->viewWeaponOrigin = gun->playerViewOrigin;
        gun->viewWeaponAxis = mat3Identity;
        return gun;
    }

    // The save loaded over the gun room; false when the game refuses it.
    bool LoadGunRoom(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        return gameLocal.InitFromSaveGame("maps/gunroom", &renderWorld, &soundWorld, &file);
    }

    // "launchProjectiles", whose five arguments no shorter call carries.
    static void Launch(zkWeapon* gun, int count, float spread, float fuseOffset, float launchPower, float damagePower) {
        const zkEventArg args[] = {zkEventArg(count), zkEventArg(spread), zkEventArg(fuseOffset),
                                   zkEventArg(launchPower), zkEventArg(damagePower)};
        gun->ProcessEventArgs(Event("launchProjectiles"), 5, args);
    }

    static void Call(zkWeapon* gun, const char* eventName) { gun->ProcessEvent(Event(eventName)); }

    static const zkEventDef* Event(const char* name) {
        const zkEventDef* def = zkEventDef::FindEvent(name);
        EXPECT_NE(def, nullptr) << name;
        return def;
    }

    static float ReturnedFloat() { return *gameLocal.program.GetReturnDef()->value.floatPtr; }
    static int ReturnedInt() { return static_cast<int>(*gameLocal.program.GetReturnDef()->value.floatPtr); }
    static zkEntity* ReturnedEntity() {
        const int number = *gameLocal.program.GetReturnDef()->value.intPtr;
        return number > 0 ? gameLocal.entities[number - 1] : nullptr;
    }

    // The game error the call raises, "" when none.
    template <class F>
    static std::string ErrorOf(F call) {
        try {
            call();
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // Every projectile of the test class in the game, in slot order.
    static std::vector<LoggedProjectile*> Projectiles() {
        std::vector<LoggedProjectile*> found;
        for (zkEntity* ent : gameLocal.entities) {
            if (ent != nullptr && ent->IsType(LoggedProjectile::Type)) {
                found.push_back(static_cast<LoggedProjectile*>(ent));
            }
        }
        return found;
    }

    static int CountOf(const zkTypeRecord& type) {
        int count = 0;
        for (zkEntity* ent : gameLocal.entities) {
            count += ent != nullptr && ent->IsType(type) ? 1 : 0;
        }
        return count;
    }

    static constexpr int SHELLS = 1;
    GunDecls gunDecls;
    animtest::SkeletonModels models;
    zkDeclManager* previousDecls = nullptr;
    zkRenderModelManager* previousModels = nullptr;
    zkPlayer* player = nullptr;
};

}  // namespace weapontest

#endif
