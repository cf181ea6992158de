// Game output. Every report is formatted into one 1024-byte buffer (longer
// text is cut) and handed on with "%s", so text from scripts or files can
// never act as a format. Warnings and errors go to the running script
// thread when one executes, so they carry the script position; otherwise
// they go to the engine.

#include <cstdarg>

#include "baselib/core/Exception.h"
#include "baselib/text/Str.h"
#include "collision/CollisionModel.h"
#include "framework/Common.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/entity/Entity.h"
#include "game/anim/TestModel.h"
#include "game/script/Thread.h"

#define GAME_FORMAT_TEXT(buffer, fmt)                                   \
    char buffer[zkGameLocal::PRINT_BUFFER_SIZE];                        \
    do {                                                                \
        va_list formatArgs;                                             \
        va_start(formatArgs, fmt);                                      \
        zkStr::snPrintfV(buffer, sizeof(buffer), fmt, formatArgs);      \
        va_end(formatArgs);                                             \
    } while (false)

void zkGameLocal::Printf(const char* fmt, ...) const {
    GAME_FORMAT_TEXT(text, fmt);
    common->Printf("%s", text);
}

void zkGameLocal::DPrintf(const char* fmt, ...) const {
    if (!developer.GetBool()) {
        return;
    }
    GAME_FORMAT_TEXT(text, fmt);
    common->Printf("%s", text);
}

void zkGameLocal::Warning(const char* fmt, ...) const {
    GAME_FORMAT_TEXT(text, fmt);
    if (const zkThread* thread = zkThread::CurrentThread(); thread != nullptr) {
        thread->Warning("%s", text);
        return;
    }
    common->Warning("%s", text);
}

void zkGameLocal::DWarning(const char* fmt, ...) const {
    if (!developer.GetBool()) {
        return;
    }
    GAME_FORMAT_TEXT(text, fmt);
    if (const zkThread* thread = zkThread::CurrentThread(); thread != nullptr) {
        thread->Warning("%s", text);
        return;
    }
    common->DeveloperWarning("%s", text);
}

void zkGameLocal::Error(const char* fmt, ...) const {
    GAME_FORMAT_TEXT(text, fmt);
    if (const zkThread* thread = zkThread::CurrentThread(); thread != nullptr) {
        thread->Error("%s", text);
    }
    common->Error("%s", text);
    // The engine's error never comes back; should a host's ever return, the
    // game still must not go on where it failed.
    throw zkException(text);
}

bool zkGameLocal::CallFrameCommand(zkEntity* ent, const zkScriptFunction* func) {
    frameCommandsThread->CallFunction(ent, func, true);
    return frameCommandsThread->Execute();
}

bool zkGameLocal::CallFrameCommandByName(zkEntity* ent, const char* funcName) {
    const zkScriptFunction* func = ent->GetScriptFunction(funcName);
    if (func != nullptr) {
        return CallFrameCommand(ent, func);
    }
    // A test model plays animations whose frame commands name functions of other entities.
    if (!ent->IsType(zkTestModel::Type)) {
        Error("Unknown function '%s' called for frame command on entity '%s'", funcName, ent->GetName());
    }
    return false;
}

void zkGameLocal::CollisionModelDebugHook(int model, const zkVec3& origin, const zkMat3& axis,
                                          const zkVec3& viewOrigin, float radius) {
    zkMat3 identity;
    identity.Identity();
    collisionModelManager->DebugDrawModel(model, origin, axis, viewOrigin, identity, radius);
}
