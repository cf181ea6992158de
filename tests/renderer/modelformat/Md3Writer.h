/*
 * Turns vectors of vertices, triangles and shader names into the bytes of an MD3 file, so that
 * tests can state a model in code. Md3File writes the header and frame records, appends what
 * Md3Surface returns for each surface, then goes back to fill in the total size. Md3ModelTest.cpp
 * patches ints at fixed byte offsets, so the order and width of the fields must stay as they are.
 */
#ifndef TESTS_RENDERER_MODELFORMAT_MD3WRITER_H
#define TESTS_RENDERER_MODELFORMAT_MD3WRITER_H

// Builds little-endian MD3 files for the model's tests: the header, frames
// (bounds only), no tags, and surfaces with shaders, triangles, texture
// coordinates and per-frame positions in 1/64 units.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The vertex count is taken from st, so each frame needs as many positions as st has entries;
// otherwise the offsets in Md3Surface miss the data.
struct md3TestSurface_t {
    std::string name = "body";
    std::vector<std::string> shaders = {"textures/plain"};
    std::vector<std::array<int, 3>> triangles;
    std::vector<std::array<float, 2>> st;
    // frames[f][v] = position in 1/64 units
    std::vector<std::vector<std::array<int16_t, 3>>> frames;
};

class Md3Bytes {
public:
    std::string bytes;

    void Int(int32_t value) { Append(&value, 4); }
    void Float(float value) { Append(&value, 4); }
    void Short(int16_t value) { Append(&value, 2); }
    // Writes exactly size bytes. Text of that length or longer is cut and leaves no terminating
    // zero.
    void Name(const std::string& text, size_t size) {
        std::string padded = text.substr(0, size);
        padded.resize(size, '\0');
        bytes += padded;
    }
    // Overwrites without growing the buffer, so offset + 4 must not exceed bytes.size().
    void PutInt(size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); }

private:
    void Append(const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); }
};

inline std::string Md3Surface(const md3TestSurface_t& surface) {
    const int numVerts = static_cast<int>(surface.st.size());
    const int ofsShaders = 108;
    // Offsets count from the surface's start, without gaps. For Md3Triangle the triangles are at
    // 176, st at 188, the positions at 212 and the end at 260.
    const int ofsTriangles = ofsShaders + static_cast<int>(surface.shaders.size()) * 68;
    const int ofsSt = ofsTriangles + static_cast<int>(surface.triangles.size()) * 12;
    const int ofsXyz = ofsSt + numVerts * 8;
    const int ofsEnd = ofsXyz + static_cast<int>(surface.frames.size()) * numVerts * 8;
    Md3Bytes out;
    out.Int(0x33504449);  // "IDP3"
    out.Name(surface.name, 64);
    out.Int(0);
    out.Int(static_cast<int>(surface.frames.size()));
    out.Int(static_cast<int>(surface.shaders.size()));
    out.Int(numVerts);
    out.Int(static_cast<int>(surface.triangles.size()));
    out.Int(ofsTriangles);
    out.Int(ofsShaders);
    out.Int(ofsSt);
    out.Int(ofsXyz);
    out.Int(ofsEnd);
    for (const std::string& shader : surface.shaders) {
        out.Name(shader, 64);
        out.Int(0);
    }
    for (const auto& triangle : surface.triangles) {
        for (int index : triangle) {
            out.Int(index);
        }
    }
    for (const auto& st : surface.st) {
        out.Float(st[0]);
        out.Float(st[1]);
    }
    for (const auto& frame : surface.frames) {
        for (const auto& position : frame) {
            for (int16_t value : position) {
                out.Short(value);
            }
            out.Short(0);  // packed normal
        }
    }
    return out.bytes;
}

// A whole file; frame f's bounds are (-f-1, ...) to (f+1, ...).
inline std::string Md3File(const std::vector<md3TestSurface_t>& surfaces, int numFrames, int version = 15) {
    Md3Bytes out;
    out.Int(0x33504449);
    out.Int(version);
    out.Name("test", 64);
    out.Int(0);
    // Comes from the argument, while a surface writes its own frames.size(); callers pass matching
    // numbers.
    out.Int(numFrames);
    out.Int(0);  // tags
    out.Int(static_cast<int>(surfaces.size()));
    out.Int(0);  // skins
    const int ofsFrames = 108;
    const int ofsSurfaces = ofsFrames + numFrames * 56;
    out.Int(ofsFrames);
    out.Int(ofsSurfaces);  // no tags: they would start here
    out.Int(ofsSurfaces);
    // Remembers offset 104, since the total is known only once the surfaces are appended.
    const size_t ofsEndField = out.bytes.size();
    out.Int(0);
    for (int f = 0; f < numFrames; f++) {
        const float extent = static_cast<float>(f + 1);
        // Minimum corner, maximum corner, origin and radius: 40 bytes, which with the 16-byte name
        // make the 56 counted in ofsSurfaces.
        for (float value : {-extent, -extent, -extent, extent, extent, extent, 0.0f, 0.0f, 0.0f, extent}) {
            out.Float(value);
        }
        out.Name("frame", 16);
    }
    for (const md3TestSurface_t& surface : surfaces) {
        out.bytes += Md3Surface(surface);
    }
    out.PutInt(ofsEndField, static_cast<int32_t>(out.bytes.size()));
    return out.bytes;
}

// One triangle surface with two frames: frame 1 doubles frame 0.
inline md3TestSurface_t Md3Triangle() {
    md3TestSurface_t surface;
    surface.triangles = {{0, 1, 2}};
    surface.st = {{0, 0}, {1, 0}, {0, 1}};
    // 64 units are 1.0, so the third vertex goes from (0, 2, 0) to (0, 4, 1).
    surface.frames = {{{{0, 0, 0}}, {{64, 0, 0}}, {{0, 128, 0}}}, {{{0, 0, 0}}, {{128, 0, 0}}, {{0, 256, 64}}}};
    return surface;
}

#endif
