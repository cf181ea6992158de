#ifndef UI_RECTANGLE_H
#define UI_RECTANGLE_H

// A GUI rectangle in virtual-screen units: window, text and clip rectangles.
class zkRectangle {
public:
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    zkRectangle() = default;
    constexpr zkRectangle(float x, float y, float w, float h) : x(x), y(y), w(w), h(h) {}
};

#endif
