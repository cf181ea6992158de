#include "game/specific/ai/MonsterParts.h"

#include <cstdint>

#include "baselib/math/Math.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/weapons/BeamSystem.h"

extern const zkEventDef EV_ImmediateRemove;

namespace monsterparts {

zkEntity* Entity(int handle) { return handle != 0 ? gameLocal.EntityForHandle(handle) : nullptr; }

wqBeamSystem* Beam(int handle) {
    zkEntity* ent = Entity(handle);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

void Remove(int& handle) {
    if (zkEntity* ent = Entity(handle); ent != nullptr) {
        ent->PostEventMS(&EV_ImmediateRemove, 0);
    }
    handle = 0;
}

int SpawnBeam(const char* declName) {
    wqBeamSystem* beam = wqBeamSystem::SpawnBeam(vec3Zero, declName, mat3Identity, false);
    return beam != nullptr ? gameLocal.HandleOf(beam) : 0;
}

void FireAlong(wqBeamSystem* beam, const zkMat3& axis, float spread, float length) {
    beam->Activate(true);
    beam->SetTargetLocation(beam->GetPhysics()->GetOrigin() + wqUtils::RandomSpreadDir(axis, spread) * length);
}

float ApproxLength(const zkVec3& v) {
    const float squared = v.LengthSqr();
    if (squared <= 0.0f) {
        return 0.0f;
    }
    return squared * zkMath::RSqrt(squared);
}

void WriteHandles(zkSaveGame* savefile, const zkList<int>& handles) {
    savefile->WriteInt(handles.Num());
    for (int i = 0; i < handles.Num(); i++) {
        savefile->WriteInt(handles[i]);
    }
}

void ReadHandles(zkRestoreGame* savefile, zkList<int>& handles, const char* what) {
    int count = 0;
    savefile->ReadInt(count);
    if (count < 0 || count > MAX_GENTITIES) {
        savefile->Error("bad %s count %d", what, count);
    }
    handles.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        handles.Append(handle);
    }
}

}  // namespace monsterparts
