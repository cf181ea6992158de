#ifndef RENDERER_CINEMATIC_CINEMATICLOCAL_H
#define RENDERER_CINEMATIC_CINEMATICLOCAL_H

// The RoQ player. A RoQ file is an 8-byte header and a sequence of chunks
// (8-byte header, then data): an info chunk with the picture size,
// codebook chunks and vector-quantised frames that copy codebook entries or
// blocks of the previous frame. The player reads one chunk (and the next
// chunk's header) per decoding step into the shared buffer and decodes
// frames into two alternating frame buffers, each frame referring to the
// other. Everything read from the file is untrusted: sizes, picture sides
// and motion vectors are checked before they are used.

#include <cstdint>

#include "baselib/text/Str.h"
#include "renderer/cinematic/Cinematic.h"

class zkFile;
class roqReader_t;

constexpr int ROQ_BLOCK_LIST_ENTRIES = 32768;

// Top-left pixel of an 8x8 or 4x4 block of the picture.
struct roqBlock_t {
    uint16_t x;
    uint16_t y;
};

class zkCinematicLocal : public zkCinematic {
public:
    zkCinematicLocal();
    ~zkCinematicLocal() override;

    bool InitFromFile(const char* path, bool looping) override;
    int AnimationLength() override;
    cinematicFrame_t ImageForTime(int milliseconds) override;
    void Close() override;
    void ResetTime(int time) override;

    int GetStatus() const { return status; }
    int GetFrameCounter() const { return frameCounter; }
    float GetFrameRate() const { return frameRate; }
    const char* GetFileName() const { return fileName.c_str(); }

private:
    bool InitFromHeader(const uint8_t* header);
    void RestartFile();
    void DecodeNextChunk();
    void DecodeUntilImage();
    void EndOfData();
    bool HandleChunk(const uint8_t* data);
    void Refuse();
    // One warning per opened file: a looping video would repeat it each round.
    void WarnDamaged(const char* problem);
    void TakeChunkHeader(const uint8_t* header);
    bool SetupQuadTree(const uint8_t* data);
    void AddBlock(int x, int y);
    void PrepareMotionTable();
    bool DecodeQuadFrame(const uint8_t* data, int size);
    bool DecodeSplitBlock(roqReader_t& reader, uint8_t* frame, const uint8_t* reference, int entry) const;
    bool CopyMotionBlock(uint8_t* frame, const uint8_t* reference, roqBlock_t block, int size, int motion) const;
    void PutCodebookBlock(uint8_t* frame, roqBlock_t block, const uint32_t* pixels, int size) const;
    void FreeFrameBuffer();

    zkStr fileName;
    zkFile* file;
    bool looping;
    int status;
    int startTime;        // milliseconds, -1 unset
    int animationLength;  // milliseconds
    float frameRate;
    int fileLength;
    int playedBytes;
    int chunkId;
    int chunkSize;
    int chunkArgument;
    int motionX;  // the argument's signed high byte
    int motionY;  // the argument's signed low byte
    int frameCounter;  // -1 before the first info chunk
    int targetFrame;
    int width, height;
    int bytesPerPixel;
    int bytesPerRow;
    int frameBytes;
    uint8_t* frameBuffer;  // two frames, one after the other
    const uint8_t* currentImage;
    // Each 8x8 block followed by its four 4x4 blocks; the same positions
    // serve both frames.
    roqBlock_t* blockList;
    int blockCount;
    // Displacement of the source block, in pixels and rows, per motion byte.
    int motionDx[256];
    int motionDy[256];
    bool decodeNextInMemory;
    bool refused;  // a malformed chunk was met since the last rewind
    bool damageReported;  // the file's damage has been reported since it was opened
};

#endif
