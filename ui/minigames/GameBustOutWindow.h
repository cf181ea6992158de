#ifndef UI_MINIGAMES_GAMEBUSTOUTWINDOW_H
#define UI_MINIGAMES_GAMEBUSTOUTWINDOW_H

// The bust-out arcade window: a paddle that follows the GUI cursor, balls
// bouncing off walls, paddle and coloured bricks, power-ups dropped by
// bricks (a wider paddle, two more balls), and boards read from 9 x 12
// level images (one brick per pixel; alpha chooses the power-up).
//
// The GUI drives it through the window variables "gamerunning", "onFire",
// "onContinue", "onNewGame", "onNewLevel"; the window answers with named
// events and state keys. One game step of 16 ms runs per content draw; the
// big paddle's time follows the GUI's own time.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "ui/Window.h"

class zkGameBustOutWindow;
class zkMinigameSaveReader;

enum BOHitSide { BO_HIT_NONE = 0, BO_HIT_BOTTOM = 1, BO_HIT_TOP = 2, BO_HIT_SIDE = 3 };

// One sprite: a ball, the face of a brick or of the paddle, a power-up.
class BOEntity {
public:
    explicit BOEntity(zkGameBustOutWindow* owner);
    virtual ~BOEntity() = default;
    virtual void WriteToSaveGame(zkFile* f);
    virtual bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameBustOutWindow* owner);
    virtual void Advance(float timeStep, int guiTime);
    virtual void Draw(zkGuiCanvas* dc);

    void SetMaterial(const char* name);

    bool visible = true;
    zkStr materialName;
    const zkMaterial* material = nullptr;
    float width = 8.0f;
    float height = 8.0f;
    zkVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    zkVec2 position{0.0f, 0.0f};
    zkVec2 velocity{0.0f, 0.0f};
    int powerup = 0;
    bool removed = false;
    bool fadeOut = false;
    zkGameBustOutWindow* owner = nullptr;
};

// A rectangle balls bounce off: a brick of the board or the paddle. Its
// sprite belongs to the window's sprite list.
class BOBrick final {
public:
    BOBrick() = default;
    BOBrick(BOEntity* sprite, float x, float y, float width, float height);
    virtual void WriteToSaveGame(zkFile* f, int spriteIndex);
    // The sprite index is checked by the caller against the restored list.
    virtual bool ReadFromSaveGame(zkMinigameSaveReader& reader, int* spriteIndex);

    // Which face of the brick a ball of radius 12 centred at p and moving
    // with v touches.
    BOHitSide TestHit(const zkVec2& p, const zkVec2& v) const;

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int powerup = 0;
    bool broken = false;
    BOEntity* sprite = nullptr;
};

class zkGameBustOutWindow : public zkWindow {
public:
    static constexpr int BOARD_ROWS = 12;
    static constexpr int BOARD_COLUMNS = 9;
    static constexpr int LEVEL_BYTES = BOARD_ROWS * BOARD_COLUMNS * 4;

    zkGameBustOutWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkGameBustOutWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void FinishParse() override {}
    void Draw(int time, float x, float y) override;
    void WriteToSaveGame(zkFile* f) override;
    void ReadFromSaveGame(zkFile* f) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;
    virtual const char* ReservedText34();

    void StepGame();

    // The bounce and brick sounds share one channel counter across every
    // window: 1, 2, 3, 1, ... Tests start it again at 1.
    static void ResetSoundChannel();

    // What tests and tools read or place.
    int SpriteCount() const { return sprites.Num(); }
    BOEntity* Sprite(int index) const { return sprites[index]; }
    int BallCount() const { return balls.Num(); }
    BOEntity* Ball(int index) const { return balls[index]; }
    int PowerupCount() const { return powerUps.Num(); }
    BOEntity* Powerup(int index) const { return powerUps[index]; }
    BOBrick* Paddle() const { return paddle; }
    int BrickCount(int row) const { return board[row].Num(); }
    BOBrick* Brick(int row, int index) const { return board[row][index]; }
    int BallsInPlay() const { return ballsInPlay; }
    int BricksLeft() const { return bricksLeft; }
    int Score() const { return score; }
    int SpareBalls() const { return numBalls; }
    float BallSpeed() const { return ballSpeed; }
    int CurrentLevel() const { return currentLevel; }
    bool IsGameOver() const { return gameOver; }
    int LoadedLevels() const { return loadedLevels; }

private:
    void InitGame();
    void ResetGame();
    void LoadLevelImages();
    void BuildLevel();
    void RemoveAllBricks();
    void RemoveAllPowerups();
    void RemoveAllBalls();
    void StepPaddle();
    void StepBalls();
    // The brick hit test of one ball against the board; true on a hit.
    bool HitBricks(BOEntity* ball, const zkVec2& centre);
    void StepPowerups();
    void DeleteRemovedSprites();
    void PublishScore();
    void LaunchBall();
    BOEntity* SpawnBall();
    void SpawnPowerup(const BOBrick* brick);
    BOBrick* MakeBrick(float x, float y, float width, float height);
    bool BigPaddleActive() const;
    zkWinBool* FindOwnVar(const char* name);
    void FreeGameObjects();

    zkList<BOEntity*> sprites;
    zkWinBool gamerunning;
    zkWinBool onFire;
    zkWinBool onContinue;
    zkWinBool onNewGame;
    zkWinBool onNewLevel;

    float timeStep = 0.016f;
    bool gameOver = false;
    int numLevels = 0;
    uint8_t* levelData = nullptr;  // engine heap, loadedLevels x LEVEL_BYTES
    int loadedLevels = 0;          // levels that the data holds
    bool levelLoaded = false;
    int bricksLeft = 0;
    int currentLevel = 1;
    bool updateScore = false;
    int score = 0;
    int nextBallScore = 10000;
    int bigPaddleTime = 0;
    float paddleVelocity = 0.0f;
    float ballSpeed = 250.0f;
    int numBalls = 3;
    int ballsInPlay = 0;
    bool ballHitCeiling = false;

    zkList<BOEntity*> balls;
    zkList<BOEntity*> powerUps;
    BOBrick* paddle = nullptr;
    zkList<BOBrick*> board[BOARD_ROWS];
};

#endif
