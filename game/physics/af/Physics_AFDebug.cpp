// Debug drawing of a figure and the printed timing statistics. Text and the
// highlight cone face the local player's view; without a local player (a
// dedicated server) they are skipped.

#include <cstdio>

#include "collision/CollisionModel.h"
#include "framework/CVarSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_Statistics.h"
#include "game/physics/af/AF_Tree.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"
#include "game/specific/player/Player.h"
#include "game/EngineAccess.h"
#include "renderer/RenderWorld.h"

namespace {

// Draws the bodies, constraints and trees that the console variables ask for, and reports how long
// the parts of a step took. DebugDraw is the way in for drawing: without a render world it does
// nothing, otherwise it runs the body and constraint passes and adds the trees on request.
// PrintTimings is called separately after a simulated step and reads timers that the figures
// share. It clears them when it sees a later end time, so the sums run from one such moment to the
// next.
constexpr float NAME_SCALE = 0.08f;
constexpr float TOTAL_MASS_SCALE = 0.15f;
constexpr float INERTIA_SCALE = 0.05f;
constexpr float TOTAL_MASS_OFFSET = 8.0f;
// Tree 0 takes the colour of code 3, tree 1 that of code 4, and so on.
constexpr int TREE_COLOR_BASE = 3;

// The render world's class lives in the engine; like the accessors of
// EngineAccess, this call goes without the sanitizer's type check.
__attribute__((no_sanitize("vptr"))) void RenderWorldDebugCone(zkRenderWorld* world, const zkVec4& colour,
                                                               const zkVec3& apex, const zkVec3& dir, float radius1,
                                                               float radius2) {
    world->DebugCone(colour, apex, dir, radius1, radius2, 0);
}

// The colour is a console variable and outlasts the call, so DrawBodies sets it back to "1 0 0 1"
// after drawing a highlight.
void SetDrawColor(const char* color) {
    cvarSystem->SetString("cm_drawColor", color);
}

void DrawBodyModel(const zkAFBody* body) {
    zkCollisionModel* model = body->clipModel->Handle();
    // A clip model may have no collision model behind it; such a body is left out of the drawing.
    if (model != nullptr) {
        model->DrawModel(body->current->worldOrigin, body->current->worldAxis, vec3Zero, 0.0f);
    }
}

// One line of debug text, cut to the buffer.
template <class... Args>
const char* Text(char (&buffer)[256], const char* fmt, Args... args) {
    std::snprintf(buffer, sizeof(buffer), fmt, args...);
    // The result points into the caller's buffer, so it must be used before the next text is
    // written there.
    return buffer;
}

double TimerMs(const zkTimer& timer) {
    return timer.Milliseconds();
}

}  // namespace

void zkPhysics_AF::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    DrawBodies();
    DrawConstraints();
    // A negative atRest means the figure is being simulated. The second variable thus shows trees
    // of awake figures, while the first shows them at rest too.
    if (af_showTrees.GetBool() || (af_showActive.GetBool() && current.atRest < 0)) {
        DrawTrees();
    }
}

void zkPhysics_AF::DrawBodies() {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // The identity axis is a mere placeholder, since the uses of viewAxis below are all guarded by
    // a test for the player.
    const zkMat3 viewAxis = player != nullptr ? player->viewAngles.ToMat3() : mat3Identity;
    char buffer[256];
    const zkAFBody* highlighted = nullptr;
    const zkAFConstraint* constraint = nullptr;
    // An empty name means that no constraint is highlighted, and a name that is not found is
    // treated the same way.
    if (af_highlightConstraint.GetString()[0] != '\0') {
        constraint = FindConstraint(af_highlightConstraint.GetString());
        if (constraint != nullptr && player != nullptr) {
            zkVec3 center;
            const_cast<zkAFConstraint*>(constraint)->GetCenter(center);
            // The cone has its tip at the constraint's centre and widens to radius 1. Its
            // direction is the sum of two perpendicular vectors of length 4, so it is about 5.7
            // units long.
            RenderWorldDebugCone(gameRenderWorld, DEBUG_YELLOW, center, (viewAxis[2] - viewAxis[1]) * 4.0f, 0.0f, 1.0f);
        }
        if (constraint != nullptr && af_showConstrainedBodies.GetBool()) {
            SetDrawColor("0 1 1 1");
            DrawBodyModel(constraint->body1);
            // A constraint without a second body is attached to the world, which leaves just body1
            // to colour.
            if (constraint->body2 != nullptr) {
                SetDrawColor("0 0 1 1");
                DrawBodyModel(constraint->body2);
            }
            SetDrawColor("1 0 0 1");
        }
    }
    if (af_highlightBody.GetString()[0] != '\0') {
        highlighted = FindBody(af_highlightBody.GetString());
        if (highlighted != nullptr) {
            SetDrawColor("1 1 0 1");
            DrawBodyModel(highlighted);
            SetDrawColor("1 0 0 1");
        }
    }
    for (int i = 0; i < bodies.Num(); i++) {
        const zkAFBody* body = bodies[i];
        // Bodies already drawn in a highlight colour are remembered here so that the ordinary pass
        // below does not draw over them.
        const bool constrained = constraint != nullptr && af_showConstrainedBodies.GetBool() &&
                                 (body == constraint->body1 || body == constraint->body2);
        if (af_showBodies.GetBool() && body != highlighted && !constrained) {
            DrawBodyModel(body);
        }
        if (af_showVelocity.GetBool()) {
            DrawVelocity(body->clipModel->GetId(), 0.1f, 4.0f);
        }
        // The velocity above is drawn even without a local player; what follows is text and needs
        // a view to face.
        if (player == nullptr) {
            continue;
        }
        const zkVec3& origin = body->current->worldOrigin;
        if (af_showBodyNames.GetBool()) {
            RenderWorldDebugText(gameRenderWorld, body->GetName(), origin, NAME_SCALE, DEBUG_CYAN, viewAxis);
        }
        if (af_showMass.GetBool()) {
            // The leading line break puts the mass under the name, which is drawn at the same
            // origin. The figure comes from the inverse mass: 0.05 prints as 20.00.
            RenderWorldDebugText(gameRenderWorld, Text(buffer, "\n%1.2f", 1.0f / body->inverseMass), origin, NAME_SCALE,
                                 DEBUG_CYAN, viewAxis);
        }
        if (af_showInertia.GetBool()) {
            const zkMat3& I = body->inertiaTensor;
            // Three line breaks keep the tensor clear of the name and the mass when they are shown
            // together.
            RenderWorldDebugText(gameRenderWorld,
                                 Text(buffer, "\n\n\n( %.1f %.1f %.1f )\n( %.1f %.1f %.1f )\n( %.1f %.1f %.1f )",
                                      I[0].x, I[0].y, I[0].z, I[1].x, I[1].y, I[1].z, I[2].x, I[2].y, I[2].z),
                                 origin, INERTIA_SCALE, DEBUG_CYAN, viewAxis);
        }
    }
    if (af_showTotalMass.GetBool() && player != nullptr && bodies.Num() > 0) {
        // The total stands 8 units along the view's third axis from the first body, away from that
        // body's own labels.
        RenderWorldDebugText(gameRenderWorld, Text(buffer, "\n%1.2f", totalMass),
                             bodies[0]->current->worldOrigin + viewAxis[2] * TOTAL_MASS_OFFSET, TOTAL_MASS_SCALE, DEBUG_CYAN,
                             viewAxis);
    }
}

void zkPhysics_AF::DrawConstraints() {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    const zkMat3 viewAxis = player != nullptr ? player->viewAngles.ToMat3() : mat3Identity;
    const bool primaryOnly = af_showPrimaryOnly.GetBool();
    // List 0 holds the primary constraints and list 1 the auxiliary ones, so one pass is enough to
    // leave the auxiliary ones out.
    const int lists = primaryOnly ? 1 : 2;
    for (int l = 0; l < lists; l++) {
        const zkList<zkAFConstraint*>& list = l == 0 ? primaryConstraints : auxiliaryConstraints;
        for (int i = 0; i < list.Num(); i++) {
            if (af_showConstraints.GetBool()) {
                list[i]->DebugDraw();
            }
            if (af_showConstraintNames.GetBool() && player != nullptr) {
                zkVec3 center;
                list[i]->GetCenter(center);
                RenderWorldDebugText(gameRenderWorld, list[i]->GetName(), center, NAME_SCALE, DEBUG_CYAN, viewAxis);
            }
        }
    }
}

void zkPhysics_AF::DrawTrees() {
    for (int i = 0; i < trees.Num(); i++) {
        const float* code = zkStr::ColorForCode(i + TREE_COLOR_BASE);
        const zkVec4 color(code[0], code[1], code[2], code[3]);
        const zkAFTree* tree = trees[i];
        // The loop starts at 1 because the arrow runs from a body's parent, and the first sorted
        // body is the root of its tree.
        for (int j = 1; j < tree->sortedBodies.Num(); j++) {
            const zkAFBody* body = tree->sortedBodies[j];
            RenderWorldDebugArrow(gameRenderWorld, color, body->parent->current->worldOrigin,
                                  body->current->worldOrigin, 1);
        }
    }
}

void zkPhysics_AF::PrintTimings(int endTimeMSec) {
    AFStatistics_t& statistics = AFStatistics();
    // This counts equation rows, not constraints: two constraints of 3 and 2 rows give 5.
    const int primaryRows = [this] {
        int rows = 0;
        for (int i = 0; i < primaryConstraints.Num(); i++) {
            rows += primaryConstraints[i]->J1.numRows;
        }
        return rows;
    }();
    // The lcp time is part of the auxiliary time, so it is taken out to avoid showing it twice:
    // 0.50 with 0.30 of lcp prints 0.20.
    const double auxiliaryMs = TimerMs(statistics.auxiliary) - TimerMs(statistics.lcp);
    if (af_showTimings.GetInteger() == 1) {
        gameLocal.Printf("%12s: t %1.4f pc %2d, %1.4f ac %2d %1.4f lcp %1.4f cd %1.4f\n",
                         self != nullptr ? self->GetName() : "", TimerMs(statistics.total), primaryRows,
                         TimerMs(statistics.primary), lastAuxiliaryRows, auxiliaryMs, TimerMs(statistics.lcp),
                         TimerMs(statistics.collision));
    } else if (af_showTimings.GetInteger() == 2) {
        // Mode 2 prints one line for several figures. With A, B and C evaluated in that order, A
        // sees the new end time, prints and resets the count; B and C make it 2; in the next frame
        // A makes it 3 and prints. The row counts in that line are those of the printing figure
        // alone.
        statistics.numFigures++;
        if (endTimeMSec > statistics.lastResetTime) {
            gameLocal.Printf("af %d: t %1.4f pc %2d, %1.4f ac %2d %1.4f lcp %1.4f cd %1.4f\n", statistics.numFigures,
                             TimerMs(statistics.total), primaryRows, TimerMs(statistics.primary), lastAuxiliaryRows,
                             auxiliaryMs, TimerMs(statistics.lcp), TimerMs(statistics.collision));
        }
    }
    // This runs in whatever mode is set, so the timers do not pile up while nothing is printed.
    // Later figures with the same end time skip it and add to the fresh sums.
    if (endTimeMSec > statistics.lastResetTime) {
        statistics.total.Clear();
        statistics.collision.Clear();
        statistics.primary.Clear();
        statistics.auxiliary.Clear();
        statistics.lcp.Clear();
        statistics.lastResetTime = endTimeMSec;
        statistics.numFigures = 0;
    }
}
