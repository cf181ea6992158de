#ifndef GAME_STANDINS_SMOKEPARTICLES_H
#define GAME_STANDINS_SMOKEPARTICLES_H

// Stand-in for the smoke pool until the world-entity issue builds it: it
// holds no smokes, so there is nothing to set up, free or shut down.

class zkDecl;
class zkMat3;
class zkVec3;

class zkSmokeParticles {
public:
    // Emits nothing: every emission reports itself finished.
    bool EmitSmoke(const zkDecl* smoke, int startTime, float diversity, const zkVec3& origin, const zkMat3& axis) {
        (void)smoke;
        (void)startTime;
        (void)diversity;
        (void)origin;
        (void)axis;
        return false;
    }
    void Init() {}
    void Shutdown() {}
    void FreeSmokes() {}
};

#endif
