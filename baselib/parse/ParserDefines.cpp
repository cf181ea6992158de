// zkParser: the define table, #define and #undef, and the expansion of a
// define into the source (arguments, substitution, stringizing, pasting).

#include "baselib/parse/Parser.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "baselib/memory/Heap.h"

namespace {

// Weight of a name's first character in DefineHash. Each later character weighs one more, so the
// order of the characters counts: "ab" sums to 97 * 119 + 98 * 120 = 23303, "ba" to 98 * 119 + 97
// * 120 = 23302.
constexpr uint32_t NAME_WEIGHT_BASE = 119;
// Masking reaches each bucket only while DEFINE_HASH_SIZE is a power of two.
constexpr int DEFINE_HASH_MASK = zkParser::DEFINE_HASH_SIZE - 1;

// Notation bits that a pasted number may not have.
constexpr int UNPASTABLE_NUMBER_BITS = NumberFlag_Hex | NumberFlag_Binary;

// Walks the whole list, so the cost grows with its length. BuildDefineExpansion uses it to charge
// a stringized argument against the token limit before the string is built.
int ListLength(const zkParserTokenList& list) {
    int length = 0;
    for (const parserToken_t* token = list.First(); token != nullptr; token = zkParserTokenList::Next(token)) {
        length++;
    }
    return length;
}

}  // namespace

// A #define whose record is being filled. Reading the token after a '('
// runs directives, and one of them may #undef or redefine the very define
// that is being filled (or one further out). The record is then only taken
// out of the table; its #define finishes filling it and this scope frees it.
class zkParser::DefineBuild {
public:
    // Links this build in front of the parser's chain, so definesInProgress is the innermost
    // #define and outer leads to the ones it interrupted. Builds live on the C++ stack and
    // therefore unlink in reverse order.
    DefineBuild(zkParser& parser, parserDefine_t* define)
        : parser(parser), define(define), outer(parser.definesInProgress) {
        parser.definesInProgress = this;
    }
    ~DefineBuild() {
        parser.definesInProgress = outer;
        // RemoveDefine sets this flag instead of freeing, which makes this scope the last owner of
        // the record. Otherwise the table still owns it.
        if (removed) {
            FreeDefine(define);
        }
    }
    DefineBuild(const DefineBuild&) = delete;
    DefineBuild& operator=(const DefineBuild&) = delete;

    zkParser& parser;
    parserDefine_t* define;
    DefineBuild* outer;
    bool removed = false;
};

// --- the table ---

// The weighted byte sum accumulates in 32 bits and wraps; the shifts
// propagate the sign, which C++20 defines for negative values.
int zkParser::DefineHash(const char* name) {
    // Example: "a" sums to 97 * 119 = 11543. 11543 >> 10 is 11 and 11543 >> 20 is 0, so the value
    // masked is 11543 ^ 11 = 11548. The shifts bring high bits down into the part that the mask
    // keeps.
    uint32_t sum = 0;
    for (uint32_t i = 0; name[i] != '\0'; i++) {
        sum += static_cast<uint32_t>(static_cast<unsigned char>(name[i])) * (NAME_WEIGHT_BASE + i);
    }
    const int32_t hash = static_cast<int32_t>(sum);
    return (hash ^ (hash >> 10) ^ (hash >> 20)) & DEFINE_HASH_MASK;
}

parserDefine_t* zkParser::FindDefine(const char* name) const {
    // Covers a parser without a table, and lets MayBeDefine turn most work away before the name is
    // hashed.
    if (defineHash == nullptr || !MayBeDefine(name)) {
        return nullptr;
    }
    for (parserDefine_t* define = defineHash[DefineHash(name)]; define != nullptr; define = define->hashNext) {
        if (zkStr::Compare(define->name, name) == 0) {
            return define;
        }
    }
    return nullptr;
}

// Needs an allocated table and does not look for an existing define of the same name. HandleDefine
// removes an old one first; otherwise the new record would hide it, because it goes to the front
// of the bucket.
parserDefine_t* zkParser::NewDefine(const char* name) {
    const int nameBytes = static_cast<int>(std::strlen(name)) + 1;
    // Record and name share one block, with the name directly behind the struct. One Mem_Free
    // therefore releases both, and name must never be freed or reallocated by itself.
    void* block = Mem_ClearedAlloc(static_cast<int>(sizeof(parserDefine_t)) + nameBytes);
    parserDefine_t* define = new (block) parserDefine_t;
    define->name = reinterpret_cast<char*>(define + 1);
    std::memcpy(define->name, name, static_cast<size_t>(nameBytes));
    define->numParms = 0;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    // Marks the first byte of the name in a 256-bit set: the top two bits choose the word, the low
    // six the bit. 'A' is 65, so it sets bit 1 of word 1. RemoveDefine leaves the bit set, because
    // another define may start with the same byte.
    defineFirstBytes[first >> 6] |= uint64_t{1} << (first & 63);
    const int bucket = DefineHash(name);
    define->hashNext = defineHash[bucket];
    defineHash[bucket] = define;
    return define;
}

// The record was made with placement new, so its destructor has to run by hand, to release the
// token lists, before the memory goes back. Unlink the record from its bucket first.
void zkParser::FreeDefine(parserDefine_t* define) {
    define->~parserDefine_t();
    Mem_Free(define);
}

// An unknown name is silently ignored, which makes #undef of something never defined harmless. The
// table must exist, as it is indexed without a check.
void zkParser::RemoveDefine(const char* name) {
    // link points at the pointer that leads to the record, be it the bucket head or a hashNext, so
    // unlinking needs no special case for the first entry.
    parserDefine_t** link = &defineHash[DefineHash(name)];
    while (*link != nullptr && zkStr::Compare((*link)->name, name) != 0) {
        link = &(*link)->hashNext;
    }
    parserDefine_t* define = *link;
    if (define == nullptr) {
        return;
    }
    *link = define->hashNext;
    // A record that some HandleDefine further up the call stack is still filling must outlive this
    // call. It is already out of the table, so lookups miss it, and its DefineBuild frees it
    // later.
    for (DefineBuild* build = definesInProgress; build != nullptr; build = build->outer) {
        if (build->define == define) {
            build->removed = true;
            return;
        }
    }
    FreeDefine(define);
}

void zkParser::FreeDefines() {
    if (defineHash == nullptr) {
        return;
    }
    for (int bucket = 0; bucket < DEFINE_HASH_SIZE; bucket++) {
        while (defineHash[bucket] != nullptr) {
            // The head is unlinked before it is freed, because hashNext lives inside the record.
            // The bucket array itself stays allocated, with all buckets empty.
            parserDefine_t* define = defineHash[bucket];
            defineHash[bucket] = define->hashNext;
            FreeDefine(define);
        }
    }
}

// Returns the zero-based position of the parameter, which is also its index in the argument
// vector, or -1. Only name tokens can match, so a string "x" in the body is not taken for
// parameter x.
int zkParser::FindParameter(const parserDefine_t* define, const zkToken& token) {
    if (token.type != TokenType_Name) {
        return -1;
    }
    int index = 0;
    for (const parserToken_t* parm = define->parms.First(); parm != nullptr; parm = zkParserTokenList::Next(parm)) {
        if (zkStr::Compare(parm->text.c_str(), token.text.c_str()) == 0) {
            return index;
        }
        index++;
    }
    return -1;
}

// --- #define and #undef ---

int zkParser::HandleDefine() {
    zkToken token;
    if (!ReadLineToken(&token)) {
        Error("#define without name");
        return 0;
    }
    if (token.type != TokenType_Name) {
        UnreadSourceToken(&token);
        Error("expected name after #define, found '%s'", token.text.c_str());
        return 0;
    }
    // The old define goes before the new record is made, so a redefinition that fails later does
    // not bring the old body back.
    if (FindDefine(token.text.c_str()) != nullptr) {
        Warning("redefinition of '%s'", token.text.c_str());
        RemoveDefine(token.text.c_str());
    }
    // The record is in the table from here on, even if a later step fails.
    DefineBuild build(*this, NewDefine(token.text.c_str()));
    parserDefine_t* define = build.define;

    // A name alone on its line is a valid define with an empty body; expanding it yields no
    // tokens.
    if (!ReadLineToken(&token)) {
        return 1;
    }
    // Only a '(' right after the name opens a parameter list; with white
    // space in front it is the first token of the body.
    const bool spaceBefore = reinterpret_cast<uintptr_t>(token.whiteSpaceEnd) >
                             reinterpret_cast<uintptr_t>(token.whiteSpaceStart);
    if (IsPunctuation(token, "(") && !spaceBefore) {
        if (!ReadDefineParameters(define)) {
            return 0;
        }
        if (!ReadLineToken(&token)) {
            return 1;
        }
    }
    do {
        zkToken bodyToken = token;
        bodyToken.ClearWhiteSpace();
        if (bodyToken.type == TokenType_Name && zkStr::Compare(bodyToken.text.c_str(), define->name) == 0) {
            // In "#define a a b" the inner a carries this flag, and ReadDefineArguments then takes
            // it as plain text instead of expanding it. Only direct self-reference is caught here;
            // a cycle through a second define is stopped by the limits in PushDefineExpansion.
            bodyToken.flags |= TokenFlag_RecursiveDefine;
            Warning("recursive define (removed recursion)");
        }
        define->tokens.Append(bodyToken);
    } while (ReadLineToken(&token));

    // The loop above ran at least once, so First and Last are not null. An operator at either end
    // would lack an operand, as in "#define j ## a".
    if (IsPunctuation(*define->tokens.First(), "##") || IsPunctuation(*define->tokens.Last(), "##")) {
        Error("define with misplaced ##");
        return 0;
    }
    return 1;
}

int zkParser::ReadDefineParameters(parserDefine_t* define) {
    zkToken token;
    // This read, unlike the line reads below, can run directives, which may take define out of the
    // table. The caller's DefineBuild keeps the pointer valid. A ')' here means an empty list and
    // leaves numParms at 0.
    if (ReadToken(&token)) {
        if (IsPunctuation(token, ")")) {
            return 1;
        }
        UnreadSourceToken(&token);
    }
    for (;;) {
        if (!ReadLineToken(&token)) {
            Error("expected define parameter");
            return 0;
        }
        if (token.type != TokenType_Name) {
            Error("invalid define parameter");
            return 0;
        }
        // With "(a, a)" the second parameter could never be reached, since FindParameter stops at
        // the first match.
        if (FindParameter(define, token) >= 0) {
            Error("two the same define parameters");
            return 0;
        }
        zkToken parameter = token;
        parameter.ClearWhiteSpace();
        define->parms.Append(parameter);
        // Has to stay equal to the length of parms: it sizes the argument vector that
        // FindParameter's result indexes.
        define->numParms++;
        if (!ReadLineToken(&token)) {
            Error("define parameters not terminated");
            return 0;
        }
        if (IsPunctuation(token, ")")) {
            return 1;
        }
        if (!IsPunctuation(token, ",")) {
            Error("define not terminated");
            return 0;
        }
    }
}

int zkParser::HandleUndef() {
    zkToken token;
    if (!ReadLineToken(&token)) {
        Error("undef without name");
        return 0;
    }
    if (token.type != TokenType_Name) {
        UnreadSourceToken(&token);
        Error("expected name but found '%s'", token.text.c_str());
        return 0;
    }
    RemoveDefine(token.text.c_str());
    return 1;
}

// --- expansion ---

int zkParser::PushDefineExpansion(parserDefine_t* define, const zkToken& nameToken, int depth) {
    // Two kinds of nesting are limited. depth bounds chains in which one expansion yields the next
    // name; activeExpansions bounds calls nested on the C++ stack, when an argument contains a
    // further define with arguments.
    if (depth >= MAX_EXPANSION_DEPTH || activeExpansions >= MAX_EXPANSION_DEPTH) {
        Error("define '%s' nested more than %d levels deep", define->name, MAX_EXPANSION_DEPTH);
        return 0;
    }
    // A token read from a source (or pushed back by the caller) starts a new
    // outermost expansion; everything it leads to counts against that one.
    if (depth == 0 && activeExpansions == 0) {
        expansionTokens = 0;
    }
    NestingScope scope(activeExpansions);

    std::vector<zkParserTokenList> args;
    if (define->numParms > 0 && !ReadDefineArguments(define, args)) {
        return 0;
    }
    zkParserTokenList expansion;
    if (!BuildDefineExpansion(define, nameToken, args, expansion) || !PasteTokens(expansion)) {
        return 0;
    }
    // Nothing to link in, and First and Last below would be null.
    if (expansion.IsEmpty()) {
        return 1;
    }
    // The first token takes the place of the name, so it must also report the line breaks that
    // stood before the name.
    expansion.First()->linesCrossed += nameToken.linesCrossed;
    for (parserToken_t* token = expansion.First(); token != nullptr; token = zkParserTokenList::Next(token)) {
        // Defines named by these tokens will be expanded one level deeper, which is how a cycle
        // such as a to b to a finally reaches the limit.
        token->expansionDepth = depth + 1;
    }
    // last has to be fetched before Release empties the list. After that the parser's tokens chain
    // owns the nodes.
    parserToken_t* last = expansion.Last();
    last->next = tokens;
    tokens = expansion.Release();
    return 1;
}

// Fills args with one list per declared parameter, already expanded. Missing arguments stay empty
// and surplus ones are read but dropped, both with no more than a warning. On failure the lists
// may be half filled, and the caller discards them.
int zkParser::ReadDefineArguments(parserDefine_t* define, std::vector<zkParserTokenList>& args) {
    zkToken token;
    if (!ReadSourceToken(&token)) {
        Error("define '%s' missing parameters", define->name);
        return 0;
    }
    if (define->numParms > MAX_DEFINE_PARMS) {
        Error("define with more than %d parameters", MAX_DEFINE_PARMS);
        return 0;
    }
    if (!IsPunctuation(token, "(")) {
        UnreadSourceToken(&token);
        Error("define '%s' missing parameters", define->name);
        return 0;
    }
    const int declared = define->numParms;
    args.resize(static_cast<size_t>(declared));
    for (int n = 0;; n++) {
        if (n >= MAX_DEFINE_PARMS) {
            Error("define '%s' with too many parameters", define->name);
            return 0;
        }
        // Counts open parentheses, so only commas at level 1 separate arguments: "F(a, (b, c))"
        // has two, the second being "(b, c)".
        int depth = 1;
        bool argumentEmpty = true;
        for (;;) {
            if (!ReadSourceToken(&token)) {
                Error("define '%s' incomplete", define->name);
                return 0;
            }
            if (depth == 1 && IsPunctuation(token, ",")) {
                if (argumentEmpty) {
                    Warning("too many comma's");
                }
                if (n >= declared) {
                    Warning("too many define parameters");
                }
                break;
            }
            if (IsPunctuation(token, "(")) {
                depth++;
            } else if (IsPunctuation(token, ")")) {
                depth--;
                if (depth == 0) {
                    if (args[static_cast<size_t>(declared - 1)].IsEmpty()) {
                        Warning("too few define parameters");
                    }
                    return 1;
                }
            } else if (token.type == TokenType_Name && (token.flags & TokenFlag_RecursiveDefine) == 0) {
                parserDefine_t* nested = FindDefine(token.text.c_str());
                if (nested != nullptr) {
                    // The nested expansion is pushed back and read by this same loop, so its
                    // commas and parentheses count too. With "#define P 1, 2", the call "ADD(P)"
                    // passes two arguments, 1 and 2.
                    if (!PushDefineExpansion(nested, token, lastTokenDepth)) {
                        return 0;
                    }
                    continue;
                }
            }
            argumentEmpty = false;
            if (n < declared) {
                args[static_cast<size_t>(n)].Append(token);
            }
        }
    }
}

// Parameters become their arguments, and '#' parameter becomes one string
// of the argument's texts.
int zkParser::BuildDefineExpansion(const parserDefine_t* define, const zkToken& nameToken,
                                   const std::vector<zkParserTokenList>& args, zkParserTokenList& out) {
    for (const parserToken_t* bodyToken = define->tokens.First(); bodyToken != nullptr;
         bodyToken = zkParserTokenList::Next(bodyToken)) {
        const parserToken_t* following = zkParserTokenList::Next(bodyToken);
        if (IsPunctuation(*bodyToken, "#")) {
            // When no parameter follows, only the '#' is dropped; the next token is handled as
            // ordinary body text.
            const int parameter = following != nullptr ? FindParameter(define, *following) : -1;
            if (parameter < 0) {
                Warning("stringizing operator without define parameter");
                continue;
            }
            // The string counts as the tokens it is made of.
            const int madeOf = std::max(1, ListLength(args[static_cast<size_t>(parameter)]));
            if (!CountExpansionTokens(define, madeOf)) {
                return 0;
            }
            zkStr text;
            for (const parserToken_t* argToken = args[static_cast<size_t>(parameter)].First(); argToken != nullptr;
                 argToken = zkParserTokenList::Next(argToken)) {
                text += argToken->text;
            }
            out.Append(MakeToken(TokenType_String, text.c_str(), text.Length(), nameToken.line));
            // Moves onto the parameter so that the loop's own step passes it; otherwise the
            // argument would be inserted again after its string.
            bodyToken = following;
            continue;
        }
        const int parameter = FindParameter(define, *bodyToken);
        if (parameter >= 0) {
            for (const parserToken_t* argToken = args[static_cast<size_t>(parameter)].First(); argToken != nullptr;
                 argToken = zkParserTokenList::Next(argToken)) {
                if (!CountExpansionTokens(define, 1)) {
                    return 0;
                }
                // A copy is appended, because the body may name the same parameter several times.
                out.Append(*argToken);
            }
            continue;
        }
        if (!CountExpansionTokens(define, 1)) {
            return 0;
        }
        out.Append(*bodyToken);
        // Body tokens report the line where the define is used, not the line of its #define.
        // Argument tokens keep the line they were read from.
        out.Last()->line = nameToken.line;
    }
    return 1;
}

int zkParser::CountExpansionTokens(const parserDefine_t* define, int count) {
    // Subtracting from the limit cannot overflow, as adding count to the total could. Depth alone
    // does not bound the size: ten defines that each name the previous one twice grow to 1024
    // tokens. Callers count before they append.
    if (count > MAX_EXPANSION_TOKENS - expansionTokens) {
        Error("define '%s' expands to more than %d tokens", define->name, MAX_EXPANSION_TOKENS);
        return 0;
    }
    expansionTokens += count;
    return 1;
}

// A token followed by '##' and a further token absorbs it, as often as the
// pattern repeats; a trailing '##' stays.
int zkParser::PasteTokens(zkParserTokenList& expansion) {
    // Runs after substitution, so pasting joins neighbouring tokens, not whole arguments: "x ## 3"
    // with x given as "1 2" yields 1 and 23.
    for (parserToken_t* token = expansion.First(); token != nullptr; token = zkParserTokenList::Next(token)) {
        for (;;) {
            parserToken_t* operatorToken = zkParserTokenList::Next(token);
            if (operatorToken == nullptr || !IsPunctuation(*operatorToken, "##")) {
                break;
            }
            const parserToken_t* absorbed = zkParserTokenList::Next(operatorToken);
            if (absorbed == nullptr) {
                break;
            }
            if (!MergeTokens(*token, *absorbed)) {
                Error("can't merge '%s' with '%s'", token->text.c_str(), absorbed->text.c_str());
                return 0;
            }
            // The absorbed token must go first, since it is reached through the operator. Then the
            // inner loop looks again, so "a ## b ## c" collects in the first token.
            expansion.RemoveNext(operatorToken);
            expansion.RemoveNext(token);
        }
    }
    return 1;
}

bool zkParser::MergeTokens(zkToken& first, const zkToken& second) {
    bool mergeable = false;
    if (first.type == TokenType_Name) {
        // A name takes further names and numbers without a fraction, so tex and 2 give tex2, while
        // a float would bring a point into the name.
        mergeable = second.type == TokenType_Name ||
                    (second.type == TokenType_Number && (second.subtype & NumberFlag_Float) == 0);
    } else if (first.type == TokenType_String) {
        mergeable = second.type == TokenType_String;
    } else if (first.type == TokenType_Number) {
        // At most one side may be a float, because two would leave two decimal points in one
        // number.
        mergeable = second.type == TokenType_Number && (first.subtype & UNPASTABLE_NUMBER_BITS) == 0 &&
                    (second.subtype & UNPASTABLE_NUMBER_BITS) == 0 &&
                    !((first.subtype & NumberFlag_Float) != 0 && (second.subtype & NumberFlag_Float) != 0);
    }
    if (!mergeable) {
        return false;
    }
    first.text += second.text;
    // Values computed from the shorter text would no longer match it.
    if (first.type == TokenType_Number) {
        first.subtype &= ~NumberFlag_ValuesValid;
    }
    return true;
}
