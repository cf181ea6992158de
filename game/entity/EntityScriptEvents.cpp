// The events every entity answers for scripts and game code, in the order
// of the entity's event table. Handlers that call a virtual operation let a
// subclass change the event by overriding that operation.

#include <cstdint>
#include <cstring>

#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "framework/DeclManager.h"
#include "game/entity/Entity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityFx.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/anim/Anim.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "game/edit/GameEdit.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/physics/Physics_Parametric.h"
#include "game/physics/af/Physics_AF.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/actors/Actor.h"
#include "game/specific/player/Player.h"
#include "game/gamesys/Utils.h"
#include "game/world/WorldSpawn.h"
#include "sound/SoundEmitter.h"
#include "ui/UserInterface.h"
#include "renderer/material/ContentsFlags.h"

// Connects named events to member functions of zkEntity, so that scripts and posted events reach
// the entity's operations. A definition fixes an event's name, argument types and return type, the
// class table pairs it with a handler, and the handlers below convert arguments and pass the work
// on. Results don't come back as C++ return values: a handler that answers hands its value to a
// zkThread::Return call on every path that completes. The handlers share the entity's spawnArgs,
// physics and renderEntity, so a key written by one event is what a later one reads. Those that
// write physics or renderEntity directly may have to refresh what depends on them.
extern const zkEventDef EV_CacheSoundShader;
extern const zkEventDef EV_SetShaderParm;

// The second string lists the argument types in order, and the handler's parameters must match it:
// e is an entity, s a string, v a vector passed by pointer, d an int and f a float. Here "es" goes
// with (zkEntity*, const char*). Change a handler's signature and its string together.
const zkEventDef EV_MoveToJoint("moveToJoint", "es");
const zkEventDef EV_MoveToJointWeighted("moveToJointWeighted", "esv");
const zkEventDef EV_MoveJointToJoint("moveJointToJoint", "ses");
const zkEventDef EV_MoveJointToJointOffset("moveJointToJointOffset", "sesv");
const zkEventDef EV_SetSkin("setSkin", "s");
const zkEventDef EV_SpawnDebris("spawnDebris", "s");
const zkEventDef EV_DamageEntity("<damageEntity>", "es");
const zkEventDef EV_DelayDamageEntity("delayDamageEntity", "esf");
const zkEventDef EV_ResetGravity("<resetgravity>");
const zkEventDef EV_SetDeformation("setDeformation", "dff");
const zkEventDef EV_SetFloatKey("setFloatKey", "sf");
const zkEventDef EV_SetVectorKey("setVectorKey", "sv");
const zkEventDef EV_SetEntityKey("setEntityKey", "se");
// The third argument is the type handed back to the caller, using the same letters. It has to
// agree with the handler's zkThread::Return call: 'd' goes with ReturnInt, 'f' with ReturnFloat,
// 's' with ReturnString, 'v' with ReturnVector and 'e' with ReturnEntity.
const zkEventDef EV_PlayerCanSee("playerCanSee", nullptr, 'd');
const zkEventDef EV_SetContents("setContents", "d");
const zkEventDef EV_SetClipmask("setClipmask", "d");
const zkEventDef EV_SetPortalCollision("setPortalCollision", "d");
// Defined a second time on purpose: both definitions share one number.
const zkEventDef EV_SetPortalCollisionAgain("setPortalCollision", "d");
const zkEventDef EV_KillBox("killbox");
const zkEventDef EV_GetName("getName", nullptr, 's');
const zkEventDef EV_SetName("setName", "s");
const zkEventDef EV_ActivateTargets("activateTargets", "e");
// Counts and indices cross to scripts as floats, so the handler casts the count and getTarget
// takes a float index that it has to range-check.
const zkEventDef EV_NumTargets("numTargets", nullptr, 'f');
const zkEventDef EV_GetTarget("getTarget", "f", 'e');
const zkEventDef EV_RandomTarget("randomTarget", "s", 'e');
const zkEventDef EV_BindToJoint("bindToJoint", "esf");
const zkEventDef EV_RemoveBinds("removeBinds");
const zkEventDef EV_Bind("bind", "e");
const zkEventDef EV_BindPosition("bindPosition", "e");
const zkEventDef EV_Unbind("unbind");
const zkEventDef EV_SetOwner("setOwner", "e");
const zkEventDef EV_SetModel("setModel", "s");
const zkEventDef EV_SetSkinNumber("<setSkin>", "d");
const zkEventDef EV_GetShaderParm("getShaderParm", "d", 'f');
const zkEventDef EV_SetShaderParms("setShaderParms", "ffff");
const zkEventDef EV_SetColor("setColor", "fff");
const zkEventDef EV_GetColor("getColor", nullptr, 'v');
const zkEventDef EV_IsHidden("isHidden", nullptr, 'd');
const zkEventDef EV_StartSoundShader("startSoundShader", "sd", 'f');
const zkEventDef EV_StartSound("startSound", "sdd", 'f');
const zkEventDef EV_StopSound("stopSound", "dd");
const zkEventDef EV_FadeSound("fadeSound", "dff");
const zkEventDef EV_GetWorldOrigin("getWorldOrigin", nullptr, 'v');
const zkEventDef EV_SetWorldOrigin("setWorldOrigin", "v");
const zkEventDef EV_GetOrigin("getOrigin", nullptr, 'v');
const zkEventDef EV_SetOrigin("setOrigin", "v");
const zkEventDef EV_GetAngles("getAngles", nullptr, 'v');
const zkEventDef EV_SetAngles("setAngles", "v");
const zkEventDef EV_GetLinearVelocity("getLinearVelocity", nullptr, 'v');
const zkEventDef EV_SetLinearVelocity("setLinearVelocity", "v");
const zkEventDef EV_GetAngularVelocity("getAngularVelocity", nullptr, 'v');
const zkEventDef EV_SetAngularVelocity("setAngularVelocity", "v");
const zkEventDef EV_GetSize("getSize", nullptr, 'v');
const zkEventDef EV_SetSize("setSize", "vv");
const zkEventDef EV_GetMins("getMins", nullptr, 'v');
const zkEventDef EV_GetMaxs("getMaxs", nullptr, 'v');
// The capital E stands on touches and distanceTo, whose handlers both have an answer ready for a
// null entity.
const zkEventDef EV_Touches("touches", "E", 'd');
const zkEventDef EV_SetGuiParm("setGuiParm", "ss");
const zkEventDef EV_SetGuiFloat("setGuiFloat", "sf");
const zkEventDef EV_GetNextKey("getNextKey", "ss", 's');
const zkEventDef EV_SetKey("setKey", "ss");
const zkEventDef EV_GetKey("getKey", "s", 's');
const zkEventDef EV_GetIntKey("getIntKey", "s", 'f');
const zkEventDef EV_GetFloatKey("getFloatKey", "s", 'f');
const zkEventDef EV_GetVectorKey("getVectorKey", "s", 'v');
const zkEventDef EV_GetEntityKey("getEntityKey", "s", 'e');
const zkEventDef EV_RestorePosition("restorePosition");
const zkEventDef EV_DistanceTo("distanceTo", "E", 'f');
const zkEventDef EV_DistanceToPoint("distanceToPoint", "v", 'f');
const zkEventDef EV_StartFx("startFx", "s");
const zkEventDef EV_HasFunction("hasFunction", "s", 'd');
const zkEventDef EV_CallFunction("callFunction", "s");
const zkEventDef EV_SetNeverDormant("setNeverDormant", "d");

// Defined so that they have numbers and scripts compile calls to them;
// game-specific classes answer some, nothing answers the rest.
const zkEventDef EV_PostSpawn("<postspawn>");
const zkEventDef EV_AppendFxToList("<appendFxToList>", "e");
const zkEventDef EV_AssignFx("<assignFx>", "e");
const zkEventDef EV_ClearSignal("clearSignal", "d");
const zkEventDef EV_PlayRumble("playRumble", "d");
const zkEventDef EV_StopRumble("stopRumble");
const zkEventDef EV_DeadBeginState("<deadbeginstate>");
const zkEventDef EV_DeadEndState("<deadendstate>");
const zkEventDef EV_DeadTicker("<deadticker>");
const zkEventDef EV_GlobalActivate("<globalactivate>", "e");
const zkEventDef EV_GlobalBeginState("<globalbeginstate>");
const zkEventDef EV_GlobalDeactivate("<globaldeactivate>");
const zkEventDef EV_GlobalEndState("<globalendstate>");
const zkEventDef EV_GlobalTicker("<globalticker>");

// Where an operation's own signature already fits the event, as with SetName, Unbind or
// RemoveBinds, the table names it directly; the others go through an Event_ function that adapts
// the arguments or returns the result. The two EV_Thread_ entries let wait and waitFrame be called
// on an entity as well.
ZK_CLASS_DECLARATION(zkClass, zkEntity)
ZK_EVENT(EV_MoveToJoint, zkEntity::Event_MoveToJoint)
ZK_EVENT(EV_MoveToJointWeighted, zkEntity::Event_MoveToJointWeighted)
ZK_EVENT(EV_MoveJointToJoint, zkEntity::MoveJointToJoint)
ZK_EVENT(EV_MoveJointToJointOffset, zkEntity::Event_MoveJointToJointOffset)
ZK_EVENT(EV_SetSkin, zkEntity::Event_SetSkin)
ZK_EVENT(EV_SpawnDebris, zkEntity::Event_SpawnDebris)
ZK_EVENT(EV_DamageEntity, zkEntity::Event_DamageEntity)
ZK_EVENT(EV_DelayDamageEntity, zkEntity::Event_DelayDamageEntity)
ZK_EVENT(EV_Dispose, zkEntity::Event_Dispose)
ZK_EVENT(EV_ResetGravity, zkEntity::Event_ResetGravity)
ZK_EVENT(EV_LoadReactions, zkEntity::LoadReactions)
ZK_EVENT(EV_SetDeformation, zkEntity::Event_SetDeformation)
ZK_EVENT(EV_SetFloatKey, zkEntity::Event_SetFloatKey)
ZK_EVENT(EV_SetVectorKey, zkEntity::Event_SetVectorKey)
ZK_EVENT(EV_SetEntityKey, zkEntity::Event_SetEntityKey)
ZK_EVENT(EV_PlayerCanSee, zkEntity::Event_PlayerCanSee)
ZK_EVENT(EV_SetContents, zkEntity::Event_SetContents)
ZK_EVENT(EV_SetClipmask, zkEntity::Event_SetClipmask)
ZK_EVENT(EV_SetPortalCollision, zkEntity::Event_SetPortalCollision)
ZK_EVENT(EV_KillBox, zkEntity::Event_KillBox)
ZK_EVENT(EV_ImmediateRemove, zkEntity::Event_ImmediateRemove)
ZK_EVENT(EV_GetName, zkEntity::Event_GetName)
ZK_EVENT(EV_SetName, zkEntity::SetName)
ZK_EVENT(EV_FindTargets, zkEntity::CollectTargets)
ZK_EVENT(EV_ActivateTargets, zkEntity::Event_ActivateTargets)
ZK_EVENT(EV_NumTargets, zkEntity::Event_NumTargets)
ZK_EVENT(EV_GetTarget, zkEntity::Event_GetTarget)
ZK_EVENT(EV_RandomTarget, zkEntity::Event_RandomTarget)
ZK_EVENT(EV_BindToJoint, zkEntity::Event_BindToJoint)
ZK_EVENT(EV_RemoveBinds, zkEntity::RemoveBinds)
ZK_EVENT(EV_Bind, zkEntity::Event_Bind)
ZK_EVENT(EV_BindPosition, zkEntity::Event_BindPosition)
ZK_EVENT(EV_Unbind, zkEntity::Unbind)
ZK_EVENT(EV_SpawnBind, zkEntity::Event_SpawnBind)
ZK_EVENT(EV_SetOwner, zkEntity::Event_SetOwner)
ZK_EVENT(EV_SetModel, zkEntity::Event_SetModel)
ZK_EVENT(EV_SetSkinNumber, zkEntity::Event_SetSkinNumber)
ZK_EVENT(EV_GetShaderParm, zkEntity::Event_GetShaderParm)
ZK_EVENT(EV_SetShaderParm, zkEntity::Event_SetShaderParm)
ZK_EVENT(EV_SetShaderParms, zkEntity::Event_SetShaderParms)
ZK_EVENT(EV_SetColor, zkEntity::Event_SetColor)
ZK_EVENT(EV_GetColor, zkEntity::Event_GetColor)
ZK_EVENT(EV_IsHidden, zkEntity::Event_IsHidden)
ZK_EVENT(EV_Hide, zkEntity::Event_Hide)
ZK_EVENT(EV_Show, zkEntity::Event_Show)
ZK_EVENT(EV_CacheSoundShader, zkEntity::Event_CacheSoundShader)
ZK_EVENT(EV_StartSoundShader, zkEntity::Event_StartSoundShader)
ZK_EVENT(EV_StartSound, zkEntity::Event_StartSound)
ZK_EVENT(EV_StopSound, zkEntity::Event_StopSound)
ZK_EVENT(EV_FadeSound, zkEntity::Event_FadeSound)
ZK_EVENT(EV_GetWorldOrigin, zkEntity::Event_GetWorldOrigin)
ZK_EVENT(EV_SetWorldOrigin, zkEntity::Event_SetWorldOrigin)
ZK_EVENT(EV_GetOrigin, zkEntity::Event_GetOrigin)
ZK_EVENT(EV_SetOrigin, zkEntity::Event_SetOrigin)
ZK_EVENT(EV_GetAngles, zkEntity::Event_GetAngles)
ZK_EVENT(EV_SetAngles, zkEntity::Event_SetAngles)
ZK_EVENT(EV_GetLinearVelocity, zkEntity::Event_GetLinearVelocity)
ZK_EVENT(EV_SetLinearVelocity, zkEntity::Event_SetLinearVelocity)
ZK_EVENT(EV_GetAngularVelocity, zkEntity::Event_GetAngularVelocity)
ZK_EVENT(EV_SetAngularVelocity, zkEntity::Event_SetAngularVelocity)
ZK_EVENT(EV_GetSize, zkEntity::Event_GetSize)
ZK_EVENT(EV_SetSize, zkEntity::Event_SetSize)
ZK_EVENT(EV_GetMins, zkEntity::Event_GetMins)
ZK_EVENT(EV_GetMaxs, zkEntity::Event_GetMaxs)
ZK_EVENT(EV_Touches, zkEntity::Event_Touches)
ZK_EVENT(EV_SetGuiParm, zkEntity::Event_SetGuiParm)
ZK_EVENT(EV_SetGuiFloat, zkEntity::Event_SetGuiFloat)
ZK_EVENT(EV_GetNextKey, zkEntity::Event_GetNextKey)
ZK_EVENT(EV_SetKey, zkEntity::Event_SetKey)
ZK_EVENT(EV_GetKey, zkEntity::Event_GetKey)
ZK_EVENT(EV_GetIntKey, zkEntity::Event_GetIntKey)
ZK_EVENT(EV_GetFloatKey, zkEntity::Event_GetFloatKey)
ZK_EVENT(EV_GetVectorKey, zkEntity::Event_GetVectorKey)
ZK_EVENT(EV_GetEntityKey, zkEntity::Event_GetEntityKey)
ZK_EVENT(EV_RestorePosition, zkEntity::Event_RestorePosition)
ZK_EVENT(EV_UpdateCameraTarget, zkEntity::Event_UpdateCameraTarget)
ZK_EVENT(EV_DistanceTo, zkEntity::Event_DistanceTo)
ZK_EVENT(EV_DistanceToPoint, zkEntity::Event_DistanceToPoint)
ZK_EVENT(EV_StartFx, zkEntity::Event_StartFx)
ZK_EVENT(EV_Thread_WaitFrame, zkEntity::Event_WaitFrame)
ZK_EVENT(EV_Thread_Wait, zkEntity::Event_Wait)
ZK_EVENT(EV_HasFunction, zkEntity::Event_HasFunction)
ZK_EVENT(EV_CallFunction, zkEntity::Event_CallFunction)
ZK_EVENT(EV_SetNeverDormant, zkEntity::Event_SetNeverDormant)
ZK_END_CLASS

namespace {
// The answer of distanceTo for a null entity. It is large rather than zero, so a script testing
// whether something is near does not take a missing entity for one standing at the same spot.
constexpr float NULL_ENTITY_DISTANCE = 262144.0f;
constexpr int KEY_TEXT_SIZE = 128;
// What blocks a player's line of sight.
constexpr int PLAYER_SIGHT_CONTENTS = CONTENTS_MASK_SHOT_MODELS;

// For handlers that write state directly. Event_SetWorldOrigin and Event_SetShaderParms call it as
// their last step, because visuals, sound origin and deform callback have to be worked out from
// the new values and not the old ones.
void RefreshAfterChange(zkEntity* ent) {
    ent->UpdateVisuals();
    ent->UpdateSoundOrigin();
    ent->UpdateDeformCallback();
}

// The world entity is matched by its class-like name in any letter case before the ordinary lookup
// is tried. The result is null when no entity has the name, and the caller has to check for that.
zkEntity* MasterNamed(const char* name) {
    if (zkStr::CompareNoCase(name, "worldspawn") == 0) {
        return gameLocal.worldEntity;
    }
    return gameLocal.FindEntity(name);
}
}  // namespace

// Gets the length as s times 1/sqrt(s), which equals sqrt(s). For points offset by (3, 4, 0) the
// squared length is 25, the reciprocal root about 0.2 and the result about 5. It is as exact as
// RSqrt is.
float zkEntity::FastDistance(const zkVec3& a, const zkVec3& b) {
    const float squared = (a - b).LengthSqr();
    // Equal points must leave here: the reciprocal root of zero is not a usable number, and
    // multiplying it by zero would not give zero back.
    if (squared == 0.0f) {
        return 0.0f;
    }
    return squared * zkMath::RSqrt(squared);
}

// The plain move is the weighted one with full weight on all three axes.
void zkEntity::Event_MoveToJoint(zkEntity* master, const char* joint) {
    MoveToJointWeighted(master, joint, zkVec3(1.0f, 1.0f, 1.0f));
}

// The vector arrives as a pointer and is dereferenced at once, so code that calls this handler
// directly has to pass a real vector. The same holds for the other handlers with vector
// parameters.
void zkEntity::Event_MoveToJointWeighted(zkEntity* master, const char* joint, const zkVec3* weights) {
    MoveToJointWeighted(master, joint, *weights);
}

void zkEntity::Event_MoveJointToJointOffset(const char* ownJoint, zkEntity* master, const char* masterJoint,
                                            const zkVec3* offset) {
    MoveJointToJointOffset(ownJoint, master, masterJoint, *offset);
}

void zkEntity::Event_SetSkin(const char* skinName) { SetSkinByName(skinName); }

// Debris leaves along the entity's axis; an actor throws it from its eyes, and a walking one with the speed of
// its last step.
void zkEntity::Event_SpawnDebris(const char* key) {
    const zkMat3& axis = physics->GetAxis(0);
    zkVec3 origin = physics->GetOrigin(0);
    const zkVec3 orientation = axis[0];
    // The entity's up axis, of unit length, is the starting velocity; it stays in force unless the
    // entity is an actor with monster physics.
    zkVec3 velocity = axis[2];
    if (IsType(zkActor::Type)) {
        origin = static_cast<zkActor*>(this)->GetEyePosition();
        if (physics->IsType(zkPhysics_Monster::Type)) {
            // GetDelta is the distance covered in one step, so multiplying by the steps per second
            // turns it into units per second. At 60 steps a second, a delta of 2 units becomes a
            // speed of 120. The IsType test above is what makes the cast valid.
            velocity = static_cast<zkPhysics_Monster*>(physics)->GetDelta() * static_cast<float>(NOMINAL_TICS_PER_SECOND);
        }
    }
    const char* defName = spawnArgs.GetString(key, "");
    // A missing key and an empty value both arrive as an empty string and are passed on as null,
    // so SpawnDebris has a single form of "no definition" to deal with.
    wqUtils::SpawnDebris(defName[0] != '\0' ? defName : nullptr, origin, &orientation, &velocity, -1, false,
                         nullptr, nullptr);
}

void zkEntity::Event_DamageEntity(zkEntity* target, const char* damageDefName) {
    DamageEntity(target, damageDefName);
}

void zkEntity::Event_DelayDamageEntity(zkEntity* target, const char* damageDefName, float delay) {
    DelayDamageEntity(target, damageDefName, delay);
}

void zkEntity::Event_SetDeformation(int type, float parm1, float parm2) { ApplyModifier(type, parm1, parm2); }

// The dictionary holds text, so the number is stored with six decimals: 0.5 becomes "0.500000",
// and anything that rounds below the sixth decimal reads back as zero. Even the largest float
// needs fewer than 50 characters in this form, well inside the buffer.
void zkEntity::Event_SetFloatKey(const char* key, float value) {
    char text[KEY_TEXT_SIZE];
    zkStr::snPrintf(text, sizeof(text), "%f", value);
    spawnArgs.Set(key, text);
}

// Components keep two decimals, fewer than setFloatKey keeps. A component of 1.239 is stored as
// "1.24" and 0.004 as "0.00", so getVectorKey does not give back the exact vector that was set.
void zkEntity::Event_SetVectorKey(const char* key, const zkVec3* value) {
    char text[KEY_TEXT_SIZE];
    zkStr::snPrintf(text, sizeof(text), "%.2f %.2f %.2f", value->x, value->y, value->z);
    spawnArgs.Set(key, text);
}

// A null entity stores an empty name rather than reading through null.
void zkEntity::Event_SetEntityKey(const char* key, zkEntity* ent) {
    spawnArgs.Set(key, ent != nullptr ? ent->GetName() : "");
}

namespace {

// Some player can see the entity: it is in the player view, inside a player's view cone, and the line from
// the player's eyes reaches it (or what it is bound to).
bool SomePlayerCanSee(zkEntity& ent) {
    // The view-set test comes first because it can reject the entity once for all players, before
    // any per-player trace is made.
    if (!gameLocal.InPlayerPVS(&ent)) {
        return false;
    }
    const zkVec3 origin = ent.GetPhysics()->GetOrigin(0);
    // This is what a blocked trace is compared with. For a bound entity the master takes its place
    // in that comparison; it is not accepted in addition to the entity.
    const zkEntity* seenAs = ent.GetBindMaster() != nullptr ? ent.GetBindMaster() : &ent;
    for (int i = 0; i < gameLocal.numClients; i++) {
        zkEntity* client = gameLocal.entities[i];
        // A client slot can be empty or hold something other than a player, and the cast below is
        // valid only after this test.
        if (client == nullptr || !client->IsType(wqPlayer::Type)) {
            continue;
        }
        auto* player = static_cast<wqPlayer*>(client);
        if (!player->IsPositionNearEye(origin)) {
            continue;
        }
        traceResult_t trace;
        gameLocal.clip.Translation(trace, player->GetEyePosition(), origin, nullptr, mat3Identity,
                                   PLAYER_SIGHT_CONTENTS, player);
        // A fraction of 1 means that nothing stood in the way. A shorter trace still counts when
        // it stopped on the entity sought, since the end point is that entity's origin, which can
        // lie inside its own clip model.
        if (trace.fraction >= 1.0f || gameLocal.GetTraceEntity(trace) == seenAs) {
            return true;
        }
    }
    return false;
}

}  // namespace

void zkEntity::Event_PlayerCanSee() { zkThread::ReturnInt(SomePlayerCanSee(*this) ? 1 : 0); }

void zkEntity::Event_SetContents(int contents) { physics->SetContents(contents, -1); }

void zkEntity::Event_SetClipmask(int mask) { physics->SetClipMask(mask, -1); }

void zkEntity::Event_SetPortalCollision(int on) { entityFlags.noPortal = on != 0; }

void zkEntity::Event_KillBox() { gameLocal.KillBox(this, false); }

void zkEntity::Event_GetName() { zkThread::ReturnString(GetName()); }

void zkEntity::Event_ActivateTargets(zkEntity* activator) { ActivateTargets(activator); }

void zkEntity::Event_NumTargets() { zkThread::ReturnFloat(static_cast<float>(targets.Num())); }

// The index truncates toward zero; it is range-checked as a float first, so a script value far out of
// the int range (or not a number) reads null instead of converting out of range.
void zkEntity::Event_GetTarget(float index) {
    // With three targets, -0.5 and 0.9 both read target 0, 2.9 reads target 2, and 3.0 or -1.0
    // gives null. Comparisons with a NaN are false, so it ends up as null too.
    const bool inside = index > -1.0f && index < static_cast<float>(targets.Num());
    zkEntity* target = inside ? gameLocal.EntityForHandle(targets[static_cast<int>(index)]) : nullptr;
    zkThread::ReturnEntity(target);
}

// Picks one target at random, leaving out the first whose name equals ignore. The answer is null
// only when no targets remain after the clean-up, or when the picked handle no longer leads to an
// entity.
void zkEntity::Event_RandomTarget(const char* ignore) {
    // Clearing must come before counting; otherwise handles of entities that are gone would take a
    // share of the draw and could be returned as null.
    RemoveNullTargets();
    const int count = targets.Num();
    if (count == 0) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    int excluded = -1;
    // A sole target is returned even if it is the one to ignore. The count > 1 condition also
    // keeps the count - 1 below from becoming a division by zero.
    if (ignore != nullptr && ignore[0] != '\0' && count > 1) {
        for (int i = 0; i < count; i++) {
            const zkEntity* target = gameLocal.EntityForHandle(targets[i]);
            if (target != nullptr && std::strcmp(target->GetName(), ignore) == 0) {
                // The search stops at the first match, so if the same entity is listed twice its
                // second entry can still be drawn.
                excluded = i;
                break;
            }
        }
    }
    int pick = 0;
    if (excluded < 0) {
        pick = gameLocal.RandomInt() % count;
    } else {
        // Draws from one fewer value and steps over the excluded index, so the remaining targets
        // share the draw without a retry. With four targets and index 1 excluded, the draw is 0 to
        // 2: 0 stays 0, 1 becomes 2 and 2 becomes 3.
        pick = gameLocal.RandomInt() % (count - 1);
        if (pick >= excluded) {
            pick++;
        }
    }
    zkThread::ReturnEntity(gameLocal.EntityForHandle(targets[pick]));
}

// Scripts pass the flag as a float, and any value other than zero counts as true.
void zkEntity::Event_BindToJoint(zkEntity* master, const char* jointName, float oriented) {
    BindToJoint(master, jointName, oriented != 0.0f);
}

void zkEntity::Event_Bind(zkEntity* master) { Bind(master, true); }

// Differs from Event_Bind only in the second argument, the same one that Event_SpawnBind fills
// from "bindOrientated": position is bound, orientation is not.
void zkEntity::Event_BindPosition(zkEntity* master) { Bind(master, false); }

namespace {

// The anim the master is posed in for a joint bind: "bindanim", or "anim" when that key is absent.
const char* BindAnimName(const zkEntity& master) {
    const zkDictPair* key = master.spawnArgs.FindKey("bindanim");
    // The fallback depends on the key being absent, not on its value. A "bindanim" that is present
    // but empty yields an empty name, and SpawnBindToJoint then binds without posing the master.
    if (key == nullptr) {
        key = master.spawnArgs.FindKey("anim");
    }
    return key != nullptr ? key->GetValue() : "";
}

// Fills the master's render joints with the first frame of the anim, so the bind measures the
// joint where that pose puts it rather than where the master happens to stand.
void PoseMasterForBind(zkEntity* master, zkAnimator* animator, const char* animName, const char* ownName) {
    const int anim = animator->GetAnim(animName);
    // Number 0 means that the name was not found, so it is never looked up. Both failures, no such
    // name and no anim behind the number, leave a null pointer for the one check below.
    const zkAnim* animPtr = anim != 0 ? animator->GetAnimPtr(anim) : nullptr;
    if (animPtr == nullptr) {
        // The code below uses animPtr without another check, so it relies on Error not returning.
        // The same reliance appears after the other Error calls in these handlers.
        gameLocal.Error("Anim '%s' not found for bind on '%s'", animName, ownName);
    }
    master->UpdateModelTransform();
    // The forced frame has to come before ANIM_CreateAnimFrame, which then writes the bind pose
    // into the render joints. In the other order the master's current animation would replace the
    // pose before the joint is measured.
    animator->CreateFrame(gameLocal.time, true);
    renderEntity_t* render = master->GetRenderEntity();
    gameEditLocal.ANIM_CreateAnimFrame(animator->ModelHandle(), animPtr->MD5Anim(0), render->numJoints,
                                       render->joints, 0, animator->ModelDef()->GetVisualOffset(),
                                       animator->GetOptionFlag());
}

}  // namespace

// Binds to a joint of the master during spawning, after checking that the master has an animator
// and the joint exists. With an anim named on the master, the joint is measured in that anim's
// first frame; without one, it is measured as the master currently stands.
void zkEntity::SpawnBindToJoint(zkEntity* master, const char* joint, bool oriented) {
    zkAnimator* animator = master->GetAnimator();
    if (animator == nullptr) {
        gameLocal.Error("Cannot bind to joint '%s' on '%s'.  Entity does not support skeletal models.", joint,
                        GetName());
    }
    // -1 is the handle of an unknown joint. Checking here means the failure is reported before the
    // master is posed or anything is bound.
    if (animator->GetJointHandle(joint) == -1) {
        gameLocal.Error("Joint '%s' not found for bind on '%s'", joint, GetName());
    }
    const char* animName = BindAnimName(*master);
    if (animName[0] == '\0') {
        BindToJoint(master, joint, oriented);
        return;
    }
    PoseMasterForBind(master, animator, animName, GetName());
    BindToJoint(master, joint, oriented);
    // The render joints still hold the bind pose, not what the master is playing. Forcing an
    // update makes the animator build them again; this must follow the bind, which needs the pose.
    animator->ForceUpdate();
}

// Attaches the entity as its spawn keys ask: find the master, move and align to its joints, then
// bind to a joint, a body or the whole entity. The bind comes last because it takes the relation
// between the two from where the entity stands at that moment.
void zkEntity::Event_SpawnBind() {
    const char* masterName = spawnArgs.GetString("bind", "");
    // "old_bind" is read only when "bind" is missing or empty.
    if (masterName[0] == '\0') {
        masterName = spawnArgs.GetString("old_bind", "");
    }
    if (masterName[0] == '\0') {
        return;
    }
    zkEntity* master = MasterNamed(masterName);
    // A master that can't be found is no error here: the entity stays unbound and its move and
    // align keys are not applied.
    if (master == nullptr) {
        return;
    }
    // The default text is "1", so an entity without the key turns with its master; it takes an
    // explicit 0 to bind position alone.
    const bool oriented = spawnArgs.GetInt("bindOrientated", "1") != 0;
    if (const char* moveJoint = spawnArgs.GetString("moveToJoint", ""); moveJoint[0] != '\0') {
        MoveToJointWeighted(master, moveJoint, zkVec3(1.0f, 1.0f, 1.0f));
    }
    if (const char* alignJoint = spawnArgs.GetString("alignToJoint", ""); alignJoint[0] != '\0') {
        AlignToJoint(master, alignJoint);
    }
    const char* joint = spawnArgs.GetString("bindToJoint", "");
    // A joint takes precedence over a body when both keys are present.
    if (joint[0] != '\0') {
        SpawnBindToJoint(master, joint, oriented);
    } else if (spawnArgs.FindKey("bindToBody") != nullptr) {
        // The branch was chosen by the key's presence, not its number, because body 0 is a valid
        // choice that GetInt could not tell from a missing key.
        BindToBody(master, spawnArgs.GetInt("bindToBody", "0"), oriented);
    } else {
        Bind(master, oriented);
    }
}

// Sets the owner on the clip models one by one, since physics can hold several and some of its
// slots can be empty.
void zkEntity::Event_SetOwner(zkEntity* owner) {
    for (int i = 0; i < physics->GetNumClipModels(); i++) {
        if (zkClipModel* model = physics->GetClipModel(i); model != nullptr) {
            model->SetOwner(owner);
        }
    }
}

void zkEntity::Event_SetModel(const char* modelName) { SetModel(modelName); }

// The event is accepted and its number ignored; the skin does not change.
void zkEntity::Event_SetSkinNumber(int unused) { (void)unused; }

void zkEntity::Event_GetShaderParm(int index) {
    // The unsigned casts let one comparison catch both ends of the range: an index of -1 becomes a
    // very large number and fails in the same way as one past the end.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(MAX_ENTITY_MATERIAL_PARMS)) {
        gameLocal.Error("shader parm index (%d) out of range", index);
    }
    zkThread::ReturnFloat(renderEntity.materialParms[index]);
}

void zkEntity::Event_SetShaderParm(int index, float value) { SetShaderParm(index, value); }

// Sets the first four parms and leaves the rest alone. Writing the array directly allows a single
// refresh after all four values are in place.
void zkEntity::Event_SetShaderParms(float parm0, float parm1, float parm2, float parm3) {
    renderEntity.materialParms[0] = parm0;
    renderEntity.materialParms[1] = parm1;
    renderEntity.materialParms[2] = parm2;
    renderEntity.materialParms[3] = parm3;
    RefreshAfterChange(this);
}

void zkEntity::Event_SetColor(float red, float green, float blue) { SetColor(red, green, blue); }

void zkEntity::Event_GetColor() {
    zkVec3 color;
    GetColorVec3(color);
    zkThread::ReturnVector(color);
}

void zkEntity::Event_IsHidden() { zkThread::ReturnInt(IsHidden() ? 1 : 0); }

// The lookup is made for its effect on the declaration manager, and its result is dropped.
void zkEntity::Event_CacheSoundShader(const char* shaderName) { declManager->FindSoundShader(shaderName, true); }

// The length comes back in milliseconds and is returned in seconds, so 1500 gives 1.5. It starts
// at 0, which is what the script receives if StartSoundShader leaves it untouched.
void zkEntity::Event_StartSoundShader(const char* shaderName, int channel) {
    int length = 0;
    StartSoundShader(declManager->FindSoundShader(shaderName, true), channel, 0, false, &length);
    zkThread::ReturnFloat(static_cast<float>(length) / MS_PER_SECOND);
}

void zkEntity::Event_StartSound(const char* soundName, int channel, int netSync) {
    int length = 0;
    StartSound(soundName, channel, 0, netSync != 0, &length);
    zkThread::ReturnFloat(static_cast<float>(length) / MS_PER_SECOND);
}

void zkEntity::Event_StopSound(int channel, int netSync) { StopSound(channel, netSync != 0); }

void zkEntity::Event_FadeSound(int channel, float to, float over) {
    // An entity without an emitter has nothing to fade, and the request is dropped quietly.
    if (zkSoundEmitter* emitter = GetSoundEmitter(); emitter != nullptr) {
        emitter->FadeSound(channel, to, over);
    }
}

void zkEntity::Event_GetWorldOrigin() { zkThread::ReturnVector(physics->GetOrigin(0)); }

// Physics takes its origin in local coordinates, so the world position is converted first. For an
// entity bound to an unrotated master at (100, 0, 0), a request for (130, 0, 0) is stored as (30,
// 0, 0).
void zkEntity::Event_SetWorldOrigin(const zkVec3* origin) {
    zkVec3 local;
    GetLocalCoordinates(local, *origin);
    physics->SetOrigin(local, -1);
    RefreshAfterChange(this);
}

// The local counterpart of getWorldOrigin: the same physics origin, passed through
// GetLocalCoordinates before it is returned.
void zkEntity::Event_GetOrigin() {
    zkVec3 local;
    GetLocalCoordinates(local, physics->GetOrigin(0));
    zkThread::ReturnVector(local);
}

void zkEntity::Event_SetOrigin(const zkVec3* origin) { SetOrigin(*origin); }

// The vector carries pitch, yaw and roll in x, y and z. Event_SetAngles reads them in the same
// order, so the two must change together.
void zkEntity::Event_GetAngles() {
    const zkAngles angles = physics->GetAxis(0).ToAngles();
    zkThread::ReturnVector(zkVec3(angles.pitch, angles.yaw, angles.roll));
}

void zkEntity::Event_SetAngles(const zkVec3* angles) { SetAngles(zkAngles(angles->x, angles->y, angles->z)); }

void zkEntity::Event_GetLinearVelocity() { zkThread::ReturnVector(physics->GetLinearVelocity(0)); }

void zkEntity::Event_SetLinearVelocity(const zkVec3* velocity) { physics->SetLinearVelocity(*velocity, 0); }

void zkEntity::Event_GetAngularVelocity() { zkThread::ReturnVector(physics->GetAngularVelocity(0)); }

void zkEntity::Event_SetAngularVelocity(const zkVec3* velocity) { physics->SetAngularVelocity(*velocity, 0); }

// Returns the extent along each axis, not a corner: bounds from (-16, -16, 0) to (16, 16, 72) give
// (32, 32, 72).
void zkEntity::Event_GetSize() {
    const zkBounds& bounds = physics->GetBounds(-1);
    zkThread::ReturnVector(bounds.max - bounds.min);
}

void zkEntity::Event_SetSize(const zkVec3* mins, const zkVec3* maxs) {
    physics->SetClipBox(zkBounds(*mins, *maxs), 1.0f);
}

void zkEntity::Event_GetMins() { zkThread::ReturnVector(physics->GetBounds(-1).min); }

void zkEntity::Event_GetMaxs() { zkThread::ReturnVector(physics->GetBounds(-1).max); }

// Compares the two absolute bounding boxes, not the exact shapes, so entities whose boxes overlap
// count as touching even with a gap between their surfaces. A null entity touches nothing.
void zkEntity::Event_Touches(zkEntity* other) {
    if (other == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    const zkBounds& mine = physics->GetAbsBounds(-1);
    const zkBounds& theirs = other->GetPhysics()->GetAbsBounds(-1);
    bool overlap = true;
    for (int i = 0; i < 3; i++) {
        // The boxes must overlap on all three axes. The comparisons include equality, so x ranges
        // of 0 to 10 and 10 to 20 count as touching.
        overlap = overlap && mine.min[i] <= theirs.max[i] && theirs.min[i] <= mine.max[i];
    }
    zkThread::ReturnInt(overlap ? 1 : 0);
}

void zkEntity::Event_SetGuiParm(const char* key, const char* value) {
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        zkUserInterface* gui = renderEntity.gui[i];
        if (gui == nullptr) {
            continue;
        }
        // Keys that begin with "gui_", in any letter case, are also kept in spawnArgs. This
        // happens only for a gui that exists, so on an entity without one nothing is stored.
        if (zkStr::CompareNoCaseN(key, "gui_", 4) == 0) {
            spawnArgs.Set(key, value);
        }
        gui->SetStateString(key, value);
        // The gui is told after the value is in place, so whatever it does in response sees the
        // new state.
        gui->StateChanged(gameLocal.time, false);
    }
}

// Passes the number to the guis as text with six decimals. Unlike Event_SetGuiParm it never writes
// to spawnArgs, whatever the key's prefix.
void zkEntity::Event_SetGuiFloat(const char* key, float value) {
    char text[KEY_TEXT_SIZE];
    zkStr::snPrintf(text, sizeof(text), "%f", value);
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        if (zkUserInterface* gui = renderEntity.gui[i]; gui != nullptr) {
            gui->SetStateString(key, text);
            gui->StateChanged(gameLocal.time, false);
        }
    }
}

// Lets a script walk the keys with a prefix: start with an empty lastKey, then pass back each key
// returned until an empty string comes. If lastKey is no longer in the dictionary the search
// begins again at the first match, so removing keys during a walk can restart it.
void zkEntity::Event_GetNextKey(const char* prefix, const char* lastKey) {
    const zkDictPair* after = lastKey[0] != '\0' ? spawnArgs.FindKey(lastKey) : nullptr;
    const zkDictPair* next = spawnArgs.MatchPrefix(prefix, after);
    zkThread::ReturnString(next != nullptr ? next->GetKey() : "");
}

void zkEntity::Event_SetKey(const char* key, const char* value) { spawnArgs.Set(key, value); }

void zkEntity::Event_GetKey(const char* key) { zkThread::ReturnString(spawnArgs.GetString(key, "")); }

// The integer is returned as a float, which holds whole numbers exactly only up to 16777216;
// larger ones may be rounded.
void zkEntity::Event_GetIntKey(const char* key) {
    zkThread::ReturnFloat(static_cast<float>(spawnArgs.GetInt(key, "0")));
}

void zkEntity::Event_GetFloatKey(const char* key) { zkThread::ReturnFloat(spawnArgs.GetFloat(key, "0")); }

void zkEntity::Event_GetVectorKey(const char* key) {
    zkVec3 value = vec3Zero;
    spawnArgs.GetVector(key, "0 0 0", value);
    zkThread::ReturnVector(value);
}

// A missing key gives null without a message, as the key may be optional. A key that names an
// unknown entity gives null as well, but with a warning that identifies the key and its owner.
void zkEntity::Event_GetEntityKey(const char* key) {
    const zkDictPair* pair = spawnArgs.FindKey(key);
    if (pair == nullptr) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    zkEntity* ent = gameLocal.FindEntity(pair->GetValue());
    if (ent == nullptr) {
        gameLocal.Warning("Couldn't find entity '%s' specified in '%s' key in entity '%s'", pair->GetValue(), key,
                          GetName());
    }
    zkThread::ReturnEntity(ent);
}

// Teleports the entity to the place its spawnArgs describe. They are read at the time of the call,
// so an "origin" changed through setKey is the one used. Afterwards it warns about bound parts
// whose physics are an articulated figure or a pusher.
void zkEntity::Event_RestorePosition() {
    zkVec3 origin = vec3Zero;
    spawnArgs.GetVector("origin", "0 0 0", origin);
    zkAngles angles(0.0f, spawnArgs.GetFloat("angle", "0"), 0.0f);
    // A full "rotation" matrix takes precedence over "angle", which can express yaw only.
    if (spawnArgs.FindKey("rotation") != nullptr) {
        zkMat3 rotation = mat3Identity;
        spawnArgs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", rotation);
        angles = rotation.ToAngles();
    }
    Teleport(origin, angles, nullptr);
    for (zkEntity* part = teamNext; part != nullptr; part = part->GetNextTeamEntity()) {
        // The team chain also holds members bound to another part, or to nothing; only those bound
        // directly to this entity are examined.
        if (part->GetBindMaster() != this) {
            continue;
        }
        const zkPhysics* partPhysics = part->GetPhysics();
        if (partPhysics->IsType(zkPhysics_AF::Type)) {
            gameLocal.Warning("teleported '%s' which has the articulated figure '%s' bound to it\n", GetName(),
                              part->GetName());
        } else if (partPhysics->IsType(zkPhysics_Parametric::Type) &&
                   static_cast<const zkPhysics_Parametric*>(partPhysics)->IsPusher()) {
            gameLocal.Warning("teleported '%s' which has the pushing mover '%s' bound to it\n", GetName(),
                              part->GetName());
        }
    }
}

// Looks up the camera target again and turns both it and this entity towards the first usable
// entity named in the camera target's own "target" keys. Without such an entity the axes stay as
// they are, but the refresh still runs.
void zkEntity::Event_UpdateCameraTarget() {
    SetCameraTarget(gameLocal.FindEntity(spawnArgs.GetString("cameraTarget", "")));
    if (cameraTarget != nullptr) {
        const zkDict& keys = cameraTarget->spawnArgs;
        for (const zkDictPair* pair = keys.MatchPrefix("target"); pair != nullptr;
             pair = keys.MatchPrefix("target", pair)) {
            zkEntity* target = gameLocal.FindEntity(pair->GetValue());
            // Names that lead nowhere and entities of the "target_null" definition are passed
            // over, and the search goes on with the next key.
            if (target == nullptr || zkStr::CompareNoCase(target->GetEntityDefName(), "target_null") == 0) {
                continue;
            }
            zkVec3 dir = target->GetPhysics()->GetOrigin() - cameraTarget->GetPhysics()->GetOrigin();
            // Two entities at the same origin give no direction, and a vector of zero length can't
            // be normalized.
            if (dir.LengthSqr() != 0.0f) {
                dir.Normalize();
            }
            const zkMat3 axis = dir.ToMat3();
            cameraTarget->SetAxis(axis);
            SetAxis(axis);
            break;
        }
    }
    RefreshAfterChange(this);
}

// Measures between the two origins, not between surfaces, so large entities that touch can still
// be far apart by this number.
void zkEntity::Event_DistanceTo(zkEntity* other) {
    if (other == nullptr) {
        zkThread::ReturnFloat(NULL_ENTITY_DISTANCE);
        return;
    }
    zkThread::ReturnFloat(FastDistance(physics->GetOrigin(0), other->GetPhysics()->GetOrigin(0)));
}

void zkEntity::Event_DistanceToPoint(const zkVec3* point) {
    zkThread::ReturnFloat(FastDistance(physics->GetOrigin(0), *point));
}

void zkEntity::Event_StartFx(const char* fx) { zkEntityFx::StartFx(fx, nullptr, nullptr, this, true); }

// Outside a script thread there is nothing to suspend and the call does nothing, whereas
// Event_Wait treats the same case as an error.
void zkEntity::Event_WaitFrame() {
    if (zkThread* thread = zkThread::CurrentThread(); thread != nullptr) {
        thread->WaitFrame();
    }
}

void zkEntity::Event_Wait(float seconds) {
    zkThread* thread = zkThread::CurrentThread();
    if (thread == nullptr) {
        gameLocal.Error("Event 'wait' called from outside thread");
    }
    thread->WaitSec(seconds);
}

// Lets a script test for a function before using callFunction, which raises an error for an
// unknown name.
void zkEntity::Event_HasFunction(const char* funcName) {
    zkThread::ReturnInt(scriptObject.GetFunction(funcName) != nullptr ? 1 : 0);
}

// Runs a function of the entity's script object on the calling thread. The checks go from
// existence to parameter count to parameter type, because each one reads what the check before it
// has established.
void zkEntity::Event_CallFunction(const char* funcName) {
    zkThread* thread = zkThread::CurrentThread();
    if (thread == nullptr) {
        gameLocal.Error("Event 'callFunction' called from outside thread");
    }
    const scriptFunction_t* func = scriptObject.GetFunction(funcName);
    const zkTypeDef* objectType = scriptObject.GetTypeDef();
    if (func == nullptr) {
        // The type may be null when the lookup fails, so the message guards against it. Further
        // down a function has been found, and the type is used without that guard.
        gameLocal.Error("Unknown function '%s' in '%s'", funcName, objectType != nullptr ? objectType->Name() : "");
    }
    // The entity is the only argument passed, so the function may take its own object and nothing
    // more.
    if (func->type->NumParms() != 1) {
        gameLocal.Error("Function '%s' has the wrong number of parameters for 'callFunction'", funcName);
    }
    // The object's type must be the parameter's type or derive from it; otherwise the function
    // would run on an object without the members it expects.
    if (!objectType->Inherits(func->type->GetParmType(0))) {
        gameLocal.Error("Function '%s' is the wrong type for 'callFunction'", funcName);
    }
    thread->CallFunction(this, func, false);
}

void zkEntity::Event_SetNeverDormant(int enable) { SetNeverDormant(enable != 0); }
