/*
 * Spawning reads the turret's keys into members, caches its joints, hangs a beam entity on the gun
 * joint and swaps in its own physics object. Activation starts a scan that posts its own next run,
 * and this chain opens the gun when a target is found and closes it when none is left. gunState
 * decides what each event may do, while Think and Ticker handle turning, firing and lighting
 * between events. Other entities are held as handles and looked up again at each use, with null
 * expected. Save and Restore go through the same members in the same order.
 */
#include "game/specific/defences/MountedGun.h"

#include <algorithm>

#include "framework/DeclManager.h"
#include "game/actors/Actor.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/defences/DefenceKeys.h"
#include "game/specific/weapons/BeamSystem.h"
#include "renderer/material/Material.h"

// Scan, attack start and idle switch run as posted events, so a state change can stop a pending
// step with CancelEvents. A new delayed step needs an entry here and a cancel in the methods that
// leave its state.
ZK_CLASS_DECLARATION(wqAnimatedEntity, wqMountedGun)
    ZK_EVENT(EV_Activate, wqMountedGun::Event_Activate)
    ZK_EVENT(EV_Deactivate, wqMountedGun::Event_Deactivate)
    ZK_EVENT(EV_PostSpawn, wqMountedGun::Event_PostSpawn)
    ZK_EVENT(EV_WqScanForClosestTarget, wqMountedGun::Event_ScanForClosestTarget)
    ZK_EVENT(EV_WqStartAttack, wqMountedGun::Event_StartAttack)
    ZK_EVENT(EV_WqNextCycleAnim, wqMountedGun::Event_NextCycleAnim)
ZK_END_CLASS

namespace {

// The class is looked up by name when the gun settles after spawning. If no such class is
// registered, the gun simply stays where it was placed.
constexpr const char* TRACK_MOVER_CLASS = "wqTrackMover";
constexpr float HUB_PITCH_LIMIT = 90.0f;
constexpr float HUB_PITCH_RATE = 90.0f;
}  // namespace

wqMountedGun::wqMountedGun() = default;

// The beam is an entity of its own and would outlive the gun, so its removal is posted here.
// physicsObj is a member and is destroyed before the base class destructors run, so the entity's
// pointer to it has to be dropped first.
wqMountedGun::~wqMountedGun() {
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->PostEventMS(&EV_ImmediateRemove, 0);
    }
    FreeFlashLight();
    if (physics == &physicsObj) {
        SetPhysicsPointer(nullptr);
    }
}

// The order of the helpers matters: the beam is spawned at the gun joint, so SetUpJoints must have
// filled the joint records before SpawnAimingBeam reads them.
void wqMountedGun::Spawn() {
    entityFlags.takedamage = false;
    // Keys give times in seconds and the members hold milliseconds. This one is read as a whole
    // number, so a value of 2 becomes 2000 and fractions are not available, unlike the burst and
    // flash times below.
    deathwalkDelay = SecondsToMs(static_cast<float>(spawnArgs.GetInt("deathwalk_delay", "1")));
    burstInterval = static_cast<float>(SecondsToMs(spawnArgs.GetFloat("burstRateOfFire", "0")));
    // With the default of 0 the gun still fires: UpdateAttack counts the shot first and compares
    // afterwards, so each burst is a single shot followed by a reload.
    shotsPerBurst = spawnArgs.GetInt("shotsPerBurst", "0");
    // FindClosestEnemy starts from this range squared, so leaving the key out gives a limit of 0
    // and the scan finds no one at a distance.
    firingRange = spawnArgs.GetFloat("firingRange", "0");
    flashDuration = SecondsToMs(spawnArgs.GetFloat("flashTime", "0"));
    shotsFired = 0;
    nextFireTime = 0;
    ReadProjectileDef();
    SetUpFlashLight();
    SetUpJoints();
    SpawnAimingBeam();
    SetUpPhysics();

    lastAngles = zkAngles(0.0f, 0.0f, 0.0f);
    // Only pitch has a range here, from -90 to 90 degrees. Yaw and roll get zero limits and rates
    // because SetGunAngles turns the whole body for yaw.
    hubController.Init(this, spawnArgs.GetString("bone_Hub"), zkAngles(-HUB_PITCH_LIMIT, 0.0f, 0.0f),
                       zkAngles(HUB_PITCH_LIMIT, 0.0f, 0.0f), zkAngles(HUB_PITCH_RATE, 0.0f, 0.0f),
                       zkAngles(1.0f, 0.0f, 0.0f));

    bodyChannel = GetChannelByName("body");
    barrelChannel = GetChannelByName("barrel");
    CycleChannelAnim(bodyChannel, "idle", 0);
    // TurnTowardsEnemy tests visibility from this stored area, and a negative area keeps the gun
    // from turning at all.
    pvsArea = gameLocal.pvs.GetPVSArea(GetPhysics()->GetOrigin());
    // Posted rather than called, because the entity that "target" names may not have spawned yet.
    PostEventMS(&EV_PostSpawn, 0);
    gunState = GUN_CLOSED;
    team = spawnArgs.GetInt("team", "1");
    CycleChannelAnim(0, "idle_close", 0);
}

// Run at spawn and again from Restore: the dictionary pointer is not written to the save, so it is
// found again by the name in the spawn key.
void wqMountedGun::ReadProjectileDef() {
    const char* name = spawnArgs.GetString("def_projectile");
    projectileDef = gameLocal.FindEntityDefDict(name, false);
    if (projectileDef == nullptr) {
        gameLocal.Error("Unknown def_projectile:  %s\n", name);
    }
}

void wqMountedGun::SetUpFlashLight() {
    flashLight = renderLightParms_t{};
    flashLight.axis = mat3Identity;
    // Offsetting by the entity number gives each turret its own light number, so entity 12 gets
    // 512.
    flashLight.lightNumber = entityNumber + FLASH_LIGHT_NUMBER_OFFSET;
    flashLight.lightMaterial = declManager->FindMaterial(spawnArgs.GetString("mtr_flashShader"), false);
    flashLight.pointShape = true;
    flashLight.radiusExtents = defenceKeys::Vector(spawnArgs, "flashSize", "0 0 0");
    const zkVec3 colour = defenceKeys::Vector(spawnArgs, "flashColor", "0 0 0");
    flashLight.materialParms[0] = colour.x;
    flashLight.materialParms[1] = colour.y;
    flashLight.materialParms[2] = colour.z;
    flashLight.materialParms[3] = 1.0f;
    // A handle of -1 means the render world holds no light for this gun. PresentFlashLight adds
    // one on the first shot and FreeFlashLight returns to -1.
    flashHandle = -1;
    flashEndTime = gameLocal.time;
}

void wqMountedGun::SetUpJoints() {
    joints[JOINT_HUB].name = spawnArgs.GetString("bone_Hub");
    joints[JOINT_GUN].name = spawnArgs.GetString("bone_Gun");
    joints[JOINT_ORIGIN].name = spawnArgs.GetString("bone_Origin");
    for (jointRecord_t& record : joints) {
        // A slot without a bone name gets -1. That holds for the spare slot, which is never named
        // here, and UpdateJointTransforms then leaves its origin and axis at their defaults.
        record.handle = record.name.Length() > 0 ? animator.GetJointHandle(record.name.c_str()) : -1;
    }
    UpdateJointTransforms();
}

// Aiming, firing, the flash and the beam read these cached transforms instead of asking the
// animator, so they are only as fresh as the last call. Ticker refreshes them after it has moved
// the hub.
void wqMountedGun::UpdateJointTransforms() {
    for (jointRecord_t& record : joints) {
        if (record.handle != -1) {
            GetJointWorldTransform(record.handle, record.origin, record.axis);
        }
    }
}

void wqMountedGun::SpawnAimingBeam() {
    const jointRecord_t& gun = joints[JOINT_GUN];
    wqBeamSystem* beamEnt = wqBeamSystem::SpawnBeam(gun.origin, spawnArgs.GetString("beam"), gun.axis, false);
    beam = gameLocal.GetSpawnId(beamEnt);
    if (beamEnt == nullptr) {
        return;
    }
    beamEnt->MoveToJointWeighted(this, gun.name.c_str(), zkVec3(1.0f, 1.0f, 1.0f));
    // Binding makes the beam's start follow the gun joint. It begins switched off and is turned on
    // when a scan first finds a target.
    beamEnt->BindToJoint(this, gun.name.c_str(), false);
    beamEnt->Activate(false);
}

// Everything is copied from the physics object in use at spawn, so SetPhysics must come last. The
// clip model is duplicated rather than handed over, which keeps the two physics objects from
// sharing one.
void wqMountedGun::SetUpPhysics() {
    zkPhysics* current = GetPhysics();
    physicsObj.SetSelf(this);
    physicsObj.SetClipModel(current->GetClipModel() != nullptr ? new zkClipModel(current->GetClipModel()) : nullptr,
                            1.0f);
    physicsObj.SetContents(CONTENTS_SOLID);
    physicsObj.SetClipMask(current->GetClipMask());
    physicsObj.SetOrigin(current->GetOrigin());
    physicsObj.SetAxis(current->GetAxis());
    SetPhysics(&physicsObj);
}

// --- anims ---

// A model without the "body" or "barrel" channel leaves that channel at -1: its anims are skipped rather
// than ending the game.
void wqMountedGun::PlayChannelAnim(int channel, const char* name, int blend) {
    if (channel < 0) {
        return;
    }
    const int anim = animator.GetAnim(name);
    animator.Clear(channel, gameLocal.time, blend);
    animator.PlayAnim(channel, anim, gameLocal.time, blend);
    const int length = animator.AnimLength(anim);
    // The end time is brought forward by the blend when that is shorter than the anim. An 800 ms
    // anim started at 5000 with a blend of 200 ends at 5600; with a blend of 1000 it ends at 5800.
    animEndTime = gameLocal.time + (blend < length ? length - blend : length);
}

void wqMountedGun::CycleChannelAnim(int channel, const char* name, int blend) {
    if (channel < 0) {
        return;
    }
    animator.Clear(channel, gameLocal.time, blend);
    animator.CycleAnim(channel, animator.GetAnim(name), gameLocal.time, blend);
    // A cycle has no end, which 0 stands for.
    animEndTime = 0;
}

void wqMountedGun::PlayOpenOrClose(const char* anim, const char* idle) {
    PlayChannelAnim(0, anim, 0);
    // PlayChannelAnim has just set animEndTime, so the difference is the length of the anim and
    // the idle cycle takes over as it finishes.
    PostEventMS(&EV_WqNextCycleAnim, animEndTime - gameLocal.time, 0, idle);
}

void wqMountedGun::Event_NextCycleAnim(int channel, const char* animName) { CycleChannelAnim(channel, animName, 0); }

// --- events ---

void wqMountedGun::Event_Activate(zkEntity* /*activator*/) {
    // Only a closed gun reacts. Each scan posts the next one, so a second activation would
    // otherwise leave two scan chains running side by side; a dead gun is also turned away here.
    if (gunState != GUN_CLOSED) {
        return;
    }
    // The state is set before the scan is called, because the scan opens the gun only when it
    // finds it in GUN_SCANNING.
    gunState = GUN_SCANNING;
    BecomeActive(THINK_GENERAL | THINK_TICKER);
    Event_ScanForClosestTarget();
}

void wqMountedGun::Event_Deactivate() {
    if (gunState == GUN_DEAD) {
        return;
    }
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr && beamEnt->IsActivated()) {
        beamEnt->Activate(false);
    }
    DeactivateTrackMover();
    // Cancelling the posted scan breaks the chain for good, until Event_Activate starts another.
    // The think flags are left alone: Think does nothing in GUN_CLOSED, while Ticker can still
    // settle the hub and free the flash light.
    CancelEvents(&EV_WqScanForClosestTarget);
    CancelEvents(&EV_WqStartAttack);
    entityFlags.takedamage = false;
    gunState = GUN_CLOSED;
    StopSound(0, false);
    PlayOpenOrClose("close", "idle_close");
}

void wqMountedGun::DeactivateTrackMover() {
    if (zkEntity* mover = GetTrackMover(); mover != nullptr) {
        mover->ProcessEvent(&EV_Deactivate);
    }
}

void wqMountedGun::Event_PostSpawn() {
    zkEntity* target = gameLocal.FindEntity(spawnArgs.GetString("target"));
    trackMover = gameLocal.GetSpawnId(target);
    const zkTypeRecord* moverType = zkClass::GetClass(TRACK_MOVER_CLASS);
    // Only a track mover carries the gun. It is placed on the mover's origin before binding so
    // that it rides there and not at its old distance.
    if (target != nullptr && moverType != nullptr && target->IsType(*moverType)) {
        SetOrigin(target->GetPhysics()->GetOrigin());
        Bind(target, false);
    }
    // Brings the stored angles into line with the placed facing. A gun facing yaw 90 differs from
    // the zeroed lastAngles and is applied; one at zero already matches and is skipped.
    SetGunAngles(GetPhysics()->GetAxis().ToAngles());
}

// Scanning goes on during attack and reload, so the enemy can change to a nearer one in mid-burst
// without the gun reopening. When no candidate is left, an open gun closes. Damage is accepted
// only from the opening until the next close.
void wqMountedGun::Event_ScanForClosestTarget() {
    zkActor* candidate = FindClosestEnemy();
    if (candidate != nullptr) {
        enemy = gameLocal.GetSpawnId(candidate);
        if (gunState == GUN_SCANNING) {
            SwitchBeam(true);
            StartPreAttack();
            entityFlags.takedamage = true;
            PlayOpenOrClose("open", "idle_open");
        }
    } else {
        enemy = 0;
        if (gunState != GUN_SCANNING) {
            CloseUp();
        }
    }
    // A scan posted for now would run again within this frame's event service, without end.
    const int period = SecondsToMs(spawnArgs.GetFloat("scanPeriod", "0"));
    PostEventMS(&EV_WqScanForClosestTarget, std::max(period, USERCMD_MSEC));
}

// Nothing left to shoot: the turret closes and goes back to scanning.
void wqMountedGun::CloseUp() {
    // Unlike Event_Deactivate, this leaves the scan chain running and the state at GUN_SCANNING,
    // so the gun opens again as soon as a later scan finds someone.
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr && beamEnt->IsActivated()) {
        beamEnt->Activate(false);
        beamEnt->SetShaderParm(7, 0.0f);
    }
    CancelEvents(&EV_WqStartAttack);
    entityFlags.takedamage = false;
    gunState = GUN_SCANNING;
    StopSound(0, false);
    PlayOpenOrClose("close", "idle_close");
}

// Reached from a scan that opens the gun and from Think when a reload is over. The gun turns but
// holds fire until the posted event arrives, 200 ms later with the default delay.
void wqMountedGun::StartPreAttack() {
    gunState = GUN_PRE_ATTACK;
    SetBeamParm7(1.0f);
    StartSound("snd_preattack", 0, 0, false, nullptr);
    PostEventSec(&EV_WqStartAttack, spawnArgs.GetFloat("attackDelay", "0.2"));
}

// The state is set without a check, so whatever leaves the pre-attack state early must cancel this
// event first, as closing, deactivating and dying do. Otherwise a closed gun would begin to
// attack.
void wqMountedGun::Event_StartAttack() { gunState = GUN_ATTACKING; }

void wqMountedGun::SwitchBeam(bool on) {
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr && beamEnt->IsActivated() != on) {
        beamEnt->Activate(on);
    }
}

// StartPreAttack sets the parameter to 1 and the end of a burst sets it back to 0, while the beam
// itself stays activated through the reload.
void wqMountedGun::SetBeamParm7(float value) {
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->SetShaderParm(7, value);
    }
}

// The beam is a separate entity and has to be hidden along with the gun. AimBeam leaves a hidden
// beam alone.
void wqMountedGun::Hide() {
    wqAnimatedEntity::Hide();
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->Hide();
    }
}

void wqMountedGun::Show() {
    wqAnimatedEntity::Show();
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->Show();
    }
}

void wqMountedGun::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                          int /*location*/) {
    // A second fatal hit must not repeat the effects, the debris or the firing of targets.
    if (gunState == GUN_DEAD) {
        return;
    }
    BecomeInactive(THINK_GENERAL | THINK_TICKER);
    CancelEvents(&EV_WqScanForClosestTarget);
    CancelEvents(&EV_WqStartAttack);
    CancelEvents(&EV_WqNextCycleAnim);
    wqFxInfo info;
    info.SetNormal(-GetPhysics()->GetAxis()[2]);
    info.SetRemoveWhenDone(true);
    SpawnFxFromKey("fx_detonate", joints[JOINT_HUB].origin, GetPhysics()->GetAxis(), &info, nullptr);
    if (const char* debris = spawnArgs.GetString("def_debrisspawner"); debris[0] != '\0') {
        wqUtils::SpawnDebrisMass(debris, this, -1);
    }
    if (wqBeamSystem* beamEnt = GetBeam(); beamEnt != nullptr) {
        beamEnt->Activate(false);
        beamEnt->PostEventMS(&EV_ImmediateRemove, 0);
    }
    // With the handle cleared, the destructor finds no beam and does not post a second removal.
    beam = 0;
    // Ticker normally frees an expired flash, but thinking has just been stopped, so a flash still
    // showing would stay lit.
    FreeFlashLight();
    DeactivateTrackMover();
    // The wreck model loses its contents and takes no more damage. Without the key the gun keeps
    // its model, contents and damage flag, and the GUN_DEAD test above absorbs further kills.
    if (const char* broken = spawnArgs.GetString("model_killed"); broken[0] != '\0') {
        SetModel(broken);
        UpdateVisuals();
        GetPhysics()->SetContents(0);
        entityFlags.takedamage = false;
    }
    RemoveBinds();
    // Stopping comes before starting: both calls use channel 0, and the other order would cut off
    // the death sound.
    StopSound(0, false);
    StartSound("snd_die", 0, 0, false, nullptr);
    ActivateTargets(attacker);
    gunState = GUN_DEAD;
}

zkEntity* wqMountedGun::GetEnemy() const { return gameLocal.EntityForHandle(enemy); }

zkEntity* wqMountedGun::GetTrackMover() const { return gameLocal.EntityForHandle(trackMover); }

// The cast is made only after the type test, so a handle that resolves to some other kind of
// entity gives null. Callers check for null before each use.
wqBeamSystem* wqMountedGun::GetBeam() const {
    zkEntity* ent = gameLocal.EntityForHandle(beam);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

// --- save games ---

void wqMountedGun::Save(zkSaveGame* savefile) const {
    // Values carry no names in the stream, so Restore must read the same types in the same order.
    // A member added here needs its counterpart at the same place there. The joint records are
    // written without a count, so changing NUM_JOINTS changes the layout too.
    savefile->WriteInt(team);
    savefile->WriteInt(gunState);
    hubController.Save(savefile);
    savefile->WriteInt(trackMover);
    savefile->WriteInt(beam);
    for (const jointRecord_t& record : joints) {
        savefile->WriteString(record.name.c_str());
        savefile->WriteInt(record.handle);
        savefile->WriteVec3(record.origin);
        savefile->WriteMat3(record.axis);
    }
    savefile->WriteInt(enemy);
    savefile->WriteFloat(reserved);
    savefile->WriteFloat(firingRange);
    savefile->WriteInt(nextFireTime);
    savefile->WriteFloat(burstInterval);
    savefile->WriteInt(shotsPerBurst);
    savefile->WriteInt(shotsFired);
    savefile->WriteRenderLight(flashLight);
    savefile->WriteInt(flashEndTime);
    savefile->WriteInt(flashDuration);
    savefile->WriteAngles(hubAngles);
    savefile->WriteAngles(lastAngles);
    savefile->WriteEmbeddedObject(physicsObj);
    savefile->WriteInt(animEndTime);
    savefile->WriteInt(pvsArea);
    savefile->WriteInt(bodyChannel);
    savefile->WriteInt(barrelChannel);
    savefile->WriteFloat(yawVelocity);
    savefile->WriteInt(deathwalkDelay);
}

void wqMountedGun::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(team);
    savefile->ReadInt(gunState);
    hubController.Restore(savefile);
    savefile->ReadInt(trackMover);
    savefile->ReadInt(beam);
    for (jointRecord_t& record : joints) {
        savefile->ReadString(record.name);
        savefile->ReadInt(record.handle);
        savefile->ReadVec3(record.origin);
        savefile->ReadMat3(record.axis);
    }
    savefile->ReadInt(enemy);
    savefile->ReadFloat(reserved);
    savefile->ReadFloat(firingRange);
    savefile->ReadInt(nextFireTime);
    savefile->ReadFloat(burstInterval);
    savefile->ReadInt(shotsPerBurst);
    savefile->ReadInt(shotsFired);
    savefile->ReadRenderLight(flashLight);
    savefile->ReadInt(flashEndTime);
    savefile->ReadInt(flashDuration);
    savefile->ReadAngles(hubAngles);
    savefile->ReadAngles(lastAngles);
    savefile->ReadEmbeddedObject(physicsObj);
    savefile->ReadInt(animEndTime);
    savefile->ReadInt(pvsArea);
    savefile->ReadInt(bodyChannel);
    savefile->ReadInt(barrelChannel);
    savefile->ReadFloat(yawVelocity);
    savefile->ReadInt(deathwalkDelay);
    ReadProjectileDef();
    // The saved physics and think flags hold whether the gun was moving; installing the physics through
    // SetPhysics would wake a gun that was at rest when saved.
    SetPhysicsPointer(&physicsObj);
    // A light handle belongs to the render world of the session that made it. Starting from -1
    // means a flash that was showing when saved is not brought back, and the next shot adds a new
    // light.
    flashHandle = -1;
}
