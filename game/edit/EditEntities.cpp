/*
 * Marks the entities of the current edit mode around the player and turns a view ray into a
 * selection. DisplayEntities rebuilds the class list from g_editEntityMode, then walks the spawned
 * entities and hands each match to DisplayEntity. SelectEntity traces against that same list, so
 * it finds nothing until DisplayEntities has run with a mode set. A selection is held twice, as a
 * flag on the entity and as an entry in selectedEntities: the flag decides the drawing, the list
 * decides whose flag ClearSelectedEntities resets.
 */
#include "game/edit/EditEntities.h"

#include "framework/DeclManager.h"
#include "framework/decl/Decl.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/actors/AFEntity.h"
#include "game/specific/player/Player.h"
#include "game/world/PlayerStart.h"
#include "game/specific/world/SoundEntity.h"
#include "game/world/Light.h"
#include "game/world/StaticEntities.h"
#include "game/ai/AI.h"
#include "game/world/Speaker.h"

namespace {
constexpr float MARKER_HALF_SIZE = 8.0f;
constexpr float ARROW_LENGTH = 20.0f;
constexpr float LABEL_GAP = 4.0f;
constexpr float ARROW_TEXT_SCALE = 0.15f;
constexpr float KEY_TEXT_HEIGHT = 12.0f;
constexpr float KEY_TEXT_SCALE = 0.25f;
constexpr int ARROW_SIZE = 2;


bool SoundIsMissing(const char* shaderName) {
    const zkSoundShader* shader = declManager->FindSoundShader(shaderName, true);
    return shader == nullptr || SoundShaderIsMissing(shader);
}

// Tests each axis on its own, so the region is a cube with its faces included, not a sphere. With
// range 512, an offset of (500, 500, 500) is inside although its length is about 866.
bool Within(const zkVec3& point, const zkVec3& centre, float range) {
    for (int i = 0; i < 3; i++) {
        if (point[i] < centre[i] - range || point[i] > centre[i] + range) {
            return false;
        }
    }
    return true;
}

void DrawArrows(const zkVec3& origin, const zkMat3& textAxis) {
    struct Arrow {
        zkVec3 dir;
        const zkVec4* colour;
        const char* label;
    };
    const Arrow arrows[] = {
        {zkVec3(1, 0, 0), &DEBUG_WHITE, "x+"}, {zkVec3(-1, 0, 0), &DEBUG_WHITE, "x-"},
        {zkVec3(0, 1, 0), &DEBUG_GREEN, "y+"}, {zkVec3(0, -1, 0), &DEBUG_GREEN, "y-"},
        {zkVec3(0, 0, 1), &DEBUG_BLUE, "z+"},  {zkVec3(0, 0, -1), &DEBUG_BLUE, "z-"},
    };
    for (const Arrow& arrow : arrows) {
        // The arrow ends 20 units from the origin and its label starts 4 units further out, at 24.
        const zkVec3 tip = origin + arrow.dir * ARROW_LENGTH;
        RenderWorldDebugArrow(gameRenderWorld, *arrow.colour, origin, tip, ARROW_SIZE);
        RenderWorldDebugText(gameRenderWorld, arrow.label, tip + arrow.dir * LABEL_GAP, ARROW_TEXT_SCALE,
                             DEBUG_WHITE, textAxis);
    }
}

}  // namespace

zkEditEntities::zkEditEntities() {
    selectableClasses.SetGranularity(LIST_DEFAULT_GRANULARITY);
    selectedEntities.SetGranularity(LIST_DEFAULT_GRANULARITY);
}

void zkEditEntities::AddSelectedEntity(zkEntity* ent) {
    ent->entityFlags.selected = true;
    if (selectedEntities.FindIndex(ent) < 0) {
        selectedEntities.Append(ent);
    }
}

void zkEditEntities::RemoveSelectedEntity(zkEntity* ent) {
    const int index = selectedEntities.FindIndex(ent);
    if (index >= 0) {
        selectedEntities.RemoveIndex(index);
    }
}

void zkEditEntities::ClearSelectedEntities() {
    // Every listed pointer is dereferenced here, so an entity must leave the list through
    // RemoveSelectedEntity before it is destroyed.
    for (int i = 0; i < selectedEntities.Num(); i++) {
        selectedEntities[i]->entityFlags.selected = false;
    }
    selectedEntities.Clear();
}

void zkEditEntities::BuildSelectableClasses() {
    selectableClasses.Clear();
    // The order of the entries matters: the index picks the marker colour, and SelectEntity tries
    // the classes in this order. In mode 2 a sound has index 0 and is drawn green, a light has
    // index 1 and is drawn yellow. A mode outside 1 to 7 leaves the list empty, which turns off
    // both marking and selecting.
    switch (g_editEntityMode.GetInteger()) {
        case 1:
            selectableClasses.Append({&zkLight::Type, "texture"});
            break;
        case 2:
            selectableClasses.Append({&zkSound::Type, "s_shader"});
            selectableClasses.Append({&zkLight::Type, "texture"});
            break;
        case 3:
            selectableClasses.Append({&zkAFEntity_Base::Type, "articulatedFigure"});
            break;
        case 4:
            selectableClasses.Append({&zkFuncEmitter::Type, "model"});
            break;
        case 5:
            selectableClasses.Append({&zkAI::Type, "name"});
            break;
        case 6:
            selectableClasses.Append({&zkEntity::Type, "name"});
            break;
        case 7:
            selectableClasses.Append({&zkEntity::Type, "model"});
            break;
        default:
            break;
    }
}

int zkEditEntities::SelectableIndex(const zkEntity* ent) const {
    for (int i = 0; i < selectableClasses.Num(); i++) {
        if (ent->IsType(*selectableClasses[i].type)) {
            return i;
        }
    }
    return -1;
}

bool zkEditEntities::SelectEntity(const zkVec3& origin, const zkVec3& dir, const zkEntity* skip) {
    if (g_editEntityMode.GetInteger() == 0 || selectableClasses.Num() == 0) {
        return false;
    }
    if (gameLocal.time < nextSelectTime) {
        return true;
    }
    // The wait starts before the trace, so a miss holds back the next attempt too. A trace at time
    // 1000 sets 1300; a call at 1100 returns true without tracing.
    nextSelectTime = gameLocal.time + SELECT_INTERVAL_MS;
    const zkVec3 end = origin + dir * SELECT_DISTANCE;
    zkEntity* ent = nullptr;
    // The first class with a hit ends the search. In mode 2 a sound on the ray is therefore taken
    // even when a light is nearer.
    for (int i = 0; i < selectableClasses.Num() && ent == nullptr; i++) {
        ent = gameLocal.FindTraceEntity(origin, end, *selectableClasses[i].type, skip);
    }
    if (ent == nullptr) {
        return false;
    }
    // The old selection is dropped only after something was hit, so a click into empty space keeps
    // it.
    ClearSelectedEntities();
    if (SelectableIndex(ent) < 0) {
        return false;
    }
    AddSelectedEntity(ent);
    gameLocal.Printf("entity #%d: %s '%s'\n", ent->entityNumber, ent->GetClassname(), ent->GetName());
    ent->OpenEditor();
    return true;
}

void zkEditEntities::DisplayEntities() {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || gameRenderWorld == nullptr) {
        return;
    }
    BuildSelectableClasses();
    if (selectableClasses.Num() == 0) {
        return;
    }
    // The labels take the player's view axes, which turns them towards the viewer.
    const zkMat3 textAxis = player->viewAngles.ToMat3();
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        const int classIndex = SelectableIndex(ent);
        if (classIndex >= 0) {
            DisplayEntity(ent, classIndex, player->GetPhysics()->GetOrigin(), textAxis);
        }
    }
}

void zkEditEntities::DisplayEntity(zkEntity* ent, int classIndex, const zkVec3& playerOrigin,
                                   const zkMat3& textAxis) const {
    const char* textKey = selectableClasses[classIndex].textKey.c_str();
    const bool selected = ent->entityFlags.selected;
    zkVec4 colour = selected ? DEBUG_RED : classIndex == 1 ? DEBUG_YELLOW : classIndex == 2 ? DEBUG_BLUE
                                                                                               : DEBUG_GREEN;
    bool drawArrows = false;
    if (ent->GetType() == &zkAFEntity_Base::Type) {
        if (!static_cast<const zkAFEntity_Base*>(ent)->IsActiveAF()) {
            return;
        }
    } else if (ent->IsType(wqSound::Type)) {
        drawArrows = selected;
        // This comes after the choice by selection and index, so a sound whose shader is missing
        // is magenta even while selected.
        if (SoundIsMissing(ent->spawnArgs.GetString(textKey))) {
            colour = DEBUG_MAGENTA;
        }
    } else if (ent->GetType() == &zkFuncEmitter::Type) {
        drawArrows = selected;
    }
    const zkVec3& origin = ent->GetPhysics()->GetOrigin();
    if (!Within(origin, playerOrigin, VIEW_RANGE)) {
        return;
    }
    const zkVec3 half(MARKER_HALF_SIZE, MARKER_HALF_SIZE, MARKER_HALF_SIZE);
    RenderWorldDebugBounds(gameRenderWorld, colour, zkBounds(origin - half, origin + half));
    if (drawArrows) {
        DrawArrows(origin, textAxis);
    }
    // The text is the value of the mode's key, such as a light's "texture" in mode 1. It needs the
    // player within 128 units on each axis, while the box shows up to 512. At 12 units above the
    // origin it clears the box top by 4.
    if (textKey[0] != '\0' && Within(origin, playerOrigin, TEXT_RANGE)) {
        RenderWorldDebugText(gameRenderWorld, ent->spawnArgs.GetString(textKey),
                             origin + zkVec3(0.0f, 0.0f, KEY_TEXT_HEIGHT), KEY_TEXT_SCALE, DEBUG_WHITE, textAxis);
    }
}
