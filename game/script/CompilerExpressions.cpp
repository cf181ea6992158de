/*
 * Turns script expressions, calls and statements into program statements by recursive descent.
 * ParseStatement drives ParseExpression, which reads a term and then applies the operators of each
 * level; ParseBinary picks the opcode row from the operand kinds, and EmitStatement either folds
 * constants or appends a statement and hands back the definition that holds the value. That
 * definition is the operand of the next step, and its userCount tells whether a temporary still
 * waits to be read. Some steps rewrite the statement emitted last, so emission order matters.
 * Jumps are emitted first and patched once their targets are known.
 */
#include <cstring>

#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/script/Compiler.h"
#include "game/script/ScriptConvert.h"
#include "game/script/Thread.h"

namespace {

// Every operand of every statement is asked about; the second byte sets the
// temporaries apart from constants ("<IMMEDIATE>") and from plain names.
bool IsTemporary(const zkVarDef* def) {
    // Operands may be absent, as in one-operand rows and bare jumps, so null counts as no
    // temporary.
    if (def == nullptr) {
        return false;
    }
    const char* name = def->Name();
    return name[0] == SCRIPT_RESULT_NAME[0] && name[1] == SCRIPT_RESULT_NAME[1] &&
           std::strcmp(name, SCRIPT_RESULT_NAME) == 0;
}

float FloatOf(const zkVarDef* def) { return *def->value.floatPtr; }
const float* VectorOf(const zkVarDef* def) { return def->value.floatPtr; }
// Reads the raw 32 bits; entity equality and boolean negation are folded on these bits rather than
// on a float value.
int32_t BitsOf(const zkVarDef* def) { return *def->value.intPtr; }
// Folded comparisons and logical operators yield a script float, 1 or 0, not a boolean.
float Truth(bool value) { return value ? 1.0f : 0.0f; }

// Whether an operator of the expression level starts with the text's first
// character. Every level asks about the token after each term, which is
// mostly a text no operator of that level starts with.
bool MayStartOperator(const char* text, int level) {
    // Built once, on the first call, from the opcode table. Each first character has a byte in
    // which bit n stands for level n, so an operator of level 3 sets the value 8. A byte has room
    // for levels up to 7; a higher TOP_PRIORITY would need a wider element.
    static const struct Starts {
        uint8_t levels[256] = {};
        Starts() {
            for (int row = 0; scriptOpcodes[row].opText != nullptr; row++) {
                const int priority = scriptOpcodes[row].priority;
                if (priority >= 1 && priority <= TOP_PRIORITY) {
                    levels[static_cast<unsigned char>(scriptOpcodes[row].opText[0])] |= static_cast<uint8_t>(1 << priority);
                }
            }
        }
    } starts;
    // A true answer is only a hint: the first character fits, but FindOpcode still has to match
    // the whole text. The range check also keeps the shift within the byte's levels.
    return level >= 1 && level <= TOP_PRIORITY && ((starts.levels[static_cast<unsigned char>(text[0])] >> level) & 1) != 0;
}
}  // namespace

// --- statements and constants ---

zkVarDef* zkCompiler::EmitStatement(int row, zkVarDef* a, zkVarDef* b) {
    // When both operands are constants and the row can be folded, no statement is added. Callers
    // that need a statement index must therefore compare NumStatements rather than assume that one
    // was emitted.
    if (zkVarDef* folded = FoldConstants(row, a, b)) {
        return folded;
    }
    // A statement that names a constant holds a use of it, so folding a later
    // use of the same value (an assignment hands its constant on as its
    // value) cannot delete it under the statement.
    for (zkVarDef* operand : {a, b}) {
        if (IsTemporary(operand) || (operand != nullptr && operand->state == DEF_CONSTANT)) {
            operand->userCount++;
        }
    }
    const opcode_t& op = scriptOpcodes[row];
    scriptStatement_t* statement = program.NewStatement();
    statement->line = static_cast<uint16_t>(currentLine);
    statement->file = static_cast<uint16_t>(currentFile);
    zkVarDef* c = nullptr;
    // Rows with a void result and right-associative rows get no result temporary. A new temporary
    // starts with a count of 1, meaning its value is still awaited; the statement that reads it
    // raises the count to 2.
    if (op.typeC != &scriptVoidDef && !op.rightAssociative) {
        c = program.ReuseTempDef(op.typeC->typeDef, SCRIPT_RESULT_NAME, scope, a, b);
        c->userCount = 1;
    }
    statement->opcode = static_cast<uint16_t>(row);
    statement->a = a;
    statement->b = b;
    statement->c = c;
    // Stores take the value as a and the target as b, so returning a makes the stored value the
    // value of the assignment. In x = y = z the inner store yields z, which the outer one then
    // stores into x.
    return op.rightAssociative ? a : c;
}

zkVarDef* zkCompiler::FoldConstants(int row, zkVarDef* a, zkVarDef* b) {
    // A null operand does not prevent folding, since one-operand rows pass null for b. Jumps and
    // other rows with constant or absent operands also get past this test, and are turned away by
    // the switch's default.
    if ((a != nullptr && a->state != DEF_CONSTANT) || (b != nullptr && b->state != DEF_CONSTANT)) {
        return nullptr;
    }
    constantValue_t result{};
    zkTypeDef* type = &scriptFloatType;
    // The result is a float unless a case changes type; f writes into the shared result value,
    // while vectorResult fills all three components and switches the type.
    float& f = result.floatValue;
    const auto vectorResult = [&](float x, float y, float z) {
        type = &scriptVectorType;
        result.vector[0] = x;
        result.vector[1] = y;
        result.vector[2] = z;
    };
    switch (row) {
        case OP_UINC_F: f = FloatOf(a) + 1.0f; break;
        case OP_UDEC_F: f = FloatOf(a) - 1.0f; break;
        case OP_COMP_F: f = static_cast<float>(~ScriptFloatToInt(FloatOf(a))); break;
        case OP_MUL_F:
        case OP_UMUL_F: f = FloatOf(a) * FloatOf(b); break;
        // The product of two vectors is their dot product, a float: (1 2 3) and (4 5 6) give 4 +
        // 10 + 18 = 32.
        case OP_MUL_V: {
            const float* x = VectorOf(a);
            const float* y = VectorOf(b);
            f = x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
            break;
        }
        case OP_MUL_FV: {
            const float* v = VectorOf(b);
            vectorResult(FloatOf(a) * v[0], FloatOf(a) * v[1], FloatOf(a) * v[2]);
            break;
        }
        case OP_MUL_VF: {
            const float* v = VectorOf(a);
            vectorResult(v[0] * FloatOf(b), v[1] * FloatOf(b), v[2] * FloatOf(b));
            break;
        }
        case OP_DIV:
            if (FloatOf(b) == 0.0f) {
                Error("Divide by zero");
            }
            f = FloatOf(a) / FloatOf(b);
            break;
        // In the assignment forms a is the right-hand value and b the target, so the operands are
        // swapped against OP_DIV: with a = 4 and b = 12 the result is 12 / 4 = 3, and a is the
        // divisor to test for zero. OP_UMOD_F and OP_USUB_F are swapped for the same reason.
        case OP_UDIV_F:
            if (FloatOf(a) == 0.0f) {
                Error("Divide by zero");
            }
            f = FloatOf(b) / FloatOf(a);
            break;
        case OP_MOD_F: f = static_cast<float>(ScriptIntRemainder(FloatOf(a), FloatOf(b))); break;
        case OP_UMOD_F: f = static_cast<float>(ScriptIntRemainder(FloatOf(b), FloatOf(a))); break;
        case OP_ADD_F:
        case OP_UADD_F: f = FloatOf(a) + FloatOf(b); break;
        case OP_ADD_V: {
            const float* x = VectorOf(a);
            const float* y = VectorOf(b);
            vectorResult(x[0] + y[0], x[1] + y[1], x[2] + y[2]);
            break;
        }
        case OP_SUB_V: {
            const float* x = VectorOf(a);
            const float* y = VectorOf(b);
            vectorResult(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
            break;
        }
        case OP_SUB_F: f = FloatOf(a) - FloatOf(b); break;
        case OP_USUB_F: f = FloatOf(b) - FloatOf(a); break;
        case OP_EQ_F: f = Truth(FloatOf(a) == FloatOf(b)); break;
        case OP_NE_F: f = Truth(FloatOf(a) != FloatOf(b)); break;
        case OP_EQ_V:
        case OP_NE_V: {
            const float* x = VectorOf(a);
            const float* y = VectorOf(b);
            const bool equal = x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
            f = Truth(row == OP_EQ_V ? equal : !equal);
            break;
        }
        case OP_EQ_E: f = Truth(BitsOf(a) == BitsOf(b)); break;
        case OP_NE_E: f = Truth(BitsOf(a) != BitsOf(b)); break;
        case OP_LE: f = Truth(FloatOf(a) <= FloatOf(b)); break;
        case OP_GE: f = Truth(FloatOf(a) >= FloatOf(b)); break;
        case OP_LT: f = Truth(FloatOf(a) < FloatOf(b)); break;
        case OP_GT: f = Truth(FloatOf(a) > FloatOf(b)); break;
        // Bit operators work on integers: both floats are converted, combined and converted back,
        // so 6 & 3 becomes 2.0.
        case OP_BITAND:
        case OP_UAND_F:
            f = static_cast<float>(ScriptFloatToInt(FloatOf(b)) & ScriptFloatToInt(FloatOf(a)));
            break;
        case OP_BITOR:
        case OP_UOR_F:
            f = static_cast<float>(ScriptFloatToInt(FloatOf(b)) | ScriptFloatToInt(FloatOf(a)));
            break;
        case OP_NOT_BOOL:
            type = &scriptBooleanType;
            result.intValue = BitsOf(a) == 0 ? 1 : 0;
            break;
        case OP_NOT_F: f = Truth(FloatOf(a) == 0.0f); break;
        case OP_NOT_V: {
            const float* v = VectorOf(a);
            f = Truth(v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f);
            break;
        }
        case OP_NEG_F: f = -FloatOf(a); break;
        case OP_NEG_V: {
            const float* v = VectorOf(a);
            vectorResult(-v[0], -v[1], -v[2]);
            break;
        }
        case OP_INT_F: f = static_cast<float>(ScriptFloatToInt(FloatOf(a))); break;
        case OP_AND: f = Truth(FloatOf(a) != 0.0f && FloatOf(b) != 0.0f); break;
        case OP_OR: f = Truth(FloatOf(a) != 0.0f || FloatOf(b) != 0.0f); break;
        // Rows not listed are left for run time. Returning here, before the use counts below are
        // touched, keeps the operands intact for the statement EmitStatement will build.
        default:
            return nullptr;
    }
    // The operands give up the uses this expression held, and one that reaches zero is deleted.
    // This has to wait until the result is computed, since the cases read the operands' storage.
    // When a and b are the same constant, its deletion through a must not be followed by a read
    // through b, which deletedA prevents.
    bool deletedA = false;
    if (a != nullptr && --a->userCount <= 0) {
        program.DeleteDef(a, nullptr);
        deletedA = true;
    }
    if (b != nullptr && !(deletedA && b == a) && --b->userCount <= 0) {
        program.DeleteDef(b, nullptr);
    }
    return FindOrAddConstant(type, result, "");
}

// Equal constants share one definition. Finding an existing one adds a use, which FoldConstants
// takes back if the value is folded away; without that count, folding one expression could delete
// a constant another still names.
zkVarDef* zkCompiler::FindOrAddConstant(zkTypeDef* type, const constantValue_t& value, const char* text) {
    zkVarDef* def = program.FindConstant(type, value, text);
    if (def == nullptr) {
        return program.NewConstant(type, value, text);
    }
    switch (type->Type()) {
        case KIND_STRING:
        case KIND_FLOAT:
        case KIND_VECTOR:
        case KIND_ENTITY:
        case KIND_FIELD:
        case KIND_VIRTUALFUNCTION:
        case KIND_JUMP:
        case KIND_ARGSIZE:
            break;
        default:
            Error("weird immediate type");
    }
    def->userCount++;
    return def;
}

// Used for the integer operands of generated code: jump offsets, method indices and argument
// sizes. The type keeps them apart from one another, so a jump of 4 is looked up as a jump and not
// as an argument size.
zkVarDef* zkCompiler::IntConstant(zkTypeDef* type, int value) {
    constantValue_t constant{};
    constant.intValue = value;
    return FindOrAddConstant(type, constant, "");
}

// The jump offset from the statement at index from to the one at index to.
zkVarDef* zkCompiler::JumpConstant(int from, int to) { return IntConstant(&scriptJumpType, to - from); }

zkVarDef* zkCompiler::ParseImmediate() {
    // The constant has to be made before the next token is read, because immediate, immediateType
    // and token describe the current token only.
    zkVarDef* def = FindOrAddConstant(const_cast<zkTypeDef*>(immediateType), immediate, token.text.c_str());
    ReadNextToken();
    return def;
}

// --- expressions ---

// A term, then the operators of each level from the lowest up to the one
// asked for. The levels are walked in a loop rather than by descending one
// call per level for every term: most terms meet no operator at any level.
zkVarDef* zkCompiler::ParseExpression(int priority) {
    // Lower levels bind tighter. In a + b * c, with * on a lower level than +, the loop finds
    // nothing for a until it reaches the level of +; ParseBinary then reads the right operand up
    // to the level below, which takes in b * c, so the product is emitted before the sum.
    zkVarDef* e = ParseTerm();
    for (int level = 1; level <= priority; level++) {
        // The end of the statement or text, or a value, ends every level at once.
        if (eof || immediateType != nullptr || IsToken(";")) {
            return e;
        }
        e = ParseOperators(e, level);
    }
    return e;
}

// The operators of one level after its left operand, left to right.
zkVarDef* zkCompiler::ParseOperators(zkVarDef* e, int level) {
    for (;;) {
        // A call ends this level: its value goes back to ParseExpression, which continues with the
        // next higher level. The parenthesis is consumed here, so ParseCall starts at the first
        // argument.
        if (level == CALL_PRIORITY && CheckToken("(")) {
            return ParseCall(e);
        }
        if (eof || immediateType != nullptr || !MayStartOperator(token.text.c_str(), level)) {
            return e;
        }
        const int row = FindOpcode(token.text.c_str(), level);
        if (row < 0) {
            return e;
        }
        ReadNextToken();
        const opcode_t& op = scriptOpcodes[row];
        // A void second type marks an operator written after its operand, such as "++". There is
        // no right operand to parse, and the level ends with it.
        if (op.typeB == &scriptVoidDef) {
            if (e->Kind() != op.typeA->Kind()) {
                Error("type mismatch for '%s'", op.opText);
            }
            if (zkVarDef* stepped = StepMemberRead(row, e)) {
                return stepped;
            }
            return EmitStatement(row, e, nullptr);
        }
        // The result becomes the left operand of the next operator of the same level, so a - b - c
        // is compiled as (a - b) - c.
        e = ParseBinary(e, row, level);
    }
}

// The right operand of a two-operand row, the row its kinds select, and its statement.
zkVarDef* zkCompiler::ParseBinary(zkVarDef* e, int row, int priority) {
    const opcode_t& op = scriptOpcodes[row];
    const zkVarDef* oldBase = baseType;
    // While the name after the dot is parsed, baseType makes ParseValue look it up among the
    // members of the left operand's type instead of in the current scope.
    if (op.opText[0] == '.' && e->typeDef->Inherits(&scriptObjectType)) {
        baseType = e->typeDef->Def();
    }
    zkTypeDef* pointedType = nullptr;
    zkVarDef* e2 = nullptr;
    if (op.rightAssociative) {
        // The left side has to become an address before the right side is parsed: ConvertToAddress
        // rewrites the statement emitted last, and the right operand may add statements of its
        // own. The right side is then parsed at the same level, so chained assignments group to
        // the right, and the guard counts each link of the chain.
        e = ConvertToAddress(e, pointedType);
        NestingGuard guard(*this);
        e2 = ParseExpression(priority);
    } else {
        KeepPending(e);
        // Stopping one level lower leaves a further operator of this level to the loop in
        // ParseOperators, which makes the grouping go left to right.
        e2 = ParseExpression(priority - 1);
    }
    // The member lookup ends before any call arguments are parsed below, so names inside the
    // parentheses of obj.method(x) are not taken for members of obj.
    baseType = oldBase;

    const scriptKind_t ka = e->Kind();
    const scriptKind_t kb = e2->Kind();
    // The result kind the row must have: 0 means it does not matter, as for operators other than
    // the dot. For a dot it is the member's field or return kind, which separates, for example,
    // the read of a float field from that of a vector field; -1 stands for a right side that has
    // no such type.
    int kc = 0;
    if (op.opText[0] == '.') {
        kc = -1;
        if (kb == KIND_FUNCTION && e2->typeDef->Aux() != nullptr) {
            kc = e2->typeDef->ReturnType()->Type();
        } else if (kb == KIND_FIELD && e2->typeDef->Aux() != nullptr) {
            kc = e2->typeDef->FieldType()->Type();
        }
    }
    int match = MatchRow(row, ka, kb, kc);
    // A call through the dot is finished here, as its arguments must be read before its statement
    // can be emitted. A function backed by an event goes to ParseEventCallOn, and the rest are
    // script methods.
    if (match == OP_EVENTCALL || match == OP_OBJECTCALL) {
        ExpectToken("(");
        const scriptFunction_t* func = kb == KIND_FUNCTION ? e2->value.function : nullptr;
        return func != nullptr && func->event != nullptr ? ParseEventCallOn(e, e2) : ParseMethodCall(e, e2);
    }
    if (match == OP_SYSCALL) {
        return ParseSysCall(e2);
    }
    // The call paths return above, so a flag still set here means that "thread" was followed by an
    // operator that is not a call.
    if (callThread) {
        Error("Expecting function call after 'thread'");
    }
    // MatchRow chose the store by the kind of the value alone, since a pointer does not tell what
    // it points to. The member's type, saved by ConvertToAddress, now settles whether the store is
    // allowed and whether it must convert.
    if (ka == KIND_POINTER) {
        match = PointerStoreRow(match, kb, pointedType);
    }
    // A literal is shared by every use of its value: a store into one would
    // change them all. Stores that fold away at compile time stay allowed.
    const bool literalTarget = scriptOpcodes[match].rightAssociative && e->state == DEF_CONSTANT &&
                               e->nameEntry != nullptr && e->nameEntry->name == "<IMMEDIATE>";
    // Whether a store into a literal was folded is known only after EmitStatement, and the
    // statement count shows it: unchanged means folded.
    const int statementsBefore = program.NumStatements();
    zkVarDef* result = scriptOpcodes[match].rightAssociative ? EmitStatement(match, e2, e) : EmitStatement(match, e, e2);
    if (literalTarget && program.NumStatements() > statementsBefore) {
        Error("Assignment to a constant");
    }
    // This store also needs the object type the member is declared with. EmitStatement leaves c
    // empty for stores, so the type is put into the statement just emitted.
    if (match == OP_STOREP_OBJENT) {
        program.ChangeStatement(program.NumStatements() - 1).c = pointedType->Def();
    }
    // The row gives the result only a general type. Taking the field's own type keeps, for an
    // object field, its exact class, which a following dot needs to find the right members.
    if (kc != 0 && kb == KIND_FIELD && result != nullptr) {
        result->typeDef = e2->typeDef->FieldType();
    }
    return result;
}

// A left operand waits for the statement that will use it while the right
// operand is compiled. The value of an assignment is a temporary its store
// has used already, which would count as free for reuse: the right
// operand's statements could then overwrite it before it is read.
void zkCompiler::KeepPending(zkVarDef* e) {
    // EmitStatement starts a result at 1 and a store that reads it makes it 2; setting it back to
    // 1 marks the value as awaited again. In (x = a + b) * c, the sum is in this state when c is
    // about to be compiled.
    if (IsTemporary(e) && e->userCount > 1) {
        e->userCount = 1;
    }
}

// Before a store into a member, the member read just emitted becomes the
// member's address. The pointed type is kept here rather than in the
// shared pointer type, so a nested member store cannot change it.
zkVarDef* zkCompiler::ConvertToAddress(zkVarDef* e, zkTypeDef*& pointedType) {
    // With no statement yet there is no member read to rewrite, so the operand is a plain
    // definition and stays the direct target of the store.
    if (program.NumStatements() == 0) {
        return e;
    }
    scriptStatement_t& last = program.ChangeStatement(program.NumStatements() - 1);
    // Only a read whose result is e itself may be rewritten. The range test relies on the
    // member-read rows standing together in the opcode table, from OP_INDIRECT_F to
    // OP_INDIRECT_OBJ.
    if (last.opcode < OP_INDIRECT_F || last.opcode > OP_INDIRECT_OBJ || last.c != e) {
        return e;
    }
    // The statement keeps its object and field operands; it now yields where the member lies
    // instead of what it holds. The member's type is saved before e may be retyped below.
    last.opcode = OP_ADDRESS;
    pointedType = e->typeDef;
    const int valueSize = e->typeDef->IsObjectDerived() ? scriptObjectType.Size() : e->typeDef->Size();
    // The temporary made for the value is reused if a pointer fits into it. With 4-byte floats and
    // 8-byte pointers, say, a float's temporary is too small, and writing a pointer there would
    // run into the neighbouring storage, so a new pointer definition is made.
    if (valueSize < scriptPointerType.Size()) {
        zkVarDef* pointer = program.NewDef(&scriptPointerType, "<RESULT>", scope, false);
        last.c = pointer;
        return pointer;
    }
    e->typeDef = &scriptPointerType;
    return e;
}

// A "++" or "--" after a member read through a reference steps the member
// itself, as it does for a member named without "self.": stepping the copy
// the read made would leave the member as it was. The read becomes the step
// and the member is read again into the same copy, the postfix's value.
// Null when e is not the result of the member read just emitted.
zkVarDef* zkCompiler::StepMemberRead(int row, zkVarDef* e) {
    if ((row != OP_UINC_F && row != OP_UDEC_F) || program.NumStatements() == 0) {
        return nullptr;
    }
    const int last = program.NumStatements() - 1;
    // Taken as a copy, because the statement is rewritten below and its original form is needed
    // again for the second read.
    const scriptStatement_t read = program.GetStatement(last);
    if (read.opcode != OP_INDIRECT_F || read.c != e) {
        return nullptr;
    }
    scriptStatement_t& step = program.ChangeStatement(last);
    // With a member holding 5, "++" makes the emitted code step the member to 6 and then read 6
    // into e. The step leaves no result of its own, so c is cleared.
    step.opcode = static_cast<uint16_t>(row == OP_UINC_F ? OP_UINCP_F : OP_UDECP_F);
    step.c = nullptr;
    // The object and field are now named by two statements. The second read is copied rather than
    // sent through EmitStatement, so the uses that EmitStatement would have counted are added
    // here.
    for (zkVarDef* operand : {read.a, read.b}) {
        if (IsTemporary(operand) || (operand != nullptr && operand->state == DEF_CONSTANT)) {
            operand->userCount++;
        }
    }
    scriptStatement_t* again = program.NewStatement();
    *again = read;
    return e;
}

// From the found row on, the first row of the same text whose operand kinds
// fit; level-2 rows (calls) match on the operands alone.
int zkCompiler::MatchRow(int row, scriptKind_t ka, scriptKind_t kb, int kc) const {
    // The scan ends at the first row with a different text, so all rows of one operator must stand
    // next to each other in the table, and among equal fits the earlier row wins.
    const char* text = scriptOpcodes[row].opText;
    for (int r = row; scriptOpcodes[r].opText != nullptr && std::strcmp(scriptOpcodes[r].opText, text) == 0; r++) {
        const opcode_t& op = scriptOpcodes[r];
        if (op.typeA->Kind() != ka || op.typeB->Kind() != kb) {
            continue;
        }
        if (op.priority == CALL_PRIORITY || kc == 0 || op.typeC->Kind() == kc) {
            return r;
        }
    }
    Error("type mismatch for '%s'", text);
}

int zkCompiler::PointerStoreRow(int row, scriptKind_t kb, const zkTypeDef* pointedType) const {
    // No pointed type means the pointer did not come from a member read that ConvertToAddress
    // rewrote, so there is nothing to check the value against.
    if (pointedType == nullptr) {
        Error("type mismatch for '%s'", scriptOpcodes[row].opText);
    }
    const scriptKind_t pointed = pointedType->Type();
    // Equal kinds need no conversion. The cases below pair the value's store row with the member's
    // kind: a float assigned to a string member arrives as OP_STOREP_F and leaves as
    // OP_STOREP_FTOS. Pairs not listed are a type mismatch.
    if (kb == pointed) {
        return row;
    }
    if (row == OP_STOREP_F && pointed == KIND_BOOLEAN) {
        return OP_STOREP_FTOBOOL;
    }
    if (row == OP_STOREP_BOOL && pointed == KIND_FLOAT) {
        return OP_STOREP_BOOLTOF;
    }
    if (row == OP_STOREP_F && pointed == KIND_STRING) {
        return OP_STOREP_FTOS;
    }
    if (row == OP_STOREP_BOOL && pointed == KIND_STRING) {
        return OP_STOREP_BTOS;
    }
    if (row == OP_STOREP_V && pointed == KIND_STRING) {
        return OP_STOREP_VTOS;
    }
    if (row == OP_STOREP_ENT && pointed == KIND_OBJECT) {
        return OP_STOREP_OBJENT;
    }
    Error("type mismatch for '%s'", scriptOpcodes[row].opText);
}

zkVarDef* zkCompiler::ParseTerm() {
    NestingGuard guard(*this);
    // These operators and the parenthesis are punctuation, so names and literals skip the
    // comparisons.
    if (!eof && immediateType == nullptr && token.type == TokenType_Punctuation) {
        for (const char* op : {"~", "!", "-"}) {
            if (CheckToken(op)) {
                return ParseUnary(op);
            }
        }
        if (CheckToken("(")) {
            // Parentheses start again at the highest level, so anything from an assignment down
            // may stand inside them.
            zkVarDef* e = ParseExpression(TOP_PRIORITY);
            ExpectToken(")");
            return e;
        }
    }
    if (CheckToken("int")) {
        ExpectToken("(");
        // The argument is read only up to CALL_PRIORITY. An operator of a higher level stops it
        // before the closing parenthesis, so such an argument needs parentheses of its own, as in
        // int((a + b)).
        zkVarDef* e = ParseExpression(CALL_PRIORITY);
        if (e->Kind() != KIND_FLOAT) {
            Error("type mismatch for int()");
        }
        ExpectToken(")");
        return EmitStatement(OP_INT_F, e, nullptr);
    }
    if (CheckToken("thread")) {
        // The flag tells the call code to emit a thread start instead of a call. ParseCall and
        // ParseMethodCall clear it when they do so; if it is still set afterwards, no call
        // followed the keyword.
        callThread = true;
        ParseExpression(CALL_PRIORITY);
        if (callThread) {
            Error("Invalid thread call");
        }
        zkVarDef* threadNumber = program.GetReturnDef();
        // The value of a thread start is a float, whatever the called function returns, so the
        // shared slot is retyped after the call code has set its type.
        threadNumber->typeDef = &scriptFloatType;
        return threadNumber;
    }
    return ParseValue();
}

zkVarDef* zkCompiler::ParseUnary(const char* op) {
    // A minus before a literal changes the pending value before it becomes a constant, so -3 is
    // entered as -3 without a constant 3 or a fold. Component 0 serves both cases, as it shares
    // its storage with the float.
    if (op[0] == '-' && (immediateType == &scriptFloatType || immediateType == &scriptVectorType)) {
        immediate.vector[0] = -immediate.vector[0];
        if (immediateType == &scriptVectorType) {
            immediate.vector[1] = -immediate.vector[1];
            immediate.vector[2] = -immediate.vector[2];
        }
        return ParseImmediate();
    }
    // The operand reaches only to TERM_PRIORITY, so an operator of a higher level takes the result
    // of the unary one as its left operand.
    zkVarDef* e = ParseExpression(TERM_PRIORITY);
    const scriptKind_t kind = e->Kind();
    if (op[0] == '~') {
        if (kind != KIND_FLOAT) {
            Error("type mismatch for ~");
        }
        return EmitStatement(OP_COMP_F, e, nullptr);
    }
    if (op[0] == '-') {
        if (kind == KIND_FLOAT) {
            return EmitStatement(OP_NEG_F, e, nullptr);
        }
        if (kind == KIND_VECTOR) {
            return EmitStatement(OP_NEG_V, e, nullptr);
        }
        Error("type mismatch for -");
    }
    // Only "!" is left at this point. The kind of the operand selects the row, and objects share
    // the entity test.
    switch (kind) {
        case KIND_BOOLEAN: return EmitStatement(OP_NOT_BOOL, e, nullptr);
        case KIND_FLOAT: return EmitStatement(OP_NOT_F, e, nullptr);
        case KIND_STRING: return EmitStatement(OP_NOT_S, e, nullptr);
        case KIND_VECTOR: return EmitStatement(OP_NOT_V, e, nullptr);
        case KIND_ENTITY:
        case KIND_OBJECT: return EmitStatement(OP_NOT_ENT, e, nullptr);
        case KIND_FUNCTION: Error("Invalid type for !");
        default: Error("type mismatch for !");
    }
}

zkVarDef* zkCompiler::ParseValue() {
    if (immediateType == &scriptEntityType) {
        // An entity literal is a definition in the global namespace, named with a leading "$".
        // Looking it up before creating it makes repeated mentions of one entity share a
        // definition, whichever scope they are in.
        const zkStr name = zkStr("$") + token.text;
        zkVarDef* def = program.FindDef(&scriptEntityType, name.c_str(), &scriptNamespaceDef);
        if (def == nullptr) {
            def = program.NewDef(&scriptEntityType, name.c_str(), &scriptNamespaceDef, false);
        }
        ReadNextToken();
        return def;
    }
    if (immediateType != nullptr) {
        return ParseImmediate();
    }
    const zkStr name = ExpectName();
    // With baseType set this searches members; without it, the current scope and then the members
    // of self. ParseBinary sets and restores baseType around the right side of a dot.
    zkVarDef* def = LookupDef(name.c_str(), baseType);
    if (def == nullptr) {
        if (baseType != nullptr) {
            Error("%s is not a member of %s", name.c_str(), baseType->typeDef->Name());
        }
        Error("ParseValue():: Unknown value \"%s\"", name.c_str());
    }
    // Each "::" goes one namespace deeper, so a::b::c takes two rounds. Only definitions whose
    // scope is exactly that namespace count; a global of the same name is passed over, and a miss
    // is an error rather than a wider search.
    while (def->Kind() == KIND_NAMESPACE) {
        ExpectToken("::");
        const zkStr member = ExpectName();
        const zkVarDef* space = def;
        def = nullptr;
        for (zkVarDef* other = program.FirstDefNamed(member.c_str()); other != nullptr; other = other->next) {
            if (other->scope == space) {
                def = other;
                break;
            }
        }
        if (def == nullptr) {
            Error("Unknown value \"%s::%s\"", space->ScopedName(), member.c_str());
        }
    }
    return def;
}

// A member of an object type or of one of its ancestors, or null.
zkVarDef* zkCompiler::LookupMember(const char* name, const zkVarDef* baseObject) const {
    for (const zkVarDef* typeDef = baseObject; typeDef != nullptr && typeDef != &scriptObjectDef;
         typeDef = typeDef->typeDef->SuperClass()->Def()) {
        // The search goes from the type itself upwards, so a member redefined in a derived type
        // hides the ancestor's.
        if (zkVarDef* def = program.FindDef(nullptr, name, typeDef)) {
            return def;
        }
    }
    return nullptr;
}

zkVarDef* zkCompiler::LookupDef(const char* name, const zkVarDef* baseObject) {
    if (baseObject != nullptr && baseObject->Kind() == KIND_OBJECT) {
        return LookupMember(name, baseObject);
    }
    zkVarDef* def = program.FindDef(nullptr, name, scope);
    // Members of self come last: a name the scope search finds is used first. This applies only
    // directly inside a function whose enclosing scope is an object type.
    if (def == nullptr && scope->Kind() == KIND_FUNCTION && scope->scope != nullptr &&
        scope->scope->typeDef->IsObjectDerived()) {
        return ImplicitSelfMember(name);
    }
    return def;
}

zkVarDef* zkCompiler::FindSelf() const { return program.FindDef(nullptr, "self", scope); }

// A member named inside a member function without "self.".
zkVarDef* zkCompiler::ImplicitSelfMember(const char* name) {
    zkVarDef* self = FindSelf();
    zkVarDef* member = self != nullptr ? LookupMember(name, self->typeDef->Def()) : nullptr;
    if (member == nullptr) {
        Error("LookupDef():: Unknown value \"%s\"", name);
    }
    int resultKind = -1;
    if (member->Kind() == KIND_FUNCTION) {
        resultKind = member->typeDef->ReturnType()->Type();
    } else if (member->Kind() == KIND_FIELD) {
        resultKind = member->typeDef->FieldType()->Type();
        // A step on a bare member is handled before the member is read, while the object and field
        // are still at hand, so the emitted statement changes the member and not a temporary copy.
        for (const auto& [text, row] : {std::pair{"++", OP_UINCP_F}, std::pair{"--", OP_UDECP_F}}) {
            if (CheckToken(text)) {
                if (resultKind != KIND_FLOAT) {
                    Error("Invalid type for %s", text);
                }
                EmitStatement(row, self, member);
                return self;
            }
        }
    }
    int row = -1;
    // Picks the row the dot operator would use for self and this member. The scan relies on the
    // "." rows being adjacent from OP_INDIRECT_F on. A call row with a void result type also
    // accepts functions that return a value, since that value comes back through the return slot.
    for (int r = OP_INDIRECT_F; scriptOpcodes[r].opText != nullptr && std::strcmp(scriptOpcodes[r].opText, ".") == 0;
         r++) {
        const opcode_t& op = scriptOpcodes[r];
        if (op.typeA->Kind() != KIND_OBJECT || op.typeB->Kind() != member->Kind()) {
            continue;
        }
        if (op.typeC->Kind() == resultKind ||
            (op.priority == CALL_PRIORITY && op.typeC->Kind() == KIND_VOID && resultKind != KIND_VOID)) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        Error("no valid opcode to access type '%s'", member->typeDef->Name());
    }
    if (row == OP_OBJECTCALL) {
        // A bare method name must be followed by its call, which is compiled here with self as the
        // object.
        ExpectToken("(");
        return ParseMethodCall(self, member);
    }
    zkVarDef* result = EmitStatement(row, self, member);
    // As in ParseBinary, the result takes the field's exact type in place of the row's general
    // one.
    result->typeDef = member->typeDef->FieldType();
    return result;
}

// --- calls ---

zkVarDef* zkCompiler::ParseCall(zkVarDef* funcDef) {
    if (funcDef->Kind() != KIND_FUNCTION) {
        Error("'%s' is not a function", funcDef->Name());
    }
    const scriptFunction_t* func = funcDef->value.function;
    if (func == nullptr) {
        Error("Function '%s' has not been defined yet", funcDef->ScopedName());
    }
    // Only script functions can be started as threads. The flag is cleared before the arguments
    // are compiled, so in thread f(g()) the call of g is an ordinary one.
    if (callThread) {
        if (func->event != nullptr) {
            Error("Built-in functions cannot be called as threads");
        }
        callThread = false;
        return EmitCallArguments(OP_THREAD, funcDef, 0, 0, nullptr);
    }
    if (func->event != nullptr) {
        // Inside a member function, a built-in function named without an object is called on self;
        // elsewhere there is no receiver for it.
        const bool inMember = scope->Kind() == KIND_FUNCTION && scope->scope != nullptr &&
                              scope->scope->typeDef->IsObjectDerived();
        if (!inMember) {
            Error("Built-in functions cannot be called without an object");
        }
        zkVarDef* self = FindSelf();
        if (self == nullptr) {
            Error("No 'self' within scope");
        }
        return ParseEventCallOn(self, funcDef);
    }
    return EmitCallArguments(OP_CALL, funcDef, 0, 0, nullptr);
}

zkVarDef* zkCompiler::ParseEventCallOn(zkVarDef* object, zkVarDef* funcDef) {
    if (callThread) {
        Error("Cannot call built-in functions as a thread");
    }
    if (funcDef->Kind() != KIND_FUNCTION) {
        Error("'%s' is not a function", funcDef->Name());
    }
    if (funcDef->value.function == nullptr || funcDef->value.function->event == nullptr) {
        Error("\"%s\" cannot be called with object notation", funcDef->Name());
    }
    // A script object is pushed as an entity when it receives a built-in call. Its push comes
    // before those of the arguments, and its size is the starting value of the argument size.
    const zkTypeDef* receiverType = object->Kind() == KIND_OBJECT ? &scriptEntityType : object->typeDef;
    if (!EmitArgumentPush(object, receiverType)) {
        Error("type mismatch for '.'");
    }
    return EmitCallArguments(OP_EVENTCALL, funcDef, 0, scriptObjectType.Size(), nullptr);
}

zkVarDef* zkCompiler::ParseMethodCall(zkVarDef* object, zkVarDef* funcDef) {
    // The object is pushed as parameter 0, so the written arguments begin at parameter 1. The push
    // cannot be refused, as the expression is offered its own type. No starting size is needed,
    // because a method's statement carries the function's parmBytes.
    EmitArgumentPush(object, object->typeDef);
    const int row = callThread ? OP_OBJTHREAD : OP_OBJECTCALL;
    callThread = false;
    return EmitCallArguments(row, funcDef, 1, 0, object);
}

zkVarDef* zkCompiler::ParseSysCall(zkVarDef* funcDef) {
    // Unlike ParseCall, ParseEventCallOn and ParseMethodCall, this reads the opening parenthesis
    // itself.
    ExpectToken("(");
    if (callThread) {
        Error("Cannot call built-in functions as a thread");
    }
    if (funcDef->Kind() != KIND_FUNCTION) {
        Error("'%s' is not a function", funcDef->Name());
    }
    const scriptFunction_t* func = funcDef->value.function;
    if (func == nullptr || func->event == nullptr) {
        Error("\"%s\" cannot be called with object notation", funcDef->Name());
    }
    // A sys function acts on the thread, so the event must be one that zkThread answers.
    if (!zkThread::Type.RespondsTo(*func->event)) {
        Error("\"%s\" is not callable as a 'sys' function", funcDef->Name());
    }
    return EmitCallArguments(OP_SYSCALL, funcDef, 0, 0, nullptr);
}

zkVarDef* zkCompiler::EmitCallArguments(int row, zkVarDef* funcDef, int firstParm, int startSize, zkVarDef* object) {
    // Calls nested in arguments, as in f(f(f(x))), count towards the nesting limit too.
    NestingGuard guard(*this);
    if (funcDef->Kind() != KIND_FUNCTION) {
        Error("'%s' is not a function", funcDef->Name());
    }
    const zkTypeDef* type = funcDef->typeDef;
    int size = startSize;
    int parm = firstParm;
    if (!CheckToken(")")) {
        do {
            if (parm >= type->NumParms()) {
                Error("too many parameters");
            }
            zkVarDef* e = ParseExpression(TOP_PRIORITY);
            // Each argument is pushed as soon as it is compiled, so arguments are evaluated and
            // pushed from left to right.
            if (!EmitArgumentPush(e, type->GetParmType(parm))) {
                Error("type mismatch on parm %i of call to '%s'", parm + 1, funcDef->Name());
            }
            // The size follows the declared parameter, not the expression, because the push
            // converts the value to the parameter's type.
            size += ScriptSlotSize(type->GetParmType(parm));
            parm++;
        } while (CheckToken(","));
        ExpectToken(")");
    }
    if (parm < type->NumParms()) {
        Error("too few parameters for function '%s'", funcDef->Name());
    }

    const scriptFunction_t* func = funcDef->value.function;
    if (row == OP_CALL) {
        EmitStatement(row, funcDef, nullptr);
    } else if (row == OP_OBJECTCALL || row == OP_OBJTHREAD) {
        // A method statement names the object and an index into the methods of the type that
        // declares the function, not the function itself.
        const int method = funcDef->scope->typeDef->MethodIndex(func);
        if (method < 0) {
            Error("Function '%s' not found in scope '%s'", funcDef->Name(), funcDef->scope->Name());
        }
        EmitStatement(row, object, IntConstant(&scriptVirtualFunctionType, method));
        // Operands a and b are taken, so the argument size goes into c, which EmitStatement leaves
        // empty here. It is the declared parmBytes, which explains why the size summed above is
        // not used for methods.
        zkVarDef* argSize = IntConstant(&scriptArgSizeType, func->parmBytes);
        program.ChangeStatement(program.NumStatements() - 1).c = argSize;
    } else {
        EmitStatement(row, funcDef, IntConstant(&scriptArgSizeType, size));
    }
    return CopyReturnValue(funcDef);
}

// A call's value is copied out of the shared return slot before another
// call overwrites it; a void call yields the slot itself.
zkVarDef* zkCompiler::CopyReturnValue(zkVarDef* funcDef) {
    zkTypeDef* returnType = funcDef->typeDef->ReturnType();
    // Strings come back in a slot of their own. The other slot is shared by the remaining return
    // types and is retyped for each call.
    zkVarDef* slot = program.GetReturnStringDef();
    int row = OP_STORE_S;
    if (returnType->Type() != KIND_STRING) {
        slot = program.GetReturnDef();
        slot->typeDef = returnType;
        switch (returnType->Type()) {
            case KIND_VOID:
            // A void call takes this row only to get through the switch; it returns below without
            // emitting a store.
            case KIND_FLOAT: row = OP_STORE_F; break;
            case KIND_BOOLEAN: row = OP_STORE_BOOL; break;
            case KIND_VECTOR: row = OP_STORE_V; break;
            case KIND_ENTITY: row = OP_STORE_ENT; break;
            case KIND_OBJECT: row = OP_STORE_OBJ; break;
            default: Error("Invalid return type for function '%s'", funcDef->Name());
        }
    }
    if (returnType->Type() == KIND_VOID) {
        return slot;
    }
    const scriptStatement_t& call = program.GetStatement(program.NumStatements() - 1);
    zkVarDef* copy = program.ReuseTempDef(returnType, SCRIPT_RESULT_NAME, scope, call.a, call.b);
    // The store below counts as a use of the copy and raises 0 to 1, the count of a value still
    // waiting to be read. Starting at 1 would give 2, and the copy would look free for reuse
    // before its reader is compiled.
    copy->userCount = 0;
    EmitStatement(row, slot, copy);
    return copy;
}

bool zkCompiler::EmitArgumentPush(zkVarDef* expression, const zkTypeDef* parmType) {
    int row = -1;
    // The first type of a push row is the parameter's, the second the expression's, so conversion
    // rows are found along with the exact ones. The rows from OP_PUSH_F to OP_PUSH_BTOS must stay
    // together.
    for (int r = OP_PUSH_F; r <= OP_PUSH_BTOS; r++) {
        if (scriptOpcodes[r].typeA->Kind() == parmType->Type() && scriptOpcodes[r].typeB->Kind() == expression->Kind()) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        // Without a row, the expression must have the parameter's type or one derived from it. On
        // false nothing has been emitted, and the caller words the error.
        if (expression->typeDef != parmType && !expression->typeDef->Inherits(parmType)) {
            return false;
        }
        row = OP_PUSH_ENT;
    }
    EmitStatement(row, expression, nullptr);
    return true;
}

// --- statements ---

void zkCompiler::ParseStatement() {
    NestingGuard guard(*this);
    if (CheckToken(";")) {
        return;
    }
    if (CheckToken("{")) {
        ParseBlock();
        return;
    }
    if (CheckToken("return")) {
        ParseReturn();
        return;
    }
    if (CheckToken("while")) {
        ParseWhile();
        return;
    }
    if (CheckToken("for")) {
        ParseFor();
        return;
    }
    if (CheckToken("do")) {
        ParseDoWhile();
        return;
    }
    // The end of the loop is not known yet, so OP_BREAK and OP_CONTINUE are placeholders that
    // PatchLoopJumps turns into jumps when the loop is complete.
    if (CheckToken("break")) {
        ExpectToken(";");
        if (loopDepth == 0) {
            Error("cannot break outside of a loop");
        }
        EmitStatement(OP_BREAK, nullptr, nullptr);
        return;
    }
    if (CheckToken("continue")) {
        ExpectToken(";");
        if (loopDepth == 0) {
            Error("cannot contine outside of a loop");
        }
        EmitStatement(OP_CONTINUE, nullptr, nullptr);
        return;
    }
    // A statement that starts with a type name is a declaration; testing for it before the
    // expression below keeps the type from being looked up as a value.
    if (TypeFromToken() != nullptr) {
        ParseDeclaration();
        return;
    }
    if (CheckToken("if")) {
        ParseIf();
        return;
    }
    ParseExpression(TOP_PRIORITY);
    ExpectToken(";");
}

// Statements until "}"; the opening brace is already consumed.
void zkCompiler::ParseBlock() {
    while (!CheckToken("}")) {
        // CheckToken does not match at the end of the text, so a block without its closing brace
        // is caught here.
        if (eof) {
            UnexpectedEnd();
        }
        ParseStatement();
    }
}

void zkCompiler::ParseReturn() {
    const zkTypeDef* returnType = scope->typeDef->ReturnType();
    if (CheckToken(";")) {
        if (returnType->Type() != KIND_VOID) {
            Error("expecting return value");
        }
        EmitStatement(OP_RETURN, nullptr, nullptr);
        return;
    }
    zkVarDef* e = ParseExpression(TOP_PRIORITY);
    ExpectToken(";");
    // A value of the right kind travels in the return statement itself. Otherwise a converting
    // store fills the return slot first, and the return has no operand: a float returned from a
    // string function is stored as a string in the string slot.
    if (e->Kind() == returnType->Type()) {
        EmitStatement(OP_RETURN, e, nullptr);
        return;
    }
    // The store handlers read the value (a) with the row's second type and
    // write the target (b) with its first, so the row pairs the return type
    // first. An entity returned as an object is refused: its run-time class
    // test would read the shared slot, whose type the compiler keeps changing.
    for (int row = OP_STORE_F; row <= OP_STORE_BOOLTOF; row++) {
        const opcode_t& op = scriptOpcodes[row];
        if (row == OP_STORE_OBJENT || op.typeA->Kind() != returnType->Type() || op.typeB->Kind() != e->Kind()) {
            continue;
        }
        zkVarDef* slot = returnType->Type() == KIND_STRING ? program.GetReturnStringDef() : program.GetReturnDef();
        EmitStatement(row, e, slot);
        EmitStatement(OP_RETURN, nullptr, nullptr);
        return;
    }
    Error("type mismatch for return value");
}

// An "else if" continues the chain here instead of nesting a statement per
// branch, so a long chain is one level deep; every branch's closing jump
// leads past the whole chain, as the nested form's jumps would.
void zkCompiler::ParseIf() {
    zkList<int> skips;
    for (;;) {
        ExpectToken("(");
        zkVarDef* e = ParseExpression(TOP_PRIORITY);
        ExpectToken(")");
        // The index of the test is noted so its target can be filled in later. With the test at
        // 20, a branch at 21 and 22 and the jump past the "else" at 23, the test gets the offset
        // 24 - 20 = 4, the start of the next branch.
        const int test = program.NumStatements();
        EmitStatement(OP_IFNOT, e, nullptr);
        ParseStatement();
        if (!CheckToken("else")) {
            program.ChangeStatement(test).b = JumpConstant(test, program.NumStatements());
            break;
        }
        skips.Append(program.NumStatements());
        EmitStatement(OP_GOTO, nullptr, nullptr);
        program.ChangeStatement(test).b = JumpConstant(test, program.NumStatements());
        if (!CheckToken("if")) {
            ParseStatement();
            break;
        }
    }
    // All branches have been compiled, so the current statement count is the first index after the
    // chain, and each closing jump gets its distance to it.
    for (int i = skips.Num() - 1; i >= 0; i--) {
        program.ChangeStatement(skips[i]).a = JumpConstant(skips[i], program.NumStatements());
    }
}

bool zkCompiler::IsTrueConstant(const zkVarDef* def) const {
    if (def->state != DEF_CONSTANT) {
        return false;
    }
    // Kinds that hold a function, method index, offset or size are not conditions. A false answer
    // is harmless to the loop: ParseWhile then emits the test and leaves the decision to run time.
    switch (def->Kind()) {
        case KIND_FUNCTION:
        case KIND_VIRTUALFUNCTION:
        case KIND_JUMP:
        case KIND_ARGSIZE:
            return false;
        default:
            return *def->value.intPtr != 0;
    }
}

void zkCompiler::ParseWhile() {
    loopDepth++;
    ExpectToken("(");
    const int condition = program.NumStatements();
    zkVarDef* e = ParseExpression(TOP_PRIORITY);
    ExpectToken(")");
    // A condition that is constantly true needs no test, so the loop is left through a break or a
    // return. Otherwise, with the condition at 10, the test at 11 and the body at 12 and 13, the
    // jump back at 14 gets 10 - 14 = -4 and the test gets 15 - 11 = 4.
    if (IsTrueConstant(e)) {
        ParseStatement();
        EmitStatement(OP_GOTO, JumpConstant(program.NumStatements(), condition), nullptr);
    } else {
        const int test = program.NumStatements();
        EmitStatement(OP_IFNOT, e, nullptr);
        ParseStatement();
        EmitStatement(OP_GOTO, JumpConstant(program.NumStatements(), condition), nullptr);
        program.ChangeStatement(test).b = JumpConstant(test, program.NumStatements());
    }
    PatchLoopJumps(condition, condition);
    loopDepth--;
}

// The steps are written before the body but run after it, and the code keeps the written order.
// With a start at 10, condition at 11, exit test at 12, jump to the body at 13, step at 14 and its
// jump back at 15 (offset -4), the body begins at 16. If it is one statement, the jump at 17
// returns to the step with -3, and the exit test gets 18 - 12 = 6.
void zkCompiler::ParseFor() {
    loopDepth++;
    const int start = program.NumStatements();
    ExpectToken("(");
    if (!CheckToken(";")) {
        do {
            ParseExpression(TOP_PRIORITY);
        } while (CheckToken(","));
        ExpectToken(";");
    }
    const int condition = program.NumStatements();
    zkVarDef* e = ParseExpression(TOP_PRIORITY);
    ExpectToken(";");
    const int test = program.NumStatements();
    EmitStatement(OP_IFNOT, e, nullptr);
    // Without steps, both "continue" and the end of the body go straight back to the condition.
    int continueTarget = condition;
    if (!CheckToken(")")) {
        const int enter = program.NumStatements();
        // The condition's value is tested a second time, to jump over the steps into the body on
        // each pass; a false value has already left through the test before.
        EmitStatement(OP_IF, e, nullptr);
        continueTarget = program.NumStatements();
        do {
            ParseExpression(TOP_PRIORITY);
        } while (CheckToken(","));
        ExpectToken(")");
        EmitStatement(OP_GOTO, JumpConstant(program.NumStatements(), condition), nullptr);
        program.ChangeStatement(enter).b = JumpConstant(enter, program.NumStatements());
    }
    ParseStatement();
    EmitStatement(OP_GOTO, JumpConstant(program.NumStatements(), continueTarget), nullptr);
    program.ChangeStatement(test).b = JumpConstant(test, program.NumStatements());
    PatchLoopJumps(start, continueTarget);
    loopDepth--;
}

void zkCompiler::ParseDoWhile() {
    loopDepth++;
    const int start = program.NumStatements();
    ParseStatement();
    ExpectToken("while");
    ExpectToken("(");
    zkVarDef* e = ParseExpression(TOP_PRIORITY);
    ExpectToken(")");
    ExpectToken(";");
    // The count is read before the statement is added, so it is the index of this jump: from 9
    // back to a body at 5 the offset is -4.
    EmitStatement(OP_IF, e, JumpConstant(program.NumStatements(), start));
    PatchLoopJumps(start, start);
    loopDepth--;
}

void zkCompiler::PatchLoopJumps(int start, int continueTarget) {
    // Must run after the loop's last jump is emitted, so that end is the first index behind the
    // loop. Inner loops are finished first and have already turned their own placeholders into
    // OP_GOTO, so those found here belong to this loop.
    const int end = program.NumStatements();
    for (int i = start; i < end; i++) {
        const int opcode = program.GetStatement(i).opcode;
        if (opcode == OP_BREAK || opcode == OP_CONTINUE) {
            // The offset counts from the placeholder's own index: a break at 12 in a loop that
            // ends before 18 becomes a jump of 6.
            zkVarDef* jump = JumpConstant(i, opcode == OP_BREAK ? end : continueTarget);
            scriptStatement_t& statement = program.ChangeStatement(i);
            statement.opcode = OP_GOTO;
            statement.a = jump;
        }
    }
}
