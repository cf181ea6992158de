// The entity definition's own members for test programs that link the game
// code without the engine: the fake declaration manager fills definitions
// directly, so nothing here parses.

#include "framework/decl/types/DeclEntityDef.h"

const char* zkDeclEntityDef::DefaultDefinition() const { return "{\n}"; }

bool zkDeclEntityDef::Parse(const char*, int) { return false; }

size_t zkDeclEntityDef::MemorySize() const { return sizeof(*this); }
