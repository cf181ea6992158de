#ifndef GAME_EDIT_DRAGENTITY_H
#define GAME_EDIT_DRAGENTITY_H

// Dragging physics objects with the attack button: a cursor entity follows
// the view and pulls the grabbed body point towards it, and ragdolls can be
// pinned to the world at the dragged body.

#include "game/physics/forces/Force.h"
#include "game/entity/Entity.h"
#include "renderer/material/ContentsFlags.h"

class zkPlayer;

// The drag cursor: pulls the grabbed point and draws where it pulls.
class zkCursor3D : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkCursor3D)

public:
    static constexpr int ARROW_SIZE = 2;
    static constexpr float YELLOW_ARROW_OFFSET = 5.0f;

    void Think() override;
    // Draws the two arrows for one frame, only when its visuals need updating.
    void PresentRenderEntity();

    zkForce_Drag drag;
    zkVec3 draggedPosition = vec3Zero;  // the dragged joint or body point, the red arrow's target
};

class zkDragEntity {
public:
    static constexpr float MAX_DRAG_TRACE_DISTANCE = 2048.0f;
    static constexpr int DRAG_CONTENTS = CONTENTS_SOLID | CONTENTS_BODY | CONTENTS_RENDERMODEL;

    zkDragEntity() = default;
    ~zkDragEntity();
    zkDragEntity(const zkDragEntity&) = delete;
    zkDragEntity& operator=(const zkDragEntity&) = delete;

    // One frame of dragging for the player.
    void Update(zkPlayer* player);
    void SetSelected(zkEntity* ent);
    void DeleteSelected();
    void BindSelected();
    void UnbindSelected();
    void Clear();

    zkEntity* GetSelected() const;
    zkEntity* GetDragged() const;
    zkCursor3D* GetCursor() const;
    int GetJoint() const { return joint; }
    int GetBody() const { return body; }
    const char* GetBodyName() const { return bodyName.c_str(); }

private:
    void StopDrag();
    void StartDrag(zkPlayer* player, const zkVec3& viewPoint, const zkMat3& viewAxis);
    void ContinueDrag(const zkVec3& viewPoint, const zkMat3& viewAxis);
    void DrawSelection() const;

    int dragEnt = 0;                // handle of the dragged entity
    int joint = -1;
    int body = 0;
    zkVec3 localEntityPoint = vec3Zero;
    zkVec3 localPlayerPoint = vec3Zero;
    zkStr bodyName;
    int cursor = 0;                 // handle of the cursor entity, made on the first grab
    int selected = 0;               // handle of the selected entity
};

#endif
