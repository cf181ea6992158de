// The render world double keeps overlay planes by value.
#include "baselib/math/Plane.h"
#include "tests/game/support/GameFakes.h"

#include "baselib/geometry/Box.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "baselib/geometry/Winding.h"
#include "baselib/mapfile/MapFile.h"
#include "framework/Common.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "tests/game/support/NamedDecl.h"

// Ignores case and scans in the order of adding. The pointer it returns points into the vector, so
// adding or removing a command can leave it dangling.
const FakeCmdSystem::Command* FakeCmdSystem::Find(const std::string& name) const {
    for (const Command& command : commands) {
        if (strcasecmp(command.name.c_str(), name.c_str()) == 0) {
            return &command;
        }
    }
    return nullptr;
}

// Splits the line with zkCmdArgs and looks its first word up through Find. The function gets the
// whole argument list, with its own name as argument 0. Text given to BufferCommandText doesn't
// come here; it is only stored.
bool FakeCmdSystem::Run(const char* line) {
    const zkCmdArgs args(line, false);
    const Command* command = Find(args.Argv(0));
    if (command == nullptr) {
        return false;
    }
    command->function(args);
    return true;
}

void FakeCmdSystem::AddCommand(const char* name, cmdFunction_t function, int flags, const char* description,
                               argCompletion_t completion) {
    // The first registration of a name wins: adding it again, even in other case, leaves the
    // earlier function and flags as they were.
    if (Find(name) == nullptr) {
        commands.push_back(Command{name, function, flags, description, completion});
    }
}

void FakeCmdSystem::RemoveCommand(const char* name) {
    std::erase_if(commands, [name](const Command& command) { return strcasecmp(command.name.c_str(), name) == 0; });
}

void FakeCmdSystem::RemoveFlaggedCommands(int flags) {
    // One shared bit is enough: flags 6 removes a command whose flags are 2.
    std::erase_if(commands, [flags](const Command& command) { return (command.flags & flags) != 0; });
}

namespace {

// Quoted strings, braces and bare words; "//" comments run to the end of the line.
std::vector<std::string> Tokens(const std::string& text) {
    // Quoted strings lose their quotes but still give a token when empty, so a key with an empty
    // value doesn't shift the pairs that AddDefinitions forms.
    std::vector<std::string> tokens;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            i++;
        } else if (text.compare(i, 2, "//") == 0) {
            // Leaves i on the newline, which the whitespace branch then skips, or at the end when
            // the comment is on the last line.
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i;
        } else if (c == '"') {
            // An unterminated string runs to the end of the text.
            const size_t end = std::min(text.find('"', i + 1), text.size());
            // With the text "ab and no closing quote, i is 0 and end is clamped to 3: the token is
            // the two characters from 1, and i becomes 4, which ends the loop.
            tokens.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '{' || c == '}') {
            tokens.emplace_back(1, c);
            i++;
        } else {
            size_t end = i;
            // An opening brace ends a bare word even without a space, so puff{ gives two tokens.
            // The first character is never a brace or a space here, so the loop always moves on.
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '{') {
                end++;
            }
            tokens.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return tokens;
}

}  // namespace

// Model definitions a test program builds itself (the fixture's player body), by name; null in
// programs that build none.
const zkDecl* (*fakeModelDefSource)(const char* name) = nullptr;

FakeDeclManager::~FakeDeclManager() { Clear(); }

// The type number in front keeps an entity and a map of the same name apart, and lower case makes
// lookups ignore case. As the map sorts by this key, definitions of one type stand together in
// name order, which the indices rely on.
std::string FakeDeclManager::Key(zkDeclType type, const std::string& name) {
    std::string key = std::to_string(type) + ":";
    for (char c : name) {
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

void FakeDeclManager::AddDefinitions(const std::string& text) {
    const std::vector<std::string> tokens = Tokens(text);
    // A definition needs at least a kind, a name and a brace; fewer tokens left at the end are
    // ignored. A kind that isn't recognised is read as an entity definition.
    for (size_t i = 0; i + 2 < tokens.size();) {
        const zkDeclType type = tokens[i] == "mapDef"     ? DECL_MAPDEF
                                : tokens[i] == "modelDef" ? DECL_MODELDEF
                                : tokens[i] == "particle" ? DECL_PARTICLE
                                                          : DECL_ENTITYDEF;
        // A name seen before is reused, and the new pairs are added after its old ones.
        Definition& def = definitions[Key(type, tokens[i + 1])];
        def.type = type;
        // Words are taken in pairs up to the brace that closes the block. A block of another kind may hold an
        // odd count of words (a model's mesh and anims) or blocks of its own (a particle's stages); neither
        // may carry the reading past its end.
        size_t k = i + 3;
        for (int depth = 1; k < tokens.size(); ) {
            if (tokens[k] == "{" || tokens[k] == "}") {
                depth += tokens[k] == "{" ? 1 : -1;
                if (depth == 0) {
                    break;
                }
                k++;
            } else if (depth == 1 && k + 1 < tokens.size() && tokens[k + 1] != "{" && tokens[k + 1] != "}") {
                // Only words directly inside the block make pairs. In "mesh cart.md5mesh anim
                // af_pose cart_pose.md5anim }" two pairs are taken, and the fifth word, followed
                // by the brace, is skipped below. Words of nested blocks are skipped too.
                def.pairs.emplace_back(tokens[k], tokens[k + 1]);
                k += 2;
            } else {
                k++;
            }
        }
        // As the engine's declaration manager does, an entity definition names itself, so that a
        // spawn from its dictionary alone (a monster's projectile) finds it.
        if (type == DECL_ENTITYDEF) {
            def.pairs.emplace_back("classname", tokens[i + 1]);
        }
        // k stands on the closing brace, so the next definition starts one further. If the text
        // ended first, k is the token count and the outer loop stops.
        i = k + 1;
    }
}

// Build allocates the declaration and its base separately, so both are deleted here, the base
// first because it is reached through the declaration. Pointers that FindType gave out for built
// definitions are dead afterwards. The particles are only forgotten, not deleted, and the
// level-load state and its log are kept.
void FakeDeclManager::Clear() {
    for (auto& entry : definitions) {
        if (entry.second.decl != nullptr) {
            delete entry.second.decl->base;
        }
        delete entry.second.decl;
    }
    definitions.clear();
    lookups.clear();
    particles.clear();
    shown.clear();
    registeredTypes.clear();
    folders.clear();
}

void FakeDeclManager::DeclShowPrintf(const char* fmt, ...) {
    // A longer message is cut to 1023 characters.
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof(text), fmt, args);
    va_end(args);
    shown.emplace_back(text);
}

std::vector<std::string> FakeDeclManager::Lookups(zkDeclType type) const {
    std::vector<std::string> names;
    for (const auto& lookup : lookups) {
        if (lookup.first == type) {
            names.push_back(lookup.second);
        }
    }
    return names;
}

zkDeclEntityDef* FakeDeclManager::Build(Definition& def) {
    // A definition is built once and then handed out again, so pairs have to be added before its
    // first lookup to show in its dictionary.
    if (def.decl != nullptr) {
        return def.decl;
    }
    int index = 0;
    std::string name;
    for (const auto& [key, entry] : definitions) {
        // The definition doesn't hold its own name, so it is found by address and the name cut
        // from its key, in lower case. With entity definitions ammo, bat and cart, cart passes two
        // of its type and gets index 2, the same number DeclByIndex counts to.
        if (&entry == &def) {
            name = key.substr(key.find(':') + 1);
            break;
        }
        index += entry.type == def.type ? 1 : 0;
    }
    // Set before the parent is built: if two definitions inherit from each other, the inner call
    // returns this one as it stands instead of recursing without end.
    def.decl = new zkDeclEntityDef;
    // Its index is its place among the definitions of its type by name.
    def.decl->base = new NamedDeclBase(name, def.type, index, false);
    for (const auto& pair : def.pairs) {
        def.decl->dict.Set(pair.first.c_str(), pair.second.c_str());
    }
    const char* parent = def.decl->dict.GetString("inherit");
    if (parent[0] != '\0') {
        auto found = definitions.find(Key(def.type, parent));
        if (found != definitions.end() && &found->second != &def) {
            // The parent is built first, so it already carries what it inherits itself. The
            // child's own pairs are in place by now and win, its classname among them. A parent
            // that isn't defined is passed over.
            def.decl->dict.SetDefaults(&Build(found->second)->dict);
        }
    }
    return def.decl;
}

const zkDecl* FakeDeclManager::FindType(zkDeclType type, const char* name, bool) {
    // Recorded before the search, so names that aren't found are listed as well, and a null name
    // as an empty one. Particles made by the test come first, then the model source, then the
    // definitions read from text; makeDefault is ignored, and a miss gives null.
    lookups.emplace_back(type, name != nullptr ? name : "");
    if (type == DECL_PARTICLE && name != nullptr && particles.count(name) != 0) {
        return particles.at(name);
    }
    if (type == DECL_MODELDEF && name != nullptr && fakeModelDefSource != nullptr) {
        if (const zkDecl* made = fakeModelDefSource(name); made != nullptr) {
            return made;
        }
    }
    auto found = definitions.find(Key(type, name != nullptr ? name : ""));
    return found != definitions.end() ? Build(found->second) : nullptr;
}

// As the engine's manager does, an index past the declarations of the type is an error, not an answer.
const zkDecl* FakeDeclManager::DeclByIndex(zkDeclType type, int index, bool) {
    if (index < 0 || index >= GetNumDecls(type)) {
        common->Error("zkDeclManager::DeclByIndex: out of range");
    }
    int position = 0;
    for (auto& [key, entry] : definitions) {
        // The position advances only on entries of the wanted type, because the type is tested
        // first.
        if (entry.type == type && position++ == index) {
            return Build(entry);
        }
    }
    return nullptr;
}

int FakeDeclManager::GetNumDecls(zkDeclType type) {
    int count = 0;
    for (const auto& [key, entry] : definitions) {
        count += entry.type == type ? 1 : 0;
    }
    return count;
}

int FakeRenderWorld::PointInArea(const zkVec3& point) const {
    constexpr float AREA_WIDTH = 100.0f;
    // Tested before the division, since the cast rounds towards zero and would put -50 in area 0.
    // With three areas, 100 is in area 1, 250 in area 2 and 300 outside.
    if (point.x < 0.0f) {
        return -1;
    }
    const int area = static_cast<int>(point.x / AREA_WIDTH);
    return area < NumAreas() ? area : -1;
}

void FakeSoundWorld::FadeSoundClasses(int soundClass, float toDB, float overSeconds) {
    // The level loses its fraction and the time keeps three characters: class 1, -60 and 0.5 give
    // "FadeSoundClasses 1 -60 0.5".
    calls.push_back("FadeSoundClasses " + std::to_string(soundClass) + " " + std::to_string(static_cast<int>(toDB)) +
                    " " + std::to_string(overSeconds).substr(0, 3));
}

void FakeCollisionModelManager::LoadMap(const zkMapFile* mapFile, bool) {
    calls.push_back(std::string("LoadMap ") + mapFile->GetName());
}

zkCollisionModel* FakeCollisionModelManager::LoadModel(const char*, const char* modelName, bool precache) {
    // Logged before the name is checked, so requests for unknown models show too.
    calls.push_back(std::string("LoadModel ") + modelName + (precache ? " precache" : ""));
    if (models.count(modelName) == 0) {
        return nullptr;
    }
    // A repeated load returns the same object. Map nodes don't move, so earlier pointers stay
    // valid as more models are loaded.
    return &loaded.try_emplace(modelName, modelName).first->second;
}

namespace {
std::string Numbers(std::initializer_list<float> values) {
    std::string text;
    for (float value : values) {
        char number[32];
        // Each number brings its own leading space, and %g writes 1.0 as "1" and keeps six
        // significant digits, so expected lines must be written that way.
        std::snprintf(number, sizeof(number), " %g", static_cast<double>(value));
        text += number;
    }
    return text;
}
}  // namespace

void FakeRenderWorld::DebugBounds(const zkVec4& c, const zkBounds& b, const zkVec3&, const int lifetime) {
    drawn.push_back("bounds" + Numbers({c.x, c.y, c.z, c.w, b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z}));
    // Pushed once per bounds, so the nth lifetime belongs to the nth "bounds" line, not to the nth
    // line of drawn.
    boundsLifetimes.push_back(lifetime);
}

void FakeRenderWorld::DebugBox(const zkVec4& c, const zkBox& box, const int) {
    drawn.push_back("box" + Numbers({c.x, c.y, c.z, c.w, box.center.x, box.center.y, box.center.z, box.extents.x,
                                     box.extents.y, box.extents.z}));
}

void FakeRenderWorld::DebugArrow(const zkVec4& c, const zkVec3& start, const zkVec3& end, int, const int) {
    drawn.push_back("arrow" + Numbers({c.x, c.y, c.z, c.w, start.x, start.y, start.z}) + " to" +
                    Numbers({end.x, end.y, end.z}));
}

bool FakeRenderWorld::ReadArrow(const std::string& item, drawnArrow_t& arrow) {
    // Reads back what DebugArrow wrote: four colour values, the start, the word "to" and the end,
    // ten numbers in all. A line of another kind fails at the first word and leaves the arrow
    // untouched.
    return std::sscanf(item.c_str(), "arrow %f %f %f %f %f %f %f to %f %f %f", &arrow.colour.x, &arrow.colour.y,
                       &arrow.colour.z, &arrow.colour.w, &arrow.from.x, &arrow.from.y, &arrow.from.z, &arrow.to.x,
                       &arrow.to.y, &arrow.to.z) == 10;
}

void FakeRenderWorld::DebugLine(const zkVec4& c, const zkVec3& start, const zkVec3& end, const int, const bool) {
    drawn.push_back("line" + Numbers({c.x, c.y, c.z, c.w, start.x, start.y, start.z}) + " to" +
                    Numbers({end.x, end.y, end.z}));
}

void FakeRenderWorld::DebugWinding(const zkVec4& c, const zkWinding& winding, const zkVec3& origin,
                                   const zkMat3& axis, const int, const bool) {
    std::string text = "winding" + Numbers({c.x, c.y, c.z, c.w});
    for (int i = 0; i < winding.numPoints; i++) {
        // The point is turned by the axis first and then moved by the origin, so the line holds
        // world positions.
        const zkVec3 point = origin + winding.p[i].ToVec3() * axis;
        text += Numbers({point.x, point.y, point.z});
    }
    drawn.push_back(text);
}

void FakeRenderWorld::DebugText(const char* text, const zkVec3& origin, float, const zkVec4&, const zkMat3& axis,
                                const int, const int lifetime, bool) {
    drawn.push_back(std::string("text ") + text + " at" + Numbers({origin.x, origin.y, origin.z}));
    // The axes and lifetimes grow together, one of each per text, so the same index fits both.
    textAxes.push_back(axis);
    textLifetimes.push_back(lifetime);
}
