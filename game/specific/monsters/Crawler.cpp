/*
 * Runs a crawler with a reduced think loop and lets it double as a pickup. In pickup form its
 * contents are set so that players can touch it, and a player's touch leads through Event_Touch to
 * GiveTo, which spawns the real item, offers it and retires the crawler if it was accepted. A
 * refused offer leaves the crawler in place to be touched again.
 */
#include "game/specific/monsters/Crawler.h"

#include <cmath>

#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/physics/Physics.h"
#include "game/specific/items/GameItem.h"
#include "sound/SoundEmitter.h"
#include "ui/UserInterface.h"

extern const zkEventDef EV_Touch;
extern const zkEventDef EV_ImmediateRemove;

ZK_CLASS_DECLARATION(wqMonsterAI, wqCrawler)
    ZK_EVENT(EV_Touch, wqCrawler::Forward_Touch)
ZK_END_CLASS

wqCrawler::wqCrawler() = default;
wqCrawler::~wqCrawler() = default;

void wqCrawler::Spawn() {
    if (IsPickup()) {
        physicsObj.SetContents(gameLocal.isMultiplayer ? CONTENTS_PICKUP_MULTIPLAYER : CONTENTS_PICKUP);
    }
}

// Moves the pending view change into the body's yaw. The ideal yaw is wrapped to above -180 and up
// to 180: 350 + 20 = 370 becomes 10, and 170 + 20 = 190 becomes -170.
void wqCrawler::ApplyPendingYaw() {
    const float change = GetDeltaViewAngles().yaw;
    currentYaw += change;
    float ideal = idealYaw + change;
    if (ideal < 0.0f || ideal >= 360.0f) {
        ideal = std::fmod(ideal, 360.0f);
        if (ideal < 0.0f) {
            ideal += 360.0f;
        }
    }
    idealYaw = ideal > 180.0f ? ideal - 360.0f : ideal;
    // Cleared once used, or the same turn would be added again on the next think.
    SetDeltaViewAngles(zkAngles(0.0f, 0.0f, 0.0f));
    viewAxis = zkAngles(0.0f, currentYaw, 0.0f).ToMat3();
}

// Only the script, the animation move and the presentation: a crawler has no
// perception, falling or wall walking of its own.
void wqCrawler::Think() {
    if (ai_skipThink.GetBool()) {
        return;
    }
    // Physics runs alone only when general thinking is off; the presentation steps below run in
    // both cases.
    if ((thinkFlags & THINK_GENERAL) != 0) {
        ApplyPendingYaw();
        physicsObj.SetNumTouchEntities(0);
        RunScriptAndAnimState();
        AnimMove();
    } else if ((thinkFlags & THINK_PHYSICS) != 0) {
        RunPhysics();
    }
    UpdateAnimation();
    PresentRenderEntity();
    LinkCombatModel();
}

void wqCrawler::Event_Touch(zkEntity* other, traceResult_t* /*trace*/) {
    if (!IsPickup() || other == nullptr || !other->IsType(zkPlayer::Type)) {
        return;
    }
    GiveTo(static_cast<zkPlayer*>(other));
}

bool wqCrawler::GiveTo(zkPlayer* player) {
    // Without a def_pickup there is nothing to give, and the crawler stays as it is.
    const char* pickup = spawnArgs.GetString("def_pickup", "");
    if (player == nullptr || pickup[0] == '\0') {
        return false;
    }
    zkEntity* item = gameLocal.SpawnObject(pickup);
    bool taken = false;
    if (item != nullptr) {
        // The type test comes first, so the cast is reached only for a real item.
        taken = item->IsType(wqItem::Type) && player->GiveItem(static_cast<wqItem*>(item));
        // The spawned item is just a means of giving, so it is hidden and removed whether or not
        // the player took it.
        item->Hide();
        item->PostEventMS(&EV_ImmediateRemove, REMOVE_AFTER_MS);
    }
    if (!taken) {
        return false;
    }
    StartSoundShader(refSound.shader, PICKUP_SOUND_CHANNEL, 0, false, nullptr);
    ActivateTargets(player);
    // Removal is delayed, so clearing the contents and hiding keep the crawler from being picked
    // up twice in the meantime.
    physicsObj.SetContents(0);
    Hide();
    ShowPickupOnHud(player);
    if (player == gameLocal.GetLocalPlayer()) {
        gameLocal.Printf("Picked up a %s\n", spawnArgs.GetString("inv_name", "Item"));
    }
    PostEventMS(&EV_ImmediateRemove, REMOVE_AFTER_MS);
    return true;
}

void wqCrawler::ShowPickupOnHud(zkPlayer* player) const {
    // A player may have no HUD; the pickup itself still counts.
    if (player->hud == nullptr) {
        return;
    }
    player->hud->SetStateInt("item", 1);
    player->hud->SetStateString("itemtext", spawnArgs.GetString("inv_name", ""));
    player->hud->SetStateString("itemicon", spawnArgs.GetString("inv_icon", ""));
}
