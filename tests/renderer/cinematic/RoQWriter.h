#ifndef TESTS_RENDERER_CINEMATIC_ROQWRITER_H
#define TESTS_RENDERER_CINEMATIC_ROQWRITER_H

// Writes RoQ files for tests, the fuzzer's seeds and the benchmark: the
// file header, chunks with any header values, and frame data built from
// 2-bit codes with their argument bytes in the order a decoder reads them.

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/cinematic/RoQFormat.h"

namespace roqtest {

constexpr int FILE_ID = ROQ_FILE_ID;
constexpr int INFO = ROQ_INFO;
constexpr int CODEBOOK = ROQ_CODEBOOK;
constexpr int QUAD_VQ = ROQ_QUAD_VQ;
constexpr int QUAD_JPEG = ROQ_QUAD_JPEG;
constexpr int SOUND_MONO = ROQ_SOUND_MONO;
constexpr int PACKET = ROQ_PACKET;

class RoQWriter {
public:
    explicit RoQWriter(int frameRate = 30) {
        Put16(FILE_ID);
        Put16(0xFFFF);
        Put16(0xFFFF);
        Put16(frameRate);
    }

    // A chunk; `size` overrides the data length written in its header.
    RoQWriter& Chunk(int id, int argument, const std::vector<uint8_t>& data, long size = -1) {
        Put16(id);
        const long length = size >= 0 ? size : static_cast<long>(data.size());
        bytes.push_back(static_cast<uint8_t>(length & 0xFF));
        bytes.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
        bytes.push_back(static_cast<uint8_t>((length >> 16) & 0xFF));
        bytes.push_back(0);
        Put16(argument);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    RoQWriter& Info(int width, int height) {
        return Chunk(INFO, 0, {Lo(width), Hi(width), Lo(height), Hi(height), 8, 0, 4, 0});
    }
    RoQWriter& Codebook(int argument, const std::vector<uint8_t>& data) { return Chunk(CODEBOOK, argument, data); }
    RoQWriter& Frame(int motionX, int motionY, const std::vector<uint8_t>& data) {
        return Chunk(QUAD_VQ, ((motionX & 0xFF) << 8) | (motionY & 0xFF), data);
    }
    // The last chunk of a file is never handled: a trailing empty audio
    // chunk lets the last frame before it decode.
    RoQWriter& Trailer() { return Chunk(SOUND_MONO, 0, {}); }

    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<uint8_t> bytes;

private:
    void Put16(int value) {
        bytes.push_back(Lo(value));
        bytes.push_back(Hi(value));
    }
    static uint8_t Lo(int value) { return static_cast<uint8_t>(value & 0xFF); }
    static uint8_t Hi(int value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }
};

// Frame data: each code goes into the current 16-bit word (highest bits
// first); a new word is placed where the decoder will look for it, before
// the argument bytes of the code that needs it.
class QuadCodes {
public:
    QuadCodes& Code(int code, std::vector<uint8_t> arguments = {}) {
        if (used == 8) {
            wordAt = data.size();
            data.push_back(0);
            data.push_back(0);
            used = 0;
        }
        const int shift = 14 - 2 * used;
        int word = data[wordAt] | (data[wordAt + 1] << 8);
        word |= (code & 3) << shift;
        data[wordAt] = static_cast<uint8_t>(word & 0xFF);
        data[wordAt + 1] = static_cast<uint8_t>(word >> 8);
        used++;
        data.insert(data.end(), arguments.begin(), arguments.end());
        return *this;
    }

    std::vector<uint8_t> data;

private:
    size_t wordAt = 0;
    int used = 8;
};

// A codebook chunk's data: 2x2 entries as (y0 y1 y2 y3 u v), then 4x4
// entries as four 2x2 entry numbers.
inline std::vector<uint8_t> CodebookData(const std::vector<std::vector<uint8_t>>& entries2,
                                         const std::vector<std::vector<uint8_t>>& entries4) {
    std::vector<uint8_t> data;
    for (const auto& e : entries2) {
        data.insert(data.end(), e.begin(), e.end());
    }
    for (const auto& e : entries4) {
        data.insert(data.end(), e.begin(), e.end());
    }
    return data;
}

}  // namespace roqtest

#endif
