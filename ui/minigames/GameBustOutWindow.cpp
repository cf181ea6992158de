/*
 * Runs a brick-breaking game inside a GUI window: each Draw advances the game by one fixed step
 * and then paints the sprites. The sprites list owns the BOEntity objects, while balls, powerUps
 * and the bricks hold borrowed pointers into it, and a sprite marked removed is freed by
 * DeleteRemovedSprites late in a step. StepGame first answers the GUI's request flags, then moves
 * paddle, balls and power-ups, and PublishScore reports back through events and state strings.
 * Saves refer to sprites by list index, and loading builds a separate record that replaces the
 * live objects once it has been checked.
 */
#include "ui/minigames/GameBustOutWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "baselib/math/Math.h"
#include "baselib/memory/Heap.h"
#include "baselib/parse/Parser.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/ImageFiles.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/minigames/MinigameSupport.h"

namespace {

constexpr float BALL_SIZE = 24.0f;
// Half of BALL_SIZE. TestHit uses it for whatever it is given, so a falling power-up is also
// tested as a circle of this radius around its centre.
constexpr float BALL_RADIUS = 12.0f;
// The floor, ceiling and wall limits are compared with a ball's position, which is its top left
// corner. A ball turning at x = 608 therefore has its right edge at 632.
constexpr float FLOOR_Y = 480.0f;
constexpr float CEILING_Y = 20.0f;
constexpr float LEFT_WALL_X = 8.0f;
constexpr float RIGHT_WALL_X = 608.0f;
constexpr float PADDLE_Y = 440.0f;
constexpr float PADDLE_WIDTH = 96.0f;
constexpr float BIG_PADDLE_WIDTH = 160.0f;
constexpr float PADDLE_HEIGHT = 24.0f;
constexpr float BRICK_LEFT = 11.0f;
constexpr float BRICK_TOP = 24.0f;
constexpr float BRICK_WIDTH = 68.77778f;
constexpr float BRICK_HEIGHT = 21.333334f;
constexpr float CEILING_SPEEDUP = 1.25f;
constexpr float START_BALL_SPEED = 250.0f;
// Caps the speed a new level starts with, not the speed in play: the ceiling bonus can still lift
// 450 to 562.5.
constexpr float MAX_BALL_SPEED = 450.0f;
constexpr int START_SPARE_BALLS = 3;
constexpr int EXTRA_BALL_STEP = 10000;
constexpr int BRICK_POINTS = 100;
constexpr int BIG_PADDLE_MS = 15000;
constexpr float MULTIBALL_SPREAD = 35.0f;
constexpr float FADE_RATE = 2.5;
// Lies outside the channels 1 to 3 that PlayRotating uses, so bounce and brick sounds do not take
// the channel of a lost ball, a power-up or an extra ball.
constexpr int CHANNEL_EVENTS = 6;
constexpr int POWERUP_BIG_PADDLE = 1;
constexpr int POWERUP_MULTIBALL = 2;

constexpr const char* PRECACHED_MATERIALS[] = {"game/bustout/ball", "game/bustout/doublepaddle",
                                               "game/bustout/powerup_bigpaddle", "game/bustout/powerup_multiball",
                                               "game/bustout/brick"};
constexpr const char* SOUNDS[] = {"arcade_ballbounce", "arcade_brickhit", "arcade_missedball",
                                  "arcade_sadsound",   "arcade_extraball", "arcade_powerup"};
// FindOwnVar pairs these names with its own array of variables by index, so both must keep the
// same order and length, and its loop bound must match.
constexpr const char* VAR_NAMES[] = {"gamerunning", "onFire", "onContinue", "onNewGame", "onNewLevel"};

// The rotating channel of the bounce and brick sounds, one for the program.
int rotatingChannel = 1;

void PlayRotating(const char* shader) {
    MinigameSound(shader, rotatingChannel);
    rotatingChannel = rotatingChannel % 3 + 1;
}

// The vector aimed at the speed, normalised with the fast inverse square root.
zkVec2 AimAt(const zkVec2& v, float speed) {
    const float r = zkMath::RSqrt(v.x * v.x + v.y * v.y);
    return zkVec2(v.x * r * speed, v.y * r * speed);
}

// Gets the length without a division or a square root call, as m times 1/sqrt(m). For (3, 4), m is
// 25 and 25 * 0.2 gives 5; the result is as exact as RSqrt is.
float FastDistance(float dx, float dy) {
    const float m = dx * dx + dy * dy;
    return m * zkMath::RSqrt(m);
}

// Fixed bytes of one saved sprite besides its name, and of one brick.
constexpr int SPRITE_RECORD_MIN_BYTES = 1 + 4 + 4 + 4 + 16 + 8 + 8 + 4 + 1 + 1;
// Adds up to 25 bytes: four floats, the power-up, the broken flag and the sprite index. It has to
// follow BOBrick::WriteToSaveGame, because the load passes it to reader.Count as the size of one
// brick.
constexpr int BRICK_RECORD_BYTES = 4 * 4 + 4 + 1 + 4;

}  // namespace

// --- BOEntity ---

BOEntity::BOEntity(zkGameBustOutWindow* owner) : owner(owner) {}

// Keeps the name beside the pointer because the name is what a save can hold; loading looks the
// material up again from it.
void BOEntity::SetMaterial(const char* name) {
    materialName = name;
    material = MinigameMaterial(name);
}

// The order and width of these fields are the save format. ReadFromSaveGame must read them in the
// same order, and SPRITE_RECORD_MIN_BYTES must be changed along with them.
void BOEntity::WriteToSaveGame(zkFile* f) {
    MinigameWriteBool(f, visible);
    MinigameWriteString(f, materialName.c_str());
    MinigameWriteFloat(f, width);
    MinigameWriteFloat(f, height);
    MinigameWriteVec4(f, colour);
    MinigameWriteVec2(f, position);
    MinigameWriteVec2(f, velocity);
    MinigameWriteInt(f, powerup);
    MinigameWriteBool(f, removed);
    MinigameWriteBool(f, fadeOut);
}

bool BOEntity::ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameBustOutWindow* newOwner) {
    owner = newOwner;
    visible = reader.Bool();
    const zkStr name = reader.String();
    width = reader.Float();
    height = reader.Float();
    colour = reader.Vec4();
    position = reader.Vec2();
    velocity = reader.Vec2();
    powerup = reader.Int();
    removed = reader.Bool();
    fadeOut = reader.Bool();
    // The material is looked up after this check, so a name from a record that failed to read is
    // not used.
    if (!reader.Ok()) {
        return false;
    }
    SetMaterial(name.c_str());
    return true;
}

// Moves the sprite by velocity times step, in units per second. A hidden sprite neither moves nor
// fades, which is why a ball from SpawnBall stands still until its caller makes it visible.
void BOEntity::Advance(float step, int) {
    if (!visible) {
        return;
    }
    position += velocity * step;
    if (fadeOut) {
        // With a step of 0.016 the alpha drops by 0.04 each time, so a broken brick fades from 1
        // to 0 in about 25 steps. Reaching zero marks the sprite for DeleteRemovedSprites.
        const double alpha = static_cast<double>(colour.w) - static_cast<double>(step) * FADE_RATE;
        colour.w = static_cast<float>(alpha);
        if (alpha <= 0.0) {
            colour.w = 0.0f;
            removed = true;
        }
    }
}

void BOEntity::Draw(zkGuiCanvas* dc) {
    if (visible && dc != nullptr) {
        dc->DrawImageRotated(position.x, position.y, width, height, material, colour, 1.0f, 1.0f, 0.0f);
    }
}

// --- BOBrick ---

BOBrick::BOBrick(BOEntity* sprite, float x, float y, float width, float height)
    : x(x), y(y), width(width), height(height), sprite(sprite) {
    // Lays the sprite exactly over the hit rectangle. The two are separate copies afterwards, so
    // code that moves or resizes the rectangle must update the sprite too, as StepPaddle does.
    sprite->position = zkVec2(x, y);
    sprite->width = width;
    sprite->height = height;
    sprite->SetMaterial("game/bustout/brick");
}

// The brick stores its sprite as an index into the saved sprite list, since a pointer would mean
// nothing after a load.
void BOBrick::WriteToSaveGame(zkFile* f, int spriteIndex) {
    MinigameWriteFloat(f, x);
    MinigameWriteFloat(f, y);
    MinigameWriteFloat(f, width);
    MinigameWriteFloat(f, height);
    MinigameWriteInt(f, powerup);
    MinigameWriteBool(f, broken);
    MinigameWriteInt(f, spriteIndex);
}

bool BOBrick::ReadFromSaveGame(zkMinigameSaveReader& reader, int* spriteIndex) {
    x = reader.Float();
    y = reader.Float();
    width = reader.Float();
    height = reader.Float();
    powerup = reader.Int();
    broken = reader.Bool();
    *spriteIndex = reader.Int();
    return reader.Ok();
}

// Checks just the faces that the velocity points towards, so a ball that has been turned away is
// not hit again while it still overlaps. Top and bottom are tried before the sides. A centre
// already inside the rectangle matches no face and gives BO_HIT_NONE.
BOHitSide BOBrick::TestHit(const zkVec2& p, const zkVec2& v) const {
    if (broken) {
        return BO_HIT_NONE;
    }
    const float left = x;
    const float right = x + width;
    const float top = y;
    const float bottom = y + height;
    // Signed horizontal distance to the nearer side, used when the centre is not between the
    // sides. With sides at 100 and 160, a centre at 166 gives 6 and one at 94 gives -6.
    const float gapX = p.x > left ? p.x - right : p.x - left;
    const bool withinX = left < p.x && p.x < right;
    const bool withinY = top < p.y && p.y < bottom;
    if (v.y < 0.0f && p.y > bottom) {
        if (withinX) {
            if (p.y - bottom < BALL_RADIUS) {
                return BO_HIT_BOTTOM;
            }
        } else {
            const float dy = p.y - bottom;
            // Corner case: the larger of the two distances decides the face. A gap of 6 across and
            // 8 down is 10 away, less than the radius of 12, and counts as the bottom because 8
            // exceeds 6.
            if (std::fabs(dy) > std::fabs(gapX) && FastDistance(gapX, dy) < BALL_RADIUS) {
                return BO_HIT_BOTTOM;
            }
        }
    }
    if (v.y > 0.0f && p.y < top) {
        if (withinX) {
            if (top - p.y < BALL_RADIUS) {
                return BO_HIT_TOP;
            }
        } else {
            const float dy = p.y - top;
            if (std::fabs(dy) > std::fabs(gapX) && FastDistance(gapX, dy) < BALL_RADIUS) {
                return BO_HIT_TOP;
            }
        }
    }
    // The vertical counterpart of gapX, for side hits whose centre lies above or below the brick.
    const float faceDy = p.y > top ? p.y - bottom : p.y - top;
    if (v.x > 0.0f && p.x < left) {
        if (withinY) {
            if (left - p.x < BALL_RADIUS) {
                return BO_HIT_SIDE;
            }
        } else {
            const float dx = p.x - left;
            // Accepts equal distances, where the tests for top and bottom do not. An exact
            // diagonal of 6 and 6, about 8.5 away, is therefore a side hit if the ball is heading
            // towards that side.
            if (std::fabs(dx) >= std::fabs(faceDy) && FastDistance(dx, faceDy) < BALL_RADIUS) {
                return BO_HIT_SIDE;
            }
        }
    }
    if (v.x < 0.0f && p.x > right) {
        if (withinY) {
            if (p.x - right < BALL_RADIUS) {
                return BO_HIT_SIDE;
            }
        } else {
            const float dx = p.x - right;
            if (std::fabs(dx) >= std::fabs(faceDy) && FastDistance(dx, faceDy) < BALL_RADIUS) {
                return BO_HIT_SIDE;
            }
        }
    }
    return BO_HIT_NONE;
}

// --- construction ---

zkGameBustOutWindow::zkGameBustOutWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    sprites.SetGranularity(LIST_GRANULARITY);
    InitGame();
}

zkGameBustOutWindow::~zkGameBustOutWindow() {
    FreeGameObjects();
    Mem_Free(levelData);
}

// Frees sprites through the list that owns them and merely empties balls and powerUps, which point
// at the same objects. Bricks and paddle are deleted separately because a BOBrick does not delete
// its sprite. The level data is left alone: a restored game still builds its later boards from it.
void zkGameBustOutWindow::FreeGameObjects() {
    for (int i = 0; i < sprites.Num(); i++) {
        delete sprites[i];
    }
    sprites.Clear();
    balls.Clear();
    powerUps.Clear();
    for (zkList<BOBrick*>& row : board) {
        for (int i = 0; i < row.Num(); i++) {
            delete row[i];
        }
        row.Clear();
    }
    delete paddle;
    paddle = nullptr;
}

void zkGameBustOutWindow::ResetSoundChannel() {
    rotatingChannel = 1;
}

// Meant for construction alone: it overwrites levelData and paddle without freeing what they held.
void zkGameBustOutWindow::InitGame() {
    for (const char* name : PRECACHED_MATERIALS) {
        MinigameMaterial(name);
    }
    for (const char* sound : SOUNDS) {
        declManager->FindSoundShader(sound, true);
    }
    ResetGame();
    numLevels = 0;
    levelData = nullptr;
    loadedLevels = 0;
    levelLoaded = false;
    // The paddle is a brick kept outside the board, so RemoveAllBricks does not touch it. As the
    // first sprite made it gets index 0, which Draw paints last, on top of the others.
    paddle = MakeBrick(260.0f, PADDLE_Y, PADDLE_WIDTH, PADDLE_HEIGHT);
    paddle->sprite->SetMaterial("game/bustout/paddle");
}

// Hands the sprite to the sprites list and the brick to the caller, who must store it in the board
// or as the paddle so that it gets deleted.
BOBrick* zkGameBustOutWindow::MakeBrick(float x, float y, float width, float height) {
    auto* sprite = new BOEntity(this);
    auto* brick = new BOBrick(sprite, x, y, width, height);
    sprites.Append(sprite);
    return brick;
}

// Puts flags, score, speed and level back to their starting values and empties the board. It
// zeroes ballsInPlay but leaves the balls list as it is, so with balls flying RemoveAllBalls has
// to come first or the two would disagree. Clearing the flags here also answers onNewGame.
void zkGameBustOutWindow::ResetGame() {
    for (zkWinBool* var : {&gamerunning, &onFire, &onContinue, &onNewGame, &onNewLevel}) {
        *var = false;
    }
    gameOver = false;
    timeStep = 0.016f;
    ballsInPlay = 0;
    updateScore = false;
    bricksLeft = 0;
    score = 0;
    numBalls = START_SPARE_BALLS;
    ballSpeed = START_BALL_SPEED;
    currentLevel = 1;
    nextBallScore = EXTRA_BALL_STEP;
    bigPaddleTime = 0;
    RemoveAllBricks();
}

zkWinBool* zkGameBustOutWindow::FindOwnVar(const char* name) {
    zkWinBool* vars[] = {&gamerunning, &onFire, &onContinue, &onNewGame, &onNewLevel};
    for (int i = 0; i < 5; i++) {
        if (zkStr::CompareNoCase(name, VAR_NAMES[i]) == 0) {
            return vars[i];
        }
    }
    return nullptr;
}

// The window's own five variables take precedence over those of zkWindow, and the owner is
// reported if the caller asked for it.
zkWinVar* zkGameBustOutWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    zkWinBool* own = FindOwnVar(name);
    if (own != nullptr) {
        if (owner != nullptr) {
            *owner = this;
        }
        return own;
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

bool zkGameBustOutWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    zkWinBool* own = FindOwnVar(name);
    if (own != nullptr) {
        *own = src->ParseBool();
        return true;
    }
    if (zkStr::CompareNoCase(name, "numLevels") == 0) {
        numLevels = src->ParseInt();
        // A hostile count would overflow the level data's size: the GUI fails to load instead.
        if (numLevels > MINIGAME_MAX_SAVED_LEVEL) {
            common->Error("file %s: window '%s' has numLevels %d, more than the %d levels a saved game may be on",
                          src->CurrentFileName(), this->name.c_str(), numLevels, MINIGAME_MAX_SAVED_LEVEL);
        }
        // Loads as soon as the keyword is parsed, so the boards are in memory before a new game
        // can ask for one.
        LoadLevelImages();
        return true;
    }
    return zkWindow::ParseWindowKeyword(name, src);
}

const char* zkGameBustOutWindow::ReservedText34() {
    return "";
}

// --- levels ---

// A level image that does not read, or holds fewer than 9 x 12 pixels,
// leaves the rest of its level empty: nothing is read past what loaded.
void zkGameBustOutWindow::LoadLevelImages() {
    // The images load once per window. A second numLevels keyword changes numLevels but not the
    // data, which is why BuildLevel relies on loadedLevels.
    if (levelLoaded) {
        return;
    }
    loadedLevels = std::max(numLevels, 0);
    // Cleared memory matters: alpha 0 means no brick, so a level without an image becomes an empty
    // board. The size is at least one level, even when the count is zero or negative.
    levelData = static_cast<uint8_t*>(Mem_ClearedAlloc(std::max(loadedLevels, 1) * LEVEL_BYTES));
    for (int level = 1; level <= loadedLevels; level++) {
        uint8_t* pic = nullptr;
        int width = 0;
        int height = 0;
        try {
            R_LoadImageFile(FormatTemp("guis/assets/bustout/level%d.tga", level), &pic, &width, &height, nullptr);
        } catch (const zkException&) {
            pic = nullptr;
        }
        if (pic == nullptr) {
            continue;
        }
        if (width != BOARD_COLUMNS || height != BOARD_ROWS) {
            common->DeveloperWarning("Glimbrick level image not correct dimensions! (%d x %d)", width, height);
        }
        // Worked out in 64 bits so that large dimensions cannot overflow, then limited to the 432
        // bytes of one level. Pixels are copied in sequence without regard to rows: in an image 10
        // wide, the tenth pixel of the first row becomes the first brick of the second row.
        const int64_t available = static_cast<int64_t>(width) * height * 4;
        const int copied = static_cast<int>(std::min<int64_t>(std::max<int64_t>(available, 0), LEVEL_BYTES));
        std::memcpy(levelData + (level - 1) * LEVEL_BYTES, pic, static_cast<size_t>(copied));
        R_StaticFree(pic);
    }
    levelLoaded = true;
}

// Without levels the board stays empty.
void zkGameBustOutWindow::BuildLevel() {
    ballHitCeiling = false;
    if (loadedLevels <= 0) {
        return;
    }
    // Levels repeat once the images run out: with 4 loaded, level 5 gives (5 - 1) % 4 = 0, the
    // first image again. This needs currentLevel to be at least 1. Bricks are added to whatever
    // the board holds, so both callers clear it beforehand.
    const uint8_t* level = levelData + ((currentLevel - 1) % loadedLevels) * LEVEL_BYTES;
    float y = BRICK_TOP;
    for (int r = 0; r < BOARD_ROWS; r++) {
        float x = BRICK_LEFT;
        for (int c = 0; c < BOARD_COLUMNS; c++) {
            const uint8_t* pixel = level + (r * BOARD_COLUMNS + c) * 4;
            if (pixel[3] != 0) {
                BOBrick* brick = MakeBrick(x, y, BRICK_WIDTH, BRICK_HEIGHT);
                brick->sprite->colour = zkVec4(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, 1.0f);
                const float a = pixel[3] / 255.0f;
                if (a > 0.0f && a < 1.0f) {
                    // Alpha 1 to 127 gives the big paddle and 128 to 254 the multiball, since
                    // 127/255 is just under a half and 128/255 just over. Alpha 255 is a plain
                    // brick.
                    brick->powerup = a < 0.5f ? POWERUP_BIG_PADDLE : POWERUP_MULTIBALL;
                }
                board[r].Append(brick);
                bricksLeft++;
            }
            x += BRICK_WIDTH;
        }
        y += BRICK_HEIGHT;
    }
}

// The bricks taken away are no longer left to break: a board replaced
// before it was cleared must not keep its count.
void zkGameBustOutWindow::RemoveAllBricks() {
    RemoveAllPowerups();
    ballHitCeiling = false;
    bricksLeft = 0;
    for (zkList<BOBrick*>& row : board) {
        for (int i = 0; i < row.Num(); i++) {
            // The sprite is marked rather than deleted because the sprites list still points at
            // it; the brick itself has no other holder and goes at once.
            row[i]->sprite->removed = true;
            delete row[i];
        }
        row.Clear();
    }
}

void zkGameBustOutWindow::RemoveAllPowerups() {
    for (int i = 0; i < powerUps.Num(); i++) {
        powerUps[i]->removed = true;
    }
    powerUps.Clear();
}

// Empties the list and the counter together, so that StepBalls does not take the missing balls for
// lost ones and charge a spare.
void zkGameBustOutWindow::RemoveAllBalls() {
    for (int i = 0; i < balls.Num(); i++) {
        balls[i]->removed = true;
    }
    balls.Clear();
    ballsInPlay = 0;
}

// --- game step ---

void zkGameBustOutWindow::Draw(int, float, float) {
    StepGame();
    // Paints from the end of the list, so sprites created earlier cover later ones.
    for (int i = sprites.Num() - 1; i >= 0; i--) {
        sprites[i]->Draw(dc);
    }
}

void zkGameBustOutWindow::StepGame() {
    // The request flags are handled before the gamerunning test because a new game is what sets
    // gamerunning. ResetGame clears onNewGame itself, while the other two are cleared in their own
    // blocks.
    if (onNewGame) {
        // Balls still flying belong to the old game: they go with it.
        RemoveAllBalls();
        ResetGame();
        BuildLevel();
        gamerunning = true;
    }
    if (onContinue) {
        gameOver = false;
        numBalls = START_SPARE_BALLS;
        onContinue = false;
    }
    if (onNewLevel) {
        currentLevel++;
        RemoveAllBricks();
        BuildLevel();
        // Level 2 starts at (2/5 + 1) * 250 = 350 and level 3 at 400. Level 4 reaches the cap of
        // 450, where later levels stay.
        ballSpeed = std::min((static_cast<float>(currentLevel) / 5.0f + 1.0f) * START_BALL_SPEED, MAX_BALL_SPEED);
        updateScore = true;
        onNewLevel = false;
    }
    if (!gamerunning) {
        return;
    }
    StepPaddle();
    StepBalls();
    StepPowerups();
    const int now = gui != nullptr ? gui->GetTime() : 0;
    // Movement comes after the hit tests, so those tests see the positions of the last step, and a
    // ball made by a power-up already moves in the step that made it.
    for (int i = 0; i < sprites.Num(); i++) {
        sprites[i]->Advance(timeStep, now);
    }
    // Runs after the step functions have taken lost balls and used power-ups off their lists;
    // freeing sprites sooner would leave dangling pointers there.
    DeleteRemovedSprites();
    if (updateScore) {
        PublishScore();
        updateScore = false;
    }
}

bool zkGameBustOutWindow::BigPaddleActive() const {
    return gui != nullptr && gui->GetTime() < bigPaddleTime;
}

void zkGameBustOutWindow::StepPaddle() {
    const float oldX = paddle->x;
    const float cursorX = gui != nullptr ? gui->CursorX() : 0.0f;
    BOEntity* face = paddle->sprite;
    if (BigPaddleActive()) {
        // The cursor marks the middle of the paddle, so half the current width is taken off. Hit
        // rectangle and sprite change width together when the big paddle starts or ends.
        paddle->x = cursorX - BIG_PADDLE_WIDTH * 0.5f;
        paddle->width = BIG_PADDLE_WIDTH;
        face->width = BIG_PADDLE_WIDTH;
        face->SetMaterial("game/bustout/doublepaddle");
    } else {
        paddle->x = cursorX - PADDLE_WIDTH * 0.5f;
        paddle->width = PADDLE_WIDTH;
        face->width = PADDLE_WIDTH;
        face->SetMaterial("game/bustout/paddle");
    }
    face->position.x = paddle->x;
    // Distance moved in this step, not a speed per second. StepBalls uses it to let a moving
    // paddle push the ball sideways.
    paddleVelocity = paddle->x - oldX;
}

// Breaks at most one brick per ball and step, the first hit from the top row down. Returning
// straight after the removal also means the loop does not go on over a changed row.
bool zkGameBustOutWindow::HitBricks(BOEntity* ball, const zkVec2& centre) {
    for (zkList<BOBrick*>& row : board) {
        for (int i = 0; i < row.Num(); i++) {
            BOBrick* brick = row[i];
            const BOHitSide side = brick->TestHit(centre, ball->velocity);
            if (side == BO_HIT_NONE) {
                continue;
            }
            brick->broken = true;
            // The sprite outlives its brick: the brick leaves the board now and can't be hit
            // again, while the sprite stays in the list and fades away.
            brick->sprite->fadeOut = true;
            if (brick->powerup > 0) {
                // Must come before the brick is deleted below, since the power-up takes its place
                // and kind from it.
                SpawnPowerup(brick);
            }
            bricksLeft = ClampToInt(int64_t{bricksLeft} - 1);
            score = ClampToInt(int64_t{score} + BRICK_POINTS);
            updateScore = true;
            // The last brick skips the fade, so its sprite is freed within this same step.
            if (bricksLeft == 0) {
                brick->sprite->removed = true;
            }
            row.RemoveIndex(i);
            delete brick;
            if (side == BO_HIT_SIDE) {
                ball->velocity.x = -ball->velocity.x;
            } else {
                ball->velocity.y = -ball->velocity.y;
            }
            return true;
        }
    }
    return false;
}

void zkGameBustOutWindow::StepBalls() {
    // Waiting for a launch costs nothing: without this return the lost-ball code at the end would
    // take a spare on every step.
    if (ballsInPlay == 0) {
        return;
    }
    bool bounced = false;
    bool brickHit = false;
    for (int b = 0; b < balls.Num(); b++) {
        BOEntity* ball = balls[b];
        if (ball->position.y > FLOOR_Y) {
            ball->removed = true;
            continue;
        }
        zkVec2& v = ball->velocity;
        // Testing the direction as well as the place keeps a ball that is still past the limit
        // from being turned back again on the next step. The wall test below works the same way.
        if (ball->position.y < CEILING_Y && v.y < 0.0f) {
            v.y = -v.y;
            // The speed-up is given once per board, as BuildLevel resets the flag. It changes
            // ballSpeed and not this ball's velocity, so a flying ball picks it up at its next
            // bounce off the top of the paddle.
            if (!ballHitCeiling) {
                ballHitCeiling = true;
                ballSpeed *= CEILING_SPEEDUP;
            }
            bounced = true;
        }
        if ((ball->position.x > RIGHT_WALL_X && v.x > 0.0f) || (ball->position.x < LEFT_WALL_X && v.x < 0.0f)) {
            v.x = -v.x;
            bounced = true;
        }
        const zkVec2 centre(ball->position.x + BALL_RADIUS, ball->position.y + BALL_RADIUS);
        const BOHitSide side = paddle->TestHit(centre, v);
        if (side == BO_HIT_TOP && v.y > 0.0f) {
            const float paddleCentre = paddle->x + (BigPaddleActive() ? BIG_PADDLE_WIDTH : PADDLE_WIDTH) * 0.5f;
            // Steers by where the ball lands and how the paddle moves. With the ball at x = 300,
            // the paddle centre at 288, a paddle movement of 5 and v.x = 50, dx is 24 + 10 + 50 =
            // 84. If v.y was 200, the aim (84, -200) at speed 250 gives roughly (97, -230).
            const float dx = (ball->position.x - paddleCentre) * 2.0f + paddleVelocity * 2.0f + v.x;
            v = AimAt(zkVec2(dx, -v.y), ballSpeed);
            bounced = true;
        } else if (side == BO_HIT_SIDE && v.y > 0.0f) {
            // A ball that meets the end of the paddle is turned sideways but keeps falling.
            v.x = -v.x;
            bounced = true;
        }
        if (HitBricks(ball, centre)) {
            brickHit = true;
        }
        if (bounced) {
            PlayRotating("arcade_ballbounce");
        } else if (brickHit) {
            PlayRotating("arcade_brickhit");
        }
    }
    // Goes backwards so that removing an entry does not shift one that is still to be checked. The
    // list and ballsInPlay shrink together.
    for (int b = balls.Num() - 1; b >= 0; b--) {
        if (balls[b]->removed) {
            balls.RemoveIndex(b);
            ballsInPlay--;
        }
    }
    if (ballsInPlay > 0) {
        return;
    }
    // Reached in the step that loses the last ball. Starting with 3 spares, three losses bring the
    // count to 0 and the fourth ends the game, unless extra balls were won.
    if (numBalls > 0) {
        numBalls--;
        MinigameSound("arcade_missedball", CHANNEL_EVENTS);
    } else {
        gameOver = true;
        MinigameSound("arcade_sadsound", CHANNEL_EVENTS);
    }
    RemoveAllPowerups();
    updateScore = true;
}

void zkGameBustOutWindow::StepPowerups() {
    for (int i = 0; i < powerUps.Num(); i++) {
        BOEntity* powerup = powerUps[i];
        if (powerup->position.y > FLOOR_Y) {
            powerup->removed = true;
            // Stepping the index back makes the loop look at the entry that moved into this place.
            powerUps.RemoveIndex(i--);
            continue;
        }
        const zkVec2 centre(powerup->position.x + powerup->width * 0.5f,
                            powerup->position.y + powerup->height * 0.5f);
        // A power-up falls straight down, so it can meet nothing but the top of the paddle: its
        // centre must be less than 12 above y = 440. It falls about 1 unit per step and cannot
        // jump over that band.
        if (paddle->TestHit(centre, powerup->velocity) == BO_HIT_NONE) {
            continue;
        }
        if (powerup->powerup == POWERUP_BIG_PADDLE) {
            // Sets a new end time instead of adding to the old one: caught at 20000 it ends at
            // 35000, and a second one at 30000 moves the end to 45000.
            bigPaddleTime = (gui != nullptr ? gui->GetTime() : 0) + BIG_PADDLE_MS;
        } else if (powerup->powerup == POWERUP_MULTIBALL && balls.Num() > 0) {
            // Caught with no ball left (after a cleared board) it makes none.
            const zkVec2 position = balls[0]->position;
            const zkVec2 v = balls[0]->velocity;
            const float spreads[2] = {-MULTIBALL_SPREAD, MULTIBALL_SPREAD};
            for (float spread : spreads) {
                BOEntity* ball = SpawnBall();
                ball->visible = true;
                ball->position = position;
                // The new balls leave from the first ball's place on either side of its course.
                // From a velocity of (100, -200) they aim along (65, -200) and (135, -200), both
                // scaled to ballSpeed.
                ball->velocity = AimAt(zkVec2(v.x + spread, v.y), ballSpeed);
            }
        }
        MinigameSound("arcade_powerup", CHANNEL_EVENTS);
        powerup->removed = true;
        powerUps.RemoveIndex(i--);
    }
}

// Moves the kept sprites forward in one pass, preserving their order and so the order of drawing,
// then cuts off the tail.
void zkGameBustOutWindow::DeleteRemovedSprites() {
    int kept = 0;
    for (int i = 0; i < sprites.Num(); i++) {
        if (sprites[i]->removed) {
            delete sprites[i];
        } else {
            sprites[kept++] = sprites[i];
        }
    }
    while (sprites.Num() > kept) {
        sprites.RemoveIndex(sprites.Num() - 1);
    }
}

void zkGameBustOutWindow::PublishScore() {
    // A finished game sends its event and stops here, leaving the score strings as they were last
    // published.
    if (gameOver) {
        gui->HandleNamedEvent("GameOver");
        return;
    }
    if (bricksLeft == 0) {
        // Balls still flying are taken away without costing a spare. Their sprites are marked
        // after this step's clean-up, so a later step frees them.
        RemoveAllBalls();
        gui->HandleNamedEvent("levelComplete");
    }
    if (score >= nextBallScore) {
        numBalls = ClampToInt(int64_t{numBalls} + 1);
        gui->HandleNamedEvent("extraBall");
        MinigameSound("arcade_extraball", CHANNEL_EVENTS);
        // Counts on from the score reached, not from the old threshold. If two balls break bricks
        // in one step and take the score from 9900 to 10100, the next extra ball comes at 20100.
        nextBallScore = ClampToInt(int64_t{score} + EXTRA_BALL_STEP);
    }
    gui->SetStateString("player_score", FormatTemp("%i", score));
    gui->SetStateString("balls_remaining", FormatTemp("%i", numBalls));
    gui->SetStateString("current_level", FormatTemp("%i", currentLevel));
    gui->SetStateString("next_ball_score", FormatTemp("%i", nextBallScore));
}

// Adds the ball to both lists and to the counter, keeping ballsInPlay equal to balls.Num(), which
// loading a save insists on. The ball starts hidden and without velocity; callers set place,
// velocity and visibility.
BOEntity* zkGameBustOutWindow::SpawnBall() {
    auto* ball = new BOEntity(this);
    ball->position = zkVec2(300.0f, 416.0f);
    ball->width = BALL_SIZE;
    ball->height = BALL_SIZE;
    ball->SetMaterial("game/bustout/ball");
    ball->visible = false;
    ballsInPlay++;
    balls.Append(ball);
    sprites.Append(ball);
    return ball;
}

void zkGameBustOutWindow::SpawnPowerup(const BOBrick* brick) {
    auto* powerup = new BOEntity(this);
    powerup->position = zkVec2(brick->x, brick->y);
    powerup->velocity = zkVec2(0.0f, 64.0f);
    powerup->powerup = brick->powerup;
    if (brick->powerup == POWERUP_BIG_PADDLE) {
        powerup->SetMaterial("game/bustout/powerup_bigpaddle");
    } else if (brick->powerup == POWERUP_MULTIBALL) {
        powerup->SetMaterial("game/bustout/powerup_multiball");
    } else {
        // BuildLevel hands out kinds 1 and 2, so another kind can come from a restored brick. It
        // falls and can be caught, but has no effect beyond the sound.
        powerup->SetMaterial("textures/common/nodraw");
    }
    powerup->width = 68.0f;
    powerup->height = 21.0f;
    powerup->visible = true;
    powerUps.Append(powerup);
    sprites.Append(powerup);
}

void zkGameBustOutWindow::LaunchBall() {
    BOEntity* ball = SpawnBall();
    ball->visible = true;
    // The ball starts overlapping the paddle, which does no harm because StepBalls lets the paddle
    // act on falling balls and this one rises.
    ball->position = zkVec2(paddle->sprite->position.x + PADDLE_WIDTH * 0.5f, 430.0f);
    // Sends the ball up and to the right, twice as steep as wide. At speed 250 the velocity is
    // about (112, -224).
    ball->velocity = AimAt(zkVec2(ballSpeed, -2.0f * ballSpeed), ballSpeed);
}

const char* zkGameBustOutWindow::HandleEvent(const zkSysEvent* event, bool* updateVisuals) {
    const char* result = zkWindow::HandleEvent(event, updateVisuals);
    // Reacts to the press and not the release, and does nothing while a ball is in play, so
    // repeated clicks cannot add balls.
    if (event->type == SE_KEY && event->value == K_MOUSE1 && event->value2 != 0 && ballsInPlay == 0) {
        LaunchBall();
    }
    return result;
}

// --- save games ---

void zkGameBustOutWindow::WriteToSaveGame(zkFile* f) {
    zkWindow::WriteToSaveGame(f);
    for (zkWinBool* var : {&gamerunning, &onFire, &onContinue, &onNewGame, &onNewLevel}) {
        var->WriteToSaveGame(f);
    }
    MinigameWriteFloat(f, timeStep);
    MinigameWriteBool(f, gameOver);
    MinigameWriteInt(f, numLevels);
    MinigameWriteInt(f, bricksLeft);
    MinigameWriteInt(f, currentLevel);
    MinigameWriteBool(f, updateScore);
    MinigameWriteInt(f, score);
    MinigameWriteInt(f, nextBallScore);
    MinigameWriteInt(f, bigPaddleTime);
    MinigameWriteFloat(f, paddleVelocity);
    MinigameWriteFloat(f, ballSpeed);
    MinigameWriteInt(f, numBalls);
    MinigameWriteInt(f, ballsInPlay);
    MinigameWriteBool(f, ballHitCeiling);
    // Maps each sprite to its place in the saved list, so that balls, power-ups, paddle and bricks
    // can name theirs by number. The sprites must be written before anything that refers to them.
    std::unordered_map<const BOEntity*, int> indexOf;
    MinigameWriteInt(f, sprites.Num());
    for (int i = 0; i < sprites.Num(); i++) {
        indexOf[sprites[i]] = i;
        sprites[i]->WriteToSaveGame(f);
    }
    auto spriteIndex = [&indexOf](const BOEntity* sprite) {
        const auto found = indexOf.find(sprite);
        // A pointer that is not in the list is written as -1, which Claim refuses on loading.
        return found != indexOf.end() ? found->second : -1;
    };
    MinigameWriteInt(f, balls.Num());
    for (int i = 0; i < balls.Num(); i++) {
        MinigameWriteInt(f, spriteIndex(balls[i]));
    }
    MinigameWriteInt(f, powerUps.Num());
    for (int i = 0; i < powerUps.Num(); i++) {
        MinigameWriteInt(f, spriteIndex(powerUps[i]));
    }
    paddle->WriteToSaveGame(f, spriteIndex(paddle->sprite));
    for (zkList<BOBrick*>& row : board) {
        MinigameWriteInt(f, row.Num());
        for (int i = 0; i < row.Num(); i++) {
            row[i]->WriteToSaveGame(f, spriteIndex(row[i]->sprite));
        }
    }
}

namespace {

// What a save record restores, held aside until the whole record has read
// and every sprite index in it names a distinct sprite of the record.
struct bustOutRecord_t {
    // The record owns these sprites, the paddle and the bricks until they are handed over; balls
    // and powerUps point into sprites and are not deleted by the destructor.
    std::vector<BOEntity*> sprites;
    std::vector<BOEntity*> balls;
    std::vector<BOEntity*> powerUps;
    BOBrick* paddle = nullptr;
    std::vector<BOBrick*> rows[zkGameBustOutWindow::BOARD_ROWS];
    std::vector<bool> claimed;

    ~bustOutRecord_t() {
        for (BOEntity* sprite : sprites) {
            delete sprite;
        }
        delete paddle;
        for (auto& row : rows) {
            for (BOBrick* brick : row) {
                delete brick;
            }
        }
    }
    // The sprite of a saved index that nothing else claimed yet; null fails the read.
    BOEntity* Claim(zkMinigameSaveReader& reader, int index) {
        if (!reader.Ok() || index < 0 || index >= static_cast<int>(sprites.size()) || claimed[index]) {
            reader.Fail();
            return nullptr;
        }
        // Each sprite may serve one holder. If a ball and a brick shared one, the sprite freed for
        // the first would leave the second with a dangling pointer.
        claimed[index] = true;
        return sprites[index];
    }
    BOBrick* ReadBrick(zkMinigameSaveReader& reader) {
        // The brick is returned even if reading failed, possibly with a null sprite, so that the
        // record holds it and its destructor frees it.
        auto* brick = new BOBrick;
        int index = -1;
        brick->ReadFromSaveGame(reader, &index);
        brick->sprite = Claim(reader, index);
        return brick;
    }
};

}  // namespace

// A record that does not read, or whose sprite indexes are out of range or
// shared, is refused: the game keeps what it had.
void zkGameBustOutWindow::ReadFromSaveGame(zkFile* f) {
    zkWindow::ReadFromSaveGame(f);
    if (saveReadFailed) {
        return;
    }
    zkMinigameSaveReader reader(f);
    for (zkWinBool* var : {&gamerunning, &onFire, &onContinue, &onNewGame, &onNewLevel}) {
        // These variables read from the file directly rather than through the reader, so the
        // failure state has to be checked and passed on by hand.
        if (reader.Ok() && !var->ReadFromSaveGame(f)) {
            reader.Fail();
        }
    }
    // The values go into locals first, in the order WriteToSaveGame wrote them, so a record
    // refused further down leaves these members unchanged.
    const float newTimeStep = reader.Float();
    const bool newGameOver = reader.Bool();
    const int newNumLevels = reader.Int();
    const int newBricksLeft = reader.Int();
    const int newLevel = reader.Int();
    const bool newUpdateScore = reader.Bool();
    const int newScore = reader.Int();
    const int newNextBall = reader.Int();
    const int newBigPaddle = reader.Int();
    const float newPaddleVelocity = reader.Float();
    const float newBallSpeed = reader.Float();
    const int newNumBalls = reader.Int();
    const int newInPlay = reader.Int();
    const bool newCeiling = reader.Bool();

    bustOutRecord_t record;
    const int count = reader.Count(SPRITE_RECORD_MIN_BYTES);
    for (int i = 0; i < count && reader.Ok(); i++) {
        // Stored in the record before it is read, so a sprite that fails halfway is still freed.
        record.sprites.push_back(new BOEntity(this));
        record.sprites.back()->ReadFromSaveGame(reader, this);
    }
    // Has to follow the sprites and precede the first Claim, which looks up its index in this
    // table.
    record.claimed.assign(record.sprites.size(), false);
    const int ballCount = reader.Count(4);
    for (int i = 0; i < ballCount && reader.Ok(); i++) {
        record.balls.push_back(record.Claim(reader, reader.Int()));
    }
    const int powerupCount = reader.Count(4);
    for (int i = 0; i < powerupCount && reader.Ok(); i++) {
        record.powerUps.push_back(record.Claim(reader, reader.Int()));
    }
    record.paddle = record.ReadBrick(reader);
    for (auto& row : record.rows) {
        const int bricks = reader.Count(BRICK_RECORD_BYTES);
        for (int i = 0; i < bricks && reader.Ok(); i++) {
            row.push_back(record.ReadBrick(reader));
        }
    }
    // The list is what moves: a count that disagrees with it would run the
    // lost-ball rule with balls still flying.
    if (newInPlay != static_cast<int>(record.balls.size())) {
        reader.Fail();
    }
    // The level picks the next board from the level images.
    if (!MinigameSavedLevelValid(newLevel)) {
        reader.Fail();
    }
    if (!reader.Ok()) {
        common->Warning("zkGameBustOutWindow::ReadFromSaveGame: the saved game is damaged and was not restored");
        saveReadFailed = true;
        return;
    }
    // The old objects go once nothing in the record can be refused any more. From here on the
    // steps just move pointers across and copy values.
    FreeGameObjects();
    for (BOEntity* sprite : record.sprites) {
        sprites.Append(sprite);
    }
    // Gives up ownership; otherwise the record's destructor would delete sprites that the window
    // now uses. The paddle and the rows are let go for the same reason.
    record.sprites.clear();
    for (BOEntity* ball : record.balls) {
        balls.Append(ball);
    }
    for (BOEntity* powerup : record.powerUps) {
        powerUps.Append(powerup);
    }
    paddle = record.paddle;
    record.paddle = nullptr;
    for (int r = 0; r < BOARD_ROWS; r++) {
        for (BOBrick* brick : record.rows[r]) {
            board[r].Append(brick);
        }
        record.rows[r].clear();
    }
    timeStep = newTimeStep;
    gameOver = newGameOver;
    // The level data and loadedLevels are not part of a save. They stay as this window loaded
    // them, and BuildLevel wraps the restored level number to fit.
    numLevels = newNumLevels;
    bricksLeft = newBricksLeft;
    currentLevel = newLevel;
    updateScore = newUpdateScore;
    score = newScore;
    nextBallScore = newNextBall;
    bigPaddleTime = newBigPaddle;
    paddleVelocity = newPaddleVelocity;
    ballSpeed = newBallSpeed;
    numBalls = newNumBalls;
    ballsInPlay = newInPlay;
    ballHitCeiling = newCeiling;
}
