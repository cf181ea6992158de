// Entity definitions: key/value pairs, inheritance and energy-node defaults.

#include "framework/decl/types/DeclEntityDef.h"

#include <utility>

#include "framework/Common.h"
#include "framework/CommonLocal.h"
#include "framework/DeclManager.h"
#include "framework/decl/types/DeclMediaHooks.h"
#include "framework/decl/types/DeclParseHelpers.h"

namespace {

constexpr const char* ENERGY_NODE_PREFIX = "object_energynode";
constexpr int ENERGY_NODE_PREFIX_LENGTH = 17;

struct DefaultPair {
    const char* key;
    const char* value;
};

const DefaultPair ENERGY_NODE_BASE[] = {
    {"spawnclass", "wqEnergyNode"},
    {"model", "models/mapobjects/leach_node/leach_node_lo.ase"},
    {"mins", "0 -20 10"},
    {"maxs", "40 20 120"},
    {"matter", "metal"},
    {"solid", "1"},
    {"hide", "0"},
    {"reenableDelay", "20"},
    {"leechPoint", "40 0 65"},
};

struct EnergyVariant {
    const char* suffix;
    const char* energy;
    const char* activateSound;
    const char* idleSound;
};

const EnergyVariant ENERGY_NODE_VARIANTS[] = {
    {"_plasma", "energy_plasma", "object_energynode_plasma_activate", "object_energynode_plasma_idle"},
    {"_railgun", "energy_railgun", "object_energynode_railgun_activate", "object_energynode_railgun_idle"},
    {"_sunbeam", "energy_sunbeam", "object_energynode_sunbeam_activate", "object_energynode_sunbeam_idle"},
    {"_freeze", "energy_freeze", "object_energynode_freeze_activate", "object_energynode_freeze_idle"},
};

}  // namespace

std::vector<PendingEntityDef>* zkDeclEntityDef::resolution = nullptr;

zkDecl* AllocEntityDef() {
    return new zkDeclEntityDef;
}

const char* zkDeclEntityDef::DefaultDefinition() const {
    return "{\n\t\"DEFAULTED\"\t\"1\"\n}";
}

size_t zkDeclEntityDef::MemorySize() const {
    return static_cast<size_t>(dict.GetMemoryUsed()) + sizeof(*this);
}

bool zkDeclEntityDef::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);

    if (!ReadPairs(lexer)) {
        MakeDefault();
        return false;
    }
    dict.Set("classname", GetName());
    PendingEntityDef pending{this, lexer.fileName, lexer.line, {}};
    if (resolution != nullptr) {
        // A parent of a definition being resolved: the running resolution
        // finishes it before it returns to the child.
        resolution->push_back(std::move(pending));
        return true;
    }
    ResolveChain(std::move(pending));
    return true;
}

// Resolves the definition and every parent it parses on the way, deepest
// first, with the pending definitions on a list instead of the call stack.
// Each step takes the top definition's next "inherit" key: its parent is
// looked up (a parent parsed then is pushed on top), or, when no key is
// left, the definition takes its parents' pairs and is finished. The order
// of lookups, warnings and finishes is that of resolving each parent inside
// its child's parse.
void zkDeclEntityDef::ResolveChain(PendingEntityDef first) {
    std::vector<PendingEntityDef> pending;
    pending.push_back(std::move(first));
    std::vector<PendingEntityDef>* const outer = resolution;
    resolution = &pending;
    try {
        while (!pending.empty()) {
            const size_t top = pending.size() - 1;
            if (!pending[top].def->TakeNextParent(pending, top)) {
                PendingEntityDef done = std::move(pending.back());
                pending.pop_back();
                done.def->FinishParse(done);
            }
        }
    } catch (...) {
        resolution = outer;
        throw;
    }
    resolution = outer;
}

bool zkDeclEntityDef::TakeNextParent(std::vector<PendingEntityDef>& pending, size_t index) {
    const zkDictPair* pair = dict.MatchPrefix("inherit");
    if (pair == nullptr) {
        return false;
    }
    const zkStr parentName = pair->GetValue();
    // Deleted before the parent parses: a parent that inherits this
    // definition back must not copy the key.
    dict.Delete(zkStr(pair->GetKey()).c_str());
    // May parse the parent, which pushes it onto the list (moving its entries).
    const zkDecl* parent = declManager->FindType(DECL_ENTITYDEF, parentName.c_str(), false);
    PendingEntityDef& self = pending[index];
    if (parent != nullptr) {
        self.parents.push_back(static_cast<const zkDeclEntityDef*>(parent));
    } else {
        common->Warning("file %s, line %d: Unknown entityDef '%s' inherited by '%s'", self.sourceFile.c_str(),
                        self.line, parentName.c_str(), GetName());
    }
    return true;
}

void zkDeclEntityDef::FinishParse(const PendingEntityDef& done) {
    for (const zkDeclEntityDef* parent : done.parents) {
        // A definition that inherits itself adds nothing it does not hold.
        if (parent != this) {
            dict.SetDefaults(&parent->dict);
        }
    }
    // A parent caught in a cycle was read while it still held inherit keys
    // of its own; they were resolved there and are not inherited.
    for (const zkDictPair* pair = dict.MatchPrefix("inherit"); pair != nullptr; pair = dict.MatchPrefix("inherit")) {
        dict.Delete(zkStr(pair->GetKey()).c_str());
    }
    SetEnergyNodeDefaults();
    if ((commonLocal.toolFlags & TOOL_FLAG_EDITOR) == 0 && declPrecacheDictMedia != nullptr) {
        // Definitions the hook looks up are resolved whole before it reads them.
        std::vector<PendingEntityDef>* const outer = resolution;
        resolution = nullptr;
        try {
            declPrecacheDictMedia(&dict);
        } catch (...) {
            resolution = outer;
            throw;
        }
        resolution = outer;
    }
}

bool zkDeclEntityDef::ReadPairs(zkLexer& lexer) {
    zkToken key;
    zkToken value;
    // Only the brace itself ends the body: "}" in quotes is a key like any other.
    while (lexer.ReadToken(&key) && !(key.type == TokenType_Punctuation && key == "}")) {
        if (key.type != TokenType_String) {
            lexer.Warning("Expected quoted string, but found '%s'", key.text.c_str());
            return false;
        }
        if (!lexer.ReadToken(&value)) {
            lexer.Warning("Unexpected end of file");
            return false;
        }
        if (dict.FindKey(key.text.c_str()) != nullptr) {
            lexer.Warning("'%s' already defined", key.text.c_str());
        }
        dict.Set(key.text.c_str(), value.text.c_str());
    }
    return true;
}

void zkDeclEntityDef::SetIfMissingOrEmpty(const char* key, const char* value) {
    const zkDictPair* pair = dict.FindKey(key);
    if (pair == nullptr || pair->GetValue()[0] == '\0') {
        dict.Set(key, value);
    }
}

void zkDeclEntityDef::SetEnergyNodeDefaults() {
    const char* name = GetName();
    if (zkStr::CompareNoCaseN(name, ENERGY_NODE_PREFIX, ENERGY_NODE_PREFIX_LENGTH) != 0) {
        return;
    }
    const char* rest = name + ENERGY_NODE_PREFIX_LENGTH;
    if (rest[0] != '\0' && rest[0] != '_') {
        return;
    }
    for (const DefaultPair& pair : ENERGY_NODE_BASE) {
        SetIfMissingOrEmpty(pair.key, pair.value);
    }
    for (const EnergyVariant& variant : ENERGY_NODE_VARIANTS) {
        if (zkStr::CompareNoCase(rest, variant.suffix) == 0) {
            SetIfMissingOrEmpty("def_energy", variant.energy);
            SetIfMissingOrEmpty("snd_activate", variant.activateSound);
            SetIfMissingOrEmpty("snd_idle", variant.idleSound);
        }
    }
}
