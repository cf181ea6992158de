#ifndef GAME_AI_COMBATNODE_H
#define GAME_AI_COMBATNODE_H

// An invisible map entity that marks a place to fight from: a wedge in
// front of it between a near and a far distance, inside a height band.
// AIs whose targets include nodes ask whether their enemy stands in a
// node's wedge and move there. Triggering switches a node on and off; a
// "use_once" node switches itself off when marked used.

#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class zkActor;

class zkCombatNode : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkCombatNode)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsDisabled() const { return disabled; }
    // Whether an actor standing at the position would be inside the wedge.
    bool ActorInCone(const zkActor* actor, const zkVec3& pos) const;
    static void DrawDebugInfo();

    float MinHeight() const { return minHeight; }
    float MaxHeight() const { return maxHeight; }

private:
    void Event_Activate(zkEntity* activator);
    void Event_MarkUsed();
    void DrawWedge() const;

    float minDist = 0.0f;
    float maxDist = 0.0f;
    float reservedDist = 0.0f;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    zkVec3 coneLeft = vec3Zero;
    zkVec3 coneRight = vec3Zero;
    zkVec3 offset = vec3Zero;
    bool disabled = false;
};

#endif
