#include "renderer/cinematic/RoQTables.h"

#include <cstring>
#include <new>

roqTables_t* roqTables = nullptr;

namespace {

constexpr int CODEBOOK2_ENTRY_BYTES = 6;  // four luma bytes, then u and v
constexpr int CODEBOOK4_ENTRY_BYTES = 4;  // four 2x2 entry numbers

// The conversion constants are applied in single precision and each
// result truncated, exactly: a double-precision table differs in a few
// entries, and those pixels with it.
constexpr float BLUE_FROM_U = 57.204f;
constexpr float RED_FROM_V = 45.364f;
constexpr float GREEN_FROM_U = -11.51248f;
constexpr float GREEN_FROM_V = 23.35248f;
constexpr float ROUNDING = 32.0f;  // half of the 6-bit fixed-point unit

int Clamp255(int value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

uint32_t PackPixel(int red, int green, int blue) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 0};
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, sizeof(pixel));
    return pixel;
}

// Entry n of the 8x8 codebook is the 4x4 entry with every pixel doubled
// across and down.
void ExpandCodebook8(int entry) {
    const uint32_t* small = roqTables->codebook4[entry];
    uint32_t* large = roqTables->codebook8[entry];
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            large[y * 8 + x] = small[(y / 2) * 4 + x / 2];
        }
    }
}

}  // namespace

void RoQ_BuildTables() {
    if (roqTables == nullptr) {
        roqTables = new roqTables_t();
    }
    for (int i = 0; i < 256; i++) {
        const float c = static_cast<float>(2 * i - 255);
        roqTables->lumaTable[i] = (i << 6) | (i >> 2);
        roqTables->blueFromU[i] = static_cast<int>(c * BLUE_FROM_U + ROUNDING);
        roqTables->redFromV[i] = static_cast<int>(c * RED_FROM_V + ROUNDING);
        roqTables->greenFromU[i] = static_cast<int>(GREEN_FROM_U * c);
        roqTables->greenFromV[i] = static_cast<int>(ROUNDING - GREEN_FROM_V * c);
    }
}

void RoQ_FreeTables() {
    delete roqTables;
    roqTables = nullptr;
}

uint32_t RoQ_YuvToPixel(int y, int u, int v) {
    const roqTables_t& t = *roqTables;
    const int l = t.lumaTable[y];
    const int red = (l + t.redFromV[v]) >> 6;
    const int green = (l + t.greenFromU[u] + t.greenFromV[v]) >> 6;
    const int blue = (l + t.blueFromU[u]) >> 6;
    return PackPixel(Clamp255(red), Clamp255(green), Clamp255(blue));
}

// Argument 0: 256 entries of each size. Otherwise the high byte counts the
// 2x2 entries (0 meaning 256) and the low byte the 4x4 entries.
bool RoQ_DecodeCodebooks(const uint8_t* data, int size, int argument) {
    int count2 = ROQ_CODEBOOK_ENTRIES;
    int count4 = ROQ_CODEBOOK_ENTRIES;
    if (argument != 0) {
        count2 = (argument >> 8) & 0xFF;
        count2 = count2 == 0 ? ROQ_CODEBOOK_ENTRIES : count2;
        count4 = argument & 0xFF;
    }
    if (count2 * CODEBOOK2_ENTRY_BYTES + count4 * CODEBOOK4_ENTRY_BYTES > size) {
        return false;
    }
    for (int n = 0; n < count2; n++, data += CODEBOOK2_ENTRY_BYTES) {
        for (int k = 0; k < 4; k++) {
            roqTables->codebook2[n][k] = RoQ_YuvToPixel(data[k], data[4], data[5]);
        }
    }
    // A 4x4 entry: rows a-top b-top, a-bottom b-bottom, c-top d-top, c-bottom d-bottom.
    for (int n = 0; n < count4; n++, data += CODEBOOK4_ENTRY_BYTES) {
        uint32_t* entry = roqTables->codebook4[n];
        for (int quarter = 0; quarter < 4; quarter++) {
            const uint32_t* small = roqTables->codebook2[data[quarter]];
            const int x = (quarter & 1) * 2;
            const int y = (quarter >> 1) * 2;
            entry[y * 4 + x] = small[0];
            entry[y * 4 + x + 1] = small[1];
            entry[(y + 1) * 4 + x] = small[2];
            entry[(y + 1) * 4 + x + 1] = small[3];
        }
        ExpandCodebook8(n);
    }
    return true;
}
