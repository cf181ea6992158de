#ifndef GAME_SPECIFIC_SKYBOX_H
#define GAME_SPECIFIC_SKYBOX_H

// An entity whose render entity carries a sky model and whose remote render
// view always follows its camera target, seen from anywhere: unlike other
// entities it does not ask whether a player could see it first.

#include "game/entity/Entity.h"

class wqSkybox : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSkybox)

public:
    void Spawn();
    void PresentRenderEntity() override;
};

#endif
