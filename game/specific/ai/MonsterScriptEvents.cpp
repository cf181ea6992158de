// The monster base's script events that answer questions about the monster,
// its enemy and its targets, and the small switches of its table.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/projectiles/Projectile.h"
#include "game/ai/PathPrediction.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/world/SoundEntity.h"
#include "ui/UserInterface.h"

namespace {
// Added on each side of the monster's absolute box by Event_ReachedEntity, so a box 32 units wide
// accepts origins across 48.
constexpr float REACHED_SLACK = 8.0f;
constexpr float DEFAULT_SUBTITLE_SECONDS = 2.0f;
// The enemy counts as aiming at the monster only well inside its forward cone.
constexpr float AIMING_COSINE = 0.9f;
// A blocked-move test predicts one second of the animation's movement in one step.
constexpr int BLOCK_TEST_MS = 1000;
// A flyer's predicted move ends only at something solid in its way. The walkers' set below also
// ends at ledges and obstacle entry, which matter only to a monster that moves on the ground.
constexpr int FLYER_BLOCK_STOPS = SE_BLOCKED;
constexpr int WALKER_BLOCK_STOPS = SE_BLOCKED | SE_ENTER_LEDGE_AREA | SE_ENTER_OBSTACLE;
constexpr int DEBUG_DRAW_MS = 16;
const zkVec4 DEBUG_BLOCKED_END(1.0f, 0.0f, 0.0f, 1.0f);

// Null both without a local player and when that player has no HUD, so callers need a single
// check.
zkUserInterface* LocalHud() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    return player != nullptr ? player->hud : nullptr;
}

// Where the entity looks: a player's view, an actor's view axis, else its physics axis.
zkVec3 ForwardOf(zkEntity* ent) {
    // Only the yaw of the player's view is used. The result is level however far the player looks
    // up or down.
    if (ent->IsType(zkPlayer::Type)) {
        return zkAngles(0.0f, static_cast<zkPlayer*>(ent)->viewAngles.yaw, 0.0f).ToForward();
    }
    if (ent->IsType(zkActor::Type)) {
        return static_cast<zkActor*>(ent)->GetLocalAxisInWorld()[0];
    }
    return ent->GetPhysics()->GetAxis()[0];
}

// Null stands for no entity as well as for one of another type, which lets callers pass GetEnemy()
// or an entity slot straight in.
const wqPlayer* LiveGamePlayer(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<const wqPlayer*>(ent) : nullptr;
}

// The next blank-separated word of the text from the position on; the position moves past it.
zkStr NextWord(const char* text, int& at) {
    // Only the space character parts words. For "  muzzle  def" and position 0 the skip stops at
    // 2, the word ends at 8 and "muzzle" is returned; the next call starts at 8. At the end of the
    // text the result is an empty string and the position stays on the terminator.
    while (text[at] == ' ') {
        at++;
    }
    const int start = at;
    while (text[at] != '\0' && text[at] != ' ') {
        at++;
    }
    return zkStr(text + start).Left(at - start);
}

}  // namespace

// ---- missiles ----

// The joint and the projectile's definition are the first two words, however many blanks part them.
void wqMonsterAI::Event_AttackMissileEx(const char* jointAndDef, int launchOnly) {
    int at = 0;
    const zkStr jointName = NextWord(jointAndDef, at);
    const zkStr defName = NextWord(jointAndDef, at);
    if (animator.GetJointHandle(jointName.c_str()) < 0) {
        gameLocal.Error("Event_AttackMissileEx: Joint '%s' not found", jointName.c_str());
    }
    // A text of one word leaves the definition null. AttackMissile hands that null on to
    // LaunchProjectile in its aimed mode, but returns no entity for it in launch-only mode.
    const zkDict* def = defName.Length() > 0 ? gameLocal.FindEntityDefDict(defName.c_str(), false) : nullptr;
    zkThread::ReturnEntity(AttackMissile(jointName.c_str(), def, launchOnly));
}

// "attackMissile" aims at the shoot target before the enemy, as every monster missile does.
void wqMonsterAI::Event_AttackMissile(const char* jointName) {
    zkThread::ReturnEntity(AttackMissile(jointName, nullptr, 0));
}

// Shared by both missile events. With launchOnly zero the shot is aimed through LaunchProjectile;
// any other value spawns the given definition and sends it along the joint's own axis, with no
// target involved.
zkEntity* wqMonsterAI::AttackMissile(const char* jointName, const zkDict* projectileDef, int launchOnly) {
    if (launchOnly == 0) {
        zkEntity* target = gameLocal.EntityForHandle(shootTarget);
        return LaunchProjectile(jointName, target != nullptr ? target : GetEnemy(), true, projectileDef);
    }
    // Launch-only mode has nothing to spawn without a definition, so the script gets a null
    // entity.
    if (projectileDef == nullptr) {
        return nullptr;
    }
    zkEntity* spawned = nullptr;
    gameLocal.SpawnEntityDef(*projectileDef, &spawned);
    // The type test must come before the cast below. An entity of another class goes back to the
    // script as it was spawned, without Create or Launch.
    if (spawned == nullptr || !spawned->IsType(zkProjectile::Type)) {
        return spawned;
    }
    zkVec3 muzzle;
    zkMat3 axis;
    GetMuzzle(jointName, muzzle, axis);
    auto* projectile = static_cast<zkProjectile*>(spawned);
    projectile->Create(this, muzzle, axis);
    projectile->Launch(muzzle, axis, vec3Zero, 0.0f, 1.0f, 1.0f);
    return projectile;
}

// ---- moves ----

void wqMonsterAI::Event_DirectMoveToPosition(const zkVec3* pos) {
    // The running move is closed as done before the direct one is set up, so the stop can't end
    // the new move.
    StopMove(MOVERESULT_DONE);
    DirectMoveToPosition(*pos);
}

// The entity the legs animation's whole movement toward the ideal yaw would run into within a second.
void wqMonsterAI::Event_TestAnimMoveBlocked(const char* animName) {
    const int anim = GetAnim(ANIMCHANNEL_LEGS, animName);
    // Index 0 means the legs have no such animation. The script then gets a null entity and only
    // the warning tells why.
    if (anim == 0) {
        gameLocal.DWarning("missing '%s' animation on '%s' (%s)", animName, GetName(), GetEntityDefName());
        zkThread::ReturnEntity(nullptr);
        return;
    }
    // The animation's movement is in its own frame, so it is turned by the yaw the monster wants,
    // not the one it has, and then into its gravity frame. A movement of (64, 0, 0) with an ideal
    // yaw of 90 becomes (0, 64, 0) before gravity. It serves as a velocity: over the one-second
    // prediction the path is exactly the animation's whole distance, however long the animation
    // plays.
    const zkVec3 movement = animator.TotalMovementDelta(anim) * zkAngles(0.0f, idealYaw, 0.0f).ToMat3() * GravityAxis();
    pathPrediction_t path;
    PredictPath(this, aas, Origin(), movement, BLOCK_TEST_MS, BLOCK_TEST_MS,
                move.type == MOVEMODE_FLY ? FLYER_BLOCK_STOPS : WALKER_BLOCK_STOPS, path);
    if (ai_debugMove.GetBool()) {
        // The box is relative to the origin, so adding the predicted end position shows the
        // monster where the move would stop.
        const zkBounds& bounds = physicsObj.GetBounds();
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_BLOCKED_END,
                               zkBounds(bounds.min + path.endPos, bounds.max + path.endPos), DEBUG_DRAW_MS);
    }
    zkThread::ReturnEntity(const_cast<zkEntity*>(path.blockingEntity));
}

// ---- the enemy ----

void wqMonsterAI::Event_EnemyOnSide() {
    const zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        zkThread::ReturnFloat(0.0f);
        return;
    }
    // The direction runs from the enemy to the monster, so an enemy on the side that axis[1]
    // points to gives a negative answer. With the monster at the origin, axis[1] as (0, 1, 0) and
    // the enemy at (0, 100, 0), the result is -1. Straight ahead or behind gives 0, the same as
    // having no enemy.
    zkVec3 dir = Origin() - foe->GetPhysics()->GetOrigin();
    // Height is dropped before normalizing; otherwise an enemy far above or below would shrink the
    // sideways share.
    dir.z = 0.0f;
    dir.Normalize();
    zkThread::ReturnFloat(dir * physicsObj.GetAxis()[1]);
}

void wqMonsterAI::Event_EnemyAimingAtMe() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    zkVec3 toMe = Origin() - foe->GetPhysics()->GetOrigin();
    toMe.Normalize();
    // A cosine above 0.9 means within about 26 degrees. The direction to the monster keeps its
    // height while a player's forward is level, so a monster 100 units away and 60 up scores at
    // most 0.86 and does not count.
    zkThread::ReturnInt(ForwardOf(foe) * toMe > AIMING_COSINE ? 1 : 0);
}

// An unknown class name answers 0, just like a missing enemy or one of another class.
void wqMonsterAI::Event_EnemyIsA(const char* className) {
    const zkTypeRecord* type = zkClass::GetClass(className);
    const zkEntity* foe = GetEnemy();
    zkThread::ReturnInt(type != nullptr && foe != nullptr && foe->IsType(*type) ? 1 : 0);
}

// Hands out the stored position as it stands, without asking whether there is an enemy now.
void wqMonsterAI::Event_GetLastReachableEnemyPos() { zkThread::ReturnVector(reachableEnemyPos); }

void wqMonsterAI::Event_EnemyInGravityZone() {
    zkEntity* foe = GetEnemy();
    // With no enemy, or one that is not an actor, the answer is 1. A script sees 0 only when an
    // actor's own body test fails.
    if (foe == nullptr || !foe->IsType(zkActor::Type)) {
        zkThread::ReturnFloat(1.0f);
        return;
    }
    zkThread::ReturnFloat(static_cast<zkActor*>(foe)->TestBodyBounds() ? 1.0f : 0.0f);
}

void wqMonsterAI::Event_EnemyInVehicle() {
    zkEntity* foe = GetEnemy();
    const bool inVehicle = foe != nullptr && foe->IsType(zkActor::Type) && static_cast<zkActor*>(foe)->InVehicle();
    zkThread::ReturnInt(inVehicle ? 1 : 0);
}

// Only a wqPlayer can answer 1 here and in the spirit test below; another monster as the enemy
// gives 0.
void wqMonsterAI::Event_EnemyOnWallwalk() {
    const wqPlayer* player = LiveGamePlayer(GetEnemy());
    zkThread::ReturnInt(player != nullptr && player->IsWallWalking() ? 1 : 0);
}

void wqMonsterAI::Event_EnemyInSpirit() {
    const wqPlayer* player = LiveGamePlayer(GetEnemy());
    zkThread::ReturnInt(player != nullptr && player->IsSpiritWalking() ? 1 : 0);
}

// The proxy takes the player's place as the enemy. Visibility is cleared with the switch because
// the old value was found for the former enemy.
void wqMonsterAI::Event_EnemyIsSpirit(zkEntity* /*player*/, zkEntity* proxy) {
    Event_LookAt(nullptr, 0.0f);
    AI_ENEMY_VISIBLE.Set(false);
    enemy = gameLocal.HandleOf(proxy);
}

void wqMonsterAI::Event_EnemyIsPhysical(zkEntity* player, zkEntity* proxy) {
    Event_LookAt(nullptr, 0.0f);
    AI_ENEMY_VISIBLE.Set(false);
    // With a proxy given, the player becomes the enemy unseen. Without one the monster must see
    // the player, and CanSee runs only in that case; if it fails, the handle becomes 0 and the
    // monster is left without an enemy.
    const bool takes = player != nullptr && (proxy != nullptr || CanSee(player, true));
    enemy = takes ? gameLocal.HandleOf(player) : 0;
}

// ---- targets and entities ----

void wqMonsterAI::Event_SetMeleeRange(float range) { melee_range = range; }

void wqMonsterAI::Event_GetShootTarget() { zkThread::ReturnEntity(gameLocal.EntityForHandle(shootTarget)); }

// AttackMissile looks this handle up at each aimed launch, so a change takes effect with the next
// missile.
void wqMonsterAI::Event_SetShootTarget(zkEntity* ent) { shootTarget = gameLocal.HandleOf(ent); }

void wqMonsterAI::Event_TriggerReactEnt() {
    if (zkEntity* ent = gameLocal.EntityForHandle(reactionEntity); ent != nullptr) {
        // The activation is posted, not called directly, so the other entity's reaction does not
        // run inside this event. The monster is passed as the activator.
        ent->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
    }
}

void wqMonsterAI::Event_ReachedEntity(zkEntity* ent) {
    if (ent == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    // The test takes the entity's origin, not its box, against the monster's widened box, edges
    // included. With own.max.x at 116, an origin at x 124 still counts and one at 125 does not,
    // however large the entity is.
    const zkBounds& own = physicsObj.GetAbsBounds();
    const zkVec3 slack(REACHED_SLACK, REACHED_SLACK, REACHED_SLACK);
    const zkVec3& at = ent->GetPhysics()->GetOrigin();
    const zkVec3 low = own.min - slack;
    const zkVec3 high = own.max + slack;
    const bool inside = at.x >= low.x && at.x <= high.x && at.y >= low.y && at.y <= high.y && at.z >= low.z &&
                        at.z <= high.z;
    zkThread::ReturnInt(inside ? 1 : 0);
}

void wqMonsterAI::Event_UseConsole(zkEntity* ent) {
    if (ent == nullptr || !ent->IsType(wqConsole::Type)) {
        return;
    }
    auto* console = static_cast<wqConsole*>(ent);
    // The console decides first whether this monster may use it. The script gets no answer either
    // way.
    if (console->CanUseConsole(this)) {
        console->BeginAIUse(this);
    }
}

void wqMonsterAI::Event_AlertAI(zkEntity* ent, float value) {
    // A zero or negative value raises no alert.
    if (ent == nullptr || value <= 0.0f) {
        return;
    }
    gameLocal.AlertAI(ent, value);
}

void wqMonsterAI::Event_ActivatePhysics() { ActivatePhysics(this); }

// ---- the monster itself ----

void wqMonsterAI::Event_GetVehicle() { zkThread::ReturnEntity(pilotInterface.GetVehicle()); }

void wqMonsterAI::Event_IsVehicleDocked() { zkThread::ReturnInt(pilotInterface.IsVehicleDocked() ? 1 : 0); }

void wqMonsterAI::Event_InGravityZone() { zkThread::ReturnInt(TestBodyBounds() ? 1 : 0); }

void wqMonsterAI::Event_IsRagdoll() { zkThread::ReturnInt(IsActiveAF() ? 1 : 0); }

void wqMonsterAI::Event_MoveDone() { zkThread::ReturnInt(AI_MOVE_DONE.Get() ? 1 : 0); }

void wqMonsterAI::Event_SetTeam(int newTeam) { team = newTeam; }

void wqMonsterAI::Event_SetHeadFocusRate(float rate) { headFocusRate = rate; }

// Head look is the AI's joint control of the look joints; eye look its eye focus.
void wqMonsterAI::Event_EnableHeadlook() { jointControlEnabled = true; }
void wqMonsterAI::Event_DisableHeadlook() { jointControlEnabled = false; }
void wqMonsterAI::Event_EnableEyelook() { allowEyeFocus = true; }
void wqMonsterAI::Event_DisableEyelook() { allowEyeFocus = false; }

void wqMonsterAI::Event_InPlayerFov() {
    // A monster outside the players' potentially visible set is ruled out here, before the loop
    // over the players.
    if (!gameLocal.InPlayerPVS(this)) {
        zkThread::ReturnInt(0);
        return;
    }
    for (int i = 0; i < gameLocal.numClients; i++) {
        // Client entities sit in the first numClients slots. A slot may be empty, which
        // LiveGamePlayer turns into null.
        const wqPlayer* player = LiveGamePlayer(gameLocal.entities[i]);
        if (player != nullptr && player->IsPositionNearEye(Origin())) {
            zkThread::ReturnInt(1);
            return;
        }
    }
    zkThread::ReturnInt(0);
}

void wqMonsterAI::Event_SpawnFX(const char* fxName) {
    if (fxName == nullptr || fxName[0] == '\0') {
        return;
    }
    zkVec3 offset = vec3Zero;
    spawnArgs.GetVector("particle_offset", "0 0 0", offset);
    const zkMat3& axis = GetPhysics()->GetAxis();
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    // The offset is in the monster's frame and turns with it: "10 0 0" on a monster with a yaw of
    // 90 puts the effect 10 units along world y.
    SpawnFxAndNotify(fxName, GetPhysics()->GetOrigin() + offset * axis, axis, &info, nullptr, false);
}

void wqMonsterAI::Event_SplashDamage(const char* key) {
    // The argument names a spawn key, and the key's value names the damage definition. A missing
    // or empty key means no damage.
    const char* damageDef = spawnArgs.GetString(key, "");
    if (damageDef[0] == '\0') {
        return;
    }
    gameLocal.RadiusDamage(physicsObj.GetOrigin(), nullptr, nullptr, this, this, damageDef, 1.0f);
}

void wqMonsterAI::Event_StartSoundDelay(const char* soundKey, int channel, int netSync, float delaySeconds) {
    // A script's huge delay waits the longest period rather than leaving the int range.
    PostEventMS(&EV_StartSound, SecondsToMs(std::max(0.0f, delaySeconds)), soundKey, channel, netSync);
}

// ---- the HUD ----

void wqMonsterAI::Event_Subtitle(int /*wordCount*/) {
    // The text comes only with an animation's word list; a script's bare number names no text.
    const zkList<zkStr>* words = wqAnim::RunningEventWords();
    // The words are read only while an animation event is running; the first is the key of the
    // text, the second, if present, the seconds to show it.
    if (words == nullptr || words->Num() == 0) {
        gameLocal.Warning("subtitle on '%s' has no text: it is given by an animation's word list", GetName());
        return;
    }
    zkUserInterface* hud = LocalHud();
    if (hud == nullptr) {
        return;
    }
    // The values are set before StateChanged and the named event, so the HUD has the new text and
    // place when it starts the display.
    hud->SetStateInt("subtitlex", 0);
    hud->SetStateInt("subtitley", wqSound::SUBTITLE_Y);
    hud->SetStateInt("subtitlecentered", 1);
    hud->SetStateString("subtitletext", common->GetLanguageDict().GetString((*words)[0].c_str()));
    hud->StateChanged(gameLocal.time, false);
    hud->HandleNamedEvent("DisplaySubtitle");
    float seconds = DEFAULT_SUBTITLE_SECONDS;
    if (words->Num() > 1) {
        // Text that is no number reads as 0, and negative values are raised to 0 below, so either
        // has the subtitle's removal posted with no delay.
        seconds = static_cast<float>(std::atof((*words)[1].c_str()));
    }
    // The removal still pending from an earlier subtitle would cut the new one short. If one
    // starts at 0 for 5 seconds and another at 4 for 3 seconds, the second must last until 7, not
    // 5.
    CancelEvents(&EV_WqSubtitleOff);
    PostEventMS(&EV_WqSubtitleOff, SecondsToMs(std::max(0.0f, seconds)));
}

void wqMonsterAI::Event_SubtitleOff() {
    // The HUD is looked up again because the player or the HUD may have gone since the subtitle
    // was shown.
    if (zkUserInterface* hud = LocalHud(); hud != nullptr) {
        hud->HandleNamedEvent("RemoveSubtitleInstant");
    }
}

// ---- paths ----

void wqMonsterAI::Event_FollowPath(const char* pathName) {
    const zkTypeDef* objectType = scriptObject.GetTypeDef();
    if (objectType == nullptr) {
        return;
    }
    const scriptFunction_t* follow = scriptObject.GetFunction("follow_alternate_path");
    if (follow == nullptr) {
        gameLocal.Error("Function 'follow_alternate_path' not found on entity '%s' for function call from '%s'",
                        GetName(), GetName());
    }
    // The thread calls the function on this monster, so its one parameter must be the object
    // itself, of exactly the script object's type.
    if (follow->type->NumParms() != 1) {
        gameLocal.Error(
            "Function 'follow_alternate_path' on entity '%s' has the wrong number of parameters for function call "
            "from '%s'",
            GetName(), GetName());
    }
    if (follow->type->GetParmType(0) != objectType) {
        gameLocal.Error("Function 'follow_alternate_path' on entity '%s' is the wrong type for function call from '%s'",
                        GetName(), GetName());
    }
    // The function takes nothing but the object, so the path's name travels in the spawn key
    // "alt_path". It has to be set before the thread starts and reads it.
    spawnArgs.Set("alt_path", pathName);
    auto* thread = new zkThread();
    thread->CallFunction(this, follow, false);
    thread->Start();
}

// ---- portals ----

void wqMonsterAI::AddPortalSpawnKeys(zkDict& args) const {
    constexpr const char* PORTAL_PREFIX = "portal_";
    const int prefixLength = static_cast<int>(std::strlen(PORTAL_PREFIX));
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(PORTAL_PREFIX); kv != nullptr;
         kv = spawnArgs.MatchPrefix(PORTAL_PREFIX, kv)) {
        // The prefix is cut off by moving the key's pointer: "portal_buddy" on the monster becomes
        // "buddy" on the portal.
        args.Set(kv->GetKey() + prefixLength, kv->GetValue());
    }
}

void wqMonsterAI::Event_CreateMonsterPortal() {
    const char* buddy = spawnArgs.GetString("portal_buddy", "");
    // The real portal needs a buddy that exists in the world at this moment. An unset or unknown
    // name selects the fake portal's definition.
    const char* defKey = buddy[0] != '\0' && gameLocal.FindEntity(buddy) != nullptr ? "def_portal" : "def_fakeportal";
    const char* defName = spawnArgs.GetString(defKey, "");
    if (defName[0] == '\0') {
        return;
    }
    zkDict args;
    args.Set("classname", defName);
    args.Set("origin", GetPhysics()->GetOrigin().ToString());
    zkEntity* foe = GetEnemy();
    if (spawnArgs.GetInt("portal_face", "0") != 0 && foe != nullptr) {
        const float yaw = (foe->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin()).ToYaw();
        // The portal's angle is cut to whole degrees, 137.8 giving "137", while the monster takes
        // the full yaw. Both its ideal and current yaw are set, so it faces the enemy at once
        // instead of turning.
        args.Set("angle", FormatTemp("%i", static_cast<int>(yaw)));
        idealYaw = currentYaw = yaw;
    } else {
        // Without facing, the portal copies the monster's own "angle", and "rotation" only if
        // there is no angle. With neither key, no direction is passed on.
        const char* angle = spawnArgs.GetString("angle", "");
        if (angle[0] != '\0') {
            args.Set("angle", angle);
        } else if (const zkDictPair* rotation = spawnArgs.FindKey("rotation"); rotation != nullptr) {
            args.Set("rotation", rotation->GetValue());
        }
    }
    // These keys come after the ones above and replace them, so "portal_angle" wins over the
    // computed angle. The portal's name is set afterwards and can't be replaced this way.
    AddPortalSpawnKeys(args);
    args.Set("gamePortalName", GetName());
    zkEntity* portal = nullptr;
    if (!gameLocal.SpawnEntityDef(args, &portal) || portal == nullptr) {
        return;
    }
    const zkMat3 axis = portal->GetPhysics()->GetAxis();
    zkVec3 shift = vec3Zero;
    spawnArgs.GetVector("offset_portal_vector", "0 0 0", shift);
    // Both offsets follow the portal's axes, not the monster's, which is why they wait until it
    // has spawned. An "offset_portal" of 16 moves an upright portal 16 units up.
    portal->SetOrigin(portal->GetPhysics()->GetOrigin() + axis[2] * spawnArgs.GetFloat("offset_portal", "0") +
                      shift * axis);
    if (const zkEventDef* update = zkEventDef::FindEvent("updateCameraTarget"); update != nullptr) {
        // Processed at once and after SetOrigin, so the camera target is updated for the portal's
        // final place, ahead of the activation posted below.
        portal->ProcessEvent(update);
    }
    portal->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(gameLocal.GetLocalPlayer()));
}

// ---- aiming ----

void wqMonsterAI::Event_HitCheck(zkEntity* ent, const char* animName) {
    const int anim = animator.GetAnim(animName);
    // Apart from visibility and the entity, this guards the lookup below: the animation's number
    // is the index into launchOffsets, and 0 means no such animation.
    if (!AI_ENEMY_VISIBLE.Get() || ent == nullptr || anim <= 0 || anim >= launchOffsets.Num()) {
        zkThread::ReturnInt(0);
        return;
    }
    zkVec3 toward = ent->GetPhysics()->GetOrigin() - physicsObj.GetOrigin();
    toward.z = 0.0f;
    // The launch point is worked out as if the monster already faced the entity. Its present yaw
    // plays no part, so the answer holds for a shot made after turning.
    const zkMat3 frame = zkAngles(0.0f, toward.ToYaw(), 0.0f).ToMat3();
    const zkVec3 launch = physicsObj.GetOrigin() + launchOffsets[anim] * frame;
    // Built on the first check that needs it and then kept for later ones.
    if (projectileClipModel == nullptr) {
        BuildProjectileClipModel();
    }
    const zkVec3 from = ClearLaunchPoint(projectileClipModel, launch, frame);
    zkVec3 dir;
    // Only whether an aim exists matters; the direction itself is dropped.
    zkThread::ReturnInt(ComputeAimDirection(from, ent, nullptr, dir) ? 1 : 0);
}
