#ifndef FRAMEWORK_STANDINS_CONSOLESTANDIN_H
#define FRAMEWORK_STANDINS_CONSOLESTANDIN_H

// Stand-in until the in-game console exists: the part of its interface that
// start-up, shutdown and the print core call, with a console that keeps no
// text and draws nothing. The console replaces this file with its own class
// and object.

class zkConsole {
public:
    virtual ~zkConsole() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void LoadMaterials() = 0;
    virtual void ClearNotifyLines() = 0;
    virtual void Print(const char* text) = 0;
};

extern zkConsole* console;

#endif
