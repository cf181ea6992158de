#ifndef BASELIB_PARSE_MATRIXPARSE_H
#define BASELIB_PARSE_MATRIXPARSE_H

// Parenthesised float matrices, "( a b c )" and "( ( a b ) ( c d ) )", read
// the same way by the text lexer and by the lexer that may read binary twins.

template <class Reader>
bool ParseParenthesisedFloats(Reader& reader, int count, float* m) {
    if (!reader.ExpectTokenString("(")) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        m[i] = reader.ParseFloat();
    }
    return reader.ExpectTokenString(")");
}

template <class Reader>
bool ParseParenthesisedRows(Reader& reader, int rows, int columns, float* m) {
    if (!reader.ExpectTokenString("(")) {
        return false;
    }
    for (int r = 0; r < rows; r++) {
        if (!ParseParenthesisedFloats(reader, columns, m + r * columns)) {
            return false;
        }
    }
    return reader.ExpectTokenString(")");
}

#endif
