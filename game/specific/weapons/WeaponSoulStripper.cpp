// The soul stripper: set-up, energies and their controllers, the leech, the
// charge suffix and display, and the weapon in snapshots and save games.
// The canisters and light fades are in WeaponSoulStripperCanisters.cpp.

#include "game/specific/weapons/WeaponSoulStripper.h"

#include <algorithm>
#include <cmath>

#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/world/EnergyNode.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/weapons/SoulStripperFireControllers.h"
#include "ui/UserInterface.h"

// Draws energy from nodes in the world and turns the weapon into whatever that energy fires. Leech
// traces for a node and keeps hold of it, CheckLeechTarget times the hold, and SetEnergyType then
// swaps the fire controller, the ammo and the canisters. A client does not choose its controller
// from a leech: the server sends a class number and a definition index, and SetEnergyController
// builds from those. The charge left selects a suffix that steers animations and display. Beam,
// leech target and canister parts are kept as handles and looked up at each use, while
// fireController may be null between energies.
const zkEventDef EV_wqWeaponSoulStripper_KillBeam("killBeam");

namespace {
const zkEventDef EV_wqWeaponSoulStripper_PostSpawn("<postspawn>");
// The second argument lists parameter types and the third the return type, and both have to fit
// the handler bound in the class table: "ds" above a handler means an int and a string.
const zkEventDef EV_wqWeaponSoulStripper_GetAnimPostfix("getAnimPostfix", nullptr, 's');
const zkEventDef EV_wqWeaponSoulStripper_Leech("leech", nullptr, 'd');
const zkEventDef EV_wqWeaponSoulStripper_EndLeech("endLeech", nullptr, 'f');
const zkEventDef EV_wqWeaponSoulStripper_PlayAnim("playAnim", "ds", 'd');
const zkEventDef EV_wqWeaponSoulStripper_PlayCycle("playCycle", "ds", 'd');
const zkEventDef EV_wqWeaponSoulStripper_LightFadeIn("<lightFadeIn>", "f");
const zkEventDef EV_wqWeaponSoulStripper_LightFadeOut("<lightFadeOut>", "f");
const zkEventDef EV_wqWeaponSoulStripper_LightFade("lightFade", "fff");
const zkEventDef EV_wqWeaponSoulStripper_GetFireFunction("getFireFunction", nullptr, 's');

// Used when a fire definition has no "spawnclass" of its own.
constexpr const char* DEFAULT_CONTROLLER_CLASS = "wqWeaponFireController";
constexpr const char* STRIPPER_WEAPON_DEF = "weaponobj_soulstripper";
// Just under 3, so a full charge still floors to step 2. The steps change at about 0.345 and 0.69:
// a charge of 0.3 gives 0.87 and step 0, 0.5 gives 1.45 and step 1, 1.0 gives 2.9 and step 2.
constexpr float SUFFIX_STEPS = 2.9f;
constexpr float LIGHT_DEPTH_BASE = 128.0f;
constexpr float LIGHT_ORIGIN_SHARE = 0.25f;
constexpr float HALF = 0.5f;
// The same index serves the beam's shader parameters and the light's material parameters.
constexpr int SHADER_PARM_BEAM_TYPE = 7;
constexpr int FULL_INDEX_BITS = 32;

// The width a game gives entity-definition indexes; a game that has not sized it sends them whole.
int EntityDefIndexBits() {
    // Writer and reader both take the width from here, so the two sides must hold the same
    // entityDefIndexBits or every later field shifts.
    return gameLocal.entityDefIndexBits > 0 ? gameLocal.entityDefIndexBits : FULL_INDEX_BITS;
}
}  // namespace

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponSoulStripper)
    ZK_EVENT(EV_wqWeaponSoulStripper_PostSpawn, wqWeaponSoulStripper::Event_PostSpawn)
    ZK_EVENT(EV_wqWeaponSoulStripper_GetAnimPostfix, wqWeaponSoulStripper::Event_GetAnimPostfix)
    ZK_EVENT(EV_wqWeaponSoulStripper_Leech, wqWeaponSoulStripper::Event_Leech)
    ZK_EVENT(EV_wqWeaponSoulStripper_EndLeech, wqWeaponSoulStripper::Event_EndLeech)
    ZK_EVENT(EV_wqWeaponSoulStripper_PlayAnim, wqWeaponSoulStripper::Event_PlayAnim)
    ZK_EVENT(EV_wqWeaponSoulStripper_PlayCycle, wqWeaponSoulStripper::Event_PlayCycle)
    ZK_EVENT(EV_wqWeaponSoulStripper_LightFadeIn, wqWeaponSoulStripper::Event_LightFadeIn)
    ZK_EVENT(EV_wqWeaponSoulStripper_LightFadeOut, wqWeaponSoulStripper::Event_LightFadeOut)
    ZK_EVENT(EV_wqWeaponSoulStripper_LightFade, wqWeaponSoulStripper::Event_LightFade)
    ZK_EVENT(EV_wqWeaponSoulStripper_GetFireFunction, wqWeaponSoulStripper::Event_GetFireFunction)
    ZK_EVENT(EV_wqWeaponSoulStripper_KillBeam, wqWeaponSoulStripper::Event_KillBeam)
ZK_END_CLASS

// ---- life ----

wqWeaponSoulStripper::wqWeaponSoulStripper() = default;

// The beam and the leech light live outside this object and would stay in the world if they were
// not removed here.
wqWeaponSoulStripper::~wqWeaponSoulStripper() {
    if (zkEntity* beam = GetStripperBeam(); beam != nullptr) {
        beam->PostEventMS(&EV_ImmediateRemove, 0);
    }
    stripperBeam = 0;
    DestroyCanisters();
    FreeLeechLight();
    StopSound(SOUND_CHANNEL_WEAPON, false);
}

void wqWeaponSoulStripper::Spawn() {
    // Ticker must run from the start, because it places the canister beams on their joints every
    // frame whether or not anything is being leeched.
    BecomeActive(THINK_TICKER);
    entityFlags.clientEvents = true;
}

// The order here is the order Restore reads. The leech target goes in as an object, unlike the
// beam and canisters, which go in as handles.
void wqWeaponSoulStripper::Save(zkSaveGame* savefile) const {
    savefile->WriteRenderLight(leechLight);
    savefile->WriteInt(stripperBeam);
    for (int part : canisterParts) {
        savefile->WriteInt(part);
    }
    savefile->WriteBool(canistersBuilt);
    savefile->WriteFloat(beamLength);
    savefile->WriteFloat(maxBeamLength);
    savefile->WriteObject(GetLeechTarget());
    savefile->WriteString(cycleAnimName.c_str());
}

void wqWeaponSoulStripper::Restore(zkRestoreGame* savefile) {
    savefile->ReadRenderLight(leechLight);
    // A light handle is valid only in the render world that issued it. With -1, the next
    // UpdateLeechBeam adds the restored light anew instead of updating a foreign slot.
    leechLightHandle = -1;
    savefile->ReadInt(stripperBeam);
    for (int& part : canisterParts) {
        savefile->ReadInt(part);
    }
    savefile->ReadBool(canistersBuilt);
    savefile->ReadFloat(beamLength);
    savefile->ReadFloat(maxBeamLength);
    zkClass* target = nullptr;
    savefile->ReadObject(target);
    // The saved object may be null; SetLeechTarget turns that, or anything but an energy node,
    // into handle 0.
    SetLeechTarget(target != nullptr && target->IsType(zkEntity::Type) ? static_cast<zkEntity*>(target) : nullptr);
    savefile->ReadString(cycleAnimName);
}

wqEnergyNode* wqWeaponSoulStripper::GetLeechTarget() const {
    zkEntity* ent = gameLocal.EntityForHandle(leechTarget);
    return ent != nullptr && ent->IsType(wqEnergyNode::Type) ? static_cast<wqEnergyNode*>(ent) : nullptr;
}

// The one place that stores a new target, so leechTarget is either 0 or the handle of something
// that was an energy node when it was set.
void wqWeaponSoulStripper::SetLeechTarget(const zkEntity* ent) {
    leechTarget = ent != nullptr && ent->IsType(wqEnergyNode::Type) ? gameLocal.HandleOf(ent) : 0;
}

wqBeamSystem* wqWeaponSoulStripper::GetStripperBeam() const {
    zkEntity* ent = gameLocal.EntityForHandle(stripperBeam);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

// Forgets the target and beam length of the previous definition. In multiplayer the set-up is done
// when this returns; otherwise it waits for the posted event, so code running straight after
// ParseDef may find no beam or canisters yet.
void wqWeaponSoulStripper::ParseDef(const char* declName) {
    wqWeapon::ParseDef(declName);
    maxBeamLength = weaponDict != nullptr ? weaponDict->GetFloat("maxBeamLength", "1024") : 1024.0f;
    leechTarget = 0;
    beamLength = 0.0f;
    if (gameLocal.isMultiplayer) {
        PostSpawn();
    } else {
        PostEventMS(&EV_wqWeaponSoulStripper_PostSpawn, 0);
    }
}

// May run more than once on the same weapon: a beam that still exists is kept, while canisters and
// light settings are built again from the definition.
void wqWeaponSoulStripper::PostSpawn() {
    if (weaponDict == nullptr) {
        return;
    }
    zkVec3 origin;
    zkMat3 axis;
    GetJointWorldTransformByName(weaponDict->GetString("attach_beam"), origin, axis);
    if (GetStripperBeam() == nullptr) {
        wqBeamSystem* beam = wqBeamSystem::SpawnBeam(origin, weaponDict->GetString("beam_stripper"), axis, true);
        stripperBeam = gameLocal.HandleOf(beam);
        if (beam != nullptr) {
            beam->Activate(false);
        }
    }
    DestroyCanisters();
    BuildCanisters();
    wqPlayer* player = GetOwner();
    leechLight = renderLightParms_t{};
    // Adding the owner's entity number gives each player's light a number of its own.
    leechLight.lightNumber = (player != nullptr ? player->entityNumber : 0) + wqPlayer::LIGHT_NUMBER_OFFSET;
    leechLight.origin = GetPhysics()->GetOrigin();
    leechLight.axis = GetPhysics()->GetAxis();
    leechLight.pointShape = true;
    const char* lightMaterial = weaponDict->GetString("mtr_light");
    leechLight.lightMaterial = lightMaterial[0] != '\0' ? declManager->FindMaterial(lightMaterial, true) : nullptr;
    for (int i = 0; i < 4; i++) {
        leechLight.materialParms[i] = 1.0f;
    }
    // The depth of 1 is only a start value; UpdateLeechBeam sets z from the beam's length before
    // the light is added.
    leechLight.radiusExtents.Set(LIGHT_RADIUS, LIGHT_RADIUS, 1.0f);
    if (player == nullptr) {
        return;
    }
    // The inventory holds the name of an energy definition, which in turn names the fire
    // definition under "def_fireInfo". An unknown energy leaves the controller from the set-up in
    // place.
    const zkDict* energy = gameLocal.FindEntityDefDict(player->inventory.energyType.c_str(), false);
    if (energy == nullptr) {
        return;
    }
    // The energy's controller replaces the one the set-up loaded: it takes the clip the wielder put the
    // stripper away with, as that one did, rather than coming up empty and reloading first.
    if (InstallOwnersEnergy(energy->GetString("def_fireInfo"))) {
        SetupClip();
    }
}

// SetEnergyType does nothing on a client, so there the class is looked up by name on this machine
// and handed to SetEnergyController as numbers. Elsewhere the false argument says this is no
// leech, so the owner's ammo is not refilled.
bool wqWeaponSoulStripper::InstallOwnersEnergy(const char* fireInfoName) {
    if (!gameLocal.isClient) {
        return SetEnergyType(fireInfoName, false);
    }
    const zkDecl* fireInfoDecl = gameLocal.FindEntityDef(fireInfoName, false);
    if (fireInfoDecl == nullptr) {
        return false;
    }
    const zkTypeRecord* type =
        zkClass::GetClass(EntityDefDict(fireInfoDecl).GetString("spawnclass", DEFAULT_CONTROLLER_CLASS));
    if (type == nullptr) {
        return false;
    }
    SetEnergyController(type->typeNum, fireInfoDecl->GetIndex());
    return true;
}

// ---- energies ----

void wqWeaponSoulStripper::SetEnergyMaximum(const zkDict& fireInfoDict) {
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        return;
    }
    const int amount = fireInfoDict.GetInt("ammoAmount", "0");
    const int slot = player->GetWeaponNumForDef(STRIPPER_WEAPON_DEF);
    if (slot >= 0 && slot < wqPlayer::FIRE_INFO_SLOTS) {
        player->fireInfo[slot].maxAmmo = amount;
    }
    player->spawnArgs.Set("max_ammo_energy", FormatTemp("%i", amount));
}

void wqWeaponSoulStripper::TakeCanisterNames(const zkDict& fireInfoDict) {
    canTopName = fireInfoDict.GetString("beam_canTop");
    canBottomName = fireInfoDict.GetString("beam_canBot");
    canGlowName = fireInfoDict.GetString("beam_canGlow");
    canFxName = fireInfoDict.GetString("fx_can");
    // The old parts were made from the previous names, so they are destroyed and built again once
    // the new names are in.
    DestroyCanisters();
    BuildCanisters();
}

// Replaces the primary controller with the one a fire definition names. An empty name is refused
// before anything is touched, so the current controller survives it.
bool wqWeaponSoulStripper::SetEnergyType(const char* fireInfoName, bool fromLeech) {
    if (fireInfoName == nullptr || fireInfoName[0] == '\0') {
        return false;
    }
    // A client reports success and changes nothing; its controller arrives through
    // ReadFromSnapshot.
    if (gameLocal.isClient) {
        return true;
    }
    // From here until a new one is stored there is no controller, which is why the rest of the
    // class tests for null.
    delete fireController;
    fireController = nullptr;
    wqPlayer* player = GetOwner();
    if (const zkDecl* decl = gameLocal.FindEntityDef(fireInfoName, false); decl != nullptr) {
        const zkDict& info = EntityDefDict(decl);
        // The store is emptied before ammoAmount is given, so nothing of the former energy carries
        // over: 30 left over does not count towards the new amount. The limit is changed first, so
        // it already belongs to the new energy when GiveStat runs.
        if (fromLeech && player != nullptr) {
            SetEnergyMaximum(info);
            const int type = zkInventory::AmmoIndexForName("ammo_energy");
            if (type >= 0 && type < zkInventory::MAX_AMMO_TYPES) {
                player->inventory.ammo[type] = 0;
            }
            player->GiveStat("ammo_energy", info.GetString("ammoAmount", "0"));
        }
        TakeCanisterNames(info);
        const char* className = info.GetString("spawnclass", DEFAULT_CONTROLLER_CLASS);
        const zkTypeRecord* type = zkClass::GetClass(className);
        // Checked before the cast below, because the name comes from a definition and could be
        // that of an unrelated class.
        if (type == nullptr || !type->IsType(wqWeaponFireController::Type)) {
            gameLocal.Warning("Could not spawn.  Class '%s' not found.", className);
            return false;
        }
        zkClass* instance = type->CreateInstance();
        if (instance == nullptr) {
            gameLocal.Warning("Could not spawn '%s'. Instance could not be created.", className);
            return false;
        }
        fireController = static_cast<wqWeaponFireController*>(instance);
        // Kept for WriteToSnapshot, which sends this index so that clients build from the same
        // definition.
        energyDeclIndex = decl->GetIndex();
        fireController->Init(&info, this, player);
    }
    // Reached with no controller when the named definition does not exist; the weapon's own
    // "def_fireInfo" then supplies one.
    if (fireController == nullptr && weaponDict != nullptr) {
        if (const zkDict* fallback = gameLocal.FindEntityDefDict(spawnArgs.GetString("def_fireInfo"), false)) {
            fireController = CreateFireController();
            fireController->Init(fallback, this, player);
        }
    }
    return true;
}

// The client follows the server's choice, but the numbers come from outside:
// only a fire controller class and an entity definition this machine knows
// are taken; anything else leaves the weapon without a primary controller.
void wqWeaponSoulStripper::SetEnergyController(int typeNum, int defIndex) {
    delete fireController;
    fireController = nullptr;
    // Class number 0 stands for no controller, so valid numbers start at 1. The range is tested
    // before the lookup, and likewise for the definition index, where 0 is valid.
    const zkTypeRecord* type = typeNum > 0 && typeNum < zkClass::GetNumTypes() ? zkClass::GetTypeByNumber(typeNum)
                                                                              : nullptr;
    const int defs = declManager->GetNumDecls(DECL_ENTITYDEF);
    const zkDecl* decl = defIndex >= 0 && defIndex < defs ? declManager->DeclByIndex(DECL_ENTITYDEF, defIndex, false)
                                                          : nullptr;
    if (type == nullptr || !type->IsType(wqWeaponFireController::Type) || decl == nullptr) {
        // A refused pair leaves fireController null, so the next snapshot tries again; the flag
        // keeps that from repeating the warning each time.
        if (!badControllerWarned) {
            gameLocal.Warning("wqWeaponSoulStripper: no fire controller class %d with definition %d", typeNum,
                              defIndex);
            badControllerWarned = true;
        }
        return;
    }
    const zkDict& info = EntityDefDict(decl);
    // Unlike a leech, this sets the limit and leaves the owner's ammo as it is.
    SetEnergyMaximum(info);
    TakeCanisterNames(info);
    fireController = static_cast<wqWeaponFireController*>(type->CreateInstance());
    energyDeclIndex = defIndex;
    fireController->Init(&info, this, GetOwner());
}

// ---- the leech ----

const zkDict* wqWeaponSoulStripper::LeechEnergyDict() const {
    // Null both without a target and when the node's energy has no definition, so callers need
    // just one test.
    const wqEnergyNode* target = GetLeechTarget();
    if (target == nullptr) {
        return nullptr;
    }
    return gameLocal.FindEntityDefDict(target->spawnArgs.GetString("def_energy"), false);
}

// The node hears "leech_end" only if it still exists, but the handle is cleared either way.
void wqWeaponSoulStripper::EndCurrentLeech() {
    if (wqEnergyNode* target = GetLeechTarget(); target != nullptr) {
        target->ActivateKeyTarget(GetOwner(), "leech_end");
    }
    leechTarget = 0;
}

// One step of the leech, to be called repeatedly while it lasts: the time held is measured across
// calls, and the result says whether nothing, progress or a finished energy came of this one.
int wqWeaponSoulStripper::Leech() {
    if (GetStripperBeam() == nullptr) {
        return LEECH_NOTHING;
    }
    const zkVec3 start = GetPhysics()->GetOrigin();
    const zkMat3& axis = GetPhysics()->GetAxis();
    // Without a held target the trace goes straight ahead for maxBeamLength.
    zkVec3 end = start + axis[0] * maxBeamLength;
    if (const wqEnergyNode* target = GetLeechTarget(); target == nullptr) {
        leechTarget = 0;
    } else {
        const zkVec3 aim = GetStripperBeam()->GetTargetLocation();
        zkVec3 dir = aim - start;
        dir.Normalize();
        // The sideways part of the direction to the target, which is the sine of the angle when
        // the two are level. With the default limit of 0.4, a node 20 degrees to the side gives
        // 0.34 and is kept, while 30 degrees gives 0.5 and breaks the hold.
        const float sideways = std::fabs(dir * axis[1]);
        if (sideways >= spawnArgs.GetFloat("beamTargetAngle", "0.4") || target->IsDisabled()) {
            EndCurrentLeech();
        } else {
            // While the hold lasts the trace goes to the point the beam is fixed on, so small
            // movements of the aim do not lose the node.
            end = aim;
        }
    }
    traceResult_t trace{};
    // The trace starts at the weapon, so the wielder has to be ignored or he could be the first
    // thing hit.
    zkEntity* pass = GetOwner() != nullptr ? static_cast<zkEntity*>(GetOwner()) : this;
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, wqBeamBasedFireController::BEAM_TRACE_MASK,
                               pass);
    // Stored for UpdateLeechBeam, which scales the beam's waver and the light by it.
    beamLength = (trace.endpos - start).Length();
    if (trace.fraction >= 1.0f) {
        return LEECH_NOTHING;
    }
    // The check may start, change or end the hold, so the beam is updated after it and shows the
    // new state.
    const int result = CheckLeechTarget(trace);
    UpdateLeechBeam();
    return result;
}

int wqWeaponSoulStripper::CheckLeechTarget(const traceResult_t& trace) {
    zkEntity* hit = gameLocal.GetTraceEntity(trace);
    if (hit == nullptr || !hit->IsType(wqEnergyNode::Type)) {
        // Something else now stands in the beam's way, which breaks the hold.
        EndCurrentLeech();
        return LEECH_NOTHING;
    }
    auto* node = static_cast<wqEnergyNode*>(hit);
    if (node->IsDisabled()) {
        return LEECH_NOTHING;
    }
    // A different node restarts the clock. The former one hears "leech_end" before the new one
    // hears "leech_start".
    if (node != GetLeechTarget()) {
        EndCurrentLeech();
        leechStartTime = gameLocal.time;
        SetLeechTarget(node);
        node->ActivateKeyTarget(GetOwner(), "leech_start");
    }
    const zkDict* energy = LeechEnergyDict();
    if (energy == nullptr) {
        return LEECH_NOTHING;
    }
    // With the default of 500, a hold begun at 1000 ms is still leeching at 1499 and succeeds at
    // 1500.
    if (gameLocal.time - leechStartTime < energy->GetInt("leech_time", "500")) {
        return LEECH_LEECHING;
    }
    node->ActivateKeyTarget(GetOwner(), "leech_success");
    node->Leeched();
    // The node stays the target, so holding on needs another full leech_time before the next
    // success.
    leechStartTime = gameLocal.time;
    if (!SetEnergyType(energy->GetString("def_fireInfo"), true)) {
        return LEECH_NOTHING;
    }
    StartSound("snd_intake", SOUND_CHANNEL_WEAPON, 0, false, nullptr);
    // The weapon definition names the vent joints.
    const auto joint = [this](const char* key) { return weaponDict != nullptr ? weaponDict->GetString(key) : ""; };
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_sidevent"), joint("attach_sidevent"), nullptr, nullptr, false);
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_steam"), joint("attach_steam"), nullptr, nullptr, false);
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        // PostSpawn reads this name back, so the energy returns when the weapon is set up again.
        player->inventory.energyType = node->spawnArgs.GetString("def_energy");
    }
    return LEECH_RECEIVED;
}

// The handle is reset even when the render world is already gone, so calling this twice is
// harmless.
void wqWeaponSoulStripper::FreeLeechLight() {
    if (leechLightHandle != -1 && gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, leechLightHandle);
    }
    leechLightHandle = -1;
}

// Brings beam and light into line with the current target. Leech and Event_EndLeech call it after
// they have settled the target and, in Leech, the beam length.
void wqWeaponSoulStripper::UpdateLeechBeam() {
    wqBeamSystem* beam = GetStripperBeam();
    if (beam == nullptr) {
        return;
    }
    const wqEnergyNode* target = GetLeechTarget();
    if (target == nullptr) {
        beam->Activate(false);
        FreeLeechLight();
        return;
    }
    beam->Activate(true);
    zkVec3 origin;
    zkMat3 axis;
    GetJointWorldTransformByName(weaponDict != nullptr ? weaponDict->GetString("attach_beam") : "", origin, axis);
    beam->SetOrigin(origin);
    const zkMat3& weaponAxis = GetPhysics()->GetAxis();
    beam->SetArcVector(weaponAxis[0]);
    if (target->entityNumber < WORLD_ENTITY_NUMBER) {
        beam->SetTargetLocation(target->GetLeechPoint());
    }
    const zkDict* energy = LeechEnergyDict();
    const float beamType = energy != nullptr ? energy->GetFloat("beamType", "0") : 0.0f;
    beam->SetShaderParm(SHADER_PARM_BEAM_TYPE, beamType);
    // The light gets the same value as the beam, so their materials can agree on the kind of
    // energy.
    leechLight.materialParms[SHADER_PARM_BEAM_TYPE] = beamType;
    // Short beams waver less: one half of BEAM_OFFSET_LENGTH long gets 0.5, and anything longer
    // than the full length stays at 1.
    beam->SetOffsetScale(std::min(1.0f, beamLength / BEAM_OFFSET_LENGTH));
    // The axes are swapped so that the light's z runs along the weapon's forward direction, which
    // makes radiusExtents.z its reach along the beam.
    leechLight.axis[0] = weaponAxis[2];
    leechLight.axis[1] = weaponAxis[1];
    leechLight.axis[2] = weaponAxis[0];
    // For a beam of 400 the light sits 100 ahead of the weapon and reaches 400 * 0.5 + 128 = 328
    // each way, so its far edge lies at 428, just past the end.
    leechLight.origin = GetPhysics()->GetOrigin() + weaponAxis[0] * (beamLength * LIGHT_ORIGIN_SHARE);
    leechLight.radiusExtents.z = beamLength * HALF + LIGHT_DEPTH_BASE;
    if (gameRenderWorld == nullptr) {
        return;
    }
    if (leechLightHandle == -1) {
        leechLightHandle = RenderWorldAddLightDef(gameRenderWorld, &leechLight);
    } else {
        RenderWorldUpdateLightDef(gameRenderWorld, leechLightHandle, &leechLight);
    }
}

// ---- the charge ----

float wqWeaponSoulStripper::ChargeFraction() const {
    // No owner or no controller counts as empty, which also gives an empty suffix and an empty
    // display.
    const wqPlayer* player = GetOwner();
    if (player == nullptr || fireController == nullptr) {
        return 0.0f;
    }
    return player->inventory.AmmoFraction(player, fireController->GetAmmoType());
}

const char* wqWeaponSoulStripper::AnimSuffix() const {
    static const char* const SUFFIXES[] = {"A", "B", "C"};
    const float charge = ChargeFraction();
    if (charge <= 0.0f) {
        return "";
    }
    // The clamp keeps the index inside the three suffixes even if the fraction comes out above 1.
    const int step = std::clamp(static_cast<int>(std::floor(SUFFIX_STEPS * charge)), 0, 2);
    return SUFFIXES[step];
}

void wqWeaponSoulStripper::UpdateHudAmmo() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    const char* suffix = AnimSuffix();
    // '@' comes just before 'A' in the character set, so A, B and C become 1, 2 and 3, and 0 means
    // empty.
    gui->SetStateInt("souls", suffix[0] != '\0' ? suffix[0] - '@' : 0);
    // Each gauge covers one third of the charge: 0.5 gives 1.5, so A is full, B is half full and C
    // is empty.
    const float thirds = ChargeFraction() * 3.0f;
    gui->SetStateFloat("soulpercentageA", std::clamp(thirds, 0.0f, 1.0f));
    gui->SetStateFloat("soulpercentageB", std::clamp(thirds - 1.0f, 0.0f, 1.0f));
    gui->SetStateFloat("soulpercentageC", std::clamp(thirds - 2.0f, 0.0f, 1.0f));
    gui->SetStateBool("leeching", GetLeechTarget() != nullptr);
    if (const zkDict* energy = LeechEnergyDict(); energy != nullptr) {
        // The share of leech_time already held: 250 ms of 500 gives 0.5. This and the type are
        // written only while a node with a known energy is held.
        gui->SetStateFloat("meter", static_cast<float>(gameLocal.time - leechStartTime) /
                                        static_cast<float>(energy->GetInt("leech_time", "500")));
        gui->SetStateInt("leechtype", energy->GetInt("beamType", "0") + 1);
    }
    if (fireController == nullptr) {
        gui->SetStateInt("type", 0);
        return;
    }
    const zkDict* info = fireController->GetFireInfo();
    const char* intgui = info != nullptr ? info->GetString("intgui") : "";
    if (intgui[0] != '\0') {
        // Reads the first character as a digit, so "3" gives 3 and any further characters are
        // ignored.
        gui->SetStateInt("type", intgui[0] - '0');
    }
}

// ---- per frame ----

void wqWeaponSoulStripper::Ticker() {
    for (int part = 0; part < NUM_CANISTER_BEAMS; part++) {
        zkEntity* ent = GetCanisterPart(part);
        if (ent == nullptr || !ent->IsType(wqBeamSystem::Type) || weaponDict == nullptr) {
            continue;
        }
        // Both tables are indexed by canister part in groups of A, B and C: top and soul, bottom
        // and soul, bottom and top. They hold nine names each, so NUM_CANISTER_BEAMS may not
        // exceed nine. The beam is aimed at the START joint and has its origin at the TARGET
        // joint.
        static const char* const START[] = {"attach_topA",    "attach_topB",    "attach_topC",
                                            "attach_bottomA", "attach_bottomB", "attach_bottomC",
                                            "attach_bottomA", "attach_bottomB", "attach_bottomC"};
        static const char* const TARGET[] = {"attach_soulA", "attach_soulB", "attach_soulC",
                                             "attach_soulA", "attach_soulB", "attach_soulC",
                                             "attach_topA",  "attach_topB",  "attach_topC"};
        zkVec3 start;
        zkVec3 target;
        zkMat3 axis;
        GetJointWorldTransformByName(weaponDict->GetString(START[part]), start, axis);
        GetJointWorldTransformByName(weaponDict->GetString(TARGET[part]), target, axis);
        auto* beam = static_cast<wqBeamSystem*>(ent);
        beam->SetTargetLocation(start);
        beam->SetOrigin(target);
    }
    // The sunbeam is tested first, so its controller gets FollowSunbeam and not the general
    // FollowBeam.
    if (fireController != nullptr && fireController->IsType(wqSunbeamFireController::Type)) {
        static_cast<wqSunbeamFireController*>(fireController)->FollowSunbeam();
    } else if (fireController != nullptr && fireController->IsType(wqBeamBasedFireController::Type)) {
        static_cast<wqBeamBasedFireController*>(fireController)->FollowBeam();
    }
    // An empty suffix yields the terminating zero, which ends the formatted name early: cycle
    // "idle" becomes "idleB" at step 1 and plain "idle" when the charge is gone.
    const char suffix = AnimSuffix()[0];
    if (suffix != lastAnimSuffix && cycleAnimName.Length() > 0 && animator.IsAnimating(gameLocal.time)) {
        const int anim = animator.GetAnim(FormatTemp("%s%c", cycleAnimName.c_str(), suffix));
        // With no animation of that name, the one now running simply goes on.
        if (anim != 0) {
            animator.CycleAnim(0, anim, gameLocal.time, SUFFIX_BLEND_MS);
        }
    }
    lastAnimSuffix = suffix;
}

// The canisters are entities of their own and do not follow the weapon model's visibility, so they
// are shown here only in first person with the view model on.
void wqWeaponSoulStripper::UpdateScript(bool visible) {
    const wqPlayer* player = GetOwner();
    ShowCanisters(!IsHidden() && player != nullptr && player->GetShowWeaponViewModel() &&
                  !pm_thirdPerson.GetBool());
    wqWeapon::UpdateScript(visible);
}

void wqWeaponSoulStripper::Hide() {
    // Runs over all canister parts, not just the beams that Ticker moves.
    for (int part = 0; part < NUM_CANISTER_PARTS; part++) {
        if (zkEntity* ent = GetCanisterPart(part); ent != nullptr) {
            ent->Hide();
        }
    }
    wqWeapon::Hide();
}

void wqWeaponSoulStripper::Show() {
    for (int part = 0; part < NUM_CANISTER_PARTS; part++) {
        if (zkEntity* ent = GetCanisterPart(part); ent != nullptr) {
            ent->Show();
        }
    }
    wqWeapon::Show();
}

// ---- script events ----

void wqWeaponSoulStripper::Event_GetAnimPostfix() { zkThread::ReturnString(AnimSuffix()); }

void wqWeaponSoulStripper::Event_Leech() { zkThread::ReturnInt(Leech()); }

void wqWeaponSoulStripper::Event_EndLeech() {
    if (GetStripperBeam() == nullptr) {
        return;
    }
    // The target has to be cleared first: UpdateLeechBeam then finds none, switches the beam off
    // and frees the light.
    EndCurrentLeech();
    UpdateLeechBeam();
    if (wqPlayer* player = GetOwner(); player != nullptr) {
        player->WeaponFired(weaponDict);
    }
    zkThread::ReturnFloat(0.0f);
}

void wqWeaponSoulStripper::Event_PlayAnim(int channel, const char* animName) {
    // An empty name keeps Ticker from replacing this one-shot animation with a cycle when the
    // charge suffix changes.
    cycleAnimName = "";
    StartAnimation(channel, FormatTemp("%s%s", animName, AnimSuffix()), false);
}

void wqWeaponSoulStripper::Event_PlayCycle(int channel, const char* animName) {
    // Stored without the suffix, so Ticker can put the current one on when the charge changes.
    cycleAnimName = animName;
    StartAnimation(channel, FormatTemp("%s%s", animName, AnimSuffix()), true);
}

void wqWeaponSoulStripper::Event_LightFadeIn(float seconds) { FadeWorldLights(true, seconds); }

void wqWeaponSoulStripper::Event_LightFadeOut(float seconds) { FadeWorldLights(false, seconds); }

// The wait is counted from now, not from the end of the fade out. With 1, 3 and 2 the lights fade
// out over the first second, start to return at 3 and are back at 5.
void wqWeaponSoulStripper::Event_LightFade(float fadeOut, float wait, float fadeIn) {
    PostEventMS(&EV_wqWeaponSoulStripper_LightFadeOut, 0, fadeOut);
    PostEventSec(&EV_wqWeaponSoulStripper_LightFadeIn, wait, fadeIn);
}

void wqWeaponSoulStripper::Event_GetFireFunction() {
    if (fireController != nullptr) {
        zkThread::ReturnString(fireController->GetScriptFunction().c_str());
    }
}

void wqWeaponSoulStripper::Event_KillBeam() {
    // Other controllers have no beam to kill, so the event passes them by.
    if (fireController != nullptr && fireController->IsType(wqBeamBasedFireController::Type)) {
        static_cast<wqBeamBasedFireController*>(fireController)->KillBeam();
    }
}

// ---- snapshots ----

void wqWeaponSoulStripper::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // ReadFromSnapshot must read in this order: target bit, the entity number only if that bit is
    // set, class number, definition index, then the inherited state.
    const wqEnergyNode* target = GetLeechTarget();
    msg.WriteBits(target != nullptr ? 1 : 0, 1);
    if (target != nullptr) {
        msg.WriteBits(target->entityNumber, GENTITYNUM_BITS);
    }
    // Class number 0 tells the client that there is no controller; the index sent with it is then
    // a filler it ignores.
    msg.WriteBits(fireController != nullptr ? fireController->GetType()->typeNum : 0, zkClass::GetTypeNumBits());
    const int index = fireController != nullptr ? gameLocal.ServerRemapDecl(-1, DECL_ENTITYDEF, energyDeclIndex) : 0;
    msg.WriteBits(index, EntityDefIndexBits());
    wqWeapon::WriteToSnapshot(msg);
}

void wqWeaponSoulStripper::ReadFromSnapshot(zkBitMsgDelta& msg) {
    // Cleared first, so a snapshot without a target ends the one held here.
    leechTarget = 0;
    if (msg.ReadBits(1) != 0) {
        SetLeechTarget(gameLocal.EntityOfSentNumber(msg.ReadBits(GENTITYNUM_BITS)));
    }
    const int typeNum = msg.ReadBits(zkClass::GetTypeNumBits());
    const int sentIndex = msg.ReadBits(EntityDefIndexBits());
    // Definition indexes can differ between machines, so the sent one is translated to this
    // machine's before use.
    const int index = typeNum != 0 ? gameLocal.ClientRemapDecl(DECL_ENTITYDEF, sentIndex) : 0;
    // Must come before the controller is replaced, because the clip read below is taken from the
    // state this has just received.
    wqWeapon::ReadFromSnapshot(msg);
    // Everything has been read by now, so leaving early does not upset the message.
    if (GetOwner() == nullptr || typeNum == 0) {
        return;
    }
    // The first controller received replaces even one of the same class, since that one was built
    // from this machine's own data; after that only a missing controller or another class causes a
    // rebuild.
    if (fireController == nullptr || fireController->GetType()->typeNum != typeNum || !energyControllerReceived) {
        // The server sends the clip again only when it changes: the replacing controller keeps what just came.
        const int sentClip = AmmoInClip();
        SetEnergyController(typeNum, index);
        // SetEnergyController may have refused the numbers and left no controller to take the
        // clip.
        if (fireController != nullptr) {
            fireController->TakeSentClip(sentClip);
        }
    }
    energyControllerReceived = true;
}
