/*
 * Changes the local player's health, inventory, cheat flags, view and position, or prints where
 * the player is looking from. Most handlers fetch the player through CheatingPlayer, which returns
 * null when there is no player or cheats are refused, and then act on the player directly. Give_f
 * passes its argument through GiveWhat, a chain of cases that "all" runs through from top to
 * bottom. Positions travel in two ways: Viewpos_f prints a line that SetViewpos_f accepts, and
 * PutPos_f stores text in a cvar that GetPos_f parses back.
 */
#include "game/commands/PlayerCommands.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "baselib/math/Math.h"
#include "baselib/parse/Parser.h"
#include "baselib/text/CmdArgs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/CommandSupport.h"
#include "game/specific/player/Player.h"
#include "game/world/WorldSpawn.h"
#include "game/weapons/Weapon.h"
#include "renderer/RenderWorld.h"
#include "baselib/math/Angles.h"

// Takes one string argument, the weapon's name; AllowWeapons fills it from each entity's
// "def_weapon1" key.
const zkEventDef EV_SelectWeapon("selectWeapon", "s");

namespace {

// Sets the low sixteen bits of the inventory's weapon mask.
constexpr int ALL_WEAPON_BITS = 0xffff;
constexpr float WEAPON_SELECT_DELAY_SEC = 0.5f;
const char* const GIVEN_ITEMS[] = {"item_lighter", "item_hawk", "item_spiritwalk", "item_wallwalkboots", "item_hand1"};

// Compares only as many characters as the prefix has, so "weapon_rifle" and "weapons" both start
// with "weapon".
bool StartsWith(const char* text, const char* prefix) {
    return zkStr::CompareN(text, prefix, static_cast<int>(std::strlen(prefix))) == 0;
}

// Lifts a map's "no weapons" rule and lets every entity pick its first weapon.
void AllowWeapons() {
    zkWorldspawn* world = gameLocal.worldEntity;
    // Once the key is 0 this returns early, so repeated give commands do not post the weapon event
    // to every entity again.
    if (world == nullptr || world->spawnArgs.GetInt("no_Weapons") == 0) {
        return;
    }
    world->spawnArgs.Set("no_Weapons", "0");
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        ent->PostEventSec(&EV_SelectWeapon, WEAPON_SELECT_DELAY_SEC, ent->spawnArgs.GetString("def_weapon1"));
    }
}

// For each ammo index, the number is turned into an ammo name and the inventory is asked for that
// type's maximum, so the amounts follow the player's own limits. The flag set first is the one
// SpiritPulse_f raises.
void FillAmmo(zkPlayer* player) {
    if (player->IsType(wqPlayer::Type)) {
        static_cast<wqPlayer*>(player)->spiritPowerGiven = true;
    }
    for (int i = 0; i < zkInventory::MAX_AMMO_TYPES; i++) {
        player->inventory.ammo[i] =
            player->inventory.MaxAmmoForType(player, zkWeapon::GetAmmoNameForNum(i));
    }
}

// The order of the cases matters. Names with a "weapon_", "item_" or "ammo_" prefix are given as
// single items and end the function; after that, "health", "weapons" and "items" each return once
// done, while "all" falls through every block down to FillAmmo. "ammo" reaches only FillAmmo, and
// any other word is tried as a player stat.
void GiveWhat(zkPlayer* player, const zkCmdArgs& args) {
    const char* what = args.Argv(1);
    const bool all = zkStr::CompareNoCase(what, "all") == 0;
    // The shorter prefix is deliberate: it covers "weapons" as well as a single "weapon_..." name,
    // so a map's weapon ban is lifted before either is handed out.
    if (all || StartsWith(what, "weapon")) {
        AllowWeapons();
    }
    if (StartsWith(what, "weapon_") || StartsWith(what, "item_") || StartsWith(what, "ammo_")) {
        player->GiveItemByName(what);
        return;
    }
    if (all || zkStr::CompareNoCase(what, "health") == 0) {
        player->health = player->inventory.maxHealth;
        if (player->IsType(wqPlayer::Type)) {
            static_cast<wqPlayer*>(player)->healthGiven = true;
        }
        if (!all) {
            return;
        }
    }
    if (all || zkStr::CompareNoCase(what, "weapons") == 0) {
        player->inventory.weapons = ALL_WEAPON_BITS;
        player->CacheWeapons();
        if (!all) {
            return;
        }
        // Reached only for "all"; a plain "weapons" has already returned and does not unlock
        // anything here.
        if (player->IsType(wqPlayer::Type)) {
            static_cast<wqPlayer*>(player)->UnlockWeapon(-1);
        }
    }
    const bool items = zkStr::CompareNoCase(what, "items") == 0;
    if (!all && !items) {
        if (zkStr::CompareNoCase(what, "ammo") != 0) {
            // The second argument is the value: "give armor 50" passes "armor" and "50" to
            // GiveStat. The unknown item message appears only when GiveStat refuses the pair.
            if (!player->GiveStat(args.Argv(1), args.Argv(2))) {
                gameLocal.Printf("unknown item\n");
            }
            return;
        }
    } else {
        for (const char* item : GIVEN_ITEMS) {
            player->GiveItemByName(item);
        }
        if (!all) {
            return;
        }
    }
    FillAmmo(player);
}

// The local player's view origin and axis: the render view when there is one,
// else the eyes. False when there is no local player.
bool LocalViewOriginAndAxis(zkVec3& origin, zkMat3& axis) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return false;
    }
    if (const renderViewParms_t* view = player->GetRenderView(); view != nullptr) {
        origin = view->viewOrigin;
        axis = view->viewAxis;
    } else {
        player->GetEyeTransform(origin, axis);
    }
    return true;
}

// The player guard and the cheat guard requiring a living player, in that order.
zkPlayer* CheatingPlayer() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || !gameLocal.CheatsOk(true)) {
        return nullptr;
    }
    return player;
}

// The message comes before the flip, so it names the new state: a flag that is true prints "OFF"
// and then becomes false.
void Toggle(bool& flag, const char* name) {
    gameLocal.Printf("%s %s\n", name, flag ? "OFF" : "ON");
    flag = !flag;
}

}  // namespace

void Give_f(const zkCmdArgs& args) {
    zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    // A named object, so it lasts until the function returns and covers everything GiveWhat
    // spawns; a temporary would be gone before that call.
    const zkScopedLevelLoad levelLoad;
    GiveWhat(player, args);
}

void God_f(const zkCmdArgs&) {
    if (zkPlayer* player = CheatingPlayer(); player != nullptr) {
        Toggle(player->godmode, "godmode");
    }
}

void Noclip_f(const zkCmdArgs&) {
    if (zkPlayer* player = CheatingPlayer(); player != nullptr) {
        Toggle(player->noclip, "noclip");
    }
}

void Notarget_f(const zkCmdArgs&) {
    zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    // Goes through a local copy because Toggle takes a bool reference, and a non-const reference
    // cannot bind to a flag stored as a bit-field.
    bool on = player->entityFlags.notarget;
    Toggle(on, "notarget");
    player->entityFlags.notarget = on;
}

void CenterView_f(const zkCmdArgs&) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player != nullptr) {
        // Only the pitch is cleared; yaw and roll are kept, and the result is applied through
        // SetViewAngles instead of being written to the field.
        zkAngles angles = player->viewAngles;
        angles.pitch = 0.0f;
        player->SetViewAngles(angles);
    }
}

void GetViewpos_f(const zkCmdArgs&) {
    zkVec3 origin;
    zkMat3 axis;
    if (LocalViewOriginAndAxis(origin, axis)) {
        gameLocal.Printf("(%s) %.1f\n", origin.ToString(), axis.ToAngles().yaw);
    }
}

void Viewpos_f(const zkCmdArgs&) {
    zkVec3 origin;
    zkMat3 axis;
    if (LocalViewOriginAndAxis(origin, axis)) {
        // Printed in the form of a command, so the line can be entered again to return to this
        // view.
        gameLocal.Printf("setviewpos %f %f %f %f\n", origin.x, origin.y, origin.z, axis.ToAngles().yaw);
    }
}

void SetViewpos_f(const zkCmdArgs& args) {
    zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    if (args.Argc() != 4 && args.Argc() != 5) {
        gameLocal.Printf("usage: setviewpos <x> <y> <z> <yaw>\n");
        return;
    }
    // The typed height is that of the eyes, as Viewpos_f prints it, while Teleport is given the
    // height of the body, so the view height less 0.25 is taken off. If pm_normalviewheight were
    // 68, a typed z of 100 would become 100 - 67.75 = 32.25.
    const zkVec3 origin(static_cast<float>(std::atof(args.Argv(1))), static_cast<float>(std::atof(args.Argv(2))),
                        static_cast<float>(std::atof(args.Argv(3))) - (pm_normalviewheight.GetFloat() - 0.25f));
    // The yaw is optional: with three coordinates Argc is 4 and the player faces yaw 0. Pitch and
    // roll are zero either way.
    const zkAngles angles(0.0f, args.Argc() == 5 ? static_cast<float>(std::atof(args.Argv(4))) : 0.0f, 0.0f);
    player->Teleport(origin, angles, nullptr);
    player->TouchTriggers();
}

void Teleport_f(const zkCmdArgs& args) {
    zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    if (args.Argc() != 2) {
        gameLocal.Printf("usage: teleport <name of entity to teleport to>\n");
        return;
    }
    zkEntity* target = gameLocal.FindEntity(args.Argv(1));
    if (target == nullptr) {
        gameLocal.Printf("entity not found\n");
        return;
    }
    // Only the target's yaw is taken over, so the player's view stays level even if the target is
    // tilted.
    const zkAngles angles(0.0f, target->GetPhysics()->GetAxis().ToAngles().yaw, 0.0f);
    player->Teleport(target->GetPhysics()->GetOrigin(), angles, target);
    player->TouchTriggers();
}

void PlayerModel_f(const zkCmdArgs& args) {
    zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: playerModel <modelname>\n");
        return;
    }
    // The key must be set before SpawnToPoint, so that the respawn, at the same place and with the
    // same view, finds the new model name.
    player->spawnArgs.Set("model", args.Argv(1));
    player->SpawnToPoint(player->GetPhysics()->GetOrigin(), player->viewAngles);
}

void TestDamage_f(const zkCmdArgs& args) {
    zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    if (args.Argc() < 2 || args.Argc() > 3) {
        gameLocal.Printf("usage: testDamage <damageDefName> [angle]\n");
        return;
    }
    // Without an angle the direction stays the zero vector. An angle is in degrees within the
    // horizontal plane: 90 gives about (0, 1, 0).
    zkVec3 dir = vec3Zero;
    if (args.Argc() == 3) {
        const float angle = static_cast<float>(std::atof(args.Argv(2))) * zkMath::DEG2RAD;
        dir.Set(std::cos(angle), std::sin(angle), 0.0f);
    }
    // Health is filled before the hit so that each test starts from the same value, and filled
    // again afterwards to undo the loss.
    player->health = player->inventory.maxHealth;
    player->Damage(nullptr, nullptr, dir, args.Argv(1), 1.0f, -1);
    player->health = player->inventory.maxHealth;
}

void TestDeath_f(const zkCmdArgs& args) {
    zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    // Equal x and y parts of the square root of one half give a horizontal diagonal of length 1,
    // since 0.5 + 0.5 = 1.
    const zkVec3 dir(zkMath::SQRT_HALF, zkMath::SQRT_HALF, 0.0f);
    g_testDeath.SetBool(true);
    player->Damage(nullptr, nullptr, dir, "damage_triggerhurt_1000", 1.0f, -1);
    if (args.Argc() >= 2) {
        player->SpawnGibs(dir, "damage_triggerhurt_1000");
    }
}

void WeaponSplat_f(const zkCmdArgs&) { CheatingPlayer(); }

void PutPos_f(const zkCmdArgs&) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    zkStr position;
    // Writes four numbers, x, y, z and yaw, in the order GetPos_f reads them; the yaw is rounded
    // to two decimals.
    zkStr::FormatTo(position, "%s %.2f", player->GetPhysics()->GetOrigin().ToString(), player->viewAngles.yaw);
    sys_savedPosition.SetString(position.c_str());
}

void GetPos_f(const zkCmdArgs&) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    const char* saved = sys_savedPosition.GetString();
    if (player == nullptr || saved[0] == '\0') {
        return;
    }
    // The saved text is the player's to edit: a malformed one is reported and
    // leaves the player where it is instead of ending the game.
    zkParser parser(LexFlag_ErrorsAsWarnings);
    parser.LoadMemory(saved, static_cast<int>(std::strlen(saved)), "position");
    zkVec3 origin;
    origin.x = parser.ParseFloat();
    origin.y = parser.ParseFloat();
    origin.z = parser.ParseFloat();
    const zkAngles angles(0.0f, parser.ParseFloat(), 0.0f);
    // One check after all four reads is enough, as nothing is applied to the player before it.
    if (parser.HadError()) {
        return;
    }
    // Copied into its own string before ToString is called again below, so the message does not
    // rely on two returned texts being valid at the same time.
    const zkStr originText = origin.ToString();
    const zkVec3 angleVector(angles.pitch, angles.yaw, angles.roll);
    gameLocal.Printf("Setting player position to: [%s] [%s]\n", originText.c_str(), angleVector.ToString());
    player->Teleport(origin, angles, nullptr);
}
