#ifndef GAME_STANDINS_ACTOR_H
#define GAME_STANDINS_ACTOR_H

// Stand-ins for actors and articulated-figure attachments until their issue
// builds them: an actor only knows whether its articulated figure is active
// (a ragdoll), and an attachment only which body entity it hangs from.

#include "baselib/math/Angles.h"
#include "game/standins/Entity.h"

class zkActor : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkActor)

public:
    bool IsActiveAF() const { return afActive; }
    // The turn added to the view by what carries the actor (a rotating platform).
    const zkAngles& GetDeltaViewAngles() const { return deltaViewAngles; }
    void SetDeltaViewAngles(const zkAngles& angles) { deltaViewAngles = angles; }

    bool afActive = false;
    zkAngles deltaViewAngles = zkAngles(0.0f, 0.0f, 0.0f);
};

class zkAFAttachment : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkAFAttachment)

public:
    zkEntity* GetBody() const { return body; }
    void SetBody(zkEntity* newBody) { body = newBody; }

private:
    zkEntity* body = nullptr;
};

// The body an attachment hangs from (null when it hangs from none) stands for
// it; any other entity, or null, is itself.
zkEntity* AttachmentBodyOrSelf(zkEntity* ent);

#endif
