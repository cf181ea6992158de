/*
 * Applies a spring force between two named entities while the spring thinks, and holds one sun
 * record for the corona effect. The spring reads its keys at spawn, finds both ends in a queued
 * event, and from then on evaluates the force before drawing its line. The corona sets its values
 * once at spawn and then only answers getters; it is reached through gameLocal.sunCorona, which
 * its destructor clears.
 */
#include "game/specific/world/SpringAndCorona.h"

#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"

namespace {

const zkVec4 SPRING_LINE_COLOUR(1.0f, 1.0f, 0.0f, 1.0f);

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, wqSpring)
    ZK_EVENT(EV_WqLinkspring, wqSpring::Event_LinkSpring)
    ZK_EVENT(EV_WqUnlinkspring, wqSpring::Event_UnlinkSpring)
ZK_END_CLASS

void wqSpring::Spawn() {
    name1 = spawnArgs.GetString("ent1");
    name2 = spawnArgs.GetString("ent2");
    ends.ReadKeys(spawnArgs);
    ends.spring.InitSpring(spawnArgs.GetFloat("constant", "100.0f"), spawnArgs.GetFloat("compress", "0.0f"),
                      spawnArgs.GetFloat("damping", "10.0f"), spawnArgs.GetFloat("restlength", "0.0f"));
    // The names are looked up after Spawn returns, so an end may be an entity that spawns later
    // than this one.
    PostEventMS(&EV_WqLinkspring, 0);
}

void wqSpring::Save(zkSaveGame* savefile) const {
    savefile->WriteString(name1);
    savefile->WriteString(name2);
    ends.Save(savefile);
}

void wqSpring::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(name1);
    savefile->ReadString(name2);
    ends.Restore(savefile);
}

zkEntity* wqSpring::EndEntity(const zkStr& name) {
    zkEntity* ent = gameLocal.FindEntity(name.c_str());
    return ent != nullptr ? ent : static_cast<zkEntity*>(gameLocal.worldEntity);
}

void wqSpring::Event_LinkSpring() {
    zkEntity* first = EndEntity(name1);
    zkEntity* second = EndEntity(name2);
    ends.Link(first, second);
    BecomeActive(THINK_GENERAL);
}

// Only the thinking stops. The names and ends stay as they are, and a later link event looks both
// names up again.
void wqSpring::Event_UnlinkSpring() { BecomeInactive(THINK_GENERAL); }

zkVec3 wqSpring::WorldPoint(int handle, int body, const zkVec3& point) {
    const zkEntity* ent = gameLocal.EntityForHandle(handle);
    if (ent == nullptr || ent->GetPhysics() == nullptr) {
        return point;
    }
    const zkPhysics* physics = ent->GetPhysics();
    // The point is in the body's own axes, so it is rotated before the origin is added: an
    // unrotated body at (100, 0, 0) carries (0, 0, 16) to (100, 0, 16).
    return physics->GetOrigin(body) + point * physics->GetAxis(body);
}

void wqSpring::Think() {
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    ends.spring.Evaluate(gameLocal.time);
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugLine(gameRenderWorld, SPRING_LINE_COLOUR, WorldPoint(ends.ent1, ends.id1, ends.point1),
                             WorldPoint(ends.ent2, ends.id2, ends.point2), 0, true);
    }
}

ZK_CLASS_DECLARATION(zkEntity, wqSunCorona)
ZK_END_CLASS

wqSunCorona::~wqSunCorona() {
    // A corona spawned later may have taken the pointer over; removing this one must not clear
    // that registration.
    if (gameLocal.sunCorona == this) {
        gameLocal.sunCorona = nullptr;
    }
}

void wqSunCorona::Spawn() {
    material = declManager->FindMaterial(spawnArgs.GetString("mtr_corona"), true);
    scale = spawnArgs.GetFloat("scale", "1");
    spawnArgs.GetVector("sunVector", "0 0 -1", sunVector);
    // A zero vector stays zero, which Glows() reads as no sun. Any other is scaled to unit length,
    // so (0, 0, -2) becomes (0, 0, -1).
    if (sunVector.LengthSqr() > 0.0f) {
        sunVector.Normalize();
    }
    sunDistance = spawnArgs.GetFloat("sunDistance", "4096");
    GetPhysics()->SetContents(0);
    Hide();
    BecomeInactive(THINK_GENERAL);
    gameLocal.sunCorona = this;
}

void wqSunCorona::Save(zkSaveGame* savefile) const {
    savefile->WriteMaterial(material);
    savefile->WriteFloat(scale);
    savefile->WriteVec3(sunVector);
    savefile->WriteFloat(sunDistance);
}

void wqSunCorona::Restore(zkRestoreGame* savefile) {
    savefile->ReadMaterial(material);
    savefile->ReadFloat(scale);
    savefile->ReadVec3(sunVector);
    savefile->ReadFloat(sunDistance);
}
