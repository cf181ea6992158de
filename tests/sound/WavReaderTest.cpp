/*
 * Feeds the wave reader small files built in memory and checks the parsed format, the chunk
 * lookup, the error texts and the warnings. A test adds a file to the test file system, opens it
 * through the fixture's reader, which collects the chunks, and then reads the format or a chunk
 * body. The order matters, since format and chunk reads work on the file opened last.
 */
#include "sound/WavReader.h"
#include "tests/sound/SoundFixture.h"

namespace {

class WavReaderTest : public SoundTest {
protected:
    // Opens the file as "w.wav" and reads its format: null on success.
    const char* OpenAndReadFormat(const std::string& contents) {
        AddFile("w.wav", contents);
        if (!reader.OpenWav("w.wav")) {
            return "open failed";
        }
        return reader.ReadFormat(format);
    }
    // FindChunk() returns the size of the body and leaves the file at its first byte, so the read
    // can follow directly. An absent chunk has size 0 and gives an empty string.
    std::string ReadChunk(uint32_t id) {
        const int size = reader.FindChunk(id);
        std::string body(static_cast<size_t>(size), '\0');
        EXPECT_EQ(reader.File()->Read(body.data(), size), size);
        return body;
    }

    zkWavReader reader;
    waveFormat_t format = {};
};

TEST_F(WavReaderTest, ReadsThePcmFormatAndFindsTheDataChunk) {
    EXPECT_EQ(OpenAndReadFormat(PcmWav({1, -2, 3, -4}, 2, 44100)), nullptr);
    EXPECT_EQ(format.formatTag, WAVE_FORMAT_TAG_PCM);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 44100u);
    EXPECT_EQ(format.blockAlign, 4);
    EXPECT_EQ(format.bitsPerSample, 16);
    // Samples are stored low byte first, so -2 becomes fe ff. The length of 8 is given because the
    // text contains zero bytes, which would otherwise end it early.
    EXPECT_EQ(ReadChunk(ChunkId("data")), std::string("\x01\x00\xfe\xff\x03\x00\xfc\xff", 8));
    EXPECT_EQ(reader.FindChunk(ChunkId("seek")), 0);
}

TEST_F(WavReaderTest, FormatErrorsNameTheirReason) {
    const std::string adpcm34 = AdpcmExtra(6) + "xy";
    const std::string xma30(30, '\0');
    // These 2 + 4 + 16 = 22 bytes are the right size for an extensible format, so this case passes
    // the size check and fails on its unknown subformat.
    std::string extensible;
    PutU16(extensible, 16);
    PutU32(extensible, 3);
    extensible += std::string(16, '\x07');
    const struct {
        std::string fmt;
        const char* error;
    } cases[] = {
        {std::string(14, '\1'), "Format chunk too small"},
        {FormatBody(2, 1, 22050, 9, 4, &adpcm34), "Incorrect number of coefficients in ADPCM file"},
        {FormatBody(0x166, 1, 22050, 2, 16, &xma30), "Incorrect chunk size in XMA2 file"},
        {FormatBody(0xFFFE, 1, 22050, 2, 16, &adpcm34), "Incorrect chunk size in extensible wave file"},
        {FormatBody(0xFFFE, 1, 22050, 2, 16, &extensible), "Unsupported Extensible format"},
        {FormatBody(0xFFFF, 1, 22050, 2, 16), "Unknown wave format tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const char* error = OpenAndReadFormat(Riff(Chunk("fmt ", c.fmt) + Chunk("data", "abcd")));
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, c.error);
    }
    EXPECT_STREQ(OpenAndReadFormat(Riff(Chunk("data", "abcd"))), "No format chunk");
}

TEST_F(WavReaderTest, ThirtyTwoChunksOpenAThirtyThirdIsRefused) {
    std::string chunks = Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16));
    // Starts at 1 because the format chunk already counts as one: 1 + 31 makes exactly 32.
    for (int i = 1; i < zkWavReader::MAX_CHUNKS; i++) {
        chunks += Chunk("junk", "ab");
    }
    AddFile("32.wav", Riff(chunks));
    EXPECT_TRUE(reader.OpenWav("32.wav"));
    EXPECT_EQ(reader.ChunkCount(), 32);
    AddFile("33.wav", Riff(chunks + Chunk("data", "ab")));
    EXPECT_FALSE(reader.OpenWav("33.wav"));
    EXPECT_TRUE(Warned("More than 32 chunks in 33.wav"));
    // A refused open must close its own file, and the one opened before it on the same reader must
    // be closed as well.
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

TEST_F(WavReaderTest, ARiffSizeBeyondTheFileKeepsTheChunksRead) {
    // The RIFF header claims 100000 bytes, so the chunk walk has to stop at the real end of the
    // file and keep what it has found.
    AddFile("long.wav", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16)) + Chunk("data", "abcd"), 100000));
    ASSERT_TRUE(reader.OpenWav("long.wav"));
    EXPECT_EQ(reader.ChunkCount(), 2);
    EXPECT_EQ(ReadChunk(ChunkId("data")), "abcd");
}

TEST_F(WavReaderTest, TheFirstOfTwoDataChunksWins) {
    // The two bodies differ in length as well as in text, so mixing the size of one with the
    // position of the other would show.
    OpenAndReadFormat(Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16)) + Chunk("data", "firs") +
                           Chunk("data", "second")));
    EXPECT_EQ(ReadChunk(ChunkId("data")), "firs");
}

// RIFF pads odd chunks; the pad byte is skipped so later chunks read right.
TEST_F(WavReaderTest, ThePadByteAfterAnOddChunkIsSkipped) {
    // The pad byte is added by hand after the 3-byte body. If it were not skipped, the next chunk
    // id would start one byte early and "data" would not be found.
    const std::string chunks = Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16)) + Chunk("LIST", "odd") + '\0' +
                               Chunk("data", "abcd");
    EXPECT_EQ(OpenAndReadFormat(Riff(chunks)), nullptr);
    EXPECT_EQ(ReadChunk(ChunkId("data")), "abcd");
}

TEST_F(WavReaderTest, AChunkSizeBeyondTheFileIsClampedToItsBytes) {
    std::string chunks = Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16)) + "data";
    // 0x7FFFFFF0 is the 2147483632 quoted in the warning; only the 6 bytes of "abcdef" follow it.
    PutU32(chunks, 0x7FFFFFF0);
    chunks += "abcdef";
    TestHost().common.warnings.clear();
    EXPECT_EQ(OpenAndReadFormat(Riff(chunks, 64)), nullptr);
    EXPECT_EQ(reader.FindChunk(ChunkId("data")), 6);
    // What the file lost is told once, with the file's name.
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find(".wav is cut short: chunk 'data' declares 2147483632 bytes, 6 follow"),
              std::string::npos)
        << TestHost().common.warnings[0];
}

TEST_F(WavReaderTest, WholeFilesWarnNothing) {
    TestHost().common.warnings.clear();
    const std::string chunks = Chunk("fmt ", FormatBody(1, 1, 22050, 2, 16)) + Chunk("LIST", "odd") + '\0' +
                               Chunk("data", "abcd");
    EXPECT_EQ(OpenAndReadFormat(Riff(chunks)), nullptr);
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST_F(WavReaderTest, HeadersThatAreNotRiffWaveAreRefusedWithAWarning) {
    // The three headers fail for different reasons: a wrong first tag, a RIFF size of 2 that
    // cannot even hold the 4-byte form type, and a form type other than WAVE.
    for (const std::string& file : {std::string("RIFX0000WAVEjunk"), std::string("RIFF\x02\0\0\0WAVE", 12),
                                    std::string("RIFF0000AVI ")}) {
        TestHost().common.warnings.clear();
        AddFile("bad.wav", file);
        EXPECT_FALSE(reader.OpenWav("bad.wav"));
        EXPECT_TRUE(Warned("Header is not RIFF WAVE in bad.wav"));
    }
    TestHost().common.warnings.clear();
    // An empty file, a missing file and an empty name are refused too, but silently; the warning
    // is for files that have a header of the wrong kind.
    AddFile("empty.wav", "");
    EXPECT_FALSE(reader.OpenWav("empty.wav"));
    EXPECT_FALSE(reader.OpenWav("missing.wav"));
    EXPECT_FALSE(reader.OpenWav(""));
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

TEST_F(WavReaderTest, ReadFormatFromTakesAdpcmAndRefusesOtherExtraSizes) {
    const std::string extra = AdpcmExtra(6);
    zkTestFileSystem& files = TestHost().fileSystem;
    // The file holds a bare format body with no RIFF around it. Six samples fit a mono block of 9
    // bytes: the 7-byte header carries two, and the other 2 bytes carry four of 4 bits each.
    files.AddFile("a.bin", FormatBody(2, 1, 22050, 9, 4, &extra));
    zkFile* file = files.OpenFileRead("a.bin", true, nullptr);
    EXPECT_TRUE(zkWavReader::ReadFormatFrom(format, file));
    EXPECT_EQ(WaveFormatU16(format, ADPCM_SAMPLES_PER_BLOCK_OFFSET), 6);
    // Each coefficient pair takes 4 bytes, so this is the first value of the second pair.
    // Coefficients are signed, hence the cast.
    EXPECT_EQ(static_cast<int16_t>(WaveFormatU16(format, ADPCM_COEFFICIENTS_OFFSET + 4)), 512);
    files.CloseFile(file);
    // Cuts the 32 extra bytes to 30, which no longer hold all seven coefficient pairs. The caller
    // closes the file after a failure just as after a success.
    const std::string shortExtra = extra.substr(0, 30);
    files.AddFile("b.bin", FormatBody(2, 1, 22050, 9, 4, &shortExtra));
    file = files.OpenFileRead("b.bin", true, nullptr);
    EXPECT_FALSE(zkWavReader::ReadFormatFrom(format, file));
    files.CloseFile(file);
}

}  // namespace
