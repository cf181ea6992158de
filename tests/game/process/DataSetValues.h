#ifndef TESTS_GAME_PROCESS_DATASETVALUES_H
#define TESTS_GAME_PROCESS_DATASETVALUES_H

// Values read from the data set the engine runs on (VANTREL_DEMO_DATA), so
// that a test expects what the data set says (a damage, a respawn time)
// rather than a copy of the number, and a changed copy of the data set is
// held to its own values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace datasetvalues {

// A file of the data set, "" when there is none.
inline std::string DataFile(const std::string& path) {
    std::ifstream file(testenvironment::Required("VANTREL_DEMO_DATA") + "/" + path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The value a definition (in def/<file>) gives the key; fails the test and gives "" when the definition or the key
// is missing.
inline std::string DefValue(const std::string& file, const std::string& def, const std::string& key) {
    const std::string text = DataFile("def/" + file);
    const size_t start = text.find("entityDef " + def + " {");
    const std::string block = start == std::string::npos ? "" : text.substr(start, text.find("\n}", start) - start);
    textpattern::groups_t value;
    if (!textpattern::Search(block, "\"" + key + "\"\\s+\"([^\"]*)\"", value)) {
        ADD_FAILURE() << "def/" << file << " gives " << def << " no \"" << key << "\"";
        return "";
    }
    return value[1];
}

// The value of the key a map (maps/<map>.map) gives the entity of that name, "" without one.
inline std::string MapValue(const std::string& mapName, const std::string& name, const std::string& key) {
    const std::string text = DataFile("maps/" + mapName + ".map");
    const size_t at = text.find("\"name\" \"" + name + "\"");
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = text.rfind('{', at);
    const std::string entity = text.substr(start, text.find('}', at) - start);
    textpattern::groups_t value;
    return textpattern::Search(entity, "\"" + key + "\" \"([^\"]*)\"", value) ? value[1] : "";
}

// The place a map (maps/<map>.map) gives the entity of that name ("origin"); zeros without one.
struct mapPoint_t {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline mapPoint_t MapOrigin(const std::string& mapName, const std::string& name) {
    std::istringstream place(MapValue(mapName, name, "origin"));
    mapPoint_t point;
    place >> point.x >> point.y >> point.z;
    return point;
}

// The classes of the monsters, as a pattern for MapPlaces.
inline const char* const MONSTER_CLASSES = "monster_[^\"]+";

// The entities of a map whose class the pattern (a regular expression) matches, by name, with their places; each
// must give its "classname", "name" and "origin" in that order, as the maps do.
inline std::map<std::string, mapPoint_t> MapPlaces(const std::string& mapName, const std::string& classPattern) {
    std::map<std::string, mapPoint_t> places;
    const std::string entity = "\"classname\" \"" + classPattern +
                               "\"\\s*\"name\" \"([^\"]+)\"\\s*\"origin\" \"(\\S+) (\\S+) (\\S+)\"";
    for (const textpattern::groups_t& found : textpattern::FindAll(DataFile("maps/" + mapName + ".map"), entity)) {
        places[found[1]] = {std::stof(found[2]), std::stof(found[3]), std::stof(found[4])};
    }
    return places;
}

inline int DefInt(const std::string& file, const std::string& def, const std::string& key) {
    const std::string value = DefValue(file, def, key);
    return value.empty() ? 0 : std::stoi(value);
}

// Every entity definition of the data set by name, with its keys and values as written (inheritance not followed).
using keys_t = std::map<std::string, std::string>;
inline std::map<std::string, keys_t> Definitions() {
    std::map<std::string, keys_t> definitions;
    const std::filesystem::path folder = std::filesystem::path(testenvironment::Required("VANTREL_DEMO_DATA")) / "def";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".def") {
            continue;
        }
        const std::string text = DataFile("def/" + entry.path().filename().string());
        for (const textpattern::groups_t& def : textpattern::FindAll(text, R"re(entityDef\s+(\S+)\s*\{([^}]*)\})re")) {
            keys_t& keys = definitions[def[1]];
            for (const textpattern::groups_t& pair : textpattern::FindAll(def[2], R"re("([^"]+)"\s+"([^"]*)")re")) {
                keys[pair[1]] = pair[2];
            }
        }
    }
    return definitions;
}

// Console commands that leave the monsters map's room to the monsters named: every other monster removed, and the
// bodies and mines lying about (a player put where one of them lies kills it, and a monster may trip a mine).
inline std::string MonstersMapWithOnly(const std::set<std::string>& kept) {
    std::string commands;
    const char* const bodies[] = {"ai_spawn_case", "mine_demo", "debris_mine_demo", "mine_demo_shard",
                                  "ragdoll_demo_figure"};
    for (const char* body : bodies) {
        commands += std::string("remove ") + body + "\n";
    }
    const std::string monsterEntity = R"re("classname" "monster_[^"]+"\s*"name" "([^"]+)")re";
    for (const textpattern::groups_t& monster : textpattern::FindAll(DataFile("maps/monsters.map"), monsterEntity)) {
        if (kept.count(monster[1]) == 0) {
            commands += "remove " + monster[1] + "\n";
        }
    }
    return commands;
}

}  // namespace datasetvalues

#endif
