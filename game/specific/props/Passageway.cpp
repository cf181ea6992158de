#include "game/specific/props/Passageway.h"

#include <cstdint>

#include "baselib/math/Math.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Activate;
extern const zkEventDef EV_Enable;
extern const zkEventDef EV_Disable;

// The monster's side of a passage: sent to the monster with this passageway.
const zkEventDef EV_EnterPassageway("<enterPassageway>", "e");
const zkEventDef EV_ExitPassageway("<exitPassageway>", "e");

ZK_CLASS_DECLARATION(wqAnimated, wqAIPassageway)
    ZK_EVENT(EV_AnimDone, wqAIPassageway::ForwardAnimDone)
    ZK_EVENT(EV_Activate, wqAIPassageway::ForwardActivate)
    ZK_EVENT(EV_PostSpawn, wqAIPassageway::ForwardPostSpawn)
    ZK_EVENT(EV_Enable, wqAIPassageway::Event_Enable)
    ZK_EVENT(EV_Disable, wqAIPassageway::Event_Disable)
ZK_END_CLASS

void wqAIPassageway::Spawn() {
    entryPending = false;
    enabled = true;
    entryTime = 0;
    GetPhysics()->SetContents(CONTENTS_SOLID);
    PostEventMS(&EV_PostSpawn, 0);
}

void wqAIPassageway::Event_PostSpawn() { SetEnablePassageway(spawnArgs.GetInt("enabled", "1") != 0); }

// The entry time is kept as an age, so a pending entry keeps its age over a save.
void wqAIPassageway::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(ClampToInt(static_cast<int64_t>(entryTime) - gameLocal.time));
    savefile->WriteInt(pendingMonster);
    savefile->WriteBool(entryPending);
    savefile->WriteBool(enabled);
}

void wqAIPassageway::Restore(zkRestoreGame* savefile) {
    int age = 0;
    savefile->ReadInt(age);
    // Any age a file holds gives an entry time within the int range.
    entryTime = ClampToInt(static_cast<int64_t>(age) + gameLocal.time);
    savefile->ReadInt(pendingMonster);
    savefile->ReadBool(entryPending);
    savefile->ReadBool(enabled);
}

zkEntity* wqAIPassageway::GetPendingMonster() const { return gameLocal.EntityForHandle(pendingMonster); }

void wqAIPassageway::SetEnablePassageway(bool on) {
    if (on == enabled) {
        return;
    }
    // Monsters look at an entity's reactions only while this flag is set.
    entityFlags.refreshReactions = on;
    enabled = on;
}

zkVec3 wqAIPassageway::GetExitPosition() const {
    zkVec3 offset = vec3Zero;
    spawnArgs.GetVector("exit_offset", "0 0 0", offset);
    const zkMat3& axis = GetPhysics()->GetAxis();
    zkVec3 exit = GetPhysics()->GetOrigin() + offset.x * axis[0] + offset.y * axis[1] + offset.z * axis[2];
    exit.z += EXIT_LIFT;
    return exit;
}

void wqAIPassageway::Event_AnimDone(int animIndex) {
    // The passageway's own targets fire with the passageway, not the monster, as activator.
    SetActivatorHandle(gameLocal.HandleOf(this));
    wqAnimated::Event_AnimDone(animIndex);
}

void wqAIPassageway::Event_Activate(zkEntity* activator) {
    if (activator == nullptr || activator->IsType(wqAIPassageway::Type)) {
        return;
    }
    wqAnimated::Event_Activate(activator);
    if (!activator->IsType(wqMonsterAI::Type) || activator->health < 1) {
        return;
    }
    wqMonsterAI* monster = static_cast<wqMonsterAI*>(activator);
    if (gameLocal.EntityForHandle(monster->passageway) != nullptr) {
        monster->PostEventMS(&EV_ExitPassageway, EXIT_DELAY_MS, this);
        entryPending = false;
        return;
    }
    if (entryPending && GetPendingMonster() == monster) {
        monster->ProcessEvent(&EV_EnterPassageway, this);
        entryPending = false;
        return;
    }
    pendingMonster = gameLocal.HandleOf(monster);
    entryTime = gameLocal.time;
    entryPending = true;
}
