// The thread class's event table and the system events for thread control,
// messages, entities, spawning, persistent arguments and cvars.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/DeclManager.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/entity/Entity.h"
#include "game/physics/Push.h"
#include "game/projectiles/Projectile.h"

// Lets scripts drive the game: the table pairs event definitions with zkThread methods, and a
// script's call arrives as a method call with its arguments unpacked. The handlers return void, so
// results go back through the Return calls. Waiting handlers call Pause first and then record what
// the thread waits for. Spawn arguments gather in spawnArgs over several events until Event_Spawn
// uses and clears them, while persistent arguments live in gameLocal.levelPersistentInfo.
// Depending on the handler, bad input ends in Error, a warning or a quiet return. A new handler
// needs an entry in this table to be reached by its event.
ZK_CLASS_DECLARATION(zkClass, zkThread)
    ZK_EVENT(EV_Thread_Execute, zkThread::Event_Execute)
    ZK_EVENT(EV_Thread_TerminateThread, zkThread::Event_TerminateThread)
    ZK_EVENT(EV_Thread_Pause, zkThread::Event_Pause)
    ZK_EVENT(EV_Thread_Wait, zkThread::Event_Wait)
    ZK_EVENT(EV_Thread_WaitFrame, zkThread::Event_WaitFrame)
    ZK_EVENT(EV_Thread_WaitFor, zkThread::Event_WaitFor)
    ZK_EVENT(EV_Thread_WaitForThread, zkThread::Event_WaitForThread)
    ZK_EVENT(EV_Thread_WaitForSilence, zkThread::Event_WaitForSilence)
    ZK_EVENT(EV_Thread_WaitPVS, zkThread::Event_WaitPVS)
    ZK_EVENT(EV_Thread_KillThread, zkThread::Event_KillThread)
    ZK_EVENT(EV_Thread_SetThreadName, zkThread::Event_SetThreadName)
    ZK_EVENT(EV_Thread_ThreadIsValid, zkThread::Event_ThreadIsValid)
    ZK_EVENT(EV_Thread_Print, zkThread::Event_Print)
    ZK_EVENT(EV_Thread_Println, zkThread::Event_Println)
    ZK_EVENT(EV_Thread_Say, zkThread::Event_Say)
    ZK_EVENT(EV_Thread_Assert, zkThread::Event_Assert)
    ZK_EVENT(EV_Thread_Warning, zkThread::Event_Warning)
    ZK_EVENT(EV_Thread_Error, zkThread::Event_Error)
    ZK_EVENT(EV_Thread_Trigger, zkThread::Event_Trigger)
    ZK_EVENT(EV_Thread_GetEntity, zkThread::Event_GetEntity)
    ZK_EVENT(EV_Thread_Spawn, zkThread::Event_Spawn)
    ZK_EVENT(EV_Thread_CopySpawnArgs, zkThread::Event_CopySpawnArgs)
    ZK_EVENT(EV_Thread_SetSpawnArg, zkThread::Event_SetSpawnArg)
    ZK_EVENT(EV_Thread_SpawnString, zkThread::Event_SpawnString)
    ZK_EVENT(EV_Thread_SpawnFloat, zkThread::Event_SpawnFloat)
    ZK_EVENT(EV_Thread_SpawnVector, zkThread::Event_SpawnVector)
    ZK_EVENT(EV_Thread_GetEntitySpawnId, zkThread::Event_GetEntitySpawnId)
    ZK_EVENT(EV_Thread_OnSignal, zkThread::Event_OnSignal)
    ZK_EVENT(EV_Thread_ClearSignalThread, zkThread::Event_ClearSignalThread)
    ZK_EVENT(EV_Thread_SetCamera, zkThread::Event_SetCamera)
    ZK_EVENT(EV_Thread_FirstPerson, zkThread::Event_FirstPerson)
    ZK_EVENT(EV_Thread_RadiusDamage, zkThread::Event_RadiusDamage)
    ZK_EVENT(EV_Thread_SpawnProjectile, zkThread::Event_SpawnProjectile)
    ZK_EVENT(EV_Thread_KillMonsters, zkThread::Event_KillMonsters)
    ZK_EVENT(EV_Thread_Precache, zkThread::Event_Precache)
    ZK_EVENT(EV_Thread_PrecacheDecl, zkThread::Event_PrecacheDecl)
    ZK_EVENT(EV_CacheSoundShader, zkThread::Event_CacheSoundShader)
    ZK_EVENT(EV_Thread_ClearPersistantArgs, zkThread::Event_ClearPersistantArgs)
    ZK_EVENT(EV_Thread_SetPersistantArg, zkThread::Event_SetPersistantArg)
    ZK_EVENT(EV_Thread_GetPersistantString, zkThread::Event_GetPersistantString)
    ZK_EVENT(EV_Thread_GetPersistantFloat, zkThread::Event_GetPersistantFloat)
    ZK_EVENT(EV_Thread_GetPersistantVector, zkThread::Event_GetPersistantVector)
    ZK_EVENT(EV_Thread_SetCvar, zkThread::Event_SetCvar)
    ZK_EVENT(EV_Thread_GetCvar, zkThread::Event_GetCvar)
    ZK_EVENT(EV_Thread_GetCvarFloat, zkThread::Event_GetCvarFloat)
    ZK_EVENT(EV_Thread_GetCvarVector, zkThread::Event_GetCvarVector)
    ZK_EVENT(EV_Thread_Random, zkThread::Event_Random)
    ZK_EVENT(EV_Thread_GetTime, zkThread::Event_GetTime)
    ZK_EVENT(EV_Thread_AngToForward, zkThread::Event_AngToForward)
    ZK_EVENT(EV_Thread_AngToRight, zkThread::Event_AngToRight)
    ZK_EVENT(EV_Thread_AngToUp, zkThread::Event_AngToUp)
    ZK_EVENT(EV_Thread_Sine, zkThread::Event_Sine)
    ZK_EVENT(EV_Thread_Cosine, zkThread::Event_Cosine)
    ZK_EVENT(EV_Thread_SquareRoot, zkThread::Event_SquareRoot)
    ZK_EVENT(EV_Thread_Normalize, zkThread::Event_VecNormalize)
    ZK_EVENT(EV_Thread_VecLength, zkThread::Event_VecLength)
    ZK_EVENT(EV_Thread_VecDotProduct, zkThread::Event_VecDotProduct)
    ZK_EVENT(EV_Thread_VecCrossProduct, zkThread::Event_VecCrossProduct)
    ZK_EVENT(EV_Thread_VecToAngles, zkThread::Event_VecToAngles)
    ZK_EVENT(EV_Thread_StrLen, zkThread::Event_StrLen)
    ZK_EVENT(EV_Thread_StrLeft, zkThread::Event_StrLeft)
    ZK_EVENT(EV_Thread_StrRight, zkThread::Event_StrRight)
    ZK_EVENT(EV_Thread_StrSkip, zkThread::Event_StrSkip)
    ZK_EVENT(EV_Thread_StrMid, zkThread::Event_StrMid)
    ZK_EVENT(EV_Thread_StrToFloat, zkThread::Event_StrToFloat)
    ZK_EVENT(EV_Thread_Trace, zkThread::Event_Trace)
    ZK_EVENT(EV_Thread_TracePoint, zkThread::Event_TracePoint)
    ZK_EVENT(EV_Thread_GetTraceFraction, zkThread::Event_GetTraceFraction)
    ZK_EVENT(EV_Thread_GetTraceEndPos, zkThread::Event_GetTraceEndPos)
    ZK_EVENT(EV_Thread_GetTraceNormal, zkThread::Event_GetTraceNormal)
    ZK_EVENT(EV_Thread_GetTraceEntity, zkThread::Event_GetTraceEntity)
    ZK_EVENT(EV_Thread_GetTraceJoint, zkThread::Event_GetTraceJoint)
    ZK_EVENT(EV_Thread_GetTraceBody, zkThread::Event_GetTraceBody)
    ZK_EVENT(EV_Thread_FadeIn, zkThread::Event_FadeIn)
    ZK_EVENT(EV_Thread_FadeOut, zkThread::Event_FadeOut)
    ZK_EVENT(EV_Thread_FadeTo, zkThread::Event_FadeTo)
    ZK_EVENT(EV_SetShaderParm, zkThread::Event_SetShaderParm)
    ZK_EVENT(EV_Thread_StartMusic, zkThread::Event_StartMusic)
    ZK_EVENT(EV_Thread_IsClient, zkThread::Event_IsClient)
    ZK_EVENT(EV_Thread_IsMultiplayer, zkThread::Event_IsMultiplayer)
    ZK_EVENT(EV_Thread_GetFrameTime, zkThread::Event_GetFrameTime)
    ZK_EVENT(EV_Thread_GetTicsPerSecond, zkThread::Event_GetTicsPerSecond)
    ZK_EVENT(EV_Thread_InfluenceActive, zkThread::Event_InfluenceActive)
    ZK_EVENT(EV_Thread_GetDDAValue, zkThread::Event_GetDDAValue)
    ZK_EVENT(EV_Thread_ShowProgressBar, zkThread::Event_ShowProgressBar)
    ZK_EVENT(EV_Thread_SetProgress, zkThread::Event_SetProgress)
    ZK_EVENT(EV_Thread_SetVictoryState, zkThread::Event_SetVictoryState)
    ZK_EVENT(EV_Thread_TableLookup, zkThread::Event_TableLookup)
    ZK_EVENT(EV_Thread_DebugLine, zkThread::Event_DebugLine)
    ZK_EVENT(EV_Thread_DebugArrow, zkThread::Event_DebugArrow)
    ZK_EVENT(EV_Thread_DebugCircle, zkThread::Event_DebugCircle)
    ZK_EVENT(EV_Thread_DebugBounds, zkThread::Event_DebugBounds)
    ZK_EVENT(EV_Thread_DrawText, zkThread::Event_DrawText)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkThread, wqThread)
ZK_END_CLASS

// --- thread control ---

void zkThread::Event_Execute() { Execute(); }

void zkThread::Event_SetThreadName(const char* name) { SetThreadName(name); }

// A number that GetThread does not find is ignored without a message, so a script may end a thread
// that has already finished.
void zkThread::Event_TerminateThread(int num) {
    if (zkThread* thread = GetThread(num)) {
        thread->End();
    }
}

void zkThread::Event_Pause() { Pause(); }

void zkThread::Event_Wait(float seconds) { WaitSec(seconds); }

void zkThread::Event_WaitFrame() { WaitFrame(); }

namespace {
// Whether the entity agreed to call back when its move or sound ends.
bool EntityWillCallBack(zkEntity* ent, const zkEventDef* callback, const float* fadeTime) {
    // The null test must come first, as RespondsTo is called on the entity. An entity whose class
    // has no handler for the callback event counts as a refusal, so the thread does not wait for a
    // call that cannot come.
    if (ent == nullptr || !ent->RespondsTo(*callback)) {
        return false;
    }
    // The entity's answer is read back from the program's return slot below. Clearing the slot
    // first makes a handler that returns nothing count as "no" instead of leaving an older result
    // to be read as its answer.
    zkThread::ReturnFloat(0.0f);
    // The two callback events differ in their arguments: the silence callback takes a fade time,
    // the move callback takes none. A null fadeTime selects the form without an argument.
    if (fadeTime != nullptr) {
        ent->ProcessEvent(callback, *fadeTime);
    } else {
        ent->ProcessEvent(callback);
    }
    // The answer is stored as a float and cut to a whole number before the test, so 1.0 means yes,
    // while 0.0 and also 0.5 mean no.
    return static_cast<int>(*gameLocal.program.GetReturnDef()->value.floatPtr) != 0;
}
}  // namespace

// The thread goes on running when the entity is null or declines the callback. Otherwise it pauses
// and keeps the entity's number, not a pointer to it.
void zkThread::Event_WaitFor(zkEntity* ent) {
    if (EntityWillCallBack(ent, &EV_Thread_SetCallback, nullptr)) {
        Pause();
        waitingForEntity = ent->entityNumber;
    }
}

// Works like Event_WaitFor, but asks through the silence callback and hands the entity the fade
// time by address, which also tells EntityWillCallBack to send the argument.
void zkThread::Event_WaitForSilence(zkEntity* ent, float fadeTime) {
    if (EntityWillCallBack(ent, &EV_Thread_SetSilenceCallback, &fadeTime)) {
        Pause();
        waitingForEntity = ent->entityNumber;
    }
}

// A thread number that is not found does not block the caller: the script continues at once, and
// the warning shows up only with g_debugScript set.
void zkThread::Event_WaitForThread(int num) {
    zkThread* thread = GetThread(num);
    if (thread == nullptr) {
        if (g_debugScript.GetBool()) {
            Warning("Thread %d not running", num);
        }
        return;
    }
    // Pause comes before the wait target is set, in the same order as in the other waiting events
    // of this file. Keep that order when adding a new kind of wait.
    Pause();
    WaitForThreadToEnd(thread);
}

// Waiting for no entity returns at once: there is nothing that could come into view.
void zkThread::Event_WaitPVS(zkEntity* ent) {
    if (ent == nullptr || gameLocal.InPlayerPVS(ent)) {
        return;
    }
    Pause();
    waitingForPvsEntity = ent->entityNumber;
    // No entity promises a callback here, so the thread has to wake itself: the delayed event
    // leads to Event_Execute, which calls Execute. Without this post, nothing in this method would
    // get the paused thread going again.
    PostEventMS(&EV_Thread_Execute, PVS_RECHECK_MS);
}

void zkThread::Event_KillThread(const char* name) { KillThread(name); }

// A thread that is already dying can still be found by its number, so finding it is not enough: it
// is reported as 0, just like a number that belongs to no thread.
void zkThread::Event_ThreadIsValid(int num) {
    const zkThread* thread = GetThread(num);
    ReturnInt(thread != nullptr && !thread->IsDying() ? 1 : 0);
}

// --- messages ---

void zkThread::Event_Print(const char* text) { gameLocal.DPrintf("%s", text); }

// The script's text is passed as an argument to "%s" and not as the format itself, so a percent
// sign in it is printed as it stands. Event_Print, Event_Warning and Event_Error do the same.
void zkThread::Event_Println(const char* text) { gameLocal.DPrintf("%s\n", text); }

// The text goes onto a command line inside quotes: quotes, command
// separators, line breaks and other control bytes are dropped so that a
// script's text cannot end the quoted argument and add commands of its own.
void zkThread::Event_Say(const char* text) {
    zkStr clean;
    for (const char* c = text; *c != '\0'; c++) {
        // Where plain char is signed, a byte such as 0xE9 would be negative, compare below the
        // space and be dropped. The unsigned value keeps bytes from 0x80 upwards, so accented
        // letters and multi-byte text survive.
        const unsigned char byte = static_cast<unsigned char>(*c);
        // As an example, the text hi"; quit loses its quote and semicolon and goes out as hi quit,
        // still inside one quoted argument. The space itself is kept, as the test is for bytes
        // below it.
        if (byte < ' ' || byte == 0x7F || byte == '"' || byte == ';') {
            continue;
        }
        clean += *c;
    }
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("say \"%s\"", clean.c_str()));
}

void zkThread::Event_Assert(float) {}

void zkThread::Event_Warning(const char* text) { Warning("%s", text); }

void zkThread::Event_Error(const char* text) { Error("%s", text); }

// --- entities and spawning ---

void zkThread::Event_Trigger(zkEntity* ent) {
    if (ent == nullptr) {
        return;
    }
    ent->Signal(zkEntity::SIGNAL_ACTIVATED);
    // The activator is null because a script, not an entity, is the cause. The cast gives that
    // null the type zkEntity*, the kind of argument the event is sent with.
    ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    ent->TriggerGuis();
}

// "*<number>" names an entity slot; the number is read with saturation so
// that an out-of-range text is refused instead of wrapping into the range.
void zkThread::Event_GetEntity(const char* name) {
    if (name[0] == '*') {
        // strtol stops at the limits of long, so a number with thirty digits becomes LONG_MAX and
        // fails the range test below. Parsing straight into an int would lose that guarantee.
        const long number = std::strtol(name + 1, nullptr, 10);
        if (number < 0 || number >= ENTITY_SLOT_COUNT) {
            Error("Entity number in string out of range.");
        }
        // A slot number in range may belong to an empty slot, in which case the script receives a
        // null entity. For example, "*12" returns whatever entities[12] holds at this moment.
        ReturnEntity(gameLocal.entities[number]);
        return;
    }
    ReturnEntity(gameLocal.FindEntity(name));
}

// Spawns from the arguments collected so far by Event_CopySpawnArgs and Event_SetSpawnArg. The
// class name is set last, so it replaces a "classname" that came along with copied arguments.
void zkThread::Event_Spawn(const char* classname) {
    // Starting from null lets a failed spawn reach the script as a null entity.
    zkEntity* ent = nullptr;
    spawnArgs.Set("classname", classname);
    gameLocal.SpawnEntityDef(spawnArgs, &ent);
    ReturnEntity(ent);
    // The collected arguments serve one spawn. Left in place, they would leak into the next entity
    // the script spawns.
    spawnArgs.Clear();
}

// Adds the entity's pairs to those already collected and does not clear first. The order of calls
// therefore matters: a key set by Event_SetSpawnArg before the copy is set again if the entity has
// it too.
void zkThread::Event_CopySpawnArgs(zkEntity* ent) {
    if (ent == nullptr) {
        return;
    }
    for (int i = 0; i < ent->spawnArgs.GetNumPairs(); i++) {
        const zkDictPair* pair = ent->spawnArgs.GetPair(i);
        spawnArgs.Set(pair->GetKey(), pair->GetValue());
    }
}

void zkThread::Event_SetSpawnArg(const char* key, const char* value) { spawnArgs.Set(key, value); }

void zkThread::Event_SpawnString(const char* key, const char* defaultValue) {
    ReturnString(spawnArgs.GetString(key, defaultValue));
}

void zkThread::Event_SpawnFloat(const char* key, float defaultValue) {
    ReturnFloat(spawnArgs.GetFloat(key, FormatTemp("%f", defaultValue)));
}

// The three default components travel as one text with blanks between them, in the same form
// GetVector is given by Event_GetPersistantVector.
void zkThread::Event_SpawnVector(const char* key, const zkVec3* defaultValue) {
    zkVec3 value(0.0f, 0.0f, 0.0f);
    spawnArgs.GetVector(key, FormatTemp("%f %f %f", defaultValue->x, defaultValue->y, defaultValue->z), value);
    ReturnVector(value);
}

// A null entity gives -1 and is not passed on to GetSpawnId.
void zkThread::Event_GetEntitySpawnId(zkEntity* ent) { ReturnInt(ent != nullptr ? gameLocal.GetSpawnId(ent) : -1); }

// Registers this thread and a script function for one signal of the entity. The name is resolved
// now, so a misspelt function shows up at registration and not when the signal arrives.
void zkThread::Event_OnSignal(int signal, zkEntity* ent, const char* func) {
    if (ent == nullptr) {
        Error("Entity not found");
    }
    // Valid signals run from 0 to NUM_SIGNALS - 1. No return follows the Error calls, so the code
    // below them relies on Error leaving the method.
    if (signal < 0 || signal >= zkEntity::NUM_SIGNALS) {
        Error("Signal out of range");
    }
    const scriptFunction_t* function = gameLocal.program.FindFunction(func);
    if (function == nullptr) {
        Error("Function '%s' not found", func);
    }
    ent->AddSignalWaiter(signal, this, function);
}

void zkThread::Event_ClearSignalThread(int signal, zkEntity* ent) {
    if (ent == nullptr) {
        Error("Entity not found");
    }
    if (signal < 0 || signal >= zkEntity::NUM_SIGNALS) {
        Error("Signal out of range");
    }
    // Identifies the waiter by signal and thread alone, without the function that Event_OnSignal
    // was given.
    ent->RemoveSignalWaiter(signal, this);
}

void zkThread::Event_SetCamera(zkEntity* ent) {
    if (ent == nullptr) {
        Error("Entity not found");
    }
    // The camera class is looked up by name, so this code needs no camera header. If no such class
    // is registered, the entity is refused just as one of the wrong type is.
    const zkTypeRecord* camera = zkClass::GetClass("zkCamera");
    if (camera == nullptr || !ent->IsType(*camera)) {
        Error("Entity is not a camera");
    }
    gameLocal.SetCamera(ent);
}

// A null camera entity ends the view that Event_SetCamera set.
void zkThread::Event_FirstPerson() { gameLocal.SetCamera(nullptr); }

void zkThread::Event_RadiusDamage(const zkVec3* origin, zkEntity* inflictor, zkEntity* attacker, zkEntity* ignore,
                                  const char* damageDefName, float power) {
    // The one ignored entity fills two neighbouring parameters of RadiusDamage.
    gameLocal.RadiusDamage(*origin, inflictor, attacker, ignore, ignore, damageDefName, power);
}

void zkThread::Event_SpawnProjectile(const char* defName, const zkVec3* origin, const zkVec3* dir) {
    const zkDict* def = gameLocal.FindEntityDefDict(defName, false);
    if (def == nullptr) {
        gameLocal.Warning("unknown projectile '%s' launched", defName);
        return;
    }
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(*def, &ent);
    // The definition's name comes from the script and may describe something other than a
    // projectile. The type test must stay ahead of the static_cast below, which does no checking
    // of its own.
    if (ent == nullptr || !ent->IsType(zkProjectile::Type)) {
        gameLocal.Warning("projectile '%s' launch failed", defName);
        return;
    }
    auto* projectile = static_cast<zkProjectile*>(ent);
    // The projectile is created with a null first argument, as no entity fires it, and is launched
    // afterwards with the same origin and direction. Keep create before launch.
    projectile->CreateWithDirection(nullptr, *origin, *dir);
    projectile->LaunchWithDirection(*origin, *dir, vec3Zero, 0.0f, 1.0f, 1.0f);
}

void zkThread::Event_KillMonsters(const char* classname) {
    const zkTypeRecord* type = zkClass::GetClass(classname);
    if (type == nullptr) {
        return;
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr;) {
        // The next entity is fetched before Damage runs, because the damage may take the current
        // one out of the list and its node would then no longer lead on.
        zkEntity* next = ent->spawnedNode.Next();
        if (ent->IsType(*type)) {
            ent->Damage(nullptr, nullptr, vec3Zero, CRUSH_DAMAGE_DEF, 1.0f, -1);
        }
        ent = next;
    }
}

void zkThread::Event_Precache(const char* name) { gameLocal.PrecacheDictMedia(gameLocal.FindEntityDefDict(name, false)); }

// A type number comes from the script: one the decl manager does not have
// is the script's error, not a fatal one of the decl manager.
void zkThread::Event_PrecacheDecl(int type, const char* name) {
    // The range test comes first, so the number is cast and looked up only when it lies within the
    // manager's count. A number within the count can still have no type behind it, which the null
    // name reveals.
    if (type < 0 || type >= declManager->GetNumDeclTypes() ||
        declManager->GetDeclNameFromType(static_cast<zkDeclType>(type)) == nullptr) {
        Error("precacheDecl: bad decl type %d", type);
    }
    declManager->FindType(static_cast<zkDeclType>(type), name, false);
}

void zkThread::Event_CacheSoundShader(const char* name) { declManager->FindSoundShader(name, true); }

// --- persistent arguments ---

void zkThread::Event_ClearPersistantArgs() { gameLocal.levelPersistentInfo.Clear(); }

// The value goes into the level's persistent dictionary, not into the thread, so other threads can
// read it by the same key.
void zkThread::Event_SetPersistantArg(const char* key, const char* value) {
    gameLocal.levelPersistentInfo.Set(key, value);
}

// A key that was not set reads as empty text. The float and vector forms below fall back to 0 and
// to the zero vector in the same way.
void zkThread::Event_GetPersistantString(const char* key) {
    ReturnString(gameLocal.levelPersistentInfo.GetString(key, ""));
}

void zkThread::Event_GetPersistantFloat(const char* key) {
    ReturnFloat(gameLocal.levelPersistentInfo.GetFloat(key, "0"));
}

void zkThread::Event_GetPersistantVector(const char* key) {
    zkVec3 value(0.0f, 0.0f, 0.0f);
    gameLocal.levelPersistentInfo.GetVector(key, "0 0 0", value);
    ReturnVector(value);
}

// --- cvars ---

namespace {
// Passwords stay out of script reach (scripts come from packs): a text cvar
// whose name holds "password" reads as empty, also when the cvar system
// does not know the cvar object.
bool IsSecretCVar(const char* name) {
    const zkCVar* cvar = cvarSystem->Find(name);
    // A cvar flagged as bool, integer or float holds no text that could be a password, so it stays
    // readable even if "password" is part of its name. An unknown cvar has no flags to go by and
    // is judged by its name.
    if (cvar != nullptr && (cvar->GetFlags() & (CVAR_BOOL | CVAR_INTEGER | CVAR_FLOAT)) != 0) {
        return false;
    }
    return zkStr::FindText(name, "password", false, 0) >= 0;
}

// Whoever may not read a cvar may not set it either; nor may a script point
// the remote console elsewhere.
bool IsProtectedFromScripts(const char* name) {
    return IsSecretCVar(name) || zkStr::FindText(name, "RemoteConsole", false, 0) >= 0;
}
}  // namespace

void zkThread::Event_SetCvar(const char* name, const char* value) {
    // A refused write warns and returns, so the script carries on with the cvar unchanged. Reads
    // of a secret cvar give no warning and just yield an empty or zero value.
    if (IsProtectedFromScripts(name)) {
        Warning("scripts may not set the cvar '%s'", name);
        return;
    }
    cvarSystem->SetString(name, value);
}

void zkThread::Event_GetCvar(const char* name) { ReturnString(IsSecretCVar(name) ? "" : cvarSystem->GetString(name)); }

void zkThread::Event_GetCvarFloat(const char* name) { ReturnFloat(IsSecretCVar(name) ? 0.0f : cvarSystem->GetFloat(name)); }

// Three numbers separated by blanks; missing or unreadable ones are 0.
void zkThread::Event_GetCvarVector(const char* name) {
    zkVec3 value(0.0f, 0.0f, 0.0f);
    if (!IsSecretCVar(name)) {
        // sscanf stops at the first part it cannot read and leaves the rest untouched, so the
        // zeros set above remain: "1 x 3" gives 1 0 0.
        std::sscanf(cvarSystem->GetString(name), "%f %f %f", &value.x, &value.y, &value.z);
    }
    ReturnVector(value);
}
