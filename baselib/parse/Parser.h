#ifndef BASELIB_PARSE_PARSER_H
#define BASELIB_PARSE_PARSER_H

// The preprocessing reader: text formats with defines, includes and
// conditional blocks are read through it instead of a bare zkLexer. Tokens
// come from a stack of sources (the loaded file or buffer with every file it
// includes on top); '#' directives and '$' evaluations run as they are met,
// defines are expanded (parameters, stringizing, pasting), adjacent strings
// are joined and the tokens of false conditional blocks are dropped. The
// lexer's expect/parse/skip operations are offered over this stream.
//
// Expansions go to the front of the pushed-back list and are read again, so
// a define whose body names another define is expanded in turn. A name that
// names its own define inside that define's body is flagged and never
// expanded, but two defines naming each other are not caught by that flag:
// every pushed-back token therefore remembers how many expansions produced
// it, and an expansion deeper than MAX_EXPANSION_DEPTH is an error instead of
// an endless read. The same limit bounds defines used inside the arguments
// of other defines, which expand recursively. Include chains and directives
// that nest through a #define's parameter list have limits of their own, so
// no text, however crafted, exhausts the stack.
//
// Depth does not bound size: two dozen defines, each naming the one below
// twice, expand to millions of tokens within the depth limit. Every token an
// outermost expansion produces (its nested expansions and the defines in its
// arguments included) is therefore counted against MAX_EXPANSION_TOKENS, and
// the evaluator stops collecting at its value limit instead of after the
// whole expression has been expanded.
//
// The code is split by responsibility: Parser.cpp (object, sources,
// includes, the reading pipeline and the expect/parse helpers),
// ParserDefines.cpp (the define table and expansion), ParserDirectives.cpp
// (directives, conditional blocks, evaluation results) and ParserEval.cpp
// (the expression evaluator).

#include <cstdint>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "baselib/text/Str.h"

// Lexer flag bits that only the parser reads; the lexer carries them unread.
enum zkParserFlag : uint32_t {
    LexFlag_NoDollarDirectives = 0x20,  // a '$' punctuation is passed through as an ordinary token
    LexFlag_NoAngleIncludes = 0x40,     // #include <...> is read and accepted but includes nothing
};

// Token flag bits the parser sets.
enum zkTokenFlag : int {
    TokenFlag_RecursiveDefine = 0x1,  // set by #define on a body name equal to the define's own name: never expanded
};

// Kinds of conditional block.
enum zkCondKind : int {
    CondKind_If = 1,      // opened by #if
    CondKind_Else = 2,    // opened by #else
    CondKind_Elif = 4,    // opened by #elif
    CondKind_Ifdef = 8,   // opened by #ifdef
    CondKind_Ifndef = 16, // opened by #ifndef
};

// A token on the parser's lists. On the pushed-back list it records how
// many define expansions produced it, so that defines expanding into each
// other are stopped.
struct parserToken_t : public zkToken {
    int expansionDepth = 0;
};

// An owned list of heap tokens linked through zkToken::next. Tokens are
// individual heap blocks so that lists of any length grow, splice and
// shrink in constant time per token.
class zkParserTokenList {
public:
    zkParserTokenList() = default;
    ~zkParserTokenList() { Clear(); }
    zkParserTokenList(const zkParserTokenList&) = delete;
    zkParserTokenList& operator=(const zkParserTokenList&) = delete;
    zkParserTokenList(zkParserTokenList&& other) noexcept : head(other.head), tail(other.tail) {
        other.head = nullptr;
        other.tail = nullptr;
    }

    // Appends a heap copy of the token.
    void Append(const zkToken& token);
    parserToken_t* First() const { return head; }
    parserToken_t* Last() const { return tail; }
    bool IsEmpty() const { return head == nullptr; }
    static parserToken_t* Next(const parserToken_t* token) { return static_cast<parserToken_t*>(token->next); }
    // Unlinks and frees the token after `token`.
    void RemoveNext(parserToken_t* token);
    // Hands the tokens to the caller (first one returned) and leaves the list empty.
    parserToken_t* Release();
    void Clear();
    static void FreeChain(parserToken_t* first);

private:
    parserToken_t* head = nullptr;
    parserToken_t* tail = nullptr;
};

// One define: a single heap block holding the record followed by its name.
struct parserDefine_t {
    char* name;                // NUL-terminated, stored right behind the record
    int numParms;              // declared parameters; 0 without a list and for an empty list
    zkParserTokenList parms;   // parameter names in declaration order
    zkParserTokenList tokens;  // the body in source order
    parserDefine_t* hashNext;  // next record of the same hash chain
};

// One open conditional block; the blocks form a stack, top first.
struct parserConditional_t {
    int kind;                   // zkCondKind
    int skip;                   // 1 when the block's tokens are dropped
    const zkLexer* source;      // the source that was current when the block opened
    parserConditional_t* next;  // the block below
};

class zkParser {
public:
    static constexpr int DEFINE_HASH_SIZE = 2048;
    // Arguments a define may be given when it is used.
    static constexpr int MAX_DEFINE_PARMS = 128;
    // How deep define expansions may nest: counted along the chain of
    // expansions that produced a token, and over defines used inside the
    // arguments of other defines.
    static constexpr int MAX_EXPANSION_DEPTH = 256;
    // How many tokens one outermost expansion may produce, counting every
    // expansion nested in it; a stringized argument counts its tokens. Far
    // beyond what real defines produce, and small enough that the lists an
    // expansion holds at once stay within some tens of megabytes.
    static constexpr int MAX_EXPANSION_TOKENS = 1 << 18;
    // How many sources the source stack may hold (the loaded one included).
    static constexpr int MAX_INCLUDE_DEPTH = 64;
    // How deep directives may nest: a #define reads the token after its '('
    // through the full reading pipeline, which runs further directives.
    static constexpr int MAX_DIRECTIVE_DEPTH = 64;
    // Capacities of the evaluator's fixed workspace.
    static constexpr int MAX_EVAL_VALUES = 64;
    static constexpr int MAX_EVAL_OPERATORS = 64;

    zkParser();
    explicit zkParser(int flags);
    // Sets the flags and loads the buffer as LoadMemory does.
    zkParser(const char* buffer, int length, const char* name, int flags = 0);
    ~zkParser();

    zkParser(const zkParser&) = delete;
    zkParser& operator=(const zkParser&) = delete;

    // A parser loads exactly one source in its lifetime; a second load is a
    // fatal error. 0, without a message of the parser's, when the file does
    // not open.
    int LoadFile(const char* fileName, bool osPath = false);
    // The buffer must stay valid while the parser lives and hold a NUL at
    // offset length (or earlier).
    int LoadMemory(const char* buffer, int length, const char* name);

    // The next preprocessed token; 0 at the end of input or after a failed
    // directive or define expansion.
    int ReadToken(zkToken* token);
    // Any number of tokens may be pushed back; they come back last-pushed first.
    int UnreadToken(const zkToken* token);

    int ExpectAnyToken(zkToken* token);
    int ExpectTokenString(const char* text);
    int ExpectTokenType(int type, int subtype, zkToken* token);
    int ParseInt();
    float ParseFloat();
    bool ParseBool();
    const char* ParseRestOfLine(zkStr& out);
    int SkipRestOfLine();
    int SkipUntilString(const char* text);

    // Stores the flags and gives them to every source on the stack.
    void SetFlags(int newFlags);
    // The name of the source the next token comes from (an included file's
    // full path); "" when nothing is loaded.
    const char* CurrentFileName() const { return scriptStack != nullptr ? scriptStack->fileName.c_str() : ""; }
    // Changes whenever the current source does (a load, an include, the end of
    // one) and never comes back, in this parser or another: what a caller
    // derived from the current source holds while this stays the same.
    uint64_t CurrentSourceSerial() const { return sourceSerial; }
    void ClearMarker();

    // Through the current source's lexer, which frames the message with file
    // and line and applies its error flags; nothing without a source.
    void Error(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    void Warning(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);
    // Whether the current source has met an error, printed or not.
    bool HadError() const { return scriptStack != nullptr && scriptStack->HadError(); }

    // The bucket of a define name.
    static int DefineHash(const char* name);

private:
    // Punctuation identifiers of the default table that the parser handles.
    enum Punctuation : int {
        Punct_LogicAnd = 5,
        Punct_LogicOr = 6,
        Punct_GreaterEqual = 7,
        Punct_LessEqual = 8,
        Punct_Equal = 9,
        Punct_NotEqual = 10,
        Punct_Increment = 16,
        Punct_Decrement = 17,
        Punct_ShiftRight = 21,
        Punct_ShiftLeft = 22,
        Punct_Multiply = 26,
        Punct_Divide = 27,
        Punct_Modulo = 28,
        Punct_Add = 29,
        Punct_Subtract = 30,
        Punct_BitAnd = 32,
        Punct_BitOr = 33,
        Punct_BitXor = 34,
        Punct_BitNot = 35,
        Punct_LogicNot = 36,
        Punct_Greater = 37,
        Punct_Less = 38,
        Punct_Colon = 42,
        Punct_Question = 43,
        Punct_ParenOpen = 44,
        Punct_ParenClose = 45,
    };

    // The tokens of an expression being collected for the evaluator.
    struct EvalCollection {
        zkParserTokenList tokens;
        bool definedMark = false;  // the next name is the operand of 'defined'
        int values = 0;            // numbers and 'defined' operands kept so far
    };

    // The four ways an evaluation result is pushed back as a number.
    enum class ResultForm { Eval, EvalFloat, DollarInt, DollarFloat };

    // Counts one level of nesting while it lives.
    class NestingScope {
    public:
        explicit NestingScope(int& counter) : counter(counter) { counter++; }
        ~NestingScope() { counter--; }
        NestingScope(const NestingScope&) = delete;
        NestingScope& operator=(const NestingScope&) = delete;

    private:
        int& counter;
    };

    // A #define whose record is being filled (ParserDefines.cpp).
    class DefineBuild;

    using DirectiveHandler = int (zkParser::*)();
    struct Directive {
        const char* name;
        DirectiveHandler handler;
    };
    static const Directive conditionalDirectives[];
    static const Directive otherDirectives[];

    // --- state ---
    int loaded;                       // set by a successful load
    zkStr filename;                   // the name given to LoadFile or LoadMemory
    bool osPath;                      // as passed to LoadFile; every #include loads with it
    int flags;                        // lexer flags plus the parser's own; every source carries them
    zkLexer* scriptStack;             // current source; linked through zkLexer::next to the loaded one
    uint64_t sourceSerial = 0;        // see CurrentSourceSerial; set with scriptStack by SetSource
    parserToken_t* tokens;            // pushed-back tokens, read before any source; linked through next
    parserDefine_t** defineHash;      // DEFINE_HASH_SIZE chain heads, allocated at load
    // One bit per first byte of every define name made so far (a removal
    // keeps its bit): a name whose first byte has none is no define, and
    // most names never are.
    uint64_t defineFirstBytes[4];
    parserConditional_t* indentStack; // open conditional blocks, top first
    int skip;                         // number of open blocks that skip
    const char* marker;               // where the first token read from a source after ClearMarker starts

    // Bookkeeping of the nesting limits.
    int lastTokenDepth;               // expansion depth of the token ReadSourceToken gave last
    int activeExpansions;             // PushDefineExpansion calls in progress
    int expansionTokens;              // tokens produced since the outermost expansion began
    int directiveDepth;               // HandleDirective calls in progress
    DefineBuild* definesInProgress;   // innermost #define being filled

    void Init(int newFlags);
    void InstallSource(zkLexer* script, const char* name);

    // --- sources and the reading pipeline (Parser.cpp) ---
    int ReadSourceToken(zkToken* token);
    // Pushes back a token just read, keeping its expansion depth.
    void UnreadSourceToken(const zkToken* token);
    void PushToken(const zkToken& token, int expansionDepth);
    void FreePushedTokens();
    int ReadLineToken(zkToken* token);
    // Everything of ReadToken but the joining of adjacent strings.
    int ReadExpandedToken(zkToken* token);
    void SetSource(zkLexer* script);
    void PopSource();
    int SourceCount() const;
    static bool IsPunctuation(const zkToken& token, const char* text);
    // Whether the token is the punctuation of that one character.
    static bool IsSinglePunctuation(const zkToken& token, char c) {
        return token.type == TokenType_Punctuation && token.text.Length() == 1 && token.text.c_str()[0] == c;
    }
    bool MayBeDefine(const char* name) const {
        const unsigned char first = static_cast<unsigned char>(name[0]);
        return ((defineFirstBytes[first >> 6] >> (first & 63)) & 1) != 0;
    }
    static zkToken MakeToken(int type, const char* text, int subtype, int line);

    // --- includes (Parser.cpp) ---
    int HandleInclude();
    int IncludeQuotedFile(const zkToken& operand);
    int IncludeAngleFile();
    void BuildIncludeCandidate(const char* operand, zkStr& candidate);
    int PushIncludedSource(zkLexer* script);

    // --- defines (ParserDefines.cpp) ---
    parserDefine_t* FindDefine(const char* name) const;
    parserDefine_t* NewDefine(const char* name);
    static void FreeDefine(parserDefine_t* define);
    void RemoveDefine(const char* name);
    void FreeDefines();
    static int FindParameter(const parserDefine_t* define, const zkToken& token);
    int HandleDefine();
    int ReadDefineParameters(parserDefine_t* define);
    int HandleUndef();
    int PushDefineExpansion(parserDefine_t* define, const zkToken& nameToken, int depth);
    int ReadDefineArguments(parserDefine_t* define, std::vector<zkParserTokenList>& args);
    int BuildDefineExpansion(const parserDefine_t* define, const zkToken& nameToken,
                             const std::vector<zkParserTokenList>& args, zkParserTokenList& out);
    int PasteTokens(zkParserTokenList& expansion);
    // Counts tokens an expansion of the define produces; 0 past MAX_EXPANSION_TOKENS.
    int CountExpansionTokens(const parserDefine_t* define, int count);
    static bool MergeTokens(zkToken& first, const zkToken& second);

    // --- directives and conditional blocks (ParserDirectives.cpp) ---
    int HandleDirective();
    int HandleDollarDirective();
    static DirectiveHandler FindDirective(const Directive* table, const zkToken& name);
    void PushConditional(int kind, int skipBlock);
    void PopConditional();
    // Closes the blocks the source opened; with a warning each when it ended normally.
    void CloseConditionals(const zkLexer* source, bool warn);
    void FreeConditionals();
    void DropRestOfLine();
    int HandleIf();
    int HandleIfdef();
    int HandleIfndef();
    int HandleIfdefKind(int kind);
    int HandleElif();
    int HandleElse();
    int HandleEndif();
    int HandleLine();
    int HandleError();
    int HandleWarning();
    int HandlePragma();
    int HandleEval();
    int HandleEvalFloat();
    int HandleDollarEval(bool integer);
    void PushEvaluationResult(ResultForm form, int32_t intValue, double floatValue);
    void PushMinusToken();

    // --- the evaluator (ParserEval.cpp) ---
    int EvaluateDirectiveLine(int32_t* intValue, double* floatValue, bool integer);
    int EvaluateDollarGroup(int32_t* intValue, double* floatValue, bool integer);
    // Handles a name met while collecting an expression: keeps it, expands its
    // define or reports it. 1 to go on, 0 to fail.
    int CollectEvaluationName(zkToken& token, EvalCollection& collection, bool warnUndefined);
    // Keeps a number, punctuation or 'defined' operand. 0, with the evaluator's message,
    // for a value beyond MAX_EVAL_VALUES: the rest is then never expanded.
    int CollectEvaluationToken(const zkToken& token, EvalCollection& collection);
    int EvaluateTokenList(zkParserTokenList& tokenList, int32_t* intValue, double* floatValue, bool integer);
};

#endif
