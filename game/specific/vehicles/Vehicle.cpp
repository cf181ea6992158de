// The vehicle base: spawning, the two physics set-ups, taking and letting go
// of a pilot, lights, the seat, visuals and save/restore.

#include "game/specific/vehicles/Vehicle.h"

#include "collision/CollisionModel.h"
#include "game/actors/Actor.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/script/Program.h"
#include "game/gamesys/Utils.h"
#include "game/world/WorldSpawn.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/VehicleFireController.h"
#include "game/specific/entity/SpawnKeys.h"

// A vehicle is always of a concrete kind: asked for by name, it warns and makes nothing.
zkTypeRecord wqVehicle::Type("wqVehicle", "wqRenderEntity", wqVehicle::eventCallbacks, wqVehicle::CreateInstance,
                             static_cast<classSpawnFunc_t>(&wqVehicle::Spawn),
                             static_cast<classSaveFunc_t>(&wqVehicle::Save),
                             static_cast<classRestoreFunc_t>(&wqVehicle::Restore));
zkClass* wqVehicle::CreateInstance() {
    gameLocal.Warning("Cannot instanciate abstract class %s.", "wqVehicle");
    return nullptr;
}
zkTypeRecord* wqVehicle::GetType() const { return &wqVehicle::Type; }
const zkEventCallback wqVehicle::eventCallbacks[] = {
    ZK_EVENT(EV_WqFireCannon, wqVehicle::Event_FireCannon)
    ZK_EVENT(EV_WqVehicleexplode, wqVehicle::Event_VehicleExplode)
    ZK_EVENT(EV_WqGetIn, wqVehicle::Event_GetIn)
    ZK_EVENT(EV_WqGetOut, wqVehicle::Event_GetOut)
    ZK_EVENT(EV_WqFire, wqVehicle::Event_Fire)
    ZK_EVENT(EV_WqAltFire, wqVehicle::Event_AltFire)
    ZK_EVENT(EV_WqOrientTowards, wqVehicle::Event_OrientTowards)
    ZK_EVENT(EV_WqThrustTowards, wqVehicle::Event_ThrustTowards)
    ZK_EVENT(EV_WqReleaseControl, wqVehicle::Event_ReleaseControl)
    ZK_EVENT(EV_WqEjectPilot, wqVehicle::Event_EjectPilot)
ZK_END_CLASS

namespace {

bool BoolKey(const zkDict& args, const char* key) { return args.GetInt(key, "0") != 0; }
}  // namespace

wqVehicle::wqVehicle() = default;

wqVehicle::~wqVehicle() {
    if (pilotInterface != nullptr) {
        zkEntity* pilot = pilotInterface->GetPilot();
        if (pilot != nullptr && pilot->IsType(zkActor::Type)) {
            EjectPilot();
        }
    }
    // A pilot that left without the vehicle noticing keeps no pointer here.
    if (pilotInterface != nullptr && pilotInterface->GetVehicle() == this) {
        pilotInterface->ReleaseVehicle();
    }
    pilotInterface = nullptr;
    delete fireController;
    fireController = nullptr;
    SetPhysics(nullptr);
}

// ---------------------------------------------------------------------------
// Spawn

void wqVehicle::Spawn() {
    oldCommand = {};
    thrusterCost = spawnArgs.GetInt("thrusterCost", "0");
    currentPower = PowerLimit();
    thrustFactor = spawnArgs.GetFloat("thrustFactor", "0");
    dockBoostFactor = spawnArgs.GetFloat("dockBoostFactor", "0");
    noDamage = !gameLocal.isMultiplayer && BoolKey(spawnArgs, "noDamage");
    damageSelfOnCollision = BoolKey(spawnArgs, "damageSelfOnCollision");
    damageOtherOnCollision = BoolKey(spawnArgs, "damageOtherOnCollision");

    entityFlags.neverDormant = false;
    entityFlags.refreshReactions = true;
    lastDamageTime = 0;
    headlightOn = false;
    thrustStartTime = gameLocal.time;
    suppressAttack = false;
    suppressAltAttack = false;

    InitAIScriptFunctions();
    SetupPhysics();
    SwitchToInactive();

    const zkVec3 origin = GetPhysics()->GetOrigin();
    const zkMat3 placed = GetPhysics()->GetAxis();
    physicsObj.SetOrigin(origin, -1);
    SetAxis(placed);
    physicsObj.SetAxis(placed, -1);
    SetPhysics(&physicsObj);
    if (BoolKey(spawnArgs, "nodrop")) {
        physicsObj.PutToRest();
    } else {
        physicsObj.DropToFloor();
    }
}

void wqVehicle::InitAIScriptFunctions() {
    attackEvent = attackDoneEvent = altAttackEvent = altAttackDoneEvent = nullptr;
    const zkStr attack = spawnArgs.GetString("attackFunc", "");
    if (attack.Length() > 0) {
        attackEvent = FindFunctionEvent(attack.c_str());
        attackDoneEvent = FindFunctionEvent((attack + "Done").c_str());
    }
    const zkStr altAttack = spawnArgs.GetString("altAttackFunc", "");
    if (altAttack.Length() > 0) {
        altAttackEvent = FindFunctionEvent(altAttack.c_str());
        altAttackDoneEvent = FindFunctionEvent((altAttack + "Done").c_str());
    }
}

// The type the program keeps under the name is a function's signature; the
// event-backed function of that name and signature is the one wanted.
const zkEventDef* wqVehicle::FindFunctionEvent(const char* name) const {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    const zkTypeDef* type = gameLocal.program.FindTypeByName(name);
    if (type == nullptr) {
        return nullptr;
    }
    for (const zkVarDef* def = gameLocal.program.FirstDefNamed(name); def != nullptr; def = def->next) {
        if (def->GetTypeDef() == type && def->Kind() == KIND_FUNCTION && def->value.function != nullptr) {
            return def->value.function->event;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Physics set-ups

void wqVehicle::SetupPhysics() {
    physicsObj.SetSelf(this);
    physicsObj.SetFrictionDirect(spawnArgs.GetFloat("friction_linear", "0"), spawnArgs.GetFloat("friction_angular", "0"),
                                 spawnArgs.GetFloat("friction_contact", "0"));
}

void wqVehicle::InitInactivePhysics() {
    const char* modelName = spawnArgs.GetString("clipmodel", "");
    zkTraceModel trm;
    if (collisionModelManager == nullptr || !collisionModelManager->TrmFromModel(nullptr, modelName, trm)) {
        gameLocal.Warning("wqVehicle '%s' at (%s): cannot load collision model %s\n", GetName(),
                          GetPhysics()->GetOrigin().ToString(0), modelName);
        // A body that never had a model could not even be placed: it stands on its box instead.
        if (physicsObj.GetClipModel() == nullptr) {
            physicsObj.SetClipModel(new zkClipModel(ActiveBox()), spawnArgs.GetFloat("density", "0"), 0, true);
        }
        return;
    }
    physicsObj.SetClipModel(new zkClipModel(trm), spawnArgs.GetFloat("density", "0"), 0, true);
    physicsObj.DisableImpact();
    physicsObj.SetBouncyness(0.0f);
    physicsObj.SetContents(VEHICLE_CONTENTS, -1);
    physicsObj.SetClipMask(INACTIVE_CLIP_MASK, -1);
    physicsObj.SetLinearVelocity(vec3Zero, 0);
    physicsObj.SetAngularVelocity(vec3Zero, 0);
    savedClipMask = physicsObj.GetClipMask(-1);
    savedContents = physicsObj.GetContents(-1);
    UpdateGravity();
}

zkTraceModel wqVehicle::ActiveBox() const {
    zkBounds box(VectorKey(spawnArgs, "mins"), VectorKey(spawnArgs, "maxs"));
    // A box without volume is no shape to collide with.
    for (int i = 0; i < 3; i++) {
        if (box.max[i] - box.min[i] <= 0.0f) {
            const float centre = (box.min[i] + box.max[i]) * 0.5f;
            box.min[i] = centre - MIN_BOX_HALF_SIZE;
            box.max[i] = centre + MIN_BOX_HALF_SIZE;
        }
    }
    zkTraceModel trm;
    trm.SetupBox(box);
    return trm;
}

void wqVehicle::InitActivePhysics() {
    physicsObj.SetClipModel(new zkClipModel(ActiveBox()), spawnArgs.GetFloat("density", "0"), 0, true);
    physicsObj.SetAxis(mat3Identity, -1);
    physicsObj.EnableImpact();
    physicsObj.SetBouncyness(spawnArgs.GetFloat("bouncyness", "0"));
    physicsObj.SetContents(VEHICLE_CONTENTS, -1);

    thrustMin = spawnArgs.GetFloat("thrustMin", "0");
    thrustMax = spawnArgs.GetFloat("thrustMax", "0");
    thrustAccel = spawnArgs.GetFloat("thrustAccel", "0");
    thrustScale = ACTIVE_THRUST_SCALE;

    int mask = ACTIVE_CLIP_MASK;
    if (const zkEntity* pilot = GetPilot(); pilot != nullptr) {
        mask |= pilot->GetPhysics()->GetClipMask(-1) & ~CONTENTS_HUNTERCLIP;
    }
    physicsObj.SetClipMask(mask, -1);
    savedClipMask = physicsObj.GetClipMask(-1);
    savedContents = physicsObj.GetContents(-1);
    UpdateGravity();
}

void wqVehicle::SwitchToActive() {
    InitActivePhysics();
    SetActiveModel();
}

void wqVehicle::SwitchToInactive() {
    InitInactivePhysics();
    if (IsDocked()) {
        zkEntity* dockEnt = GetDock();
        const zkMat3 dockAxis = dockEnt->GetPhysics()->GetAxis();
        SetAxis(dockAxis);
        GetPhysics()->SetAxis(dockAxis, -1);
        const zkVec3 console = VectorKey(dockEnt->spawnArgs, "offset_console");
        SetOrigin(dockEnt->GetPhysics()->GetOrigin() + console * dockAxis);
        physicsObj.PutToRest();
    }
    SetInactiveModel();
}

void wqVehicle::SetInactiveModel() { SetModel(spawnArgs.GetString("model", "")); }

void wqVehicle::SetActiveModel() { SetModel(spawnArgs.GetString("model_active", "")); }

void wqVehicle::UpdateGravity() {
    const zkVec3 gravity = VectorKey(spawnArgs, HasPilot() ? "activeGravity" : "inactiveGravity");
    physicsObj.SetGravity(gravity);
}

void wqVehicle::ApplyImpactPush(const zkVec3& dir) {
    const zkVec3 point = GetPhysics()->GetOrigin() + physicsObj.GetCenterOfMass();
    ApplyImpulse(gameLocal.worldEntity, 0, point, dir * physicsObj.GetMass(-1));
}

void wqVehicle::ApplyImpulse(zkEntity*, int id, const zkVec3& point, const zkVec3& impulse) {
    GetPhysics()->ApplyImpulse(id, point, impulse);
}

// ---------------------------------------------------------------------------
// Dock, pilot and seat

void wqVehicle::SetDock(zkEntity* newDock) { dock = gameLocal.HandleOf(newDock); }

bool wqVehicle::IsDocked() const { return GetDock() != nullptr; }

zkEntity* wqVehicle::GetDock() const { return gameLocal.EntityForHandle(dock); }

zkEntity* wqVehicle::GetHeadlight() const { return gameLocal.EntityForHandle(headlight); }

zkEntity* wqVehicle::GetDomeLight() const { return gameLocal.EntityForHandle(domeLight); }

zkEntity* wqVehicle::GetLastAttacker() const { return gameLocal.EntityForHandle(lastAttacker); }

zkEntity* wqVehicle::GetPilot() const { return pilotInterface != nullptr ? pilotInterface->GetPilot() : nullptr; }

wqPlayer* wqVehicle::GetPlayerPilot() const {
    zkEntity* pilot = GetPilot();
    return pilot != nullptr && pilot->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(pilot) : nullptr;
}

bool wqVehicle::HasPilot() const {
    return fireController != nullptr && pilotInterface != nullptr && pilotInterface->GetPilot() != nullptr;
}

void wqVehicle::GetPilotPosition(zkVec3& out) const {
    out = GetPhysics()->GetOrigin() + VectorKey(spawnArgs, "offset_pilot") * axis;
}

void wqVehicle::GetPilotAxis(zkMat3& out) const { out = axis; }

void wqVehicle::GetFireOrigin(zkVec3& out) const { out = GetPhysics()->GetOrigin(); }

const zkVec3& wqVehicle::GetViewOrigin() {
    const zkVec3 seat = VectorKey(spawnArgs, "offset_pilot") + zkVec3(0.0f, 0.0f, spawnArgs.GetFloat("pilot_eyeHeight", "0"));
    viewOrigin = GetPhysics()->GetOrigin() + seat * axis;
    return viewOrigin;
}

const zkMat3& wqVehicle::GetAxis(int) const { return axis; }

const zkDict* wqVehicle::FireInfoFor(const zkEntity* pilot) const {
    const char* key = pilot != nullptr && pilot->IsType(zkAI::Type) ? "def_fireInfoAI" : "def_fireInfo";
    return gameLocal.FindEntityDefDict(spawnArgs.GetString(key, ""), false);
}

wqVehicleFireController* wqVehicle::CreateFireController() { return new wqVehicleFireController; }

void wqVehicle::AcceptPilot(wqPilotVehicleInterface* iface) {
    Show();
    entityFlags.neverDormant = true;
    entityFlags.takedamage = true;
    pilotInterface = iface;
    StartSound("snd_activation", CHANNEL_ACTIVATION, 0, false, nullptr);
    StartSound("snd_inuse", CHANNEL_IN_USE, 0, false, nullptr);
    CreateDomeLight();
    CreateHeadlight();
    BecomeActive(THINK_TICKER);

    zkEntity* pilot = GetPilot();
    delete fireController;
    fireController = CreateFireController();
    fireController->Init(FireInfoFor(pilot), this, pilot);
    if (pilot != nullptr && pilot->IsType(wqPlayer::Type)) {
        renderEntity.suppressSurfaceInViewID = pilot->entityNumber + 1;
    }
    SwitchToActive();
}

void wqVehicle::EjectPilot() {
    delete fireController;
    fireController = nullptr;
    entityFlags.takedamage = false;
    entityFlags.neverDormant = false;
    StopSound(CHANNEL_IN_USE, false);
    StartSound("snd_deactivation", CHANNEL_ACTIVATION, 0, false, nullptr);
    FreeDomeLight();
    FreeHeadlight();
    BecomeInactive(THINK_TICKER);
    if (pilotInterface != nullptr) {
        zkEntity* pilot = pilotInterface->GetPilot();
        if (pilot != nullptr && pilot->IsType(zkActor::Type)) {
            static_cast<zkActor*>(pilot)->ExitVehicle(this);
        }
        pilotInterface = nullptr;
    }
    StopAndHide();
}

void wqVehicle::StopAndHide() {
    StopSound(CHANNEL_THRUST, true);
    StopSound(CHANNEL_IN_USE, true);
    StopSound(CHANNEL_DYING, true);
    Hide();
    GetPhysics()->SetContents(0, -1);
    GetPhysics()->SetClipMask(0, -1);
    // Touching nothing, a body still in motion would slide through the walls and out of the world.
    GetPhysics()->PutToRest();
    PostEventMS(&EV_ImmediateRemove, REMOVE_AFTER_HIDE_MS);
}

bool wqVehicle::HasRoomForPilot(zkEntity* candidate) {
    zkClipModel room(ActiveBox());
    room.Link(gameLocal.clip, this, ROOM_CLIP_ID, GetPhysics()->GetOrigin(), axis);
    int mask = ACTIVE_CLIP_MASK;
    if (candidate != nullptr) {
        mask |= candidate->GetPhysics()->GetClipMask(-1) & ~CONTENTS_HUNTERCLIP;
    }
    static zkEntity* touching[ROOM_MAX_TOUCHING];
    const int count = wqUtils::EntitiesTouchingClipmodel(&room, touching, ROOM_MAX_TOUCHING, mask);
    bool room_free = true;
    for (int i = 0; i < count && room_free; i++) {
        zkEntity* ent = touching[i];
        if (ent == this || ent == candidate || (candidate != nullptr && ent->IsBoundTo(candidate))) {
            continue;
        }
        room_free = (ent->GetPhysics()->GetContents(-1) & ACTIVE_CLIP_MASK) == 0;
    }
    room.Unlink();
    return room_free;
}

void wqVehicle::RestorePilotInterface(wqPilotVehicleInterface* iface) {
    zkEntity* pilot = iface != nullptr ? iface->GetPilot() : nullptr;
    const zkDict* fireInfo = FireInfoFor(pilot);
    if (fireController != nullptr) {
        fireController->SetFireInfo(fireInfo);
        fireController->SetYawSpread(fireInfo != nullptr ? fireInfo->GetFloat("yawSpread", "0") : 0.0f);
    }
    pilotInterface = iface;
}

// The portal moved the vehicle: the player pilot is seated again where the vehicle now is.
void wqVehicle::ReleaseTrackingReferences(zkEntity* portal) {
    (void)portal;
    wqPlayer* player = GetPlayerPilot();
    if (player == nullptr) {
        return;
    }
    player->Unbind();
    zkVec3 seat;
    GetPilotPosition(seat);
    player->Teleport(seat, axis[0].ToAngles(), nullptr);
    player->SetLocalViewAxis(mat3Identity);
    player->Bind(this, true);
}

// ---------------------------------------------------------------------------
// Lights

void wqVehicle::CreateHeadlight() {
    if (!BoolKey(spawnArgs, "headlight")) {
        return;
    }
    const zkMat3& bodyAxis = GetPhysics()->GetAxis();
    const zkVec3 origin = GetPhysics()->GetOrigin() + VectorKey(spawnArgs, "offset_headlight") * bodyAxis;
    zkVec3 target = VectorKey(spawnArgs, "offset_headlighttarget") * bodyAxis;
    target.Normalize();
    const zkMat3 lightAxis = target.ToMat3Level();
    const zkVec3 frustum = VectorKey(spawnArgs, "headlight_frustum");

    zkDict args;
    const char* material = spawnArgs.GetString("mtr_headlight", "");
    if (material[0] != '\0') {
        args.Set("texture", material);
    }
    args.Set("origin", origin.ToString());
    const zkAngles angles = lightAxis.ToAngles();
    args.Set("angles", zkVec3(angles.pitch, angles.yaw, angles.roll).ToString());
    args.Set("_color", VectorKey(spawnArgs, "headlight_color").ToString());
    args.Set("light_target", (lightAxis[0] * frustum.x).ToString());
    args.Set("light_right", (lightAxis[1] * frustum.y).ToString());
    args.Set("light_up", (lightAxis[2] * frustum.z).ToString());
    zkEntity* light = gameLocal.SpawnEntityType(zkLight::Type, &args);
    if (light == nullptr) {
        return;
    }
    headlight = gameLocal.HandleOf(light);
    light->entityFlags.networkSync = false;
    light->entityFlags.clientEvents = true;
    light->Bind(this, true);
    light->SetShaderParm(6, 0.0f);
    light->SetShaderParm(4, 0.0f);
}

void wqVehicle::FreeHeadlight() {
    if (zkEntity* light = GetHeadlight(); light != nullptr) {
        light->PostEventMS(&EV_Remove, 0);
    }
    headlight = 0;
}

void wqVehicle::SetHeadlight(bool on) {
    headlightOn = on;
    zkEntity* light = GetHeadlight();
    if (light == nullptr) {
        return;
    }
    const float timeOffset = -static_cast<float>(gameLocal.time) / 1000.0f;
    const float state = on ? 1.0f : 0.0f;
    light->SetShaderParm(4, timeOffset);
    SetShaderParm(7, timeOffset);
    light->SetShaderParm(6, state);
    SetShaderParm(6, state);
}

void wqVehicle::CreateDomeLight() {
    if (!BoolKey(spawnArgs, "domelight")) {
        return;
    }
    zkDict args;
    const zkVec3 origin =
        GetPhysics()->GetOrigin() + VectorKey(spawnArgs, "offset_domelight") * GetPhysics()->GetAxis();
    args.Set("origin", origin.ToString());
    zkEntity* light = gameLocal.SpawnObject(spawnArgs.GetString("def_domelight", ""), &args);
    if (light == nullptr) {
        return;
    }
    domeLight = gameLocal.HandleOf(light);
    light->Bind(this, true);
    light->SetShaderParm(4, -static_cast<float>(gameLocal.time) / 1000.0f);
}

void wqVehicle::FreeDomeLight() {
    if (zkEntity* light = GetDomeLight(); light != nullptr) {
        light->PostEventMS(&EV_Remove, 0);
    }
    domeLight = 0;
}

// ---------------------------------------------------------------------------
// Frame and visuals

void wqVehicle::Think() {
    if (HasPilot()) {
        userCommand_t cmd = {};
        zkAngles viewAngles(0.0f, 0.0f, 0.0f);
        pilotInterface->GetVehicleControls(cmd, viewAngles);
        ProcessPilotInput(&cmd, &viewAngles);
        GetPhysics()->SetAxis(mat3Identity, -1);
    }
    wqRenderEntity::Think();
}

void wqVehicle::PresentRenderEntity() {
    if (fireController != nullptr) {
        fireController->UpdateMuzzleFlashLight();
    }
    wqRenderEntity::PresentRenderEntity();
}

void wqVehicle::SetAxis(const zkMat3& newAxis) {
    axis = newAxis;
    UpdateVisuals();
}

void wqVehicle::UpdateVisuals() {
    zkVec3 origin = GetPhysics()->GetOrigin();
    zkVec3 offset;
    zkMat3 offsetAxis;
    if (GetVisualOffset(offset, offsetAxis)) {
        origin += offset * axis;
    }
    renderEntity.origin = origin;
    renderEntity.axis = axis;
    InvalidatePVSAreas();
    BecomeActive(THINK_PRESENT);
}

// ---------------------------------------------------------------------------
// Save and restore

void wqVehicle::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(physicsObj);
    savefile->WriteMat3(axis);
    // The controller registers itself with the game's saved objects: it is written by reference.
    savefile->WriteBool(fireController != nullptr);
    if (fireController != nullptr) {
        savefile->WriteObject(fireController);
    }
    savefile->WriteUsercmd(oldCommand);
    savefile->WriteInt(headlight);
    savefile->WriteInt(domeLight);
    savefile->WriteBool(headlightOn);
    savefile->WriteInt(currentPower);
    savefile->WriteFloat(thrustFactor);
    savefile->WriteFloat(thrustMin);
    savefile->WriteFloat(thrustMax);
    savefile->WriteFloat(thrustAccel);
    savefile->WriteFloat(thrustScale);
    savefile->WriteFloat(dockBoostFactor);
    savefile->WriteInt(dock);
    savefile->WriteInt(lastAttacker);
    savefile->WriteInt(lastDamageTime);
    savefile->WriteInt(savedClipMask);
    savefile->WriteInt(savedContents);
    savefile->WriteBool(damageSelfOnCollision);
    savefile->WriteBool(damageOtherOnCollision);
    savefile->WriteBool(suppressAttack);
    savefile->WriteBool(suppressAltAttack);
    savefile->WriteInt(thrusterCost);
    savefile->WriteInt(thrustStartTime);
    savefile->WriteEventDef(attackEvent);
    savefile->WriteEventDef(attackDoneEvent);
    savefile->WriteEventDef(altAttackEvent);
    savefile->WriteEventDef(altAttackDoneEvent);
    savefile->WriteBool(noDamage);
}

void wqVehicle::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(physicsObj);
    SetPhysicsPointer(&physicsObj);
    savefile->ReadMat3(axis);
    bool hasController = false;
    savefile->ReadBool(hasController);
    delete fireController;
    fireController = nullptr;
    if (hasController) {
        savefile->ReadObject(fireController);
    }
    savefile->ReadUsercmd(oldCommand);
    savefile->ReadInt(headlight);
    savefile->ReadInt(domeLight);
    savefile->ReadBool(headlightOn);
    savefile->ReadInt(currentPower);
    savefile->ReadFloat(thrustFactor);
    savefile->ReadFloat(thrustMin);
    savefile->ReadFloat(thrustMax);
    savefile->ReadFloat(thrustAccel);
    savefile->ReadFloat(thrustScale);
    savefile->ReadFloat(dockBoostFactor);
    savefile->ReadInt(dock);
    savefile->ReadInt(lastAttacker);
    savefile->ReadInt(lastDamageTime);
    savefile->ReadInt(savedClipMask);
    savefile->ReadInt(savedContents);
    savefile->ReadBool(damageSelfOnCollision);
    savefile->ReadBool(damageOtherOnCollision);
    savefile->ReadBool(suppressAttack);
    savefile->ReadBool(suppressAltAttack);
    savefile->ReadInt(thrusterCost);
    savefile->ReadInt(thrustStartTime);
    savefile->ReadEventDef(attackEvent);
    savefile->ReadEventDef(attackDoneEvent);
    savefile->ReadEventDef(altAttackEvent);
    savefile->ReadEventDef(altAttackDoneEvent);
    savefile->ReadBool(noDamage);
}
