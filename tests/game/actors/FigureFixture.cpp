/*
 * Serves articulated-figure and model declarations from texts held in memory, in front of a
 * fixture's own declaration manager. Install swaps the global model and declaration managers for
 * the ones in FigureAssets and registers the test skeleton's files and definitions. Lookups then
 * reach FindType, which parses a figure on first request and passes what it does not hold to the
 * inner manager. Remove must follow Install, since it puts the saved managers back.
 */
#include "tests/game/actors/FigureFixture.h"

#include <cstring>

#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "renderer/model/RenderModel.h"

namespace figuretest {

// The model name has to match the definition "figure" that Install adds.
const char* const FIGURE_AF = R"(
{
    settings { model "figure" totalMass 60 contents corpse clipMask solid, corpse selfCollision 0 }
    body "pelvis" { joint "origin" mod orientation model box( ( -6, -6, -4 ), ( 6, 6, 4 ) )
        origin joint( origin ) density 0.2 containedJoints "origin" }
    body "chest" { joint "body" mod both model box( ( -6, -6, -4 ), ( 6, 6, 4 ) )
        origin joint( body ) density 0.2 containedJoints "body" }
    body "head" { joint "head" mod orientation model box( ( -3, -3, -3 ), ( 3, 3, 3 ) )
        origin joint( head ) density 0.2 containedJoints "head" }
    ballAndSocketJoint "waist" { body1 "chest" body2 "pelvis" anchor joint( body ) }
    hinge "neck" { body1 "head" body2 "chest" anchor joint( head ) axis ( 0, 1, 0 ) }
}
)";

// The record owns the zkDeclAF and is its base, so the two live and die together.
FigureRecord::FigureRecord(const std::string& declName, const std::string& declText)
    : ModelDefRecord(declName, declText), figure(new zkDeclAF) {
    figure->base = this;
}

FigureRecord::~FigureRecord() { delete figure; }

// The state changes before parsing, so the text is parsed once even if it fails; the outcome stays
// in parseResult.
void FigureRecord::EnsureParsed() {
    if (state != DS_UNPARSED) {
        return;
    }
    state = DS_PARSED;
    figure->FreeData();
    parseResult = figure->Parse(text.c_str(), static_cast<int>(text.size()));
}

// Reusing a name destroys the earlier record, and with it any zkDeclAF pointer FindType handed
// out.
void FigureDecls::AddFigure(const std::string& name, const std::string& text) {
    figures[name] = std::make_unique<FigureRecord>(name, text);
}

// An unknown figure gives null even when makeDefault is true, and inner is not asked.
const zkDecl* FigureDecls::FindType(zkDeclType type, const char* name, bool makeDefault) {
    if (type == DECL_AF) {
        auto found = figures.find(name);
        if (found == figures.end()) {
            return nullptr;
        }
        found->second->EnsureParsed();
        return found->second->figure;
    }
    if (type == DECL_MODELDEF) {
        const zkDecl* own = AnimDecls::FindType(type, name, makeDefault);
        return own != nullptr ? own : inner->FindType(type, name, makeDefault);
    }
    return inner->FindType(type, name, makeDefault);
}

// Indices and counts cover inner alone, so figures added here are reached by name only.
const zkDecl* FigureDecls::DeclByIndex(zkDeclType type, int index, bool forceParse) {
    return inner->DeclByIndex(type, index, forceParse);
}

int FigureDecls::GetNumDecls(zkDeclType type) { return inner->GetNumDecls(type); }

void FigureAssets::Install() {
    // A second Install without Remove between would save these test managers as the previous ones.
    previousModels = renderModelManager;
    previousDecls = declManager;
    renderModelManager = &models;
    declManager = &decls;
    animManager.Shutdown();
    const animtest::AnimSpec pose = animtest::MakeWalk(2, 0.0f);
    models.models["models/figure.md5mesh"] =
        std::make_unique<animtest::SkeletonModel>("models/figure.md5mesh", pose.joints);
    TestHost().fileSystem.AddFile("models/figure_pose.md5anim", pose.Text());
    TestHost().fileSystem.AddFile("models/figure_idle.md5anim", pose.Text());
    TestHost().fileSystem.AddFile("models/figure_walk.md5anim", animtest::MakeWalk(25, 48.0f).Text());
    decls.AddModelDef("figure",
                      "{ mesh models/figure.md5mesh anim af_pose models/figure_pose.md5anim"
                      " anim idle models/figure_idle.md5anim anim walk models/figure_walk.md5anim }");
    // Same mesh without an af_pose animation.
    decls.AddModelDef("figure_nopose", "{ mesh models/figure.md5mesh anim idle models/figure_idle.md5anim }");
    decls.AddFigure("figure", FIGURE_AF);
}

void FigureAssets::Remove() {
    // The entities go while their model definitions and animations are there.
    gameLocal.MapClear(true);
    decls.modelDefs.clear();
    decls.figures.clear();
    animManager.Shutdown();
    renderModelManager = previousModels;
    declManager = previousDecls;
}

}  // namespace figuretest
