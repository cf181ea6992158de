#ifndef GAME_PHYSICS_PUSH_H
#define GAME_PHYSICS_PUSH_H

// Moves entities out of the way of a moving pusher (a mover, a bound rigid
// body, a walking character) and reports what stopped it. Every entity it
// moves is remembered once per team step, with its physics state saved, so
// the team step can put them all back when the team turns out blocked, and
// can hand the others their push velocity when it is not.
//
// The remembered list is a fixed array: a push never allocates, and the
// list is shared by every pusher of one team step.

#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Rotation.h"
#include "baselib/math/Vector.h"
#include "framework/TraceResult.h"

class zkBounds;
class zkClipModel;
class zkEntity;
class zkPhysics;

// What a crushing push deals to what blocks it; the script's killMonsters deals it too.
constexpr const char* CRUSH_DAMAGE_DEF = "damage_crush";

// Push flags, chosen by the caller of a push.
enum pushFlag_t : int {
    PUSHFLAG_MOVEABLES_ONLY = 0x01,          // only moveables and harvester mines are pushed (characters walking)
    PUSHFLAG_SKIP_GROUND_ENTITIES = 0x02,    // what the pusher stands on is left alone (characters walking)
    PUSHFLAG_CLIP_PUSHER = 0x04,             // the pusher's own move is clipped by the world first
    PUSHFLAG_CRUSH = 0x08,                   // blockers take "damage_crush" and do not stop the push
    PUSHFLAG_APPLY_IMPULSE = 0x10,           // a translation gives each pushed entity an impulse
    PUSHFLAG_UNBLOCKABLE = 0x80,             // nothing stops the push (unblockable movers)
};

// What one try did to one entity.
enum pushResult_t : int {
    PUSHRESULT_NONE = 0,     // the pusher does not touch it
    PUSHRESULT_MOVED = 1,    // moved and remembered
    PUSHRESULT_BLOCKED = 2,  // cannot make room; the try's trace says where
};

class zkPush {
public:
    static constexpr int MAX_PUSHED_ENTITIES = 4096;
    static constexpr int MAX_STRAIGHTEN_ATTEMPTS = 4;

    // Pushes for a move from the old to the new placement, translation
    // first; returns the mass of what it pushed. The pusher's clip model is
    // expected at the old placement. Blocked: results.fraction < 1 and the
    // new placement is set back to the old one.
    float MovePusher(traceResult_t& results, zkEntity* pusher, int flags, const zkVec3& oldOrigin,
                     const zkMat3& oldAxis, zkVec3& newOrigin, zkMat3& newAxis);
    // The pusher's clip model sits at newOrigin - translation.
    float PushAlongTranslation(traceResult_t& results, zkEntity* pusher, int flags, const zkVec3& newOrigin,
                               const zkVec3& translation);
    // The rotation carries its own origin.
    float PushAlongRotation(traceResult_t& results, zkEntity* pusher, int flags, const zkMat3& newAxis,
                            const zkRotation& rotation);

    void ResetRemembered() { numRemembered = 0; }
    // Puts every remembered entity back as it was when first pushed; keeps the list.
    void RestoreRemembered();
    int GetNumPushedEntities() const { return numRemembered; }
    zkEntity* GetPushedEntity(int index) const { return remembered[index].entity; }

    // Keeps the entity's physics state (once per team step) so the step can
    // put it back; the pushes call it for everything they move.
    void RememberEntity(zkEntity* ent);

    // Clean-up of an axis after a rotation: re-orthonormalised, dust below
    // 1e-30 zeroed, rows that are (almost) a unit axis snapped to it.
    static void CleanAxis(zkMat3& axis);

private:
    struct pushedEntityRecord_t {
        zkEntity* entity;
        zkAngles deltaViewAngles;  // an actor's view turn when first pushed
    };

    int CollectPushable(zkEntity** list, int count, int flags, const zkEntity* pusher) const;
    // Disables the pusher's model and lists the pushable entities touching the swept bounds.
    int GatherPushable(zkEntity** list, zkClipModel* clipModel, const zkBounds& sweptBounds, int flags,
                       const zkEntity* pusher) const;
    pushResult_t TryTranslateEntity(traceResult_t& results, zkEntity* check, zkClipModel* pusherModel, int flags,
                                    const zkVec3& newOrigin, const zkVec3& move);
    pushResult_t TryRotateEntity(traceResult_t& results, zkEntity* check, zkClipModel* pusherModel, int flags,
                                 const zkMat3& newAxis, const zkRotation& rotation);
    // Pushes the gathered entities in turn: tryPush(pushResults, check) moves one with its own
    // clip off; for one that moved, or any when the push is unblockable, pushed(check, physics)
    // lets it see the pusher at its new placement and hands it the push, and its mass counts. A
    // blocker the push cannot pass ends the walk. Gives the mass moved.
    template <class TryPush, class Pushed>
    float PushEach(traceResult_t& results, zkEntity* pusher, zkClipModel* clipModel, int flags, zkEntity** list,
                   int count, bool translational, const TryPush& tryPush, const Pushed& pushed);
    // True when the push ends at this blocker.
    bool HandleBlocker(traceResult_t& results, const traceResult_t& pushResults, zkEntity* pusher, zkEntity* check,
                       const zkClipModel* clipModel, int flags, bool translational) const;
    bool StraightenEntity(zkEntity* ent, zkVec3 rotationPoint) const;
    static void KeepPlaceOnPusher(zkPhysics* physics, const zkVec3& carried);

    pushedEntityRecord_t remembered[MAX_PUSHED_ENTITIES];
    int numRemembered = 0;
};

#endif
