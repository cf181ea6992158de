#ifndef GAME_SCRIPT_COMPILER_H
#define GAME_SCRIPT_COMPILER_H

// The script compiler: one object per compiled text. It reads tokens
// through the preprocessing parser, declares types, variables, functions,
// objects, namespaces and script events in the program, and turns function
// bodies into statements, choosing opcodes from the opcode table by
// operator text, level and operand kinds and folding constant operands.
// The first error throws zkCompileError; there is no recovery.
//
// Script text comes from packs, so the recursive descent is bounded:
// parentheses, unary operators, assignment chains, blocks and namespaces
// deeper than MAX_NESTING_DEPTH are a compile error long before the C++
// stack is in danger.

#include "baselib/core/Timer.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "game/script/Program.h"
#include "game/script/ScriptOpcodes.h"

class zkCompiler {
public:
    static constexpr int MAX_NESTING_DEPTH = 100;
    static constexpr int PUNCTUATION_TABLE_SIZE = 256;

    explicit zkCompiler(zkProgram& program);
    zkCompiler(const zkCompiler&) = delete;
    zkCompiler& operator=(const zkCompiler&) = delete;

    // Compiles the text into the program, the definitions script first.
    void CompileText(const char* text, const char* sourceName, bool console);
    [[noreturn]] void Error(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

private:
    class NestingGuard;

    zkProgram& program;
    zkParser parser;
    zkToken token;
    const zkTypeDef* immediateType = nullptr;
    constantValue_t immediate{};
    bool eof = false;
    bool console = false;
    bool callThread = false;
    int braceDepth = 0;
    int loopDepth = 0;
    int nestingDepth = 0;
    int currentLine = 0;
    int currentFile = 0;
    int fileAfterRead = -1;  // the file the last token read came from, -1 when not known
    uint64_t indexedSource = 0;  // the parser's source serial sourceFileIndex belongs to, 0 for none
    int sourceFileIndex = 0;
    zkVarDef* scope = &scriptNamespaceDef;
    const zkVarDef* baseType = nullptr;

    static bool punctuationValid[PUNCTUATION_TABLE_SIZE];

    // Lexical level (Compiler.cpp).
    void ReadNextToken();
    int SourceFileIndex();
    void ReadVectorLiteral();
    void CheckUnexpectedEnd();
    // Keywords and punctuation never match a constant: the string "int" is a
    // value. The first characters are compared before the texts: most tokens
    // the parser asks about are not the one it names, and asking is inline
    // because the statement and expression levels ask after every token.
    bool IsToken(const char* text) const {
        if (eof || immediateType != nullptr || token.text.c_str()[0] != text[0]) {
            return false;
        }
        // Most texts asked for are one character, which the first and the length settle.
        return text[0] != '\0' && text[1] == '\0' ? token.text.Length() == 1 : token.text == text;
    }
    // Whether the token's text is that one character.
    bool IsSingle(char c) const { return token.text.Length() == 1 && token.text.c_str()[0] == c; }
    bool CheckToken(const char* text) {
        if (!IsToken(text)) {
            return false;
        }
        ReadNextToken();
        return true;
    }
    void ExpectToken(const char* text);
    zkTypeDef* TypeFromToken() const;
    zkTypeDef* ExpectType();
    zkStr ExpectName();
    [[noreturn]] void UnexpectedEnd() const;

    // Declarations (Compiler.cpp).
    void ParseDeclaration();
    void ParseNamespaceBody(zkVarDef* newScope);
    void ParseVariableDefinition(zkTypeDef* type, const char* name);
    void InitialiseLocal(zkVarDef* def, zkTypeDef* type, const char* name);
    zkTypeDef* ParseFunctionSignature(zkTypeDef* returnType, const char* name);
    void ParseFunctionDefinition(zkTypeDef* returnType, const char* name);
    void DeclareParameters(zkVarDef* def, const zkTypeDef* type);
    void ChainToAncestor(const zkTypeDef* objectType, const char* method, const scriptFunction_t* func, bool destroy);
    void ParseObjectDefinition(const char* name);
    void ParseScriptEventDeclaration(zkTypeDef* returnType, const char* name);
    static zkTypeDef* TypeForEventFormatChar(char letter);

    // Expressions, statements and code generation (CompilerExpressions.cpp).
    zkVarDef* EmitStatement(int row, zkVarDef* a, zkVarDef* b);
    zkVarDef* FoldConstants(int row, zkVarDef* a, zkVarDef* b);
    zkVarDef* FindOrAddConstant(zkTypeDef* type, const constantValue_t& value, const char* text);
    zkVarDef* IntConstant(zkTypeDef* type, int value);
    zkVarDef* JumpConstant(int from, int to);
    zkVarDef* ParseImmediate();
    zkVarDef* ParseExpression(int priority);
    zkVarDef* ParseOperators(zkVarDef* e, int level);
    zkVarDef* ParseBinary(zkVarDef* e, int row, int priority);
    zkVarDef* ConvertToAddress(zkVarDef* e, zkTypeDef*& pointedType);
    zkVarDef* StepMemberRead(int row, zkVarDef* e);
    static void KeepPending(zkVarDef* e);
    int MatchRow(int row, scriptKind_t ka, scriptKind_t kb, int kc) const;
    int PointerStoreRow(int row, scriptKind_t kb, const zkTypeDef* pointedType) const;
    zkVarDef* ParseTerm();
    zkVarDef* ParseUnary(const char* op);
    zkVarDef* ParseValue();
    zkVarDef* LookupDef(const char* name, const zkVarDef* baseObject);
    zkVarDef* LookupMember(const char* name, const zkVarDef* baseObject) const;
    zkVarDef* ImplicitSelfMember(const char* name);
    zkVarDef* ParseCall(zkVarDef* funcDef);
    zkVarDef* ParseEventCallOn(zkVarDef* object, zkVarDef* funcDef);
    zkVarDef* ParseMethodCall(zkVarDef* object, zkVarDef* funcDef);
    zkVarDef* ParseSysCall(zkVarDef* funcDef);
    zkVarDef* EmitCallArguments(int row, zkVarDef* funcDef, int firstParm, int startSize, zkVarDef* object);
    zkVarDef* CopyReturnValue(zkVarDef* funcDef);
    bool EmitArgumentPush(zkVarDef* expression, const zkTypeDef* parmType);
    void ParseStatement();
    void ParseBlock();
    void ParseReturn();
    void ParseIf();
    void ParseWhile();
    void ParseFor();
    void ParseDoWhile();
    void PatchLoopJumps(int start, int continueTarget);
    bool IsTrueConstant(const zkVarDef* def) const;
    zkVarDef* FindSelf() const;
};

// Counts one level of recursive descent while it lives.
class zkCompiler::NestingGuard {
public:
    explicit NestingGuard(zkCompiler& compiler) : compiler(compiler) {
        if (++compiler.nestingDepth > MAX_NESTING_DEPTH) {
            compiler.Error("nested too deeply (more than %d levels of parentheses, operators, blocks or namespaces)",
                           MAX_NESTING_DEPTH);
        }
    }
    ~NestingGuard() { compiler.nestingDepth--; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    zkCompiler& compiler;
};

#endif
