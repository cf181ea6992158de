// The material expression compiler (terms, operators by priority, constant
// folding and sharing), the per-surface evaluator and the register print.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "baselib/math/Math.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/SessionState.h"
#include "framework/decl/DeclTable.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystem.h"
#include "renderer/image/ImageProcess.h"
#include "renderer/material/Material.h"
#include "renderer/material/MaterialExpression.h"

// Compiles expression text by recursive descent into operations over numbered float registers,
// then runs those operations for a surface. Parsing methods return the register that holds their
// result, and on an error they set MF_DEFAULTED but still return a valid index. BeginExpressions
// has to run before parsing and FinishExpressions after it, because the program grows in the
// scratch record and is then copied into arrays the material owns. Operands are emitted before the
// operation that reads them, so EvaluateRegisters can run the list once, front to back. This
// pointer supplies the value of the term "sound", which reads 0 while it is null.
float (*R_SoundEmitterAmplitude)(zkSoundEmitter* emitter) = nullptr;

namespace {

// The numbers must agree with the EXP_REG constants: parmN is register N + 1 and globalN is
// register N + 14, so parm4 is 5 and global2 is 16.
struct fixedRegisterName_t {
    const char* name;
    int reg;
};

// Terms that read a fixed register; "DecalLife", "DecalSpawn" and
// "distance" are other names for entity parameters 4, 5 and 12.
constexpr fixedRegisterName_t FIXED_REGISTER_NAMES[] = {
    {"time", 0},       {"parm0", 1},       {"parm1", 2},         {"parm2", 3},           {"parm3", 4},
    {"parm4", 5},      {"DecalLife", 5},   {"parm5", 6},         {"DecalSpawn", 6},      {"parm6", 7},
    {"parm7", 8},      {"parm8", 9},       {"parm9", 10},        {"parm10", 11},         {"parm11", 12},
    {"parm12", 13},    {"distance", 13},   {"global0", 14},      {"global1", 15},        {"global2", 16},
    {"global3", 17},   {"global4", 18},    {"global5", 19},      {"global6", 20},        {"global7", 21},
    {"VertexRandomizer", EXP_REG_VERTEX_RANDOMIZER}, {"fragmentPrograms", EXP_REG_FRAGMENT_PROGRAMS},
    {"glslPrograms", EXP_REG_GLSL_PROGRAMS},         {"scopeView", EXP_REG_SCOPE_VIEW},
    {"spiritWalk", EXP_REG_SPIRIT_WALK},             {"shuttleView", EXP_REG_SHUTTLE_VIEW},
};

struct operatorName_t {
    const char* text;
    int priority;
    expOpType_t opType;
};

// A lower priority binds tighter, and the highest one here must equal EXPRESSION_PRIORITY_FULL,
// where full expressions start. The whole token is compared, so ">" standing before ">=" cannot
// match it by prefix. "&&" and "||" share one priority.
constexpr operatorName_t OPERATORS[] = {
    {"*", 1, OP_TYPE_MULTIPLY}, {"/", 1, OP_TYPE_DIVIDE}, {"%", 1, OP_TYPE_MOD},
    {"+", 2, OP_TYPE_ADD},      {"-", 2, OP_TYPE_SUBTRACT},
    {">", 3, OP_TYPE_GT},       {">=", 3, OP_TYPE_GE},    {"<", 3, OP_TYPE_LT},
    {"<=", 3, OP_TYPE_LE},      {"==", 3, OP_TYPE_EQ},    {"!=", 3, OP_TYPE_NE},
    {"&&", 4, OP_TYPE_AND},     {"||", 4, OP_TYPE_OR},
};

// Indexed directly by opType, so the order must follow expOpType_t.
const char* const OP_NAMES[NUM_EXP_OP_TYPES] = {
    "OP_TYPE_ADD", "OP_TYPE_SUBTRACT", "OP_TYPE_MULTIPLY", "OP_TYPE_DIVIDE", "OP_TYPE_MOD",
    "OP_TYPE_TABLE", "OP_TYPE_GT", "OP_TYPE_GE", "OP_TYPE_LT", "OP_TYPE_LE",
    "OP_TYPE_EQ", "OP_TYPE_NE", "OP_TYPE_AND", "OP_TYPE_OR", "OP_TYPE_SOUND",
};

// The share of a power-of-two texture that an image of this size fills: 640 gives 640 / 1024 =
// 0.625. A size below 1 counts as 1, which keeps the result positive.
float PowerOfTwoCorrection(int size) {
    const int clamped = size < 1 ? 1 : size;
    return static_cast<float>(clamped) / static_cast<float>(NextPowerOfTwo(clamped));
}

float Flag(bool value) {
    return value ? 1.0f : 0.0f;
}

// Runs again at each evaluation, so a change of the cvar reaches the "fragmentPrograms" register
// without a reparse.
bool FragmentProgramsAvailable() {
    return glCaps.hasVertexPrograms && glCaps.hasFragmentPrograms && r_useFragmentProgramMaterials.GetBool();
}

// The remainder takes the dividend's sign; a divisor of 0 counts as 1, and
// of -1 gives 0 directly (INT_MIN % -1 traps).
float Modulo(float a, float b) {
    // Both operands are truncated before the remainder is taken: 7.9 % 2.5 becomes 7 % 2 = 1, and
    // -7 % 3 gives -1. A divisor of 0.5 truncates to 0 and so counts as 1, giving 0.
    int divisor = TruncateToInt(b);
    if (divisor == 0) {
        divisor = 1;
    }
    if (divisor == -1) {
        return 0.0f;
    }
    return static_cast<float>(TruncateToInt(a) % divisor);
}

// Hashes the value's bits, with -0 folded onto 0 so that equal values meet.
int ConstantSlot(float value) {
    const float normalised = value == 0.0f ? 0.0f : value;
    // The bits are copied with memcpy because reading a float through an integer pointer breaks
    // the aliasing rules. The unsigned product wraps, which is well defined.
    uint32_t bits = 0;
    std::memcpy(&bits, &normalised, sizeof(bits));
    return static_cast<int>((bits * 2654435761u) % CONSTANT_HASH_SLOTS);
}

}  // namespace

// False for temporaries and for the predefined registers, whose values are unknown until
// evaluation. This is what keeps EmitOp from folding them.
bool zkMaterial::IsConstantRegister(int reg, float value) const {
    const mtrParsingData_t* pd = ParseData();
    return pd->registerIsTemporary[reg] == 0 && pd->registers[reg] == value;
}

mtrParsingData_t* zkMaterial::ParseData() const {
    return static_cast<mtrParsingData_t*>(parseData);
}

// The first constant or temporary gets register 28. The constant table is not cleared here, so
// this relies on a freshly zeroed scratch record.
void zkMaterial::BeginExpressions() {
    mtrParsingData_t* pd = ParseData();
    numOps = 0;
    numRegisters = EXP_REG_NUM_PREDEFINED;
    pd->expressionDepth = 0;
    pd->expressionTooDeep = false;
    for (int i = 0; i < EXP_REG_NUM_PREDEFINED; i++) {
        // In a zeroed record the predefined registers would pass for constants of value 0, and
        // "time + parm0" would fold to parm0 alone.
        pd->registerIsTemporary[i] = 1;
    }
}

// The first constant register equal to the value (-0 equals 0, a NaN
// equals nothing), else a new one.
int zkMaterial::GetExpressionConstant(float value) {
    mtrParsingData_t* pd = ParseData();
    const bool shareable = !std::isnan(value);
    int slot = ConstantSlot(value);
    if (shareable) {
        // Slots hold register + 1, so constant register 28 is stored as 29 and 0 marks an empty
        // slot. The probe ends because there are twice as many slots as registers. It leaves slot
        // at the empty place where a new constant is entered.
        while (pd->constantSlots[slot] != 0) {
            const int reg = pd->constantSlots[slot] - 1;
            if (pd->registers[reg] == value) {
                return reg;
            }
            slot = (slot + 1) % CONSTANT_HASH_SLOTS;
        }
    }
    // Checked after the lookup, so a value that already has a register is still found when the
    // file is full.
    if (numRegisters == MAX_EXPRESSION_REGISTERS) {
        common->Warning("GetExpressionConstant: material '%s' hit MAX_EXPRESSION_REGISTERS", GetName());
        materialFlags |= MF_DEFAULTED;
        return 0;
    }
    pd->registerIsTemporary[numRegisters] = 0;
    pd->registers[numRegisters] = value;
    // A NaN stays out of the table: it would match no later lookup and just lengthen the probes.
    if (shareable) {
        pd->constantSlots[slot] = numRegisters + 1;
    }
    return numRegisters++;
}

int zkMaterial::GetExpressionTemporary() {
    mtrParsingData_t* pd = ParseData();
    if (numRegisters == MAX_EXPRESSION_REGISTERS) {
        common->Warning("GetExpressionTemporary: material '%s' hit MAX_EXPRESSION_REGISTERS", GetName());
        materialFlags |= MF_DEFAULTED;
        return 0;
    }
    pd->registerIsTemporary[numRegisters] = 1;
    // FinishExpressions copies this value along with the constants, so it has to be defined even
    // though an operation overwrites it.
    pd->registers[numRegisters] = 0.0f;
    return numRegisters++;
}

// Folds addition and multiplication only: "2 * 3" becomes the constant 6 and "x + 0" returns x's
// own register, neither adding an operation. Other operators emit an operation even for two
// constants. For OP_TYPE_TABLE, a is a table index, so it must not be used as a register outside
// the two folding branches.
int zkMaterial::EmitOp(int a, int b, int opType) {
    mtrParsingData_t* pd = ParseData();
    if (opType == OP_TYPE_ADD) {
        if (IsConstantRegister(a, 0.0f)) {
            return b;
        }
        if (IsConstantRegister(b, 0.0f)) {
            return a;
        }
        if (pd->registerIsTemporary[a] == 0 && pd->registerIsTemporary[b] == 0) {
            return GetExpressionConstant(pd->registers[a] + pd->registers[b]);
        }
    } else if (opType == OP_TYPE_MULTIPLY) {
        if (IsConstantRegister(a, 1.0f)) {
            return b;
        }
        // A constant 0 decides the product whatever the other operand would evaluate to.
        // Operations already emitted for that operand stay in the list.
        if (IsConstantRegister(a, 0.0f) || IsConstantRegister(b, 1.0f)) {
            return a;
        }
        if (IsConstantRegister(b, 0.0f)) {
            return b;
        }
        if (pd->registerIsTemporary[a] == 0 && pd->registerIsTemporary[b] == 0) {
            return GetExpressionConstant(pd->registers[a] * pd->registers[b]);
        }
    }
    expressionOp_t* op = nullptr;
    // With the list full, a result register is still handed out, so the caller can go on with a
    // valid index while the material is marked defaulted.
    if (numOps == MAX_EXPRESSION_OPS) {
        common->Warning("GetExpressionOp: material '%s' hit MAX_EXPRESSION_OPS", GetName());
        materialFlags |= MF_DEFAULTED;
    } else {
        op = &pd->ops[numOps++];
    }
    const int c = GetExpressionTemporary();
    if (op != nullptr) {
        *op = expressionOp_t{opType, a, b, c};
    }
    return c;
}

// The right operand is parsed at the operator's own priority, so equal priorities group to the
// right: "8 - 4 - 2" compiles as 8 - (4 - 2) = 6. Brackets are needed for the other grouping.
int zkMaterial::ParseEmitOp(zkLexer& src, int a, int opType, int priority) {
    const int b = ParseNestedExpression(src, priority);
    return EmitOp(a, b, opType);
}

// Counts right operands and brackets, not the descent through priorities, which adds at most four
// more calls per level. In "a + b + c" the operand c sits two levels below a. The refusal comes
// before the increment, so the count stays balanced on both paths.
int zkMaterial::ParseNestedExpression(zkLexer& src, int priority) {
    mtrParsingData_t* pd = ParseData();
    if (pd->expressionDepth == MAX_EXPRESSION_DEPTH) {
        src.Warning("expression nested deeper than %d levels", MAX_EXPRESSION_DEPTH);
        materialFlags |= MF_DEFAULTED;
        pd->expressionTooDeep = true;
        return 0;
    }
    pd->expressionDepth++;
    const int result = ParseExpressionPriority(src, priority);
    pd->expressionDepth--;
    return result;
}

// Reads an operand one priority tighter, then at most one operator of its own priority. For "2 + 3
// * 4", priority 1 reads 2 and puts "+" back; priority 2 takes "+", and its right operand folds 3
// * 4 to 12, giving the constant 14.
int zkMaterial::ParseExpressionPriority(zkLexer& src, int priority) {
    if (priority == 0) {
        return ParseTerm(src);
    }
    const int a = ParseExpressionPriority(src, priority - 1);
    // The flag belongs to the whole material, so an earlier error also stops operators from being
    // read here.
    if (materialFlags & MF_DEFAULTED) {
        return 0;
    }
    zkToken token;
    if (!src.ReadToken(&token)) {
        return a;
    }
    for (const operatorName_t& op : OPERATORS) {
        if (op.priority == priority && token.text == op.text) {
            return ParseEmitOp(src, a, op.opType, priority);
        }
    }
    // The token belongs to a caller: a looser operator, a closing bracket or whatever follows the
    // expression.
    src.UnreadToken(&token);
    return a;
}

// The order of the tests settles name clashes: fixed registers, parse-time constants and "sound"
// win over a table of the same name. Tables come last because a word that is no table either is an
// error.
int zkMaterial::ParseTerm(zkLexer& src) {
    zkToken token;
    src.ReadToken(&token);
    const char* word = token.text.c_str();
    if (token.text == "(") {
        const int a = ParseNestedExpression(src, EXPRESSION_PRIORITY_FULL);
        if (ParseData()->expressionTooDeep) {
            return 0;
        }
        if (!src.ExpectTokenString(")")) {
            materialFlags |= MF_DEFAULTED;
        }
        return a;
    }
    const int fixed = FixedRegisterTerm(word);
    if (fixed >= 0) {
        return fixed;
    }
    bool isParseTimeConstant = false;
    const float parseTimeValue = ParseTimeConstant(word, isParseTimeConstant);
    if (isParseTimeConstant) {
        return GetExpressionConstant(parseTimeValue);
    }
    if (strcasecmp(word, "sound") == 0) {
        ParseData()->registersAreConstant = false;
        // The operation uses neither operand, but EvaluateOp loads both, so they must be valid
        // registers; 0 serves.
        return EmitOp(0, 0, OP_TYPE_SOUND);
    }
    if (token.text == "-") {
        return ParseNegativeNumber(src);
    }
    if (token.type == TokenType_Number || token.text == ".") {
        return GetExpressionConstant(token.text == "." ? 0.0f : static_cast<float>(token.GetFloatValue()));
    }
    return ParseTableTerm(src, token);
}

// A fixed register or a view-mode negation; -1 for any other word.
int zkMaterial::FixedRegisterTerm(const char* word) {
    for (const fixedRegisterName_t& fixed : FIXED_REGISTER_NAMES) {
        if (strcasecmp(word, fixed.name) == 0) {
            ParseData()->registersAreConstant = false;
            return fixed.reg;
        }
    }
    if (strcasecmp(word, "notSpiritWalk") == 0) {
        ParseData()->registersAreConstant = false;
        // The negation is compiled as "register == 0", which yields 1 while the mode is off and 0
        // while it is on.
        return EmitOp(EXP_REG_SPIRIT_WALK, GetExpressionConstant(0.0f), OP_TYPE_EQ);
    }
    if (strcasecmp(word, "notScopeView") == 0) {
        ParseData()->registersAreConstant = false;
        return EmitOp(EXP_REG_SCOPE_VIEW, GetExpressionConstant(0.0f), OP_TYPE_EQ);
    }
    return -1;
}

// Values fixed when the material is parsed; they keep it constant.
float zkMaterial::ParseTimeConstant(const char* word, bool& found) const {
    // The values become ordinary constants that can be folded and shared. A later change of window
    // size therefore does not show until the material is parsed again.
    found = true;
    if (strcasecmp(word, "POTCorrectionX") == 0) {
        return PowerOfTwoCorrection(glCaps.windowWidth);
    }
    if (strcasecmp(word, "POTCorrectionY") == 0) {
        return PowerOfTwoCorrection(glCaps.windowHeight);
    }
    if (strcasecmp(word, "VideoWidth") == 0) {
        return static_cast<float>(glCaps.windowWidth);
    }
    if (strcasecmp(word, "VideoHeight") == 0) {
        return static_cast<float>(glCaps.windowHeight);
    }
    if (strcasecmp(word, "IsMultiplayer") == 0) {
        return Flag(sessionState != nullptr && sessionState->IsMultiplayer());
    }
    found = false;
    return 0.0f;
}

// Reached after a "-" where a term was expected. The sign is applied to a literal number only, so
// a minus before a name or a bracket is an error.
int zkMaterial::ParseNegativeNumber(zkLexer& src) {
    zkToken token;
    src.ReadToken(&token);
    if (token.type == TokenType_Number) {
        return GetExpressionConstant(-static_cast<float>(token.GetFloatValue()));
    }
    if (token.text == ".") {
        return GetExpressionConstant(0.0f);
    }
    src.Warning("Bad negative number '%s'", token.text.c_str());
    materialFlags |= MF_DEFAULTED;
    return 0;
}

// "name[ expression ]" looks the table up at the expression.
int zkMaterial::ParseTableTerm(zkLexer& src, const zkToken& token) {
    const zkDecl* table = declManager->FindType(DECL_TABLE, token.text.c_str(), false);
    if (table == nullptr) {
        src.Warning("Bad term '%s'", token.text.c_str());
        materialFlags |= MF_DEFAULTED;
        return 0;
    }
    if (!src.ExpectTokenString("[")) {
        materialFlags |= MF_DEFAULTED;
        return 0;
    }
    const int b = ParseNestedExpression(src, EXPRESSION_PRIORITY_FULL);
    if (ParseData()->expressionTooDeep) {
        return 0;
    }
    if (!src.ExpectTokenString("]")) {
        materialFlags |= MF_DEFAULTED;
        return 0;
    }
    // The first operand is the table's declaration index. A lookup does not clear
    // registersAreConstant itself, so a table read at a constant position can be evaluated once at
    // load.
    return EmitOp(table->GetIndex(), b, OP_TYPE_TABLE);
}

// Copies the compiled program out of the scratch record into arrays of
// exactly its size, and evaluates it once when nothing in it varies.
void zkMaterial::FinishExpressions() {
    // The new arrays replace the old pointers without freeing them, so an earlier program must
    // already have gone through FreeExpressions.
    const mtrParsingData_t* pd = ParseData();
    if (numOps > 0) {
        ops = new expressionOp_t[numOps];
        for (int i = 0; i < numOps; i++) {
            ops[i] = pd->ops[i];
        }
    }
    expressionRegisters = new float[numRegisters];
    for (int i = 0; i < numRegisters; i++) {
        expressionRegisters[i] = pd->registers[i];
    }
    // Has to come after both copies, since EvaluateRegisters reads them. Zeroed inputs suffice
    // because naming a term that varies would have cleared the flag.
    if (pd->registersAreConstant) {
        constantRegisters = new float[numRegisters]();
        const float zeroParms[MAX_ENTITY_SHADER_PARMS] = {};
        const materialViewParms_t zeroView = {};
        EvaluateRegisters(constantRegisters, zeroParms, &zeroView, nullptr);
    }
}

// Resetting the pointers makes a second call harmless, and zero registers make EvaluateRegisters
// return without touching its output.
void zkMaterial::FreeExpressions() {
    delete[] ops;
    delete[] expressionRegisters;
    delete[] constantRegisters;
    ops = nullptr;
    expressionRegisters = nullptr;
    constantRegisters = nullptr;
    numOps = 0;
    numRegisters = 0;
}

// Null tells the caller to evaluate the registers itself, either because something varies or
// because the cvar turns the shortcut off.
const float* zkMaterial::ConstantRegisters() const {
    return r_useConstantMaterials.GetBool() ? constantRegisters : nullptr;
}

// The output array must hold numRegisters floats and shaderParms 13. The view must not be null for
// a parsed material; the emitter may be.
void zkMaterial::EvaluateRegisters(float* registers, const float shaderParms[MAX_ENTITY_SHADER_PARMS],
                                   const materialViewParms_t* view, zkSoundEmitter* soundEmitter) const {
    // Never parsed: there is no program, and the caller's array may be
    // sized for the zero registers the material reports.
    if (numRegisters < EXP_REG_NUM_PREDEFINED) {
        return;
    }
    for (int i = EXP_REG_NUM_PREDEFINED; i < numRegisters; i++) {
        registers[i] = expressionRegisters[i];
    }
    // Milliseconds become seconds: 2500 gives 2.5.
    registers[EXP_REG_TIME] = static_cast<float>(view->time) * 0.001f;
    for (int i = 0; i < MAX_ENTITY_SHADER_PARMS; i++) {
        registers[EXP_REG_PARM0 + i] = shaderParms[i];
    }
    for (int i = 0; i < MAX_GLOBAL_SHADER_PARMS; i++) {
        registers[EXP_REG_GLOBAL0 + i] = view->globalParms[i];
    }
    // Entity parameter 5 is also readable as register 6, so "VertexRandomizer" and "parm5" give
    // the same value.
    registers[EXP_REG_VERTEX_RANDOMIZER] = shaderParms[5];
    registers[EXP_REG_FRAGMENT_PROGRAMS] = Flag(FragmentProgramsAvailable());
    registers[EXP_REG_GLSL_PROGRAMS] = Flag(glCaps.hasGLSL);
    registers[EXP_REG_SCOPE_VIEW] = Flag(renderSystem != nullptr && renderSystem->IsScopeView());
    registers[EXP_REG_SPIRIT_WALK] = Flag(renderSystem != nullptr && renderSystem->IsSpiritWalk());
    registers[EXP_REG_SHUTTLE_VIEW] = Flag(renderSystem != nullptr && renderSystem->IsShuttleView());
    // The order is fixed: an operation may read a constant, a predefined register or the result of
    // an earlier operation, so the registers must be filled first.
    for (int i = 0; i < numOps; i++) {
        EvaluateOp(ops[i], registers, soundEmitter);
    }
}

void zkMaterial::EvaluateOp(const expressionOp_t& op, float* registers, zkSoundEmitter* soundEmitter) {
    // A table operation's first operand is the table's index, not a register.
    const float a = op.opType == OP_TYPE_TABLE ? 0.0f : registers[op.a];
    const float b = registers[op.b];
    float& c = registers[op.c];
    switch (op.opType) {
        case OP_TYPE_ADD: c = a + b; return;
        case OP_TYPE_SUBTRACT: c = a - b; return;
        case OP_TYPE_MULTIPLY: c = a * b; return;
        case OP_TYPE_DIVIDE: c = a / b; return;
        case OP_TYPE_MOD: c = Modulo(a, b); return;
        case OP_TYPE_TABLE: c = declManager->TableByIndex(op.a)->Lookup(b); return;
        case OP_TYPE_GT: c = Flag(a > b); return;
        case OP_TYPE_GE: c = Flag(a >= b); return;
        case OP_TYPE_LT: c = Flag(a < b); return;
        case OP_TYPE_LE: c = Flag(a <= b); return;
        case OP_TYPE_EQ: c = Flag(a == b); return;
        case OP_TYPE_NE: c = Flag(a != b); return;
        case OP_TYPE_AND: c = Flag(a != 0.0f && b != 0.0f); return;
        case OP_TYPE_OR: c = Flag(a != 0.0f || b != 0.0f); return;
        case OP_TYPE_SOUND:
            c = (soundEmitter != nullptr && R_SoundEmitterAmplitude != nullptr) ? R_SoundEmitterAmplitude(soundEmitter)
                                                                                : 0.0f;
            return;
        default: common->FatalError("R_EvaluateExpression: bad opcode");
    }
}

// Shows the stored program, not a surface's values, so temporaries print as 0. With nothing else
// compiled, "time + 2" prints register 28 as 2, register 29 as 0, then "29 = 0 OP_TYPE_ADD 28".
void zkMaterial::PrintDetails() const {
    for (int i = EXP_REG_NUM_PREDEFINED; i < numRegisters; i++) {
        common->Printf("register %i: %f\n", i, expressionRegisters[i]);
    }
    common->Printf("\n");
    for (int i = 0; i < numOps; i++) {
        const expressionOp_t& op = ops[i];
        if (op.opType == OP_TYPE_TABLE) {
            common->Printf("%i = %s[ %i ]\n", op.c, declManager->DeclByIndex(DECL_TABLE, op.a)->GetName(), op.b);
        } else {
            common->Printf("%i = %i %s %i\n", op.c, op.a, OP_NAMES[op.opType], op.b);
        }
    }
}
