// Writing a map back as version 3 text. Numbers go through
// WriteFloatString, whose bare "%f" is "%1.10f" without trailing zeros (and
// without a trailing point), so written maps keep ten decimals.
//
// Texts are written outside the formatting buffer of WriteFloatString: a key,
// value or material longer than that buffer would otherwise lose its closing
// quote. A pair that the reader could not read back (a double quote or a line
// break inside it, or a key that the reader takes for structure) is left out
// with a warning instead of making the whole file unreadable. A material
// holding a double quote was read from a single-quoted token and is written
// back as one.
//
// Numbers that are not finite cannot be read back either: a primitive
// holding one is left out with a warning. Whole numbers too large for 32 bits
// keep their point, or the reader would take them for wrapping integers.
//
// The reader makes patch control points relative to the entity origin,
// except in the world, whose primitives are always absolute; the writer adds
// back exactly what the reader took away.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "baselib/math/Math.h"
#include "baselib/file/File.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/mapfile/MapFileHelpers.h"
#include "framework/FileSystem.h"

using namespace zkMapFileHelpers;

namespace {

// Keys the readers take for structure: an entity's "{" opens a primitive and
// its "}" ends the entity; a brush's "(" opens a side and its "}" ends the brush.
constexpr const char* ENTITY_STRUCTURE_KEYS[] = {"{", "}", nullptr};
constexpr const char* BRUSH_STRUCTURE_KEYS[] = {"(", "}", nullptr};

void WriteText(zkFile* file, const char* text) {
    file->Write(text, static_cast<int>(std::strlen(text)));
}

void WriteQuoted(zkFile* file, const char* text, const char* quote = "\"") {
    WriteText(file, quote);
    WriteText(file, text);
    WriteText(file, quote);
}

bool IsStructureKey(const char* key, const char* const* structureKeys) {
    for (const char* const* structure = structureKeys; *structure != nullptr; structure++) {
        if (std::strcmp(key, *structure) == 0) {
            return true;
        }
    }
    return false;
}

// Writes every pair the reader gets back as indent "key" "value", one per line.
void WritePairs(zkFile* file, const zkDict& pairs, const char* indent, const char* const* structureKeys) {
    for (int n = 0; n < pairs.GetNumPairs(); n++) {
        const zkDictPair* pair = pairs.GetPair(n);
        if (!zkLexer::FitsQuotes(pair->GetKey(), '"') || !zkLexer::FitsQuotes(pair->GetValue(), '"') ||
            IsStructureKey(pair->GetKey(), structureKeys)) {
            zkLib::Warning("zkMapFile::Write: left out the pair \"%s\", which could not be read back", pair->GetKey());
            continue;
        }
        WriteText(file, indent);
        WriteQuoted(file, pair->GetKey());
        WriteText(file, " ");
        WriteQuoted(file, pair->GetValue());
        WriteText(file, "\n");
    }
}

// A material is one token: double-quoted, or single-quoted when it holds a
// double quote. One that fits neither (only code can make it) is left out.
void WriteMaterial(zkFile* file, const char* material) {
    if (zkLexer::FitsQuotes(material, '"')) {
        WriteQuoted(file, material);
    } else if (zkLexer::FitsQuotes(material, '\'')) {
        WriteQuoted(file, material, "'");
    } else {
        zkLib::Warning("zkMapFile::Write: left out the material \"%s\", which could not be read back", material);
        WriteQuoted(file, "");
    }
}

// The reader takes numbers only: "inf" and "nan" would end it. A primitive
// holding such a value (read from an out-of-range number, or computed from
// one) is left out instead of making the whole file unreadable.
void WarnNotFinite(int primitiveNumber) {
    zkLib::Warning("zkMapFile::Write: left out primitive %d, whose numbers could not be read back", primitiveNumber);
}

// The reader takes a number without a point for an integer, whose value
// wraps at 32 bits, and WriteFloatString drops the point of a whole number.
// Whole numbers from this magnitude on (every float is whole there) keep
// their point, so they are read as the floats they are.
constexpr float FIRST_WRAPPING_WHOLE_NUMBER = 4294967296.0f;
// Room for the longest "%1.1f" of a float: a sign, 39 digits, ".0" and the NUL.
constexpr int WHOLE_NUMBER_TEXT_SIZE = 48;

// Writes each value after a space.
void WriteNumbers(zkFile* file, std::initializer_list<float> values) {
    for (const float value : values) {
        if (std::fabs(value) < FIRST_WRAPPING_WHOLE_NUMBER) {
            file->WriteFloatString(" %f", value);
            continue;
        }
        char text[WHOLE_NUMBER_TEXT_SIZE];
        std::snprintf(text, sizeof(text), " %1.1f", static_cast<double>(value));
        WriteText(file, text);
    }
}

// The point a patch writes for a control point.
zkVec3 WrittenPoint(const zkVec3& origin, const zkDrawVert& vertex) {
    return zkVec3(origin.x + vertex.xyz.x, origin.y + vertex.xyz.y, origin.z + vertex.xyz.z);
}

// The origin the reader subtracted from the entity's patches.
zkVec3 PatchOrigin(const zkDict& epairs) {
    zkVec3 origin(0.0f, 0.0f, 0.0f);
    if (zkStr::CompareNoCase(epairs.GetString("classname"), "worldspawn") != 0) {
        epairs.GetVector("origin", "0 0 0", origin);
    }
    return origin;
}

// Closes the file however the write ends.
struct FileCloser {
    void operator()(zkFile* file) const { zkLib::fileSystem->CloseFile(file); }
};

}  // namespace

bool zkMapFile::Write(const char* fileName, const char* extension, bool fromBasePath, bool exportOnly) {
    // The map's own name has lost its extension already: a dot left in it
    // ("test.v2") belongs to the name, and cutting there would write over
    // another map.
    const zkStr path = name == fileName ? WithExtensionAdded(name, extension) : WithFileExtension(fileName, extension);
    zkLib::Printf("writing %s...\n", path.c_str());

    const std::unique_ptr<zkFile, FileCloser> file(fromBasePath ? zkLib::fileSystem->OpenFileWrite(path, "fs_savepath")
                                                                : zkLib::fileSystem->OpenExplicitFileWrite(path));
    if (file == nullptr) {
        zkLib::Warning("Couldn't open %s\n", path.c_str());
        return false;
    }

    file->WriteFloatString("Version %d\n", CURRENT_MAP_VERSION);
    bool funcGroupWritten = false;
    for (int n = 0; n < entities.Num(); n++) {
        const zkMapEntity* entity = entities[n];
        if (exportOnly) {
            // The entity keeps its number in the whole list.
            if (entity->epairs.GetInt("export") != 0) {
                entity->Write(file.get(), n);
            }
            continue;
        }
        entity->Write(file.get(), n);
        if (zkStr::CompareNoCase(entity->epairs.GetString("classname"), "func_group") == 0) {
            funcGroupWritten = true;
        }
    }
    if (funcGroupsLoaded && !funcGroupWritten && DeveloperMode()) {
        zkLib::Warning("^5Did not find any ^2func_groups^0 during save, but there were ^2func_groups^0 found during "
                       "loading.  Was this intended?\n");
    }
    return true;
}

bool zkMapEntity::Write(zkFile* file, int entityNumber) const {
    file->WriteFloatString("// entity %d\n{\n", entityNumber);
    WritePairs(file, epairs, "", ENTITY_STRUCTURE_KEYS);

    // Primitives are numbered as they stand in the written text: one left
    // out takes no number, so the text read back writes again the same.
    const zkVec3 origin = PatchOrigin(epairs);
    int written = 0;
    for (int n = 0; n < primitives.Num(); n++) {
        const zkMapPrimitive* primitive = primitives[n];
        if (primitive->GetType() == MAP_PRIMITIVE_BRUSH) {
            written += static_cast<const zkMapBrush*>(primitive)->Write(file, written, origin) ? 1 : 0;
        } else if (primitive->GetType() == MAP_PRIMITIVE_PATCH) {
            written += static_cast<const zkMapPatch*>(primitive)->Write(file, written, origin) ? 1 : 0;
        }
    }
    file->WriteFloatString("}\n");
    return true;
}

bool zkMapBrush::Write(zkFile* file, int primitiveNumber, const zkVec3& origin) const {
    // Planes are stored relative to the entity origin and written so.
    static_cast<void>(origin);
    for (int n = 0; n < sides.Num(); n++) {
        const zkMapBrushSide& side = *sides[n];
        const zkVec3* m = side.textureMatrix;
        if (!AllFinite({side.plane.a, side.plane.b, side.plane.c, side.plane.d, m[0].x, m[0].y, m[0].z, m[1].x, m[1].y,
                        m[1].z})) {
            WarnNotFinite(primitiveNumber);
            return false;
        }
    }
    file->WriteFloatString("// primitive %d\n{\n brushDef3\n {\n", primitiveNumber);
    WritePairs(file, epairs, "  ", BRUSH_STRUCTURE_KEYS);
    for (int n = 0; n < sides.Num(); n++) {
        const zkMapBrushSide& side = *sides[n];
        WriteText(file, "  (");
        WriteNumbers(file, {side.plane.a, side.plane.b, side.plane.c, side.plane.d});
        const zkVec3* m = side.textureMatrix;
        WriteText(file, " ) ( (");
        WriteNumbers(file, {m[0].x, m[0].y, m[0].z});
        WriteText(file, " ) (");
        WriteNumbers(file, {m[1].x, m[1].y, m[1].z});
        WriteText(file, " ) ) ");
        WriteMaterial(file, side.material);
        WriteText(file, "\n");
    }
    file->WriteFloatString(" }\n}\n");
    return true;
}

bool zkMapPatch::Write(zkFile* file, int primitiveNumber, const zkVec3& origin) const {
    for (int n = 0; n < width * height; n++) {
        const zkVec3 point = WrittenPoint(origin, vertices[n]);
        if (!AllFinite({point.x, point.y, point.z, vertices[n].st.x, vertices[n].st.y})) {
            WarnNotFinite(primitiveNumber);
            return false;
        }
    }
    if (explicitlySubdivided) {
        file->WriteFloatString("// primitive %d\n{\n patchDef3\n {\n  ", primitiveNumber);
        WriteMaterial(file, material);
        file->WriteFloatString("\n  ( %d %d %d %d 0 0 0 )\n", width, height, horizontalSubdivisions,
                               verticalSubdivisions);
    } else {
        file->WriteFloatString("// primitive %d\n{\n patchDef2\n {\n  ", primitiveNumber);
        WriteMaterial(file, material);
        file->WriteFloatString("\n  ( %d %d 0 0 0 )\n", width, height);
    }
    file->WriteFloatString("  (\n");
    for (int column = 0; column < width; column++) {
        file->WriteFloatString("   ( ");
        for (int row = 0; row < height; row++) {
            // The reader made the control points relative to the origin.
            const zkDrawVert& vertex = vertices[column + row * width];
            const zkVec3 point = WrittenPoint(origin, vertex);
            WriteText(file, " (");
            WriteNumbers(file, {point.x, point.y, point.z, vertex.st.x, vertex.st.y});
            WriteText(file, " )");
        }
        file->WriteFloatString(" )\n");
    }
    file->WriteFloatString("  )\n }\n}\n");
    return true;
}
