#ifndef TESTS_GAME_SPECIFIC_CASINOCONSOLEFIXTURE_H
#define TESTS_GAME_SPECIFIC_CASINOCONSOLEFIXTURE_H

// The game consoles on a started map: commands handed to a console the way
// its GUI hands them, the state its first GUI holds, and a save whose one
// saved value (found by its bytes) is replaced before it is loaded.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "baselib/parse/Lexer.h"
#include "tests/game/specific/consoles/ConsoleFixture.h"

class GameConsoleTest : public ConsoleTest {
protected:
    static constexpr const char* SOUND = "console_hum";

    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsoles({SOUND});
    }

    // Offers the text to the console's own command handler; returns whether
    // it took the first word and the word that is next after it.
    static std::pair<bool, std::string> OwnCommand(zkEntity* console, const char* text) {
        zkLexer lexer;
        lexer.LoadMemory(text, static_cast<int>(std::strlen(text)), "command", 1);
        const bool handled = console->HandleSingleGuiCommand(nullptr, &lexer);
        zkToken next;
        return {handled, lexer.ReadToken(&next) ? std::string(next.text.c_str()) : std::string()};
    }

    // Sound starts on every emitter of the map so far.
    int SoundStarts() const {
        int starts = 0;
        for (const auto& emitter : sounds.emitters) {
            starts += emitter->starts;
        }
        return starts;
    }

    static std::string LittleEndian(int value) {
        std::string bytes;
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>((static_cast<unsigned>(value) >> shift) & 0xFF);
        }
        return bytes;
    }

    // The save with the only run of the bytes of `marker` followed by
    // `after` changed into `replacement`; a failure when the run is missing
    // or not unique.
    static std::string Patched(const std::string& save, int marker, const std::string& after, int replacement) {
        const std::string run = LittleEndian(marker) + after;
        const size_t at = save.find(run);
        EXPECT_NE(at, std::string::npos) << "the marker is not in the save";
        EXPECT_EQ(save.find(run, at + 1), std::string::npos) << "the marker is not unique";
        std::string patched = save;
        if (at != std::string::npos) {
            patched.replace(at, 4, LittleEndian(replacement));
        }
        return patched;
    }
};

#endif
