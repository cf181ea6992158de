#include "game/standins/Clip.h"

#include "collision/CollisionModel.h"

extern zkCollisionModelManager* collisionModelManager;

zkClipModel::~zkClipModel() { Unlink(); }

bool zkClipModel::CheckModel(const char* modelName) {
    return collisionModelManager != nullptr && modelName != nullptr && modelName[0] != '\0' &&
           collisionModelManager->LoadModel(nullptr, modelName, false) != nullptr;
}

void zkClipModel::SetPosition(const zkVec3& newOrigin, const zkMat3& newAxis) {
    origin = newOrigin;
    axis = newAxis;
}

void zkClipModel::Link(zkClip& clip) {
    Unlink();
    linkedTo = &clip;
    clip.numLinked++;
}

void zkClipModel::Unlink() {
    if (linkedTo != nullptr) {
        linkedTo->numLinked--;
        linkedTo = nullptr;
    }
}
