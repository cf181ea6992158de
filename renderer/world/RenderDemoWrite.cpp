// Render demo records of definitions and views: entity and light records as
// their definitions first become visible after a change, and one record per
// rendered view. References are written as presence words (1 when set, 0
// when empty) followed by the names that identify them.

#include <algorithm>
#include <cstring>

#include "baselib/math/JointTransform.h"
#include "framework/Common.h"
#include "framework/decl/Decl.h"
#include "framework/decl/types/DeclSkin.h"
#include "framework/files/DemoFile.h"
#include "renderer/RenderCVars.h"
#include "renderer/ViewRecords.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderWorldLocal.h"

namespace {


// Only whether the pointer is set goes into the file, never its address, which would mean nothing
// in another run. The pointer is not dereferenced, so a callback can be passed here after a cast.
void WritePresence(zkDemoFile* demo, const void* reference) {
    demo->WriteInt(reference != nullptr ? 1 : 0);
}

// No count is written with the values, so a reader has to know the length beforehand: from a
// shared constant for the material parameters, from the joint count written earlier for the joint
// matrices.
void WriteFloatArray(zkDemoFile* demo, const float* values, int count) {
    for (int i = 0; i < count; i++) {
        demo->WriteFloat(values[i]);
    }
}

// The record is a fixed part followed by an optional tail. Names and joints in the tail appear
// only if the fixed part announced them, and in an order of their own: replacement material, skin,
// model, reference material, joints. Callbacks, GUIs, the sound emitter and the camera view get a
// presence word but no name. Moving any field changes the demo format.
void WriteEntityRecord(zkDemoFile* demo, const renderEntity_t& ent) {
    WritePresence(demo, ent.hModel);
    demo->WriteInt(ent.gameEntityNumber);
    demo->WriteInt(ent.gameTag);
    demo->WriteVec3(ent.bounds.min);
    demo->WriteVec3(ent.bounds.max);
    WritePresence(demo, reinterpret_cast<const void*>(ent.modelCallback));
    WritePresence(demo, ent.modelCallbackData);
    demo->WriteInt(ent.suppressSurfaceInViewID);
    demo->WriteInt(ent.shadowHiddenInViewID);
    demo->WriteInt(ent.shadowHiddenFromLightID);
    demo->WriteInt(ent.surfaceOnlyInViewID);
    demo->WriteVec3(ent.origin);
    demo->WriteMat3(ent.axis);
    WritePresence(demo, ent.replacementMaterial);
    WritePresence(demo, ent.referenceMaterial);
    WritePresence(demo, ent.skinOverride);
    WritePresence(demo, ent.soundEmitter);
    WriteFloatArray(demo, ent.materialParms, MAX_ENTITY_MATERIAL_PARMS);
    for (const zkUserInterface* gui : ent.gui) {
        WritePresence(demo, gui);
    }
    WritePresence(demo, ent.remoteCameraView);
    // Readers take a positive count as the number of matrices that follow,
    // so a count without joint data is written as none.
    const int writtenJoints = ent.joints != nullptr ? std::max(ent.numJoints, 0) : 0;
    // With joints null and numJoints 20 this writes 0. With joints set and numJoints -1 it also
    // writes 0, although the presence word after it is still 1. The loop at the end runs on the
    // same clamped count, so count and data agree.
    demo->WriteInt(writtenJoints);
    WritePresence(demo, ent.joints);
    demo->WriteFloat(ent.depthPullIn);
    demo->WriteBool(ent.noSelfShadow);
    demo->WriteBool(ent.castsNoShadow);
    demo->WriteBool(ent.noDynamicInteractions);
    // Goes out as an int while the three flags before it are bools; a reader has to match the call
    // used for each field.
    demo->WriteInt(ent.alwaysUpdate ? 1 : 0);
    if (ent.replacementMaterial != nullptr) {
        demo->WriteHashString(ent.replacementMaterial->GetName());
    }
    if (ent.skinOverride != nullptr) {
        demo->WriteHashString(ent.skinOverride->GetName());
    }
    if (ent.hModel != nullptr) {
        demo->WriteHashString(ent.hModel->Name());
    }
    if (ent.referenceMaterial != nullptr) {
        demo->WriteHashString(ent.referenceMaterial->GetName());
    }
    if (writtenJoints > 0) {
        for (int i = 0; i < writtenJoints; i++) {
            // The joints are viewed as one flat run of floats, so joint i starts i * FLOATS floats
            // in. This relies on the matrices being packed without gaps.
            const float* joint = reinterpret_cast<const float*>(ent.joints) + i * zkJointMat::FLOATS;
            WriteFloatArray(demo, joint, zkJointMat::FLOATS);
        }
    }
}

// Same scheme as the entity record: a fixed part, then the names of the prelight model and the
// material, each only if its pointer is set. The sound emitter leaves just a presence word.
void WriteLightRecord(zkDemoFile* demo, const renderLightParms_t& light) {
    demo->WriteMat3(light.axis);
    demo->WriteVec3(light.origin);
    demo->WriteInt(light.lightHiddenInViewID);
    demo->WriteInt(light.lightOnlyInViewID);
    demo->WriteBool(light.noShadows);
    demo->WriteBool(light.specularOff);
    demo->WriteBool(light.pointShape);
    demo->WriteBool(light.parallel);
    // The order of this list is the order of the vectors in the file.
    for (const zkVec3* v : {&light.radiusExtents, &light.shadowCenter, &light.projTarget, &light.projRight,
                            &light.projUp, &light.projStart, &light.projEnd}) {
        demo->WriteVec3(*v);
    }
    WritePresence(demo, light.prelightModel);
    demo->WriteInt(light.lightNumber);
    WritePresence(demo, light.lightMaterial);
    WriteFloatArray(demo, light.materialParms, MAX_ENTITY_MATERIAL_PARMS);
    WritePresence(demo, light.soundEmitter);
    if (light.prelightModel != nullptr) {
        demo->WriteHashString(light.prelightModel->Name());
    }
    if (light.lightMaterial != nullptr) {
        demo->WriteHashString(light.lightMaterial->GetName());
    }
}

}  // namespace

void zkRenderWorldLocal::WriteDemoEntity(zkRenderEntityLocal* def) {
    if (writeDemo == nullptr) {
        return;
    }
    // Three ints lead the record: token, command and handle. The handle ties it to the delete
    // command that UpdateEntityDef or FreeEntityDef writes later.
    writeDemo->WriteInt(DEMO_RENDER_TOKEN);
    writeDemo->WriteInt(DC_UPDATE_ENTITYDEF);
    writeDemo->WriteInt(def->index);
    WriteEntityRecord(writeDemo, def->stored);
    // From here on WriteViewDefinitions passes over this entity until UpdateEntityDef clears the
    // flag, so an unchanged entity costs one record however many views show it.
    def->demoWritten = true;
    if (r_showDemo.GetBool()) {
        common->Printf("write DC_UPDATE_ENTITYDEF: %i = %s\n", def->index,
                       def->stored.hModel != nullptr ? def->stored.hModel->Name() : "NULL");
    }
}

void zkRenderWorldLocal::WriteDemoLight(zkRenderLightLocal* light) {
    if (writeDemo == nullptr) {
        return;
    }
    writeDemo->WriteInt(DEMO_RENDER_TOKEN);
    writeDemo->WriteInt(DC_UPDATE_LIGHTDEF);
    writeDemo->WriteInt(light->index);
    WriteLightRecord(writeDemo, light->stored);
    light->demoWritten = true;
    if (r_showDemo.GetBool()) {
        common->Printf("write DC_UPDATE_LIGHTDEF: %i\n", light->index);
    }
}

void zkRenderWorldLocal::WriteViewDefinitions(const frameView_t* view) {
    if (writeDemo == nullptr) {
        return;
    }
    for (const visibleEntity_t* v = view->visibleEntities; v != nullptr; v = v->next) {
        // The flag is set as the record is written, so an entity listed twice in one view is still
        // written once. List entries without an entity are passed over.
        if (v->entity != nullptr && !v->entity->demoWritten) {
            WriteDemoEntity(v->entity);
        }
    }
    for (const visibleLight_t* v = view->visibleLights; v != nullptr; v = v->next) {
        if (v->light != nullptr && !v->light->demoWritten) {
            WriteDemoLight(v->light);
        }
    }
}

// Records the view's own parameters and nothing of what it shows; entities and lights are left to
// WriteViewDefinitions.
void zkRenderWorldLocal::WriteDemoRenderView(const renderViewParms_t* view) {
    if (writeDemo == nullptr) {
        return;
    }
    writeDemo->WriteInt(DEMO_RENDER_TOKEN);
    writeDemo->WriteInt(DC_RENDERVIEW);
    writeDemo->WriteInt(view->viewNumber);
    writeDemo->WriteInt(view->x);
    writeDemo->WriteInt(view->y);
    writeDemo->WriteInt(view->width);
    writeDemo->WriteInt(view->height);
    writeDemo->WriteFloat(view->fov_horizontal);
    writeDemo->WriteFloat(view->fov_y);
    writeDemo->WriteVec3(view->viewOrigin);
    writeDemo->WriteMat3(view->viewAxis);
    writeDemo->WriteBool(view->nearClipQuarter);
    writeDemo->WriteBool(view->updateForCapture);
    // These two constant bytes are part of the record layout; leaving them out would shift the
    // fields behind them for a reader.
    writeDemo->WriteUnsignedChar(0);
    writeDemo->WriteUnsignedChar(0);
    writeDemo->WriteInt(view->viewTimeMs);
    WriteFloatArray(writeDemo, view->materialParms, MAX_GLOBAL_MATERIAL_PARMS);
    // Ends the record: unlike the entity's materials, the override material is not followed by its
    // name.
    WritePresence(writeDemo, view->overrideMaterial);
    if (r_showDemo.GetBool()) {
        common->Printf("write DC_RENDERVIEW: %i\n", view->viewTimeMs);
    }
}
