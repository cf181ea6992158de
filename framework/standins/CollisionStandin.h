#ifndef FRAMEWORK_STANDINS_COLLISIONSTANDIN_H
#define FRAMEWORK_STANDINS_COLLISIONSTANDIN_H

// Stand-in until collision models and navigation files exist: the two
// managers handed to the game module, of which the engine calls nothing yet.
// The collision subsystem replaces this file with its own interfaces and
// objects.

class zkCollisionModelManager {
public:
    virtual ~zkCollisionModelManager() = default;
};

class zkAASFileManager {
public:
    virtual ~zkAASFileManager() = default;
};

extern zkCollisionModelManager* collisionModelManager;
extern zkAASFileManager* AASFileManager;

#endif
