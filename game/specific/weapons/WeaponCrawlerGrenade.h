#ifndef GAME_SPECIFIC_WEAPONS_WEAPONCRAWLERGRENADE_H
#define GAME_SPECIFIC_WEAPONS_WEAPONCRAWLERGRENADE_H

// The crawler grenade weapon: the view model squeezes a living grenade, and
// the script sprays its blood from the model's joints, from another set of
// joints in the alternate mode. The alternate mode travels in snapshots so
// every client bleeds from the same joints.

#include "game/specific/weapons/Weapon.h"

class wqWeaponCrawlerGrenade : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponCrawlerGrenade)

public:
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

protected:
    void Event_SpawnBloodSpray();
};

#endif
