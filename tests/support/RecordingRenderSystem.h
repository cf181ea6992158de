#ifndef TESTS_SUPPORT_RECORDINGRENDERSYSTEM_H
#define TESTS_SUPPORT_RECORDINGRENDERSYSTEM_H

// A render system for headless GUI drawing tests: it answers a render size
// the test sets, keeps the colour set last, records every vertex list drawn
// (corners, texture coordinates, material, colour, flag) and registers the
// fonts the test gives it by file name.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "renderer/RegisteredFont.h"
#include "tests/support/NullRenderSystem.h"

// One vertex list as drawn; the device context sends quads (4 vertices, 6 indexes).
struct recordedQuad_t {
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;
    const zkMaterial* material = nullptr;
    std::array<float, 4> colour{};   // the render colour when it was drawn
    bool clip = false;

    float X(int v) const { return verts[v].xyz.x; }
    float Y(int v) const { return verts[v].xyz.y; }
    float S(int v) const { return verts[v].st.x; }
    float T(int v) const { return verts[v].st.y; }
    // Width and height of an axis-aligned quad (vertex 0 top-left, 2 bottom-right).
    float Width() const { return X(2) - X(0); }
    float Height() const { return Y(2) - Y(0); }
};

class zkRecordingRenderSystem : public zkNullRenderSystem {
public:
    void GetRenderSize(int& w, int& h) const override {
        w = width;
        h = height;
    }
    int GetScreenWidth() const override { return width; }
    int GetScreenHeight() const override { return height; }
    void SetColor(const float* rgba) override { SetColor4(rgba[0], rgba[1], rgba[2], rgba[3]); }
    void SetColor4(float r, float g, float b, float a) override {
        colour = {r, g, b, a};
        colourCalls++;
    }
    void DrawVertexList(const zkDrawVert* verts, const int* indexes, int numVerts, int numIndexes,
                        const zkMaterial* material, bool clip) override {
        recordedQuad_t quad;
        quad.verts.assign(verts, verts + numVerts);
        quad.indexes.assign(indexes, indexes + numIndexes);
        quad.material = material;
        quad.colour = colour;
        quad.clip = clip;
        quads.push_back(quad);
    }
    bool RegisterFont(const char* path, registeredFont_t& font) override {
        fontRequests.emplace_back(path);
        const auto found = fonts.find(path);
        if (found == fonts.end()) {
            return false;
        }
        font = *found->second;
        return true;
    }

    int width = 0;
    int height = 0;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    int colourCalls = 0;
    std::vector<recordedQuad_t> quads;
    // Fonts by the file name RegisterFont is asked for; owned by the test.
    std::map<std::string, const registeredFont_t*> fonts;
    std::vector<std::string> fontRequests;
};

#endif
