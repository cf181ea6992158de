// The game player's class record and event table, and the handlers of its
// script and timed events.

#include "baselib/math/Math.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"

// Ties script and timer events to the player's handlers: each row pairs an event definition with
// the method that runs when the event is delivered. The recharge and difficulty events are timed
// and first posted by Spawn and SpawnToPoint, in single-player games only. The handlers below
// mostly pass a script's request on to the physics, the inventory or the spirit power, and queries
// answer through zkThread's return calls. Switches take an int, with anything but zero meaning on.
ZK_CLASS_DECLARATION(zkPlayer, wqPlayer)
    ZK_EVENT(EV_Player_PlayWeaponAnim, wqPlayer::Event_PlayWeaponAnim)
    ZK_EVENT(EV_Player_RechargeHealth, wqPlayer::Event_RechargeHealth)
    ZK_EVENT(EV_Player_RechargeRifleAmmo, wqPlayer::Event_RechargeRifleAmmo)
    ZK_EVENT(EV_Player_Cinematic, wqPlayer::Event_Cinematic)
    ZK_EVENT(EV_Player_DialogStart, wqPlayer::Event_DialogStart)
    ZK_EVENT(EV_Player_DialogStop, wqPlayer::Event_DialogStop)
    ZK_EVENT(EV_Player_RidoTunnelMode, wqPlayer::Event_RidoTunnelMode)
    ZK_EVENT(EV_Player_DrainSpiritPower, wqPlayer::Event_DrainSpiritPower)
    ZK_EVENT(EV_Player_SpawnDeathWraith, wqPlayer::Event_SpawnDeathWraith)
    ZK_EVENT(EV_Player_PrepareToResurrect, wqPlayer::Event_PrepareToResurrect)
    ZK_EVENT(EV_Player_ResurrectScreenFade, wqPlayer::Event_ResurrectScreenFade)
    ZK_EVENT(EV_Player_Resurrect, wqPlayer::Event_Resurrect)
    ZK_EVENT(EV_Player_EnterDeathWorld, wqPlayer::Event_EnterDeathWorld)
    ZK_EVENT(EV_Player_PrepareForDeathWorld, wqPlayer::Event_PrepareForDeathWorld)
    ZK_EVENT(EV_Player_AdjustSpiritPowerDeathWalk, wqPlayer::Event_AdjustSpiritPowerDeathWalk)
    ZK_EVENT(EV_Player_ShouldRemainAlignedToAxial, wqPlayer::Event_ShouldRemainAlignedToAxial)
    ZK_EVENT(EV_Player_OrientToGravity, wqPlayer::Event_OrientToGravity)
    ZK_EVENT(EV_ResetGravity, wqPlayer::Event_ResetGravity)
    ZK_EVENT(EV_Player_SetOverlayMaterial, wqPlayer::Event_SetOverlayMaterial)
    ZK_EVENT(EV_Player_SetOverlayTime, wqPlayer::Event_SetOverlayTime)
    ZK_EVENT(EV_Player_SetOverlayColor, wqPlayer::Event_SetOverlayColor)
    ZK_EVENT(EV_Player_DDAHeartBeat, wqPlayer::Event_DDAHeartBeat)
    ZK_EVENT(EV_Player_StartHudTranslation, wqPlayer::Event_StartHudTranslation)
    ZK_EVENT(EV_Player_Unfreeze, wqPlayer::Event_Unfreeze)
    ZK_EVENT(EV_Player_GetSpiritPower, wqPlayer::Event_GetSpiritPowerThunk)
    ZK_EVENT(EV_Player_SetSpiritPower, wqPlayer::Event_SetSpiritPowerThunk)
    ZK_EVENT(EV_Player_OnGround, wqPlayer::Event_OnGround)
    ZK_EVENT(EV_Player_LockWeapon, wqPlayer::Event_LockWeapon)
    ZK_EVENT(EV_Player_UnlockWeapon, wqPlayer::Event_UnlockWeapon)
    ZK_EVENT(EV_Player_SetPrivateCameraView, wqPlayer::Event_SetPrivateCameraView)
    ZK_EVENT(EV_Player_SetCinematicFOV, wqPlayer::Event_SetCinematicFOV)
    ZK_EVENT(EV_Player_StopSpiritWalk, wqPlayer::Event_StopSpiritWalk)
    ZK_EVENT(EV_Player_DamagePlayer, wqPlayer::Event_DamagePlayer)
    ZK_EVENT(EV_Player_GetSpiritProxy, wqPlayer::Event_GetSpiritProxy)
    ZK_EVENT(EV_Player_IsSpiritWalking, wqPlayer::Event_IsSpiritWalking)
    ZK_EVENT(EV_Player_IsDeathWalking, wqPlayer::Event_IsDeathWalking)
    ZK_EVENT(EV_Player_GetDDAValue, wqPlayer::Event_GetDDAValue)
    ZK_EVENT(EV_Player_AllowLighter, wqPlayer::Event_AllowLighter)
    ZK_EVENT(EV_Player_DisableSpirit, wqPlayer::Event_DisableSpirit)
    ZK_EVENT(EV_Player_EnableSpirit, wqPlayer::Event_EnableSpirit)
    ZK_EVENT(EV_Player_UpdateDDA, wqPlayer::Event_UpdateDDA)
    ZK_EVENT(EV_Player_AllowDamage, wqPlayer::Event_AllowDamage)
    ZK_EVENT(EV_Player_IgnoreDamage, wqPlayer::Event_IgnoreDamage)
    ZK_EVENT(EV_Player_RespawnCleanup, wqPlayer::Event_RespawnCleanup)
    ZK_EVENT(EV_Player_ReturnToWeapon, wqPlayer::Event_ReturnToWeapon)
    ZK_EVENT(EV_Player_CanAnimateTorso, wqPlayer::Event_CanAnimateTorso)
ZK_END_CLASS

void wqPlayer::Event_RidoTunnelMode(int on) { tunnelMode = on != 0; }

// Scripts have no bool to pass, so any value other than zero, -1 included, sets the flag.
void wqPlayer::Event_ShouldRemainAlignedToAxial(int keep) { physicsObj.SetAuxFlag(keep != 0); }

void wqPlayer::Event_OrientToGravity(int on) { physicsObj.SetReorientEnabled(on != 0); }

// The event table points at this forwarder; the work is in Event_GetSpiritPower, so a change to
// the answer belongs there.
void wqPlayer::Event_GetSpiritPowerThunk() { Event_GetSpiritPower(); }

// The amount is passed on as a float. Event_SetSpiritPower makes it an int and SetSpiritPower
// applies the cap.
void wqPlayer::Event_SetSpiritPowerThunk(float amount) { Event_SetSpiritPower(amount); }

// The count is an int but goes back as a float. A script gets 0 when the ammunition table has no
// spirit power.
void wqPlayer::Event_GetSpiritPower() { zkThread::ReturnFloat(static_cast<float>(GetSpiritPower())); }

// A script's value may lie outside the int range; it is held inside it before the cap.
void wqPlayer::Event_SetSpiritPower(float amount) { SetSpiritPower(TruncateToInt(amount)); }

// Answers with a float of 1 or 0, unlike the two walk queries below, which return an int.
void wqPlayer::Event_OnGround() { zkThread::ReturnFloat(physicsObj.HasGroundContacts() ? 1.0f : 0.0f); }

// The handle is looked up at each call, so a proxy removed in the meantime is not returned from a
// stale pointer. The result can be null and is passed on as it is.
void wqPlayer::Event_GetSpiritProxy() { zkThread::ReturnEntity(gameLocal.EntityForHandle(spiritProxy)); }

void wqPlayer::Event_IsSpiritWalking() { zkThread::ReturnInt(IsSpiritWalking() ? 1 : 0); }

void wqPlayer::Event_IsDeathWalking() { zkThread::ReturnInt(IsDeathWalking() ? 1 : 0); }

// Allowing only sets the requirement bit and does not light anything. Forbidding also puts out a
// lighter that is burning.
void wqPlayer::Event_AllowLighter(int allow) {
    if (allow != 0) {
        inventory.requirementFlags |= wqInventory::REQUIRES_LIGHTER;
        return;
    }
    // The complement is computed as an int, so the cast brings it back to the eight bits of the
    // flags. For a bit of 0x04 the mask would be 0xFB, which clears that bit and keeps the other
    // seven.
    inventory.requirementFlags &= static_cast<uint8_t>(~wqInventory::REQUIRES_LIGHTER);
    LighterOff();
}
