/*
 * Brings a monster to life from its spawn keys and runs its frame. Spawn reads the keys, binds the
 * script object's fields, then builds physics, navigation and projectiles in an order where later
 * steps rely on earlier ones. In a normal frame Think runs the script first, then the move handler
 * for the current move type, then touch events, and finishes with animation and presentation. The
 * script and this class communicate through the bound "AI_" fields, several of which are cleared
 * at fixed points of the frame. Hidden, cinematic and riding monsters take shorter paths through
 * Think.
 */
#include "game/ai/AI.h"

#include <cstring>

#include "framework/CmdSystem.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/SpawnRefusal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "collision/AASFile.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// Added to the spawn height in SetupPhysics, so the body starts slightly above the floor rather
// than touching it.
constexpr float SPAWN_LIFT = 0.25f;
constexpr int BIG_MONSTER_CLIP_MASK = CONTENTS_SOLID | CONTENTS_MONSTERCLIP | CONTENTS_FORCEFIELD | CONTENTS_HUNTERCLIP;

zkAngles DictAngles(const zkDict& args, const char* key, const char* defaultText) {
    // The vector's numbers go into the angles in order, which makes the second one the yaw.
    const zkVec3 v = DictVector(args, key, defaultText);
    return zkAngles(v.x, v.y, v.z);
}

// The key with the first occurrence of the text taken out.
zkStr WithoutFirst(const zkStr& key, const char* text) {
    // "look_joint Spine" without "look_joint " gives "Spine": the match is at 0, so nothing is
    // kept from the left and the rest starts at character 11. A key without the text comes back
    // whole.
    const int at = zkStr::FindText(key.c_str(), text, true, 0);
    if (at < 0) {
        return key;
    }
    zkStr result = key.Left(at);
    result += key.Substring(at + static_cast<int>(std::strlen(text)), key.Length());
    return result;
}

}  // namespace

// Indexed by moveCommand_t, so the order must follow the enum. NUM_NONMOVING_COMMANDS shares the
// value 3 with MOVE_TO_ENEMY and therefore has no entry. The array has a fixed size, so a
// forgotten name would leave a null pointer at its end.
const char* const moveCommandNames[NUM_MOVE_COMMANDS] = {
    "MOVE_NONE",        "MOVE_FACE_ENEMY",         "MOVE_FACE_ENTITY", "MOVE_TO_ENEMY",
    "MOVE_TO_ENEMYHEIGHT", "MOVE_TO_ENTITY",       "MOVE_OUT_OF_RANGE", "MOVE_TO_ATTACK_POSITION",
    "MOVE_TO_COVER",    "MOVE_TO_POSITION",        "MOVE_TO_POSITION_DIRECT", "MOVE_SLIDE_TO_POSITION",
    "MOVE_WANDER",
};


// Const because it changes the script object's byte and not the binding itself.
void zkScriptFlag::Set(bool value) const {
    if (data != nullptr) {
        *data = value ? 1 : 0;
    }
}

bool zkScriptFlag::Get() const { return data != nullptr && *data != 0; }

void zkScriptNumber::Set(float value) const {
    if (data != nullptr) {
        // Copied byte by byte because the storage is a plain byte pointer, which may not be
        // aligned or typed for a float.
        std::memcpy(data, &value, sizeof(value));
    }
}

float zkScriptNumber::Get() const {
    // An unbound number reads as 0.
    float value = 0.0f;
    if (data != nullptr) {
        std::memcpy(&value, data, sizeof(value));
    }
    return value;
}

// ---- construction ----

zkAI::zkAI() {
    launchOffsets.SetGranularity(LIST_DEFAULT_GRANULARITY);
    lookJoints.SetGranularity(LIST_DEFAULT_GRANULARITY);
    lookJointAngles.SetGranularity(LIST_DEFAULT_GRANULARITY);
    headLookJoints.SetGranularity(LIST_DEFAULT_GRANULARITY);
    headLookJointAngles.SetGranularity(LIST_DEFAULT_GRANULARITY);
    particles.SetGranularity(LIST_DEFAULT_GRANULARITY);
    entityFlags.neverDormant = false;
    allowPain = true;
    allowEyeFocus = true;
}

zkAI::~zkAI() {
    FreeProjectileClipModels();
    // A handle of -1 means no light was added to the render world.
    if (muzzleFlashHandle != -1) {
        RenderWorldFreeLightDef(gameRenderWorld, muzzleFlashHandle);
    }
    // The pilot interface and the physics object are members, destroyed before the base class
    // destructor runs. Detaching them here keeps the base from being left with pointers to dead
    // objects. The comparisons leave alone an interface or physics object that belongs to
    // something else, as after a refused spawn.
    if (GetVehicleInterface() == &pilotInterface) {
        SetVehicleInterface(nullptr);
    }
    if (GetPhysics() == &physicsObj) {
        SetPhysics(nullptr);
    }
}

// ---- spawning ----

void zkAI::Spawn() {
    // Refused before any key is read, so nothing below has been set up for such an entity.
    if (!g_monsters.GetBool()) {
        RefuseSpawn(*this);
        return;
    }
    ReadSpawnNumbers();
    ReadTalkState();
    LinkScriptVariables();
    entityFlags.takedamage = !DictBool(spawnArgs, "noDamage", "0");
    enemy = 0;
    allowMove = true;
    animator.SetOptionFlag(true);
    SetCombatModel();
    lookMin = DictAngles(spawnArgs, "look_min", "-80 -75 0");
    lookMax = DictAngles(spawnArgs, "look_max", "80 75 0");
    SetupLookJoints();
    ComputeLaunchOffsets();
    eyeMin = DictAngles(spawnArgs, "eye_turn_min", "-10 -30 0");
    eyeMax = DictAngles(spawnArgs, "eye_turn_max", "10 30 0");
    eyeVerticalOffset = spawnArgs.GetFloat("eye_verticle_offset", "5");
    eyeHorizontalOffset = spawnArgs.GetFloat("eye_horizontal_offset", "-8");
    eyeFocusRate = spawnArgs.GetFloat("eye_focus_rate", "0.5");
    headFocusRate = spawnArgs.GetFloat("head_focus_rate", "0.1");
    headAlignInterval = SecondsToMs(spawnArgs.GetFloat("focus_align_time", "1"));
    flashJoint = animator.GetJointHandle(spawnArgs.GetString("bone_flash", ""));
    SetupFocusJoints();
    SetupMuzzleFlashLight();
    // SetupFacing, SetAAS and HideUntilActivated work on physicsObj, so its shape, origin and
    // gravity must be in place first.
    SetupPhysics();
    SetupFacing();
    SetAAS();
    BuildProjectileInfos();
    ReadDefaultProjectile();
    particles.Clear();
    particlesRestart = true;
    useBoneAxis = DictBool(spawnArgs, "useBoneAxis", "0");
    SpawnJointParticles("smokeParticleSystem");
    // Has to come after the damage flag and the physics contents were set, since it takes both
    // away again from a monster that starts hidden.
    HideUntilActivated();
    // Think treats an enemy with health below 1 as dead, so a monster without health would count
    // as dead to whoever chose it as enemy.
    if (health < 1) {
        gameLocal.Warning("entity '%s' doesn't have health set", GetName());
        health = 1;
    }
    SelectChatterSound();
    // Without this flag Think skips the script and the move handlers.
    BecomeActive(THINK_GENERAL);
    if (af_push_moveables) {
        // Posed before clipping is enabled, so the figure does not begin colliding at the place
        // where it was loaded.
        PoseFigureWhereAnimated();
        af.GetPhysics()->EnableClip();
    }
    StopMove(MOVERESULT_DONE);
    SetVehicleInterface(&pilotInterface);
}

void zkAI::ReadSpawnNumbers() {
    // The second text is the value used when the key is absent, so walkers get flying values as
    // well.
    team = spawnArgs.GetInt("team", "1");
    rank = spawnArgs.GetInt("rank", "0");
    fly_offset = spawnArgs.GetInt("fly_offset", "0");
    fly_speed = spawnArgs.GetFloat("fly_speed", "100");
    fly_bob_strength = spawnArgs.GetFloat("fly_bob_strength", "50");
    fly_bob_vert = spawnArgs.GetFloat("fly_bob_vert", "2");
    fly_bob_horz = spawnArgs.GetFloat("fly_bob_horz", "2.7");
    fly_seek_scale = spawnArgs.GetFloat("fly_seek_scale", "4");
    fly_roll_scale = spawnArgs.GetFloat("fly_roll_scale", "90");
    fly_roll_max = spawnArgs.GetFloat("fly_roll_max", "60");
    fly_pitch_scale = spawnArgs.GetFloat("fly_pitch_scale", "45");
    fly_pitch_max = spawnArgs.GetFloat("fly_pitch_max", "30");
    melee_range = spawnArgs.GetFloat("melee_range", "64");
    projectile_height_to_distance_ratio = spawnArgs.GetFloat("projectile_height_to_distance_ratio", "1");
    turn_rate = spawnArgs.GetFloat("turn_rate", "360");
}

void zkAI::ReadTalkState() {
    // A name with "talks" gives 2 (ready), a name alone gives 3 (busy), and no name gives 0 even
    // if "talks" is set.
    const bool talks = DictBool(spawnArgs, "talks", "0");
    if (spawnArgs.FindKey("npc_name") != nullptr) {
        talkState = talks ? 2 : 3;
    } else {
        talkState = 0;
    }
    animate_z = DictBool(spawnArgs, "animate_z", "0");
    af_push_moveables = DictBool(spawnArgs, "af_push_moveables", "0");
    kick_force = spawnArgs.GetFloat("kick_force", "4096");
    ignore_obstacles = DictBool(spawnArgs, "ignore_obstacles", "0");
    blockedRadius = spawnArgs.GetFloat("blockedRadius", "-1");
    blockedMoveTime = spawnArgs.GetInt("blockedMoveTime", "750");
    blockedAttackTime = spawnArgs.GetInt("blockedAttackTime", "750");
    // SetupPhysics, HideUntilActivated, Think and Activate treat any non-zero count as a cinematic
    // monster.
    numCinematics = spawnArgs.GetInt("num_cinematics", "0");
    currentCinematic = 0;
}

void zkAI::LinkScriptVariables() {
    // Each row fills exactly one of the two pointers. The names must match the script object's
    // fields, because a field that is not found is an error.
    const scriptBinding_t bindings[] = {
        {"AI_TALK", &AI_TALK, nullptr},
        {"AI_DAMAGE", &AI_DAMAGE, nullptr},
        {"AI_PAIN", &AI_PAIN, nullptr},
        {"AI_SPECIAL_DAMAGE", nullptr, &AI_SPECIAL_DAMAGE},
        {"AI_DEAD", &AI_DEAD, nullptr},
        {"AI_ENEMY_VISIBLE", &AI_ENEMY_VISIBLE, nullptr},
        {"AI_ENEMY_IN_FOV", &AI_ENEMY_IN_FOV, nullptr},
        {"AI_ENEMY_DEAD", &AI_ENEMY_DEAD, nullptr},
        {"AI_MOVE_DONE", &AI_MOVE_DONE, nullptr},
        {"AI_ONGROUND", &AI_ONGROUND, nullptr},
        {"AI_ACTIVATED", &AI_ACTIVATED, nullptr},
        {"AI_FORWARD", &AI_FORWARD, nullptr},
        {"AI_JUMP", &AI_JUMP, nullptr},
        {"AI_ENEMY_REACHABLE", &AI_ENEMY_REACHABLE, nullptr},
        {"AI_BLOCKED", &AI_BLOCKED, nullptr},
        {"AI_DEST_UNREACHABLE", &AI_DEST_UNREACHABLE, nullptr},
        {"AI_HIT_ENEMY", &AI_HIT_ENEMY, nullptr},
        {"AI_OBSTACLE_IN_PATH", &AI_OBSTACLE_IN_PATH, nullptr},
        {"AI_PUSHED", &AI_PUSHED, nullptr},
    };
    BindScriptVariables(bindings, sizeof(bindings) / sizeof(bindings[0]));
}

void zkAI::BindScriptVariables(const scriptBinding_t* bindings, int count) {
    for (int i = 0; i < count; i++) {
        const scriptBinding_t& binding = bindings[i];
        // The pointer that is set also selects the script type looked up: a float for a number, a
        // boolean for a flag.
        const scriptKind_t kind = binding.number != nullptr ? KIND_FLOAT : KIND_BOOLEAN;
        uint8_t* storage = scriptObject.GetVariable(binding.name, kind);
        if (storage == nullptr) {
            // A hard error because binding null would go unnoticed: the flag would ignore writes
            // and read false.
            gameLocal.Error("Missing '%s' field in script object '%s'", binding.name, scriptObject.GetTypeName());
        }
        if (binding.flag != nullptr) {
            binding.flag->Bind(storage);
        } else {
            binding.number->Bind(storage);
        }
    }
}

// Body joints turned by looking: a known joint with a non-zero turn joins the
// list; unknown names are reported once all keys were read.
void zkAI::SetupLookJoints() {
    constexpr const char* prefix = "look_joint";
    zkList<zkStr> unknown;
    // Passing the last pair back continues the search after it. Keys starting with
    // "headlook_joint" do not match this prefix and are left to SetupHeadLookJoints.
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr; kv = spawnArgs.MatchPrefix(prefix, kv)) {
        const zkStr jointName = WithoutFirst(kv->GetKey(), "look_joint ");
        const int joint = animator.GetJointHandle(jointName.c_str());
        if (joint == -1) {
            unknown.Append(jointName);
            continue;
        }
        const zkVec3 turn = DictVector(spawnArgs, kv->GetKey(), "0 0 0");
        // Only the first two numbers count: "0.5 0.3 9" is stored as (0.5, 0.3, 0), and "0 0 9" is
        // skipped.
        if (turn.x == 0.0f && turn.y == 0.0f) {
            continue;
        }
        // Both lists grow together, so the same index gives a joint and its turn.
        lookJoints.Append(joint);
        lookJointAngles.Append(zkAngles(turn.x, turn.y, 0.0f));
    }
    if (unknown.Num() == 0) {
        return;
    }
    // If at least one joint was accepted, the unknown ones are merely counted in a developer
    // warning; if none was, each is named in a normal warning.
    if (lookJoints.Num() > 0) {
        gameLocal.DWarning("Ignoring %d unknown look_joint entries on entity %s", unknown.Num(), GetName());
        return;
    }
    for (int i = 0; i < unknown.Num(); i++) {
        gameLocal.Warning("Unknown look_joint '%s' on entity %s", unknown[i].c_str(), GetName());
    }
}

// The head's joints turned by looking, as the body's; an unknown name is reported at once.
void zkAI::SetupHeadLookJoints() {
    // The caller must have made sure that there is a head, as SetupFocusJoints does.
    zkAFAttachment* headEnt = GetHeadEntity();
    constexpr const char* prefix = "headlook_joint";
    for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr; kv = spawnArgs.MatchPrefix(prefix, kv)) {
        const zkStr jointName = WithoutFirst(kv->GetKey(), "headlook_joint ");
        const int joint = headEnt->animator.GetJointHandle(jointName.c_str());
        if (joint == -1) {
            gameLocal.Warning("Unknown headlook_joint '%s' on entity %s", jointName.c_str(), GetName());
            continue;
        }
        const zkVec3 turn = DictVector(spawnArgs, kv->GetKey(), "0 0 0");
        if (turn.x == 0.0f && turn.y == 0.0f) {
            continue;
        }
        headLookJoints.Append(joint);
        headLookJointAngles.Append(zkAngles(turn.x, turn.y, 0.0f));
    }
}

void zkAI::SetupFocusJoints() {
    zkAFAttachment* headEnt = GetHeadEntity();
    const char* focusName = spawnArgs.GetString("bone_focus", "");
    if (headEnt != nullptr) {
        SetupHeadLookJoints();
        if (focusName[0] != '\0') {
            // This index belongs to the head's skeleton. Without a head the same member holds a
            // body joint, so its users must pick the matching animator.
            focusJoint = headEnt->animator.GetJointHandle(focusName);
            if (focusJoint == -1) {
                gameLocal.Warning("Joint '%s' not found on head on '%s'", focusName, GetName());
            }
        }
    } else if (focusName[0] != '\0') {
        focusJoint = BodyJointOrWarn("bone_focus");
    }
    // These two are looked up on the body even when there is a separate head.
    orientationJoint = BodyJointOrWarn("bone_orientation");
    flyTiltJoint = BodyJointOrWarn("bone_flytilt");
}

int zkAI::BodyJointOrWarn(const char* key) const {
    const char* jointName = spawnArgs.GetString(key, "");
    // A missing key gives -1 silently, while a name the model lacks gives -1 with a warning.
    if (jointName[0] == '\0') {
        return -1;
    }
    const int joint = animator.GetJointHandle(jointName);
    if (joint == -1) {
        gameLocal.Warning("Joint '%s' not found on '%s'", jointName, GetName());
    }
    return joint;
}

void zkAI::SetupPhysics() {
    const zkClipModel* spawnShape = GetPhysics()->GetClipModel();
    if (spawnShape == nullptr) {
        // The body's physics cannot work without a shape; refuse the spawn instead of failing later.
        gameLocal.Error("AI '%s' has no clip model (give it \"size\", \"mins\"/\"maxs\" or \"clipmodel\")", GetName());
    }
    physicsObj.SetSelf(this);
    // The body gets its own clip model built from the spawn shape, which stays with the physics
    // object it came from.
    physicsObj.SetClipModel(new zkClipModel(spawnShape), 1.0f, 0);
    physicsObj.SetMass(spawnArgs.GetFloat("mass", "100"));
    if (DictBool(spawnArgs, "big_monster", "0")) {
        // With contents of 0 no other mover's mask can match this box.
        physicsObj.SetContents(0);
        physicsObj.SetClipMask(BIG_MONSTER_CLIP_MASK);
    } else {
        physicsObj.SetContents(useCombatBBox ? CONTENTS_BODY | CONTENTS_SOLID : CONTENTS_BODY);
        physicsObj.SetClipMask(CONTENTS_MASK_MONSTER_SOLID);
    }
    physicsObj.SetOrigin(GetPhysics()->GetOrigin() + zkVec3(0.0f, 0.0f, SPAWN_LIFT));
    // A cinematic monster has no gravity to pull it away from where its animations place it.
    if (numCinematics != 0) {
        physicsObj.SetGravity(vec3Zero);
    } else {
        // The direction is not normalized, so its length scales the pull: "0 0 -0.5" gives half
        // the normal gravity.
        physicsObj.SetGravity(DictVector(spawnArgs, "gravityDir", "0 0 -1") * g_gravity.GetFloat());
    }
    // Switched last, because until here GetPhysics() is still the spawn physics that supplies the
    // shape and the origin.
    SetPhysics(&physicsObj);
}

void zkAI::SetupFacing() {
    const zkMat3 gravityAxis = GravityAxis();
    const zkVec3 forward = viewAxis[0];
    // The view direction is expressed in the gravity frame, so yaw is measured around the
    // monster's own up axis.
    const zkVec3 local(forward * gravityAxis[0], forward * gravityAxis[1], forward * gravityAxis[2]);
    currentYaw = YawOfVector(local);
    // The two yaws use different ranges. Facing along negative y, currentYaw is 270 and idealYaw
    // is -90.
    idealYaw = NormalizeYaw180(currentYaw);
    move.blockTime = 0;
    move.avoidEnemy = false;
}

void zkAI::SetAAS() {
    const char* aasName = spawnArgs.GetString("use_aas", "");
    aas = gameLocal.GetAAS(aasName);
    const aasFileParams_t* settings = aas != nullptr ? aas->GetSettings() : nullptr;
    // Navigation without settings is treated like none at all, so later code needs to test only
    // aas for null.
    if (settings == nullptr) {
        aas = nullptr;
        if (DictBool(spawnArgs, "noaas_warning", "0")) {
            gameLocal.Printf("WARNING: %s has no AAS file\n", GetName());
        }
        return;
    }
    const zkBounds& aasBounds = settings->boundingBoxes[0];
    const zkBounds& bounds = physicsObj.GetBounds();
    for (int axis = 0; axis < 3; axis++) {
        // An equal size still fits. With a navigation box from -24 to 24 on an axis, a body from
        // -24 to 24 passes and one from -25 to 25 is an error.
        if (aasBounds.min[axis] > bounds.min[axis] || bounds.max[axis] > aasBounds.max[axis]) {
            gameLocal.Error("%s cannot use use_aas %s\n", GetName(), aasName);
        }
    }
    // The body then climbs the same steps that the navigation areas were built for.
    physicsObj.SetMaxStepHeight(settings->maxStepHeight);
}

void zkAI::HideUntilActivated() {
    const bool waits = DictBool(spawnArgs, "hide", "0") || DictBool(spawnArgs, "teleport", "0") ||
                       DictBool(spawnArgs, "trigger_anim", "0");
    // A monster that is shown at once starts its ambient sound here and skips the hiding below.
    if (numCinematics == 0 && !waits) {
        StartSound("snd_ambient", SOUND_CHANNEL_AMBIENT, 0, false, nullptr);
        return;
    }
    entityFlags.takedamage = false;
    // No contents and no clip link, so nothing can bump into the hidden monster.
    physicsObj.SetContents(0);
    physicsObj.UnlinkClip();
    Hide();
}

void zkAI::SetMoveType(int type) {
    move.type = type;
    // Every type except flying, even the static and dead ones, gets the walker's flags.
    travelFlags = type == MOVEMODE_FLY ? AAS_TRAVEL_FLIER : AAS_TRAVEL_WALKER;
}

zkMat3 zkAI::GravityAxis() const { return physicsObj.GetAxis(); }

// viewAxis is kept relative to gravity; with an upright gravity axis the result equals viewAxis.
zkMat3 zkAI::ViewAxisInWorld() const { return viewAxis * GravityAxis(); }

// ---- the frame ----

void zkAI::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        zkEntity* current = GetEnemy();
        // Handled before the script runs, so its state code can react to the death in this same
        // frame.
        if (current != nullptr && current->health < 1) {
            EnemyDead();
        }
        // In a vehicle the pending yaw is not applied and stays stored.
        if (!InVehicle()) {
            ApplyDeltaViewYaw();
        }
        // The order matters: a cinematic monster goes this way even when hidden, and a hidden one
        // that may not move runs its script but no movement.
        if (numCinematics != 0) {
            ThinkCinematic();
        } else if (IsHidden() && !allowHiddenMovement) {
            RunScriptAndAnimState();
        } else if (InVehicle()) {
            UpdateScript();
            UpdateAnimState();
        } else {
            walkIK.ClearJoints();
            // Emptied before the move, so that SendTouchEvents does not report contacts of an
            // earlier frame.
            physicsObj.SetNumTouchEntities(0);
            ThinkByMoveType();
            SendTouchEvents();
        }
        // Comes after the script's turn: pain that arrived between two thinks would be lost if it
        // were cleared earlier.
        ClearFrameScriptFlags();
    } else if ((thinkFlags & THINK_PHYSICS) != 0) {
        RunPhysics();
    }
    TickAndPushTouching();
    FinishFrame();
}

void zkAI::ClearFrameScriptFlags() {
    AI_PAIN.Set(false);
    AI_SPECIAL_DAMAGE.Set(0.0f);
    AI_PUSHED.Set(false);
}

void zkAI::TickAndPushTouching() {
    if ((thinkFlags & THINK_TICKER) != 0) {
        Ticker();
    }
    if (af_push_moveables) {
        PushTouchingEntities();
    }
}

void zkAI::ApplyDeltaViewYaw() {
    const float deltaYaw = deltaViewAngles.yaw;
    currentYaw += deltaYaw;
    // An ideal yaw of 170 turned by 20 becomes -170 rather than 190.
    idealYaw = NormalizeYaw180(idealYaw + deltaYaw);
    // Cleared so that the same turn is not applied again next frame.
    deltaViewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    viewAxis = zkAngles(0.0f, currentYaw, 0.0f).ToMat3();
}

void zkAI::ThinkCinematic() {
    // A hidden cinematic monster does not advance by itself; Activate moves it on.
    if (!IsHidden() && torsoAnim.AnimDone(0)) {
        AdvanceCinematic();
    }
    RunPhysics();
}

bool zkAI::MoveByType() {
    switch (move.type) {
        case MOVEMODE_DEAD:
            DeadMove();
            // False makes ThinkByMoveType skip chatter and blinking, which a dead body must not
            // do.
            return false;
        case MOVEMODE_ANIM:
            AnimMove();
            return true;
        case MOVEMODE_SLIDE:
            SlideMove();
            return true;
        case MOVEMODE_FLY:
            FlyMove();
            return true;
        case MOVEMODE_STATIC:
            StaticMove();
            return true;
        default:
            return false;
    }
}

void zkAI::ThinkByMoveType() {
    // The script goes first, so a move type it sets decides the handler run in this same frame.
    RunScriptAndAnimState();
    if (!MoveByType()) {
        return;
    }
    UpdateChatter();
    CheckBlink();
}

void zkAI::FinishFrame() {
    if (IsHidden() && allowHiddenMovement) {
        animator.ServiceAnims(gameLocal.previousTime, gameLocal.time);
    }
    UpdateMuzzleFlash();
    UpdateAnimation();
    EmitJointParticles();
    PresentRenderEntity();
    UpdateDamageEffects();
    LinkCombatModel();
}

void zkAI::RunScriptAndAnimState() {
    UpdateScript();
    // Cleared once the script has had its look, so a hit recorded later in the frame lasts until
    // the next script run.
    AI_HIT_ENEMY.Set(false);
    // Tested after the script, which may just have shown or hidden the monster.
    if (allowHiddenMovement || !IsHidden()) {
        UpdateAnimState();
    }
}

void zkAI::SendTouchEvents() {
    for (int i = 0; i < physicsObj.GetNumTouchEntities(); i++) {
        zkEntity* touched = gameLocal.entities[physicsObj.GetTouchEntity(i)];
        // An earlier touch handler may have removed the entity, so the slot is checked for each
        // contact.
        if (touched == nullptr || !touched->RespondsTo(EV_Touch)) {
            continue;
        }
        // The trace is zeroed, so handlers learn who touched them but not where.
        traceResult_t trace{};
        touched->ProcessEvent(&EV_Touch, static_cast<zkEntity*>(this), &trace);
    }
}

// ---- activation, dormancy and talking ----

void zkAI::Activate(zkEntity* activator) {
    if (AI_DEAD.Get()) {
        return;
    }
    dormantSince = 0;
    // For a cinematic monster activation means the next step of its sequence; it takes no enemy
    // and AI_ACTIVATED stays unset.
    if (numCinematics != 0) {
        AdvanceCinematic();
        return;
    }
    AI_ACTIVATED.Set(true);
    // The type test comes first because the cast to zkActor below depends on it. An enemy already
    // chosen is kept.
    if (activator != nullptr && activator->IsType(zkActor::Type) && GetEnemy() == nullptr &&
        (ReactionTo(activator) & REACTION_ACTIVATE) != 0) {
        SetEnemy(static_cast<zkActor*>(activator));
        RecordEnemyPosition();
    }
    // During a cinematic the body, and then its head, are posed and presented at once instead of
    // waiting for the next think.
    if (cinematic) {
        RunScriptAndAnimState();
        animator.ForceUpdate();
        UpdateAnimation();
        RefreshVisuals();
        PresentRenderEntity();
        zkAFAttachment* headEnt = GetHeadEntity();
        if (headEnt != nullptr) {
            RunPhysics();
            headEnt->animator.ForceUpdate();
            headEnt->UpdateAnimation();
            headEnt->RefreshVisuals();
            headEnt->PresentRenderEntity();
        }
    }
}

void zkAI::EnterDormancy() {
    for (int i = 0; i < particles.Num(); i++) {
        particles[i].time = 0;
    }
    // Leaves the enemy's list but keeps the enemy handle, which lets LeaveDormancy join that list
    // again.
    if (enemyNode.InList()) {
        enemyNode.Remove();
    }
}

void zkAI::LeaveDormancy() {
    zkActor* current = EnemyActor();
    // Skipped when the enemy is gone or the node is already linked, so it is not added twice.
    if (current != nullptr && !enemyNode.InList()) {
        enemyNode.AddToEnd(current->EnemyList());
    }
    for (int i = 0; i < particles.Num(); i++) {
        particles[i].time = gameLocal.time;
    }
}

int zkAI::EffectiveTalkState() const {
    // Death is tested before hiding, so a hidden dead talker reports 1 and not 0. The stored
    // talkState is left unchanged.
    if (talkState != 0 && AI_DEAD.Get()) {
        return 1;
    }
    if (IsHidden()) {
        return 0;
    }
    return talkState;
}

void zkAI::SetTalkTarget(zkEntity* target) {
    // In any other state the call is ignored and the earlier target stays. When ready, a null
    // target clears AI_TALK.
    if (talkState != 2) {
        return;
    }
    talkTarget = gameLocal.HandleOf(target);
    AI_TALK.Set(target != nullptr);
}

void zkAI::BeginAttack(const char* name) {
    attack = name;
    lastAttackTime = gameLocal.time;
}

void zkAI::ApplyFlySeek(zkVec3& velocity, const zkVec3& goal) const {
    // Steers by the distance left from where the flyer will be in 0.3 seconds, so it brakes before
    // arriving. With the goal 100 units ahead, a speed of 200 leaves 100 - 60 = 40 and still
    // accelerates, while a speed of 400 gives 100 - 120 = -20 and slows down.
    velocity += (goal - (Origin() + velocity * 0.3f)) * GAME_FRAME_SECONDS * fly_seek_scale;
}

void zkAI::List_f(const zkCmdArgs&) {
    gameLocal.Printf("%-4s  %-20s %s\n", " Num", "EntityDef", "Name");
    gameLocal.Printf("------------------------------------------------\n");
    int count = 0;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        // Empty slots and other entities are passed over, so the final count covers AIs alone.
        if (ent == nullptr || !ent->IsType(zkAI::Type)) {
            continue;
        }
        const auto* ai = static_cast<const zkAI*>(ent);
        const zkScriptFunction* state = ai->CurrentState();
        gameLocal.Printf("%4i: %-20s %-20s %s  move: %d\n", i, ent->GetEntityDefName(), ent->GetName(),
                         state != nullptr ? state->name.c_str() : "NULL state", ai->allowMove ? 1 : 0);
        count++;
    }
    gameLocal.Printf("...%d monsters\n", count);
}
