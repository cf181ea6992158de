#include "game/EngineAccess.h"

#include "collision/AASFile.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "renderer/RenderSystem.h"
#include "sound/SoundShader.h"
#include "sound/SoundSystem.h"

#define ZK_ENGINE_OBJECT_ACCESS __attribute__((no_sanitize("vptr")))

ZK_ENGINE_OBJECT_ACCESS const zkDict& EntityDefDict(const zkDecl* decl) {
    return static_cast<const zkDeclEntityDef*>(decl)->dict;
}

ZK_ENGINE_OBJECT_ACCESS int SoundShaderSoundCount(const zkDecl* shader) {
    return static_cast<const zkSoundShader*>(shader)->GetNumSounds();
}

ZK_ENGINE_OBJECT_ACCESS const char* SoundShaderSoundName(const zkDecl* shader, int index) {
    return static_cast<const zkSoundShader*>(shader)->GetSoundName(index);
}

ZK_ENGINE_OBJECT_ACCESS bool SoundShaderShakes(const zkDecl* shader) {
    const soundParms_t* parms = static_cast<const zkSoundShader*>(shader)->GetParms();
    return parms != nullptr && (parms->shakes != 0.0f || (parms->soundShaderFlags & SSF_JAWFLAP) != 0);
}

ZK_ENGINE_OBJECT_ACCESS const aasFileParams_t* AASFileSettings(const zkAASFile* file) { return file->GetSettings(); }

ZK_ENGINE_OBJECT_ACCESS void SetSoundMuted(bool muted) {
    if (soundSystem != nullptr) {
        soundSystem->SetMute(muted);
    }
}

ZK_ENGINE_OBJECT_ACCESS void GetScreenSize(int& width, int& height) {
    width = renderSystem != nullptr ? renderSystem->GetScreenWidth() : 0;
    height = renderSystem != nullptr ? renderSystem->GetScreenHeight() : 0;
}
