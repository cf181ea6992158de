// Stream forms of the records the game hands to the render world and the
// clip system: render entities with their GUI references, and clip models.
// Run-time pointers (callbacks, joints, the remote camera) are not stored;
// the reader clears them and the restoring pass presents entities again.

#include <cstring>

#include "baselib/core/Exception.h"
#include "framework/DeclManager.h"
#include "ui/UserInterface.h"
#include "framework/decl/types/DeclBeam.h"
#include "framework/decl/types/DeclSkin.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/standins/Clip.h"
#include "renderer/RenderWorldRecords.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundWorld.h"

namespace {

// Beam nodes stored for a beam render entity: the first beam's.
constexpr int STORED_BEAM_NODES = 32;

}  // namespace

void zkSaveGame::WriteRenderEntity(const renderEntity_t& renderEntity) {
    WriteString(renderEntity.hModel != nullptr ? RenderModelName(renderEntity.hModel) : "");
    WriteInt(renderEntity.gameEntityNumber);
    WriteInt(renderEntity.gameTag);
    WriteBounds(renderEntity.bounds);
    WriteInt(renderEntity.suppressSurfaceInViewID);
    WriteInt(renderEntity.shadowHiddenInViewID);
    WriteInt(renderEntity.shadowHiddenFromLightID);
    WriteInt(renderEntity.surfaceOnlyInViewID);
    WriteVec3(renderEntity.origin);
    WriteMat3(renderEntity.axis);
    WriteMaterial(renderEntity.replacementMaterial);
    WriteMaterial(renderEntity.referenceMaterial);
    WriteDecl(renderEntity.skinOverride);
    WriteInt(renderEntity.soundEmitter != nullptr ? renderEntity.soundEmitter->Index() : 0);
    for (float parm : renderEntity.materialParms) {
        WriteFloat(parm);
    }
    for (zkUserInterface* gui : renderEntity.gui) {
        WriteUserInterface(gui, false);
    }
    WriteFloat(renderEntity.depthPullIn);
    // The stored order of the flag block; the reader puts each back in its place.
    WriteBool(renderEntity.noSelfShadow);
    WriteBool(renderEntity.castsNoShadow);
    WriteBool(renderEntity.noDynamicInteractions);
    WriteBool(renderEntity.weaponDepthRange);
    WriteBool(renderEntity.alwaysUpdate);
    WriteBool(renderEntity.beamDecl != nullptr);
    if (renderEntity.beamDecl != nullptr) {
        WriteDecl(renderEntity.beamDecl);
    }
    WriteBool(renderEntity.beamNodes != nullptr);
    if (renderEntity.beamNodes != nullptr) {
        for (int i = 0; i < STORED_BEAM_NODES; i++) {
            WriteVec3(renderEntity.beamNodes[i]);
        }
    }
    WriteBool(renderEntity.onlyVisibleInSpirit);
    WriteBool(renderEntity.onlyInvisibleInSpirit);
    WriteBool(renderEntity.lowSkippable);
    WriteFloat(renderEntity.gameFloat);
}

void zkRestoreGame::ReadRenderEntity(renderEntity_t& renderEntity) {
    zkStr name;
    ReadString(name);
    renderEntity.hModel = name.Length() > 0 ? FindRenderModel(name.c_str()) : nullptr;
    ReadInt(renderEntity.gameEntityNumber);
    ReadInt(renderEntity.gameTag);
    ReadBounds(renderEntity.bounds);
    renderEntity.modelCallback = nullptr;
    renderEntity.modelCallbackData = nullptr;
    ReadInt(renderEntity.suppressSurfaceInViewID);
    ReadInt(renderEntity.shadowHiddenInViewID);
    ReadInt(renderEntity.shadowHiddenFromLightID);
    ReadInt(renderEntity.surfaceOnlyInViewID);
    ReadVec3(renderEntity.origin);
    ReadMat3(renderEntity.axis);
    ReadMaterial(renderEntity.replacementMaterial);
    ReadMaterial(renderEntity.referenceMaterial);
    ReadSkin(renderEntity.skinOverride);
    int emitter = 0;
    ReadInt(emitter);
    renderEntity.soundEmitter = nullptr;
    if (emitter != 0 && saveGameWorld.soundWorld != nullptr) {
        try {
            renderEntity.soundEmitter = saveGameWorld.soundWorld->EmitterForIndex(emitter);
        } catch (const zkException& error) {
            Error("%s", error.error);
        }
    }
    for (float& parm : renderEntity.materialParms) {
        ReadFloat(parm);
    }
    for (zkUserInterface*& gui : renderEntity.gui) {
        ReadUserInterface(gui);
    }
    renderEntity.remoteCameraView = nullptr;
    renderEntity.numJoints = 0;
    renderEntity.joints = nullptr;
    ReadFloat(renderEntity.depthPullIn);
    ReadBool(renderEntity.noSelfShadow);
    ReadBool(renderEntity.castsNoShadow);
    ReadBool(renderEntity.noDynamicInteractions);
    ReadBool(renderEntity.weaponDepthRange);
    ReadBool(renderEntity.alwaysUpdate);
    renderEntity.spareFlag = false;
    ReadBeam(renderEntity);
    ReadBool(renderEntity.onlyVisibleInSpirit);
    ReadBool(renderEntity.onlyInvisibleInSpirit);
    ReadBool(renderEntity.lowSkippable);
    ReadFloat(renderEntity.gameFloat);
    renderEntity.clockGroup = 0;
}

void zkRestoreGame::ReadBeam(renderEntity_t& renderEntity) {
    bool hasDecl = false;
    ReadBool(hasDecl);
    renderEntity.beamDecl = nullptr;
    if (hasDecl) {
        zkStr name;
        ReadString(name);
        renderEntity.beamDecl = BeamDeclOf(declManager->FindType(DECL_BEAM, name.c_str(), true));
    }
    bool hasNodes = false;
    ReadBool(hasNodes);
    renderEntity.beamNodes = nullptr;
    if (!hasNodes) {
        return;
    }
    // Room for every beam of the declaration, and never less than the nodes
    // stored: a save whose declaration changed or vanished must not write
    // past the array.
    const int beams = renderEntity.beamDecl != nullptr ? BeamDeclBeamCount(renderEntity.beamDecl) : 1;
    const int count = (beams > 1 ? beams : 1) * STORED_BEAM_NODES;
    renderEntity.beamNodes = new zkVec3[count];
    std::memset(static_cast<void*>(renderEntity.beamNodes), 0, sizeof(zkVec3) * count);
    for (int i = 0; i < STORED_BEAM_NODES; i++) {
        ReadVec3(renderEntity.beamNodes[i]);
    }
}

void zkSaveGame::WriteUserInterface(const zkUserInterface* gui, bool /*unique*/) {
    if (gui == nullptr) {
        WriteString("");
        return;
    }
    // GUIs cannot name themselves or write their state yet, so a render
    // entity holding one cannot be saved.
    gameLocal.Error("zkSaveGame::WriteUserInterface: ui failed to write properly\n");
}

void zkRestoreGame::ReadUserInterface(zkUserInterface*& gui) {
    zkStr name;
    ReadString(name);
    gui = nullptr;
    if (name.Length() == 0) {
        return;
    }
    // No GUI manager can find the named GUI yet; its saved state follows in
    // the stream and cannot be skipped, so the load stops here.
    Error("zkSaveGame::ReadUserInterface: ui failed to read properly\n");
}

void zkSaveGame::WriteClipModel(const zkClipModel* clipModel) {
    WriteBool(clipModel != nullptr);
    if (clipModel != nullptr) {
        clipModel->Save(this);
    }
}

void zkRestoreGame::ReadClipModel(zkClipModel*& clipModel) {
    bool present = false;
    ReadBool(present);
    clipModel = nullptr;
    if (present) {
        clipModel = new zkClipModel;
        try {
            clipModel->Restore(this);
        } catch (...) {
            delete clipModel;
            clipModel = nullptr;
            throw;
        }
    }
}
