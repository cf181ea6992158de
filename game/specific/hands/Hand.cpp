/*
 * Runs the hands a player sees in first person, from spawning to removal. AddHand spawns a hand,
 * checks it with CanAttach, and GetAttachTime sends the present top hand down; DoHandAttach then
 * makes the new hand the top, at once or by event. RemoveHand reverses this: the hand goes down,
 * and DoHandRemove unlinks it and raises the one below. The chain lives in the player's hand and
 * nextHand handles plus each hand's previousHand, and HandleWeapon adjusts the weapon when the
 * governing hand changes. Raise, PutAway and Ready move the state along through end events posted
 * by PlayAnim.
 */
#include "game/specific/hands/Hand.h"

#include <algorithm>
#include <cstring>

#include "baselib/math/Angles.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/actors/AFEntity.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"

namespace {

constexpr int IDLE_BLEND_MS = 500;
// Counted in frames of 1/24 second; PlayAnim turns 4 of them into 166 ms.
constexpr int DEFAULT_BLEND_FRAMES = 4;
constexpr int LIVE_LIST_GRANULARITY = 16;
constexpr int STATE_BITS = 4;
constexpr int COUNT_BITS = 4;

bool IsValidPlayer(const zkEntity* ent) { return ent != nullptr && ent->IsType(wqPlayer::Type); }

// Null when the handle leads to no entity or to one that is not a hand, so callers can use it to
// test for an empty slot.
wqHand* HandOf(int handle) {
    zkEntity* ent = gameLocal.EntityForHandle(handle);
    return ent != nullptr && ent->IsType(wqHand::Type) ? static_cast<wqHand*>(ent) : nullptr;
}

const char* ClassnameOf(const zkEntity* ent) { return ent != nullptr ? ent->spawnArgs.GetString("classname") : ""; }

}  // namespace

// Shared by the hands of all players. It holds handles, not pointers, so an entry can be looked up
// and checked before use.
zkList<int> wqHand::liveHands;

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqHand)
    ZK_EVENT(EV_WqDoHandRemove, wqHand::Event_DoHandRemove)
    ZK_EVENT(EV_WqDoHandAttach, wqHand::Event_DoHandAttach)
    ZK_EVENT(EV_WqRemoveHand, wqHand::Event_RemoveHand)
    ZK_EVENT(EV_WqReady, wqHand::Event_Ready)
    ZK_EVENT(EV_WqLowered, wqHand::Event_Lowered)
    ZK_EVENT(EV_WqRaise, wqHand::Event_Raise)
ZK_END_CLASS

wqHand::wqHand() = default;

// DoHandRemove, ReplaceHand and a refusal in AddHand take a hand off the live list and clear its
// owner before it is deleted. The warnings point to a path that skipped this; they stay silent at
// shutdown and on clients.
wqHand::~wqHand() {
    const int handle = gameLocal.HandleOf(this);
    if (gameLocal.GetGameState() != GS_STOPPING && !gameLocal.isClient) {
        if (IsLive(handle)) {
            gameLocal.Warning("The hand (%p/%s) was deleted before being removed", static_cast<void*>(this),
                              ClassnameOf(this));
        }
        if (GetOwner() != nullptr) {
            gameLocal.Warning("A hand (%p) was deleted while having an owner", static_cast<void*>(this));
        }
    }
    RemoveLive(handle);
    StopSound(0, false);
}

// ---------------------------------------------------------------------------
// The live-hand list

void wqHand::AddLive(int handle) {
    if (liveHands.Num() == 0) {
        liveHands.SetGranularity(LIVE_LIST_GRANULARITY);
    }
    liveHands.Append(handle);
}

void wqHand::RemoveLive(int handle) {
    const int index = liveHands.FindIndex(handle);
    if (index >= 0) {
        liveHands.RemoveIndex(index);
    }
}

bool wqHand::IsLive(int handle) { return liveHands.FindIndex(handle) >= 0; }

// ---------------------------------------------------------------------------
// Spawn, save and restore

void wqHand::Spawn() {
    AddLive(gameLocal.HandleOf(this));
    owner = 0;
    previousHand = nullptr;
    renderEntity.weaponDepthRange = true;
    animDoneEvent = nullptr;

    priority = spawnArgs.GetInt("priority", "0");
    lowerWeapon = DictBool(spawnArgs, "lower_weapon", "1");
    asideWeapon = DictBool(spawnArgs, "aside_weapon", "1");
    replacePrevious = DictBool(spawnArgs, "replace_previous", "0");
    // A bit mask: HandleWeapon ANDs it with the weapon's to see whether the two share a hand.
    handedness = spawnArgs.GetInt("handedness", "2");
    state = STATE_SPAWNED;
    // With this goal the end of the raise leads into the idle loop; STATE_LOWERED would send the
    // hand down again.
    idealState = STATE_READY;
    blendFrames = DEFAULT_BLEND_FRAMES;
    animDoneTime = 0;
    attached = false;
    attachTime = -1;

    // The spawn's own physics may hold a clip model made from the render model: a hand collides with nothing.
    GetPhysics()->SetClipModel(nullptr, 1.0f, 0, true);
    handPhysics.SetSelf(this);
    handPhysics.SetClipModel(nullptr, 1.0f, 0, true);
    // Position and axis are copied while GetPhysics still returns the spawn's own physics; after
    // SetPhysics it would return handPhysics itself.
    handPhysics.SetOrigin(GetPhysics()->GetOrigin());
    handPhysics.SetAxis(GetPhysics()->GetAxis());
    SetPhysics(&handPhysics);

    // Lowering the weapon already takes it out of the way.
    if (lowerWeapon && asideWeapon) {
        asideWeapon = false;
    }
    // Stays out of sight until Raise shows it, which can be later if another hand has to go down
    // first.
    Hide();
}

void wqHand::Save(zkSaveGame* savefile) const {
    // The fields must keep the same order as in Restore, as they are read back by position.
    savefile->WriteInt(owner);
    savefile->WriteInt(priority);
    savefile->WriteObject(previousHand);
    savefile->WriteBool(lowerWeapon);
    savefile->WriteBool(asideWeapon);
    savefile->WriteBool(attached);
    savefile->WriteBool(replacePrevious);
    savefile->WriteInt(attachTime);
    savefile->WriteInt(handedness);
    savefile->WriteInt(animDoneTime);
    savefile->WriteInt(blendFrames);
    savefile->WriteInt(state);
    savefile->WriteInt(idealState);
    savefile->WriteEventDef(animDoneEvent);
    savefile->WriteEmbeddedObject(handPhysics);
}

void wqHand::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(owner);
    savefile->ReadInt(priority);
    savefile->ReadObject(previousHand);
    savefile->ReadBool(lowerWeapon);
    savefile->ReadBool(asideWeapon);
    savefile->ReadBool(attached);
    savefile->ReadBool(replacePrevious);
    savefile->ReadInt(attachTime);
    savefile->ReadInt(handedness);
    savefile->ReadInt(animDoneTime);
    savefile->ReadInt(blendFrames);
    savefile->ReadInt(state);
    savefile->ReadInt(idealState);
    savefile->ReadEventDef(animDoneEvent);
    savefile->ReadEmbeddedObject(handPhysics);
    SetPhysics(&handPhysics);
}

// ---------------------------------------------------------------------------
// Owner

wqPlayer* wqHand::GetOwner() const {
    zkEntity* ent = gameLocal.EntityForHandle(owner);
    return IsValidPlayer(ent) ? static_cast<wqPlayer*>(ent) : nullptr;
}

void wqHand::TakeOwner(wqPlayer* player) {
    // A null player gives view number 0. Entity number 0 becomes 1, so the two stay distinct.
    owner = gameLocal.HandleOf(player);
    if (GetPhysics() != nullptr && GetPhysics()->IsType(wqPhysics_StaticWeapon::Type)) {
        static_cast<wqPhysics_StaticWeapon*>(GetPhysics())->SetOwners(player);
    }
    // View numbers are entity numbers + 1: only the player's own view draws the hand.
    renderEntity.surfaceOnlyInViewID = player != nullptr ? player->entityNumber + 1 : 0;
}

// Sets the hand aside without removing it: attached, previousHand and the player's own handles
// keep their values. AttachHand can put it back and lists it as live again.
void wqHand::ClearOwner() {
    RemoveLive(gameLocal.HandleOf(this));
    owner = 0;
    Hide();
}

// ---------------------------------------------------------------------------
// Adding and attaching

wqHand* wqHand::AddHand(wqPlayer* player, const char* defName, bool immediate) {
    if (player == nullptr) {
        return nullptr;
    }
    zkDict args;
    args.Set("classname", defName);
    args.Set("origin", player->GetEyePosition().ToString(2));
    args.Set("rotation", player->viewAngles.ToMat3().ToString(2));
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    if (ent == nullptr) {
        return nullptr;
    }
    if (!ent->IsType(wqHand::Type)) {
        gameLocal.Warning("'%s' is not a hand", defName);
        ent->PostEventMS(&EV_ImmediateRemove, 0);
        return nullptr;
    }
    auto* hand = static_cast<wqHand*>(ent);
    hand->TakeOwner(player);
    if (!hand->CanAttach(player)) {
        // Owner and live entry go before the removal, so the destructor finds nothing to warn
        // about.
        hand->owner = 0;
        RemoveLive(gameLocal.HandleOf(hand));
        hand->PostEventMS(&EV_ImmediateRemove, 0);
        return nullptr;
    }
    // This call has effects: it may discard the waiting hand, send the top one down or, for a
    // replacing hand, complete the attachment itself.
    const int t = hand->GetAttachTime(player);
    hand->TakeOwner(player);
    hand->Bind(player, true);
    // A negative time means ReplaceHand has already made this hand the top one, so nothing is left
    // to schedule.
    if (t >= 0) {
        player->nextHand = gameLocal.HandleOf(hand);
        // With the game at 1000 and the way clear at 1300, the event is posted 300 ms ahead; a
        // time already reached attaches within this call.
        if (t - gameLocal.time < 1 || immediate) {
            hand->DoHandAttach(player);
        } else {
            hand->PostEventMS(&EV_WqDoHandAttach, t - gameLocal.time, static_cast<zkEntity*>(player));
        }
        hand->attachTime = t;
    }
    return hand;
}

void wqHand::AttachHand(wqPlayer* player, wqHand* hand) {
    if (player == nullptr || hand == nullptr) {
        return;
    }
    const int handle = gameLocal.HandleOf(hand);
    hand->TakeOwner(player);
    if (hand->GetBindMaster() != player) {
        hand->Bind(player, true);
    }
    // A hand set aside by ClearOwner has left the live list; the check keeps any other from being
    // listed twice.
    if (!IsLive(handle)) {
        AddLive(handle);
    }
    HandleWeapon(player, hand, 0, false);
    player->hand = handle;
    if (player->nextHand == handle) {
        player->nextHand = 0;
    }
    hand->attached = true;
    hand->attachTime = -1;
}

// Decides by priority, then by class, against both the top and the waiting hand. With nothing
// waiting and a top hand of priority 2, a hand of priority 1 is refused, one of priority 3 is
// accepted, and one of priority 2 is accepted only if its class differs.
bool wqHand::CanAttach(const wqPlayer* player) const {
    if (attached) {
        gameLocal.Warning("Tried to attach an already attached hand.");
        return false;
    }
    if (player == nullptr) {
        return false;
    }
    const wqHand* top = HandOf(player->hand);
    const wqHand* next = HandOf(player->nextHand);
    if (top != nullptr && top->priority > priority) {
        return false;
    }
    if (next != nullptr && next->priority > priority) {
        return false;
    }
    if (top != nullptr && top != this && top->priority == priority &&
        std::strcmp(ClassnameOf(top), ClassnameOf(this)) == 0) {
        return false;
    }
    if (next == nullptr || next->priority != priority || std::strcmp(ClassnameOf(next), ClassnameOf(this)) != 0) {
        return true;
    }
    // DoHandAttach asks again when this hand is itself the waiting one; it must not be refused as
    // its own duplicate.
    return next == this;
}

// Clears the way for this hand and returns the game time at which it may attach, or -1 when
// ReplaceHand has attached it already. The later finish counts: a top hand down at 1300 and a
// weapon down at 1450 give 1450.
int wqHand::GetAttachTime(wqPlayer* player) {
    int t = gameLocal.time;
    wqHand* next = HandOf(player->nextHand);
    wqHand* top = HandOf(player->hand);
    if (next != nullptr && next != this) {
        // The waiting hand gives way to this one and leaves its place in the queue.
        t = next->attachTime;
        RemoveLive(gameLocal.HandleOf(next));
        next->owner = 0;
        next->CancelEvents(nullptr);
        player->nextHand = 0;
        // The event is processed at once, not queued, so the hand is detached completely
        // beforehand and the pointer must not be used afterwards.
        next->ProcessEvent(&EV_ImmediateRemove);
    } else if (top != nullptr) {
        if (replacePrevious) {
            ReplaceHand(player);
            t = -1;
        } else if (top->state != STATE_LOWERED) {
            // Does nothing if the hand is already going down; animDoneTime then still holds the
            // end of that animation.
            top->PutAway();
            t = top->animDoneTime;
        }
    }
    const int done = HandleWeapon(player, this, t - gameLocal.time, false);
    return t >= 0 && t < done ? done : t;
}

void wqHand::ReplaceHand(wqPlayer* player) {
    wqHand* top = HandOf(player->hand);
    if (top == nullptr) {
        return;
    }
    // The link skips the replaced hand: with A under B, replacing B leaves this hand directly
    // above A.
    previousHand = top->previousHand;
    HandleWeapon(player, this, 0, false);
    player->hand = gameLocal.HandleOf(this);
    // The old hand is unlinked here and not through DoHandRemove, which would also raise the hand
    // below it.
    top->owner = 0;
    top->attached = false;
    top->Hide();
    top->PostEventMS(&EV_ImmediateRemove, 0);
    RemoveLive(gameLocal.HandleOf(top));
    attached = true;
    Show();
    Raise();
}

bool wqHand::DoHandAttach(zkEntity* ent) {
    if (!IsValidPlayer(ent)) {
        gameLocal.Warning("ERROR: Tried to attach to a non-player");
        return false;
    }
    auto* player = static_cast<wqPlayer*>(ent);
    // Checked again because the chain may have changed while the hand was waiting.
    if (!CanAttach(player)) {
        PostEventMS(&EV_ImmediateRemove, 0);
        return false;
    }
    // Clients get here from a snapshot, which does not set nextHand, so the warning is left to the
    // server.
    if (player->nextHand != gameLocal.HandleOf(this) && !gameLocal.isClient) {
        gameLocal.Warning("ERROR: We (%p) should be the next hand (%p) but aren't", static_cast<void*>(this),
                          static_cast<void*>(gameLocal.EntityForHandle(player->nextHand)));
    }
    HandleWeapon(player, this, 0, false);
    wqHand* top = HandOf(player->hand);
    previousHand = replacePrevious ? nullptr : top;
    player->hand = gameLocal.HandleOf(this);
    player->nextHand = 0;
    attached = true;
    attachTime = -1;
    Raise();
    Show();
    return true;
}

// ---------------------------------------------------------------------------
// Removing

bool wqHand::RemoveHand() {
    // True means the removal is done or under way; the hand can stay in view until its putaway
    // animation ends.
    zkEntity* ownerEnt = gameLocal.EntityForHandle(owner);
    if (ownerEnt == nullptr) {
        gameLocal.Warning("ERROR: RemoveHand: Tried to remove with no owner!!");
        return false;
    }
    if (!IsValidPlayer(ownerEnt)) {
        gameLocal.Warning("ERROR: RemoveHand: Tried to remove from a non player");
        return false;
    }
    auto* player = static_cast<wqPlayer*>(ownerEnt);
    if (!CanRemove(player)) {
        return false;
    }
    // The weapon went aside for this hand alone: it may stand up again.
    wqWeapon* weapon = player->GetWeapon();
    // If the hand below also wants the weapon aside, the weapon stays there.
    const bool previousAside = previousHand != nullptr && previousHand->asideWeapon;
    if (asideWeapon && !previousAside && weapon != nullptr && weapon->IsAside()) {
        weapon->PutUpright();
    }
    // Already going down: its removal is pending, and cancelling it would strand the hand.
    if (state == STATE_PUTTING_AWAY) {
        return true;
    }
    CancelEvents(&EV_WqDoHandRemove);
    if (state == STATE_LOWERED) {
        DoHandRemove();
        return true;
    }
    PutAway();
    // Removal waits for the putaway just started: an end time of 1300 at game time 1000 gives 300
    // ms.
    PostEventMS(&EV_WqDoHandRemove, animDoneTime - gameLocal.time);
    return true;
}

bool wqHand::DoHandRemove() {
    // Comes before the checks, so the handle leaves the list even when the removal is refused.
    RemoveLive(gameLocal.HandleOf(this));
    zkEntity* ownerEnt = gameLocal.EntityForHandle(owner);
    if (!IsValidPlayer(ownerEnt)) {
        gameLocal.Warning("ERROR: DoHandRemove: Tried to remove from a non player");
        return false;
    }
    auto* player = static_cast<wqPlayer*>(ownerEnt);
    // Must be asked while the player's handles still name this hand. For a waiting hand the answer
    // is the top hand, which was sent down for it and now comes back up.
    wqHand* below = GetPreviousHand(player);
    const int t = HandleWeapon(player, below, 0, false);
    if (below != nullptr) {
        below->PostEventMS(&EV_WqRaise, t - gameLocal.time);
    }
    if (!CanRemove(player)) {
        return false;
    }
    Hide();
    PostEventMS(&EV_ImmediateRemove, 0);
    if (attached) {
        player->hand = gameLocal.HandleOf(previousHand);
        previousHand = nullptr;
        attached = false;
    }
    if (player->nextHand == gameLocal.HandleOf(this)) {
        player->nextHand = 0;
    }
    owner = 0;
    return true;
}

bool wqHand::CanRemove(const wqPlayer* player) const {
    if (player == nullptr) {
        gameLocal.Warning("ERROR: DoHandRemove: We are not attached to a player!");
        return false;
    }
    // A hand that is not attached may go. An attached one must be the top, since DoHandRemove
    // relinks only the player's hand, and a hand lying above would keep its pointer to this one.
    if (!attached || player->hand == gameLocal.HandleOf(this)) {
        return true;
    }
    gameLocal.Warning("ERROR: DoHandRemove: Tried to detach from an player we are not assigned to %d %p %p",
                      attached ? 1 : 0, static_cast<void*>(gameLocal.EntityForHandle(player->hand)),
                      static_cast<const void*>(this));
    return false;
}

wqHand* wqHand::GetPreviousHand(const wqPlayer* player) const {
    if (player == nullptr) {
        return previousHand;
    }
    const int self = gameLocal.HandleOf(this);
    if (player->nextHand == self) {
        return HandOf(player->hand);
    }
    if (player->hand == self) {
        return previousHand;
    }
    gameLocal.Warning(
        "ERROR GetPreviousHand: ERROR: Tried to get a previous hand when we (%p) are not on the player (%p/%p)",
        static_cast<const void*>(this), static_cast<void*>(gameLocal.EntityForHandle(player->hand)),
        static_cast<void*>(gameLocal.EntityForHandle(player->nextHand)));
    return nullptr;
}

void wqHand::Reraise() {
    // A queued removal is cancelled so that the hand stays, and an earlier raise is dropped so
    // that only the new one is left.
    CancelEvents(&EV_ImmediateRemove);
    CancelEvents(&EV_WqRaise);
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        gameLocal.Printf("wqHand::Reraise: Warning tried to reraise when not on an wqPlayer (%p)\n",
                         static_cast<void*>(gameLocal.EntityForHandle(owner)));
        return;
    }
    const int t = HandleWeapon(player, this, 0, false);
    PostEventMS(&EV_WqRaise, t - gameLocal.time);
}

// ---------------------------------------------------------------------------
// The weapon

int wqHand::HandleWeapon(wqPlayer* player, const wqHand* governing, int /*time*/, bool immediate) {
    // Stays at the current time unless the weapon is lowered, or put aside while lowered or
    // lowering; then it becomes the end of the weapon's animation. Without a weapon the result is
    // 0, a time already past.
    int t = gameLocal.time;
    const bool restore = governing == nullptr && !player->IsWeaponChangePending();
    wqWeapon* weapon = player->GetWeapon();
    if (weapon == nullptr || player->idealWeapon == 0) {
        return 0;
    }
    if (governing != nullptr) {
        // One common bit is enough: 2 against 3 gives 2, so the weapon is lowered even with
        // lowerWeapon off; 2 against 1 gives 0 and then leaves the choice to asideWeapon.
        const bool sharesHand = (governing->handedness & weapon->GetHandedness()) != 0;
        if (!governing->lowerWeapon && !sharesHand) {
            if (governing->asideWeapon) {
                weapon->PutAside();
                if (immediate) {
                    weapon->SetState("Aside", 0);
                } else if (weapon->IsLoweredOrLowering()) {
                    weapon->RunStateMachine();
                    t = weapon->GetAnimDoneTime();
                    weapon->SetState("PutAside", DEFAULT_BLEND_FRAMES);
                }
                return t;
            }
        } else {
            weapon->LowerWeapon();
            if (immediate) {
                weapon->SetState("Down", 0);
            } else {
                // The state machine runs before the end time is read, which could otherwise still
                // belong to the earlier animation.
                weapon->RunStateMachine();
                t = weapon->GetAnimDoneTime();
            }
            return t;
        }
    } else if (!restore) {
        return t;
    }
    // Reached with an empty chain, and also under a hand that neither lowers the weapon, shares a
    // hand with it nor puts it aside.
    weapon->RaiseWeapon();
    if (immediate) {
        weapon->SetState("Idle", 0);
    }
    return t;
}

// ---------------------------------------------------------------------------
// States and animation

void wqHand::Raise() {
    // Show stands outside the test so that a hidden hand appears even if its raise is already
    // running; the test keeps the animation from starting over.
    Show();
    if (state != STATE_RAISING) {
        state = STATE_RAISING;
        PlayAnim(-1, "raise", &EV_WqReady);
    }
}

void wqHand::PutAway() {
    // Going down and being down both count as done, so repeated calls neither restart the
    // animation nor postpone its end.
    if (state != STATE_PUTTING_AWAY && state != STATE_LOWERED) {
        state = STATE_PUTTING_AWAY;
        PlayAnim(-1, "putaway", &EV_WqLowered);
    }
}

void wqHand::Ready() {
    // SetIdealState can change the goal during the raise: with STATE_LOWERED the hand goes down as
    // soon as the raise has ended.
    if (idealState == STATE_READY) {
        const int anim = animator.GetAnim("idle");
        if (anim != 0) {
            animator.CycleAnim(GetChannelForAnim("idle"), anim, gameLocal.time, IDLE_BLEND_MS);
        }
        state = STATE_READY;
    } else if (idealState == STATE_LOWERED) {
        PutAway();
    } else {
        gameLocal.Warning("wqHand::Ready: Unsupported ideal state: %d", idealState);
    }
}

void wqHand::PlayAnim(int channel, const char* animName, const zkEventDef* endEvent) {
    // The end event of an interrupted animation must not arrive: a hand put away in mid-raise
    // would otherwise get EV_WqReady and turn ready while going down.
    if (animDoneEvent != nullptr) {
        CancelEvents(animDoneEvent);
    }
    animDoneEvent = endEvent;
    if (channel == -1) {
        channel = GetChannelForAnim(animName);
    }
    const int blendMs = blendFrames * 1000 / 24;
    const int anim = animator.GetAnim(animName);
    if (anim != 0) {
        animator.PlayAnim(channel, anim, gameLocal.time, blendMs);
        zkAnimBlend* blend = animator.CurrentAnim(channel);
        animDoneTime = blend != nullptr ? blend->GetEndTime() : gameLocal.time;
    } else {
        // A missing animation does not stall the states: with animDoneTime at 0 the delay below
        // comes out negative, is raised to 0, and the end event is still posted.
        animator.Clear(channel, gameLocal.time, blendMs);
        animDoneTime = 0;
    }
    // A blend length set for one animation does not carry over to the next.
    blendFrames = DEFAULT_BLEND_FRAMES;
    if (endEvent != nullptr) {
        const int delay = animDoneTime - gameLocal.time;
        PostEventMS(endEvent, delay > 0 ? delay : 0);
    }
}

// ---------------------------------------------------------------------------
// Placement, prediction, listing

bool wqHand::GetMasterPosition(zkVec3& masterOrigin, zkMat3& masterAxis) const {
    const zkEntity* master = GetBindMaster();
    if (master == nullptr) {
        return false;
    }
    if (master->IsType(zkActor::Type)) {
        const auto* actor = static_cast<const zkActor*>(master);
        actor->GetOriginViewAxis(masterOrigin, masterAxis);
        masterOrigin = actor->AdjustVector(masterOrigin, MASTER_DIP_SCALE);
        return true;
    }
    return wqAnimatedEntity::GetMasterPosition(masterOrigin, masterAxis);
}

void wqHand::ClientPredictionThink() {
    BecomeActive(THINK_PRESENT | THINK_ANIMATE);
    RefreshVisuals();
    zkAnimatedEntity::ClientPredictionThink();
}

bool wqHand::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    // Takes the usual route through RemoveHand, so the putaway animation plays on the client too.
    if (event == EVENT_REMOVE_HAND) {
        RemoveHand();
        return true;
    }
    return zkAnimatedEntity::ClientReceiveEvent(event, time, msg);
}

void wqHand::ListHands(const wqPlayer* player) {
    if (player == nullptr) {
        return;
    }
    const wqWeapon* weapon = player->GetWeapon();
    gameLocal.Printf("Weapon: %p Class: %s  State: %d\n", static_cast<const void*>(weapon), ClassnameOf(weapon),
                     weapon != nullptr ? weapon->GetStatus() : 0);
    // Holds the handles already printed. It ends the walk if the previousHand links run in a
    // circle, and tells the second loop which hands belong to the chain.
    zkList<int> walked;
    int number = 1;
    for (const wqHand* hand = HandOf(player->hand); hand != nullptr && walked.FindIndex(gameLocal.HandleOf(hand)) < 0;
         hand = hand->previousHand) {
        walked.Append(gameLocal.HandleOf(hand));
        gameLocal.Printf("Hand %d: %p Class: %s  State: %d\n", number++, static_cast<const void*>(hand),
                         ClassnameOf(hand), hand->state);
    }
    number = 1;
    for (int i = 0; i < liveHands.Num(); i++) {
        const wqHand* hand = HandOf(liveHands[i]);
        // The list covers the whole game, so the player's waiting hand and the hands of other
        // players appear here too.
        if (hand != nullptr && walked.FindIndex(liveHands[i]) < 0) {
            gameLocal.Printf("Orphaned Hand %d: %p Class: %s  State: %d\n", number++, static_cast<const void*>(hand),
                             ClassnameOf(hand), hand->state);
        }
    }
}

// ---------------------------------------------------------------------------
// Snapshots

void wqHand::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // Order and bit widths must match ReadFromSnapshot; a change on one side alone misplaces the
    // fields after it.
    WriteBindToSnapshot(msg);
    msg.WriteBits(owner, 32);
    msg.WriteBits(gameLocal.HandleOf(previousHand), 32);
    msg.WriteBits(attached ? 1 : 0, 1);
    msg.WriteBits(replacePrevious ? 1 : 0, 1);
    msg.WriteBits(idealState, STATE_BITS);
    msg.WriteBits(state, STATE_BITS);
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
    // The count has 4 bits: a longer list would wrap it and shift every field after it.
    const int count = liveHands.Num() < MAX_SNAPSHOT_HANDS ? liveHands.Num() : MAX_SNAPSHOT_HANDS;
    msg.WriteBits(count, COUNT_BITS);
    for (int i = 0; i < count; i++) {
        msg.WriteBits(gameLocal.EntityForHandle(liveHands[i]) != nullptr ? liveHands[i] : 0, 32);
    }
    msg.WriteBits(renderEntity.surfaceOnlyInViewID, VIEW_ID_BITS);
}

void wqHand::ReadFromSnapshot(zkBitMsgDelta& msg) {
    ReadBindFromSnapshot(msg);
    const int readOwner = msg.ReadBits(32);
    // Only a changed owner attaches the hand. If that entity is not known here yet, owner becomes
    // 0, so a later snapshot differs again and the attempt is repeated.
    if (readOwner != owner) {
        zkEntity* ent = gameLocal.EntityForHandle(readOwner);
        if (ent != nullptr) {
            owner = readOwner;
            handPhysics.SetOwners(ent);
            DoHandAttach(ent);
        } else {
            owner = 0;
        }
    }
    // The values from here on overrule what DoHandAttach has just set.
    previousHand = HandOf(msg.ReadBits(32));
    attached = msg.ReadBits(1) != 0;
    replacePrevious = msg.ReadBits(1) != 0;
    idealState = msg.ReadBits(STATE_BITS);
    const int readState = msg.ReadBits(STATE_BITS);
    if (readState != state) {
        if (readState == STATE_PUTTING_AWAY || readState == STATE_LOWERED) {
            PutAway();
        } else if (readState == STATE_RAISING) {
            Raise();
        } else if (readState == STATE_READY) {
            Ready();
        }
        // Set last because the methods above choose a state of their own: for a received 3,
        // PutAway sets 2, and this line makes it 3.
        state = readState;
    }
    MatchHidden(msg.ReadBits(1) != 0);
    // A snapshot that ends here (-1) carries no live hands.
    const int count = std::max(msg.ReadBits(COUNT_BITS), 0);
    // The list is cut or filled with 0 to the received length, then overwritten entry by entry. A
    // handle with no entity here is skipped and the old entry stays.
    while (liveHands.Num() > count) {
        liveHands.RemoveIndex(liveHands.Num() - 1);
    }
    while (liveHands.Num() < count) {
        liveHands.Append(0);
    }
    for (int i = 0; i < count; i++) {
        const int handle = msg.ReadBits(32);
        if (handle != liveHands[i] && gameLocal.EntityForHandle(handle) != nullptr) {
            liveHands[i] = handle;
        }
    }
    renderEntity.surfaceOnlyInViewID = msg.ReadBits(VIEW_ID_BITS);
}

// ---------------------------------------------------------------------------
// Events

void wqHand::Event_DoHandRemove() { DoHandRemove(); }

void wqHand::Event_DoHandAttach(zkEntity* player) { DoHandAttach(player); }

void wqHand::Event_RemoveHand() { RemoveHand(); }

void wqHand::Event_Ready() {
    Show();
    Ready();
}

void wqHand::Event_Lowered() {
    // Lowered does not mean removed: the hand is hidden but stays in the chain until DoHandRemove,
    // and Raise can bring it back.
    state = STATE_LOWERED;
    Hide();
}

void wqHand::Event_Raise() { Raise(); }
