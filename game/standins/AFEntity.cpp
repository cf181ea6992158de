#include "game/standins/AFEntity.h"

#include "game/standins/PushedEntities.h"

ZK_CLASS_DECLARATION(wqAnimatedEntity, zkAFEntity_Base)
    ZK_EVENT(EV_Gib, zkAFEntity_Base::Event_Gib)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkAFEntity_Base, zkAFEntity_Gibbable)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkAFEntity_Gibbable, zkAFEntity_Generic)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkAFEntity_Gibbable, zkAFEntity_WithAttachedHead)
ZK_END_CLASS

void zkAFEntity_Base::Spawn() {
    const zkStr bodies = spawnArgs.GetString("bodies");
    zkStr current;
    for (int i = 0; i <= bodies.Length(); i++) {
        if (i == bodies.Length() || bodies[i] == ' ') {
            if (current.Length() > 0) {
                bodyNames.Append(current);
            }
            current = "";
        } else {
            current += bodies[i];
        }
    }
    afActive = bodyNames.Num() > 0;
}

void zkAFEntity_Base::SaveState(zkDict& args) const {
    for (int i = 0; i < bodyNames.Num(); i++) {
        args.Set(FormatTemp("body %s", bodyNames[i].c_str()), physics->GetOrigin().ToString(8));
    }
}
