// The game module's console commands, registered at game start in the
// order of the two tables below (the base game's, then this game's own)
// and removed together at shutdown.

#include <iterator>

#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"
#include "game/GameCommands.h"
#include "game/GameCompletion.h"
#include "game/ai/AI.h"
#include "game/anim/TestModel.h"
#include "game/commands/DebugCommands.h"
#include "game/commands/ListCommands.h"
#include "game/commands/MapSaveCommands.h"
#include "game/commands/PlayerCommands.h"
#include "game/commands/SpawnCommands.h"
#include "game/commands/SpecificCommands.h"
#include "game/commands/TypeInfo.h"
#include "game/commands/ViewNotes.h"
#include "game/gamesys/Class.h"
#include "game/net/NetCommands.h"
#include "game/script/Thread.h"

namespace {

// The game flag does two jobs here: ShutdownConsoleCommands removes commands in bulk by it, and
// IsSafeIn demands it before a GUI may run a command.
constexpr int GAME = CMD_FL_GAME;
// The added cheat bit makes IsSafeIn refuse the command, while the game bit still leaves it to the
// bulk removal. So "say" with GAME may be run from a GUI, and "give" with GAME_CHEAT may not.
constexpr int GAME_CHEAT = CMD_FL_GAME | CMD_FL_CHEAT;
// Without the game bit a command is missed by the bulk removal and is never GUI-safe. Shutdown
// looks for such rows in SPECIFIC_COMMANDS only, so a row with SYSTEM or SYSTEM_CHEAT has to stand
// in that table to be removed by name.
constexpr int SYSTEM = CMD_FL_SYSTEM;
constexpr int SYSTEM_CHEAT = CMD_FL_SYSTEM | CMD_FL_CHEAT;

// One row of a command table, its fields in the order in which Register hands them to AddCommand.
// The rows are filled by position, so a field added or moved here means changing each row of both
// tables.
struct CommandEntry {
    // Points at a string literal, which lives as long as the module. IsSafeIn compares it without
    // regard to case, so two names that differ only in case would count as the same there.
    const char* name;
    cmdFunction_t function;
    // One of the four combinations above. It decides how the command is removed at shutdown and
    // whether a GUI may run it.
    int flags;
    const char* description;
    // Supplies suggestions for the command's arguments; null for a command that offers none.
    argCompletion_t completion;
};

// Lets a name be registered as a command that has no effect. The clientDropWeapon row uses it, so
// typing that name is accepted and nothing happens.
void DoNothing_f(const zkCmdArgs&) {}

// Each row here carries the game flag, which matters because shutdown does not go through this
// table by name. Two names may share one function: "where" and "getviewpos" do the same thing,
// while "addline" and "addarrow" differ because AddDebugLine_f looks at the word it was called by.
// The array takes its size from the rows, so a new row needs no count changed elsewhere.
const CommandEntry BASE_COMMANDS[] = {
    {"listTypeInfo", ListTypeInfo_f, GAME, "list type info", nullptr},
    {"writeGameState", WriteGameState_f, GAME, "write game state", nullptr},
    {"testSaveGame", TestSaveGame_f, GAME_CHEAT, "test a save game for a level", nullptr},
    {"game_memory", zkClass::DisplayInfo_f, GAME, "displays game class info", nullptr},
    {"listClasses", zkClass::ListClasses_f, GAME, "lists game classes", nullptr},
    {"listThreads", zkThread::ListThreads_f, GAME_CHEAT, "lists script threads", nullptr},
    {"listEntities", ListEntities_f, GAME_CHEAT, "lists game entities", nullptr},
    {"listActiveEntities", ListActiveEntities_f, GAME_CHEAT, "lists active game entities", nullptr},
    {"listMonsters", zkAI::List_f, GAME_CHEAT, "lists monsters", nullptr},
    {"entityState", EntityState_f, GAME_CHEAT,
     "prints where entities are and their health, enemy, gravity, weapon, ammo, beam and GUI states",
     CompleteEntityNameArgs},
    {"listSpawnArgs", ListSpawnArgs_f, GAME_CHEAT, "list the spawn args of an entity", CompleteEntityNameArgs},
    {"say", Say_f, GAME, "text chat", nullptr},
    {"sayTeam", SayTeam_f, GAME, "team text chat", nullptr},
    {"addChatLine", AddChatLine_f, GAME, "internal use - core to game chat lines", nullptr},
    {"gameKick", GameKick_f, GAME, "same as kick, but recognizes player names", nullptr},
    {"give", Give_f, GAME_CHEAT, "gives one or more items", nullptr},
    {"centerview", CenterView_f, GAME, "centers the view", nullptr},
    {"god", God_f, GAME_CHEAT, "enables god mode", nullptr},
    {"notarget", Notarget_f, GAME_CHEAT, "disables the player as a target", nullptr},
    {"noclip", Noclip_f, GAME_CHEAT, "disables collision detection for the player", nullptr},
    {"kill", Kill_f, GAME, "kills the player", nullptr},
    {"where", GetViewpos_f, GAME_CHEAT, "prints the current view position", nullptr},
    {"getviewpos", GetViewpos_f, GAME_CHEAT, "prints the current view position", nullptr},
    {"viewpos", Viewpos_f, GAME_CHEAT, "prints the current view position as a setviewpos command", nullptr},
    {"setviewpos", SetViewpos_f, GAME_CHEAT, "sets the current view position", nullptr},
    {"teleport", Teleport_f, GAME_CHEAT, "teleports the player to an entity location", CompleteEntityNameArgs},
    {"spawn", Spawn_f, GAME_CHEAT, "spawns a game entity", CompleteEntityDefNameArgs},
    {"spawnArtificialPlayer", SpawnArtificialPlayer_f, GAME_CHEAT, "spawns an artificial player entity", nullptr},
    {"damage", Damage_f, GAME_CHEAT, "apply damage to an entity", CompleteEntityNameArgs},
    {"killMonsters", KillMonsters_f, GAME_CHEAT, "removes all monsters", nullptr},
    {"killMoveables", KillMoveables_f, GAME_CHEAT, "removes all moveables", nullptr},
    {"killRagdolls", KillRagdolls_f, GAME_CHEAT, "removes all ragdolls", nullptr},
    {"addline", AddDebugLine_f, GAME_CHEAT, "adds a debug line", nullptr},
    {"addarrow", AddDebugLine_f, GAME_CHEAT, "adds a debug arrow", nullptr},
    {"removeline", RemoveDebugLine_f, GAME_CHEAT, "removes a debug line", nullptr},
    {"blinkline", BlinkDebugLine_f, GAME_CHEAT, "blinks a debug line", nullptr},
    {"listLines", ListDebugLines_f, GAME_CHEAT, "lists all debug lines", nullptr},
    {"playerModel", PlayerModel_f, GAME_CHEAT, "sets the given model on the player", CompleteModelDefNameArgs},
    {"testFx", TestFx_f, GAME_CHEAT, "tests an FX system", CompleteFxNameArgs},
    {"testBoneFx", TestBoneFx_f, GAME_CHEAT, "tests an FX system bound to a joint", CompleteFxNameArgs},
    {"testLight", TestLight_f, GAME_CHEAT, "tests a light", nullptr},
    {"testPointLight", TestPointLight_f, GAME_CHEAT, "tests a point light", nullptr},
    {"popLight", PopLight_f, GAME_CHEAT, "removes the last created light", nullptr},
    {"testDeath", TestDeath_f, GAME_CHEAT, "tests death", nullptr},
    {"testSave", TestSave_f, GAME_CHEAT, "writes out a test savegame", nullptr},
    {"testModel", zkTestModel::TestModel_f, GAME_CHEAT, "tests a model", zkTestModel::ArgCompletion_TestModel},
    {"testSkin", zkTestModel::TestSkin_f, GAME_CHEAT, "tests a skin on an existing testModel", CompleteSkinNameArgs},
    {"testShaderParm", zkTestModel::TestShaderParm_f, GAME_CHEAT, "sets a shaderParm on an existing testModel",
     nullptr},
    {"keepTestModel", zkTestModel::KeepTestModel_f, GAME_CHEAT, "keeps the last test model in the game", nullptr},
    {"testAnim", zkTestModel::TestAnim_f, GAME_CHEAT, "tests an animation", zkTestModel::ArgCompletion_TestAnim},
    {"testParticleStopTime", zkTestModel::TestParticleStopTime_f, GAME_CHEAT,
     "tests particle stop time on a test model", nullptr},
    {"nextAnim", zkTestModel::NextAnim_f, GAME_CHEAT, "shows next animation on test model", nullptr},
    {"prevAnim", zkTestModel::PrevAnim_f, GAME_CHEAT, "shows previous animation on test model", nullptr},
    {"nextFrame", zkTestModel::NextFrame_f, GAME_CHEAT, "shows next animation frame on test model", nullptr},
    {"prevFrame", zkTestModel::PrevFrame_f, GAME_CHEAT, "shows previous animation frame on test model", nullptr},
    {"testBlend", zkTestModel::TestBlend_f, GAME_CHEAT, "tests animation blending", nullptr},
    {"reloadScript", ReloadScript_f, GAME_CHEAT, "reloads scripts", nullptr},
    {"script", Script_f, GAME_CHEAT, "executes a line of script", nullptr},
    {"listCollisionModels", ListCollisionModels_f, GAME, "lists collision models", nullptr},
    {"collisionModelInfo", CollisionModelInfo_f, GAME, "shows collision model info", nullptr},
    {"reexportmodels", ReexportModels_f, GAME_CHEAT, "reexports models", CompleteDefFileArgs},
    {"reloadanims", ReloadAnims_f, GAME_CHEAT, "reloads animations", nullptr},
    {"listAnims", ListAnims_f, GAME, "lists all animations", nullptr},
    {"aasStats", AASStats_f, GAME, "shows AAS stats", nullptr},
    {"testDamage", TestDamage_f, GAME_CHEAT, "tests a damage def", CompleteEntityDefNameArgs},
    {"weaponSplat", WeaponSplat_f, GAME_CHEAT, "projects a blood splat on the player weapon", nullptr},
    {"saveSelected", SaveSelected_f, GAME_CHEAT, "saves the selected entity to the .map file", nullptr},
    {"deleteSelected", DeleteSelected_f, GAME_CHEAT, "deletes selected entity", nullptr},
    {"saveMoveables", SaveMoveables_f, GAME_CHEAT, "save all moveables to the .map file", nullptr},
    {"saveRagdolls", SaveRagdolls_f, GAME_CHEAT, "save all ragdoll poses to the .map file", nullptr},
    {"bindRagdoll", BindRagdoll_f, GAME_CHEAT, "binds ragdoll at the current drag position", nullptr},
    {"unbindRagdoll", UnbindRagdoll_f, GAME_CHEAT, "unbinds the selected ragdoll", nullptr},
    {"saveLights", SaveLights_f, GAME_CHEAT, "saves all lights to the .map file", nullptr},
    {"saveParticles", SaveParticles_f, GAME_CHEAT, "", nullptr},
    {"clearLights", ClearLights_f, GAME_CHEAT, "clears all lights", nullptr},
    {"gameError", GameError_f, GAME_CHEAT, "causes a game error", nullptr},
    {"disasmScript", DisasmScript_f, GAME_CHEAT, "disassembles script", nullptr},
    {"recordViewNotes", RecordViewNotes_f, GAME_CHEAT, "record the current view position with notes", nullptr},
    {"showViewNotes", ShowViewNotes_f, GAME_CHEAT,
     "show any view notes for the current map, successive calls will cycle to the next note", nullptr},
    {"closeViewNotes", CloseViewNotes_f, GAME_CHEAT, "close the view showing any notes for this map", nullptr},
    {"exportmodels", ExportModels_f, GAME_CHEAT, "exports models", CompleteDefFileArgs},
    {"eraseViewNote", EraseViewNote_f, GAME_CHEAT, "erase the currently displayed note", nullptr},
    {"clientDropWeapon", DoNothing_f, GAME, "drop current weapon", nullptr},
    {"clientMessageMode", ClientMessageMode_f, GAME, "ingame gui message mode", nullptr},
    {"clientVoiceChat", ClientVoiceChat_f, GAME, "voice chats: clientVoiceChat <sound shader>", nullptr},
    {"clientVoiceChatTeam", ClientVoiceChatTeam_f, GAME, "team voice chats: clientVoiceChat <sound shader>", nullptr},
    {"serverMapRestart", ServerMapRestart_f, GAME, "restart the current game", nullptr},
    {"serverForceReady", ServerForceReady_f, GAME, "force all players ready", nullptr},
    {"serverNextMap", ServerNextMap_f, GAME, "change to the next map", nullptr},
    {"nextGUI", NextGUI_f, GAME_CHEAT, "teleport the player to the next func_static with a gui", nullptr},
    {"testid", TestId_f, GAME_CHEAT, "output the string for the specified id.", nullptr},
    {"playTime", PlayTime_f, GAME, "prints current playtime", nullptr},
};

// This table mixes rows with and without the game flag. The four without it are testtext,
// entitysize, assert and getmapname; ShutdownConsoleCommands finds them by their flags, so another
// such row is picked up there with no further change.
const CommandEntry SPECIFIC_COMMANDS[] = {
    {"testtext", TestText_f, SYSTEM_CHEAT, "fixup in-game text codes", nullptr},
    {"getbinds", GetBinds_f, GAME_CHEAT, "print entities bound to an entity", CompleteEntityNameArgs},
    {"spiritwalkmode", SpiritWalkMode_f, GAME_CHEAT, "spiritwalk sound mode", nullptr},
    {"dialogmode", DialogMode_f, GAME_CHEAT, "dialog sound mode", nullptr},
    {"healthPulse", HealthPulse_f, GAME_CHEAT, "healthpulse", nullptr},
    {"spiritPulse", SpiritPulse_f, GAME_CHEAT, "spiritpulse", nullptr},
    {"entitysize", EntitySize_f, SYSTEM_CHEAT, "print size taken by entities", nullptr},
    {"assert", Assert_f, SYSTEM, "assert so you can use debugger", nullptr},
    {"dict", Dict_f, GAME_CHEAT, "print a dictionary", CompleteEntityDefNameArgs},
    {"trigger", Trigger_f, GAME_CHEAT, "trigger all entities or a class or name", CompleteClassOrEntityNameArgs},
    {"remove", Remove_f, GAME_CHEAT, "remove all entities of a class or name", CompleteClassOrEntityNameArgs},
    {"hide", Hide_f, GAME_CHEAT, "hide all entities of a class or name", CompleteClassOrEntityNameArgs},
    {"show", Show_f, GAME_CHEAT, "show all entities of a class or name", CompleteClassOrEntityNameArgs},
    {"spawnDebrisMass", SpawnDebrisMass_f, GAME_CHEAT, "spawn a debris mass", nullptr},
    {"setPlayerGravity", SetPlayerGravity_f, GAME_CHEAT, "set player gravity", nullptr},
    {"OpenPortal", OpenPortal_f, GAME_CHEAT, "open a portal", nullptr},
    {"ClosePortal", ClosePortal_f, GAME_CHEAT, "close a portal", nullptr},
    {"debug_pointer", DebugPointer_f, GAME_CHEAT, "switch to debugger in pointer mode", nullptr},
    {"debug", Debug_f, GAME_CHEAT, "debug a specific entity", CompleteEntityNameArgs},
    {"putpos", PutPos_f, GAME_CHEAT, "save location", nullptr},
    {"getpos", GetPos_f, GAME_CHEAT, "teleport to saved location", nullptr},
    {"printHandInfo", PrintHandInfo_f, GAME_CHEAT, "print info about hand", nullptr},
    {"dormant", Dormant_f, GAME_CHEAT, "mark entities of a class as NOT neverdormant", CompleteClassNameArgs},
    {"neverdormant", NeverDormant_f, GAME_CHEAT, "mark entities of a class as neverdormant", CompleteClassNameArgs},
    {"spawnabunch", SpawnABunch_f, GAME_CHEAT, "spawn a specified number of entities", nullptr},
    {"getmapname", GetMapName_f, SYSTEM, "print current map name to console", nullptr},
    {"printDDA", PrintDDA_f, GAME_CHEAT, "print dda info", nullptr},
    {"exportDDA", ExportDDA_f, GAME_CHEAT, "export dda info to file", nullptr},
    {"possessPlayer", PossessPlayer_f, GAME_CHEAT, "possess the player", nullptr},
    {"unpossessPlayer", UnpossessPlayer_f, GAME_CHEAT, "unpossess the player", nullptr},
    {"toggleHawkTargets", ToggleHawkTargets_f, GAME_CHEAT, "toggle hawk targets", nullptr},
    {"call", Call_f, GAME_CHEAT, "call a script function from console", nullptr},
    {"setdda", SetDDA_f, GAME_CHEAT, "set dda difficulty to specific value", nullptr},
    {"ai_reactionset", AIReactionSet_f, GAME_CHEAT,
     "sets the target reaction which will be used for ai_reactioncheck", CompleteEntityNameArgs},
    {"ai_reactioncheck", AIReactionCheck_f, GAME_CHEAT, "spawns a creature and forces him to use a specific reaction",
     CompleteEntityDefNameArgs},
    {"toggleShuttle", ToggleShuttle_f, GAME_CHEAT, "magically enter or exit a shuttle", nullptr},
    {"killThis", KillThis_f, GAME_CHEAT, "kill thing that player is pointing at", nullptr},
    {"triggerThis", TriggerThis_f, GAME_CHEAT, "trigger thing that player is pointing at", nullptr},
    {"printThis", PrintThis_f, GAME_CHEAT, "print extra map keys of the thing that player is pointing at", nullptr},
    {"nextaas", NextAAS_f, GAME_CHEAT, "increment aas_test and print out info", nullptr},
    {"giveEnergy", GiveEnergy_f, GAME_CHEAT, "give energy gun energy", nullptr},
    {"checkNodes", CheckNodes_f, GAME_CHEAT, "Check reachability of ai_generic_nodes", nullptr},
};

// Taking the table by reference to an array keeps its length in the type, so the compiler deduces
// the count and the loop can range over the rows. A plain pointer would lose the length.
template <size_t count>
void Register(const CommandEntry (&table)[count]) {
    for (const CommandEntry& entry : table) {
        // Rows are added from first to last, and the name and description go over as the table's
        // own pointers, not as copies made here. The command system must already exist, as the
        // pointer is used without a test.
        cmdSystem->AddCommand(entry.name, entry.function, entry.flags, entry.description, entry.completion);
    }
}

}  // namespace

// Registers only the first table. InitSpecificConsoleCommands has to be called as well for the
// second, and IsGuiSafeGameCommand consults both tables whether or not either has been registered.
void InitConsoleCommands() { Register(BASE_COMMANDS); }

void InitSpecificConsoleCommands() { Register(SPECIFIC_COMMANDS); }

namespace {
// Looks a name up in one table and tells whether a GUI may run it. The first row with the name
// decides, and the search ends there. It takes a pointer and a count, so one function serves
// tables of different lengths.
bool IsSafeIn(const CommandEntry* table, size_t count, const char* name) {
    for (size_t i = 0; i < count; i++) {
        // The comparison ignores case, so "SAYTEAM" finds the sayTeam row and gets the same answer
        // as the exact spelling.
        if (zkStr::CompareNoCase(table[i].name, name) == 0) {
            // Two conditions must hold: the game bit is set, and neither the cheat bit nor the
            // tool bit is. "kill" (GAME) passes, "god" (GAME_CHEAT) fails on the second condition,
            // and "getmapname" (SYSTEM) fails on the first.
            return (table[i].flags & CMD_FL_GAME) != 0 && (table[i].flags & (CMD_FL_CHEAT | CMD_FL_TOOL)) == 0;
        }
    }
    // A name that is not in the table counts as not safe, so a command has to be listed with the
    // right flags before a GUI may run it.
    return false;
}
}  // namespace

// Answers from the static tables and not from the command system, so a command registered
// elsewhere gets false, even if it carries the game flag.
bool IsGuiSafeGameCommand(const char* name) {
    // False from the first table can mean either "not there" or "there but not allowed", and both
    // lead on to the second table. The answer stays right because no name stands in both; a cheat
    // row repeated in the second table with plain GAME would become allowed.
    return IsSafeIn(BASE_COMMANDS, std::size(BASE_COMMANDS), name) ||
           IsSafeIn(SPECIFIC_COMMANDS, std::size(SPECIFIC_COMMANDS), name);
}

// Takes the commands away first and clears the state behind them afterwards, so that no console
// command can refill what has just been reset.
void ShutdownConsoleCommands() {
    // This goes by the flag and not by the tables, so it covers the whole of BASE_COMMANDS and the
    // greater part of SPECIFIC_COMMANDS in one call.
    cmdSystem->RemoveFlaggedCommands(CMD_FL_GAME);
    // The commands without the game flag are not covered by the flagged
    // removal; left registered, they would call into the unloaded module.
    for (const CommandEntry& entry : SPECIFIC_COMMANDS) {
        // Rows that do have the game flag went with the call above, so only the remainder are
        // removed by name. Of the present rows, getmapname is one that gets here and getbinds is
        // one that does not.
        if ((entry.flags & CMD_FL_GAME) == 0) {
            cmdSystem->RemoveCommand(entry.name);
        }
    }
    // The view notes and the debug commands keep state of their own between calls, which removing
    // the commands does not touch.
    ShutdownViewNotes();
    ResetDebugCommands();
}
