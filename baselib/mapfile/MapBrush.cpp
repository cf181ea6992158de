/*
 * Reads brushes from map text into sides that hold a plane and a two-row texture matrix, then
 * projects, checksums and moves those sides. Parse handles bodies whose sides are planes or three
 * points, and ParseZ5 handles the oldest form. Both build the brush in a unique_ptr, so a failed
 * read frees it together with the sides added so far. ComputeTextureVectors and ShiftOrigin both
 * rely on ComputeTextureAxes, so a change to the axes alters the projection and the refit of moved
 * textures alike.
 */
#include "baselib/mapfile/MapBrush.h"

#include <cmath>
#include <memory>

#include "baselib/mapfile/MapFile.h"
#include "baselib/mapfile/MapFileHelpers.h"
#include "baselib/parse/LexerBinary.h"
#include "framework/DeclManager.h"

using namespace zkMapFileHelpers;

namespace {

constexpr int BRUSH_SIDES_CAPACITY = 8;
constexpr int BRUSH_SIDES_GRANULARITY = 4;

// Normal components below this magnitude count as 0 for the texture axes.
constexpr float TEXTURE_AXIS_EPSILON = 1e-6f;

// The fixed texture matrix of the oldest brush form: 1/32 texel per unit.
constexpr float Z5_TEXTURE_SCALE = 0.03125f;

// Reads the three points of a side and makes them relative to origin.
bool ParseThreePoints(Lexer& src, const zkVec3& origin, zkVec3 points[3]) {
    // The text gives absolute positions, while planes are kept relative to the entity: with origin
    // (16, 0, 0) the point (80, 0, 0) becomes (64, 0, 0).
    for (int n = 0; n < 3; n++) {
        if (!src.Parse1DMatrix(3, points[n].ToFloatPtr())) {
            return false;
        }
        points[n] -= origin;
    }
    return true;
}

bool ParseTextureMatrix(Lexer& src, zkMapBrushSide& side) {
    float matrix[6];
    if (!src.Parse2DMatrix(2, 3, matrix)) {
        return false;
    }
    side.textureMatrix[0].Set(matrix[0], matrix[1], matrix[2]);
    side.textureMatrix[1].Set(matrix[3], matrix[4], matrix[5]);
    return true;
}

// Reads the brush key/value pairs in front of a side, up to its "(". False
// when the lexer's error returns.
bool ParseBrushPairs(Lexer& src, zkToken& token, zkDict& pairs) {
    // The caller has already read the first token. On success token holds the "(" and is not put
    // back here. Pairs must stand in front of a side: after the last side, a pair is followed by
    // "}", which is not a string, so the read fails.
    while (token != "(") {
        if (token.type != TokenType_String) {
            src.Error("zkMapBrush::Parse: unexpected %s, expected ( or epair key string", token.text.c_str());
            return false;
        }
        // A copy, because the next read overwrites token with the value.
        const zkStr key = token.text;
        if (!src.ReadTokenOnLine(&token) || token.type != TokenType_String) {
            src.Error("zkMapBrush::Parse: expected epair value string not found");
            return false;
        }
        pairs.Set(key, token.text);
        if (!src.ReadToken(&token)) {
            src.Error("zkMapBrush::Parse: unexpected EOF");
            return false;
        }
    }
    return true;
}

// Reads one side of the plane or point form, from its first "(" on.
std::unique_ptr<zkMapBrushSide> ParseSide(Lexer& src, const zkVec3& origin, bool planeEquations, int version) {
    auto side = std::make_unique<zkMapBrushSide>();
    // A plane equation is stored as written, with no origin subtracted. Points are absolute and
    // have to be shifted before the plane is computed from them.
    if (planeEquations) {
        if (!src.Parse1DMatrix(4, side->plane.ToFloatPtr())) {
            return nullptr;
        }
    } else {
        zkVec3 points[3];
        if (!ParseThreePoints(src, origin, points)) {
            return nullptr;
        }
        side->plane = PlaneFromPoints(points[0], points[1], points[2]);
    }
    if (!ParseTextureMatrix(src, *side)) {
        return nullptr;
    }
    side->origin = origin;

    zkToken token;
    // The material must stand on the line where the texture matrix ended; a line break between
    // them fails the side.
    if (!src.ReadTokenOnLine(&token)) {
        src.Error("zkMapBrush::Parse: unable to read brush side material");
        return nullptr;
    }
    side->material = version < FIRST_VERSION_WITHOUT_PREFIX ? MATERIAL_PREFIX + token.text : token.text;
    // Only to have the material parsed (or made a default) while the map loads.
    if (zkMapFile::declManager != nullptr) {
        zkMapFile::declManager->FindMaterial(token.text, true);
    }
    if (version < zkMapFile::CURRENT_MAP_VERSION) {
        SkipSideFlags(src);
    }
    return side;
}

}  // namespace

void ComputeTextureAxes(const zkVec3& normal, zkVec3& s, zkVec3& t) {
    zkVec3 n = normal;
    // Near an axis, rounding noise would choose the angle: for (1e-7, -1e-7, 1) rotZ would be -45
    // degrees instead of 0. The assignment also turns -0 into +0, which matters because atan2(0,
    // -0) is pi.
    for (int axis = 0; axis < 3; axis++) {
        if (std::fabs(n[axis]) < TEXTURE_AXIS_EPSILON) {
            n[axis] = 0.0f;
        }
    }
    const float rotY = -std::atan2(n.z, std::sqrt(n.y * n.y + n.x * n.x));
    const float rotZ = std::atan2(n.y, n.x);
    const float sinY = std::sin(rotY);
    const float cosY = std::cos(rotY);
    const float sinZ = std::sin(rotZ);
    const float cosZ = std::cos(rotZ);
    // Normal (1, 0, 0) has both angles 0 and gives s = (0, 1, 0), t = (0, 0, -1). Normal (0, 0, 1)
    // has rotY = -90 degrees and gives s = (0, 1, 0), t = (1, 0, 0) up to rounding.
    s.Set(-sinZ, cosZ, 0.0f);
    t.Set(-sinY * cosZ, -sinY * sinZ, -cosY);
}

zkMapBrushSide::zkMapBrushSide()
    : plane(0.0f, 0.0f, 0.0f, 0.0f),
      textureMatrix{zkVec3(0.0f, 0.0f, 0.0f), zkVec3(0.0f, 0.0f, 0.0f)},
      origin(0.0f, 0.0f, 0.0f) {}

void zkMapBrushSide::ComputeTextureVectors(zkVec4 out[2]) const {
    zkVec3 s, t;
    ComputeTextureAxes(plane.Normal(), s, t);
    for (int k = 0; k < 2; k++) {
        // The first two matrix columns weight the axes and the third is the offset. For normal (1,
        // 0, 0), row (0.5, 0, 0.25) and origin (10, 20, 30), xyz is (0, 0.5, 0) and w is 20 * 0.5
        // + 0.25 = 10.25.
        const zkVec3 xyz = s * textureMatrix[k][0] + t * textureMatrix[k][1];
        out[k].Set(xyz.x, xyz.y, xyz.z, (xyz * origin) + textureMatrix[k][2]);
    }
}

zkMapBrush::zkMapBrush() {
    type = MAP_PRIMITIVE_BRUSH;
    sides.SetGranularity(BRUSH_SIDES_GRANULARITY);
    sides.Resize(BRUSH_SIDES_CAPACITY);
}

zkMapBrush::~zkMapBrush() {
    // The brush owns its sides, so a pointer given to AddSide must not be deleted elsewhere.
    for (int n = 0; n < sides.Num(); n++) {
        delete sides[n];
    }
}

zkMapBrush* zkMapBrush::Parse(Lexer& src, const zkVec3& origin, bool planeEquations, int version) {
    // The brace that opens the primitive and the form word are already consumed; this one opens
    // the inner body, which is why two closing braces follow the sides.
    if (!src.ExpectTokenString("{")) {
        return nullptr;
    }
    auto brush = std::make_unique<zkMapBrush>();
    zkToken token;
    while (true) {
        if (!src.ReadToken(&token)) {
            src.Error("zkMapBrush::Parse: unexpected EOF");
            return nullptr;
        }
        if (token == "}") {
            break;
        }
        if (!ParseBrushPairs(src, token, brush->epairs)) {
            return nullptr;
        }
        // ParseSide reads its first matrix from the "(" on, so the parenthesis that ended the
        // pairs goes back to the lexer.
        src.UnreadToken(&token);
        std::unique_ptr<zkMapBrushSide> side = ParseSide(src, origin, planeEquations, version);
        if (side == nullptr) {
            return nullptr;
        }
        brush->AddSide(side.release());
    }
    // The brace that closes the primitive.
    if (!src.ExpectTokenString("}")) {
        return nullptr;
    }
    return brush.release();
}

zkMapBrush* zkMapBrush::ParseZ5(Lexer& src, const zkVec3& origin) {
    auto brush = std::make_unique<zkMapBrush>();
    // This form has no inner braces: the brace that ends the sides also closes the primitive.
    while (!src.CheckTokenString("}")) {
        auto side = std::make_unique<zkMapBrushSide>();
        zkVec3 points[3];
        if (!ParseThreePoints(src, origin, points)) {
            return nullptr;
        }
        side->plane = PlaneFromPoints(points[0], points[1], points[2]);

        zkToken token;
        if (!src.ReadTokenOnLine(&token)) {
            src.Error("zkMapBrush::ParseZ5: unable to read brush side material");
            return nullptr;
        }
        side->material = MATERIAL_PREFIX + token.text;

        // Texture shift, rotation and scale of the old form: read and ignored.
        src.ParseInt();
        src.ParseInt();
        src.ParseInt();
        src.ParseFloat();
        src.ParseFloat();

        side->textureMatrix[0].Set(Z5_TEXTURE_SCALE, 0.0f, 0.0f);
        side->textureMatrix[1].Set(0.0f, Z5_TEXTURE_SCALE, 0.0f);
        side->origin = origin;
        SkipSideFlags(src);
        brush->AddSide(side.release());
    }
    return brush.release();
}

uint32_t zkMapBrush::GeometryChecksum() const {
    uint32_t checksum = 0;
    // Xor makes the result independent of side order, and two identical sides cancel out. Texture
    // matrices and origins do not enter, so retexturing with the same material keeps the value.
    for (int n = 0; n < sides.Num(); n++) {
        const zkMapBrushSide& side = *sides[n];
        checksum ^= FloatBits(side.plane.a) ^ FloatBits(side.plane.b) ^ FloatBits(side.plane.c) ^
                    FloatBits(side.plane.d) ^ ChecksumStringHash(side.material);
    }
    return checksum;
}

namespace {

// Refits one texture-matrix row (m0, m1, m2) to a move of (s, t) in texture
// space, with the terms of the sample-point solution; in exact arithmetic m0
// and m1 stay and m2 becomes m2 - m0*s - m1*t.
struct TextureShift {
    // A row is treated as a function of (s, t) and sampled at (0, 0), (1, 0) and (0, 1), giving h,
    // l and q. The refit finds the row that takes these values at the samples moved by (s, t).
    float s, t;
    float A, v, B, C, w, D;

    TextureShift(float s, float t) : s(s), t(t) {
        // With s = 2 and t = 3 the terms are A = 3, v = 4, B = 6, C = 9 and w = 8, so D = 12 + 12
        // - 6 - 9 - 8 = 1.
        A = s + 1.0f;
        v = t + 1.0f;
        B = t * s;
        C = A * t;
        w = v * s;
        // The determinant of the three sample points: 1 in exact arithmetic.
        D = ((((v * A) + (B + B)) - B) - C) - w;
    }

    float Column1(float h, float l, float q) const {
        // Reduces to q - h, the old m1. The terms are left uncancelled, and regrouping them can
        // change the rounded result.
        return (((((l * s + h * s) + q * A) - l * s) - A * h) - q * s) / D;
    }
    float Column2(float h, float l, float q) const {
        // Reduces to h - m0*s - m1*t. Row (0.5, 0, 3) with s = 2, t = 3 has h = 3, l = 3.5, q = 3
        // and yields 3 - 1 - 0 = 2.
        return ((((((l * t) * s + q * B) + (A * h) * v) - (t * h) * s) - q * C) - l * w) / D;
    }
    void RefitRow0(zkVec3& row) const {
        const float h = row[2];
        const float l = h + row[0];
        const float q = h + row[1];
        row.Set((((((t * q + t * h) + v * l) - t * q) - l * t) - v * h) / D, Column1(h, l, q), Column2(h, l, q));
    }
    void RefitRow1(zkVec3& row) const {
        const float h = row[2];
        const float l = h + row[0];
        const float q = h + row[1];
        row.Set(((((v * l + (h * t + q * t)) - q * t) - l * t) - h * v) / D, Column1(h, l, q), Column2(h, l, q));
    }
};

}  // namespace

void zkMapBrush::ShiftOrigin(const zkVec3& delta) {
    for (int n = 0; n < sides.Num(); n++) {
        zkMapBrushSide& side = *sides[n];
        const zkVec3 normal = side.plane.Normal();
        // A plane z = 64 is stored as normal (0, 0, 1), d = -64; a delta of (0, 0, 16) makes d =
        // -80, which is z = 80. The normal stays, so the texture axes are the same before and
        // after the move.
        side.plane.d = side.plane.d - ((normal.x * delta.x + normal.y * delta.y) + normal.z * delta.z);

        zkVec3 axisS, axisT;
        ComputeTextureAxes(normal, axisS, axisT);
        const float s = (axisS.y * delta.y + axisS.x * delta.x) + axisS.z * delta.z;
        const float t = (axisT.y * delta.y + axisT.x * delta.x) + axisT.z * delta.z;
        const TextureShift shift(s, t);
        // Rounding can bring the determinant to 0: for s = 1e8 and t = 0, s + 1 rounds back to s
        // and D becomes s - s. Dividing by it would fill the matrix with infinities or NaN, so the
        // matrix is then left unchanged.
        if (shift.D != 0.0f) {
            shift.RefitRow0(side.textureMatrix[0]);
            shift.RefitRow1(side.textureMatrix[1]);
        }
    }
}
