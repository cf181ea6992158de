#include "game/commands/ListCommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "baselib/containers/List.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "collision/AASFile.h"
#include "collision/CollisionModel.h"
#include "framework/Common.h"
#include "game/GameCVars.h"
#include "game/GameCommands.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "game/ai/AASLocal.h"
#include "game/anim/AnimManager.h"
#include "game/anim/Animator.h"
#include "game/props/BrittleFracture.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/weapons/Weapon.h"
#include "game/world/WorldSpawn.h"
#include "renderer/RenderWorldRecords.h"
#include "sound/SoundEmitter.h"
#include "game/ai/AI.h"
#include "ui/UserInterface.h"

namespace {

constexpr int FIXUP_BUFFER_SIZE = 1024;
constexpr int PRINT_PIECE_BYTES = 1000;

void PrintListHeader() {
    gameLocal.Printf("%-4s  %-20s %-20s %s\n", " Num", "EntityDef", "Class", "Name");
    gameLocal.Printf("--------------------------------------------------------------------\n");
}

constexpr int LANGUAGE_TEXT_ARGUMENTS = 3;

// A language text shown with its three arguments "<nothing>". The text comes
// from a file, so it is never used as a format: only its plain "%s" places
// (at most three) are filled, and a text with any other conversion stays as it is.
zkStr FillLanguageText(const char* text) {
    zkStr out;
    int filled = 0;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        if (c[1] != 's' || filled == LANGUAGE_TEXT_ARGUMENTS) {
            return zkStr(text);
        }
        out += "<nothing>";
        filled++;
        c++;
    }
    return out;
}

// The text in double quotes, its quotes, backslashes and line ends escaped so that a state value stays on the line.
void AppendQuoted(zkStr& line, const char* text) {
    line += '"';
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '"' || *c == '\\') {
            line += '\\';
            line += *c;
        } else if (*c == '\n') {
            line += "\\n";
        } else {
            line += *c;
        }
    }
    line += '"';
}

// The GUI as " <label>" and its state variables, "name"="value", in the state's order.
void AppendGuiState(zkStr& line, const char* label, const zkUserInterface& gui) {
    line += ' ';
    line += label;
    const zkDict& state = gui.State();
    for (int pair = 0; pair < state.GetNumPairs(); pair++) {
        line += ' ';
        AppendQuoted(line, state.GetPair(pair)->GetKey());
        line += '=';
        AppendQuoted(line, state.GetPair(pair)->GetValue());
    }
}

// Each GUI of the entity as " gui<number>" and its state: what the GUI shows and what its console wrote into it.
// A player whose scoreboard is up adds it as " scoreboard": the rows the match shows him.
void AppendGuiStates(zkStr& line, const zkEntity& ent) {
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        if (const zkUserInterface* gui = ent.renderEntity.gui[i]; gui != nullptr) {
            zkStr label;
            zkStr::FormatTo(label, "gui%d", i + 1);
            AppendGuiState(line, label.c_str(), *gui);
        }
    }
    const zkUserInterface* scoreboard = multiplayerGuis.scoreboardGui;
    if (gameLocal.isMultiplayer && scoreboard != nullptr && ent.IsType(zkPlayer::Type) &&
        ent.entityNumber < MP_MAX_CLIENTS && gameLocal.multiplayerGame.clientStates[ent.entityNumber].scoreboardShown) {
        AppendGuiState(line, "scoreboard", *scoreboard);
    }
}

// A pane's shards: how many are left and how many still hang in it, and of those that dropped the heights of the
// lowest and the highest and the fade of the least faded, so that their fall and fade can be followed.
void AppendShards(zkStr& line, const zkBrittleFracture& pane) {
    int attached = 0;
    int dropped = 0;
    float low = 0.0f;
    float top = 0.0f;
    float fade = 0.0f;
    for (int i = 0; i < pane.GetNumShards(); i++) {
        const fractureShard_t& shard = pane.GetShard(i);
        if (shard.dropTime == -1) {
            attached++;
            continue;
        }
        const float height = shard.physics.GetOrigin().z;
        low = dropped == 0 ? height : std::min(low, height);
        top = dropped == 0 ? height : std::max(top, height);
        fade = std::max(fade, zkBrittleFracture::ShardFade(shard, gameLocal.time));
        dropped++;
    }
    zkStr shards;
    zkStr::FormatTo(shards, " shards %d attached %d", pane.GetNumShards(), attached);
    line += shards;
    if (dropped > 0) {
        zkStr falling;
        zkStr::FormatTo(falling, " dropped (%.1f %.1f) fade %.2f", low, top, fade);
        line += falling;
    }
}

// The animation the entity's animator plays on channel 0, as " anim <name>": what a hand or an animated prop shows
// now. Nothing without an animator or an animation there.
void AppendCurrentAnim(zkStr& line, zkEntity& ent) {
    zkAnimator* animator = ent.GetAnimator();
    const zkAnimBlend* current = animator != nullptr ? animator->CurrentAnim(0) : nullptr;
    const char* name = current != nullptr && current->AnimNum() != 0 ? current->AnimName() : "";
    if (name[0] != '\0') {
        line += zkStr(" anim ") + name;
    }
}

// The animation a monster's torso plays, as " torso <name>", while it plays (a cycle always does); nothing once it
// has run out or without one, when the monster's script poses it another way.
void AppendTorsoAnim(zkStr& line, zkEntity& ent) {
    zkAnimator* animator = ent.GetAnimator();
    const zkAnimBlend* current = animator != nullptr ? animator->CurrentAnim(ANIMCHANNEL_TORSO) : nullptr;
    if (current == nullptr || current->AnimNum() == 0) {
        return;
    }
    const int end = current->GetEndTime();
    if (end < 0 || gameLocal.time < end) {
        line += zkStr(" torso ") + current->AnimName();
    }
}

// Prints the line in pieces each under the game's print buffer, then its line end: a line with GUI states is longer
// than one print holds.
void PrintLine(const zkStr& line) {
    char piece[PRINT_PIECE_BYTES + 1];
    for (int at = 0; at < line.Length(); at += PRINT_PIECE_BYTES) {
        const int length = std::min(PRINT_PIECE_BYTES, line.Length() - at);
        std::memcpy(piece, line.c_str() + at, static_cast<size_t>(length));
        piece[length] = '\0';
        gameLocal.Printf("%s", piece);
    }
    gameLocal.Printf("\n");
}

// A beam's switch and the point its beams reach.
void AppendBeamState(zkStr& line, wqBeamSystem& beam) {
    zkStr state;
    zkStr::FormatTo(state, " beam %s target (%s)", beam.IsActivated() ? "on" : "off",
                    beam.GetTargetLocation().ToString(1));
    line += state;
}

}  // namespace

void ListEntitiesMatching(const char* filter) {
    PrintListHeader();
    int count = 0;
    int size = 0;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || (filter[0] != '\0' && !zkStr::MatchWildcard(filter, ent->GetName(), true))) {
            continue;
        }
        gameLocal.Printf("%4i: %-20s %-20s %s\n", i, ent->GetEntityDefName(), ent->GetClassname(), ent->GetName());
        size += ent->spawnArgs.GetMemoryUsed();
        count++;
    }
    gameLocal.Printf("...%d entities\n...%d bytes of spawnargs\n", count, size);
}

void ListEntities_f(const zkCmdArgs& args) {
    zkStr filter;
    for (const char* c = args.Args(); *c != '\0'; c++) {
        if (*c != ' ') {
            filter += *c;
        }
    }
    ListEntitiesMatching(filter.c_str());
}

namespace {

// A portal's state, the entity it looks through and whether its picture has that view to draw.
void AppendPortalState(zkStr& line, const wqPortal& portal) {
    static const char* const STATES[] = {"opening", "open", "closing", "closed"};
    const int state = portal.GetPortalState();
    const zkEntity* camera = portal.GetPartner();
    line += zkStr(" portal ") + (state >= 0 && state < 4 ? STATES[state] : "unknown") + " camera " +
            (camera != nullptr ? camera->GetName() : "none");
    if (portal.renderEntity.remoteCameraView != nullptr) {
        line += " remote view";
    }
}

}  // namespace

// Where each entity of a matching name is, whether it is hidden, and what it has left: its origin and health; a
// monster's enemy, behaviour state and torso animation besides, a player's weapon slot and ammunition, a vehicle's
// power, a portal's state, camera target and remote view, a dock's shader parameters 4 to 6 (when it last switched,
// whether it holds a vehicle or fades, whether it is free), a pane's shards, and the state variables of an entity's
// GUIs (what a console shows and was told), so that play can be followed from the console. The game time closes the
// list: the server's frames run by its own clock, so the time is what tells how far play went between two lists. Any
// other entity with an animator names the animation it plays.
void EntityState_f(const zkCmdArgs& args) {
    const char* filter = args.Argc() > 1 ? args.Argv(1) : "*";
    int count = 0;
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !zkStr::MatchWildcard(filter, ent->GetName(), true)) {
            continue;
        }
        zkStr line;
        zkStr::FormatTo(line, "%s: %s origin (%s) health %d", ent->GetName(), ent->GetClassname(),
                        ent->GetPhysics()->GetOrigin().ToString(1), ent->health);
        // On a network client an entity the server's snapshots leave out is hidden too.
        if (ent->IsHidden() || ent->entityFlags.networkHidden) {
            line += " hidden";
        }
        if (ent->IsType(zkAI::Type)) {
            const auto* ai = static_cast<const zkAI*>(ent);
            const zkEntity* enemy = ai->GetEnemy();
            const zkScriptFunction* state = ai->CurrentState();
            line += zkStr(" enemy ") + (enemy != nullptr ? enemy->GetName() : "none") + " state " +
                    (state != nullptr ? state->name.c_str() : "none");
            AppendTorsoAnim(line, *ent);
        } else if (ent->IsType(zkPlayer::Type)) {
            const auto* player = static_cast<const zkPlayer*>(ent);
            zkStr weapon;
            zkStr::FormatTo(weapon, " gravity (%s) weapon %d ammo", ent->GetPhysics()->GetGravity().ToString(1),
                            player->currentWeapon);
            line += weapon;
            for (int type = 1; type < zkInventory::MAX_AMMO_TYPES; type++) {
                if (player->inventory.ammo[type] != 0) {
                    const char* name = zkWeapon::GetAmmoNameForNum(type);
                    zkStr ammo;
                    if (name != nullptr) {
                        zkStr::FormatTo(ammo, " %s=%d", name, player->inventory.ammo[type]);
                    } else {
                        zkStr::FormatTo(ammo, " %d=%d", type, player->inventory.ammo[type]);
                    }
                    line += ammo;
                }
            }
        } else if (ent->IsType(wqVehicle::Type)) {
            zkStr power;
            zkStr::FormatTo(power, " power %d", static_cast<const wqVehicle*>(ent)->GetPower());
            line += power;
        } else if (ent->IsType(zkBrittleFracture::Type)) {
            AppendShards(line, *static_cast<const zkBrittleFracture*>(ent));
        } else if (ent->IsType(wqPortal::Type)) {
            AppendPortalState(line, *static_cast<const wqPortal*>(ent));
        } else if (ent->IsType(wqBeamSystem::Type)) {
            AppendBeamState(line, *static_cast<wqBeamSystem*>(ent));
        } else if (ent->IsType(wqDock::Type)) {
            const float* parms = ent->renderEntity.materialParms;
            zkStr shown;
            zkStr::FormatTo(shown, " parms (%g %g %g)", parms[4], parms[5], parms[6]);
            line += shown;
        } else {
            AppendCurrentAnim(line, *ent);
        }
        AppendGuiStates(line, *ent);
        PrintLine(line);
        count++;
    }
    gameLocal.Printf("...%d entities at game time %d\n", count, gameLocal.time);
}

void ListActiveEntities_f(const zkCmdArgs&) {
    PrintListHeader();
    int count = 0;
    for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
        const char dormant = ent->entityFlags.isDormant ? '-' : ' ';
        gameLocal.Printf("%4i:%c%-20s %-20s %s\n", ent->entityNumber, dormant, ent->GetEntityDefName(),
                         ent->GetClassname(), ent->GetName());
        count++;
    }
    gameLocal.Printf("...%d active entities\n", count);
}

void ListSpawnArgs_f(const zkCmdArgs& args) {
    const zkEntity* ent = gameLocal.FindEntity(args.Argv(1));
    if (ent == nullptr) {
        gameLocal.Printf("entity not found\n");
        return;
    }
    for (int i = 0; i < ent->spawnArgs.GetNumPairs(); i++) {
        const zkDictPair* pair = ent->spawnArgs.GetPair(i);
        gameLocal.Printf("\"%s\"  ^7\"%s\"\n", pair->GetKey(), pair->GetValue());
    }
}

void ListAnims_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        animManager.ListAnims();
        int size = 0;
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (const zkAnimator* animator = ent->GetAnimator(); animator != nullptr) {
                size += static_cast<int>(animator->Allocated());
                count++;
            }
        }
        gameLocal.Printf("%d memory used in %d entity animators\n", size, count);
        return;
    }
    const zkDict* dict = gameLocal.FindEntityDefDict(args.Argv(1), false);
    if (dict == nullptr) {
        gameLocal.Printf("Entitydef '%s' not found\n", args.Argv(1));
        return;
    }
    zkAnimator animator;
    animator.SetModel(dict->GetString("model"));
    gameLocal.Printf("----------------\n");
    for (int i = 0; i < animator.NumAnims(); i++) {
        gameLocal.Printf("%s\n", animator.AnimFullName(i));
    }
    gameLocal.Printf("%d anims\n", animator.NumAnims());
}

void ListCollisionModels_f(const zkCmdArgs&) {
    if (gameLocal.CheatsOk(true)) {
        collisionModelManager->PrintModelMemory();
    }
}

void CollisionModelInfo_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: collisionModelInfo <modelNum>\n"
                         "use 'all' instead of the model number for accumulated info\n");
        return;
    }
    collisionModelManager->ListModels(zkStr::CompareNoCase(args.Argv(1), "all") == 0 ? -1 : std::atoi(args.Argv(1)));
}

void AASStats_f(const zkCmdArgs&) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    const int num = aas_test.GetInteger();
    if (const zkAAS* aas = gameLocal.GetAAS(num); aas != nullptr) {
        aas->PrintStats();
    } else {
        gameLocal.Printf("No aas #%d loaded\n", num);
    }
}

void NextAAS_f(const zkCmdArgs&) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    const int count = gameLocal.NumNavigationAreas();
    int candidate = aas_test.GetInteger() + 1;
    bool found = false;
    for (int tries = 0; tries <= count; tries++) {
        if (gameLocal.GetAAS(candidate) != nullptr) {
            found = true;
            break;
        }
        candidate = candidate < count ? candidate + 1 : 0;
    }
    if (!found) {
        gameLocal.Printf("No aas found for any monsters\n");
        return;
    }
    aas_test.SetInteger(candidate);
    const int num = aas_test.GetInteger();
    const zkAAS* aas = gameLocal.GetAAS(num);
    if (num > count) {
        gameLocal.Printf("Unable to find aas for #%i\n", num);
    } else if (aas == nullptr) {
        gameLocal.Printf("No aas #%d loaded\n", num);
    } else if (const char* name = static_cast<const zkAASLocal*>(aas)->GetFileName(); name[0] != '\0') {
        gameLocal.Printf("Testing aas #%i: %s\n", num, name);
    }
}

void CheckNodes_f(const zkCmdArgs&) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    const zkAAS* aas = gameLocal.GetAAS(0);
    if (aas == nullptr) {
        gameLocal.Printf("No aas48 found on this map\n");
        return;
    }
    gameLocal.Printf("Checking cover node placement...\n");
    bool any = false;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->spawnArgs.GetInt("ainode") == 0) {
            continue;
        }
        any = true;
        const int area = WalkableAreaNearPoint(*aas, ent->GetPhysics()->GetOrigin());
        common->Printf(area != 0 ? "    %s: ^2 REACHABLE\n" : "    %s: ^1NOT REACHABLE\n", ent->GetName());
    }
    if (!any) {
        gameLocal.Printf("    None found.\n");
    }
}

void GetBinds_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: getbinds <entityname>\n");
        return;
    }
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    const zkEntity* master = gameLocal.FindEntity(args.Argv(1));
    if (master == nullptr) {
        return;
    }
    int count = 0;
    for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && ent->GetBindMaster() == master) {
            gameLocal.Printf("  %s bound (%s)\n", ent->GetName(), ent->GetClassname());
            count++;
        }
    }
    gameLocal.Printf("%d entities bound to %s\n", count, args.Argv(1));
}

void Dict_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: Dict <classname> [key]\n");
        return;
    }
    const zkDict* dict = gameLocal.FindEntityDefDict(args.Argv(1), false);
    if (dict == nullptr) {
        gameLocal.Printf("Unknown entity definition: %s\n", args.Argv(1));
        return;
    }
    if (args.Argc() == 3) {
        if (const zkDictPair* pair = dict->FindKey(args.Argv(2)); pair != nullptr) {
            gameLocal.Printf("  %30s %s\n", pair->GetKey(), pair->GetValue());
        }
        return;
    }
    for (int i = 0; i < dict->GetNumPairs(); i++) {
        const zkDictPair* pair = dict->GetPair(i);
        gameLocal.Printf("  %30s %s\n", pair->GetKey(), pair->GetValue());
    }
}

void PrintThis_f(const zkCmdArgs& args) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || player->GetWeaponEntity() == nullptr || !gameLocal.CheatsOk(true)) {
        return;
    }
    zkEntity* target = AimedEntity(player);
    if (target == nullptr) {
        const int number = std::atoi(args.Argv(1));
        if (number >= 0 && number < gameLocal.entitySlotsUsed && gameLocal.entities[number] != nullptr) {
            TriggerEntity(gameLocal.entities[number], player);
        }
        return;
    }
    if (target->IsType(zkWorldspawn::Type)) {
        return;
    }
    if (const zkMapFile* map = gameLocal.GetLevelMap(); map != nullptr) {
        if (const zkMapEntity* mapEnt = map->FindEntity(target->GetName()); mapEnt != nullptr) {
            gameLocal.Printf("[%s]\n", target->GetName());
            for (int i = 0; i < mapEnt->epairs.GetNumPairs(); i++) {
                const zkDictPair* pair = mapEnt->epairs.GetPair(i);
                gameLocal.Printf("  \"%s\" \"%s\"\n", pair->GetKey(), pair->GetValue());
            }
        } else {
            gameLocal.Printf("  No non-default map keys.\n");
        }
    }
    if (target->IsType(wqMonsterAI::Type)) {
        static_cast<wqMonsterAI*>(target)->PrintDebugInfo();
    }
}

void EntitySize_f(const zkCmdArgs&) {
    gameLocal.Printf("Sizeof(zkDict):\t\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkDict)));
    gameLocal.Printf("Sizeof(zkList):\t\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkList<int>)));
    gameLocal.Printf("Sizeof(zkMat3):\t\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkMat3)));
    gameLocal.Printf("Sizeof(zkVec3):\t\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkVec3)));
    gameLocal.Printf("Sizeof(renderEntity_t):\t\t\t\t\t%d\n", static_cast<int>(sizeof(renderEntity_t)));
    gameLocal.Printf("Sizeof(refSound_t):\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(refSound_t)));
    gameLocal.Printf("Sizeof(zkAnimator):\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkAnimator)));
    gameLocal.Printf("Sizeof(zkClass):\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkClass)));
    gameLocal.Printf("sizeof(zkEntity):\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkEntity)));
    gameLocal.Printf("Sizeof(zkAI):\t\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(zkAI)));
    gameLocal.Printf("Sizeof(wqPlayer):\t\t\t\t\t\t%d\n", static_cast<int>(sizeof(wqPlayer)));
    gameLocal.Printf("Number entities:  %d\n", gameLocal.entitySlotsUsed);
    gameLocal.Printf("sizeof(zkEntity): %d\n", static_cast<int>(sizeof(zkEntity)));
    gameLocal.Printf("Total mem cost:   %d\n", gameLocal.entitySlotsUsed * static_cast<int>(sizeof(zkEntity)));
}

void GetMapName_f(const zkCmdArgs&) { gameLocal.Printf("%s\n", gameLocal.GetMapName().c_str()); }

void PlayTime_f(const zkCmdArgs&) {
    const unsigned int seconds = static_cast<unsigned int>(gameLocal.GetPlayTimeMs() * 0.001f);
    common->Printf("%u:%.2u:%.2u\n", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

void TestId_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        common->Printf("usage: testid <string id>\n");
        return;
    }
    zkStr id;
    for (int i = 1; i < args.Argc(); i++) {
        id += args.Argv(i);
    }
    if (zkStr::CompareN(id.c_str(), zkLangDict::ID_PREFIX, zkLangDict::ID_PREFIX_LENGTH) != 0) {
        id = zkStr(zkLangDict::ID_PREFIX) + id;
    }
    gameLocal.multiplayerGame.AddChatLine(FillLanguageText(common->GetLanguageDict().GetString(id.c_str())).c_str());
}

void TestText_f(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: testtext <text>\n");
        return;
    }
    char fixed[FIXUP_BUFFER_SIZE];
    common->FixupTextCodes(args.Argv(1), fixed, sizeof(fixed));
    gameLocal.Printf("%s\n", fixed);
}
