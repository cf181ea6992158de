/*
 * Ties console command names to handler functions and supplies the entity listing itself. Start-up
 * adds the network commands first, then the class and entity listings. A typed listEntities line
 * passes through a small handler that turns its arguments into one pattern, which the listing
 * tests against the entity slots.
 */
#include "game/GameCommands.h"

#include "baselib/text/CmdArgs.h"
#include "framework/CmdSystem.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/net/NetCommands.h"
#include "game/standins/Entity.h"

namespace {

constexpr int GAME_CHEAT_FLAGS = CMD_FL_GAME | CMD_FL_CHEAT;

void ListEntities_f(const zkCmdArgs& args) {
    zkStr filter;
    // Spaces are dropped so that split arguments form one pattern: "light _1" becomes "light_1".
    for (const char* c = args.Args(); *c != '\0'; c++) {
        if (*c != ' ') {
            filter += *c;
        }
    }
    ListEntitiesMatching(filter.c_str());
}

}  // namespace

void ListEntitiesMatching(const char* filter) {
    gameLocal.Printf("%-4s  %-20s %-20s %s\n", " Num", "EntityDef", "Class", "Name");
    gameLocal.Printf("--------------------------------------------------------------------\n");
    int count = 0;
    int size = 0;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || (filter[0] != '\0' && !zkStr::MatchWildcard(filter, ent->GetName(), true))) {
            continue;
        }
        gameLocal.Printf("%4i: %-20s %-20s %s\n", i, ent->GetEntityDefName(), ent->GetClassname(), ent->GetName());
        // Only entities that passed the filter add to the totals.
        size += ent->spawnArgs.GetMemoryUsed();
        count++;
    }
    gameLocal.Printf("...%d entities\n...%d bytes of spawnargs\n", count, size);
}

void InitConsoleCommands() {
    InitNetworkConsoleCommands();
    cmdSystem->AddCommand("game_memory", zkClass::DisplayInfo_f, CMD_FL_GAME, "displays game class info");
    cmdSystem->AddCommand("listClasses", zkClass::ListClasses_f, CMD_FL_GAME, "lists game classes");
    cmdSystem->AddCommand("listEntities", ListEntities_f, GAME_CHEAT_FLAGS, "lists game entities");
}

void InitSpecificConsoleCommands() {}

// One call is enough because each command added above carries CMD_FL_GAME, listEntities through
// GAME_CHEAT_FLAGS.
void ShutdownConsoleCommands() { cmdSystem->RemoveFlaggedCommands(CMD_FL_GAME); }
