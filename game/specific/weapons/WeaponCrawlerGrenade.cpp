// The crawler grenade weapon's blood spray and its alternate mode in snapshots.

#include "game/specific/weapons/WeaponCrawlerGrenade.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/specific/entity/FxInfo.h"

namespace {
const zkEventDef EV_wqWeaponCrawlerGrenade_SpawnBloodSpray("spawnBloodSpray");
}  // namespace

ZK_CLASS_DECLARATION(wqWeapon, wqWeaponCrawlerGrenade)
    ZK_EVENT(EV_wqWeaponCrawlerGrenade_SpawnBloodSpray, wqWeaponCrawlerGrenade::Event_SpawnBloodSpray)
ZK_END_CLASS

void wqWeaponCrawlerGrenade::Event_SpawnBloodSpray() {
    // Without the weapon's dictionary there are no fx or joint keys to look up, so the event does
    // nothing.
    if (weaponDict == nullptr) {
        return;
    }
    wqFxInfo info;
    info.SetUseWeaponDepthHack(true);
    // The mode is read when the event runs, so a spray after a mode switch uses the new joints.
    SpawnFxOnJointsFromKeys(weaponDict, "fx_blood", IsAltMode() ? "joint_AltBloodFx" : "joint_bloodFx", &info,
                            nullptr, true);
}

void wqWeaponCrawlerGrenade::WriteToSnapshot(zkBitMsgDelta& msg) const {
    wqWeapon::WriteToSnapshot(msg);
    // One bit follows the base weapon's fields; ReadFromSnapshot must take them in the same order,
    // or later reads would be shifted.
    msg.WriteBits(IsAltMode() ? 1 : 0, 1);
}

void wqWeaponCrawlerGrenade::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqWeapon::ReadFromSnapshot(msg);
    SetScriptFlag(WEAPON_ALTMODE, msg.ReadBits(1) != 0);
}
