#ifndef FRAMEWORK_STANDINS_DECLTYPESTANDINS_H
#define FRAMEWORK_STANDINS_DECLTYPESTANDINS_H

// Stand-ins for the decl classes whose subsystems are not built yet (sound
// shaders). Each keeps its decl's text and checks only its braces, so files
// of these types are cut, listed, printed, touched and reloaded like any
// other; asked for its details, it says that its type is not built. The
// subsystem that builds a class deletes its line here and registers the
// real one.

#include "framework/decl/Decl.h"
#include "renderer/material/Material.h"

// Holds the text of a decl whose type has no parser yet.
class zkDeclTextOnly : public zkDecl {
public:
    void PrintDetails() const override;
};

class zkSoundShader : public zkDeclTextOnly {};

zkDecl* AllocSoundShaderStandin();

#endif
