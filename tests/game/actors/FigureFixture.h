#ifndef TESTS_GAME_FIGUREFIXTURE_H
#define TESTS_GAME_FIGUREFIXTURE_H

// Articulated figures on a three-joint skeleton ("origin", "body" 32 units
// above it, "head" 8 above that): the skeletal model, its "af_pose",
// "idle" and "walk" animations, the model definition "figure" and
// articulated-figure declarations parsed from texts. Installed over a game
// world fixture's declaration and model managers; entity definitions keep
// coming from the fixture's own declaration manager.

#include <map>
#include <memory>
#include <string>

#include "framework/decl/types/DeclAF.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/anim/AnimFixture.h"

namespace figuretest {

// A pelvis box on "origin", a chest box on "body" (containing it) and a
// head box on "head", joined by a ball-and-socket joint and a hinge.
extern const char* const FIGURE_AF;

class FigureRecord : public animtest::ModelDefRecord {
public:
    FigureRecord(const std::string& declName, const std::string& declText);
    ~FigureRecord() override;
    zkDeclType GetType() const override { return DECL_AF; }
    void EnsureParsed() override;

    zkDeclAF* figure;
};

// Figures and model definitions of its own; everything else from the fixture's manager.
class FigureDecls : public animtest::AnimDecls {
public:
    explicit FigureDecls(FakeDeclManager* inner) : inner(inner) {}

    void AddFigure(const std::string& name, const std::string& text);
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override;
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool forceParse) override;
    int GetNumDecls(zkDeclType type) override;

    std::map<std::string, std::unique_ptr<FigureRecord>> figures;

private:
    FakeDeclManager* inner;
};

// Put in place by Install, taken away by Remove (the test's tear-down, before the
// game's), which removes the map's entities first.
class FigureAssets {
public:
    explicit FigureAssets(FakeDeclManager* inner) : decls(inner) {}
    void Install();
    void Remove();

    animtest::SkeletonModels models;
    FigureDecls decls;

private:
    zkRenderModelManager* previousModels = nullptr;
    zkDeclManager* previousDecls = nullptr;
};

}  // namespace figuretest

#endif
