/*
 * Drives a housing whose GUI is a separate entity, looked up through a handle at each use and
 * skipped when it is gone. Event_Activate flips isOpen, starts the anim and posts EV_WqPlayidle
 * for the moment that anim ends. Event_PlayIdle then cycles the matching idle and, if open, starts
 * the growth. The guiScale fade is shared by both paths: ScaleGuiTo starts it and sets
 * THINK_GENERAL, and Think applies it until its time is up.
 */
#include "game/specific/consoles/GuiHousing.h"

#include "game/GameLocal.h"
#include "game/anim/AnimTypes.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "renderer/material/ContentsFlags.h"

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqAnimatedGui)
    ZK_EVENT(EV_WqPlayidle, wqAnimatedGui::Event_PlayIdle)
    ZK_EVENT(EV_Activate, wqAnimatedGui::Event_Activate)
ZK_END_CLASS

namespace {
constexpr int HOUSING_CONTENTS = CONTENTS_BODY;
constexpr float GUI_FORWARD_OFFSET = 10.0f;
constexpr float GROW_MS = 500.0f;
constexpr float SHRINK_MS = 100.0f;

float Now() { return static_cast<float>(gameLocal.time); }
}  // namespace

void wqAnimatedGui::Spawn() {
    physics->SetContents(HOUSING_CONTENTS);
    idleOpenAnim = animator.GetAnim("idleopen");
    idleCloseAnim = animator.GetAnim("idleclose");
    openAnim = animator.GetAnim("open");
    closeAnim = animator.GetAnim("close");
    isOpen = false;
    // A fade of zero length, so the first growth sets out from CLOSED_SCALE.
    guiScale.Init(Now(), 0.0f, CLOSED_SCALE, CLOSED_SCALE);
    guiEntity = 0;
    SpawnGuiEntity();
    SpawnTrigger();
    // Starts the closed idle through the event queue; isOpen is false here, so the event takes its
    // closed branch.
    if (idleOpenAnim != 0 && idleCloseAnim != 0) {
        PostEventMS(&EV_WqPlayidle, 0);
    }
}

void wqAnimatedGui::SpawnGuiEntity() {
    const char* defName = spawnArgs.GetString("def_gui", "");
    if (gameLocal.FindEntityDefDict(defName, false) == nullptr) {
        return;
    }
    zkDict args;
    args.Set("gui", spawnArgs.GetString("gui_topass", ""));
    args.Set("origin", physics->GetOrigin().ToString());
    args.Set("rotation", physics->GetAxis().ToString());
    zkEntity* gui = gameLocal.SpawnObject(defName, &args);
    if (gui == nullptr) {
        return;
    }
    guiEntity = gameLocal.HandleOf(gui);
    // Moved forward along the first axis before binding, so the bind takes hold with the offset
    // already in place.
    gui->SetOrigin(physics->GetOrigin() + physics->GetAxis()[0] * GUI_FORWARD_OFFSET);
    gui->Bind(this, true);
    gui->Hide();
}

zkEntity* wqAnimatedGui::GetGuiEntity() const { return gameLocal.EntityForHandle(guiEntity); }

void wqAnimatedGui::ShowGui(bool show) {
    zkEntity* gui = GetGuiEntity();
    if (gui == nullptr) {
        return;
    }
    if (show) {
        gui->Show();
    } else {
        gui->Hide();
    }
}

// The trigger gets the housing's name both as its target, so that touching it activates the
// housing, and as its bind master. No handle is kept, as nothing here addresses the trigger later.
void wqAnimatedGui::SpawnTrigger() {
    const char* defName = spawnArgs.GetString("def_trigger", "");
    if (gameLocal.FindEntityDefDict(defName, false) == nullptr) {
        return;
    }
    zkDict args;
    args.Set("target", GetName());
    args.Set("mins", spawnArgs.GetString("triggerMins", ""));
    args.Set("maxs", spawnArgs.GetString("triggerMaxs", ""));
    args.Set("bind", GetName());
    args.Set("origin", physics->GetOrigin().ToString());
    args.Set("rotation", physics->GetAxis().ToString());
    gameLocal.SpawnObject(defName, &args);
}

void wqAnimatedGui::ApplyGuiScale(float scale) {
    if (zkEntity* gui = GetGuiEntity()) {
        gui->ApplyModifier(zkEntity::DEFORM_SCALE, scale, 0.0f);
    }
}

// Starts from the value the running fade has now, so a change of direction causes no jump.
// THINK_GENERAL must be set again because Think clears it at the end of a fade.
void wqAnimatedGui::ScaleGuiTo(float scale, float durationMs) {
    guiScale.Init(Now(), durationMs, guiScale.ValueAt(Now()), scale);
    BecomeActive(THINK_GENERAL);
}

void wqAnimatedGui::Event_Activate(zkEntity* activator) {
    (void)activator;
    // Both anims are needed: a housing that could open but not close would get stuck halfway.
    if (!CanOpenAndClose()) {
        return;
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    int played = 0;
    if (isOpen) {
        played = closeAnim;
        isOpen = false;
        ScaleGuiTo(CLOSED_SCALE, SHRINK_MS);
        // The GUI has to stay visible while it shrinks; Think hides it when the fade ends.
        ShowGui(true);
    } else {
        played = openAnim;
        // No growth starts here. It waits for Event_PlayIdle, so the GUI appears once the housing
        // has finished opening.
        isOpen = true;
    }
    animator.PlayAnim(ANIMCHANNEL_ALL, played, gameLocal.time, 0);
    // The idle the reversed anim asked for would cut this one short.
    CancelEvents(&EV_WqPlayidle);
    // The idle follows after the full length of the anim just started, and isOpen, already
    // flipped, tells it which idle to cycle.
    PostEventMS(&EV_WqPlayidle, animator.AnimLength(played));
}

void wqAnimatedGui::Event_PlayIdle() {
    animator.ClearAllAnims(gameLocal.time, 0);
    if (!isOpen) {
        animator.CycleAnim(ANIMCHANNEL_ALL, idleCloseAnim, gameLocal.time, 0);
        return;
    }
    animator.CycleAnim(ANIMCHANNEL_ALL, idleOpenAnim, gameLocal.time, 0);
    ScaleGuiTo(1.0f, GROW_MS);
    // The small size is applied before the GUI is shown; the other way round it could appear for a
    // moment at an older size.
    ApplyGuiScale(guiScale.ValueAt(Now()));
    ShowGui(true);
}

void wqAnimatedGui::Think() {
    wqAnimatedEntity::Think();
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    const float scale = guiScale.ValueAt(Now());
    ApplyGuiScale(scale);
    if (Now() >= guiScale.startTime + guiScale.duration) {
        // Tells a finished shrink from a finished growth. The exact compare relies on the fade
        // giving back its end value unchanged once its time is up, which is why the value applied
        // is also the one tested.
        if (scale == CLOSED_SCALE) {
            ShowGui(false);
        }
        BecomeInactive(THINK_GENERAL);
    }
}

void wqAnimatedGui::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(isOpen);
    savefile->WriteInt(idleOpenAnim);
    savefile->WriteInt(idleCloseAnim);
    savefile->WriteInt(openAnim);
    savefile->WriteInt(closeAnim);
    WriteInterpolate(savefile, guiScale);
    // Stored as an object, not as a handle number, so Restore has to derive the handle again from
    // the entity it reads.
    savefile->WriteObject(GetGuiEntity());
}

void wqAnimatedGui::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(isOpen);
    savefile->ReadInt(idleOpenAnim);
    savefile->ReadInt(idleCloseAnim);
    savefile->ReadInt(openAnim);
    savefile->ReadInt(closeAnim);
    ReadInterpolate(savefile, guiScale);
    zkEntity* gui = nullptr;
    savefile->ReadObject(gui);
    guiEntity = gameLocal.HandleOf(gui);
}
