#ifndef TESTS_GAME_PHYSICS_AF_AFFIXTURE_H
#define TESTS_GAME_PHYSICS_AF_AFFIXTURE_H

// Articulated figures in the room map (floor at z = -128), owned by a test
// entity that also decides whether a hit stops its figure. Each test starts
// with cleared figure statistics (they are process-wide).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Statistics.h"
#include "game/physics/af/Physics_AF.h"
#include "renderer/material/ContentsFlags.h"
#include "tests/game/physics/CollisionWorldFixture.h"

class AFOwner : public zkEntity {
    ZK_CLASS_PROTOTYPE(AFOwner)

public:
    bool Collide(const traceResult_t& /*collision*/, const zkVec3& /*velocity*/) override {
        collides++;
        return stopOnCollide;
    }

    zkPhysics_AF af;
    int collides = 0;
    bool stopOnCollide = false;
};

// The value record of a game cvar for one test (the test program does not
// register the module's cvars); Set changes it, and the cvar reads its own
// unregistered object again when the record ends.
class AFCVarRecord : public zkCVar {
public:
    AFCVarRecord(zkCVar& target, const char* text) : target(target) {
        name = target.GetName();
        description = "";
        Set(text);
        internal = this;
        target.SetInternalVar(this);
    }
    ~AFCVarRecord() override { target.SetInternalVar(&target); }
    AFCVarRecord(const AFCVarRecord&) = delete;
    AFCVarRecord& operator=(const AFCVarRecord&) = delete;

    void Set(const char* text) {
        storage = text;
        value = storage.c_str();
        parsedFloat = std::strtof(value, nullptr);
        parsedInt = static_cast<int>(parsedFloat);
    }

private:
    zkCVar& target;
    std::string storage;
};

// The af_ cvars at their declared defaults while the holder lives; a test
// changes one through its record.
struct AFCVarDefaults {
    AFCVarRecord useLinearTime{af_useLinearTime, "1"};
    AFCVarRecord useImpulseFriction{af_useImpulseFriction, "0"};
    AFCVarRecord useJointImpulseFriction{af_useJointImpulseFriction, "0"};
    AFCVarRecord useSymmetry{af_useSymmetry, "1"};
    AFCVarRecord skipSelfCollision{af_skipSelfCollision, "0"};
    AFCVarRecord skipLimits{af_skipLimits, "0"};
    AFCVarRecord skipFriction{af_skipFriction, "0"};
    AFCVarRecord forceFriction{af_forceFriction, "-1"};
    AFCVarRecord maxLinearVelocity{af_maxLinearVelocity, "128"};
    AFCVarRecord maxAngularVelocity{af_maxAngularVelocity, "1.57"};
    AFCVarRecord timeScale{af_timeScale, "1"};
    AFCVarRecord jointFrictionScale{af_jointFrictionScale, "0"};
    AFCVarRecord contactFrictionScale{af_contactFrictionScale, "0"};
    AFCVarRecord showTimings{af_showTimings, "0"};
    AFCVarRecord debugAFs{g_debugAFs, "0"};
};

class AFTest : public CollisionWorldTest, protected AFCVarDefaults {
protected:
    static constexpr float DENSITY = 0.01f;

    void SetUp() override;

    // A box body of the half size at the origin, added to the figure.
    zkAFBody* AddBox(const char* name, const zkVec3& origin, float half = 4.0f, zkPhysics_AF* figure = nullptr);
    // A box body of the half sizes along x, y and z, added to the figure.
    zkAFBody* AddBox(const char* name, const zkVec3& origin, const zkVec3& halfSize, zkPhysics_AF* figure = nullptr);
    // A box body not yet in any figure.
    static zkAFBody* NewBox(const char* name, const zkVec3& origin, const zkVec3& halfSize, float density = DENSITY);
    zkAFConstraint_BallAndSocketJoint* AddBall(const char* name, zkAFBody* b1, zkAFBody* b2, const zkVec3& anchor,
                                               zkPhysics_AF* figure = nullptr);
    // A chain of `links` boxes from a world anchor at `top` along `direction`, each `length` long.
    void BuildChain(int links, const zkVec3& top, float length, float half = 2.0f,
                    const zkVec3& direction = zkVec3(-1, 0, 0));
    // Advances the game clock by one 16 ms frame per step and evaluates the figure.
    void Step(int steps = 1, zkPhysics_AF* figure = nullptr);

    zkPhysics_AF& Figure() { return owner->af; }
    static constexpr float GRAVITY = STANDARD_GRAVITY;
    float Gravity() const { return GRAVITY; }

    AFOwner* owner = nullptr;
};

// The bytes one save writes through `write`.
std::string AFSaveBytes(const std::function<void(zkSaveGame*)>& write);
// Reads `bytes` back through `read`; the bytes left unread.
int AFRestoreBytes(const std::string& bytes, const std::function<void(zkRestoreGame*)>& read);

// The bits of a float, for results that must match to the last bit (named
// apart from the base library's FloatBits, which returns them signed).
inline uint32_t PoseFloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

#endif
