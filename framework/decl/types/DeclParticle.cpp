// Particle decls: stages, their keywords, parm values, number lists and the
// decl's bounds.

#include "framework/decl/types/DeclParticle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "baselib/core/TimeUnits.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/decl/DeclTable.h"
#include "framework/decl/types/DeclParseHelpers.h"

namespace {

// Turns a particle decl's text into heap-allocated stages and derives one box around them. Parse
// passes each inner brace block to ParseStage, which starts from the stage's defaults, lets
// ParseStageKeyword store the values and then clamps the risky ones. The decl's box is computed
// after the last stage, since it merges the stages' own boxes. The decl owns its stages and
// deletes them in FreeData.
constexpr int KIND_VALUES = 4;
constexpr int PATH_VALUES = 8;
constexpr int IGNORED_BOUNDS_NUMBERS = 6;
constexpr float MIN_DECL_VOLUME = 0.1f;
constexpr float FALLBACK_HALF_SIZE = 8.0f;

// A name's position in its list is the number stored in the stage, so the order must match the prt
// enums in the header: "sphere" is at index 2, which is PDIST_SPHERE. The counts in
// ParseStageKeyword's table must match the list lengths too.
const char* const DISTRIBUTIONS[] = {"rect", "cylinder", "sphere"};
const char* const DIRECTIONS[] = {"cone", "outward"};
const char* const ORIENTATIONS[] = {"view", "aimed", "x", "y", "z"};
const char* const PATHS[] = {"standard", "helix", "flies", "spherical"};

int KindOf(const zkToken& token, const char* const* names, int count) {
    for (int i = 0; i < count; i++) {
        if (DeclIsWord(token, names[i])) {
            return i;
        }
    }
    return -1;
}

// A finite value within [low, high]; anything else becomes the fallback.
float ClampFinite(float value, float low, float high, float fallback) {
    // The finite test has to come first, because std::clamp hands a NaN back unchanged.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// An infinite value also falls to the low end, so an infinite lifetime becomes 0 and not the
// maximum.
float ClampFinite(float value, float low, float high) {
    return ClampFinite(value, low, high, low);
}

}  // namespace

zkDecl* AllocParticle() {
    return new zkDeclParticle;
}

const char* zkDeclParticle::DefaultDefinition() const {
    return "{\n\t{\n\t\tmaterial\t_default\n\t\tcount\t20\n\t\ttime\t\t1.0\n\t}\n}";
}

// The list holds plain pointers, so the stages are deleted before the list is emptied. The
// destructor calls this as well, and a second call finds an empty list and does nothing.
void zkDeclParticle::FreeData() {
    for (int i = 0; i < stages.Num(); i++) {
        delete stages[i];
    }
    stages.Clear();
}

// Stages are appended to those already in the list, so FreeData must have run before a decl is
// parsed again.
bool zkDeclParticle::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    DeclBeginParse(lexer, *this, text, length);
    depthHack = 0.0f;

    zkToken token;
    while (lexer.ReadToken(&token) && !DeclIsWord(token, "}")) {
        if (token == "{") {
            // ParseStage returns a stage even after an error, and appending it at once gives the
            // decl ownership.
            stages.Append(ParseStage(lexer));
        } else if (DeclIsWord(token, "depthHack")) {
            depthHack = lexer.ParseFloat();
        } else if (DeclIsWord(token, "bounds")) {
            // The six numbers are read only to move past them, because ComputeBounds works the box
            // out from the stages.
            for (int i = 0; i < IGNORED_BOUNDS_NUMBERS; i++) {
                lexer.ParseFloat();
            }
        } else {
            lexer.Warning("bad token %s", token.text.c_str());
            MakeDefault();
            return false;
        }
    }
    ComputeBounds();
    return true;
}

void zkDeclParticle::ComputeBounds() {
    bounds.Clear();
    for (int i = 0; i < stages.Num(); i++) {
        ComputeStageBounds(*stages[i]);
        // A cleared box has its minimum above its maximum, so adding its corners would stretch the
        // decl's box enormously.
        if (!stages[i]->bounds.IsCleared()) {
            bounds.AddPoint(stages[i]->bounds.min);
            bounds.AddPoint(stages[i]->bounds.max);
        }
    }
    const zkVec3 extent = bounds.max - bounds.min;
    // Each side is tested by itself because two negative extents would multiply to a positive
    // volume.
    const bool proper = extent.x > 0.0f && extent.y > 0.0f && extent.z > 0.0f;
    // Flat, empty and tiny boxes are replaced by a cube from -8 to 8 on each axis. A box 0.4 wide
    // on every side has a volume of 0.064, below the 0.1 limit, so it is replaced.
    if (!proper || extent.x * extent.y * extent.z <= MIN_DECL_VOLUME) {
        bounds = zkBounds(zkVec3(-FALLBACK_HALF_SIZE, -FALLBACK_HALF_SIZE, -FALLBACK_HALF_SIZE),
                          zkVec3(FALLBACK_HALF_SIZE, FALLBACK_HALF_SIZE, FALLBACK_HALF_SIZE));
    }
}

zkParticleStage* zkDeclParticle::ParseStage(zkLexer& lexer) {
    zkParticleStage* stage = new zkParticleStage;
    // Set before the keywords are read, so a stage that names no material still has one.
    stage->material = declManager->FindMaterial("_default", true);
    zkToken token;
    // An error raised by a keyword or its values ends the loop before another token is read.
    while (!lexer.HadError() && lexer.ReadToken(&token) && !DeclIsWord(token, "}")) {
        if (!ParseStageKeyword(lexer, token, *stage)) {
            lexer.Error("unknown token %s\n", token.text.c_str());
        }
    }
    // Clamping waits until the block is read, so it also covers defaults and a stage cut short by
    // an error. A count of 10000 becomes 4096 and -5 becomes 0.
    stage->count = std::clamp(stage->count, 0, zkParticleStage::MAX_COUNT);
    stage->time = ClampFinite(stage->time, 0.0f, zkParticleStage::MAX_TIME_SECONDS);
    stage->deadTime = ClampFinite(stage->deadTime, 0.0f, zkParticleStage::MAX_TIME_SECONDS);
    // The low end here is -600 seconds, so a value that is not finite falls back to 0 instead.
    // Bunching falls back to 1, its default, for the same reason.
    stage->timeOffset = ClampFinite(stage->timeOffset, -zkParticleStage::MAX_TIME_SECONDS,
                                    zkParticleStage::MAX_TIME_SECONDS, 0.0f);
    stage->bunching =
        ClampFinite(stage->bunching, -zkParticleStage::MAX_BUNCHING, zkParticleStage::MAX_BUNCHING, 1.0f);
    // Uses the clamped times, so it must follow the clamps. A time of 1.5 and a dead time of 0.5
    // give 2000, and the largest sum, 1200 seconds, gives 1200000, well within an int.
    stage->cycleMs = static_cast<int>((stage->time + stage->deadTime) * MS_PER_SECOND);
    return stage;
}

// False for a word that is no stage keyword.
bool zkDeclParticle::ParseStageKeyword(zkLexer& lexer, const zkToken& token, zkParticleStage& stage) {
    // The tables are rebuilt on each call because they point at the fields of the stage passed in.
    // A new plain float keyword needs just another row here.
    const struct {
        const char* keyword;
        float* field;
    } floats[] = {
        {"time", &stage.time},           {"cycles", &stage.cycles},         {"timeOffset", &stage.timeOffset},
        {"deadTime", &stage.deadTime},   {"bunching", &stage.bunching},     {"angle", &stage.angle},
        {"fadeIn", &stage.fadeIn},       {"fadeOut", &stage.fadeOut},       {"fadeIndex", &stage.fadeIndex},
        {"animationRate", &stage.animationRate}, {"boundsExpansion", &stage.boundsExpansion},
    };
    for (const auto& entry : floats) {
        if (DeclIsWord(token, entry.keyword)) {
            *entry.field = lexer.ParseFloat();
            return true;
        }
    }
    const struct {
        const char* keyword;
        zkParticleParm* parm;
    } parms[] = {{"speed", &stage.speed}, {"rotation", &stage.rotation}, {"size", &stage.size},
                 {"aspect", &stage.aspect}};
    for (const auto& entry : parms) {
        if (DeclIsWord(token, entry.keyword)) {
            ParseParmValue(lexer, *entry.parm);
            return true;
        }
    }
    // Each row ties a keyword to its allowed names, the field for the chosen index and the array
    // for the numbers that follow. For example, "distribution sphere 4 5 6" stores 2 and the
    // values 4, 5, 6 and 0.
    const struct {
        const char* keyword;
        const char* const* names;
        int nameCount;
        const char* error;
        int* kind;
        float* values;
        int valueCount;
    } kinds[] = {
        {"distribution", DISTRIBUTIONS, 3, "bad distribution type: %s\n", &stage.distribution,
         stage.distributionValues, KIND_VALUES},
        {"direction", DIRECTIONS, 2, "bad direction type: %s\n", &stage.direction, stage.directionValues,
         KIND_VALUES},
        {"orientation", ORIENTATIONS, 5, "bad orientation type: %s\n", &stage.orientation,
         stage.orientationValues, KIND_VALUES},
        {"customPath", PATHS, 4, "bad path type: %s\n", &stage.customPath, stage.customPathValues, PATH_VALUES},
    };
    for (const auto& entry : kinds) {
        if (DeclIsWord(token, entry.keyword)) {
            zkToken name;
            lexer.ReadToken(&name);
            const int kind = KindOf(name, entry.names, entry.nameCount);
            if (kind < 0) {
                // The stage keeps its previous kind, and the numbers after the bad name are still
                // read.
                lexer.Error(entry.error, name.text.c_str());
            } else {
                *entry.kind = kind;
            }
            ParseNumberList(lexer, entry.values, entry.valueCount);
            return true;
        }
    }
    if (DeclIsWord(token, "material")) {
        stage.material = declManager->FindMaterial(DeclReadValue(lexer).c_str(), true);
    } else if (DeclIsWord(token, "count")) {
        stage.count = lexer.ParseInt();
    } else if (DeclIsWord(token, "randomDistribution")) {
        stage.randomDistribution = lexer.ParseBool();
    } else if (DeclIsWord(token, "entityColor")) {
        stage.entityColor = lexer.ParseBool();
    } else if (DeclIsWord(token, "color") || DeclIsWord(token, "fadeColor")) {
        // Both keywords take four numbers, and the word is compared again to pick the target.
        zkVec4& target = DeclIsWord(token, "color") ? stage.color : stage.fadeColor;
        target.x = lexer.ParseFloat();
        target.y = lexer.ParseFloat();
        target.z = lexer.ParseFloat();
        target.w = lexer.ParseFloat();
    } else if (DeclIsWord(token, "offset")) {
        stage.offset.x = lexer.ParseFloat();
        stage.offset.y = lexer.ParseFloat();
        stage.offset.z = lexer.ParseFloat();
    } else if (DeclIsWord(token, "animationFrames")) {
        stage.animationFrames = lexer.ParseInt();
    } else if (DeclIsWord(token, "gravity")) {
        // The word "world" is optional. In "gravity 1.5" the token read here is the number itself,
        // so it is put back for ParseFloat.
        zkToken world;
        if (lexer.ReadToken(&world)) {
            if (DeclIsWord(world, "world")) {
                stage.gravityInWorld = true;
            } else {
                lexer.UnreadToken(&world);
            }
        }
        stage.gravity = lexer.ParseFloat();
    } else if (DeclIsWord(token, "lowSkippable")) {
        // The number has no effect but must be consumed, or the next pass would take it for a
        // keyword.
        lexer.ParseInt();
    } else if (DeclIsWord(token, "softeningRadius")) {
        common->Warning("Particle %s from %s has stage with \"softeningRadius\" attribute, which is currently "
                        "ignored (we soften all suitable particles)\n",
                        GetName(), GetSourceFile());
        lexer.ParseFloat();
    } else {
        // Makes ParseStage report the word as unknown. Bad values after a known keyword raise
        // their own lexer error and still return true.
        return false;
    }
    return true;
}

void zkDeclParticle::ParseNumberList(zkLexer& lexer, float* values, int count) {
    // Clearing first means that values left out become 0 and not the stage's defaults:
    // "distribution rect 4" gives 4, 0, 0, 0, although the defaults are 8, 8, 8, 0.
    for (int i = 0; i < count; i++) {
        values[i] = 0.0f;
    }
    zkToken token;
    // The list has no closing mark, so the end of the line ends it, and it must not continue on
    // the next line.
    for (int i = 0; lexer.ReadTokenOnLine(&token); i++) {
        // Tested before the store, so a surplus number never writes past the array.
        if (i >= count) {
            lexer.Error("too many parms on line");
            return;
        }
        // The lexer has already removed the quotes of a quoted number.
        values[i] = static_cast<float>(std::atof(token.text.c_str()));
    }
}

// Accepts a table name, a single number or "a to b", where a number may be followed by "with" and
// another number that is dropped. The parm is reset first, so the stage's default range does not
// survive: "size 4 to 10" starts at 4 and ends at 10.
void zkDeclParticle::ParseParmValue(zkLexer& lexer, zkParticleParm& parm) {
    parm = zkParticleParm();
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        lexer.Error("not enough parameters");
        return;
    }
    bool negative = false;
    // The minus sign can arrive as a token of its own, so it is remembered and applied to the
    // number after it.
    if (token == "-") {
        negative = true;
        if (!lexer.ReadToken(&token)) {
            lexer.Error("missing parameter after '-'");
            return;
        }
    }
    if (!zkStr::IsNumeric(token.text.c_str())) {
        // A word that is not numeric names a table, and both linear values stay 0.
        parm.table = static_cast<const zkDeclTable*>(declManager->FindType(DECL_TABLE, token.text.c_str(), false));
        return;
    }
    const float value = static_cast<float>(std::atof(token.text.c_str()));
    // Setting both ends makes a lone number constant over the particle's life; "to" later replaces
    // only the end.
    parm.startValue = parm.endValue = negative ? -value : value;
    if (!lexer.ReadToken(&token)) {
        return;
    }
    if (DeclIsWord(token, "to")) {
        ParseParmSecondValue(lexer, parm);
    } else if (DeclIsWord(token, "with")) {
        lexer.ParseFloat();
    } else {
        // The token belongs to whatever follows the parm, such as the next keyword or the stage's
        // closing brace.
        lexer.UnreadToken(&token);
    }
}

// Runs after "to" has been consumed, with both ends already holding the first value. If the second
// number is missing, the parm therefore stays constant.
void zkDeclParticle::ParseParmSecondValue(zkLexer& lexer, zkParticleParm& parm) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        lexer.Error("missing second parameter");
        return;
    }
    bool negative = false;
    if (token == "-") {
        negative = true;
        if (!lexer.ReadToken(&token)) {
            lexer.Error("missing second parameter after '-'");
            return;
        }
    }
    const float value = static_cast<float>(std::atof(token.text.c_str()));
    parm.endValue = negative ? -value : value;
    if (!lexer.ReadToken(&token)) {
        return;
    }
    if (DeclIsWord(token, "with")) {
        lexer.ParseFloat();
    } else {
        lexer.UnreadToken(&token);
    }
}
