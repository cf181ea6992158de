/*
 * Runs a monster that stands in for a player's body and wears the player's health down one point
 * at a time. SetBody stores the proxy as an entity handle; Body and BodyPlayer resolve it afresh
 * at each use and may give null. Think drives Drain, while Killed and ImmediateRemove decide
 * whether the proxy is put back through RestoreBody. RestoreBody hides the monster, and that
 * hidden state keeps a later removal from putting the body back a second time.
 */
#include "game/specific/monsters/PossessedVider.h"

#include <cmath>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"

extern const zkEventDef EV_ImmediateRemove;

ZK_CLASS_DECLARATION(wqMonsterAI, wqPossessedVider)
ZK_END_CLASS

namespace {

constexpr float MIN_TURN_AFTER_HIT = 45.0f;
constexpr float TURN_AFTER_HIT_RANGE = 30.0f;

}  // namespace

void wqPossessedVider::Spawn() {
    physicsObj.SetContents(PASSABLE_CONTENTS, -1);
    nextDrainTime = 0;
}

void wqPossessedVider::Save(zkSaveGame* savefile) const { savefile->WriteInt(body); }

// The drain clock is not saved: the first think after a load drains at once.
void wqPossessedVider::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(body);
    nextDrainTime = 0;
}

void wqPossessedVider::SetBody(zkEntity* proxy) { body = gameLocal.HandleOf(proxy); }

zkEntity* wqPossessedVider::Body() const { return gameLocal.EntityForHandle(body); }

wqPlayer* wqPossessedVider::BodyPlayer() const {
    zkEntity* proxy = Body();
    if (proxy == nullptr || !proxy->IsType(wqSpiritProxy::Type)) {
        return nullptr;
    }
    return static_cast<wqSpiritProxy*>(proxy)->GetPlayer();
}

void wqPossessedVider::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    wqMonsterAI::Think();
    Drain();
}

// One health point of the player per interval; a higher difficulty shortens the interval.
void wqPossessedVider::Drain() {
    // A clock equal to the current time still waits: a drain needs the time to have passed
    // nextDrainTime.
    if (Body() == nullptr || nextDrainTime >= gameLocal.time) {
        return;
    }
    if (wqPlayer* player = BodyPlayer(); player != nullptr) {
        player->SetHealth(player->health - 1);
        // The body is back in place before the player is killed. The removal is posted, so this
        // monster still exists for the rest of the function.
        if (player->health < 1) {
            RestoreBody();
            player->Killed(this, this, 1, vec3Zero, -1);
            PostEventMS(&EV_ImmediateRemove, 0);
        }
    }
    // With 500 and 1500 for the two keys and a difficulty value of 0.75, the period is 500 + 0.25
    // * 1000 = 750 ms.
    const float low = spawnArgs.GetFloat("dda_drain_min", "0");
    const float high = spawnArgs.GetFloat("dda_drain_max", "0");
    // Held to a game period, so a huge or unreadable key cannot wrap the clock into draining every think.
    nextDrainTime = gameLocal.time + PeriodMs(low + (1.0f - gameLocal.GetDDAValue()) * (high - low));
}

void wqPossessedVider::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                              const char* damageDefName, float damageScale, int location) {
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    // A hit swings the heading by 45 to 75 to one side, also when the base call above has just
    // killed the monster.
    float turn = MIN_TURN_AFTER_HIT + TURN_AFTER_HIT_RANGE * gameLocal.RandomFraction();
    if (gameLocal.RandomInt() % 100 > 50) {
        turn = -turn;
    }
    gameLocal.Printf("Adjusting by %f\n", turn);
    TurnTowardYaw(currentYaw + turn);
    move.nextWanderTime = 0;
}

void wqPossessedVider::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                              int location) {
    if (attacker != nullptr && attacker->IsType(wqPlayer::Type)) {
        // A missing proxy skips the restore but not the death or the removal.
        if (Body() != nullptr) {
            RestoreBody();
        }
        wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
        PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    if (wqPlayer* player = BodyPlayer(); player != nullptr) {
        player->EndPossession();
    }
}

void wqPossessedVider::ImmediateRemove() {
    if (!IsHidden() && Body() != nullptr) {
        RestoreBody();
    }
    wqMonsterAI::ImmediateRemove();
}

// The body takes the monster's place and pose, and the player is no longer possessed.
void wqPossessedVider::RestoreBody() {
    // Precondition: Body() is not null. The callers test it, because the proxy is used here
    // without a check.
    Hide();
    zkEntity* proxy = Body();
    proxy->SetOrigin(physicsObj.GetOrigin());
    proxy->SetAxis(physicsObj.GetAxis());
    proxy->Show();
    proxy->GetPhysics()->SetContents(PASSABLE_CONTENTS, -1);
    if (wqPlayer* player = BodyPlayer(); player != nullptr) {
        player->Unpossess();
    }
}
