#ifndef RENDERER_DEBUG_DEBUGTOOLS_H
#define RENDERER_DEBUG_DEBUGTOOLS_H

// Debug geometry requested by the game, tools and the renderer: lines,
// polygons and stroke-font texts in world space, each with an absolute expiry
// time. The render world's debug operations fill the three fixed queues; the
// back end draws every entry in every 3D view until an expiry call removes
// it. Full queues drop further requests. Main thread only.

#include "baselib/geometry/Winding.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

constexpr int MAX_DEBUG_LINES = 16384;
constexpr int MAX_DEBUG_POLYGONS = 8192;
constexpr int MAX_DEBUG_TEXT = 512;

struct queuedLine_t {
    float rgba[4];
    zkVec3 start;
    zkVec3 end;
    bool depthTest;
    int lifeTime;    // absolute: requested lifetime plus the queue's time stamp
};

struct queuedPolygon_t {
    float rgba[4];
    zkWinding winding;    // keeps its point storage between uses
    bool depthTest;       // stored only: polygons are always depth tested
    int lifeTime;
};

struct queuedText_t {
    zkStr text;
    zkVec3 origin;
    float scale;
    float rgba[4];
    zkMat3 viewAxis;    // rows forward, left, up; text lies in the left/up plane
    int align;          // DEBUG_TEXT_ALIGN_*
    int lifeTime;
    bool depthTest;
};

// One queue: entries in insertion order, the count in use and the time of
// the last expiry call.
template <typename entry_t, int capacity>
struct debugQueue_t {
    entry_t entries[capacity];
    int count = 0;
    int time = 0;
};

extern debugQueue_t<queuedLine_t, MAX_DEBUG_LINES> rb_debugLines;
extern debugQueue_t<queuedPolygon_t, MAX_DEBUG_POLYGONS> rb_debugPolygons;
extern debugQueue_t<queuedText_t, MAX_DEBUG_TEXT> rb_debugText;

void RB_QueueDebugLine(const float rgba[4], const zkVec3& start, const zkVec3& end, int lifeTime, bool depthTest);
void RB_QueueDebugPolygon(const float rgba[4], const zkWinding& winding, int lifeTime, bool depthTest);
void RB_QueueDebugText(const char* text, const zkVec3& origin, float scale, const float rgba[4],
                       const zkMat3& viewAxis, int align, int lifeTime, bool depthTest);

// Set the queue's time stamp; time 0 empties the queue, any other time
// removes the entries whose lifeTime is not above it.
void RB_ExpireDebugLines(int time);
void RB_ExpireDebugPolygons(int time);
void RB_ExpireDebugText(int time);
// Releases the polygon entries' point storage (renderer shutdown).
void RB_FreeDebugPolygons();

// Receives one stroke of stroke-font text.
using strokeSegmentFn_t = void (*)(const zkVec3& from, const zkVec3& to, void* context);

// Lays text out in the plane of viewAxis' left and up rows and hands every
// stroke to emit: the text runs toward -left, lines stack toward -up, 36
// font units apart; align 1 centres and 2 right-aligns each line on origin.
// Line breaks start a new line; other characters outside 32..126 are skipped
// without moving the pen.
void R_StrokeTextSegments(const char* text, const zkVec3& origin, float scale, const zkMat3& viewAxis, int align,
                          strokeSegmentFn_t emit, void* context);
// The same text drawn at once as GL lines in the colour's red, green and blue.
void RB_DrawStrokeText(const char* text, const zkVec3& origin, float scale, const float rgba[4],
                       const zkMat3& viewAxis, int align);

#endif
