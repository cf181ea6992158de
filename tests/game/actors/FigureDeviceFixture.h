#ifndef TESTS_GAME_FIGUREDEVICEFIXTURE_H
#define TESTS_GAME_FIGUREDEVICEFIXTURE_H

// Figure devices (chains, vehicles, steam pipes, claws) in the room map
// (floor at z = -128): the figure and vehicle cvars at their declared
// defaults (the test program does not register the module's cvars), a model
// manager that finds the models a test adds, saves loaded back over the room, and
// frames run with one client's user command.

#include <string>

#include "game/GameCVars.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/physics/af/AFFixture.h"

// A joint of a skeleton whose joints all hang unrotated from the first, at model-space points.
struct flatJoint_t {
    const char* name;
    float x, y, z;
};

// One frame of that skeleton, as its "af_pose" animation.
inline animtest::AnimSpec FlatSkeleton(std::initializer_list<flatJoint_t> joints) {
    animtest::AnimSpec spec;
    for (const flatJoint_t& joint : joints) {
        spec.joints.push_back({joint.name, spec.joints.empty() ? -1 : 0, 0, 0});
        zkJointQuat quat{};
        quat.t.Set(joint.x, joint.y, joint.z);
        quat.q.Set(0, 0, 0, 1);
        spec.baseFrame.push_back(quat);
    }
    spec.frames.push_back({});
    return spec;
}

// The skeletal mesh "models/<name>.md5mesh", its pose animation and the model definition <name>.
inline void AddSkeletalModel(figuretest::FigureAssets& assets, const std::string& name,
                             const animtest::AnimSpec& pose) {
    const std::string mesh = "models/" + name + ".md5mesh";
    const std::string anim = "models/" + name + "_pose.md5anim";
    assets.models.models[mesh] = std::make_unique<animtest::SkeletonModel>(mesh, pose.joints);
    TestHost().fileSystem.AddFile(anim.c_str(), pose.Text());
    assets.decls.AddModelDef(name, "{ mesh " + mesh + " anim af_pose " + anim + " }");
}

class FigureDeviceTest : public CollisionWorldTest, protected AFCVarDefaults {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        previousModels = renderModelManager;
        renderModelManager = &models;
        AddModel("models/link");
    }

    void TearDown() override {
        CollisionWorldTest::TearDown();
        renderModelManager = previousModels;
    }

    // A model without joints the model manager finds by the name.
    void AddModel(const std::string& name) {
        models.models[name] = std::make_unique<animtest::SkeletonModel>(name, std::vector<animtest::JointSpec>{});
    }

    bool LoadRoom(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        return gameLocal.InitFromSaveGame("maps/room", &renderWorld, &soundWorld, &file);
    }

    // The game error a load over the room raises ("" when it loads, "load refused" when refused).
    std::string LoadRoomError(const std::string& bytes) {
        try {
            return LoadRoom(bytes) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    void Frames(int count, const userCommand_t& firstClient = {}) {
        for (int i = 0; i < count; i++) {
            userCommand_t cmds[MAX_CLIENTS] = {};
            cmds[0] = firstClient;
            gameLocal.RunFrame(cmds);
        }
    }

    // Render entities the render world holds for the entity.
    int RenderEntitiesOf(const zkEntity* ent) const {
        int count = 0;
        for (const auto& [handle, record] : renderWorld.entityDefs) {
            count += record.gameEntityNumber == ent->entityNumber ? 1 : 0;
        }
        return count;
    }

    animtest::SkeletonModels models;
    zkRenderModelManager* previousModels = nullptr;

    AFCVarRecord gravity{g_gravity, "1066"};
    AFCVarRecord vehicleVelocity{g_vehicleVelocity, "1000"};
    AFCVarRecord vehicleForce{g_vehicleForce, "50000"};
    AFCVarRecord suspensionUp{g_vehicleSuspensionUp, "32"};
    AFCVarRecord suspensionDown{g_vehicleSuspensionDown, "20"};
    AFCVarRecord suspensionKCompress{g_vehicleSuspensionKCompress, "200"};
    AFCVarRecord suspensionDamping{g_vehicleSuspensionDamping, "400"};
    AFCVarRecord tireFriction{g_vehicleTireFriction, "0.8"};
};

#endif
