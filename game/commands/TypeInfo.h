#ifndef GAME_COMMANDS_TYPEINFO_H
#define GAME_COMMANDS_TYPEINFO_H

// Development tools over a description of the game's classes: each class
// with its name, super class, size and members, and enums with their named
// values. The module carries the tables empty (only their end records), so
// the listing prints its header and the state dump writes bare entity
// headers; the member printer handles a filled table all the same.

#include <cstdint>

class zkCmdArgs;
class zkLexer;
class zkStr;

struct TypeInfoMember {
    const char* type;     // the declared type as text
    const char* name;     // null ends a list
    int32_t offset;
    int32_t size;         // not read by these tools
};

struct TypeInfoClass {
    const char* typeName;   // null ends the table
    const char* superType;  // "" without a super class
    int32_t size;
    const TypeInfoMember* members;
};

struct TypeInfoEnumValue {
    const char* name;       // null ends a list
    int32_t value;
};

struct TypeInfoEnum {
    const char* typeName;   // null ends the table
    const TypeInfoEnumValue* values;
};

// Receives each value the member printer writes.
using typeInfoSink_t = void (*)(const char* name, const char* type, const char* scope, const char* prefix,
                                const char* postfix, const char* value, const void* valuePtr, int valueSize);

// The tables the tools read; the module's own hold only their end records.
void SetTypeInfoTables(const TypeInfoClass* classes, const TypeInfoEnum* enums);
void ResetTypeInfoTables();

const TypeInfoClass* FindTypeInfoClass(const char* name);
const TypeInfoEnum* FindTypeInfoEnum(const char* name);
bool IsTypeInfoSubclass(const char* typeName, const char* superName);
bool IsRenderHandleMember(const char* name, const char* scope);
bool IsRestoreVolatileMember(const char* name, const char* scope, const char* prefix);
// Escapes tab, line feed, vertical tab, carriage return and backslash into
// one of four rotating buffers; null for null.
const char* EscapeTypeInfoText(const char* text);
void SetTypeInfoSink(typeInfoSink_t sink);
void WriteTypeInfoClass(const void* object, const char* className, const char* prefix, int pointerDepth);
// The bytes the value occupies, -1 for a type it does not know.
int WriteTypeInfoMember(const void* value, const char* name, const char* type, const char* scope, const char* prefix,
                        int pointerDepth);

// The text between "<" and its matching ">" as its tokens joined by blanks
// (nested brackets dropped); false unless the next token is "<".
bool ParseTemplateArgument(zkLexer& lexer, zkStr& out);

void ListTypeInfo_f(const zkCmdArgs& args);
void WriteGameState_f(const zkCmdArgs& args);
void TestSaveGame_f(const zkCmdArgs& args);

#endif
