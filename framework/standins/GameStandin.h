#ifndef FRAMEWORK_STANDINS_GAMESTANDIN_H
#define FRAMEWORK_STANDINS_GAMESTANDIN_H

// Stand-in until the game module's interfaces exist: the first slots of
// zkGame, the ones the engine's binding calls (slot 0 the destructor, 1 Init,
// 2 Shutdown), so a module implementing them binds as the game will. The
// game module's interface header replaces this file.

class zkGame {
public:
    virtual ~zkGame() = default;    // 0
    virtual void Init() = 0;        // 1
    virtual void Shutdown() = 0;    // 2
};

class zkGameEdit {
public:
    virtual ~zkGameEdit() = default;
};

#endif
