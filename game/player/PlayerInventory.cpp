// The player's share of the inventory: item pickups, inventory items, weapon
// removal, what travels from map to map, and the triggers that fire when the
// player reaches a named map.

#include <cstdint>
#include <cstring>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "game/GameLocal.h"
#include "game/world/Item.h"
#include "game/commands/SpawnCommands.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "ui/UserInterface.h"

// Moves items, weapons and carried state between the game, the player's inventory and the HUD. A
// pickup runs through GiveItem; on a server, when the player is not the local one,
// SendPickupNotice packs the result into an event and ReceivePickupNotice unpacks the same bits in
// the same order to show it on the client's copy. RestorePersistentInfo and SavePersistentInfo
// carry state between maps through a dictionary. Level triggers wait in the inventory until
// Event_LevelTrigger finds one that names the current map.
const zkEventDef EV_Player_LevelTrigger("levelTrigger", nullptr);

namespace {

// Activation goes through the event queue, so a target does not act inside the loop that finds it.
constexpr int ACTIVATE_DELAY_MS = 1;
// The HUD pulses' sounds share one channel.
constexpr int SND_CHANNEL_PICKUP_NOTICE = SOUND_CHANNEL_ITEM;

}  // namespace

// The item bit is set unconditionally because SendPickupNotice writes a spawn id after the flags,
// and the receiver reads that id only when the bit is there.
int zkPlayer::PickupNoticeFlags() const {
    return (healthPulse ? PICKUP_HEALTH_PULSE : 0) | (spiritPulse ? PICKUP_SPIRIT_PULSE : 0) |
           (inventory.ammoPulse ? PICKUP_AMMO_PULSE : 0) | (inventory.weaponPulse ? PICKUP_WEAPON_PULSE : 0) |
           PICKUP_ITEM_NOTICE;
}

bool zkPlayer::IsRemoteClientOnServer() const { return gameLocal.isServer && entityNumber != gameLocal.localClientNum; }

// GiveItem calls this before giving, so the flags it sends describe that one item and not an
// earlier pickup.
void zkPlayer::ClearPickupPulses() {
    healthPulse = false;
    spiritPulse = false;
    inventory.ammoPulse = false;
    inventory.weaponPulse = false;
}

// Flags go first, then the spawn id; ReceivePickupNotice depends on this order and on both bit
// widths.
void zkPlayer::SendPickupNotice(const zkItem* item) {
    uint8_t bytes[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    msg.Init(bytes, sizeof(bytes));
    msg.WriteBits(PickupNoticeFlags(), PICKUP_FLAG_BITS);
    msg.WriteBits(gameLocal.GetSpawnId(item), HANDLE_BITS);
    ServerSendEvent(EVENT_PICKUPNAME, &msg, false, -1, entityNumber, false);
}

bool zkPlayer::GiveItem(zkItem* item) {
    zkDict attributes;
    item->CollectInventoryAttributes(attributes);
    if (gameLocal.isMultiplayer && spectating) {
        return false;
    }
    if (IsRemoteClientOnServer()) {
        ClearPickupPulses();
    }
    bool gave = false;
    for (int i = 0; i < attributes.GetNumPairs(); i++) {
        const zkDictPair* pair = attributes.GetPair(i);
        // GiveStat stands left of the || so that it runs for each pair. With the operands swapped,
        // an item carrying health and ammo would stop giving once the health was accepted.
        gave = GiveStat(pair->GetKey(), pair->GetValue()) || gave;
    }
    if (hud != nullptr && item->spawnArgs.MatchPrefix("inv_weapon") != nullptr) {
        UpdateHudWeapon(false);
        hud->HandleNamedEvent("weaponPulse");
    }
    // An item none of whose stats were accepted is refused, unless a nonzero forcePickup lets it
    // through to the pickup name and the notice.
    if (!gave && item->spawnArgs.GetInt("forcePickup", "0") == 0) {
        return false;
    }
    inventory.AddPickupName(item->spawnArgs.GetString("inv_name"), item->spawnArgs.GetString("inv_icon"),
                            item->spawnArgs.FindKey("inv_weapon") != nullptr);
    if (IsRemoteClientOnServer()) {
        SendPickupNotice(item);
    }
    return true;
}

bool zkPlayer::GiveInventoryItem(const zkDict* item) {
    if (gameLocal.isMultiplayer && spectating) {
        return false;
    }
    // The inventory holds its own heap copy, so the entry does not depend on how long the caller's
    // dictionary lives.
    zkDict* copy = new zkDict(*item);
    inventory.items.Append(copy);
    inventory.AddPickupName(copy->GetString("inv_name"), copy->GetString("inv_icon"), false);
    if (hud != nullptr) {
        hud->HandleNamedEvent("invPickup");
    }
    inventory.UpdateRequirements(this);
    return true;
}

void zkPlayer::RemoveInventoryItem(const char* name) { inventory.RemoveInventoryItem(name); }

// The key is not a weapon name: it names the spawn argument whose value is the weapon name that
// Drop receives.
void zkPlayer::RemoveWeapon(const char* key) {
    if (key == nullptr || key[0] == '\0') {
        return;
    }
    // A key the player has no weapon under names nothing to drop.
    const char* weaponName = spawnArgs.GetString(key);
    if (weaponName[0] == '\0') {
        return;
    }
    inventory.Drop(spawnArgs, weaponName, -1);
}

void zkPlayer::RestorePersistentInfo() {
    zkDict& persistent = gameLocal.persistentPlayerInfo[entityNumber];
    if (gameLocal.isMultiplayer) {
        persistent.Clear();
    }
    // The carried pairs overlay the spawn arguments first, because the inventory, health and
    // weapon below are read from there. A carried health of 60 gives 60; with no health key in
    // either dictionary the player gets 100.
    for (int i = 0; i < persistent.GetNumPairs(); i++) {
        spawnArgs.Set(persistent.GetPair(i)->GetKey(), persistent.GetPair(i)->GetValue());
    }
    inventory.RestoreInventory(this, spawnArgs);
    health = spawnArgs.GetInt("health", "100");
    // Read from the carried dictionary itself, so a value in the spawn arguments is not picked up;
    // after the multiplayer clear it is 0.
    storedHealth = persistent.GetInt("storedHealth", "0");
    if (!gameLocal.isClient) {
        idealWeapon = spawnArgs.GetInt("current_weapon", "1");
    }
    inventory.UpdateRequirements(this);
}

void zkPlayer::SavePersistentInfo(zkDict& info) {
    info.Clear();
    inventory.GetPersistentData(info);
    info.Set("health", FormatTemp("%i", health));
    info.Set("current_weapon", FormatTemp("%i", currentWeapon));
    // Copied from the spawn arguments, where RestorePersistentInfo will put it back on the next
    // map.
    info.Set("max_ammo_energy", FormatTemp("%i", spawnArgs.GetInt("max_ammo_energy", "0")));
    // Zero is left out, since a missing key reads back as 0.
    if (storedHealth > 0) {
        info.Set("storedHealth", FormatTemp("%i", storedHealth));
    }
}

void zkPlayer::AddLevelTrigger(const char* levelName, const char* triggerName) {
    if (levelName == nullptr || levelName[0] == '\0' || triggerName == nullptr || triggerName[0] == '\0') {
        return;
    }
    zkLevelTrigger trigger;
    trigger.levelName = levelName;
    trigger.triggerName = triggerName;
    inventory.levelTriggers.Append(trigger);
}

void zkPlayer::Event_LevelTrigger() {
    // Level names are compared without folder, extension or case: "maps/town.map" matches a
    // trigger stored for "Town". Entries stay in the list after they fire, and a name with no
    // entity is passed over.
    zkStr mapName = gameLocal.GetMapName();
    mapName.RemovePath();
    mapName.RemoveExtension();
    for (int i = inventory.levelTriggers.Num() - 1; i >= 0; i--) {
        const zkLevelTrigger& trigger = inventory.levelTriggers[i];
        if (zkStr::CompareNoCase(trigger.levelName.c_str(), mapName.c_str()) != 0) {
            continue;
        }
        zkEntity* target = gameLocal.FindEntity(trigger.triggerName.c_str());
        if (target != nullptr) {
            target->PostEventMS(&EV_Activate, ACTIVATE_DELAY_MS, static_cast<zkEntity*>(this));
        }
    }
}

void zkPlayer::GiveItemByName(const char* itemName) {
    zkDict args;
    args.Set("classname", itemName);
    args.Set("owner", GetName());
    gameLocal.SpawnEntityDef(args);
}

void zkPlayer::ReceivePickupNotice(zkBitMsg& msg) {
    const int flags = msg.ReadBits(PICKUP_FLAG_BITS);
    if ((flags & PICKUP_ITEM_NOTICE) != 0) {
        // The handle is read only behind its flag, as it was written. If this client has no such
        // item, the name and icon are skipped but the pulses below still play.
        const zkEntity* picked = gameLocal.EntityForHandle(msg.ReadBits(HANDLE_BITS));
        if (hud != nullptr && picked != nullptr && picked->IsType(zkItem::Type)) {
            const char* name = picked->spawnArgs.GetString("inv_name");
            // A name that starts with the language prefix is looked up here, on the receiving
            // side, so it appears in this client's language.
            const bool languageName = std::strncmp(name, zkLangDict::ID_PREFIX, zkLangDict::ID_PREFIX_LENGTH) == 0;
            const zkStr shownName = languageName ? zkStr(common->GetLanguageDict().GetString(name)) : zkStr(name);
            const char* icon = picked->spawnArgs.GetString("inv_icon");
            inventory.AddPickupName(shownName.c_str(), icon, picked->spawnArgs.FindKey("inv_weapon") != nullptr);
            hud->SetStateString("itemicon", icon);
            hud->HandleNamedEvent("invPickup");
        }
    }
    if (hud == nullptr) {
        return;
    }
    if ((flags & PICKUP_HEALTH_PULSE) != 0) {
        hud->HandleNamedEvent("healthPulse");
        StartSound("snd_healthpulse", SND_CHANNEL_PICKUP_NOTICE, 0, false, nullptr);
    }
    if ((flags & PICKUP_MAX_HEALTH_PULSE) != 0) {
        hud->HandleNamedEvent("maxHealthPulse");
    }
    if ((flags & PICKUP_SPIRIT_PULSE) != 0) {
        hud->HandleNamedEvent("spiritPulse");
        StartSound("snd_spiritpulse", SND_CHANNEL_PICKUP_NOTICE, 0, false, nullptr);
    }
    if ((flags & PICKUP_AMMO_PULSE) != 0) {
        hud->HandleNamedEvent("ammoPulse");
    }
    if ((flags & PICKUP_WEAPON_PULSE) != 0) {
        UpdateHudWeapon(true);
        hud->HandleNamedEvent("weaponPulse");
    }
}
