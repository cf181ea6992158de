#ifndef FRAMEWORK_SESSIONSTATE_H
#define FRAMEWORK_SESSIONSTATE_H

// What the command and cvar systems ask about the running session before
// they let a cheat, a tool command or a synced cvar through. The session and
// the async client answer it; `sessionState` stays null while no session
// exists, which the rules read as single player.

class zkSessionState {
public:
    virtual ~zkSessionState() = default;

    // The async server or the async client is active.
    virtual bool IsMultiplayer() const = 0;
    // The async client is active: this machine plays on someone else's server.
    virtual bool IsAsyncClientActive() const = 0;
};

extern zkSessionState* sessionState;

// True when a session exists, it is multiplayer, and neither
// "net_allowCheats" nor "sv_cheats" is set.
bool CheatsForbiddenInMultiplayer();

#endif
