#ifndef FRAMEWORK_DECL_TYPES_DECLBEAM_H
#define FRAMEWORK_DECL_TYPES_DECLBEAM_H

// A bundle of up to 8 beams sharing a chain of 2 to 32 nodes: each beam's
// material, thickness, flatness, end tapering, optional end quads and the
// node functions that move the nodes every frame (run by the game's beam
// system and drawn by the beam render model). Material pointers belong to
// the decl manager and stay valid for the whole run.

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "framework/decl/Decl.h"

class zkLexer;
class zkMaterial;
class zkToken;

enum beamNodeFunctionKind_t : int {
    BEAM_SPLINE_LINEAR_TO_TARGET = 0,
    BEAM_SPLINE_ARC_TO_TARGET = 1,
    BEAM_SPLINE_ADD = 2,
    BEAM_SPLINE_ADD_SIN = 3,
    BEAM_SPLINE_ADD_SIN_TIME = 4,
    BEAM_SPLINE_ADD_SIN_TIME_SCALED = 5,
    BEAM_CONVERT_SPLINE_TO_NODES = 6,
    BEAM_NODE_LINEAR_TO_TARGET = 7,
    BEAM_NODE_ELECTRIC = 8,
};

struct beamNodeFunction_t {
    int kind = BEAM_NODE_LINEAR_TO_TARGET;
    int intParm = 0;
    zkVec3 first = zkVec3(0.0f, 0.0f, 0.0f);
    zkVec3 second = zkVec3(0.0f, 0.0f, 0.0f);
};

class wqDeclBeam : public zkDecl {
public:
    static constexpr int MAX_BEAMS = 8;
    static constexpr int MIN_NODES = 2;
    static constexpr int MAX_NODES = 32;
    // A beam render entity's node block: MAX_NODES for each beam a decl can
    // have, whatever the decl holds now (a reload may add beams).
    static constexpr int NODE_BLOCK_SIZE = MAX_BEAMS * MAX_NODES;
    static constexpr int FUNCTION_GRANULARITY = 16;

    wqDeclBeam();
    ~wqDeclBeam() override {}                                       // 0
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override;                                       // 4

    bool ParseNodeFunction(zkLexer& lexer, const zkToken& name, beamNodeFunction_t& out);
    bool ParseVector(zkLexer& lexer, zkVec3& out);

    int numNodes = MIN_NODES;
    int numBeams = 1;
    float thickness[MAX_BEAMS];
    bool flat[MAX_BEAMS];
    bool taperEnds[MAX_BEAMS];
    const zkMaterial* material[MAX_BEAMS];
    const zkMaterial* quadShaders[MAX_BEAMS][2];
    float quadSizes[MAX_BEAMS][2];
    zkList<beamNodeFunction_t> nodeFunctions[MAX_BEAMS];

private:
    struct Section;
    bool ParseSection(zkLexer& lexer, Section& section);
    bool ParseSectionItem(zkLexer& lexer, const zkToken& token, Section& section);
};

zkDecl* AllocBeam();

#endif
