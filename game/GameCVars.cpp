// The game module's console variables. Each object links itself into the
// module's static list when the module loads; zkGame::Init hands the list to
// the engine before any game code reads a value (RegisterModuleCVars).
// Value completions: booleans offer 0 and 1 (zkCVar does that), a few
// integer ranges offer every value, the four lists their entries, si_map
// the map files; other ranges offer nothing.

#include "game/GameCVars.h"

#include <cstdio>

#include "framework/CmdSystem.h"
#include "framework/Common.h"

namespace {

// Builds the game module's settings as static objects while the module loads, and offers two
// functions to the rest of the module: one binds those objects to the engine, the other returns
// the version text. Each object starts from a text default and flags; some add a range, a word
// list or a completion function. Helpers and word lists stand above the objects that use them.
// GetGameAPI must have filled in cvarSystem before the binding function runs. The version text is
// composed once, into a buffer that g_version and GameVersionText share.
constexpr const char* PRODUCT_NAME = "Vantrel";
constexpr const char* BUILD_KIND = "-release";
// The compiler fixes the date and time when it compiles this one source file. Rebuilding only
// other files leaves both unchanged, so a build that must show its own date has to recompile this
// file.
constexpr const char* BUILD_DATE = __DATE__;
constexpr const char* BUILD_TIME = __TIME__;

// The buffer has static storage because g_version goes on pointing into it for as long as the
// module is loaded. It is zero-filled before any initialiser runs, so a read that comes before
// g_version is constructed finds an empty string and not garbage.
char gameVersionText[GAME_VERSION_TEXT_SIZE];

// Fills the version text; g_version's initialiser calls it, so the text is
// complete before the cvar points at it.
const char* BuildGameVersionText() {
    // Number, kind and suffix are joined without spaces and the rest is parted by single ones:
    // build 1304 with the suffix -x reads 1.0.1304-release-x, followed by platform, date and time.
    // snprintf cuts a text that is too long and still ends it with a zero, so a long suffix or
    // platform name costs the tail, the time first.
    std::snprintf(gameVersionText, sizeof(gameVersionText), "%s 1.0.%d%s%s %s %s %s", PRODUCT_NAME,
                  ENGINE_BUILD_NUMBER, BUILD_KIND, BUILD_SUFFIX, BUILD_PLATFORM, BUILD_DATE, BUILD_TIME);
    return gameVersionText;
}

// cmdSystem is null until GetGameAPI copies it from the import record, so this may run only after
// that call. Loading the module is no problem: si_map merely takes the function's address then,
// and the completion itself happens when somebody types at the console.
void CompleteMapNameArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "maps/", true, ".map", nullptr);
}

}  // namespace

// The first word is also si_gameType's default, so reordering the list changes the mode a fresh
// server starts in. The words are the values themselves and not labels for them: renaming one
// changes what si_gameType holds, and a config saved with the old word no longer matches. New
// entries go before the closing nullptr, which marks the end.
const char* si_gameTypeValues[] = {"singleplayer", "deathmatch", "Team DM", nullptr};
// The entry at index 0 is ui_ready's default, so a player counts as not ready until the value is
// changed.
const char* ui_readyValues[] = {"Not Ready", "Ready", nullptr};
const char* ui_spectateValues[] = {"Play", "Spectate", nullptr};
// Red comes first and is therefore ui_team's default; swapping the two would give players without
// a saved choice the other team.
const char* ui_teamValues[] = {"Red", "Blue", nullptr};

// The arguments run in one order throughout the table: name, default, flags, description, then
// where needed the lowest and highest value or a word list, and last a completion function. The
// default is text for numbers too, and CVAR_BOOL, CVAR_INTEGER or CVAR_FLOAT says how to read it;
// with none of the three the value is plain text, as in g_password. The name string is what
// configs and the console use, so changing it orphans saved values even if the C++ name stays.
zkCVar g_artificialPlayerCount("g_artificialPlayerCount", "0", CVAR_INTEGER | CVAR_GAME, "spawns artificial players");
zkCVar g_balanceTDM("g_balanceTDM", "1", CVAR_BOOL | CVAR_GAME, "maintain even teams");
zkCVar g_blobSize("g_blobSize", "1", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_blobTime("g_blobTime", "1", CVAR_FLOAT | CVAR_GAME, "");
// Works beside g_nogore with the opposite sense: 1 shows blood here, while 1 there turns gore off.
// At their defaults of 1 and 0, neither holds the effects back.
zkCVar g_bloodEffects("g_bloodEffects",
                      "1",
                      CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                      "show blood splats, sprays and gibs");
zkCVar g_casino("g_casino", "0", CVAR_BOOL | CVAR_GAME, "if casino mode is active");
// With the default 1, an entity that should keep moving in a cutscene needs the key cinematic set
// to 1, or its updates are skipped while the cinematic plays. Setting the cvar to 0 is a quick way
// to tell whether a frozen entity merely lacks that key.
zkCVar g_cinematic("g_cinematic",
                   "1",
                   CVAR_BOOL | CVAR_GAME,
                   "skips updating entities that aren't marked 'cinematic' '1' during cinematics");
// Counts seconds, unlike CINEMATIC_SKIP_DELAY in GameAPI.cpp, which counts milliseconds, so the
// two cannot be compared unconverted. The default 600 gives a skipped cinematic ten minutes of
// game time to reach its end, and the range allows at most an hour. The limit has to exceed the
// length of the longest cinematic, or a skip gives up before that one has finished.
zkCVar g_cinematicMaxSkipTime("g_cinematicMaxSkipTime",
                              "600",
                              CVAR_FLOAT | CVAR_GAME,
                              "# of seconds to allow game to run when skipping cinematic.  prevents lock-up "
                              "when cinematic doesn't end.",
                              0.0f,
                              3600.0f);
// The range begins at 4, so a countdown can be shortened but not switched off here. The archive
// flag keeps a server's choice between runs.
zkCVar g_countDown("g_countDown",
                   "10",
                   CVAR_INTEGER | CVAR_GAME | CVAR_ARCHIVE,
                   "pregame countdown in seconds",
                   4.0f,
                   3600.0f);
// Zero hides the crosshair and 1 to 8 choose one, so adding a ninth means raising the upper bound
// as well.
zkCVar g_crosshair("g_crosshair",
                   "1",
                   CVAR_INTEGER | CVAR_GAME | CVAR_ARCHIVE,
                   "Which crosshair to use (0=off)",
                   0.0f,
                   8.0f);
zkCVar g_debugAFs("g_debugAFs", "0", CVAR_INTEGER | CVAR_GAME, "print out info on what the ragdolls are doing");
// The value is an entity number, and 0 is a number an entity can have. Off therefore has to be -1,
// the default that ai_debugScript has too.
zkCVar g_debugAnim("g_debugAnim",
                   "-1",
                   CVAR_INTEGER | CVAR_GAME,
                   "displays information on which animations are playing on the specified entity number.  set "
                   "to -1 to disable.");
zkCVar g_debugBounds("g_debugBounds", "0", CVAR_BOOL | CVAR_GAME, "checks for models with bounds > 2048");
zkCVar g_debugCinematic("g_debugCinematic", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_debugDamage("g_debugDamage", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_debugFX("g_debugFX", "0", CVAR_BOOL | CVAR_GAME, "");
// An integer because it has three states: 2 adds interaction to what 1 does. Declared as
// CVAR_BOOL, the difference between 1 and 2 would be lost. The same goes for g_debugmatter, where
// 2 adds the wallwalk traces.
zkCVar g_debugger("g_debugger", "0", CVAR_INTEGER | CVAR_GAME, "In-game debugger (1=on, 2=interactive)");
zkCVar g_debugimpulse("g_debugimpulse", "0", CVAR_BOOL | CVAR_GAME, "turns on impulse debugging");
zkCVar g_debugmatter("g_debugmatter",
                     "0",
                     CVAR_INTEGER | CVAR_GAME,
                     "turns on matter based debugging, 2=include wallwalk traces");
zkCVar g_debugMove("g_debugMove", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_debugMover("g_debugMover", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_debugProjections("g_debugProjections", "0", CVAR_BOOL | CVAR_GAME, "Shows projection windings");
zkCVar g_debugScript("g_debugScript", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_debugTriggers("g_debugTriggers", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_debugWeapon("g_debugWeapon", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_decals("g_decals", "1", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "show decals such as bullet holes");
zkCVar g_disasm("g_disasm",
                "0",
                CVAR_BOOL | CVAR_GAME,
                "disassemble script into base/script/disasm.txt on the local drive when script is compiled");
zkCVar g_dormanttests("g_dormanttests", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_doubleVision("g_doubleVision",
                      "1",
                      CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                      "show double vision when taking damage");
zkCVar g_dragDamping("g_dragDamping", "0.5", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_dragEntity("g_dragEntity",
                    "0",
                    CVAR_BOOL | CVAR_GAME,
                    "allows dragging physics objects around by placing the crosshair over them and holding "
                    "the fire button");
zkCVar g_dragShowSelection("g_dragShowSelection", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_dropItemRotation("g_dropItemRotation", "", CVAR_GAME, "");
zkCVar g_dumpDDA("g_dumpDDA",
                 "0",
                 CVAR_BOOL | CVAR_GAME,
                 "Whether to automatically dump DDA tracking statistics on level change");
zkCVar g_dvAmplitude("g_dvAmplitude", "0.001", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_dvFrequency("g_dvFrequency", "0.5", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_dvTime("g_dvTime", "1", CVAR_FLOAT | CVAR_GAME, "");
// The eight modes are numbered without gaps, and the highest number stands in three places: the
// description, the range and the completion template. A new mode has to raise all three. With only
// the range raised, the value would be allowed but never suggested.
zkCVar g_editEntityMode("g_editEntityMode",
                        "0",
                        CVAR_INTEGER | CVAR_GAME,
                        "0 = off\n1 = lights\n2 = sounds\n3 = articulated figures\n4 = particle systems\n5 = "
                        "monsters\n6 = entity names\n7 = entity models",
                        0.0f,
                        7.0f,
                        IntegerRangeArgCompletion<0,
                        7>);
// A float, as limits below a millisecond are wanted: 0.1 is the same as 100 microseconds.
zkCVar g_expensiveMS("g_expensiveMS",
                     "0.1",
                     CVAR_FLOAT | CVAR_GAME,
                     "ms of think to be considered expensive by debugger");
zkCVar g_exportMask("g_exportMask", "", CVAR_GAME | CVAR_ARCHIVE, "");
zkCVar g_flushSave("g_flushSave", "0", CVAR_BOOL | CVAR_GAME, "1 = don't buffer file writing for save games.");
zkCVar g_forceSingleSmokeView("g_forceSingleSmokeView",
                              "0",
                              CVAR_BOOL | CVAR_GAME,
                              "do not consider multiple views for smoke system");
// The default is a macro from outside this file, so it is changed where G_FOV_DEFAULT is defined;
// the pm_ settings with a macro default work the same way. CVAR_NOCHEAT marks the setting as one a
// player may change in an ordinary game without cheats.
zkCVar g_fov("g_fov", G_FOV_DEFAULT, CVAR_INTEGER | CVAR_GAME | CVAR_NOCHEAT, "");
zkCVar g_frametime("g_frametime", "0", CVAR_BOOL | CVAR_GAME, "displays timing information for each game frame");
// CVAR_NETWORKSYNC has clients take the server's value, so the pause after a game is the same
// length for everyone. It cannot be set to nothing, because the range starts at 2 seconds.
zkCVar g_gameReviewPause("g_gameReviewPause",
                         "10",
                         CVAR_INTEGER | CVAR_GAME | CVAR_NETWORKSYNC | CVAR_ARCHIVE,
                         "scores review time in seconds (at end game)",
                         2.0f,
                         3600.0f);
zkCVar g_gravity("g_gravity", "1066", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_gunX("g_gunX", "0", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_gunY("g_gunY", "0", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_gunZ("g_gunZ", "0", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_jawflap("g_jawflap", "1", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "controls jawflapping");
zkCVar g_kickAmplitude("g_kickAmplitude", "0.0001", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_kickTime("g_kickTime", "1", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_knockback("g_knockback", "1000", CVAR_INTEGER | CVAR_GAME, "");
zkCVar g_lowresFullscreenFX("g_lowresFullscreenFX",
                            "0",
                            CVAR_BOOL | CVAR_GAME,
                            "enable lores mode for fullscreen fx");
// Only the script's name is held here; whether it runs is decided by g_runMapCycle, which is on by
// default. Changing the cycle means pointing this at another script, and stopping it means setting
// the other cvar to 0 and leaving this one alone.
zkCVar g_mapCycle("g_mapCycle",
                  "mapcycle",
                  CVAR_GAME | CVAR_ARCHIVE,
                  "map cycling script for multiplayer games - see mapcycle.scriptcfg");
zkCVar g_maxEntitiesWarning("g_maxEntitiesWarning",
                            "0",
                            CVAR_INTEGER | CVAR_GAME,
                            "max number of entities before warning is displayed");
zkCVar g_maxShowDistance("g_maxShowDistance", "128", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_mbFrameSpan("g_mbFrameSpan", "10", CVAR_FLOAT | CVAR_GAME, "Motion blur: time each image spans");
zkCVar g_mbNumBlurs("g_mbNumBlurs", "5", CVAR_INTEGER | CVAR_GAME, "Number of images used in motion blur effect");
zkCVar g_monsters("g_monsters", "1", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_mpWeaponAngleScale("g_mpWeaponAngleScale", "0", CVAR_FLOAT | CVAR_GAME, "Control the weapon sway in MP");
zkCVar g_muzzleFlash("g_muzzleFlash", "1", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "show muzzle flashes");
// Archived, so the permission survives a restart of the game. g_casino and g_wicked lack that
// flag, as they tell whether a mode is active now and not whether it is allowed; a config does not
// carry them into the next run.
zkCVar g_nightmare("g_nightmare", "0", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "if nightmare mode is allowed");
// Three cvars deal with dormancy at different strengths: this one forbids it altogether,
// g_robustDormantAll keeps it but has the checks look at all areas, and g_showDormant only reports
// entities going dormant. Set this one to rule dormancy out when an entity stops acting for no
// visible reason.
zkCVar g_nodormant("g_nodormant", "0", CVAR_BOOL | CVAR_GAME, "Disallow any dormant logic");
zkCVar g_nogore("g_nogore", "0", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "Disables gore");
// Three settings make up the password check: this is the game's own, si_usePass decides whether
// clients are checked, and password holds what a client uses when it connects. Setting this one
// alone turns on no check, since si_usePass is 0 by default.
zkCVar g_password("g_password", "", CVAR_GAME | CVAR_ARCHIVE, "game password");
zkCVar g_postEventsDebug("g_postEventsDebug", "0", CVAR_BOOL | CVAR_GAME, "for showing all posted events");
zkCVar g_printDDA("g_printDDA", "0", CVAR_BOOL | CVAR_GAME, "Prints DDA information to the console");
zkCVar g_projectileLights("g_projectileLights",
                          "1",
                          CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                          "show dynamic lights on projectiles");
zkCVar g_ragdollDecals("g_ragdollDecals", "1", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "ragdolls leave blood splats");
// Stored progress rather than a preference: the archive flag is what carries it to the next run,
// and without it the map would have to be completed again.
zkCVar g_vozaravurCompleted("g_vozaravurCompleted",
                            "0",
                            CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                            "if roadhouse map has been completed once");
zkCVar g_robustDormantAll("g_robustDormantAll", "0", CVAR_BOOL | CVAR_GAME, "All dormant checks check all areas");
zkCVar g_runMapCycle("g_runMapCycle",
                     "1",
                     CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                     "whether to run the map cycling script (g_mapcycle)");
// Only thinking entities get a box. An entity without one is therefore not thinking, which is a
// different state from dormant: a dormant one still gets its box, in yellow.
zkCVar g_showActiveEntities("g_showActiveEntities",
                            "0",
                            CVAR_BOOL | CVAR_GAME,
                            "draws boxes around thinking entities.  dormant entities (outside of pvs) are "
                            "drawn yellow.  non-dormant are green.");
zkCVar g_showAimHealth("g_showAimHealth", "0", CVAR_BOOL | CVAR_GAME, "health display of target (gameplay testing)");
zkCVar g_showBrass("g_showBrass", "1", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "enables ejected shells from weapon");
zkCVar g_showcamerainfo("g_showcamerainfo",
                        "0",
                        CVAR_GAME | CVAR_ARCHIVE,
                        "displays the current frame # for the camera when playing cinematics");
zkCVar g_showCollisionModels("g_showCollisionModels", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_showCollisionTraces("g_showCollisionTraces", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_showCollisionWorld("g_showCollisionWorld", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_showDormant("g_showDormant", "0", CVAR_BOOL | CVAR_GAME, "1= Prints out msgs when an entity goes dormant");
zkCVar g_showEnemies("g_showEnemies",
                     "0",
                     CVAR_BOOL | CVAR_GAME,
                     "draws boxes around monsters that have targeted the the player");
zkCVar g_showEntityCount("g_showEntityCount", "0", CVAR_BOOL | CVAR_GAME, "1=show entity count");
zkCVar g_showEntityInfo("g_showEntityInfo", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_showGamePortals("g_showGamePortals", "0", CVAR_INTEGER | CVAR_GAME, "draw game portal connections");
zkCVar g_showHud("g_showHud", "1", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "");
zkCVar g_showPlayerShadow("g_showPlayerShadow",
                          "0",
                          CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                          "enables shadow of player model");
zkCVar g_showProjectileLaunchPoint("g_showProjectileLaunchPoint",
                                   "0",
                                   CVAR_BOOL | CVAR_GAME,
                                   "Shows position of projectile origin");
zkCVar g_showProjectilePct("g_showProjectilePct",
                           "0",
                           CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                           "enables display of player hit percentage");
zkCVar g_showPVS("g_showPVS", "0", CVAR_INTEGER | CVAR_GAME, "", 0.0f, 2.0f);
zkCVar g_showTargets("g_showTargets",
                     "0",
                     CVAR_BOOL | CVAR_GAME,
                     "draws entities and thier targets.  hidden entities are drawn grey.");
zkCVar g_showTestModelFrame("g_showTestModelFrame",
                            "0",
                            CVAR_BOOL | CVAR_GAME,
                            "displays the current animation and frame # for testmodels");
zkCVar g_showTriggers("g_showTriggers",
                      "0",
                      CVAR_BOOL | CVAR_GAME,
                      "draws trigger entities (orange) and thier targets (green).  disabled triggers are "
                      "drawn grey.");
zkCVar g_showValidSoundAreas("g_showValidSoundAreas", "0", CVAR_INTEGER | CVAR_GAME, "draw valid sound areas");
zkCVar g_showviewpos("g_showviewpos", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_skipFX("g_skipFX", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_skipParticles("g_skipParticles", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_skipViewEffects("g_skipViewEffects", "0", CVAR_BOOL | CVAR_GAME, "skip damage and other view effects");
zkCVar g_springConstant("g_springConstant",
                        "200000",
                        CVAR_FLOAT | CVAR_GAME,
                        "Modify factor for bind controller tension");
zkCVar g_stopTime("g_stopTime", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_TDMArrows("g_TDMArrows",
                   "1",
                   CVAR_BOOL | CVAR_GAME | CVAR_NETWORKSYNC,
                   "draw arrows over teammates in team deathmatch");
zkCVar g_testDeath("g_testDeath", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar g_testHealthVision("g_testHealthVision", "0", CVAR_FLOAT | CVAR_GAME, "");
// Modes 0 to 2 differ only in what happens to the origin as the animation cycles; 3 steps through
// the frames and 4 plays once. The last mode is repeated in the range and in the completion
// template, so both have to grow with the list in the description.
zkCVar g_testModelAnimate("g_testModelAnimate",
                          "0",
                          CVAR_INTEGER | CVAR_GAME,
                          "test model animation,\n0 = cycle anim with origin reset\n1 = cycle anim with fixed "
                          "origin\n2 = cycle anim with continuous origin\n3 = frame by frame with continuous "
                          "origin\n4 = play anim once",
                          0.0f,
                          4.0f,
                          IntegerRangeArgCompletion<0,
                          4>);
zkCVar g_testModelBlend("g_testModelBlend", "0", CVAR_INTEGER | CVAR_GAME, "number of frames to blend");
zkCVar g_testModelPitch("g_testModelPitch", "0", CVAR_FLOAT | CVAR_GAME, "pitch of angle of test model");
zkCVar g_testModelRotate("g_testModelRotate", "0", CVAR_GAME, "test model rotation speed");
// Belongs with g_testParticleName: the particle editor sets this number, and the name says which
// particle it is testing. A value typed by hand lasts only until the editor writes its own.
zkCVar g_testParticle("g_testParticle",
                      "0",
                      CVAR_INTEGER | CVAR_GAME,
                      "test particle visualation, set by the particle editor");
zkCVar g_testParticleName("g_testParticleName",
                          "",
                          CVAR_GAME,
                          "name of the particle being tested by the particle editor");
zkCVar g_testPostProcess("g_testPostProcess", "", CVAR_GAME, "name of material to draw over screen");
// The number is both switch and threshold: 0 turns the display off, and 2.5 shows only the
// entities whose thinking took longer than 2.5 ms. This differs from g_expensiveMS, which sets the
// debugger's idea of expensive and shows nothing by itself.
zkCVar g_timeEntities("g_timeEntities",
                      "0",
                      CVAR_FLOAT | CVAR_GAME,
                      "when non-zero, shows entities whose think functions exceeded the # of milliseconds specified");
zkCVar g_tips("g_tips", "1", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "allow hud tips to display");
// Tracking, dumping and printing have separate switches: this one gathers the statistics,
// g_dumpDDA writes them out on a level change and g_printDDA prints information to the console.
// All three are off by default while the system itself, g_useDDA, is on, so leaving them off does
// not stop it from working.
zkCVar g_trackDDA("g_trackDDA",
                  "0",
                  CVAR_BOOL | CVAR_GAME,
                  "Whether to track detailed statistics as the player goes through a level");
zkCVar g_useDDA("g_useDDA", "1", CVAR_BOOL | CVAR_GAME, "Whether to use dda system");
zkCVar g_vehicleDebug("g_vehicleDebug", "0", CVAR_INTEGER | CVAR_GAME, "print out vehicle physics debug info");
zkCVar g_vehicleForce("g_vehicleForce", "50000", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_vehicleSuspensionDamping("g_vehicleSuspensionDamping", "400", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_vehicleSuspensionDown("g_vehicleSuspensionDown", "20", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_vehicleSuspensionKCompress("g_vehicleSuspensionKCompress", "200", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_vehicleSuspensionUp("g_vehicleSuspensionUp", "32", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_vehicleTireFriction("g_vehicleTireFriction", "0.8", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_vehicleVelocity("g_vehicleVelocity", "1000", CVAR_FLOAT | CVAR_GAME, "");
// The default is a function call, so the text is composed at this point of the module's load.
// CVAR_ROM keeps the console from changing the value, so it goes on matching what GameVersionText
// returns.
zkCVar g_version("g_version", BuildGameVersionText(), CVAR_GAME | CVAR_ROM, "game version");
zkCVar g_viewNodalX("g_viewNodalX", "0", CVAR_FLOAT | CVAR_GAME, "");
zkCVar g_viewNodalZ("g_viewNodalZ", "0", CVAR_FLOAT | CVAR_GAME, "");
// A set bit forbids a vote, so 0 allows all of them and 255, the sum of the eight bits, forbids
// all. To forbid changes of game type and map, add 8 and 32 and set 40. A vote is then tested with
// a bitwise and: 40 & 32 gives 32, so changing the map is refused, and 40 & 4 gives 0, so the frag
// limit may be voted on. CVAR_NETWORKSYNC lets server and clients work from the same mask.
zkCVar g_voteFlags("g_voteFlags",
                   "0",
                   CVAR_INTEGER | CVAR_GAME | CVAR_NETWORKSYNC | CVAR_ARCHIVE,
                   "vote flags. bit mask of votes not allowed on this server\nbit 0 (+1)   restart now\nbit 1 "
                   "(+2)   time limit\nbit 2 (+4)   frag limit\nbit 3 (+8)   game type\nbit 4 (+16)  kick "
                   "player\nbit 5 (+32)  change map\nbit 6 (+64)  spectators\nbit 7 (+128) next map");
zkCVar g_wicked("g_wicked", "0", CVAR_BOOL | CVAR_GAME, "if wicked mode is active");
zkCVar pm_air("pm_air",
              "1800",
              CVAR_INTEGER | CVAR_GAME | CVAR_NETWORKSYNC,
              "how long in milliseconds the player can go without air before he starts taking damage");
// From here on most movement settings carry CVAR_NETWORKSYNC. A client predicts its own player's
// movement before the server confirms it, and the two reach the same position only when box,
// speeds and step heights are equal on both sides. Dropping the flag from such a value would let a
// client with another setting drift away and be pulled back by the server's corrections.
zkCVar pm_bboxwidth("pm_bboxwidth",
                    PM_BBOXWIDTH_DEFAULT,
                    CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                    "x/y size of player's bounding box");
zkCVar pm_bobpitch("pm_bobpitch", "0.002", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "");
zkCVar pm_bobroll("pm_bobroll", "0.002", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "");
zkCVar pm_bobup("pm_bobup", "0.002", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "");
// The three bob rates rank by gait: 0.5 crouched, 0.4 running and 0.3 walking. After changing one,
// compare it with the other two, or a walk may come to bob faster than a run.
zkCVar pm_crouchbob("pm_crouchbob",
                    "0.5",
                    CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                    "bob much faster when crouched");
zkCVar pm_crouchheight("pm_crouchheight",
                       PM_CROUCHHEIGHT_DEFAULT,
                       CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                       "height of player's bounding box while crouched");
zkCVar pm_crouchrate("pm_crouchrate",
                     "0.87",
                     CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                     "time it takes for player's view to change from standing to crouching");
zkCVar pm_crouchspeed("pm_crouchspeed",
                      PM_CROUCHSPEED_DEFAULT,
                      CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                      "speed the player can move while crouched");
// The height of the eye is set apart from the height of the box for each posture: crouched, dead
// and standing. The eye has to stay below the top of its box, or the view can poke into a ceiling
// that the box itself does not touch. A lower pm_crouchheight therefore calls for a look at this
// value too.
zkCVar pm_crouchviewheight("pm_crouchviewheight",
                           "32",
                           CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                           "height of player's view while crouched");
zkCVar pm_deadheight("pm_deadheight",
                     "20",
                     CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                     "height of player's bounding box while dead");
// At the defaults the view of a dead player rests at 10, half the height of the 20-unit box in
// pm_deadheight.
zkCVar pm_deadviewheight("pm_deadviewheight",
                         "10",
                         CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                         "height of player's view while dead");
zkCVar pm_jumpheight("pm_jumpheight",
                     PM_JUMPHEIGHT_DEFAULT,
                     CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                     "approximate hieght the player can jump");
// Looking down is positive, so this is the lower limit of the view although its number is the
// higher one. Together with pm_minviewpitch it leaves a span of 178 degrees. Both stop one degree
// short of the vertical, where yaw and roll would turn the view about the same axis.
zkCVar pm_maxviewpitch("pm_maxviewpitch",
                       "89",
                       CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                       "amount player's view can look down");
zkCVar pm_minviewpitch("pm_minviewpitch",
                       "-89",
                       CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                       "amount player's view can look up (negative values are up)");
// Three states, so an integer: 1 holds all the time, 2 only while the player is dead. The upper
// bound and the completion template both say 2 and have to change together.
zkCVar pm_modelView("pm_modelView",
                    "0",
                    CVAR_INTEGER | CVAR_GAME | CVAR_NETWORKSYNC,
                    "draws camera from POV of player model (1 = always, 2 = when dead)",
                    0.0f,
                    2.0f,
                    IntegerRangeArgCompletion<0,
                    2>);
zkCVar pm_noclipspeed("pm_noclipspeed",
                      "200",
                      CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                      "speed the player can move while in noclip");
zkCVar pm_normalheight("pm_normalheight",
                       PM_NORMALHEIGHT_DEFAULT,
                       CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                       "height of player's bounding box while standing");
zkCVar pm_normalviewheight("pm_normalviewheight",
                           "68",
                           CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                           "height of player's view while standing");
zkCVar pm_runbob("pm_runbob", "0.4", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "bob faster when running");
zkCVar pm_runpitch("pm_runpitch", "0.002", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "");
zkCVar pm_runroll("pm_runroll", "0.005", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "");
zkCVar pm_runspeed("pm_runspeed",
                   "220",
                   CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                   "speed the player can move while running");
zkCVar pm_spectatebbox("pm_spectatebbox",
                       "32",
                       CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                       "size of the spectator bounding box");
// Spectators move at a little over twice the default running speed, 450 against 220.
zkCVar pm_spectatespeed("pm_spectatespeed",
                        "450",
                        CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                        "speed the player can move while spectating");
zkCVar pm_stamina("pm_stamina", "24", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "length of time player can run");
// With the defaults, a pm_stamina of 24 divided by a rate of 0.75 gives 32 seconds to refill from
// empty. Doubling the rate to 1.5 halves that to 16 seconds. At a rate of 0 nothing is regained,
// so spent stamina stays spent and the division has no meaning.
zkCVar pm_staminarate("pm_staminarate",
                      "0.75",
                      CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                      "rate that player regains stamina. divide pm_stamina by this value to determine how "
                      "long it takes to fully recharge.");
zkCVar pm_staminathreshold("pm_staminathreshold",
                           "45",
                           CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                           "when stamina drops below this value, player gradually slows to a walk");
zkCVar pm_stepsize("pm_stepsize",
                   PM_STEPSIZE_DEFAULT,
                   CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                   "maximum height the player can step up without jumping");
zkCVar pm_thirdPerson("pm_thirdPerson", "0", CVAR_BOOL | CVAR_GAME | CVAR_NETWORKSYNC, "enables third person view");
// Angle, range and height place the camera together: at the defaults it stands 80 units behind the
// player at normal view height. An angle of 90 puts it to one side, still 80 units away.
// pm_thirdPersonClip then decides whether the world may cut that distance short.
zkCVar pm_thirdPersonAngle("pm_thirdPersonAngle",
                           "0",
                           CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                           "direction of camera from player in 3rd person in degrees (0 = behind player, 180 "
                           "= in front)");
zkCVar pm_thirdPersonClip("pm_thirdPersonClip",
                          "1",
                          CVAR_BOOL | CVAR_GAME | CVAR_NETWORKSYNC,
                          "clip third person view into world space");
// Two cvars split the death camera by kind of game: this one is off and pm_thirdPersonDeathMP is
// on, so by default the view leaves the body only in multiplayer. Changing one does not alter the
// other.
zkCVar pm_thirdPersonDeath("pm_thirdPersonDeath",
                           "0",
                           CVAR_BOOL | CVAR_GAME | CVAR_NETWORKSYNC,
                           "enables third person view when player dies");
zkCVar pm_thirdPersonDeathMP("pm_thirdPersonDeathMP",
                             "1",
                             CVAR_BOOL | CVAR_GAME | CVAR_NETWORKSYNC,
                             "enables third person view when player dies in mp");
zkCVar pm_thirdPersonHeight("pm_thirdPersonHeight",
                            "0",
                            CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                            "height of camera from normal view height in 3rd person");
zkCVar pm_thirdPersonRange("pm_thirdPersonRange",
                           "80",
                           CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                           "camera distance from player in 3rd person");
// A box reaches farther at its corners than at its sides: with a width of 32 it extends 16 units
// sideways but about 22.6 along the diagonal. A cylinder evens that out, so a player slides past
// edges alike from every direction. Because the shape decides collisions, it has to be the same on
// server and client.
zkCVar pm_usecylinder("pm_usecylinder",
                      "0",
                      CVAR_BOOL | CVAR_GAME | CVAR_NETWORKSYNC,
                      "use a cylinder approximation instead of a bounding box for player collision detection");
zkCVar pm_walkbob("pm_walkbob", "0.3", CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC, "bob slowly when walking");
zkCVar pm_walkspeed("pm_walkspeed",
                    PM_WALKSPEED_DEFAULT,
                    CVAR_FLOAT | CVAR_GAME | CVAR_NETWORKSYNC,
                    "speed the player can move while walking");
zkCVar pm_wallwalkstepsize("pm_wallwalkstepsize", "8", CVAR_FLOAT | CVAR_GAME, "Step size while wallwalking");
zkCVar p_camInterpDebug("p_camInterpDebug", "0", CVAR_INTEGER | CVAR_GAME, "1: Shows lerp info, 2: Shows slerp info");
// Above 1 the interpolator is told that more time has passed than really has: at 1.3, a step of 16
// ms is passed on as 20.8 ms, so the camera catches up sooner. To take the interpolator out
// altogether, use p_disableCamInterp and not a scale of 0, which would leave it without any time
// to move in.
zkCVar p_camRotRateScale("p_camRotRateScale",
                         "1.3",
                         CVAR_FLOAT | CVAR_GAME,
                         "Used to scale delta time thats passed into camera interpolator");
zkCVar p_disableCamInterp("p_disableCamInterp", "0", CVAR_BOOL | CVAR_GAME, "Disable camera interpolator");
// Bounds the work done each frame on lining the player's box up with gravity. With
// p_iterRotMoveTransDist at 20, five attempts make at most 100 units of translation in one frame.
// Raising either number gives the box more room to come free, but can carry the player farther
// from where he stood.
zkCVar p_iterRotMoveNumIterations("p_iterRotMoveNumIterations",
                                  "5",
                                  CVAR_INTEGER | CVAR_GAME,
                                  "Per frame, the number of attempts to align the players bbox if unaligned "
                                  "to gravity");
zkCVar p_iterRotMoveTransDist("p_iterRotMoveTransDist",
                              "20",
                              CVAR_FLOAT | CVAR_GAME,
                              "Distance to translate per player bbox alignment attempt");
zkCVar p_mountedGunDebug("p_mountedGunDebug", "0", CVAR_INTEGER | CVAR_GAME, "Shows debug info for mountedgun");
zkCVar p_playerPhysicsDebug("p_playerPhysicsDebug",
                            "0",
                            CVAR_INTEGER | CVAR_GAME,
                            "Show player physics gravity alignment info");
zkCVar p_tripwireDebug("p_tripwireDebug", "0", CVAR_BOOL | CVAR_GAME, "Show tripwire trace");
zkCVar af_contactFrictionScale("af_contactFrictionScale", "0", CVAR_FLOAT | CVAR_GAME, "scales the contact friction");
// Zero is itself a friction that could be forced, so the default lies outside the useful values,
// at -1.
zkCVar af_forceFriction("af_forceFriction", "-1", CVAR_FLOAT | CVAR_GAME, "force the given friction value");
zkCVar af_highlightBody("af_highlightBody", "", CVAR_GAME, "name of the body to highlight");
zkCVar af_highlightConstraint("af_highlightConstraint", "", CVAR_GAME, "name of the constraint to highlight");
zkCVar af_jointFrictionScale("af_jointFrictionScale", "0", CVAR_FLOAT | CVAR_GAME, "scales the joint friction");
zkCVar af_maxAngularVelocity("af_maxAngularVelocity", "1.57", CVAR_FLOAT | CVAR_GAME, "maximum angular velocity");
zkCVar af_maxLinearVelocity("af_maxLinearVelocity", "128", CVAR_FLOAT | CVAR_GAME, "maximum linear velocity");
zkCVar af_showActive("af_showActive",
                     "0",
                     CVAR_BOOL | CVAR_GAME,
                     "show tree-like structures of articulated figures not at rest");
zkCVar af_showBodies("af_showBodies", "0", CVAR_BOOL | CVAR_GAME, "show bodies");
zkCVar af_showBodyNames("af_showBodyNames", "0", CVAR_BOOL | CVAR_GAME, "show body names");
// Depends on af_highlightConstraint: the two bodies drawn are those joined by the constraint named
// there, so set that name first.
zkCVar af_showConstrainedBodies("af_showConstrainedBodies",
                                "0",
                                CVAR_BOOL | CVAR_GAME,
                                "show the two bodies contrained by the highlighted constraint");
zkCVar af_showConstraintNames("af_showConstraintNames", "0", CVAR_BOOL | CVAR_GAME, "show constraint names");
zkCVar af_showConstraints("af_showConstraints", "0", CVAR_BOOL | CVAR_GAME, "show constraints");
zkCVar af_showInertia("af_showInertia", "0", CVAR_BOOL | CVAR_GAME, "show the inertia tensor of each body");
zkCVar af_showLimits("af_showLimits", "0", CVAR_BOOL | CVAR_GAME, "show joint limits");
zkCVar af_showMass("af_showMass", "0", CVAR_BOOL | CVAR_GAME, "show the mass of each body");
zkCVar af_showPrimaryOnly("af_showPrimaryOnly", "0", CVAR_BOOL | CVAR_GAME, "show primary constraints only");
zkCVar af_showTimings("af_showTimings", "0", CVAR_INTEGER | CVAR_GAME, "show articulated figure cpu usage");
zkCVar af_showTotalMass("af_showTotalMass",
                        "0",
                        CVAR_BOOL | CVAR_GAME,
                        "show the total mass of each articulated figure");
zkCVar af_showTrees("af_showTrees", "0", CVAR_BOOL | CVAR_GAME, "show tree-like structures");
zkCVar af_showVelocity("af_showVelocity", "0", CVAR_BOOL | CVAR_GAME, "show the velocity of each body");
zkCVar af_skipFriction("af_skipFriction", "0", CVAR_BOOL | CVAR_GAME, "skip friction");
zkCVar af_skipLimits("af_skipLimits", "0", CVAR_BOOL | CVAR_GAME, "skip joint limits");
zkCVar af_skipSelfCollision("af_skipSelfCollision", "0", CVAR_BOOL | CVAR_GAME, "skip self collision detection");
zkCVar af_testSolid("af_testSolid", "1", CVAR_BOOL | CVAR_GAME, "test for bodies initially stuck in solid");
zkCVar af_timeScale("af_timeScale", "1", CVAR_FLOAT | CVAR_GAME, "scales the time");
// Contacts and joints have a switch each: this one leaves the joints alone, and
// af_useJointImpulseFriction covers them. When comparing the methods, af_skipFriction has to be 0,
// as there is no friction to compare while it is being skipped.
zkCVar af_useImpulseFriction("af_useImpulseFriction",
                             "0",
                             CVAR_BOOL | CVAR_GAME,
                             "use impulse based contact friction");
zkCVar af_useJointImpulseFriction("af_useJointImpulseFriction",
                                  "0",
                                  CVAR_BOOL | CVAR_GAME,
                                  "use impulse based joint friction");
zkCVar af_useLinearTime("af_useLinearTime",
                        "1",
                        CVAR_BOOL | CVAR_GAME,
                        "use linear time algorithm for tree-like structures");
zkCVar af_useSymmetry("af_useSymmetry", "1", CVAR_BOOL | CVAR_GAME, "use constraint matrix symmetry");
// The rb_ displays cover rigid bodies and the af_ ones articulated figures, although several share
// the second half of their name. A ragdoll that draws nothing with rb_showBodies needs
// af_showBodies.
zkCVar rb_showActive("rb_showActive", "0", CVAR_BOOL | CVAR_GAME, "show rigid bodies that are not at rest");
zkCVar rb_showBodies("rb_showBodies", "0", CVAR_BOOL | CVAR_GAME, "show rigid bodies");
zkCVar rb_showInertia("rb_showInertia", "0", CVAR_BOOL | CVAR_GAME, "show the inertia tensor of each rigid body");
zkCVar rb_showMass("rb_showMass", "0", CVAR_BOOL | CVAR_GAME, "show the mass of each rigid body");
zkCVar rb_showTimings("rb_showTimings", "0", CVAR_BOOL | CVAR_GAME, "show rigid body cpu usage");
zkCVar rb_showVelocity("rb_showVelocity", "0", CVAR_BOOL | CVAR_GAME, "show the velocity of each rigid body");
zkCVar ai_blockedFailSafe("ai_blockedFailSafe", "1", CVAR_BOOL | CVAR_GAME, "enable blocked fail safe handling");
zkCVar ai_debugAction("ai_debugAction", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar ai_debugBrain("ai_debugBrain", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar ai_debugMove("ai_debugMove", "0", CVAR_BOOL | CVAR_GAME, "draws movement information for monsters");
zkCVar ai_debugPath("ai_debugPath", "0", CVAR_INTEGER | CVAR_GAME, "Draw general-purpose pathfinding debug info");
zkCVar ai_debugScript("ai_debugScript",
                      "-1",
                      CVAR_INTEGER | CVAR_GAME,
                      "displays script calls for the specified monster entity number");
zkCVar ai_debugTrajectory("ai_debugTrajectory", "0", CVAR_BOOL | CVAR_GAME, "draws trajectory tests for monsters");
// On by default, so a hidden monster that does nothing is behaving as configured. Set this to 0 to
// let hidden ones think; ai_skipThink is the wider switch and stops monsters whether they are
// hidden or not.
zkCVar ai_hideSkipThink("ai_hideSkipThink",
                        "1",
                        CVAR_INTEGER | CVAR_GAME | CVAR_ARCHIVE,
                        "Hidden monsters don't think at all");
zkCVar ai_printSpeech("ai_printSpeech", "0", CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE, "1= Draw hunter speech sounds");
zkCVar ai_showCombatNodes("ai_showCombatNodes", "0", CVAR_BOOL | CVAR_GAME, "draws attack cones for monsters");
zkCVar ai_showNoAAS("ai_showNoAAS",
                    "0",
                    CVAR_BOOL | CVAR_GAME,
                    "1= Show when monsters do not have AAS available (shows a ?), developer only");
zkCVar ai_showObstacleAvoidance("ai_showObstacleAvoidance",
                                "0",
                                CVAR_INTEGER | CVAR_GAME,
                                "draws obstacle avoidance information for monsters.  if 2, draws obstacles "
                                "for player, as well",
                                0.0f,
                                2.0f,
                                IntegerRangeArgCompletion<0,
                                2>);
zkCVar ai_showPaths("ai_showPaths", "0", CVAR_BOOL | CVAR_GAME, "draws path_* entities");
zkCVar ai_skipSpeech("ai_skipSpeech", "0", CVAR_BOOL | CVAR_GAME, "1= Do not use the AI speech system");
zkCVar ai_skipThink("ai_skipThink", "0", CVAR_BOOL | CVAR_GAME, "1= Do not execute wqAI::Think() fxn");
zkCVar ai_hawkAttack("ai_hawkAttack", "1", CVAR_INTEGER | CVAR_GAME, "Enable Hawk's attacks");
zkCVar ai_testPredictPath("ai_testPredictPath", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar aas_goalArea("aas_goalArea", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar aas_pullPlayer("aas_pullPlayer", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar aas_randomPullPlayer("aas_randomPullPlayer", "0", CVAR_BOOL | CVAR_GAME, "");
// An integer, not a switch: 1 and 2 show the area at the player, 3 every area's outline, 4 and more every area's box.
zkCVar aas_showAreas("aas_showAreas", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar aas_showFlyPath("aas_showFlyPath", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar aas_showHideArea("aas_showHideArea", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar aas_showPath("aas_showPath", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar aas_showPushIntoArea("aas_showPushIntoArea", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar aas_showWallEdges("aas_showWallEdges", "0", CVAR_BOOL | CVAR_GAME, "");
zkCVar aas_test("aas_test", "0", CVAR_INTEGER | CVAR_GAME, "");
zkCVar ik_debug("ik_debug", "0", CVAR_BOOL | CVAR_GAME, "show IK debug lines");
zkCVar ik_enable("ik_enable", "1", CVAR_BOOL | CVAR_GAME, "enable IK");
// Unlike si_timeLimit, whose range starts at 0, this one starts at 1, so the limit can be lowered
// to a single frag but not to none.
zkCVar si_fragLimit("si_fragLimit",
                    "10",
                    CVAR_INTEGER | CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                    "frag limit",
                    1.0f,
                    100.0f);
// The word list goes in twice for two tasks: as an argument it tells the cvar which words are its
// values, and as a template argument it lets the completion offer them. CVAR_SERVERINFO puts the
// setting among those a server reports about itself, so players can see the mode before they join.
zkCVar si_gameType("si_gameType",
                   si_gameTypeValues[0],
                   CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                   "game type - singleplayer, deathmatch, or Team DM",
                   si_gameTypeValues,
                   StringListArgCompletion<si_gameTypeValues>);
// With neither a word list nor a range, any text can be held; CompleteMapNameArgs only helps with
// typing it. Whether such a map exists is left to the code that loads it.
zkCVar si_map("si_map",
              "zazozodaz2",
              CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
              "map to be played next on server",
              CompleteMapNameArgs);
zkCVar si_maxPlayers("si_maxPlayers",
                     "8",
                     CVAR_INTEGER | CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                     "max number of players allowed on the server",
                     1.0f,
                     32.0f);
zkCVar si_name("si_name", "Vesk Server", CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE, "name of the server");
// Carries no CVAR_ARCHIVE, while si_name and si_serverURL beside it do, so switching it off is not
// saved and the next run starts from 1 again.
zkCVar si_pure("si_pure",
               "1",
               CVAR_BOOL | CVAR_GAME | CVAR_SERVERINFO,
               "server is pure and does not allow modified data");
zkCVar si_serverURL("si_serverURL",
                    "",
                    CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                    "where to reach the server admins and get information about the server");
zkCVar si_spectators("si_spectators",
                     "1",
                     CVAR_BOOL | CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                     "allow spectators or require all clients to play");
zkCVar si_teamDamage("si_teamDamage",
                     "0",
                     CVAR_BOOL | CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                     "enable team damage");
zkCVar si_timeLimit("si_timeLimit",
                    "10",
                    CVAR_INTEGER | CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                    "time limit in minutes",
                    0.0f,
                    60.0f);
zkCVar si_usePass("si_usePass",
                  "0",
                  CVAR_BOOL | CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE,
                  "enable client password checking");
zkCVar si_warmup("si_warmup", "0", CVAR_BOOL | CVAR_GAME | CVAR_SERVERINFO | CVAR_ARCHIVE, "do pre-game warmup");
// CVAR_USERINFO sends a player's value to the server with the rest of that player's information.
// These settings belong to each player and may differ between clients, the reverse of the si_
// group, where the server's one value counts for the whole game.
zkCVar ui_autoReload("ui_autoReload",
                     "1",
                     CVAR_BOOL | CVAR_GAME | CVAR_USERINFO | CVAR_ARCHIVE,
                     "auto reload weapon");
zkCVar ui_autoSwitch("ui_autoSwitch",
                     "1",
                     CVAR_BOOL | CVAR_GAME | CVAR_USERINFO | CVAR_ARCHIVE,
                     "auto switch weapon");
// A state and not a preference: CVAR_ROM keeps the console from setting it, so the game itself has
// to, and the user info carries it to the server. It is not archived, so a new run does not start
// out chatting.
zkCVar ui_chat("ui_chat", "0", CVAR_BOOL | CVAR_GAME | CVAR_USERINFO | CVAR_CHEAT | CVAR_ROM, "player is chatting");
zkCVar ui_modelNum("ui_modelNum", "0", CVAR_GAME | CVAR_USERINFO | CVAR_ARCHIVE, "player model");
zkCVar ui_name("ui_name", "Vider", CVAR_GAME | CVAR_USERINFO | CVAR_ARCHIVE, "player name");
// Neither this nor ui_spectate is archived: readiness belongs to one session, and a saved Ready
// would count a player in before he had agreed. The word list goes to the completion alone here,
// whereas ui_team passes it as its set of values as well.
zkCVar ui_ready("ui_ready",
                ui_readyValues[0],
                CVAR_GAME | CVAR_USERINFO,
                "player is ready to start playing",
                StringListArgCompletion<ui_readyValues>);
zkCVar ui_showGun("ui_showGun", "1", CVAR_BOOL | CVAR_GAME | CVAR_USERINFO | CVAR_ARCHIVE, "show gun");
zkCVar ui_spectate("ui_spectate",
                   ui_spectateValues[0],
                   CVAR_GAME | CVAR_USERINFO,
                   "play or spectate",
                   StringListArgCompletion<ui_spectateValues>);
// Unlike ui_ready and ui_spectate, this choice is archived, so a player asks for the same team in
// the next run. It is a wish and may not be met, since g_balanceTDM is there to keep the teams
// even.
zkCVar ui_team("ui_team",
               ui_teamValues[0],
               CVAR_GAME | CVAR_USERINFO | CVAR_ARCHIVE,
               "player team",
               ui_teamValues,
               StringListArgCompletion<ui_teamValues>);
zkCVar net_clientPredictGUI("net_clientPredictGUI",
                            "1",
                            CVAR_BOOL | CVAR_GAME,
                            "test guis in networking without prediction");
zkCVar net_serverDlBaseURL("net_serverDlBaseURL",
                           "",
                           CVAR_GAME | CVAR_ARCHIVE,
                           "base URL for the download redirection");
zkCVar net_serverDlTable("net_serverDlTable",
                         "",
                         CVAR_GAME | CVAR_ARCHIVE,
                         "pak names for which download is provided, seperated by ;");
// Mode 1 sends the client to si_serverURL, so that cvar has to be filled in as well. Mode 2 takes
// its settings from the net_serverDl cvars, where net_serverDlTable lists the paks on offer; a pak
// missing from that list is not provided. At the default 0 clients are not redirected, whatever
// the others hold.
zkCVar net_serverDownload("net_serverDownload",
                          "0",
                          CVAR_INTEGER | CVAR_GAME | CVAR_ARCHIVE,
                          "enable server download redirects. 0: off 1: redirect to si_serverURL 2: use "
                          "builtin download. see net_serverDl cvars for configuration");
// Pairs with developer, which would otherwise hold caching back when it is on; 1 here overrides
// that. Like com_precache, it is flagged CVAR_SYSTEM and not CVAR_GAME.
zkCVar sys_forceCache("sys_forceCache",
                      "0",
                      CVAR_BOOL | CVAR_SYSTEM,
                      "force resource caching even when developer is on");
// A position is several numbers in one text, so there is no type flag. The archive flag lets a
// place saved by getpos be reached with putpos after a restart.
zkCVar sys_savedPosition("sys_savedPosition", "", CVAR_GAME | CVAR_ARCHIVE, "saved position used by getpos/putpos");
zkCVar com_precache("com_precache", "1", CVAR_BOOL | CVAR_SYSTEM | CVAR_NOCHEAT, "if on, precaches needed resources");
zkCVar developer("developer", "0", CVAR_BOOL | CVAR_GAME, "");
// Takes the same constant as the version text, so the two dates agree.
zkCVar gamedate("gamedate", BUILD_DATE, CVAR_GAME | CVAR_ROM, "");
// Part of the server info, so a client can tell from it which game a server runs; CVAR_ROM keeps
// the console from giving a server a false one.
zkCVar gamename("gamename", "baseVesk-1", CVAR_GAME | CVAR_SERVERINFO | CVAR_ROM, "");
// Not archived, so a client enters it again in the next run, whereas g_password is kept in the
// server's config.
zkCVar password("password", "", CVAR_GAME | CVAR_NOCHEAT, "client password used when connecting");

// Multiplayer and client prediction settings. The LCP solvers' switch,
// lcp_showFailures, lives in the module's base library.
zkCVar g_mpPlayerRagdollLife("g_mpPlayerRagdollLife", "1500", CVAR_INTEGER | CVAR_GAME, "player ragdoll life");
// While this is 0 ragdolls are not synchronised and each machine simulates its own, so a body may
// come to rest in different poses on different screens. Nothing that decides the game should
// depend on where one lies.
zkCVar g_mpSyncPlayerRagdoll("g_mpSyncPlayerRagdoll", "0", CVAR_BOOL | CVAR_GAME, "whether to sync mp ragdolls");
zkCVar g_spectatorChat("g_spectatorChat",
                       "0",
                       CVAR_BOOL | CVAR_GAME | CVAR_ARCHIVE,
                       "let spectators talk to everyone during game");
zkCVar net_clientLagOMeter("net_clientLagOMeter",
                           "0",
                           CVAR_BOOL | CVAR_GAME | CVAR_NOCHEAT | CVAR_ARCHIVE,
                           "draw prediction graph");
// One second at the default. If a client would need to run 1400 ms ahead of the server, it
// predicts 1000 ms and leaves the other 400 unpredicted.
zkCVar net_clientMaxPrediction("net_clientMaxPrediction",
                               "1000",
                               CVAR_INTEGER | CVAR_SYSTEM | CVAR_NOCHEAT,
                               "maximum number of milliseconds a client can predict ahead of server.");
// The player's own position is smoothed less by default than the other clients are, 0.6 against
// 0.8 in net_clientSmoothing. Both ranges stop at 0.95, short of a full 1.
zkCVar net_clientSelfSmoothing("net_clientSelfSmoothing",
                               "0.6",
                               CVAR_FLOAT | CVAR_GAME,
                               "smooth self position if network causes prediction error.",
                               0.0f,
                               0.95f);
zkCVar net_clientShowSnapshot("net_clientShowSnapshot",
                              "0",
                              CVAR_INTEGER | CVAR_GAME,
                              "",
                              0.0f,
                              3.0f,
                              IntegerRangeArgCompletion<0,
                              3>);
zkCVar net_clientShowSnapshotRadius("net_clientShowSnapshotRadius", "128", CVAR_FLOAT | CVAR_GAME, "");
zkCVar net_clientSmoothing("net_clientSmoothing",
                           "0.8",
                           CVAR_FLOAT | CVAR_GAME,
                           "smooth other clients angles and position.",
                           0.0f,
                           0.95f);

// Returns the shared buffer itself, which stays valid while the module is loaded and must not be
// freed. It needs nothing from the engine and so works before RegisterModuleCVars, but not before
// this file's static objects are built: until then the text is empty.
const char* GameVersionText() { return gameVersionText; }

// Must come after GetGameAPI has been called with a matching version, as that is what fills in
// cvarSystem; until then the pointer is null. The call takes in the module's whole static list, so
// com_forceGenericSIMD and g_printlocations from GameAPI.cpp are covered as well. C++ leaves open
// which source file is initialised first, but that does no harm here, since the list is complete
// by the time the module has loaded.
void RegisterModuleCVars() { zkCVar::RegisterStaticVars(cvarSystem); }
