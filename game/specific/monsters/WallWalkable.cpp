/*
 * Switches a static entity between two powered states and plays the glow of the change. The state
 * and its fade live in one power object; SetActive starts a switch, Think follows the fade while
 * THINK_GENERAL is set, and snapshots carry both bits to clients.
 */
#include "game/specific/monsters/WallWalkable.h"

#include "baselib/message/BitMsgDelta.h"
#include "framework/decl/types/DeclSkin.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkStaticEntity, wqWallWalkable)
    ZK_EVENT(EV_Activate, wqWallWalkable::Event_Activate)
ZK_END_CLASS

void wqWallWalkable::Spawn() {
    power.Spawn(*this, gameLocal.time);
    SetShaderParm(SHADER_GLOW, GlowAt(gameLocal.time));
    UpdateVisuals();
    entityFlags.networkSync = true;
}

void wqWallWalkable::Save(zkSaveGame* savefile) const {
    power.Save(savefile);
}

void wqWallWalkable::Restore(zkRestoreGame* savefile) {
    power.Restore(savefile, "wqWallWalkable");
}

void wqWallWalkable::SetActive(bool on) {
    power.Switch(*this, on, gameLocal.time);
}

void wqWallWalkable::Event_Activate(zkEntity* /*activator*/) { SetActive(!power.active); }

void wqWallWalkable::Think() {
    zkEntity::Think();
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    // The glow is written before the end test, so the last value of the fade still reaches the
    // shader.
    SetShaderParm(SHADER_GLOW, GlowAt(gameLocal.time));
    if (power.fade.IsDone(gameLocal.time)) {
        BecomeInactive(THINK_GENERAL);
        // The unpowered skin waits for the end of the fade, so the glow dies down before the skin
        // changes.
        if (!power.active) {
            SetSkin(power.skinOff);
        }
    }
}

void wqWallWalkable::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(power.active ? 1 : 0, 1);
    msg.WriteBits((thinkFlags & THINK_GENERAL) != 0 ? 1 : 0, 1);
}

void wqWallWalkable::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const bool on = msg.ReadBits(1) != 0;
    // The bits are read in the order they were written. The thinking bit comes last, so it
    // corrects whatever SetActive has done to that flag.
    if (on != power.active) {
        SetActive(on);
    }
    const bool thinking = msg.ReadBits(1) != 0;
    if (thinking != ((thinkFlags & THINK_GENERAL) != 0)) {
        if (thinking) {
            BecomeActive(THINK_GENERAL);
        } else {
            BecomeInactive(THINK_GENERAL);
        }
    }
}
