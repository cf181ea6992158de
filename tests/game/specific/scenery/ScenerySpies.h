#ifndef TESTS_GAME_SPECIFIC_SCENERY_SCENERYSPIES_H
#define TESTS_GAME_SPECIFIC_SCENERY_SCENERYSPIES_H

// Scenery pieces that write what they start into the scenery log: sounds as
// "<entity> sound <key>@<channel>", stops as "<entity> stop <channel>",
// effects as "<entity> fx <prefix> <normal>", and a target that notes hits
// and activations as "<entity> hit <def> by <attacker>" and "<entity> activated by <activator>".

#include <string>
#include <vector>

#include "game/specific/scenery/DebrisSpawner.h"
#include "game/specific/scenery/Mine.h"
#include "game/specific/scenery/Pod.h"

namespace scenerytest {
std::vector<std::string>& Log();
bool Logged(const std::string& line);
int CountLogged(const std::string& line);
std::string NameOf(const zkEntity* ent);
}  // namespace scenerytest

class SceneryDebrisSpy : public wqDebrisSpawner {
    ZK_CLASS_PROTOTYPE(SceneryDebrisSpy)

public:
    void SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                       const zkEventDef* event, bool broadcast) override;
};

class SceneryMineSpy : public wqMine {
    ZK_CLASS_PROTOTYPE(SceneryMineSpy)

public:
    bool StartSound(const char* soundName, int channel, int soundShaderFlags, bool broadcast, int* length) override;
    void StopSound(int channel, bool broadcast) override;
    void SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                       const zkEventDef* event, bool broadcast) override;
};

class SceneryFixedPodSpy : public wqFixedPod {
    ZK_CLASS_PROTOTYPE(SceneryFixedPodSpy)

public:
    bool StartSound(const char* soundName, int channel, int soundShaderFlags, bool broadcast, int* length) override;
    void StopSound(int channel, bool broadcast) override;
    void SpawnFxPrefix(const char* prefix, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                       const zkEventDef* event, bool broadcast) override;
};

// A solid box that notes the hits it takes and the activations it gets.
class SceneryHitNotes : public zkEntity {
    ZK_CLASS_PROTOTYPE(SceneryHitNotes)

public:
    void Spawn();
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName, float scale,
                int location) override;
    void Event_Activate(zkEntity* activator);
};

#endif
