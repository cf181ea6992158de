/*
 * Sweeps a body through the world in time steps and reports where it ends or what stopped it.
 * zkAI::PredictPath turns the velocity into one displacement a frame and hands it to Slide, which
 * traces it, tries to climb what it hits and moves the position. PredictPath then bends
 * displacement and velocity along the touched surface and slides again, and adds gravity before
 * the next frame. The traces go through PredictionTrace, which asks the navigation file first,
 * when there is one, and then the clip world. The result builds up in the caller's path as the
 * prediction runs.
 */
#include "game/ai/PathPrediction.h"

#include "collision/AASFile.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AAS.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/entity/Entity.h"
#include "game/ai/AI.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr int MAX_FRAME_SLIDES = 5;
constexpr int STEP_ATTEMPTS = 3;
constexpr float FLOOR_DIST_EPSILON = 0.1f;
constexpr int PREDICTION_CONTENTS = CONTENTS_MASK_MONSTER_SOLID;

// The defaults serve when there is no navigation file or it has no settings. up must stay opposite
// to gravityDir: steps are climbed along up, while PredictPath finds the horizontal velocity by
// removing the gravityDir part. minFloorCos is the cosine of the steepest floor, so 0.7 allows a
// slope of about 45.6 degrees.
struct moveParms_t {
    zkVec3 gravity{0.0f, 0.0f, -STANDARD_GRAVITY};
    zkVec3 gravityDir{0.0f, 0.0f, -1.0f};
    zkVec3 up{0.0f, 0.0f, 1.0f};
    float maxStepHeight = 14.0f;
    float minFloorCos = 0.7f;
};

moveParms_t MoveParms(const zkAAS* aas) {
    moveParms_t parms;
    const aasFileParams_t* settings = aas != nullptr ? aas->GetSettings() : nullptr;
    if (settings != nullptr) {
        parms.gravity = settings->gravity;
        parms.gravityDir = settings->gravityDir;
        parms.up = settings->invGravityDir;
        parms.maxStepHeight = settings->maxStepHeight;
        parms.minFloorCos = settings->minFloorCos;
    }
    return parms;
}

void DebugLine(const zkVec3& a, const zkVec3& b) {
    if (ai_debugMove.GetBool() && gameRenderWorld != nullptr) {
        RenderWorldDebugLine(gameRenderWorld, DEBUG_RED, a, b, 1, false);
    }
}

// Returns a reference, so the fallback for a missing entity or missing physics has to be a static
// object, not a temporary.
const zkMat3& EntityAxis(const zkEntity* ent) {
    static const zkMat3 identity = [] {
        zkMat3 m;
        m.Identity();
        return m;
    }();
    return ent != nullptr && ent->GetPhysics() != nullptr ? ent->GetPhysics()->GetAxis() : identity;
}

const zkClipModel* EntityClipModel(const zkEntity* ent) {
    return ent != nullptr && ent->GetPhysics() != nullptr ? ent->GetPhysics()->GetClipModel() : nullptr;
}

// Removes the velocity's part into the plane, slightly more than all of it when it points into the surface.
zkVec3 ClipAgainst(const zkVec3& v, const zkVec3& normal) {
    float backoff = v * normal;
    // Both cases leave a small part pointing away from the surface. With a factor k just above 1,
    // a speed of 10 into the plane gives a backoff of -10k and leaves 10k - 10 outward; a speed of
    // 10 outward leaves 10 - 10/k.
    backoff = backoff < 0.0f ? backoff * zkPhysics_Monster::OVERCLIP : backoff / zkPhysics_Monster::OVERCLIP;
    return v - normal * backoff;
}

}  // namespace

// Writes to path only when it returns true. False covers a free move as well as an ordinary hit,
// which the caller tells apart by trace.fraction.
bool PredictionTrace(const zkEntity* ent, const zkAAS* aas, const zkVec3& start, const zkVec3& end, int stopEvent,
                     traceResult_t& trace, pathPrediction_t& path) {
    trace = traceResult_t{};
    trace.fraction = 1.0f;
    trace.endpos = end;
    if (aas != nullptr && aas->GetSettings() != nullptr) {
        aasTraceResult_t aasTrace = {};
        aasTrace.getOutOfSolid = 1;
        aasTrace.flags = (stopEvent & SE_ENTER_LEDGE_AREA) != 0 ? AAS_AREA_LEDGE : 0;
        aasTrace.travelFlags = (stopEvent & SE_ENTER_OBSTACLE) != 0 ? AAS_TFL_INVALID : 0;
        aas->Trace(aasTrace, start, end);
        traceResult_t clipTrace{};
        // The sweep goes only as far as the navigation trace got, so an object counts only when it
        // is nearer than the navigation hit. Its result then replaces that hit and no area event
        // is reported.
        gameLocal.clip.TranslationWithPassThrough(clipTrace, start, aasTrace.endpos, EntityClipModel(ent),
                                                  EntityAxis(ent), PREDICTION_CONTENTS, ent);
        if (clipTrace.fraction >= 1.0f) {
            trace.fraction = aasTrace.fraction;
            trace.endpos = aasTrace.endpos;
            trace.c.normal = aas->GetPlane(aasTrace.planeNum).Normal();
            trace.c.entityNum = WORLD_ENTITY_NUMBER;
            if (aasTrace.fraction < 1.0f) {
                const int area = aasTrace.blockingAreaNum;
                int event = 0;
                // The ledge test comes first, so an area that is both a ledge and unusable reports
                // the ledge when both events were asked for. With neither, the hit is an ordinary
                // surface and the function goes on to return false.
                if ((stopEvent & SE_ENTER_LEDGE_AREA) != 0 && (aas->AreaFlags(area) & AAS_AREA_LEDGE) != 0) {
                    event = SE_ENTER_LEDGE_AREA;
                } else if ((stopEvent & SE_ENTER_OBSTACLE) != 0 &&
                           (aas->AreaTravelFlags(area) & AAS_TFL_INVALID) != 0) {
                    event = SE_ENTER_OBSTACLE;
                }
                if (event != 0) {
                    path.endPos = trace.endpos;
                    path.endNormal = trace.c.normal;
                    path.endEvent = event;
                    path.blockingEntity = gameLocal.entities[WORLD_ENTITY_NUMBER];
                    DebugLine(start, aasTrace.endpos);
                    return true;
                }
            }
        } else {
            trace = clipTrace;
        }
    } else {
        gameLocal.clip.Translation(trace, start, end, EntityClipModel(ent), EntityAxis(ent), PREDICTION_CONTENTS, ent);
    }
    // Undoes the world entity number set above for a navigation trace that met nothing.
    if (trace.fraction >= 1.0f) {
        trace.c.entityNum = -1;
    }
    return false;
}

namespace {

const zkEntity* TraceBlocker(const traceResult_t& trace) {
    return trace.fraction < 1.0f ? gameLocal.GetTraceEntity(trace) : nullptr;
}

// One slide of one frame. Returns 1 when a stop event ended the prediction, -1 when the slide is free.
int Slide(const zkEntity* ent, const zkAAS* aas, const moveParms_t& parms, zkVec3& pos, const zkVec3& delta,
          int stopEvent, traceResult_t& trace, pathPrediction_t& path) {
    zkVec3 stepUp(0.0f, 0.0f, 0.0f);
    zkVec3 unsteppedEnd = pos;
    const zkVec3 lineStart = pos;
    for (int step = 0; step < STEP_ATTEMPTS; step++) {
        if (PredictionTrace(ent, aas, pos, pos + delta, stopEvent, trace, path)) {
            return 1;
        }
        if (step > 0) {
            traceResult_t down;
            if (PredictionTrace(ent, aas, trace.endpos, trace.endpos - stepUp, stopEvent, down, path)) {
                return 1;
            }
            // Squared lengths are compared, so the epsilon is in squared units: if the plain move
            // got 3 units, the stepped one must land beyond the root of 9.1, about 3.02 units. The
            // distance is a straight line from the start, so height gained counts too.
            const bool fartherUp = (down.endpos - lineStart).LengthSqr() >
                                   (unsteppedEnd - lineStart).LengthSqr() + FLOOR_DIST_EPSILON;
            if (!fartherUp || down.c.normal * parms.up < parms.minFloorCos) {
                if ((stopEvent & SE_BLOCKED) != 0) {
                    path.endPos = unsteppedEnd;
                    path.endEvent = SE_BLOCKED;
                    DebugLine(lineStart, unsteppedEnd);
                    return 1;
                }
                // pos is still at the raised height here; without this the body would hang in the
                // air after a failed step.
                pos = unsteppedEnd;
                break;
            }
            trace = down;
        }
        path.endNormal = trace.c.normal;
        path.blockingEntity = TraceBlocker(trace);
        // A free move or a hit on something flat enough to be floor is taken as it is; only
        // steeper surfaces lead to a step attempt.
        if (trace.fraction >= 1.0f || trace.c.normal * parms.up > parms.minFloorCos) {
            pos = trace.endpos;
            break;
        }
        unsteppedEnd = trace.endpos;
        traceResult_t upTrace;
        if (PredictionTrace(ent, aas, pos, pos + parms.up * parms.maxStepHeight, stopEvent, upTrace, path)) {
            return 1;
        }
        // A low ceiling shortens the lift, and the later downward trace must undo just the height
        // gained: a fraction of 0.5 with a 14 unit step gives 7 units.
        stepUp = parms.up * parms.maxStepHeight * upTrace.fraction;
        pos = upTrace.endpos;
        if (step == STEP_ATTEMPTS - 1) {
            trace = upTrace;
        }
    }
    // 0 asks the caller to clip against trace.c.normal and slide again, so trace has to hold the
    // touched surface by now.
    return trace.fraction >= 1.0f ? -1 : 0;
}

}  // namespace

bool zkAI::PredictPath(const zkEntity* ent, const zkAAS* aas, const zkVec3& start, const zkVec3& velocity,
                       int totalTime, int frameTime, int stopEvent, pathPrediction_t& path) {
    const moveParms_t parms = MoveParms(aas);
    path = pathPrediction_t{};
    path.endPos = start;
    path.endVelocity = velocity;
    zkVec3 pos = start;
    zkVec3 v = velocity;
    // Rounds up so the remainder gets a frame of its own: 250 ms in frames of 100 gives 3 frames,
    // the last 50 ms long. A frameTime of zero or less runs no frame and ends at the start
    // position.
    const int frames = frameTime > 0 ? (totalTime + frameTime - 1) / frameTime : 0;
    for (int frame = 0; frame < frames; frame++) {
        const int length = frame == frames - 1 ? totalTime - (frames - 1) * frameTime : frameTime;
        zkVec3 delta = v * (static_cast<float>(length) * 0.001f);
        path.endVelocity = v;
        // Set before the slides, so a stop event reports the time and velocity at which its frame
        // began, not the moment of contact.
        path.endTime = frame * frameTime;
        int slides = 0;
        for (; slides < MAX_FRAME_SLIDES; slides++) {
            const zkVec3 lineStart = pos;
            traceResult_t trace;
            const int result = Slide(ent, aas, parms, pos, delta, stopEvent, trace, path);
            if (result == 1) {
                return true;
            }
            DebugLine(lineStart, pos);
            if (result == -1) {
                break;
            }
            delta = ClipAgainst(delta, trace.c.normal);
            v = ClipAgainst(v, trace.c.normal);
            const zkVec3 horizontal = v - parms.gravityDir * (v * parms.gravityDir);
            const zkVec3 startHorizontal = velocity - parms.gravityDir * (velocity * parms.gravityDir);
            // Compared with the starting velocity, not the current one: from (100, 0, 0), a
            // deflection to (-5, 40, 0) gives -500 and counts as blocked, while a sideways (0, 40,
            // 0) gives 0 and goes on.
            if ((stopEvent & SE_BLOCKED) != 0 && horizontal * startHorizontal < 0.0f) {
                path.endPos = pos;
                path.endEvent = SE_BLOCKED;
                return true;
            }
        }
        // Reached when every slide of the frame ended on a surface, as in a tight corner. If the
        // caller did not ask for SE_BLOCKED, the next frame carries on from here.
        if (slides == MAX_FRAME_SLIDES && (stopEvent & SE_BLOCKED) != 0) {
            path.endPos = pos;
            path.endEvent = SE_BLOCKED;
            return true;
        }
        // A whole frame's gravity, also after a shorter last frame.
        v += parms.gravity * (static_cast<float>(frameTime) * 0.001f);
    }
    path.endVelocity = v;
    path.endPos = pos;
    path.endTime = totalTime;
    path.endEvent = 0;
    return false;
}
