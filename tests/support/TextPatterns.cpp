/*
 * Runs the standard library's regular expressions behind functions that take and return plain
 * strings. Every function gets its expression from one cache shared by all threads, then copies
 * what matched into strings of its own, so a result does not depend on the text staying alive. A
 * malformed pattern surfaces as std::regex_error, thrown while its expression is built.
 */
#include "tests/support/TextPatterns.h"

#include <map>
#include <mutex>
#include <regex>
#include <utility>

namespace textpattern {

namespace {

// Compiled once per pattern: some tests read the same kind of line thousands of times.
const std::regex& Compiled(const std::string& pattern, lines_t lines) {
    static std::mutex guard;
    static std::map<std::pair<std::string, lines_t>, std::regex> compiled;
    // Covers lookup and insertion together, so two threads that ask for the same new pattern
    // cannot change the map at once.
    const std::lock_guard<std::mutex> lock(guard);
    auto found = compiled.find({pattern, lines});
    if (found == compiled.end()) {
        const std::regex::flag_type flags =
            lines == lines_t::EACH_LINE ? std::regex::ECMAScript | std::regex::multiline : std::regex::ECMAScript;
        found = compiled.emplace(std::make_pair(pattern, lines), std::regex(pattern, flags)).first;
    }
    // The reference stays valid after the lock is released: later insertions do not move a map's
    // entries, and nothing is ever erased here.
    return found->second;
}

groups_t Groups(const std::smatch& match) {
    groups_t groups;
    groups.reserve(match.size());
    for (const auto& group : match) {
        groups.push_back(group.str());
    }
    return groups;
}

// A match of the whole text, or the first anywhere in it; its groups when found.
bool FirstMatch(const std::string& text, const std::string& pattern, groups_t& groups, bool wholeText) {
    const std::regex& expression = Compiled(pattern, lines_t::WHOLE_TEXT);
    std::smatch match;
    const bool found =
        wholeText ? std::regex_match(text, match, expression) : std::regex_search(text, match, expression);
    // Without a match the caller's groups keep their old content, so the result must be checked
    // before they are read.
    if (found) {
        groups = Groups(match);
    }
    return found;
}

}  // namespace

std::vector<groups_t> FindAll(const std::string& text, const std::string& pattern, lines_t lines) {
    std::vector<groups_t> matches;
    const std::regex& expression = Compiled(pattern, lines);
    for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
        matches.push_back(Groups(*it));
    }
    return matches;
}

bool Search(const std::string& text, const std::string& pattern, groups_t& groups) {
    return FirstMatch(text, pattern, groups, false);
}

bool Match(const std::string& text, const std::string& pattern, groups_t& groups) {
    return FirstMatch(text, pattern, groups, true);
}

std::string Replace(const std::string& text, const std::string& pattern, const std::string& format) {
    return std::regex_replace(text, Compiled(pattern, lines_t::WHOLE_TEXT), format);
}

}  // namespace textpattern
