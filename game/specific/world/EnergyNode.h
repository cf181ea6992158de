#ifndef GAME_SPECIFIC_ENERGYNODE_H
#define GAME_SPECIFIC_ENERGYNODE_H

// A solid prop that offers a kind of energy to the leeching weapon. Its
// "def_energy" names an energy definition whose "fx_node" shows at the
// leech point and whose "nodeColor" tints the node while it is lit; a lit
// node also loops its idle sound. A drained node goes dark and, in
// multiplayer or when infinite, lights up again after "reenableDelay"
// seconds. Clients follow the server's dark bit in snapshots.

#include "baselib/math/Vector.h"
#include "game/entity/EntityChannels.h"
#include "game/world/StaticEntities.h"

class wqEnergyNode : public zkStaticEntity {
    ZK_CLASS_PROTOTYPE(wqEnergyNode)

public:
    ~wqEnergyNode() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    virtual void Event_EnableNode();
    virtual void Event_DisableNode();

    // The weapon has drained the node.
    void Leeched();
    // Activates the entity the key names, as a target of the activator is activated.
    void ActivateKeyTarget(zkEntity* activator, const char* key);

    bool IsDisabled() const { return disabled; }
    const zkVec3& GetLeechPoint() const { return leechPoint; }
    zkEntity* GetNodeFx() const;

private:
    // Removes the node's effect, if it is still there, and forgets it.
    void RemoveNodeFx();
    void SetNodeColor(const zkVec3& color);

    zkVec3 leechPoint = vec3Zero;  // world space
    bool disabled = false;
    int nodeFx = 0;                // entity handle, 0 when none
};

#endif
