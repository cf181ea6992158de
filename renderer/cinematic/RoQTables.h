#ifndef RENDERER_CINEMATIC_ROQTABLES_H
#define RENDERER_CINEMATIC_ROQTABLES_H

// The state every RoQ player shares: the chunk read buffer, the three
// codebooks and the YUV conversion tables. One copy for all players is
// enough because decoding is synchronous on the main thread; a codebook
// chunk of one video therefore replaces the codebooks of every other.

#include <cstdint>

#include "renderer/cinematic/RoQFormat.h"

constexpr int ROQ_CHUNK_BUFFER_BYTES = ROQ_MAX_CHUNK_SIZE + ROQ_CHUNK_HEADER_BYTES;  // 65544
constexpr int ROQ_CODEBOOK_ENTRIES = 256;

struct roqTables_t {
    uint8_t chunkBuffer[ROQ_CHUNK_BUFFER_BYTES];  // a chunk's data and the next chunk's header
    // Pixels as 4 bytes red, green, blue, 0, rows top to bottom.
    uint32_t codebook2[ROQ_CODEBOOK_ENTRIES][2 * 2];
    uint32_t codebook4[ROQ_CODEBOOK_ENTRIES][4 * 4];
    uint32_t codebook8[ROQ_CODEBOOK_ENTRIES][8 * 8];  // 4x4 entries with every pixel doubled
    int lumaTable[256];
    int blueFromU[256];
    int redFromV[256];
    int greenFromU[256];
    int greenFromV[256];
};

// Null outside InitCinematic .. ShutdownCinematic.
extern roqTables_t* roqTables;

void RoQ_BuildTables();
void RoQ_FreeTables();
// One pixel from its luma and chroma, through the tables.
uint32_t RoQ_YuvToPixel(int y, int u, int v);
// Fills the codebooks from a codebook chunk; false (codebooks unchanged)
// when the chunk is shorter than its entry counts say.
bool RoQ_DecodeCodebooks(const uint8_t* data, int size, int argument);

#endif
