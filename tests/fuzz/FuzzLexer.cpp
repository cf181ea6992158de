// The text lexer under every combination of its grammar flags, read through
// a mix of its operations. With the twin-writing bit set, the text is read as
// a file with LexFlag_BinaryWrite instead, and a twin that is kept must give
// back the text's token stream.
//
// Input: 4 bytes of flags, 1 byte seeding the choice of operations, the text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/LexerBinary.h"
#include "tests/fuzz/FuzzLexerOperations.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Every flag that changes how text is read or reported.
constexpr uint32_t GRAMMAR_FLAGS = LexFlag_NoErrors | LexFlag_NoWarnings | LexFlag_ErrorsAsWarnings |
                                   LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames |
                                   LexFlag_AllowNumberNames | LexFlag_AllowIPAddresses |
                                   LexFlag_AllowFloatExceptions | LexFlag_AllowMultiCharLiterals |
                                   LexFlag_AllowBackslashStringConcat | LexFlag_OnlyStrings;
constexpr uint32_t WRITE_TWIN_BIT = 0x80000000u;

constexpr const char* SOURCE_FILE = "fuzz.txt";
// Operations per source byte, so that operations that consume nothing still end.
constexpr size_t STEPS_PER_BYTE = 4;
constexpr size_t MIN_STEPS = 64;
// The shared reads, then the text lexer's own operations.
constexpr int OPERATION_COUNT = fuzz::SHARED_LEXER_OPERATIONS + 11;

void RunOperations(zkLexer& lexer, uint32_t seed, size_t steps) {
    zkStr text;
    float matrix[3];
    auto own = [&](int operation, zkToken& token, uint32_t& choices) {
        switch (operation) {
            case 0: lexer.PeekTokenString("}"); break;
            case 1: lexer.ExpectAnyToken(&token); break;
            case 2: lexer.ParseBool(); break;
            case 3: lexer.Parse1DMatrix(3, matrix); break;
            case 4: lexer.SkipBracedSection(fuzz::NextChoice(choices) % 2 == 0); break;
            case 5: lexer.ParseBracedSection(text); break;
            case 6: lexer.ParseRestOfLine(text); break;
            case 7: lexer.ReadRawLine(text); break;
            case 8: lexer.SkipRestOfLine(); break;
            case 9: lexer.ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token); break;
            case 10: lexer.LastWhiteSpace(text); break;
        }
    };
    fuzz::RunLexerOperations(lexer, seed, steps, OPERATION_COUNT, own);
}

// The twin keeps what its format can hold: texts and values. A literal's
// subtype and the identifier of a punctuation without a code in the format
// come back as the text's length, as the format defines.
void CheckSameToken(zkToken& want, zkToken& got) {
    fuzz::FuzzCheck(got.type == want.type, "twin token type");
    if (want.type != TokenType_Number) {
        fuzz::FuzzCheck(zkStr::Compare(got.text, want.text) == 0, "twin token text");
    }
    switch (want.type) {
        case TokenType_String:
        case TokenType_Name:
            fuzz::FuzzCheck(got.subtype == want.subtype, "twin token subtype");
            break;
        case TokenType_Literal:
            fuzz::FuzzCheck(got.subtype == want.text.Length(), "twin literal subtype");
            break;
        case TokenType_Punctuation:
            fuzz::FuzzCheck(got.subtype == want.subtype || got.subtype == want.text.Length(), "twin punctuation");
            break;
        case TokenType_Number:
            if ((want.subtype & NumberFlag_Integer) != 0) {
                fuzz::FuzzCheck(got.GetUnsignedIntValue() == want.GetUnsignedIntValue(), "twin integer value");
            } else {
                const float wanted = zkToken::ToSinglePrecision(want.GetFloatValue());
                const float decoded = static_cast<float>(got.GetFloatValue());
                fuzz::FuzzCheck(decoded == wanted || (decoded != decoded && wanted != wanted), "twin float value");
                fuzz::FuzzCheck(got.GetIntValue() == want.GetIntValue(), "twin float's integer value");
            }
            break;
    }
}

// Reads the file with the twin written, then compares a kept twin with the text.
void CheckTwin(const std::string& source, uint32_t flags) {
    TestHost().fileSystem.AddFile(SOURCE_FILE, source);
    {
        zkLexer writer(SOURCE_FILE, static_cast<int>(flags | LexFlag_BinaryWrite));
        zkToken token;
        while (writer.ReadToken(&token)) {
        }
    }
    if (!TestHost().fileSystem.HasFile(std::string(SOURCE_FILE) + "c")) {
        return;
    }
    std::vector<zkToken> expected;
    {
        zkLexer text(SOURCE_FILE, static_cast<int>(flags));
        zkToken token;
        while (text.ReadToken(&token)) {
            expected.push_back(token);
        }
    }
    Lexer twin(static_cast<int>(flags | LexFlag_BinaryRead));
    fuzz::FuzzCheck(twin.LoadFile(SOURCE_FILE) && twin.textLexer == nullptr, "kept twin loads");
    zkToken token;
    size_t count = 0;
    while (twin.ReadToken(&token)) {
        fuzz::FuzzCheck(count < expected.size(), "twin holds more tokens than its text");
        CheckSameToken(expected[count], token);
        count++;
    }
    fuzz::FuzzCheck(count == expected.size(), "twin holds fewer tokens than its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const uint32_t header = input.Word();
    const uint32_t seed = input.Byte();
    const std::string source = fuzz::UpToNul(input.Rest());
    const uint32_t flags = header & GRAMMAR_FLAGS;
    fuzz::RunRefusable([&] {
        if ((header & WRITE_TWIN_BIT) != 0) {
            CheckTwin(source, flags);
        } else {
            zkLexer lexer(source.c_str(), static_cast<int>(source.size()), "fuzz", static_cast<int>(flags));
            RunOperations(lexer, seed, MIN_STEPS + STEPS_PER_BYTE * source.size());
        }
    });
    return 0;
}
