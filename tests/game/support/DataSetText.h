#ifndef TESTS_GAME_SUPPORT_DATASETTEXT_H
#define TESTS_GAME_SUPPORT_DATASETTEXT_H

// The data set's source files as text, for tests that spawn what its maps
// place from its own definitions: a file, one declaration block of it, a key
// that a map gives one of its entities, and a whole entity of a map.

#include <string>

#include "baselib/containers/Dict.h"
#include "tests/support/DeclText.h"
#include "tests/support/TestEnvironment.h"

// The definition text with its escaped quotes made plain ones, which the fake declaration manager reads.
inline std::string WithoutEscapedQuotes(std::string text) {
    for (size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at)) {
        text.replace(at, 2, "'");
    }
    return text;
}

// A file of the data set's base folder, "" when there is none.
inline std::string DataSetFile(const std::string& path) { return ReadTestData("../../data/base/" + path); }

// The value of the key in the map's entity of that name (its own keys, before its brushes), "" without one.
inline std::string MapEntityValue(const std::string& mapText, const std::string& name, const std::string& key) {
    const size_t at = mapText.find("\"name\" \"" + name + "\"");
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = mapText.rfind('{', at);
    const size_t end = mapText.find_first_of("{}", at);
    const std::string entity = mapText.substr(start, end - start);
    const std::string quotedKey = "\"" + key + "\" \"";
    const size_t value = entity.find(quotedKey);
    if (value == std::string::npos) {
        return "";
    }
    const size_t first = value + quotedKey.size();
    return entity.substr(first, entity.find('"', first) - first);
}

// The map's whole entity (its keys and brushes) whose keys hold the text, "" when there is none.
inline std::string MapEntityBlock(const std::string& map, const std::string& keyText) {
    const size_t key = map.find(keyText);
    if (key == std::string::npos) {
        return "";
    }
    size_t start = key;
    for (int depth = 0; start > 0; start--) {
        depth += map[start] == '}' ? 1 : (map[start] == '{' ? -1 : 0);
        if (depth < 0) {
            break;
        }
    }
    int depth = 0;
    for (size_t end = start; end < map.size(); end++) {
        depth += map[end] == '{' ? 1 : (map[end] == '}' ? -1 : 0);
        if (depth == 0) {
            return map.substr(start, end + 1 - start);
        }
    }
    return "";
}

// The keys that spawn the entity the map names after its class, of that class where the map places it, kept
// awake without a player near; an empty origin when the map names none so.
inline zkDict MapPlacement(const std::string& mapText, const char* classname) {
    zkDict args;
    args.Set("classname", classname);
    args.Set("origin", MapEntityValue(mapText, classname, "origin").c_str());
    args.Set("neverDormant", "1");
    return args;
}

#endif
