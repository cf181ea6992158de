// zkParser: the '#' and '$' directives, the stack of conditional blocks and
// the number tokens that evaluations push back.

#include "baselib/parse/Parser.h"

#include <cmath>

namespace {

// Number subtypes of pushed evaluation results.
constexpr int EVAL_INT_SUBTYPE = NumberFlag_Integer | NumberFlag_Decimal | NumberFlag_Long;
// Neither subtype includes NumberFlag_ValuesValid. PushEvaluationResult adds it only for the forms
// that also store the computed values.
constexpr int EVAL_FLOAT_SUBTYPE = NumberFlag_Float | NumberFlag_Decimal | NumberFlag_Long;

}  // namespace

// Handled even while blocks skip, so that the blocks can close.
const zkParser::Directive zkParser::conditionalDirectives[] = {
    {"if", &zkParser::HandleIf},
    {"ifdef", &zkParser::HandleIfdef},
    {"ifndef", &zkParser::HandleIfndef},
    {"elif", &zkParser::HandleElif},
    {"else", &zkParser::HandleElse},
    {"endif", &zkParser::HandleEndif},
    {nullptr, nullptr},
};

// Consulted only while no block skips. As with the table above, the null entry at the end stops
// FindDirective and must stay last.
const zkParser::Directive zkParser::otherDirectives[] = {
    {"include", &zkParser::HandleInclude},
    {"define", &zkParser::HandleDefine},
    {"undef", &zkParser::HandleUndef},
    {"line", &zkParser::HandleLine},
    {"error", &zkParser::HandleError},
    {"warning", &zkParser::HandleWarning},
    {"pragma", &zkParser::HandlePragma},
    {"eval", &zkParser::HandleEval},
    {"evalfloat", &zkParser::HandleEvalFloat},
    {nullptr, nullptr},
};

// Returns null for a name that is not in the table; the caller decides whether that is an error.
zkParser::DirectiveHandler zkParser::FindDirective(const Directive* table, const zkToken& name) {
    for (const Directive* directive = table; directive->name != nullptr; directive++) {
        if (name == directive->name) {
            return directive->handler;
        }
    }
    return nullptr;
}

// Runs once the '#' has been read: it reads the name, then passes control to the handler, which
// reads the rest of the line itself. The result is the handler's, with 0 for failure.
int zkParser::HandleDirective() {
    // Handlers can nest, because a #define reads its parameter list through ReadToken, which may
    // meet another directive. The limit keeps such input from exhausting the C++ stack.
    if (directiveDepth >= MAX_DIRECTIVE_DEPTH) {
        Error("directives nested more than %d levels deep", MAX_DIRECTIVE_DEPTH);
        return 0;
    }
    NestingScope scope(directiveDepth);

    zkToken name;
    if (!ReadSourceToken(&name)) {
        Error("found '#' without name");
        return 0;
    }
    // A name on a later line does not belong to this '#', so it is put back for the next read.
    if (name.linesCrossed > 0) {
        UnreadSourceToken(&name);
        Error("found '#' at end of line");
        return 0;
    }
    if (name.type != TokenType_Name) {
        Error("unknown precompiler directive '%s'", name.text.c_str());
        return 0;
    }
    // The conditional table comes first, whatever skip says; without that a skipped block would
    // never see its #endif.
    DirectiveHandler handler = FindDirective(conditionalDirectives, name);
    if (handler != nullptr) {
        return (this->*handler)();
    }
    // Inside a skipped block any other line is dropped, known or not.
    if (skip > 0) {
        DropRestOfLine();
        return 1;
    }
    handler = FindDirective(otherDirectives, name);
    if (handler == nullptr) {
        Error("unknown precompiler directive '%s'", name.text.c_str());
        return 0;
    }
    return (this->*handler)();
}

void zkParser::DropRestOfLine() {
    zkToken token;
    // ReadLineToken fails at the end of the line, which leaves the next line untouched.
    while (ReadLineToken(&token)) {
    }
}

// --- conditional blocks ---

void zkParser::PushConditional(int kind, int skipBlock) {
    parserConditional_t* block = new parserConditional_t;
    block->kind = kind;
    block->skip = skipBlock;
    // Ties the block to the script that opened it, so that another script cannot continue or close
    // it.
    block->source = scriptStack;
    block->next = indentStack;
    indentStack = block;
    skip += skipBlock;
}

// Takes back exactly what the block added to skip. The stack must not be empty, and the block is
// deleted, so callers copy its fields beforehand.
void zkParser::PopConditional() {
    parserConditional_t* block = indentStack;
    indentStack = block->next;
    skip -= block->skip;
    delete block;
}

// Closes the blocks that a given script left open. Those of one script lie together on top of the
// stack, so the loop ends at the first block of another.
void zkParser::CloseConditionals(const zkLexer* source, bool warn) {
    while (indentStack != nullptr && indentStack->source == source) {
        if (warn) {
            Warning("missing #endif");
        }
        PopConditional();
    }
}

// Empties the stack for all scripts, without warnings, and takes each block's share out of skip.
void zkParser::FreeConditionals() {
    while (indentStack != nullptr) {
        PopConditional();
    }
}

int zkParser::HandleIf() {
    int32_t value;
    double floatValue;
    if (!EvaluateDirectiveLine(&value, &floatValue, true)) {
        return 0;
    }
    // The comparison yields 1 for a false condition, which is the block's skip amount. If the
    // evaluation fails, no block is opened.
    PushConditional(CondKind_If, value == 0);
    return 1;
}

int zkParser::HandleIfdef() {
    return HandleIfdefKind(CondKind_Ifdef);
}

int zkParser::HandleIfndef() {
    return HandleIfdefKind(CondKind_Ifndef);
}

int zkParser::HandleIfdefKind(int kind) {
    zkToken name;
    if (!ReadLineToken(&name)) {
        Error("#ifdef without name");
        return 0;
    }
    if (name.type != TokenType_Name) {
        UnreadSourceToken(&name);
        Error("expected name after #ifdef, found '%s'", name.text.c_str());
        return 0;
    }
    const bool defined = FindDefine(name.text.c_str()) != nullptr;
    // The lookup happens once, here. A later #define or #undef of the name does not change a block
    // that is already open.
    PushConditional(kind, kind == CondKind_Ifdef ? !defined : defined);
    return 1;
}

int zkParser::HandleElif() {
    // An #elif in an included script must not touch a block of the script that includes it, even
    // if that block is on top.
    if (indentStack == nullptr || indentStack->source != scriptStack) {
        Error("misplaced #elif");
        return 0;
    }
    const int closedKind = indentStack->kind;
    PopConditional();
    if (closedKind == CondKind_Else) {
        Error("misplaced #elif");
        return 0;
    }
    int32_t value;
    double floatValue;
    if (!EvaluateDirectiveLine(&value, &floatValue, true)) {
        return 0;
    }
    PushConditional(CondKind_Elif, value == 0);
    return 1;
}

int zkParser::HandleElse() {
    if (indentStack == nullptr || indentStack->source != scriptStack) {
        Error("misplaced #else");
        return 0;
    }
    // Both fields are copied now, because PopConditional deletes the block.
    const int closedKind = indentStack->kind;
    const int closedSkipped = indentStack->skip;
    PopConditional();
    if (closedKind == CondKind_Else) {
        Error("#else after #else");
        return 0;
    }
    // Inverts only the block's own share. Inside an outer "#if 0", an inner "#if 0" raises skip
    // from 1 to 2, and its #else brings it back to 1, so the text stays skipped.
    PushConditional(CondKind_Else, !closedSkipped);
    return 1;
}

int zkParser::HandleEndif() {
    if (indentStack == nullptr || indentStack->source != scriptStack) {
        Error("misplaced #endif");
        return 0;
    }
    PopConditional();
    return 1;
}

// --- the other directives ---

int zkParser::HandleLine() {
    Error("#line directive not supported");
    DropRestOfLine();
    return 1;
}

int zkParser::HandleError() {
    zkToken text;
    if (!ReadLineToken(&text) || text.type != TokenType_String) {
        Error("#error without string");
        return 0;
    }
    // The script's text is passed as an argument, not as the format, so a percent sign in it is
    // printed as it stands.
    Error("#error: %s", text.text.c_str());
    return 1;
}

int zkParser::HandleWarning() {
    zkToken text;
    if (!ReadLineToken(&text) || text.type != TokenType_String) {
        Warning("#warning without string");
        return 0;
    }
    Warning("#warning: %s", text.text.c_str());
    return 1;
}

int zkParser::HandlePragma() {
    Warning("#pragma directive not supported");
    DropRestOfLine();
    return 1;
}

// The result does not go to the caller directly: it is pushed back as tokens and read like a
// number written in the script.
int zkParser::HandleEval() {
    int32_t value;
    double floatValue;
    if (!EvaluateDirectiveLine(&value, &floatValue, true)) {
        return 0;
    }
    PushEvaluationResult(ResultForm::Eval, value, floatValue);
    return 1;
}

int zkParser::HandleEvalFloat() {
    int32_t value;
    double floatValue;
    // The last argument selects floating-point instead of integer evaluation, so floatValue is the
    // result used here.
    if (!EvaluateDirectiveLine(&value, &floatValue, false)) {
        return 0;
    }
    PushEvaluationResult(ResultForm::EvalFloat, value, floatValue);
    return 1;
}

// --- '$' directives ---

int zkParser::HandleDollarDirective() {
    zkToken name;
    if (!ReadSourceToken(&name)) {
        Error("found '$' without name");
        return 0;
    }
    if (name.linesCrossed > 0) {
        UnreadSourceToken(&name);
        Error("found '$' at end of line");
        return 0;
    }
    if (name.type == TokenType_Name && name == "evalint") {
        return HandleDollarEval(true);
    }
    if (name.type == TokenType_Name && name == "evalfloat") {
        return HandleDollarEval(false);
    }
    // Any other token is put back and 0 is returned without an error message, unlike the two cases
    // above.
    UnreadSourceToken(&name);
    return 0;
}

// The flag picks both the kind of evaluation and the form of the pushed token, which must agree on
// whether value or floatValue holds the result.
int zkParser::HandleDollarEval(bool integer) {
    int32_t value;
    double floatValue;
    if (!EvaluateDollarGroup(&value, &floatValue, integer)) {
        return 0;
    }
    PushEvaluationResult(integer ? ResultForm::DollarInt : ResultForm::DollarFloat, value, floatValue);
    return 1;
}

// --- evaluation results ---

// The magnitude is pushed as a number and a negative result gets a '-' in
// front, so the caller reads '-' and then the magnitude. The magnitude of
// the most negative integer is taken in unsigned arithmetic, where it exists.
// A float result keeps its sign bit: a negative value too small for single
// precision becomes -0 and still reads back with its '-'.
void zkParser::PushEvaluationResult(ResultForm form, int32_t intValue, double floatValue) {
    const int line = scriptStack->line;
    zkToken number = MakeToken(TokenType_Number, "", 0, line);
    bool negative = false;

    if (form == ResultForm::Eval || form == ResultForm::DollarInt) {
        negative = intValue < 0;
        const uint32_t magnitude =
            negative ? 0u - static_cast<uint32_t>(intValue) : static_cast<uint32_t>(intValue);
        zkStr::FormatTo(number.text, "%u", magnitude);
        number.subtype = EVAL_INT_SUBTYPE;
        if (form == ResultForm::DollarInt) {
            number.subtype |= NumberFlag_ValuesValid;
            number.intValue = magnitude;
            number.floatValue = static_cast<double>(magnitude);
        }
    } else if (form == ResultForm::EvalFloat) {
        const float single = zkToken::ToSinglePrecision(floatValue);
        // Tests the sign bit instead of "< 0", which is false for -0. A result of -0.001 therefore
        // gives the text 0.00 and still gets its minus.
        negative = std::signbit(single);
        zkStr::FormatTo(number.text, "%1.2f", static_cast<double>(std::fabs(single)));
        number.subtype = EVAL_FLOAT_SUBTYPE;
    } else {
        negative = std::signbit(floatValue);
        const double magnitude = std::fabs(floatValue);
        // The text keeps two decimals but the stored value keeps them all: 3.14159 reads 3.14 as
        // text, with floatValue still 3.14159. The EvalFloat form above stores only text, so there
        // the rounding is final.
        zkStr::FormatTo(number.text, "%1.2f", magnitude);
        number.subtype = EVAL_FLOAT_SUBTYPE | NumberFlag_ValuesValid;
        number.floatValue = magnitude;
        number.intValue = zkToken::TruncateToInt32(magnitude);
    }

    // The token pushed last is read first, so the number has to go in before the minus.
    PushToken(number, 0);
    if (negative) {
        PushMinusToken();
    }
}

// The minus is a separate punctuation token, since number tokens here hold magnitudes only. It
// takes the current script line, the same as the number, and needs an open script.
void zkParser::PushMinusToken() {
    PushToken(MakeToken(TokenType_Punctuation, "-", Punct_Subtract, scriptStack->line), 0);
}
