#ifndef GAME_AFDEVICES_H
#define GAME_AFDEVICES_H

// Two small figure machines placed in maps: a hanging pipe whose named body
// a jittering steam jet pushes every frame (with an optional steam model
// drawn at that body), and a claw whose four finger hinges scripts open and
// close.

#include "game/actors/AFEntity.h"
#include "game/physics/forces/Force.h"
#include "renderer/RenderWorldRecords.h"

class zkAFConstraint_Hinge;

// "setFingerAngle" (degrees) and "stopFingers".
extern const zkEventDef EV_SetFingerAngle;
extern const zkEventDef EV_StopFingers;

class zkAFEntity_SteamPipe : public zkAFEntity_Base {
    ZK_CLASS_PROTOTYPE(zkAFEntity_SteamPipe)

public:
    zkAFEntity_SteamPipe();
    ~zkAFEntity_SteamPipe() override;

    void Spawn();
    // Nothing is saved; the spawn runs again but for the figure, which the base restored with its pose.
    void Restore(zkRestoreGame* savefile);

    void Think() override;

    int GetSteamBody() const { return steamBody; }
    int GetSteamModelDefHandle() const { return steamModelDefHandle; }
    const renderEntity_t& GetSteamRenderEntity() const { return steamRenderEntity; }

private:
    void SetUpOnFigure();
    void InitSteamRenderEntity();
    void FreeSteamModel();

    int steamBody = 0;
    float steamForce = 0.0f;
    float steamUpForce = 0.0f;
    zkForce_Constant steamForceObject;
    renderEntity_t steamRenderEntity;
    int steamModelDefHandle = -1;
};

class zkAFEntity_ClawFourFingers : public zkAFEntity_Base {
    ZK_CLASS_PROTOTYPE(zkAFEntity_ClawFourFingers)

public:
    static constexpr int NUM_FINGERS = 4;
    static constexpr float FINGER_STEER_SPEED = 0.5f;

    ~zkAFEntity_ClawFourFingers() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    zkAFConstraint_Hinge* GetFinger(int i) const { return fingers[i]; }

private:
    void FindFingers();
    void Event_SetFingerAngle(float angle);
    void Event_StopFingers();

    zkAFConstraint_Hinge* fingers[NUM_FINGERS] = {};
};

#endif
