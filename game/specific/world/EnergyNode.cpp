/*
 * Switches an energy node between lit and dark, keeping its effect entity, its colour and its
 * looping sound in step with the disabled flag. Spawn works out the leech point and posts the
 * first enabling; Leeched turns the node dark and may post the next one. Snapshots add a single
 * bit to the base state, and a client that sees it differ runs the same enable or disable handler
 * as the server. The effect is a separate entity held by handle, so it is looked up again at each
 * use.
 */
#include "game/specific/world/EnergyNode.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "renderer/material/ContentsFlags.h"

ZK_CLASS_DECLARATION(zkStaticEntity, wqEnergyNode)
    ZK_EVENT(EV_WqEnableNode, wqEnergyNode::Event_EnableNode)
    ZK_EVENT(EV_WqDisableNode, wqEnergyNode::Event_DisableNode)
ZK_END_CLASS

wqEnergyNode::~wqEnergyNode() {
    // The effect is an entity of its own and would outlive the node if it were not removed here.
    RemoveNodeFx();
    SetNodeColor(vec3Zero);
    StopSound(SOUND_CHANNEL_BODY, false);
}

void wqEnergyNode::Spawn() {
    entityFlags.networkSync = true;
    entityFlags.clientEvents = true;
    GetPhysics()->SetContents(CONTENTS_SOLID);
    zkVec3 offset = vec3Zero;
    spawnArgs.GetVector("leechPoint", "0 0 0", offset);
    const zkMat3& axis = GetPhysics()->GetAxis();
    // Turns the local offset into world space along the node's axes. With the origin at (100, 0,
    // 0), an offset of (10, 0, 0) and a yaw of 90 degrees, axis[0] is (0, 1, 0) and the point is
    // (100, 10, 0). It is worked out once, at spawn.
    leechPoint = GetPhysics()->GetOrigin() + axis[0] * offset.x + axis[1] * offset.y + axis[2] * offset.z;
    // Enabling runs from the event queue, so its IsBound test is made after Spawn has returned.
    PostEventMS(&EV_WqEnableNode, 1);
}

void wqEnergyNode::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(disabled);
    savefile->WriteVec3(leechPoint);
    savefile->WriteInt(nodeFx);
}

void wqEnergyNode::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(disabled);
    savefile->ReadVec3(leechPoint);
    savefile->ReadInt(nodeFx);
}

void wqEnergyNode::WriteToSnapshot(zkBitMsgDelta& msg) const {
    zkStaticEntity::WriteToSnapshot(msg);
    msg.WriteBits(disabled ? 1 : 0, 1);
}

void wqEnergyNode::ReadFromSnapshot(zkBitMsgDelta& msg) {
    zkStaticEntity::ReadFromSnapshot(msg);
    const bool serverDisabled = msg.ReadBits(1) != 0;
    // Without this test each snapshot would restart the effect and the sounds of a lit node.
    if (serverDisabled == disabled) {
        return;
    }
    if (serverDisabled) {
        Event_DisableNode();
    } else {
        Event_EnableNode();
    }
}

zkEntity* wqEnergyNode::GetNodeFx() const { return gameLocal.EntityForHandle(nodeFx); }

// An enabled node that is enabled again drops its old effect first, so no
// effect is left running without the node knowing of it.
void wqEnergyNode::Event_EnableNode() {
    // The flag is cleared before the energy is looked up, so a node without a valid definition
    // counts as enabled but gets no effect, colour or sound.
    disabled = false;
    const char* energyName = spawnArgs.GetString("def_energy");
    const zkDict* energy = energyName[0] != '\0' ? gameLocal.FindEntityDefDict(energyName, false) : nullptr;
    if (energy == nullptr) {
        return;
    }
    RemoveNodeFx();
    wqFxInfo info;
    // A node that is itself bound to something may move, so its effect is bound to it;
    // "force_bind" asks for the same on an unbound node.
    if (IsBound() || spawnArgs.GetInt("force_bind") != 0) {
        info.SetBindEntity(this);
    }
    // Every machine lights its own effect: clients follow the dark bit and enable the node
    // themselves, so a server effect sent to them would burn twice.
    zkEntity* fx = SpawnFx(energy->GetString("fx_node"), leechPoint, GetPhysics()->GetAxis(), &info, true);
    nodeFx = gameLocal.HandleOf(fx);
    zkVec3 color = vec3Zero;
    energy->GetVector("nodeColor", "0 0 0", color);
    SetNodeColor(color);
    StartSound("snd_activate", 0, 0, false, nullptr);
    StartSound("snd_idle", SOUND_CHANNEL_BODY, 0, false, nullptr);
}

void wqEnergyNode::Event_DisableNode() {
    disabled = true;
    RemoveNodeFx();
    SetNodeColor(vec3Zero);
    StopSound(SOUND_CHANNEL_BODY, false);
}

void wqEnergyNode::Leeched() {
    Event_DisableNode();
    // In single player a node that is not infinite stays dark after one draining, unless something
    // else enables it.
    if (spawnArgs.GetInt("infinite") != 0 || gameLocal.isMultiplayer) {
        PostEventSec(&EV_WqEnableNode, spawnArgs.GetFloat("reenableDelay", "20"));
    }
}

void wqEnergyNode::ActivateKeyTarget(zkEntity* activator, const char* key) {
    const char* name = spawnArgs.GetString(key);
    zkEntity* target = name[0] != '\0' ? gameLocal.FindEntity(name) : nullptr;
    if (target == nullptr) {
        return;
    }
    // The signal goes out before the activation event. The target's GUIs are triggered below even
    // if it answers to neither.
    if (target->RespondsTo(EV_Activate) || target->HasSignal(SIGNAL_ACTIVATED)) {
        target->Signal(SIGNAL_ACTIVATED);
        target->ProcessEvent(&EV_Activate, activator);
    }
    target->TriggerGuis();
}

void wqEnergyNode::RemoveNodeFx() {
    if (zkEntity* fx = GetNodeFx()) {
        // Removal is posted rather than done in place, while the handle is forgotten at once, so a
        // new effect can be stored right away.
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
    nodeFx = 0;
}

void wqEnergyNode::SetNodeColor(const zkVec3& color) {
    SetShaderParm(0, color.x);
    SetShaderParm(1, color.y);
    SetShaderParm(2, color.z);
}
