#ifndef FRAMEWORK_DECL_TYPES_DECLPARTICLE_H
#define FRAMEWORK_DECL_TYPES_DECLPARTICLE_H

// A particle system: independent stages, each saying how many particles it
// emits per cycle, how long they live, where they start, how they move, turn,
// grow, colour and fade, and which material draws them. The particle render
// model and the game's emitters evaluate a stage per particle and frame
// through GetQuadCount and BuildParticle; nothing is stored between calls,
// so the order of the draws from the particle's generator is fixed.
//
// Counts, lifetimes, start offsets, birth spreads and trail segments from
// the text are clamped (see the constants of zkParticleStage) so a bad decl
// cannot hang the bounds computation, make callers allocate without limit or
// put its times in milliseconds beyond an int.

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/DrawVert.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "framework/decl/Decl.h"
#include "framework/decl/types/ParticleMath.h"

class zkDeclTable;
class zkLexer;
class zkMaterial;
class zkToken;

enum prtDistribution_t : int { PDIST_RECT = 0, PDIST_CYLINDER = 1, PDIST_SPHERE = 2 };
enum prtDirection_t : int { PDIR_CONE = 0, PDIR_OUTWARD = 1 };
enum prtCustomPath_t : int { PPATH_STANDARD = 0, PPATH_HELIX = 1, PPATH_FLIES = 2, PPATH_SPHERICAL = 3 };
enum prtOrientation_t : int { POR_VIEW = 0, POR_AIMED = 1, POR_X = 2, POR_Y = 3, POR_Z = 4 };

// A value over a particle's life: a table, or a constant or linear range.
class zkParticleParm {
public:
    zkParticleParm() = default;
    zkParticleParm(float start, float end) : startValue(start), endValue(end) {}

    float ValueAt(float fraction) const;
    // The integral of the linear value from 0 to the fraction; tables cannot be integrated.
    float Integrate(float fraction) const;

    const zkDeclTable* table = nullptr;
    float startValue = 0.0f;
    float endValue = 0.0f;
};

// One particle's identity and the render inputs its evaluation reads. The
// render entity's axis and first four shader parameters and the view's axis
// are carried as values, filled by the caller from its records.
struct particleInstance_t {
    zkMat3 entityAxis = zkMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    float entityShaderParms[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    zkMat3 viewAxis = zkMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);  // forward, left, up
    int particleIndex = 0;
    float lifeFraction = 0.0f;
    zkRandomGen rng;
    zkVec3 emitterOrigin = zkVec3(0.0f, 0.0f, 0.0f);
    zkMat3 emitterAxis = zkMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    float ageSeconds = 0.0f;
    zkRandomGen startRng;
    float frameBlend = 0.0f;
};

class zkParticleStage {
public:
    // Bounds on values from the text.
    static constexpr int MAX_COUNT = 4096;
    static constexpr float MAX_TIME_SECONDS = 600.0f;
    static constexpr int MAX_TRAILS = 64;
    // Births spread over at most this many lives either way, and a start at
    // most MAX_TIME_SECONDS early or late, keep every time in milliseconds
    // within an int.
    static constexpr float MAX_BUNCHING = 1000.0f;

    virtual ~zkParticleStage() {}                                                    // 0
    virtual int GetQuadCount() const;                                                // 1
    virtual int BuildParticle(particleInstance_t& instance, zkDrawVert* verts) const;  // 2

    void ParticleOrigin(particleInstance_t& instance, zkVec3& out) const;
    void FadeColors(particleInstance_t& instance, zkDrawVert* verts) const;
    int PlaceQuads(particleInstance_t& instance, const zkVec3& origin, zkDrawVert* verts) const;
    // The trail segments of an aimed stage, clamped to 0..MAX_TRAILS.
    int TrailCount() const;

    const zkMaterial* material = nullptr;
    int count = 100;
    float cycles = 0.0f;
    int cycleMs = 0;
    float bunching = 1.0f;
    float time = 1.5f;
    float timeOffset = 0.0f;
    float deadTime = 0.0f;
    int distribution = PDIST_RECT;
    float distributionValues[4] = {8.0f, 8.0f, 8.0f, 0.0f};
    int direction = PDIR_CONE;
    float directionValues[4] = {90.0f, 0.0f, 0.0f, 0.0f};
    zkParticleParm speed = zkParticleParm(150.0f, 150.0f);
    float gravity = 1.0f;
    bool gravityInWorld = false;
    bool randomDistribution = true;
    bool entityColor = false;
    int customPath = PPATH_STANDARD;
    float customPathValues[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    zkVec3 offset = zkVec3(0.0f, 0.0f, 0.0f);
    int animationFrames = 0;
    float animationRate = 0.0f;
    float angle = 0.0f;
    zkParticleParm rotation = zkParticleParm(0.0f, 0.0f);
    int orientation = POR_VIEW;
    float orientationValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    zkParticleParm size = zkParticleParm(4.0f, 4.0f);
    zkParticleParm aspect = zkParticleParm(1.0f, 1.0f);
    zkVec4 color = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    zkVec4 fadeColor = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
    float fadeIn = 0.1f;
    float fadeOut = 0.25f;
    float fadeIndex = 0.0f;
    float boundsExpansion = 0.0f;
    zkBounds bounds = zkBounds(zkVec3(1e30f, 1e30f, 1e30f), zkVec3(-1e30f, -1e30f, -1e30f));

private:
    // The strip-animation frame the particle has reached, 0 when none is finite.
    float StripPosition(const particleInstance_t& instance) const;
    void StandardOrigin(particleInstance_t& instance, zkVec3& out) const;
    void CustomPathOrigin(particleInstance_t& instance, zkVec3& out) const;
    int PlaceTrail(particleInstance_t& instance, const zkVec3& origin, float width, zkDrawVert* verts) const;
    void PlaceQuad(particleInstance_t& instance, const zkVec3& origin, float width, float height,
                   zkDrawVert* verts) const;
};

class zkDeclParticle : public zkDecl {
public:
    static constexpr int STAGE_GRANULARITY = 16;

    zkDeclParticle() { stages.SetGranularity(STAGE_GRANULARITY); }
    ~zkDeclParticle() override { FreeData(); }
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override;                                       // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5

    static void ComputeStageBounds(zkParticleStage& stage);

    zkList<zkParticleStage*> stages;
    zkBounds bounds = zkBounds(zkVec3(1e30f, 1e30f, 1e30f), zkVec3(-1e30f, -1e30f, -1e30f));
    float depthHack = 0.0f;

private:
    zkParticleStage* ParseStage(zkLexer& lexer);
    bool ParseStageKeyword(zkLexer& lexer, const zkToken& token, zkParticleStage& stage);
    void ParseParmValue(zkLexer& lexer, zkParticleParm& parm);
    void ParseParmSecondValue(zkLexer& lexer, zkParticleParm& parm);
    void ParseNumberList(zkLexer& lexer, float* values, int count);
    void ComputeBounds();
};

zkDecl* AllocParticle();

#endif
