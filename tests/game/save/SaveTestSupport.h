#ifndef TESTS_GAME_SAVE_SAVETESTSUPPORT_H
#define TESTS_GAME_SAVE_SAVETESTSUPPORT_H

// Shared pieces of the save-stream tests: a memory file to write into and
// read back, hex views of written bytes, a sound world that records what the
// passes ask of it, and the expectation of a game error with its message.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/game/GameTestFixture.h"

namespace savetest {

// What the fakes and the test classes did, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Space-separated lower-case hex of a byte string.
inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// The bytes of a hex text as Hex writes it.
inline std::string Bytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

inline std::string Contents(zkFile_Memory& file) {
    return file.Length() > 0 ? std::string(file.GetDataPtr(), file.Length()) : std::string();
}

// Writes with a fresh writer that is closed before the bytes are taken.
inline std::string Written(const std::function<void(zkSaveGame&)>& write) {
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        write(savefile);
        savefile.Close();
    }
    return Contents(file);
}

// A sound world whose save section is one marker int.
class RecordingSoundWorld : public zkNullSoundWorld {
public:
    static constexpr int MARKER = 0x534F554E;

    void WriteToSaveGame(zkFile* file) override {
        Log().push_back("sound write");
        file->WriteInt(MARKER);
    }
    void ReadFromSaveGame(zkFile* file) override {
        int marker = 0;
        file->ReadInt(marker);
        Log().push_back(marker == MARKER ? "sound read" : "sound read wrong marker");
    }
    void StopAllSounds() override { Log().push_back("sound stop"); }
};

// The game tests' set-up with an empty log and no world pieces hooked up.
class SaveTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Log().clear();
        saveGameWorld = {};
    }
    void TearDown() override {
        saveGameWorld = {};
        GameTest::TearDown();
    }
};

// Runs the action and returns the game error's message ("" when none came).
inline std::string GameErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const zkException& error) {
        return error.error;
    }
    return "";
}

}  // namespace savetest

#endif
