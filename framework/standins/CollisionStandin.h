#ifndef FRAMEWORK_STANDINS_COLLISIONSTANDIN_H
#define FRAMEWORK_STANDINS_COLLISIONSTANDIN_H

// Stand-in until the navigation files exist: the manager handed to the game
// module, of which the engine calls nothing yet. The collision models are
// real (collision/CollisionModel.h).

#include "collision/CollisionModel.h"

class zkAASFileManager {
public:
    virtual ~zkAASFileManager() = default;
};

extern zkAASFileManager* AASFileManager;

#endif
