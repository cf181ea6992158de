#ifndef TESTS_RENDERER_MODELFORMAT_LWOWRITER_H
#define TESTS_RENDERER_MODELFORMAT_LWOWRITER_H

// Builds LightWave IFF bytes for the reader's tests: big-endian values,
// VX indices, padded strings, chunks (U4 size, padded to even), sub-chunks
// (U2 size) and FORM wrappers.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

class LwoBytes {
public:
    std::string bytes;

    LwoBytes& U1(int value) {
        bytes.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    LwoBytes& U2(int value) { return U1(value >> 8).U1(value); }
    LwoBytes& U4(uint32_t value) { return U2(static_cast<int>(value >> 16)).U2(static_cast<int>(value & 0xFFFF)); }
    LwoBytes& Id(const char* code) {
        bytes.append(code, 4);
        return *this;
    }
    LwoBytes& F4(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return U4(bits);
    }
    LwoBytes& Vec(float x, float y, float z) { return F4(x).F4(y).F4(z); }
    // Two bytes below 0xFF00, else the four-byte form.
    LwoBytes& VX(int value) {
        if (value < 0xFF00) {
            return U2(value);
        }
        return U1(0xFF).U1(value >> 16).U1(value >> 8).U1(value);
    }
    // Zero-terminated and padded to an even length.
    LwoBytes& S0(const std::string& text) {
        bytes.append(text);
        bytes.push_back('\0');
        if ((text.size() + 1) % 2 != 0) {
            bytes.push_back('\0');
        }
        return *this;
    }
    LwoBytes& Raw(const std::string& raw) {
        bytes.append(raw);
        return *this;
    }
    // A chunk: ID, U4 size, body, a pad byte after an odd body.
    LwoBytes& Chunk(const char* id, const LwoBytes& body) {
        Id(id).U4(static_cast<uint32_t>(body.bytes.size())).Raw(body.bytes);
        if (body.bytes.size() % 2 != 0) {
            U1(0);
        }
        return *this;
    }
    // A sub-chunk: ID, U2 size, body, a pad byte after an odd body.
    LwoBytes& Sub(const char* id, const LwoBytes& body) {
        Id(id).U2(static_cast<int>(body.bytes.size())).Raw(body.bytes);
        if (body.bytes.size() % 2 != 0) {
            U1(0);
        }
        return *this;
    }
    size_t Size() const { return bytes.size(); }
};

// A whole file: FORM, size, form type, then the chunks.
inline std::string LwoForm(const char* type, const LwoBytes& chunks) {
    LwoBytes form;
    form.Id("FORM").U4(static_cast<uint32_t>(4 + chunks.Size())).Id(type).Raw(chunks.bytes);
    return form.bytes;
}

// Point positions for a PNTS chunk.
inline LwoBytes LwoPoints(std::initializer_list<float> coordinates) {
    LwoBytes body;
    for (float value : coordinates) {
        body.F4(value);
    }
    return body;
}

// An LWO2 FACE polygon chunk body: type, then each polygon's word and indices.
inline LwoBytes LwoFaces(std::initializer_list<std::initializer_list<int>> polygons, int flags = 0) {
    LwoBytes body;
    body.Id("FACE");
    for (const auto& polygon : polygons) {
        body.U2(static_cast<int>(polygon.size()) | flags);
        for (int index : polygon) {
            body.VX(index);
        }
    }
    return body;
}

inline LwoBytes LwoTags(std::initializer_list<const char*> names) {
    LwoBytes body;
    for (const char* name : names) {
        body.S0(name);
    }
    return body;
}

// PTAG body of the given type with (polygon, tag) pairs.
inline LwoBytes LwoPolygonTags(const char* type, std::initializer_list<std::pair<int, int>> pairs) {
    LwoBytes body;
    body.Id(type);
    for (const auto& pair : pairs) {
        body.VX(pair.first).VX(pair.second);
    }
    return body;
}

#endif
