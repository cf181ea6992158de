#ifndef TESTS_SUPPORT_TEXTPATTERNS_H
#define TESTS_SUPPORT_TEXTPATTERNS_H

// Regular expressions (ECMAScript, the standard library's) for the tests,
// behind plain strings: the standard library's expressions cost several
// seconds of compile time in every source that instantiates them, so only
// TextPatterns.cpp does. Each pattern is compiled once and kept.

#include <string>
#include <vector>

namespace textpattern {

// One match: [0] the whole match, then each group ("" for a group that took no part).
using groups_t = std::vector<std::string>;

// "^" and "$" also at the text's line breaks.
enum class lines_t { WHOLE_TEXT, EACH_LINE };

// Every match in the text, in order.
std::vector<groups_t> FindAll(const std::string& text, const std::string& pattern,
                              lines_t lines = lines_t::WHOLE_TEXT);
// The first match anywhere in the text; false when there is none.
bool Search(const std::string& text, const std::string& pattern, groups_t& groups);
// The whole text as one match; false when it does not match.
bool Match(const std::string& text, const std::string& pattern, groups_t& groups);
// The text with every match replaced by the format ("$1" for a group).
std::string Replace(const std::string& text, const std::string& pattern, const std::string& format);

}  // namespace textpattern

#endif
