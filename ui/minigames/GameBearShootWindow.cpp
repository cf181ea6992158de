/*
 * Runs and draws the game from a fixed set of sprites, one step for each Draw call. A step first
 * handles the new-game and continue requests, then launches and moves the bear, steers the target,
 * changes the wind, advances the sprites and finally settles clock and score. The steps talk
 * through shared flags: StepBear raises updateScore and bearHitTarget, StepTarget reacts to the
 * hit, and StepClockAndScore consumes the score request, so their order matters. The sprite list
 * owns the sprites, while the named pointers only refer to its entries and must be renewed
 * whenever the list is rebuilt. Saving stores those pointers as list indexes, and loading builds a
 * complete new list before replacing the old one.
 */
#include "ui/minigames/GameBearShootWindow.h"

#include <cmath>

#include "baselib/file/File.h"
#include "baselib/math/Math.h"
#include "baselib/math/Random.h"
#include "baselib/parse/Parser.h"
#include "framework/CVar.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "sound/SoundWorld.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/minigames/MinigameSupport.h"

// The angle is read on every running step, the force only at the moment of launch. A new game
// resets both.
zkCVar bearTurretAngle("bearTurretAngle", "0", CVAR_FLOAT, "");
zkCVar bearTurretForce("bearTurretForce", "200", CVAR_FLOAT, "");

namespace {

// Speeds are in units per second and y grows downward, so gravity is positive: it adds 3.84 to the
// fall speed in each 0.016 s step.
constexpr float GRAVITY = 240.0f;
constexpr float GROUND_Y = 380.0f;
constexpr float REST_SPEED = 25.0f;
constexpr float OFF_SCREEN_X = 650.0f;
constexpr float BEAR_SIZE = 24.0f;
constexpr float HIT_SHRINK_MS = 2000.0f;
constexpr float MISS_SHRINK_MS = 750.0f;
constexpr float SINK_SPEED = 230.0f;
constexpr float SUNK_Y = 264.0f;
constexpr float START_TIME = 60.0f;
constexpr float MAX_TIME = 99999.0f;
constexpr int GOALS_PER_LEVEL = 5;
constexpr float LEVEL_BONUS_TIME = 30.0f;
constexpr float DEFAULT_FORCE = 200.0f;
const zkVec2 HELICOPTER_HOME(550.0f, 100.0f);
// Directly below the helicopter, whose height is 64. Both get the same vertical speed, so they
// move as a pair.
const zkVec2 GOAL_HOME(550.0f, 164.0f);

// The wind generator: seeded with the GUI time at each change.
int WindDraw(uint32_t& seed) {
    // Unsigned arithmetic wraps by definition. The seed is updated in place, so a second call
    // gives the next number; results run from 0 to 32767.
    seed = seed * zkRandom::MULTIPLIER + 1u;
    return static_cast<int>(seed & 0x7fff);
}

// Level 1 gives 0, a target that stands still; level 2 gives 30 and level 3 gives 60 units per
// second.
float LevelSpeed(int level) {
    return static_cast<float>(level * 30 - 30);
}

// Starting state of one sprite; InitGame copies each row into a new BSEntity.
struct spriteRow_t {
    const char* material;
    float width;
    float height;
    float x;
    float y;
    bool visible;
};

// In list order; the list draws from its last entry, so the turret is on top.
constexpr spriteRow_t SPRITE_TABLE[] = {
    {"game/bearshoot/turret", 272, 144, -44, 260, true},
    {"game/bearshoot/turret_base", 144, 160, 16, 280, true},
    {"game/bearshoot/bear", 24, 24, 0, 0, false},
    {"game/bearshoot/helicopter", 64, 64, 550, 100, true},
    {"game/bearshoot/goal", 64, 64, 550, 164, true},
    {"game/bearshoot/wind", 100, 40, 500, 430, true},
    {"game/bearshoot/gun_blast", 64, 64, 0, 0, false},
};
// Positions in SPRITE_TABLE, to be kept in step with its rows. Row 1, the turret base, has no
// constant because no code addresses it by name.
constexpr int TURRET = 0;
constexpr int BEAR = 2;
constexpr int HELICOPTER = 3;
constexpr int GOAL = 4;
constexpr int WIND = 5;
constexpr int GUN_BLAST = 6;

constexpr const char* SOUNDS[] = {"arcade_sargeshoot", "arcade_balloonpop", "arcade_beargroan",
                                  "arcade_levelcomplete1"};
constexpr const char* PRECACHED_MATERIALS[] = {"game/bearshoot/helicopter_broken", "game/bearshoot/goal_dead",
                                               "game/bearshoot/gun_blast"};

// Fixed bytes of one saved sprite besides its name.
constexpr int SPRITE_RECORD_MIN_BYTES = 4 + 4 + 4 + 1 + 16 + 8 + 4 + 4 + 8 + 1 + 1;

}  // namespace

// --- BSEntity ---

BSEntity::BSEntity(zkGameBearShootWindow* owner) : owner(owner) {}

// The name is kept beside the pointer because the save game stores the name and looks the material
// up again on loading.
void BSEntity::SetMaterial(const char* name) {
    materialName = name;
    material = MinigameMaterial(name);
}

// The order and types of these fields are the record format, so ReadFromSaveGame must change along
// with them.
void BSEntity::WriteToSaveGame(zkFile* f) {
    MinigameWriteString(f, materialName.c_str());
    MinigameWriteFloat(f, width);
    MinigameWriteFloat(f, height);
    MinigameWriteBool(f, visible);
    MinigameWriteVec4(f, colour);
    MinigameWriteVec2(f, position);
    MinigameWriteFloat(f, rotation);
    MinigameWriteFloat(f, rotationSpeed);
    MinigameWriteVec2(f, velocity);
    MinigameWriteBool(f, fadeIn);
    MinigameWriteBool(f, fadeOut);
}

// Fills the fields as it goes and checks the reader once at the end, so a failed read leaves a
// partly changed sprite. The owner is not in the record and comes from the caller.
bool BSEntity::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameBearShootWindow* newOwner) {
    owner = newOwner;
    const zkStr name = reader.String();
    width = reader.Float();
    height = reader.Float();
    visible = reader.Bool();
    colour = reader.Vec4();
    position = reader.Vec2();
    rotation = reader.Float();
    rotationSpeed = reader.Float();
    velocity = reader.Vec2();
    fadeIn = reader.Bool();
    fadeOut = reader.Bool();
    if (!reader.Ok()) {
        return false;
    }
    // The material is looked up only once the entire record, name included, has been read
    // successfully.
    SetMaterial(name.c_str());
    return true;
}

// A hidden sprite is frozen: it neither moves, turns nor fades until it is shown again.
void BSEntity::Advance(float timeStep) {
    if (!visible) {
        return;
    }
    if (fadeIn && colour.w < 1.0f) {
        // Alpha changes by 1 per second, so a full fade takes 63 steps of 0.016 s. Reaching the
        // limit clamps the value and clears the flag.
        colour.w += timeStep;
        if (colour.w >= 1.0f) {
            colour.w = 1.0f;
            fadeIn = false;
        }
    }
    if (fadeOut && colour.w > 0.0f) {
        colour.w -= timeStep;
        if (colour.w <= 0.0f) {
            colour.w = 0.0f;
            fadeOut = false;
        }
    }
    position += velocity * timeStep;
    rotation += rotationSpeed * timeStep;
}

void BSEntity::Draw(zkGuiCanvas* dc) {
    if (visible && dc != nullptr) {
        dc->DrawImageRotated(position.x, position.y, width, height, material, colour, 1.0f, 1.0f,
                             rotation * zkMath::DEG2RAD);
    }
}

// --- zkGameBearShootWindow ---

zkGameBearShootWindow::zkGameBearShootWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    sprites.SetGranularity(LIST_GRANULARITY);
    InitGame();
}

zkGameBearShootWindow::~zkGameBearShootWindow() {
    ClearSprites();
}

// The named pointers refer to the deleted sprites, so they are cleared too. They must be set again
// before the next running step, which uses them unchecked.
void zkGameBearShootWindow::ClearSprites() {
    for (int i = 0; i < sprites.Num(); i++) {
        delete sprites[i];
    }
    sprites.Clear();
    turret = bear = helicopter = goal = wind = gunBlast = nullptr;
}

// Expects an empty sprite list, because the index constants count from its start.
void zkGameBearShootWindow::InitGame() {
    for (const char* sound : SOUNDS) {
        declManager->FindSoundShader(sound, true);
    }
    for (const char* name : PRECACHED_MATERIALS) {
        MinigameMaterial(name);
    }
    ResetGame();
    for (const spriteRow_t& row : SPRITE_TABLE) {
        auto* sprite = new BSEntity(this);
        sprite->SetMaterial(row.material);
        sprite->width = row.width;
        sprite->height = row.height;
        sprite->position = zkVec2(row.x, row.y);
        sprite->visible = row.visible;
        sprites.Append(sprite);
    }
    turret = sprites[TURRET];
    bear = sprites[BEAR];
    helicopter = sprites[HELICOPTER];
    goal = sprites[GOAL];
    wind = sprites[WIND];
    gunBlast = sprites[GUN_BLAST];
}

// Resets values only and touches no sprite, since InitGame calls it before the sprites exist. It
// also clears the four window variables, which is how a new-game request is consumed.
void zkGameBearShootWindow::ResetGame() {
    gamerunning = false;
    onFire = false;
    onContinue = false;
    onNewGame = false;
    timeStep = TIME_STEP;
    timeLeft = START_TIME;
    gameOver = false;
    currentLevel = 1;
    goalsHit = 0;
    updateScore = false;
    bearHitTarget = false;
    bearScale = 1.0f;
    bearIsShrinking = false;
    bearShrinkStartTime = 0;
    turretAngle = 0.0f;
    turretForce = DEFAULT_FORCE;
    windForce = 0.0f;
    // Zero lies before any positive GUI time, so the wind is drawn anew on the next running step.
    windUpdateTime = 0;
}

zkWinBool* zkGameBearShootWindow::FindOwnVar(const char* name) {
    // The two arrays are parallel: a name and its variable must share the same position. The
    // comparison ignores case.
    zkWinBool* vars[] = {&gamerunning, &onFire, &onContinue, &onNewGame};
    const char* names[] = {"gamerunning", "onFire", "onContinue", "onNewGame"};
    for (int i = 0; i < 4; i++) {
        if (zkStr::CompareNoCase(name, names[i]) == 0) {
            return vars[i];
        }
    }
    return nullptr;
}

// The game's own variables take precedence over the base window's variables of the same name.
zkWinVar* zkGameBearShootWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    zkWinBool* own = FindOwnVar(name);
    if (own != nullptr) {
        if (owner != nullptr) {
            *owner = this;
        }
        return own;
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

bool zkGameBearShootWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    zkWinBool* own = FindOwnVar(name);
    if (own != nullptr) {
        *own = src->ParseBool();
        return true;
    }
    return zkWindow::ParseWindowKeyword(name, src);
}

const char* zkGameBearShootWindow::HandleEvent(const zkSysEvent* event, bool* updateVisuals) {
    return zkWindow::HandleEvent(event, updateVisuals);
}

const char* zkGameBearShootWindow::ReservedText34() {
    return "";
}

void zkGameBearShootWindow::Draw(int, float, float) {
    StepGame();
    // Runs backwards so that entry 0 is painted last, over the others.
    for (int i = sprites.Num() - 1; i >= 0; i--) {
        sprites[i]->Draw(dc);
    }
}

// --- game step ---

void zkGameBearShootWindow::StepGame() {
    if (onNewGame) {
        ResetGame();
        goal->position = GOAL_HOME;
        goal->velocity.Zero();
        helicopter->position = HELICOPTER_HOME;
        helicopter->velocity.Zero();
        bear->visible = false;
        bearTurretAngle.SetFloat(0.0f);
        bearTurretForce.SetFloat(DEFAULT_FORCE);
        // Must follow ResetGame, which has just switched the game off.
        gamerunning = true;
    }
    // Continuing refills the clock but keeps level and goals. Both requests are handled before the
    // running check, so a new game can start from a stopped one.
    if (onContinue) {
        gameOver = false;
        timeLeft = START_TIME;
        onContinue = false;
    }
    if (!gamerunning) {
        return;
    }
    const int now = gui != nullptr ? gui->GetTime() : 0;
    LaunchBear();
    StepBear();
    StepTarget();
    StepWind(now);
    // Read after LaunchBear, so a shot uses the angle stored by the previous step, or 0 on the
    // first step of a new game.
    turretAngle = bearTurretAngle.GetFloat();
    turret->rotation = turretAngle;
    for (int i = 0; i < sprites.Num(); i++) {
        sprites[i]->Advance(timeStep);
    }
    StepClockAndScore();
}

void zkGameBearShootWindow::StepTarget() {
    // StepBear sets both flags within the step of the hit. Returning here keeps the bobbing code
    // from overwriting the sinking speed.
    if (bearHitTarget && bearIsShrinking) {
        // Zeroing the speed makes this condition false afterwards, so the groan and the fade start
        // once per hit. From y = 100 at 230 units per second the helicopter passes 264 after 45
        // steps.
        if (helicopter->velocity.y != 0.0f && helicopter->position.y > SUNK_Y) {
            goal->velocity.y = 0.0f;
            helicopter->velocity.y = 0.0f;
            helicopter->visible = false;
            goal->SetMaterial("game/bearshoot/goal_dead");
            MinigameSound("arcade_beargroan", 1);
            helicopter->fadeOut = true;
            goal->fadeOut = true;
        }
        return;
    }
    if (currentLevel <= 1) {
        return;
    }
    const float speed = LevelSpeed(currentLevel);
    const int y = TruncateToInt(helicopter->position.y);
    // The direction is set, not flipped, so several steps beyond a limit cannot make the target
    // jitter. Between 30 and 240 it keeps its present speed.
    if (y > 240) {
        helicopter->velocity.y = -speed;
        goal->velocity.y = -speed;
    } else if (y < 30) {
        helicopter->velocity.y = speed;
        goal->velocity.y = speed;
    }
}

// Does nothing until the GUI time has passed the stored change time, then draws a new wind and the
// time of the next change.
void zkGameBearShootWindow::StepWind(int now) {
    if (windUpdateTime >= now) {
        return;
    }
    uint32_t seed = static_cast<uint32_t>(now);
    const int first = WindDraw(seed);
    const int second = WindDraw(seed);
    // Scales the draw to the range from -75 to just under 75; the next line pushes it 25 away from
    // 0, so the wind is never calm. A draw of 24576 gives 37.5 and then 62.5.
    const float f = (static_cast<float>(first) / 32768.0f - 0.5f) * 2.0f * 75.0f;
    windForce = f > 0.0f ? f + 25.0f : f - 25.0f;
    wind->rotation = f > 0.0f ? 0.0f : 180.0f;
    // The arrow's width is the wind strength cut to a whole number: 62.5 gives 62. For a wind to
    // the left, x becomes 501 - 62 = 439, so the arrow extends left from the same spot.
    const float width = static_cast<float>(static_cast<int>((1.0f - (100.0f - std::fabs(windForce)) / 100.0f) * 100.0f));
    wind->width = width;
    wind->height = 40.0f;
    wind->position.x = windForce < 0.0f ? 501.0f - width : 500.0f;
    // The next change comes 7000 to 11999 ms later: a second draw of 12345 gives 2345 + 7000 =
    // 9345 ms.
    windUpdateTime = now + second % 5000 + 7000;
}

void zkGameBearShootWindow::StepClockAndScore() {
    // The clock counts steps, not GUI time, so 60 seconds are 3750 steps.
    timeLeft -= timeStep;
    if (timeLeft < 0.0f) {
        timeLeft = 0.0f;
    } else if (timeLeft > MAX_TIME) {
        timeLeft = MAX_TIME;
    }
    gui->SetStateString("time_remaining", FormatTemp("%2.1f", timeLeft));
    // The gameOver flag lets this happen once per run of the clock; continuing or starting a new
    // game arms it again.
    if (timeLeft <= 0.0f && !gameOver) {
        gameOver = true;
        updateScore = true;
    }
    if (!updateScore) {
        return;
    }
    // The end of the game takes precedence: a hit in the very step the clock reaches 0 is not
    // counted as a goal.
    if (gameOver) {
        gui->HandleNamedEvent("GameOver");
    } else {
        // Adding in 64 bits and clamping keeps the counter at its maximum instead of overflowing.
        goalsHit = ClampToInt(int64_t{goalsHit} + 1);
        gui->SetStateString("player_score", FormatTemp("%i", goalsHit));
        // True at 5, 10, 15 goals and so on. The bonus is added after the range check above, so
        // the upper limit applies to it on the next step.
        if (goalsHit % GOALS_PER_LEVEL == 0) {
            currentLevel++;
            gui->SetStateString("current_level", FormatTemp("%i", currentLevel));
            MinigameSound("arcade_levelcomplete1", 3);
            timeLeft += LEVEL_BONUS_TIME;
        }
    }
    updateScore = false;
}

// Turns a pending fire request into one shot: it places the bear at the muzzle, sets its speed
// from angle and force, and clears the request.
void zkGameBearShootWindow::LaunchBear() {
    if (!onFire) {
        return;
    }
    // The button stays disabled until StepBear has shrunk the bear away and sends
    // EnableFireButton.
    gui->HandleNamedEvent("DisableFireButton");
    MinigameSound("arcade_sargeshoot", zkSoundWorld::ANY_CHANNEL);
    bear->visible = true;
    bearScale = 1.0f;
    bear->width = BEAR_SIZE;
    bear->height = BEAR_SIZE;
    const float a = turretAngle * zkMath::DEG2RAD;
    const float c = std::cos(a);
    // Lifts the horizontal share as the turret tilts, and f is negative because up is toward
    // smaller y. At 60 degrees c is 0.5, e is 0.59 and f is about -0.866, so a force of 200 gives
    // a velocity of about (118, -173).
    const float e = c + (1.0f - c) * 0.18f;
    const float f = -std::sin(a);
    turretForce = bearTurretForce.GetFloat();
    bear->position = zkVec2(e * 96.0f + 80.0f, f * 96.0f + 334.0f);
    bear->velocity = zkVec2(e * turretForce, f * turretForce);
    gunBlast->position = zkVec2(e * 96.0f + 55.0f, f * 100.0f + 310.0f);
    gunBlast->visible = true;
    // The previous blast has faded its alpha down, so it is restored before the new fade begins.
    gunBlast->colour.w = 1.0f;
    gunBlast->rotation = turretAngle;
    gunBlast->fadeOut = true;
    // Arms the hit test in StepBear again for this shot.
    bearHitTarget = false;
    onFire = false;
}

// Applies gravity and wind, tests for a hit, bounces the bear off the ground, aims its image and
// runs the shrinking that ends a shot. Only the velocity changes in flight here; Advance moves the
// bear later in the step.
void zkGameBearShootWindow::StepBear() {
    const int now = gui != nullptr ? gui->GetTime() : 0;
    bool collided = false;
    bear->velocity.y += GRAVITY * timeStep;
    bear->velocity.x += windForce * timeStep;

    // One shot can score only once, and no hits count after the game is over.
    if (!bearHitTarget && !gameOver) {
        const float cx = bear->position.x + bear->width * 0.5f;
        const float cy = bear->position.y + bear->height * 0.5f;
        const zkVec2& h = helicopter->position;
        // The bear's centre must lie inside a box smaller than the helicopter image. At the home
        // position that is x from 566 to 585 and y from 112 to 157, limits excluded.
        if (cx > h.x + 16.0f && cx < h.x + helicopter->width - 29.0f && cy > h.y + 12.0f &&
            cy < h.y + helicopter->height - 7.0f) {
            helicopter->SetMaterial("game/bearshoot/helicopter_broken");
            helicopter->velocity.y = SINK_SPEED;
            goal->velocity.y = SINK_SPEED;
            MinigameSound("arcade_balloonpop", zkSoundWorld::ANY_CHANNEL);
            // Hiding the bear also stops Advance from moving it, while the shrink timer below
            // keeps running and sets the time until the target returns.
            bear->visible = false;
            if (bear->velocity.x > 0.0f) {
                bear->velocity.x = -bear->velocity.x;
            }
            bear->velocity = bear->velocity * 0.666f;
            updateScore = true;
            bearHitTarget = true;
            collided = true;
        }
    }

    if (bear->position.y > GROUND_Y) {
        bear->position.y = GROUND_Y;
        // A slow bear is stopped, which ends the series of ever smaller bounces. Otherwise the
        // bounce reverses the fall and halves the speed.
        if (bear->velocity.Length() < REST_SPEED) {
            bear->velocity.Zero();
        } else {
            bear->velocity.y = -bear->velocity.y;
            bear->velocity = bear->velocity * 0.5f;
            collided = true;
            // A scale of 0 means the bear has already shrunk away, so its further bounces are
            // silent.
            if (bearScale != 0.0f) {
                MinigameSound("arcade_balloonpop", zkSoundWorld::ANY_CHANNEL);
            }
        }
    }

    const float speed = bear->velocity.Length();
    if (speed > 0.0f) {
        // Turns the image along the flight path: 0 degrees when moving right, 90 when moving up,
        // -90 when falling. The speed check avoids dividing by zero.
        bear->rotation = std::atan2(bear->velocity.x / speed, bear->velocity.y / speed) * zkMath::RAD2DEG_FLOAT_PI - 90.0f;
    } else {
        bear->rotation = -90.0f;
    }

    if (!bearIsShrinking) {
        // Shrinking starts at the first collision or once the bear is past the right edge. A scale
        // of 0 marks a finished shot and blocks a restart until LaunchBear sets it to 1.
        if (bearScale == 0.0f || (!collided && bear->position.x <= OFF_SCREEN_X)) {
            return;
        }
        bearShrinkStartTime = now;
        bearIsShrinking = true;
    }
    const float length = bearHitTarget ? HIT_SHRINK_MS : MISS_SHRINK_MS;
    // Follows the GUI time. For a miss, 300 ms after the start the fraction is 1 - 300 / 750 = 0.6
    // and the size 14.4. The 64-bit difference cannot overflow.
    const float fraction = 1.0f - static_cast<float>(int64_t{now} - bearShrinkStartTime) / length;
    bearScale = fraction * BEAR_SIZE;
    bear->width = bearScale;
    bear->height = bearScale;
    // The shot ends only when the size drops below 0, that is, after the full duration has passed.
    if (bearScale >= 0.0f) {
        return;
    }
    gui->HandleNamedEvent("EnableFireButton");
    bearIsShrinking = false;
    bearScale = 0.0f;
    // After a miss the target is still in place, so only a hit goes on to bring back a new one.
    if (!bearHitTarget) {
        return;
    }
    goal->SetMaterial("game/bearshoot/goal");
    goal->position = GOAL_HOME;
    // StepClockAndScore has already raised the level in the step of the hit, so the new target
    // starts at the new level's speed, moving down.
    goal->velocity = zkVec2(0.0f, LevelSpeed(currentLevel));
    // Starts transparent and fades in; the old fade-out flag must go, or the two fades would
    // cancel each other.
    goal->colour.w = 0.0f;
    goal->fadeIn = true;
    goal->fadeOut = false;
    helicopter->visible = true;
    helicopter->SetMaterial("game/bearshoot/helicopter");
    helicopter->position = HELICOPTER_HOME;
    helicopter->velocity = zkVec2(0.0f, goal->velocity.y);
    helicopter->colour.w = 0.0f;
    helicopter->fadeIn = true;
    helicopter->fadeOut = false;
}

// --- save games ---

int zkGameBearShootWindow::IndexOf(const BSEntity* sprite) const {
    for (int i = 0; i < sprites.Num(); i++) {
        if (sprites[i] == sprite) {
            return i;
        }
    }
    return -1;
}

// The order is the file format and must match ReadFromSaveGame: base window, window variables,
// game values, sprite count, sprites, then the indexes of the named sprites.
void zkGameBearShootWindow::WriteToSaveGame(zkFile* f) {
    zkWindow::WriteToSaveGame(f);
    gamerunning.WriteToSaveGame(f);
    onFire.WriteToSaveGame(f);
    onContinue.WriteToSaveGame(f);
    onNewGame.WriteToSaveGame(f);
    MinigameWriteFloat(f, timeStep);
    MinigameWriteFloat(f, timeLeft);
    MinigameWriteBool(f, gameOver);
    MinigameWriteInt(f, currentLevel);
    MinigameWriteInt(f, goalsHit);
    MinigameWriteBool(f, updateScore);
    MinigameWriteBool(f, bearHitTarget);
    MinigameWriteFloat(f, bearScale);
    MinigameWriteBool(f, bearIsShrinking);
    MinigameWriteInt(f, bearShrinkStartTime);
    MinigameWriteFloat(f, turretAngle);
    MinigameWriteFloat(f, turretForce);
    MinigameWriteFloat(f, windForce);
    MinigameWriteInt(f, windUpdateTime);
    MinigameWriteInt(f, sprites.Num());
    for (int i = 0; i < sprites.Num(); i++) {
        sprites[i]->WriteToSaveGame(f);
    }
    // Pointers mean nothing in a file, so list positions are stored. The order here is the order
    // in which loading assigns them.
    const BSEntity* named[] = {turret, bear, helicopter, goal, wind, gunBlast};
    for (const BSEntity* sprite : named) {
        MinigameWriteInt(f, IndexOf(sprite));
    }
}

// The sprites and values are read whole before anything changes: a save
// that does not read, or whose named sprites are missing or out of range,
// is refused and leaves the sprites and the game's values as they were.
void zkGameBearShootWindow::ReadFromSaveGame(zkFile* f) {
    zkWindow::ReadFromSaveGame(f);
    // The game's data follows the base window's, so it is not read when that part has failed.
    if (saveReadFailed) {
        return;
    }
    zkMinigameSaveReader reader(f);
    const bool varsRead = gamerunning.ReadFromSaveGame(f) && onFire.ReadFromSaveGame(f) &&
                          onContinue.ReadFromSaveGame(f) && onNewGame.ReadFromSaveGame(f);
    if (!varsRead) {
        reader.Fail();
    }
    const float newTimeStep = reader.Float();
    const float newTimeLeft = reader.Float();
    const bool newGameOver = reader.Bool();
    const int newLevel = reader.Int();
    const int newGoals = reader.Int();
    const bool newUpdateScore = reader.Bool();
    const bool newHit = reader.Bool();
    const float newScale = reader.Float();
    const bool newShrinking = reader.Bool();
    const int newShrinkStart = reader.Int();
    const float newAngle = reader.Float();
    const float newForce = reader.Float();
    const float newWind = reader.Float();
    const int newWindTime = reader.Int();
    // The level sets the target's speed.
    if (!MinigameSavedLevelValid(newLevel)) {
        reader.Fail();
    }
    const int count = reader.Count(SPRITE_RECORD_MIN_BYTES);
    zkList<BSEntity*> loaded;
    loaded.SetGranularity(LIST_GRANULARITY);
    for (int i = 0; i < count && reader.Ok(); i++) {
        auto* sprite = new BSEntity(this);
        // Appended before it is read, so that the cleanup below also deletes a sprite whose record
        // fails halfway.
        loaded.Append(sprite);
        sprite->ReadFromSaveGame(reader, this);
    }
    BSEntity* named[6] = {};
    for (BSEntity*& sprite : named) {
        // Indexes refer to the newly loaded list. A failed one leaves a null pointer here, and the
        // check below then rejects the load.
        const int index = reader.Index(loaded.Num(), false);
        sprite = index >= 0 ? loaded[index] : nullptr;
    }
    if (!reader.Ok()) {
        for (int i = 0; i < loaded.Num(); i++) {
            delete loaded[i];
        }
        common->Warning("zkGameBearShootWindow::ReadFromSaveGame: the saved game is damaged and was not restored");
        saveReadFailed = true;
        return;
    }
    // Nothing can fail from here on. The old sprites go first, because ClearSprites also nulls the
    // named pointers set below; the member list then takes over ownership of the loaded ones.
    ClearSprites();
    for (int i = 0; i < loaded.Num(); i++) {
        sprites.Append(loaded[i]);
    }
    turret = named[0];
    bear = named[1];
    helicopter = named[2];
    goal = named[3];
    wind = named[4];
    gunBlast = named[5];
    timeStep = newTimeStep;
    timeLeft = newTimeLeft;
    gameOver = newGameOver;
    currentLevel = newLevel;
    goalsHit = newGoals;
    updateScore = newUpdateScore;
    bearHitTarget = newHit;
    bearScale = newScale;
    bearIsShrinking = newShrinking;
    bearShrinkStartTime = newShrinkStart;
    turretAngle = newAngle;
    turretForce = newForce;
    windForce = newWind;
    windUpdateTime = newWindTime;
}
