#ifndef GAME_UTILS_H
#define GAME_UTILS_H

// Small shared tools of the game's own code: fractions and angles, launch
// speeds, box and clip-model queries, local gravity, spawn-dictionary
// harvesting, string splitting, projectile and debris spawning, random
// vectors from the game's generator, screen projection and debug drawing.
// None keeps state; the random helpers advance the game object's generator
// in the order each one states.

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkClipModel;
class zkCmdArgs;
class zkDict;
class zkEntity;
class wqGravityZoneBase;
class wqProjectile;
struct renderViewParms_t;

class wqUtils {
public:
    // (value - min) / (max - min) clamped to [0, 1]; 0 when min equals max.
    static float ClampedFraction(float value, float min, float max);
    // The clamped fraction f mapped to DBToLinear(LinearToDB(0.05 + 0.95 f) - 3); 0 when min equals max.
    static float ScaledLogFraction(float value, float min, float max);
    // The launch speed that reaches height against gravity; 0 for |gravity| <= 0.001.
    static float VelocityForHeight(float height, float gravity);
    // The angle of (x, y) in radians, in (-pi/4, 7pi/4]; 0 for the origin.
    static float AngleFromComponents(float x, float y);
    // The same angle on the one circle that yaws run on, [0, 2pi): the eighth of a turn just clockwise of
    // the x axis comes out near a full turn instead of below zero, so it compares with a yaw as it is.
    static float FullTurnAngleFromComponents(float x, float y);

    // The entities whose clip models touch the model's bounds and its
    // contents, each once, at most maxCount (a warning when more would come).
    static int EntitiesTouchingClipmodel(zkClipModel* model, zkEntity** list, int maxCount, int contentMask);
    // The axis of smallest extent; a later axis wins only when strictly smaller.
    static int SmallestAxis(const zkBounds& bounds);
    // What a box of the bounds placed at origin with the axis overlaps.
    static int BoundsContents(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis,
                              zkEntity* passEntity);
    // Whether an entity of the definition fits at origin: its box ("mins"/"maxs",
    // else "size") overlaps nothing of the contents mask.
    static bool DefFitsAt(const char* defName, const zkVec3& origin, const zkMat3& axis, int contentMask,
                          zkEntity* passEntity);
    // The gravity of the first switched-on gravity zone the box around
    // origin is in (monsters' wall-walk zones left out); defaultGravity
    // outside every zone.
    static zkVec3& GetLocalGravity(zkVec3& out, const zkVec3& origin, const zkBounds& localBounds,
                                   const zkVec3& defaultGravity);
    // The zone whose gravity GetLocalGravity gives there; null outside every zone.
    static const wqGravityZoneBase* GetLocalGravityZone(const zkVec3& origin, const zkBounds& localBounds);

    // Pairs whose key begins with prefix (ignoring case), in dictionary order,
    // up to the first such pair with an empty value; with numberedOnly, only
    // keys whose rest after the prefix is a whole number.
    static void GetKeysByPrefix(const zkDict& dict, const char* prefix, zkList<zkStr>& keys, zkList<zkStr>& values,
                                bool numberedOnly);
    static void GetValuesByPrefix(const zkDict& dict, const char* prefix, zkList<zkStr>& values, bool numberedOnly);
    // out[rest of key] = value for the same pairs.
    static void CopyKeysByPrefix(const zkDict& dict, zkDict& out, const char* prefix);
    // out[key without its first strlen(prefix) characters] = value for every
    // pair whose key begins with prefix (ignoring case), empty values too.
    static void CopyEveryKeyByPrefix(const zkDict& dict, zkDict& out, const char* prefix);
    // Arguments 1 .. count - 1.
    static void CollectArgs(const zkCmdArgs& args, zkList<zkStr>& out);
    // Tokens between separators (empty ones kept); 'single quoted' text is one token.
    static void SplitString(const zkStr& text, zkList<zkStr>& out, char separator);

    // Spawns the definition at start and launches it along direction; null
    // unless it is a game projectile (anything else that spawned stays).
    static wqProjectile* LaunchProjectile(zkEntity* owner, const char* defName, const zkVec3& direction,
                                          const zkVec3& start);
    // The power that leaves the debris definition's own "power" key alone.
    static constexpr int NO_POWER = -1;
    // Spawns a debris spawner; with outDuration, activates it for the
    // activator (when given) and reports how long its debris lasts.
    static void SpawnDebris(const char* defName, const zkVec3& origin, const zkVec3* orientation,
                            const zkVec3* velocity, int power, bool nonSolid, float* outDuration,
                            zkEntity* activator);
    // Spawns debris where source is, moving as it moves, and activates it with source.
    static void SpawnDebrisMass(const char* defName, zkEntity* source, int power);

    static zkVec3 RandomVector();
    static zkVec3 RandomPointInBounds(const zkBounds& bounds);
    static zkVec3 RandomDirection(float minLength, float maxLength);
    static float RandomSign();
    // A direction within the spread (radians) around the axis' forward row.
    static zkVec3 RandomSpreadDir(const zkMat3& axis, float spread);

    // The bounds scaled about their centre (so centred on the origin); unchanged for scale <= 0 or 1.
    static zkBounds ScaleBounds(const zkBounds& bounds, float scale);
    // Screen x, y and the depth of the point in the view; (-1000, -1000, -1) behind the viewer.
    static zkVec3 PointToScreen(const renderViewParms_t& view, const zkVec3& point);

    static void DebugAxis(const zkVec3& origin, const zkMat3& axis, int length, int lifetime);
    static void DebugDrawShape(const zkVec4& colour, const zkVec3& point, int size, int lifetime);

};

#endif
