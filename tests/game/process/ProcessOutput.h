#ifndef TESTS_GAME_PROCESS_PROCESSOUTPUT_H
#define TESTS_GAME_PROCESS_PROCESSOUTPUT_H

// Reading an engine run's console output: what follows a marker, and the
// last part of a long output for a failure message; and the player's health
// as the difficulty tracking exported it.

#include <sstream>
#include <string>
#include <vector>

namespace processoutput {

// The text from the marker on; empty when the marker is missing.
inline std::string After(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    return at == std::string::npos ? "" : text.substr(at);
}

// The last 8000 characters.
inline std::string Tail(const std::string& text) { return text.substr(text.size() > 8000 ? text.size() - 8000 : 0); }

// The health column of the tracked rows ("Location Name, Health, ..."), in sample order.
inline std::vector<int> TrackedHealth(const std::string& csv) {
    std::vector<int> health;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const size_t comma = line.find(',');
        if (comma != std::string::npos) {
            health.push_back(std::stoi(line.substr(comma + 1)));
        }
    }
    return health;
}

}  // namespace processoutput

#endif
