#include "framework/standins/DeclTypeStandins.h"

#include "framework/Common.h"

void zkDeclTextOnly::PrintDetails() const {
    common->Printf("no parser for this decl type yet: only its text is kept\n");
}

zkDecl* AllocSoundShaderStandin() {
    return new zkSoundShader;
}
