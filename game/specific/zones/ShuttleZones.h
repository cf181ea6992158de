#ifndef GAME_SPECIFIC_ZONES_SHUTTLEZONES_H
#define GAME_SPECIFIC_ZONES_SHUTTLEZONES_H

// Zones that only shuttles notice: the recharge zone refills health and power
// every frame, the disconnect zone keeps the tractor beam off while a shuttle
// is inside, and the slingshot speeds shuttles along their forward axis and
// shows their pilots a speed overlay.

#include "game/specific/zones/Zone.h"

class wqShuttleRecharge : public wqZone {
    ZK_CLASS_PROTOTYPE(wqShuttleRecharge)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void EntityInside(zkEntity* entity) override;
    bool AcceptsEntity(zkEntity* entity) override;

    int GetAmountHealth() const { return amountHealth; }
    int GetAmountPower() const { return amountPower; }

private:
    int amountHealth = 0;
    int amountPower = 0;
};

class wqShuttleDisconnect : public wqZone {
    ZK_CLASS_PROTOTYPE(wqShuttleDisconnect)

public:
    void EntityEntered(zkEntity* entity) override;
    void EntityLeft(zkEntity* entity) override;
    bool AcceptsEntity(zkEntity* entity) override;
};

class wqShuttleSlingshot : public wqZone {
    ZK_CLASS_PROTOTYPE(wqShuttleSlingshot)

public:
    // "BoostFactor" is a fraction of a full command's push.
    static constexpr float BOOST_SCALE = 255.0f;

    void EntityLeft(zkEntity* entity) override;
    void EntityInside(zkEntity* entity) override;
    bool AcceptsEntity(zkEntity* entity) override;
};

#endif
