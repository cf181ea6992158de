#ifndef DATA_GENERATOR_IMAGE_H
#define DATA_GENERATOR_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

// An RGBA picture, top row first, with the few drawing helpers the
// generator's pictures need.
struct zkDataColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

class zkDataImage {
public:
    zkDataImage(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }

    void Set(int x, int y, const zkDataColor& c);
    zkDataColor Get(int x, int y) const;
    void Fill(const zkDataColor& c);
    // Alpha-blends c over the rectangle [x0, x1) x [y0, y1), clipped to the picture.
    void BlendRect(int x0, int y0, int x1, int y1, const zkDataColor& c);

    // Writes an uncompressed TGA, 32 bits with alpha or 24 without, rows top first.
    // Refuses sizes that are not powers of two up to 256.
    bool WriteTga(const std::string& path, bool withAlpha) const;
    // The same for a picture of any size that is read as data and never drawn as a texture (a game's board).
    bool WriteDataTga(const std::string& path, bool withAlpha) const;

private:
    int width;
    int height;
    std::vector<zkDataColor> pixels;
};

// A scalar field over a wrapping grid, used for heights and masks.
class zkDataField {
public:
    zkDataField(int width, int height) : width(width), height(height), values(width * height, 0.0f) {}

    int Width() const { return width; }
    int Height() const { return height; }
    float& At(int x, int y) { return values[Wrap(y, height) * width + Wrap(x, width)]; }
    float At(int x, int y) const { return values[Wrap(y, height) * width + Wrap(x, width)]; }

private:
    static int Wrap(int v, int size) { return ((v % size) + size) % size; }

    int width;
    int height;
    std::vector<float> values;
};

// Writes `bytes` to `path`, creating the folders on the way.
bool WriteDataFile(const std::string& path, const std::vector<uint8_t>& bytes);

#endif
