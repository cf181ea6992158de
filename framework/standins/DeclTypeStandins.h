#ifndef FRAMEWORK_STANDINS_DECLTYPESTANDINS_H
#define FRAMEWORK_STANDINS_DECLTYPESTANDINS_H

// Stand-ins for the decl classes whose subsystems are not built yet
// (materials, sound shaders, skins, entity definitions, particles and the
// rest). Each keeps its decl's text and checks only its braces, so files of
// these types are cut, listed, printed, touched and reloaded like any other;
// asked for its details, it says that its type is not built. The subsystem
// that builds a class deletes its line here and registers the real one.

#include "framework/decl/Decl.h"

// Holds the text of a decl whose type has no parser yet.
class zkDeclTextOnly : public zkDecl {
public:
    void PrintDetails() const override;
};

class zkMaterial : public zkDeclTextOnly {};
class zkSoundShader : public zkDeclTextOnly {};
class zkDeclSkin : public zkDeclTextOnly {};
class xjDeclMatType : public zkDeclTextOnly {};
class xjDeclLipSync : public zkDeclTextOnly {};
class xjDeclPlayback : public zkDeclTextOnly {};

zkDecl* AllocDeclTextOnly();
zkDecl* AllocMaterialStandin();
zkDecl* AllocSoundShaderStandin();
zkDecl* AllocSkinStandin();
zkDecl* AllocMaterialTypeStandin();
zkDecl* AllocLipSyncStandin();
zkDecl* AllocPlaybackStandin();

#endif
