#ifndef FRAMEWORK_STANDINS_DECLTYPESTANDINS_H
#define FRAMEWORK_STANDINS_DECLTYPESTANDINS_H

// Stand-ins for the decl classes whose subsystems are not built yet
// (materials and sound shaders). Each keeps its decl's text and checks only
// its braces, so files of these types are cut, listed, printed, touched and
// reloaded like any other;
// asked for its details, it says that its type is not built. The subsystem
// that builds a class deletes its line here and registers the real one.

#include "framework/decl/Decl.h"

// Holds the text of a decl whose type has no parser yet.
class zkDeclTextOnly : public zkDecl {
public:
    void PrintDetails() const override;
};

// Until materials are parsed, a material counts as drawn when its body
// holds a stage block or a "guisurf" keyword, which is what skins ask.
class zkMaterial : public zkDeclTextOnly {
public:
    bool Parse(const char* text, int length) override;
    void FreeData() override { drawn = false; }
    bool IsDrawn() const { return drawn; }

private:
    bool drawn = false;
};
class zkSoundShader : public zkDeclTextOnly {};

zkDecl* AllocMaterialStandin();
zkDecl* AllocSoundShaderStandin();

#endif
