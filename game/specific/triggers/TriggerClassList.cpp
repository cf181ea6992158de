/*
 * Decides by class name which entities may set off a trigger. Build fills the list from a behavior
 * number or from spawn keys, Matches compares an entity with it, and Judge turns the result into a
 * verdict that keeps "no filter" apart from "listed". The last two functions answer questions
 * about players.
 */
#include "game/specific/triggers/TriggerClassList.h"

#include <cstring>

#include "baselib/containers/Dict.h"
#include "game/actors/Actor.h"
#include "game/entity/Entity.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/player/Player.h"

namespace triggerClasses {

namespace {
constexpr const char* CLASS_KEY_PREFIX = "trigger_class";
}  // namespace

void AddOnce(zkList<zkStr>& list, const char* name) {
    for (int i = 0; i < list.Num(); i++) {
        if (list[i] == name) {
            return;
        }
    }
    list.Append(zkStr(name));
}

void AddFromKeys(const zkDict& args, zkList<zkStr>& list) {
    const int prefixLength = static_cast<int>(std::strlen(CLASS_KEY_PREFIX));
    for (int i = 0; i < args.GetNumPairs(); i++) {
        const zkDictPair* pair = args.GetPair(i);
        // Only the start of the key counts, so "trigger_class", "trigger_class1" and
        // "trigger_class_b" each add their value.
        if (zkStr::CompareN(pair->GetKey(), CLASS_KEY_PREFIX, prefixLength) == 0) {
            AddOnce(list, pair->GetValue());
        }
    }
}

// Behavior 0 lists player, 1 player and character, 2 monster, 3 all three; vehicle joins wherever
// player does if vehicles is set. A number not handled here leaves the list empty, which Judge
// takes as no filter.
void Build(zkList<zkStr>& list, int behavior, const zkDict& args, bool vehicles) {
    list.Clear();
    list.SetGranularity(LIST_DEFAULT_GRANULARITY);
    if (behavior == BEHAVIOR_FROM_KEYS) {
        AddFromKeys(args, list);
        return;
    }
    if (behavior == 0 || behavior == 1 || behavior == 3) {
        AddOnce(list, "player");
        if (vehicles) {
            AddOnce(list, "vehicle");
        }
    }
    if (behavior == 2 || behavior == 3) {
        AddOnce(list, "monster");
    }
    if (behavior == 1 || behavior == 3) {
        AddOnce(list, "character");
    }
}

bool Matches(const zkList<zkStr>& list, const zkEntity* ent) {
    const char* classname = ent->spawnArgs.GetString("classname");
    for (int i = 0; i < list.Num(); i++) {
        // The entry is compared as a prefix without regard to case: "monster" admits
        // "Monster_Big". The entity must not be null.
        if (zkStr::CompareNoCaseN(classname, list[i].c_str(), list[i].Length()) == 0) {
            return true;
        }
    }
    return false;
}

verdict_t Judge(const zkList<zkStr>& list, int behavior, const zkEntity* ent) {
    if (ent == nullptr) {
        return verdict_t::REFUSED;
    }
    // The null test has to come first, since an empty list admits whatever gets here.
    if (list.Num() == 0 || behavior == BEHAVIOR_EVERYONE) {
        return verdict_t::ADMITTED;
    }
    return Matches(list, ent) ? verdict_t::LISTED : verdict_t::REFUSED;
}

bool IsNoclipPlayer(const zkEntity* ent) {
    return ent != nullptr && ent->IsType(zkPlayer::Type) && static_cast<const zkPlayer*>(ent)->noclip;
}

// The pilot interface names the vehicle of a player that entered one.
zkEntity* VehiclePilotedBy(zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
        return nullptr;
    }
    auto* player = static_cast<wqPlayer*>(ent);
    const wqPilotVehicleInterface* pilotInterface = player->GetVehicleInterface();
    // A player who is not piloting gives null, so the pain trigger then hurts the player itself.
    return pilotInterface != nullptr && pilotInterface->IsPiloting() ? pilotInterface->GetVehicle() : nullptr;
}

}  // namespace triggerClasses
