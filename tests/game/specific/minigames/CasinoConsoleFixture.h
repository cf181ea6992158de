#ifndef TESTS_GAME_SPECIFIC_CASINOCONSOLEFIXTURE_H
#define TESTS_GAME_SPECIFIC_CASINOCONSOLEFIXTURE_H

// The game consoles on a started map: commands handed to a console the way
// its GUI hands them and the state its first GUI holds.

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
};

#endif
