/*
 * Reads one map entity, its key/value pairs mixed with its primitives, and checksums the geometry
 * it holds. Parse walks the text token by token: an opening brace leads through ParsePrimitive to
 * the brush or patch reader, and other tokens are taken as keys. The order in the text matters,
 * because the origin and classname read so far decide which origin the next primitive gets. The
 * entity owns its primitives, and a failed read frees those already added.
 */
#include "baselib/mapfile/MapEntity.h"

#include <cstdio>
#include <memory>

#include "baselib/mapfile/MapBrush.h"
#include "baselib/mapfile/MapFileHelpers.h"
#include "baselib/mapfile/MapPatch.h"
#include "baselib/parse/LexerBinary.h"

using namespace zkMapFileHelpers;

namespace {

// Reads a primitive after its "{" and form word: a form word beginning with
// "brush" or "patch" (ignoring case) selects that form, any other token
// belongs to the oldest brush form and is put back.
zkMapPrimitive* ParsePrimitive(Lexer& src, zkToken& formWord, const zkVec3& origin, int version) {
    constexpr int FORM_PREFIX_LENGTH = 5;
    if (zkStr::CompareNoCaseN(formWord.text, "brush", FORM_PREFIX_LENGTH) == 0) {
        // Other words with this prefix, such as "brushDef", mean sides given by three points.
        const bool planeEquations =
            zkStr::CompareNoCase(formWord.text, "brushDef2") == 0 || zkStr::CompareNoCase(formWord.text, "brushDef3") == 0;
        return zkMapBrush::Parse(src, origin, planeEquations, version);
    }
    if (zkStr::CompareNoCaseN(formWord.text, "patch", FORM_PREFIX_LENGTH) == 0) {
        return zkMapPatch::Parse(src, origin, zkStr::CompareNoCase(formWord.text, "patchDef3") == 0, version);
    }
    // With no form word, this token already belongs to the first side, usually its "(", and
    // ParseZ5 has to see it again.
    src.UnreadToken(&formWord);
    return zkMapBrush::ParseZ5(src, origin);
}

// The entity origin: three numbers read in double precision, missing ones 0.
zkVec3 ParseOrigin(const char* value) {
    double components[3] = {0.0, 0.0, 0.0};
    // Scanning stops at the first part that is not a number, and the remaining components keep
    // their 0: "16 x 8" gives (16, 0, 0).
    std::sscanf(value, "%lf %lf %lf", &components[0], &components[1], &components[2]);
    return zkVec3(zkToken::ToSinglePrecision(components[0]), zkToken::ToSinglePrecision(components[1]),
                  zkToken::ToSinglePrecision(components[2]));
}

}  // namespace

zkMapEntity::~zkMapEntity() {
    for (int n = 0; n < primitives.Num(); n++) {
        delete primitives[n];
    }
}

zkMapEntity* zkMapEntity::Parse(Lexer& src, bool worldSpawn, int version) {
    zkToken token;
    if (!src.ReadToken(&token)) {
        // No error is raised here, unlike in the later failures, so running out of text before an
        // entity begins ends quietly with null.
        return nullptr;
    }
    if (token != "{") {
        src.Error("zkMapEntity::Parse: { not found, found %s", token.text.c_str());
        return nullptr;
    }
    auto entity = std::make_unique<zkMapEntity>();
    // This flag just reserves room for many primitives. Whether origins are ignored depends on
    // worldEntity, which is set from the classname pair.
    if (worldSpawn) {
        entity->primitives.SetGranularity(WORLD_PRIMITIVES_GRANULARITY);
        entity->primitives.Resize(WORLD_PRIMITIVES_CAPACITY);
    }
    zkVec3 origin(0.0f, 0.0f, 0.0f);
    bool worldEntity = false;

    if (!src.ReadToken(&token)) {
        src.Error("zkMapEntity::Parse: EOF without closing brace");
        return nullptr;
    }
    while (token != "}") {
        if (token == "{") {
            if (!src.ReadToken(&token)) {
                src.Error("zkMapEntity::Parse: unexpected EOF");
                return nullptr;
            }
            // The world's primitives are always absolute.
            if (worldEntity) {
                // Done at each primitive rather than when classname is read, so an "origin" pair
                // that comes after classname has no effect on the world either.
                origin.Zero();
            }
            zkMapPrimitive* primitive = ParsePrimitive(src, token, origin, version);
            // The reader has failed, and returning drops the entity with the primitives it already
            // owns.
            if (primitive == nullptr) {
                return nullptr;
            }
            entity->AddPrimitive(primitive);
        } else {
            zkStr key = token.text;
            // On a later line the value is empty and that token stays unread;
            // at the end of the text the token (and so the value) stays the key.
            src.ReadTokenOnLine(&token);
            zkStr value = token.text;
            key.TrimTrailingWhitespace();
            value.TrimTrailingWhitespace();
            entity->epairs.Set(key, value);
            // The pair is also kept in epairs. A new origin applies to the primitives that follow
            // it; those already read keep the one they were given.
            if (zkStr::CompareNoCase(key, "origin") == 0) {
                origin = ParseOrigin(value);
            } else if (zkStr::CompareNoCase(key, "classname") == 0 && zkStr::CompareNoCase(value, "worldspawn") == 0) {
                worldEntity = true;
            }
        }
        if (!src.ReadToken(&token)) {
            src.Error("zkMapEntity::Parse: EOF without closing brace");
            return nullptr;
        }
    }
    return entity.release();
}

uint32_t zkMapEntity::GeometryChecksum() const {
    const uint32_t modelHash = ChecksumStringHash(epairs.GetString("model"));
    uint32_t checksum = 0;
    for (int n = 0; n < primitives.Num(); n++) {
        const zkMapPrimitive* primitive = primitives[n];
        if (primitive->GetType() == MAP_PRIMITIVE_BRUSH) {
            // The model hash is mixed in once per primitive, so an entity without primitives gives
            // 0 whatever its model. The type test must come before the cast, which is unchecked.
            checksum ^= static_cast<const zkMapBrush*>(primitive)->GeometryChecksum() ^ modelHash;
        } else if (primitive->GetType() == MAP_PRIMITIVE_PATCH) {
            checksum ^= static_cast<const zkMapPatch*>(primitive)->GeometryChecksum() ^ modelHash;
        }
    }
    return checksum;
}
