/*
 * Runs a first-person shooting minigame inside a GUI window, with drawing as its clock. Each draw
 * advances the world by one fixed step, publishes the score and status strings to the GUI, then
 * paints the entities and the crosshair. GUI scripts start, reset or continue the game through
 * four boolean window variables, which the step reads and clears; results go back as named events.
 * Level and weapon tables come from the window definition, where a count key has to precede its
 * numbered records. Shots use the target found by the latest step, and the save code writes and
 * reads one fixed field order.
 */
#include "ui/minigames/GameSSDWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/file/File.h"
#include "baselib/math/Math.h"
#include "baselib/parse/Parser.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/minigames/MinigameSupport.h"

namespace {

constexpr int FULL_HEALTH = 100;
constexpr int SUPER_BLASTER_MS = 10000;
constexpr int HEALTH_POD = 10;
constexpr int DAMAGE_POD = 10;
constexpr int BIG_EXPLOSION_MS = 300;
constexpr int SMALL_EXPLOSION_MS = 200;
constexpr int POINTS_MS = 1000;
constexpr int POINTS_RISE = 50;
// An entity whose z is at or below this is tested for contact with the player.
constexpr float CONTACT_Z = 100.0f;
// Depth at which a shot without a target is aimed.
constexpr float FAR_Z = 3900.0f;
constexpr int SOUND_CHANNELS = 8;
const zkVec3 MUZZLE(0.0f, -180.0f, 0.0f);
const zkVec4 GAIN_COLOUR(0.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 LOSS_COLOUR(1.0f, 0.0f, 0.0f, 1.0f);

// Same order as the pointer array in FindOwnVar, which pairs name and variable by index.
constexpr const char* VAR_NAMES[] = {"beginLevel", "resetGame", "continueGame", "refreshGuiData"};
constexpr const char* PRECACHED_MATERIALS[] = {
    "game/SSD/asteroid",
    "game/SSD/astronaut",
    "game/SSD/fball",
    "game/SSD/teleport",
    "game/SSD/fball",
    "game/SSD/powerupHealthClosed",
    "game/SSD/powerupHealthOpen",
    "game/SSD/powerupSuperBlasterClosed",
    "game/SSD/powerupSuperBlasterOpen",
    "game/SSD/powerupNukeClosed",
    "game/SSD/powerupNukeOpen",
    "game/SSD/powerupRescueClosed",
    "game/SSD/powerupRescueOpen",
    "game/SSD/powerupBonusPointsClosed",
    "game/SSD/powerupBonusPointsOpen",
    "game/SSD/powerupDamageClosed",
    "game/SSD/powerupDamageOpen",
};
// Looked up in InitGame, so a sound newly passed to PlaySound belongs here as well.
constexpr const char* SOUNDS[] = {"arcade_blaster", "arcade_capture", "arcade_explode"};

// Bytes of one saved level (its four records) and of one weapon.
constexpr int LEVEL_RECORD_BYTES = 8 + 44 + 36 + 24;
// One float and two ints of four bytes each, matching the weapon loop in WriteToSaveGame. Adding a
// saved field means changing this size too.
constexpr int WEAPON_RECORD_BYTES = 12;
// Count of ints in the saved state block; the write list in WriteToSaveGame and the pointer array
// in ReadSaveRecord both hold this many, in the same order.
constexpr int STATE_INTS = 15;

// The record number of a key: its last two characters as a decimal number
// (digits only, 0 without any).
int RecordNumber(const char* name) {
    const int length = static_cast<int>(std::strlen(name));
    // Only the last two characters count, so numbers need two digits: "levelData07" gives 7, but
    // "levelData7" ends in "a7", stops at the letter and gives 0, which ParseRecordKey treats as
    // no record.
    const char* digits = length > 2 ? name + length - 2 : name;
    int number = 0;
    for (; *digits >= '0' && *digits <= '9'; digits++) {
        number = number * 10 + (*digits - '0');
    }
    return number;
}

// Only the name is lowered, so the word passed in has to be lower case already.
bool NameContains(const char* name, const char* word) {
    zkStr lower(name);
    lower.ToLower();
    return std::strstr(lower.c_str(), word) != nullptr;
}

// Truncates instead of rounding: 2 of 3 gives 66. A whole of 0, such as no shots fired yet, gives
// 0 and avoids the division.
int Percent(int part, int whole) {
    return whole == 0 ? 0 : TruncateToInt(static_cast<float>(part) / static_cast<float>(whole) * 100.0f);
}

// Looks up a table entry without ever indexing outside it. With three usable entries, index 5
// yields entry 2 and index -1 yields entry 0; with none usable the caller gets a
// default-constructed record. That record is static, so the returned reference stays valid.
template <class T>
const T& Clamped(const zkList<T>& table, int index, int usable) {
    static const T none{};
    if (usable <= 0) {
        return none;
    }
    return table[std::clamp(index, 0, usable - 1)];
}

}  // namespace

// --- SSDCrossHair ---

void SSDCrossHair::LoadMaterials() {
    materials[STANDARD] = MinigameMaterial("game/SSD/crosshair_standard");
    materials[SUPER] = MinigameMaterial("game/SSD/crosshair_super");
    current = STANDARD;
    width = 64.0f;
    height = 64.0f;
}

// The cursor is the centre of the image, hence the half-size offsets; a cursor at (320, 240) puts
// the 64 by 64 image at (288, 208).
void SSDCrossHair::Draw(zkGuiCanvas* dc, float cursorX, float cursorY) const {
    if (dc != nullptr) {
        dc->DrawImage(cursorX - width / 2.0f, cursorY - height / 2.0f, width, height, materials[current],
                      zkVec4(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 1.0f);
    }
}

// Materials are not written, only the index of the current one; ReadFromSaveGame takes the three
// values in this order.
void SSDCrossHair::WriteToSaveGame(zkFile* f) {
    MinigameWriteInt(f, current);
    MinigameWriteFloat(f, width);
    MinigameWriteFloat(f, height);
}

bool SSDCrossHair::ReadFromSaveGame(zkMinigameSaveReader& reader) {
    // The save holds no materials, so they are loaded first. This also sets the standard crosshair
    // and size, which remain if the values below fail to read.
    LoadMaterials();
    const int index = reader.Index(2, false);
    const float newWidth = reader.Float();
    const float newHeight = reader.Float();
    if (!reader.Ok()) {
        return false;
    }
    current = index;
    width = newWidth;
    height = newHeight;
    return true;
}

// --- construction ---

zkGameSSDWindow::zkGameSSDWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    InitGame();
}

// Entities hold pool slots that outlive the window, so they have to be released here.
zkGameSSDWindow::~zkGameSSDWindow() {
    ReleaseAllEntities();
}

// Brings the window to its empty state: no levels, no weapons, clock at zero. It runs from the
// constructor, before any keyword is parsed, because it clears the counts that parsing fills in.
void zkGameSSDWindow::InitGame() {
    crosshair.LoadMaterials();
    for (zkWinBool* var : {&beginLevel, &resetGame, &continueGame, &refreshGuiData}) {
        *var = false;
    }
    ssdTime = 0;
    levelCount = 0;
    weaponCount = 0;
    // Screen-sized box centred on the origin, which CheckPlayerContact uses to tell a collision
    // from a near miss.
    screenBounds = zkBounds(zkVec3(-320.0f, -240.0f, 0.0f), zkVec3(320.0f, 240.0f, 0.0f));
    superBlasterTimeout = 0;
    currentSound = 0;
    // The results are dropped; the calls are made for the lookup alone, so that it happens at
    // construction and not during play.
    for (const char* name : PRECACHED_MATERIALS) {
        MinigameMaterial(name);
    }
    for (const char* sound : SOUNDS) {
        declManager->FindSoundShader(sound, true);
    }
    ReleaseAllEntities();
    ResetGameStats();
}

void zkGameSSDWindow::ResetGameStats() {
    gameStats = ssdGameState_t();
    gameStats.health = FULL_HEALTH;
}

// Clears what belongs to one level. Score, health, current weapon and nextLevel are left alone
// because they carry over from level to level.
void zkGameSSDWindow::ResetLevelStats() {
    gameStats.shotCount = 0;
    gameStats.hitCount = 0;
    gameStats.asteroidsDestroyed = 0;
    gameStats.nextAsteroidSpawnTime = 0;
    gameStats.nextAstronautSpawnTime = 0;
    gameStats.nextPowerupSpawnTime = 0;
    gameStats.astronautsKilled = 0;
    gameStats.astronautsRescued = 0;
    gameStats.target = nullptr;
}

void zkGameSSDWindow::ReleaseAllEntities() {
    // Release comes before Clear, since clearing drops only the pointers and would leave the pool
    // slots taken. The target points into the same entities, so it goes too.
    for (int i = 0; i < entities.Num(); i++) {
        entities[i]->Release();
    }
    entities.Clear();
    gameStats.target = nullptr;
}

// --- tables ---

int zkGameSSDWindow::Levels() const {
    // The smallest of the count and the four table sizes, so one index below it is valid in every
    // level table at once.
    return std::min({levelCount, levelData.Num(), asteroidData.Num(), astronautData.Num(), powerupData.Num()});
}

const ssdLevelData_t& zkGameSSDWindow::LevelData() const {
    return Clamped(levelData, gameStats.currentLevel, Levels());
}

const ssdAsteroidData_t& zkGameSSDWindow::AsteroidData() const {
    return Clamped(asteroidData, gameStats.currentLevel, Levels());
}

const ssdAstronautData_t& zkGameSSDWindow::AstronautData() const {
    return Clamped(astronautData, gameStats.currentLevel, Levels());
}

const ssdPowerupData_t& zkGameSSDWindow::PowerupData() const {
    return Clamped(powerupData, gameStats.currentLevel, Levels());
}

// A weapon index past the table falls back to the last weapon, so with a single weapon defined the
// super blaster fires that one.
const ssdWeaponData_t& zkGameSSDWindow::Weapon() const {
    return Clamped(weaponData, gameStats.currentWeapon, std::min(weaponCount, weaponData.Num()));
}

// --- definition keys ---

zkWinBool* zkGameSSDWindow::FindOwnVar(const char* name) {
    // Keep this order in step with VAR_NAMES.
    zkWinBool* vars[] = {&beginLevel, &resetGame, &continueGame, &refreshGuiData};
    for (int i = 0; i < 4; i++) {
        if (zkStr::CompareNoCase(name, VAR_NAMES[i]) == 0) {
            return vars[i];
        }
    }
    return nullptr;
}

zkWinVar* zkGameSSDWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    zkWinBool* own = FindOwnVar(name);
    if (own != nullptr) {
        // The owner is optional; callers that don't need it pass null.
        if (owner != nullptr) {
            *owner = this;
        }
        return own;
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

bool zkGameSSDWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    zkWinBool* own = FindOwnVar(name);
    if (own != nullptr) {
        *own = src->ParseBool();
        return true;
    }
    if (zkStr::CompareNoCase(name, "levelcount") == 0) {
        levelCount = ParseRecordCount(name, src);
        // Appends empty records to all four tables together, so they stay the same length. The
        // numbered keys fill them in later, and a level without keys keeps its defaults.
        for (int i = 0; i < levelCount; i++) {
            levelData.Append(ssdLevelData_t());
            asteroidData.Append(ssdAsteroidData_t());
            astronautData.Append(ssdAstronautData_t());
            powerupData.Append(ssdPowerupData_t());
        }
        return true;
    }
    if (zkStr::CompareNoCase(name, "weaponCount") == 0) {
        weaponCount = ParseRecordCount(name, src);
        for (int i = 0; i < weaponCount; i++) {
            weaponData.Append(ssdWeaponData_t());
        }
        return true;
    }
    if (ParseRecordKey(name, src)) {
        return true;
    }
    return zkWindow::ParseWindowKeyword(name, src);
}

// A count past the records the keys can number only adds empty ones, and a
// hostile one would fill the memory: the GUI fails to load instead.
int zkGameSSDWindow::ParseRecordCount(const char* name, zkParser* src) {
    const int count = src->ParseInt();
    // Zero or a negative count passes this test, adds no records, and leaves the lookups returning
    // the default record.
    if (count > MAX_RECORDS) {
        common->Error("file %s: window '%s' has %s %d, more than the %d records its keys can number",
                      src->CurrentFileName(), this->name.c_str(), name, count, MAX_RECORDS);
    }
    return count;
}

bool zkGameSSDWindow::ParseRecordKey(const char* name, zkParser* src) {
    struct recordKey_t {
        const char* word;
        const char* sourceName;
    };
    // The position in this table is the case number in the switch below, and entry 2 is the weapon
    // table.
    static constexpr recordKey_t KEYS[] = {{"leveldata", "LevelData"},
                                           {"asteroiddata", "AsteroidData"},
                                           {"weapondata", "WeaponData"},
                                           {"astronautdata", "AstronautData"},
                                           {"powerupdata", "PowerupData"}};
    int which = -1;
    // Matches the word anywhere in the name and stops at the first hit.
    for (int i = 0; i < 5 && which < 0; i++) {
        if (NameContains(name, KEYS[i].word)) {
            which = i;
        }
    }
    if (which < 0) {
        return false;
    }
    zkStr text;
    // The value is read before the record number is checked. A key for a record that doesn't
    // exist, or one placed before its count, is thus consumed and dropped, and parsing goes on
    // with the next key.
    ParseString(src, text);
    // Keys count from 1 and tables from 0, so "weaponData01" fills entry 0. A key without a number
    // gives -1 and is dropped.
    const int index = RecordNumber(name) - 1;
    const bool isWeapon = which == 2;
    const int count = isWeapon ? std::min(weaponCount, weaponData.Num()) : Levels();
    if (index < 0 || index >= count) {
        return true;
    }
    // The value is itself a small list of numbers, so it gets a parser of its own. The fields are
    // read by position, which makes the order in each case the format of the definition.
    zkParser record(text.c_str(), text.Length(), KEYS[which].sourceName);
    switch (which) {
        case 0: {
            ssdLevelData_t& level = levelData[index];
            level.spawnBuffer = record.ParseFloat();
            level.needToWin = record.ParseInt();
            break;
        }
        case 1: {
            ssdAsteroidData_t& a = asteroidData[index];
            a.speedMin = record.ParseFloat();
            a.speedMax = record.ParseFloat();
            a.sizeMin = record.ParseFloat();
            a.sizeMax = record.ParseFloat();
            a.rotateMin = record.ParseFloat();
            a.rotateMax = record.ParseFloat();
            a.spawnMin = record.ParseInt();
            a.spawnMax = record.ParseInt();
            a.asteroidHealth = record.ParseInt();
            // Damage comes before points here, while the saved record has points first.
            a.asteroidDamage = record.ParseInt();
            a.asteroidPoints = record.ParseInt();
            break;
        }
        case 2: {
            ssdWeaponData_t& w = weaponData[index];
            w.speed = record.ParseFloat();
            // Damage and size may be written with a fraction, which is cut off: 2.7 becomes 2.
            w.damage = TruncateToInt(record.ParseFloat());
            w.size = TruncateToInt(record.ParseFloat());
            break;
        }
        case 3: {
            ssdAstronautData_t& a = astronautData[index];
            a.speedMin = record.ParseFloat();
            a.speedMax = record.ParseFloat();
            a.rotateMin = record.ParseFloat();
            a.rotateMax = record.ParseFloat();
            a.spawnMin = record.ParseInt();
            a.spawnMax = record.ParseInt();
            a.health = record.ParseInt();
            a.points = record.ParseInt();
            a.penalty = record.ParseInt();
            break;
        }
        default: {
            ssdPowerupData_t& p = powerupData[index];
            p.speedMin = record.ParseFloat();
            p.speedMax = record.ParseFloat();
            p.rotateMin = record.ParseFloat();
            p.rotateMax = record.ParseFloat();
            p.spawnMin = record.ParseInt();
            p.spawnMax = record.ParseInt();
            break;
        }
    }
    return true;
}

// --- input and drawing ---

const char* zkGameSSDWindow::HandleEvent(const zkSysEvent* event, bool* updateVisuals) {
    // The base window handles the event first, and its result is returned whether or not a shot is
    // fired.
    const char* result = zkWindow::HandleEvent(event, updateVisuals);
    // A nonzero value2 means the key went down, so releasing the button fires nothing.
    if (gameStats.gameRunning && event->type == SE_KEY && event->value2 != 0 &&
        (event->value == K_MOUSE1 || event->value == K_MOUSE2)) {
        FireShot(event->value);
    }
    return result;
}

// Time moves only here, one step per draw. Publishing follows the step so the GUI strings show its
// outcome, including the step that ends the game, after which nothing is painted.
void zkGameSSDWindow::Draw(int, float, float) {
    StepGame();
    PublishGameState();
    if (!gameStats.gameRunning) {
        return;
    }
    SortByDepth(this);
    // Painted from the end of the list, so entry 0 lands on top. FindTarget searches from entry 0
    // and so prefers the entity painted last.
    for (int i = entities.Num() - 1; i >= 0; i--) {
        entities[i]->Draw(dc);
    }
    crosshair.Draw(dc, gui->CursorX(), gui->CursorY());
}

void zkGameSSDWindow::PlaySound(const char* shader) {
    MinigameSound(shader, currentSound);
    // Cycles through channels 0 to 7, so a new sound leaves the previous seven channels alone.
    currentSound = (currentSound + 1) % SOUND_CHANNELS;
}

// --- the step ---

void zkGameSSDWindow::StepGame() {
    // Each request flag is cleared as it is taken, so it acts once. The reset comes after the
    // level start and wins if both are set.
    if (beginLevel) {
        beginLevel = false;
        ReleaseAllEntities();
        ResetLevelStats();
        // LevelComplete advances only nextLevel; the move to that level happens here, when the GUI
        // asks for it.
        gameStats.currentLevel = gameStats.nextLevel;
        gameStats.gameRunning = true;
    }
    if (resetGame) {
        resetGame = false;
        ReleaseAllEntities();
        ResetGameStats();
    }
    // Resumes after a defeat with full health. Entities, score and level counters stay as they
    // were.
    if (continueGame) {
        continueGame = false;
        gameStats.health = FULL_HEALTH;
        gameStats.gameRunning = true;
    }
    if (refreshGuiData) {
        refreshGuiData = false;
        PublishGameState();
    }
    // While stopped, the clock stands still, so the super blaster's time does not run down between
    // levels.
    if (!gameStats.gameRunning) {
        return;
    }
    // A clock restored near the top of the int range stops there.
    ssdTime = ClampToInt(int64_t{ssdTime} + STEP_MS);
    // Zero means no super blaster is active.
    if (superBlasterTimeout != 0 && ssdTime > superBlasterTimeout) {
        gui->HandleNamedEvent("stopSuperBlaster");
        gameStats.currentWeapon = 0;
        superBlasterTimeout = 0;
    }
    // The target is picked before anything moves, so it matches the positions the player last saw.
    // Contact tests come after the move and mark entities as destroyed, so removal has to follow
    // them. The game may stop inside the contact check, yet the rest of the step still runs.
    FindTarget();
    AdvanceEntities();
    CheckPlayerContact();
    RemoveDestroyed();
    SpawnAsteroidIfDue(this);
    SpawnAstronautIfDue(this);
    SpawnPowerupIfDue(this);
}

// Projects each entity onto the 640 by 480 screen and takes the first one whose hit circle covers
// the cursor. Entities flagged noHit are passed over.
void zkGameSSDWindow::FindTarget() {
    const float cx = gui->CursorX();
    const float cy = gui->CursorY();
    const float z0 = SSD_ProjectionDistance();
    gameStats.target = nullptr;
    for (int i = 0; i < entities.Num(); i++) {
        SSDEntity* e = entities[i];
        if (e->noHit) {
            continue;
        }
        const float depth = z0 + e->position.z;
        // Perspective scales x by z0 / depth, then shifts it to the screen centre; the result is
        // the distance from the cursor. Screen y runs downward, so the next line subtracts it.
        const float sx = e->position.x * z0 / depth + 319.5f - cx;
        const float sy = 239.5f - e->position.y * z0 / depth - cy;
        // The circle shrinks linearly with distance: full hitRadius at depth 100, none at 4000. At
        // depth 2050 the factor is 0.5, so a radius of 60 reaches 30 pixels.
        const float reach = (1.0f - (depth - 100.0f) / 3900.0f) * e->hitRadius;
        if (reach * reach > sx * sx + sy * sy) {
            gameStats.target = e;
            return;
        }
    }
}

void zkGameSSDWindow::AdvanceEntities() {
    // Counting down from the starting size keeps anything appended during the pass out of it.
    for (int i = entities.Num() - 1; i >= 0; i--) {
        SSDEntity* e = entities[i];
        e->currentTime = ssdTime;
        // A lastUpdate of 0 marks an entity that has not been through a step yet. It only gets its
        // time recorded, otherwise its first elapsed value would span the whole game clock.
        if (e->lastUpdate != 0) {
            e->elapsed = ClampToInt(int64_t{e->currentTime} - e->lastUpdate);
            e->Advance();
        }
        e->lastUpdate = e->currentTime;
    }
}

// Decides what happens to entities that have come up to the screen: those overlapping its bounds
// act on the player, the others have flown past and are removed.
void zkGameSSDWindow::CheckPlayerContact() {
    for (int i = 0; i < entities.Num(); i++) {
        SSDEntity* e = entities[i];
        if (e->position.z > CONTACT_Z || e->noPlayerDamage) {
            continue;
        }
        const float h = e->hitRadius;
        const zkVec3& p = e->position;
        // Tests a box of half-width hitRadius around x and y, with z taken as 0. With bounds of
        // 320, an entity at x 350 and radius 40 starts at 310 and touches; at x 370 it starts at
        // 330 and misses.
        const bool overlaps = p.x + h >= screenBounds.min.x && p.x - h <= screenBounds.max.x &&
                              p.y + h >= screenBounds.min.y && p.y - h <= screenBounds.max.y &&
                              h >= screenBounds.min.z && -h <= screenBounds.max.z;
        if (!overlaps) {
            e->destroyed = true;
            continue;
        }
        // Every type gets this call; asteroids and astronauts also have rules kept in this window.
        // The type tag is what makes the casts below valid.
        e->ReachPlayer();
        if (e->type == SSD_ENTITY_ASTEROID) {
            AsteroidReachesPlayer(static_cast<SSDAsteroid*>(e));
        } else if (e->type == SSD_ENTITY_ASTRONAUT) {
            RescueAstronaut(static_cast<SSDAstronaut*>(e));
        }
    }
}

// A released entity is no target: a shot before the next step must not
// reach a free pool slot.
void zkGameSSDWindow::RemoveDestroyed() {
    // Compacts the list in place and keeps its order. From A, X, B, X, C with both X destroyed,
    // the first three slots become A, B, C and the last two are trimmed.
    int kept = 0;
    for (int i = 0; i < entities.Num(); i++) {
        SSDEntity* e = entities[i];
        if (e->destroyed) {
            e->Release();
            if (e == gameStats.target) {
                gameStats.target = nullptr;
            }
        } else {
            entities[kept++] = e;
        }
    }
    while (entities.Num() > kept) {
        entities.RemoveIndex(entities.Num() - 1);
    }
}

// --- rules ---

void zkGameSSDWindow::FireShot(int key) {
    if (key != K_MOUSE1) {
        return;
    }
    // Turns cursor coordinates into ones centred on the screen with y pointing up. A cursor at
    // (400, 180) becomes (80, 60), and a miss then aims at (640, 480) at the far depth.
    const float gx = gui->CursorX() - 320.0f;
    const float gy = -(gui->CursorY() - 240.0f);
    // Counted for hits and misses alike; hitCount over shotCount is the accuracy shown and
    // rewarded.
    gameStats.shotCount++;
    const ssdWeaponData_t& weapon = Weapon();
    SSDEntity* target = gameStats.target;
    if (target != nullptr) {
        AddEntity(MakeProjectile(this, MUZZLE, target->position, weapon.speed, weapon.size));
        gameStats.hitCount++;
        // Types other than asteroid and astronaut have no further rule here, so this call is their
        // whole reaction.
        target->TakeShot(key);
        if (target->type == SSD_ENTITY_ASTEROID) {
            ShootAsteroid(static_cast<SSDAsteroid*>(target));
        } else if (target->type == SSD_ENTITY_ASTRONAUT) {
            ShootAstronaut(static_cast<SSDAstronaut*>(target));
        }
    } else {
        AddEntity(MakeProjectile(this, MUZZLE, zkVec3(gx * 8.0f, gy * 8.0f, FAR_Z), weapon.speed, weapon.size));
    }
    PlaySound("arcade_blaster");
}

// Wears down the asteroid's health and destroys it at 0 or below. With health 10 and damage 4, two
// shots leave 6 and then 2, and the third destroys it.
void zkGameSSDWindow::ShootAsteroid(SSDAsteroid* asteroid) {
    asteroid->health = ClampToInt(int64_t{asteroid->health} - Weapon().damage);
    if (asteroid->health > 0) {
        AddEntity(MakeExplosion(this, asteroid->position, asteroid->size * 0.5f, SMALL_EXPLOSION_MS,
                                SSDExplosion::FIREBALL, asteroid, false, false));
        return;
    }
    AddEntity(MakeExplosion(this, asteroid->position, asteroid->size * 2.0f, BIG_EXPLOSION_MS, SSDExplosion::FIREBALL,
                            asteroid, true, true));
    PlaySound("arcade_explode");
    AwardPoints(asteroid, AsteroidData().asteroidPoints);
    // Keeps FindTarget from choosing the asteroid again.
    asteroid->noHit = true;
    gameStats.asteroidsDestroyed++;
}

void zkGameSSDWindow::ShootAstronaut(SSDAstronaut* astronaut) {
    astronaut->health = ClampToInt(int64_t{astronaut->health} - Weapon().damage);
    if (astronaut->health > 0) {
        AddEntity(MakeExplosion(this, astronaut->position, astronaut->size * 0.5f, SMALL_EXPLOSION_MS,
                                SSDExplosion::FIREBALL, astronaut, false, false));
        return;
    }
    AddEntity(MakeExplosion(this, astronaut->position, astronaut->size * 2.0f, BIG_EXPLOSION_MS,
                            SSDExplosion::FIREBALL, astronaut, true, true));
    PlaySound("arcade_explode");
    gameStats.astronautsKilled++;
    // The penalty is added to the score like any other award, so it has to be negative in the
    // definition to cost the player points.
    AwardPoints(astronaut, AstronautData().penalty);
    astronaut->noHit = true;
}

void zkGameSSDWindow::AsteroidReachesPlayer(SSDAsteroid* asteroid) {
    // Both flags are set because the asteroid can stay in the list after the contact; without
    // noPlayerDamage the next step would hurt the player again. No points are given and
    // asteroidsDestroyed doesn't change.
    asteroid->noHit = true;
    asteroid->noPlayerDamage = true;
    DamagePlayer(AsteroidData().asteroidDamage);
    AddEntity(MakeExplosion(this, asteroid->position, asteroid->size * 2.0f, BIG_EXPLOSION_MS, SSDExplosion::FIREBALL,
                            asteroid, true, true));
    PlaySound("arcade_explode");
}

// Reached by contact with the player and by the rescue powerup, which calls it for astronauts at
// any distance.
void zkGameSSDWindow::RescueAstronaut(SSDAstronaut* astronaut) {
    gameStats.astronautsRescued++;
    astronaut->noHit = true;
    astronaut->noPlayerDamage = true;
    AddEntity(MakeExplosion(this, astronaut->position, astronaut->size * 2.0f, BIG_EXPLOSION_MS,
                            SSDExplosion::TELEPORT, astronaut, true, true));
    PlaySound("arcade_capture");
    // Points are awarded before the level can complete, so they are part of the score recorded
    // ahead of the bonuses.
    AwardPoints(astronaut, AstronautData().points);
    // LevelComplete clears gameRunning, so when several astronauts are rescued in one go the level
    // is completed only once.
    if (gameStats.gameRunning && gameStats.astronautsRescued >= LevelData().needToWin) {
        LevelComplete();
    }
}

void zkGameSSDWindow::LevelComplete() {
    // Taken before the bonuses are added, so the GUI can show both totals.
    gameStats.prebonusscore = gameStats.score;
    // Each percent above 50 earns 20 points. 15 hits from 20 shots is 75 percent, so the bonus is
    // 500; half or fewer, or no shots at all, earns nothing.
    const int accuracyBonus = std::max(Percent(gameStats.hitCount, gameStats.shotCount) - 50, 0) * 20;
    gui->SetStateString("player_accuracy_score", FormatTemp("%i", accuracyBonus));
    gameStats.score = ClampToInt(int64_t{gameStats.score} + accuracyBonus);
    const int rescued = gameStats.astronautsRescued;
    // Same scale for astronauts: 9 rescued and 1 killed is 90 percent and earns 800.
    const int rescueBonus = std::max(Percent(rescued, gameStats.astronautsKilled + rescued) - 50, 0) * 20;
    gui->SetStateString("save_accuracy_score", FormatTemp("%i", rescueBonus));
    gameStats.score = ClampToInt(int64_t{gameStats.score} + rescueBonus);
    gui->HandleNamedEvent("stopSuperBlaster");
    gameStats.nextLevel++;
    gameStats.currentWeapon = 0;
    superBlasterTimeout = 0;
    gameStats.gameRunning = false;
    // nextLevel has already been raised. With three levels, finishing index 1 gives 2 and
    // "levelComplete"; finishing index 2 gives 3 and "gameComplete".
    gui->HandleNamedEvent(gameStats.nextLevel < levelCount ? "levelComplete" : "gameComplete");
}

// Health may drop below zero and is published that way. A fatal hit sends "playerDamage" first and
// then "gameOver".
void zkGameSSDWindow::DamagePlayer(int damage) {
    gameStats.health = ClampToInt(int64_t{gameStats.health} - damage);
    gui->SetStateString("player_health", FormatTemp("%i", gameStats.health));
    gui->HandleNamedEvent("playerDamage");
    if (gameStats.health <= 0) {
        gameStats.gameRunning = false;
        gui->HandleNamedEvent("gameOver");
    }
}

void zkGameSSDWindow::AwardPoints(SSDEntity* entity, int points) {
    // Zero points take the loss colour, since only values above 0 count as a gain.
    AddEntity(MakePoints(this, entity, points, POINTS_MS, POINTS_RISE, points > 0 ? GAIN_COLOUR : LOSS_COLOUR));
    // Summed in 64 bits and clamped, so a huge score stops at the int limit and does not wrap.
    gameStats.score = ClampToInt(int64_t{gameStats.score} + points);
    gui->SetStateString("player_score", FormatTemp("%i", gameStats.score));
}

void zkGameSSDWindow::ApplyPowerup(SSDPowerup* pod) {
    switch (pod->kind) {
        case SSD_POWERUP_HEALTH:
            // Never heals past full: 95 becomes 100, not 105.
            gameStats.health = std::min(ClampToInt(int64_t{gameStats.health} + HEALTH_POD), FULL_HEALTH);
            break;
        case SSD_POWERUP_SUPER_BLASTER:
            gui->HandleNamedEvent("startSuperBlaster");
            gameStats.currentWeapon = 1;
            // A second pod during the effect restarts the ten seconds and does not add to them.
            superBlasterTimeout = ClampToInt(int64_t{ssdTime} + SUPER_BLASTER_MS);
            break;
        case SSD_POWERUP_NUKE:
            DetonateNuke();
            break;
        case SSD_POWERUP_RESCUE:
            gui->HandleNamedEvent("rescueAll");
            // Goes by index and rereads the size, because each rescue adds entities to the list
            // being walked.
            for (int i = 0; i < entities.Num(); i++) {
                if (entities[i]->type == SSD_ENTITY_ASTRONAUT) {
                    RescueAstronaut(static_cast<SSDAstronaut*>(entities[i]));
                }
            }
            break;
        case SSD_POWERUP_BONUS_POINTS:
            // Awards in steps of 100: a remainder of 0 gives 100 and 4 gives 500.
            AwardPoints(pod, 100 * (SSD_Random() % 5) + 100);
            break;
        case SSD_POWERUP_DAMAGE:
            DamagePlayer(DAMAGE_POD);
            PlaySound("arcade_explode");
            break;
        default:
            break;
    }
}

// Destroys asteroids whatever health they have left, awarding points for each.
void zkGameSSDWindow::DetonateNuke() {
    gui->HandleNamedEvent("nuke");
    for (int i = 0; i < entities.Num(); i++) {
        if (entities[i]->type != SSD_ENTITY_ASTEROID) {
            continue;
        }
        SSDEntity* asteroid = entities[i];
        AddEntity(MakeExplosion(this, asteroid->position, asteroid->size * 2.0f, BIG_EXPLOSION_MS,
                                SSDExplosion::FIREBALL, asteroid, true, true));
        AwardPoints(asteroid, AsteroidData().asteroidPoints);
        asteroid->noHit = true;
        gameStats.asteroidsDestroyed++;
    }
    // One sound after the loop covers the whole blast, which keeps it from using up the channels.
    PlaySound("arcade_explode");
}

void zkGameSSDWindow::PublishGameState() {
    // Levels are counted from 0 inside and from 1 on screen.
    gui->SetStateString("nextLevel", FormatTemp("%i", gameStats.nextLevel + 1));
    gui->SetStateString("currentLevel", FormatTemp("%i", gameStats.currentLevel + 1));
    gui->SetStateString("player_accuracy", FormatTemp("%d%%", Percent(gameStats.hitCount, gameStats.shotCount)));
    const int rescued = gameStats.astronautsRescued;
    gui->SetStateString("save_accuracy",
                        FormatTemp("%d%%", Percent(rescued, rescued + gameStats.astronautsKilled)));
    if (gameStats.target != nullptr) {
        // Rounded toward zero to whole hundreds, so a z of 1234 shows as 1200 meters.
        const int meters = TruncateToInt(gameStats.target->position.z / 100.0f) * 100;
        gui->SetStateString("target_info", FormatTemp("%i meters", meters));
    } else {
        gui->SetStateString("target_info", "No Target");
    }
    gui->SetStateString("player_health", FormatTemp("%i", gameStats.health));
    gui->SetStateString("player_score", FormatTemp("%i", gameStats.score));
    gui->SetStateString("player_prebonusscore", FormatTemp("%i", gameStats.prebonusscore));
    gui->SetStateString("level_complete",
                        FormatTemp("%i/%i", gameStats.astronautsRescued, LevelData().needToWin));
    if (superBlasterTimeout != 0) {
        // Widened to 64 bits because a restored timeout and clock can be far enough apart to
        // overflow an int. The string is not updated once the timeout is 0.
        const float secondsLeft = static_cast<float>(int64_t{superBlasterTimeout} - ssdTime) / 1000.0f;
        gui->SetStateString("super_blaster_time", FormatTemp("%.2f", secondsLeft));
    }
}

// --- save games ---

void zkGameSSDWindow::WriteToSaveGame(zkFile* f) {
    zkWindow::WriteToSaveGame(f);
    MinigameWriteInt(f, ssdTime);
    for (zkWinBool* var : {&beginLevel, &resetGame, &continueGame, &refreshGuiData}) {
        var->WriteToSaveGame(f);
    }
    crosshair.WriteToSaveGame(f);
    MinigameWriteVec3(f, screenBounds.min);
    MinigameWriteVec3(f, screenBounds.max);
    // Writes the usable number of levels, not levelCount, so that the count matches the records
    // that follow.
    const int levels = Levels();
    MinigameWriteInt(f, levels);
    for (int i = 0; i < levels; i++) {
        MinigameWriteFloat(f, levelData[i].spawnBuffer);
        MinigameWriteInt(f, levelData[i].needToWin);
        const ssdAsteroidData_t& a = asteroidData[i];
        for (float v : {a.speedMin, a.speedMax, a.sizeMin, a.sizeMax, a.rotateMin, a.rotateMax}) {
            MinigameWriteFloat(f, v);
        }
        for (int v : {a.spawnMin, a.spawnMax, a.asteroidHealth, a.asteroidPoints, a.asteroidDamage}) {
            MinigameWriteInt(f, v);
        }
        const ssdAstronautData_t& s = astronautData[i];
        for (float v : {s.speedMin, s.speedMax, s.rotateMin, s.rotateMax}) {
            MinigameWriteFloat(f, v);
        }
        for (int v : {s.spawnMin, s.spawnMax, s.health, s.points, s.penalty}) {
            MinigameWriteInt(f, v);
        }
        const ssdPowerupData_t& p = powerupData[i];
        for (float v : {p.speedMin, p.speedMax, p.rotateMin, p.rotateMax}) {
            MinigameWriteFloat(f, v);
        }
        MinigameWriteInt(f, p.spawnMin);
        MinigameWriteInt(f, p.spawnMax);
    }
    const int weapons = std::min(weaponCount, weaponData.Num());
    MinigameWriteInt(f, weapons);
    for (int i = 0; i < weapons; i++) {
        MinigameWriteFloat(f, weaponData[i].speed);
        MinigameWriteInt(f, weaponData[i].damage);
        MinigameWriteInt(f, weaponData[i].size);
    }
    MinigameWriteInt(f, superBlasterTimeout);
    // The 72-byte state block, field by field; the target's 8 bytes are zeros.
    const ssdGameState_t& g = gameStats;
    MinigameWriteBool(f, g.gameRunning);
    // One byte for the flag, 3 of padding, 15 ints and the 8 target bytes make 1 + 3 + 60 + 8 =
    // 72.
    const uint8_t padding[8] = {};
    f->Write(padding, 3);
    for (int v : {g.score, g.prebonusscore, g.health, g.currentWeapon, g.currentLevel, g.nextLevel, g.reserved,
                  g.shotCount, g.hitCount, g.asteroidsDestroyed, g.nextAsteroidSpawnTime, g.astronautsKilled,
                  g.astronautsRescued, g.nextAstronautSpawnTime, g.nextPowerupSpawnTime}) {
        MinigameWriteInt(f, v);
    }
    f->Write(padding, 8);
    WriteSSDPools(this, f);
}

// Everything is read aside first; a record that does not read, or names a
// crosshair, pool slot or entity that does not exist, is refused and the
// game keeps what it had.
void zkGameSSDWindow::ReadFromSaveGame(zkFile* f) {
    zkWindow::ReadFromSaveGame(f);
    // The base window has already failed to read its part, so the file position can't be relied on
    // for the rest.
    if (saveReadFailed) {
        return;
    }
    zkMinigameSaveReader reader(f);
    if (!ReadSaveRecord(reader, f)) {
        common->Warning("zkGameSSDWindow::ReadFromSaveGame: the saved game is damaged and was not restored");
        saveReadFailed = true;
    }
}

bool zkGameSSDWindow::ReadSaveRecord(zkMinigameSaveReader& reader, zkFile* f) {
    const int newTime = reader.Int();
    for (zkWinBool* var : {&beginLevel, &resetGame, &continueGame, &refreshGuiData}) {
        // These variables read from the file themselves, so a failure has to be passed on to the
        // reader by hand. After an earlier failure they are not read at all.
        if (reader.Ok() && !var->ReadFromSaveGame(f)) {
            reader.Fail();
        }
    }
    SSDCrossHair newCrosshair;
    // The result can be ignored, because a failure also shows in reader.Ok(), which is checked
    // before anything is taken over.
    newCrosshair.ReadFromSaveGame(reader);
    const zkVec3 boundsMin = reader.Vec3();
    const zkVec3 boundsMax = reader.Vec3();
    const int levels = reader.Count(LEVEL_RECORD_BYTES);
    zkList<ssdLevelData_t> newLevels;
    zkList<ssdAsteroidData_t> newAsteroids;
    zkList<ssdAstronautData_t> newAstronauts;
    zkList<ssdPowerupData_t> newPowerups;
    // Stops at the first failed read, so a damaged file doesn't fill the lists with empty records.
    for (int i = 0; i < levels && reader.Ok(); i++) {
        ssdLevelData_t level;
        level.spawnBuffer = reader.Float();
        level.needToWin = reader.Int();
        ssdAsteroidData_t a;
        for (float* v : {&a.speedMin, &a.speedMax, &a.sizeMin, &a.sizeMax, &a.rotateMin, &a.rotateMax}) {
            *v = reader.Float();
        }
        // Points before damage, as in the save loop and unlike the text definition.
        for (int* v : {&a.spawnMin, &a.spawnMax, &a.asteroidHealth, &a.asteroidPoints, &a.asteroidDamage}) {
            *v = reader.Int();
        }
        ssdAstronautData_t s;
        for (float* v : {&s.speedMin, &s.speedMax, &s.rotateMin, &s.rotateMax}) {
            *v = reader.Float();
        }
        for (int* v : {&s.spawnMin, &s.spawnMax, &s.health, &s.points, &s.penalty}) {
            *v = reader.Int();
        }
        ssdPowerupData_t p;
        for (float* v : {&p.speedMin, &p.speedMax, &p.rotateMin, &p.rotateMax}) {
            *v = reader.Float();
        }
        p.spawnMin = reader.Int();
        p.spawnMax = reader.Int();
        newLevels.Append(level);
        newAsteroids.Append(a);
        newAstronauts.Append(s);
        newPowerups.Append(p);
    }
    const int weapons = reader.Count(WEAPON_RECORD_BYTES);
    zkList<ssdWeaponData_t> newWeapons;
    for (int i = 0; i < weapons && reader.Ok(); i++) {
        ssdWeaponData_t w;
        w.speed = reader.Float();
        w.damage = reader.Int();
        w.size = reader.Int();
        newWeapons.Append(w);
    }
    const int newTimeout = reader.Int();
    ssdGameState_t state;
    state.gameRunning = reader.Bool();
    // Skips the three padding bytes after the flag.
    for (int i = 0; i < 3; i++) {
        reader.Bool();
    }
    int* ints[STATE_INTS] = {&state.score,
                             &state.prebonusscore,
                             &state.health,
                             &state.currentWeapon,
                             &state.currentLevel,
                             &state.nextLevel,
                             &state.reserved,
                             &state.shotCount,
                             &state.hitCount,
                             &state.asteroidsDestroyed,
                             &state.nextAsteroidSpawnTime,
                             &state.astronautsKilled,
                             &state.astronautsRescued,
                             &state.nextAstronautSpawnTime,
                             &state.nextPowerupSpawnTime};
    for (int* v : ints) {
        *v = reader.Int();
    }
    // These two ints consume the eight bytes written in place of the target.
    reader.Int();
    reader.Int();
    // The pools come last in the file, and theirs is the last read that can fail. Past this point
    // there are only assignments, so the tables, clock and state change together.
    if (!reader.Ok() || !ReadSSDPools(this, reader)) {
        return false;
    }
    ssdTime = newTime;
    crosshair = newCrosshair;
    screenBounds = zkBounds(boundsMin, boundsMax);
    levelCount = levels;
    levelData = newLevels;
    asteroidData = newAsteroids;
    astronautData = newAstronauts;
    powerupData = newPowerups;
    weaponCount = weapons;
    weaponData = newWeapons;
    superBlasterTimeout = newTimeout;
    gameStats = state;
    // The save doesn't say which entity was targeted; the next running step finds one again from
    // the cursor.
    gameStats.target = nullptr;
    return true;
}
