// The binary token twin reader: the input is a twin, read beside an older
// text through the map reader's Lexer front with a mix of its operations.
//
// Input: 1 byte seeding the choice of operations, the twin's bytes.

#include <cstdint>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/parse/LexerBinary.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* SOURCE_FILE = "fuzz.map";
constexpr const char* TWIN_FILE = "fuzz.mapc";
// The twin is newer than its text, so it stands in for it.
constexpr long long TEXT_TIME = 1;
constexpr long long TWIN_TIME = 2;
constexpr int MAP_FLAGS = LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames;
constexpr size_t STEPS_PER_BYTE = 2;
constexpr size_t MIN_STEPS = 64;
constexpr int OPERATION_COUNT = 10;

uint32_t NextChoice(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
}

void RunOperations(Lexer& lexer, uint32_t seed, size_t steps) {
    zkToken token;
    float matrix[6];
    bool mayUnread = false;
    for (size_t step = 0; step < steps && !lexer.EndOfFile(); step++) {
        const int operation = static_cast<int>(NextChoice(seed) % OPERATION_COUNT);
        const bool unreadBefore = mayUnread;
        mayUnread = false;
        switch (operation) {
            case 0:
            case 1:
                mayUnread = lexer.ReadToken(&token);
                break;
            case 2:
                if (unreadBefore) {
                    lexer.UnreadToken(&token);
                }
                break;
            case 3: lexer.ReadTokenOnLine(&token); break;
            case 4: lexer.CheckTokenString("{"); break;
            case 5: lexer.ExpectTokenString("("); break;
            case 6: lexer.ExpectTokenType(TokenType_Number, 0, &token); break;
            case 7: lexer.ParseInt(); break;
            case 8: {
                bool error = false;
                lexer.ParseFloat(&error);
                break;
            }
            case 9: lexer.Parse2DMatrix(2, 3, matrix); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const uint32_t seed = input.Byte();
    const std::string twin = input.Rest();
    TestHost().fileSystem.AddFile(SOURCE_FILE, "text", TEXT_TIME);
    TestHost().fileSystem.AddFile(TWIN_FILE, twin, TWIN_TIME);
    try {
        Lexer lexer(MAP_FLAGS | LexFlag_BinaryRead);
        fuzz::FuzzCheck(lexer.LoadFile(SOURCE_FILE) && lexer.textLexer == nullptr, "the newer twin is read");
        RunOperations(lexer, seed, MIN_STEPS + STEPS_PER_BYTE * twin.size());
        fuzz::FuzzCheck(lexer.offset <= static_cast<int>(twin.size()), "offset within the twin");
    } catch (const zkException&) {
        // Refused input: the host's recoverable error.
    }
    fuzz::FuzzCheck(TestHost().fileSystem.OpenFileCount() == 0, "the twin is closed");
    return 0;
}
