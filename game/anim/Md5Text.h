#ifndef GAME_ANIM_MD5TEXT_H
#define GAME_ANIM_MD5TEXT_H

// Reading the md5 family's text files (animations, camera paths): the lexer
// settings they share, the version they state (with the meshes) and how a reader reports what it did not expect.

#include "baselib/parse/Lexer.h"
#include "renderer/model/RenderModel.h"

constexpr int MD5_LEXER_FLAGS = LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames;

// Reports through the lexer (file and line), then as the game error that
// stops the map. Should a host's error ever return, the load still must not go on.
[[noreturn]] void Md5LoadError(zkLexer& parser, const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
// The next token must be the text, else a load error "expected '<text>'".
void Md5Expect(zkLexer& parser, const char* text);

#endif
