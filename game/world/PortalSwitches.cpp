/*
 * Sets blocking bits on render portals and contents flags on navigation areas. Render portals are
 * found by a box around the entity at spawn, and the entities that can be activated keep the
 * handle, where 0 means no portal. The bits themselves live in the render world and can be shared
 * by several entities on one portal, so the savegame stores the world's bits beside the entity's
 * own fields. Navigation switches keep one flag and apply it to the areas inside their bounds at
 * spawn, on activation and after a restore.
 */
#include "game/world/PortalSwitches.h"

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/ai/AAS.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"

ZK_CLASS_DECLARATION(zkEntity, zkFuncPortal)
    ZK_EVENT(EV_Activate, zkFuncPortal::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLocationSeparatorEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkVacuumSeparatorEntity)
    ZK_EVENT(EV_Activate, zkVacuumSeparatorEntity::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkVacuumEntity)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkFuncAASPortal)
    ZK_EVENT(EV_Activate, zkFuncAASPortal::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkFuncAASObstacle)
    ZK_EVENT(EV_Activate, zkFuncAASObstacle::Event_Activate)
ZK_END_CLASS

namespace {

// Reach on each side of the origin, so a separator at (0, 0, 0) searches from -16 to 16 on every
// axis.
constexpr float SEPARATOR_REACH = 16.0f;

zkBounds Grown(const zkBounds& bounds, float margin) {
    const zkVec3 grow(margin, margin, margin);
    return zkBounds(bounds.min - grow, bounds.max + grow);
}

// Reads as 0, nothing blocked, without a portal or a render world, so callers can combine bits
// without testing first.
int PortalState(int portal) {
    return portal > 0 && gameRenderWorld != nullptr ? RenderWorldGetPortalState(gameRenderWorld, portal) : 0;
}

int FindPortal(const zkBounds& bounds) {
    return gameRenderWorld != nullptr ? RenderWorldFindPortal(gameRenderWorld, bounds) : 0;
}

// The portal touching the spawn origin's box, warning with the message when there is none.
int FindSeparatedPortal(const zkDict& args, const char* warning) {
    zkVec3 origin = vec3Zero;
    args.GetVector("origin", "0 0 0", origin);
    const int portal = FindPortal(Grown(zkBounds(origin, origin), SEPARATOR_REACH));
    if (portal == 0) {
        // The message is used as a format and must hold exactly one %s, for the entity's name.
        gameLocal.Warning(warning, args.GetString("name", ""));
    }
    return portal;
}

// Refuses a saved portal handle or bits that no render world of this map holds.
void CheckPortalState(zkRestoreGame* savefile, const char* owner, int portal, int bits) {
    const int portals = gameRenderWorld != nullptr ? RenderWorldNumPortals(gameRenderWorld) : 0;
    const int allBits = (1 << PORTAL_STATE_BITS) - 1;
    // Handle 0 is valid and means no portal, and the last portal has the handle equal to the
    // count, hence the test with > and not >=. Without a render world the count is 0 and only
    // handle 0 passes. The bits must fit the state width: a width of 3 would allow 0 to 7.
    if (portal < 0 || portal > portals || bits < 0 || bits > allBits) {
        savefile->Error("'%s' has portal %d with state %d of %d portals", owner, portal, bits, portals);
    }
}

}  // namespace

// ---- func portal ----

void zkFuncPortal::Spawn() {
    // The bounds are widened by the margin, so the entity need not touch the portal exactly.
    portal = FindPortal(Grown(GetPhysics()->GetAbsBounds(), CONTACT_MARGIN));
    if (portal > 0) {
        state = spawnArgs.GetInt("start_on") != 0;
        ApplyState();
    }
}

// Changes the view bit alone and keeps what separators have set on the same portal. With bits 2,
// closing gives 3 and opening again gives 2; writing the bare flag would lose the location block.
void zkFuncPortal::ApplyState() const {
    const int bits = PortalState(portal);
    gameLocal.SetPortalState(portal, state ? bits | PORTAL_BLOCKVIEW : bits & ~PORTAL_BLOCKVIEW);
}

void zkFuncPortal::Event_Activate(zkEntity*) {
    if (portal > 0) {
        state = !state;
        ApplyState();
    }
}

void zkFuncPortal::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(portal);
    savefile->WriteBool(state);
    // The full bits are stored because the flag above covers only the view bit.
    savefile->WriteInt(PortalState(portal));
}

void zkFuncPortal::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(portal);
    savefile->ReadBool(state);
    int bits = 0;
    savefile->ReadInt(bits);
    CheckPortalState(savefile, GetName(), portal, bits);
    // The saved bits go back as they were, not through ApplyState, which would build on whatever
    // the fresh world holds. The check has to come before this call.
    gameLocal.SetPortalState(portal, bits);
}

// ---- location separator ----

void zkLocationSeparatorEntity::Spawn() {
    const int portal = FindSeparatedPortal(spawnArgs, "LocationSeparator '%s' didn't contact a portal");
    // Adds its bit to those already there, so a portal closed for view stays closed: 1 becomes 3.
    gameLocal.SetPortalState(portal, PortalState(portal) | PORTAL_BLOCKLOCATION);
}

// ---- vacuum separator ----

void zkVacuumSeparatorEntity::Spawn() {
    portal = FindSeparatedPortal(spawnArgs, "VacuumSeparator '%s' didn't contact a portal");
    if (portal > 0) {
        // Writes the whole set, 2 | 4 = 6, in place of the bits the portal had.
        gameLocal.SetPortalState(portal, PORTAL_BLOCKLOCATION | PORTAL_BLOCKAIR);
    }
}

// Works one way: the first activation clears all the bits, and later ones leave them at 0.
void zkVacuumSeparatorEntity::Event_Activate(zkEntity*) {
    if (portal > 0) {
        gameLocal.SetPortalState(portal, 0);
    }
}

void zkVacuumSeparatorEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(portal);
    // No field tells whether the separator has been activated, so the world's bits are the only
    // record of it.
    savefile->WriteInt(PortalState(portal));
}

void zkVacuumSeparatorEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(portal);
    int bits = 0;
    savefile->ReadInt(bits);
    CheckPortalState(savefile, GetName(), portal, bits);
    gameLocal.SetPortalState(portal, bits);
}

// ---- vacuum marker ----

void zkVacuumEntity::Spawn() {
    // The first marker that finds an area wins; later ones only warn. The area must therefore be
    // -1 before a map's entities spawn.
    if (gameLocal.vacuumArea != -1) {
        gameLocal.Warning("zkVacuumEntity::Spawn: multiple zkVacuumEntity in level");
        return;
    }
    zkVec3 origin = vec3Zero;
    spawnArgs.GetVector("origin", "0 0 0", origin);
    gameLocal.vacuumArea = gameRenderWorld != nullptr ? RenderWorldPointInArea(gameRenderWorld, origin) : -1;
}

// ---- navigation switches ----

void zkFuncAASPortal::Spawn() {
    state = spawnArgs.GetInt("start_on") != 0;
    // The areas are chosen by the entity's physics bounds, so the physics must be in place before
    // this call.
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_CLUSTERPORTAL, state);
}

void zkFuncAASPortal::Event_Activate(zkEntity*) {
    state = !state;
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_CLUSTERPORTAL, state);
}

void zkFuncAASPortal::Save(zkSaveGame* savefile) const { savefile->WriteBool(state); }

void zkFuncAASPortal::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(state);
    // The flag alone changes nothing in the navigation data; it has to be applied again after
    // loading.
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_CLUSTERPORTAL, state);
}

// Works like the navigation portal above, but marks the areas as obstacles instead of cluster
// portals.
void zkFuncAASObstacle::Spawn() {
    state = spawnArgs.GetInt("start_on") != 0;
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_OBSTACLE, state);
}

void zkFuncAASObstacle::Event_Activate(zkEntity*) {
    state = !state;
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_OBSTACLE, state);
}

void zkFuncAASObstacle::Save(zkSaveGame* savefile) const { savefile->WriteBool(state); }

void zkFuncAASObstacle::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(state);
    gameLocal.SetAASAreaState(GetPhysics()->GetAbsBounds(), AAS_AREACONTENTS_OBSTACLE, state);
}
