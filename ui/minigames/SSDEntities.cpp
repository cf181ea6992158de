/*
 * Holds the fixed pools behind the SSD game's entities and makes, moves, draws, sorts and saves
 * them. Spawners and makers take a free slot, fill it in and mark it in use last; the window's
 * list then points into the pools. The window's clock decides spawns and lifetimes, and an entity
 * ends by having its destroyed flag set, not by freeing itself. Chance comes from one shared seed,
 * so the order of draws is part of the game's behaviour. Loading gathers pools and list aside and
 * replaces the live ones only after everything was read.
 */
#include "ui/minigames/SSDEntities.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "baselib/file/File.h"
#include "baselib/math/Math.h"
#include "baselib/math/Random.h"
#include "ui/GuiCanvas.h"
#include "ui/WinVar.h"
#include "ui/minigames/GameSSDWindow.h"
#include "ui/minigames/MinigameSupport.h"

namespace {

// Movers start at this depth and fly towards smaller z. With a projection distance of 320 they are
// drawn here at 320 / 3320, about a tenth, of their size at z 0.
constexpr float SPAWN_Z = 3000.0f;
constexpr float EXPLOSION_OFFSET = 50.0f;
constexpr float POINTS_TEXT_SCALE = 0.4f;
constexpr float ASTRONAUT_SIZE = 256.0f;
constexpr float POWERUP_SIZE = 200.0f;
// Share of the size that becomes the hit radius: a pod of 200 gets 60, an astronaut of 256 gets
// 76.8.
constexpr float HIT_RADIUS_SHARE = 0.3f;
constexpr int POD_EXPLOSION_MS = 300;

// A slot is free while its inUse is false. Its address stays fixed, which the window's list and
// the explosions' links rely on.
SSDAsteroid asteroidPool[SSD_ASTEROID_POOL];
SSDAstronaut astronautPool[SSD_ASTRONAUT_POOL];
SSDExplosion explosionPool[SSD_EXPLOSION_POOL];
SSDPoints pointsPool[SSD_POINTS_POOL];
SSDProjectile projectilePool[SSD_PROJECTILE_POOL];
SSDPowerup powerupPool[SSD_POWERUP_POOL];

uint32_t randomSeed = 0;

// Row by kind, column by state, so the rows must keep the order of the kind constants, with closed
// before open.
constexpr const char* POWERUP_MATERIALS[SSD_POWERUP_KINDS][2] = {
    {"game/SSD/powerupHealthClosed", "game/SSD/powerupHealthOpen"},
    {"game/SSD/powerupSuperBlasterClosed", "game/SSD/powerupSuperBlasterOpen"},
    {"game/SSD/powerupNukeClosed", "game/SSD/powerupNukeOpen"},
    {"game/SSD/powerupRescueClosed", "game/SSD/powerupRescueOpen"},
    {"game/SSD/powerupBonusPointsClosed", "game/SSD/powerupBonusPointsOpen"},
    {"game/SSD/powerupDamageClosed", "game/SSD/powerupDamageOpen"},
};

// The lowest free slot of a pool, or null when it is full.
template <class T, int N>
T* FreeSlot(T (&pool)[N]) {
    // inUse is only tested here, not set: until the caller sets it, the next call hands out the
    // same slot again.
    for (int i = 0; i < N; i++) {
        if (!pool[i].inUse) {
            pool[i].slot = i;
            return &pool[i];
        }
    }
    return nullptr;
}

// The screen x of a point (without the half-pixel centre) at its depth.
float Perspective(float v, float z) {
    // At z 0 a value stays as it is; at z 320, one projection distance away, it is halved.
    const float z0 = SSD_ProjectionDistance();
    return v * z0 / (z0 + z);
}

// Bytes of the smallest saved entity: its slot number and the base record.
constexpr int ENTITY_RECORD_MIN_BYTES = 4 + 96;

}  // namespace

// --- random generator and projection ---

int SSD_Random() {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sequence depends on the seed
    // alone. The result is 0 to 32767; from seed 0 the first draw is 1.
    randomSeed = randomSeed * zkRandom::MULTIPLIER + 1u;
    return static_cast<int>(randomSeed & 0x7fff);
}

int SSD_RandomInt(int n) {
    // Avoids a division by zero and makes no draw, so the seed stays put. A negative n works too,
    // as the remainder takes the sign of the draw: 12 % -5 is 2.
    if (n == 0) {
        return 0;
    }
    return SSD_Random() % n;
}

float SSD_RandomFraction() {
    return static_cast<float>(SSD_Random()) / 32768.0f;
}

uint32_t SSD_RandomSeed() {
    return randomSeed;
}

void SSD_SetRandomSeed(uint32_t seed) {
    randomSeed = seed;
}

float SSD_ProjectionDistance() {
    // Half of a 640 wide view seen at 90 degrees: 320 * tan(45 degrees) is about 320. Computed at
    // the first call only.
    static const float z0 = 320.0f * std::tan(0.5f * 90.0f * zkMath::DEG2RAD);
    return z0;
}

zkVec2 SSD_Project(const zkVec3& point) {
    // y is subtracted because it points up in the game but down on the screen.
    return zkVec2(Perspective(point.x, point.z) + 319.5f, 239.5f - Perspective(point.y, point.z));
}

// --- pools ---

SSDEntity* FindPoolEntity(int type, int slot) {
    // PoolSize gives 0 for an unknown type, so no slot number gets past this test for one.
    if (slot < 0 || slot >= PoolSize(type)) {
        return nullptr;
    }
    switch (type) {
        case SSD_ENTITY_ASTEROID:
            return &asteroidPool[slot];
        case SSD_ENTITY_ASTRONAUT:
            return &astronautPool[slot];
        case SSD_ENTITY_EXPLOSION:
            return &explosionPool[slot];
        case SSD_ENTITY_POINTS:
            return &pointsPool[slot];
        case SSD_ENTITY_PROJECTILE:
            return &projectilePool[slot];
        case SSD_ENTITY_POWERUP:
            return &powerupPool[slot];
        default:
            return nullptr;
    }
}

int PoolSize(int type) {
    switch (type) {
        case SSD_ENTITY_ASTEROID:
            return SSD_ASTEROID_POOL;
        case SSD_ENTITY_ASTRONAUT:
            return SSD_ASTRONAUT_POOL;
        case SSD_ENTITY_EXPLOSION:
            return SSD_EXPLOSION_POOL;
        case SSD_ENTITY_POINTS:
            return SSD_POINTS_POOL;
        case SSD_ENTITY_PROJECTILE:
            return SSD_PROJECTILE_POOL;
        case SSD_ENTITY_POWERUP:
            return SSD_POWERUP_POOL;
        default:
            return 0;
    }
}

void SSD_ResetProgramState() {
    for (int type = SSD_ENTITY_ASTEROID; type <= SSD_ENTITY_POWERUP; type++) {
        for (int slot = 0; slot < PoolSize(type); slot++) {
            FindPoolEntity(type, slot)->inUse = false;
        }
    }
    randomSeed = 0;
}

// --- SSDEntity ---

void SSDEntity::ResetFields() {
    // Type and inUse are cleared too, so a maker must call this first and set them afterwards. The
    // slot is left alone because FreeSlot has just set it; the window and the fields of the
    // derived kinds are for the maker to fill.
    type = SSD_ENTITY_BASE;
    materialName = "";
    material = nullptr;
    position.Zero();
    size.Zero();
    radius = 0.0f;
    hitRadius = 0.0f;
    rotation = 0.0f;
    matColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    text = "";
    textScale = 1.0f;
    textColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    currentTime = 0;
    lastUpdate = 0;
    destroyed = false;
    noHit = false;
    noPlayerDamage = false;
    inUse = false;
}

// The name is kept beside the pointer because a save stores the name, and loading looks the
// material up again.
void SSDEntity::SetMaterial(const char* name) {
    materialName = name;
    material = MinigameMaterial(name);
}

void SSDEntity::Draw(zkGuiCanvas* dc) {
    if (dc == nullptr) {
        return;
    }
    const float halfW = size.x * 0.5f;
    const float halfH = size.y * 0.5f;
    // Two opposite corners are projected, so both place and size follow from the depth: a pod 200
    // wide at x 0, z 320 reaches from 50 left to 50 right of the centre and is drawn 100 wide.
    const zkVec2 topLeft = SSD_Project(zkVec3(position.x - halfW, position.y + halfH, position.z));
    const zkVec2 bottomRight = SSD_Project(zkVec3(position.x + halfW, position.y - halfH, position.z));
    dc->DrawImageRotated(topLeft.x, topLeft.y, std::fabs(bottomRight.x - topLeft.x),
                         std::fabs(topLeft.y - bottomRight.y), material, matColor, 1.0f, 1.0f,
                         rotation * zkMath::DEG2RAD);
    if (text.Length() > 0) {
        dc->DrawTextBlock(text.c_str(), textScale, 0, textColor, zkRectangle(topLeft.x, topLeft.y, 640.0f, 480.0f),
                          false);
    }
}

// The field order is the format, and ReadFromSaveGame must match it. With two empty strings the
// record takes 96 bytes, the figure in ENTITY_RECORD_MIN_BYTES, so that constant must follow any
// change here. The slot is not part of it; WritePool writes that in front.
void SSDEntity::WriteToSaveGame(zkFile* f) {
    MinigameWriteInt(f, type);
    MinigameWriteString(f, materialName.c_str());
    MinigameWriteVec3(f, position);
    MinigameWriteVec2(f, size);
    MinigameWriteFloat(f, radius);
    MinigameWriteFloat(f, hitRadius);
    MinigameWriteFloat(f, rotation);
    MinigameWriteVec4(f, matColor);
    MinigameWriteString(f, text.c_str());
    MinigameWriteFloat(f, textScale);
    MinigameWriteVec4(f, textColor);
    MinigameWriteInt(f, currentTime);
    MinigameWriteInt(f, lastUpdate);
    MinigameWriteInt(f, elapsed);
    MinigameWriteBool(f, destroyed);
    MinigameWriteBool(f, noHit);
    MinigameWriteBool(f, noPlayerDamage);
    MinigameWriteBool(f, inUse);
}

bool SSDEntity::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    window = newWindow;
    type = reader.Int();
    const zkStr name = reader.String();
    position = reader.Vec3();
    size = reader.Vec2();
    radius = reader.Float();
    hitRadius = reader.Float();
    rotation = reader.Float();
    matColor = reader.Vec4();
    text = reader.String();
    textScale = reader.Float();
    textColor = reader.Vec4();
    currentTime = reader.Int();
    lastUpdate = reader.Int();
    elapsed = reader.Int();
    destroyed = reader.Bool();
    noHit = reader.Bool();
    noPlayerDamage = reader.Bool();
    inUse = reader.Bool();
    if (!reader.Ok()) {
        return false;
    }
    SetMaterial(name.c_str());
    return true;
}

// --- SSDMover and its kinds ---

void SSDMover::Advance() {
    // elapsed is in milliseconds, speed in units per second and rotationSpeed in full turns per
    // second. With elapsed 16, a rotationSpeed of 0.5 turns by 0.5 * 0.016 * 360 = 2.88 degrees.
    const float t = static_cast<float>(elapsed) / 1000.0f;
    position += speed * t;
    rotation += rotationSpeed * t * 360.0f;
    // One correction is enough as long as a step turns by less than a full circle.
    if (rotation >= 360.0f) {
        rotation -= 360.0f;
    } else if (rotation < 0.0f) {
        rotation += 360.0f;
    }
}

void SSDMover::WriteToSaveGame(zkFile* f) {
    SSDEntity::WriteToSaveGame(f);
    MinigameWriteVec3(f, speed);
    MinigameWriteFloat(f, rotationSpeed);
}

bool SSDMover::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    // The result can be ignored: a failure stays in the reader, later reads give zeros, and the
    // final Ok() reports it. The other kinds do the same.
    SSDEntity::ReadFromSaveGame(reader, newWindow);
    speed = reader.Vec3();
    rotationSpeed = reader.Float();
    return reader.Ok();
}

void SSDAsteroid::WriteToSaveGame(zkFile* f) {
    SSDMover::WriteToSaveGame(f);
    MinigameWriteInt(f, health);
}

bool SSDAsteroid::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    SSDMover::ReadFromSaveGame(reader, newWindow);
    health = reader.Int();
    return reader.Ok();
}

void SSDAstronaut::WriteToSaveGame(zkFile* f) {
    SSDMover::WriteToSaveGame(f);
    MinigameWriteInt(f, health);
}

bool SSDAstronaut::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    SSDMover::ReadFromSaveGame(reader, newWindow);
    health = reader.Int();
    return reader.Ok();
}

void SSDPowerup::WriteToSaveGame(zkFile* f) {
    SSDMover::WriteToSaveGame(f);
    MinigameWriteInt(f, state);
    MinigameWriteInt(f, kind);
}

bool SSDPowerup::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    SSDMover::ReadFromSaveGame(reader, newWindow);
    state = reader.Int();
    kind = reader.Int();
    // The kind picks a material and an effect from tables of six.
    if (kind < 0 || kind >= SSD_POWERUP_KINDS) {
        reader.Fail();
    }
    return reader.Ok();
}

// The damage value is ignored: the first shot opens a pod, the next one ends it. Both make a
// fireball twice the pod's size that follows it, but only the second has killBuddy set.
void SSDPowerup::TakeShot(int) {
    const zkVec2 explosionSize = size * 2.0f;
    if (state == CLOSED) {
        window->AddEntity(MakeExplosion(window, position, explosionSize, POD_EXPLOSION_MS, SSDExplosion::FIREBALL, this,
                                       false, true));
        state = OPEN;
        SetMaterial(POWERUP_MATERIALS[kind][OPEN]);
        return;
    }
    window->AddEntity(
        MakeExplosion(window, position, explosionSize, POD_EXPLOSION_MS, SSDExplosion::FIREBALL, this, true, true));
    window->PlaySound("arcade_explode");
    // destroyed is not set here but left to the explosion's killBuddy, so the pod flies on behind
    // the fireball with both flags set.
    noHit = true;
    noPlayerDamage = true;
}

void SSDPowerup::ReachPlayer() {
    if (state == OPEN) {
        window->ApplyPowerup(this);
    }
    destroyed = true;
}

// --- SSDExplosion ---

void SSDExplosion::Advance() {
    // Depth follows the attached entity even without followBuddy, which keeps the explosion nearer
    // to the player than the thing it covers.
    if (attached != nullptr) {
        if (followBuddy) {
            position.x = attached->position.x;
            position.y = attached->position.y;
        }
        position.z = attached->position.z - EXPLOSION_OFFSET;
    }
    // Grows evenly from 0 to finalSize: begun at 1000 with length 300, it has half its size at
    // 1150. The difference is taken in 64 bits because loaded times may be any int.
    size = finalSize * (static_cast<float>(int64_t{currentTime} - beginTime) / static_cast<float>(length));
    if (currentTime > endTime) {
        destroyed = true;
        if (killBuddy && attached != nullptr) {
            attached->destroyed = true;
        }
    }
}

void SSDExplosion::WriteToSaveGame(zkFile* f) {
    SSDEntity::WriteToSaveGame(f);
    MinigameWriteVec2(f, finalSize);
    MinigameWriteInt(f, length);
    MinigameWriteInt(f, beginTime);
    MinigameWriteInt(f, endTime);
    MinigameWriteInt(f, kind);
    // A pointer means nothing in a later run, so the link is saved as type and slot, with the base
    // type and -1 for none.
    MinigameWriteInt(f, attached != nullptr ? attached->type : SSD_ENTITY_BASE);
    MinigameWriteInt(f, attached != nullptr ? attached->slot : -1);
    MinigameWriteBool(f, killBuddy);
    MinigameWriteBool(f, followBuddy);
}

bool SSDExplosion::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    SSDEntity::ReadFromSaveGame(reader, newWindow);
    finalSize = reader.Vec2();
    length = reader.Int();
    beginTime = reader.Int();
    endTime = reader.Int();
    kind = reader.Int();
    const int attachedType = reader.Int();
    const int attachedSlot = reader.Int();
    killBuddy = reader.Bool();
    followBuddy = reader.Bool();
    // Pool slots keep their addresses, so the link holds once the pools are restored.
    attached = attachedType == SSD_ENTITY_BASE ? nullptr : FindPoolEntity(attachedType, attachedSlot);
    if (attachedType != SSD_ENTITY_BASE && attached == nullptr) {
        reader.Fail();
    }
    return reader.Ok();
}

// --- SSDPoints ---

void SSDPoints::Advance() {
    // Share of the lifetime gone by: with length 1000 and begun at 2000, it is 0.25 at 2250. Place
    // and colour are worked out from both ends each time, so rounding errors do not add up.
    const float f = static_cast<float>(int64_t{currentTime} - beginTime) / static_cast<float>(length);
    if (f <= 0.0f) {
        position = beginPosition;
        textColor = beginColor;
    } else if (f >= 1.0f) {
        position = endPosition;
        textColor = endColor;
    } else {
        position = beginPosition + (endPosition - beginPosition) * f;
        textColor = beginColor + (endColor - beginColor) * f;
    }
    if (currentTime > endTime) {
        destroyed = true;
    }
}

void SSDPoints::WriteToSaveGame(zkFile* f) {
    SSDEntity::WriteToSaveGame(f);
    MinigameWriteInt(f, length);
    MinigameWriteInt(f, distance);
    MinigameWriteInt(f, beginTime);
    MinigameWriteInt(f, endTime);
    MinigameWriteVec3(f, beginPosition);
    MinigameWriteVec3(f, endPosition);
    MinigameWriteVec4(f, beginColor);
    MinigameWriteVec4(f, endColor);
}

bool SSDPoints::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    SSDEntity::ReadFromSaveGame(reader, newWindow);
    length = reader.Int();
    distance = reader.Int();
    beginTime = reader.Int();
    endTime = reader.Int();
    beginPosition = reader.Vec3();
    endPosition = reader.Vec3();
    beginColor = reader.Vec4();
    endColor = reader.Vec4();
    return reader.Ok();
}

// --- SSDProjectile ---

void SSDProjectile::Advance() {
    const float t = static_cast<float>(elapsed) / 1000.0f;
    // dir has length 1, so speed is in units per second along the path. Its z part serves for all
    // axes because MakeProjectile sets the three alike.
    position += dir * speed.z * t;
    if (position.z > endPosition.z) {
        destroyed = true;
    }
}

void SSDProjectile::WriteToSaveGame(zkFile* f) {
    SSDEntity::WriteToSaveGame(f);
    MinigameWriteVec3(f, dir);
    MinigameWriteVec3(f, speed);
    MinigameWriteInt(f, reserved[0]);
    MinigameWriteInt(f, reserved[1]);
    MinigameWriteVec3(f, endPosition);
}

bool SSDProjectile::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* newWindow) {
    SSDEntity::ReadFromSaveGame(reader, newWindow);
    dir = reader.Vec3();
    speed = reader.Vec3();
    reserved[0] = reader.Int();
    reserved[1] = reader.Int();
    endPosition = reader.Vec3();
    return reader.Ok();
}

// --- makers ---

SSDExplosion* MakeExplosion(zkGameSSDWindow* window, const zkVec3& position, const zkVec2& size, int length,
                            int kind, SSDEntity* attached, bool killBuddy, bool followBuddy) {
    // A full pool is a normal outcome, and AddEntity skips the null. The maker does not list the
    // entity itself; its caller passes the result to AddEntity.
    SSDExplosion* e = FreeSlot(explosionPool);
    if (e == nullptr) {
        return nullptr;
    }
    e->ResetFields();
    e->window = window;
    e->type = SSD_ENTITY_EXPLOSION;
    e->kind = kind;
    e->SetMaterial(kind == SSDExplosion::FIREBALL ? "game/SSD/fball" : "game/SSD/teleport");
    e->position = zkVec3(position.x, position.y, position.z - EXPLOSION_OFFSET);
    e->finalSize = size;
    e->length = length;
    e->beginTime = window->GameClock();
    e->endTime = ClampToInt(int64_t{e->beginTime} + length);
    e->size.Zero();
    e->noHit = true;
    e->noPlayerDamage = true;
    e->attached = attached;
    e->killBuddy = killBuddy;
    e->followBuddy = followBuddy;
    e->inUse = true;
    return e;
}

// Made with its type set (the list and the save name entities by type and slot).
SSDPoints* MakePoints(zkGameSSDWindow* window, const SSDEntity* entity, int points, int length, int distance,
                      const zkVec4& colour) {
    SSDPoints* p = FreeSlot(pointsPool);
    if (p == nullptr) {
        return nullptr;
    }
    p->ResetFields();
    p->window = window;
    p->type = SSD_ENTITY_POINTS;
    p->distance = distance;
    p->length = length;
    p->beginTime = window->GameClock();
    p->endTime = ClampToInt(int64_t{p->beginTime} + length);
    p->textScale = POINTS_TEXT_SCALE;
    p->text = FormatTemp("%d", points);
    float textWidth = 0.0f;
    zkGuiCanvas* dc = window->GetDC();
    // Without a canvas the width stays 0, and the text starts at the entity's point instead of
    // being centred on it.
    if (dc != nullptr) {
        for (int i = 0; i < p->text.Length(); i++) {
            textWidth += static_cast<float>(dc->GlyphAdvance(p->text[i], POINTS_TEXT_SCALE));
        }
    }
    const zkVec3& at = entity->position;
    // The point is projected once and stored at depth 0, where Draw's projection changes nothing,
    // so the text then moves in pixels. An entity at x 200, z 320 projects to 100; for a text 30
    // wide sx is 100 - 0.5 - 15 = 84.5, and Draw puts its left edge at 84.5 + 319.5 = 404.
    const float sx = Perspective(at.x, at.z) + 319.5f - 320.0f - textWidth / 2.0f;
    const float sy = Perspective(at.y, at.z) + 0.5f;
    p->size.Zero();
    p->beginPosition = zkVec3(sx, sy, 0.0f);
    // y points up, so a positive distance makes the text rise.
    p->endPosition = zkVec3(sx, sy + static_cast<float>(distance), 0.0f);
    p->position = p->beginPosition;
    p->beginColor = zkVec4(colour.x, colour.y, colour.z, 1.0f);
    p->endColor = zkVec4(1.0f, 1.0f, 1.0f, 0.0f);
    p->noHit = true;
    p->noPlayerDamage = true;
    p->inUse = true;
    return p;
}

// Made with its type set, like the score texts.
SSDProjectile* MakeProjectile(zkGameSSDWindow* window, const zkVec3& begin, const zkVec3& end, float speed,
                              int size) {
    SSDProjectile* p = FreeSlot(projectilePool);
    if (p == nullptr) {
        return nullptr;
    }
    p->ResetFields();
    p->window = window;
    p->type = SSD_ENTITY_PROJECTILE;
    p->SetMaterial("game/SSD/fball");
    p->size = zkVec2(static_cast<float>(size), static_cast<float>(size));
    p->position = begin;
    p->endPosition = end;
    p->dir = end - begin;
    const float length = p->dir.Length();
    // Equal end points give length 0; the division is skipped and dir stays zero.
    if (length != 0.0f) {
        p->dir = p->dir * (1.0f / length);
    }
    p->speed = zkVec3(speed, speed, speed);
    p->noHit = true;
    p->inUse = true;
    return p;
}

SSDPowerup* MakePowerup(zkGameSSDWindow* window, float speed, float rotationSpeed) {
    SSDPowerup* p = FreeSlot(powerupPool);
    if (p == nullptr) {
        return nullptr;
    }
    p->ResetFields();
    p->speed = zkVec3(0.0f, 0.0f, -speed);
    p->size = zkVec2(POWERUP_SIZE, POWERUP_SIZE);
    p->radius = POWERUP_SIZE;
    p->hitRadius = POWERUP_SIZE * HIT_RADIUS_SHARE;
    p->rotationSpeed = rotationSpeed;
    p->window = window;
    p->type = SSD_ENTITY_POWERUP;
    p->position.z = SPAWN_Z;
    // x falls in -320 to 319, y in -240 to 239. Drawing x, y and kind in another order would give
    // different pods from the same seed.
    p->position.x = static_cast<float>(SSD_Random() % 640 - 320);
    p->position.y = static_cast<float>(SSD_Random() % 480 - 240);
    // Seven values for six kinds: the spare one becomes health, which therefore comes up about
    // twice as often as another kind.
    p->kind = SSD_Random() % 7;
    if (p->kind == SSD_POWERUP_KINDS) {
        p->kind = SSD_POWERUP_HEALTH;
    }
    p->state = SSDPowerup::CLOSED;
    p->SetMaterial(POWERUP_MATERIALS[p->kind][SSDPowerup::CLOSED]);
    p->inUse = true;
    return p;
}

// --- spawning ---

namespace {

// The clock plus a delay drawn from min up to max.
int NextSpawnTime(int now, int min, int max) {
    // max itself is not reached: min 500 and max 1500 give a delay of 500 to 1499 ms. Equal values
    // give exactly min, through the zero case of SSD_RandomInt.
    const int delay = SSD_RandomInt(ClampToInt(int64_t{max} - min));
    return ClampToInt(int64_t{now} + min + delay);
}

int RandomSpan(float min, float max) {
    // The span is cut to an int, so callers get whole steps above min: 200.5 to 203.2 has a span
    // of 2 and yields 200.5 or 201.5. A span below 1 yields min itself.
    return SSD_RandomInt(TruncateToInt(max - min));
}

float RandomRotationSpeed(float min, float max) {
    return (max - min) * SSD_RandomFraction() + min;
}

void SetUpMover(SSDMover* m, zkGameSSDWindow* window, int type, const char* material, float size, float speed,
                float rotationSpeed) {
    // Must come first, as it clears what the next lines set. Health, position, starting angle and
    // inUse are left to the caller.
    m->ResetFields();
    m->speed = zkVec3(0.0f, 0.0f, -speed);
    m->rotationSpeed = rotationSpeed;
    m->window = window;
    m->type = type;
    m->SetMaterial(material);
    m->size = zkVec2(size, size);
    m->radius = size;
    m->hitRadius = size * HIT_RADIUS_SHARE;
}

}  // namespace

void SpawnAsteroidIfDue(zkGameSSDWindow* window) {
    ssdGameState_t& state = window->MutableState();
    const int now = window->GameClock();
    if (now < state.nextAsteroidSpawnTime) {
        return;
    }
    const ssdAsteroidData_t& data = window->AsteroidData();
    const float margin = window->LevelData().spawnBuffer * 2.0f;
    // Place, speed, size and spin are drawn before a slot is looked for, so a full pool uses up
    // the same draws, except for the starting angle.
    const float x = static_cast<float>(SSD_RandomInt(TruncateToInt(margin + 640.0f))) - (margin + 320.0f);
    const float y = static_cast<float>(SSD_RandomInt(TruncateToInt(margin + 480.0f))) - (margin + 240.0f);
    const float speed = static_cast<float>(RandomSpan(data.speedMin, data.speedMax)) + data.speedMin;
    const float size = static_cast<float>(RandomSpan(data.sizeMin, data.sizeMax)) + data.sizeMin;
    const float rotationSpeed = RandomRotationSpeed(data.rotateMin, data.rotateMax);
    SSDAsteroid* a = FreeSlot(asteroidPool);
    if (a != nullptr) {
        SetUpMover(a, window, SSD_ENTITY_ASTEROID, "game/SSD/asteroid", size, speed, rotationSpeed);
        a->health = data.asteroidHealth;
        a->rotation = static_cast<float>(SSD_Random() % 360);
        a->position = zkVec3(x, y, SPAWN_Z);
        a->inUse = true;
        window->AddEntity(a);
    }
    // Set even when no slot was free, so a full pool drops this asteroid and waits a new delay
    // instead of trying again at each step.
    state.nextAsteroidSpawnTime = NextSpawnTime(now, data.spawnMin, data.spawnMax);
}

void SpawnAstronautIfDue(zkGameSSDWindow* window) {
    ssdGameState_t& state = window->MutableState();
    const int now = window->GameClock();
    if (now < state.nextAstronautSpawnTime) {
        return;
    }
    const ssdAstronautData_t& data = window->AstronautData();
    // Astronauts get no margin from spawnBuffer and share one fixed size; otherwise the steps
    // match those for asteroids.
    const float x = static_cast<float>(SSD_Random() % 640 - 320);
    const float y = static_cast<float>(SSD_Random() % 480 - 240);
    const float speed = static_cast<float>(RandomSpan(data.speedMin, data.speedMax)) + data.speedMin;
    const float rotationSpeed = RandomRotationSpeed(data.rotateMin, data.rotateMax);
    SSDAstronaut* a = FreeSlot(astronautPool);
    if (a != nullptr) {
        SetUpMover(a, window, SSD_ENTITY_ASTRONAUT, "game/SSD/astronaut", ASTRONAUT_SIZE, speed, rotationSpeed);
        a->health = data.health;
        a->rotation = static_cast<float>(SSD_Random() % 360);
        a->position = zkVec3(x, y, SPAWN_Z);
        a->inUse = true;
        window->AddEntity(a);
    }
    state.nextAstronautSpawnTime = NextSpawnTime(now, data.spawnMin, data.spawnMax);
}

void SpawnPowerupIfDue(zkGameSSDWindow* window) {
    ssdGameState_t& state = window->MutableState();
    const int now = window->GameClock();
    if (now < state.nextPowerupSpawnTime) {
        return;
    }
    const ssdPowerupData_t& data = window->PowerupData();
    const float speed = static_cast<float>(RandomSpan(data.speedMin, data.speedMax)) + data.speedMin;
    const float rotationSpeed = RandomRotationSpeed(data.rotateMin, data.rotateMax);
    // The place and kind are drawn inside MakePowerup, after its slot check, so a full pool uses
    // fewer draws than a successful spawn.
    window->AddEntity(MakePowerup(window, speed, rotationSpeed));
    state.nextPowerupSpawnTime = NextSpawnTime(now, data.spawnMin, data.spawnMax);
}

void SortByDepth(zkGameSSDWindow* window) {
    zkList<SSDEntity*>& list = window->Entities();
    // Bubble sort, nearest first. Each pass moves the farthest remaining entity to the end, so the
    // next pass can stop one earlier; a list of none or one skips the loop.
    for (int end = list.Num() - 1; end > 0; end--) {
        bool swapped = false;
        for (int i = 0; i < end; i++) {
            // Only a strictly greater depth swaps, so entities at equal depth keep their order
            // from step to step.
            if (list[i]->position.z > list[i + 1]->position.z) {
                std::swap(list[i], list[i + 1]);
                swapped = true;
            }
        }
        // A pass without a swap proves the order, so a sorted list of 100 costs one pass of 99
        // comparisons.
        if (!swapped) {
            break;
        }
    }
}

// --- save records ---

namespace {

template <class T, int N>
void WritePool(T (&pool)[N], zkFile* f) {
    int count = 0;
    for (const T& entity : pool) {
        count += entity.inUse ? 1 : 0;
    }
    MinigameWriteInt(f, count);
    for (int i = 0; i < N; i++) {
        if (pool[i].inUse) {
            // Explosion links and the saved list name entities by slot, so each entity must return
            // to the slot it had.
            MinigameWriteInt(f, i);
            pool[i].WriteToSaveGame(f);
        }
    }
}

// One pool's records, read aside: each slot at most once, holding an entity
// of the pool's own type that is in use (only those are written; a listed
// entity not in use would have its slot handed out again). A record for a
// slot the pool does not have is read and dropped, so it reaches no slot and
// the rest of the save still loads.
template <class T, int N>
struct pendingPool_t {
    std::vector<std::pair<int, T>> records;

    // The live pool is left untouched; records wait here until Commit. After a failure they may be
    // incomplete, so the caller must not commit them.
    void Read(T (&)[N], int type, zkMinigameSaveReader& reader, zkGameSSDWindow* window) {
        // A record takes at least 100 bytes, so with 450 bytes left a count of 5 fails before any
        // entity is built.
        const int count = reader.Count(ENTITY_RECORD_MIN_BYTES);
        if (count > N) {
            reader.Fail();
        }
        for (int i = 0; i < count && reader.Ok(); i++) {
            const int slot = reader.Int();
            const bool inPool = slot >= 0 && slot < N;
            if (!reader.Ok() || (inPool && seen[slot])) {
                reader.Fail();
                return;
            }
            T entity;
            // Read even for a slot outside the pool, because reading the record is what moves the
            // reader on to the next one.
            entity.ReadFromSaveGame(reader, window);
            if (entity.type != type || !entity.inUse) {
                reader.Fail();
            }
            if (inPool) {
                seen[slot] = true;
                // The entity's own record lacks the slot, so it is filled in before Commit copies
                // the whole entity over the pool's.
                entity.slot = slot;
                records.emplace_back(slot, std::move(entity));
            }
        }
    }
    void Commit(T (&pool)[N]) {
        for (auto& record : records) {
            pool[record.first] = record.second;
        }
    }
    bool Holds(int slot) const { return slot >= 0 && slot < N && seen[slot]; }

    bool seen[N] = {};
};

}  // namespace

// The pools go out in a fixed order that ReadSSDPools repeats, then the list as pairs of type and
// slot, 8 bytes each. The list is saved separately because its order cannot be told from the
// pools.
void WriteSSDPools(zkGameSSDWindow* window, zkFile* f) {
    WritePool(asteroidPool, f);
    WritePool(astronautPool, f);
    WritePool(explosionPool, f);
    WritePool(pointsPool, f);
    WritePool(projectilePool, f);
    WritePool(powerupPool, f);
    zkList<SSDEntity*>& list = window->Entities();
    MinigameWriteInt(f, list.Num());
    for (int i = 0; i < list.Num(); i++) {
        MinigameWriteInt(f, list[i]->type);
        MinigameWriteInt(f, list[i]->slot);
    }
}

bool ReadSSDPools(zkGameSSDWindow* window, zkMinigameSaveReader& reader) {
    pendingPool_t<SSDAsteroid, SSD_ASTEROID_POOL> asteroids;
    pendingPool_t<SSDAstronaut, SSD_ASTRONAUT_POOL> astronauts;
    pendingPool_t<SSDExplosion, SSD_EXPLOSION_POOL> explosions;
    pendingPool_t<SSDPoints, SSD_POINTS_POOL> points;
    pendingPool_t<SSDProjectile, SSD_PROJECTILE_POOL> projectiles;
    pendingPool_t<SSDPowerup, SSD_POWERUP_POOL> powerups;
    asteroids.Read(asteroidPool, SSD_ENTITY_ASTEROID, reader, window);
    astronauts.Read(astronautPool, SSD_ENTITY_ASTRONAUT, reader, window);
    // Links to entities can be resolved before the pools are restored, as they need only the
    // addresses of the slots.
    explosions.Read(explosionPool, SSD_ENTITY_EXPLOSION, reader, window);
    points.Read(pointsPool, SSD_ENTITY_POINTS, reader, window);
    projectiles.Read(projectilePool, SSD_ENTITY_PROJECTILE, reader, window);
    powerups.Read(powerupPool, SSD_ENTITY_POWERUP, reader, window);

    // The list may only name restored entities, each once; an entry that
    // names no slot at all is skipped.
    auto restored = [&](int type, int slot) {
        switch (type) {
            case SSD_ENTITY_ASTEROID:
                return asteroids.Holds(slot);
            case SSD_ENTITY_ASTRONAUT:
                return astronauts.Holds(slot);
            case SSD_ENTITY_EXPLOSION:
                return explosions.Holds(slot);
            case SSD_ENTITY_POINTS:
                return points.Holds(slot);
            case SSD_ENTITY_PROJECTILE:
                return projectiles.Holds(slot);
            case SSD_ENTITY_POWERUP:
                return powerups.Holds(slot);
            default:
                return false;
        }
    };
    const int count = reader.Count(8);
    std::vector<SSDEntity*> list;
    std::vector<bool> listed(static_cast<size_t>(SSD_ENTITY_POWERUP + 1) * SSD_ASTEROID_POOL, false);
    for (int i = 0; i < count && reader.Ok(); i++) {
        const int type = reader.Int();
        const int slot = reader.Int();
        SSDEntity* entity = FindPoolEntity(type, slot);
        if (entity == nullptr) {
            continue;  // names no slot: left out of the list
        }
        // One number per pair of type and slot. It is unique only while no pool is larger than the
        // asteroid pool, which sets both the stride and the size of listed.
        const size_t key = static_cast<size_t>(type) * SSD_ASTEROID_POOL + static_cast<size_t>(slot);
        // Asks the records just read, not the live pools, which still hold the state from before
        // the load.
        if (!restored(type, slot) || listed[key]) {
            reader.Fail();
            break;
        }
        listed[key] = true;
        list.push_back(entity);
    }
    // The last exit before anything changes: after a failure the live pools and the list are as
    // they were.
    if (!reader.Ok()) {
        return false;
    }
    // Must come before the commits: it works through the old list, whose entities lie in the same
    // pools, and would otherwise release restored slots. The list is filled last because this call
    // empties it.
    window->ReleaseAllEntities();
    asteroids.Commit(asteroidPool);
    astronauts.Commit(astronautPool);
    explosions.Commit(explosionPool);
    points.Commit(pointsPool);
    projectiles.Commit(projectilePool);
    powerups.Commit(powerupPool);
    for (SSDEntity* entity : list) {
        window->AddEntity(entity);
    }
    return true;
}
