/*
 * Checks the sample loader and decoders by building small sound files in code, loading them by
 * name and comparing the resulting samples, formats and envelopes. Many cases place a second file
 * with its own timestamp beside a refused one, so the loaded fileTime reveals which file was used.
 * The RoQ, Ogg Vorbis and preconverted formats are covered first, followed by the envelope lookup
 * and the setting that turns sound off.
 */
#include "sound/SampleDecoders.h"
#include "tests/sound/SoundFixture.h"

namespace {

class SampleFormatsTest : public SoundTest {};

TEST_F(SampleFormatsTest, RoQMonoAndStereoChunksDecodeBySquaredSteps) {
    // Mono from 100: +3^2, -2^2, +127^2 (clamped at 32767 from 16236... stays), then a second chunk from -5.
    AddFile("video/mono.roq", RoQFile(RoQChunk(0x1001, 0, "skip") + RoQChunk(0x1020, 100, "\x03\x82") +
                                      RoQChunk(0x1020, static_cast<uint16_t>(-5), "\x01")));
    auto mono = Load("video/mono.roq");
    EXPECT_EQ(mono->waveFormat.sampleRate, 22050u);
    EXPECT_EQ(mono->waveFormat.channels, 1);
    // The low seven bits of a byte are squared and the high bit makes the step negative: 100 + 9 =
    // 109, then 0x82 gives 109 - 4 = 105. The second chunk restarts from its own value, -5 + 1 =
    // -4, and the 0x1001 chunk adds no samples.
    EXPECT_EQ(Samples(*mono), (std::vector<int16_t>{109, 105, -4}));
    // Stereo: left starts at 0x1200, right at 0x34 << 8; an odd last byte is dropped.
    AddFile("video/stereo.roq", RoQFile(RoQChunk(0x1021, 0x1234, std::string("\x02\x83\x05", 3))));
    auto stereo = Load("video/stereo.roq");
    EXPECT_EQ(stereo->waveFormat.channels, 2);
    // Bytes alternate between left and right, each channel with its own running value: 0x02 adds 4
    // to the left, 0x83 takes 9 from the right. The third byte has no partner and produces no
    // frame.
    EXPECT_EQ(Samples(*stereo), (std::vector<int16_t>{0x1200 + 4, 0x3400 - 9}));
}

TEST_F(SampleFormatsTest, RoQPredictorsClampTo16Bits) {
    // Each 0x7F adds 127 squared, 16129. The first step would already reach 48129, so the value
    // must stick at 32767 and not wrap to a negative sample.
    std::string up(10, '\x7F');
    AddFile("video/loud.roq", RoQFile(RoQChunk(0x1020, 32000, up)));
    auto sample = Load("video/loud.roq");
    const std::vector<int16_t> samples = Samples(*sample);
    ASSERT_EQ(samples.size(), 10u);
    EXPECT_EQ(samples.back(), 32767);
}

TEST_F(SampleFormatsTest, RoQWithoutAudioOrWithMixedChunksFallsThroughToOtherFormats) {
    AddFile("video/quiet.roq", RoQFile(RoQChunk(0x1001, 0, "abc")));
    // The timestamp 9 marks the WAV, so seeing it below proves that the loader moved on from the
    // RoQ without audio.
    AddFile("video/quiet.wav", PcmWav({7}, 1, 22050), 9);
    EXPECT_EQ(Load("video/quiet.roq")->fileTime, 9);
    // A mono chunk followed by a stereo one. There is no WAV of this name to fall back on, so the
    // result is the default sample plus the warning.
    AddFile("video/mixed.roq", RoQFile(RoQChunk(0x1020, 0, "a") + RoQChunk(0x1021, 0, "ab")));
    auto mixed = Load("video/mixed.roq");
    EXPECT_TRUE(mixed->IsDefault());
    EXPECT_TRUE(Warned("LoadRoQ( video/mixed.roq ) : mixed mono/stereo RoQ audio chunks"));
}

TEST_F(SampleFormatsTest, RoQChunksRunningPastTheEndStopTheWalk) {
    std::string chunk = RoQChunk(0x1020, 0, "\x01\x01");
    // Byte 2 is the low byte of the chunk's size, which follows the two-byte id. Two data bytes
    // are really there.
    chunk[2] = '\x40';  // claims 64 bytes
    AddFile("video/cut.roq", RoQFile(RoQChunk(0x1020, 0, "\x02") + chunk));
    // The complete first chunk is kept, 2 squared = 4, while the overlong chunk adds nothing, not
    // even from the two bytes it has.
    EXPECT_EQ(Samples(*Load("video/cut.roq")), (std::vector<int16_t>{4}));
}

// Vorbis compresses silence into next to nothing, so a small file can
// decode to more than a sample holds: the decoder stops at the byte limit
// instead of growing without bound (the loader's limit is MAX_SAMPLE_BYTES,
// where int sizes end).
TEST_F(SampleFormatsTest, OggDecodingStopsAtTheByteLimit) {
    const std::string file = OggVorbis(2, 22050, 4410);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    std::vector<int16_t> out;
    int channels = 0;
    int rate = 0;
    ASSERT_EQ(DecodeOggVorbis(bytes, file.size(), MAX_SAMPLE_BYTES, out, channels, rate), oggResult_t::DECODED);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 22050);
    const int64_t decodedBytes = static_cast<int64_t>(out.size() * sizeof(int16_t));
    // 4410 frames of two channels at two bytes each, 17640 bytes. The two limits tried next sit on
    // this size and one below it.
    EXPECT_EQ(decodedBytes, 4410 * 2 * 2);
    // Exactly the decoded size fits; one byte less does not, and nothing is kept.
    EXPECT_EQ(DecodeOggVorbis(bytes, file.size(), decodedBytes, out, channels, rate), oggResult_t::DECODED);
    EXPECT_EQ(DecodeOggVorbis(bytes, file.size(), decodedBytes - 1, out, channels, rate), oggResult_t::TOO_LARGE);
    // The vector still held the previous call's samples, so this shows that a refused decode
    // clears it.
    EXPECT_TRUE(out.empty());
    // Starts with the Ogg page marker, so recognising the marker alone would not be enough to
    // reject it.
    const std::string junk = "OggS but not really a vorbis stream";
    EXPECT_EQ(DecodeOggVorbis(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), MAX_SAMPLE_BYTES, out,
                              channels, rate),
              oggResult_t::NOT_VORBIS);
}

TEST_F(SampleFormatsTest, PreconvertedSampleLoadsItsFieldsAndEnvelope) {
    // The timestamp needs more than 32 bits; cut to 32 bits it would come back as 2.
    AddFile("generated/sound/pc.zkwav", Preconverted({5, 6, 7}, 11025, 0x100000002ll));
    auto sample = Load("sound/pc");
    EXPECT_EQ(sample->fileTime, 0x100000002ll);
    EXPECT_EQ(sample->sampleFrames, 3);
    EXPECT_EQ(sample->waveFormat.sampleRate, 11025u);
    EXPECT_EQ(Samples(*sample), (std::vector<int16_t>{5, 6, 7}));
    EXPECT_EQ(sample->envelope, (std::vector<uint8_t>{0x10, 0x20, 0x30}));
}

// Each damage makes the file refused, so the search goes on to the WAV,
// whose data OpenAL takes.
TEST_F(SampleFormatsTest, DamagedPreconvertedFilesAreRefused) {
    OpenHardware();
    const std::string good = Preconverted({5, 6, 7}, 11025, 3);
    // Byte offsets of the fields to damage, each built on the one before: 37, 44, 48, 52 and 56.
    // The 3 in the next line is the length of the envelope. They must follow the layout that
    // Preconverted writes, or the patches would hit other fields.
    const size_t envelopeCount = 4 + 8 + 1 + 4 + 4 + 16;
    const size_t dataBytes = envelopeCount + 4 + 3;
    const size_t bufferCount = dataBytes + 4;
    const size_t bufferFrames = bufferCount + 4;
    const size_t bufferBytes = bufferFrames + 4;
    // Works on its own copy of the file and overwrites exactly four bytes, most significant first,
    // so the later offsets stay valid.
    const auto patchedFrom = [](std::string damaged, size_t at, uint32_t value) {
        std::string bytes;
        PutBigU32(bytes, value);
        damaged.replace(at, 4, bytes);
        return damaged;
    };
    // Starts from the undamaged file each time, which keeps the cases independent of each other.
    const auto patched = [&](size_t at, uint32_t value) { return patchedFrom(good, at, value); };
    // Seven data bytes of 16-bit mono: three frames and half of a fourth.
    const std::string halfFrame = patchedFrom(patched(dataBytes, 7), bufferBytes, 7) + '\0';
    // The good file holds three 16-bit mono frames, six bytes. That is why 8 or 4 bytes disagree
    // with it and why a count of 4 frames runs past the data.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 20)},
        {"envelope count past the end", patched(envelopeCount, 0x7FFFFFFF)},
        {"data bytes disagree", patched(dataBytes, 8)},
        {"buffer count huge", patched(bufferCount, 0x40000000)},
        {"buffer count zero", patched(bufferCount, 0)},
        {"frames beyond the data", patched(bufferFrames, 4)},
        {"buffer bytes disagree", patched(bufferBytes, 4)},
        {"data not whole frames", halfFrame},
    };
    // The preconverted file carries time 3 and this one 42, so 42 in the loop means the damaged
    // file was turned down.
    AddFile("sound/pc.wav", PcmWav({1}, 1, 22050), 42);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round replaces the file at the same path, and the trace above names the case if the
        // check fails.
        AddFile("generated/sound/pc.zkwav", c.file);
        EXPECT_EQ(Load("sound/pc")->fileTime, 42);
    }
}

TEST_F(SampleFormatsTest, EnvelopeAnswersUpToTheLengthAndZeroAfter) {
    // 44100 frames at 44100 Hz: 1000 ms; envelope index = ms * 60 / 1000.
    std::vector<int16_t> second(44100, 1);
    AddFile("sound/env.wav", PcmWav(second, 1, 44100));
    // 61 entries, because the last millisecond, 1000, maps to index 60. Time 500 maps to index 30,
    // where 51 / 255 = 0.2.
    std::string amp(61, '\0');
    amp[30] = static_cast<char>(51);
    amp[60] = static_cast<char>(255);
    AddFile("sound/env.amp", amp);
    auto sample = Load("sound/env");
    EXPECT_EQ(sample->LengthMs(), 1000);
    EXPECT_FLOAT_EQ(sample->EnvelopeAt(500), 0.2f);
    EXPECT_FLOAT_EQ(sample->EnvelopeAt(1000), 1.0f);
    // Outside 0 to LengthMs() the answer is zero, on either side.
    EXPECT_EQ(sample->EnvelopeAt(1001), 0.0f);
    EXPECT_EQ(sample->EnvelopeAt(-1), 0.0f);
    // Thirty entries cover indexes 0 to 29, so index 60 lies beyond them although 1000 ms is still
    // within the sound. The sample is loaded again to pick up the new envelope.
    AddFile("sound/env.amp", std::string(30, '\x10'));
    sample = Load("sound/env");
    EXPECT_EQ(sample->EnvelopeAt(1000), 0.0f);  // past the envelope's end
    // A name with no file still yields a sample, at full level up to and including its last
    // millisecond.
    auto missing = Load("sound/none");
    EXPECT_EQ(missing->EnvelopeAt(missing->LengthMs()), 1.0f);
    EXPECT_EQ(missing->EnvelopeAt(missing->LengthMs() + 1), 0.0f);
}

TEST_F(SampleFormatsTest, NoSoundMakesEverySampleTheTone) {
    AddFile("sound/a.wav", PcmWav({1, 2}, 1, 22050));
    // Set before loading: the WAV exists and could be read, yet the loader must hand back the
    // default sample.
    SetCVar("s_noSound", "1");
    EXPECT_TRUE(Load("sound/a")->IsDefault());
}

}  // namespace
