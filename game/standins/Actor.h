#ifndef GAME_STANDINS_ACTOR_H
#define GAME_STANDINS_ACTOR_H

// Stand-ins for actors and articulated-figure attachments until their issue
// builds them: an actor only knows whether its articulated figure is active
// (a ragdoll), and an attachment only which body entity it hangs from.

#include "game/standins/Entity.h"

class zkActor : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkActor)

public:
    bool IsActiveAF() const { return afActive; }

    bool afActive = false;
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
