/*
 * Replaces the sound, effect and damage hooks of some scenery entities with ones that append a
 * line of text to one shared log, so a test can check what a piece started and in what order. The
 * overrides do not call their base versions, so the log line is all that comes of a call. Small
 * helpers build the lines, and the queries compare whole lines, so a test must spell out a line
 * exactly. The log is a static list that outlives a single test, so old lines keep counting until
 * it is cleared.
 */
#include "tests/game/specific/scenery/ScenerySpies.h"

#include <algorithm>

#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"

extern const zkEventDef EV_Activate;

namespace scenerytest {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

bool Logged(const std::string& line) { return CountLogged(line) > 0; }

int CountLogged(const std::string& line) {
    return static_cast<int>(std::count(Log().begin(), Log().end(), line));
}

std::string NameOf(const zkEntity* ent) { return ent != nullptr ? ent->GetName() : "-"; }

namespace {
void NoteFx(const zkEntity* ent, const char* prefix, const wqFxInfo* info) {
    // Starts at zero so that a call without info still logs a normal; such a line ends in "kept".
    zkVec3 normal = vec3Zero;
    if (info != nullptr) {
        info->GetVector(wqFxInfo::VECTOR_NORMAL, normal);
    }
    Log().push_back(NameOf(ent) + " fx " + prefix + " " + normal.ToString(0) +
                    (info != nullptr && info->GetRemoveWhenDone() ? " once" : " kept"));
}
void NoteSound(const zkEntity* ent, const char* soundName, int channel) {
    Log().push_back(NameOf(ent) + " sound " + soundName + "@" + std::to_string(channel));
}
void NoteStop(const zkEntity* ent, int channel) { Log().push_back(NameOf(ent) + " stop " + std::to_string(channel)); }
}  // namespace

}  // namespace scenerytest

using namespace scenerytest;

ZK_CLASS_DECLARATION(wqDebrisSpawner, SceneryDebrisSpy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqMine, SceneryMineSpy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqFixedPod, SceneryFixedPodSpy)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, SceneryHitNotes)
    ZK_EVENT(EV_Activate, SceneryHitNotes::Event_Activate)
ZK_END_CLASS

void SceneryDebrisSpy::SpawnFxPrefix(const char* prefix, const zkVec3&, const zkMat3&, const wqFxInfo* info,
                                     const zkEventDef*, bool) {
    NoteFx(this, prefix, info);
}

bool SceneryMineSpy::StartSound(const char* soundName, int channel, int, bool, int*) {
    // A key the entity lacks leaves no line, yet the caller is told true either way, so the log is
    // the place to tell the two apart.
    if (spawnArgs.FindKey(soundName) != nullptr) {
        NoteSound(this, soundName, channel);
    }
    return true;
}

void SceneryMineSpy::StopSound(int channel, bool) { NoteStop(this, channel); }

void SceneryMineSpy::SpawnFxPrefix(const char* prefix, const zkVec3&, const zkMat3&, const wqFxInfo* info,
                                   const zkEventDef*, bool) {
    NoteFx(this, prefix, info);
}

bool SceneryFixedPodSpy::StartSound(const char* soundName, int channel, int, bool, int*) {
    if (spawnArgs.FindKey(soundName) != nullptr) {
        NoteSound(this, soundName, channel);
    }
    return true;
}

void SceneryFixedPodSpy::StopSound(int channel, bool) { NoteStop(this, channel); }

void SceneryFixedPodSpy::SpawnFxPrefix(const char* prefix, const zkVec3&, const zkMat3&, const wqFxInfo* info,
                                       const zkEventDef*, bool) {
    NoteFx(this, prefix, info);
}

void SceneryHitNotes::Spawn() {
    // The default physics made a box of "mins"/"maxs" or "size"; it is solid.
    GetPhysics()->SetContents(1);
    entityFlags.takedamage = true;
}

void SceneryHitNotes::Damage(zkEntity* /*inflictor*/, zkEntity* attacker, const zkVec3&, const char* damageDefName,
                             float, int) {
    // Health is left alone, so the target can take hit after hit without dying, and each one adds
    // a line.
    Log().push_back(NameOf(this) + " hit " + damageDefName + " by " + NameOf(attacker));
}

void SceneryHitNotes::Event_Activate(zkEntity* activator) {
    Log().push_back(NameOf(this) + " activated by " + NameOf(activator));
}
