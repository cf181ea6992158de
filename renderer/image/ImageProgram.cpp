// The image program parser and loader.

#include "renderer/image/ImageProgram.h"

#include <algorithm>
#include <cstring>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "baselib/text/Str.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/ImageFiles.h"

namespace {

constexpr int CANONICAL_TEXT_BYTES = 256;
// Operators nest at most this deep: the parser recurses per operand, and a
// program from a pack must not exhaust the call stack. The canonical text
// keeps 255 bytes, so no program that names its image is nearly this deep.
constexpr int MAX_PROGRAM_DEPTH = 64;
constexpr int PROGRAM_LEXER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat | LexFlag_NoStringEscapes |
                                    LexFlag_AllowPathNames;

char canonicalText[CANONICAL_TEXT_BYTES];
// Operands open now, and whether the limit was passed: then every level
// fails and skips the rest of its own parentheses.
int programDepth = 0;
bool programTooDeep = false;

void AppendText(const char* text) {
    zkStr::Append(canonicalText, CANONICAL_TEXT_BYTES, text);
}

// Expected punctuation: appended when present; otherwise the lexer warns
// and the token is given back, so parsing goes on.
void MatchToken(zkLexer& lexer, const char* text) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        lexer.Warning("couldn't find expected '%s'", text);
        return;
    }
    if (std::strcmp(token.text.c_str(), text) != 0) {
        lexer.Warning("expected '%s' but found '%s'", text, token.text.c_str());
        lexer.UnreadToken(&token);
        return;
    }
    AppendText(text);
}

// A ")" where an operand or a number belongs ends an argument list cut
// short: it is left for the operator's closing match, an operand left out
// is a file that is not there and a number left out counts as 0. Read as an
// argument it would pass the program's end, and the arguments still to
// come would be taken from the material text after it.
bool IsClose(const zkToken& token) {
    return token.type == TokenType_Punctuation && token.text == ")";
}

float ReadNumber(zkLexer& lexer) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        return 0.0f;
    }
    if (IsClose(token)) {
        lexer.UnreadToken(&token);
        return 0.0f;
    }
    AppendText(" ");
    AppendText(token.text.c_str());
    return token.type == TokenType_Number ? static_cast<float>(token.GetFloatValue()) : 0.0f;
}

// The pixels an operand parse produced; freed unless handed on.
struct operand {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    ~operand() { R_StaticFree(pixels); }
    uint8_t* Release() {
        uint8_t* p = pixels;
        pixels = nullptr;
        return p;
    }
};

enum class programOp { HEIGHTMAP, ADDNORMALS, SMOOTHNORMALS, ADD, SCALE, INVERT_ALPHA, INVERT_COLOR, MAKE_INTENSITY,
                       MAKE_ALPHA, DOWNSIZE, FILE };

programOp Classify(const char* word) {
    static const struct {
        const char* name;
        programOp op;
    } keywords[] = {
        {"heightmap", programOp::HEIGHTMAP},    {"addnormals", programOp::ADDNORMALS},
        {"smoothnormals", programOp::SMOOTHNORMALS}, {"add", programOp::ADD},
        {"scale", programOp::SCALE},            {"invertAlpha", programOp::INVERT_ALPHA},
        {"invertColor", programOp::INVERT_COLOR}, {"makeIntensity", programOp::MAKE_INTENSITY},
        {"makeAlpha", programOp::MAKE_ALPHA},   {"downsize", programOp::DOWNSIZE},
    };
    for (const auto& keyword : keywords) {
        if (zkStr::CompareNoCase(word, keyword.name) == 0) {
            return keyword.op;
        }
    }
    return programOp::FILE;
}

void ApplyPerPixel(programOp op, uint8_t* p, const float factors[4]) {
    switch (op) {
        case programOp::SCALE:
            for (int c = 0; c < 4; c++) {
                p[c] = ImageProgram_LowByte(static_cast<float>(p[c]) * factors[c]);
            }
            break;
        case programOp::INVERT_ALPHA:
            p[3] = static_cast<uint8_t>(255 - p[3]);
            break;
        case programOp::INVERT_COLOR:
            for (int c = 0; c < 3; c++) {
                p[c] = static_cast<uint8_t>(255 - p[c]);
            }
            break;
        case programOp::MAKE_INTENSITY:
            p[1] = p[2] = p[3] = p[0];
            break;
        case programOp::MAKE_ALPHA:
            p[3] = static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = 255;
            break;
        default:
            break;
    }
}

// A parse that asks for neither pixels nor a timestamp (the material
// parser's) reads no file and takes every operand as present.
bool ReadsNoFiles(uint8_t** pic, long long* timestamp) {
    return pic == nullptr && timestamp == nullptr;
}

bool ParseFile(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp) {
    if (ReadsNoFiles(pic, timestamp)) {
        return true;
    }
    long long fileTime = FILE_NOT_FOUND_TIMESTAMP;
    int w = 0;
    int h = 0;
    R_LoadImageFile(name, pic, &w, &h, &fileTime);
    if (fileTime == FILE_NOT_FOUND_TIMESTAMP) {
        return false;
    }
    // A file that exists but could not be decoded gives no pixels: that is
    // a failure too, never an operand of null pixels.
    if (pic != nullptr && *pic == nullptr) {
        return false;
    }
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    if (timestamp != nullptr && fileTime > *timestamp) {
        *timestamp = fileTime;
    }
    return true;
}

// Reads past the ")" that closes an operator whose "(" was read, over any
// nested parentheses; a loop, so a deep text costs no stack.
void SkipPastClose(zkLexer& lexer) {
    int open = 0;
    zkToken token;
    while (lexer.ReadToken(&token)) {
        if (token.text == "(") {
            open++;
        } else if (token.text == ")" && open-- == 0) {
            return;
        }
    }
}

// One operand one level deeper; past the limit a lexer warning and failure.
bool ParseOperand(zkLexer& lexer, uint8_t** pic, int* width, int* height, long long* timestamp,
                  imageUsage_t* usage) {
    if (programDepth == MAX_PROGRAM_DEPTH) {
        lexer.Warning("image program nested deeper than %d levels", MAX_PROGRAM_DEPTH);
        programTooDeep = true;
        return false;
    }
    programDepth++;
    const bool ok = ImageProgram_Parse(lexer, pic, width, height, timestamp, usage);
    programDepth--;
    return ok;
}

// Forgets the state of an earlier parse, which an error may have ended
// midway.
void BeginProgram() {
    canonicalText[0] = '\0';
    programDepth = 0;
    programTooDeep = false;
}

}  // namespace

bool ImageProgram_Parse(zkLexer& lexer, uint8_t** pic, int* width, int* height, long long* timestamp,
                        imageUsage_t* usage) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        return false;
    }
    if (IsClose(token)) {
        lexer.UnreadToken(&token);
        return ReadsNoFiles(pic, timestamp);
    }
    if (canonicalText[0] != '\0') {
        AppendText(" ");
    }
    AppendText(token.text.c_str());
    const programOp op = Classify(token.text.c_str());
    if (op == programOp::FILE) {
        return ParseFile(token.text.c_str(), pic, width, height, timestamp);
    }

    const bool opened = lexer.CheckTokenString("(");
    if (opened) {
        AppendText("(");
    } else {
        MatchToken(lexer, "(");
    }
    const bool wantPixels = pic != nullptr;
    operand first;
    const bool firstOk = ParseOperand(lexer, wantPixels ? &first.pixels : nullptr, &first.width, &first.height,
                                      timestamp, usage);
    if (programTooDeep) {
        if (opened) {
            SkipPastClose(lexer);
        }
        return false;
    }
    if (!firstOk && (op == programOp::HEIGHTMAP || op == programOp::ADDNORMALS || op == programOp::SMOOTHNORMALS ||
                     op == programOp::ADD)) {
        return false;
    }
    bool ok = firstOk;
    float numbers[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    operand second;
    switch (op) {
        case programOp::HEIGHTMAP:
        case programOp::DOWNSIZE:
            MatchToken(lexer, ",");
            numbers[0] = ReadNumber(lexer);
            break;
        case programOp::ADDNORMALS:
        case programOp::ADD:
            MatchToken(lexer, ",");
            if (!ParseOperand(lexer, wantPixels ? &second.pixels : nullptr, &second.width, &second.height,
                              timestamp, usage)) {
                if (programTooDeep && opened) {
                    SkipPastClose(lexer);
                }
                return false;
            }
            break;
        case programOp::SCALE:
            for (float& number : numbers) {
                MatchToken(lexer, ",");
                number = ReadNumber(lexer);
            }
            break;
        default:
            break;
    }
    if (ok && wantPixels && first.pixels != nullptr) {
        const bool makesNormals =
            op == programOp::HEIGHTMAP || op == programOp::ADDNORMALS || op == programOp::SMOOTHNORMALS;
        switch (op) {
            case programOp::HEIGHTMAP:
                ImageProgram_HeightMap(first.pixels, first.width, first.height, numbers[0]);
                break;
            case programOp::ADDNORMALS:
                ImageProgram_AddNormals(first.pixels, first.width, first.height, second.pixels, second.width,
                                        second.height);
                break;
            case programOp::SMOOTHNORMALS:
                ImageProgram_SmoothNormals(first.pixels, first.width, first.height);
                break;
            case programOp::ADD:
                ImageProgram_Add(first.pixels, first.width, first.height, second.pixels, second.width,
                                 second.height);
                break;
            default: {
                const size_t count = static_cast<size_t>(first.width) * first.height;
                for (size_t i = 0; i < count; i++) {
                    ApplyPerPixel(op, first.pixels + i * 4, numbers);
                }
                break;
            }
        }
        if (makesNormals && usage != nullptr) {
            *usage = IU_BUMP;
        }
    }
    MatchToken(lexer, ")");
    if (!ok) {
        return false;
    }
    if (wantPixels) {
        *pic = first.Release();
        if (width != nullptr) {
            *width = first.width;
        }
        if (height != nullptr) {
            *height = first.height;
        }
    }
    return true;
}

void ImageProgram_Load(const char* program, uint8_t** pic, int* width, int* height, long long* timestamp,
                       imageUsage_t* usage) {
    BeginProgram();
    if (pic != nullptr) {
        *pic = nullptr;
    }
    if (timestamp != nullptr) {
        *timestamp = 0;
    }
    zkLexer lexer(program, static_cast<int>(std::strlen(program)), program, PROGRAM_LEXER_FLAGS);
    ImageProgram_Parse(lexer, pic, width, height, timestamp, usage);
}

const char* ImageProgram_CanonicalText(zkLexer& lexer) {
    BeginProgram();
    ImageProgram_Parse(lexer, nullptr, nullptr, nullptr, nullptr, nullptr);
    return canonicalText;
}
