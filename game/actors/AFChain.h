#ifndef GAME_AFCHAIN_H
#define GAME_AFCHAIN_H

// An entity whose articulated-figure physics draws every body as a render
// entity of its own (no skeleton: each body carries its own model), and the
// chain built from spawn arguments on top of it.
//
// Neither class writes a save record: the bodies, joints and models are
// rebuilt from the spawn arguments when a game is restored, so a restored
// chain starts again from its spawn pose rather than thinking with an
// empty figure.

#include "baselib/containers/List.h"
#include "game/entity/Entity.h"
#include "game/physics/af/Physics_AF.h"
#include "renderer/material/ContentsFlags.h"

class zkRenderModel;

class zkMultiModelAF : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkMultiModelAF)

public:
    zkMultiModelAF();
    ~zkMultiModelAF() override;

    void Spawn();

    void Think() override;
    void PresentRenderEntity() override;

    // Stores the model manager's model of that name for the body (null for
    // none: the body is simulated but not drawn) and returns it.
    zkRenderModel* SetModelForId(int id, const char* modelName);

    zkPhysics_AF* GetAFPhysics() { return &physicsObj; }
    int NumModelEntries() const { return modelHandles.Num(); }
    zkRenderModel* ModelForId(int id) const { return modelHandles[id]; }
    int ModelDefHandleForId(int id) const { return modelDefHandles[id]; }

protected:
    zkPhysics_AF physicsObj;

protected:
    // Adds or updates the render entity of every body that has a model.
    void PresentBodies();

private:
    void FreeBodyModelDefs();

    zkList<zkRenderModel*> modelHandles;
    zkList<int> modelDefHandles;
};

class zkChain : public zkMultiModelAF {
    ZK_CLASS_PROTOTYPE(zkChain)

public:
    static constexpr float DEFAULT_LINK_LENGTH = 32.0f;
    static constexpr int CHAIN_CLIP_MASK = CONTENTS_SOLID | CONTENTS_BODY | CONTENTS_FORCEFIELD;
    static constexpr float JOINT_FRICTION = 0.9f;
    static constexpr float CONE_LIMIT_DEGREES = 60.0f;

    void Spawn();
    // Builds the chain again from the spawn arguments, at the spawn pose.
    void Restore(zkRestoreGame* savefile);

    void BuildChain(const zkStr& name, const zkVec3& origin, float linkLength, float linkWidth, float density,
                    int numLinks, bool bindToWorld);

    // The "length" default for a number of links: links x 32 printed as "%f"
    // without trailing zeros or a trailing point ("96" for 3).
    static zkStr DefaultLengthText(int links);

private:
    void BuildFromSpawnArgs();
};

#endif
