/*
 * Turns the player's ammunition into a pickup choice, once for a spawner and up to three times for
 * a cabinet. The spawner polls in Think until its position is near the player's eye, then
 * SpawnItem runs GetNewItem, which reads the entries, rates them and draws one by weight. The
 * cabinet does its work in Open: it stocks the shelves, plays the door animation and posts the
 * event that releases the pickups when the animation ends. In both, a pickup is created with
 * collecting turned off and must be given EnablePickup afterwards. The cabinet holds handles
 * rather than pointers, so an item that vanished in the meantime is simply not found.
 */
#include "game/specific/items/ItemSpawner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/parse/Lexer.h"
#include "game/anim/AnimTypes.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/items/FxHandles.h"
#include "game/specific/items/GameItem.h"
#include "game/specific/player/Player.h"

// No events are bound here, because the spawner does its work from Think.
ZK_CLASS_DECLARATION(zkEntity, wqItemAutomatic)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqItemCabinet)
    ZK_EVENT(EV_Activate, wqItemCabinet::Event_Activate)
    ZK_EVENT(EV_WqEnableItemClip, wqItemCabinet::Event_EnableItemClip)
    ZK_EVENT(EV_AppendFxToList, wqItemCabinet::Event_AppendFxToList)
    ZK_EVENT(EV_PostSpawn, wqItemCabinet::PostSpawn)
ZK_END_CLASS

namespace {

constexpr int IDLE_FX_GRANULARITY = 16;
constexpr float PICKUP_TRIGGER_SIZE = 48.0f;
constexpr float SPAWNER_WANDER_RADIUS = 12.0f;
// A full entry still has this much chance in the spawner (when it never skips) and in the cabinet.
constexpr float SPAWNER_FULL_WEIGHT = 0.1f;
constexpr float CABINET_FULL_WEIGHT = 0.01f;
// A turned pickup sits this far to the side of and above its shelf bone.
constexpr float ROTATED_SIDE_OFFSET = 14.0f;
constexpr float ROTATED_UP_OFFSET = 8.0f;

// The dictionary every created pickup starts from: still, not collectable, never respawning.
void FillPickupArgs(zkDict& args) {
    args.Set("spin", "0");
    args.Set("triggersize", FormatTemp("%f", PICKUP_TRIGGER_SIZE));
    args.Set("respawn", FormatTemp("%f", 0.0f));
    // Collecting stays off until EnablePickup is called: the spawner does so as soon as the pickup
    // is in place, the cabinet after its door animation.
    args.Set("enablePickup", "0");
}

// An exact zero alone is replaced, so that a full entry can still be drawn. A weight of 0.05 stays
// 0.05, even with a floor of 0.1.
float WeightOrFloor(float weight, float floor) { return weight == 0.0f ? floor : weight; }

}  // namespace

// ---------------------------------------------------------------------------
// The shared choice

namespace wqItemChoice {

// Empty entries are kept, because the lists are matched by position: "a,,b" gives "a", "" and "b",
// and "a," gives "a" and "".
void SplitList(const char* text, zkList<zkStr>& out) {
    out.Clear();
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    const char* start = text;
    for (const char* c = text;; c++) {
        // The terminating zero closes an entry just as a comma does; otherwise the last one would
        // be lost.
        if (*c == ',' || *c == '\0') {
            // Only the entry's own bytes are copied, so a long list splits in linear time.
            out.Append(zkStr(std::string(start, static_cast<size_t>(c - start)).c_str()));
            if (*c == '\0') {
                return;
            }
            start = c + 1;
        }
    }
}

const char* EntryAt(const zkList<zkStr>& list, int index) {
    return index < list.Num() ? list[index].c_str() : "";
}

int WeaponNumForDef(const zkPlayer* player, const char* defName) {
    // The type check must come before the cast below, since a plain zkPlayer has no weapon lookup
    // by def name. The result 0 counts as not owned in ReadEntries.
    if (player == nullptr || !player->IsType(wqPlayer::Type)) {
        return 0;
    }
    return static_cast<const wqPlayer*>(player)->GetWeaponNumForDef(defName);
}

// Needs a player, as the inventory is read unchecked. An ammunition type outside the table counts
// as 0 rounds, and the divisor of at least 1 prevents a division by zero. With 30 rounds of 120
// the result is 0.25.
float AmmoFraction(zkPlayer* player, const char* ammoName) {
    const int type = zkInventory::AmmoIndexForName(ammoName);
    const int count = type >= 0 && type < zkInventory::MAX_AMMO_TYPES ? player->inventory.ammo[type] : 0;
    const float maximum = static_cast<float>(player->inventory.MaxAmmoForType(player, ammoName));
    return static_cast<float>(count) / std::max(1.0f, maximum);
}

// The weapon list sets the number of entries. If one of the other two lists is shorter, its
// missing texts read as empty instead of indexing past the end.
void ReadEntries(const zkDict& spawnArgs, zkPlayer* player, zkList<wqItemEntry>& out) {
    zkList<zkStr> weapons;
    zkList<zkStr> ammo;
    zkList<zkStr> items;
    SplitList(spawnArgs.GetString("weaponNames"), weapons);
    SplitList(spawnArgs.GetString("ammoTypes"), ammo);
    SplitList(spawnArgs.GetString("itemNames"), items);
    out.Clear();
    for (int j = 0; j < weapons.Num(); j++) {
        wqItemEntry entry;
        entry.itemName = EntryAt(items, j);
        if (player != nullptr) {
            // A name that matches no weapon owns nothing, whatever slot 0 holds.
            const int weaponNum = WeaponNumForDef(player, weapons[j].c_str());
            // The weapon number is a bit position in the inventory's mask, so weapon 3 tests the
            // value 8.
            entry.owned = weaponNum > 0 && (player->inventory.weapons & (1 << weaponNum)) != 0;
            if (entry.owned) {
                entry.fill = AmmoFraction(player, EntryAt(ammo, j));
            }
        }
        out.Append(entry);
    }
}

// Each weight is a stretch of a line as long as their sum, and the draw is a point on it. With
// weights 0.2, 0.6, 0.2 and a draw of 0.5, r starts at 0.5, exceeds 0.2, drops to 0.3 and lands in
// index 1. An empty list gives -1, and so would rounding that carries r past the last weight, so
// callers must test for it.
int Pick(const zkList<float>& weights, float draw) {
    float sum = 0.0f;
    for (int i = 0; i < weights.Num(); i++) {
        sum += weights[i];
    }
    float r = draw * sum;
    for (int i = 0; i < weights.Num(); i++) {
        if (r <= weights[i]) {
            return i;
        }
        r -= weights[i];
    }
    return -1;
}

float Draw() { return gameLocal.RandomFraction(); }

}  // namespace wqItemChoice

// ---------------------------------------------------------------------------
// The spawner

void wqItemAutomatic::Spawn() {
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    BecomeActive(THINK_GENERAL);
}

void wqItemAutomatic::Think() {
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || !player->IsType(wqPlayer::Type)) {
        return;
    }
    if (static_cast<wqPlayer*>(player)->IsPositionNearEye(GetPhysics()->GetOrigin())) {
        // The flag is cleared first because SpawnItem merely posts the spawner's removal. Should
        // Think run again before that, it returns at the top and no second pickup appears.
        BecomeInactive(THINK_GENERAL);
        SpawnItem();
    }
}

// The draw and the difficulty are parameters, so the same input gives the same choice.
zkStr wqItemAutomatic::ChooseItem(const zkList<wqItemEntry>& entries, bool dontSkip, float difficulty, float draw) {
    zkList<float> weights;
    zkList<int> kept;
    // The share of fill tolerated falls as difficulty rises: 0.75 at difficulty 0, 0.5 at 0.5 and
    // 0.25 at 1.
    const float allowance = 1.0f - (difficulty * 0.5f + 0.25f);
    for (int j = 0; j < entries.Num(); j++) {
        const wqItemEntry& entry = entries[j];
        if (!entry.owned) {
            continue;
        }
        float weight = 0.0f;
        if (dontSkip) {
            weight = WeightOrFloor(1.0f - entry.fill, SPAWNER_FULL_WEIGHT);
        } else {
            // Nearby pickups count as extra fill. A fill of 0.4 with two matches at 0.25 each
            // gives 0.4 x 1.5 = 0.6. With a skip factor of 1 this is kept at difficulty 0 (limit
            // 0.75) with weight 0.4, and dropped at 0.5 (limit 0.5). A skip factor of 0 keeps an
            // entry only while its ammunition is empty.
            const float x = entry.fill * entry.nearby;
            if (x > allowance * entry.skip) {
                continue;
            }
            weight = WeightOrFloor(1.0f - x, SPAWNER_FULL_WEIGHT);
        }
        weights.Append(weight);
        // Weights has no slot for a dropped entry, so kept maps the drawn index back to its place
        // in entries.
        kept.Append(j);
    }
    const int picked = wqItemChoice::Pick(weights, draw);
    return picked >= 0 ? entries[kept[picked]].itemName : zkStr();
}

void wqItemAutomatic::CountNearby(zkList<wqItemEntry>& entries) const {
    // This is half the edge: the default 512 searches a cube 1024 units wide, centred on the
    // spawner.
    const float half = spawnArgs.GetFloat("nearbySize", "512");
    const float reduction = spawnArgs.GetFloat("nearbyReduction", "0.25");
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkBounds box(origin - zkVec3(half, half, half), origin + zkVec3(half, half, half));
    // One search serves every entry: the box and its contents are the same for all.
    std::vector<zkEntity*> touching(MAX_NEARBY);
    const int count = gameLocal.clip.EntitiesTouchingBounds(box, -1, touching.data(), MAX_NEARBY);
    for (int j = 0; j < entries.Num(); j++) {
        wqItemEntry& entry = entries[j];
        // Starting from 1 leaves the fill unchanged when nothing matches; two matches at the
        // default reduction make it 1.5.
        entry.nearby = 1.0f;
        if (!entry.owned) {
            continue;
        }
        for (int i = 0; i < count; i++) {
            if (zkStr::CompareNoCase(entry.itemName.c_str(), touching[i]->spawnArgs.GetString("classname")) == 0) {
                entry.nearby += reduction;
            }
        }
    }
}

zkStr wqItemAutomatic::GetNewItem() {
    zkList<zkStr> weapons;
    zkList<zkStr> skips;
    wqItemChoice::SplitList(spawnArgs.GetString("weaponNames"), weapons);
    wqItemChoice::SplitList(spawnArgs.GetString("skipPercents"), skips);
    // ReadEntries makes one entry per weapon name, so equal lengths are what allow the loop below
    // to index skips by entry. The lists must match even when bDontSkip is set.
    if (skips.Num() != weapons.Num()) {
        gameLocal.Error("wqItemAutomatic::GetNewItem:  skipPercent.Num() != weaponNames.Num()\n");
    }
    zkList<wqItemEntry> entries;
    wqItemChoice::ReadEntries(spawnArgs, gameLocal.GetLocalPlayer(), entries);
    const bool dontSkip = spawnArgs.GetInt("bDontSkip") != 0;
    for (int j = 0; j < entries.Num(); j++) {
        // Text that is not a number reads as 0, the strictest skip factor.
        entries[j].skip = std::clamp(static_cast<float>(std::atof(skips[j].c_str())), 0.0f, 1.0f);
    }
    // The nearby factor is used only by the skipping branch of ChooseItem, so the search is spared
    // otherwise.
    if (!dontSkip) {
        CountNearby(entries);
    }
    return ChooseItem(entries, dontSkip, gameLocal.GetDDAValue(), wqItemChoice::Draw());
}

void wqItemAutomatic::SpawnItem() {
    // Posted before anything can return early, so the spawner goes even when no pickup is chosen
    // or created. As the removal is deferred, the origin and axis can still be read below.
    PostEventMS(&EV_ImmediateRemove, 0);
    zkDict args;
    FillPickupArgs(args);
    args.Set("wander_radius", FormatTemp("%f", SPAWNER_WANDER_RADIUS));
    // The pickup inherits the spawner's target.
    args.Set("target", spawnArgs.GetString("target"));
    const zkStr itemName = GetNewItem();
    if (itemName.Length() == 0) {
        return;
    }
    zkEntity* item = gameLocal.SpawnObject(itemName.c_str(), &args);
    if (item == nullptr) {
        return;
    }
    item->SetOrigin(GetPhysics()->GetOrigin());
    item->SetAxis(GetPhysics()->GetAxis());
    if (item->IsType(wqItem::Type)) {
        static_cast<wqItem*>(item)->EnablePickup();
    }
}

// ---------------------------------------------------------------------------
// The cabinet

wqItemCabinet::~wqItemCabinet() {
    // This reaches only pickups whose handles are still on the shelves. Those already released by
    // Event_EnableItemClip have had their handles cleared and outlive the cabinet.
    RemoveShelfItems();
    RemoveIdleFx();
    StopSound(SOUND_CHANNEL_IDLE_LOOP, false);
}

void wqItemCabinet::Spawn() {
    openEndTime = 0;
    GetPhysics()->SetContents(CONTENTS_BODY);
    idleFx.SetGranularity(IDLE_FX_GRANULARITY);
    RemoveShelfItems();
    shelfBones[0] = spawnArgs.GetString("bone_shelfTop");
    shelfBones[1] = spawnArgs.GetString("bone_shelfMiddle");
    shelfBones[2] = spawnArgs.GetString("bone_shelfBottom");
    // A client does not post the event, so it creates no idle effects from here.
    if (!gameLocal.isClient) {
        PostEventMS(&EV_PostSpawn, 0);
    }
    StartSound("snd_idle", SOUND_CHANNEL_IDLE_LOOP, 0, false, nullptr);
}

// Restore reads in this same order: end time, effects led by their count, shelf handles, bone
// names. Change both together.
void wqItemCabinet::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(openEndTime);
    SaveFxHandles(savefile, idleFx);
    for (int handle : shelfItems) {
        savefile->WriteInt(handle);
    }
    for (const zkStr& bone : shelfBones) {
        savefile->WriteString(bone.c_str());
    }
}

void wqItemCabinet::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(openEndTime);
    int count = 0;
    savefile->ReadInt(count);
    // The count comes from the file and must be checked before it is used to read handles.
    if (count < 0 || count > MAX_GENTITIES) {
        savefile->Error("wqItemCabinet::Restore: bad idle effect count %d", count);
        return;
    }
    RestoreFxHandles(savefile, count, idleFx);
    for (int& handle : shelfItems) {
        savefile->ReadInt(handle);
    }
    for (zkStr& bone : shelfBones) {
        savefile->ReadString(bone);
    }
}

zkEntity* wqItemCabinet::GetShelfItem(int shelf) const { return gameLocal.EntityForHandle(shelfItems[shelf]); }

void wqItemCabinet::RemoveShelfItems() {
    for (int& handle : shelfItems) {
        if (zkEntity* item = gameLocal.EntityForHandle(handle)) {
            item->PostEventMS(&EV_ImmediateRemove, 0);
        }
        // Zero marks an empty shelf, so a repeated call posts no second removal.
        handle = 0;
    }
}

void wqItemCabinet::RemoveIdleFx() { RemoveFxEntities(idleFx, fxRemovalOrder_t::OLDEST_FIRST); }

void wqItemCabinet::PostSpawn() {
    // Old effects go first, so running this again does not pile up new ones. The event passed
    // below brings each new effect's handle into idleFx.
    RemoveIdleFx();
    const char* fx = spawnArgs.GetString("fx_idle");
    SpawnFxAtJointSimple(fx, spawnArgs.GetString("bone_idleRight"), nullptr, &EV_AppendFxToList, true);
    SpawnFxAtJointSimple(fx, spawnArgs.GetString("bone_idleLeft"), nullptr, &EV_AppendFxToList, true);
}

void wqItemCabinet::Event_AppendFxToList(zkEntity* fx) { idleFx.Append(gameLocal.HandleOf(fx)); }

void wqItemCabinet::Event_Activate(zkEntity* activator) { Open(activator); }

bool wqItemCabinet::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    zkToken token;
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "openCabinet") != 0) {
        // The token is put back so that another handler can still read the unknown command.
        src->UnreadToken(&token);
        return false;
    }
    Open(nullptr);
    return true;
}

void wqItemCabinet::Open(zkEntity* activator) {
    // With an 800 ms animation started at 10000, calls are ignored while the time is below 10800.
    if (gameLocal.time < openEndTime) {
        return;
    }
    if (!LoadPresetItems()) {
        ChooseShelfItems();
    }
    const int open = animator.GetAnim("open");
    int length = 0;
    if (open != 0) {
        animator.ClearAllAnims(gameLocal.time, 0);
        animator.PlayAnim(ANIMCHANNEL_ALL, open, gameLocal.time, 0);
        length = animator.AnimLength(open);
    }
    // Without an "open" animation the length is 0, so the end time is now and the release event is
    // posted with no delay.
    openEndTime = gameLocal.time + length;
    StartSound("snd_open", 0, 0, false, nullptr);
    PostEventMS(&EV_WqEnableItemClip, openEndTime - gameLocal.time);
    ActivateTargets(activator);
    StartSound("snd_idle_open", SOUND_CHANNEL_IDLE_LOOP, 0, false, nullptr);
}

// A shelf is given by position in the list, and names after the third are ignored. True means that
// a list was present, not that its items were created, so Open makes no random choice on top.
bool wqItemCabinet::LoadPresetItems() {
    const char* preset = spawnArgs.GetString("items");
    if (preset[0] == '\0') {
        return false;
    }
    zkList<zkStr> items;
    wqItemChoice::SplitList(preset, items);
    for (int s = 0; s < items.Num() && s < NUM_SHELVES; s++) {
        SpawnShelfItem(items[s].c_str(), s);
    }
    return true;
}

void wqItemCabinet::ChooseShelfItems() {
    zkList<wqItemEntry> entries;
    wqItemChoice::ReadEntries(spawnArgs, gameLocal.GetLocalPlayer(), entries);
    zkList<float> weights;
    zkList<int> kept;
    for (int j = 0; j < entries.Num(); j++) {
        if (entries[j].owned) {
            weights.Append(WeightOrFloor(1.0f - entries[j].fill, CABINET_FULL_WEIGHT));
            kept.Append(j);
        }
    }
    const float emptyChance = spawnArgs.GetFloat("emptyChance", "0.15");
    const float repeatReduce = spawnArgs.GetFloat("repeatReduce", "0.5");
    for (int s = 0; s < entries.Num(); s++) {
        // Emptiness has a draw of its own, so emptyChance holds whatever the weights are.
        if (wqItemChoice::Draw() < emptyChance) {
            continue;
        }
        const int picked = wqItemChoice::Pick(weights, wqItemChoice::Draw());
        if (picked < 0) {
            continue;
        }
        SpawnShelfItem(entries[kept[picked]].itemName.c_str(), s);
        // Makes repeats rarer without ruling them out: at the default 0.5, a weight of 0.8 falls
        // to 0.4, then 0.2. Pick sums the weights anew on each call, so they need not add up to 1.
        weights[picked] *= repeatReduce;
    }
}

// With numRotated at 2, the keys rotate0 and rotate1 are compared, ignoring case.
bool wqItemCabinet::IsRotatedItem(const char* defName) const {
    const int numRotated = spawnArgs.GetInt("numRotated", "0");
    for (int i = 0; i < numRotated; i++) {
        if (zkStr::CompareNoCase(defName, spawnArgs.GetString(FormatTemp("rotate%d", i))) == 0) {
            return true;
        }
    }
    return false;
}

void wqItemCabinet::SpawnShelfItem(const char* defName, int shelf) {
    // ChooseShelfItems counts by entries, so its index can pass the last shelf; such a call ends
    // before anything is spawned.
    if (shelf < 0 || shelf >= NUM_SHELVES) {
        return;
    }
    zkDict args;
    FillPickupArgs(args);
    zkEntity* item = gameLocal.SpawnObject(defName, &args);
    const char* bone = shelfBones[shelf].c_str();
    SpawnFxAtJointSimple(spawnArgs.GetString("fx_shelf"), bone, nullptr, nullptr, true);
    if (item == nullptr) {
        return;
    }
    zkVec3 boneOrigin;
    zkMat3 boneAxis;
    const zkMat3& axis = GetPhysics()->GetAxis();
    // The bone lookup also fills boneOrigin. If it fails, a turned item falls back to the plain
    // placement below.
    if (IsRotatedItem(defName) && GetJointWorldTransformByName(bone, boneOrigin, boneAxis)) {
        item->SetOrigin(boneOrigin - ROTATED_SIDE_OFFSET * axis[1] + ROTATED_UP_OFFSET * axis[2]);
        // A quarter turn about the forward axis: axis[0] stays, and the other two swap with one
        // sign flipped, which keeps the matrix a pure rotation.
        item->SetAxis(zkMat3(axis[0], -axis[2], axis[1]));
    } else {
        item->Event_MoveToJoint(this, bone);
        item->SetAxis(axis);
    }
    item->BindToJoint(this, bone, false);
    // The handle lets Event_EnableItemClip find the item later, and lets the destructor remove it
    // if that event never runs.
    shelfItems[shelf] = gameLocal.HandleOf(item);
}

void wqItemCabinet::Event_EnableItemClip() {
    for (int& handle : shelfItems) {
        zkEntity* item = gameLocal.EntityForHandle(handle);
        if (item != nullptr && item->IsType(wqItem::Type)) {
            static_cast<wqItem*>(item)->EnablePickup();
        }
        // Clearing the handle ends the cabinet's hold on the item, including one that is not a
        // wqItem, so RemoveShelfItems will no longer delete it.
        if (item != nullptr) {
            handle = 0;
        }
    }
}
