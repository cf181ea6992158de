#ifndef FRAMEWORK_STANDINS_USERINTERFACESTANDIN_H
#define FRAMEWORK_STANDINS_USERINTERFACESTANDIN_H

// Stand-in until the GUI system exists: the GUI manager's start and stop.
// The GUI system replaces this file with its own interface and object.

class zkUserInterfaceManager {
public:
    virtual ~zkUserInterfaceManager() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
};

extern zkUserInterfaceManager* uiManager;

#endif
