#include "engine/session/SessionCVars.h"

zkCVar com_aviDemoWidth("com_aviDemoWidth", "256", CVAR_SYSTEM, "");
zkCVar com_aviDemoHeight("com_aviDemoHeight", "256", CVAR_SYSTEM, "");
zkCVar com_aviDemoSamples("com_aviDemoSamples", "16", CVAR_SYSTEM, "");
zkCVar com_aviDemoTics("com_aviDemoTics", "2", CVAR_INTEGER | CVAR_SYSTEM, "", 1, 60);
zkCVar com_fixedTic("com_fixedTic", "0", CVAR_INTEGER | CVAR_SYSTEM, "", 0, 10);
// Read only: typed and GUI changes are refused; the code that owns it sets it with force.
zkCVar com_guid("com_guid", "", CVAR_SYSTEM | CVAR_ARCHIVE | CVAR_ROM, "");
// A second by default, so that a player can read the map's loading screen
// however fast the load; a program driven by a script (a test at fixed tics)
// may set it to 0: its loads then wait for no clock time.
zkCVar com_minLoadingMs("com_minLoadingMs", "1000", CVAR_INTEGER | CVAR_SYSTEM,
                        "the least time a map change shows its loading screen, in milliseconds", 0, 10000);
// Bounded so that a mistyped value cannot hold the frame for ever.
zkCVar com_minTics("com_minTics", "1", CVAR_INTEGER | CVAR_SYSTEM, "", 0, 10);
zkCVar com_showAngles("com_showAngles", "0", CVAR_BOOL | CVAR_SYSTEM, "");
zkCVar com_showDemo("com_showDemo", "0", CVAR_BOOL | CVAR_SYSTEM, "");
zkCVar com_showTics("com_showTics", "0", CVAR_BOOL | CVAR_SYSTEM, "");
zkCVar com_skipGameDraw("com_skipGameDraw", "0", CVAR_BOOL | CVAR_SYSTEM, "");
zkCVar com_wipeSeconds("com_wipeSeconds", "1", CVAR_SYSTEM, "");
zkCVar s_muteUnfocused("s_muteUnfocused", "1", CVAR_BOOL | CVAR_ARCHIVE,
                       "mute all audio when the application is out of focus");
zkCVar gui_configServerRate("gui_configServerRate", "0", CVAR_INTEGER | CVAR_GUI | CVAR_ARCHIVE | CVAR_ROM, "");
