// Where the hunter goes: cover nodes the enemy cannot see, free cover points
// sampled on a circle, nodes with a view of the enemy and free firing points
// sampled on a wider circle. Nodes are the AI nodes the hunter targets, or
// failing those every "ainode" entity in reach; a node is claimed by one
// living, visible monster at a time. Every query answers the zero vector
// when it finds nothing.

#include <memory>

#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/AINode.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "renderer/material/ContentsFlags.h"

namespace {
// Solid, monster clip, body, forcefield and hunter clip: what keeps a monster's body out.
constexpr int GATHER_MASK = CONTENTS_MASK_MONSTER_SOLID;
constexpr float MIN_ENEMY_DISTANCE = 200.0f;
constexpr float COVER_RAISE = 35.0f;
// Degrees between samples: 16 of them go once round the circle, so a change here needs a matching
// COVER_SAMPLES to sweep the same arc. At SIGHT_STEP's 11.25 degrees it takes 32.
constexpr float COVER_STEP = 22.5f;
constexpr float SIGHT_STEP = 11.25f;
constexpr float REACH_BOUNDS_SCALE = 2.0f;
constexpr int DEBUG_ARROW_MS = 5000;
constexpr int DEBUG_BOUNDS_MS = 10000;

zkVec3 EyeOf(const zkEntity* ent) {
    return ent->IsType(zkActor::Type) ? static_cast<const zkActor*>(ent)->GetEyePosition()
                                      : const_cast<zkEntity*>(ent)->GetPhysics()->GetOrigin();
}

void DebugArrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end, int size) {
    if (ai_debugBrain.GetBool()) {
        RenderWorldDebugArrow(gameRenderWorld, colour, start, end, size, DEBUG_ARROW_MS);
    }
}

// Whether a point trace between the two points, with the sight mask, reaches its end.
bool ClearLine(const zkVec3& start, const zkVec3& end, const zkEntity* ignore) {
    // A hit anywhere short of the end means no clear line, even on the very body the line leads
    // to. A caller that aims at an entity therefore passes that entity as the one to ignore.
    traceResult_t trace;
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, CONTENTS_MASK_SHOT_BOXES, ignore);
    return trace.fraction >= 1.0f;
}
}  // namespace

// ---- gathering the nodes ----

void wqHunterSimple::Event_PostSpawn() {
    wqMonsterAI::Event_PostSpawn();
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target != nullptr && target->IsType(wqAINode::Type)) {
            coverPoints.Append(targets[i]);
        }
    }
    if (coverPoints.Num() > 0) {
        return;
    }
    const zkVec3& origin = Origin();
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // The spawn key alone admits an entity here. Its type is tested later, in UsableNode,
        // which passes over an entry that is not a node at every query.
        if (ent->spawnArgs.GetInt("ainode", "0") == 0) {
            continue;
        }
        const zkVec3& at = ent->GetPhysics()->GetOrigin();
        // The cheap range test comes first and spares distant entities the path search. Both are
        // measured from where the hunter stands at this moment, and the queries do not rebuild the
        // list as it moves. Without navigation data ReachableArea gives 0 and nothing is added.
        if ((at - origin).LengthSqr() <= NODE_RANGE_SQR && ReachableArea(at) != 0) {
            coverPoints.Append(gameLocal.HandleOf(ent));
        }
    }
}

// ---- shared tests ----

// The node of the entry when it is one and no other living, visible monster holds it.
wqAINode* wqHunterSimple::UsableNode(int index) {
    zkEntity* ent = gameLocal.EntityForHandle(coverPoints[index]);
    if (ent == nullptr || !ent->IsType(wqAINode::Type)) {
        return nullptr;
    }
    auto* node = static_cast<wqAINode*>(ent);
    zkEntity* user = gameLocal.EntityForHandle(node->claimedBy);
    // The hunter's own claim does not bar the node, so a repeated query can settle on the same
    // one. A handle that leads to no entity counts as no claim.
    if (user == nullptr || user == this) {
        return node;
    }
    if (user->IsHidden() || user->health <= 0) {
        // A dead or hidden holder loses its claim as soon as another hunter looks at the node,
        // even if that hunter then chooses a different one.
        node->claimedBy = 0;
        return node;
    }
    return nullptr;
}

// The first limit compares the hunter's trip with the enemy's straight distance to the point. A
// trip of 500 to a point 450 from the enemy is refused and one of 300 is accepted, while a point
// 150 from the enemy is refused however short the trip.
bool wqHunterSimple::TooCloseToEnemy(const zkVec3& point, const zkEntity* foe) const {
    const float travel = TravelDistance(Origin(), point);
    const float toEnemy = (point - const_cast<zkEntity*>(foe)->GetPhysics()->GetOrigin()).Length();
    return travel > toEnemy || toEnemy < MIN_ENEMY_DISTANCE;
}

bool wqHunterSimple::ExposedTo(const zkVec3& point, const zkVec3& enemyEye) const {
    return ClearLine(enemyEye, point, this);
}

// The navigation area of the point when a path leads there from the hunter; 0 otherwise.
int wqHunterSimple::ReachableArea(const zkVec3& point) const {
    if (aas == nullptr) {
        return 0;
    }
    const int areaNum = PointReachableAreaNum(point, REACH_BOUNDS_SCALE);
    if (areaNum == 0) {
        return 0;
    }
    const zkVec3& origin = physicsObj.GetOrigin();
    aasPathResult_t path;
    const int ownArea = PointReachableAreaNum(origin, REACH_BOUNDS_SCALE);
    // The path itself is dropped; only whether one exists counts. The answer is the area number
    // and not a bool because the sampling queries later push their point into that area.
    return PathToGoal(path, ownArea, origin, areaNum, point) ? areaNum : 0;
}

// Whether the body placed at the point would overlap something else that takes damage. The body keeps
// its own axis there, which on a wall is not the world's.
bool wqHunterSimple::CrowdedByDamageable(const zkVec3& point) const {
    zkBounds placed;
    placed.FromTransformedBounds(physicsObj.GetBounds(), point, physicsObj.GetAxis());
    // Kept off the stack; queries run on the game thread one at a time.
    static zkClipModel* gathered[MAX_GATHERED_MODELS];
    const int count = gameLocal.clip.ClipModelsTouchingBounds(placed, GATHER_MASK, gathered, MAX_GATHERED_MODELS);
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = gathered[i];
        const zkEntity* owner = model->GetEntity();
        if (model->IsRenderModel() || owner == nullptr || owner == this || !owner->entityFlags.takedamage) {
            continue;
        }
        if (physicsObj.ClipContents(model) != 0) {
            if (ai_debugBrain.GetBool()) {
                RenderWorldDebugBounds(gameRenderWorld, DEBUG_RED, placed, DEBUG_BOUNDS_MS);
            }
            return true;
        }
    }
    return false;
}

// Gravity points down, so subtracting it moves up: with a gravity normal of (0, 0, -1) and an eye
// height of 70, (10, 20, 0) becomes (10, 20, 70). When gravity points into a wall, the eye moves
// straight out from that wall instead.
zkVec3 wqHunterSimple::EyePointOf(const zkVec3& position) const {
    return position - physicsObj.GetGravityNormal() * GetEyeHeight();
}

zkVec3 wqHunterSimple::PushedIntoArea(const zkVec3& point, int areaNum) const {
    zkVec3 pushed = point;
    if (aas != nullptr) {
        aas->PushPointIntoArea(areaNum, pushed);
    }
    return pushed;
}

// ---- the queries ----

zkVec3 wqHunterSimple::FindCoverNode() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr || !EnemyPositionValid()) {
        return vec3Zero;
    }
    const zkVec3 enemyEye = EyeOf(foe);
    wqAINode* best = nullptr;
    float bestKey = 0.0f;
    for (int i = 0; i < coverPoints.Num(); i++) {
        wqAINode* node = UsableNode(i);
        if (node == nullptr) {
            continue;
        }
        const zkVec3& at = node->GetPhysics()->GetOrigin();
        if (TooCloseToEnemy(at, foe)) {
            continue;
        }
        if (ExposedTo(at, enemyEye)) {
            DebugArrow(DEBUG_MAGENTA, enemyEye, at, 30);
            continue;
        }
        const float key = (at - physicsObj.GetOrigin()).LengthSqr();
        // An equal key replaces the best, so of two nodes equally far off the later one in the
        // list wins. The claim waits until after the loop, so a node that was best only for a
        // while is not taken from other hunters.
        if (best == nullptr || key <= bestKey) {
            best = node;
            bestKey = key;
        }
    }
    if (best == nullptr) {
        return vec3Zero;
    }
    best->claimedBy = gameLocal.HandleOf(this);
    DebugArrow(DEBUG_GREEN, enemyEye, best->GetPhysics()->GetOrigin(), 30);
    return best->GetPhysics()->GetOrigin();
}

zkVec3 wqHunterSimple::FindCoverPoint() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return vec3Zero;
    }
    const zkVec3& origin = Origin();
    const zkVec3 enemyEye = EyeOf(foe);
    const float range = spawnArgs.GetFloat("cover_range", "200");
    // The sweep starts straight away from the enemy: with the enemy at (0, 0) and the hunter at
    // (100, 0) the yaw is 0, and the first sample at the default range is (300, 0), raised by 35.
    float yaw = (origin - foe->GetPhysics()->GetOrigin()).ToYaw();
    zkVec3 kept = vec3Zero;
    int keptArea = 0;
    float keptDistance = 0.0f;
    for (int i = 0; i < COVER_SAMPLES; i++, yaw += COVER_STEP) {
        zkVec3 candidate = origin + zkAngles(0.0f, yaw, 0.0f).ToForward() * range;
        candidate.z += COVER_RAISE;
        if (gameLocal.clip.Contents(candidate, physicsObj.GetClipModel(), viewAxis, CONTENTS_SOLID, this) != 0 ||
            TooCloseToEnemy(candidate, foe) || CrowdedByDamageable(candidate)) {
            continue;
        }
        const int areaNum = ReachableArea(candidate);
        if (areaNum == 0 || ExposedTo(candidate, enemyEye)) {
            continue;
        }
        const float distance = (candidate - origin).Length();
        // Every sample lies equally far out, about 203 for a range of 200 raised by 35, so apart
        // from rounding the first one to pass is kept and the order of the sweep decides.
        if (keptArea == 0 || distance < keptDistance) {
            kept = candidate;
            keptArea = areaNum;
            keptDistance = distance;
        }
    }
    if (keptArea == 0 || kept == vec3Zero) {
        return vec3Zero;
    }
    return PushedIntoArea(kept, keptArea);
}

zkVec3 wqHunterSimple::FindSightNode() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return vec3Zero;
    }
    const zkVec3& enemyOrigin = foe->GetPhysics()->GetOrigin();
    wqAINode* found = nullptr;
    for (int i = 0; i < coverPoints.Num(); i++) {
        wqAINode* node = UsableNode(i);
        // The view is taken from the hunter's eye height above the node to the enemy's origin. The
        // enemy is ignored, or its own body could end the trace early. The search runs on after a
        // match, so the last suitable node in the list wins, and it is handed out unclaimed.
        if (node != nullptr && ClearLine(EyePointOf(node->GetPhysics()->GetOrigin()), enemyOrigin, foe)) {
            found = node;
        }
    }
    if (found == nullptr) {
        return vec3Zero;
    }
    DebugArrow(DEBUG_GREEN, Origin(), found->GetPhysics()->GetOrigin(), 10);
    return found->GetPhysics()->GetOrigin();
}

zkVec3 wqHunterSimple::FindNearSightPoint() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return vec3Zero;
    }
    const zkVec3& origin = Origin();
    const zkVec3 enemyEye = EyeOf(foe);
    const float range = spawnArgs.GetFloat("attack_range", "500");
    const float raise = spawnArgs.GetFloat("attack_z", "300");
    float yaw = (origin - foe->GetPhysics()->GetOrigin()).ToYaw();
    // Sized for the case that every sample passes, so count cannot run past the end. Both arrays
    // share an index, which keeps each point with the area it is pushed into.
    zkVec3 accepted[SIGHT_SAMPLES];
    int areas[SIGHT_SAMPLES];
    int count = 0;
    for (int i = 0; i < SIGHT_SAMPLES; i++, yaw += SIGHT_STEP) {
        zkVec3 candidate = origin + zkAngles(0.0f, yaw, 0.0f).ToForward() * range;
        candidate.z += raise;
        if (CrowdedByDamageable(candidate)) {
            continue;
        }
        const int areaNum = ReachableArea(candidate);
        if (areaNum == 0) {
            DebugArrow(DEBUG_YELLOW, origin, candidate, 10);
            continue;
        }
        const zkVec3 eye = EyePointOf(candidate);
        if (!ClearLine(eye, enemyEye, foe)) {
            DebugArrow(DEBUG_RED, eye, enemyEye, 10);
            continue;
        }
        DebugArrow(DEBUG_GREEN, origin, candidate, 10);
        accepted[count] = candidate;
        areas[count] = areaNum;
        count++;
    }
    if (count == 0) {
        return vec3Zero;
    }
    // The count is at least 1 here, so the remainder is defined; the random pick varies the firing
    // point between calls.
    const int chosen = gameLocal.RandomInt() % count;
    return PushedIntoArea(accepted[chosen], areas[chosen]);
}
