/*
 * Lets tests play wqArcadeMaze without an entity, a real GUI or a real clock, by answering the
 * game's questions from plain fields and logging its commands. Control runs in a circle: the game
 * posts a delayed step to its host, a later frame finds it due and calls the matching method of
 * the game, which may post the next one. Time moves only inside a frame, so a test can set input,
 * score or god mode between frames and read the outcome. Maze texts must be in place before the
 * game spawns or changes level, as that is when it asks for them.
 */
#ifndef TESTS_GAME_SPECIFIC_ARCADEMAZEFIXTURE_H
#define TESTS_GAME_SPECIFIC_ARCADEMAZEFIXTURE_H

// A cabinet for the maze rules: a 16 ms frame clock, a queue of the game's
// delayed steps run when due, and records of sounds, channel stops, target
// firings and the GUI state written.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/input/UsercmdGen.h"
#include "game/specific/minigames/ArcadeMaze.h"

namespace arcadetest {

// A maze text of 21 rows of 19 digits; rows not given are walls.
inline std::string MazeText(const std::vector<std::string>& rows) {
    // The rows are joined without separators, so the cell (x, y) is the character y * 19 + x. A
    // row that is not exactly 19 digits long would shift every row after it.
    std::string text;
    for (int y = 0; y < wqArcadeMaze::HEIGHT; y++) {
        text += y < static_cast<int>(rows.size()) ? rows[y] : std::string(wqArcadeMaze::WIDTH, '1');
    }
    return text;
}

struct playedSound_t {
    std::string key;
    int channel;
    bool broadcast;
};

// The host must outlive the game built on it, and a game is run only through the host it was built
// with, since that one holds its clock and its steps.
class ScriptedCabinet : public wqArcadeHost {
public:
    static constexpr int FRAME_MS = USERCMD_MSEC;

    int Now() const override { return now; }
    void PlayGameSound(const char* key, int channel, bool broadcast) override {
        sounds.push_back({key, channel, broadcast});
    }
    void StopChannel(int channel) override { stoppedChannels.push_back(channel); }
    // The due time is fixed at the moment of posting; the running number keeps steps due at the
    // same time in the order they were posted.
    void PostEvent(event_t event, int delayMs, int argument) override {
        queue.push_back({now + delayMs, postCount++, event, argument});
    }
    // Drops every pending post of the event whatever its argument, so one call cancels the return
    // of all monsters.
    void CancelEvent(event_t event) override {
        std::erase_if(queue, [event](const pending_t& pending) { return pending.event == event; });
    }
    void FireTargets() override { targetFirings++; }
    void SignalGameOver() override { gameOverSignals++; }
    bool GodMode() const override { return god; }
    // The pointer stays valid only until the test changes or removes that maze; a number without
    // an entry gives an empty text.
    const char* MazeText(int number) const override {
        const auto found = mazes.find(number);
        return found == mazes.end() ? "" : found->second.c_str();
    }
    const char* PlayerName() const override { return "Visitor"; }
    // The four writers share one map of strings in which the last write wins. A bool is "1" or "0"
    // and a float has six decimals.
    void WriteGuiInt(const char* name, int value) override { gui[name] = std::to_string(value); }
    void WriteGuiBool(const char* name, bool value) override { gui[name] = value ? "1" : "0"; }
    void WriteGuiFloat(const char* name, float value) override { gui[name] = std::to_string(value); }
    void WriteGuiString(const char* name, const char* value) override { gui[name] = value; }
    void GuiStateChanged() override { guiUpdates++; }

    // Runs frames for the time: the due steps first, then the game's think.
    void Run(wqArcadeMaze& maze, int ms) {
        // Time goes in whole frames, so a duration that is no multiple of 16 is rounded up: 100 ms
        // runs 7 frames, 112 ms.
        for (int end = now + ms; now < end;) {
            Frame(maze);
        }
    }
    // Runs frames until the condition holds; false after the limit.
    template <class Condition>
    bool RunUntil(wqArcadeMaze& maze, Condition condition, int limitMs = 60000) {
        // The condition is first tested after a frame, so at least one frame runs even if it held
        // already.
        for (int end = now + limitMs; now < end;) {
            Frame(maze);
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    int SoundCount(const std::string& key) const {
        int count = 0;
        for (const playedSound_t& sound : sounds) {
            count += sound.key == key ? 1 : 0;
        }
        return count;
    }
    bool Pending(event_t event) const {
        for (const pending_t& pending : queue) {
            if (pending.event == event) {
                return true;
            }
        }
        return false;
    }

    int now = 0;
    bool god = false;
    std::map<int, std::string> mazes;
    std::vector<playedSound_t> sounds;
    std::vector<int> stoppedChannels;
    std::map<std::string, std::string> gui;
    int targetFirings = 0;
    int gameOverSignals = 0;
    int guiUpdates = 0;

private:
    struct pending_t {
        int time;
        int order;
        event_t event;
        int argument;
    };

    void Frame(wqArcadeMaze& maze) {
        // The clock moves first, so a step due at 2000 runs in the frame that reaches 2000, and
        // the game thinks in that same frame with the step's effects in place.
        now += FRAME_MS;
        RunDueEvents(maze);
        maze.Think();
    }
    void RunDueEvents(wqArcadeMaze& maze) {
        // Picks the earliest due step, then searches afresh after each one, because a step may
        // post or cancel others. A step posted with no delay therefore still runs in this frame.
        for (;;) {
            auto due = queue.end();
            for (auto it = queue.begin(); it != queue.end(); ++it) {
                if (it->time <= now && (due == queue.end() || std::make_pair(it->time, it->order) <
                                                                   std::make_pair(due->time, due->order))) {
                    due = it;
                }
            }
            if (due == queue.end()) {
                return;
            }
            // Copied and removed before it is run: the call may add to the queue, which would
            // invalidate the iterator, and the step must not count as pending any more.
            const pending_t step = *due;
            queue.erase(due);
            Dispatch(maze, step);
        }
    }
    static void Dispatch(wqArcadeMaze& maze, const pending_t& step) {
        switch (step.event) {
            case EVENT_GAME_START: maze.GameStart(); break;
            case EVENT_PLAYER_SPAWN: maze.PlayerSpawn(); break;
            case EVENT_MONSTER_SPAWN: maze.MonsterSpawn(step.argument); break;
            case EVENT_TOGGLE_FRUIT: maze.ToggleFruit(); break;
            case EVENT_GAME_OVER: maze.GameOver(); break;
            case EVENT_NEXT_MAP: maze.NextMap(); break;
        }
    }

    std::vector<pending_t> queue;
    int postCount = 0;
};

}  // namespace arcadetest

#endif
