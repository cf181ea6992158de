#ifndef TESTS_GAME_PROCESS_DATASETDEFINITIONS_H
#define TESTS_GAME_PROCESS_DATASETDEFINITIONS_H

// The entity definitions of the built data set (VANTREL_DEMO_DATA), read as
// text: each definition's name with its keys and values as written. The
// inheritance is not followed; a caller that needs it walks "inherit".

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/TextPatterns.h"

namespace datasetdefs {

using keys_t = std::map<std::string, std::string>;

inline std::map<std::string, keys_t> Definitions() {
    std::map<std::string, keys_t> definitions;
    const std::filesystem::path folder = std::filesystem::path(std::getenv("VANTREL_DEMO_DATA")) / "def";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".def") {
            continue;
        }
        std::ifstream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const textpattern::groups_t& def : textpattern::FindAll(text, R"re(entityDef\s+(\S+)\s*\{([^}]*)\})re")) {
            keys_t& keys = definitions[def[1]];
            for (const textpattern::groups_t& pair : textpattern::FindAll(def[2], R"re("([^"]+)"\s+"([^"]*)")re")) {
                keys[pair[1]] = pair[2];
            }
        }
    }
    return definitions;
}

}  // namespace datasetdefs

#endif
