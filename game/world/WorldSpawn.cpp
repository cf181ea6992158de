/*
 * Spawning registers the entity as the game's world and pushes its map settings into console
 * variables. The map script is compiled before the "call" keys are looked up, so those keys can
 * name functions the script defines. Restoring applies the settings again but compiles nothing and
 * starts no thread.
 */
#include "game/world/WorldSpawn.h"

#include "framework/FileSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"

ZK_CLASS_DECLARATION(zkEntity, zkWorldspawn)
    ZK_EVENT(EV_Remove, zkWorldspawn::Event_Remove)
    ZK_EVENT(EV_ImmediateRemove, zkWorldspawn::Event_Remove)
ZK_END_CLASS

namespace {

constexpr const char* MAIN_FUNCTION = "main";
constexpr const char* CALL_PREFIX = "call";

void StartThreadOn(const zkScriptFunction* func) {
    zkThread* thread = new zkThread(func);
    thread->DelayedStart(0);
}

}  // namespace

zkWorldspawn::~zkWorldspawn() {
    // Destroying a world entity that is not the registered one leaves the current world and its
    // clip models alone.
    if (gameLocal.worldEntity == this) {
        gameLocal.ReleaseWorldClipModels();
        gameLocal.worldEntity = nullptr;
    }
}

void zkWorldspawn::ImmediateRemove() { gameLocal.Error("Tried to remove world"); }

void zkWorldspawn::Event_Remove() { ImmediateRemove(); }

void zkWorldspawn::Spawn() {
    gameLocal.worldEntity = this;
    // In multiplayer the spawn leaves g_gravity at the value it already has.
    if (!gameLocal.isMultiplayer) {
        ApplyGravity();
    }
    ApplyStamina();
    StartMapScript();
    StartCallFunctions();
}

void zkWorldspawn::Restore(zkRestoreGame*) {
    ApplyGravity();
    ApplyStamina();
}

void zkWorldspawn::ApplyGravity() {
    // The standard value is written too, since the variable would otherwise keep what an earlier
    // map set. A "gravity" key of 0 counts as present and gives zero gravity.
    g_gravity.SetFloat(spawnArgs.FindKey("gravity") != nullptr ? spawnArgs.GetFloat("gravity") : STANDARD_GRAVITY);
}

void zkWorldspawn::ApplyStamina() {
    if (spawnArgs.GetInt("no_stamina") != 0) {
        pm_stamina.SetFloat(0.0f);
    }
}

// Cutting at the last "." of the whole name would cut into a folder name
// ("maps/x.y/b" would give "maps/x.script"), so only the last component's
// extension is replaced.
zkStr zkWorldspawn::MapScriptName(const char* mapName) {
    zkStr name = mapName;
    int componentStart = 0;
    for (int i = 0; i < name.Length(); i++) {
        if (name[i] == '/' || name[i] == '\\') {
            componentStart = i + 1;
        }
    }
    for (int i = name.Length() - 1; i >= componentStart; i--) {
        if (name[i] == '.') {
            name = name.Left(i);
            break;
        }
    }
    name += ".script";
    return name;
}

void zkWorldspawn::StartMapScript() {
    const zkStr scriptName = MapScriptName(gameLocal.GetMapName().c_str());
    // A map without a script file, or with an empty one, simply runs without a script.
    if (fileSystem->ReadFile(scriptName.c_str(), nullptr) <= 0) {
        return;
    }
    gameLocal.program.CompileFile(scriptName.c_str());
    // A script need not have this function, whereas a "call" key naming an unknown function is an
    // error.
    if (const zkScriptFunction* func = gameLocal.program.FindFunction(MAIN_FUNCTION)) {
        StartThreadOn(func);
    }
}

void zkWorldspawn::StartCallFunctions() {
    // The match is by prefix, so "call", "call1" and "call_door" would start one thread apiece.
    for (const zkDictPair* pair = spawnArgs.MatchPrefix(CALL_PREFIX); pair != nullptr;
         pair = spawnArgs.MatchPrefix(CALL_PREFIX, pair)) {
        const zkScriptFunction* func = gameLocal.program.FindFunction(pair->GetValue());
        if (func == nullptr) {
            gameLocal.Error("Function '%s' not found in script for '%s' key on worldspawn", pair->GetValue(),
                            pair->GetKey());
        }
        StartThreadOn(func);
    }
}
