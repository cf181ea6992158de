#include "game/specific/zones/Zone.h"

#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/physics/Physics_Static.h"
#include "game/specific/entity/GameEvents.h"

// Every zone is of a concrete kind: asked for by name, it warns and makes nothing.
zkTypeRecord wqZone::Type("wqZone", "wqTrigger", wqZone::eventCallbacks, wqZone::CreateInstance,
                          static_cast<classSpawnFunc_t>(&wqZone::Spawn), static_cast<classSaveFunc_t>(&wqZone::Save),
                          static_cast<classRestoreFunc_t>(&wqZone::Restore));
zkClass* wqZone::CreateInstance() {
    gameLocal.Warning("Cannot instanciate abstract class %s.", "wqZone");
    return nullptr;
}
zkTypeRecord* wqZone::GetType() const { return &wqZone::Type; }
const zkEventCallback wqZone::eventCallbacks[] = {
    ZK_EVENT(EV_WqDeactivatezone, wqZone::Event_DeactivateZone)
    ZK_EVENT(EV_Enable, wqZone::Event_Enable)
    ZK_EVENT(EV_Disable, wqZone::Event_Disable)
    ZK_EVENT(EV_Touch, wqZone::Event_Touch)
ZK_END_CLASS

namespace {

// Per-number marks of one update. A mark is valid only when it equals the
// current generation, so the tables never need clearing between updates.
class occupantMarks_t {
public:
    void Begin() {
        if (++generation == 0) {
            for (int& stamp : inTouch) {
                stamp = 0;
            }
            for (int& stamp : wasInside) {
                stamp = 0;
            }
            generation = 1;
        }
    }
    void MarkTouching(int number) { inTouch[number] = generation; }
    void MarkInside(int number) { wasInside[number] = generation; }
    bool IsTouching(int number) const { return inTouch[number] == generation; }
    bool WasInside(int number) const { return wasInside[number] == generation; }

private:
    int generation = 0;
    int inTouch[ENTITY_SLOT_COUNT] = {};
    int wasInside[ENTITY_SLOT_COUNT] = {};
};

occupantMarks_t& Marks() {
    static occupantMarks_t marks;
    return marks;
}

bool ValidNumber(int number) { return number >= 0 && number < ENTITY_SLOT_COUNT; }

zkEntity* EntityNumbered(int number) { return ValidNumber(number) ? gameLocal.entities[number] : nullptr; }

}  // namespace

wqZone::~wqZone() { occupants.Clear(); }

void wqZone::Spawn() {
    entityFlags.neverDormant = false;
    boundsMargin = 0.0f;
    occupants.SetGranularity(OCCUPANT_GRANULARITY);
    BecomeActive(THINK_GENERAL);
    triggered = true;
    enabled = true;
}

void wqZone::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        UpdateOccupants();
    }
}

bool wqZone::AcceptsEntity(zkEntity* entity) {
    if (entity == nullptr || entity == this) {
        return false;
    }
    const zkPhysics* physics = entity->GetPhysics();
    return physics != nullptr && !physics->IsType(zkPhysics_Static::Type) && physics->GetContents(-1) != 0;
}

int wqZone::GatherTouching(int* handles) {
    zkEntity* list[MAX_TOUCHING_ENTITIES];
    int count = 0;
    if (isSimpleBox) {
        const zkPhysics* physics = GetPhysics();
        zkBounds bounds;
        bounds.FromTransformedBounds(physics->GetBounds(-1), physics->GetOrigin(), physics->GetAxis());
        const zkVec3 margin(boundsMargin, boundsMargin, boundsMargin);
        bounds = zkBounds(bounds.min - margin, bounds.max + margin);
        count = gameLocal.clip.EntitiesTouchingBounds(bounds, BOX_TOUCH_CONTENTS, list, MAX_TOUCHING_ENTITIES);
    } else {
        count = wqUtils::EntitiesTouchingClipmodel(GetPhysics()->GetClipModel(), list, MAX_TOUCHING_ENTITIES,
                                                   MODEL_TOUCH_CONTENTS);
    }
    for (int i = 0; i < count; i++) {
        handles[i] = gameLocal.GetSpawnId(list[i]);
    }
    return count;
}

// Every membership question is answered before the first call out, so a
// subclass that removes entities or runs another zone's update from its
// calls cannot disturb this update's marks; entities are looked up again at
// each call, so one removed meanwhile is skipped.
void wqZone::UpdateOccupants() {
    int touching[MAX_TOUCHING_ENTITIES];
    const int touchCount = GatherTouching(touching);
    const int oldCount = occupants.Num();

    occupantMarks_t& marks = Marks();
    marks.Begin();
    for (int i = 0; i < touchCount; i++) {
        const zkEntity* ent = gameLocal.EntityForHandle(touching[i]);
        if (ent != nullptr) {
            marks.MarkTouching(ent->entityNumber);
        }
    }
    for (int i = 0; i < oldCount; i++) {
        if (ValidNumber(occupants[i])) {
            marks.MarkInside(occupants[i]);
        }
    }
    bool stillTouching[MAX_TOUCHING_ENTITIES];
    const int checkedOld = oldCount < MAX_TOUCHING_ENTITIES ? oldCount : MAX_TOUCHING_ENTITIES;
    for (int i = 0; i < checkedOld; i++) {
        stillTouching[i] = ValidNumber(occupants[i]) && marks.IsTouching(occupants[i]);
    }
    bool wasInside[MAX_TOUCHING_ENTITIES];
    for (int i = 0; i < touchCount; i++) {
        const zkEntity* ent = gameLocal.EntityForHandle(touching[i]);
        wasInside[i] = ent != nullptr && marks.WasInside(ent->entityNumber);
    }

    for (int i = 0; i < checkedOld; i++) {
        zkEntity* ent = EntityNumbered(occupants[i]);
        if (ent != nullptr && (!AcceptsEntity(ent) || !stillTouching[i])) {
            EntityLeft(ent);
        }
    }
    for (int i = 0; i < touchCount; i++) {
        zkEntity* ent = gameLocal.EntityForHandle(touching[i]);
        if (ent != nullptr && !wasInside[i] && AcceptsEntity(ent)) {
            EntityEntered(ent);
        }
    }
    occupants.Clear();
    for (int i = 0; i < touchCount; i++) {
        zkEntity* ent = gameLocal.EntityForHandle(touching[i]);
        if (ent != nullptr && AcceptsEntity(ent)) {
            occupants.Append(ent->entityNumber);
            EntityInside(ent);
        }
    }
    if (occupants.Num() == 0) {
        ZoneEmptied();
    }
}

void wqZone::Event_Touch(zkEntity* /*other*/, traceResult_t* /*trace*/) {
    CancelEvents(&EV_WqDeactivatezone);
    BecomeActive(THINK_GENERAL);
    triggered = true;
}

void wqZone::TriggerAction(zkEntity* /*activator*/) {
    CancelEvents(&EV_WqDeactivatezone);
    BecomeActive(THINK_GENERAL);
}

void wqZone::Event_Enable() {
    wqTrigger::Event_Enable();
    TriggerAction(this);
}

void wqZone::Event_Disable() {
    BecomeInactive(THINK_GENERAL);
    for (int i = 0; i < occupants.Num(); i++) {
        zkEntity* ent = EntityNumbered(occupants[i]);
        if (ent != nullptr) {
            EntityLeft(ent);
        }
    }
    occupants.Clear();
    wqTrigger::Event_Disable();
}

// Nothing posts this; it stays so that scripts and saves that name it keep working.
void wqZone::Event_DeactivateZone() {
    BecomeInactive(THINK_GENERAL);
    triggered = false;
}

void wqZone::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(occupants.Num());
    for (int i = 0; i < occupants.Num(); i++) {
        savefile->WriteInt(occupants[i]);
    }
    savefile->WriteFloat(boundsMargin);
}

void wqZone::Restore(zkRestoreGame* savefile) {
    occupants.Clear();
    int count = 0;
    savefile->ReadInt(count);
    // A zone never holds more than one touch query's worth of entities.
    if (count > MAX_TOUCHING_ENTITIES) {
        savefile->Error("wqZone::Restore: %d occupants on '%s'", count, GetName());
    }
    if (count > 0) {
        occupants.Resize(count);
    }
    for (int i = 0; i < count; i++) {
        int number = 0;
        savefile->ReadInt(number);
        if (!ValidNumber(number)) {
            savefile->Error("wqZone::Restore: occupant number %d on '%s'", number, GetName());
        }
        occupants.Append(number);
    }
    savefile->ReadFloat(boundsMargin);
}
