// What the developer sees after each frame: entity bounds and labels, the
// active entities, targets, triggers, path corners and combat nodes, the clip
// models near the eye and the clip world's query counts, game portals and
// sound areas, the collision world, the count of used entity slots, the
// navigation drawings and the collision system's debug output.

#include "collision/CollisionModel.h"
#include "framework/Common.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/CombatNode.h"
#include "game/ai/NavigationDebug.h"
#include "game/edit/EditEntities.h"
#include "game/specific/player/ArtificialPlayer.h"
#include "game/world/PlayerStart.h"
#include "game/world/Trigger.h"
#include "game/world/WorldSpawn.h"
#include "renderer/material/Material.h"

namespace {

// Half the side, so the cube spans 1024 units. ShowTargets also uses it as the distance at which
// its drawings have faded to nothing.
constexpr float VIEW_REACH = 512.0f;      // entities within this cube around the player are drawn
constexpr float TEXT_REACH = 128.0f;      // and labelled within this one
constexpr float EMPTY_BOX_GROWTH = 8.0f;  // an empty or inverted box is drawn this much larger
constexpr float TEXT_SCALE = 0.1f;
constexpr float LABEL_SPACING = 5.0f;
constexpr float TARGET_MARK = 4.0f;
constexpr int TARGET_ARROW_SIZE = 10;
constexpr int WORLD_MODEL = 0;
constexpr float WORLD_DRAW_RADIUS = 128.0f;


zkBounds CubeAround(const zkVec3& point, float half) {
    const zkVec3 reach(half, half, half);
    return zkBounds(point - reach, point + reach);
}

// Boxes overlap only if their ranges do on all three axes. Touching counts: a box ending at x = 10
// meets one starting there.
bool Meet(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && a.max.x >= b.min.x &&
           a.max.y >= b.min.y && a.max.z >= b.min.z;
}

// A box flat on a single axis already counts as empty and grows on all three. A point at 100
// becomes 92 to 108, which is large enough to see.
zkBounds Drawable(const zkBounds& bounds) {
    if (bounds.min.x < bounds.max.x && bounds.min.y < bounds.max.y && bounds.min.z < bounds.max.z) {
        return bounds;
    }
    const zkVec3 growth(EMPTY_BOX_GROWTH, EMPTY_BOX_GROWTH, EMPTY_BOX_GROWTH);
    return zkBounds(bounds.min - growth, bounds.max + growth);
}

zkVec3 Centre(const zkBounds& bounds) { return (bounds.min + bounds.max) * 0.5f; }

// Alpha is scaled along with the colour, so a factor of 0.5 halves all four parts.
zkVec4 Scaled(const zkVec4& colour, float f) { return zkVec4(colour.x * f, colour.y * f, colour.z * f, colour.w * f); }

// The order of the tests decides the colour when several bits are set: contents that are both body
// and solid give cyan, not green. Grey means none of the three is set.
const zkVec4& ContentsColour(int contents) {
    if ((contents & CONTENTS_BODY) != 0) {
        return DEBUG_CYAN;
    }
    if ((contents & CONTENTS_TRIGGER) != 0) {
        return DEBUG_ORANGE;
    }
    if ((contents & CONTENTS_SOLID) != 0) {
        return DEBUG_GREEN;
    }
    return DEBUG_GREY;
}

// The world's collision model as the collision system draws it, with its cvar
// or at the first level of the general path debugging.
void ShowCollisionWorld(const zkVec3& viewOrigin) {
    // Only level 1 of ai_debugPath turns the drawing on; a higher level does not, unless
    // g_showCollisionWorld is set as well.
    if (collisionModelManager == nullptr || (!g_showCollisionWorld.GetBool() && ai_debugPath.GetInteger() != 1)) {
        return;
    }
    collisionModelManager->DebugDrawModel(WORLD_MODEL, zkVec3(0.0f, 0.0f, 0.0f), mat3Identity, viewOrigin,
                                          mat3Identity, WORLD_DRAW_RADIUS);
}

// The clip models around the eye and the clip world's query counts, as the cvars ask.
void ShowCollision(zkClip& clip, const zkPlayer* player) {
    if (g_showCollisionModels.GetBool()) {
        // In the first person the player's own shape would fill the view.
        const zkEntity* pass = pm_thirdPerson.GetBool() ? nullptr : player;
        clip.DrawClipModels(player->GetEyePosition(), g_maxShowDistance.GetFloat(), pass);
    }
    if (g_showCollisionTraces.GetBool()) {
        clip.PrintStatistics();
    }
}

}  // namespace

// Tells whether one more artificial player should join, which needs a real player in the game, a
// free place and fewer artificial players than the cvar asks for. With four places, one real
// player, one artificial and one client still loading, three places are taken, so a cvar value of
// 2 gives true.
bool zkGameLocal::ArtificialPlayerWanted() const {
    const int maxPlayers = serverInfo.GetInt("si_maxPlayers", "0");
    int players = 0;
    int artificial = 0;
    bool realPlayer = false;
    // MAX_CLIENTS bounds the index whatever the server info says. A missing si_maxPlayers reads as
    // 0, so the loop does not run and the answer is false.
    for (int i = 0; i < maxPlayers && i < MAX_CLIENTS; i++) {
        if (entities[i] == nullptr || !entities[i]->IsType(wqPlayer::Type)) {
            // A client still loading the map holds its slot for the player it gets when it enters.
            players += clientConnected[i] ? 1 : 0;
            continue;
        }
        players++;
        // An artificial player passes the wqPlayer test above too, so this narrower test is what
        // separates it from a real one.
        if (entities[i]->IsType(wqArtificialPlayer::Type)) {
            artificial++;
        } else {
            realPlayer = true;
        }
    }
    return realPlayer && players < maxPlayers && artificial < g_artificialPlayerCount.GetInteger();
}

// Works through a chain of gates: without the developer cvar nothing runs at all, and without a
// local player nothing is drawn. The later steps rely on the local player check made near the top.
void zkGameLocal::RunDebugInfo() {
    if (!developer.GetBool()) {
        return;
    }
    // This comes before the local player check, so a server without a local player can still gain
    // artificial players. At most one is added per call, so three need at least three calls.
    if (isMultiplayer && isServer && g_artificialPlayerCount.GetInteger() > 0 && ArtificialPlayerWanted()) {
        AddArtificialPlayer();
    }
    // The range test has to come before the indexing, since localClientNum may name no slot. The
    // type test that follows is what makes the casts to zkPlayer below valid.
    const zkEntity* local = localClientNum >= 0 && localClientNum < MAX_CLIENTS ? entities[localClientNum] : nullptr;
    if (local == nullptr || !local->IsType(zkPlayer::Type)) {
        return;
    }
    if (editEntities != nullptr) {
        editEntities->DisplayEntities();
    }
    const zkVec3& origin = local->GetPhysics()->GetOrigin();
    const zkMat3 viewAxis = static_cast<const zkPlayer*>(local)->viewAngles.ToMat3();
    // Labels are offset along the view's own up direction, so they stay apart on screen even when
    // the player looks steeply up or down.
    const zkVec3 up = viewAxis[2];

    if (g_showEntityInfo.GetBool() && gameRenderWorld != nullptr) {
        const zkBounds viewCube = CubeAround(origin, VIEW_REACH);
        const zkBounds textCube = CubeAround(origin, TEXT_REACH);
        for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            const zkBounds bounds = ent->GetPhysics()->GetAbsBounds();
            // The real bounds are tested, not the grown ones, so the enlargement of an empty box
            // never brings an entity into reach.
            if (ent == worldEntity || !Meet(bounds, viewCube)) {
                continue;
            }
            RenderWorldDebugBounds(gameRenderWorld, ContentsColour(ent->GetPhysics()->GetContents()), Drawable(bounds));
            if (Meet(bounds, textCube)) {
                const zkVec3 centre = Centre(bounds);
                RenderWorldDebugText(gameRenderWorld, ent->GetName(), centre, TEXT_SCALE, DEBUG_WHITE, viewAxis);
                RenderWorldDebugText(gameRenderWorld, FormatTemp("#%d", ent->entityNumber), centre + up * LABEL_SPACING,
                                     TEXT_SCALE, DEBUG_WHITE, viewAxis);
            }
        }
    }
    if (g_showActiveEntities.GetBool() && gameRenderWorld != nullptr) {
        for (zkEntity* ent = activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
            // Yellow marks an active entity that is dormant, green one that is not.
            const zkVec4& colour = ent->entityFlags.isDormant ? DEBUG_YELLOW : DEBUG_GREEN;
            RenderWorldDebugBounds(gameRenderWorld, colour, Drawable(ent->GetPhysics()->GetAbsBounds()));
        }
    }
    if (g_showTargets.GetBool()) {
        ShowTargets();
    }
    if (g_showTriggers.GetBool()) {
        zkTrigger::DrawTriggerDebug();
    }
    if (ai_showPaths.GetBool()) {
        zkPathCorner::DrawDebugInfo();
    }
    if (ai_showCombatNodes.GetBool()) {
        zkCombatNode::DrawDebugInfo();
    }
    ShowCollisionWorld(origin);
    ShowCollision(clip, static_cast<const zkPlayer*>(local));
    if (gameRenderWorld != nullptr && g_showGamePortals.GetInteger() != 0) {
        RenderWorldShowGamePortals(gameRenderWorld, g_showGamePortals.GetInteger(), viewAxis);
    }
    if (gameRenderWorld != nullptr && g_showValidSoundAreas.GetInteger() != 0) {
        RenderWorldShowValidSoundAreas(gameRenderWorld, origin, viewAxis);
    }

    // Slots are counted when either cvar asks for it, over the whole array rather than up to the
    // highest slot in use.
    if (g_maxEntitiesWarning.GetInteger() != 0 || g_showEntityCount.GetBool()) {
        int used = 0;
        for (int i = 0; i < MAX_GENTITIES; i++) {
            if (entities[i] != nullptr) {
                used++;
            }
        }
        const int limit = g_maxEntitiesWarning.GetInteger();
        // The warning replaces the plain count, and the limit itself is still allowed: with a
        // limit of 900, 900 used slots give no warning and 901 do. A limit of 0 turns the warning
        // off.
        if (limit > 0 && limit < used) {
            Warning("%d entity slots used!  g_maxEntitiesWarning=%d\n", used, limit);
        } else if (g_showEntityCount.GetBool()) {
            Printf("%d entity slots used\n", used);
        }
    }
    // This is the entity checked at the top, fetched again because the earlier pointer is const.
    // The index is known to be in range by now.
    zkPlayer* player = static_cast<zkPlayer*>(entities[localClientNum]);
    RunNavigationDebug(player);
    if (collisionModelManager != nullptr) {
        collisionModelManager->DebugOutput(player->GetEyePosition());
    }
}

// Goes over each entity's targets twice: first to build a box around the entity and its targets,
// which decides visibility and brightness, then to draw the arrows. It checks the render world
// itself because the caller does not do so before calling.
void zkGameLocal::ShowTargets() {
    const zkPlayer* player = GetLocalPlayer();
    if (player == nullptr || gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3& origin = player->GetPhysics()->GetOrigin();
    const zkMat3 viewAxis = player->viewAngles.ToMat3();
    const zkVec3 up = viewAxis[2];
    const zkBounds viewCube = CubeAround(origin, VIEW_REACH);
    const zkBounds textCube = CubeAround(origin, TEXT_REACH);
    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        const zkBounds bounds = ent->GetPhysics()->GetAbsBounds();
        // Starting from the entity's own box and adding its targets keeps a distant entity in the
        // drawing when the line to a target passes near the player.
        zkBounds total = bounds;
        // The targets the entity holds, not those its keys would name now: a
        // target that went is not drawn, nor one spawned later under its name.
        const zkList<int>& targets = ent->targets;
        for (int i = 0; i < targets.Num(); i++) {
            if (const zkEntity* target = EntityForHandle(targets[i])) {
                const zkBounds targetBounds = target->GetPhysics()->GetAbsBounds();
                total.AddPoint(targetBounds.min);
                total.AddPoint(targetBounds.max);
            }
        }
        if (!Meet(total, viewCube)) {
            continue;
        }
        // How far the player is from the box, along the line to its centre.
        const zkVec3 toCentre = Centre(total) - origin;
        float scale = 0.0f;
        const float distance = total.RayIntersection(origin, toCentre, scale) ? scale * toCentre.Length() : 0.0f;
        const float f = (VIEW_REACH - distance) / VIEW_REACH;
        // A box can meet the cube near a corner and still be farther away than 512. At offsets of
        // 500 on two axes the distance is about 707 and the factor about -0.38, so the entity is
        // skipped.
        if (f < 0.0f) {
            continue;
        }
        RenderWorldDebugBounds(gameRenderWorld, Scaled(ent->IsHidden() ? DEBUG_LIGHT_GREY : DEBUG_ORANGE, f),
                               Drawable(bounds));
        const zkVec3 centre = Centre(bounds);
        // The entity's own box decides here, not the combined one, so being near a target does not
        // bring up the labels of a distant entity.
        if (Meet(bounds, textCube)) {
            const zkVec4 white = Scaled(DEBUG_WHITE, f);
            // The three labels are stacked 5 units apart: name below, definition name at the
            // centre, number above.
            RenderWorldDebugText(gameRenderWorld, ent->GetName(), centre - up * LABEL_SPACING, TEXT_SCALE, white,
                                 viewAxis);
            RenderWorldDebugText(gameRenderWorld, ent->GetEntityDefName(), centre, TEXT_SCALE, white, viewAxis);
            RenderWorldDebugText(gameRenderWorld, FormatTemp("#%d", ent->entityNumber), centre + up * LABEL_SPACING,
                                 TEXT_SCALE, white, viewAxis);
        }
        for (int i = 0; i < targets.Num(); i++) {
            const zkEntity* target = EntityForHandle(targets[i]);
            if (target == nullptr) {
                continue;
            }
            const zkVec3& targetOrigin = target->GetPhysics()->GetOrigin();
            // The arrow runs from the centre of the entity's box to the target's origin, which
            // need not be the centre of the target's box. The cube marking that origin is 8 units
            // wide.
            RenderWorldDebugArrow(gameRenderWorld, Scaled(DEBUG_YELLOW, f), centre, targetOrigin, TARGET_ARROW_SIZE);
            RenderWorldDebugBounds(gameRenderWorld, Scaled(DEBUG_GREEN, f), CubeAround(targetOrigin, TARGET_MARK));
        }
    }
}
