/*
 * Spawns entities near the player and damages, removes, hides, shows, triggers or marks existing
 * ones. Most handlers pass a guard for the local player and the cheat rule, then find their
 * targets in one of three ways: a walk of spawnedList by type, a scan of the entity slots by name
 * or class through ForNameOrClass, or the entity the weapon aims at through AimedEntity. Removal
 * goes through PostRemove, and the list walks need the entity to stay linked after that call. The
 * spawning commands build a dictionary of keys, let typed pairs override the defaults and hand it
 * to the game.
 */
#include "game/commands/SpawnCommands.h"

#include <cstdlib>

#include "baselib/text/CmdArgs.h"
#include "game/GameLocal.h"
#include "game/commands/CommandSupport.h"
#include "game/actors/AFEntity.h"
#include "game/specific/player/Player.h"
#include "game/specific/reactions/AIInspector.h"
#include "game/gamesys/Utils.h"
#include "game/world/WorldSpawn.h"
#include "game/ai/AI.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/weapons/Weapon.h"
#include "game/props/Moveable.h"

// Carries one entity argument, the activator, which is why senders cast the player to zkEntity*.
// The extern declaration in the header gives this const object external linkage, so other files
// can use it.
const zkEventDef EV_Activate("activate", "e");

namespace {

constexpr float SPAWN_DISTANCE = 180.0f;
constexpr float BUNCH_DISTANCE = 80.0f;
constexpr float BUNCH_YAW_SPREAD = 10.0f;
constexpr float BUNCH_MIN_HEIGHT = 10.0f;
constexpr float BUNCH_HEIGHT_RANGE = 50.0f;
constexpr float BUNCH_MAX_SPEED = 150.0f;
constexpr float KILL_SCALE = 9999.0f;

// The player is tested first, so CheatsOk is not consulted when there is none. Passing false drops
// the demand for a living player, which lets the spawn and kill commands work while the player is
// dead.
zkPlayer* GuardedPlayer(bool requireAlive) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || !gameLocal.CheatsOk(requireAlive)) {
        return nullptr;
    }
    return player;
}

// The command's arguments serve as a list of names to keep: "killmoveables crate_1 crate_2" leaves
// those two in place. Without arguments nothing is spared.
bool IsSpared(const zkEntity* ent, const zkCmdArgs& args) {
    for (int i = 1; i < args.Argc(); i++) {
        if (ent->name == args.Argv(i)) {
            return true;
        }
    }
    return false;
}

void RemoveAllOfType(const zkTypeRecord& type, const zkCmdArgs& args) {
    // The step to the next entity reads ent->spawnedNode after PostRemove, so the entity must
    // still exist and be linked at that point. Deleting it on the spot would break the walk.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(type) && !IsSpared(ent, args)) {
            PostRemove(ent);
        }
    }
}

// Runs the action on every slot whose entity is named or classed as the argument; returns the count.
template <class Action>
int ForNameOrClass(const char* target, Action action) {
    // An entity whose name and class both match is acted on and counted once. Empty slots are
    // skipped.
    int count = 0;
    for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && (zkStr::CompareNoCase(ent->GetName(), target) == 0 ||
                               zkStr::CompareNoCase(ent->GetClassname(), target) == 0)) {
            action(ent);
            count++;
        }
    }
    return count;
}

// remove, hide and show: usage, guards, then the action and its report.
template <class Action>
void ChangeByNameOrClass(const zkCmdArgs& args, const char* command, const char* done, Action action) {
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: %s <entityclass/entityname>\n", command);
        return;
    }
    if (GuardedPlayer(true) == nullptr) {
        return;
    }
    const int count = ForNameOrClass(args.Argv(1), action);
    // The report is printed even for a count of 0. Three matches for "remove light" print "3 light
    // entities removed".
    gameLocal.Printf("%d %s entities %s\n", count, args.Argv(1), done);
}

void MarkNeverDormant(const zkCmdArgs& args, bool neverDormant) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() != 2) {
        gameLocal.Printf(neverDormant ? "Usage: undormant <classname>\n" : "Usage: dormant <classname>\n");
        return;
    }
    const zkTypeRecord* type = zkClass::GetClass(args.Argv(1));
    // A type is accepted only if its class name equals the argument exactly, letter case included,
    // whatever GetClass itself tolerates.
    if (type == nullptr || zkStr::Compare(type->classname, args.Argv(1)) != 0) {
        gameLocal.Printf("class not found, make sure capitalization is correct\n");
        return;
    }
    int count = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(*type)) {
            ent->entityFlags.neverDormant = neverDormant;
            count++;
        }
    }
    gameLocal.Printf(neverDormant ? "%d %s entities marked neverdormant\n" : "%d %s entities unmarked neverdormant\n",
                     count, args.Argv(1));
}

}  // namespace

void TriggerEntity(zkEntity* ent, zkPlayer* player) {
    ent->Signal(zkEntity::SIGNAL_ACTIVATED);
    // ProcessEvent is used here so that the activation comes before TriggerGuis; TriggerThis_f
    // posts the same event instead.
    ent->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(player));
    ent->TriggerGuis();
}

zkEntity* AimedEntity(zkPlayer* player) {
    const zkEntity* weapon = player->GetWeaponEntity();
    // The cast below holds only for wqWeapon, so another kind of weapon is treated as having no
    // target.
    if (weapon == nullptr || !weapon->IsType(wqWeapon::Type)) {
        return nullptr;
    }
    return static_cast<const wqWeapon*>(weapon)->GetAimedEntity();
}

void Spawn_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(false);
    if (player == nullptr) {
        return;
    }
    // Argc counts the command itself, so a valid call has an even number: "spawn crate" is 2 and
    // "spawn crate skin red" is 4. A bare "spawn" is 1, and a key without its value gives 3; both
    // print the usage.
    if ((args.Argc() & 1) != 0) {
        gameLocal.Printf("usage: spawn classname [key/value pairs]\n");
        return;
    }
    const float yaw = player->viewAngles.yaw;
    zkDict dict;
    dict.Set("classname", args.Argv(1));
    // Turned half round so that the entity faces the player: a view yaw of 90 gives 270.
    dict.Set("angle", FormatTemp("%f", yaw + 180.0f));
    // Uses the yaw alone, so looking up or down changes neither the distance nor the height. The
    // entity starts one unit above the player's origin.
    const zkVec3 origin = player->GetPhysics()->GetOrigin() + YawForward(yaw) * SPAWN_DISTANCE + zkVec3(0, 0, 1);
    dict.Set("origin", origin.ToString());
    // Applied after the defaults, so a typed "angle" or "origin" replaces the computed one.
    for (int i = 2; i < args.Argc() - 1; i += 2) {
        dict.Set(args.Argv(i), args.Argv(i + 1));
    }
    // Must be in place before the spawn call and lasts until the function returns.
    const zkScopedLevelLoad levelLoad;
    gameLocal.SpawnEntityDef(dict);
}

void SpawnABunch_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(false);
    if (player == nullptr) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: spawn classname <NumberToSpawn> [<key/value pairs>]\n");
        return;
    }
    // Text that is not a number converts to 0, and the loop then spawns nothing.
    const int count = std::atoi(args.Argv(2));
    const bool movable = zkStr::CompareNoCaseN(args.Argv(1), "movable_", 8) == 0;
    zkDict dict;
    dict.Set("classname", args.Argv(1));
    for (int n = 0; n < count; n++) {
        // Drawn anew for each entity, so the bunch is spread out around the view direction instead
        // of being stacked in one spot.
        const float yaw = player->viewAngles.yaw + gameLocal.RandomCentred() * BUNCH_YAW_SPREAD;
        dict.Set("angle", FormatTemp("%f", yaw + 180.0f));
        // A random fraction of 0.5 gives 0.5 * 50 + 10 = 35 units above the player's origin.
        const float height = gameLocal.RandomFraction() * BUNCH_HEIGHT_RANGE + BUNCH_MIN_HEIGHT;
        const zkVec3 forward = YawForward(yaw);
        const zkVec3 origin = player->GetPhysics()->GetOrigin() + forward * BUNCH_DISTANCE + zkVec3(0, 0, height);
        dict.Set("origin", origin.ToString());
        // Pairs begin at index 3, after the class and the count, and a last key without a value is
        // ignored. They are set again on every pass because the dictionary is reused and "angle"
        // and "origin" have just been overwritten.
        for (int i = 3; i < args.Argc() - 1; i += 2) {
            dict.Set(args.Argv(i), args.Argv(i + 1));
        }
        // Comes after the typed pairs, so for "movable_" classes the random push, along the
        // entity's own spread direction, replaces a typed "init_velocity".
        if (movable) {
            dict.Set("init_velocity", (forward * (gameLocal.RandomFraction() * BUNCH_MAX_SPEED)).ToString());
        }
        gameLocal.SpawnEntityDef(dict);
    }
}

void SpawnArtificialPlayer_f(const zkCmdArgs&) {
    if (!gameLocal.isMultiplayer || gameLocal.isClient) {
        gameLocal.Printf("Artificial players must be spawned in multiplayer as the server.\n");
        return;
    }
    // A dedicated server has no local player: the cheat rule must not ask for a living one.
    if (gameLocal.CheatsOk(false)) {
        gameLocal.AddArtificialPlayer();
    }
}

void SpawnDebrisMass_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: SpawnDebrisMass entityDef\n");
        return;
    }
    wqUtils::SpawnDebris(args.Argv(1), vec3Zero, nullptr, nullptr, -1, false, nullptr, nullptr);
}

void Damage_f(const zkCmdArgs& args) {
    if (GuardedPlayer(false) == nullptr) {
        return;
    }
    if (args.Argc() != 3) {
        gameLocal.Printf("usage: damage <name of entity to damage> <damage>\n");
        return;
    }
    zkEntity* ent = gameLocal.FindEntity(args.Argv(1));
    if (ent == nullptr) {
        gameLocal.Printf("entity not found\n");
        return;
    }
    zkEntity* world = gameLocal.worldEntity;
    // The typed number goes in as the scale of the damage definition, not as a definition of its
    // own. It is read as a whole number, so "2.7" counts as 2. The world is both inflictor and
    // attacker.
    ent->Damage(world, world, zkVec3(0, 0, 1), "damage_moverCrush", static_cast<float>(std::atoi(args.Argv(2))), -1);
}

void KillMonsters_f(const zkCmdArgs& args) {
    const bool active = zkStr::CompareNoCase(args.Argv(1), "active") == 0;
    zkPlayer* player = GuardedPlayer(active);
    if (player == nullptr) {
        return;
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (!ent->IsType(zkAI::Type)) {
            continue;
        }
        // With "active", monsters that are not dormant are killed by damage credited to the
        // player, which is also why the guard then asks for a living one. Otherwise monsters are
        // removed without damage, except those with "no_kill_monsters" set and those named in the
        // arguments.
        if (active) {
            if (!static_cast<zkAI*>(ent)->IsDormant()) {
                ent->Damage(player, player, vec3Zero, "damage_instantdeath", KILL_SCALE, 0);
            }
        } else if (ent->spawnArgs.GetInt("no_kill_monsters") == 0 && !IsSpared(ent, args)) {
            PostRemove(ent);
        }
    }
    // Runs in both modes, so projectiles in flight are removed along with the monsters.
    RemoveAllOfType(zkProjectile::Type, args);
}

void KillMoveables_f(const zkCmdArgs& args) {
    if (GuardedPlayer(false) != nullptr) {
        RemoveAllOfType(zkMoveable::Type, args);
    }
}

void KillRagdolls_f(const zkCmdArgs& args) {
    if (GuardedPlayer(false) != nullptr) {
        RemoveAllOfType(zkAFEntity_Generic::Type, args);
        RemoveAllOfType(zkAFEntity_WithAttachedHead::Type, args);
    }
}

void Remove_f(const zkCmdArgs& args) {
    ChangeByNameOrClass(args, "remove", "removed", [](zkEntity* ent) { PostRemove(ent); });
}

void Hide_f(const zkCmdArgs& args) {
    ChangeByNameOrClass(args, "hide", "hidden", [](zkEntity* ent) { ent->Hide(); });
}

void Show_f(const zkCmdArgs& args) {
    ChangeByNameOrClass(args, "show", "shown", [](zkEntity* ent) { ent->Show(); });
}

void Trigger_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(true);
    if (player == nullptr) {
        return;
    }
    if (args.Argc() != 2) {
        gameLocal.Printf("usage: trigger <name/class of entity to trigger>\n");
        return;
    }
    int count = ForNameOrClass(args.Argv(1), [player](zkEntity* ent) { TriggerEntity(ent, player); });
    if (count == 0) {
        const int number = std::atoi(args.Argv(1));
        // Only when no name or class matched is the argument taken as a slot number: "trigger 57"
        // then triggers the entity in slot 57. The range is tested before the array is read, and
        // an empty slot leaves the count at 0.
        if (number >= 0 && number < gameLocal.entitySlotsUsed && gameLocal.entities[number] != nullptr) {
            TriggerEntity(gameLocal.entities[number], player);
            count = 1;
        }
    }
    gameLocal.Printf("Triggered %d entities\n", count);
}

void TriggerThis_f(const zkCmdArgs&) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || player->GetWeaponEntity() == nullptr || !gameLocal.CheatsOk(true)) {
        return;
    }
    if (zkEntity* target = AimedEntity(player); target != nullptr) {
        // Posted with a delay of 0 rather than processed here, and without the signal and the GUI
        // step that TriggerEntity adds.
        target->PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(player));
    }
}

void KillThis_f(const zkCmdArgs&) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || player->GetWeaponEntity() == nullptr || !gameLocal.CheatsOk(true)) {
        return;
    }
    if (zkEntity* target = AimedEntity(player); target != nullptr) {
        target->Damage(player, player, vec3Zero, "damage_instantdeath", KILL_SCALE, 0);
    }
}

// Clears the neverDormant flag on the class's entities, which permits them to go dormant but does
// not put them to sleep.
void Dormant_f(const zkCmdArgs& args) { MarkNeverDormant(args, false); }

void NeverDormant_f(const zkCmdArgs& args) { MarkNeverDormant(args, true); }

void AIReactionSet_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(true);
    if (player == nullptr) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: ai_reactionset <entity>\n");
        return;
    }
    zkEntity* reaction = gameLocal.FindEntity(args.Argv(1));
    if (reaction == nullptr) {
        gameLocal.Printf("Unable to locate entity '%s' specified\n", args.Argv(1));
        return;
    }
    // Checked after the reaction entity is found and before Respawn, so the command does nothing
    // but print when there is no current inspector.
    if (wqAIInspector::CurrentInspector() == nullptr) {
        gameLocal.Printf("Need to set a inspector before setting the reaction\n");
        return;
    }
    wqAIInspector::Respawn(reaction, player);
}

void AIReactionCheck_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(true);
    if (player == nullptr) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: ai_reactioncheck <entity> [optional: <reaction>] \n");
        return;
    }
    // Stays null when no reaction is typed, which is allowed. A typed name that finds nothing ends
    // the command instead of being passed on as null.
    zkEntity* reaction = nullptr;
    if (args.Argc() > 2) {
        reaction = gameLocal.FindEntity(args.Argv(2));
        if (reaction == nullptr) {
            gameLocal.Printf("Invalid entity '%s' specified as reaction\n", args.Argv(2));
            return;
        }
    }
    wqAIInspector::SpawnFromDef(args.Argv(1), reaction, player);
}
