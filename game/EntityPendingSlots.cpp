// Entity operations whose work is built later: persistence and network
// state, damage, GUIs and reactions,
// animation hooks, deformation and debug output. Until then each does the
// neutral thing; the save, snapshot and network-event handlers are the
// interim forms the rest of the game already relies on.

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

// --- persistence and network state (interim) ---

// The interim record keeps the earlier layout (a flag byte, then three
// bools) so existing saves and their goldens stay valid until the entity's
// own save record replaces it.
namespace {
// Saves and restores entity state, carries health and physics in snapshots, notes network events
// and hits, and gives neutral answers for the remaining hooks. Save and Restore must handle the
// same fields in the same order, and so must the two snapshot methods, because each reader relies
// on the position of what was written. These bit values are shared by the two flag-byte helpers,
// so changing one alters how existing saves are read. Network events from server and client meet
// in TakeNetEvent, apart from the replicated ones a client receives.
constexpr int LEGACY_CLIENT_SPAWNED = 0x04;
constexpr int LEGACY_FORCE_PUSHER_SORT = 0x08;
constexpr int LEGACY_NEVER_DORMANT = 0x10;
constexpr int LEGACY_DORMANT = 0x20;
constexpr int LEGACY_SELECTED = 0x40;
constexpr int LEGACY_NOTARGET = 0x80;

// Packs six flags into one byte; bits 0x01 and 0x02 stay clear. With just neverDormant and
// notarget set the result is 0x10 | 0x80 = 0x90.
int LegacyFlagByte(const entityFlags_t& flags) {
    return (flags.clientSpawned ? LEGACY_CLIENT_SPAWNED : 0) | (flags.forcePusherSort ? LEGACY_FORCE_PUSHER_SORT : 0) |
           (flags.neverDormant ? LEGACY_NEVER_DORMANT : 0) | (flags.isDormant ? LEGACY_DORMANT : 0) |
           (flags.selected ? LEGACY_SELECTED : 0) | (flags.notarget ? LEGACY_NOTARGET : 0);
}

// The inverse of LegacyFlagByte. All six flags are overwritten, so a clear bit turns its flag off;
// bits 0x01 and 0x02 are ignored. A byte of 0x90 sets neverDormant and notarget and clears the
// other four.
void SetLegacyFlagByte(entityFlags_t& flags, int byte) {
    flags.clientSpawned = (byte & LEGACY_CLIENT_SPAWNED) != 0;
    flags.forcePusherSort = (byte & LEGACY_FORCE_PUSHER_SORT) != 0;
    flags.neverDormant = (byte & LEGACY_NEVER_DORMANT) != 0;
    flags.isDormant = (byte & LEGACY_DORMANT) != 0;
    flags.selected = (byte & LEGACY_SELECTED) != 0;
    flags.notarget = (byte & LEGACY_NOTARGET) != 0;
}
}  // namespace

// Writes the state of defaultPhysics, whichever object the physics pointer names at the time.
void zkEntity::Save(zkSaveGame* savefile) const {
    savefile->WriteString(name.c_str());
    savefile->WriteDict(&spawnArgs);
    savefile->WriteInt(entityDefIndex);
    savefile->WriteByte(static_cast<uint8_t>(LegacyFlagByte(entityFlags)));
    savefile->WriteBool(entityFlags.networkSync);
    savefile->WriteBool(cinematic);
    savefile->WriteBool(entityFlags.hidden);
    // A pending present is not state: every restored entity refreshes and presents.
    savefile->WriteInt(thinkFlags & ~THINK_PRESENT);
    savefile->WriteInt(health);
    defaultPhysics.Save(savefile);
}

void zkEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(name);
    savefile->ReadDict(&spawnArgs);
    savefile->ReadInt(entityDefIndex);
    uint8_t flagByte = 0;
    savefile->ReadByte(flagByte);
    SetLegacyFlagByte(entityFlags, flagByte);
    bool flag = false;
    savefile->ReadBool(flag);
    entityFlags.networkSync = flag;
    savefile->ReadBool(cinematic);
    savefile->ReadBool(flag);
    entityFlags.hidden = flag;
    savefile->ReadInt(thinkFlags);
    savefile->ReadInt(health);
    defaultPhysics.Restore(savefile);
    // The record does not hold which physics object was in use, so a restored entity starts on its
    // default one; another has to be chosen again through SetPhysics.
    physics = &defaultPhysics;
    // Only an entity that holds its slot can be found by name.
    if (name.Length() > 0 && entityNumber >= 0 && entityNumber < ENTITY_SLOT_COUNT &&
        gameLocal.entities[entityNumber] == this) {
        // The lookup has to come before the entity is added, or it could find this very entity and
        // report a duplicate.
        if (gameLocal.FindEntity(name.c_str()) != nullptr) {
            savefile->Error("Multiple entities named '%s'", name.c_str());
        }
        gameLocal.AddEntityToHash(name.c_str(), this);
    }
}

namespace {
// Keeps just the latest event, overwriting the one before. An event number below 0 or from
// EVENT_MAXEVENTS up is refused, with the message left unread and the old record intact.
bool TakeNetEvent(zkEntity& ent, int event, int time, zkBitMsg& msg) {
    if (event < 0 || event >= zkEntity::EVENT_MAXEVENTS) {
        return false;
    }
    ent.lastNetEvent = event;
    ent.lastNetEventTime = time;
    // The parameter is optional: with fewer than 8 bits left nothing is read and -1 is stored.
    ent.lastNetEventParam = msg.GetRemainingReadBits() >= 8 ? msg.ReadBits(8) : -1;
    return true;
}
}  // namespace

// Physics goes first and health second, the order ReadFromSnapshot follows. Health is sent against
// a base of 0 with 32 bits, and both sides must agree on these two numbers.
void zkEntity::WriteToSnapshot(zkBitMsgDelta& msg) const {
    physics->WriteToSnapshot(msg);
    msg.WriteDeltaBits(0, health, 32);
}

void zkEntity::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physics->ReadFromSnapshot(msg);
    health = msg.ReadDeltaBits(0, 32);
}

bool zkEntity::ServerReceiveEvent(int event, int time, zkBitMsg& msg) { return TakeNetEvent(*this, event, time, msg); }

bool zkEntity::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    // Replicated events are handled apart and do not touch the last-event fields.
    if (event == EVENT_REPLICATED || event == EVENT_REPLICATED_DECL) {
        return ReceiveReplicatedEvent(event, msg);
    }
    return TakeNetEvent(*this, event, time, msg);
}

// Separate from the hidden flag, and not part of the record Save writes.
void zkEntity::HideForNetwork() { entityFlags.networkHidden = true; }

void zkEntity::ShowForNetwork() { entityFlags.networkHidden = false; }

// --- damage and health (interim: the last hit is only noted) ---

wqWoundManagerRenderEntity* zkEntity::CreateWoundManager() const { return nullptr; }

// Creates the manager on first use and keeps it. While CreateWoundManager returns null nothing is
// kept, so the next call asks again; callers must expect null.
wqWoundManagerRenderEntity* zkEntity::GetWoundManager() {
    if (woundManager == nullptr) {
        woundManager = CreateWoundManager();
    }
    return woundManager;
}

void zkEntity::SetHealth(int newHealth) { health = newHealth; }

float zkEntity::GetHealthFraction() const {
    const int most = GetMaxHealth();
    // A maximum of zero or less gives 0 and avoids the division. The result is not clamped: 50 of
    // 200 gives 0.25, but 150 of 100 gives 1.5.
    return most > 0 ? static_cast<float>(health) / static_cast<float>(most) : 0.0f;
}

// Accepts every origin and offers the centre of the physics bounds as the point to hit: bounds
// from (0, 0, 0) to (32, 32, 72) give (16, 16, 36).
bool zkEntity::CanBeDamagedFrom(const zkVec3& origin, zkVec3& damagePoint) {
    (void)origin;
    const zkBounds& absBounds = physics->GetAbsBounds();
    damagePoint = (absBounds.min + absBounds.max) * 0.5f;
    return true;
}

// Overwrites the record of the previous hit. Health stays as it is, and neither Pain nor Killed is
// called from here.
void zkEntity::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                      float damageScale, int location) {
    (void)inflictor;
    (void)location;
    lastDamageDef = damageDefName;
    lastDamageScale = damageScale;
    lastDamageDir = dir;
    lastDamageAttacker = attacker;
}

void zkEntity::AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity, const char* damageDefName,
                               bool broadcast) {
    (void)collision;
    (void)velocity;
    (void)damageDefName;
    (void)broadcast;
}

// The damage is passed by reference and comes back unchanged.
void zkEntity::DamageFeedback(zkEntity* victim, zkEntity* inflictor, int& damage) {
    (void)victim;
    (void)inflictor;
    (void)damage;
}

bool zkEntity::Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
    return false;
}

void zkEntity::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
}

void zkEntity::AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                                   int damageDefIndex, const zkMaterial* material) {
    (void)jointNum;
    (void)origin;
    (void)normal;
    (void)dir;
    (void)damageDefIndex;
    (void)material;
}

void zkEntity::DamageEntity(zkEntity* target, const char* damageDefName) {
    (void)target;
    (void)damageDefName;
}

void zkEntity::DelayDamageEntity(zkEntity* target, const char* damageDefName, float delay) {
    (void)target;
    (void)damageDefName;
    (void)delay;
}

// --- GUIs and reactions ---

void zkEntity::LoadReactions() {}

// --- animation hooks (the animated entity answers them) ---

int zkEntity::GetChannelForAnim(const char* animName) const {
    (void)animName;
    // Every animation name maps to channel 0, whereas GetChannelByName answers -1 for every key.
    return 0;
}

int zkEntity::GetChannelByName(const char* key) const {
    (void)key;
    return -1;
}

const char* zkEntity::GetChannelNameForAnim(const char* animName) const {
    (void)animName;
    // An empty string rather than null, so the result can be read as a string without a check.
    return "";
}

bool zkEntity::UpdateAnimationFrame(renderEntity_t* ent, const frameView_t* view) {
    (void)ent;
    (void)view;
    return false;
}

// --- deformation, tools and debug output ---

void zkEntity::UpdateDeformCallback() {}

void zkEntity::DrawMassInfo() {}

void zkEntity::GetDebugInfo(zkDict& info, int kind) {
    (void)info;
    (void)kind;
}

void zkEntity::OpenEditor() { editorOpened = true; }
