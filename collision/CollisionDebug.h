#ifndef COLLISION_COLLISIONDEBUG_H
#define COLLISION_COLLISIONDEBUG_H

// The collision timing batch's pieces that tests look at: its random
// sequence, which restarts on every batch so each frame traces the same
// points, and the label of the batch size.

#include <string>

class zkRenderWorld;

// The render world collision model drawing goes to (the session's game
// world); null draws nothing.
extern zkRenderWorld* cm_debugRenderWorld;

class cmTestRandom {
public:
    // In [0, 1).
    float Draw();
    // In [-1, 1).
    float Signed() { return (Draw() - 0.5f) * 2.0f; }

private:
    unsigned int state = 0;
};

// "%4d" up to 9999, "%3dK" of thousands above.
std::string TestCountLabel(int times);

#endif
