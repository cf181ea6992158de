// Player models: the pieces of a multiplayer character.

#include "framework/decl/types/DeclPlayerModel.h"

#include "framework/decl/types/DeclParseHelpers.h"

namespace {

// Reads a block of key and value pairs into a player model and supplies the text for a default
// one. Parse empties the fields, then sends each pair to the head offset, the sound dictionary or
// the string field that FieldOfKey returns; a key with no match is dropped along with its value.
// Once the block ends, a model name is required, and each head name can stand in for the other.
constexpr const char* SOUND_PREFIX = "snd_";
constexpr int SOUND_PREFIX_LENGTH = 4;
constexpr int HEAD_OFFSET_COMPONENTS = 3;

}  // namespace

zkDecl* AllocPlayerModel() {
    return new xjDeclPlayerModel;
}

const char* xjDeclPlayerModel::DefaultDefinition() const {
    return "{\n"
           "\t\"model\"\t\"model_player_mp\"\n"
           "\t\"def_head\"\t\"char_mp_head\"\n"
           "\t\"def_head_ui\"\t\"char_mp_head_ui\"\n"
           "\t\"skin\"\t\"skins/characters/player/mp\"\n"
           "}";
}

void xjDeclPlayerModel::FreeData() {
    model = "";
    head = "";
    headOffset.Zero();
    uiHead = "";
    team = "";
    skin = "";
    description = "";
    sounds.Clear();
}

zkStr* xjDeclPlayerModel::FieldOfKey(const char* key) {
    const struct {
        const char* key;
        zkStr* field;
    } fields[] = {
        {"model", &model}, {"def_head", &head},  {"head", &head}, {"def_head_ui", &uiHead},
        {"ui_head", &uiHead}, {"team", &team}, {"skin", &skin}, {"description", &description},
    };
    // Two spellings can lead to one field, so if a block holds both "def_head" and "head", the
    // later one wins.
    for (const auto& entry : fields) {
        if (zkStr::CompareNoCase(key, entry.key) == 0) {
            return entry.field;
        }
    }
    return nullptr;
}

bool xjDeclPlayerModel::Parse(const char* text, int length) {
    FreeData();
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);

    zkToken key;
    zkToken value;
    while (lexer.ReadToken(&key) && !DeclIsWord(key, "}")) {
        // Handled before the value is read, because this value is three components rather than a
        // single token.
        if (DeclIsWord(key, "head_offset")) {
            lexer.Parse1DMatrix(HEAD_OFFSET_COMPONENTS, &headOffset.x);
            continue;
        }
        if (!lexer.ReadToken(&value)) {
            lexer.Error("Unexpected end of file parsing key '%s' in playerModel decl '%s'", key.text.c_str(),
                        GetName());
            return false;
        }
        if (zkStr::CompareN(key.text.c_str(), SOUND_PREFIX, SOUND_PREFIX_LENGTH) == 0) {
            // The key keeps its "snd_" prefix in the dictionary, so lookups need the full name.
            sounds.Set(key.text.c_str(), value.text.c_str());
        } else if (zkStr* field = FieldOfKey(key.text.c_str())) {
            *field = value.text;
        }
    }
    if (model.Length() == 0) {
        lexer.Error("playerModel decl '%s' without model declaration", GetName());
        return false;
    }
    // With only one head given, both fields end up equal; with neither, both stay empty and the
    // parse still succeeds.
    if (head.Length() == 0) {
        head = uiHead;
    }
    if (uiHead.Length() == 0) {
        uiHead = head;
    }
    return true;
}
