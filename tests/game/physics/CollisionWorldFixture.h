#ifndef TESTS_GAME_PHYSICS_COLLISIONWORLDFIXTURE_H
#define TESTS_GAME_PHYSICS_COLLISIONWORLDFIXTURE_H

// A game world fixture on the engine's real collision model
// manager: the fixture materials and a closed room map ("maps/room") on the
// in-memory file system. The room's inside is -128..128 on every axis, with
// a pillar at x -80..-64, y -8..8 over the whole height and a low wall at
// y 64..72 from x -64 to 64, z up to -64. Each test starts from an empty
// trace-model cache.

#include <memory>
#include <string>

#include "game/physics/clip/Clip.h"
#include "tests/collision/MapText.h"
#include "tests/game/physics/RoomMap.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "tests/game/support/CollisionService.h"

template <class Base>
class RealCollision : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
        TestHost().fileSystem.AddFile("maps/room.map", RoomMap());
        boxModels = std::make_unique<BoxTrmCollision>(
            StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem));
        collisionModelManager = boxModels.get();
        zkClipModel::ClearTraceModelCache();
    }

    void TearDown() override {
        Base::TearDown();
        zkClipModel::ClearTraceModelCache();
        StopCollisionService();
        collisionModelManager = nullptr;
        boxModels.reset();
    }

    // Starts the game and the room map.
    void StartRoom() {
        this->StartGame();
        this->StartMap("maps/room");
    }

    static zkTraceModel Box(float half) {
        zkTraceModel trm;
        trm.SetupBox(zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)));
        return trm;
    }

    // The entity of that name, null (and a failure) when there is none or it is of another class.
    template <class T>
    static T* Named(const char* name) {
        zkEntity* ent = gameLocal.FindEntity(name);
        EXPECT_NE(ent, nullptr) << name;
        EXPECT_TRUE(ent != nullptr && ent->IsType(T::Type)) << name;
        return ent != nullptr && ent->IsType(T::Type) ? static_cast<T*>(ent) : nullptr;
    }

    // The engine's manager, which also knows the test boxes ("models/test_box8" and the like).
    std::unique_ptr<BoxTrmCollision> boxModels;
};

using CollisionWorldTest = RealCollision<GameWorldTest>;

// A box linked into the game's clip world for an entity whose installed
// physics object keeps no clip model: installing one frees the default
// physics' model, so a test body brings its own. Unlinked when it goes.
class LinkedBox {
public:
    LinkedBox(zkEntity* ent, const zkVec3& origin, float half, int contents) : ent(ent) {
        zkTraceModel trm;
        trm.SetupBox(zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)));
        model.LoadModel(trm);
        model.SetContents(contents);
        MoveTo(origin);
    }

    void MoveTo(const zkVec3& origin) { model.Link(gameLocal.clip, ent, 0, origin, mat3Identity); }
    const zkClipModel* Model() const { return &model; }

private:
    zkEntity* ent;
    zkClipModel model;
};

#endif
