// The cvars the common unit declares. Those that no engine code reads exist
// for the menus, which bind GUI fields to cvars by name, and for the
// configuration files.

#include "framework/common/CommonCVars.h"

#include "baselib/text/LangDict.h"

// Frame and async tic.
zkCVar com_preciseTic("com_preciseTic", "1", CVAR_BOOL | CVAR_SYSTEM, "run one game tick every async thread update");
zkCVar timescale("timescale", "1", CVAR_FLOAT | CVAR_SYSTEM, "scales the time", 0.1f, 10.0f);
zkCVar com_asyncInput("com_asyncInput", "0", CVAR_BOOL | CVAR_SYSTEM, "sample input from the async thread");
zkCVar com_speeds("com_speeds", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT, "show engine timings");

// Game-module binding. Bookkeeping, not settings: a multiplayer client's reset of the
// cheat cvars must not make the engine believe the module is gone.
zkCVar com_activeGameModule("com_activeGameModule", "", CVAR_SYSTEM | CVAR_NOCHEAT,
                            "active game module (unified: game)");
zkCVar com_nextGameModule("com_nextGameModule", "", CVAR_SYSTEM | CVAR_NOCHEAT,
                          "internal one-shot game module override for reloadEngine");

// Machine classification.
zkCVar com_machineSpec("com_machineSpec", "-1", CVAR_INTEGER | CVAR_SYSTEM | CVAR_ARCHIVE,
                       "hardware classification, -1 = not detected, 0 = low quality, 1 = medium quality, 2 = high "
                       "quality, 3 = ultra quality");
zkCVar com_videoRam("com_videoRam", "64", CVAR_INTEGER | CVAR_SYSTEM | CVAR_NOCHEAT | CVAR_ARCHIVE,
                    "holds the last amount of detected video ram");

zkCVar com_allowConsole("com_allowConsole", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                        "allow toggling console with the tilde key");
zkCVar com_asyncSound("com_asyncSound", "1", CVAR_INTEGER | CVAR_SYSTEM,
                      "0: mix sound inline, 1: memory mapped async mix, 2: callback mixing, 3: write async mix", 0,
                      1);
zkCVar com_autoScreenshot("com_autoScreenshot", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                          "take a one-shot screenshot after map load (diagnostic)");
zkCVar com_forceGenericSIMD("com_forceGenericSIMD", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                            "force generic platform independent SIMD");
zkCVar com_makingBuild("com_makingBuild", "0", CVAR_BOOL | CVAR_SYSTEM, "1 when making a build");
zkCVar com_memoryMarker("com_memoryMarker", "-1", CVAR_INTEGER | CVAR_SYSTEM | CVAR_INIT,
                        "used as a marker for memory stats");
zkCVar com_product_lang_ext("com_product_lang_ext", "1", CVAR_INTEGER | CVAR_SYSTEM | CVAR_ARCHIVE,
                            "Extension to use when creating language files.");
zkCVar com_productionMode("com_productionMode", "0", CVAR_BOOL | CVAR_SYSTEM,
                          "0 - no special behavior, 1 - building a production build, 2 - running a production build");
zkCVar com_profanity(PROFANITY_CVAR, "0", CVAR_SYSTEM | CVAR_ARCHIVE, "enable profanity filter");
zkCVar com_purgeAll("com_purgeAll", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_ARCHIVE,
                    "purge everything between level loads");
zkCVar com_showAsyncStats("com_showAsyncStats", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                          "show async network stats");
zkCVar com_showFPS("com_showFPS", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT | CVAR_ARCHIVE,
                   "show frames rendered per second");
zkCVar com_showMemoryUsage("com_showMemoryUsage", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                           "show total and per frame memory usage");
zkCVar com_showSoundDecoders("com_showSoundDecoders", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                             "show sound decoders");
// A windowless program stays windowless when a server resets the cheat cvars.
zkCVar com_skipRenderer("com_skipRenderer", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                        "skip the renderer completely");
zkCVar com_updateLoadSize("com_updateLoadSize", "0", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT,
                          "update the load size after loading a map");
zkCVar si_version("si_version", "?", CVAR_SYSTEM | CVAR_SERVERINFO | CVAR_ROM, "engine version");
zkCVar g_levelloadmusic("g_levelloadmusic", "1", CVAR_GAME | CVAR_ARCHIVE, "play music while levels are loading");
zkCVar g_subtitles("g_subtitles", "1", CVAR_GAME | CVAR_ARCHIVE, "enable subtitle display");
zkCVar gui_filter_pb("gui_filter_pb", "0", CVAR_SYSTEM | CVAR_ARCHIVE, "filter PunkBuster-protected servers in browser");
zkCVar image_anisotropy("image_anisotropy", "8", CVAR_RENDERER | CVAR_ARCHIVE, "texture anisotropy level");
zkCVar r_correctspecular("r_correctspecular", "1", CVAR_RENDERER | CVAR_ARCHIVE,
                         "toggle corrected specular calculations");
zkCVar r_lowParticleDetail("r_lowParticleDetail", "0", CVAR_RENDERER | CVAR_ARCHIVE,
                           "reduce particle quality when non-zero");
zkCVar r_normalizebumpmap("r_normalizebumpmap", "0", CVAR_RENDERER | CVAR_ARCHIVE, "toggle bump-map normalization");
// The menus' shader-level field binds "r_shaderlevel", which is the renderer's
// r_shaderLevel (names match ignoring case). Declaring it here too, with the
// default "2", would warn at every start that one cvar has two initial values.
zkCVar r_skipGlowOverlay("r_skipGlowOverlay", "0", CVAR_RENDERER | CVAR_ARCHIVE, "skip glow overlays when non-zero");
zkCVar r_useFastSkinning("r_useFastSkinning", "0", CVAR_RENDERER | CVAR_ARCHIVE,
                         "use fast skinning path when non-zero");
zkCVar s_musicvolume_dB("s_musicvolume_dB", "0", CVAR_SOUND | CVAR_ARCHIVE, "music volume in decibels");
zkCVar s_reverse("s_reverse", "0", CVAR_SOUND | CVAR_ARCHIVE, "reverse stereo channels");
