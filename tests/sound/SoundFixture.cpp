/*
 * Builds sound files in memory for the tests, so that no binary assets are needed, and holds the
 * set-up and clean-up shared by the sound tests. The Put functions append numbers in a fixed byte
 * order, the chunk functions wrap bodies with their sizes, and the file builders join these into a
 * whole file. Ogg data comes from the real Vorbis encoder instead. The finished strings can be
 * handed to the fake file system or loaded directly through SoundTest::Load.
 */
#include "tests/sound/SoundFixture.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

#include "sound/SoundCVars.h"

// Low byte first, whatever the host's own order: 0x1084 is written as 84 10. Bits above the low 16
// are dropped.
void PutU16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// High byte first. Only Preconverted uses this order.
void PutBigU32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// Without extra the body is exactly 16 bytes and has no size field at all. With it, a 16-bit size
// and the bytes follow. The byte rate is derived: 44100 Hz with 2-byte blocks gives 88200.
std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                       const std::string* extra) {
    std::string body;
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * blockAlign);
    PutU16(body, blockAlign);
    PutU16(body, bits);
    if (extra != nullptr) {
        PutU16(body, static_cast<uint32_t>(extra->size()));
        body += *extra;
    }
    return body;
}

// Exactly four characters of the id are read, so shorter names need padding, as in "fmt ".
std::string Chunk(const char* id, const std::string& body) {
    std::string chunk(id, 4);
    PutU32(chunk, static_cast<uint32_t>(body.size()));
    return chunk + body;
}

// A negative size means the true one, the chunks plus 4 bytes for "WAVE". Any other value is
// written as given, so a test can make a header that lies about its length.
std::string Riff(const std::string& chunks, int64_t riffSize) {
    std::string file = "RIFF";
    PutU32(file, static_cast<uint32_t>(riffSize < 0 ? static_cast<int64_t>(chunks.size()) + 4 : riffSize));
    return file + "WAVE" + chunks;
}

std::string PcmWav(const std::vector<int16_t>& samples, int channels, uint32_t rate) {
    std::string data;
    for (int16_t sample : samples) {
        // The cast keeps the bit pattern of negative samples: -2 is stored as 0xFFFE.
        PutU16(data, static_cast<uint16_t>(sample));
    }
    const uint16_t align = static_cast<uint16_t>(channels * 2);
    return Riff(Chunk("fmt ", FormatBody(1, static_cast<uint16_t>(channels), rate, align, 16)) + Chunk("data", data));
}

// Yields 32 bytes: two 16-bit numbers, then seven pairs of coefficients. The count written here
// has to match the size of the table.
std::string AdpcmExtra(uint16_t samplesPerBlock) {
    static const int coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64},
                                           {240, 0}, {460, -208}, {392, -232}};
    std::string extra;
    PutU16(extra, samplesPerBlock);
    PutU16(extra, 7);
    for (const auto& pair : coefficients) {
        PutU16(extra, static_cast<uint16_t>(pair[0]));
        PutU16(extra, static_cast<uint16_t>(pair[1]));
    }
    return extra;
}

std::string OggVorbis(int channels, int rate, int frames) {
    vorbis_info info;
    vorbis_info_init(&info);
    EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::string out;
    ogg_page page;
    // Copies each page at once, because its pointers lead into memory of the stream that the next
    // page call may reuse.
    const auto append = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    ogg_packet header;
    ogg_packet commentPacket;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Flushing forces the three headers out on pages of their own, as Vorbis in Ogg requires:
    // audio has to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append(page);
    }
    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int c = 0; c < channels; c++) {
        for (int i = 0; i < frames; i++) {
            // Each channel gets its own pitch, 0.05 radians per frame for the first and 0.10 for
            // the second, so mixed-up channels would show.
            buffer[c][i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f * static_cast<float>(c + 1));
        }
    }
    vorbis_analysis_wrote(&dsp, frames);
    // Writing zero frames tells the encoder that the input has ended. Without it the last blocks
    // would not come out.
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page) != 0) {
                append(page);
            }
        }
    }
    // The loop above hands out full pages only, so the remainder has to be flushed.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append(page);
    }
    // The info is cleared last because the encoder state was set up from it and refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The size counts the body alone, not the 8 header bytes.
std::string RoQChunk(uint16_t id, uint16_t argument, const std::string& body) {
    std::string chunk;
    PutU16(chunk, id);
    PutU32(chunk, static_cast<uint32_t>(body.size()));
    PutU16(chunk, argument);
    return chunk + body;
}

// The signature has the layout of a chunk header, but its size field is no length, so RoQChunk
// can't build it.
std::string RoQFile(const std::string& chunks) {
    std::string signature;
    PutU16(signature, 0x1084);
    PutU32(signature, 0xFFFFFFFF);
    PutU16(signature, 30);
    return signature + chunks;
}

// Mixes both byte orders: the header numbers are big-endian, while the embedded format body and
// the samples are little-endian. Sizes come in samples and in bytes, so 100 samples appear as 100
// and as 200.
std::string Preconverted(const std::vector<int16_t>& samples, uint32_t rate, int64_t fileTime) {
    std::string out;
    PutBigU32(out, 1);
    PutBigU32(out, static_cast<uint32_t>(fileTime >> 32));
    PutBigU32(out, static_cast<uint32_t>(fileTime & 0xFFFFFFFF));
    out += '\1';
    PutBigU32(out, 0);
    PutBigU32(out, static_cast<uint32_t>(samples.size()));
    out += FormatBody(1, 1, rate, 2, 16);
    PutBigU32(out, 3);
    out += "\x10\x20\x30";
    PutBigU32(out, static_cast<uint32_t>(samples.size() * 2));
    PutBigU32(out, 1);
    PutBigU32(out, static_cast<uint32_t>(samples.size()));
    PutBigU32(out, static_cast<uint32_t>(samples.size() * 2));
    for (int16_t sample : samples) {
        PutU16(out, static_cast<uint16_t>(sample));
    }
    return out;
}

void SoundTest::SetUp() {
    FrameworkTest::SetUp();
    TestHost().Reset();
    TestHost().fileSystem.Clear();
}

void SoundTest::TearDown() {
    // The shutdown comes before the worlds are freed. The loop relies on FreeSoundWorld changing
    // the playing world; otherwise it would not end.
    system.Shutdown();
    while (system.GetPlayingSoundWorld() != nullptr) {
        system.FreeSoundWorld(system.GetPlayingSoundWorld());
    }
    // Drops pointers to objects that belong to the finished test.
    system.SetSubtitleDisplay(nullptr);
    system.SetSessionSoundWorlds(nullptr, nullptr);
    FrameworkTest::TearDown();
}

bool SoundTest::Warned(const std::string& fragment) const {
    for (const std::string& warning : TestHost().common.warnings) {
        if (warning.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Loads a sample on its own, outside the system's list. The name has to be set first, since it is
// all that tells the loader which file to read.
std::unique_ptr<zkSoundSample> SoundTest::Load(const char* name) {
    auto sample = std::make_unique<zkSoundSample>();
    sample->name = name;
    sample->LoadSampleData();
    return sample;
}

// Reads the first data block only and gives an empty vector when nothing was loaded. Copying the
// bytes avoids reading them through a pointer of the wrong type.
std::vector<int16_t> SoundTest::Samples(const zkSoundSample& sample) {
    std::vector<int16_t> samples;
    if (!sample.dataBlocks.empty()) {
        const std::vector<uint8_t>& data = sample.dataBlocks[0].data;
        samples.resize(data.size() / 2);
        std::memcpy(samples.data(), data.data(), samples.size() * 2);
    }
    return samples;
}

// SetUp leaves the hardware closed, so a test that needs output has to call this itself.
void SoundTest::OpenHardware() {
    system.Hardware().Init();
}
