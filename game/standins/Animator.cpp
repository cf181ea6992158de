#include "framework/CmdSystem.h"
#include "game/GameCVars.h"

// The skeleton display switch belongs to the animator's frame builder, which
// declares it on first use; that use always comes after the module's cvars
// were registered, so the object registers itself at once.
zkCVar& RShowSkelCVar() {
    static zkCVar r_showSkel("r_showSkel", "0", CVAR_INTEGER | CVAR_RENDERER, "", 0.0f, 3.0f,
                             IntegerRangeArgCompletion<0, 3>);
    return r_showSkel;
}
