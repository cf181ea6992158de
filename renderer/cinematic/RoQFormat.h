#ifndef RENDERER_CINEMATIC_ROQFORMAT_H
#define RENDERER_CINEMATIC_ROQFORMAT_H

// The RoQ file's layout: after an eight-byte file header, chunks of a
// little-endian id, size and argument, then the data. The cinematic plays
// the file; the sound system reads its audio chunks as a sample.

constexpr int ROQ_FILE_ID = 0x1084;
constexpr int ROQ_INFO = 0x1001;
constexpr int ROQ_CODEBOOK = 0x1002;
constexpr int ROQ_QUAD_VQ = 0x1011;
constexpr int ROQ_QUAD_JPEG = 0x1012;
constexpr int ROQ_QUAD_HANG = 0x1013;  // carries no data
constexpr int ROQ_SOUND_MONO = 0x1020;
constexpr int ROQ_SOUND_STEREO = 0x1021;
constexpr int ROQ_PACKET = 0x1030;  // a non-zero argument: the next chunk is in the buffer already

constexpr int ROQ_MAX_CHUNK_SIZE = 65536;
constexpr int ROQ_CHUNK_HEADER_BYTES = 8;

#endif
