#ifndef TESTS_ENGINE_PROCESS_RUNOUTPUT_H
#define TESTS_ENGINE_PROCESS_RUNOUTPUT_H

// Reading a run of the program: what its output holds after a marker or between two, and the last part of it,
// where a failure shows.

#include <string>

namespace processoutput {

// The text from the marker on; empty when the marker is missing.
inline std::string After(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    return at == std::string::npos ? "" : text.substr(at);
}

// The text from the first marker (included) up to the next second marker after it; empty when either is missing.
inline std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::string rest = After(text, from);
    const size_t end = rest.find(to);
    return end == std::string::npos ? "" : rest.substr(0, end);
}

// The last 8000 characters.
inline std::string Tail(const std::string& text) { return text.substr(text.size() > 8000 ? text.size() - 8000 : 0); }

}  // namespace processoutput

#endif
