#ifndef GAME_STANDINS_GAMESERVICES_H
#define GAME_STANDINS_GAMESERVICES_H

// Stand-ins for the game-wide service objects that later issues build: the
// multiplayer rules (no multiplayer game runs yet, so they have no menu,
// no rules and no state per client), the dynamic difficulty manager (its
// value stays at the middle, 0.5) and the creature reaction handler (no
// reactions to keep).

class zkUserInterface;

class zkMultiplayerGame {
public:
    void Reset() {}
    void Precache() {}
    void Run() {}
    void Shutdown() {}
    void ArtificialPlayerJoined(int /*clientNum*/) {}
    zkUserInterface* StartMenu() { return nullptr; }
    const char* HandleGuiCommands(const char* /*menuCommand*/) { return nullptr; }
    bool Draw(int /*clientNum*/) { return false; }
};

class wqDDAManager {
public:
    static constexpr float DEFAULT_DIFFICULTY = 0.5f;
    float GetDifficulty() const { return DEFAULT_DIFFICULTY; }
    void ClearMapData() {}
};

class wqReactionHandler {};

#endif
