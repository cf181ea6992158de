/*
 * Turns script text into statements, definitions and types held by a zkProgram. CompileText resets
 * the parse state, queues the shared definitions script ahead of the text and parses declarations
 * until the source ends. The parse methods work by recursive descent on one token of look-ahead:
 * ReadNextToken classifies it and fills immediateType and immediate when it is a constant. The
 * scope pointer says which namespace, object or function new definitions go into, so a method that
 * changes it puts it back on its normal way out. Errors are thrown as zkCompileError, and
 * CompileText adds the file and line before passing them on.
 */
#include "game/script/Compiler.h"

#include <cstdarg>
#include <cstring>

#include "baselib/parse/Lexer.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"

namespace {
constexpr const char* DEFINITIONS_SCRIPT = "script/tolm_defs.script";

// The punctuations the language accepts besides "{", "}" and "$".
constexpr const char* COMPILER_PUNCTUATIONS[] = {
    "+=", "-=", "*=", "/=", "%=", "&=", "|=", "++", "--", "&&", "||", "<=", ">=", "==", "!=", "::", ";", ",",
    "~",  "!",  "*",  "/",  "%",  "(",  ")",  "-",  "+",  "=",  "[",  "]",  ".",  "<",  ">",  "&",  "|",  ":",
};
// Ties the list to its expected length, so a punctuation dropped or added by accident stops the
// build.
static_assert(sizeof(COMPILER_PUNCTUATIONS) / sizeof(COMPILER_PUNCTUATIONS[0]) == 36);

// The lexer's number for a punctuation text, 0 when there is none.
int PunctuationNumber(const char* text) {
    // The lexer's table has no count; an entry with a null text ends it.
    for (int i = 0; DefaultPunctuations[i].text != nullptr; i++) {
        if (std::strcmp(DefaultPunctuations[i].text, text) == 0) {
            return DefaultPunctuations[i].ident;
        }
    }
    return 0;
}

// Builds a token that no source text contained, for pushing back into the parser. For strings and
// names the subtype carries the text length, as in the 7 given for "include"; for punctuations it
// is the lexer's number.
zkToken MakeToken(int type, const char* text, int subtype) {
    zkToken made;
    made.type = type;
    made.text = text;
    made.subtype = subtype;
    made.line = 0;
    made.linesCrossed = 0;
    return made;
}
}  // namespace

// One table shared by all compilers and indexed by the lexer's punctuation number. Each
// constructor clears it and fills it again from the same list, so the contents come out the same.
bool zkCompiler::punctuationValid[PUNCTUATION_TABLE_SIZE];

zkCompiler::zkCompiler(zkProgram& program) : program(program) {
    std::memset(punctuationValid, 0, sizeof(punctuationValid));
    for (const char* text : COMPILER_PUNCTUATIONS) {
        const int number = PunctuationNumber(text);
        // PunctuationNumber gives 0 for a text the lexer doesn't know, and a number past the table
        // would write outside it; neither is marked, so such a punctuation is refused when read.
        if (number > 0 && number < PUNCTUATION_TABLE_SIZE) {
            punctuationValid[number] = true;
        }
    }
}

// Does not return: it throws. Callers rely on this and go on after a failed check without a
// return, often using a pointer that the check has just proved non-null.
void zkCompiler::Error(const char* fmt, ...) const {
    va_list args;
    va_start(args, fmt);
    const zkCompileError error = FormatCompileError(fmt, args);
    va_end(args);
    throw error;
}

// Compiles one text into the program. Parse state is reset here and not at the end, since an error
// leaves by exception with scope, brace depth and the rest as they were. What the program gained
// before the error is not taken back here.
void zkCompiler::CompileText(const char* text, const char* sourceName, bool consoleText) {
    zkTimer timer;
    timer.Start();
    scope = &scriptNamespaceDef;
    baseType = nullptr;
    callThread = false;
    loopDepth = 0;
    eof = false;
    // -1 means the file of the last read is not known, which makes ReadNextToken ask the parser
    // instead of using the remembered index.
    fileAfterRead = -1;
    indexedSource = 0;
    braceDepth = 0;
    immediateType = nullptr;
    currentLine = 0;
    console = consoleText;

    try {
        // A vector is written as one literal holding three numbers, such as 0 -1 0, so the lexer
        // has to accept literals of more than one character.
        parser.SetFlags(LexFlag_AllowMultiCharLiterals);
        parser.LoadMemory(text, static_cast<int>(std::strlen(text)), sourceName);
        // Listed backwards because the token pushed back last is read first: the parser meets #,
        // then include, then the script name, and so handles an include directive before the first
        // token of the text.
        const zkToken include[] = {
            MakeToken(TokenType_String, DEFINITIONS_SCRIPT, static_cast<int>(std::strlen(DEFINITIONS_SCRIPT))),
            MakeToken(TokenType_Name, "include", 7),
            MakeToken(TokenType_Punctuation, "#", PunctuationNumber("#")),
        };
        for (const zkToken& pushed : include) {
            parser.UnreadToken(&pushed);
        }
        token.line = 1;
        ReadNextToken();
        while (!eof) {
            scope = &scriptNamespaceDef;
            callThread = false;
            ParseDeclaration();
        }
    } catch (const zkCompileError& error) {
        // Console text has no file worth naming, so its errors carry the message alone.
        if (console) {
            throw zkCompileError(FormatTemp("Error: %s\n", error.error));
        }
        throw zkCompileError(FormatTemp("Error: file %s, line %d: %s\n", program.GetFilename(currentFile),
                                        currentLine, error.error));
    }
    timer.Stop();
    if (!console) {
        gameLocal.Printf("Compiled '%s': %.1f ms\n", sourceName, timer.Milliseconds());
    }
}

// --- lexical level ---

// The program's index of the current source's file, looked up once per source
// rather than after every token.
int zkCompiler::SourceFileIndex() {
    // The serial tells sources apart without comparing file names. Leaving an include changes it
    // as well, so the includer's index is looked up again on return.
    const uint64_t source = parser.CurrentSourceSerial();
    if (source != indexedSource) {
        sourceFileIndex = program.FileIndex(parser.CurrentFileName());
        indexedSource = source;
    }
    return sourceFileIndex;
}

// Moves the look-ahead on by one token. The old constant is wiped first, so whoever needs
// immediate or the token's text must take it before calling this.
void zkCompiler::ReadNextToken() {
    immediateType = nullptr;
    std::memset(&immediate, 0, sizeof(immediate));
    currentLine = token.line;
    // Only reading a token changes the file, so the file the last read ended in is the one this starts in.
    currentFile = fileAfterRead >= 0 ? fileAfterRead : SourceFileIndex();
    if (!parser.ReadToken(&token)) {
        fileAfterRead = -1;
        // At the end of the source token no longer describes anything new, so code that looks at
        // it has to ask eof first, as the error messages here do.
        eof = true;
        return;
    }
    fileAfterRead = SourceFileIndex();
    // Braces have to balance within a file, so the check is made where two tokens in a row come
    // from different files. It runs before the new token's own brace is counted below.
    if (currentFile != fileAfterRead) {
        CheckUnexpectedEnd();
    }
    switch (token.type) {
        case TokenType_String:
            immediateType = &scriptStringType;
            // Points into the token's own text and is good only until the next token is read; a
            // string that must live longer has to be copied.
            immediate.text = token.text.c_str();
            return;
        case TokenType_Literal:
            ReadVectorLiteral();
            return;
        case TokenType_Number:
            immediateType = &scriptFloatType;
            // Rounded to single precision at once, so constants have the same precision as the
            // float slot they are stored in.
            immediate.floatValue = zkToken::ToSinglePrecision(token.GetFloatValue());
            return;
        case TokenType_Name:
            return;
        case TokenType_Punctuation:
            // An entity constant is a $ followed by its name. The token becomes the name while
            // immediateType says entity, and that is how TypeFromToken and ExpectName know not to
            // take it for an ordinary word.
            if (IsSingle('$')) {
                immediateType = &scriptEntityType;
                parser.ReadToken(&token);
                // A second token was read after the file index was noted, so that index may be out
                // of date and the next read must look it up.
                fileAfterRead = -1;
                return;
            }
            if (IsSingle('{')) {
                braceDepth++;
                return;
            }
            if (IsSingle('}')) {
                braceDepth--;
                return;
            }
            // The range test has to come before the lookup, because the lexer knows more
            // punctuations than the language accepts and its numbers are not bounded by this
            // table.
            if (token.subtype >= 0 && token.subtype < PUNCTUATION_TABLE_SIZE && punctuationValid[token.subtype]) {
                return;
            }
            // Error throws, so control does not fall into the default case.
            Error("Unknown punctuation '%s'", token.text.c_str());
        default:
            Error("Unknown token '%s'", token.text.c_str());
    }
}

// A source that ends inside braces hands the next token to the includer.
void zkCompiler::CheckUnexpectedEnd() {
    if (braceDepth > 0 && !(token.type == TokenType_Punctuation && token.text == "}")) {
        UnexpectedEnd();
    }
}

void zkCompiler::UnexpectedEnd() const {
    // A scope without a type counts as void here, matches none of the kinds below and gets the
    // general message.
    const scriptKind_t kind = scope->typeDef != nullptr ? scope->Kind() : KIND_VOID;
    if (kind == KIND_FUNCTION) {
        Error("Unexpected end of file inside function '%s'.  Missing closing braces.", scope->Name());
    }
    if (kind == KIND_OBJECT) {
        Error("Unexpected end of file inside object '%s'.  Missing closing braces.", scope->Name());
    }
    if (kind == KIND_NAMESPACE && scope != &scriptNamespaceDef) {
        Error("Unexpected end of file inside namespace '%s'.  Missing closing braces.", scope->Name());
    }
    Error("Unexpected end of file inside braced section");
}

// Splits the literal with a lexer of its own, leaving the main parser where it is. A minus arrives
// as a separate token, so 0 -1 0 is read as 0, then - and 1 joined to -1, then 0. immediateType is
// set only after all three numbers are in.
void zkCompiler::ReadVectorLiteral() {
    const zkStr literal = token.text;
    zkLexer lexer(literal.c_str(), literal.Length(), "vector", LexFlag_NoErrors);
    for (int i = 0; i < 3; i++) {
        zkToken part;
        if (!lexer.ReadToken(&part)) {
            Error("Couldn't read vector. '%s' is not in the form of 'x y z'", literal.c_str());
        }
        float sign = 1.0f;
        if (part.type == TokenType_Punctuation && part.text == "-") {
            zkToken number;
            if (!lexer.ReadToken(&number) || number.type != TokenType_Number) {
                Error("expected a number following '-' but found '%s' in vector '%s'", number.text.c_str(),
                      literal.c_str());
            }
            part = number;
            sign = -1.0f;
        } else if (part.type != TokenType_Number) {
            Error("vector '%s' is not in the form of 'x y z'.  expected float value, found '%s'", literal.c_str(),
                  part.text.c_str());
        }
        immediate.vector[i] = sign * zkToken::ToSinglePrecision(part.GetFloatValue());
    }
    immediateType = &scriptVectorType;
}

// Tests the look-ahead and then steps past it, so on return the token is the one after the
// expected text.
void zkCompiler::ExpectToken(const char* text) {
    if (!IsToken(text)) {
        Error("expected '%s', found '%s'", text, eof ? "end of file" : token.text.c_str());
    }
    ReadNextToken();
}

// Answers null when the look-ahead is no type and never moves on, so the caller may try something
// else or report the word. Built-in keywords are tried before the program's own types.
zkTypeDef* zkCompiler::TypeFromToken() const {
    // A constant is not a type even if its text matches one: $float names an entity.
    if (eof || immediateType != nullptr || token.type != TokenType_Name) {
        return nullptr;
    }
    static const struct {
        const char* keyword;
        zkTypeDef* type;
    } keywords[] = {
        {"float", &scriptFloatType},     {"vector", &scriptVectorType}, {"entity", &scriptEntityType},
        {"string", &scriptStringType},   {"void", &scriptVoidType},     {"object", &scriptObjectType},
        {"boolean", &scriptBooleanType}, {"namespace", &scriptNamespaceType},
        {"scriptEvent", &scriptScriptEventType},
    };
    const char first = token.text.c_str()[0];
    for (const auto& entry : keywords) {
        if (entry.keyword[0] == first && token.text == entry.keyword) {
            return entry.type;
        }
    }
    zkTypeDef* type = program.FindTypeByName(token.text.c_str());
    // The program also keeps function types under names, for example those of declared events.
    // Requiring descent from object keeps these out of declarations.
    return type != nullptr && type->Inherits(&scriptObjectType) ? type : nullptr;
}

zkTypeDef* zkCompiler::ExpectType() {
    zkTypeDef* type = TypeFromToken();
    if (type == nullptr) {
        Error("\"%s\" is not a type", eof ? "end of file" : token.text.c_str());
    }
    // Both scope rules are checked before the token is passed, so the error still points at the
    // offending keyword.
    if (type == &scriptScriptEventType && scope != &scriptNamespaceDef) {
        Error("scriptEvents can only defined in the global namespace");
    }
    if (type == &scriptNamespaceType && scope->Kind() != KIND_NAMESPACE) {
        Error("A namespace may only be defined globally, or within another namespace");
    }
    ReadNextToken();
    return type;
}

zkStr zkCompiler::ExpectName() {
    if (eof || immediateType != nullptr || token.type != TokenType_Name) {
        Error("'%s' is not a name", eof ? "end of file" : token.text.c_str());
    }
    // Copied out because reading the next token overwrites the text.
    zkStr name = token.text;
    ReadNextToken();
    return name;
}

// --- declarations ---

void zkCompiler::ParseDeclaration() {
    if (CheckToken(";")) {
        return;
    }
    zkTypeDef* type = ExpectType();
    // An event declaration has two types in a row, the scriptEvent keyword and then the return
    // type, before its name.
    if (type == &scriptScriptEventType) {
        zkTypeDef* returnType = ExpectType();
        const zkStr name = ExpectName();
        ParseScriptEventDeclaration(returnType, name.c_str());
        return;
    }
    const zkStr name = ExpectName();
    if (type == &scriptNamespaceType) {
        // A namespace may be opened more than once: a definition found here is reused and its body
        // adds to the earlier ones.
        zkVarDef* def = program.FindDef(type, name.c_str(), scope);
        if (def == nullptr) {
            def = program.NewDef(type, name.c_str(), scope, false);
        }
        ParseNamespaceBody(def);
    } else if (CheckToken("::")) {
        // The member's scope replaces the function's below, so the check in
        // ParseFunctionDefinition could no longer see that this is a body.
        if (scope->Kind() == KIND_FUNCTION) {
            Error("Functions may not be defined within other functions");
        }
        // Searched without a type, since only the name before the :: is known at this point.
        zkVarDef* holder = program.FindDef(nullptr, name.c_str(), scope);
        if (holder == nullptr) {
            Error("Unknown object name '%s'", name.c_str());
        }
        const zkStr functionName = ExpectName();
        zkVarDef* oldScope = scope;
        // The body is parsed as if it stood inside the holder. For an object this adds the self
        // parameter and makes the function a method, the same as when it is written in the
        // object's own braces.
        scope = holder;
        ExpectToken("(");
        ParseFunctionDefinition(type, functionName.c_str());
        scope = oldScope;
    } else if (type == &scriptObjectType) {
        ParseObjectDefinition(name.c_str());
    } else if (CheckToken("(")) {
        ParseFunctionDefinition(type, name.c_str());
    } else {
        // The type is read once and serves each name of a comma-separated list; each may have its
        // own initialiser.
        ParseVariableDefinition(type, name.c_str());
        while (CheckToken(",")) {
            const zkStr next = ExpectName();
            ParseVariableDefinition(type, next.c_str());
        }
        ExpectToken(";");
    }
}

void zkCompiler::ParseNamespaceBody(zkVarDef* newScope) {
    NestingGuard guard(*this);
    zkVarDef* oldScope = scope;
    // The global namespace has no braces of its own and is read to the end of the source.
    if (newScope != &scriptNamespaceDef) {
        ExpectToken("{");
    }
    while (!eof) {
        scope = newScope;
        callThread = false;
        if (newScope != &scriptNamespaceDef && CheckToken("}")) {
            break;
        }
        ParseDeclaration();
    }
    scope = oldScope;
}

// Inside a function an initialiser is an expression, stored by a statement at run time. Outside
// one there is nothing to run, so only a constant is accepted and its value goes straight into the
// definition.
void zkCompiler::ParseVariableDefinition(zkTypeDef* type, const char* name) {
    if (program.FindDef(type, name, scope) != nullptr) {
        Error("%s redeclared", name);
    }
    zkVarDef* def = program.NewDef(type, name, scope, false);
    const bool inFunction = scope->Kind() == KIND_FUNCTION;
    if (CheckToken("=")) {
        if (inFunction) {
            InitialiseLocal(def, type, name);
            return;
        }
        bool negate = false;
        if (CheckToken("-")) {
            // Checked after the minus has been passed, so the look-ahead is the number. Vectors
            // carry their signs inside the literal and need no minus here: "float x = -5" reaches
            // this point with 5 and stores -5.
            if (immediateType != &scriptFloatType) {
                Error("wrong immediate type for '-' on variable '%s'", name);
            }
            negate = true;
        }
        // The types must be the same; nothing is converted here, unlike for locals. An ordinary
        // word leaves immediateType null and is refused too.
        if (immediateType != type) {
            Error("wrong immediate type for '%s'", name);
        }
        if (type->Type() == KIND_STRING) {
            def->AssignString(token.text.c_str(), false);
        } else {
            if (negate) {
                immediate.floatValue = -immediate.floatValue;
            }
            def->AssignValue(immediate, false);
        }
        // Only now may the constant be passed, since reading on clears immediate and replaces the
        // token's text.
        ReadNextToken();
    } else if (!inFunction && type->Type() == KIND_STRING) {
        def->AssignString("", false);
    } else if (!inFunction && type->Type() == KIND_OBJECT) {
        std::memset(def->value.bytes, 0, sizeof(int32_t));
    }
}

// A local's initialiser: the store chosen from the declared and the value's type.
void zkCompiler::InitialiseLocal(zkVarDef* def, zkTypeDef* type, const char* name) {
    zkVarDef* value = ParseExpression(TOP_PRIORITY);
    const zkTypeDef* valueType = value->typeDef;
    const scriptKind_t t = type->Type();
    const scriptKind_t v = valueType->Type();
    // Stays -1 only on the path to Error, which throws, so no statement is emitted with it.
    int row = -1;
    if (t == KIND_FLOAT && v == KIND_FLOAT) {
        row = OP_STORE_F;
    } else if (t == KIND_VECTOR && v == KIND_VECTOR) {
        row = OP_STORE_V;
    } else if (t == KIND_STRING && v == KIND_STRING) {
        row = OP_STORE_S;
    } else if (t == KIND_ENTITY && (v == KIND_ENTITY || v == KIND_OBJECT)) {
        row = OP_STORE_ENT;
    } else if (t == KIND_OBJECT && v == KIND_ENTITY) {
        row = OP_STORE_OBJENT;
    } else if (t == KIND_OBJECT && valueType->Inherits(type)) {
        // An object may be stored in a variable of a type it inherits from, but not the other way
        // round. An entity value has no object type to compare here, which is why it has its own
        // store above.
        row = OP_STORE_OBJ;
    } else if (t == KIND_BOOLEAN && v == KIND_BOOLEAN) {
        row = OP_STORE_BOOL;
    } else if (t == KIND_STRING && v == KIND_FLOAT) {
        row = OP_STORE_FTOS;
    } else if (t == KIND_STRING && v == KIND_BOOLEAN) {
        row = OP_STORE_BTOS;
    } else if (t == KIND_STRING && v == KIND_VECTOR) {
        row = OP_STORE_VTOS;
    } else if (t == KIND_BOOLEAN && v == KIND_FLOAT) {
        row = OP_STORE_FTOBOOL;
    } else if (t == KIND_FLOAT && v == KIND_BOOLEAN) {
        row = OP_STORE_BOOLTOF;
    } else {
        Error("bad initialization for '%s'", name);
    }
    // The value is the first operand and the variable the second, the source before the
    // destination.
    EmitStatement(row, value, def);
}

// Called with the opening parenthesis already passed. Outside a namespace the scope is an object,
// and self goes in front: a method declared with two parameters has three, and parameter 0 is the
// object.
zkTypeDef* zkCompiler::ParseFunctionSignature(zkTypeDef* returnType, const char* name) {
    zkTypeDef signature(KIND_FUNCTION, nullptr, name, scriptFunctionType.Size(), returnType);
    if (scope->Kind() != KIND_NAMESPACE) {
        signature.AddFunctionParm(scope->typeDef, "self");
    }
    if (!CheckToken(")")) {
        do {
            zkTypeDef* type = ExpectType();
            const zkStr parmName = ExpectName();
            signature.AddFunctionParm(type, parmName.c_str());
        } while (CheckToken(","));
        ExpectToken(")");
    }
    return program.InternType(signature, true);
}

// Handles both a bare declaration and a full definition. The two meet through the interned type
// and the name, so a body written later fills the function record that the declaration made.
void zkCompiler::ParseFunctionDefinition(zkTypeDef* returnType, const char* name) {
    if (scope->Kind() != KIND_NAMESPACE && !scope->typeDef->IsObjectDerived()) {
        Error("Functions may not be defined within other functions");
    }
    zkTypeDef* type = ParseFunctionSignature(returnType, name);
    zkVarDef* def = program.FindDef(type, name, scope);
    scriptFunction_t* func = nullptr;
    if (def != nullptr) {
        func = def->value.function;
        // A first statement of 0 marks a function that has no body yet. It may be declared again
        // or defined, but a second one after the body is refused.
        if (func->firstStatement != 0) {
            Error("%s redeclared", def->ScopedName());
        }
    } else {
        def = program.NewDef(type, name, scope, false);
        try {
            func = program.NewFunction(def);
        } catch (const zkCompileError&) {
            // A definition without its function record must not be found by a later compile.
            program.DeleteDef(def, scope);
            throw;
        }
        type->SetDef(def);
        // Done only when the definition is new; a method declared first and defined later is
        // already in the object's list.
        if (scope->typeDef->IsObjectDerived()) {
            scope->typeDef->AddMethod(func);
        }
    }

    // Starts from nothing because an earlier declaration has filled these already. Without the
    // reset, one vector argument of 16 bytes would count as 32 after declaration and definition.
    func->parmSizes.Clear();
    func->parmBytes = 0;
    for (int i = 0; i < type->NumParms(); i++) {
        const int size = ScriptSlotSize(type->GetParmType(i));
        func->parmSizes.Append(size);
        func->parmBytes += size;
    }
    // No brace means a declaration only: it ends with a semicolon and firstStatement stays 0.
    if (!CheckToken("{")) {
        ExpectToken(";");
        return;
    }

    DeclareParameters(def, type);
    zkVarDef* oldScope = scope;
    scope = def;
    // Taken before the init chain below is emitted, so the ancestor's constructor call is part of
    // this function.
    func->firstStatement = program.NumStatements();
    // Asks the old scope, since scope already points at the function itself.
    const bool member = oldScope->typeDef->IsObjectDerived();
    if (member && zkStr::CompareNoCase(name, "init") == 0) {
        ChainToAncestor(oldScope->typeDef, "init", func, false);
    }
    ParseBlock();
    if (member && zkStr::CompareNoCase(name, "destroy") == 0) {
        ChainToAncestor(oldScope->typeDef, "destroy", func, true);
    }
    // Emitted even after an explicit return, so control cannot run on into the next function. It
    // comes after the destroy chain, which therefore does not turn this return into a jump.
    EmitStatement(OP_RETURN, nullptr, nullptr);
    func->statementCount = program.NumStatements() - func->firstStatement;
    scope = oldScope;
}

// Parameters are the first stack slots; one name used twice is refused.
// They are the newest definitions while they are made, so an earlier
// parameter of the same name heads its name's chain.
void zkCompiler::DeclareParameters(zkVarDef* def, const zkTypeDef* type) {
    for (int i = 0; i < type->NumParms(); i++) {
        const char* parmName = type->GetParmName(i);
        // For (float a, float a) the second pass finds the first a with this function as its
        // scope. The same name in another scope is no clash.
        const zkVarDef* newest = program.FirstDefNamed(parmName);
        if (newest != nullptr && newest->scope == def) {
            Error("'%s' defined more than once in function parameters", parmName);
        }
        const zkVarDef* parm = program.NewDef(type->GetParmType(i), parmName, def, false);
        // A vector local takes 24 bytes of its frame, but the caller pushes a
        // vector argument in 16: each parameter must sit where it was pushed.
        if (parm->Kind() == KIND_VECTOR) {
            // Pulls the frame's end back to the pushed size. A vector at offset 4 then ends the
            // frame at 20 and not 28, and the next parameter starts at 20.
            def->value.function->frameSize = parm->value.offset + ScriptSlotSize(parm->typeDef);
        }
    }
}

// Constructors call the nearest ancestor's init before their body;
// destructors call the nearest ancestor's destroy after it, early returns included.
void zkCompiler::ChainToAncestor(const zkTypeDef* objectType, const char* method, const scriptFunction_t* func,
                                 bool destroy) {
    const scriptFunction_t* ancestor = nullptr;
    // Stops at the nearest ancestor that has the method. That one was compiled with its own chain,
    // so it reaches the ancestors further up and none is called twice.
    for (const zkTypeDef* type = objectType->SuperClass(); type != nullptr && type != &scriptObjectType;
         type = type->SuperClass()) {
        ancestor = program.FindFunction(FormatTemp("%s::%s", type->Name(), method));
        if (ancestor != nullptr) {
            break;
        }
    }
    if (ancestor == nullptr) {
        return;
    }
    if (destroy) {
        // Noted before anything is emitted, so it is both the end of the body and the place where
        // the push and call will stand. A return at statement 12 with the end at 20 becomes a jump
        // from 12 to 20.
        const int end = program.NumStatements();
        for (int i = func->firstStatement; i < end; i++) {
            if (program.GetStatement(i).opcode == OP_RETURN) {
                zkVarDef* jump = JumpConstant(i, end);
                scriptStatement_t& statement = program.ChangeStatement(i);
                statement.opcode = OP_GOTO;
                statement.a = jump;
            }
        }
    }
    // The object is passed on as the ancestor's own self, which is parameter 0 of its type.
    EmitArgumentPush(FindSelf(), ancestor->type->GetParmType(0));
    EmitStatement(OP_CALL, ancestor->def, nullptr);
}

void zkCompiler::ParseObjectDefinition(const char* name) {
    if (scope->Kind() != KIND_NAMESPACE) {
        Error("Objects cannot be defined within functions or other objects");
    }
    if (program.FindTypeByName(name) != nullptr) {
        Error("'%s' : redefinition; different basic types", name);
    }
    zkTypeDef* parent = &scriptObjectType;
    if (CheckToken(":")) {
        parent = ExpectType();
        if (!parent->Inherits(&scriptObjectType)) {
            Error("Objects may only inherit from objects.");
        }
    }
    // A derived object starts at its parent's size, so its own fields follow the inherited ones. A
    // parent that is plain object contributes no fields and the size starts at 0.
    zkTypeDef* objectType =
        program.NewType(KIND_OBJECT, nullptr, name, parent == &scriptObjectType ? 0 : parent->Size(), parent);
    zkVarDef* objectDef = program.NewDef(objectType, name, scope, true);
    objectType->SetDef(objectDef);
    // Inherited methods go in before the object's own are parsed.
    for (int i = 0; i < parent->NumMethods(); i++) {
        objectType->AddMethod(parent->Method(i));
    }

    zkVarDef* oldScope = scope;
    scope = objectDef;
    ExpectToken("{");
    while (!CheckToken("}")) {
        // At the end of the source no closing brace can come, so the missing one is reported here
        // by the object's name.
        if (eof) {
            UnexpectedEnd();
        }
        if (CheckToken(";")) {
            continue;
        }
        zkTypeDef* memberType = ExpectType();
        const zkTypeDef fieldType(KIND_FIELD, nullptr, FormatTemp("%s field", memberType->Name()),
                                  scriptFieldType.Size(), memberType);
        const zkStr memberName = ExpectName();
        if (CheckToken("(")) {
            // The scope is the object, so the function gets self and joins the method list. A body
            // may follow here or later through the :: form.
            ParseFunctionDefinition(memberType, memberName.c_str());
            continue;
        }
        zkTypeDef* interned = program.InternType(fieldType, true);
        program.NewDef(interned, memberName.c_str(), scope, false);
        objectType->AddField(interned, memberName.c_str());
        ExpectToken(";");
    }
    scope = oldScope;
    ExpectToken(";");
}

// Maps an event's format letter to the script type. Integers and floats both become float, and an
// entity that may be null is still an entity. Null is returned for a letter scripts cannot
// express.
zkTypeDef* zkCompiler::TypeForEventFormatChar(char letter) {
    switch (letter) {
        case D_EVENT_INTEGER:
        case D_EVENT_FLOAT:
            return &scriptFloatType;
        case D_EVENT_ENTITY:
        case D_EVENT_ENTITY_NULL:
            return &scriptEntityType;
        case D_EVENT_STRING:
            return &scriptStringType;
        case D_EVENT_VECTOR:
            return &scriptVectorType;
        case D_EVENT_VOID:
            return &scriptVoidType;
        default:
            return nullptr;
    }
}

// Makes an engine event callable from scripts. The declaration is compared with the event's own
// format letter by letter, so a script cannot pass arguments the event does not expect.
void zkCompiler::ParseScriptEventDeclaration(zkTypeDef* returnType, const char* name) {
    const zkEventDef* event = zkEventDef::FindEvent(name);
    if (event == nullptr) {
        Error("Unknown event '%s'", name);
    }
    const zkTypeDef* expectedReturn = TypeForEventFormatChar(event->GetReturnType());
    if (expectedReturn == nullptr) {
        Error("Invalid return type '%c' in definition of '%s' event.", event->GetReturnType(), name);
    }
    if (returnType != expectedReturn) {
        Error("Return type doesn't match internal return type '%s'", expectedReturn->Name());
    }

    zkTypeDef signature(KIND_FUNCTION, nullptr, name, scriptFunctionType.Size(), returnType);
    ExpectToken("(");
    const char* format = event->GetArgFormat();
    const int count = static_cast<int>(std::strlen(format));
    for (int i = 0; i < count; i++) {
        if (IsToken(")")) {
            Error("Too few parameters for event definition.  Internal definition has %d parameters.", count);
        }
        zkTypeDef* expected = TypeForEventFormatChar(format[i]);
        // Void is valid as a return type but not as a parameter, so it is refused here although
        // the mapping accepts it.
        if (expected == nullptr || expected == &scriptVoidType) {
            Error("Invalid parameter '%c' in definition of '%s' event.", format[i], name);
        }
        zkTypeDef* type = ExpectType();
        const zkStr parmName = ExpectName();
        if (type != expected) {
            Error("The type of parm %d ('%s') does not match the internal type '%s' in definition of '%s' event.",
                  i + 1, parmName.c_str(), expected->Name(), name);
        }
        // The parameter names are read for the syntax and the error text, then dropped, as an
        // event has no script body that could use them.
        signature.AddFunctionParm(type, "");
        // No comma is demanded before a closing parenthesis, so the next pass can give the better
        // message. With two arguments expected and (float a) given, the second pass reports too
        // few parameters.
        if (i < count - 1 && !IsToken(")")) {
            ExpectToken(",");
        }
    }
    if (!CheckToken(")")) {
        Error("Too many parameters for event definition.  Internal definition has %d parameters.", count);
    }
    ExpectToken(";");

    // The definitions script is included ahead of each compiled text, so the same event may be
    // declared again. An identical declaration for the same event is accepted and adds nothing.
    zkTypeDef* existing = program.FindTypeByName(name);
    if (existing != nullptr) {
        const zkVarDef* def = existing->Def();
        // The kind is checked before value.function is read, because what a definition's value
        // holds depends on its kind.
        const bool sameEvent = def != nullptr && def->typeDef == existing && existing->Type() == KIND_FUNCTION &&
                               def->value.function != nullptr && def->value.function->event == event;
        if (!existing->SameSignature(signature) || !sameEvent) {
            Error("Type mismatch on redefinition of '%s'", name);
        }
        return;
    }
    zkTypeDef* type = program.NewType(signature);
    zkVarDef* def = program.NewDef(type, name, &scriptNamespaceDef, true);
    type->SetDef(def);
    scriptFunction_t* func = program.NewFunction(def);
    func->event = event;
    for (int i = 0; i < type->NumParms(); i++) {
        func->parmSizes.Append(type->GetParmType(i)->Size());
        func->parmBytes += type->GetParmType(i)->Size();
    }
    // An event has no locals, so its frame is just its arguments.
    func->frameSize = func->parmBytes;
}
