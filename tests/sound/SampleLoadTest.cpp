/*
 * Builds sound files in memory, loads them and checks the 16-bit samples, format, timestamp and
 * warnings that come out. Small helpers assemble the chunks, AddFile stores the result under a
 * path with a timestamp, and Load searches for a name without extension; a few tests call LoadWav
 * or the ADPCM decoder directly to see one stage alone. A refused file shows up as the default
 * tone plus a warning, so the tests check both. Tests that look at buffers or voices call
 * OpenHardware before Load. Files and warnings stay in TestHost, so loops that reuse a name clear
 * what could mislead the next case.
 */
#include <AL/al.h>

#include <cmath>
#include <cstring>

#include "baselib/core/Exception.h"
#include "sound/SampleDecoders.h"
#include "tests/sound/SoundFixture.h"

namespace {

class SampleLoadTest : public SoundTest {};

// One ADPCM block, mono, 6 samples per block, predictor 0 (256, 0), delta
// 16, first sample 100, second sample 50, nibbles 1, 7, 8 (-8), 0.
std::string AdpcmBlock() {
    // The block takes 9 bytes: 1 for the predictor, 2 each for delta and the two samples, and 2
    // for the four nibbles, high nibble first. That is why the callers pass 9 as the block
    // alignment.
    std::string block;
    block += '\0';
    PutU16(block, 16);
    PutU16(block, 100);
    PutU16(block, 50);
    block += "\x17\x80";
    return block;
}

std::string AdpcmWav(const std::string& data, uint16_t blockAlign) {
    const std::string extra = AdpcmExtra(6);
    return Riff(Chunk("fmt ", FormatBody(2, 1, 22050, blockAlign, 4, &extra)) + Chunk("data", data));
}

TEST_F(SampleLoadTest, PcmWavLoadsItsFramesAndTimestamp) {
    // Six values in two channels make 3 frames, and six 16-bit values make 12 bytes.
    AddFile("sound/a.wav", PcmWav({10, -10, 20, -20, 30, -30}, 2, 44100), 77);
    auto sample = Load("sound/a");
    EXPECT_TRUE(sample->hasData);
    EXPECT_EQ(sample->fileTime, 77);
    EXPECT_EQ(sample->waveFormat.channels, 2);
    EXPECT_EQ(sample->sampleFrames, 3);
    EXPECT_EQ(sample->dataBytes, 12);
    EXPECT_EQ(Samples(*sample), (std::vector<int16_t>{10, -10, 20, -20, 30, -30}));
}

// 16-bit PCM in the extensible layout (tag 0xFFFE with the PCM subformat),
// as libsndfile writes it, plays as plain PCM.
TEST_F(SampleLoadTest, ExtensiblePcmWavLoadsAsPcm) {
    std::string extra;
    PutU16(extra, 16);  // valid bits per sample
    PutU32(extra, 3);   // channel mask: front left and right
    // The explicit length 16 keeps the zero bytes of the subformat; without it the string would
    // end at the first one. With the 2 and 4 bytes above, the extension is 22 bytes long.
    extra += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16);
    std::string data;
    for (const int16_t value : {10, -10, 20, -20}) {
        PutU16(data, static_cast<uint16_t>(value));
    }
    AddFile("sound/ext.wav", Riff(Chunk("fmt ", FormatBody(0xFFFE, 2, 48000, 4, 16, &extra)) + Chunk("data", data)));
    auto sample = Load("sound/ext");
    ASSERT_FALSE(sample->IsDefault());
    EXPECT_EQ(sample->waveFormat.formatTag, WAVE_FORMAT_TAG_PCM);
    EXPECT_EQ(sample->waveFormat.channels, 2);
    EXPECT_EQ(sample->sampleFrames, 2);
    EXPECT_EQ(Samples(*sample), (std::vector<int16_t>{10, -10, 20, -20}));
}

TEST_F(SampleLoadTest, AdpcmDecodesHeaderSamplesThenNibblesAndDropsAPartialBlock) {
    AddFile("sound/adpcm.wav", AdpcmWav(AdpcmBlock() + AdpcmBlock() + "\0\0\0", 9));
    auto sample = Load("sound/adpcm");
    ASSERT_FALSE(sample->IsDefault());
    // 100 + 16 = 116; delta 16; 116 + 7 * 16 = 228; delta 38; 228 - 8 * 38 = -76; delta 114; -76 + 0.
    const std::vector<int16_t> block = {50, 100, 116, 228, -76, -76};
    // Each block starts again from its own header, so the same block twice gives the same six
    // samples twice: 12 frames, 24 bytes.
    std::vector<int16_t> expected = block;
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(Samples(*sample), expected);
    EXPECT_EQ(sample->sampleFrames, 12);
    EXPECT_EQ(sample->dataBytes, 24);
    EXPECT_EQ(sample->waveFormat.formatTag, WAVE_FORMAT_TAG_PCM);
}

TEST_F(SampleLoadTest, AdpcmPredictionRoundsTowardMinusInfinity) {
    // Predictor 3 (192, 64) with samples -1 and 0: -192 / 256 is -0.75, which the
    // encoders' predictors take as -1 (a division toward zero would give 0).
    std::string block;
    block += '\3';
    PutU16(block, 16);
    PutU16(block, static_cast<uint16_t>(-1));
    PutU16(block, 0);
    // Four zero nibbles add nothing to the prediction, so the output shows the rounding alone.
    block += std::string(2, '\0');
    waveFormat_t format = {};
    format.formatTag = 2;
    format.channels = 1;
    format.blockAlign = 9;
    const std::string extra = AdpcmExtra(6);
    std::memcpy(format.extra, extra.data(), extra.size());
    // A null result means the format was accepted. The decoder is called directly here, so this
    // check has to come before it.
    ASSERT_EQ(CheckAdpcmFormat(format), nullptr);
    std::vector<int16_t> out;
    DecodeAdpcm(format, reinterpret_cast<const uint8_t*>(block.data()), block.size(), out);
    // The second header sample, 0, comes out first, then -1. The next is (-1 * 192 + 0 * 64) / 256
    // = -0.75, taken as -1; from there (-192 - 64) / 256 is exactly -1 and the value stays.
    // Rounding toward zero would give 0 at the first step and 0 from then on.
    EXPECT_EQ(out, (std::vector<int16_t>{0, -1, -1, -1, -1, -1}));
}

// Found by the WAV fuzz target: a huge chunk hides the "data" chunk after
// it, so the ADPCM decoder gets no bytes; the sample loads empty instead of
// copying from nowhere.
TEST_F(SampleLoadTest, AnAdpcmFileWithoutDataLoadsEmpty) {
    // The length is passed explicitly because the bytes contain zeros, which would end a plain C
    // string early.
    const std::string file(
        "\x52\x49\x46\x46\x62\x00\x00\x00\x57\x41\x56\x45\x66\x6d\x74\x20"
        "\x32\x00\x00\x00\x02\x00\x01\x00\x22\x56\x00\x00\x11\x2b\x00\x00"
        "\x09\x00\x04\x00\x20\x00\x06\x00\x07\x00\x00\x01\x00\x00\x00\x02"
        "\x00\xff\x00\x00\x00\x00\xc0\x00\x40\x00\xf0\x00\x00\x00\xcc\x01"
        "\x30\xff\x02\x00\x00\x00\x00\x00\x00\x00\x88\x01\x18\xff\x64\x61"
        "\x74\x61\x1b\x00\x00\x00\x03\x10\x00\x64\x00\x32\x00\x17\x80\x03"
        "\x10\x00\x64\x00\x32\x00\x17\x80\x03\x10\x00\x64\x00\x32\x00\x17"
        "\x80\x00",
        114);
    AddFile("sound/f.wav", file);
    auto sample = Load("sound/f");
    // An empty sample is still a loaded one: hasData is set and block 0 exists, holding no bytes.
    EXPECT_TRUE(sample->hasData);
    EXPECT_EQ(sample->sampleFrames, 0);
    EXPECT_EQ(sample->dataBytes, 0);
    EXPECT_TRUE(sample->dataBlocks[0].data.empty());
}

TEST_F(SampleLoadTest, UnplayableWavFilesBecomeTheToneWithAWarning) {
    // Each row breaks one rule. Alignment 8 is one byte short of the 9 that six mono samples need;
    // a mono 16-bit frame takes 2 bytes, so 4 does not match; the three-channel row has the
    // matching alignment 6, so only its channel count is at fault.
    const struct {
        const char* what;
        std::string file;
        const char* warning;
    } cases[] = {
        {"8-bit", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 1, 8)) + Chunk("data", "abcd")),
         "Not a 16 bit PCM wav file"},
        {"tag 0xFFFF", Riff(Chunk("fmt ", FormatBody(0xFFFF, 1, 22050, 2, 16)) + Chunk("data", "abcd")),
         "Unknown wave format tag"},
        {"alignment 0", AdpcmWav(AdpcmBlock(), 0), "Block alignment too small for ADPCM block"},
        {"short alignment", AdpcmWav(AdpcmBlock(), 8), "Block alignment too small for ADPCM block"},
        {"PCM alignment", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 4, 16)) + Chunk("data", "abcd")),
         "Block alignment does not match the channel count"},
        {"3 channels", Riff(Chunk("fmt ", FormatBody(1, 3, 22050, 6, 16)) + Chunk("data", "abcdef")),
         "Unsupported number of channels"},
        {"rate 0", Riff(Chunk("fmt ", FormatBody(1, 1, 0, 2, 16)) + Chunk("data", "abcd")), "Invalid sample rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two neighbouring cases expect the same alignment warning, so one left over from the case
        // before would let the next pass without warning at all.
        TestHost().common.warnings.clear();
        AddFile("sound/bad.wav", c.file);
        auto sample = Load("sound/bad");
        EXPECT_TRUE(sample->IsDefault());
        EXPECT_EQ(sample->sampleFrames, DEFAULT_TONE_SAMPLES);
        EXPECT_TRUE(Warned(std::string("LoadWav( sound/bad.wav ) : ") + c.warning));
    }
}

// An XMA2 format record: bytes per block at record byte 28, the play range
// at 40 and 44, the block count at 50.
std::string Xma2Format(uint8_t bytesPerBlock, uint8_t blockCount, uint8_t playLength) {
    // The extra bytes begin at record byte 18, after 16 fixed bytes and a 2-byte size, so index 10
    // is byte 28, 26 is byte 44 and 32 is byte 50. Only the lowest byte of each field is set,
    // which limits values to 255, and the play range starts at 0.
    std::string extra(34, '\0');
    extra[10] = static_cast<char>(bytesPerBlock);
    extra[26] = static_cast<char>(playLength);
    extra[32] = static_cast<char>(blockCount);
    return Chunk("fmt ", FormatBody(0x166, 1, 22050, 2, 16, &extra));
}

std::string SeekTable(std::initializer_list<uint32_t> cumulativeFrames) {
    std::string table;
    for (const uint32_t frames : cumulativeFrames) {
        // Entries are stored with the high byte first, unlike the rest of the file: 300 becomes 00
        // 00 01 2C.
        for (int shift = 24; shift >= 0; shift -= 8) {
            table += static_cast<char>((frames >> shift) & 0xFF);
        }
    }
    return Chunk("seek", table);
}

TEST_F(SampleLoadTest, Xma2BlocksMustFitTheDataChunk) {
    // Three blocks of 64 bytes: the first two alone need 128 of the 100.
    AddFile("sound/x.wav", Riff(Xma2Format(64, 3, 0) + Chunk("data", std::string(100, '\1'))));
    auto sample = Load("sound/x");
    EXPECT_TRUE(sample->IsDefault());
    EXPECT_TRUE(Warned("LoadWav( sound/x.wav ) : Data blocks larger than the data chunk"));
}

TEST_F(SampleLoadTest, Xma2LastBlockHoldsTheRestOfTheDataChunk) {
    AddFile("sound/x.wav",
            Riff(Xma2Format(64, 3, 250) + Chunk("data", std::string(150, '\1')) + SeekTable({100, 200, 300})));
    // LoadWav is called on a bare sample because Load goes on to create the OpenAL buffer, which
    // throws for XMA2.
    zkSoundSample sample;
    ASSERT_TRUE(sample.LoadWav("sound/x.wav"));
    ASSERT_EQ(sample.dataBlocks.size(), 3u);
    EXPECT_EQ(sample.dataBlocks[0].data.size(), 64u);
    EXPECT_EQ(sample.dataBlocks[1].data.size(), 64u);
    // Two full blocks use 128 of the 150 bytes, which leaves 22.
    EXPECT_EQ(sample.dataBlocks[2].data.size(), 22u);
    EXPECT_EQ(sample.dataBlocks[1].cumulativeFrames, 200u);
    // The play range ends inside the last block, which is cut to it.
    EXPECT_EQ(sample.dataBlocks[2].cumulativeFrames, 250u);
    EXPECT_EQ(sample.firstFrame, 0);
    EXPECT_EQ(sample.sampleFrames, 250);
    EXPECT_EQ(sample.dataBytes, 150);
}

// A play range that does not fit the frame counts OpenAL and the mixer take
// (past the largest int) is refused like the other damaged XMA2 records.
TEST_F(SampleLoadTest, Xma2PlayRangesPastTheLargestIntAreRefused) {
    // The first row has a start and a length that each fit an int, but their sum, 0xFFFFFFFE, does
    // not. In the second the start alone is too large, in the third the length alone.
    const struct {
        uint32_t first;
        uint32_t length;
        uint32_t lastCount;
    } cases[] = {
        {0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u},
        {0x80000000u, 1, 0x100},
        {0, 0x80000000u, 0x100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string extra(34, '\0');
        extra[10] = 64;  // bytes per block
        extra[32] = 2;   // block count
        std::string range;
        PutU32(range, c.first);
        PutU32(range, c.length);
        // Offset 22 is record byte 40, so the 8 bytes cover the start at 40 and the length at 44.
        extra.replace(22, 8, range);
        // The 100 data bytes hold one full block of 64 and a last one of 36, so the block size
        // check passes and the play range is what gets refused.
        AddFile("sound/x.wav", Riff(Chunk("fmt ", FormatBody(0x166, 1, 22050, 2, 16, &extra)) +
                                    Chunk("data", std::string(100, '\1')) + SeekTable({0x80, c.lastCount})));
        TestHost().common.warnings.clear();
        zkSoundSample sample;
        EXPECT_FALSE(sample.LoadWav("sound/x.wav"));
        EXPECT_TRUE(sample.IsDefault());
        EXPECT_TRUE(Warned("LoadWav( sound/x.wav ) : Play range past the largest frame count"));
    }
}

// Nothing decodes XMA2 here: a sample found in it aborts the load, naming it.
TEST_F(SampleLoadTest, AnXma2SampleAbortsTheLoadNamingIt) {
    AddFile("sound/x.wav",
            Riff(Xma2Format(64, 3, 250) + Chunk("data", std::string(150, '\1')) + SeekTable({100, 200, 300})));
    EXPECT_THROW(Load("sound/x"), zkException);
    // The assertion guards back(), which must not be called on an empty list.
    ASSERT_FALSE(TestHost().common.errors.empty());
    EXPECT_EQ(TestHost().common.errors.back(),
              "zkSoundSample_OpenAL::CreateOpenALBuffer: could not decode XMA2 'sound/x' to 16 bit format");
}

TEST_F(SampleLoadTest, TheDefaultToneHoldsAHalfScaleSineInPairs) {
    auto sample = Load("_default");
    const std::vector<int16_t> tone = Samples(*sample);
    ASSERT_EQ(tone.size(), 4096u);
    EXPECT_EQ(sample->dataBytes, 8192);
    EXPECT_EQ(sample->waveFormat.sampleRate, 22050u);
    EXPECT_EQ(sample->waveFormat.avgBytesPerSec, 44100u);
    // Values come in equal pairs and one cycle spans 64 of them. Index 8 is an eighth of a cycle,
    // 16384 * sin(45 degrees) = 11585; index 16 is the peak and 48 the trough. The last entry is
    // index 4048, the peak of the final cycle, which shows that the tone holds its level to the
    // end.
    const struct {
        int index;
        int16_t value;
    } expected[] = {{0, 0}, {1, 0}, {8, 11585}, {9, 11585}, {16, 16384}, {17, 16384},
                    {32, 0}, {48, -16384}, {49, -16384}, {4096 - 64 + 16, 16384}};
    for (const auto& e : expected) {
        EXPECT_EQ(tone[static_cast<size_t>(e.index)], e.value) << e.index;
    }
    EXPECT_FALSE(sample->HasFileData());
    EXPECT_EQ(sample->EnvelopeAt(0), 1.0f);
}

TEST_F(SampleLoadTest, OggDecodesAndIsPreferredToTheWavOfTheSameName) {
    // The timestamps 5 and 6 tell which of the two files was loaded.
    AddFile("sound/both.ogg", OggVorbis(1, 22050, 4410), 5);
    AddFile("sound/both.wav", PcmWav({1, 2, 3}, 1, 22050), 6);
    auto sample = Load("sound/both");
    EXPECT_EQ(sample->fileTime, 5);
    EXPECT_EQ(sample->waveFormat.channels, 1);
    EXPECT_EQ(sample->waveFormat.sampleRate, 22050u);
    EXPECT_EQ(sample->sampleFrames, 4410);
    EXPECT_EQ(sample->dataBytes, 4410 * 2);
}

TEST_F(SampleLoadTest, AThreeChannelOggDefaultsAndTheSearchGoesOnToTheWav) {
    AddFile("sound/three.ogg", OggVorbis(3, 22050, 1000), 5);
    // With no other file of that name, the refused Ogg leaves the tone. Once the WAV exists, the
    // same search passes the Ogg by and loads it.
    auto sample = Load("sound/three");
    EXPECT_TRUE(sample->IsDefault());
    EXPECT_TRUE(Warned("LoadOgg( sound/three.ogg ) : unsupported channel count 3"));
    AddFile("sound/three.wav", PcmWav({4, 5}, 1, 22050), 6);
    sample = Load("sound/three");
    EXPECT_EQ(sample->fileTime, 6);
    EXPECT_EQ(Samples(*sample), (std::vector<int16_t>{4, 5}));
}

// A format that could not be decoded left the tone with its own OpenAL
// buffer; the file that loads after it takes the tone's place, buffer and
// all, so freeing the sample leaves no buffer behind.
TEST_F(SampleLoadTest, AFileLoadedAfterADefaultedFormatLeavesNoBufferOfTheTone) {
    OpenHardware();
    AddFile("sound/three.ogg", OggVorbis(3, 22050, 1000), 5);
    AddFile("sound/three.wav", PcmWav({4, 5}, 1, 22050), 6);
    auto sample = Load("sound/three");
    ASSERT_TRUE(Warned("LoadOgg( sound/three.ogg ) : unsupported channel count 3"));
    ASSERT_EQ(sample->fileTime, 6);
    // The name has to be read before reset() frees the sample.
    const ALuint last = sample->alBufferName;
    ASSERT_EQ(alIsBuffer(last), AL_TRUE);
    sample.reset();
    // The scan relies on OpenAL handing out small, rising names. It starts at 1 because 0 is no
    // real buffer, and goes 8 past the last name to catch buffers made after it.
    for (ALuint name = 1; name <= last + 8; name++) {
        EXPECT_EQ(alIsBuffer(name), AL_FALSE) << name;
    }
}

// OpenAL takes rates up to the largest int; a file claiming more becomes the
// tone (or gives way to the next format) instead of failing the upload, and
// what loaded plays on a voice.
TEST_F(SampleLoadTest, RatesOpenALCannotTakeDefaultInsteadOfFailingTheUpload) {
    OpenHardware();
    std::string ogg = OggVorbis(1, 22050, 1000);
    // The rate is stored low byte first, so 22050, or 0x5622, becomes 0x80005622. That is the
    // 2147505698 in the expected warning.
    ogg[43] = '\x80';  // the top byte of the rate in the identification header
    std::string preconverted = Preconverted({5, 6}, 22050, 3);
    preconverted[4 + 8 + 1 + 4 + 4 + 7] = '\x80';  // the top byte of the format's rate
    const struct {
        const char* path;
        std::string file;
        const char* warning;  // null: refused silently, the WAV of the same name loads
    } cases[] = {
        {"sound/rate.wav", PcmWav({10, -10}, 1, 0x80000000u), "LoadWav( sound/rate.wav ) : Invalid sample rate"},
        {"sound/rate.ogg", ogg, "LoadOgg( sound/rate.ogg ) : invalid sample rate 2147505698"},
        {"generated/sound/rate.zkwav", preconverted, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Every case loads the name sound/rate, so a file left from an earlier case could be found
        // instead.
        TestHost().fileSystem.Clear();
        TestHost().common.warnings.clear();
        AddFile(c.path, c.file, 5);
        if (c.warning == nullptr) {
            AddFile("sound/rate.wav", PcmWav({1, 2}, 1, 22050), 6);
        }
        auto sample = Load("sound/rate");
        if (c.warning != nullptr) {
            EXPECT_TRUE(sample->IsDefault());
            EXPECT_TRUE(Warned(c.warning));
        } else {
            EXPECT_EQ(sample->fileTime, 6);
        }
        ASSERT_EQ(alIsBuffer(sample->alBufferName), AL_TRUE);
        zkSoundVoice_OpenAL* voice = system.ObtainVoice(sample.get(), nullptr);
        ASSERT_NE(voice, nullptr);
        voice->BeginPlayback(0, 0);
        EXPECT_TRUE(voice->IsSourcePlaying());
        // The voice goes back while its sample is still alive; the sample is freed at the end of
        // each pass.
        system.ReturnVoice(voice);
    }
}

// Whatever a loader accepts, down to a data chunk of no bytes, OpenAL takes
// as it was decoded, and a voice plays it.
TEST_F(SampleLoadTest, AcceptedFilesUploadWhatTheyDecodedAndPlay) {
    OpenHardware();
    const std::string stereoAdpcmExtra = AdpcmExtra(6);
    // A stereo block needs 14 header bytes and 4 bytes of nibbles for six samples per channel,
    // hence 18. The data is two such blocks and 5 bytes more.
    const std::string stereoAdpcm = Riff(Chunk("fmt ", FormatBody(2, 2, 11025, 18, 4, &stereoAdpcmExtra)) +
                                         Chunk("data", std::string(18 * 2 + 5, '\x5A')));
    // Several rows end early: a data chunk of no bytes, no data chunk at all, 7 bytes where a
    // stereo frame takes 4, and 5 bytes where an ADPCM block takes 9. They must still load as
    // files, not turn into the tone.
    const struct {
        const char* path;
        std::string file;
        int channels;
    } cases[] = {
        {"sound/p.wav", PcmWav({1, 2, 3, 4, 5, 6}, 2, 48000), 2},
        {"sound/p.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16)) + Chunk("data", "")), 1},
        {"sound/p.wav", Riff(Chunk("fmt ", FormatBody(1, 2, 22050, 4, 16)) + Chunk("data", "abcdefg")), 2},
        {"sound/p.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16))), 1},
        {"sound/p.wav", stereoAdpcm, 2},
        {"sound/p.wav", AdpcmWav(std::string(5, '\0'), 9), 1},
        {"sound/p.ogg", OggVorbis(2, 44100, 3000), 2},
        {"sound/p.roq", RoQFile(RoQChunk(0x1021, 0x1020, "\x01\x02\x83")), 2},
        {"generated/sound/p.zkwav", Preconverted({5, 6, 7}, 11025, 9), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TestHost().fileSystem.Clear();
        AddFile(c.path, c.file, 9);
        auto sample = Load("sound/p");
        ASSERT_EQ(sample->fileTime, 9);
        ASSERT_EQ(alIsBuffer(sample->alBufferName), AL_TRUE);
        // Starting from -1 keeps a failed query from passing as a valid size of 0.
        ALint size = -1;
        ALint channels = 0;
        ALint frequency = 0;
        alGetBufferi(sample->alBufferName, AL_SIZE, &size);
        alGetBufferi(sample->alBufferName, AL_CHANNELS, &channels);
        alGetBufferi(sample->alBufferName, AL_FREQUENCY, &frequency);
        EXPECT_EQ(size, sample->dataBytes);
        // Only whole frames may be uploaded: the 7-byte stereo case has room for one frame of 4
        // bytes, and the 3 left over must not be counted.
        EXPECT_EQ(size, sample->sampleFrames * c.channels * 2);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(frequency, static_cast<ALint>(sample->waveFormat.sampleRate));
        zkSoundVoice_OpenAL* voice = system.ObtainVoice(sample.get(), nullptr);
        ASSERT_NE(voice, nullptr);
        voice->BeginPlayback(0, 0);
        // A source with an empty buffer has nothing to play, so the error state is checked here
        // and not whether it is playing. An error from the buffer queries above would show up too.
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        system.ReturnVoice(voice);
    }
}

TEST_F(SampleLoadTest, GarbageOggWarnsAndDefaults) {
    AddFile("sound/junk.ogg", "OggS but not really a vorbis stream");
    auto sample = Load("sound/junk");
    EXPECT_TRUE(sample->IsDefault());
    EXPECT_TRUE(Warned("LoadOgg( sound/junk.ogg ) : failed to decode Ogg Vorbis"));
}

// Each file's timestamp tells which candidate and format loaded.
TEST_F(SampleLoadTest, CandidatesAreTriedLanguageFirstEachInEveryFormat) {
    SetCVar("sys_lang", "german");
    // The stamps count up from 1 in the order listed, so loaded is the position of the winning
    // file. The first row shows that a WAV under vo_german beats an Ogg under vo/german, although
    // Ogg goes before WAV within one candidate. The third shows the preconverted file going before
    // the RoQ of the same name.
    const struct {
        std::vector<std::pair<std::string, std::string>> files;  // path, contents
        long long loaded;
    } cases[] = {
        {{{"sound/vo_german/x.wav", "wav"}, {"sound/vo/german/x.ogg", "ogg"}, {"sound/vo/x.ogg", "ogg"}}, 1},
        {{{"sound/vo/german/x.roq", "roq"}, {"sound/vo/x.ogg", "ogg"}}, 1},
        {{{"sound/vo/x.roq", "roq"}, {"generated/sound/vo/x.zkwav", "zkwav"}}, 2},
        {{{"sound/vo/x.wav", "wav"}, {"sound/vo/x.roq", "roq"}}, 1},
    };
    for (const auto& c : cases) {
        TestHost().fileSystem.Clear();
        long long stamp = 1;
        for (const auto& [path, kind] : c.files) {
            std::string contents;
            if (kind == "wav") {
                contents = PcmWav({1}, 1, 22050);
            } else if (kind == "ogg") {
                contents = OggVorbis(1, 22050, 100);
            } else if (kind == "roq") {
                contents = RoQFile(RoQChunk(0x1020, 0, "\x01"));
            } else {
                // The stamp goes into the contents as well as to AddFile, so it must be used
                // before the increment below.
                contents = Preconverted({1, 2}, 22050, stamp);
            }
            AddFile(path, contents, stamp++);
        }
        auto sample = Load("sound/vo/x");
        EXPECT_EQ(sample->fileTime, c.loaded) << c.files.front().first;
    }
}

}  // namespace
