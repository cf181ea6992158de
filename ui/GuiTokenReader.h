#ifndef UI_GUITOKENREADER_H
#define UI_GUITOKENREADER_H

// Names in GUI definitions may be qualified: "gui::score" names a state
// key, "Desktop::text" a variable of another window, "$Desktop::text" its
// value. The lexer reads "::" and "$" as punctuation, so such a name arrives
// as several tokens; this reader joins the pieces that touch each other
// (nothing between them, same line) back into one name. Pieces with blanks
// between them stay apart, and tokens whose position is unknown (from a
// #define body) are never joined.

class zkParser;
class zkToken;

// Like zkParser::ReadToken, joining a qualified name into one token.
int ReadGuiToken(zkParser* src, zkToken* token);

#endif
