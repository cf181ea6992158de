/*
 * Runs two physics helpers from entities: a field that pushes objects in a volume and a spring
 * between two entities. Both work only while THINK_GENERAL is set. The field gains or loses that
 * flag through start_on and triggers, and its Think evaluates the force for the current time. The
 * spring sets it after a queued event has found both end entities and linked them. Handles kept
 * beside the spring let Think look the ends up again to draw the line.
 */
#include "game/world/ForceField.h"

#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"

const zkEventDef EV_Toggle("Toggle", nullptr);

ZK_CLASS_DECLARATION(zkEntity, zkForceField)
    ZK_EVENT(EV_Activate, zkForceField::Event_Activate)
    ZK_EVENT(EV_Toggle, zkForceField::Event_Toggle)
    ZK_EVENT(EV_FindTargets, zkForceField::Event_FindTargets)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkSpring)
    ZK_EVENT(EV_PostSpawn, zkSpring::Event_LinkSpring)
ZK_END_CLASS

// ---- force field ----

void zkForceField::Spawn() {
    ReadMode();
    if (spawnArgs.FindKey("randomTorque") != nullptr) {
        forceField.SetRandomTorque(spawnArgs.GetFloat("randomTorque", "0"));
    }
    // applyForce wins when both keys are set; with neither, the field works on velocity.
    if (spawnArgs.GetInt("applyForce") != 0) {
        forceField.applyType = zkForce_Field::FORCEFIELD_APPLY_FORCE;
    } else if (spawnArgs.GetInt("applyImpulse") != 0) {
        forceField.applyType = zkForce_Field::FORCEFIELD_APPLY_IMPULSE;
    } else {
        forceField.applyType = zkForce_Field::FORCEFIELD_APPLY_VELOCITY;
    }
    forceField.playerOnly = spawnArgs.GetInt("playerOnly") != 0;
    forceField.monsterOnly = spawnArgs.GetInt("monsterOnly") != 0;

    // The entity's volume now only bounds the field; the entity itself no longer collides.
    const zkClipModel* own = GetPhysics()->GetClipModel();
    // The copy has to come first, since the next line takes the entity's own clip model away. An
    // entity without one gives the field a null volume.
    forceField.SetClipModel(own != nullptr ? new zkClipModel(own) : nullptr);
    GetPhysics()->SetClipModel(nullptr, 1.0f);

    if (spawnArgs.GetInt("start_on") != 0) {
        BecomeActive(THINK_GENERAL);
    }
}

// The first of "uniform", "explosion" and "implosion" present sets the mode.
void zkForceField::ReadMode() {
    // Presence counts, not the value: a uniform key of "0 0 0" still beats an explosion key. With
    // none of the three, the field's mode is left untouched.
    if (spawnArgs.FindKey("uniform") != nullptr) {
        zkVec3 uniform = vec3Zero;
        spawnArgs.GetVector("uniform", "0 0 0", uniform);
        forceField.SetUniform(uniform);
    } else if (spawnArgs.FindKey("explosion") != nullptr) {
        forceField.SetExplosion(spawnArgs.GetFloat("explosion", "0"));
    } else if (spawnArgs.FindKey("implosion") != nullptr) {
        forceField.SetImplosion(spawnArgs.GetFloat("implosion", "0"));
    }
}

void zkForceField::Save(zkSaveGame* savefile) const { savefile->WriteEmbeddedObject(forceField); }

void zkForceField::Restore(zkRestoreGame* savefile) { savefile->ReadEmbeddedObject(forceField); }

void zkForceField::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        forceField.Evaluate(gameLocal.time);
    }
    PresentRenderEntity();
}

void zkForceField::Toggle() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        BecomeInactive(THINK_GENERAL);
    } else {
        BecomeActive(THINK_GENERAL);
    }
}

void zkForceField::Event_Activate(zkEntity*) {
    Toggle();
    // The queued toggle flips whatever state it finds. With a wait of 3 on a field that is off,
    // activations at 0 and 1 seconds switch it on at 0, off at 1, on at 3 and off at 4.
    if (spawnArgs.FindKey("wait") != nullptr) {
        PostEventSec(&EV_Toggle, spawnArgs.GetFloat("wait", "0"));
    }
}

void zkForceField::Event_Toggle() { Toggle(); }

// A target replaces the mode read at spawn with a uniform push towards the first one. The offset
// is not normalized, so distance sets the strength: a target 200 units straight above gives (0, 0,
// 200).
void zkForceField::Event_FindTargets() {
    CollectTargets();
    // Has to come before targets[0] is read, because the entity behind it is used without a null
    // test.
    RemoveNullTargets();
    if (targets.Num() == 0) {
        return;
    }
    const zkEntity* first = gameLocal.EntityForHandle(targets[0]);
    forceField.SetUniform(first->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin());
}

// ---- spring ----

void zkSpringEnds::ReadKeys(const zkDict& spawnArgs) {
    id1 = spawnArgs.GetInt("id1", "0");
    id2 = spawnArgs.GetInt("id2", "0");
    spawnArgs.GetVector("point1", "0 0 0", point1);
    spawnArgs.GetVector("point2", "0 0 0", point2);
}

void zkSpringEnds::Link(zkEntity* first, zkEntity* second) {
    // The spring gets the entities themselves; the handles serve the save and the drawing in
    // Think.
    ent1 = gameLocal.HandleOf(first);
    ent2 = gameLocal.HandleOf(second);
    spring.SetEndpoints(first, id1, point1, second, id2, point2);
}

// Restore reads the same fields in the same order, so the two must change together.
void zkSpringEnds::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(ent1);
    savefile->WriteInt(ent2);
    savefile->WriteInt(id1);
    savefile->WriteInt(id2);
    savefile->WriteVec3(point1);
    savefile->WriteVec3(point2);
    savefile->WriteEmbeddedObject(spring);
}

void zkSpringEnds::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(ent1);
    savefile->ReadInt(ent2);
    savefile->ReadInt(id1);
    savefile->ReadInt(id2);
    savefile->ReadVec3(point1);
    savefile->ReadVec3(point2);
    savefile->ReadEmbeddedObject(spring);
}

void zkSpring::Spawn() {
    ends.ReadKeys(spawnArgs);
    const float stretch = spawnArgs.GetFloat("constant", "100.0f");
    const float damping = spawnArgs.GetFloat("damping", "10.0f");
    const float restLength = spawnArgs.GetFloat("restlength", "0.0f");
    ends.spring.InitSpring(stretch, 0.0f, damping, restLength);
    ends.ent1 = 0;
    ends.ent2 = 0;
    // The ends are looked up later from the event queue, so they may name entities that spawn
    // after this one.
    PostEventMS(&EV_PostSpawn, 0);
}

zkEntity* zkSpring::EndEntity(const char* key, const char* which) const {
    const char* entityName = spawnArgs.GetString(key, "");
    if (entityName[0] == '\0') {
        return gameLocal.worldEntity;
    }
    zkEntity* ent = gameLocal.FindEntity(entityName);
    if (ent == nullptr) {
        gameLocal.Error("zkSpring '%s' at (%s): cannot find %s entity '%s'", GetName(),
                        GetPhysics()->GetOrigin().ToString(0), which, entityName);
    }
    return ent;
}

void zkSpring::Event_LinkSpring() {
    zkEntity* first = EndEntity("ent1", "first");
    zkEntity* second = EndEntity("ent2", "second");
    ends.Link(first, second);
    // Thinking starts after the link, because Think evaluates the spring and needs its endpoints.
    BecomeActive(THINK_GENERAL);
}

zkVec3 zkSpring::WorldPoint(const zkEntity* ent, const zkVec3& point) {
    if (ent == nullptr || ent->GetPhysics() == nullptr) {
        return point;
    }
    // Rotates the local point by the entity's axis, then moves it: an unrotated entity at (100, 0,
    // 0) carries the point (0, 0, 16) to (100, 0, 16). Without an entity the point already counts
    // as a world position.
    return ent->GetPhysics()->GetOrigin() + point * ent->GetPhysics()->GetAxis();
}

void zkSpring::Think() {
    RunPhysics();
    if ((thinkFlags & THINK_GENERAL) != 0) {
        ends.spring.Evaluate(gameLocal.time);
        const zkVec3 start = WorldPoint(gameLocal.EntityForHandle(ends.ent1), ends.point1);
        const zkVec3 end = WorldPoint(gameLocal.EntityForHandle(ends.ent2), ends.point2);
        if (gameRenderWorld != nullptr) {
            RenderWorldDebugLine(gameRenderWorld, DEBUG_YELLOW, start, end, 0, true);
        }
    }
    PresentRenderEntity();
}

void zkSpring::Save(zkSaveGame* savefile) const { ends.Save(savefile); }

void zkSpring::Restore(zkRestoreGame* savefile) { ends.Restore(savefile); }
