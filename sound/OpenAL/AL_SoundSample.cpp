/*
 * Loads a sound by name, brings it to 16-bit PCM and uploads it into an OpenAL buffer.
 * LoadSampleData tries candidate paths, and for each one several formats, until a loader fills
 * waveFormat, the frame counts and dataBlocks. CreateOpenALBuffer then decodes ADPCM where needed
 * and hands over the first block. If nothing loads, MakeDefault supplies a generated tone, so a
 * missing file still leaves a playable sample. FreeData resets this shared state before each load,
 * and LengthMs and EnvelopeAt read it afterwards.
 */
#include "sound/OpenAL/AL_SoundSample.h"

#include <AL/al.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "sound/OpenAL/AL_Efx.h"
#include "sound/OpenAL/AL_SoundHardware.h"
#include "sound/SampleDecoders.h"
#include "sound/SoundCVars.h"
#include "sound/SoundSystemLocal.h"

namespace {

constexpr const char* SAMPLE_UNIT = "sound/OpenAL/AL_SoundSample";
constexpr int ENVELOPE_VALUES_PER_SECOND = 60;
constexpr float ENVELOPE_MAX = 255.0f;
// LengthMs divides by rate / 100, which is 0 for any smaller rate.
constexpr int MIN_RATE_FOR_LENGTH = 100;
constexpr ALenum AL_INVALID_NAME_ERROR = 0xA001;
constexpr const char* DEFAULT_PREFIX = "_default";
// The number of characters in DEFAULT_PREFIX; the two must change together.
constexpr int DEFAULT_PREFIX_LENGTH = 8;
constexpr uint32_t DATA_CHUNK_ID = ChunkId("data");
constexpr uint32_t SEEK_CHUNK_ID = ChunkId("seek");

bool IsPlayableChannelCount(int channels) {
    // UploadBuffer knows just a mono and a stereo format.
    return channels == 1 || channels == 2;
}

// OpenAL takes the rate as a signed int and refuses 0: a file's rate outside
// that range would fail the upload and abort the load instead of defaulting.
bool IsPlayableRate(int64_t rate) {
    return rate >= 1 && rate <= INT32_MAX;
}

// Reads a whole file through the file system; false when missing, empty or short.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, int64_t& timestamp) {
    zkFile* file = zkLib::fileSystem->OpenFileRead(path);
    if (file == nullptr) {
        return false;
    }
    const int length = file->Length();
    bool complete = false;
    if (length > 0) {
        bytes.resize(static_cast<size_t>(length));
        complete = file->Read(bytes.data(), length) == length;
        timestamp = file->Timestamp();
    }
    // Reached after a short read or an empty file too, so an opened file is closed on every path.
    zkLib::fileSystem->CloseFile(file);
    return complete;
}

bool ReadBig32(zkFile* file, uint32_t& value) {
    uint8_t bytes[4];
    if (file->Read(bytes, 4) != 4) {
        return false;
    }
    // The most significant byte comes first, whatever the machine's own order: 00 00 01 02 reads
    // as 258. The casts keep the shift by 24 out of signed arithmetic.
    value = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
            (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    return true;
}

bool ReadBytes(zkFile* file, std::vector<uint8_t>& out, uint32_t count) {
    // The count comes from the file, so it is compared with the bytes left before any memory is
    // taken for it. Passing the test also means that it fits the int given to Read.
    const int64_t remaining = static_cast<int64_t>(file->Length()) - file->Tell();
    if (count > remaining) {
        return false;
    }
    out.resize(count);
    return count == 0 || file->Read(out.data(), static_cast<int>(count)) == static_cast<int>(count);
}

// The path with its extension replaced, as the envelope and format searches build it.
zkStr WithExtension(const char* path, const char* extension) {
    zkStr replaced = path;
    replaced.ReplaceExtension(extension);
    return replaced;
}

}  // namespace

zkSoundSample_OpenAL::~zkSoundSample_OpenAL() {
    // Also silences channels that still play this sample.
    FreeData();
}

int zkSoundSample_OpenAL::LengthMs() const {
    const int rate = static_cast<int>(waveFormat.sampleRate);
    if (rate < MIN_RATE_FOR_LENGTH) {
        return 0;
    }
    // At 44100 Hz, 88200 frames give 882000 / 441 = 2000 ms. The product is taken in 64 bits,
    // because ten times a large frame count does not fit an int.
    return static_cast<int>(static_cast<int64_t>(sampleFrames) * 10 / (rate / 100));
}

void zkSoundSample_OpenAL::LoadSampleData() {
    FreeData();
    // Compares just the first eight characters and ignores case, so any name that begins with the
    // prefix gets the tone. With s_noSound set no file is opened at all.
    if (strncasecmp(name.c_str(), DEFAULT_PREFIX, DEFAULT_PREFIX_LENGTH) == 0 || s_noSound.GetBool()) {
        MakeDefault();
        return;
    }
    std::vector<zkStr> candidates;
    const char* language = sys_lang.GetString();
    // A voice line is looked for in the language's folders first. For "sound/vo/a.wav" and
    // "french" the order is "sound/vo_french/a.wav", "sound/vo/french/a.wav" and then the name
    // itself.
    if (zkStr::FindText(name.c_str(), "/vo/", true, 0) >= 0 && language[0] != '\0') {
        for (const char* pattern : {"/vo_%s/", "/vo/%s/"}) {
            zkStr folder;
            zkStr::FormatTo(folder, pattern, language);
            zkStr candidate = name;
            candidate.ReplaceAll("/vo/", folder.c_str());
            // When the replacement changes nothing, both patterns yield the same path, and it is
            // kept once.
            if (candidates.empty() || candidate != candidates.back()) {
                candidates.push_back(candidate);
            }
        }
    }
    candidates.push_back(name);
    for (const zkStr& candidate : candidates) {
        if (TryCandidate(candidate)) {
            // Set here for every format, so the flag stored in a preconverted file does not decide
            // it.
            hasData = true;
            CreateOpenALBuffer();
            return;
        }
    }
    // A refused file may have left the tone already, but a missing one leaves nothing, so the tone
    // is made here in either case.
    MakeDefault();
}

bool zkSoundSample_OpenAL::TryCandidate(const zkStr& candidate) {
    zkStr extension;
    candidate.GetFileExtension(extension);
    static const char* const roqOrder[] = {"roq", "ogg", "zkwav", "wav"};
    static const char* const otherOrder[] = {"ogg", "zkwav", "wav", "roq"};
    // The extension in the name only decides whether RoQ is tried first or last. A sound named
    // "a.wav" is therefore taken from "a.ogg" when that file loads.
    const char* const* order = zkStr::CompareNoCase(extension.c_str(), "roq") == 0 ? roqOrder : otherOrder;
    for (int i = 0; i < 4; i++) {
        if (TryFormat(candidate, order[i])) {
            return true;
        }
    }
    return false;
}

bool zkSoundSample_OpenAL::TryFormat(const zkStr& candidate, const char* extension) {
    if (std::strcmp(extension, "zkwav") == 0) {
        // Preconverted files live in a tree of their own: "sound/a.wav" is looked up as
        // "generated/sound/a.zkwav".
        zkStr generated = "generated/";
        generated += candidate;
        generated.ReplaceExtension("zkwav");
        return LoadPreconverted(generated.c_str());
    }
    const zkStr path = WithExtension(candidate.c_str(), extension);
    if (std::strcmp(extension, "ogg") == 0) {
        return LoadOgg(path.c_str());
    }
    if (std::strcmp(extension, "wav") == 0) {
        return LoadWav(path.c_str());
    }
    return LoadRoQ(path.c_str());
}

// Describes interleaved 16-bit samples and stores them as the one data block. 88200 stereo samples
// at 44100 Hz give a blockAlign of 4, 44100 frames and 176400 bytes. The channel count must not be
// 0, as it divides the sample count. The envelope, fileTime and hasData are left to the caller.
void zkSoundSample_OpenAL::SetPcm(int channels, int rate, std::vector<int16_t>&& samples) {
    std::memset(&waveFormat, 0, sizeof(waveFormat));
    waveFormat.formatTag = WAVE_FORMAT_TAG_PCM;
    waveFormat.channels = static_cast<uint16_t>(channels);
    waveFormat.sampleRate = static_cast<uint32_t>(rate);
    waveFormat.bitsPerSample = 16;
    waveFormat.blockAlign = static_cast<uint16_t>(channels * 2);
    waveFormat.avgBytesPerSec = waveFormat.blockAlign * waveFormat.sampleRate;
    firstFrame = 0;
    sampleFrames = static_cast<int>(samples.size() / static_cast<size_t>(channels));
    dataBytes = static_cast<int>(samples.size() * 2);
    sampleBuffer_t buffer;
    buffer.data.resize(samples.size() * 2);
    if (!samples.empty()) {
        std::memcpy(buffer.data.data(), samples.data(), buffer.data.size());
    }
    buffer.cumulativeFrames = static_cast<uint32_t>(sampleFrames);
    dataBlocks.clear();
    dataBlocks.push_back(std::move(buffer));
}

bool zkSoundSample_OpenAL::LoadOgg(const char* path) {
    std::vector<uint8_t> bytes;
    int64_t timestamp = FILE_NOT_FOUND_TIMESTAMP;
    // A missing file returns before anything in the sample changes.
    if (!ReadWholeFile(path, bytes, timestamp)) {
        return false;
    }
    fileTime = timestamp;
    LoadEnvelope(WithExtension(path, "amp").c_str());
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
    const oggResult_t result = DecodeOggVorbis(bytes.data(), bytes.size(), MAX_SAMPLE_BYTES, samples, channels, rate);
    if (result == oggResult_t::TOO_LARGE) {
        common->Warning("LoadOgg( %s ) : decodes to more than %lld bytes", path,
                        static_cast<long long>(MAX_SAMPLE_BYTES));
        // Returning false after making the tone lets TryCandidate go on: a later format may still
        // replace the tone, and if none loads the sample stays playable.
        MakeDefault();
        return false;
    }
    if (result != oggResult_t::DECODED) {
        common->Warning("LoadOgg( %s ) : failed to decode Ogg Vorbis", path);
        MakeDefault();
        return false;
    }
    if (!IsPlayableChannelCount(channels)) {
        common->Warning("LoadOgg( %s ) : unsupported channel count %d", path, channels);
        MakeDefault();
        return false;
    }
    if (!IsPlayableRate(rate)) {
        common->Warning("LoadOgg( %s ) : invalid sample rate %u", path, static_cast<unsigned>(rate));
        MakeDefault();
        return false;
    }
    fileTime = timestamp;
    // SetPcm does not touch the envelope, so the one loaded above stays with the new samples.
    SetPcm(channels, rate, std::move(samples));
    return true;
}

bool zkSoundSample_OpenAL::RefuseWav(const char* path, const char* reason) {
    common->Warning("LoadWav( %s ) : %s", path, reason);
    // Replaces whatever was read so far, waveFormat included, with the tone. The fixed false lets
    // callers return this call directly.
    MakeDefault();
    return false;
}

bool zkSoundSample_OpenAL::LoadWav(const char* path) {
    zkWavReader reader;
    if (!reader.OpenWav(path)) {
        return false;
    }
    LoadEnvelope(WithExtension(path, "amp").c_str());
    if (const char* error = reader.ReadFormat(waveFormat)) {
        return RefuseWav(path, error);
    }
    // Kept in a local until the data are in, since a refusal resets fileTime.
    const int64_t timestamp = reader.File()->Timestamp();
    if (!LoadWavData(reader, path)) {
        return false;
    }
    fileTime = timestamp;
    // LoadWavData has by now accepted this tag as plain 16-bit data with matching alignment, so it
    // can be relabelled. CreateOpenALBuffer raises an error for the extensible tag.
    if (waveFormat.formatTag == WAVE_FORMAT_TAG_EXTENSIBLE) {
        waveFormat.formatTag = WAVE_FORMAT_TAG_PCM;
    }
    return true;
}

bool zkSoundSample_OpenAL::LoadWavData(zkWavReader& reader, const char* path) {
    const waveFormat_t format = waveFormat;
    if (!IsPlayableChannelCount(format.channels)) {
        return RefuseWav(path, "Unsupported number of channels");
    }
    if (!IsPlayableRate(format.sampleRate)) {
        return RefuseWav(path, "Invalid sample rate");
    }
    if (format.formatTag == WAVE_FORMAT_TAG_XMA2) {
        return LoadXma2Blocks(reader, path);
    }
    // These checks come before the division by blockAlign below. For 16-bit data it can only be 2
    // or 4 after them.
    if (format.formatTag == WAVE_FORMAT_TAG_ADPCM) {
        if (const char* error = CheckAdpcmFormat(format)) {
            return RefuseWav(path, error);
        }
    } else if (format.bitsPerSample != 16) {
        return RefuseWav(path, "Not a 16 bit PCM wav file");
    } else if (format.blockAlign != format.channels * 2) {
        return RefuseWav(path, "Block alignment does not match the channel count");
    }
    const int chunkBytes = reader.FindChunk(DATA_CHUNK_ID);
    const int blocks = chunkBytes / format.blockAlign;
    // Frames are counted in whole blocks. A PCM chunk of 2050 bytes with a blockAlign of 4 gives
    // 512 frames and keeps 2048 bytes. An ADPCM chunk of 3000 bytes with 1024-byte blocks of 1012
    // samples gives 2 blocks, so 2024 frames, but keeps 3000 bytes.
    const int framesPerBlock =
        format.formatTag == WAVE_FORMAT_TAG_ADPCM ? WaveFormatU16(format, ADPCM_SAMPLES_PER_BLOCK_OFFSET) : 1;
    sampleBuffer_t buffer;
    // PCM keeps whole frames only; ADPCM keeps its bytes, a partial block is dropped when decoding.
    const int kept = format.formatTag == WAVE_FORMAT_TAG_ADPCM ? chunkBytes : blocks * format.blockAlign;
    buffer.data.resize(static_cast<size_t>(kept));
    if (kept > 0 && reader.File()->Read(buffer.data.data(), kept) != kept) {
        return RefuseWav(path, "Data chunk shorter than its size");
    }
    dataBytes = kept;
    sampleFrames = blocks * framesPerBlock;
    firstFrame = 0;
    buffer.cumulativeFrames = static_cast<uint32_t>(sampleFrames);
    dataBlocks.clear();
    dataBlocks.push_back(std::move(buffer));
    return true;
}

// Cuts the data chunk into its blocks, gives each block its end position from the seek table, then
// trims the list to the play range. The blocks stay encoded, and the sample's fields are written
// only after the last check.
bool zkSoundSample_OpenAL::LoadXma2Blocks(zkWavReader& reader, const char* path) {
    const int blockCount = WaveFormatU16(waveFormat, XMA2_BLOCK_COUNT_OFFSET);
    const int64_t bytesPerBlock = WaveFormatU32(waveFormat, XMA2_BYTES_PER_BLOCK_OFFSET);
    // Refused before blocks.back() is used, which needs at least one element.
    if (blockCount == 0) {
        return RefuseWav(path, "No data blocks in file");
    }
    const int chunkBytes = reader.FindChunk(DATA_CHUNK_ID);
    // The last block holds whatever the chunk has left, so only the blocks
    // before it must fit.
    if (bytesPerBlock == 0 || bytesPerBlock * (blockCount - 1) > chunkBytes) {
        return RefuseWav(path, "Data blocks larger than the data chunk");
    }
    std::vector<sampleBuffer_t> blocks(static_cast<size_t>(blockCount));
    int64_t remaining = chunkBytes;
    for (sampleBuffer_t& block : blocks) {
        // With a chunk of 5000 bytes, 2048 bytes per block and 3 blocks, the sizes are 2048, 2048
        // and 904.
        const int64_t size = &block == &blocks.back() ? remaining : bytesPerBlock;
        block.data.resize(static_cast<size_t>(size));
        if (size > 0 && reader.File()->Read(block.data.data(), static_cast<int>(size)) != size) {
            return RefuseWav(path, "Data chunk shorter than its size");
        }
        remaining -= size;
    }
    // The table holds one 4-byte value per block, so any other size means that it does not belong
    // to these blocks.
    if (reader.FindChunk(SEEK_CHUNK_ID) != 4 * blockCount) {
        return RefuseWav(path, "Wrong number of entries in seek table");
    }
    for (sampleBuffer_t& block : blocks) {
        uint32_t frames = 0;
        if (!ReadBig32(reader.File(), frames)) {
            return RefuseWav(path, "Wrong number of entries in seek table");
        }
        block.cumulativeFrames = frames;
    }
    const int64_t playBegin = WaveFormatU32(waveFormat, XMA2_PLAY_BEGIN_OFFSET);
    const int64_t playLength = WaveFormatU32(waveFormat, XMA2_PLAY_LENGTH_OFFSET);
    // Frame positions are ints everywhere after the load.
    if (playBegin > INT32_MAX || playLength > INT32_MAX || blocks.back().cumulativeFrames > INT32_MAX) {
        return RefuseWav(path, "Play range past the largest frame count");
    }
    firstFrame = static_cast<int>(playBegin);
    sampleFrames = static_cast<int>(playLength);
    // Summed in 64 bits, because two values that each fit an int can add up to more than one
    // holds.
    const int64_t end = playBegin + playLength;
    // If the blocks end before the play range does, the length shrinks to what they hold.
    // Otherwise the first block that ends past the range is cut and the later ones go: ends of
    // 1000, 2000 and 3000 with a range ending at 1500 become 1000 and 1500.
    if (blocks.back().cumulativeFrames < end) {
        sampleFrames = static_cast<int>(blocks.back().cumulativeFrames) - firstFrame;
    } else {
        for (size_t i = 0; i < blocks.size(); i++) {
            if (blocks[i].cumulativeFrames > end) {
                blocks[i].cumulativeFrames = static_cast<uint32_t>(end);
                blocks.resize(i + 1);
                break;
            }
        }
    }
    dataBytes = chunkBytes;
    dataBlocks = std::move(blocks);
    return true;
}

bool zkSoundSample_OpenAL::LoadRoQ(const char* path) {
    std::vector<uint8_t> bytes;
    int64_t timestamp = FILE_NOT_FOUND_TIMESTAMP;
    if (!ReadWholeFile(path, bytes, timestamp)) {
        return false;
    }
    std::vector<int16_t> samples;
    int channels = 0;
    const roqAudioResult_t result = DecodeRoQAudio(bytes.data(), bytes.size(), samples, channels);
    // Data that are not RoQ leave before fileTime and the envelope are touched.
    if (result == roqAudioResult_t::NOT_ROQ) {
        return false;
    }
    fileTime = timestamp;
    LoadEnvelope(WithExtension(path, "amp").c_str());
    if (result == roqAudioResult_t::MIXED) {
        common->Warning("LoadRoQ( %s ) : mixed mono/stereo RoQ audio chunks", path);
        return false;
    }
    if (result == roqAudioResult_t::NO_AUDIO) {
        return false;
    }
    // The decoder reports channels but no rate, so the rate is the constant one for RoQ audio.
    SetPcm(channels, ROQ_AUDIO_RATE, std::move(samples));
    return true;
}

bool zkSoundSample_OpenAL::LoadPreconverted(const char* path) {
    zkFile* file = zkLib::fileSystem->OpenFileRead(path);
    if (file == nullptr) {
        return false;
    }
    // ReadPreconverted can give up at many points, so opening and closing stay here, around the
    // single call.
    const bool read = file->Length() > 0 && ReadPreconverted(file);
    zkLib::fileSystem->CloseFile(file);
    return read;
}

// Reads everything into locals and changes the sample only after the last check. A refused file
// thus leaves the sample as it was, including a tone left by an earlier format.
bool zkSoundSample_OpenAL::ReadPreconverted(zkFile* file) {
    uint32_t version = 0;
    uint32_t timeHigh = 0;
    uint32_t timeLow = 0;
    uint8_t dataFlag = 0;
    uint32_t first = 0;
    uint32_t frames = 0;
    waveFormat_t format = {};
    if (!ReadBig32(file, version) || !ReadBig32(file, timeHigh) || !ReadBig32(file, timeLow) ||
        file->Read(&dataFlag, 1) != 1 || !ReadBig32(file, first) || !ReadBig32(file, frames) ||
        !zkWavReader::ReadFormatFrom(format, file)) {
        return false;
    }
    std::vector<uint8_t> envelopeBytes;
    uint32_t envelopeCount = 0;
    uint32_t totalBytes = 0;
    uint32_t bufferCount = 0;
    if (!ReadBig32(file, envelopeCount) || !ReadBytes(file, envelopeBytes, envelopeCount) ||
        !ReadBig32(file, totalBytes) || !ReadBig32(file, bufferCount)) {
        return false;
    }
    // Every count is checked against the bytes left and against the others,
    // so a damaged file is refused instead of uploading what it does not hold.
    const int64_t remaining = static_cast<int64_t>(file->Length()) - file->Tell();
    // Each buffer starts with two 32-bit values, its frame count and its size, hence the 8 bytes.
    // Just one buffer starting at frame 0 is accepted, since a single block is uploaded.
    if (bufferCount != 1 || bufferCount * 8ll > remaining || first != 0 || frames > INT32_MAX ||
        totalBytes > INT32_MAX || !IsPlayableChannelCount(format.channels) || !IsPlayableRate(format.sampleRate)) {
        return false;
    }
    if (format.formatTag == WAVE_FORMAT_TAG_EXTENSIBLE) {
        format.formatTag = WAVE_FORMAT_TAG_PCM;
    }
    // The number of frames that the bytes can really supply. 4000 bytes of 16-bit stereo hold 1000
    // frames, so a header may claim 1000 or fewer but not 1001.
    int64_t framesHeld = 0;
    if (format.formatTag == WAVE_FORMAT_TAG_ADPCM) {
        if (CheckAdpcmFormat(format) != nullptr) {
            return false;
        }
        framesHeld = static_cast<int64_t>(totalBytes / format.blockAlign) *
                     WaveFormatU16(format, ADPCM_SAMPLES_PER_BLOCK_OFFSET);
    } else if (format.formatTag == WAVE_FORMAT_TAG_PCM && format.bitsPerSample == 16 &&
               format.blockAlign == format.channels * 2 && totalBytes % format.blockAlign == 0) {
        // OpenAL takes PCM in whole frames only.
        framesHeld = totalBytes / format.blockAlign;
    } else {
        return false;
    }
    sampleBuffer_t buffer;
    uint32_t size = 0;
    // The buffer's own size and frame count must repeat the totals read earlier; the data are read
    // last, once these agree.
    if (!ReadBig32(file, buffer.cumulativeFrames) || !ReadBig32(file, size) || size != totalBytes ||
        buffer.cumulativeFrames != frames || frames > framesHeld || !ReadBytes(file, buffer.data, size)) {
        return false;
    }
    // Must come before the assignments below, because it clears the same fields. It also leaves
    // dataBlocks empty for the push_back.
    FreeData();
    // Joins the two halves of the time stored in the header; the generated file's own timestamp is
    // not used.
    fileTime = (static_cast<int64_t>(timeHigh) << 32) | timeLow;
    hasData = dataFlag != 0;
    firstFrame = 0;
    sampleFrames = static_cast<int>(frames);
    waveFormat = format;
    envelope = std::move(envelopeBytes);
    dataBytes = static_cast<int>(totalBytes);
    dataBlocks.push_back(std::move(buffer));
    return true;
}

bool zkSoundSample_OpenAL::LoadEnvelope(const char* path) {
    // Cleared first, so a sound without an envelope file does not keep the values of an earlier
    // one. The loaders ignore the result, since the envelope is optional.
    envelope.clear();
    std::vector<uint8_t> bytes;
    int64_t timestamp = 0;
    if (!ReadWholeFile(path, bytes, timestamp)) {
        return false;
    }
    envelope = std::move(bytes);
    return true;
}

void zkSoundSample_OpenAL::MakeDefault() {
    // Comes first because it wipes the fields set below.
    FreeData();
    hasData = true;
    fileTime = FILE_NOT_FOUND_TIMESTAMP;
    std::vector<int16_t> tone;
    MakeDefaultTone(tone);
    SetPcm(1, DEFAULT_TONE_RATE, std::move(tone));
    // Uploads by itself, because LoadSampleData returns after MakeDefault without reaching
    // CreateOpenALBuffer.
    UploadBuffer("zkSoundSample_OpenAL::MakeDefault: error generating OpenAL hardware buffer",
                 "zkSoundSample_OpenAL::MakeDefault: error loading data into OpenAL hardware buffer");
}

void zkSoundSample_OpenAL::CreateOpenALBuffer() {
    // An XMA2 file can pass LoadWav, but its blocks are still encoded and cannot be uploaded as
    // 16-bit samples.
    if (waveFormat.formatTag == WAVE_FORMAT_TAG_XMA2) {
        common->Error("zkSoundSample_OpenAL::CreateOpenALBuffer: could not decode XMA2 '%s' to 16 bit format",
                      name.c_str());
    }
    if (waveFormat.formatTag == WAVE_FORMAT_TAG_EXTENSIBLE) {
        common->Error(
            "zkSoundSample_OpenAL::CreateOpenALBuffer: could not decode extensible WAV format '%s' to 16 bit format",
            name.c_str());
    }
    if (waveFormat.formatTag == WAVE_FORMAT_TAG_ADPCM && !dataBlocks.empty()) {
        std::vector<int16_t> decoded;
        // Refers into dataBlocks, which SetPcm rebuilds, so it must not be read after that call.
        const std::vector<uint8_t>& encoded = dataBlocks[0].data;
        DecodeAdpcm(waveFormat, encoded.data(), encoded.size(), decoded);
        // SetPcm counts frames from the decoded samples. The loaded count is put back afterwards,
        // since a preconverted file may declare fewer frames than its blocks decode to.
        const uint32_t frames = dataBlocks[0].cumulativeFrames;
        SetPcm(waveFormat.channels, static_cast<int>(waveFormat.sampleRate), std::move(decoded));
        dataBlocks[0].cumulativeFrames = frames;
    }
    UploadBuffer("zkSoundSample_OpenAL::CreateOpenALBuffer: error generating OpenAL hardware buffer",
                 "zkSoundSample_OpenAL::CreateOpenALBuffer: error loading data into OpenAL hardware buffer");
}

void zkSoundSample_OpenAL::UploadBuffer(const char* generateError, const char* loadError) {
    // Without an open device there is nothing to upload into; the data stay
    // and a voice started later finds no buffer and stays silent.
    zkSoundHardware_OpenAL* hardware = SoundHardware();
    if (hardware == nullptr || !hardware->IsContextCurrent() || dataBlocks.empty()) {
        return;
    }
    // A format tried before may have left the tone in a buffer of its own.
    DeleteOpenALBuffer();
    // Clears an error left by other code, which would otherwise be taken for a failure of
    // alGenBuffers.
    CheckALError(SAMPLE_UNIT, __LINE__);
    alGenBuffers(1, &alBufferName);
    if (CheckALError(SAMPLE_UNIT, __LINE__)) {
        alBufferName = 0;
        common->Error("%s", generateError);
    }
    if (alIsBuffer(alBufferName) != AL_TRUE) {
        return;
    }
    const std::vector<uint8_t>& data = dataBlocks[0].data;
    // The data are 16-bit by now, so the channel count alone picks the format. OpenAL copies the
    // bytes during the call.
    alBufferData(alBufferName, waveFormat.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data.data(),
                 static_cast<ALsizei>(data.size()), static_cast<ALsizei>(waveFormat.sampleRate));
    if (alGetError() != AL_NO_ERROR) {
        common->Error("%s", loadError);
    }
}

void zkSoundSample_OpenAL::FreeData() {
    // Channels are silenced before the buffer is deleted at the end, because OpenAL refuses to
    // delete a buffer that a source still uses.
    if (hasData || alBufferName != 0) {
        soundSystemLocal.SilenceChannelsOfSample(this);
    }
    dataBlocks.clear();
    envelope.clear();
    fileTime = FILE_NOT_FOUND_TIMESTAMP;
    std::memset(&waveFormat, 0, sizeof(waveFormat));
    hasData = false;
    dataBytes = 0;
    firstFrame = 0;
    sampleFrames = 0;
    DeleteOpenALBuffer();
}

void zkSoundSample_OpenAL::DeleteOpenALBuffer() {
    zkSoundHardware_OpenAL* hardware = SoundHardware();
    if (alBufferName != 0 && hardware != nullptr && hardware->IsContextCurrent()) {
        alDeleteBuffers(1, &alBufferName);
        const ALenum error = alGetError();
        // A name that OpenAL does not know means there is nothing left to delete, so it is not
        // reported.
        if (error != AL_NO_ERROR && error != AL_INVALID_NAME_ERROR) {
            common->Warning("zkSoundSample_OpenAL::FreeData: error unloading OpenAL buffer (0x%x)",
                            static_cast<unsigned>(error));
        }
    }
    // Forgotten even when no current context allowed a delete, so that an old name is never used
    // with a later context.
    alBufferName = 0;
}

float zkSoundSample_OpenAL::EnvelopeAt(int offsetMs) const {
    // Times outside the sound count as silence; the end itself, offsetMs equal to LengthMs, is
    // still inside.
    if (offsetMs < 0 || offsetMs > LengthMs()) {
        return 0.0f;
    }
    // Without file data there is no envelope to follow, so the level is full for the whole length.
    if (!HasFileData()) {
        return 1.0f;
    }
    // Sixty values cover a second, so 500 ms reads entry 30, and a stored 255 becomes 1.0. A
    // missing or short envelope gives 0 past its last value.
    const size_t index = static_cast<size_t>(static_cast<int64_t>(offsetMs) * ENVELOPE_VALUES_PER_SECOND / 1000);
    return index < envelope.size() ? envelope[index] / ENVELOPE_MAX : 0.0f;
}
