// The preprocessing parser over a loaded file and one file it can include,
// read through a mix of its operations, under every combination of the lexer
// and parser flags.
//
// Input: 4 bytes of flags, 1 byte seeding the choice of operations (its low
// bit puts an #include of the second file in front of the first), then the
// loaded file's text, a 0 byte, and the included file's text.

#include <cstdint>
#include <string>

#include "baselib/parse/Parser.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr uint32_t FLAGS = LexFlag_NoErrors | LexFlag_NoWarnings | LexFlag_ErrorsAsWarnings |
                           LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames |
                           LexFlag_AllowNumberNames | LexFlag_AllowIPAddresses | LexFlag_AllowFloatExceptions |
                           LexFlag_AllowMultiCharLiterals | LexFlag_AllowBackslashStringConcat |
                           LexFlag_OnlyStrings | LexFlag_NoDollarDirectives | LexFlag_NoAngleIncludes;

constexpr const char* MAIN_FILE = "scripts/main.txt";
constexpr const char* INCLUDED_FILE = "scripts/inc.txt";
constexpr const char* INCLUDE_LINE = "#include \"inc.txt\"\n";
// Reading stops after this many operations, or after this many reads in a
// row that gave nothing (a lexer error that does not advance repeats).
constexpr size_t MAX_STEPS = 200000;
constexpr int MAX_FAILED_READS = 8;
constexpr int OPERATION_COUNT = 12;

void RunOperations(zkParser& parser, uint32_t seed) {
    zkToken token;
    zkStr text;
    int failedReads = 0;
    bool haveToken = false;
    for (size_t step = 0; step < MAX_STEPS && failedReads < MAX_FAILED_READS; step++) {
        const int operation = static_cast<int>(fuzz::NextChoice(seed) % OPERATION_COUNT);
        switch (operation) {
            case 5:
                if (haveToken) {
                    parser.UnreadToken(&token);
                }
                break;
            case 6: parser.ParseInt(); break;
            case 7: parser.ParseFloat(); break;
            case 8: parser.ExpectTokenType(TokenType_Number, NumberFlag_Integer, &token); break;
            case 9: parser.ParseRestOfLine(text); break;
            case 10: parser.SkipRestOfLine(); break;
            case 11: parser.ExpectTokenString("{"); break;
            default:
                haveToken = parser.ReadToken(&token) != 0;
                failedReads = haveToken ? 0 : failedReads + 1;
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const uint32_t flags = input.Word() & FLAGS;
    const uint32_t seed = input.Byte();
    const std::string rest = input.Rest();
    const size_t split = rest.find('\0');
    std::string mainText = rest.substr(0, split);
    const std::string includedText = split == std::string::npos ? "" : fuzz::UpToNul(rest.substr(split + 1));
    if ((seed & 1) != 0) {
        mainText = INCLUDE_LINE + mainText;
    }
    TestHost().fileSystem.AddFile(MAIN_FILE, mainText);
    TestHost().fileSystem.AddFile(INCLUDED_FILE, includedText);
    fuzz::RunRefusable([&] {
        zkParser parser(static_cast<int>(flags));
        if (parser.LoadFile(MAIN_FILE)) {
            RunOperations(parser, seed);
        }
    });
    fuzz::CheckFilesClosed("every source is closed");
    return 0;
}
