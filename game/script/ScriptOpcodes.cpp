/*
 * Lays out the instruction set of compiled scripts as one constant table and answers which row an
 * operator token selects at a given expression level. The first call of FindOpcode builds a small
 * index from the table, keeping the first row of each spelling per level, and later calls search
 * just that index. The result is a row number, which is also the opcode number. Overloads of one
 * spelling at one level stand in consecutive rows, so the returned row starts a run whose members
 * differ in their operand types.
 */
#include "game/script/ScriptOpcodes.h"

#include <cstring>

namespace {
// Short names keep each table row on one line. Only addresses are taken here, so the table is
// complete at load time even though the definitions are constructed in another source file.
zkVarDef* const V = &scriptVoidDef;
zkVarDef* const S = &scriptStringDef;
zkVarDef* const F = &scriptFloatDef;
zkVarDef* const VEC = &scriptVectorDef;
zkVarDef* const E = &scriptEntityDef;
zkVarDef* const FLD = &scriptFieldDef;
zkVarDef* const FN = &scriptFunctionDef;
// As typeA this marks a store through an address: the STOREP rows take a pointer as their target,
// where the STORE rows name the kind of the target itself.
zkVarDef* const P = &scriptPointerDef;
zkVarDef* const O = &scriptObjectDef;
zkVarDef* const B = &scriptBooleanDef;
zkVarDef* const J = &scriptJumpDef;
zkVarDef* const ARGS = &scriptArgSizeDef;
}  // namespace

// Row n has to describe enumerator n of scriptOpcodeNumber. The compiler rejects a surplus row,
// but a missing one merely leaves another zeroed row at the end, while the rows after the gap get
// the wrong number. An operator with several operand combinations has one row for each: + fills
// rows 12 to 18, from float plus float to string plus vector. Prefix forms such as ! and ~ have
// priority -1, so a search by text does not return them.
const opcode_t scriptOpcodes[NUM_OPCODES + 1] = {
    {"<RETURN>", "RETURN", -1, false, V, V, V},
    {"++", "UINC_F", 1, true, F, V, V},
    {"++", "UINCP_F", 1, true, O, FLD, F},
    {"--", "UDEC_F", 1, true, F, V, V},
    {"--", "UDECP_F", 1, true, O, FLD, F},
    {"~", "COMP_F", -1, false, F, V, F},
    {"*", "MUL_F", 3, false, F, F, F},
    {"*", "MUL_V", 3, false, VEC, VEC, F},
    {"*", "MUL_FV", 3, false, F, VEC, VEC},
    {"*", "MUL_VF", 3, false, VEC, F, VEC},
    {"/", "DIV", 3, false, F, F, F},
    {"%", "MOD_F", 3, false, F, F, F},
    {"+", "ADD_F", 4, false, F, F, F},
    {"+", "ADD_V", 4, false, VEC, VEC, VEC},
    {"+", "ADD_S", 4, false, S, S, S},
    {"+", "ADD_FS", 4, false, F, S, S},
    {"+", "ADD_SF", 4, false, S, F, S},
    {"+", "ADD_VS", 4, false, VEC, S, S},
    {"+", "ADD_SV", 4, false, S, VEC, S},
    {"-", "SUB_F", 4, false, F, F, F},
    {"-", "SUB_V", 4, false, VEC, VEC, VEC},
    {"==", "EQ_F", 5, false, F, F, F},
    {"==", "EQ_V", 5, false, VEC, VEC, F},
    {"==", "EQ_S", 5, false, S, S, F},
    {"==", "EQ_E", 5, false, E, E, F},
    {"==", "EQ_EO", 5, false, E, O, F},
    {"==", "EQ_OE", 5, false, O, E, F},
    {"==", "EQ_OO", 5, false, O, O, F},
    {"!=", "NE_F", 5, false, F, F, F},
    {"!=", "NE_V", 5, false, VEC, VEC, F},
    {"!=", "NE_S", 5, false, S, S, F},
    {"!=", "NE_E", 5, false, E, E, F},
    {"!=", "NE_EO", 5, false, E, O, F},
    {"!=", "NE_OE", 5, false, O, E, F},
    {"!=", "NE_OO", 5, false, O, O, F},
    {"<=", "LE", 5, false, F, F, F},
    {">=", "GE", 5, false, F, F, F},
    {"<", "LT", 5, false, F, F, F},
    {">", "GT", 5, false, F, F, F},
    {".", "INDIRECT_F", 1, false, O, FLD, F},
    {".", "INDIRECT_V", 1, false, O, FLD, VEC},
    {".", "INDIRECT_S", 1, false, O, FLD, S},
    {".", "INDIRECT_E", 1, false, O, FLD, E},
    {".", "INDIRECT_BOOL", 1, false, O, FLD, B},
    {".", "INDIRECT_OBJ", 1, false, O, FLD, O},
    {".", "ADDRESS", 1, false, E, FLD, P},
    {".", "EVENTCALL", 2, false, E, FN, V},
    {".", "OBJECTCALL", 2, false, O, FN, V},
    {".", "SYSCALL", 2, false, V, FN, V},
    {"=", "STORE_F", 6, true, F, F, F},
    {"=", "STORE_V", 6, true, VEC, VEC, VEC},
    {"=", "STORE_S", 6, true, S, S, S},
    {"=", "STORE_ENT", 6, true, E, E, E},
    {"=", "STORE_BOOL", 6, true, B, B, B},
    {"=", "STORE_OBJENT", 6, true, O, E, O},
    {"=", "STORE_OBJ", 6, true, O, O, O},
    {"=", "STORE_OBJENT", 6, true, E, O, O},
    {"=", "STORE_FTOS", 6, true, S, F, S},
    {"=", "STORE_BTOS", 6, true, S, B, S},
    {"=", "STORE_VTOS", 6, true, S, VEC, S},
    {"=", "STORE_FTOBOOL", 6, true, B, F, B},
    {"=", "STORE_BOOLTOF", 6, true, F, B, F},
    {"=", "STOREP_F", 6, true, P, F, F},
    {"=", "STOREP_V", 6, true, P, VEC, VEC},
    {"=", "STOREP_S", 6, true, P, S, S},
    {"=", "STOREP_ENT", 6, true, P, E, E},
    {"=", "STOREP_FLD", 6, true, P, FLD, FLD},
    {"=", "STOREP_BOOL", 6, true, P, B, B},
    {"=", "STOREP_OBJ", 6, true, P, O, O},
    {"=", "STOREP_OBJENT", 6, true, P, O, O},
    {"<=>", "STOREP_FTOS", 6, true, P, F, S},
    {"<=>", "STOREP_BTOS", 6, true, P, B, S},
    {"<=>", "STOREP_VTOS", 6, true, P, VEC, S},
    {"<=>", "STOREP_FTOBOOL", 6, true, P, F, B},
    {"<=>", "STOREP_BOOLTOF", 6, true, P, B, F},
    {"*=", "UMUL_F", 6, true, F, F, V},
    {"*=", "UMUL_V", 6, true, VEC, F, V},
    {"/=", "UDIV_F", 6, true, F, F, V},
    {"/=", "UDIV_V", 6, true, VEC, F, V},
    {"%=", "UMOD_F", 6, true, F, F, V},
    {"+=", "UADD_F", 6, true, F, F, V},
    {"+=", "UADD_V", 6, true, VEC, VEC, V},
    {"-=", "USUB_F", 6, true, F, F, V},
    {"-=", "USUB_V", 6, true, VEC, VEC, V},
    {"&=", "UAND_F", 6, true, F, F, V},
    {"|=", "UOR_F", 6, true, F, F, V},
    {"!", "NOT_BOOL", -1, false, B, V, F},
    {"!", "NOT_F", -1, false, F, V, F},
    {"!", "NOT_V", -1, false, VEC, V, F},
    {"!", "NOT_S", -1, false, S, V, F},
    {"!", "NOT_ENT", -1, false, E, V, F},
    {"<NEG_F>", "NEG_F", -1, false, F, V, F},
    {"<NEG_V>", "NEG_V", -1, false, VEC, V, VEC},
    {"int", "INT_F", -1, false, F, V, F},
    {"<IF>", "IF", -1, false, F, J, V},
    {"<IFNOT>", "IFNOT", -1, false, F, J, V},
    {"<CALL>", "CALL", -1, false, FN, ARGS, V},
    {"<THREAD>", "THREAD", -1, false, FN, ARGS, V},
    {"<THREAD>", "OBJTHREAD", -1, false, FN, ARGS, V},
    {"<PUSH>", "PUSH_F", -1, false, F, F, V},
    {"<PUSH>", "PUSH_V", -1, false, VEC, VEC, V},
    {"<PUSH>", "PUSH_S", -1, false, S, S, V},
    {"<PUSH>", "PUSH_ENT", -1, false, E, E, V},
    {"<PUSH>", "PUSH_OBJ", -1, false, O, O, V},
    {"<PUSH>", "PUSH_OBJENT", -1, false, E, O, V},
    {"<PUSH>", "PUSH_FTOS", -1, false, S, F, V},
    {"<PUSH>", "PUSH_BTOF", -1, false, F, B, V},
    {"<PUSH>", "PUSH_FTOB", -1, false, B, F, V},
    {"<PUSH>", "PUSH_VTOS", -1, false, S, VEC, V},
    {"<PUSH>", "PUSH_BTOS", -1, false, S, B, V},
    {"<GOTO>", "GOTO", -1, false, J, V, V},
    {"&&", "AND", 7, false, F, F, F},
    {"&&", "AND_BOOLF", 7, false, B, F, F},
    {"&&", "AND_FBOOL", 7, false, F, B, F},
    {"&&", "AND_BOOLBOOL", 7, false, B, B, F},
    {"||", "OR", 7, false, F, F, F},
    {"||", "OR_BOOLF", 7, false, B, F, F},
    {"||", "OR_FBOOL", 7, false, F, B, F},
    {"||", "OR_BOOLBOOL", 7, false, B, B, F},
    {"&", "BITAND", 3, false, F, F, F},
    {"|", "BITOR", 3, false, F, F, F},
    {"<BREAK>", "BREAK", -1, false, F, V, V},
    {"<CONTINUE>", "CONTINUE", -1, false, F, V, V},
    {nullptr, nullptr, 0, false, nullptr, nullptr, nullptr},
};

namespace {
// The first row of each operator text at each level, in table order: the
// parser asks at every level for every token, so the table is not walked.
struct OperatorIndex {
    // Levels 1 to 7 are used directly as array indices, hence one more than the highest.
    static constexpr int LEVELS = TOP_PRIORITY + 1;
    // Upper bound on different spellings at one level. The constructor stores without comparing
    // against it, so a level has to stay within it; the fullest is level 6 with nine.
    static constexpr int MAX_TEXTS = 16;
    // The text pointers refer to the table's own literals and are not copies. An entry here and
    // the one at the same two indices in rows belong together, and counts tells how many are
    // filled per level.
    const char* texts[LEVELS][MAX_TEXTS] = {};
    int rows[LEVELS][MAX_TEXTS] = {};
    int counts[LEVELS] = {};

    // Walks the table once, up to the row with a null opText. The arrays must start zeroed,
    // because Find already reads counts while the index is being filled.
    OperatorIndex() {
        for (int row = 0; scriptOpcodes[row].opText != nullptr; row++) {
            const int level = scriptOpcodes[row].priority;
            // The range tests come before Find, which would index counts with -1 otherwise. A
            // spelling already present at its level is skipped: the dot is stored as row 39 for
            // level 1 and row 46 for level 2, and its other rows add nothing.
            if (level < 1 || level >= LEVELS || Find(scriptOpcodes[row].opText, level) >= 0) {
                continue;
            }
            texts[level][counts[level]] = scriptOpcodes[row].opText;
            // The count is raised only here, after the text went in at the same index.
            rows[level][counts[level]++] = row;
        }
    }
    int Find(const char* text, int level) const {
        for (int i = 0; i < counts[level]; i++) {
            // Comparing the first character avoids the strcmp call for texts that already differ
            // there. An empty text matches no entry.
            if (texts[level][i][0] == text[0] && std::strcmp(texts[level][i], text) == 0) {
                return rows[level][i];
            }
        }
        return -1;
    }
};
}  // namespace

int FindOpcode(const char* text, int priority) {
    // Built during the first call; C++ runs this initialization once even if several threads
    // arrive together.
    static const OperatorIndex index;
    // A level outside 1 to 7 answers -1 before any array is indexed. The text must not be null.
    // For example, * gives row 6 at level 3 and -1 at level 4.
    return priority >= 1 && priority < OperatorIndex::LEVELS ? index.Find(text, priority) : -1;
}
