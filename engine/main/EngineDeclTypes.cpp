/*
 * Hands the decl manager the functions that register the material and sound shader types.
 */
#include "engine/main/EngineDeclTypes.h"

#include "framework/decl/DeclManagerLocal.h"
#include "renderer/material/Material.h"
#include "sound/SoundShader.h"

void InstallEngineDeclTypes() {
    declManagerLocal.AddTypeOwner(RegisterMaterialDeclType);
    declManagerLocal.AddTypeOwner(RegisterSoundShaderDeclType);
}
