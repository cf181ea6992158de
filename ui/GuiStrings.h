#ifndef UI_GUISTRINGS_H
#define UI_GUISTRINGS_H

// Texts of the window code that tests and other code compare against,
// kept in one place exactly as they are printed (spelling included), and
// the language lookup the window code shares.

namespace guiText {
inline constexpr const char UNKNOWN_SCRIPT_CALL[] = "Uknown script call %s";
inline constexpr const char SCRIPT_PARAMETER_COUNT[] = "incorrect number of parameters for script %s";
inline constexpr const char UNEXPECTED_EOF[] = "Unexpected end of file";
inline constexpr const char UNEXPECTED_BRACE[] = "Unexpected {";
inline constexpr const char SKIPPING_SCRIPT_LIST[] = "GUI: skipping invalid script list %p for window %p";
inline constexpr const char DIVIDE_BY_ZERO[] = "Divide by zero in window '%s' in %s";
inline constexpr const char BAD_OPCODE[] = "R_EvaluateExpression: bad opcode";
inline constexpr const char OPS_LIMIT[] = "expressionOp: gui %s hit MAX_EXPRESSION_OPS";
inline constexpr const char CONSTANT_LIMIT[] = "expressionConstant: gui %s hit MAX_EXPRESSION_REGISTERS";
inline constexpr const char TEMPORARY_LIMIT[] = "expressionTemporary: gui %s hit MAX_EXPRESSION_REGISTERS";
inline constexpr const char BAD_NEGATIVE_NUMBER[] = "Bad negative number '%s'";
inline constexpr const char BAD_VAR_EXPRESSION[] = "Var expression not vec4, float or int '%s'";
inline constexpr const char UNKNOWN_GUI[] = "<unknown>";
inline constexpr const char NULL_NAME[] = "<null>";
}  // namespace guiText

// The language table's text for a "#str_" identifier; any other text as it is.
const char* LocalizedGuiText(const char* text);

#endif
