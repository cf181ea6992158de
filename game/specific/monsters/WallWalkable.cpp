#include "game/specific/monsters/WallWalkable.h"

#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclSkin.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkStaticEntity, wqWallWalkable)
    ZK_EVENT(EV_Activate, wqWallWalkable::Event_Activate)
ZK_END_CLASS

namespace {

constexpr int SND_ANY = 0;

}  // namespace

void wqWallWalkable::Spawn() {
    active = spawnArgs.GetInt("active", "0") != 0;
    flicker = spawnArgs.GetInt("flicker", "0") != 0;
    skinOn = declManager->FindSkin(spawnArgs.GetString("skinOn", ""), true);
    skinOff = declManager->FindSkin(spawnArgs.GetString("skinOff", ""), true);
    SetSkin(active ? skinOn : skinOff);
    fade.Settle(active ? 1.0f : 0.0f, gameLocal.time);
    SetShaderParm(SHADER_GLOW, GlowAt(gameLocal.time));
    UpdateVisuals();
    entityFlags.networkSync = true;
}

void wqWallWalkable::Save(zkSaveGame* savefile) const {
    fade.Save(savefile);
    savefile->WriteBool(active);
    savefile->WriteBool(flicker);
    savefile->WriteDecl(skinOn);
    savefile->WriteDecl(skinOff);
}

void wqWallWalkable::Restore(zkRestoreGame* savefile) {
    fade.Restore(savefile, "wqWallWalkable");
    savefile->ReadBool(active);
    savefile->ReadBool(flicker);
    savefile->ReadSkin(skinOn);
    savefile->ReadSkin(skinOff);
}

void wqWallWalkable::SetActive(bool on) {
    active = on;
    BecomeActive(THINK_GENERAL);
    if (on) {
        SetSkin(skinOn);
        StartSound("snd_powerup", SND_ANY, 0, false, nullptr);
    } else {
        StartSound("snd_powerdown", SND_ANY, 0, false, nullptr);
    }
    fade.Start(on, gameLocal.time);
}

void wqWallWalkable::Event_Activate(zkEntity* /*activator*/) { SetActive(!active); }

void wqWallWalkable::Think() {
    zkEntity::Think();
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    SetShaderParm(SHADER_GLOW, GlowAt(gameLocal.time));
    if (fade.IsDone(gameLocal.time)) {
        BecomeInactive(THINK_GENERAL);
        if (!active) {
            SetSkin(skinOff);
        }
    }
}

void wqWallWalkable::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(active ? 1 : 0, 1);
    msg.WriteBits((thinkFlags & THINK_GENERAL) != 0 ? 1 : 0, 1);
}

void wqWallWalkable::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const bool on = msg.ReadBits(1) != 0;
    if (on != active) {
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
