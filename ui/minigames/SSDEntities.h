#ifndef UI_MINIGAMES_SSDENTITIES_H
#define UI_MINIGAMES_SSDENTITIES_H

// The objects of the SSD arcade window: asteroids, astronauts, power-up
// pods, explosions, floating score texts and projectiles. They live in
// fixed program-wide pools (a new one takes the lowest free slot; a full
// pool makes nothing), move by the window's game clock, are drawn with a
// perspective projection onto the 640 x 480 screen and are saved pool by
// pool. The game's own random generator is program-wide too.
//
// Game space: x right, y up, z away from the player at z 0.

#include <cstdint>

#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkFile;
class zkGuiCanvas;
class zkMaterial;
class zkGameSSDWindow;
class zkMinigameSaveReader;

enum ssdEntityType_t {
    SSD_ENTITY_BASE = 0,
    SSD_ENTITY_ASTEROID = 1,
    SSD_ENTITY_ASTRONAUT = 2,
    SSD_ENTITY_EXPLOSION = 3,
    SSD_ENTITY_POINTS = 4,
    SSD_ENTITY_PROJECTILE = 5,
    SSD_ENTITY_POWERUP = 6,
};

class SSDEntity {
public:
    virtual ~SSDEntity() = default;
    virtual void WriteToSaveGame(zkFile* f);
    // False when the record does not read.
    virtual bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window);
    virtual void Advance() {}
    virtual void Draw(zkGuiCanvas* dc);
    virtual void Release() { inUse = false; }
    virtual void TakeShot(int) {}
    virtual void ReachPlayer() {}

    void ResetFields();
    void SetMaterial(const char* name);

    int type = SSD_ENTITY_BASE;
    int slot = 0;
    zkStr materialName;
    const zkMaterial* material = nullptr;
    zkVec3 position{0.0f, 0.0f, 0.0f};
    zkVec2 size{0.0f, 0.0f};
    float radius = 0.0f;
    float hitRadius = 0.0f;
    float rotation = 0.0f;
    zkVec4 matColor{1.0f, 1.0f, 1.0f, 1.0f};
    zkStr text;
    float textScale = 1.0f;
    zkVec4 textColor{1.0f, 1.0f, 1.0f, 1.0f};
    zkGameSSDWindow* window = nullptr;
    int currentTime = 0;
    int lastUpdate = 0;
    int elapsed = 0;
    bool destroyed = false;
    bool noHit = false;
    bool noPlayerDamage = false;
    bool inUse = false;
};

class SSDMover : public SSDEntity {
public:
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window) override;
    void Advance() override;

    zkVec3 speed{0.0f, 0.0f, 0.0f};
    float rotationSpeed = 0.0f;  // turns per second
};

class SSDAsteroid : public SSDMover {
public:
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window) override;

    int health = 0;
};

class SSDAstronaut : public SSDMover {
public:
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window) override;

    int health = 0;
};

enum ssdPowerupKind_t {
    SSD_POWERUP_HEALTH = 0,
    SSD_POWERUP_SUPER_BLASTER = 1,
    SSD_POWERUP_NUKE = 2,
    SSD_POWERUP_RESCUE = 3,
    SSD_POWERUP_BONUS_POINTS = 4,
    SSD_POWERUP_DAMAGE = 5,
    SSD_POWERUP_KINDS = 6,
};

class SSDPowerup : public SSDMover {
public:
    static constexpr int CLOSED = 0;
    static constexpr int OPEN = 1;

    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window) override;
    void TakeShot(int key) override;
    void ReachPlayer() override;

    int state = CLOSED;
    int kind = SSD_POWERUP_HEALTH;
};

class SSDExplosion : public SSDEntity {
public:
    static constexpr int FIREBALL = 0;
    static constexpr int TELEPORT = 1;

    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window) override;
    void Advance() override;

    zkVec2 finalSize{0.0f, 0.0f};
    int length = 0;
    int beginTime = 0;
    int endTime = 0;
    int kind = FIREBALL;
    SSDEntity* attached = nullptr;
    bool killBuddy = false;
    bool followBuddy = false;
};

class SSDPoints : public SSDEntity {
public:
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window) override;
    void Advance() override;

    int length = 0;
    int distance = 0;
    int beginTime = 0;
    int endTime = 0;
    zkVec3 beginPosition{0.0f, 0.0f, 0.0f};
    zkVec3 endPosition{0.0f, 0.0f, 0.0f};
    zkVec4 beginColor{1.0f, 1.0f, 1.0f, 1.0f};
    zkVec4 endColor{1.0f, 1.0f, 1.0f, 1.0f};
};

class SSDProjectile : public SSDEntity {
public:
    void WriteToSaveGame(zkFile* f) override;
    bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameSSDWindow* window) override;
    void Advance() override;

    zkVec3 dir{0.0f, 0.0f, 0.0f};
    zkVec3 speed{0.0f, 0.0f, 0.0f};
    int reserved[2] = {};
    zkVec3 endPosition{0.0f, 0.0f, 0.0f};
};

// --- the pools ---

constexpr int SSD_ASTEROID_POOL = 64;
constexpr int SSD_ASTRONAUT_POOL = 8;
constexpr int SSD_EXPLOSION_POOL = 64;
constexpr int SSD_POINTS_POOL = 16;
constexpr int SSD_PROJECTILE_POOL = 64;
constexpr int SSD_POWERUP_POOL = 64;

// The slot of that pool (types 1 to 6), or null for another type or a
// slot outside the pool.
SSDEntity* FindPoolEntity(int type, int slot);
// Slots of that pool; 0 for a type without one.
int PoolSize(int type);
// Every slot free again and the random seed back at 0: the program-wide
// state as at start-up, for tests.
void SSD_ResetProgramState();

// --- the random generator ---

// seed = seed x 69069 + 1; the low 15 bits.
int SSD_Random();
// A draw modulo n (its magnitude); 0 without a draw for n = 0.
int SSD_RandomInt(int n);
// A draw / 32768.
float SSD_RandomFraction();
// The seed, for tools and tests that replay a game from a save.
uint32_t SSD_RandomSeed();
void SSD_SetRandomSeed(uint32_t seed);

// --- the projection ---

// The distance of the screen plane: 320 x tan(45 degrees) in single precision.
float SSD_ProjectionDistance();
// Where a point lands on the 640 x 480 screen.
zkVec2 SSD_Project(const zkVec3& point);

// --- making entities (the caller adds them to the window's list) ---

SSDExplosion* MakeExplosion(zkGameSSDWindow* window, const zkVec3& position, const zkVec2& size, int length,
                            int kind, SSDEntity* attached, bool killBuddy, bool followBuddy);
SSDPoints* MakePoints(zkGameSSDWindow* window, const SSDEntity* entity, int points, int length, int distance,
                      const zkVec4& colour);
SSDProjectile* MakeProjectile(zkGameSSDWindow* window, const zkVec3& begin, const zkVec3& end, float speed,
                              int size);
SSDPowerup* MakePowerup(zkGameSSDWindow* window, float speed, float rotationSpeed);

// --- spawning (adds what it makes to the window's list) ---

void SpawnAsteroidIfDue(zkGameSSDWindow* window);
void SpawnAstronautIfDue(zkGameSSDWindow* window);
void SpawnPowerupIfDue(zkGameSSDWindow* window);

// The window's entity list by z, nearest first; a stable bubble sort.
void SortByDepth(zkGameSSDWindow* window);

// The pools' save records and the window's entity list.
void WriteSSDPools(zkGameSSDWindow* window, zkFile* f);
// Reads them into the pools and the window's list. A record or list entry
// naming no slot of a pool is skipped; false (nothing changed) for a record
// that does not read, a slot given twice, an entity of another type, or a
// list entry naming a slot that was not restored.
bool ReadSSDPools(zkGameSSDWindow* window, zkMinigameSaveReader& reader);

#endif
