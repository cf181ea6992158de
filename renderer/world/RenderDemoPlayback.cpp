// Render-demo playback: the records a recording world wrote, applied to this
// world. References come back from the names the records carry; what a
// name cannot restore (model callbacks, GUIs, sound emitters, remote views)
// stays empty. Handles and counts are untrusted like everything read from a
// file: the definition calls check their handles, and joints are kept here
// for as long as the definition points at them.

#include <algorithm>

#include "baselib/math/JointTransform.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {


const zkMaterial* MaterialOrNull(bool present, const std::string& name) {
    return present && !name.empty() ? declManager->FindMaterial(name.c_str()) : nullptr;
}

}  // namespace

void R_ApplyRenderDemoRecord(zkRenderWorld* world, const renderDemoRecord_t& record) {
    if (auto* local = dynamic_cast<zkRenderWorldLocal*>(world)) {
        local->ApplyDemoRecord(record);
    }
}

void zkRenderWorldLocal::ApplyDemoRecord(const renderDemoRecord_t& record) {
    switch (record.command) {
        case DC_UPDATE_ENTITYDEF:
            ApplyDemoEntity(record.handle, record.entity);
            break;
        case DC_DELETE_ENTITYDEF:
            FreeEntityDef(record.handle);
            break;
        case DC_UPDATE_LIGHTDEF:
            ApplyDemoLight(record.handle, record.light);
            break;
        case DC_DELETE_LIGHTDEF:
            FreeLightDef(record.handle);
            break;
        case DC_PORTAL_BLOCK_BITS:
            if (record.handle >= 1 && record.handle <= NumPortals()) {
                SetPortalState(record.handle, record.blockBits);
            }
            break;
        case DC_GUI_BATCH:
            renderSystemLocal.demoGuiBatch.LoadDemoRecord(record.gui);
            break;
        default:
            break;
    }
}

void zkRenderWorldLocal::ApplyDemoEntity(int handle, const demoEntityRecord_t& record) {
    // A model that only a callback made cannot be made again.
    if (!record.hasModel || record.modelName.empty()) {
        return;
    }
    if (handle < 0 || handle > MAX_RENDER_HANDLE) {
        common->Warning("render demo: entity handle %i out of range", handle);
        return;
    }
    renderEntity_t entity = record.fields;
    entity.hModel = renderModelManager->FindModel(record.modelName.c_str());
    entity.skinOverride = record.hasSkin && !record.skinName.empty() ? declManager->FindSkin(record.skinName.c_str())
                                                                      : nullptr;
    entity.replacementMaterial = MaterialOrNull(record.hasReplacementMaterial, record.replacementMaterialName);
    entity.referenceMaterial = MaterialOrNull(record.hasReferenceMaterial, record.referenceMaterialName);
    if (static_cast<size_t>(handle) >= demoJoints.size()) {
        demoJoints.resize(static_cast<size_t>(handle) + 1);
    }
    std::vector<zkJointMat>& joints = demoJoints[static_cast<size_t>(handle)];
    joints.assign(record.joints.size() / zkJointMat::FLOATS, zkJointMat{});
    for (size_t i = 0; i < joints.size(); i++) {
        std::copy_n(&record.joints[i * zkJointMat::FLOATS], zkJointMat::FLOATS, joints[i].mat);
    }
    entity.numJoints = static_cast<int>(joints.size());
    entity.joints = joints.empty() ? nullptr : joints.data();
    UpdateEntityDef(handle, &entity);
}

void zkRenderWorldLocal::ApplyDemoLight(int handle, const demoLightRecord_t& record) {
    if (handle < 0 || handle > MAX_RENDER_HANDLE) {
        common->Warning("render demo: light handle %i out of range", handle);
        return;
    }
    renderLightParms_t light = record.fields;
    light.lightMaterial = MaterialOrNull(record.hasMaterial, record.materialName);
    light.prelightModel = record.hasPrelightModel && !record.prelightModelName.empty()
                              ? renderModelManager->CheckModel(record.prelightModelName.c_str())
                              : nullptr;
    UpdateLightDef(handle, &light);
}
