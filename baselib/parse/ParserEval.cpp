// zkParser: the expression evaluator behind #if, #elif, #eval, #evalfloat,
// $evalint and $evalfloat. Values carry a 32-bit integer and a double side
// by side; integer arithmetic wraps (it is done in unsigned form). The
// workspace is two fixed arrays, so an evaluation allocates nothing.

#include "baselib/parse/Parser.h"

namespace {

// Entries are linked by array index and 0 is a valid index, so the end of a list needs a negative
// marker.
constexpr int NO_ENTRY = -1;
// Keeps the five low bits of a shift count, giving 0 to 31, the counts that are defined for a
// 32-bit operand.
constexpr int SHIFT_COUNT_MASK = 31;

// A node in a doubly linked list laid over a fixed array. Entries refer to each other by index,
// and removing one only relinks its neighbours, so the other indexes stay valid.
struct EvalValue {
    int32_t intValue;
    double floatValue;
    int parentheses;  // depth at which the value stands
    int prev;
    int next;
};

// Linked in the same way as EvalValue, in source order. Depth and priority together decide when an
// operator is applied.
struct EvalOperator {
    int op;           // punctuation identifier
    int priority;     // higher binds tighter
    int parentheses;  // depth at which the operator stands
    int prev;
    int next;
};

// Signed overflow is undefined in C++, so the sum is formed unsigned and converted back:
// 2147483647 + 1 gives -2147483648.
int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSubtract(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrappingMultiply(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Subtracting from unsigned zero also covers the smallest value, which has no positive counterpart
// and comes back unchanged.
int32_t WrappingNegate(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

// The smallest value divided by -1 does not fit: the quotient wraps back to
// the smallest value (as negation does) and the remainder is 0.
int32_t TruncatingDivide(int32_t a, int32_t b) {
    // b must not be 0; the evaluator tests for that before calling. Otherwise the quotient drops
    // its fraction toward zero: -7 / 2 gives -3.
    return b == -1 ? WrappingNegate(a) : a / b;
}

int32_t Remainder(int32_t a, int32_t b) {
    // Same precondition as TruncatingDivide. The result takes the sign of a: -7 % 2 gives -1.
    return b == -1 ? 0 : a % b;
}

int32_t ShiftLeft(int32_t a, int32_t count) {
    // A count outside 0 to 31 would be undefined, so it is reduced first: 33 shifts by 1, and -1
    // shifts by 31.
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (count & SHIFT_COUNT_MASK));
}

// Sign-propagating, as C++20 defines it for negative values.
int32_t ShiftRight(int32_t a, int32_t count) {
    // The count is reduced as in ShiftLeft. For example, -8 >> 1 gives -4.
    return a >> (count & SHIFT_COUNT_MASK);
}

// Gives the floating side of a comparison the same 1 or 0 that the integer side gets.
double Truth(bool value) {
    return value ? 1.0 : 0.0;
}

}  // namespace

// --- collecting the tokens of an expression ---

// The name 'defined' marks the next name, which is kept as it is; any other
// name must be a define and is expanded into the source.
int zkParser::CollectEvaluationName(zkToken& token, EvalCollection& collection, bool warnUndefined) {
    // Tested before anything else, so the operand is never expanded. An opening parenthesis
    // between 'defined' and its name is not a name and leaves the mark set.
    if (collection.definedMark) {
        collection.definedMark = false;
        return CollectEvaluationToken(token, collection);
    }
    if (token == "defined") {
        collection.definedMark = true;
        // Appended directly, without counting a value: 'defined X' yields one value, and X is the
        // token that is counted.
        collection.tokens.Append(token);
        return 1;
    }
    // A name carrying the recursive flag is not looked up. It ends in the not-defined branch
    // instead of being expanded once more.
    parserDefine_t* define =
        (token.flags & TokenFlag_RecursiveDefine) != 0 ? nullptr : FindDefine(token.text.c_str());
    if (define == nullptr) {
        // The flag changes only how the problem is reported; the evaluation is abandoned either
        // way.
        if (warnUndefined) {
            Warning("can't Evaluate '%s', not defined", token.text.c_str());
        } else {
            Error("can't Evaluate '%s', not defined", token.text.c_str());
        }
        return 0;
    }
    // The name itself is not collected. The caller's loop goes on reading and meets the tokens of
    // the expansion, which pass through the same checks.
    return PushDefineExpansion(define, token, lastTokenDepth);
}

// A number is a value, and so is a name here: only the operand of 'defined'
// is kept as a name.
int zkParser::CollectEvaluationToken(const zkToken& token, EvalCollection& collection) {
    const bool value = token.type == TokenType_Number || token.type == TokenType_Name;
    // Counting before appending keeps the list within what the value array can hold: exactly
    // MAX_EVAL_VALUES values are accepted and the next one fails.
    if (value && ++collection.values > MAX_EVAL_VALUES) {
        Error("out of value space\n");
        return 0;
    }
    collection.tokens.Append(token);
    return 1;
}

// Collects the rest of the line with defines expanded, then evaluates it. Both results are zeroed
// first, so they read 0 after a failure.
int zkParser::EvaluateDirectiveLine(int32_t* intValue, double* floatValue, bool integer) {
    *intValue = 0;
    *floatValue = 0.0;
    zkToken token;
    // The first token is read outside the loop so that an empty line gets its own message.
    if (!ReadLineToken(&token)) {
        Error("no value after #if/#elif");
        return 0;
    }
    EvalCollection collection;
    do {
        if (token.type == TokenType_Name) {
            if (!CollectEvaluationName(token, collection, false)) {
                return 0;
            }
        } else if (token.type == TokenType_Number || token.type == TokenType_Punctuation) {
            if (!CollectEvaluationToken(token, collection)) {
                return 0;
            }
        } else {
            // Only names, numbers and punctuation can take part in an expression; another token
            // type, such as a string, ends it here.
            Error("can't Evaluate '%s'", token.text.c_str());
            return 0;
        }
    } while (ReadLineToken(&token));
    return EvaluateTokenList(collection.tokens, intValue, floatValue, integer);
}

// Works like EvaluateDirectiveLine, but the end is found by counting parentheses rather than by
// the end of the line, so the group may span lines. An undefined name is reported as a warning
// here, yet still fails the call.
int zkParser::EvaluateDollarGroup(int32_t* intValue, double* floatValue, bool integer) {
    *intValue = 0;
    *floatValue = 0.0;
    zkToken token;
    // Meant to be the opening parenthesis; it is not checked.
    if (!ReadSourceToken(&token)) {
        Error("no leading ( after $evalint/$evalfloat");
        return 0;
    }
    if (!ReadSourceToken(&token)) {
        Error("nothing to Evaluate");
        return 0;
    }
    EvalCollection collection;
    // Starts at 1 because the token read first stands for the group's own opening parenthesis.
    int depth = 1;
    do {
        if (token.type == TokenType_Name) {
            if (!CollectEvaluationName(token, collection, true)) {
                return 0;
            }
        } else if (token.type == TokenType_Number || token.type == TokenType_Punctuation) {
            if (IsPunctuation(token, "(")) {
                depth++;
            } else if (IsPunctuation(token, ")")) {
                depth--;
                if (depth == 0) {
                    // Leaves before the token is collected, so the closing parenthesis of the
                    // group stays out of the list, as the opening one did. In ( (1+2)*3 ) the list
                    // becomes (1+2)*3, which is balanced by itself.
                    break;
                }
            }
            if (!CollectEvaluationToken(token, collection)) {
                return 0;
            }
        } else {
            Error("can't Evaluate '%s'", token.text.c_str());
            return 0;
        }
    } while (ReadSourceToken(&token));
    return EvaluateTokenList(collection.tokens, intValue, floatValue, integer);
}

// --- evaluation ---

int zkParser::EvaluateTokenList(zkParserTokenList& tokenList, int32_t* intValue, double* floatValue,
                                bool integer) {
    *intValue = 0;
    *floatValue = 0.0;

    // Left uninitialised; a slot is read only after the first pass has filled it, and the two
    // counters tell how far that goes.
    EvalValue values[MAX_EVAL_VALUES];
    EvalOperator operators[MAX_EVAL_OPERATORS];
    int numValues = 0;
    int numOperators = 0;

    // First pass: the tokens become a list of values and a list of operators.
    bool lastWasValue = false;
    // Set by a minus that belongs to the next number, and cleared once that number has been
    // stored.
    bool negative = false;
    int parentheses = 0;
    // Appends a value and links it behind the previous one. The caller must have checked that a
    // slot is free.
    auto addValue = [&](int32_t i, double f) {
        EvalValue& value = values[numValues];
        value.intValue = i;
        value.floatValue = f;
        value.parentheses = parentheses;
        value.prev = numValues - 1;
        value.next = NO_ENTRY;
        if (numValues > 0) {
            values[numValues - 1].next = numValues;
        }
        numValues++;
    };

    // The 'defined' branch moves t itself, consuming the operand and its parentheses, so one turn
    // of this loop can cover up to four tokens.
    for (parserToken_t* t = tokenList.First(); t != nullptr; t = zkParserTokenList::Next(t)) {
        zkToken& token = *t;
        if (token.type == TokenType_Number) {
            // Two values in a row have no operator between them. Parentheses leave lastWasValue as
            // it was, so 2 (3) is caught here as well.
            if (lastWasValue) {
                Error("syntax error in #if/#elif");
                return 0;
            }
            if (numValues >= MAX_EVAL_VALUES) {
                Error("out of value space\n");
                return 0;
            }
            // The integer side of a floating number is its truncated value: 2.5 is stored as 2 and
            // 2.5.
            int32_t i = token.GetIntValue();
            // The floating side is rounded to single precision and widened again, so the sides can
            // differ for large integers: 0xFFFFFFFF is stored as -1 and 4294967296.0.
            double f = static_cast<double>(zkToken::ToSinglePrecision(token.GetFloatValue()));
            if (negative) {
                i = WrappingNegate(i);
                f = -f;
            }
            addValue(i, f);
            negative = false;
            lastWasValue = true;
            continue;
        }
        if (token.type == TokenType_Name) {
            // A minus directly before 'defined' is refused too, because only a number can take the
            // pending sign.
            if (lastWasValue || negative) {
                Error("syntax error in #if/#elif");
                return 0;
            }
            if (token != "defined") {
                Error("undefined name '%s' in #if/#elif", token.text.c_str());
                return 0;
            }
            t = zkParserTokenList::Next(t);
            // These parentheses are consumed within this branch and never reach the depth counter,
            // so the closing one must be matched here as well.
            bool parenthesised = false;
            if (t != nullptr && IsPunctuation(*t, "(")) {
                parenthesised = true;
                t = zkParserTokenList::Next(t);
            }
            if (t == nullptr || t->type != TokenType_Name) {
                Error("defined() without name in #if/#elif");
                return 0;
            }
            if (numValues >= MAX_EVAL_VALUES) {
                Error("out of value space\n");
                return 0;
            }
            // Asks only whether the define exists; its contents play no part.
            const bool isDefined = FindDefine(t->text.c_str()) != nullptr;
            addValue(isDefined ? 1 : 0, Truth(isDefined));
            if (parenthesised) {
                t = zkParserTokenList::Next(t);
                if (t == nullptr || !IsPunctuation(*t, ")")) {
                    Error("defined missing ) in #if/#elif");
                    return 0;
                }
            }
            lastWasValue = true;
            continue;
        }
        if (token.type != TokenType_Punctuation) {
            Error("unknown '%s' in #if/#elif", token.text.c_str());
            return 0;
        }

        // A pending minus must be followed directly by a number, so -(3) and - -3 are both
        // refused.
        if (negative) {
            Error("misplaced minus sign in #if/#elif");
            return 0;
        }
        const int op = token.subtype;
        if (op == Punct_ParenOpen) {
            // Only the depth changes. Parentheses are not stored; each operator remembers the
            // depth it was found at, and that is all the second pass needs.
            parentheses++;
            continue;
        }
        if (op == Punct_ParenClose) {
            parentheses--;
            // Checked at every closing parenthesis, because in )1+2( the final count would be 0
            // again.
            if (parentheses < 0) {
                Error("too many ) in #if/#elsif");
                return 0;
            }
            continue;
        }
        // These operators work on the integer side alone, which is why their cases in the second
        // pass leave floatValue untouched.
        if (!integer && (op == Punct_ShiftRight || op == Punct_ShiftLeft || op == Punct_Modulo ||
                         op == Punct_BitAnd || op == Punct_BitOr || op == Punct_BitXor || op == Punct_BitNot)) {
            Error("illigal operator '%s' on floating point operands\n", token.text.c_str());
            return 0;
        }
        int priority;
        switch (op) {
            case Punct_LogicNot:
            case Punct_BitNot:
                // A unary operator may start an expression or follow another operator, but 1 ! 2
                // has no meaning.
                if (lastWasValue) {
                    Error("! or ~ after value in #if/#elif");
                    return 0;
                }
                priority = 16;
                break;
            case Punct_Increment:
            case Punct_Decrement:
                Error("++ or -- used in #if/#elif");
                return 0;
            case Punct_Multiply:
            case Punct_Divide:
            case Punct_Modulo:
                priority = 15;
                break;
            case Punct_Add:
            case Punct_Subtract:
                priority = 14;
                break;
            case Punct_ShiftRight:
            case Punct_ShiftLeft:
                priority = 13;
                break;
            case Punct_GreaterEqual:
            case Punct_LessEqual:
            case Punct_Greater:
            case Punct_Less:
                priority = 12;
                break;
            case Punct_Equal:
            case Punct_NotEqual:
                priority = 11;
                break;
            case Punct_BitAnd:
                priority = 10;
                break;
            case Punct_BitXor:
                priority = 9;
                break;
            case Punct_BitOr:
                priority = 8;
                break;
            case Punct_LogicAnd:
                priority = 7;
                break;
            case Punct_LogicOr:
                priority = 6;
                break;
            case Punct_Question:
            case Punct_Colon:
                // Both halves of the conditional share the lowest priority, so at equal depth the
                // condition and both alternatives are fully reduced before either half is applied.
                priority = 5;
                break;
            default:
                Error("invalid operator '%s' in #if/#elif", token.text.c_str());
                return 0;
        }
        const bool unary = op == Punct_LogicNot || op == Punct_BitNot;
        // A binary operator needs a value on its left. In 3 - -2 the first minus passes and is
        // stored, while the second becomes the sign of the 2.
        if (!unary && !lastWasValue) {
            // A minus with no value before it negates the next number.
            if (op == Punct_Subtract) {
                negative = true;
                continue;
            }
            Error("operator '%s' after operator in #if/#elif", token.text.c_str());
            return 0;
        }
        if (numOperators >= MAX_EVAL_OPERATORS) {
            Error("out of operator space\n");
            return 0;
        }
        // Operators stay in source order, like the values; the second pass relies on that to walk
        // both lists in step.
        EvalOperator& added = operators[numOperators];
        added.op = op;
        added.priority = priority;
        added.parentheses = parentheses;
        added.prev = numOperators - 1;
        added.next = NO_ENTRY;
        if (numOperators > 0) {
            operators[numOperators - 1].next = numOperators;
        }
        numOperators++;
        lastWasValue = false;
    }
    // Also catches input that holds no value at all, such as an empty list or ().
    if (!lastWasValue) {
        Error("trailing operator in #if/#elif");
        return 0;
    }
    if (parentheses != 0) {
        Error("too many ( in #if/#elif");
        return 0;
    }

    // Second pass: apply the operator that binds tightest (deepest first,
    // then highest priority, then leftmost) until none is left.
    int firstValue = 0;
    int firstOperator = numOperators > 0 ? 0 : NO_ENTRY;
    // One held condition is enough for nesting in parentheses: in 1 ? (0 ? 2 : 3) : 4 the inner
    // pair is finished, and the condition released, before the outer '?' is applied.
    bool holdingCondition = false;
    int32_t conditionInt = 0;
    double conditionFloat = 0.0;

    // Unlinks the value but leaves its slot alone. firstValue follows along when the head goes,
    // which happens when '?' drops a leading condition.
    auto removeValue = [&](int index) {
        EvalValue& value = values[index];
        if (value.prev != NO_ENTRY) {
            values[value.prev].next = value.next;
        } else {
            firstValue = value.next;
        }
        if (value.next != NO_ENTRY) {
            values[value.next].prev = value.prev;
        }
    };
    // The counterpart for operators; the second pass ends when removing the last one sets
    // firstOperator to NO_ENTRY.
    auto removeOperator = [&](int index) {
        EvalOperator& removed = operators[index];
        if (removed.prev != NO_ENTRY) {
            operators[removed.prev].next = removed.next;
        } else {
            firstOperator = removed.next;
        }
        if (removed.next != NO_ENTRY) {
            operators[removed.next].prev = removed.prev;
        }
    };

    // Each turn applies one operator and restarts from the left. For 1 + 2 * 3 the walk passes +
    // (14) and stops at * (15), leaving 1 + 6; the next turn gives 7.
    while (firstOperator != NO_ENTRY) {
        int v = firstValue;
        int o = firstOperator;
        while (operators[o].next != NO_ENTRY) {
            const EvalOperator& current = operators[o];
            const EvalOperator& successor = operators[current.next];
            // An operator nested deeper than its successor goes first whatever the priorities: in
            // (1 + 2) * 3 the + stands at depth 1 and wins.
            if (current.parentheses > successor.parentheses) {
                break;
            }
            // Including equality makes equal priorities group from the left: 8 - 3 - 2 gives 5 and
            // then 3, not 7.
            if (current.parentheses == successor.parentheses && current.priority >= successor.priority) {
                break;
            }
            // v must stay on the left operand of o. Passing a binary operator uses up one value;
            // '!' and '~' have none on their left, so passing them must not advance v.
            if (current.op != Punct_LogicNot && current.op != Punct_BitNot) {
                v = values[v].next;
                if (v == NO_ENTRY) {
                    Error("mising values in #if/#elif");
                    return 0;
                }
            }
            o = current.next;
        }

        const int op = operators[o].op;
        const bool unary = op == Punct_LogicNot || op == Punct_BitNot;
        EvalValue& left = values[v];
        // A binary operator needs a second value; without this test the missing link would be used
        // as an array index.
        if (!unary && left.next == NO_ENTRY) {
            Error("mising values in #if/#elif");
            return 0;
        }
        // A unary operator has no right operand, so the reference is bound to its own value merely
        // to stay within the array.
        const EvalValue& right = values[unary ? v : left.next];

        switch (op) {
            case Punct_LogicNot:
                // The sides are tested separately and may disagree: 0.5 is held as 0 and 0.5, so
                // '!' turns it into 1 and 0.0.
                left.intValue = left.intValue == 0;
                left.floatValue = Truth(left.floatValue == 0.0);
                break;
            case Punct_BitNot:
                left.intValue = ~left.intValue;
                break;
            case Punct_Multiply:
                left.intValue = WrappingMultiply(left.intValue, right.intValue);
                left.floatValue *= right.floatValue;
                break;
            case Punct_Divide:
                // Both sides are divided in either mode, so both divisors must be nonzero. A
                // divisor of 0.5 has the integer side 0 and is refused here.
                if (right.intValue == 0 || right.floatValue == 0.0) {
                    Error("divide by zero in #if/#elif\n");
                    return 0;
                }
                left.intValue = TruncatingDivide(left.intValue, right.intValue);
                left.floatValue /= right.floatValue;
                break;
            case Punct_Modulo:
                // Only the integer side matters, since the first pass lets % through in integer
                // mode only.
                if (right.intValue == 0) {
                    Error("divide by zero in #if/#elif\n");
                    return 0;
                }
                left.intValue = Remainder(left.intValue, right.intValue);
                break;
            case Punct_Add:
                left.intValue = WrappingAdd(left.intValue, right.intValue);
                left.floatValue += right.floatValue;
                break;
            case Punct_Subtract:
                left.intValue = WrappingSubtract(left.intValue, right.intValue);
                left.floatValue -= right.floatValue;
                break;
            case Punct_ShiftRight:
                left.intValue = ShiftRight(left.intValue, right.intValue);
                break;
            case Punct_ShiftLeft:
                left.intValue = ShiftLeft(left.intValue, right.intValue);
                break;
            case Punct_GreaterEqual:
                left.intValue = left.intValue >= right.intValue;
                left.floatValue = Truth(left.floatValue >= right.floatValue);
                break;
            case Punct_LessEqual:
                left.intValue = left.intValue <= right.intValue;
                left.floatValue = Truth(left.floatValue <= right.floatValue);
                break;
            case Punct_Greater:
                left.intValue = left.intValue > right.intValue;
                left.floatValue = Truth(left.floatValue > right.floatValue);
                break;
            case Punct_Less:
                left.intValue = left.intValue < right.intValue;
                left.floatValue = Truth(left.floatValue < right.floatValue);
                break;
            case Punct_Equal:
                left.intValue = left.intValue == right.intValue;
                left.floatValue = Truth(left.floatValue == right.floatValue);
                break;
            case Punct_NotEqual:
                left.intValue = left.intValue != right.intValue;
                left.floatValue = Truth(left.floatValue != right.floatValue);
                break;
            case Punct_BitAnd:
                left.intValue &= right.intValue;
                break;
            case Punct_BitXor:
                left.intValue ^= right.intValue;
                break;
            case Punct_BitOr:
                left.intValue |= right.intValue;
                break;
            case Punct_LogicAnd:
                // Nothing is short-circuited: both operands have been reduced by now, so 0 && 1 /
                // 0 has already failed on the division.
                left.intValue = left.intValue != 0 && right.intValue != 0;
                left.floatValue = Truth(left.floatValue != 0.0 && right.floatValue != 0.0);
                break;
            case Punct_LogicOr:
                left.intValue = left.intValue != 0 || right.intValue != 0;
                left.floatValue = Truth(left.floatValue != 0.0 || right.floatValue != 0.0);
                break;
            case Punct_Question:
                if (holdingCondition) {
                    Error("? after ? in #if/#elif");
                    return 0;
                }
                // Kept outside the value list, because the condition is removed from it below and
                // ':' then has the two alternatives as its neighbours.
                holdingCondition = true;
                conditionInt = left.intValue;
                conditionFloat = left.floatValue;
                break;
            case Punct_Colon:
                if (!holdingCondition) {
                    Error(": without ? in #if/#elif");
                    return 0;
                }
                // The mode picks which side of the condition decides, and only that side of the
                // result is selected. The other output must not be relied on after a conditional.
                if (integer) {
                    if (conditionInt == 0) {
                        left.intValue = right.intValue;
                    }
                } else if (conditionFloat == 0.0) {
                    left.floatValue = right.floatValue;
                }
                // Released so that a later '?' in the same expression can hold its own condition.
                holdingCondition = false;
                break;
        }

        // The result was written into the left value, so a binary operator drops the right one: 2
        // * 3 leaves 6 in the slot of the 2.
        const int rightIndex = left.next;
        removeOperator(o);
        if (!unary) {
            // After '?' the value behind it takes the condition's place.
            removeValue(op == Punct_Question ? v : rightIndex);
        }
    }

    *intValue = values[firstValue].intValue;
    *floatValue = values[firstValue].floatValue;
    return 1;
}
