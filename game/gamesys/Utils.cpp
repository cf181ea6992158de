/*
 * Gives game code shared helpers for numbers, text, dictionary keys, random draws, clip queries,
 * gravity lookup and spawning. Most work goes through gameLocal: its clip system answers the
 * contact questions, its spawn calls take a dictionary of string arguments built here, and its
 * generators feed the random helpers, so each draw changes the ones after it. RandomSpreadDir
 * draws through RandomFloat, which in multiplayer steps a seed of its own; the other random
 * helpers use RandomFraction. Clip queries gather candidates by bounds first and then narrow them
 * with an exact shape test where one is needed.
 */
#include "game/gamesys/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "baselib/text/CmdArgs.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/EntityListMarks.h"
#include "game/entity/Entity.h"
#include "game/specific/scenery/DebrisSpawner.h"
#include "game/specific/zones/GravityZones.h"
#include "renderer/RenderWorldRecords.h"
#include "game/specific/projectiles/Projectile.h"
#include "renderer/material/ContentsFlags.h"

namespace {
constexpr float MIN_GRAVITY = 0.001f;
// Floor and range add up to 1, so a fraction of 0 to 1 maps to 0.05 to 1 and the logarithm never
// sees zero.
constexpr float LOG_FLOOR = 0.05f;
constexpr float LOG_RANGE = 0.95f;
constexpr float LOG_ATTENUATION_DB = 3.0f;
constexpr float BEHIND_VIEWER = -1000.0f;
constexpr int DEBUG_ARROW_SIZE = 5;
// Sizes arrays that live on the stack, so raising it costs stack space in both queries that use
// it.
constexpr int MAX_QUERY_MODELS = 4096;
constexpr unsigned int MP_RANDOM_MULTIPLIER = 1103515245u;
constexpr unsigned int MP_RANDOM_INCREMENT = 12345u;
// The divisor is negative, so a positive seed gives a negative number and the other way round.
constexpr double MP_RANDOM_RANGE = -2147483648.0;

// The rest of a key after every leading and trailing copy of the prefix.
zkStr KeySuffix(const char* key, const char* prefix) {
    zkStr suffix = key;
    suffix.TrimLeadingText(prefix);
    suffix.TrimTrailingText(prefix);
    return suffix;
}

// Calls take(pair, suffix) for the pairs the prefix helpers visit.
template <class Take>
void VisitPrefixed(const zkDict& dict, const char* prefix, Take take) {
    for (const zkDictPair* pair = dict.MatchPrefix(prefix); pair != nullptr; pair = dict.MatchPrefix(prefix, pair)) {
        if (pair->GetValue()[0] == '\0') {
            return;
        }
        take(*pair, KeySuffix(pair->GetKey(), prefix));
    }
}

// The search for a point turns away decimals that pass the numeric test: "12" is accepted, "1.5"
// is not.
bool IsWholeNumber(const zkStr& text) {
    return zkStr::IsNumeric(text.c_str()) && zkStr::FindChar(text.c_str(), '.', 0) < 0;
}
}  // namespace

// The limits may be given in falling order: value 2 with min 10 and max 0 gives -8 / -10 = 0.8.
// Equal limits return 0 instead of dividing by zero.
float wqUtils::ClampedFraction(float value, float min, float max) {
    if (min == max) {
        return 0.0f;
    }
    return std::clamp((value - min) / (max - min), 0.0f, 1.0f);
}

float wqUtils::ScaledLogFraction(float value, float min, float max) {
    // Tested here as well as in ClampedFraction: a fraction of 0 would still come out above zero
    // after the floor is added, while equal limits must give exactly 0.
    if (min == max) {
        return 0.0f;
    }
    const float fraction = ClampedFraction(value, min, max);
    return DBToLinear(LinearToDB(LOG_FLOOR + LOG_RANGE * fraction) - LOG_ATTENUATION_DB);
}

// The result carries the sign of gravity and equals sqrt(2 * height * gravity) in size. Height 8
// with gravity 4 gives ratio 4, then 2 * 4 = 8; height -8 with gravity -4 gives -8. Gravity near
// zero returns 0 before it can be divided by.
float wqUtils::VelocityForHeight(float height, float gravity) {
    if (std::fabs(gravity) <= MIN_GRAVITY) {
        return 0.0f;
    }
    // Height and gravity of opposite signs can never meet: no speed does it.
    const float ratio = 2.0f * height / gravity;
    return ratio > 0.0f ? std::sqrt(ratio) * gravity : 0.0f;
}

float wqUtils::AngleFromComponents(float x, float y) {
    if (x == 0.0f && y == 0.0f) {
        return 0.0f;
    }
    const float quarter = 90.0f * zkMath::DEG2RAD;
    const float half = 180.0f * zkMath::DEG2RAD;
    const float threeQuarters = 270.0f * zkMath::DEG2RAD;
    auto atanOf = [](float num, float den) { return static_cast<float>(std::atan(static_cast<double>(num) / den)); };
    if (x >= 0.0f) {
        if (y >= 0.0f) {
            return x > y ? atanOf(y, x) : quarter - atanOf(x, y);
        }
        return x > -y ? -atanOf(-y, x) : threeQuarters + atanOf(x, -y);
    }
    if (y >= 0.0f) {
        return -x > y ? half - atanOf(y, -x) : quarter + atanOf(-x, y);
    }
    return -x > -y ? half + atanOf(y, x) : threeQuarters - atanOf(x, y);
}

// Only the negative wedge below the positive x axis needs the extra turn: (2, -1) goes from about
// -26.6 to 333.4 degrees, and other angles pass through unchanged.
float wqUtils::FullTurnAngleFromComponents(float x, float y) {
    const float angle = AngleFromComponents(x, y);
    return angle < 0.0f ? angle + zkMath::TWO_PI : angle;
}

// Appends without clearing, so the two lists stay parallel only if they had equal lengths on
// entry. The keys are stored whole, prefix included; the suffix serves just for the number test.
// With prefix "item" and numberedOnly set, "item12" is taken and "item1.5" is not.
void wqUtils::GetKeysByPrefix(const zkDict& dict, const char* prefix, zkList<zkStr>& keys, zkList<zkStr>& values,
                              bool numberedOnly) {
    VisitPrefixed(dict, prefix, [&](const zkDictPair& pair, const zkStr& suffix) {
        if (!numberedOnly || IsWholeNumber(suffix)) {
            keys.Append(pair.GetKey());
            values.Append(pair.GetValue());
        }
    });
}

void wqUtils::GetValuesByPrefix(const zkDict& dict, const char* prefix, zkList<zkStr>& values, bool numberedOnly) {
    VisitPrefixed(dict, prefix, [&](const zkDictPair& pair, const zkStr& suffix) {
        if (!numberedOnly || IsWholeNumber(suffix)) {
            values.Append(pair.GetValue());
        }
    });
}

void wqUtils::CopyKeysByPrefix(const zkDict& dict, zkDict& out, const char* prefix) {
    VisitPrefixed(dict, prefix,
                  [&](const zkDictPair& pair, const zkStr& suffix) { out.Set(suffix.c_str(), pair.GetValue()); });
}

void wqUtils::CopyEveryKeyByPrefix(const zkDict& dict, zkDict& out, const char* prefix) {
    const size_t prefixLength = std::strlen(prefix);
    for (const zkDictPair* pair = dict.MatchPrefix(prefix); pair != nullptr; pair = dict.MatchPrefix(prefix, pair)) {
        // Skips exactly one copy of the prefix, unlike KeySuffix: with prefix "a", the key "aab"
        // becomes "ab" here and "b" in CopyKeysByPrefix.
        out.Set(pair->GetKey() + prefixLength, pair->GetValue());
    }
}

void wqUtils::CollectArgs(const zkCmdArgs& args, zkList<zkStr>& out) {
    // Starts at 1 because argument 0 is by custom the command's own name.
    for (int i = 1; i < args.Argc(); i++) {
        out.Append(args.Argv(i));
    }
}

void wqUtils::SplitString(const zkStr& text, zkList<zkStr>& out, char separator) {
    zkStr token;
    const int length = text.Length();
    // The last round reads the terminator at text[length], which is dropped below unless it is
    // itself the separator. Empty pieces between separators are kept, but an empty last piece is
    // not: with a comma, "a,,b" gives "a", "" and "b", while "a," gives just "a".
    for (int p = 0; p <= length; p++) {
        const char c = text[p];
        if (c == '\'') {
            // An unmatched quote takes the rest of the text.
            int close = p + 1;
            while (close < length && text[close] != '\'') {
                close++;
            }
            token = text.Substring(p + 1, close - p - 1);
            out.Append(token);
            token = "";
            // Resumes after the closing quote, so separators inside quotes stay part of the text.
            // For an unmatched quote close equals length, and the loop ends.
            p = close;
        } else if (c == separator) {
            out.Append(token);
            token = "";
        } else if (c != '\0') {
            token += c;
        }
    }
    if (token.Length() > 0) {
        out.Append(token);
    }
}

zkVec3 wqUtils::RandomVector() {
    // The draws are separate statements because C++ leaves the order of evaluating constructor
    // arguments open; this fixes the order as x, y, z. The point lies in a cube, not on a unit
    // sphere, so its length can reach about 1.73.
    const float x = 2.0f * gameLocal.RandomFraction() - 1.0f;
    const float y = 2.0f * gameLocal.RandomFraction() - 1.0f;
    const float z = 2.0f * gameLocal.RandomFraction() - 1.0f;
    return zkVec3(x, y, z);
}

zkVec3 wqUtils::RandomPointInBounds(const zkBounds& bounds) {
    zkVec3 point;
    for (int i = 0; i < 3; i++) {
        point[i] = bounds.min[i] + gameLocal.RandomFraction() * (bounds.max[i] - bounds.min[i]);
    }
    return point;
}

zkVec3 wqUtils::RandomDirection(float minLength, float maxLength) {
    // Roll has no effect on the forward vector, but its draw still advances the generator, so
    // removing it would shift the results of later draws.
    const float roll = gameLocal.RandomFraction() * zkMath::FULL_TURN_DEGREES;
    const float yaw = gameLocal.RandomFraction() * zkMath::FULL_TURN_DEGREES;
    const float pitch = gameLocal.RandomFraction() * zkMath::FULL_TURN_DEGREES;
    const float length = minLength + gameLocal.RandomFraction() * (maxLength - minLength);
    return zkAngles(pitch, yaw, roll).ToForward() * length;
}

float wqUtils::RandomSign() { return gameLocal.RandomFraction() < 0.5f ? -1.0f : 1.0f; }

zkBounds wqUtils::ScaleBounds(const zkBounds& bounds, float scale) {
    // A zero scale would flatten the box and a negative one would swap min and max, so both return
    // the bounds as given.
    if (scale <= 0.0f || scale == 1.0f) {
        return bounds;
    }
    const zkVec3 centre = (bounds.min + bounds.max) * 0.5f;
    return zkBounds((bounds.min - centre) * scale, (bounds.max - centre) * scale);
}

// Returns pixels in x and y and the distance along the view direction in z. Results are not
// clamped to the screen. With width 640 and a horizontal field of 90 degrees, a point 100 ahead
// and 50 to the left lands at x = 320 - 50 * 320 / 1 / 100 = 160.
zkVec3 wqUtils::PointToScreen(const renderViewParms_t& view, const zkVec3& point) {
    zkMat3 inverse = view.viewAxis;
    inverse.InvertSelf();
    // Reads the columns of the inverse. For a pure rotation the inverse is the transpose, so these
    // equal the rows of viewAxis.
    const zkVec3 forward(inverse[0][0], inverse[1][0], inverse[2][0]);
    const zkVec3 left(inverse[0][1], inverse[1][1], inverse[2][1]);
    const zkVec3 up(inverse[0][2], inverse[1][2], inverse[2][2]);
    const zkVec3 delta = point - view.viewOrigin;
    const float depth = delta * forward;
    // Also keeps the divisions below from meeting a zero depth. Callers can recognise this case by
    // the negative z.
    if (depth <= 0.0f) {
        return zkVec3(BEHIND_VIEWER, BEHIND_VIEWER, -1.0f);
    }
    const float halfWidth = view.width / 2.0f;
    const float halfHeight = view.height / 2.0f;
    const float x = halfWidth - (delta * left) * halfWidth / std::tan(view.fov_horizontal * zkMath::DEG2RAD / 2.0f) / depth;
    const float y = halfHeight - (delta * up) * halfHeight / std::tan(view.fov_y * zkMath::DEG2RAD / 2.0f) / depth;
    return zkVec3(x, y, depth);
}

void wqUtils::DebugAxis(const zkVec3& origin, const zkMat3& axis, int length, int lifetime) {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkVec4 colours[3] = {zkVec4(1, 0, 0, 1), zkVec4(0, 1, 0, 1), zkVec4(0, 0, 1, 1)};
    for (int i = 0; i < 3; i++) {
        RenderWorldDebugArrow(gameRenderWorld, colours[i], origin, origin + axis[i] * static_cast<float>(length),
                              DEBUG_ARROW_SIZE, lifetime);
    }
}

// Draws a cross of three axis-aligned lines through the point; size is the reach to each side, so
// a line is twice that long.
void wqUtils::DebugDrawShape(const zkVec4& colour, const zkVec3& point, int size, int lifetime) {
    if (gameRenderWorld == nullptr) {
        return;
    }
    for (int i = 0; i < 3; i++) {
        zkVec3 offset(0.0f, 0.0f, 0.0f);
        offset[i] = static_cast<float>(size);
        RenderWorldDebugLine(gameRenderWorld, colour, point - offset, point + offset, lifetime, false);
    }
}

// Fills list with distinct entities and returns how many were stored. contentMask filters just the
// first search by bounds; the exact test against model's shape comes from each entity's physics.
int wqUtils::EntitiesTouchingClipmodel(zkClipModel* model, zkEntity** list, int maxCount, int contentMask) {
    zkClipModel* models[MAX_QUERY_MODELS];
    const int numModels =
        gameLocal.clip.ClipModelsTouchingBounds(model->GetAbsBounds(), contentMask, models, MAX_QUERY_MODELS);
    // The marks persist between calls, so Begin must run before the first IsListed of each query.
    static zkEntityListMarks listed;
    listed.Begin();
    int count = 0;
    for (int i = 0; i < numModels; i++) {
        zkEntity* ent = models[i]->GetEntity();
        if (models[i] == model || ent == nullptr) {
            continue;
        }
        // The entity's own first shape decides, whichever of its models was touched.
        if (!ent->GetPhysics()->GetClipModel()->IsTraceModel() || listed.IsListed(ent, list, count) ||
            ent->GetPhysics()->ClipContents(model) == 0) {
            continue;
        }
        // Checked after the filters, so a list that is exactly full gives no warning; it comes
        // when one more entity qualifies.
        if (count >= maxCount) {
            gameLocal.Warning("wqUtils::EntitiesTouchingClipmodel: max count");
            break;
        }
        list[count++] = ent;
        listed.MarkListed(ent);
    }
    return count;
}

// Strict comparisons let the lower axis win a tie: sizes (4, 2, 2) give 1, and a cube gives 0.
int wqUtils::SmallestAxis(const zkBounds& bounds) {
    const zkVec3 size = bounds.max - bounds.min;
    int axis = size.y < size.x ? 1 : 0;
    if (size.z < size[axis]) {
        axis = 2;
    }
    return axis;
}

int wqUtils::BoundsContents(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis, zkEntity* passEntity) {
    zkTraceModel trace;
    trace.SetupBox(bounds);
    const zkClipModel model(trace);
    // A mask of -1 has every bit set, so no kind of contents is filtered out of the result.
    return gameLocal.clip.Contents(origin, &model, axis, -1, passEntity);
}

bool wqUtils::DefFitsAt(const char* defName, const zkVec3& origin, const zkMat3& axis, int contentMask,
                        zkEntity* passEntity) {
    // Starts as a box of no size, so an unknown definition, or one without size keys, tests just
    // the spot at origin.
    zkBounds bounds(vec3Zero, vec3Zero);
    const zkDict* def = gameLocal.FindEntityDefDict(defName, false);
    if (def != nullptr) {
        const bool hasMins = def->GetVector("mins", nullptr, bounds.min);
        const bool hasMaxs = def->GetVector("maxs", nullptr, bounds.max);
        zkVec3 size = vec3Zero;
        // "size" counts only when "mins" and "maxs" are not both present. It stands on the origin
        // instead of being centred in height: "32 32 64" becomes (-16, -16, 0) to (16, 16, 64).
        if (!(hasMins && hasMaxs) && def->GetVector("size", nullptr, size)) {
            bounds = zkBounds(zkVec3(-size.x * 0.5f, -size.y * 0.5f, 0.0f),
                              zkVec3(size.x * 0.5f, size.y * 0.5f, size.z));
        }
    }
    zkTraceModel trace;
    trace.SetupBox(bounds);
    const zkClipModel model(trace);
    return gameLocal.clip.Contents(origin, &model, axis, contentMask, passEntity) == 0;
}

// Returns the first zone that passes, in the order the clip query lists them; overlapping zones
// are not ranked. The result is null when no zone applies, which GetLocalGravity turns into the
// default.
const wqGravityZoneBase* wqUtils::GetLocalGravityZone(const zkVec3& origin, const zkBounds& localBounds) {
    zkEntity* list[MAX_QUERY_MODELS];
    const zkBounds box(origin + localBounds.min, origin + localBounds.max);
    const int count = gameLocal.clip.EntitiesTouchingBounds(box, CONTENTS_TRIGGER, list, MAX_QUERY_MODELS);
    for (int i = 0; i < count; i++) {
        // A wall-walk zone has no gravity of a place: it pulls each living monster toward the surface under that
        // monster's own feet, and its "gravity" key is unset (zero). Asked here, it would leave a player put inside
        // it, or anything else re-reading its gravity there, weightless.
        if (!list[i]->IsType(wqGravityZoneBase::Type) || list[i]->IsType(wqAIWallwalkZone::Type)) {
            continue;
        }
        const wqGravityZoneBase* zone = static_cast<const wqGravityZoneBase*>(list[i]);
        if (!zone->IsEnabled() || !zone->IsTriggered()) {
            continue;
        }
        // Touching bounds are proof enough for a simple box. Any other shape can leave part of its
        // bounds empty, so an unrotated box of localBounds is tested against the zone's real
        // model.
        if (!zone->IsSimpleBox()) {
            zkTraceModel probeShape;
            probeShape.SetupBox(localBounds);
            zkClipModel probe(probeShape);
            probe.SetContents(CONTENTS_TRIGGER);
            const zkClipModel* zoneModel = list[i]->GetPhysics()->GetClipModel();
            if (gameLocal.clip.ContentsModel(origin, &probe, mat3Identity, -1, zoneModel->Handle(),
                                             zoneModel->GetOrigin(), zoneModel->GetAxis()) == 0) {
                continue;
            }
        }
        return zone;
    }
    return nullptr;
}

zkVec3& wqUtils::GetLocalGravity(zkVec3& out, const zkVec3& origin, const zkBounds& localBounds,
                                 const zkVec3& defaultGravity) {
    const wqGravityZoneBase* zone = GetLocalGravityZone(origin, localBounds);
    // Gravity is taken at origin itself, even when just an edge of the box reaches into the zone.
    out = zone != nullptr ? zone->GetGravityAt(origin) : defaultGravity;
    return out;
}

// Returns null if nothing was spawned or the definition is not a projectile, so callers must check
// the result.
wqProjectile* wqUtils::LaunchProjectile(zkEntity* owner, const char* defName, const zkVec3& direction,
                                        const zkVec3& start) {
    zkDict args;
    args.Set("classname", defName);
    args.Set("origin", start.ToString(2));
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent, true, false);
    if (ent == nullptr || !ent->IsType(wqProjectile::Type)) {
        return nullptr;
    }
    wqProjectile* projectile = static_cast<wqProjectile*>(ent);
    // The spawn argument holds start as text with two decimals; passing start again here and to
    // the launch gives both the unrounded position.
    projectile->CreateWithDirection(owner, start, direction);
    projectile->LaunchWithDirection(start, direction, vec3Zero, 0.0f, 1.0f, 1.0f);
    return projectile;
}

void wqUtils::SpawnDebris(const char* defName, const zkVec3& origin, const zkVec3* orientation,
                          const zkVec3* velocity, int power, bool nonSolid, float* outDuration, zkEntity* activator) {
    if (defName == nullptr || defName[0] == '\0') {
        gameLocal.Warning("Invalid Debris Entity called (%p)", static_cast<const void*>(defName));
        return;
    }
    zkDict args;
    args.Set("origin", origin.ToString(2));
    if (orientation != nullptr) {
        args.Set("orientation", orientation->ToString(2));
    }
    // A negative power leaves the key unset. Otherwise the number is repeated on three axes, so 5
    // becomes (5, 5, 5); SpawnDebrisMass writes it as a single integer instead.
    if (power >= 0) {
        const float p = static_cast<float>(power);
        args.Set("power", zkVec3(p, p, p).ToString(2));
    }
    if (nonSolid) {
        args.Set("nonsolid", "1");
    }
    if (velocity != nullptr) {
        args.Set("velocity", velocity->ToString(2));
    }
    if (activator != nullptr) {
        args.Set("spawnUsingEntity", "1");
        args.Set("useAFBounds", "1");
    }
    zkEntity* ent = gameLocal.SpawnObject(defName, &args);
    // outDuration is written only when a wqDebrisSpawner was spawned; otherwise the caller's value
    // stays, so it should be set beforehand.
    if (outDuration == nullptr || ent == nullptr || !ent->IsType(wqDebrisSpawner::Type)) {
        return;
    }
    wqDebrisSpawner* spawner = static_cast<wqDebrisSpawner*>(ent);
    if (activator != nullptr) {
        spawner->Activate(activator);
    }
    *outDuration = spawner->GetDuration();
}

// Takes position, forward direction and velocity from the physics of source, which must not be
// null, and then activates the spawner with source as the activating entity.
void wqUtils::SpawnDebrisMass(const char* defName, zkEntity* source, int power) {
    if (defName == nullptr || defName[0] == '\0') {
        gameLocal.Warning("Invalid Debris Entity called (%p).", static_cast<const void*>(defName));
        return;
    }
    const zkPhysics* physics = source->GetPhysics();
    zkDict args;
    args.Set("origin", physics->GetOrigin().ToString(2));
    args.Set("orientation", physics->GetAxis()[0].ToString(2));
    args.Set("velocity", physics->GetLinearVelocity().ToString(2));
    if (power >= 0) {
        args.Set("power", FormatTemp("%i", power));
    }
    args.Set("spawnUsingEntity", "1");
    zkEntity* ent = gameLocal.SpawnObject(defName, &args);
    if (ent == nullptr) {
        gameLocal.Printf("Error spawning debris mass: %s\n", defName);
        return;
    }
    if (ent->IsType(wqDebrisSpawner::Type)) {
        static_cast<wqDebrisSpawner*>(ent)->Activate(source);
    }
}

// spread is in radians. The sideways offset s is added to the full forward axis, so after
// normalizing the deviation is atan(s): a draw of 0.5 with spread 0.4 gives s = sin(0.2), about
// 0.199, and a deviation of about 0.196. A negative draw, possible in multiplayer, just tilts to
// the opposite side.
zkVec3 wqUtils::RandomSpreadDir(const zkMat3& axis, float spread) {
    const float s = std::sin(gameLocal.RandomFloat() * spread);
    const float theta = zkMath::TWO_PI * gameLocal.RandomFloat();
    zkVec3 dir = axis[0] + axis[2] * (std::sin(theta) * s) - axis[1] * (std::cos(theta) * s);
    if (dir.LengthSqr() != 0.0f) {
        dir.Normalize();
    }
    return dir;
}

// In multiplayer the result runs from -1 to 1, and equal seeds give equal sequences as long as the
// calls match in number and order. Seed 0 steps to 12345 and returns about -0.0000057.
float wqGameLocal::RandomFloat() {
    if (!isMultiplayer) {
        return RandomFraction();
    }
    // Computed unsigned so that overflow wraps modulo 2^32; the same product in signed integers
    // would be undefined behaviour.
    unsigned int seed = static_cast<unsigned int>(multiplayerRandomSeed) * MP_RANDOM_MULTIPLIER + MP_RANDOM_INCREMENT;
    // The remainder by -2^31 only turns -2^31 itself into 0.
    multiplayerRandomSeed = seed == 0x80000000u ? 0 : static_cast<int>(seed);
    return static_cast<float>(static_cast<double>(multiplayerRandomSeed) / MP_RANDOM_RANGE);
}
