#ifndef FRAMEWORK_DECL_TYPES_DECLPARSEHELPERS_H
#define FRAMEWORK_DECL_TYPES_DECLPARSEHELPERS_H

// Steps every decl parser of this folder shares.

#include "baselib/parse/Lexer.h"
#include "framework/decl/Decl.h"

// Loads the decl's text with its source name and line under the decl lexer
// flags and skips past the opening brace.
void DeclBeginParse(zkLexer& lexer, const zkDecl& decl, const char* text, int length);

// The next token's text, or an empty text at the end of the source.
zkStr DeclReadValue(zkLexer& lexer);

// Reads a ",". A missing comma is reported as a lexer error and the token
// in its place is left for the next read, so the values around it are
// still read in order.
void DeclExpectComma(zkLexer& lexer);

// The token text equals word without regard to case.
bool DeclIsWord(const zkToken& token, const char* word);

#endif
