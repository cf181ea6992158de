/*
 * Defines the session pointer and the cheat rule, which reads cvars only in multiplayer.
 */
#include "framework/SessionState.h"

#include "framework/CVarSystem.h"

zkSessionState* sessionState = nullptr;

bool CheatsForbiddenInMultiplayer() {
    return sessionState != nullptr && sessionState->IsMultiplayer() && !cvarSystem->GetBool("net_allowCheats") &&
           !cvarSystem->GetBool("sv_cheats");
}
