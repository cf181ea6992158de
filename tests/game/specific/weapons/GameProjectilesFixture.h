#ifndef TESTS_GAME_SPECIFIC_WEAPONS_GAMEPROJECTILESFIXTURE_H
#define TESTS_GAME_SPECIFIC_WEAPONS_GAMEPROJECTILESFIXTURE_H

// The box room with the game's projectile classes: shots of each class
// fired from a point, monsters that stand where a player watches, and
// contacts of any matter for the collision handlers.

#include <string>

#include "game/entity/MatterTypes.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/specific/projectiles/ProjectileFixture.h"

class GameProjectiles : public ProjectileRoom {
protected:
    void SetUp() override {
        ProjectileRoom::SetUp();
        decls.AddDefinitions(ReadTestData("game/def/gameprojectiles.def"));
    }
    void TearDown() override {
        if (gameLocal.playerPVS.i != -1) {
            gameLocal.pvs.FreeCurrentPVS(gameLocal.playerPVS);
            gameLocal.playerPVS.i = -1;
        }
        ProjectileRoom::TearDown();
    }

    // A shot of the definition as its own class, created and launched from the origin along the axis.
    template <class T>
    T* Fire(const char* defName, const zkVec3& origin = zkVec3(0, 0, -60), const zkMat3& axis = mat3Identity,
            zkEntity* owner = nullptr) {
        T* shot = Place<T>(defName);
        shot->Create(owner, origin, axis);
        shot->Launch(origin, axis, vec3Zero, 0.0f, 1.0f, 1.0f);
        return shot;
    }

    // Spawned only.
    template <class T>
    T* Place(const char* defName, const char* name = nullptr) {
        zkDict args;
        args.Set("classname", defName);
        const std::string numbered = "shot_" + std::to_string(++placed);
        args.Set("name", name != nullptr ? name : numbered.c_str());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_NE(ent, nullptr);
        EXPECT_TRUE(ent == nullptr || ent->IsType(T::Type)) << ent->GetClassname();
        return static_cast<T*>(ent);
    }

    // A game monster of the team with 100 health, seen by the player; its box is a body, not solid.
    wqMonsterAI* SpawnMonster(const char* name, const zkVec3& origin, int team = 1,
                              const char* spawnclass = "wqMonsterAI") {
        zkDict args;
        args.Set("classname", "light");
        args.Set("spawnclass", spawnclass);
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        args.Set("scriptobject", "creature");
        args.Set("team", std::to_string(team).c_str());
        args.Set("health", "100");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        GiveBox(ent, Cube(16.0f), CONTENTS_BODY);
        ent->SetOrigin(origin);
        Watch(ent);
        return static_cast<wqMonsterAI*>(ent);
    }

    // The entity stands in area 0, which the player watches.
    static void Watch(zkEntity* ent) {
        ent->numPVSAreas = 1;
        ent->pvsAreas[0] = 0;
        if (gameLocal.playerPVS.i == -1) {
            const int area = 0;
            gameLocal.playerPVS = gameLocal.pvs.SetupCurrentPVSFromAreas(&area, 1);
        }
    }

    // A contact at the point with the normal against the entity (the world when null).
    static traceResult_t Contact(const zkEntity* ent, const zkVec3& point, const zkVec3& normal, int contactId = 0) {
        traceResult_t trace{};
        trace.fraction = 0.5f;
        trace.endpos = point;
        trace.endAxis = mat3Identity;
        trace.c.point = point;
        trace.c.normal = normal;
        trace.c.entityNum = ent != nullptr ? ent->entityNumber : WORLD_ENTITY_NUMBER;
        trace.c.contactId = contactId;
        return trace;
    }

    // What the shot's handlers make of a contact with a target of the matter: the collision result.
    static bool HitMatter(wqProjectile* shot, const char* matter, const zkVec3& velocity = zkVec3(100, 0, 0)) {
        ShotTarget* target = SpawnTarget("target", zkVec3(60, 0, -60), matter);
        const traceResult_t hit = Contact(target, zkVec3(44, 0, -60), zkVec3(-1, 0, 0));
        const bool stopped = shot->DispatchCollision(hit, velocity);
        delete target;
        return stopped;
    }

    ScopedCVarValue monsters{g_monsters, 1};
    int placed = 0;
};

#endif
