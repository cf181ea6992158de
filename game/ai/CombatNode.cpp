/*
 * Turns a node's spawn settings into a wedge test and draws that wedge for debugging. Spawn works
 * out the height band and two inward-facing side normals once; ActorInCone then needs only
 * comparisons and dot products. The disabled flag is flipped by activation and set by the
 * mark-used event, but ActorInCone does not look at it, so callers have to ask IsDisabled
 * themselves.
 */
#include "game/ai/CombatNode.h"

#include <cmath>

#include "game/actors/Actor.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"

namespace {

// DrawWedge divides by this dot product, so wedges opening to nearly 180 degrees are not drawn.
constexpr float MIN_DRAWN_CONE_DOT = 0.1f;
constexpr float MARK_HALF_WIDTH = 16.0f;
const zkVec4 COLOUR_DISABLED(0.5f, 0.5f, 0.5f, 1.0f);
const zkVec4 COLOUR_PLAYER_INSIDE(1.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 COLOUR_IDLE(1.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

const zkEventDef EV_CombatNodeMarkUsed("markUsed");

ZK_CLASS_DECLARATION(zkEntity, zkCombatNode)
    ZK_EVENT(EV_Activate, zkCombatNode::Event_Activate)
    ZK_EVENT(EV_CombatNodeMarkUsed, zkCombatNode::Event_MarkUsed)
ZK_END_CLASS

void zkCombatNode::Spawn() {
    minDist = spawnArgs.GetFloat("min", "0");
    maxDist = spawnArgs.GetFloat("max", "0");
    const float height = spawnArgs.GetFloat("height", "0");
    const float fov = spawnArgs.GetFloat("fov", "60");
    offset = DictVector(spawnArgs, "offset", "0 0 0");
    // The band is centred on the origin plus offset: an origin at z 100 with a height of 64 and no
    // offset covers 68 to 132. It is worked out once, so moving the node later does not move the
    // band.
    minHeight = offset.z + GetPhysics()->GetOrigin().z - height * 0.5f;
    maxHeight = minHeight + height;
    const float yaw = GetPhysics()->GetAxis()[0].ToYaw();
    const float half = fov * 0.5f;
    // These are normals pointing into the wedge, not its sides. With yaw 0 and a fov of 60 they
    // point to -60 and 60 degrees, and only directions between -30 and 30 have a dot product of 0
    // or more with both.
    coneLeft = zkAngles(0.0f, yaw + half - 90.0f, 0.0f).ToForward();
    coneRight = zkAngles(0.0f, yaw - half + 90.0f, 0.0f).ToForward();
    disabled = DictBool(spawnArgs, "start_off", "0");
}

void zkCombatNode::Save(zkSaveGame* savefile) const {
    // Values are written without names, so Restore must read the same ones in the same order;
    // change both lists together.
    for (float value : {minDist, maxDist, reservedDist, minHeight, maxHeight}) {
        savefile->WriteFloat(value);
    }
    for (const zkVec3& value : {coneLeft, coneRight, offset}) {
        savefile->WriteVec3(value);
    }
    savefile->WriteBool(disabled);
}

void zkCombatNode::Restore(zkRestoreGame* savefile) {
    for (float* value : {&minDist, &maxDist, &reservedDist, &minHeight, &maxHeight}) {
        savefile->ReadFloat(*value);
    }
    for (zkVec3* value : {&coneLeft, &coneRight, &offset}) {
        savefile->ReadVec3(*value);
    }
    savefile->ReadBool(disabled);
}

bool zkCombatNode::ActorInCone(const zkActor* actor, const zkVec3& pos) const {
    if (actor == nullptr || actor->health <= 0) {
        return false;
    }
    const zkBounds& bounds = actor->GetPhysics()->GetBounds();
    // The actor's whole box must miss the band to be refused. A head exactly at minHeight still
    // counts as inside, feet exactly at maxHeight do not.
    if (pos.z + bounds.max.z < minHeight || pos.z + bounds.min.z >= maxHeight) {
        return false;
    }
    const zkVec3 dir = pos - (GetPhysics()->GetOrigin() + offset);
    // Distance is measured along the node's forward axis, so the near and far ends are flat: an
    // actor 60 ahead and 80 to the side counts as 60 away, not 100.
    const float dist = dir * GetPhysics()->GetAxis()[0];
    if (dist < minDist || dist > maxDist) {
        return false;
    }
    // A dot product of 0 lies on a side of the wedge and counts as inside.
    return dir * coneLeft >= 0.0f && dir * coneRight >= 0.0f;
}

void zkCombatNode::Event_Activate(zkEntity* /*activator*/) { disabled = !disabled; }

void zkCombatNode::Event_MarkUsed() {
    // A node without the setting ignores the event. One that was switched off this way comes back
    // on at its next activation, which simply flips the flag.
    if (DictBool(spawnArgs, "use_once", "0")) {
        disabled = true;
    }
}

void zkCombatNode::DrawDebugInfo() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(zkCombatNode::Type)) {
            static_cast<const zkCombatNode*>(ent)->DrawWedge();
        }
    }
}

void zkCombatNode::DrawWedge() const {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    zkVec4 colour = COLOUR_IDLE;
    if (disabled) {
        colour = COLOUR_DISABLED;
    } else if (player != nullptr && ActorInCone(player, player->GetPhysics()->GetOrigin())) {
        colour = COLOUR_PLAYER_INSIDE;
    }
    // Turns each inward normal a quarter turn back into the side it belongs to: the normal at -60
    // degrees gives the left side at 30.
    zkVec3 leftDir(-coneLeft.y, coneLeft.x, 0.0f);
    zkVec3 rightDir(coneRight.y, -coneRight.x, 0.0f);
    leftDir.Normalize();
    rightDir.Normalize();
    const zkVec3 org = GetPhysics()->GetOrigin() + offset;
    const float coneDot = coneRight * GetPhysics()->GetAxis()[1];
    if (std::fabs(coneDot) <= MIN_DRAWN_CONE_DOT) {
        return;
    }
    // The dot product is the cosine of half the opening angle, so this is the length along a side
    // that reaches maxDist straight ahead: 100 at a fov of 60 gives about 115.5.
    const float farDist = maxDist / coneDot;
    const zkVec3 p1 = org + leftDir * minDist;
    const zkVec3 p2 = org + leftDir * farDist;
    const zkVec3 p3 = org + rightDir * minDist;
    const zkVec3 p4 = org + rightDir * farDist;
    RenderWorldDebugLine(gameRenderWorld, colour, GetPhysics()->GetOrigin(), (p1 + p3) * 0.5f, USERCMD_MSEC, false);
    RenderWorldDebugLine(gameRenderWorld, colour, p1, p2, USERCMD_MSEC, false);
    RenderWorldDebugLine(gameRenderWorld, colour, p1, p3, USERCMD_MSEC, false);
    RenderWorldDebugLine(gameRenderWorld, colour, p3, p4, USERCMD_MSEC, false);
    RenderWorldDebugLine(gameRenderWorld, colour, p2, p4, USERCMD_MSEC, false);
    const zkVec3 low(-MARK_HALF_WIDTH, -MARK_HALF_WIDTH, 0.0f);
    const zkVec3 high(MARK_HALF_WIDTH, MARK_HALF_WIDTH, maxHeight);
    RenderWorldDebugBounds(gameRenderWorld, colour, zkBounds(org + low, org + high), USERCMD_MSEC);
}
