// The soul stripper's canisters (beams and effects seen only by the
// wielder) and the fading of the world's lights around a leech.

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/weapons/WeaponSoulStripper.h"
#include "renderer/material/Material.h"

namespace {
// The light colour that marks a light the leech faded out.
const zkVec3 FADED_COLOR(0.001f, 0.0f, 0.0f);
}  // namespace

// An index outside the enum gives null, and so does a slot holding handle 0. Callers must test the
// result, because parts whose spawn failed leave their slot at 0.
zkEntity* wqWeaponSoulStripper::GetCanisterPart(int part) const {
    return part >= 0 && part < NUM_CANISTER_PARTS ? gameLocal.EntityForHandle(canisterParts[part]) : nullptr;
}

bool wqWeaponSoulStripper::CanistersWanted() const {
    const wqPlayer* player = GetOwner();
    return player != nullptr && player->IsSeenFromLocalView();
}

// Both joint positions are read once, at spawn, and become the beam's two ends. An empty decl name
// or a failed spawn leaves the slot untouched, so a fire-info may leave out any of the beams.
void wqWeaponSoulStripper::SpawnCanisterBeam(int part, const char* declName, const char* startJoint,
                                             const char* targetJoint) {
    if (declName == nullptr || declName[0] == '\0') {
        return;
    }
    zkVec3 start;
    zkVec3 target;
    zkMat3 axis;
    GetJointWorldTransformByName(startJoint, start, axis);
    GetJointWorldTransformByName(targetJoint, target, axis);
    wqBeamSystem* beam = wqBeamSystem::SpawnBeam(start, declName, axis, true);
    if (beam == nullptr) {
        return;
    }
    wqPlayer* player = GetOwner();
    beam->SetVisibilityOwner(player);
    beam->SetTargetLocation(target);
    beam->GetRenderEntity()->weaponDepthRange = true;
    // The view id is the entity number plus one: player 0 gets 1, so no player ends up with id 0.
    // Without an owner the field keeps its default.
    if (player != nullptr) {
        beam->GetRenderEntity()->surfaceOnlyInViewID = player->entityNumber + 1;
    }
    beam->SetNeverDormant(true);
    canisterParts[part] = gameLocal.HandleOf(beam);
}

void wqWeaponSoulStripper::SpawnCanisterFx(int part, const char* jointName) {
    if (canFxName.Length() == 0) {
        return;
    }
    zkVec3 origin;
    zkMat3 axis;
    GetJointWorldTransformByName(jointName, origin, axis);
    wqFxInfo info;
    info.SetUseWeaponDepthHack(true);
    zkEntity* fx = SpawnFx(canFxName.c_str(), origin, axis, &info, true);
    if (fx == nullptr) {
        return;
    }
    // Unlike the beams, the effect is bound to the joint it was spawned at.
    fx->BindToJoint(this, jointName, false);
    fx->GetRenderEntity()->weaponDepthRange = true;
    if (const wqPlayer* player = GetOwner(); player != nullptr) {
        fx->GetRenderEntity()->surfaceOnlyInViewID = player->entityNumber + 1;
    }
    canisterParts[part] = gameLocal.HandleOf(fx);
}

// Existing parts are not removed here. A second call would overwrite their handles and leave
// nothing to remove them by, so DestroyCanisters has to run first, as UpdateCanistersForView does.
void wqWeaponSoulStripper::BuildCanisters() {
    if (!CanistersWanted() || weaponDict == nullptr) {
        return;
    }
    static const char* const SOUL[] = {"attach_soulA", "attach_soulB", "attach_soulC"};
    static const char* const TOP[] = {"attach_topA", "attach_topB", "attach_topC"};
    static const char* const BOTTOM[] = {"attach_bottomA", "attach_bottomB", "attach_bottomC"};
    const auto joint = [this](const char* key) { return weaponDict->GetString(key); };
    for (int i = 0; i < 3; i++) {
        // The three groups of parts share the letter offset i. For i = 1 the slots are 1, 4, 7 and
        // 10, and the joints come from the weapon dictionary's keys ending in B.
        SpawnCanisterBeam(CAN_TOP_A + i, canTopName.c_str(), joint(TOP[i]), joint(SOUL[i]));
        SpawnCanisterBeam(CAN_BOTTOM_A + i, canBottomName.c_str(), joint(BOTTOM[i]), joint(SOUL[i]));
        SpawnCanisterBeam(CAN_GLOW_A + i, canGlowName.c_str(), joint(BOTTOM[i]), joint(TOP[i]));
        SpawnCanisterFx(CAN_FX_A + i, joint(BOTTOM[i]));
    }
    // Set even when some parts failed to spawn, so UpdateCanistersForView does not try again every
    // frame.
    canistersBuilt = true;
}

void wqWeaponSoulStripper::UpdateCanistersForView() {
    const bool wanted = CanistersWanted();
    // Work is done only when the wanted state differs from the built one, so frames without a
    // change cost just this comparison.
    if (wanted == canistersBuilt) {
        return;
    }
    DestroyCanisters();
    if (wanted) {
        BuildCanisters();
    }
}

void wqWeaponSoulStripper::DestroyCanisters() {
    for (int& part : canisterParts) {
        if (zkEntity* ent = gameLocal.EntityForHandle(part); ent != nullptr) {
            // The entity goes through a posted event rather than being deleted here, but its slot
            // is zeroed at once, so GetCanisterPart stops returning it immediately.
            ent->PostEventMS(&EV_ImmediateRemove, 0);
        }
        part = 0;
    }
    canistersBuilt = false;
}

void wqWeaponSoulStripper::ShowCanisters(bool on) {
    for (int part = 0; part < NUM_CANISTER_PARTS; part++) {
        zkEntity* ent = GetCanisterPart(part);
        if (ent == nullptr) {
            continue;
        }
        // Slots below NUM_CANISTER_BEAMS (0 to 8) hold beams, which are switched by Activate; the
        // effects in 9 to 11 use Show and Hide. The type test guards the cast.
        if (part < NUM_CANISTER_BEAMS && ent->IsType(wqBeamSystem::Type)) {
            static_cast<wqBeamSystem*>(ent)->Activate(on);
        } else if (on) {
            ent->Show();
        } else {
            ent->Hide();
        }
    }
}

// Lights at their own full colour go dark, and only those the leech darkened come back; fog keeps its colour.
void wqWeaponSoulStripper::FadeWorldLights(bool fadeIn, float seconds) {
    if (gameLocal.isMultiplayer) {
        return;
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (!ent->IsType(zkLight::Type) || !gameLocal.InPlayerPVS(ent)) {
            continue;
        }
        auto* light = static_cast<zkLight*>(ent);
        if (MaterialIsFogLight(light->GetLightParms().lightMaterial)) {
            continue;
        }
        zkVec3 color;
        light->GetColorVec3(color);
        zkVec3 own(1.0f, 1.0f, 1.0f);
        light->spawnArgs.GetVector("_color", "1 1 1", own);
        // The dark colour itself is the mark, so no list of darkened lights is kept. A light with
        // "_color" "1 0.5 0" is sent to 0.001 0 0; a later fade-in recognises exactly that value
        // and reads 1 0.5 0 back from the spawn arguments. A light with any other colour matches
        // neither branch and is left alone.
        if (fadeIn && color == FADED_COLOR) {
            light->FadeTo(zkVec4(own.x, own.y, own.z, 1.0f), seconds);
        } else if (!fadeIn && color == own && light->GetCurrentLevel() == 1) {
            light->FadeTo(zkVec4(FADED_COLOR.x, FADED_COLOR.y, FADED_COLOR.z, 0.0f), seconds);
        }
    }
}
