// The binary token twin reader: the input is a twin, read beside an older
// text through the map reader's Lexer front with a mix of its operations.
//
// Input: 1 byte seeding the choice of operations, the twin's bytes.

#include <cstdint>
#include <string>

#include "baselib/parse/LexerBinary.h"
#include "tests/fuzz/FuzzLexerOperations.h"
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
// The shared reads, then two expectations.
constexpr int OPERATION_COUNT = fuzz::SHARED_LEXER_OPERATIONS + 2;

void RunOperations(Lexer& lexer, uint32_t seed, size_t steps) {
    fuzz::RunLexerOperations(lexer, seed, steps, OPERATION_COUNT, [&](int operation, zkToken& token, uint32_t&) {
        if (operation == 0) {
            lexer.ExpectTokenString("(");
        } else {
            lexer.ExpectTokenType(TokenType_Number, 0, &token);
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const uint32_t seed = input.Byte();
    const std::string twin = input.Rest();
    TestHost().fileSystem.AddFile(SOURCE_FILE, "text", TEXT_TIME);
    TestHost().fileSystem.AddFile(TWIN_FILE, twin, TWIN_TIME);
    fuzz::RunRefusable([&] {
        Lexer lexer(MAP_FLAGS | LexFlag_BinaryRead);
        fuzz::FuzzCheck(lexer.LoadFile(SOURCE_FILE) && lexer.textLexer == nullptr, "the newer twin is read");
        RunOperations(lexer, seed, MIN_STEPS + STEPS_PER_BYTE * twin.size());
        fuzz::FuzzCheck(lexer.offset <= static_cast<int>(twin.size()), "offset within the twin");
    });
    fuzz::CheckFilesClosed("the twin is closed");
    return 0;
}
