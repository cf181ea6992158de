/*
 * Draws lines, points and triangles straight into the front buffer to show the compiler's work as
 * it happens. DmapDrawing tells whether drawing is possible, DrawClearWindow sets up the
 * projection and blending that the other calls rely on, and DrawFlush pushes the result out.
 */
#include "mapcompiler/DmapDraw.h"

#include <GL/glew.h>

#include "baselib/math/Random.h"
#include "framework/Common.h"
#include "mapcompiler/Dmap.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"

namespace {

// Isn't reset between runs, so the sequence of shades carries on.
int shadeSeed = 0;

}  // namespace

bool DmapDrawing() {
    if (!dmapGlobals.drawflag) {
        return false;
    }
    if (!glCaps.glRunning) {
        common->Printf("no OpenGL window: \"draw\" is ignored\n");
        // Clearing the flag keeps the message from repeating; a later run with "draw" tests again.
        dmapGlobals.drawflag = false;
        return false;
    }
    return true;
}

void DrawClearWindow() {
    const zkBounds& b = dmapGlobals.drawBounds;
    glApi.DrawBuffer(GL_FRONT);
    RB_Set2DState();
    glApi.ClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    glApi.Clear(GL_COLOR_BUFFER_BIT);
    glApi.MatrixMode(GL_PROJECTION);
    glApi.LoadIdentity();
    glApi.Ortho(b.min.x, b.max.x, b.min.y, b.max.y, -1.0, 1.0);
    glApi.MatrixMode(GL_MODELVIEW);
    glApi.LoadIdentity();
    glApi.Color3f(0.0f, 0.0f, 0.0f);
    glApi.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glApi.Disable(GL_DEPTH_TEST);
    glApi.Enable(GL_BLEND);
    glApi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glApi.Flush();
}

void DrawShadedLine(const zkVec3& a, const zkVec3& b, const zkVec3& from, const zkVec3& to) {
    glApi.Begin(GL_LINES);
    glApi.Color3f(from.x, from.y, from.z);
    // Passes the address of x as an array, which relies on x, y and z lying next to each other as
    // floats.
    glApi.Vertex3fv(&a.x);
    glApi.Color3f(to.x, to.y, to.z);
    glApi.Vertex3fv(&b.x);
    glApi.End();
}

void DrawLine(const zkVec3& a, const zkVec3& b, const zkVec3& colour) {
    DrawShadedLine(a, b, colour, colour);
}

void DrawPoint(const zkVec3& p, float size, const zkVec3& colour) {
    glApi.PointSize(size);
    glApi.Begin(GL_POINTS);
    glApi.Color3f(colour.x, colour.y, colour.z);
    glApi.Vertex3fv(&p.x);
    glApi.End();
}

void DrawTriangle(const zkVec3& a, const zkVec3& b, const zkVec3& c, const zkVec3& fill) {
    glApi.Color3f(fill.x, fill.y, fill.z);
    glApi.Begin(GL_TRIANGLES);
    for (const zkVec3* p : {&a, &b, &c}) {
        glApi.Vertex3fv(&p->x);
    }
    glApi.End();
    // The outline is drawn after the fill so that it stays on top, and white remains the current
    // colour.
    glApi.Color3f(1.0f, 1.0f, 1.0f);
    glApi.Begin(GL_LINE_LOOP);
    for (const zkVec3* p : {&a, &b, &c}) {
        glApi.Vertex3fv(&p->x);
    }
    glApi.End();
}

void DrawAdditive(bool on) {
    if (on) {
        glApi.BlendFunc(GL_ONE, GL_ONE);
    } else {
        glApi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

float DrawRandomShade() {
    // Multiplied as unsigned because the product may overflow, which is undefined for a signed int
    // but wraps for an unsigned one.
    shadeSeed = static_cast<int>(static_cast<unsigned>(shadeSeed) * zkRandom::MULTIPLIER + 1u);
    // The first call turns seed 0 into 1, so value is 1 and the shade 129 / 255, about 0.51. The
    // range keeps shades in the lighter half.
    const int value = (shadeSeed & 0x7fff) % 127;
    return static_cast<float>(128 + value) / 255.0f;
}

void DrawFlush() {
    glApi.Flush();
}
