// Focusing in-world GUIs: the hover scan every frame, the click scan of the
// weapon update, the GUI hand that presses the focused GUI, and the player's
// inventory handed to each GUI it focuses.

#include <cstring>

#include "framework/CVar.h"
#include "framework/input/UsercmdGen.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/actors/Actor.h"
#include "game/ai/AI.h"
#include "game/physics/clip/Clip.h"
#include "game/specific/hands/GuiHand.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/Weapon.h"
#include "renderer/RenderSystem.h"
#include "renderer/RenderWorld.h"
#include "sys/Sys.h"
#include "sys/events/SysEvent.h"
#include "ui/UserInterface.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// The click reach is ten units longer than the hover reach, so a GUI can be clicked before
// hovering finds it. That works because the click scan takes the focus itself instead of relying
// on the hover scan.
constexpr float HOVER_REACH = 70.0f;
constexpr float CLICK_REACH = 80.0f;
constexpr float AIM_REACH = 768.0f;
constexpr int AIM_TRACE_MASK = CONTENTS_MASK_SHOT_BOXES;
constexpr int CLICK_TRACE_MASK = CONTENTS_MASK_SHOT_MODELS;
// Each hit pushes the expiry this far ahead, so the focus survives short gaps in which the look
// segment misses the GUI.
constexpr int FOCUS_HOLD_MS = 300;
// A move this far up and left puts the GUI's cursor in its corner before the absolute move.
constexpr int CURSOR_HOME = -2000;
// The engine numbers mouse buttons from 1: button 1 is the left button, MOUSE1.
constexpr int LEFT_MOUSE_BUTTON = 1;

// The GUI found along the look segment.
struct guiFocusHit_t {
    // The defaults describe a miss: a null gui is what callers test, and a fraction of 1.0 is the
    // far end of the segment, which any nearer hit beats.
    zkEntity* entity = nullptr;
    zkUserInterface* gui = nullptr;
    float x = -1.0f;
    float y = -1.0f;
    float fraction = 1.0f;
};

// Bit 1, 2 and 4 for the render entity's interactive first, second and third GUI.
int InteractiveGuiFlags(zkEntity* ent) {
    const renderEntity_t* render = ent->GetRenderEntity();
    if (render == nullptr) {
        return 0;
    }
    // With the first and third GUI interactive the result is 1 | 4 = 5. Zero means the trace can
    // be skipped altogether.
    int flags = 0;
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        if (render->gui[i] != nullptr && render->gui[i]->IsInteractive()) {
            flags |= 1 << i;
        }
    }
    return flags;
}

// The GUI of the entity the segment hits, honouring the entity's request for an occlusion test.
guiFocusHit_t TraceEntityGui(zkEntity* ent, const zkVec3& start, const zkVec3& end, const zkEntity* viewer) {
    guiFocusHit_t found;
    const int flags = InteractiveGuiFlags(ent);
    if (flags == 0 || gameRenderWorld == nullptr) {
        return found;
    }
    const guiHit_t hit = gameRenderWorld->GuiTrace(ent->GetModelDefHandle(), start, end, flags);
    // The GUI number counts from 1, so 0 is no GUI, and an x of -1 marks a miss. The range check
    // also guards the array index used below.
    if (hit.x == -1.0f || hit.guiNumber < 1 || hit.guiNumber > MAX_RENDERENTITY_GUI) {
        return found;
    }
    // Only entities that ask for it pay for this second trace. With solid geometry at fraction 0.4
    // and the GUI at 0.6, the GUI is behind it and is dropped; at equal fractions it is kept.
    if (ent->entityFlags.accurateGuiTrace) {
        traceResult_t solid{};
        gameLocal.clip.Translation(solid, start, end, nullptr, mat3Identity, CONTENTS_SOLID, viewer);
        if (hit.fraction > solid.fraction) {
            return found;
        }
    }
    found.entity = ent;
    // The render entity needs no null check here, because InteractiveGuiFlags returns 0 without
    // one and that case has already left.
    found.gui = ent->GetRenderEntity()->gui[hit.guiNumber - 1];
    found.x = hit.x;
    found.y = hit.y;
    found.fraction = hit.fraction;
    return found;
}

// Puts the GUI's cursor at the hit point through the engine's mouse events.
void MoveCursorTo(zkEntity* activator, const guiFocusHit_t& hit) {
    // Mouse events carry relative moves, so the cursor is first driven into its corner and then
    // moved by the hit position scaled to screen size. Without the first move the second would add
    // to wherever the cursor was. The commands each event returns are handled before the next
    // event is sent.
    zkSysEvent event{};
    sys->MakeMouseMoveEvent(&event, CURSOR_HOME, CURSOR_HOME);
    zkEntity::HandleGuiCommands(activator, hit.entity, hit.gui->HandleEvent(&event, gameLocal.time));
    sys->MakeMouseMoveEvent(&event, static_cast<int>(hit.x * zkRenderSystem::SCREEN_WIDTH),
                            static_cast<int>(hit.y * zkRenderSystem::SCREEN_HEIGHT));
    zkEntity::HandleGuiCommands(activator, hit.entity, hit.gui->HandleEvent(&event, gameLocal.time));
}

// The entities whose clip models touch the box spanned by the two points.
int EntitiesAlong(const zkVec3& start, const zkVec3& end, zkEntity** list) {
    // A diagonal segment spans a box much wider than the line itself, so the list is only a set of
    // candidates. Both scans still trace each one.
    zkBounds bounds;
    bounds.Clear();
    bounds.AddPoint(start);
    bounds.AddPoint(end);
    return gameLocal.clip.EntitiesTouchingBounds(bounds, -1, list, zkClip::MAX_GATHERED);
}

wqGuiHand* AsGuiHand(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqGuiHand::Type) ? static_cast<wqGuiHand*>(ent) : nullptr;
}

// The clickable GUI nearest along the segment; none when nothing was hit.
guiFocusHit_t NearestClickableGui(const zkVec3& start, const zkVec3& end, const zkEntity* viewer) {
    // The list is static and overwritten by each call, so the result is returned as a copy and
    // nothing may keep a pointer into the list.
    static zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = EntitiesAlong(start, end, touching);
    guiFocusHit_t best;
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        // Entities that are inventory items are passed over here, although the hover scan does not
        // exclude them.
        if (ent == nullptr || ent->IsHidden() || ent->spawnArgs.GetInt("inv_item", "0") != 0) {
            continue;
        }
        const guiFocusHit_t hit = TraceEntityGui(ent, start, end, viewer);
        // Keeps the smallest fraction, and on a tie the one found first. As best starts at 1.0, a
        // hit at the very end of the segment does not count.
        if (hit.gui != nullptr && hit.fraction < best.fraction) {
            best = hit;
        }
    }
    return best;
}

}  // namespace

// The local view is turned by the player's orientation before its forward row is taken, so the
// direction stays right when the player stands on a wall or ceiling.
zkVec3 wqPlayer::FocusForward() const { return (GetLocalViewAngles().ToMat3() * GetOrientation())[0]; }

// ---------------------------------------------------------------------------
// The inventory handed to a GUI

void wqPlayer::PassInventoryToGui(zkEntity* ent, zkUserInterface* gui) {
    if (gui == nullptr) {
        return;
    }
    // The item keys are numbered from 0 to inv_count - 1. Keys from an earlier, longer inventory
    // are not blanked here, so a GUI has to take the count as its limit.
    gui->SetStateInt("inv_count", inventory.items.Num());
    for (int i = 0; i < inventory.items.Num(); i++) {
        const zkDict* item = inventory.items[i];
        gui->SetStateString(FormatTemp("inv_name_%i", i), item->GetString("inv_name"));
        gui->SetStateString(FormatTemp("inv_icon_%i", i), item->GetString("inv_icon"));
        gui->SetStateString(FormatTemp("inv_text_%i", i), item->GetString("inv_text"));
        if (const zkDictPair* id = item->MatchPrefix("inv_id"); id != nullptr) {
            gui->SetStateString(FormatTemp("inv_id_%i", i), id->GetValue());
        }
        // These pairs keep their full key without an item number, so when two items carry the same
        // key the later item's value stands.
        for (const zkDictPair* kv = item->MatchPrefix("passtogui_"); kv != nullptr;
             kv = item->MatchPrefix("passtogui_", kv)) {
            gui->SetStateString(kv->GetKey(), kv->GetValue());
        }
        // The item's own name becomes a state key set to 1, which lets a GUI test for a particular
        // item without searching the numbered list.
        gui->SetStateInt(item->GetString("inv_name"), 1);
    }
    gui->SetStateString("player_health", FormatTemp("%i", health));
    gui->SetStateBool("player_spiritwalking", IsSpiritWalking());
    // The entity's parameters go in last, so they replace any state of the same name written
    // above.
    if (ent != nullptr) {
        for (const zkDictPair* kv = ent->spawnArgs.MatchPrefix("gui_parm"); kv != nullptr;
             kv = ent->spawnArgs.MatchPrefix("gui_parm", kv)) {
            gui->SetStateString(kv->GetKey(), kv->GetValue());
        }
    }
}

// ---------------------------------------------------------------------------
// The hover scan

void wqPlayer::UpdateAimClient(const zkVec3& start, const zkVec3& forward) {
    // Keeps aimClientNum current for the HUD's aim display: a client number, or -1 when no player
    // is aimed at.
    traceResult_t trace{};
    gameLocal.clip.Translation(trace, start, start + forward * AIM_REACH, nullptr, mat3Identity, AIM_TRACE_MASK,
                               this);
    const int hitNumber = trace.fraction < 1.0f ? trace.c.entityNum : -1;
    // Players occupy the entity numbers below MAX_CLIENTS, so such a hit number is already the
    // client number.
    if (hitNumber >= 0 && hitNumber < MAX_CLIENTS) {
        aimClientNum = hitNumber;
        return;
    }
    aimClientNum = -1;
    zkEntity* hit = hitNumber >= MAX_CLIENTS && hitNumber < MAX_GENTITIES ? gameLocal.entities[hitNumber] : nullptr;
    // A vehicle hides its pilot from the trace, so aiming at the vehicle counts as aiming at the
    // player inside it.
    if (hit != nullptr && hit->IsType(wqVehicle::Type)) {
        zkEntity* pilot = static_cast<wqVehicle*>(hit)->GetPilot();
        if (pilot != nullptr && pilot->IsType(wqPlayer::Type)) {
            aimClientNum = pilot->entityNumber;
        }
    }
}

void wqPlayer::ScanGuiFocus() {
    // Leaving before the expiry test means the focus neither lapses nor changes while a cinematic
    // runs.
    if (gameLocal.cinematicActive) {
        return;
    }
    // The focus at the start, before it lapses: a lapsed GUI is told it lost the focus.
    zkEntity* const startEntity = focusGuiEntity;
    zkUserInterface* const startGui = focusGui;
    // A hit at time 1000 sets the expiry to 1300, so the first scan at 1300 or later drops the
    // focus unless it finds the GUI again below.
    if (gameLocal.time >= focusExpireTime) {
        ClearFocus();
    }
    if (spectating) {
        return;
    }
    const zkVec3 start = GetEyePosition();
    const zkVec3 forward = FocusForward();
    const zkVec3 end = start + forward * HOVER_REACH;
    // The aim target only feeds the local HUD, so the long trace is made for the local player
    // alone.
    if (gameLocal.isMultiplayer && entityNumber == gameLocal.localClientNum) {
        UpdateAimClient(start, forward);
    }

    // Only the game thread scans, so one list serves every player.
    static zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = EntitiesAlong(start, end, touching);
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        if (ent == nullptr || ent->IsHidden()) {
            continue;
        }
        const guiFocusHit_t hit = TraceEntityGui(ent, start, end, this);
        if (hit.gui == nullptr) {
            continue;
        }
        ClearFocus();
        focusGuiEntity = hit.entity;
        focusGui = hit.gui;
        // The inventory is sent when the focus arrives at an entity, not on each scan. The
        // comparison uses the entity from before the lapse, so finding the same one again counts
        // as staying on it.
        if (hit.entity != startEntity) {
            PassInventoryToGui(hit.entity, hit.gui);
        }
        MoveCursorTo(this, hit);
        focusExpireTime = gameLocal.time + FOCUS_HOLD_MS;
        // The first candidate hit takes the focus, not the nearest one as in the click scan.
        break;
    }

    // Activation is sent only on a change against the state at entry: true on arriving at another
    // entity, false when a focused GUI was lost and none replaced it. Staying on one entity sends
    // neither.
    if (focusGui != nullptr && focusGuiEntity != startEntity) {
        zkEntity::HandleGuiCommands(this, focusGuiEntity, focusGui->Activate(true, gameLocal.time));
    } else if (focusGui == nullptr && startGui != nullptr) {
        zkEntity::HandleGuiCommands(this, startEntity, startGui->Activate(false, gameLocal.time));
    }
}

// ---------------------------------------------------------------------------
// The click scan

bool wqPlayer::UpdateFocusClick() {
    // Returns true when a character to talk to or a GUI has claimed the player's look, and false
    // when neither did.
    if (!weaponEnabled || gameLocal.cinematicActive || privateCameraView != nullptr) {
        return false;
    }
    wqHand* top = AsGuiHand(gameLocal.EntityForHandle(hand));
    // A GUI hand still up from an earlier press is sent away before anything new is looked for.
    // One already leaving or down is left alone, so its removal is not started twice.
    if (top != nullptr && !top->IsHidden() && top->GetState() != wqHand::STATE_PUTTING_AWAY &&
        top->GetState() != wqHand::STATE_LOWERED) {
        top->RemoveHand();
    }
    if (gameLocal.isMultiplayer) {
        return false;
    }
    // True only for the command in which the button goes down, so holding attack does not click
    // again.
    const bool pressed = (usercmd.buttons & BUTTON_ATTACK) != 0 && (oldButtons & BUTTON_ATTACK) == 0;
    const zkVec3 start = GetEyePosition();
    const zkVec3 end = start + FocusForward() * CLICK_REACH;
    // Characters are tried before GUIs, and even without a press, because merely aiming at one has
    // to hold the weapon's fire.
    if (TalkToAimedAI(start, end, pressed)) {
        return true;
    }
    if (!pressed) {
        return false;
    }
    const guiFocusHit_t best = NearestClickableGui(start, end, this);
    if (best.gui == nullptr) {
        return false;
    }
    // The order matters: the focus must be set before UpdateFocusGui can send to it, and the
    // cursor must already be at the hit point when the button event arrives. UpdateFocusGui sees
    // the same button change and delivers the press.
    TakeClickedFocus(best.entity, best.gui);
    MoveCursorTo(this, best);
    UpdateFocusGui();
    return true;
}

bool wqPlayer::TalkToAimedAI(const zkVec3& start, const zkVec3& end, bool pressed) {
    traceResult_t trace{};
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, CLICK_TRACE_MASK, this);
    // The character clicked is the one hit, bound to a mover or not; only a head stands for its body.
    const int number = trace.c.entityNum;
    zkEntity* hit = trace.fraction < 1.0f && number >= 0 && number < ENTITY_SLOT_COUNT
                        ? AttachmentBodyOrSelf(gameLocal.entities[number])
                        : nullptr;
    // A talk state of 0 or 1 does not claim the look, so the caller goes on to look for a GUI.
    if (hit == nullptr || !hit->IsType(zkAI::Type) || static_cast<zkAI*>(hit)->EffectiveTalkState() <= 1) {
        return false;
    }
    StopFiringAndZoomOut();
    if (pressed) {
        static_cast<zkAI*>(hit)->SetTalkTarget(this);
    }
    return true;
}

void wqPlayer::TakeClickedFocus(zkEntity* ent, zkUserInterface* gui) {
    StopFiringAndZoomOut();
    // Both are saved before ClearFocus wipes them, since the old GUI still has to be told that it
    // lost the focus.
    zkEntity* const previousEntity = focusGuiEntity;
    zkUserInterface* const previousGui = focusGui;
    ClearFocus();
    focusGuiEntity = ent;
    focusGui = gui;
    focusExpireTime = gameLocal.time + FOCUS_HOLD_MS;
    if (previousGui != nullptr && previousEntity != ent) {
        zkEntity::HandleGuiCommands(this, previousEntity, previousGui->Activate(false, gameLocal.time));
    }
    // Clicking the entity already in focus only renews the expiry; its inventory and activation
    // are not sent again.
    if (previousEntity != ent) {
        PassInventoryToGui(ent, gui);
        zkEntity::HandleGuiCommands(this, ent, gui->Activate(true, gameLocal.time));
    }
}

// ---------------------------------------------------------------------------
// The GUI hand and the clicks

const char* wqPlayer::GuiHandDefName() const {
    // The choice runs from specific to general: a carried item named by the entity's
    // required_attribute, then the entity's own hand, then the player's default. A spirit walking
    // player skips the item step.
    if (!IsSpiritWalking() && focusGuiEntity != nullptr) {
        const char* required = focusGuiEntity->spawnArgs.GetString("required_attribute");
        // An empty requirement ends the loop before its first pass, so an unnamed item cannot
        // match it. A matching item without def_guihand is passed over and the search goes on.
        for (int i = 0; required[0] != '\0' && i < inventory.items.Num(); i++) {
            const zkDict* item = inventory.items[i];
            if (std::strcmp(item->GetString("inv_name"), required) == 0 && item->FindKey("def_guihand") != nullptr) {
                return item->GetString("def_guihand");
            }
        }
    }
    if (focusGuiEntity != nullptr && focusGuiEntity->spawnArgs.FindKey("def_guihand") != nullptr) {
        return focusGuiEntity->spawnArgs.GetString("def_guihand");
    }
    return spawnArgs.GetString("def_guihand");
}

void wqPlayer::RaiseGuiHand() {
    zkEntity* top = gameLocal.EntityForHandle(hand);
    wqGuiHand* guiHand = AsGuiHand(top);
    // Clients never create the hand here; they can only raise one that already exists.
    if (guiHand == nullptr && !gameLocal.isClient) {
        const wqWeapon* held = GetWeapon();
        // No hand is added while the weapon is aside for a pending change or while another hand is
        // on its way out.
        const bool weaponAwayForChange =
            top == nullptr && (held == nullptr || held->IsAside()) && idealWeapon != 0 && IsWeaponChangePending();
        const bool otherHandLeaving = top != nullptr && top->IsType(wqHand::Type) &&
                                      (static_cast<wqHand*>(top)->GetState() == wqHand::STATE_PUTTING_AWAY ||
                                       static_cast<wqHand*>(top)->GetState() == wqHand::STATE_LOWERED);
        if (!weaponAwayForChange && !otherHandLeaving) {
            guiHand = AsGuiHand(wqHand::AddHand(this, GuiHandDefName(), false));
        }
    }
    // Only a freshly spawned hand is raised, so calling this again while the hand is up does
    // nothing.
    if (guiHand != nullptr && guiHand->GetState() == wqHand::STATE_SPAWNED) {
        guiHand->Raise();
    }
}

void wqPlayer::UpdateFocusGui() {
    StopFiringAndZoomOut();
    // Firing has already been stopped above, so that holds even for dead players and
    // non-predicting clients, which get no further.
    if ((gameLocal.isClient && !net_clientPredictGUI.GetBool()) || health < 1 || IsDeathWalking()) {
        return;
    }
    RaiseGuiHand();
    // The handle is read again because RaiseGuiHand may just have added a hand.
    zkEntity* top = gameLocal.EntityForHandle(hand);
    // The exclusive or catches both edges: pressing and releasing each leave the attack bit set,
    // while holding or idling leaves it clear. The GUI thus gets a matching button-up for its
    // button-down.
    if (top == nullptr || !top->IsType(wqHand::Type) || ((usercmd.buttons ^ oldButtons) & BUTTON_ATTACK) == 0) {
        return;
    }
    const bool down = (usercmd.buttons & BUTTON_ATTACK) != 0;
    if (focusGui != nullptr) {
        zkSysEvent event{};
        sys->MakeMouseButtonEvent(&event, LEFT_MOUSE_BUTTON, down);
        bool updateVisuals = false;
        const char* commands = focusGui->HandleEvent(&event, gameLocal.time, &updateVisuals);
        if (updateVisuals && focusGuiEntity != nullptr) {
            focusGuiEntity->UpdateVisuals();
        }
        // A predicting client lets the GUI react to the event but does not run the returned
        // commands. Elsewhere they run on the focused entity, or on the player when there is none.
        if (!gameLocal.isClient) {
            zkEntity::HandleGuiCommands(this, focusGuiEntity != nullptr ? focusGuiEntity : this, commands);
        } else if (focusGuiEntity == nullptr) {
            return;
        }
    }
    wqGuiHand* guiHand = AsGuiHand(top);
    // Only the press is animated, and only on a GUI hand; the hand on top may be of another kind.
    if (guiHand != nullptr && down) {
        guiHand->SetActionAnim(focusGuiEntity != nullptr ? focusGuiEntity->spawnArgs.GetString("pressAnim", "press")
                                                         : "press");
        guiHand->PlayActionAnim();
    }
}
