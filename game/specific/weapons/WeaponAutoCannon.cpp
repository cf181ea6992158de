// The autocannon: heat, steam vents, the network overheat and the spark
// between the view model's spark joints.

#include "game/specific/weapons/WeaponAutoCannon.h"

#include <algorithm>
#include <cstring>

#include "baselib/math/Random.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/BeamSystem.h"
#include "ui/UserInterface.h"

namespace {
// The events with names in angle brackets are raised from this file's own code: one makes the
// spark, and two receive the gas effects once they are spawned.
const zkEventDef EV_wqWeaponAutoCannon_AdjustHeat("adjustHeat", "f");
const zkEventDef EV_wqWeaponAutoCannon_GetHeatLevel("getHeatLevel", nullptr, 'f');
const zkEventDef EV_wqWeaponAutoCannon_SpawnRearGasFx("spawnRearGasFX");
const zkEventDef EV_wqWeaponAutoCannon_SpawnSparkLocal("<spawnSparkLocal>", "s");
const zkEventDef EV_wqWeaponAutoCannon_AssignLeftRearFx("<assignLeftRearFx>", "e");
const zkEventDef EV_wqWeaponAutoCannon_AssignRightRearFx("<assignRightRearFx>", "e");
const zkEventDef EV_wqWeaponAutoCannon_OverHeatNetEvent("overHeatNetEvent");

// One of the values of the keys with the prefix, picked with the game's shared generator.
zkStr PickPrefixed(const zkDict& dict, const char* prefix) {
    // The generator starts from the game's shared seed and the new seed is written back below.
    // Without that step, the left and right vents would pick from the same seed each time.
    zkRandom random(static_cast<int>(gameLocal.random));
    zkStr value = dict.CollectPrefixedValues(prefix, random, "");
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    return value;
}

// A handle that leads to no entity is ignored, so callers need not test for 0. The entity itself
// goes when the posted event is served.
void RemoveLater(int handle) {
    if (zkEntity* ent = gameLocal.EntityForHandle(handle); ent != nullptr) {
        ent->PostEventMS(&EV_Remove, 0);
    }
}
}  // namespace

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponAutoCannon)
    ZK_EVENT(EV_wqWeaponAutoCannon_AdjustHeat, wqWeaponAutoCannon::Event_AdjustHeat)
    ZK_EVENT(EV_wqWeaponAutoCannon_GetHeatLevel, wqWeaponAutoCannon::Event_GetHeatLevel)
    ZK_EVENT(EV_wqWeaponAutoCannon_SpawnRearGasFx, wqWeaponAutoCannon::Event_SpawnRearGasFx)
    ZK_EVENT(EV_wqWeaponAutoCannon_SpawnSparkLocal, wqWeaponAutoCannon::Event_SpawnSparkLocal)
    ZK_EVENT(EV_wqWeaponAutoCannon_AssignLeftRearFx, wqWeaponAutoCannon::Event_AssignLeftRearFx)
    ZK_EVENT(EV_wqWeaponAutoCannon_AssignRightRearFx, wqWeaponAutoCannon::Event_AssignRightRearFx)
    ZK_EVENT(EV_wqWeaponAutoCannon_OverHeatNetEvent, wqWeaponAutoCannon::Event_OverHeatNetEvent)
ZK_END_CLASS

wqWeaponAutoCannon::~wqWeaponAutoCannon() {
    // The beam and the gas effects are entities of their own, so they would outlive the cannon if
    // they were not removed here.
    RemoveLater(sparkBeam);
    RemoveLater(leftRearFx);
    RemoveLater(rightRearFx);
    sparkBeam = leftRearFx = rightRearFx = 0;
}

void wqWeaponAutoCannon::Spawn() {
    BecomeActive(THINK_TICKER);
    sparkBeam = leftRearFx = rightRearFx = 0;
}

// The values carry no names in the save, so Restore must read them in exactly this order. A new
// field has to be added at the same place in both methods.
void wqWeaponAutoCannon::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(heat);
    savefile->WriteFloat(sparkGapSize);
    savefile->WriteInt(sparkBeam);
    savefile->WriteInt(sparkJointLeft.view);
    savefile->WriteInt(sparkJointLeft.world);
    savefile->WriteInt(sparkJointRight.view);
    savefile->WriteInt(sparkJointRight.world);
    savefile->WriteInt(leftRearFx);
    savefile->WriteInt(rightRearFx);
}

// The beam and effects come back as handles and are looked up when used. sparkGapSize is saved
// because it is set only when the spark is spawned.
void wqWeaponAutoCannon::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(heat);
    savefile->ReadFloat(sparkGapSize);
    savefile->ReadInt(sparkBeam);
    savefile->ReadInt(sparkJointLeft.view);
    savefile->ReadInt(sparkJointLeft.world);
    savefile->ReadInt(sparkJointRight.view);
    savefile->ReadInt(sparkJointRight.world);
    savefile->ReadInt(leftRearFx);
    savefile->ReadInt(rightRearFx);
}

wqBeamSystem* wqWeaponAutoCannon::GetSparkBeam() const {
    // The type is tested because the handle is just a number, for instance one read from a save.
    // Callers treat null as having no spark.
    zkEntity* ent = gameLocal.EntityForHandle(sparkBeam);
    return ent != nullptr && ent->IsType(wqBeamSystem::Type) ? static_cast<wqBeamSystem*>(ent) : nullptr;
}

zkEntity* wqWeaponAutoCannon::GetRearFx(bool left) const {
    return gameLocal.EntityForHandle(left ? leftRearFx : rightRearFx);
}

// Answers false without an owner, so a cannon nobody holds shows no spark and vents no gas.
bool wqWeaponAutoCannon::ShowsGun() const {
    const wqPlayer* player = GetOwner();
    return player != nullptr && player->GetShowWeaponViewModel();
}

float wqWeaponAutoCannon::HeatThreshold() const {
    const float threshold = weaponDict != nullptr ? weaponDict->GetFloat("heatThreshold", "0") : 0.0f;
    // The limit is kept in the same 0 to 1 range as the heat. A missing key gives 0, so the
    // slightest heat is enough to vent; a key of 1.5 becomes 1, which heat capped at 1 cannot
    // exceed.
    return std::clamp(threshold, 0.0f, 1.0f);
}

void wqWeaponAutoCannon::ParseDef(const char* declName) {
    // The base set-up comes first because it fills weaponDict, which the joints and the beam are
    // read from.
    wqWeapon::ParseDef(declName);
    // Each set-up starts with a cold cannon, and the material parameter is set along with the
    // value so the two agree.
    heat = 0.0f;
    SetShaderParm(SHADER_PARM_HEAT, 0.0f);
    if (weaponDict == nullptr) {
        return;
    }
    GetJointHandles(weaponDict->GetString("joint_sparkL"), sparkJointLeft);
    GetJointHandles(weaponDict->GetString("joint_sparkR"), sparkJointRight);
    // The spark is only drawn in the wielder's own view, so only the wielder's machine makes it.
    // A client drops the events posted to an entity the server owns, so there the spark is made at once.
    if (wqPlayer* player = GetOwner(); player != nullptr && player->IsLocalPlayer()) {
        if (gameLocal.isClient) {
            ProcessEvent(&EV_wqWeaponAutoCannon_SpawnSparkLocal, weaponDict->GetString("beam_spark"));
        } else {
            PostEventMS(&EV_wqWeaponAutoCannon_SpawnSparkLocal, 0, weaponDict->GetString("beam_spark"));
        }
    }
}

// ---- per frame ----

void wqWeaponAutoCannon::UpdateScript(bool visible) {
    if (wqBeamSystem* spark = GetSparkBeam(); spark != nullptr) {
        // The beam is switched each frame by what the view shows: it is off when the cannon is
        // hidden, the view model is turned off or the camera is in third person.
        spark->Activate(!IsHidden() && ShowsGun() && !pm_thirdPerson.GetBool());
    }
    wqWeapon::UpdateScript(visible);
}

void wqWeaponAutoCannon::Ticker() {
    wqBeamSystem* spark = GetSparkBeam();
    if (spark == nullptr) {
        return;
    }
    zkVec3 left;
    zkVec3 right;
    zkMat3 axis;
    // The last argument asks not to prefer the world model, since the spark belongs to the
    // wielder's own view.
    GetJointTransform(sparkJointLeft, left, axis, false);
    GetJointTransform(sparkJointRight, right, axis, false);
    // The spark jumps only while the joints are close. With a gap size of 4, a distance of 5 hides
    // it, while 3 or exactly 4 lets it show. The IsHidden tests make the beam and its material
    // parameter change only when the state changes.
    if ((left - right).Length() > sparkGapSize) {
        if (!spark->IsHidden()) {
            spark->Hide();
            SetShaderParm(SHADER_PARM_SPARK, 0.0f);
        }
    } else if (ShowsGun() && spark->IsHidden()) {
        spark->Show();
        SetShaderParm(SHADER_PARM_SPARK, 1.0f);
    }
    // The ends are moved even while the beam is hidden, so it appears in the right place when it
    // is shown again.
    spark->SetOrigin(left);
    spark->SetTargetLocation(right);
}

void wqWeaponAutoCannon::Hide() {
    if (wqBeamSystem* spark = GetSparkBeam(); spark != nullptr) {
        spark->Hide();
    }
    wqWeapon::Hide();
}

void wqWeaponAutoCannon::Show() {
    if (wqBeamSystem* spark = GetSparkBeam(); spark != nullptr) {
        // The beam is shown whatever the distance of the joints; the next Ticker hides it again if
        // they are too far apart.
        spark->Show();
    }
    wqWeapon::Show();
}

// Replaces the base ammo display with the temperature alone. A cannon without a gui, or a
// holstered one, sends nothing.
void wqWeaponAutoCannon::UpdateHudAmmo() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui != nullptr && status != WP_HOLSTERED) {
        gui->SetStateFloat("temperature", heat);
    }
}

// ---- script events ----

void wqWeaponAutoCannon::Event_AdjustHeat(float amount) {
    // A multiplayer client does not compute heat; its value arrives in ReadFromSnapshot.
    if (gameLocal.isMultiplayer && gameLocal.isClient) {
        return;
    }
    // The sum is held between 0 and 1: 0.95 plus 0.1 gives 1, and 0.05 minus 0.2 gives 0.
    heat = std::clamp(heat + amount, 0.0f, 1.0f);
    SetShaderParm(SHADER_PARM_HEAT, heat);
}

void wqWeaponAutoCannon::Event_GetHeatLevel() { zkThread::ReturnFloat(heat); }

void wqWeaponAutoCannon::Event_SpawnRearGasFx() {
    // The heat must be above the threshold. With a threshold of 0.5, a heat of 0.5 vents nothing
    // and 0.51 does.
    if (!ShowsGun() || pm_thirdPerson.GetBool() || heat <= HeatThreshold() || weaponDict == nullptr) {
        return;
    }
    // The earlier puffs must have finished before the next vent.
    if (GetRearFx(true) != nullptr || GetRearFx(false) != nullptr) {
        return;
    }
    wqFxInfo info;
    info.SetUseWeaponDepthHack(true);
    // Finished effects remove themselves. Their handles then lead to no entity, and that is what
    // lets the test above allow the next vent.
    info.SetRemoveWhenDone(true);
    const zkStr leftFx = PickPrefixed(*weaponDict, "fx_rearGas");
    // The new effect is not returned here; it is handed to the assign event, which stores its
    // handle for GetRearFx.
    SpawnFxAtJointSimple(leftFx.c_str(), weaponDict->GetString("joint_rearGasFxL"), &info,
                         &EV_wqWeaponAutoCannon_AssignLeftRearFx, false);
    const zkStr rightFx = PickPrefixed(*weaponDict, "fx_rearGas");
    SpawnFxAtJointSimple(rightFx.c_str(), weaponDict->GetString("joint_rearGasFxR"), &info,
                         &EV_wqWeaponAutoCannon_AssignRightRearFx, false);
    // The exact comparison with 1 works because the clamp in Event_AdjustHeat yields precisely 1
    // at full heat.
    StartSound(heat >= 1.0f ? "snd_overheat" : "snd_steam_vent", SOUND_CHANNEL_BODY, 0, false, nullptr);
}

void wqWeaponAutoCannon::Event_SpawnSparkLocal(const char* beamName) {
    // Without the key the gap is 0, and Ticker then shows the spark only while both joints are at
    // the same point.
    sparkGapSize = weaponDict != nullptr ? weaponDict->GetFloat("sparkGapSize", "0") : 0.0f;
    // A second set-up would otherwise leave two beams. The handle is zeroed before the spawn, so a
    // failed spawn leaves no handle to the old beam.
    RemoveLater(sparkBeam);
    sparkBeam = 0;
    wqBeamSystem* spark = wqBeamSystem::SpawnBeam(GetPhysics()->GetOrigin(), beamName, mat3Identity, true);
    if (spark == nullptr) {
        return;
    }
    sparkBeam = gameLocal.HandleOf(spark);
    // The beam is kept out of the network sync because the wielder's machine makes its own.
    spark->entityFlags.networkSync = false;
    spark->entityFlags.clientEvents = true;
    spark->SetNeverDormant(true);
    spark->GetRenderEntity()->weaponDepthRange = true;
    if (const wqPlayer* player = GetOwner(); player != nullptr) {
        // The beam gets the same view ID as the view model, the owner's entity number plus one, so
        // it is drawn in the same view.
        spark->GetRenderEntity()->surfaceOnlyInViewID = player->entityNumber + 1;
    }
}

void wqWeaponAutoCannon::Event_AssignLeftRearFx(zkEntity* fx) { leftRearFx = gameLocal.HandleOf(fx); }

void wqWeaponAutoCannon::Event_AssignRightRearFx(zkEntity* fx) { rightRearFx = gameLocal.HandleOf(fx); }

void wqWeaponAutoCannon::Event_OverHeatNetEvent() {
    // Only the side that is not a client announces the overheat; clients learn of it in
    // ClientReceiveEvent.
    if (gameLocal.isClient) {
        return;
    }
    ServerSendEvent(EVENT_OVERHEAT, nullptr, false, -1, -1, false);
}

// A cannon still waiting for its owner's first snapshot has no script yet: its overheat is dropped, since the
// set-up that follows raises the weapon afresh.
bool wqWeaponAutoCannon::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    if (event == EVENT_OVERHEAT) {
        if (scriptObject.HasObject()) {
            SetState("OverHeated", OVERHEAT_BLEND_FRAMES);
        }
        // The event counts as handled even when it was dropped, so it is not passed on to the base
        // class.
        return true;
    }
    return wqWeapon::ClientReceiveEvent(event, time, msg);
}

// ---- snapshots ----

void wqWeaponAutoCannon::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // The base part goes first, and ReadFromSnapshot reads in the same order. If either side
    // changed alone, the later fields would be read from the wrong bits.
    wqWeapon::WriteToSnapshot(msg);
    uint32_t bits = 0;
    // Copies the float's bit pattern instead of converting its value, so the heat arrives without
    // rounding. A heat of 1 travels as 0x3F800000, while a cast to int would turn 0.5 into 0.
    std::memcpy(&bits, &heat, sizeof(bits));
    msg.WriteBits(static_cast<int>(bits), 32);
}

void wqWeaponAutoCannon::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqWeapon::ReadFromSnapshot(msg);
    heat = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    // The material parameter is set here as well, because on a multiplayer client Event_AdjustHeat
    // returns before it gets that far.
    SetShaderParm(SHADER_PARM_HEAT, heat);
}
