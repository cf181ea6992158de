// The multiplayer announcer's sounds and the multiplayer player's voice
// lines in the data set: every file the rules play by name is a 16-bit PCM
// wave with samples, and the player definition names its voice lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/data_set/DataSetFixture.h"

namespace {

// Builds the value from the highest byte down, so the bytes 10 00 (hex) give 16. The cast keeps
// bytes from 0x80 up from counting as negative. Callers must make sure that `at + count` stays
// within `bytes`.
int Little(const std::string& bytes, size_t at, int count) {
    int value = 0;
    for (int i = count - 1; i >= 0; i--) {
        value = value * 256 + static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

TEST(DataSetFeedbackSounds, EveryAnnouncerAndVoiceSoundIsAPcmWaveWithSamples) {
    const char* names[] = {"voc_youwin", "voc_youlose", "fight",     "vote_now",     "vote_passed",
                           "vote_failed", "three",      "two",       "one",          "sudden_death",
                           "lead_taken", "lead_lost",   "lead_tied", "voc_attack",   "voc_fallback"};
    for (const char* name : names) {
        const std::string path = std::string("sound/feedback/") + name + ".wav";
        const std::string bytes = ReadWholeFile(DataSetRoot() / "base" / path);
        // Stops the test before the fixed offsets below, which reach byte 43, could read past the
        // end of a short file.
        ASSERT_GE(bytes.size(), 44u) << path;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << path;
        EXPECT_EQ(Little(bytes, 20, 2), 1) << path << ": PCM";
        EXPECT_EQ(Little(bytes, 34, 2), 16) << path << ": bits per sample";
        const int dataBytes = Little(bytes, 40, 4);
        EXPECT_GT(dataBytes, 0) << path;
        // Holds only when the samples directly follow a 44-byte header and end the file: 1000 data
        // bytes need a file of 1044, and an extra chunk before or after them fails.
        EXPECT_EQ(static_cast<size_t>(dataBytes) + 44u, bytes.size()) << path;
    }
}

TEST(DataSetFeedbackSounds, TheMultiplayerPlayerNamesTwoVoiceLinesWithTheirTexts) {
    const std::string defs = ReadWholeFile(DataSetRoot() / "base" / "def" / "player.def");
    const size_t start = defs.find("entityDef player_brask_mp");
    ASSERT_NE(start, std::string::npos);
    // The body ends at the first closing brace, so the keys must stand before any nested block
    // closes.
    const std::string body = defs.substr(start, defs.find('}', start) - start);
    // The quotes are part of each search, so a longer key with the same beginning does not match.
    for (const char* key : {"\"snd_voc_attack\"", "\"txt_voc_attack\"", "\"snd_voc_fallback\"",
                            "\"txt_voc_fallback\""}) {
        EXPECT_NE(body.find(key), std::string::npos) << key;
    }
    const std::string shaders = ReadWholeFile(DataSetRoot() / "base" / "sound" / "demo.sndshd");
    for (const char* shader : {"mp_voc_attack", "mp_voc_fallback"}) {
        EXPECT_NE(shaders.find(shader), std::string::npos) << shader;
    }
}

}  // namespace
