#ifndef GAME_CAMERA_H
#define GAME_CAMERA_H

// Cameras: entities through which the game renders cinematic views. While
// the game has a current camera, the local player sees through it.
//
// zkCamera is the abstract base: its render view is the entity's own,
// passed through ComputeView. zkCameraView is a fixed or attached camera
// with a field of view that can change smoothly over time.

#include "game/entity/Entity.h"
#include "game/physics/motion/Interpolate.h"

extern const zkEventDef EV_Camera_GetAttachments;  // finds the entities the attachment keys name
extern const zkEventDef EV_Camera_SetFov;          // (fov, time, accelTime, decelTime), in seconds

class zkCamera : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkCamera)

public:
    // Fills the view; does nothing for a null view.
    virtual void ComputeView(renderViewParms_t* view) = 0;
    // Ends the camera's turn as the current camera.
    virtual void Stop() = 0;

    const renderViewParms_t* GetRenderView() override;
};

class zkCameraView : public zkCamera {
    ZK_CLASS_PROTOTYPE(zkCameraView)

public:
    static constexpr float DEFAULT_FOV = 90.0f;

    zkCameraView();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ComputeView(renderViewParms_t* view) override;
    void Stop() override;

    // The field of view at the current game time.
    float GetFov();
    // The attachments, null when unset or gone.
    zkEntity* GetAttachedTo() const;
    zkEntity* GetAttachedView() const;

    void Event_Activate(zkEntity* activator);
    void Event_GetAttachments();
    // All times in seconds; a time of 0 or less changes the field of view at once.
    void Event_SetFov(float fov, float time, float accelTime, float decelTime);

private:
    zkInterpolateAccelDecelSine<float> fovInterp;
    // Held as entity handles, so an attachment that is removed reads as none.
    int attachedTo;          // its physics places the view; none = this entity
    int attachedView;        // the view looks at it; none = along the source's axis
    bool playerBoundCamera;  // the view carries the local player's view number
};

#endif
