/*
 * Builds figures out of boxes and ball joints for the tests, steps them, and writes and reads save
 * records in memory. The set-up spawns an owner entity whose figure is the default target, and a
 * helper given another figure works on that one. Boxes must be added before the joints that name
 * them. The save helpers form a pair: what one writes, the other reads back in the same order.
 */
#include "tests/game/physics/af/AFFixture.h"

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkEntity, AFOwner)
ZK_END_CLASS

void AFTest::SetUp() {
    // The order counts: the room has to exist before the owner is spawned into it.
    CollisionWorldTest::SetUp();
    StartRoom();
    AFStatistics().Reset();
    owner = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
    owner->af.SetSelf(owner);
    owner->af.SetClipMask(CONTENTS_SOLID);
    owner->af.SetGravity(zkVec3(0, 0, -GRAVITY));
}

zkAFBody* AFTest::NewBox(const char* name, const zkVec3& origin, const zkVec3& halfSize, float density) {
    zkTraceModel trm;
    trm.SetupBox(zkBounds(-halfSize, halfSize));
    auto* model = new zkClipModel(trm);
    model->SetPosition(origin, mat3Identity);
    return new zkAFBody(zkStr(name), model, density);
}

zkAFBody* AFTest::AddBox(const char* name, const zkVec3& origin, float half, zkPhysics_AF* figure) {
    return AddBox(name, origin, zkVec3(half, half, half), figure);
}

zkAFBody* AFTest::AddBox(const char* name, const zkVec3& origin, const zkVec3& halfSize, zkPhysics_AF* figure) {
    zkAFBody* body = NewBox(name, origin, halfSize);
    (figure != nullptr ? figure : &Figure())->AddBody(body);
    return body;
}

zkAFConstraint_BallAndSocketJoint* AFTest::AddBall(const char* name, zkAFBody* b1, zkAFBody* b2, const zkVec3& anchor,
                                                   zkPhysics_AF* figure) {
    auto* joint = new zkAFConstraint_BallAndSocketJoint(zkStr(name), b1, b2);
    (figure != nullptr ? figure : &Figure())->AddConstraint(joint);
    joint->SetAnchor(anchor);
    return joint;
}

void AFTest::BuildChain(int links, const zkVec3& top, float length, float half, const zkVec3& direction) {
    zkAFBody* previous = nullptr;
    for (int i = 0; i < links; i++) {
        // With a length of 10, link 0 is centred 5 along the chain and link 1 at 15, while their
        // joints sit at 0 and 10.
        const zkVec3 center = top + direction * ((i + 0.5f) * length);
        const std::string name = "link" + std::to_string(i);
        zkAFBody* body = AddBox(name.c_str(), center, half);
        const zkVec3 anchor = top + direction * (i * length);
        // previous is null for the first link, which hangs the chain from the world.
        AddBall(("joint" + std::to_string(i)).c_str(), body, previous, anchor);
        previous = body;
    }
}

void AFTest::Step(int steps, zkPhysics_AF* figure) {
    for (int i = 0; i < steps; i++) {
        // The clock moves first because Evaluate takes the time at the end of the step.
        gameLocal.time += 16;
        (figure != nullptr ? figure : &Figure())->Evaluate(16, gameLocal.time);
    }
}

std::string AFSaveBytes(const std::function<void(zkSaveGame*)>& write) {
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.WriteObjectList();
        write(&savefile);
        savefile.Close();
    }
    return std::string(file.GetDataPtr(), file.Length());
}

int AFRestoreBytes(const std::string& bytes, const std::function<void(zkRestoreGame*)>& read) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame savefile(&file);
    savefile.CreateObjects();
    read(&savefile);
    // 0 means that the reader consumed exactly what was written.
    return savefile.BytesLeft();
}
