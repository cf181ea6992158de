/*
 * Saves a node's claim with the game and clears the second entity's contents at spawn, provided
 * that it has a physics object.
 */
#include "game/specific/ai/AINode.h"

#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"

ZK_CLASS_DECLARATION(zkEntity, wqAINode)
ZK_END_CLASS

void wqAINode::Save(zkSaveGame* savefile) const { savefile->WriteInt(claimedBy); }

void wqAINode::Restore(zkRestoreGame* savefile) { savefile->ReadInt(claimedBy); }

ZK_CLASS_DECLARATION(zkEntity, wqNoClipEnt)
ZK_END_CLASS

void wqNoClipEnt::Spawn() {
    if (GetPhysics() != nullptr) {
        GetPhysics()->SetContents(0);
    }
}
