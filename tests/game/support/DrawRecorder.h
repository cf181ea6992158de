#ifndef TESTS_GAME_SUPPORT_DRAWRECORDER_H
#define TESTS_GAME_SUPPORT_DRAWRECORDER_H

// A render system that records every 2D call the game makes: the pictures with
// their colour, the crops, captures and un-crops, in order.

#include <string>
#include <vector>

#include "tests/support/NullRenderSystem.h"

// The game tests' decl manager finds no materials, so draws are told apart by where they go and how.
struct DrawCall {
    std::string what;  // "pic", "crop", "capture <image>", "uncrop"
    const zkMaterial* material = nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    float s1 = 0, t1 = 0, s2 = 0, t2 = 0;
    float r = 0, g = 0, b = 0, a = 0;
};

class DrawRecorder : public zkNullRenderSystem {
public:
    void SetColor4(float red, float green, float blue, float alpha) override {
        colour[0] = red;
        colour[1] = green;
        colour[2] = blue;
        colour[3] = alpha;
    }
    void SetColor(const float* rgba) override { SetColor4(rgba[0], rgba[1], rgba[2], rgba[3]); }
    void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                        const zkMaterial* material) override {
        calls.push_back({"pic", material, x, y, w, h, s1, t1, s2, t2, colour[0], colour[1], colour[2], colour[3]});
    }
    void CropRenderSize(int width, int height, bool, bool) override {
        calls.push_back({"crop", nullptr, 0, 0, static_cast<float>(width), static_cast<float>(height)});
    }
    void CaptureRenderToImage(const char* name) override { calls.push_back({std::string("capture ") + name}); }
    void UnCrop() override { calls.push_back({"uncrop"}); }

    // The pictures the predicate accepts, in drawing order.
    template <class Accept>
    std::vector<DrawCall> Pics(Accept accept) const {
        std::vector<DrawCall> found;
        for (const DrawCall& call : calls) {
            if (call.what == "pic" && accept(call)) {
                found.push_back(call);
            }
        }
        return found;
    }

    float colour[4] = {1, 1, 1, 1};
    std::vector<DrawCall> calls;
};

#endif
