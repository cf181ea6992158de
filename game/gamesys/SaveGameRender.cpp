// Stream forms of the records the game hands to the render world and the
// clip system: render entities with their GUI references, render lights,
// render views, and clip models.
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
#include "game/physics/clip/Clip.h"
#include "renderer/RenderWorldRecords.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundWorld.h"

namespace {

// Beam nodes stored for a beam render entity: the first beam's.
constexpr int STORED_BEAM_NODES = 32;

}  // namespace

void zkSaveGame::WriteAreaPortal(int areaPortal) {
    WriteInt(areaPortal);
    if (areaPortal != 0) {
        WriteInt(RenderWorldGetPortalState(gameRenderWorld, areaPortal));
    }
}

void zkRestoreGame::ReadAreaPortal(int& areaPortal) {
    ReadInt(areaPortal);
    if (areaPortal != 0) {
        int portalState = 0;
        ReadInt(portalState);
        gameLocal.SetPortalState(areaPortal, portalState);
    }
}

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
        WriteUserInterface(gui, gui != nullptr && gui->IsUniqued());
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
    renderEntity.soundEmitter = EmitterOf(emitter);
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

zkSoundEmitter* zkRestoreGame::EmitterOf(int index) {
    if (index == 0 || saveGameWorld.soundWorld == nullptr) {
        return nullptr;
    }
    try {
        return saveGameWorld.soundWorld->EmitterForIndex(index);
    } catch (const zkException& error) {
        Error("%s", error.error);
    }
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
    // Room for every beam a declaration can have: the beam model reads the
    // beams of the declaration as it stands, which a save of changed data or
    // a later reload may have grown.
    constexpr int count = wqDeclBeam::NODE_BLOCK_SIZE;
    static_assert(count >= STORED_BEAM_NODES);
    renderEntity.beamNodes = new zkVec3[count];
    std::memset(static_cast<void*>(renderEntity.beamNodes), 0, sizeof(zkVec3) * count);
    for (int i = 0; i < STORED_BEAM_NODES; i++) {
        ReadVec3(renderEntity.beamNodes[i]);
    }
}

void zkSaveGame::WriteUserInterface(zkUserInterface* gui, bool unique) {
    // A GUI without a name cannot be found again on load, and the loader
    // reads an empty name as no GUI: it is saved as none, so that the unique
    // flag and the GUI's state never follow a name the loader stops at.
    if (gui == nullptr || gui->Name()[0] == '\0') {
        WriteString("");
        return;
    }
    WriteString(gui->Name());
    WriteBool(unique);
    // A restore hands the state it reads to the GUI's windows at once; their values are written as that makes
    // them, not as they stood since the state last changed, so a loaded game saves again as it was saved.
    gui->StateChanged(gameLocal.time);
    if (!gui->WriteToSaveGame(file)) {
        gameLocal.Error("zkSaveGame::WriteUserInterface: ui failed to write properly\n");
    }
}

void zkRestoreGame::ReadUserInterface(zkUserInterface*& gui) {
    zkStr name;
    ReadString(name);
    gui = nullptr;
    if (name.Length() == 0) {
        return;
    }
    bool unique = false;
    ReadBool(unique);
    if (userInterfaceManager != nullptr) {
        gui = userInterfaceManager->FindGui(name.c_str(), true, unique, false);
    }
    // Without the GUI its saved state, which follows, cannot be read or
    // skipped, so the load stops here as it does for a state that fails.
    if (gui == nullptr || !gui->ReadFromSaveGame(file)) {
        gui = nullptr;
        Error("zkSaveGame::ReadUserInterface: ui failed to read properly\n");
    }
    gui->StateChanged(gameLocal.time);
}

void zkSaveGame::WriteRenderLight(const renderLightParms_t& light) {
    WriteMat3(light.axis);
    WriteVec3(light.origin);
    WriteInt(light.lightHiddenInViewID);
    WriteInt(light.lightOnlyInViewID);
    WriteBool(light.noShadows);
    WriteBool(light.specularOff);
    WriteBool(light.lowSkippable);
    WriteBool(light.pointShape);
    WriteBool(light.parallel);
    WriteVec3(light.radiusExtents);
    WriteVec3(light.shadowCenter);
    WriteVec3(light.projTarget);
    WriteVec3(light.projRight);
    WriteVec3(light.projUp);
    WriteVec3(light.projStart);
    WriteVec3(light.projEnd);
    WriteInt(light.lightNumber);
    WriteMaterial(light.lightMaterial);
    for (float parm : light.materialParms) {
        WriteFloat(parm);
    }
    WriteInt(light.soundEmitter != nullptr ? light.soundEmitter->Index() : 0);
}

void zkRestoreGame::ReadRenderLight(renderLightParms_t& light) {
    ReadMat3(light.axis);
    ReadVec3(light.origin);
    ReadInt(light.lightHiddenInViewID);
    ReadInt(light.lightOnlyInViewID);
    ReadBool(light.noShadows);
    ReadBool(light.specularOff);
    ReadBool(light.lowSkippable);
    ReadBool(light.pointShape);
    ReadBool(light.parallel);
    ReadVec3(light.radiusExtents);
    ReadVec3(light.shadowCenter);
    ReadVec3(light.projTarget);
    ReadVec3(light.projRight);
    ReadVec3(light.projUp);
    ReadVec3(light.projStart);
    ReadVec3(light.projEnd);
    light.prelightModel = nullptr;
    ReadInt(light.lightNumber);
    ReadMaterial(light.lightMaterial);
    for (float& parm : light.materialParms) {
        ReadFloat(parm);
    }
    int emitter = 0;
    ReadInt(emitter);
    light.soundEmitter = EmitterOf(emitter);
}

void zkSaveGame::WriteRenderView(const renderViewParms_t& view) {
    WriteInt(view.viewNumber);
    WriteInt(view.x);
    WriteInt(view.y);
    WriteInt(view.width);
    WriteInt(view.height);
    WriteFloat(view.fov_horizontal);
    WriteFloat(view.fov_y);
    WriteVec3(view.viewOrigin);
    WriteMat3(view.viewAxis);
    WriteBool(view.nearClipQuarter);
    WriteBool(view.updateForCapture);
    WriteBool(view.spiritView);
    WriteInt(view.viewTimeMs);
    for (float parm : view.materialParms) {
        WriteFloat(parm);
    }
}

void zkRestoreGame::ReadRenderView(renderViewParms_t& view) {
    ReadInt(view.viewNumber);
    ReadInt(view.x);
    ReadInt(view.y);
    ReadInt(view.width);
    ReadInt(view.height);
    ReadFloat(view.fov_horizontal);
    ReadFloat(view.fov_y);
    ReadVec3(view.viewOrigin);
    ReadMat3(view.viewAxis);
    ReadBool(view.nearClipQuarter);
    ReadBool(view.updateForCapture);
    ReadBool(view.spiritView);
    ReadInt(view.viewTimeMs);
    for (float& parm : view.materialParms) {
        ReadFloat(parm);
    }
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
        // Set only once restored: a refused save deletes the objects first,
        // the one holding clipModel among them.
        auto* restored = new zkClipModel;
        try {
            restored->Restore(this);
        } catch (...) {
            delete restored;
            throw;
        }
        clipModel = restored;
    }
}
