#ifndef GAME_SPECIFIC_ARCADEMAZE_H
#define GAME_SPECIFIC_ARCADEMAZE_H

// The maze game of the arcade cabinet: a 19 × 21 grid of cells loaded from
// digit texts, the player's piece that eats pellets, power-ups and a bonus
// fruit, and four monsters that hunt it. The rules reach the cabinet only
// through `wqArcadeHost` (clock, sounds, delayed events, its GUI state and
// its targets), so they run the same inside the entity and in a test.

#include "baselib/text/Str.h"
#include "game/specific/minigames/ArcadeHost.h"

class zkSaveGame;
class zkRestoreGame;

class GamePiece {
public:
    GamePiece() = default;
    virtual ~GamePiece() = default;
    GamePiece(const GamePiece&) = default;
    GamePiece& operator=(const GamePiece&) = default;

    virtual void Save(zkSaveGame* savefile) const;
    // Refuses a cell type outside the maze digits.
    virtual void Restore(zkRestoreGame* savefile);

    unsigned char type = 0;
    bool visible = true;
    bool changed = true;
};

class MovingGamePiece : public GamePiece {
public:
    static constexpr int NEW_MOVE_INTERVAL = 250;

    void Save(zkSaveGame* savefile) const override;
    // Refuses a position off the grid, a step that is not −1, 0 or 1, a
    // step time that is not positive and an edible time out of its range.
    void Restore(zkRestoreGame* savefile) override;

    int x = 0;
    int y = 0;
    bool isPlayer = false;
    bool dying = false;
    float dirX = 0.0f;
    float dirY = 0.0f;
    float angle = 0.0f;
    int moveStartTime = 0;
    int moveInterval = NEW_MOVE_INTERVAL;
    int nextMoveTime = 0;
    int frightenedTime = 0;
};

class wqArcadeMaze {
public:
    static constexpr int WIDTH = 19;
    static constexpr int HEIGHT = 21;
    static constexpr int CELL_COUNT = WIDTH * HEIGHT;
    static constexpr int MONSTER_COUNT = 4;
    static constexpr int MAX_MAZES = 999;
    static constexpr int MAX_FRIGHTENED_TIME = 100000;
    // A game's lives and the score of its first extra one; the high score a new cabinet shows until a
    // player beats it.
    static constexpr int START_LIVES = 3;
    static constexpr int FIRST_EXTRA_LIFE = 10000;
    static constexpr int SPAWN_HIGH_SCORE = 76535;
    static constexpr const char* HIGH_SCORE_NAME = "Teacher";

    enum cell_t : unsigned char {
        CELL_EMPTY = 0,
        CELL_WALL = 1,
        CELL_PELLET = 2,
        CELL_POWERUP = 3,
        CELL_DOOR = 4,
        CELL_TELEPORTER = 5,
        CELL_FRUIT = 6,
        CELL_PLAYER_START = 7,
        CELL_MONSTER_START = 8,
        CELL_LAST_DIGIT = 9,
    };

    explicit wqArcadeMaze(wqArcadeHost& host);

    // The cabinet's spawn: first maze, a game over waiting for a coin.
    void Spawn(int numMazesKey, int victoryKey);
    // Starts a game while it is over.
    void InsertCoin();
    // The GUI's "reset": back to the first maze, game over, high score 1000, no delayed step pending.
    void Reset();
    // Movement keys steer; the attack button inserts a coin while the game is over.
    void HandleInput(bool attack, int rightMove, int forwardMove);

    void GameStart();
    void ToggleFruit();
    void PlayerSpawn();
    // Ignores an index that names no monster.
    void MonsterSpawn(int index);
    void GameOver();
    void NextMap();
    // One frame of play: the player's and the monsters' due steps, then the GUI.
    void Think();
    void UpdateGui();

    // The maze number a level plays: (level − 1) mod numMazes + 1.
    int MazeNumber(int forLevel) const;
    unsigned char TemplateCell(int cellX, int cellY) const { return mazeTemplate[cellX * HEIGHT + cellY]; }

    void Save(zkSaveGame* savefile) const;
    // Refuses values outside their ranges.
    void Restore(zkRestoreGame* savefile);

    unsigned char mazeTemplate[CELL_COUNT] = {};
    GamePiece grid[WIDTH][HEIGHT];
    MovingGamePiece monsters[MONSTER_COUNT];
    MovingGamePiece player;
    MovingGamePiece fruit;
    float inputX = 1.0f;
    float inputY = 0.0f;
    zkStr highScoreName = HIGH_SCORE_NAME;
    bool playerMoving = false;
    bool running = false;
    bool gameOver = true;
    bool powerupActive = false;
    int score = 0;
    int highScore = SPAWN_HIGH_SCORE;
    int lives = START_LIVES;
    int level = 1;
    int numMazes = 1;
    int nextLifeScore = FIRST_EXTRA_LIFE;
    int victoryLevel = 0;

private:
    void LoadMaze(int forLevel);
    void ResetMaze();
    void ResetPieces();
    void NewGameCounters();
    // The first cell of the type, x-major; false (and 0, 0) when there is none.
    bool FindCell(int type, int& cellX, int& cellY, int skipX = -1, int skipY = -1) const;
    bool CanMove(const MovingGamePiece& piece, int stepX, int stepY) const;
    void MovePiece(MovingGamePiece& piece, int stepX, int stepY);
    void MovePlayer();
    void MoveMonster(int index);
    void Arrive(MovingGamePiece& piece);
    void ArriveOnCell(MovingGamePiece& piece);
    void AddScore(long long points);
    // Whether the player was caught (which ends the arrival).
    bool MeetMonsters();
    void CheckLevelCleared();
    bool AnyFoodLeft() const;
    void PlaceMonsterAtStart(MovingGamePiece& monster);
    void PublishMovingPiece(const char* prefix, const MovingGamePiece& piece);

    wqArcadeHost& host;
};

#endif
