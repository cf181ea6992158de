#ifndef GAME_AI_PATHPREDICTION_H
#define GAME_AI_PATHPREDICTION_H

// Where a body sliding and falling from a position with a velocity ends up
// after a time, frame by frame, against the navigation file and the clip
// world, and why it stopped. Character physics is not involved: the
// prediction sweeps the body's clip model directly, stepping up what the
// navigation settings call a step.

#include "baselib/math/Vector.h"

class zkAAS;
class zkEntity;
struct traceResult_t;

// Stop-event bits the caller passes.
constexpr int SE_BLOCKED = 0x1;
constexpr int SE_ENTER_LEDGE_AREA = 0x2;
constexpr int SE_ENTER_OBSTACLE = 0x4;

struct pathPrediction_t {
    zkVec3 endPos;
    zkVec3 endVelocity;
    zkVec3 endNormal;             // normal of the last surface touched
    int endTime = 0;              // milliseconds from the start
    int endEvent = 0;             // 0 ran the whole time, 1 blocked, 2 entered a ledge area, 4 an unusable area
    const zkEntity* blockingEntity = nullptr;
};

// One step of the prediction: the navigation trace (stopping on the areas the stop events name), then the
// clip world up to where it ended. True when a stop event happened; the path then holds where and why.
// zkAI::PredictPath runs the whole prediction.
bool PredictionTrace(const zkEntity* ent, const zkAAS* aas, const zkVec3& start, const zkVec3& end, int stopEvent,
                     traceResult_t& trace, pathPrediction_t& path);

#endif
