#include "framework/standins/DeclTypeStandins.h"

#include "framework/Common.h"

void zkDeclTextOnly::PrintDetails() const {
    common->Printf("no parser for this decl type yet: only its text is kept\n");
}

zkDecl* AllocDeclTextOnly() {
    return new zkDeclTextOnly;
}
zkDecl* AllocMaterialStandin() {
    return new zkMaterial;
}
zkDecl* AllocSoundShaderStandin() {
    return new zkSoundShader;
}
zkDecl* AllocSkinStandin() {
    return new zkDeclSkin;
}
zkDecl* AllocMaterialTypeStandin() {
    return new xjDeclMatType;
}
zkDecl* AllocLipSyncStandin() {
    return new xjDeclLipSync;
}
zkDecl* AllocPlaybackStandin() {
    return new xjDeclPlayback;
}
