/*
 * Plays a maze chase on a grid of cells and publishes it as GUI state. LoadMaze fills
 * `mazeTemplate`, ResetMaze copies that into `grid`, and ResetPieces looks up the start cells in
 * `grid`, so they have to run in that order. Think makes the steps that are due; a step goes
 * through MovePiece into Arrive, which settles eating, meetings, extra lives and a cleared level.
 * `running` gates the steps, while `gameOver` gates the coin. Intros, respawns, the fruit and the
 * next maze are delayed events posted to the host, so play pauses between them with `running`
 * false.
 */
#include "game/specific/minigames/ArcadeMaze.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
constexpr int CELL_PIXELS = 20;
constexpr int PLAYER_MOVE_INTERVAL = 200;
constexpr int MONSTER_MOVE_INTERVAL = 300;
constexpr int RESET_HIGH_SCORE = 1000;
constexpr int INTRO_DELAY = 2000;
constexpr int RESPAWN_START_DELAY = 3000;
constexpr int FRUIT_FIRST_DELAY = 15000;
constexpr int FRUIT_SHOWN_TIME = 5000;
constexpr int FRUIT_HIDDEN_TIME = 15000;
// An eaten monster is away for the return delay and then stands at its start for the wait: 3000 +
// 3000 = 6000 before it steps again.
constexpr int MONSTER_RETURN_DELAY = 3000;
constexpr int MONSTER_WAIT = 3000;
constexpr int PLAYER_RESPAWN_DELAY = 2000;
constexpr int NEXT_MAP_DELAY = 2000;
// Divided by the level when a power-up is eaten, so 5000 holds for level 1 only.
constexpr int POWERUP_TIME = 5000;
constexpr int PELLET_POINTS = 1;
constexpr int POWERUP_POINTS = 50;
constexpr int FRUIT_POINTS_PER_LEVEL = 1000;
constexpr int MONSTER_POINTS = 500;
constexpr int LEVEL_POINTS = 2000;
constexpr int MAX_TIME_VALUE = 0x7FFFFFFF;

// Steps the monsters try in turn, starting at their own index.
constexpr int MONSTER_STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

int Sign(int value) { return (value > 0) - (value < 0); }

// Exact comparison is fine here because steps are small integers cast to float. A NaN equals none
// of the three and is refused too.
bool IsStep(float value) { return value == -1.0f || value == 0.0f || value == 1.0f; }

void CheckRange(zkRestoreGame* savefile, const char* name, int value, int low, int high) {
    if (value < low || value > high) {
        savefile->Error("arcade %s %d is outside %d..%d", name, value, low, high);
    }
}

void CheckStep(zkRestoreGame* savefile, const char* name, float value) {
    if (!IsStep(value)) {
        savefile->Error("arcade %s %g is not a step", name, value);
    }
}

// The value grown by the amount, held at the int limit: the score, the level and the next life's score may come
// from a save anywhere up to it.
int GrownBy(int value, long long amount) {
    // The sum is taken as long long, so it can pass the int limit before it is cut: 2147483000 +
    // 2000 gives 2147483647. Only the upper end is held; a negative amount would not be stopped at
    // zero.
    return static_cast<int>(std::min(value + amount, 1LL * MAX_TIME_VALUE));
}

// The time a step later than now, held at the int limit: a step time from a save may be as long as an int.
int StepDueAfter(int now, int interval) { return GrownBy(now, interval); }

int Interpolated(float dir, int cell, float fraction) {
    // A piece's cell is already the one it is moving to, so drawing starts one cell back. With dir
    // 1, cell 5 and fraction 0.5 this is 10 + 80 = 90, halfway from 80 to 100. With dir 0 the
    // fraction drops out and the piece sits on its cell.
    return static_cast<int>(dir * CELL_PIXELS * fraction + (cell - dir) * CELL_PIXELS);
}
}  // namespace

void GamePiece::Save(zkSaveGame* savefile) const {
    savefile->WriteByte(type);
    savefile->WriteBool(visible);
    savefile->WriteBool(changed);
}

void GamePiece::Restore(zkRestoreGame* savefile) {
    savefile->ReadByte(type);
    savefile->ReadBool(visible);
    savefile->ReadBool(changed);
    // The upper bound is the last digit, not the last type with a rule, because LoadMaze also lets
    // a 9 from the text into the grid.
    CheckRange(savefile, "cell type", type, 0, wqArcadeMaze::CELL_LAST_DIGIT);
}

// The fields carry no tags in the save, so Restore has to read them in exactly this order, which
// is not the order of their declaration.
void MovingGamePiece::Save(zkSaveGame* savefile) const {
    GamePiece::Save(savefile);
    savefile->WriteInt(x);
    savefile->WriteInt(y);
    savefile->WriteBool(isPlayer);
    savefile->WriteFloat(angle);
    savefile->WriteBool(dying);
    savefile->WriteFloat(dirX);
    savefile->WriteFloat(dirY);
    savefile->WriteInt(moveStartTime);
    savefile->WriteInt(moveInterval);
    savefile->WriteInt(nextMoveTime);
    savefile->WriteInt(frightenedTime);
}

void MovingGamePiece::Restore(zkRestoreGame* savefile) {
    GamePiece::Restore(savefile);
    savefile->ReadInt(x);
    savefile->ReadInt(y);
    savefile->ReadBool(isPlayer);
    savefile->ReadFloat(angle);
    savefile->ReadBool(dying);
    savefile->ReadFloat(dirX);
    savefile->ReadFloat(dirY);
    savefile->ReadInt(moveStartTime);
    savefile->ReadInt(moveInterval);
    savefile->ReadInt(nextMoveTime);
    savefile->ReadInt(frightenedTime);
    // Column and row index `grid` without a further check in ArriveOnCell and CanMove, so a
    // position off the grid must not get past this point.
    CheckRange(savefile, "column", x, 0, wqArcadeMaze::WIDTH - 1);
    CheckRange(savefile, "row", y, 0, wqArcadeMaze::HEIGHT - 1);
    CheckStep(savefile, "step x", dirX);
    CheckStep(savefile, "step y", dirY);
    // PublishMovingPiece divides by the step time, hence the lower bound of 1.
    CheckRange(savefile, "step time", moveInterval, 1, MAX_TIME_VALUE);
    CheckRange(savefile, "edible time", frightenedTime, 0, wqArcadeMaze::MAX_FRIGHTENED_TIME);
}

wqArcadeMaze::wqArcadeMaze(wqArcadeHost& host) : host(host) {}

// Levels beyond the last maze start over: with 10 mazes, level 12 gives 11 % 10 = 1 and so maze 2.
// The remainder is negative for a level below 1, and adding `numMazes` brings it back into range.
// `numMazes` must not be zero, which Spawn and Restore both ensure.
int wqArcadeMaze::MazeNumber(int forLevel) const {
    const int index = (forLevel - 1) % numMazes;
    return (index < 0 ? index + numMazes : index) + 1;
}

void wqArcadeMaze::LoadMaze(int forLevel) {
    // Cells the text leaves uncovered, and characters that are no digit, are walls.
    std::fill(std::begin(mazeTemplate), std::end(mazeTemplate), static_cast<unsigned char>(CELL_WALL));
    const char* text = host.MazeText(MazeNumber(forLevel));
    // A text longer than the grid is cut at the cell count, so the index below stays inside the
    // template.
    const int length = static_cast<int>(std::min<size_t>(std::strlen(text), CELL_COUNT));
    for (int i = 0; i < length; i++) {
        if (text[i] >= '0' && text[i] <= '9') {
            // The text runs row by row while the template is stored column by column, as
            // TemplateCell reads it. Character 20 is column 1, row 1 and lands at 1 * 21 + 1 = 22.
            mazeTemplate[(i % WIDTH) * HEIGHT + i / WIDTH] = static_cast<unsigned char>(text[i] - '0');
        }
    }
}

// The skipped cell is passed by value, so a caller may hand in the same variables as the result
// and as the cell to skip, as the teleporter does. The default of -1 matches no cell.
bool wqArcadeMaze::FindCell(int type, int& cellX, int& cellY, int skipX, int skipY) const {
    for (int cx = 0; cx < WIDTH; cx++) {
        for (int cy = 0; cy < HEIGHT; cy++) {
            if (grid[cx][cy].type == type && !(cx == skipX && cy == skipY)) {
                cellX = cx;
                cellY = cy;
                return true;
            }
        }
    }
    cellX = 0;
    cellY = 0;
    return false;
}

// Brings back all eaten food, so it belongs to a new game or a new maze. A respawn after a death
// calls ResetPieces alone and keeps the grid as it was eaten.
void wqArcadeMaze::ResetMaze() {
    for (int cx = 0; cx < WIDTH; cx++) {
        for (int cy = 0; cy < HEIGHT; cy++) {
            grid[cx][cy].type = TemplateCell(cx, cy);
            grid[cx][cy].visible = true;
            grid[cx][cy].changed = true;
        }
    }
    FindCell(CELL_FRUIT, fruit.x, fruit.y);
    // The fruit gets its place now but stays hidden until the first ToggleFruit after GameStart.
    fruit.visible = false;
    fruit.dirX = fruit.dirY = 0.0f;
    fruit.moveStartTime = host.Now();
    fruit.changed = true;
}

// The four monsters share the first start cell found, which works because CanMove does not look at
// other pieces. The next step time is left to the callers, since a returning monster has to wait
// longer than one at the start of a round.
void wqArcadeMaze::PlaceMonsterAtStart(MovingGamePiece& monster) {
    FindCell(CELL_MONSTER_START, monster.x, monster.y);
    monster.visible = true;
    monster.changed = true;
    monster.dirX = monster.dirY = 0.0f;
    monster.moveStartTime = host.Now();
    // A monster that was eaten comes back dangerous, even if the power-up still works on the
    // others.
    monster.frightenedTime = 0;
}

void wqArcadeMaze::ResetPieces() {
    const int now = host.Now();
    FindCell(CELL_PLAYER_START, player.x, player.y);
    player.moveInterval = PLAYER_MOVE_INTERVAL;
    // Think asks for a time strictly later than this, so the first step comes once the clock has
    // moved on and `running` is set.
    player.nextMoveTime = now;
    player.isPlayer = true;
    player.visible = true;
    player.dirX = player.dirY = 0.0f;
    player.moveStartTime = now;
    player.changed = true;
    player.dying = false;
    powerupActive = false;
    // The power-up loop would otherwise go on sounding, because Think stops it only while
    // `powerupActive` is still set.
    host.StopChannel(wqArcadeHost::POWERUP_CHANNEL);
    for (MovingGamePiece& monster : monsters) {
        PlaceMonsterAtStart(monster);
        monster.moveInterval = MONSTER_MOVE_INTERVAL;
        monster.nextMoveTime = now;
    }
}

// Leaves the high score, its name and `victoryLevel` alone, as they outlast a single game.
void wqArcadeMaze::NewGameCounters() {
    level = 1;
    score = 0;
    lives = START_LIVES;
    nextLifeScore = FIRST_EXTRA_LIFE;
    running = false;
    powerupActive = false;
}

void wqArcadeMaze::Spawn(int numMazesKey, int victoryKey) {
    highScore = SPAWN_HIGH_SCORE;
    highScoreName = HIGH_SCORE_NAME;
    // Has to be set before LoadMaze, which picks the maze through a division by this count.
    numMazes = std::clamp(numMazesKey, 1, MAX_MAZES);
    LoadMaze(1);
    victoryLevel = victoryKey;
    playerMoving = false;
    inputX = 1.0f;
    inputY = 0.0f;
    gameOver = true;
    ResetMaze();
    ResetPieces();
    NewGameCounters();
    UpdateGui();
}

void wqArcadeMaze::InsertCoin() {
    if (!gameOver) {
        return;
    }
    LoadMaze(1);
    ResetMaze();
    ResetPieces();
    host.PlayGameSound("snd_intro", SOUND_CHANNEL_ANY, true);
    NewGameCounters();
    host.PlayGameSound("snd_coin", SOUND_CHANNEL_ANY, true);
    // The pieces stand still during the intro: `running` stays false until this event brings
    // GameStart.
    host.PostEvent(wqArcadeHost::EVENT_GAME_START, INTRO_DELAY, 0);
    gameOver = false;
    UpdateGui();
}

void wqArcadeMaze::Reset() {
    // The game's delayed steps go with it: an intro, respawn or next maze still pending would otherwise start
    // pieces moving under the game-over screen, and a coin inserted soon after would start before its intro.
    for (wqArcadeHost::event_t step :
         {wqArcadeHost::EVENT_GAME_START, wqArcadeHost::EVENT_PLAYER_SPAWN, wqArcadeHost::EVENT_MONSTER_SPAWN,
          wqArcadeHost::EVENT_TOGGLE_FRUIT, wqArcadeHost::EVENT_GAME_OVER, wqArcadeHost::EVENT_NEXT_MAP}) {
        host.CancelEvent(step);
    }
    running = false;
    gameOver = true;
    playerMoving = false;
    inputX = 1.0f;
    inputY = 0.0f;
    LoadMaze(1);
    ResetMaze();
    ResetPieces();
    NewGameCounters();
    highScore = RESET_HIGH_SCORE;
    highScoreName = HIGH_SCORE_NAME;
    UpdateGui();
}

void wqArcadeMaze::HandleInput(bool attack, int rightMove, int forwardMove) {
    if (gameOver && attack) {
        InsertCoin();
    }
    // Letting go of the keys keeps the last steering, so the player runs on without a key held.
    if (rightMove == 0 && forwardMove == 0) {
        return;
    }
    inputX = static_cast<float>(Sign(rightMove));
    // Rows count downwards, so forward becomes a negative step. Both axes may be set at once:
    // right and forward together give (1, -1), and MovePlayer chooses between them.
    inputY = static_cast<float>(-Sign(forwardMove));
}

void wqArcadeMaze::GameStart() {
    running = true;
    host.PostEvent(wqArcadeHost::EVENT_TOGGLE_FRUIT, FRUIT_FIRST_DELAY, 0);
}

// Each toggle posts the next one, so a single event keeps the cycle going: first shown after
// 15000, then 5000 shown and 15000 hidden in turn. A second pending toggle would start a second
// cycle beside it.
void wqArcadeMaze::ToggleFruit() {
    fruit.visible = !fruit.visible;
    fruit.changed = true;
    host.PostEvent(wqArcadeHost::EVENT_TOGGLE_FRUIT, fruit.visible ? FRUIT_SHOWN_TIME : FRUIT_HIDDEN_TIME, 0);
}

void wqArcadeMaze::PlayerSpawn() {
    // GameStart will post a new toggle after the respawn, so the old cycle has to end here.
    host.CancelEvent(wqArcadeHost::EVENT_TOGGLE_FRUIT);
    ResetPieces();
    host.PlayGameSound("snd_intro", SOUND_CHANNEL_ANY, true);
    player.visible = true;
    player.changed = true;
    player.dying = false;
    host.PostEvent(wqArcadeHost::EVENT_GAME_START, RESPAWN_START_DELAY, 0);
    UpdateGui();
}

void wqArcadeMaze::MonsterSpawn(int index) {
    if (index < 0 || index >= MONSTER_COUNT) {
        return;
    }
    MovingGamePiece& monster = monsters[index];
    PlaceMonsterAtStart(monster);
    monster.nextMoveTime = host.Now() + MONSTER_WAIT;
}

void wqArcadeMaze::GameOver() {
    host.CancelEvent(wqArcadeHost::EVENT_TOGGLE_FRUIT);
    host.StopChannel(wqArcadeHost::POWERUP_CHANNEL);
    running = false;
    gameOver = true;
    host.SignalGameOver();
    UpdateGui();
}

void wqArcadeMaze::NextMap() {
    host.CancelEvent(wqArcadeHost::EVENT_TOGGLE_FRUIT);
    host.StopChannel(wqArcadeHost::POWERUP_CHANNEL);
    // Only the level changes here; score and lives carry over because NewGameCounters is not
    // called.
    level = GrownBy(level, 1);
    LoadMaze(level);
    ResetMaze();
    ResetPieces();
    host.PlayGameSound("snd_intro", SOUND_CHANNEL_ANY, true);
    host.PostEvent(wqArcadeHost::EVENT_GAME_START, INTRO_DELAY, 0);
    UpdateGui();
}

bool wqArcadeMaze::CanMove(const MovingGamePiece& piece, int stepX, int stepY) const {
    const int toX = piece.x + stepX;
    const int toY = piece.y + stepY;
    // Beyond the edge is wall, whatever the maze text left open there.
    if (toX < 0 || toX >= WIDTH || toY < 0 || toY >= HEIGHT) {
        return false;
    }
    const unsigned char target = grid[toX][toY].type;
    if (target == CELL_WALL) {
        return false;
    }
    if (target == CELL_DOOR) {
        // The door opens only to a monster standing on a start cell. Once outside, a monster
        // cannot step back onto it, and the player never can.
        return grid[piece.x][piece.y].type == CELL_MONSTER_START && !piece.isPlayer;
    }
    return true;
}

void wqArcadeMaze::MovePiece(MovingGamePiece& piece, int stepX, int stepY) {
    piece.dirX = static_cast<float>(stepX);
    piece.dirY = static_cast<float>(stepY);
    // The cell changes at once, and the GUI catches up by interpolating from `moveStartTime`. The
    // rules therefore see whole cells only.
    piece.x += stepX;
    piece.y += stepY;
    piece.moveStartTime = host.Now();
    if (stepX > 0) {
        piece.angle = 0.0f;
    } else if (stepX < 0) {
        piece.angle = 180.0f;
    } else if (stepY < 0) {
        piece.angle = 90.0f;
    } else if (stepY > 0) {
        piece.angle = 270.0f;
    }
    piece.changed = true;
    if (piece.isPlayer) {
        playerMoving = stepX != 0 || stepY != 0;
    }
    // Comes last because arriving may move the piece again, clear its direction or end the round,
    // and the lines above would overwrite that.
    Arrive(piece);
}

// Tries the steering first and falls back to the last direction, so a turn asked for too early
// takes effect at the next opening.
void wqArcadeMaze::MovePlayer() {
    const int wantX = static_cast<int>(inputX);
    const int wantY = static_cast<int>(inputY);
    if (wantX == 0 && wantY == 0) {
        return;
    }
    playerMoving = false;
    const bool canX = wantX != 0 && CanMove(player, wantX, 0);
    const bool canY = wantY != 0 && CanMove(player, 0, wantY);
    // With both axes wanted, the one not used last goes first. Steering (1, -1) after a step right
    // tries up, and after a step up tries right, so the player takes corners in a staircase.
    const bool turnFirst = player.dirX != 0.0f;
    if (turnFirst && canY) {
        MovePiece(player, 0, wantY);
    } else if (canX) {
        MovePiece(player, wantX, 0);
    } else if (!turnFirst && canY) {
        MovePiece(player, 0, wantY);
    } else {
        // With no last step (just spawned or teleported) the player stands: a step of zero would arrive on the
        // teleporter again and bounce him back and forth between the pair.
        const int lastX = static_cast<int>(player.dirX);
        const int lastY = static_cast<int>(player.dirY);
        if ((lastX != 0 || lastY != 0) && CanMove(player, lastX, lastY)) {
            MovePiece(player, lastX, lastY);
        }
    }
}

void wqArcadeMaze::MoveMonster(int index) {
    // An earlier step in the same Think may have caught the player or cleared the maze. Moving on
    // could then catch the player after the next maze was already posted.
    if (!running) {
        return;
    }
    MovingGamePiece& monster = monsters[index];
    if (monster.frightenedTime > 0) {
        // Edible time runs down by steps, not by the clock: 5000 at 300 a step lasts 17 steps.
        monster.frightenedTime = std::clamp(monster.frightenedTime - monster.moveInterval, 0, MAX_FRIGHTENED_TIME);
    }
    // A monster that has just been placed or teleported has no direction, so nothing counts as
    // back and it may leave any way.
    const int backX = -static_cast<int>(monster.dirX);
    const int backY = -static_cast<int>(monster.dirY);
    gameLocal.RandomInt();
    const int chance = static_cast<int>(gameLocal.random & 3u);
    auto isBack = [&](int stepX, int stepY) { return stepX == backX && stepY == backY; };
    // The chance is 0 to 3, so monster 0 hunts on every step and monster 3 only on a 3. The hunt
    // tries the column first, then the row, and never turns straight round.
    if (chance >= index) {
        const int towardX = player.x >= monster.x ? 1 : -1;
        if (CanMove(monster, towardX, 0) && !isBack(towardX, 0)) {
            MovePiece(monster, towardX, 0);
            return;
        }
        const int towardY = player.y >= monster.y ? 1 : -1;
        if (CanMove(monster, 0, towardY) && !isBack(0, towardY)) {
            MovePiece(monster, 0, towardY);
            return;
        }
    }
    // The first round refuses to turn back and the second allows it, so a monster reverses only
    // when nothing else is open, as in a dead end. If it is walled in, it stays where it is.
    for (bool allowBack : {false, true}) {
        for (int k = 0; k < 4; k++) {
            const int* step = MONSTER_STEPS[(k + index) % 4];
            if (CanMove(monster, step[0], step[1]) && (allowBack || !isBack(step[0], step[1]))) {
                MovePiece(monster, step[0], step[1]);
                return;
            }
        }
    }
}

// Every gain in points passes through here, so god mode earns none, and the sum stops at the int
// limit.
void wqArcadeMaze::AddScore(long long points) {
    if (!host.GodMode()) {
        score = GrownBy(score, points);
    }
}

void wqArcadeMaze::ArriveOnCell(MovingGamePiece& piece) {
    GamePiece& cell = grid[piece.x][piece.y];
    // An eaten cell keeps its type and only loses `visible`, so that flag is what stops it from
    // scoring twice.
    if (cell.type == CELL_PELLET && piece.isPlayer && cell.visible) {
        cell.visible = false;
        cell.changed = true;
        AddScore(PELLET_POINTS);
        host.PlayGameSound("snd_pellet", SOUND_CHANNEL_ANY, true);
    } else if (cell.type == CELL_POWERUP && piece.isPlayer && cell.visible) {
        AddScore(POWERUP_POINTS);
        cell.visible = false;
        cell.changed = true;
        for (MovingGamePiece& monster : monsters) {
            monster.frightenedTime =
                std::min(monster.frightenedTime + POWERUP_TIME / std::max(level, 1), MAX_FRIGHTENED_TIME);
        }
        powerupActive = true;
        host.StopChannel(wqArcadeHost::POWERUP_CHANNEL);
        host.PlayGameSound("snd_powerup", SOUND_CHANNEL_ANY, true);
        host.PlayGameSound("snd_poweruploop", wqArcadeHost::POWERUP_CHANNEL, true);
    } else if (cell.type == CELL_TELEPORTER) {
        // Moves the piece to the first other teleporter without a new arrival, so it is not sent
        // straight back. The cleared direction also makes the GUI draw it there at once instead of
        // sliding it in.
        FindCell(CELL_TELEPORTER, piece.x, piece.y, piece.x, piece.y);
        piece.dirX = piece.dirY = 0.0f;
        piece.visible = true;
        piece.moveStartTime = host.Now();
        piece.changed = true;
    }
}

// Runs after a step of either side, so a player and a monster next to each other cannot swap cells
// unnoticed: the first to step already stands on the other's cell.
bool wqArcadeMaze::MeetMonsters() {
    for (int i = 0; i < MONSTER_COUNT; i++) {
        MovingGamePiece& monster = monsters[i];
        if (!monster.visible || monster.x != player.x || monster.y != player.y) {
            continue;
        }
        if (monster.frightenedTime > 0) {
            monster.visible = false;
            monster.changed = true;
            host.PlayGameSound("snd_eatmonster", SOUND_CHANNEL_ANY, true);
            AddScore(MONSTER_POINTS);
            // The index travels with the event, so MonsterSpawn knows which monster to bring back.
            host.PostEvent(wqArcadeHost::EVENT_MONSTER_SPAWN, MONSTER_RETURN_DELAY, i);
        } else if (!host.GodMode()) {
            running = false;
            player.visible = false;
            player.changed = true;
            player.dying = true;
            host.PlayGameSound("snd_die", SOUND_CHANNEL_ANY, true);
            // `lives` counts the spares. Starting with 3, the player respawns after three deaths
            // and the fourth ends the game, unless extra lives were earned.
            if (lives > 0) {
                lives--;
                host.PostEvent(wqArcadeHost::EVENT_PLAYER_SPAWN, PLAYER_RESPAWN_DELAY, 0);
            } else {
                host.PostEvent(wqArcadeHost::EVENT_GAME_OVER, 0, 0);
            }
            return true;
        }
    }
    return false;
}

bool wqArcadeMaze::AnyFoodLeft() const {
    for (const auto& column : grid) {
        for (const GamePiece& cell : column) {
            if ((cell.type == CELL_PELLET || cell.type == CELL_POWERUP) && cell.visible) {
                return true;
            }
        }
    }
    return false;
}

// Looks at the whole grid on each arrival of the player. If he is caught on the last pellet,
// Arrive returns before this call, and his first step after the respawn clears the level.
void wqArcadeMaze::CheckLevelCleared() {
    if (AnyFoodLeft()) {
        return;
    }
    AddScore(LEVEL_POINTS);
    running = false;
    // Clearing the level before the victory level counts: with 5, the targets fire at the end of
    // level 4. Zero turns it off, and it is set to zero afterwards so that the targets fire once
    // per Spawn.
    if (victoryLevel > 0 && 1LL * level + 1 >= victoryLevel) {
        host.FireTargets();
        host.PlayGameSound("snd_victory", SOUND_CHANNEL_ANY, false);
        victoryLevel = 0;
    }
    host.PlayGameSound("snd_leveldone", SOUND_CHANNEL_ANY, true);
    host.PostEvent(wqArcadeHost::EVENT_NEXT_MAP, NEXT_MAP_DELAY, 0);
}

void wqArcadeMaze::Arrive(MovingGamePiece& piece) {
    ArriveOnCell(piece);
    if (piece.isPlayer && fruit.visible && fruit.x == player.x && fruit.y == player.y) {
        fruit.visible = false;
        fruit.changed = true;
        AddScore(1LL * level * FRUIT_POINTS_PER_LEVEL);
        host.PlayGameSound("snd_fruit", SOUND_CHANNEL_ANY, true);
        // The pending toggle was meant to hide the fruit. Left in place, it would show the eaten
        // fruit again too soon.
        host.CancelEvent(wqArcadeHost::EVENT_TOGGLE_FRUIT);
        host.PostEvent(wqArcadeHost::EVENT_TOGGLE_FRUIT, FRUIT_HIDDEN_TIME, 0);
    }
    if (MeetMonsters()) {
        return;
    }
    // The doubling stops at the int limit: a score held there earns no more lives.
    if (score >= nextLifeScore && nextLifeScore < MAX_TIME_VALUE) {
        lives = GrownBy(lives, 1);
        nextLifeScore = GrownBy(nextLifeScore, nextLifeScore);
        host.PlayGameSound("snd_lifeboost", SOUND_CHANNEL_ANY, true);
    }
    if (piece.isPlayer) {
        CheckLevelCleared();
    }
}

void wqArcadeMaze::Think() {
    if (!running) {
        return;
    }
    const int now = host.Now();
    if (now > player.nextMoveTime) {
        // Counted from now and not from the missed due time, so a long frame costs steps instead
        // of causing a burst of them.
        player.nextMoveTime = StepDueAfter(now, player.moveInterval);
        MovePlayer();
    }
    for (int i = 0; i < MONSTER_COUNT; i++) {
        if (now > monsters[i].nextMoveTime) {
            monsters[i].nextMoveTime = StepDueAfter(now, monsters[i].moveInterval);
            MoveMonster(i);
        }
    }
    if (powerupActive) {
        // The loop sound ends when the last monster's edible time has run out, not at a fixed time
        // after the power-up.
        powerupActive = std::any_of(std::begin(monsters), std::end(monsters),
                                    [](const MovingGamePiece& monster) { return monster.frightenedTime > 0; });
        if (!powerupActive) {
            host.StopChannel(wqArcadeHost::POWERUP_CHANNEL);
        }
    }
    // Still reached when a step above has ended the round, which is how the dying player gets to
    // the GUI.
    UpdateGui();
}

void wqArcadeMaze::PublishMovingPiece(const char* prefix, const MovingGamePiece& piece) {
    // Taken wide: a step start from a save may lie as far from now as an int reaches.
    const float fraction =
        std::clamp(static_cast<float>(1LL * host.Now() - piece.moveStartTime) / piece.moveInterval, 0.0f, 1.0f);
    char name[48];
    std::snprintf(name, sizeof(name), "%s_x", prefix);
    host.WriteGuiInt(name, Interpolated(piece.dirX, piece.x, fraction));
    std::snprintf(name, sizeof(name), "%s_y", prefix);
    host.WriteGuiInt(name, Interpolated(piece.dirY, piece.y, fraction));
}

void wqArcadeMaze::UpdateGui() {
    if (player.changed) {
        PublishMovingPiece("player", player);
        host.WriteGuiBool("player_vis", player.visible);
        host.WriteGuiBool("player_moving", playerMoving);
        host.WriteGuiFloat("player_angle", player.angle);
        host.WriteGuiBool("player_dying", player.dying);
    }
    char name[48];
    for (int i = 0; i < MONSTER_COUNT; i++) {
        const MovingGamePiece& monster = monsters[i];
        if (!monster.changed) {
            continue;
        }
        char prefix[24];
        std::snprintf(prefix, sizeof(prefix), "monster%d", i + 1);
        PublishMovingPiece(prefix, monster);
        std::snprintf(name, sizeof(name), "%s_vis", prefix);
        host.WriteGuiBool(name, monster.visible);
        std::snprintf(name, sizeof(name), "%s_pu", prefix);
        host.WriteGuiInt(name, monster.frightenedTime);
        std::snprintf(name, sizeof(name), "%s_angle", prefix);
        host.WriteGuiFloat(name, monster.angle);
    }
    int pellets = 0;
    int powerups = 0;
    for (int cx = 0; cx < WIDTH; cx++) {
        for (int cy = 0; cy < HEIGHT; cy++) {
            const GamePiece& cell = grid[cx][cy];
            if (!cell.changed || (cell.type != CELL_PELLET && cell.type != CELL_POWERUP)) {
                continue;
            }
            const char* kind = cell.type == CELL_PELLET ? "pellet" : "powerup";
            // Numbers follow the scan order and count only cells marked `changed`. Eaten cells
            // still count, so a pellet keeps its number through the maze; clearing the mark on one
            // cell would shift all later numbers of its kind.
            const int number = cell.type == CELL_PELLET ? ++pellets : ++powerups;
            std::snprintf(name, sizeof(name), "%s%d_x", kind, number);
            host.WriteGuiInt(name, cx * CELL_PIXELS);
            std::snprintf(name, sizeof(name), "%s%d_y", kind, number);
            host.WriteGuiInt(name, cy * CELL_PIXELS);
            std::snprintf(name, sizeof(name), "%s%d_vis", kind, number);
            host.WriteGuiBool(name, cell.visible);
        }
    }
    if (fruit.changed) {
        host.WriteGuiInt("fruit_x", fruit.x * CELL_PIXELS);
        host.WriteGuiInt("fruit_y", fruit.y * CELL_PIXELS);
        host.WriteGuiBool("fruit_vis", fruit.visible);
    }
    // Runs during play too, so the high score follows the score as soon as it is passed. A tie
    // leaves the old name.
    if (score > highScore) {
        highScore = score;
        highScoreName = host.PlayerName();
    }
    host.WriteGuiInt("maze", MazeNumber(level));
    host.WriteGuiInt("level", level);
    host.WriteGuiInt("score", score);
    host.WriteGuiInt("lives", lives);
    host.WriteGuiInt("highscore", highScore);
    host.WriteGuiString("highscorename", highScoreName.c_str());
    host.WriteGuiBool("gameover", gameOver);
    host.GuiStateChanged();
}

// The sequence is the format: Restore reads template, grid, monsters, player, fruit, steering,
// flags and counters in the same order, so a new field has to be added to both at the same place.
void wqArcadeMaze::Save(zkSaveGame* savefile) const {
    savefile->Write(mazeTemplate, CELL_COUNT);
    for (const auto& column : grid) {
        for (const GamePiece& cell : column) {
            cell.Save(savefile);
        }
    }
    for (const MovingGamePiece& monster : monsters) {
        monster.Save(savefile);
    }
    player.Save(savefile);
    fruit.Save(savefile);
    savefile->WriteFloat(inputX);
    savefile->WriteFloat(inputY);
    for (bool flag : {playerMoving, running, gameOver, powerupActive}) {
        savefile->WriteBool(flag);
    }
    for (int value : {score, lives, level, nextLifeScore, victoryLevel, numMazes, highScore}) {
        savefile->WriteInt(value);
    }
    savefile->WriteString(highScoreName.c_str());
}

void wqArcadeMaze::Restore(zkRestoreGame* savefile) {
    savefile->Read(mazeTemplate, CELL_COUNT);
    for (unsigned char cell : mazeTemplate) {
        CheckRange(savefile, "maze cell", cell, 0, CELL_LAST_DIGIT);
    }
    for (auto& column : grid) {
        for (GamePiece& cell : column) {
            cell.Restore(savefile);
        }
    }
    for (MovingGamePiece& monster : monsters) {
        monster.Restore(savefile);
    }
    player.Restore(savefile);
    fruit.Restore(savefile);
    savefile->ReadFloat(inputX);
    savefile->ReadFloat(inputY);
    CheckStep(savefile, "steering x", inputX);
    CheckStep(savefile, "steering y", inputY);
    for (bool* flag : {&playerMoving, &running, &gameOver, &powerupActive}) {
        savefile->ReadBool(*flag);
    }
    for (int* value : {&score, &lives, &level, &nextLifeScore, &victoryLevel, &numMazes, &highScore}) {
        savefile->ReadInt(*value);
    }
    savefile->ReadString(highScoreName);
    CheckRange(savefile, "score", score, 0, MAX_TIME_VALUE);
    CheckRange(savefile, "lives", lives, 0, MAX_TIME_VALUE);
    CheckRange(savefile, "level", level, 1, MAX_TIME_VALUE);
    CheckRange(savefile, "next life score", nextLifeScore, 1, MAX_TIME_VALUE);
    // Zero would make MazeNumber divide by zero.
    CheckRange(savefile, "maze count", numMazes, 1, MAX_MAZES);
}
