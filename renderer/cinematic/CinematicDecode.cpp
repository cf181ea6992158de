// RoQ picture decoding: the block list an info chunk sets up, the motion
// table, and vector-quantised frames.

#include <cstring>

#include "framework/Common.h"
#include "renderer/cinematic/CinematicLocal.h"
#include "renderer/cinematic/RoQTables.h"

namespace {

constexpr int MACROBLOCK = 16;
constexpr int BLOCK8 = 8;
constexpr int BLOCK4 = 4;
constexpr int ENTRIES_PER_8X8 = 5;  // the 8x8 block, then its four 4x4 blocks
constexpr int LIST_TERMINATORS = 64;
constexpr int MOTION_CENTRE = 8;

enum roqCode_t : int {
    ROQ_CODE_SKIP = 0,
    ROQ_CODE_MOTION = 1,
    ROQ_CODE_CODEBOOK = 2,
    ROQ_CODE_SPLIT = 3,
};

}  // namespace

// The frame chunk's data: 2-bit codes from 16-bit little-endian words,
// highest bits first, and argument bytes in between, both read in the
// order they are needed. Reading past the chunk fails instead.
class roqReader_t {
public:
    roqReader_t(const uint8_t* data, int size) : data(data), size(size) {}

    bool Code(int& code) {
        if (codesLeft == 0) {
            if (at + 2 > size) {
                return false;
            }
            word = data[at] | (data[at + 1] << 8);
            at += 2;
            codesLeft = 8;
        }
        code = (word >> 14) & 3;
        word = (word << 2) & 0xFFFF;
        codesLeft--;
        return true;
    }

    bool Byte(int& value) {
        if (at >= size) {
            return false;
        }
        value = data[at++];
        return true;
    }

private:
    const uint8_t* data;
    int size;
    int at = 0;
    int word = 0;
    int codesLeft = 0;
};

// Takes the picture size at the first info chunk and lists the blocks:
// macroblocks in row order, each as its four 8x8 blocks, each 8x8 block
// followed by its four 4x4 blocks, leaving out the blocks that stick out of
// the picture. Sides must be non-zero multiples of 8, so that every listed
// 8x8 block keeps all of its 4x4 blocks and the frame decoder's steps of
// five entries stay in line; the list must fit with its terminators.
bool zkCinematicLocal::SetupQuadTree(const uint8_t* data) {
    const int newWidth = data[0] | (data[1] << 8);
    const int newHeight = data[2] | (data[3] << 8);
    if (newWidth == 0 || newHeight == 0 || newWidth % BLOCK8 != 0 || newHeight % BLOCK8 != 0) {
        common->DeveloperPrintf("RoQ: %i x %i is not a picture of 8x8 blocks\n", newWidth, newHeight);
        return false;
    }
    const long long entries = static_cast<long long>(newWidth / BLOCK8) * (newHeight / BLOCK8) * ENTRIES_PER_8X8;
    if (entries + LIST_TERMINATORS > ROQ_BLOCK_LIST_ENTRIES) {
        common->DeveloperPrintf("RoQ: %i x %i needs more than %i blocks\n", newWidth, newHeight,
                                ROQ_BLOCK_LIST_ENTRIES);
        return false;
    }
    width = newWidth;
    height = newHeight;
    bytesPerRow = width * bytesPerPixel;
    if (frameBuffer == nullptr || frameBytes != bytesPerRow * height) {
        FreeFrameBuffer();
        frameBytes = bytesPerRow * height;
        frameBuffer = new uint8_t[2 * static_cast<size_t>(frameBytes)]();
    }
    blockCount = 0;
    for (int y = 0; y < height; y += MACROBLOCK) {
        for (int x = 0; x < width; x += MACROBLOCK) {
            for (int quarter = 0; quarter < 4; quarter++) {
                const int bx = x + (quarter & 1) * BLOCK8;
                const int by = y + (quarter >> 1) * BLOCK8;
                if (bx + BLOCK8 > width || by + BLOCK8 > height) {
                    continue;
                }
                AddBlock(bx, by);
                for (int sub = 0; sub < 4; sub++) {
                    AddBlock(bx + (sub & 1) * BLOCK4, by + (sub >> 1) * BLOCK4);
                }
            }
        }
    }
    return true;
}

void zkCinematicLocal::AddBlock(int x, int y) {
    blockList[blockCount++] = roqBlock_t{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
}

// Motion byte m = x * 16 + y moves the source by -(motionX + x - 8)
// pixels across and -(motionY + y - 8) rows down; both steps double for a
// picture four times as wide as it is high.
void zkCinematicLocal::PrepareMotionTable() {
    const int scale = width == 4 * height ? 2 : 1;
    for (int x = 0; x < 16; x++) {
        for (int y = 0; y < 16; y++) {
            motionDx[x * 16 + y] = -scale * (motionX + x - MOTION_CENTRE);
            motionDy[x * 16 + y] = -scale * (motionY + y - MOTION_CENTRE);
        }
    }
}

// False when the source block does not lie wholly inside the reference frame.
bool zkCinematicLocal::CopyMotionBlock(uint8_t* frame, const uint8_t* reference, roqBlock_t block, int size,
                                       int motion) const {
    const int sx = block.x + motionDx[motion];
    const int sy = block.y + motionDy[motion];
    if (sx < 0 || sy < 0 || sx + size > width || sy + size > height) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(size) * 4;
    for (int row = 0; row < size; row++) {
        std::memcpy(frame + static_cast<size_t>(block.y + row) * bytesPerRow + static_cast<size_t>(block.x) * 4,
                    reference + static_cast<size_t>(sy + row) * bytesPerRow + static_cast<size_t>(sx) * 4,
                    rowBytes);
    }
    return true;
}

void zkCinematicLocal::PutCodebookBlock(uint8_t* frame, roqBlock_t block, const uint32_t* pixels, int size) const {
    const size_t rowBytes = static_cast<size_t>(size) * 4;
    for (int row = 0; row < size; row++) {
        std::memcpy(frame + static_cast<size_t>(block.y + row) * bytesPerRow + static_cast<size_t>(block.x) * 4,
                    pixels + row * size, rowBytes);
    }
}

// The four 4x4 blocks of a split 8x8 block, each by its own code.
bool zkCinematicLocal::DecodeSplitBlock(roqReader_t& reader, uint8_t* frame, const uint8_t* reference, int entry) const {
    const roqTables_t& tables = *roqTables;
    for (int sub = 1; sub <= 4; sub++) {
        const roqBlock_t block = blockList[entry + sub];
        int code = 0;
        int value = 0;
        if (!reader.Code(code)) {
            return false;
        }
        if (code == ROQ_CODE_MOTION) {
            if (!reader.Byte(value) || !CopyMotionBlock(frame, reference, block, BLOCK4, value)) {
                return false;
            }
        } else if (code == ROQ_CODE_CODEBOOK) {
            if (!reader.Byte(value)) {
                return false;
            }
            PutCodebookBlock(frame, block, tables.codebook4[value], BLOCK4);
        } else if (code == ROQ_CODE_SPLIT) {
            for (int k = 0; k < 4; k++) {
                if (!reader.Byte(value)) {
                    return false;
                }
                const roqBlock_t tiny{static_cast<uint16_t>(block.x + (k & 1) * 2),
                                      static_cast<uint16_t>(block.y + (k >> 1) * 2)};
                PutCodebookBlock(frame, tiny, tables.codebook2[value], 2);
            }
        }
    }
    return true;
}

// Decodes into frame 0 on even frame counts and frame 1 on odd ones, each
// referring to the other; false (nothing committed) when the data runs
// short, no info chunk came first, or a motion vector leaves the picture.
bool zkCinematicLocal::DecodeQuadFrame(const uint8_t* data, int size) {
    if (frameBuffer == nullptr || frameCounter < 0) {
        return false;
    }
    const bool odd = (frameCounter & 1) != 0;
    uint8_t* frame = frameBuffer + (odd ? frameBytes : 0);
    const uint8_t* reference = frameBuffer + (odd ? 0 : frameBytes);
    PrepareMotionTable();
    roqReader_t reader(data, size);
    for (int entry = 0; entry < blockCount; entry += ENTRIES_PER_8X8) {
        int code = 0;
        int value = 0;
        if (!reader.Code(code)) {
            return false;
        }
        const roqBlock_t block = blockList[entry];
        bool decoded = true;
        if (code == ROQ_CODE_MOTION) {
            decoded = reader.Byte(value) && CopyMotionBlock(frame, reference, block, BLOCK8, value);
        } else if (code == ROQ_CODE_CODEBOOK) {
            decoded = reader.Byte(value);
            if (decoded) {
                PutCodebookBlock(frame, block, roqTables->codebook8[value], BLOCK8);
            }
        } else if (code == ROQ_CODE_SPLIT) {
            decoded = DecodeSplitBlock(reader, frame, reference, entry);
        }
        if (!decoded) {
            return false;
        }
    }
    currentImage = frame;
    if (frameCounter == 0) {
        std::memcpy(frameBuffer + frameBytes, frameBuffer, static_cast<size_t>(frameBytes));
    }
    frameCounter++;
    return true;
}
