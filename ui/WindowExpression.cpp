// Window expressions: compiling a definition's expressions into operations
// over registers, and evaluating them.
//
// Operators of one priority group from the right (8 - 4 - 2 is 6): the
// definition files were written for that grouping.

#include <cmath>
#include <cstring>

#include "baselib/parse/Parser.h"
#include "baselib/math/Math.h"
#include "baselib/parse/Token.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/decl/DeclTable.h"
#include "ui/GuiStrings.h"
#include "ui/GuiTokenReader.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

// Register 0 is the GUI time; an empty register list starts with this
// placeholder so that constants and temporaries begin at 1.
constexpr float TIME_REGISTER_PLACEHOLDER = -9999999.0f;
// Also the answer for every failed parse: an expression that cannot be compiled reads as the GUI
// time instead of leaving its caller without a register.
constexpr int TIME_REGISTER = 0;
// Priorities run from 1, which binds tightest, to this one; priority 0 is a single term. An
// operator added to the table with a higher number would never be tried.
constexpr int TOP_PRIORITY = 4;
constexpr int VECTOR_COMPONENTS = 4;
constexpr const char STATE_PREFIX[] = "gui:";
// Must equal the length of STATE_PREFIX. A larger value would compare the terminator too and match
// only the bare prefix.
constexpr int STATE_PREFIX_COMPARED = 4;

struct operatorToken_t {
    const char* text;
    int priority;
    int opcode;
};
// "&&" and "||" share one priority and, like the others, group from the right: 0 && 1 || 1 reads
// as 0 && (1 || 1) and gives 0.
constexpr operatorToken_t OPERATORS[] = {
    {"*", 1, EXPR_MUL}, {"/", 1, EXPR_DIV}, {"%", 1, EXPR_MOD},  {"+", 2, EXPR_ADD},  {"-", 2, EXPR_SUB},
    {">", 3, EXPR_GT},  {">=", 3, EXPR_GE}, {"<", 3, EXPR_LT},   {"<=", 3, EXPR_LE}, {"==", 3, EXPR_EQ},
    {"!=", 3, EXPR_NE}, {"&&", 4, EXPR_AND}, {"||", 4, EXPR_OR},
};

// Operators group from the right and parentheses nest, so reading
// recurses with every operand (two levels per operator of a chain, five
// per parenthesis); the limit keeps a crafted expression from exhausting
// the stack while any chain that fits the operation list still reads.
constexpr int MAX_EXPRESSION_DEPTH = 3 * (zkWindow::MAX_EXPRESSION_OPS + 16);
// One counter for all windows, shared by nested parses. It returns to 0 when the outermost
// expression is done.
int expressionDepth = 0;

// Counts down in the destructor, because the parsing method has many returns and a missed one
// would shrink the depth left for later expressions. Copying is forbidden, since a copy would
// count down twice.
class expressionDepthScope_t {
public:
    expressionDepthScope_t() { expressionDepth++; }
    ~expressionDepthScope_t() { expressionDepth--; }
    expressionDepthScope_t(const expressionDepthScope_t&) = delete;
    expressionDepthScope_t& operator=(const expressionDepthScope_t&) = delete;
};

int OperatorOpcode(const zkToken& token, int priority) {
    for (const operatorToken_t& op : OPERATORS) {
        if (op.priority == priority && token == op.text) {
            return op.opcode;
        }
    }
    // -1 also covers operators of another priority. The caller then puts the token back, and the
    // level it belongs to finds it there.
    return -1;
}

// "Non-zero" includes NaN.
bool IsTrue(float value) {
    return !(value == 0.0f);
}

}  // namespace

// The register array serves all windows in turn, and lastEvaluated tells whose values it holds.
// Clearing both together makes the next EvalRegs compute afresh instead of returning the zeros.
void zkWindow::ResetSharedEvaluationState() {
    std::memset(registers, 0, sizeof(registers));
    lastEvaluated = nullptr;
}

// --- registers and operations ---

int zkWindow::expressionOp(intptr_t a, int64_t b, int opcode, zkExpressionOp** out) {
    if (out != nullptr) {
        *out = nullptr;
    }
    // A full list refuses the operation: overwriting an earlier one would
    // change the meaning of an expression already compiled.
    if (ops.Num() >= MAX_EXPRESSION_OPS) {
        common->Warning(guiText::OPS_LIMIT, GuiName());
        // No operation was added and out stays null, which callers must test before they fill in a
        // further operand.
        return TIME_REGISTER;
    }
    zkExpressionOp op{};
    op.opcode = opcode;
    op.a = a;
    op.b = b;
    op.c = expressionTemporary();
    op.d = 0;
    const int index = ops.Append(op);
    if (out != nullptr) {
        *out = &ops[index];
    }
    return static_cast<int>(op.c);
}

// Equal constants share a register: 2 + 2 takes register 1 for both operands and register 2 for
// the sum. Temporaries are skipped because evaluation overwrites them, even if their initial 0
// matches. The search starts at 1 because register 0 is the time.
int zkWindow::expressionConstant(float value) {
    for (int i = 1; i < expressionRegisters.Num(); i++) {
        // == so that 0 and -0 share a register and a NaN never matches.
        if (temporaryMarks[i] == 0 && expressionRegisters[i] == value) {
            return i;
        }
    }
    if (expressionRegisters.Num() >= MAX_EXPRESSION_REGISTERS) {
        common->Warning(guiText::CONSTANT_LIMIT, GuiName());
        return TIME_REGISTER;
    }
    return AppendRegister(value, false);
}

// Every operation gets a fresh register and none is reused, so a long expression uses up the limit
// even if its intermediate values are needed only once.
int zkWindow::expressionTemporary() {
    if (expressionRegisters.Num() >= MAX_EXPRESSION_REGISTERS) {
        common->Warning(guiText::TEMPORARY_LIMIT, GuiName());
        return TIME_REGISTER;
    }
    return AppendRegister(0.0f, true);
}

int zkWindow::AppendRegister(float value, bool temporary) {
    // The two lists must stay the same length, since a register's mark is found by its index. The
    // placeholder takes index 0 in both, and the first real register is 1.
    if (expressionRegisters.Num() == 0) {
        expressionRegisters.Append(TIME_REGISTER_PLACEHOLDER);
        temporaryMarks.Append(0);
    }
    temporaryMarks.Append(temporary ? 1 : 0);
    return expressionRegisters.Append(value);
}

// --- grammar ---

int zkWindow::ParseExpression(zkParser* src, zkWinVar* var) {
    return ParseExpressionPriority(src, TOP_PRIORITY, var, 0);
}

// Descends to the tightest priority for the left operand, then each level on the way back takes
// only its own operators. In 1 + 2 * 3 the constants get registers 1 to 3; "+" is refused at
// priority 1 and taken at 2, whose right side first emits the product into register 4, and the sum
// then goes to 5. Operations therefore stand in the list after those they depend on.
int zkWindow::ParseExpressionPriority(zkParser* src, int priority, zkWinVar* var, int component) {
    const expressionDepthScope_t depthScope;
    if (expressionDepth > MAX_EXPRESSION_DEPTH) {
        src->Warning("expression nested deeper than %d levels in window '%s'", MAX_EXPRESSION_DEPTH, name.c_str());
        return TIME_REGISTER;
    }
    if (priority == 0) {
        return ParseTerm(src, var, component);
    }
    // The variable is passed on to the left operand only; names in right operands are looked up.
    const int left = ParseExpressionPriority(src, priority - 1, var, component);
    zkToken token;
    if (src->ReadToken(&token) == 0) {
        return left;
    }
    const int opcode = OperatorOpcode(token, priority);
    if (opcode >= 0) {
        return ParseEmitOp(src, left, opcode, priority);
    }
    if (priority == TOP_PRIORITY && token == "?") {
        // The true value may hold another choice. The false value is read one priority lower and
        // so stops before "&&" and "||". A condition that uses those needs parentheses: in a && b
        // ? c : d the question mark belongs to the right operand, b.
        const int whenTrue = ParseExpressionPriority(src, TOP_PRIORITY, nullptr, 0);
        // Without ":" the false value is 0; another token is left for the caller.
        const bool more = src->ReadToken(&token) != 0;
        int whenFalse;
        if (more && token == ":") {
            whenFalse = ParseExpressionPriority(src, TOP_PRIORITY - 1, var, 0);
        } else {
            if (more) {
                src->UnreadToken(&token);
            }
            whenFalse = expressionConstant(0.0f);
        }
        // The choice comes after the operations of both values: one that
        // computes its value writes its register before the choice reads it.
        zkExpressionOp* op = nullptr;
        const int result = expressionOp(left, whenTrue, EXPR_COND, &op);
        if (op != nullptr) {
            // The third operand is filled in afterwards, because expressionOp takes only two.
            op->d = whenFalse;
        }
        return result;
    }
    src->UnreadToken(&token);
    return left;
}

int zkWindow::ParseEmitOp(zkParser* src, int a, int opcode, int priority, zkExpressionOp** out) {
    // Reading the right side at the same priority, not a lower one, makes the grouping run from
    // the right: 16 / 4 / 2 first computes 4 / 2 and gives 8.
    const int b = ParseExpressionPriority(src, priority, nullptr, 0);
    return expressionOp(a, b, opcode, out);
}

int zkWindow::ParseTerm(zkParser* src, zkWinVar* var, int component) {
    zkToken token;
    if (ReadGuiToken(src, &token) == 0) {
        return TIME_REGISTER;
    }
    if (token == "(") {
        const int b = ParseExpression(src, nullptr);
        src->ExpectTokenString(")");
        return b;
    }
    // Tested before tables and variables, so a variable called "time" cannot be reached from an
    // expression.
    if (zkStr::CompareNoCase(token.text.c_str(), "time") == 0) {
        return TIME_REGISTER;
    }
    // A minus sign is accepted only in front of a number. For a variable, write 0 - x; a minus
    // before a name or a parenthesis gives a warning and the time register.
    if (token == "-") {
        if (src->ReadToken(&token) != 0) {
            if (token.type == TokenType_Number) {
                return expressionConstant(-static_cast<float>(token.GetFloatValue()));
            }
            if (token == ".") {
                return expressionConstant(-0.0f);
            }
        }
        src->Warning(guiText::BAD_NEGATIVE_NUMBER, token.text.c_str());
        return TIME_REGISTER;
    }
    if (token.type == TokenType_Number) {
        return expressionConstant(static_cast<float>(token.GetFloatValue()));
    }
    // A lone dot counts as the number 0, and so does one after a minus sign.
    if (token == ".") {
        return expressionConstant(0.0f);
    }
    // Tables come before variables: a name that fits both is read as a table and must be followed
    // by an index in brackets. The operation stores the table's index, not its address.
    const zkDecl* table = declManager->FindType(DECL_TABLE, token.text.c_str(), false);
    if (table != nullptr) {
        src->ExpectTokenString("[");
        const int index = ParseExpression(src, nullptr);
        src->ExpectTokenString("]");
        return expressionOp(table->GetIndex(), index, EXPR_TABLE);
    }
    if (var == nullptr) {
        var = LookupWinVar(token.text.c_str(), true, nullptr);
    }
    if (var == nullptr) {
        // The variable may be defined later in the GUI. The operation carries its own copy of the
        // name, as the token does not outlive this call, and FixupExpressionNames later swaps it
        // for the variable.
        char* nameCopy = new char[token.text.Length() + 1];
        std::memcpy(nameCopy, token.text.c_str(), static_cast<size_t>(token.text.Length()) + 1);
        return expressionOp(reinterpret_cast<intptr_t>(nameCopy), EXPR_UNRESOLVED_NAME, EXPR_VAR);
    }
    return VariableTerm(src, var, token, component);
}

int zkWindow::VariableTerm(zkParser* src, zkWinVar* var, const zkToken& token, int component) {
    // Naming a state key binds the variable to it. Any other name is only
    // read: taking the name as the variable's new value would wipe the
    // value that the expression reads.
    if (zkStr::CompareN(token.text.c_str(), STATE_PREFIX, STATE_PREFIX_COMPARED) == 0) {
        var->Init(token.text.c_str(), this);
    }
    // The raw address goes into the operation and is read at every evaluation, so the variable
    // must live as long as the compiled expression.
    const auto a = reinterpret_cast<intptr_t>(var);
    // The type found here fixes the opcode, and evaluation casts without checking for all but the
    // vector case. A type not listed gives a warning and the time register.
    if (dynamic_cast<zkWinVec4*>(var) != nullptr) {
        zkToken next;
        int64_t index = component;
        if (src->ReadToken(&next) != 0) {
            // A subscript may be a whole expression, and its register becomes operand b. Another
            // token is put back, since it may be the next operator.
            if (next == "[") {
                index = ParseExpression(src, nullptr);
                src->ExpectTokenString("]");
            } else {
                src->UnreadToken(&next);
            }
        }
        return expressionOp(a, index, EXPR_VAR);
    }
    if (dynamic_cast<zkWinFloat*>(var) != nullptr) {
        return expressionOp(a, component, EXPR_VARF);
    }
    if (dynamic_cast<zkWinInt*>(var) != nullptr) {
        return expressionOp(a, component, EXPR_VARI);
    }
    if (dynamic_cast<zkWinBool*>(var) != nullptr) {
        return expressionOp(a, component, EXPR_VARB);
    }
    if (dynamic_cast<zkWinStr*>(var) != nullptr) {
        return expressionOp(a, component, EXPR_VARS);
    }
    src->Warning(guiText::BAD_VAR_EXPRESSION, token.text.c_str());
    return TIME_REGISTER;
}

// --- evaluation ---

void zkWindow::EvaluateRegisters(float* r) {
    // Restores the constants and sets temporaries back to their initial value, as another window
    // may have used the shared array since.
    for (int i = 1; i < expressionRegisters.Num(); i++) {
        r[i] = expressionRegisters[i];
    }
    r[TIME_REGISTER] = static_cast<float>(gui != nullptr ? gui->GetTime() : 0);
    for (int i = 0; i < ops.Num(); i++) {
        const zkExpressionOp& op = ops[i];
        // Operand a is still the address of a text here and must not be taken for a variable. The
        // result register keeps its initial value.
        if (op.b == EXPR_UNRESOLVED_NAME) {
            continue;
        }
        // Operand a is a register except for tables and variables.
        const bool registerA = op.opcode != EXPR_TABLE && (op.opcode < EXPR_VAR || op.opcode > EXPR_VARB);
        const float a = registerA ? r[op.a] : 0.0f;
        // A negative b names no register and reads as 0.
        const float b = op.b >= 0 ? r[op.b] : 0.0f;
        auto* var = reinterpret_cast<zkWinVar*>(op.a);
        float result = 0.0f;
        switch (op.opcode) {
            case EXPR_ADD: result = a + b; break;
            case EXPR_SUB: result = a - b; break;
            case EXPR_MUL: result = a * b; break;
            case EXPR_DIV:
                if (b == 0.0f) {
                    common->Warning(guiText::DIVIDE_BY_ZERO, name.c_str(), GuiName());
                    // Dividing by zero returns the dividend, so 5 / 0 is 5, and warns at each
                    // evaluation.
                    result = a;
                } else {
                    result = a / b;
                }
                break;
            case EXPR_MOD: {
                const int dividend = TruncateToInt(a);
                // Works on whole numbers: 7.9 % 2.5 is 7 % 2, or 1. A divisor that truncates to 0,
                // such as 0.5, is replaced by 1 and leaves a remainder of 0.
                const int divisor = TruncateToInt(b) != 0 ? TruncateToInt(b) : 1;
                // The smallest integer modulo -1 overflows; the remainder is 0 anyway.
                result = divisor == -1 ? 0.0f : static_cast<float>(dividend % divisor);
                break;
            }
            case EXPR_TABLE: {
                const auto* table =
                    static_cast<const zkDeclTable*>(declManager->DeclByIndex(DECL_TABLE, static_cast<int>(op.a), true));
                result = table != nullptr ? table->Lookup(b) : 0.0f;
                break;
            }
            case EXPR_GT: result = a > b ? 1.0f : 0.0f; break;
            case EXPR_GE: result = a >= b ? 1.0f : 0.0f; break;
            case EXPR_LT: result = a < b ? 1.0f : 0.0f; break;
            case EXPR_LE: result = a <= b ? 1.0f : 0.0f; break;
            case EXPR_EQ: result = a == b ? 1.0f : 0.0f; break;
            case EXPR_NE: result = a != b ? 1.0f : 0.0f; break;
            // Both sides have already been computed by earlier operations, so nothing is skipped
            // when the left side decides.
            case EXPR_AND: result = IsTrue(a) && IsTrue(b) ? 1.0f : 0.0f; break;
            case EXPR_OR: result = IsTrue(a) || IsTrue(b) ? 1.0f : 0.0f; break;
            case EXPR_VAR:
                if (var == nullptr) {
                    result = 0.0f;
                } else if (op.b >= 0 && b >= 0.0f && b < static_cast<float>(VECTOR_COMPONENTS) &&
                           dynamic_cast<zkWinVec4*>(var) != nullptr) {
                    result = static_cast<zkWinVec4*>(var)->Value()[static_cast<int>(b)];
                } else {
                    result = var->AsFloat();
                }
                break;
            // Text is read up to the first character that does not fit a number: "12abc" is 12 and
            // "abc" is 0.
            case EXPR_VARS: result = var != nullptr ? static_cast<float>(std::atof(var->GetText())) : 0.0f; break;
            case EXPR_VARF:
                // Only float variables compile to this opcode: read the value without a virtual call.
                result = var != nullptr ? static_cast<float>(*static_cast<zkWinFloat*>(var)) : 0.0f;
                break;
            case EXPR_VARI:
                result = var != nullptr ? static_cast<float>(static_cast<int>(*static_cast<zkWinInt*>(var))) : 0.0f;
                break;
            case EXPR_VARB: result = var != nullptr && *static_cast<zkWinBool*>(var) ? 1.0f : 0.0f; break;
            // Only picks between finished values: with a as 0, b as 2 and register d as 3, the
            // result is 3. NaN counts as true, as it does in IsTrue.
            case EXPR_COND: result = a == 0.0f ? r[op.d] : b; break;
            default: common->FatalError(guiText::BAD_OPCODE);
        }
        r[op.c] = result;
    }
}

void zkWindow::EvaluateCycle() {
    // Set even if there are no registers, so that EvalRegs does not come back here for each query.
    lastEvaluated = this;
    if (expressionRegisters.Num() == 0) {
        return;
    }
    // The order matters: regList works on the shared array before the operations run and again
    // once their results are there.
    regList.SetToRegs(registers);
    EvaluateRegisters(registers);
    regList.GetFromRegs(registers);
}

// Returns the stored value if this window was the last to evaluate, so time and variables may have
// moved on since; pass force for current values. An index outside the array still evaluates and
// returns 0, which Redraw uses with -1. Other indices should be ones the compiler returned for
// this window, because the array may still hold another window's values beyond them.
float zkWindow::EvalRegs(int index, bool force) {
    const bool outside = index < 0 || index >= MAX_EXPRESSION_REGISTERS;
    if (force || outside || lastEvaluated != this) {
        EvaluateCycle();
    }
    return outside ? 0.0f : registers[index];
}

// Call this once the variables that expressions refer to exist. A name that is still unknown
// becomes a null variable, which evaluates to 0.
void zkWindow::FixupExpressionNames() {
    for (int i = 0; i < ops.Num(); i++) {
        zkExpressionOp& op = ops[i];
        if (op.b != EXPR_UNRESOLVED_NAME) {
            continue;
        }
        char* nameCopy = reinterpret_cast<char*>(op.a);
        op.a = reinterpret_cast<intptr_t>(LookupWinVar(nameCopy, true, nullptr));
        // Freed only after the lookup has read it.
        delete[] nameCopy;
        // Marks the operation as resolved, so a second call passes over it and does not free the
        // name again.
        op.b = EXPR_NO_INDEX;
    }
}
