// The debug queues and the stroke-font text layout.

#include "renderer/debug/DebugTools.h"

#include <GL/glew.h>

#include <cstring>
#include <utility>

#include "renderer/GLTable.h"
#include "renderer/RenderWorld.h"
#include "renderer/debug/StrokeFont.h"

// Keeps the pending debug lines, polygons and texts, and turns text into line strokes. A queue
// call adds the queue's current time to the requested lifetime, and an expiry call later sets that
// time and compacts the survivors to the front, so entries below count are the live ones. Text
// layout passes its strokes to a callback, and immediate GL drawing is one such callback.
debugQueue_t<queuedLine_t, MAX_DEBUG_LINES> rb_debugLines;
debugQueue_t<queuedPolygon_t, MAX_DEBUG_POLYGONS> rb_debugPolygons;
debugQueue_t<queuedText_t, MAX_DEBUG_TEXT> rb_debugText;

namespace {

void CopyColor(float dst[4], const float src[4]) {
    std::memcpy(dst, src, 4 * sizeof(float));
}

// Removes the entries that expire at or before time, keeping the others in order.
template <typename queue_t>
void RemoveExpired(queue_t& queue, int time) {
    // Swapping instead of overwriting keeps expired entries whole past count, so a later entry can
    // reuse what they hold. At time 10, lifetimes 5, 20, 8, 30 end up as 20, 30, 8, 5 with count
    // 2.
    int kept = 0;
    for (int i = 0; i < queue.count; i++) {
        if (queue.entries[i].lifeTime > time) {
            if (kept != i) {
                std::swap(queue.entries[kept], queue.entries[i]);
            }
            kept++;
        }
    }
    queue.count = kept;
}

bool InFont(unsigned char c) {
    return c >= STROKE_FONT_FIRST_CHAR && c <= STROKE_FONT_LAST_CHAR;
}

// Valid only once InFont has accepted c; a lower character would index before the table.
const int* Glyph(unsigned char c) {
    return strokeFont[c - STROKE_FONT_FIRST_CHAR];
}

// Width of the characters from text up to the next line break or the end.
float LineWidth(const char* text, float scale) {
    // Characters outside the font add nothing because they do not move the pen either; the two
    // must agree or aligned lines shift.
    float width = 0.0f;
    for (const char* c = text; *c != '\0' && *c != '\n'; c++) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (InFont(ch)) {
            width += static_cast<float>(Glyph(ch)[1]) * scale;
        }
    }
    return width;
}

// The second axis row points left, so x is subtracted to run rightward: x 10 at scale 0.5 lands 5
// units right of the pen.
zkVec3 GlyphPoint(const zkVec3& pen, const zkMat3& axis, int x, int y, float scale) {
    return pen - axis[1] * (static_cast<float>(x) * scale) + axis[2] * (static_cast<float>(y) * scale);
}

void EmitGlyph(unsigned char c, const zkVec3& pen, const zkMat3& axis, float scale, strokeSegmentFn_t emit,
               void* context) {
    // A glyph holds its point count, its advance width, then x, y pairs. A pen-up pair counts as a
    // point and breaks the stroke: with five points and the third pen-up, only 0-1 and 3-4 are
    // emitted.
    const int* glyph = Glyph(c);
    const int numPoints = glyph[0];
    const int* points = glyph + 2;
    for (int i = 0; i + 1 < numPoints; i++) {
        const int* a = points + 2 * i;
        const int* b = a + 2;
        if ((a[0] == STROKE_FONT_PEN_UP && a[1] == STROKE_FONT_PEN_UP) ||
            (b[0] == STROKE_FONT_PEN_UP && b[1] == STROKE_FONT_PEN_UP)) {
            continue;
        }
        emit(GlyphPoint(pen, axis, a[0], a[1], scale), GlyphPoint(pen, axis, b[0], b[1], scale), context);
    }
}

void EmitGLLine(const zkVec3& from, const zkVec3& to, void*) {
    glApi.Vertex3fv(&from.x);
    glApi.Vertex3fv(&to.x);
}

}  // namespace

void RB_QueueDebugLine(const float rgba[4], const zkVec3& start, const zkVec3& end, int lifeTime, bool depthTest) {
    if (rb_debugLines.count >= MAX_DEBUG_LINES) {
        return;
    }
    queuedLine_t& line = rb_debugLines.entries[rb_debugLines.count++];
    CopyColor(line.rgba, rgba);
    line.start = start;
    line.end = end;
    line.depthTest = depthTest;
    // At queue time 1000 a lifetime of 500 gives 1500: expiry at 1499 keeps the line, at 1500 it
    // goes.
    line.lifeTime = lifeTime + rb_debugLines.time;
}

void RB_QueueDebugPolygon(const float rgba[4], const zkWinding& winding, int lifeTime, bool depthTest) {
    if (rb_debugPolygons.count >= MAX_DEBUG_POLYGONS) {
        return;
    }
    queuedPolygon_t& poly = rb_debugPolygons.entries[rb_debugPolygons.count++];
    CopyColor(poly.rgba, rgba);
    zkWinding& own = poly.winding;
    own.numPoints = 0;
    // Storage left in this slot by an earlier polygon is reused when large enough. If growing it
    // fails, the entry stays queued with no points and the draw loop submits no vertices for it.
    if (own.allocedSize >= winding.numPoints || own.Reallocate(winding.numPoints, false)) {
        for (int i = 0; i < winding.numPoints; i++) {
            own.p[i] = winding.p[i];
        }
        own.numPoints = winding.numPoints;
    } else {
        own.numPoints = 0;
    }
    poly.depthTest = depthTest;
    poly.lifeTime = lifeTime + rb_debugPolygons.time;
}

void RB_QueueDebugText(const char* text, const zkVec3& origin, float scale, const float rgba[4],
                       const zkMat3& viewAxis, int align, int lifeTime, bool depthTest) {
    if (rb_debugText.count >= MAX_DEBUG_TEXT) {
        return;
    }
    queuedText_t& entry = rb_debugText.entries[rb_debugText.count++];
    entry.text = text != nullptr ? text : "";
    entry.origin = origin;
    entry.scale = scale;
    CopyColor(entry.rgba, rgba);
    entry.viewAxis = viewAxis;
    entry.align = align;
    entry.lifeTime = lifeTime + rb_debugText.time;
    entry.depthTest = depthTest;
}

void RB_ExpireDebugLines(int time) {
    rb_debugLines.time = time;
    // Entries stamped under a running clock have lifetimes above 0 and would survive the
    // comparison, so time 0 needs its own path.
    if (time == 0) {
        rb_debugLines.count = 0;
        return;
    }
    RemoveExpired(rb_debugLines, time);
}

void RB_ExpireDebugPolygons(int time) {
    rb_debugPolygons.time = time;
    if (time == 0) {
        rb_debugPolygons.count = 0;
        return;
    }
    RemoveExpired(rb_debugPolygons, time);
}

void RB_ExpireDebugText(int time) {
    rb_debugText.time = time;
    if (time == 0) {
        for (int i = 0; i < rb_debugText.count; i++) {
            rb_debugText.entries[i].text.ReleaseBuffer();
        }
        rb_debugText.count = 0;
        return;
    }
    RemoveExpired(rb_debugText, time);
}

void RB_FreeDebugPolygons() {
    // Covers the whole array, not just the first count entries, since expired polygons past count
    // still hold their points.
    for (queuedPolygon_t& poly : rb_debugPolygons.entries) {
        poly.winding.Clear();
    }
}

void R_StrokeTextSegments(const char* text, const zkVec3& origin, float scale, const zkMat3& viewAxis, int align,
                          strokeSegmentFn_t emit, void* context) {
    if (text == nullptr || *text == '\0') {
        return;
    }
    zkVec3 pen = origin;
    int line = text[0] == '\n' ? 1 : 0;
    for (int i = 0; text[i] != '\0'; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (i == 0 || c == '\n') {
            pen = origin - viewAxis[2] * (static_cast<float>(line * STROKE_FONT_LINE_HEIGHT) * scale);
            if (align != DEBUG_TEXT_ALIGN_LEFT) {
                // A break starts the line after it.
                const float width = LineWidth(c == '\n' ? text + i + 1 : text + i, scale);
                pen += viewAxis[1] * (align == DEBUG_TEXT_ALIGN_RIGHT ? width : width * 0.5f);
            }
            line++;
        }
        if (!InFont(c)) {
            continue;
        }
        EmitGlyph(c, pen, viewAxis, scale, emit, context);
        // Same advance as LineWidth sums up, toward the right.
        pen -= viewAxis[1] * (static_cast<float>(Glyph(c)[1]) * scale);
    }
}

void RB_DrawStrokeText(const char* text, const zkVec3& origin, float scale, const float rgba[4],
                       const zkMat3& viewAxis, int align) {
    if (text == nullptr || *text == '\0') {
        return;
    }
    glApi.Begin(GL_LINES);
    glApi.Color3f(rgba[0], rgba[1], rgba[2]);
    R_StrokeTextSegments(text, origin, scale, viewAxis, align, EmitGLLine, nullptr);
    glApi.End();
}
