#ifndef UI_MINIGAMES_GAMESSDWINDOW_H
#define UI_MINIGAMES_GAMESSDWINDOW_H

// The SSD arcade window: asteroids, astronauts and power-up pods fly at
// the player, who aims with the GUI cursor and fires with MOUSE1. Shot
// asteroids score, shot astronauts cost the level's penalty, astronauts
// that arrive are rescued, asteroids that arrive do damage, and a level
// ends once enough astronauts are rescued. All game data comes from keys
// of the definition block; the GUI drives the game through the window
// variables "beginLevel", "resetGame", "continueGame", "refreshGuiData".
//
// One step of 16 ms of game clock runs per content draw. The entities live
// in program-wide pools (ui/minigames/SSDEntities.h).

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "ui/Window.h"
#include "ui/minigames/SSDEntities.h"

struct ssdLevelData_t {
    float spawnBuffer = 0.0f;  // widens the area where asteroids appear
    int needToWin = 0;         // rescues that end the level
};

struct ssdAsteroidData_t {
    float speedMin = 0.0f, speedMax = 0.0f;
    float sizeMin = 0.0f, sizeMax = 0.0f;
    float rotateMin = 0.0f, rotateMax = 0.0f;
    int spawnMin = 0, spawnMax = 0;
    int asteroidHealth = 0;
    int asteroidPoints = 0;
    int asteroidDamage = 0;
};

struct ssdAstronautData_t {
    float speedMin = 0.0f, speedMax = 0.0f;
    float rotateMin = 0.0f, rotateMax = 0.0f;
    int spawnMin = 0, spawnMax = 0;
    int health = 0;
    int points = 0;
    int penalty = 0;
};

struct ssdPowerupData_t {
    float speedMin = 0.0f, speedMax = 0.0f;
    float rotateMin = 0.0f, rotateMax = 0.0f;
    int spawnMin = 0, spawnMax = 0;
};

struct ssdWeaponData_t {
    float speed = 0.0f;
    int damage = 0;
    int size = 0;
};

// The state that a reset clears and a save keeps as one block.
struct ssdGameState_t {
    bool gameRunning = false;
    int score = 0;
    int prebonusscore = 0;
    int health = 0;
    int currentWeapon = 0;
    int currentLevel = 0;
    int nextLevel = 0;
    int reserved = 0;
    int shotCount = 0;
    int hitCount = 0;
    int asteroidsDestroyed = 0;
    int nextAsteroidSpawnTime = 0;
    int astronautsKilled = 0;
    int astronautsRescued = 0;
    int nextAstronautSpawnTime = 0;
    int nextPowerupSpawnTime = 0;
    SSDEntity* target = nullptr;
};

class SSDCrossHair {
public:
    static constexpr int STANDARD = 0;
    static constexpr int SUPER = 1;

    virtual ~SSDCrossHair() = default;
    virtual void WriteToSaveGame(zkFile* f);
    virtual bool ReadFromSaveGame(zkMinigameSaveReader& reader);
    void LoadMaterials();
    void Draw(zkGuiCanvas* dc, float cursorX, float cursorY) const;

    const zkMaterial* materials[2] = {};
    int current = STANDARD;
    float width = 64.0f;
    float height = 64.0f;
};

class zkGameSSDWindow : public zkWindow {
public:
    static constexpr int STEP_MS = 16;
    // Record keys end in two digits: records 1 to 99.
    static constexpr int MAX_RECORDS = 99;

    zkGameSSDWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkGameSSDWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void Draw(int time, float x, float y) override;
    void WriteToSaveGame(zkFile* f) override;
    void ReadFromSaveGame(zkFile* f) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;

    void StepGame();
    void PublishGameState();

    // --- what the entities use ---
    int GameClock() const { return ssdTime; }
    zkList<SSDEntity*>& Entities() { return entities; }
    // Adds what a maker made; a full pool made nothing.
    void AddEntity(SSDEntity* entity) {
        if (entity != nullptr) {
            entities.Append(entity);
        }
    }
    // Plays on the window's rotating channel, 0 to 7.
    void PlaySound(const char* shader);
    // The effect of an open pod that reached the player.
    void ApplyPowerup(SSDPowerup* pod);
    // The current level's records. A level beyond the tables plays the
    // last one; without any, zero records.
    const ssdLevelData_t& LevelData() const;
    const ssdAsteroidData_t& AsteroidData() const;
    const ssdAstronautData_t& AstronautData() const;
    const ssdPowerupData_t& PowerupData() const;
    // The current weapon; one beyond the table is its last, none a zero weapon.
    const ssdWeaponData_t& Weapon() const;
    // Every entity of the list back to its pool; the list emptied.
    void ReleaseAllEntities();

    // --- what tests and tools read ---
    const ssdGameState_t& State() const { return gameStats; }
    ssdGameState_t& MutableState() { return gameStats; }
    int LevelCount() const { return levelCount; }
    int WeaponCount() const { return weaponCount; }
    int SuperBlasterEnd() const { return superBlasterTimeout; }
    const ssdAsteroidData_t& AsteroidRecord(int level) const { return asteroidData[level]; }
    const ssdAstronautData_t& AstronautRecord(int level) const { return astronautData[level]; }
    const ssdPowerupData_t& PowerupRecord(int level) const { return powerupData[level]; }
    const ssdLevelData_t& LevelRecord(int level) const { return levelData[level]; }
    const ssdWeaponData_t& WeaponRecord(int weapon) const { return weaponData[weapon]; }
    const SSDCrossHair& CrossHair() const { return crosshair; }

private:
    void InitGame();
    void ResetGameStats();
    void ResetLevelStats();
    // Levels with records: the count, within the tables.
    int Levels() const;
    zkWinBool* FindOwnVar(const char* name);
    // "levelcount" or "weaponCount"; a count above MAX_RECORDS is an error.
    int ParseRecordCount(const char* name, zkParser* src);
    // One quoted record key; true when the name is one.
    bool ParseRecordKey(const char* name, zkParser* src);
    void FindTarget();
    void AdvanceEntities();
    void CheckPlayerContact();
    void RemoveDestroyed();
    void FireShot(int key);
    void ShootAsteroid(SSDAsteroid* asteroid);
    void ShootAstronaut(SSDAstronaut* astronaut);
    void AsteroidReachesPlayer(SSDAsteroid* asteroid);
    void RescueAstronaut(SSDAstronaut* astronaut);
    void LevelComplete();
    void DamagePlayer(int damage);
    void AwardPoints(SSDEntity* entity, int points);
    void DetonateNuke();
    bool ReadSaveRecord(zkMinigameSaveReader& reader, zkFile* f);

    int ssdTime = 0;
    zkWinBool beginLevel;
    zkWinBool resetGame;
    zkWinBool continueGame;
    zkWinBool refreshGuiData;
    SSDCrossHair crosshair;
    zkBounds screenBounds;
    int levelCount = 0;
    zkList<ssdLevelData_t> levelData;
    zkList<ssdAsteroidData_t> asteroidData;
    zkList<ssdAstronautData_t> astronautData;
    zkList<ssdPowerupData_t> powerupData;
    int weaponCount = 0;
    zkList<ssdWeaponData_t> weaponData;
    int superBlasterTimeout = 0;
    ssdGameState_t gameStats;
    zkList<SSDEntity*> entities;
    int currentSound = 0;
};

#endif
