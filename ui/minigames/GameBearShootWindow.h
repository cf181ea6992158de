#ifndef UI_MINIGAMES_GAMEBEARSHOOTWINDOW_H
#define UI_MINIGAMES_GAMEBEARSHOOTWINDOW_H

// The bear-shoot arcade window: a turret at the lower left fires a bear in
// a ballistic arc, pushed by a changing wind, at a helicopter on the right.
// Every fifth goal raises the level (the target bobs faster) and adds 30
// seconds; the game ends when the clock runs out.
//
// The GUI drives it through the window variables "gamerunning", "onFire",
// "onContinue", "onNewGame" and the cvars "bearTurretAngle" and
// "bearTurretForce"; the window answers with named events and state keys.
// One game step of 16 ms runs per content draw; the bear's shrinking and
// the wind changes follow the GUI's own time.

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "ui/Window.h"

class zkGameBearShootWindow;
class zkMinigameSaveReader;

// One sprite of the game.
class BSEntity {
public:
    explicit BSEntity(zkGameBearShootWindow* owner);
    virtual ~BSEntity() = default;
    virtual void WriteToSaveGame(zkFile* f);
    // False when the record does not read; the sprite is then unusable.
    virtual bool ReadFromSaveGame(zkMinigameSaveReader& reader, zkGameBearShootWindow* owner);
    virtual void Advance(float timeStep);
    virtual void Draw(zkGuiCanvas* dc);

    // Stores the name and finds the material, sorted as GUI drawing.
    void SetMaterial(const char* name);

    const zkMaterial* material = nullptr;
    zkStr materialName;
    float width = 8.0f;
    float height = 8.0f;
    bool visible = true;
    zkVec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    zkVec2 position{0.0f, 0.0f};
    float rotation = 0.0f;
    float rotationSpeed = 0.0f;
    zkVec2 velocity{0.0f, 0.0f};
    bool fadeIn = false;
    bool fadeOut = false;
    zkGameBearShootWindow* owner = nullptr;
};

class zkGameBearShootWindow : public zkWindow {
public:
    static constexpr float TIME_STEP = 0.016f;

    zkGameBearShootWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui);
    ~zkGameBearShootWindow() override;

    zkWinVar* LookupWinVar(const char* name, bool fixup, zkWindow** owner) override;
    const char* HandleEvent(const zkSysEvent* event, bool* updateVisuals) override;
    void Draw(int time, float x, float y) override;
    void WriteToSaveGame(zkFile* f) override;
    void ReadFromSaveGame(zkFile* f) override;
    bool ParseWindowKeyword(const char* name, zkParser* src) override;
    virtual const char* ReservedText34();

    // One game step; Draw runs it before drawing.
    void StepGame();

    // The sprites, for tools and tests that read or place them.
    int SpriteCount() const { return sprites.Num(); }
    BSEntity* Sprite(int index) const { return sprites[index]; }
    BSEntity* Turret() const { return turret; }
    BSEntity* Bear() const { return bear; }
    BSEntity* Helicopter() const { return helicopter; }
    BSEntity* Goal() const { return goal; }
    BSEntity* Wind() const { return wind; }
    BSEntity* GunBlast() const { return gunBlast; }
    float TimeLeft() const { return timeLeft; }
    float WindForce() const { return windForce; }
    int Level() const { return currentLevel; }
    int Goals() const { return goalsHit; }
    bool IsGameOver() const { return gameOver; }

private:
    // Precaches, resets and builds the seven sprites.
    void InitGame();
    void ResetGame();
    void LaunchBear();
    void StepBear();
    void StepTarget();
    void StepWind(int now);
    void StepClockAndScore();
    void ClearSprites();
    zkWinBool* FindOwnVar(const char* name);
    int IndexOf(const BSEntity* sprite) const;

    zkWinBool gamerunning;
    zkWinBool onFire;
    zkWinBool onContinue;
    zkWinBool onNewGame;

    float timeStep = TIME_STEP;
    float timeLeft = 60.0f;
    bool gameOver = false;
    int currentLevel = 1;
    int goalsHit = 0;
    bool updateScore = false;
    bool bearHitTarget = false;
    float bearScale = 1.0f;
    bool bearIsShrinking = false;
    int bearShrinkStartTime = 0;
    float turretAngle = 0.0f;
    float turretForce = 200.0f;
    float windForce = 0.0f;
    int windUpdateTime = 0;

    zkList<BSEntity*> sprites;
    BSEntity* turret = nullptr;
    BSEntity* bear = nullptr;
    BSEntity* helicopter = nullptr;
    BSEntity* goal = nullptr;
    BSEntity* wind = nullptr;
    BSEntity* gunBlast = nullptr;
};

#endif
