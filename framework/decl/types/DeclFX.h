#ifndef FRAMEWORK_DECL_TYPES_DECLFX_H
#define FRAMEWORK_DECL_TYPES_DECLFX_H

// An FX decl: a timed list of effect actions (lights, particles, decals,
// models, sounds, shakes, attached lights and entities, launches and shock
// waves) that the game's effect entity plays. Parsing precaches what each
// action names, so names that exist nowhere become default decls.

#include "baselib/containers/List.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class zkLexer;
class zkToken;

enum fxActionType_t : int {
    FX_NONE = -1,
    FX_LIGHT = 0,
    FX_PARTICLE = 1,
    FX_DECAL = 2,
    FX_MODEL = 3,
    FX_SOUND = 4,
    FX_SHAKE = 5,
    FX_ATTACHLIGHT = 6,
    FX_ATTACHENTITY = 7,
    FX_LAUNCH = 8,
    FX_SHOCKWAVE = 9,
};

enum fxUseAxis_t : int {
    FX_AXIS_CURRENT = 0,
    FX_AXIS_NORMAL = 1,
    FX_AXIS_BOUNCE = 2,
    FX_AXIS_INCOMING = 3,
    FX_AXIS_CUSTOMLOCAL = 4,
};

struct fxAction_t {
    int type = FX_NONE;
    int sibling = -1;
    zkStr data = "<none>";
    zkStr name = "<none>";
    zkStr fire = "<none>";
    float delay = 0.0f;
    float duration = 0.0f;
    float restart = 0.0f;
    float size = 0.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    float shakeTime = 0.0f;
    float shakeAmplitude = 0.0f;
    float shakeDistance = 0.0f;
    float shakeImpulse = 0.0f;
    float lightRadius = 0.0f;
    float rotate = 0.0f;
    float random1 = 0.0f;
    float random2 = 0.0f;
    zkVec3 lightColor = zkVec3(0.0f, 0.0f, 0.0f);
    zkVec3 offset = zkVec3(0.0f, 0.0f, 0.0f);
    zkVec3 dir = zkVec3(0.0f, 0.0f, 0.0f);
    zkMat3 axis = zkMat3(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    int useAxis = FX_AXIS_CURRENT;
    bool shakeFalloff = false;
    bool ignoreMaster = false;
    bool explicitAxis = false;
    bool noShadows = false;
    bool particleTrackVelocity = false;
    bool trackOrigin = false;
    // No keyword sets these; they keep the record's layout for the game.
    bool reserved[3] = {false, false, false};
};

class zkDeclFX : public zkDecl {
public:
    static constexpr int EVENT_GRANULARITY = 16;

    zkDeclFX() { events.SetGranularity(EVENT_GRANULARITY); }
    ~zkDeclFX() override {}                                         // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override { events.Clear(); }                    // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5
    void ListLine() const override;                                 // 6
    void PrintDetails() const override;                             // 7

    zkList<fxAction_t> events;
    zkStr joint;

private:
    void ParseAction(zkLexer& lexer, fxAction_t& action);
    bool ParseActionKeyword(zkLexer& lexer, const zkToken& token, fxAction_t& action);
    bool ParseKindKeyword(zkLexer& lexer, const zkToken& token, fxAction_t& action);
    int FindNamedAction(const char* actionName) const;
};

zkDecl* AllocFX();

#endif
