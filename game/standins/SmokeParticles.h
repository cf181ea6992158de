#ifndef GAME_STANDINS_SMOKEPARTICLES_H
#define GAME_STANDINS_SMOKEPARTICLES_H

// Stand-in for the smoke pool until the world-entity issue builds it: it
// holds no smokes, so there is nothing to set up, free or shut down.

class zkSmokeParticles {
public:
    void Init() {}
    void Shutdown() {}
    void FreeSmokes() {}
};

#endif
