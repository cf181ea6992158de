// The RoQ player's file handling and its status machine: opening,
// rewinding, the frame chosen for a time, and one decoding step per chunk.

#include "renderer/cinematic/CinematicLocal.h"

#include <cstring>

#include "baselib/core/TimeUnits.h"
#include "framework/Common.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"
#include "renderer/cinematic/RoQFormat.h"
#include "renderer/cinematic/RoQTables.h"

namespace {

constexpr int FILE_HEADER_BYTES = 8;
constexpr int FIRST_READ_BYTES = FILE_HEADER_BYTES + ROQ_CHUNK_HEADER_BYTES;
constexpr int FRAME_RATE_BYTE = 6;
constexpr int RATE_32 = 32;
constexpr float RATE_32_ACTUAL = 31.25f;
// The file header, the info chunk's header and its data.
constexpr int PLAYED_AFTER_HEADER = 24;
constexpr int ANIMATION_LENGTH_MS = 100000;
constexpr int DEFAULT_SIDE = 512;
constexpr int BYTES_PER_PIXEL = 4;

int Read16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

int Read24(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

// Bytes the chunk occupies before the next header.
int DataSize(int id, int size) {
    return id == ROQ_QUAD_HANG || id == ROQ_PACKET ? 0 : size;
}

}  // namespace

zkCinematicLocal::zkCinematicLocal()
    : file(nullptr),
      looping(false),
      status(CinStatus_EndOfFile),
      startTime(-1),
      animationLength(0),
      frameRate(0.0f),
      fileLength(0),
      playedBytes(0),
      chunkId(0),
      chunkSize(0),
      chunkArgument(0),
      motionX(0),
      motionY(0),
      frameCounter(-1),
      targetFrame(0),
      width(DEFAULT_SIDE),
      height(DEFAULT_SIDE),
      bytesPerPixel(BYTES_PER_PIXEL),
      bytesPerRow(DEFAULT_SIDE * BYTES_PER_PIXEL),
      frameBytes(0),
      frameBuffer(nullptr),
      currentImage(nullptr),
      blockList(new roqBlock_t[ROQ_BLOCK_LIST_ENTRIES]),
      blockCount(0),
      motionDx(),
      motionDy(),
      decodeNextInMemory(false),
      refused(false),
      damageReported(false) {}

zkCinematicLocal::~zkCinematicLocal() {
    Close();
    delete[] blockList;
}

void zkCinematicLocal::FreeFrameBuffer() {
    delete[] frameBuffer;
    frameBuffer = nullptr;
    frameBytes = 0;
    currentImage = nullptr;
}

void zkCinematicLocal::Close() {
    FreeFrameBuffer();
    status = CinStatus_Idle;
    if (file != nullptr) {
        fileSystem->CloseFile(file);
        file = nullptr;
    }
    fileName = "";
}

// A name without a folder is looked up under "video/".
bool zkCinematicLocal::InitFromFile(const char* path, bool loop) {
    Close();
    decodeNextInMemory = false;
    animationLength = ANIMATION_LENGTH_MS;
    if (roqTables == nullptr) {
        return false;
    }
    zkStr name = path;
    if (std::strchr(path, '/') == nullptr && std::strchr(path, '\\') == nullptr) {
        name = zkStr("video/") + path;
    }
    file = fileSystem->OpenFileRead(name.c_str());
    if (file == nullptr) {
        return false;
    }
    fileName = name;
    fileLength = file->Length();
    damageReported = false;
    looping = loop;
    width = height = DEFAULT_SIDE;
    bytesPerPixel = BYTES_PER_PIXEL;
    startTime = 0;
    currentImage = nullptr;
    uint8_t header[FIRST_READ_BYTES] = {};
    const bool complete = file->Read(header, FIRST_READ_BYTES) == FIRST_READ_BYTES;
    frameRate = header[FRAME_RATE_BYTE] == RATE_32 ? RATE_32_ACTUAL : static_cast<float>(header[FRAME_RATE_BYTE]);
    const bool isRoQ = Read16(header) == ROQ_FILE_ID;
    if (complete && isRoQ && InitFromHeader(header)) {
        status = CinStatus_Playing;
        ImageForTime(0);
        status = looping ? CinStatus_Playing : CinStatus_Idle;
        return true;
    }
    // Another kind of file is simply not a video; only a RoQ file that
    // cannot be played says why.
    if (isRoQ) {
        WarnDamaged(complete ? "its first chunk is too large" : "the file is shorter than its header");
    }
    Close();
    return false;
}

void zkCinematicLocal::WarnDamaged(const char* problem) {
    if (damageReported) {
        return;
    }
    damageReported = true;
    common->Warning("RoQ %s: %s", fileName.c_str(), problem);
}

// Takes the first chunk's header from the 16 bytes at the start of the
// file; false when that chunk would not fit the chunk buffer.
bool zkCinematicLocal::InitFromHeader(const uint8_t* header) {
    refused = false;
    playedBytes = PLAYED_AFTER_HEADER;
    frameCounter = -1;
    TakeChunkHeader(header + FILE_HEADER_BYTES);
    return chunkSize <= ROQ_MAX_CHUNK_SIZE;
}

void zkCinematicLocal::TakeChunkHeader(const uint8_t* header) {
    chunkId = Read16(header);
    chunkSize = Read24(header + 2);
    chunkArgument = Read16(header + 6);
    motionX = static_cast<int8_t>(chunkArgument >> 8);
    motionY = static_cast<int8_t>(chunkArgument & 0xFF);
}

void zkCinematicLocal::RestartFile() {
    uint8_t header[FIRST_READ_BYTES] = {};
    file->Seek(0, FS_SEEK_SET);
    const bool complete = file->Read(header, FIRST_READ_BYTES) == FIRST_READ_BYTES;
    status = complete && InitFromHeader(header) ? CinStatus_Looped : CinStatus_EndOfFile;
}

int zkCinematicLocal::AnimationLength() {
    return animationLength;
}

void zkCinematicLocal::ResetTime(int) {
    startTime = R_PrimaryViewTimeMs();
    status = CinStatus_Playing;
}

void zkCinematicLocal::DecodeUntilImage() {
    while (currentImage == nullptr && status == CinStatus_Playing) {
        DecodeNextChunk();
    }
}

cinematicFrame_t zkCinematicLocal::ImageForTime(int milliseconds) {
    const int t = milliseconds < 0 ? 0 : milliseconds;
    // Without a file (never opened, or the open failed) there is nothing to
    // decode, whatever the status says.
    if (status == CinStatus_Idle || status == CinStatus_EndOfFile || file == nullptr || roqTables == nullptr) {
        return {};
    }
    if (currentImage == nullptr || startTime == -1) {
        if (startTime == -1) {
            RestartFile();
        }
        startTime = t;
    }
    const float elapsed = static_cast<float>(static_cast<int64_t>(t) - startTime);
    targetFrame = static_cast<int>(elapsed * frameRate / MS_PER_SECOND);
    targetFrame = targetFrame < 0 ? 0 : targetFrame;
    if (targetFrame < frameCounter) {
        RestartFile();
        currentImage = nullptr;
        status = status == CinStatus_Looped ? CinStatus_Playing : status;
        DecodeUntilImage();
    } else if (currentImage == nullptr) {
        DecodeUntilImage();
    } else {
        while (targetFrame != frameCounter && status == CinStatus_Playing) {
            DecodeNextChunk();
        }
    }
    if (status == CinStatus_Looped) {
        status = CinStatus_Playing;
        DecodeUntilImage();
        startTime = t;
    }
    if (status == CinStatus_EndOfFile) {
        if (looping) {
            RestartFile();
            currentImage = nullptr;
            status = status == CinStatus_Looped ? CinStatus_Playing : status;
            DecodeUntilImage();
            startTime = t;
        } else {
            status = CinStatus_Idle;
        }
    }
    return {width, height, currentImage, status};
}

void zkCinematicLocal::EndOfData() {
    if (looping) {
        RestartFile();
    } else {
        status = CinStatus_EndOfFile;
    }
}

// One step: the current chunk is read (with the header after it) and
// handled. Every chunk handled from the buffer lies within the bytes just
// read; what the file did not deliver reads as zeros.
void zkCinematicLocal::DecodeNextChunk() {
    // A failed rewind leaves the bad header behind, and a refused chunk
    // stays refused; "ResetTime" may still ask to play on.
    if (chunkSize > ROQ_MAX_CHUNK_SIZE || refused) {
        status = CinStatus_EndOfFile;
        return;
    }
    uint8_t* buffer = roqTables->chunkBuffer;
    const int readSize = chunkSize + ROQ_CHUNK_HEADER_BYTES;
    int got = file->Read(buffer, readSize);
    got = got < 0 ? 0 : got;
    // Only the last chunk may miss the header of a next one.
    if (got < chunkSize) {
        WarnDamaged("the file is cut short");
    }
    std::memset(buffer + got, 0, static_cast<size_t>(readSize - got));
    if (playedBytes >= fileLength) {
        EndOfData();
        return;
    }
    int at = 0;
    while (true) {
        if (!HandleChunk(buffer + at)) {
            Refuse();
            return;
        }
        if (playedBytes >= fileLength) {
            EndOfData();
            return;
        }
        at += DataSize(chunkId, chunkSize);
        TakeChunkHeader(buffer + at);
        if (chunkSize > ROQ_MAX_CHUNK_SIZE || chunkId == ROQ_FILE_ID) {
            common->DeveloperPrintf("roq_size>65536||roq_id==0x1084\n");
            WarnDamaged(chunkSize > ROQ_MAX_CHUNK_SIZE ? "a chunk is larger than the chunk buffer"
                                                       : "a file header inside the data ends playback");
            status = CinStatus_EndOfFile;
            if (looping) {
                RestartFile();
            }
            return;
        }
        if (!decodeNextInMemory || status == CinStatus_EndOfFile) {
            break;
        }
        decodeNextInMemory = false;
        at += ROQ_CHUNK_HEADER_BYTES;
        if (at + DataSize(chunkId, chunkSize) + ROQ_CHUNK_HEADER_BYTES > readSize) {
            Refuse();
            return;
        }
    }
    playedBytes += chunkSize + ROQ_CHUNK_HEADER_BYTES;
}

// A malformed chunk ends playback like an oversized one: a looping video
// starts again, and nothing plays past the chunk until the file is rewound.
void zkCinematicLocal::Refuse() {
    WarnDamaged("a malformed chunk stops playback");
    refused = true;
    status = CinStatus_EndOfFile;
    if (looping) {
        RestartFile();
    }
}

// False when the chunk is malformed: a picture that is not whole
// macroblocks or needs too many blocks, a codebook or frame that reads past
// its data, a frame without an info chunk, or motion from outside the picture.
bool zkCinematicLocal::HandleChunk(const uint8_t* data) {
    switch (chunkId) {
        case ROQ_INFO:
            // Only the first info chunk sets the picture up; every info chunk
            // starts the frame count again (unless it stands at 1).
            if (frameCounter == -1 && (chunkSize < 4 || !SetupQuadTree(data))) {
                return false;
            }
            if (frameCounter != 1) {
                frameCounter = 0;
            }
            return true;
        case ROQ_CODEBOOK:
            return RoQ_DecodeCodebooks(data, chunkSize, chunkArgument);
        case ROQ_QUAD_VQ:
            return DecodeQuadFrame(data, chunkSize);
        case ROQ_QUAD_JPEG:
            if (frameCounter == 0 && frameBuffer != nullptr) {
                std::memcpy(frameBuffer + frameBytes, frameBuffer, static_cast<size_t>(frameBytes));
                frameCounter++;
            }
            return true;
        case ROQ_QUAD_HANG:
        case ROQ_SOUND_MONO:
        case ROQ_SOUND_STEREO:
            return true;
        case ROQ_PACKET:
            decodeNextInMemory = chunkArgument != 0;
            return true;
        default:
            WarnDamaged("an unknown chunk ends playback");
            status = CinStatus_EndOfFile;
            return true;
    }
}
