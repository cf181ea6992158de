/*
 * Supplies the hashing, plane, file name, header and clean-up steps of map handling as free
 * functions without state of their own. Those that take a lexer advance the caller's position in
 * the text, so their place in the read order matters.
 */
#include "baselib/mapfile/MapFileHelpers.h"

#include <cmath>

#include "baselib/mapfile/MapEntity.h"
#include "baselib/parse/LexerBinary.h"
#include "framework/CVarSystem.h"

namespace zkMapFileHelpers {

// For "ab" the terms are 0x61 << 0 = 0x61 and 0x62 << 1 = 0xC4, which gives 0xA5. The unsigned
// char cast keeps bytes above 127 from being sign-extended into the upper bits.
uint32_t ChecksumStringHash(const char* text) {
    uint32_t hash = 0;
    for (uint32_t i = 0; text[i] != '\0'; i++) {
        hash ^= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (i % 4);
    }
    return hash;
}

// The middle point p1 is the corner both edges start from, so the point order decides which way
// the normal faces. Points (1,0,8), (0,0,8), (0,1,8) give the normal (0,0,1) and d = -8.
zkPlane PlaneFromPoints(const zkVec3& p0, const zkVec3& p1, const zkVec3& p2) {
    zkVec3 n = (p0 - p1).Cross(p2 - p1);
    const float lengthSqr = n.x * n.x + n.y * n.y + n.z * n.z;
    if (lengthSqr != 0.0f) {
        const float scale = 1.0f / std::sqrt(lengthSqr);
        n.x *= scale;
        n.y *= scale;
        n.z *= scale;
    }
    // Snapped with exact comparisons, so axial planes stay exactly axial.
    if (n.x == 0.0f && n.y == 0.0f) {
        n.z = n.z > 0.0f ? 1.0f : -1.0f;
    } else if (n.x == 0.0f && n.z == 0.0f) {
        n.y = n.y > 0.0f ? 1.0f : -1.0f;
    } else if (n.y == 0.0f && n.z == 0.0f) {
        n.x = n.x > 0.0f ? 1.0f : -1.0f;
    } else if (std::fabs(n.x) == 1.0f) {
        n.y = n.z = 0.0f;
    } else if (std::fabs(n.y) == 1.0f) {
        n.x = n.z = 0.0f;
    } else if (std::fabs(n.z) == 1.0f) {
        n.x = n.y = 0.0f;
    }
    // Computed after snapping, so the distance matches the final normal and the plane still passes
    // through p1.
    const float d = lengthSqr != 0.0f ? -(p1 * n) : 0.0f;
    return zkPlane(n, d);
}

// Cuts at the last dot only: "maps/test.v2.map" becomes "maps/test.v2", and a second call would
// shorten it to "maps/test".
zkStr WithoutFileExtension(const char* path) {
    const zkStr whole = path;
    for (int i = whole.Length() - 1; i >= 0; i--) {
        if (whole[i] == '.') {
            return whole.Left(i);
        }
        if (whole[i] == '/' || whole[i] == '\\') {
            break;
        }
    }
    return whole;
}

zkStr WithExtensionAdded(const char* path, const char* extension) {
    zkStr result = path;
    if (extension[0] != '.') {
        result += '.';
    }
    result += extension;
    return result;
}

zkStr WithFileExtension(const char* path, const char* extension) {
    return WithExtensionAdded(WithoutFileExtension(path), extension);
}

void SkipSideFlags(Lexer& src) {
    zkToken token;
    for (int n = 0; n < MAX_SIDE_FLAG_TOKENS; n++) {
        if (!src.ReadTokenOnLine(&token)) {
            break;
        }
    }
}

void ReadVersionHeader(Lexer& src, int& version) {
    if (!src.CheckTokenString("Version")) {
        return;
    }
    zkToken token;
    if (src.ReadTokenOnLine(&token) && token.type == TokenType_Number) {
        version = token.GetIntValue();
    } else {
        version = 0;
    }
}

void DeleteEntities(zkList<zkMapEntity*>& list) {
    // Walks backwards so that a removal never shifts an entry still to be visited.
    for (int n = list.Num() - 1; n >= 0; n--) {
        delete list[n];
        list.RemoveIndex(n);
    }
}

bool DeveloperMode() {
    return zkLib::cvarSystem != nullptr && zkLib::cvarSystem->GetBool("developer");
}

}  // namespace zkMapFileHelpers
